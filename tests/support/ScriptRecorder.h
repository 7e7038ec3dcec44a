#pragma once

namespace t7test {

// Both tables write what they hear to `events`, as "LS:open", "GS:msg:6" and so on, and
// keep every received buffer in `bufs`.
inline constexpr const char* kClientRecorder = R"lua(
  events, bufs = {}, {}
  local function client(name)
    return {
      OnConnect = function(self) events[#events + 1] = name .. ":open" end,
      ConnectFail = function(self) events[#events + 1] = name .. ":fail" end,
      DisConnect = function(self) events[#events + 1] = name .. ":close" end,
      ReciveMessage = function(self, buf)
        assert(self == _G["Client" .. name], "called method-style")
        events[#events + 1] = name .. ":msg:" .. #buf:getBuf()
        bufs[#bufs + 1] = buf
      end,
    }
  end
  ClientLS, ClientGS = client("LS"), client("GS")
)lua";

}  // namespace t7test
