// The encoders behind `render`: PNG files that decode to the very pixels, and GIFs that keep a
// picture's own colours exactly while they fit, in one palette, each frame holding what changed.
#include "HostError.h"
#include "TempDir.h"
#include "render/GifWriter.h"
#include "render/PngEncoder.h"
#include "render/PngWriter.h"

#include <saverkit/BezierPath.h>
#include <saverkit/Color.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>

#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

using namespace saverkit;

namespace {

// Builds an opaque image from a function that returns 0xRRGGBB. It is called row by row from the
// top, left to right, so a function that draws from a random sequence gives the same picture after
// the same seed.
QImage picture(int width, int height, const std::function<QRgb(int, int)>& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xff000000 | colour(x, y));
    return image;
}

// Ignores the position and takes the next 24 bits of random(), so the caller seeds with srandom()
// first to get a repeatable picture.
QRgb noise(int, int)
{
    return QRgb(random()) & 0xffffff;
}

struct Picture {
    const char* name;
    QImage image;
    bool indexed;  // at most 256 colours: written as palette indices
};

// The seed is set on each call, so the noise is the same in every run. The pictures sit around the
// 256-colour limit: 256 greys just fit a palette, and the 257-pixel row adds 0x123456 as one
// colour too many. The repeating rows have 10 by 10 blocks, hence 100 colours, and the ramps have
// 256 times 9, or 2304.
std::vector<Picture> pictures()
{
    srandom(5);
    return {
        {"one pixel", picture(1, 1, [](int, int) { return 0x123456u; }), true},
        {"noise", picture(97, 61, noise), false},
        {"rows that repeat", picture(40, 40, [](int x, int y) { return QRgb((x / 4 * 40 + y / 4) * 0x010203); }), true},
        {"256 greys", picture(33, 256, [](int, int y) { return QRgb(y * 0x010101); }), true},
        {"257 colours", picture(257, 2, [](int x, int) { return QRgb(x < 256 ? x * 0x010101 : 0x123456); }), false},
        {"ramps both ways", picture(256, 9, [](int x, int y) { return QRgb(x << 16 | (255 - x) << 8 | y * 28); }),
         false},
    };
}

TEST(PngEncoder, DecodesToTheVeryPixels)
{
    for (const Picture& p : pictures()) {
        SCOPED_TRACE(p.name);
        const std::vector<unsigned char> png = encodePng(p.image);
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(png.data(), int(png.size()), "PNG"));
        // An indexed PNG may decode to a palette image, so it is brought to the source's format
        // before the comparison.
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), p.image);
        // Encoding the same picture twice must give the same bytes.
        EXPECT_EQ(encodePng(p.image), png);
        // Byte 25 follows the 8-byte signature, the chunk's length and type at 4 bytes each, width
        // and height at 4 each and the bit depth at 1. Type 3 means palette indices and 2 means
        // plain RGB.
        ASSERT_GT(png.size(), 25u);
        EXPECT_EQ(png[25], p.indexed ? 3 : 2);  // the header's colour type
    }
}

// A canvas's picture, as `render` hands it over: rows top to bottom, view y counted from the bottom.
TEST(PngWriter, PutsInPlaceFilesThatDecodeToTheCanvasPixels)
{
    Canvas canvas(5, 4);
    // Drawing goes to the current context, which is cleared again once the square is painted so
    // that it does not outlast the canvas.
    HostServices::setCurrentContext(&canvas.context());
    Color::colorWithCalibratedRed(1, 0, 0, 1).set();
    BezierPath::fillRect(makeRect(0, 0, 1, 1));
    HostServices::setCurrentContext(nullptr);
    // This QImage borrows the canvas's memory and copies nothing, so the canvas must outlive it.
    // The writer is handed a copy that stands on its own.
    const QImage shown(reinterpret_cast<const uchar*>(canvas.row(0)), canvas.width(), canvas.height(), canvas.stride(),
                       QImage::Format_RGB32);
    TempDir out;
    PngWriter writer(1);
    writer.write(shown.copy(), out.file("canvas.png"));
    writer.finish();
    // The folder must hold the finished picture and nothing else, such as a leftover partial file.
    EXPECT_EQ(out.entries(), std::vector<std::string>{"canvas.png"});
    const QImage decoded(QString::fromStdString(out.file("canvas.png")));
    ASSERT_EQ(decoded.size(), QSize(5, 4));
    // The unit square at the view's origin lands in the last of the 4 rows, y = 3.
    EXPECT_EQ(decoded.pixel(0, 3), 0xffff0000u);  // bottom-left
    EXPECT_EQ(decoded.pixel(0, 0), 0xff000000u);
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), shown);
}

