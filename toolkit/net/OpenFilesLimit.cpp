// Raises RLIMIT_NOFILE's soft limit: the default of 1,024 is a fraction of
// what the connections, the log and the display may need together.
#include "toolkit/net/OpenFilesLimit.h"

#include <sys/resource.h>

void RaiseOpenFilesLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  (void)::setrlimit(RLIMIT_NOFILE, &limit);
}
