#pragma once

// Keeps the toolkit off the session bus, and with it off the accessibility bridge and the
// desktop's theme settings: a saver needs none of them, and a bus that accepts connections but
// never answers would hold the main thread for good. Leaves alone what the user set. Call it
// before the application object is made.
void stayOffTheSessionBus();
