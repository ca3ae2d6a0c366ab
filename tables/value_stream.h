// The tagged value stream of the binary table format: the signature "TPF0"
// followed by values, each a tag byte and a payload (little-endian).
// The reader takes untrusted input: every length is checked against the
// bytes left in the stream before anything is allocated for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/text_1250.h"
#include "tables/extended80.h"

namespace fw {
class TStream;
}

namespace tables {

enum TorvValueTag : std::uint8_t {
  vaNull = 0,      // end of list
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,    // 1-byte length
  vaFalse = 8,
  vaTrue = 9,
  vaLString = 12,  // 4-byte length
  vaWString = 18,  // 4-byte count of UTF-16 units
  vaUTF8String = 20,
};

using fw::Cp1250FromUtf8;
using fw::Utf8From1250;

// Collects values in a 16384-byte buffer and writes them to the stream
// when it is full and on Flush. Write errors are the stream's.
class TorvValueWriter {
 public:
  // REQUIRES: stream outlives the writer.
  explicit TorvValueWriter(fw::TStream& stream);
  TorvValueWriter(const TorvValueWriter&) = delete;
  TorvValueWriter& operator=(const TorvValueWriter&) = delete;

  void WriteSignature();
  void WriteListBegin();
  void WriteListEnd();
  // Tag 2, 3 or 4: the smallest that holds the value.
  void WriteInteger(std::int32_t value);
  void WriteFloat(double value);
  void WriteExtended(const TorvExtended80& value);
  void WriteBoolean(bool value);
  // 8-bit text: tag 20 with its UTF-8 form when it holds a byte of 128 or
  // more, else tag 6 (up to 255 bytes) or 12.
  void WriteText(std::string_view text);
  // Raw bytes, never converted: tag 6 or 12.
  void WriteBytes(std::string_view bytes);
  // Writes what the buffer holds.
  void Flush();

 private:
  void Put(const void* data, std::size_t n);
  void PutByte(std::uint8_t b) { Put(&b, 1); }

  fw::TStream& stream_;
  std::vector<std::uint8_t> buffer_;
};

// Reads values from the stream's position; failures raise EReadError
// ("Invalid stream format", "Invalid property value", "Stream read error").
class TorvValueReader {
 public:
  // REQUIRES: stream outlives the reader.
  explicit TorvValueReader(fw::TStream& stream);
  TorvValueReader(const TorvValueReader&) = delete;
  TorvValueReader& operator=(const TorvValueReader&) = delete;

  void ReadSignature();
  // The next tag, not consumed.
  TorvValueTag NextValue();
  // True (and the tag consumed) when the next value ends a list.
  bool EndOfList();
  void ReadListBegin();
  void ReadListEnd();
  std::int32_t ReadInteger();
  // Tag 5, or an integer tag converted.
  double ReadFloat();
  TorvExtended80 ReadExtended();
  // True for tag 9; any other tag is consumed and reads as false.
  bool ReadBoolean();
  // Tags 6 and 12 as their bytes, 18 and 20 converted to 8-bit text.
  std::string ReadText();
  // The bytes left between the position and the end of the stream.
  std::int64_t BytesLeft();
  std::int64_t Position();
  std::int64_t Size() { return size_; }

 private:
  std::uint8_t GetByte();
  void Get(void* data, std::size_t n);
  std::uint32_t ReadLength();
  [[noreturn]] static void InvalidValue();

  fw::TStream& stream_;
  std::int64_t size_;
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0;
  std::size_t count_ = 0;
};

}  // namespace tables
