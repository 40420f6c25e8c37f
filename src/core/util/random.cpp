/*
 * Keeps a single engine, created and seeded from the random device on first use, behind all draws
 * and reseeding.
 */
#include "core/util/random.h"

namespace vemu {

std::mt19937& rng() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

void seed(std::uint32_t value) { rng().seed(value); }

int randint(int low, int high) {
  if (low > high) {
    throw std::invalid_argument("randint: empty range");
  }
  return std::uniform_int_distribution<int>(low, high)(rng());
}

}  // namespace vemu
