#include "install/installer_posix.h"

#include <algorithm>

#include "install/installer_posix_texts.h"
#include "install/shell_text.h"
#include "link/port_driver_tables.h"
#include "platform/gzip_compress.h"

namespace crv::install {
namespace {

namespace pt = posix_text;

// This build's machine, and the `uname -m` names of machines that run it.
struct BuildMachine {
  std::string_view shown;
  std::array<std::string_view, 4> uname_m;
};

constexpr BuildMachine kThisBuild =
#if defined(__x86_64__)
    {"Linux x86_64", {"x86_64", "amd64"}};
#elif defined(__aarch64__)
    {"Linux aarch64", {"aarch64", "arm64", "armv8l"}};
#elif defined(__arm__)
    {"Linux armv7l", {"armv7l", "armv6l", "armv8l"}};
#elif defined(__i386__)
    {"Linux i686", {"i686", "i586", "i386"}};
#elif defined(__riscv) && __riscv_xlen == 64
    {"Linux riscv64", {"riscv64"}};
#else
    {"Linux (this build's machine)", {}};
#endif

std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return std::string(s);
}

std::string with_marks(std::string_view text, std::string_view remote, std::string_view local) {
  std::string out;
  for (char ch : text) {
    if (ch == pt::kRemoteMark)
      out += remote;
    else if (ch == pt::kLocalMark)
      out += local;
    else
      out += ch;
  }
  return out;
}

// How long `bytes` take on the line at `baud`, twice over, in milliseconds.
uint32_t line_ms(size_t bytes, uint32_t baud) {
  return static_cast<uint32_t>(bytes * 10 * 1000 * 2 / std::max<uint32_t>(baud, 1200));
}

}  // namespace

std::string_view build_machine() { return kThisBuild.shown; }

bool machine_matches(std::string_view uname_sm) {
  const std::string s = trimmed(uname_sm);
  const size_t blank = s.find(' ');
  if (blank == std::string::npos || s.substr(0, blank) != "Linux") return false;
  const std::string machine = s.substr(blank + 1);
  return std::any_of(kThisBuild.uname_m.begin(), kThisBuild.uname_m.end(),
                     [&](std::string_view m) { return !m.empty() && m == machine; });
}

std::optional<std::string> PosixInstall::probe() {
  for (int i = 0; i < timing_.probe_tries; ++i) {
    shell_.discard_input();
    // Whatever stands typed on the far command line goes first.
    shell_.send(std::string(1, static_cast<char>(kShellKillLine)));
    if (auto answer = shell_.ask("", pt::kProbeExpression, timing_.probe_ms)) {
      const std::string t = trimmed(*answer);
      if (!t.empty()) return t;
    }
  }
  return std::nullopt;
}

void PosixInstall::step(std::string_view text) {
  screen_.clear_work_area();
  screen_.show_message(pt::kStepRow, text);
}

PosixOutcome PosixInstall::fail(std::string_view message) {
  if (changed_) {
    // Out of whatever the line left the shell in (a here-document, a half
    // typed line), then back to how it was; tried until it answers.
    for (int i = 0; i < timing_.probe_tries; ++i) {
      shell_.send(std::string(1, static_cast<char>(kShellInterrupt)));
      shell_.send("\r");
      shell_.discard_input();
      if (shell_.run(pt::kRestoreCommand, timing_.command_ms) == 0) break;
    }
  }
  screen_.clear_work_area();
  screen_.show_message(install_text::kMessageRow, message);
  return PosixOutcome::kFailed;
}

std::optional<bool> PosixInstall::choose_decoder() {
  const auto base64 = shell_.run(pt::kBase64Command, timing_.command_ms);
  if (!base64) return std::nullopt;
  if (*base64 == 0) {
    printf_decoder_ = false;
    return true;
  }
  const auto printf = shell_.run(pt::kPrintfCommand, timing_.command_ms);
  if (!printf) return std::nullopt;
  printf_decoder_ = true;
  return *printf == 0;
}

std::string PosixInstall::chunk_command(std::span<const uint8_t> chunk) const {
  const std::string decode =
      printf_decoder_ ? "{\n" + printf_lines(chunk, kPrintfLineChars) + "} > \"$crv_p.c\"\n"
                      : "base64 -d > \"$crv_p.c\" <<'" + std::string(pt::kHeredocEnd) + "'\n" +
                            base64_lines(chunk, kShellLineChars) + std::string(pt::kHeredocEnd) +
                            "\n";
  return decode + "[ \"$(cksum < \"$crv_p.c\")\" = \"" + cksum_answer(chunk) +
         "\" ] && cat \"$crv_p.c\" >> \"$crv_p\"";
}

