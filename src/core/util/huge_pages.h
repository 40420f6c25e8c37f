#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace vemu {

namespace huge_pages {

// Buffers from this size on are mapped on their own, in huge pages where the kernel has them.
constexpr std::size_t kThreshold = std::size_t{4} << 20;

// Maps `bytes` of zeroed memory aligned to 2 MiB and asks for transparent huge pages (a hint:
// where they are off, or the kernel has none free, it is ordinary memory). Throws
// std::bad_alloc when the memory cannot be mapped.
void* map(std::size_t bytes);
// Unmaps what map(bytes) returned.
void unmap(void* memory, std::size_t bytes) noexcept;

}  // namespace huge_pages

// An allocator for large buffers that are filled once and then reused, such as those a bulk
// import collects its position index in. Every 4 KiB page of fresh memory costs the kernel a
// page fault when first written, and on virtual machines that fault is slow (13 µs measured on
// the development machine, 0.3 µs per page in huge pages); a buffer from kThreshold on is
// therefore mapped in huge pages. Smaller ones come from the ordinary allocator.
template <class T>
class HugePageAllocator {
 public:
  using value_type = T;

  HugePageAllocator() = default;
  template <class U>
  explicit HugePageAllocator(const HugePageAllocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = count * sizeof(T);
    if (bytes < huge_pages::kThreshold) return std::allocator<T>().allocate(count);
    return static_cast<T*>(huge_pages::map(bytes));
  }

  void deallocate(T* memory, std::size_t count) noexcept {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < huge_pages::kThreshold) {
      std::allocator<T>().deallocate(memory, count);
    } else {
      huge_pages::unmap(memory, bytes);
    }
  }

  friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }
};

}  // namespace vemu
