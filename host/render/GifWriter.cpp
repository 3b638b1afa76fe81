/*
 * Writes an animated GIF block by block, without a library. The constructor writes the header with
 * a blank palette; addFrame finds the rectangle that differs from previous_, turns its pixels into
 * indices_ and writes them compressed; finish ends the file, fills in the palette and commits.
 * globalIndex_ and globalPalette_ grow from frame to frame, and an index once given keeps its
 * colour, since frames already written rely on it. finish comes last, after the final addFrame.
 */
#include "GifWriter.h"

#include "GifLzw.h"
#include "HostError.h"
#include "VideoFile.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace {

constexpr std::uint8_t transparent = 255;  // never a colour's index
// Indices 0 to 254 are for colours, which leaves 255 free to mean transparent.
constexpr std::size_t maxColours = 255;
constexpr off_t globalPaletteOffset = 13;  // after the signature and the screen descriptor
// Leaves out the top byte, which carries no colour in Format_RGB32.
constexpr std::uint32_t rgbMask = 0xffffff;

// Low byte first, as GIF stores its numbers: 300 becomes 0x2c, 0x01.
void putShort(std::vector<std::uint8_t>& out, int value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

// Writes 768 bytes whatever the count, with black for the unused entries, so finish can overwrite
// the header's palette in place. With a count of 0, `colours` is not read and may be null.
void putPalette(std::vector<std::uint8_t>& out, const std::uint32_t* colours, std::size_t count)
{
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint32_t colour = i < count ? colours[i] : 0;
        out.insert(out.end(), {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)});
    }
}

const std::uint32_t* row(const QImage& picture, int y)
{
    return reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
}

// The 6 x 7 x 6 cube a frame of too many colours is shown in.
constexpr int redLevels = 6, greenLevels = 7, blueLevels = 6;

// Adding 127 rounds to the nearest level: with 6 levels, 127 gives 762 / 255 = 2 and 128 gives 767
// / 255 = 3.
int nearestLevel(std::uint32_t channel, int levels)
{
    return int((channel * std::uint32_t(levels - 1) + 127) / 255);
}

std::uint32_t levelValue(int level, int levels)
{
    return std::uint32_t(level * 255 / (levels - 1));
}

// The highest index is (5 * 7 + 6) * 6 + 5 = 251, so a cube colour cannot be mistaken for the
// transparent index.
std::uint8_t cubeIndex(std::uint32_t colour)
{
    const int r = nearestLevel(colour >> 16 & 0xff, redLevels);
    const int g = nearestLevel(colour >> 8 & 0xff, greenLevels);
    const int b = nearestLevel(colour & 0xff, blueLevels);
    return std::uint8_t((r * greenLevels + g) * blueLevels + b);
}

// The loops nest in the order of cubeIndex's formula, blue fastest, so that each colour lands at
// its own index. Change both together.
std::vector<std::uint32_t> cubePalette()
{
    std::vector<std::uint32_t> palette;
    for (int r = 0; r < redLevels; ++r)
        for (int g = 0; g < greenLevels; ++g)
            for (int b = 0; b < blueLevels; ++b)
                palette.push_back(levelValue(r, redLevels) << 16 | levelValue(g, greenLevels) << 8
                                  | levelValue(b, blueLevels));
    return palette;
}

// Hands the path back so that the check can run inside the initialiser of file_, before the file
// is opened.
const std::string& checkedRate(const std::string& path, double framesPerSecond)
{
    if (framesPerSecond > 100)
        throw UsageError("--video " + oneLine(path) + ": GIF shows at most 100 frames a second");
    return path;
}

}  // namespace

