/*
 * Parses cable spec strings into a name, an end and options, and checks the result field by field.
 * A parsed spec is also formatted and parsed again, and must come back equal. Text that breaks the
 * grammar must give no value and leave a message in the error string.
 */
#include "platform/emulated_cable_spec.h"

#include <gtest/gtest.h>

namespace crv::platform {
namespace {

TEST(CableSpec, ReadsNameEndAndOptions) {
  std::string error;
  auto spec = parse_cable_spec(
      "cable:lab-1:B,unpaced,seed=7,drop=1e-4,flip=0.5,cut=0.001:200,cutat=500:100", error);
  ASSERT_TRUE(spec.has_value()) << error;
  EXPECT_EQ(spec->name, "lab-1");
  EXPECT_EQ(spec->end, CableEnd::kB);
  EXPECT_FALSE(spec->options.paced);
  EXPECT_EQ(spec->options.seed, 7u);
  EXPECT_DOUBLE_EQ(spec->options.drop, 1e-4);
  EXPECT_DOUBLE_EQ(spec->options.flip, 0.5);
  EXPECT_DOUBLE_EQ(spec->options.cut_chance, 0.001);
  EXPECT_EQ(spec->options.cut_ms, 200u);
  EXPECT_EQ(spec->options.cut_at, 500u);
  EXPECT_EQ(spec->options.cut_at_ms, 100u);

  auto again = parse_cable_spec(format_cable_spec(*spec), error);
  ASSERT_TRUE(again.has_value()) << error;
  EXPECT_EQ(again->name, spec->name);
  EXPECT_EQ(again->end, spec->end);
  EXPECT_EQ(again->options, spec->options);
}

TEST(CableSpec, DefaultsArePacedAndFaultFree) {
  std::string error;
  auto spec = parse_cable_spec("cable:x:a", error);
  ASSERT_TRUE(spec.has_value()) << error;
  EXPECT_EQ(spec->end, CableEnd::kA);
  EXPECT_EQ(spec->options, CableOptions{});
  // A lower-case end letter is accepted but written back in upper case, and options at their
  // defaults are left out of the text.
  EXPECT_EQ(format_cable_spec(*spec), "cable:x:A");
}

TEST(CableSpec, RefusesMalformedText) {
  // Among the near misses, cut=0.1 lacks its duration, cutat=0:10 names byte 0 although bytes
  // count from 1, and the last name has 33 characters.
  for (const char* text :
       {"cable:", "cable:x", "cable:x:C", "cable::A", "cable:a/b:A", "cable:../etc:A",
        "cable:x:A:B", "cable:x:A,drop=2", "cable:x:A,drop=", "cable:x:A,seed=-1",
        "cable:x:A,cut=0.1", "cable:x:A,cutat=0:10", "cable:x:A,unpaced=1", "cable:x:A,speed=9600",
        "/dev/ttyS0", "cable:abcdefghijklmnopqrstuvwxyz0123456:A"}) {
    std::string error;
    EXPECT_FALSE(parse_cable_spec(text, error).has_value()) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
}  // namespace crv::platform
