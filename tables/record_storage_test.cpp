/*
 * These tests check the record layout, the record primitives, slots, settings and versions of
 * TorvCommon. Layout cases build one tested field followed by an Integer and check the offsets and
 * sizes that result. FakeTable supplies buffers, posts and deletes, and the tests check the memory
 * and bookkeeping effects on the storage directly. The versioning fixture builds a two-level
 * transaction history that the undo and accept tests then unwind. A last test runs slot assignment
 * from four threads at once.
 */
#include "tables/record_storage.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "tables/mem_table_error.h"
#include "tables/shared_storage.h"
#include "tables/test_table_host.h"

namespace tables {
namespace {

using testing::ErrorText;
using testing::FakeTable;

// ---- Layout ------------------------------------------------------------------

struct LayoutCase {
  fw::TFieldType type;
  int size;
  TorvPerformance performance;
  // The value's byte count, excluding the null-flag byte that precedes it.
  int inRecordBytes;  // value bytes in the record; -1 when out of record
  bool compressed;
};

class RecordLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RecordLayout, PlacesOneFieldFollowedByAnInteger) {
  const LayoutCase& c = GetParam();
  TorvCommon storage(nullptr);
  storage.SetPerformance(c.performance);
  // The trailing Integer takes 1 flag byte plus 4 value bytes, which is where the 5 in the
  // CalcStart expectation comes from.
  storage.ComputeRecordLayout({{"F", "F", c.type, c.size, true, {}}, {"N", "N", fw::ftInteger, 0, true, {}}}, 0);
  const std::uint8_t flags = storage.FieldFlags(0);
  if (c.inRecordBytes >= 0) {
    EXPECT_EQ(flags & kFieldOutOfRecord, 0);
    EXPECT_EQ(storage.FieldOffset(0), 0);
    // The Integer starts right after the tested field's flag byte and value; for example, a
    // 12-character string gives 13 value bytes, so N sits at offset 14.
    EXPECT_EQ(storage.FieldOffset(1), c.inRecordBytes + 1);
    EXPECT_EQ(storage.OutOfRecordCount(), 0);
  } else {
    EXPECT_NE(flags & kFieldOutOfRecord, 0);
    // When the tested field moves out of the record, N becomes the first in-record field at offset
    // 0, and the tested field's offset points into the out-of-record area.
    EXPECT_EQ(storage.FieldOffset(1), 0);
    EXPECT_EQ(storage.OutOfRecordCount(), 1);
    EXPECT_EQ(storage.FieldOffset(0), storage.OutOfRecordStart());
  }
  EXPECT_EQ((flags & kFieldCompressed) != 0, c.compressed);
  const int inRecord = c.inRecordBytes >= 0 ? c.inRecordBytes + 1 : 0;
  EXPECT_EQ(storage.CalcStart(), inRecord + 5);
  // A fresh storage has one attach-list place, so there is exactly one bookmark entry.
  EXPECT_EQ(storage.BookmarkAreaSize(), kBookmarkEntrySize);
  EXPECT_EQ(storage.FixedSize(), storage.OutOfRecordStart());
  // The out-of-record area ends the data block: each slot is 1 flag byte plus one pointer, and the
  // header adds sizeof(TorvRecord) on top.
  EXPECT_EQ(storage.DataSize(), storage.FixedSize() + storage.OutOfRecordCount() * kOutOfRecordSlotSize);
  EXPECT_EQ(storage.RecordSize(), storage.DataSize() + static_cast<int>(sizeof(TorvRecord)));
}

INSTANTIATE_TEST_SUITE_P(
    PerTypeAndPerformance, RecordLayout,
    ::testing::Values(LayoutCase{fw::ftString, 12, mtpfFast, 13, false},
                      LayoutCase{fw::ftString, 12, mtpfBalanced, 13, false},
                      LayoutCase{fw::ftString, 12, mtpfSmall, 13, false},
                      LayoutCase{fw::ftString, 13, mtpfBalanced, -1, false},
                      LayoutCase{fw::ftString, 100, mtpfFast, 101, false},
                      LayoutCase{fw::ftString, 100, mtpfBalanced, -1, false},
                      LayoutCase{fw::ftString, 100, mtpfSmall, -1, true},
                      LayoutCase{fw::ftFixedChar, 20, mtpfFast, 21, false},
                      LayoutCase{fw::ftBytes, 10, mtpfFast, 10, false},
                      LayoutCase{fw::ftVarBytes, 10, mtpfFast, 12, false},
                      LayoutCase{fw::ftVarBytes, 30, mtpfSmall, -1, true},
                      LayoutCase{fw::ftSmallint, 0, mtpfFast, 2, false},
                      LayoutCase{fw::ftWord, 0, mtpfFast, 2, false},
                      LayoutCase{fw::ftBoolean, 0, mtpfFast, 2, false},
                      LayoutCase{fw::ftInteger, 0, mtpfSmall, 4, false},
                      LayoutCase{fw::ftAutoInc, 0, mtpfFast, 4, false},
                      LayoutCase{fw::ftFloat, 0, mtpfFast, 8, false},
                      LayoutCase{fw::ftCurrency, 0, mtpfFast, 8, false},
                      LayoutCase{fw::ftDate, 0, mtpfFast, 8, false},
                      LayoutCase{fw::ftTime, 0, mtpfFast, 8, false},
                      LayoutCase{fw::ftDateTime, 0, mtpfFast, 8, false},
                      LayoutCase{fw::ftLargeint, 0, mtpfFast, 8, false},
                      LayoutCase{fw::ftBCD, 0, mtpfFast, 34, false},
                      LayoutCase{fw::ftMemo, 0, mtpfFast, -1, false},
                      LayoutCase{fw::ftBlob, 0, mtpfSmall, -1, true},
                      LayoutCase{fw::ftGraphic, 0, mtpfBalanced, -1, false}));

// The messages quote the definition's names and the numeric ordinal of the refused type, including
// the unbalanced closing parenthesis.
TEST(RecordLayoutRefusal, NamesTheDefinitionAndTheTypeOrdinal) {
  TorvCommon storage(nullptr);
  EXPECT_EQ(ErrorText([&] { storage.ComputeRecordLayout({}, 0); }), "There must be at least one field");
  EXPECT_EQ(ErrorText([&] { storage.ComputeRecordLayout({{"W", "Wide", fw::ftWideString, 10, true, {}}}, 0); }),
            "Fielddef W (Wide) Datatype 24 not supported.)");
  EXPECT_EQ(ErrorText([&] { storage.ComputeRecordLayout({{"G", "G", fw::ftGuid, 38, true, {}}}, 0); }),
            "Fielddef G (G) Datatype 35 not supported.)");
}

TEST(RecordLayoutChildren, ArraysAreSizedFromTheDefinitionsNotAFixedTable) {
  // 300 array elements plus the parent and a trailing field: more than any
  // fixed 256-entry table could hold.
  TorvLayoutDef array{"A", "A", fw::ftArray, 300, true, {{"E", "E", fw::ftInteger, 0, true, {}}}};
  TorvLayoutDef adt{"P", "P", fw::ftADT, 0, true,
                    {{"X", "X", fw::ftSmallint, 0, true, {}}, {"Y", "Y", fw::ftString, 40, true, {}}}};
  TorvCommon storage(nullptr);
  storage.SetPerformance(mtpfBalanced);
  storage.ComputeRecordLayout({array, adt, {"Z", "Z", fw::ftInteger, 0, true, {}}}, 16);
  // The count is the array parent, its 300 elements, the ADT parent and its two children, and Z:
  // 305 in all.
  ASSERT_EQ(storage.FieldCount(), 1 + 300 + 3 + 1);
  EXPECT_EQ(storage.FieldOffset(0), 0);    // a parent shares its first child's place
  EXPECT_EQ(storage.FieldOffset(1), 0);
  // Each Integer element takes 5 bytes and the elements start at 0, so element 300, at layout
  // index 300, starts at 299 × 5.
  EXPECT_EQ(storage.FieldOffset(300), 299 * 5);
  EXPECT_EQ(storage.FieldOffset(301), 300 * 5);  // the ADT parent
  EXPECT_EQ(storage.FieldOffset(302), 300 * 5);  // X
  EXPECT_NE(storage.FieldFlags(303) & kFieldOutOfRecord, 0);  // Y, 40 characters, balanced
  // X is a Smallint, which takes 1 + 2 bytes; Y went out of the record, so Z follows X at 1500 +
  // 3.
  EXPECT_EQ(storage.FieldOffset(304), 300 * 5 + 3);
  // After Z's 5 bytes comes the calculated area, sized by the 16 passed to ComputeRecordLayout.
  EXPECT_EQ(storage.CalcStart(), 300 * 5 + 3 + 5);
  EXPECT_EQ(storage.CalcSize(), 16);
  // A record of this layout can be written end to end.
  TorvRecord* r = AllocateRecord(storage);
  // Writing every fixed byte lets a memory checker catch a layout smaller than its offsets claim.
  std::memset(r->Data, 0xAB, static_cast<std::size_t>(storage.FixedSize()));
  ReleaseRecord(storage, r, true, false);
}

TEST(RecordLayoutSetupField, TheHandlerMayKeepALongTextInTheRecordAndFlagsStartCleared) {
  FakeTable table({{"Long", fw::ftString, 100}, {"Memo", fw::ftMemo}}, mtpfBalanced);
  std::vector<int> called;
  // The handler gets the flags by reference and may clear the out-of-record bit, which keeps the
  // 100-character string in the record under Balanced.
  table.onSetupField = [&](int fieldNo, std::uint8_t& flags) {
    called.push_back(fieldNo);
    flags &= static_cast<std::uint8_t>(~kFieldOutOfRecord);
    return true;
  };
  table.Open();
  // Only field 1, the string, is offered to the handler; the Memo is not.
  EXPECT_EQ(called, std::vector<int>{1});  // never for blob types
  EXPECT_EQ(table.Storage().FieldFlags(0) & kFieldOutOfRecord, 0);
  EXPECT_EQ(table.Storage().FieldOffset(0), 0);
  // A second layout under another mode starts from cleared bits.
  table.onSetupField = nullptr;
  table.Storage().SetPerformance(mtpfFast);
  // Bits set by hand before a reopen must not survive the new layout, which recomputes the flags
  // from zero under Fast.
  table.Storage().SetFieldFlags(0, kFieldCompressed | kFieldModified);
  table.Open();
  EXPECT_EQ(table.Storage().FieldFlags(0), 0);
}

// ---- Primitives --------------------------------------------------------------

class RecordPrimitives : public ::testing::Test {
 protected:
  // A Memo first and an Integer second, so the tests have one out-of-record slot and one in-record
  // value.
  RecordPrimitives() : table({{"Memo", fw::ftMemo}, {"N", fw::ftInteger}}) { table.Open(); }
  TorvCommon& storage() { return table.Storage(); }
  FakeTable table;
};

TEST_F(RecordPrimitives, BlobBuffersHoldALittleEndianLength) {
  TorvBlobBuffer b = BlobBufferFromData("abc", 3);
  EXPECT_EQ(b[0], 3);
  // A length of 3 is stored as 03 00 00 00.
  EXPECT_EQ(b[1] | b[2] | b[3], 0);
  EXPECT_EQ(BlobBufferLength(b), 3u);
  TorvBlobBuffer c = BlobBufferCopy(b);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(BlobBufferData(c)), 3), "abc");
  TorvBlobBuffer z = BlobBufferAlloc(5);
  // BlobBufferAlloc zero-fills the payload; index 4 is the last byte of the 5.
  EXPECT_EQ(BlobBufferData(z)[4], 0);
  EXPECT_EQ(BlobBufferLength(nullptr), 0u);
  EXPECT_EQ(BlobBufferCopy(nullptr), nullptr);
  BlobBufferFree(b);
  BlobBufferFree(c);
  BlobBufferFree(z);
  BlobBufferFree(nullptr);
}

