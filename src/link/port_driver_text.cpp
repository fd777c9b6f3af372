/*
 * Builds the port name and the status-line text from plain settings values, without needing an
 * open port.
 */
#include "link/port_driver_text.h"

#include "link/port_driver_tables.h"

namespace crv::link {

namespace {
constexpr std::string_view kSevenWireMark = ">";
constexpr std::string_view kNoMark = " ";
constexpr std::string_view kNameSeparator = ": ";
constexpr std::string_view kParallelBaudText = "       ";
}  // namespace

std::string port_name(uint8_t port, std::string_view port_address) {
  if (port < kPortUserAddress) return "COM" + std::to_string(port + 1);
  if (port < kPortLpt1) {
    std::string name(port_address.substr(0, 4));
    // A short address is padded to four characters, so "3F8" gives "3F8 h".
    name.resize(4, ' ');
    return name + "h";
  }
  return "LPT" + std::to_string(port - kPortLpt1 + 1);
}

std::string link_status_text(uint8_t port, std::string_view port_address, bool seven_wire_used,
                             bool parallel_mode, uint8_t baud_index) {
  std::string text = port_name(port, port_address);
  text += kNameSeparator;
  // Mark and blank have the same width, as do the baud texts, so the text keeps its length when
  // either changes. COM1 at index 3 without the mark gives "COM1:  9600   ".
  text += seven_wire_used ? kSevenWireMark : kNoMark;
  if (parallel_mode) {
    text += kParallelBaudText;
  } else {
    // An index past the table shows the last row, the same one PortDriver falls back to.
    const size_t row = baud_index < kBaudTable.size() ? baud_index : kBaudTable.size() - 1;
    text += kBaudTable[row].text;
  }
  return text;
}

}  // namespace crv::link
