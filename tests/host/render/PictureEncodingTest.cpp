// The encoders behind `render`: PNG files that decode to the very pixels, and GIF palettes that
// keep a picture's own colours exactly while they fit.
#include "HostError.h"
#include "TempDir.h"
#include "render/PalettePicture.h"
#include "render/PngEncoder.h"
#include "render/PngWriter.h"

#include <saverkit/BezierPath.h>
#include <saverkit/Color.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

using namespace saverkit;

namespace {

// The top byte is forced to opaque, so images built here compare equal to decoded ones whatever
// the colour function leaves there, even when its arithmetic runs past 24 bits.
QImage picture(int width, int height, const std::function<QRgb(int, int)>& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xff000000 | colour(x, y));
    return image;
}

// Ignores the position and takes the next number of the global generator, so a caller must seed
// with srandom first to get the same picture on each run.
QRgb noise(int, int)
{
    return QRgb(random()) & 0xffffff;
}

struct Picture {
    const char* name;
    QImage image;
};

std::vector<Picture> pictures()
{
    // Only the noise picture draws random numbers; the fixed seed makes a failure repeatable.
    srandom(5);
    return {
        {"one pixel", picture(1, 1, [](int, int) { return 0x123456u; })},
        {"noise", picture(97, 61, noise)},
        {"rows that repeat", picture(40, 40, [](int x, int y) { return QRgb((x / 4 * 40 + y / 4) * 0x010203); })},
        {"vertical ramp", picture(33, 256, [](int, int y) { return QRgb(y * 0x010101); })},
        {"ramps both ways", picture(256, 9, [](int x, int y) { return QRgb(x << 16 | (255 - x) << 8 | y * 28); })},
    };
}

TEST(PngEncoder, DecodesToTheVeryPixels)
{
    for (const Picture& p : pictures()) {
        SCOPED_TRACE(p.name);
        const std::vector<unsigned char> png = encodePng(p.image);
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(png.data(), int(png.size()), "PNG"));
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), p.image);
        // Encoding the same image twice must give identical bytes, so nothing may carry over from
        // one call to the next.
        EXPECT_EQ(encodePng(p.image), png);
    }
}

// A canvas's picture, as `render` hands it over: rows top to bottom, view y counted from the bottom.
TEST(PngWriter, PutsInPlaceFilesThatDecodeToTheCanvasPixels)
{
    Canvas canvas(5, 4);
    HostServices::setCurrentContext(&canvas.context());
    Color::colorWithCalibratedRed(1, 0, 0, 1).set();
    // One unit square at the view's origin, which is the bottom-left pixel: in a picture 4 rows
    // high that is row 3 counted from the top.
    BezierPath::fillRect(makeRect(0, 0, 1, 1));
    HostServices::setCurrentContext(nullptr);
    // This image wraps the canvas's memory without copying it, so the canvas must outlive it and
    // the stride must be the canvas's own.
    const QImage shown(reinterpret_cast<const uchar*>(canvas.row(0)), canvas.width(), canvas.height(), canvas.stride(),
                       QImage::Format_RGB32);
    TempDir out;
    PngWriter writer(1);
    // The copy owns its pixels, so the writer does not depend on the canvas's memory.
    writer.write(shown.copy(), out.file("canvas.png"));
    // The file may be looked at only after finish, which also reports failures.
    writer.finish();
    // The list is exact: no temporary or partial file may stay beside the finished one.
    EXPECT_EQ(out.entries(), std::vector<std::string>{"canvas.png"});
    const QImage decoded(QString::fromStdString(out.file("canvas.png")));
    ASSERT_EQ(decoded.size(), QSize(5, 4));
    EXPECT_EQ(decoded.pixel(0, 3), 0xffff0000u);  // bottom-left
    EXPECT_EQ(decoded.pixel(0, 0), 0xff000000u);
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), shown);
}

TEST(PngWriter, NamesTheFileItCouldNotWrite)
{
    PngWriter writer(1);
    // Stands outside the try block on purpose: a failed write must not throw here but surface from
    // finish, with the path and the system's reason in its text.
    writer.write(picture(3, 2, [](int, int) { return 0x123456u; }), "/nonexistent-folder/x.png");
    try {
        writer.finish();
        ADD_FAILURE() << "no failure";
    } catch (const CommandFailure& failure) {
        EXPECT_STREQ(failure.what(), "could not write /nonexistent-folder/x.png: No such file or directory");
    }
}

// The picture that `indices` and `palette` stand for.
QImage unmapped(const std::vector<std::uint8_t>& indices, const std::uint32_t palette[256], int width, int height)
{
    // Indices run row by row without padding, so the pixel at x, y is found at y * width + x.
    return picture(width, height,
                   [&](int x, int y) { return palette[indices[std::size_t(y) * width + x]] & 0xffffff; });
}

TEST(PalettePicture, KeepsAPicturesOwnColoursAndTheirIndices)
{
    const QImage first = picture(20, 10, [](int x, int) { return QRgb(x * 0x0a0b0c); });
    // Differs from the first picture in its top row alone, which turns white. The first has 20
    // colours, up to 19 * 0x0a0b0c with no carry between components, and white makes 21, well
    // within 256 entries.
    const QImage second = picture(20, 10, [](int x, int y) { return QRgb(y == 0 ? 0xffffff : x * 0x0a0b0c); });
    PalettePicture palette;
    std::vector<std::uint8_t> a(200), b(200);
    std::uint32_t paletteA[256], paletteB[256];
    // The same object maps both pictures in order, since the second result has to build on the
    // indices given out for the first.
    palette.map(first, a.data(), 20, paletteA);
    palette.map(second, b.data(), 20, paletteB);
    EXPECT_EQ(unmapped(a, paletteA, 20, 10), first);
    EXPECT_EQ(unmapped(b, paletteB, 20, 10), second);
    // An unchanged pixel keeps its index, so that the encoder can leave it out of the frame.
    for (std::size_t i = 20; i < 200; ++i)
        EXPECT_EQ(a[i], b[i]) << i;
}

TEST(PalettePicture, MapsManyColoursToTheNearestOfAColourCube)
{
    srandom(9);
    // 4096 random pixels hold far more than 256 different colours, so they cannot be kept exactly
    // and the cube has to be used.
    const QImage many = picture(64, 64, noise);
    PalettePicture palette;
    std::vector<std::uint8_t> indices(64 * 64);
    std::uint32_t colours[256];
    palette.map(many, indices.data(), 64, colours);
    const QImage mapped = unmapped(indices, colours, 64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The bounds are the half steps rounded up: 51 / 2 = 25.5 gives 26, and 42.5 / 2 =
            // 21.25 gives 22. Six levels of red and blue and seven of green make 252 colours,
            // which fit the palette.
            const QRgb p = many.pixel(x, y), q = mapped.pixel(x, y);
            // Half a step of the cube: 255/5 for red and blue, 255/6 for green.
            EXPECT_LE(std::abs(qRed(p) - qRed(q)), 26);
            EXPECT_LE(std::abs(qGreen(p) - qGreen(q)), 22);
            EXPECT_LE(std::abs(qBlue(p) - qBlue(q)), 26);
        }
}

}  // namespace
