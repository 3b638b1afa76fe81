#pragma once

#include <QImage>

class FrameDriver;

// The view's current picture: its OpenGL subview's drawable when it has one, else its canvas.
// A canvas picture shares the canvas's pixels, so copy() it to keep it past the next frame.
// Null when the drawable cannot be read.
QImage viewImage(const FrameDriver& driver);

// The view's current picture with pixels of its own, kept as it is while the view draws on.
QImage ownedViewImage(const FrameDriver& driver);
