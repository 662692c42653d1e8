// The fatal signals' table: the newest claim that takes a signal takes it; otherwise every claim
// that undoes is called, the newest first, and the signal then takes the course it had before.
#include <gtest/gtest.h>

#include <signal.h>

#include <optional>
#include <string>

#include "host/posix/fatal_signals.h"

namespace {

using host::posix::SignalClaim;
using host::posix::SignalUse;
using host::posix::WhenIgnored;

// Who was called, in order, one letter each: async-signal-safe to append to.
char calls[16];
volatile sig_atomic_t callCount = 0;
void Note(char who) {
  if (callCount < static_cast<sig_atomic_t>(sizeof calls)) calls[callCount] = who;
  callCount = callCount + 1;
}
std::string TakeCalls() {
  std::string text(calls, static_cast<std::size_t>(callCount));
  callCount = 0;
  return text;
}

void TakeA(int) { Note('a'); }
void TakeB(int) { Note('b'); }
void UndoX(int) { Note('x'); }
void UndoY(int) { Note('y'); }
void Before(int) { Note('-'); }  // the course the signal had before the table: a handler that returns

// Puts `action` on the signal for the test's life and the signal's own back after it.
class SignalBefore {
 public:
  SignalBefore(int signalNumber, void (*handler)(int)) : signalNumber_(signalNumber) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, &outside_);
    TakeCalls();
  }
  ~SignalBefore() { sigaction(signalNumber_, &outside_, nullptr); }

 private:
  int signalNumber_;
  struct sigaction outside_ {};
};

TEST(FatalSignals, TheNewestTakerTakesAndTheCourseBeforeComesBackWhenTheLastClaimGoes) {
  const SignalBefore before(SIGUSR1, Before);
  {
    const SignalClaim undo({SIGUSR1}, SignalUse::Undo, UndoX);
    const SignalClaim older({SIGUSR1}, SignalUse::Take, TakeA);
    {
      const SignalClaim newer({SIGUSR1, SIGUSR2}, SignalUse::Take, TakeB);
      raise(SIGUSR1);
      EXPECT_EQ(TakeCalls(), "b");
    }
    raise(SIGUSR1);
    EXPECT_EQ(TakeCalls(), "a");
  }
  raise(SIGUSR1);
  EXPECT_EQ(TakeCalls(), "-");
}

TEST(FatalSignals, WithNoTakerTheUndoersRunNewestFirstThenTheCourseBefore) {
  const SignalBefore before(SIGUSR2, Before);
  const SignalClaim older({SIGUSR2}, SignalUse::Undo, UndoX);
  std::optional<SignalClaim> newer;
  newer.emplace(std::initializer_list<int>{SIGUSR2}, SignalUse::Undo, UndoY);
  raise(SIGUSR2);
  EXPECT_EQ(TakeCalls(), "yx-");
  newer.reset();
  raise(SIGUSR2);  // the table is still there after a course that returned
  EXPECT_EQ(TakeCalls(), "x-");
}

TEST(FatalSignals, AnIgnoredSignalStaysIgnoredUnlessATakerTakesItAllTheSame) {
  const SignalBefore ignored(SIGUSR1, SIG_IGN);
  {
    const SignalClaim undo({SIGUSR1}, SignalUse::Undo, UndoX);
    const SignalClaim take({SIGUSR1}, SignalUse::Take, TakeA);
    raise(SIGUSR1);
    EXPECT_EQ(TakeCalls(), "");
    {
      const SignalClaim anyway({SIGUSR1}, SignalUse::Take, TakeB, WhenIgnored::TakenAllTheSame);
      raise(SIGUSR1);
      EXPECT_EQ(TakeCalls(), "b");
    }
    raise(SIGUSR1);
    EXPECT_EQ(TakeCalls(), "");
  }
  struct sigaction now {};
  sigaction(SIGUSR1, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
}

TEST(FatalSignals, OnlyTheFatalSignalsAndSigabrtToUndoCanBeClaimed) {
  EXPECT_THROW(SignalClaim({SIGWINCH}, SignalUse::Take, TakeA), std::invalid_argument);
  EXPECT_THROW(SignalClaim({SIGABRT}, SignalUse::Take, TakeA), std::invalid_argument);
  EXPECT_NO_THROW(SignalClaim({SIGABRT}, SignalUse::Undo, UndoX));
}

}  // namespace
