/*
 * Holds the settings record to its stored form: two known records must encode to exact bytes, and
 * an arbitrary byte pattern must come back unchanged from decoding and encoding.
 */
#include "records/settings_record.h"

#include <gtest/gtest.h>

namespace crv::records {
namespace {

TEST(SettingsRecord, InitialAndFactoryColumnsByteForByte) {
  const SettingsBytes initial = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, '0', '1', '-', '3', '1',
                                 '-', '8', '0', 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00,
                                 0x00, 0x00, 0x00, 0x00, 0xFF, 0x08, 0x07, 0x09, 0x03, 0x00};
  const SettingsBytes factory = {0x00, 0x00, 0x00, 0x00, 0x00, '0', '1', '-', '3', '1',
                                 '-', '8', '0', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x0F, 0x07, 0x00};
  EXPECT_EQ(encode_settings(initial_settings()), initial);
  EXPECT_EQ(encode_settings(factory_settings()), factory);
}

TEST(SettingsRecord, EveryByteRoundTrips) {
  SettingsBytes b{};
  // Neighbouring bytes differ, so a dropped or swapped field shows up. Byte 0 is 0x03 and byte 1
  // is 0x14; at i = 15 the sum is 258 and the cast wraps it to 0x02.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(0x11 * i + 3);
  EXPECT_EQ(encode_settings(decode_settings(b)), b);
}

}  // namespace
}  // namespace crv::records
