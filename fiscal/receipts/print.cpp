// A saved sales document printed as a fiscal receipt: whole, when the driver takes a receipt in
// one call, or line by line (begin, each line, end with the total); the printer's cashier; the
// conversion of a VAT symbol to the printer's fiscal rate and the printer kind's limits.
//
// The receipt is in the document tables before the printer sees it and nothing here writes to
// them; the callers delete a receipt the printer did not take. Every table visited is left on
// the order and record it stood on, and the header's semaphore, once taken, is given back.
#include <cmath>
#include <string>
#include <vector>

#include "fiscal/config/config.h"
#include "fiscal/fiscal.h"
#include "fiscal/printer/printer.h"
#include "fiscal/receipts/receipts.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/fs/files.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/operators.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;
namespace pdev = platform::devices;
namespace mv = platform::memvar;

namespace fiscal {
namespace {

constexpr int kReceiptLog = 8510;
constexpr const char* kPrinterKind = "  1  1";

long long grosze(double v) {
    return static_cast<long long>(e_round(v * 100, 0));
}

bool marker(const char* name) {
    return fs::file(name);
}

bool ask_continue() {
    return tk::decyzja(false, Value("Czy chcesz kontynuowac` wydruk?"), 0, 0,
                       Value::array({Value("W trakcie wydruku paragonu wysta`pil` bl`a`d."),
                                     Value("Jes`li wynikna`l` z powodu skon`czenia sie` papieru"),
                                     Value("w drukarce to po zal`ox`eniu nowej rolki mox`na"),
                                     Value("dokon`czyc` wystawianie paragonu.")}));
}

bool can_continue() {
    return _dfsymbol() == "DF301" && marker("END_TASM") && ask_continue();
}

// A line's unit price as the printer takes it: gross, a net price made gross by its VAT rate.
double gross_price(double price, bool od_brutta, const std::string& vat_symbol) {
    return od_brutta ? price
                     : price + e_round(price * suite::getprocptu(Value(vat_symbol)) / 100, 2);
}

// The line of the receipt on which POZYCJE stands, as the printer takes it; false with the
// line's message and event when it cannot be sent. number_is_line: the line number goes to
// the printer instead of the PLU number.
bool receipt_line(db::WorkArea& poz, db::WorkArea& mag, bool od_brutta, int nnr_poz, int mPLU,
                  int mNazwa, pdev::ReceiptLine& out) {
    const std::string material = db::field_text(poz, "material");
    const double magazyn = db::field_num(poz, "magazyn");
    if (!mag.seek(Value(text::_pl(suite::branch_key() + "11" + material + str(magazyn, 3))))) {
        if (nnr_poz == 1) tk::kom3(Value("Nie znaleziono towaru w bazie STAN_MAG."), 0, 0, 3);
        return false;
    }
    const std::string cplu = alltrim(db::field_text(mag, "plu"));
    if (alltrim(db::field_text(mag, "nazwa_fis")).empty() || cplu.empty()) {
        tk::kom3(
            Value::array({Value("Towar: \"" + alltrim(material) + "\" nie ma wpisanego numeru PLU"),
                          Value("lub nazwy fiskalnej w bazie STAN_MAG.")}),
            0, 0, 3);
        return false;
    }
    const std::string vat_symbol = db::field_text(poz, "vat_symbol");
    std::string cstawfis = vat_symbol;
    if (!stawka_fis(kPrinterKind, cstawfis)) {
        tk::kom3(Value("Bl`a`d przy konwersji stawki fiskalnej"), 0, 0, 3);
        fs::raport(kReceiptLog, "Konwersja VAT - FAIL");
        return false;
    }
    if (mPLU != 0 && mPLU < val(cplu)) {
        tk::kom3(Value("Przekroczony zakres PLU !"), 0, 0, 3);
        fs::raport(kReceiptLog, "Przekroczony zakres PLU.");
        return false;
    }
    const double cena_br = gross_price(db::field_num(poz, "cena_pobon"), od_brutta, vat_symbol);
    std::string cnazfis = alltrim(left(db::field_text(mag, "nazwa_fis"), mNazwa));
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (d && !d->to_printer(cnazfis)) fs::raport(kReceiptLog, "Kowersja LATIN - FAIL.");
    out.number = _dfsymbol() == "DF301" ? nnr_poz : static_cast<long long>(val(cplu));
    out.name = cnazfis;
    out.rate = cstawfis;
    out.unit = left(alltrim(suite::jm_nazwa(db::field_value(mag, "jm"))), 3);
    out.price = grosze(cena_br);
    const int decimals = static_cast<int>(mv::num("sp_ilosc", 3));
    out.quantity =
        static_cast<long long>(e_round(e_round(db::field_num(poz, "ilosc"), decimals) * 1000, 0));
    out.value = grosze(db::field_num(poz, "wartosc_p") + db::field_num(poz, "kw_podatku"));
    return true;
}

// The discount of the line POZYCJE stands on, for a whole receipt: the gross price before the
// discount (the sale price, made gross as the price after it is), its percent and the amount
// taken off, the gross value before the discount less the line's value. A line sold at its
// price (or above it) has none.
void line_discount(db::WorkArea& poz, bool od_brutta, pdev::ReceiptLine& l) {
    const double bon_proc = db::field_num(poz, "bon_proc");
    if (bon_proc <= 0) return;
    const double before =
        gross_price(db::field_num(poz, "cena_sp"), od_brutta, db::field_text(poz, "vat_symbol"));
    const int decimals = static_cast<int>(mv::num("sp_ilosc", 3));
    const long long value_before =
        grosze(e_round(e_round(db::field_num(poz, "ilosc"), decimals) * before, 2));
    if (value_before <= l.value) return;
    l.price_before = grosze(before);
    l.discount = value_before - l.value;
    l.discount_percent = grosze(bon_proc);
}

// The reference key (enterprise, branch, reference) of the line POZYCJE stands on.
std::string line_owner(db::WorkArea& poz) {
    return db::field_text(poz, "przeds") + db::field_text(poz, "zaklad") +
           db::field_text(poz, "odnosnik");
}

// POZYCJE stands on line n of the document whose lines are under key: the walk over a
// receipt's lines ends at its own last line, whatever line numbers the next document holds.
bool on_line(db::WorkArea& poz, const std::string& key, int n) {
    return !poz.eof() && line_owner(poz) == key && db::field_text(poz, "nr_poz") == str(n, 5);
}

// The payments of the receipt on which NAGLOWEK stands: its payment form for the whole, or,
// when the customer paid part of it in cash (the change dialog's amount, kw_zaplaty) and the
// form is another, that part in cash and the rest by the form.
std::vector<pdev::ReceiptPayment> payments_of(db::WorkArea& nag, long long total) {
    // The printer gets the forms' own letters: a form kept in the internal notation (the
    // suite's list wrote "Goto`wka") is converted as any text on its way out.
    std::string form = text::_p(alltrim(db::field_text(nag, "forma_plat")));
    const std::string cash = text::_p("Goto`wka");
    if (form.empty()) form = cash;
    const bool is_cash = suite::cash_form(form);
    const Value paid = mv::value("kw_zaplaty");
    const long long in_cash = paid.is_num() ? grosze(paid.num()) : 0;
    if (!is_cash && in_cash > 0 && in_cash < total)
        return {{cash, in_cash}, {form, total - in_cash}};
    return {{form, total}};
}

// The whole receipt of the positioned tables, for the drivers that print it in one call.
bool whole_receipt(db::WorkArea& nag, db::WorkArea& poz, db::WorkArea& mag, bool lZwrOpak,
                   const PrinterSettings& s, pdev::WholeReceipt& r) {
    int mPLU = 0, mNazwa = 40;
    max_plu(kPrinterKind, mPLU, mNazwa);
    const bool od_brutta = db::field_value(nag, "od_brutta").as_log(false);
    const std::string key = line_owner(poz);
    for (int n = 1; on_line(poz, key, n); ++n) {
        pdev::ReceiptLine l;
        if (!receipt_line(poz, mag, od_brutta, n, mPLU, mNazwa, l)) return false;
        line_discount(poz, od_brutta, l);
        r.lines.push_back(l);
        poz.skip(1);
    }
    r.packaging_return = lZwrOpak;
    r.eprom = s.ceprom.as_str();
    r.nip_novi = s.nip_novi.as_log(false);
    r.nip_posnet = s.nip_posnet.as_log(false);
    r.total = grosze(db::field_num(nag, "wartosc") + db::field_num(nag, "kw_podatku"));
    r.payments = payments_of(nag, r.total);
    r.nip = alltrim(db::field_text(nag, "nip_parag"));
    r.person = alltrim(mv::text("_osoba_pr"));
    return true;
}

bool whole_protocol(pdev::FiscalDriver& d, db::WorkArea& nag, db::WorkArea& poz, db::WorkArea& mag,
                    bool lZwrOpak) {
    const PrinterSettings s = akt_druk_get();
    bool wynik = false;
    for (;;) {
        pdev::WholeReceipt r;
        {
            db::KeepArea keep(&poz, db::KeepArea::kOrderRecord);
            if (!whole_receipt(nag, poz, mag, lZwrOpak, s, r)) break;
        }
        int nrbledu = 0;
        wynik = _dfbladkom(d.print_receipt(r), true, false, Value(), "WD_DRPARAG", &nrbledu) == 0;
        if (wynik || !(_dfsymbol() == "FP600" && (nrbledu == 109 || nrbledu == 112))) break;
        if (!tk::decyzja(
                true, Value("Ponowic` wydruk paragonu ?"), 0, 0,
                Value::array({Value("Brak papieru w drukarce fiskalnej !"),
                              Value("Zal`o`x` nowa` rolke` papieru i nacis`nij klawisz \"Zatw.\""),
                              Value("na drukarce w celu dokon`czenia wydruku paragonu."),
                              Value("Naste`pnie pono`w wydruk.")}))) {
            wynik = false;
            break;
        }
    }
    if (wynik) {
        if (mv::log("otwier_szuf")) _dfszuflady(false);
        double wlaczzegar = 0;
        if (db::WorkArea* u = db::areas().find("fisk_urz"); u && !u->eof())
            wlaczzegar = db::field_num(*u, "wlaczzegar");
        if (mv::num("p_query") > 1 || (_dfsymbol() == "DF301" && wlaczzegar > 1)) {
            int czaszwloki = 3;
            const bool moznazegar = _dfsymbol() == "DF301" && daj_czaszwl(czaszwloki);
            if (_dfsymbol() != "DF301") czaszwloki = 3;
            Value lines = Value::array({Value("Wydruk paragonu zakon`czony pomys`lnie.")});
            if (moznazegar)
                lines = Value::array(
                    {Value("Wydruk paragonu zakon`czony pomys`lnie."),
                     Value("Zegar zostanie wl`a`czony za " + std::to_string(czaszwloki) + "s.")});
            tk::kom3(lines, 0, 0, czaszwloki);
            if (moznazegar) d.display_clock();
        }
        fs::raport(kReceiptLog, "Wydruk paragonu - OK.");
    } else {
        d.cancel_receipt();
        fs::raport(kReceiptLog, "Wydruk paragonu - FAIL. Zakonczenie");
    }
    return wynik;
}

bool line_protocol(pdev::FiscalDriver& d, db::WorkArea& nag, tk::WindowGuard& note) {
    if (_dfbladkom(d.begin_receipt(-1), true, false, Value(), "FDBEGINTIC") > 0) return false;
    bool wynik = true;
    if (!par_pozycje()) {
        _dfbladkom(d.cancel_receipt(), false, false, Value(), "FDSTORNOTI");
        fs::raport(kReceiptLog, "Uniewaznienie paragonu.");
        return false;
    }
    const long long total =
        grosze(db::field_num(nag, "wartosc") + db::field_num(nag, "kw_podatku"));
    const int r = d.end_receipt(total, {}, "", mv::text("_osoba_pr"));
    if (_dfbladkom(r, true, false, Value(), "FDENDTICKET") == 0) {
        note.close();
    } else {
        wynik = can_continue();
    }
    if (wynik) {
        if (mv::log("otwier_szuf")) _dfszuflady(false);
        if (mv::num("p_query") > 1)
            tk::kom3(Value("Wydruk paragonu zakon`czony pomys`lnie."), 0, 0, 3);
        fs::raport(kReceiptLog, "Wydruk paragonu - OK.");
    } else {
        d.cancel_receipt();
        fs::raport(kReceiptLog, "Wydruk paragonu - FAIL. Zakonczenie");
    }
    return wynik;
}

}  // namespace

bool stawka_fis(const std::string& kodslo, std::string& symbol) {
    const int device = getnrurzfisk(kodslo);
    if (device == 0) return false;
    const std::string letter = alltrim(suite::fiski(device, symbol));
    if (letter.empty()) return false;
    symbol = letter;
    return true;
}

bool max_plu(const std::string& kodslo, int& mPLU, int& mNazwa) {
    mPLU = 0;
    db::AreaGuard selected(db::areas().current_area());
    const bool was_open = db::_test_open("FISK_SLO");
    if (!was_open && !db::_open_set("FISK_SLO", "S")) return false;
    bool found = false;
    if (db::WorkArea* w = db::areas().find("fisk_slo")) {
        db::KeepArea keep(w, db::KeepArea::kOrderRecord);
        for (w->go_top(); !w->eof(); w->skip(1))
            if (db::field_text(*w, "kodslo") == kodslo) {
                mPLU = static_cast<int>(db::field_num(*w, "maxPlu"));
                const int n = static_cast<int>(db::field_num(*w, "maxNazwa"));
                if (n > 0) mNazwa = n;
                found = true;
                break;
            }
    }
    if (!was_open) db::_close_set("FISK_SLO");
    return found;
}

bool par_pozycje() {
    db::WorkArea* poz = db::areas().find("pozycje");
    db::WorkArea* mag = db::areas().find("stan_mag");
    db::WorkArea* nag = db::areas().find("naglowek");
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (!poz || !mag || !nag || !d) return false;
    int mPLU = 0, mNazwa = 40;
    max_plu(kPrinterKind, mPLU, mNazwa);
    const bool od_brutta = db::field_value(*nag, "od_brutta").as_log(false);
    bool wynik = true;
    const std::string key = line_owner(*poz);
    for (int nnr_poz = 1; wynik && on_line(*poz, key, nnr_poz); ++nnr_poz) {
        pdev::ReceiptLine l;
        if (!receipt_line(*poz, *mag, od_brutta, nnr_poz, mPLU, mNazwa, l)) {
            wynik = false;
            break;
        }
        if (_dfbladkom(d->receipt_line(l), true, false, Value(), "FDLINETICKET") > 0)
            wynik = can_continue();
        if (wynik) poz->skip(1);
    }
    return wynik;
}

void _dfkasjer(std::string* nazwa_out) {
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (!d) return;
    int nr = static_cast<int>(suite::current_operator().numer);
    std::string nazwa = suite::current_operator().nazwisko;
    int mnr_kasy = 0, mnr = 0, mnazwa = 0;
    if (d->cashier_params(mnr_kasy, mnr, mnazwa) != 0) {
        fs::raport(kReceiptLog, "Blad przy inicjacji kasjerow. fdPARPOS");
        if (nazwa_out) *nazwa_out = nazwa;
        return;
    }
    if (nr > mnr) {
        fs::raport(kReceiptLog, "Przekroczenie zakresu nr " + std::to_string(nr));
        nr = 0;
        if (!tk::decyzja(
                true, Value("Czy przypisac` nr 0 ?"), 0, 0,
                Value::array({Value("Nr kasjera przewyx`sza liczbe` maksymalna`"),
                              Value("w drukarce. Mox`na przypisac` kasjera"),
                              Value("do numeru 0 lub nie definiowac` w ogo`le kasjera !")}))) {
            nazwa.clear();
            fs::raport(kReceiptLog, "Nazwa pusta przypisana");
        }
    }
    int nr_kasy = static_cast<int>(akt_druk_get().nr_stan.as_num());
    if (nr_kasy > mnr_kasy) {
        fs::raport(kReceiptLog, "Przekroczenie zakresu nr kas");
        nr_kasy = 1;
    }
    nazwa = left(nazwa, mnazwa);
    d->to_printer(nazwa);
    if (d->define_cashier(nr_kasy, nr, nazwa) != 0) {
        fs::raport(kReceiptLog, "Blad definicji kasjera");
        fs::raport(kReceiptLog, "Kasjer \"" + nazwa + "\"");
        d->define_cashier(1, 0, "");
    }
    if (nazwa_out) *nazwa_out = nazwa;
}

bool _druk_parag_full(const std::string& codnosnik, bool lZwrOpak) {
    tk::WindowGuard note(tk::kom4(Value("drukowanie paragonu.")));
    const bool debug = marker("DEBUG");
    if (debug) {
        tk::kom3(Value("Wersja testowa bez inicjacji drukarki fiskalnej !"), 0, 0, 3);
    } else if (!_dfinit(false)) {
        return false;
    }
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    db::AreaGuard selected(db::areas().current_area());
    if (!debug && d) {
        _dfbladkom(d->display("", ""), false, false, Value(), "FDDISPCONS");
        _dfkasjer(nullptr);
    }
    db::WorkArea* nag = db::areas().find("naglowek");
    db::WorkArea* poz = db::areas().find("pozycje");
    db::WorkArea* mag = db::areas().find("stan_mag");
    if (!nag || !poz || !mag) return false;
    db::KeepArea keep_nag(nag, db::KeepArea::kOrderRecord);
    nag->set_order(3);
    if (!nag->seek(Value(suite::branch_key() + codnosnik))) {
        tk::kom3(Value("Nie znaleziono paragonu !"), 0, 0, 2);
        return true;
    }
    db::areas().select_area(nag->number());
    db::SemaphoreHold held;
    if (!held) return true;
    db::KeepArea keep_poz(poz, db::KeepArea::kOrderRecord);
    db::KeepArea keep_mag(mag, db::KeepArea::kOrderRecord);
    poz->set_order(1);
    mag->set_order(4);
    if (debug || !d) return true;
    if (!poz->seek(Value(suite::branch_key() + codnosnik + "    1"))) {
        tk::kom3(Value("Trzeba wykonac` indeksowanie !"), 0, 0, 3);
        return false;
    }
    int last = -1;
    if (d->last_receipt(last) != 0) last = -1;
    note_printing(codnosnik, last);
    const bool wynik =
        wd_drfis() ? whole_protocol(*d, *nag, *poz, *mag, lZwrOpak) : line_protocol(*d, *nag, note);
    if (wynik) printing_done();
    return wynik;
}

bool _druk_parag(const std::string& odnosnik) {
    return _druk_parag_full(odnosnik, false);
}

bool wd_drfis() {
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    return d && d->whole_receipt();
}

bool cw_forpl(std::string& forma) {
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    return d && d->propose_payment(forma);
}

}  // namespace fiscal
