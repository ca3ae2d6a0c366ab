#include "tables/mem_index.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "tables/mem_table_error.h"
#include "tables/shared_storage.h"
#include "tables/table_host.h"
#include "tables/value_compare.h"

namespace tables {

namespace {

constexpr const char* kDuplicateIndexValue = "Duplicate index value. Operation aborted.";
// Up to this many references a linear scan is used even on a sorted index.
constexpr int kLinearSearchLimit = 20;

// Reports 0 now and 100 on every way out.
class ProgressScope {
 public:
  ProgressScope(TorvTableHost& host, TorvProgressCode code) : host_(host), code_(code) {
    host_.ReportProgress(0, code_);
  }
  ~ProgressScope() {
    try {
      host_.ReportProgress(100, code_);
    } catch (...) {
      // A failing progress handler must not replace the failure in flight.
    }
  }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  TorvTableHost& host_;
  TorvProgressCode code_;
};

int Percentage(int i, int low, int high) {
  // Wide: (i - low) * 100 overflows an Integer past about 21 million entries.
  return static_cast<int>(static_cast<long long>(i - low) * 100 / (static_cast<long long>(high) - low + 1));
}

}  // namespace

std::uint64_t RowIdentity(const TorvRecord* record) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(record->UniqueNo)) + 1) << 32 |
         static_cast<std::uint32_t>(record->RecordID);
}

TorvIndex::TorvIndex(std::string name, TorvTableHost& dataset, std::string fieldNames, TorvIndexOptions options,
                     bool sortable, bool internal)
    : name_(std::move(name)),
      dataset_(dataset),
      field_names_(std::move(fieldNames)),
      options_(options),
      sortable_(sortable),
      internal_(internal) {
  up_to_date_ = dataset_.Storage().RecordSlotCount() == 0;
  ParseFieldNames(dataset_, field_list_, field_names_);
  if ((options_ & fw::ixDescending) != 0) SetFieldListOptions(dataset_, field_list_, mtcoDescending, field_names_);
  if ((options_ & fw::ixCaseInsensitive) != 0)
    SetFieldListOptions(dataset_, field_list_, mtcoCaseInsensitive, field_names_);
  // A cut text is no order in a locale that sorts letter pairs as one letter
  // ("ch" after "h"), and a null that matches anything is none at all: the
  // references keep the whole keys' order, nulls first, and those two
  // options take part only where the index is searched for a key.
  order_list_ = field_list_;
  for (int i = 0; i < order_list_.Count(); ++i)
    order_list_.SetOptions(i, order_list_.Options(i) & ~(mtcoPartialKey | mtcoIgnoreNullKey));
}

TorvIndex::~TorvIndex() = default;

TorvCommon& TorvIndex::Storage() const { return dataset_.Storage(); }

void TorvIndex::Clear() {
  if (row_order_ && !(references_.empty() && hidden_.empty())) {
    std::vector<std::uint64_t> sequence = RowSequence();
    hidden_.clear();
    std::reverse(sequence.begin(), sequence.end());
    if (!sequence.empty()) hidden_[0] = std::move(sequence);
  }
  references_.clear();
  up_to_date_ = false;
}

void TorvIndex::ForgetOrder() {
  references_.clear();
  hidden_.clear();
  up_to_date_ = false;
}

bool TorvIndex::IndexAcceptsRecord(TorvRecord* record) {
  bool accept = true;
  if (!dataset_.FilterIndexHook(*this, record, accept)) return true;
  return accept;
}

bool TorvIndex::HoldsRecord(TorvRecord* record) {
  if (record->UpdateStatus == kStatusDeleted && !dataset_.ShowsDeletedRecords()) return false;
  return IndexAcceptsRecord(record);
}

std::vector<std::uint64_t> TorvIndex::RowSequence() {
  std::vector<std::uint64_t> sequence;
  sequence.reserve(references_.size());
  // A hidden identity comes after the run filed under it, as a reference
  // does: a walk over the runs with a stack of those begun.
  struct Frame {
    const std::vector<std::uint64_t>* run;  // last first
    std::size_t left;
    std::uint64_t owner;                    // follows the run; 0 for the outermost
  };
  std::vector<Frame> stack;
  auto begin = [&](std::uint64_t identity) {
    const auto it = hidden_.find(identity);
    if (it == hidden_.end() || it->second.empty()) return false;
    stack.push_back(Frame{&it->second, it->second.size(), identity});
    return true;
  };
  auto runBefore = [&](std::uint64_t identity) {
    if (hidden_.empty() || !begin(identity)) return;
    stack.back().owner = 0;
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.left == 0) {
        const std::uint64_t owner = top.owner;
        stack.pop_back();
        if (owner != 0) sequence.push_back(owner);
        continue;
      }
      const std::uint64_t id = (*top.run)[--top.left];
      if (!begin(id)) sequence.push_back(id);
    }
  };
  for (const TorvIndexEntry& entry : references_) {
    runBefore(entry.key);
    sequence.push_back(entry.key);
  }
  runBefore(0);
  return sequence;
}

