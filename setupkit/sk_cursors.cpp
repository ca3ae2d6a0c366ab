/*
 * Keeps the cursor table as a map from id to HCURSOR, held in a function-local static so it exists
 * from its first use. SetScreenCursor adds, replaces or removes entries, and ScreenCursor looks
 * them up.
 */
#include "setupkit/sk_cursors.h"

#include <map>

namespace setupkit {
namespace {

std::map<int, HCURSOR>& Table() {
  static std::map<int, HCURSOR> table;
  return table;
}

}  // namespace

void RegisterKitCursors() {
  // LoadCursorW returns nullptr for a missing resource, which SetScreenCursor turns into removing
  // the id.
  SetScreenCursor(HandCursorId, LoadCursorW(GetModuleHandleW(nullptr), L"SK_HANDCUR"));
  SetScreenCursor(DragCursorId, LoadCursorW(GetModuleHandleW(nullptr), L"SK_DRAGCUR"));
}

void SetScreenCursor(int id, HCURSOR cursor) {
  if (cursor) {
    Table()[id] = cursor;
  } else {
    Table().erase(id);
  }
}

HCURSOR ScreenCursor(int id) {
  const auto it = Table().find(id);
  return it == Table().end() ? nullptr : it->second;
}

}  // namespace setupkit
