#include "windows/picture.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstring>
#include <utility>

namespace holdrim::win {

namespace {

// Owns one COM interface pointer.
template <class T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_) p_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  T** out() { return &p_; }

 private:
  T* p_ = nullptr;
};

// The file, opened for reading only; refuses anything but a plain disk file
// (a directory, a device or a pipe could not be a picture, and reading a
// pipe could wait for ever).
class File {
 public:
  explicit File(const std::wstring& path) {
    handle_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size{};
    if (GetFileType(handle_) != FILE_TYPE_DISK || !GetFileSizeEx(handle_, &size)) {
      CloseHandle(handle_);
      handle_ = INVALID_HANDLE_VALUE;
      return;
    }
    size_ = size.QuadPart;
  }
  ~File() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  long long size() const { return size_; }

  // Exactly n bytes at offset, or false.
  bool read(long long offset, void* buffer, DWORD n) const {
    if (offset < 0 || offset + n > size_) return false;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    return ReadFile(handle_, buffer, n, &got, &at) && got == n;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  long long size_ = 0;
};

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t le32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t be16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
std::uint32_t be32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

bool size_acceptable(long long width, long long height) {
  return width > 0 && height > 0 && width <= Picture::kMaxSide && height <= Picture::kMaxSide &&
         width * height <= Picture::kMaxPixels;
}

// A Windows bitmap's headers, checked before a decoder sees the file: a
// decoder believes the dimensions it is given and a damaged header could make
// it allocate gigabytes, and the pixel data of an uncompressed bitmap must all
// be there.
bool bitmap_header_sound(const File& file) {
  unsigned char h[54];
  if (!file.read(0, h, 18)) return false;
  const std::uint32_t pixels_at = le32(h + 10);
  const std::uint32_t header_size = le32(h + 14);
  long long width = 0;
  long long height = 0;
  unsigned planes = 0;
  unsigned bits = 0;
  std::uint32_t compression = BI_RGB;
  if (header_size == 12) {  // BITMAPCOREHEADER
    if (!file.read(0, h, 26)) return false;
    width = le16(h + 18);
    height = le16(h + 20);
    planes = le16(h + 22);
    bits = le16(h + 24);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  } else if (header_size >= 40 && header_size <= 124) {
    if (!file.read(0, h, 54)) return false;
    width = static_cast<std::int32_t>(le32(h + 18));
    height = static_cast<std::int32_t>(le32(h + 22));
    planes = le16(h + 26);
    bits = le16(h + 28);
    compression = le32(h + 30);
    switch (compression) {
      case BI_RGB:
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
          return false;
        break;
      case BI_RLE8:
        if (bits != 8 || height < 0) return false;  // RLE is bottom-up only
        break;
      case BI_RLE4:
        if (bits != 4 || height < 0) return false;
        break;
      case BI_BITFIELDS:
        if (bits != 16 && bits != 32) return false;
        break;
      default:  // embedded JPEG or PNG, or unknown
        return false;
    }
  } else {
    return false;
  }
  if (height < 0) height = -height;
  if (planes != 1 || !size_acceptable(width, height)) return false;
  if (pixels_at < 14 + header_size || pixels_at >= file.size()) return false;
  if (compression == BI_RGB || compression == BI_BITFIELDS) {
    const long long stride = (width * bits + 31) / 32 * 4;
    if (pixels_at + stride * height > file.size()) return false;  // truncated
  }
  return true;
}

std::uint32_t crc32(const unsigned char* p, size_t n) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// The header chunk holds the dimensions, so its checksum must hold too (Wine's
// decoder does not check it).
bool png_header_sound(const File& file) {
  unsigned char h[33];
  if (!file.read(0, h, sizeof h)) return false;
  if (be32(h + 8) != 13 || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
  if (crc32(h + 12, 17) != be32(h + 29)) return false;
  return size_acceptable(be32(h + 16), be32(h + 20));
}

bool gif_header_sound(const File& file) {
  unsigned char h[10];
  if (!file.read(0, h, sizeof h)) return false;
  // The logical screen may be given as 0 x 0; the frame's own size is
  // checked after decoding starts.
  const long long width = le16(h + 6);
  const long long height = le16(h + 8);
  return width * height <= Picture::kMaxPixels;
}

// Walks the JPEG markers up to the frame header and checks its size.
bool jpeg_header_sound(const File& file) {
  long long at = 2;
  for (int segments = 0; segments < 4096; ++segments) {
    unsigned char m[4];
    if (!file.read(at, m, 2) || m[0] != 0xFF) return false;
    if (m[1] == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const unsigned marker = m[1];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // image end or data before any frame
    if (!file.read(at + 2, m, 2)) return false;
    const unsigned length = be16(m);
    if (length < 2) return false;
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      unsigned char f[5];
      if (!file.read(at + 4, f, sizeof f)) return false;
      // A height of 0 is given later in the stream (DNL); the decoded frame's
      // size is checked again.
      const long long height = be16(f + 1);
      const long long width = be16(f + 3);
      return width > 0 && width * height <= Picture::kMaxPixels;
    }
    at += 2 + length;
  }
  return false;
}

// Only the kinds of picture the program offers are decoded, recognised by
// their contents whatever the file is called.
bool header_sound(const File& file) {
  unsigned char sig[8];
  if (!file.read(0, sig, sizeof sig)) return false;
  if (sig[0] == 'B' && sig[1] == 'M') return bitmap_header_sound(file);
  if (std::memcmp(sig, "\x89PNG\r\n\x1a\n", 8) == 0) return png_header_sound(file);
  if (std::memcmp(sig, "GIF87a", 6) == 0 || std::memcmp(sig, "GIF89a", 6) == 0)
    return gif_header_sound(file);
  if (sig[0] == 0xFF && sig[1] == 0xD8 && sig[2] == 0xFF) return jpeg_header_sound(file);
  return false;
}

HRESULT create_factory(IWICImagingFactory** factory) {
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory));
  if (hr == CO_E_NOTINITIALIZED) {
    // The entry initialises COM; a thread that did not gets it here, for good.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                          IID_IWICImagingFactory, reinterpret_cast<void**>(factory));
  }
  return hr;
}

