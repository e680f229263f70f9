// The lot split of one document line of POZYCJE rebuilt from other data: from the splits the
// same goods item has on the goods-issue documents the line was copied from (ANALIZA_WZ, with
// WZ_AN_1 for a line summed from several documents and WZ_AN_2 for a copy of one line), or from
// the lot-share rows of the edited document's work table TYMCZAS (AN_WZ_ED). The routines only
// overwrite the main line and append lot-share records; they delete nothing, and give back the
// work area, order and record of every table they move.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

db::WorkArea* area(const char* alias) {
    return db::areas().find(alias);
}

// Front part of the stock and document keys built here. It joins przeds and zaklad, so each seek
// stays within the current branch, and the scan loops test the same two fields to notice when they
// leave it.
std::string branch() {
    return suite::przeds() + suite::zaklad();
}

// The nr_poz value that marks a lot share. It is compared with the field text as it stands, so the
// four leading blanks matter. They also make it sort ahead of right-aligned line numbers from 1
// up, which wz_an_2 relies on.
const std::string kLotShare = "    0";

// The fields of the main line copied onto its lot shares.
struct MainLine {
    // Kept because the routines move pozycje away while searching and appending; the way back to
    // the main line is by this number.
    uint32_t recno = 0;
    std::string odnosnik, nr_poz;
    Value cena_sp, cena_pobon, wartosc_p, kw_podatku;
};

// Reads the record pozycje stands on, so it has to run before the first seek or go_to. The values
// are copies and stay good after the table moves.
MainLine read_main(db::WorkArea& p) {
    MainLine m;
    m.recno = p.recno();
    m.odnosnik = db::field_text(p, "odnosnik");
    m.nr_poz = db::field_text(p, "nr_poz");
    m.cena_sp = db::field_value(p, "cena_sp");
    m.cena_pobon = db::field_value(p, "cena_pobon");
    m.wartosc_p = db::field_value(p, "wartosc_p");
    m.kw_podatku = db::field_value(p, "kw_podatku");
    return m;
}

// Appends a lot share of the main line; false when the append was refused.
bool append_share(db::WorkArea& p, const MainLine& m, const std::string& material, double magazyn,
                  double cena, double il) {
    // The append call takes no table argument, so pozycje has to be the selected area while it
    // runs; the guard gives the caller's area back on both returns.
    db::AreaGuard sel(p.number());
    if (!db::_appe_blan()) return false;
    db::put_field(p, "data_dok", memvar::value("_data_dok"));
    db::put_field(p, "przeds", Value(suite::przeds()));
    db::put_field(p, "zaklad", Value(suite::zaklad()));
    db::put_field(p, "odnosnik", Value(m.odnosnik));
    // The share is tied to its main line by nr_poz_gl, while its own nr_poz holds the share mark.
    // Shares of one line are therefore told apart by goods, warehouse and price, not by number.
    db::put_field(p, "nr_poz_gl", Value(m.nr_poz));
    db::put_field(p, "nr_poz", Value(kLotShare));
    db::put_field(p, "magazyn", Value(magazyn, 3, 0));
    db::put_field(p, "material", Value(material));
    db::put_field(p, "cena", Value(cena, 13, 2));
    db::put_field(p, "il_analit", Value(il, 13, 5));
    db::put_field(p, "cena_sp", m.cena_sp);
    db::put_field(p, "cena_pobon", m.cena_pobon);
    db::put_field(p, "wartosc_p", m.wartosc_p);
    db::put_field(p, "kw_podatku", m.kw_podatku);
    p.table().flush_record();
    return true;
}

}  // namespace