std::optional<std::vector<uint8_t>> PosixInstall::packed_for_line(
    std::span<const uint8_t> program) {
  // The far gzip must take back a stream of ours, sent as printf text.
  static constexpr std::string_view kProbeText = "crv";
  const auto probe = platform::gzip_compress(std::span(
      reinterpret_cast<const uint8_t*>(kProbeText.data()), kProbeText.size()));
  if (probe.empty()) return std::vector<uint8_t>{};
  const auto gunzips = shell_.run("[ \"$({\n" + printf_lines(probe, kPrintfLineChars) +
                                      "} | gzip -dc 2>/dev/null)\" = " + std::string(kProbeText) +
                                      " ]",
                                  timing_.command_ms);
  if (!gunzips) return std::nullopt;
  if (*gunzips != 0) return std::vector<uint8_t>{};
  auto packed = platform::gzip_compress(program);
  if (packed.size() >= program.size()) packed.clear();
  return packed;
}

bool PosixInstall::send_chunk(std::span<const uint8_t> chunk) {
  const std::string command = chunk_command(chunk);
  for (int i = 0; i < timing_.chunk_tries; ++i) {
    const auto status = shell_.run(command, timing_.command_ms + line_ms(command.size(), baud_));
    if (status == 0) return true;
    // A damaged line may have left the shell inside the here-document.
    shell_.send(std::string(1, static_cast<char>(kShellInterrupt)));
    shell_.send("\r");
    shell_.discard_input();
  }
  return false;
}

PosixOutcome PosixInstall::install(const std::string& uname_sm, const PosixInstallInput& in) {
  baud_ = link::kBaudTable[std::min<size_t>(in.baud_index, link::kBaudTable.size() - 1)].baud;
  step(std::string(pt::kFound) + uname_sm);
  if (!machine_matches(uname_sm))
    return fail(with_marks(pt::kWrongMachine, uname_sm, build_machine()));

  step(pt::kEchoOff);
  changed_ = true;
  if (shell_.run(pt::kEchoOffCommand, timing_.command_ms) != 0) return fail(pt::kNotAnswering);
  step(pt::kTools);
  const auto tools = shell_.run(pt::kToolsCommand, timing_.command_ms);
  if (!tools) return fail(pt::kNotAnswering);
  if (*tools != 0) return fail(pt::kNoTools);
  const auto decoder = choose_decoder();
  if (!decoder) return fail(pt::kNotAnswering);
  if (!*decoder) return fail(pt::kNoTools);
  const auto temp = shell_.run(pt::kTempCommand, timing_.command_ms);
  if (!temp) return fail(pt::kNotAnswering);
  if (*temp != 0) return fail(pt::kNoRoom);

  const auto packed = packed_for_line(in.program);
  if (!packed) return fail(pt::kNotAnswering);
  const bool gzipped = !packed->empty();
  const std::span<const uint8_t> sent = gzipped ? std::span<const uint8_t>(*packed) : in.program;

  screen_.clear_work_area();
  screen_.draw_progress_scale();
  screen_.start_bar(pt::kSendingProgram, ui::Colour::kHiLight);
  if (printf_decoder_) {
    screen_.show_message(pt::kStepRow, pt::kPrintfDecoder);
  } else if (gzipped) {
    screen_.show_message(pt::kStepRow, with_marks(pt::kGzipped, std::to_string(sent.size() / 1024),
                                                  std::to_string(in.program.size() / 1024)));
  }
  const size_t chunks = std::max<size_t>(1, (sent.size() + kShellChunkBytes - 1) / kShellChunkBytes);
  int cells = 0;
  for (size_t i = 0; i < chunks; ++i) {
    const size_t from = i * kShellChunkBytes;
    const auto chunk = sent.subspan(from, std::min(kShellChunkBytes, sent.size() - from));
    if (!send_chunk(chunk)) return fail(pt::kDamaged);
    const int want = static_cast<int>((i + 1) * install_text::kBarCells / chunks);
    for (; cells < want; ++cells) screen_.step_bar(install_text::kProgramBarRow);
  }

  step(pt::kChecking);
  const std::string unpack =
      gzipped ? "gzip -dc < \"$crv_p\" > \"$crv_p.c\" && mv -f \"$crv_p.c\" \"$crv_p\" && " : "";
  const std::string finish = unpack + "[ \"$(cksum < \"$crv_p\")\" = \"" + cksum_answer(in.program) +
                             "\" ] && chmod 700 \"$crv_p\" && mv -f \"$crv_p\" \"" +
                             std::string(pt::kProgramPath) + "\" && rm -f \"$crv_p.c\"";
  const auto whole = shell_.run(finish, timing_.command_ms + line_ms(in.program.size() / 8, baud_));
  if (!whole) return fail(pt::kNotAnswering);
  if (*whole != 0) return fail(pt::kWholeDamaged);

  step(pt::kStarting);
  // The shell gives its tty to the program; its own output goes to a log
  // there, so that nothing but the link's bytes crosses the line.
  shell_.send("stty echo; unset crv_p crv_h; exec \"" + std::string(pt::kProgramPath) +
              "\" --serve --com 1=/dev/tty --baud " + std::to_string(baud_) +
              " --drive C=\"$HOME\" </dev/null >/dev/null 2>>\"$HOME/.corvane/serve.log\"\r");
  return PosixOutcome::kInstalled;
}

}  // namespace crv::install
