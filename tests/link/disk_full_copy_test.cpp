// A Remote copy into a target disk that fills up, then [P] once space is
// freed: whichever target operation failed (the create, a write, the
// commit), that file is counted nowhere, is where [P] starts, and both
// computers' summaries and reports add up to every file exactly once.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "commands/copy_runs.h"
#include "file_transfer_fixture.h"
#include "filling_disk.h"

namespace crv::link {
namespace {

using commands::testing::file_facts;
using commands::testing::make_file;
using testing::FillingDisk;
using testing::fill_bytes;
using testing::fill_content;
using testing::fill_name;
using testing::fill_summary;
using testing::fill_writes;
using testing::kFillFiles;
using testing::LinkedPair;
using testing::run_both;
using testing::serve_one_copy;
using windows::Half;

// The files of one window batch: the sender sends a batch once it has grown
// to kWindowBatchLimit bytes.
int files_in_first_batch() {
  size_t length = commands::work_list_offset::kEntries + 2;
  int n = 0;
  while (length < commands::kWindowBatchLimit && n < kFillFiles) {
    length += commands::work_entry_offset::kName + fill_name(n).size() + 1;
    ++n;
  }
  return n;
}

struct FullCase {
  const char* name;
  platform::HostOp op;
  int file;   // the file the disk fills on
  int piece;  // kWrite: the piece whose write fails
  // Both computers speak the extension: the target says so at the file's
  // whole-file check.
  bool checked = false;
};

void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

// Target operations of the case's kind before it fails.
long room_before(const FullCase& c) {
  if (c.op != platform::HostOp::kWrite) return c.file;  // one create or commit per file
  return fill_writes(0, c.file) + c.piece;
}

class RemoteCopyDiskFull : public ::testing::TestWithParam<FullCase>, public LinkedPair {
 protected:
  void SetUp() override {
    for (auto* c : {&a, &b}) {
      c->settings.generate_report = records::kYes;
      if (GetParam().checked) {
        c->protocol.ext.peer_version = kExtensionVersion;
        c->protocol.ext.peer_features = kFeaturesSpoken;
      }
    }
    for (int i = 0; i < kFillFiles; ++i)
      ASSERT_TRUE(make_file(a.fs, "C:\\SRC\\" + fill_name(i), fill_content(i)));
    exchange_listings();
    for (int i = 0; i < kFillFiles; ++i) a.tag(Half::kLeft, fill_name(i));
    // Never fires: looks at each screen whenever its keyboard is looked at
    // (at every step exchange and in every time-out report).
    a.keyboard.push_when({0, 0}, [this] { return saw_timeout(a); });
    b.keyboard.push_when({0, 0}, [this] { return saw_timeout(b); });
  }
  bool saw_timeout(testing::LinkedComputer& c) {
    if (c.screen_text().find("Timeout error") != std::string::npos) timeouts = true;
    return false;
  }
  // One copy (or [P]) on a with b serving it; each summary waits for a key,
  // so that it shows the full-disk text.
  void copy(bool resume) {
    for (auto* c : {&a, &b}) {
      c->copy_shell.batch = false;
      c->keyboard.push_char_when_asked(' ');
    }
    bool served = false;
    run_both([&] { resume ? (void)commands::resume_copy(a.ctx) : commands::copy_tagged(a.ctx); },
             [&] { served = serve_one_copy(b); });
    ASSERT_TRUE(served);
  }
  // How often each name was reported copied, on one computer.
  static std::map<std::string, int> reported_copied(const testing::LinkedComputer& c) {
    std::map<std::string, int> n;
    for (const auto& list : c.report.lists)
      for (const auto& [decision, name] : list.entries)
        if (decision == commands::kCopy) ++n[name];
    return n;
  }
  size_t temp_files() const {
    size_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(b.c_tree.root()))
      if (e.path().filename().string().rfind(".~crv", 0) == 0) ++n;
    return n;
  }

