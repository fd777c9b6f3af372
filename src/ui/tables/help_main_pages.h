/*
 * Holds the main screen's help as seven fixed texts and an array that puts them in reading order.
 * help_pages() returns that array as a span for HelpSequence::kMainScreen, and the span's length
 * counts the closing entry too: 8 for 7 pages. A new page needs its text declared above the array
 * and a place in the array before the last entry. Key names, step sizes and file names in the
 * texts are copies; nothing here ties them to the code that acts on them.
 */
#pragma once
// The help pages of the main screen. Page layout: see help_pages.h.

namespace crv::ui::tables {

// Descriptions start at column 15. Help leaves the cursor at column 4, so its two tabs go to 7 and
// then 15, where the two tabs of a continuation line also end. This works out only because the
// markup takes up no columns. Backslashes in paths are doubled in the source and show as one.
inline constexpr char kMainHelp1[] =
    "\t\t\t       ^{--PRIMARY COMMANDS--^}\r\n"
    "\r\n"
    "^{Help^}\t\tShows these pages. Any key turns to the next page; [Esc] goes\r\n"
    "\t\tback to the main screen at once. Every screen of Corvane has its\r\n"
    "\t\town Help.\r\n"
    "\r\n"
    "^{Log^}\t\tMoves the current window to another drive or directory. The\r\n"
    "\t\tprompt offers the directory under the cursor; press [Enter] to\r\n"
    "\t\ttake it, or type a path such as D:\\DATA, \\TOOLS, SUB or .. (the\r\n"
    "\t\tparent). A window showing the other computer logs that\r\n"
    "\t\tcomputer's directory.\r\n"
    "\r\n"
    "^{Find^}\t\tMoves the cursor to an entry by its name. Type the name; in the\r\n"
    "\t\tusual order (Name, Up) the cursor follows every letter typed, in\r\n"
    "\t\tthe other orders it moves once the whole name is typed. [Enter]\r\n"
    "\t\tor [Esc] ends Find; Up and Down arrow end it and move the\r\n"
    "\t\tcursor.\r\n"
    "\r\n"
    "^{Quit^}\t\tLeaves Corvane after \"Ok to quit?\" is answered with Y. The drive\r\n"
    "\t\tand directory that were current when Corvane started are made\r\n"
    "\t\tcurrent again. [Esc] on the main screen also asks to quit.\r\n";

// Wildcopy, with eight letters, is already past the stop at 7 and reaches column 15 with one tab,
// while Copy and Erase need two, so renaming a command can change its tabs. The 21 lines fill rows
// 0 to 20, which leaves three rows before the limit.
inline constexpr char kMainHelp2[] =
    "\t\t\t    ^{--MORE PRIMARY COMMANDS--^}\r\n"
    "\r\n"
    "^{Wildcopy^}\tCopies from the current window to the other window every file\r\n"
    "\t\twhose name matches the Wildcopy list and none of the Exclude\r\n"
    "\t\tlist, for example *.DOC *.TXT with the exclusion OLD*.*. [Tab]\r\n"
    "\t\tswitches between the two lists; [Enter] starts the copy. With\r\n"
    "\t\tCopy from Subdirectories on, the subdirectories are copied too,\r\n"
    "\t\twith all their contents.\r\n"
    "\r\n"
    "^{Copy^}\t\tCopies the entry under the cursor, or all tagged entries, to the\r\n"
    "\t\tdirectory of the other window. When entries are tagged, choose\r\n"
    "\t\tbetween the cursor entry and TaggedItems. A directory is copied\r\n"
    "\t\twith its files (and its subdirectories when Copy from\r\n"
    "\t\tSubdirectories is on). The copy options of the Options screen\r\n"
    "\t\tdecide which files are written; a summary follows every copy.\r\n"
    "\r\n"
    "^{Erase^}\t\tDeletes the entry under the cursor, or all tagged entries, in\r\n"
    "\t\tthe current window. Every erase is confirmed first; a read-only\r\n"
    "\t\tfile is asked about once more. Only empty directories can be\r\n"
    "\t\terased. [Esc] stops the erasing of tagged entries; [P] goes on\r\n"
    "\t\twith it later.\r\n";

// UngroupTag is explained only by pointing to GroupTag, so a change to GroupTag's wildcard names
// or to its [Tab] choice changes the meaning of both paragraphs. AgainTag relies on the # mark
// that a copy of tagged entries leaves behind.
inline constexpr char kMainHelp3[] =
    "\t\t\t    ^{--MORE PRIMARY COMMANDS--^}\r\n"
    "\r\n"
    "^{Tag^}\t\tMarks the entry under the cursor for Copy and Erase, or removes\r\n"
    "\t\tits mark, and moves the cursor down. A tagged entry shows a mark\r\n"
    "\t\tbeside its name. The entries . and .. cannot be tagged.\r\n"
    "\r\n"
    "^{GroupTag^}\tTags every entry whose name matches one or more wildcard names,\r\n"
    "\t\tsuch as *.BAT or REPORT?.* (separated by blanks). [Tab] chooses\r\n"
    "\t\twhether files, directories, or both files and directories are\r\n"
    "\t\ttagged; [Enter] alone takes *.*.\r\n"
    "\r\n"
    "^{UngroupTag^}\tRemoves the tags of the matching entries, the same way as\r\n"
    "\t\tGroupTag sets them.\r\n"
    "\r\n"
    "^{AgainTag^}\tTags once more the entries that the last copy of tagged entries\r\n"
    "\t\tmarked with # as copied, so that the same set can be copied\r\n"
    "\t\tagain, to another directory for instance.\r\n";

// Options is exactly seven letters long, so the cursor already stands on the stop at 7 and one tab
// takes it to 15. Rename, one letter shorter, needs two, the first moving only from 6 to 7. With
// stops at 8, 16 and so on, the Options text would no longer line up.
inline constexpr char kMainHelp4[] =
    "\t\t\t    ^{--MORE PRIMARY COMMANDS--^}\r\n"
    "\r\n"
    "^{More^}\t\tShows the other half of the command line.\r\n"
    "^{View^}\t\tShows the text file under the cursor on a full screen, also a\r\n"
    "\t\tfile of the other computer.\r\n"
    "^{Rename^}\t\tGives the entry under the cursor a new name of at most 8\r\n"
    "\t\tcharacters, a full stop and 3 characters.\r\n"
    "^{Ztree^}\t\tShows all directories of the current window's drive as a tree.\r\n"
    "\t\tMove to a directory and Log the window onto it, or make, erase\r\n"
    "\t\tor reread directories.\r\n"
    "^{Options^}\tOpens the Options screen: copy options, the cable and port, the\r\n"
    "\t\tdirectory order and the colours. Save keeps them for the next\r\n"
    "\t\tstart.\r\n"
    "^{Batch^}\t\tRuns a stored job (Run), or makes and changes batch files in the\r\n"
    "\t\tBatch Edit screen (Edit). A batch is also run by giving its name\r\n"
    "\t\twhen Corvane is started: CRV NIGHTLY.\r\n"
    "^{Dos^}\t\tStarts the command shell while Corvane waits. Type EXIT to come\r\n"
    "\t\tback; both windows are then read again.\r\n";

// Xport/Import has twelve characters, so its two tabs lead to 15 and 23, and its continuation
// lines need three tabs to meet it there; the other entries start their text at 15. The 19 entries
// of PgDn and PgUp are typed in by hand and must follow the cursor code.
inline constexpr char kMainHelp5[] =
    "\t\t\t    ^{--MORE PRIMARY COMMANDS--^}\r\n"
    "^{ShowReport^}\tShows the report file CRV.RPT that Generate Report File writes.\r\n"
    "^{Xport/Import^}\t\tCopies the files named in a path file. Xport sends them\r\n"
    "\t\t\tinto the other computer's current directory; Import\r\n"
    "\t\t\tbrings them back to where the path file says.\r\n"
    "\r\n"
    "\t\t    ^{--KEYS TO USE BEFORE ACTIVATING COMMANDS--^}\r\n"
    "^{Arrows^}\t\tUp and Down move the cursor; Left and Right choose the window.\r\n"
    "^{PgDn/PgUp^}\tMove the cursor 19 entries down or up.\r\n"
    "^{End/Home^}\tMove the cursor to the bottom or top line of the window.\r\n"
    "^{Ctrl-End^}\tMoves the cursor to the last entry.\r\n"
    "^{Ctrl-Home^}\tMoves the cursor to the first entry.\r\n"
    "^{Ctrl-Enter^}\tLogs the window into the directory under the cursor.\r\n"
    "^{Spacebar^}\tMoves the command highlight to the next command.\r\n"
    "^{Backspace^}\tMoves the command highlight to the previous command.\r\n"
    "^{Enter^}\t\tRuns the highlighted command.\r\n"
    "^{Esc^}\t\tQuits Corvane (after the question).\r\n"
    "A command also runs when its highlighted letter is typed.\r\n";

// Several keys also stand on the page before with another meaning: Backspace moves the command
// highlight there but deletes a character here. The two headings keep these states apart, so a new
// key belongs under the one in which it works. P and N are the keys of kMainProceedPending and
// kMainCancelPending.
inline constexpr char kMainHelp6[] =
    "\t\t    ^{--KEYS TO USE AFTER ACTIVATING COMMANDS--^}\r\n"
    "\r\n"
    "^{Enter^}\t\tAccepts the text typed or the highlighted choice.\r\n"
    "^{Esc^}\t\tCancels the command; a text being typed gets its old value back.\r\n"
    "^{Tab^}\t\tMoves to the next choice, or switches between two prompts.\r\n"
    "^{Backspace^}\tDeletes the character left of the cursor.\r\n"
    "^{Del^}\t\tDeletes the character under the cursor.\r\n"
    "^{Ctrl-Y^}\t\tDeletes the whole text.\r\n"
    "^{Ctrl-T^}\t\tDeletes from the cursor to the end of the text.\r\n"
    "^{Home^}\t\tMoves the cursor to the start of the text.\r\n"
    "^{End^}\t\tMoves the cursor to the end of the text.\r\n"
    "^{Right Arrow^}\tMoves the cursor one character right.\r\n"
    "^{Left Arrow^}\tMoves the cursor one character left.\r\n"
    "^{Insert^}\t\tSwitches between overwriting and inserting characters; the\r\n"
    "\t\tcursor is a block while inserting. The choice stays for the next\r\n"
    "\t\tprompt.\r\n"
    "^{P^}\t\tProceeds with an interrupted copy, erase or batch (see the\r\n"
    "\t\tmessage line).\r\n"
    "^{N^}\t\tCancels that interrupted operation.\r\n";

// The letters here are status marks, not keys: N means Copy Newer Files Only, while the key N
// cancels an interrupted operation. S, N, O, H, R, E, F, G follow the order of
// kOptCopySubdirectories to kOptGenerateReport in handler_ids.h, and T for Turbo Copy comes after
// them.
inline constexpr char kMainHelp7[] =
    "\t\t\t  ^{--REMINDERS IN MESSAGE LINE--^}\r\n"
    "\r\n"
    "The right part of the message line shows the options in force:\r\n"
    "\r\n"
    "^{S^}\t\tCopy from Subdirectories\r\n"
    "^{N^}\t\tCopy Newer Files Only\r\n"
    "^{O^}\t\tConfirm before Overwriting\r\n"
    "^{H^}\t\tCopy/Display Hidden Files\r\n"
    "^{R^}\t\tOverwrite Read-only Files\r\n"
    "^{E^}\t\tCopy Files Only on Target (files that Exist there)\r\n"
    "^{F^}\t\tSimulate Copy (a Fake copy: nothing is written)\r\n"
    "^{G^}\t\tGenerate Report File\r\n"
    "^{T^}\t\tTurbo Copy Mode\r\n"
    "^{LOCAL^}\t\tThe right window shows a second directory of this computer.\r\n"
    "^{NUM^}\t\tNumLock is on.\r\n"
    "^{>^}\t\tThe serial cable also carries data on its handshake lines.\r\n"
    "\r\n"
    "A letter shows only while its option is Yes. Before the letters stand the Copy\r\n"
    "Date Range and the Copy Date when a date is set; after them the port (COM1 to\r\n"
    "COM4, LPT1 to LPT4 or an address) and, for a serial cable, its speed. On the\r\n"
    "left, \"Press [P] to proceed with\" names an interrupted operation.\r\n";

// Main screen.
inline constexpr const char* kMainHelpPages[] = {kMainHelp1, kMainHelp2, kMainHelp3, kMainHelp4,
                                                 kMainHelp5, kMainHelp6, kMainHelp7, ""};

}  // namespace crv::ui::tables
