-- First of two runs on one persistent directory (settings_read.lua is the second): a fresh
-- store gives the defaults, then values of every type are written, one is overwritten and
-- one deleted before the run ends.
local T = dofile(debug.getinfo(1, "S").source:match("^@(.-)[^/\\]*$") .. "testlib.lua")
local S = Engine.Settings

-- An empty store: every read gives its default, the built-in one when none is passed.
T.eq(S.HasKey("PHP.LastArea"), false, "fresh store has no key")
local defaults = {
  { "GetString", "PHP.LastArea", "cn", "cn", "" },
  { "GetInt", "PHP.LastServerId", 17, 17, 0 },
  { "GetFloat", "volume", 0.5, 0.5, 0.0 },
}
for _, d in ipairs(defaults) do
  T.eq(S[d[1]](d[2], d[3]), d[4], d[1] .. " with a default on a fresh store")
  T.eq(S[d[1]](d[2]), d[5], d[1] .. " without a default on a fresh store")
end

S.SetString("PHP.LastArea", "eu")
S.SetInt("PHP.LastServerId", 1001)
S.SetInt("PHP.LastServerId", -1002)        -- overwritten: the second value stays
S.SetFloat("volume", 0.25)
S.SetString("名字", "值 with \0 inside")   -- non-ASCII key, text with a NUL byte
S.SetString("empty", "")
S.SetInt("gone", 5)
T.eq(S.HasKey("gone"), true, "a key just set")
S.DeleteKey("gone")
T.eq(S.HasKey("gone"), false, "a deleted key")
T.eq(S.GetInt("gone", 9), 9, "a deleted key reads as its default")
S.DeleteKey("never set")                    -- deleting a missing key is harmless

-- Within the run the values read back at once, and each keeps its type.
T.eq(S.GetString("PHP.LastArea"), "eu", "text read back")
T.eq(S.GetInt("PHP.LastServerId"), -1002, "overwritten integer read back")
T.eq(S.GetFloat("volume"), 0.25, "float read back")
T.eq(S.GetInt("PHP.LastArea", -1), -1, "text read as an integer gives the default")
T.eq(S.HasKey("empty"), true, "an empty text is still a key")
S.Save()

T.done()
