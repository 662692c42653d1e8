// How the program ends when something goes wrong around it: each fatal signal in each kind of
// run, a hung or stopped encoder, links planted where files go, limits and full outputs, the
// display going away. Each case says what is done, the exit code, and what must be left on disk
// and in the terminal. Nothing waits a fixed time before it acts: a signal follows a state (the
// first frames on disk, the progress line, the alternate screen).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

constexpr int hostFailure = 3;
// Fixes the show's time of day, so that its frames do not vary from run to run.
const std::vector<std::string> fixedShow = {"--time", "12:00:00.00"};

// Number 2 gives frame-00002.png. The leading zeros make sorting by name the same as sorting by
// number, which ExpectOnlyWholeFrames relies on.
std::string FrameName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05d.png", number);
  return name;
}

// A PNG is whole when its last chunk, IEND, is there.
bool WholePng(const fs::path& path) {
  const std::string bytes = scratch::ReadWholeFile(path);
  // The chunk's type and its checksum, eight bytes. IEND carries no data, so its checksum is the
  // same in each PNG.
  const std::string end = "IEND\xae\x42\x60\x82";
  // The size test comes first because the subtraction would wrap round on a shorter file.
  return bytes.size() > end.size() && bytes.compare(bytes.size() - end.size(), end.size(), end) == 0;
}

// The folder holds frame-00001.png onward and nothing else (no temporary file), each frame whole.
void ExpectOnlyWholeFrames(const fs::path& frames) {
  const std::vector<std::string> names = scratch::SortedNames(frames);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Position i must hold frame i + 1, so a gap or a stray temporary name shows at once. An empty
    // folder passes, and callers that need frames must make sure of them elsewhere.
    ASSERT_EQ(names[i], FrameName(static_cast<int>(i) + 1)) << "not a frame, or one missing";
    EXPECT_TRUE(WholePng(frames / names[i])) << names[i] << " is cut short";
  }
}

// An encoder that never reads its input: ffmpeg's place on the PATH, its pid in a file.
class FakeEncoder {
 public:
  explicit FakeEncoder(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_);
    // The shell writes down its own pid, and exec then turns that same process into sleep, so the
    // number stays right. As sleep does not read its input, a pipe to it fills up and the writer
    // gets stuck. The stream is a temporary and closes at the end of the statement, before the
    // script can be run.
    std::ofstream(folder_ / "ffmpeg") << "#!/bin/sh\necho $$ > '" << PidFile().string() << "'\nexec sleep 600\n";
    fs::permissions(folder_ / "ffmpeg", fs::perms::owner_all);
  }
  // The folder goes in front so that this ffmpeg is found before a real one; the rest of the PATH
  // stays, as the script needs sleep from it.
  std::string PathEntry() const { return "PATH=" + folder_.string() + ":" + std::getenv("PATH"); }
  fs::path PidFile() const { return folder_ / "pid"; }
  // Returns -1 while the file is missing or still empty, because the extraction then fails before
  // it touches `pid`. Callers poll for a value above 0.
  pid_t Pid() const {
    std::ifstream file(PidFile());
    pid_t pid = -1;
    file >> pid;
    return pid;
  }

 private:
  fs::path folder_;
};

// ---- Signals --------------------------------------------------------------------------------

enum class Kind {
  Frames,         // --frames DIR, headless: signalled once the capture is under way
  HungRecording,  // --record on a terminal, the encoder never reading: signalled at the progress line
  StoppedEncoder, // --record on a terminal, the real ffmpeg stopped (SIGSTOP) before the signal
  Terminal,       // --terminal: signalled once the picture has taken the screen
};

