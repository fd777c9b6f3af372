#pragma once
// Two computers on the emulated cable: each opens its ports through the
// host port hub, as the program does, with COM1 or LPT1 naming one end of the
// cable. A test may put a decorator between a computer and its serial end: a
// fault hook on the bytes it sends, or no handshake lines (a three-wire
// cable).

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "link_pair.h"
#include "platform/emulated_cable.h"
#include "platform/host_port_hub.h"

namespace crv::link::testing {

// Applied to each byte a computer sends; nullopt drops it.
using ByteFault = std::function<std::optional<uint8_t>(uint8_t)>;

class DecoratedSerial final : public platform::SerialDevice {
 public:
  DecoratedSerial(std::unique_ptr<platform::SerialDevice> inner, const ByteFault* fault,
                  bool three_wire)
      : inner_(std::move(inner)), fault_(fault), three_wire_(three_wire) {}
  bool set_speed(uint32_t baud) override { return inner_->set_speed(baud); }
  bool data_ready() override { return inner_->data_ready(); }
  bool transmitter_empty() override { return inner_->transmitter_empty(); }
  std::optional<uint8_t> read_byte() override { return inner_->read_byte(); }
  void write_byte(uint8_t byte) override {
    std::optional<uint8_t> out = byte;
    if (fault_ && *fault_) out = (*fault_)(byte);
    if (out) inner_->write_byte(*out);
  }
  void write_modem_control(uint8_t mcr) override {
    if (!three_wire_) inner_->write_modem_control(mcr);
  }
  uint8_t read_modem_status() override { return three_wire_ ? 0 : inner_->read_modem_status(); }
  bool wait_event(uint8_t msr_seen, uint32_t timeout_us) override {
    return inner_->wait_event(three_wire_ ? inner_->read_modem_status() : msr_seen, timeout_us);
  }

 private:
  std::unique_ptr<platform::SerialDevice> inner_;
  const ByteFault* fault_;
  bool three_wire_;
};

class DecoratingHub final : public platform::PortHub {
 public:
  DecoratingHub(platform::PortHub& inner, const ByteFault* fault, bool three_wire)
      : inner_(inner), fault_(fault), three_wire_(three_wire) {}
  uint16_t bios_com_address(int index) override { return inner_.bios_com_address(index); }
  uint16_t bios_lpt_address(int index) override { return inner_.bios_lpt_address(index); }
  std::unique_ptr<platform::SerialDevice> open_serial(uint16_t base) override {
    auto dev = inner_.open_serial(base);
    if (!dev) return nullptr;
    return std::make_unique<DecoratedSerial>(std::move(dev), fault_, three_wire_);
  }
  std::unique_ptr<platform::ParallelDevice> open_parallel(uint16_t base) override {
    return inner_.open_parallel(base);
  }

 private:
  platform::PortHub& inner_;
  const ByteFault* fault_;
  bool three_wire_;
};

// COM1 (or LPT1) of this side is `end` of the cable; every other port absent.
inline platform::PortConfig one_port_config(bool parallel, const std::string& end) {
  platform::PortConfig config;
  for (auto& d : config.com) d = "none";
  for (auto& d : config.lpt) d = "none";
  (parallel ? config.lpt : config.com)[0] = end;
  return config;
}

struct CableSetup {
  bool parallel = false;
  bool three_wire = false;          // hide the handshake lines from both computers
  std::string options = "unpaced";  // cable options for both ends
  bool turbo = true;
  uint8_t baud_index = 7;
};

// One computer on one end of a cable of `cables`.
struct CableSide {
  CableSide(platform::CableHub& cables, const CableSetup& setup, const std::string& end)
      : host_hub(one_port_config(setup.parallel, end), cables),
        hub(host_hub, &fault, setup.three_wire) {}
  bool open(const CableSetup& setup) {
    return computer.open(hub, setup.parallel ? kPortLpt1 : kPortCom1, setup.parallel, setup.turbo,
                         setup.baud_index);
  }
  ByteFault fault;  // set before the computer starts sending
  platform::HostPortHub host_hub;
  DecoratingHub hub;
  Computer computer;
};

// Both ends of cable "link" in one process.
struct CablePair {
  explicit CablePair(const CableSetup& s)
      : setup(s),
        a(cables, s, "cable:link:A," + s.options),
        b(cables, s, "cable:link:B," + s.options) {}
  bool open() { return a.open(setup) && b.open(setup); }

  CableSetup setup;
  platform::CableHub cables;
  CableSide a;
  CableSide b;
};

}  // namespace crv::link::testing
