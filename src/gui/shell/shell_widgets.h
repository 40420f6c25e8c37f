#pragma once

#include <QFont>
#include <QString>
#include <functional>
#include <string>

class QAbstractButton;
class QBoxLayout;
class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Small building blocks shared by the windows and dialogs.
namespace vemu::shell {

// The named font `family` ("Arial", "Segoe UI Emoji") at `points`, optionally bold or italic.
QFont named_font(const QString& family, int points, bool bold = false, bool italic = false);

// UTF-8 text to a QString.
QString qs(const std::string& text);

// Gives a button the width of `chars` average characters of its font (at least), as a button
// whose width is counted in characters.
void set_width_in_chars(QAbstractButton* button, int chars);

// A push button showing the given text exactly (an "&" stays visible), with the object name and
// width in characters (0 keeps the natural width), enabled or disabled.
QPushButton* make_button(QWidget* parent, const std::string& text, const QString& object_name,
                         int width_chars, bool enabled);

// A label in grey Arial 16 centred in its space, standing where a board will be drawn.
QLabel* make_board_placeholder(QWidget* parent, const std::string& text);

// The read-only description area of a mode: word-wrapped Arial 10 text with a vertical scroll
// bar, asking for `lines` lines of `chars` characters. Its text is only ever replaced whole.
QPlainTextEdit* make_description_area(QWidget* parent, const QString& object_name, int lines,
                                      int chars);

// Appends to `layout` the right-aligned row of a settings dialog: "Save" (object name "save"),
// which calls `on_save`, and "Cancel" (object name "cancel"), which rejects `dialog`.
void add_save_cancel_row(QDialog* dialog, QBoxLayout* layout, std::function<void()> on_save);

// Destroys everything inside `frame`: its layout at once, and its child widgets, which are
// detached and hidden at once and deleted when control returns to the event loop (so a button may
// clear the frame that holds it from its own click handler). Non-widget children stay.
void clear_frame(QWidget* frame);

}  // namespace vemu::shell
