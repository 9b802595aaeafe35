#include "windows/picture.h"

#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "logic/picture_check.h"
#include "win32/dc.h"
#include "win32/dib.h"
#include "win32/handle.h"
#include "win32/system_dll.h"

namespace holdrim::win {

namespace {

using Microsoft::WRL::ComPtr;

constexpr wchar_t kOle[] = L"ole32.dll";

// Memory straight from the system, so that a large file's bytes go back to it
// at once when the loading ends, whatever happened.
class FileBytes {
 public:
  FileBytes() = default;
  ~FileBytes() {
    if (data_) VirtualFree(data_, 0, MEM_RELEASE);
  }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  bool allocate(std::size_t size) {
    data_ = static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    size_ = data_ ? size : 0;
    return data_ != nullptr;
  }
  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// The whole file, read through one open: only a plain disk file (a directory,
// a device or a pipe could not be a picture, and reading a pipe could wait for
// ever) of at most kMaxPictureFileBytes. False when it could not all be read,
// as when it shrank while being read.
bool read_file(const std::wstring& path, FileBytes& bytes) {
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 ||
      static_cast<std::uint64_t>(size.QuadPart) > kMaxPictureFileBytes ||
      !bytes.allocate(static_cast<std::size_t>(size.QuadPart)))
    return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data() + done, want, &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

// COM, and with it WIC, starts with the first picture: most runs show none,
// and ole32 brings the RPC runtime and more into the process. Started once
// for the run, on the one thread that loads pictures. A failure makes the
// picture unloadable (the program's usual message); a COM that did not start
// is tried again with the next picture.
HRESULT create_factory(ComPtr<IWICImagingFactory>& factory) {
  static const auto co_initialize_ex =
      system_function<decltype(&CoInitializeEx)>(kOle, "CoInitializeEx");
  static const auto co_create_instance =
      system_function<decltype(&CoCreateInstance)>(kOle, "CoCreateInstance");
  static bool com_started = false;
  if (!co_initialize_ex || !co_create_instance) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  if (!com_started) {
    // S_FALSE: COM had been started on this thread already, which will do.
    const HRESULT init = co_initialize_ex(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(init)) return init;
    com_started = true;
  }
  return co_create_instance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                            IID_PPV_ARGS(&factory));
}

const GUID& container_of(PictureFormat format) {
  switch (format) {
    case PictureFormat::bitmap:
      return GUID_ContainerFormatBmp;
    case PictureFormat::png:
      return GUID_ContainerFormatPng;
    case PictureFormat::gif:
      return GUID_ContainerFormatGif;
    case PictureFormat::jpeg:
      break;
  }
  return GUID_ContainerFormatJpeg;
}

// Converts the frame into the DIB a band of rows at a time: a converter asked
// for the whole picture at once may first copy all of its source rows.
bool copy_rows(IWICBitmapSource* source, UINT width, UINT height, std::uint32_t* bits) {
  const UINT stride = width * 4;
  const UINT band = std::max<UINT>(1, (1u << 20) / stride);
  for (UINT y = 0; y < height; y += band) {
    const UINT rows = std::min(band, height - y);
    const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(width), static_cast<INT>(rows)};
    BYTE* at = reinterpret_cast<BYTE*>(bits) + static_cast<std::size_t>(y) * stride;
    if (FAILED(source->CopyPixels(&rect, stride, stride * rows, at))) return false;
  }
  return true;
}

// Decodes the picture in data (of the given kind and size) into bits, rows of
// width pixels.
bool decode(IWICImagingFactory* factory, PictureFormat format, std::uint8_t* data, std::size_t size,
            UINT width, UINT height, std::uint32_t* bits) {
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(data, static_cast<DWORD>(size))))
    return false;
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoder(container_of(format), nullptr, &decoder)) ||
      FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)))
    return false;
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, &frame))) return false;
  UINT got_width = 0;
  UINT got_height = 0;
  // The decoder must see the picture the checks saw.
  if (FAILED(frame->GetSize(&got_width, &got_height)) || got_width != width || got_height != height)
    return false;
  ComPtr<IWICFormatConverter> converter;
  return SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
         SUCCEEDED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                         WICBitmapDitherTypeNone, nullptr, 0.0,
                                         WICBitmapPaletteTypeCustom)) &&
         copy_rows(converter.Get(), width, height, bits);
}

