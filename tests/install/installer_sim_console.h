#pragma once
// The other computer of a remote install, as far as the installer can see
// it: a DOS whose console CTTY has put on a COM port. It echoes what is
// typed, runs the few commands the installer types (COPY from a COM port,
// JUG0A13, JUG0A13L.BAT, CTTY CON) against a host directory that stands for
// its current directory, and answers the rest as DOS does. What JUG0A13 does
// once started is the test's choice: a model of the bootstrap, or the real
// image in DOSBox.
//
// It runs on its own thread; every wait is bounded, and stop() ends it.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/ports.h"

namespace crv::install::testing {

// What JUG0A13 gets: the console's line, its clock, its directory, the free
// space it shares with the console, and the flag that asks it to end.
struct BootContext {
  platform::SerialDevice& line;
  platform::Clock& clock;
  std::filesystem::path dir;
  uint64_t& disk_free;
  const std::atomic<bool>& stop;
};
using BootstrapRunner = std::function<void(BootContext&)>;

struct ConsoleSetup {
  int console_port = 1;          // CTTY COMn
  std::vector<int> ports{1, 2};  // the COM ports this machine has
  uint32_t console_baud = 2400;  // as MODE set it
  uint64_t disk_free = 100'000'000;
  bool program_on_path = false;  // a CRV.EXE somewhere on its PATH
  // Not a DOS at all but a modem in command mode: it echoes everything and
  // answers each line with ERROR.
  bool modem = false;
  BootstrapRunner bootstrap;  // JUG0A13, when JUG0A13.COM is there
  // Called on the console's thread after COPY has written a file.
  std::function<void(const std::filesystem::path&)> after_copy;
};

// What the console saw, for the test to check after stop().
struct ConsoleRecord {
  std::vector<std::string> commands;  // command lines as DOS ran them
  int copies = 0;                     // files COPY wrote
  bool bootstrap_ran = false;
  bool console_returned = false;  // CTTY CON
  bool program_started = false;   // the batch file's CRV.EXE ran
};

class SimulatedDosConsole {
 public:
  SimulatedDosConsole(platform::SerialDevice& line, platform::Clock& clock,
                      std::filesystem::path dir, ConsoleSetup setup);
  ~SimulatedDosConsole();
  SimulatedDosConsole(const SimulatedDosConsole&) = delete;
  SimulatedDosConsole& operator=(const SimulatedDosConsole&) = delete;

  void start();
  void stop();
  ConsoleRecord record() const;

 private:
  enum class State : uint8_t { kCommandLine, kCopying, kReadingSilentPort, kAbortRetryFail, kGone };

  void loop();
  void take(uint8_t byte);
  void command_line_byte(uint8_t byte);
  void run_command(const std::string& line);
  void copy_from_port(const std::vector<std::string>& words);
  void finish_copy();
  void run_batch(const std::filesystem::path& file);
  void console_back();
  void say(std::string_view text);
  void prompt() { say("\r\nC:\\>"); }

  platform::SerialDevice& line_;
  platform::Clock& clock_;
  std::filesystem::path dir_;
  ConsoleSetup setup_;
  uint64_t disk_free_;
  std::atomic<bool> stop_{false};
  std::thread thread_;

  State state_ = State::kCommandLine;
  std::string typed_;
  std::vector<uint8_t> copied_;
  std::string copy_target_;
  std::string failing_device_;

  mutable std::mutex record_mutex_;
  ConsoleRecord record_;
};

}  // namespace crv::install::testing
