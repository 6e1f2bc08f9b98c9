#pragma once

#include <string>
#include <string_view>

namespace service {

// What the service writes about a request on standard error: the request target with the
// values of secret query parameters (passwords, tokens) replaced, so that a log file or a
// terminal never shows them.
class LogRedaction {
public:
    // `target` (path and query as sent) with every secret parameter's value as "***".
    static std::string target(std::string_view target);
    // True for the query parameter names whose values are secret, in any letter case.
    static bool isSecret(std::string_view name);
};

} // namespace service
