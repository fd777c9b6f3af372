#pragma once
// The remote installer's texts: what it draws, what it types into the other
// computer's console and its messages. A text drawn at a fixed place carries
// its row and column. "\a" beeps, "\r\n" starts a new line at the left margin
// (column 2 on this screen); "^{" and "^}" switch the highlight on and off.
// A '#' in the COM texts stands for the other computer's COM digit.

#include <array>
#include <string_view>

namespace crv::install {

struct PlacedText {
  int row;
  int col;
  std::string_view text;
};

namespace install_text {

inline constexpr int kMargin = 2;
inline constexpr char kComDigitMark = '#';

// Screen layout.
inline constexpr int kBoxBottomRow = 23;
inline constexpr int kDividerRow = 15;
inline constexpr int kWorkTop = 16;
inline constexpr int kWorkBottom = 22;
inline constexpr int kWorkLeft = 1;
inline constexpr int kWorkRight = 78;
inline constexpr int kLabelRow = 15;
inline constexpr int kLocalLabelCol = 18;
inline constexpr int kRemoteLabelCol = 33;
inline constexpr int kBaudLabelCol = 49;
inline constexpr int kMessageRow = 17;
inline constexpr int kRebootRow = 18;
inline constexpr int kStatusRow = 19;
inline constexpr int kBarCol = 20;
inline constexpr int kBarCells = 51;
inline constexpr int kPercentRow = 17;
inline constexpr int kScaleRow = 18;
inline constexpr int kScaleCol = 19;
inline constexpr int kBootstrapBarRow = 19;
inline constexpr int kProgramBarRow = 20;

inline constexpr uint8_t kBarEmpty = 0xDD;
inline constexpr uint8_t kBarFull = 0xDB;
inline constexpr uint8_t kLine = 0xC4;
inline constexpr uint8_t kScaleStart = 0xC3;
inline constexpr uint8_t kScaleMark = 0xC5;
inline constexpr uint8_t kScaleEnd = 0xB4;
inline constexpr int kScaleGroup = 12;
inline constexpr int kInstructionRuleLength = 37;
inline constexpr int kErrorRuleLength = 63;

// Instructions 1 and 2, from row 2; the port digit follows the last line.
inline constexpr int kInstructionsRow = 2;
inline constexpr std::string_view kInstructionsHead =
    "^{Instructions for using Remote Install:^}\r\n";
inline constexpr std::string_view kInstructions12 =
    "1)  Connect CRV cable between this computer (LOCAL) and REMOTE computer.\r\n"
    "    (Remote install will only work with the Corvane III 6-head cable)\r\n"
    "2)  What COM port is the REMOTE computer using? (1-4) ";
inline constexpr char kDefaultComDigit = '1';
// Instructions 3 and 4, from the row after instruction 2.
inline constexpr std::string_view kInstructions34 =
    "3)  Type the following two lines on the REMOTE computer:\r\n"
    "    (The REMOTE computer will appear to freeze.  This is normal.)\r\n"
    "\r\n"
    "         ^{MODE COM#:2400,n,8,1,p\r\n"
    "         CTTY COM#^}\r\n"
    "\r\n"
    "4)  Press any key on this computer to begin transfer or [Esc] to abort.";

// The labels on the divider, each shown with a blank before and after it.
inline constexpr std::string_view kLocalLabel = "LOCAL: ";
inline constexpr std::string_view kRemoteLabel = "REMOTE: COM#";
inline constexpr std::string_view kBaudLabel = "BAUD:";
// By speed index 3-7 (9600 to 115200); the trial never goes lower.
inline constexpr std::array<std::string_view, 8> kBaudTexts = {
    "   1200", "   2400", "   4800", "  9600 ", "  19200", "  38400", "  57600", " 115200"};

inline constexpr PlacedText kContacting{19, 2, "Contacting REMOTE computer..."};
inline constexpr PlacedText kPercentText{kPercentRow, kScaleCol,
                                         "0%          25%          50%          75%         100%"};
inline constexpr PlacedText kSendingBootstrap{kBootstrapBarRow, 2, "Sending bootstrap "};
inline constexpr PlacedText kSendingProgram{kProgramBarRow, 2, "Sending CRV.EXE   "};
inline constexpr PlacedText kPrematureEnd{17, 2, "Premature end of file encountered."};
inline constexpr PlacedText kFoundOnRemote{19, 2,
                                           "Corvane found on REMOTE computer, CRV.EXE not sent."};
inline constexpr PlacedText kRunning{19, 2, "Corvane on REMOTE computer and running..."};
inline constexpr PlacedText kPressAnyKey{23, 22, " Press any key to return to Corvane "};
inline constexpr std::string_view kParallelMode =
    "Cannot copy Corvane while in Parallel Transfer Mode...";

// What is typed into the other computer's console.
inline constexpr std::string_view kFirstContact = "A";
inline constexpr std::string_view kCopyCommand = "COPY COM# JUG0A13.COM\r";
inline constexpr std::string_view kRunBootstrap = "JUG0A13\r";
inline constexpr std::string_view kRunBatch = "JUG0A13L.BAT\r";
inline constexpr std::string_view kConsoleBack = "CTTY CON\r";

// What the bootstrap is told to leave behind.
inline constexpr std::string_view kBatchText = "ECHO OFF\r\nCTTY CON\r\nCRV.EXE";
inline constexpr std::string_view kProgramName = "CRV.EXE";

// The messages, shown from row 17 (the reboot message from row 18). '@'
// stands for a rule of 0xC4 lines; '%' for the room the file needs.
inline constexpr char kRuleMark = '@';
inline constexpr char kRoomMark = '%';
inline constexpr std::string_view kProgramNotFound =
    "\a\a\r\nError: CRV.EXE not found.  Log to directory containing CRV.EXE\r\n"
    "       and try again. ";
inline constexpr std::string_view kCannotConnect =
    "\a\a    Corvane cannot connect.  Check for the following and try again:\r\n"
    "    @\r\n"
    "    REMOTE commands typed incorrectly or MODE.COM not found.  COM\r\n"
    "    ports incorrectly specified in LOCAL Options Menu or in instruction\r\n"
    "    2 above.  Have you connected the cable supplied with CRV?";
inline constexpr std::string_view kDiskError =
    "\a\a\r\nError: REMOTE disk drive error has occurred.  Please correct\r\n"
    "       and try again.";
inline constexpr std::string_view kNotResponding =
    "\a\a\r\nError: REMOTE computer not responding...           \r\n"
    "       Transfer aborted.";
inline constexpr std::string_view kWrongPort = "\a\a\r\nError: REMOTE COM# not correct.";
inline constexpr std::string_view kNoRoom =
    "\a\a\r\nError: There must be at least % bytes free on REMOTE disk.";
inline constexpr std::string_view kReboot =
    "\a\a\r\nError: REMOTE COM port not correct.  Please Reboot REMOTE computer.";
inline constexpr std::string_view kCannotContinue =
    "\a\a    Corvane cannot continue.  One of the following may be the cause:\r\n"
    "    @\r\n"
    "    REMOTE computer's disk may be bad or write-protected.\r\n"
    "    The LOCAL computer is connected to a MODEM instead of the CRV cable.\r\n"
    "    Correct and reboot REMOTE computer if necessary.";
// Our program file can outgrow the bootstrap's seven size digits.
inline constexpr std::string_view kProgramTooLarge =
    "\a\a\r\nError: CRV.EXE is too large to send (more than 9999999 bytes).";

}  // namespace install_text
}  // namespace crv::install
