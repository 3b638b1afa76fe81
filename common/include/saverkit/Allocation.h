#pragma once

#include <cstddef>

namespace saverkit {

// The modules' heap blocks: zero-filled, null on failure (also when count * size overflows).
void* allocZeroed(std::size_t count, std::size_t size);
void freeBlock(void* block);

}  // namespace saverkit
