#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "harness/ServerProcess.h"

namespace e2e {

// The real server started through bash, which first runs a prelude and then
// replaces itself with the server: the server inherits what the prelude set
// up, such as a standard error on a pipe ("exec 2>fifo") or signals ignored
// ("trap '' HUP"). The standard output and error that the prelude leaves
// alone go to the files of ServerProcess as usual. The server's arguments are
// words of bash (quote them as bash needs).
class PreludedServer {
 public:
  explicit PreludedServer(const std::string& prelude, std::filesystem::path workDir = {},
                          const std::string& arguments = {});
  ~PreludedServer();
  PreludedServer(const PreludedServer&) = delete;
  PreludedServer& operator=(const PreludedServer&) = delete;

  ServerProcess& operator*() { return *server_; }
  ServerProcess* operator->() { return server_.get(); }

 private:
  std::filesystem::path scriptDir_;  // kept until the end: bash reads the script as it goes
  std::unique_ptr<ServerProcess> server_;
};

}  // namespace e2e
