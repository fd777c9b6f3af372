// crv --serve as its own process, driven by a whole computer of this test
// process over the emulated cable (the two ends meet through the cable files
// of a private directory): every command the driving computer sends is
// served, the serving computer logs each one, takes the link again after
// the other side quits, and a stop signal in the middle of a copy leaves no
// partial file under a real name on either computer.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_record.h"
#include "link/cable_link_view.h"
#include "link/two_computer_fixture.h"
#include "platform/host_directory.h"
#include "platform/temp_tree.h"
#include "support/process_test_helpers.h"

namespace crv::shell {
namespace {

using link::testing::listing_names;
using link::testing::listing_tags;
using link::testing::Node;
using test::eventually;
using test::file_text;
using test::random_bytes;
using windows::Half;

constexpr platform::BiosKey kEnter{0x0D, 0x1C};
constexpr platform::BiosKey kRight{0x00, 0x4D};
constexpr platform::BiosKey kLeft{0x00, 0x4B};
constexpr platform::BiosKey kDown{0x00, 0x50};
constexpr platform::BiosKey kHome{0x00, 0x47};

bool partial_files_in(const std::string& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().starts_with(".~crv-partial.")) return true;
  return false;
}

// A temporary file still being written: one kept for the copy to go on
// with ([P] between two Corvanes) is not.
bool files_being_written_in(const std::string& dir) {
  const std::string kept = platform::kept_temp_name("");
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(".~crv-partial.") && !name.starts_with(kept)) return true;
  }
  return false;
}

