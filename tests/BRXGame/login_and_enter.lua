-- Run by `t7 script` against `t7 serve`: log in on the login server, enter the game
-- server with the token, then disconnect both. Quits 0 when every step was seen, 1 on
-- the first thing that goes wrong.
local Buf, C = ALBasicProtocolPack.ALProtocolBuf, ALBasicProtocolPack.ALProtocolCommon
local LS, GS = BRXGame.LSClient, BRXGame.GSClient
local session = {}

local function fail(why)
  print("FAIL: " .. why)
  Engine.Application.Quit(1)
end

local function message(main, sub, fields)
  local size = 4
  for _, f in ipairs(fields) do size = size + (f[1] == "string" and C.GetStringBufSize(f[2]) or 8) end
  local b = Buf.allocate(size)
  b:putShort(main) b:putShort(sub)
  for _, f in ipairs(fields) do
    if f[1] == "string" then b:putString(f[2]) else b:putLong(f[2]) end
  end
  return b:getBuf()
end

ClientLS = {
  OnConnect = function(self) LS.Instance:SendMessage(message(1, 1, {{"string", "ann"}, {"string", "pw"}})) end,
  ReciveMessage = function(self, b)
    local main, sub = b:getShort(), b:getShort()
    if main == 1 and sub == 1 then
      if b:getInt() ~= 0 then return fail("login refused") end
      session.user, session.token = b:getLong(), b:getString()
      GS.Connect(b:getString(), b:getInt())
    end
  end,
  ConnectFail = function(self) fail("login server connection failed") end,
  DisConnect = function(self)
    if not session.entered then return fail("login server closed early") end
    print("OK: " .. session.entered)
    Engine.Application.Quit(0)
  end,
}

ClientGS = {
  OnConnect = function(self)
    GS.Instance:SendMessage(message(2, 1, {{"long", session.user}, {"string", session.token}}))
  end,
  ReciveMessage = function(self, b)
    local main, sub = b:getShort(), b:getShort()
    if main == 2 and sub == 1 then
      if b:getInt() ~= 0 then return fail("enter refused") end
      session.name = b:getString()
    elseif main == 2 and sub == 9 then
      session.entered = session.name .. " / " .. b:getString()
      GS.Disconnect()
      LS.Disconnect()   -- its close ends the script
    end
  end,
  ConnectFail = function(self) fail("game server connection failed") end,
  DisConnect = function(self) end,
}

LS.Connect("127.0.0.1", assert(tonumber(os.getenv("LS_PORT")), "LS_PORT not set"))
