// The remote installer end to end with the real bootstrap image: this
// computer's COM1 is a TCP line to the simulated DOS console, and when the
// console runs JUG0A13 it starts the image it received in a headless DOSBox
// whose COM1 joins the same line over loopback TCP.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dosbox_session.h"
#include "install/boot_line.h"
#include "install/bootstrap_peer.h"
#include "install/installer.h"
#include "installer_rig.h"
#include "platform/tcp_serial.h"

namespace crv::install {
namespace {

namespace fs = std::filesystem;
using platform::TcpLine;
using platform::TcpLineState;
using platform::TcpSerial;
using testing::BootContext;
using testing::ConsoleSetup;
using testing::DosboxJob;
using testing::DosboxSession;
using testing::InstallerRig;
using testing::key;
using testing::RigOptions;

constexpr auto kConnectWait = std::chrono::seconds(20);
constexpr auto kBootstrapRun = std::chrono::seconds(90);
constexpr int kExitWaitMs = 30000;

std::shared_ptr<TcpLine> loopback_listener() {
  std::string error;
  auto line = TcpLine::open({.listen = true, .host = "127.0.0.1", .port = 0}, error);
  EXPECT_TRUE(line) << error;
  return line;
}

// JUG0A13 on the simulated console: DOSBox runs the received image from the
// console's directory, its COM1 a TCP client of `dosbox_line`; the console
// passes bytes both ways until the bootstrap's last "D" (then DOS reads its
// console again) or until DOSBox hangs up.
//
// DOSBox takes a while to start, more so on a busy host, where a real DOS
// would start the program at once. So DOSBox is started as soon as the image
// has been copied. What the bootstrap says before JUG0A13 is typed waits in
// the line and is passed on when it is.
struct DosboxBootstrap {
  DosboxSession session;
  std::shared_ptr<TcpLine> dosbox_line = loopback_listener();
  bool started = false;
  bool connected = false;
  bool saw_done = false;

  void start(const fs::path& dir) {
    if (started) return;
    DosboxJob job;
    job.serial = {"nullmodem server:127.0.0.1 port:" + std::to_string(dosbox_line->bound_port()) +
                  " transparent:1 rxdelay:5000 txdelay:1"};
    job.autoexec = {"mount c " + dir.string(), "c:", "JUG0A13"};
    started = session.start(job);
  }

  void after_copy(const fs::path& file) {
    if (file.filename() == "JUG0A13.COM" && fs::file_size(file) > 0) start(file.parent_path());
  }

  void run(BootContext& ctx) {
    start(ctx.dir);
    if (!started) return;
    TcpSerial dosbox(dosbox_line);
    const auto start = std::chrono::steady_clock::now();
    while (dosbox_line->state() != TcpLineState::kConnected) {
      if (ctx.stop || std::chrono::steady_clock::now() - start > kConnectWait) return;
      dosbox_line->service(10'000);
    }
    connected = true;
    while (!ctx.stop && std::chrono::steady_clock::now() - start < kBootstrapRun) {
      bool moved = false;
      while (ctx.line.data_ready()) {
        dosbox.write_byte(*ctx.line.read_byte());
        moved = true;
      }
      while (dosbox.data_ready()) {
        const uint8_t b = *dosbox.read_byte();
        ctx.line.write_byte(b);
        moved = true;
        if (b == boot_byte::kGoOn) saw_done = true;
      }
      if (saw_done || dosbox_line->state() != TcpLineState::kConnected) return;
      if (!moved) {
        ctx.line.wait_event(ctx.line.read_modem_status(), 500);
        dosbox.wait_event(0, 500);
      }
    }
  }
};

class InstallerInDosbox : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = DosboxSession::unavailable_reason();
    if (!why.empty()) GTEST_SKIP() << "Installer DOSBox test skipped: " << why;
  }
};

TEST_F(InstallerInDosbox, RealBootstrapReceivesCrvExeWithItsSettingsAdjusted) {
  std::shared_ptr<TcpLine> console_line = loopback_listener();
  ASSERT_TRUE(console_line);
  TcpSerial console_device(console_line);
  RigOptions o;
  o.com1 = "tcp:127.0.0.1:" + std::to_string(console_line->bound_port());
  o.far_end.clear();
  InstallerRig rig(o);
  auto dosbox = std::make_shared<DosboxBootstrap>();
  ConsoleSetup setup;
  setup.bootstrap = [dosbox](BootContext& ctx) { dosbox->run(ctx); };
  setup.after_copy = [dosbox](const fs::path& file) { dosbox->after_copy(file); };
  rig.start_console(setup, &console_device);

  EXPECT_TRUE(rig.install({key('1'), key(' '), key('x')}));
  EXPECT_TRUE(dosbox->connected) << "DOSBox did not connect";
  EXPECT_TRUE(dosbox->saw_done) << "the bootstrap did not report the batch file";
  EXPECT_TRUE(dosbox->session.wait_exit(kExitWaitMs)) << "the bootstrap did not end";

  const testing::ConsoleRecord r = rig.console->record();
  EXPECT_TRUE(r.bootstrap_ran);
  EXPECT_TRUE(r.console_returned);
  EXPECT_TRUE(r.program_started);
  // Byte-identical but for the settings block, which now describes this link.
  testing::expect_sent_program(rig, 0, kSpeed115200);
  const std::vector<uint8_t> bat = testing::file_bytes(rig.remote_file("JUG0A13L.BAT"));
  EXPECT_EQ(std::string(bat.begin(), bat.end()), "ECHO OFF\r\nCTTY CON\r\nCRV.EXE");
  EXPECT_FALSE(fs::exists(rig.remote_file("JUG0A13.COM"))) << "the bootstrap must delete itself";
  EXPECT_TRUE(rig.display.showed(15, 49, " BAUD: 115200 "));
  EXPECT_TRUE(rig.display.showed(19, 2, "Corvane on REMOTE computer and running..."));
  EXPECT_EQ(rig.computer.settings.live.baud_index, kSpeed115200);
}

}  // namespace
}  // namespace crv::install
