// The real bootstrap image running in a headless DOSBox, its COM port joined
// over loopback TCP to the installer side of the protocol in this process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dosbox_session.h"
#include "install/boot_line.h"
#include "install/bootstrap_image.h"
#include "install/bootstrap_peer.h"
#include "platform/system_clock.h"
#include "tcp_serial_device.h"

namespace crv::install {
namespace {

namespace fs = std::filesystem;
using testing::Direction;
using testing::DosboxJob;
using testing::DosboxSession;
using testing::find_dos_file;
using testing::read_file;
using testing::TcpListener;
using testing::TcpSerialDevice;
using testing::write_file;

constexpr int kConnectMs = 20000;
constexpr int kRunMs = 60000;
const std::string kBatchText = "ECHO OFF\r\nCTTY CON\r\nCRV.EXE";
// DOSBox keeps its machine's time only roughly when the host is busy (other
// tests run beside these), so a reply may come later than a real UART would
// bring it and a 32 KB block may take far longer than on a cable: the
// installer side waits longer here.
constexpr LineTiming kDosboxTiming{
    .byte_timeout_ms = 200, .drain_quiet_ms = 50, .block_time_factor = 3};

std::vector<uint8_t> program_bytes(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> b(size);
  for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// What the installer side saw.
struct Dialogue {
  PeerResult start = PeerResult::kNotResponding;
  std::optional<uint8_t> agreed;
  PeerResult ask = PeerResult::kNotResponding;
  PeerResult sent = PeerResult::kNotResponding;
  PeerResult done = PeerResult::kNotResponding;
  int chunk_replies = 0;
  int blocks_read = 0;  // blocks after the first: each read once the one before went through
};

class BootstrapInDosbox : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = DosboxSession::unavailable_reason();
    if (!why.empty()) GTEST_SKIP() << "Bootstrap DOSBox tests skipped: " << why;
    ASSERT_TRUE(listener_.ok());
    ASSERT_FALSE(session_.dir().empty());
  }

  std::string nullmodem() const {
    return "nullmodem server:127.0.0.1 port:" + std::to_string(listener_.port()) +
           " transparent:1 rxdelay:5000 txdelay:1";
  }

  // The image as the installer patches it for a program of `size` bytes.
  static std::vector<uint8_t> patched_image(size_t size, uint8_t speed, uint8_t com_index) {
    BootstrapImage image = bootstrap_image_copy();
    set_chunk_size(image, chunk_size_for(static_cast<uint32_t>(size)));
    EXPECT_TRUE(set_file_size_text(image, static_cast<uint32_t>(size)));
    set_wanted_speed(image, speed);
    set_com_index(image, com_index);
    EXPECT_TRUE(set_batch_text(image, kBatchText));
    EXPECT_TRUE(set_program_name(image, "CRV.EXE"));
    clear_working_fields(image);
    EXPECT_TRUE(bootstrap_image_ok(image));
    return std::vector<uint8_t>(image.begin(), image.end());
  }

  // A job that runs JUG0A13 from a host folder mounted as C:.
  DosboxJob folder_job(const fs::path& c, int com = 1) const {
    DosboxJob job;
    job.serial.assign(4, "");
    job.serial[static_cast<size_t>(com - 1)] = nullmodem();
    job.autoexec = {"mount c " + c.string(), "c:", "JUG0A13", "IF ERRORLEVEL 1 ECHO fail>RC.TXT"};
    return job;
  }

  // Starts DOSBox and takes its connection.
  std::unique_ptr<TcpSerialDevice> launch(const DosboxJob& job) {
    if (!session_.start(job)) return nullptr;
    int fd = listener_.accept_within(kConnectMs);
    if (fd < 0) return nullptr;
    return std::make_unique<TcpSerialDevice>(fd);
  }

