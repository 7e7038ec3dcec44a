#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "T7Framework/Asset/BundleVersion.h"
#include "T7Framework/Asset/FileDigest.h"
#include "T7Framework/Utils/MD5Helper.h"
#include "tests/support/TempDir.h"

namespace {

using T7Framework::Asset::FileDigest;

// The worker runs on its own thread; this waits for it without bounding how long it takes
// on a loaded machine (the test's own time-out catches a digest that never ends).
FileDigest::Result Await(FileDigest& digest) {
  while (!digest.Ready()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return digest.result();
}

TEST(FileDigest, SizeOnlyMissingFileAndEarlyDestruction) {
  t7test::TempDir dir;
  const auto file = dir.Write("f.txt", "hello");
  {
    FileDigest digest(file, false, true);
    digest.Prefix(FileDigest::kWholeFile);
    digest.Finish();
    const auto result = Await(digest);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.size, 5);
    EXPECT_EQ(result.md5, "");
  }
  {
    FileDigest digest(dir / "absent.bin", true, false);
    digest.Prefix(FileDigest::kWholeFile);
    digest.Finish();
    const auto result = Await(digest);
    EXPECT_NE(result.error.find("absent.bin"), std::string::npos) << result.error;
    EXPECT_EQ(result.md5, "");
  }
  // Destroyed before Finish, with work handed over or not: nothing waits for ever.
  { FileDigest digest(file, true, false); }
  {
    const std::string big(3 * FileDigest::kBlockSize + 5, 'x');
    FileDigest digest(file, true, false);
    digest.Append(big.data(), big.size());
  }
}

TEST(SameMD5, ComparesDigestsWithoutCase) {
  using T7Framework::Asset::SameMD5;
  const std::string lower = "9e107d9d372bb6826bd81d3542a419d6";
  const std::string upper = "9E107D9D372BB6826BD81D3542A419D6";
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {lower, lower, true},
      {lower, upper, true},
      {upper, "9E107d9d372bb6826bd81d3542a419D6", true},
      {lower, "9e107d9d372bb6826bd81d3542a419d7", false},   // last digit
      {lower, "8e107d9d372bb6826bd81d3542a419d6", false},   // first digit
      {lower, lower.substr(0, 31), false},                   // shorter
      {lower, lower + "0", false},                           // longer
      {"", "", false},                                       // no digest names nothing
      {std::string(32, 'g'), std::string(32, 'G'), false},   // not hexadecimal
      {std::string(32, ' '), std::string(32, ' '), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameMD5(c.a, c.b), c.same) << "'" << c.a << "' vs '" << c.b << "'";
    EXPECT_EQ(SameMD5(c.b, c.a), c.same) << "'" << c.b << "' vs '" << c.a << "'";
  }
}

}  // namespace
