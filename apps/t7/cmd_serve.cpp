/*
 * Adds the serve subcommand to t7 by registering AddServeCommand before main runs.
 */
#include <CLI/CLI.hpp>

#include "apps/t7/Commands.h"
#include "tools/serve/ServeCommand.h"

static t7app::Registrar serveCommand([](CLI::App& app) { AddServeCommand(app); });