  // The installer's steps from "JUG0A13" typed to the bootstrap's "D".
  Dialogue install(TcpSerialDevice& device, const std::vector<uint8_t>& program, uint8_t speed) {
    Dialogue d;
    // DOSBox connects before it runs the autoexec; under load its start-up
    // may take longer than the 90 ticks the installer gives a started
    // bootstrap, so the dialogue begins once the first byte is here.
    for (int waited_ms = 0; !device.data_ready() && !device.closed() && waited_ms < kConnectMs;
         waited_ms += 100) {
      device.wait_event(device.read_modem_status(), 100'000);
    }
    BootLine line(device, clock_, kDosboxTiming);
    line.set_speed(kConsoleSpeed);
    BootstrapPeer peer(line);
    uint8_t target = speed;
    d.start = peer.start(target);
    if (d.start != PeerResult::kOk) return d;
    d.agreed = peer.speed_trial(target);
    if (!d.agreed) return d;
    d.ask = peer.ask_for_program();
    if (d.ask == PeerResult::kOk) {
      const size_t first = std::min(program.size(), kBlockSize);
      size_t at = first;
      ProgramReader next = [&](std::span<uint8_t> into) {
        size_t n = std::min(into.size(), program.size() - at);
        std::copy_n(program.begin() + static_cast<std::ptrdiff_t>(at), n, into.begin());
        at += n;
        ++d.blocks_read;
        return n;
      };
      d.sent = peer.send_program(*d.agreed, chunk_size_for(static_cast<uint32_t>(program.size())),
                                 std::span<const uint8_t>(program).first(first), next,
                                 [&] { ++d.chunk_replies; });
      if (d.sent != PeerResult::kOk) return d;
    } else if (d.ask != PeerResult::kAlreadyInstalled) {
      return d;
    }
    d.done = peer.wait_batch_written();
    return d;
  }

  static void expect_batch_file(const fs::path& dir) {
    std::optional<fs::path> bat = find_dos_file(dir, "JUG0A13L.BAT");
    ASSERT_TRUE(bat);
    std::vector<uint8_t> text = read_file(*bat);
    EXPECT_EQ(std::string(text.begin(), text.end()), kBatchText);
  }

  static void expect_ran_clean(const fs::path& dir) {
    EXPECT_FALSE(find_dos_file(dir, "JUG0A13.COM")) << "the bootstrap must delete itself";
    // DOSBox creates the redirection target even when the IF is false.
    std::optional<fs::path> rc = find_dos_file(dir, "RC.TXT");
    EXPECT_TRUE(rc && read_file(*rc).empty()) << "exit code not 0";
  }

  TcpListener listener_;
  DosboxSession session_;
  platform::SystemClock clock_;
};

TEST_F(BootstrapInDosbox, ReceivesTheProgramInBlocksAndWritesTheBatchFile) {
  fs::path c = session_.folder("c");
  std::vector<uint8_t> program = program_bytes(40000, 1);  // two blocks
  write_file(c / "JUG0A13.COM", patched_image(program.size(), kSpeed115200, 0));
  std::unique_ptr<TcpSerialDevice> device = launch(folder_job(c));
  ASSERT_TRUE(device) << "DOSBox did not connect";

  Dialogue d = install(*device, program, kSpeed115200);
  EXPECT_EQ(d.start, PeerResult::kOk);
  EXPECT_EQ(d.agreed, kSpeed115200);
  EXPECT_EQ(d.ask, PeerResult::kOk);
  EXPECT_EQ(d.sent, PeerResult::kOk);
  EXPECT_EQ(d.done, PeerResult::kOk);
  // 800-byte chunks: 32768 then 7232 bytes; more replies only when an
  // attempt was repeated.
  EXPECT_GE(d.chunk_replies, 41 + 10);
  EXPECT_EQ(d.blocks_read, 1);
  ASSERT_TRUE(session_.wait_exit(kRunMs)) << "the bootstrap did not end";

  std::optional<fs::path> crv = find_dos_file(c, "CRV.EXE");
  ASSERT_TRUE(crv);
  EXPECT_TRUE(read_file(*crv) == program) << "CRV.EXE differs from what was sent";
  expect_batch_file(c);
  expect_ran_clean(c);
}

TEST_F(BootstrapInDosbox, RepeatsABlockWhoseChunkSumIsWrong) {
  fs::path c = session_.folder("c");
  std::vector<uint8_t> program = program_bytes(12000, 2);
  write_file(c / "JUG0A13.COM", patched_image(program.size(), kSpeed115200, 0));
  std::unique_ptr<TcpSerialDevice> device = launch(folder_job(c));
  ASSERT_TRUE(device) << "DOSBox did not connect";
  // Spoil one byte in the middle of the first attempt's data.
  int sent = 0;
  device->set_fault([&](Direction dir, uint8_t b, uint32_t) -> std::optional<uint8_t> {
    if (dir == Direction::kToPeer && ++sent == 3000) return static_cast<uint8_t>(b ^ 0x10);
    return b;
  });

  Dialogue d = install(*device, program, kSpeed115200);
  EXPECT_EQ(d.sent, PeerResult::kOk);
  EXPECT_EQ(d.done, PeerResult::kOk);
  EXPECT_GT(d.chunk_replies, 50) << "the spoilt chunk was not refused";
  ASSERT_TRUE(session_.wait_exit(kRunMs));
  std::optional<fs::path> crv = find_dos_file(c, "CRV.EXE");
  ASSERT_TRUE(crv);
  EXPECT_TRUE(read_file(*crv) == program);
  expect_batch_file(c);
}

TEST_F(BootstrapInDosbox, AgreesOnALowerSpeedWhen115200DoesNotCarry) {
  fs::path c = session_.folder("c");
  std::vector<uint8_t> program = program_bytes(6000, 3);
  write_file(c / "JUG0A13.COM", patched_image(program.size(), kSpeed115200, 1));  // COM2
  std::unique_ptr<TcpSerialDevice> device = launch(folder_job(c, 2));
  ASSERT_TRUE(device) << "DOSBox did not connect";
  device->set_fault([](Direction, uint8_t b, uint32_t baud) -> std::optional<uint8_t> {
    return baud > 57600 ? std::optional<uint8_t>(static_cast<uint8_t>(b ^ 0xA5)) : b;
  });

  Dialogue d = install(*device, program, kSpeed115200);
  EXPECT_EQ(d.agreed, kSpeed57600);
  EXPECT_EQ(d.sent, PeerResult::kOk);
  EXPECT_EQ(d.done, PeerResult::kOk);
  ASSERT_TRUE(session_.wait_exit(kRunMs));
  std::optional<fs::path> crv = find_dos_file(c, "CRV.EXE");
  ASSERT_TRUE(crv);
  EXPECT_TRUE(read_file(*crv) == program);
  expect_batch_file(c);
  expect_ran_clean(c);
}

TEST_F(BootstrapInDosbox, EndsWhenNoSpeedCarries) {
  fs::path c = session_.folder("c");
  std::vector<uint8_t> program = program_bytes(6000, 4);
  write_file(c / "JUG0A13.COM", patched_image(program.size(), kSpeed115200, 0));
  std::unique_ptr<TcpSerialDevice> device = launch(folder_job(c));
  ASSERT_TRUE(device) << "DOSBox did not connect";
  device->set_fault([](Direction, uint8_t b, uint32_t baud) -> std::optional<uint8_t> {
    return baud > 2400 ? std::optional<uint8_t>(static_cast<uint8_t>(b ^ 0xA5)) : b;
  });

  Dialogue d = install(*device, program, kSpeed115200);
  EXPECT_EQ(d.start, PeerResult::kOk);
  EXPECT_FALSE(d.agreed);
  // Down to 9600 and no further, then the bootstrap ends by itself.
  ASSERT_TRUE(session_.wait_exit(kRunMs)) << "the bootstrap kept waiting";
  EXPECT_FALSE(find_dos_file(c, "CRV.EXE"));
  EXPECT_FALSE(find_dos_file(c, "JUG0A13L.BAT"));
  expect_ran_clean(c);
}

TEST_F(BootstrapInDosbox, AWriteErrorMidFileDeletesThePartFile) {
  fs::path c = session_.folder("c");
  std::vector<uint8_t> program = program_bytes(80000, 5);  // three blocks
  write_file(c / "JUG0A13.COM", patched_image(program.size(), kSpeed115200, 0));
  DosboxJob job = folder_job(c);
  job.file_size_limit = 40000;  // the first block fits, the second does not
  std::unique_ptr<TcpSerialDevice> device = launch(job);
  ASSERT_TRUE(device) << "DOSBox did not connect";

  Dialogue d = install(*device, program, kSpeed115200);
  EXPECT_EQ(d.ask, PeerResult::kOk);
  EXPECT_EQ(d.sent, PeerResult::kNotResponding);
  // The first two blocks went through (the third was read); the bootstrap
  // failed writing the second and never took the third.
  EXPECT_EQ(d.blocks_read, 2);
  ASSERT_TRUE(session_.wait_exit(kRunMs));
  EXPECT_FALSE(find_dos_file(c, "CRV.EXE")) << "the part file was left behind";
  EXPECT_FALSE(find_dos_file(c, "JUG0A13L.BAT"));
  expect_ran_clean(c);
}

// A 360 KB floppy image, so that DOS reports real free space.
class BootstrapOnSmallDisk : public BootstrapInDosbox {
 protected:
  void SetUp() override {
    BootstrapInDosbox::SetUp();
    if (IsSkipped()) return;
    disk_ = session_.dir() / "disk.img";
    ASSERT_EQ(run("mkfs.fat -C '" + disk_.string() + "' 360"), 0) << "mkfs.fat (dosfstools) failed";
  }

