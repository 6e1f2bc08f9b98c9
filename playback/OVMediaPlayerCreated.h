#pragma once

// True exactly while the media player exists with its event sink attached. The main
// window's destruction shuts the player down only when it is set.
extern bool mediaPlayerCreated;
