#pragma once

#include <cstdint>

class OVObject;

// The base of every object that observes notifications (the controller, the screens that
// show live data, the connection layer). A handler is a member function taking the id and
// the argument (borrowed; null when the post had none).
class OVNotificationDelegate {
public:
    using Handler = void (OVNotificationDelegate::*)(uint32_t id, OVObject* argument);

protected:
    OVNotificationDelegate() = default;
    ~OVNotificationDelegate() = default;
};
