#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The program's resources, embedded at build time and found by number: pictures ("PNG",
// "GIF"), the page templates and their style sheet ("HTML", UTF-16 text), the string table
// and the soft-key bars.
class OVResources {
public:
    struct Blob {
        const unsigned char* data = nullptr;
        size_t size = 0;
        bool empty() const { return data == nullptr || size == 0; }
    };

    struct SoftKey {
        int stringId = 0; // 0: no key
        int commandId = 0;
    };

    struct SoftKeyBar {
        int id = 0;
        SoftKey left;
        SoftKey right;
    };

    // The resource's bytes, or an empty blob when there is none of that id and type.
    static Blob find(int id, std::u16string_view type);
    // A text resource ("HTML": the page templates and the style sheet); empty when there
    // is none of that id.
    static std::u16string text(int id);
    // String-table entry; empty when the id is not in the table.
    static std::u16string_view string(int id);
    // The soft-key bar, or null when the id is not a bar.
    static const SoftKeyBar* softKeyBar(int id);
};
