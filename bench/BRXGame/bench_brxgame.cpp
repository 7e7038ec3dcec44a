// Request/response round trips with the login server of `t7 serve` (its echo request,
// in process on its own thread): through LSClient and a Lua script that builds each
// request and reads each answer, pumped by the frame loop, against a plain blocking
// Boost.Beast client doing the same exchange. The summary prints the ratio of their
// round trips per second (the shell's / Beast's; the aim is at least 0.5).
#include <utility>

#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "ALBasicProtocolPack/ALProtocolBuf.h"
#include "BRXGame/LSClient.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"
#include "Engine/Lua/Env.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "tools/serve/WsGameServers.h"

namespace {

constexpr int kPayload = 32;

// The first call builds and starts the servers, and later calls return the same ones, so either
// benchmark can run alone and both talk to the same login server. The object is never deleted, so
// no destructor runs for it at exit; main stops it instead.
Tools::Serve::WsGameServers& Servers() {
  static auto* servers = [] {
    auto* s = new Tools::Serve::WsGameServers(Tools::Serve::WsServeOptions{}, nullptr);
    s->Start();
    return s;
  }();
  return *servers;
}

// The echo request 1/3: int seq, bytes payload.
std::vector<std::uint8_t> EchoRequest(std::int32_t seq) {
  // 44 bytes with the 32-byte payload, the same sum the script passes to its own allocate.
  auto buf = ALBasicProtocolPack::ALProtocolBuf::allocate(4 + 4 + 4 + kPayload);
  buf.putShort(1);
  buf.putShort(3);
  buf.putInt(seq);
  buf.putByteBuffer(std::vector<std::uint8_t>(kPayload, 0x5A));
  auto v = buf.getBuf();
  return {v.begin(), v.end()};
}

void RoundTrip_Beast(benchmark::State& state) {
  namespace beast = boost::beast;
  boost::asio::io_context io;
  boost::asio::ip::tcp::resolver resolver(io);
  beast::websocket::stream<boost::asio::ip::tcp::socket> ws(io);
  boost::asio::connect(ws.next_layer(), resolver.resolve("127.0.0.1", std::to_string(Servers().login().port())));
  // Nagle's algorithm could hold back such small writes and add its delay to the measured round
  // trip.
  ws.next_layer().set_option(boost::asio::ip::tcp::no_delay(true));
  ws.handshake("127.0.0.1", "/");
  // Beast sends text frames by default, and the packet is raw bytes.
  ws.binary(true);
  beast::flat_buffer buffer;
  std::int32_t seq = 0;
  for (auto _ : state) {
    // Built and read with the codec, as the script does.
    ws.write(boost::asio::buffer(EchoRequest(++seq)));
    // read appends one whole message to the buffer, so the buffer must be emptied every round or
    // the next parse would start at the old answer.
    ws.read(buffer);
    auto data = buffer.data();
    auto* p = static_cast<const std::uint8_t*>(data.data());
    // Copies the bytes out first, because p points into the buffer that is consumed next.
    ALBasicProtocolPack::ALProtocolBuf answer(std::vector<std::uint8_t>(p, p + data.size()));
    buffer.consume(buffer.size());
    answer.getShort();
    answer.getShort();
    // Only one request is ever in flight, so the answer must carry the number just sent.
    if (answer.getInt() != seq) state.SkipWithError("answer out of order");
    benchmark::DoNotOptimize(answer.getByteBuffer());
  }
  ws.close(beast::websocket::close_code::normal);
  state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// PAYLOAD must be a global before this chunk runs, since the payload string is built at load. "Z"
// is 0x5A, the byte EchoRequest fills with. The handlers report through stats, which the C++ side
// polls: open once connected, n answers read, bad those whose number was not the last one sent.
const char* kScript = R"lua(
  local Buf, C = ALBasicProtocolPack.ALProtocolBuf, ALBasicProtocolPack.ALProtocolCommon
  local payload = string.rep("Z", PAYLOAD)
  stats = {n = 0, seq = 0, bad = 0}
  function ping()
    stats.seq = stats.seq + 1
    local b = Buf.allocate(4 + 4 + 4 + #payload)
    b:putShort(1) b:putShort(3) b:putInt(stats.seq) b:putByteBuffer(payload)
    BRXGame.LSClient.Instance:SendMessage(b:getBuf())
  end
  ClientLS = {
    OnConnect = function(self) stats.open = true end,
    ConnectFail = function(self) end,
    DisConnect = function(self) end,
    ReciveMessage = function(self, b)
      b:getShort() b:getShort()
      if b:getInt() ~= stats.seq then stats.bad = stats.bad + 1 end
      b:getByteBuffer()
      stats.n = stats.n + 1
    end,
  }
)lua";

void RoundTrip_LSClientLua(benchmark::State& state) {
  Engine::Debug::SetConsoleEnabled(false);
  auto env = std::make_shared<Engine::Lua::Env>();
  T7Framework::ForScript::LuaManager::Instance().Env = env;
  env->Run(fmt::format("PAYLOAD = {}", kPayload), "bench");
  env->Run(kScript, "bench");
  auto stats = env->Eval<Engine::Lua::Table>("return stats", "bench");
  auto ping = env->Eval<Engine::Lua::Function>("return ping", "bench");
  BRXGame::LSClient::Connect("127.0.0.1", Servers().login().port());
  auto& loop = Engine::FrameLoop::Main();
  // open is nil until OnConnect runs, hence the optional. The step limit keeps a failed connection
  // from hanging the run.
  for (int i = 0; i < 100000 && !stats.Get<std::optional<bool>>("open"); ++i) loop.Step(0.0);
  if (!BRXGame::LSClient::IsConnected()) {
    state.SkipWithError("the login server did not answer");
    return;
  }
  long n = 0;
  for (auto _ : state) {
    ping.Call();
    // In the third iteration n is 3, and the loop is stepped until the script has counted three
    // answers, so requests never overlap, as in the Beast client.
    ++n;
    while (stats.Get<long>("n") < n) loop.Step(0.0);
  }
  if (stats.Get<long>("bad") != 0) state.SkipWithError("answers out of order");
  state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  BRXGame::LSClient::Disconnect();
  // Gives the disconnect up to 100 steps to finish before the static connection lists are cleared.
  for (int i = 0; i < 100 && !BRXGame::LSClient::mActiveConn.empty(); ++i) loop.Step(0.0);
  BRXGame::LSClient::mActiveConn.clear();
  BRXGame::LSClient::mRecycleConn.clear();
  // The Lua handles and the manager's reference are let go before the environment they belong to
  // is disposed.
  stats.Reset();
  ping.Reset();
  T7Framework::ForScript::LuaManager::Instance().Env.reset();
  env->Dispose();
}

// Wall time counts the waiting on the server's thread, which this thread's CPU time would miss. It
// also adds the "/real_time" suffix that main looks up.
BENCHMARK(RoundTrip_Beast)->UseRealTime();
BENCHMARK(RoundTrip_LSClientLua)->UseRealTime();

// Prints like the console reporter while keeping each successful run's time per iteration by name.
// Failed runs are left out, so main finds no entry for them and prints no ratio.
class Collecting : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> real;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (auto& r : runs)
      if (!r.error_occurred) real[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collecting reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto beast = reporter.real.find("RoundTrip_Beast/real_time");
  auto ours = reporter.real.find("RoundTrip_LSClientLua/real_time");
  if (beast != reporter.real.end() && ours != reporter.real.end() && ours->second > 0) {
    // Times are per round trip, so the rate ratio is the inverted time ratio: 20 us for Beast
    // against 50 us here gives 0.40, printed as UNDER. Both benchmarks must keep the same time
    // unit for this to hold.
    double ratio = beast->second / ours->second;  // rates: ours per second over Beast's
    std::printf("\nround trips per second, LSClient + Lua / plain Beast, same run: %.2f (aim >= 0.50) %s\n", ratio,
                ratio >= 0.5 ? "ok" : "UNDER");
  }
  benchmark::Shutdown();
  Servers().Stop();
  return 0;
}
