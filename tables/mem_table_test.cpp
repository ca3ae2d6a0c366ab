// The table's life and properties, opening and closing, and field data.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/core/date_time.h"
#include "tables/mem_table_test_support.h"
#include "tables/record_storage.h"

namespace tables {
namespace {

using testing::AppendRow;
using testing::DeclareFields;
using testing::ErrorOf;
using testing::EventLog;
using testing::WalkIDs;

TEST(MemTableLifecycle, NewTableHasTheDefaults) {
  TorvMemTable t;
  EXPECT_FALSE(t.Active());
  EXPECT_TRUE(t.DesignActivation());
  EXPECT_TRUE(t.AttachedAutoRefresh());
  EXPECT_EQ(t.AttachMaxCount(), 1);
  EXPECT_EQ(t.AttachPosition(), 0);
  EXPECT_EQ(t.AutoIncMinValue(), 0);
  EXPECT_TRUE(t.EnableIndexes());
  EXPECT_FALSE(t.AutoReposition());
  EXPECT_FALSE(t.RecalcOnIndex());
  EXPECT_TRUE(t.RecalcOnFetch());
  EXPECT_FALSE(t.ReadOnly());
  EXPECT_EQ(t.Performance(), mtpfFast);
  EXPECT_FALSE(t.Standalone());
  EXPECT_FALSE(t.Persistent());
  EXPECT_EQ(t.PersistentSaveFormat(), mtsfBinary);
  EXPECT_EQ(t.PersistentSaveOptions(), SaveFlag(mtfSaveData) | SaveFlag(mtfSaveNonVisible) |
                                           SaveFlag(mtfSaveIgnoreRange) | SaveFlag(mtfSaveIgnoreMasterDetail));
  EXPECT_EQ(t.CommaTextOptions(), SaveFlag(mtfSaveData));
  EXPECT_EQ(t.AllDataOptions(), SaveFlag(mtfSaveData) | SaveFlag(mtfSaveNonVisible) | SaveFlag(mtfSaveBlobs) |
                                    SaveFlag(mtfSaveFiltered) | SaveFlag(mtfSaveIgnoreRange) |
                                    SaveFlag(mtfSaveIgnoreMasterDetail) | SaveFlag(mtfSaveDeltas));
  EXPECT_EQ(t.CSVQuote(), '"');
  EXPECT_EQ(t.CSVFieldDelimiter(), ',');
  EXPECT_EQ(t.CSVRecordDelimiter(), ',');
  EXPECT_EQ(t.CSVTrueString(), "True");
  EXPECT_EQ(t.CSVFalseString(), "False");
  EXPECT_EQ(t.ProgressFlags(), ProgressCode(mtpcLoad) | ProgressCode(mtpcSave) | ProgressCode(mtpcCopy));
  EXPECT_EQ(t.LoadLimit(), -1);
  EXPECT_FALSE(t.LoadedCompletely());
  EXPECT_FALSE(t.EnableVersioning());
  EXPECT_EQ(t.VersioningMode(), mtvm1SinceCheckPoint);
  EXPECT_EQ(t.LanguageID(), 0);
  EXPECT_EQ(t.SortID(), 0);
  EXPECT_EQ(t.SubLanguageID(), 1);
  EXPECT_EQ(t.LocaleID(), 1024);
  // The version is fixed: the test expects the setter to leave it unchanged whatever it is given.
  t.SetVersion("x");
  EXPECT_EQ(t.Version(), "2.53c");
  // A new table already holds exactly one index, the row-order one, which is also its current
  // index, and its storage lists this table as its one attached table.
  ASSERT_EQ(t.GetIndexes().Count(), 1);
  EXPECT_EQ(t.GetIndexes().Items(0)->Name(), "__MT__ROWORDER");
  EXPECT_EQ(t.CurrentIndex(), t.GetIndexes().RowOrderIndex());
  EXPECT_EQ(t.Storage().AttachedTables().size(), 1u);
}

TEST(MemTableLifecycle, DesignActivationDecidesWhetherAStoredActiveOpens) {
  // Both settings run the same steps: a stored Active applied while loading opens the table at
  // Loaded only when DesignActivation is true, and the later Open shows that loading no longer
  // blocks an open request.
  for (bool designActivation : {true, false}) {
    TorvMemTable t;
    DeclareFields(t);
    // SetLoading comes before SetActive so that the Active request is held until Loaded decides
    // it.
    t.SetLoading();
    t.SetDesignActivation(designActivation);
    t.SetActive(true);  // as the form reader applies a stored Active
    t.Loaded();
    EXPECT_EQ(t.Active(), designActivation);
    // Afterwards an open request is honoured again.
    t.Open();
    EXPECT_TRUE(t.Active());
  }
}

// Performance is a setting of the storage: it may change while the table
// is open, and the record layout follows it at the next open.
TEST(MemTableLifecycle, PerformanceChangesWhileOpenAndTakesEffectAtTheNextOpen) {
  TorvMemTable t;
  DeclareFields(t);  // Name holds 20 characters: in the record only under mtpfFast
  t.Open();
  AppendRow(t, 1, "a");
  EXPECT_NO_THROW(t.SetPerformance(mtpfBalanced));
  EXPECT_EQ(t.Performance(), mtpfBalanced);
  // Right after the switch, the layout built at open still keeps Name inside the record: the
  // storage flag stays clear until the next open rebuilds the layout.
  EXPECT_EQ(t.Storage().FieldFlags(1) & kFieldOutOfRecord, 0);
  AppendRow(t, 2, "b");
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2}));
  // Appending under the new setting still works with the old layout, and the walk returns both
  // rows in append order.
  EXPECT_EQ(t.FieldByName("Name").AsString(), "b");
  t.Close();
  t.Open();
  // After reopening, the 20-character Name is placed outside the record, as mtpfBalanced requires.
  EXPECT_NE(t.Storage().FieldFlags(1) & kFieldOutOfRecord, 0);
  AppendRow(t, 3, "c");
  EXPECT_EQ(t.FieldByName("Name").AsString(), "c");
}

