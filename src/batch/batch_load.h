#pragma once
// load_batch_file on one computer: a batch file of the directory of CRV.EXE
// into the batch record and the working copy of the settings, with the
// message-line report of a missing or damaged file.

#include <string>
#include <string_view>

#include "shell/computer.h"

namespace crv::batch {

// The directory of CRV.EXE (ending in a backslash), where batch files live.
std::string batch_directory(shell::Computer& c);

// Reads `name` ("NIGHTLY.CVB") into c.batch.record, c.settings.working and
// the two bytes behind it. A missing file shows "Cannot find " and a wrong
// magic or short file "Error in Batchfile: ", each followed by `shown`, for
// the timed message pause; nothing is changed then.
bool load_batch_file(shell::Computer& c, std::string_view name, std::string_view shown);

// A failure on the message line: a beep, `text` in HiLight and `name` in
// LoLight, the timed message pause, then the line cleared and the status
// reminders drawn again.
void show_failure(shell::Computer& c, std::string_view text, std::string_view name);

}  // namespace crv::batch
