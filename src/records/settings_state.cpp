#include "records/settings_state.h"

#include <optional>
#include <vector>

namespace crv::records {
namespace {

constexpr uint8_t kMonoHilight = 0x0F;
constexpr uint8_t kMonoLolight = 0x07;
constexpr uint8_t kMonoBackground = 0x00;
constexpr size_t kReadChunk = 0x8000;

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// The NUL-terminated string at `at`, or nothing when the block ends first.
std::optional<std::string_view> c_string(const std::vector<uint8_t>& block, size_t at) {
  for (size_t i = at; i < block.size(); ++i)
    if (block[i] == 0)
      return std::string_view(reinterpret_cast<const char*>(block.data() + at), i - at);
  return std::nullopt;
}

struct EnvironmentView {
  std::vector<std::string_view> variables;
  std::optional<std::string_view> program_path;
};

// Splits a DOS environment block: the variables up to the empty string, then
// the 16-bit string count and the program's own path.
EnvironmentView parse_environment(const std::vector<uint8_t>& block) {
  EnvironmentView env;
  size_t at = 0;
  while (at < block.size() && block[at] != 0) {
    auto s = c_string(block, at);
    if (!s) return env;
    env.variables.push_back(*s);
    at += s->size() + 1;
  }
  at += 1;  // the empty string that ends the variables
  if (at + 2 > block.size()) return env;
  uint16_t count = static_cast<uint16_t>(block[at] | block[at + 1] << 8);
  if (count >= 1) env.program_path = c_string(block, at + 2);
  return env;
}

std::optional<std::string_view> find_variable(const EnvironmentView& env, std::string_view name) {
  for (std::string_view v : env.variables)
    if (v.size() > name.size() && v.starts_with(name) && v[name.size()] == '=')
      return v.substr(name.size() + 1);
  return std::nullopt;
}

ProgramFileLocation at_directory(std::string dir, bool found) {
  ProgramFileLocation loc;
  loc.path = std::move(dir);
  loc.name_pos = loc.path.size();
  loc.found = found;
  return loc;
}

// Tries DIR\CRV.EXE with find first for normal files.
std::optional<ProgramFileLocation> try_directory(platform::DosFs& fs, std::string_view dir) {
  std::string d(dir);
  if (d.empty() || d.back() != '\\') d += '\\';
  platform::FindBlock dta;
  if (!fs.find_first(d + std::string(kProgramFileName), 0, dta)) return std::nullopt;
  return at_directory(d, true);
}

std::optional<std::vector<uint8_t>> read_whole(platform::DosFs& fs, const std::string& path) {
  auto h = fs.open(path, platform::OpenMode::kRead);
  if (!h) return std::nullopt;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> chunk(kReadChunk);
  bool ok = true;
  for (;;) {
    auto n = fs.read(*h, chunk);
    if (!n) {
      ok = false;
      break;
    }
    if (*n == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(*n));
  }
  fs.close(*h);
  if (!ok) return std::nullopt;
  return bytes;
}

}  // namespace

void load_settings_block(SettingsState& state, const SettingsBlock& block) {
  state.live = block.record;
  state.port_address = block.port_address;
}

char system_date_separator(const platform::CountryInfo& country, uint8_t dos_major_version) {
  if (dos_major_version >= 3) return country.date_separator;
  switch (country.date_order) {
    case platform::DateOrder::kDayMonthYear:
      return '/';
    case platform::DateOrder::kYearMonthDay:
      return ':';
    case platform::DateOrder::kMonthDayYear:
      break;
  }
  return '-';
}

void apply_startup_adjustments(SettingsState& state, bool monochrome,
                               const platform::CountryInfo& country, uint8_t dos_major_version,
                               bool switch_local) {
  if (monochrome) {
    state.live.hilight_color = kMonoHilight;
    state.live.lolight_color = kMonoLolight;
    state.live.background_color = kMonoBackground;
  }
  char sep = system_date_separator(country, dos_major_version);
  for (size_t pos : {kDateSeparator1, kDateSeparator2}) {
    state.live.copy_date[pos] = sep;
    state.today_date_text[pos] = sep;
  }
  if (switch_local) state.live.right_window_local = kYes;
}

void set_today_date_text(SettingsState& state, unsigned month, unsigned day, unsigned year) {
  auto two = [&state](size_t at, unsigned v) {
    state.today_date_text[at] = static_cast<char>('0' + v / 10 % 10);
    state.today_date_text[at + 1] = static_cast<char>('0' + v % 10);
  };
  two(0, month);
  two(3, day);
  two(6, year % 100);
}

ProgramFileLocation locate_program_file(const platform::Process& process, platform::DosFs& fs,
                                        std::string_view startup_directory) {
  std::vector<uint8_t> block = process.environment_block();
  EnvironmentView env = parse_environment(block);

  // 1. The program's own path, when it is called CRV.EXE.
  if (process.version().major >= 3 && env.program_path) {
    std::string_view path = *env.program_path;
    size_t slash = path.rfind('\\');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (slash != std::string_view::npos && upper(name) == kProgramFileName)
      return at_directory(std::string(path.substr(0, slash + 1)), true);
  }

  // 2. The start-up directory, then each PATH element.
  if (auto hit = try_directory(fs, startup_directory)) return *hit;
  if (auto path_var = find_variable(env, "PATH")) {
    std::string_view rest = *path_var;
    for (;;) {
      size_t semi = rest.find(';');
      if (auto hit = try_directory(fs, rest.substr(0, semi))) return *hit;
      if (semi == std::string_view::npos) break;
      rest = rest.substr(semi + 1);
    }
  }

  // 3. Not found: the root of the start-up drive.
  return at_directory(std::string(startup_directory.substr(0, 2)) + "\\", false);
}

bool save_settings(const SettingsState& state, const platform::Process& process,
                   platform::DosFs& fs, std::string_view startup_directory) {
  ProgramFileLocation loc = locate_program_file(process, fs, startup_directory);
  if (!loc.found) return false;
  const std::string file = loc.path + std::string(kProgramFileName);

  // The block's offset is where the marker puts it in this program file.
  auto bytes = read_whole(fs, file);
  if (!bytes) return false;
  auto at = find_settings_block(*bytes);
  if (!at) return false;

  SettingsBlockBytes out = encode_settings_block({state.working, state.port_address});
  auto h = fs.open(file, platform::OpenMode::kWrite);
  if (!h) return false;
  bool ok = fs.seek(*h, static_cast<int64_t>(*at), platform::SeekOrigin::kStart) == *at;
  if (ok) {
    auto written = fs.write(*h, out);
    ok = written && *written == out.size();
  }
  ok = fs.close(*h) && ok;
  return ok;
}

void restore_factory_settings(SettingsState& state) {
  state.working = factory_settings();
  state.port_address = kFactoryPortAddress;
}

}  // namespace crv::records
