-- Calls with values a binding cannot use, each of which once ended the process: every one
-- must now be a script error that pcall catches, saying what was wrong.
local cases = {
  { "a watched message whose class is a string",
    function()
      BRXGame.ProtocolsListener.Enable()
      T7Framework.ForScript.LuaManager.Instance:Watch(1, { class = "x" })
    end,
    "bad field 'class' (table expected, got string)" },
  { "a texture too large to allocate", function() return Engine.Texture2D(65536, 65536) end,
    "Texture2D(65536, 65536): each side must be 1..16384" },
  { "a texture of negative width", function() return Engine.Texture2D(-1, 4) end, "each side must be 1..16384" },
}

local failures = {}
for _, c in ipairs(cases) do
  local ok, err = pcall(c[2])
  if ok then
    failures[#failures + 1] = c[1] .. ": no error"
  elseif not tostring(err):find(c[3], 1, true) then
    failures[#failures + 1] = c[1] .. ": " .. tostring(err)
  end
end
if #failures > 0 then error(table.concat(failures, "\n"), 0) end
print("refused " .. #cases .. " bad calls")
Engine.Application.Quit(0)
