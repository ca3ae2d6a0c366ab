// The screen's cursor table: cursors by id, so that any control can show one
// by its number. The kit enters its own two cursors once at program start.
// User-interface thread only.
#pragma once

#include <windows.h>

namespace setupkit {

// The kit's pointing hand and its drag cursor.
inline constexpr int HandCursorId = 14000;
inline constexpr int DragCursorId = 14001;

// Loads "SK_HANDCUR" and "SK_DRAGCUR" from the program's own module and
// enters them as HandCursorId and DragCursorId. Call once at start-up, before
// the forms are made; a missing resource leaves its id empty.
void RegisterKitCursors();

// Enters a cursor under an id (nullptr removes it). The cursor is not owned:
// cursors loaded from resources are shared and never destroyed.
void SetScreenCursor(int id, HCURSOR cursor);

// The cursor entered under id, or nullptr.
HCURSOR ScreenCursor(int id);

}  // namespace setupkit