TEST_F(RecordPrimitives, MoveRecordContentsCases) {
  // source set: the buffer moves; source null: the target's value goes;
  // source non-null without a buffer (a cursor copy): the target keeps its own.
  struct Case {
    const char* source;  // nullptr: null
    bool sourceHasBuffer;
    const char* expected;  // nullptr: null
  } cases[] = {{"new", true, "new"}, {nullptr, false, nullptr}, {"kept", false, "old"}};
  for (const Case& c : cases) {
    TorvRecord* source = table.NewBuffer();
    TorvRecord* target = table.NewBuffer();
    table.SetText(target, "Memo", "old");
    if (c.source != nullptr) {
      table.SetText(source, "Memo", c.source);
      if (!c.sourceHasBuffer) {
        std::uint8_t* p = FieldDataPtr(storage(), source, table.Field("Memo"));
        BlobBufferFree(GetBlobRef(p));
        // Freeing the buffer and emptying the reference makes the source look like a cursor copy
        // whose value lives in the stored record.
        SetBlobRef(p, nullptr);  // null flag stays set
      }
    }
    table.SetInt(source, "N", 7);
    MoveRecordContents(storage(), source, target);
    EXPECT_EQ(table.Int(target, "N"), 7);
    const std::uint8_t* p = FieldDataPtr(storage(), target, table.Field("Memo"));
    if (c.expected == nullptr) {
      EXPECT_EQ(p[0], 0);
      EXPECT_EQ(GetBlobRef(p), nullptr);
    } else {
      ASSERT_NE(GetBlobRef(p), nullptr);
      EXPECT_STREQ(reinterpret_cast<const char*>(BlobBufferData(GetBlobRef(p))), c.expected);
    }
    // In every case the source ends with no buffer, either because it moved or because it never
    // had one.
    EXPECT_EQ(GetBlobRef(FieldDataPtr(storage(), source, table.Field("Memo"))), nullptr);
  }
}

