#pragma once
// Points the diagnostic log at a fresh file in a temporary directory and
// reads its messages back (time stamps cut off at the first " -> ").
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "util/common.h"

class LogCapture {
 public:
  LogCapture() {
    char pattern[] = "/tmp/tobrel-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ + "/test.log";
    F_DEBUG.AssignFile(path_);
    F_DEBUG.Rewrite();
  }
  ~LogCapture() {
    if (F_DEBUG.IsOpen()) F_DEBUG.Close();
    std::remove(path_.c_str());
    std::remove(dir_.c_str());
  }
  std::string Raw() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The messages of every entry since the last Clear (entries end in CR LF).
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    const std::string raw = Raw().substr(skip_);
    size_t pos = 0;
    while (pos < raw.size()) {
      size_t end = raw.find("\r\n", pos);
      if (end == std::string::npos) end = raw.size();
      std::string line = raw.substr(pos, end - pos);
      size_t arrow = line.find(" -> ");
      out.push_back(arrow == std::string::npos ? line : line.substr(arrow + 4));
      pos = end + 2;
    }
    return out;
  }
  void Clear() { skip_ = Raw().size(); }

 private:
  std::string dir_, path_;
  size_t skip_ = 0;
};
