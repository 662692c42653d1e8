// A frame's bytes in whole pages of their own: the pipe to the encoder can then take them by
// reference (vmsplice), a page a pipe slot, instead of copying them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace host {

class PageBuffer {
 public:
  PageBuffer() = default;
  explicit PageBuffer(std::size_t size) { Resize(size); }
  ~PageBuffer() { Free(); }
  PageBuffer(PageBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
        mapped_(std::exchange(other.mapped_, 0)) {}
  PageBuffer& operator=(PageBuffer&& other) noexcept {
    if (this != &other) {
      Free();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
  }
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  // `size` bytes, starting at a page; the old contents are kept only when the size is the same.
  // Throws HostError when the memory cannot be had.
  void Resize(std::size_t size);
  // `bytes` copied in, the size theirs.
  void Assign(std::span<const uint8_t> bytes);

  std::size_t size() const { return size_; }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  std::span<uint8_t> Bytes() { return {data_, size_}; }
  std::span<const uint8_t> Bytes() const { return {data_, size_}; }

 private:
  void Free();

  uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // size_ rounded up to whole pages
};

}  // namespace host
