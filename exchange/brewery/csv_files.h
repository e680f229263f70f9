// The brewery's CSV files: one header line of quoted upper-case column names, then one line per
// record, every value in double quotes, commas between, CR LF after every line. A file is built
// under a temporary name in the exchange folder and takes its final name only when whole
// (commit), so a failed run never leaves half a file under the name the brewery reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/value.h"

namespace exchange::brewery {

// DATA_KP(ddata): YYYY-MM-DD, "" for the empty date. KP2DATA(cDataKP): its inverse (hyphens
// removed, the eight digits read; anything else the empty date). DATA_E_KP(): the date and time
// now, "YYYY-MM-DD hh:mm:ss".
std::string data_kp(platform::Date d);
platform::Date kp2data(std::string_view s);
std::string data_e_kp();
// The written forms of the values: an amount with two decimals ("-12.50", "0.00"), a whole
// number, a logical ("True"/"False"), a text trimmed with every double quote doubled.
std::string kp_amount(double v);
// Whether an amount's written form fits the files' 13 characters (kp_amount gives stars when
// it does not).
bool kp_amount_fits(double v);
std::string kp_whole(double v);
std::string kp_logical(bool b);
std::string kp_text(std::string_view s);

// LINE2ARRAY(linia, NrLinii): the values of one quoted, comma-separated line (an empty quoted
// field "" an empty value); an empty array (after the message naming the line) when a quoted
// field has no closing quote.
std::vector<std::string> line2array(std::string_view linia, int NrLinii);

// One file being written.
class CsvFile {
  public:
    // The file `name` in `folder` (program form), begun under a temporary name; ok() false when
    // it could not be created.
    CsvFile(std::string folder, std::string name);
    ~CsvFile();
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;
    bool ok() const { return fd_ >= 0; }
    // The header of the column names; a line of values already in their written forms. False
    // when the write was short.
    bool header(const std::vector<std::string>& columns);
    bool line(const std::vector<std::string>& values);
    // The file forced to disk and renamed to its name; false when that failed.
    bool commit();
    const std::string& path() const { return final_; }

  private:
    bool write(const std::string& text);
    std::string final_, temp_;
    int fd_ = -1;
};

}  // namespace exchange::brewery
