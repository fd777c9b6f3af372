/*
 * Checks code page 437 conversion in both directions, by single codes against known glyphs and by
 * strings through UTF-8 and back, including text the reverse conversion must refuse.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace crv::platform {
namespace {

TEST(Cp437, BoxLinesArrowsAndBlocksMapToTheirGlyphs) {
  EXPECT_EQ(cp437_to_unicode(0xC9), U'\u2554');  // double top-left corner
  EXPECT_EQ(cp437_to_unicode(0xCD), U'\u2550');
  EXPECT_EQ(cp437_to_unicode(0x18), U'\u2191');
  EXPECT_EQ(cp437_to_unicode(0xDB), U'\u2588');
  EXPECT_EQ(cp437_to_unicode(0x00), U' ');
}

TEST(Cp437, EveryUpperCodeRoundTripsThroughUtf8) {
  for (int c = 0x80; c < 0x100; ++c) {
    std::string one(1, static_cast<char>(c));
    auto back = utf8_to_cp437(cp437_to_utf8(one));
    // Stops the test before an empty result is dereferenced below.
    ASSERT_TRUE(back.has_value()) << c;
    EXPECT_EQ(*back, one) << c;
  }
}

TEST(Cp437, NamesWithoutACodeOrBrokenUtf8AreRefused) {
  EXPECT_EQ(utf8_to_cp437("caf\xC3\xA9"), std::optional<std::string>("caf\x82"));
  EXPECT_FALSE(utf8_to_cp437("\xE2\x82\xAC").has_value());  // the euro sign
  // A two-byte lead with no continuation byte after it.
  EXPECT_FALSE(utf8_to_cp437("\xC3").has_value());
}

}  // namespace
}  // namespace crv::platform
