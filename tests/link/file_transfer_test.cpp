// Remote copies between two computers on two threads over the in-memory cable.

#include <gtest/gtest.h>

#include <filesystem>

#include "commands/copy_runs.h"
#include "file_transfer_fixture.h"
#include "link/file_transfer_steps.h"
#include "platform/le_bytes.h"

namespace crv::link {
namespace {

using commands::testing::file_facts;
using commands::testing::make_file;
using commands::testing::pattern_bytes;
using testing::LinkedPair;
using testing::run_both;
using testing::serve_one_copy;
using windows::Half;

// Counts names that start with ".~crv" anywhere under the tree's root, since rfind with position 0
// can match only at the start. The tests call it after a copy and expect 0, whether the copy
// finished, was aborted or lost its cable.
size_t temp_files(const test::TempTree& t) {
  size_t n = 0;
  for (auto it = std::filesystem::recursive_directory_iterator(t.root());
       it != std::filesystem::recursive_directory_iterator(); ++it)
    if (it->path().filename().string().rfind(".~crv", 0) == 0) ++n;
  return n;
}

// gtest builds a new fixture for each test, so each one gets its own pair of computers, drives and
// cable, with both ports already opened by LinkedPair. No listings are read at that point: a test
// first makes its files, then calls exchange_listings(), and only then tags.
class RemoteCopy : public ::testing::Test, public LinkedPair {};

// The sizes sit around the 65535-byte piece: empty, exactly one piece, one byte more (a second
// piece of 1 byte), and 70000 (65535 + 4465). TREE is tagged only as a directory, so its two
// files, one of them a level deeper, arrive through copy_subdirectories.
TEST_F(RemoteCopy, TaggedFilesAndTreesArriveByteIdenticalWithDatesTimesAndAttributes) {
  for (auto* c : {&a, &b}) {
    c->settings.copy_subdirectories = records::kYes;
    // ODD.DAT has attribute 0x22, hidden plus archive, and is tagged by name from the listing
    // further down.
    c->settings.show_hidden = records::kYes;
  }
  struct File {
    const char* path;
    size_t size;
    uint8_t attr;
    platform::DosStamp stamp;
  };
  const File files[] = {
      {"C:\\SRC\\EMPTY.DAT", 0, 0x20, {0x4D21, 0x5A3C}},
      {"C:\\SRC\\ONE.DAT", 65535, 0x21, {0x4D22, 0x1000}},
      {"C:\\SRC\\TWO.DAT", 65536, 0x00, {0x4D23, 0x2000}},
      {"C:\\SRC\\ODD.DAT", 70000, 0x22, {0x4D24, 0x3000}},
      {"C:\\SRC\\TREE\\IN.TXT", 1234, 0x20, {0x4D25, 0x4000}},
      {"C:\\SRC\\TREE\\DEEP\\LAST.TXT", 5, 0x01, {0x4D26, 0x5000}},
  };
  ASSERT_TRUE(a.fs.make_dir("C:\\SRC\\TREE"));
  ASSERT_TRUE(a.fs.make_dir("C:\\SRC\\TREE\\DEEP"));
  // The stamp's date doubles as the seed of the pattern. The check after the copy has to pass the
  // same size and seed to get the same bytes back.
  for (const File& f : files)
    ASSERT_TRUE(make_file(a.fs, f.path, pattern_bytes(f.size, f.stamp.date), f.attr, f.stamp));
  ASSERT_TRUE(make_file(a.fs, "C:\\SRC\\UNTAGGED.TXT", "stays"));
  exchange_listings();
  for (const char* n : {"EMPTY.DAT", "ONE.DAT", "TWO.DAT", "ODD.DAT", "TREE"})
    a.tag(Half::kLeft, n);
  b.tag(Half::kRight, "ONE.DAT");  // the mirrored tag, cleared at the end there
  bool served = false;
  run_both([&] { commands::copy_tagged(a.ctx); }, [&] { served = serve_one_copy(b); });
  ASSERT_TRUE(served);
  for (const File& f : files) {
    std::string target = f.path;
    // "C:\SRC" is six characters, so only the directory changes: C:\SRC\TREE\IN.TXT becomes
    // C:\DST\TREE\IN.TXT.
    target.replace(0, 6, "C:\\DST");
    auto got = file_facts(b.fs, target);
    ASSERT_TRUE(got) << target;
    EXPECT_EQ(got->content, pattern_bytes(f.size, f.stamp.date)) << target;
    EXPECT_EQ(got->attr, f.attr) << target;
    EXPECT_EQ(got->stamp, f.stamp) << target;
  }
  EXPECT_FALSE(file_facts(b.fs, "C:\\DST\\UNTAGGED.TXT"));
  // A copied entry's tag goes from 0xFF to 0xFE on the sender. The directory TREE gets the same
  // mark as the files.
  for (const char* n : {"EMPTY.DAT", "ONE.DAT", "TWO.DAT", "ODD.DAT", "TREE"})
    EXPECT_EQ(a.tag_of(Half::kLeft, n), 0xFE) << n;
  EXPECT_EQ(b.tag_of(Half::kRight, "ONE.DAT"), 0x00);
  EXPECT_EQ(a.pending_operation, 0);
  EXPECT_EQ(b.pending_operation, 0);
  EXPECT_EQ(temp_files(b.c_tree), 0u);
  // Six files although five names were tagged, as TREE brings two: 0 + 65535 + 65536 + 70000 +
  // 1234 + 5 = 202310. Changing a size in the table means changing this text too.
  const std::string summary = "6 File(s) Containing 202310 Bytes Copied 100% Error Free.";
  EXPECT_NE(a.screen_text().find(summary), std::string::npos) << a.screen_text();
  EXPECT_NE(b.screen_text().find(summary), std::string::npos) << b.screen_text();
  EXPECT_NE(b.screen_text().find("Receiving C:\\DST\\TWO.DAT"), std::string::npos);
  // b's left window shows what arrived.
  EXPECT_GE(b.model.listing.entry_count(Half::kLeft), 7u);
}

// The target writes to a temporary file, so a failure halfway must leave the old BIG.DAT with its
// content, stamp and attributes. The test also checks that both screens tell the same story and
// that the sender can still resume.
TEST_F(RemoteCopy, DiskFullInTheMiddleEndsBothSidesAndKeepsTheOldTarget) {
  ASSERT_TRUE(make_file(a.fs, "C:\\SRC\\BIG.DAT", pattern_bytes(300000)));
  ASSERT_TRUE(make_file(b.fs, "C:\\DST\\BIG.DAT", "the old one", 0x20, {0x3000, 0x1000}));
  const auto before = file_facts(b.fs, "C:\\DST\\BIG.DAT");
  exchange_listings();
  a.tag(Half::kLeft, "BIG.DAT");
  int writes = 0;
  // The order of the conditions matters: the counter goes up only for writes to a temporary file,
  // so other operations do not shift the fault. With one write per piece, 300000 bytes need five,
  // and the second fails when one piece is already on disk.
  b.fs.set_fault_hook([&](platform::HostOp op, const std::string& path) {
    return op == platform::HostOp::kWrite && path.find(".~crv") != std::string::npos &&
                   ++writes == 2
               ? ENOSPC
               : 0;
  });
  for (auto* c : {&a, &b}) {
    c->copy_shell.batch = false;
    c->keyboard.push_char_when_asked(' ');  // the key that closes the summary
  }
  bool served = false;
  run_both([&] { commands::copy_tagged(a.ctx); }, [&] { served = serve_one_copy(b); });
  // True says only that the copy command came and receive_copy returned. It says nothing about
  // success, which is why the tests of failed copies expect it too.
  ASSERT_TRUE(served);
  const auto after = file_facts(b.fs, "C:\\DST\\BIG.DAT");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->content, before->content);
  EXPECT_EQ(after->stamp, before->stamp);
  EXPECT_EQ(after->attr, before->attr);
  EXPECT_EQ(temp_files(b.c_tree), 0u);
  for (auto* c : {&a, &b}) {
    const std::string text = c->screen_text();
    EXPECT_NE(text.find("Target disk full or write error.  If disk is full, insert new disk."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Copy aborted..."), std::string::npos) << text;
  }
  EXPECT_NE(a.pending_operation & 0x0F, 0);  // [P] can go on once there is room
  // 0xFF means still tagged, where a finished file would show 0xFE, so a later resume still finds
  // the file to send.
  EXPECT_EQ(a.tag_of(Half::kLeft, "BIG.DAT"), 0xFF);
}

TEST_F(RemoteCopy, BrokenCableInTheMiddleLeavesNoTargetClaimingSuccess) {
  // Down from the fixture's 8000 on both sides, as this copy can end only by giving up on a dead
  // link.
  a.ctx.limits = {1500, 1500};
  b.ctx.limits = {1500, 1500};
  ASSERT_TRUE(make_file(a.fs, "C:\\SRC\\BIG.DAT", pattern_bytes(200000)));
  exchange_listings();
  a.tag(Half::kLeft, "BIG.DAT");
  std::atomic<int> sent{0};
  // The first 40000 bytes pass and every later one is dropped, far short of the 200000 in the
  // file. Only a's sending direction is cut; fault_b stays unset. The counter is captured by
  // reference and so has to outlive the copy.
  fault_a = [&](uint8_t byte) -> std::optional<uint8_t> {
    if (++sent > 40000) return std::nullopt;  // the cable is cut
    return byte;
  };
  bool served = false;
  run_both([&] { commands::copy_tagged(a.ctx); }, [&] { served = serve_one_copy(b); });
  ASSERT_TRUE(served);
  // No target existed before, so a partly received file must show up neither under its real name
  // nor as a temporary one.
  EXPECT_FALSE(file_facts(b.fs, "C:\\DST\\BIG.DAT"));
  EXPECT_EQ(temp_files(b.c_tree), 0u);
  EXPECT_NE(a.screen_text().find("Copy aborted..."), std::string::npos) << a.screen_text();
  EXPECT_EQ(a.screen_text().find("Copy complete."), std::string::npos);
  EXPECT_FALSE(a.model.listing.has_listing(Half::kRight));  // the link counts as lost
}

// Only b gets a key, queued before the copy starts. That a's screen also shows the question with
// its "Y" proves that the answer crossed the link.
TEST_F(RemoteCopy, OverwriteAnsweredOnTheTargetComputerCopiesOnBoth) {
  for (auto* c : {&a, &b}) c->settings.confirm_overwrite = records::kYes;
  ASSERT_TRUE(make_file(a.fs, "C:\\SRC\\A.TXT", "new contents"));
  ASSERT_TRUE(make_file(b.fs, "C:\\DST\\A.TXT", "old"));
  exchange_listings();
  a.tag(Half::kLeft, "A.TXT");
  b.keyboard.push_char('y');
  bool served = false;
  run_both([&] { commands::copy_tagged(a.ctx); }, [&] { served = serve_one_copy(b); });
  ASSERT_TRUE(served);
  EXPECT_EQ(file_facts(b.fs, "C:\\DST\\A.TXT")->content, "new contents");
  for (auto* c : {&a, &b})
    EXPECT_NE(c->screen_text().find("Already on target!  Overwrite it? (Y/N) Y"), std::string::npos)
        << c->screen_text();
}

// No key is queued on either side, so ASK.TXT, which exists on the target, must be settled without
// an answer. It counts as one rejected overwrite, and its 2 bytes stay out of the total, leaving
// X.TXT alone: 1 file, 5 bytes.
TEST_F(RemoteCopy, SimulateCopyCrossesTheListButWritesNothing) {
  for (auto* c : {&a, &b}) {
    c->settings.simulate_copy = records::kYes;
    c->settings.copy_subdirectories = records::kYes;
    c->settings.confirm_overwrite = records::kYes;
  }
  ASSERT_TRUE(a.fs.make_dir("C:\\SRC\\NEW"));
  ASSERT_TRUE(make_file(a.fs, "C:\\SRC\\NEW\\X.TXT", "12345"));
  ASSERT_TRUE(make_file(a.fs, "C:\\SRC\\ASK.TXT", "12"));
  ASSERT_TRUE(make_file(b.fs, "C:\\DST\\ASK.TXT", "old"));
  exchange_listings();
  a.tag(Half::kLeft, "NEW");
  a.tag(Half::kLeft, "ASK.TXT");
  bool served = false;
  run_both([&] { commands::copy_tagged(a.ctx); }, [&] { served = serve_one_copy(b); });
  ASSERT_TRUE(served);
  EXPECT_FALSE(b.c_tree.exists("dst/new"));
  EXPECT_EQ(file_facts(b.fs, "C:\\DST\\ASK.TXT")->content, "old");
  const std::string text = a.screen_text();
  EXPECT_NE(text.find("1 File(s) Containing 5 Bytes in SIMULATED Copy."), std::string::npos)
      << text;
  EXPECT_NE(text.find("Overwrite rejected: . . . . . . . . . . .     1"), std::string::npos);
  // A simulated copy leaves the tag at 0xFF, unlike a real one, which turns it into 0xFE.
  EXPECT_EQ(a.tag_of(Half::kLeft, "NEW"), 0xFF);
}

// A sender that is not one of ours: its WorkList names places outside the
// target directory.
TEST_F(RemoteCopy, HostileWorkListIsRefusedEntryByEntry) {
  exchange_listings();
  // SUB has to exist so that the paths going through it start from a real directory. It is also
  // the one entry expected in C:\DST at the end.
  ASSERT_TRUE(b.fs.make_dir("C:\\DST\\SUB"));
  struct Batch {
    const char* rel_path;
    std::vector<const char*> names;
  };
  // The first batch has a plain directory and bad names: parent, drive-relative, rooted, bare
  // "..", a climb through SUB, and a wildcard. The other four turn this round, with a harmless
  // name under a bad directory, so both parts of the path are tested separately.
  const Batch batches[] = {
      {"", {"..\\EVIL.TXT", "C:EVIL.TXT", "\\EVIL.TXT", "..", "SUB\\..\\..\\EVIL.TXT", "*.*"}},
      {"..\\OUT", {"EVIL.TXT"}},
      {"\\ROOT", {"EVIL.TXT"}},
      {"C:\\OUT", {"EVIL.TXT"}},
      {"SUB\\..\\..", {"EVIL.TXT"}},
  };
  std::vector<std::vector<uint8_t>> decisions;
  bool served = false;
  // Plays the sender by hand on a's protocol, without copy_tagged. Each batch is announced with
  // its length, the list is sent, the target returns it with decisions filled in, and a closing
  // step is exchanged. An ASSERT in here leaves only the lambda, so the outer test still has to
  // check how many batches were answered.
  auto hostile = [&] {
    BlockProtocol& p = a.protocol;
    const LinkGate gate{false, false, true};
    for (const Batch& batch : batches) {
      commands::WorkList list;
      list.reset(batch.rel_path, 0x10);
      for (const char* n : batch.names) {
        commands::WorkEntry e;
        e.name = n;
        e.size = 3;
        e.attr = 0x20;
        list.append(e);
      }
      put_step(p.block, CMD_FILES, {static_cast<uint16_t>(list.length()), 0, 0});
      ASSERT_TRUE(p.send_command(gate));
      ASSERT_EQ(p.send_data(list.bytes()), SendResult::ok);
      std::vector<uint8_t> back(list.length());
      ASSERT_TRUE(p.receive_data(back));
      std::vector<uint8_t> d;
      // The target's verdict on an entry is the byte at that entry's offset in the returned list.
      // The list comes back at the same length, so the offsets of the list that was sent still
      // apply.
      for (size_t at : list.entry_offsets()) d.push_back(back[at]);
      decisions.push_back(d);
      // The closing step of the batch.
      put_step(p.block, kStepCommand, {0, kStepContinue, 0});
      ASSERT_TRUE(p.send_command(gate));
      ASSERT_TRUE(testing::listen_for_block_until(p, 5000));
      EXPECT_EQ(read_step(p.block).step_code, kStepContinue);
    }
    // One serve_one_copy call covers all five batches, because receive_copy keeps taking them
    // until this end step.
    put_step(p.block, kStepCommand, {0, kStepEnd, 0});
    ASSERT_TRUE(p.send_command(gate));
  };
  run_both(hostile, [&] { served = serve_one_copy(b); });
  ASSERT_TRUE(served);
  // Checked before the loop, which would pass without looking at anything if the exchange had
  // broken off early.
  ASSERT_EQ(decisions.size(), std::size(batches));
  for (const auto& d : decisions)
    for (uint8_t v : d) EXPECT_EQ(v, commands::kSkipSilent);
  // Host names on b's drive are lower case, and these paths start at the root of C:, where
  // "..\EVIL.TXT" would land when taken from C:\DST.
  EXPECT_FALSE(b.c_tree.exists("evil.txt"));
  EXPECT_FALSE(b.c_tree.exists("out"));
  EXPECT_FALSE(b.c_tree.exists("root"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(b.c_tree.path("dst")),
                          std::filesystem::directory_iterator()),
            1);  // only SUB
}

}  // namespace
}  // namespace crv::link

namespace crv::link {
namespace {

// Helpers for copies that are interrupted and continued. Both use the same formulas, size 30000 +
// 1000 * i and seed i, so F7.DAT has 37000 bytes; change them together.
class RemoteCopyResume : public ::testing::Test, public LinkedPair {
 protected:
  void make_files(int n) {
    for (int i = 0; i < n; ++i)
      ASSERT_TRUE(make_file(a.fs, "C:\\SRC\\F" + std::to_string(i) + ".DAT",
                            pattern_bytes(30000 + 1000 * i, i)));
  }
  void expect_all_arrived(int n) {
    for (int i = 0; i < n; ++i) {
      auto f = file_facts(b.fs, "C:\\DST\\F" + std::to_string(i) + ".DAT");
      ASSERT_TRUE(f) << i;
      EXPECT_EQ(f->content, pattern_bytes(30000 + 1000 * i, i)) << i;
    }
    EXPECT_EQ(temp_files(b.c_tree), 0u);
  }
};

// Esc on b stops the copy partway, then resume_copy on a sends the rest. Reports are switched on
// because their summaries hold the file count of each run.
TEST_F(RemoteCopyResume, EscOnTheTargetComputerThenProceedFinishesEveryFileOnce) {
  for (auto* c : {&a, &b}) c->settings.generate_report = records::kYes;
  make_files(8);
  exchange_listings();
  for (int i = 0; i < 8; ++i) a.tag(Half::kLeft, "F" + std::to_string(i) + ".DAT");
  // Esc (0x1B with scan code 0x01) arrives after b has looked at its keyboard six times, which
  // ties it to b's progress and not to the clock.
  b.keyboard.push_after_looks({0x1B, 0x01}, 6);
  bool served = false;
  run_both([&] { commands::copy_tagged(a.ctx); }, [&] { served = serve_one_copy(b); });
  ASSERT_TRUE(served);
  ASSERT_NE(a.pending_operation & 0x0F, 0) << "the copy was not interrupted";
  ASSERT_EQ(a.report.summaries.size(), 1u);
  const int first = a.report.summaries[0].files_copied;
  // The interruption must fall in the middle. With none or all eight files done, the second run
  // would prove nothing about resuming.
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 8);
  EXPECT_NE(b.screen_text().find("Copy aborted..."), std::string::npos) << b.screen_text();
  // [P] on the sender sends the rest.
  run_both([&] { EXPECT_TRUE(commands::resume_copy(a.ctx)); }, [&] { served = serve_one_copy(b); });
  ASSERT_TRUE(served);
  EXPECT_EQ(a.pending_operation, 0);
  ASSERT_EQ(a.report.summaries.size(), 2u);
  // The two runs must add up to exactly eight: fewer means a file was left out, more means one was
  // sent twice.
  EXPECT_EQ(first + a.report.summaries[1].files_copied, 8);
  expect_all_arrived(8);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(a.tag_of(Half::kLeft, "F" + std::to_string(i) + ".DAT"), 0xFE);
}

TEST_F(RemoteCopyResume, ProceedNamesTheDirectoryTheOtherComputerNowWritesTo) {
  make_files(8);
  exchange_listings();
  for (int i = 0; i < 8; ++i) a.tag(Half::kLeft, "F" + std::to_string(i) + ".DAT");
  b.keyboard.push_after_looks({0x1B, 0x01}, 6);
  bool served = false;
  run_both([&] { commands::copy_tagged(a.ctx); }, [&] { served = serve_one_copy(b); });
  ASSERT_TRUE(served);
  ASSERT_NE(a.pending_operation & 0x0F, 0) << "the copy was not interrupted";
  EXPECT_NE(a.screen_text().find("Target selected:C:\\DST"), std::string::npos);
  // The other computer started again in C:\OTHER; its listing says so.
  ASSERT_TRUE(b.fs.make_dir("C:\\OTHER"));
  // Stands in for a new listing exchange. The path b writes to and a's record of it in the right
  // header have to agree before the resume.
  b.model.left_header.set_path("C:\\OTHER");
  a.model.right_header.set_path("C:\\OTHER");
  run_both([&] { EXPECT_TRUE(commands::resume_copy(a.ctx)); }, [&] { served = serve_one_copy(b); });
  ASSERT_TRUE(served);
  EXPECT_NE(a.screen_text().find("Target selected:C:\\OTHER"), std::string::npos)
      << a.screen_text();
  EXPECT_NE(b.screen_text().find("Target selected:C:\\OTHER"), std::string::npos)
      << b.screen_text();
  EXPECT_TRUE(b.c_tree.exists("other/f7.dat"));
}

// The roles are reversed: a only asks, b runs the sending side from its left window, and a then
// becomes the target. The lambda for a must therefore go on to serve_one_copy after copy_tagged
// returns.
TEST_F(RemoteCopyResume, CopyFromTheRightWindowIsRunByTheOtherComputer) {
  // The files are on b; a's user copies from a's right window.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(make_file(b.fs, "C:\\DST\\R" + std::to_string(i) + ".TXT", pattern_bytes(500, i)));
  exchange_listings();
  for (int i = 0; i < 3; ++i) {
    a.tag(Half::kRight, "R" + std::to_string(i) + ".TXT");
    b.tag(Half::kLeft, "R" + std::to_string(i) + ".TXT");  // mirrored by the tag messages
  }
  a.model.right_current = true;
  // Needed after each change of right_current so that the window state follows the new side;
  // read_left in the fixture does the same.
  a.model.load_window_state();
  bool requested = false;
  run_both(
      [&] {
        commands::copy_tagged(a.ctx);
        EXPECT_TRUE(a.copy_shell.remote_in_control);
        // Back to the left window, C:\SRC, which is where the files are to arrive.
        a.model.right_current = false;
        a.model.load_window_state();
        EXPECT_TRUE(serve_one_copy(a));
      },
      [&] {
        // The same polling as serve_one_copy, but for CMD_COPY. It stops after one request, and
        // without one it ends after 20 seconds with `requested` still false.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
          if (b.protocol.receive_command_block() && b.protocol.block.command() == CMD_COPY) {
            requested = true;
            commands::handle_copy_request(b.ctx, b.protocol.block);
            return;
          }
        }
      });
  ASSERT_TRUE(requested);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(file_facts(a.fs, "C:\\SRC\\R" + std::to_string(i) + ".TXT")->content,
              pattern_bytes(500, i));
  EXPECT_EQ(b.pending_operation, 0);
}

}  // namespace
}  // namespace crv::link

