// The factory half for the field classes beyond text and numbers.
#include "framework/data/boolean_field.h"
#include "framework/data/bytes_fields.h"
#include "framework/data/date_time_fields.h"
#include "framework/data/field_factory.h"

namespace fw {

std::unique_ptr<TField> CreateMoreFieldForType(TFieldType type) {
  switch (type) {
    case ftBoolean: return std::make_unique<TBooleanField>();
    case ftDate: return std::make_unique<TDateField>();
    case ftTime: return std::make_unique<TTimeField>();
    case ftDateTime: return std::make_unique<TDateTimeField>();
    case ftBytes: return std::make_unique<TBytesField>();
    case ftVarBytes: return std::make_unique<TVarBytesField>();
    default: return nullptr;
  }
}

}  // namespace fw
