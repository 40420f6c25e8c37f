#pragma once

namespace vemu {

// Process-wide SQLite settings. A program calls this first thing in main, before it opens any
// database; a later call changes nothing.
//
// SQLite keeps statistics of its memory use unless told otherwise, taking a process-wide lock
// around every allocation and release; Debian's build also has no per-connection lookaside, so
// every cursor, record and bound text is such an allocation. Nothing here reads those
// statistics. Without them a joseki import of 1,300 moves takes a tenth less processor time.
void prepare_sqlite();

}  // namespace vemu
