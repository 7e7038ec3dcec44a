#pragma once
// The binding layer in one include: environment, handles, conversions, registration,
// bridges and tasks. See Engine/Lua/README.md.
#include "Engine/Lua/Bridge.h"
#include "Engine/Lua/Class.h"
#include "Engine/Lua/Env.h"
#include "Engine/Lua/Tasks.h"
