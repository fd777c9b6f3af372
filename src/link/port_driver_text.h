#pragma once
// The link's part of the status line and of the port-missing message.

#include <cstdint>
#include <string>
#include <string_view>

namespace crv::link {

// "COM1".."COM4", the four characters of `port_address` and "h" for ports 4-7,
// "LPT1".."LPT4".
std::string port_name(uint8_t port, std::string_view port_address);

// The port name, ": ", ">" when a byte has crossed on the handshake lines (a
// blank otherwise), then the 7-character baud text, or 7 blanks on a
// parallel link.
std::string link_status_text(uint8_t port, std::string_view port_address, bool seven_wire_used,
                             bool parallel_mode, uint8_t baud_index);

}  // namespace crv::link
