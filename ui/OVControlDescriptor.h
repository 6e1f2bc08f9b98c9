#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"
#include "ui/OVSurface.h"

#include <cstdint>

namespace platform {
class Window;
}

// Control kinds of a screen's table.
enum OVControlKind : int32_t {
    OVControlLabel = 1,
    OVControlDrawnText = 2,
    OVControlEdit = 3,
    OVControlButton = 4,
    OVControlFilledRect = 5,
    OVControlImage = 6,
    OVControlAnimation = 7,
    OVControlList = 8,
    OVControlGrid = 9,
    OVControlProgressBar = 10,
    OVControlHTMLView = 11,
    OVControlWebView = 12,
};

// Style bits of the table.
constexpr int32_t kOVStyleCentre = 0x0001;
constexpr int32_t kOVStyleToggleMark = 0x0002;
constexpr int32_t kOVStyleRightAlign = 0x0002;
constexpr int32_t kOVStyleRadioMark = 0x0004;
constexpr int32_t kOVStyleWrap = 0x0004;
constexpr int32_t kOVStyleGroup = 0x00020000;

// One control of a screen: the screen's static table holds these, and each screen keeps
// its own copy, into which the controls' windows and pre-drawn looks are filled in.
struct OVControlDescriptor {
    int32_t id = 0;
    int32_t kind = 0;
    OVAutoPtr<OVString> text;
    OVAutoPtr<OVString> altText;
    int32_t style = 0;
    int32_t fontFace = 0;
    int32_t fontSize = 0;
    int32_t fontWeight = 400;
    uint32_t textColor = 0;
    int32_t imageId = 0;
    int32_t commandId = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t hAlign = 0;
    int32_t hAnchor = 0;
    int32_t vAlign = 0;
    int32_t vAnchor = 0;
    bool useMargins = false;
    int32_t pressedImageId = 0;
    int32_t pressedOnImageId = 0;
    platform::Window* window = nullptr;
    OVAutoPtr<OVSurface> normalSurface;
    OVAutoPtr<OVSurface> pressedSurface;
    OVAutoPtr<OVSurface> onSurface;
    OVAutoPtr<OVSurface> pressedOnSurface;
    OVAutoPtr<OVSurface> backgroundBrush;
    bool on = false;

    bool isRadio() const { return kind == OVControlButton && (style & 9) == 9; }
    bool isToggle() const { return kind == OVControlButton && (style & 3) == 3; }
};
