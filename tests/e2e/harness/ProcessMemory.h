#pragma once
// The resident memory of another process, from /proc: what it holds now and
// the most it has held since a chosen moment.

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

// The most the resident set has been (VmHWM) since the start or the last
// ResetPeakResident, in bytes; 0 when it cannot be read.
std::size_t PeakResidentBytes(pid_t pid);

// Starts a new peak at the present resident set (writes 5 to
// /proc/PID/clear_refs); false when the system does not let us.
bool ResetPeakResident(pid_t pid);

}  // namespace e2e
