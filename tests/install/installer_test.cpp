// The remote installer against a simulated DOS console on the emulated
// cable, with a model of the bootstrap behind JUG0A13.

#include "install/installer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "install/boot_line.h"
#include "install/bootstrap_image.h"
#include "install/installer_texts.h"
#include "installer_rig.h"
#include "shell/main_screen.h"
#include "ui/tables/handler_ids.h"
#include "windows/listing_buffer.h"

namespace crv::install {
namespace {

namespace t = install_text;
using platform::keys::kEnter;
using platform::keys::kEsc;
using testing::ConsoleSetup;
using testing::InstallerRig;
using testing::key;
using testing::ModelSetup;
using testing::RigOptions;

// CTTY CON comes before the program, so the console has left the port when CRV.EXE starts. The
// last line has no CR LF, and the file on the other computer is compared byte for byte.
const std::string kBatch = "ECHO OFF\r\nCTTY CON\r\nCRV.EXE";
const std::string kCopy1 = "COPY COM1 JUG0A13.COM";

// ---- Complete installs ----

struct SpeedCase {
  const char* name;
  ModelSetup model;
  // Speed index both sides must end up with, not a baud rate.
  uint8_t agreed;
  const char* baud_label;
};

class InstallsAtSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(InstallsAtSpeed, CrvExeArrivesWithItsSettingsAdjustedAndStarts) {
  const SpeedCase& c = GetParam();
  InstallerRig rig;
  auto model = std::make_shared<testing::BootstrapModel>(c.model);
  ConsoleSetup setup;
  setup.bootstrap = testing::model_runner(model);
  rig.start_console(setup);

  // The 1 answers the port question and the space begins the transfer. The x is a spare that a
  // successful install must leave unread.
  EXPECT_TRUE(rig.install({key('1'), key(' '), key('x')}));

  // install() has stopped the console thread by now, so both records are final.
  const testing::ModelRecord m = model->record();
  const testing::ConsoleRecord r = rig.console->record();
  // The image as the installer patched it for this file and this link.
  EXPECT_TRUE(m.image_intact);
  EXPECT_EQ(m.size_text, "40000");
  EXPECT_EQ(m.chunk_size, 800);
  EXPECT_EQ(m.wanted_speed, kSpeed115200);
  EXPECT_EQ(m.com_index, 0);
  EXPECT_EQ(m.batch_text, kBatch);
  EXPECT_EQ(m.program_name, "CRV.EXE");
  EXPECT_EQ(m.agreed_speed, c.agreed);
  // The default program is larger than one block, so the step from one block to the next is
  // covered too.
  EXPECT_EQ(m.blocks, 2);
  EXPECT_TRUE(m.sent_done);

  // Ports count from 0 in the settings, so 0 stands for COM1.
  testing::expect_sent_program(rig, 0, c.agreed);
  EXPECT_EQ(testing::file_bytes(rig.remote_file("JUG0A13L.BAT")),
            std::vector<uint8_t>(kBatch.begin(), kBatch.end()));
  // The bootstrap deletes its own file once it has read its fields.
  EXPECT_FALSE(std::filesystem::exists(rig.remote_file("JUG0A13.COM")));
  // The same COPY is typed twice: first to find out whether the port answers as the console, then
  // to carry the image.
  EXPECT_EQ(r.commands, (std::vector<std::string>{kCopy1, kCopy1, "JUG0A13", "JUG0A13L.BAT"}));
  EXPECT_EQ(r.copies, 2);  // the empty test copy and the bootstrap
  EXPECT_TRUE(r.console_returned);
  EXPECT_TRUE(r.program_started);

