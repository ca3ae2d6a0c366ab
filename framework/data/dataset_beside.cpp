// Reading records beside the cursor: a view of many records (a grid) reads
// the ones it shows through the spare buffer of the ring, so the program's
// record stays current and its scroll events run only when it really moves.
#include "framework/data/dataset.h"

namespace fw {
namespace {

// Whatever the fetches did to the descendant's cursor, it goes back on the
// active buffer's record at once: a record being edited or inserted is
// stored where the cursor stands. Should that fail, the next move places it.
struct TCursorBack {
  TDataSet& dataSet;
  ~TCursorBack() {
    dataSet.CursorPosChanged();
    try {
      dataSet.UpdateCursorPos();
    } catch (...) {
      dataSet.CursorPosChanged();
    }
  }
};

}  // namespace

std::vector<std::string> TDataSet::VisibleBookmarks() {
  CheckActive();
  std::vector<std::string> bookmarks;
  TRecordBuffer spare = buffers_[static_cast<size_t>(recordCount_)];
  TCursorBack back{*this};
  CursorPosChanged();
  InternalFirst();
  std::string bookmark(static_cast<size_t>(bookmarkSize_), '\0');
  while (FetchRecord(spare, gmNext, true) == grOK) {
    GetBookmarkData(spare, bookmark.data());
    bookmarks.push_back(bookmark);
  }
  return bookmarks;
}

bool TDataSet::ReadBeside(const std::string& bookmark, const std::function<void()>& read) {
  CheckActive();
  if (static_cast<int>(bookmark.size()) != bookmarkSize_ || !BookmarkValid(bookmark)) return false;
  TRecordBuffer spare = buffers_[static_cast<size_t>(recordCount_)];
  TCursorBack back{*this};
  CursorPosChanged();
  InternalGotoBookmark(bookmark.data());
  if (FetchRecord(spare, gmCurrent, true) != grOK) return false;
  // A record the cursor cannot visit leaves it where it was: the record
  // fetched is then another one.
  std::string fetched(bookmark.size(), '\0');
  GetBookmarkData(spare, fetched.data());
  if (fetched != bookmark) return false;
  struct TActiveBack {
    int& active;
    int saved;
    ~TActiveBack() { active = saved; }
  } activeBack{activeRecord_, activeRecord_};
  activeRecord_ = recordCount_;
  read();
  return true;
}

}  // namespace fw
