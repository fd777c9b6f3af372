#pragma once
// The assembled bootstrap receiver, embedded by the build (see
// src/install/CMakeLists.txt). Use bootstrap_image() rather than this array.

#include <array>
#include <cstddef>
#include <cstdint>

namespace crv::install {

inline constexpr size_t kBootstrapImageSize = 1730;

namespace detail {
extern const std::array<uint8_t, kBootstrapImageSize> kBootstrapImageBytes;
}  // namespace detail

}  // namespace crv::install
