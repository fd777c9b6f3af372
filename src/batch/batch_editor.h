#pragma once
// The Batch command of the main menu (Run and Edit) and the BATCH EDIT
// screen: a form on which the batch record is filled in field by field,
// batch files are loaded and saved through the pick list, defaults are
// restored and the Options screen sets the batch's settings.

#include <cstdint>
#include <span>
#include <string_view>

#include "batch/batch_deps.h"
#include "batch/batch_state.h"
#include "shell/computer.h"

namespace crv::batch {

inline constexpr std::string_view kBatchBarHelp =
    "Press [Tab] to select.  Press [Enter], [R] or [E] to execute.";
inline constexpr std::string_view kNoBatchFiles = "No batch files found...";
inline constexpr std::string_view kCurrentBatch = "Current Batch: ";
inline constexpr std::string_view kEditTitle = "B A T C H   E D I T";
inline constexpr std::string_view kDontChange = "[don't change]";
inline constexpr std::string_view kHasBeenChanged =
    " has been changed. Do you wish to save? (Y/N) Y";
inline constexpr std::string_view kExistsOverwrite = " exists. Do you wish to overwrite it? (Y/N) N";
inline constexpr std::string_view kSavedSuccessfully = " saved successfully...";
inline constexpr std::string_view kSaveCreateFailed = " could not be created.  Batch not saved...";
inline constexpr std::string_view kSaveWriteFailed = " could not be written.  Batch not saved...";
inline constexpr const char* kRestoreBatchQuestion =
    "Ok to restore Batch Edit screen to default settings? (Y/N) N";
inline constexpr const char* kRestoreOptionsQuestion =
    "Ok to restore Options screen to default settings? (Y/N) N";
inline constexpr const char* kQuitSaveQuestion =
    "This batch cannot be run unless the changes are saved.  Ok to save? (Y/N) Y";
// Row 0: the columns cleared before "Current Batch: " and the name.
inline constexpr int kCurrentBatchWidth = 29;

class BatchEditor {
 public:
  // Binds the main menu's Batch entry, the Batch bar and the editor's
  // handlers.
  BatchEditor(shell::Computer& c, BatchDeps deps);
  BatchEditor(const BatchEditor&) = delete;
  BatchEditor& operator=(const BatchEditor&) = delete;

  // Main menu B: the Run/Edit bar.
  bool batch_command();
  bool batch_run();
  bool batch_edit();

  // The editor's change check over the batch as it is now.
  uint8_t current_sum() const;

 private:
  bool leave_bar();

  // Drawing.
  void draw_editor_screen();
  void draw_text_values();
  void draw_current_batch();
  void draw_status();  // the working copy's settings
  void show_message(std::string_view name, std::string_view text, bool beep);
  bool ask_about(std::string_view name, std::string_view question);

  // Loading and saving.
  bool choose_and_load(PickMode mode);
  bool on_load();
  bool on_save();
  bool on_restore();
  bool on_options();
  bool on_help();
  bool on_quit();

  // Fields.
  struct TextField {
    ui::MenuId id;
    ui::EditFilter filter;
    int capacity;
    int width;
  };
  std::span<char> text_of(ui::MenuId id);
  void draw_text_value(const TextField& f);
  bool edit_text(const TextField& f);
  template <size_t kIndex>
  static bool edit_handler(void* self);
  bool on_function(bool right_window);
  bool on_start_window();
  bool on_when_complete();

  void bind_handlers();
  void idle_service();

  shell::Computer& c_;
  BatchDeps d_;
  bool redraw_ = false;
};

}  // namespace crv::batch
