// Viewing a file of the other computer: the CMD_VIEW request and answer in
// the command block, the serving side over the DOS file services, and the
// viewer reading through a link whose other end is that serving side.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "viewer/view_fixture.h"
#include "viewer/view_request.h"
#include "viewer/view_serve.h"

namespace crv::viewer {
namespace {

using namespace testing;
namespace keys = platform::keys;

using Block = std::array<uint8_t, view_block::kBlockSize>;

// What the serving side sent, in order.
struct RecordingChannel final : ViewAnswerChannel {
  void send_command(ConstViewBlock b) override {
    // Both command calls overwrite block, so only the letter tells them apart: "C" for a refusal
    // sent alone, "B" for an answer that a data block follows.
    sent.push_back('C');
    std::copy(b.begin(), b.end(), block.begin());
  }
  void send_command_block(ConstViewBlock b) override {
    sent.push_back('B');
    std::copy(b.begin(), b.end(), block.begin());
  }
  void send_data(std::span<const uint8_t> d) override {
    sent.push_back('D');
    // Replaces the earlier data, so an empty data block leaves the vector empty, while sent keeps
    // growing over several requests.
    data.assign(d.begin(), d.end());
  }
  std::string sent;
  Block block{};
  std::vector<uint8_t> data;
};

// The cable and the other computer in one: each request is encoded into a
// command block, served from the other computer's files, and the answer and
// data block decoded again.
class LoopViewLink final : public RemoteViewLink {
 public:
  explicit LoopViewLink(platform::DosFs& peer_fs) : peer_fs_(peer_fs) {}
  ViewRead request_view_window(std::string_view name, uint32_t offset,
                               std::span<uint8_t> buffer) override {
    // Recorded before the link check, so a request that gets lost is counted too.
    requests.push_back(offset);
    // With lost_after = 1 the first request is served and the second finds the link gone; the
    // default of -1 never loses it.
    if (lost_after >= 0 && static_cast<int>(requests.size()) > lost_after)
      return {ViewReadStatus::kLinkLost, 0};
    Block block{};
    block.fill(0xAA);  // bytes a command does not set carry old contents
    encode_view_request(block, name, offset);
    RecordingChannel channel;
    serve_view_request(peer_fs_, block, peer_transfer_, channel);
    const ViewAnswer answer = decode_view_answer(channel.block);
    // A refusal brings no data block, so this returns before the count and data are looked at.
    if (!answer.opened) return {ViewReadStatus::kCannotOpen, 0};
    EXPECT_EQ(channel.data.size(), answer.count);
    std::copy(channel.data.begin(), channel.data.end(), buffer.begin());
    return {ViewReadStatus::kOk, answer.count};
  }
  std::vector<uint32_t> requests;
  int lost_after = -1;

 private:
  platform::DosFs& peer_fs_;
  // The serving side's own transfer buffer, separate from the viewer's, as the two ends share no
  // memory.
  std::vector<uint8_t> peer_transfer_ = std::vector<uint8_t>(65536);
};

TEST(ViewRequest, RequestAndAnswerBytes) {
  Block block{};
  block.fill(0x55);
  encode_view_request(block, "README.TXT", 0x12345678);
  EXPECT_EQ(block[9], kCmdView);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[10])), "README.TXT");
  // The name starts at byte 10 and is 10 characters long, so its NUL is at 20. Byte 22 is the last
  // of the 13-byte name field; as the block was filled with 0x55, a zero there shows that the
  // field is padded to its end.
  EXPECT_EQ(block[20], 0);
  EXPECT_EQ(block[22], 0);
  // The offset travels as two 16-bit words, high word first, each with its low byte first: 0x1234
  // gives 34 12, then 0x5678 gives 78 56.
  EXPECT_EQ((std::array<uint8_t, 4>{block[23], block[24], block[25], block[26]}),
            (std::array<uint8_t, 4>{0x34, 0x12, 0x78, 0x56}));
  EXPECT_EQ(block[27], 0x55);  // not part of the request
  const auto request = decode_view_request(block);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->name, "README.TXT");
  EXPECT_EQ(request->offset, 0x12345678u);

  // The answer's count takes bytes 9 and 10, where the command and the first name character were,
  // so a request has to be decoded before its answer is encoded into the same block.
  encode_view_answer(block, {.opened = true, .count = 0xFFFF});
  EXPECT_EQ(block[9], 0xFF);
  EXPECT_EQ(block[10], 0xFF);
  EXPECT_EQ(block[27], kViewReadDone);
  EXPECT_EQ(decode_view_answer(block).count, 0xFFFF);
  encode_view_answer(block, {.opened = false});
  EXPECT_EQ(block[27], kViewCannotOpen);
  EXPECT_FALSE(decode_view_answer(block).opened);
}

