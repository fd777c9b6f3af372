/*
 * Tests the start of the program up to the main loop: switches and batch names in the command
 * tail, the memory check, the bootstrap image and the return to the first directory. The fixture
 * builds a computer on a temporary directory tree that serves as its drives, with a process whose
 * answers the tests choose. An empty result from startup means that the program may go on to
 * main_loop; a number is the exit code of a run that ended there, with its message on the screen.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/host_dos_fs.h"
#include "platform/temp_tree.h"
#include "shell/computer_fixture.h"
#include "shell/main_loop.h"

namespace crv::shell {
namespace {

// A process whose command tail, memory and program path a test sets.
class TailProcess final : public platform::Process {
 public:
  std::string tail;
  // 0xA000 paragraphs of 16 bytes are 640 KB, the full conventional memory of a PC.
  uint32_t paragraphs = 0xA000;
  platform::DosVersion version() const override { return {5, 0}; }
  // The date separator "." differs from the "-" seen in other dates, so a test can tell that it
  // came from the country information.
  platform::CountryInfo country() const override { return {platform::DateOrder::kDayMonthYear, '.', ':'}; }
  char switch_char() const override { return '-'; }
  std::vector<uint8_t> environment_block() const override {
    // The program path places the program in the root of C:, where the fixture writes CRV.EXE and
    // the batch files.
    return test::EnvProcess::block({"PATH=C:\\"}, "C:\\CRV.EXE");
  }
  std::optional<std::string> get_env(std::string_view) const override { return std::nullopt; }
  std::string command_tail() const override { return tail; }
  uint32_t available_paragraphs() const override { return paragraphs; }
  std::optional<int> run_program(std::string_view, std::string_view) override { return std::nullopt; }
};

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    tree.write("CRV.EXE", "program");
    tree.make_dir("work");
  }
  // Moves to C:\WORK first, so that the start-up directory and the program directory differ. The
  // tail has to be set before startup reads it.
  std::optional<int> start(const std::string& tail) {
    process.tail = tail;
    fs.change_dir("C:\\WORK");
    bind_shell_handlers(computer);
    return startup(computer, input, &batch);
  }
  std::string row(int r, int from, int to) const {
    std::string s;
    for (int col = from; col < to; ++col) s.push_back(static_cast<char>(screen.cell(r, col).ch));
    return s;
  }
  // Builds a batch file as two magic bytes, a batch record left at zero and the encoded settings,
  // which therefore begin at offset 2 + kBatchRecordSize. The caller picks the magic bytes, to
  // make a good or a bad file, and a highlight colour to recognise the settings by.
  void write_batch(const std::string& name, std::array<uint8_t, 2> magic, uint8_t hilight) {
    std::string bytes(2 + kBatchRecordSize + records::kSettingsRecordSize, '\0');
    bytes[0] = static_cast<char>(magic[0]);
    bytes[1] = static_cast<char>(magic[1]);
    records::SettingsRecord s = records::factory_settings();
    s.hilight_color = hilight;
    s.right_window_local = records::kYes;
    const records::SettingsBytes enc = records::encode_settings(s);
    for (size_t i = 0; i < enc.size(); ++i) bytes[2 + kBatchRecordSize + i] = static_cast<char>(enc[i]);
    tree.write(name, bytes);
  }

  // The order matters, because members are built in the order they are declared: fs needs the
  // tree, and computer needs all the devices above it.
  test::TempTree tree;
  platform::HostDosFs fs{tree.drives()};
  platform::TextScreen screen;
  platform::NullDisplay display;
  platform::ScriptedKeyboard keyboard;
  platform::ManualClock clock;
  TailProcess process;
  testing::NoPorts ports;
  Computer computer{platform::Host{screen, display, keyboard, clock, fs, process, ports}};
  StartupInput input;
  StartupBatch batch;
};

TEST_F(StartupTest, LocalSwitchStartsWithTheRightWindowLocalAndTheCountrySeparator) {
  tree.write("work/JUG0A13L.BAT", "ECHO OFF");
  EXPECT_EQ(start("-l"), std::nullopt);
  EXPECT_TRUE(computer.right_window_local());
  // Startup removes this file from the start-up directory. Both spellings are tried because the
  // host's file names may be case-sensitive.
  EXPECT_FALSE(tree.exists("work/jug0a13l.bat") || tree.exists("work/JUG0A13L.BAT"));
  EXPECT_EQ(computer.settings.live.copy_date[2], '.');
  EXPECT_EQ(computer.settings.today_date_text[5], '.');
  EXPECT_EQ(computer.shell.startup_directory, "C:\\WORK");
  EXPECT_EQ(row(23, 62, 67), "LOCAL");
}

TEST_F(StartupTest, BatchFilesAreFoundInTheProgramDirectoryOrEndTheRun) {
  struct Case {
    const char* tail;
    const char* file;  // written when not null
    std::array<uint8_t, 2> magic;
    std::optional<int> code;
    const char* text;
  };
  // "verylongname.xyz" is cut to eight characters and its extension replaced, giving VERYLONG.CVB.
  // In the second row A.CVB exists and only the second name fails. The last two rows write the
  // same file, first with a wrong second magic byte, then with the right one.
  const Case cases[] = {
      {"nightly", nullptr, {0, 0}, 1, "Cannot find NIGHTLY.CVB"},
      {"a b", "A.CVB", {0x1A, 0xFF}, 1, "Cannot find B.CVB"},
      {"verylongname.xyz", "VERYLONG.CVB", {0x1A, 0x00}, 2, "Error in Batchfile: VERYLONG.CVB"},
      {"verylongname.xyz", "VERYLONG.CVB", {0x1A, 0xFF}, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    if (c.file) write_batch(c.file, c.magic, 0x0C);
    // A new computer for each row keeps settings and state of one start out of the next, while the
    // screen and the file tree are shared.
    Computer fresh{platform::Host{screen, display, keyboard, clock, fs, process, ports}};
    process.tail = c.tail;
    bind_shell_handlers(fresh);
    EXPECT_EQ(startup(fresh, input, &batch), c.code) << c.tail;
    if (c.text) {
      EXPECT_EQ(row(0, 0, static_cast<int>(std::string(c.text).size())), c.text) << c.tail;
    } else {
      EXPECT_EQ(batch.file_name, "VERYLONG.CVB");
      EXPECT_EQ(fresh.settings.live.hilight_color, 0x0C);  // the batch's settings win
      EXPECT_TRUE(fresh.right_window_local());
    }
  }
}

TEST_F(StartupTest, TooLittleMemoryEndsWithTheFigures) {
  // 0x1000 paragraphs are 64 KB.
  process.paragraphs = 0x1000;
  EXPECT_EQ(start(""), 3);
  EXPECT_EQ(row(0, 0, 32), "Corvane:  Insufficient memory...");
  // Only the start of the line is compared, so the test does not depend on the figures that
  // follow.
  EXPECT_EQ(row(1, 0, 15), "There are only ");
}

TEST_F(StartupTest, ADamagedBootstrapImageEndsTheRun) {
  const std::array<uint8_t, 3> image = {0x90, 0x1A, 0xC3};
  input.bootstrap_image = image;
  // The exit code is the same 3 as for too little memory; the text on row 1 tells the two apart.
  EXPECT_EQ(start(""), 3);
  EXPECT_EQ(row(1, 0, 34), "Premature end of file encountered.");
  EXPECT_EQ(display.beeps, 1);
}

TEST_F(StartupTest, QuitGoesBackToTheStartUpDirectory) {
  ASSERT_EQ(start("-l"), std::nullopt);
  // Leaves C:\WORK after the start, so that only main_loop can have brought the directory back.
  fs.change_dir("C:\\");
  keyboard.push({'q', 0x10});
  keyboard.push({'y', 0x15});
  EXPECT_EQ(main_loop(computer), 0);
  // Drive 0 means the current drive in DOS, and the path comes without drive letter or leading
  // backslash.
  EXPECT_EQ(fs.current_dir(0), std::optional<std::string>("WORK"));
}

}  // namespace
}  // namespace crv::shell
