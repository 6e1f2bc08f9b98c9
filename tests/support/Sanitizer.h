#pragma once

// Whether this test program was built with AddressSanitizer, for the few checks whose
// measure it changes (it keeps freed memory in quarantine and slows every call).
#if defined(__SANITIZE_ADDRESS__)
#define ORVELLA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVELLA_TEST_ASAN 1
#endif
#endif

namespace testsupport {
#ifdef ORVELLA_TEST_ASAN
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
} // namespace testsupport
