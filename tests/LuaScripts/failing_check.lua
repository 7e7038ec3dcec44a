-- Must end the run with a non-zero exit code: a check that does not hold.
local T = dofile(debug.getinfo(1, "S").source:match("^@(.-)[^/\\]*$") .. "testlib.lua")
T.eq(1 + 1, 3, "a check that does not hold")
T.done()
