// Stand-ins for the routines of the other sales editors the rules call (declared in
// sales/rules/others.h). The header editors' discount routine and the document totals are
// small and every value of a line passes through them, so they stand here in their least
// form: the line's value at its price after discount, the discount amount, the header's
// discount total and the net total; the totals from the VAT structure of TYMCZAS.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/messages.h"
#include "sales/rules/others.h"
#include "sales/rules/rules.h"
#include "stock/stock.h"
#include "tax/tax.h"

using namespace platform;

namespace sales {

namespace {
bool amount_flag = false;
std::string copied_documents;
bool spread_flag = false;
constexpr double kLimit = 999999999999.99;

bool rn_kind() {
    db::WorkArea* b = db::areas().find("baza_dok");
    return b && !b->eof() && db::field_text(*b, "rodz_ewid") == "RN";
}
}  // namespace

// owner: sales/header
std::string s_doki(const Value& co) {
    if (co.is_char()) copied_documents = co.str();
    return copied_documents;
}

// owner: sales/header
bool bon_nie_pr(std::optional<bool> ustaw) {
    if (ustaw) amount_flag = *ustaw;
    return amount_flag;
}

// owner: sales/header
bool przel_bon(std::optional<bool> co) {
    if (co) spread_flag = *co;
    return spread_flag;
}

// owner: sales/services
// The least form: the structure of TYMCZAS into the rate-sum table and the two totals from it
// (the totals line is not drawn).
void daj_wart_vat(const std::string& rodzaj, bool) {
    tax::vat::Structure out;
    tax::vat::strstawkowa("TYMCZAS", rodzaj, Value(), "", out);
    memvar::assign("global_wart", Value(suite::getsetptu_get(Value("ALL"), 1).value_or(0), 15, 2));
    memvar::assign("global_podat", Value(suite::getsetptu_get(Value("ALL"), 2).value_or(0), 15, 2));
}

// owner: sales/header
bool bonifki(bool czy_nowe_bon, double& pole) {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) return true;
    const double ilosc = db::field_num(*t, "ilosc"), cena_sp = db::field_num(*t, "cena_sp");
    const double cena_pobon = db::field_num(*t, "cena_pobon");
    const double bon_proc = db::field_num(*t, "bon_proc");
    const double v = e_round(cena_pobon * ilosc, 2);
    if (v > kLimit) {
        tk::kom3(Value("Przekroczony zakres pola. Zapis niemox`liwy !"));
        memvar::assign("czy_przekroczony", Value(true));
        return true;
    }
    const bool p_vat = memvar::log("p_vat"), netto = memvar::log("_czy_vat");
    const bool rn = rn_kind();
    double old_net = 0;
    if (p_vat && !netto) {
        db::put_field(*t, "wart_brut", Value(v, 15, 2));
        if (rn) db::put_field(*t, "wartosc_p", Value(v, 15, 2));
    } else {
        old_net = db::field_num(*t, "wartosc_p");
        db::put_field(*t, "wartosc_p", Value(v, 15, 2));
        if (p_vat && rn) db::put_field(*t, "wart_brut", Value(v, 15, 2));
    }
    double d;
    if (bon_proc != 0 && memvar::log("sp_bonifki"))
        d = e_round(bon_proc * cena_sp / 100, 2);
    else if (bon_proc != 0)
        d = cena_sp - e_round(cena_sp - bon_proc * cena_sp / 100, 2);
    else
        d = cena_sp - cena_pobon;
    if (d != 0 && !amount_flag) spread_flag = true;
    const Value symbol = db::field_value(*t, "vat_symbol");
    if (!netto) {
        const Value& st = memvar::value("sp_stawki");
        const bool exact = st.is_log() ? st.log() : st.as_num(1) != 2;
        d -= e_round(d * suite::stbr(symbol, exact) / 100, 2);
    }
    const double a = e_round(d * ilosc, 2);
    bool over = false;
    if (a > kLimit) {
        tk::kom3(Value("Przekroczony zakres pola. Zapis niemox`liwy !"));
        memvar::assign("czy_przekroczony", Value(true));
        over = true;
    } else {
        const double old_a = db::field_num(*t, "bonifik_p");
        db::put_field(*t, "bonifik_p", Value(a, 15, 2));
        if (memvar::num("_faktura") < 12) {
            double n = memvar::num("_bonifik_n") + a - (czy_nowe_bon ? 0 : old_a);
            if (!netto) {
                const double st = suite::getprocptu(symbol);
                n += e_round(st * a / 100, 2) - (czy_nowe_bon ? 0 : e_round(st * old_a / 100, 2));
            }
            memvar::assign("_bonifik_n", Value(n, 15, 2));
        }
    }
    if (!over && !memvar::log("czy_przekroczony")) {
        const double faktura = memvar::num("_faktura");
        if ((p_vat && netto) || (!p_vat && (faktura == 2 || faktura == 4)))
            memvar::assign("global_wart", Value(memvar::num("global_wart") - old_net +
                                                    db::field_num(*t, "wartosc_p"),
                                                15, 2));
        if ((!czy_nowe_bon && !p_vat) ||
            (rn && !memvar::log("czy_oferta") && !memvar::log("czy_zamowienie") && pole == 9))
            daj_wart_vat(totals_kind(), true);
        pole = 11;
    }
    return true;
}

