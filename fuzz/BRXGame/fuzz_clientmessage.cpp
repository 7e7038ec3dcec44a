// Messages arriving at the login and game clients, through the step that makes the
// script's message of them and on into a script that reads it the way the game does (two
// ids, then fields of kinds the message itself picks). A read past the end is a script
// error; nothing else may go wrong.
#include <cstdlib>
#include <vector>

#include "BRXGame/ClientBind_lua.h"
#include "BRXGame/IClientBindLua.h"
#include "Engine/Lua/Env.h"
#include "Engine/Lua/Error.h"
#include "fuzz/support/Quiet.h"

namespace {

constexpr const char* kScript = R"(
ClientLS = {
  ReciveMessage = function(self, buf)
    self.main, self.sub = buf:getShort(), buf:getShort()
    for _ = 1, 12 do
      local kind = buf:getByte() % 7
      if kind == 0 then buf:getInt()
      elseif kind == 1 then buf:getLong()
      elseif kind == 2 then buf:getString()
      elseif kind == 3 then buf:getFloat()
      elseif kind == 4 then buf:getDouble()
      elseif kind == 5 then buf:getStringData(buf:getByte())
      else buf:getByteBuffer() end
    end
    -- A script may keep a message past the call.
    if self.kept then self.kept:getCurPos() end
    self.kept = buf
  end,
}
)";

BRXGame::ClientBindLua& Script() {
  static Engine::Lua::Env env;
  static BRXGame::ClientBindLua* bind = [] {
    env.Run(kScript, "client");
    auto bridge = Engine::Lua::BindGlobal<BRXGame::ClientFn>(env, "ClientLS", BRXGame::kClientFnNames);
    if (!bridge) std::abort();
    return new BRXGame::ClientBindLua(std::move(*bridge));
  }();
  return *bind;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    BRXGame::DeliverMessage(Script(), std::vector<std::uint8_t>(data, data + size));
  } catch (const Engine::Lua::ScriptError&) {
  }
  return 0;
}
