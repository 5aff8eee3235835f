#pragma once

#include <sys/types.h>

#include <cstddef>

namespace e2e {

// True when the tests (and with them the server, built by the same build)
// run under AddressSanitizer, whose shadow memory and quarantine make a
// process's resident size say nothing about its own use of memory.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// The resident set size of a process in bytes (VmRSS of /proc/PID/status),
// or 0 when it cannot be read.
std::size_t ResidentBytes(pid_t pid);

}  // namespace e2e