// owner: sales/header
// The least form: the search; the dialog that adds the quantity to the line found raises.
bool f_czy_wpisany(const Value& ostatni_rek) {
    if (!memvar::log("czy_fakt") && !memvar::log("czy_parag")) return false;
    if (memvar::log("czy_parag") && !memvar::log("czy_fakt")) return false;
    db::WorkArea* t = db::areas().find("tymczas");
    db::WorkArea* m = db::areas().find("stan_mag");
    if (!t || !m) return false;
    const uint32_t own = t->recno();
    const double limit =
        ostatni_rek.is_num() ? ostatni_rek.num() : static_cast<double>(t->table().record_count());
    const std::string mat = db::field_text(*m, "material");
    const double mag = db::field_num(*m, "magazyn"), cena = db::field_num(*m, "cena");
    bool found = false;
    {
        db::KeepArea keep(t, db::KeepArea::kRecord);
        for (t->go_top(); !t->eof() && t->recno() <= limit; t->skip(1))
            if (t->recno() != own && db::field_text(*t, "material") == mat &&
                db::field_num(*t, "magazyn") == mag && db::field_num(*t, "cena") == cena &&
                db::field_num(*t, "mag_new") == 0) {
                found = true;
                break;
            }
    }
    if (!found || ostatni_rek.is_num()) return found;
    throw RuntimeError("F_CZY_WPISANY", "the header editors are not built yet");
}

// owner: sales/services
bool pozy_pierw(const std::string&, std::string&, double&, Value&, double&, Value*) {
    throw RuntimeError("POZY_PIERW", "the sales editor services are not built yet");
}
bool par_kontrah(Value&, Value&, bool) {
    throw RuntimeError("PAR_KONTRAH", "the sales editor services are not built yet");
}
bool czy_w_poz() {
    throw RuntimeError("CZY_W_POZ", "the sales editor services are not built yet");
}
// The least form: lot records of the goods in the warehouse exist (always, without price
// history, where the card itself holds the stock).
bool czy_analit(const std::string& mat, double mag, int) {
    if (memvar::log("sp_ceny")) return true;
    db::WorkArea* m = db::areas().find("stan_mag");
    if (!m) return false;
    db::KeepArea keep(m, db::KeepArea::kOrderRecord);
    m->set_order(stock::kOrderGoodsWh);
    return m->seek(Value(stock::goods_wh_key("0 ", mat, static_cast<int>(mag))));
}

// owner: sales/items
bool szuk_kas(const std::string& mat, const std::string& cena, const std::string& mag) {
    // Nothing deleted while the list of deleted lines is empty.
    const std::string key = mat + cena + mag;
    const std::string kasowane = memvar::text("kasowane");
    for (size_t i = 0; i + 29 <= kasowane.size(); i += 29)
        if (kasowane.compare(i, 29, key) == 0)
            throw RuntimeError("SZUK_KAS", "the item browse services are not built yet");
    return true;
}

}  // namespace sales
