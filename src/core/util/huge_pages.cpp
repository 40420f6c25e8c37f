/*
 * Maps large anonymous buffers on 2 MiB boundaries and releases them. unmap repeats the rounding
 * done by map, so it needs the same byte count.
 */
#include "core/util/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace vemu::huge_pages {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// The mask works because the page size is a power of two: 3 MiB becomes 4 MiB.
std::size_t rounded(std::size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void* map(std::size_t bytes) {
  const std::size_t size = rounded(bytes);
  // A count near the type's maximum wraps to a smaller value.
  if (size < bytes) throw std::bad_alloc();
  // One huge page more than needed, so that an aligned start lies inside; the rest goes back.
  void* raw =
      ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  if (aligned > start) ::munmap(raw, aligned - start);
  // A start 1 MiB past a boundary leaves 1 MiB at each end; an aligned start leaves 2 MiB here.
  const std::size_t tail = kHugePage - (aligned - start);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  void* memory = reinterpret_cast<void*>(aligned);
  ::madvise(memory, size, MADV_HUGEPAGE);
  return memory;
}

void unmap(void* memory, std::size_t bytes) noexcept { ::munmap(memory, rounded(bytes)); }

}  // namespace vemu::huge_pages
