-- Every member the shell exposes to the scripts, walked from the live state: the global
-- tables (static functions, constants, enum values, static properties, constructors) and
-- the class metatables in the registry (instance methods and properties; members a class
-- inherits are given only under its base). Lua's own libraries are left out.
--
-- Returns a function that calls add(owner, member, kind, slot, value) once per member:
-- kind as the reference page shows it ("static", "method", "property, read/write", ...),
-- slot the key prefix of the member's doc records (Engine/Lua/Doc.h), value a constant's
-- or an enum value's value.
local standard = {}
for name in ([[_G _VERSION assert collectgarbage dofile error getmetatable ipairs load loadfile next pairs
  pcall print rawequal rawget rawlen rawset require select setmetatable tonumber tostring type warn xpcall
  coroutine debug io math os package string table utf8]]):gmatch("%S+") do
  standard[name] = true
end

local function propertyKind(box, prefix)
  local mt = getmetatable(box)
  return prefix .. ((mt and mt.writable) and "read/write" or "read")
end

return function(add)
  local seen = {}
  local function walk(path, t)
    if seen[t] then return end
    seen[t] = true
    local mt = getmetatable(t)
    -- An enum is a plain table of numbers.
    local numbers, fields = true, 0
    for k, v in next, t do
      if type(k) == "string" and type(v) ~= "table" then
        fields = fields + 1
        if type(v) ~= "number" then numbers = false end
      end
    end
    local enum = fields > 0 and numbers and mt == nil
    for k, v in next, t do
      if type(k) == "string" then
        local kind = type(v)
        if kind == "function" then
          add(path, k, "static", "static")
        elseif kind == "table" then
          walk(path .. "." .. k, v)
        elseif enum then
          add(path, k, "enum", "enum", v)
        else
          add(path, k, "constant", "constant", v)
        end
      end
    end
    if type(mt) == "table" then
      if type(rawget(mt, "__sprops")) == "table" then
        for k, box in next, mt.__sprops do add(path, k, propertyKind(box, "static property, "), "sprop") end
      end
      if rawget(mt, "__call") then add(path, path:match("([^.]+)$"), "constructor", "call") end
    end
  end

  for k, v in next, _G do
    if type(k) == "string" and not standard[k] then
      if type(v) == "table" then
        walk(k, v)
      elseif type(v) == "function" then
        add("(global)", k, "function", "function")
      end
    end
  end

  for _, mt in next, debug.getregistry() do
    if type(mt) == "table" and type(rawget(mt, "__fullname")) == "string" and type(rawget(mt, "__methods")) == "table" then
      local base = rawget(mt, "__base")
      for name, fn in next, mt.__methods do
        if not (base and rawequal(base.__methods[name], fn)) then add(mt.__fullname, name, "method", "method") end
      end
      for name, box in next, mt.__props do
        if not (base and rawequal(base.__props[name], box)) then
          add(mt.__fullname, name, propertyKind(box, "property, "), "property")
        end
      end
    end
  end
end
