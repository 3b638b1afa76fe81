#pragma once

namespace saverkit {

// Sounds the desktop bell; with no display it counts the beep and logs "beep".
void beep();

namespace BeepForHost {
using Ringer = void (*)();
void setRinger(Ringer ringer);  // the host's bell; null means headless
int count();                    // beeps since the process started
}

}  // namespace saverkit