// The crv process, serving drive C: (`drive`) with its home and log beside
// it, on end B of cable `cable` in `cable_dir`.
class ServeProcess {
 public:
  ServeProcess(const std::string& root, const std::string& drive, const std::string& cable_end)
      : log_path_(root + "/serve.log") {
    const std::string home = root + "/serve-home";
    std::filesystem::create_directories(home);
    const std::string run_dir = root + "/run";
    std::vector<std::string> args = {CRV_BINARY, "--serve",        "--home", home,
                                     "--drive",  "C=" + drive,     "--com",  "1=" + cable_end,
                                     "--baud",   "115200"};
    pid_ = fork();
    if (pid_ == 0) {
      setenv("XDG_RUNTIME_DIR", run_dir.c_str(), 1);
      const int null = open("/dev/null", O_RDWR);
      const int log = open(log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null, 0);
      dup2(null, 1);
      dup2(log, 2);
      setsid();  // no controlling terminal at all
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test run that aborts
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~ServeProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  std::string log() const { return file_text(log_path_); }
  void signal(int sig) const { kill(pid_, sig); }
  // The exit code, or -1 when it did not end within `limit` (or by a signal).
  int wait_exit(std::chrono::milliseconds limit) {
    int status = 0;
    const bool ended = eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (!ended) return -1;
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::string log_path_;
  pid_t pid_ = -1;
  bool exited_ = false;
};

// The driving computer (a whole computer on this process's thread) and crv
// --serve on the other end of the cable.
class ServeRig {
 public:
  explicit ServeRig(const std::string& options = "unpaced")
      : cables(root.root() + "/run/corvane-cables"),
        a(std::make_unique<Node>(cables, end("A", options))),
        options_(options) {
    std::filesystem::create_directories(drive_dir());
    std::filesystem::create_directories(root.root() + "/run");
  }
  static std::string end(const std::string& side, const std::string& options) {
    return "cable:serve:" + side + (options.empty() ? "" : "," + options);
  }
  std::string drive_dir() const { return root.root() + "/serve-c"; }
  std::string on_serve(std::string_view rel) const { return drive_dir() + "/" + std::string(rel); }
  void write_serve(std::string_view rel, std::string_view content) const {
    std::filesystem::create_directories(std::filesystem::path(on_serve(rel)).parent_path());
    std::ofstream(on_serve(rel), std::ios::binary) << content;
  }
  bool serve_has(std::string_view rel) const { return std::filesystem::exists(on_serve(rel)); }
  // The name a file copied from an upper-case 8.3 source name has on the
  // target: its own between two Corvanes whose extension is settled, else
  // the 8.3 name's host form (lower case).
  static std::string arrived_as(const std::function<bool(const std::string&)>& exists,
                                const std::string& upper) {
    if (exists(upper)) return upper;
    std::string lower = upper;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return lower;
  }
  std::string on_serve_as(const std::string& upper) const {
    return arrived_as([this](const std::string& n) { return serve_has(n); }, upper);
  }
  std::string here_as(const std::string& upper) const {
    return arrived_as([this](const std::string& n) { return a->tree.exists(n); }, upper);
  }

  // No question is asked on the driving computer when a file is already
  // on the target: the steps' keys are only those they type.
  static records::SettingsRecord driving_settings() {
    records::SettingsRecord r = Node::remote_settings();
    r.confirm_overwrite = records::kNo;
    return r;
  }
  void start(records::SettingsRecord record = driving_settings()) {
    serve = std::make_unique<ServeProcess>(root.root(), drive_dir(), end("B", options_));
    a->start(record);
  }
  // The driving computer's right window lists the serving computer's files.
  bool linked(Node& n) {
    return n.wait_until(
        [](Computer& c) {
          return c.window_model.listing.has_listing(Half::kRight) &&
                 !c.window_model.listing_changed && !c.window_model.cursor_moved;
        },
        std::chrono::seconds(60));
  }
  // The serving computer's listing sent again, seen by the driving computer.
  std::vector<uint8_t> fresh_right_tags() {
    // Only after the keys typed so far have had their effect.
    eventually([&] { return a->keys.pending() == 0; });
    linked(*a);
    const uint32_t before = a->run([](Computer& c) {
      c.cable_link.request_listing();
      return c.cable_link.listings_received;
    });
    a->wait_until([before](Computer& c) { return c.cable_link.listings_received > before; });
    return a->run([](Computer& c) { return listing_tags(c, Half::kRight); });
  }
  size_t index_of(Half h, const std::string& name) {
    const auto names = a->run([h](Computer& c) { return listing_names(c, h); });
    return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  }
  // Once the driving computer has quit, or both have sent what they owe.
  bool shell_quit_or_linked() {
    return a->run([](Computer& c) { return c.shell.quit; }) || linked(*a);
  }
  // The cursor of the driving computer's window `h` to `name` (Home, then down).
  void cursor_to(Half h, const std::string& name) {
    a->keys.push(h == Half::kRight ? kRight : kLeft);
    ASSERT_TRUE(a->wait_until([h](Computer& c) { return c.window_model.current_half() == h; }));
    a->keys.push(kHome);
    const size_t target = index_of(h, name);
    ASSERT_LT(target, a->run([h](Computer& c) { return listing_names(c, h).size(); })) << name;
    for (size_t i = 0; i < target; ++i) a->keys.push(kDown);
    ASSERT_TRUE(a->wait_until([h, target](Computer& c) {
      return c.window_model.stored_state(h).cursor_index == target ||
             (c.window_model.current_half() == h && c.window_model.state.cursor_index == target);
    })) << name;
  }
  // The summary's key once it shows, and then the main screen again.
  bool summary_closed() {
    a->answer_when_shown("Press any key to continue", kEnter);
    return a->wait_until(
        [this](Computer& c) {
          return a->keys.pending() == 0 && Node::screen_shows(c, "Help") &&
                 !Node::screen_shows(c, "Press any key to continue") && !c.shell.remote_in_control;
        },
        std::chrono::seconds(60));
  }

  test::TempTree root;
  platform::CableHub cables;
  std::unique_ptr<Node> a;
  std::unique_ptr<ServeProcess> serve;

 private:
  std::string options_;
};

struct ServedCommand {
  const char* what;
  std::vector<std::string> logged;  // command names the serving side logs for it
  std::function<void(ServeRig&)> act;
  std::function<bool(ServeRig&)> done;
};

TEST(ServeProcess, ServesEveryCommandOfTheOtherComputerAndLinksAgainAfterItQuits) {
  ServeRig rig;
  rig.a->tree.write("ALPHA.TXT", random_bytes(3000, 1));
  rig.a->tree.make_dir("ADIR");
  rig.a->tree.write("GONE.TXT", "erased here, reported there");
  rig.a->tree.make_dir("X");
  rig.a->tree.write("X/ONE.TXT", "scattered file");
  rig.a->tree.write("LIST.PTH", "C:\\X\\ONE.TXT\r\n");
  rig.write_serve("BETA.TXT", "beta");
  rig.write_serve("BOX.TXT", "box");
  rig.write_serve("KEEP.DAT", random_bytes(100000, 2));
  rig.write_serve("OLD.TMP", "old");
  rig.write_serve("SUB/INNER.TXT", "inner");
  rig.write_serve("TREE/DEEP.TXT", "deep");
  rig.write_serve("SERVE.PTH", "C:\\TREE\\DEEP.TXT\r\n");
  batch::BatchFile batch;
  batch::set_field_text(batch.record.left.path, "C:\\");
  batch::set_field_text(batch.record.right.path, "C:\\");
  batch.record.right.function = batch::kFunctionErase;
  batch::set_field_text(batch.record.right.include, "*.TMP");
  batch.settings = ServeRig::driving_settings();
  const batch::BatchFileBytes batch_bytes = batch::encode_batch_file(batch);
  rig.a->tree.write("REMOTE.CVB", std::string(batch_bytes.begin(), batch_bytes.end()));
  rig.start();
  ASSERT_TRUE(rig.linked(*rig.a)) << rig.serve->log();
  // Whichever computer started last gave both its settings: from here on
  // they are the driving computer's.
  rig.a->run([](Computer& c) { return c.peer->send_settings(c.settings.live, 2); });

  const std::vector<ServedCommand> steps = {
      {"listings", {"CMD_LISTING", "CMD_EXTENSIONS"}, [](ServeRig&) {},
       [](ServeRig& r) {
         return r.a->run([](Computer& c) { return listing_names(c, Half::kRight); }) ==
                std::vector<std::string>{"SUB", "TREE", "BETA.TXT", "BOX.TXT", "KEEP.DAT",
                                         "OLD.TMP", "SERVE.PTH"};
       }},
      {"cursor and tag",
       {"CMD_CURSOR", "CMD_TAG"},
       [](ServeRig& r) {
         r.cursor_to(Half::kRight, "BOX.TXT");
         r.a->keys.type("T");
       },
       [](ServeRig& r) { return r.fresh_right_tags()[r.index_of(Half::kRight, "BOX.TXT")] == 0xFF; }},
      {"group tag and untag",
       {"CMD_GROUP_TAG"},
       [](ServeRig& r) {
         r.a->keys.type("G");
         r.a->keys.push(kEnter);
         r.a->keys.type("U");
         r.a->keys.push(kEnter);
       },
       [](ServeRig& r) {
         const auto tags = r.fresh_right_tags();
         return !tags.empty() && std::all_of(tags.begin(), tags.end(), [](uint8_t t) { return t == 0; });
       }},
      {"rename",
       {"CMD_RENAME"},
       [](ServeRig& r) {
         r.cursor_to(Half::kRight, "BETA.TXT");
         r.a->keys.type("R");
         r.a->keys.type("GAMMA.TXT");
         r.a->keys.push(kEnter);
       },
       [](ServeRig& r) {
         return eventually([&] { return r.serve_has("gamma.txt") && !r.serve_has("BETA.TXT"); }) &&
                r.a->wait_until([](Computer& c) {
                  const auto names = listing_names(c, Half::kRight);
                  return std::find(names.begin(), names.end(), "GAMMA.TXT") != names.end();
                });
       }},
      {"erase",
       {"CMD_ERASE"},
       [](ServeRig& r) {
         r.cursor_to(Half::kRight, "BOX.TXT");
         r.a->keys.type("E");
         r.a->keys.answer("Y");
       },
       [](ServeRig& r) { return eventually([&] { return !r.serve_has("BOX.TXT"); }); }},
      {"copy to the serving computer",
       {"CMD_FILES"},
       [](ServeRig& r) {
         r.cursor_to(Half::kLeft, "ALPHA.TXT");
         r.a->keys.type("C");
       },
       [](ServeRig& r) {
         return r.summary_closed() &&
                file_text(r.on_serve(r.on_serve_as("ALPHA.TXT"))) == random_bytes(3000, 1);
       }},
      {"copy of a tagged file from the serving computer",
       {"CMD_COPY"},
       [](ServeRig& r) {
         r.cursor_to(Half::kRight, "KEEP.DAT");
         r.a->keys.type("TCT");  // tag, Copy, the tagged items
       },
       [](ServeRig& r) {
         return r.summary_closed() && r.a->tree.read(r.here_as("KEEP.DAT")) == random_bytes(100000, 2);
       }},
      {"again tag (the copied entry)",
       {"CMD_AGAIN_TAG"},
       [](ServeRig& r) { r.a->keys.type("A"); },
       [](ServeRig& r) { return r.fresh_right_tags()[r.index_of(Half::kRight, "KEEP.DAT")] == 0xFF; }},
      {"view",
       {"CMD_VIEW"},
       [](ServeRig&) {},
       [](ServeRig& r) {
         return r.a->run([](Computer& c) {
           link::CableViewLink view(c.cable_link);
           std::vector<uint8_t> buffer(viewer::kViewReadBytes);
           const viewer::ViewRead got = view.request_view_window("KEEP.DAT", 99990, buffer);
           return got.status == viewer::ViewReadStatus::kOk && got.count == 10 &&
                  std::string(buffer.begin(), buffer.begin() + 10) ==
                      random_bytes(100000, 2).substr(99990);
         });
       }},
      {"settings (sort descending)",
       {"CMD_SETTINGS"},
       [](ServeRig& r) {
         r.a->run([](Computer& c) {
           records::SettingsRecord next = c.settings.live;
           next.sort_descending = records::kYes;
           c.peer->send_settings(next, 2);
           c.settings.live = next;
           return 0;
         });
       },
       [](ServeRig& r) {
         r.fresh_right_tags();
         const auto names = r.a->run([](Computer& c) { return listing_names(c, Half::kRight); });
         return names.size() > 2 && names[2] == "SERVE.PTH";
       }},
      {"xport to the serving computer, import back",
       {"CMD_FILES", "CMD_PATH_ENTRY"},
       [](ServeRig& r) {
         r.a->keys.push(kLeft);
         r.a->keys.type("xxLIST.PTH");
         r.a->keys.push(kEnter);
         ASSERT_TRUE(r.summary_closed());
         ASSERT_TRUE(eventually([&] { return r.serve_has(r.on_serve_as("ONE.TXT")); }));
         const std::string one = r.on_serve_as("ONE.TXT");
         r.write_serve(one, "changed there");
         std::filesystem::last_write_time(
             r.on_serve(one),
             std::filesystem::last_write_time(r.a->tree.path("X/ONE.TXT")) + std::chrono::hours(1));
         // In the sanitizer build this computer may ask before it overwrites
         // its own file (a timing this test does not pin down): the
         // question, when it comes, is answered.
         r.a->answer_if_shown("Overwrite it? (Y/N)", platform::keys::kY, "Press any key to continue");
         r.a->keys.type("xiLIST.PTH");
         r.a->keys.push(kEnter);
       },
       [](ServeRig& r) {
         return r.summary_closed() && r.a->tree.read("X/ONE.TXT") == "changed there";
       }},
      {"xport run on the serving computer's own files",
       {"CMD_PATH_FILE"},
       [](ServeRig& r) {
         r.a->keys.push(kRight);
         r.a->keys.type("xxSERVE.PTH");
         r.a->keys.push(kEnter);
       },
       [](ServeRig& r) { return r.summary_closed() && r.a->tree.read(r.here_as("DEEP.TXT")) == "deep"; }},
      {"a batch run from the driving computer",
       {"CMD_BATCH_HOLD"},
       [](ServeRig& r) {
         r.a->keys.type("BR");
         r.a->keys.type("remote");
         r.a->keys.push(kEnter);
       },
       [](ServeRig& r) {
         return eventually([&] { return !r.serve_has("OLD.TMP"); }, std::chrono::seconds(60)) &&
                r.a->wait_until([](Computer& c) { return c.shell.batch_name.empty(); },
                                std::chrono::seconds(60));
       }},
      {"ztree: the tree, MakeDir and EraseDir",
       {"CMD_TREE", "CMD_DIRECTORY", "CMD_STORE_TREE"},
       [](ServeRig& r) {
         r.a->keys.push(kRight);
         ASSERT_TRUE(r.a->wait_until([](Computer& c) { return c.window_model.right_current; }));
         r.a->keys.type("Z");
         // Ztree is modal, and drops keys typed while its tree crosses: the
         // first key goes once the tree shows.
         r.a->answer_when_shown("REMOTE DIRECTORY TREE", kHome);
         ASSERT_TRUE(eventually([&] { return r.a->keys.pending() == 0; }));
         r.a->keys.type("MNEWDIR");
         r.a->keys.push(kEnter);
         ASSERT_TRUE(eventually([&] { return r.serve_has("newdir"); }));
         r.a->keys.push(kHome);
         r.a->keys.push(kDown);  // NEWDIR, the root's first subdirectory
         r.a->keys.type("E");
         ASSERT_TRUE(eventually([&] { return !r.serve_has("newdir"); }));
         r.a->keys.type("Q");
       },
       [](ServeRig& r) {
         return r.a->wait_until([](Computer& c) { return c.host.screen.cell(0, 21).ch != 'R'; });
       }},
      {"log on the serving computer",
       {"CMD_LOG"},
       [](ServeRig& r) {
         r.cursor_to(Half::kRight, "SUB");
         r.a->keys.type("L");
         r.a->keys.push(kEnter);
       },
       [](ServeRig& r) {
         return r.a->wait_until([](Computer& c) {
           const auto names = listing_names(c, Half::kRight);
           return c.window_model.right_header.path() == "C:\\SUB" &&
                  std::find(names.begin(), names.end(), "INNER.TXT") != names.end();
         });
       }},
      {"own Log and Erase noted in the serving computer's report",
       {"CMD_REPORT_LOGGED", "CMD_REPORT_ERASED"},
       [](ServeRig& r) {
         r.cursor_to(Half::kLeft, "GONE.TXT");
         r.a->keys.type("E");
         r.a->keys.answer("Y");
         ASSERT_TRUE(eventually([&] { return !r.a->tree.exists("GONE.TXT"); }));
         r.cursor_to(Half::kLeft, "ADIR");
         r.a->keys.type("L");
         r.a->keys.push(kEnter);
       },
       [](ServeRig& r) {
         return eventually([&] {
           const std::string report = file_text(r.root.root() + "/serve-home/crv.rpt");
           return report.find("-> Erased: C:\\GONE.TXT") != std::string::npos &&
                  report.find("-> Logged: C:\\ADIR") != std::string::npos;
         });
       }},
      {"quit on the driving computer",
       {"CMD_PENDING", "CMD_LEAVE"},
       [](ServeRig& r) {
         r.a->keys.type("Q");
         r.a->keys.answer("Y");
       },
       [](ServeRig& r) { return r.a->wait_until([](Computer& c) { return c.shell.quit; }); }},
  };

  for (const ServedCommand& step : steps) {
    SCOPED_TRACE(step.what);
    // The first step's commands are those of the link coming up.
    const size_t log_before = &step == &steps.front() ? 0 : rig.serve->log().size();
    step.act(rig);
    EXPECT_TRUE(step.done(rig)) << rig.serve->log().substr(log_before);
    for (const std::string& name : step.logged)
      EXPECT_TRUE(eventually([&] {
        return rig.serve->log().find(" " + name + "\n", log_before) != std::string::npos;
      })) << name << " not logged:\n"
          << rig.serve->log().substr(log_before);
    EXPECT_FALSE(rig.a->keys.starved());
    if (::testing::Test::HasFailure()) return;  // later steps build on this one
    EXPECT_TRUE(rig.shell_quit_or_linked());
  }

  // A new driving computer on the same end finds the serving one waiting.
  rig.a->stop();
  rig.a = std::make_unique<Node>(rig.cables, "cable:serve:A,unpaced");
  rig.a->start(Node::remote_settings());
  EXPECT_TRUE(rig.linked(*rig.a)) << rig.serve->log();
  rig.serve->signal(SIGTERM);
  EXPECT_EQ(rig.serve->wait_exit(std::chrono::seconds(30)), 0);
  EXPECT_NE(rig.serve->log().find("stop requested"), std::string::npos);
}

struct StopCase {
  const char* name;
  bool to_serving;  // the copy goes to the serving computer
};

class ServeProcessStop : public ::testing::TestWithParam<StopCase> {};

// A stop signal while a file crosses at the line's pace: the copy ends as
// Esc ends it, the serving computer leaves the link and exits 0, and the
// target directory holds neither the file nor a temporary being written
// (only, hidden, what was written, kept for [P] to go on from).
TEST_P(ServeProcessStop, DuringACopyLeavesNoPartialFileAndEndsCleanly) {
  ServeRig rig("");  // paced at 115200: about 11 KB a second
  const std::string big = random_bytes(400000, 3);
  if (GetParam().to_serving)
    rig.a->tree.write("BIG.DAT", big);
  else
    rig.write_serve("BIG.DAT", big);
  rig.start();
  ASSERT_TRUE(rig.linked(*rig.a)) << rig.serve->log();
  rig.cursor_to(GetParam().to_serving ? Half::kLeft : Half::kRight, "BIG.DAT");
  rig.a->keys.type("C");
  const std::string target_dir = GetParam().to_serving ? rig.drive_dir() : rig.a->tree.root();
  ASSERT_TRUE(eventually([&] { return partial_files_in(target_dir); }, std::chrono::seconds(60)))
      << rig.serve->log();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // some of it on the disk
  rig.serve->signal(SIGTERM);
  EXPECT_EQ(rig.serve->wait_exit(std::chrono::seconds(60)), 0) << rig.serve->log();
  // The driving computer leaves the copy too (its summary, then the link gone).
  rig.a->answer_when_shown("Press any key to continue", kEnter);
  EXPECT_TRUE(eventually([&] { return !files_being_written_in(target_dir); }))
      << rig.serve->log();
  EXPECT_FALSE(std::filesystem::exists(target_dir + "/big.dat"));
  EXPECT_FALSE(std::filesystem::exists(target_dir + "/BIG.DAT"));
  EXPECT_NE(rig.serve->log().find("stop requested"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Copies, ServeProcessStop,
                         ::testing::Values(StopCase{"ToServing", true},
                                           StopCase{"FromServing", false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace crv::shell
