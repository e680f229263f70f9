// The brewery's sales report: the customers, document headers and items of a period gathered
// into three work tables of this process (KLIENCI, NAGLOWKI, POZY), written as KLIENCI.csv,
// NAGLOWKI.csv and POZYCJE.csv into the exchange folder, shown and sent to the brewery.
#pragma once

#include <string>

#include "platform/core/value.h"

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

// The row writers of the report, on the records the document walk leaves current (the document
// in NAGLOWEK, its item in POZYCJE, its kind in DOKUMENT, its customer in KONTRAHE; p_zkld the
// branch); each false after its message (a failed append has none) and the walk then stops.
// ZAP_KONTR(): the customer's row in KLIENCI (once per branch, warehouse and brewery id), left
// current; the street and house number stored as they are (the file writer doubles quotes).
bool zap_kontr();
// The brewery type of the document kind DOKUMENT stands on ("KFA", "KPA", "PA", "FK", "WZ");
// "" after the message naming the kind (wrong direction, or a kind not handled).
std::string brewery_type();
// ZAP_NAGLOWEK(lProdKP): the document's row in NAGLOWKI for the item's warehouse (made by its
// first item, with the corrected document's type, number and date for a correction); the
// brewery's own goods (lProdKP) add their values to its totals.
bool zap_naglowek(bool lProdKP);
// ZAP_POZ(lProdKP, nIlosc): the item's row in POZY; for a return nIlosc is the corrected
// item's quantity and the row holds what is left after the return. True without a row for
// competitors' goods without a category.
bool zap_poz(bool lProdKP, double nIlosc);
// ZAP_POZ_KOR(lProdKP, @nIlosc, @nWartosc, @nKwPodatku): the negated row of the item the
// correction corrects; nIlosc and (own goods) nWartosc get its quantity and net value.
bool zap_poz_kor(bool lProdKP, double& nIlosc, double& nWartosc, double& nKwPodatku);
// JEST_KATEG(@kategoria, @_id_kat[, cMat, nMag]): the goods card (the current STAN_MAG record,
// or the card of cMat in warehouse nMag) holds a category name and id in the additional data
// kz_kateg and kz_id_kat; both given back trimmed.
bool jest_kateg(std::string& kategoria, std::string& id_kat, const std::string* cMat = nullptr,
                int nMag = 0);
// CENA_Z(): the purchase price of the current POZYCJE item, averaged over the batches its
// delivery item took; 0 when the delivery item is missing or took nothing.
double cena_z();
// DAJ_DOD_ZM(nKtora): the document's additional datum "F" + nKtora of the current NAGLOWEK
// record (nil when the table has no such field).
platform::Value daj_dod_zm(int nKtora);
// NR_DOK_MAG(): the number of the warehouse document the current item came through (odn_dost),
// with its kind in front when kp_NrZTyp says so; "" when there is none.
std::string nr_dok_mag();

// RAP2BAZY: the period asked for and the documents of the chosen branches gathered into the
// open work tables; false on Esc or after its message.
bool rap2bazy();

// KP_RAPORT: the run from the menu.
bool kp_raport();

}  // namespace exchange::brewery
