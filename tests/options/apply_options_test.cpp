/*
 * Runs apply_options() on pairs of old and new settings and checks the exact order of calls that
 * reaches a recording host. Both records start from the factory settings and are changed by a
 * row's two functions; the old one becomes state.live, the new one state.working. Afterwards the
 * host's list must match the row and the live record must equal the working one. A second test
 * looks at the records sent and at a port that does not exist.
 */
#include "options/apply_options.h"

#include <gtest/gtest.h>

#include "options/recording_options_host.h"

namespace crv::options {
namespace {

using records::kNo;
using records::kYes;
using records::SettingsRecord;
using Calls = std::vector<std::string>;

// A row states only what differs from the factory settings. The call list is compared whole, so an
// extra, lost or moved call fails the row. The digits of a chunk entry follow parallel mode, turbo
// copy and the baud index: 107 is parallel at baud index 7, 017 is turbo at the same index.
struct Case {
  const char* name;
  void (*old_settings)(SettingsRecord&);
  void (*new_settings)(SettingsRecord&);
  Calls calls;
};

void none(SettingsRecord&) {}

// COM1 at 115200 with a Remote right window unless a case says otherwise.
const Case kCases[] = {
    {"nothing changed, Remote",
     none,
     none,
     {"release", "settings", "select port 0", "uart 7", "settings", "chunk 007"}},
    {"nothing changed, Local",
     [](SettingsRecord& r) { r.right_window_local = kYes; },
     [](SettingsRecord& r) { r.right_window_local = kYes; },
     {"chunk 007"}},
    {"new speed: the settings go out before and after the port is programmed",
     none,
     [](SettingsRecord& r) { r.baud_index = 4; },
     {"release", "settings", "select port 0", "uart 4", "settings", "chunk 004"}},
    {"new port: this computer leaves the link first",
     none,
     [](SettingsRecord& r) { r.port = 1; },
     {"release", "seven wire off", "leave", "reset right", "settings", "select port 1", "uart 7",
      "settings", "chunk 007", "idle poll"}},
    {"parallel: the LPT port is selected",
     none,
     [](SettingsRecord& r) {
       r.parallel_mode = kYes;
       r.port = 8;
     },
     {"release", "seven wire off", "leave", "reset right", "settings", "select port 8", "uart 7",
      "settings", "chunk 107", "idle poll"}},
    {"Remote to Local: leave the link, the right window copies the left",
     none,
     [](SettingsRecord& r) { r.right_window_local = kYes; },
     {"release", "settings", "leave", "local right", "chunk 007"}},
    {"Local to Remote: a fresh right window, the port, the settings",
     [](SettingsRecord& r) { r.right_window_local = kYes; },
     none,
     {"reset right", "select port 0", "uart 7", "settings", "right to remote", "chunk 007",
      "idle poll"}},
    {"report turned on",
     [](SettingsRecord& r) { r.right_window_local = kYes; },
     [](SettingsRecord& r) {
       // Local in both records keeps the link calls out of the list, which leaves the effect of
       // the report switch and the chunk size.
       r.right_window_local = kYes;
       r.generate_report = kYes;
     },
     {"report start", "read listings", "chunk 007"}},
    {"report turned off",
     [](SettingsRecord& r) {
       r.right_window_local = kYes;
       r.generate_report = kYes;
     },
     [](SettingsRecord& r) { r.right_window_local = kYes; },
     {"report stop", "chunk 007"}},
    {"only the sort order: both windows sorted again",
     none,
     [](SettingsRecord& r) { r.sort_descending = kYes; },
     {"release", "settings", "select port 0", "uart 7", "settings", "sort", "chunk 007"}},
    {"Sort By None: both listings read again and sent",
     none,
     [](SettingsRecord& r) { r.sort_by = records::kSortNone; },
     {"release", "settings", "select port 0", "uart 7", "settings", "reset cursors",
      "read listings", "mark pending", "chunk 007", "idle poll"}},
    {"Sort By None to Name only sorts",
     [](SettingsRecord& r) { r.sort_by = records::kSortNone; },
     none,
     {"release", "settings", "select port 0", "uart 7", "settings", "sort", "chunk 007"}},
    {"hidden files shown: read again, sent only on a Remote window",
     [](SettingsRecord& r) { r.right_window_local = kYes; },
     [](SettingsRecord& r) {
       // On a Local window the listings are marked pending but no idle poll follows; the Remote
       // "Sort By None" row has the same three calls and then the poll.
       r.right_window_local = kYes;
       r.show_hidden = kYes;
     },
     {"reset cursors", "read listings", "mark pending", "chunk 007"}},
    {"turbo copy changes the chunk size",
     none,
     [](SettingsRecord& r) { r.turbo_copy = kYes; },
     {"release", "settings", "select port 0", "uart 7", "settings", "chunk 017"}},
};

TEST(ApplyOptions, CallsInOrder) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    records::SettingsState state;
    state.live = records::factory_settings();
    c.old_settings(state.live);
    state.working = records::factory_settings();
    c.new_settings(state.working);
    testing::RecordingOptionsHost host;

    apply_options(state, host);

    EXPECT_EQ(host.calls, c.calls);
    EXPECT_EQ(state.live, state.working);
  }
}

TEST(ApplyOptions, SettingsComeFromTheWorkingCopyAndAMissingPortIsNoted) {
  records::SettingsState state;
  state.live = records::factory_settings();
  state.working = state.live;
  // The live record lacks this value, so finding it in both sent records shows that even the
  // settings sent before the port is programmed come from the working copy.
  state.working.copy_newer_only = kYes;
  testing::RecordingOptionsHost host;
  host.port_exists = false;

  apply_options(state, host);

  ASSERT_EQ(host.sent.size(), 2u);
  EXPECT_EQ(host.sent[0].copy_newer_only, kYes);
  EXPECT_EQ(host.sent[1].copy_newer_only, kYes);
  // A missing port adds one entry after the selection; the UART is still programmed and the second
  // settings record still goes out.
  const Calls expected{"release", "settings", "select port 0", "port missing",
                       "uart 7",  "settings", "chunk 007"};
  EXPECT_EQ(host.calls, expected);
}

}  // namespace
}  // namespace crv::options
