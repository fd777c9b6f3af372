#include "platform/ppdev_parallel.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/device_open_error.h"

namespace crv::platform {
namespace {

constexpr uint64_t kFirstSleepUs = 50;
constexpr uint64_t kLongestSleepUs = 2000;

uint64_t now_us() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace

std::unique_ptr<PpdevParallel> PpdevParallel::open(const std::string& path, std::string& error) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    error = device_open_failure(path, errno);
    return nullptr;
  }
  if (ioctl(fd, PPCLAIM) != 0) {
    error = errno == EBUSY ? std::string("in use by another program")
                           : "cannot claim " + path + " as a parallel port: " + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  // The data lines drive the cable.
  int forward = 0;
  ioctl(fd, PPDATADIR, &forward);
  return std::unique_ptr<PpdevParallel>(new PpdevParallel(fd));
}

PpdevParallel::~PpdevParallel() {
  ioctl(fd_, PPRELEASE);
  close(fd_);
}

void PpdevParallel::write_data(uint8_t value) {
  unsigned char v = value;
  ioctl(fd_, PPWDATA, &v);
}

uint8_t PpdevParallel::read_status() {
  unsigned char v = 0;
  // A failed read counts as status 0, so a wait on another value then ends as changed.
  if (ioctl(fd_, PPRSTATUS, &v) != 0) return 0;
  return v;
}

void PpdevParallel::write_control(uint8_t value) {
  unsigned char v = value;
  ioctl(fd_, PPWCONTROL, &v);
}

bool PpdevParallel::wait_status_change(uint8_t status_seen, uint32_t timeout_us) {
  const uint64_t deadline = now_us() + timeout_us;
  uint64_t sleep_us = kFirstSleepUs;
  for (;;) {
    // The status is read before the clock, so a timeout of 0 still samples once and a change
    // during the last sleep is seen.
    if (read_status() != status_seen) return true;
    const uint64_t now = now_us();
    if (now >= deadline) return false;
    // Sleeps run 50, 100, 200, 400, 800, 1600, then 2000 us; the last is cut to the time left.
    const uint64_t step = std::min(sleep_us, deadline - now);
    timespec ts{static_cast<time_t>(step / 1'000'000), static_cast<long>(step % 1'000'000) * 1000};
    nanosleep(&ts, nullptr);
    sleep_us = std::min(sleep_us * 2, kLongestSleepUs);
  }
}

}  // namespace crv::platform
