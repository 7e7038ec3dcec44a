#pragma once
// `t7 script FILE.lua [--game DIR] [--persistent DIR] [--platform pc|android|ios]`
namespace CLI {
class App;
}

void AddScriptCommand(CLI::App& app);
