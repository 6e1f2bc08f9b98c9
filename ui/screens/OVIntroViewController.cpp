/*
 * Builds the intro screen with no control table under menu bar 131, then paints the large logo
 * over the base background.
 */
#include "ui/screens/OVIntroViewController.h"

#include "resources/OVResourceId.h"

OVIntroViewController::OVIntroViewController() : OVViewController(nullptr, 0, 131) {}

void OVIntroViewController::drawBackground() {
    OVViewController::drawBackground();
    drawBackgroundImage(OVResourceId::LogoLarge);
}
