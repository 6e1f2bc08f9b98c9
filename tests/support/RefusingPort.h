#pragma once

// A loopback TCP port that refuses connections: it is bound (so no other program can
// take it while the object lives) but never listened on.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    // 0 when no port could be bound.
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};