TEST(ViewRequest, ANameWithoutItsNulIsNoRequest) {
  Block block{};
  encode_view_request(block, "NAME.TXT", 0);
  // Overwrites all 13 bytes of the name field, terminator included. The rest stays a proper
  // request, so the name alone causes the refusal.
  std::fill(block.begin() + view_block::kName, block.begin() + view_block::kName + 13, 'A');
  EXPECT_FALSE(decode_view_request(block));
}

struct ServeFixture : ::testing::Test {
  ServeFixture() {
    std::string text(100000, ' ');
    // The repeating alphabet makes a read from the wrong place show: offset 50000 begins with 'C',
    // as 50000 % 26 = 2, and not with the 'A' of offset 0.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + i % 26);
    contents = text;
    std::ofstream(dir.path() / "DATA.TXT", std::ios::binary) << text;
  }
  // Clears the block but not the channel, so sent collects the letters of successive calls unless
  // the test resets it.
  void serve(std::string_view name, uint32_t offset) {
    block.fill(0);
    encode_view_request(block, name, offset);
    serve_view_request(fs, block, transfer, channel);
  }
  test::TempDir dir;
  DirDosFs fs{dir.path()};
  std::string contents;
  std::vector<uint8_t> transfer = std::vector<uint8_t>(65536);
  Block block{};
  RecordingChannel channel;
};

TEST_F(ServeFixture, AnswersWithOneReadAndItsDataBlock) {
  serve("DATA.TXT", 50000);
  EXPECT_EQ(channel.sent, "BD");
  const ViewAnswer answer = decode_view_answer(channel.block);
  EXPECT_TRUE(answer.opened);
  EXPECT_EQ(answer.count, 50000);
  EXPECT_EQ(std::string(channel.data.begin(), channel.data.end()), contents.substr(50000));
  // The file must be closed again once the request is answered; a handle left open would be
  // counted here.
  EXPECT_EQ(fs.open_files(), 0u);

  serve("data.txt", 0);
  // From offset 0 there are 100000 bytes to read, but the count is a 16-bit field, so one answer
  // carries at most 65535 even though the transfer buffer holds 65536.
  EXPECT_EQ(decode_view_answer(channel.block).count, 65535);
  EXPECT_EQ(channel.data.size(), 65535u);

  serve("DATA.TXT", 200000);  // past the end: nothing read
  EXPECT_EQ(channel.sent, "BDBDBD");
  EXPECT_TRUE(decode_view_answer(channel.block).opened);
  EXPECT_EQ(decode_view_answer(channel.block).count, 0);
  EXPECT_TRUE(channel.data.empty());
}

TEST_F(ServeFixture, RefusesMissingFilesAndNamesOutsideTheDirectory) {
  for (const char* name : {"MISSING.TXT", "..\\DATA.TXT", "C:DATA.TXT", "\\DATA.TXT",
                           "D:\\DATA.TXT", "*.TXT", "DATA.?XT", "..", ""}) {
    channel = {};
    serve(name, 0);
    EXPECT_EQ(channel.sent, "C") << name;
    EXPECT_EQ(channel.block[view_block::kStatus], kViewCannotOpen) << name;
  }
  // DirDosFs logs each open, failed ones too, so the other names were refused before any open. It
  // looks only at the last part of a path and would have found "..\\DATA.TXT" or "C:DATA.TXT", so
  // the refusal has to come from the serving side.
  EXPECT_EQ(fs.opened, (std::vector<std::string>{"MISSING.TXT"}));
}

