-- Second of two runs on one persistent directory: what settings_write.lua left is there.
local T = dofile(debug.getinfo(1, "S").source:match("^@(.-)[^/\\]*$") .. "testlib.lua")
local S = Engine.Settings

local kept = {
  { "GetString", "PHP.LastArea", "eu" },
  { "GetInt", "PHP.LastServerId", -1002 },
  { "GetFloat", "volume", 0.25 },
  { "GetString", "名字", "值 with \0 inside" },
  { "GetString", "empty", "" },
}
for _, k in ipairs(kept) do
  T.eq(S.HasKey(k[2]), true, k[2] .. " kept across runs")
  T.eq(S[k[1]](k[2]), k[3], k[2] .. " value across runs")
end
T.eq(S.GetString("empty", "fallback"), "", "an empty text kept is not replaced by the default")
T.eq(S.HasKey("gone"), false, "a key deleted in the first run stays deleted")

S.DeleteAll()
T.eq(S.HasKey("PHP.LastArea"), false, "DeleteAll empties the store")
T.eq(S.GetInt("PHP.LastServerId", 3), 3, "after DeleteAll the defaults are back")

T.done()
