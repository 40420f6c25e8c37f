#include "storage/sqlite_setup.h"

#include <sqlite3.h>

namespace vemu {

void prepare_sqlite() {
  // Refused with SQLITE_MISUSE once SQLite is initialized; the statistics then stay on.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

}  // namespace vemu
