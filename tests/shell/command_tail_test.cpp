/*
 * Checks small pieces of start-up work: splitting the command tail, building a batch file name,
 * wording the memory message, and converting pending-operation codes.
 */
#include "shell/command_tail.h"

#include <gtest/gtest.h>

#include "records/pending_operation.h"
#include "shell/memory_check.h"

namespace crv::shell {
namespace {

TEST(CommandTail, SwitchesAndTheLastWordWins) {
  struct Case {
    const char* tail;
    bool local, seven_off;
    const char* batch;
  };
  // The tail ends at the carriage return, and the unknown switch -x is dropped. A batch word keeps
  // at most 13 characters, so verylongname.xyz becomes "verylongname.".
  const Case cases[] = {
      {"", false, false, ""},
      {"-l", true, false, ""},
      {"-L -3", true, true, ""},
      {"nightly", false, false, "nightly"},
      {"a b", false, false, "b"},
      {" -x  verylongname.xyz\rjunk", false, false, "verylongname."},
      {"/l", false, false, "/l"},  // only the host's switch character counts
  };
  for (const Case& c : cases) {
    CommandTail t = parse_command_tail(c.tail, '-');
    EXPECT_EQ(t.right_window_local, c.local) << c.tail;
    EXPECT_EQ(t.seven_wire_off, c.seven_off) << c.tail;
    EXPECT_EQ(t.batch_name, c.batch) << c.tail;
  }
}

// The name is cut at its dot and then to eight characters, put in upper case and given the
// extension CVB, which replaces one already there: run.bat becomes RUN.CVB.
TEST(CommandTail, BatchNamesGetTheirFileName) {
  EXPECT_EQ(normalize_batch_name("nightly"), "NIGHTLY.CVB");
  EXPECT_EQ(normalize_batch_name("b"), "B.CVB");
  EXPECT_EQ(normalize_batch_name("verylongname."), "VERYLONG.CVB");
  EXPECT_EQ(normalize_batch_name("run.bat"), "RUN.CVB");
  EXPECT_EQ(normalize_batch_name("abcdefghi"), "ABCDEFGH.CVB");
}

TEST(MemoryCheck, FiguresFollowTheResidentSize) {
  EXPECT_EQ(insufficient_memory_text(kBuffersParagraphs), "");
  const std::string text = insufficient_memory_text(0x100);
  // Sizes are in paragraphs of 16 bytes: 0x100 of them are 4096 bytes, to which the resident part
  // and a fixed 528 bytes are added.
  const auto have = std::to_string((0x100 + kResidentParagraphs) * 16 + 528);
  const auto need = std::to_string((kResidentParagraphs + 0x2800) * 16 + 528);
  EXPECT_EQ(text, "Corvane:  Insufficient memory...\r\nThere are only " + have +
                      " bytes of memory\r\navailable.  Corvane requires " + need + ".\r\n\n\n");
}

TEST(PendingOperation, PeerSeesTheWindowBitFlipped) {
  // Zero stays zero instead of becoming 0x80; other codes have bit 7 flipped, so 0x42 becomes 0xC2
  // and 0xC4 becomes 0x44.
  EXPECT_EQ(records::pending_for_peer(0), 0);
  EXPECT_EQ(records::pending_for_peer(0x42), 0xC2);
  EXPECT_EQ(records::pending_for_peer(0xC4), 0x44);
  EXPECT_EQ(records::pending_kind_name(3), "Copy");
  EXPECT_EQ(records::pending_kind_name(15), "");
}

}  // namespace
}  // namespace crv::shell
