// Handles, attributes, time stamps and disk errors of the host file services.

#include <errno.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <ctime>
#include <vector>

#include "platform/dos_attributes.h"
#include "platform/host_dos_fs_test_support.h"

namespace crv::platform {
namespace {

using test::HostDosFsTest;

// Gives a view without copying, so the text has to outlive the call that uses it; the string
// literals passed here do.
std::span<const uint8_t> bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Asks the host directly, past the file services and their fault hook, so it shows what is really
// stored. A missing attribute and a failed call both give an empty string. The kernel adds no
// terminating zero, hence the length from n.
std::string xattr_of(const std::string& path) {
  char value[64];
  ssize_t n = getxattr(path.c_str(), kDosAttribXattr, value, sizeof value);
  return n < 0 ? "" : std::string(value, static_cast<size_t>(n));
}

TEST_F(HostDosFsTest, ReadWriteSeekThroughHandles) {
  auto h = fs->create("DATA.BIN", 0);
  ASSERT_TRUE(h);
  EXPECT_GE(*h, HostDosFs::kFirstHandle);
  EXPECT_EQ(fs->write(*h, bytes("0123456789")), 10u);
  EXPECT_EQ(fs->seek(*h, 2, SeekOrigin::kStart), 2u);
  uint8_t buf[4];
  EXPECT_EQ(fs->read(*h, buf), 4u);
  EXPECT_EQ(std::string(buf, buf + 4), "2345");
  // Ten bytes less three puts the position at 7, and one step on gives 8. The next read of four
  // bytes then finds only two left, and the one after it returns 0, which is a success with no
  // data and not an error.
  EXPECT_EQ(fs->seek(*h, -3, SeekOrigin::kEnd), 7u);
  EXPECT_EQ(fs->seek(*h, 1, SeekOrigin::kCurrent), 8u);
  EXPECT_EQ(fs->read(*h, buf), 2u);  // up to the end
  EXPECT_EQ(fs->read(*h, buf), 0u);
  EXPECT_FALSE(fs->seek(*h, -1, SeekOrigin::kStart));
  // Writing nothing cuts the file at the current position, as in DOS.
  ASSERT_EQ(fs->seek(*h, 4, SeekOrigin::kStart), 4u);
  EXPECT_EQ(fs->write(*h, {}), 0u);
  ASSERT_TRUE(fs->close(*h));
  EXPECT_EQ(tree.read("data.bin"), "0123");

  // The handle was closed just above, so a second close has to be refused and not pass unnoticed.
  EXPECT_FALSE(fs->close(*h));
  EXPECT_EQ(fs->last_error(), DosError::kInvalidHandle);
  EXPECT_FALSE(fs->read(0, buf));
  EXPECT_FALSE(fs->read(99, buf));

  auto r = fs->open("DATA.BIN", OpenMode::kRead);
  ASSERT_TRUE(r);
  EXPECT_FALSE(fs->write(*r, bytes("x")));
  EXPECT_EQ(fs->last_error(), DosError::kAccessDenied);
  fs->close(*r);
  auto w = fs->open("DATA.BIN", OpenMode::kWrite);
  ASSERT_TRUE(w);
  EXPECT_FALSE(fs->read(*w, buf));
  fs->close(*w);

  // A missing last part of the path and a missing directory on the way to it are told apart: the
  // first gives file not found, the second path not found.
  EXPECT_FALSE(fs->open("NONE.BIN", OpenMode::kRead));
  EXPECT_EQ(fs->last_error(), DosError::kFileNotFound);
  EXPECT_FALSE(fs->open("NODIR\\DATA.BIN", OpenMode::kRead));
  EXPECT_EQ(fs->last_error(), DosError::kPathNotFound);
  tree.make_dir("sub");
  EXPECT_FALSE(fs->open("SUB", OpenMode::kRead));
  EXPECT_EQ(fs->last_error(), DosError::kAccessDenied);
}

TEST_F(HostDosFsTest, HandleTableIsBounded) {
  tree.write("f.txt", "f");
  std::vector<FileHandle> open;
  // Every handle stays open, so the table is full after the loop. The open that follows fails for
  // lack of a handle, as the file itself exists, and create draws on the same table.
  for (size_t i = 0; i < HostDosFs::kMaxOpenFiles; ++i) {
    auto h = fs->open("F.TXT", OpenMode::kRead);
    ASSERT_TRUE(h) << i;
    open.push_back(*h);
  }
  EXPECT_FALSE(fs->open("F.TXT", OpenMode::kRead));
  EXPECT_EQ(fs->last_error(), DosError::kTooManyOpenFiles);
  EXPECT_FALSE(fs->create("G.TXT", 0));
  ASSERT_TRUE(fs->close(open[3]));
  auto again = fs->open("F.TXT", OpenMode::kRead);
  // All other handles are still in use, so open[3] is the one that can be given out here.
  EXPECT_EQ(again, open[3]);  // the lowest free handle comes back
}

TEST_F(HostDosFsTest, AttributesRoundTripThroughModeAndExtendedAttribute) {
  tree.write("f.txt", "f");
  tree.make_dir("dir");
  struct Case {
    uint8_t set;
    uint8_t get;
  } cases[] = {
      {0x00, 0x00}, {0x01, 0x01}, {0x02, 0x02}, {0x04, 0x04},
      {0x20, 0x20}, {0x21, 0x21}, {0x27, 0x27}, {0x23, 0x23},
  };
  // The cases run on one file in this order, so each call must also clear what the one before it
  // set: going from 0x27 to 0x23 has to drop the system bit 0x04, and the first case clears
  // archive.
  for (const auto& c : cases) {
    ASSERT_TRUE(fs->set_attributes("F.TXT", c.set)) << int(c.set);
    EXPECT_EQ(fs->get_attributes("F.TXT"), c.get) << int(c.set);
    struct stat st {};
    ASSERT_EQ(stat(tree.path("f.txt").c_str(), &st), 0);
    // Read-only lives in the host's owner write permission: setting 0x21 takes S_IWUSR away, and
    // 0x20 gives it back.
    EXPECT_EQ((st.st_mode & S_IWUSR) == 0, (c.set & kAttrReadOnly) != 0) << int(c.set);
  }
  ASSERT_TRUE(fs->set_attributes("F.TXT", 0x22));
  // The stored value is text, four characters here: hidden 0x02 and archive 0x20 together.
  EXPECT_EQ(xattr_of(tree.path("f.txt")), "0x22");

  ASSERT_TRUE(
      fs->set_attributes("DIR", kAttrDirectory | kAttrHidden));  // the directory bit stays as it is
  EXPECT_EQ(fs->get_attributes("DIR"), kAttrDirectory | kAttrHidden);
  // A file cannot be turned into a directory or a volume label by setting the bit.
  EXPECT_FALSE(fs->set_attributes("F.TXT", kAttrDirectory));
  EXPECT_FALSE(fs->set_attributes("F.TXT", kAttrVolume));
  EXPECT_EQ(fs->last_error(), DosError::kAccessDenied);
  EXPECT_FALSE(fs->get_attributes("GONE.TXT"));
  EXPECT_EQ(fs->last_error(), DosError::kFileNotFound);
}

TEST_F(HostDosFsTest, WithoutExtendedAttributesDotFilesReadHiddenAndFilesArchive) {
  DriveMap with_dotfiles = tree.drives();  // --dotfiles: dot-files are seen
  with_dotfiles.show_dotfiles = true;
  fs = std::make_unique<HostDosFs>(with_dotfiles);
  // The hook belongs to one instance, so it is set after fs has been replaced. A non-zero result
  // stands for the errno of the host call; 0 lets the call go ahead.
  fs->set_fault_hook([](HostOp op, const std::string&) {
    return op == HostOp::kGetXattr || op == HostOp::kSetXattr ? ENOTSUP : 0;
  });
  tree.write(".profile", "p");
  tree.write("plain.txt", "x");
  tree.make_dir(".cache");
  tree.make_dir("src");
  auto e = entries("*.*", 0x17);
  // The leading dot has no place in an 8.3 name, so it is dropped and the alias gets a number:
  // .profile becomes PROFIL~1.
  EXPECT_EQ(e["PROFIL~1"].attr(), kAttrHidden | kAttrArchive);
  EXPECT_EQ(e["PLAIN.TXT"].attr(), kAttrArchive);
  EXPECT_EQ(e["CACHE~1"].attr(), kAttrDirectory | kAttrHidden);
  EXPECT_EQ(e["SRC"].attr(), kAttrDirectory);
  // Read-only still works; the rest cannot be kept and reads by the rule.
  ASSERT_TRUE(fs->set_attributes("PLAIN.TXT", kAttrReadOnly | kAttrHidden));
  // The call asked for 0x03. The read-only bit went into the file's mode, hidden had nowhere to
  // go, and archive comes from the rule for plain files, which makes 0x21. The call still reports
  // success.
  EXPECT_EQ(fs->get_attributes("PLAIN.TXT"), kAttrReadOnly | kAttrArchive);
  EXPECT_EQ(xattr_of(tree.path("plain.txt")), "");
}

TEST_F(HostDosFsTest, ReadOnlyFilesRefuseWritingAndDeletingButNotReading) {
  ASSERT_TRUE(write_file("RO.TXT", "keep", kAttrReadOnly));  // read-only once closed
  EXPECT_EQ(fs->get_attributes("RO.TXT"), kAttrReadOnly | kAttrArchive);
  EXPECT_FALSE(fs->open("RO.TXT", OpenMode::kWrite));
  EXPECT_EQ(fs->last_error(), DosError::kAccessDenied);
  EXPECT_FALSE(fs->create("RO.TXT", 0));
  // Deleting looks at the DOS attribute. The host alone would allow it, since unlinking needs
  // write permission on the directory and not on the file.
  EXPECT_FALSE(fs->remove("RO.TXT"));
  EXPECT_EQ(fs->last_error(), DosError::kAccessDenied);
  EXPECT_EQ(read_file("RO.TXT"), "keep");
  ASSERT_TRUE(fs->rename("RO.TXT", "STILL.TXT"));  // DOS renames read-only files
  // Setting archive alone clears the read-only bit, without which the remove on the next line
  // would be refused like the earlier one.
  ASSERT_TRUE(fs->set_attributes("STILL.TXT", kAttrArchive));
  EXPECT_TRUE(fs->remove("STILL.TXT"));
}

TEST_F(HostDosFsTest, CreateMarksArchiveAndKeepsTheGivenBits) {
  ASSERT_TRUE(write_file("H.TXT", "h", kAttrHidden));
  EXPECT_EQ(fs->get_attributes("H.TXT"), kAttrHidden | kAttrArchive);
  // Takes the archive bit away first, so that finding it again after the write shows that the
  // write set it.
  ASSERT_TRUE(fs->set_attributes("H.TXT", kAttrHidden));
  auto h = fs->open("H.TXT", OpenMode::kReadWrite);
  ASSERT_TRUE(h);
  ASSERT_EQ(fs->write(*h, bytes("more")), 4u);
  ASSERT_TRUE(fs->close(*h));
  EXPECT_EQ(fs->get_attributes("H.TXT"), kAttrHidden | kAttrArchive);  // changed: archive again
  ASSERT_TRUE(write_file("N.TXT", "n", 0));
  EXPECT_EQ(xattr_of(tree.path("n.txt")), "");  // the default needs nothing stored
  EXPECT_EQ(fs->get_attributes("N.TXT"), kAttrArchive);
}

TEST_F(HostDosFsTest, StampsAreAppliedAtCloseAndReadBack) {
  // A DOS date packs years since 1980, month and day; the time packs hours, minutes and two-second
  // steps. Year 19 is therefore 1999, and 29 steps are the 58 seconds expected from the host
  // below.
  DosStamp stamp{static_cast<uint16_t>((19 << 9) | (12 << 5) | 31),
                 static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)};
  auto h = fs->create("S.TXT", 0);
  ASSERT_TRUE(h);
  ASSERT_TRUE(fs->set_stamp(*h, stamp));
  // A write makes the host renew the modification time, so a stamp put on the file at set_stamp
  // would be lost here. It has to be held with the handle and applied at close.
  ASSERT_EQ(fs->write(*h, bytes("written after the stamp was set")), 31u);
  EXPECT_EQ(fs->get_stamp(*h), stamp);
  ASSERT_TRUE(fs->close(*h));

