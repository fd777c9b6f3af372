// Writes the seed corpus of the link fuzz target: one input per command code
// 0x00-0x1D (the extension's offer as an offer and as an answer), each with
// well-formed arguments and what the command reads from the cable after it,
// plus inputs that send the checked frames. Arguments and data come from the
// program's own codecs and, where they name this computer's files, from the
// fuzzed computer itself (link_fuzz_rig.h), so they stay right when those
// change.
//
//   crv_link_fuzz_seeds DIR      (the committed corpus: tools/fuzz/corpus/link_dispatch)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/copy_records.h"
#include "link/command_args.h"
#include "link/command_codes.h"
#include "link/crc32.h"
#include "link/file_transfer.h"
#include "link/file_transfer_steps.h"
#include "link/host_names_table.h"
#include "link/link_extension.h"
#include "link/listing_exchange.h"
#include "link_fuzz_input.h"
#include "link_fuzz_rig.h"
#include "platform/dos_fs.h"
#include "platform/le_bytes.h"
#include "records/pending_operation.h"
#include "viewer/view_request.h"
#include "windows/dir_entry.h"
#include "windows/name_match.h"
#include "windows/tagging.h"

namespace {

using namespace crv;
using fuzz::Burst;
using fuzz::BurstKind;
using fuzz::Input;
namespace flag = fuzz::flag;
namespace ext_flag = fuzz::ext_flag;
using windows::Half;

// What the fuzzed computer holds, as the other computer would know it.
struct Peer {
  fuzz::LinkRig rig{flag::kSubsystems, 0, link::CommandBlock{}, {}};
  shell::Computer& c = rig.computer();

  Peer() {
    // Free space as the drive reports it would change the listing's header
    // from machine to machine.
    c.window_model.left_header.set_free_text("1000000");
  }