// On entry pozycje must stand on the main line to rebuild and tymczas on the row naming its goods
// and warehouse. Quantities are summed per lot price over the documents in s_doki, then written to
// the line and its shares. The old prices pick out the source lines that were summed into this
// one. True is also returned when nothing matched and nothing was written.
bool wz_an_1(const std::string& s_doki, const Value& old_c_sp, const Value& old_c_pb) {
    db::WorkArea* pp = area("pozycje");
    db::WorkArea* tp = area("tymczas");
    if (!pp || !tp) return false;
    db::WorkArea& p = *pp;
    db::KeepArea keep_p(&p, db::KeepArea::kAll);
    const MainLine m = read_main(p);
    const std::string item_mat = db::field_text(*tp, "material");
    const double item_mag = db::field_num(*tp, "magazyn");
    // A product whose recipe is realised during sale collects its components' shares.
    std::string recipe;
    if (db::WorkArea* s = area("stan_mag")) {
        db::KeepArea keep_s(s, db::KeepArea::kAll);
        s->set_order(kOrderGoodsWh);
        if (s->seek(Value(text::_pl(branch() + "11" + item_mat + str(item_mag, 3, 0)))) &&
            db::field_num(*s, "typ_rec") == 2)
            recipe = db::field_text(*s, "skladniki");
    }
    db::WorkArea* k = area("skladnik");
    // Held by pointer because it is made only for a recipe, yet must outlive this block: the loop
    // below keeps walking skladnik, and its place is given back when the function returns.
    std::unique_ptr<db::KeepArea> keep_k;
    bool product = false;
    if (!alltrim(recipe).empty() && k) {
        keep_k = std::make_unique<db::KeepArea>(k, db::KeepArea::kAll);
        k->set_order(1);
        product = k->seek(Value(text::_pl(branch() + recipe)));
    }
    // Each document takes seven characters: one leading character, then a six-character odnosnik.
    // A list of 14 characters gives two documents, read from offsets 1 and 8; a shorter remainder
    // at the end is ignored.
    const size_t n_docs = s_doki.size() / 7;
    for (;;) {
        std::string g = item_mat;
        double w = item_mag;
        if (product) {
            if (k->eof() || db::field_text(*k, "przeds") != suite::przeds() ||
                db::field_text(*k, "zaklad") != suite::zaklad() ||
                db::field_text(*k, "skladniki") != recipe)
                break;
            g = db::field_text(*k, "material");
            w = db::field_num(*k, "magazyn");
        } else if (!alltrim(recipe).empty()) {
            break;  // a recipe number without lines: nothing to rebuild
        }
        // Pairs of lot price and summed quantity, in the order the prices are first met. They are
        // started afresh for each component of a product and collected completely before anything
        // is written, so the appends cannot disturb the scan.
        std::vector<std::pair<double, double>> totals;
        for (size_t d = 0; d < n_docs; ++d) {
            const std::string ref = s_doki.substr(d * 7 + 1, 6);
            p.set_order(2);
            for (p.seek(Value(branch() + ref + text::_pl(g)));
                 !p.eof() && db::field_text(p, "przeds") == suite::przeds() &&
                 db::field_text(p, "zaklad") == suite::zaklad() &&
                 db::field_text(p, "odnosnik") == ref && db::field_text(p, "material") == g;
                 p.skip(1)) {
                if (db::field_num(p, "magazyn") != w) continue;
                // The check below moves pozycje to the main line under order 1. The record is
                // noted so that order 2 and this place can be put back before skip(1); otherwise
                // the scan would go on from the main line.
                const uint32_t here = p.recno();
                const std::string main_nr = db::field_text(p, "nr_poz_gl");
                const double il = db::field_num(p, "il_analit");
                const double cena = db::field_num(p, "cena");
                p.set_order(1);
                bool counts = false;
                // A split record is judged by its main line: the goods, warehouse and both old
                // prices must be those of the item.
                if (p.seek(Value(branch() + ref + main_nr))) {
                    const bool own = db::field_text(p, "material") == item_mat &&
                                     db::field_num(p, "magazyn") == item_mag;
                    // For ordinary goods g and w are the item itself, so the main line must match
                    // them. For a product they are a component, and one equal to the product
                    // itself is left out, as that record is the product's own line.
                    const bool is_self = db::field_text(p, "material") == g &&
                                         db::field_num(p, "magazyn") == w;
                    counts = own && db::field_num(p, "cena_sp") == old_c_sp.as_num() &&
                             db::field_num(p, "cena_pobon") == old_c_pb.as_num() && il != 0 &&
                             (!is_self == product);
                }
                if (counts) {
                    bool found = false;
                    // Example: quantities 3 at 10.00, 2 at 12.00 and 1 at 10.00 become two totals,
                    // 4 at 10.00 and 2 at 12.00.
                    for (auto& [c, q] : totals)
                        if (c == cena) {
                            q += il;
                            found = true;
                        }
                    if (!found) totals.emplace_back(cena, il);
                }
                p.set_order(2);
                p.go_to(here);
            }
        }
        for (size_t i = 0; i < totals.size(); ++i) {
            // Ordinary goods keep their first price on the main line and get a share for each
            // further one: with totals 4 at 10.00 and 2 at 12.00 the line takes the 4 and one
            // share takes the 2. A product's main line is left alone, and all component totals
            // become shares. A refused append ends the work with false, and records written before
            // it stay.
            if (i == 0 && !product) {
                p.go_to(m.recno);
                db::put_field(p, "cena", Value(totals[i].first, 13, 2));
                db::put_field(p, "il_analit", Value(totals[i].second, 13, 5));
                p.table().flush_record();
            } else if (!append_share(p, m, g, w, totals[i].first, totals[i].second)) {
                return false;
            }
        }
        if (!product) break;
        k->skip(1);
    }
    return true;
}

