// The shell's checksums against their baselines in the same run, on 64 MiB:
//   crc32  the table-driven CalculateCRC32 against the bitwise reference (target: >= 15x)
//   md5    MD5Helper::FileMD5 against OpenSSL's digest of the same file read plainly
//          (target: within 10%)
// Each benchmark times both sides in every iteration and reports the ratio as a counter;
// a summary line per pair follows the table. A checksum mismatch fails the run.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "T7Framework/Utils/FileUtility.h"
#include "T7Framework/Utils/MD5Helper.h"

using T7Framework::Utils::FileUtility;
using T7Framework::Utils::MD5Helper;

namespace {

constexpr std::size_t kSize = 64u << 20;

struct Summary {
  double ratio = 0;
  bool identical = true;
  bool ran = false;
};
Summary g_crc, g_md5;

const std::vector<std::uint8_t>& RandomBytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> b(kSize);
    std::mt19937_64 rng(42);
    for (std::size_t i = 0; i < b.size(); i += 8) {
      auto v = rng();
      for (int k = 0; k < 8; ++k) b[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    return b;
  }();
  return bytes;
}

template <class F>
double Seconds(F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Crc32_TableVsBitwise(benchmark::State& state) {
  const auto& bytes = RandomBytes();
  double fast = 0, slow = 0;
  for (auto _ : state) {
    std::uint32_t a = 0, b = 0;
    double t = Seconds([&] { a = FileUtility::CalculateCRC32(bytes); });
    slow += Seconds([&] { b = FileUtility::CalculateCRC32Bitwise(bytes); });
    fast += t;
    if (a != b) g_crc.identical = false;
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    state.SetIterationTime(t);
  }
  g_crc = {slow / fast, g_crc.identical, true};
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
  state.counters["speedup"] = g_crc.ratio;
  state.counters["identical"] = g_crc.identical ? 1 : 0;
}

class TempFile {
 public:
  TempFile() {
    path_ = std::filesystem::temp_directory_path() / ("t7-bench-md5-" + std::to_string(::getpid()) + ".bin");
    std::ofstream out(path_, std::ios::binary);
    const auto& b = RandomBytes();
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  ~TempFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The baseline: the file read in 1 MiB pieces with stdio, digested with EVP.
std::string EvpFileMd5(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
  std::vector<unsigned char> buf(1 << 20);
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) EVP_DigestUpdate(ctx, buf.data(), n);
  std::fclose(f);
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  EVP_DigestFinal_ex(ctx, md, &len);
  EVP_MD_CTX_free(ctx);
  std::string hex;
  char two[3];
  for (unsigned i = 0; i < len; ++i) std::snprintf(two, sizeof two, "%02x", md[i]), hex += two;
  return hex;
}

void Md5_FileMD5VsEvp(benchmark::State& state) {
  TempFile file;
  EvpFileMd5(file.str());  // both sides start from a warm page cache
  double ours = 0, base = 0;
  bool flip = false;
  for (auto _ : state) {
    std::string a, b;
    // Alternating the order keeps cache and frequency effects off one side.
    auto runOurs = [&] { return Seconds([&] { a = MD5Helper::FileMD5(file.str()); }); };
    auto runBase = [&] { return Seconds([&] { b = EvpFileMd5(file.str()); }); };
    double t;
    if (flip) {
      base += runBase();
      t = runOurs();
    } else {
      t = runOurs();
      base += runBase();
    }
    flip = !flip;
    ours += t;
    if (a != b || a.size() != 32) g_md5.identical = false;
    state.SetIterationTime(t);
  }
  g_md5 = {ours / base, g_md5.identical, true};
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
  state.counters["ratio"] = g_md5.ratio;
  state.counters["identical"] = g_md5.identical ? 1 : 0;
}

BENCHMARK(Crc32_TableVsBitwise)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(Md5_FileMD5VsEvp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bool ok = true;
  if (g_crc.ran) {
    std::printf("crc32 speedup: %.1fx (target >= 15x: %s)%s\n", g_crc.ratio, g_crc.ratio >= 15 ? "met" : "MISSED",
                g_crc.identical ? "" : " CHECKSUMS DIFFER");
    ok = ok && g_crc.identical;
  }
  if (g_md5.ran) {
    std::printf("md5 FileMD5 / EVP baseline: %.3f (target <= 1.10: %s)%s\n", g_md5.ratio,
                g_md5.ratio <= 1.10 ? "met" : "MISSED", g_md5.identical ? "" : " DIGESTS DIFFER");
    ok = ok && g_md5.identical;
  }
  return ok ? 0 : 1;
}
