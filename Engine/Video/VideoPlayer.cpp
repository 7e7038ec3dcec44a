/*
 * Reads clip facts and plays video into a render texture through FFmpeg. VideoClip::Open opens the
 * file briefly to learn its size and length, while a player opens it again in Prepare and keeps
 * its own decoder. Update feeds frame time to Advance, which moves time_ on and lets DecodeUntil
 * pull frames from Decoder::Next until one lies in the future. That frame waits in the decoder,
 * marked pending, for a later call.
 */
#include "Engine/Video/VideoPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"

namespace Engine {

namespace {
std::string AvError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// An opened container with its video decoder; closes everything it opened.
struct Opened {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* codec = nullptr;
  int stream = -1;
  // Both calls accept null, so an Open that failed half way is released here too, the codec before
  // its container.
  ~Opened() {
    avcodec_free_context(&codec);
    avformat_close_input(&fmt);
  }
  bool Open(const std::string& path, std::string& error) {
    int rc = avformat_open_input(&fmt, path.c_str(), nullptr, nullptr);
    if (rc < 0) return error = fmt::format("video {}: cannot open: {}", path, AvError(rc)), false;
    rc = avformat_find_stream_info(fmt, nullptr);
    if (rc < 0) return error = fmt::format("video {}: no stream information: {}", path, AvError(rc)), false;
    const AVCodec* dec = nullptr;
    stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &dec, 0);
    if (stream < 0 || !dec) return error = fmt::format("video {}: no decodable video stream", path), false;
    codec = avcodec_alloc_context3(dec);
    if (!codec) return error = fmt::format("video {}: out of memory", path), false;
    rc = avcodec_parameters_to_context(codec, fmt->streams[stream]->codecpar);
    if (rc >= 0) rc = avcodec_open2(codec, dec, nullptr);
    if (rc < 0) return error = fmt::format("video {}: cannot open the decoder: {}", path, AvError(rc)), false;
    if (codec->width <= 0 || codec->height <= 0 || codec->width > 8192 || codec->height > 8192)
      return error = fmt::format("video {}: bad picture size {}x{}", path, codec->width, codec->height), false;
    return true;
  }
};
}  // namespace

std::shared_ptr<VideoClip> VideoClip::Open(const std::string& path, std::string& error) {
  // The library's own complaints would go to stderr beside ours; the error we return says it.
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)quiet;
  Opened o;
  if (!o.Open(path, error)) return nullptr;
  auto clip = std::make_shared<VideoClip>();
  clip->path_ = path;
  clip->width_ = o.codec->width;
  clip->height_ = o.codec->height;
  const AVStream* st = o.fmt->streams[o.stream];
  // The container counts in microseconds, so 2500000 gives 2.5 s; the stream counts in its own
  // time base, so 225000 ticks of 1/90000 s also give 2.5 s. Unknown durations are negative and
  // leave length_ at 0.
  if (o.fmt->duration > 0) clip->length_ = static_cast<double>(o.fmt->duration) / AV_TIME_BASE;
  else if (st->duration > 0) clip->length_ = static_cast<double>(st->duration) * av_q2d(st->time_base);
  return clip;
}

struct VideoPlayer::Decoder {
  Opened o;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* sws = nullptr;
  bool ended = false;
  double nextPts = 0;  // time of the frame decoded but not shown yet
  bool pending = false;
  ~Decoder() {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
  }
  // The next decoded frame into `frame`, false at the end (or on a damaged stream).
  bool Next() {
    // Frames are asked for first; EAGAIN means the decoder wants another packet, and any other
    // error, its end marker included, stops the loop.
    for (;;) {
      int rc = avcodec_receive_frame(o.codec, frame);
      if (rc == 0) return true;
      if (rc != AVERROR(EAGAIN)) return false;
      if (ended) return false;
      rc = av_read_frame(o.fmt, pkt);
      if (rc < 0) {
        ended = true;
        // A null packet starts draining, so the frames still buffered in the decoder come out
        // before the end is reported.
        avcodec_send_packet(o.codec, nullptr);
        continue;
      }
      if (pkt->stream_index == o.stream) rc = avcodec_send_packet(o.codec, pkt);
      av_packet_unref(pkt);
      if (rc < 0 && rc != AVERROR(EAGAIN)) return false;
    }
  }
};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::Prepare() {
  dec_.reset();
  if (!clip) {
    Debug::LogError("VideoPlayer.Prepare: no clip");
    return false;
  }
  auto d = std::make_unique<Decoder>();
  std::string error;
  if (!d->pkt || !d->frame || !d->o.Open(clip->path(), error)) {
    Debug::LogError(error.empty() ? "VideoPlayer.Prepare: out of memory" : error);
    return false;
  }
  dec_ = std::move(d);
  return true;
}

void VideoPlayer::Play() {
  if (!dec_ && !Prepare()) return;
  playing_ = true;
  time_ = 0;
  DecodeUntil(0);
}

void VideoPlayer::Stop() {
  playing_ = false;
  // Without a decoder the next Play opens the file again and starts at its beginning.
  dec_.reset();
  time_ = 0;
}

void VideoPlayer::Update() { Advance(Time::deltaTime()); }

void VideoPlayer::Advance(double dt) {
  if (!playing_) return;
  time_ += dt;
  DecodeUntil(time_);
}

void VideoPlayer::DecodeUntil(double t) {
  if (!dec_) return;
  Decoder& d = *dec_;
  const AVStream* st = d.o.fmt->streams[d.o.stream];
  // Goes through the frames due by t, each painted over the one before. At 25 frames a second and
  // t = 0.1, the frames at 0, 0.04 and 0.08 are drawn and the one at 0.12 stays pending.
  for (;;) {
    if (!d.pending) {
      if (!d.Next()) {
        playing_ = false;  // the last picture stays in the target
        return;
      }
      const std::int64_t pts = d.frame->best_effort_timestamp;
      // Times count from the stream's start: with start 1800, timestamp 5400 and a 1/90000 time
      // base, 3600 ticks give 0.04 s.
      d.nextPts = pts == AV_NOPTS_VALUE ? t : static_cast<double>(pts - (st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time)) *
                                                  av_q2d(st->time_base);
      d.pending = true;
    }
    if (d.nextPts > t) return;
    d.pending = false;
    // Without a target the frame is used up uncounted, so playback keeps its pace.
    if (!targetTexture) continue;
    RenderTexture& rt = *targetTexture;
    rt.Create();
    d.sws = sws_getCachedContext(d.sws, d.frame->width, d.frame->height, static_cast<AVPixelFormat>(d.frame->format),
                                 rt.width(), rt.height(), AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.sws) {
      Debug::LogError("VideoPlayer: cannot convert the clip's pictures");
      // d refers into dec_, so it must not be touched after this.
      dec_.reset();
      return;
    }
    std::uint8_t* dst[4] = {rt.pixels().data(), nullptr, nullptr, nullptr};
    // RGBA is one packed plane of 4 bytes a pixel: a 640 pixel wide target has rows of 2560 bytes.
    int dstStride[4] = {rt.width() * 4, 0, 0, 0};
    sws_scale(d.sws, d.frame->data, d.frame->linesize, 0, d.frame->height, dst, dstStride);
    ++frames_;
  }
}

}  // namespace Engine
