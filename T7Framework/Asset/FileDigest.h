#pragma once
// The MD5 of a file and its flush to the disk, worked out beside the frame thread.
//
// Hashing a 50 MB bundle takes about 80 ms, far more than a frame may spend, and the
// flush before a file is renamed into place can take as long again; both run on a worker
// thread of their own while the frame thread only polls Ready once per frame. The file
// may still be growing while it is hashed (a download appending to it): the owner calls
// Grow whenever more bytes were handed to the file, and Finish once nothing more will be
// written; the worker hashes what has reached the file and waits (without polling) for
// more. The file must only grow while the digest runs.
//
// Destroying the object stops the worker and waits for it (at most one read of 1 MiB).
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace T7Framework::Asset {

class FileDigest {
 public:
  struct Result {
    std::int64_t size = 0;
    std::string md5;    // empty when hashing was not asked for
    std::string error;  // empty on success
  };

  // hash: compute the MD5; sync: flush the file's data to the disk at the end.
  FileDigest(std::filesystem::path path, bool hash, bool sync);
  ~FileDigest();
  FileDigest(const FileDigest&) = delete;
  FileDigest& operator=(const FileDigest&) = delete;

  // More bytes may be in the file now.
  void Grow();
  // The file is complete: hash to its end, flush, and deliver the result.
  void Finish();

  bool Ready() const;
  // Valid once Ready.
  Result result() const;

 private:
  void Work();

  std::filesystem::path path_;
  bool hash_;
  bool sync_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t generation_ = 0;
  bool finished_ = false;
  bool stop_ = false;
  bool ready_ = false;
  Result result_;
  std::thread worker_;
};

}  // namespace T7Framework::Asset
