// --record as a user runs it: the three formats as ffprobe sees them, the GIF's exact colours,
// and the ways a recording can fail without leaving a file that looks finished.
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/wait_until.h"

namespace {

constexpr const char* ffmpeg = "/usr/bin/ffmpeg";
constexpr const char* ffprobe = "/usr/bin/ffprobe";
constexpr double refreshRate = 125875.0 / 1796.0;
const std::vector<std::string> fixedShow = {"--time", "12:00:00.00"};

std::vector<std::string> Arguments(std::vector<std::string> more) {
  std::vector<std::string> arguments = fixedShow;
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// The refreshes whose moments fall in [from, to) seconds.
int RefreshesBetween(double from, double to) {
  return static_cast<int>(std::ceil(to * refreshRate) - std::ceil(from * refreshRate));
}

// ffprobe's view of the first video stream: key=value pairs.
std::map<std::string, std::string> Probe(const std::filesystem::path& file) {
  const child::Result probed = child::Run(
      ffprobe, {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                "stream=codec_name,width,height,pix_fmt,r_frame_rate,sample_aspect_ratio,nb_read_frames,duration,"
                "color_space,color_primaries,color_transfer",
                "-of", "default=noprint_wrappers=1", file.string()});
  EXPECT_EQ(probed.exitCode, 0) << probed.standardError;
  std::map<std::string, std::string> fields;
  std::istringstream lines(probed.standardOutput);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return fields;
}

double Fraction(const std::string& text) {
  const std::size_t slash = text.find('/');
  return std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
}

class Recording : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(ffmpeg) && std::filesystem::exists(ffprobe))
        << "ffmpeg is missing: run tools/setup";
  }
  scratch::TemporaryDirectory directory;
};

struct Format {
  const char* extension;
  std::vector<std::string> extraOptions;
  int width, height;
  const char* codec;
  int refreshes = 1, frames = 1;  // frames taken every that many refreshes
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.extension; }

class RecordingFormat : public Recording, public testing::WithParamInterface<Format> {};

