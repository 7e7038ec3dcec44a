// Streamed playback: WAV files played from the bytes received so far while they download.
#include <chrono>
#include <filesystem>
#include <future>

#include "Engine/Async/Scheduler.h"
#include "Engine/Core/Log.h"
#include "T7Framework/Network/NetworkHelper.h"
#include "audio/SoundAgent.h"
#include "audio/StreamCacheIndex.h"

namespace T7Framework::Audio {
namespace fs = std::filesystem;

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A header is looked for in at most this many leading bytes.
constexpr std::size_t kHeaderSearch = 1 << 20;

// Names come from scripts and name files under savePath: nothing that climbs out of it.
bool SafeName(const std::string& name) {
  if (name.empty()) return false;
  fs::path p(name);
  if (p.is_absolute()) return false;
  // Parts are compared whole, so "a/../b" is refused while "a/..b" passes.
  for (auto& part : p)
    if (part == ".." || part == ".") return false;
  return true;
}

}  // namespace

// Every branch of the loop moves `i` and `pos` by the same amount, so a call advances the position
// by `count`, silence included. Sample `pos` begins at byte start + width * pos: with start 44,
// width 2 and pos 100 that is byte 244.
void ReadStreamSamples(StreamState& s, float* data, int count) {
  // The bytes are taken once: everything below `limit` stays readable for the whole call.
  const StreamBuffer* bytes = s.bytes.get();
  const std::size_t limit = bytes ? bytes->size() : 0;
  const int width = s.head.bytesPerSample;
  const std::size_t start = static_cast<std::size_t>(s.head.audioDataStartIndex);
  const double waitSeconds = s.waitSeconds ? s.waitSeconds->load(std::memory_order_relaxed) : 0;
  std::int64_t pos = s.position.load(std::memory_order_relaxed);
  bool waiting = s.waiting.load(std::memory_order_relaxed);
  double now = -1;
  // The time is read on first need and then kept, so a call asks the system clock at most once and
  // all its comparisons use the same moment.
  auto clock = [&now] { return now < 0 ? (now = Now()) : now; };

  int i = 0;
  while (i < count) {
    // A pause lasts until more than `waitSeconds` have passed, even if bytes arrive sooner.
    // Reading then resumes at the advanced position, so the stretch that played as silence is
    // skipped, not delayed.
    if (waiting) {
      if (clock() - s.waitStartedAt.load(std::memory_order_relaxed) > waitSeconds) {
        waiting = false;
      } else {
        data[i++] = 0;
        ++pos;
        continue;
      }
    }
    const std::size_t off = start + static_cast<std::size_t>(width) * static_cast<std::size_t>(pos);
    // A sample that has only partly arrived counts as missing: at offset 244 with width 2, a limit
    // of 245 starts a pause and 246 does not.
    if (width <= 0 || pos < 0 || off + static_cast<std::size_t>(width) > limit) {
      if (width <= 0 && pos >= 0 && off < limit) {
        data[i++] = 0;  // a width that decodes to nothing
        ++pos;
        continue;
      }
      waiting = true;
      // With the time kept for the whole call, the elapsed time stays 0 from here on, so the rest
      // of `data` becomes silence unless `waitSeconds` is negative.
      s.waitStartedAt.store(clock(), std::memory_order_relaxed);
      data[i++] = 0;
      ++pos;
      continue;
    }
    // As many whole samples as lie in one chunk, decoded in one run.
    std::size_t avail = 0;
    const std::uint8_t* p = bytes->Contiguous(off, limit, avail);
    // The smaller of the room left and the whole samples in this chunk: 512 wanted and 301 bytes
    // of width 2 give 150. The width is above zero here, since the check above handles the others.
    int run = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(count - i), avail / width));
    // The chunk ends inside this sample, so its bytes are gathered from both sides of the boundary
    // before decoding.
    if (run == 0) {
      std::uint8_t tmp[4];
      bytes->CopyOut(off, tmp, static_cast<std::size_t>(width));
      data[i++] = DecodeSample(tmp, width);
      ++pos;
      continue;
    }
    float* out = data + i;
    switch (width) {
      case 2:
        for (int k = 0; k < run; ++k) out[k] = DecodeSample(p + 2 * k, 2);
        break;
      case 3:
        for (int k = 0; k < run; ++k) out[k] = DecodeSample(p + 3 * k, 3);
        break;
      case 4:
        for (int k = 0; k < run; ++k) out[k] = DecodeSample(p + 4 * k, 4);
        break;
      default:
        for (int k = 0; k < run; ++k) out[k] = 0;
    }
    i += run;
    pos += run;
  }
  s.position.store(pos, std::memory_order_relaxed);
  s.waiting.store(waiting, std::memory_order_relaxed);
}