// An uncompressed bitmap, a band of rows at a time. The bitmap decoder copies
// all of a bitmap's rows before giving any (Wine's does), so decoding the file
// whole would hold its rows twice besides the picture; each band is made a
// small bitmap of its own in place (see bitmap_band) and decoded in turn.
bool decode_bitmap_bands(IWICImagingFactory* factory, FileBytes& bytes,
                         const CheckedPicture& checked, std::uint32_t* bits) {
  constexpr std::size_t kBandBytes = 4u << 20;
  const std::span<std::uint8_t> all(bytes.data(), bytes.size());
  // A band must be longer than the headers written before the next one.
  const std::uint32_t band = static_cast<std::uint32_t>(
      std::max({std::size_t{1}, kBandBytes / checked.stride,
                (checked.pixels_at + checked.stride - 1) / checked.stride}));
  for (std::uint32_t first = 0; first < checked.height; first += band) {
    const std::uint32_t rows = std::min(band, checked.height - first);
    const std::optional<BitmapBand> part = bitmap_band(all, checked, first, rows);
    if (!part) return false;
    // File rows run bottom-up unless the bitmap says otherwise.
    const std::uint32_t top = checked.top_down ? first : checked.height - first - rows;
    if (!decode(factory, PictureFormat::bitmap, bytes.data() + part->start, part->size,
                checked.width, rows, bits + static_cast<std::size_t>(top) * checked.width))
      return false;
  }
  return true;
}

}  // namespace

Picture Picture::load(const std::wstring& path) {
  FileBytes bytes;
  if (!read_file(path, bytes)) return {};
  const std::optional<CheckedPicture> checked =
      check_picture(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
  if (!checked) return {};
  // The decoder gets only the checked bytes (a GIF up to its first frame,
  // closed by a trailer), from memory, and the decoder of the checked kind.
  if (checked->format == PictureFormat::gif) bytes.data()[checked->decoder_bytes - 1] = kGifTrailer;

  ComPtr<IWICImagingFactory> factory;
  if (FAILED(create_factory(factory))) return {};
  std::uint32_t* bits = nullptr;
  const int width = static_cast<int>(checked->width);
  const int height = static_cast<int>(checked->height);
  Bitmap bitmap = top_down_dib(width, height, &bits);
  if (!bitmap) return {};
  const bool decoded = checked->stride != 0
                           ? decode_bitmap_bands(factory.Get(), bytes, *checked, bits)
                           : decode(factory.Get(), checked->format, bytes.data(),
                                    checked->decoder_bytes, checked->width, checked->height, bits);
  if (!decoded) return {};
  return Picture(std::move(bitmap), bits, width, height);
}

std::uint32_t Picture::pixel(int x, int y) const {
  if (!bitmap_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Picture::draw(HDC dc, int x, int y) const {
  if (!bitmap_) return;
  // Only the part that needs painting: a picture far larger than the screen
  // would otherwise be blended whole on every paint.
  RECT clip{};
  if (GetClipBox(dc, &clip) == ERROR) return;
  RECT whole{x, y, x + width_, y + height_};
  RECT part{};
  if (!IntersectRect(&part, &clip, &whole)) return;

  MemoryDc memory(dc);
  if (!memory) return;
  SelectedObject selected(memory.get(), bitmap_.get());
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const int w = part.right - part.left;
  const int h = part.bottom - part.top;
  // GDI's own blend, which msimg32's AlphaBlend only passes on to: one DLL
  // fewer at start.
  GdiAlphaBlend(dc, part.left, part.top, w, h, memory.get(), part.left - x, part.top - y, w, h,
                blend);
}

}  // namespace holdrim::win
