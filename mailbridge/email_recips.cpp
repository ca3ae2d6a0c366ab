/*
 * Appends recipients to the list, which owns them, trimming only the address and returning each
 * new entry's index.
 */
#include "mailbridge/email_recips.h"

#include "framework/core/text_trim.h"

namespace mailbridge {

int TMclEmailRecips::AddRecipient(const std::string& address, const std::string& name,
                                  const std::string& addressType, std::uint8_t kind) {
  auto item = std::make_unique<TMclEmailRecip>();
  item->Address = fw::Trim(address);
  item->AddressType = addressType;
  item->Kind = kind;
  item->Name = name;
  items_.push_back(std::move(item));
  // Count now includes the new item, so the first add returns 0.
  return Count() - 1;
}

}  // namespace mailbridge
