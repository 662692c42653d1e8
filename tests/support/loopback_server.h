// A static web server on 127.0.0.1 (web/serve) for one test: started on a free port, stopped
// with the test.
#pragma once

#include <filesystem>
#include <string>

namespace loopback {

class Server {
 public:
  // Serves `folder`; returns once the server says it listens (throws if it never does).
  Server(const std::filesystem::path& serveScript, const std::filesystem::path& folder);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // "http://127.0.0.1:PORT/"
  const std::string& Address() const { return address_; }

 private:
  int pid_ = -1;
  std::string address_;
};

}  // namespace loopback
