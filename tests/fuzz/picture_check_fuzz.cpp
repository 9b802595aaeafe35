// Fuzzes the picture checks: any bytes are checked without reading outside
// them, what passes keeps the promises the decoding relies on, and an
// uncompressed bitmap's bands, made as the decoding makes them, pass too.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "logic/picture_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto checked = holdrim::check_picture(std::span<const std::uint8_t>(data, size));
  if (!checked) return 0;
  if (!holdrim::picture_size_within_budget(checked->width, checked->height)) std::abort();
  if (checked->decoder_bytes == 0 || checked->decoder_bytes > size) std::abort();
  if (checked->format != holdrim::PictureFormat::gif && checked->decoder_bytes != size)
    std::abort();
  if (checked->stride == 0) return 0;
  std::vector<std::uint8_t> bytes(data, data + size);
  const auto band = static_cast<std::uint32_t>(
      std::max<std::size_t>(1, (checked->pixels_at + checked->stride - 1) / checked->stride));
  for (std::uint32_t first = 0; first < checked->height; first += band) {
    const std::uint32_t rows = std::min(band, checked->height - first);
    const auto part = holdrim::bitmap_band(bytes, *checked, first, rows);
    if (!part) std::abort();
    const auto again = holdrim::check_picture(
        std::span<const std::uint8_t>(bytes.data() + part->start, part->size));
    if (!again || again->width != checked->width || again->height != rows) std::abort();
  }
  return 0;
}
