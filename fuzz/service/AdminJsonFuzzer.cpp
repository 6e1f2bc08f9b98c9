/*
 * Runs an arbitrary admin body through parsing, the fault and settings readers and printing, and
 * traps when the parser breaks either of two promises.
 */
#include "service/AdminHandlers.h"
#include "service/AdminJson.h"
#include "service/FaultInjector.h"
#include "service/RuntimeConfig.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// An admin body goes through everything the admin interface does with one: reading, the
// fault and settings readers, and printing it back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto document = service::AdminJson::parse(text, error);
    if (!document) {
        // A refusal must always say why, so a rejected body with an empty error message traps.
        if (error.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    // An accepted document must not nest deeper than maximumDepth, measured on the raw text by
    // depth with that same limit.
    if (service::AdminJson::depth(text, service::AdminJson::maximumDepth) >
        service::AdminJson::maximumDepth) {
        __builtin_trap();
    }
    if (document->is_array()) {
        // Each element of a top-level array is read as its own fault; any other document is read
        // as one.
        for (const auto& item : *document) {
            service::FaultInjector::fromJson(item, error);
        }
    } else {
        service::FaultInjector::fromJson(*document, error);
    }
    service::RuntimeSettings settings;
    service::AdminHandlers::applySettings(*document, settings, error);
    (void)document->dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
