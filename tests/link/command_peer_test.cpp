// A whole computer against a bare other end of the cable that sends exactly
// the blocks a test makes: hostile file commands and listings are refused,
// the listing failures count down to the end of the handshake-line channel,
// and nothing outside the drives is touched.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "link/cable_link.h"
#include "link/command_args.h"
#include "platform/le_bytes.h"
#include "two_computer_fixture.h"

namespace crv::link {
namespace {

using shell::Computer;
using testing::CableSetup;
using testing::CableSide;
using testing::listing_names;
using testing::Node;
using windows::Half;

std::vector<uint8_t> listing_bytes(const std::vector<std::string>& names) {
  std::vector<uint8_t> out(names.size() * windows::kDirEntrySize + 2);
  for (size_t i = 0; i < names.size(); ++i)
    windows::encode_dir_entry(windows::make_dir_entry(names[i], 0x20),
                              std::span<uint8_t>(out).subspan(i * windows::kDirEntrySize));
  put_u16le(out, names.size() * windows::kDirEntrySize, windows::kNoListing);
  return out;
}

class PeerTest : public ::testing::Test {
 protected:
  PeerTest() : raw(cables, setup, "cable:peer:A,unpaced"), b(cables, "cable:peer:B,unpaced") {}

  void SetUp() override {
    b.tree.write("KEEP.TXT", "keep");
    b.tree.write("GONE.TXT", "gone");
    b.tree.make_dir("SUB");
    b.configure = [](Computer& c) {
      c.cable_link.bounds.sequence_ms = 3000;
      c.cable_link.bounds.reply_ms = 3000;
    };
    b.start();
    ASSERT_TRUE(raw.open(setup));
    // The computer answers only once the link is up: it holds this end's
    // listing.
    const auto mine = listing_bytes({"PEER.TXT"});
    ASSERT_TRUE(announce(mine, {}));
    ASSERT_EQ(peer().send_data(mine, kListingChunkSize), SendResult::ok);
    ASSERT_TRUE(
        b.wait_until([](Computer& c) { return c.window_model.listing.has_listing(Half::kRight); }));
  }

  bool announce(const std::vector<uint8_t>& data, windows::WindowState state) {
    CommandBlock& blk = block(CMD_LISTING);
    blk.set_listing_length(static_cast<uint16_t>(data.size()));
    blk.set_listing_chunk_size(kListingChunkSize);
    windows::encode_window_state(state, blk.arguments().subspan(listing_args::kState));
    windows::WindowHeader h("C:\\PEER");
    h.set_free_text("1234");
    std::copy(h.block().begin(), h.block().end(), blk.arguments().begin() + listing_args::kHeader);
    return send();
  }

  BlockProtocol& peer() { return raw.computer.protocol; }
  CommandBlock& block(uint8_t code) {
    std::ranges::fill(peer().block.arguments(), 0x5A);  // old contents
    peer().block.set_command(code);
    return peer().block;
  }
  bool send() { return peer().send_command(LinkGate{.remote_listing_valid = true}); }
  // The next block from the computer that is not one of its listing offers
  // (a success reply has the code 0x00, like a cursor state).
  std::optional<CommandBlock> reply() {
    for (int i = 0; i < 60; ++i) {
      if (peer().receive_command_block() && peer().block.command() != CMD_LISTING)
        return peer().block;
    }
    return std::nullopt;
  }
  uint16_t left_position(std::string_view name) {
    return b.run([&](Computer& c) {
      const auto names = listing_names(c, Half::kLeft);
      const auto i =
          static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
      return windows::ListingBuffer::position(Half::kLeft, i);
    });
  }
  // An erase the computer answers, then the end of its erase sequence.
  uint8_t erase(uint16_t position, std::string_view path, bool terminated = true) {
    auto args = block(CMD_ERASE).arguments();
    put_u16le(args, erase_args::kPosition, position);
    if (terminated) put_field_text(args, erase_args::kPath, kPathFieldSize, path);
    EXPECT_TRUE(send());
    const auto r = reply();
    EXPECT_TRUE(r.has_value());
    block(CMD_RELEASE);
    EXPECT_TRUE(send());
    return r ? r->command() : 0x55;
  }

