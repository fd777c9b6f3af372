/*
 * Supplies the help texts of four sequences, each a group of page literals followed by the array
 * that orders them. help_pages() picks the array by HelpSequence; View and ShowReport share
 * kViewHelpPages, which is also its result for a value that matches no case. The last entry of an
 * array closes the sequence, so new pages go before it. Descriptions start at column 15, 23 or 31
 * depending on the page or section, and only the number of tabs sets this.
 */
#pragma once
// The help pages of the Batch Edit, Ztree, Options, View and ShowReport
// screens. Page layout: see help_pages.h.

namespace crv::ui::tables {

// The six commands stand in the order of kBatchEditHelp to kBatchEditQuit in handler_ids.h. The
// limit of 8 characters for a batch name appears again under Next Batch in kBatchEditHelp4, so
// both texts have to change together.
inline constexpr char kBatchEditHelp1[] =
    "\t\t\t^{--COMMANDS IN BATCH EDIT SCREEN--^}\r\n"
    "\r\n"
    "^{Help^}\t\tShows these pages.\r\n"
    "\r\n"
    "^{LoadBatch^}\tLoads a batch file into the screen. Pick it from the list of\r\n"
    "\t\tbatch files (each shown with its comment) or type its name. When\r\n"
    "\t\tthe batch on the screen has unsaved changes, you are offered to\r\n"
    "\t\tsave it first.\r\n"
    "\r\n"
    "^{SaveBatch^}\tSaves the screen and the options under a batch name of up to 8\r\n"
    "\t\tcharacters; the extension CVB is added. An existing file is only\r\n"
    "\t\treplaced after you agree.\r\n"
    "\r\n"
    "^{Restore^}\tEmpties the fields of the screen, and separately brings back the\r\n"
    "\t\tfactory settings of the options; each is asked first.\r\n"
    "\r\n"
    "^{Options^}\tOpens the Options screen for the settings that are stored with\r\n"
    "\t\tthis batch and under which it runs.\r\n"
    "\r\n"
    "^{Quit^}\t\tGoes back to the main screen; changes not saved yet are offered\r\n"
    "\t\tfor saving. The batch's options stay in force. [Esc] also quits.\r\n";

// Two empty fields have different results: an empty Drive/path leaves the window where it is and
// its function still runs, while an empty Wildcopy list makes the window do nothing. Line breaks
// are set by hand, even inside [don't change], so edited text has to be broken again.
inline constexpr char kBatchEditHelp2[] =
    "\t\t\t ^{--ABOUT THE BATCH EDIT SCREEN--^}\r\n"
    "\r\n"
    "A batch file stores a job that runs without questions: for each window a\r\n"
    "directory and a function, the order of the two, what follows, and all options.\r\n"
    "\r\n"
    "^{Left Window^}\tThe job for this computer's own files. The left window always\r\n"
    "\t\tshows a directory of the computer that runs the batch.\r\n"
    "\r\n"
    "^{Right Window^}\tThe job for the right window: the other computer's files over\r\n"
    "\t\tthe cable, or a second local directory when Right Window is\r\n"
    "\t\tLocal in the batch's options.\r\n"
    "\r\n"
    "^{Drive/path^}\tThe directory the window is logged onto before its function\r\n"
    "\t\truns, for example C:\\REPORTS. Leave it empty (shown as [don't\r\n"
    "\t\tchange]) to keep the window where it is.\r\n"
    "\r\n"
    "^{Function^}\tWhat is done in the window: Wildcopy, Dircopy or Erase, with the\r\n"
    "\t\tfiles chosen by the two lists below it. A window whose Wildcopy\r\n"
    "\t\tlist is empty does nothing.\r\n";

// The Exclude list wins over the Wildcopy list in all three functions: with *.DOC in the first
// list and OLD*.* in the second, OLD1.DOC matches both and is left alone. Window to Start With has
// 20 characters, so its two tabs lead to 23 and 31, and its continuation lines need four tabs.
inline constexpr char kBatchEditHelp3[] =
    "\t\t       ^{--MORE ABOUT THE BATCH EDIT SCREEN--^}\r\n"
    "\r\n"
    "^{Wildcopy^}\tCopies the files that match the Wildcopy list and none of the\r\n"
    "\t\tExclude list to the other window, as the Wildcopy command does.\r\n"
    "\t\tThe lists hold names with * and ?, separated by blanks.\r\n"
    "\r\n"
    "^{Dircopy^}\tCopies the subdirectories of the window whose names match the\r\n"
    "\t\tWildcopy list and none of the Exclude list, each with all its\r\n"
    "\t\tcontents, to the other window.\r\n"
    "\r\n"
    "^{Erase^}\t\tErases the files of the window that match the Wildcopy list and\r\n"
    "\t\tnone of the Exclude list. Read-only files are not erased.\r\n"
    "\r\n"
    "^{Window to Start With^}\t\tWhich window does its function first: Left-\r\n"
    "\t\t\t\twindow or Right-window. The other window\r\n"
    "\t\t\t\tfollows.\r\n";

// When Batch Complete, 19 characters long, is past the stop at 15, so its single tab lands on 23
// and sets the text column of the page. Next Batch needs two tabs to get there (15, 23) and Tab
// needs three (7, 15, 23). Right has two meanings because a text field has no values to step
// through and starts the line editor instead.
inline constexpr char kBatchEditHelp4[] =
    "\t\t       ^{--MORE ABOUT THE BATCH EDIT SCREEN--^}\r\n"
    "\r\n"
    "^{When Batch Complete^}\tRemain-in-Corvane stays on the main screen, Quit-Corvane\r\n"
    "\t\t\tends the program, Run-next-batch starts the batch named\r\n"
    "\t\t\tin Next Batch.\r\n"
    "^{Next Batch^}\t\tThe batch file that follows this one (a name of up to 8\r\n"
    "\t\t\tcharacters).\r\n"
    "^{Batch Comment^}\t\tA note of up to 30 characters, shown beside the name in\r\n"
    "\t\t\tthe lists of batch files.\r\n"
    "\r\n"
    "\t\t     ^{--KEYS TO USE IN THE BATCH EDIT SCREEN--^}\r\n"
    "\r\n"
    "^{Up/Down Arrow^}\t\tMove to the previous or next field.\r\n"
    "^{Tab^}\t\t\tMoves to the first field of the next group.\r\n"
    "^{Shift-Tab^}\t\tMoves to the first field of the previous group.\r\n"
    "^{Right Arrow^}\t\tShows the next value of a choice; in a text field it\r\n"
    "\t\t\tstarts typing (Up or Down ends the typing and moves on).\r\n"
    "^{Enter^}\t\t\tRuns the highlighted command of the command line;\r\n"
    "\t\t\tSpacebar and Backspace move that highlight.\r\n";

// Batch edit screen.
inline constexpr const char* kBatchEditHelpPages[] = {kBatchEditHelp1, kBatchEditHelp2,
                                                      kBatchEditHelp3, kBatchEditHelp4, ""};

// The commands follow the order of kZtreeHelp to kZtreeQuit. Reread is needed because the tree is
// shown from a stored file: a directory made or removed elsewhere does not change that file. The
// name CORVANE.TRE is spelt out here and has to follow the code that writes it.
inline constexpr char kZtreeHelp1[] =
    "\t\t\t   ^{--COMMANDS IN ZTREE SCREEN--^}\r\n"
    "\r\n"
    "^{Help^}\t\tShows these pages.\r\n"
    "\r\n"
    "^{Log^}\t\tLogs the current window onto the directory under the cursor and\r\n"
    "\t\tgoes back to the main screen.\r\n"
    "\r\n"
    "^{ChangeDrive^}\tShows the tree of another drive: type its letter.\r\n"
    "\r\n"
    "^{Reread^}\t\tReads all directories of the drive again. The tree is kept in\r\n"
    "\t\tthe file CORVANE.TRE in the drive's root, so that it shows\r\n"
    "\t\tquickly next time; Reread brings it up to date after directories\r\n"
    "\t\twere changed elsewhere.\r\n"
    "\r\n"
    "^{MakeDir^}\tMakes a new subdirectory below the directory under the cursor.\r\n"
    "\r\n"
    "^{EraseDir^}\tRemoves the directory under the cursor; it must be empty.\r\n"
    "\r\n"
    "^{Quit^}\t\tGoes back to the main screen. [Esc] also quits.\r\n";

// Left and Right match Up and Down because handler_ids.h gives Down and Right to kZtreeNextNode,
// and Up and Left to kZtreePreviousNode. The cursor thus walks the tree as one list, with the root
// at its start (Home) and the last directory at its end (End).
inline constexpr char kZtreeHelp2[] =
    "\t\t\t ^{--KEYS TO USE IN ZTREE SCREEN--^}\r\n"
    "\r\n"
    "^{Up/Down Arrow^}\t\tMove the cursor to the previous or next directory of the\r\n"
    "\t\t\ttree; Left and Right Arrow do the same.\r\n"
    "\r\n"
    "^{Home^}\t\t\tMoves the cursor to the root directory.\r\n"
    "\r\n"
    "^{End^}\t\t\tMoves the cursor to the last directory of the tree.\r\n"
    "\r\n"
    "^{PgDn/PgUp^}\t\tMove the cursor 19 directories down or up.\r\n"
    "\r\n"
    "The full path of the directory under the cursor is shown below the tree.\r\n"
    "Spacebar and Backspace move the command highlight; Enter runs the highlighted\r\n"
    "command.\r\n";

// Ztree screen.
inline constexpr const char* kZtreeHelpPages[] = {kZtreeHelp1, kZtreeHelp2, ""};

// Covers the options from kOptCopySubdirectories to kOptOverwriteReadOnly; the next page goes on
// with kOptOnlyOnTarget. The names run to 26 characters, so descriptions start at column 31: one
// tab after Confirm before Overwriting, two after the 21 characters of Copy Newer Files Only (23,
// 31). On an 80-column row this leaves 49 columns for each description line.
inline constexpr char kOptionsHelp1[] =
    "\t\t\t\t ^{--COPY OPTIONS--^}\r\n"
    "\r\n"
    "^{Copy from Subdirectories^}\tYes: Copy and Wildcopy also copy the\r\n"
    "\t\t\t\tsubdirectories and all they hold.\r\n"
    "\r\n"
    "^{Copy Newer Files Only^}\t\tYes: a file that is already on the target is\r\n"
    "\t\t\t\tonly replaced by a newer one.\r\n"
    "\r\n"
    "^{Confirm before Overwriting^}\tYes: you are asked before a file on the target\r\n"
    "\t\t\t\tis replaced.\r\n"
    "\r\n"
    "^{Copy/Display Hidden Files^}\tYes: hidden and system files are listed in the\r\n"
    "\t\t\t\twindows and copied too.\r\n"
    "\r\n"
    "^{Overwrite Read-only Files^}\tYes: read-only files on the target may be\r\n"
    "\t\t\t\treplaced.\r\n";

// Copy Date Range and Copy Date work as a pair: a file dated on the Copy Date itself passes with
// =, >= and <=, but not with >, < or <>. With Copy Date at None the comparison plays no part,
// since files of any date are copied. Copy Date Range has 15 characters and so stands on a stop
// already: two tabs take it to 31, where Copy Date needs three.
inline constexpr char kOptionsHelp2[] =
    "\t\t\t      ^{--MORE COPY OPTIONS--^}\r\n"
    "\r\n"
    "^{Copy Files Only on Target^}\tYes: only files that already exist on the target\r\n"
    "\t\t\t\tare copied, to bring them up to date.\r\n"
    "\r\n"
    "^{Simulate Copy^}\t\t\tYes: copies are only shown and counted; nothing\r\n"
    "\t\t\t\tis written. Good for trying out a Wildcopy or a\r\n"
    "\t\t\t\tbatch.\r\n"
    "\r\n"
    "^{Generate Report File^}\t\tYes: what is logged, copied and erased is\r\n"
    "\t\t\t\twritten into the report file CRV.RPT, which\r\n"
    "\t\t\t\tShowReport shows.\r\n"
    "\r\n"
    "^{Copy Date Range^}\t\tHow a file's date is compared with the Copy\r\n"
    "\t\t\t\tDate: = on, > after, < before, >= on or after,\r\n"
    "\t\t\t\t<= on or before, <> not on.\r\n"
    "\r\n"
    "^{Copy Date^}\t\t\tNone copies files of any date; Today compares\r\n"
    "\t\t\t\twith today's date; the third choice is a date of\r\n"
    "\t\t\t\tyour own: Right Arrow onto it and type the\r\n"
    "\t\t\t\tdigits.\r\n";

// The choice of Port depends on Transfer Mode: COM ports and a typed address belong to Serial, LPT
// ports to Parallel, and handler_ids.h has a separate handler for each kind. The user must set the
// mode on both computers, while the speed is passed on by Corvane, so only the mode carries that
// demand.
inline constexpr char kOptionsHelp3[] =
    "\t\t\t  ^{--COMMUNICATIONS PARAMETERS--^}\r\n"
    "\r\n"
    "^{Transfer Mode^}\t\tSerial for a null-modem cable on a COM port; Parallel\r\n"
    "\t\t\tfor a parallel transfer cable between two LPT ports.\r\n"
    "\t\t\tBoth computers must use the same mode.\r\n"
    "\r\n"
    "^{Port^}\t\t\tThe port the cable is plugged into: COM1 to COM4 or a\r\n"
    "\t\t\tserial port at an address of your own (type its four\r\n"
    "\t\t\thexadecimal digits), or LPT1 to LPT4.\r\n"
    "\r\n"
    "^{Baud^}\t\t\tThe speed of a serial cable, from 9600 to 115200 baud.\r\n"
    "\t\t\tCorvane tells the other computer, so it follows. Choose\r\n"
    "\t\t\ta lower speed for a long cable or a slow computer.\r\n"
    "\r\n"
    "^{Turbo Copy Mode^}\tYes: data crosses the cable in larger pieces, which is\r\n"
    "\t\t\tfaster on a sound cable; No: in smaller pieces, which\r\n"
    "\t\t\trecover sooner from errors.\r\n";

// The last two lines start at column 0 because they apply to all three colours; with three tabs in
// front they would read as part of BackGnd Color. Each colour has a Next and a Previous handler in
// handler_ids.h, matching the stepping with Right and Left.
inline constexpr char kOptionsHelp4[] =
    "\t\t\t      ^{--DIRECTORY OPTIONS--^}\r\n"
    "\r\n"
    "^{Sort By^}\t\tThe order of the windows: by Name, by extension (.Ext),\r\n"
    "\t\t\tby Size, by Date, or None (as the disk holds them).\r\n"
    "^{Sort Order^}\t\tUp (ascending) or Down (descending).\r\n"
    "^{Right Window^}\t\tRemote shows the other computer's directory over the\r\n"
    "\t\t\tcable; Local shows a second directory of this computer\r\n"
    "\t\t\tand uses no cable.\r\n"
    "\r\n"
    "\t\t\t\t^{--COLOR DISPLAY--^}\r\n"
    "\r\n"
    "^{LoLight Color^}\t\tThe colour of plain text: names of files, figures.\r\n"
    "^{HiLight Color^}\t\tThe colour of titles, frames, messages and the marked\r\n"
    "\t\t\tletters of the commands.\r\n"
    "^{BackGnd Color^}\t\tThe colour behind all text.\r\n"
    "Right and Left Arrow step through the colours; the Example box shows the\r\n"
    "result. On a monochrome screen the colours cannot be changed.\r\n";

// Quit and Save differ in how long a setting lasts: after Quit it holds until Corvane ends, after
// Save it is stored in CRV.EXE and holds at the next start too. Restore alone stores nothing, so
// without a Save the earlier stored options return at the next start.
inline constexpr char kOptionsHelp5[] =
    "\t\t\t  ^{--COMMANDS IN OPTIONS SCREEN--^}\r\n"
    "\r\n"
    "^{Help^}\t\t\tShows these pages.\r\n"
    "^{Save^}\t\t\tStores the options in the program file CRV.EXE, so that\r\n"
    "\t\t\tthey are in force at every start.\r\n"
    "^{Restore^}\t\tBrings back the factory settings on the screen; Save\r\n"
    "\t\t\tkeeps them.\r\n"
    "^{Quit^}\t\t\tGoes back and puts the options into effect; they last\r\n"
    "\t\t\tuntil Corvane ends unless they are saved. [Esc] also\r\n"
    "\t\t\tquits.\r\n"
    "\r\n"
    "\t\t\t^{--KEYS TO USE IN OPTIONS SCREEN--^}\r\n"
    "\r\n"
    "^{Up/Down Arrow^}\t\tMove to the previous or next option.\r\n"
    "^{Tab^}\t\t\tMoves to the first option of the next group.\r\n"
    "^{Shift-Tab^}\t\tMoves to the first option of the previous group.\r\n"
    "^{Left/Right Arrow^}\tShow the previous or next value of the option; it takes\r\n"
    "\t\t\teffect at once. A highlighted letter such as Y or N\r\n"
    "\t\t\tchooses a value directly.\r\n"
    "Spacebar and Backspace move the command highlight; Enter runs the highlighted\r\n"
    "command.\r\n";

// Options screen.
inline constexpr const char* kOptionsHelpPages[] = {kOptionsHelp1, kOptionsHelp2, kOptionsHelp3,
                                                    kOptionsHelp4, kOptionsHelp5, ""};

// This is the longest page: its 23 lines fill rows 0 to 22, one short of the limit. Descriptions
// start at 15 in the upper section and at 23 in the lower one. A repeated Search goes on from the
// last find, and Home sets it back to the start of the file, which is why the Home entry mentions
// Search. Ctrl-L is the key of kViewRepeatSearch.
inline constexpr char kViewHelp1[] =
    "\t\t   ^{--COMMANDS IN VIEW AND SHOWREPORT SCREENS--^}\r\n"
    "\r\n"
    "^{Help^}\t\tShows this page.\r\n"
    "\r\n"
    "^{Search^}\t\tLooks for a text of up to 50 characters from the beginning of\r\n"
    "\t\tthe file. Capital and small letters are not told apart, and the\r\n"
    "\t\ttext is found inside words as well as on its own. The line that\r\n"
    "\t\tholds it is shown in the middle of the screen. For the next\r\n"
    "\t\toccurrence press [Enter] twice (Search with the same text) or\r\n"
    "\t\tCtrl-L.\r\n"
    "\r\n"
    "^{Quit^}\t\tGoes back to the main screen. [Esc] also quits.\r\n"
    "\r\n"
    "\t\t  ^{--KEYS TO USE IN VIEW AND SHOWREPORT SCREENS--^}\r\n"
    "\r\n"
    "^{PgDn/PgUp^}\t\tShow the next or previous 20 lines.\r\n"
    "^{Up/Down Arrow^}\t\tMove the text one line.\r\n"
    "^{End^}\t\t\tShows the last lines of the file.\r\n"
    "^{Home^}\t\t\tShows the first lines of the file; the next Search with\r\n"
    "\t\t\tthe same text starts from there again.\r\n"
    "\r\n"
    "The column at the right edge shows where the lines on the screen lie in the\r\n"
    "file.\r\n";

// View and ShowReport screens.
inline constexpr const char* kViewHelpPages[] = {kViewHelp1, ""};

}  // namespace crv::ui::tables
