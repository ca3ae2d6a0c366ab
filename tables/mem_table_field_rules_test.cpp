// Who may write a field when: read-only fields and tables, writes while a
// record is under test or its calculated fields are computed, the values a
// new record gets from the table itself, and lookup fields.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/data/data_source.h"
#include "framework/core/streams.h"
#include "tables/mem_table_test_support.h"
#include "tables/binary_format.h"
#include "tables/text_format.h"

namespace tables {
namespace {

using testing::ErrorOf;
using testing::WalkIDs;

// ID (unique index byID), Name, the calculated Twice; records 1 to 4.
class WriteRules : public ::testing::Test {
 public:
  void SetUp() override { Make(); }
  void Make() {
    table = std::make_unique<TorvMemTable>();
    TorvMemTable& m = *table;
    m.SetName("mtW");
    m.AddField<fw::TIntegerField>("ID");
    m.AddField<fw::TStringField>("Name", 20);
    m.AddField<fw::TIntegerField>("Twice").SetFieldKind(fw::fkCalculated);
    m.IndexDefs().Add("byID", "ID", fw::ixUnique);
    m.Open();
    for (int id = 1; id <= 4; ++id) testing::AppendRow(m, id, "n" + std::to_string(id));
  }
  // The IDs in the order of the unique index.
  std::vector<int> ByID() {
    table->SetIndexName("byID");
    std::vector<int> ids = WalkIDs(*table);
    table->SetIndexName("");
    return ids;
  }
  // Runs a write, noting its refusal.
  void Try(const std::function<void()>& write) {
    try {
      write();
    } catch (const fw::EDatabaseError& e) {
      refused.push_back(e.what());
    }
  }
  // Tries to make record 2 record 99.
  void WriteID(fw::TDataSet& ds) {
    if (ds.FieldByName("ID").AsInteger() == 2) Try([&ds] { ds.FieldByName("ID").SetAsInteger(99); });
  }
  // OnCalcFields computes Twice and tries to write Name.
  void ComputeTwiceAndWriteName() {
    table->OnCalcFields = [this](fw::TDataSet& ds) {
      ds.FieldByName("Twice").SetAsInteger(ds.FieldByName("ID").AsInteger() * 2);
      Try([&ds] { ds.FieldByName("Name").SetAsString("calc"); });
    };
  }
  std::unique_ptr<TorvMemTable> table;
  std::vector<std::string> refused;  // what the handlers' writes raised
};

// A record under test, or one whose calculated fields are computed in the
// storage itself, is the stored record: a write there would skip the
// unique check, the indexes and the versions a post keeps. A buffer being
// fetched shows a stored record: a write there would show what is not
// stored.
TEST_F(WriteRules, NoEventWritesADataFieldOfAStoredRecord) {
  struct Case {
    const char* event;
    std::function<void(WriteRules&, TorvMemTable&)> arm;
  };
  const Case cases[] = {
      {"OnFilterRecord",
       [](WriteRules& w, TorvMemTable& t) {
         t.OnFilterRecord = [&w](fw::TDataSet& ds, bool&) { w.WriteID(ds); };
         t.SetFiltered(true);
       }},
      {"OnCalcFields over stored records",
       [](WriteRules& w, TorvMemTable& t) {
         t.OnCalcFields = [&w](fw::TDataSet& ds) { w.WriteID(ds); };
         t.SetRecalcOnIndex(true);
         t.OnFilterRecord = [](fw::TDataSet&, bool&) {};
         t.SetFiltered(true);
       }},
      {"OnCalcFields while fetching",
       [](WriteRules& w, TorvMemTable& t) { t.OnCalcFields = [&w](fw::TDataSet& ds) { w.WriteID(ds); }; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    Make();
    TorvMemTable& t = *table;
    refused.clear();
    c.arm(*this, t);
    WalkIDs(t);
    EXPECT_FALSE(refused.empty());
    for (const std::string& e : refused) EXPECT_EQ(e, "Field ID is read only");
    t.OnFilterRecord = nullptr;
    t.OnCalcFields = nullptr;
    EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ByID(), (std::vector<int>{1, 2, 3, 4}));
  }
}

// Read-only fields refuse the user's writes in edit and insert, and also
// the writes of OnCalcFields while an edit is pending: the post would
// store them.
TEST_F(WriteRules, ReadOnlyHoldsWhileCalculatedFieldsAreComputed) {
  TorvMemTable& t = *table;
  t.FieldByName("Name").SetReadOnly(true);
  ComputeTwiceAndWriteName();
  t.First();
  t.Edit();
  EXPECT_EQ(ErrorOf([&] { t.FieldByName("Name").SetAsString("user"); }), "Field Name is read only");
  t.FieldByName("ID").SetAsInteger(10);  // recomputes the calculated fields
  EXPECT_EQ(t.FieldByName("Twice").AsInteger(), 20);
  t.Post();
  EXPECT_FALSE(refused.empty());
  EXPECT_EQ(t.FieldByName("Name").AsString(), "n1");
  t.OnCalcFields = nullptr;
  t.Refresh();
  EXPECT_EQ(t.FieldByName("Name").AsString(), "n1");
}

// A read-only table takes no write of a user or an event, yet its
// calculated fields are still computed.
TEST_F(WriteRules, AReadOnlyTableStillComputesItsCalculatedFields) {
  TorvMemTable& t = *table;
  ComputeTwiceAndWriteName();
  t.SetReadOnly(true);
  t.First();
  EXPECT_EQ(t.FieldByName("Twice").AsInteger(), 2);
  EXPECT_EQ(t.FieldByName("Name").AsString(), "n1");
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.front(), "Field Name is read only");
  EXPECT_EQ(ErrorOf([&] { t.Edit(); }), "mtW: Cannot modify a read-only dataset");
}

// A table made read-only during an edit takes no more writes, through a
// blob stream neither.
TEST(ReadOnlyTable, TakesNoWriteOnceSetDuringAnEdit) {
  TorvMemTable t;
  testing::DeclareFields(t);
  t.Open();
  testing::AppendRow(t, 1, "a");
  t.Edit();
  t.SetReadOnly(true);
  for (const char* name : {"Name", "Memo"})
    EXPECT_EQ(ErrorOf([&] { t.FieldByName(name).SetAsString("x"); }), std::string("Field ") + name + " is read only");
  t.Cancel();
  EXPECT_EQ(t.FieldByName("Name").AsString(), "a");
}

// Records 1 "n1", 2 "n2", 3 "n3" of a table named mtR, memo "m<ID>",
// versions kept for transactions.
void FillReadOnlyCase(TorvMemTable& t) {
  t.SetName("mtR");
  testing::DeclareFields(t);
  t.SetEnableVersioning(true);
  t.SetVersioningMode(mtvmAllSinceCheckPoint);
  t.Open();
  for (int id = 1; id <= 3; ++id) {
    testing::AppendRow(t, id, "n" + std::to_string(id));
    t.Edit();
    t.FieldByName("Memo").SetAsString("m" + std::to_string(id));
    t.Post();
  }
}

// What a walk shows: ID, Name and Memo of each record.
std::vector<std::string> Shown(TorvMemTable& t) {
  std::vector<std::string> rows;
  for (t.First(); !t.Eof(); t.Next())
    rows.push_back(t.FieldByName("ID").AsString() + " " + t.FieldByName("Name").AsString() + " " +
                   t.FieldByName("Memo").AsString());
  return rows;
}

// A read-only table changes none of its records, whichever way is tried,
// also where an edit or a new record was begun before it became read-only:
// each way is refused and the records stay as they were.
TEST(ReadOnlyTable, RefusesEveryChangeOfItsRecords) {
  const std::string readOnly = "mtR: Cannot modify a read-only dataset";
  const std::string notEditing = "mtR: Dataset is not in edit mode.";
  struct Case {
    const char* name;
    std::function<void(TorvMemTable&)> before;  // while it may still be modified
    std::function<void(TorvMemTable&)> run;     // once it is read-only
    std::string error;
    std::vector<std::string> shown = {"1 n1 m1", "2 n2 m2", "3 n3 m3"};  // afterwards
  };
  auto nothing = [](TorvMemTable&) {};
  auto editName = [](TorvMemTable& t) {
    t.Edit();
    t.FieldByName("Name").SetAsString("edited");
  };
  auto appendNew = [](TorvMemTable& t) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(9);
  };
  const std::vector<Case> cases = {
      {"First, Delete", nothing, [](TorvMemTable& t) { t.First(); t.Delete(); }, readOnly},
      {"Delete on the last record", nothing, [](TorvMemTable& t) { t.Last(); t.Delete(); }, readOnly},
      {"Edit", nothing, [](TorvMemTable& t) { t.Edit(); }, readOnly},
      {"Append", nothing, [](TorvMemTable& t) { t.Append(); }, readOnly},
      {"Insert", nothing, [](TorvMemTable& t) { t.Insert(); }, readOnly},
      {"Post of an edit", editName, [](TorvMemTable& t) { t.Post(); }, readOnly},
      {"Post of a new record", appendNew, [](TorvMemTable& t) { t.Post(); }, readOnly},
      {"Next after an edit", editName, [](TorvMemTable& t) { t.Next(); }, readOnly},
      {"Delete during an edit", editName, [](TorvMemTable& t) { t.Delete(); }, readOnly},
      {"Post of a memo written by a stream",
       [](TorvMemTable& t) {
         t.Edit();
         t.CreateBlobStream(&t.FieldByName("Memo"), fw::bmWrite)->WriteBuffer("w", 1);
       },
       [](TorvMemTable& t) { t.Post(); }, readOnly},
      {"Clear of a field", nothing, [](TorvMemTable& t) { t.FieldByName("Name").Clear(); }, notEditing},
      {"Clear of a memo", nothing, [](TorvMemTable& t) { t.FieldByName("Memo").Clear(); }, notEditing},
      {"write stream", nothing, [](TorvMemTable& t) { t.CreateBlobStream(&t.FieldByName("Memo"), fw::bmWrite); },
       notEditing},
      {"a text load during an edit", editName,
       [](TorvMemTable& t) {
         TorvMemTable other;
         FillReadOnlyCase(other);
         fw::TMemoryStream stream;
         WriteTextFormat(other, stream, SaveFlag(mtfSaveData));
         stream.SetPosition(0);
         ReadTextFormat(t, stream);
       },
       readOnly},
      {"TransactionDiscard",
       [](TorvMemTable& t) {
         t.TransactionBegin();
         testing::AppendRow(t, 4, "n4");
       },
       [](TorvMemTable& t) { t.TransactionDiscard(); }, readOnly, {"1 n1 m1", "2 n2 m2", "3 n3 m3", "4 n4 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TorvMemTable t;
    FillReadOnlyCase(t);
    t.SetRecNo(2);
    c.before(t);
    t.SetReadOnly(true);
    EXPECT_EQ(ErrorOf([&] { c.run(t); }), c.error);
    // A refused post leaves the change pending, to be cancelled.
    t.Cancel();
    EXPECT_EQ(Shown(t), c.shown);
    EXPECT_EQ(t.RecordCount(), static_cast<int>(c.shown.size()));
  }
}

// Loading is the table's own filling, as the persistent file or the
// form's data fill a table at its open: a read-only table loads from
// either format, and stays read-only.
TEST(ReadOnlyTable, StillLoadsFromEitherFormat) {
  struct Case {
    const char* name;
    std::function<void(TorvMemTable&, fw::TStream&)> write;
    std::function<void(TorvMemTable&, fw::TStream&)> read;
  };
  const TorvMemTableSaveFlags withDefinitions = SaveFlag(mtfSaveData) | SaveFlag(mtfSaveBlobs) | SaveFlag(mtfSaveDef);
  const std::vector<Case> cases = {
      {"text", [](TorvMemTable& t, fw::TStream& s) { WriteTextFormat(t, s, SaveFlag(mtfSaveData) | SaveFlag(mtfSaveBlobs)); },
       ReadTextFormat},
      {"text with its definitions",
       [withDefinitions](TorvMemTable& t, fw::TStream& s) { WriteTextFormat(t, s, withDefinitions); },
       ReadTextFormat},
      {"binary", [withDefinitions](TorvMemTable& t, fw::TStream& s) { WriteBinaryFormat(t, s, withDefinitions); },
       ReadBinaryFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TorvMemTable source;
    FillReadOnlyCase(source);
    fw::TMemoryStream stream;
    c.write(source, stream);
    TorvMemTable t;
    t.SetName("mtR");
    testing::DeclareFields(t);
    t.Open();
    t.SetReadOnly(true);
    stream.SetPosition(0);
    c.read(t, stream);
    EXPECT_EQ(Shown(t), (std::vector<std::string>{"1 n1 m1", "2 n2 m2", "3 n3 m3"}));
    EXPECT_EQ(ErrorOf([&] { t.Delete(); }), "mtR: Cannot modify a read-only dataset");
    EXPECT_EQ(t.RecordCount(), 3);
  }
}

// A load that fails, wherever it fails (its first progress report, a
// record's handler, a broken stream), leaves the table as read-only as it
// was, and its settings as they were: the loading mark, which lets values
// in past every read-only rule, ends with the load.
TEST(ReadOnlyTable, StaysReadOnlyAfterAFailedLoad) {
  using Format = std::function<void(TorvMemTable&, fw::TStream&)>;
  const TorvMemTableSaveFlags withDefinitions = SaveFlag(mtfSaveData) | SaveFlag(mtfSaveBlobs) | SaveFlag(mtfSaveDef);
  const Format writeText = [withDefinitions](TorvMemTable& t, fw::TStream& s) { WriteTextFormat(t, s, withDefinitions); };
  const Format writeBinary = [withDefinitions](TorvMemTable& t, fw::TStream& s) {
    WriteBinaryFormat(t, s, withDefinitions);
  };
  const Format readText = ReadTextFormat;
  const Format readBinary = ReadBinaryFormat;
  auto raise = [](const char* what) { return [what] { throw fw::Exception(what); }; };
  struct Case {
    const char* name;
    Format write, read;
    std::function<void()> atProgress, atRecord;  // what OnProgress at 0 and OnLoadRecord do
    bool broken = false;                         // the stream is cut short
  };
  const std::vector<Case> cases = {
      {"text, progress at its start raises", writeText, readText, raise("progress"), nullptr},
      {"binary, progress at its start raises", writeBinary, readBinary, raise("progress"), nullptr},
      {"text, a record's handler raises", writeText, readText, nullptr, raise("record")},
      {"binary, a record's handler raises", writeBinary, readBinary, nullptr, raise("record")},
      {"binary, broken stream", writeBinary, readBinary, nullptr, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TorvMemTable source;
    FillReadOnlyCase(source);
    fw::TMemoryStream full, stream;
    c.write(source, full);
    full.SetPosition(0);
    stream.CopyFrom(full, c.broken ? full.Size() - 5 : full.Size());
    TorvMemTable t;
    t.SetName("mtR");
    testing::DeclareFields(t);
    t.SetPersistent(true);
    t.Open();
    testing::AppendRow(t, 9, "n9");
    t.SetReadOnly(true);
    t.SetProgressFlags(ProgressCode(mtpcLoad));
    t.OnProgress = [&c](fw::TDataSet&, int percentage, TorvProgressCode) {
      if (percentage == 0 && c.atProgress) c.atProgress();
    };
    t.OnLoadRecord = [&c](fw::TDataSet&, bool&) {
      if (c.atRecord) c.atRecord();
    };
    stream.SetPosition(0);
    EXPECT_NE(ErrorOf([&] { c.read(t, stream); }), "");
    EXPECT_FALSE(t.LoadingRecords());
    EXPECT_TRUE(t.Persistent());
    EXPECT_TRUE(t.EnableIndexes());
    ASSERT_TRUE(t.Active());
    EXPECT_EQ(ErrorOf([&] { t.Delete(); }), "mtR: Cannot modify a read-only dataset");
  }
}

// Default expressions and master keys are the table's own writes: a
// read-only field takes them.
TEST(NewRecordValues, ReadOnlyFieldsTakeDefaultsAndMasterKeys) {
  TorvMemTable master;
  master.AddField<fw::TIntegerField>("ID");
  master.Open();
  master.Append();
  master.FieldByName("ID").SetAsInteger(7);
  master.Post();
  fw::TDataSource source;
  source.SetDataSet(&master);

  TorvMemTable t;
  t.AddField<fw::TIntegerField>("ID");
  t.AddField<fw::TIntegerField>("MasterID").SetReadOnly(true);
  t.AddField<fw::TStringField>("S", 10).SetDefaultExpression("abc");
  t.FieldByName("S").SetReadOnly(true);
  // A memo takes its value through a blob stream.
  t.AddField<fw::TMemoField>("M").SetDefaultExpression("memo");
  t.FieldByName("M").SetReadOnly(true);
  t.Open();
  t.SetDetailFields("MasterID");
  t.SetMasterFields("ID");
  t.SetMasterSource(&source);
  t.Append();
  EXPECT_EQ(t.FieldByName("S").AsString(), "abc");
  EXPECT_EQ(t.FieldByName("MasterID").AsInteger(), 7);
  EXPECT_EQ(t.FieldByName("M").AsString(), "memo");
  for (const char* name : {"S", "M"})
    EXPECT_EQ(ErrorOf([&] { t.FieldByName(name).SetAsString("user"); }), std::string("Field ") + name + " is read only");
  t.FieldByName("ID").SetAsInteger(1);
  t.Post();
  EXPECT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.FieldByName("S").AsString(), "abc");
}

// ---- lookup fields ------------------------------------------------------------------------

// Makes field look up result in `in` where its keyField equals in's ID.
void LookUp(fw::TField& field, const char* keyField, fw::TDataSet& in, const char* result) {
  field.SetFieldKind(fw::fkLookup);
  field.SetKeyFields(keyField);
  field.SetLookupDataSet(&in);
  field.SetLookupKeyFields("ID");
  field.SetLookupResultField(result);
}

// Orders whose CustName looks up Name in customers by CustID = ID, and
// whose calculated Label is computed from it.
class LookupFields : public ::testing::Test {
 protected:
  void SetUp() override {
    customers.AddField<fw::TIntegerField>("ID");
    customers.AddField<fw::TIntegerField>("Branch");
    customers.AddField<fw::TStringField>("Name", 20);
    customers.Open();
    for (auto [id, branch, name] : {std::tuple{1, 1, "Alfa"}, std::tuple{2, 1, "Beta"}, std::tuple{2, 2, "Gama"}}) {
      customers.Append();
      customers.FieldByName("ID").SetAsInteger(id);
      customers.FieldByName("Branch").SetAsInteger(branch);
      customers.FieldByName("Name").SetAsString(name);
      customers.Post();
    }
    orders.SetName("mtO");
    orders.AddField<fw::TIntegerField>("ID");
    orders.AddField<fw::TIntegerField>("CustID");
    orders.AddField<fw::TIntegerField>("Branch");
    LookUp(orders.AddField<fw::TStringField>("CustName", 20), "CustID", customers, "Name");
    orders.AddField<fw::TStringField>("Label", 30).SetFieldKind(fw::fkCalculated);
    orders.OnCalcFields = [](fw::TDataSet& ds) {
      ds.FieldByName("Label").SetAsString("for " + ds.FieldByName("CustName").AsString());
    };
    orders.Open();
  }
  void Add(int id, int custID) {
    orders.Append();
    orders.FieldByName("ID").SetAsInteger(id);
    orders.FieldByName("CustID").SetAsInteger(custID);
    orders.Post();
  }
  std::string Shown() {
    fw::TField& f = orders.FieldByName("CustName");
    return f.IsNull() ? "(null)" : f.AsString() + " / " + orders.FieldByName("Label").AsString();
  }
  TorvMemTable customers;
  TorvMemTable orders;
};

TEST_F(LookupFields, ResolveAfterPostInEditAndAfterCancel) {
  Add(1, 2);
  EXPECT_EQ(Shown(), "Beta / for Beta");  // the first record that matches
  orders.Edit();
  orders.FieldByName("CustID").SetAsInteger(1);
  EXPECT_EQ(Shown(), "Alfa / for Alfa");
  orders.Cancel();
  EXPECT_EQ(Shown(), "Beta / for Beta");
  orders.Edit();
  orders.FieldByName("CustID").SetAsInteger(9);
  EXPECT_EQ(Shown(), "(null)");
  orders.FieldByName("CustID").Clear();
  EXPECT_EQ(Shown(), "(null)");
  orders.Post();
  EXPECT_EQ(Shown(), "(null)");
  Add(2, 1);
  orders.First();
  EXPECT_EQ(Shown(), "(null)");
  orders.Next();
  EXPECT_EQ(Shown(), "Alfa / for Alfa");
}

TEST_F(LookupFields, SeveralKeyFields) {
  fw::TField& f = orders.FieldByName("CustName");
  orders.Close();
  f.SetKeyFields("CustID;Branch");
  f.SetLookupKeyFields("ID;Branch");
  orders.Open();
  orders.Append();
  orders.FieldByName("ID").SetAsInteger(1);
  orders.FieldByName("CustID").SetAsInteger(2);
  orders.FieldByName("Branch").SetAsInteger(2);
  orders.Post();
  EXPECT_EQ(Shown(), "Gama / for Gama");
}

TEST_F(LookupFields, AreReadOnlyToTheUser) {
  Add(1, 2);
  orders.Edit();
  EXPECT_EQ(ErrorOf([&] { orders.FieldByName("CustName").SetAsString("x"); }), "Field CustName is read only");
  orders.Cancel();
  // A closed lookup table gives no value.
  customers.Close();
  orders.Refresh();
  EXPECT_EQ(Shown(), "(null)");
}

// A lookup table freed before the table that looks up in it is forgotten:
// the lookup gives no value.
TEST_F(LookupFields, AFreedLookupTableGivesNoValue) {
  auto branches = std::make_unique<TorvMemTable>();
  branches->AddField<fw::TIntegerField>("ID");
  branches->AddField<fw::TStringField>("Name", 20);
  branches->Open();
  testing::AppendRow(*branches, 2, "Praha");
  orders.FieldByName("CustName").SetLookupDataSet(branches.get());
  Add(1, 2);
  EXPECT_EQ(Shown(), "Praha / for Praha");
  branches.reset();
  orders.Refresh();
  EXPECT_EQ(Shown(), "(null)");
  EXPECT_EQ(orders.FieldByName("CustName").LookupDataSet(), nullptr);
}

// A memo takes its value through a blob stream, which writes only in an
// edit: a lookup field of a blob type stays null instead of making every
// fetch and every change of its key fields fail.
TEST_F(LookupFields, OfABlobTypeStayNullAndStopNothing) {
  orders.Close();
  auto& note = orders.AddField<fw::TMemoField>("CustNote");
  LookUp(note, "CustID", customers, "Name");
  orders.Open();
  Add(1, 2);
  Add(2, 1);
  EXPECT_EQ(testing::WalkIDs(orders), (std::vector<int>{1, 2}));
  EXPECT_TRUE(note.IsNull());
  EXPECT_EQ(Shown(), "Alfa / for Alfa");
}

// Resolving a lookup only reads the lookup table: an edit pending there is
// neither posted nor cancelled, also when the looking table is its detail
// and follows its every change.
TEST_F(LookupFields, LeaveAnEditOfTheLookupTablePending) {
  Add(1, 2);
  Add(2, 1);
  fw::TDataSource customerSource;
  customerSource.SetDataSet(&customers);
  for (bool detail : {false, true}) {
    SCOPED_TRACE(detail ? "detail of the lookup table" : "not linked");
    if (detail) {
      orders.SetDetailFields("CustID");
      orders.SetMasterFields("ID");
      orders.SetMasterSource(&customerSource);
    }
    customers.First();
    customers.Edit();
    customers.FieldByName("Name").SetAsString("Zeta");
    orders.Refresh();
    EXPECT_EQ(customers.State(), fw::dsEdit);
    EXPECT_EQ(Shown(), "Alfa / for Alfa");  // the stored name
    customers.Cancel();
    EXPECT_EQ(customers.FieldByName("Name").AsString(), "Alfa");
  }
}

// The text format saves lookup values when asked to.
TEST_F(LookupFields, AreSavedWithTheirFlag) {
  Add(1, 2);
  Add(2, 9);
  fw::TMemoryStream out;
  WriteTextFormat(orders, out, SaveFlag(mtfSaveData) | SaveFlag(mtfSaveLookup));
  const std::string text(reinterpret_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.Size()));
  EXPECT_NE(text.find("\"Beta\""), std::string::npos) << text;
}

// A table may look up in itself, also in a circle of records: the lookup
// inside a lookup stays null instead of going round without end.
TEST(LookupInItself, ResolvesEvenInACircle) {
  TorvMemTable staff;
  staff.AddField<fw::TIntegerField>("ID");
  staff.AddField<fw::TIntegerField>("BossID");
  staff.AddField<fw::TStringField>("Name", 20);
  LookUp(staff.AddField<fw::TStringField>("BossName", 20), "BossID", staff, "Name");
  staff.Open();
  for (auto [id, bossID, name] : {std::tuple{1, 2, "Anna"}, std::tuple{2, 1, "Petr"}, std::tuple{3, 2, "Jan"}}) {
    staff.Append();
    staff.FieldByName("ID").SetAsInteger(id);
    staff.FieldByName("BossID").SetAsInteger(bossID);
    staff.FieldByName("Name").SetAsString(name);
    staff.Post();
  }
  std::vector<std::string> bosses;
  for (staff.First(); !staff.Eof(); staff.Next()) bosses.push_back(staff.FieldByName("BossName").AsString());
  EXPECT_EQ(bosses, (std::vector<std::string>{"Petr", "Anna", "Petr"}));
}

}  // namespace
}  // namespace tables
