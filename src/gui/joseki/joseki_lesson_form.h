#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/joseki/joseki_move.h"
#include "storage/lessons/lessons_database.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace vemu {

// What the lesson form needs from the joseki screen it records on.
struct LessonFormHost {
  // The moves played on the joseki board (stored coordinates, passes included).
  std::function<std::vector<JosekiMove>()> moves;
  // The evaluation the joseki tree stores for the position of these moves, absent when the
  // tree does not hold it. May throw on a database error.
  std::function<std::optional<std::string>(const std::vector<JosekiMove>&)> stored_eval;
  // Switches the screen's teacher input on or off.
  std::function<void(bool)> set_teacher_input;
};

// "Create New Lesson" / "Edit Lesson": the teacher composes a lesson by playing its variations on
// the joseki board and adding each with "➕ Add Current".
//
// The form is a window of its own (not modal) over `parent`. It switches the screen's teacher
// input on when it opens and off when it closes, whether by Save, Cancel or the close button.
// "💾 Save" requires a title that is not blank and at least one variation; it creates the lesson
// with `creator` (an edited lesson keeps its own), or replaces the edited one, shows "Success",
// closes and calls `refresh`. A failed save shows "Error" / "Failed to save lesson:" and the
// error, and the form stays open. Variations loaded from a lesson keep their comment, move
// comments and side flag through the form, which does not show them.
//
// The form deletes itself when closed. `db` must outlive it. Tests find the controls by object
// name and call the button handlers directly.
class JosekiLessonForm : public QWidget {
 public:
  JosekiLessonForm(QWidget* parent, LessonsDatabase& db, std::optional<LessonRecord> lesson,
                   std::string creator, const std::vector<std::string>& difficulty_levels,
                   const std::vector<std::string>& categories, std::function<void()> refresh,
                   LessonFormHost host);
  ~JosekiLessonForm() override;

  void _add_current();
  void _remove_selected();
  void _save();
  void _cancel();

  // The variations of the form, in list order.
  const std::vector<LessonVariation>& variations() const { return variations_; }
  // The id of the edited lesson; absent for a new one.
  std::optional<std::int64_t> lesson_id() const { return lesson_id_; }

  // "1. [even] B(P,4) → W(Q,6)": the variation's number, evaluation and moves.
  static std::string variation_line(int number, const LessonVariation& variation);
  // The moves of a variation joined by " → ", each as colour + "(" + column letter + "," + row
  // + ")" with column 1 written "A" (no letter skipped); a move off the board (a pass) is
  // written colour + "(pass)".
  static std::string moves_text(const std::vector<VariationMove>& moves);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void _build(const std::vector<std::string>& difficulty_levels,
              const std::vector<std::string>& categories);
  void _fill(const LessonRecord& lesson);
  void _renumber();
  // Switches the teacher input off (once) and closes the window.
  void _finish();

  LessonsDatabase& db_;
  std::optional<std::int64_t> lesson_id_;
  std::string creator_;
  std::function<void()> refresh_;
  LessonFormHost host_;
  std::vector<LessonVariation> variations_;
  bool finished_ = false;

  QLineEdit* title_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QComboBox* difficulty_ = nullptr;
  QComboBox* category_ = nullptr;
  QLineEdit* tags_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  QListWidget* variation_list_ = nullptr;
};

}  // namespace vemu
