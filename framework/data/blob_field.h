// TBlobField: a value of any length kept out of the record (ftBlob and the
// other blob types); TMemoField (ftMemo) holds text. Every read and write
// goes through a stream the dataset hands out (CreateBlobStream): a read
// opens it in bmRead and takes its bytes; a write opens it in bmWrite, writes
// the bytes and frees it, which stores them in the record buffer.
#pragma once

#include "framework/core/streams.h"
#include "framework/data/field.h"

namespace fw {

class TBlobField : public TField {
 public:
  TBlobField();
  bool IsBlob() const override { return true; }
  int DataSize() const override { return 0; }
  // The blob type the field reports (ftBlob unless set; ftMemo for memos).
  TFieldType BlobType() const { return DataType(); }
  void SetBlobType(TFieldType type);
  bool Transliterate() const { return transliterate_; }
  void SetTransliterate(bool v) { transliterate_ = v; }
  // Bytes of the value (0 for null).
  int64_t BlobSize() const;
  // Replaces the value with the whole of source (from its start); an empty
  // source makes it null.
  void LoadFromStream(TStream& source);
  // Writes the value into target at its position.
  void SaveToStream(TStream& target) const;
  // Makes the value null (an empty write).
  void Clear() override;

 protected:
  explicit TBlobField(TFieldType type);
  // The whole value as bytes; "" for null, or without a dataset.
  std::string GetAsString() const override;
  // Stores the bytes; an empty text makes the value null.
  void SetAsStringValue(const std::string& v) override;
  Variant GetAsVariant() const override { return Variant(GetAsString()); }
  void SetVarValue(const Variant& v) override { SetAsStringValue(v.AsString(Settings())); }

 private:
  bool transliterate_ = false;
};

class TMemoField : public TBlobField {
 public:
  TMemoField();

 protected:
  int DefaultDisplayWidth() const override { return 10; }
};

}  // namespace fw
