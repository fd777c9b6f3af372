#pragma once
// gzip (RFC 1952) of a byte string, with the host's zlib: what the install
// onto a Linux console sends when the far box can gunzip, to save the line
// half of the program's bytes.

#include <cstdint>
#include <span>
#include <vector>

namespace crv::platform {

// The gzip stream of `bytes` at the best compression; empty when zlib
// fails (the caller then sends the bytes as they are).
std::vector<uint8_t> gzip_compress(std::span<const uint8_t> bytes);

}  // namespace crv::platform
