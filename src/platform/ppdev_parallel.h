#pragma once
// A PC parallel port through Linux ppdev (/dev/parportN): the data, status and
// control registers as the port drivers use them. Register values pass
// through unchanged: status bit 7 reads the BUSY line inverted, as on the port.

#include <memory>
#include <string>

#include "platform/ports.h"

namespace crv::platform {

class PpdevParallel final : public ParallelDevice {
 public:
  // Opens and claims `path`; fails, saying why, when it is no parallel port
  // or another program holds it.
  static std::unique_ptr<PpdevParallel> open(const std::string& path, std::string& error);
  ~PpdevParallel() override;
  PpdevParallel(const PpdevParallel&) = delete;
  PpdevParallel& operator=(const PpdevParallel&) = delete;

  void write_data(uint8_t value) override;
  uint8_t read_status() override;
  void write_control(uint8_t value) override;
  // The port cannot report a change: its status is read with short sleeps
  // in between (growing from 50 us to 2 ms) until it differs or time is up.
  bool wait_status_change(uint8_t status_seen, uint32_t timeout_us) override;

 private:
  explicit PpdevParallel(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace crv::platform
