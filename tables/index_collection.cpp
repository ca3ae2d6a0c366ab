#include "tables/index_collection.h"

#include <algorithm>
#include <exception>

#include "tables/mem_table_error.h"
#include "tables/shared_storage.h"
#include "tables/table_host.h"

namespace tables {

namespace {

constexpr const char* kDuplicateIndexValue = "Duplicate index value. Operation aborted.";

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Options that change the order a field list gives.
constexpr int kOrderOptions = mtcoDescending | mtcoCaseInsensitive | mtcoIgnoreLocale;

bool IsText(fw::TFieldType type) { return type == fw::ftString || type == fw::ftFixedChar; }

// Whether list searches the index's order: the same fields with the same
// order options, and no field that a null key skips. A text cut to a
// partial key's length matches records that the locale's order need not
// keep together (a letter case or a letter pair sorting elsewhere lies
// between them), so such a key is searched in order only where texts
// compare by character codes.
bool SearchesInOrder(const TorvFieldList& list, const TorvFieldList& own, bool partial) {
  if (!SameFieldLists(list, own)) return false;
  for (int i = 0; i < list.Count(); ++i) {
    const int options = list.Options(i);
    if ((options & kOrderOptions) != (own.Options(i) & kOrderOptions)) return false;
    if ((options & mtcoIgnoreNullKey) != 0) return false;
    if ((partial || (options & mtcoPartialKey) != 0) && (options & mtcoIgnoreLocale) == 0 &&
        IsText(list.Fields(i).DataType))
      return false;
  }
  return true;
}

}  // namespace

bool SameTextAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

TorvIndexes::TorvIndexes(TorvTableHost& table) : table_(table) {}

TorvIndexes::~TorvIndexes() = default;

TorvIndex& TorvIndexes::CreateRowOrderIndex() {
  auto index = std::make_unique<TorvIndex>(kRowOrderIndexName, table_, "", 0, false, true);
  index->SetRowOrder(true);
  TorvIndex& added = Add(std::move(index));
  row_order_ = &added;
  return added;
}

void TorvIndexes::Clear() {
  for (std::size_t i = list_.size(); i-- > 0;) {
    list_[i]->Clear();
    if (list_[i].get() != row_order_) Remove(static_cast<int>(i));
  }
}

TorvIndex* TorvIndexes::FindByName(const std::string& name) const {
  for (const auto& index : list_)
    if (SameTextAsciiCase(index->Name(), name)) return index.get();
  return nullptr;
}

TorvIndex* TorvIndexes::FindByFieldNames(const std::string& fieldNames) const {
  for (const auto& index : list_)
    if (SameTextAsciiCase(index->FieldNames(), fieldNames)) return index.get();
  return nullptr;
}

TorvIndex& TorvIndexes::Add(std::unique_ptr<TorvIndex> index) {
  index->SetPosition(Count());
  list_.push_back(std::move(index));
  return *list_.back();
}

TorvIndex& TorvIndexes::AddFromDef(const TorvIndexDefInfo& def) {
  if (def.Fields.empty()) throw EMemTableError("Missing Name or FieldNames in IndexDef!");
  return Add(std::make_unique<TorvIndex>(def.Name, table_, def.Fields, def.Options, true, false));
}

void TorvIndexes::Remove(int i) {
  TorvIndex* index = Items(i);
  if (index == row_order_) return;
  if (table_.CurrentIndex() == index) table_.SetCurrentIndex(row_order_);
  list_.erase(list_.begin() + i);
  for (int p = 0; p < Count(); ++p) list_[static_cast<std::size_t>(p)]->SetPosition(p);
}

void TorvIndexes::EmptyAll() {
  for (const auto& index : list_) index->ForgetOrder();
}

void TorvIndexes::ReBuildAll() {
  // Records may have been freed since the last load: every index reloads,
  // also after one refuses (a failed reload leaves its index empty, so the
  // refusing one holds no record either), and the first refusal is
  // reported.
  std::exception_ptr failure;
  for (const auto& index : list_) {
    try {
      index->ReloadIndex();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void TorvIndexes::ReloadAllOrNone() {
  TorvStorageLock lock(table_.Storage());
  TorvIndex* const current = table_.CurrentIndex();
  const TorvRecord* const shown = current != nullptr ? current->RecordUnderCursor() : nullptr;
  std::vector<TorvIndex*> loaded;  // in order, their old contents in before
  std::vector<TorvIndexContents> before(list_.size());
  try {
    for (const auto& owned : list_) {
      TorvIndex& index = *owned;
      index.LoadIndexRecords(nullptr, &before[loaded.size()]);
      loaded.push_back(&index);
      // Switched off, the indexes judge no keys (SortLoaded).
      index.SetUpToDate(index.Count() == 0 || index.SortLoaded());
    }
  } catch (...) {
    for (std::size_t n = 0; n < loaded.size(); ++n) loaded[n]->SwapContents(before[n]);
    throw;
  }
  if (current != nullptr) current->FollowCursor(shown);
}

void TorvIndexes::MarkAllDirty() {
  for (const auto& index : list_) index->SetUpToDate(false);
}

int TorvIndexes::FindKey(const TorvFieldList& list, const TorvRecord* key, int& found, bool acceptedOnly,
                         bool partial) {
  found = -1;
  TorvIndex* current = table_.CurrentIndex();
  if (current == nullptr) return 0;
  TorvStorageLock lock(table_.Storage());
  if (SearchesInOrder(list, current->OrderList(), partial)) {
    const int result = current->FindInIndex(&list, key, partial, acceptedOnly, found);
    // A bisection leaves the insertion point in found; that is no match.
    if (result != 0 && !(partial && result < 0)) found = -1;
    return result;
  }
  if (current->Count() == 0) return 0;
  return current->ScanIndex(list, 0, current->Count() - 1, key, partial, acceptedOnly, found);
}

void TorvIndexes::CheckUnique(const TorvRecord* values, const TorvRecord* stored) {
  if (!table_.EnableIndexes()) return;
  TorvCommon& storage = table_.Storage();
  TorvStorageLock lock(storage);
  auto isDuplicate = [&](TorvIndex& index, TorvRecord* other) {
    return other != stored && other->UpdateStatus != kStatusDeleted &&
           index.CompareIndexRecords(index.OrderList(), values, other, false, false) == 0;
  };
  for (const auto& owned : list_) {
    TorvIndex& index = *owned;
    if ((index.Options() & fw::ixNonMaintained) != 0 || (index.Options() & fw::ixUnique) == 0) continue;
    if (!index.UpToDate()) {
      // The references may miss records: ask the storage itself.
      const int slots = storage.RecordSlotCount();
      for (int id = 0; id < slots; ++id) {
        TorvRecord* other = storage.RecordInSlot(id);
        if (other != nullptr && index.IndexAcceptsRecord(other) && isDuplicate(index, other))
          throw EMemTableError(kDuplicateIndexValue);
      }
      continue;
    }
    // Hidden records count: a selection does not make a key unique.
    int found = -1;
    const int result = index.FindInIndex(nullptr, values, false, false, found);
    if (result != 0 || found < 0) continue;
    for (int i = found; i < index.Count(); ++i) {
      TorvRecord* other = index.Record(i);
      if (index.CompareIndexRecords(index.OrderList(), values, other, false, false) != 0) {
        if (!index.RowOrder()) break;
        continue;
      }
      if (isDuplicate(index, other)) throw EMemTableError(kDuplicateIndexValue);
    }
  }
}

void TorvIndexes::ReflectRecordChange(int kind, TorvRecord* stored, int position, TorvRecord* values) {
  TorvStorageLock lock(table_.Storage());
  // Whatever this change leaves untouched, a later table's failure takes
  // back nothing of an older change.
  ForgetLastChange();
  // A record kept as deleted stays where it is while the table shows such
  // records, as a reload would put it there.
  const bool keptAsDeleted = kind == kChangeDelete && stored->UpdateStatus == kStatusDeleted;
  if (keptAsDeleted && table_.ShowsDeletedRecords()) return;
  const bool enable = table_.EnableIndexes();
  TorvIndex* current = table_.CurrentIndex();

  // A table has few indexes: their steps live on the stack, since every
  // post comes through here.
  constexpr std::size_t kInlineSteps = 8;
  Step inlineSteps[kInlineSteps];
  std::vector<Step> spilled(list_.size() > kInlineSteps ? list_.size() : 0);
  Step* const steps = spilled.empty() ? inlineSteps : spilled.data();

  // First decide, and find every place a key change needs, so that a
  // missing record fails the change before any index is touched.
  for (std::size_t n = 0; n < list_.size(); ++n) {
    TorvIndex& index = *list_[n];
    const bool nonMaintained = (index.Options() & fw::ixNonMaintained) != 0;
    if (nonMaintained && kind == kChangeDelete) {
      if (!index.UpToDate() && &index != current) {
        // Nothing reads an out-of-date index before it is loaded afresh,
        // unless the cursor walks it: emptied, it holds no record the
        // caller may free, and no later delete has to search it entry by
        // entry.
        steps[n].plan = Plan::Empty;
        continue;
      }
      // Even an index that is not kept up to date gives up a deleted
      // record at once, since the caller may free it; taking one entry out
      // leaves the rest as complete and in order as it was.
      steps[n].plan = Plan::Patch;
      continue;
    }
    if (nonMaintained || (!enable && kind != kChangeDelete)) {
      index.SetUpToDate(false);
      continue;
    }
    steps[n].plan = index.UpToDate() ? Plan::Patch : Plan::Reload;
    if (steps[n].plan != Plan::Patch || kind != kChangeModify || index.RowOrder()) continue;
    if (index.CompareIndexRecords(index.OrderList(), stored, values, false, false) == 0) continue;
    steps[n].moves = true;
    int place = -1;
    const bool isCurrent = &index == current;
    if (isCurrent && position >= 0 && position < index.Count() && index.Record(position) == stored)
      place = position;
    else
      index.FindRecordInIndex(stored, false, place);
    // A record the index's filter keeps out is not there to move: the
    // filter is asked again for the new values below.
    if (place < 0 && index.IndexAcceptsRecord(stored)) {
      // The index has lost the record: it is whole again after a reload,
      // and nothing else has changed yet.
      index.ReloadIndex();
      throw EMemTableError("Could'nt perform operation since key fields changed.");
    }
    steps[n].place = place;
  }

  try {
    ApplyChange(kind, stored, position, values, steps);
  } catch (...) {
    TakeBackLastChange(kind, stored);
    throw;
  }
}

void TorvIndexes::ApplyChange(int kind, TorvRecord* stored, int position, TorvRecord* values, const Step* steps) {
  TorvIndex* current = table_.CurrentIndex();
  const bool keptAsDeleted = kind == kChangeDelete && stored->UpdateStatus == kStatusDeleted;
  for (std::size_t n = 0; n < list_.size(); ++n) {
    if (steps[n].plan == Plan::Skip) continue;
    TorvIndex& index = *list_[n];
    auto& refs = index.References();
    const bool isCurrent = &index == current;
    if (steps[n].plan == Plan::Empty) {
      replaced_.emplace_back();
      index.SwapContents(replaced_.back());
      patched_.push_back(Patched{&index, -1, -1});
      continue;
    }

    // The insert hint of the row order names the record that was current
    // when the insert began, at its place in the references before a load.
    TorvRecord* before = nullptr;
    if (steps[n].plan == Plan::Reload) {
      // Loaded afresh without the changed record, which is then placed as a
      // patch would place it: the other records are in order again. The
      // row order keeps a changed or deleted record where it stands. What
      // the index held before stays for a failure to put back.
      const bool leaveOut = !index.RowOrder() || kind == kChangeInsert;
      if (index.RowOrder() && isCurrent && position > 0 && position <= index.Count())
        before = index.Record(position - 1);
      TorvIndexContents old;
      index.LoadIndexRecords(leaveOut ? stored : nullptr, &old);
      replaced_.push_back(std::move(old));
      patched_.push_back(Patched{&index, -1, -1});
      // Switched off, the index judges nothing: equal keys it let in
      // meanwhile do not refuse a delete.
      index.SetUpToDate(index.Count() == 0 || index.SortLoaded());
      if (index.RowOrder() && kind == kChangeModify) continue;
      if (!index.RowOrder() && kind == kChangeDelete) {
        if (isCurrent) table_.SetPositionAfterPost(-1);
        continue;
      }
    }

    switch (kind) {
      case kChangeInsert: {
        if (!index.IndexAcceptsRecord(stored)) break;
        int place;
        if (index.RowOrder()) {
          int at = isCurrent && position >= 0 ? position - 1 : index.Count();
          if (steps[n].plan == Plan::Reload && before != nullptr) {
            const auto it = std::find(refs.begin(), refs.end(), before);
            at = static_cast<int>(it - refs.begin());
          } else if (steps[n].plan == Plan::Reload) {
            at = index.Count();
          }
          place = index.InsertReference(at, stored);
        } else {
          place = index.InsertInOrder(stored, stored);
        }
        if (steps[n].plan == Plan::Patch) patched_.push_back(Patched{&index, -1, place});
        if (isCurrent) {
          table_.SetPositionAfterPost(place);
          stored->RecNo = place;
        }
        break;
      }
      case kChangeModify: {
        if (index.RowOrder()) break;
        const bool reloaded = steps[n].plan == Plan::Reload;
        if (!reloaded && !steps[n].moves) {
          if (isCurrent) table_.SetPositionAfterPost(values->RecNo);
          break;
        }
        // A record the filter kept out has no place to leave.
        const bool held = !reloaded && steps[n].place >= 0;
        if (held) {
          patched_.push_back(Patched{&index, steps[n].place, -1});
          refs.erase(static_cast<std::size_t>(steps[n].place));
        }
        if (!index.IndexAcceptsRecord(values)) {
          if (isCurrent) table_.SetPositionAfterPost(-1);
          break;
        }
        const int place = index.InsertInOrder(stored, values);
        if (held)
          patched_.back().to = place;
        else if (!reloaded)
          patched_.push_back(Patched{&index, -1, place});
        if (isCurrent) {
          table_.SetPositionAfterPost(place);
          stored->RecNo = place;
        }
        break;
      }
      case kChangeDelete: {
        if (index.Count() == 0) break;
        int found = -1;
        if (isCurrent && position >= 0 && position < index.Count() && index.Record(position) == stored)
          found = position;  // the cursor's place: no search, whatever the order of record IDs
        else if (index.RowOrder())
          index.FindRecordByID(stored->RecordID, found);
        else
          index.FindRecordInIndex(stored, false, found);
        if (found >= 0 && index.Record(found) != stored) {
          // Same slot, other record: only this very record may go.
          found = static_cast<int>(std::find(refs.begin(), refs.end(), stored) - refs.begin());
          if (found == index.Count()) found = -1;
        }
        if (found >= 0) {
          index.RemoveReference(found, keptAsDeleted);
          patched_.push_back(Patched{&index, found, -1});
        }
        if (isCurrent) table_.SetPositionAfterPost(found);
        break;
      }
      default:
        break;
    }
  }
}

void TorvIndexes::TakeBackLastChange(int, TorvRecord* stored) {
  std::size_t saved = replaced_.size();
  for (auto it = patched_.rbegin(); it != patched_.rend(); ++it) {
    TorvIndex& index = *it->index;
    auto& refs = index.References();
    if (it->from < 0 && it->to < 0) {
      // Loaded afresh or emptied for the change: what it held comes back,
      // out of date as before.
      index.SwapContents(replaced_[--saved]);
    } else if (it->from < 0) {
      index.RemoveReference(it->to, false);
    } else {
      if (it->to >= 0) refs.erase(static_cast<std::size_t>(it->to));
      index.RestoreReference(it->from, stored);
    }
  }
  ForgetLastChange();
}

void TorvIndexes::ForgetLastChange() {
  patched_.clear();
  replaced_.clear();
}

TorvIndexes::UpdateResult TorvIndexes::UpdateFromDefs(const std::vector<TorvIndexDefInfo>& defs) {
  UpdateResult result;
  for (int i = Count() - 1; i >= 0; --i) {
    TorvIndex* index = Items(i);
    if (index == row_order_) continue;
    const bool named = std::any_of(defs.begin(), defs.end(),
                                   [&](const TorvIndexDefInfo& d) { return SameTextAsciiCase(d.Name, index->Name()); });
    if (named) continue;
    if (table_.CurrentIndex() == index) {
      result.currentRemoved = true;
      result.refreshDue = true;
    }
    Remove(i);
  }
  for (const TorvIndexDefInfo& def : defs)
    if (FindByName(def.Name) == nullptr) AddFromDef(def);
  for (const auto& index : list_) {
    if (index->UpToDate()) continue;
    index->ReloadIndex();
    if (index.get() == table_.CurrentIndex() && table_.IsActive()) result.refreshDue = true;
  }
  return result;
}

}  // namespace tables