TEST_F(RecordPrimitives, DuplicateCopiesBuffersOnlyWhenAskedAndLongVersionChainsRelease) {
  TorvRecord* source = table.NewBuffer();
  table.SetText(source, "Memo", "text");
  TorvRecord* withBlobs = DuplicateRecord(storage(), source, true);
  TorvRecord* without = DuplicateRecord(storage(), source, false);
  EXPECT_NE(GetBlobRef(FieldDataPtr(storage(), withBlobs, table.Field("Memo"))),
            GetBlobRef(FieldDataPtr(storage(), source, table.Field("Memo"))));
  // Without blobs, the duplicate keeps the set flag but has no buffer of its own.
  EXPECT_EQ(GetBlobRef(FieldDataPtr(storage(), without, table.Field("Memo"))), nullptr);
  EXPECT_EQ(FieldDataPtr(storage(), without, table.Field("Memo"))[0], 1);
  ReleaseRecord(storage(), without, true, true);
  // A chain far deeper than any stack would take recursively.
  TorvRecord* head = withBlobs;
  // Marking the head and each copy as stored makes ReleaseRecord walk the whole chain.
  head->Stored = 1;
  for (int i = 0; i < 200000; ++i) {
    TorvRecord* older = DuplicateRecord(storage(), source, true);
    older->Stored = 1;
    // Each new version is put directly behind the head, so the chain grows to 200 001 records, far
    // too many to free recursively.
    older->PrevVersion = head->PrevVersion;
    head->PrevVersion = older;
  }
  ReleaseRecord(storage(), head, true, true);  // LeakSanitizer checks the rest
  ReleaseRecord(storage(), nullptr, true, true);
  EXPECT_EQ(FieldDataPtr(storage(), static_cast<TorvRecord*>(nullptr), table.Field("N")), nullptr);
}

