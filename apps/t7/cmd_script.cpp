/*
 * Adds the script subcommand to t7 by registering AddScriptCommand before main runs.
 */
#include <CLI/CLI.hpp>

#include "apps/t7/Commands.h"
#include "apps/t7/ScriptCommand.h"

static t7app::Registrar scriptCommand([](CLI::App& app) { AddScriptCommand(app); });