void TorvIndex::HideBefore(std::uint64_t follower, std::uint64_t identity) {
  hidden_[follower].push_back(identity);
}

bool TorvIndex::IsAccepted(TorvRecord* record) {
  return !dataset_.IsSelectionInForce() || dataset_.IsRecordAccepted(record);
}

std::uint64_t TorvIndex::EntryKey(const TorvRecord* record) {
  return row_order_ ? 0 : RecordKeyPrefix(Storage(), order_list_, record);
}

bool TorvIndex::KeysServe(const TorvFieldList& list) const {
  if (row_order_ || keys_locale_ != Storage().LocaleID() || list.Count() == 0 || order_list_.Count() == 0)
    return false;
  if (&list != &order_list_) {
    const TorvFieldRef& a = list.Fields(0);
    const TorvFieldRef& b = order_list_.Fields(0);
    if (a.FieldNo != b.FieldNo || a.DataType != b.DataType || a.Size != b.Size ||
        list.Options(0) != order_list_.Options(0))
      return false;
  }
  const TorvTableHost* owner = Storage().Owner();
  return owner == nullptr || !owner->HasCompareFieldsHook();
}

int TorvIndex::CompareWithEntry(const TorvFieldList& list, const TorvRecord* key, std::uint64_t keyKey,
                                const TorvIndexEntry& entry, bool useKeys, bool tieBreak) {
  if (!useKeys || keyKey == 0 || entry.key == 0 || keyKey == entry.key)
    return CompareIndexRecords(list, key, entry.record, tieBreak, false);
  int result = keyKey < entry.key ? -1 : 1;
  if ((list.Options(0) & mtcoDescending) != 0) result = -result;
#ifdef TABLES_VERIFY_ENTRY_KEYS
  // Test builds compare every record the keys decided on as well: a key
  // that disagrees would put records out of order without a trace.
  const int full = CompareIndexRecords(list, key, entry.record, false, false);
  if ((full < 0 ? -1 : full > 0 ? 1 : 0) != result) {
    std::fprintf(stderr, "index %s: entry keys %llx and %llx order against their records (%d)\n", name_.c_str(),
                 static_cast<unsigned long long>(keyKey), static_cast<unsigned long long>(entry.key), full);
    std::abort();
  }
#endif
  return result;
}

int TorvIndex::InsertReference(int place, TorvRecord* record) {
  place = std::clamp(place, 0, Count());
  const std::uint64_t identity = RowIdentity(record);
  if (!hidden_.empty()) {
    // The records hidden right before the follower now stand before the
    // new record.
    const std::uint64_t follower = place < Count() ? references_.at(static_cast<std::size_t>(place)).key : 0;
    const auto it = hidden_.find(follower);
    if (it != hidden_.end()) {
      std::vector<std::uint64_t> run = std::move(it->second);
      hidden_.erase(it);
      std::vector<std::uint64_t>& mine = hidden_[identity];
      mine.insert(mine.begin(), run.begin(), run.end());
    }
  }
  references_.insert(static_cast<std::size_t>(place), TorvIndexEntry(record, identity));
  return place;
}

void TorvIndex::RemoveReference(int position, bool keepPlace) {
  if (row_order_ && (keepPlace || !hidden_.empty())) {
    // A record that leaves for good with records hidden before it stays
    // filed as well: they keep their place by it, and the next load drops
    // it.
    const std::uint64_t identity = references_.at(static_cast<std::size_t>(position)).key;
    if (keepPlace || hidden_.count(identity) != 0) {
      const std::uint64_t follower =
          position + 1 < Count() ? references_.at(static_cast<std::size_t>(position) + 1).key : 0;
      HideBefore(follower, identity);
    }
  }
  references_.erase(static_cast<std::size_t>(position));
}