// Takes one of three routes: a name in the saved index plays from its file, one still downloading
// gets a new stream over the same buffer, and any other starts a download. `_start_time` matters
// only on the first route; the other two begin at the first sample.
void SoundAgent::PlayWithStream(const std::string& _audio_name, float _start_time) {
  if (!SafeName(_audio_name)) {
    Engine::Debug::LogWarning("streamed audio: the name '" + _audio_name + "' leaves the stream folder; not played");
    return;
  }
  if (!Network::NetworkHelper::IsExist(basePath + _audio_name, 1000)) return;
  if (m_bytePeek.count(_audio_name)) {
    Engine::Async::Forget(PlayCompleted(_audio_name, _start_time), "SoundAgent.PlayWithStream " + _audio_name);
  } else if (m_download_handler.count(_audio_name)) {
    Engine::Async::Forget(StreamingRoutine(_audio_name, 0), "SoundAgent.PlayWithStream " + _audio_name);
  } else {
    StartNewStream(_audio_name);
  }
}

void SoundAgent::StartNewStream(const std::string& name) {
  if (m_bytePeek.count(name) || (curStreamingAudioClip_ && curStreamingAudioClip_->name() == name)) return;
  Engine::Async::Forget(StartDownload(name), "SoundAgent.StartDownload " + name);
}

Engine::Async::Task<void> SoundAgent::StartDownload(std::string name) {
  Engine::Ref<SoundAgent> self(this);
  Download d;
  d.bytes = std::make_shared<StreamBuffer>();
  // The bytes collect under a temporary name, and the monitor renames the file once the request is
  // done. PlayCompleted waits for the final name, so it must not appear while the file is still
  // partial.
  d.tmpFile = savePath + name + ".download";
  d.request = Engine::Net::HttpRequest::Get(basePath + name);
  // The bytes go to the shared buffer as they are written; the file becomes the saved copy.
  // The request holds this observer: it keeps only the buffer's weak handle, and a file
  // too long for the buffer is stopped by the monitor, not from inside the transfer.
  std::weak_ptr<StreamBuffer> sink = d.bytes;
  d.overflow = std::make_shared<bool>(false);
  d.request->DownloadToFile(d.tmpFile).OnFileData([sink, overflow = d.overflow](const char* data, std::size_t size) {
    if (auto b = sink.lock(); b && !*overflow && !b->Append(data, size)) *overflow = true;
  });
  bool keep = true;
  try {
    (void)d.request->Send();
    // Only a network failure already known here drops the download. Other errors stay with the
    // entry for the monitor to handle.
    keep = !(d.request->isDone() && d.request->errorKind() == Engine::Net::ErrorKind::Network);
  } catch (const std::exception& e) {
    Engine::Debug::LogWarning("streamed audio " + name + ": " + e.what());
    keep = false;
  }
  if (keep) {
    // The buffer's handle is copied before `d` is moved from on the next line.
    downloadedBytesPeek[name] = d.bytes;
    m_download_handler[name] = std::move(d);
  }
  if (!inDownloadMonitor_ && !m_download_handler.empty())
    Engine::Async::Forget(DownloadMonitor(), "SoundAgent.DownloadMonitor");
  // The 0.3 seconds are waited after the header has been parsed and checked, which lets more
  // samples arrive before playback begins.
  Engine::Async::Forget(StreamingRoutine(name, 0.3), "SoundAgent.StreamingRoutine " + name);
  co_await Engine::Async::NextFrame();
  (void)self;
}

