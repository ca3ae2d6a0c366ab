// The binary writer.
#include <vector>

#include "framework/core/streams.h"
#include "framework/data/numeric_fields.h"
#include "tables/binary_format.h"
#include "tables/extended80.h"
#include "tables/format_common.h"
#include "tables/value_stream.h"

namespace tables {

namespace {

// Picks the writer call from the field's data type. Integer-like types go as integers and booleans
// as booleans. Large integers and BCD amounts go as extended values. Floats, dates, times and
// currency go as doubles. Any other type is written as raw bytes when it is a binary type, else as
// text.
void WriteValue(TorvValueWriter& w, fw::TField& f) {
  switch (f.DataType()) {
    case fw::ftSmallint: case fw::ftInteger: case fw::ftWord: case fw::ftAutoInc:
      w.WriteInteger(f.AsInteger());
      break;
    case fw::ftBoolean:
      w.WriteBoolean(f.AsBoolean());
      break;
    case fw::ftLargeint:
      // Exact: a double would lose digits above 2^53.
      w.WriteExtended(Int64ToExtended(f.AsLargeInt()));
      break;
    case fw::ftBCD:
      // The exact amount: its 64-bit mantissa holds every amount closely
      // enough to give it back, where a double loses the last digits.
      if (const auto* bcd = dynamic_cast<const fw::TBCDField*>(&f)) {
        w.WriteExtended(CurrencyToExtended(bcd->AsBcdCurrency().Value));
        break;
      }
      // A field that reports ftBCD but is not a TBCDField has no BCD currency to read, so it drops
      // to the double path below.
      [[fallthrough]];
    case fw::ftFloat: case fw::ftDate: case fw::ftTime: case fw::ftDateTime: case fw::ftCurrency:
      w.WriteFloat(f.AsFloat());
      break;
    default:
      // Binary values keep their bytes: a code-page conversion would
      // change those 1250 leaves undefined.
      if (IsCsvBinaryType(f.DataType()))
        w.WriteBytes(f.AsString());
      else
        w.WriteText(f.AsString());
  }
}

// Writes the signature and the version number, then three lists: field definitions, index
// definitions and records. All three lists are opened and closed even when their flag is off, so a
// reader always finds three lists.
void WriteBinary(TorvCustomMemTable& t, fw::TStream& out, TorvMemTableSaveFlags flags) {
  auto has = [flags](TorvMemTableSaveFlag f) { return (flags & SaveFlag(f)) != 0; };
  // One entry per field position. The same mask filters both the definitions and each record's
  // values, so values line up with the written definitions by position.
  const std::vector<bool> written = SelectWrittenFields(t, flags, true);
  TorvValueWriter w(out);
  w.WriteSignature();
  w.WriteInteger(kBinaryFormatVersion);
  w.WriteListBegin();
  if (has(mtfSaveDef)) {
    for (int i = 0; i < t.FieldCount(); ++i) {
      if (!written[static_cast<std::size_t>(i)]) continue;
      const fw::TField& f = t.Fields(i);
      // Ten values per field, in this fixed order.
      w.WriteText(f.FieldName());
      w.WriteText(TorvFieldTypeName(f.DataType()));
      w.WriteInteger(f.Size());
      w.WriteText(f.DisplayName());
      w.WriteText(f.EditMask());
      w.WriteInteger(f.DisplayWidth());
      w.WriteBoolean(f.Required());
      w.WriteBoolean(f.ReadOnly());
      // Without mtfSaveFieldKind every field is declared as a data field.
      w.WriteText(has(mtfSaveFieldKind) ? TorvFieldKindName(f.FieldKind()) : "Data");
      w.WriteText(f.DefaultExpression());
    }
  }
  w.WriteListEnd();
  w.WriteListBegin();
  if (has(mtfSaveIndexDef)) {
    fw::TIndexDefs& defs = t.IndexDefs();
    for (int i = 0; i < defs.Count(); ++i) {
      const fw::TIndexDef& d = defs[i];
      // When definitions are saved, an index is dropped if it names a field that is not written.
      // Without definitions, every index is kept.
      if (has(mtfSaveDef) && !IndexFieldsDefined(t, d, written)) continue;
      w.WriteText(d.Name());
      w.WriteText(d.Fields());
      w.WriteText(d.Name());
      w.WriteBoolean((d.Options() & fw::ixDescending) != 0);
      w.WriteBoolean((d.Options() & fw::ixCaseInsensitive) != 0);
      w.WriteBoolean((d.Options() & fw::ixNonMaintained) != 0);
      w.WriteBoolean((d.Options() & fw::ixUnique) != 0);
    }
  }
  w.WriteListEnd();
  w.WriteListBegin();
  // With no value flag set, only changed records are written: unmodified ones are skipped just
  // below.
  const bool anyValues = has(mtfSaveData) || has(mtfSaveCalculated) || has(mtfSaveLookup);
  // Each version is put into this slot before its fields are read, and the record itself is put
  // back afterwards.
  TorvRecord*& overrideRecord = TorvFormatAccess::OverrideRecord(t);
  ForEachSavedRecord(t, has(mtfSaveDeltas), [&](TorvRecord* record) {
    if (!anyValues && record->UpdateStatus == kStatusUnmodified) return;
    // A deleted record whose oldest version was inserted never existed before these deltas. For
    // example, the chain deleted → inserted writes nothing, unless mtfSaveDontFilterDeltas is set.
    if (!has(mtfSaveDontFilterDeltas) && record->UpdateStatus == kStatusDeleted) {
      const TorvRecord* oldest = record;
      while (oldest->PrevVersion != nullptr) oldest = oldest->PrevVersion;
      if (oldest->UpdateStatus == kStatusInserted) return;
    }
    w.WriteListBegin();
    // OnSaveField runs only for the newest version of each record.
    bool newest = true;
    // Walks from the newest version to older ones. Each version writes its status, then for each
    // written field a null flag followed by the value when not null.
    for (TorvRecord* version = record; version != nullptr; version = version->PrevVersion) {
      overrideRecord = version;
      w.WriteInteger(version->UpdateStatus);
      for (int i = 0; i < t.FieldCount(); ++i) {
        if (!written[static_cast<std::size_t>(i)]) continue;
        fw::TField& f = t.Fields(i);
        if (newest && t.OnSaveField) t.OnSaveField(t, i, f);
        const bool isNull = f.IsNull();
        w.WriteBoolean(isNull);
        if (!isNull) WriteValue(w, f);
      }
      newest = false;
      // Without mtfSaveDeltas only the newest version is written.
      if (!has(mtfSaveDeltas)) break;
    }
    overrideRecord = record;
    w.WriteListEnd();
  });
  w.WriteListEnd();
  w.Flush();
}

}  // namespace

void WriteBinaryFormat(TorvCustomMemTable& table, fw::TStream& stream, TorvMemTableSaveFlags flags) {
  table.CheckBrowseMode();
  TorvSaveScope scope(table, flags);
  if (table.OnCompressSave) {
    fw::TMemoryStream plain;
    WriteBinary(table, plain, flags);
    // Rewinds the memory stream so the handler reads the uncompressed data from its start.
    plain.SetPosition(0);
    table.OnCompressSave(plain, stream);
  } else {
    WriteBinary(table, stream, flags);
  }
}

}  // namespace tables
