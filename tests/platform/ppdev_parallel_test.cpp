// Parallel port hardware is not present on build machines: what can be
// checked is that a port that is missing or is not a parallel port is
// reported, without a crash.
#include "platform/ppdev_parallel.h"

#include <gtest/gtest.h>

namespace crv::platform {
namespace {

TEST(PpdevParallel, AMissingPortIsReported) {
  std::string error;
  EXPECT_EQ(PpdevParallel::open("/nonexistent/parport7", error), nullptr);
  EXPECT_EQ(error, "no such device /nonexistent/parport7");
}

TEST(PpdevParallel, ADeviceThatIsNoParallelPortIsRefused) {
  std::string error;
  EXPECT_EQ(PpdevParallel::open("/dev/null", error), nullptr);
  EXPECT_NE(error.find("cannot claim"), std::string::npos) << error;
}

}  // namespace
}  // namespace crv::platform
