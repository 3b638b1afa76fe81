#pragma once

#include <QImage>

#include <string>

class FrameDriver;

// The view's current picture: its OpenGL subview's drawable when it has one, else its canvas.
// A canvas picture shares the canvas's pixels, so copy() it to keep it past the next frame.
// Null when the drawable cannot be read.
QImage viewImage(const FrameDriver& driver);

// Writes the view's current picture as a PNG file. Returns false when the file cannot be written.
bool writeViewImage(const FrameDriver& driver, const std::string& path);
