/*
 * The base for every screen: it owns a window, an off-screen surface holding the painted picture,
 * and a table of control descriptors addressed by id. show creates the window on first use and
 * otherwise only repositions it, and destroyWindow tears the controls down before the window.
 * Commands reach routeCommand, which updates radio and toggle state, then command, which maps a
 * button to a command id and posts it as a UI command notification. The main window, the soft-key
 * bar and the bar's owner are file-level globals shared by all screens.
 */
#include "ui/OVViewController.h"

#include "foundation/OVDeviceIdentity.h"
#include "foundation/OVInteger.h"
#include "foundation/OVShell.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Button.h"
#include "platform/window/Desktop.h"
#include "platform/window/Edit.h"
#include "platform/window/Keys.h"
#include "platform/window/ListView.h"
#include "platform/window/MenuBar.h"
#include "resources/OVCommand.h"
#include "resources/OVResourceId.h"
#include "ui/OVButtonLooks.h"
#include "ui/OVGridView.h"
#include "ui/OVHTMLView.h"
#include "ui/OVProgressBarView.h"
#include "ui/OVScreenWindow.h"
#include "ui/OVWebView.h"

namespace {

// Set through setMainWindow; while it is null, createWindow and positionView do nothing.
platform::Window* gMainWindow = nullptr;
// The soft-key bar belongs to the screen whose positionView ran last.
std::unique_ptr<platform::MenuBar> gMenuBar;
// Lets destroyControls drop the bar only when it was made for this screen's window.
platform::Window* gMenuBarOwner = nullptr;

} // namespace

// The table is copied, so each screen edits its own descriptors; a null table with count 0 gives a
// screen with no controls.
OVViewController::OVViewController(const OVControlDescriptor* table, size_t count, int menuBarId)
    : controls_(table, table + count), controlCount_(int(count)), menuBarId_(menuBarId) {}

OVViewController::~OVViewController() {
    destroyWindow();
}

void OVViewController::setMainWindow(platform::Window* main) {
    gMainWindow = main;
}
platform::Window* OVViewController::mainWindow() {
    return gMainWindow;
}
platform::MenuBar* OVViewController::currentMenuBar() {
    return gMenuBar.get();
}

platform::Window* OVViewController::window() const {
    return window_.get();
}

bool OVViewController::isPocketPC() const {
    return OVDeviceIdentity::isPocketPC();
}

platform::Size OVViewController::clientSize() const {
    if (window_) {
        return {window_->rect().width, window_->rect().height};
    }
    return {0, 0};
}

const platform::Font* OVViewController::fontFor(const OVControlDescriptor& d) const {
    return OVSurface::font(d.fontFace, d.fontSize, d.fontWeight);
}

// --- window life ---

void OVViewController::show(bool animated) {
    // A value of 1 starts the window one client width to the right for a push slide, and 0 places
    // it at x 0; pop uses setStartPosition to set 2.
    startPosition_ = animated ? 1 : 0;
    if (window_) {
        positionView();
    } else {
        // createWindow returns early without a main window, so window_ may still be empty below.
        createWindow();
    }
    if (window_) {
        window_->setVisible(true);
        window_->update();
    }
}

void OVViewController::createWindow() {
    if (gMainWindow == nullptr) {
        return;
    }
    platform::Rect client = gMainWindow->clientRect();
    window_ = std::make_unique<OVScreenWindow>(gMainWindow, client, this);
    positionView();
    platform::Size size = clientSize();
    // The scale is the client width divided by 480, so a 240-pixel client gives 0.5. It must be
    // set before drawBackground and createControls, which size pictures with it; controlsCreated_
    // is set last so routeCommand skips control state while controls are being built.
    scale_ = size.width * 0.0020833333333333333;
    drawBackground();
    createControls();
    OVControlDescriptor& focus = descriptorForId(initialFocusId_);
    if (focus.window != nullptr) {
        focus.window->setFocus();
    }
    controlsCreated_ = true;
}

void OVViewController::destroyWindow() {
    if (!window_) {
        return;
    }
    destroyControls();
    window_.reset();
}

