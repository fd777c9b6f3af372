/*
 * Runs DOSBox as a child process inside a private temporary directory that holds its
 * configuration, log and drive folders. The constructor makes the directory, start() writes two
 * configuration files and forks, and wait_exit() polls for the end and kills the child at the
 * deadline. The child's pid is the shared state: it is positive from a successful start() until
 * wait_exit() has reaped the process, and the destructor kills whatever is still held there. The
 * free functions at the end read, write and find host files for the tests.
 */
#include "dosbox_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace crv::install::testing {

namespace fs = std::filesystem;

namespace {

// Settings that keep runs quiet and deterministic: fixed cycles so that the
// DOS clock keeps real time under load, no sound, no window.
constexpr const char* kBaseConfig = R"([sdl]
output=surface
autolock=false
waitonerror=false
[render]
scaler=none
frameskip=0
[cpu]
core=normal
cycles=fixed 3000
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[joystick]
joysticktype=none
[dos]
ems=false
keyboardlayout=none
[ipx]
ipx=false
)";

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Tries each PATH entry in order and takes the first executable match. For "/usr/bin:/bin" the
// entries start at 0 and 9, and the next start, 14, is past the size of 13 and ends the loop.
std::optional<fs::path> find_dosbox() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / "dosbox";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

DosboxSession::DosboxSession() {
  std::string tmpl = (fs::temp_directory_path() / "crv_dosbox_XXXXXX").string();
  // mkdtemp fills in the X characters in place. On failure dir_ stays empty, which start() refuses
  // and the destructor skips.
  if (::mkdtemp(tmpl.data()) != nullptr) dir_ = tmpl;
}

DosboxSession::~DosboxSession() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // The child is gone by now and cannot write into the tree being removed. The error code keeps a
  // failed removal from throwing out of the destructor.
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

std::string DosboxSession::unavailable_reason() {
  std::optional<fs::path> dosbox = find_dosbox();
  if (!dosbox) return "DOSBox is not installed (Debian package dosbox)";
  std::string cmd = "'" + dosbox->string() + "' -version </dev/null >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return "DOSBox does not start here";
  return {};
}

fs::path DosboxSession::folder(const std::string& name) {
  fs::path p = dir_ / name;
  fs::create_directories(p);
  return p;
}

// True means only that the fork worked. If DOSBox cannot be executed, the child ends with 127, and
// wait_exit() reports that like any other exit.
bool DosboxSession::start(const DosboxJob& job) {
  std::optional<fs::path> dosbox = find_dosbox();
  if (!dosbox || dir_.empty()) return false;
  std::ofstream(dir_ / "base.conf") << kBaseConfig;
  {
    // The inner scope closes the file, so its text is on disk before DOSBox is started to read it.
    std::ofstream conf(dir_ / "job.conf");
    conf << "[serial]\n";
    // All four ports are written: with one entry in job.serial, serial2 to serial4 become
    // "disabled". Entries after the fourth are ignored.
    for (size_t i = 0; i < 4; ++i) {
      std::string value =
          i < job.serial.size() && !job.serial[i].empty() ? job.serial[i] : "disabled";
      conf << "serial" << i + 1 << "=" << value << "\n";
    }
    conf << "[autoexec]\n";
    for (const std::string& line : job.autoexec) conf << line << "\n";
    // Ends DOSBox after the job's last command, so that wait_exit() need not run into its limit.
    conf << "exit\n";
  }
  std::string home = "HOME=" + dir_.string();
  // This replaces the inherited environment. The dummy SDL drivers let DOSBox run without a
  // display or sound device.
  std::vector<std::string> env_strings = {home, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                          "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  // The pointers refer into env_strings, which must not change or go away before execve.
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string prog = dosbox->string();
  std::string base = (dir_ / "base.conf").string();
  std::string jobc = (dir_ / "job.conf").string();
  std::string conf_flag = "-conf";
  std::vector<char*> argv = {prog.data(),      conf_flag.data(), base.data(),
                             conf_flag.data(), jobc.data(),      nullptr};

  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Child: quiet, in its own directory, with the file-size limit if any.
    ::setpgid(0, 0);
    // _exit leaves without running the exit handlers or flushing the stdio buffers copied from the
    // test process.
    if (::chdir(dir_.c_str()) != 0) ::_exit(126);
    int null_fd = ::open("/dev/null", O_RDONLY);
    int log_fd = ::open((dir_ / "dosbox.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null_fd < 0 || log_fd < 0) ::_exit(126);
    ::dup2(null_fd, 0);
    ::dup2(log_fd, 1);
    ::dup2(log_fd, 2);
    if (job.file_size_limit) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
      // Soft and hard limit are both set, and they survive execve just as the ignored signal does.
      rlimit lim{*job.file_size_limit, *job.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  pid_ = pid;
  return true;
}

bool DosboxSession::wait_exit(int timeout_ms) {
  if (pid_ <= 0) return true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // The system may reuse a reaped pid, so it is forgotten at once; otherwise the destructor
      // could kill an unrelated process.
      pid_ = -1;
      return true;
    }
    // Checked after waitpid, so even a timeout of 0 looks at the child once.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return false;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::optional<fs::path> find_dos_file(const fs::path& dir, const std::string& dos_name) {
  std::error_code ec;
  // Only `dir` itself is searched, not its subfolders. If it cannot be opened, the error code
  // makes the loop run zero times and the result is nullopt.
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    if (lower(e.path().filename().string()) == lower(dos_name)) return e.path();
  }
  return std::nullopt;
}

}  // namespace crv::install::testing
