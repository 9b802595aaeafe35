// The checks a picture file's bytes pass before any decoder sees them, and
// the memory budget every picture is held to. Portable, so the checks are
// unit-tested and fuzzed natively; windows/picture.cpp decodes what passed.
//
// A decoder believes the sizes a file gives: a damaged or hostile header
// could make it allocate gigabytes, and a GIF decoder may read every frame of
// an animation at once. So every size is checked against the budget here,
// first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace holdrim {

// The largest picture file read at all.
inline constexpr std::uint64_t kMaxPictureFileBytes = 256ull * 1024 * 1024;
// The budget for one picture: its decoded pixels, at 4 bytes each, must fit;
// so must the decoder's own copy where it keeps more bytes a pixel (a PNG of
// 16 bits a sample is decoded whole at 6 or 8).
inline constexpr std::uint64_t kMaxPicturePixels = 64ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxPictureDecodedBytes = kMaxPicturePixels * 4;
// The largest width or height a picture may have.
inline constexpr std::uint32_t kMaxPictureSide = 32767;

enum class PictureFormat { bitmap, png, gif, jpeg };

struct CheckedPicture {
  PictureFormat format;
  // The shown frame's size (a GIF's first frame, not its logical screen).
  std::uint32_t width;
  std::uint32_t height;
  // How many of the file's leading bytes the decoder is given. For a GIF the
  // bytes up to the end of its first frame: the decoder is given those, with
  // the byte at decoder_bytes - 1 replaced by the trailer (see gif_trailer),
  // so it never sees another frame. For the others, the whole file.
  std::size_t decoder_bytes;
  // An uncompressed Windows bitmap's layout (stride 0 for the other kinds):
  // where its rows begin, the bytes a row, and whether the first row is the
  // top one. See bitmap_band.
  std::size_t pixels_at = 0;
  std::size_t stride = 0;
  bool top_down = false;
};

inline constexpr std::uint8_t kGifTrailer = 0x3B;

// A width and height within the side limit and the budget, at bytes_per_pixel
// decoded bytes a pixel (4 unless more).
bool picture_size_within_budget(std::uint64_t width, std::uint64_t height,
                                std::uint64_t bytes_per_pixel = 4);

// The picture the bytes hold, when they are a Windows bitmap, PNG, GIF or
// JPEG whose headers (and, for a GIF, every frame's descriptor) are sound and
// whose sizes are within the budget; nothing otherwise. Recognises the kind by
// the contents, whatever the file is called.
std::optional<CheckedPicture> check_picture(std::span<const std::uint8_t> bytes);

// Turns part of a checked uncompressed bitmap's bytes into a bitmap of its own
// holding only the rows first to first + rows - 1 (in the file's order): a
// copy of the file's headers, for that many rows, written over the pixels_at
// bytes just before those rows. Those bytes belong to earlier rows, so bands
// are made in the file's order, each after the one before it was decoded, and
// a band after the first must start at least pixels_at bytes into the rows.
// The first band is the file's own start. Returns where the band's bitmap
// starts and its size, or nothing when the band is not one it can make.
struct BitmapBand {
  std::size_t start;
  std::size_t size;
};
std::optional<BitmapBand> bitmap_band(std::span<std::uint8_t> bytes, const CheckedPicture& bitmap,
                                      std::uint32_t first, std::uint32_t rows);

}  // namespace holdrim