void OVViewController::positionView() {
    if (!window_ || gMainWindow == nullptr) {
        return;
    }
    platform::Desktop* desktop = gMainWindow->desktop();
    if (desktop != nullptr) {
        desktop->setCurrentDialog(window_.get());
    }
    // Every repositioning destroys the current soft-key bar, whichever screen owns it, and builds
    // this screen's; a menuBarId_ of 0 leaves no bar.
    gMenuBar.reset();
    gMenuBarOwner = nullptr;
    if (menuBarId_ != 0) {
        gMenuBar = OVShell::defaultShell()->createMenuBar({window_.get(), menuBarId_});
        gMenuBarOwner = gMenuBar ? window_.get() : nullptr;
    }
    // On Pocket PC the main window is resized to the work area minus the bar's height.
    if (isPocketPC() && desktop != nullptr) {
        platform::Rect work = desktop->workArea();
        if (gMenuBar) {
            work.height -= gMenuBar->rect().height;
        }
        gMainWindow->move(work);
    }
    platform::Rect client = gMainWindow->clientRect();
    // For example, with a 240-wide client, position 1 gives x 240, position 2 gives -240, and any
    // other value gives 0.
    int x = startPosition_ == 1 ? client.width : startPosition_ == 2 ? -client.width : 0;
    window_->move({x, 0, client.width, client.height});
    window_->invalidate();
}

void OVViewController::setVisible(bool visible) {
    if (window_) {
        window_->setVisible(visible);
    }
}

void OVViewController::focusInitialControl() {
    if (!window_) {
        return;
    }
    OVControlDescriptor& d = descriptorForId(initialFocusId_);
    if (d.window != nullptr) {
        d.window->setFocus();
    } else {
        window_->setFocus();
    }
    // The on-screen keyboard is raised only when the initial control is an edit; an id outside the
    // table resolves to the empty descriptor and lowers it.
    OVShell::defaultShell()->sipPreference(
        gMainWindow, d.kind == OVControlEdit ? OVShell::kSipUp : OVShell::kSipDown);
}

void OVViewController::drawBackground() {
    platform::Size size = clientSize();
    surface_.create(size.width, size.height, 0);
    OVAutoPtr<OVImage> image = OVImage::fromResource(OVResourceId::ScreenTop);
    if (image) {
        surface_.drawImage(image.get(),
                           {0, 0, int(image->width() * scale_), int(image->height() * scale_)});
    }
}

void OVViewController::drawBackgroundImage(int pngId) {
    OVAutoPtr<OVImage> image = OVImage::fromResource(pngId);
    if (!image) {
        return;
    }
    int w = int(image->width() * scale_);
    int h = int(image->height() * scale_);
    // The image is centred horizontally at 150 scaled units from the top: a 200-pixel image at
    // scale 0.5 on a 240-wide client is 100 wide, at x 70 and y 75.
    surface_.drawImage(image.get(), {(clientSize().width - w) / 2, int(150 * scale_), w, h});
}

void OVViewController::paint(platform::Canvas& canvas, const platform::Rect& onCanvas) {
    // Painting only copies; all drawing has already gone into surface_.
    surface_.copyTo(canvas, {0, 0, onCanvas.width, onCanvas.height}, onCanvas.x, onCanvas.y);
}

void OVViewController::measureItem(int id, int& width, int& height) {
    OVControlDescriptor& d = descriptorForId(id);
    if (d.kind == OVControlList) {
        width = d.width;
        height = rowHeight(id);
    }
}

bool OVViewController::drawItem(int id, platform::Canvas& canvas, const platform::Rect& r, int row,
                                bool state) {
    OVControlDescriptor& d = descriptorForId(id);
    if (d.kind == OVControlButton) {
        drawButton(d, canvas, r, state);
    } else if (d.kind == OVControlList) {
        drawListRow(d, canvas, r, row, state);
    }
    return true;
}

uint32_t OVViewController::colorEdit(int id) {
    return descriptorForId(id).textColor;
}
uint32_t OVViewController::colorStatic(int id) {
    return colorEdit(id);
}

bool OVViewController::tap(int, int) {
    return false;
}

// --- commands ---

void OVViewController::postCommand(int commandId) {
    OVNotificationCenter::defaultCenter()->postNotification(OVNotificationId::UICommand,
                                                            OVMake<OVInteger>(commandId).get());
}

