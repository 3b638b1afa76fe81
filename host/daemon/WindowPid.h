#pragma once

#include <sys/types.h>

typedef struct _XDisplay Display;

// The process id a window carries in _NET_WM_PID, or -1 when it carries none.
pid_t windowPid(Display* display, unsigned long window);
