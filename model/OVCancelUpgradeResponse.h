#pragma once

#include "model/OVStoreResponse.h"

// The store's answer to a cancellation: only the result code and the error message.
class OVCancelUpgradeResponse : public OVStoreResponse {};