TEST_F(RecordPrimitives, BookmarkEntriesNameARecordThatCanBeCheckedWithoutTouchingIt) {
  TorvRecord* buffer = table.NewBuffer();
  table.SetInt(buffer, "N", 1);
  TorvRecord* stored = table.PostNew(buffer);
  // The bookmark is built from the stored record's slot and unique number and kept in the buffer's
  // entry for position 0.
  SetBookmarkEntry(storage(), buffer, 0, {stored->RecordID, stored->UniqueNo});
  SetBookmarkFlag(storage(), buffer, 0, 2);
  const TorvBookmark bookmark = GetBookmarkEntry(storage(), buffer, 0);
  EXPECT_EQ(GetBookmarkFlag(storage(), buffer, 0), 2);
  EXPECT_EQ(storage().RecordOfBookmark(bookmark), stored);
  table.Delete(stored);
  // The new record takes the freed slot but gets a new unique number, so the old bookmark no
  // longer matches it and looks up nothing.
  TorvRecord* again = table.PostNew(buffer);  // reuses the slot
  EXPECT_EQ(again->RecordID, bookmark.RecordID);
  EXPECT_EQ(storage().RecordOfBookmark(bookmark), nullptr);
  // There is only one attach-list place, so position 1 is out of range.
  EXPECT_THROW(GetBookmarkEntry(storage(), buffer, 1), std::out_of_range);
}

