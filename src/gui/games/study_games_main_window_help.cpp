// The games window's help window and About box.

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/games/games_help_text.h"
#include "gui/games/study_games_main_window.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

// Shows the games window's help dialog and its About box. The help dialog is modeless: show()
// returns at once, the dialog deletes itself when closed, and a second call opens a second dialog
// because no pointer to it is kept. Its text is fetched by language code from games_help_text,
// passed through reflow_help_text and set as plain text, in English first and again on each click
// of a language button. The About box goes through prompts() and leaves nothing behind.
void StudyGamesMainWindow::_show_help() {
  auto* help = new QDialog(this);
  help->setObjectName("help_window");
  // The dialog is a child of the window, so without this flag each closed help dialog would stay
  // hidden in memory until the window itself is destroyed.
  help->setAttribute(Qt::WA_DeleteOnClose);
  help->setWindowTitle("Vemu Study Games - Help");
  help->setSizeGripEnabled(true);
  help->resize(800, 600);
  auto* layout = new QVBoxLayout(help);

  auto* language_row = new QHBoxLayout;
  language_row->addWidget(new QLabel("Language:", help));
  QPushButton* english = shell::make_button(help, "English", "help_english", 12, true);
  QPushButton* ukrainian = shell::make_button(help, "Українська", "help_ukrainian", 12, true);
  language_row->addWidget(english);
  language_row->addWidget(ukrainian);
  language_row->addStretch(1);
  layout->addLayout(language_row);

  auto* text = new QPlainTextEdit(help);
  text->setObjectName("help_text");
  text->setAccessibleName("User guide");
  text->setReadOnly(true);
  // The guide's paragraphs are joined into long lines that wrap at the window's width.
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text->setFont(shell::named_font("Arial", 10));
  text->document()->setDocumentMargin(10);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text->setPlainText(QString::fromStdString(reflow_help_text(games_help_text("en"))));
  layout->addWidget(text, 1);

  auto* close_row = new QHBoxLayout;
  close_row->addStretch(1);
  QPushButton* close = shell::make_button(help, "Close", "help_close", 15, true);
  close_row->addWidget(close);
  close_row->addStretch(1);
  layout->addLayout(close_row);

  // The text widget is the context object, so the connection ends with it and the captured pointer
  // is not used afterwards. The whole document is replaced, so the reading position is not carried
  // over to the other language.
  connect(english, &QPushButton::clicked, text, [text] {
    text->setPlainText(QString::fromStdString(reflow_help_text(games_help_text("en"))));
  });
  connect(ukrainian, &QPushButton::clicked, text, [text] {
    text->setPlainText(QString::fromStdString(reflow_help_text(games_help_text("uk"))));
  });
  connect(close, &QPushButton::clicked, help, &QDialog::close);
  help->show();
}

// The version is spelled out in this text and also in kTitle, so a new version number has to be
// entered in both places.
void StudyGamesMainWindow::_show_about() {
  prompts().show_info("About",
                      "Vemu Study Games v1.0.0 (Beta)\n"
                      "Professional Game Study Tool\n\n"
                      "Uses spaced repetition and active learning\n"
                      "to help you master professional Go games.\n\n"
                      "Features:\n"
                      "• 4 Study Modes (Full, Guess, Sequential, Spaced Repetition)\n"
                      "• Per-repetition hint configuration\n"
                      "• Game filtering and sorting\n"
                      "• Session tracking and statistics\n"
                      "• Customizable study settings\n"
                      "• Multi-language help (English, Ukrainian)\n\n"
                      "October 2025");
}

}  // namespace vemu
