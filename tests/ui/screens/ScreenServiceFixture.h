#pragma once

// Screens driven as the controller drives them, against a real orvella-service: the
// endpoint fixture's web-service client and notification log, and a headless desktop
// that the screens are shown on.
#include "tests/net/EndpointFixture.h"
#include "tests/ui/UIFixture.h"

#include "ui/OVImage.h"
#include "ui/OVSurface.h"

#include <vector>

class ScreenServiceTest : public endpointtest::EndpointTest, public ScreenHost {
protected:
    void SetUp() override {
        EndpointTest::SetUp();
        // Downloaded pictures become images the screens can draw, as in the program.
        OVWebServices::setImageFactory([](const uint8_t* data, size_t length) {
            OVAutoPtr<OVImage> image = OVImage::fromBuffer(data, length);
            return OVAutoPtr<OVObject>(image ? image : OVMake<OVImage>(nullptr));
        });
    }
    void TearDown() override {
        OVScreenStack::defaultStack()->removeAll();
        EndpointTest::TearDown();
        OVWebServices::setImageFactory(nullptr);
    }

    void show(OVViewController* screen) {
        OVScreenStack::defaultStack()->push(screen, 0, false, 0);
    }

    // The notifications with this id received so far.
    std::vector<endpointtest::Received> receivedWith(uint32_t id) const {
        std::vector<endpointtest::Received> found;
        for (const auto& r : received) {
            if (r.id == id) {
                found.push_back(r);
            }
        }
        return found;
    }

    // Whether two pictures look the same once drawn at the given size.
    static bool drawnAlike(const OVImage* a, const OVImage* b, int width, int height) {
        if (a == nullptr || b == nullptr) {
            return a == b;
        }
        OVSurface first(width, height, 0);
        OVSurface second(width, height, 0);
        first.drawImage(a, {0, 0, width, height});
        second.drawImage(b, {0, 0, width, height});
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (first.canvas().pixel(x, y) != second.canvas().pixel(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }
};