// Standalone needs a storage that no other table can share: an attach list
// of more than one place refuses it, also when those places are empty.
TEST(MemTableLifecycle, StandaloneIsRefusedWhileTheAttachListHasMoreThanOnePlace) {
  TorvMemTable t;
  DeclareFields(t);
  // Two places in the attach list refuse Standalone even with no child attached; the refusal
  // leaves Standalone false, and shrinking the list back to one place lets it through.
  t.SetAttachMaxCount(2);
  EXPECT_EQ(ErrorOf([&] { t.SetStandalone(true); }), "Children are attached to this table.");
  EXPECT_FALSE(t.Standalone());
  t.SetAttachMaxCount(1);
  t.SetStandalone(true);
  EXPECT_TRUE(t.Standalone());
}

TEST(MemTableLifecycle, SettersRefuseAndLeaveThePropertyUnchanged) {
  TorvMemTable t;
  DeclareFields(t);
  try {
    // Zero places is out of range: the setter throws and AttachMaxCount keeps its default of 1.
    t.SetAttachMaxCount(0);
    FAIL();
  } catch (const EMemTableError& e) {
    EXPECT_STREQ(e.what(), "Invalid argument.");
  }
  EXPECT_EQ(t.AttachMaxCount(), 1);
  t.Open();
  // Setting either property to its current value does nothing and is not refused while open; only
  // a real change while open throws the closed-table error.
  t.SetAttachMaxCount(1);  // unchanged: nothing happens even while open
  t.SetStandalone(false);
  try {
    t.SetStandalone(true);
    FAIL();
  } catch (const EMemTableError& e) {
    EXPECT_STREQ(e.what(), "Table must be closed for this operation.");
  }
  EXPECT_FALSE(t.Standalone());
  try {
    t.SetAttachMaxCount(2);
    FAIL();
  } catch (const EMemTableError& e) {
    EXPECT_STREQ(e.what(), "Table must be closed for this operation.");
  }
  t.Close();
  t.SetStandalone(true);
  EXPECT_TRUE(t.Standalone());
  t.Open();
  AppendRow(t, 1, "a");  // works without the lock
  EXPECT_EQ(t.RecordCount(), 1);
}