// ---- Slots -------------------------------------------------------------------

TEST_F(RecordPrimitives, FreedSlotsAreReusedMostRecentFirstWhileUniqueNumbersRise) {
  std::vector<TorvRecord*> stored;
  TorvRecord* buffer = table.NewBuffer();
  for (int i = 0; i < 5; ++i) {
    table.SetInt(buffer, "N", i);
    stored.push_back(table.PostNew(buffer));
    EXPECT_EQ(stored.back()->RecordID, i);
    EXPECT_EQ(stored.back()->UniqueNo, i);
  }
  // Deleting slots 1, 3 and 2 in that order pushes them so that 2 is reused first, then 3, then 1,
  // then a new slot 5 is added, giving 6 slots in all.
  for (int id : {1, 3, 2}) table.Delete(stored[static_cast<std::size_t>(id)]);
  std::vector<int> ids, uniques;
  for (int i = 0; i < 4; ++i) {
    TorvRecord* r = table.PostNew(buffer);
    ids.push_back(r->RecordID);
    uniques.push_back(r->UniqueNo);
  }
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 1, 5}));
  // Unique numbers keep rising from 5 and are never taken back from deleted records.
  EXPECT_EQ(uniques, (std::vector<int>{5, 6, 7, 8}));
  EXPECT_EQ(storage().RecordSlotCount(), 6);

  // Slots start again after a clear; unique numbers go on.
  storage().ClearRecords();
  table.Indexes().EmptyAll();
  TorvRecord* first = table.PostNew(buffer);
  EXPECT_EQ(first->RecordID, 0);
  EXPECT_EQ(first->UniqueNo, 9);
}

TEST_F(RecordPrimitives, SlotLimitsAreCheckedBeforeAnythingChanges) {
  TorvRecord* buffer = table.NewBuffer();
  // Starting three below the limit, a gets limit−3 and b gets limit−2. The counter then stands at
  // limit−1, and the next request is refused.
  storage().SetUniqueNumberCounter(kUniqueNumberLimit - 3);
  TorvRecord* a = table.PostNew(buffer);
  TorvRecord* b = table.PostNew(buffer);
  EXPECT_EQ(b->UniqueNo, kUniqueNumberLimit - 2);
  const std::string limit = "Bookmark counter is out of range. Please close and reopen table.";
  TorvRecord* c = AllocateRecord(storage());
  EXPECT_EQ(ErrorText([&] { storage().AddRecordSlot(c); }), limit);
  // The refusal happens before anything changes: c gets no RecordID and the slot count stays at 2.
  EXPECT_EQ(c->RecordID, -1);
  EXPECT_EQ(storage().RecordSlotCount(), 2);
  // The reuse path is limited too.
  table.Delete(a);
  // Even with a freed slot available, the unique-number limit still applies.
  EXPECT_EQ(ErrorText([&] { storage().AddRecordSlot(c); }), limit);
  EXPECT_EQ(c->RecordID, -1);
  // A slot is never freed twice, and a record without a slot frees none.
  EXPECT_EQ(ErrorText([&] { storage().ReleaseRecordSlot(c); }), "Invalid argument.");
  storage().ReleaseRecordSlot(b);
  EXPECT_EQ(ErrorText([&] { storage().ReleaseRecordSlot(b); }), "Invalid argument.");
  ReleaseRecord(storage(), b, true, true);
  ReleaseRecord(storage(), c, true, true);
  table.Indexes().EmptyAll();
}

