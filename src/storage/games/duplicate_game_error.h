#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vemu {

// Raised by GamesDatabase::add_game when a stored game has the same move digest. what() is
// "DUPLICATE_FOUND:" followed by the decimal Game_ID of the stored game; callers recognise the
// error by that prefix or by this type.
class DuplicateGameError : public std::invalid_argument {
 public:
  static constexpr const char* kPrefix = "DUPLICATE_FOUND:";

  explicit DuplicateGameError(std::int64_t existing_game_id)
      : std::invalid_argument(kPrefix + std::to_string(existing_game_id)),
        existing_game_id_(existing_game_id) {}

  // The Game_ID of the game already stored.
  std::int64_t existing_game_id() const { return existing_game_id_; }

 private:
  std::int64_t existing_game_id_;
};

}  // namespace vemu