// Copies the split of a single base line onto the line pozycje stands on at entry. The main line
// takes over just il_analit; each share of the base line is then duplicated under the new document
// and line number.
bool wz_an_2(const std::string& odn_bazowy, const std::string& poz_bazowa) {
    db::WorkArea* pp = area("pozycje");
    if (!pp) return false;
    db::WorkArea& p = *pp;
    db::KeepArea keep_p(&p, db::KeepArea::kAll);
    const MainLine m = read_main(p);
    p.set_order(1);
    if (!p.seek(Value(branch() + odn_bazowy + poz_bazowa))) return false;
    const Value il = db::field_value(p, "il_analit");
    p.go_to(m.recno);
    db::put_field(p, "il_analit", il);
    p.table().flush_record();
    // The key stops after the document number, so the seek lands on the document's first record in
    // order 1, where its shares stand ahead of the numbered lines. The loop can thus end at the
    // first record that is not a share; a document without shares ends it at once, with true.
    if (!p.seek(Value(branch() + odn_bazowy))) return false;
    bool result = true;
    while (!p.eof() && db::field_text(p, "przeds") == suite::przeds() &&
           db::field_text(p, "zaklad") == suite::zaklad() &&
           db::field_text(p, "odnosnik") == odn_bazowy && db::field_text(p, "nr_poz") == kLotShare) {
        if (db::field_text(p, "nr_poz_gl") != poz_bazowa) {
            p.skip(1);
            continue;
        }
        const uint32_t poz_rek = p.recno();
        memvar::assign("poz_rek", Value(static_cast<double>(poz_rek)));
        // The whole source record is read before the append, because the append moves pozycje to
        // the new, blank record.
        std::vector<Value> fields;
        for (size_t i = 0; i < p.table().fields().size(); ++i)
            fields.push_back(p.get(static_cast<int>(i)));
        bool appended = false;
        {
            db::AreaGuard sel(p.number());
            appended = db::_appe_blan();
        }
        if (!appended) {
            // Agreeing to retry returns to the same source share and reads it again, so none is
            // skipped. Declining returns false and leaves the shares copied so far in place.
            if (tk::decyzja(true, Value("Czy powto`rzyc` pro`be` zapisu analityki ?"), 0, 0,
                            Value::array({Value("Rezygnacja w tym momencie realizacji funkcji "
                                                "spowoduje, x`e dokument"),
                                          Value("be`dzie zapisany z niepel`na` analityka` !")}))) {
                p.go_to(poz_rek);
                continue;
            }
            result = false;
            break;
        }
        // All fields are copied first and the links and prices overwritten after, as the reverse
        // order would bring back the base document's values. Goods, warehouse, lot price and
        // quantity stay those of the source share.
        for (size_t i = 0; i < fields.size(); ++i) p.put(static_cast<int>(i), fields[i]);
        db::put_field(p, "odnosnik", Value(m.odnosnik));
        db::put_field(p, "nr_poz_gl", Value(m.nr_poz));
        db::put_field(p, "cena_sp", m.cena_sp);
        db::put_field(p, "cena_pobon", m.cena_pobon);
        db::put_field(p, "wartosc_p", m.wartosc_p);
        db::put_field(p, "kw_podatku", m.kw_podatku);
        p.table().flush_record();
        // The new record is current here, so the walk must return to the source share before
        // stepping on.
        p.go_to(poz_rek);
        p.skip(1);
    }
    return result;
}

