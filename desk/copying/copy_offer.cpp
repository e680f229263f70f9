// WPISZ_OFERTE: every line of a stored offer or order copied into the item work table of the
// document under edit. In a sales document (modes 1 offer, 2 sales order) each line is priced
// for it (net or gross, currency, export kind, discount rounding), checked against stock and the
// receipt's line limit, valued, linked to its order line and given its additional data; a
// warehouse document (mode 4, purchase order) takes the lines over as they stand. Afterwards the
// editor's totals are worked out again. The tables are given back as they were found.
#include <optional>
#include <string>

#include "desk/copying/copying.h"
#include "documents/documents.h"
#include "documents/prices_conversions.h"
#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace documents {

namespace {

namespace mv = platform::memvar;

std::string what(int mode) {
    return mode == 1 ? "oferty: " : "zamo`wienia: ";
}

bool foreign(const std::string& waluta) {
    const std::string w = alltrim(waluta);
    return !w.empty() && w != "PLN" && w != "PLZ";
}

// The lines of one document copied; status 1 offer, 2 sales order, 4 purchase order, 0 a
// document copied onto a delivery (DOK2DOST: no order link, no additional data, a missing card,
// the receipt limit or a missing exchange rate stop the copy). False after such a stop.
bool copy_lines(const Value& odnosnik, const Value& dokument, const Value& nr_dowodu, int status) {
    const bool delivery = status == 0;
    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* p = db::areas().find("pozycje");
    db::WorkArea* s = db::areas().find("stan_mag");
    db::WorkArea* d = db::areas().find("dokument");
    db::WorkArea* tym = db::areas().find("tymczas");
    if (!n || !p || !s || !d || !tym) return false;
    const std::string m_odn = padl(alltrim(odnosnik.as_str()), 6);
    const std::string m_dok = dokument.as_str(), m_nr = nr_dowodu.as_str();
    const bool sp_ceny = mv::log("sp_ceny");
    db::AreaGuard selected(db::areas().current_area());
    Value saved;
    db::zap_obszar(saved, "POZYCJE", 1);
    db::zap_obszar(saved, "NAGLOWEK", 3);
    db::zap_obszar(saved, "STAN_MAG", sp_ceny ? 2 : 4);
    db::zap_obszar(saved, "DOKUMENT", 1);
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};
    bool opened_zamow = false;
    if (status == 2 && !db::_test_open("ZAMOW")) {
        if (!db::_open_set("ZAMOW", "S")) return false;
        opened_zamow = true;
    }
    struct CloseZamow {
        bool on;
        ~CloseZamow() {
            if (on) db::_close_set("ZAMOW");
        }
    } close_zamow{opened_zamow};

    const std::string branch = suite::branch_key();
    if (!n->seek(Value(branch + m_odn))) {
        tk::kom3(Value(delivery ? "Brak dokumentu " + alltrim(m_dok) + " " + alltrim(m_nr) + " !"
                                : "Brak " + what(status) + m_dok + " " + m_nr + " !"),
                 0, 0, 3);
        return false;
    }
    if (!d->seek(Value(branch + db::field_text(*n, "dokument")))) {
        tk::kom3(Value("Brak dokumentu o symbolu: \"" + db::field_text(*n, "dokument") +
                       "\" w bazie dokumento`w!"),
                 0, 0, 3);
        return false;
    }
    const std::string rodz = db::field_text(*d, "rodz_ewid");
    const std::string klasa = rodz.substr(0, 2) == "EX"   ? "T"
                              : rodz.substr(0, 2) == "WD" ? "W"
                                                          : "N";
    const std::string key = branch + m_odn;
    auto in_document = [&] {
        return !p->eof() && db::field_text(*p, "przeds") + db::field_text(*p, "zaklad") +
                                    db::field_text(*p, "odnosnik") ==
                                key;
    };
    p->seek(Value(key));
    if (!in_document()) {
        tk::kom3(Value(delivery ? "Brak pozycji dla dokumentu: " + alltrim(m_dok) + " " +
                                      alltrim(m_nr) + " !"
                                : "Brak pozycji dla " + what(status) + m_dok + " " + m_nr + " !"),
                 0, 0, 3);
        return false;
    }
    const double faktura = status == 4 ? 0 : mv::num("_faktura");
    tk::WindowGuard note(tk::kom4(Value("przetwarzanie danych ...")));
    std::optional<tk::ProgressBar> bar;
    if ((status == 4 || faktura == 1)) bar.emplace("");