// The write() call stands outside the try block: a failure to write is expected to surface from
// finish(), with the path and the system's reason in its text.
TEST(PngWriter, NamesTheFileItCouldNotWrite)
{
    PngWriter writer(1);
    writer.write(picture(3, 2, [](int, int) { return 0x123456u; }), "/nonexistent-folder/x.png");
    try {
        writer.finish();
        ADD_FAILURE() << "no failure";
    } catch (const CommandFailure& failure) {
        EXPECT_STREQ(failure.what(), "could not write /nonexistent-folder/x.png: No such file or directory");
    }
}

// The images of a GIF file in order: where each stands and whether it brings its own palette.
struct GifImage {
    QRect area;
    bool ownPalette;
};

// Walks the blocks of the file without decoding pixels, as a decoder's finished frames would not
// reveal the stored areas or palettes.
std::vector<GifImage> gifImages(const std::string& bytes)
{
    std::vector<GifImage> images;
    // Reads beyond the end give 0, so a truncated file ends the walk without reading outside the
    // string.
    auto byte = [&](std::size_t at) { return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u; };
    // GIF stores numbers low byte first: 0x2c then 0x01 is 300.
    auto word = [&](std::size_t at) { return int(byte(at) | byte(at + 1) << 8); };
    // Data comes as sub-blocks, each a length byte and that many bytes, closed by a length of 0.
    // The result is the position after that closing byte.
    auto skipBlocks = [&](std::size_t at) {
        while (at < bytes.size() && byte(at) != 0)
            at += byte(at) + 1;
        return at + 1;
    };
    // The header takes 6 bytes and the screen descriptor 7. If the top bit of byte 10 is set, a
    // shared palette follows with 3 bytes per colour; low bits of 7 mean 3 << 8, or 768 bytes,
    // which puts the first block at 781.
    std::size_t at = 13 + ((byte(10) & 0x80) ? 3u << ((byte(10) & 7) + 1) : 0);
    while (at < bytes.size() && byte(at) != 0x3b) {
        if (byte(at) == 0x21) {
            at = skipBlocks(at + 2);
        } else if (byte(at) == 0x2c) {
            const bool own = byte(at + 9) & 0x80;
            images.push_back({QRect(word(at + 1), word(at + 3), word(at + 5), word(at + 7)), own});
            // The sum on the right is worked out before the position moves, so byte(at + 9) still
            // reads this image's flags.
            at += 10 + (own ? 3u << ((byte(at + 9) & 7) + 1) : 0);
            at = skipBlocks(at + 1);  // after the minimum code size
        } else {
            // The length of an unknown block cannot be told, so the walk has to stop here.
            ADD_FAILURE() << "not a GIF block at " << at;
            break;
        }
    }
    return images;
}

// The reader returns whole pictures with each stored area already laid over the earlier ones. The
// loop ends at the last frame and also at an error, so a damaged file shows up as too few frames.
std::vector<QImage> decodedGif(const std::string& path)
{
    std::vector<QImage> frames;
    QImageReader reader(QString::fromStdString(path), "GIF");
    QImage frame;
    while (reader.read(&frame))
        frames.push_back(frame.convertToFormat(QImage::Format_RGB32));
    return frames;
}