TEST(MemTableLifecycle, AutoIncMinValueRaisesTheLastValue) {
  TorvMemTable t;
  // A minimum at or below the storage's counter, here 3 against 5, leaves the counter unchanged.
  t.Storage().SetLastAutoIncValue(5);
  t.SetAutoIncMinValue(3);
  EXPECT_EQ(t.Storage().LastAutoIncValue(), 5);
  // A minimum above the counter sets the counter to one below the minimum: a minimum of 10 gives
  // 9.
  t.SetAutoIncMinValue(10);
  EXPECT_EQ(t.Storage().LastAutoIncValue(), 9);
  // The lowest int32 value is accepted and reported back as the minimum; the counter is not
  // checked here.
  t.SetAutoIncMinValue(INT32_MIN);
  EXPECT_EQ(t.AutoIncMinValue(), INT32_MIN);
}

TEST(MemTableLifecycle, ProgressIsReportedOnlyForTheChosenCodes) {
  TorvMemTable t;
  DeclareFields(t);
  std::vector<std::pair<int, TorvProgressCode>> seen;
  // The handler receives the percentage and the code of each report; with the default flags (load,
  // save, copy), opening, appending and closing report nothing.
  t.OnProgress = [&](fw::TDataSet&, int p, TorvProgressCode c) { seen.push_back({p, c}); };
  t.Open();
  AppendRow(t, 1, "a");
  t.Close();  // emptying: not in the default flags
  EXPECT_TRUE(seen.empty());
  // With only mtpcEmpty chosen, one close reports exactly two steps, 0 and then 100, and the open
  // reports nothing.
  t.SetProgressFlags(ProgressCode(mtpcEmpty));
  t.Open();
  t.Close();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<int, TorvProgressCode>{0, mtpcEmpty}));
  EXPECT_EQ(seen[1], (std::pair<int, TorvProgressCode>{100, mtpcEmpty}));
}

// With neither declared fields nor field definitions, Open throws, the table stays inactive, and
// BeforeClose is not run on the way out.
TEST(MemTableOpenClose, OpeningWithoutFieldsFailsAndStaysClosed) {
  TorvMemTable t;
  EventLog log;
  log.Watch(t);
  try {
    t.Open();
    FAIL();
  } catch (const EMemTableError& e) {
    EXPECT_STREQ(e.what(), "There must be at least one field");
  }
  EXPECT_FALSE(t.Active());
  EXPECT_EQ(log.Count("BeforeClose"), 0);
}

TEST(MemTableOpenClose, FieldsComeFromDefinitionsWhenNoneAreDeclared) {
  TorvMemTable t;
  // Without declared fields, Open builds fields from FieldDefs; Code's size of 10 cuts a
  // 13-character value to its first 10 characters.
  t.FieldDefs().Add("Code", fw::ftString, 10);
  t.FieldDefs().Add("Qty", fw::ftInteger);
  t.Open();
  ASSERT_EQ(t.FieldCount(), 2);
  t.Append();
  t.FieldByName("Code").SetAsString("ABCDEFGHIJKLM");
  t.FieldByName("Qty").SetAsInteger(3);
  t.Post();
  EXPECT_EQ(t.FieldByName("Code").AsString(), "ABCDEFGHIJ");
  t.Close();
  // Fields built from definitions are destroyed at close, and the rows go with them, so the
  // reopened table is empty.
  EXPECT_EQ(t.FieldCount(), 0);  // made at open, gone at close
  t.Open();
  EXPECT_EQ(t.RecordCount(), 0);
}

