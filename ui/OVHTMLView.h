#pragma once

#include "foundation/OVArray.h"
#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "platform/graphics/Geometry.h"
#include "ui/IWebViewProtocolHandler.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class HtmlView;
class Window;
} // namespace platform

class OVViewController;

// The HTML view of a screen (control kind 11): the screen feeds it a page as a stream
// (clear, add text, end of source) and answers its requests for inline pictures by name.
// A followed link is offered to the registered protocol handlers, in the order they were
// registered; the HTML view itself goes nowhere.
class OVHTMLView : public OVObject {
public:
    OVHTMLView(OVViewController* screen, platform::Window* parent, const platform::Rect& rect,
               int id, const char* className);
    ~OVHTMLView() override;

    void clear();
    void addText(const OVString* text);
    void endOfSource();

    void registerProtocolHandler(IWebViewProtocolHandler* handler);
    // The screen is going away: no more picture requests or link callbacks reach it.
    void detach() { screen_ = nullptr; }

    platform::Window* window() const;
    platform::HtmlView* view() const { return view_.get(); }
    int id() const { return id_; }
    // The page's visible text (what tests and text hosts see).
    std::string text() const;

protected:
    // Offers a navigation to the handlers; true when one consumed it.
    bool offerToHandlers(const OVString* url);
    // A link was followed and no handler took it.
    virtual void followLink(const OVString* url);

private:
    std::unique_ptr<platform::HtmlView> view_;
    OVViewController* screen_;
    int id_;
    std::vector<OVAutoPtr<IWebViewProtocolHandler>> handlers_;
};
