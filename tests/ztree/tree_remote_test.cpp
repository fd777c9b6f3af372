// Ztree on the right window in Remote mode: the other computer builds,
// stores and changes its tree through CMD_TREE, CMD_STORE_TREE and
// CMD_DIRECTORY, joined here by a loopback that hands each command block to
// the other computer's handler when the sender next waits or sends data.

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "commands/log.h"
#include "ztree/tree_cache.h"
#include "ztree/tree_screen_fixture.h"

namespace crv::ztree {
namespace {

using windows::RemoteResult;
using windows::WindowLink;

using platform::keys::kDown;
using platform::keys::kEnter;
using platform::keys::kEsc;
using testing::ZtreeSide;

// Joins two ZtreeSide setups in one thread and checks that the near one shows and changes the far
// one's tree. A command sent through side `a` waits in `pending` until deliver() runs the far
// screen's answer method on side `b`, whose replies and node areas queue up for `a` to take. The
// far side makes progress only inside calls on `a`, so nothing ever blocks. The fixture has to
// start the far side first, because the loopback's `peer` and the right window's path are both
// taken from it.
struct TreeLoopback {
  ZtreeScreen* peer = nullptr;
  // Each end has its own block, so an answer written by the peer does not disturb the command that
  // the near side is holding.
  link::CommandBlock a_block, b_block;
  // Holds at most one command: ASide::send_command() has the old one handled before it stores the
  // next.
  std::optional<link::CommandBlock> pending;
  std::deque<link::CommandBlock> replies;
  std::deque<TreeNodeArea> to_a, to_b;
  std::map<uint8_t, int> sent;  // by command code
  std::vector<bool> rebuild_flags;
  int lost = 0;
  int peer_redraws = 0;
  std::function<void(TreeNodeArea&)> damage;

  // Runs the peer's handler for the waiting command. Without one it does nothing, so each method
  // of side `a` that waits or moves data can call it first.
  void deliver() {
    if (!pending) return;
    // Copied and cleared before the handler runs, so that one command cannot be delivered twice.
    const link::CommandBlock block = *pending;
    pending.reset();
    switch (block.command()) {
      case tree_wire::CMD_TREE:
        rebuild_flags.push_back(tree_request_rebuilds(block));
        peer->answer_tree_command(block, b);
        break;
      case tree_wire::CMD_DIRECTORY:
        peer->answer_directory_command(block, b);
        break;
      case tree_wire::CMD_STORE_TREE:
        peer->answer_store_tree_command(block, b);
        break;
      // Other codes, such as CMD_HOLD, are counted in `sent` and then dropped without a reply.
      default:
        break;
    }
  }

  struct ASide final : TreeChannel {
    explicit ASide(TreeLoopback& l) : l_(l) {}
    link::CommandBlock& block() override { return l_.a_block; }
    bool send_command() override {
      ++l_.sent[l_.a_block.command()];
      l_.deliver();  // an earlier command is handled first
      // Only stored here. The handler runs at the next command, wait or data transfer, which
      // leaves the sender time to queue the node area that belongs to a store command.
      l_.pending = l_.a_block;
      return true;
    }
    bool send_until_acknowledged() override { return send_command(); }
    // The time limit is ignored: a reply is queued by the time deliver() returns or it does not
    // come at all, so an empty queue plays the part of a timeout.
    bool await_reply(std::optional<int>) override {
      l_.deliver();
      if (l_.replies.empty()) return false;
      // The reply replaces the request in the near side's block.
      l_.a_block = l_.replies.front();
      l_.replies.pop_front();
      return true;
    }
    bool send_node_area(std::span<const uint8_t> nodes) override {
      TreeNodeArea area{};
      std::copy(nodes.begin(), nodes.end(), area.begin());
      // Must be queued before deliver() runs the handler, because BSide::receive_node_area()
      // cannot wait and returns false on an empty queue.
      l_.to_b.push_back(area);
      l_.deliver();
      return true;
    }
    bool receive_node_area(std::span<uint8_t> nodes) override {
      l_.deliver();
      if (l_.to_a.empty()) return false;
      // Copies a whole TreeNodeArea, so the caller's span must be at least that long.
      std::copy(l_.to_a.front().begin(), l_.to_a.front().end(), nodes.begin());
      l_.to_a.pop_front();
      return true;
    }
    void link_lost() override { ++l_.lost; }
    void redraw_held_screen() override {}
    TreeLoopback& l_;
  } a{*this};

