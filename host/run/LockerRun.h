#pragma once

#include <optional>

class LoadedBundle;

// `run --window-id ID`: one view drawn into a screen locker's window, which stays the locker's.
// The picture is made off screen (headless OpenGL for a GL view) and copied into the window on
// a connection of our own; the locker keeps the input. Ends with status 0 on SIGTERM, SIGINT or
// SIGHUP, or when the window goes away; SIGUSR1, which lockers send to say the screen was
// reset, changes nothing. Throws UsageError when there is no display or no such window.
int runInForeignWindow(const LoadedBundle& bundle, unsigned long windowId, double fps, std::optional<unsigned> seed,
                       int& argc, char** argv);
