/*
 * Writes and reads a stream of tagged values: a tag byte, then a little-endian payload. The writer
 * gathers bytes in its own buffer and hands them to the stream only when the buffer is full or on
 * Flush, so the caller must call Flush after the last value or the tail stays in memory. The
 * reader fills its own buffer from the stream in blocks and serves values from it. It tracks pos_
 * and count_ so that Position and BytesLeft give the logical position, not the stream's.
 */
#include "tables/value_stream.h"

#include <algorithm>
#include <cstring>

#include "framework/core/exceptions.h"
#include "framework/core/streams.h"
#include "framework/core/text_1250.h"

namespace tables {

namespace {

// The writer never lets buffer_ grow past this size, and each reader refill asks the stream for
// this many bytes.
constexpr std::size_t kBufferSize = 16384;
constexpr char kSignature[4] = {'T', 'P', 'F', '0'};

}  // namespace

// ---- writer ---------------------------------------------------------------------

TorvValueWriter::TorvValueWriter(fw::TStream& stream) : stream_(stream) { buffer_.reserve(kBufferSize); }

// Copies in chunks that top the buffer up to kBufferSize and flushes before adding to a full
// buffer. For example, 40000 bytes into an empty buffer go out as 16384, flush, 16384, flush, and
// 7232 bytes stay buffered until the next Put or Flush.
void TorvValueWriter::Put(const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (n > 0) {
    if (buffer_.size() == kBufferSize) Flush();
    const std::size_t room = std::min(n, kBufferSize - buffer_.size());
    buffer_.insert(buffer_.end(), p, p + room);
    p += room;
    n -= room;
  }
}

void TorvValueWriter::Flush() {
  // An empty buffer skips the stream call, so Flush never issues a zero-length write.
  if (buffer_.empty()) return;
  // The size never exceeds kBufferSize, so it fits the int32 count the stream takes.
  stream_.WriteBuffer(buffer_.data(), static_cast<std::int32_t>(buffer_.size()));
  buffer_.clear();
}

void TorvValueWriter::WriteSignature() { Put(kSignature, 4); }
void TorvValueWriter::WriteListBegin() { PutByte(vaList); }
// The end of a list is the tag 0 (vaNull) that EndOfList and ReadListEnd look for.
void TorvValueWriter::WriteListEnd() { PutByte(vaNull); }
void TorvValueWriter::WriteBoolean(bool value) { PutByte(value ? vaTrue : vaFalse); }

// Picks the smallest tag whose range holds the value. For example, 1000 is outside int8, so it is
// written as tag vaInt16 and payload E8 03, three bytes in all; 32768 needs vaInt32 and five
// bytes.
void TorvValueWriter::WriteInteger(std::int32_t value) {
  std::uint8_t bytes[5];
  std::size_t n;
  if (value >= -128 && value <= 127) {
    bytes[0] = vaInt8;
    n = 1;
  } else if (value >= -32768 && value <= 32767) {
    bytes[0] = vaInt16;
    n = 2;
  } else {
    bytes[0] = vaInt32;
    n = 4;
  }
  // The unsigned cast keeps the two's-complement bits, and the low n bytes go out lowest first.
  // For -129 (0xFFFFFF7F) the payload is 7F FF, which ReadInteger sign-extends back through int16.
  const auto u = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < n; ++i) bytes[1 + i] = static_cast<std::uint8_t>(u >> (8 * i));
  Put(bytes, n + 1);
}

void TorvValueWriter::WriteExtended(const TorvExtended80& value) {
  PutByte(vaExtended);
  Put(value.data(), value.size());
}

// A double is always stored as tag 5 with the 80-bit extended form.
void TorvValueWriter::WriteFloat(double value) { WriteExtended(DoubleToExtended(value)); }

