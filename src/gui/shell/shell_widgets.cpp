/*
 * Makes ready-styled fonts, buttons, labels and text areas, and empties a frame so that it can be
 * filled again. The functions share no state: a widget they make belongs to the parent passed in,
 * which deletes it, so callers can hold plain pointers. Widths counted in characters become pixels
 * through the font in force when they are measured, so a font has to be set before the measuring.
 */
#include "gui/shell/shell_widgets.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

namespace vemu::shell {
namespace {

// A text area whose preferred size is counted in lines and characters of its font.
class SizedTextArea : public QPlainTextEdit {
 public:
  SizedTextArea(QWidget* parent, int lines, int chars)
      : QPlainTextEdit(parent), lines_(lines), chars_(chars) {}

  // Converts the counts to pixels each time Qt asks, so a font set after construction still
  // counts. With 40 characters averaging 6 pixels, 10 lines of 15 and a frame width of 1, the
  // extra is 2 * 1 + 8 = 10, giving a height of 160 and a width of 250 plus the scroll bar.
  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    const int frame = 2 * frameWidth() + 8;
    return {metrics.averageCharWidth() * chars_ + frame + verticalScrollBar()->sizeHint().width(),
            metrics.lineSpacing() * lines_ + frame};
  }

 private:
  int lines_;
  int chars_;
};

}  // namespace

QFont named_font(const QString& family, int points, bool bold, bool italic) {
  QFont font(family, points);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

void set_width_in_chars(QAbstractButton* button, int chars) {
  const QFontMetrics metrics(button->font());
  const int wanted = metrics.averageCharWidth() * chars + 12;
  // The label's own minimum wins over the character count, so a long text isn't cut: 20 characters
  // of 7 pixels ask for 152, but a button that needs 170 gets 170.
  button->setMinimumWidth(std::max(wanted, button->minimumSizeHint().width()));
}

QPushButton* make_button(QWidget* parent, const std::string& text, const QString& object_name,
                         int width_chars, bool enabled) {
  // A lone "&" would mark a keyboard mnemonic and vanish from the label; "&&" shows it.
  auto* button = new QPushButton(qs(text).replace('&', "&&"), parent);
  button->setObjectName(object_name);
  if (width_chars > 0) {
    set_width_in_chars(button, width_chars);
  }
  button->setEnabled(enabled);
  return button;
}

QLabel* make_board_placeholder(QWidget* parent, const std::string& text) {
  auto* label = new QLabel(qs(text), parent);
  label->setFont(named_font("Arial", 16));
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet("color: gray;");
  label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return label;
}

QPlainTextEdit* make_description_area(QWidget* parent, const QString& object_name, int lines,
                                      int chars) {
  auto* area = new SizedTextArea(parent, lines, chars);
  area->setObjectName(object_name);
  area->setFont(named_font("Arial", 10));
  area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Breaking inside a word that is wider than the area keeps the text from needing sideways
  // scrolling.
  area->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  area->setReadOnly(true);
  return area;
}

void clear_frame(QWidget* frame) {
  // A widget accepts one layout, so the old one must go before a caller can install another.
  // Deleting a layout leaves its widgets alive, which is why the loop follows; deeper descendants
  // go with their direct parent.
  delete frame->layout();
  for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->hide();
    child->setParent(nullptr);
    child->deleteLater();
  }
}

// Saving doesn't close the dialog by itself: `on_save` has to do that when the input is accepted.
// Using the dialog as the connection's context drops the callback when the dialog is destroyed.
void add_save_cancel_row(QDialog* dialog, QBoxLayout* layout, std::function<void()> on_save) {
  auto* buttons = new QHBoxLayout;
  auto* save_button = new QPushButton(QStringLiteral("Save"), dialog);
  auto* cancel_button = new QPushButton(QStringLiteral("Cancel"), dialog);
  save_button->setObjectName(QStringLiteral("save"));
  cancel_button->setObjectName(QStringLiteral("cancel"));
  buttons->addStretch(1);
  buttons->addWidget(save_button);
  buttons->addWidget(cancel_button);
  layout->addLayout(buttons);
  QObject::connect(save_button, &QPushButton::clicked, dialog, std::move(on_save));
  QObject::connect(cancel_button, &QPushButton::clicked, dialog, &QDialog::reject);
}

}  // namespace vemu::shell
