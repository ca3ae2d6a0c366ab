// The factory half for the field classes beyond text and numbers.
#include "framework/data/boolean_field.h"
#include "framework/data/bytes_fields.h"
#include "framework/data/field_factory.h"

namespace fw {

std::unique_ptr<TField> CreateMoreFieldForType(TFieldType type) {
  switch (type) {
    case ftBoolean: return std::make_unique<TBooleanField>();
    case ftBytes: return std::make_unique<TBytesField>();
    case ftVarBytes: return std::make_unique<TVarBytesField>();
    default: return nullptr;
  }
}

}  // namespace fw
