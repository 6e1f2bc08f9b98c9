#pragma once

#include "foundation/OVArguments.h"
#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"
#include "ui/IOVUAProtocolDispatch.h"
#include "ui/IWebViewProtocolHandler.h"

// The store pages talk to the client through links on the private host "ovua":
// http://ovua/<command>[?key=value&...]. This handler recognises them, turns the commands
// it knows into notifications for the controller, and consumes those navigations; links
// of other forms are left to the web view.
class OVOVUAProtocolHandler : public IWebViewProtocolHandler, public IOVUAProtocolDispatch {
public:
    // The process's handler, made on first use and kept until exit.
    static OVOVUAProtocolHandler* sharedHandler();

    bool canHandle(const OVString* url) override;
    bool handle(const OVString* url) override;

    // Posts the command notification (39) with "Back" (40001).
    void close() override;
    // Post the upgrade parameters (notification 79), isCancel false and true.
    void upgrade(const OVString* parameters, bool otaOnly, bool useHttps) override;
    void cancel(const OVString* parameters, bool otaOnly, bool useHttps) override;

    // Splits a private link into its command and its parameters, taken as written (no
    // percent-decoding). False when url is not such a link: not "http://ovua/" exactly,
    // or an item of the parameters without "=".
    static bool parse(const OVString* url, OVAutoPtr<OVString>& command,
                      OVAutoPtr<OVArguments>& parameters);
};