  // The position of a record of this computer's left window, by name, as
  // the other computer names it to this one.
  uint16_t left_position(std::string_view name) const {
    const windows::ListingBuffer& l = c.window_model.listing;
    for (size_t i = 0; i < l.entry_count(Half::kLeft); ++i)
      if (windows::record_name(l.record(Half::kLeft, i)) == name)
        return windows::ListingBuffer::position(Half::kLeft, i);
    std::fprintf(stderr, "no entry %.*s in %.*s (%zu entries)\n", static_cast<int>(name.size()),
                 name.data(), static_cast<int>(c.window_model.left_header.path().size()),
                 c.window_model.left_header.path().data(), l.entry_count(Half::kLeft));
    std::exit(1);
  }
  // Its listing as the other computer would send its own of the same drive.
  std::vector<uint8_t> listing(link::CommandBlock& block) const {
    const uint16_t length =
        link::fill_listing_block(c.window_model, link::kListingChunkSize, block);
    block.set_command(link::CMD_LISTING);
    const auto half = c.window_model.listing.half(Half::kLeft);
    return {half.begin(), half.begin() + length};
  }
  std::vector<uint8_t> tree() {
    link::TreeBuffer t{};
    if (!c.cable_link.handlers.read_tree || !c.cable_link.handlers.read_tree(true, t)) {
      std::fprintf(stderr, "no tree of the fuzzed drive\n");
      std::exit(1);
    }
    return {t.begin(), t.end()};
  }
};

link::CommandBlock command(uint8_t code) {
  link::CommandBlock b;
  b.set_command(code);
  return b;
}

link::CommandBlock with_path(uint8_t code, size_t at, std::string_view path) {
  link::CommandBlock b = command(code);
  link::put_field_text(b.arguments(), at, link::kPathFieldSize, path);
  return b;
}

link::CommandBlock with_value(uint8_t code, uint8_t value) {
  link::CommandBlock b = command(code);
  b.arguments()[link::value_args::kValue] = value;
  return b;
}

link::CommandBlock offer(uint8_t role) {
  link::CommandBlock b;
  link::encode_offer(b, {link::kExtensionVersion, role, link::kFeaturesSpoken});
  return b;
}

link::CommandBlock step(const link::StepBlock& s, uint8_t command = link::kStepCommand) {
  link::CommandBlock b;
  link::put_step(b, command, s);
  return b;
}

Burst checked(const link::CommandBlock& b) {
  return fuzz::block_burst(BurstKind::kCheckedBlock, b);
}
Burst documented(const link::CommandBlock& b) { return fuzz::block_burst(BurstKind::kBlock, b); }

// A copy of one new file to this computer, every file checked end to end:
// the batch start (checked, with the mark), its work list (and, with
// `names`, the host names table after it; with `resume`, the two resume
// steps before the file's data), then for the file a step, its
// data (as `data_kind`) and the check step, the closing step and the end
// block.
Input files_copy(std::string_view kData, BurstKind data_kind,
                 const commands::BatchHostNames* names = nullptr, bool resume = false) {
  commands::WorkList list;
  list.reset("", 0x10);
  commands::WorkEntry e;
  e.attr = platform::kAttrArchive;
  e.time = 12 << 11;
  e.date = static_cast<uint16_t>((2024 - 1980) << 9 | 1 << 5 | 1);
  e.size = kData.size();
  e.name = "NEW.TXT";
  list.append(e);

  Input in;
  in.flags = flag::kSubsystems | flag::kRightListing;
  in.ext_flags = ext_flag::kPeerSpeaks | ext_flag::kBlockOnLine | ext_flag::kCheckedBlock;
  in.block = step({static_cast<uint16_t>(list.length()), link::kStepContinue, 0}, link::CMD_FILES);
  in.block.bytes[link::step_offset::kFileCheck] = link::kFileCheckMark;
  const auto bytes = list.bytes();
  in.line.push_back({BurstKind::kCheckedData, {bytes.begin(), bytes.end()}});
  if (names) {
    const std::vector<uint8_t> table = link::encode_host_names(*names);
    in.block.bytes[link::step_offset::kHostNames] = link::kHostNamesMark;
    put_u32le(in.block.bytes, link::step_offset::kHostNamesLength,
              static_cast<uint32_t>(table.size()));
    in.line.push_back({BurstKind::kCheckedData, table});
  }
  if (resume) {
    // What is kept of the file, then the offset the pieces start at.
    in.block.bytes[link::step_offset::kResume] = link::kResumeMark;
    in.line.push_back(checked(step({0, link::kStepResumeAsk, 0})));
    in.line.push_back(checked(step({0, link::kStepResumeFrom, 0})));
  }
  in.line.push_back(checked(step({static_cast<uint16_t>(kData.size()), link::kStepContinue, 0})));
  in.line.push_back({data_kind, {kData.begin(), kData.end()}});
  link::CommandBlock check = step({0, link::kStepCheck, 0});
  link::Crc32c crc;
  crc.update(std::span(reinterpret_cast<const uint8_t*>(kData.data()), kData.size()));
  put_u32le(check.bytes, link::step_offset::kFileCheck, crc.value());
  in.line.push_back(checked(check));
  in.line.push_back(checked(step({0, link::kStepContinue, 0})));
  link::CommandBlock end = step({0, link::kStepEnd, 0});
  commands::CopyCounters counters;
  counters.files_copied = 1;
  counters.bytes_copied = kData.size();
  commands::encode_copy_counters(
      counters, std::span<uint8_t>(end.bytes).subspan(link::step_offset::kCopyCounters,
                                                      commands::kCopyCountersSize));
  in.line.push_back(checked(end));
  return in;
}

std::vector<std::pair<std::string, Input>> seeds() {
  Peer peer;
  std::vector<std::pair<std::string, Input>> out;
  auto add = [&](std::string name, uint8_t flags, uint8_t ext_flags, link::CommandBlock block,
                 std::vector<Burst> line = {}) {
    out.emplace_back(std::move(name), Input{flags, ext_flags, block, std::move(line)});
  };
  constexpr uint8_t kLinked = flag::kRightListing;
  constexpr uint8_t kAll = flag::kRightListing | flag::kSubsystems;

  {
    link::CommandBlock b = command(link::CMD_CURSOR);
    b.arguments()[link::cursor_args::kWindowFlag] = link::window_flag_for_peer(false);
    windows::WindowState s = peer.c.window_model.left_state;
    s.cursor_index = 2;
    s.page_row = 2;
    windows::encode_window_state(s, b.arguments().subspan(link::cursor_args::kState));
    add("00-cursor", kLinked, 0, b);
  }
  {
    link::CommandBlock b;
    const std::vector<uint8_t> listing = peer.listing(b);
    add("01-listing", 0, 0, b, {{BurstKind::kData, listing}});
    add("01-listing-checked", 0, 0, b, {{BurstKind::kCheckedData, listing}});
    add("01-listing-checked-damaged", 0, 0, b, {{BurstKind::kDamagedData, listing}});
    // The sender missed the done reply and asks for the same block again.
    std::vector<uint8_t> again{link::kCheckedDataRequest};
    again.resize(link::kRequestFrameSize);
    put_u16le(again, 1, 1);  // the line's first checked data block
    put_u16le(again, 3, static_cast<uint16_t>(listing.size()));
    put_u32le(again, 5, link::crc32(std::span<const uint8_t>(again).first(5)));
    add("01-listing-checked-asked-again", 0, 0, b,
        {{BurstKind::kCheckedData, listing}, {BurstKind::kRaw, again}});
  }
  add("02-hold", kLinked, 0, command(link::CMD_HOLD));
  add("03-release", kLinked | flag::kHeld, 0, command(link::CMD_RELEASE));
  add("04-leave", kLinked, 0, command(link::CMD_LEAVE));
  add("05-log", kLinked, 0, with_path(link::CMD_LOG, link::log_args::kPath, "C:\\SUB"));
  add("05-log-checked-reply", kLinked, ext_flag::kPeerSpeaks,
      with_path(link::CMD_LOG, link::log_args::kPath, "C:\\SUB"));
  add("06-tree", kAll, ext_flag::kPeerSpeaks, with_value(link::CMD_TREE, 1));
  {
    link::CommandBlock b = command(link::CMD_DIRECTORY);
    put_text(b.arguments(), link::directory_args::kPath, link::directory_args::kPathSize,
             "C:\\NEWDIR");
    add("07-directory", kLinked, 0, b);
  }
  const std::vector<uint8_t> tree = peer.tree();
  add("08-tree-data", kAll, 0, command(link::CMD_TREE_DATA), {{BurstKind::kData, tree}});
  {
    link::CommandBlock b = with_path(link::CMD_ERASE, link::erase_args::kPath, "C:\\B.DOC");
    put_u16le(b.arguments(), link::erase_args::kPosition, peer.left_position("B.DOC"));
    add("09-erase", kLinked, 0, b,
        {documented(with_path(link::CMD_REPORT_ERASED, link::report_args::kPath, "C:\\B.DOC")),
         documented(command(link::CMD_RELEASE))});
  }
  {
    link::CommandBlock b = command(link::CMD_RENAME);
    link::put_field_text(b.arguments(), link::rename_args::kName, link::kNameFieldSize, "NEW.TXT");
    add("0a-rename", kLinked, 0, b);
  }
  out.emplace_back("0b-files-checked",
                   files_copy("hello, other computer", BurstKind::kCheckedData));
  {
    // Long enough for the chunk size to halve after the damaged chunk and
    // grow again.
    std::string text;
    for (int line = 0; text.size() < 3000; ++line) text += "line " + std::to_string(line) + "\r\n";
    out.emplace_back("0b-files-checked-damaged", files_copy(text, BurstKind::kDamagedData));
  }
  {
    // Between two Corvanes: the file's host name, mode and time; and a name
    // that would leave the directory.
    commands::BatchHostNames names;
    names.carried = true;
    names.entries.push_back(
        {commands::CarriedState::kNamed, {"My Holiday Photos 2025.jpeg", 0640, 1700000001, 5}});
    out.emplace_back("0b-files-named", files_copy("named", BurstKind::kCheckedData, &names));
    out.emplace_back("0b-files-resume", files_copy("named", BurstKind::kCheckedData, &names, true));
    names.entries[0].meta.name = "../evil.txt";
    out.emplace_back("0b-files-named-hostile",
                     files_copy("named", BurstKind::kCheckedData, &names));
  }
  {
    link::CommandBlock b = command(link::CMD_COPY);
    b.arguments()[link::copy_args::kKind] = 1;  // the entry under the cursor
    add("0c-copy", kAll, ext_flag::kPeerSpeaks, b);
    b.set_command(link::CMD_COPY_ALT);
    b.arguments()[link::copy_args::kKind] = 3;  // Wildcopy
    link::put_field_text(b.arguments(), link::copy_args::kSpec1, link::copy_args::kSpecSize,
                         "*.TXT");
    add("0d-copy-alt", kAll, ext_flag::kPeerSpeaks, b);
  }
  {
    link::CommandBlock b = command(link::CMD_TAG);
    put_u16le(b.arguments(), link::tag_args::kPosition, peer.left_position("A.TXT"));
    add("0e-tag", kLinked, 0, b);
  }
  {
    link::CommandBlock b = command(link::CMD_GROUP_TAG);
    const auto args = b.arguments();
    args[link::group_tag_args::kTagValue] = windows::kTagTagged;
    args[link::group_tag_args::kMode] = 'F';
    const std::string list = windows::build_spec_list("*.TXT");
    put_text(args, link::group_tag_args::kList, link::group_tag_args::kListSize, list);
    add("0f-group-tag", kLinked, 0, b);
  }
  add("10-tag-directories", kLinked, 0, command(link::CMD_TAG_DIRECTORIES));
  {
    link::CommandBlock b = command(link::CMD_SETTINGS);
    records::SettingsRecord s = peer.c.settings.live;
    s.sort_descending = records::kYes;
    s.show_hidden = records::kNo;
    link::encode_settings_message(s, b.arguments());
    add("11-settings", kLinked, 0, b);
  }
  {
    link::CommandBlock b;
    viewer::encode_view_request(b.bytes, "A.TXT", 0);
    add("12-view", kAll, ext_flag::kPeerSpeaks, b);
  }
  add("13-again-tag", kLinked, 0, command(link::CMD_AGAIN_TAG));
  add("14-send-listing", kLinked, 0, command(link::CMD_SEND_LISTING));
  add("15-batch-hold", kLinked, 0, with_value(link::CMD_BATCH_HOLD, 1));
  add("16-report-logged", kLinked | flag::kReport | flag::kSubsystems, 0,
      with_path(link::CMD_REPORT_LOGGED, link::report_args::kPath, "C:\\SUB"));
  add("17-report-erased", kLinked | flag::kReport | flag::kSubsystems, 0,
      with_path(link::CMD_REPORT_ERASED, link::report_args::kPath, "C:\\B.DOC"));
  add("18-pending", kLinked, 0, with_value(link::CMD_PENDING, records::kPendingCopyFirst));
  add("19-proceed", kAll, ext_flag::kPeerSpeaks,
      with_value(link::CMD_PROCEED, records::kPendingTagErase));
  {
    link::CommandBlock b = command(link::CMD_PATH_FILE);
    link::encode_path_file_request(b.arguments(), false, "PATHS.TXT");
    add("1a-path-file", kAll, 0, b);
  }
  {
    // An Import asks for A.TXT: this computer sends it (checked, with the
    // whole-file check) and the next command ends the Import.
    link::CommandBlock b = command(link::CMD_PATH_ENTRY);
    link::encode_path_entry_request(b.arguments(), "C:\\A.TXT");
    commands::WorkList returned;  // the sender's list with every decision "copy"
    returned.reset();
    commands::WorkEntry e;
    e.name = "A.TXT";
    returned.append(e);
    const auto list = returned.bytes();
    const Burst go_on = checked(step({0, link::kStepContinue, 0}));
    add("1b-path-entry", kAll, ext_flag::kPeerSpeaks, b,
        {{BurstKind::kCheckedData, {list.begin(), list.end()}},
         go_on,
         go_on,
         go_on,
         checked(command(link::CMD_RELEASE))});
  }
  add("1c-store-tree", kAll, 0, command(link::CMD_STORE_TREE), {{BurstKind::kData, tree}});
  add("1d-offer", kLinked, 0, offer(link::kOfferRole));
  add("1d-answer", kLinked, 0, offer(link::kAnswerRole));

  // The checked frames.
  add("1d-offer-on-line-checked", kLinked, ext_flag::kBlockOnLine | ext_flag::kCheckedBlock,
      offer(link::kOfferRole));
  add("1d-offer-on-line", kLinked, ext_flag::kBlockOnLine, offer(link::kOfferRole));
  add("1d-offer-not-allowed", kLinked,
      ext_flag::kBlockOnLine | ext_flag::kCheckedBlock | ext_flag::kNoExtensions,
      offer(link::kOfferRole));
  // A block sent again with its sequence number is acknowledged and dropped.
  add("02-hold-checked-sent-again", kLinked, ext_flag::kBlockOnLine | ext_flag::kCheckedBlock,
      command(link::CMD_HOLD),
      {fuzz::block_burst(BurstKind::kBlockAgain, command(link::CMD_HOLD)),
       checked(command(link::CMD_RELEASE))});
  add("09-erase-checked", kLinked,
      ext_flag::kPeerSpeaks | ext_flag::kBlockOnLine | ext_flag::kCheckedBlock,
      [&] {
        link::CommandBlock b = with_path(link::CMD_ERASE, link::erase_args::kPath, "C:\\A.TXT");
        put_u16le(b.arguments(), link::erase_args::kPosition, peer.left_position("A.TXT"));
        return b;
      }(),
      {checked(command(link::CMD_RELEASE))});
  add("1c-store-tree-checked", kAll, ext_flag::kBlockOnLine | ext_flag::kCheckedBlock,
      command(link::CMD_STORE_TREE), {{BurstKind::kCheckedData, tree}});
  // What this computer sends, to a picky other computer: the tree in checked
  // chunks of 64 bytes, the first one asked for twice; the listing in the
  // documented framing, its first chunk sent again.
  add("06-tree-picky", kAll, ext_flag::kPeerSpeaks | ext_flag::kPicky,
      with_value(link::CMD_TREE, 1));
  add("14-send-listing-picky", kLinked, ext_flag::kPicky, command(link::CMD_SEND_LISTING));
  // The other computer sends a block while this one sends its own: it is
  // kept and taken next; with a bad CRC it is refused and this side backs off.
  add("03-release-collision", kLinked | flag::kHeld, ext_flag::kPeerSpeaks,
      command(link::CMD_SEND_LISTING),
      {fuzz::block_burst(BurstKind::kCollidingBlock, command(link::CMD_RELEASE))});
  {
    Burst bad = fuzz::block_burst(BurstKind::kCollidingBlock, command(link::CMD_RELEASE));
    bad.bytes.resize(link::kCommandBlockSize + 2 + link::kBlockTrailerSize, 0);  // sum, seq, CRC 0
    add("03-release-collision-damaged", kLinked | flag::kHeld, ext_flag::kPeerSpeaks,
        command(link::CMD_SEND_LISTING), {bad});
    bad.kind = BurstKind::kCheckedBlock;
    add("03-release-checked-damaged", kLinked | flag::kHeld, 0, command(link::CMD_SEND_LISTING),
        {bad});
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 64;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  for (const auto& [name, input] : seeds()) {
    const std::vector<uint8_t> bytes = input.bytes();
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  return 0;
}
