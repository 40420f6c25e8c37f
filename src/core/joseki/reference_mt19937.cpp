/*
 * Generates the MT19937 sequence from a key of 32-bit words. Construction fills the state from a
 * fixed seed, then mixes the key into it, and leaves the read index at the end, so the first draw
 * renews the whole block before a word is read. The arithmetic relies on unsigned 32-bit
 * wraparound.
 */
#include "core/joseki/reference_mt19937.h"

#include <algorithm>
#include <stdexcept>

namespace vemu {

namespace {
constexpr std::uint32_t kMatrixA = 0x9908b0dfU;
constexpr std::uint32_t kUpperMask = 0x80000000U;
constexpr std::uint32_t kLowerMask = 0x7fffffffU;
}  // namespace

ReferenceMt19937::ReferenceMt19937(std::span<const std::uint32_t> key) {
  if (key.empty()) {
    throw std::invalid_argument("MT19937 array seeding needs at least one key word");
  }
  init_by_array(key);
}

void ReferenceMt19937::init_genrand(std::uint32_t seed) {
  mt_[0] = seed;
  for (int i = 1; i < kN; ++i) {
    mt_[i] = 1812433253U * (mt_[i - 1] ^ (mt_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
  }
  mti_ = kN;
}

void ReferenceMt19937::init_by_array(std::span<const std::uint32_t> key) {
  init_genrand(19650218U);
  const int key_length = static_cast<int>(key.size());
  int i = 1;
  int j = 0;
  // Running for the longer of 624 and the key length uses every key word at least once and reaches
  // each state word from 1 on.
  for (int k = std::max(kN, key_length); k > 0; --k) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1664525U)) + key[j] +
             static_cast<std::uint32_t>(j);
    ++i;
    ++j;
    if (i >= kN) {
      // Each step reads the word before it, so the index restarts at 1 and word 0 takes over the
      // last word.
      mt_[0] = mt_[kN - 1];
      i = 1;
    }
    if (j >= key_length) j = 0;
  }
  for (int k = kN - 1; k > 0; --k) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1566083941U)) -
             static_cast<std::uint32_t>(i);
    ++i;
    if (i >= kN) {
      mt_[0] = mt_[kN - 1];
      i = 1;
    }
  }
  // Keeps the state from being all zero, which would yield only zeros.
  mt_[0] = 0x80000000U;
}

void ReferenceMt19937::twist() {
  for (int k = 0; k < kN; ++k) {
    const std::uint32_t y = (mt_[k] & kUpperMask) | (mt_[(k + 1) % kN] & kLowerMask);
    // Works in place: from k = 227 on, (k + 397) % 624 is a word already renewed in this pass.
    mt_[k] = mt_[(k + kM) % kN] ^ (y >> 1) ^ ((y & 1U) != 0 ? kMatrixA : 0U);
  }
  mti_ = 0;
}

std::uint32_t ReferenceMt19937::next_u32() {
  if (mti_ >= kN) twist();
  std::uint32_t y = mt_[mti_++];
  y ^= (y >> 11);
  y ^= (y << 7) & 0x9d2c5680U;
  y ^= (y << 15) & 0xefc60000U;
  y ^= (y >> 18);
  return y;
}

}  // namespace vemu
