// The error the setup's registry reads raise. The system has one registry
// error class, the mail bridge's; this name stands for it in the kit.
#pragma once

#include <string>

#include "framework/core/exceptions.h"

namespace setupkit {

// Stand-in until the mail bridge's registry error is in the tree; then this
// becomes an alias of that class.
class ERegistryError : public fw::Exception {
  using fw::Exception::Exception;
};

}  // namespace setupkit
