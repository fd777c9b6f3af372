#include "batch/batch_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "batch/batch_pick_list.h"
#include "batch_fixture.h"
#include "records/pending_operation.h"

namespace crv::batch {
namespace {

using testing::BatchFixture;
using testing::Job;
using testing::record_of;
namespace keys = platform::keys;

// Keys arrive one by one, each after the timed message pause would have
// ended, so that no pause takes a key meant for the next step.
constexpr uint64_t kKeyGapMs = 2000;
static_assert(kKeyGapMs > ui::kTimedPauseMs);

class BatchEditorTest : public BatchFixture {
 protected:
  void SetUp() override { ASSERT_EQ(start("-l"), std::nullopt); }

  void k(platform::BiosKey m) { keyboard.push(m, next_ms_ += kKeyGapMs); }
  void t(const std::string& text) {
    for (char ch : text) keyboard.push({static_cast<uint8_t>(ch), 0}, next_ms_ += kKeyGapMs);
  }
  // Runs the keys given so far through the main loop, and a batch they
  // started. The editor's own loop runs inside one pass: a session must end
  // with the keys that leave it.
  void go() {
    run_keys(200);
    run_batch_passes();
    next_ms_ = 0;
  }
  void open_editor() {
    k(keys::kB);
    k(keys::kE);
  }
  std::string last_frame_row(int r, int from, int to) const {
    return display.frame_row(display.frames.size() - 1, r, from, to);
  }

