// crv_cable: looks at and works the emulated cable from outside Corvane, for
// manual tests and demos. See docs/cables.md.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emulated_cable.h"
#include "platform/termios_serial.h"

namespace {

using crv::platform::CableHub;
using crv::platform::CableSpec;
using crv::platform::EmulatedSerial;
using crv::platform::SerialDevice;
using crv::platform::TermiosSerial;

// Parses a command line into options and words, opens a CableHub on the chosen directory and runs
// one command against it. The status, cut and remove commands do their work and return at once,
// while talk and bridge hold a cable end open and loop, moving bytes until a signal or an end
// condition stops them. Both loops are single-threaded: they drain what is ready without blocking
// and wait on the cable end only when a pass moved nothing. Exit status 2 means a bad command
// line, 1 a command that failed.
constexpr const char* kHelp = R"(Usage: crv_cable [--dir DIR] COMMAND ...

Works the emulated cable that joins two Corvanes on one machine
(--com N=cable:NAME:A on one, --com N=cable:NAME:B on the other).

Commands:
  status NAME            show both ends of the serial and the parallel cable NAME
  talk END [--hex] [--speed BAUD]
                         be one end of a serial cable: bytes read from standard
                         input are sent, bytes received are written to standard
                         output (as hex with --hex); ends at end of input once
                         nothing more arrives for half a second
  bridge END DEVICE [--speed BAUD]
                         join a serial cable end to a real tty (e.g. a null-modem
                         cable on /dev/ttyUSB0): bytes both ways, and RTS/DTR
                         to CTS/DSR where the tty has modem lines
  cut NAME MS [--parallel]
                         cut the (serial) cable NAME for MS milliseconds
  remove NAME            delete the files of cable NAME (no end may hold them)

END is a cable end as Corvane takes it, e.g. cable:lab:B or
cable:lab:A,unpaced,seed=7,drop=1e-4,flip=1e-4,cut=1e-3:200,cutat=500:100.
BAUD is one of 1200 2400 4800 9600 19200 38400 57600 115200 (default 9600).

Options:
  --dir DIR   where cable files live (default $XDG_RUNTIME_DIR/corvane-cables,
              else /tmp/corvane-cables-UID)
  --help      this text
Ctrl-C ends talk and bridge.
)";

// Returns the exit status as well as printing, so a caller can end with "return usage_error(...)".
int usage_error(const std::string& what) {
  std::fprintf(stderr, "crv_cable: %s (try --help)\n", what.c_str());
  return 2;
}

// On failure the reason has already been printed and spec is left as it was, so the caller only
// has to return its exit status.
bool parse_spec(const std::string& text, CableSpec& spec) {
  std::string error;
  auto parsed = crv::platform::parse_cable_spec(text, error);
  if (!parsed) {
    std::fprintf(stderr, "crv_cable: %s\n", error.c_str());
    return false;
  }
  spec = *parsed;
  return true;
}

// SIGINT and SIGTERM arrive on a descriptor, so the loops can end cleanly.
class StopSignals {
 public:
  StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Blocking comes first: a signal that is not blocked would take its default action and end the
    // process instead of waiting to be read from the descriptor.
    sigprocmask(SIG_BLOCK, &set, nullptr);
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  }
  ~StopSignals() {
    if (fd_ >= 0) close(fd_);
  }
  // The descriptor is non-blocking, so with no signal pending the read fails at once and the
  // answer is false. A successful read consumes the signal, so a second call does not report it
  // again; the loops leave on the first true.
  bool raised() const {
    signalfd_siginfo info;
    return fd_ >= 0 && read(fd_, &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info));
  }

 private:
  int fd_ = -1;
};

void print_end(const char* kind, char letter, const crv::platform::CableEndState& e) {
  std::printf("  end %c: %s", letter, e.attached ? "attached" : "absent  ");
  if (std::strcmp(kind, "serial") == 0) {
    // RTS is bit 1 and DTR bit 0 of the modem control value, so an mcr of 2 prints as RTS 1 DTR 0.
    std::printf("  %6u baud  RTS %d DTR %d  unread %llu", e.baud, (e.mcr >> 1) & 1, e.mcr & 1,
                static_cast<unsigned long long>(e.inbox_waiting));
  } else {
    std::printf("  data %02Xh control %02Xh", e.data, e.control);
  }
  std::printf("  sent %llu lost %llu flipped %llu overruns %llu\n",
              static_cast<unsigned long long>(e.stats.sent),
              static_cast<unsigned long long>(e.stats.lost),
              static_cast<unsigned long long>(e.stats.flipped),
              static_cast<unsigned long long>(e.stats.overruns));
}

