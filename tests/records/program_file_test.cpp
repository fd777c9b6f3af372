/*
 * Checks how a settings block embedded in an executable is encoded, located and carried over when
 * the program file is installed or refreshed. The install tests mostly build their executables
 * with image(), write them with spit() and call install_program_file() on the two paths. They then
 * look at both the returned status and the bytes on disk, since either could be wrong alone. Two
 * tests use real executables in place of built ones.
 */
#include "records/program_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "settings_fakes.h"

namespace crv::records {
namespace {

std::vector<uint8_t> marker() {
  auto m = settings_marker();
  return {m.begin(), m.end()};
}

// An executable image: `lead` filler bytes, the marker, the block, a tail.
std::vector<uint8_t> image(size_t lead, uint8_t fill, const SettingsBlock& block,
                           size_t tail = 100) {
  std::vector<uint8_t> b(lead, fill);
  auto m = marker();
  b.insert(b.end(), m.begin(), m.end());
  // The block follows the marker with no gap, so it starts at lead + kSettingsMarkerSize; the
  // offsets expected in MarkerSearch rest on that.
  auto blk = encode_settings_block(block);
  b.insert(b.end(), blk.begin(), blk.end());
  b.insert(b.end(), tail, static_cast<uint8_t>(fill + 1));
  return b;
}

// In one read: the running test program is some 350 MB in the sanitizer
// build, which byte by byte takes half a minute on a busy machine.
std::vector<uint8_t> slurp(const std::string& path) {
  // Opening at the end makes tellg() give the size. For a file that cannot be opened it gives -1,
  // which is clamped to 0, so a missing file reads as an empty vector.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void spit(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Differs from the built-in block, which has 03F8 as its address, so a test can tell which of the
// two survived. The values have to be in range, since decoding replaces bad ones and the round
// trip below would fail.
SettingsBlock saved_block() {
  SettingsBlock b;
  b.record = factory_settings();
  b.record.port = 4;
  b.record.hilight_color = 0x0E;
  b.port_address = {'0', '2', 'E', '8'};
  return b;
}

TEST(ProgramFile, BlockLayoutAndBuiltInInitialValues) {
  SettingsBlockBytes b = encode_settings_block(built_in_settings_block());
  SettingsBytes initial = encode_settings(initial_settings());
  EXPECT_TRUE(std::equal(initial.begin(), initial.end(), b.begin()));
  // The record takes the first 30 bytes and the port address the last four, as text without a
  // terminator.
  EXPECT_EQ(std::string(b.begin() + 30, b.end()), "03F8");
  EXPECT_EQ(built_in_settings_block(), SettingsBlock{});

  SettingsBlock s = saved_block();
  EXPECT_EQ(decode_settings_block(encode_settings_block(s)), s);
}

TEST(ProgramFile, MarkerSearch) {
  const SettingsBlock s = saved_block();
  std::vector<uint8_t> one = image(7, 0x90, s);
  EXPECT_EQ(find_settings_block(one), 7 + kSettingsMarkerSize);
  EXPECT_EQ(find_settings_block(image(0, 0x90, s, 0)), kSettingsMarkerSize);

  // With two markers there is no telling which block is live, so the search must give nothing
  // rather than the first hit.
  std::vector<uint8_t> two = one;
  auto again = image(3, 0x90, s);
  two.insert(two.end(), again.begin(), again.end());
  EXPECT_EQ(find_settings_block(two), std::nullopt);

  std::vector<uint8_t> cut = image(5, 0x90, s, 0);
  cut.resize(cut.size() - 1);  // the block does not fit any more
  EXPECT_EQ(find_settings_block(cut), std::nullopt);

  std::vector<uint8_t> partial = one;
  partial[7 + kSettingsMarkerSize - 1] ^= 0xFF;  // the last marker byte differs
  EXPECT_EQ(find_settings_block(partial), std::nullopt);
  EXPECT_EQ(find_settings_block({}), std::nullopt);
}

TEST(ProgramFile, OurExecutablesCarryTheMarkerExactlyOnce) {
  platform::PosixHostFiles files;
  auto self = files.self_executable();
  ASSERT_TRUE(self);
  for (const std::string& path : {*self, std::string(CRV_BINARY)}) {
    auto block = read_program_block(files, path);
    ASSERT_TRUE(block) << path;
    EXPECT_EQ(*block, built_in_settings_block()) << path;
  }
}

// Each test gets a fresh directory. exe and program are only paths until a test writes them, and
// tmp has to be declared first because both are initialised from it.
class InstallTest : public ::testing::Test {
 protected:
  test::TempDir tmp;
  platform::PosixHostFiles files;
  std::string exe = tmp.str("crv");
  std::string program = tmp.str("CRV.EXE");
};

TEST_F(InstallTest, FirstStartCopiesThenKeeps) {
  auto build1 = image(1000, 0x11, SettingsBlock{});
  spit(exe, build1);

  ProgramFileStatus st = install_program_file(files, exe, program);
  EXPECT_EQ(st.action, ProgramFileAction::kCopied);
  EXPECT_EQ(slurp(program), build1);
  EXPECT_TRUE(st.block_from_file);
  EXPECT_EQ(st.block, SettingsBlock{});
  // spit() creates exe without an execute bit, so the bit found here was set by the install and
  // not copied from the source.
  auto perms = std::filesystem::status(program).permissions();
  EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);

  auto before = std::filesystem::last_write_time(program);
  st = install_program_file(files, exe, program);
  EXPECT_EQ(st.action, ProgramFileAction::kKept);
  EXPECT_EQ(std::filesystem::last_write_time(program), before);
}

TEST_F(InstallTest, SavedSettingsOnlyAreKeptNotRewritten) {
  spit(exe, image(1000, 0x11, SettingsBlock{}));
  // The files differ only inside the block, so the comparison of builds has to leave those bytes
  // out; otherwise every save would look like a new build.
  spit(program, image(1000, 0x11, saved_block()));  // same build, other settings
  ProgramFileStatus st = install_program_file(files, exe, program);
  EXPECT_EQ(st.action, ProgramFileAction::kKept);
  EXPECT_EQ(st.block, saved_block());
}

TEST_F(InstallTest, NewerBuildRefreshesKeepingTheSavedBlock) {
  spit(program, image(1000, 0x11, saved_block()));
  auto build2 = image(2345, 0x22, SettingsBlock{}, 777);  // block at another offset
  spit(exe, build2);

  ProgramFileStatus st = install_program_file(files, exe, program);
  EXPECT_EQ(st.action, ProgramFileAction::kRefreshed);
  EXPECT_EQ(st.block, saved_block());
  // The new build with the old block put in at the new offset: it moves from 1000 to 2345 bytes of
  // lead, plus the marker size each time.
  auto expected = image(2345, 0x22, saved_block(), 777);
  EXPECT_EQ(slurp(program), expected);
  // No temporary files are left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 2);
}

TEST_F(InstallTest, AFileThatIsNoProgramFileIsReplaced) {
  spit(program, std::vector<uint8_t>(500, 0x55));
  auto build1 = image(10, 0x11, SettingsBlock{});
  spit(exe, build1);
  ProgramFileStatus st = install_program_file(files, exe, program);
  EXPECT_EQ(st.action, ProgramFileAction::kReplaced);
  EXPECT_EQ(slurp(program), build1);
}

TEST_F(InstallTest, UnreadableExecutableFallsBack) {
  ProgramFileStatus st = install_program_file(files, tmp.str("missing"), program);
  EXPECT_EQ(st.action, ProgramFileAction::kFailed);
  EXPECT_FALSE(st.block_from_file);
  EXPECT_EQ(st.block, built_in_settings_block());
  EXPECT_FALSE(std::filesystem::exists(program));

  // An existing program file still supplies its saved block.
  spit(program, image(64, 0x33, saved_block()));
  // The action tells about the install and block_from_file about the source of the block, so a
  // failed install can still deliver saved settings.
  st = install_program_file(files, tmp.str("missing"), program);
  EXPECT_EQ(st.action, ProgramFileAction::kFailed);
  EXPECT_TRUE(st.block_from_file);
  EXPECT_EQ(st.block, saved_block());
}

TEST_F(InstallTest, TheRunningExecutable) {
  auto self = files.self_executable();
  ASSERT_TRUE(self);
  ProgramFileStatus st = install_program_file(files, *self, program);
  EXPECT_EQ(st.action, ProgramFileAction::kCopied);
  EXPECT_EQ(slurp(program), slurp(*self));
  EXPECT_EQ(install_program_file(files, *self, program).action, ProgramFileAction::kKept);
}

}  // namespace
}  // namespace crv::records
