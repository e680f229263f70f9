// PSI_WPISZ: the document under edit filled from one Pepsi order: each order line an item of the
// editor's work table TYMCZAS, priced from the order (or from the goods' price chain for a ZASN
// or ZRDN line without a price), with the VAT rate the document's export kind asks for, its
// quantity checked against stock as the item editor checks it; the Pepsi packaging on the
// document's packaging table; the document's totals computed again. It writes nothing but the
// editor's work tables: the document reaches the shared tables only through its save.
#include <optional>
#include <string>

#include "documents/kinds_choice.h"
#include "documents/prices_conversions.h"
#include "exchange/pepsi/pepsi.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "sales/rules/rules.h"
#include "sales/services/services.h"

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace memvar = platform::memvar;
namespace suite = platform::suite;

namespace {

// The order tables opened from the Pepsi folder for the call (closed at its end) unless the
// caller has them open.
class OrderTablesOpen {
  public:
    explicit OrderTablesOpen(bool already) {
        if (already) {
            ok_ = true;
            return;
        }
        const std::string f = platform::fs::map_path(psi_katalog());
        for (const char* t : kTables) {
            if (!db::_open_local(f, std::string(t) + ".DBF", t, "S")) return;
            ++opened_;
        }
        ok_ = true;
    }
    ~OrderTablesOpen() {
        for (int i = opened_ - 1; i >= 0; --i) db::_close_local(kTables[i]);
    }
    bool ok() const { return ok_; }

  private:
    static constexpr const char* kTables[] = {"PSI_NAGL", "PSI_POZ", "PSI_KONT"};
    int opened_ = 0;
    bool ok_ = false;
};

// Stands on the goods card of the code in the warehouse. Kept without price history the card
// order has the purchase price between the code and the warehouse, so the code is sought as a
// prefix and its cards walked to the first one of the warehouse.
bool seek_card(db::WorkArea& goods, const std::string& symb, int mag, const std::string& mag3) {
    const std::string code = suite::branch_key() + "11" + platform::padr(symb, 13);
    if (!memvar::log("sp_ceny")) return goods.seek(Value(platform::text::_pl(code + mag3)));
    const std::string key = platform::text::_pl(code);
    if (!goods.seek(Value(key))) return false;
    for (; !goods.eof(); goods.skip()) {
        const std::string card = db::field_text(goods, "przeds") + db::field_text(goods, "zaklad") +
                                 db::field_text(goods, "filt") + db::field_text(goods, "material");
        if (platform::text::_pl(card) != key) return false;
        if (static_cast<int>(db::field_num(goods, "magazyn")) == mag) return true;
    }
    return false;
}

}  // namespace

