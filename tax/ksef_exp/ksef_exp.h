// The outgoing e-invoice queue: the FA(3) files of a branch and month taken into the queue table
// KSEF_EXP, shown to the operator, and the marked rows handed to the outside sender in an INI
// file of the month folder. The sender writes nr_ksef, upo and status -1 back into the rows;
// this program never writes nr_ksef or upo.
//
// One TKSF_EXP object lives for one visit of the operator (the menu entry KSF_EXP). While it
// lives it holds the file lock of the whole KSEF_EXP, so every write of the intake and the
// hand-off happens under it; the lock, the tables it opened and the caller's work area are given
// back when the object ends, an exception included.
#pragma once

#include <string>
#include <vector>

#include "platform/core/value.h"

namespace tax::ksef_exp {

// A description pair of one file: what it is ("Dok.: ..." or "Plik: ...") and what became of it.
using Opis = std::vector<std::string>;

class TKSF_EXP {
  public:
    // INIT: asks for the month with the month picker; nothing is opened when none is chosen.
    TKSF_EXP();
    // The same for a month given by the caller (year, month 1..12).
    TKSF_EXP(int year, int month);
    ~TKSF_EXP();
    TKSF_EXP(const TKSF_EXP&) = delete;
    TKSF_EXP& operator=(const TKSF_EXP&) = delete;

    bool Destroy();
    bool DajDok1();
    bool SaDoki();

    // Intake (taking the month's export folder into the queue).
    bool Odcz_XMLe();
    bool XML2Baza(const std::string& cPlik, Opis& aOpis);
    static std::string OdnZPliku(const std::string& cNazwa, Opis& aOpis);
    // Files the e-invoice writer left in the enterprise's KSEF_XML\Eksport for this branch and
    // month, moved into the month's export folder; the number moved. Files whose names lack the
    // writer's parts stay and are listed in zle_nazwy().
    int Rozdziel();
    const std::vector<std::string>& zle_nazwy() const { return zle_nazwy_; }

    // Hand-off to the outside sender.
    bool DokSeF(const std::vector<uint32_t>& czy_oznacz);
    bool XML2Ini(const std::vector<uint32_t>& czy_oznacz, std::string& cPlikIni,
                 std::vector<std::string>& aRaport, int& ile_ok);

    // Browse of the queue and its companions.
    bool PokazDoki();
    bool Wypisz_Okno(int nCo);
    bool Del_Poz();

    bool bazy_otwarte() const { return BazyOtwarte; }
    bool zablokowany() const { return KsefZablokowany; }
    const std::string& sciezka_exp() const { return sciezkaExp; }
    const std::string& sciezka_odcz() const { return sciezkaOdcz; }
    // The month folder (ends with a separator).
    std::string folder_miesiaca() const;

  private:
    void open_month(int year, int month);

    std::string sciezkaExp;
    std::string sciezkaOdcz;
    int _rok = 0;
    int mies = 0;
    bool BazyOtwarte = false;
    bool KsefZablokowany = false;
    platform::Value aSrodowisko;
    bool destroyed_ = false;
    std::vector<std::string> zle_nazwy_;
};

// KSF_EXP(): the menu entry of the outgoing queue.
bool ksf_exp();

// KOLORY_KSEF of the queue browse: {normal, cursor} entries of the row KSEF_EXP stands on.
std::vector<int> kolory_ksef();

}  // namespace tax::ksef_exp
