/*
 * Adds the keygen subcommand to t7 by registering AddKeygenCommand before main runs.
 */
#include <CLI/CLI.hpp>

#include "apps/t7/Commands.h"
#include "tools/pack/PackCommand.h"

static t7app::Registrar keygenCommand([](CLI::App& app) { AddKeygenCommand(app); });
