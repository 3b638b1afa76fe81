#pragma once

// Set by the daemon in the environment of a saver it starts ahead of the idle delay: the number
// of an inherited socket descriptor. The saver gets ready (libraries, display, module), then waits
// on it: one byte lets its views show, the other end closed means the user came back first.
inline constexpr char releaseDescriptorVariable[] = "SAVERHOST_RELEASE_FD";

// Returns at once, true, when no daemon holds this process back. Otherwise waits for the
// daemon's word: true once released, false when the process is to end quietly (the other end
// closed, or a descriptor that cannot be read, since no view may show unasked).
bool waitForRelease();
