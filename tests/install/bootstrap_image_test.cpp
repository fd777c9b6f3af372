/*
 * Checks the bootstrap image byte by byte: first as shipped, then after the installer's setters
 * have patched a copy, and last through the CMake script that accepts or refuses an image file.
 * The shipped image is read through a const span, so a test that changes bytes works on its own
 * copy. A rule behind many of the checks is that 0x1A and 0x0D must not occur in the image,
 * shipped or patched.
 */
#include "install/bootstrap_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/le_bytes.h"

namespace crv::install {
namespace {

namespace fs = std::filesystem;
namespace off = boot_offset;

// The text ends at the first zero byte, which lets a whole field be compared with a shorter name:
// 12 bytes at kSelfName come back as the 11 characters of "JUG0A13.COM".
std::string text_at(std::span<const uint8_t> image, size_t at, size_t size) {
  return std::string(get_text(image, at, size));
}

TEST(BootstrapImage, FixedHeader) {
  std::span<const uint8_t> image = bootstrap_image();
  ASSERT_EQ(image.size(), 1730u);
  // A short jump from 0x102 lands on the code at 0x175.
  EXPECT_EQ(image[off::kJump], 0xEB);
  // The displacement counts from the end of the two-byte jump, so it has to be 0x175 - 0x102 =
  // 0x73.
  EXPECT_EQ(kImageLoadOffset + 2 + image[off::kJump + 1], kImageLoadOffset + off::kCode);
  EXPECT_EQ(image[2], 0x90);
  EXPECT_EQ(image[3], 0x90);
  EXPECT_EQ(get_u16le(image, off::kChunkSize), 2000);
  EXPECT_EQ(text_at(image, off::kSelfName, 12), "JUG0A13.COM");
  EXPECT_EQ(text_at(image, off::kBatchName, 13), "JUG0A13L.BAT");
  EXPECT_EQ(text_at(image, off::kProgramName, kProgramNameField), "CRV.EXE");
  EXPECT_EQ(image[off::kConsoleSpeed], 1);
  // A form feed stands where the batch file has a carriage return, since 0x0D may not appear in
  // the image.
  EXPECT_EQ(text_at(image, off::kBatchText, kBatchTextField),
            "ECHO OFF\x0c\nCTTY CON\x0c\nCRV.EXE");
  // Working fields travel as zero.
  for (size_t at :
       {off::kSavedTimer, off::kBlockLeft, off::kChunkSum, off::kSizeHigh, off::kSizeLow,
        off::kFileHandle, off::kBufferOffset, off::kTimingConstant, off::kCalibrationStart,
        off::kCountdowns, off::kCountdowns + 2, off::kCountdowns + 4}) {
    EXPECT_EQ(get_u16le(image, at), 0) << "offset " << at;
  }
}

TEST(BootstrapImage, TablesWhereTheInstallerLooksForThem) {
  std::span<const uint8_t> image = bootstrap_image();
  const uint16_t bases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(get_u16le(image, off::kComBases + 2 * i), bases[i]);
  // On the PC UART's 115200 base rate, divisor 0x60 (96) gives 1200 baud, 0x0C gives 9600 and 1
  // gives 115200.
  const uint8_t divisors[] = {0x60, 0x30, 0x18, 0x0C, 6, 3, 2, 1};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(image[off::kDivisors + i], divisors[i]);
  EXPECT_EQ(image[off::kComIndex], 0);
  EXPECT_EQ(
      std::string(image.begin() + off::kPortAddressText, image.begin() + off::kPortAddressText + 4),
      "03F8");
}

TEST(BootstrapImage, TravelsAsText) {
  EXPECT_TRUE(bootstrap_image_ok(bootstrap_image()));
  EXPECT_TRUE(bootstrap_image_free_of_eof(bootstrap_image()));

  BootstrapImage eof = bootstrap_image_copy();
  eof[900] = 0x1A;
  EXPECT_FALSE(bootstrap_image_ok(eof));
  EXPECT_FALSE(bootstrap_image_free_of_eof(eof));

  BootstrapImage cr = bootstrap_image_copy();
  // The very last byte is changed so that a scan stopping one short would be caught.
  cr[kBootstrapImageSize - 1] = 0x0D;
  EXPECT_FALSE(bootstrap_image_ok(cr));
  EXPECT_TRUE(bootstrap_image_free_of_eof(cr));  // start-up only looks for 0x1A
}

TEST(BootstrapImage, ChunkSizeIsAFiftiethAvoidingTextControls) {
  struct Case {
    uint32_t file_size;
    uint16_t chunk;
  };
  // A forbidden low byte costs one, 0x11A becoming 0x119. A forbidden high byte drops the result
  // to 0x19FF or 0x0CFF, because taking one off 0x1A05 would leave 0x1A in place. 70000 cut to 16
  // bits would be 0x1170, so it is held at 0xFFFF instead.
  const Case cases[] = {
      {100000, 2000},
      {50 * 0x11A, 0x119},     // low byte would be 0x1A
      {50 * 0x20D, 0x20C},     // low byte would be 0x0D
      {50 * 0x1A05, 0x19FF},   // high byte would be 0x1A
      {50 * 0x0D40, 0x0CFF},   // high byte would be 0x0D
      {10, 1},                 // never zero
      {50u * 70000u, 0xFFFF},  // kept to 16 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chunk_size_for(c.file_size), c.chunk) << c.file_size;
    BootstrapImage image = bootstrap_image_copy();
    set_chunk_size(image, chunk_size_for(c.file_size));
    EXPECT_TRUE(bootstrap_image_ok(image)) << c.file_size;
  }
}

TEST(BootstrapImage, InstallerPatches) {
  BootstrapImage image = bootstrap_image_copy();
  ASSERT_TRUE(set_file_size_text(image, 123456));
  EXPECT_EQ(text_at(image, off::kSizeText, kSizeTextLength), "123456");
  EXPECT_EQ(image[off::kSizeText + 6], 0);
  // Seven digits are the longest size accepted; the eight of 10000000 are refused below.
  ASSERT_TRUE(set_file_size_text(image, 9999999));
  EXPECT_EQ(text_at(image, off::kSizeText, kSizeTextLength + 1), "9999999");
  EXPECT_FALSE(set_file_size_text(image, 10000000));

  ASSERT_TRUE(set_batch_text(image, "ECHO OFF\r\nCTTY CON\r\nCRV.EXE"));
  EXPECT_EQ(text_at(image, off::kBatchText, kBatchTextField),
            "ECHO OFF\x0c\nCTTY CON\x0c\nCRV.EXE");
  EXPECT_FALSE(set_batch_text(image, std::string(kBatchTextField, 'x')));
  ASSERT_TRUE(set_program_name(image, "NEW.EXE"));
  EXPECT_EQ(text_at(image, off::kProgramName, kProgramNameField), "NEW.EXE");
  EXPECT_EQ(image[off::kProgramName + 7], 0);

  set_wanted_speed(image, 5);
  set_com_index(image, 2);
  EXPECT_EQ(image[off::kWantedSpeed], 5);
  EXPECT_EQ(image[off::kComIndex], 2);
  EXPECT_TRUE(bootstrap_image_ok(image));

  // These fields are zero in the shipped image, so they are filled first; otherwise the zeros
  // below would prove nothing about clear_working_fields.
  put_u16le(image, off::kCountdowns + 2, 77);
  put_u16le(image, off::kTimingConstant, 0x1234);
  put_u16le(image, off::kCalibrationStart, 999);
  put_u16le(image, off::kBufferOffset, 0x826);
  clear_working_fields(image);
  for (size_t at :
       {off::kCountdowns + 2, off::kTimingConstant, off::kCalibrationStart, off::kBufferOffset}) {
    EXPECT_EQ(get_u16le(image, at), 0);
  }
}

// The build step that embeds the image refuses a broken one.
class BootstrapBuildCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run in parallel out of each other's files.
    dir_ = fs::temp_directory_path() /
           ("crv_bootcheck_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the check on `image`; true when it accepted it and wrote the source.
  bool check(const std::vector<uint8_t>& image) {
    fs::path in = dir_ / "JUG0A13.COM";
    fs::path out = dir_ / "bytes.cpp";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    // The -D definitions must come before -P, or the script would not see them.
    std::string cmd = "cmake -DIMAGE='" + in.string() + "' -DOUT='" + out.string() + "' -P '" +
                      std::string(CRV_SOURCE_DIR) + "/cmake/bootstrap.cmake' >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    return rc == 0 && fs::exists(out);
  }

  std::vector<uint8_t> good() const {
    return std::vector<uint8_t>(bootstrap_image().begin(), bootstrap_image().end());
  }

  fs::path dir_;
};

// This is also the control for the rejections below: without a working cmake, check() would return
// false for every image and they would all pass.
TEST_F(BootstrapBuildCheck, AcceptsTheBuiltImage) { EXPECT_TRUE(check(good())); }

TEST_F(BootstrapBuildCheck, RejectsForbiddenBytesSizeAndHeader) {
  std::vector<uint8_t> eof = good();
  eof[1000] = 0x1A;
  EXPECT_FALSE(check(eof));
  std::vector<uint8_t> cr = good();
  cr[0x75] = 0x0D;
  EXPECT_FALSE(check(cr));
  std::vector<uint8_t> longer = good();
  longer.push_back(0x90);
  EXPECT_FALSE(check(longer));
  std::vector<uint8_t> jump = good();
  // One less than the right displacement of 0x73, so the jump would land a byte before the code.
  jump[1] = 0x72;
  EXPECT_FALSE(check(jump));
  std::vector<uint8_t> name = good();
  name[off::kProgramName] = 'X';
  EXPECT_FALSE(check(name));
}

}  // namespace
}  // namespace crv::install
