/*
 * Answers single questions about a process or a file straight from the kernel, with -1 for
 * failure.
 */
#include "harness/ProcessFacts.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace e2e {

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // strtol skips the padding after the label and stops before " kB".
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

int FileMode(const char* path) {
  struct stat info {};
  if (::stat(path, &info) != 0) return -1;
  // Drops the file type but keeps setuid, setgid and sticky.
  return static_cast<int>(info.st_mode & 07777);
}

}  // namespace e2e
