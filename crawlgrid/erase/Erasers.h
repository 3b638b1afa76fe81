#pragma once

// The erase transitions. Each takes the view's size in whole pixels, draws its next piece in
// black and returns 1 while it still runs, 0 on the call that leaves the view black (or that
// gives up for want of memory). Each keeps its run in static state of its own, shared by every
// view of the process: a run left unfinished is continued by the next call, from any view.

using EraserFunction = int (*)(int width, int height);

int random_lines(int width, int height);
int venetian(int width, int height);
int triple_wipe(int width, int height);
int quad_wipe(int width, int height);
int circle_wipe(int width, int height);
int three_circle_wipe(int width, int height);
int squaretate(int width, int height);
int fizzle(int width, int height);
int random_squares(int width, int height);
int spiral(int width, int height);

inline constexpr int eraserCount = 10;
extern const EraserFunction erasers[eraserCount];
