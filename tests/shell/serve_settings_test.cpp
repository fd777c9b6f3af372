// What a serving computer starts with: the link on the first port given,
// the report on, the --baud speed; and the option values that lead there.

#include <gtest/gtest.h>

#include "link/port_driver_tables.h"
#include "shell/host_options.h"
#include "shell/serve.h"

namespace crv::shell {
namespace {

// Uses EXPECT because ASSERT can only return from a void function; after a failed parse the
// options are still returned and the test goes on.
HostOptions options_of(std::vector<std::string_view> args) {
  const HostOptionsResult r = parse_host_options(args);
  EXPECT_EQ(r.outcome, OptionsOutcome::kRun) << r.text;
  return r.options;
}

TEST(ServeSettings, TheFirstPortGivenIsTheLinkAndTheReportIsOn) {
  struct Case {
    std::vector<std::string_view> args;
    uint8_t parallel;
    uint8_t port;
    uint8_t baud_index;
  };
  records::SettingsBlock saved;
  // The saved block starts with the right window Local, the opposite of what serving needs, so the
  // check below proves a change.
  saved.record.right_window_local = records::kYes;
  saved.record.parallel_mode = records::kYes;
  saved.record.port = link::kPortLpt1 + 1;
  saved.record.baud_index = 3;
  // Serial ports count from 0, so "3=" gives port 2. The third row names LPT2 first and COM4
  // second, and COM4 becomes the link. Without --baud the saved index 3 stays; 57600 selects 6 and
  // 1200 selects 0.
  const Case cases[] = {
      {{"--serve"}, records::kYes, link::kPortLpt1 + 1, 3},  // nothing given: as saved
      {{"--serve", "--com", "3=/dev/tty", "--baud", "57600"}, records::kNo, 2, 6},
      {{"--serve", "--lpt", "2=cable:x:B", "--com", "4=/dev/ttyS3"}, records::kNo, 3, 3},
      {{"--serve", "--lpt=1=/dev/parport0", "--baud=1200"}, records::kYes, link::kPortLpt1, 0},
  };
  for (const Case& c : cases) {
    // Works on a copy, since prepare_serve_settings changes the block it is given.
    records::SettingsBlock block = saved;
    const HostOptions o = options_of(c.args);
    EXPECT_TRUE(o.serve);
    prepare_serve_settings(block, o);
    EXPECT_EQ(block.record.right_window_local, records::kNo);
    EXPECT_EQ(block.record.generate_report, records::kYes);
    EXPECT_EQ(block.record.parallel_mode, c.parallel) << c.args.back();
    EXPECT_EQ(block.record.port, c.port) << c.args.back();
    EXPECT_EQ(block.record.baud_index, c.baud_index) << c.args.back();
  }
}

TEST(ServeSettings, ABaudOutsideTheTableIsAUsageError) {
  // 300 is a common serial speed that is not offered here, and 115201 is one above a valid one.
  for (std::string_view bad : {"0", "300", "115201", "fast", ""}) {
    std::vector<std::string_view> args = {"--baud", bad};
    const HostOptionsResult r = parse_host_options(args);
    EXPECT_EQ(r.outcome, OptionsOutcome::kError) << bad;
    EXPECT_NE(r.text.find("bad speed"), std::string::npos) << r.text;
  }
}

TEST(ServeSettings, LogLinesCarryTheTimeOfDay) {
  // Hour, minute and second are padded to two digits, and the fourth field of the time is left
  // out.
  EXPECT_EQ(serve_log_line({9, 5, 7, 0}, "CMD_LOG"), "09:05:07 CMD_LOG");
}

}  // namespace
}  // namespace crv::shell
