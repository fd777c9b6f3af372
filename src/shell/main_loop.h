#pragma once
// The only idle loop: keys go to the main menu, and while no key waits the
// clock is kept current and the link is served.

#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "shell/computer.h"

namespace crv::shell {

// How long one idle pass waits for a key when nothing else needs service;
// keeps an idle Corvane well under 2% of a core and a key answered at once.
inline constexpr uint32_t kIdleWaitMs = 20;

// One pass of the main loop.
void main_loop_pass(Computer& c);
// Passes until Quit; returns the exit code.
int main_loop(Computer& c);

// Whether an extended key (character 0) is one the main screen takes.
bool main_screen_takes_extended(uint8_t scan);

// Quit after its question was answered Y (and a batch's Quit-Corvane): the
// report's closing lines, the other computer told, the exit colours, the
// start-up directory again; the main loop then ends with exit code 0.
void quit_program(Computer& c);
// Resumes an interrupted operation on this computer: tag-Erase, a copy or a
// batch step, by the kind in `op`. Returns the redraw request.
bool resume_pending_operation(Computer& c, uint8_t op);

// The message-line text after "Port " when a port cannot be opened: the
// port's name, "not found.", the host's reason when it gives one, and the key
// wait, in at most `width` columns.
std::string missing_port_text(std::string_view port_name, std::string_view reason, size_t width);

// Binds the shell's own main-menu handlers (Quit, P, N).
void bind_shell_handlers(Computer& c);

}  // namespace crv::shell
