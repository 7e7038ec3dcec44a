-- Checks shared by the scripts in this folder. A failed check raises an error naming the
-- case and both values, which `t7 script` turns into exit code 1 with a traceback; a script
-- that gets to its end calls T.done() and leaves with 0.
--
--   local T = dofile(debug.getinfo(1, "S").source:match("^@(.-)[^/\\]*$") .. "testlib.lua")
local T = {}

local function show(v)
  if type(v) == "string" then return string.format("%q", v) end
  return tostring(v)
end

local checks = 0

function T.fail(what, detail)
  error((what or "check") .. ": " .. detail, 3)
end

-- Equal values of equal type (so 1 and 1.0 are the same, nil and false are not).
function T.eq(actual, expected, what)
  checks = checks + 1
  if actual ~= expected or type(actual) ~= type(expected) then
    T.fail(what, "got " .. show(actual) .. ", expected " .. show(expected))
  end
end

function T.truthy(v, what)
  checks = checks + 1
  if not v then T.fail(what, "got " .. show(v)) end
end

-- fn(...) must raise an error whose message contains `fragment` (plain text, not a
-- pattern). Returns the message.
function T.raises(fragment, what, fn, ...)
  checks = checks + 1
  local ok, msg = pcall(fn, ...)
  if ok then T.fail(what, "no error, expected one containing " .. show(fragment)) end
  msg = tostring(msg)
  if not msg:find(fragment, 1, true) then
    T.fail(what, "error " .. show(msg) .. " does not contain " .. show(fragment))
  end
  return msg
end

-- "04 00 00 7F FF" for the bytes of a Lua string, and back.
function T.hex(s)
  return (s:gsub(".", function(c) return string.format("%02X ", c:byte()) end):gsub(" $", ""))
end

function T.bytes(hex)
  return (hex:gsub("%s", ""):gsub("%x%x", function(h) return string.char(tonumber(h, 16)) end))
end

-- Ends a passing script.
function T.done()
  local source = debug.getinfo(2, "S").source:match("[^/\\]*$")
  print(string.format("%s: %d checks passed", source, checks))
  Engine.Application.Quit(0)
end

return T
