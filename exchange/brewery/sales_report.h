// The brewery's sales report: the customers, document headers and items of a period gathered
// into three work tables of this process (KLIENCI, NAGLOWKI, POZY), written as KLIENCI.csv,
// NAGLOWKI.csv and POZYCJE.csv into the exchange folder, shown and sent to the brewery.
#pragma once

#include <string>

namespace exchange::brewery {

// ZROB_B_KNT, ZROB_B_NAG, ZROB_B_POZ: the work table created with its tags, open and selected
// under its alias (klienci, naglowki, pozy); false after the message, no file of it left.
bool zrob_b_knt();
bool zrob_b_nag();
bool zrob_b_poz();
// The work table's files: the process name with its letter ("k", "n", "p"), no folder.
std::string sales_table_base(char letter);
// Closes the work table and deletes its data and index files; keep_as, when given, is the name
// of a copy of the data file kept in the current folder first.
void drop_sales_table(const std::string& alias, char letter, const std::string& keep_as = {});

// The three work tables for the time of a scope: created in order, and on every way out
// closed and deleted (copied first when keep() was asked for).
class SalesTables {
  public:
    SalesTables();
    ~SalesTables();
    SalesTables(const SalesTables&) = delete;
    SalesTables& operator=(const SalesTables&) = delete;
    bool ok() const { return made_ == 3; }
    void keep(bool k) { keep_ = k; }

  private:
    int made_ = 0;
    bool keep_ = false;
};

// KLI2PLIK, NAG2PLIK, POZY2PLIK: the open work table written as its file into kp_fcat; true
// also when the table is empty (nothing written); false after the message.
bool kli2plik();
bool nag2plik();
bool pozy2plik();

// RAP2BAZY: the period asked for and the documents of the chosen branches gathered into the
// open work tables; false on Esc or after its message.
bool rap2bazy();

// KP_RAPORT: the run from the menu.
bool kp_raport();

}  // namespace exchange::brewery
