#include "platform/library_messages.h"

// SDL's Windows back ends (WASAPI, DirectSound, WGL) print nothing of their own.
void routeLibraryMessages(bool) {}