// The first frame sets the size, so the list must not be empty. The file is complete only after
// finish(), and it lives in the caller's folder, which must last as long as the path is used.
std::string gifOf(const std::vector<QImage>& frames, const TempDir& out)
{
    GifWriter gif(out.file("frames.gif"), frames.front().width(), frames.front().height(), 10);
    for (const QImage& frame : frames)
        gif.addFrame(frame);
    gif.finish();
    return out.file("frames.gif");
}

TEST(GifWriter, FewColoursShareOnePaletteAndFramesHoldWhatChanged)
{
    std::vector<QImage> frames;
    // Seven colours at most, plus one new colour for each of the five repaints below, stay far
    // under the palette's limit, so the decoded frames must match exactly.
    QImage frame = picture(40, 30, [](int x, int y) { return QRgb((x / 4 + y / 3) % 7 * 0x203040); });
    for (int n = 0; n < 6; ++n) {
        if (n != 3)  // frame 3 is the same as frame 2
            for (int y = 10; y < 14; ++y)
                for (int x = 5 + n; x < 9 + 2 * n; ++x)
                    frame.setPixel(x, y, 0xff000000 | QRgb(0x010203 * (n + 1) * 17));
        frames.push_back(frame.copy());
    }
    TempDir out;
    const std::string path = gifOf(frames, out);
    EXPECT_EQ(decodedGif(path), frames);
    const std::vector<GifImage> images = gifImages(readFile(path));
    ASSERT_EQ(images.size(), frames.size());
    EXPECT_EQ(images[0].area, QRect(0, 0, 40, 30));
    // Step n = 1 paints x from 6 to 10 and y from 10 to 13, a 5 by 4 area in a colour that frame 0
    // lacks there.
    EXPECT_EQ(images[1].area, QRect(6, 10, 5, 4));
    EXPECT_EQ(images[3].area.size(), QSize(1, 1));  // nothing changed: one transparent pixel
    for (const GifImage& image : images)
        EXPECT_FALSE(image.ownPalette);
}

TEST(GifWriter, ColoursBeyondThePaletteComeWithTheFrameThatShowsThem)
{
    srandom(9);
    const QImage few = picture(64, 64, [](int x, int) { return QRgb(x / 8 * 0x102030); });
    const QImage many = picture(64, 64, noise);
    // Differs from the noise picture in a 4 by 4 corner alone, so the third frame needs just that
    // corner.
    QImage manyThenFew = many.copy();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            manyThenFew.setPixel(x, y, 0xff123456);
    TempDir out;
    const std::string path = gifOf({few, many, manyThenFew}, out);
    const std::vector<QImage> decoded = decodedGif(path);
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[0], few);
    // Noise on 4096 pixels cannot fit a palette of 256 exactly. A step of 51 allows an error of
    // 25.5, rounded up to 26, and one of 42.5 allows 21.25, rounded up to 22.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb p = many.pixel(x, y), q = decoded[1].pixel(x, y);
            // Half a step of the cube: 255/5 for red and blue, 255/6 for green.
            EXPECT_LE(std::abs(qRed(p) - qRed(q)), 26);
            EXPECT_LE(std::abs(qGreen(p) - qGreen(q)), 22);
            EXPECT_LE(std::abs(qBlue(p) - qBlue(q)), 26);
        }
    // Only the changed corner, exactly, over what the file showed: the rest stays as it was.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            EXPECT_EQ(decoded[2].pixel(x, y), x < 4 && y < 4 ? 0xff123456 : decoded[1].pixel(x, y));
    const std::vector<GifImage> images = gifImages(readFile(path));
    ASSERT_EQ(images.size(), 3u);
    EXPECT_FALSE(images[0].ownPalette);
    EXPECT_TRUE(images[1].ownPalette);
    EXPECT_EQ(images[2].area, QRect(0, 0, 4, 4));
}

}  // namespace
