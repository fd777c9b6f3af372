// The cable file that joins two processes: two ends that open a new cable at
// the same moment both attach to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "platform/cable_test_support.h"
#include "platform/emulated_cable_region.h"

namespace crv::platform {
namespace {

// Requests waiting for a lock on the file with inode `inode`, as the kernel
// lists them.
int lock_waiters(ino_t inode) {
  std::ifstream locks("/proc/locks");
  std::string line;
  int n = 0;
  const std::string id = ":" + std::to_string(inode) + " ";
  while (std::getline(locks, line))
    if (line.find("->") != std::string::npos && line.find(id) != std::string::npos) ++n;
  return n;
}

TEST(CableFileRegion, TwoEndsOpeningANewCableTogetherBothAttach) {
  if (!std::ifstream("/proc/locks")) GTEST_SKIP() << "no /proc/locks to see waiting ends";
  testing::TempDir dir;
  const std::string path = dir.path() + "/race.parallel";
  // The test holds the set-up lock while both ends open the still empty
  // file, so that both find it empty before either has set it up.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  struct stat st {};
  ASSERT_EQ(fstat(fd, &st), 0);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &fl), 0);

  std::unique_ptr<cable::CableRegion> ends[2];
  std::string errors[2];
  std::thread openers[2];
  for (int end = 0; end < 2; ++end)
    openers[end] = std::thread([&, end] { ends[end] = cable::open_file_region(path, end, errors[end]); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (lock_waiters(st.st_ino) < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const bool both_waited = lock_waiters(st.st_ino) >= 2;
  fl.l_type = F_UNLCK;
  fcntl(fd, F_OFD_SETLK, &fl);
  for (std::thread& t : openers) t.join();
  ::close(fd);
  ASSERT_TRUE(both_waited) << "the two ends never waited for the set-up lock";
  EXPECT_TRUE(ends[0]) << errors[0];
  EXPECT_TRUE(ends[1]) << errors[1];
  // One cable: each end sees the other one attached.
  if (ends[0] && ends[1]) {
    EXPECT_TRUE(ends[0]->held(1));
    EXPECT_TRUE(ends[1]->held(0));
  }
}

}  // namespace
}  // namespace crv::platform