bool psi_wpisz(const std::string& cOdnPsi, std::string& zam_psi, const Value& lOtwarte) {
    const bool open = lOtwarte.is_log() && lOtwarte.log();
    zam_psi = "PPSI";
    Value note = tk::kom4(Value("przygotowanie danych..."));
    db::WorkArea* goods = db::areas().find("stan_mag");
    if (!goods) {
        tk::zwin(note);
        return false;
    }
    db::KeepArea keep_goods(goods);
    goods->set_order(memvar::log("sp_ceny") ? 2 : 4);
    OrderTablesOpen tables(open);
    if (!tables.ok()) {
        tk::zwin(note);
        return false;
    }
    tk::zwin(note);
    db::WorkArea& orders = *db::areas().find("psi_nagl");
    db::WorkArea& lines = *db::areas().find("psi_poz");
    db::WorkArea& work = *db::areas().find("tymczas");
    orders.set_order(1);
    if (!orders.seek(Value(suite::zaklad() + cOdnPsi))) {
        tk::kom3(Value("Brak zamo`wienia Pepsi o odnos`niku: " + cOdnPsi + "\"!"), 0, 0, 3);
        return false;
    }
    const std::string kind = db::field_text(orders, "typ_zamow");
    // A document made from the order already: asked before a second copy.
    const std::string vor = platform::alltrim(db::field_text(orders, "odn_vor"));
    const std::string made = !vor.empty() ? vor : platform::alltrim(document_of_order(cOdnPsi));
    if (!made.empty()) {
        db::WorkArea* nag = db::areas().find("naglowek");
        if (nag) {
            db::KeepArea keep(nag);
            nag->set_order(3);
            if (nag->seek(Value(suite::branch_key() + platform::padl(made, 6)))) {
                const std::string what =
                    "   " + kind + " " +
                    (db::field_text(orders, "typ_dok") == "I" ? "(faktura)" : "(dostawa)") +
                    " nr " + std::to_string(static_cast<long>(db::field_num(orders, "nr_zamow")));
                const Value info = Value::array(
                    {Value(platform::padr("Wybrany dokument pepsi:", 40)),
                     Value(platform::padr(what, 40)), Value(""),
                     Value(platform::padr("Na jego podstawie zostal` jux` utworzony", 42)),
                     Value(platform::padr("dokument firmowy:", 40)),
                     Value(platform::padr("   " + db::field_text(*nag, "dokument") + " nr " +
                                              platform::alltrim(db::field_text(*nag, "nr_dowodu")),
                                          40))});
                if (!tk::decyzja(false, Value("Chcesz mimo to skopiowac` dokument pepsi?"), 0, 0,
                                 info))
                    return false;
            }
        }
    }
    const bool net = memvar::log("_czy_vat");
    kop_op_psi(Value(false), Value(net));
    const std::string exp = memvar::text("_czy_export");
    const std::string key = suite::zaklad() + cOdnPsi;
    lines.set_order(1);
    bool result = true;
    if (!lines.seek(Value(key))) {
        if (kind != "ZRDP" && kind != "ZRDN") {
            tk::kom3(Value("Brak pozycji dla zamo`wienia Pepsi o odnos`niku: " + cOdnPsi + "\" !"),
                     0, 0, 3);
            result = false;
        }
        zam_psi = kind;
        return result;
    }
    // The order's line count from its key count, for the progress bar of a new sale document.
    double count = 0;
    {
        db::AreaGuard g(lines.number());
        db::cmx_set_scope(lines, 0, Value(key));
        db::cmx_set_scope(lines, 1, Value(key));
        count = static_cast<double>(db::cmx_key_count(lines));
        db::cmx_set_scope(lines, 0, Value());
        db::cmx_set_scope(lines, 1, Value());
        lines.seek(Value(key));
    }
    note = tk::kom4(Value("przetwarzanie danych ..."));
    std::optional<tk::ProgressBar> bar;
    if (memvar::num("_faktura") == 1) bar.emplace();
    double done = 0;
    for (;
         !lines.eof() && db::field_text(lines, "zaklad") + db::field_text(lines, "odnosnik") == key;
         lines.skip(1)) {
        const std::string symb = db::field_text(lines, "symb_prod");
        const int mag = static_cast<int>(db::field_num(lines, "magazyn"));
        const std::string mag3 = platform::padl(std::to_string(mag), 3);
        if (!seek_card(*goods, symb, mag, mag3)) {
            result = false;
            tk::kom3(Value("Brak towaru: " + symb + " w magazynie: " + mag3 + " !"), 0, 0, 3);
            break;
        }
        db::AreaGuard g(work.number());
        if (!(work.eof() || platform::alltrim(db::field_text(work, "material")).empty())) {
            if (!db::_appe_blan()) continue;
        } else if (work.eof() && !db::_appe_blan()) {
            continue;
        }
        const std::string card_vat = db::field_text(*goods, "vat_symbol");
        const double cena_net = db::field_num(lines, "cena_net");
        double price;
        if ((kind == "ZASN" || kind == "ZRDN") && cena_net == 0) {
            db::AreaGuard gg(goods->number());
            price = sales::odczyt_z_mag("cena").as_num();
        } else {
            const bool net_kind = net || exp == "T" || exp == "W";
            price = documents::csp_obl(cena_net, Value(net_kind ? "n" : "b"), Value(card_vat),
                                       Value(false));
        }
        const std::string vat = exp == "T" ? "J" : exp == "W" ? "E" : card_vat;
        const double ilosc = db::field_num(lines, "ilosc");
        db::put_field(work, "magazyn", Value(mag));
        db::put_field(work, "material", Value(symb));
        db::put_field(work, "cena_sp", Value(price));
        db::put_field(work, "vat_symbol", Value(vat));
        db::put_field(work, "grupa", db::field_value(*goods, "grupa"));
        db::put_field(work, "old_vat", Value(memvar::log("p_vat") ? card_vat : std::string("E")));
        db::put_field(work, "czy_brut", db::field_value(*goods, "czy_brut"));
        db::put_field(work, "nazwa_mat", db::field_value(lines, "nazwa_mat"));
        db::put_field(work, "jm", db::field_value(lines, "jm"));
        db::put_field(work, "cena_pobon", Value(price));
        db::put_field(work, "old_cena", Value(price));
        db::put_field(work, "ilosc", Value(ilosc));
        bool accepted;
        {
            db::AreaGuard gg(goods->number());
            db::areas().select_area(work.number());
            accepted = sales::s_ok_ilosc(0);
        }
        db::areas().select_area(work.number());
        if (!accepted) {
            if (documents::moj_eof() == 1) {
                for (const char* f : {"jm", "grupa", "material", "nr_pow"})
                    db::put_field(work, f, Value(""));
                for (const char* f :
                     {"wart_obl", "bon_proc", "bonifik_p", "wartosc_p", "wart_brut", "r_netto",
                      "old_kw_pod", "kw_podatku", "magazyn", "mag_new", "ilosc", "old_ilosc",
                      "cena", "cena_sp", "cena_pobon", "old_cw", "il_opak_zw"})
                    if (db::has_field(work, f)) db::put_field(work, f, Value(0));
            } else {
                work.delete_record();
            }
            if (bar) bar->step(++done, count);
            continue;
        }
        const double q = db::field_num(work, "ilosc");
        const Value sym(db::field_text(work, "vat_symbol"));
        double wartosc_p, kw;
        if (net) {
            wartosc_p = price * q;
            kw = wartosc_p * suite::getprocptu(sym) / 100;
        } else {
            kw = price * q * sales::gross_share(sym) / 100;
            wartosc_p = price * q - kw;
        }
        db::put_field(work, "wartosc_p", Value(wartosc_p));
        db::put_field(work, "kw_podatku", Value(kw));
        // A quantity the stock lowered is valued as taken, as an untouched line is: its gross
        // value and its value before discount are those of what the document holds.
        db::put_field(work, "wart_brut", Value(wartosc_p + kw));
        db::put_field(work, "wart_obl", Value(q * price));
        db::put_field(work, "bonifik_p", Value(0));
        db::put_field(work, "old_cw", Value(q * price));
        if (Value* fast = memvar::find("tab_fast");
            q != ilosc && fast && fast->is_array() && fast->arr().size() >= 4) {
            // The quantity the stock allowed: the line's part in the running VAT totals.
            platform::Array& a = fast->arr();
            a[0] = db::field_value(work, "wartosc_p");
            a[1] = db::field_value(work, "kw_podatku");
            const Value* os = memvar::find("os_panstwo");
            if (os && os->is_char() && !platform::alltrim(os->str()).empty()) {
                a[2] = db::field_value(work, "id_st_oss");
                a[3] = Value(db::field_text(work, "grupa") == "u" ? "U" : "D");
            } else {
                a[2] = db::field_value(work, "vat_symbol");
            }
        }
        if (bar) bar->step(++done, count);
    }
    bar.reset();
    tk::zwin(note);
    if (documents::moj_eof() > 0) {
        db::WorkArea& t = work;
        t.go_top();
        sales::daj_wart_vat(kind == "ZASN" || kind == "ZRDN" ? "sp" : "sp_sn", Value(true));
    }
    zam_psi = kind;
    return result;
}

namespace {
const platform::expr::Registrar reg_psi_wpisz("PSI_WPISZ", [](platform::expr::Args& a) -> Value {
    std::string zam = a[1].as_str();
    const bool r = psi_wpisz(a[0].as_str(), zam, a[2]);
    a[1] = Value(zam);
    return Value(r);
});
}  // namespace

}  // namespace exchange::pepsi
