#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "T7Framework/Utils/MD5Helper.h"
#include "T7Framework/Utils/StringUtility.h"
#include "tests/support/TempDir.h"

using T7Framework::Utils::MD5Helper;

namespace {

TEST(MD5Helper, KnownVectors) {
  EXPECT_EQ(MD5Helper::ToMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(MD5Helper::ToMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(MD5Helper::ToMD5("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  EXPECT_EQ(MD5Helper::ToMD5("\xE4\xBD\xA0\xE5\xA5\xBD"), "7eca689f0d3389d9dea66ae112e5cfd7");  // 你好
  EXPECT_EQ(T7Framework::Utils::StringUtility::ToMD5x2("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Helper, FileAndStreamDigests) {
  t7test::TempDir dir;
  // Larger than one read chunk, so the digest spans several updates.
  std::string content(3 * (1 << 20) + 17, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + 7);
  auto path = dir.Write("big.bin", content);
  EXPECT_EQ(MD5Helper::FileMD5(path.string()), MD5Helper::ToMD5(content));

  std::istringstream stream("skip-abc");
  stream.seekg(5);
  EXPECT_EQ(MD5Helper::FileMD5(stream), "900150983cd24fb0d6963f7d28e17f72");

  try {
    MD5Helper::FileMD5((dir / "absent.bin").string());
    FAIL() << "no error for a missing file";
  } catch (const std::filesystem::filesystem_error& e) {
    EXPECT_NE(std::string(e.what()).find("absent.bin"), std::string::npos) << e.what();
  }
}

TEST(MD5Helper, ToHexFormatsEachByte) {
  std::vector<std::uint8_t> bytes{0x00, 0x0f, 0xab, 0xff};
  EXPECT_EQ(MD5Helper::ToHex(bytes, "x2"), "000fabff");
  EXPECT_EQ(MD5Helper::ToHex(bytes, "X2"), "000FABFF");
  EXPECT_EQ(MD5Helper::ToHex(bytes, "x"), "0fabff");
  EXPECT_EQ(MD5Helper::ToHex(bytes, "D3"), "000015171255");
  EXPECT_EQ(MD5Helper::ToHex({}, "x2"), "");
}

}  // namespace
