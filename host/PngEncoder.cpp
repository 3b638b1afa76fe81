/*
 * Encodes a picture as an 8-bit RGB PNG in memory. encodePng sets the options and header on a
 * libspng context, has rgbRows pack the pixels, encodes them in one call and copies out the
 * finished bytes. Each libspng status goes through check, which turns an error into an exception,
 * while the smart pointers free the context and the buffer.
 */
#include "PngEncoder.h"

#include <spng.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Chosen by measuring 1080p frames of both savers: the "up" filter alone at deflate level 4
// encodes two to three times faster than the all-filters heuristic at the default level 6, for
// files at most 1.5 times larger (Crawlgrid's flat cells about 1.4, Astrowhirl's stars 1.1).
constexpr int filterChoice = SPNG_FILTER_CHOICE_UP;
constexpr int compressionLevel = 4;

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

void check(int error)
{
    if (error != 0)
        throw std::runtime_error(std::string("PNG encoding: ") + spng_strerror(error));
}

// Needs 32-bit pixels with red, green and blue in the low three bytes: 0xff102030 becomes 10 20
// 30, and the top byte is dropped.
std::vector<unsigned char> rgbRows(const QImage& picture)
{
    const int width = picture.width(), height = picture.height();
    // Widened to size_t before multiplying, so that a large picture does not overflow int.
    std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
    unsigned char* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        for (int x = 0; x < width; ++x, out += 3) {
            const std::uint32_t pixel = row[x];
            out[0] = std::uint8_t(pixel >> 16);
            out[1] = std::uint8_t(pixel >> 8);
            out[2] = std::uint8_t(pixel);
        }
    }
    return rgb;
}

}  // namespace

std::vector<unsigned char> encodePng(const QImage& picture)
{
    std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context)
        throw std::bad_alloc();
    // Zeroed, which leaves the fields not set below at their standard values, among them no
    // interlacing.
    spng_ihdr header{};
    header.width = std::uint32_t(picture.width());
    header.height = std::uint32_t(picture.height());
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    check(spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1));
    check(spng_set_option(context.get(), SPNG_FILTER_CHOICE, filterChoice));
    check(spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, compressionLevel));
    check(spng_set_ihdr(context.get(), &header));
    const std::vector<unsigned char> rgb = rgbRows(picture);
    // SPNG_FMT_PNG says that the data already has the header's layout, so its size must be width *
    // height * 3; finalizing also writes the closing chunk.
    check(spng_encode_image(context.get(), rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE));
    int error = 0;
    std::size_t length = 0;
    // The caller owns the buffer libspng hands over and must release it with free, hence the
    // deleter.
    std::unique_ptr<void, decltype(&std::free)> bytes(spng_get_png_buffer(context.get(), &length, &error), &std::free);
    check(error);
    const auto* begin = static_cast<const unsigned char*>(bytes.get());
    return std::vector<unsigned char>(begin, begin + length);
}