struct SignalCase {
  const char* name;
  Kind kind;
  int signalNumber;
  int exitCode;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

// Every run dies by the signal after its cleanup, but for Ctrl-Break (SIGINT), which exits with 255.
int EndingSignal(const SignalCase& c) { return c.signalNumber == SIGINT ? 0 : c.signalNumber; }

class EndingBySignal : public ::testing::TestWithParam<SignalCase> {
 protected:
  scratch::TemporaryDirectory directory;
  // Built from `directory`, which must stay declared above it, as members are initialized in that
  // order. A folder below the temporary one keeps the fake encoder's files out of the checks that
  // want it empty.
  fs::path output = directory.Path() / "out";
};

TEST_P(EndingBySignal, LeavesNothingHalfDoneAndEndsWithTheSignalsStatus) {
  const SignalCase& c = GetParam();
  fs::create_directory(output);
  switch (c.kind) {
    case Kind::Frames: {
      const fs::path frames = output / "frames";
      std::vector<std::string> arguments = {"--frames", frames.string(), "--speed", "max"};
      arguments.insert(arguments.end(), fixedShow.begin(), fixedShow.end());
      child::InBackground run(INTRO_BINARY, arguments, {});
      // The second frame is proof that the capture has got past its first, so the signal lands in
      // the middle of the work.
      ASSERT_TRUE(harness::WaitUntil([&] { return fs::exists(frames / FrameName(2)); }, 60s)) << "no capture";
      run.Signal(c.signalNumber);
      const child::Result result = run.Wait();
      EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
      EXPECT_EQ(result.endingSignal, EndingSignal(c)) << "a parent must see the signal (WIFSIGNALED)";
      ExpectOnlyWholeFrames(frames);
      // Ctrl-Break is remembered and the show runs to its end, as without a capture.
      if (c.signalNumber == SIGINT) {
        // The number is show::screenWrites: 4,210 presented frames and the flash's one copy.
        EXPECT_EQ(scratch::SortedNames(frames).size(), 4211u);
      }
      break;
    }
    case Kind::HungRecording:
    case Kind::StoppedEncoder: {
      // Made for both kinds, but put on the PATH just for HungRecording; StoppedEncoder runs the
      // real ffmpeg.
      const FakeEncoder fake(directory.Path() / "fake");
      std::vector<std::string> environment;
      if (c.kind == Kind::HungRecording) environment.push_back(fake.PathEntry());
      child::OnTerminal run(INTRO_BINARY, {"--record", (output / "show.mkv").string()}, environment);
      ASSERT_TRUE(run.WaitForOutput("recording ", 60s)) << "no progress line: " << run.Output();
      pid_t encoder = -1;
      if (c.kind == Kind::HungRecording) {
        // The script writes its pid in its own time, perhaps after the progress line is out, so
        // the file has to be polled.
        ASSERT_TRUE(harness::WaitUntil([&] { return fake.Pid() > 0; }));
        encoder = fake.Pid();
      } else {
        // Linux lists the children of a thread here, and the main thread's id equals the process
        // id. The first number is taken for the encoder, which holds as long as the main thread
        // starts no other child before it.
        std::ifstream children("/proc/" + std::to_string(run.Pid()) + "/task/" + std::to_string(run.Pid()) + "/children");
        children >> encoder;
        // Must end the test and not just note a failure: with -1 still in `encoder`, the kill
        // below would stop every process this user may signal.
        ASSERT_GT(encoder, 0) << "no encoder running";
        ::kill(encoder, SIGSTOP);
      }
      run.Signal(c.signalNumber);
      // The limit is part of the check: an encoder that neither reads nor answers must not hold up
      // the program's own end.
      EXPECT_EQ(run.Wait(30s), c.exitCode) << run.Output();
      EXPECT_EQ(run.EndingSignal(), EndingSignal(c)) << "a parent must see the signal (WIFSIGNALED)";
      EXPECT_THAT(run.Output(), HasSubstr("the partial video was removed"));
      EXPECT_EQ(scratch::SortedNames(output), std::vector<std::string>{}) << "the partial video is left";
      // A stopped process does not act on SIGTERM until it is continued, whereas SIGKILL ends it
      // at once, so a polite request alone would leave it here. Polled, as the process may take a
      // moment to disappear.
      EXPECT_TRUE(harness::WaitUntil([&] { return !child::Alive(encoder); })) << "the encoder outlived the program";
      break;
    }
    case Kind::Terminal: {
      child::OnTerminal run(INTRO_BINARY, {"--terminal"});
      // This sequence switches to the alternate screen, so from here on there is a terminal state
      // to undo.
      ASSERT_TRUE(run.WaitForOutput("\x1b[?1049h", 60s)) << "the picture never took the screen";
      // Echo has to be off before the signal, or the last check below would pass without anything
      // having been restored.
      ASSERT_FALSE(run.Echoing());
      run.Signal(c.signalNumber);
      EXPECT_EQ(run.Wait(30s), c.exitCode);
      EXPECT_EQ(run.EndingSignal(), EndingSignal(c)) << "a parent must see the signal (WIFSIGNALED)";
      const std::string& shown = run.Output();
      // Looks only at what follows the last switch to the alternate screen: an earlier leave with
      // another entry after it must not count. The wait above has seen the sequence, so there is
      // one to find.
      const std::string afterTheLastEntry = shown.substr(shown.rfind("\x1b[?1049h"));
      EXPECT_THAT(afterTheLastEntry, HasSubstr("\x1b[?1049l")) << "still in the alternate screen";
      EXPECT_THAT(afterTheLastEntry, HasSubstr("\x1b[?25h")) << "the cursor still hidden";
      EXPECT_TRUE(run.Echoing()) << "typed keys are no longer echoed";
      break;
    }
  }
}

// The shell's way of reporting a death by signal: SIGTERM is 15, so its rows expect 143.
// EndingSignal is checked besides, to tell such a death from a plain exit with 143.
constexpr int Status(int signalNumber) { return 128 + signalNumber; }

// The SIGINT rows expect 255 where the others expect Status. SIGKILL has no row, since it cannot
// be caught and no cleanup could follow it.
INSTANTIATE_TEST_SUITE_P(
    Runs, EndingBySignal,
    ::testing::Values(
        SignalCase{"FramesHup", Kind::Frames, SIGHUP, Status(SIGHUP)},
        SignalCase{"FramesIntIsCtrlBreak", Kind::Frames, SIGINT, 255},
        SignalCase{"FramesQuit", Kind::Frames, SIGQUIT, Status(SIGQUIT)},
        SignalCase{"FramesTerm", Kind::Frames, SIGTERM, Status(SIGTERM)},
        SignalCase{"FramesPipe", Kind::Frames, SIGPIPE, Status(SIGPIPE)},
        SignalCase{"FramesAlrm", Kind::Frames, SIGALRM, Status(SIGALRM)},
        SignalCase{"FramesUsr1", Kind::Frames, SIGUSR1, Status(SIGUSR1)},
        SignalCase{"FramesUsr2", Kind::Frames, SIGUSR2, Status(SIGUSR2)},
        SignalCase{"FramesVtalrm", Kind::Frames, SIGVTALRM, Status(SIGVTALRM)},
        SignalCase{"FramesProf", Kind::Frames, SIGPROF, Status(SIGPROF)},
        SignalCase{"FramesXcpu", Kind::Frames, SIGXCPU, Status(SIGXCPU)},
        SignalCase{"HungRecordingInt", Kind::HungRecording, SIGINT, 255},
        SignalCase{"HungRecordingTerm", Kind::HungRecording, SIGTERM, Status(SIGTERM)},
        SignalCase{"HungRecordingHup", Kind::HungRecording, SIGHUP, Status(SIGHUP)},
        SignalCase{"HungRecordingQuit", Kind::HungRecording, SIGQUIT, Status(SIGQUIT)},
        SignalCase{"HungRecordingPipe", Kind::HungRecording, SIGPIPE, Status(SIGPIPE)},
        SignalCase{"HungRecordingUsr1", Kind::HungRecording, SIGUSR1, Status(SIGUSR1)},
        SignalCase{"HungRecordingAlrm", Kind::HungRecording, SIGALRM, Status(SIGALRM)},
        SignalCase{"StoppedEncoderTerm", Kind::StoppedEncoder, SIGTERM, Status(SIGTERM)},
        SignalCase{"StoppedEncoderInt", Kind::StoppedEncoder, SIGINT, 255},
        SignalCase{"TerminalTerm", Kind::Terminal, SIGTERM, Status(SIGTERM)},
        SignalCase{"TerminalHup", Kind::Terminal, SIGHUP, Status(SIGHUP)},
        SignalCase{"TerminalQuit", Kind::Terminal, SIGQUIT, Status(SIGQUIT)},
        SignalCase{"TerminalPipe", Kind::Terminal, SIGPIPE, Status(SIGPIPE)},
        SignalCase{"TerminalAlrm", Kind::Terminal, SIGALRM, Status(SIGALRM)},
        SignalCase{"TerminalUsr1", Kind::Terminal, SIGUSR1, Status(SIGUSR1)},
        SignalCase{"TerminalUsr2", Kind::Terminal, SIGUSR2, Status(SIGUSR2)},
        SignalCase{"TerminalVtalrm", Kind::Terminal, SIGVTALRM, Status(SIGVTALRM)},
        SignalCase{"TerminalProf", Kind::Terminal, SIGPROF, Status(SIGPROF)},
        SignalCase{"TerminalXcpu", Kind::Terminal, SIGXCPU, Status(SIGXCPU)}),
    [](const ::testing::TestParamInfo<SignalCase>& instance) { return std::string(instance.param.name); });

// ---- Faults around the program ---------------------------------------------------------------

struct Scene {
  fs::path folder;    // the test's own temporary folder
  fs::path victim;    // a file that no run may change
  FakeEncoder fake;   // an encoder that never reads, when a case puts it on the PATH
};

struct FaultCase {
  const char* name;
  // May be null, as may `check`; the test calls each of them only when it is set.
  std::function<void(const Scene&)> prepare;                          // what is planted first
  // A function and not a list, because the paths depend on a temporary folder that does not exist
  // until the test runs.
  std::function<std::vector<std::string>(const Scene&)> arguments;
  std::vector<std::string> environment;                               // besides the fake's PATH
  bool fakeEncoder = false;
  // Handed on only when `standardOutput` is empty: the branch that redirects to a file takes no
  // limit, so a row can use one or the other.
  std::optional<long> fileSizeLimit;
  const char* standardOutput = "";  // a file for standard output, else kept
  int exitCode = 0;
  const char* message = "";         // on standard error (or "" for none asked)
  std::function<void(const Scene&)> check;                            // what must be left
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class EndingByFault : public ::testing::TestWithParam<FaultCase> {};

std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

TEST_P(EndingByFault, EndsAsTheReadmeSays) {
  const FaultCase& c = GetParam();
  scratch::TemporaryDirectory directory;
  // The fake encoder's folder is written for each row, used or not, which is why leaves() always
  // expects "fake".
  const Scene scene{directory.Path(), directory.Path() / "victim", FakeEncoder(directory.Path() / "fake")};
  std::ofstream(scene.victim) << "precious";
  if (c.prepare) c.prepare(scene);
  std::vector<std::string> environment = c.environment;
  if (c.fakeEncoder) environment.push_back(scene.fake.PathEntry());
  const child::Result result =
      c.standardOutput[0] != '\0'
          ? child::InBackground(INTRO_BINARY, c.arguments(scene), {environment, c.standardOutput}).Wait()
          : child::Run(INTRO_BINARY, c.arguments(scene), environment, c.fileSizeLimit);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
  // The empty string is contained in any text, so a row with "" asks nothing of standard error.
  EXPECT_THAT(result.standardError, HasSubstr(c.message));
  // Checked for every row, whatever its fault: a write that followed the planted link would show
  // here.
  EXPECT_EQ(scratch::ReadWholeFile(scene.victim), "precious");
  if (c.check) c.check(scene);
  // A pid of -1 means that the fake was never started, and there is no process to wait for.
  if (c.fakeEncoder && scene.fake.Pid() > 0) {
    EXPECT_TRUE(harness::WaitUntil([&] { return !child::Alive(scene.fake.Pid()); })) << "the encoder outlived the program";
  }
}

const auto plantLinkAtFrameTwo = [](const Scene& scene) {
  fs::create_directory(scene.folder / "t");
  // A relative target is resolved from the folder that holds the link, so ../victim seen from t is
  // the victim beside t. Frame 1 is left free, so the capture has begun when it meets the link.
  fs::create_symlink("../victim", scene.folder / "t" / FrameName(2));
};
const auto framesInT = [](const Scene& scene) {
  return With({"--frames", (scene.folder / "t").string(), "--speed", "max"}, fixedShow);
};
const auto recordingIn = [](const char* name) {
  return [name](const Scene& scene) {
    // A fifth of a second of the show is enough to start an encoder and finish a file, and keeps
    // these rows quick.
    return std::vector<std::string>{"--record", (scene.folder / name).string(), "--from", "60", "--to", "60.2"};
  };
};
// Only the victim, the fake encoder's folder and what the case names are in the folder.
const auto leaves = [](std::vector<std::string> names) {
  return [names](const Scene& scene) {
    std::vector<std::string> expected = names;
    expected.push_back("fake");
    expected.push_back("victim");
    // Sorted after the additions because SortedNames returns its list in order. leaves({}) expects
    // just fake and victim, so any remnant of a recording fails the row.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(scratch::SortedNames(scene.folder), expected);
  };
};
// The name leaves one byte to spare, so a temporary name made by adding a longer suffix to it
// could not be created.
const std::string longName = std::string(250, 'n') + ".gif";  // 254 bytes, within the folder's 255

// The fields go by position: after the arguments come the environment, the fake encoder, the size
// limit, the output file, the exit code, the message and the check. /dev/full can be opened, but
// each write to it fails with "No space left", which makes it a full disk on demand. The stall
// setting of 0.3 cuts short the wait for an encoder that takes nothing. In the last row the
// run-time error's 203 must win over the host failure's 3, although the output failed as well.
INSTANTIATE_TEST_SUITE_P(
    Faults, EndingByFault,
    ::testing::Values(
        FaultCase{"ALinkPlantedWhereAFrameGoesIsNotFollowed", plantLinkAtFrameTwo, framesInT, {}, false, {}, "",
                  hostFailure, "already exists (pass --force",
                  [](const Scene& scene) {
                    // Frame 1 stays, frame 2 is still the planted link, and no frame 3 exists: the
                    // capture stopped where it met the obstacle.
                    EXPECT_EQ(scratch::SortedNames(scene.folder / "t"), (std::vector<std::string>{FrameName(1), FrameName(2)}));
                    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(scene.folder / "t" / FrameName(2))));
                  }},
        FaultCase{"WithForceTheLinkItselfIsReplaced", plantLinkAtFrameTwo,
                  [](const Scene& scene) { return With(framesInT(scene), {"--force"}); }, {}, false, {}, "", 0, "",
                  [](const Scene& scene) {
                    // symlink_status looks at the name itself. A plain status would follow a
                    // surviving link to the victim, find a regular file and pass wrongly.
                    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(scene.folder / "t" / FrameName(2))));
                    ExpectOnlyWholeFrames(scene.folder / "t");
                  }},
        FaultCase{"AOneBlockFileSizeLimitIsAWriteError", nullptr, framesInT, {}, false, 1024, "", hostFailure,
                  "File too large", [](const Scene& scene) { ExpectOnlyWholeFrames(scene.folder / "t"); }},
        FaultCase{"AnEncoderOverAFileSizeLimitFails", nullptr, recordingIn("show.mkv"), {}, false, 1024, "",
                  hostFailure, "ffmpeg failed writing", leaves({})},
        FaultCase{"AnEncoderThatTakesNothingIsGivenUpOn", nullptr, recordingIn("show.mkv"),
                  {"INTRO_ENCODER_STALL_SECONDS=0.3"}, true, {}, "", hostFailure, "ffmpeg stopped reading", leaves({})},
        FaultCase{"ALongestNameIsRecorded", nullptr, [](const Scene& scene) {
                    return std::vector<std::string>{"--record", (scene.folder / longName).string(), "--from", "60", "--to", "60.2"};
                  }, {}, false, {}, "", 0, "", leaves({longName})},
        FaultCase{"HelpToAFullDisk", nullptr, [](const Scene&) { return std::vector<std::string>{"--help"}; }, {},
                  false, {}, "/dev/full", hostFailure, "cannot write the help to standard output: No space left", nullptr},
        FaultCase{"VersionToAFullDisk", nullptr, [](const Scene&) { return std::vector<std::string>{"--version"}; },
                  {}, false, {}, "/dev/full", hostFailure, "cannot write the version to standard output", nullptr},
        FaultCase{"HashesToAFullDisk", nullptr,
                  [](const Scene&) { return With({"--headless", "--speed", "max", "--hashes", "-"}, fixedShow); }, {},
                  false, {}, "/dev/full", hostFailure, "tarvolink: cannot write to standard output: No space left", nullptr},
        FaultCase{"ARunTimeErrorKeeps203WhenItsLineCannotBeWritten", nullptr,
                  [](const Scene&) { return std::vector<std::string>{"--headless", "--free-memory", "0"}; }, {}, false,
                  {}, "/dev/full", 203, "tarvolink: cannot write to standard output: No space left", nullptr}),
    [](const ::testing::TestParamInfo<FaultCase>& instance) { return std::string(instance.param.name); });

