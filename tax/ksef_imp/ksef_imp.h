// Received e-invoices: the import menu KSF_START, the import parameters of an enterprise and
// branch, the reading of the FA(3) files the outside receiver leaves in E/KSEF_XML/Import into
// the register KSEF_IMP, the register's browse and the copy of a received purchase into a goods
// receipt of the warehouse editor. The lines of that receipt come from TPOZYKSEF (lines.h).
//
// The reading and the receiver keep out of each other's way by two lock files in E/KSEF_XML:
// the receiver's BLOK_DOK.imp (the reading is refused while it exists) and this program's
// BLOK_DOK.kop (written for the time of a reading, removed on every exit).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/value.h"
#include "tax/ksef_shared.h"

namespace platform::xml {
class Node;
}

namespace tax::ksef_imp {

// The values of one received e-invoice as the register keeps them.
struct DaneXml {
    std::string rodz_dok, oper_kier, nr_dowodu;
    platform::Date data_wyst{};
    double wartosc = 0;
    std::string waluta, nr_ksef, nazwa_knt, nip, adres;
    // The payment form the invoice names (Fa/Platnosc), as the program names it: a form code
    // through the enterprise's payment-form map, or the description of another form; empty
    // when the invoice names none or the map does not name its code.
    std::string forma_plat;
    // The counterparty's name or address was longer than its field of the register and is kept
    // there cut to the field (the file keeps it whole).
    bool cut = false;
};

class TKSF_IMP {
  public:
    // INIT: the import parameters loaded; z_par_edyt for the parameter screen.
    explicit TKSF_IMP(bool z_par_edyt = false);
    ~TKSF_IMP();
    TKSF_IMP(const TKSF_IMP&) = delete;
    TKSF_IMP& operator=(const TKSF_IMP&) = delete;

    bool Destroy();
    bool PokazDoki();
    // The table set of the review opened (what PokazDoki opens before reading and browsing).
    bool OpenSet();

    // Parameters.
    bool Par_Ini(bool z_ki_par);
    bool Par_Edyt();
    static std::string parameter_file();

    // Reading the import folder.
    std::vector<std::string> ListaXML() const;
    bool XMLe2Baza();
    // `ile_skroc`, when given, counts the rows appended with the counterparty's name or address
    // cut to the register's field.
    bool XML2Baza(const std::string& cPlik, int& ile_juz_jest, int* ile_skroc = nullptr);
    bool DaneZXML(const std::string& cPlik, DaneXml& d);

    // Browse and its companions.
    bool PrzeglDoki();
    bool Wypisz_Okno(int nCo);
    bool Kop2Ewi();
    bool Del_Przeslane(int nKtore);
    bool Op_Typ(const std::string& cTyp);

    const std::string& sciezka_imp() const { return sciezkaImp; }

    bool si_init = false;
    int si_kontr_k = 1;
    int si_knt_akt = 1;
    std::string si_pow_wpr;
    bool si_koja_2 = false;
    bool si_ozn_dst = true;
    int si_d_obow = 1;
    std::string si_nipbrak;

  private:
    std::string sciezkaImp;
    bool BazyOtwarte = false;
    platform::Value aSrodowisko;
    std::string text_close = "ZAMIEN";
    std::string tables_;
    bool destroyed_ = false;
};

// KSF_IMP() / KSF_START(): the menu entry and the import menu.
bool ksf_imp();
bool ksf_start();

// The invoice a received correcting e-invoice corrects (its first DaneFaKorygowanej): number,
// issue date and KSeF number (empty for an invoice issued outside the system).
struct FaKorygowana {
    std::string nr;
    platform::Date data{};
    std::string nr_ksef;
};
// The corrected invoice of the e-invoice element Faktura; nullopt when it names none.
std::optional<FaKorygowana> fa_korygowana(const platform::xml::Node& faktura);

// The purchase of the branch made from the corrected invoice: a header of the supplier, of a
// kind that purchase corrections are made to (direction "z", stock effect "3", VAT meaning "0"),
// whose KSeF number is the invoice's, or else whose supplier's number is its number; the latest
// such. Its record number in NAGLOWEK, 0 when there is none.
uint32_t corrected_purchase(const std::string& kontrahent, const FaKorygowana& fa);

// KOP_DOK(_kontrahent, _nr_dowodu, _data_wyst, _nr_ksef): the purchase editor opened for the
// received e-invoice KSEF_IMP stands on; true when the document was saved (the row is then
// marked copied by this program). The purchase starts with the invoice's payment form
// forma_plat (none when empty). A correcting e-invoice (KOR...) is no receipt: it becomes the
// purchase correction the operator chooses, of the purchase made from the invoice it corrects
// (korygowana), with the correction's number, date and KSeF number and the corrected document
// in its header; without that purchase nothing is opened and the operator is told why.
bool kop_dok(const std::string& kontrahent, const std::string& nr_dowodu, platform::Date data_wyst,
             const std::string& nr_ksef, const std::string& forma_plat = {},
             const std::optional<FaKorygowana>& korygowana = {});

// SKRTEKST(cText, n): the text trimmed, in its display form, cut with "..." to n characters and
// padded to exactly n.
std::string skrtekst(const std::string& text, int n);

// KOP_KON(oXml, @cId, NIL, si_kontr_k, si_knt_akt, si_koja_2, si_nipbrak): the seller of a
// received e-invoice (the element Faktura) found in, or added to, the customer register of the
// current enterprise: by NIP (1), chosen by hand (2) or by NIP and else by hand (3); an existing
// customer's name and address updated with knt_akt 1. True with KONTRAHE on the customer; the
// customer code in id. False (why in *error) when none was found or added.
bool kop_kon(const platform::xml::Node& faktura, std::string& id, int kontr_k, int knt_akt,
             bool koja_2, const std::string& nipbrak, std::string* error = nullptr);

// KOLORY_KSEF of the register browse: {cells, cursor} for the row KSEF_IMP stands on.
std::vector<int> kolory_ksef();

// The columns the register's browse searches with Ctrl+F3 (kind, number, issue date, value,
// KSeF number, file, and the seller's name, NIP and address without blanks).
std::vector<ksef_files::SearchColumn> register_search_columns();

}  // namespace tax::ksef_imp
