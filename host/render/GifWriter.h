#pragma once

#include "AtomicFile.h"
#include "FrameSink.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// An animated GIF, lossless while the pictures' colours fit: every frame draws over the last
// and holds only the rectangle that changed, its unchanged pixels transparent. Colours go to
// one palette for the whole file, each at the index it got first, written into the file's
// header when it ends; a frame whose new colours no longer fit there brings a palette of its
// own (its changed colours, or a 6 x 7 x 6 cube when they are more than 255).
class GifWriter : public FrameSink {
public:
    // Throws UsageError for a rate above 100 frames a second (GIF counts hundredths) or a place
    // where the file cannot be written.
    GifWriter(std::string path, int width, int height, double framesPerSecond);

    void addFrame(const QImage& picture) override;
    void finish() override;

private:
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Area changedArea(const QImage& picture) const;
    bool indexInGlobalPalette(const QImage& picture, const Area& area);
    void indexInOwnPalette(const QImage& picture, const Area& area, std::vector<std::uint32_t>& palette);
    void writeFrame(const Area& area, const std::vector<std::uint32_t>* ownPalette);
    void write(const std::vector<std::uint8_t>& bytes);

    std::string path_;
    AtomicFile file_;
    int width_, height_;
    double framesPerSecond_;
    long frame_ = 0;
    QImage previous_;  // the last picture given; null before the first frame
    std::unordered_map<std::uint32_t, std::uint8_t> globalIndex_;
    std::uint32_t globalPalette_[256] = {};
    std::vector<std::uint8_t> indices_, bytes_;
};
