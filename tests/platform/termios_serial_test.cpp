#include "platform/termios_serial.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/cable_test_support.h"

namespace crv::platform {
namespace {

using testing::read_bytes;
using testing::read_within;

// A pseudo-terminal pair: the test plays the other computer on the master.
class Pty {
 public:
  Pty() {
    // O_NOCTTY keeps the terminal from becoming the test's controlling one. The slave can be
    // opened only after grantpt and unlockpt, in that order.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
      throw std::runtime_error("no pseudo-terminal");
    // ptsname returns a buffer that its next call may overwrite, so the path is copied into a
    // string.
    slave_path_ = ptsname(master_);
  }
  // After close_master this closes -1, which fails and touches no other descriptor.
  ~Pty() { close(master_); }
  const std::string& slave_path() const { return slave_path_; }

  void send(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads `count` bytes, waiting at most `timeout_ms` in all.
  std::vector<uint8_t> receive(size_t count, int timeout_ms) {
    std::vector<uint8_t> got;
    // The deadline is set once, so bytes that trickle in cannot stretch the wait beyond
    // timeout_ms.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (got.size() < count) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{master_, POLLIN, 0};
      // A poll that times out or is interrupted goes round again, and the time left decides
      // whether the loop ends. The caller then gets the bytes read so far, which may be fewer than
      // count.
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      uint8_t buf[256];
      // No more than the missing bytes are read, so later ones stay queued for the next call.
      ssize_t n = read(master_, buf, std::min(sizeof(buf), count - got.size()));
      if (n <= 0) break;
      got.insert(got.end(), buf, buf + n);
    }
    return got;
  }
  void close_master() {
    close(master_);
    // The -1 keeps the destructor from closing a number that may have been given to another file
    // by then.
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string slave_path_;
};

// A function that returns a value cannot use ASSERT, so a failed open is recorded here and null is
// returned. Each caller must check for null before using the line.
std::unique_ptr<TermiosSerial> open_or_fail(const std::string& path) {
  std::string error;
  auto serial = TermiosSerial::open(path, error);
  EXPECT_NE(serial, nullptr) << error;
  return serial;
}

// Read through the line's own descriptor: the line is open for one user only.
termios settings_of(const TermiosSerial& serial) {
  termios t{};
  EXPECT_EQ(tcgetattr(serial.fd(), &t), 0);
  return t;
}

TEST(TermiosSerial, OpensRaw8N1WithoutFlowControlAtTheGivenSpeed) {
  Pty pty;
  auto serial = open_or_fail(pty.slave_path());
  ASSERT_NE(serial, nullptr);
  termios t = settings_of(*serial);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));

  struct Case {
    uint32_t baud;
    speed_t code;
  };
  for (Case c : {Case{1200, B1200}, Case{2400, B2400}, Case{4800, B4800}, Case{19200, B19200},
                 Case{38400, B38400}, Case{57600, B57600}, Case{115200, B115200}}) {
    EXPECT_TRUE(serial->set_speed(c.baud)) << c.baud;
    termios now = settings_of(*serial);
    EXPECT_EQ(cfgetospeed(&now), c.code) << c.baud;
    EXPECT_EQ(cfgetispeed(&now), c.code) << c.baud;
  }
  EXPECT_FALSE(serial->set_speed(300));
  EXPECT_FALSE(serial->set_speed(14400));
}

TEST(TermiosSerial, EveryByteValueRoundTripsUnchanged) {
  Pty pty;
  auto serial = open_or_fail(pty.slave_path());
  ASSERT_NE(serial, nullptr);
  std::vector<uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  // In: CR, LF, XON/XOFF, Ctrl-C, DEL and the rest arrive as sent.
  pty.send(all);
  EXPECT_EQ(read_bytes(*serial, all.size(), 1000), all);
  // Nothing may be left over, as would happen if the terminal marked errors and so doubled the
  // byte 0xFF.
  EXPECT_FALSE(serial->data_ready());
  EXPECT_EQ(serial->read_byte(), std::nullopt);
  // Out: no translation either.
  for (uint8_t byte : all) {
    // Each byte gets two seconds, so a transmitter that never empties makes the test fail rather
    // than hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!serial->transmitter_empty() && std::chrono::steady_clock::now() < deadline) {
    }
    serial->write_byte(byte);
  }
  EXPECT_EQ(pty.receive(all.size(), 2000), all);
}

TEST(TermiosSerial, APseudoTerminalIsAThreeWireCable) {
  Pty pty;
  auto serial = open_or_fail(pty.slave_path());
  ASSERT_NE(serial, nullptr);
  EXPECT_FALSE(serial->has_modem_lines());
  serial->write_modem_control(kMcrDtr | kMcrRts);  // ignored
  EXPECT_EQ(serial->read_modem_status(), 0);
  EXPECT_TRUE(serial->transmitter_empty());
  // A caller that believes a line is up sees the difference at once.
  EXPECT_TRUE(serial->wait_event(kMsrCts, 1'000'000));
}

