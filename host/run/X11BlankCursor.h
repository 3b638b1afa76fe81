#pragma once

typedef struct _XDisplay Display;

// A cursor that shows nothing, made once per connection.
unsigned long blankCursor(Display* display);