 private:
  uint64_t next_ms_ = 0;
};

TEST_F(BatchEditorTest, FieldsSaveToA312ByteFileAndLoadBackOnTheScreen) {
  open_editor();
  k(keys::kRight);  // Drive/path
  t("C:\\SRC");
  k(keys::kDown);  // ends the edit and moves on to Function
  k(keys::kRight);  // Dircopy
  k(keys::kDown);
  k(keys::kRight);
  t("*.DOC OLD?");
  k(keys::kEnter);
  k(keys::kTab);  // the right window's group
  k(keys::kDown);
  k(keys::kRight);
  k(keys::kRight);  // Erase
  k(keys::kTab);    // the batch group: Window to Start With
  k(keys::kRight);  // Right-window
  k(keys::kDown);
  k(keys::kRight);
  k(keys::kRight);  // Run-next-batch
  k(keys::kDown);
  k(keys::kRight);
  t("later");
  k(keys::kDown);  // to the comment
  k(keys::kRight);
  t("Weekly documents");
  k(keys::kEnter);
  k(keys::kS);
  t("weekly");
  k(keys::kEnter);
  // Restore clears the batch (Y) but keeps the settings (N); Load brings it
  // back on the screen; with nothing changed since, Quit asks nothing.
  k(keys::kR);
  k(keys::kY);
  k(keys::kN);
  k(keys::kL);
  k(keys::kEnter);
  k(keys::kQ);
  go();

  // The titles followed the functions at once.
  EXPECT_TRUE(display.frame_with(8, 2, "Dircopy:     "));
  EXPECT_TRUE(display.frame_with(10, 2, "Exclude from Dircopy:  "));
  EXPECT_TRUE(display.frame_with(8, 41, "Erase:       "));
  EXPECT_TRUE(display.frame_with(10, 41, "Exclude from Erase:    "));
  EXPECT_TRUE(display.frame_with(kPickPromptRow, kPickPromptCol, "Save-batchname: "));
  const auto saved = display.frame_with(23, 0, "WEEKLY.CVB saved successfully...");
  ASSERT_TRUE(saved);
  const auto named = display.frame_with(0, 0, "Current Batch: WEEKLY.CVB", *saved);
  ASSERT_TRUE(named);

  const std::string bytes = tree.read("bin/weekly.cvb");
  ASSERT_EQ(bytes.size(), kBatchFileSize);
  const auto file = decode_batch_file(std::span(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                bytes.size()));
  ASSERT_TRUE(file.has_value());
  BatchRecord expected = record_of({"C:\\SRC", kFunctionDircopy, "*.DOC OLD?", ""},
                                   {"", kFunctionErase, "", ""}, kRunNextBatch, "later",
                                   "Weekly documents");
  expected.start_window = kStartRight;
  EXPECT_EQ(file->record, expected);
  EXPECT_EQ(file->settings, computer.settings.working);

  const auto restored = display.frame_with(0, 0, "Current Batch:      ", *named);
  ASSERT_TRUE(restored);
  EXPECT_EQ(display.frame_row(*restored, 4, 2, 29), "Drive/path:  [don't change]");
  EXPECT_EQ(display.frame_row(*restored, 8, 2, 15), "Wildcopy:    ");

  EXPECT_TRUE(display.frame_with(kPickPromptRow, kPickPromptCol, "Load-batchname: ", *restored));
  const auto loaded = display.frame_with(0, 0, "Current Batch: WEEKLY.CVB", *restored);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(display.frame_row(*loaded, 4, 15, 21), "C:\\SRC");
  EXPECT_EQ(display.frame_row(*loaded, 8, 2, 15), "Dircopy:     ");
  EXPECT_EQ(display.frame_row(*loaded, 8, 15, 25), "*.DOC OLD?");
  EXPECT_EQ(display.frame_row(*loaded, 10, 41, 60), "Exclude from Erase:");
  EXPECT_EQ(display.frame_row(*loaded, 18, 26, 31), "later");
  EXPECT_EQ(display.frame_row(*loaded, 20, 26, 42), "Weekly documents");
  EXPECT_EQ(computer.batch.record, expected);
  EXPECT_EQ(computer.batch.current_batch_name, "WEEKLY.CVB");

  EXPECT_FALSE(display.shown("This batch cannot be run"));
  EXPECT_EQ(row(0, 0, 15), "Corvane (3.00a)");
}

TEST_F(BatchEditorTest, TheEmptyPathShowsDontChangeAndTheEditorsRefuseTheirCharacters) {
  open_editor();
  k(keys::kRight);
  t("C:\\X");
  k(keys::kEsc);  // the old, empty text comes back
  k(keys::kRight);
  t("C:\\A B");  // blank: refused by the path editor
  k(keys::kEnter);
  k(keys::kDown);
  k(keys::kDown);
  k(keys::kRight);
  t("A,B *.C");  // commas and blanks both separate words
  k(keys::kEnter);
  k(keys::kQ);
  k(keys::kN);
  go();
  const auto escaped = display.frame_with(4, 15, "[don't change]", 1);
  EXPECT_TRUE(escaped);
  EXPECT_EQ(field_text(computer.batch.record.left.path), "C:\\AB");
  EXPECT_EQ(field_text(computer.batch.record.left.include), "A,B *.C");
  EXPECT_EQ(display.beeps, 1);  // the blank in the path
}

TEST_F(BatchEditorTest, QuitAfterAChangeAsksToSaveAndNSkipsItButTheSettingsApply) {
  open_editor();
  k(keys::kO);  // the Options screen on the batch's settings
  k(keys::kDown);
  k(keys::kDown);
  k(keys::kDown);  // Copy/Display Hidden Files
  k(keys::kN);
  k(keys::kQ);
  k(keys::kQ);  // leaves the editor
  k(keys::kN);  // and does not save
  go();
  EXPECT_TRUE(display.shown(
      "This batch cannot be run unless the changes are saved.  Ok to save? (Y/N) Y"));
  EXPECT_FALSE(tree.exists("bin/weekly.cvb"));
  EXPECT_EQ(computer.settings.live.show_hidden, records::kNo);  // was Yes
  EXPECT_EQ(row(0, 0, 15), "Corvane (3.00a)");
  EXPECT_EQ(row(24, 0, 4), "Help");
}

TEST_F(BatchEditorTest, SaveOverAnExistingFileAsksAndAFailedWriteSaysSo) {
  write_batch("OLD.CVB", record_of({"C:\\"}, {}, kRemainInCorvane, "", "the old one"),
              testing::local_settings());
  tree.make_dir("bin/DIR.CVB");  // a directory: the file cannot be put there
  open_editor();
  k(keys::kS);
  t("old");
  k(keys::kEnter);
  k(keys::kN);  // do not overwrite
  k(keys::kS);
  t("dir");
  k(keys::kEnter);
  k(keys::kQ);
  go();
  EXPECT_TRUE(display.shown("OLD.CVB exists. Do you wish to overwrite it? (Y/N) N"));
  EXPECT_EQ(tree.read("bin/OLD.CVB").substr(2, 11), "the old one");
  // Whether the drive refuses the file at once or when it is put in place.
  EXPECT_TRUE(display.shown("DIR.CVB could not be created.  Batch not saved...") ||
              display.shown("DIR.CVB could not be written.  Batch not saved..."));
  EXPECT_FALSE(display.shown("DIR.CVB saved successfully..."));
  EXPECT_EQ(computer.batch.current_batch_name, "");
}

TEST_F(BatchEditorTest, RestoreNThenYBringsBackOnlyTheFactorySettings) {
  computer.settings.working.show_hidden = records::kYes;
  set_field_text(computer.batch.record.comment, "kept");
  computer.batch.current_batch_name = "KEPT.CVB";
  open_editor();
  k(keys::kR);
  k(keys::kN);
  k(keys::kY);
  k(keys::kQ);
  k(keys::kN);
  go();
  EXPECT_TRUE(display.shown("Ok to restore Batch Edit screen to default settings? (Y/N) N"));
  EXPECT_TRUE(display.shown("Ok to restore Options screen to default settings? (Y/N) N"));
  EXPECT_EQ(field_text(computer.batch.record.comment), "kept");
  EXPECT_EQ(computer.settings.working, records::factory_settings());
  EXPECT_EQ(computer.settings.live, records::factory_settings());  // Quit applied them
  EXPECT_EQ(computer.batch.current_batch_name, "");
}

TEST_F(BatchEditorTest, QuitWithEnterSavesThroughThePickList) {
  open_editor();
  k(keys::kDown);
  k(keys::kRight);  // Function: Dircopy
  k(keys::kQ);
  k(keys::kEnter);  // save
  t("kept");
  k(keys::kEnter);
  go();
  EXPECT_TRUE(display.shown("KEPT.CVB saved successfully..."));
  EXPECT_EQ(tree.read("bin/kept.cvb")[98], kFunctionDircopy);
  EXPECT_EQ(row(0, 0, 15), "Corvane (3.00a)");
}

TEST_F(BatchEditorTest, LoadAfterAChangeOffersToSaveTheCurrentBatchFirst) {
  write_batch("ONE.CVB", record_of({"C:\\ONE"}, {}, kRemainInCorvane), testing::local_settings());
  write_batch("TWO.CVB", record_of({"C:\\TWO"}, {}, kRemainInCorvane), testing::local_settings());
  open_editor();
  k(keys::kL);
  t("one");
  k(keys::kEnter);
  k(keys::kDown);
  k(keys::kRight);  // a change: Function Dircopy
  k(keys::kL);
  k(keys::kN);  // do not save: load TWO
  t("two");
  k(keys::kEnter);
  k(keys::kQ);
  go();
  EXPECT_TRUE(display.shown("ONE.CVB has been changed. Do you wish to save? (Y/N) Y"));
  EXPECT_EQ(tree.read("bin/ONE.CVB")[98], kFunctionWildcopy);  // not saved
  EXPECT_EQ(computer.batch.current_batch_name, "TWO.CVB");
  EXPECT_EQ(field_text(computer.batch.record.left.path), "C:\\TWO");
}

class BatchPickListTest : public BatchEditorTest {
 protected:
  void SetUp() override {
    BatchEditorTest::SetUp();
    const char* names[] = {"mike", "ALPHA", "kilo", "Echo", "golf", "BRAVO", "india",
                           "JULIET", "delta", "hotel", "charlie", "foxtrot"};
    for (const char* n : names) {
      std::string upper(n);
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      write_batch(upper + ".CVB", record_of({}, {}, kRemainInCorvane, "", "about " + upper),
                  testing::local_settings());
    }
    tree.write("bin/JUNK.CVB", std::string(312, 'j'));  // no magic: not listed
  }
};

TEST_F(BatchPickListTest, ListsSortedWithAScrollBarAndFollowsTypedNames) {
  open_editor();
  const uint8_t hilight = computer.settings.live.hilight_color;
  k(keys::kL);
  k(keys::kCtrlEnd);
  k(keys::kEsc);
  k(keys::kL);
  t("hp");  // the list follows: HOTEL, then the first name not below HP: INDIA
  k(keys::kDown);  // back to the list, INDIA highlighted
  k(keys::kEnter);
  k(keys::kQ);
  go();

  const auto list = display.frame_with(kPickFirstRow, kPickNameCol, "ALPHA");
  ASSERT_TRUE(list);
  const char* first_page[] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO",
                              "FOXTROT", "GOLF", "HOTEL", "INDIA", "JULIET"};
  for (int i = 0; i < kPickRows; ++i)
    EXPECT_EQ(display.frame_row(*list, kPickFirstRow + i, kPickNameCol, kPickNameCol + 7)
                  .substr(0, std::string(first_page[i]).size()),
              first_page[i]);
  EXPECT_EQ(display.frame_row(*list, kPickFirstRow, kPickCommentCol, kPickCommentCol + 11),
            "about ALPHA");
  EXPECT_EQ(static_cast<uint8_t>(display.frames[*list][kPickFirstRow * 80 + kPickScrollCol]), 0x18);
  const uint8_t bar = display.frame_attr(*list, kPickFirstRow, kPickNameCol);
  EXPECT_EQ(bar >> 4, hilight & 0x07);
  EXPECT_NE(display.frame_attr(*list, kPickFirstRow + 1, kPickNameCol), bar);

