/*
 * Acts as a DOS prompt behind a serial line, on a thread of its own. The loop hands each received
 * byte to take(), which treats it by the current state: part of a command line, file data for a
 * running COPY, an answer to a device error, or nothing at all. Commands run on that same thread,
 * so the state, the typed line and the free space need no lock; only the record is shared with the
 * test and guarded by a mutex. Once the console is given back, the line stays silent for good.
 */
#include "installer_sim_console.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace crv::install::testing {

namespace fs = std::filesystem;

namespace {

// Longest idle wait in microseconds before loop() looks at stop_ again.
constexpr uint32_t kPollUs = 20'000;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kBs = 0x08;
constexpr uint8_t kCtrlCByte = 0x03;
constexpr uint8_t kCtrlZByte = 0x1A;

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The host file for a DOS name in the directory, without regard to case.
std::optional<fs::path> find_in(const fs::path& dir, const std::string& dos_name) {
  // With the error code a directory that cannot be opened counts as empty instead of throwing.
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    if (upper(e.path().filename().string()) == upper(dos_name)) return e.path();
  }
  return std::nullopt;
}

}  // namespace

// The free space is read from the member setup_, as the parameter has been moved from by then;
// this relies on setup_ being declared before disk_free_.
SimulatedDosConsole::SimulatedDosConsole(platform::SerialDevice& line, platform::Clock& clock,
                                         fs::path dir, ConsoleSetup setup)
    : line_(line),
      clock_(clock),
      dir_(std::move(dir)),
      setup_(std::move(setup)),
      disk_free_(setup_.disk_free) {}

SimulatedDosConsole::~SimulatedDosConsole() { stop(); }

void SimulatedDosConsole::start() {
  line_.set_speed(setup_.console_baud);
  thread_ = std::thread([this] { loop(); });
}

// May be called more than once, as the rig does: after the first join the thread is no longer
// joinable.
void SimulatedDosConsole::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

ConsoleRecord SimulatedDosConsole::record() const {
  std::lock_guard<std::mutex> lock(record_mutex_);
  return record_;
}

void SimulatedDosConsole::loop() {
  if (!setup_.modem) prompt();  // what DOS printed on its new console after CTTY
  while (!stop_) {
    if (!line_.data_ready()) {
      line_.wait_event(line_.read_modem_status(), kPollUs);
      continue;
    }
    if (auto byte = line_.read_byte()) take(*byte);
  }
}

void SimulatedDosConsole::say(std::string_view text) {
  if (state_ == State::kGone) return;
  for (char ch : text) {
    while (!line_.transmitter_empty()) clock_.sleep_us(200);
    line_.write_byte(static_cast<uint8_t>(ch));
  }
}

void SimulatedDosConsole::take(uint8_t byte) {
  if (setup_.modem) {
    // A modem never reaches the DOS states, so no command is recorded and no file is written.
    say(std::string(1, static_cast<char>(byte)));
    if (byte == kCr) say("\r\nERROR\r\n");
    return;
  }
  switch (state_) {
    case State::kCommandLine:
      command_line_byte(byte);
      return;
    case State::kCopying:
      // A copy from a device ends at the first end-of-file byte.
      if (byte == kCtrlZByte) {
        // The end-of-file byte is not stored; sent on its own it leaves an empty file.
        finish_copy();
      } else {
        copied_.push_back(byte);
      }
      return;
    case State::kReadingSilentPort:  // COPY reads a port where nothing comes
    case State::kGone:               // the console is the keyboard again
      return;
    case State::kAbortRetryFail: {
      // Clearing bit 5 folds lower case into upper: 'a' is 0x61 and becomes 0x41. Ctrl-C is
      // therefore compared on the raw byte.
      const char answer = static_cast<char>(byte & 0xDF);
      if (byte == kCtrlCByte) {
        say("^C\r\n");
      } else if (answer == 'A') {
        say("A\r\n");
      } else if (answer == 'F') {
        say("F\r\n        0 file(s) copied\r\n");
      } else if (answer == 'R') {
        // Retry fails in the same way, so the state stays and the question is asked again.
        say("R\r\n\r\nRead fault error reading device " + failing_device_ +
            "\r\nAbort, Retry, Fail?");
        return;
      } else {
        return;  // not an answer: DOS keeps asking
      }
      state_ = State::kCommandLine;
      prompt();
      return;
    }
  }
}

void SimulatedDosConsole::command_line_byte(uint8_t byte) {
  if (byte == kCr) {
    say("\r\n");
    // The line is emptied before it runs, so the next one starts clean whatever state the command
    // leaves behind.
    const std::string line = typed_;
    typed_.clear();
    run_command(line);
  } else if (byte == kCtrlCByte) {
    say("^C\r\n");
    typed_.clear();
    prompt();
  } else if (byte == kBs) {
    // With nothing typed a backspace is ignored, so the prompt is not erased.
    if (!typed_.empty()) {
      typed_.pop_back();
      say("\b \b");
    }
  } else if (byte != kLf) {
    // A line feed is dropped without echo, which lets CR LF end one command and not two.
    typed_.push_back(static_cast<char>(byte));
    say(std::string(1, static_cast<char>(byte)));
  }
}

