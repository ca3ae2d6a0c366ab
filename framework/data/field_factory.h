// Default field components for field definitions, and type names for messages.
#pragma once

#include <memory>

#include "framework/data/field.h"

namespace fw {

// A new field of the class that holds values of the type, or none when no
// class does.
std::unique_ptr<TField> CreateFieldForType(TFieldType type);
// The classes of the later field kinds (blob, Boolean, date-time, bytes,
// variant); none for a type no class holds.
std::unique_ptr<TField> CreateMoreFieldForType(TFieldType type);
// The type's name as messages show it ("String", "Integer", ...).
const char* FieldTypeName(TFieldType type);

}  // namespace fw