// ---- The display going away ----------------------------------------------------------------

// Takes the X screen until a pixel of the window is lit; false when the time runs out first.
bool WaitForALitPixel(const std::string& display, const xserver::WindowGeometry& window,
                      std::chrono::milliseconds limit) {
  return harness::WaitUntil(
      [&] {
        const std::optional<xserver::Screenshot> screen = xserver::CaptureScreen(display);
        // A failed capture counts as "not yet" and is tried again until the limit.
        if (!screen) return false;
        // The window may hang over an edge, so both ranges are cut to the screen: a window at x =
        // -10 that is 100 wide is searched from 0 to 89.
        for (int y = std::max(window.y, 0); y < std::min(window.y + window.height, screen->height); ++y) {
          for (int x = std::max(window.x, 0); x < std::min(window.x + window.width, screen->width); ++x) {
            // Three bytes a pixel and no padding between rows: on a screen 1024 wide, x = 5 and y
            // = 2 gives (2048 + 5) * 3 = 6159. The cast comes before the multiplication, so that
            // the offset is not worked out in int.
            const uint8_t* pixel = screen->rgb.data() + (static_cast<std::ptrdiff_t>(y) * screen->width + x) * 3;
            // The brightest of the three channels decides, so a purely blue pixel counts as lit
            // while a nearly black one does not.
            if (std::max({pixel[0], pixel[1], pixel[2]}) >= 48) return true;
          }
        }
        return false;
      },
      limit);
}