    // Currency.
    const bool czy_vat = mv::log("_czy_vat");
    const std::string export_kind = mv::text("_czy_export");
    const bool exporting = export_kind == "T" || export_kind == "W";
    bool to_pln = false, to_currency = false;
    double rate = 0;
    const bool src_foreign = foreign(db::field_text(*n, "waluta"));
    if (status != 4) {
        const bool doc_foreign = documents::jestwaluta();
        if (src_foreign && (!doc_foreign || alltrim(mv::text("_waluta")) !=
                                                alltrim(db::field_text(*n, "waluta")))) {
            Date when = db::field_value(*n, "data_dok").date();
            if (mv::log("sp_datawal")) when = Date{when.jd - 1};
            // The source's rate kind is where the sales save keeps it (kurs_walut); a rate of
            // that kind that is 0 is no rate.
            if (suite::currency::dobra_wal(Value(when), true,
                                           alltrim(db::field_text(*n, "waluta"))) &&
                (rate = suite::currency::wart_kursu(
                     static_cast<int>(db::field_num(*n, "kurs_walut")))) > 0) {
                to_pln = true;
                to_currency = doc_foreign;
            } else {
                tk::kom3(Value::array(
                             {Value("Dokument: " + alltrim(db::field_text(*n, "dokument")) +
                                    ", nr " + alltrim(db::field_text(*n, "nr_dowodu")) +
                                    ", z dnia: " + dtoc(db::field_value(*n, "data_dok").date())),
                              Value("Ceny sprzedax`y nie zostana` przeliczone na PLN !")}),
                         0, 0, 3);
                if (delivery) return false;
            }
        } else if (doc_foreign && !src_foreign) {
            to_currency = true;
        }
    }
    const bool od_brutta = db::field_value(*n, "od_brutta").as_log(false);
    const Value stawki = mv::value("sp_stawki");
    const bool exact = stawki.as_log(true);
    const double count = static_cast<double>(p->table().record_count());

