#include "logic/picture_check.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace holdrim {

namespace {

// Reads little- and big-endian fields of the bytes, refusing any read past
// their end: every read says whether it fitted.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t size() const { return bytes_.size(); }
  bool has(std::size_t at, std::size_t n) const {
    return at <= bytes_.size() && n <= bytes_.size() - at;
  }
  bool u8(std::size_t at, std::uint32_t& v) const {
    if (!has(at, 1)) return false;
    v = bytes_[at];
    return true;
  }
  bool le16(std::size_t at, std::uint32_t& v) const {
    if (!has(at, 2)) return false;
    v = bytes_[at] | bytes_[at + 1] << 8;
    return true;
  }
  bool le32(std::size_t at, std::uint32_t& v) const {
    if (!has(at, 4)) return false;
    v = bytes_[at] | bytes_[at + 1] << 8 | bytes_[at + 2] << 16 |
        static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
    return true;
  }
  bool be16(std::size_t at, std::uint32_t& v) const {
    if (!has(at, 2)) return false;
    v = bytes_[at] << 8 | bytes_[at + 1];
    return true;
  }
  bool be32(std::size_t at, std::uint32_t& v) const {
    if (!has(at, 4)) return false;
    v = static_cast<std::uint32_t>(bytes_[at]) << 24 | bytes_[at + 1] << 16 | bytes_[at + 2] << 8 |
        bytes_[at + 3];
    return true;
  }
  bool starts_with(const char* text, std::size_t n) const {
    return has(0, n) && std::memcmp(bytes_.data(), text, n) == 0;
  }
  const std::uint8_t* at(std::size_t i) const { return bytes_.data() + i; }

 private:
  std::span<const std::uint8_t> bytes_;
};

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitfields = 3;

