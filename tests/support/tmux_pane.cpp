// The private tmux server: started, asked and killed through its command-line client.
#include "tests/support/tmux_pane.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/child_process.h"

namespace child {

namespace {

// Drives tmux through one client process per request, with nothing but a socket name to tie the
// requests together. The constructor finds the program and starts the detached session, so the
// server exists before a caller can ask anything. Reading, typing and the final kill all pass
// through Tmux, which adds the socket options and turns a failing exit code into an exception.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    // An empty entry in PATH stands for the current directory.
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error(name + " is not installed (tools/setup installs it)");
}

}  // namespace

TmuxPane::TmuxPane(int columns, int rows, const std::string& command) : tmux_(FindProgram("tmux")) {
  static std::atomic<int> serial{0};
  // The process id keeps test programs running side by side apart; the serial does so for panes
  // within one process.
  socket_ = "tarvolink-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  Tmux({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), command});
}

TmuxPane::~TmuxPane() {
  try {
    // An exception must not leave a destructor, so a client that cannot be run is ignored here.
    Tmux({"kill-server"});
  } catch (...) {
  }
}

std::string TmuxPane::Tmux(std::vector<std::string> arguments) const {
  // These four arguments put the tmux subcommand at index 4, which the check below relies on.
  // Options placed after it would be read as the subcommand's own.
  arguments.insert(arguments.begin(), {"-L", socket_, "-f", "/dev/null"});
  const Result result = Run(tmux_, arguments);
  if (result.exitCode != 0 && arguments[4] != "kill-server") {
    throw std::runtime_error("tmux " + arguments[4] + " failed: " + result.standardError);
  }
  return result.standardOutput;
}

std::string TmuxPane::Capture(bool colours) const {
  if (colours) return Tmux({"capture-pane", "-p", "-e"});
  return Tmux({"capture-pane", "-p"});
}

std::vector<std::string> TmuxPane::Lines() const {
  std::vector<std::string> lines;
  std::istringstream text(Capture());
  std::string line;
  while (std::getline(text, line)) lines.push_back(line);
  return lines;
}

std::string TmuxPane::Query(const std::string& format) const {
  // The client ends its answer with a newline, dropped below so that callers can compare the bare
  // value.
  std::string value = Tmux({"display-message", "-p", format});
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

void TmuxPane::SendKeys(const std::vector<std::string>& keys) const {
  std::vector<std::string> arguments{"send-keys"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  Tmux(arguments);
}

int TmuxPane::ShellPid() const { return std::stoi(Query("#{pane_pid}")); }

std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quotes are closed, an escaped one
      // added and new ones opened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace child
