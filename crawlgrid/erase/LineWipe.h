#pragma once

#include "EraseDrawing.h"
#include <saverkit/BezierPath.h>

// The run of a straight-line wipe: a table of lines, stroked in order, at most
// linesPerCall per frame, then one full-view fill.
struct LineRun {
    int* lines = nullptr;  // null while idle
    int i = 0;             // next entry to stroke
    int count = 0;         // entries of the table, fixed when the run was set up
};

inline constexpr int linesPerCall = 16;

// Sets up a run of `count` entries with a zero-filled table. Returns false when the run is
// over at once: the table could not be had (after a beep, nothing drawn), or it would have no
// entries (the view is filled instead). The run stays idle then.
bool start_line_run(LineRun& run, int count, int width, int height);

// Releases the table, goes idle and fills the view in black.
void finish_line_run(LineRun& run, int width, int height);

// Strokes the next entries of a running run through strokeEntry(value), in black at line width
// 0.3 (the default width is put back). Returns 1 while entries remain, else finishes the run
// and returns 0.
template<typename StrokeEntry> int stroke_line_run(LineRun& run, int width, int height, StrokeEntry strokeEntry)
{
    set_black();
    const double savedWidth = saverkit::BezierPath::defaultLineWidth();
    saverkit::BezierPath::setDefaultLineWidth(0.3);
    int stroked = 0;
    do {
        strokeEntry(run.lines[run.i]);
        ++run.i;
        ++stroked;
    } while (run.i < run.count && stroked < linesPerCall);
    saverkit::BezierPath::setDefaultLineWidth(savedWidth);
    if (run.i < run.count)
        return 1;
    finish_line_run(run, width, height);
    return 0;
}

// The next strokes of random_lines or venetian: whole rows across the view when `rows` is
// set, else whole columns up it.
int stroke_full_lines(LineRun& run, bool rows, int width, int height);

// Entry v of triple_wipe and quad_wipe: row v when v < height, else column v - height, from
// pixel centre to pixel centre, mirrored left-right and top-bottom as the flags say.
void stroke_mirrored_entry(int v, int width, int height, bool flipX, bool flipY);

// The run of triple_wipe or quad_wipe: a coin for each mirror, then a table of
// entries(width, height) lines built by build(lines, width, height), stroked mirrored.
struct MirroredRun {
    LineRun run;
    bool flip_x = false;
    bool flip_y = false;
};
int mirrored_line_wipe(MirroredRun& state, int width, int height, int (*entries)(int, int),
                       void (*build)(int*, int, int));

// The tables, built into `lines` (zero-filled, room for the entries stated).
void random_lines_table(int* lines, int max);            // max entries; draws max picks
void venetian_table(int* lines, int max, bool reverse);  // max entries
int triple_wipe_entries(int width, int height);          // width + height / 2
void triple_wipe_table(int* lines, int width, int height);
int quad_wipe_entries(int width, int height);  // width + height
void quad_wipe_table(int* lines, int width, int height);
