// The error the setup's registry reads raise: the system's one registry error
// class, the mail bridge's EMclRegistryError, carrying the setup's own texts.
#pragma once

#include <string>
#include <utility>

#include "mailbridge/mcl_errors.h"

namespace setupkit {

using ERegistryError = mailbridge::EMclRegistryError;

// A registry error with an already formatted message.
inline ERegistryError RegistryError(std::string message) {
  ERegistryError error(mailbridge::MclTextId::UnableToOpenKey);
  error.SetMessage(std::move(message));
  return error;
}

}  // namespace setupkit
