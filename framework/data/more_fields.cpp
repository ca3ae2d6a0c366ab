// The factory half for the field classes beyond text and numbers.
#include "framework/data/blob_field.h"
#include "framework/data/boolean_field.h"
#include "framework/data/bytes_fields.h"
#include "framework/data/date_time_fields.h"
#include "framework/data/field_factory.h"

namespace fw {

// Maps a field type to a new field of the matching class; several blob-like types share one class
// and differ only in the blob type set on the new object.
std::unique_ptr<TField> CreateMoreFieldForType(TFieldType type) {
  switch (type) {
    case ftBoolean: return std::make_unique<TBooleanField>();
    case ftDate: return std::make_unique<TDateField>();
    case ftTime: return std::make_unique<TTimeField>();
    case ftDateTime: return std::make_unique<TDateTimeField>();
    case ftMemo:
    case ftFmtMemo: {
      auto f = std::make_unique<TMemoField>();
      // Only ftFmtMemo sets a blob type; a plain memo keeps whatever the memo class starts with.
      if (type != ftMemo) f->SetBlobType(type);
      return f;
    }
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob: {
      auto f = std::make_unique<TBlobField>();
      // Likewise only the kinds other than ftBlob set their blob type.
      if (type != ftBlob) f->SetBlobType(type);
      return f;
    }
    case ftBytes: return std::make_unique<TBytesField>();
    case ftVarBytes: return std::make_unique<TVarBytesField>();
    default: return nullptr;
  }
}

}  // namespace fw
