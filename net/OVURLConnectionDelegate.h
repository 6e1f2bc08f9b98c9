#pragma once

// The base of every object that receives request outcomes from the connection layer.
// Result callbacks are member functions of a class derived from it, called on the
// delegate object that was handed over with the request.
class OVURLConnectionDelegate {
protected:
    OVURLConnectionDelegate() = default;
    ~OVURLConnectionDelegate() = default;
};