  platform::CableHub cables;
  CableSetup setup;
  CableSide raw;
  Node b;
};

TEST_F(PeerTest, EraseNamesOnlyTheEntryAtItsPositionInsideTheDrive) {
  test::TempTree outside;
  outside.write("VICTIM.TXT", "must stay");
  const std::string escape = "C:\\..\\..\\..\\" +
                             std::filesystem::path(outside.root()).filename().string() +
                             "\\VICTIM.TXT";
  EXPECT_EQ(erase(left_position("GONE.TXT"), escape), kResultFailed);
  EXPECT_EQ(erase(left_position("GONE.TXT"), "C:\\KEEP.TXT"), kResultFailed);  // another entry
  EXPECT_EQ(erase(left_position("GONE.TXT") + 1, "C:\\GONE.TXT"), kResultFailed);
  EXPECT_EQ(erase(0x7FF0, "C:\\GONE.TXT"), kResultFailed);
  EXPECT_EQ(erase(left_position("GONE.TXT"), "", false), kResultFailed);  // no NUL in the field
  EXPECT_TRUE(outside.exists("VICTIM.TXT"));
  EXPECT_TRUE(b.tree.exists("GONE.TXT"));
  EXPECT_TRUE(b.tree.exists("KEEP.TXT"));

  EXPECT_EQ(erase(left_position("GONE.TXT"), "c:\\gone.txt"), kResultOk);
  EXPECT_FALSE(b.tree.exists("GONE.TXT"));
  EXPECT_TRUE(b.tree.exists("KEEP.TXT"));
  EXPECT_EQ(b.run([](Computer& c) { return listing_names(c, Half::kLeft); }),
            (std::vector<std::string>{"SUB", "KEEP.TXT"}));
}

TEST_F(PeerTest, EraseSequenceThatIsNeverEndedGivesUpAndDropsTheLink) {
  auto args = block(CMD_ERASE).arguments();
  put_u16le(args, erase_args::kPosition, left_position("GONE.TXT"));
  put_field_text(args, erase_args::kPath, kPathFieldSize, "C:\\GONE.TXT");
  ASSERT_TRUE(send());
  ASSERT_TRUE(reply().has_value());
  // No further command: after its bound the computer counts the link as lost
  // and goes back to its own loop.
  EXPECT_TRUE(b.wait_until([](Computer& c) {
    return Node::screen_text(c, 8, 43, 78) == "Attempting link to remote system...";
  }));
  EXPECT_FALSE(b.tree.exists("GONE.TXT"));
}

TEST_F(PeerTest, LogRenameAndDirectoryRefuseWhatDoesNotFit) {
  const auto log = [&](std::string_view path, bool terminated = true) {
    auto args = block(CMD_LOG).arguments();
    if (terminated) put_field_text(args, log_args::kPath, kPathFieldSize, path);
    EXPECT_TRUE(send());
    const auto r = reply();
    EXPECT_TRUE(r && r->command() == CMD_LOG);
    return r ? r->arguments()[0] : 0x55;
  };
  EXPECT_EQ(log("", false), kResultFailed);
  EXPECT_EQ(log("C:\\NOWHERE"), kResultFailed);
  EXPECT_EQ(log("Q:\\"), kResultFailed);  // no such drive
  EXPECT_EQ(b.run([](Computer& c) { return std::string(c.window_model.left_header.path()); }),
            "C:\\");
  EXPECT_EQ(log("C:\\SUB"), kResultOk);
  EXPECT_EQ(b.run([](Computer& c) { return std::string(c.window_model.left_header.path()); }),
            "C:\\SUB");
  EXPECT_EQ(log("C:\\"), kResultOk);

  const auto rename = [&](std::string_view name) {
    put_field_text(block(CMD_RENAME).arguments(), rename_args::kName, kNameFieldSize, name);
    EXPECT_TRUE(send());
    const auto r = reply();
    return r ? r->command() : 0x55;
  };
  // The cursor of the computer's left window is on SUB.
  EXPECT_EQ(rename("..\\UP"), kResultFailed);
  EXPECT_EQ(rename("A:B"), kResultFailed);
  EXPECT_EQ(rename("LONGERNAME.TXT"), kResultFailed);
  EXPECT_TRUE(b.tree.exists("SUB"));
  EXPECT_EQ(rename("NEWSUB"), kResultOk);
  EXPECT_TRUE(
      b.run([](Computer& c) { return c.host.fs.get_attributes("C:\\NEWSUB").has_value(); }));

  test::TempTree outside;
  outside.make_dir("THERE");
  const std::string escape =
      "C:\\..\\..\\" + std::filesystem::path(outside.root()).filename().string() + "\\THERE";
  auto args = block(CMD_DIRECTORY).arguments();
  args[directory_args::kRemove] = 0xFF;
  put_text(args, directory_args::kPath, directory_args::kPathSize, escape);
  ASSERT_TRUE(send());
  const auto r = reply();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->command(), kResultFailed);
  EXPECT_TRUE(outside.exists("THERE"));
}

TEST_F(PeerTest, ListingFailuresCountDownToTheEndOfTheHandshakeLineChannel) {
  const auto failures = [&] {
    return b.run([](Computer& c) { return c.cable_link.listing_failures; });
  };
  const auto seven_wire = [&] {
    return b.run([](Computer& c) { return c.port.seven_wire_enabled; });
  };
  const auto good = listing_bytes({"ONE.TXT", "TWO.TXT"});

  // Announced but never sent: failed receptions, four of them...
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(announce(good, {}));
    ASSERT_TRUE(b.wait_until([&](Computer& c) {
      return c.cable_link.listing_failures == kListingFailuresStart - 1 - i;
    }));
  }
  EXPECT_TRUE(seven_wire());
  // ...and a fifth that crosses but holds a name no directory can hold.
  ASSERT_TRUE(announce(listing_bytes({"..\\EVIL"}), {}));
  EXPECT_EQ(peer().send_data(listing_bytes({"..\\EVIL"}), kListingChunkSize), SendResult::ok);
  ASSERT_TRUE(b.wait_until([](Computer& c) { return !c.port.seven_wire_enabled; }));
  EXPECT_FALSE(b.run([](Computer& c) { return c.window_model.listing.has_listing(Half::kRight); }));
  EXPECT_TRUE(raw.computer.driver.seven_wire_enabled);  // the other end keeps its own