    db::AreaGuard on_items(p->number());
    bool result = true;
    for (; in_document(); p->skip(1)) {
        const std::string mat = db::field_text(*p, "material");
        const double mag = db::field_num(*p, "magazyn");
        const std::string card_key =
            text::_pl(branch + "11" + mat + (sp_ceny ? str(db::field_num(*p, "cena"), 13, 2) : "") +
                      str(mag, 3));
        if (!s->seek(Value(card_key))) {
            tk::kom3(Value("Brak towaru: " + mat + " w magazynie: " + str(mag, 3) + " !"), 0, 0, 3);
            if (!delivery) continue;
            result = false;
            break;
        }
        db::areas().select_area(tym->number());
        if (status == 4) {
            if (!db::_appe_blan()) break;
            for (const char* f : {"magazyn", "material", "ilosc", "cena", "ryczalt", "grupa",
                                  "wartosc_p", "kw_podatku", "odl_vat"})
                db::put_field(*tym, f, db::field_value(*p, f));
            db::put_field(*tym, "jm", db::field_value(*s, "jm"));
            db::put_field(*tym, "vat_symbol", db::field_value(*s, "vat_symbol"));
            db::put_field(*tym, "old_vat", db::field_value(*s, "vat_symbol"));
            db::put_field(*tym, "old_cena", db::field_value(*p, "cena"));
            db::put_field(
                *tym, "wart_brut",
                Value(db::field_num(*p, "wartosc_p") + db::field_num(*p, "kw_podatku"), 15, 2));
            db::put_field(*tym, "tzam_mag", db::field_value(*p, "magazyn"));
            db::put_field(*tym, "tzam_mat", db::field_value(*p, "material"));
            db::put_field(*tym, "tzam_cena", db::field_value(*p, "cena"));
            tym->table().flush_record();
            if (bar) bar->step(p->recno(), count);
            db::areas().select_area(p->number());
            continue;
        }
        if (mv::log("czy_parag") && moj_eof() >= sales::max_na_parag()) {
            tk::kom3(Value(sales::parag_limit_text()), 0, 0, 0);
            result = false;
            break;
        }
        const bool reuse =
            delivery
                ? moj_eof() == 1 && !tym->eof() && alltrim(db::field_text(*tym, "material")).empty()
                : !tym->eof() && alltrim(db::field_text(*tym, "material")).empty();
        if (!reuse && !db::_appe_blan()) {
            db::areas().select_area(p->number());
            continue;
        }
        db::put_field(*tym, "magazyn", db::field_value(*p, "magazyn"));
        db::put_field(*tym, "material", Value(mat));
        db::put_field(*tym, "old_ilosc", Value(0.0, 13, 5));
        db::put_field(*tym, "cena", db::field_value(*p, "cena"));
        // The line price for this document, from the price in the source's own currency (a
        // foreign-currency line keeps its złoty price in cena_sp, converted at the source's rate
        // already): the conversion below takes it to złoty once.
        double price = db::field_num(*p, src_foreign ? "wcena_sp" : "cena_sp");
        {
            db::AreaGuard on_card(s->number());
            const bool src_gross = klasa == "T" || klasa == "W" ? false : od_brutta;
            // Packaging priced net made gross comes back to the gross price its card keeps
            // (5.00 made 4.07 net is 5.00 again, not 5.01), as its crates' balance keeps it;
            // an advance invoice stays with what the order made of it.
            if (!czy_vat && !exporting && !src_gross && !src_foreign && mv::log("p_vat") &&
                !mv::log("f_zalicz") && db::field_text(*p, "grupa") == "o")
                price =
                    documents::gross_of_net(price, Value(db::field_text(*s, "vat_symbol")), true);
            else
                price = csp_obl(price, Value(czy_vat || exporting ? "n" : "b"), Value(true),
                                Value(src_gross));
        }
        if (to_pln) price = e_round(price * rate, 2);
        if (to_currency && mv::num("_wart_kursu") != 0)
            price = e_round(price / mv::num("_wart_kursu"), 2);
        const std::string vat_symbol = export_kind == "T"   ? "J"
                                       : export_kind == "W" ? "E"
                                                            : db::field_text(*s, "vat_symbol");
        const double bon = db::field_num(*p, "bon_proc");
        const double pobon = mv::log("sp_bonifki") ? price - e_round(bon * price / 100, 2)
                                                   : e_round(price - bon * price / 100, 2);
        db::put_field(*tym, "cena_sp", Value(price, 13, 2));
        db::put_field(*tym, "bon_proc", Value(bon, 6, 2));
        db::put_field(*tym, "ryczalt", db::field_value(*p, "ryczalt"));
        db::put_field(*tym, "vat_symbol", Value(vat_symbol));
        db::put_field(*tym, "grupa", db::field_value(*p, "grupa"));
        db::put_field(
            *tym, "old_vat",
            Value(mv::log("p_vat") ? db::field_text(*s, "vat_symbol") : std::string("E")));
        db::put_field(*tym, "czy_brut", db::field_value(*s, "czy_brut"));
        db::put_field(*tym, "nazwa_mat", db::field_value(*s, "nazwa_mat"));
        db::put_field(*tym, "jm", db::field_value(*s, "jm"));
        db::put_field(*tym, "cena_pobon", Value(pobon, 13, 2));
        db::put_field(*tym, "old_cena", Value(price, 13, 2));
        const double ilosc = db::field_num(*p, "ilosc");
        db::put_field(*tym, "ilosc", Value(ilosc, 13, 5));
        db::put_field(*tym, "rezerwacja", db::field_value(*s, "rezerwacja"));
        db::put_field(*tym, "czy_recep",
                      Value(!sp_ceny && !alltrim(db::field_text(*s, "skladniki")).empty() &&
                            db::field_num(*s, "typ_rec") == 2));
        // An order's line names its order line before the check: what that line reserves on
        // the card is this document's own share, free for it.
        if (status == 2) {
            db::put_field(*tym, "zamodn", Value(m_odn));
            db::put_field(*tym, "zampoz", db::field_value(*p, "nr_poz"));
        }
        tym->table().flush_record();
        // The quantity against stock.
        const bool unchecked = !delivery && mv::log("f_zalicz") && mv::log("no_stany");
        const bool passed = unchecked || sales::s_ok_ilosc(0, status == 2 && !mv::log("no_stany"));
        if (passed) {
            const double q = db::field_num(*tym, "ilosc");
            if (q != ilosc) {
                const std::string oss = mv::text("os_panstwo");
                const bool is_oss = !alltrim(oss).empty();
                mv::assign(
                    "tab_fast",
                    Value::array(
                        {db::field_value(*tym, "wartosc_p"), db::field_value(*tym, "kw_podatku"),
                         is_oss ? db::field_value(*tym, "id_st_oss")
                                : db::field_value(*tym, "vat_symbol"),
                         Value(is_oss ? (db::field_text(*tym, "grupa") == "u" ? "U" : "D") : "")}));
                sales::_oblicz(Value(6), Value(), Value(false));
            } else {
                // The direct valuation.
                double net = 0, vat = 0, before = 0, P = price;
                const double Pd = pobon;
                // An advance invoice paid for an order priced on the other basis (net into
                // gross, gross into net) comes to what the order made of the line: its price
                // after discount rounded on that basis, its value from that price, its VAT from
                // that value, so that the advance agrees with the order. Any other document
                // values the line on its own basis.
                const bool other_basis = status == 2 && mv::log("f_zalicz") &&
                                         czy_vat == od_brutta && !exporting && !src_foreign &&
                                         !to_pln && !to_currency &&
                                         db::field_text(*p, "vat_symbol") == vat_symbol &&
                                         db::field_num(*p, "ilosc") == q;
                if (faktura != 2 && other_basis) {
                    net = db::field_num(*p, "wartosc_p");
                    vat = db::field_num(*p, "kw_podatku");
                    if (bon == 0) {
                        before = net;
                    } else if (czy_vat) {
                        before = e_round(P * q, 2);
                    } else {
                        const double br = suite::stbr(Value(vat_symbol), exact);
                        P = P - e_round(P * br / 100, 2);
                        before = e_round(price * q, 2);
                        before -= e_round(before * br / 100, 2);
                    }
                } else if (faktura != 2) {
                    if (czy_vat) {
                        net = e_round(Pd * q, 2);
                        vat = exporting
                                  ? 0
                                  : e_round(net * suite::getprocptu(Value(vat_symbol)) / 100, 2);
                        before = e_round(P * q, 2);
                    } else {
                        const double br = suite::stbr(Value(vat_symbol), exact);
                        const double gross = e_round(Pd * q, 2);
                        vat = exporting ? 0 : e_round(gross * br / 100, 2);
                        net = gross - vat;
                        P = P - e_round(P * br / 100, 2);
                        before = e_round(price * q, 2);
                        before -= e_round(before * br / 100, 2);
                    }
                }
                db::put_field(*tym, "wartosc_p", Value(net, 15, 2));
                db::put_field(*tym, "kw_podatku", Value(vat, 15, 2));
                db::put_field(*tym, "wart_brut", Value(exporting ? net : net + vat, 15, 2));
                // A line without a discount has none, as in the editor: the grosz its value
                // rounded on the document's basis differs by is no discount.
                const double discount = bon == 0 && faktura != 2 ? 0 : e_round(P * q, 2) - net;
                db::put_field(*tym, "wart_obl", Value(before, 15, 2));
                db::put_field(*tym, "bonifik_p", Value(discount, 15, 2));
                db::put_field(*tym, "old_cw", Value(net, 15, 2));
                // The line's discount joins the header's amount, as a line valued in the editor.
                if (status != 4 && faktura < 12)
                    mv::assign("_bonifik_n",
                               Value(mv::num("_bonifik_n") + sales::header_share_of_discount(
                                                                 discount, Value(vat_symbol)),
                                     15, 2));
            }
            tym->table().flush_record();
            if (!delivery &&
                !goods::pdod12tmp(db::field_text(*n, "odnosnik"),
                                  Value(val(db::field_text(*p, "nr_poz"))), Value(sales::l_p())) &&
                tk::decyzja(
                    true, Value("Chcesz przerwac` kopiowanie dokumentu?"), 0, 0,
                    Value::array({Value("Dokument " + alltrim(db::field_text(*n, "dokument")) +
                                        ", nr " + alltrim(db::field_text(*n, "nr_dowodu")) +
                                        ", data " + dtoc(db::field_value(*n, "data_dok").date()) +
                                        ", pozycja nr " + alltrim(db::field_text(*p, "nr_poz"))),
                                  Value("Dane dodatkowe pozycji nie zostal`y przepisane!")}))) {
                db::areas().select_area(p->number());
                break;
            }
        } else {
            sales::zer_rek_tym();
            // A refused line keeps no tie to the order line, as before its check.
            if (status == 2) {
                db::put_field(*tym, "zamodn", Value(std::string(6, ' ')));
                db::put_field(*tym, "zampoz", Value(std::string(5, ' ')));
            }
        }
        if (faktura == 2) sales::_oblicz(Value(6), Value(), Value(true));
        if (bar) bar->step(p->recno(), count);
        db::areas().select_area(p->number());
    }
    bar.reset();
    note.close();
    tym->go_top();
    if (status != 4 && !tym->eof()) {
        const bool sn = faktura == 2 && !mv::log("czy_kasa");
        sales::daj_wart_vat(sn ? "sp_sn" : "sp", Value(true));
    }
    if (status == 4) warehouse::wysw_sumy(true);
    return result;
}

}  // namespace