void TorvIndex::RestoreReference(int position, TorvRecord* record) {
  std::uint64_t identity = 0;
  if (row_order_) {
    identity = RowIdentity(record);
    // RemoveReference hid it last before its follower, if at all.
    const std::uint64_t follower = position < Count() ? references_.at(static_cast<std::size_t>(position)).key : 0;
    const auto it = hidden_.find(follower);
    if (it != hidden_.end() && !it->second.empty() && it->second.back() == identity) {
      it->second.pop_back();
      if (it->second.empty()) hidden_.erase(it);
    }
  }
  references_.insert(static_cast<std::size_t>(position), TorvIndexEntry(record, identity));
}

int TorvIndex::CompareIndexRecords(const TorvFieldList& list, const TorvRecord* key, const TorvRecord* record,
                                   bool tieBreak, bool partial) {
  if (key == nullptr || record == nullptr) return 0;
  int result = CompareRecordKeys(Storage(), list, 0, key, record, false, partial);
  if (result == 0 && tieBreak) {
    if (key->RecNo < 0 && record->RecNo < 0)
      result = key->RecordID < record->RecordID ? -1 : (key->RecordID > record->RecordID ? 1 : 0);
    else if (key->RecNo < 0)
      result = -1;
    else if (record->RecNo < 0)
      result = 1;
    if (list.Count() > 0 && (list.Options(0) & mtcoDescending) != 0) result = -result;
  }
  return result;
}

int TorvIndex::FindInIndex(const TorvFieldList* list, const TorvRecord* key, bool partial, bool acceptedOnly,
                           int& found) {
  TorvStorageLock lock(Storage());
  ProgressScope progress(dataset_, mtpcSearch);
  const TorvFieldList& fields = list != nullptr ? *list : order_list_;
  found = -1;
  if (up_to_date_ && !row_order_ && Count() > kLinearSearchLimit)
    return BisectIndex(fields, 0, Count() - 1, key, partial, acceptedOnly, found);
  if (Count() > 0) return ScanIndex(fields, 0, Count() - 1, key, partial, acceptedOnly, found);
  return 0;
}

int TorvIndex::BisectIndex(const TorvFieldList& list, int low, int high, const TorvRecord* key, bool partial,
                           bool acceptedOnly, int& position) {
  int result = low <= high ? 0 : 1;  // an empty range holds no match
  TorvReferences::Finger finger;     // the last probes fall in one leaf
  const bool useKeys = key != nullptr && KeysServe(list);
  const std::uint64_t keyKey = useKeys ? RecordKeyPrefix(Storage(), list, key) : 0;
  if (!partial && low == 0 && high == Count() - 1 && high >= 0) {
    // The first key not below is the first equal one, if any: one descent.
    const auto point = static_cast<int>(references_.PartitionPoint([&](const TorvIndexEntry& entry) {
      return CompareWithEntry(list, key, keyKey, entry, useKeys, false) > 0;
    }));
    result = point <= high ? CompareWithEntry(list, key, keyKey, references_.At(static_cast<std::size_t>(point), finger),
                                              useKeys, false)
                           : 1;
    low = point;
    high = -1;  // no bisection
  }
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    result = CompareWithEntry(list, key, keyKey, references_.At(static_cast<std::size_t>(middle), finger), useKeys,
                              false);
    if (result < 0) {
      high = middle - 1;
    } else if (result > 0) {
      low = middle + 1;
    } else {
      int p = middle - 1;
      while (p >= 0 &&
             (partial ? CompareIndexRecords(list, key, references_.At(static_cast<std::size_t>(p), finger), false, true)
                      : CompareWithEntry(list, key, keyKey, references_.At(static_cast<std::size_t>(p), finger),
                                         useKeys, false)) == 0)
        --p;
      low = p + 1;
      result = 0;
      break;
    }
  }
  // The first equal key may be hidden by the dataset's selection: look on
  // through the run of equal keys, and only through it, for one that is not.
  const int count = Count();
  if (result == 0 && acceptedOnly && low >= 0 && low < count && dataset_.IsSelectionInForce() &&
      !dataset_.IsRecordAccepted(references_[static_cast<std::size_t>(low)].record)) {
    int p = low + 1;
    result = 1;  // when the run ends the index, the key sorts after all of it
    for (; p < count; ++p) {
      TorvRecord* r = references_.At(static_cast<std::size_t>(p), finger);
      const int c = CompareIndexRecords(list, key, r, false, partial);
      if (c != 0) {
        result = c;
        break;
      }
      if (dataset_.IsRecordAccepted(r)) {
        result = 0;
        break;
      }
    }
    low = p;
  }
  position = low;
  return result;
}

