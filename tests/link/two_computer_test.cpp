// Two computers on two threads joined by the emulated cable: the listing
// exchange, mirrored cursors and tags, file commands run on the other
// computer, holding, leaving the link, the settings exchange.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "link/cable_link.h"
#include "link/cable_link_view.h"
#include "two_computer_fixture.h"

namespace crv::link {
namespace {

using platform::keys::kDown;
using platform::keys::kEnter;
using platform::keys::kLeft;
using platform::keys::kRight;
using shell::Computer;
using testing::Node;
using testing::TwoComputers;
using testing::listing_names;
using testing::listing_tags;
using windows::Half;

// Each computer's right window holds the other's left listing.
bool mirrored(Node& a, Node& b) {
  const auto a_left = a.run([](Computer& c) { return listing_names(c, Half::kLeft); });
  const auto b_right = b.run([](Computer& c) { return listing_names(c, Half::kRight); });
  const auto b_left = b.run([](Computer& c) { return listing_names(c, Half::kLeft); });
  const auto a_right = a.run([](Computer& c) { return listing_names(c, Half::kRight); });
  return !a_right.empty() && !b_right.empty() && a_left == b_right && b_left == a_right;
}

// Whether a window's area shows an entry name on one of its lines.
bool window_shows(Node& n, Half h, const std::string& name) {
  return n.run([&](Computer& c) {
    for (int row = windows::kWindowTopRow; row <= windows::kWindowBottomRow; ++row) {
      const int col = h == Half::kLeft ? 0 : 41;
      if (Node::screen_text(c, row, col + 2, col + 10).find(name) == 0) return true;
    }
    return false;
  });
}

bool wait_linked(TwoComputers& t) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (mirrored(t.a, t.b)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Until both have sent what they owe (listing and cursor).
bool wait_quiet(Node& n) {
  return n.wait_until(
      [](Computer& c) { return !c.window_model.listing_changed && !c.window_model.cursor_moved; });
}

class TwoComputerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.a.tree.write("ALPHA.TXT", "alpha");
    t.a.tree.write("ANOTHER.DOC", "another");
    t.a.tree.make_dir("ADIR");
    t.b.tree.write("BETA.TXT", "beta");
    t.b.tree.write("BRAVO.BAT", "bravo");
    t.b.tree.write("BOX.TXT", "box");
    t.b.tree.make_dir("SUB");
    t.b.tree.write("SUB/INNER.TXT", "inner");
  }
  void start_linked() {
    t.start();
    ASSERT_TRUE(wait_linked(t));
    ASSERT_TRUE(wait_quiet(t.a));
    ASSERT_TRUE(wait_quiet(t.b));
  }
  void TearDown() override {
    EXPECT_FALSE(t.a.keys.starved());
    EXPECT_FALSE(t.b.keys.starved());
  }

