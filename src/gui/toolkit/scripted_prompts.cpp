/*
 * Turns each prompt into a recorded call and a scripted answer instead of a dialog. The answer_
 * methods fill one queue per kind of answer; a prompt method first passes a PromptCall to
 * record(), which stores it and runs the observer, and then take() pops the front of the matching
 * queue or returns the cancel value. Message boxes return nothing and stop after recording. An
 * answer must be queued before take() runs, at the latest from inside the observer.
 */
#include "gui/toolkit/scripted_prompts.h"

#include <stdexcept>
#include <utility>

namespace vemu {

void ScriptedPrompts::answer_yes_no(bool yes) { yes_no_.push_back(yes); }

void ScriptedPrompts::answer_open_file(std::optional<std::string> path) {
  open_file_.push_back(std::move(path));
}

void ScriptedPrompts::answer_open_files(std::vector<std::string> paths) {
  open_files_.push_back(std::move(paths));
}

void ScriptedPrompts::answer_save_file(std::optional<std::string> path) {
  save_file_.push_back(std::move(path));
}

void ScriptedPrompts::answer_folder(std::optional<std::string> path) {
  folder_.push_back(std::move(path));
}

void ScriptedPrompts::on_call(std::function<void(const PromptCall&)> observer) {
  observer_ = std::move(observer);
}

// Returns copies, so the result outlives later prompts and clear(), unlike the reference from
// last().
std::vector<PromptCall> ScriptedPrompts::calls_of(PromptKind kind) const {
  std::vector<PromptCall> result;
  for (const PromptCall& call : calls_) {
    if (call.kind == kind) {
      result.push_back(call);
    }
  }
  return result;
}

const PromptCall& ScriptedPrompts::last() const {
  if (calls_.empty()) {
    throw std::logic_error("ScriptedPrompts: no prompt was shown");
  }
  return calls_.back();
}

// The observer stays installed, so calls made after clear() still reach it.
void ScriptedPrompts::clear() {
  calls_.clear();
  yes_no_.clear();
  open_file_.clear();
  open_files_.clear();
  save_file_.clear();
  folder_.clear();
  unanswered_ = 0;
}

void ScriptedPrompts::record(PromptCall call) {
  calls_.push_back(std::move(call));
  // The call is stored first, so the observer already finds it in calls() and last(). It receives
  // a reference into calls_, which a further recorded call or clear() may invalidate.
  if (observer_) {
    observer_(calls_.back());
  }
}

void ScriptedPrompts::show_info(const std::string& title, const std::string& text) {
  record({PromptKind::Info, title, text, QuestionIcon::Question});
}

void ScriptedPrompts::show_warning(const std::string& title, const std::string& text) {
  record({PromptKind::Warning, title, text, QuestionIcon::Question});
}

void ScriptedPrompts::show_error(const std::string& title, const std::string& text) {
  record({PromptKind::Error, title, text, QuestionIcon::Question});
}

bool ScriptedPrompts::ask_yes_no(const std::string& title, const std::string& text,
                                 QuestionIcon icon) {
  record({PromptKind::YesNo, title, text, icon, {}});
  // With a single queued true, the first question returns true; a second finds the queue empty,
  // returns false and raises unanswered() to 1.
  return take(yes_no_, false);
}

std::optional<std::string> ScriptedPrompts::open_file(const std::string& title,
                                                      const std::vector<FileFilter>& filters,
                                                      const std::string& initial_dir) {
  record({PromptKind::OpenFile, title, {}, QuestionIcon::Question, filters, initial_dir});
  return take(open_file_, std::optional<std::string>());
}

std::vector<std::string> ScriptedPrompts::open_files(const std::string& title,
                                                     const std::vector<FileFilter>& filters,
                                                     const std::string& initial_dir) {
  record({PromptKind::OpenFiles, title, {}, QuestionIcon::Question, filters, initial_dir});
  return take(open_files_, std::vector<std::string>());
}

std::optional<std::string> ScriptedPrompts::save_file(const std::string& title,
                                                      const std::vector<FileFilter>& filters,
                                                      const std::string& default_suffix,
                                                      const std::string& initial_name) {
  // The aggregate is filled by position: initial_name goes to `initial` and default_suffix to the
  // last field, the reverse of their order in the parameter list.
  record({PromptKind::SaveFile,
          title,
          {},
          QuestionIcon::Question,
          filters,
          initial_name,
          default_suffix});
  return take(save_file_, std::optional<std::string>());
}

std::optional<std::string> ScriptedPrompts::choose_folder(const std::string& title,
                                                          const std::string& initial_dir) {
  record({PromptKind::Folder, title, {}, QuestionIcon::Question, {}, initial_dir});
  return take(folder_, std::optional<std::string>());
}

}  // namespace vemu
