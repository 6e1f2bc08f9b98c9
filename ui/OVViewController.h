#pragma once

#include "foundation/OVArray.h"
#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "platform/graphics/Geometry.h"
#include "ui/OVControlDescriptor.h"
#include "ui/OVGIFImage.h"
#include "ui/OVImage.h"
#include "ui/OVSurface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class Canvas;
class Desktop;
class MenuBar;
class Window;
} // namespace platform

class OVScreenWindow;
class OVGridView;
class OVHTMLView;
class OVWebView;
class OVProgressBarView;

// A screen: a full-screen child window of the main window described by a table of
// controls, placed by anchoring rules, drawn into an off-screen surface. Buttons, soft keys
// and list choices become commands (notification 39) or selections; a screen never does
// the work itself.
class OVViewController : public OVObject {
public:
    static constexpr int kFirstControlId = 1000;

    OVViewController(const OVControlDescriptor* table, size_t count, int menuBarId);
    ~OVViewController() override;

    // The main window every screen is a child of. Set once by the program (or a test).
    static void setMainWindow(platform::Window* main);
    static platform::Window* mainWindow();
    // The soft-key bar currently shown, and the window that owns it.
    static platform::MenuBar* currentMenuBar();

    // --- virtual operations, in slot order ---
    virtual void show(bool animated);
    virtual void positionView();
    virtual void setVisible(bool visible);
    virtual void focusInitialControl();
    virtual void drawBackground();
    virtual void paint(platform::Canvas& canvas, const platform::Rect& onCanvas);
    virtual void measureItem(int id, int& width, int& height);
    virtual bool drawItem(int id, platform::Canvas& canvas, const platform::Rect& r, int row,
                          bool state);
    virtual uint32_t colorEdit(int id);
    virtual uint32_t colorStatic(int id);
    virtual bool tap(int x, int y);
    virtual bool command(int id, int code, platform::Window* control);
    virtual bool notify(int id, int code, int item);
    virtual void destroyControls();
    virtual void createControls();
    virtual void layoutControl(OVControlDescriptor& d, platform::Size clientSize);
    virtual int rowCount(int listId);
    virtual int rowHeight(int listId);
    virtual void rowLeftImage(int listId, int row, OVAutoPtr<OVImage>& image);
    virtual void rowRightImage(int listId, int row, OVAutoPtr<OVImage>& image);
    virtual void rowText(int listId, int row, int line, OVAutoPtr<OVString>& text);
    virtual int rowStyle(int listId, int row);
    virtual void rowSelected(int listId, int row);
    // An HTML or web view asks for an inline picture by the name its page gives; base none.
    virtual void inlineImage(int viewId, const OVString* name, OVAutoPtr<OVImage>& image);

    // --- utilities for the screens ---
    OVControlDescriptor& descriptorForId(int id);
    void setLabelText(int id, OVAutoPtr<OVString> text);
    void redrawLabel(int id);
    void setToggleState(int id, bool on);
    void setProgress(int id, float value);
    void setImage(int id, OVImage* image, bool updateNow);
    OVControlDescriptor& focusedDescriptor();

    // --- state the stack and the main window use ---
    platform::Window* window() const;
    bool removeWhenCovered() const { return removeWhenCovered_; }
    void setRemoveWhenCovered(bool remove) { removeWhenCovered_ = remove; }
    int startPosition() const { return startPosition_; }
    void setStartPosition(int position) { startPosition_ = position; }
    double scale() const { return scale_; }
    bool controlsCreated() const { return controlsCreated_; }
    int menuBarId() const { return menuBarId_; }
    int controlCount() const { return controlCount_; }
    const OVSurface& surface() const { return surface_; }
    // The window's command path: built-in handling, then command().
    bool routeCommand(int id, int code, platform::Window* control);
    void animationTick();
    // Tears the window down (destroyControls first), as the stack does when it drops a
    // screen.
    void destroyWindow();
    OVGridView* gridForId(int id);
    // The HTML view (kind 11) or web view (kind 12) of a control, or null.
    OVHTMLView* htmlViewForId(int id);
    OVWebView* webViewForId(int id);

protected:
    platform::Size clientSize() const;
    const platform::Font* fontFor(const OVControlDescriptor& d) const;
    void drawBackgroundImage(int pngId);
    bool isPocketPC() const;

    bool removeWhenCovered_ = false;
    int startPosition_ = 0;
    std::vector<OVControlDescriptor> controls_;
    int controlCount_ = 0;
    int firstControlId_ = kFirstControlId;
    int initialFocusId_ = 0;
    int menuBarId_ = 0;
    double scale_ = 1.0;
    int margins_[4] = {0, 0, 0, 0};
    OVSurface surface_;
    OVAutoPtr<OVImage> frameImage_;
    OVAutoPtr<OVSurface> rowSurface_;
    OVAutoPtr<OVSurface> selectedRowSurface_;
    bool controlsCreated_ = false;
    std::vector<size_t> animations_; // indexes of the animated-image descriptors

private:
    void createWindow();
    void createLabel(OVControlDescriptor& d, platform::Size client);
    void createDrawnText(OVControlDescriptor& d, platform::Size client);
    void createEdit(OVControlDescriptor& d, platform::Size client, int inset);
    void createButton(size_t index, platform::Size client);
    void createList(OVControlDescriptor& d, platform::Size client);
    void createAnimation(OVControlDescriptor& d, platform::Size client);
    void createOtherWindow(OVControlDescriptor& d, platform::Size client);
    void drawButton(const OVControlDescriptor& d, platform::Canvas& canvas, const platform::Rect& r,
                    bool pressed);
    void drawListRow(const OVControlDescriptor& d, platform::Canvas& canvas,
                     const platform::Rect& r, int row, bool selected);
    void drawLabelText(const OVControlDescriptor& d);
    void repaintButton(OVControlDescriptor& d);
    void postCommand(int command);

    std::unique_ptr<OVScreenWindow> window_;
    std::vector<std::unique_ptr<platform::Window>> controlWindows_;
    std::vector<OVAutoPtr<OVGIFImage>> animationImages_;
    std::vector<std::pair<int, OVAutoPtr<OVGridView>>> grids_;
    std::vector<std::pair<int, OVAutoPtr<OVProgressBarView>>> progressBars_;
    std::vector<OVAutoPtr<OVHTMLView>> htmlViews_;
    OVControlDescriptor emptyDescriptor_;
};
