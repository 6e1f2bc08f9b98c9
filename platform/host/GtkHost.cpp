#include "platform/host/GtkHost.h"

#include "platform/host/ScreenFit.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Keys.h"

#include <cairo.h>
#include <gtk/gtk.h>

namespace platform {

namespace {

// What the pointer handlers need to map a window position to the screen.
struct Pointer {
    GtkWidget* area = nullptr;
    Desktop* desktop = nullptr;
};

} // namespace

struct GtkHost::Widgets {
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    GtkIMContext* im = nullptr;
    // Lives as long as the window, whose gestures point at it.
    Pointer pointer;
};

namespace {

int keyFromGdk(unsigned keyval) {
    switch (keyval) {
    case GDK_KEY_BackSpace:
        return KeyBackspace;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
        return KeyTab;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        return KeyReturn;
    case GDK_KEY_Escape:
        return KeyEscape;
    case GDK_KEY_Left:
        return KeyLeft;
    case GDK_KEY_Right:
        return KeyRight;
    case GDK_KEY_Up:
        return KeyUp;
    case GDK_KEY_Down:
        return KeyDown;
    case GDK_KEY_Home:
        return KeyHome;
    case GDK_KEY_End:
        return KeyEnd;
    case GDK_KEY_Delete:
        return KeyDelete;
    case GDK_KEY_Page_Up:
        return KeyPageUp;
    case GDK_KEY_Page_Down:
        return KeyPageDown;
    case GDK_KEY_F1:
        return KeyF1;
    case GDK_KEY_F2:
        return KeyF2;
    default: {
        gunichar c = gdk_keyval_to_unicode(keyval);
        return c >= 0x20 ? int(c) : KeyNone;
    }
    }
}

unsigned modifiersFromGdk(unsigned state) {
    unsigned m = 0;
    if (state & GDK_SHIFT_MASK) {
        m |= ModShift;
    }
    if (state & GDK_CONTROL_MASK) {
        m |= ModControl;
    }
    if (state & GDK_ALT_MASK) {
        m |= ModAlt;
    }
    return m;
}

// The screen's place in the drawing area as it is now.
ScreenFit fitOf(GtkWidget* area, Desktop& desktop) {
    return ScreenFit(desktop.size(), gtk_widget_get_width(area), gtk_widget_get_height(area),
                     gtk_widget_get_scale_factor(area));
}

void drawArea(GtkDrawingArea* widget, cairo_t* cr, int width, int height, gpointer data) {
    GtkHost::paintScreen(*static_cast<Desktop*>(data), cr, width, height,
                         gtk_widget_get_scale_factor(GTK_WIDGET(widget)));
}

void onPressed(GtkGestureClick*, int, double x, double y, gpointer data) {
    auto* target = static_cast<Pointer*>(data);
    ScreenFit::Mapped at = fitOf(target->area, *target->desktop).toScreen(x, y);
    // A press on the bars around the screen touches nothing.
    if (at.inside) {
        target->desktop->pointerDown(at.point);
    }
}

void onReleased(GtkGestureClick*, int, double x, double y, gpointer data) {
    auto* target = static_cast<Pointer*>(data);
    // Released anywhere, even on the bars: a press must always end.
    target->desktop->pointerUp(fitOf(target->area, *target->desktop).toScreen(x, y).point);
}

void onDragUpdate(GtkGestureDrag* gesture, double dx, double dy, gpointer data) {
    auto* target = static_cast<Pointer*>(data);
    double x = 0;
    double y = 0;
    if (gtk_gesture_drag_get_start_point(gesture, &x, &y)) {
        target->desktop->pointerMove(
            fitOf(target->area, *target->desktop).toScreen(x + dx, y + dy).point);
    }
}

gboolean onKeyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                      gpointer data) {
    return static_cast<GtkHost*>(data)->handleKey(keyval, state) ? TRUE : FALSE;
}

void onCommit(GtkIMContext*, const char* text, gpointer data) {
    static_cast<Desktop*>(data)->text(TextCodec::utf8ToUtf16(text));
}

} // namespace

GtkHost::GtkHost(Desktop& desktop) : desktop_(desktop), widgets_(std::make_unique<Widgets>()) {}

