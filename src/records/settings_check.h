#pragma once
// A settings record from outside the program (the program file or a batch
// file, which the other computer can write) made safe to use: every field
// outside its range takes its factory value, and colours that would hide the
// cursor bar, the menu highlight or the text are replaced by the factory set.

#include <array>

#include "records/settings_record.h"

namespace crv::records {

SettingsRecord checked_settings(const SettingsRecord& record);

// The port address text of a settings block: four upper-case hexadecimal
// digits, "03F8" otherwise.
std::array<char, 4> checked_port_address(const std::array<char, 4>& address);

}  // namespace crv::records