  // This end still sends with the channel on; the data arrive over the UART
  // alone, and a cursor past the listing stays inside it.
  ASSERT_TRUE(announce(good, {19, 1, 400, 0, 21}));
  EXPECT_EQ(peer().send_data(good, kListingChunkSize), SendResult::ok);
  ASSERT_TRUE(b.wait_until([](Computer& c) {
    return listing_names(c, Half::kRight) == std::vector<std::string>{"ONE.TXT", "TWO.TXT"};
  }));
  EXPECT_EQ(failures(), kListingFailuresStart);
  EXPECT_EQ(b.run([](Computer& c) { return c.window_model.right_state; }),
            (windows::WindowState{1, 1, 1, windows::kRightWindowCol, 3}));
  EXPECT_EQ(b.run([](Computer& c) { return std::string(c.window_model.right_header.path()); }),
            "C:\\PEER");
  const std::string status = b.run([](Computer& c) {
    c.main_screen.draw_status_line();
    return Node::screen_text(c, 23);
  });
  const size_t port = status.find("COM1: ");
  ASSERT_NE(port, std::string::npos);
  EXPECT_EQ(status[port + 6], ' ');  // no ">" for the channel any more
}

TEST_F(PeerTest, CodesOutsideTheTableCrossAndAreIgnored) {
  for (uint8_t code : {uint8_t{0x1D}, uint8_t{0x80}, uint8_t{0xFF}}) {
    block(code);
    ASSERT_TRUE(send());
  }
  block(CMD_HOLD);
  ASSERT_TRUE(send());
  EXPECT_TRUE(b.wait_until([](Computer& c) { return c.shell.remote_in_control; }));
  block(CMD_LEAVE);
  ASSERT_TRUE(send());
  EXPECT_TRUE(b.wait_until([](Computer& c) {
    return Node::screen_text(c, 8, 43, 78) == "Attempting link to remote system...";
  }));
}

}  // namespace
}  // namespace crv::link
