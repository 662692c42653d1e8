// Jobs done on worker threads and written in the order they came: the shape of the recorder's
// stages, where a frame or an image takes a core to make and the file must have them in order.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace host {

// A ring of jobs, two for each worker unless the owner says how many. The owner fills the next
// free job and submits it; workers take the oldest submitted and do it, each with a Worker of its
// own (what a thread keeps from job to job); the owner writes the done ones in their order. With
// no workers the owner does each job as it is submitted. Only the owner's thread calls the
// members: `work` runs on the workers and touches only its job and its worker, `write` runs on the
// owner's thread.
template <typename Job, typename Worker>
class OrderedWork {
 public:
  static constexpr std::size_t slotsPerWorker = 2;  // one being done while the one before waits its turn
  using Work = std::function<void(Job&, Worker&)>;
  using Write = std::function<void(Job&)>;

  // How many jobs the ring holds, when not two a worker.
  struct Slots {
    std::size_t count;
  };

  // Each worker's own state, and the owner's when there are no workers, is Worker(workerArgs...).
  template <typename... WorkerArgs>
  OrderedWork(unsigned workers, Work work, Write write, const WorkerArgs&... workerArgs)
      : OrderedWork(workers, Slots{slotsPerWorker * workers}, std::move(work), std::move(write), workerArgs...) {}

  // The same with `slots` jobs in the ring (at least one): the most in flight at once.
  template <typename... WorkerArgs>
  OrderedWork(unsigned workers, Slots slots, Work work, Write write, const WorkerArgs&... workerArgs)
      : work_(std::move(work)), write_(std::move(write)), slots_(std::max<std::size_t>(1, slots.count)) {
    for (unsigned i = 0; i < std::max(1u, workers); ++i) states_.emplace_back(workerArgs...);
    try {
      for (unsigned i = 0; i < workers; ++i) {
        Worker& state = states_[i];
        threads_.emplace_back([this, &state] { Run(state); });
      }
    } catch (...) {
      Stop();  // the threads already started, before their handles go
      throw;
    }
  }
  ~OrderedWork() { Stop(); }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // The job to fill and then submit: a free one, the oldest written first (waiting for it to be
  // done) when none is free.
  Job& Next() {
    if (count_ == slots_.size()) WriteOldest();
    return NextSlot().job;
  }

  // Hands Next() to the workers, or does it now when there are none, a failure thrown from here.
  // A worker's failure is thrown instead by the write of its job, in its turn.
  void Submit() {
    Slot& slot = NextSlot();
    if (threads_.empty()) {
      work_(slot.job, states_.front());
      slot.state = State::done;  // no thread to share it with
    } else {
      const std::lock_guard lock(mutex_);
      slot.state = State::queued;
    }
    ++count_;
    queued_.notify_one();
  }

  // Next() as it is, with nothing to do: written in its turn.
  void SubmitDone() {
    {
      const std::lock_guard lock(mutex_);
      NextSlot().state = State::done;
    }
    ++count_;
  }

  // Writes the oldest jobs already done, waiting for none.
  void WriteDone() {
    while (count_ > 0) {
      {
        const std::lock_guard lock(mutex_);
        if (slots_[oldest_].state != State::done) return;
      }
      WriteOldest();
    }
  }

  // Writes every job submitted, waiting for each in turn.
  void Flush() {
    while (count_ > 0) WriteOldest();
  }

  // Stops the workers once the jobs they are doing are done; jobs still queued are never done,
  // and later ones are done as they are submitted.
  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

 private:
  enum class State { free, queued, working, done };
  struct Slot {
    State state = State::free;
    Job job;
    std::exception_ptr error;  // what the job threw on a worker
  };

  // Past the ones in use: free, and the owner's alone, since workers touch only queued slots.
  Slot& NextSlot() { return slots_[(oldest_ + count_) % slots_.size()]; }

  // Waits for the oldest job to be done and writes it, or throws what it threw.
  void WriteOldest() {
    Slot& slot = slots_[oldest_];
    std::exception_ptr error;
    {
      std::unique_lock lock(mutex_);
      done_.wait(lock, [&] { return slot.state == State::done; });
      error = std::exchange(slot.error, nullptr);
      slot.state = State::free;
      oldest_ = (oldest_ + 1) % slots_.size();
    }
    --count_;
    // Written once free, so that a failure to write leaves the ring whole.
    if (error) std::rethrow_exception(error);
    write_(slot.job);
  }

  // The oldest job queued, or none; under the lock.
  Slot* OldestQueued() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      Slot& slot = slots_[(oldest_ + i) % slots_.size()];
      if (slot.state == State::queued) return &slot;
    }
    return nullptr;
  }

  void Run(Worker& worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
      Slot* next = nullptr;
      queued_.wait(lock, [&] { return stopping_ || (next = OldestQueued()) != nullptr; });
      if (stopping_) return;
      next->state = State::working;
      lock.unlock();
      try {
        work_(next->job, worker);
      } catch (...) {
        next->error = std::current_exception();
      }
      lock.lock();
      next->state = State::done;
      done_.notify_all();
    }
  }

  Work work_;
  Write write_;
  std::vector<Slot> slots_;    // a ring, oldest_ first, count_ in use
  std::deque<Worker> states_;  // a deque, so that each stays where its thread finds it
  std::size_t oldest_ = 0;     // changed under the lock, which the workers read it under
  std::size_t count_ = 0;      // the owner's alone
  std::mutex mutex_;
  std::condition_variable queued_, done_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace host
