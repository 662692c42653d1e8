// The ffmpeg child process: spawning it, feeding it, and reading its verdict.
#include "host/record/ffmpeg_encoder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "host/record/stop_signals.h"
#include "host/environment_variables.h"
#include "host/host_error.h"
#include "host/posix/fatal_signals.h"
#include "host/posix/usable_cores.h"
#include "host/posix/write_all.h"


namespace host {

namespace {

constexpr int shownErrorLines = 8;
constexpr int pipeBytes = 1 << 20;  // fewer wake-ups per frame than the default 64 KiB

// Puts `bytes` into the pipe by reference to their pages (nothing copied), as far as it takes
// them without waiting; the same answer as WriteAll's.
posix::Written SpliceAll(int fd, std::span<const uint8_t> bytes) {
  posix::Written written;
  while (written.bytes < bytes.size()) {
    iovec piece{const_cast<uint8_t*>(bytes.data() + written.bytes), bytes.size() - written.bytes};
    const ssize_t n = ::vmsplice(fd, &piece, 1, SPLICE_F_NONBLOCK);
    if (n > 0) {
      written.bytes += static_cast<std::size_t>(n);
    } else if (n == 0) {
      written.error = EIO;
      break;
    } else if (errno != EINTR) {
      written.error = errno;
      break;
    }
  }
  return written;
}

std::string ErrorText(int error) { return std::strerror(error); }

// The spawn's file actions and attributes, destroyed however the spawn goes.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The last `count` non-empty lines of `text`, each indented.
std::string LastLines(const std::string& text, int count) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::string shown;
  const std::size_t first = lines.size() > static_cast<std::size_t>(count) ? lines.size() - static_cast<std::size_t>(count) : 0;
  for (std::size_t i = first; i < lines.size(); ++i) shown += "\n  " + lines[i];
  return shown;
}

}  // namespace

FfmpegEncoder::FfmpegEncoder(const VideoPlan& plan, int output, std::string shownName,
                             std::chrono::milliseconds stallLimit, std::string_view chapterMetadata)
    : stallLimit_(stallLimit), shownName_(std::move(shownName)) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw host::HostError("cannot make a pipe to ffmpeg: " + ErrorText(errno));
  UniqueFd readEnd(ends[0]);
  input_ = UniqueFd(ends[1]);
  ::fcntl(input_.Get(), F_SETPIPE_SZ, pipeBytes);
  pipeCapacity_ = std::max(0, ::fcntl(input_.Get(), F_GETPIPE_SZ));
  // Our end only: a write never blocks, so that a stop signal or a hung encoder is noticed.
  ::fcntl(input_.Get(), F_SETFL, ::fcntl(input_.Get(), F_GETFL) | O_NONBLOCK);
  errors_ = UniqueFd(::memfd_create("ffmpeg-stderr", MFD_CLOEXEC));
  if (!errors_) throw host::HostError("cannot keep ffmpeg's messages: " + ErrorText(errno));

  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, readEnd.Get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, errors_.Get(), STDERR_FILENO);
  // dup2 leaves the copy open across the exec (our own descriptor is close-on-exec).
  posix_spawn_file_actions_adddup2(&setup.actions, output, outputDescriptor);
  UniqueFd chapters;
  std::optional<std::string> chaptersPath;
  if (!chapterMetadata.empty()) {
    chapters = UniqueFd(::memfd_create("chapters", MFD_CLOEXEC));
    if (!chapters) throw host::HostError("cannot hand ffmpeg the chapters: " + ErrorText(errno));
    const posix::Written written = posix::WriteAll(chapters.Get(), chapterMetadata, posix::WhenFull::Wait);
    if (written.error != 0) throw host::HostError("cannot hand ffmpeg the chapters: " + ErrorText(written.error));
    posix_spawn_file_actions_adddup2(&setup.actions, chapters.Get(), chaptersDescriptor);
    chaptersPath = "/dev/fd/" + std::to_string(chaptersDescriptor);
  }
  sigset_t defaults, unblocked;
  sigemptyset(&defaults);
  for (const int signalNumber : posix::fatalSignals) sigaddset(&defaults, signalNumber);
  sigaddset(&defaults, SIGXFSZ);  // ignored by us; ffmpeg over a file-size limit is a failed ffmpeg
  sigemptyset(&unblocked);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &unblocked);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::vector<std::string> arguments =
      EncoderArguments(plan, "/dev/fd/" + std::to_string(outputDescriptor), chaptersPath, posix::UsableCores());
  arguments.insert(arguments.begin(), "ffmpeg");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // Started and registered together: no signal comes between and leaves it running.
  const posix::FatalSignalsHeld held;
  const int result = ::posix_spawnp(&pid_, "ffmpeg", &setup.actions, &setup.attributes, argv.data(), EnvironmentForChild());
  if (result == 0) stopOnAbruptEnding_.Set(pid_);
  if (result == ENOENT) {
    pid_ = -1;
    throw host::HostError("ffmpeg was not found on the PATH: install the Debian package ffmpeg");
  }
  if (result != 0) {
    pid_ = -1;
    throw host::HostError("cannot start ffmpeg: " + ErrorText(result));
  }
}

