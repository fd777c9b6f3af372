// The emulated cable between two processes: ends meet through files in a
// private directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/cable_test_support.h"
#include "platform/emulated_cable.h"

namespace crv::platform {
namespace {

using testing::cable_spec;
using testing::modem_status_after_change;
using testing::read_within;
using testing::TempDir;

// Runs `body` in a child process; its result is the exit code.
pid_t run_child(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

// The child's exit code, or -1 when it did not end within `timeout_ms`
// (it is then killed).
int wait_child(pid_t pid, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Waits until the other end is attached, at most `timeout_ms`.
bool await_peer(CableEndBase& end, uint8_t msr, SerialDevice& dev, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!(end.peer_attached() && dev.read_modem_status() == msr)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    dev.wait_event(dev.read_modem_status(), 20'000);
  }
  return true;
}

TEST(EmulatedCableProcesses, SerialBytesAndModemLinesCrossBetweenProcesses) {
  TempDir dir;
  constexpr int kCount = 300;
  pid_t child = run_child([&] {
    CableHub hub(dir.path());
    std::string error;
    auto b = hub.open_serial(cable_spec("cable:x:B,unpaced"), error);
    if (!b) return 10;
    b->write_modem_control(kMcrRts);  // "here"
    for (int i = 0; i < kCount; ++i) {
      auto byte = read_within(*b, 5000);
      if (!byte) return 11;
      b->write_byte(static_cast<uint8_t>(*byte ^ 0xFF));
    }
    // Answer the last step with DTR as well, then wait for A to drop RTS.
    b->write_modem_control(kMcrRts | kMcrDtr);
    return modem_status_after_change(*b, kMsrCts, 5000) == 0 ? 0 : 12;
  });
  ASSERT_GT(child, 0);
  CableHub hub(dir.path());
  std::string error;
  auto a = hub.open_serial(cable_spec("cable:x:A,unpaced"), error);
  ASSERT_NE(a, nullptr) << error;
  ASSERT_TRUE(await_peer(*a, kMsrCts, *a, 5000));
  a->write_modem_control(kMcrRts);
  int good = 0;
  for (int i = 0; i < kCount; ++i) {
    a->write_byte(static_cast<uint8_t>(i));
    auto reply = read_within(*a, 5000);
    if (!reply) break;
    good += *reply == static_cast<uint8_t>(i ^ 0xFF);
  }
  EXPECT_EQ(good, kCount);
  EXPECT_EQ(modem_status_after_change(*a, kMsrCts, 5000), kMsrCts | kMsrDsr);
  a->write_modem_control(0);
  EXPECT_EQ(wait_child(child, 10000), 0);
}

TEST(EmulatedCableProcesses, AnEndThatDiesReadsIdleAndCanBeTakenAgain) {
  TempDir dir;
  pid_t child = run_child([&] {
    CableHub hub(dir.path());
    std::string error;
    auto b = hub.open_serial(cable_spec("cable:y:B,unpaced"), error);
    if (!b) return 10;
    b->write_modem_control(kMcrRts | kMcrDtr);
    // Wait to be killed; give up after a while so a broken test cannot hang.
    modem_status_after_change(*b, 0, 20000);
    return 11;
  });
  ASSERT_GT(child, 0);
  CableHub hub(dir.path());
  std::string error;
  auto a = hub.open_serial(cable_spec("cable:y:A,unpaced"), error);
  ASSERT_NE(a, nullptr) << error;
  ASSERT_TRUE(await_peer(*a, kMsrCts | kMsrDsr, *a, 5000));
  // The other process holds end B.
  EXPECT_EQ(hub.open_serial(cable_spec("cable:y:B"), error), nullptr);
  kill(child, SIGKILL);
  EXPECT_EQ(wait_child(child, 5000), 128 + SIGKILL);
  // Its lines fall idle without it detaching, and the end is free again.
  EXPECT_EQ(modem_status_after_change(*a, kMsrCts | kMsrDsr, 5000), 0);
  EXPECT_FALSE(a->peer_attached());
  auto b = hub.open_serial(cable_spec("cable:y:B,unpaced"), error);
  ASSERT_NE(b, nullptr) << error;
  b->write_byte(0x42);
  EXPECT_EQ(read_within(*a, 1000), std::optional<uint8_t>(0x42));
}

TEST(EmulatedCableProcesses, ParallelLinesCrossBetweenProcesses) {
  TempDir dir;
  pid_t child = run_child([&] {
    CableHub hub(dir.path());
    std::string error;
    auto b = hub.open_parallel(cable_spec("cable:z:B"), error);
    if (!b) return 10;
    // Mirror: present the complement of what A's low nibble shows, strobe on.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    uint8_t status = b->read_status();
    while (((status >> 3) & 0x0F) != 0x05) {
      if (std::chrono::steady_clock::now() > deadline) return 11;
      b->wait_status_change(status, 100'000);
      status = b->read_status();
    }
    b->write_data(0x0A);                           // D4 = 0: A reads bit 7 set
    while (b->read_status() != kStatusFloating) {  // until A is gone
      if (std::chrono::steady_clock::now() > deadline) return 12;
      b->wait_status_change(b->read_status(), 100'000);
    }
    return 0;
  });
  ASSERT_GT(child, 0);
  {
    CableHub hub(dir.path());
    std::string error;
    auto a = hub.open_parallel(cable_spec("cable:z:A"), error);
    ASSERT_NE(a, nullptr) << error;
    a->write_data(0x15);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (a->read_status() != parallel_status_for(0x0A) &&
           std::chrono::steady_clock::now() < deadline)
      a->wait_status_change(a->read_status(), 100'000);
    EXPECT_EQ(a->read_status(), 0xD7);
  }
  EXPECT_EQ(wait_child(child, 10000), 0);
}

TEST(EmulatedCableProcesses, CableFilesArePrivate) {
  TempDir dir;
  CableHub hub(dir.path() + "/cables");
  std::string error;
  auto a = hub.open_serial(cable_spec("cable:w:A"), error);
  ASSERT_NE(a, nullptr) << error;
  struct stat st {};
  ASSERT_EQ(stat((dir.path() + "/cables").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(hub.cable_path("w", "serial").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A directory that is a symbolic link is not used.
  ASSERT_EQ(symlink(dir.path().c_str(), (dir.path() + "/link").c_str()), 0);
  CableHub linked(dir.path() + "/link");
  EXPECT_EQ(linked.open_serial(cable_spec("cable:w:B"), error), nullptr);
}

}  // namespace
}  // namespace crv::platform
