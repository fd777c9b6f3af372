// The text the install types into a far POSIX shell, decoded by the real
// tools such boxes have: base64 and cksum from coreutils and busybox, and
// the printf of dash, bash and busybox sh. Every byte value must come back
// as it went, and the CRC must be the one cksum prints.

#include "install/shell_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/temp_tree.h"

namespace crv::install {
namespace {

// What `command` prints with `file` as its standard input.
std::string output_of(const std::string& command, const std::string& file) {
  std::string out;
  FILE* p = popen((command + " < '" + file + "'").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

bool tool_exists(const std::string& path) { return std::filesystem::exists(path); }

// Whether the busybox here was built with `applet` (Debian's has no cksum).
bool busybox_has(const std::string& applet) {
  if (!tool_exists("/usr/bin/busybox")) return false;
  return output_of("/usr/bin/busybox --list", "/dev/null").find("\n" + applet + "\n") !=
         std::string::npos;
}

// Every byte value, runs that tempt an encoder (quotes, escapes, "-" at a
// line's start, NULs), and random bytes.
std::vector<uint8_t> awkward_bytes() {
  std::vector<uint8_t> v;
  for (int i = 0; i < 256; ++i) v.push_back(static_cast<uint8_t>(i));
  for (const char* s : {"-n", "--", "'\\''", "%s%%", "\\0101", "!!", "$(x)", "\r\n\r\n"})
    v.insert(v.end(), s, s + std::char_traits<char>::length(s));
  v.insert(v.end(), 300, '-');
  v.insert(v.end(), 500, 0);
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) v.push_back(static_cast<uint8_t>(rng()));
  return v;
}

std::string as_text(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

class ShellText : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = tree.root() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  test::TempTree tree;
  const std::vector<uint8_t> bytes = awkward_bytes();
};

TEST_F(ShellText, PrintfLinesComeBackWholeFromEachShell) {
  const std::string lines = printf_lines(bytes, 120);
  for (size_t at = 0, next; at < lines.size(); at = next + 1) {
    next = lines.find('\n', at);
    const std::string line = lines.substr(at, next - at);
    ASSERT_TRUE(line.starts_with("printf '") && line.ends_with("'")) << line;
    const std::string inner = line.substr(8, line.size() - 9);
    EXPECT_LE(inner.size(), 120u + 3);
    EXPECT_NE(inner.front(), '-') << line;
    for (const char ch : inner) ASSERT_TRUE(ch >= 0x20 && ch <= 0x7E && ch != '\'') << line;
  }
  const std::string script = write("decode.sh", lines);
  int shells = 0;
  for (const std::string shell : {"/bin/sh", "/bin/bash", "/usr/bin/busybox sh"}) {
    if (!tool_exists(shell.substr(0, shell.find(' ')))) continue;
    ++shells;
    EXPECT_EQ(output_of(shell, script), as_text(bytes)) << shell;
  }
  EXPECT_GE(shells, 1);
}

TEST_F(ShellText, Base64LinesAndCksumAgreeWithTheTools) {
  const std::string encoded = write("data.b64", base64_lines(bytes, 76));
  const std::string raw = write("data.bin", as_text(bytes));
  const std::string empty = write("empty.bin", "");
  EXPECT_EQ(output_of("base64 -d", encoded), as_text(bytes));
  EXPECT_EQ(output_of("cksum", raw), cksum_answer(bytes) + "\n");
  EXPECT_EQ(output_of("cksum", empty), cksum_answer({}) + "\n");
  if (busybox_has("base64")) {
    EXPECT_EQ(output_of("/usr/bin/busybox base64 -d", encoded), as_text(bytes));
  }
  if (busybox_has("cksum")) {
    EXPECT_EQ(output_of("/usr/bin/busybox cksum", raw), cksum_answer(bytes) + "\n");
  }
  for (const size_t n : {1u, 2u, 3u, 57u}) {
    const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_EQ(output_of("base64 -d", write("part.b64", base64_lines(part, 76))), as_text(part))
        << n;
  }
}

}  // namespace
}  // namespace crv::install