  TwoComputers t;
};

TEST_F(TwoComputerTest, ListingExchangeShowsEachLeftWindowOnTheOtherRight) {
  start_linked();
  EXPECT_EQ(t.b.run([](Computer& c) { return listing_names(c, Half::kRight); }),
            (std::vector<std::string>{"ADIR", "ALPHA.TXT", "ANOTHER.DOC"}));
  EXPECT_EQ(t.a.run([](Computer& c) { return std::string(c.window_model.right_header.path()); }),
            "C:\\");
  // The right window shows the other computer's entries and its header.
  EXPECT_TRUE(window_shows(t.a, Half::kRight, "BETA"));
  EXPECT_NE(t.a.row_text(1, 40, 80).find("Remote Drive (C:)"), std::string::npos);
  EXPECT_TRUE(window_shows(t.b, Half::kRight, "ALPHA"));
  EXPECT_EQ(t.a.run([](Computer& c) { return c.cable_link.listing_failures; }),
            kListingFailuresStart);
}

uint16_t cursor_of(Node& n, Half h) {
  return n.run([h](Computer& c) { return c.window_model.stored_state(h).cursor_index; });
}

size_t index_of(Computer& c, Half h, std::string_view name) {
  const auto names = listing_names(c, h);
  return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

// Moves a computer's cursor in its current window down to an entry, then
// waits until the other computer's mirror of that window has followed.
void cursor_to(Node& n, Node& other, std::string_view name) {
  // Plain variables, not a structured binding: the wait below captures them.
  const auto picked = n.run([&](Computer& c) {
    const Half h = c.window_model.current_half();
    return std::pair{h, index_of(c, h, name)};
  });
  const Half half = picked.first;
  const auto target = picked.second;
  const uint16_t from = cursor_of(n, half);
  for (size_t i = from; i < target; ++i) n.keys.push(kDown);
  const Half mirror = windows::other_half(half);
  ASSERT_TRUE(other.wait_until([&](Computer& c) {
    return c.window_model.stored_state(mirror).cursor_index == target &&
           c.window_model.current_half() == mirror;
  })) << "cursor to "
      << name;
}

TEST_F(TwoComputerTest, CursorTagGroupTagAndAgainTagAreMirrored) {
  start_linked();
  // A moves in its left window: B's right window follows and becomes current.
  cursor_to(t.a, t.b, "ANOTHER.DOC");
  EXPECT_TRUE(t.b.run([](Computer& c) { return c.window_model.right_current; }));

  // Tag on A tags the same entry on B and moves both cursors (here the last
  // entry, so neither moves).
  t.a.keys.type("T");
  ASSERT_TRUE(t.b.wait_until([](Computer& c) {
    return listing_tags(c, Half::kRight) == std::vector<uint8_t>{0x00, 0x00, 0xFF};
  }));
  EXPECT_EQ(t.a.run([](Computer& c) { return listing_tags(c, Half::kLeft); }),
            (std::vector<uint8_t>{0x00, 0x00, 0xFF}));

  // B goes to its own left window and group-tags its files: A's mirror of
  // that window, now current there, gets the same tags.
  t.b.keys.push(kLeft);
  ASSERT_TRUE(t.a.wait_until([](Computer& c) { return c.window_model.right_current; }));
  t.b.keys.type("G");
  t.b.keys.push(kEnter);                                            // the default "*.*", files mode
  const std::vector<uint8_t> files_tagged{0x00, 0xFF, 0xFF, 0xFF};  // SUB, BETA, BOX, BRAVO
  ASSERT_TRUE(
      t.b.wait_until([&](Computer& c) { return listing_tags(c, Half::kLeft) == files_tagged; }));
  ASSERT_TRUE(
      t.a.wait_until([&](Computer& c) { return listing_tags(c, Half::kRight) == files_tagged; }));
  ASSERT_TRUE(t.a.wait_until([](Computer& c) { return !c.shell.remote_in_control; }));

  // A copied entry ("#") on B comes over with B's listing; AgainTag on A's
  // right window makes B tag it again, and the change comes back the same way.
  t.b.run([](Computer& c) {
    c.window_model.listing.record(Half::kLeft, 1)[windows::dir_entry_offset::kTag] =
        windows::kTagCopied;
    c.window_model.listing_changed = true;
    return 0;
  });
  ASSERT_TRUE(t.a.wait_until(
      [](Computer& c) { return listing_tags(c, Half::kRight)[1] == windows::kTagCopied; }));
  t.a.keys.type("A");
  ASSERT_TRUE(
      t.b.wait_until([&](Computer& c) { return listing_tags(c, Half::kLeft) == files_tagged; }));
  ASSERT_TRUE(
      t.a.wait_until([&](Computer& c) { return listing_tags(c, Half::kRight) == files_tagged; }));
}

TEST_F(TwoComputerTest, RemoteRenameEraseAndLogChangeTheOtherDisk) {
  start_linked();
  t.a.keys.push(kRight);  // A works on B's files
  ASSERT_TRUE(t.a.wait_until([](Computer& c) { return c.window_model.right_current; }));
  ASSERT_TRUE(t.b.wait_until([](Computer& c) { return !c.window_model.right_current; }));

  // Rename: B renames the entry under its mirrored cursor.
  cursor_to(t.a, t.b, "BETA.TXT");
  t.a.keys.type("R");
  t.a.keys.type("GAMMA.TXT");
  t.a.keys.push(kEnter);
  ASSERT_TRUE(t.a.wait_until([](Computer& c) {
    return listing_names(c, Half::kRight) ==
           std::vector<std::string>{"SUB", "BOX.TXT", "BRAVO.BAT", "GAMMA.TXT"};
  }));
  EXPECT_FALSE(t.b.tree.exists("BETA.TXT"));
  EXPECT_EQ(
      t.b.run([](Computer& c) { return c.host.fs.get_attributes("C:\\GAMMA.TXT").has_value(); }),
      true);

  // Erase of a file in the right window: gone from B's disk, and from both
  // listings.
  cursor_to(t.a, t.b, "BRAVO.BAT");
  t.a.keys.type("E");
  t.a.keys.answer("Y");
  ASSERT_TRUE(t.a.wait_until([](Computer& c) {
    return listing_names(c, Half::kRight) ==
           std::vector<std::string>{"SUB", "BOX.TXT", "GAMMA.TXT"};
  }));
  EXPECT_FALSE(t.b.tree.exists("BRAVO.BAT"));
  EXPECT_TRUE(t.b.tree.exists("BOX.TXT"));
  ASSERT_TRUE(t.b.wait_until([](Computer& c) { return !c.shell.remote_in_control; }));

  // Log onto the directory under the cursor: B's left window moves there and
  // A's right window shows it through the listing that comes back.
  t.a.keys.push({0x00, 0x47});  // Home
  ASSERT_TRUE(
      t.b.wait_until([](Computer& c) { return c.window_model.left_state.cursor_index == 0; }));
  t.a.keys.type("L");
  t.a.keys.push(kEnter);
  ASSERT_TRUE(t.a.wait_until([](Computer& c) {
    return c.window_model.right_header.path() == "C:\\SUB" &&
           index_of(c, Half::kRight, "INNER.TXT") < listing_names(c, Half::kRight).size();
  }));
  EXPECT_EQ(t.b.run([](Computer& c) { return std::string(c.window_model.left_header.path()); }),
            "C:\\SUB");
  ASSERT_TRUE(t.b.wait_until([](Computer& c) { return !c.shell.remote_in_control; }));
}

TEST_F(TwoComputerTest, RemoteEraseOfAReadOnlyFileClearsTheAttributeFirst) {
  t.b.tree.write("RO.TXT", "read only");
  std::filesystem::permissions(t.b.tree.path("RO.TXT"), std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read);
  start_linked();
  t.a.keys.push(kRight);
  ASSERT_TRUE(t.b.wait_until([](Computer& c) { return !c.window_model.right_current; }));
  cursor_to(t.a, t.b, "RO.TXT");
  t.a.keys.type("E");
  t.a.keys.answer("YY");  // the erase question, then "is marked as read-only. Ok to erase?"
  ASSERT_TRUE(t.a.wait_until([](Computer& c) {
    return index_of(c, Half::kRight, "RO.TXT") == listing_names(c, Half::kRight).size() &&
           !listing_names(c, Half::kRight).empty();
  }));
  EXPECT_FALSE(t.b.tree.exists("RO.TXT"));
}

TEST_F(TwoComputerTest, HeldComputerShowsTheMessageDropsKeysAndQuitDropsTheLink) {
  start_linked();
  t.a.keys.type("Q");  // "Ok to quit?" holds B while A waits for the answer
  ASSERT_TRUE(t.b.wait_until([](Computer& c) {
    return c.shell.remote_in_control &&
           Node::screen_text(c, 23, 0, 27) == "Remote system in control...";
  }));
  t.b.keys.type("L");  // lost, not queued
  ASSERT_TRUE(t.b.wait_until([&](Computer&) { return t.b.keys.pending() == 0; }));
  EXPECT_EQ(t.b.row_text(23, 0, 27), "Remote system in control...");

  t.a.keys.type("N");
  ASSERT_TRUE(t.b.wait_until([](Computer& c) {
    return !c.shell.remote_in_control && Node::screen_text(c, 23, 0, 6) != "Remote";
  }));
  EXPECT_EQ(t.b.row_text(23, 0, 8).find("Log to"), std::string::npos);

  t.a.keys.type("QY");
  ASSERT_TRUE(t.a.wait_until([](Computer& c) { return c.shell.quit; }));
  ASSERT_TRUE(t.b.wait_until([](Computer& c) {
    return !c.window_model.listing.has_listing(Half::kRight) && !c.shell.remote_in_control;
  }));
  EXPECT_EQ(t.b.row_text(8, 43, 78), "Attempting link to remote system...");
  EXPECT_EQ(t.b.row_text(9, 43, 74), "    Remote system not active...");
  EXPECT_EQ(t.b.row_text(11, 43, 76), "Press \x1A to connect if CRV already");
  EXPECT_EQ(t.b.row_text(14, 43, 74), "  Press [F10] to install CRV on");
  EXPECT_EQ(t.b.run([](Computer& c) { return c.shell.pending_operation; }), 0);
}

TEST_F(TwoComputerTest, SimultaneousTagsFromBothSidesEndConsistent) {
  start_linked();
  // Both tag the entry under their cursors at the same moment; each tag
  // command meets the other's on the cable.
  t.a.keys.type("T");
  t.b.keys.type("T");
  // Two requests that keep meeting on the cable can use up the send budget
  // on both sides; the link is then reset and the user reconnects with the
  // right arrow. Either way both must end with the same tags.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!mirrored(t.a, t.b) && std::chrono::steady_clock::now() < deadline) {
    for (Node* n : {&t.a, &t.b}) {
      const bool lost = n->run([](Computer& c) {
        return !c.window_model.listing.has_listing(Half::kRight);
      });
      if (lost && n->keys.pending() == 0) n->keys.push(kRight);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  ASSERT_TRUE(wait_linked(t));
  ASSERT_TRUE(wait_quiet(t.a));
  ASSERT_TRUE(wait_quiet(t.b));
  EXPECT_EQ(t.a.run([](Computer& c) { return listing_tags(c, Half::kLeft); }),
            t.b.run([](Computer& c) { return listing_tags(c, Half::kRight); }));
  EXPECT_EQ(t.b.run([](Computer& c) { return listing_tags(c, Half::kLeft); }),
            t.a.run([](Computer& c) { return listing_tags(c, Half::kRight); }));
  EXPECT_EQ(cursor_of(t.a, Half::kLeft), cursor_of(t.b, Half::kRight));
  EXPECT_EQ(cursor_of(t.b, Half::kLeft), cursor_of(t.a, Half::kRight));
}

TEST_F(TwoComputerTest, BaudChangeOnOneComputerReachesBoth) {
  start_linked();
  // As the Options screen applies a new baud rate: the settings message at
  // the old rate, this side's UART reprogrammed, the message again.
  t.a.run([](Computer& c) {
    records::SettingsRecord next = c.settings.live;
    next.baud_index = 5;
    next.sort_descending = records::kYes;
    c.peer->send_settings(next, 2);
    c.settings.live = next;
    c.port.program_uart(next.baud_index);
    c.port.set_chunk_size(false, next.turbo_copy != 0, next.baud_index);
    c.peer->send_settings(next, 2);
    return 0;
  });
  ASSERT_TRUE(t.b.wait_until([](Computer& c) {
    return c.port.baud_index == 5 && c.settings.live.baud_index == 5 &&
           c.settings.live.sort_descending == records::kYes;
  }));
  // Both at 38400: the link still works, and B sorted both halves anew.
  EXPECT_EQ(t.b.run([](Computer& c) { return listing_names(c, Half::kLeft); }),
            (std::vector<std::string>{"SUB", "BRAVO.BAT", "BOX.TXT", "BETA.TXT"}));
  t.a.keys.type("T");
  ASSERT_TRUE(t.b.wait_until([](Computer& c) {
    return listing_tags(c, Half::kRight) == std::vector<uint8_t>{0xFF, 0, 0};
  }));
}

TEST_F(TwoComputerTest, ViewReadsAFileOfTheOtherComputerWindowByWindow) {
  std::string text;
  for (int i = 0; i < 9000; ++i) text += "line " + std::to_string(i) + "\r\n";  // past 64 KB
  t.b.tree.write("LONG.TXT", text);
  t.b.configure = [](Computer& c) { serve_views(c.cable_link, c.host.fs, c.transfer_buffer); };
  start_linked();
  const auto read = [&](std::string name, uint32_t offset) {
    return t.a.run([name, offset](Computer& c) {
      CableViewLink view(c.cable_link);
      std::vector<uint8_t> buffer(viewer::kViewReadBytes);
      const viewer::ViewRead r = view.request_view_window(name, offset, buffer);
      buffer.resize(r.status == viewer::ViewReadStatus::kOk ? r.count : 0);
      return std::pair{r.status, std::string(buffer.begin(), buffer.end())};
    });
  };
  const auto first = read("LONG.TXT", 0);
  ASSERT_EQ(first.first, viewer::ViewReadStatus::kOk);
  EXPECT_EQ(first.second, text.substr(0, viewer::kViewReadBytes));
  const auto last = read("LONG.TXT", 70000);
  ASSERT_EQ(last.first, viewer::ViewReadStatus::kOk);
  EXPECT_EQ(last.second, text.substr(70000));
  EXPECT_EQ(read("NONE.TXT", 0).first, viewer::ViewReadStatus::kCannotOpen);
  EXPECT_EQ(read("..\\X.TXT", 0).first, viewer::ViewReadStatus::kCannotOpen);
  EXPECT_TRUE(mirrored(t.a, t.b));
}

TEST_F(TwoComputerTest, ComputerRunningABatchAnswersSettingsWithItsOwn) {
  start_linked();
  t.b.run([](Computer& c) {
    // A batch run is under way there; its runner is not what this test
    // drives, so the main loop must not start one of its own.
    c.hooks.run_batch = nullptr;
    c.shell.batch_name = "NIGHTLY";
    c.settings.live.sort_by = records::kSortExt;
    return 0;
  });
  t.a.run([](Computer& c) {
    records::SettingsRecord next = c.settings.live;
    next.sort_by = records::kSortSize;
    c.settings.live = next;
    return c.peer->send_settings(next, 2);
  });
  // B keeps its own and sends them back; A takes them over.
  ASSERT_TRUE(
      t.a.wait_until([](Computer& c) { return c.settings.live.sort_by == records::kSortExt; }));
  EXPECT_EQ(t.b.run([](Computer& c) { return c.settings.live.sort_by; }), records::kSortExt);
}

}  // namespace
}  // namespace crv::link
