#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/toolkit/prompts.h"

namespace vemu {

// The kind of one prompt call.
enum class PromptKind { Info, Warning, Error, YesNo, OpenFile, OpenFiles, SaveFile, Folder };

// One recorded prompt call. `text` is the message of a box (empty for choosers); `icon` is
// meaningful for YesNo only; `filters`, `initial` (folder or file name to start from) and
// `default_suffix` for the choosers.
struct PromptCall {
  PromptKind kind;
  std::string title;
  std::string text;
  QuestionIcon icon = QuestionIcon::Question;
  std::vector<FileFilter> filters = {};
  std::string initial = {};
  std::string default_suffix = {};
};

// The test double of Prompts: it shows nothing, records every call in order and returns the
// answers queued for that kind of call, first queued first used. A call whose queue is empty
// gets the cancel answer (No, absent, empty list) and is counted in unanswered(), so a test can
// tell an unexpected prompt from an expected No. Install it with ScopedPrompts.
class ScriptedPrompts : public Prompts {
 public:
  // Queues the answer of the next yes/no question.
  void answer_yes_no(bool yes);
  // Queues the answer of the next open_file call (absent = Cancel).
  void answer_open_file(std::optional<std::string> path);
  // Queues the answer of the next open_files call (empty = Cancel).
  void answer_open_files(std::vector<std::string> paths);
  // Queues the answer of the next save_file call (absent = Cancel).
  void answer_save_file(std::optional<std::string> path);
  // Queues the answer of the next choose_folder call (absent = Cancel).
  void answer_folder(std::optional<std::string> path);

  // Called with each call as it is recorded, before the answer is returned; lets a test look at
  // the state of a window while its prompt is "open".
  void on_call(std::function<void(const PromptCall&)> observer);

  // Every call so far, in order.
  const std::vector<PromptCall>& calls() const { return calls_; }
  // The calls of one kind, in order.
  std::vector<PromptCall> calls_of(PromptKind kind) const;
  // The most recent call; throws std::logic_error when there was none.
  const PromptCall& last() const;
  // How many calls found their answer queue empty.
  int unanswered() const { return unanswered_; }
  // Forgets the recorded calls, the unanswered count and every queued answer.
  void clear();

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

 private:
  void record(PromptCall call);

  template <typename T>
  T take(std::deque<T>& queue, T cancel) {
    if (queue.empty()) {
      ++unanswered_;
      return cancel;
    }
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
  }

  std::vector<PromptCall> calls_;
  std::deque<bool> yes_no_;
  std::deque<std::optional<std::string>> open_file_;
  std::deque<std::vector<std::string>> open_files_;
  std::deque<std::optional<std::string>> save_file_;
  std::deque<std::optional<std::string>> folder_;
  std::function<void(const PromptCall&)> observer_;
  int unanswered_ = 0;
};

}  // namespace vemu
