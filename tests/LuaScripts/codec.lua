-- The field codec from the script side: exact wire bytes, zip integer forms at their
-- bounds, index results of the array readers, the errors a script can catch and what
-- reading past the end gives.
local T = dofile(debug.getinfo(1, "S").source:match("^@(.-)[^/\\]*$") .. "testlib.lua")
local Buf = ALBasicProtocolPack.ALProtocolBuf
local C = ALBasicProtocolPack.ALProtocolCommon

-- Every put/get pair: the bytes written into a buffer of exactly their size, then read
-- back through a second buffer over the sent array. `wire` is hex, or a string.pack format
-- that lays the value out independently of the codec.
local roundTrips = {
  { "Byte", 255, "FF" },
  { "Short", 1, "00 01" },
  { "Short", -32768, ">i2" },
  { "Short", 32767, ">i2" },
  { "Int", -2, "FF FF FF FE" },
  { "Int", -2147483648, ">i4" },
  { "Long", 1, "00 00 00 00 00 00 00 01" },
  { "Long", 0x0102030405060708, "01 02 03 04 05 06 07 08" },
  { "Long", math.mininteger, ">i8" },
  { "Float", 1.0, "3F 80 00 00" },
  { "Float", 0.1, ">f" },
  { "Double", 1.0, "3F F0 00 00 00 00 00 00" },
  { "Double", -0.1, ">d" },
  { "String", "abc", "00 03 61 62 63" },
  { "String", "数据", "00 06 E6 95 B0 E6 8D AE" },
  { "ByteBuffer", "\1\2\3", "00 00 00 03 01 02 03" },
}
for _, c in ipairs(roundTrips) do
  local kind, value, wire = c[1], c[2], c[3]
  local what = "put" .. kind .. "(" .. tostring(value) .. ")"
  local expected = wire:sub(1, 1) == ">" and string.pack(wire, value) or T.bytes(wire)
  local out = Buf.allocate(#expected)
  out["put" .. kind](out, value)
  T.eq(out:getCurPos(), #expected, what .. " cursor")
  T.eq(T.hex(out:getBuf()), T.hex(expected), what .. " bytes")
  local back = Buf(out:getBuf())
  -- A float comes back as what single precision keeps of the value.
  if kind == "Float" then value = string.unpack(">f", expected) end
  T.eq(back["get" .. kind](back), value, "get" .. kind .. " after " .. what)
  T.eq(back:getCurPos(), #expected, "get" .. kind .. " cursor after " .. what)
end

-- Absent and empty values, and the forms without a length.
local writes = {
  { "putString", "", "00 00" },
  { "putString", nil, "00 00" },
  { "putByteBuffer", "", "00 00 00 00" },
  { "putByteBuffer", nil, "00 00 00 00" },
  { "putStringData", "é!", "C3 A9 21" },
  { "putStringData", nil, "" },
  { "cpyByteBuffer", "\0\255", "00 FF" },
}
for _, c in ipairs(writes) do
  local what = c[1] .. "(" .. tostring(c[2]) .. ")"
  local out = Buf.allocate(#T.bytes(c[3]))
  out[c[1]](out, c[2])
  T.eq(T.hex(out:getBuf()), c[3], what)
  T.eq(out:getCurPos(), #T.bytes(c[3]), what .. " cursor")
end
T.eq(Buf.__reverse("\1\2\3"), "\3\2\1", "__reverse gives the reversed bytes")

-- A message built the way the scripts build one: sizes summed first, an exact
-- allocation, the fields in order; read back both through a buffer and through the array
-- readers, whose index comes back as the extra result.
do
  local name, level, gold, score = "玩家01", 254, -40000, 2 ^ 40 // 1
  local size = 1 + 2 + C.GetStringBufSize(name) + C.GetIntZipSize(level) + C.GetIntZipSize(gold)
      + C.GetLongZipSize(score) + C.GetStringDataBufSize("end") + 8
  T.eq(size, 1 + 2 + (2 + 8) + 2 + 5 + 9 + 3 + 8, "summed message size")
  local out = Buf.allocate(size)
  out:putByte(7)
  out:putShort(-3)
  out:putString(name)
  C.ZipPutIntIntoBuf(out, level)
  C.ZipPutIntIntoBuf(out, gold)
  C.ZipPutLongIntoBuf(out, score)
  out:putStringData("end")
  out:putDouble(1.5)
  T.eq(out:getCurPos(), size, "message fills its allocation exactly")

  local wire = out:getBuf()
  local inb = Buf(wire)
  T.eq(inb:getByte(), 7, "message byte")
  T.eq(inb:getShort(), -3, "message short")
  T.eq(inb:getString(), name, "message string")
  T.eq(C.ZipGetIntFromBuf(inb), level, "message zip int (1-byte form)")
  T.eq(C.ZipGetIntFromBuf(inb), gold, "message zip int (4-byte form)")
  T.eq(C.ZipGetLongFromBuf(inb), score, "message zip long (8-byte form)")
  T.eq(inb:getStringData(3), "end", "message string data")
  T.eq(inb:getDouble(), 1.5, "message double")
  T.eq(inb:getCurPos(), size, "message read to its end")

  -- The same bytes through ALProtocolCommon, as a string and as a table of byte values.
  local asTable = { wire:byte(1, -1) }
  for _, src in ipairs({ wire, asTable }) do
    local form = type(src)
    local v, idx = C.get(src, 0)
    T.eq(v, 7, form .. ": get")
    T.eq(idx, 1, form .. ": get moves the index by 1")
    v, idx = C.getShort(src, idx)
    T.eq(v, -3, form .. ": getShort")
    T.eq(idx, 3, form .. ": getShort index")
    v, idx = C.getString(src, idx)
    T.eq(v, name, form .. ": getString")
    T.eq(idx, 3 + 2 + 8, form .. ": getString index")
    v, idx = C.getShort(src, size - 8)
    T.eq(v, 0x3FF8, form .. ": getShort over the double's first bytes")
    T.eq(idx, size - 6, form .. ": getShort index over the double")
    v, idx = C.getString(src, 3, size - 11)
    T.eq(v, "end", form .. ": getString with a length")
    T.eq(idx, size - 8, form .. ": getString with a length, index")
  end
  local v, idx = C.getInt("\0\0\1\0\255", 1)
  T.eq(v, 0x100FF, "getInt at index 1")
  T.eq(idx, 5, "getInt index")
  v, idx = C.getLong(string.pack(">i8", -5), 0)
  T.eq(v, -5, "getLong")
  T.eq(idx, 8, "getLong index")
  v, idx = C.getFloat(T.bytes("3F 80 00 00"), 0)
  T.eq(v, 1.0, "getFloat")
  T.eq(idx, 4, "getFloat index")
  v, idx = C.getDouble(string.pack(">d", 2.25), 0)
  T.eq(v, 2.25, "getDouble")
  T.eq(idx, 8, "getDouble index")
  T.eq(C.byte2int(254), 254, "byte2int")
end

-- Zip integers: the form chosen at each bound, the size functions agreeing with it, and
-- the value read back. nil in the int column: outside a zip int's range.
local zips = {
  -- value          zip int             zip long
  { 1,              "01 01",            "01 01" },
  { 254,            "01 FE",            "01 FE" },
  { 255,            "02 00 FF",         "02 00 FF" },
  { 0,              "02 00 00",         "02 00 00" },
  { -1,             "02 FF FF",         "02 FF FF" },
  { 32766,          "02 7F FE",         "02 7F FE" },
  { 32767,          "04 00 00 7F FF",   "04 00 00 7F FF" },
  { -32767,         "02 80 01",         "02 80 01" },
  { -32768,         "04 FF FF 80 00",   "04 FF FF 80 00" },
  { 2147483646,     "04 7F FF FF FE",   "04 7F FF FF FE" },
  { 2147483647,     "04 7F FF FF FF",   "08 00 00 00 00 7F FF FF FF" },
  { -2147483647,    "04 80 00 00 01",   "04 80 00 00 01" },
  { -2147483648,    "04 80 00 00 00",   "08 FF FF FF FF 80 00 00 00" },
  { 2147483648,     nil,                "08 00 00 00 00 80 00 00 00" },
  { math.maxinteger, nil,               "08 7F FF FF FF FF FF FF FF" },
  { math.mininteger, nil,               "08 80 00 00 00 00 00 00 00" },
}
for _, z in ipairs(zips) do
  local value = z[1]
  for _, form in ipairs({ { "Int", z[2] }, { "Long", z[3] } }) do
    local kind, hex = form[1], form[2]
    if hex then
      local what = "zip " .. kind:lower() .. " " .. value
      local n = #T.bytes(hex)
      T.eq(C["Get" .. kind .. "ZipSize"](value), n, what .. " size")
      local out = Buf.allocate(n)
      C["ZipPut" .. kind .. "IntoBuf"](out, value)
      T.eq(T.hex(out:getBuf()), hex, what .. " bytes")
      local back = Buf(out:getBuf())
      T.eq(C["ZipGet" .. kind .. "FromBuf"](back), value, what .. " read back")
      T.eq(back:getCurPos(), n, what .. " read cursor")
    end
  end
end
do
  -- Tag 1 carries an unsigned byte: 0xFE is 254, never -2, in both readers.
  T.eq(C.ZipGetIntFromBuf(Buf(T.bytes("01 FE"))), 254, "zip int tag 1 is unsigned")
  T.eq(C.ZipGetLongFromBuf(Buf(T.bytes("01 FF"))), 255, "zip long tag 1 is unsigned")
  -- A zip int reader meeting a long's tag 8 reads an int after it and stops there.
  local mixed = Buf(T.bytes("08 00 00 00 00 7F FF FF FF"))
  T.eq(C.ZipGetIntFromBuf(mixed), 0, "zip int reader on tag 8 reads an int")
  T.eq(mixed:getCurPos(), 5, "zip int reader on tag 8 stops after the int")
end

-- Errors a script can catch. A length prefix promising more than remains leaves the
-- cursor just after the length field; a write that does not fit changes nothing.
local function buffer(hex, pos)
  local b = Buf(T.bytes(hex))
  if pos then b:setPosition(pos) end
  return b
end
local faults = {
  { "string length 9, 1 byte left", "00 09 41", "getString", {}, 2,
    "ALProtocolCommon.getString: length 9 at index 2 promises more than the 1 bytes that remain" },
  { "byte buffer length 5, 2 bytes left", "00 00 00 05 01 02", "getByteBuffer", {}, 4,
    "ALProtocolBuf.getByteBuffer: length 5 at index 4 promises more than the 2 bytes that remain" },
  { "string data of 4, 3 bytes left", "61 62 63", "getStringData", { 4 }, 0,
    "ALProtocolCommon.getString: length 4 at index 0 promises more than the 3 bytes that remain" },
}
for _, f in ipairs(faults) do
  local b = buffer(f[2])
  T.raises(f[6], f[1], b[f[3]], b, table.unpack(f[4]))
  T.eq(b:getCurPos(), f[5], f[1] .. ": cursor after the error")
end
T.raises("ALProtocolCommon.getString: length 9 at index 2 promises more", "array getString, length past the end",
  C.getString, T.bytes("00 09 41"), 0)
T.raises("ALProtocolCommon.getString: length 2 at index 2 promises more", "array getString(length) past the end",
  C.getString, "abc", 2, 2)

local writeFaults = {
  { "putInt", { 5 }, "ALProtocolBuf.putInt: writing 4 bytes at position 0 passes the end of the 3-byte buffer" },
  { "putString", { "abc" }, "ALProtocolBuf.putString: writing 5 bytes at position 0 passes the end" },
  { "putByteBuffer", { "" }, "ALProtocolBuf.putByteBuffer: writing 4 bytes" },
  { "putDouble", { 1.0 }, "ALProtocolBuf.putDouble: writing 8 bytes" },
}
for _, w in ipairs(writeFaults) do
  local b = Buf.allocate(3)
  T.raises(w[3], w[1] .. " past the end", b[w[1]], b, table.unpack(w[2]))
  T.eq(T.hex(b:getBuf()), "00 00 00", w[1] .. " past the end writes nothing")
  T.eq(b:getCurPos(), 0, w[1] .. " past the end leaves the cursor")
end
do
  local b = Buf.allocate(5)
  b:putShort(0x0102)
  T.raises("ALProtocolCommon.ZipPutIntIntoBuf: writing 5 bytes at position 2 passes the end of the 5-byte buffer",
    "zip int past the end", C.ZipPutIntIntoBuf, b, 70000)
  T.eq(T.hex(b:getBuf()), "01 02 00 00 00", "zip int past the end writes no tag")
  C.ZipPutIntIntoBuf(b, 2)
  T.eq(T.hex(b:getBuf()), "01 02 01 02 00", "the buffer stays usable after the error")
  T.raises("ALProtocolBuf.putString: text of 32768 UTF-8 bytes is longer than the 32767",
    "string too long for its length field", Buf.allocate(40000).putString, Buf.allocate(40000), ("x"):rep(32768))
  T.raises("ALProtocolBuf.allocate: negative size -1", "negative allocation", Buf.allocate, -1)
  local gone = Buf("\1\2")
  gone:discard()
  T.eq(gone:getBuf(), nil, "discarded buffer has no array")
  T.raises("ALProtocolBuf.getByte: the buffer has been discarded", "read after discard", gone.getByte, gone)
end

-- Reading past the end: the fixed-width readers give 0 and leave the cursor; the
-- length-prefixed ones give no string / an empty array for a length of 0 or less.
local ends = {
  -- hex, start, reader, args, value, cursor after
  { "01 02 03", 2, "getShort", {}, 0, 2 },
  { "01 02 03", 2, "getByte", {}, 3, 3 },
  { "01 02 03", 3, "getByte", {}, 0, 3 },
  { "01 02 03", 0, "getInt", {}, 0, 0 },
  { "01 02 03 04 05 06 07", 0, "getLong", {}, 0, 0 },
  { "01 02 03", 0, "getFloat", {}, 0.0, 0 },
  { "01 02 03 04 05 06 07", 0, "getDouble", {}, 0.0, 0 },
  { "00 00 41", 0, "getString", {}, nil, 2 },
  { "FF FE 41", 0, "getString", {}, nil, 2 },
  { "41", 0, "getStringData", { 0 }, "", 0 },
  { "41", 0, "getStringData", { -3 }, "", 0 },
  { "FF FF FF FE 01", 0, "getByteBuffer", {}, "", 4 },
  { "00 00 00 00 01", 0, "getByteBuffer", {}, "", 4 },
}
for _, e in ipairs(ends) do
  local what = e[3] .. " at " .. e[2] .. " of " .. e[1]
  local b = buffer(e[1], e[2])
  T.eq(b[e[3]](b, table.unpack(e[4])), e[5], what)
  T.eq(b:getCurPos(), e[6], what .. ": cursor")
end
do
  -- One byte left: the short is refused and the byte is still there to read.
  local b = buffer("0A 0B 0C", 2)
  T.eq(b:getShort(), 0, "short with one byte left")
  T.eq(b:getByte(), 0x0C, "the byte after a refused short")
  -- The empty string written is no string read; zero-length string data is "".
  local out = Buf.allocate(2)
  out:putString("")
  T.eq(Buf(out:getBuf()):getString(), nil, "empty string reads back as no string")
  local v, idx = C.getShort("\1", 0)
  T.eq(v, 0, "array getShort with one byte")
  T.eq(idx, 0, "array getShort with one byte leaves the index")
  v, idx = C.get("\1", 1)
  T.eq(v, 0, "array get at the end")
  T.eq(idx, 1, "array get at the end leaves the index")
  v, idx = C.getString("\0\0", 0)
  T.eq(v, nil, "array getString of length 0")
  T.eq(idx, 2, "array getString of length 0 consumes the length")
  v, idx = C.getString("abc", 0, 1)
  T.eq(v, "", "array getString(length 0)")
  T.eq(idx, 1, "array getString(length 0) index")
end

T.done()