int TorvIndex::ScanIndex(const TorvFieldList& list, int low, int high, const TorvRecord* key, bool partial,
                         bool acceptedOnly, int& found) {
  found = -1;
  int result = 0;
  low = std::max(low, 0);
  high = std::min(high, Count() - 1);
  auto it = references_.IteratorAt(static_cast<std::size_t>(low));
  for (int i = low; i <= high; ++i, ++it) {
    if (i % 100 == 0) dataset_.ReportProgress(Percentage(i, low, high), mtpcSearch);
    TorvRecord* record = *it;
    if (dataset_.RecalcOnIndex()) dataset_.RecalcRecord(record);
    result = CompareIndexRecords(list, key, record, false, partial);
    if (result == 0 && (!acceptedOnly || IsAccepted(record))) {
      found = i;
      break;
    }
    if (partial && result < 0) {
      found = i;
      break;
    }
  }
  return result;
}

int TorvIndex::InsertInOrder(TorvRecord* stored, const TorvRecord* values) {
  TorvStorageLock lock(Storage());
  const int locale = Storage().LocaleID();
  if (references_.empty()) keys_locale_ = locale;
  const std::uint64_t key = EntryKey(values);
  const bool useKeys = KeysServe(order_list_);
  // A key made in another locale than its neighbours' would order wrongly.
  const TorvIndexEntry entry(stored, keys_locale_ == locale ? key : 0);
  return static_cast<int>(references_.InsertAtPartitionPoint(
      [&](const TorvIndexEntry& other) { return CompareWithEntry(order_list_, values, key, other, useKeys, false) > 0; },
      entry));
}

int TorvIndex::FindRecordInIndex(const TorvRecord* record, bool acceptedOnly, int& found) {
  TorvStorageLock lock(Storage());
  ProgressScope progress(dataset_, mtpcSearch);
  found = -1;
  const int count = Count();
  if (count == 0 || record == nullptr) return found;
  int start = 0;
  if (up_to_date_ && count > kLinearSearchLimit) {
    if (row_order_) {
      if (FindRecordByID(record->RecordID, found) >= 0) return found;
    } else {
      int position = -1;
      BisectIndex(order_list_, 0, count - 1, record, false, acceptedOnly, position);
      if (position >= 0) start = position;
    }
  }
  auto scan = [&](int from, int to) {
    auto it = references_.IteratorAt(static_cast<std::size_t>(from));
    for (int i = from; i < to; ++i, ++it) {
      if (i % 100 == 0) dataset_.ReportProgress(Percentage(i, 0, count - 1), mtpcSearch);
      if (it->record->RecordID == record->RecordID) {
        found = i;
        return;
      }
    }
  };
  scan(start, count);
  // The key may have led past the record (its stored values changed, or a
  // hidden run); the record's identity is what counts, so look at the rest.
  if (found < 0 && start > 0) scan(0, start);
  return found;
}

int TorvIndex::FindRecordByID(int recordID, int& found) {
  TorvStorageLock lock(Storage());
  found = -1;
  if (up_to_date_ && row_order_) {
    int low = 0, high = Count() - 1;
    TorvReferences::Finger finger;  // the last probes fall in one leaf
    while (low <= high) {
      const int middle = low + (high - low + 1) / 2;
      const int id = references_.At(static_cast<std::size_t>(middle), finger).record->RecordID;
      if (id == recordID) {
        found = middle;
        return found;
      }
      if (recordID < id)
        high = middle - 1;
      else
        low = middle + 1;
    }
  }
  int i = 0;
  for (const TorvRecord* record : references_) {
    if (record->RecordID == recordID) {
      found = i;
      break;
    }
    ++i;
  }
  return found;
}

