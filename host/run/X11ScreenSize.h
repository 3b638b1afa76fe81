#pragma once

// The size in pixels of the default screen of the X display in $DISPLAY (every monitor of it
// together); false when there is none.
bool x11ScreenSize(int& width, int& height);
