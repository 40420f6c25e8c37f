#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/board/board_grid.h"

namespace vemu {

// A bounded undo/redo history of snapshots with a cursor. Snapshots may be any copyable value;
// the default is a board grid.
template <typename Snapshot = BoardGrid>
class BoardState {
 public:
  // Keeps at most `max_history` snapshots; throws std::invalid_argument when it is below 1.
  explicit BoardState(int max_history = 50) : max_history_(max_history) {
    if (max_history < 1) throw std::invalid_argument("max_history must be at least 1");
  }

  // Discards every entry after the cursor, appends `snapshot` and puts the cursor on it; when
  // more than max_history entries remain, only the newest max_history stay.
  void save_state(Snapshot snapshot) {
    history_.resize(static_cast<std::size_t>(history_position_ + 1));
    history_.push_back(std::move(snapshot));
    const auto limit = static_cast<std::size_t>(max_history_);
    if (history_.size() > limit) {
      history_.erase(history_.begin(),
                     history_.begin() + static_cast<std::ptrdiff_t>(history_.size() - limit));
    }
    history_position_ = static_cast<int>(history_.size()) - 1;
  }

  // True when the cursor is past the first entry.
  bool can_undo() const { return history_position_ > 0; }
  // True when the cursor is before the last entry.
  bool can_redo() const { return history_position_ < static_cast<int>(history_.size()) - 1; }

  // Moves the cursor back / forward one and returns that snapshot; absent when not possible.
  std::optional<Snapshot> undo() {
    if (!can_undo()) return std::nullopt;
    --history_position_;
    return history_[static_cast<std::size_t>(history_position_)];
  }
  std::optional<Snapshot> redo() {
    if (!can_redo()) return std::nullopt;
    ++history_position_;
    return history_[static_cast<std::size_t>(history_position_)];
  }

  const std::vector<Snapshot>& history() const { return history_; }
  // The cursor: the index of the current entry, -1 when the history is empty.
  int history_position() const { return history_position_; }
  int max_history() const { return max_history_; }

 private:
  std::vector<Snapshot> history_;
  int history_position_ = -1;
  int max_history_;
};

}  // namespace vemu
