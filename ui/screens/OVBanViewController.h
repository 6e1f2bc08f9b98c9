#pragma once

#include "ui/OVViewController.h"

// The small screen the dislike button opens: ban the track, ban the artist, or cancel.
// Whatever is chosen, the screen also asks to be closed.
class OVBanViewController : public OVViewController {
public:
    enum : int { HeadingId = 1000, BanTrackId = 1001, BanArtistId = 1002, CancelId = 1003 };

    OVBanViewController();

    bool command(int id, int code, platform::Window* control) override;
};
