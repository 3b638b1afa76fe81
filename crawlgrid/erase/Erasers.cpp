/*
 * Lists the ten transitions in the order an index selects them.
 */
#include "Erasers.h"

const EraserFunction erasers[eraserCount] = {
    random_lines,      venetian,   triple_wipe, quad_wipe,      circle_wipe,
    three_circle_wipe, squaretate, fizzle,      random_squares, spiral,
};