namespace crv::link {
namespace {

// Both sides are stuck on a cut cable, and b's user gives up first. Esc there has to end b's part
// at once, with no summary, while a goes on until its own second report.
TEST_F(RemoteCopy, EscOnTheTargetDuringATimeOutReportLeavesTheCopyThereAtOnce) {
  ASSERT_TRUE(make_file(a.fs, "C:\\SRC\\BIG.DAT", pattern_bytes(100000)));
  exchange_listings();
  a.tag(Half::kLeft, "BIG.DAT");
  for (auto* c : {&a, &b}) c->driver.disable_seven_wire();  // every byte through the UART
  std::atomic<int> sent{0};
  fault_a = [&](uint8_t byte) -> std::optional<uint8_t> {
    if (++sent > 20000) return std::nullopt;  // cut in the first piece
    return byte;
  };
  // Esc at b's first time-out report; a's user presses it only at a's second.
  b.keyboard.push_when(
      {0x1B, 0x01}, [&] { return b.screen_text().find("Timeout error # 1") != std::string::npos; });
  a.keyboard.push_when(
      {0x1B, 0x01}, [&] { return a.screen_text().find("Timeout error # 2") != std::string::npos; });
  bool served = false;
  run_both([&] { commands::copy_tagged(a.ctx); }, [&] { served = serve_one_copy(b); });
  ASSERT_TRUE(served);
  EXPECT_EQ(b.state.copy_aborted, commands::kAbortedByTargetUser);
  EXPECT_TRUE(b.model.listing_changed);
  EXPECT_EQ(b.screen_text().find("File(s) Containing"), std::string::npos);  // no summary there
  EXPECT_FALSE(file_facts(b.fs, "C:\\DST\\BIG.DAT"));
  EXPECT_EQ(temp_files(b.c_tree), 0u);
  const std::string text = a.screen_text();
  EXPECT_NE(text.find("Timeout error # "), std::string::npos) << text;
  EXPECT_NE(text.find("Copy aborted..."), std::string::npos) << text;
  EXPECT_FALSE(a.model.listing.has_listing(Half::kRight));
}

}  // namespace
}  // namespace crv::link

