// Runs a program on a pseudo-terminal of a given size in cells and pixels, reading all it writes
// as fast as a terminal that keeps up, and prints what it wrote and what it cost:
//   terminal_pty_run COLUMNS ROWS PIXEL_WIDTH PIXEL_HEIGHT PROGRAM ARGUMENT...
//   → "bytes frames seconds user_seconds system_seconds exit_code"
// frames counts the synchronised-output frames (ESC [ ? 2026 h) that every terminal mode writes.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: terminal_pty_run COLUMNS ROWS PIXEL_WIDTH PIXEL_HEIGHT PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  winsize size{};
  size.ws_col = static_cast<unsigned short>(std::atoi(argv[1]));
  size.ws_row = static_cast<unsigned short>(std::atoi(argv[2]));
  size.ws_xpixel = static_cast<unsigned short>(std::atoi(argv[3]));
  size.ws_ypixel = static_cast<unsigned short>(std::atoi(argv[4]));
  int master = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("terminal_pty_run: forkpty");
    return 1;
  }
  if (child == 0) {
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDERR_FILENO);
    execv(argv[5], argv + 5);
    _exit(127);
  }
  constexpr std::string_view frameStart = "\x1b[?2026h";
  unsigned long long bytes = 0, frames = 0;
  std::string tail;  // the end of the last read, for a marker split across reads
  std::vector<char> buffer(1 << 16);
  while (true) {
    const ssize_t got = read(master, buffer.data(), buffer.size());
    if (got <= 0) break;  // EIO once the program and its terminal are gone
    bytes += static_cast<unsigned long long>(got);
    std::string window = tail + std::string(buffer.data(), static_cast<std::size_t>(got));
    for (std::size_t at = window.find(frameStart); at != std::string::npos; at = window.find(frameStart, at + 1)) ++frames;
    tail = window.substr(window.size() > frameStart.size() - 1 ? window.size() - (frameStart.size() - 1) : 0);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto toSeconds = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  std::printf("%llu %llu %.2f %.2f %.2f %d\n", bytes, frames, seconds, toSeconds(usage.ru_utime), toSeconds(usage.ru_stime),
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
