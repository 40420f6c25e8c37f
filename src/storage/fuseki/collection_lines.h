#pragma once

#include <cstddef>
#include <vector>

#include "core/fuseki/memory_position_source.h"

namespace SQLite {
class Database;
}

namespace vemu {

// The first `moves` moves of every 19-line game without handicap in the collection, with its
// winner, for a fuseki::MemoryPositionSource. Reads every game's record: meant for small
// collections (and for tests).
std::vector<fuseki::MemoryGame> read_opening_lines(SQLite::Database& collection, std::size_t moves);

}  // namespace vemu