bool OVViewController::routeCommand(int id, int code, platform::Window* control) {
    // Pressing OK while a button of this screen has focus is treated as a click on that button.
    if (id == platform::kIdOk && window_) {
        platform::Desktop* desktop = window_->desktop();
        platform::Window* focus = desktop != nullptr ? desktop->focus() : nullptr;
        if (focus != nullptr && focus->parent() == window_.get() &&
            focus->className() == "BUTTON") {
            id = focus->id();
            code = platform::CodeClicked;
            control = focus;
        }
    }
    OVControlDescriptor& d = descriptorForId(id);
    // Control state changes only for events from the control's own window, and only after
    // createControls has finished.
    if (controlsCreated_ && d.id != 0 && control != nullptr && control == d.window) {
        if (d.kind == OVControlEdit && code == platform::CodeSetFocus) {
            OVShell::defaultShell()->sipPreference(gMainWindow, OVShell::kSipUp);
        } else if (d.kind == OVControlEdit && code == platform::CodeKillFocus) {
            OVShell::defaultShell()->sipPreference(gMainWindow, OVShell::kSipDown);
        } else if (d.kind == OVControlButton && code == platform::CodeClicked) {
            if (d.isRadio()) {
                if (!d.on) {
                    // A radio group starts at the nearest descriptor at or above the clicked one
                    // with kOVStyleGroup, or at index 0, and runs until the next group start.
                    // Every button in the group is set off except the clicked one; clicking an
                    // already selected radio changes nothing.
                    int index = id - firstControlId_;
                    int first = index;
                    while (first > 0 && (controls_[size_t(first)].style & kOVStyleGroup) == 0) {
                        --first;
                    }
                    for (int i = first; i < controlCount_; ++i) {
                        OVControlDescriptor& other = controls_[size_t(i)];
                        if (i > first && (other.style & kOVStyleGroup) != 0) {
                            break;
                        }
                        if (other.kind == OVControlButton) {
                            other.on = i == index;
                            repaintButton(other);
                        }
                    }
                }
            } else if (d.isToggle()) {
                d.on = !d.on;
                repaintButton(d);
            }
        }
    }
    // This runs even when no descriptor matched, so an override of command still sees every
    // command.
    return command(id, code, control);
}

bool OVViewController::command(int id, int code, platform::Window*) {
    int commandId = 0;
    if (id < OVCommand::First) {
        if (code != platform::CodeClicked) {
            return false;
        }
        const OVControlDescriptor& d = descriptorForId(id);
        if (d.kind != OVControlButton) {
            return false;
        }
        // Because routeCommand has already flipped the toggle, the state after the click counts: a
        // toggle with commandId 500 that is now on posts 501.
        commandId = d.commandId + ((d.isToggle() && d.on) ? 1 : 0);
    } else {
        commandId = id;
    }
    // Non-buttons below OVCommand::First, and buttons whose command is below it, post nothing and
    // return false.
    if (commandId < OVCommand::First) {
        return false;
    }
    postCommand(commandId);
    return true;
}

bool OVViewController::notify(int id, int code, int item) {
    OVControlDescriptor& d = descriptorForId(id);
    // Grids pass the selected row in code; lists pass it in item, and only on activation.
    if (d.kind == OVControlGrid) {
        rowSelected(id, code);
        return true;
    }
    if (d.kind == OVControlList && code == platform::kListItemActivate) {
        rowSelected(id, item);
        return true;
    }
    return false;
}

// --- list data: nothing in the base ---

int OVViewController::rowCount(int) {
    return 0;
}
int OVViewController::rowHeight(int) {
    return 0;
}
void OVViewController::rowLeftImage(int, int, OVAutoPtr<OVImage>&) {}
void OVViewController::rowRightImage(int, int, OVAutoPtr<OVImage>&) {}
void OVViewController::rowText(int, int, int, OVAutoPtr<OVString>& text) {
    text = OVStr(u"");
}
int OVViewController::rowStyle(int, int) {
    return 1;
}
void OVViewController::rowSelected(int, int) {}

void OVViewController::inlineImage(int, const OVString*, OVAutoPtr<OVImage>& image) {
    image = nullptr;
}

// --- utilities ---

OVControlDescriptor& OVViewController::descriptorForId(int id) {
    int index = id - firstControlId_;
    // Ids are offsets from firstControlId_. Any id outside the table gets the freshly reset empty
    // descriptor, whose id of 0 is what routeCommand tests for.
    if (index < 0 || index >= controlCount_ || size_t(index) >= controls_.size()) {
        // A fresh empty descriptor each time, so that nothing written to it lingers.
        emptyDescriptor_ = OVControlDescriptor();
        return emptyDescriptor_;
    }
    return controls_[size_t(index)];
}

OVControlDescriptor& OVViewController::focusedDescriptor() {
    platform::Desktop* desktop = window_ ? window_->desktop() : nullptr;
    platform::Window* focus = desktop != nullptr ? desktop->focus() : nullptr;
    if (focus != nullptr && focus->parent() == window_.get()) {
        for (int i = 0; i < controlCount_; ++i) {
            if (controls_[size_t(i)].window == focus) {
                return controls_[size_t(i)];
            }
        }
    }
    // With no focused control of this screen, the lookup falls back to id 0 through
    // descriptorForId.
    return descriptorForId(0);
}