  struct stat st {};
  ASSERT_EQ(stat(tree.path("s.txt").c_str(), &st), 0);
  std::tm tm{};
  // The host time is compared as local time, because a DOS stamp carries no time zone.
  localtime_r(&st.st_mtime, &tm);
  EXPECT_EQ(tm.tm_year + 1900, 1999);
  EXPECT_EQ(tm.tm_mon + 1, 12);
  EXPECT_EQ(tm.tm_mday, 31);
  EXPECT_EQ(tm.tm_hour, 23);
  EXPECT_EQ(tm.tm_min, 59);
  EXPECT_EQ(tm.tm_sec, 58);

  // From here the stamp has to come from the host file, not from anything the earlier instance
  // remembered.
  reopen();
  auto r = fs->open("S.TXT", OpenMode::kRead);
  ASSERT_TRUE(r);
  EXPECT_EQ(fs->get_stamp(*r), stamp);
  fs->close(*r);
  FindBlock dta;
  ASSERT_TRUE(fs->find_first("S.TXT", 0, dta));
  EXPECT_EQ(dta.date(), stamp.date);
  EXPECT_EQ(dta.time(), stamp.time);
}

TEST_F(HostDosFsTest, FilesBeyondFourGigabytesSeekAndReadInSixtyFourBits) {
  const uint64_t size = (5ull << 30) + 7;  // sparse: no disk space used
  tree.write("big.img", "");
  ASSERT_EQ(truncate(tree.path("big.img").c_str(), static_cast<off_t>(size)), 0);
  {
    auto h = fs->open("BIG.IMG", OpenMode::kReadWrite);
    ASSERT_TRUE(h);
    ASSERT_EQ(fs->seek(*h, static_cast<int64_t>(size - 4), SeekOrigin::kStart), size - 4);
    ASSERT_EQ(fs->write(*h, bytes("tail")), 4u);
    EXPECT_EQ(fs->seek(*h, 0, SeekOrigin::kEnd), size);
    ASSERT_EQ(fs->seek(*h, -4, SeekOrigin::kEnd), size - 4);
    uint8_t buf[8];
    // The seek left the position four bytes before the end, so a buffer of eight gets only four.
    EXPECT_EQ(fs->read(*h, buf), 4u);
    EXPECT_EQ(std::string(buf, buf + 4), "tail");
    fs->close(*h);
  }
  FindBlock dta;
  ASSERT_TRUE(fs->find_first("BIG.IMG", 0, dta));
  // The size field in a find block has 32 bits, so a larger file shows the highest value. Cutting
  // off the upper bits would instead give 1073741831, a believable but wrong size.
  EXPECT_EQ(dta.size(), 0xFFFFFFFFu);
}

// Lets a test hold the host's file size limit low; restored afterwards.
class FileSizeLimit {
 public:
  // The limit and the signal setting hold for the whole process, so an object of this class should
  // live only around the writes it is meant for. The signal is ignored before the limit drops.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    rlimit low = saved_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without special rights.
    low.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &low);
  }
  ~FileSizeLimit() {
    // The limit goes back up before the old handler returns, so no write can meet the low limit
    // with the signal active.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

TEST_F(HostDosFsTest, AShortWriteReportsTheBytesStoredAndDiskFull) {
  auto h = fs->create("FULL.BIN", 0);
  ASSERT_TRUE(h);
  std::vector<uint8_t> data(10000, 'x');
  {
    FileSizeLimit limit(6000);
    auto n = fs->write(*h, data);
    ASSERT_TRUE(n);
    // Of 10000 bytes the host takes 6000. The call returns that count as a success while
    // last_error names the full disk, so a caller has to compare the count with what it asked for.
    EXPECT_EQ(*n, 6000u);
    EXPECT_EQ(fs->last_error(), DosError::kDiskFull);
    // A write that stores nothing still returns a count, 0, and not an empty result.
    EXPECT_EQ(fs->write(*h, data), 0u);  // nothing more fits
  }
  ASSERT_TRUE(fs->close(*h));
  EXPECT_EQ(tree.read("full.bin").size(), 6000u);
}

// Disk errors go to the critical handler; this records its calls and gives
// scripted answers (Fail once the script is used up, so nothing can loop).
struct CriticalScript {
  explicit CriticalScript(std::vector<CriticalAnswer> scripted = {})
      : answers(std::move(scripted)) {}
  std::vector<CriticalAnswer> answers;
  std::vector<CriticalError> calls;
  // The returned function keeps a pointer to this object, so the script has to outlive its use by
  // the file services. Assigning a new script to the same variable changes what an installed
  // handler sees.
  CriticalHandler handler() {
    return [this](const CriticalError& e) {
      calls.push_back(e);
      // The call is recorded first, so the first call sees size 1 and takes answers[0]. With two
      // answers the third call sees size 3 and gets Fail.
      return calls.size() <= answers.size() ? answers[calls.size() - 1] : CriticalAnswer::kFail;
    };
  }
};

// Fails one host operation with an errno for the first `times` calls.
HostFaultHook fail_op(HostOp target, int err, int times, int& seen) {
  return [=, &seen](HostOp op, const std::string&) {
    if (op != target) return 0;
    // The count goes up even once the failures are over. With times 2, the first two calls fail at
    // 0 and 1, and the third goes through and leaves seen at 3.
    return seen++ < times ? err : 0;
  };
}

TEST_F(HostDosFsTest, CriticalErrorRetryRepeatsTheCallAndFailFailsIt) {
  CriticalScript script({CriticalAnswer::kRetry, CriticalAnswer::kFail});
  fs->set_critical_handler(script.handler());
  int seen = 0;
  // 100 is far more than the script's answers can use up, so the fault outlasts the single Retry
  // and the answer Fail ends the call.
  fs->set_fault_hook(fail_op(HostOp::kOpen, EROFS, 100, seen));
  EXPECT_FALSE(fs->create("A.TXT", 0));
  EXPECT_EQ(fs->last_error(), DosError::kWriteProtected);
  ASSERT_EQ(script.calls.size(), 2u);  // Retry, then Fail
  EXPECT_EQ(seen, 2);                  // the call ran once more for the Retry
  // Drives count from A: as 0 here, so 2 is C:.
  EXPECT_EQ(script.calls[0].drive, 2);
  EXPECT_TRUE(script.calls[0].writing);
  EXPECT_EQ(script.calls[0].kind, CriticalKind::kWriteProtected);
  EXPECT_FALSE(tree.exists("a.txt"));

  // A Retry after the medium came back succeeds.
  script = CriticalScript({CriticalAnswer::kRetry});
  fs->set_critical_handler(script.handler());
  // The count stands at 2 from the first part. Without this reset 2 < 1 would be false, and the
  // new hook would never fail a call.
  seen = 0;
  fs->set_fault_hook(fail_op(HostOp::kOpen, EROFS, 1, seen));
  auto h = fs->create("A.TXT", 0);
  ASSERT_TRUE(h);
  fs->close(*h);
  EXPECT_EQ(script.calls.size(), 1u);
  EXPECT_TRUE(tree.exists("a.txt"));
}

TEST_F(HostDosFsTest, CriticalErrorKindsAndIgnore) {
  tree.write("r.txt", "r");
  CriticalScript script({CriticalAnswer::kIgnore});
  fs->set_critical_handler(script.handler());
  int seen = 0;
  fs->set_fault_hook(fail_op(HostOp::kReadDir, ENOMEDIUM, 100, seen));
  FindBlock dta;
  EXPECT_FALSE(fs->find_first("*.*", 0, dta));  // Ignore does not pretend success
  EXPECT_EQ(fs->last_error(), DosError::kNotReady);
  ASSERT_EQ(script.calls.size(), 1u);
  EXPECT_EQ(script.calls[0].kind, CriticalKind::kNotReady);
  EXPECT_FALSE(script.calls[0].writing);

  // Takes the fault away so that the file can be opened normally; the next fault is meant to meet
  // the read alone.
  fs->set_fault_hook(nullptr);
  auto h = fs->open("R.TXT", OpenMode::kRead);
  ASSERT_TRUE(h);
  script = CriticalScript({CriticalAnswer::kRetry, CriticalAnswer::kRetry});
  fs->set_critical_handler(script.handler());
  // The directory fault has already raised the count, and a leftover 1 would give only one failure
  // and one call of the handler instead of two.
  seen = 0;
  fs->set_fault_hook(fail_op(HostOp::kRead, EIO, 2, seen));
  uint8_t buf[4];
  EXPECT_EQ(fs->read(*h, buf), 1u);  // two retries, then the read goes through
  EXPECT_EQ(script.calls.size(), 2u);
  EXPECT_EQ(script.calls[1].kind, CriticalKind::kGeneralFailure);
  fs->close(*h);
}

TEST_F(HostDosFsTest, OrdinaryRefusalsFailWithoutTheCriticalHandler) {
  CriticalScript script;
  fs->set_critical_handler(script.handler());
  int seen = 0;
  fs->set_fault_hook(fail_op(HostOp::kOpen, EACCES, 100, seen));
  EXPECT_FALSE(fs->create("A.TXT", 0));
  EXPECT_EQ(fs->last_error(), DosError::kAccessDenied);
  // A full disk while making a directory is reported as access denied, and the handler is not
  // asked. This differs from a short write, which names the full disk.
  fs->set_fault_hook(fail_op(HostOp::kMakeDir, ENOSPC, 100, seen));
  EXPECT_FALSE(fs->make_dir("D"));
  EXPECT_EQ(fs->last_error(), DosError::kAccessDenied);
  EXPECT_TRUE(script.calls.empty());

  // Without a handler a disk error simply fails.
  fs = std::make_unique<HostDosFs>(tree.drives());
  fs->set_fault_hook(fail_op(HostOp::kOpen, EROFS, 100, seen));
  EXPECT_FALSE(fs->create("A.TXT", 0));
  EXPECT_EQ(fs->last_error(), DosError::kWriteProtected);
}

}  // namespace
}  // namespace crv::platform

