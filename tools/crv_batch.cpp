// crv_batch: writes the files an unattended two-computer run needs, with
// Corvane's own codecs: a batch file NAME.CVB whose left window copies a
// specification to the other computer, and a program file CRV.EXE carrying
// chosen settings (how a computer that runs no batch is put on the right
// port at the right speed). `show` reads either kind back.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_record.h"
#include "records/program_file.h"
#include "records/settings_record.h"

namespace {

namespace batch = crv::batch;
namespace records = crv::records;

// The defaults and the baud rates are repeated here by hand. They come from Args,
// records::factory_settings() and kBauds, so a change there needs one here.
constexpr const char* kHelp = R"(Usage:
  crv_batch batch OUT.CVB --copy SPEC [--from DIR] [--to DIR] [--exclude SPEC]
                  [--comment TEXT] [--remain] [SETTINGS]
  crv_batch program OUT --exe CRV [SETTINGS]
  crv_batch show FILE

batch    writes a batch file: the left window logs onto DIR (--from, default
         C:\), Wildcopies what matches SPEC (minus --exclude) to the other
         computer, whose window logs onto --to (default C:\); then Corvane
         quits (--remain: it stays). The batch carries SETTINGS, which both
         computers use while it runs.
program  writes OUT as a copy of the crv executable CRV whose settings block
         holds SETTINGS (port address 03F8): put it in a Corvane home as
         CRV.EXE and that computer starts with these settings.
show     prints a batch file's job and settings, or a program file's
         settings.

SETTINGS start from the factory settings (Restore in Options):
  --mode serial|parallel     Transfer Mode (factory: serial)
  --port com1..com4|lpt1..lpt4
                             the port (factory: com1)
  --baud N                   1200 2400 4800 9600 19200 38400 57600 115200
                             (factory: 115200)
  --turbo on|off             Turbo Copy (factory: off)
  --report on|off            Generate Report File (factory: off)
  --subdirs on|off           Copy from Subdirectories (factory: off)
  --confirm on|off           Confirm Overwrite (factory: off)
  --local on|off             right window Local (factory: off)
)";

// The position in this table is what a settings record stores as baud_index: 9600 is 3 and 115200
// is 7. Reordering it would change the meaning of both written and displayed settings.
constexpr unsigned kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
// Stored port numbers are 0 to 3 for COM1 to COM4 and start at 8 for LPT1, so LPT4 is 11.
constexpr uint8_t kPortLpt1 = 8;

// Returns the exit status 2, so that a command can report and leave in one statement.
int fail(const std::string& what) {
  std::fprintf(stderr, "crv_batch: %s\n", what.c_str());
  return 2;
}

// Only these lower-case words count; anything else gives nothing, which the caller turns into an
// error.
std::optional<uint8_t> yes_no(std::string_view v) {
  if (v == "on" || v == "yes") return records::kYes;
  if (v == "off" || v == "no") return records::kNo;
  return std::nullopt;
}

// What the command line asked for. The initial values are the defaults, so parse only overwrites
// what an option names, and settings not mentioned keep their factory values.
struct Args {
  std::string command;
  std::string out;
  std::string exe;
  std::string copy;
  std::string exclude;
  std::string from = "C:\\";
  std::string to = "C:\\";
  std::string comment = "copy to the other computer";
  bool remain = false;
  records::SettingsRecord settings = records::factory_settings();
};

// A settings option at argv[i] (with its value at argv[i + 1]); an error
// text when the value is bad, nothing when argv[i] is no settings option.
std::optional<std::string> settings_option(records::SettingsRecord& s, std::string_view opt,
                                           std::string_view v, bool& taken) {
  // Assumed until no name below matches. It also stays true for a known option with a bad value,
  // so the returned error has to be looked at before this flag.
  taken = true;
  // The field is written only after the value proved good; a bad one leaves the record as it was.
  auto flag = [&](uint8_t& field) -> std::optional<std::string> {
    const auto b = yes_no(v);
    if (!b) return std::string(opt) + " wants on or off";
    field = *b;
    return std::nullopt;
  };
  if (opt == "--turbo") return flag(s.turbo_copy);
  if (opt == "--report") return flag(s.generate_report);
  if (opt == "--subdirs") return flag(s.copy_subdirectories);
  if (opt == "--confirm") return flag(s.confirm_overwrite);
  if (opt == "--local") return flag(s.right_window_local);
  if (opt == "--mode") {
    if (v != "serial" && v != "parallel") return std::string("--mode wants serial or parallel");
    s.parallel_mode = v == "parallel" ? records::kYes : records::kNo;
    return std::nullopt;
  }
  if (opt == "--port") {
    // Exactly four characters, checked first so that v[3] exists. This turns away com5, com10 and
    // COM1 alike.
    if (v.size() == 4 && (v.substr(0, 3) == "com" || v.substr(0, 3) == "lpt") && v[3] >= '1' &&
        v[3] <= '4') {
      const auto n = static_cast<uint8_t>(v[3] - '1');
      // The digit counts from 1 and the stored number from 0: com3 becomes 2, lpt2 becomes 8 + 1 =
      // 9.
      s.port = v[0] == 'l' ? static_cast<uint8_t>(kPortLpt1 + n) : n;
      return std::nullopt;
    }
    return std::string("--port wants com1-com4 or lpt1-lpt4");
  }
  if (opt == "--baud") {
    for (size_t i = 0; i < std::size(kBauds); ++i) {
      // Compared as text, so 9600 matches and gives index 3, while 09600 or 9600.0 does not.
      if (v == std::to_string(kBauds[i])) {
        s.baud_index = static_cast<uint8_t>(i);
        return std::nullopt;
      }
    }
    return "no baud rate " + std::string(v);
  }
  taken = false;
  return std::nullopt;
}

