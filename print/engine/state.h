// Internal to the print engine: the state of the running print that the driver's stages share
// beyond its private memory variables (the page-heading lines, the footer sections, the page
// counter, the running sums), and small readers of the print form record.
#pragma once

#include <string>
#include <vector>

#include "platform/core/value.h"
#include "print/engine/engine.h"

namespace print {

struct PrintState {
    std::vector<std::string> tab_nagl, tab_nagl_1;
    FooterSections adrstopka;
    Totals sums;
    int nr_str = 2;
    size_t gdzie_przed = 0;  // 1-based index in tab_nagl of the last kept header line
    bool tak_druk = true;    // the last header line printed needed no wrapping or cutting
    int line_no = 0;         // template line being walked (for messages)
    std::string section;     // "header", "closing" or the additional file's name
    std::vector<std::string> unknown_reported;
    std::vector<std::string> not_built_reported;  // table markers whose printer is not built
    // Evaluated as a page of the closing section begins: puts that page's number into the
    // page heading (nil where the pages carry no number, and outside the closing section).
    platform::Value page_block;
};

// The running print (nullptr outside DRUK_FAKT).
PrintState* current_print();

// Readers of the current POZ_FAKT record: missing area or field gives the fallback.
platform::Value form_field(const char* name);
bool form_log(const char* name);
// `powtorz_n` is empty (printed lines are kept for the page heading).
bool form_repeat_empty();
// `ile_znakow` of the print, else the form's `dlugosc`.
int form_width();
// The outline's vertical side `zn_p0` of the print.
const std::string& frame_side();

// Reports a stop: to the serial run's error log (serial) or in a message window (window not
// empty); texts carry the backtick letters and are converted here.
void report_stop(bool serial, const std::string& log_text, const std::string& window);

// Field code resolution of one template line into an output line, shared by the header walk,
// the closing section and HASZE. Returns false when a value routine failed the line.
enum class WalkMode { Header, Closing, Additional, Count };
struct WalkResult {
    bool table_marker = false;  // a "##", "up" or "pu" marker ended the header line
    std::string przed_hash;     // text directly in front of the marker
};
WalkResult resolve_codes(std::string& linia, std::string& nowa_linia, const Totals& t,
                         WalkMode mode, std::vector<std::string>& tab_nagl, int* licznik = nullptr);

// Prints one assembled output line inside the frame, cut or wrapped to the content width.
// `keep` appends printed lines to tab_nagl as the header walk does, and sets gdzie_przed to
// the line's last part. False when the line had to be wrapped or cut.
bool emit_line(std::string nowa_linia, std::vector<std::string>& sterki,
               std::vector<int>& poz_sterki, bool cut, bool keep, bool blank_is_empty,
               int* licznik = nullptr);

// Prints one line of the document with the device's page breaks, the page heading of a new page
// numbered by the running print's page block.
void put_line(const std::string& line);

// The text of a list of lines as an array value, and back.
platform::Value lines_value(const std::vector<std::string>& lines);
std::vector<std::string> value_lines(const platform::Value& v);
// A text that is empty or holds only blanks.
bool blank(const std::string& s);

}  // namespace print