  static int run(const std::string& cmd) {
    return std::system(("MTOOLS_SKIP_CHECK=1 " + cmd + " >/dev/null 2>&1").c_str());
  }

  void put_on_disk(const fs::path& file) {
    ASSERT_EQ(run("mcopy -i '" + disk_.string() + "' '" + file.string() + "' ::"), 0)
        << "mcopy (mtools) failed";
  }

  // The content of a file on the disk, when it is there.
  std::optional<std::vector<uint8_t>> from_disk(const std::string& name) {
    fs::path out = session_.dir() / ("out_" + name);
    if (run("mcopy -n -i '" + disk_.string() + "' ::" + name + " '" + out.string() + "'") != 0) {
      return std::nullopt;
    }
    return read_file(out);
  }

  DosboxJob disk_job() const {
    DosboxJob job;
    job.serial.assign(4, "");
    job.serial[0] = nullmodem();
    job.autoexec = {"imgmount a " + disk_.string() + " -t floppy", "a:"};
    return job;
  }

  fs::path disk_;
};

TEST_F(BootstrapOnSmallDisk, TooLittleRoomAndNoProgramAnswersNoRoom) {
  fs::path staging = session_.folder("staging");
  std::vector<uint8_t> program = program_bytes(400000, 6);  // more than the disk holds
  write_file(staging / "JUG0A13.COM", patched_image(program.size(), kSpeed115200, 0));
  put_on_disk(staging / "JUG0A13.COM");
  DosboxJob job = disk_job();
  job.autoexec.push_back("JUG0A13");
  std::unique_ptr<TcpSerialDevice> device = launch(job);
  ASSERT_TRUE(device) << "DOSBox did not connect";

  Dialogue d = install(*device, program, kSpeed115200);
  EXPECT_EQ(d.start, PeerResult::kNoRoom);
  ASSERT_TRUE(session_.wait_exit(kRunMs));
  EXPECT_FALSE(from_disk("JUG0A13.COM")) << "the bootstrap must delete itself";
  EXPECT_FALSE(from_disk("CRV.EXE"));
  EXPECT_FALSE(from_disk("JUG0A13L.BAT"));
}

TEST_F(BootstrapOnSmallDisk, ProgramOnThePathOnlyGetsTheBatchFile) {
  fs::path staging = session_.folder("staging");
  std::vector<uint8_t> program = program_bytes(400000, 7);
  write_file(staging / "JUG0A13.COM", patched_image(program.size(), kSpeed115200, 0));
  put_on_disk(staging / "JUG0A13.COM");
  fs::path d_drive = session_.folder("d");
  fs::create_directories(d_drive / "BIN");
  write_file(d_drive / "BIN" / "CRV.EXE", program_bytes(100, 8));
  DosboxJob job = disk_job();
  // The second entry lacks its final backslash; the first holds no program.
  job.autoexec.insert(job.autoexec.begin(),
                      {"mount d " + d_drive.string(), "SET PATH=Z:\\;D:\\BIN"});
  job.autoexec.push_back("JUG0A13");
  std::unique_ptr<TcpSerialDevice> device = launch(job);
  ASSERT_TRUE(device) << "DOSBox did not connect";

  Dialogue d = install(*device, program, kSpeed115200);
  EXPECT_EQ(d.start, PeerResult::kOk);
  EXPECT_EQ(d.agreed, kSpeed115200);
  EXPECT_EQ(d.ask, PeerResult::kAlreadyInstalled);
  EXPECT_EQ(d.done, PeerResult::kOk);
  ASSERT_TRUE(session_.wait_exit(kRunMs));
  EXPECT_FALSE(from_disk("CRV.EXE"));
  std::optional<std::vector<uint8_t>> bat = from_disk("JUG0A13L.BAT");
  ASSERT_TRUE(bat);
  EXPECT_EQ(std::string(bat->begin(), bat->end()), kBatchText);
  EXPECT_FALSE(from_disk("JUG0A13.COM"));
}

}  // namespace
}  // namespace crv::install
