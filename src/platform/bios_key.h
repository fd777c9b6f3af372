#pragma once
// A key as the BIOS delivers it: character code, then PC scan code (US
// layout), and the keys the program names. Letters carry their upper-case
// character; control keys carry the character and scan code the keyboard
// gives them; extended keys have character 0.

#include <cstdint>

namespace crv::platform {

struct BiosKey {
  uint8_t ch = 0;    // 0 for extended keys
  uint8_t scan = 0;  // PC scan code (US layout)
  friend constexpr bool operator==(const BiosKey&, const BiosKey&) = default;
};

namespace keys {

// Letters.
inline constexpr BiosKey kA{'A', 0x1E};
inline constexpr BiosKey kB{'B', 0x30};
inline constexpr BiosKey kC{'C', 0x2E};
inline constexpr BiosKey kD{'D', 0x20};
inline constexpr BiosKey kE{'E', 0x12};
inline constexpr BiosKey kF{'F', 0x21};
inline constexpr BiosKey kG{'G', 0x22};
inline constexpr BiosKey kH{'H', 0x23};
inline constexpr BiosKey kI{'I', 0x17};
inline constexpr BiosKey kJ{'J', 0x24};
inline constexpr BiosKey kK{'K', 0x25};
inline constexpr BiosKey kL{'L', 0x26};
inline constexpr BiosKey kM{'M', 0x32};
inline constexpr BiosKey kN{'N', 0x31};
inline constexpr BiosKey kO{'O', 0x18};
inline constexpr BiosKey kP{'P', 0x19};
inline constexpr BiosKey kQ{'Q', 0x10};
inline constexpr BiosKey kR{'R', 0x13};
inline constexpr BiosKey kS{'S', 0x1F};
inline constexpr BiosKey kT{'T', 0x14};
inline constexpr BiosKey kU{'U', 0x16};
inline constexpr BiosKey kV{'V', 0x2F};
inline constexpr BiosKey kW{'W', 0x11};
inline constexpr BiosKey kX{'X', 0x2D};
inline constexpr BiosKey kY{'Y', 0x15};
inline constexpr BiosKey kZ{'Z', 0x2C};

// Digits.
inline constexpr BiosKey k1{'1', 0x02};
inline constexpr BiosKey k2{'2', 0x03};
inline constexpr BiosKey k3{'3', 0x04};
inline constexpr BiosKey k4{'4', 0x05};

// Control keys.
inline constexpr BiosKey kEsc{0x1B, 0x01};
inline constexpr BiosKey kEnter{0x0D, 0x1C};
inline constexpr BiosKey kCtrlEnter{0x0A, 0x1C};
inline constexpr BiosKey kSpace{0x20, 0x39};
inline constexpr BiosKey kBackspace{0x08, 0x0E};
inline constexpr BiosKey kTab{0x09, 0x0F};
inline constexpr BiosKey kShiftTab{0x00, 0x0F};
inline constexpr BiosKey kCtrlC{0x03, 0x2E};
inline constexpr BiosKey kCtrlE{0x05, 0x12};
inline constexpr BiosKey kCtrlL{0x0C, 0x26};
inline constexpr BiosKey kCtrlR{0x12, 0x13};
inline constexpr BiosKey kCtrlT{0x14, 0x14};
inline constexpr BiosKey kCtrlX{0x18, 0x2D};
inline constexpr BiosKey kCtrlY{0x19, 0x15};

// Extended keys (character 0).
inline constexpr BiosKey kF1{0x00, 0x3B};
inline constexpr BiosKey kF2{0x00, 0x3C};
inline constexpr BiosKey kF3{0x00, 0x3D};
inline constexpr BiosKey kF4{0x00, 0x3E};
inline constexpr BiosKey kF5{0x00, 0x3F};
inline constexpr BiosKey kF6{0x00, 0x40};
inline constexpr BiosKey kF7{0x00, 0x41};
inline constexpr BiosKey kF8{0x00, 0x42};
inline constexpr BiosKey kF9{0x00, 0x43};
inline constexpr BiosKey kF10{0x00, 0x44};
inline constexpr BiosKey kHome{0x00, 0x47};
inline constexpr BiosKey kUp{0x00, 0x48};
inline constexpr BiosKey kPgUp{0x00, 0x49};
inline constexpr BiosKey kLeft{0x00, 0x4B};
inline constexpr BiosKey kRight{0x00, 0x4D};
inline constexpr BiosKey kEnd{0x00, 0x4F};
inline constexpr BiosKey kDown{0x00, 0x50};
inline constexpr BiosKey kPgDn{0x00, 0x51};
inline constexpr BiosKey kIns{0x00, 0x52};
inline constexpr BiosKey kDel{0x00, 0x53};
inline constexpr BiosKey kCtrlEnd{0x00, 0x75};
inline constexpr BiosKey kCtrlHome{0x00, 0x77};

}  // namespace keys

}  // namespace crv::platform
