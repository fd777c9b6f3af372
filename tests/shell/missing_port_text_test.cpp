#include <gtest/gtest.h>

#include "shell/main_loop.h"

namespace crv::shell {
namespace {

// The message line keeps "COM1: not found." and adds the host's reason; the
// key wait goes only when the two do not fit in the line.
TEST(MissingPortText, TheReasonFollowsNotFoundAndTheKeyWaitGoesWhenItDoesNotFit) {
  struct Case {
    std::string_view reason;
    std::string_view want;
  };
  const Case cases[] = {
      {"", "COM1: not found. Press any key to continue..."},
      {"in use by process 4321", "COM1: not found. In use by process 4321. Press any key to continue..."},
      {"Permission denied: add your user to the dialout group",
       "COM1: not found. Permission denied: add your user to the dialout group."},
      {"no such device /dev/ttyUSB7-with-a-very-long-name-that-goes-past-the-end-of-the-line",
       "COM1: not found. No such device /dev/ttyUSB7-with-a-very-long-name-that-goe"},
  };
  for (const Case& c : cases) {
    const std::string text = missing_port_text("COM1", c.reason, 75);
    EXPECT_EQ(text, c.want);
    EXPECT_LE(text.size(), 75u);
  }
}

}  // namespace
}  // namespace crv::shell