std::unique_ptr<GtkHost> GtkHost::create(Desktop& desktop, const std::string& title) {
    // Before GTK starts: the display connection takes the name from here.
    g_set_prgname(kApplicationId);
    if (!gtk_init_check()) {
        return nullptr;
    }
    gtk_window_set_default_icon_name(kIconName);
    std::unique_ptr<GtkHost> host(new GtkHost(desktop));
    Widgets& w = *host->widgets_;
    w.window = gtk_window_new();
    g_object_ref_sink(w.window);
    gtk_window_set_title(GTK_WINDOW(w.window), title.c_str());
    gtk_window_set_icon_name(GTK_WINDOW(w.window), kIconName);
    // The screen's own size to start with; the listener may resize or maximise the window,
    // and the screen then grows (or shrinks) to fit, drawn at the window's pixel density.
    Size size = desktop.size();
    gtk_window_set_default_size(GTK_WINDOW(w.window), size.width, size.height);
    gtk_window_set_resizable(GTK_WINDOW(w.window), TRUE);

    w.area = gtk_drawing_area_new();
    // The smallest window still shows every control legibly: half the screen's size.
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(w.area), size.width / 2);
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(w.area), size.height / 2);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(w.area), drawArea, &desktop, nullptr);
    gtk_widget_set_hexpand(w.area, TRUE);
    gtk_widget_set_vexpand(w.area, TRUE);
    // Moving to a display of another density draws the screen again at the new one.
    g_signal_connect(
        w.area, "notify::scale-factor",
        G_CALLBACK(+[](GtkWidget* area, GParamSpec*, gpointer) { gtk_widget_queue_draw(area); }),
        nullptr);
    gtk_widget_set_focusable(w.area, TRUE);
    gtk_window_set_child(GTK_WINDOW(w.window), w.area);

    w.pointer.area = w.area;
    w.pointer.desktop = &desktop;
    GtkGesture* click = gtk_gesture_click_new();
    g_signal_connect(click, "pressed", G_CALLBACK(onPressed), &w.pointer);
    g_signal_connect(click, "released", G_CALLBACK(onReleased), &w.pointer);
    gtk_widget_add_controller(w.area, GTK_EVENT_CONTROLLER(click));
    GtkGesture* drag = gtk_gesture_drag_new();
    g_signal_connect(drag, "drag-update", G_CALLBACK(onDragUpdate), &w.pointer);
    gtk_widget_add_controller(w.area, GTK_EVENT_CONTROLLER(drag));

    // Text goes through an input method so that composed characters and on-screen
    // keyboards work; plain keys the method does not take arrive as key presses.
    w.im = gtk_im_multicontext_new();
    g_signal_connect(w.im, "commit", G_CALLBACK(onCommit), &desktop);
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(keys), w.im);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(onKeyPressed), host.get());
    gtk_widget_add_controller(w.window, keys);
    gtk_im_context_set_client_widget(w.im, w.area);

    g_signal_connect_swapped(w.window, "close-request", G_CALLBACK(+[](GtkHost* self) -> gboolean {
                                 if (self->closeHandler_) {
                                     self->closeHandler_();
                                 }
                                 // The program decides; the window stays until it ends.
                                 return TRUE;
                             }),
                             host.get());

    GtkWidget* area = w.area;
    desktop.setDirtyHandler([area] { gtk_widget_queue_draw(area); });
    desktop.setInputPanelHandler([im = w.im](bool up) {
        if (up) {
            gtk_im_context_focus_in(im);
        } else {
            gtk_im_context_focus_out(im);
        }
    });
    return host;
}

GtkHost::~GtkHost() {
    desktop_.setDirtyHandler(nullptr);
    desktop_.setInputPanelHandler(nullptr);
    if (widgets_->window != nullptr) {
        gtk_window_destroy(GTK_WINDOW(widgets_->window));
        g_object_unref(widgets_->window);
    }
    if (widgets_->im != nullptr) {
        g_object_unref(widgets_->im);
    }
}

void GtkHost::show() {
    gtk_window_present(GTK_WINDOW(widgets_->window));
    gtk_widget_grab_focus(widgets_->area);
    gtk_im_context_focus_in(widgets_->im);
}

void GtkHost::raise() {
    gtk_window_present(GTK_WINDOW(widgets_->window));
}

void GtkHost::paintScreen(Desktop& desktop, cairo_t* cr, int width, int height, double scale) {
    const ScreenFit fit(desktop.size(), width, height, scale);
    // The bars around the screen are the artwork's black.
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    const Canvas& picture = desktop.render(fit.devicePixels());
    if (picture.surface() != nullptr) {
        // In device pixels from here: the screen was drawn at exactly its size in the
        // window, so it is copied one pixel for one from a whole-pixel position.
        cairo_scale(cr, 1.0 / fit.scale(), 1.0 / fit.scale());
        cairo_translate(cr, fit.deviceOffset().x, fit.deviceOffset().y);
        // The canvas counts its size in desktop units; one unit is zoom device pixels.
        cairo_scale(cr, fit.zoomX(), fit.zoomY());
        cairo_set_source_surface(cr, picture.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_rectangle(cr, 0, 0, desktop.size().width, desktop.size().height);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

bool GtkHost::isActive() const {
    return gtk_window_is_active(GTK_WINDOW(widgets_->window)) != FALSE;
}

bool GtkHost::handleKey(unsigned keyval, unsigned gdkState) {
    int keyValue = keyFromGdk(keyval);
    if (keyValue == KeyNone) {
        return false;
    }
    return desktop_.key(keyValue, modifiersFromGdk(gdkState));
}

bool GtkHost::handleKeyName(const std::string& name) {
    std::string rest = name;
    unsigned state = 0;
    for (;;) {
        if (rest.rfind("ctrl+", 0) == 0) {
            state |= GDK_CONTROL_MASK;
            rest = rest.substr(5);
        } else if (rest.rfind("shift+", 0) == 0) {
            state |= GDK_SHIFT_MASK;
            rest = rest.substr(6);
        } else {
            break;
        }
    }
    unsigned keyval = gdk_keyval_from_name(rest.c_str());
    if (keyval == GDK_KEY_VoidSymbol || keyval == 0) {
        // Names are case-sensitive in GDK ("Return", "F1"); accept any case.
        std::string capital = rest;
        if (!capital.empty()) {
            capital[0] = char(g_ascii_toupper(capital[0]));
        }
        keyval = gdk_keyval_from_name(capital.c_str());
    }
    if (keyval == GDK_KEY_VoidSymbol || keyval == 0) {
        return false;
    }
    return handleKey(keyval, state);
}

void GtkHost::handleText(const std::string& utf8) {
    if (widgets_->im != nullptr) {
        g_signal_emit_by_name(widgets_->im, "commit", utf8.c_str());
    }
}

} // namespace platform
