#pragma once

#include <QImage>

#include <vector>

// The picture (QImage::Format_RGB32) as the bytes of an 8-bit RGB PNG file. The same picture
// always gives the same bytes. Throws std::runtime_error when the encoder fails.
std::vector<unsigned char> encodePng(const QImage& picture);