Engine::Async::Task<void> SoundAgent::DownloadMonitor() {
  Engine::Ref<SoundAgent> self(this);
  inDownloadMonitor_ = true;
  while (true) {
    if (m_download_handler.empty()) {
      inDownloadMonitor_ = false;
      co_return;
    }
    // Names are collected and erased after the loop, because erasing an entry inside it would
    // invalidate the iterator in use.
    std::vector<std::string> done;
    bool finished = false;
    for (auto& [name, d] : m_download_handler) {
      if (*d.overflow) {
        Engine::Debug::LogWarning("streamed audio " + name + ": longer than a WAV file can be; the download is stopped");
        d.request->Abort();
      }
      const auto& req = *d.request;
      if (req.errorKind() == Engine::Net::ErrorKind::None) {
        // One buffer that only grows is shared with the reader: nothing is copied.
        downloadedBytesPeek[name] = d.bytes;
        if (req.isDone()) {
          std::error_code ec;
          fs::rename(d.tmpFile, savePath + name, ec);
          if (ec) {
            Engine::Debug::LogWarning("streamed audio " + name + ": saving failed: " + ec.message());
          } else {
            // Indexed only after the rename succeeded, since PlayWithStream takes an entry here to
            // mean that the saved file can be played.
            m_bytePeek[name] = static_cast<std::int32_t>(d.bytes->size());
            finished = true;
          }
          done.push_back(name);
        }
      } else {
        done.push_back(name);
        std::error_code ec;
        fs::remove(d.tmpFile, ec);
        if (name == curDownloadedName_) {
          if (m_Streaming_Player) m_Streaming_Player->Stop();
          ClearCurrentStream();
          // ClearCurrentStream returns early when no clip exists yet, as while the header is
          // awaited, so the name is cleared here as well.
          curDownloadedName_.clear();
        }
      }
    }
    for (auto& n : done) m_download_handler.erase(n);
    if (finished) SaveIndex();
    co_await Engine::Async::Yield{Engine::FramePhase::EndOfFrame};
    // The agent may have been destroyed during the wait, so no member may be touched before this
    // test.
    if (!self) co_return;
  }
}

Engine::Async::Task<void> SoundAgent::StreamingRoutine(std::string name, double delay) {
  Engine::Ref<SoundAgent> self(this);
  ClearCurrentStream();
  curDownloadedHead_ = AudioHead{};
  curDownloadedName_ = name;
  // Must follow ClearCurrentStream's work on the old stream; from here a routine with a lower
  // number finds itself outdated when it wakes.
  const std::uint64_t generation = ++streamGeneration_;
  // `self` is tested first because the generation is a member of the agent.
  auto stillOurs = [&] { return self && generation == streamGeneration_; };
  auto giveUp = [&](const std::string& why) {
    Engine::Debug::LogWarning("streamed audio " + name + ": " + why + "; not played");
    ClearCurrentStream();
    curDownloadedName_.clear();
  };

  AudioHead head;
  std::shared_ptr<StreamBuffer> bytes;
  while (true) {
    auto it = downloadedBytesPeek.find(name);
    bytes = it != downloadedBytesPeek.end() ? it->second : nullptr;
    if (bytes) {
      // Parsing starts again from the first byte on each pass, so a header that arrives in pieces
      // needs no saved parser state.
      const std::string prefix = bytes->Copy(kHeaderSearch);
      const auto r = ParseHead(std::span(reinterpret_cast<const std::uint8_t*>(prefix.data()), prefix.size()), head);
      if (r == HeadParse::Parsed) break;
      if (r == HeadParse::NotRiff) {
        giveUp("not a RIFF file");
        co_return;
      }
      if (prefix.size() >= kHeaderSearch) {
        giveUp("no \"data\" chunk in its first " + std::to_string(kHeaderSearch) + " bytes");
        co_return;
      }
    }
    // The download ended (or failed) without a header ever appearing.
    if (!m_download_handler.count(name) && (bytes || !downloadedBytesPeek.count(name))) {
      giveUp(bytes ? "the file ended before its WAV header did" : "its download failed");
      co_return;
    }
    co_await Engine::Async::Yield{Engine::FramePhase::EndOfFrame};
    if (!stillOurs()) co_return;
  }

  // -1 stands for a length not known, as when the server sent none. Once the download has ended,
  // the buffer's own size is used.
  std::int64_t fileSize = -1;
  if (auto d = m_download_handler.find(name); d != m_download_handler.end()) {
    if (d->second.request->contentLength() >= 0) fileSize = d->second.request->contentLength();
  } else {
    fileSize = static_cast<std::int64_t>(bytes->size());
  }
  if (std::string why = CheckHead(head, fileSize); !why.empty()) {
    giveUp("WAV header refused: " + why);
    co_return;
  }

  if (delay > 0) co_await Engine::Async::DelayRealtime(delay);
  if (!self) co_return;
  // A newer stream owns the player and the current fields now, so this routine leaves without
  // clearing anything.
  if (generation != streamGeneration_) {
    co_await Engine::Async::NextFrame();
    co_return;
  }
  curDownloadedHead_ = head;
  m_headPeek[name] = head;
  auto state = std::make_shared<StreamState>();
  // The state holds its own handle, so the bytes outlive the map entry that PlayCompleted erases.
  state->bytes = bytes;
  state->head = head;
  // Shared with the agent, so setWaitStreamingTime also affects a stream already playing.
  state->waitSeconds = waitStreamingTime_;
  const int channels = head.channels;
  curStreamingAudioClip_ = AudioClip::Create(
      name, head.samplesLength, channels, head.sampleRate, true,
      [state](float* data, int count) { ReadStreamSamples(*state, data, count); },
      // The player reports frames; the reader counts every channel's sample.
      [state, channels](int position) {
        // With 2 channels, frame 1000 becomes position 2000.
        state->position.store(static_cast<std::int64_t>(position) * channels, std::memory_order_relaxed);
      });
  stream_ = state;
  if (m_Streaming_Player) {
    m_Streaming_Player->setClip(curStreamingAudioClip_);
    m_Streaming_Player->Play();
  }
}

