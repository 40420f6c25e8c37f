#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace vemu::testing_support {

// The text of a fixture under tests/data/study.
inline std::string read_study_fixture(const std::string& name) {
  std::ifstream in(std::string(VEMU_TEST_DATA_DIR) + "/study/" + name);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// A record of `count` moves on distinct points, alternating Black and White; move i (from 0)
// lies at column i % 19, row i / 19.
inline std::string game_with_moves(int count) {
  std::string sgf = "(;GM[1]SZ[19]";
  for (int i = 0; i < count; ++i) {
    sgf += ';';
    sgf += i % 2 == 0 ? 'B' : 'W';
    sgf += '[';
    sgf += static_cast<char>('a' + i % 19);
    sgf += static_cast<char>('a' + i / 19);
    sgf += ']';
  }
  return sgf + ")";
}

}  // namespace vemu::testing_support