void TorvValueWriter::WriteBytes(std::string_view bytes) {
  // Up to 255 bytes the length fits one byte after tag 6; longer data takes tag 12 and a four-byte
  // little-endian length.
  if (bytes.size() <= 255) {
    PutByte(vaString);
    PutByte(static_cast<std::uint8_t>(bytes.size()));
  } else {
    PutByte(vaLString);
    const auto n = static_cast<std::uint32_t>(bytes.size());
    const std::uint8_t len[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                 static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    Put(len, 4);
  }
  Put(bytes.data(), bytes.size());
}

void TorvValueWriter::WriteText(std::string_view text) {
  // Text whose bytes are all below 128 is written as its own bytes; any higher byte sends the
  // whole text through the UTF-8 conversion.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
  if (ascii) {
    WriteBytes(text);
    return;
  }
  // The UTF-8 form always carries a four-byte length, even when it is short.
  const std::string utf8 = Utf8From1250(text);
  PutByte(vaUTF8String);
  const auto n = static_cast<std::uint32_t>(utf8.size());
  const std::uint8_t len[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                               static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
  Put(len, 4);
  Put(utf8.data(), utf8.size());
}

// ---- reader ---------------------------------------------------------------------

TorvValueReader::TorvValueReader(fw::TStream& stream)
    : stream_(stream), size_(stream.Size()), buffer_(kBufferSize) {}

void TorvValueReader::InvalidValue() { throw fw::EReadError("Invalid property value"); }

// The stream has moved past everything read into the buffer, so the unread count_ - pos_ bytes are
// subtracted. For example, after one 16384-byte fill with pos_ at 10, this gives 10.
std::int64_t TorvValueReader::Position() {
  return stream_.Position() - static_cast<std::int64_t>(count_ - pos_);
}

// Clamped so that a stream longer than the size taken at construction never gives a negative
// count.
std::int64_t TorvValueReader::BytesLeft() { return std::max<std::int64_t>(size_ - Position(), 0); }

// Refills only once the buffer is used up. A read that returns no bytes throws, so a value cut
// short by the end of the stream fails with "Stream read error" after part of data has already
// been filled.
void TorvValueReader::Get(void* data, std::size_t n) {
  auto* p = static_cast<std::uint8_t*>(data);
  while (n > 0) {
    if (pos_ == count_) {
      const std::int32_t got = stream_.Read(buffer_.data(), static_cast<std::int32_t>(kBufferSize));
      if (got <= 0) throw fw::EReadError("Stream read error");
      pos_ = 0;
      count_ = static_cast<std::size_t>(got);
    }
    const std::size_t take = std::min(n, count_ - pos_);
    std::memcpy(p, buffer_.data() + pos_, take);
    pos_ += take;
    p += take;
    n -= take;
  }
}

std::uint8_t TorvValueReader::GetByte() {
  std::uint8_t b;
  Get(&b, 1);
  return b;
}

void TorvValueReader::ReadSignature() {
  char sig[4] = {};
  // Checking the remaining length first makes a short stream such as "TP" fail with the format
  // message rather than a read error.
  if (BytesLeft() < 4) throw fw::EReadError("Invalid stream format");
  Get(sig, 4);
  if (std::memcmp(sig, kSignature, 4) != 0) throw fw::EReadError("Invalid stream format");
}

TorvValueTag TorvValueReader::NextValue() {
  const TorvValueTag tag = static_cast<TorvValueTag>(GetByte());
  // pos_ is at least 1 here, and Get refills only when pos_ == count_ before copying, so the byte
  // just read is still in buffer_ and stepping back un-reads it.
  --pos_;  // GetByte leaves the byte in the buffer
  return tag;
}

bool TorvValueReader::EndOfList() {
  if (NextValue() != vaNull) return false;
  // Only the end tag is consumed; any other tag is left for the caller to read.
  GetByte();
  return true;
}

void TorvValueReader::ReadListBegin() {
  if (GetByte() != vaList) InvalidValue();
}

void TorvValueReader::ReadListEnd() {
  if (GetByte() != vaNull) InvalidValue();
}

std::int32_t TorvValueReader::ReadInteger() {
  const std::uint8_t tag = GetByte();
  std::uint8_t b[4] = {};
  switch (tag) {
    case vaInt8:
      Get(b, 1);
      // The signed casts sign-extend. For example, int16 bytes 7F FF give 0xFF7F, which is -129.
      return static_cast<std::int8_t>(b[0]);
    case vaInt16:
      Get(b, 2);
      return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
    case vaInt32:
      Get(b, 4);
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                       (static_cast<std::uint32_t>(b[2]) << 16) |
                                       (static_cast<std::uint32_t>(b[3]) << 24));
    default:
      // InvalidValue never returns, so no value is needed after the switch.
      InvalidValue();
  }
}

TorvExtended80 TorvValueReader::ReadExtended() {
  // The tag is only peeked at, so that for an integer tag ReadInteger can consume the tag together
  // with its payload.
  const TorvValueTag tag = NextValue();
  if (tag == vaInt8 || tag == vaInt16 || tag == vaInt32) return Int64ToExtended(ReadInteger());
  if (GetByte() != vaExtended) InvalidValue();
  TorvExtended80 v;
  Get(v.data(), v.size());
  return v;
}

double TorvValueReader::ReadFloat() { return ExtendedToDouble(ReadExtended()); }

bool TorvValueReader::ReadBoolean() { return GetByte() == vaTrue; }

// Four bytes, little-endian, with no tag of its own.
std::uint32_t TorvValueReader::ReadLength() {
  std::uint8_t b[4];
  Get(b, 4);
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::string TorvValueReader::ReadText() {
  const std::uint8_t tag = GetByte();
  // For example, a vaWString count of 2 becomes 4 bytes; a count of 0xFFFFFFFF becomes 8589934590
  // without wrapping.
  std::uint64_t bytes = 0;  // 64-bit: a count of UTF-16 units times two cannot wrap
  switch (tag) {
    case vaString: bytes = GetByte(); break;
    case vaLString:
    case vaUTF8String: bytes = ReadLength(); break;
    case vaWString: bytes = static_cast<std::uint64_t>(ReadLength()) * 2; break;
    default: InvalidValue();
  }
  // Nothing is allocated for bytes the stream does not hold.
  if (bytes > static_cast<std::uint64_t>(BytesLeft())) throw fw::EReadError("Stream read error");
  std::string raw(static_cast<std::size_t>(bytes), '\0');
  Get(raw.data(), raw.size());
  if (tag == vaUTF8String) return Cp1250FromUtf8(raw);
  if (tag == vaWString) {
    // Each pair of bytes forms one UTF-16 unit, low byte first.
    std::u16string wide(raw.size() / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i)
      wide[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                      (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
    return fw::Cp1250FromWide(wide);
  }
  // Tags 6 and 12 come back as their bytes, unconverted, as WriteBytes wrote them.
  return raw;
}

}  // namespace tables
