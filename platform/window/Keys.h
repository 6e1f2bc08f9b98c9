#pragma once

namespace platform {

// Keys as the window tree sees them: printable keys are their Unicode value, the rest
// are the named values below.
enum Key : int {
    KeyNone = 0,
    KeyBackspace = 0x110000,
    KeyTab,
    KeyReturn,
    KeyEscape,
    KeyLeft,
    KeyRight,
    KeyUp,
    KeyDown,
    KeyHome,
    KeyEnd,
    KeyDelete,
    KeyPageUp,
    KeyPageDown,
    KeyF1,
    KeyF2,
};

enum Modifier : unsigned {
    ModShift = 1,
    ModControl = 2,
    ModAlt = 4,
};

// Command and notification codes the controls send to their parent.
enum ControlCode : int {
    CodeClicked = 0,
    CodeSetFocus = 0x100,
    CodeKillFocus = 0x200,
    CodeChange = 0x300,
};

// The id the action key (Return) sends to the dialog that has the focus.
constexpr int kIdOk = 1;

// List notifications (as codes of onNotify).
constexpr int kListItemChanged = -101;
constexpr int kListItemActivate = -114;

} // namespace platform
