-- Lists every member the shell exposes to the scripts, one line each:
--   <dotted name> TAB <member> TAB <kind>
-- Run with `t7 script --trusted list_surface.lua`; the walk is the reference page's
-- (tools/docs/surface.lua).
local here = debug.getinfo(1, "S").source:match("^@(.*[/\\])") or "./"
local rows = {}
dofile(here .. "../../tools/docs/surface.lua")(function(owner, member, kind)
  rows[#rows + 1] = owner .. "\t" .. member .. "\t" .. kind
end)

table.sort(rows)
io.write(table.concat(rows, "\n"), "\n")
Engine.Application.Quit(0)
