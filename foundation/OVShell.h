#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class MenuBar;
class Window;
} // namespace platform

// The shell functions that differ between handset editions and may be missing: the
// soft-key bar, the input panel, activation and setting-change handling, dialog set-up and
// opening a document. Each entry is looked up once; an absent one makes its wrapper do
// nothing and return 0.
class OVShell {
public:
    static OVShell* defaultShell();

    // What createMenuBar needs: the owner window and the soft-key bar's resource id.
    struct MenuBarInfo {
        platform::Window* owner = nullptr;
        int resourceId = 0;
    };

    // present = false stands for a device without the shell library (tests).
    explicit OVShell(bool present = true);
    ~OVShell();
    OVShell(const OVShell&) = delete;
    OVShell& operator=(const OVShell&) = delete;

    int initExtraControls();
    int sipPreference(platform::Window* window, int state);
    // The bar, or null when the entry is missing or the resource is not a bar.
    std::unique_ptr<platform::MenuBar> createMenuBar(const MenuBarInfo& info);
    int handleActivate(platform::Window* window, uintptr_t wParam, intptr_t lParam, void* info);
    int handleSettingChange(platform::Window* window, uintptr_t wParam, intptr_t lParam,
                            void* info);
    bool openDocument(platform::Window* window, const std::u16string& path);

    // Input-panel states for sipPreference.
    static constexpr int kSipUp = 1;
    static constexpr int kSipDown = 0;

private:
    struct Entries;
    std::unique_ptr<Entries> entries_;
};
