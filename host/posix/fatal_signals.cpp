// The table of claims the one handler reads: fixed slots, changed only while the signals it
// handles are held back.
#include "host/posix/fatal_signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <stdexcept>
#include <string>

namespace host::posix {

namespace {

// The signals the table handles: the fatal ones and SIGABRT.
constexpr int handledSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGABRT};

struct Claim {
  volatile std::sig_atomic_t held;  // 1 once the slot is whole: only then does the handler read it
  SignalUse use;
  bool takesIgnored;  // it takes a signal ignored before the first claim
  void (*function)(int);
  sigset_t signals;
  unsigned long order;  // a newer claim has a greater one
};

constexpr int claimSlots = 8;
Claim claims[claimSlots];
unsigned long claimsMade = 0;

struct Disposition {
  struct sigaction before;      // what the signal did before the first claim on it
  bool ignoredBefore = false;   // that was to ignore it
  int claims = 0;               // the claims on it now
  int claimsTakingIgnored = 0;  // of them, those that take it all the same
  bool installed = false;       // the table's handler is installed for it
};
Disposition dispositions[NSIG];

sigset_t SetOf(std::span<const int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signalNumber : signals) sigaddset(&set, signalNumber);
  return set;
}

// Holds back every signal the table handles, for the life of the object.
class HandledSignalsHeld {
 public:
  HandledSignalsHeld() {
    const sigset_t set = SetOf(handledSignals);
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~HandledSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  HandledSignalsHeld(const HandledSignalsHeld&) = delete;
  HandledSignalsHeld& operator=(const HandledSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// The newest held claim of `use` on the signal that is older than `olderThan`; -1 when none is.
int NewestClaim(int signalNumber, SignalUse use, unsigned long olderThan) {
  int newest = -1;
  for (int slot = 0; slot < claimSlots; ++slot) {
    const Claim& claim = claims[slot];
    if (claim.held == 0 || claim.use != use || claim.order >= olderThan) continue;
    if (sigismember(&claim.signals, signalNumber) != 1) continue;
    if (dispositions[signalNumber].ignoredBefore && !claim.takesIgnored) continue;
    if (newest < 0 || claim.order > claims[newest].order) newest = slot;
  }
  return newest;
}

struct sigaction TableAction();

void OnSignal(int signalNumber) {
  const int savedErrno = errno;
  if (const int taker = NewestClaim(signalNumber, SignalUse::Take, ~0ul); taker >= 0) {
    claims[taker].function(signalNumber);
    errno = savedErrno;
    return;
  }
  for (int undoer = NewestClaim(signalNumber, SignalUse::Undo, ~0ul); undoer >= 0;
       undoer = NewestClaim(signalNumber, SignalUse::Undo, claims[undoer].order)) {
    claims[undoer].function(signalNumber);
  }
  // The signal's own course, as before the first claim: raised while it is held back here, it
  // takes its course as soon as it is let through.
  ::sigaction(signalNumber, &dispositions[signalNumber].before, nullptr);
  ::raise(signalNumber);
  sigset_t justThis;
  sigemptyset(&justThis);
  sigaddset(&justThis, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &justThis, nullptr);
  // Still here: the course was a handler of someone else's, which returned. The table goes on.
  const struct sigaction table = TableAction();
  ::sigaction(signalNumber, &table, nullptr);
  errno = savedErrno;
}

struct sigaction TableAction() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  // One at a time; and no terminal stop, resize or continue in the middle of an ending.
  action.sa_mask = SetOf(handledSignals);
  sigaddset(&action.sa_mask, SIGTSTP);
  sigaddset(&action.sa_mask, SIGCONT);
  sigaddset(&action.sa_mask, SIGWINCH);
  action.sa_flags = 0;  // no SA_RESTART: a blocked wait returns and looks
  return action;
}

// Installs the table's handler for the signal, or puts back what was there before, as its claims
// now ask.
void Settle(int signalNumber) {
  Disposition& disposition = dispositions[signalNumber];
  const bool wanted = disposition.claims > 0 && (!disposition.ignoredBefore || disposition.claimsTakingIgnored > 0);
  if (wanted == disposition.installed) return;
  if (wanted) {
    const struct sigaction table = TableAction();
    ::sigaction(signalNumber, &table, nullptr);
  } else {
    ::sigaction(signalNumber, &disposition.before, nullptr);
  }
  disposition.installed = wanted;
}

}  // namespace

FatalSignalsHeld::FatalSignalsHeld() {
  const sigset_t set = SetOf(fatalSignals);
  ::sigprocmask(SIG_BLOCK, &set, &previous_);
}

FatalSignalsHeld::~FatalSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

SignalClaim::SignalClaim(std::span<const int> signals, SignalUse use, void (*function)(int), WhenIgnored whenIgnored)
    : slot_(-1) {
  for (const int signalNumber : signals) {
    const bool fatal = std::find(std::begin(fatalSignals), std::end(fatalSignals), signalNumber) != std::end(fatalSignals);
    if (!fatal && !(signalNumber == SIGABRT && use == SignalUse::Undo)) {
      throw std::invalid_argument("signal " + std::to_string(signalNumber) + " is not one the table handles");
    }
  }
  const HandledSignalsHeld held;
  for (int slot = 0; slot < claimSlots; ++slot) {
    if (claims[slot].held == 0 && claims[slot].function == nullptr) {
      slot_ = slot;
      break;
    }
  }
  if (slot_ < 0) throw std::length_error("more claims on the fatal signals at once than the table holds");
  Claim& claim = claims[slot_];
  claim.use = use;
  claim.takesIgnored = use == SignalUse::Take && whenIgnored == WhenIgnored::TakenAllTheSame;
  claim.function = function;
  claim.signals = SetOf(signals);
  claim.order = ++claimsMade;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // whole before the handler may read it
  claim.held = 1;
  for (const int signalNumber : signals) {
    Disposition& disposition = dispositions[signalNumber];
    if (disposition.claims == 0) {
      ::sigaction(signalNumber, nullptr, &disposition.before);
      disposition.ignoredBefore = (disposition.before.sa_flags & SA_SIGINFO) == 0 && disposition.before.sa_handler == SIG_IGN;
    }
    ++disposition.claims;
    if (claim.takesIgnored) ++disposition.claimsTakingIgnored;
    Settle(signalNumber);
  }
}

SignalClaim::~SignalClaim() {
  const HandledSignalsHeld held;
  Claim& claim = claims[slot_];
  claim.held = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  for (const int signalNumber : handledSignals) {
    if (sigismember(&claim.signals, signalNumber) != 1) continue;
    Disposition& disposition = dispositions[signalNumber];
    --disposition.claims;
    if (claim.takesIgnored) --disposition.claimsTakingIgnored;
    Settle(signalNumber);
  }
  claim.function = nullptr;
}

void EndBySignal(int signalNumber) {
  ::raise(signalNumber);
  sigset_t justThis;
  sigemptyset(&justThis);
  sigaddset(&justThis, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &justThis, nullptr);
}

}  // namespace host::posix
