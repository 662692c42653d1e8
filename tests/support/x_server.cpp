// Xvfb for the end-to-end tests, and the X tools that look at its screen.
#include "tests/support/x_server.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"

namespace xserver {

namespace {

// Runs an X server as a child process and works on its screen from outside, as separate clients.
// Start forks Xvfb, learns over a pipe which display it took and hands back an owner that ends and
// reaps the process. The other helpers need only that display's name: windows and pixels are read
// by running command-line tools and parsing their output, while destroying a window and pressing
// keys go through X libraries loaded at run time. Failures come back as null, empty or false
// values, which callers have to check.
constexpr int displayNumberFd = 3;  // Xvfb writes the display number it chose here

// Collects bytes until a newline arrives, since the number may come in pieces and "1" could be the
// start of "12". Returns an empty string when the limit passes or the pipe ends first.
std::string ReadDisplayNumber(int fd, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string number;
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd ready{fd, POLLIN, 0};
    // A timeout or an interrupting signal leads back to the top of the loop, where the deadline
    // alone decides whether to give up.
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[16];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return {};
    number.append(buffer, static_cast<std::size_t>(n));
  }
  return number.substr(0, number.find('\n'));
}

// Reads the integer after `label`; atoi skips the blanks between, so "Width: 640" gives 640. A
// missing label gives -1.
int FieldAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return -1;
  return std::atoi(text.c_str() + at + label.size());
}

}  // namespace

std::unique_ptr<XServer> XServer::Start(int width, int height, std::string& whyNot) {
  int pipeFds[2];
  // Close-on-exec keeps both ends out of the program started below, and out of others started
  // meanwhile; only the copy made for Xvfb is meant to survive.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    whyNot = "no pipe";
    return nullptr;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const pid_t pid = fork();
  if (pid < 0) {
    whyNot = "fork failed";
    return nullptr;
  }
  if (pid == 0) {
    // In a session of its own the server gets no Ctrl-C typed at the test's terminal.
    setsid();
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    if (pipeFds[1] == displayNumberFd) {
      // The pipe already has the wanted number. dup2 onto itself would leave close-on-exec set and
      // Xvfb would find the descriptor closed, so the flag is cleared instead.
      fcntl(displayNumberFd, F_SETFD, 0);
    } else {
      dup2(pipeFds[1], displayNumberFd);  // the copy is not closed on exec
    }
    const std::string fd = std::to_string(displayNumberFd);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    // Reached only when exec fails. 127 is the status Start reads as "not installed", and _exit
    // skips the exit handlers copied from the parent.
    _exit(127);
  }
  // With the parent's write end open, the read would never see the end of the pipe when the child
  // dies, and would wait out the whole limit.
  close(pipeFds[1]);
  const std::string number = ReadDisplayNumber(pipeFds[0], std::chrono::seconds(20));
  close(pipeFds[0]);
  if (number.empty()) {
    // A child that has already exited keeps its own status, so 127 can still be told from a server
    // that hung and was killed here.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    whyNot = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Xvfb is not installed" : "Xvfb did not start";
    return nullptr;
  }
  return std::unique_ptr<XServer>(new XServer(pid, ":" + number));
}

