// The player's keys through the real window module, on SDL's offscreen video and software
// renderer: a key's effect is in the very next picture the window draws.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "host/player/player.h"
#include "host/window/window_front_end.h"
#include "host/window_api/window_module_api.h"
#include "machine/machine.h"
#include "show/show.h"
#include "tests/support/fake_wall_clock.h"
#include "tests/support/show_player.h"

// Plays the show through WindowFrontEnd with a wrapped copy of the window module's function table.
// The wrapped pump sends Space after a set number of pictures, the wrapped show reads back the
// next picture and looks for the overlay's colour, and the pump then sends Escape to end the run.
// Both wrappers share the global injection, which must be reset and given the real table before
// either is called.
extern "C" const IntroWindowModule* intro_window_module(uint32_t version, uint32_t* offered);

namespace {

using namespace std::chrono_literals;

// The real table, with keys slipped into its event pump and each drawn picture read back.
struct Injection {
  const IntroWindowModule* real = nullptr;
  int shows = 0;
  int keyAtShow = 30;      // Space once this many pictures were drawn
  bool spaceSent = false;
  bool escapeSent = false;
  // Empty until the picture after Space has been read; then whether the overlay's colour was in
  // it.
  std::optional<bool> overlayInNextPicture;
};
// Global because the table holds plain function pointers, which only lambdas without captures can
// become.
Injection injection;

IntroWindowModule Wrapped(const IntroWindowModule& real) {
  // Starting from a copy leaves every entry but the two replaced below as the real module's.
  IntroWindowModule wrapped = real;
  wrapped.poll_event = [](IntroWindow* window, IntroWindowEvent* event) -> int32_t {
    if (!injection.spaceSent && injection.shows >= injection.keyAtShow) {
      injection.spaceSent = true;
      *event = IntroWindowEvent{INTRO_WINDOW_EVENT_KEY_DOWN, INTRO_WINDOW_KEY_SPACE, 0, 0, ' '};
      return 1;
    }
    // Tests that there is an answer, not that it is true, so the show also ends when the overlay
    // was missing.
    if (injection.overlayInNextPicture && !injection.escapeSent) {  // paused and looked at: done
      injection.escapeSent = true;
      *event = IntroWindowEvent{INTRO_WINDOW_EVENT_KEY_DOWN, INTRO_WINDOW_KEY_ESCAPE, 0, 0, 0};
      return 1;
    }
    return injection.real->poll_event(window, event);
  };
  wrapped.show = [](IntroWindow* window, const IntroWindowPicture* picture) -> int32_t {
    const int32_t status = injection.real->show(window, picture);
    // Counted after drawing: the 30th show brings the count to 30, the next poll sends Space, and
    // the 31st picture is the one examined.
    ++injection.shows;
    if (injection.spaceSent && !injection.overlayInNextPicture) {
      IntroWindowState state{};
      injection.real->get_state(window, &state);
      std::vector<uint32_t> words(static_cast<std::size_t>(state.drawableWidth) * static_cast<std::size_t>(state.drawableHeight));
      injection.real->read_back(window, words.data(), words.size());
      // Whole words are compared, so the top byte must be zero for a match.
      injection.overlayInNextPicture = std::find(words.begin(), words.end(), 0xFFFF55u) != words.end();
    }
    return status;
  };
  return wrapped;
}

TEST(WindowKeysOffscreen, SpaceShowsPausedInTheNextPictureDrawn) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_RENDER_DRIVER", "software", 1);
  ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  uint32_t offered = 0;
  // Clears what an earlier run in the same process left, such as with a repeated test.
  injection = Injection{};
  injection.real = intro_window_module(INTRO_WINDOW_MODULE_VERSION, &offered);
  ASSERT_NE(injection.real, nullptr);
  const IntroWindowModule module = Wrapped(*injection.real);

  harness::FakeWallClock clock{host::WallClock::Time{1000s}};
  host::WindowFrontEnd window(module, host::WindowSettings{}, clock);
  EXPECT_EQ(harness::PlayTheShow(window, clock), 255);
  // Told apart from the check below: here nothing was drawn after the key, there a picture was
  // drawn without the overlay.
  ASSERT_TRUE(injection.overlayInNextPicture.has_value()) << "no picture after the key";
  EXPECT_TRUE(*injection.overlayInNextPicture) << "'paused' was not in the next picture drawn";
}

}  // namespace