namespace crv::link {
namespace {

// The target side has the whole piece but its last ACK never reaches the
// sender, which then sends the piece again.
TEST_F(RemoteCopy, APieceSentAgainAfterALostAckIsNotWrittenTwice) {
  // More than twice the fixture's 8000, as this copy has to get through the lost ACK and the
  // repeated piece and still finish.
  a.ctx.limits = {20000, 20000};
  b.ctx.limits = {20000, 20000};
  const std::string data = pattern_bytes(200000);
  ASSERT_TRUE(make_file(a.fs, "C:\\SRC\\BIG.DAT", data));
  exchange_listings();
  a.tag(Half::kLeft, "BIG.DAT");
  for (auto* c : {&a, &b}) c->driver.disable_seven_wire();
  // The ACK that ends the second piece (b's transfer total has reached two
  // pieces) is lost; the fault runs on b's own thread.
  std::atomic<int> acks{0};
  // `&&` stops early, so only ACKs sent at or past 131070 bytes are counted. Testing for exactly 2
  // drops a single ACK; the third and later ones pass, and the repeated piece can be confirmed.
  fault_b = [&](uint8_t byte) -> std::optional<uint8_t> {
    // The first ACK at that total is the one for the piece's second-last
    // chunk, sent as its last chunk starts; the second ends the piece.
    if (byte == kAck && b.protocol.transfer_total >= 2 * 65535 && ++acks == 2) return std::nullopt;
    return byte;
  };
  bool served = false;
  run_both([&] { commands::copy_tagged(a.ctx); }, [&] { served = serve_one_copy(b); });
  ASSERT_TRUE(served);
  // Without this check the test would also pass on an undisturbed copy.
  EXPECT_GE(acks.load(), 2) << "the fault never struck";
  auto got = file_facts(b.fs, "C:\\DST\\BIG.DAT");
  ASSERT_TRUE(got) << a.screen_text() << b.screen_text();
  // The file takes four pieces, 3 * 65535 + 3395. Had the repeated piece been written twice, the
  // size would be 265535.
  EXPECT_EQ(got->content.size(), data.size());
  EXPECT_EQ(got->content, data);
  EXPECT_NE(a.screen_text().find("Copy complete."), std::string::npos) << a.screen_text();
}

}  // namespace
}  // namespace crv::link
