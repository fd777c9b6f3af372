/*
 * Gives the menu tables named constants for keys; field_entries.h, for example, takes kRight and
 * kLeft for its hidden entries. Both halves of a record matter: Enter and Ctrl-Enter share scan
 * code 0x1C and differ in the character, while the extended keys share character 0 and differ in
 * the scan code.
 */
#pragma once
// The key records the tables use: character code and PC scan code (US
// layout). Letters carry their upper-case character.

#include "ui/menu_types.h"

namespace crv::ui::keys {

// Letters.
inline constexpr MenuKey kA{'A', 0x1E};
inline constexpr MenuKey kB{'B', 0x30};
inline constexpr MenuKey kC{'C', 0x2E};
inline constexpr MenuKey kD{'D', 0x20};
inline constexpr MenuKey kE{'E', 0x12};
inline constexpr MenuKey kF{'F', 0x21};
inline constexpr MenuKey kG{'G', 0x22};
inline constexpr MenuKey kH{'H', 0x23};
inline constexpr MenuKey kI{'I', 0x17};
inline constexpr MenuKey kL{'L', 0x26};
inline constexpr MenuKey kM{'M', 0x32};
inline constexpr MenuKey kN{'N', 0x31};
inline constexpr MenuKey kO{'O', 0x18};
inline constexpr MenuKey kP{'P', 0x19};
// Scan codes follow the position of a key, not the alphabet: Q, W, E, R, T run from 0x10 to 0x14.
inline constexpr MenuKey kQ{'Q', 0x10};
inline constexpr MenuKey kR{'R', 0x13};
inline constexpr MenuKey kS{'S', 0x1F};
inline constexpr MenuKey kT{'T', 0x14};
inline constexpr MenuKey kU{'U', 0x16};
inline constexpr MenuKey kV{'V', 0x2F};
inline constexpr MenuKey kW{'W', 0x11};
inline constexpr MenuKey kX{'X', 0x2D};
inline constexpr MenuKey kY{'Y', 0x15};
inline constexpr MenuKey kZ{'Z', 0x2C};

// Digits.
inline constexpr MenuKey k1{'1', 0x02};
inline constexpr MenuKey k2{'2', 0x03};
inline constexpr MenuKey k3{'3', 0x04};
inline constexpr MenuKey k4{'4', 0x05};

// Control keys.
inline constexpr MenuKey kEsc{0x1B, 0x01};
inline constexpr MenuKey kEnter{0x0D, 0x1C};
inline constexpr MenuKey kCtrlEnter{0x0A, 0x1C};
inline constexpr MenuKey kSpace{0x20, 0x39};
inline constexpr MenuKey kBackspace{0x08, 0x0E};
inline constexpr MenuKey kTab{0x09, 0x0F};
// Only the character 0 tells this from Tab, which has the same scan code.
inline constexpr MenuKey kShiftTab{0x00, 0x0F};
// The character is the letter's place in the alphabet, 3 for C, and the scan code stays that of
// the letter key.
inline constexpr MenuKey kCtrlC{0x03, 0x2E};
inline constexpr MenuKey kCtrlE{0x05, 0x12};
inline constexpr MenuKey kCtrlL{0x0C, 0x26};
inline constexpr MenuKey kCtrlR{0x12, 0x13};
inline constexpr MenuKey kCtrlX{0x18, 0x2D};

// Extended keys (character 0).
inline constexpr MenuKey kF10{0x00, 0x44};
inline constexpr MenuKey kHome{0x00, 0x47};
inline constexpr MenuKey kUp{0x00, 0x48};
inline constexpr MenuKey kPgUp{0x00, 0x49};
inline constexpr MenuKey kLeft{0x00, 0x4B};
inline constexpr MenuKey kRight{0x00, 0x4D};
inline constexpr MenuKey kEnd{0x00, 0x4F};
inline constexpr MenuKey kDown{0x00, 0x50};
inline constexpr MenuKey kPgDn{0x00, 0x51};
// Ctrl gives End and Home scan codes of their own: 0x75 here against 0x4F for End alone.
inline constexpr MenuKey kCtrlEnd{0x00, 0x75};
inline constexpr MenuKey kCtrlHome{0x00, 0x77};

}  // namespace crv::ui::keys
