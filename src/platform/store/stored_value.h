#pragma once

#include <sqlite3.h>

#include "platform/store/save_store.h"

// Reading one stored value, which SQLite may hold as any of its types whatever the column says.
namespace Engine::SaveFile {

// The value in `column` when it is a whole number in int range.
bool ReadInt(sqlite3_stmt* statement, int column, int& value);

// Any other value: its type and how SQL would write it.
SaveStore::ForeignValue Describe(sqlite3_stmt* statement, int column);

}  // namespace Engine::SaveFile
