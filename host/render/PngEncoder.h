#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// The picture (QImage::Format_RGB32) as the bytes of an 8-bit RGB PNG file. The same picture
// always gives the same bytes. Throws std::runtime_error when the encoder fails.
std::vector<unsigned char> encodePng(const QImage& picture);

// The picture's rows as PNG's filtered scanlines (a filter byte, then the row's residuals), put
// in `lines`: the bytes that encodePng compresses.
void filterScanlines(const QImage& picture, std::vector<std::uint8_t>& lines);
