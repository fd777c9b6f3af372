/*
 * Checks how TerminalKeyboard turns terminal bytes into BIOS keys, with a pipe in place of the
 * terminal: type writes to one end and the keyboard reads the other. Some tests depend on real
 * time, since an Esc byte may be a key or the start of a sequence.
 */
#include "platform/terminal_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string_view>

namespace crv::platform {
namespace {

using std::chrono::milliseconds;

// The keyboard on the reading end of a pipe.
class PipeKeyboard : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    if (fds_[0] >= 0) close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void type(std::string_view bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int fds_[2] = {-1, -1};
};

TEST_F(PipeKeyboard, KeysAndSequences) {
  TerminalKeyboard kb(fds_[0]);
  EXPECT_EQ(kb.peek(), std::nullopt);
  // Three keys: the letter, cursor up (scan code 48h) and Ctrl-Home (77h). peek leaves the key in
  // place, so the first read returns it again.
  type("a\x1b[A\x1b[1;5H");
  ASSERT_TRUE(kb.wait(milliseconds(2000)));
  EXPECT_EQ(kb.peek(), (BiosKey{'a', 0x1E}));
  EXPECT_EQ(kb.read(), (BiosKey{'a', 0x1E}));
  EXPECT_EQ(kb.read(), (BiosKey{0, 0x48}));
  EXPECT_EQ(kb.read(), (BiosKey{0, 0x77}));
  EXPECT_EQ(kb.peek(), std::nullopt);
  EXPECT_EQ(kb.shift_state() & kShiftNumLock, 0);  // not a console
}

TEST_F(PipeKeyboard, LoneEscComesAfterItsTimeout) {
  TerminalKeyboard kb(fds_[0]);
  type("\x1b");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(kb.wait(milliseconds(2000)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(kEscTimeoutMs));
  EXPECT_EQ(kb.read(), (BiosKey{0x1B, 0x01}));
}

TEST_F(PipeKeyboard, UnfinishedSequenceGivesNoKey) {
  TerminalKeyboard kb(fds_[0]);
  type("\x1b[1;");
  // The partial sequence is dropped once it has timed out, so the x after it is a plain key.
  EXPECT_FALSE(kb.wait(milliseconds(3 * kEscTimeoutMs)));
  type("x");
  ASSERT_TRUE(kb.wait(milliseconds(2000)));
  EXPECT_EQ(kb.read(), (BiosKey{'x', 0x2D}));
}

TEST_F(PipeKeyboard, ResizeEndsAWaitAndTakeInKeepsKeys) {
  int resize[2];
  ASSERT_EQ(pipe(resize), 0);
  TerminalKeyboard kb(fds_[0], resize[0]);
  // One byte on the second pipe ends the wait early, with false because no key came.
  ASSERT_EQ(write(resize[1], "x", 1), 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(kb.wait(milliseconds(10000)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(5000));
  // Drained: the next wait sleeps its time out again.
  EXPECT_FALSE(kb.wait(milliseconds(3 * kEscTimeoutMs)));
  // Keys typed while held: each one is read as it comes, none is lost.
  type("q");
  kb.take_in(milliseconds(2000));
  type("\x1b");
  kb.take_in(milliseconds(2000));
  // The Esc is settled by this longer wait before y arrives; otherwise the two bytes could be
  // taken together.
  kb.take_in(milliseconds(3 * kEscTimeoutMs));
  type("y");
  kb.take_in(milliseconds(2000));
  EXPECT_EQ(kb.read(), (BiosKey{'q', 0x10}));
  EXPECT_EQ(kb.read(), (BiosKey{0x1B, 0x01}));
  EXPECT_EQ(kb.read(), (BiosKey{'y', 0x15}));
  close(resize[0]);
  close(resize[1]);
}

TEST_F(PipeKeyboard, ClosedInputEndsReading) {
  TerminalKeyboard kb(fds_[0]);
  close(fds_[1]);
  // The -1 keeps TearDown from closing the descriptor a second time.
  fds_[1] = -1;
  EXPECT_THROW(kb.read(), TerminalInputClosed);
}

}  // namespace
}  // namespace crv::platform