void TorvIndex::LoadIndexRecords(const TorvRecord* leaveOut, TorvIndexContents* replaced) {
  TorvCommon& storage = Storage();
  TorvStorageLock lock(storage);
  const int slots = storage.RecordSlotCount();
  std::vector<TorvIndexEntry> loaded;  // keyed when sorted
  loaded.reserve(static_cast<std::size_t>(slots));
  TorvIndexContents fresh;
  if (!row_order_) {
    for (int id = 0; id < slots; ++id) {
      TorvRecord* record = storage.RecordInSlot(id);
      if (record != nullptr && record != leaveOut && HoldsRecord(record)) loaded.push_back(record);
    }
  } else {
    // The order so far, hidden records among the references; the index
    // keeps it until the new one is complete.
    const std::vector<std::uint64_t> sequence = RowSequence();
    std::vector<std::uint64_t> run;  // hidden since the last reference
    auto place = [&](TorvRecord* record, std::uint64_t identity) {
      if (!HoldsRecord(record)) {
        run.push_back(identity);
        return;
      }
      if (!run.empty()) {
        std::reverse(run.begin(), run.end());
        fresh.hidden[identity] = std::move(run);
        run.clear();
      }
      loaded.emplace_back(record, identity);
    };
    std::vector<std::uint8_t> placed(static_cast<std::size_t>(slots), 0);
    // A record left out is neither placed nor hidden: whatever was hidden
    // before it now stands before the next record.
    if (leaveOut != nullptr && leaveOut->RecordID >= 0 && leaveOut->RecordID < slots)
      placed[static_cast<std::size_t>(leaveOut->RecordID)] = 1;
    for (const std::uint64_t identity : sequence) {
      const auto id = static_cast<std::uint32_t>(identity);
      if (id >= static_cast<std::uint32_t>(slots) || placed[id] != 0) continue;
      TorvRecord* record = storage.RecordInSlot(static_cast<int>(id));
      if (record == nullptr || RowIdentity(record) != identity) continue;  // gone
      placed[id] = 1;
      place(record, identity);
    }
    // Records this order never held come last, in the order they were added.
    std::vector<TorvRecord*> unplaced;
    for (int id = 0; id < slots; ++id) {
      TorvRecord* record = storage.RecordInSlot(id);
      if (record != nullptr && placed[static_cast<std::size_t>(id)] == 0) unplaced.push_back(record);
    }
    std::sort(unplaced.begin(), unplaced.end(),
              [](const TorvRecord* a, const TorvRecord* b) { return a->UniqueNo < b->UniqueNo; });
    for (TorvRecord* record : unplaced) place(record, RowIdentity(record));
    if (!run.empty()) {
      std::reverse(run.begin(), run.end());
      fresh.hidden[0] = std::move(run);
    }
  }
  fresh.references.Assign(loaded);
  fresh.keysLocale = storage.LocaleID();  // no entry has a key yet, which is a key of every order
  SwapContents(fresh);
  if (replaced != nullptr) *replaced = std::move(fresh);
}

void TorvIndex::SwapContents(TorvIndexContents& contents) {
  references_.swap(contents.references);
  hidden_.swap(contents.hidden);
  std::swap(keys_locale_, contents.keysLocale);
  std::swap(up_to_date_, contents.upToDate);
}

void TorvIndex::SortIndex() {
  if (sortable_ && SortFindingEqualKeys()) throw EMemTableError(kDuplicateIndexValue);
}

bool TorvIndex::SortFindingEqualKeys() {
  ProgressScope progress(dataset_, mtpcSort);
  TorvStorageLock lock(Storage());
  SortIndexEntries(0, Count() - 1);
  return (options_ & fw::ixUnique) != 0 && HoldsEqualKeys();
}

bool TorvIndex::HoldsEqualKeys() {
  TorvStorageLock lock(Storage());
  // Records kept as deleted are no duplicates: compare each live record with
  // the live record before it (equal keys sit together).
  const bool useKeys = KeysServe(order_list_);
  const TorvIndexEntry* previous = nullptr;
  for (const TorvIndexEntry& entry : references_) {
    if (entry.record->UpdateStatus == kStatusDeleted) continue;
    if (previous != nullptr &&
        CompareWithEntry(order_list_, previous->record, previous->key, entry, useKeys, false) == 0)
      return true;
    previous = &entry;
  }
  return false;
}

