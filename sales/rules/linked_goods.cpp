// Linked goods on the sales document under edit: a goods line whose goods record has "P" links
// becomes a main line ("G") and brings its linked goods along, each as its own line ("P", the
// main quantity times the link quantity) or on the document's one shared line of those goods
// ("W", filled up to the link quantity). The linked lines follow the main line's quantity,
// refuse direct changes, and go with the main line.
//
// Marks of TYMCZAS: powtyp; powglow = STR(record number, 5) of a main or shared line (a "P"
// line holds its main line's); powwsp of a main line = powglow of its shared line. Every lookup
// is a seek in the work table's link order (tag "trzy": powtyp + powglow + powwsp + goods). The
// removal code tells the quantity check what to undo when its own booking fails: 1 the lines
// added for a new main line, 2 the bookings of re-quantified own linked lines.
#include <optional>
#include <vector>

#include "documents/choose_returns.h"
#include "goods/groups/groups.h"
#include "goods/pricelists/pricelists.h"
#include "packaging/links/links.h"
#include "packaging/packaging.h"
#include "packaging/shared.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/header/header.h"
#include "sales/rules/linked_goods.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "stock/records/records.h"
#include "stock/stock.h"

using namespace platform;

namespace packaging {
namespace {

// A main line's record number must fit the five characters of powglow.
constexpr uint32_t kMostLines = 99999;

void say(const Value& lines) {
    tk::kom3(lines, 0, 0, 3);
}

std::string price_part(double cena) {
    return str(memvar::log("sp_ceny") ? e_round(cena, 2) : 0.0, 13, 2);
}

std::string ref(uint32_t rec) {
    return str(static_cast<double>(rec), 5, 0);
}

// The goods of a line: code + warehouse + price, as the links carry them.
struct Goods {
    std::string mat;
    double mag, cena;
    std::string key() const { return padr(mat, 13) + str(mag, 3, 0) + price_part(cena); }
};
Goods goods_of(db::WorkArea& t) {
    return {db::field_text(t, "material"), db::field_num(t, "magazyn"), db::field_num(t, "cena")};
}

// Saves OPAKOW (order 1), STAN_MAG (order 2) and TYMCZAS (link order) for a routine.
class Areas {
  public:
    Areas() {
        saved_.save("OPAKOW", 1);
        saved_.save("STAN_MAG", 2);
        db::WorkArea& t = need("tymczas");
        keep_ = std::make_unique<db::KeepArea>(&t, db::KeepArea::kAll);
    }

