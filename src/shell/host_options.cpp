/*
 * Turns the command line into a HostOptionsResult: arguments with a leading "--" set host options,
 * and the others are joined into the DOS command tail. One table describes the options for both
 * the parser and the help text. parse_host_options looks each name up, fetches its value and lets
 * apply check and store it; read_host_options then checks directories, but only when the outcome
 * is still kRun. The first error ends the parse and replaces an earlier request for help or
 * version.
 */
#include "shell/host_options.h"

#include <charconv>

#include "build_version.h"
#include "link/port_driver_tables.h"

namespace crv::shell {
namespace {

// Ties a table row to its case in apply. A new option needs an id, a row and a case; without the
// case apply reports an internal error.
enum class OptionId : uint8_t { kHelp, kVersion, kHome, kHomeDrive, kDrive, kCom, kLpt, kMemory,
                               kNoExtensions, kDotfiles, kServe, kBaud };

struct OptionSpec {
  OptionId id;
  std::string_view name;        // without the leading "--"
  std::string_view value_name;  // empty: a flag without a value
  std::string_view help;
};

// The row order is the order in the help text, and a '\n' in `help` marks where help_text starts
// an indented line. Ranges and defaults are spelled out here by hand, so a change to kMaxMemoryKb,
// kPortCount or kDefaultHomeDrive has to be repeated in these strings.
constexpr OptionSpec kOptionTable[] = {
    {.id = OptionId::kHelp,
     .name = "help",
     .value_name = "",
     .help = "show this help and exit (also -h)"},
    {.id = OptionId::kVersion,
     .name = "version",
     .value_name = "",
     .help = "show the version and build and exit"},
    {.id = OptionId::kHome,
     .name = "home",
     .value_name = "DIR",
     .help = "the Corvane home (CRV.EXE, batch files, CRV.RPT);\n"
             "default $CORVANE_HOME, else ~/.corvane; created when missing"},
    {.id = OptionId::kHomeDrive,
     .name = "home-drive",
     .value_name = "X",
     .help = "drive letter for the home when it lies under no mapped\ndrive (default Z)"},
    {.id = OptionId::kDrive,
     .name = "drive",
     .value_name = "X=DIR",
     .help = "map DOS drive X: to the host directory DIR (repeatable);\n"
             "default: C: is your home directory"},
    {.id = OptionId::kCom,
     .name = "com",
     .value_name = "N=DEV",
     .help = "COMn (N 1-4) is the serial device DEV, the emulated\n"
             "cable end cable:NAME:A or cable:NAME:B, or a TCP line:\n"
             "tcp:HOST:PORT connects, tcp-listen:PORT listens on\n"
             "127.0.0.1 (tcp-listen:ADDR:PORT on ADDR); raw bytes, no\n"
             "modem lines; default /dev/ttyS0-3"},
    {.id = OptionId::kLpt,
     .name = "lpt",
     .value_name = "N=DEV",
     .help = "LPTn (N 1-4) is the parallel device DEV, or an emulated\n"
             "cable end as for --com; default /dev/parport0-3"},
    {.id = OptionId::kMemory,
     .name = "memory",
     .value_name = "KB",
     .help = "report only KB kilobytes (0-1024) of free DOS memory"},
    {.id = OptionId::kNoExtensions,
     .name = "no-extensions",
     .value_name = "",
     .help = "speak only the documented cable protocol: offer no\n"
             "extension to the other computer and ignore its offer\n"
             "(no CRC-32 checks, no whole-file check)"},
    {.id = OptionId::kDotfiles,
     .name = "dotfiles",
     .value_name = "",
     .help = "show host files and directories whose names begin with\n"
             "a dot (~/.ssh, ~/.bashrc) through the drives; by default\n"
             "neither computer sees or reaches them"},
    {.id = OptionId::kServe,
     .name = "serve",
     .value_name = "",
     .help = "run without a screen or keyboard as the other computer of\n"
             "a Corvane that drives it over the first port given\n"
             "(--com, else --lpt); report file on, one line a command\n"
             "on stderr; waits for the link again after the other\n"
             "side quits; SIGTERM, SIGINT or SIGHUP end it"},
    {.id = OptionId::kBaud,
     .name = "baud",
     .value_name = "RATE",
     .help = "start the serial link at RATE (1200-115200) instead of\n"
             "the saved Options speed"},
};

// Matches the whole name exactly, so abbreviations such as --mem are unknown. The pointer refers
// to the constant table and stays valid for the whole run.
const OptionSpec* find_option(std::string_view name) {
  for (const OptionSpec& o : kOptionTable)
    if (o.name == name) return &o;
  return nullptr;
}

std::string usage_error(std::string_view what) {
  return "crv: " + std::string(what) + "\nTry 'crv --help' for more information.\n";
}

std::optional<char> drive_letter(std::string_view v) {
  // Both "d" and "D:" give 'D', while "D:\" is too long and is refused. Later comparisons of
  // letters rely on this upper-case form.
  if (v.size() == 2 && v[1] == ':') v = v.substr(0, 1);
  if (v.size() != 1) return std::nullopt;
  char c = v[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c < 'A' || c > 'Z') return std::nullopt;
  return c;
}

std::optional<uint32_t> decimal(std::string_view v) {
  uint32_t n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole text must be digits: "12k" stops early, "-1" does not parse as unsigned, and
  // 4294967296 overflows 32 bits. All three are refused, and so is an empty string.
  if (ec != std::errc{} || end != v.data() + v.size() || v.empty()) return std::nullopt;
  return n;
}

// "N=DEV" with N 1-4: the port index 0-3 and the device text.
std::optional<std::pair<int, std::string>> port_value(std::string_view v) {
  // Splits at the first '=', so the device text may contain more of them. "2=tcp:host:5000" gives
  // index 1 and "tcp:host:5000"; "2=" is refused for its empty device.
  size_t eq = v.find('=');
  if (eq == std::string_view::npos || eq + 1 >= v.size()) return std::nullopt;
  auto n = decimal(v.substr(0, eq));
  if (!n || *n < 1 || *n > kPortCount) return std::nullopt;
  return std::pair{static_cast<int>(*n) - 1, std::string(v.substr(eq + 1))};
}

// Applies one option; an error message, or nothing when accepted.
std::optional<std::string> apply(const OptionSpec& o, std::string_view value,
                                 HostOptionsResult& r) {
  HostOptions& opt = r.options;
  const std::string shown = "--" + std::string(o.name) + " '" + std::string(value) + "'";
  switch (o.id) {
    case OptionId::kHelp:
      // Only kRun is replaced, so the first of --help and --version decides which text is shown.
      if (r.outcome == OptionsOutcome::kRun) r.outcome = OptionsOutcome::kHelp;
      return std::nullopt;
    case OptionId::kVersion:
      if (r.outcome == OptionsOutcome::kRun) r.outcome = OptionsOutcome::kVersion;
      return std::nullopt;
    case OptionId::kHome:
      // Reached with "--home=" or with an empty argument after --home.
      if (value.empty()) return "--home needs a directory";
      opt.home = std::string(value);
      return std::nullopt;
    case OptionId::kHomeDrive: {
      auto letter = drive_letter(value);
      if (!letter) return "bad drive letter " + shown + " (expected A-Z)";
      opt.home_drive = *letter;
      return std::nullopt;
    }
    case OptionId::kDrive: {
      size_t eq = value.find('=');
      auto letter = eq == std::string_view::npos ? std::nullopt : drive_letter(value.substr(0, eq));
      // The missing letter has to be tested first: without an '=' `eq` is npos, and eq + 1 would
      // wrap to 0. "d=/srv/x" gives drive D and /srv/x.
      if (!letter || eq + 1 >= value.size())
        return "bad drive mapping " + shown + " (expected X=DIR)";
      for (const DriveOption& d : opt.drives)
        if (d.letter == *letter) return "drive " + std::string(1, *letter) + ": is mapped twice";
      opt.drives.push_back({*letter, std::string(value.substr(eq + 1))});
      return std::nullopt;
    }
    case OptionId::kCom:
    case OptionId::kLpt: {
      auto port = port_value(value);
      if (!port) return "bad port " + shown + " (expected N=DEV with N 1-4)";
      // The two port kinds differ only in the array they fill, so COM1 and LPT1 can both be given.
      auto& table = o.id == OptionId::kCom ? opt.com : opt.lpt;
      if (table[static_cast<size_t>(port->first)])
        return "--" + std::string(o.name) + " " + std::to_string(port->first + 1) +
               " is given twice";
      table[static_cast<size_t>(port->first)] = port->second;
      return std::nullopt;
    }
    case OptionId::kMemory: {
      auto kb = decimal(value);
      // Zero is accepted and differs from leaving the option out, which keeps memory_kb empty.
      if (!kb || *kb > kMaxMemoryKb) return "bad memory size " + shown + " (expected 0-1024)";
      opt.memory_kb = *kb;
      return std::nullopt;
    }
    case OptionId::kNoExtensions:
      opt.no_extensions = true;
      return std::nullopt;
    case OptionId::kDotfiles:
      opt.dotfiles = true;
      return std::nullopt;
    case OptionId::kServe:
      opt.serve = true;
      return std::nullopt;
    case OptionId::kBaud: {
      const auto rate = decimal(value);
      // An unreadable number leaves `rate` empty and skips the loop, so it ends in the same
      // message as a speed that is not in the table. The index is stored, not the rate, so it
      // depends on the order of kBaudTable.
      for (size_t i = 0; rate && i < link::kBaudTable.size(); ++i)
        if (link::kBaudTable[i].baud == *rate) {
          opt.baud_index = static_cast<uint8_t>(i);
          return std::nullopt;
        }
      return "bad speed " + shown +
             " (expected 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200)";
    }
  }
  // Every case above returns, so only an id without a case gets here.
  return "internal: unhandled option";
}

}  // namespace

HostOptionsResult parse_host_options(std::span<const std::string_view> args) {
  HostOptionsResult r;
  // Returns a copy of the result as it stands. Options accepted before the error are still in it,
  // so callers must look at the outcome before using them.
  auto fail = [&r](std::string_view what) {
    r.outcome = OptionsOutcome::kError;
    r.text = usage_error(what);
    return r;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Has to come before the "--" test, which would send it to the DOS tail.
    if (arg == "-h") {  // the usual short form; no DOS option is -h
      if (r.outcome == OptionsOutcome::kRun) r.outcome = OptionsOutcome::kHelp;
      continue;
    }
    if (!arg.starts_with("--")) {
      // The blank goes in only between arguments, so "-L" and "JOB" become "-L JOB" without a
      // leading blank.
      if (!r.options.dos_tail.empty()) r.options.dos_tail += ' ';
      r.options.dos_tail += arg;
      continue;
    }
    // A bare "--" leaves an empty name, which no row has, so it is an unknown option and not an
    // end-of-options mark.
    std::string_view body = arg.substr(2);
    std::optional<std::string_view> inline_value;
    // Only the first '=' separates name and value: "--drive=D=/srv" gives "drive" and "D=/srv",
    // and apply splits the rest.
    if (size_t eq = body.find('='); eq != std::string_view::npos) {
      inline_value = body.substr(eq + 1);
      body = body.substr(0, eq);
    }
    const OptionSpec* o = find_option(body);
    if (!o) return fail("unknown option '" + std::string(arg) + "'");
    std::string_view value;
    if (o->value_name.empty()) {
      // Tests whether an '=' was present, not whether text follows it, so "--serve=" is refused as
      // well.
      if (inline_value) return fail("option '--" + std::string(o->name) + "' takes no value");
    } else if (inline_value) {
      value = *inline_value;
    } else if (i + 1 < args.size()) {
      // Takes the next argument whatever it looks like and skips it in the loop: "--home --serve"
      // names a directory called --serve.
      value = args[++i];
    } else {
      return fail("option '--" + std::string(o->name) + "' needs a value " +
                  std::string(o->value_name));
    }
    if (auto err = apply(*o, value, r)) return fail(*err);
  }
  // The texts are made after the loop, so a bad option later on the line still gives an error even
  // when --help came first.
  if (r.outcome == OptionsOutcome::kHelp) r.text = help_text();
  if (r.outcome == OptionsOutcome::kVersion) r.text = version_text();
  return r;
}

std::optional<std::string> check_host_directories(const HostOptions& options,
                                                  const platform::HostFiles& files) {
  for (const DriveOption& d : options.drives)
    if (!files.is_directory(d.dir))
      return usage_error("drive " + std::string(1, d.letter) + ": directory '" + d.dir +
                         "' does not exist");
  // A home that does not resolve is let through, because prepare_home creates it later. Only the
  // --home value is looked at here, not one from the environment.
  if (options.home && files.canonical(*options.home) && !files.is_directory(*options.home))
    return usage_error("--home '" + *options.home + "' is not a directory");
  return std::nullopt;
}

HostOptionsResult read_host_options(int argc, const char* const* argv,
                                    const platform::HostFiles& files) {
  // The views point into argv, which must outlive the parse. The options keep string copies, so
  // the result does not depend on it.
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  HostOptionsResult r = parse_host_options(args);
  // Help and version therefore work even when a --drive directory is missing.
  if (r.outcome != OptionsOutcome::kRun) return r;
  if (auto err = check_host_directories(r.options, files)) {
    r.outcome = OptionsOutcome::kError;
    r.text = *err;
  }
  return r;
}

std::string help_text() {
  std::string t =
      "Usage: crv [HOST OPTION]... [-L] [-3] [BATCH]\n"
      "       crv --serve [HOST OPTION]...\n"
      "Corvane: file manager and file transfer between two computers joined by a\n"
      "serial or parallel cable.\n\n"
      "  -L, -l   the right window shows a second local directory (no cable)\n"
      "  -3       do not use the handshake lines as an extra data channel\n"
      "  BATCH    run the batch file BATCH.CVB from the Corvane home\n\n"
      "Host options (also accepted as --option=value):\n";
  for (const OptionSpec& o : kOptionTable) {
    std::string head = "  --" + std::string(o.name);
    if (!o.value_name.empty()) head += " " + std::string(o.value_name);
    // Help starts in column 20. "  --home DIR" has 12 characters and gets 8 blanks; a head of 20
    // or more would leave no gap, so its help moves to the next line.
    if (head.size() < 20)
      head.resize(20, ' ');
    else
      head += "\n" + std::string(20, ' ');
    std::string body;
    for (char c : o.help)
      body += c == '\n' ? std::string("\n") + std::string(20, ' ') : std::string(1, c);
    t += head + body + "\n";
  }
  t += "\nThe Corvane home holds the program file CRV.EXE (a copy of this executable\n"
       "that keeps the saved Options settings), batch files and the report CRV.RPT.\n"
       "It appears as drive Z: (or --home-drive) unless it lies under a mapped drive.\n"
       "Exit status: 0 Quit, 1 batch file not found, 2 not a batch file, 3 not\n"
       "enough memory or a damaged bootstrap image, 64 bad host option, 69 no port\n"
       "to serve on (--serve), 70 no terminal (not with --serve) or an internal\n"
       "error.\n";
  return t;
}

std::string version_text() {
  // Both macros must expand to string literals, since they are joined with their neighbours at
  // compile time.
  return "Corvane (3.00a)\nbuild " CRV_BUILD_VERSION ", " __VERSION__ "\n";
}

}  // namespace crv::shell
