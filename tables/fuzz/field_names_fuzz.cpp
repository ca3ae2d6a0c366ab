// Fuzz target for the field list text: splitting must accept any bytes, and
// every item it yields must be a name without the separator and options
// drawn from the five letters' bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tables/field_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const tables::TorvFieldListItem& item : tables::SplitFieldNames(text)) {
    if (item.Name.find(';') != std::string::npos || item.Name.find(':') != std::string::npos) std::abort();
    if ((item.Options & ~31) != 0) std::abort();
    if (!item.Name.empty() && (static_cast<unsigned char>(item.Name.front()) <= ' ')) std::abort();
  }
  return 0;
}
