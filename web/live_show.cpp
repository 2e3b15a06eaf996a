#include "web/live_show.h"

void startLiveShow(const PageOptions&)
{
    setStatus("Vantorix: the live show is not built yet");
}
