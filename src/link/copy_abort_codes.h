#pragma once
// Why a copy stopped, as the copy state's copy_aborted holds it. An Esc in a
// time-out report sets kAbortedHere on the sending side and
// kAbortedByTargetUser on the target side (through LinkUi::set_copy_aborted);
// the copy itself sets kAbortedHere for every other abort.

#include <cstdint>

namespace crv::link {

inline constexpr uint8_t kNotAborted = 0x00;
// The sender, the link or this side's Esc.
inline constexpr uint8_t kAbortedHere = 0xFF;
// Esc in a time-out report on the target side.
inline constexpr uint8_t kAbortedByTargetUser = 0xFE;

}  // namespace crv::link