TEST(TermiosSerial, WaitEventBlocksUntilAByteOrTheTimeout) {
  Pty pty;
  auto serial = open_or_fail(pty.slave_path());
  ASSERT_NE(serial, nullptr);
  auto start = std::chrono::steady_clock::now();
  // Times are in microseconds, so this waits 30 ms; the check below allows 5 ms less for rounding.
  // The status passed in is 0, the same as the line's, so no modem change can end the wait.
  EXPECT_FALSE(serial->wait_event(0, 30'000));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));

  // The byte may arrive before or during the wait, and both must end it. The five seconds are only
  // an upper limit.
  std::thread sender([&] { pty.send({0x42}); });
  EXPECT_TRUE(serial->wait_event(0, 5'000'000));
  sender.join();
  EXPECT_EQ(read_within(*serial, 1000), std::optional<uint8_t>(0x42));
}

// Chunks go out in bursts: whatever write_bytes takes arrives whole and in
// order, and a writer whose line is full blocks instead of spinning.
TEST(TermiosSerial, BurstWritesArriveInOrderAndAFullLineBlocks) {
  Pty pty;
  auto serial = open_or_fail(pty.slave_path());
  ASSERT_NE(serial, nullptr);
  ASSERT_TRUE(serial->set_speed(115200));
  std::vector<uint8_t> data(200'000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);

  // Nobody reads yet: the writer fills what the tty buffers, then waits.
  size_t sent = 0;
  double blocked_cpu_ms = 0;
  for (int rounds = 0; rounds < 10000 && sent < data.size(); ++rounds) {
    const size_t n = serial->write_bytes(std::span<const uint8_t>(data).subspan(sent));
    sent += n;
    if (n > 0) continue;
    timespec before{}, after{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    ASSERT_TRUE(serial->wait_transmitter(100'000));
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    blocked_cpu_ms = static_cast<double>(after.tv_sec - before.tv_sec) * 1e3 +
                     static_cast<double>(after.tv_nsec - before.tv_nsec) / 1e6;
    break;
  }
  ASSERT_GT(sent, 0u);
  ASSERT_LT(sent, data.size()) << "the tty took everything at once; nothing to block on";
  EXPECT_LT(blocked_cpu_ms, 30.0);

  // With a reader on the other end, the rest follows.
  std::vector<uint8_t> got;
  std::thread reader([&] { got = pty.receive(data.size(), 20'000); });
  while (sent < data.size()) {
    const size_t n = serial->write_bytes(std::span<const uint8_t>(data).subspan(sent));
    sent += n;
    if (n == 0) serial->wait_transmitter(100'000);
  }
  reader.join();
  EXPECT_EQ(got, data);
}

// The idle loop's wait: on the line and another descriptor (the keyboard's)
// at once, whichever comes first.
TEST(TermiosSerial, WaitsOnTheLineAndAnotherDescriptorTogether) {
  Pty pty;
  auto serial = open_or_fail(pty.slave_path());
  ASSERT_NE(serial, nullptr);
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  using Woken = SerialDevice::Woken;

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(serial->wait_input_or(keys[0], 30'000), Woken::kSlice);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));

  std::thread typist([&] { ASSERT_EQ(write(keys[1], "k", 1), 1); });
  EXPECT_EQ(serial->wait_input_or(keys[0], 5'000'000), Woken::kOther);
  typist.join();
  char k = 0;
  ASSERT_EQ(read(keys[0], &k, 1), 1);

  std::thread sender([&] { pty.send({0x62}); });
  EXPECT_EQ(serial->wait_input_or(keys[0], 5'000'000), Woken::kInput);
  sender.join();
  EXPECT_EQ(read_within(*serial, 1000), std::optional<uint8_t>(0x62));
  close(keys[0]);
  close(keys[1]);
}

TEST(TermiosSerial, AHungUpLineTimesOutWithoutSpinning) {
  Pty pty;
  auto serial = open_or_fail(pty.slave_path());
  ASSERT_NE(serial, nullptr);
  pty.close_master();
  timespec before{}, after{};
  // The thread's processor time is measured, not elapsed time. Poll reports a hung-up line at
  // once, so a loop that merely retried would burn the whole 100 ms, while a sleeping one stays
  // far below 30.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
  EXPECT_FALSE(serial->wait_event(0, 100'000));
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
  double cpu_ms = static_cast<double>(after.tv_sec - before.tv_sec) * 1e3 +
                  static_cast<double>(after.tv_nsec - before.tv_nsec) / 1e6;
  EXPECT_LT(cpu_ms, 30.0);
  EXPECT_FALSE(serial->data_ready());
  serial->write_byte(1);  // goes nowhere, and does not hang
}

TEST(TermiosSerial, OpenFailuresSayWhy) {
  std::string error;
  EXPECT_EQ(TermiosSerial::open("/nonexistent/ttyS9", error), nullptr);
  EXPECT_EQ(error, "no such device /nonexistent/ttyS9");
  error.clear();
  EXPECT_EQ(TermiosSerial::open("/dev/null", error), nullptr);
  EXPECT_NE(error.find("not a serial line"), std::string::npos) << error;
}

// The line is held as other serial programs expect: a lock file in a lock
// directory (a fresh one here, not the host's), and one open at a time.
class SerialLockTest : public ::testing::Test {
 protected:
  std::string lock_path() const { return locks.path() + "/" + lock_file_name(pty.slave_path()); }
  void write_lock(const std::string& text) const {
    const int fd = open(lock_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
  }
  std::string lock_text() const {
    std::string text(32, '\0');
    const int fd = open(lock_path().c_str(), O_RDONLY);
    if (fd < 0) return "(none)";
    const ssize_t n = read(fd, text.data(), text.size());
    close(fd);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
  }
  static std::string hdb(long pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10ld\n", pid);
    return text;
  }
  std::unique_ptr<TermiosSerial> open_line(std::string& error) const {
    return TermiosSerial::open(pty.slave_path(), error, locks.path());
  }

  Pty pty;
  testing::TempDir locks;
};

TEST_F(SerialLockTest, ASecondOpenIsRefusedWithTheHoldersPidUntilTheFirstCloses) {
  std::string error;
  auto first = open_line(error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(lock_file_name(pty.slave_path()).substr(0, 9), "LCK..pts_");
  EXPECT_EQ(lock_text(), hdb(getpid()));

  EXPECT_EQ(open_line(error), nullptr);
  EXPECT_NE(error.find("in use by process " + std::to_string(getpid())), std::string::npos);

  // Without a lock file (another program that makes none) the flock refuses.
  EXPECT_EQ(TermiosSerial::open(pty.slave_path(), error, ""), nullptr);
  EXPECT_EQ(error, "in use by another program");

  first.reset();
  EXPECT_EQ(lock_text(), "(none)") << "the lock is removed on close";
  EXPECT_NE(open_line(error), nullptr) << error;
}

TEST_F(SerialLockTest, AStaleLockIsTakenOverAndALiveOneRefused) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);  // its PID now names no process
  std::string error;
  for (const std::string& stale : {hdb(child), std::string("garbage\n"), std::string()}) {
    write_lock(stale);
    auto line = open_line(error);
    EXPECT_NE(line, nullptr) << "stale lock '" << stale << "': " << error;
    EXPECT_EQ(lock_text(), hdb(getpid()));
  }
  write_lock(hdb(1));  // init never ends
  EXPECT_EQ(open_line(error), nullptr);
  EXPECT_NE(error.find("in use by process 1"), std::string::npos) << error;
  EXPECT_EQ(lock_text(), hdb(1)) << "another's lock is left alone";
}

// A user without access to the device is told which group grants it. As
// root the check runs in a child that became nobody; otherwise the device is
// made unreadable to its owner.
TEST_F(SerialLockTest, NoPermissionNamesTheDevicesGroup) {
  // As root, the device is given to the group a USB serial adapter has.
  if (const group* dialout = getuid() == 0 ? getgrnam("dialout") : nullptr) {
    ASSERT_EQ(chown(pty.slave_path().c_str(), 0, dialout->gr_gid), 0);
  }
  struct stat st {};
  ASSERT_EQ(stat(pty.slave_path().c_str(), &st), 0);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(out[0]);
    if (getuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    } else if (chmod(pty.slave_path().c_str(), 0) != 0) {
      _exit(2);
    }
    std::string error;
    if (TermiosSerial::open(pty.slave_path(), error, "") != nullptr) _exit(3);
    if (write(out[1], error.data(), error.size()) < 0) _exit(4);
    _exit(0);
  }
  close(out[1]);
  std::string error(256, '\0');
  const ssize_t n = read(out[0], error.data(), error.size());
  close(out[0]);
  error.resize(n > 0 ? static_cast<size_t>(n) : 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot drop access";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const group* g = st.st_gid == 0 ? nullptr : getgrgid(st.st_gid);
  // Membership of root's group is no advice to give.
  EXPECT_EQ(error, g ? std::string("Permission denied: add your user to the ") + g->gr_name +
                           " group"
                     : std::string("Permission denied"));
}

}  // namespace
}  // namespace crv::platform