  bool timeouts = false;
};

TEST_P(RemoteCopyDiskFull, TheFailedFileIsCountedNowhereAndProceedFinishesEveryFileOnce) {
  const FullCase& c = GetParam();
  FillingDisk disk(c.op);
  disk.fill_after(room_before(c));
  b.fs.set_fault_hook(disk.hook());
  copy(false);

  const std::string failed = fill_name(c.file);
  for (auto* side : {&a, &b}) {
    const std::string text = side->screen_text();
    EXPECT_NE(text.find(fill_summary(0, c.file)), std::string::npos) << text;
    EXPECT_NE(text.find("Target disk full or write error."), std::string::npos) << text;
    EXPECT_EQ(reported_copied(*side).count(failed), 0u);
  }
  for (int i = 0; i < kFillFiles; ++i) {
    const auto got = file_facts(b.fs, "C:\\DST\\" + fill_name(i));
    ASSERT_EQ(got.has_value(), i < c.file) << fill_name(i);
    if (got) {
      EXPECT_EQ(got->content, fill_content(i)) << fill_name(i);
    }
  }
  EXPECT_EQ(temp_files(), 0u);
  ASSERT_NE(a.pending_operation & 0x0F, 0);
  ASSERT_FALSE(a.state.work_list.empty());
  EXPECT_EQ(a.state.work_list.entry(0).name, failed);
  EXPECT_EQ(a.tag_of(Half::kLeft, failed), windows::kTagTagged);
  EXPECT_FALSE(timeouts) << "the full disk was reported through time-outs";

  disk.free_space();
  copy(true);
  for (auto* side : {&a, &b}) {
    const std::string text = side->screen_text();
    EXPECT_NE(text.find(fill_summary(c.file, kFillFiles)), std::string::npos) << text;
    EXPECT_NE(text.find("Copy complete."), std::string::npos) << text;
    ASSERT_EQ(side->report.summaries.size(), 2u);
    EXPECT_EQ(side->report.summaries[0].files_copied + side->report.summaries[1].files_copied,
              kFillFiles);
    EXPECT_EQ(side->report.summaries[0].bytes_copied + side->report.summaries[1].bytes_copied,
              fill_bytes(0, kFillFiles));
    const auto reported = reported_copied(*side);
    EXPECT_EQ(reported.size(), static_cast<size_t>(kFillFiles));
    for (const auto& [name, times] : reported) EXPECT_EQ(times, 1) << name;
  }
  for (int i = 0; i < kFillFiles; ++i) {
    const auto got = file_facts(b.fs, "C:\\DST\\" + fill_name(i));
    ASSERT_TRUE(got) << fill_name(i);
    EXPECT_EQ(got->content, fill_content(i)) << fill_name(i);
  }
  EXPECT_EQ(temp_files(), 0u);
  EXPECT_EQ(a.pending_operation, 0);
  EXPECT_FALSE(timeouts);
}

using platform::HostOp;
INSTANTIATE_TEST_SUITE_P(
    , RemoteCopyDiskFull,
    ::testing::Values(
        FullCase{"WriteOfAOnePieceFile", HostOp::kWrite, 20, 0},
        FullCase{"WriteOfTheLastPieceOfATwoPieceFile", HostOp::kWrite, 30, 1},
        FullCase{"WriteOfTheFirstPieceOfATwoPieceFile", HostOp::kWrite, 30, 0},
        FullCase{"WriteOfTheLastFileOfABatch", HostOp::kWrite, files_in_first_batch() - 1, 0},
        FullCase{"CreateOfTheEmptyFirstFile", HostOp::kOpen, 0, 0},
        FullCase{"CreateOfAFile", HostOp::kOpen, 20, 0},
        FullCase{"CommitOfAFile", HostOp::kSetTimes, 20, 0},
        FullCase{"CheckedWriteOfAOnePieceFile", HostOp::kWrite, 20, 0, true},
        FullCase{"CheckedWriteOfTheLastPieceOfATwoPieceFile", HostOp::kWrite, 30, 1, true},
        FullCase{"CheckedCreateOfAFile", HostOp::kOpen, 20, 0, true},
        FullCase{"CheckedCommitOfAFile", HostOp::kSetTimes, 20, 0, true}),
    [](const ::testing::TestParamInfo<FullCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace crv::link
