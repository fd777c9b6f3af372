#pragma once
// The machine's COM and LPT ports on this host: each names a host device (a
// tty, a ppdev port, or an emulated cable end). The BIOS tables list a port's
// standard address when its device opens; opening a port by address finds the
// COM or LPT whose standard address it is, or a device named for that address.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/emulated_cable.h"
#include "platform/ports.h"
#include "platform/tcp_serial.h"

namespace crv::platform {

inline constexpr std::array<uint16_t, 4> kStandardComAddresses = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
inline constexpr std::array<uint16_t, 4> kStandardLptAddresses = {0x378, 0x278, 0x3BC, 0x2BC};

// A device text that names no device: the port is absent.
inline constexpr std::string_view kNoDevice = "none";

struct PortConfig {
  std::array<std::string, 4> com = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
  std::array<std::string, 4> lpt = {"/dev/parport0", "/dev/parport1", "/dev/parport2",
                                    "/dev/parport3"};
  // Serial devices named for a non-standard address ("--com 2A8=DEV").
  std::vector<std::pair<uint16_t, std::string>> com_at;
};

// Applies one `--com` or `--lpt` value: "N=DEV" with N 1 to 4; for --com also
// "ADDR=DEV" with ADDR in hexadecimal ("2A8", "2A8h" or "0x2A8"). DEV is a
// device path, "cable:NAME:A|B[,options]", a TCP line for --com
// ("tcp:HOST:PORT", "tcp-listen:[ADDR:]PORT"), or "none".
bool apply_port_option(PortConfig& config, bool lpt, std::string_view value, std::string& error);

class HostPortHub final : public PortHub {
 public:
  // Emulated cable ends are opened through `cables`, which must outlive the
  // hub and every device it opened.
  HostPortHub(PortConfig config, CableHub& cables) : config_(std::move(config)), cables_(cables) {}

  // Each port is tried once, when its table word is first read, as the BIOS
  // fills its tables once at start.
  uint16_t bios_com_address(int index) override;
  uint16_t bios_lpt_address(int index) override;
  std::unique_ptr<SerialDevice> open_serial(uint16_t base) override;
  std::unique_ptr<ParallelDevice> open_parallel(uint16_t base) override;

  const PortConfig& config() const { return config_; }
  // Why the last open failed, for a diagnostic.
  const std::string& last_error() const { return last_error_; }
  std::string report_open_failure(std::string_view port_name) override;
  // Each failure shown to the user, as "COM1 (/dev/ttyUSB0): reason", for
  // stderr once the terminal is given back.
  const std::vector<std::string>& reported_failures() const { return reported_; }

 private:
  std::unique_ptr<SerialDevice> open_serial_device(const std::string& device);
  std::unique_ptr<ParallelDevice> open_parallel_device(const std::string& device);

  PortConfig config_;
  CableHub& cables_;
  TcpLines tcp_lines_;  // kept for the hub's life: a reselected port keeps its connection
  std::array<std::optional<uint16_t>, 4> com_table_;
  std::array<std::optional<uint16_t>, 4> lpt_table_;
  std::string last_error_;
  std::string last_device_;  // the device of the last open
  std::vector<std::string> reported_;
};

}  // namespace crv::platform