// ---- Settings ----------------------------------------------------------------

TEST(StorageSettings, LocaleParts) {
  TorvCommon storage(nullptr);
  // The default ID, 1024 or 0x400, has language 0 and sub-language 1.
  EXPECT_EQ(storage.LocaleID(), 1024);
  EXPECT_EQ(storage.SubLanguageID(), 1);
  storage.SetLocaleID(1033);
  // 1033 is 0x409: language 9 in the low bits, sub-language 1 above them, and sort 0.
  EXPECT_EQ(storage.LanguageID(), 9);
  EXPECT_EQ(storage.SubLanguageID(), 1);
  EXPECT_EQ(storage.SortID(), 0);
  storage.SetLanguageID(5);
  // Changing the language keeps sub-language 1, giving (1 << 10) | 5 = 0x405.
  EXPECT_EQ(storage.LocaleID(), 0x0405);
  storage.SetSortID(1);
  // The sort ID sits above the sub-language, at bit 16, so a sort ID of 1 adds 0x10000.
  EXPECT_EQ(storage.LocaleID(), 0x10405);
  storage.SetLocaleID(0x10405);
  EXPECT_EQ(storage.SortID(), 1);
}

TEST(StorageSettings, AutoIncFloor) {
  TorvCommon storage(nullptr);
  storage.SetAutoIncMinValue(10);
  // Setting a minimum moves the last value to one below it, so the next value handed out is the
  // minimum itself.
  EXPECT_EQ(storage.LastAutoIncValue(), 9);
  storage.SetLastAutoIncValue(20);
  storage.SetAutoIncMinValue(5);
  // A minimum below the current last value leaves the last value alone.
  EXPECT_EQ(storage.LastAutoIncValue(), 20);
  storage.SetLastAutoIncValue(INT32_MIN);
  storage.SetAutoIncMinValue(INT32_MIN);  // no overflow at the bottom
  // At INT32_MIN, "one below" would overflow, so the last value stays at INT32_MIN.
  EXPECT_EQ(storage.LastAutoIncValue(), INT32_MIN);
}

TEST(StorageSettings, AttachListAndStandalone) {
  FakeTable owner({{"N", fw::ftInteger}});
  FakeTable other({{"N", fw::ftInteger}});
  TorvCommon& storage = owner.Storage();
  owner.Open();
  // The owner always holds place 0 of its attach list.
  EXPECT_EQ(owner.AttachPosition(), 0);
  EXPECT_EQ(ErrorText([&] { storage.SetAttachMaxCount(0); }), "Invalid argument.");
  // Setting the count it already has is allowed while a table is open; any real change needs every
  // table closed.
  storage.SetAttachMaxCount(1);  // unchanged: nothing, though a table is open
  EXPECT_EQ(ErrorText([&] { storage.SetAttachMaxCount(3); }), "Table must be closed for this operation.");
  EXPECT_EQ(ErrorText([&] { storage.AttachTable(&other); }), "Table must be closed for this operation.");
  owner.CloseTable();
  storage.AttachTable(&other);
  EXPECT_EQ(other.AttachPosition(), 1);
  // Attaching beyond the last place grows the list, here from 1 to 2.
  EXPECT_EQ(storage.AttachMaxCount(), 2);
  EXPECT_EQ(ErrorText([&] { storage.SetStandalone(true); }), "Children are attached to this table.");
  EXPECT_FALSE(storage.Standalone());
  storage.DetachTable(&other);
  // An empty place still counts: the list may take a table again.
  EXPECT_EQ(ErrorText([&] { storage.SetStandalone(true); }), "Children are attached to this table.");
  EXPECT_FALSE(storage.Standalone());
  storage.Lock();  // the lock is free again
  storage.Unlock();
  storage.AttachTable(&other);  // the first empty place
  EXPECT_EQ(other.AttachPosition(), 1);
  // Shrinking below an occupied place would drop the attached table, so it is refused.
  EXPECT_EQ(ErrorText([&] { storage.SetAttachMaxCount(1); }), "Invalid argument.");  // would drop it
  storage.SetAttachMaxCount(4);
  storage.DetachTable(&other);
  storage.SetAttachMaxCount(1);
  // Once the table is detached, the list may shrink back to the owner's place alone.
  EXPECT_EQ(storage.AttachedTables().size(), 1u);
}