GifWriter::GifWriter(std::string path, int width, int height, double framesPerSecond)
    : path_(std::move(path)), file_(openedVideoFile(checkedRate(path_, framesPerSecond))), width_(width),
      height_(height), framesPerSecond_(framesPerSecond)
{
    std::vector<std::uint8_t> header{'G', 'I', 'F', '8', '9', 'a'};
    putShort(header, width);
    putShort(header, height);
    header.insert(header.end(), {0xf7, 0, 0});  // a global palette of 256 entries, 8 bits a channel
    putPalette(header, nullptr, 0);             // its colours are known at the end
    // Loops forever.
    header.insert(header.end(), {0x21, 0xff, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    write(header);
}

// The smallest rectangle around the pixels that differ from the last picture, or an Area of width
// 0 when none do. The first picture counts as changed throughout.
GifWriter::Area GifWriter::changedArea(const QImage& picture) const
{
    if (previous_.isNull())
        return {0, 0, width_, height_};
    int top = height_, bottom = -1, left = width_, right = -1;
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t *now = row(picture, y), *before = row(previous_, y);
        int x = 0;
        while (x < width_ && ((now[x] ^ before[x]) & rgbMask) == 0)
            ++x;
        if (x == width_)
            continue;
        int last = width_ - 1;
        // Needs no bound: the row is known to differ at x, so the scan stops there at the latest.
        while (((now[last] ^ before[last]) & rgbMask) == 0)
            --last;
        top = std::min(top, y), bottom = y;
        left = std::min(left, x), right = std::max(right, last);
    }
    if (bottom < 0)
        return {};
    // Both edges are inclusive: changes in columns 4 to 9 make a width of 9 - 4 + 1 = 6.
    return {left, top, right - left + 1, bottom - top + 1};
}

// Returns false at the first colour that finds the palette full. indices_ is then half written,
// and indexInOwnPalette starts it again; colours added before that point stay in the palette for
// later frames.
bool GifWriter::indexInGlobalPalette(const QImage& picture, const Area& area)
{
    std::uint8_t* out = indices_.data();
    for (int y = area.y; y < area.y + area.height; ++y) {
        const std::uint32_t* now = row(picture, y) + area.x;
        const std::uint32_t* before = previous_.isNull() ? nullptr : row(previous_, y) + area.x;
        std::uint32_t lastColour = 0;
        // Transparent here means that no colour has been looked up in this row yet. lastColour
        // alone could not say so, as its 0 is also black. Runs of one colour then skip the hash
        // lookup.
        std::uint8_t lastIndex = transparent;
        for (int x = 0; x < area.width; ++x) {
            const std::uint32_t colour = now[x] & rgbMask;
            if (before && colour == (before[x] & rgbMask)) {
                *out++ = transparent;
                continue;
            }
            if (lastIndex == transparent || colour != lastColour) {
                auto found = globalIndex_.find(colour);
                if (found == globalIndex_.end()) {
                    if (globalIndex_.size() == maxColours)
                        return false;
                    const auto index = std::uint8_t(globalIndex_.size());
                    globalPalette_[index] = colour;
                    found = globalIndex_.emplace(colour, index).first;
                }
                lastColour = colour;
                lastIndex = found->second;
            }
            *out++ = lastIndex;
        }
    }
    return true;
}

// Tries the area's changed colours first, numbered from 0 afresh. The 256th different one clears
// `fits`, and what is written from there on is a placeholder for the second pass.
void GifWriter::indexInOwnPalette(const QImage& picture, const Area& area, std::vector<std::uint32_t>& palette)
{
    std::unordered_map<std::uint32_t, std::uint8_t> own;
    bool fits = true;
    std::uint8_t* out = indices_.data();
    for (int y = area.y; y < area.y + area.height; ++y) {
        const std::uint32_t* now = row(picture, y) + area.x;
        const std::uint32_t* before = previous_.isNull() ? nullptr : row(previous_, y) + area.x;
        for (int x = 0; x < area.width; ++x) {
            const std::uint32_t colour = now[x] & rgbMask;
            if (before && colour == (before[x] & rgbMask)) {
                *out++ = transparent;
            } else if (fits) {
                auto found = own.find(colour);
                if (found == own.end()) {
                    fits = own.size() < maxColours;
                    if (fits)
                        found = own.emplace(colour, std::uint8_t(own.size())).first;
                }
                *out++ = fits ? found->second : 0;
            } else {
                *out++ = cubeIndex(colour);
            }
        }
    }
    if (fits) {
        palette.assign(own.size(), 0);
        for (const auto& [colour, index] : own)
            palette[index] = colour;
        return;
    }
    // Too many colours: the whole area again, in the cube.
    palette = cubePalette();
    // The first pass wrote 255 for unchanged pixels alone, as its placeholders and colour indices
    // stay below that, so the transparent marks can still be told apart and kept.
    out = indices_.data();
    for (int y = area.y; y < area.y + area.height; ++y) {
        const std::uint32_t* now = row(picture, y) + area.x;
        for (int x = 0; x < area.width; ++x, ++out)
            if (*out != transparent)
                *out = cubeIndex(now[x]);
    }
}

void GifWriter::addFrame(const QImage& picture)
{
    Area area = changedArea(picture);
    const bool unchanged = area.width == 0;
    if (unchanged)
        area = {0, 0, 1, 1};  // a frame must still stand for its time: one transparent pixel
    // The size must match the area exactly, because writeFrame compresses the whole of indices_.
    indices_.resize(std::size_t(area.width) * std::size_t(area.height));
    std::vector<std::uint32_t> ownPalette;
    bool global = true;
    if (unchanged) {
        indices_[0] = transparent;
    } else if (!indexInGlobalPalette(picture, area)) {
        indexInOwnPalette(picture, area, ownPalette);
        global = false;
    }
    writeFrame(area, global ? nullptr : &ownPalette);
    // The picture as given, for the next frame's difference: a pixel that stays the same shows
    // what it showed, exactly or in the cube.
    if (previous_.isNull())
        previous_ = QImage(width_, height_, QImage::Format_RGB32);
    // Outside the area both pictures already agree, so copying the rectangle is enough. For the
    // first frame it covers the whole new image, whose pixels start out undefined.
    for (int y = area.y; y < area.y + area.height; ++y)
        std::memcpy(previous_.scanLine(y) + 4 * area.x, picture.constScanLine(y) + 4 * area.x,
                    4 * std::size_t(area.width));
    // Moves on only after writeFrame, which works out the delay from frame_.
    ++frame_;
}

void GifWriter::writeFrame(const Area& area, const std::vector<std::uint32_t>* ownPalette)
{
    // Hundredths of a second, rounded on the frame's start and end so that time never drifts.
    auto hundredths = [&](long frame) { return std::lround(double(frame) * 100 / framesPerSecond_); };
    // At 30 frames a second the boundaries fall at 0, 3, 7 and 10, so the delays are 3, 4 and 3:
    // ten hundredths for three frames, where a fixed 3 would lose one.
    const long delay = hundredths(frame_ + 1) - hundredths(frame_);
    // Drawn over what stands (disposal 1), with the transparent index.
    bytes_.assign({0x21, 0xf9, 4, 1 << 2 | 1});
    putShort(bytes_, int(delay));
    bytes_.insert(bytes_.end(), {transparent, 0});
    bytes_.push_back(0x2c);
    putShort(bytes_, area.x);
    putShort(bytes_, area.y);
    putShort(bytes_, area.width);
    putShort(bytes_, area.height);
    // 0x87 announces a palette of 256 entries right after this byte; 0 means the file's global
    // one.
    bytes_.push_back(ownPalette ? 0x87 : 0);
    if (ownPalette)
        putPalette(bytes_, ownPalette->data(), ownPalette->size());
    appendGifLzw(indices_.data(), indices_.size(), bytes_);
    write(bytes_);
}

void GifWriter::write(const std::vector<std::uint8_t>& bytes)
{
    try {
        file_.write(bytes.data(), bytes.size());
    } catch (const std::system_error& error) {
        throw CommandFailure("could not write " + oneLine(path_) + ": " + error.code().message());
    }
}

void GifWriter::finish()
{
    write({0x3b});
    std::vector<std::uint8_t> palette;
    putPalette(palette, globalPalette_, globalIndex_.size());
    try {
        // pwrite leaves the file position alone and replaces the blank palette, whose colours are
        // complete only now.
        const ssize_t written = pwrite(file_.fd(), palette.data(), palette.size(), globalPaletteOffset);
        // A short write sets no errno, so it is reported as EIO.
        if (written != ssize_t(palette.size()))
            throw std::system_error(written < 0 ? errno : EIO, std::generic_category());
        // Comes last, so that a failure above leaves the file uncommitted.
        file_.commit();
    } catch (const std::system_error& error) {
        throw CommandFailure("could not write " + oneLine(path_) + ": " + error.code().message());
    }
}
