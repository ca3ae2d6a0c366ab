// Byte streams: the base every reader and writer works on, and the stream
// kept in memory. File streams are in file_stream.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fw {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  // Reads up to `count` bytes at the position and moves past them; returns
  // how many were read (0 at the end, or for a negative count).
  virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
  // Writes `count` bytes at the position and moves past them; returns how
  // many were written (fewer only when the medium fails).
  virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
  // Moves the position; returns the new one.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
  // Cuts or extends the stream to `size` bytes.
  virtual void SetSize(std::int64_t size) = 0;
  virtual std::int64_t Size();

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

  // Exactly `count` bytes, or EReadError "Stream read error".
  void ReadBuffer(void* buffer, std::int32_t count);
  // Exactly `count` bytes, or EWriteError "Stream write error".
  void WriteBuffer(const void* buffer, std::int32_t count);
  // Copies `count` bytes from the source's position, or the whole source
  // from its start when `count` is 0; returns the count. A short source
  // raises EReadError.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;

  std::int32_t Read(void* buffer, std::int32_t count) override;
  // Writing past the end extends the stream (a gap is zero-filled). A
  // stream that would outgrow 2 GB raises EStreamError
  // "Out of memory while expanding memory stream".
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  // Any position may be set, also past the end; before the start reads and
  // writes do nothing. A position beyond the 64-bit range raises EStreamError.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  void SetSize(std::int64_t size) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }

  // Replaces the content with n bytes from data and sets the position to 0.
  void Assign(const void* data, std::int64_t n);

  // The bytes; valid until the next write or size change.
  const std::uint8_t* Memory() const { return data_.data(); }
  std::uint8_t* Memory() { return data_.data(); }
  void Clear();

  // Replaces the content with the whole of `source` (from its start) and
  // sets the position to 0.
  void LoadFromStream(TStream& source);
  // Writes the whole content into `target` at its position.
  void SaveToStream(TStream& target);
  // The same with files; their errors are those of TFileStream.
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

 private:
  std::vector<std::uint8_t> data_;
  std::int64_t position_ = 0;
};

}  // namespace fw
