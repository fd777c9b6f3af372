// Whole copies between two computers over a cable that damages bytes in both
// directions: every file arrives identical and only what arrived is counted.
// The noise is heavy enough that the 8-bit chunk sums alone let damage
// through in copies of this size; with the extension every chunk, block and
// file carries a CRC-32. A computer that speaks only the documented protocol
// still gets its copy, with the documented sums.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "batch/nightly_batch.h"
#include "link/cable_link.h"
#include "link/two_computer_fixture.h"
#include "platform/host_directory.h"

namespace crv::link {
namespace {

using batch::holds;
using batch::JobSpec;
using batch::patterned;
using shell::Computer;
using testing::Node;
using testing::TwoComputers;

constexpr auto kRunLimit = std::chrono::minutes(6);

struct Line {
  const char* name;
  std::string cable_options;
  std::string command_tail;  // as `crv -3 nightly`, or without -3
  bool parallel;
  size_t largest;   // of the files after the fixed sizes
  bool few_pieces;  // a slow cable: one file of more than a piece
  size_t files;     // fewer on parallel: each damaged strobe costs a byte budget
};

// `files` files: the sizes where pieces and chunks meet (up to a file of two
// pieces, or of one chunk more than a piece), then sizes spread up to
// `largest`.
std::vector<size_t> file_sizes(size_t files, size_t largest, bool few_pieces) {
  std::vector<size_t> sizes = {0, 1, 100, 4095, 8192, 8193, 65536};
  if (!few_pieces) sizes.insert(sizes.end(), {65534, 65535, 131071});
  uint32_t x = 12345;
  while (sizes.size() < files) {
    x = x * 1103515245u + 12345u;
    sizes.push_back((x >> 8) % (largest + 1));
  }
  return sizes;
}

std::string file_name(size_t i) {
  std::string n = "F000.DAT";
  n[1] = static_cast<char>('0' + i / 100);
  n[2] = static_cast<char>('0' + i / 10 % 10);
  n[3] = static_cast<char>('0' + i % 10);
  return n;
}

// Whether every one of `files` files is in place in `dir`. A copy is one
// long command: the computers answer the test only once it is over, so the
// test watches the target's disk meanwhile.
bool all_arrived(const test::TempTree& tree, const std::string& dir, size_t files) {
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    size_t n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(tree.path(dir), ec))
      if (!platform::is_temp_file_name(e.path().filename().string())) ++n;
    if (n >= files) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

uint64_t faults_injected(TwoComputers& t, bool parallel) {
  std::string error;
  const auto state = t.cables.inspect("link", parallel ? "parallel" : "serial", error);
  EXPECT_TRUE(state.has_value()) << error;
  uint64_t n = 0;
  if (state)
    for (const auto& end : state->ends) n += end.stats.flipped;
  return n;
}

class NoisyCopy : public ::testing::TestWithParam<Line> {};

TEST_P(NoisyCopy, EveryFileArrivesIdenticalAndOnlyWhatArrivedIsCounted) {
  const Line& line = GetParam();
  TwoComputers t(line.cable_options, line.parallel);
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers slow the handshake-line channel's polling threads many
  // times over: a tenth of the bytes there.
  const size_t largest = line.parallel ? line.largest : line.largest / 10;
#else
  const size_t largest = line.largest;
#endif
  const auto sizes = file_sizes(line.files, largest, line.few_pieces);
  uint64_t total = 0;
  t.a.tree.make_dir("SRC");
  t.b.tree.make_dir("DST");
  for (size_t i = 0; i < sizes.size(); ++i) {
    t.a.tree.write("SRC/" + file_name(i), patterned(sizes[i], static_cast<unsigned>(i)));
    total += sizes[i];
  }
  const records::SettingsRecord settings =
      batch::batch_settings(Node::remote_settings(line.parallel));
  batch::write_batch(t.a, "NIGHTLY.CVB", JobSpec{"C:\\SRC", batch::kFunctionWildcopy, "*.*", ""},
                     JobSpec{"C:\\DST", batch::kFunctionWildcopy, "", ""}, batch::kQuitCorvane, "",
                     settings);
  t.a.set_command_tail(line.command_tail);
  t.a.start(Node::remote_settings(line.parallel));
  t.b.start(settings);

  ASSERT_TRUE(all_arrived(t.b.tree, "DST", sizes.size()));
  ASSERT_TRUE(t.a.wait_until([](Computer& c) { return c.shell.quit; }, kRunLimit));
  EXPECT_EQ(t.a.run([](Computer& c) { return c.shell.exit_code; }), 0);
  for (size_t i = 0; i < sizes.size(); ++i)
    EXPECT_TRUE(holds(t.b.tree, "DST/" + file_name(i),
                      patterned(sizes[i], static_cast<unsigned>(i))));
  const std::string summary = std::to_string(sizes.size()) + " File(s) Containing " +
                              std::to_string(total) + " Bytes Copied 100% Error Free.\r\n";
  for (Node* n : {&t.a, &t.b}) {
    const std::string report = n->tree.read("crv.rpt");
    EXPECT_NE(report.find(summary), std::string::npos) << report.substr(report.size() / 2);
    EXPECT_NE(report.find("Every file checked end to end (CRC-32C).\r\n"), std::string::npos);
  }
  EXPECT_GT(faults_injected(t, line.parallel), 100u);
}

INSTANTIATE_TEST_SUITE_P(Lines, NoisyCopy,
                         ::testing::Values(Line{"SerialSevenWire", "unpaced,seed=21,flip=1e-4",
                                                " nightly", false, 200000, false, 200},
                                           Line{"SerialThreeWire", "unpaced,seed=22,flip=1e-4",
                                                " -3 nightly", false, 200000, false, 200},
                                           Line{"Parallel", "unpaced,seed=23,flip=3e-4", " nightly",
                                                true, 1000, true, 50}),
                         [](const auto& p) { return std::string(p.param.name); });

// One side speaks only the documented protocol: it ignores the offer, the
// copy goes with the documented sums, and the report says so.
TEST(DocumentedPeer, IgnoresTheOfferAndTheCopyUsesTheDocumentedSums) {
  TwoComputers t;
  t.a.tree.make_dir("SRC");
  t.b.tree.make_dir("DST");
  t.a.tree.write("SRC/ONE.DAT", patterned(70000, 1));
  t.a.tree.write("SRC/TWO.DAT", patterned(12, 2));
  t.b.configure = [](Computer& c) { c.cable_link.protocol().ext.allowed = false; };
  batch::write_batch(t.a, "NIGHTLY.CVB", JobSpec{"C:\\SRC", batch::kFunctionWildcopy, "*.*", ""},
                     JobSpec{"C:\\DST", batch::kFunctionWildcopy, "", ""}, batch::kQuitCorvane);
  t.a.set_command_tail(" nightly");
  t.a.start(Node::remote_settings());
  t.b.start(batch::batch_settings());
  ASSERT_TRUE(t.a.wait_until([](Computer& c) { return c.shell.quit; }, kRunLimit));
  EXPECT_TRUE(holds(t.b.tree, "DST/one.dat", patterned(70000, 1)));
  EXPECT_TRUE(holds(t.b.tree, "DST/two.dat", patterned(12, 2)));
  // A offered; B took no notice, so neither uses anything beyond the
  // documented protocol.
  EXPECT_EQ(t.a.run([](Computer& c) { return c.cable_link.protocol().ext.features(); }), 0);
  EXPECT_EQ(t.b.run([](Computer& c) { return c.cable_link.protocol().ext.peer_version; }), 0);
  const std::string report = t.a.tree.read("crv.rpt");
  EXPECT_NE(report.find("2 File(s) Containing 70012 Bytes Copied 100% Error Free."),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("Files checked by chunk sums only (no CRC-32 check)."), std::string::npos)
      << report;
}

// Both speak it: each learns the other's offer once the link is up.
TEST(ExtensionOffer, BothSidesLearnTheOtherOnceLinked) {
  TwoComputers t;
  t.start();
  for (Node* n : {&t.a, &t.b}) {
    EXPECT_TRUE(n->wait_until([](Computer& c) {
      const LinkExtension& e = c.cable_link.protocol().ext;
      return e.checked_framing() && e.file_check() && !e.offer_due;
    })) << (n == &t.a ? "A" : "B");
  }
}

}  // namespace
}  // namespace crv::link
