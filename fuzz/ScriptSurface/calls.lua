-- The driver of fuzz_script_calls: lists every exposed callable the way
-- tests/ScriptSurface/list_surface.lua walks the surface, then reads the fuzz input as a
-- sequence of calls: which member, which receiver, how many arguments and which values.
-- Every call goes through pcall; the process surviving is the property under test.
local deny, released = ...

local standard = {}
for name in ([[_G _VERSION assert collectgarbage dofile error getmetatable ipairs load loadfile next pairs
  pcall print rawequal rawget rawlen rawset require select setmetatable tonumber tostring type warn xpcall
  coroutine debug io math os package string table utf8 await]]):gmatch("%S+") do
  standard[name] = true
end

local targets = {}
local function add(t)
  if not deny[t.name] then targets[#targets + 1] = t end
end

local function sortedKeys(t)
  local keys = {}
  for k in next, t do
    if type(k) == "string" then keys[#keys + 1] = k end
  end
  table.sort(keys)
  return keys
end

local seen = {}
local function walk(path, t)
  if seen[t] then return end
  seen[t] = true
  for _, k in ipairs(sortedKeys(t)) do
    local v = rawget(t, k)
    if type(v) == "function" then
      add({ name = path .. "." .. k, kind = "call", fn = v })
    elseif type(v) == "table" then
      walk(path .. "." .. k, v)
    end
  end
  local mt = getmetatable(t)
  if type(mt) == "table" then
    if type(rawget(mt, "__sprops")) == "table" then
      for _, k in ipairs(sortedKeys(mt.__sprops)) do add({ name = path .. "." .. k, kind = "field", owner = t, key = k }) end
    end
    if rawget(mt, "__call") then
      add({ name = path .. "()", kind = "call", fn = function(...) return t(...) end })
    end
  end
end

for _, k in ipairs(sortedKeys(_G)) do
  if not standard[k] and type(_G[k]) == "table" then walk(k, _G[k]) end
end

local classes = {}
for _, mt in next, debug.getregistry() do
  if type(mt) == "table" and type(rawget(mt, "__fullname")) == "string" and type(rawget(mt, "__methods")) == "table" then
    classes[#classes + 1] = mt
  end
end
table.sort(classes, function(a, b) return a.__fullname < b.__fullname end)
for _, mt in ipairs(classes) do
  for _, k in ipairs(sortedKeys(mt.__methods)) do
    add({ name = mt.__fullname .. ":" .. k, kind = "method", fn = mt.__methods[k], cls = mt })
  end
  for _, k in ipairs(sortedKeys(mt.__props)) do
    add({ name = mt.__fullname .. "." .. k, kind = "property", key = k, cls = mt })
  end
end

-- Values results brought back, to be passed on: objects of every class, tasks, tables.
local pool, replaced = {}, 0
local function keep(v)
  local t = type(v)
  if t == "userdata" or t == "table" then
    if #pool < 48 then
      pool[#pool + 1] = v
    else
      replaced = replaced % 48 + 1
      pool[replaced] = v
    end
  end
end
for _, make in ipairs({
  function() return ALBasicProtocolPack.ALProtocolBuf.allocate(8) end,
  function() return Engine.Vector3(1, 2, 3) end,
  function() return Engine.GameObject("fuzz") end,
  function() return T7Framework.Utils.SerializablePropDictionary() end,
  function() return Engine.Async.NextFrame() end,
}) do
  local ok, v = pcall(make)
  if ok then keep(v) end
end

return function(data)
  local pos = 1
  local function byte()
    local b = data:byte(pos) or 0
    pos = pos + 1
    return b
  end
  local function bytes(n)
    local s = data:sub(pos, pos + n - 1)
    pos = pos + n
    return s
  end
  local function fromPool()
    if #pool == 0 then return nil end
    return pool[byte() % #pool + 1]
  end
  local loop = {}
  loop.self = loop
  local values = {
    function() return nil end,
    function() return true end,
    function() return false end,
    function() return 0 end,
    function() return 1 end,
    function() return -1 end,
    function() return 255 end,
    function() return 256 end,
    function() return -129 end,
    function() return 65536 end,
    function() return 2 ^ 31 end,
    function() return (1 << 32) + 3 end,
    function() return math.maxinteger end,
    function() return math.mininteger end,
    function() return 0.5 end,
    function() return -0.0 end,
    function() return 0 / 0 end,
    function() return math.huge end,
    function() return -math.huge end,
    function() return 1e300 end,
    function() return 2 ^ 63 end,
    function() return byte() end,
    function() return (byte() - 128) * 1000003 end,
    function() return "" end,
    function() return "a" end,
    function() return "12" end,
    function() return bytes(byte() % 24) end,
    function() return "../x/./y\0z" end,
    function() return string.rep("w", 5000) end,
    function() return {} end,
    function() return { 1, 2, 3 } end,
    function() return { a = 1, [1] = "x", [3] = true } end,
    function() return { {}, { 1 }, "s" } end,
    function() return loop end,
    function() return setmetatable({}, { __index = function() error("index refused") end }) end,
    function() return function() end end,
    function() return function() error("callback refused") end end,
    function(...) return function(...) return ... end end,
    function() return coroutine.create(function() end) end,
    function() return released end,
    fromPool,
    fromPool,
    fromPool,
  }
  local function value()
    return values[byte() % #values + 1]()
  end
  local function receiver(t)
    -- Mostly an object of the member's own class, else whatever comes.
    if byte() % 4 ~= 0 then
      for _ = 1, 4 do
        local v = fromPool()
        if v ~= nil and getmetatable(v) == t.cls then return v end
      end
    end
    return value()
  end

  for _ = 1, 48 do
    if pos > #data then break end
    local t = targets[(byte() * 256 + byte()) % #targets + 1]
    local ok, r
    if t.kind == "field" or t.kind == "property" then
      local owner = t.owner or receiver(t)
      if byte() % 2 == 0 then
        ok, r = pcall(function() return owner[t.key] end)
      else
        local v = value()
        ok, r = pcall(function() owner[t.key] = v end)
      end
    else
      local args = {}
      local n = byte() % 5
      if t.kind == "method" then args[1] = receiver(t) end
      local first = #args
      for i = 1, n do args[first + i] = value() end
      ok, r = pcall(t.fn, table.unpack(args, 1, first + n))
    end
    if ok then keep(r) end
  end
end