// Slots 0 and 1 of tab_tym_1 name the base document and line for a plain copy; slots 2 and 3 hold
// the old prices for a summed line. For a plain copy str_doki is merely tested for being empty.
bool analiza_wz(const std::string& str_doki, bool czy_bylo_sum, const Value& tab_tym_1) {
    if (str_doki.empty()) return false;
    // A missing slot, or an argument that is not an array, gives an empty Value instead of reading
    // past the end.
    auto at = [&](size_t i) {
        return tab_tym_1.is_array() && i < tab_tym_1.arr().size() ? tab_tym_1.arr()[i] : Value();
    };
    if (czy_bylo_sum) return wz_an_1(str_doki, at(2), at(3));
    return wz_an_2(at(0).as_str(), at(1).as_str());
}

// Pozycje must stand on the main line at entry. Unlike wz_an_1, rows of equal price are not
// merged: each tymczas row with a quantity gives its own record.
bool an_wz_ed() {
    db::WorkArea* pp = area("pozycje");
    db::WorkArea* tp = area("tymczas");
    if (!pp || !tp) return false;
    if (memvar::log("bez_zapisu")) return false;
    db::WorkArea& p = *pp;
    db::WorkArea& t = *tp;
    // Keeping the record is enough for both tables, since no order is changed here.
    db::KeepArea keep_p(&p, db::KeepArea::kRecord);
    db::KeepArea keep_t(&t, db::KeepArea::kRecord);
    db::AreaGuard sel(p.number());
    const MainLine m = read_main(p);
    memvar::PrivateScope scope;
    scope.declare("poz_gl", Value(m.nr_poz));
    scope.declare("poz_odn", Value(m.odnosnik));
    scope.declare("cena_s", m.cena_sp);
    scope.declare("cena_pb", m.cena_pobon);
    scope.declare("wart", m.wartosc_p);
    scope.declare("kw", m.kw_podatku);
    const std::string main_mat = db::field_text(p, "material");
    const double main_mag = db::field_num(p, "magazyn");
    bool first_met = false;
    for (t.go_top(); !t.eof(); t.skip(1)) {
        // Rows pass only with a nonzero mag_new and the number of this main line; rows of zero
        // quantity are dropped below, before they can count as the first.
        if (db::field_num(t, "mag_new") == 0 || db::field_text(t, "nr_poz_gl") != m.nr_poz)
            continue;
        const double il = db::field_num(t, "ilosc");
        if (il == 0) continue;
        const std::string mat = db::field_text(t, "material");
        const double mag = db::field_num(t, "magazyn");
        const double cena = db::field_num(t, "cena");
        // Just the first passing row may overwrite the main line, and only with the same goods and
        // warehouse. Rows of 3 at 10.00 and 2 at 12.00 for the line's goods give a main line of 3
        // and a share of 2. If the first row is for other goods, the main line keeps its values
        // and every row becomes a share.
        const bool onto_main = !first_met && mat == main_mat && mag == main_mag;
        first_met = true;
        if (onto_main) {
            p.go_to(m.recno);
            db::put_field(p, "cena", Value(cena, 13, 2));
            db::put_field(p, "il_analit", Value(il, 13, 5));
            p.table().flush_record();
        } else if (!append_share(p, m, mat, mag, cena, il)) {
            return false;
        }
    }
    return true;
}

namespace {
const expr::Registrar reg_analiza_wz("ANALIZA_WZ", [](expr::Args& a) {
    return Value(analiza_wz(a[0].as_str(), a[1].as_log(false), a[2]));
});
const expr::Registrar reg_an_wz_ed("AN_WZ_ED", [](expr::Args&) { return Value(an_wz_ed()); });
}  // namespace

}  // namespace stock
