// A private tmux server with one pane of a fixed size: a real terminal for end-to-end runs.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace child {

// Starts its own server (a socket name of its own, no configuration file) running `command`
// through sh in a detached session of columns × rows, and kills that server when destroyed.
class TmuxPane {
 public:
  TmuxPane(int columns, int rows, const std::string& command);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // The pane's text, one line a row; with `colours`, the escape sequences of its attributes too.
  std::string Capture(bool colours = false) const;
  std::vector<std::string> Lines() const;
  // A format of the pane's state, such as "#{alternate_on}" or "#{cursor_flag}".
  std::string Query(const std::string& format) const;
  // Keys as tmux names them: "C-c", "Enter", or literal text.
  void SendKeys(const std::vector<std::string>& keys) const;
  // The process id of the pane's shell.
  int ShellPid() const;

 private:
  std::string Tmux(std::vector<std::string> arguments) const;
  std::string tmux_;    // the tmux program
  std::string socket_;  // the server's socket name
};

// The quoting that makes sh see `word` as one word.
std::string ShellQuoted(const std::string& word);

}  // namespace child
