#pragma once

#include "model/OVStorePagesResponse.h"

// The store's answer to an upgrade, with the pages to continue on.
class OVUpgradeResponse : public OVStorePagesResponse {};
