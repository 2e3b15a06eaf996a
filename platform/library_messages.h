// The libraries under SDL print diagnostics of their own on stderr: ALSA's
// "ALSA lib ..." lines when there is no sound card, Wayland's complaint
// about XDG_RUNTIME_DIR when there is no Wayland display. The player says
// what went wrong in one tagged line of its own, so these are taken over:
// dropped, or with `verbose` printed after a tag ("AUDIO: ALSA: ...").
// Call once, before SDL starts audio or video.
#pragma once

void routeLibraryMessages(bool verbose);