  // Ctrl-End: the last entry on the last visible row.
  const auto last = display.frame_with(kPickFirstRow + kPickRows - 1, kPickNameCol, "MIKE", *list);
  ASSERT_TRUE(last);
  EXPECT_EQ(display.frame_attr(*last, kPickFirstRow + kPickRows - 1, kPickNameCol), bar);

  // The typed name moved the highlight; Down went back to the list and Enter
  // took the highlighted entry.
  EXPECT_EQ(computer.batch.current_batch_name, "INDIA.CVB");
  EXPECT_EQ(count_of(std::string(display.frames.back()), "JUNK"), 0);
}

TEST(BatchPickListRules, TypedNamesFindTheFirstNameNotBelowAndKeepItInSight) {
  std::vector<BatchListEntry> e;
  for (const char* n : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
                        "O", "P", "Q", "R", "S", "T"})
    e.push_back({n, ""});
  EXPECT_EQ(typed_match(e, "c"), 2u);
  EXPECT_EQ(typed_match(e, "CA"), 3u);
  EXPECT_EQ(typed_match(e, "ZZ"), 19u);
  EXPECT_EQ(typed_match_top(3, 20), 0u);    // within the first ten
  EXPECT_EQ(typed_match_top(12, 20), 7u);   // on the sixth row
  EXPECT_EQ(typed_match_top(16, 20), 10u);  // within the last five: the last page
  EXPECT_EQ(typed_match_top(5, 8), 0u);
}