TEST(MemTableOpenClose, CloseCancelsAPendingEditAndRunsBeforeCloseOnce) {
  TorvMemTable t;
  DeclareFields(t);
  EventLog log;
  log.Watch(t);
  t.Open();
  AppendRow(t, 1, "a");
  t.Edit();
  t.FieldByName("Name").SetAsString("changed");
  // Closing with a pending edit cancels it instead of posting and fires BeforeClose once; the
  // close also discards the rows, so the reopen finds none.
  t.Close();
  EXPECT_EQ(log.Count("BeforeClose"), 1);
  EXPECT_EQ(log.Count("AfterOpen"), 1);
  t.Open();
  EXPECT_EQ(t.RecordCount(), 0);
}

TEST(MemTableFields, ClosedTableReadsNull) {
  TorvMemTable t;
  DeclareFields(t);
  // A closed table has no current record, so a field reads as null and its text as empty.
  EXPECT_TRUE(t.FieldByName("Name").IsNull());
  EXPECT_EQ(t.FieldByName("Name").AsString(), "");
}

TEST(MemTableFields, WritesOutsideEditModeAndToReadOnlyFieldsAreRefused) {
  TorvMemTable t;
  // The table's name prefixes the not-in-edit-mode message, as the expected text shows.
  t.SetName("mtX");
  DeclareFields(t);
  t.Open();
  AppendRow(t, 1, "a");
  try {
    // After AppendRow's Post the table is back in browse mode, so the write throws and "a" stays.
    t.FieldByName("Name").SetAsString("b");
    FAIL();
  } catch (const fw::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "mtX: Dataset is not in edit mode.");
  }
  EXPECT_EQ(t.FieldByName("Name").AsString(), "a");
  // Read-only is checked per field even in edit mode, and the refused write leaves the value
  // unchanged.
  t.FieldByName("Name").SetReadOnly(true);
  t.Edit();
  try {
    t.FieldByName("Name").SetAsString("b");
    FAIL();
  } catch (const fw::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field Name is read only");
  }
  EXPECT_EQ(t.FieldByName("Name").AsString(), "a");
  t.Cancel();
}

TEST(MemTableFields, ARejectedValueLeavesTheRecordAsItWas) {
  TorvMemTable t;
  DeclareFields(t);
  // OnValidate runs on each write and throws for "bad"; the throw has to stop the value before it
  // reaches the record.
  t.FieldByName("Name").OnValidate = [](fw::TField& f) {
    if (f.AsString() == "bad") throw fw::EDatabaseError("rejected");
  };
  t.Open();
  AppendRow(t, 1, "good");
  t.Edit();
  EXPECT_THROW(t.FieldByName("Name").SetAsString("bad"), fw::EDatabaseError);
  EXPECT_EQ(t.FieldByName("Name").AsString(), "good");
  t.Cancel();
}

TEST(MemTableFields, NullWritesClearTheValue) {
  TorvMemTable t;
  DeclareFields(t);
  t.Open();
  AppendRow(t, 1, "a");
  t.Edit();
  // Clear stores null in both an integer and a text field, and the null survives the post.
  t.FieldByName("ID").Clear();
  t.FieldByName("Name").Clear();
  t.Post();
  EXPECT_TRUE(t.FieldByName("ID").IsNull());
  EXPECT_TRUE(t.FieldByName("Name").IsNull());
}

TEST(MemTableFields, OutOfRecordTextUnderBalancedPerformance) {
  TorvMemTable t;
  // Performance is set before Open so the layout is built with it, which puts the 200-character
  // field outside the record.
  t.SetPerformance(mtpfBalanced);
  t.AddField<fw::TStringField>("Long", 200);
  t.Open();
  ASSERT_NE(t.Storage().FieldFlags(0) & kFieldOutOfRecord, 0);
  t.Append();
  // A 250-character write is cut to the field's 200 characters.
  t.FieldByName("Long").SetAsString(std::string(250, 'q'));
  t.Post();
  t.Edit();
  t.FieldByName("Long").SetAsString("short");
  // Cancel restores the value saved at the last post and drops the edit's "short"; the second
  // edit, which posts, keeps it.
  t.Cancel();
  EXPECT_EQ(t.FieldByName("Long").AsString(), std::string(200, 'q'));
  t.Edit();
  t.FieldByName("Long").SetAsString("short");
  t.Post();
  EXPECT_EQ(t.FieldByName("Long").AsString(), "short");
}

