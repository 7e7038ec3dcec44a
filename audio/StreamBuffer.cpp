/*
 * Maps each offset to a chunk (offset >> 20) and a place inside it (the low 20 bits), and copies
 * in steps that stop at chunk edges. Append alone allocates chunks and moves the size. The readers
 * load chunk pointers with relaxed order, which is enough only because their caller has first read
 * size() and stays below it.
 */
#include "audio/StreamBuffer.h"

#include <algorithm>
#include <cstring>

namespace T7Framework::Audio {

StreamBuffer::StreamBuffer() : chunks_(new std::atomic<std::uint8_t*>[kMaxChunks]) {
  for (std::size_t i = 0; i < kMaxChunks; ++i) chunks_[i].store(nullptr, std::memory_order_relaxed);
}

StreamBuffer::~StreamBuffer() {
  for (std::size_t i = 0; i < kMaxChunks; ++i) delete[] chunks_[i].load(std::memory_order_relaxed);
}

bool StreamBuffer::Append(const void* data, std::size_t n) {
  std::size_t at = size_.load(std::memory_order_relaxed);
  // The subtraction cannot wrap, as the size never passes kCapacity; at + n could.
  if (n > kCapacity - at) return false;
  const auto* src = static_cast<const std::uint8_t*>(data);
  std::size_t left = n;
  while (left > 0) {
    const std::size_t c = at >> kChunkBits, off = at & (kChunk - 1);
    std::uint8_t* chunk = chunks_[c].load(std::memory_order_relaxed);
    if (!chunk) {
      chunk = new std::uint8_t[kChunk];
      chunks_[c].store(chunk, std::memory_order_relaxed);  // published by the size store below
    }
    // Appending 10 bytes at 1048570 puts 6 in chunk 0, then 4 in chunk 1.
    const std::size_t take = std::min(left, kChunk - off);
    std::memcpy(chunk + off, src, take);
    src += take;
    at += take;
    left -= take;
  }
  // Stored once, after the last piece, so a reader sees the whole append or none of it.
  size_.store(at, std::memory_order_release);
  return true;
}

void StreamBuffer::CopyOut(std::size_t offset, void* out, std::size_t n) const {
  auto* dst = static_cast<std::uint8_t*>(out);
  while (n > 0) {
    const std::size_t c = offset >> kChunkBits, off = offset & (kChunk - 1);
    const std::size_t take = std::min(n, kChunk - off);
    std::memcpy(dst, chunks_[c].load(std::memory_order_relaxed) + off, take);
    dst += take;
    offset += take;
    n -= take;
  }
}

// To walk the data, add `available` to the offset until null comes back. The limit must be a size
// already read.
const std::uint8_t* StreamBuffer::Contiguous(std::size_t offset, std::size_t limit, std::size_t& available) const {
  if (offset >= limit) {
    available = 0;
    return nullptr;
  }
  const std::size_t off = offset & (kChunk - 1);
  available = std::min(limit - offset, kChunk - off);
  return chunks_[offset >> kChunkBits].load(std::memory_order_relaxed) + off;
}

std::string StreamBuffer::Copy(std::size_t maxBytes) const {
  std::string out(std::min(size(), maxBytes), '\0');
  CopyOut(0, out.data(), out.size());
  return out;
}

}  // namespace T7Framework::Audio
