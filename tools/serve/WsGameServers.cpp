// GCC 12 in C++20 mode needs <utility> ahead of Asio.
#include <utility>

#include "tools/serve/WsGameServers.h"

#include <CLI/CLI.hpp>
#include <boost/asio/steady_timer.hpp>
#include <fmt/format.h>

#include <chrono>

#include "ALBasicProtocolPack/ALProtocolBuf.h"

namespace Tools::Serve {

namespace {

using ALBasicProtocolPack::ALProtocolBuf;
using ALBasicProtocolPack::ALProtocolCommon;
using Bytes = WsSession::Bytes;
using namespace WsProto;

std::int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// An outgoing message: the two ids, then fields, in a buffer of the exact size.
class Out {
 public:
  Out(std::int16_t main, std::int16_t sub) : main_(main), sub_(sub) {}
  Out& Int(std::int32_t v) { return Add(4, [v](ALProtocolBuf& b) { b.putInt(v); }); }
  Out& Long(std::int64_t v) { return Add(8, [v](ALProtocolBuf& b) { b.putLong(v); }); }
  Out& Short(std::int16_t v) { return Add(2, [v](ALProtocolBuf& b) { b.putShort(v); }); }
  Out& ZipInt(std::int32_t v) {
    return Add(ALProtocolCommon::GetIntZipSize(v), [v](ALProtocolBuf& b) { ALProtocolCommon::ZipPutIntIntoBuf(b, v); });
  }
  Out& String(std::string s) {
    auto size = ALProtocolCommon::GetStringBufSize(s);
    return Add(size, [s = std::move(s)](ALProtocolBuf& b) { b.putString(s); });
  }
  Out& Buffer(Bytes bytes) {
    auto size = 4 + static_cast<std::int32_t>(bytes.size());
    return Add(size, [bytes = std::move(bytes)](ALProtocolBuf& b) { b.putByteBuffer(bytes); });
  }
  Bytes Build() const {
    auto buf = ALProtocolBuf::allocate(size_);
    buf.putShort(main_);
    buf.putShort(sub_);
    for (auto& put : puts_) put(buf);
    auto view = buf.getBuf();
    return Bytes(view.begin(), view.end());
  }

 private:
  // Fields are kept as deferred writes: allocate needs the final size, which is known once the
  // last field is added. put must write exactly size bytes.
  template <class F>
  Out& Add(std::int32_t size, F put) {
    size_ += size;
    puts_.emplace_back(std::move(put));
    return *this;
  }
  std::int16_t main_, sub_;
  // Starts at 4 for the two 16-bit ids. An ECHO answer with a 3-byte payload comes to 4 + 4 + (4 +
  // 3) = 15.
  std::int32_t size_ = 4;
  std::vector<std::function<void(ALProtocolBuf&)>> puts_;
};

// Reads the fields of an incoming message; a field that is not there is an error.
class In {
 public:
  // buf_ must stay declared before size_, which is computed from it. main and sub are 0 until
  // read, so a one-byte message fails as "message 0/0 ends at byte 1".
  explicit In(Bytes bytes) : buf_(std::move(bytes)), size_(static_cast<std::int32_t>(buf_.getBuf().size())) {
    main = Short();
    sub = Short();
  }
  std::int16_t Short() {
    Need(2);
    return buf_.getShort();
  }
  std::int32_t Int() {
    Need(4);
    return buf_.getInt();
  }
  std::int64_t Long() {
    Need(8);
    return buf_.getLong();
  }
  std::string String() {
    Need(2);
    return buf_.getString().value_or(std::string());  // a short length promising too much throws
  }
  Bytes Buffer() {
    Need(4);
    return buf_.getByteBuffer();
  }
  std::int16_t main = 0, sub = 0;

