#pragma once
// The largest data block the cable carries: its length travels as a 16-bit
// count. A copy cuts files into pieces of this size and the viewer reads one
// window of it.

#include <cstdint>

namespace crv::link {

inline constexpr uint32_t kMaxDataBlock = 65535;

}  // namespace crv::link
