// The extension's codecs: the two CRCs against their published check
// values, and the offer block.

#include "link/link_extension.h"

#include <gtest/gtest.h>

#include <string_view>

#include "link/command_codes.h"
#include "link/crc32.h"

namespace crv::link {
namespace {

std::span<const uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(Crc, CheckValuesAndPiecewiseUpdates) {
  Crc32 a;
  a.update(bytes_of("1234"));
  a.update(bytes_of("56789"));
  EXPECT_EQ(a.value(), 0xCBF43926u);
  Crc32c c;
  c.update(bytes_of("123456789"));
  EXPECT_EQ(c.value(), 0xE3069283u);
  EXPECT_EQ(crc32({}), 0u);
}

TEST(Offer, RoundTripsAndRejectsWhatIsNotAnOffer) {
  CommandBlock b;
  b.arguments()[40] = 0x77;  // left over from an earlier block
  encode_offer(b, {kExtensionVersion, kAnswerRole, kFeaturesSpoken});
  EXPECT_EQ(b.command(), CMD_EXTENSIONS);
  EXPECT_EQ(b.arguments()[40], 0);  // the rest goes out as zeros
  const auto o = decode_offer(b);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->version, kExtensionVersion);
  EXPECT_EQ(o->role, kAnswerRole);
  EXPECT_EQ(o->features, kFeaturesSpoken);

  struct Bad {
    size_t at;  // argument byte changed
    uint8_t value;
  };
  for (const Bad bad :
       {Bad{offer_args::kMagic, 'X'}, Bad{offer_args::kVersion, 0}, Bad{offer_args::kRole, 2}}) {
    CommandBlock c = b;
    c.arguments()[bad.at] = bad.value;
    EXPECT_FALSE(decode_offer(c)) << bad.at;
  }
  CommandBlock other = b;
  other.set_command(CMD_PENDING);
  EXPECT_FALSE(decode_offer(other));
}

TEST(LinkExtensionState, UsesOnlyWhatBothSpeakAndForgetsTheOtherOnReset) {
  LinkExtension e;
  EXPECT_EQ(e.features(), 0);  // nothing offered yet: the documented protocol
  e.peer_version = 3;          // a later version offers more bits
  e.peer_features = 0xFFFF;
  EXPECT_EQ(e.features(), kFeaturesSpoken);
  e.peer_features = kFeatureFileCheck;  // the file check needs the checked frames
  EXPECT_FALSE(e.file_check());
  e.peer_features = kFeaturesSpoken;
  e.allowed = false;  // --no-extensions
  EXPECT_FALSE(e.checked_framing());
  e.allowed = true;
  e.last_block_seq = 9;
  e.offer_due = false;
  e.forget_peer();
  EXPECT_EQ(e.features(), 0);
  EXPECT_TRUE(e.offer_due);
  EXPECT_FALSE(e.last_block_seq);
}

}  // namespace
}  // namespace crv::link
