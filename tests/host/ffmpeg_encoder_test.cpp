// The pipe to the encoder: frames spliced by reference arrive as they were written, though the
// caller draws into the same buffers again as soon as the next frame is in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "host/posix/unique_fd.h"
#include "host/record/ffmpeg_encoder.h"
#include "host/record/page_buffer.h"
#include "host/record/video_format.h"
#include "tests/support/temporary_directory.h"

namespace {

// An encoder that starts late (so the pipe fills with the frames' pages) and then keeps its
// input as the file.
class LateCopyingEncoder : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path tools = directory.Path() / "tools";
    std::filesystem::create_directory(tools);
    std::ofstream(tools / "ffmpeg") << "#!/bin/sh\n/bin/sleep 0.2\nexec /bin/cat >&3\n";
    std::filesystem::permissions(tools / "ffmpeg", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    if (path) oldPath = path;
    ::setenv("PATH", tools.c_str(), 1);
    oldPipeAction = ::signal(SIGPIPE, SIG_IGN);  // a stand-in gone early is a failed write, not our end
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    ::signal(SIGPIPE, oldPipeAction);
  }

  scratch::TemporaryDirectory directory;
  std::string oldPath;
  void (*oldPipeAction)(int) = SIG_DFL;
};

struct PipeCase {
  const char* name;
  std::size_t frameBytes;
};

// Frames larger than the pipe (spliced) and smaller (copied), from two buffers taken in turn as
// the recorder's frames are: each is drawn again right after the frame after it went in.
TEST_F(LateCopyingEncoder, ReusedBuffersArriveAsTheyWereWhenWritten) {
  const PipeCase cases[] = {{"ThePipesSize", 1 << 20}, {"LargerAndUneven", (3 << 20) + 12'345}, {"Smaller", 100'000}};
  for (const PipeCase& c : cases) {
    const std::filesystem::path out = directory.Path() / (std::string(c.name) + ".raw");
    host::UniqueFd file(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_TRUE(file) << out;
    const host::VideoPlan plan = host::PlanVideo(*host::FormatForPath("show.mkv"), {640, 400}, host::Scale::nearest, {});
    host::FfmpegEncoder encoder(plan, file.Get(), out.string());
    host::PageBuffer buffers[2];
    std::string expected;
    constexpr int frames = 12;
    for (int n = 0; n < frames; ++n) {
      host::PageBuffer& buffer = buffers[n % 2];
      buffer.Resize(c.frameBytes);
      for (std::size_t i = 0; i < c.frameBytes; ++i) buffer.data()[i] = static_cast<uint8_t>(static_cast<std::size_t>(n) * 31 + i / 4096);
      expected.append(reinterpret_cast<const char*>(buffer.data()), buffer.size());
      encoder.WriteFrame(buffer.Bytes());
      if (n % 3 == 2) {  // a repeat: the same bytes again
        expected.append(reinterpret_cast<const char*>(buffer.data()), buffer.size());
        encoder.WriteFrame(buffer.Bytes());
      }
    }
    encoder.Finish();
    const std::string written = scratch::ReadWholeFile(out);
    ASSERT_EQ(written.size(), expected.size()) << c.name;
    EXPECT_TRUE(written == expected) << c.name << ": a frame changed in the pipe";
  }
}

// The look-ahead's threads: a thread every 180 rows, never more than the cores, never none.
TEST(LookaheadThreads, FollowTheRowsWithinTheCores) {
  struct Case {
    host::FrameSize frame;
    unsigned cores, threads;
  };
  for (const Case& c : {Case{{3840, 2160}, 15, 12}, Case{{1920, 1080}, 15, 6}, Case{{3840, 2160}, 2, 2},
                        Case{{640, 120}, 15, 1}, Case{{1920, 1080}, 0, 1}}) {
    EXPECT_EQ(host::LookaheadThreads(c.frame, c.cores), c.threads)
        << c.frame.width << " × " << c.frame.height << " on " << c.cores << " cores";
  }
}

}  // namespace
