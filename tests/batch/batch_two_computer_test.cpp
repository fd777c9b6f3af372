// A batch run on one computer driving the other over the emulated cable.

#include <gtest/gtest.h>

#include "batch/batch_record.h"
#include "link/two_computer_fixture.h"
#include "records/pending_operation.h"
#include "windows/read_listing.h"

namespace crv::batch {
namespace {

using link::testing::Node;
using link::testing::TwoComputers;
using platform::keys::kE;
using platform::keys::kEnter;
using platform::keys::kEsc;
using platform::keys::kQ;
using shell::Computer;

constexpr platform::BiosKey kB{'b', 0x30};
constexpr platform::BiosKey kR{'r', 0x13};

std::string header_path(Node& n, windows::Half h) {
  // The path is copied into a string inside run, so the caller does not hold a view into a model
  // that the computer goes on changing.
  return n.run([h](Computer& c) { return std::string(c.window_model.header(h).path()); });
}

TEST(BatchTwoComputers, ARemoteBatchLogsBothComputersAndItsSettingsGovernBoth) {
  TwoComputers t;
  t.a.tree.make_dir("ADIR");
  t.b.tree.make_dir("BDIR");
  t.b.tree.write("BDIR/OLD.TMP", "old");
  t.b.tree.write("BDIR/KEEP.TXT", "keep");
  BatchFile f;
  set_field_text(f.record.left.path, "C:\\ADIR");
  set_field_text(f.record.right.path, "C:\\BDIR");
  f.record.right.function = kFunctionErase;
  set_field_text(f.record.right.include, "*.TMP");
  f.settings = Node::remote_settings();
  f.settings.sort_descending = records::kYes;  // travels in the settings message
  const BatchFileBytes bytes = encode_batch_file(f);
  t.a.tree.write("REMOTE.CVB", std::string(bytes.begin(), bytes.end()));
  t.start();
  ASSERT_TRUE(t.a.wait_until([](Computer& c) {
    return c.window_model.listing.has_listing(windows::Half::kRight);
  }, std::chrono::seconds(30)));

  t.a.keys.push(kB);
  t.a.keys.push(kR);
  t.a.keys.type("remote");
  t.a.keys.push(kEnter);
  // While the batch runs the other computer holds still (its Erase step
  // waits the timed pause after tagging).
  EXPECT_TRUE(t.b.wait_until([](Computer& c) { return c.shell.remote_batch_hold == 0xFF; },
                             std::chrono::seconds(30)));
  ASSERT_TRUE(t.a.wait_until([](Computer& c) {
    return c.shell.batch_name.empty() &&
           c.batch.current_batch_name == "REMOTE.CVB" &&
           records::pending_kind(c.shell.pending_operation) == records::kPendingNone &&
           c.window_model.left_header.path() == "C:\\ADIR";
  }, std::chrono::seconds(60)));

  EXPECT_TRUE(t.b.wait_until([](Computer& c) {
    return c.window_model.left_header.path() == "C:\\BDIR" && c.shell.remote_batch_hold == 0;
  }));
  EXPECT_TRUE(t.a.wait_until([](Computer& c) {
    return c.window_model.right_header.path() == "C:\\BDIR";
  }));
  EXPECT_EQ(header_path(t.a, windows::Half::kLeft), "C:\\ADIR");
  EXPECT_FALSE(t.b.tree.exists("BDIR/OLD.TMP"));
  EXPECT_TRUE(t.b.tree.exists("BDIR/KEEP.TXT"));
  EXPECT_EQ(t.b.run([](Computer& c) { return c.settings.live.sort_descending; }), records::kYes);
  EXPECT_FALSE(t.a.keys.starved());
  EXPECT_FALSE(t.b.keys.starved());
}

TEST(BatchTwoComputers, EscWhileWaitingForTheLinkAbortsAndPResumesTheWaitOnce) {
  TwoComputers t;
  t.a.tree.make_dir("ADIR");
  BatchFile f;
  set_field_text(f.record.left.path, "C:\\ADIR");
  f.settings = Node::remote_settings();
  f.settings.generate_report = records::kYes;
  const BatchFileBytes bytes = encode_batch_file(f);
  t.a.tree.write("WAIT.CVB", std::string(bytes.begin(), bytes.end()));
  t.a.start();  // the other computer is not there yet

  t.a.keys.push(kB);
  t.a.keys.push(kR);
  t.a.keys.type("wait");
  t.a.keys.push(kEnter);
  // The run goes on inside one main-loop pass: the key waits for it there.
  t.a.keys.push(kEsc);
  ASSERT_TRUE(t.a.wait_until([](Computer& c) {
    return c.shell.pending_operation == (records::kPendingStartedHere | 8) &&
           Node::screen_text(c, 23, 0, 31) == "Press [P] to proceed with Batch";
  }, std::chrono::seconds(40)));
  EXPECT_TRUE(t.a.run([](Computer& c) { return c.shell.batch_name.empty(); }));

  // The other computer comes; [P] goes back to the wait, which now ends.
  t.b.start();
  ASSERT_TRUE(t.a.wait_until([](Computer& c) {
    return c.window_model.listing.has_listing(windows::Half::kRight);
  }, std::chrono::seconds(30)));
  t.a.keys.push({'p', 0x19});
  ASSERT_TRUE(t.a.wait_until([](Computer& c) {
    return c.shell.pending_operation == 0 && c.shell.batch_name.empty() &&
           c.window_model.left_header.path() == "C:\\ADIR";
  }, std::chrono::seconds(60)));
  ASSERT_TRUE(t.a.wait_until([](Computer& c) { return c.shell.remote_batch_hold == 0; }));
  const std::string report = t.a.tree.read("crv.rpt");
  auto count = [&](const std::string& what) {
    int n = 0;
    for (size_t at = report.find(what); at != std::string::npos; at = report.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Executing batch: WAIT.CVB"), 1);
  EXPECT_EQ(count("Batch aborted\r\n"), 1);
  EXPECT_EQ(count("Proceeded with Batch\r\n"), 1);
  EXPECT_LT(report.find("Proceeded with Batch"), report.find("Batch complete..."));
  EXPECT_FALSE(t.a.keys.starved());
}

// The editor covers both windows while it still serves the link: a listing
// the other computer sends meanwhile is kept, not drawn over the form, and
// shows once the main screen is back.
TEST(BatchTwoComputers, AListingThatArrivesDuringTheEditorWaitsForTheMainScreen) {
  TwoComputers t;
  t.b.tree.make_dir("BDIR");
  t.start();
  ASSERT_TRUE(t.a.wait_until([](Computer& c) {
    return c.window_model.listing.has_listing(windows::Half::kRight);
  }, std::chrono::seconds(30)));
  Computer* a = t.a.run([](Computer& c) { return &c; });
  const uint32_t before = t.a.run([](Computer& c) { return c.cable_link.listings_received; });
  // The editor runs inside one pass of the main loop: what it shows is read
  // on its own thread whenever it looks at the keyboard, and Quit is typed
  // once the listing has come.
  std::atomic<bool> editor_open{false};
  std::string form_row;
  std::string row_after;
  t.a.keys.answer_when([&] {
    if (!editor_open && Node::screen_shows(*a, "B A T C H   E D I T")) {
      form_row = Node::screen_text(*a, 2, 40);
      editor_open = true;
    }
    if (!editor_open || a->cable_link.listings_received == before) return false;
    row_after = Node::screen_text(*a, 2, 40);
    return true;
  }, kQ);
  t.a.keys.push(kB);
  t.a.keys.push(kE);
  for (int i = 0; i < 1000 && !editor_open; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(editor_open);

  t.b.tree.make_dir("NEWDIR");
  t.b.run([](Computer& c) {
    windows::read_listing(c.windows);
    c.window_model.listing_changed = true;
  });
  ASSERT_TRUE(t.a.wait_until([](Computer& c) {
    return !c.batch.edit_mode && Node::screen_shows(c, "NEWDIR");
  }));
  EXPECT_EQ(row_after, form_row) << "the listing was drawn over the editor";
}

}  // namespace
}  // namespace crv::batch
