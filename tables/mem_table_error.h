// The table engine's own error class. Every failure the engine detects
// itself is one of these, with a fixed text; the platform's errors (field not
// found, conversions) pass through as they are.
#pragma once

#include "framework/core/exceptions.h"

namespace tables {

class EMemTableError : public fw::EDatabaseError {
 public:
  using fw::EDatabaseError::EDatabaseError;
};

}  // namespace tables
