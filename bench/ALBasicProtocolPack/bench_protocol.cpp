// Encoding and decoding one message of a million mixed fields with ALProtocolBuf, against a
// hand-written big-endian memcpy codec that trusts its sizes (no checks at all), timed
// alternately in the same iterations. Counters: codec_ms, baseline_ms and ratio
// (codec / baseline); the last line sums both directions up against the 1.5x target.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ALBasicProtocolPack/ALProtocolBuf.h"

using namespace ALBasicProtocolPack;

namespace {

constexpr std::size_t kFields = 1'000'000;

enum class Kind : std::uint8_t { Byte, Short, Int, Long, Float, Double, ZipInt, ZipLong, String };

// The kind decides which member counts: d for Float and Double, s for String, i for the rest.
struct Field {
  Kind kind;
  std::int64_t i;
  double d;
  std::uint32_t s;  // index into the string table
};

// `size` is the exact encoded length, summed while the fields are made. Both encoders allocate by
// it, and the baseline writes without checks, so a new kind that adds too little here would make
// it write past its buffer.
struct Message {
  std::vector<Field> fields;
  std::vector<std::string> strings;
  std::int32_t size = 0;
};

// Built on the first call and shared by both benchmarks. The fixed seed makes the fields the same
// in every run.
const Message& TheMessage() {
  static const Message msg = [] {
    Message m;
    // Gives "item_0", "item_37" and so on up to "item_2331", 6 to 9 bytes each. None is empty, so
    // the first character the decoders add is a real one.
    for (int k = 0; k < 64; ++k) m.strings.push_back("item_" + std::to_string(k * 37));
    // A list of records of one type, as a server message carries them: the field kinds
    // repeat with the record, the values vary.
    const Kind record[] = {Kind::ZipInt, Kind::Int,   Kind::String, Kind::Byte,   Kind::Short, Kind::ZipLong,
                           Kind::Long,   Kind::Float, Kind::ZipInt, Kind::Double, Kind::Byte,  Kind::Int};
    std::mt19937_64 rng(42);
    m.fields.reserve(kFields);
    for (std::size_t n = 0; n < kFields; ++n) {
      // The kinds repeat every 12 fields. Each field draws from the generator twice whatever its
      // kind, and a braced list is evaluated left to right, so the sequence of values is fixed.
      Field f{record[n % std::size(record)], static_cast<std::int64_t>(rng()), 0,
              static_cast<std::uint32_t>(rng() % 64)};
      switch (f.kind) {
        case Kind::Byte:
          f.i &= 0xFF;
          m.size += 1;
          break;
        case Kind::Short:
          // Cut to the width that is encoded, so the stored value is the one a decoder gets back.
          f.i = static_cast<std::int16_t>(f.i);
          m.size += 2;
          break;
        case Kind::Int:
          f.i = static_cast<std::int32_t>(f.i);
          m.size += 4;
          break;
        case Kind::Long: m.size += 8; break;
        case Kind::Float:
          f.d = static_cast<float>(f.i % 100000) / 7.0f;
          m.size += 4;
          break;
        case Kind::Double:
          f.d = static_cast<double>(f.i % 1000000) / 7.0;
          m.size += 8;
          break;
        // About a quarter of the values keep all 32 bits. The others have a nonzero low pair of
        // bits and end up in 1 to 16383, so they fit the one- or two-byte form. The size is taken
        // after this masking, from the value that is really encoded.
        case Kind::ZipInt:
          // Mostly small counts and ids, as messages carry them.
          f.i = (f.i & 3) == 0 ? static_cast<std::int32_t>(f.i) : (f.i & 0x3FFF);
          m.size += ALProtocolCommon::GetIntZipSize(static_cast<std::int32_t>(f.i));
          break;
        case Kind::ZipLong:
          // The masked values lie in 1 to 1048575. Only those up to 32766 fit the short forms, so
          // about 97% of them take the four-byte form.
          f.i = (f.i & 3) == 0 ? f.i : (f.i & 0xFFFFF);
          m.size += ALProtocolCommon::GetLongZipSize(f.i);
          break;
        case Kind::String: m.size += ALProtocolCommon::GetStringBufSize(m.strings[f.s]); break;
      }
      m.fields.push_back(f);
    }
    return m;
  }();
  return msg;
}

// ---- the baseline: raw pointer, memcpy of byte-swapped values, no bounds checks ----

template <typename U>
inline void rawPut(std::uint8_t*& p, U v) {
  // The pointer is taken by reference, so each put leaves it at the next field.
  detail::storeBE(p, v);
  p += sizeof(U);
}
template <typename U>
inline U rawGet(const std::uint8_t*& p) {
  // Loads are unsigned; callers cast to the signed type of the same width where the sign matters.
  const U v = detail::loadBE<U>(p);
  p += sizeof(U);
  return v;
}

std::vector<std::uint8_t> BaselineEncode(const Message& m) {
  // The vector zeroes its bytes before they are written, and that cost falls inside the baseline's
  // timed section.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(m.size));
  std::uint8_t* p = out.data();
  for (const Field& f : m.fields) {
    switch (f.kind) {
      case Kind::Byte: *p++ = static_cast<std::uint8_t>(f.i); break;
      case Kind::Short: rawPut(p, static_cast<std::uint16_t>(f.i)); break;
      case Kind::Int: rawPut(p, static_cast<std::uint32_t>(f.i)); break;
      case Kind::Long: rawPut(p, static_cast<std::uint64_t>(f.i)); break;
      case Kind::Float: rawPut(p, std::bit_cast<std::uint32_t>(static_cast<float>(f.d))); break;
      case Kind::Double: rawPut(p, std::bit_cast<std::uint64_t>(f.d)); break;
      // A marker byte gives the payload's width. 200 becomes 1, 200; 300 becomes 2, 1, 44; 40000
      // becomes 4, 0, 0, 156, 64. 0 and 255 lie outside the one-byte range and take two bytes, and
      // -32768 and 32767 take four.
      case Kind::ZipInt: {
        const auto v = static_cast<std::int32_t>(f.i);
        if (v >= 1 && v <= 254) {
          *p++ = 1;
          *p++ = static_cast<std::uint8_t>(v);
        } else if (v >= -32767 && v <= 32766) {
          *p++ = 2;
          rawPut(p, static_cast<std::uint16_t>(v));
        } else {
          *p++ = 4;
          rawPut(p, static_cast<std::uint32_t>(v));
        }
        break;
      }
      // As for ZipInt, with an eight-byte form for the rest, which includes -2147483648 and
      // 2147483647.
      case Kind::ZipLong: {
        const std::int64_t v = f.i;
        if (v >= 1 && v <= 254) {
          *p++ = 1;
          *p++ = static_cast<std::uint8_t>(v);
        } else if (v >= -32767 && v <= 32766) {
          *p++ = 2;
          rawPut(p, static_cast<std::uint16_t>(v));
        } else if (v >= -2147483647LL && v <= 2147483646LL) {
          *p++ = 4;
          rawPut(p, static_cast<std::uint32_t>(v));
        } else {
          *p++ = 8;
          rawPut(p, static_cast<std::uint64_t>(v));
        }
        break;
      }
      case Kind::String: {
        const std::string& s = m.strings[f.s];
        // The length prefix has 16 bits, so a string may hold at most 65535 bytes. "item_37" takes
        // 2 + 7 = 9 bytes in all.
        rawPut(p, static_cast<std::uint16_t>(s.size()));
        std::memcpy(p, s.data(), s.size());
        p += s.size();
        break;
      }
    }
  }
  return out;
}

// The bytes carry no field kinds, so the message supplies them and must be the one that was
// encoded. The sum wraps modulo 2^64; it makes use of each decoded field and can be compared with
// CodecDecode's.
std::uint64_t BaselineDecode(const Message& m, const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t* p = bytes.data();
  std::uint64_t sum = 0;
  for (const Field& f : m.fields) {
    switch (f.kind) {
      case Kind::Byte: sum += *p++; break;
      // The signed cast extends the sign: 0xFFFF counts as -1, not 65535.
      case Kind::Short: sum += static_cast<std::int16_t>(rawGet<std::uint16_t>(p)); break;
      case Kind::Int: sum += static_cast<std::int32_t>(rawGet<std::uint32_t>(p)); break;
      case Kind::Long: sum += rawGet<std::uint64_t>(p); break;
      case Kind::Float: sum += static_cast<std::uint64_t>(std::bit_cast<float>(rawGet<std::uint32_t>(p))); break;
      case Kind::Double: sum += static_cast<std::uint64_t>(std::bit_cast<double>(rawGet<std::uint64_t>(p))); break;
      case Kind::ZipInt:
        // Reading the marker also steps past it, so the cases start at the payload. The default
        // takes the four-byte form.
        switch (*p++) {
          case 2: sum += static_cast<std::int16_t>(rawGet<std::uint16_t>(p)); break;
          case 1: sum += *p++; break;
          default: sum += static_cast<std::int32_t>(rawGet<std::uint32_t>(p)); break;
        }
        break;
      case Kind::ZipLong:
        switch (*p++) {
          case 1: sum += *p++; break;
          case 2: sum += static_cast<std::int16_t>(rawGet<std::uint16_t>(p)); break;
          case 4: sum += static_cast<std::int32_t>(rawGet<std::uint32_t>(p)); break;
          default: sum += rawGet<std::uint64_t>(p); break;
        }
        break;
      case Kind::String: {
        const std::uint16_t n = rawGet<std::uint16_t>(p);
        // Builds a string as getString does, so both sides pay for a copy.
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        sum += s.size() + static_cast<std::uint8_t>(s[0]);
        break;
      }
    }
  }
  return sum;
}

// ---- the codec, used as the scripts use it ----

ALProtocolBuf CodecEncode(const Message& m) {
  // Puts the fields in the same order as BaselineEncode, because BM_Decode compares the two
  // outputs byte by byte.
  ALProtocolBuf buf = ALProtocolBuf::allocate(m.size);
  for (const Field& f : m.fields) {
    switch (f.kind) {
      case Kind::Byte: buf.putByte(static_cast<std::uint8_t>(f.i)); break;
      case Kind::Short: buf.putShort(static_cast<std::int16_t>(f.i)); break;
      case Kind::Int: buf.putInt(static_cast<std::int32_t>(f.i)); break;
      case Kind::Long: buf.putLong(f.i); break;
      case Kind::Float: buf.putFloat(static_cast<float>(f.d)); break;
      case Kind::Double: buf.putDouble(f.d); break;
      case Kind::ZipInt: ALProtocolCommon::ZipPutIntIntoBuf(buf, static_cast<std::int32_t>(f.i)); break;
      case Kind::ZipLong: ALProtocolCommon::ZipPutLongIntoBuf(buf, f.i); break;
      case Kind::String: buf.putString(m.strings[f.s]); break;
    }
  }
  return buf;
}

std::uint64_t CodecDecode(const Message& m, ALProtocolBuf& buf) {
  // The same buffer is decoded once per iteration, and the previous pass or the encoding has moved
  // its position, so each pass must rewind first.
  buf.resetPosition();
  std::uint64_t sum = 0;
  for (const Field& f : m.fields) {
    switch (f.kind) {
      case Kind::Byte: sum += buf.getByte(); break;
      case Kind::Short: sum += buf.getShort(); break;
      case Kind::Int: sum += buf.getInt(); break;
      case Kind::Long: sum += buf.getLong(); break;
      case Kind::Float: sum += static_cast<std::uint64_t>(buf.getFloat()); break;
      case Kind::Double: sum += static_cast<std::uint64_t>(buf.getDouble()); break;
      case Kind::ZipInt: sum += ALProtocolCommon::ZipGetIntFromBuf(buf); break;
      case Kind::ZipLong: sum += ALProtocolCommon::ZipGetLongFromBuf(buf); break;
      case Kind::String: {
        const std::optional<std::string> s = buf.getString();
        sum += s->size() + static_cast<std::uint8_t>((*s)[0]);
        break;
      }
    }
  }
  return sum;
}

using Clock = std::chrono::steady_clock;
// Slot 0 is encoding, slot 1 decoding. Report fills them for main's summary; a benchmark that was
// filtered out leaves its slot at 0.
double g_ratio[2] = {0, 0};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(benchmark::State& state, Clock::duration codec, Clock::duration baseline, int slot) {
  const double iters = static_cast<double>(state.iterations());
  state.counters["codec_ms"] = Ms(codec) / iters;
  state.counters["baseline_ms"] = Ms(baseline) / iters;
  // The ratio is taken from the total times, not averaged over iterations. The library may run a
  // benchmark several times while it looks for an iteration count, and each run overwrites the
  // slot.
  state.counters["ratio"] = g_ratio[slot] = Ms(codec) / Ms(baseline);
  state.counters["fields"] = static_cast<double>(kFields);
}

// Runs the pair once per iteration, swapping which goes first, so neither always runs on
// the other's warm caches.
template <class A, class B>
void Alternate(benchmark::State& state, A& baseline, B& codec) {
  bool baselineFirst = true;
  // One iteration covers both sides, so the time the library itself prints is that of the pair.
  // The separate figures come from the counters.
  for (auto _ : state) {
    if (baselineFirst) {
      baseline();
      codec();
    } else {
      codec();
      baseline();
    }
    baselineFirst = !baselineFirst;
    benchmark::ClobberMemory();
  }
}

void BM_Encode(benchmark::State& state) {
  const Message& m = TheMessage();
  Clock::duration codec{}, baseline{};
  auto runBaseline = [&] {
    auto t0 = Clock::now();
    std::vector<std::uint8_t> raw = BaselineEncode(m);
    benchmark::DoNotOptimize(raw.data());
    // The clock is read before `raw` goes out of scope, so allocating the output is timed and
    // freeing it is not. The codec's side is timed the same way.
    baseline += Clock::now() - t0;
  };
  auto runCodec = [&] {
    auto t0 = Clock::now();
    ALProtocolBuf buf = CodecEncode(m);
    benchmark::DoNotOptimize(buf.getBuf().data());
    codec += Clock::now() - t0;
  };
  Alternate(state, runBaseline, runCodec);
  Report(state, codec, baseline, 0);
}

void BM_Decode(benchmark::State& state) {
  const Message& m = TheMessage();
  const std::vector<std::uint8_t> raw = BaselineEncode(m);
  ALProtocolBuf buf = CodecEncode(m);
  // Checked before any timing, since a ratio means little unless both sides do the same work.
  // std::equal compares raw.size() bytes, so the codec's buffer must be at least that long.
  if (!std::equal(raw.begin(), raw.end(), buf.getBuf().begin()) || BaselineDecode(m, raw) != CodecDecode(m, buf)) {
    state.SkipWithError("the codec and the baseline disagree");
    // After SkipWithError the timing loop must not be entered, hence the return.
    return;
  }
  Clock::duration codec{}, baseline{};
  auto runBaseline = [&] {
    auto t0 = Clock::now();
    // Passing the sum on keeps the compiler from dropping the decoding as unused work.
    benchmark::DoNotOptimize(BaselineDecode(m, raw));
    baseline += Clock::now() - t0;
  };
  auto runCodec = [&] {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(CodecDecode(m, buf));
    codec += Clock::now() - t0;
  };
  Alternate(state, runBaseline, runCodec);
  Report(state, codec, baseline, 1);
}

}  // namespace

// Each benchmark repeats its pair for at least a second, which evens out single slow iterations.
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // An argument the library does not know ends the program with status 1 before anything runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Must follow the runs, which fill g_ratio. The target is only printed: a ratio above it does
  // not change the exit status.
  std::printf("summary: %zu mixed fields, codec/baseline time ratio: encode %.2fx, decode %.2fx (target <= 1.50x)\n",
              kFields, g_ratio[0], g_ratio[1]);
  return 0;
}