void FfmpegEncoder::Abandon() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  stopOnAbruptEnding_.Clear();
}

void FfmpegEncoder::WriteFrame(std::span<const uint8_t> bytes) {
  // A frame at least as large as the pipe goes in by reference: once it is all in, the pipe holds
  // nothing of the frame before it, so the caller may change that one's pages again, as the
  // ByteSink promises. A smaller frame is copied, and nothing stays referenced.
  const bool spliced = pipeCapacity_ > 0 && bytes.size() >= static_cast<std::size_t>(pipeCapacity_);
  auto lastProgress = std::chrono::steady_clock::now();
  while (!bytes.empty()) {
    // Looked at again after each wait for room: a stop signal that came during a write only
    // shortened it, and the write went on.
    ThrowIfStopped();
    const posix::Written written =
        spliced ? SpliceAll(input_.Get(), bytes) : posix::WriteAll(input_.Get(), bytes, posix::WhenFull::Return);
    if (written.bytes > 0) {
      bytes = bytes.subspan(written.bytes);
      lastProgress = std::chrono::steady_clock::now();
    }
    if (written.error == 0) continue;
    if (written.error == EAGAIN || written.error == EWOULDBLOCK) {
      AwaitRoom(lastProgress);
      continue;
    }
    if (written.error == EPIPE) {
      StopSignals::Forget(SIGPIPE);  // this write's own, not a stop
      Failed();
    }
    throw host::HostError("cannot feed ffmpeg: " + ErrorText(written.error));
  }
}

void FfmpegEncoder::AwaitRoom(std::chrono::steady_clock::time_point since) {
  // Short waits, so that a signal caught just before the poll is seen soon all the same.
  constexpr auto slice = std::chrono::milliseconds(100);
  const auto waited = std::chrono::steady_clock::now() - since;
  if (waited >= stallLimit_) {
    const auto seconds = std::chrono::duration<double>(stallLimit_).count();
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", seconds);
    throw host::HostError("ffmpeg stopped reading its input (nothing taken for " + std::string(limit) +
                          " s) while writing '" + shownName_ + "': the encoder was stopped");
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(stallLimit_ - waited);
  pollfd pipe{input_.Get(), POLLOUT, 0};
  ::poll(&pipe, 1, static_cast<int>(std::min(left, std::chrono::milliseconds(slice)).count()) + 1);
}

void FfmpegEncoder::Finish() {
  input_.Close();
  const int status = Wait();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw host::HostError(FailureMessage(status));
}

void FfmpegEncoder::Failed() {
  input_.Close();
  throw host::HostError(FailureMessage(Wait()));
}

int FfmpegEncoder::Wait() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) throw host::HostError("cannot wait for ffmpeg: " + ErrorText(errno));
    ThrowIfStopped();
  }
  pid_ = -1;
  stopOnAbruptEnding_.Clear();
  return status;
}

std::string FfmpegEncoder::FailureMessage(int status) const {
  std::string message = "ffmpeg failed writing '" + shownName_ + "' (";
  if (WIFEXITED(status)) {
    message += "exit status " + std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    message += std::string("ended by signal ") + std::to_string(WTERMSIG(status)) + ", " + ::strsignal(WTERMSIG(status));
  } else {
    message += "wait status " + std::to_string(status);
  }
  message += ")";

  std::string text;
  char buffer[4096];
  off_t offset = 0;
  for (ssize_t n; (n = ::pread(errors_.Get(), buffer, sizeof buffer, offset)) > 0; offset += n) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  const std::string lines = LastLines(text, shownErrorLines);
  return message + (lines.empty() ? ", with no message" : ":" + lines);
}

}  // namespace host