XServer::~XServer() {
  // After Kill the number is -1, which kill() would take as every process it may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

void XServer::Kill() {
  kill(pid_, SIGKILL);
  // Reaps the child, so the server is gone by the time this returns.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::optional<WindowGeometry> WaitForWindow(const std::string& display, const std::string& name,
                                            std::chrono::milliseconds limit, int leastWidth, int leastHeight) {
  std::optional<WindowGeometry> found;
  harness::WaitUntil(
      [&] {
        // The title goes on after the name (the moment of the show, paused): the window whose
        // title begins with it, found in the tree by its id.
        const child::Result tree = child::Run("/usr/bin/xwininfo", {"-root", "-tree"}, {"DISPLAY=" + display});
        std::string id;
        std::istringstream lines(tree.standardOutput);
        for (std::string line; id.empty() && std::getline(lines, line);) {
          // The name is matched with its opening quote but no closing one, which makes it a prefix
          // of the title. From a line such as 0x200003 "name paused" the id is cut out as
          // 0x200003, and it must stand before the title so that an "0x" inside a title is not
          // taken.
          const std::size_t quote = line.find(" \"" + name);
          if (quote == std::string::npos) continue;
          const std::size_t start = line.find("0x");
          if (start != std::string::npos && start < quote) id = line.substr(start, line.find(' ', start) - start);
        }
        if (id.empty()) return false;
        const child::Result info = child::Run("/usr/bin/xwininfo", {"-id", id}, {"DISPLAY=" + display});
        // The window may have vanished between the two calls; false makes WaitUntil look again.
        if (info.exitCode != 0) return false;
        const WindowGeometry geometry{FieldAfter(info.standardOutput, "Absolute upper-left X:"),
                                      FieldAfter(info.standardOutput, "Absolute upper-left Y:"),
                                      FieldAfter(info.standardOutput, "Width:"), FieldAfter(info.standardOutput, "Height:"),
                                      std::stoul(id, nullptr, 16)};
        // The floor of 1 also rejects the -1 of a missing field, even if the caller asks for a
        // least size of 0.
        if (geometry.width < std::max(leastWidth, 1) || geometry.height < std::max(leastHeight, 1)) return false;
        found = geometry;
        return true;
      },
      limit);
  return found;
}

bool DestroyWindowFromAnotherClient(const std::string& display, unsigned long id) {
  // Xlib through dlopen, as the window module reaches it: the tests link no X library.
  struct XDisplay;
  void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (xlib == nullptr) return false;
  const auto open = reinterpret_cast<XDisplay* (*)(const char*)>(::dlsym(xlib, "XOpenDisplay"));
  const auto destroy = reinterpret_cast<int (*)(XDisplay*, unsigned long)>(::dlsym(xlib, "XDestroyWindow"));
  const auto sync = reinterpret_cast<int (*)(XDisplay*, int)>(::dlsym(xlib, "XSync"));
  const auto close = reinterpret_cast<int (*)(XDisplay*)>(::dlsym(xlib, "XCloseDisplay"));
  bool asked = false;
  if (open != nullptr && destroy != nullptr && sync != nullptr && close != nullptr) {
    if (XDisplay* connection = open(display.c_str())) {
      destroy(connection, id);
      // Xlib buffers requests; this sends the destroy and waits until the server has handled it.
      sync(connection, 0);
      close(connection);
      asked = true;
    }
  }
  ::dlclose(xlib);
  return asked;
}

// Holds both libraries, the functions looked up in them and the connection. The handles are opened
// by their initializers, before the constructor's body searches them. The connection is opened
// only once every function was found, so a non-null connection means that all the pointers can be
// called.
struct XTestKeyboard::Library {
  struct XDisplay;
  void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  void* xtest = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
  XDisplay* (*open)(const char*) = nullptr;
  unsigned long (*keysym)(const char*) = nullptr;
  unsigned char (*keycode)(XDisplay*, unsigned long) = nullptr;
  int (*sync)(XDisplay*, int) = nullptr;
  int (*close)(XDisplay*) = nullptr;
  int (*fake)(XDisplay*, unsigned, int, unsigned long) = nullptr;
  XDisplay* connection = nullptr;

  template <typename Function>
  void Find(void* library, const char* name, Function& function) {
    function = library != nullptr ? reinterpret_cast<Function>(::dlsym(library, name)) : nullptr;
  }
  explicit Library(const std::string& display) {
    Find(xlib, "XOpenDisplay", open);
    Find(xlib, "XStringToKeysym", keysym);
    Find(xlib, "XKeysymToKeycode", keycode);
    Find(xlib, "XSync", sync);
    Find(xlib, "XCloseDisplay", close);
    Find(xtest, "XTestFakeKeyEvent", fake);
    if (open && keysym && keycode && sync && close && fake) connection = open(display.c_str());
  }
  ~Library() {
    // The connection goes first, because the function that closes it lives in the library unloaded
    // afterwards.
    if (connection != nullptr) close(connection);
    if (xtest != nullptr) ::dlclose(xtest);
    if (xlib != nullptr) ::dlclose(xlib);
  }
};

XTestKeyboard::XTestKeyboard(const std::string& display) : library_(std::make_unique<Library>(display)) {}
// Defined here, where Library is complete, as unique_ptr needs to delete it.
XTestKeyboard::~XTestKeyboard() = default;

bool XTestKeyboard::Press(const std::string& key, bool down) {
  Library& x = *library_;
  if (x.connection == nullptr) return false;
  const unsigned char code = x.keycode(x.connection, x.keysym(key.c_str()));
  // Keycode 0 means that no key carries this keysym, or that the name is unknown; no event is sent
  // then.
  const bool asked = code != 0 && x.fake(x.connection, code, down ? 1 : 0, 0) != 0;
  x.sync(x.connection, 0);
  return asked;
}

std::optional<Screenshot> CaptureScreen(const std::string& display) {
  const child::Result capture =
      child::Run("/usr/bin/import", {"-window", "root", "-depth", "8", "ppm:-"}, {"DISPLAY=" + display});
  if (capture.exitCode != 0) return std::nullopt;
  // A binary PPM: "P6", width, height, 255, one whitespace, then the pixels.
  std::istringstream header(capture.standardOutput);
  std::string magic;
  Screenshot shot;
  int maximum = 0;
  header >> magic >> shot.width >> shot.height >> maximum;
  if (magic != "P6" || maximum != 255 || !header) return std::nullopt;
  // The stream stops right after the maximum, and one whitespace byte follows. With the header
  // "P6\n640 480\n255\n" it stands at 14, so the pixels start at 15 and take 640 × 480 × 3 =
  // 921600 bytes.
  const auto start = static_cast<std::size_t>(header.tellg()) + 1;
  const auto bytes = static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height) * 3;
  // Output cut short is refused, as the copy below would run past its end.
  if (capture.standardOutput.size() < start + bytes) return std::nullopt;
  shot.rgb.assign(capture.standardOutput.begin() + static_cast<std::ptrdiff_t>(start),
                  capture.standardOutput.begin() + static_cast<std::ptrdiff_t>(start + bytes));
  return shot;
}

}  // namespace xserver
