#pragma once

#include <chrono>
#include <string>

namespace vemu {

// The source of the current time. Stores and controllers take a Clock so that tests can move
// time across day boundaries; production code uses default_clock().
class Clock {
 public:
  using time_point = std::chrono::system_clock::time_point;

  virtual ~Clock() = default;
  virtual time_point now() const = 0;

  // The local calendar date of now() as "YYYY-MM-DD".
  std::string today() const;
};

// The real wall clock.
class SystemClock final : public Clock {
 public:
  time_point now() const override { return std::chrono::system_clock::now(); }
};

// A clock that only moves when told to; for tests.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(time_point start = {}) : now_(start) {}
  time_point now() const override { return now_; }
  void set(time_point t) { now_ = t; }
  void advance(std::chrono::microseconds d) { now_ += d; }

 private:
  time_point now_;
};

// The process-wide system clock.
const Clock& default_clock();

// The local calendar date of `t` as "YYYY-MM-DD".
std::string local_date(Clock::time_point t);

}  // namespace vemu
