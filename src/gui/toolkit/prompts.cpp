/*
 * Shows message boxes and file choosers through Qt, converting between UTF-8 std::string and
 * QString at the border. Callers reach an implementation through prompts(), which picks the one
 * held in the file-wide pointer or falls back to a QtPrompts. File type lists pass through
 * qt_name_filter on their way to the choosers, and a cancelled chooser comes back as an absent or
 * empty result.
 */
#include "gui/toolkit/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <sstream>

namespace vemu {
namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

std::string s(const QString& text) { return text.toStdString(); }

// Null when no window of the application is active; the dialog then opens without a parent.
QWidget* dialog_parent() { return QApplication::activeWindow(); }

// Not owned. Null means that prompts() uses the production object.
Prompts* installed = nullptr;

}  // namespace

std::string qt_name_filter(const std::vector<FileFilter>& filters) {
  std::string result;
  for (const FileFilter& filter : filters) {
    // Reading word by word splits at any run of whitespace, so {"Images", "*.png  *.jpg"} becomes
    // "Images (*.png *.jpg)". Only a word that is exactly "*.*" is widened.
    std::istringstream words(filter.patterns);
    std::string patterns;
    for (std::string word; words >> word;) {
      if (word == "*.*") {
        word = "*";
      }
      patterns += (patterns.empty() ? "" : " ") + word;
    }
    if (!result.empty()) {
      result += ";;";
    }
    result += filter.name + " (" + patterns + ")";
  }
  return result;
}

void QtPrompts::show_info(const std::string& title, const std::string& text) {
  QMessageBox::information(dialog_parent(), q(title), q(text));
}

void QtPrompts::show_warning(const std::string& title, const std::string& text) {
  QMessageBox::warning(dialog_parent(), q(title), q(text));
}

void QtPrompts::show_error(const std::string& title, const std::string& text) {
  QMessageBox::critical(dialog_parent(), q(title), q(text));
}

bool QtPrompts::ask_yes_no(const std::string& title, const std::string& text, QuestionIcon icon) {
  // Any icon value not tested below keeps the question mark.
  QMessageBox::Icon qt_icon = QMessageBox::Question;
  if (icon == QuestionIcon::Information) {
    qt_icon = QMessageBox::Information;
  } else if (icon == QuestionIcon::Warning) {
    qt_icon = QMessageBox::Warning;
  }
  QMessageBox box(qt_icon, q(title), q(text), QMessageBox::Yes | QMessageBox::No, dialog_parent());
  // Enter answers Yes, while Escape or closing the box answers No.
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> QtPrompts::open_file(const std::string& title,
                                                const std::vector<FileFilter>& filters,
                                                const std::string& initial_dir) {
  const QString chosen = QFileDialog::getOpenFileName(dialog_parent(), q(title), q(initial_dir),
                                                      q(qt_name_filter(filters)));
  // Qt reports a cancelled chooser as an empty string, which is turned into an absent value here.
  if (chosen.isEmpty()) {
    return std::nullopt;
  }
  return s(chosen);
}

std::vector<std::string> QtPrompts::open_files(const std::string& title,
                                               const std::vector<FileFilter>& filters,
                                               const std::string& initial_dir) {
  const QStringList chosen = QFileDialog::getOpenFileNames(
      dialog_parent(), q(title), q(initial_dir), q(qt_name_filter(filters)));
  // Cancelling gives an empty list, so the loop adds nothing and the result is empty.
  std::vector<std::string> result;
  for (const QString& file : chosen) {
    result.push_back(s(file));
  }
  return result;
}

std::optional<std::string> QtPrompts::save_file(const std::string& title,
                                                const std::vector<FileFilter>& filters,
                                                const std::string& default_suffix,
                                                const std::string& initial_name) {
  // A dialog object is built here because Qt's static save function has no parameter for a default
  // suffix.
  QFileDialog dialog(dialog_parent(), q(title), q(initial_name), q(qt_name_filter(filters)));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(q(default_suffix));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  // The dialog adds the suffix only to typed names; a name picked another way gets it here.
  QString chosen = dialog.selectedFiles().front();
  // The suffix is whatever follows the last dot: with default "sgf", "game" becomes "game.sgf",
  // while "game.txt" and "game.v2" stay as they are.
  if (!default_suffix.empty() && QFileInfo(chosen).suffix().isEmpty()) {
    chosen += "." + q(default_suffix);
  }
  return s(chosen);
}

std::optional<std::string> QtPrompts::choose_folder(const std::string& title,
                                                    const std::string& initial_dir) {
  const QString chosen =
      QFileDialog::getExistingDirectory(dialog_parent(), q(title), q(initial_dir));
  if (chosen.isEmpty()) {
    return std::nullopt;
  }
  return s(chosen);
}

Prompts& prompts() {
  if (installed != nullptr) {
    return *installed;
  }
  // Built on the first call that finds nothing installed, then kept until the program ends, so
  // references to it stay valid across later installs.
  static QtPrompts production;
  return production;
}

void install_prompts(Prompts* implementation) { installed = implementation; }

// Remembering the previous pointer lets guards nest, provided they are destroyed in reverse order,
// as local variables are.
ScopedPrompts::ScopedPrompts(Prompts& implementation) : previous_(installed) {
  installed = &implementation;
}

ScopedPrompts::~ScopedPrompts() { installed = previous_; }

}  // namespace vemu
