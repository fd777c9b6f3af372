#include "install/installer_line.h"

#include <algorithm>

namespace crv::install {

bool InstallerLine::set_speed(uint32_t baud) {
  // Refused before it is stored, because transmitter_empty divides by baud_.
  if (baud == 0) return false;
  baud_ = baud;
  return device_ && device_->set_speed(baud);
}

bool InstallerLine::transmitter_empty() {
  if (!device_) return true;
  // A quarter of a character time between looks: at most a few per byte.
  const uint32_t step_us = std::max<uint32_t>(20, 2'500'000 / baud_);
  const uint64_t start = clock_.monotonic_us();
  while (!device_->transmitter_empty()) {
    if (clock_.monotonic_us() - start >= kTransmitterGiveUpUs) break;
    clock_.sleep_us(step_us);
    if (frame_) frame_->frame();
  }
  return true;
}

std::optional<uint8_t> InstallerLine::read_byte() {
  if (!device_) return std::nullopt;
  return device_->read_byte();
}

bool InstallerLine::wait_event(uint8_t msr_seen, uint32_t timeout_us) {
  // In slices, so that the screen stays live; the callers loop until their
  // deadline, so a slice that ends early only costs a look at the line.
  const uint32_t slice_us = platform::frame_slice_us(timeout_us);
  bool event = false;
  if (device_) {
    event = device_->wait_event(msr_seen, slice_us);
  } else {
    clock_.sleep_us(slice_us);
  }
  if (frame_) frame_->frame();
  return event;
}

}  // namespace crv::install
