// Fuzzes the picture checks: any bytes are checked without reading outside
// them, and what passes keeps the promises the decoding relies on.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "logic/picture_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto checked = holdrim::check_picture(std::span<const std::uint8_t>(data, size));
  if (!checked) return 0;
  if (!holdrim::picture_size_within_budget(checked->width, checked->height)) std::abort();
  if (checked->decoder_bytes == 0 || checked->decoder_bytes > size) std::abort();
  if (checked->format != holdrim::PictureFormat::gif && checked->decoder_bytes != size)
    std::abort();
  return 0;
}