 private:
  // Checks before the read, so a truncated field becomes an ALProtocolError, which Dispatch turns
  // into an error answer.
  void Need(std::int32_t width) {
    if (buf_.getCurPos() + width > size_)
      throw ALBasicProtocolPack::ALProtocolError(fmt::format("message {}/{} ends at byte {}", main, sub, size_));
  }
  ALProtocolBuf buf_;
  std::int32_t size_;
};

// Carries the ids of the message it answers, so the client can tell which request failed; they are
// 0/0 when the ids could not be read.
Bytes ErrorMessage(std::int16_t main, std::int16_t sub, const std::string& reason) {
  return Out(ERR, ERR_BAD_MESSAGE).Short(main).Short(sub).String(reason).Build();
}

// Answers the requests both servers share; false when `in` is not one of them.
bool Common(WsSession& session, In& in, std::int16_t main) {
  switch (in.sub) {
    case SERVER_TIME:
      session.Send(Out(main, SERVER_TIME).Long(NowMillis()).Build());
      return true;
    case ECHO: {
      auto seq = in.Int();
      auto payload = in.Buffer();
      session.Send(Out(main, ECHO).Int(seq).Buffer(std::move(payload)).Build());
      return true;
    }
    case PUSH_LATER: {
      auto delay = in.Int();
      auto notice = Out(main, NOTICE).String(in.String()).Build();
      if (delay <= 0)
        session.Send(std::move(notice));
      else
        session.SendAfter(delay, std::move(notice));
      return true;
    }
    case KICK: {
      // The code is read into a variable first: the order in which call arguments are evaluated is
      // unspecified, and the fields must be read in wire order. The cast brings codes above 32767
      // back from negative.
      auto code = static_cast<std::uint16_t>(in.Short());
      session.Close(code, in.String());
      return true;
    }
    default:
      return false;
  }
}

using Handler = std::function<bool(WsSession&, In&)>;

// Parses the ids, lets `handler` answer, and answers anything it does not know (or that
// does not parse) with the error message.
std::function<void(WsSession&, Bytes&&)> Dispatch(std::int16_t main, Handler handler) {
  return [main, handler = std::move(handler)](WsSession& session, Bytes&& bytes) {
    std::int16_t gotMain = 0, gotSub = 0;
    try {
      In in(std::move(bytes));
      gotMain = in.main;
      gotSub = in.sub;
      // A message with another main id is refused before the handler sees it: 2/1 sent to the
      // login server is answered "unknown message 2/1". The server's own handler goes ahead of
      // Common.
      if (in.main == main && (handler(session, in) || Common(session, in, main))) return;
      session.Send(ErrorMessage(gotMain, gotSub, fmt::format("unknown message {}/{}", gotMain, gotSub)));
    } catch (const ALBasicProtocolPack::ALProtocolError& e) {
      session.Send(ErrorMessage(gotMain, gotSub, e.what()));
    }
  };
}

}  // namespace

// Builds both servers without listening yet. The game server comes first because the login handler
// keeps a pointer to it. Each server runs its handlers on its own thread, so the token table they
// share sits behind a mutex.
WsGameServers::WsGameServers(const WsServeOptions& options, Log log) : accounts_(std::make_shared<Accounts>()) {
  WsServer::Options gs;
  gs.name = "game";
  gs.host = options.host;
  gs.port = options.gsPort;
  gs.faults = WsFaults::Parse(options.gsFaults);
  gs.log = log;
  WsServer::Options ls = gs;
  ls.name = "login";
  ls.port = options.lsPort;
  ls.faults = WsFaults::Parse(options.lsFaults);

  auto accounts = accounts_;
  WsServer::Handlers gsHandlers;
  gsHandlers.onMessage = Dispatch(GS, [accounts](WsSession& session, In& in) {
    if (in.sub != ENTER) return false;
    auto user = in.Long();
    auto token = in.String();
    bool known;
    {
      // The token must belong to the user id sent with it. It stays in the table after the lookup,
      // so it can be used to enter again.
      std::lock_guard lock(accounts->mutex);
      auto it = accounts->tokens.find(token);
      known = it != accounts->tokens.end() && it->second == user;
    }
    if (!known) {
      // A failed entry has the same fields in the same order as a successful one, so a client can
      // parse either alike.
      session.Send(Out(GS, ENTER).Int(BAD_TOKEN).String({}).ZipInt(0).Long(NowMillis()).Build());
      return true;
    }
    session.user = user;
    session.Send(Out(GS, ENTER).Int(OK).String(fmt::format("player{}", user)).ZipInt(1).Long(NowMillis()).Build());
    session.Send(Out(GS, NOTICE).String(fmt::format("player{} entered the game", user)).Build());
    return true;
  });
  gs_ = std::make_unique<WsServer>(std::move(gs), std::move(gsHandlers));

  WsServer* game = gs_.get();
  WsServer::Handlers lsHandlers;
  lsHandlers.onMessage = Dispatch(LS, [accounts, game](WsSession& session, In& in) {
    if (in.sub != LOGIN) return false;
    auto account = in.String();
    auto password = in.String();
    (void)password;  // any password will do on the local stand-in
    if (account.empty()) {
      session.Send(Out(LS, LOGIN).Int(NO_ACCOUNT).Long(0).String({}).String({}).Int(0).Build());
      return true;
    }
    std::int64_t user;
    std::string token;
    {
      std::lock_guard lock(accounts->mutex);
      // A known account keeps its id, and the counter moves when a name is new: the first account
      // gets 10001, the next new one 10002.
      auto [it, added] = accounts->users.try_emplace(account, accounts->nextUser);
      if (added) ++accounts->nextUser;
      user = it->second;
      // The counter makes each token different. The first login, by user 10001 (hex 2711), gives
      // "t000000012711"; if that user logs in again next, the token is "t000000022711", and both
      // stay in the table.
      token = fmt::format("t{:08x}{:04x}", accounts->nextToken++, static_cast<unsigned>(user & 0xffff));
      accounts->tokens[token] = user;
    }
    session.user = user;
    // The game port is read at each login, since port 0 is resolved only when the game server
    // starts.
    session.Send(Out(LS, LOGIN).Int(OK).Long(user).String(token).String(game->host()).Int(game->port()).Build());
    session.Send(Out(LS, NOTICE).String(fmt::format("welcome, {}", account)).Build());
    return true;
  });
  ls_ = std::make_unique<WsServer>(std::move(ls), std::move(lsHandlers));
}

WsGameServers::~WsGameServers() { Stop(); }

void WsGameServers::Start() {
  // If the login server then cannot listen, the game server is already running; the destructor's
  // Stop ends it.
  gs_->Start();
  ls_->Start();
}

void WsGameServers::Stop() {
  // Login handlers use the game server through a raw pointer, so the login thread is joined first.
  // The member order gives the same sequence on destruction.
  if (ls_) ls_->Stop();
  if (gs_) gs_->Stop();
}

// CLI11 keeps references to the fields of options, so it must outlive the parsing.
void AddWsServeOptions(CLI::App& serve, WsServeOptions& options) {
  auto check = [](const std::string& spec) {
    try {
      WsFaults::Parse(spec);
      return std::string();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
  };
  serve.add_option("--ls-port", options.lsPort, "login server (WebSocket) port; 0 picks a free one")->capture_default_str();
  serve.add_option("--gs-port", options.gsPort, "game server (WebSocket) port; 0 picks a free one")->capture_default_str();
  serve.add_option("--ls-faults", options.lsFaults, "login server faults: refuse[=N], close=N, delay=MS, drop, separated by ','")
      ->check(check);
  serve.add_option("--gs-faults", options.gsFaults, "game server faults, as --ls-faults")->check(check);
  serve.add_flag("--no-ws", options.disabled, "do not start the login and game servers");
}

void PrintWsAddresses(WsGameServers& servers, std::ostream& out) {
  out << "login server on " << servers.login().url() << "\n"
      << "game server on " << servers.game().url() << std::endl;
}

}  // namespace Tools::Serve
