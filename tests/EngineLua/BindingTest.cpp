#include "Engine/Lua/Lua.h"
