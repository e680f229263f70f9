// Folders and small helpers shared by the e-invoice queues (outgoing and received) and the
// lines of a received e-invoice. Every path here is native (mapped from the program's form);
// names of existing folders and files are found whatever their letter case.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/xml/xml.h"

namespace platform::db {
class WorkArea;
}

namespace tax::ksef_files {

// The enterprise's KSEF_XML folder (E/KSEF_XML).
std::string enterprise_ksef_folder();
// The month folder of the current branch: E/KSEF_XML/_<branch>/<YYYY>/<MM>/ (with a separator).
std::string month_folder(int year, int month);
// The month folder of an e-invoice file of the current branch by the date in its name
// (identifier_branch_YYYYMMDD_reference_number.xml), as the queue keeps it; "" when the name
// holds no such date.
std::string file_month_folder(const std::string& file);
// The import folder of received e-invoices: E/KSEF_XML/Import/ (with a separator).
std::string import_folder();
// base/name, with the spelling of an existing entry of base when there is one.
std::string find_or_join(const std::string& base, const std::string& name);
// The names of the "*.xml" files of a folder (any letter case of the extension), in listing
// order; none when the folder is missing.
std::vector<std::string> xml_files(const std::string& folder);
// The text split at every separator (empty fields kept).
std::vector<std::string> split(const std::string& s, char sep);
// The folder without a trailing separator.
std::string native(const std::string& folder);

// An e-invoice file read for its values (one received, or one of the queue): a well-formed FA(3)
// invoice as the schema has it (its namespace, elements, dates, amounts and kinds). nullopt when it
// is not, with the reason in the program's notation (and the parser's or checker's first line in
// *detail); a file past a limit kept for outside files names the limit.
std::optional<platform::xml::Document> read_fa3_file(const std::string& path, std::string& reason,
                                                     std::string* detail = nullptr);
// The text of a received file in the data code page whole; nullopt when a character of it is
// not there.
std::optional<std::string> received_text(const std::string& utf8);
// The payment-form map of the enterprise ("KSEF_XML\\KSeF_PLAT.txt" in its data folder): entry i
// is the program's payment-form name of FA(3)'s form code i + 1 (line i + 1 of the file, the text
// after its first "|", trimmed; empty without one). nullopt when the file is missing.
std::optional<std::vector<std::string>> payment_form_names();
// The program's payment-form name of an FA(3) form code ("1" to "7") through that map; empty for
// a code the map does not name.
std::string payment_form_of_code(const std::string& code);

// The NIP as the e-invoice files give it, ten digits alone: the kept text without blanks and
// the separators "-", "/", "\" and ".", and without a leading country prefix "PL" in either case.
std::string bare_nip(const std::string& kept);

// Whether a hand-off file of the program's queue that the outside sender has taken over
// ("*.wys" of the month folder: worked now, or in its next pass) names the file.
bool taken_by_sender(const std::string& month, const std::string& plik);

// Whether a text fits the width of the field of an area's table whole (blanks around aside).
bool fits_field(platform::db::WorkArea& w, const char* field, const std::string& text);

// The semaphore of the current record of an area for a scope: one section taken at the start
// (telling the operator when refused, with notice) and given back at the end.
class RecordSemaphore {
  public:
    explicit RecordSemaphore(platform::db::WorkArea& w, bool notice = false);
    ~RecordSemaphore();
    RecordSemaphore(const RecordSemaphore&) = delete;
    RecordSemaphore& operator=(const RecordSemaphore&) = delete;
    bool taken() const { return taken_; }

  private:
    int area_;
    bool taken_ = false;
};

// A search column of the exchange browses: its heading and the value of the area's row.
struct SearchColumn {
    std::string heading;
    std::function<platform::Value(platform::db::WorkArea&)> value;
};
// SZUK_LIN over the columns, on the area's rows whose key begins with the prefix; true when a
// row was found (it is current).
bool search_columns(platform::db::WorkArea& w, const std::vector<SearchColumn>& columns,
                    const std::string& prefix);

// The exchange browses over a table: the colour list (pairs 1, 3, 7, 13, 15, 17, 19 of colour
// set 35) and columns whose cells show a value of the area's current row in the colours that
// `colours` gives ({row, cursor} positions in that list).
class ExchangeColumns {
  public:
    ExchangeColumns(platform::tk::TBrowse& b, platform::db::WorkArea& w,
                    std::function<std::vector<int>()> colours);
    void add(const std::string& heading,
             std::function<platform::Value(platform::db::WorkArea&)> fn);

  private:
    platform::tk::TBrowse& b_;
    platform::db::WorkArea* w_;
    platform::Value colour_;
};

}  // namespace tax::ksef_files
