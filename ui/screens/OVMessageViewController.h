#pragma once

#include "ui/OVViewController.h"

#include <functional>

// The generic screen of every alert, error and progress display: a title, a message and
// one or two buttons, or (the progress form) the busy animation above the message and
// the logo.
class OVMessageViewController : public OVViewController {
public:
    OVMessageViewController(const OVString* title, const OVString* message,
                            const OVString* firstButtonText, const OVString* secondButtonText,
                            bool progress, int32_t firstCommand, int32_t secondCommand,
                            int menuBarId);
    OVMessageViewController(const OVString* title, const OVString* message,
                            const OVString* firstButtonText, bool progress, int32_t firstCommand,
                            int menuBarId);

    // Whether the client runs from a properties file (the progress form then says so).
    // Installed by the part that reads that file; until then it is never in use.
    static void setPropertiesFileCheck(std::function<bool()> check);

    void drawBackground() override;
};
