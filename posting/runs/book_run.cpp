// The book of revenue and expenses and the lump-sum register postings of a statement's unit:
// the book position rule of advance-invoice chains (MOZNA_DO_KS), a purchase's value split
// over the book's expense columns (KS_WYL_KOL) and M_KSIEG_RYCZ, which converts a
// foreign-currency unit at the average NBP rate for income tax and posts it through the suite's
// KSIEGUJ or RYCZALTUJ (the routines the saves post through), then writes the entry number into
// the headers.
#include <algorithm>
#include <string>

#include "documents/currency.h"
#include "documents/posting_state.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/amounts.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting.h"
#include "platform/toolkit/messages.h"
#include "posting/runs/runs.h"

using namespace platform;

namespace posting {

bool book_active() {
    return memvar::log("_wrk_ksiega") && memvar::log("p_ksiega");
}

bool lump_sum_active() {
    return memvar::log("_wrk_ryczalt") && memvar::log("p_ryczalt");
}

double mozna_do_ks(bool& lOstZal) {
    lOstZal = false;
    db::WorkArea* h = db::areas().find("naglowek");
    if (!h) return 0;
    double lp = db::field_num(*h, "lp");
    if (lp == 0 && !alltrim(db::field_text(*h, "odn_poprz")).empty()) {
        if (alltrim(db::field_text(*h, "odn_nast")).empty() && documents::spr_zamk_ciagu(false))
            lOstZal = true;
        else
            lp = 999999;
    }
    return lp;
}

void ks_wyl_kol(const std::string& odnosnik, std::vector<double>& wartosci,
                std::vector<int>& kolumny, int kol_dom) {
    db::WorkArea* p = db::areas().find("pozycje");
    db::WorkArea* dk = db::areas().find("dokument");
    if (!p) return;
    const bool price_change = dk && db::field_text(*dk, "magazyn") == "5";
    db::KeepArea keep(p, db::KeepArea::kOrderRecord);
    p->set_order(1);
    const std::string key = suite::przeds() + suite::zaklad() + odnosnik;
    if (!p->seek(Value(key + str(1, 5)))) return;
    for (; !p->eof() && db::field_text(*p, "przeds") + db::field_text(*p, "zaklad") +
                                db::field_text(*p, "odnosnik") ==
                            key;
         p->skip(1)) {
        int kol = static_cast<int>(db::field_num(*p, "kol_ks"));
        if (kol == 0) kol = kol_dom;
        kol = std::clamp(kol, 10, 14);
        auto it = std::find(kolumny.begin(), kolumny.end(), kol);
        size_t i = static_cast<size_t>(it - kolumny.begin());
        if (it == kolumny.end()) {
            kolumny.push_back(kol);
            wartosci.push_back(0);
        }
        const double old_cw = db::field_num(*p, "old_cw");
        wartosci[i] +=
            price_change && old_cw != 0
                ? e_round(db::field_num(*p, "ilosc") * (db::field_num(*p, "cena") - old_cw), 2)
                : db::field_num(*p, "wartosc_p");
    }
}

bool m_ksieg_rycz(BookUnit u, double& ile_ok, double& ile_bad) {
    std::string id_kurs_ks;
    double kurs_ks = 0, wart_kks = 0;
    if (documents::jestwaluta()) income_tax_rate(u.cdata_wpl, id_kurs_ks, kurs_ks, wart_kks);
    const double zaokr = memvar::num("sp_zaokr");
    // The book and the register are kept in złoty in their rounding unit (whole złoty, tenths,
    // grosz): a currency amount is converted at the income-tax rate first and the złoty then
    // rounded (100.40 EUR at 4.0 is 401.60 zł, 402 in whole złoty; rounded in euro first it
    // would be 400). Without a rate the amount stays in the currency, rounded as it is.
    const bool convert = !id_kurs_ks.empty() && kurs_ks != 0;
    auto round = [&](double v) {
        return suite::licz_zaokr(convert ? documents::wal2zl(v, Value(wart_kks)) : v, zaokr);
    };
    const int selected = db::areas().current_area();
    auto mark = [&](const char* alias) {
        db::WorkArea* w = db::areas().find(alias);
        db::areas().select_area(selected);
        count_posting(true, u.all_odnosnik, 0, w ? db::field_value(*w, "lp") : Value(0), ile_ok,
                      ile_bad);
        return true;
    };
    if (book_active()) {
        const bool split = !u.kolumny.empty() || u.osobno;
        // The unit's value and its second value enter in złoty, rounded; a purchase's
        // per-column list keeps its lines' złoty values as they are.
        if (!split) u.wartosc = round(u.wartosc);
        u.wart_dod = round(u.wart_dod);
        if (split || u.wartosc != 0 || u.wart_dod != 0) {
            suite::BookEntry e;
            e.data = Value(u.dokdata);
            e.dokument = Value(u.dokument);
            e.nr_dowodu = Value(u.text_dowodu);
            e.kontrahent = Value(memvar::text("_kontrahent"));
            e.opis = u.jaki_opis;
            e.opis_szcz = u.opis_szcz;
            if (split) {
                Value kol = Value::array(), wart = Value::array();
                for (size_t i = 0; i < u.kolumny.size(); ++i) {
                    kol.arr().push_back(Value(static_cast<double>(u.kolumny[i])));
                    wart.arr().push_back(Value(u.wartosci[i], 15, 2));
                }
                e.kolumna = kol;
                e.kwota = wart;
            } else {
                e.kolumna = Value(static_cast<double>(u.kol));
                e.kwota = Value(u.wartosc, 15, 2);
                e.kol9 = Value(u.kol == 9);
            }
            e.wart_dod = Value(u.wart_dod, 15, 2);
            e.uwagi = Value(u.uwagi);
            e.id_kurs = Value(id_kurs_ks);
            e.kurs_walut = Value(kurs_ks);
            e.nr_ksef = Value(u.nr_ksef);
            if (suite::ksieguj(e) > 0) return mark("ksiega");
        } else {
            tk::kom3(Value("Kwota do zaksie`gowania ro`wna 0 !"), 0, 0, 2);
        }
        db::areas().select_area(selected);
        ++ile_bad;
        return false;
    }
    if (!lump_sum_active()) return false;
    suite::LumpSumEntry e;
    for (int i = 0; i < 10; ++i) e.kw[i] = round(u.kw[i]);
    e.data = Value(u.dokdata);
    e.opis = Value(alltrim(u.dokument) + " " + alltrim(u.text_dowodu));
    e.data_wpl = Value(u.cdata_wpl);
    e.uwagi = Value(u.uwagi);
    e.id_kurs = Value(id_kurs_ks);
    e.kurs_walut = Value(kurs_ks);
    e.nr_ksef = Value(u.nr_ksef);
    e.kontrahent = Value(memvar::text("_kontrahent"));
    if (suite::ryczaltuj(e) > 0) return mark("ryczalt");
    db::areas().select_area(selected);
    ++ile_bad;
    return false;
}

}  // namespace posting
