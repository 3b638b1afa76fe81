#include "PngEncoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace {

// Per row the better of "none" and "up" by the sum of absolute residuals: Crawlgrid's cell rows
// repeat ("up" makes them zeros) while their runs of equal pixels suit "none"; Astrowhirl's soft
// stars want "up". The other filters cost more time than they save bytes here. libdeflate's level
// 4 gives files no larger than zlib's at level 4; its levels 1 to 7 all cost about the same on
// Crawlgrid's mostly black frames (bench_render), where level 2 and below lose 13 % in size.
constexpr int compressionLevel = 4;
constexpr std::uint8_t filterNone = 0, filterUp = 2;

void putWord(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

void putChunk(std::vector<unsigned char>& out, const char type[4], const unsigned char* data, std::size_t size)
{
    putWord(out, std::uint32_t(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    putWord(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// The magnitude of a residual read as a signed byte, as PNG's filter heuristic counts it.
inline unsigned magnitude(std::uint8_t residual)
{
    return std::min<std::uint8_t>(residual, std::uint8_t(-residual));
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// What an encoding thread keeps between pictures: the compressor's tables (about a megabyte) and
// the buffers of the last picture's size, so that a frame costs neither their set-up nor fresh
// zeroed pages.
struct EncoderScratch {
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor;
    std::vector<std::uint8_t> indices, lines, compressed;
    std::vector<std::uint32_t> palette;
};

EncoderScratch& threadScratch()
{
    thread_local EncoderScratch scratch;
    if (!scratch.compressor) {
        scratch.compressor.reset(libdeflate_alloc_compressor(compressionLevel));
        if (!scratch.compressor)
            throw std::bad_alloc();
    }
    return scratch;
}

}  // namespace

namespace {

// The rows as PNG's filtered scanlines (a filter byte, then the row's residuals) into `lines`,
// each row's `rowBytes` raw bytes made by `makeRow(y, out)`.
template<typename MakeRow>
void filterRows(int height, std::size_t rowBytes, std::vector<std::uint8_t>& lines, MakeRow makeRow)
{
    lines.resize((rowBytes + 1) * std::size_t(height));
    std::vector<std::uint8_t> previous(rowBytes, 0), current(rowBytes);
    std::uint8_t* line = lines.data();
    for (int y = 0; y < height; ++y, line += rowBytes + 1) {
        makeRow(y, current.data());
        // "Up" is written in place as it is weighed; "none" replaces it when it is smaller.
        std::uint8_t* residuals = line + 1;
        unsigned noneSum = 0, upSum = 0;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const auto residual = std::uint8_t(current[i] - previous[i]);
            residuals[i] = residual;
            noneSum += magnitude(current[i]);
            upSum += magnitude(residual);
        }
        const bool useNone = noneSum < upSum;
        line[0] = useNone ? filterNone : filterUp;
        if (useNone)
            std::memcpy(residuals, current.data(), rowBytes);
        previous.swap(current);
    }
}

// The picture as indices into `palette` (its colours in the order first met), when it has at
// most 256 colours: a third of the bytes to compress, for the very same pixels.
bool indexPicture(const QImage& picture, std::vector<std::uint8_t>& indices, std::vector<std::uint32_t>& palette)
{
    palette.clear();
    indices.resize(std::size_t(picture.width()) * std::size_t(picture.height()));
    std::unordered_map<std::uint32_t, std::uint8_t> known;
    std::uint8_t* out = indices.data();
    for (int y = 0; y < picture.height(); ++y) {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        std::uint32_t lastColour = 0;
        std::uint8_t lastIndex = 0;
        bool any = false;
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t colour = pixels[x] & 0xffffff;
            if (!any || colour != lastColour) {
                auto found = known.find(colour);
                if (found == known.end()) {
                    if (palette.size() == 256)
                        return false;
                    found = known.emplace(colour, std::uint8_t(palette.size())).first;
                    palette.push_back(colour);
                }
                lastColour = colour;
                lastIndex = found->second;
                any = true;
            }
            *out++ = lastIndex;
        }
    }
    return true;
}

}  // namespace

void filterScanlines(const QImage& picture, std::vector<std::uint8_t>& lines)
{
    const std::size_t width = std::size_t(picture.width());
    filterRows(picture.height(), width * 3, lines, [&](int y, std::uint8_t* row) {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t pixel = pixels[x];
            row[3 * x] = std::uint8_t(pixel >> 16);
            row[3 * x + 1] = std::uint8_t(pixel >> 8);
            row[3 * x + 2] = std::uint8_t(pixel);
        }
    });
}

std::vector<unsigned char> encodePng(const QImage& picture)
{
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> png(signature, signature + sizeof signature);
    EncoderScratch& scratch = threadScratch();
    const bool indexed = indexPicture(picture, scratch.indices, scratch.palette);
    std::vector<unsigned char> header;
    putWord(header, std::uint32_t(picture.width()));
    putWord(header, std::uint32_t(picture.height()));
    // 8 bits, indexed or RGB, deflate, adaptive filters, no interlace
    header.insert(header.end(), {8, std::uint8_t(indexed ? 3 : 2), 0, 0, 0});
    putChunk(png, "IHDR", header.data(), header.size());
    if (indexed) {
        std::vector<unsigned char> colours;
        for (const std::uint32_t colour : scratch.palette)
            colours.insert(colours.end(),
                           {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)});
        putChunk(png, "PLTE", colours.data(), colours.size());
        const std::size_t width = std::size_t(picture.width());
        filterRows(picture.height(), width, scratch.lines, [&](int y, std::uint8_t* row) {
            std::memcpy(row, scratch.indices.data() + std::size_t(y) * width, width);
        });
    } else {
        filterScanlines(picture, scratch.lines);
    }
    const std::vector<std::uint8_t>& lines = scratch.lines;
    scratch.compressed.resize(libdeflate_zlib_compress_bound(scratch.compressor.get(), lines.size()));
    const std::size_t size = libdeflate_zlib_compress(scratch.compressor.get(), lines.data(), lines.size(),
                                                      scratch.compressed.data(), scratch.compressed.size());
    if (size == 0)
        throw std::runtime_error("PNG encoding: the compressed rows do not fit their bound");
    png.reserve(png.size() + size + 3 * 12);
    putChunk(png, "IDAT", scratch.compressed.data(), size);
    putChunk(png, "IEND", nullptr, 0);
    return png;
}