int cmd_status(CableHub& hub, const std::string& name) {
  int found = 0;
  for (const char* kind : {"serial", "parallel"}) {
    std::string error;
    auto state = hub.inspect(name, kind, error);
    // A serial and a parallel cable may share a name. A kind that cannot be inspected is passed
    // over quietly, and the command fails only if neither is found.
    if (!state) continue;
    ++found;
    std::printf("%s cable %s (%s)", kind, name.c_str(), hub.cable_path(name, kind).c_str());
    if (state->cut_left_ms > 0)
      std::printf(", cut for %llu ms more", static_cast<unsigned long long>(state->cut_left_ms));
    std::printf("\n");
    print_end(kind, 'A', state->ends[0]);
    print_end(kind, 'B', state->ends[1]);
  }
  if (found == 0) {
    std::fprintf(stderr, "crv_cable: no cable %s in %s\n", name.c_str(), hub.directory().c_str());
    return 1;
  }
  return 0;
}

// Returns null after printing the reason. The speed is set here, before either loop sends its
// first byte.
std::unique_ptr<EmulatedSerial> open_end(CableHub& hub, const CableSpec& spec, uint32_t baud) {
  std::string error;
  auto end = hub.open_serial(spec, error);
  if (!end) {
    std::fprintf(stderr, "crv_cable: %s\n", error.c_str());
    return nullptr;
  }
  end->set_speed(baud);
  return end;
}

// Each pass prints everything received, sends at most one byte of input, and then decides whether
// to stop or wait. Nothing in the pass blocks except the wait at its end, so a slow typist does
// not hold up incoming bytes.
int cmd_talk(CableHub& hub, const CableSpec& spec, uint32_t baud, bool hex) {
  auto end = open_end(hub, spec, baud);
  if (!end) return 1;
  StopSignals stop;
  bool input_open = true;
  int quiet_polls = 0;
  constexpr int kQuietPollsAtEnd = 500;  // 1 ms each
  std::vector<uint8_t> out;
  while (!stop.raised()) {
    bool moved = false;
    while (end->data_ready()) {
      out.push_back(*end->read_byte());
      moved = true;
    }
    if (!out.empty()) {
      if (hex) {
        for (uint8_t b : out) std::printf("%02X ", b);
      } else {
        std::fwrite(out.data(), 1, out.size(), stdout);
      }
      // Without the flush, output to a pipe or file would sit in the stdio buffer and show up
      // late.
      std::fflush(stdout);
      out.clear();
    }
    // Input is read only when the transmitter can take a byte. The rest stays in the pipe or
    // terminal, so the sender is held to the speed of the cable.
    if (input_open && end->transmitter_empty()) {
      // A zero timeout makes this a mere check for input.
      pollfd p{STDIN_FILENO, POLLIN, 0};
      if (poll(&p, 1, 0) > 0) {
        uint8_t byte = 0;
        ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n == 1) {
          end->write_byte(byte);
          moved = true;
        } else {
          // End of input (0) and a read error (-1) are treated alike: sending is over, but
          // receiving goes on.
          input_open = false;
        }
      }
    }
    quiet_polls = moved ? 0 : quiet_polls + 1;
    // All three conditions are needed: no more input, the last byte gone, and more than 500 passes
    // in a row without traffic. A single byte either way sets the count back to 0, so a long reply
    // is not cut off.
    if (!input_open && end->transmitter_empty() && quiet_polls > kQuietPollsAtEnd) break;
    if (!moved) end->wait_event(end->read_modem_status(), 1000);
  }
  if (hex) std::printf("\n");
  return 0;
}

constexpr uint32_t kBridgeFastUs = 250;
constexpr uint32_t kBridgeIdleUs = 4000;