void TorvIndex::QuickSort(std::vector<TorvIndexEntry>& refs, int low, int high, bool useKeys) {
  auto cmp = [this, useKeys](const TorvIndexEntry& a, const TorvIndexEntry& b) {
    return CompareWithEntry(order_list_, a.record, a.key, b, useKeys, true);
  };
  auto at = [&refs](int i) -> TorvIndexEntry& { return refs[static_cast<std::size_t>(i)]; };
  // Ranges below 5 are left to the insertion pass. Every inner loop is
  // bounded by the range itself, so a comparison that is not a consistent
  // order (NaN, a user handler) cannot run them out of it; recursing into
  // the smaller side bounds the stack.
  while (high - low >= 5) {
    const int middle = low + (high - low) / 2;
    if (cmp(at(low), at(middle)) > 0) std::swap(at(low), at(middle));
    if (cmp(at(low), at(high)) > 0) std::swap(at(low), at(high));
    if (cmp(at(middle), at(high)) > 0) std::swap(at(middle), at(high));
    std::swap(at(middle), at(high - 1));
    const TorvIndexEntry pivot = at(high - 1);
    int i = low, j = high - 1;
    for (;;) {
      while (++i < high - 1 && cmp(at(i), pivot) < 0) {
      }
      while (--j > low && cmp(at(j), pivot) > 0) {
      }
      if (i >= j) break;
      std::swap(at(i), at(j));
    }
    std::swap(at(i), at(high - 1));
    if (j - low < high - i) {
      QuickSort(refs, low, j, useKeys);
      low = i + 1;
    } else {
      QuickSort(refs, i + 1, high, useKeys);
      high = j;
    }
  }
}

void TorvIndex::SortIndexEntries(int low, int high) {
  if (low < 0) low = 0;
  if (high >= Count()) high = Count() - 1;
  if (high > low) {
    // Sorted as an array, then put back: a tree is no place to swap in.
    std::vector<TorvIndexEntry> refs(references_.IteratorAt(static_cast<std::size_t>(low)),
                                     references_.IteratorAt(static_cast<std::size_t>(high) + 1));
    // The records may have changed since their keys were made: make them
    // again, in the present locale when that is the whole index's.
    const bool whole = low == 0 && high == Count() - 1;
    const int locale = Storage().LocaleID();
    if (whole) keys_locale_ = locale;
    const bool keyed = keys_locale_ == locale;
    for (TorvIndexEntry& entry : refs) entry.key = keyed ? EntryKey(entry.record) : 0;
    const bool useKeys = KeysServe(order_list_);
    const int last = high - low;
    QuickSort(refs, 0, last, useKeys);
    for (int i = 1; i <= last; ++i) {
      const TorvIndexEntry r = refs[static_cast<std::size_t>(i)];
      int j = i;
      while (j > 0 &&
             CompareWithEntry(order_list_, refs[static_cast<std::size_t>(j - 1)].record,
                              refs[static_cast<std::size_t>(j - 1)].key, r, useKeys, true) > 0) {
        refs[static_cast<std::size_t>(j)] = refs[static_cast<std::size_t>(j - 1)];
        --j;
      }
      refs[static_cast<std::size_t>(j)] = r;
    }
    if (whole) {
      references_.Assign(refs);
    } else {
      for (int i = 0; i <= last; ++i) references_.Set(static_cast<std::size_t>(low + i), refs[static_cast<std::size_t>(i)]);
    }
  }
  up_to_date_ = true;
}

bool TorvIndex::SortLoaded() {
  if (!sortable_ || !SortFindingEqualKeys()) return true;
  if (dataset_.EnableIndexes()) throw EMemTableError(kDuplicateIndexValue);
  return false;
}

const TorvRecord* TorvIndex::RecordUnderCursor() const {
  if (dataset_.CurrentIndex() != this) return nullptr;
  const int position = dataset_.CurrentPosition();
  return position >= 0 && position < Count() ? Record(position) : nullptr;
}

void TorvIndex::FollowCursor(const TorvRecord* shown) {
  if (dataset_.CurrentIndex() != this) return;
  int place = -1;
  if (shown != nullptr) {
    const auto it = std::find(references_.begin(), references_.end(), shown);
    if (it != references_.end()) place = static_cast<int>(it - references_.begin());
  }
  if (place >= 0)
    dataset_.SetCurrentPosition(place);
  else if (dataset_.CurrentPosition() >= Count())
    dataset_.SetCurrentPosition(Count() - 1);
}

void TorvIndex::ReloadIndex() {
  const TorvRecord* const shown = RecordUnderCursor();
  // Complete afterwards: an empty index, and the row-order index (which has
  // no order to sort by), are as up to date as a sorted one.
  bool upToDate = true;
  if (dataset_.IsActive()) {
    try {
      LoadIndexRecords();
    } catch (...) {
      Clear();
      FollowCursor(shown);
      throw;
    }
    try {
      if (Count() > 0) upToDate = SortLoaded();
    } catch (...) {
      FollowCursor(shown);
      throw;
    }
  }
  up_to_date_ = upToDate;
  FollowCursor(shown);
}

}  // namespace tables
