/*
 * Reads and writes a blob value through a stream from the dataset's CreateBlobStream. A read opens
 * the stream in bmRead and copies out its bytes. A write opens it in bmWrite, and the value is
 * stored when the stream is freed at the end of the calling method.
 */
#include "framework/data/blob_field.h"

#include <memory>
#include <string>

#include "framework/core/exceptions.h"
#include "framework/data/dataset.h"

namespace fw {

TBlobField::TBlobField() : TBlobField(ftBlob) {}
TBlobField::TBlobField(TFieldType type) : TField(type) {}
TMemoField::TMemoField() : TBlobField(ftMemo) { SetTransliterate(true); }

void TBlobField::SetBlobType(TFieldType type) {
  // The type is checked while the field is inactive, before it is validated.
  CheckInactive();
  if (!IsBlobType(type)) FieldError(Format("Invalid field type"));
  SetDataType(type);
}

std::string TBlobField::GetAsString() const {
  TDataSet* ds = DataSet();
  if (!ds || ds->State() == dsInactive) return std::string();
  // CreateBlobStream takes a non-const field, so the const is cast away for this read-only use.
  std::unique_ptr<TStream> s = ds->CreateBlobStream(const_cast<TBlobField*>(this), bmRead);
  if (!s) return std::string();
  int64_t size = s->Size();
  if (size <= 0) return std::string();
  // A memory stream's bytes are there to take: one copy, no zero fill.
  if (const auto* memory = dynamic_cast<const TMemoryStream*>(s.get()))
    return std::string(reinterpret_cast<const char*>(memory->Memory()), static_cast<size_t>(size));
  std::string bytes(static_cast<size_t>(size), '\0');
  // Another stream may be at any position, so the read starts from its start.
  s->SetPosition(0);
  s->ReadBuffer(bytes.data(), static_cast<int32_t>(size));
  return bytes;
}

void TBlobField::SetAsStringValue(const std::string& v) {
  TDataSet* ds = DataSet();
  if (!ds) FieldError(Format("Field '%s' has no dataset", DisplayName().c_str()));
  std::unique_ptr<TStream> s = ds->CreateBlobStream(this, bmWrite);
  // Nothing is written for an empty text, so freeing the stream leaves the value null.
  if (!v.empty()) s->WriteBuffer(v.data(), static_cast<int32_t>(v.size()));
  // Freeing the stream stores the value.
}

int64_t TBlobField::BlobSize() const {
  TDataSet* ds = DataSet();
  if (!ds || ds->State() == dsInactive) return 0;
  std::unique_ptr<TStream> s = ds->CreateBlobStream(const_cast<TBlobField*>(this), bmRead);
  return s ? s->Size() : 0;
}

void TBlobField::LoadFromStream(TStream& source) {
  TDataSet* ds = DataSet();
  if (!ds) FieldError(Format("Field '%s' has no dataset", DisplayName().c_str()));
  std::unique_ptr<TStream> s = ds->CreateBlobStream(this, bmWrite);
  // Rewinding means the copy starts at the source's start wherever the caller left it; an empty
  // source writes nothing and leaves the value null.
  source.SetPosition(0);
  if (source.Size() > 0) s->CopyFrom(source, 0);
}

void TBlobField::SaveToStream(TStream& target) const {
  // The whole value is held in memory once before it goes to target.
  std::string bytes = GetAsString();
  if (!bytes.empty()) target.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void TBlobField::Clear() { SetAsStringValue(std::string()); }

}  // namespace fw
