#pragma once

#include <QObject>
#include <QPointer>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class QPlainTextEdit;
class QWidget;

namespace vemu {

// The announced fuseki study area: a panel of category buttons, a description area whose text
// follows the chosen category, and a disabled board area. It has no board, database or stored
// state. The object is a child of its parent frame, so destroying the frame destroys the mode.
class FusekiMode : public QObject {
  Q_OBJECT

 public:
  // Builds the panel inside `parent_frame` (which must have no layout yet) and logs
  // "FusekiMode initialized". `settings` is kept but not read.
  FusekiMode(QWidget* parent_frame, nlohmann::json settings = nlohmann::json::object());

  // Destroys every widget in the parent frame and logs "FusekiMode destroyed".
  void destroy();

  // Shows the text of the category `label` in the description area and logs
  // "Category selected: " with the label.
  void _show_category(const std::string& label);

  // The nine category labels, top to bottom.
  static const std::vector<std::string>& category_labels();
  // The text the description area holds when the mode opens.
  static std::string welcome_text();
  // The description of the category `label`.
  static std::string category_text(const std::string& label);

  QPlainTextEdit* description() const { return description_; }
  QWidget* board_frame() const { return board_frame_; }
  const nlohmann::json& settings() const { return settings_; }
  // The pattern list (empty until a pattern database exists), the shown pattern and its index.
  const std::vector<std::string>& fuseki_patterns() const { return fuseki_patterns_; }
  const std::optional<std::string>& current_pattern() const { return current_pattern_; }
  int current_index() const { return current_index_; }

 private:
  void _build();

  QPointer<QWidget> parent_frame_;
  nlohmann::json settings_;
  std::vector<std::string> fuseki_patterns_;
  std::optional<std::string> current_pattern_;
  int current_index_ = 0;
  QPlainTextEdit* description_ = nullptr;
  QWidget* board_frame_ = nullptr;
};

}  // namespace vemu