// How the display goes away under a window that is recording, and the line the program ends with.
struct DisplayLossCase {
  const char* name;
  std::function<void(xserver::XServer&, const xserver::WindowGeometry&)> loseIt;
  const char* line;  // the whole of standard error, or its start where it ends with "..."
};

class EndingByDisplayLoss : public ::testing::TestWithParam<DisplayLossCase> {};

TEST_P(EndingByDisplayLoss, IsAHostFailureWithOurOwnLineAndLeavesNoRecording) {
  std::string whyNot;
  std::unique_ptr<xserver::XServer> server = xserver::XServer::Start(1024, 768, whyNot);
  // Without a server there is nothing to lose, so the test is skipped with the reason that Start
  // left in `whyNot`.
  if (!server) GTEST_SKIP() << "no X server for this test: " << whyNot;
  scratch::TemporaryDirectory folder;
  // May be null. A setting that exists is kept in front: "a=1" becomes "a=1:detect_leaks=0", and
  // the sanitizer lets the later entry win.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");  // SDL's libraries are not leak-checked
  // WAYLAND_DISPLAY is emptied so that the window opens on this test's X server and not in the
  // tester's own session.
  child::InBackground tarvolink(INTRO_BINARY, {"--window", "--exit-at-end", "--record", (folder.Path() / "show.mkv").string()},
                            {{"DISPLAY=" + server->Display(), "WAYLAND_DISPLAY=",
                              std::string("ASAN_OPTIONS=") + (sanitizer ? std::string(sanitizer) + ":" : "") + "detect_leaks=0"},
                             ""});
  const std::optional<xserver::WindowGeometry> window = xserver::WaitForWindow(server->Display(), "tarvolink", 30s);
  ASSERT_TRUE(window) << "no window appeared";
  // Mid-show: the window has drawn a picture, so the front end is up with its handlers of the
  // display's errors (a window just mapped may not have them yet).
  ASSERT_TRUE(WaitForALitPixel(server->Display(), *window, 30s)) << "the window never showed a picture";
  // An ASSERT that fails inside this function leaves only the function, so the test goes on to the
  // wait below, whose limit keeps it from hanging.
  GetParam().loseIt(*server, *window);
  const child::Result result = tarvolink.Wait(30s);
  EXPECT_EQ(result.exitCode, hostFailure);
  const std::string line = GetParam().line;
  // The three dots are a mark, not expected text: they are cut off and the rest must open the
  // message. The remaining checks still hold the output to exactly one finished line.
  if (line.ends_with("...")) {
    EXPECT_THAT(result.standardError, ::testing::StartsWith(line.substr(0, line.size() - 3)));
    EXPECT_THAT(result.standardError, ::testing::EndsWith("\n"));
    EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1) << result.standardError;
  } else {
    EXPECT_EQ(result.standardError, line);
  }
  EXPECT_EQ(scratch::SortedNames(folder.Path()), std::vector<std::string>{}) << "a half-written recording was left";
}