  private:
    db::SavedAreas saved_;
    std::unique_ptr<db::KeepArea> keep_;
};

// The live lines of a mark (and of one powglow when given), in record order; the work table
// keeps its record.
std::vector<uint32_t> marked(db::WorkArea& t, const std::string& powtyp,
                             const std::string& powglow = {}) {
    db::KeepArea keep(&t, db::KeepArea::kRecord);
    std::vector<uint32_t> out;
    const uint32_t n = t.table().record_count();
    for (uint32_t r = 1; r <= n; ++r) {
        t.go_to(r);
        if (t.table().deleted() || db::field_text(t, "powtyp") != powtyp) continue;
        if (!powglow.empty() && db::field_text(t, "powglow") != powglow) continue;
        out.push_back(r);
    }
    return out;
}

void mark(db::WorkArea& t, const char* powtyp, const std::string& powglow,
          const std::optional<std::string>& powwsp = std::nullopt) {
    db::put_field(t, "powtyp", Value(powtyp));
    db::put_field(t, "powglow", Value(powglow));
    if (powwsp) db::put_field(t, "powwsp", Value(*powwsp));
    t.table().flush_record();
}

// tab_fast of the current line before _OBLICZ(5).
void prepare_tab_fast(db::WorkArea& t) {
    Value* fast = memvar::find("tab_fast");
    Array a = fast && fast->is_array() ? fast->arr() : Array(4);
    while (a.size() < 4) a.push_back(Value());
    a[0] = db::field_value(t, "wartosc_p");
    a[1] = db::field_value(t, "kw_podatku");
    const Value oss = memvar::value("os_panstwo");
    if (!oss.is_char() || alltrim(oss.as_str()).empty()) {
        a[2] = db::field_value(t, "vat_symbol");
    } else {
        a[2] = db::field_value(t, "id_st_oss");
        a[3] = Value(db::field_text(t, "grupa") == "u" ? "U" : "D");
    }
    memvar::assign("tab_fast", Value::array(std::move(a)));
}

void value_line(db::WorkArea& t) {
    prepare_tab_fast(t);
    db::AreaGuard g(t.number());
    sales::_oblicz(Value(5));
}

// The line under the cursor booked from its quantity to `target` (its taken-off stock follows
// through the stock register); once booked the line takes the quantity and is valued again.
bool rebook_line(db::WorkArea& t, double target) {
    stock::ZdjZapiszArgs a;
    a.cOperacja = memvar::text("_typ");
    a.nOperKier = 1;
    a.cMater = db::field_text(t, "material");
    a.nMag = static_cast<int>(db::field_num(t, "magazyn"));
    a.nCena = stock::stanmag_cena(db::field_num(t, "cena"));
    a.nilPocz = db::field_num(t, "old_ilosc");
    a.nilStara = db::field_num(t, "ilosc");
    a.nilNowa = target;
    bool booked;
    {
        db::AreaGuard ga(t.number());
        booked = stock::zdj_zapisz(a);
    }
    if (!booked) return false;
    db::put_field(t, "ilosc", Value(target, 13, 5));
    t.table().flush_record();
    value_line(t);
    return true;
}

// Fills a new linked line from the card STAN_MAG stands on.
void fill_line(db::WorkArea& t, db::WorkArea& m, const std::string& code) {
    db::AreaGuard g(t.number());
    db::put_field(t, "material", Value(padr(code, 13)));
    // The line takes the purchase price of its card: in the register without price history the
    // price is part of the goods record the quantity check and the links look up.
    db::put_field(t, "cena", Value(stock::stanmag_cena(db::field_num(m, "cena")), 13, 2));
    db::put_field(t, "jm", sales::odczyt_z_mag("jm"));
    db::put_field(t, "cena_sp", sales::odczyt_z_mag("cena"));
    db::put_field(t, "magazyn", sales::odczyt_z_mag("magazyn"));
    db::put_field(t, "vat_symbol", sales::odczyt_z_mag("vat"));
    db::put_field(t, "old_vat", sales::odczyt_z_mag("tabu_vat"));
    db::put_field(t, "czy_brut", db::field_value(m, "czy_brut"));
    db::put_field(t, "nazwa_mat", db::field_value(m, "nazwa_mat"));
    if (memvar::log("p_ryczalt") && memvar::log("_wrk_ryczalt")) {
        db::AreaGuard gm(m.number());
        documents::podaj_rycz();
    }
    db::put_field(t, "ryczalt", db::field_value(m, "ryczalt"));
    if (memvar::log("_czy_jest") && !sales::bon_nie_pr()) {
        const double upust = memvar::num("sp_upust", 0);
        double bon = 0;
        if (upust == 1)
            bon = memvar::num("_bon_proc", 0);
        else if (upust == 2 || upust == 4) {
            db::AreaGuard gm(m.number());
            bon = goods::upust_grupy();
        } else {
            bon = goods::pricelists::upust_indyw(memvar::value("_kontrahent"));
        }
        db::put_field(t, "bon_proc", Value(bon, 6, 2));
    }
    db::put_field(t, "grupa", sales::odczyt_z_mag("grupa"));
    t.table().flush_record();
}

// The card of the linked goods (STAN_MAG order 2 stands on it), with the STAN_MAG semaphore
// taken; false (with the message for a missing card) when it cannot be had.
bool linked_card(db::WorkArea& o) {
    db::WorkArea& m = need("stan_mag");
    m.set_order(2);
    const std::string code = db::field_text(o, "opakowanie");
    const double mag = db::field_num(o, "mag_opak");
    if (!m.seek(Value(text::_pl(suite::branch_key() + "11" + code +
                                price_part(db::field_num(o, "cen_opak")) + str(mag, 3, 0))))) {
        say(Value("Nie znaleziono towaru powia`zanego: " + alltrim(code) +
                  " w mag.: " + alltrim(str(mag, 3, 0)) + "!"));
        return false;
    }
    db::AreaGuard g(m.number());
    return db::semaf_t(true);
}

bool append_line(db::WorkArea& t) {
    db::AreaGuard g(t.number());
    return db::_appe_blan(false);
}

void drop_line(db::WorkArea& t) {
    db::AreaGuard g(t.number());
    sales::del_poz_sp(false, false);
}

// A new linked line refused by the quantity check: nothing was booked or valued for it yet.
void drop_new_line(db::WorkArea& t) {
    t.delete_record();
    t.table().flush_record();
}

// The quantity of the own linked line t for a main quantity and the link's quantity: their
// product to 5 decimals, a service once whatever the main quantity. A changed main quantity
// gives the line what it would have had, had the main quantity been typed so at first.
double own_line_quantity(db::WorkArea& t, double main_il, double link_il) {
    return db::field_text(t, "grupa") == "u" ? 1.0 : e_round(main_il * link_il, 5);
}

// An own linked line of the main line for the link OPAKOW stands on.
bool own_line(db::WorkArea& t, db::WorkArea& o, uint32_t main, double main_il) {
    if (!linked_card(o)) return false;
    db::WorkArea& m = need("stan_mag");
    if (!append_line(t)) return false;
    fill_line(t, m, db::field_text(m, "material"));
    const double il = own_line_quantity(t, main_il, db::field_num(o, "ilosc"));
    db::put_field(t, "ilosc", Value(il, 13, 5));
    t.table().flush_record();
    bool ok;
    {
        db::AreaGuard g(t.number());
        ok = sales::s_ok_ilosc(0, false);
    }
    if (ok) {
        prepare_tab_fast(t);
        mark(t, kLinkGoods, ref(main));
        value_line(t);
    } else {
        drop_new_line(t);
    }
    m.set_order(2);
    return ok;
}

// The document's shared line for the link OPAKOW stands on: made, filled up, or used.
bool shared_line(db::WorkArea& t, db::WorkArea& o, uint32_t main) {
    const std::string want = db::field_text(o, "opakowanie") +
                             str(db::field_num(o, "mag_opak"), 3, 0) +
                             price_part(db::field_num(o, "cen_opak"));
    uint32_t shared = 0;
    for (uint32_t r : marked(t, "W")) {
        t.go_to(r);
        if (goods_of(t).key() == want) {
            shared = r;
            break;
        }
    }
    if (!linked_card(o)) return false;
    db::WorkArea& m = need("stan_mag");
    const double wanted = db::field_num(o, "ilosc");
    bool ok = true;
    if (shared) {
        t.go_to(shared);
        const double old = db::field_num(t, "ilosc");
        if (old < wanted) {
            db::put_field(t, "ilosc", Value(wanted, 13, 5));
            t.table().flush_record();
            {
                db::AreaGuard g(t.number());
                ok = sales::s_ok_ilosc(old, false);
            }
            if (ok) {
                value_line(t);
            } else {
                db::put_field(t, "ilosc", Value(old, 13, 5));
                t.table().flush_record();
            }
            m.set_order(2);
        }
        if (ok) {
            const std::string wsp = db::field_text(t, "powglow");
            t.go_to(main);
            db::put_field(t, "powwsp", Value(wsp));
            t.table().flush_record();
        }
        return ok;
    }
    if (!append_line(t)) return false;
    fill_line(t, m, db::field_text(o, "opakowanie"));
    db::put_field(t, "ilosc", Value(wanted, 13, 5));
    t.table().flush_record();
    {
        db::AreaGuard g(t.number());
        ok = sales::s_ok_ilosc(0, false);
    }
    if (ok) {
        value_line(t);
        const uint32_t own = t.recno();
        mark(t, "W", ref(own));
        t.go_to(main);
        db::put_field(t, "powwsp", Value(ref(own)));
        t.table().flush_record();
    } else {
        drop_new_line(t);
    }
    m.set_order(2);
    return ok;
}

bool spr_pow_n(int& jak_usunac) {
    db::WorkArea& t = need("tymczas");
    const uint32_t main = t.recno();
    const double main_il = db::field_num(t, "ilosc");
    const Goods g = goods_of(t);
    jak_usunac = 0;
    bool ok = true;
    {
        Areas areas;
        db::WorkArea& o = need("opakow");
        const std::string run = suite::zaklad() + g.key() + kLinkGoods;
        std::vector<uint32_t> links;
        for (o.seek(Value(text::_pl(run))); !o.eof(); o.skip(1)) {
            if (db::field_text(o, "zaklad") + db::field_text(o, "material") +
                    str(db::field_num(o, "mag_mat"), 3, 0) +
                    str(db::field_num(o, "cen_mat"), 13, 2) + db::field_text(o, "typ") !=
                run)
                break;
            links.push_back(o.recno());
        }
        if (!links.empty()) {
            tk::WindowGuard note(tk::kom4(Value("dopisywanie towaro`w przypisanych...")));
            jak_usunac = 1;
            for (size_t i = 0; ok && i < links.size(); ++i) {
                o.go_to(links[i]);
                if (i == 0) {
                    if (main > kMostLines) {
                        say(Value::array(
                            {Value("Ilos`c` rekordo`w w bazie tymczasowej osia`gne`l`a 99 999."),
                             Value("Towary nie beda` przypisane do biex`a`cej pozycji!")}));
                        break;
                    }
                    t.go_to(main);
                    mark(t, "G", ref(main));
                }
                const double aktual = db::field_num(o, "aktual");
                bool add = aktual == 2;
                if (aktual == 1)
                    add = tk::decyzja(
                        true, Value("Aktualizowac` stany magazynowe towaru powia`zanego?"), 0, 0,
                        Value::array({Value(
                            "Towar powiazany: " + alltrim(db::field_text(o, "opakowanie")) +
                            " w mag.: " + alltrim(str(db::field_num(o, "mag_opak"), 3, 0)))}));
                if (!add) continue;
                const double il_calk = db::field_num(o, "il_calk");
                if (il_calk == 0)
                    ok = own_line(t, o, main, main_il);
                else if (il_calk == 1)
                    ok = shared_line(t, o, main);
                else {
                    say(Value::array(
                        {Value("Towar powia`zany: " + alltrim(db::field_text(o, "material")) +
                               " w mag.: " + alltrim(str(db::field_num(o, "mag_mat"), 3, 0))),
                         Value("ma bl`e`dnie okres`lony typ."),
                         Value("Towary powia`zane nie be`da` dodane!")}));
                    ok = false;
                }
            }
        }
        t.go_to(main);
        db::WorkArea& m = need("stan_mag");
        db::AreaGuard gm(m.number());
        db::semaf_f(true);
    }
    if (!ok) del_powiaz(jak_usunac, main, false);
    return ok;
}

bool spr_pow_e(int& jak_usunac) {
    db::WorkArea& t = need("tymczas");
    const uint32_t main = t.recno();
    const double main_il = db::field_num(t, "ilosc");
    const Goods g = goods_of(t);
    jak_usunac = 0;
    bool ok = true;
    // The lines re-quantified so far, with the quantities they had.
    std::vector<std::pair<uint32_t, double>> done;
    {
        Areas areas;
        db::WorkArea& o = need("opakow");
        const std::string glow = db::field_text(t, "powglow");
        const std::vector<uint32_t> lines = marked(t, kLinkGoods, glow);
        if (!lines.empty()) jak_usunac = 2;
        for (uint32_t r : lines) {
            t.go_to(r);
            const Goods l = goods_of(t);
            if (!o.seek(Value(text::_pl(suite::zaklad() + g.key() + kLinkGoods + l.key())))) {
                say(Value::array(
                    {Value("W bazie powia`zan` nie znaleziono towaru:"),
                     Value(alltrim(l.mat) + "z magazynu: " + alltrim(str(l.mag, 3, 0)))}));
                ok = false;
                break;
            }
            const double kept = db::field_num(t, "ilosc");
            db::put_field(t, "ilosc",
                          Value(own_line_quantity(t, main_il, db::field_num(o, "ilosc")), 13, 5));
            t.table().flush_record();
            bool line_ok;
            {
                db::AreaGuard ga(t.number());
                line_ok = sales::s_ok_ilosc(kept, false);
            }
            if (line_ok) {
                value_line(t);
                done.emplace_back(r, kept);
            } else {
                db::put_field(t, "ilosc", Value(kept, 13, 5));
                t.table().flush_record();
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        // The main line keeps its quantity, so the lines re-quantified before the failure go
        // back to the quantities they had, their taken-off stock with them.
        for (const auto& [r, kept] : done) {
            t.go_to(r);
            rebook_line(t, kept);
        }
        t.go_to(main);
        jak_usunac = 0;
    }
    return ok;
}

}  // namespace

bool spr_powiaz(int& jak_usunac) {
    db::WorkArea& t = need("tymczas");
    if (db::field_num(t, "ilosc") == 0 && memvar::num("_faktura", 0) != 15) {
        say(Value("Pole ILOS`C` nie mox`e byc` ro`wne ZERO!"));
        return false;
    }
    const std::string powtyp = db::field_text(t, "powtyp");
    bool ok = true;
    if (powtyp == " ")
        ok = spr_pow_n(jak_usunac);
    else if (powtyp == "G")
        ok = spr_pow_e(jak_usunac);
    else if (powtyp == kLinkGoods) {
        say(Value::array({Value("Towar powia`zany. Zmiana ilos`ci mox`e nasta`pic` jedynie przez"),
                          Value("zmiane` ilos`ci towaru gl`o`wnego przypisania.")}));
        ok = false;
    } else if (powtyp == "W") {
        say(Value("Towar wspo`lny. Zmiana ilos`ci nie mox`liwa!"));
        ok = false;
    }
    if (!ok) jak_usunac = 0;
    return ok;
}

bool del_powiaz(int& mode, uint32_t rec, bool del_main, const Value& new_il,
                std::optional<uint32_t> ostatni_ok) {
    db::WorkArea& t = need("tymczas");
    db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
    t.go_to(rec);
    const std::string glow = db::field_text(t, "powglow"), wsp = db::field_text(t, "powwsp");
    const Goods g = goods_of(t);
    if (mode == 1) {
        for (uint32_t r : marked(t, kLinkGoods, glow)) {
            t.go_to(r);
            drop_line(t);
        }
        if (!alltrim(wsp).empty()) {
            int users = 0;
            for (uint32_t r : marked(t, "G")) {
                t.go_to(r);
                if (db::field_text(t, "powwsp") == wsp && ++users > 1) break;
            }
            const std::vector<uint32_t> shared = marked(t, "W", wsp);
            if (users == 1 && !shared.empty()) {
                t.go_to(shared.front());
                drop_line(t);
            }
        }
        t.go_to(rec);
        if (del_main) {
            drop_line(t);
        } else {
            mark(t, " ", std::string(5, ' '), std::string(5, ' '));
        }
    } else if (mode == 2) {
        db::SavedAreas saved;
        saved.save("OPAKOW", 1);
        db::WorkArea& o = need("opakow");
        const double nowa = new_il.is_num() ? new_il.as_num() : 0;
        const std::vector<uint32_t> lines = marked(t, kLinkGoods, glow);
        for (uint32_t r : lines) {
            t.go_to(r);
            const Goods l = goods_of(t);
            if (!o.seek(Value(text::_pl(suite::zaklad() + g.key() + kLinkGoods + l.key())))) break;
            const double target = own_line_quantity(t, nowa, db::field_num(o, "ilosc"));
            // The line's quantity follows its booking, so its next booking starts from it.
            if (!rebook_line(t, target)) break;
            if (ostatni_ok && *ostatni_ok == r) break;
        }
        t.go_to(rec);
        if (del_main) rebook_line(t, nowa);
    }
    mode = 0;
    return true;
}

void del_wspolne() {
    db::WorkArea& t = need("tymczas");
    if (db::field_text(t, "powtyp") != "W") return;
    const std::string glow = db::field_text(t, "powglow");
    db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
    for (uint32_t r : marked(t, "G")) {
        t.go_to(r);
        if (db::field_text(t, "powwsp") != glow) continue;
        db::put_field(t, "powwsp", Value(std::string(5, ' ')));
        t.table().flush_record();
    }
}

}  // namespace packaging
