/*
 * Redraws a single terminal line in place. start() sets the label and the moment that rate and ETA
 * are measured from, so it belongs before the first update(); finish() erases the line so that
 * later output begins on an empty one.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vemu::cli {

// Draws "[####....] n/total  rate games/s  ETA s  label" on one terminal line, at most ten times
// a second; does nothing when disabled (standard output is not a terminal).
class ProgressBar {
 public:
  explicit ProgressBar(bool enabled) : enabled_(enabled) {}

  void start(const std::string& label) {
    label_ = label;
    started_ = Clock::now();
    // Back to the clock's epoch, so the first update() of a new run is not held back by the 100 ms
    // limit.
    last_draw_ = {};
  }

  void update(std::int64_t number, std::int64_t total) {
    if (!enabled_) return;
    const auto now = Clock::now();
    // The final count skips the limit; otherwise the bar could stop short of full.
    if (number != total && now - last_draw_ < std::chrono::milliseconds(100)) return;
    last_draw_ = now;
    const double elapsed = std::chrono::duration<double>(now - started_).count();
    // 50 of 200 after 10 s gives 5 games/s and an ETA of 30 s.
    const double rate = elapsed > 0 ? static_cast<double>(number) / elapsed : 0.0;
    const double eta = rate > 0 ? static_cast<double>(total - number) / rate : 0.0;
    constexpr int kWidth = 30;
    // Rounded down: 50 of 200 fills 7 of 30 places. A total of zero shows a full bar instead of
    // dividing by zero.
    const int filled =
        total > 0
            ? static_cast<int>(static_cast<double>(number) / static_cast<double>(total) * kWidth)
            : kWidth;
    std::string bar(static_cast<std::size_t>(std::min(filled, kWidth)), '#');
    bar.resize(kWidth, '.');
    std::fprintf(stdout, "\r\033[K[%s] %lld/%lld  %.0f games/s  ETA %.0fs  %s", bar.c_str(),
                 static_cast<long long>(number), static_cast<long long>(total), rate, eta,
                 label_.c_str());
    std::fflush(stdout);
  }

  void finish() {
    if (!enabled_) return;
    std::fprintf(stdout, "\r\033[K");
    std::fflush(stdout);
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  std::string label_;
  Clock::time_point started_;
  Clock::time_point last_draw_;
};

}  // namespace vemu::cli