void SimulatedDosConsole::run_command(const std::string& line) {
  const std::vector<std::string> words = words_of(upper(line));
  if (words.empty()) {
    prompt();
    return;
  }
  {
    // The lock ends with this block, because the commands below take the same mutex again and it
    // is not recursive. The line is kept as typed, while matching uses upper case.
    std::lock_guard<std::mutex> lock(record_mutex_);
    record_.commands.push_back(line);
  }
  const std::string& verb = words[0];
  if (verb == "COPY" && words.size() == 3) {
    copy_from_port(words);
    return;
  }
  if (verb == "CTTY" && words.size() == 2 && words[1] == "CON") {
    console_back();
    return;
  }
  if (verb == "JUG0A13" && words.size() == 1 && find_in(dir_, "JUG0A13.COM") && setup_.bootstrap) {
    {
      std::lock_guard<std::mutex> lock(record_mutex_);
      record_.bootstrap_ran = true;
    }
    // The bootstrap gets the line to itself, since loop() reads nothing until it returns. The free
    // space and the stop flag are references, so changes to them are seen on both sides.
    BootContext ctx{line_, clock_, dir_, disk_free_, stop_};
    setup_.bootstrap(ctx);
    line_.set_speed(setup_.console_baud);  // the port as MODE left it
    prompt();
    return;
  }
  if (verb == "JUG0A13L.BAT" && words.size() == 1) {
    if (auto bat = find_in(dir_, "JUG0A13L.BAT")) {
      run_batch(*bat);
      return;
    }
  }
  say("Bad command or file name\r\n");
  prompt();
}

void SimulatedDosConsole::copy_from_port(const std::vector<std::string>& words) {
  std::string device = words[1];
  if (device.ends_with(':')) device.pop_back();
  // The length is checked before device[3] is read. COM1 to COM4 pass, with or without a colon;
  // COM5 is treated as a missing file.
  if (device.size() != 4 || !device.starts_with("COM") || device[3] < '1' || device[3] > '4') {
    say("File not found - " + words[1] + "\r\n        0 file(s) copied\r\n");
    prompt();
    return;
  }
  // With the default ports 1 and 2 and the console on 1, COM1 starts a copy, COM2 waits in silence
  // and COM3 brings up the question.
  const int port = device[3] - '0';
  if (port == setup_.console_port) {
    state_ = State::kCopying;
    copied_.clear();
    copy_target_ = words[2];
    return;
  }
  if (std::find(setup_.ports.begin(), setup_.ports.end(), port) != setup_.ports.end()) {
    state_ = State::kReadingSilentPort;  // waits for data that never comes
    return;
  }
  // No such port: the read fails at once and DOS asks what to do.
  failing_device_ = device;
  say("\r\nRead fault error reading device " + device + "\r\nAbort, Retry, Fail?");
  state_ = State::kAbortRetryFail;
}

void SimulatedDosConsole::finish_copy() {
  state_ = State::kCommandLine;
  // Space is judged when the whole file has arrived, and a file that does not fit is not written
  // at all. This check also keeps the subtraction below from wrapping.
  if (copied_.size() > disk_free_) {
    say("Insufficient disk space\r\n        0 file(s) copied\r\n");
  } else {
    std::ofstream(dir_ / copy_target_, std::ios::binary)
        .write(reinterpret_cast<const char*>(copied_.data()),
               static_cast<std::streamsize>(copied_.size()));
    // The hook runs before DOS reports success, so a test can change the file before the installer
    // goes on.
    if (setup_.after_copy) setup_.after_copy(dir_ / copy_target_);
    disk_free_ -= copied_.size();
    {
      std::lock_guard<std::mutex> lock(record_mutex_);
      ++record_.copies;
    }
    say("        1 file(s) copied\r\n");
  }
  prompt();
}

void SimulatedDosConsole::run_batch(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  bool echo = true;
  size_t at = 0;
  // The last line counts even without CR LF; the position is then set past the end of the text,
  // which stops the loop.
  while (at <= text.size()) {
    size_t end = text.find("\r\n", at);
    const std::string line = text.substr(at, end == std::string::npos ? end : end - at);
    at = end == std::string::npos ? text.size() + 1 : end + 2;
    const std::string cmd = upper(line);
    if (echo && state_ != State::kGone) say("\r\nC:\\>" + line + "\r\n");
    if (cmd == "ECHO OFF") {
      echo = false;
    } else if (cmd == "CTTY CON") {
      console_back();
    } else if (cmd == "CRV.EXE" || cmd == "CRV") {
      std::lock_guard<std::mutex> lock(record_mutex_);
      // The program counts as started only if it could be found, here or on the PATH.
      record_.program_started = find_in(dir_, "CRV.EXE").has_value() || setup_.program_on_path;
    }
  }
  prompt();
}

void SimulatedDosConsole::console_back() {
  // From here on say() prints nothing, so the rest of the batch and its closing prompt stay off
  // the line.
  state_ = State::kGone;
  std::lock_guard<std::mutex> lock(record_mutex_);
  record_.console_returned = true;
}

}  // namespace crv::install::testing
