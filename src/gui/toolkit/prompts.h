#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vemu {

// One entry of a file chooser's type list: a display name and space-separated glob patterns,
// for example {"SGF files", "*.sgf"} or {"All files", "*.*"}.
struct FileFilter {
  std::string name;
  std::string patterns;
};

// The icon of a yes/no question box.
enum class QuestionIcon { Question, Information, Warning };

// Every message box and every file or folder chooser of the interface goes through this
// interface, so windows never call QMessageBox or QFileDialog themselves and tests can answer the
// prompts. Texts and paths are UTF-8. Every call is modal: it returns once the user has answered.
class Prompts {
 public:
  virtual ~Prompts() = default;

  // An information box with an OK button.
  virtual void show_info(const std::string& title, const std::string& text) = 0;
  // A warning box with an OK button.
  virtual void show_warning(const std::string& title, const std::string& text) = 0;
  // An error box with an OK button.
  virtual void show_error(const std::string& title, const std::string& text) = 0;
  // A question box with Yes and No buttons; true for Yes. Closing the box counts as No.
  virtual bool ask_yes_no(const std::string& title, const std::string& text,
                          QuestionIcon icon = QuestionIcon::Question) = 0;

  // A chooser for one existing file; absent when cancelled. `initial_dir` may be empty.
  virtual std::optional<std::string> open_file(const std::string& title,
                                               const std::vector<FileFilter>& filters,
                                               const std::string& initial_dir = {}) = 0;
  // A chooser for several existing files; empty when cancelled.
  virtual std::vector<std::string> open_files(const std::string& title,
                                              const std::vector<FileFilter>& filters,
                                              const std::string& initial_dir = {}) = 0;
  // A chooser for a file to write; absent when cancelled. When the chosen name has no suffix,
  // `default_suffix` (without the dot, may be empty) is appended. `initial_name` may be empty.
  virtual std::optional<std::string> save_file(const std::string& title,
                                               const std::vector<FileFilter>& filters,
                                               const std::string& default_suffix = {},
                                               const std::string& initial_name = {}) = 0;
  // A chooser for an existing folder; absent when cancelled.
  virtual std::optional<std::string> choose_folder(const std::string& title,
                                                   const std::string& initial_dir = {}) = 0;
};

// The production prompts: QMessageBox and QFileDialog, centred over the active window.
class QtPrompts : public Prompts {
 public:
  void show_info(const std::string& title, const std::string& text) override;
  void show_warning(const std::string& title, const std::string& text) override;
  void show_error(const std::string& title, const std::string& text) override;
  bool ask_yes_no(const std::string& title, const std::string& text,
                  QuestionIcon icon = QuestionIcon::Question) override;
  std::optional<std::string> open_file(const std::string& title,
                                       const std::vector<FileFilter>& filters,
                                       const std::string& initial_dir = {}) override;
  std::vector<std::string> open_files(const std::string& title,
                                      const std::vector<FileFilter>& filters,
                                      const std::string& initial_dir = {}) override;
  std::optional<std::string> save_file(const std::string& title,
                                       const std::vector<FileFilter>& filters,
                                       const std::string& default_suffix = {},
                                       const std::string& initial_name = {}) override;
  std::optional<std::string> choose_folder(const std::string& title,
                                           const std::string& initial_dir = {}) override;
};

// The Qt name filter of a chooser's type list: "SGF files (*.sgf);;All files (*.*)". The Tk
// habit "*.*" (every file) is kept as written; Qt matches it against names with a dot only, so
// it is widened to "*".
std::string qt_name_filter(const std::vector<FileFilter>& filters);

// The process-wide prompts every window uses: the installed implementation, or a QtPrompts
// created on first use when none is installed.
Prompts& prompts();

// Installs `implementation` for the whole process (not owned; it must outlive its
// installation). nullptr restores the production prompts.
void install_prompts(Prompts* implementation);

// Installs an implementation for the lifetime of the guard and restores the previous one after.
class ScopedPrompts {
 public:
  explicit ScopedPrompts(Prompts& implementation);
  ~ScopedPrompts();
  ScopedPrompts(const ScopedPrompts&) = delete;
  ScopedPrompts& operator=(const ScopedPrompts&) = delete;

 private:
  Prompts* previous_;
};

}  // namespace vemu
