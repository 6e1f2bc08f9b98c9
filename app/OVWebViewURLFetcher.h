#pragma once

#include "ui/IWebViewFetcher.h"

class OVURLConnection;

// Loads web-view pages through the connection layer's text requests, so that they share
// its cookies (the store pages need the login cookie), proxies and certificates.
class OVWebViewURLFetcher : public IWebViewFetcher {
public:
    // connection null: the process's connection layer.
    explicit OVWebViewURLFetcher(OVURLConnection* connection = nullptr);
    bool fetch(const OVString* url, Completion completion) override;

private:
    OVURLConnection* connection_;
};
