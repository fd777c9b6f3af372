// SaveBatch's file: written whole or not at all.

#include <gtest/gtest.h>

#include "batch/batch_file.h"
#include "platform/host_dos_fs.h"
#include "platform/temp_tree.h"
#include "support/dos_fs_stub.h"

namespace crv::batch {
namespace {

using platform::FileHandle;

// The host drives, with writes that store only half of what they are given
// when `short_writes` is set.
class ShortWriteFs final : public test::DosFsStub {
 public:
  // The wrapped file system is held by reference, so it must outlive this object. Both tests
  // declare the host first for that reason.
  explicit ShortWriteFs(platform::DosFs& inner) : in_(inner) {}
  bool short_writes = false;
  bool temps = true;  // whether temporary files can be made

  // Every error query goes to the wrapped drives, so a refusal made by this class itself leaves
  // their last error as it was.
  platform::DosError last_error() const override { return in_.last_error(); }
  void set_critical_handler(platform::CriticalHandler h) override { in_.set_critical_handler(h); }
  bool find_first(std::string_view p, uint8_t m, platform::FindBlock& d) override {
    return in_.find_first(p, m, d);
  }
  bool find_next(platform::FindBlock& d) override { return in_.find_next(d); }
  std::optional<FileHandle> open(std::string_view p, platform::OpenMode m) override {
    return in_.open(p, m);
  }
  std::optional<FileHandle> create(std::string_view p, uint8_t a) override { return in_.create(p, a); }
  std::optional<size_t> read(FileHandle h, std::span<uint8_t> b) override { return in_.read(h, b); }
  std::optional<size_t> write(FileHandle h, std::span<const uint8_t> d) override {
    // The cut rounds down: 5 bytes become 2, and a single byte becomes none. The inner result is
    // passed back unchanged, so the call need not look like an error. A caller has to compare the
    // count with the length it asked for.
    return in_.write(h, short_writes ? d.first(d.size() / 2) : d);
  }
  std::optional<uint64_t> seek(FileHandle h, int64_t o, platform::SeekOrigin s) override {
    return in_.seek(h, o, s);
  }
  bool close(FileHandle h) override { return in_.close(h); }
  std::optional<platform::DosStamp> get_stamp(FileHandle h) override { return in_.get_stamp(h); }
  bool set_stamp(FileHandle h, platform::DosStamp s) override { return in_.set_stamp(h, s); }
  bool remove(std::string_view p) override { return in_.remove(p); }
  bool rename(std::string_view f, std::string_view t) override { return in_.rename(f, t); }
  std::optional<uint8_t> get_attributes(std::string_view p) override { return in_.get_attributes(p); }
  bool set_attributes(std::string_view p, uint8_t a) override { return in_.set_attributes(p, a); }
  bool make_dir(std::string_view p) override { return in_.make_dir(p); }
  bool remove_dir(std::string_view p) override { return in_.remove_dir(p); }
  bool change_dir(std::string_view p) override { return in_.change_dir(p); }
  uint8_t current_drive() const override { return in_.current_drive(); }
  uint8_t select_drive(uint8_t d) override { return in_.select_drive(d); }
  bool drive_exists(uint8_t d) const override { return in_.drive_exists(d); }
  std::optional<std::string> current_dir(uint8_t d) override { return in_.current_dir(d); }
  std::optional<platform::DiskFree> free_space(uint8_t d) override { return in_.free_space(d); }
  std::optional<FileHandle> create_temp(std::string_view p) override {
    // Refuses before the host is asked, so no temporary file exists that would have to be
    // committed or discarded.
    if (!temps) return std::nullopt;
    return in_.create_temp(p);
  }
  bool commit_temp(FileHandle h, uint8_t a) override { return in_.commit_temp(h, a); }
  bool discard_temp(FileHandle h) override { return in_.discard_temp(h); }

 private:
  platform::DosFs& in_;
};

// Writes one file whole, then fails a second write to the same path and expects the first file's
// exact bytes to remain.
TEST(BatchWrite, AShortWriteLeavesTheOldFileAsItWas) {
  test::TempTree tree;
  platform::HostDosFs host(tree.drives());
  ShortWriteFs fs(host);
  BatchFile old_file;
  set_field_text(old_file.record.comment, "old");
  ASSERT_EQ(write_batch_file(fs, "C:\\JOB.CVB", old_file), BatchWriteResult::kWritten);
  const std::string before = tree.read("job.cvb");
  // Guards the comparison below, which would prove little if the first file were empty or cut
  // short.
  ASSERT_EQ(before.size(), kBatchFileSize);

  BatchFile new_file;
  set_field_text(new_file.record.comment, "new");
  // Switched on after the first file is complete, so that the old contents are known to be good.
  fs.short_writes = true;
  EXPECT_EQ(write_batch_file(fs, "C:\\JOB.CVB", new_file), BatchWriteResult::kWriteFailed);
  EXPECT_EQ(tree.read("job.cvb"), before);
  platform::FindBlock dta;
  // In a DOS search the mask 0x07 also takes in read-only, hidden and system files, so a leftover
  // with one of those attributes is matched too.
  ASSERT_TRUE(host.find_first("C:\\*.*", 0x07, dta));
  EXPECT_EQ(dta.name(), "JOB.CVB");
  EXPECT_FALSE(host.find_next(dta));  // no half-written file left behind
}

// With create_temp refusing, the writer has to succeed by another route, and must still notice
// there that fewer bytes were stored than it gave.
TEST(BatchWrite, WithoutTemporaryFilesEveryByteIsStillChecked) {
  test::TempTree tree;
  platform::HostDosFs host(tree.drives());
  ShortWriteFs fs(host);
  fs.temps = false;
  EXPECT_EQ(write_batch_file(fs, "C:\\JOB.CVB", {}), BatchWriteResult::kWritten);
  EXPECT_EQ(tree.read("job.cvb").size(), kBatchFileSize);
  fs.short_writes = true;
  EXPECT_EQ(write_batch_file(fs, "C:\\JOB.CVB", {}), BatchWriteResult::kWriteFailed);
  // Short writes are still on, but the missing directory must be reported as a failed create,
  // since there is no file yet to write to.
  EXPECT_EQ(write_batch_file(fs, "C:\\NO\\SUCH\\JOB.CVB", {}), BatchWriteResult::kCreateFailed);
}

}  // namespace
}  // namespace crv::batch