TEST(MemTableFields, CompressedValuesPassTheHandlersAndNeverOverflowTheField) {
  TorvMemTable t;
  // Under mtpfSmall the 20-character text field is stored compressed, so writes and reads pass
  // through OnCompressField and OnDecompressField.
  t.SetPerformance(mtpfSmall);
  t.AddField<fw::TStringField>("Text", 20);
  // Compression wraps the bytes in angle brackets, and the first decompressor strips them before
  // adding padding; the read must still give back only the written value.
  t.OnCompressField = [](fw::TDataSet&, fw::TField&, std::string& bytes) { bytes = "<" + bytes + ">"; };
  t.OnDecompressField = [](fw::TDataSet&, fw::TField&, std::string& bytes) {
    bytes = bytes.substr(1, bytes.size() - 2) + std::string(500, 'o');  // far more than the field holds
  };
  t.Open();
  ASSERT_NE(t.Storage().FieldFlags(0) & kFieldCompressed, 0);
  t.Append();
  t.FieldByName("Text").SetAsString("value");
  t.Post();
  EXPECT_EQ(t.FieldByName("Text").AsString(), "value");
  // The handlers are read at each access: swapping the decompressor changes the very next read,
  // which is cut to the field's 20 characters.
  t.OnDecompressField = [](fw::TDataSet&, fw::TField&, std::string& bytes) { bytes = std::string(500, 'o'); };
  EXPECT_EQ(t.FieldByName("Text").AsString(), std::string(20, 'o'));
  // A failing compression leaves the value as it was.
  t.OnDecompressField = [](fw::TDataSet&, fw::TField&, std::string& bytes) { bytes = bytes.substr(1, bytes.size() - 2); };
  // A throwing compressor makes the write throw, and the record keeps "value", read back through
  // the plain unwrapping decompressor.
  t.OnCompressField = [](fw::TDataSet&, fw::TField&, std::string&) { throw fw::EDatabaseError("full"); };
  t.Edit();
  EXPECT_THROW(t.FieldByName("Text").SetAsString("other"), fw::EDatabaseError);
  EXPECT_EQ(t.FieldByName("Text").AsString(), "value");
  t.Cancel();
}

