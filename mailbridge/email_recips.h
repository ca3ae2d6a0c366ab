// The recipients of one e-mail message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mailbridge {

// One recipient.
struct TMclEmailRecip {
  std::string Address;      // trimmed when added
  std::string AddressType;  // empty: the list's DefaultAddressType
  std::uint8_t Kind = 1;    // Simple MAPI recipient class: 0 MAPI_ORIG, 1 MAPI_TO, 2 MAPI_CC, 3 MAPI_BCC
  std::string Name;         // display name; empty: the address stands in
};

// The recipients in the order added; the list owns its items.
class TMclEmailRecips {
 public:
  TMclEmailRecips() = default;
  TMclEmailRecips(const TMclEmailRecips&) = delete;
  TMclEmailRecips& operator=(const TMclEmailRecips&) = delete;

  // Appends a recipient whose address is trimmed at both ends (bytes up to
  // the blank); name, type and kind are kept as given. Returns its index.
  int AddRecipient(const std::string& address, const std::string& name,
                   const std::string& addressType, std::uint8_t kind);

  int Count() const { return static_cast<int>(items_.size()); }
  // REQUIRES: 0 <= index < Count().
  TMclEmailRecip& operator[](int index) { return *items_.at(static_cast<size_t>(index)); }
  const TMclEmailRecip& operator[](int index) const { return *items_.at(static_cast<size_t>(index)); }
  void Clear() { items_.clear(); }

  std::string DefaultAddressType;  // used where a recipient has no type of its own

 private:
  std::vector<std::unique_ptr<TMclEmailRecip>> items_;
};

}  // namespace mailbridge
