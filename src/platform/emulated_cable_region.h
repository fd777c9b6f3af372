#pragma once
// Where the two ends of an emulated cable meet: a block of shared state
// (emulated_cable_line.h) and the claim on each end. In memory the block
// belongs to a CableHub and joins threads of one process; in a file mapped by
// both ends it joins processes, with the claims held as open-file locks that
// the system drops when a process dies.

#include <memory>
#include <string>

#include "platform/emulated_cable_line.h"

namespace crv::platform::cable {

class CableRegion {
 public:
  virtual ~CableRegion() = default;
  CableShared& shared() { return *shared_; }
  // Gives up the end this region was claimed for.
  virtual void release(int end) = 0;
  // Whether end `end` is held by a living end object.
  virtual bool held(int end) = 0;
  // A peer in another process can die without detaching.
  virtual bool crosses_processes() const = 0;

 protected:
  CableShared* shared_ = nullptr;
};

// A block in this process's memory, which ends of one CableHub share.
class MemoryRegion final : public CableRegion {
 public:
  MemoryRegion();
  // Takes end `end` (0 = A, 1 = B) for one end object; false when it is held.
  bool claim(int end) { return !claimed_[end].exchange(true); }
  void release(int end) override { claimed_[end].store(false); }
  bool held(int end) override { return claimed_[end].load(); }
  bool crosses_processes() const override { return false; }

 private:
  std::unique_ptr<CableShared> block_;
  std::atomic<bool> claimed_[2] = {false, false};
};

// The block in the file at `path` with end `end` claimed in it. The file is
// created (mode 0600) or re-initialised when it is missing or has another
// layout and no end holds it. Fails when the end is held by another.
// With end kNoClaim the file is only looked at: it must exist already.
inline constexpr int kNoClaim = -1;
std::unique_ptr<CableRegion> open_file_region(const std::string& path, int end, std::string& error);

}  // namespace crv::platform::cable
