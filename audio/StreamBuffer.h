#pragma once
// The bytes of one streamed file as they arrive: written by the frame thread, read by the
// mixing thread's sample reader at the same time.
//
// The buffer only grows. Its bytes live in fixed chunks that never move once allocated,
// listed in a directory whose size is fixed at construction, and `size()` is published
// with release order after the bytes below it are written. So a reader that takes
// `size()` once sees a consistent prefix and may read anywhere below it without a lock,
// while the writer appends past it. Appending costs only the new bytes (no copy of what
// came before), and nothing is ever freed while the buffer lives.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace T7Framework::Audio {

class StreamBuffer {
 public:
  static constexpr std::size_t kChunkBits = 20;  // 1 MiB chunks
  static constexpr std::size_t kChunk = std::size_t{1} << kChunkBits;
  static constexpr std::size_t kMaxChunks = 2048;  // 2 GiB, the most a WAV can address
  static constexpr std::size_t kCapacity = kChunk * kMaxChunks;

  StreamBuffer();
  ~StreamBuffer();
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  // Writer (one thread). False, appending nothing, when the bytes would pass the capacity.
  bool Append(const void* data, std::size_t n);

  // Readers (any thread).
  std::size_t size() const { return size_.load(std::memory_order_acquire); }
  // Copies [offset, offset + n) into `out`; the caller has checked that it lies below a
  // size it read.
  void CopyOut(std::size_t offset, void* out, std::size_t n) const;
  // The contiguous bytes from `offset` to the end of its chunk (at most `limit` - offset).
  const std::uint8_t* Contiguous(std::size_t offset, std::size_t limit, std::size_t& available) const;
  // Everything so far, as one string (frame thread: saving, the first bytes of a header).
  std::string Copy(std::size_t maxBytes = SIZE_MAX) const;

 private:
  std::unique_ptr<std::atomic<std::uint8_t*>[]> chunks_;
  std::atomic<std::size_t> size_{0};
};

}  // namespace T7Framework::Audio