void OVViewController::setLabelText(int id, OVAutoPtr<OVString> text) {
    OVControlDescriptor& d = descriptorForId(id);
    if (d.kind != OVControlDrawnText) {
        return;
    }
    d.text = std::move(text);
    redrawLabel(id);
}

void OVViewController::redrawLabel(int id) {
    OVControlDescriptor& d = descriptorForId(id);
    if (d.kind != OVControlDrawnText || !d.normalSurface) {
        return;
    }
    // The label's saved background is copied back first so the new text is not drawn over the old
    // text.
    surface_.copyFrom(*d.normalSurface, {0, 0, d.width, d.height}, d.x, d.y);
    drawLabelText(d);
    if (window_) {
        window_->invalidate();
        window_->update();
    }
}

void OVViewController::setToggleState(int id, bool on) {
    OVControlDescriptor& d = descriptorForId(id);
    if (!d.isToggle()) {
        return;
    }
    d.on = on;
    repaintButton(d);
}

void OVViewController::setProgress(int id, float value) {
    if (descriptorForId(id).kind != OVControlProgressBar) {
        return;
    }
    // Every bar registered under this id is updated.
    for (auto& [barId, bar] : progressBars_) {
        if (barId == id) {
            bar->setProgress(value);
        }
    }
}

void OVViewController::setImage(int id, OVImage* image, bool updateNow) {
    OVControlDescriptor& d = descriptorForId(id);
    if (d.kind != OVControlImage || image == nullptr) {
        return;
    }
    surface_.drawImage(image, {d.x, d.y, d.width, d.height});
    if (window_) {
        window_->invalidate();
        // With updateNow false the window is only invalidated, so several images can be set before
        // a single repaint.
        if (updateNow) {
            window_->update();
        }
    }
}

OVGridView* OVViewController::gridForId(int id) {
    for (auto& [gridId, grid] : grids_) {
        if (gridId == id) {
            return grid.get();
        }
    }
    return nullptr;
}

OVHTMLView* OVViewController::htmlViewForId(int id) {
    for (auto& view : htmlViews_) {
        if (view->id() == id) {
            return view.get();
        }
    }
    return nullptr;
}

OVWebView* OVViewController::webViewForId(int id) {
    return dynamic_cast<OVWebView*>(htmlViewForId(id));
}

void OVViewController::repaintButton(OVControlDescriptor& d) {
    // Only descriptors with a button window are repainted; otherwise the on flag changes but
    // nothing on screen does.
    if (auto* button = dynamic_cast<platform::Button*>(d.window)) {
        button->setStateLabel(d.on ? "on" : "");
        button->invalidate();
    }
}

void OVViewController::animationTick() {
    // animations_ holds descriptor indexes parallel to animationImages_, and the loop stops at the
    // shorter of the two. Each tick restores the saved background, advances the GIF one frame and
    // draws it.
    for (size_t i = 0; i < animations_.size() && i < animationImages_.size(); ++i) {
        OVControlDescriptor& d = controls_[animations_[i]];
        OVGIFImage* gif = animationImages_[i].get();
        if (d.normalSurface) {
            surface_.copyFrom(*d.normalSurface, {0, 0, d.width, d.height}, d.x, d.y);
        }
        gif->advance();
        surface_.drawImage(gif, {d.x, d.y, d.width, d.height});
    }
    if (window_) {
        window_->invalidate();
        window_->update();
    }
}

void OVViewController::destroyControls() {
    // The animation timer is killed only when animations exist, and before their lists are
    // cleared.
    if (!animations_.empty() && window_) {
        window_->killTimer(OVScreenWindow::kAnimationTimer);
    }
    animations_.clear();
    animationImages_.clear();
    if (gMenuBarOwner != nullptr && gMenuBarOwner == window_.get()) {
        gMenuBar.reset();
        gMenuBarOwner = nullptr;
    }
    // The descriptor pointers to windows, surfaces and brushes are cleared before the objects
    // behind them are released.
    for (OVControlDescriptor& d : controls_) {
        d.window = nullptr;
        d.normalSurface = nullptr;
        d.pressedSurface = nullptr;
        d.onSurface = nullptr;
        d.pressedOnSurface = nullptr;
        d.backgroundBrush = nullptr;
    }
    grids_.clear();
    progressBars_.clear();
    // A view kept alive elsewhere (a link being followed) must not call back into a
    // screen that is going away.
    for (auto& view : htmlViews_) {
        view->detach();
    }
    htmlViews_.clear();
    controlWindows_.clear();
    // After this, every descriptorForId call returns the empty descriptor.
    controls_.clear();
    controlCount_ = 0;
}
