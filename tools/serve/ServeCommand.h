#pragma once
// `t7 serve DIR [--port P] [--host H] [--faults SPEC] [--quiet] [--accounts DB]`: the local
// HTTP stand-in for the web service's CDN and the resource hosts (HttpServer.h; the SPEC
// format is described in Faults.h), and with --accounts the account service beside them.
#include <ostream>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/serve/WsGameServers.h"

namespace CLI {
class App;
}

namespace Tools::Serve {

struct ServeCommandOptions {
  std::string dir;
  std::string host = "127.0.0.1";
  unsigned short port = 0;
  std::string faults;
  bool quiet = false;
  WsServeOptions ws;  // the login and game servers
  // The account service (AccountService.h) on /api/ when a database is named.
  std::string accounts;
  std::int64_t tokenTtl = 86400;
  std::vector<std::string> providerKeys;  // "NAME=KEY"
};

// Serves until SIGINT or SIGTERM. Writes "listening on http://HOST:PORT" once it listens,
// then one line per request unless quiet. Returns the process exit code.
int RunServe(const ServeCommandOptions& options, std::ostream& out);

}  // namespace Tools::Serve

void AddServeCommand(CLI::App& app);