TEST(MemTableFields, StoreVariantsInFieldsChecksBeforeItChangesTheRecord) {
  TorvMemTable t;
  DeclareFields(t);
  t.AddField<fw::TSmallintField>("Small");
  t.Open();
  // AllocateRecord gives a bare record of the storage's layout, apart from the cursor;
  // ReleaseRecord frees it at the end.
  TorvRecord* r = AllocateRecord(t.Storage());
  struct Case {
    const char* names;
    fw::Variant values;
    const char* error;
  };
  fw::Variant twoDims = fw::Variant::ArrayOf({{0, 1}, {0, 1}});
  fw::Variant shortArray = fw::Variant::Array(0, 0);
  shortArray[0] = 1;
  // Each case is malformed before any value could be stored: a two-dimensional array, a single
  // value or a one-element array for two names, and an empty name list; each must raise its listed
  // message.
  const Case cases[] = {
      {"ID;Name", twoDims, "Values variant array has invalid dimension count"},
      {"ID;Name", fw::Variant(1), "More fields than values"},
      {"ID;Name", shortArray, "More fields than values"},
      {"", fw::Variant(1), "There must be at least one field"},
  };
  for (const Case& c : cases) {
    try {
      t.StoreVariantsInFields(r, c.names, c.values);
      ADD_FAILURE() << c.names;
    } catch (const EMemTableError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
  // A value outside a narrow field's range is refused, not wrapped: a key
  // that matches nothing, a value that raises.
  fw::Variant both = fw::Variant::Array(1, 2);
  // The array is indexed 1 to 2, matching the two names in order.
  both[1] = 5;
  both[2] = 70000;
  // 70000 does not fit the smallint Small: the multi-field store returns false instead of
  // throwing, and ID's data keeps its leading byte at 0 because the check comes before any change.
  EXPECT_FALSE(t.StoreVariantsInFields(r, "ID;Small", both));
  EXPECT_EQ(FieldDataPtr(t.Storage(), r, t.FindFieldRef("ID"))[0], 0);
  // The single-field store raises a conversion error for the same value and also leaves Small
  // untouched.
  EXPECT_THROW(t.StoreVariantInField(r, t.FieldByName("Small"), fw::Variant(70000)), fw::EConvertError);
  EXPECT_EQ(FieldDataPtr(t.Storage(), r, t.FindFieldRef("Small"))[0], 0);
  both[2] = -7;
  EXPECT_TRUE(t.StoreVariantsInFields(r, "ID;Small", both));
  std::int16_t small;
  // The smallint value starts one byte into the field's data, so its two bytes are copied from
  // offset 1.
  std::memcpy(&small, FieldDataPtr(t.Storage(), r, t.FindFieldRef("Small")) + 1, 2);
  EXPECT_EQ(small, -7);
  ReleaseRecord(t.Storage(), r, true, false);
}

TEST(MemTableFields, DateTimeKeysAreParsedFromText) {
  TorvMemTable t;
  t.FieldDefs().Add("When", fw::ftDateTime);
  t.Open();
  TorvRecord* r = AllocateRecord(t.Storage());
  // The text is parsed with the table's own format settings, switched here to d.m.yyyy with a dot,
  // so "29.2.2000" reads as a leap day.
  fw::TFormatSettings fs = t.FormatSettings();
  fs.DateSeparator = '.';
  fs.ShortDateFormat = "d.m.yyyy";
  t.SetFormatSettings(fs);
  t.StoreVariantInField(r, t.FieldByName("When"), fw::Variant("29.2.2000"));
  double ms;
  // A date-time is stored as a double of milliseconds from the timestamp conversion, again after
  // the leading byte.
  std::memcpy(&ms, FieldDataPtr(t.Storage(), r, t.FindFieldRef("When")) + 1, sizeof ms);
  EXPECT_EQ(ms, fw::TimeStampToMSecs(fw::DateTimeToTimeStamp(fw::EncodeDate(2000, 2, 29))));
  ReleaseRecord(t.Storage(), r, true, false);
}

}  // namespace
}  // namespace tables

namespace tables {
namespace {

// The same field as source and target, or a null source, copies nothing and does not call
// OnSetupFieldProperties.
TEST(MemTableFields, CopyFieldPropertiesCopiesWhatTheSourceClassHas) {
  TorvMemTable t;
  fw::TIntegerField source;
  fw::TIntegerField target;
  source.SetDisplayLabel("Číslo");
  source.SetReadOnly(true);
  source.SetVisible(false);
  source.SetMaxValue(99);
  source.SetDisplayFormat("0.00");
  int calls = 0;
  t.OnSetupFieldProperties = [&](fw::TDataSet&, fw::TField& f) {
    ++calls;
    EXPECT_EQ(&f, &target);
  };
  t.CopyFieldProperties(&source, &source);
  t.CopyFieldProperties(nullptr, &target);
  EXPECT_EQ(calls, 0);
  // A real copy takes the label, read-only flag, visibility, integer maximum and display format,
  // then calls the setup handler once with the target.
  t.CopyFieldProperties(&source, &target);
  EXPECT_EQ(target.DisplayLabel(), "Číslo");
  EXPECT_TRUE(target.ReadOnly());
  EXPECT_FALSE(target.Visible());
  EXPECT_EQ(target.MaxValue(), 99);
  EXPECT_EQ(target.DisplayFormat(), "0.00");
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tables