class RemoteViewTest : public ::testing::Test, protected ViewerRig {
 protected:
  RemoteViewTest() {
    std::filesystem::create_directories(peer_dir.path());
    // 4546 lines of 22 bytes make 100012 bytes, more than one window of 65536 but less than two.
    std::ofstream(peer_dir.path() / "FAR.TXT", std::ios::binary) << numbered_lines(4546);
  }
  ViewTarget remote_target(uint32_t size) {
    return {.name = "FAR.TXT", .window_path = "C:\\", .remote = true, .listing_size = size};
  }
  test::TempDir peer_dir;
  DirDosFs peer_fs{peer_dir.path()};
  LoopViewLink link{peer_fs};
  // Declared last because it is built with a pointer to link, which in turn refers to peer_fs.
  Viewer remote_viewer{services(&link)};
};

TEST_F(RemoteViewTest, ReadsTheOtherComputersFileWindowByWindow) {
  keys.check([this] {
    EXPECT_EQ(row(0, 3, 18), " Viewing: FAR.TXT ");
    EXPECT_EQ(text_row(1).substr(0, 6), "000001");
  });
  keys.key(keys::kEnd);
  keys.check([this] {
    EXPECT_EQ(text_row(21).substr(0, 6), "004546");
    // The last line lies in the second window, which starts at 65536 and holds the remaining 34476
    // bytes.
    EXPECT_EQ(remote_viewer.window().start(), 65536u);
  });
  keys.key(keys::kHome);
  keys.key(keys::kEsc);
  // Works off the keys and checks queued above; none of them runs before this call.
  EXPECT_TRUE(remote_viewer.view_command(remote_target(4546 * 22)));
  // One request for each window change: opening, End, and Home, which has to fetch offset 0 again
  // because the second window replaced the first.
  EXPECT_EQ(link.requests, (std::vector<uint32_t>{0, 65536, 0}));
  EXPECT_TRUE(fs.opened.empty());  // nothing local was opened
  EXPECT_EQ(hold.releases, 1);
}

TEST_F(RemoteViewTest, AFileTheOtherComputerCannotOpenEndsSilently) {
  ViewTarget target = remote_target(10);
  target.name = "NOPE.TXT";
  // No key is queued, so a viewer that tried to read one here would make StepKeyboard throw.
  EXPECT_TRUE(remote_viewer.view_command(target));
  EXPECT_EQ(link.requests.size(), 1u);
  EXPECT_EQ(hold.releases, 1);
  EXPECT_EQ(screen.cell(0, 0).ch, ' ');
}

TEST_F(RemoteViewTest, ALostLinkEndsTheViewing) {
  link.lost_after = 1;
  keys.key(keys::kEnd);  // needs a second window: the link is gone
  EXPECT_TRUE(remote_viewer.view_command(remote_target(4546 * 22)));
  // End was taken and no Esc was queued, so the viewing ended by itself when the link was lost.
  EXPECT_EQ(keys.pending_keys(), 0u);
  EXPECT_EQ(hold.releases, 1);
  EXPECT_EQ(row(0), std::string(80, ' '));
}

TEST_F(RemoteViewTest, ShowReportIsAlwaysLocal) {
  write_file("CRV.RPT", "local report\r\n");
  // The same name exists on both sides with different text, so the row shown tells which file was
  // read.
  std::ofstream(peer_dir.path() / "CRV.RPT", std::ios::binary) << "remote report\r\n";
  keys.check([this] { EXPECT_EQ(text_row(1), "local report"); });
  keys.key(keys::kEsc);
  EXPECT_TRUE(remote_viewer.show_report_command());
  EXPECT_TRUE(link.requests.empty());
}

}  // namespace
}  // namespace crv::viewer
