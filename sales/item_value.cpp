// The value of the current line of the sales document under edit (_OBLICZ), worked out again
// after one of its inputs changed. A cascade of stages keyed by the browse column that
// changed: goods (2) -> quantity and price (5, 6) -> discount percent (8) -> discount (9) ->
// VAT rate (11); each stage hands over to the next, so a new goods item runs them all and a
// rate change only the last. The document's running totals global_wart and global_podat move
// by the line's differences, and the VAT structure is refreshed from the line's previous
// values in tab_fast. A value above the field limit stops the cascade and sets
// czy_przekroczony; the line keeps what was already written.
#include "documents/checks_documents.h"
#include "documents/choose_returns.h"
#include "documents/prices_conversions.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "sales/rules/others.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "tax/tax.h"

using namespace platform;

namespace sales {

namespace {

constexpr double kLimit = 999999999999.99;

Value money(double v) {
    return Value(v, 15, 2);
}

void overflow() {
    tk::kom3(Value("Przekroczony zakres pola. Zapis niemox`liwy !"));
    memvar::assign("czy_przekroczony", Value(true));
}

bool oss_document() {
    const Value* kraj = memvar::find("os_panstwo");
    return kraj && kraj->is_char() && !alltrim(kraj->str()).empty();
}

// The goods stage: the line takes the card's data, price, VAT symbols and proposed discount.
void goods_stage(db::WorkArea& t, const Value& znana_cena) {
    db::put_field(t, "jm", odczyt_z_mag("jm"));
    db::put_field(t, "magazyn", odczyt_z_mag("magazyn"));
    db::put_field(t, "grupa", odczyt_z_mag("grupa"));
    db::put_field(t, "cena_sp", znana_cena.is_num() ? znana_cena : odczyt_z_mag("cena"));
    db::WorkArea& m = *db::areas().find("stan_mag");
    if (memvar::num("_faktura") == 11 && oss_document()) {
        db::WorkArea* p = db::areas().find("pozycje");
        const Value id = p ? db::field_value(*p, "id_st_oss") : Value(0.0, 3, 0);
        db::put_field(t, "id_st_oss", id);
        db::put_field(t, "old_st_oss", id);
    } else {
        const Value* stv2 = memvar::find("_stv2");
        const bool second = stv2 && stv2->is_log() && stv2->log();
        db::put_field(t, "vat_symbol", odczyt_z_mag(second ? "vat_2" : "vat"));
        db::put_field(t, "old_vat", odczyt_z_mag(second ? "tabu_vat_2" : "tabu_vat"));
    }
    db::put_field(t, "czy_brut", db::field_value(m, "czy_brut"));
    db::put_field(t, "nazwa_mat", db::field_value(m, "nazwa_mat"));
    if (memvar::log("p_ryczalt") && memvar::log("_wrk_ryczalt")) documents::podaj_rycz();
    db::put_field(t, "ryczalt", db::field_value(m, "ryczalt"));
    if (memvar::log("_czy_jest") && !bon_nie_pr()) {
        const double upust = memvar::num("sp_upust");
        double b;
        if (upust == 1)
            b = memvar::num("_bon_proc");
        else if (upust == 2 || upust == 4)
            b = goods::upust_grupy();
        else
            b = goods::upust_indyw(memvar::value("_kontrahent"));
        db::put_field(t, "bon_proc", Value(b, 6, 2));
    }
    if (db::field_text(t, "grupa") == "u" && db::field_num(t, "ilosc") == 0)
        db::put_field(t, "ilosc", Value(1.0, 13, 5));
}

// No VAT on the lines: the enterprise keeps no VAT register, or the kind is registered
// outside it ("RN") and is neither an offer, nor an order, nor a "Wz ".
bool lines_without_vat() {
    if (!memvar::log("p_vat")) return true;
    db::WorkArea* b = db::areas().find("baza_dok");
    if (!b || b->eof()) return false;
    return db::field_text(*b, "rodz_ewid") == "RN" && !memvar::log("czy_oferta") &&
           !memvar::log("czy_zamowienie") && db::field_text(*b, "dokument") != "Wz ";
}

}  // namespace

double gross_share(const Value& key) {
    return suite::stbr(key, documents::stawki_exact());
}

std::string totals_kind() {
    const double faktura = memvar::num("_faktura");
    if (faktura >= 12) return "sp_kor";
    if ((faktura == 2 || faktura == 4) && !memvar::log("czy_kasa") && !memvar::log("czy_parag"))
        return "sp_sn";
    return "sp";
}

bool _oblicz(const Value& pole, const Value& czy_nowe_bon_arg, const Value& czy_wyswietlac,
             const Value& znana_cena) {
    db::WorkArea* found = db::areas().find("tymczas");
    if (!found) throw RuntimeError("_OBLICZ", "the work table TYMCZAS is not open");
    db::WorkArea& t = *found;
    const bool czy_nowe_bon = czy_nowe_bon_arg.as_log(false);
    const bool shown = czy_wyswietlac.as_log(true);
    double stage = pole.as_num(0);
    const bool netto = memvar::log("_czy_vat"), oss = oss_document();
    const bool advance = memvar::log("p_vat") && memvar::log("f_zalicz");
    const double faktura = memvar::num("_faktura");
    memvar::assign("czy_przekroczony", Value(false));

    if (stage == 2 && !alltrim(db::field_text(t, "material")).empty()) {
        goods_stage(t, znana_cena);
        stage = 6;
    }
    db::put_field(t, "papierosy", Value(documents::czypapieros(db::field_text(t, "material"))));

    if (stage == 5 || stage == 6) {
        const double cena = e_round(db::field_num(t, "cena_sp"), 2);
        db::put_field(t, "cena_sp", Value(cena, 13, 2));
        db::put_field(t, "cena_pobon", Value(cena, 13, 2));
        const double product = cena * db::field_num(t, "ilosc");
        if (product > kLimit) {
            overflow();
        } else {
            bool value_set = true;
            double wart = product;
            if (advance) {
                if (!netto) wart -= wyl_vatpoz();
            } else if (oss) {
                const double id = db::field_num(t, "id_st_oss");
                value_set = id > 0;
                if (value_set && !netto)
                    wart -= product * gross_share(suite::oss_rate_key(Value(id, 3, 0))) / 100;
            } else if (!netto) {
                wart -= product * gross_share(db::field_value(t, "vat_symbol")) / 100;
            }
            if (value_set) db::put_field(t, "wart_obl", money(wart));
            stage = 8;
        }
    }
    if (stage == 8) {
        const double cena = db::field_num(t, "cena_sp");
        const double d = db::field_num(t, "bon_proc") * cena / 100;
        const double pobon =
            memvar::log("sp_bonifki") ? cena - e_round(d, 2) : e_round(cena - d, 2);
        db::put_field(t, "cena_pobon", Value(pobon, 13, 2));
        stage = 9;
    }
    bool discounted = false;
    if (stage == 9) {
        // The discount values the line; the VAT stage follows unless a value overflowed.
        bonifki(czy_nowe_bon, static_cast<int>(stage), shown);
        if (!memvar::log("czy_przekroczony")) stage = 11;
        discounted = true;
    }
    if (lines_without_vat()) return true;

    const std::string letter = db::field_text(t, "grupa") == "u" ? "U" : "D";
    if (faktura == 15) {
        Value* tab = memvar::find("tab_fast");
        if (tab && tab->is_array() && tab->arr().size() >= 4) {
            if (!oss) {
                if (alltrim(tab->at(3).as_str()).empty())
                    tab->at(3) = db::field_value(t, "vat_symbol");
            } else if (tab->at(3).as_num(0) == 0) {
                tab->at(3) = db::field_value(t, "id_st_oss");
                tab->at(4) = Value(letter);
            }
        }
    }

    if (stage == 11) {
        if (!discounted) {
            bonifki(czy_nowe_bon, static_cast<int>(stage), shown);
        }
        const std::string symbol = db::field_text(t, "vat_symbol");
        double v;
        if (symbol == "2") {
            v = db::field_num(t, "kw_podatku");
        } else if (memvar::log("f_zalicz")) {
            v = e_round(
                wyl_vatpoz(Value(db::field_num(t, "ilosc") * db::field_num(t, "cena_pobon"))), 2);
        } else {
            // On OSS documents the line's rate is its OSS_ST rate among the country's rates
            // in force.
            const Value key =
                oss ? suite::oss_rate_key(db::field_value(t, "id_st_oss")) : Value(symbol);
            v = netto ? e_round(suite::getprocptu(key) * db::field_num(t, "wartosc_p") / 100, 2)
                      : e_round(gross_share(key) * db::field_num(t, "wart_brut") / 100, 2);
        }
        if (v > kLimit) {
            overflow();
        } else {
            const double old_vat = db::field_num(t, "kw_podatku");
            const double old_net = db::field_num(t, "wartosc_p");
            db::put_field(t, "kw_podatku", money(v));
            if (netto) {
                db::put_field(t, "wart_brut", money(old_net + v));
            } else {
                const double net = db::field_num(t, "wart_brut") - v;
                db::put_field(t, "wartosc_p", money(net));
                db::put_field(t, "wart_obl", money(net + db::field_num(t, "bonifik_p")));
                memvar::assign("global_wart", money(memvar::num("global_wart") - old_net + net));
            }
            memvar::assign("global_podat", money(memvar::num("global_podat") - old_vat + v));
            if (!czy_nowe_bon) {
                Value* new_stawki = memvar::find("new_stawki");
                Value own;
                tax::vat::daj_fast_vat(totals_kind(), Value(shown), memvar::value("tab_fast"),
                                       memvar::value("old_stawki"), new_stawki ? *new_stawki : own);
            }
        }
    }

    if (oss && db::field_num(t, "id_st_oss") > 0) {
        const int pos = suite::getpozptu(suite::oss_rate_key(db::field_value(t, "id_st_oss")));
        Value* lista = memvar::find("os_dost_usl");
        if (pos > 0 && lista && lista->is_array()) {
            while (lista->arr().size() < static_cast<size_t>(pos)) lista->arr().push_back(Value());
            lista->at(static_cast<size_t>(pos)) = Value::array(
                {Value(text::_p(db::field_text(t, "nazwa_mat"))), db::field_value(t, "ilosc")});
        }
    }
    return true;
}

}  // namespace sales
