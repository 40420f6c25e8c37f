/*
 * Finds or creates loggers by name; the lock joins both steps, since spdlog throws when a name is
 * registered twice.
 */
#include "core/util/logging.h"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <mutex>
#include <string>

namespace vemu {

spdlog::logger& log(std::string_view component) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  const std::string name(component);
  if (auto existing = spdlog::get(name)) {
    return *existing;
  }
  return *spdlog::stderr_color_mt(name);
}

}  // namespace vemu