TEST_P(RecordingFormat, HasItsSizeRateAndOneFramePerRefresh) {
  const Format& format = GetParam();
  const std::filesystem::path file = directory.Path() / (std::string("show") + format.extension);
  std::vector<std::string> options = {"--record", file.string(), "--from", "0.5", "--to", "1"};
  options.insert(options.end(), format.extraOptions.begin(), format.extraOptions.end());
  const child::Result run = child::Run(INTRO_BINARY, Arguments(options));
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(scratch::SortedNames(directory.Path()), std::vector<std::string>{file.filename().string()});

  const auto stream = Probe(file);
  EXPECT_EQ(stream.at("codec_name"), format.codec);
  EXPECT_EQ(std::stoi(stream.at("width")), format.width);
  EXPECT_EQ(std::stoi(stream.at("height")), format.height);
  // Frame n is the newest refresh at its moment: those from the first refresh on, a frame for
  // each step begun.
  const int frames = (RefreshesBetween(0.5, 1.0) * format.frames + format.refreshes - 1) / format.refreshes;
  EXPECT_EQ(std::stoi(stream.at("nb_read_frames")), frames);
  // No progress bar when standard error is no terminal: only the line that says what was written.
  EXPECT_THAT(run.standardError, testing::MatchesRegex("tarvolink: recorded [^:]+: [0-9]+\\.[0-9]{2} s, " + std::to_string(frames) +
                                                         " frames, [0-9]+\\.[0-9] [kM]B\n"));
  EXPECT_THAT(run.standardError, testing::StartsWith("tarvolink: recorded " + file.string() + ": "));
  const std::string codec = format.codec;
  if (codec == "h264") {
    EXPECT_EQ(stream.at("r_frame_rate"), "125875/1796");
    EXPECT_EQ(stream.at("pix_fmt"), "yuv420p");
    EXPECT_EQ(stream.at("color_space"), "bt709");
    EXPECT_EQ(stream.at("color_primaries"), "bt709");
    EXPECT_EQ(stream.at("color_transfer"), "bt709");
    const std::string bytes = scratch::ReadWholeFile(file);
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat")) << "fast start: the index comes before the media";
  } else if (codec == "ffv1") {
    EXPECT_NEAR(Fraction(stream.at("r_frame_rate")), refreshRate, 1e-4) << "millisecond timestamps";
    EXPECT_EQ(stream.at("sample_aspect_ratio"), "5:6");
  } else {
    // Hundredths of a second, 5, 5, ..., 4, ... so that the whole keeps the true pace.
    EXPECT_NEAR(std::stod(stream.at("duration")), frames * 3.5 / refreshRate, 0.011);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RecordingFormat,
    testing::Values(Format{".mp4", {}, 1600, 1200, "h264"}, Format{".mkv", {}, 640, 400, "ffv1"},
                    Format{".gif", {}, 640, 480, "gif", 7, 2},
                    Format{".MP4", {"--record-size", "800x600"}, 800, 600, "h264"}),
    [](const testing::TestParamInfo<Format>& instance) {
      return std::string(instance.param.extension + 1) + (instance.param.extraOptions.empty() ? "" : "Resized");
    });

// The temporary file's name moved away and another file put in its place while ffmpeg writes:
// ffmpeg has the file itself, not its name, so the video goes on into the file that was moved,
// whole (an .mp4's index, written last and moved to the front by reading the file again,
// included); the file at the name is neither written nor published nor removed, and the program
// says why it published nothing.
class RecordingWhileTheNameIsSwapped : public Recording, public testing::WithParamInterface<Format> {};

TEST_P(RecordingWhileTheNameIsSwapped, GoesOnIntoTheFileItselfAndPublishesNothing) {
  const Format& format = GetParam();
  const std::filesystem::path target = directory.Path() / (std::string("show") + format.extension);
  child::InBackground tarvolink(INTRO_BINARY, Arguments({"--record", target.string(), "--from", "60", "--to", "62"}), {});
  // Stopped while its encoder runs: it publishes only after the encoder has ended, so the
  // temporary file is at its name and ffmpeg is at work on it.
  harness::WaitUntil([&tarvolink] { return !tarvolink.Children().empty(); }, std::chrono::seconds(60));
  tarvolink.Signal(SIGSTOP);
  ASSERT_FALSE(tarvolink.Children().empty()) << "ffmpeg never ran, or ended first";
  std::vector<std::string> names = scratch::SortedNames(directory.Path());
  ASSERT_EQ(names.size(), 1u);
  const std::filesystem::path temporary = directory.Path() / names[0];
  const std::filesystem::path moved = directory.Path() / (std::string("moved") + format.extension);
  std::filesystem::rename(temporary, moved);
  std::ofstream(temporary) << "decoy";
  tarvolink.Signal(SIGCONT);

  const child::Result run = tarvolink.Wait();
  EXPECT_EQ(run.exitCode, 3) << run.standardError;
  EXPECT_THAT(run.standardError, testing::HasSubstr("its temporary file was moved or replaced"));
  EXPECT_TRUE(scratch::ReadWholeFile(temporary) == "decoy") << "the file at the temporary name was written";
  EXPECT_FALSE(std::filesystem::exists(target));
  const auto stream = Probe(moved);
  EXPECT_EQ(stream.at("codec_name"), format.codec);
  EXPECT_EQ(std::stoi(stream.at("nb_read_frames")), RefreshesBetween(60, 62));
  if (std::string(format.codec) == "h264") {
    const std::string bytes = scratch::ReadWholeFile(moved);
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat")) << "fast start: the index comes before the media";
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordingWhileTheNameIsSwapped,
                         testing::Values(Format{".mp4", {}, 1600, 1200, "h264", 1},
                                         Format{".mkv", {}, 640, 400, "ffv1", 1}),
                         [](const testing::TestParamInfo<Format>& instance) { return std::string(instance.param.extension + 1); });

// Refresh 1 comes while the first stream frame is being computed: the monitor still shows the
// palette strip, rows 0 to 10 of entries 0 to 255 through the grey ramp (entry i at level i / 4),
// on a black screen; doubled 2 × 2 in the lossless video.
TEST_F(Recording, LosslessFrameOfThePaletteStripHoldsItsExactPixels) {
  const std::filesystem::path mkv = directory.Path() / "show.mkv";
  const child::Result run = child::Run(INTRO_BINARY, Arguments({"--record", mkv.string(), "--to", "0.02"}));
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const child::Result decoded = child::Run(
      ffmpeg, {"-v", "error", "-i", mkv.string(), "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
  constexpr std::size_t frameBytes = 640 * 400 * 3;
  ASSERT_EQ(decoded.standardOutput.size(), 2 * frameBytes) << "refreshes 0 and 1";

  std::string expected(frameBytes, '\0');
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 512; ++x) {
      const int level = (x / 2) / 4;
      expected.replace(static_cast<std::size_t>((y * 640 + x) * 3), 3, 3, static_cast<char>((level * 255 + 31) / 63));
    }
  }
  EXPECT_TRUE(decoded.standardOutput.compare(frameBytes, frameBytes, expected) == 0);
}

// The lossless video's frames that the GIF takes (2 every 7: frames 0, 3, 7, 10, 14, ...), scaled
// as the GIF is: its per-frame palettes must have kept every colour, undithered.
TEST_F(Recording, GifFramesHoldExactlyTheColoursOfTheLosslessOnes) {
  const std::filesystem::path gif = directory.Path() / "show.gif", mkv = directory.Path() / "show.mkv";
  for (const auto& file : {gif, mkv}) {
    const child::Result run = child::Run(INTRO_BINARY, Arguments({"--record", file.string(), "--from", "59", "--to", "59.5"}));
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
  }
  const child::Result fromGif = child::Run(
      ffmpeg, {"-v", "error", "-i", gif.string(), "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
  const child::Result fromMkv = child::Run(
      ffmpeg, {"-v", "error", "-i", mkv.string(), "-vf", "select=eq(floor(ceil(n*2/7)*7/2)\\,n),scale=640:480:flags=neighbor",
               "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
  ASSERT_EQ(fromGif.exitCode, 0) << fromGif.standardError;
  ASSERT_EQ(fromMkv.exitCode, 0) << fromMkv.standardError;
  EXPECT_EQ(fromGif.standardOutput.size(), static_cast<std::size_t>((RefreshesBetween(59, 59.5) * 2 + 6) / 7) * 640 * 480 * 3);
  EXPECT_TRUE(fromGif.standardOutput == fromMkv.standardOutput);
}

TEST_F(Recording, ExistingFileIsKeptWithoutForceAndReplacedWithIt) {
  const std::filesystem::path file = directory.Path() / "show.mkv";
  std::ofstream(file) << "keep me";
  const child::Result refused = child::Run(INTRO_BINARY, Arguments({"--record", file.string(), "--to", "0.1"}));
  EXPECT_EQ(refused.exitCode, 3);
  EXPECT_NE(refused.standardError.find("already exists (pass --force"), std::string::npos) << refused.standardError;
  EXPECT_EQ(scratch::ReadWholeFile(file), "keep me");
  EXPECT_EQ(scratch::SortedNames(directory.Path()), std::vector<std::string>{"show.mkv"});

  const child::Result forced = child::Run(INTRO_BINARY, Arguments({"--record", file.string(), "--to", "0.1", "--force"}));
  EXPECT_EQ(forced.exitCode, 0) << forced.standardError;
  EXPECT_EQ(Probe(file).at("codec_name"), "ffv1");
  EXPECT_EQ(scratch::SortedNames(directory.Path()), std::vector<std::string>{"show.mkv"});
}

struct Failure {
  const char* name;
  std::vector<std::string> options;  // "DIR" stands for the test's directory
  std::vector<std::string> environment;
  int exitCode;
  const char* message;
};

void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }

class RecordingFailure : public Recording, public testing::WithParamInterface<Failure> {};

TEST_P(RecordingFailure, EndsWithAMessageAndLeavesNoFile) {
  const Failure& failure = GetParam();
  // An ffmpeg that fails at once, as a broken one would, and a file where a directory should be.
  const std::filesystem::path brokenTools = directory.Path() / "broken-tools";
  std::filesystem::create_directory(brokenTools);
  std::ofstream(brokenTools / "ffmpeg") << "#!/bin/sh\necho 'first complaint' >&2\necho 'Conversion failed!' >&2\nexit 1\n";
  std::filesystem::permissions(brokenTools / "ffmpeg", std::filesystem::perms::owner_all);
  std::ofstream(directory.Path() / "plain-file") << "not a directory";
  std::filesystem::create_directory(directory.Path() / "folder.mkv");

  auto expand = [&](std::string text) {
    const std::size_t at = text.find("DIR");
    return at == std::string::npos ? text : text.replace(at, 3, directory.Path().string());
  };
  std::vector<std::string> options, environment;
  for (const std::string& option : failure.options) options.push_back(expand(option));
  for (const std::string& entry : failure.environment) environment.push_back(expand(entry));

  const child::Result run = child::Run(INTRO_BINARY, Arguments(options), environment);
  EXPECT_EQ(run.exitCode, failure.exitCode) << run.standardError;
  EXPECT_NE(run.standardError.find(failure.message), std::string::npos) << run.standardError;
  EXPECT_EQ(scratch::SortedNames(directory.Path()), (std::vector<std::string>{"broken-tools", "folder.mkv", "plain-file"}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RecordingFailure,
    testing::Values(
        Failure{"FfmpegMissing", {"--record", "DIR/show.mp4", "--to", "0.1"}, {"PATH="}, 3,
                "install the Debian package ffmpeg"},
        Failure{"FfmpegFailing", {"--record", "DIR/show.mp4", "--to", "0.1"}, {"PATH=DIR/broken-tools"}, 3,
                "(exit status 1):\n  first complaint\n  Conversion failed!"},
        Failure{"DirectoryNotWritable", {"--record", "DIR/plain-file/show.mp4", "--to", "0.1"}, {}, 3,
                "cannot write the recording into '"},
        Failure{"DirectoryMissing", {"--record", "DIR/missing/show.mp4", "--to", "0.1"}, {}, 3,
                "No such file or directory"},
        Failure{"OutputIsADirectory", {"--record", "DIR/folder.mkv", "--to", "0.1"}, {}, 3, "is a directory"},
        Failure{"NothingToRecord", {"--record", "DIR/show.mkv", "--from", "500"}, {}, 3, "nothing to record"},
        Failure{"UnknownExtension", {"--record", "DIR/show.avi"}, {}, 2, "use one of .mp4, .mkv, .gif"},
        Failure{"UnknownScale", {"--record", "DIR/show.mp4", "--scale", "blur"}, {}, 2, "--scale: 'blur'"},
        Failure{"EmptySize", {"--record", "DIR/show.mp4", "--record-size", "0x0"}, {}, 2, "--record-size: '0x0'"},
        Failure{"SizeTooLargeForTheEncoder", {"--record", "DIR/show.mp4", "--record-size", "8192x8192"}, {}, 2,
                "larger than H.264 encodes"},
        Failure{"RateZero", {"--record", "DIR/show.mp4", "--record-rate", "0"}, {}, 2, "--record-rate: '0'"},
        Failure{"CrtGif", {"--record", "DIR/show.gif", "--scale", "crt"}, {}, 2, "nearest neighbour at its own size"},
        Failure{"RateOfTheArchive", {"--record", "DIR/show.mkv", "--record-rate", "60"}, {}, 2, "the exact archive"}),
    [](const testing::TestParamInfo<Failure>& instance) { return std::string(instance.param.name); });

// A video site's 16:9 frame holds the monitor's 4:3 picture with square samples, centred on
// black: at 1920 × 1080 the picture is 1440 × 1080, from column 240.
TEST_F(Recording, SixteenByNineHoldsAFourByThreePictureWithSquareSamples) {
  const std::filesystem::path file = directory.Path() / "show.mp4";
  const child::Result run = child::Run(
      INTRO_BINARY, Arguments({"--record", file.string(), "--record-size", "1080p", "--scale", "crt", "--from", "14.3",
                               "--to", "14.32"}));
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto stream = Probe(file);
  EXPECT_EQ(stream.at("width"), "1920");
  EXPECT_EQ(stream.at("height"), "1080");
  EXPECT_EQ(stream.at("sample_aspect_ratio"), "1:1");
  const child::Result decoded =
      child::Run(ffmpeg, {"-v", "error", "-i", file.string(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "pipe:1"});
  ASSERT_EQ(decoded.exitCode, 0) << decoded.standardError;
  ASSERT_EQ(decoded.standardOutput.size(), 1920u * 1080u);
  // The brightest luma of each column: the tunnel's points reach near both sides of the picture.
  std::vector<int> brightest(1920, 0);
  for (std::size_t i = 0; i < decoded.standardOutput.size(); ++i) {
    brightest[i % 1920] = std::max(brightest[i % 1920], static_cast<int>(static_cast<uint8_t>(decoded.standardOutput[i])));
  }
  const auto peak = [&](int from, int to) { return *std::max_element(brightest.begin() + from, brightest.begin() + to); };
  EXPECT_LE(peak(0, 236), 20) << "the bar on the left";
  EXPECT_LE(peak(1684, 1920), 20) << "the bar on the right";
  EXPECT_GE(peak(240, 400), 60) << "the picture's left edge";
  EXPECT_GE(peak(1520, 1680), 60) << "the picture's right edge";
}

// At 60 a second for a site that takes no other rate: 30 frames for half a second.
TEST_F(Recording, ASitesRateHasThatManyFramesASecond) {
  const std::filesystem::path file = directory.Path() / "show.mp4";
  const child::Result run = child::Run(
      INTRO_BINARY, Arguments({"--record", file.string(), "--record-rate", "60", "--record-size", "640x480", "--from",
                               "0.5", "--to", "1"}));
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto stream = Probe(file);
  EXPECT_EQ(stream.at("r_frame_rate"), "60/1");
  EXPECT_EQ(std::stoi(stream.at("nb_read_frames")), 30);
}

// The chapters as ffprobe reads them back: "start_time title" lines, start_time in seconds.
std::vector<std::string> ProbedChapters(const std::filesystem::path& file) {
  const child::Result probed = child::Run(ffprobe, {"-v", "error", "-show_chapters", "-show_entries",
                                                    "chapter=start_time:chapter_tags=title", "-of", "csv=p=0",
                                                    file.string()});
  EXPECT_EQ(probed.exitCode, 0) << probed.standardError;
  std::vector<std::string> chapters;
  std::istringstream lines(probed.standardOutput);
  for (std::string line; std::getline(lines, line);) chapters.push_back(line);
  return chapters;
}

// From 13 s to 16 s the video holds the end of the tunnel, from its first frame, and the start of
// the tunnel sweep, whose first picture is shown at refresh 1004: 92 refreshes after the first
// recorded (912), so frame 92 of 70.086 a second, or frame 79 of 60.
struct ChapterCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> chapters;
};

class RecordingChapters : public Recording, public testing::WithParamInterface<ChapterCase> {};

TEST_P(RecordingChapters, AreTheShowsAtTheVideosOwnTimes) {
  const ChapterCase& given = GetParam();
  const std::filesystem::path file = directory.Path() / given.options.front();
  std::vector<std::string> options = {"--record", file.string(), "--from", "13", "--to", "16"};
  options.insert(options.end(), given.options.begin() + 1, given.options.end());
  const child::Result run = child::Run(INTRO_BINARY, Arguments(options));
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(ProbedChapters(file), given.chapters);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RecordingChapters,
    testing::Values(ChapterCase{"Mkv", {"show.mkv"}, {"0.000000,The tunnel", "1.312667,The tunnel sweep"}},
                    ChapterCase{"Mp4AtSixty", {"show.mp4", "--record-rate", "60", "--record-size", "320x240"},
                                {"0.000000,The tunnel", "1.317000,The tunnel sweep"}},
                    ChapterCase{"NoneAtAnotherSpeed", {"show.mkv", "--speed", "100"}, {}}),
    [](const testing::TestParamInfo<ChapterCase>& instance) { return std::string(instance.param.name); });

// A 1 MiB file system in a mount namespace of its own, which lives as long as the shell in it:
// the shell reports what is left in it after the run.
TEST_F(Recording, FullDiskEndsWithTheEncodersMessageAndLeavesNoFile) {
  const std::string script =
      "mount -t tmpfs -o size=1m tmpfs \"$2\" || exit 99\n"
      "\"$1\" --time 12:00:00.00 --record \"$2/show.mkv\" --to 20\n"
      "code=$?\n"
      "echo \"left: $(ls -A \"$2\")\"\n"
      "exit $code\n";
  const child::Result run = child::Run("/usr/bin/unshare", {"--mount", "/bin/sh", "-c", script, "sh", INTRO_BINARY,
                                                           directory.Path().string()});
  if (run.exitCode == 99 || run.standardError.find("unshare failed") != std::string::npos) {
    GTEST_SKIP() << "no permission to mount a small file system here: " << run.standardError;
  }
  EXPECT_EQ(run.exitCode, 3) << run.standardError;
  EXPECT_NE(run.standardError.find("No space left on device"), std::string::npos) << run.standardError;
  EXPECT_EQ(run.standardOutput, "left: \n");
}

// On a terminal the recording shows its progress; Ctrl-C there stops it and removes the partial
// video, the show's own Ctrl-Break exit code telling what happened. (A GIF: its encoder keeps to
// a core or two, leaving the others to the tests that run beside this one.)
TEST_F(Recording, CtrlCOnTheTerminalStopsItAndRemovesThePartialVideo) {
  const std::filesystem::path file = directory.Path() / "show.gif";
  child::OnTerminal run(INTRO_BINARY, Arguments({"--record", file.string()}));
  ASSERT_TRUE(run.WaitForOutput("% [#", std::chrono::seconds(60))) << "no progress bar: " << run.Output();
  run.Signal(SIGINT);
  EXPECT_EQ(run.Wait(), 255) << run.Output();
  EXPECT_NE(run.Output().find("recording interrupted by Ctrl-Break"), std::string::npos) << run.Output();
  EXPECT_EQ(scratch::SortedNames(directory.Path()), std::vector<std::string>{});
}

}  // namespace
