#pragma once
// The contract of a generated protocol record: its two ids, its sizes, and how it writes
// itself out and reads itself back through an ALProtocolBuf.
#include <cstdint>
#include <vector>

#include "ALBasicProtocolPack/ALProtocolBuf.h"

namespace ALBasicProtocolPack {

class _IALProtocolStructure {
 public:
  virtual ~_IALProtocolStructure() = default;

  virtual std::uint8_t getMainOrder() const = 0;
  virtual std::uint8_t getSubOrder() const = 0;
  // Bytes of the body alone.
  virtual std::int32_t GetBufSize() const = 0;
  // Bytes of the whole package, header included.
  virtual std::int32_t GetFullPackBufSize() const = 0;
  // A new array holding the whole package.
  virtual std::vector<std::uint8_t> makeFullPackage() const = 0;
  // Writes the whole package into _recBuf at its cursor.
  virtual void makeFullPackage(ALProtocolBuf& _recBuf) const = 0;
  // A new array holding the body alone.
  virtual std::vector<std::uint8_t> makePackage() const = 0;
  // Fills the fields from _buf, starting at its cursor.
  virtual void readPackage(ALProtocolBuf& _buf) = 0;
};

}  // namespace ALBasicProtocolPack
