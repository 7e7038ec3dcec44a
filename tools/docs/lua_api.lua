-- Writes docs/lua-api.md from the live registrations:
--   t7 script --trusted tools/docs/lua_api.lua > docs/lua-api.md      (./dev docs)
-- It walks what the scripts can reach (tools/docs/surface.lua), takes each member's
-- signature and meaning from the records the registration calls left in the registry
-- (Engine/Lua/Doc.h), and fills tools/docs/lua-api.template.md:
-- {{called}} becomes the tables of script functions the shell calls, {{members}} one
-- section per registering file.
local here = debug.getinfo(1, "S").source:match("^@(.*[/\\])") or "./"
local templateFile = assert(io.open(here .. "lua-api.template.md", "r"))
local template = templateFile:read("a")
templateFile:close()

local registry = debug.getregistry()
local docs = registry["t7.docs"] or {}

-- Rows: owner, member, kind, slot (the record table's key prefix), value (constants).
local rows = {}
dofile(here .. "surface.lua")(function(owner, member, kind, slot, value)
  rows[#rows + 1] = {owner = owner, member = member, kind = kind, slot = slot, value = value}
end)

-- ---- cells

local function escape(text)
  return (text:gsub("|", "\\|"):gsub("\n", " "))
end

local function valueText(v)
  if type(v) == "string" then return string.format("%q", v) end
  return tostring(v)
end

-- The file of a member's first record, else of any record of its owner.
local function sectionOf(row, records)
  if records and records[1] and records[1].section and records[1].section ~= "" then return records[1].section end
  local owned = docs[row.owner]
  if owned then
    local best
    for _, list in next, owned do
      for _, r in ipairs(list) do
        if r.section and r.section ~= "" and (not best or r.section < best) then best = r.section end
      end
    end
    if best then return best end
  end
  return "Other"
end

local sections, order = {}, {}
for _, row in ipairs(rows) do
  local owned = docs[row.owner]
  local records = owned and owned[row.slot .. "\t" .. row.member]
  -- A table holding only numbers reads as an enum whether it was registered as one or as
  -- constants; the constants' records carry the meanings then.
  if not records and owned and row.slot == "enum" then records = owned["constant\t" .. row.member] end
  local cells, meanings, said = {}, {}, {}
  if records then
    for _, r in ipairs(records) do
      local cell, meaning = r.render(row.member, r.text)
      if row.value ~= nil then cell = row.member .. " = " .. valueText(row.value) end
      cell = "`" .. cell .. "`"
      if not said[cell] then  -- overloads that read alike (a string or a byte table) show once
        said[cell] = true
        cells[#cells + 1] = cell
      end
      if meaning ~= "" and not said[meaning] then
        said[meaning] = true
        meanings[#meanings + 1] = meaning
      end
    end
  else
    cells[1] = "`" .. row.member .. (row.value ~= nil and (" = " .. valueText(row.value)) or "") .. "`"
  end
  local section = sectionOf(row, records)
  if not sections[section] then
    sections[section] = {}
    order[#order + 1] = section
  end
  local list = sections[section]
  list[#list + 1] = {
    owner = row.owner,
    member = row.member,
    kind = row.kind,
    cell = escape(table.concat(cells, "<br>")),
    notes = escape(table.concat(meanings, "; ")),
  }
end

table.sort(order, function(a, b)
  if (a == "Other") ~= (b == "Other") then return b == "Other" end
  return a < b
end)

local out = {}
for _, section in ipairs(order) do
  local list = sections[section]
  table.sort(list, function(a, b)
    if a.owner ~= b.owner then return a.owner < b.owner end
    if a.member ~= b.member then return a.member < b.member end
    return a.kind < b.kind
  end)
  out[#out + 1] = "## " .. section .. "\n\n| Name | Member | Kind | Notes |\n|---|---|---|---|\n"
  local last
  for _, r in ipairs(list) do
    local name = r.owner ~= last and ("`" .. r.owner .. "`") or ""
    last = r.owner
    out[#out + 1] = "| " .. name .. " | " .. r.cell .. " | " .. r.kind .. " | " .. r.notes .. " |\n"
  end
  out[#out + 1] = "\n"
end
local members = table.concat(out):gsub("\n+$", "\n")

-- ---- the script tables the shell calls

local called = {"## Script tables the shell calls\n\n"
  .. "The shell looks these tables up by name and calls their functions (as `table:Name(...)`,\n"
  .. "so each function gets the table first); a table that is not there is skipped, a missing\n"
  .. "function raises \"no such function Name\" in the shell's log. Names are spelled exactly as\n"
  .. "the shell calls them. The entry script (`core/entrance`) is run as a chunk by\n"
  .. "`LuaManager:Require` once the launch is done; nothing in it is called by name.\n"}
local tables = registry["t7.calledtables"] or {}
table.sort(tables, function(a, b) return a.table < b.table end)
for _, t in ipairs(tables) do
  called[#called + 1] = "\n### `" .. t.table .. "` (" .. t.file .. ")\n\n" .. t.what .. "\n\n"
    .. "| Function | Called |\n|---|---|\n"
  for _, f in ipairs(t.functions) do
    called[#called + 1] = "| `" .. escape(f.name .. f.params) .. "` | " .. escape(f.when) .. " |\n"
  end
end

local page = template:gsub("{{called}}\n", function() return table.concat(called) end)
page = page:gsub("{{members}}\n", function() return members end)
io.write(page)
Engine.Application.Quit(0)