// ---- Versions ----------------------------------------------------------------

class StorageVersions : public ::testing::Test {
 protected:
  StorageVersions() : table({{"Name", fw::ftString, 20}, {"Memo", fw::ftMemo}}) {
    table.Open();
    storage().SetEnableVersioning(true);
    TorvRecord* buffer = table.NewBuffer();
    // Three records are stored at level 0 as unmodified, into slots 0, 1 and 2.
    for (const char* name : {"kept", "modified", "deleted"}) {
      table.SetText(buffer, "Name", name);
      table.SetText(buffer, "Memo", std::string(name) + " memo");
      TorvRecord* r = table.PostNew(buffer);
      r->UpdateStatus = kStatusUnmodified;  // as after a checkpoint
      r->TransactionLevel = 0;
    }
    storage().IncTransactionLevel();
    level1 = storage().TransactionLevel();
    // At level 1, slot 1 is modified, slot 2 is deleted and a new record goes into slot 3; at
    // level 2, slot 1 is modified again.
    Modify(storage().RecordInSlot(1), "modified at 1");
    Delete(storage().RecordInSlot(2));
    table.SetText(buffer, "Name", "inserted");
    TorvRecord* inserted = table.PostNew(buffer);
    inserted->TransactionLevel = level1;
    storage().IncTransactionLevel();
    Modify(storage().RecordInSlot(1), "modified at 2");
  }

  TorvCommon& storage() { return table.Storage(); }

  // What posting an edit does under versioning: the old state becomes the
  // previous version.
  void Modify(TorvRecord* stored, const std::string& name) {
    TorvRecord* copy = DuplicateRecord(storage(), stored, true);
    copy->Stored = 1;
    // The duplicate owns copies of the old buffers and is marked stored, so releasing the head
    // also frees it.
    stored->PrevVersion = copy;
    stored->UpdateStatus = kStatusModified;
    stored->TransactionLevel = storage().TransactionLevel();
    table.SetText(stored, "Name", name);
    table.SetText(stored, "Memo", name + " memo");
  }
  void Delete(TorvRecord* stored) {
    TorvRecord* copy = DuplicateRecord(storage(), stored, true);
    copy->Stored = 1;
    stored->PrevVersion = copy;
    stored->UpdateStatus = kStatusDeleted;
    stored->TransactionLevel = storage().TransactionLevel();
    // A deletion only marks the record and keeps its old state as a version; the deleted count is
    // kept by hand here.
    storage().SetDeletedCount(storage().DeletedCount() + 1);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int id = 0; id < storage().RecordSlotCount(); ++id) {
      TorvRecord* r = storage().RecordInSlot(id);
      // "-" stands for an empty slot; otherwise the entry shows the name and the update status.
      names.push_back(r == nullptr ? "-" : *table.Text(r, "Name") + "/" + std::to_string(r->UpdateStatus));
    }
    return names;
  }
  int ChainLength(int id) {
    int n = 0;
    for (TorvRecord* v = storage().RecordInSlot(id)->PrevVersion; v != nullptr; v = v->PrevVersion) ++n;
    return n;
  }

  FakeTable table;
  int level1 = 0;
};