// Fills in `a` from the command line, or returns the text of the first error. Options are not
// checked against the command: main judges the command name, and each command checks that the
// option it depends on was given. An option given twice keeps its last value.
std::optional<std::string> parse(int argc, char** argv, Args& a) {
  if (argc < 3) return std::string("a command and a file are needed");
  a.command = argv[1];
  a.out = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string_view opt = argv[i];
    if (opt == "--remain") {
      a.remain = true;
      continue;
    }
    // Every option but --remain takes a value, and this comes before the name is looked at, so an
    // unknown option at the very end is reported as lacking a value.
    if (i + 1 >= argc) return "no value for " + std::string(opt);
    const std::string_view v = argv[++i];
    bool taken = false;
    // The settings options get the first try; `taken` then tells a stored setting from an option
    // that belongs to the list below.
    if (auto err = settings_option(a.settings, opt, v, taken)) return err;
    if (taken) continue;
    if (opt == "--exe") a.exe = v;
    else if (opt == "--copy") a.copy = v;
    else if (opt == "--exclude") a.exclude = v;
    else if (opt == "--from") a.from = v;
    else if (opt == "--to") a.to = v;
    else if (opt == "--comment") a.comment = v;
    else return "unknown option " + std::string(opt);
  }
  return std::nullopt;
}

// A text that fits the field or an error naming it (the editor would not
// take a longer one, and a cut path would name another directory).
template <size_t N>
std::optional<std::string> put_text(std::array<char, N>& field, const std::string& text,
                                    size_t max_chars, const char* what) {
  // A text of exactly max_chars still fits. The check comes first so that an overlong text never
  // reaches the field.
  if (text.size() > max_chars)
    return std::string(what) + " is longer than " + std::to_string(max_chars) + " characters";
  batch::set_field_text(field, text);
  return std::nullopt;
}