HBITMAP create_dib(int width, int height, std::uint32_t** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, like WIC's rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* p = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
  if (!bitmap || !p) {
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  *bits = static_cast<std::uint32_t*>(p);
  return bitmap;
}

}  // namespace

Picture Picture::load(const std::wstring& path) {
  {
    File file(path);
    if (!file.ok() || !header_sound(file)) return {};
  }

  Com<IWICImagingFactory> factory;
  if (FAILED(create_factory(factory.out()))) return {};
  Com<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, decoder.out())))
    return {};
  Com<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.out()))) return {};
  UINT width = 0;
  UINT height = 0;
  if (FAILED(frame->GetSize(&width, &height)) || !size_acceptable(width, height)) return {};

  Com<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.out()))) return {};
  if (FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return {};

  std::uint32_t* bits = nullptr;
  HBITMAP bitmap = create_dib(static_cast<int>(width), static_cast<int>(height), &bits);
  if (!bitmap) return {};
  const UINT stride = width * 4;
  if (FAILED(
          converter->CopyPixels(nullptr, stride, stride * height, reinterpret_cast<BYTE*>(bits)))) {
    DeleteObject(bitmap);
    return {};
  }
  return Picture(bitmap, bits, static_cast<int>(width), static_cast<int>(height));
}

Picture::~Picture() { reset(); }

Picture::Picture(Picture&& other) noexcept
    : bitmap_(std::exchange(other.bitmap_, nullptr)),
      bits_(std::exchange(other.bits_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

Picture& Picture::operator=(Picture&& other) noexcept {
  if (this != &other) {
    reset();
    bitmap_ = std::exchange(other.bitmap_, nullptr);
    bits_ = std::exchange(other.bits_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
  }
  return *this;
}

void Picture::reset() {
  if (bitmap_) DeleteObject(bitmap_);
  bitmap_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
}

std::uint32_t Picture::pixel(int x, int y) const {
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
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

  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return;
  HGDIOBJ old = SelectObject(memory, bitmap_);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const int w = part.right - part.left;
  const int h = part.bottom - part.top;
  AlphaBlend(dc, part.left, part.top, w, h, memory, part.left - x, part.top - y, w, h, blend);
  SelectObject(memory, old);
  DeleteDC(memory);
}

}  // namespace holdrim::win
