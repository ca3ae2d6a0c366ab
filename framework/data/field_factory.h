// Default field components for field definitions, and type names for messages.
#pragma once

#include <memory>

#include "framework/data/field.h"

namespace fw {

// A new field of the class that holds values of the type, or none when no
// class does.
std::unique_ptr<TField> CreateFieldForType(TFieldType type);
// CreateFieldForType's answer for the blob, Boolean, date-time, bytes and
// variant types, which it hands on to this; none for any other type.
std::unique_ptr<TField> CreateMoreFieldForType(TFieldType type);
// The type's name as messages show it ("String", "Integer", ...).
const char* FieldTypeName(TFieldType type);

}  // namespace fw