// Nothing means the file could not be opened; an empty file gives an empty vector. The {} is the
// end-of-stream iterator.
std::optional<std::vector<uint8_t>> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes the bytes under a temporary name beside `path` and renames it into
// place, so a reader never sees half a file.
bool write_all(const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode) {
  // Being in the same directory keeps the rename within one file system, and the process number
  // keeps two runs writing the same file from sharing a temporary one.
  const std::string tmp = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, because the last buffered bytes are written only here and a full
    // disk may not show earlier.
    out.close();
    if (!out) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  // The mode is set before the rename, so the file has its final permissions from the moment it
  // appears under its real name. chmod also makes the mode independent of the umask.
  if (chmod(tmp.c_str(), mode) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// Builds the batch in memory and touches the disk only at the end, so a refused option leaves an
// existing output file alone.
int write_batch(const Args& a) {
  if (a.copy.empty()) return fail("batch: --copy SPEC is needed");
  batch::BatchFile f;
  batch::BatchRecord& r = f.record;
  // All five calls run while the list is built, before the loop sees any result; the error
  // reported is the first in this order. Fields filled by then do not matter, as the record is
  // dropped on return.
  for (auto err : {put_text(r.comment, a.comment, batch::kCommentChars, "--comment"),
                   put_text(r.left.path, a.from, batch::kPathChars, "--from"),
                   put_text(r.left.include, a.copy, batch::kSpecChars, "--copy"),
                   put_text(r.left.exclude, a.exclude, batch::kSpecChars, "--exclude"),
                   put_text(r.right.path, a.to, batch::kPathChars, "--to")}) {
    if (err) return fail(*err);
  }
  r.left.function = batch::kFunctionWildcopy;
  r.right.function = batch::kFunctionWildcopy;  // no include: skipped
  r.start_window = batch::kStartLeft;
  r.when_complete = a.remain ? batch::kRemainInCorvane : batch::kQuitCorvane;
  f.settings = a.settings;
  const batch::BatchFileBytes bytes = batch::encode_batch_file(f);
  if (!write_all(a.out, std::vector<uint8_t>(bytes.begin(), bytes.end()), 0644))
    return fail("cannot write " + a.out + ": " + std::strerror(errno));
  return 0;
}

// Copies the whole executable and exchanges only the settings block, so the output has the same
// length as the input and differs nowhere else.
int write_program(const Args& a) {
  if (a.exe.empty()) return fail("program: --exe CRV is needed");
  auto image = read_all(a.exe);
  if (!image) return fail("cannot read " + a.exe);
  const auto at = records::find_settings_block(*image);
  if (!at) return fail(a.exe + " is not a Corvane program (no single settings block)");
  const records::SettingsBlockBytes block = records::encode_settings_block(
      records::SettingsBlock{a.settings, records::kFactoryPortAddress});
  // std::copy checks no bounds: this relies on the offset having a whole block's length of image
  // behind it.
  std::copy(block.begin(), block.end(), image->begin() + static_cast<std::ptrdiff_t>(*at));
  // The output is a program, hence the execute permission that the batch file does not get.
  if (!write_all(a.out, *image, 0755)) return fail("cannot write " + a.out + ": " + std::strerror(errno));
  return 0;
}

// Any value but zero counts as on, not just kYes.
const char* on_off(uint8_t v) { return v ? "on" : "off"; }

// The record may come from a file this tool did not write, so values that settings_option cannot
// produce must print as well. Ports 4 to 7 show as "port address", while 8 and up count from LPT1:
// 9 gives LPT2.
void print_settings(const records::SettingsRecord& s) {
  const bool parallel = s.parallel_mode != 0;
  std::string port;
  if (s.port < 4) port = "COM" + std::to_string(s.port + 1);
  else if (s.port < kPortLpt1) port = "port address";
  else port = "LPT" + std::to_string(s.port - kPortLpt1 + 1);
  // The index is checked before the table is read; one outside it prints as baud 0.
  const unsigned baud = s.baud_index < std::size(kBauds) ? kBauds[s.baud_index] : 0;
  std::printf("settings: mode %s, port %s, baud %u, turbo %s, report %s, subdirs %s, confirm %s, "
              "right window %s\n",
              parallel ? "parallel" : "serial", port.c_str(), baud, on_off(s.turbo_copy),
              on_off(s.generate_report), on_off(s.copy_subdirectories),
              on_off(s.confirm_overwrite), s.right_window_local ? "local" : "remote");
}

// Prints one window's job on a line. The texts are passed with their lengths, as %.*s then needs
// no terminating zero, and it wants each length as an int.
void print_job(const char* side, const batch::WindowJob& j) {
  static const char* const kFunctions[] = {"Wildcopy", "Dircopy", "Erase"};
  // The table follows the stored function numbers 0 to 2; any higher number shows as "nothing".
  const char* fn = j.function < 3 ? kFunctions[j.function] : "nothing";
  std::printf("%s: path \"%.*s\", %s \"%.*s\" excluding \"%.*s\"\n", side,
              static_cast<int>(batch::field_text(j.path).size()), batch::field_text(j.path).data(), fn,
              static_cast<int>(batch::field_text(j.include).size()), batch::field_text(j.include).data(),
              static_cast<int>(batch::field_text(j.exclude).size()), batch::field_text(j.exclude).data());
}

// Tells the two kinds apart by content, not by file name. The batch magic is tried first, and a
// file that has it but cannot be decoded is an error at once, without a search for a settings
// block.
int show(const std::string& path) {
  auto bytes = read_all(path);
  if (!bytes) return fail("cannot read " + path);
  if (batch::has_batch_magic(*bytes)) {
    const auto f = batch::decode_batch_file(*bytes);
    if (!f) return fail(path + " is a batch file cut short");
    const std::string_view comment = batch::field_text(f->record.comment);
    std::printf("batch file, comment \"%.*s\"\n", static_cast<int>(comment.size()), comment.data());
    print_job("left", f->record.left);
    print_job("right", f->record.right);
    // Indexed by the stored when_complete value; one beyond the table is shown as "remain".
    static const char* const kWhen[] = {"remain", "quit", "run next batch"};
    std::printf("start window %s, when complete %s\n",
                f->record.start_window == batch::kStartLeft ? "left" : "right",
                f->record.when_complete < 3 ? kWhen[f->record.when_complete] : "remain");
    print_settings(f->settings);
    return 0;
  }
  const auto at = records::find_settings_block(*bytes);
  if (!at) return fail(path + " is neither a batch file nor a program file");
  const records::SettingsBlock block = records::decode_settings_block(
      std::span<const uint8_t>(*bytes).subspan(*at, records::kSettingsBlockSize));
  // The .4 stops printf after four characters, so the address needs no terminating zero.
  std::printf("program file, settings block at offset %zu, port address %.4s\n", *at,
              block.port_address.data());
  print_settings(block.record);
  return 0;
}

}  // namespace

// Exit status is 0 on success and 2 for every error, which fail also prints to stderr.
int main(int argc, char** argv) {
  // Looked at before parse, which demands both a command and a file and so would refuse a lone
  // --help.
  if (argc >= 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  Args a;
  // Runs for show too, which then uses nothing but the file name.
  if (auto err = parse(argc, argv, a)) return fail(*err + " (try --help)");
  if (a.command == "batch") return write_batch(a);
  if (a.command == "program") return write_program(a);
  if (a.command == "show") return show(a.out);
  return fail("unknown command " + a.command + " (try --help)");
}
