// Two computers in two processes on the emulated cable: the ends meet
// through the cable files of a private directory.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "cable_pair.h"

namespace crv::link {
namespace {

using testing::Computer;
using testing::one_port_config;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "crv-link-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The child's exit code, or -1 when it did not end within `timeout_ms` (it is
// then killed).
int wait_child(pid_t pid, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> block_for(size_t length) {
  std::vector<uint8_t> v(length);
  std::mt19937 rng(static_cast<uint32_t>(length * 31 + 7));
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

std::vector<size_t> lengths_for(uint16_t chunk) { return {0, 1, chunk, size_t{3} * chunk, 65535}; }

struct ProcessCase {
  bool parallel;
  const char* name;
};

class LinkProcesses : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(LinkProcesses, CommandThenDataBlocksCrossBetweenProcesses) {
  const bool parallel = GetParam().parallel;
  TempDir dir;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other computer: takes the command, then the blocks it announces,
    // answering each with a verdict block (0x00 whole, 0xFF repeat), as the
    // file transfer's step exchange does.
    int failures = 0;
    {
      platform::CableHub cables(dir.path());
      platform::HostPortHub hub(one_port_config(parallel, "cable:proc:B,unpaced"), cables);
      Computer b;
      if (!b.open(hub, parallel ? kPortLpt1 : kPortCom1, parallel, true, 7)) _exit(100);
      if (!testing::listen_for_block(b.protocol, 150)) _exit(101);
      if (b.protocol.block.command() != 0x0B) _exit(102);
      for (size_t length : lengths_for(b.driver.chunk_size)) {
        bool whole = false;
        for (int attempt = 0; attempt < 3 && !whole; ++attempt) {
          std::vector<uint8_t> got(length);
          whole = b.protocol.receive_data(got);
          if (whole && got != block_for(length)) _exit(103);  // accepted damaged
          b.protocol.block.set_command(whole ? 0x00 : 0xFF);
          if (!b.protocol.send_command(LinkGate{.remote_listing_valid = true})) _exit(104);
        }
        failures += !whole;
      }
    }
    _exit(failures);
  }
  int failures = 0;
  {
    platform::CableHub cables(dir.path());
    platform::HostPortHub hub(one_port_config(parallel, "cable:proc:A,unpaced"), cables);
    Computer a;
    ASSERT_TRUE(a.open(hub, parallel ? kPortLpt1 : kPortCom1, parallel, true, 7));
    a.protocol.block.set_command(0x0B);
    // The other process may take a while to start on a busy machine.
    bool announced = false;
    for (int attempt = 0; attempt < 4 && !announced; ++attempt) {
      announced = a.protocol.send_command(LinkGate{.remote_listing_valid = true});
    }
    EXPECT_TRUE(announced);
    for (size_t length : lengths_for(a.driver.chunk_size)) {
      if (!announced) break;
      bool whole = false;
      for (int attempt = 0; attempt < 3 && !whole; ++attempt) {
        a.protocol.send_data(block_for(length));
        whole = testing::listen_for_block(a.protocol, 100) && a.protocol.block.command() == 0x00;
        if (attempt > 0) std::printf("[ link ] block of %zu repeated\n", length);
      }
      failures += !whole;
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(wait_child(child, 60000), 0);
}

INSTANTIATE_TEST_SUITE_P(Cables, LinkProcesses,
                         ::testing::Values(ProcessCase{false, "Serial"},
                                           ProcessCase{true, "Parallel"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace crv::link
