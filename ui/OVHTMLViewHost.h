#pragma once

#include "platform/graphics/Geometry.h"
#include "ui/OVControlDescriptor.h"

#include <memory>

namespace platform {
class Window;
}

class OVViewController;

// Creates the window of an HTML view (kind 11) or a web view (kind 12) for a screen.
class OVHTMLViewHost {
public:
    static std::unique_ptr<platform::Window> create(OVViewController* screen,
                                                    platform::Window* parent,
                                                    const platform::Rect& rect,
                                                    const OVControlDescriptor& d);
};
