#pragma once
// Process entry: host options, the host services, one computer, its run.

#include <string>
#include <string_view>

namespace crv::shell {

// An error exit's text (code page 437, lines ending in CR LF) as the
// terminal shows it after the program ended: UTF-8, each line ended by a
// newline, the last one too.
std::string exit_text_for_terminal(std::string_view cp437);

int run_program(int argc, char** argv);

}  // namespace crv::shell
