// The state of one item table print, shared by the table printer, its line assembly, the
// column dictionary, the column functions and the totals. The printer owns it for one call and
// makes it current; the layout routines read it while it is current. The names the format's
// expressions may read (ktora_to, _indeks, tak_l2, ...) are also the printer's private memory
// variables.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace print::table_detail {

struct Column {
    std::string key;    // position key "L.PP" (line, ".", position); blank: not in the table
    int width = 0;      // szer_kol
    char align = ' ';   // gdzie
    std::string title;  // nazw_kol, ready for print
    std::function<std::string()> value;  // pola; empty for columns 16 and 48 and undefined ones
};

// The ten total slots: the column of each slot.
inline constexpr std::array<int, 10> kTotalColumns = {6, 9, 11, 13, 22, 26, 28, 29, 30, 32};

struct TableState {
    platform::db::WorkArea* fakt = nullptr;  // poz_fakt, on the form record
    platform::db::WorkArea* fa1 = nullptr;   // poz_fa1, the form's continuation (may be absent)
    platform::db::WorkArea* nagl = nullptr;  // naglowek, on the printed header
    platform::db::WorkArea* poz = nullptr;   // pozycje
    platform::db::WorkArea* mag = nullptr;   // stan_mag

    int rozm = 0;
    std::vector<Column> cols;  // 1 .. rozm (element 0 unused)

    bool czy_otocz = false, czy_rozdz = false, czy_suma = false, czy_spacja = false;
    int ramki = 0;
    std::string edge, left_junction, right_junction;

    bool tak_l2 = false;
    int gdzie_pelna_n = 0, gdzie_p_dod = 0;
    std::string rodz_ceny2 = " ", rodz_vat = " ", rodz_c_w2 = " ";
    bool czy_vat = false;  // _czy_vat: the document's prices are net

    std::string jaka_cena;
    platform::Value czy_korekta;
    platform::Date data_wst;
    bool czy_inw = false;
    std::string odn_przes;

    std::array<int, 10> dl_{};
    std::array<bool, 10> wiersz_2{};
    std::array<double, 10> totals{};

    platform::Value* ktora_to = nullptr;  // the printer's privates
    platform::Value* indeks = nullptr;

    // The column standing at a position key, 0 when none (the lowest number wins).
    int column_at(int line, int position) const;
    int width(int column) const {
        return column >= 1 && column <= rozm ? cols[static_cast<size_t>(column)].width : 0;
    }
    bool sale() const { return jaka_cena == "sprzedaz"; }
    std::string korekta() const { return czy_korekta.as_str(); }
};

// The table being printed, nullptr outside DRUK_POZ.
TableState* current();
// Makes a table current for the time of a scope (the previous one comes back after it).
class CurrentTable {
  public:
    explicit CurrentTable(TableState& s);
    ~CurrentTable();
    CurrentTable(const CurrentTable&) = delete;
    CurrentTable& operator=(const CurrentTable&) = delete;

  private:
    TableState* saved_;
};

// Field readers of the table's areas (nil / "" / 0 when the area stands at end of file).
std::string text(platform::db::WorkArea* w, const char* name);
double number(platform::db::WorkArea* w, const char* name);
platform::Value value(platform::db::WorkArea* w, const char* name);

// The pictures of the printout.
std::string price_picture(const TableState& s);
std::string value_picture(const TableState& s);
std::string tax_picture(const TableState& s);
std::string quantity_picture(const TableState& s);
// E_TRANSFOR: the value in the picture.
std::string e_transfor(double value, const std::string& picture);
// A number cell: the value in the picture fitted to the column.
std::string number_cell(const TableState& s, double value, const std::string& picture, int column);

// Builds the value routine of every column (the column dictionary).
void build_value_routines(TableState& s);

// The fixed lines of the table (top, two headings, heading separator, item separator, bottom).
struct FixedLines {
    std::string pocz, nagl1, nagl2, rozdz, rozdz2, ostat;
};
FixedLines build_fixed_lines(const TableState& s);
// Row line 1 or 2 of the current item, recording where the total columns start.
std::string build_row(TableState& s, int line, platform::Value& byl_kom,
                      const std::string& item_text);
// Prints the continuation lines hung under row line r (the goods description or the item's
// additional data item_text).
void print_continuations(TableState& s, int r, const platform::Value& blok_s,
                         platform::Value& byl_kom, const std::string& item_text);
// The carry-over of a table that spans pages: the page title (the document's page-header
// lines, "Przeniesione ze str. " with the page before, the carried totals and the table's
// heading) and footer (bottom line, "Do przeniesienia :", the totals to carry, the document
// frame's bottom, the closing line) that the print device prints at a page change.
struct CarryOver {
    platform::Value* tytul = nullptr;  // the table's private dev_tytul and dev_stopka
    platform::Value* stopka = nullptr;
    platform::Value* nr_str = nullptr;  // the driver's next page number
    int n = 0;                          // lines of the document's page header
    int old_d_ss = 0;                   // the device's page counter at the last update
    int page_base = 0, ss_base = 0;     // the document page at the device's page ss_base
};
void build_carry_over(TableState& s, CarryOver& c, const platform::Value& tab_nagl,
                      const FixedLines& l);
// Ends the page before the table begins (nothing of the table printed, nothing carried): the
// page closes with the document frame's bottom and the closing line, the next one begins with
// the document's page-header lines, and the title and footer are built again for that page.
void begin_on_next_page(TableState& s, CarryOver& c, const platform::Value& tab_nagl,
                        const FixedLines& l);
// What the carry-over block does: the totals so far into title and footer, the page numbers.
void evaluate_carry_over(TableState& s, CarryOver& c);
// After an item, when the next row belongs to the document: closes the page when the next item
// (the last one with the document's footer) would not fit, else prints the item separator when
// the form asks for one.
void page_break_after_item(const TableState& s, const FixedLines& l, int next, int ile_poz,
                           int len_stopka);

// The frame characters (public memory variables of the start-up and the driver).
std::string frame_char(const char* name);

}  // namespace print::table_detail
