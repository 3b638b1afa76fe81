#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// The picture (QImage::Format_RGB32) as the bytes of a PNG file: 8-bit indexed when it has at
// most 256 colours, else 8-bit RGB; the same pixels either way. The same picture always gives
// the same bytes. Throws std::runtime_error when the encoder fails.
std::vector<unsigned char> encodePng(const QImage& picture);

// The picture's RGB rows as PNG's filtered scanlines (a filter byte, then the row's residuals),
// put in `lines`: the bytes that encodePng compresses for a picture of many colours.
void filterScanlines(const QImage& picture, std::vector<std::uint8_t>& lines);
