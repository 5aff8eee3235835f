#pragma once

#include <sys/types.h>

namespace e2e {

// The resident set (VmRSS) of a process in KiB, or -1 when it cannot be read.
long ResidentKiB(pid_t pid);

// The mode bits (permissions) of a file, or -1 when it cannot be read.
int FileMode(const char* path);

// True in a build with AddressSanitizer: its quarantine keeps freed memory
// resident, so bounds on the resident set mean nothing there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
#else
inline constexpr bool kAddressSanitized = false;
#endif

}  // namespace e2e
