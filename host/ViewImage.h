#pragma once

#include <string>

class FrameDriver;

// Writes the view's current picture as a PNG file: its OpenGL subview's drawable when it has
// one, else its canvas. Returns false when the file cannot be written.
bool writeViewImage(const FrameDriver& driver, const std::string& path);
