/*
 * Runs host programs for the emulated computer and gives it a DOS view of the host's environment
 * and date formats. The constructor derives the DOS variables and the country settings once from
 * the configuration; later queries read those stored results. A child program instead gets the
 * untranslated host environment. Running one suspends the display, blocks the ending signals and
 * SIGCHLD, spawns and waits, then restores the signal state before the display resumes. A request
 * to end that arrives meanwhile is held until the child is gone and then raised again.
 */
#include "platform/host_process.h"

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

extern char** environ;

namespace crv::platform {
namespace {

constexpr std::string_view kDefaultShell = "/bin/sh";

// The name must be followed directly by an equals sign, so PATH does not match PATHEXT=x. The
// first match wins. The view points into env and is valid only while that string is unchanged.
std::optional<std::string_view> host_value(const std::vector<std::string>& env,
                                           std::string_view name) {
  for (const std::string& e : env) {
    if (e.size() > name.size() && e.compare(0, name.size(), name) == 0 && e[name.size()] == '=')
      return std::string_view(e).substr(name.size() + 1);
  }
  return std::nullopt;
}

bool plain_ascii(std::string_view s) {
  // The cast keeps bytes above 7Fh from comparing as negative where char is signed.
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

// The part of a strftime format after its conversions' flags and modifiers
// ("%-d", "%Ey", "%Od"): the conversion letter, and where it ends.
struct Conversion {
  char letter = 0;
  size_t end = 0;
};
// i is the index of the percent sign. For "%-d" at 0 the flag is skipped and the result is letter
// d, end 3. A format that breaks off gives letter 0 and the end of the text, so callers' loops
// still finish.
Conversion conversion_at(std::string_view f, size_t i) {
  size_t j = i + 1;
  while (j < f.size() && (f[j] == '-' || f[j] == '_' || f[j] == '0' || f[j] == '^' || f[j] == '#' ||
                          f[j] == 'E' || f[j] == 'O'))
    ++j;
  if (j >= f.size()) return {0, f.size()};
  return {f[j], j + 1};
}

// Rewrites combined conversions so that fields_of sees single fields. Seconds and the AM/PM mark
// are dropped from times, since only the separator between hour and minute is used. Other
// conversions are copied whole, which keeps "%%D" from being read as "%D".
std::string expand_shorthands(std::string_view f) {
  std::string out;
  for (size_t i = 0; i < f.size();) {
    if (f[i] != '%') {
      out.push_back(f[i++]);
      continue;
    }
    Conversion c = conversion_at(f, i);
    if (c.letter == 'D')
      out += "%m/%d/%y";
    else if (c.letter == 'F')
      out += "%Y-%m-%d";
    else if (c.letter == 'T' || c.letter == 'R' || c.letter == 'r')
      out += "%H:%M";
    else
      out.append(f.substr(i, c.end - i));
    i = c.end;
  }
  return out;
}

// The fields of a format in order, each as one letter (d, m, y, H, M, S),
// with the first literal character that follows each field.
struct Field {
  char kind;
  char separator;
};
// "%d.%m.%Y" gives d with '.', m with '.', and y with 0, which means no separator followed. Text
// before the first field is ignored, and conversions of other kinds, such as weekday names, add no
// field.
std::vector<Field> fields_of(std::string_view f) {
  std::vector<Field> fields;
  for (size_t i = 0; i < f.size();) {
    if (f[i] != '%') {
      if (!fields.empty() && fields.back().separator == 0) fields.back().separator = f[i];
      ++i;
      continue;
    }
    Conversion c = conversion_at(f, i);
    char kind = 0;
    switch (c.letter) {
      case 'd':
      case 'e':
        kind = 'd';
        break;
      case 'm':
      case 'b':
      case 'B':
      case 'h':
        kind = 'm';
        break;
      case 'y':
      case 'Y':
        kind = 'y';
        break;
      case 'H':
      case 'I':
      case 'k':
      case 'l':
        kind = 'H';
        break;
      case 'M':
        kind = 'M';
        break;
      case 'S':
        kind = 'S';
        break;
      case '%':
        // A doubled percent sign is literal text, so it can be a separator like any other
        // character.
        if (!fields.empty() && fields.back().separator == 0) fields.back().separator = '%';
        break;
      default:
        break;
    }
    if (kind) fields.push_back({kind, 0});
    i = c.end;
  }
  return fields;
}

// Accepts visible ASCII punctuation only. This also refuses the 0 of a field without a separator,
// spaces, and the bytes of a multibyte character.
bool usable_separator(char c) {
  return c > 0x20 && c < 0x7F && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') &&
         !(c >= 'a' && c <= 'z');
}

// Splits at blanks, tabs and line ends only. Quotes and backslashes have no special meaning and
// stay in the arguments; runs of blanks give no empty argument.
std::vector<std::string> split_args(std::string_view args) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < args.size()) {
    while (i < args.size() &&
           (args[i] == ' ' || args[i] == '\t' || args[i] == '\r' || args[i] == '\n'))
      ++i;
    size_t start = i;
    while (i < args.size() &&
           !(args[i] == ' ' || args[i] == '\t' || args[i] == '\r' || args[i] == '\n'))
      ++i;
    if (i > start) out.emplace_back(args.substr(start, i - start));
  }
  return out;
}

// The pointers lead into v's own strings, so v must outlive the result and stay unchanged. The
// closing null marks the end of the list for posix_spawn.
std::vector<char*> c_strings(std::vector<std::string>& v) {
  std::vector<char*> out;
  out.reserve(v.size() + 1);
  for (std::string& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// While a child program runs in the terminal, the keys that signal the
// foreground process group (Ctrl-C, Ctrl-\) are the child's business.
// How long a child has, after SIGHUP, to end before it is killed.
constexpr int64_t kChildHangupGraceMs = 2000;

int64_t steady_ms() {
  using namespace std::chrono;
  // The steady clock keeps a change of the system time from stretching or cutting the grace
  // period.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

timespec timespec_of_ms(int64_t ms) {
  // A time already past becomes a zero wait, as a negative timespec would be invalid. 1500 ms
  // gives 1 s and 500000000 ns.
  ms = std::max<int64_t>(ms, 0);
  return {static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
}

// True once the child has been reaped, its status in `status`.
bool reaped(pid_t pid, int& status) {
  pid_t r;
  do {
    r = waitpid(pid, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  // ECHILD means there is no such child left to wait for. It counts as reaped so that the wait
  // loops end, and status then keeps the caller's value.
  return r == pid || (r < 0 && errno == ECHILD);
}

// Ends a child whose parent is being terminated: SIGHUP (what a shell takes
// as its terminal going away), SIGKILL when it is still there after the grace.
void end_child(pid_t pid, const sigset_t& child_done, int& status) {
  kill(pid, SIGHUP);
  // A stopped child cannot act on SIGHUP until it is continued.
  kill(pid, SIGCONT);
  const int64_t deadline = steady_ms() + kChildHangupGraceMs;
  while (!reaped(pid, status)) {
    const int64_t left = deadline - steady_ms();
    if (left <= 0) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught or ignored, so this wait needs no time limit. It also collects
      // the child, which would otherwise remain a zombie.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return;
    }
    // Waiting in slices of at most 100 ms bounds the delay if a SIGCHLD is missed, since the loop
    // then checks the child again.
    const timespec wait = timespec_of_ms(std::min<int64_t>(left, 100));
    sigtimedwait(&child_done, nullptr, &wait);
  }
}

// Waits for the child with SIGTERM, SIGHUP and SIGCHLD blocked, so that a
// request to end Corvane meanwhile is seen here: the child is ended first
// and the request's signal is returned, to be taken once the child is gone.
int wait_for_child(pid_t pid, const sigset_t& watched, int& status) {
  // The grace period waits for SIGCHLD alone, so a second SIGTERM or SIGHUP stays pending and does
  // not disturb it.
  sigset_t child_done;
  sigemptyset(&child_done);
  sigaddset(&child_done, SIGCHLD);
  while (!reaped(pid, status)) {
    // SIGCHLD wakes the wait; the bound only covers a missed one.
    const timespec wait = timespec_of_ms(1000);
    // This takes the signal off the pending set, which is why the caller must raise it again. A
    // SIGCHLD or a timeout only leads back to the check above.
    const int sig = sigtimedwait(&watched, nullptr, &wait);
    if (sig == SIGTERM || sig == SIGHUP) {
      end_child(pid, child_done, status);
      return sig;
    }
  }
  return 0;
}

// Ignores SIGINT and SIGQUIT for the whole process while it lives and puts back the previous
// actions at its end. An ignored signal is inherited by a spawned program, so run_program resets
// both for the child.
class IgnoreTerminalSignals {
 public:
  IgnoreTerminalSignals() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGINT, &ign, &old_int_);
    sigaction(SIGQUIT, &ign, &old_quit_);
  }
  ~IgnoreTerminalSignals() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGQUIT, &old_quit_, nullptr);
  }
  IgnoreTerminalSignals(const IgnoreTerminalSignals&) = delete;
  IgnoreTerminalSignals& operator=(const IgnoreTerminalSignals&) = delete;

 private:
  struct sigaction old_int_ {};
  struct sigaction old_quit_ {};
};

}  // namespace

std::vector<std::string> current_host_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

// Builds COMSPEC first, then PATH if an entry has a DOS form, then the other host variables under
// their own names.
std::vector<std::string> dos_environment(const std::vector<std::string>& host_environment,
                                         const HostToDosPath& host_to_dos) {
  std::vector<std::string> vars;
  std::optional<std::string_view> shell = host_value(host_environment, "SHELL");
  // This stays a host path. run_program takes a program starting with a slash as it is, so the
  // value can be passed back to it.
  vars.push_back("COMSPEC=" + std::string(shell && !shell->empty() ? *shell : kDefaultShell));

  if (std::optional<std::string_view> path = host_value(host_environment, "PATH");
      path && host_to_dos) {
    std::string dos_path;
    size_t start = 0;
    // The bound includes the size itself, so an empty PATH or a trailing colon yields one last
    // empty entry and then ends the loop.
    while (start <= path->size()) {
      size_t end = path->find(':', start);
      if (end == std::string_view::npos) end = path->size();
      std::string_view entry = path->substr(start, end - start);
      // An empty entry means the working directory, which is no fixed place.
      if (!entry.empty()) {
        // Directories without a DOS path are left out. If only the second of two maps, to C:\BIN,
        // the result is PATH=C:\BIN; if none does, there is no PATH variable.
        if (std::optional<std::string> dos = host_to_dos(entry)) {
          if (!dos_path.empty()) dos_path.push_back(';');
          dos_path += *dos;
        }
      }
      start = end + 1;
    }
    if (!dos_path.empty()) vars.push_back("PATH=" + dos_path);
  }

  for (const std::string& e : host_environment) {
    const size_t eq = e.find('=');
    if (eq == 0 || eq == std::string::npos) continue;
    const std::string_view name(e.data(), eq);
    // The host's own values must not follow the ones built above, under the same names.
    if (name == "COMSPEC" || name == "PATH") continue;
    if (plain_ascii(e)) vars.push_back(e);
  }
  return vars;
}

// A=1 with program C:\X gives 12 bytes: the variable and its NUL, a second NUL ending the list,
// the word 1 with its low byte first, then the path and its NUL.
std::vector<uint8_t> environment_block_of(const std::vector<std::string>& variables,
                                          std::string_view program_path) {
  std::vector<uint8_t> block;
  for (const std::string& v : variables) {
    block.insert(block.end(), v.begin(), v.end());
    block.push_back(0);
  }
  if (variables.empty()) block.push_back(0);  // an empty block still has its first NUL
  block.push_back(0);
  block.push_back(1);  // the count of strings that follow, 16-bit
  block.push_back(0);
  block.insert(block.end(), program_path.begin(), program_path.end());
  block.push_back(0);
  return block;
}

// "%d.%m.%Y" and "%H:%M:%S" give day-month-year, '.' and ':'. What cannot be derived keeps the
// CountryInfo default.
CountryInfo country_from_formats(std::string_view date_format, std::string_view time_format) {
  CountryInfo info;
  const std::vector<Field> date = fields_of(expand_shorthands(date_format));
  if (date.size() >= 3) {
    const std::string order{date[0].kind, date[1].kind, date[2].kind};
    std::optional<DateOrder> o;
    if (order == "mdy") o = DateOrder::kMonthDayYear;
    if (order == "dmy") o = DateOrder::kDayMonthYear;
    if (order == "ymd") o = DateOrder::kYearMonthDay;
    // Order and separator are taken together or not at all, so a default separator is not mixed
    // with a derived order. Date and time are judged separately.
    if (o && usable_separator(date[0].separator)) {
      info.date_order = *o;
      info.date_separator = date[0].separator;
    }
  }
  const std::vector<Field> time = fields_of(expand_shorthands(time_format));
  if (time.size() >= 2 && time[0].kind == 'H' && time[1].kind == 'M' &&
      usable_separator(time[0].separator))
    info.time_separator = time[0].separator;
  return info;
}

CountryInfo country_of_locale(const std::string& locale_name) {
  const std::string_view n = locale_name;
  // These locales get the defaults directly, C.UTF-8 among them, without asking the C library for
  // its formats.
  if (n.empty() || n == "C" || n == "POSIX" || n.substr(0, 2) == "C.") return CountryInfo{};
  locale_t loc = newlocale(LC_TIME_MASK, locale_name.c_str(), static_cast<locale_t>(nullptr));
  // A locale that is not installed also ends with the defaults.
  if (loc == static_cast<locale_t>(nullptr)) return CountryInfo{};
  // The texts are copied because the library's pointers may not be used once the locale is freed.
  // Using a locale object leaves the process's own locale unchanged.
  const std::string d_fmt = nl_langinfo_l(D_FMT, loc);
  const std::string t_fmt = nl_langinfo_l(T_FMT, loc);
  freelocale(loc);
  return country_from_formats(d_fmt, t_fmt);
}

HostProcess::HostProcess(HostProcessConfig config, Display& display)
    : config_(std::move(config)), display_(display) {
  dos_vars_ = dos_environment(config_.host_environment, config_.host_to_dos);
  std::string locale_name = config_.time_locale;
  // A configured locale wins, then LC_ALL, LC_TIME and LANG in that order. An empty value counts
  // as unset and the next one is tried.
  for (std::string_view var : {"LC_ALL", "LC_TIME", "LANG"}) {
    if (!locale_name.empty()) break;
    if (std::optional<std::string_view> v = host_value(config_.host_environment, var))
      locale_name = *v;
  }
  country_ = country_of_locale(locale_name);
}

std::vector<uint8_t> HostProcess::environment_block() const {
  return environment_block_of(dos_vars_, config_.program_path);
}

// Looks in the DOS variables, so PATH comes back in DOS form. Names are matched exactly, including
// case.
std::optional<std::string> HostProcess::get_env(std::string_view name) const {
  if (std::optional<std::string_view> v = host_value(dos_vars_, name)) return std::string(*v);
  return std::nullopt;
}

uint32_t HostProcess::available_paragraphs() const {
  return config_.memory_limit_paragraphs.value_or(kHostAvailableParagraphs);
}

// Returns the exit code, 128 plus the signal number for a child killed by a signal, or nothing
// when the program has no host path or cannot be spawned. Blocks until the child is gone.
std::optional<int> HostProcess::run_program(std::string_view program, std::string_view args) {
  std::string host_program;
  if (!program.empty() && program.front() == '/') {
    host_program = std::string(program);
  } else if (config_.dos_to_host) {
    std::optional<std::string> mapped = config_.dos_to_host(program);
    if (!mapped) return std::nullopt;
    host_program = *mapped;
  } else {
    return std::nullopt;
  }

  std::vector<std::string> argv_strings{host_program};
  for (std::string& a : split_args(args)) argv_strings.push_back(std::move(a));
  std::vector<std::string> env_strings = config_.host_environment;
  std::vector<char*> argv = c_strings(argv_strings);
  std::vector<char*> envp = c_strings(env_strings);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Ignored signals stay ignored across exec, and SIGINT and SIGQUIT are ignored here at the time
  // of the spawn. Without this reset, Ctrl-C could not stop the child.
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU})
    sigaddset(&defaults, s);
  sigset_t no_mask;
  // The child would also inherit the mask set below, and with it blocked SIGTERM and SIGHUP; it
  // starts with an empty one.
  sigemptyset(&no_mask);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &no_mask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The directory changes in the child only. Without one, the child starts in this process's
  // working directory.
  if (config_.child_directory) {
    if (std::optional<std::string> dir = config_.child_directory(); dir && !dir->empty())
      posix_spawn_file_actions_addchdir_np(&actions, dir->c_str());
  }

  std::optional<int> result;
  int ending_signal = 0;
  display_.suspend();
  {
    IgnoreTerminalSignals quiet;
    sigset_t watched, previous;
    sigemptyset(&watched);
    for (int s : {SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&watched, s);
    // Blocked before the spawn, so that a child that ends at once leaves its SIGCHLD pending for
    // wait_for_child. The previous mask is saved for the restore below.
    pthread_sigmask(SIG_BLOCK, &watched, &previous);
    pid_t pid = 0;
    // A failed spawn leaves the result empty, and the cleanup below still runs.
    if (posix_spawn(&pid, host_program.c_str(), &actions, &attr, argv.data(), envp.data()) == 0) {
      int status = 0;
      ending_signal = wait_for_child(pid, watched, status);
      if (WIFEXITED(status))
        result = WEXITSTATUS(status);
      else if (WIFSIGNALED(status))
        result = 128 + WTERMSIG(status);
    }
    // The mask must be back before the raise below: if SIGTERM or SIGHUP were still blocked, the
    // raised signal would only stay pending.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // Corvane was asked to end while the child ran: the child is gone, now
  // the signal takes its usual course (the terminal restore, then the end).
  if (ending_signal != 0) raise(ending_signal);
  display_.resume();
  return result;
}

}  // namespace crv::platform
