#include "PngEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Chosen by measuring frames of both savers at 640x400 and 1080p against Qt's PNG writer
// (libpng's all-filters heuristic at deflate level 6) and libspng's filter choices: per row the
// better of "none" and "up" by the sum of absolute residuals, at deflate level 4, encodes about
// twice as fast as Qt's, for files at most 1.15 times larger. Crawlgrid's cell rows repeat
// ("up" makes them zeros) while their runs of equal pixels suit "none"; Astrowhirl's soft stars
// want "up". The other filters cost more time than they save bytes here.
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
    const uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
    putWord(out, std::uint32_t(crc));
}

// The magnitude of a residual read as a signed byte, as PNG's filter heuristic counts it.
inline unsigned magnitude(std::uint8_t residual)
{
    return std::min<std::uint8_t>(residual, std::uint8_t(-residual));
}

// The image's rows as PNG's filtered scanlines (a filter byte, then the row's residuals),
// compressed as they are made: neither the filtered picture nor a worst-case output buffer is
// ever held whole (at 3840 x 2160 each would be 24 MiB). zlib's output does not depend on how
// its input is handed to it, so the bytes are those of one call over all rows.
std::vector<unsigned char> deflatedRows(const QImage& picture)
{
    z_stream stream{};
    if (deflateInit(&stream, compressionLevel) != Z_OK)
        throw std::runtime_error("PNG encoding: zlib cannot start");
    std::vector<unsigned char> out;
    unsigned char buffer[1 << 16];
    int result = Z_OK;
    auto compress = [&](const std::uint8_t* data, std::size_t size, int flush) {
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = uInt(size);
        do {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, flush);
            if (result == Z_BUF_ERROR && flush == Z_NO_FLUSH)
                result = Z_OK;  // all input taken, nothing to give yet
            out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
        } while (result == Z_OK && (stream.avail_out == 0 || flush == Z_FINISH));
    };
    const std::size_t width = std::size_t(picture.width()), rowBytes = width * 3;
    std::vector<std::uint8_t> previous(rowBytes, 0), current(rowBytes), up(rowBytes), line(rowBytes + 1);
    for (int y = 0; y < picture.height() && result == Z_OK; ++y) {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t pixel = pixels[x];
            current[3 * x] = std::uint8_t(pixel >> 16);
            current[3 * x + 1] = std::uint8_t(pixel >> 8);
            current[3 * x + 2] = std::uint8_t(pixel);
        }
        unsigned noneSum = 0, upSum = 0;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const auto residual = std::uint8_t(current[i] - previous[i]);
            up[i] = residual;
            noneSum += magnitude(current[i]);
            upSum += magnitude(residual);
        }
        const bool useUp = upSum < noneSum;
        line[0] = useUp ? filterUp : filterNone;
        std::memcpy(line.data() + 1, useUp ? up.data() : current.data(), rowBytes);
        compress(line.data(), line.size(), Z_NO_FLUSH);
        previous.swap(current);
    }
    if (result == Z_OK)
        compress(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("PNG encoding: zlib failed");
    return out;
}

}  // namespace

std::vector<unsigned char> encodePng(const QImage& picture)
{
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> png(signature, signature + sizeof signature);
    std::vector<unsigned char> header;
    putWord(header, std::uint32_t(picture.width()));
    putWord(header, std::uint32_t(picture.height()));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
    putChunk(png, "IHDR", header.data(), header.size());
    const std::vector<unsigned char> data = deflatedRows(picture);
    putChunk(png, "IDAT", data.data(), data.size());
    putChunk(png, "IEND", nullptr, 0);
    return png;
}
