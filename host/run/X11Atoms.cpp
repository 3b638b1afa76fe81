/*
 * Looks up the atoms in one request and stores each in its field, through two arrays matched by
 * position.
 */
#include "X11Atoms.h"

#include <X11/Xlib.h>

X11Atoms::X11Atoms(Display* display)
{
    char* names[] = {const_cast<char*>("_NET_WM_NAME"),
                     const_cast<char*>("UTF8_STRING"),
                     const_cast<char*>("_NET_WM_PID"),
                     const_cast<char*>("WM_PROTOCOLS"),
                     const_cast<char*>("WM_DELETE_WINDOW"),
                     const_cast<char*>("_NET_WM_STATE"),
                     const_cast<char*>("_NET_WM_STATE_FULLSCREEN")};
    // Must stay in the order of names: a new atom needs an entry at the same place in both.
    Atom* fields[]
        = {&netWmName, &utf8String, &netWmPid, &wmProtocols, &wmDeleteWindow, &netWmState, &netWmStateFullScreen};
    constexpr int count = sizeof names / sizeof names[0];
    Atom atoms[count] = {};
    // False makes the server create any name it does not know yet.
    XInternAtoms(display, names, count, False, atoms);
    for (int i = 0; i < count; ++i)
        *fields[i] = atoms[i];
}
