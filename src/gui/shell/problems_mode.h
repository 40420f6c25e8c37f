#pragma once

#include <QObject>
#include <QPointer>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace vemu {

// The announced problem-solving area: difficulty levels whose choice changes the description,
// disabled problem types and board controls, and session statistics that stay at zero. It has
// no board, database or stored state. The object is a child of its parent frame, so destroying
// the frame destroys the mode.
class ProblemsMode : public QObject {
  Q_OBJECT

 public:
  // Builds the panel inside `parent_frame` (which must have no layout yet) and logs
  // "ProblemsMode initialized". `settings` is kept but not read.
  ProblemsMode(QWidget* parent_frame, nlohmann::json settings = nlohmann::json::object());

  // Destroys every widget in the parent frame and logs "ProblemsMode destroyed".
  void destroy();

  // Makes `difficulty` (a value such as "Dan") current, shows its description and logs
  // "Difficulty changed to: " with the value.
  void _on_difficulty_changed(const std::string& difficulty);

  // The six difficulty levels as (radio button label, value), in order.
  static const std::vector<std::pair<std::string, std::string>>& difficulty_levels();
  // The text the description area holds when the mode opens.
  static std::string welcome_text();
  // The description of the difficulty value `difficulty`.
  static std::string difficulty_text(const std::string& difficulty);
  // The session statistics text for the given counts.
  static std::string statistics_text(int solved, int attempts);

  QPlainTextEdit* description() const { return description_; }
  QLabel* statistics_label() const { return statistics_label_; }
  QWidget* board_frame() const { return board_frame_; }
  const std::string& current_difficulty() const { return current_difficulty_; }
  const nlohmann::json& settings() const { return settings_; }
  const std::vector<std::string>& problems() const { return problems_; }
  const std::optional<std::string>& current_problem() const { return current_problem_; }
  int attempts() const { return attempts_; }
  int solved_count() const { return solved_count_; }

 private:
  void _build();
  void _build_left(QWidget* column);
  void _build_right(QWidget* column);

  QPointer<QWidget> parent_frame_;
  nlohmann::json settings_;
  std::vector<std::string> problems_;
  std::optional<std::string> current_problem_;
  std::string current_difficulty_ = "Beginner";
  int attempts_ = 0;
  int solved_count_ = 0;
  QPlainTextEdit* description_ = nullptr;
  QWidget* board_frame_ = nullptr;
  QButtonGroup* difficulty_group_ = nullptr;
  QLabel* statistics_label_ = nullptr;
};

}  // namespace vemu