// A Windows bitmap's headers; the pixel data of an uncompressed bitmap must
// all be there (a compressed one is checked by its decoder, which stops at
// the end of the data).
std::optional<CheckedPicture> check_bitmap(const Bytes& b) {
  std::uint32_t pixels_at = 0;
  std::uint32_t header_size = 0;
  if (!b.le32(10, pixels_at) || !b.le32(14, header_size)) return {};
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t planes = 0;
  std::uint32_t bits = 0;
  std::uint32_t compression = kRgb;
  if (header_size == 12) {  // BITMAPCOREHEADER
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    if (!b.le16(18, w) || !b.le16(20, h) || !b.le16(22, planes) || !b.le16(24, bits)) return {};
    width = w;
    height = h;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return {};
  } else if (header_size >= 40 && header_size <= 124) {
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    if (!b.le32(18, w) || !b.le32(22, h) || !b.le16(26, planes) || !b.le16(28, bits) ||
        !b.le32(30, compression) || !b.has(0, 14 + header_size))
      return {};
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
    switch (compression) {
      case kRgb:
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
          return {};
        break;
      case kRle8:
        if (bits != 8 || height < 0) return {};  // RLE is bottom-up only
        break;
      case kRle4:
        if (bits != 4 || height < 0) return {};
        break;
      case kBitfields:
        if (bits != 16 && bits != 32) return {};
        break;
      default:  // embedded JPEG or PNG, or unknown
        return {};
    }
  } else {
    return {};
  }
  const bool top_down = height < 0;
  if (height < 0) height = -height;
  if (planes != 1 || width <= 0 || !picture_size_within_budget(width, height)) return {};
  if (pixels_at < 14 + header_size || pixels_at >= b.size()) return {};
  CheckedPicture checked{PictureFormat::bitmap, static_cast<std::uint32_t>(width),
                         static_cast<std::uint32_t>(height), b.size()};
  if (compression == kRgb || compression == kBitfields) {
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    if (pixels_at + stride * static_cast<std::uint64_t>(height) > b.size()) return {};
    checked.pixels_at = pixels_at;
    checked.stride = static_cast<std::size_t>(stride);
    checked.top_down = top_down;
  }
  return checked;
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// The header chunk holds the dimensions, so its checksum must hold too (Wine's
// decoder does not check it), and its fields must be ones PNG defines.
std::optional<CheckedPicture> check_png(const Bytes& b) {
  std::uint32_t length = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t crc = 0;
  if (!b.be32(8, length) || length != 13 || !b.has(12, 4) ||
      std::memcmp(b.at(12), "IHDR", 4) != 0 || !b.be32(16, width) || !b.be32(20, height) ||
      !b.be32(29, crc) || crc32(b.at(12), 17) != crc)
    return {};
  const std::uint32_t depth = *b.at(24);
  const std::uint32_t colour = *b.at(25);
  bool depth_ok = false;
  std::uint32_t samples = 1;
  switch (colour) {
    case 0:  // grey
      depth_ok = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
      break;
    case 3:  // palette
      depth_ok = depth == 1 || depth == 2 || depth == 4 || depth == 8;
      break;
    case 2:  // RGB
    case 4:  // grey and alpha
    case 6:  // RGBA
      depth_ok = depth == 8 || depth == 16;
      samples = colour == 2 ? 3 : colour == 4 ? 2 : 4;
      break;
  }
  if (!depth_ok || *b.at(26) != 0 || *b.at(27) != 0 || *b.at(28) > 1) return {};
  // The decoder keeps the whole picture at its own depth.
  if (!picture_size_within_budget(width, height, depth == 16 ? 2 * samples : samples)) return {};
  return CheckedPicture{PictureFormat::png, width, height, b.size()};
}

// Skips a GIF's data sub-blocks from at; false when they run past the end.
bool skip_gif_sub_blocks(const Bytes& b, std::size_t& at) {
  for (;;) {
    std::uint32_t n = 0;
    if (!b.u8(at, n)) return false;
    ++at;
    if (n == 0) return true;
    if (!b.has(at, n)) return false;
    at += n;
  }
}

// The data sub-blocks of a GIF frame from at, read as one run of bits.
class GifCodes {
 public:
  GifCodes(const Bytes& b, std::size_t at) : b_(b), at_(at) {}
  // The next code of width bits, least significant bit first; false at the
  // end of the data.
  bool next(unsigned width, unsigned& code) {
    while (count_ < width) {
      if (left_ == 0) {
        std::uint32_t n = 0;
        if (!b_.u8(at_, n) || n == 0 || !b_.has(at_ + 1, n)) return false;
        left_ = n;
        ++at_;
      }
      bits_ |= static_cast<std::uint32_t>(*b_.at(at_)) << count_;
      ++at_;
      --left_;
      count_ += 8;
    }
    code = bits_ & ((1u << width) - 1);
    bits_ >>= width;
    count_ -= width;
    return true;
  }

 private:
  const Bytes& b_;
  std::size_t at_;
  std::size_t left_ = 0;
  std::uint32_t bits_ = 0;
  unsigned count_ = 0;
};

// Whether the frame's compressed data at at yields all its pixels with no
// code a decoder could not follow. Only counts: it keeps the length of every
// table entry, not the pixels. Checked for the frame that is decoded, because
// a GIF decoder may keep everything it had read when it fails (Wine's does).
bool gif_pixels_sound(const Bytes& b, std::size_t at, unsigned code_size, std::uint64_t pixels) {
  constexpr unsigned kMaxCodes = 4096;
  const unsigned clear = 1u << code_size;
  const unsigned end = clear + 1;
  std::array<std::uint32_t, kMaxCodes> length{};
  for (unsigned i = 0; i < clear; ++i) length[i] = 1;
  unsigned width = code_size + 1;
  unsigned next_entry = clear + 2;
  unsigned previous = kMaxCodes;  // none since the last clear code
  std::uint64_t got = 0;
  GifCodes codes(b, at);
  while (got < pixels) {
    unsigned code = 0;
    if (!codes.next(width, code) || code == end) return false;
    if (code == clear) {
      width = code_size + 1;
      next_entry = clear + 2;
      previous = kMaxCodes;
      continue;
    }
    if (previous == kMaxCodes) {
      if (code >= clear) return false;
      got += 1;
      previous = code;
      continue;
    }
    std::uint32_t n = 0;
    if (code < next_entry && code != clear && code != end) {
      n = length[code];
    } else if (code == next_entry && next_entry < kMaxCodes) {
      n = length[previous] + 1;
    } else {
      return false;
    }
    got += n;
    if (next_entry < kMaxCodes) {
      length[next_entry] = length[previous] + 1;
      ++next_entry;
      if (next_entry == (1u << width) && width < 12) ++width;
    }
    previous = code;
  }
  return true;
}

// Walks every block of a GIF: every frame must lie within the logical screen
// (when one is given) and within the budget, and the file must reach its
// trailer. Only the first frame is shown, so the decoder is given the file up
// to that frame's end: a decoder that reads every frame at once (Wine's does)
// then holds one frame, not an animation's worth.
std::optional<CheckedPicture> check_gif(const Bytes& b) {
  std::uint32_t screen_w = 0;
  std::uint32_t screen_h = 0;
  std::uint32_t flags = 0;
  if (!b.le16(6, screen_w) || !b.le16(8, screen_h) || !b.u8(10, flags)) return {};
  std::size_t at = 13;
  if (flags & 0x80) at += 3u << ((flags & 7) + 1);  // the global colour table
  // A logical screen given as 0 x 0 (some writers do) bounds nothing.
  const bool screen_given = screen_w > 0 && screen_h > 0;
  std::optional<CheckedPicture> first;
  for (;;) {
    std::uint32_t introducer = 0;
    if (!b.u8(at, introducer)) return {};  // no trailer
    if (introducer == kGifTrailer) break;
    if (introducer == 0x21) {  // an extension: its label, then sub-blocks
      at += 2;
      if (!skip_gif_sub_blocks(b, at)) return {};
      continue;
    }
    if (introducer != 0x2C) return {};
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    std::uint32_t frame_flags = 0;
    if (!b.le16(at + 1, left) || !b.le16(at + 3, top) || !b.le16(at + 5, w) || !b.le16(at + 7, h) ||
        !b.u8(at + 9, frame_flags))
      return {};
    if (w == 0 || h == 0 || !picture_size_within_budget(w, h)) return {};
    if (screen_given && (left + w > screen_w || top + h > screen_h)) return {};
    at += 10;
    if (frame_flags & 0x80) at += 3u << ((frame_flags & 7) + 1);  // a local colour table
    if (!(flags & 0x80) && !(frame_flags & 0x80)) return {};      // no colours at all
    std::uint32_t code_size = 0;
    if (!b.u8(at, code_size) || code_size < 2 || code_size > 8) return {};
    ++at;
    if (!first && !gif_pixels_sound(b, at, code_size, std::uint64_t{w} * h)) return {};
    if (!skip_gif_sub_blocks(b, at)) return {};
    // at is now the next block's introducer, which the decoder's copy turns
    // into the trailer.
    if (!first) first = CheckedPicture{PictureFormat::gif, w, h, at + 1};
  }
  return first;
}

// Walks the JPEG markers up to the frame header and checks its size. A frame
// whose height comes only later in the stream (a DNL marker) is refused: its
// size must be known before decoding.
std::optional<CheckedPicture> check_jpeg(const Bytes& b) {
  std::size_t at = 2;
  for (int segments = 0; segments < 4096; ++segments) {
    std::uint32_t ff = 0;
    std::uint32_t marker = 0;
    if (!b.u8(at, ff) || ff != 0xFF || !b.u8(at + 1, marker)) return {};
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return {};  // image end or data before any frame
    std::uint32_t length = 0;
    if (!b.be16(at + 2, length) || length < 2) return {};
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      std::uint32_t height = 0;
      std::uint32_t width = 0;
      std::uint32_t components = 0;
      if (!b.be16(at + 5, height) || !b.be16(at + 7, width) || !b.u8(at + 9, components)) return {};
      if (components < 1 || components > 4 || !picture_size_within_budget(width, height)) return {};
      return CheckedPicture{PictureFormat::jpeg, width, height, b.size()};
    }
    at += 2 + length;
  }
  return {};
}