  // Both computers use the agreed speed from now on.
  EXPECT_EQ(rig.computer.settings.live.baud_index, c.agreed);
  EXPECT_EQ(rig.computer.port.baud_index, c.agreed);
  // The screen went through its phases and ended without asking for a key.
  const testing::RecordingDisplay& d = rig.display;
  EXPECT_TRUE(d.showed(15, 18, " LOCAL: COM1 "));
  EXPECT_TRUE(d.showed(15, 33, " REMOTE: COM1 "));
  EXPECT_TRUE(d.showed(15, 49, c.baud_label));
  EXPECT_TRUE(d.showed(19, 2, "Contacting REMOTE computer..."));
  // The display keeps each state it was shown, so a full bar of 51 cells is found even though
  // later screens replaced it.
  EXPECT_TRUE(d.showed(19, 2, "Sending bootstrap " + std::string(51, '\xDB')));
  EXPECT_TRUE(d.showed(20, 2, "Sending CRV.EXE   " + std::string(51, '\xDB')));
  EXPECT_TRUE(d.showed(19, 2, "Corvane on REMOTE computer and running..."));
  // Only the x is left, which shows that nothing waited for a key at the end.
  EXPECT_EQ(rig.keyboard.pending(), 1u);
  EXPECT_EQ(testing::RecordingDisplay::text(rig.screen, 0, 0, 15), shell::kTitle);
}

// The start is always index 7. The first case keeps it, the second is lowered to 57600 before the
// trial, and the third hears nothing at 7 and 6 and settles on 5. The labels pad the speed to six
// places, hence the two spaces before 57600.
INSTANTIATE_TEST_SUITE_P(
    Installer, InstallsAtSpeed,
    ::testing::Values(
        SpeedCase{"At115200", {}, kSpeed115200, " BAUD: 115200 "},
        SpeedCase{"LoweredTo57600", {.divisor_one_fails = true}, kSpeed57600, " BAUD:  57600 "},
        SpeedCase{"PairThatStopsAt38400", {.fastest_speed = 5}, 5, " BAUD:  38400 "}),
    [](const ::testing::TestParamInfo<SpeedCase>& i) { return std::string(i.param.name); });

TEST(Installer, ProgramOnTheOtherPathIsNotSentButStarted) {
  InstallerRig rig;
  // The flag is needed twice: the model uses it to answer that the program is present, and the
  // console uses it to decide whether the batch file can start it.
  auto model = std::make_shared<testing::BootstrapModel>(ModelSetup{.program_on_path = true});
  ConsoleSetup setup;
  // The same 10000 bytes make the NoRoomForCrvExe case fail; here the room check is passed over
  // because the program was found.
  setup.disk_free = 10000;  // too little for CRV.EXE
  setup.program_on_path = true;
  setup.bootstrap = testing::model_runner(model);
  rig.start_console(setup);

  EXPECT_TRUE(rig.install({key('1'), key(' '), key('x')}));
  const testing::ConsoleRecord r = rig.console->record();
  EXPECT_FALSE(std::filesystem::exists(rig.remote_file("CRV.EXE")));
  EXPECT_TRUE(std::filesystem::exists(rig.remote_file("JUG0A13L.BAT")));
  EXPECT_TRUE(r.program_started);
  EXPECT_TRUE(r.console_returned);
  EXPECT_TRUE(rig.display.showed(19, 2, "Corvane found on REMOTE computer, CRV.EXE not sent."));
  // This looks through all kept screens, so the line must not have appeared even for a moment.
  EXPECT_FALSE(rig.display.showed(20, 2, "Sending CRV.EXE"));
  EXPECT_TRUE(rig.display.showed(19, 2, "Corvane on REMOTE computer and running..."));
  EXPECT_EQ(rig.keyboard.pending(), 1u);
}

// ---- Failures ----

struct FailureCase {
  const char* name;
  bool with_program = true;
  char port_key = '1';
  uint32_t console_baud = 2400;
  uint64_t disk_free = 100'000'000;
  bool modem = false;
  ModelSetup model{};
  int row = 18;  // where the message's first line shows
  // Has no default, so each case must name it. The second line may stay null and is then not
  // compared.
  const char* first_line;
  const char* second_line = nullptr;
  bool console_back = true;  // "CTTY CON" reached DOS
};

class InstallFails : public ::testing::TestWithParam<FailureCase> {};

TEST_P(InstallFails, ShowsItsMessageGivesTheConsoleBackAndWaitsForAKey) {
  const FailureCase& c = GetParam();
  RigOptions o;
  o.with_program = c.with_program;
  InstallerRig rig(o);
  auto model = std::make_shared<testing::BootstrapModel>(c.model);
  ConsoleSetup setup;
  setup.console_baud = c.console_baud;
  setup.disk_free = c.disk_free;
  setup.modem = c.modem;
  setup.bootstrap = testing::model_runner(model);
  rig.start_console(setup);
  // Taken before the install, to show afterwards that a failed one leaves the speed as it was.
  const uint8_t baud_before = rig.computer.settings.live.baud_index;

  // Here the x is the key that dismisses the message, so nothing may be left in the keyboard.
  EXPECT_TRUE(rig.install({key(c.port_key), key(' '), key('x')}));

  const testing::RecordingDisplay& d = rig.display;
  // The second line and the colour are checked on this same kept screen, not on whichever came
  // last.
  const platform::TextScreen* s = d.first_with(c.row, 2, c.first_line);
  ASSERT_TRUE(s) << "message not shown";
  if (c.second_line) {
    // Only as many characters as the case gives are compared, so a case can name just the start of
    // a long line.
    EXPECT_EQ(testing::RecordingDisplay::text(*s, c.row + 1, 2, std::strlen(c.second_line)),
              c.second_line);
  }
  EXPECT_EQ(s->cell(c.row, 2).attr, 0x0F) << "messages are highlighted";
  EXPECT_GE(d.beeps, 2);
  EXPECT_TRUE(d.showed(23, 22, " Press any key to return to Corvane "));
  EXPECT_EQ(rig.keyboard.pending(), 0u) << "the key after the message was not read";
  EXPECT_EQ(rig.console->record().console_returned, c.console_back);
  EXPECT_FALSE(std::filesystem::exists(rig.remote_file("CRV.EXE")));
  // Nothing stays changed on this computer; the line is back at its speed.
  EXPECT_EQ(rig.computer.settings.live.baud_index, baud_before);
  EXPECT_EQ(rig.computer.port.baud_index, baud_before);
  // The cast gives access to the speed the emulated line really runs at. It is null for another
  // kind of device, so that is asserted before use. The live index 7 means 115200.
  auto* line = dynamic_cast<platform::EmulatedSerial*>(rig.computer.port.serial());
  ASSERT_TRUE(line);
  EXPECT_EQ(line->speed(), 115200u) << "the line was left at the console speed";
  EXPECT_EQ(testing::RecordingDisplay::text(rig.screen, 0, 0, 15), shell::kTitle);
}

// The two disk cases fail at different steps. With 1000 bytes free the COPY of the 1730-byte image
// is refused. With 10000 the image fits and leaves 8270, and the bootstrap then reports no room,
// as it wants 40000 + 2000. Both show the same total of 43730. In the port cases COM3 does not
// exist and brings up the DOS question, while COM2 exists but stays silent, so that COPY never
// ends.
INSTANTIATE_TEST_SUITE_P(
    Installer, InstallFails,
    ::testing::Values(
        FailureCase{.name = "ProgramNotFound",
                    .with_program = false,
                    .first_line = "Error: CRV.EXE not found.  Log to directory containing CRV.EXE",
                    .second_line = "       and try again. "},
        // The other computer's port was set to another speed: no echo.
        FailureCase{
            .name = "CannotConnect",
            .console_baud = 9600,
            .row = 17,
            .first_line = "    Corvane cannot connect.  Check for the following and try again:",
            .second_line = "    \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
                           "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
                           "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
                           "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
                           "\xC4\xC4\xC4 ",
            .console_back = false},
        FailureCase{.name = "NotResponding",
                    .model = {.never_starts = true},
                    .first_line = "Error: REMOTE computer not responding...           ",
                    .second_line = "       Transfer aborted."},
        FailureCase{.name = "WrongPort",
                    .port_key = '3',  // this machine has COM1 and COM2 only
                    .first_line = "Error: REMOTE COM3 not correct."},
        FailureCase{.name = "NoRoomForTheBootstrap",
                    .disk_free = 1000,
                    .first_line = "Error: There must be at least 43730 bytes free on REMOTE disk."},
        FailureCase{.name = "NoRoomForCrvExe",
                    .disk_free = 10000,
                    .first_line = "Error: There must be at least 43730 bytes free on REMOTE disk."},
        // COM2 is there but is not the console: the COPY waits for ever.
        FailureCase{
            .name = "Reboot",
            .port_key = '2',
            .row = 19,
            .first_line = "Error: REMOTE COM port not correct.  Please Reboot REMOTE computer.",
            .console_back = false},
        // Echoes come back, but no DOS ever answers the COPY.
        FailureCase{
            .name = "ModemInsteadOfTheCable",
            .modem = true,
            .row = 17,
            .first_line = "    Corvane cannot continue.  One of the following may be the cause:",
            .second_line = "    \xC4\xC4\xC4",
            .console_back = false}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

// ---- When F10 does nothing, and the way out ----

TEST(Installer, EscAtEitherQuestionLeavesWithoutTyping) {
  for (std::vector<platform::BiosKey> keys : {std::vector<platform::BiosKey>{key('z'), kEsc},
                                              std::vector<platform::BiosKey>{kEnter, kEsc}}) {
    InstallerRig rig;
    ConsoleSetup setup;
    rig.start_console(setup);
    EXPECT_TRUE(rig.install(keys));
    EXPECT_TRUE(rig.console->record().commands.empty());
    EXPECT_EQ(rig.keyboard.pending(), 0u);
    EXPECT_TRUE(rig.display.showed(6, 56, "1"));
    EXPECT_EQ(testing::RecordingDisplay::text(rig.screen, 0, 0, 15), shell::kTitle);
  }
}

TEST(Installer, ChosenDigitAppearsInTheInstructions) {
  InstallerRig rig;
  ConsoleSetup setup;
  rig.start_console(setup);
  EXPECT_TRUE(rig.install({key('4'), kEsc}));
  const testing::RecordingDisplay& d = rig.display;
  EXPECT_TRUE(d.showed(2, 2, "Instructions for using Remote Install:"));
  EXPECT_TRUE(d.showed(3, 2, std::string(37, '\xC4')));
  EXPECT_TRUE(d.showed(6, 2, "2)  What COM port is the REMOTE computer using? (1-4) 4"));
  EXPECT_TRUE(d.showed(10, 11, "MODE COM4:2400,n,8,1,p"));
  EXPECT_TRUE(d.showed(11, 11, "CTTY COM4"));
  EXPECT_TRUE(
      d.showed(13, 2, "4)  Press any key on this computer to begin transfer or [Esc] to abort."));
  EXPECT_TRUE(d.showed(15, 33, " REMOTE: COM4 "));
  const platform::TextScreen* s = d.first_with(15, 33, " REMOTE: COM4 ");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->cell(10, 11).attr, 0x0F);
  EXPECT_EQ(s->cell(15, 33).attr, 0x70);
  EXPECT_EQ(s->cell(0, 0).ch, 0xC9);
  EXPECT_EQ(s->cell(15, 0).ch, 0xCC);
}

TEST(Installer, ImageThatCannotTravelAsTextIsNotSent) {
  InstallerRig rig;
  // A damaged speed setting would put a carriage return into the image.
  rig.computer.settings.live.baud_index = 0x0D;
  ConsoleSetup setup;
  rig.start_console(setup);
  EXPECT_TRUE(rig.install({key('1'), key(' '), key('x')}));
  const platform::TextScreen* s =
      rig.display.first_with(17, 2, "Premature end of file encountered.");
  // The pointer is null when the message was never shown, so the test must stop here before
  // reading the cell.
  ASSERT_TRUE(s);
  EXPECT_EQ(s->cell(17, 2).attr, 0x0F);
  const testing::ConsoleRecord r = rig.console->record();
  // Only the empty test copy was typed before the image was turned down. There is no second COPY
  // and no JUG0A13, and the console is still handed back.
  EXPECT_EQ(r.commands, (std::vector<std::string>{kCopy1, "CTTY CON"}));
  EXPECT_TRUE(r.console_returned);
  EXPECT_EQ(rig.keyboard.pending(), 0u);
}

TEST(Installer, LocalLabelShowsAUserPortAddressAsStored) {
  RigOptions o;
  o.far_end.clear();
  InstallerRig rig(o);
  rig.computer.settings.live.port = 4;
  rig.computer.settings.port_address = {'0', '2', 'E', '8'};
  EXPECT_TRUE(rig.install({kEsc}));
  EXPECT_TRUE(rig.display.showed(15, 18, " LOCAL: 02E8 "));
}

TEST(Installer, DoesNothingWhileTheRightWindowHoldsAListing) {
  RigOptions o;
  o.far_end.clear();
  InstallerRig rig(o);
  // One marker in the right half is enough for the window to count as holding a listing.
  rig.computer.window_model.listing.put_marker(windows::Half::kRight, 0, 0);
  // Called directly, as neither keys nor a console are needed. The false result goes with an
  // untouched screen.
  EXPECT_FALSE(remote_install(rig.computer));
  EXPECT_TRUE(rig.display.shown.empty());
  EXPECT_EQ(rig.display.beeps, 0);
}

TEST(Installer, ParallelCableIsRefusedFirst) {
  RigOptions o;
  o.far_end.clear();
  InstallerRig rig(o);
  rig.computer.settings.live.port = 8;  // LPT1
  // Both reasons to refuse now hold. Without the parallel cable this listing would end the call
  // silently, so the message shows which check comes first.
  rig.computer.window_model.listing.put_marker(windows::Half::kRight, 0, 0);
  rig.keyboard.push(key(' '));  // ends the pause at once
  EXPECT_FALSE(remote_install(rig.computer));
  EXPECT_TRUE(rig.display.showed(23, 0, "Cannot copy Corvane while in Parallel Transfer Mode..."));
  EXPECT_EQ(rig.display.beeps, 1);
  // The key that cut the pause short must be used up, or the main screen would act on it.
  EXPECT_EQ(rig.keyboard.pending(), 0u);
  // The message is shown for the pause only; its row must be restored afterwards.
  EXPECT_NE(testing::RecordingDisplay::text(rig.screen, 23, 0, 6), "Cannot");
}

TEST(Installer, F10IsBoundAtStartUp) {
  RigOptions o;
  o.far_end.clear();
  InstallerRig rig(o);
  install_remote_installer(rig.computer);
  // The listing makes the handler return at once, so it can be called through its binding without
  // a console on the line.
  rig.computer.window_model.listing.put_marker(windows::Half::kRight, 0, 0);
  ui::HandlerBinding f10 = rig.computer.menus.handlers.binding(ui::HandlerId::kMainRemoteInstall);
  // An unbound handler would have no function to call, so the binding is asserted first.
  ASSERT_TRUE(f10);
  EXPECT_FALSE(f10.fn(f10.ctx));  // linked: nothing to do
  EXPECT_TRUE(rig.display.shown.empty());
}

}  // namespace
}  // namespace crv::install
