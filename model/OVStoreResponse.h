#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "model/OVUpgradeTextWithIcon.h"

#include <cstdint>
#include <utility>

// What every answer of the store carries: a result code (400 and above are errors) and
// an error message to show with it.
class OVStoreResponse : public OVObject {
public:
    OVStoreResponse() : error_(OVMake<OVUpgradeTextWithIcon>()) {}

    int32_t code() const { return code_; }
    OVAutoPtr<OVUpgradeTextWithIcon> error() const { return error_; }
    void setCode(int32_t value) { code_ = value; }
    void setError(OVAutoPtr<OVUpgradeTextWithIcon> value) { error_ = std::move(value); }

private:
    int32_t code_ = 0;
    OVAutoPtr<OVUpgradeTextWithIcon> error_;
};
