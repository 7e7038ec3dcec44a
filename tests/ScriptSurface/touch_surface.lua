-- Touches every member listed in docs/lua-api.md, by the route a script would take:
-- statics, constants and enum values are looked up at their dotted names, properties are
-- read (and written back when writable, refused when read-only), and instance members are
-- reached through an object of the class where one can be had (a constructor without
-- arguments, or an object a static property gave back), else through the class's method
-- and property tables.
-- The rows come from surface_rows.lua in the game directory (written by the test from the
-- doc): { {name, member, kind}, ... }. Fails with the list of rows that do not hold.
local rows = dofile(Engine.Application.dataPath .. "/surface_rows.lua")
local failures = {}
local touched, throughObjects = 0, 0

local classes = {}
for _, mt in next, debug.getregistry() do
  if type(mt) == "table" and type(rawget(mt, "__fullname")) == "string" then classes[mt.__fullname] = mt end
end

local function resolve(path)
  if path == "(global)" then return _G end
  local t = _G
  for part in path:gmatch("[^.]+") do
    t = rawget(t, part)
    if type(t) ~= "table" then return nil end
  end
  return t
end

-- One object per class: made by a constructor without arguments, or any object of that
-- class (or of a class derived from it) that a touched property gave back.
local instances = {}
local function harvest(value)
  if type(value) ~= "userdata" then return end
  local mt = getmetatable(value)
  while type(mt) == "table" and type(rawget(mt, "__fullname")) == "string" do
    if not instances[mt.__fullname] then instances[mt.__fullname] = value end
    mt = rawget(mt, "__base")
  end
end
-- Ways to get objects of classes that no constructor without arguments makes.
local recipes = {
  ["ALBasicProtocolPack.ALProtocolBuf"] = function() return ALBasicProtocolPack.ALProtocolBuf.allocate(8) end,
  ["Engine.Async.Task"] = function() return Engine.Async.NextFrame() end,
  ["Engine.Ray"] = function() return Engine.Ray(Engine.Vector3(), Engine.Vector3(0, 0, 1)) end,
  ["Engine.WaitForSeconds"] = function() return T7Framework.Utils.WaitForConst.Get(100) end,
  ["Engine.RoutineHandle"] = function() return T7Framework.Utils.CoroutineManager.Run(function() end) end,
  ["T7Framework.Utils.CoroutineHandler"] = function() return T7Framework.Utils.CoroutineEx.Start(function() end) end,
  ["T7Framework.ForScript.MonoLoops"] = function() return T7Framework.ForScript.MonoLoops.Attach() end,
  ["T7Framework.Network.T7Ping"] = function() return T7Framework.Network.T7Ping("127.0.0.1") end,
  ["T7Framework.Utils.SerializablePropDictionary.Enumerator"] = function()
    return T7Framework.Utils.SerializablePropDictionary():GetEnumerator()
  end,
}
local function instanceOf(name, t)
  if instances[name] == nil then
    instances[name] = false
    local mt = getmetatable(t)
    if mt and rawget(mt, "__call") then
      local ok, obj = pcall(t)
      if ok then harvest(obj) end
    end
    if not instances[name] and recipes[name] then
      local ok, obj = pcall(recipes[name])
      if ok then harvest(obj) end
    end
  end
  return instances[name] or nil
end

local function writable(box)
  local mt = getmetatable(box)
  return mt ~= nil and mt.writable == true
end

-- Reads target[member]; writes it back when the kind says read/write, and checks that a
-- read-only one refuses the write.
local function property(target, member, kind)
  local ok, value = pcall(function() return target[member] end)
  if not ok then return "reading it failed: " .. tostring(value) end
  harvest(value)
  local wrote, err = pcall(function() target[member] = value end)
  if kind:find("read/write", 1, true) then
    -- Some read back in another form (a callback reads as whether one is set): clear those.
    if not wrote then wrote = pcall(function() target[member] = nil end) end
    if not wrote then return "writing back what was read failed: " .. tostring(err) end
  elseif wrote then
    return "a read-only property accepted a write"
  end
end

local checks = {}
function checks.static(t, m)
  if type(t[m]) ~= "function" then return "not a function" end
end
checks["function"] = checks.static
function checks.constant(t, m)
  if rawget(t, m) == nil then return "absent" end
end
function checks.enum(t, m)
  if math.type(rawget(t, m)) ~= "integer" then return "not an integer value" end
end
function checks.constructor(t)
  local mt = getmetatable(t)
  if not (mt and rawget(mt, "__call")) then return "the class cannot be called" end
end
local function staticProperty(t, m, kind)
  local mt = getmetatable(t)
  local props = mt and rawget(mt, "__sprops")
  if not (props and props[m]) then return "not a static property" end
  return property(t, m, kind)
end
checks["static property, read"] = staticProperty
checks["static property, read/write"] = staticProperty
function checks.method(t, m, kind, name)
  local obj = instanceOf(name, t)
  if obj then
    if type(obj[m]) ~= "function" then return "not a method of a " .. name end
    throughObjects = throughObjects + 1
  else
    local mt = classes[name]
    if not (mt and type(mt.__methods[m]) == "function") then return "not a method" end
  end
end
local function instanceProperty(t, m, kind, name)
  local mt = classes[name]
  local box = mt and mt.__props[m]
  if not box then return "not a property" end
  if writable(box) ~= (kind == "property, read/write") then return "writable is " .. tostring(writable(box)) end
  local obj = instanceOf(name, t)
  if obj then
    throughObjects = throughObjects + 1
    return property(obj, m, kind)
  end
end
checks["property, read"] = instanceProperty
checks["property, read/write"] = instanceProperty

local function touch(row)
  local name, member, kind = row[1], row[2], row[3]
  local target = resolve(name)
  local check = checks[kind]
  local why
  if not target then
    why = "no such table"
  elseif not check then
    why = "unknown kind"
  else
    why = check(target, member, kind, name)
  end
  if why then
    failures[#failures + 1] = name .. " " .. member .. " (" .. kind .. "): " .. why
  else
    touched = touched + 1
  end
end

-- Statics first: the objects they give back serve the instance members.
local function instanceKind(kind) return kind == "method" or kind:find("^property") ~= nil end
for _, row in ipairs(rows) do if not instanceKind(row[3]) then touch(row) end end
for _, row in ipairs(rows) do if instanceKind(row[3]) then touch(row) end end

if #failures > 0 then error(#failures .. " listed members do not hold:\n" .. table.concat(failures, "\n"), 0) end
print("touched " .. touched .. " members (" .. throughObjects .. " instance members through an object)")
Engine.Application.Quit(0)
