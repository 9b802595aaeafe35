// Typed password text, held only as long as it is used. A secret's buffer is
// sized once, never copied by a growing string, and wiped before it goes back,
// so no copy of the text is left in freed memory. The buffers come from
// secret memory, which the platform may keep out of the page file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace holdrim {

// Writes zeros over `size` bytes in a way the compiler cannot drop as a store
// nobody reads.
void secure_zero(void* data, std::size_t size);

// true when `a` and `b` hold the same bytes. Every byte of both is read
// whatever differs where, so the time taken depends on their lengths only.
// Bytes is any sized sequence of bytes read by index: a span, or a test's
// sequence that counts what is read.
template <typename Bytes>
bool same_bytes_of(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return false;
  volatile std::uint8_t differ = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    differ = differ | static_cast<std::uint8_t>(a[i] ^ b[i]);
  return differ == 0;
}

inline bool same_bytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return same_bytes_of(a, b);
}

// Where secrets' buffers come from. The default is the heap; the platform can
// set its own (pages kept out of the page file) before the first secret.
// allocate may return nullptr, and the heap is used instead.
struct SecretMemory {
  void* (*allocate)(std::size_t bytes) = nullptr;
  // Called for what allocate returned, already wiped.
  void (*release)(void* data, std::size_t bytes) = nullptr;
};
void set_secret_memory(SecretMemory memory);

namespace detail {
void* secret_allocate(std::size_t bytes);
// Wipes, then gives the buffer back where it came from.
void secret_release(void* data, std::size_t bytes);
}  // namespace detail

// A text of Char units (UTF-8 bytes or UTF-16 units) with a terminating zero
// after its last unit. Moves hand the buffer over; there are no copies.
template <typename Char>
class Secret {
 public:
  Secret() = default;
  // `length` zero units, for the system or a conversion to fill in.
  explicit Secret(std::size_t length) { allocate(length); }
  explicit Secret(std::basic_string_view<Char> text) {
    allocate(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) data_[i] = text[i];
  }
  Secret(Secret&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  Secret& operator=(Secret&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() { release(); }

  Char* data() { return data_; }
  const Char* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::basic_string_view<Char> view() const { return {data_, size_}; }
  std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(data_), size_ * sizeof(Char)};
  }
  // Shortens the text to `length` units (when the system filled in fewer
  // than asked for), wiping what falls off.
  void shorten(std::size_t length) {
    if (length >= size_) return;
    secure_zero(data_ + length, (size_ - length) * sizeof(Char));
    size_ = length;
  }

  // Exact, unit for unit.
  friend bool operator==(const Secret& a, const Secret& b) { return a.view() == b.view(); }

 private:
  void allocate(std::size_t length) {
    capacity_ = length + 1;
    data_ = static_cast<Char*>(detail::secret_allocate(capacity_ * sizeof(Char)));
    size_ = length;
  }
  void release() {
    if (data_) detail::secret_release(data_, capacity_ * sizeof(Char));
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

  Char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // units, the terminating zero included
};

using SecretText = Secret<char>;       // UTF-8, as the logic reads text
using SecretUnits = Secret<char16_t>;  // UTF-16, as Windows holds it

}  // namespace holdrim
