#include "resources/OVResources.h"

#include "resources/OVResourceData.h"

namespace {

struct StringEntry {
    int id;
    std::u16string_view text;
};

constexpr StringEntry kStrings[] = {
    {1, u"Orvella Radio"},  {2, u"Orvella"},      {3, u"Exit"},      {4, u"Sign In"},
    {5, u"Create Account"}, {6, u"Settings"},     {7, u"Back"},      {8, u"Cancel"},
    {9, u"Try Again"},      {10, u"Now Playing"}, {11, u"Stations"}, {12, u"Choose Station"},
};

constexpr OVResources::SoftKeyBar kBars[] = {
    {131, {3, 40000}, {}},          {132, {7, 40001}, {}},          {133, {5, 40006}, {8, 40001}},
    {134, {4, 40003}, {5, 40004}},  {135, {7, 40001}, {6, 40007}},  {136, {9, 40001}, {8, 40002}},
    {137, {10, 40001}, {6, 40007}}, {138, {11, 40009}, {6, 40007}}, {139, {12, 40010}, {6, 40007}},
    {140, {4, 40011}, {6, 40007}},  {141, {4, 40012}, {6, 40007}},  {142, {4, 40013}, {6, 40007}},
    {143, {8, 40023}, {6, 40007}},  {144, {4, 40035}, {6, 40007}},
};

} // namespace

OVResources::Blob OVResources::find(int id, std::u16string_view type) {
    for (unsigned i = 0; i < kOVResourceEntryCount; ++i) {
        const OVResourceEntry& e = kOVResourceEntries[i];
        if (e.id == id && type == e.type) {
            return {e.data, e.size};
        }
    }
    return {};
}

std::u16string_view OVResources::string(int id) {
    for (const StringEntry& s : kStrings) {
        if (s.id == id) {
            return s.text;
        }
    }
    return {};
}

const OVResources::SoftKeyBar* OVResources::softKeyBar(int id) {
    for (const SoftKeyBar& bar : kBars) {
        if (bar.id == id) {
            return &bar;
        }
    }
    return nullptr;
}