namespace crv::platform {
namespace {

// The Corvane home on a drive of its own is the other computer's to read:
// while the file calls serve it, every change to that drive is refused as
// DOS refuses a change it may not make, and the drive's files stay as they
// were; this computer's own calls still change it.
TEST_F(HostDosFsTest, ADriveReadOnlyToThePeerRefusesItsChangesOnly) {
  tree.make_dir("home/BATCHES");
  tree.write("home/CRV.EXE", "program");
  DriveMap map = tree.drives();
  map.set('Z', tree.path("home"));
  map.read_only_to_peer['Z' - 'A'] = true;
  fs = std::make_unique<HostDosFs>(map);

  struct Change {
    const char* what;
    std::function<bool(HostDosFs&)> call;
  };
  // Each entry turns its result into a plain success flag, so one loop can check them all. The
  // rename in from C: starts on a writable drive and must fail because of its target.
  const Change changes[] = {
      {"create", [](HostDosFs& f) { return f.create("Z:\\NIGHTLY.CVB", 0).has_value(); }},
      {"open to write",
       [](HostDosFs& f) { return f.open("Z:\\CRV.EXE", OpenMode::kReadWrite).has_value(); }},
      {"temp file", [](HostDosFs& f) { return f.create_temp("Z:\\CRV.EXE").has_value(); }},
      {"erase", [](HostDosFs& f) { return f.remove("Z:\\CRV.EXE"); }},
      {"rename", [](HostDosFs& f) { return f.rename("Z:\\CRV.EXE", "Z:\\OLD.EXE"); }},
      {"rename in", [](HostDosFs& f) { return f.rename("C:\\HOME\\CRV.EXE", "Z:\\X.EXE"); }},
      {"attributes", [](HostDosFs& f) { return f.set_attributes("Z:\\CRV.EXE", kAttrHidden); }},
      {"make dir", [](HostDosFs& f) { return f.make_dir("Z:\\NEW"); }},
      {"remove dir", [](HostDosFs& f) { return f.remove_dir("Z:\\BATCHES"); }},
  };
  {
    // The scope object marks the instance as serving the peer until the block ends. Its end is
    // checked below through serving_peer and through a write to Z: that succeeds.
    const ServingPeerScope serving(*fs, true);
    for (const Change& c : changes) {
      EXPECT_FALSE(c.call(*fs)) << c.what;
      EXPECT_EQ(fs->last_error(), DosError::kAccessDenied) << c.what;
    }
    EXPECT_EQ(read_file("Z:\\CRV.EXE"), "program") << "reading stays open to the peer";
    EXPECT_TRUE(write_file("C:\\PEER.TXT", "x")) << "other drives stay writable";
  }
  // Looks at the host files directly, since a refusal with the right error code would not show
  // that nothing was changed first.
  EXPECT_EQ(tree.read("home/CRV.EXE"), "program");
  EXPECT_TRUE(tree.exists("home/BATCHES"));
  EXPECT_FALSE(tree.exists("home/NIGHTLY.CVB"));
  EXPECT_FALSE(fs->serving_peer());
  EXPECT_TRUE(write_file("Z:\\MINE.CVB", "own")) << "this computer's own change";
}

}  // namespace
}  // namespace crv::platform
