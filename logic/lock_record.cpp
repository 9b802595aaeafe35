#include "logic/lock_record.h"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace holdrim {

namespace {

// "HR2L", then the version: a record of another version is not read.
constexpr std::uint32_t kMagic = 0x4C325248;
constexpr std::uint16_t kVersion = 1;
constexpr std::uint32_t kMaxColor = 0x00FFFFFF;

// Little-endian integers, texts as a 32-bit length and the bytes.
class Writer {
 public:
  template <class T>
  void integer(T& value, T = {}, T = {}) {
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
      out_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  void flag(bool& value) { out_.push_back(value ? 1 : 0); }
  template <std::size_t N>
  void bytes(std::array<std::uint8_t, N>& value) {
    out_.insert(out_.end(), value.begin(), value.end());
  }
  void text(std::string& value, std::size_t) {
    auto size = static_cast<std::uint32_t>(value.size());
    integer(size);
    out_.insert(out_.end(), value.begin(), value.end());
  }
  void refuse() {}
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

// Reads what Writer wrote, and fails for good at the first thing out of
// place: too few bytes, a value out of its range, a flag that is neither 0
// nor 1, a text too long or holding a NUL.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

  template <class T>
  void integer(T& value, T least = std::numeric_limits<T>::min(),
               T most = std::numeric_limits<T>::max()) {
    using U = std::make_unsigned_t<T>;
    if (!take(sizeof(T))) return;
    U bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      bits |= static_cast<U>(static_cast<U>(in_[at_ - sizeof(T) + i]) << (8 * i));
    value = static_cast<T>(bits);
    if (value < least || value > most) ok_ = false;
  }
  void flag(bool& value) {
    std::uint8_t byte = 0;
    integer<std::uint8_t>(byte, 0, 1);
    value = byte == 1;
  }
  template <std::size_t N>
  void bytes(std::array<std::uint8_t, N>& value) {
    if (!take(N)) return;
    std::copy_n(in_.begin() + static_cast<std::ptrdiff_t>(at_ - N), N, value.begin());
  }
  void text(std::string& value, std::size_t most) {
    std::uint32_t size = 0;
    integer(size);
    if (!ok_ || size > most || !take(size)) {
      ok_ = false;
      return;
    }
    const auto first = in_.begin() + static_cast<std::ptrdiff_t>(at_ - size);
    value.assign(first, first + size);
    if (value.find('\0') != std::string::npos) ok_ = false;
  }
  void refuse() { ok_ = false; }
  // Every byte read, and nothing out of place.
  bool whole() const { return ok_ && at_ == in_.size(); }
  bool ok() const { return ok_; }

 private:
  bool take(std::size_t n) {
    if (!ok_ || in_.size() - at_ < n) {
      ok_ = false;
      return false;
    }
    at_ += n;
    return true;
  }

  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// An optional value as a flag and the value, its default when absent: any
// other value then is refused, so that each record has one form.
template <class Io, class T, class Each>
void optional_field(Io& io, std::optional<T>& value, Each each) {
  bool present = value.has_value();
  io.flag(present);
  T inner = value.value_or(T{});
  each(inner);
  if (!present && !(inner == T{})) io.refuse();
  value = present ? std::optional<T>(inner) : std::nullopt;
}

// Every field, in order: the writer reads them, the reader sets them.
template <class Io>
void fields(Io& io, LockRecord& record) {
  optional_field(io, record.password, [&](StoredPassword::Kept& kept) {
    io.bytes(kept.salt);
    io.bytes(kept.key);
  });
  io.text(record.wrong_password_message, kMaxRecordText);
  io.integer(record.failed_attempts, std::int16_t{0}, std::numeric_limits<std::int16_t>::max());
  io.integer(record.countdown, std::int16_t{0}, std::numeric_limits<std::int16_t>::max());
  io.integer(record.wrong_in_a_row);
  io.integer(record.wait_until_ms);
  io.flag(record.wait_held);
  io.integer(record.written_ms);
  for (std::uint64_t& at : record.losses) io.integer(at);
  optional_field(io, record.lock_color, [&](Color& c) { io.integer(c, Color{0}, kMaxColor); });
  io.text(record.lock_picture, kMaxRecordPath);
  io.integer(record.window_left, -kMaxRecordTwips, kMaxRecordTwips);
  io.integer(record.window_top, -kMaxRecordTwips, kMaxRecordTwips);
  io.text(record.message_text, kMaxRecordText);
  io.flag(record.message_checked);
  auto action = static_cast<std::uint8_t>(record.action);
  io.integer(action, std::uint8_t{0}, std::uint8_t{2});
  record.action = static_cast<TimedAction>(action);
  io.integer(record.minutes, std::int32_t{1}, std::int32_t{59});
  io.flag(record.minutes_shown);
  io.flag(record.apply_enabled);
  io.flag(record.set_enabled);
  io.integer(record.swatch, Color{0}, kMaxColor);
  io.integer(record.chosen_color, Color{0}, kMaxColor);
  io.text(record.chosen_file, kMaxRecordPath);
}

}  // namespace

std::vector<std::uint8_t> encode(const LockRecord& record) {
  Writer writer;
  std::uint32_t magic = kMagic;
  std::uint16_t version = kVersion;
  writer.integer(magic);
  writer.integer(version);
  LockRecord copy = record;  // `fields` takes its fields by reference, for the reader
  fields(writer, copy);
  return writer.take();
}

std::optional<LockRecord> decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxRecordBytes) return std::nullopt;
  Reader reader(bytes);
  std::uint32_t magic = 0;
  std::uint16_t version = 0;
  reader.integer(magic, kMagic, kMagic);
  reader.integer(version, kVersion, kVersion);
  if (!reader.ok()) return std::nullopt;
  LockRecord record;
  fields(reader, record);
  if (!reader.whole()) return std::nullopt;
  return record;
}

}  // namespace holdrim