void put_le32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::optional<BitmapBand> bitmap_band(std::span<std::uint8_t> bytes, const CheckedPicture& bitmap,
                                      std::uint32_t first, std::uint32_t rows) {
  if (bitmap.format != PictureFormat::bitmap || bitmap.stride == 0 || rows == 0 ||
      first >= bitmap.height || rows > bitmap.height - first)
    return {};
  const std::size_t head = bitmap.pixels_at;
  const std::size_t rows_at = head + static_cast<std::size_t>(first) * bitmap.stride;
  const std::size_t size = head + static_cast<std::size_t>(rows) * bitmap.stride;
  if (first > 0 && rows_at - head < head) return {};  // would overwrite the file's headers
  if (rows_at - head + size > bytes.size()) return {};
  std::uint8_t* band = bytes.data() + (rows_at - head);
  if (first > 0) std::memmove(band, bytes.data(), head);
  put_le32(band + 2, static_cast<std::uint32_t>(size));
  std::uint32_t header_size = 0;
  Bytes(bytes).le32(14, header_size);
  if (header_size == 12) {  // BITMAPCOREHEADER: 16-bit height, bottom-up
    band[20] = static_cast<std::uint8_t>(rows);
    band[21] = static_cast<std::uint8_t>(rows >> 8);
  } else {
    const std::int32_t height = static_cast<std::int32_t>(rows);
    put_le32(band + 22, static_cast<std::uint32_t>(bitmap.top_down ? -height : height));
    put_le32(band + 34, static_cast<std::uint32_t>(rows * bitmap.stride));  // image size
  }
  return BitmapBand{rows_at - head, size};
}

bool picture_size_within_budget(std::uint64_t width, std::uint64_t height,
                                std::uint64_t bytes_per_pixel) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels &&
         width * height * std::max<std::uint64_t>(4, bytes_per_pixel) <= kMaxPictureDecodedBytes;
}

std::optional<CheckedPicture> check_picture(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxPictureFileBytes) return {};
  const Bytes b(bytes);
  if (b.starts_with("BM", 2)) return check_bitmap(b);
  if (b.starts_with("\x89PNG\r\n\x1a\n", 8)) return check_png(b);
  if (b.starts_with("GIF87a", 6) || b.starts_with("GIF89a", 6)) return check_gif(b);
  if (b.starts_with("\xFF\xD8\xFF", 3)) return check_jpeg(b);
  return {};
}

}  // namespace holdrim
