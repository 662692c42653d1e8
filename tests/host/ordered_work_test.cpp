// The recorder's ring of workers on its own: what the stages' tests cannot make happen on
// purpose, a job failing while an older one is still being done, and stopping with jobs queued.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <future>
#include <stdexcept>
#include <vector>

#include "host/record/ordered_work.h"

namespace {

struct Job {
  int number = 0;
};
struct Worker {};

// Job 1 fails while job 0, which waits for it, is still being done: the failure must wait for
// job 0 to be written, and the ring must go on writing the jobs after it.
TEST(OrderedWork, AFailedJobIsThrownInItsTurnAndTheOthersFollow) {
  std::promise<void> failing;
  std::shared_future<void> failed = failing.get_future().share();
  std::vector<int> written;
  host::OrderedWork<Job, Worker> ring(
      2,
      [&](Job& job, Worker&) {
        if (job.number == 0) failed.wait();
        if (job.number == 1) {
          failing.set_value();
          throw std::runtime_error("job 1");
        }
      },
      [&](Job& job) { written.push_back(job.number); });
  for (int n = 0; n < 3; ++n) {
    ring.Next().number = n;
    ring.Submit();
  }
  try {
    ring.Flush();
    ADD_FAILURE() << "job 1's failure was not thrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "job 1");
    EXPECT_EQ(written, std::vector<int>{0});
  }
  ring.Flush();
  EXPECT_EQ(written, (std::vector<int>{0, 2}));
}

// Going with jobs queued waits for the one being done (its worker joined, not left running) and
// writes nothing.
TEST(OrderedWork, StoppingWithJobsQueuedWaitsForTheOneBeingDoneAndWritesNothing) {
  std::promise<void> starting, releasing;
  std::shared_future<void> released = releasing.get_future().share();
  std::atomic<bool> firstDone = false;
  int writes = 0;
  {
    host::OrderedWork<Job, Worker> ring(
        1,
        [&](Job& job, Worker&) {
          if (job.number != 0) return;
          starting.set_value();
          released.wait();
          firstDone = true;
        },
        [&](Job&) { ++writes; });
    for (int n = 0; n < 2; ++n) {
      ring.Next().number = n;
      ring.Submit();
    }
    starting.get_future().wait();
    releasing.set_value();
  }
  EXPECT_TRUE(firstDone);
  EXPECT_EQ(writes, 0);
}

}  // namespace

// The jobs in flight are as many as the ring was given, whatever the workers: the next job past
// them writes the oldest first, and never sooner.
TEST(OrderedWork, HoldsAsManyJobsAsItsSlotsBeforeWritingTheOldest) {
  struct RingCase {
    unsigned workers;
    std::size_t slots;
  };
  for (const RingCase c : {RingCase{0, 3}, RingCase{2, 5}, RingCase{8, 3}}) {
    std::vector<int> written;
    host::OrderedWork<Job, Worker> ring(
        c.workers, host::OrderedWork<Job, Worker>::Slots{c.slots}, [](Job&, Worker&) {},
        [&](Job& job) { written.push_back(job.number); });
    for (int n = 0; n < static_cast<int>(c.slots); ++n) {
      ring.Next().number = n;
      ring.Submit();
    }
    EXPECT_TRUE(written.empty()) << c.workers << " workers, " << c.slots << " slots";
    ring.Next().number = static_cast<int>(c.slots);
    EXPECT_EQ(written, std::vector<int>{0}) << c.workers << " workers, " << c.slots << " slots";
    ring.Submit();
    ring.Flush();
    EXPECT_EQ(written.size(), c.slots + 1);
  }
}
