/*
 * Registers the serve subcommand and runs it: AddServeCommand binds the flags to one shared
 * options object, and its callback hands that object to RunServe. RunServe builds the HTTP server,
 * attaches the optional account service, starts the WebSocket servers, then the HTTP server, and
 * blocks until a signal arrives. The WebSocket servers start first because their ports, picked at
 * start when 0 is given, are offered to served documents as placeholder values. Request logging
 * and the start-up lines share one mutex.
 */
#include "tools/serve/ServeCommand.h"

#include <CLI/CLI.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>

#include "tools/serve/AccountService.h"
#include "tools/serve/Faults.h"
#include "tools/serve/HttpServer.h"
#include "tools/serve/Placeholders.h"

namespace Tools::Serve {

int RunServe(const ServeCommandOptions& options, std::ostream& out) {
  ServerOptions server;
  server.root = options.dir;
  server.host = options.host;
  server.port = options.port;
  server.faults = FaultSet::Parse(options.faults);
  auto outMutex = std::make_shared<std::mutex>();
  if (!options.quiet) {
    server.log = [&out, outMutex](const std::string& line) {
      std::lock_guard lock(*outMutex);
      out << line << std::endl;
    };
  }
  // log and root are copied before server is moved into http. With --quiet the log is an empty
  // function, which WsServer tests for before calling it.
  auto log = server.log;
  const std::filesystem::path root = server.root;
  HttpServer http(std::move(server));
  std::unique_ptr<AccountService> accounts;
  if (!options.accounts.empty()) {
    AccountServiceOptions a;
    a.database = options.accounts;
    a.tokenTtl = options.tokenTtl;
    for (const auto& pair : options.providerKeys) {
      // Splits at the first '=', so the key may itself contain '='; a missing or leading '=' is
      // refused.
      auto eq = pair.find('=');
      if (eq == std::string::npos || eq == 0) throw std::runtime_error("--provider-key takes NAME=KEY, got " + pair.substr(0, eq));
      a.providerKeys[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
    accounts = std::make_unique<AccountService>(std::move(a));
    accounts->Attach(http);
  }
  std::unique_ptr<WsGameServers> ws;
  if (!options.ws.disabled) {
    auto wsOptions = options.ws;
    // --host governs the WebSocket servers too; options.ws.host has no flag of its own.
    wsOptions.host = options.host;
    ws = std::make_unique<WsGameServers>(wsOptions, log);
    ws->Start();
  }
  // A published tree names these servers by placeholder (t7 pack --publish).
  std::map<std::string, std::string> known;
  if (ws) known = {{"LS_HOST", ws->login().host()}, {"LS_PORT", std::to_string(ws->login().port())}};
  ServeDocumentPlaceholders(http, root, [known] { return known; });
  http.Start();
  {
    // Server threads may be logging by now. PrintWsAddresses writes straight to out; a call to the
    // log from here would lock this non-recursive mutex twice.
    std::lock_guard lock(*outMutex);
    out << "listening on " << http.url() << std::endl;
    if (ws) PrintWsAddresses(*ws, out);
  }

  boost::asio::io_context signals;
  boost::asio::signal_set set(signals, SIGINT, SIGTERM);
  // The wait is the only work in this io_context, so run() returns once the empty handler has been
  // called.
  set.async_wait([](const boost::system::error_code&, int) {});
  signals.run();
  if (ws) ws->Stop();
  http.Stop();
  return 0;
}

}  // namespace Tools::Serve

void AddServeCommand(CLI::App& app) {
  auto options = std::make_shared<Tools::Serve::ServeCommandOptions>();
  auto* cmd = app.add_subcommand("serve", "Serve a directory over HTTP (the local CDN and resource hosts), with fault injection");
  cmd->add_option("DIR", options->dir, "directory whose files are served")->required()->check(CLI::ExistingDirectory);
  cmd->add_option("--port", options->port, "port to listen on; 0 picks a free one and prints it")->capture_default_str();
  cmd->add_option("--host", options->host, "address to bind (loopback unless told otherwise)")->capture_default_str();
  cmd->add_option("--faults", options->faults,
                  "fault rules: [METHOD ]PATTERN:FAULT[,FAULT...] separated by ';'. FAULT: " +
                      Tools::Serve::FaultKindsHelp() + ". Example: \"*.bundle:reset=1000,times=1;HEAD /cdn/*:delay=6000\"")
      ->check([](const std::string& spec) {
        // CLI11 takes an empty string as valid and other text as the error message. The spec is
        // parsed here to check it and again in RunServe.
        try {
          Tools::Serve::FaultSet::Parse(spec);
          return std::string();
        } catch (const std::exception& e) {
          return std::string(e.what());
        }
      });
  cmd->add_flag("--quiet", options->quiet, "do not log requests");
  cmd->add_option("--accounts", options->accounts,
                  "serve the account service on /api/, kept in this SQLite file (created owner-only)");
  cmd->add_option("--token-ttl", options->tokenTtl, "seconds a user token of the account service lives")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  cmd->add_option("--provider-key", options->providerKeys,
                  "NAME=KEY: the key that outside account provider or store NAME signs with (repeatable); "
                  "unnamed ones use the local stand-ins' built-in keys");
  Tools::Serve::AddWsServeOptions(*cmd, options->ws);
  cmd->footer("exit codes: 0 stopped by SIGINT or SIGTERM, 1 could not start (a busy port, an address that is "
              "not this machine's)");
  // Holding the shared pointer keeps the options alive as long as the callback, since the flags
  // write into them by reference.
  cmd->callback([options] {
    int code = 1;
    try {
      code = Tools::Serve::RunServe(*options, std::cout);
    } catch (const std::exception& e) {
      // A busy port or a bad address is the user's to fix: one line, not an abort.
      std::cerr << "t7 serve: " << e.what() << std::endl;
    }
    // Thrown outside the try, because the handler above would otherwise catch it too. code is
    // still 1 if RunServe threw.
    if (code != 0) throw CLI::RuntimeError(code);
  });
}
