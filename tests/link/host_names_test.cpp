// The host names a batch carries between two Corvanes: the table's codec,
// and a forged sender whose names would leave the target directory (or the
// drive, through a link): every such entry and directory is refused and
// nothing outside the drive changes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "commands/copy_runs.h"
#include "file_transfer_fixture.h"
#include "link/file_transfer_steps.h"
#include "link/host_names_table.h"
#include "platform/le_bytes.h"

namespace crv::link {
namespace {

using commands::BatchHostNames;
using commands::CarriedName;
using commands::CarriedState;
using testing::LinkedPair;
using testing::run_both;
using testing::serve_one_copy;

CarriedName named(std::string name, uint16_t mode = 0644, uint32_t ns = 0) {
  return {CarriedState::kNamed, {std::move(name), mode, 1700000001, ns}};
}

TEST(HostNamesTable, NamesNoEntryMayHaveAreRefusedAndTheRestKept) {
  struct Case {
    std::string name;
    uint32_t ns;
    CarriedState expected;
  };
  const Case cases[] = {
      {"My Holiday Photos 2025.jpeg", 999999999, CarriedState::kNamed},
      {"r\xc3\xa9sum\xc3\xa9.txt", 0, CarriedState::kNamed},
      {std::string(255, 'x'), 0, CarriedState::kNamed},
      {std::string(256, 'x'), 0, CarriedState::kRefused},
      {"a/b", 0, CarriedState::kRefused},
      {"/etc", 0, CarriedState::kRefused},
      {"..", 0, CarriedState::kRefused},
      {".", 0, CarriedState::kRefused},
      {std::string("a\0b", 3), 0, CarriedState::kRefused},
      {".~crv-partial.1.2.3", 0, CarriedState::kRefused},  // would never be listed
      {"late", 1000000000, CarriedState::kRefused},        // no such time
  };
  BatchHostNames sent;
  sent.dirs.push_back(named("Project Notes", 0750));
  sent.entries.push_back({});  // nothing carried: the DOS name as ever
  for (const Case& c : cases) sent.entries.push_back(named(c.name, 06755, c.ns));
  const std::vector<uint8_t> table = encode_host_names(sent);
  const auto got = decode_host_names(table, 1, sent.entries.size());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->dirs[0].meta, sent.dirs[0].meta);
  EXPECT_EQ(got->entries[0].state, CarriedState::kNone);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const CarriedName& e = got->entries[i + 1];
    EXPECT_EQ(e.state, cases[i].expected) << i;
    EXPECT_EQ(e.meta.name, cases[i].name) << i;
    EXPECT_EQ(e.meta.mode, 0755) << "setuid, setgid and sticky never cross";
    EXPECT_EQ(e.meta.mtime_s, 1700000001);
    EXPECT_EQ(e.meta.mtime_ns, cases[i].ns);
  }
  // A table that does not fit the batch refuses it whole.
  EXPECT_FALSE(decode_host_names(table, 0, sent.entries.size()));
  EXPECT_FALSE(decode_host_names(table, 1, sent.entries.size() - 1));
  EXPECT_FALSE(decode_host_names(std::span(table).first(table.size() - 1), 1, sent.entries.size()));
  std::vector<uint8_t> longer = table;
  longer.push_back(0);
  EXPECT_FALSE(decode_host_names(longer, 1, sent.entries.size()));
  std::vector<uint8_t> version = table;
  version[host_names_offset::kVersion] = 2;
  EXPECT_FALSE(decode_host_names(version, 1, sent.entries.size()));
  // A name length that runs past the table.
  std::vector<uint8_t> past = encode_host_names({true, {}, {named("x")}, {}});
  put_u16le(past, host_names_offset::kRecords + host_record_offset::kNameLength, 0xFFFF);
  EXPECT_FALSE(decode_host_names(past, 0, 1));
}

class ForgedNames : public ::testing::Test, public LinkedPair {
 protected:
  void SetUp() override {
    for (auto* c : {&a, &b}) {
      c->protocol.ext.peer_version = kExtensionVersion;
      c->protocol.ext.peer_features = kFeaturesSpoken;
    }
    outside.write("victim.txt", "original");
    std::filesystem::create_symlink(outside.path("victim.txt"), b.c_tree.path("dst/escape"));
    std::filesystem::create_symlink(outside.root(), b.c_tree.path("dst/linkdir"));
    exchange_listings();
  }

