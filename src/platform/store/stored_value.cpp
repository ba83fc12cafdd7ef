/*
 * Sorts a column by the type SQLite stored, not the declared one: ReadInt accepts int-sized
 * integers, and Describe turns whatever it refused into a type name and SQL-like text.
 */
#include "platform/store/stored_value.h"

#include <climits>
#include <string>

#include "platform/store/save_file.h"

namespace Engine::SaveFile {

bool ReadInt(sqlite3_stmt* statement, int column, int& value) {
  // Checked before reading, since sqlite3_column_int64 would convert: text '12' would pass as 12.
  if (sqlite3_column_type(statement, column) != SQLITE_INTEGER) return false;
  const sqlite3_int64 stored = sqlite3_column_int64(statement, column);
  if (stored < INT_MIN || stored > INT_MAX) return false;
  value = static_cast<int>(stored);
  return true;
}

SaveStore::ForeignValue Describe(sqlite3_stmt* statement, int column) {
  SaveStore::ForeignValue foreign;
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      // Fits only after ReadInt has refused the value; a small integer would get this label too.
      foreign.type = "64-bit number";
      foreign.shown = std::to_string(sqlite3_column_int64(statement, column));
      break;
    case SQLITE_FLOAT:
      foreign.type = "real number";
      foreign.shown = ColumnText(statement, column);
      break;
    case SQLITE_TEXT: {
      foreign.type = "text";
      foreign.shown = "'";
      // Doubles quotes as SQL does: it's becomes 'it''s'.
      for (const char c : ColumnText(statement, column)) foreign.shown += c == '\'' ? std::string("''") : std::string(1, c);
      foreign.shown += "'";
      break;
    }
    case SQLITE_BLOB: {
      foreign.type = "bytes";
      // Null for an empty blob, but size is then 0, so the loop never reads it.
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
      const int size = sqlite3_column_bytes(statement, column);
      constexpr const char* kHex = "0123456789abcdef";
      foreign.shown = "x'";
      for (int i = 0; i < size; ++i) {
        // High half first: byte 47 gives 2f.
        foreign.shown += kHex[bytes[i] >> 4];
        foreign.shown += kHex[bytes[i] & 15];
      }
      foreign.shown += "'";
      break;
    }
    default:
      foreign.type = "null";
      foreign.shown = "NULL";
      break;
  }
  return foreign;
}

}  // namespace Engine::SaveFile
