// The lines of a received e-invoice (TPOZYKSEF): made, read, browsed with goods assigned, and
// copied into the warehouse editor's TYMCZAS. The editor reaches it through
// tax::tpozyksef_shpozy (tax/tax.h); tests drive the steps one by one.
#pragma once

#include <string>
#include <vector>

namespace platform::db {
class WorkArea;
}

namespace tax::pozyksef {

// The net of a line of POZYKSEF in złoty: the invoice's value of the line (WARTOSC; a currency
// line's turned whole at the rate), so that the purchase equals the invoice whatever places its
// unit price has; else its price times its quantity.
double line_net(platform::db::WorkArea& p);

// The program's VAT symbol of a received line's KSeF rate code (P_12), the codes of the
// program's own e-invoices included; "" for a code the program has no rate for (reverse charge
// "oo", which the purchase cannot carry).
std::string invoice_symbol(const std::string& stawka);

// STPOD(cStawka): the percentage of a KSeF rate code that has one ("23" 23, "8" 8 ...), else 0.
double stpod(const std::string& cStawka);

class TPOZYKSEF {
  public:
    explicit TPOZYKSEF(const std::string& cPlik = {});
    ~TPOZYKSEF();
    TPOZYKSEF(const TPOZYKSEF&) = delete;
    TPOZYKSEF& operator=(const TPOZYKSEF&) = delete;

    bool ZrobTmp();
    bool OdczytajXML(const std::string& cPlik = {});
    bool ShPozy(int nXg, int nYl, int nXd, int nYp, const std::string& cNrDok);
    bool Destroy();

    // The verification that every line has goods, and the copy into TYMCZAS.
    bool Weryfikuj();
    bool Kopiuj();

    double suma() const { return suma_wart; }
    double podatek() const { return _kw_podatku; }
    const std::string& nazwa_bazy() const { return NazwaBazy; }

  private:
    void przypisz();
    std::string NazwaBazy;
    std::string Plik;
    double suma_wart = 0;
    double _kw_podatku = 0;
};

// The lots the last copy (Kopiuj) added to STAN_MAG for the document being made: forgotten once
// the document is saved; dropped when it is not, each one only while it is still empty (no
// quantity, nothing taken off or reserved). Gives the number dropped.
void forget_added_lots();
int drop_added_lots();

// KOLORY_KSEF of the line browse: {cells, cursor} of the current line.
std::vector<int> kolory_ksef();

}  // namespace tax::pozyksef
