#include "install/installer.h"

#include <algorithm>
#include <string>

#include "install/boot_line.h"
#include "install/bootstrap_image.h"
#include "install/bootstrap_peer.h"
#include "install/installer_console.h"
#include "install/installer_line.h"
#include "install/installer_posix.h"
#include "install/installer_program.h"
#include "install/installer_screen.h"
#include "install/installer_texts.h"
#include "link/port_driver_tables.h"
#include "platform/le_bytes.h"
#include "shell/main_screen.h"
#include "ui/tables/handler_ids.h"
#include "windows/listing_buffer.h"

namespace crv::install {
namespace {

namespace t = install_text;
using shell::Computer;
using ui::Colour;

// The bootstrap goes as console text; a bar cell for every this many bytes.
constexpr size_t kImageBytesPerCell = 33;
constexpr uint32_t kAfterCopyTicks = 18;
constexpr uint32_t kRunningTicks = 54;

// Where a phase leaves the run: on to the next phase, straight back to the
// main screen, or back after a key.
enum class End : uint8_t { kGoOn, kMainScreen, kAfterKey };

// This computer's serial port, opened when the driver has none yet; the
// driver's own device otherwise, so that a connected line stays connected.
platform::SerialDevice* local_serial(Computer& c) {
  if (!c.port.is_serial()) {
    const std::string address(c.settings.port_address.begin(), c.settings.port_address.end());
    c.port.select_port(c.host.ports, c.settings.live.port, address);
  }
  // A null result is acceptable: InstallerLine treats it as a line on which nothing arrives.
  return c.port.serial();
}

// "COM1" to "COM4", or the port address text as stored.
std::string local_port_name(const Computer& c) {
  const uint8_t port = c.settings.live.port;
  // The port index counts from 0, so 0 is shown as COM1.
  if (port < link::kPortUserAddress) return "COM" + std::to_string(port + 1);
  return std::string(c.settings.port_address.begin(), c.settings.port_address.end());
}

class InstallRun {
 public:
  explicit InstallRun(Computer& c)
      : c_(c),
        screen_(c.console),
        device_(local_serial(c), c.host.clock),
        line_(device_, c.host.clock),
        console_(line_),
        peer_(line_),
        image_(bootstrap_image_copy()) {
    device_.set_frame_hook(&c.console);
    line_.set_frame_hook(&c.console);
  }

  End run();

 private:
  bool choose_port();
  std::optional<End> try_posix_console();
  End contact_and_copy();
  End send_bootstrap();
  End install_with_bootstrap(ProgramFile program);
  End fail(std::string_view message);
  void restore_line_speed() { c_.port.program_uart(c_.settings.live.baud_index); }

