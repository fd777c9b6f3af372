#pragma once
// The serial device the installer runs its line on. The image's send routine
// waits for the transmitter without limit; on this host the wait sleeps for
// a fraction of a character instead of spinning, and gives up after a second
// (the byte then goes anyway, as the port driver's does). A port with no
// device behind it is a line on which nothing ever arrives.

#include <cstdint>
#include <optional>

#include "platform/clock.h"
#include "platform/frame_hook.h"
#include "platform/ports.h"

namespace crv::install {

inline constexpr uint64_t kTransmitterGiveUpUs = 1'000'000;

class InstallerLine final : public platform::SerialDevice {
 public:
  InstallerLine(platform::SerialDevice* device, platform::Clock& clock)
      : device_(device), clock_(clock) {}

  bool set_speed(uint32_t baud) override;
  bool data_ready() override { return device_ && device_->data_ready(); }
  bool transmitter_empty() override;
  std::optional<uint8_t> read_byte() override;
  void write_byte(uint8_t byte) override {
    if (device_) device_->write_byte(byte);
  }
  void write_modem_control(uint8_t mcr) override {
    if (device_) device_->write_modem_control(mcr);
  }
  uint8_t read_modem_status() override { return device_ ? device_->read_modem_status() : 0; }
  bool wait_event(uint8_t msr_seen, uint32_t timeout_us) override;

  bool has_device() const { return device_ != nullptr; }
  // The waits keep the screen live through this hook (see frame_hook.h).
  void set_frame_hook(platform::FrameHook* hook) { frame_ = hook; }

 private:
  platform::SerialDevice* device_;
  platform::Clock& clock_;
  platform::FrameHook* frame_ = nullptr;
  uint32_t baud_ = 2400;
};

}  // namespace crv::install
