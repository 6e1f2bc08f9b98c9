#pragma once

#include <cstddef>

// One embedded resource: its number, its type ("PNG", "GIF", "HTML") and its bytes.
struct OVResourceEntry {
    int id;
    const char16_t* type;
    const unsigned char* data;
    size_t size;
};

// Filled in by the source the artwork generator writes at build time.
extern const OVResourceEntry kOVResourceEntries[];
extern const unsigned kOVResourceEntryCount;
