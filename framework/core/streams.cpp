/*
 * Implements the shared stream helpers using only the virtual Read, Write and Seek, so every
 * subclass gets them. ReadBuffer and WriteBuffer turn a short count into an exception.
 * TMemoryStream keeps its bytes in data_ and a signed position_, which may point before the start
 * or past the end. Write, SetSize and Assign keep the content within the 32-bit size limit. The
 * load and save methods move the whole content through another stream or a file stream.
 */
#include "framework/core/streams.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "framework/core/exceptions.h"
#include "framework/core/file_stream.h"

namespace fw {

// Takes the current position first, because seeking to the end moves it, then seeks back there: a
// 20-byte stream at position 7 returns 20 and is left at 7.
std::int64_t TStream::Size() {
  const std::int64_t position = Seek(0, TSeekOrigin::soCurrent);
  const std::int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::int32_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int32_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

// A zero count rewinds the source and takes its whole size, so copying with 0 from a 4-byte source
// at position 3 still copies 4 bytes. The copy goes in chunks of at most 0xF000 bytes, and a short
// read raises before that chunk is written.
std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  const std::int64_t result = count;
  std::vector<std::uint8_t> buffer(static_cast<size_t>(std::min<std::int64_t>(count, 0xF000)) + 1);
  while (count > 0) {
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(count, 0xF000));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
  return result;
}

std::int32_t TMemoryStream::Read(void* buffer, std::int32_t count) {
  const std::int64_t size = Size();
  // Positions before the start, at the end or past it read nothing, so memcpy only ever touches
  // bytes inside data_.
  if (count <= 0 || position_ < 0 || position_ >= size) return 0;
  const std::int64_t n = std::min<std::int64_t>(count, size - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return static_cast<std::int32_t>(n);
}

std::int32_t TMemoryStream::Write(const void* buffer, std::int32_t count) {
  if (count <= 0 || position_ < 0) return 0;
  // Checked before count is added, so a position near the 64-bit maximum raises here rather than
  // overflowing the sum.
  if (position_ > std::numeric_limits<std::int32_t>::max())
    throw EStreamError("Out of memory while expanding memory stream");
  const std::int64_t end = position_ + count;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  if (position_ == Size()) {
    // Appending: the bytes go in once, without zero-filling the room first.
    if (end > std::numeric_limits<std::int32_t>::max())
      throw EStreamError("Out of memory while expanding memory stream");
    try {
      data_.insert(data_.end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
      throw EStreamError("Out of memory while expanding memory stream");
    }
  } else {
    // A write inside the content or past its end: resize zero-fills any new room, so writing at 7
    // into 5 bytes leaves bytes 5 and 6 zero.
    if (end > Size()) SetSize(end);
    std::memcpy(data_.data() + position_, bytes, static_cast<size_t>(count));
  }
  position_ = end;
  return count;
}

void TMemoryStream::Assign(const void* data, std::int64_t n) {
  if (n > std::numeric_limits<std::int32_t>::max())
    throw EStreamError("Out of memory while expanding memory stream");
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  try {
    data_.assign(bytes, bytes + (n > 0 ? n : 0));
  } catch (const std::bad_alloc&) {
    throw EStreamError("Out of memory while expanding memory stream");
  }
  position_ = 0;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                            : origin == TSeekOrigin::soCurrent ? position_
                                                               : Size();
  std::int64_t target;
  // Only a 64-bit overflow of the sum raises; the new position itself may be negative or past the
  // end.
  if (__builtin_add_overflow(base, offset, &target)) throw EStreamError("Stream seek error");
  position_ = target;
  return position_;
}

void TMemoryStream::SetSize(std::int64_t size) {
  if (size < 0) size = 0;
  if (size > std::numeric_limits<std::int32_t>::max())
    throw EStreamError("Out of memory while expanding memory stream");
  try {
    data_.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    throw EStreamError("Out of memory while expanding memory stream");
  }
  // A cut pulls the position back inside the new content.
  if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
  data_.clear();
  // Asks the vector to release its capacity as well as its bytes.
  data_.shrink_to_fit();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const std::int64_t size = source.Size();
  // SetSize raises for a source beyond the 32-bit limit before anything is read. A source that
  // yields fewer bytes than its Size raises EReadError.
  SetSize(size);
  position_ = 0;
  if (size > 0) source.ReadBuffer(data_.data(), static_cast<std::int32_t>(size));
}

void TMemoryStream::SaveToStream(TStream& target) {
  if (!data_.empty()) target.WriteBuffer(data_.data(), static_cast<std::int32_t>(data_.size()));
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

}  // namespace fw