// The player is stopped and detached before the clip is destroyed. Resetting `stream_` drops only
// the agent's handle; the clip's callbacks hold their own. Clips cached by PlayCompleted never
// become the current streaming clip, so they are not destroyed here.
void SoundAgent::ClearCurrentStream() {
  if (!curStreamingAudioClip_) return;
  if (m_Streaming_Player) {
    m_Streaming_Player->Stop();
    m_Streaming_Player->setClip(nullptr);
  }
  curStreamingAudioClip_->Destroy();
  curStreamingAudioClip_.reset();
  stream_.reset();
  curDownloadedName_.clear();
}

Engine::Async::Task<void> SoundAgent::PlayCompleted(std::string name, float startTime) {
  Engine::Ref<SoundAgent> self(this);
  downloadedBytesPeek.erase(name);
  std::shared_ptr<AudioClip> clip;
  if (auto it = m_audioPeek.find(name); it != m_audioPeek.end()) {
    clip = it->second;
  } else {
    const std::string file = savePath + name;
    Engine::Async::WaitUntil saved{[file] {
      std::error_code ec;
      return fs::is_regular_file(file, ec);
    }};
    co_await saved;
    // Decoding a long file takes a while: it runs beside the frame thread, which polls.
    auto decoding = std::make_shared<std::future<std::shared_ptr<AudioClip>>>(
        std::async(std::launch::async, [file] { return AudioClip::Load(file); }));
    Engine::Async::WaitUntil decoded{[decoding] {
      return decoding->wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }};
    co_await decoded;
    // The path and the future were captured by value, so the waits above need no agent; the
    // members used below do.
    if (!self) co_return;
    try {
      // An exception thrown while loading on the other thread is rethrown here, on the frame
      // thread.
      clip = decoding->get();
    } catch (const std::exception& e) {
      Engine::Debug::LogWarning("streamed audio " + name + ": the saved file does not play: " + e.what());
      co_return;
    }
    m_audioPeek[name] = clip;
  }
  // Done only once the clip is ready, so an earlier stream keeps playing during the decoding and a
  // failed load leaves it alone.
  ClearCurrentStream();
  if (m_Streaming_Player) {
    m_Streaming_Player->setClip(clip);
    m_Streaming_Player->setTime(startTime);
    m_Streaming_Player->Play();
  }
}

// A failed write is only logged: `m_bytePeek` keeps its entries, so the files remain playable
// through PlayCompleted during this run.
void SoundAgent::SaveIndex() {
  try {
    SaveCacheIndex(m_bytePeek, keyPath, valuePath);
  } catch (const std::exception& e) {
    Engine::Debug::LogWarning(std::string("streamed audio: the cache index was not saved: ") + e.what());
  }
}

}  // namespace T7Framework::Audio
