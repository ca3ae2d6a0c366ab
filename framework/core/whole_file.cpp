#include "framework/core/whole_file.h"

#include <algorithm>
#include <cstdint>

#include "framework/core/exceptions.h"
#include "framework/core/file_stream.h"

namespace fw {

std::optional<std::string> ReadWholeFile(const std::string& fileName) {
  try {
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    std::string bytes;
    char buffer[65536];
    for (;;) {
      const std::int32_t n = file.Read(buffer, static_cast<std::int32_t>(sizeof buffer));
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

void WriteWholeFile(const std::string& fileName, std::string_view bytes) {
  TFileStream file(fileName, fmCreate);
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
    const std::size_t n = std::min(kChunk, bytes.size() - at);
    file.WriteBuffer(bytes.data() + at, static_cast<std::int32_t>(n));
  }
  // A drive may take the bytes into its cache and fail only when they go
  // out; the C run-time's close has been seen to report success then.
  file.Flush();
}

}  // namespace fw
