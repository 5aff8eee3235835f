/*
 * Reads and resets the memory counters that the kernel keeps under /proc for a process; each call
 * opens the file anew, so it gets the current value.
 */
#include "harness/ProcessMemory.h"

#include <fstream>
#include <string>

namespace e2e {
namespace {

std::string ProcFile(pid_t pid, const char* name) { return "/proc/" + std::to_string(pid) + "/" + name; }

// A "Field:  1234 kB" line of /proc/PID/status in bytes; 0 when there is none.
std::size_t StatusBytes(pid_t pid, const std::string& field) {
  std::ifstream status(ProcFile(pid, "status"));
  std::string line;
  while (std::getline(status, line)) {
    // "VmRSS:   1234 kB" gives 1234 * 1024 = 1263616.
    if (line.rfind(field + ":", 0) == 0) return std::stoul(line.substr(field.size() + 1)) * 1024;
  }
  return 0;
}

}  // namespace

std::size_t ResidentBytes(pid_t pid) { return StatusBytes(pid, "VmRSS"); }

std::size_t PeakResidentBytes(pid_t pid) { return StatusBytes(pid, "VmHWM"); }

bool ResetPeakResident(pid_t pid) {
  std::ofstream refs(ProcFile(pid, "clear_refs"));
  refs << "5";
  // Without the flush the write could still sit in the buffer, and a refusal by the kernel would
  // go unseen in the result.
  refs.flush();
  return static_cast<bool>(refs);
}

}  // namespace e2e
