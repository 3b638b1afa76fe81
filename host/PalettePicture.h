#pragma once

#include <QImage>

#include <cstdint>

// The picture (QImage::Format_RGB32) as indices into a palette of 256 opaque colours
// (0xffRRGGBB): its own colours, exactly, when it has at most 256 of them; else each pixel
// to the nearest colour of a fixed 6 x 7 x 6 cube. `indices` has `stride` bytes per row.
void palettePicture(const QImage& picture, std::uint8_t* indices, int stride, std::uint32_t palette[256]);