void wpisz_oferte(const Value& odnosnik, const Value& dokument, const Value& nr_dowodu,
                  int status) {
    copy_lines(odnosnik, dokument, nr_dowodu, status);
}

bool dok2dost(const std::string& odnosnik, const std::string& dokument,
              const std::string& nr_dowodu) {
    return copy_lines(Value(odnosnik), Value(dokument), Value(nr_dowodu), 0);
}

bool doki2dost(const std::string& list) {
    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* tym = db::areas().find("tymczas");
    if (!n || !tym) return false;
    db::AreaGuard selected(db::areas().current_area());
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    n->set_order(3);
    if (list.empty()) return false;
    if (moj_eof() == 1) {
        db::AreaGuard g(tym->number());
        tym->go_top();
        if (!tym->eof()) {
            tym->delete_record();
            tym->table().flush_record();
        }
    }
    {
        tk::WindowGuard note(tk::kom4(Value("kopiowanie pozycji z dokumento`w ...")));
        for (size_t i = 1; i <= list.size() / 7; ++i) {
            const std::string ref = list.substr((i - 1) * 7 + 1, 6);
            n->set_order(3);
            if (!n->seek(Value(suite::branch_key() + ref))) {
                tk::kom3(Value("Brak dokumentu o odnos`niku: \"" + ref + "\"."), 0, 0, 3);
                break;
            }
            if (!dok2dost(db::field_text(*n, "odnosnik"), db::field_text(*n, "dokument"),
                          db::field_text(*n, "nr_dowodu")))
                break;
        }
    }
    if (moj_eof() == 0) {
        tk::kom3(Value("Nie skopiowano x`adnych pozycji!"), 0, 0, 4);
        return false;
    }
    return true;
}

}  // namespace documents