  // The peer's end. It only works on the queues and does not call deliver(), since it is used from
  // inside a handler.
  struct BSide final : TreeChannel {
    explicit BSide(TreeLoopback& l) : l_(l) {}
    link::CommandBlock& block() override { return l_.b_block; }
    bool send_command() override {
      l_.replies.push_back(l_.b_block);
      return true;
    }
    bool send_until_acknowledged() override { return send_command(); }
    bool await_reply(std::optional<int>) override { return false; }
    bool send_node_area(std::span<const uint8_t> nodes) override {
      TreeNodeArea area{};
      std::copy(nodes.begin(), nodes.end(), area.begin());
      // Changes the copy on its way out, so the peer's own tree and cache file stay intact and
      // only the received area is bad.
      if (l_.damage) l_.damage(area);
      l_.to_a.push_back(area);
      return true;
    }
    bool receive_node_area(std::span<uint8_t> nodes) override {
      if (l_.to_b.empty()) return false;
      std::copy(l_.to_b.front().begin(), l_.to_b.front().end(), nodes.begin());
      l_.to_b.pop_front();
      return true;
    }
    // Both ends add to the same counter, so a test that finds `lost` at 0 has checked both.
    void link_lost() override { ++l_.lost; }
    void redraw_held_screen() override { ++l_.peer_redraws; }
    TreeLoopback& l_;
  } b{*this};
};

// The file-window commands that reach the other computer: only Log here.
class PeerLogLink final : public WindowLink {
 public:
  explicit PeerLogLink(ZtreeSide& peer) : peer_(peer) {}
  bool take_control() override { return true; }
  void release_control() override {}
  void reset_link() override {}
  void send_pending(uint8_t) override {}
  bool send_tag(uint16_t) override { return true; }
  bool send_group_tag(uint8_t, char, std::span<const uint8_t>) override { return true; }
  bool send_again_tag() override { return true; }
  void request_listing() override {}
  void draw_link_message(uint8_t) override {}
  // Logs straight in the peer's context instead of through the command blocks, so `sent` does not
  // count it.
  RemoteResult remote_log(std::string_view target, bool) override {
    // The near right window stands for the peer's left one, so that one is made current before the
    // log.
    peer_.model.right_current = false;
    peer_.model.load_window_state();
    return commands::log_to_path(*peer_.ctx, std::string(target), commands::LogCaller::kPeer)
               ? RemoteResult::kDone
               : RemoteResult::kFailed;
  }
  bool remote_erase(uint16_t, std::string_view) override { return false; }
  bool remote_rename(std::string_view) override { return false; }
  void report_logged(std::string_view) override {}
  void report_erased(std::string_view) override {}

 private:
  ZtreeSide& peer_;
};

// Members are built in the order they are declared: `other` and `loop` must stay ahead of the two
// links that refer to them.
class ZtreeRemoteTest : public ::testing::Test {
 protected:
  ZtreeRemoteTest() : other(true) {
    // Replaces the kYes that the ZtreeSide constructor sets.
    here.settings.right_window_local = records::kNo;
    other.settings.right_window_local = records::kNo;
  }
  void start() {
    other.start();
    // Set before here.start(), which passes *link into the new WindowContext. A later change would
    // leave the context with the local link.
    here.link = &peer_log;
    here.start();
    // The peer's screen object exists only once other.start() has made it.
    loop.peer = other.ztree.get();
    here.ztree->set_tree_link(tree_link);
    // The right window shows the other computer's left window.
    here.model.store_window_state();
    here.model.right_current = true;
    here.model.right_header.set_path(other.model.left_header.path());
    here.model.load_window_state();
  }
  std::string title(const platform::TextScreen& s) const {
    std::string t;
    // Columns 21 to 48 are 28 characters, exactly the length of "REMOTE DIRECTORY TREE OF C:\".
    for (int c = 21; c < 49; ++c) t += static_cast<char>(s.cell(0, c).ch);
    return t;
  }