TEST_F(StorageVersions, UndoingBothLevelsRestoresTheCheckpoint) {
  storage().UndoVersionLevel();
  storage().DecTransactionLevel();
  // Undoing level 2 brings slot 1 back to its level-1 state, while the level-1 delete and insert
  // remain, so the data is still modified.
  EXPECT_EQ(Names(), (std::vector<std::string>{"kept/0", "modified at 1/1", "deleted/3", "inserted/2"}));
  EXPECT_TRUE(storage().DataModified());
  storage().UndoVersionLevel();
  storage().DecTransactionLevel();
  // Undoing level 1 empties slot 3, restores slots 1 and 2 as unmodified, restores the old memo
  // and resets the deleted count to 0.
  EXPECT_EQ(Names(), (std::vector<std::string>{"kept/0", "modified/0", "deleted/0", "-"}));
  EXPECT_EQ(*table.Text(storage().RecordInSlot(1), "Memo"), "modified memo");
  EXPECT_FALSE(storage().DataModified());
  EXPECT_EQ(storage().DeletedCount(), 0);
  table.Indexes().EmptyAll();
}

TEST_F(StorageVersions, AcceptingALevelDropsOnlyThatLevelsVersions) {
  // Slot 1 has two older versions: the level-0 state and the level-1 state.
  EXPECT_EQ(ChainLength(1), 2);
  storage().AcceptVersionLevel();  // level 2 into level 1: no version of level 2 to drop
  storage().DecTransactionLevel();
  EXPECT_EQ(ChainLength(1), 2);
  // Accepting level 2 relabels slot 1's current version to level 1 and keeps both older versions.
  EXPECT_EQ(storage().RecordInSlot(1)->TransactionLevel, level1);
  storage().AcceptVersionLevel();  // level 1: the version made at level 1 goes
  storage().DecTransactionLevel();
  // Accepting level 1 drops the version stored at level 1, keeps the level-0 version and moves the
  // record to level 0.
  EXPECT_EQ(ChainLength(1), 1);
  EXPECT_EQ(storage().RecordInSlot(1)->TransactionLevel, 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"kept/0", "modified at 2/1", "deleted/3", "inserted/2"}));
  table.Indexes().EmptyAll();
}

TEST_F(StorageVersions, UndoAfterAcceptingTheInnerLevelGoesBackToTheCheckpoint) {
  storage().AcceptVersionLevel();
  storage().DecTransactionLevel();
  storage().UndoVersionLevel();
  // After level 2 is merged into level 1, a single undo reverts both edits to slot 1 as well as
  // the delete and the insert.
  EXPECT_EQ(Names(), (std::vector<std::string>{"kept/0", "modified/0", "deleted/0", "-"}));
  table.Indexes().EmptyAll();
}

}  // namespace
}  // namespace tables

namespace tables {
namespace {

// Tables attached to one storage may post from different threads: slots and
// unique numbers stay consistent under the storage's lock.
TEST(StorageThreads, SlotsAndUniqueNumbersStayConsistentAcrossThreads) {
  TorvCommon storage(nullptr);
  storage.ComputeRecordLayout({{"N", "N", fw::ftInteger, 0, true, {}}}, 0);
  constexpr int kThreads = 4, kRounds = 2000;
  std::vector<std::vector<int>> uniques(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread posts 2000 records and frees its oldest record after every third post, so slots
    // are freed and reused while other threads are adding.
    threads.emplace_back([&storage, &uniques, t] {
      std::vector<TorvRecord*> mine;
      for (int i = 0; i < kRounds; ++i) {
        TorvRecord* r = AllocateRecord(storage);
        storage.AddRecordSlot(r);
        uniques[static_cast<std::size_t>(t)].push_back(r->UniqueNo);
        mine.push_back(r);
        if (i % 3 == 2) {
          storage.DeleteRecord(mine.front());
          mine.erase(mine.begin());
        }
      }
      // Every remaining record is freed, so every slot should end up empty.
      for (TorvRecord* r : mine) storage.DeleteRecord(r);
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<int> all;
  for (const auto& u : uniques) all.insert(u.begin(), u.end());
  // All 8000 unique numbers are distinct, and the counter stands at the number handed out.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kRounds));
  EXPECT_EQ(storage.UniqueNumberCounter(), kThreads * kRounds);
  for (int id = 0; id < storage.RecordSlotCount(); ++id) EXPECT_EQ(storage.RecordInSlot(id), nullptr);
  // Reuse can only keep the slot count at or below the number of posts.
  EXPECT_LE(storage.RecordSlotCount(), kThreads * kRounds);
}

}  // namespace
}  // namespace tables
