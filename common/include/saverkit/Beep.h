#pragma once

namespace saverkit {

// Sounds the desktop bell; with no display it counts the beep and logs "beep".
void beep();

}  // namespace saverkit
