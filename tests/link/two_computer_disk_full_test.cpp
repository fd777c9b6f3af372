// Two whole computers: a tag-Copy of 200 files into a target disk that fills
// up twice, each time resumed with [P] once some space is freed. Each
// summary on both computers counts exactly the files that arrived, and in
// the end every file is there and identical.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <string>

#include "filling_disk.h"
#include "two_computer_fixture.h"
#include "windows/dir_entry.h"

namespace crv::link {
namespace {

using platform::keys::kSpace;
using shell::Computer;
using testing::Node;
using testing::TwoComputers;
using testing::fill_content;
using testing::fill_name;
using testing::fill_summary;
using testing::fill_writes;
using testing::kFillFiles;
using windows::Half;

// The host name the target gives a file it creates: the source's, between
// two Corvanes.
std::string host_name(int i) { return fill_name(i); }

// The summary screen of one computer's next copy, taken when it asks for
// its key, which is then given. Meanwhile every look at the keyboard (each
// step exchange, each time-out report) checks for a time-out report.
class SummaryWatch {
 public:
  explicit SummaryWatch(Node& node) : node_(node) {
    computer_ = node.run([](Computer& c) { return &c; });
  }
  void arm() {
    node_.run([this](Computer&) {
      screen_.clear();
      return 0;
    });
    node_.keys.answer_when(
        [this] {
          if (Node::screen_shows(*computer_, "Timeout error")) timeouts = true;
          if (!Node::screen_shows(*computer_, "any key")) return false;
          for (int row = 0; row < platform::kScreenRows; ++row)
            screen_ += Node::screen_text(*computer_, row) + "\n";
          return true;
        },
        kSpace);
  }
  // The screen once the summary was shown and the computer is back in its
  // main loop; empty when it never came.
  std::string screen() {
    node_.wait_until([this](Computer&) { return !screen_.empty(); }, std::chrono::seconds(60));
    return node_.run([this](Computer&) { return screen_; });
  }

  std::atomic<bool> timeouts{false};

 private:
  Node& node_;
  Computer* computer_ = nullptr;
  std::string screen_;  // touched only on the node's thread
};

TEST(TwoComputerDiskFull, ProceedAfterFreeingSpaceFinishesEveryFileWithRightCountsOnBoth) {
  TwoComputers t;
  for (int i = 0; i < kFillFiles; ++i) t.a.tree.write(fill_name(i), fill_content(i));
  testing::FillingDisk disk;
  // First it fills during a one-piece file.
  constexpr int kFirstFull = 20;
  disk.fill_after(fill_writes(0, kFirstFull));
  t.b.configure = [&disk](Computer& c) {
    dynamic_cast<platform::HostDosFs&>(c.host.fs).set_fault_hook(disk.hook());
  };
  t.start();
  // a lists its files and the other computer's directory, b lists a's files.
  auto lists_files = [](Half h) {
    return [h](Computer& c) {
      return c.window_model.listing.has_listing(h) &&
             c.window_model.listing.entry_count(h) >= static_cast<size_t>(kFillFiles);
    };
  };
  ASSERT_TRUE(t.a.wait_until(lists_files(Half::kLeft), std::chrono::seconds(30)));
  ASSERT_TRUE(t.a.wait_until(
      [](Computer& c) { return c.window_model.listing.has_listing(Half::kRight); },
      std::chrono::seconds(30)));
  ASSERT_TRUE(t.b.wait_until(lists_files(Half::kRight), std::chrono::seconds(30)));
  t.a.run([](Computer& c) {
    windows::ListingBuffer& l = c.window_model.listing;
    for (size_t i = 0; i < l.entry_count(Half::kLeft); ++i) {
      auto rec = l.record(Half::kLeft, i);
      if (windows::record_name(rec).rfind("F", 0) == 0)
        rec[windows::dir_entry_offset::kTag] = windows::kTagTagged;
    }
    return 0;
  });
  SummaryWatch on_a(t.a);
  SummaryWatch on_b(t.b);
  auto arrived = [&](int i) {
    return t.b.tree.exists(host_name(i)) && t.b.tree.read(host_name(i)) == fill_content(i);
  };
  // The first file that breaks "files [0, to) are on the target, identical,
  // and no other is", or -1.
  auto holds_first = [&](int to) {
    for (int i = 0; i < kFillFiles; ++i)
      if (i < to ? !arrived(i) : t.b.tree.exists(host_name(i))) return i;
    return -1;
  };
  struct Run {
    platform::BiosKey key;
    int from, to;      // the files this copy brings
    long room_after;   // writes the disk has room for once it ends
  };
  // The second run fills during the last piece of a two-piece file; the
  // third has all the room it needs.
  constexpr int kSecondFull = 130;
  ASSERT_EQ(commands::piece_lengths(testing::fill_size(kSecondFull)).size(), 2u);
  const Run runs[] = {
      {{'c', 0x2E}, 0, kFirstFull, fill_writes(kFirstFull, kSecondFull) + 1},
      {{'p', 0x19}, kFirstFull, kSecondFull, LONG_MAX},
      {{'p', 0x19}, kSecondFull, kFillFiles, LONG_MAX},
  };
  for (const Run& run : runs) {
    on_a.arm();
    on_b.arm();
    t.a.keys.push(run.key);
    if (run.key.ch == 'c') t.a.keys.push({'t', 0x14});  // TaggedItems
    const std::string a_screen = on_a.screen();
    const std::string b_screen = on_b.screen();
    const bool last = run.to == kFillFiles;
    for (const std::string* s : {&a_screen, &b_screen}) {
      EXPECT_NE(s->find(fill_summary(run.from, run.to)), std::string::npos) << *s;
      EXPECT_NE(s->find(last ? "Copy complete." : "Copy aborted..."), std::string::npos) << *s;
      EXPECT_EQ(s->find("Target disk full or write error.") != std::string::npos, !last) << *s;
    }
    EXPECT_EQ(holds_first(run.to), -1) << "after the copy of " << run.from << " to " << run.to;
    if (run.room_after == LONG_MAX) {
      disk.free_space();
    } else {
      disk.fill_after(run.room_after);
    }
  }
  size_t temps = 0;
  for (const auto& e : std::filesystem::directory_iterator(t.b.tree.root()))
    if (e.path().filename().string().rfind(".~crv", 0) == 0) ++temps;
  EXPECT_EQ(temps, 0u);
  EXPECT_EQ(t.a.run([](Computer& c) { return c.shell.pending_operation; }), 0);
  EXPECT_FALSE(on_a.timeouts) << "the full disk was reported through time-outs";
  EXPECT_FALSE(on_b.timeouts) << "the full disk was reported through time-outs";
  EXPECT_FALSE(t.a.keys.starved());
  EXPECT_FALSE(t.b.keys.starved());
}

}  // namespace
}  // namespace crv::link
