/*
 * Follows the settings through a whole cycle: finding the program file, overwriting the settings
 * block inside it, and loading that block at the next start. SettingsState keeps a live record, a
 * working record and a port address; saving stores the working record and the port, and loading
 * fills the live record. The DOS side runs on an in-memory file system and a made-up environment,
 * so searches, writes and open handles can be checked. One test also passes the file through real
 * host files.
 */
#include "records/settings_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "settings_fakes.h"

namespace crv::records {
namespace {

using test::EnvProcess;
using test::MemoryDosFs;

// A program file image with the settings block after `lead` bytes.
std::vector<uint8_t> program_image(size_t lead, const SettingsBlock& block = {}) {
  std::vector<uint8_t> b;
  // This filler and the 300 bytes after the block vary from byte to byte, so a write that starts
  // early or runs long changes values that the tests compare.
  for (size_t i = 0; i < lead; ++i) b.push_back(static_cast<uint8_t>(i * 7 + 1));
  // The block follows the marker with no gap, so its offset is lead plus the marker size.
  auto m = settings_marker();
  b.insert(b.end(), m.begin(), m.end());
  auto blk = encode_settings_block(block);
  b.insert(b.end(), blk.begin(), blk.end());
  for (size_t i = 0; i < 300; ++i) b.push_back(static_cast<uint8_t>(i ^ 0x5A));
  return b;
}

// The program's own path wins without touching the disk if its file name is CRV.EXE in either case
// and DOS is version 3 or later. Otherwise the start-up directory is probed, then the PATH
// elements in order. If all of them miss, the result is the root of the start-up drive with found
// false.
TEST(LocateProgramFile, TheThreeSteps) {
  struct Case {
    const char* name;
    uint8_t dos_major;
    const char* program;             // the environment block's own path
    const char* path_var;            // PATH=..., or nullptr
    std::vector<const char*> files;  // where CRV.EXE exists
    const char* expect_dir;
    bool expect_found;
    // Full paths in probing order. The search stops at the first hit: once D:\TOOLS\CRV.EXE is
    // found, E:\X is not probed although it holds a copy too.
    std::vector<const char*> expect_searched;
  };
  const Case cases[] = {
      {"own path", 5, "Z:\\CRV.EXE", "C:\\DOS", {}, "Z:\\", true, {}},
      {"own path lower case", 3, "z:\\home\\crv.exe", nullptr, {}, "z:\\home\\", true, {}},
      {"other name, start-up dir",
       5,
       "C:\\BIN\\CORVANE.EXE",
       "C:\\DOS",
       {"C:\\WORK\\CRV.EXE"},
       "C:\\WORK\\",
       true,
       {"C:\\WORK\\CRV.EXE"}},
      {"other name, PATH element ending in a backslash",
       5,
       "C:\\BIN\\CV.EXE",
       "C:\\DOS;D:\\TOOLS\\;E:\\X",
       {"D:\\TOOLS\\CRV.EXE", "E:\\X\\CRV.EXE"},
       "D:\\TOOLS\\",
       true,
       {"C:\\WORK\\CRV.EXE", "C:\\DOS\\CRV.EXE", "D:\\TOOLS\\CRV.EXE"}},
      {"DOS 2 ignores the own path",
       2,
       "Z:\\CRV.EXE",
       "E:\\X",
       {"E:\\X\\CRV.EXE"},
       "E:\\X\\",
       true,
       {"C:\\WORK\\CRV.EXE", "E:\\X\\CRV.EXE"}},
      {"not found: root of the start-up drive",
       5,
       "C:\\BIN\\CV.EXE",
       "C:\\DOS;E:\\",
       {},
       "C:\\",
       false,
       {"C:\\WORK\\CRV.EXE", "C:\\DOS\\CRV.EXE", "E:\\CRV.EXE"}},
      {"no PATH at all", 5, "C:\\BIN\\CV.EXE", nullptr, {}, "C:\\", false, {"C:\\WORK\\CRV.EXE"}},
  };
  for (const Case& c : cases) {
    EnvProcess proc;
    proc.dos.major = c.dos_major;
    std::string path_var = c.path_var ? std::string("PATH=") + c.path_var : "COMSPEC=/bin/sh";
    // PATHX begins with the same letters as PATH. A lookup that compared only the prefix would
    // probe C:\NOT and break the expected search list, most plainly in the case without a PATH.
    proc.env = EnvProcess::block({"COMSPEC=/bin/sh", path_var, "PATHX=C:\\NOT"}, c.program);
    MemoryDosFs fs;
    for (const char* f : c.files) fs.files[f] = {1, 2, 3};

    ProgramFileLocation loc = locate_program_file(proc, fs, "C:\\WORK");
    EXPECT_EQ(loc.path, c.expect_dir) << c.name;
    // The directory ends in a backslash, so its length is the position at which a file name can be
    // appended.
    EXPECT_EQ(loc.name_pos, loc.path.size()) << c.name;
    EXPECT_EQ(loc.found, c.expect_found) << c.name;
    EXPECT_EQ(fs.searched,
              std::vector<std::string>(c.expect_searched.begin(), c.expect_searched.end()))
        << c.name;
  }
}

// The single probe must be D:\CRV.EXE, with the root's own backslash serving as the separator. The
// two environment blocks test the limits of the scan: one has nothing after its variables, the
// other stops in the middle of a variable, and reading must end with the vector.
TEST(LocateProgramFile, StartupRootGetsNoSecondBackslashAndEmptyBlocksAreSafe) {
  EnvProcess proc;
  proc.env = {0, 0, 0};  // no variables, no program path
  MemoryDosFs fs;
  // The file has no contents; being present is enough to be found.
  fs.files["D:\\CRV.EXE"] = {};
  ProgramFileLocation loc = locate_program_file(proc, fs, "D:\\");
  EXPECT_TRUE(loc.found);
  EXPECT_EQ(loc.path, "D:\\");
  EXPECT_EQ(fs.searched, std::vector<std::string>{"D:\\CRV.EXE"});

  proc.env = {'A', '=', 'B'};  // cut short: no terminator
  EXPECT_FALSE(locate_program_file(proc, fs, "C:\\").found);
}

// CRV.EXE as Z:\CRV.EXE, the program's own path, and Options to save.
struct SaveWorld {
  // The working record gets a date text of 12.24.99 where the factory record holds 01-31-80, so
  // reading back plain factory settings could not pass for a successful save. The live record is
  // left at its defaults.
  SaveWorld() {
    proc.env = EnvProcess::block({"PATH=C:\\DOS"}, "Z:\\CRV.EXE");
    fs.files["Z:\\CRV.EXE"] = original;
    state.working = factory_settings();
    state.working.sort_by = kSortDate;
    state.working.copy_date = {'1', '2', '.', '2', '4', '.', '9', '9', '\0'};
    state.port_address = {'0', '2', 'F', '8'};
  }
  // Stays untouched as the reference for comparisons after a save. As a member it is initialised
  // before the constructor body copies it into the file system.
  const std::vector<uint8_t> original = program_image(3000);
  EnvProcess proc;
  MemoryDosFs fs;
  SettingsState state;
};

// SaveWorld is separate from the fixture so that the table of failures can build a fresh one for
// each case.
class SaveTest : public ::testing::Test, protected SaveWorld {};

TEST_F(SaveTest, WritesExactlyTheBlockInPlace) {
  // Saving takes the working record; this copy shows that the live one is not changed on the way.
  const SettingsRecord live_before = state.live;
  ASSERT_TRUE(save_settings(state, proc, fs, "C:\\"));
  const std::vector<uint8_t>& now = fs.files["Z:\\CRV.EXE"];
  ASSERT_EQ(now.size(), original.size());
  // One write of exactly the block size means that the rest of the program file is never
  // rewritten, not even with equal bytes.
  EXPECT_EQ(fs.writes, 1);
  EXPECT_EQ(fs.bytes_written, kSettingsBlockSize);
  EXPECT_EQ(fs.open_files(), 0u);
  const size_t at = 3000 + kSettingsMarkerSize;
  for (size_t i = 0; i < now.size(); ++i)
    if (i < at || i >= at + kSettingsBlockSize) {
      ASSERT_EQ(now[i], original[i]) << "byte " << i;
    }
  // "Restart": the block read back from the file is what was saved.
  SettingsBlock back =
      decode_settings_block(std::span<const uint8_t>(now).subspan(*find_settings_block(now)));
  EXPECT_EQ(back.record, state.working);
  EXPECT_EQ(back.port_address, state.port_address);
  EXPECT_EQ(state.live, live_before);
}

// In each case the save must return false, leave all files as they were and close whatever it
// opened. This requires the block to be located before anything is written.
TEST(SaveSettings, FailuresWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(SaveWorld&)> arrange;
  };
  const Case cases[] = {
      {"program file with another name and no CRV.EXE on the way",
       [](SaveWorld& t) { t.proc.env = EnvProcess::block({"PATH=C:\\DOS"}, "Z:\\CORVANE.EXE"); }},
      {"CRV.EXE without a settings block",
       [](SaveWorld& t) { t.fs.files["Z:\\CRV.EXE"].assign(4000, 0x90); }},
      {"CRV.EXE with two markers",
       [](SaveWorld& t) {
         // Appending a second whole image puts two markers in the file. The block's position is
         // then ambiguous, and the save refuses instead of choosing one.
         auto extra = program_image(10);
         t.fs.files["Z:\\CRV.EXE"].insert(t.fs.files["Z:\\CRV.EXE"].end(), extra.begin(),
                                          extra.end());
       }},
      {"the write fails", [](SaveWorld& t) { t.fs.fail_writes = true; }},
  };
  for (const Case& c : cases) {
    SaveWorld t;
    c.arrange(t);
    // Taken after the arrangement, so the case's own changes to the files do not count as changes
    // made by the save.
    const auto before = t.fs.files;
    EXPECT_FALSE(save_settings(t.state, t.proc, t.fs, "C:\\")) << c.name;
    EXPECT_EQ(t.fs.files, before) << c.name;
    EXPECT_EQ(t.fs.open_files(), 0u) << c.name;
  }
}

// Only the result and the open handles are checked here. The contents are not compared, because
// part of the block may already have reached the file.
TEST_F(SaveTest, AShortWriteIsAFailure) {
  fs.short_writes = true;
  EXPECT_FALSE(save_settings(state, proc, fs, "C:\\"));
  EXPECT_EQ(fs.open_files(), 0u);
}

// The built file exe stays as it is, while its copy CRV.EXE receives the settings. The copy's
// bytes are moved into the DOS file system, saved there and moved back before the second
// installation.
TEST_F(SaveTest, SaveThenRestartThroughTheHostProgramFile) {
  test::TempDir tmp;
  platform::PosixHostFiles files;
  const std::string exe = tmp.str("crv"), program = tmp.str("CRV.EXE");
  {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the installation reads the file.
    std::ofstream(exe, std::ios::binary)
        .write(reinterpret_cast<const char*>(original.data()),
               static_cast<std::streamsize>(original.size()));
  }
  ASSERT_EQ(install_program_file(files, exe, program).action, ProgramFileAction::kCopied);

  fs.files["Z:\\CRV.EXE"] = *files.read_file(program);
  ASSERT_TRUE(save_settings(state, proc, fs, "C:\\"));
  ASSERT_TRUE(files.replace_file(program, fs.files["Z:\\CRV.EXE"], true));

  // The next start: same build, so the file is kept and its block is used.
  ProgramFileStatus st = install_program_file(files, exe, program);
  // The two files now differ inside the settings block, yet the copy must be kept; copying exe
  // again would wipe out the saved settings.
  EXPECT_EQ(st.action, ProgramFileAction::kKept);
  SettingsState next;
  load_settings_block(next, st.block);
  EXPECT_EQ(next.live, state.working);
  EXPECT_EQ(next.port_address, state.port_address);
}

TEST(SettingsState, RestoreFactorySettings) {
  SettingsState s;
  s.working.turbo_copy = kYes;
  s.live.turbo_copy = kYes;
  s.port_address = {'0', '2', 'E', '8'};
  restore_factory_settings(s);
  EXPECT_EQ(s.working, factory_settings());
  EXPECT_EQ(s.port_address, kFactoryPortAddress);
  EXPECT_EQ(s.live.turbo_copy, kYes);  // the live record waits until the Options screen is left
}

// From DOS 3 on the country's separator is used. For DOS 2 it follows from the date order: '-' for
// month first, '/' for day first and ':' for year first, whatever the country data says. A mono
// screen replaces the three colours, and the local switch turns on the right window's local flag.
TEST(SettingsState, StartupAdjustments) {
  using platform::DateOrder;
  struct Case {
    bool mono;
    DateOrder order;
    char country_sep;
    uint8_t dos;
    bool local;
    char expect_sep;
  };
  const Case cases[] = {
      {false, DateOrder::kMonthDayYear, '-', 5, false, '-'},
      {true, DateOrder::kDayMonthYear, '.', 5, true, '.'},
      {false, DateOrder::kYearMonthDay, '.', 3, false, '.'},
      {false, DateOrder::kMonthDayYear, '.', 2, false, '-'},
      {true, DateOrder::kDayMonthYear, '.', 2, false, '/'},
      {false, DateOrder::kYearMonthDay, '.', 2, true, ':'},
  };
  for (const Case& c : cases) {
    SettingsState s;
    load_settings_block(s, built_in_settings_block());
    // Today's text has to exist before the adjustments, because they change its separators as well
    // as those of the copy date.
    set_today_date_text(s, 7, 4, 2026);
    apply_startup_adjustments(s, c.mono, {.date_order = c.order, .date_separator = c.country_sep},
                              c.dos, c.local);
    SettingsRecord expect = initial_settings();
    if (c.mono) {
      expect.hilight_color = 0x0F;
      expect.lolight_color = 0x07;
      expect.background_color = 0x00;
    }
    // Positions 2 and 5 hold the separators of an eight-character date: with '.', 01-31-80 becomes
    // 01.31.80.
    expect.copy_date[2] = expect.copy_date[5] = c.expect_sep;
    if (c.local) expect.right_window_local = kYes;
    EXPECT_EQ(s.live, expect) << int(c.dos) << c.country_sep;
    // The digits stay in the order 07, 04, 26 for all three date orders; only the separators
    // differ.
    EXPECT_EQ(std::string(s.today_date_text.data()),
              std::string("07") + c.expect_sep + "04" + c.expect_sep + "26");
    EXPECT_EQ(s.working, initial_settings());  // the working copy is taken later
  }
}

}  // namespace
}  // namespace crv::records
