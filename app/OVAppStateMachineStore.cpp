// The store and support flows: upgrade offers, purchases and cancellations on the store
// pages, and the log upload. The upgrade web view joins the build separately; until then
// each entry point logs that it was reached.
#include "app/OVAppStateMachine.h"
#include "foundation/OVModuleLoggers.h"

namespace {

void reached(const char16_t* handler) {
    OVAutoPtr<OVString> line = OVString::copy(handler);
    line->append(u": not handled yet");
    gLogAppStateMachine->debug(line);
}

} // namespace

void OVAppStateMachine::upgrade() {
    reached(u"IDM_UPGRADE");
}

void OVAppStateMachine::subscriptionInfo() {
    reached(u"IDM_SUBSCRIPTION_INFO");
}

void OVAppStateMachine::handleUpgradeOffers(uint32_t, OVObject*) {
    reached(u"handleUpgradeOffers");
}

void OVAppStateMachine::handleUpgradeResponse(uint32_t, OVObject*) {
    reached(u"handleUpgradeResponse");
}

void OVAppStateMachine::handleCancelUpgradeResponse(uint32_t, OVObject*) {
    reached(u"handleCancelUpgradeResponse");
}

void OVAppStateMachine::handleDoUpgrade(uint32_t, OVObject*) {
    reached(u"handleDoUpgrade");
}

void OVAppStateMachine::handleUploadLog(uint32_t, OVObject*) {
    reached(u"handleUploadLog");
}
