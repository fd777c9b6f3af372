#pragma once
// The copies a batch step runs, on the current window with the live
// settings. The copy code supplies them; the runner never prompts.

#include <string_view>

namespace crv::batch {

class BatchCopy {
 public:
  virtual ~BatchCopy() = default;
  // Go / no go before a Wildcopy or Dircopy (the checks show their own
  // messages).
  virtual bool copy_checks() = 0;
  // Wildcopy with these include and exclude specifications, no prompts.
  virtual void wildcopy_run(std::string_view include, std::string_view exclude) = 0;
  // Copy of the tagged entries.
  virtual void copy_tagged() = 0;
  // Resumes the copy that pending_operation records; false when it holds
  // nothing of a copy.
  virtual bool resume_copy() = 0;
  // An abort of the batch forgets the copy's abort mark.
  virtual void clear_copy_aborted() = 0;
};

}  // namespace crv::batch