  ZtreeSide here;
  ZtreeSide other;
  TreeLoopback loop;
  ChannelTreeLink tree_link{loop.a};
  PeerLogLink peer_log{other};
};

TEST_F(ZtreeRemoteTest, TheTreeComesFromTheOtherComputer) {
  other.tree.make_dir("games/doom");
  // Stands only on the near disk: if that were read by mistake, MINE would be among the names.
  here.tree.make_dir("mine");
  start();
  here.keys.script({kEsc});
  ASSERT_TRUE(here.run());
  EXPECT_EQ(here.tree_names(), (std::vector<std::string>{"GAMES", "DOOM"}));
  ASSERT_FALSE(here.keys.frames.empty());
  // Taken from the frame kept when Esc was read, not from the screen as the run left it.
  EXPECT_EQ(title(here.keys.frames.back().screen), "REMOTE DIRECTORY TREE OF C:\\");
  EXPECT_EQ(loop.rebuild_flags, std::vector<bool>{false});
  // The other computer built its tree quietly and wrote its cache file.
  EXPECT_TRUE(other.tree.exists("corvane.tre"));
  EXPECT_FALSE(here.tree.exists("corvane.tre"));
  EXPECT_TRUE(other.model.listing_changed);
  EXPECT_EQ(loop.peer_redraws, 1);
  EXPECT_FALSE(other.shown("Building directory tree..."));
  EXPECT_EQ(loop.lost, 0);
}

TEST_F(ZtreeRemoteTest, RereadAsksForARebuiltTree) {
  other.tree.make_dir("first");
  start();
  here.keys.script({kEsc});
  ASSERT_TRUE(here.run());
  other.tree.make_dir("second");
  here.keys.script({{'R', 0x13}, {'Y', 0}, kEsc});
  ASSERT_TRUE(here.run());
  // The flags add up over both runs: one plain request on each entry, then the one from Reread,
  // answered with Y.
  EXPECT_EQ(loop.rebuild_flags, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(here.tree_names(), (std::vector<std::string>{"FIRST", "SECOND"}));
  EXPECT_TRUE(other.shown("Building directory tree..."));  // shown on its own screen
}

TEST_F(ZtreeRemoteTest, MakeDirAndEraseDirChangeTheOtherDiskAndItsCacheFile) {
  other.tree.make_dir("games");
  start();
  // Down moves from the root to GAMES, so SAVES is made inside it.
  here.keys.script({kDown, {'M', 0x32}});
  here.keys.text("saves\r");
  here.keys.script({kEsc});
  ASSERT_TRUE(here.run());
  EXPECT_TRUE(other.tree.exists("games/saves"));
  EXPECT_FALSE(here.tree.exists("games"));
  EXPECT_EQ(here.tree_names(), (std::vector<std::string>{"GAMES", "SAVES"}));
  EXPECT_EQ(loop.sent[tree_wire::CMD_HOLD], 1);
  EXPECT_EQ(loop.sent[tree_wire::CMD_STORE_TREE], 1);
  // Read from the peer's disk, not from its memory, to prove that the store command wrote the
  // file.
  auto cached = read_tree_cache(*other.fs, 'C');
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->node_count(), 2);

  // The cursor starts on the root again, so two steps reach SAVES, node 2.
  here.keys.script({kDown, kDown, {'E', 0x12}, kEsc});
  ASSERT_TRUE(here.run());
  EXPECT_FALSE(other.tree.exists("games/saves"));
  EXPECT_EQ(here.tree_names(), std::vector<std::string>{"GAMES"});
  cached = read_tree_cache(*other.fs, 'C');
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->node_count(), 1);
}

TEST_F(ZtreeRemoteTest, TheOtherComputersFailedSaveIsShownHere) {
  // A directory of this name keeps the peer from creating its cache file.
  other.tree.make_dir("CORVANE.TRE");
  start();
  here.keys.script({kEsc});
  ASSERT_TRUE(here.run());
  EXPECT_TRUE(here.shown("CORVANE.TRE not saved... Disk read-only or not enough room..."));
  EXPECT_FALSE(other.shown("not saved"));
}

TEST_F(ZtreeRemoteTest, ADamagedTreeFromTheOtherComputerIsRefused) {
  other.tree.make_dir("games");
  loop.damage = [](TreeNodeArea& a) { a.fill(0x01); };
  start();
  EXPECT_TRUE(here.run());  // leaves Ztree without a key
  EXPECT_TRUE(here.z().ztree_quit);
  // Only the root is left: no node of the refused area was taken over.
  EXPECT_EQ(here.z().tree_last, 0);
}

TEST_F(ZtreeRemoteTest, LogAndChangeDriveRunOnTheOtherComputer) {
  other.tree.make_dir("games");
  other.second->make_dir("floppy");
  start();
  // The log to GAMES goes through PeerLogLink. ChangeDrive follows in the same run, so it starts
  // from a window that is no longer at the root.
  here.keys.script({kDown, {'L', 0x26}});
  here.keys.script({{'C', 0x2E}, {'d', 0}, kEnter, kEsc});
  ASSERT_TRUE(here.run());
  EXPECT_TRUE(here.shown("Logged to GAMES"));
  // ChangeDrive: the other computer's window went to D:\ and its tree came.
  EXPECT_EQ(other.model.left_header.path(), "D:\\");
  EXPECT_EQ(here.model.right_header.path(), "D:\\");
  EXPECT_EQ(here.tree_names(), std::vector<std::string>{"FLOPPY"});
  EXPECT_EQ(title(here.keys.frames.back().screen), "REMOTE DIRECTORY TREE OF D:\\");
}

TEST_F(ZtreeRemoteTest, TheOtherComputerRefusesDirectoryCommandsWithoutAFullPath) {
  start();
  // None of these has both drive and root: the first two have neither, "\GAMES" has no drive, and
  // "C:GAMES" has no backslash after the colon.
  for (const char* path : {"", "GAMES", "\\GAMES", "C:GAMES"}) {
    link::CommandBlock block;
    encode_directory_request(block, false, path);
    // Called directly, past `pending`, so the replies pile up in the queue and back() is the
    // latest one.
    other.ztree->answer_directory_command(block, loop.b);
    ASSERT_FALSE(loop.replies.empty());
    EXPECT_EQ(loop.replies.back().command(), tree_wire::kResultFailed) << path;
  }
  EXPECT_FALSE(other.tree.exists("games"));
  link::CommandBlock make;
  encode_directory_request(make, false, "C:\\GAMES");
  other.ztree->answer_directory_command(make, loop.b);
  EXPECT_EQ(loop.replies.back().command(), tree_wire::kResultOk);
  EXPECT_TRUE(other.tree.exists("games"));
  // Five requests, one redraw: a refusal leaves the peer's screen alone.
  EXPECT_EQ(loop.peer_redraws, 1);
}

TEST(TreeWireTest, ArgumentLayouts) {
  link::CommandBlock b;
  encode_tree_request(b, true);
  EXPECT_EQ(b.bytes[9], 0x06);
  EXPECT_EQ(b.bytes[10], 0xFF);
  encode_tree_reply(b, false);
  EXPECT_EQ(b.bytes[10], 0x00);
  encode_directory_request(b, true, "C:\\A\\B");
  EXPECT_EQ(b.bytes[9], 0x07);
  EXPECT_EQ(b.bytes[10], 0xFF);
  // The path starts at byte 11. Its six characters end at byte 16, and the closing zero checked
  // next is at 17.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b.bytes[11]), 6), "C:\\A\\B");
  EXPECT_EQ(b.bytes[17], 0);
  // A 64-character path fills the field and stops there.
  const std::string full = "C:\\" + std::string(61, 'X');
  encode_directory_request(b, false, full + "TOOLONG");
  // The argument has 64 + 7 = 71 characters. The first 64 come back, and the rest is dropped
  // without an error.
  EXPECT_EQ(decode_directory_request(b).path, full);
  encode_store_tree(b);
  EXPECT_EQ(b.command(), 0x1C);
}

}  // namespace
}  // namespace crv::ztree
