#include "GifLzw.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr unsigned clearCode = 256, endCode = 257, firstFree = 258, codeLimit = 4096;
constexpr int maxBits = 12;

int bitLength(unsigned value)
{
    int bits = 0;
    for (; value != 0; value >>= 1)
        ++bits;
    return bits;
}

// Bits, least significant first, into sub-blocks of up to 255 bytes.
class BlockBits {
public:
    explicit BlockBits(std::vector<std::uint8_t>& out) : out_(out) {}

    void put(unsigned code, int bits)
    {
        pending_ |= std::uint32_t(code) << pendingBits_;
        pendingBits_ += bits;
        while (pendingBits_ >= 8) {
            putByte(std::uint8_t(pending_));
            pending_ >>= 8;
            pendingBits_ -= 8;
        }
    }

    void finish()
    {
        if (pendingBits_ > 0)
            putByte(std::uint8_t(pending_));
        if (block_ > 0)
            out_[blockStart_] = std::uint8_t(block_);
        out_.push_back(0);
    }

private:
    void putByte(std::uint8_t byte)
    {
        if (block_ == 0) {
            blockStart_ = out_.size();
            out_.push_back(0);  // the length, set when the block is full or at the end
        }
        out_.push_back(byte);
        if (++block_ == 255) {
            out_[blockStart_] = 255;
            block_ = 0;
        }
    }

    std::vector<std::uint8_t>& out_;
    std::uint32_t pending_ = 0;
    int pendingBits_ = 0;
    std::size_t blockStart_ = 0;
    unsigned block_ = 0;
};

// The strings made so far, as (prefix code, next index) -> code in an open-addressed table.
// Entries of an earlier generation count as empty, so a clear costs nothing.
class Dictionary {
public:
    // The code of prefix + index, or 0 (never a string's code) when there is none; `slot` is
    // where it goes if it is added.
    unsigned find(unsigned prefix, std::uint8_t index, std::size_t& slot) const
    {
        const std::uint32_t key = prefix << 8 | index;
        for (slot = (key * 2654435761u) >> (32 - tableBits);; slot = (slot + 1) & (tableSize - 1)) {
            const Entry& entry = entries_[slot];
            if (entry.generation != generation_)
                return 0;
            if (entry.key == key)
                return entry.code;
        }
    }
    void add(std::size_t slot, unsigned prefix, std::uint8_t index, unsigned code)
    {
        entries_[slot] = {prefix << 8 | index, std::uint16_t(code), generation_};
    }
    void clear() { ++generation_; }

private:
    static constexpr int tableBits = 13;  // twice the codes there can be
    static constexpr std::size_t tableSize = std::size_t(1) << tableBits;
    struct Entry {
        std::uint32_t key = 0;
        std::uint16_t code = 0;
        std::uint32_t generation = 0;
    };
    std::array<Entry, tableSize> entries_{};
    std::uint32_t generation_ = 1;
};

}  // namespace

void appendGifLzw(const std::uint8_t* indices, std::size_t count, std::vector<std::uint8_t>& out)
{
    out.push_back(8);  // minimum code size
    BlockBits bits(out);
    auto dictionary = std::make_unique<Dictionary>();
    // A decoder adds each string one code later than the encoder does, so it reads a code at
    // the width of one code fewer than the encoder has made.
    unsigned next = firstFree;
    auto width = [&] { return std::min(bitLength(next - 1), maxBits); };
    bits.put(clearCode, 9);
    if (count > 0) {
        unsigned prefix = indices[0];
        for (std::size_t i = 1; i < count; ++i) {
            std::size_t slot = 0;
            if (const unsigned code = dictionary->find(prefix, indices[i], slot)) {
                prefix = code;
                continue;
            }
            bits.put(prefix, width());
            if (next < codeLimit) {
                dictionary->add(slot, prefix, indices[i], next++);
            } else {
                bits.put(clearCode, width());
                dictionary->clear();
                next = firstFree;
            }
            prefix = indices[i];
        }
        bits.put(prefix, width());
    }
    // The end code comes after the decoder has caught up with the last string.
    bits.put(endCode, std::min(bitLength(next), maxBits));
    bits.finish();
}
