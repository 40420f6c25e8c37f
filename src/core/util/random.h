#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace vemu {

// The one process-wide random engine: hint offsets, game picks and shuffles all draw from it so
// that a test can seed() it and get a repeatable run. (The Zobrist table never uses it.)
std::mt19937& rng();

// Restarts the process-wide engine from `value`.
void seed(std::uint32_t value);

// A uniform integer in the closed range [low, high]; requires low <= high.
int randint(int low, int high);

// A uniformly chosen element; throws std::invalid_argument for an empty vector.
template <typename T>
const T& uniform_choice(const std::vector<T>& items) {
  if (items.empty()) {
    throw std::invalid_argument("cannot choose from an empty sequence");
  }
  return items[static_cast<std::size_t>(randint(0, static_cast<int>(items.size()) - 1))];
}

// Shuffles the range in place with the process-wide engine.
template <typename RandomIt>
void shuffle(RandomIt first, RandomIt last) {
  std::shuffle(first, last, rng());
}

}  // namespace vemu
