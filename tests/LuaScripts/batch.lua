-- Compressed message batches walked record by record through NetworkHelper.Decompress:
-- batches built here (zlib streams of stored blocks, laid out by hand), and batch.zlib, a
-- real deflate stream written by make_batch_fixture.cpp.
local here = debug.getinfo(1, "S").source:match("^@(.-)[^/\\]*$")
local T = dofile(here .. "testlib.lua")
local NetworkHelper = T7Framework.Network.NetworkHelper
local Buf = ALBasicProtocolPack.ALProtocolBuf

-- One record: main id, sub id (16-bit each), int body length, body.
local function record(mainId, subId, body)
  return string.pack(">i2i2s4", mainId, subId, body)
end

local function adler32(s)
  local a, b = 1, 0
  for i = 1, #s do
    a = (a + s:byte(i)) % 65521
    b = (b + a) % 65521
  end
  return (b << 16) | a
end

-- A zlib stream carrying `data` in stored blocks of at most `blockSize` bytes.
local function zlib(data, blockSize)
  blockSize = blockSize or 65535
  local parts = { "\x78\x01" }
  local pos = 1
  repeat
    local chunk = data:sub(pos, pos + blockSize - 1)
    pos = pos + #chunk
    local final = pos > #data and 1 or 0
    parts[#parts + 1] = string.pack("<BI2I2", final, #chunk, (~#chunk) & 0xFFFF) .. chunk
  until pos > #data
  parts[#parts + 1] = string.pack(">I4", adler32(data))
  return table.concat(parts)
end

-- Every record the walk hands on, as { main, sub, body buffer }.
local function walk(compressed)
  local seen = {}
  NetworkHelper.Decompress(compressed, function(a, b, body)
    seen[#seen + 1] = { a, b, body }
  end)
  return seen
end

local function describe(seen)
  local out = {}
  for _, r in ipairs(seen) do
    out[#out + 1] = string.format("%d/%d:%s", r[1], r[2], T.hex(r[3]:getBuf()))
  end
  return table.concat(out, " | ")
end

-- Where the walk stops, and what it hands on before that.
local big = ("\1\2\3\4\5\6\7"):rep(10000)  -- 70000 bytes: several stored blocks
local walks = {
  { "three records, then the end of the data",
    record(1, 2, "\9") .. record(-1, 32767, "") .. record(0, 5, "\0\1"),
    "1/2:09 | -1/32767: | 0/5:00 01" },
  { "a record of ids 0 and 0 ends the batch, whatever follows",
    record(4, 4, "A") .. record(0, 0, "") .. record(5, 5, "B"),
    "4/4:41" },
  { "ids 0 and 0 first: no records", record(0, 0, "") .. record(6, 6, "C"), "" },
  { "nothing inflated: no records", "", "" },
  { "ids 0 and 0 with a length that runs off the end: nothing read past them",
    record(7, 1, "x") .. string.pack(">i2i2i4", 0, 0, 1000), "7/1:78" },
}
for _, w in ipairs(walks) do
  for _, blockSize in ipairs({ 65535, 3 }) do
    T.eq(describe(walk(zlib(w[2], blockSize))), w[3], w[1] .. " (stored blocks of " .. blockSize .. ")")
  end
end

-- The same walk from a table of byte values, as the socket layer may hand it.
do
  local compressed = zlib(record(2, 3, "hi"))
  T.eq(describe(walk({ compressed:byte(1, -1) })), "2/3:68 69", "batch given as a table of bytes")
end

-- A body larger than the inflater's reads, and bodies that outlive the callback: each is
-- a buffer of its own, readable after the walk and independent of its neighbours.
do
  local seen = walk(zlib(record(10, 1, big) .. record(10, 2, string.pack(">i4s2", 77, "tail"))))
  T.eq(#seen, 2, "records in a batch with a large body")
  local first, second = seen[1][3], seen[2][3]
  T.eq(first:getCurPos(), 0, "a body's cursor starts at 0")
  T.eq(#first:getBuf(), #big, "large body length")
  T.eq(first:getBuf() == big, true, "large body bytes")
  T.eq(second:getInt(), 77, "second body's int")
  T.eq(second:getString(), "tail", "second body's string")
  T.eq(second:getShort(), 0, "second body read to its end, not into the next")
  first:setPosition(#big - 1)
  T.eq(first:getByte(), 7, "first body's last byte")
end

-- A callback may inflate again without disturbing the walk it is called from.
do
  local inner = zlib("inner text")
  local seen = {}
  NetworkHelper.Decompress(zlib(record(1, 1, "a") .. record(1, 2, "b")), function(a, b, body)
    seen[#seen + 1] = string.format("%d/%d:%s:%s", a, b, body:getStringData(1), NetworkHelper.DecompressToString(inner))
  end)
  T.eq(table.concat(seen, " "), "1/1:a:inner text 1/2:b:inner text", "walk with an inflate inside its callback")
end

-- The committed fixture: a real deflate stream.
do
  local f = assert(io.open(here .. "batch.zlib", "rb"))
  local compressed = f:read("a")
  f:close()
  local seen = walk(compressed)
  T.eq(#seen, 3, "fixture records before its end marker")
  T.eq(seen[1][1] .. "/" .. seen[1][2], "1/1", "fixture record 1 ids")
  T.eq(seen[1][3]:getString(), "hello", "fixture record 1 string")
  T.eq(seen[1][3]:getInt(), 42, "fixture record 1 int")
  T.eq(seen[2][1] .. "/" .. seen[2][2] .. "/" .. #seen[2][3]:getBuf(), "3/7/0", "fixture record 2: empty body")
  T.eq(seen[3][1] .. "/" .. seen[3][2], "-2/300", "fixture record 3 ids (signed 16-bit)")
  local body = seen[3][3]:getBuf()
  local pattern = {}
  for i = 0, 199 do pattern[#pattern + 1] = string.char((i * 7) % 256) end
  T.eq(body == table.concat(pattern), true, "fixture record 3 body")
  -- Inflated whole: every record, the ones after the end marker included.
  local text = NetworkHelper.DecompressToString(compressed)
  T.eq(#text, 8 + 11 + 8 + 8 + 200 + 8 + 8 + 4, "fixture inflated length")
  T.eq(text:sub(-4), "junk", "fixture inflated tail")
end

-- Damaged batches are errors the script can catch, and the next batch walks as usual.
local good = zlib(record(1, 1, "ok"))
local function flipped(s, i) return s:sub(1, i - 1) .. string.char(s:byte(i) ~ 0xFF) .. s:sub(i + 1) end
local damaged = {
  { "wrong checksum", flipped(good, #good), "ALProtocolBatch.Inflate: damaged zlib data" },
  { "not a zlib header", "\x12\x34" .. good:sub(3), "ALProtocolBatch.Inflate: damaged zlib data" },
  { "stream cut off", good:sub(1, #good - 3), "ALProtocolBatch.Inflate: the zlib stream is cut off" },
  { "no bytes at all", "", "ALProtocolBatch.Inflate: the zlib stream is cut off" },
  { "body length past the inflated end", zlib(string.pack(">i2i2i4", 1, 1, 50) .. "short"),
    "ALProtocolBatch.Walk: length 50 at index 8 promises more than the 5 bytes that remain" },
  { "record header cut off", zlib(record(1, 1, "") .. "\0\3\0"),
    "ALProtocolBatch.Walk: record 1 (3, 0) at byte 8 is cut off" },
}
for _, d in ipairs(damaged) do
  T.raises(d[3], d[1], NetworkHelper.Decompress, d[2], function() end)
  T.eq(describe(walk(good)), "1/1:6F 6B", "a batch walks after: " .. d[1])
end
T.raises("ALProtocolBatch.Inflate: damaged zlib data", "DecompressToString of damaged data",
  NetworkHelper.DecompressToString, flipped(zlib("text"), 1))

-- An error raised by the callback ends the walk and reaches the caller.
do
  local calls = 0
  T.raises("stop at 2", "callback error", NetworkHelper.Decompress,
    zlib(record(1, 1, "") .. record(2, 2, "") .. record(3, 3, "")), function(a)
      calls = calls + 1
      if a == 2 then error("stop at 2") end
    end)
  T.eq(calls, 2, "records handed on before the callback's error")
end

T.done()
