#pragma once
// The help sequences: one list of pages per screen, each page a text printed
// from (0,0) with CR LF line ends, TAB stops at columns 7, 15, 23, ... and
// the "^{" / "^}" markup for headings and the names of commands and keys. A
// page fits rows 0 to 23; a sequence ends with an empty text.

#include <span>

#include "ui/help.h"
#include "ui/tables/help_main_pages.h"
#include "ui/tables/help_screen_pages.h"

namespace crv::ui::tables {

constexpr std::span<const char* const> help_pages(HelpSequence sequence) {
  switch (sequence) {
    case HelpSequence::kMainScreen:
      return kMainHelpPages;
    case HelpSequence::kBatchEdit:
      return kBatchEditHelpPages;
    case HelpSequence::kZtree:
      return kZtreeHelpPages;
    case HelpSequence::kOptions:
      return kOptionsHelpPages;
    case HelpSequence::kView:
      return kViewHelpPages;
  }
  return kViewHelpPages;
}

}  // namespace crv::ui::tables
