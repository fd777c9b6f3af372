// The memo of stored attributes: a value serves only the same file at the
// same ctime, and only when read a timestamp tick after that ctime.

#include <gtest/gtest.h>

#include "platform/host_directory.h"

namespace crv::platform {
namespace {

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kFineCtime = 1'700'000'000 * kSecond + 123'456'789;

TEST(StoredBitsMemo, ServesOnlyTheSameFileAtTheSameCtime) {
  StoredBitsMemo memo;
  const StoredBitsMemo::Key key{7, 42, kFineCtime};
  std::optional<uint8_t> bits;
  EXPECT_FALSE(memo.find(key, bits));
  memo.keep(key, kFineCtime + kSecond, uint8_t{0x22});
  ASSERT_TRUE(memo.find(key, bits));
  EXPECT_EQ(bits, uint8_t{0x22});

  struct Case {
    const char* what;
    StoredBitsMemo::Key key;
  };
  for (const Case& c : {Case{"ctime moved", {7, 42, kFineCtime + 1}},
                        Case{"another device", {8, 42, kFineCtime}},
                        Case{"another inode", {7, 43, kFineCtime}}})
    EXPECT_FALSE(memo.find(c.key, bits)) << c.what;

  // Nothing stored is a value too.
  const StoredBitsMemo::Key plain{7, 50, kFineCtime};
  memo.keep(plain, kFineCtime + kSecond, std::nullopt);
  bits = uint8_t{0xFF};
  ASSERT_TRUE(memo.find(plain, bits));
  EXPECT_FALSE(bits);
}

TEST(StoredBitsMemo, AReadInTheTickOfTheLastChangeIsNotKept) {
  StoredBitsMemo memo;
  std::optional<uint8_t> bits;
  const StoredBitsMemo::Key fine{1, 1, kFineCtime};
  memo.keep(fine, kFineCtime + 1'000'000, uint8_t{0x02});  // 1 ms later
  EXPECT_FALSE(memo.find(fine, bits));
  // Whole-second times: a second later is still the same tick on some file systems.
  const StoredBitsMemo::Key coarse{1, 2, 1'700'000'000 * kSecond};
  memo.keep(coarse, coarse.ctime_ns + kSecond, uint8_t{0x02});
  EXPECT_FALSE(memo.find(coarse, bits));
  memo.keep(coarse, coarse.ctime_ns + 3 * kSecond, uint8_t{0x02});
  EXPECT_TRUE(memo.find(coarse, bits));
  // A value kept earlier gives way to a read that could not be trusted.
  memo.keep(fine, kFineCtime + kSecond, uint8_t{0x02});
  memo.keep(fine, kFineCtime, uint8_t{0x04});
  EXPECT_FALSE(memo.find(fine, bits));
}

TEST(StoredBitsMemo, DevicesWithoutExtendedAttributesAreRemembered) {
  StoredBitsMemo memo;
  EXPECT_FALSE(memo.unsupported(3));
  memo.mark_unsupported(3);
  memo.mark_unsupported(3);
  EXPECT_TRUE(memo.unsupported(3));
  EXPECT_FALSE(memo.unsupported(4));
}

}  // namespace
}  // namespace crv::platform
