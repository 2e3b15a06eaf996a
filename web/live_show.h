// The show as a person watches it: the start screen with the invitation's
// title, then, after a click, the frames at the music's time, with the keys
// of the native player. Runs from the browser's animation frames.
#pragma once
#include "web/page.h"

// Shows the start screen and returns; the click starts the rest.
void startLiveShow(const PageOptions& options);
