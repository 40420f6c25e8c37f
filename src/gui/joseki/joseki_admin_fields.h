#pragma once

#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;

namespace vemu {

// The fields of the current move that a teacher's panel hosting the joseki screen offers. The
// mode fills them from the tree after every change of position and writes them back through its
// field handlers (_on_quality_changed and the rest). Any of them may be missing: the mode uses
// those that exist. Every text is the move's text in "EN".
struct JosekiAdminFields {
  QPointer<QComboBox> quality;          // move_quality (editable drop-down)
  QPointer<QComboBox> eval;             // position_eval (editable drop-down)
  QPointer<QCheckBox> tenuki;           // possible_tenuki
  QPointer<QCheckBox> shicho;           // shicho_breaker
  QPointer<QComboBox> source;           // the move's source (editable, the known sources listed)
  QPointer<QPlainTextEdit> short_comment;
  QPointer<QPlainTextEdit> full_comment;
  // Reloads the panel's list of known sources; may be empty.
  std::function<void()> load_source_list;
  // Called after the mode filled the fields for a new position; may be empty.
  std::function<void()> after_sync;
};

}  // namespace vemu
