#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vemu {

// The 32-bit Mersenne Twister MT19937 with the array seeding of its published reference
// implementation (init_by_array). std::mt19937 cannot stand in for it: its seed_seq seeding
// yields a different state, and the Zobrist table stored in joseki databases depends on the exact
// reference sequence.
class ReferenceMt19937 {
 public:
  // Seeds the generator from the given key words, exactly as the reference init_by_array does.
  // The key must not be empty.
  explicit ReferenceMt19937(std::span<const std::uint32_t> key);

  // Returns the next 32-bit output of the generator.
  std::uint32_t next_u32();

 private:
  static constexpr int kN = 624;
  static constexpr int kM = 397;

  void init_genrand(std::uint32_t seed);
  void init_by_array(std::span<const std::uint32_t> key);
  void twist();

  std::array<std::uint32_t, kN> mt_{};
  int mti_ = kN + 1;
};

}  // namespace vemu
