// Starting web/serve, reading its first line for the port, and stopping it.
#include "tests/support/loopback_server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

// Runs the server script as a child process for as long as the object lives. The constructor
// spawns it with standard output on a pipe and takes the address from its first line; the
// destructor ends it with SIGTERM and reaps it.
extern char** environ;

namespace loopback {

Server::Server(const std::filesystem::path& serveScript, const std::filesystem::path& folder) {
  int output[2];
  if (pipe(output) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
  const std::string script = serveScript.string(), served = folder.string();
  std::vector<char*> argv{const_cast<char*>(script.c_str()), const_cast<char*>(served.c_str()), nullptr};
  const int spawned = posix_spawn(&pid_, script.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, a server that exits without a line ends the read instead
  // of hanging it.
  close(output[1]);
  if (spawned != 0) {
    close(output[0]);
    throw std::runtime_error("cannot start " + script);
  }
  // The first line names the address; the server listens from then on.
  std::string line;
  char c = 0;
  while (read(output[0], &c, 1) == 1 && c != '\n') line += c;
  close(output[0]);
  const std::size_t at = line.find("http://127.0.0.1:");
  const std::size_t end = at == std::string::npos ? at : line.find('/', at + 7);
  if (end == std::string::npos) throw std::runtime_error("the web server did not start: '" + line + "'");
  address_ = line.substr(at, end - at + 1);
}

Server::~Server() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

}  // namespace loopback