  struct Batch {
    std::string rel_path;
    BatchHostNames names;
    uint8_t last_attr = 0x20;  // the DOS attributes of the batch's last entry
  };
  // The forged sender: each batch with its host names table; entries the
  // target takes are sent as a real sender would ("abc"). The decisions
  // that came back, batch by batch.
  std::vector<std::vector<uint8_t>> send(const std::vector<Batch>& batches) {
    std::vector<std::vector<uint8_t>> decisions;
    BlockProtocol& p = a.protocol;
    const LinkGate gate{false, false, true};
    auto step = [&](uint16_t n) {
      put_step(p.block, kStepCommand, {n, kStepContinue, 0});
      ASSERT_TRUE(p.send_command(gate));
      ASSERT_TRUE(testing::listen_for_block_until(p, 5000));
      EXPECT_EQ(read_step(p.block).step_code, kStepContinue);
    };
    for (const Batch& batch : batches) {
      commands::WorkList list;
      list.reset(batch.rel_path, 0x10);
      for (size_t i = 0; i < batch.names.entries.size(); ++i) {
        commands::WorkEntry e;
        e.name = "E" + std::to_string(i) + ".TXT";
        e.size = 3;
        e.attr = i + 1 == batch.names.entries.size() ? batch.last_attr : 0x20;
        list.append(e);
      }
      const std::vector<uint8_t> table = encode_host_names(batch.names);
      put_step(p.block, CMD_FILES, {static_cast<uint16_t>(list.length()), 0, 0});
      p.block.bytes[step_offset::kFileCheck] = 0;
      p.block.bytes[step_offset::kHostNames] = kHostNamesMark;
      put_u32le(p.block.bytes, step_offset::kHostNamesLength, static_cast<uint32_t>(table.size()));
      EXPECT_TRUE(p.send_command(gate));
      EXPECT_EQ(p.send_data(list.bytes()), SendResult::ok);
      EXPECT_EQ(p.send_data(table), SendResult::ok);
      std::vector<uint8_t> back(list.length());
      EXPECT_TRUE(p.receive_data(back));
      std::vector<uint8_t> d;
      for (size_t at : list.entry_offsets()) d.push_back(back[at]);
      for (uint8_t v : d) {
        if (v != commands::kCopy) continue;
        step(3);
        EXPECT_EQ(p.send_data(std::vector<uint8_t>{'a', 'b', 'c'}), SendResult::ok);
      }
      decisions.push_back(d);
      step(0);  // the batch's closing step
    }
    put_step(p.block, kStepCommand, {0, kStepEnd, 0});
    EXPECT_TRUE(p.send_command(gate));
    return decisions;
  }

  test::TempTree outside;
};

TEST_F(ForgedNames, NamesThatWouldLeaveTheDirectoryOrTheDriveAreRefused) {
  BatchHostNames flat{true, {}, {}, {}};
  const std::vector<std::string> hostile = {
      "../evil.txt", "sub/evil.txt", std::string("evil\0.txt", 9), std::string(256, 'e'), "..",
      "escape",      "linkdir"};
  for (const std::string& n : hostile) flat.entries.push_back(named(n));
  // So that the batch is seen to work: read-only in DOS, it loses its w bits.
  flat.entries.push_back(named("Fine name.txt", 0664));
  const std::vector<Batch> batches = {
      {"", flat, platform::kAttrReadOnly | platform::kAttrArchive},
      {"SUB", {true, {named("..")}, {named("evil.txt")}, {}}},
      {"SUB", {true, {named("linkdir")}, {named("evil.txt")}, {}}},
      {"SUB", {true, {named("a/b")}, {named("evil.txt")}, {}}},
  };
  std::vector<std::vector<uint8_t>> decisions;
  bool served = false;
  run_both([&] { decisions = send(batches); }, [&] { served = serve_one_copy(b); });
  ASSERT_TRUE(served);
  ASSERT_EQ(decisions.size(), batches.size());
  for (size_t i = 0; i + 1 < decisions[0].size(); ++i)
    EXPECT_EQ(decisions[0][i], commands::kSkipSilent) << i;
  EXPECT_EQ(decisions[0].back(), commands::kCopy);
  for (size_t i = 1; i < decisions.size(); ++i)
    EXPECT_EQ(decisions[i][0], commands::kSkipSilent) << i;

  EXPECT_EQ(b.c_tree.read("dst/Fine name.txt"), "abc");
  struct stat st {};
  ASSERT_EQ(::stat(b.c_tree.path("dst/Fine name.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(outside.read("victim.txt"), "original");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.root()),
                          std::filesystem::directory_iterator()),
            1);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::recursive_directory_iterator(b.c_tree.root()))
    if (e.path().filename().string().find("evil") != std::string::npos ||
        e.path().filename().string().find("eee") != std::string::npos)
      left.push_back(e.path().string());
  EXPECT_TRUE(left.empty()) << left.front();
  EXPECT_TRUE(std::filesystem::is_symlink(b.c_tree.path("dst/escape")));
  EXPECT_FALSE(b.c_tree.exists("dst/sub"));
  EXPECT_FALSE(b.c_tree.exists("dst/SUB"));
}

}  // namespace
}  // namespace crv::link