// The first row ends the whole server, the second only the program's connection, and both must
// read as a closed display. In the third the connection lives on and the program meets an X error
// about its window. X error names begin with Bad, and which one comes depends on the request that
// fails first, so that row leaves the end open.
INSTANTIATE_TEST_SUITE_P(
    Ways, EndingByDisplayLoss,
    ::testing::Values(
        DisplayLossCase{"TheXServerKilled", [](xserver::XServer& server, const xserver::WindowGeometry&) { server.Kill(); },
                        "tarvolink: the display closed\n"},
        DisplayLossCase{"ItsConnectionKilled",
                        [](xserver::XServer& server, const xserver::WindowGeometry& window) {
                          char id[32];
                          // xkill reads the 0x prefix as hexadecimal; without it the digits would
                          // be taken for another number.
                          std::snprintf(id, sizeof id, "0x%lx", window.id);
                          ASSERT_EQ(child::Run("/usr/bin/xkill", {"-id", id}, {"DISPLAY=" + server.Display()}).exitCode, 0);
                        },
                        "tarvolink: the display closed\n"},
        DisplayLossCase{"ItsWindowDestroyedByAnotherClient",
                        [](xserver::XServer& server, const xserver::WindowGeometry& window) {
                          ASSERT_TRUE(xserver::DestroyWindowFromAnotherClient(server.Display(), window.id));
                        },
                        "tarvolink: the display refused the window's request: Bad..."}),
    [](const ::testing::TestParamInfo<DisplayLossCase>& instance) { return std::string(instance.param.name); });

}  // namespace
