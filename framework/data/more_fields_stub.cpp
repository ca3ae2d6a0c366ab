/*
 * A factory half that makes no field: every type gives nullptr.
 */
#include "framework/data/field_factory.h"

namespace fw {

std::unique_ptr<TField> CreateMoreFieldForType(TFieldType) { return nullptr; }

}  // namespace fw