TEST_F(BatchEditorTest, RunPicksABatchAndTheMainLoopRunsIt) {
  tree.make_dir("w");
  write_batch("GO.CVB", record_of({"C:\\W"}, {}, kRemainInCorvane), testing::local_settings());
  k(keys::kB);
  k(keys::kR);
  t("go");
  k(keys::kEnter);
  go();
  EXPECT_TRUE(display.frame_with(kPickPromptRow, kPickPromptCol, " Run-batchname: "));
  EXPECT_TRUE(display.shown("Batch complete..."));
  EXPECT_EQ(computer.window_model.left_header.path(), "C:\\W");
  EXPECT_EQ(count_of(report(), "Executing batch: GO.CVB"), 1);
}

TEST_F(BatchEditorTest, EnterOnAFreshBarRunsEditItsDefault) {
  k(keys::kB);
  k(keys::kEnter);
  k(keys::kQ);
  go();
  EXPECT_TRUE(display.showed_at(24, 0, "BATCH-EDIT:"));
  EXPECT_FALSE(display.frame_with(kPickPromptRow, kPickPromptCol, " Run-batchname: "));
}

TEST_F(BatchEditorTest, RunWithoutBatchFilesSaysSo) {
  k(keys::kB);
  k(keys::kR);
  go();
  EXPECT_TRUE(display.shown("No batch files found..."));
  EXPECT_TRUE(computer.shell.batch_name.empty());
}

}  // namespace
}  // namespace crv::batch
