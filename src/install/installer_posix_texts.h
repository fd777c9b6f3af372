#pragma once
// The texts of the install onto a Linux box through its serial login
// console: the steps shown in the work area of the F10 screen, the messages,
// and the shell commands typed there.

#include <string_view>

#include "install/installer_texts.h"

namespace crv::install::posix_text {

inline constexpr int kStepRow = 16;
inline constexpr int kStepCol = 2;

inline constexpr std::string_view kFound = "REMOTE is a shell on ";  // + "Linux x86_64"
inline constexpr std::string_view kEchoOff = "Turning off the echo of the REMOTE shell...";
inline constexpr std::string_view kTools = "Checking base64, cksum and mktemp on REMOTE...";
inline constexpr PlacedText kSendingProgram{install_text::kProgramBarRow, 2, "Sending crv       "};
inline constexpr std::string_view kPrintfDecoder =
    "REMOTE has no base64: the program goes as printf text (slower).";
inline constexpr std::string_view kGzipped = "Compressed for REMOTE's gzip: % KB of @ KB.";
inline constexpr std::string_view kChecking = "Checking the whole program on REMOTE...";
inline constexpr std::string_view kStarting = "Starting crv --serve on REMOTE...";

inline constexpr std::string_view kWrongMachine =
    "\a\a\r\nError: REMOTE is %; this Corvane is built for @.\r\n"
    "       Install a Corvane built for the REMOTE machine type.";
inline constexpr std::string_view kNoTools =
    "\a\a\r\nError: REMOTE shell lacks cksum, mktemp, or both base64 and printf.\r\n"
    "       The shell was left as it was.";
inline constexpr std::string_view kNoRoom =
    "\a\a\r\nError: Cannot create a file in the REMOTE home directory.\r\n"
    "       The shell was left as it was.";
inline constexpr std::string_view kDamaged =
    "\a\a\r\nError: The line damaged the program 3 times in a row.\r\n"
    "       Try a lower speed.  The shell was left as it was.";
inline constexpr std::string_view kWholeDamaged =
    "\a\a\r\nError: The program arrived different on REMOTE.\r\n"
    "       The shell was left as it was.";
inline constexpr std::string_view kNotAnswering =
    "\a\a\r\nError: REMOTE shell not answering...\r\n"
    "       Transfer aborted.";
inline constexpr char kRemoteMark = '%';
inline constexpr char kLocalMark = '@';

// Shell commands. `crv_p` names the temporary file; nothing else of the
// shell's state is changed but its echo and history, and both come back.
inline constexpr std::string_view kProbeExpression = "$(uname -sm)";
inline constexpr std::string_view kEchoOffCommand =
    "crv_h=$(set +o | grep ' history$'); set +o history 2>/dev/null; stty -echo";
inline constexpr std::string_view kToolsCommand =
    "command -v cksum >/dev/null && command -v mktemp >/dev/null";
// The decoders, each tried on a known text: base64 (coreutils or busybox),
// else the shell's own printf with octal escapes.
inline constexpr std::string_view kBase64Command =
    "[ \"$(echo Y3J2 | base64 -d 2>/dev/null)\" = crv ]";
inline constexpr std::string_view kPrintfCommand = "[ \"$(printf '\\143\\162\\166')\" = crv ]";
inline constexpr std::string_view kTempCommand =
    "mkdir -p \"$HOME/.corvane\" && crv_p=$(mktemp \"$HOME/.corvane/crv.part.XXXXXX\")";
inline constexpr std::string_view kRestoreCommand =
    "rm -f \"$crv_p\" \"$crv_p.c\"; stty echo; eval \"$crv_h\"; unset crv_p crv_h";
inline constexpr std::string_view kProgramPath = "$HOME/.corvane/crv";
inline constexpr std::string_view kHeredocEnd = "CRV_END_OF_DATA";

}  // namespace crv::install::posix_text
