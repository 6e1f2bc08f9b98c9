/*
 * A screen with no controls whose background adds one centred picture over the base background.
 */
#include "ui/OVIntroViewController.h"

OVIntroViewController::OVIntroViewController() : OVViewController(nullptr, 0, 131) {}

void OVIntroViewController::drawBackground() {
    OVViewController::drawBackground();
    drawBackgroundImage(146);
}
