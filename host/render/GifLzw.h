#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// GIF's variable-length LZW codes for 8-bit indices (a minimum code size of 8), as the bytes of
// the image's data sub-blocks (each at most 255 bytes, after its length) and the empty block
// that ends them. Appends to `out`.
void appendGifLzw(const std::uint8_t* indices, std::size_t count, std::vector<std::uint8_t>& out);