  Computer& c_;
  InstallerScreen screen_;
  // Members are built in the order declared here: line_ needs device_, and console_ and peer_ need
  // line_. Keep that order.
  InstallerLine device_;
  BootLine line_;
  RemoteConsole console_;
  BootstrapPeer peer_;
  // A copy for this run alone, so the patches do not reach the built-in image.
  BootstrapImage image_;
  // Starts as the speed in the settings, may be lowered by the bootstrap's answer, and ends as the
  // speed agreed in the trial.
  uint8_t target_speed_ = 0;
  // The other computer's port as a character, '1' to '4'; the index is digit_ - '1'.
  char digit_ = t::kDefaultComDigit;
  // Typed twice: for the empty test copy, then for the bootstrap.
  std::string copy_command_;
  // Still empty if the run fails before the program's size is known.
  std::string room_;
};

// Shows the message before typing, since typing waits for echoes. The result of type_text is
// ignored: on a dead console it stops at the first missing echo.
End InstallRun::fail(std::string_view message) {
  screen_.clear_work_area();
  screen_.show_message(t::kMessageRow, expand_marks(message, digit_, room_));
  // A failed program transfer leaves the line at the agreed speed, where the other computer's
  // console could not read the text.
  line_.set_speed(kConsoleSpeed);
  console_.type_text(t::kConsoleBack);
  restore_line_speed();
  return End::kAfterKey;
}

// A digit is taken at once, Enter keeps the default, and other keys except Esc are ignored. The
// choice '3' puts index 2 into the image and the digit itself into the COPY command.
bool InstallRun::choose_port() {
  c_.console.show_cursor();
  for (;;) {
    const platform::BiosKey key = c_.input.read_key();
    if (key.ch == ui::kKeyEsc) {
      c_.console.hide_cursor();
      return false;
    }
    if (key.ch == ui::kKeyEnter) break;
    if (key.ch >= '1' && key.ch <= '4') {
      digit_ = static_cast<char>(key.ch);
      screen_.show_com_digit(digit_);
      break;
    }
  }
  c_.console.hide_cursor();
  set_com_index(image_, static_cast<uint8_t>(digit_ - '1'));
  copy_command_ = expand_marks(t::kCopyCommand, digit_);
  return true;
}

End InstallRun::run() {
  const records::SettingsRecord& live = c_.settings.live;
  target_speed_ = live.baud_index;
  set_wanted_speed(image_, live.baud_index);
  set_program_name(image_, t::kProgramName);
  set_batch_text(image_, t::kBatchText);

  screen_.draw_start();
  set_com_index(image_, live.port);
  screen_.show_local_label(local_port_name(c_));
  if (auto end = try_posix_console()) return *end;
  line_.set_speed(kConsoleSpeed);

  if (!choose_port()) {
    restore_line_speed();
    return End::kMainScreen;
  }
  screen_.show_instructions_34(digit_);
  screen_.show_remote_label(digit_);
  if (c_.input.read_key().ch == ui::kKeyEsc) {
    restore_line_speed();
    return End::kMainScreen;
  }

  screen_.clear_work_area();
  screen_.show_highlighted(t::kContacting);
  ProgramLookup lookup = read_program_file(c_.host.process, c_.host.fs, c_.shell.startup_directory);
  if (!lookup.file) {
    return fail(lookup.problem == ProgramProblem::kTooLarge ? t::kProgramTooLarge
                                                            : t::kProgramNotFound);
  }
  set_file_size_text(image_, lookup.file->size);
  room_ = needed_room_text(lookup.file->size);
  set_chunk_size(image_, chunk_size_for(lookup.file->size));

  const End end = contact_and_copy();
  if (end != End::kGoOn) return end;
  return install_with_bootstrap(std::move(*lookup.file));
}

// A Linux login shell on the line, at the line's own speed (a DOS computer
// is not reading its COM port yet); nothing when none answers.
std::optional<End> InstallRun::try_posix_console() {
  if (!device_.has_device()) return std::nullopt;
  const uint8_t speed = c_.settings.live.baud_index;
  device_.set_speed(link::kBaudTable[std::min<size_t>(speed, link::kBaudTable.size() - 1)].baud);
  ShellLine shell(device_, c_.host.clock, static_cast<uint32_t>(c_.host.clock.monotonic_us()));
  PosixInstall posix(shell, screen_);
  const std::optional<std::string> found = posix.probe();
  if (!found) {
    // A DOS console that already reads its port (CTTY typed before F10)
    // got the probe as noise at the wrong speed: Ctrl-C drops that line.
    line_.set_speed(kConsoleSpeed);
    line_.send_byte(kCtrlC);
    line_.wait_quiet(console_ticks::kQuiet);
    return std::nullopt;
  }
  ProgramLookup lookup = read_program_file(c_.host.process, c_.host.fs, c_.shell.startup_directory);
  if (!lookup.file) {
    screen_.clear_work_area();
    screen_.show_message(t::kMessageRow, expand_marks(t::kProgramNotFound, digit_));
    restore_line_speed();
    return End::kAfterKey;
  }
  const PosixOutcome outcome = posix.install(*found, {lookup.file->bytes, speed});
  restore_line_speed();
  if (outcome != PosixOutcome::kInstalled) return End::kAfterKey;
  screen_.clear_work_area();
  screen_.show_highlighted(t::kRunning);
  line_.wait_ticks(kRunningTicks);
  return End::kMainScreen;
}

// The first contact and the test copy, then the bootstrap's copy.
End InstallRun::contact_and_copy() {
  if (!console_.type_text(t::kFirstContact)) return fail(t::kCannotConnect);
  // Cancels the characters just typed, so that the probe meets an empty command line.
  line_.send_byte(kCtrlC);
  if (!console_.probe_console()) return fail(t::kDiskError);

  if (!console_.type_text(copy_command_)) return fail(t::kNotResponding);
  if (line_.wait_for_byte(kBlank, console_ticks::kCopyAnswer)) {
    // DOS answered at once with a message: no such COM port there.
    line_.wait_quiet(console_ticks::kQuiet);
    // The message has ended by now; this clears the line before the probe checks that DOS is back
    // at its prompt.
    line_.send_byte(kCtrlC);
    if (!console_.probe_console()) return fail(t::kNotResponding);
    return fail(t::kWrongPort);
  }
  // The COPY waits for data: an empty file ends it.
  line_.send_byte(kCtrlZ);
  // Either digit will do here, because DOS may report an empty file as 0 files copied. Only
  // silence counts as failure.
  if (!line_.wait_for_one_of("01", console_ticks::kCopiedLine)) {
    // Neither way leaves this computer's line at the console speed: the
    // link must find it where the settings say.
    if (!console_.probe_console()) {
      // Nothing more is typed, as no console is answering.
      screen_.clear_work_area();
      screen_.show_message(t::kRebootRow, t::kReboot);
      restore_line_speed();
      return End::kAfterKey;
    }
    console_.recover_console();
    screen_.clear_work_area();
    screen_.show_message(t::kMessageRow, expand_marks(t::kCannotContinue, digit_));
    console_.recover_console();
    restore_line_speed();
    return End::kAfterKey;
  }
  if (!console_.probe_console()) return fail(t::kNotResponding);
  return send_bootstrap();
}

End InstallRun::send_bootstrap() {
  screen_.clear_work_area();
  screen_.draw_progress_scale();
  screen_.start_bar(t::kSendingBootstrap, Colour::kLoLight);
  // Zeroes values that would otherwise travel as they stand; it must come before the check below.
  clear_working_fields(image_);
  // Checked after all patching, since a patched field could also bring in 0x1A, which would end
  // the COPY early, or 0x0D.
  if (!bootstrap_image_ok(image_)) {
    screen_.clear_work_area();
    screen_.show_highlighted(t::kPrematureEnd);
    line_.set_speed(kConsoleSpeed);
    console_.type_text(t::kConsoleBack);
    restore_line_speed();
    return End::kAfterKey;
  }
  if (!console_.type_text(copy_command_)) return fail(t::kNotResponding);
  line_.wait_ticks(kAfterCopyTicks);
  // No echo is awaited, because COPY is reading the port and not the command line. The 1730 bytes
  // give 52 bar steps of 33, and the last 14 bytes add none.
  for (size_t i = 0; i < image_.size(); ++i) {
    line_.send_byte(image_[i]);
    if ((i + 1) % kImageBytesPerCell == 0) screen_.step_bar(t::kBootstrapBarRow);
  }
  line_.send_byte(kCtrlZ);
  line_.send_byte(kCarriageReturn);
  // If neither digit comes, the comparison is false and the probe below decides.
  if (line_.wait_for_one_of("01", console_ticks::kCopiedLine) == '0') {
    return fail(t::kNoRoom);  // nothing copied: the disk is full or protected
  }
  if (!console_.probe_console()) return fail(t::kNotResponding);
  if (!console_.type_text(t::kRunBootstrap)) return fail(t::kNotResponding);
  return End::kGoOn;
}

End InstallRun::install_with_bootstrap(ProgramFile program) {
  switch (peer_.start(target_speed_)) {
    case PeerResult::kOk:
      break;
    case PeerResult::kNoRoom:
      return fail(t::kNoRoom);
    default:
      return fail(t::kNotResponding);
  }
  std::optional<uint8_t> agreed = peer_.speed_trial(target_speed_);
  if (!agreed) return fail(t::kNotResponding);
  target_speed_ = *agreed;
  screen_.show_baud_label(*agreed);

  const PeerResult wanted = peer_.ask_for_program();
  if (wanted == PeerResult::kNotResponding) return fail(t::kNotResponding);
  if (wanted == PeerResult::kAlreadyInstalled) {
    screen_.clear_work_area();
    screen_.show_highlighted(t::kFoundOnRemote);
  } else {
    std::span<uint8_t> block(program.bytes.data() + program.block_offset,
                             records::kSettingsBlockSize);
    adjust_sent_settings(block, c_.settings.live, static_cast<uint8_t>(digit_ - '1'), *agreed);
    c_.settings.live.baud_index = *agreed;
    screen_.start_bar(t::kSendingProgram, Colour::kHiLight);

    const std::span<const uint8_t> all(program.bytes);
    size_t at = std::min(all.size(), kBlockSize);
    ProgramReader read_next = [&](std::span<uint8_t> into) {
      const size_t n = std::min(into.size(), all.size() - at);
      std::copy_n(all.begin() + static_cast<std::ptrdiff_t>(at), n, into.begin());
      at += n;
      return n;
    };
    const PeerResult sent =
        peer_.send_program(*agreed, get_u16le(image_, boot_offset::kChunkSize), all.first(at),
                           read_next, [this] { screen_.step_bar(t::kProgramBarRow); });
    if (sent != PeerResult::kOk) return fail(t::kNotResponding);
  }

  if (peer_.wait_batch_written() != PeerResult::kOk) return fail(t::kNotResponding);
  if (!console_.probe_console()) return fail(t::kNotResponding);
  if (!console_.type_text(t::kRunBatch)) return fail(t::kNotResponding);
  screen_.clear_work_area();
  screen_.show_highlighted(t::kRunning);
  line_.wait_ticks(kRunningTicks);
  c_.port.program_uart(target_speed_);
  return End::kMainScreen;
}

void show_parallel_refusal(Computer& c) {
  c.console.clear_message_line();
  c.console.beep();
  c.console.print_text(t::kParallelMode, Colour::kHiLight);
  c.input.timed_pause();
  c.console.clear_message_line();
  shell::draw_status_line(c);
}

}  // namespace

bool remote_install(Computer& c) {
  if (c.settings.live.port >= link::kPortLpt1) {
    show_parallel_refusal(c);
    return false;
  }
  if (c.window_model.listing.has_listing(windows::Half::kRight)) return false;
  {
    InstallRun run(c);
    if (run.run() == End::kAfterKey) {
      InstallerScreen(c.console).show_press_any_key();
      c.input.read_key();
    }
  }
  InstallerScreen(c.console).leave();
  shell::redraw_main_screen(c);
  // True after a failed or cancelled run too: it reports the redrawn screen, not success.
  return true;
}

void install_remote_installer(Computer& c) {
  c.menus.handlers.bind(ui::HandlerId::kMainRemoteInstall,
                        shell::computer_binding<&remote_install>(c));
}

}  // namespace crv::install
