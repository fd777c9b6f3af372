#pragma once
// A private tmux server with one pane, for tests that look at a program the
// way a user sees it in a terminal.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace crv::test {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

inline constexpr auto kDeadline = std::chrono::seconds(20);
inline constexpr auto kPollInterval = std::chrono::milliseconds(25);

inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q.push_back(c);
  }
  return q + "'";
}

// Runs a command line and returns its standard output.
inline std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}


// A private tmux server with one pane running `shell_command`. The pane
// stays after its command ends, so that what it left can be read.
class TmuxPane {
 public:
  // `tag` keeps the servers of several panes of one test apart.
  TmuxPane(int cols, int rows, const std::string& shell_command, const std::string& tag = "") {
    dir_ = fs::temp_directory_path() / ("crvt" + std::to_string(getpid()) + tag);
    fs::create_directories(dir_);
    socket_ = (dir_ / "s").string();
    const std::string conf = (dir_ / "tmux.conf").string();
    std::ofstream(conf) << "set -g remain-on-exit on\nset -g status off\n";
    run(tmux() + " -f " + quote(conf) + " new-session -d -s t -x " + std::to_string(cols) + " -y " +
        std::to_string(rows) + " " + quote(shell_command));
  }
  ~TmuxPane() {
    run(tmux() + " kill-server 2>/dev/null");
    fs::remove_all(dir_);
  }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  const fs::path& dir() const { return dir_; }
  std::string capture(bool with_escapes = false) {
    return run(tmux() + " capture-pane -p " + (with_escapes ? "-e " : "") + "-t t");
  }
  // The screen with the lines scrolled off its top.
  std::string capture_with_history() { return run(tmux() + " capture-pane -p -S - -t t"); }
  void send_keys(const std::string& keys) { run(tmux() + " send-keys -t t " + keys); }
  void resize(int cols, int rows) {
    run(tmux() + " resize-window -t t -x " + std::to_string(cols) + " -y " + std::to_string(rows));
  }
  // Polls the pane until `pred` holds or the deadline passes; the last
  // capture is left in `last`.
  bool wait_for(const std::function<bool(const std::string&)>& pred, std::string& last) {
    return wait_for(pred, last, kDeadline);
  }
  // The same with a longer deadline, for a program that works unattended
  // for a while (a batch run).
  bool wait_for(const std::function<bool(const std::string&)>& pred, std::string& last,
                std::chrono::seconds deadline) {
    const auto end = SteadyClock::now() + deadline;
    do {
      last = capture();
      if (pred(last)) return true;
      std::this_thread::sleep_for(kPollInterval);
    } while (SteadyClock::now() < end);
    return false;
  }
  bool wait_for_text(const std::string& text, std::string& last,
                     std::chrono::seconds deadline = kDeadline) {
    return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; }, last,
                    deadline);
  }

 private:
  std::string tmux() const { return "tmux -u -S " + quote(socket_); }
  fs::path dir_;
  std::string socket_;
};

inline std::string line_of(const std::string& capture, int row) {
  std::istringstream in(capture);
  std::string line;
  for (int i = 0; i <= row && std::getline(in, line); ++i) {
  }
  return line;
}

// The screen column (in characters) where `text` first starts, npos when
// it is not on the screen.
inline size_t column_of(const std::string& capture, const std::string& text) {
  std::istringstream in(capture);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find(text);
    if (at == std::string::npos) continue;
    size_t col = 0;  // UTF-8: count the bytes that start a character
    for (size_t i = 0; i < at; ++i) {
      if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++col;
    }
    return col;
  }
  return std::string::npos;
}

}  // namespace crv::test
