#pragma once

#include <cstddef>
#include <functional>

namespace saverkit {

// The modules' heap blocks: zero-filled, null on failure (also when count * size overflows).
void* allocZeroed(std::size_t count, std::size_t size);
void freeBlock(void* block);

namespace AllocationForTests {
// While set, an allocation of `bytes` for which the predicate returns true fails.
void failWhen(std::function<bool(std::size_t bytes)> predicate);
void reset();
}

}  // namespace saverkit
