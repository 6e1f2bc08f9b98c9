#pragma once

#include "ui/OVViewController.h"

// The first screen of every run: the logo on the background and the "Exit" soft key.
class OVIntroViewController : public OVViewController {
public:
    OVIntroViewController();
    void drawBackground() override;
};
