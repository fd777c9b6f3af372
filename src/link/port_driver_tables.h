#pragma once
// The fixed data of the port drivers: the baud table with its chunk sizes, the
// standard COM addresses and the UART register layout.

#include <array>
#include <cstdint>
#include <string_view>

namespace crv::link {

struct BaudRow {
  uint32_t baud;
  uint16_t divisor;                // of the 1.8432 MHz UART clock: baud = 115200 / divisor
  bool interrupts_during_receive;  // left enabled while a data block is received
  uint16_t chunk_size_turbo_off;
  uint16_t chunk_size_turbo_on;
  std::string_view text;  // status-line text, 7 characters
};

inline constexpr std::array<BaudRow, 8> kBaudTable{{
    {1200, 96, true, 512, 8192, "1200   "},
    {2400, 48, true, 512, 8192, "2400   "},
    {4800, 24, true, 512, 8192, "4800   "},
    {9600, 12, true, 512, 8192, "9600   "},
    {19200, 6, false, 105, 8192, "19200  "},
    {38400, 3, false, 210, 8192, "38400  "},
    {57600, 2, false, 316, 8192, "57600  "},
    {115200, 1, false, 632, 8192, "115200 "},
}};

inline constexpr uint32_t kUartClockBaud = 115200;

// Parallel links use the same chunk size at every speed.
inline constexpr uint16_t kParallelChunkTurboOff = 512;
inline constexpr uint16_t kParallelChunkTurboOn = 8192;

// Used when the BIOS table has no entry for a COM port or its UART fails the test.
inline constexpr std::array<uint16_t, 4> kStandardComAddresses{0x3F8, 0x2F8, 0x3E8, 0x2E8};

// `port` codes of the settings record.
inline constexpr uint8_t kPortCom1 = 0;
inline constexpr uint8_t kPortUserAddress = 4;  // 4 to 7: the UART at `port_address`
inline constexpr uint8_t kPortLpt1 = 8;         // 8 to 11: LPT1 to LPT4
inline constexpr uint8_t kPortCount = 12;

// Baud indexes up to this one are slow enough to give the transmitter and the
// data-block receiver four times the usual wait.
inline constexpr uint8_t kSlowBaudLast = 4;

// Parallel port register offset and values.
inline constexpr uint8_t kParallelControlInactive = 0x04;  // all control outputs inactive, INIT off
inline constexpr uint8_t kParallelIdle = 0x10;             // data register at rest: D4 = 1
inline constexpr uint8_t kParallelStrobe = 0x80;   // status bit 7: the other side's D4, inverted
inline constexpr uint8_t kParallelHighAck = 0x00;  // receiver: high nibble taken

}  // namespace crv::link