// Copies bytes and handshake lines between the two sides until a signal arrives or the tty hangs
// up. A signal gives exit status 0, a hang-up 1.
int cmd_bridge(CableHub& hub, const CableSpec& spec, const std::string& device, uint32_t baud) {
  auto end = open_end(hub, spec, baud);
  if (!end) return 1;
  std::string error;
  auto tty = TermiosSerial::open(device, error);
  // A null tty skips set_speed. The message then tells the cases apart: error holds text only for
  // a failed open, so a refused speed needs its own wording.
  if (!tty || !tty->set_speed(baud)) {
    std::fprintf(stderr, "crv_cable: %s\n", tty ? "speed not supported by the tty" : error.c_str());
    return 1;
  }
  std::fprintf(stderr, "crv_cable: %s joined to %s at %u baud%s; Ctrl-C ends\n",
               crv::platform::format_cable_spec(spec).c_str(), device.c_str(), baud,
               tty->has_modem_lines() ? "" : " (the tty has no modem lines)");
  StopSignals stop;
  // The computer on the tty is the far end of the emulated cable: its RTS and
  // DTR (our CTS and DSR) drive our end's RTS and DTR, and the other way round.
  auto lines_from = [](uint8_t msr) {
    // Status bits other than these two are dropped. With kMsrCts set and kMsrDsr clear, the result
    // is kMcrRts alone.
    return static_cast<uint8_t>(((msr & crv::platform::kMsrCts) ? crv::platform::kMcrRts : 0) |
                                ((msr & crv::platform::kMsrDsr) ? crv::platform::kMcrDtr : 0));
  };
  // Poll quickly while bytes flow, more slowly (up to 4 ms) when idle.
  uint32_t slice_us = kBridgeFastUs;
  while (!stop.raised()) {
    bool moved = false;
    // A byte is taken from one side only when the other can accept it; otherwise it stays queued
    // at its source. The loop below keeps the same rule for the other direction.
    while (end->data_ready() && tty->transmitter_empty()) {
      tty->write_byte(*end->read_byte());
      moved = true;
    }
    while (tty->data_ready() && end->transmitter_empty()) {
      end->write_byte(*tty->read_byte());
      moved = true;
    }
    // The lines are copied on every pass, whether or not bytes moved, since a handshake line can
    // change on an idle link.
    end->write_modem_control(lines_from(tty->read_modem_status()));
    tty->write_modem_control(lines_from(end->read_modem_status()));
    pollfd p{tty->fd(), POLLIN, 0};
    // poll reports these three conditions even though only POLLIN is asked for. Bytes still
    // waiting in the tty put off the exit, so they are forwarded first.
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !tty->data_ready()) {
      std::fprintf(stderr, "crv_cable: %s hung up\n", device.c_str());
      return 1;
    }
    // The doubling comes before the wait, so idle waits run 500, 1000, 2000 and then 4000 us, and
    // any traffic starts the series again. Only the emulated end is waited on, so a byte arriving
    // at the tty can sit for the length of one slice.
    slice_us = moved ? kBridgeFastUs : std::min(slice_us * 2, kBridgeIdleUs);
    if (!moved) end->wait_event(end->read_modem_status(), slice_us);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string dir = CableHub::default_directory();
  std::vector<std::string> words;
  uint32_t baud = 9600;
  bool hex = false;
  bool parallel = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      // Help wins as soon as it is met, whatever follows it on the line.
      return 0;
    } else if (a == "--dir" && i + 1 < args.size()) {
      dir = args[++i];
    } else if (a == "--speed" && i + 1 < args.size()) {
      baud = static_cast<uint32_t>(std::strtoul(args[++i].c_str(), nullptr, 10));
      if (!crv::platform::termios_speed_supported(baud)) return usage_error("unknown speed");
    } else if (a == "--hex") {
      hex = true;
    } else if (a == "--parallel") {
      parallel = true;
    } else if (a.starts_with("--")) {
      // An option that needs a value but comes last also ends up here, because the tests above
      // require a following argument.
      return usage_error("unknown option " + a);
    } else {
      words.push_back(a);
    }
  }
  if (words.empty()) return usage_error("no command");
  CableHub hub(dir);
  const std::string& cmd = words[0];
  // These commands take a bare name that goes into a file path, so it is checked before the hub
  // sees it. The size test keeps words[1] in range; a missing name falls through to the usage
  // error at the end.
  if ((cmd == "status" || cmd == "cut" || cmd == "remove") && words.size() >= 2 &&
      !crv::platform::is_valid_cable_name(words[1]))
    return usage_error("a cable name has 1 to 32 letters, digits, '-' or '_'");
  CableSpec spec;
  if (cmd == "status" && words.size() == 2) return cmd_status(hub, words[1]);
  if (cmd == "talk" && words.size() == 2)
    return parse_spec(words[1], spec) ? cmd_talk(hub, spec, baud, hex) : 2;
  if (cmd == "bridge" && words.size() == 3)
    return parse_spec(words[1], spec) ? cmd_bridge(hub, spec, words[2], baud) : 2;
  if (cmd == "cut" && words.size() == 3) {
    std::string error;
    auto ms = static_cast<uint32_t>(std::strtoul(words[2].c_str(), nullptr, 10));
    // This is the only command that looks at --parallel; status and remove cover both kinds.
    if (!hub.cut_line(words[1], parallel ? "parallel" : "serial", ms, error)) {
      std::fprintf(stderr, "crv_cable: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (cmd == "remove" && words.size() == 2) {
    int removed = 0;
    for (const char* kind : {"serial", "parallel"}) {
      std::string error;
      auto state = hub.inspect(words[1], kind, error);
      // An end that is still attached stops the removal, since its holder is using the file.
      if (state && (state->ends[0].attached || state->ends[1].attached)) {
        std::fprintf(stderr, "crv_cable: the %s cable %s is in use\n", kind, words[1].c_str());
        return 1;
      }
      // Adds 1 for a file actually deleted and 0 where there was none, so a cable that exists in
      // one kind only still counts as removed.
      removed += unlink(hub.cable_path(words[1], kind).c_str()) == 0;
    }
    return removed > 0 ? 0 : 1;
  }
  return usage_error("bad command line");
}
