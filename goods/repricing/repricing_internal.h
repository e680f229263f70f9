// What the repricing and the VAT-rate change share: the writing of the new prices (and rate)
// of many goods cards so that a station dying part-way leaves nothing half done.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/value.h"
#include "platform/toolkit/windows.h"

namespace platform::db {
class WorkArea;
}
namespace platform::memvar {
class PrivateScope;
}

namespace goods::repricing_detail {

// One card's write: its record number, goods code, warehouse and, in the register without price
// history, where one goods code has a card per purchase price, that purchase price (checked
// again before the write; "" with price history), its new prices ("" leaves a price as it is)
// and its new VAT rate ("" leaves it).
struct CardWrite {
    uint32_t recno = 0;
    std::string material;
    int magazyn = 0;
    std::string cena_zak;
    std::string cena[3];
    std::string vat;
};

// Writes the cards into STAN_MAG (the caller holds its file lock), each in one record write.
// The list is first kept in a record file of the enterprise folder, forced to disk, and removed
// when the last card is on disk; finish_interrupted_repricing() completes a list left by a
// station that died. False (nothing written) when the record file cannot be made.
bool write_cards(platform::db::WorkArea& stan_mag, const std::vector<CardWrite>& cards);

// The write of the goods card under STAN_MAG's pointer, identified as above; no prices yet.
CardWrite card_write(platform::db::WorkArea& stan_mag, bool history);

}  // namespace goods::repricing_detail

namespace goods::repricing_detail {

// What the repricing and the VAT-rate change open before their generator and give back after
// it: STAN_MAG and JM when the caller had them closed, the names of the goods generator's table
// set (with the finance-accounting tables when the program posts to it) and the per-process
// report table of the enterprise folder.
class RunTables {
  public:
    RunTables();
    ~RunTables();
    RunTables(const RunTables&) = delete;
    RunTables& operator=(const RunTables&) = delete;
    bool stock_open() const;
    const std::string& tables() const { return tables_; }
    const std::string& modes() const { return modes_; }
    const std::string& report_base() const { return report_base_; }

  private:
    bool stan_opened_ = false, jm_opened_ = false;
    std::string tables_ = "WALUTY|GRUPY|MATGRUPY", modes_ = "SSSS", report_base_;
};

// The warehouse's active VAT rates taken for the run, the earlier set given back at its end.
class ActiveRates {
  public:
    ActiveRates() = default;
    ActiveRates(const ActiveRates&) = delete;
    ActiveRates& operator=(const ActiveRates&) = delete;
    // False when the rates cannot be read, or none is active: that is said in a message once
    // the caller's note of the run's start is closed.
    bool take(platform::tk::WindowGuard& note);
    ~ActiveRates();

  private:
    int old_ = 0;
    bool taken_ = false;
};

// The run's report table (alias BAZ_RAPORT) made afresh with character columns of these names
// and widths; false, with a message when a file was left that could not be opened, otherwise.
bool make_report_table(const std::string& base,
                       const std::vector<std::pair<const char*, double>>& columns);

// The form's table lock, when it took one, given back.
void give_back_form_lock();

// The end of a run's review: the report table closed and its file removed, the run's sum
// cleared, the form's lock given back.
void end_report(const std::string& report_file);

// Seeks the goods card of a report row: by code and warehouse with price history (one card
// each), by code, purchase price and warehouse without it.
bool seek_card(platform::db::WorkArea& stan_mag, const std::string& material, int magazyn,
               double cena_zak, bool history);

// The file lock of STAN_MAG for the write, unless the run holds it already (lBlokada), and its
// giving back.
bool lock_stock(platform::db::WorkArea& stan_mag, bool& lBlokada);
void unlock_stock(bool& lBlokada);

// The rules of a printed report's table of columns of these widths, in frame characters or, when
// the printer takes no graphics (p_graf), in plain ones.
struct RuledTable {
    std::string v, top, sep, bottom;
};
RuledTable ruled_table(const std::vector<int>& widths);

// Prints the report table's rows on the open device: the head lines, then each row's line after
// a rule (before each goods row and at the top of each page), with the continuation header and
// the bottom rule as the page's title and footer from the first row on; then the closing rule.
void print_report_rows(platform::db::WorkArea& report, const std::vector<std::string>& head,
                       const std::vector<std::string>& continuation, const RuledTable& table,
                       const std::function<std::string(bool goods)>& line);

// A block of the generator's arguments that runs fn.
platform::Value block(std::function<platform::Value()> fn);

// STAN_MAG's work area; a RuntimeError naming the routine when the table is not open.
platform::db::WorkArea& stan_mag(const char* routine);

// The run's report table (alias BAZ_RAPORT), or null when it is not open.
platform::db::WorkArea* report();

// The operator's setting of how many questions the reviews ask (p_query).
int query();

// The review of a run's report table: the browse of the given columns with the run's key routine
// in its frame, or the message of an empty report; then the review's end (end_report).
struct ReportReview {
    const char* title;
    const char* help;
    platform::Value columns, headings;
    const char* key_routine;
    const char* empty;
    std::function<void()> before, after;  // around the browse, inside its window
    platform::Value footings;             // per column; none: the browse has no footings
};
bool review_report(const std::string& report_file, const ReportReview& review);

// A run of the goods selection generator over the branch's cards: the run's tables opened, its
// privates declared (the goods generator's and those both runs use, then the run's own), the
// active rates taken, the generator shown with the arguments the run fills in, and everything
// given back as found. False when the active rates cannot be taken.
struct GeneratorRun {
    std::string title;
    const char* extension;
    std::function<void(platform::memvar::PrivateScope&)> declare;
    // Fills in the run's generator arguments; the report table's base name is given.
    std::function<void(std::vector<platform::Value>&, const std::string&)> arguments;
    // The goods' additional data offered among the criteria (their definitions read by
    // declare).
    bool additional_data = false;
};
bool run_generator(const GeneratorRun& run);

}  // namespace goods::repricing_detail
