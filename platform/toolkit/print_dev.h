// The print device: the operator's choice of printer, screen or file, and the page mechanics
// of printouts (DEV_* routines).
//
// Page state lives in memory variables that printouts declare privately (a routine's own
// `dev_tytul` and `dev_stopka` hide its caller's until it returns):
//   dev_ll      lines printed on the current page      dev_ss       number of the current page
//   p_licz_wie  lines of a page                          dev_left     left margin (blanks)
//   dev_tytul   title lines printed at the top of each continuation page
//   dev_stopka  footer lines printed at the foot of each page before it ends
//   urzadzenie  the chosen device (0 none, 1 printer, 2 screen, 3 file), rap_file its file name
// and the control strings of the chosen device (dev_b_on/off bold, dev_e_on/off wide,
// dev_d_on/off double strike, dev_i_on/off italic, dev_u_on/off underline, dev_s_on/off
// condensed, dev_k1..dev_k5 and dev_k_def character sets), empty for screen and file.
//
// What goes to a printer or a file passes through the code page of that device. A printer is a
// queue of the print system, reached by running `lp` with an argument vector, or a device file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::tk {

enum class Device { None = 0, Printer = 1, Screen = 2, File = 3 };

// How the printer is reached. Defaults come from the environment: ZEL_PRINTER holds
// "queue:<name>" (the print system's queue; "queue:" alone for its default queue) or
// "device:<path>" (a device file such as a USB printer); ZEL_PRINTER_CP the code page number of
// the printer (1 Mazovia, 2 Latin 2 / 852, 3 ISO 8859-2, 4 without Polish letters,
// 5 Windows-1250, 0 UTF-8). Without ZEL_PRINTER the default queue is used.
struct PrinterConfig {
    enum class Kind { Queue, DeviceFile } kind = Kind::Queue;
    std::string name;               // queue name ("" default queue) or device path
    int codepage = 2;               // as above
    std::string lp_program = "lp";  // the print system's submit program
};
PrinterConfig printer_config();
void set_printer_config(const PrinterConfig& c);
// Code page of report files (same numbers; default the data code page).
int file_codepage();
void set_file_codepage(int cp);
// Folder in which report files are written (default: the current folder). A file name that
// would leave it is refused.
std::string report_folder();
void set_report_folder(const std::string& folder);

// WYB_URZ([what]): the operator chooses printer, screen or file (and for a file its name); sets
// `urzadzenie` and `rap_file` and returns the device (None on Esc). For a file the name proposed
// is report_file_name(what) when `what` (a document's kind and number, a report's name) is
// given, else the last name, else "WYDRUK.TXT". A file of that name already there is replaced
// only when the operator says so; else the name is asked again.
Device wyb_urz(std::string_view what = {});
// DEV([what]): the same choice.
Device dev(std::string_view what = {});
// `what` made a file name: letters and digits kept (upper-cased; Polish letters, in backtick
// form or in the data code page, as their base letters), "-" kept, anything else one "_", a
// long title cut after its last whole word within 51 characters, ".TXT" added; "" when
// nothing is left. Every printout names its file through this one routine.
std::string report_file_name(std::string_view what);
// Selects a device without asking (program code and tests). For a file, the name is relative
// to report_folder().
void choose_device(Device d, const std::string& file = {});

// DEV_OPEN([n]): opens the chosen device: page 1, no lines yet. n is the number of lines a page
// must hold at least (title + 1 + footer); a shorter page length is raised to it. False when no
// device was chosen or it cannot be written.
bool dev_open(int min_lines = 0);
// DEV_LINIA(line[, block or lines]): prints a line (and, given an array, each of its lines in
// turn). A line that would leave no room for the footer first ends the page: the footer, the
// page end, the block (it updates carried totals and page numbers), the title. The first line
// after DEV_EJECT begins the new page with the title.
void dev_linia(const Value& line, const Value& extra = {});
// DEV_PISZ(text): writes without ending the line.
void dev_pisz(std::string_view text);
// A whole line written as it stands, counted on the page but without the page logic of
// DEV_LINIA (no footer and no page end before it): the lines a printout keeps on the page of
// the table above them (its bottom border, its totals), ending the page itself after them.
void dev_pisz_line(std::string_view text);
// DEV_STOPKA([lEject]): prints the footer lines (padded with empty lines to the foot of the page
// when lEject is not false... the page is not ended here).
void dev_stopka(bool to_foot = true);
// DEV_TYTUL(): prints the title lines.
void dev_tytul();
// DEV_EJECT(): ends the page; dev_ll becomes 0 and the next line begins page dev_ss + 1.
void dev_eject();
// Whether n more lines fit on the current page above its footer (a page not begun takes any).
bool dev_lines_fit(int n);
// Ends the page as a line that no longer fits ends it: the footer at the foot of the page, the
// page end; the next line begins the new page with the title.
void dev_end_page();
// DEV_CLOSE(...): closes the device: the printer gets the printout, the screen shows it in the
// viewer, the file is written. False when the output could not be delivered (a message says
// why); nothing is lost silently.
bool dev_close();
// DEV_CLOSE(x, x, x, cPlikCfg, cQRPlikIni): the same, after the lines reserved by the
// "%%QRKody" marks got their verification codes (see qr_codes.h): every mark those of the
// settings its document's print named as it printed the mark (dev_qr_mark), a mark without
// them those of the QR settings file; when the codes cannot be made a message says why and the
// printout goes out without them.
bool dev_close(const std::string& plik_cfg, const std::string& qr_ini);
// The settings of the "%%QRKody" mark just printed, read now from its QR settings file: a
// printout of several documents rewrites the file for each of them, and each mark keeps its
// own document's codes.
void dev_qr_mark(const std::string& settings_file);
// TXT_REKLAMA(): the closing line printed under printouts.
std::string txt_reklama();

// Whether a device is open, and the bytes written so far (in the data code page; tests).
bool dev_is_open();
const std::string& dev_output();
// The last delivery failure ("" after success).
std::string dev_last_error();

// Sends bytes to the printer as configured (conversion to its code page included). False and a
// reason when it failed.
bool send_to_printer(std::string_view data, std::string* reason = nullptr);

}  // namespace platform::tk
