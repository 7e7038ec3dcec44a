#pragma once
// The MD5 of a download and its flush to the disk, worked out beside the frame thread.
//
// The bytes are hashed as they arrive: the owner hands over every byte it has just
// written to the file (Append), so a file that was hashed on the way in is never read
// back. Only the part a resumed download already held is read from the file, once,
// before the new bytes (Prefix).
//
// Hashing a 50 MB bundle takes about 80 ms, far more than a frame may spend, and the
// flush before a file is renamed into place can take as long again; both run on a small
// pool of workers shared by every digest (two: one per download in flight), while the
// frame thread only copies the bytes into blocks and polls Ready once per frame. A body
// that is small when it is finished, and was never handed to a worker, is hashed at once
// on the caller's thread: a worker's round trip would cost more than the hash, and a
// frame more. Without a flush such a digest is Ready as soon as Finish returns.
//
// Flushes are grouped: the files that finished while one group was being flushed go to
// the disk together, their writeback started before the first of them is waited for, so
// small files share the disk's round trips. Each file's data is still on the disk before
// its digest is Ready, and so before its owner renames it into place.
//
// Destroying the object drops whatever a worker has not done yet and never waits.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace T7Framework::Asset {

class FileDigest {
 public:
  struct Result {
    std::int64_t size = 0;
    std::string md5;    // empty when hashing was not asked for
    std::string error;  // empty on success
  };

  // Bytes collected before a block goes to a worker; a body that ends at most this long
  // without having been handed over is hashed by the caller.
  static constexpr std::size_t kBlockSize = 256 * 1024;
  static constexpr std::size_t kInlineLimit = 64 * 1024;

  // hash: compute the MD5; sync: flush the file's data to the disk at the end.
  FileDigest(std::filesystem::path path, bool hash, bool sync);
  ~FileDigest();
  FileDigest(const FileDigest&) = delete;
  FileDigest& operator=(const FileDigest&) = delete;

  // The file's first `bytes` bytes (kWholeFile: all it holds) come before anything
  // appended; they are read from the file. Called at most once, before the first Append.
  static constexpr std::int64_t kWholeFile = -1;
  void Prefix(std::int64_t bytes);
  // Bytes just written to the file, in file order.
  void Append(const char* data, std::size_t size);
  // Nothing more will be written: hash what is left, flush, and deliver the result.
  void Finish();

  bool Ready() const;
  // Valid once Ready.
  Result result() const;

  struct Job;

 private:
  void HandOver(bool last);

  std::shared_ptr<Job> job_;
  std::vector<unsigned char> block_;
  bool handedOver_ = false;
  bool finished_ = false;
};

}  // namespace T7Framework::Asset
