// Page-aligned frame bytes: an anonymous mapping of their own, unmapped with them.
#include "host/record/page_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "host/host_error.h"

namespace host {

// Gives a frame its own page-aligned memory: Assign goes through Resize, and Resize, the move
// assignment and the destructor release the old mapping through Free, which leaves the buffer
// empty and can be called again.
void PageBuffer::Resize(std::size_t size) {
  if (size == size_) return;
  // The old mapping goes first, so a failed mmap leaves an empty buffer.
  Free();
  if (size == 0) return;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // With 4096-byte pages, 5000 bytes take a mapping of 8192.
  const std::size_t mapped = (size + page - 1) / page * page;
  void* const memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    throw HostError("cannot have " + std::to_string(size) + " bytes for a video frame: " + std::strerror(errno));
  }
  data_ = static_cast<uint8_t*>(memory);
  size_ = size;
  mapped_ = mapped;
}

void PageBuffer::Assign(std::span<const uint8_t> bytes) {
  Resize(bytes.size());
  std::copy(bytes.begin(), bytes.end(), data_);
}

void PageBuffer::Free() {
  if (data_ != nullptr) ::munmap(data_, mapped_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

}  // namespace host