namespace crv::link {
namespace {

class NamedCopy : public ::testing::Test, public LinkedPair {
 protected:
  void SetUp() override {
    for (auto* c : {&a, &b}) {
      c->protocol.ext.peer_version = kExtensionVersion;
      c->protocol.ext.peer_features = kFeaturesSpoken;
      c->settings.copy_newer_only = records::kYes;
    }
    a.c_tree.write("src/Long Name File.txt", "first");
    set_time(a.c_tree.path("src/Long Name File.txt"), {1700000000, 500});
  }
  static void set_time(const std::string& path, timespec t) {
    const timespec times[2] = {{0, UTIME_OMIT}, t};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  void copy(const std::vector<std::string>& more = {}) {
    exchange_listings();
    a.tag(windows::Half::kLeft, "LONGNA~1.TXT");
    for (const std::string& name : more) a.tag(windows::Half::kLeft, name);
    bool served = false;
    run_both([&] { commands::copy_tagged(a.ctx); }, [&] { served = serve_one_copy(b); });
    ASSERT_TRUE(served);
  }
};

// "Newer only" looks at the target of that host name and its nanoseconds:
// the DOS stamps of the two times below are the same.
TEST_F(NamedCopy, NewerOnlyComparesTheTargetOfThatNameToTheNanosecond) {
  // The target also holds a file whose 8.3 name the source's would have had.
  b.c_tree.write("dst/LONGNA~1.TXT", "unrelated");
  const std::string longest = std::string(96, 'z') + ".txt";
  a.c_tree.write("src/" + longest, "zz");
  for (auto* c : {&a, &b}) c->settings.generate_report = records::kYes;
  copy({"ZZZZZZ~1.TXT"});
  EXPECT_EQ(b.c_tree.read("dst/Long Name File.txt"), "first");
  EXPECT_EQ(b.c_tree.read("dst/LONGNA~1.TXT"), "unrelated");
  EXPECT_EQ(b.c_tree.read("dst/" + longest), "zz");
  EXPECT_NE(a.screen_text().find("2 File(s) Containing 7 Bytes"), std::string::npos)
      << a.screen_text();
  // Both reports and screens name the files by their host names, a long
  // one cut to the path field's 64 characters.
  const std::string cut = "..." + longest.substr(longest.size() - 61);
  for (auto* c : {&a, &b}) {
    ASSERT_EQ(c->report.lists.size(), 1u);
    std::vector<std::string> names;
    for (const auto& e : c->report.lists[0].entries) names.push_back(e.second);
    EXPECT_EQ(names, (std::vector<std::string>{"Long Name File.txt", cut}));
    EXPECT_NE(c->screen_text().find("\\Long Name File.txt"), std::string::npos) << c->screen_text();
  }

  copy();  // the same age to the nanosecond: not copied
  EXPECT_NE(a.screen_text().find("Source same as target (not newer):  . . .     1"),
            std::string::npos)
      << a.screen_text();

  a.c_tree.write("src/Long Name File.txt", "later");
  set_time(a.c_tree.path("src/Long Name File.txt"), {1700000000, 501});
  copy();
  EXPECT_EQ(b.c_tree.read("dst/Long Name File.txt"), "later");
  struct stat st {};
  ASSERT_EQ(::stat(b.c_tree.path("dst/Long Name File.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_nsec, 501);
}

}  // namespace
}  // namespace crv::link
