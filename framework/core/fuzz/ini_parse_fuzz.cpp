// Fuzz target for the profile reader and writer: any bytes are read without
// fault, and a value set into any text is found there again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/core/ini_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto value = fw::FindProfileValue(text, "MAIN", "ClientType")) {
    if (!value->empty() && (value->front() == ' ' || value->back() == ' ') &&
        text.find('"') == std::string_view::npos && text.find('\'') == std::string_view::npos &&
        text.find('\0') == std::string_view::npos)
      std::abort();  // blanks survive only inside quotes, or before a NUL that ends the value
  }
  const std::string written = fw::SetProfileValue(text, "MAIN", "ClientType", "3");
  if (fw::FindProfileValue(written, "main", "clienttype") != std::optional<std::string>("3")) std::abort();
  return 0;
}
