/*
 * Checks how port options fill a PortConfig and how HostPortHub turns that into BIOS port
 * addresses and open devices. The hub gets its cables from a CableHub, so two ports can be joined
 * inside the test without hardware, and a pseudo-terminal stands in for a real serial line.
 */
#include "platform/host_port_hub.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/cable_test_support.h"

namespace crv::platform {
namespace {

using testing::read_within;

// A default PortConfig already names host devices, such as /dev/ttyS0 for the first serial port.
// Emptying the tables keeps the tests independent of the machine they run on.
PortConfig nothing_attached() {
  PortConfig config;
  config.com.fill(std::string(kNoDevice));
  config.lpt.fill(std::string(kNoDevice));
  return config;
}

TEST(PortOptions, NumbersAddressesAndCableEnds) {
  PortConfig config;
  std::string error;
  // Ports are numbered from one in the option and from zero in the array, so "2=" fills com[1] and
  // leaves com[0] at its default.
  EXPECT_TRUE(apply_port_option(config, false, "2=/dev/ttyUSB0", error)) << error;
  EXPECT_EQ(config.com[1], "/dev/ttyUSB0");
  EXPECT_EQ(config.com[0], "/dev/ttyS0");
  EXPECT_TRUE(apply_port_option(config, true, "1=cable:lab:B,unpaced", error)) << error;
  EXPECT_EQ(config.lpt[0], "cable:lab:B,unpaced");
  // A serial port may also be given by its hex address, written plain, with 0x or with a final h.
  EXPECT_TRUE(apply_port_option(config, false, "2A8=/dev/ttyUSB1", error)) << error;
  EXPECT_TRUE(apply_port_option(config, false, "0x298=/dev/ttyUSB2", error)) << error;
  EXPECT_TRUE(apply_port_option(config, false, "298h=/dev/ttyUSB3", error)) << error;
  ASSERT_EQ(config.com_at.size(), 2u);  // 298 given twice: the last one counts
  EXPECT_EQ(config.com_at[0], (std::pair<uint16_t, std::string>{0x2A8, "/dev/ttyUSB1"}));
  EXPECT_EQ(config.com_at[1], (std::pair<uint16_t, std::string>{0x298, "/dev/ttyUSB3"}));

  // Refused are a port number past four, a missing or empty device, an address for a parallel
  // port, a missing number, an unknown cable end and an address that is too long.
  for (auto [lpt, text] :
       {std::pair{false, "5=/dev/ttyS4"}, std::pair{false, "1"}, std::pair{false, "1="},
        std::pair{true, "378=/dev/parport0"}, std::pair{false, "=/dev/ttyS0"},
        std::pair{false, "1=cable:x:Q"}, std::pair{false, "12345=/dev/ttyS0"}}) {
    error.clear();
    EXPECT_FALSE(apply_port_option(config, lpt, text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(HostPortHub, BiosTablesListTheStandardAddressesOfPortsThatOpen) {
  CableHub cables;
  PortConfig config = nothing_attached();
  config.com[1] = "cable:t:A";
  config.com[2] = "/nonexistent/ttyS2";
  config.lpt[2] = "cable:t:B";
  config.lpt[3] = "/dev/null";  // opens, but is no parallel port
  HostPortHub hub(config, cables);
  EXPECT_EQ(hub.bios_com_address(0), 0);
  EXPECT_EQ(hub.bios_com_address(1), 0x2F8);
  EXPECT_EQ(hub.bios_com_address(2), 0);
  EXPECT_EQ(hub.bios_com_address(3), 0);
  EXPECT_EQ(hub.bios_lpt_address(0), 0);
  EXPECT_EQ(hub.bios_lpt_address(2), 0x3BC);
  EXPECT_EQ(hub.bios_lpt_address(3), 0);
  // An index outside the table gives zero as well, the same answer as a port without a device.
  EXPECT_EQ(hub.bios_com_address(4), 0);
  EXPECT_EQ(hub.bios_lpt_address(-1), 0);
  // The probe let go of the cable end again.
  EXPECT_NE(hub.open_serial(0x2F8), nullptr);
}

TEST(HostPortHub, OpensTheDeviceOfAStandardOrNamedAddress) {
  CableHub cables;
  PortConfig config = nothing_attached();
  config.com[0] = "cable:c:A,unpaced";
  // This address is not a standard one, so it is found through com_at and not by port number.
  config.com_at.emplace_back(0x2A8, "cable:c:B,unpaced");
  config.lpt[1] = "cable:d:A";
  HostPortHub hub(config, cables);
  auto com1 = hub.open_serial(0x3F8);
  auto other = hub.open_serial(0x2A8);
  ASSERT_NE(com1, nullptr) << hub.last_error();
  ASSERT_NE(other, nullptr) << hub.last_error();
  com1->write_byte(0x33);
  EXPECT_EQ(read_within(*other, 1000), std::optional<uint8_t>(0x33));

  EXPECT_EQ(hub.open_serial(0x2F8), nullptr);  // COM2 has no device
  EXPECT_EQ(hub.open_serial(0x123), nullptr);
  EXPECT_FALSE(hub.last_error().empty());
  // com1 still holds this cable end, and the message must say so.
  EXPECT_EQ(hub.open_serial(0x3F8), nullptr);  // the end is still in use
  EXPECT_NE(hub.last_error().find("in use"), std::string::npos);

  auto lpt2 = hub.open_parallel(0x278);
  ASSERT_NE(lpt2, nullptr) << hub.last_error();
  EXPECT_EQ(lpt2->read_status(), kStatusFloating);  // nobody at the other end
  EXPECT_EQ(hub.open_parallel(0x378), nullptr);
  // 0x3F8 is a serial address, so it is refused as a parallel port.
  EXPECT_EQ(hub.open_parallel(0x3F8), nullptr);
}

TEST(HostPortHub, ATtyOpensAsASerialPort) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  CableHub cables;
  PortConfig config = nothing_attached();
  // The hub opens the terminal side by its path, while the test keeps the master side and plays
  // the remote device.
  config.com[3] = ptsname(master);
  config.com[0] = "/dev/null";  // opens, but is no tty: the UART test fails
  HostPortHub hub(config, cables);
  EXPECT_EQ(hub.bios_com_address(3), 0x2E8);
  EXPECT_EQ(hub.bios_com_address(0), 0);
  auto com4 = hub.open_serial(0x2E8);
  ASSERT_NE(com4, nullptr) << hub.last_error();
  uint8_t byte = 0x7E;
  ASSERT_EQ(write(master, &byte, 1), 1);
  EXPECT_EQ(read_within(*com4, 1000), std::optional<uint8_t>(0x7E));
  // The port is released before the master side closes, so it does not see its line hang up.
  com4.reset();
  close(master);
}

}  // namespace
}  // namespace crv::platform
