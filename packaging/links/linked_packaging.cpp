// The linked cartons and foils of the sales document under edit: entries of the packaging
// work table TYMOPAK, one per carton or foil of a goods line of TYMCZAS, that follow every
// confirmed increase of the line's quantity, go with the line, and become the document's items
// numbered "    0" (their goods line's item number in nr_poz_pow) through the save's journal.
//
// TYMOPAK order 3 is record number of the goods line (7) + goods code + warehouse + kind, so
// the entries of one line (its group) stand together, the foil before the carton. Every
// routine gives back the order and record of the tables it moves in.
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
#include "stock/journal/journal.h"

using namespace platform;

namespace packaging {
namespace {

constexpr int kEntriesByLine = 3;
// POZYCJE order 1: enterprise + branch + reference + item number.
constexpr int kItemsByNumber = 1;
const std::string kPackagingItem = "    0";

// The group key of a goods line: record number + goods code + warehouse.
std::string group_key(uint32_t rec, const std::string& material, double magazyn) {
    return text::_pl(str(rec, 7, 0) + padr(material, 13) + str(magazyn, 3, 0));
}

// The link price of a line: the line's purchase price in the register without price history,
// 0 in the register with it (where links carry 0 whatever the line holds).
double link_price(double cena) {
    return memvar::log("sp_ceny") ? e_round(cena, 2) : 0;
}

}  // namespace

bool obl_il_op() {
    db::WorkArea& t = need("tymopak");
    db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
    t.set_order(kEntriesByLine);
    if (t.eof()) return true;
    const double line = db::field_num(t, "rek_glowny");
    // An entry just deleted has left the order and is counted no more: its line's counts come
    // from the entries it leaves (none: nothing to count).
    if (t.table().deleted() &&
        !t.seek(Value(group_key(static_cast<uint32_t>(line), db::field_text(t, "material"),
                                db::field_num(t, "mag_mat")))))
        return true;
    const uint32_t current = t.recno();
    t.skip(-1);
    uint32_t first = current;
    if (!t.bof() && db::field_num(t, "rek_glowny") == line) first = t.recno();
    t.go_to(first);
    t.skip(1);
    const uint32_t second = !t.eof() && db::field_num(t, "rek_glowny") == line ? t.recno() : 0;
    double carton = 0, foil = 0;
    auto take = [&](uint32_t rec) {
        t.go_to(rec);
        const std::string kind = db::field_text(t, "rodz_opak");
        if (kind == "K") carton = db::field_num(t, "ilosc");
        if (kind == "F") foil = db::field_num(t, "ilosc");
    };
    take(first);
    db::put_field(t, "pelu_ilop", Value(0.0, 13, 2));
    t.table().flush_record();
    if (second) {
        take(second);
        db::put_field(t, "pelu_ilop", Value(e_round(carton > 0 ? carton : foil, 2), 13, 2));
        t.table().flush_record();
    }
    return true;
}

bool sum_tymop(double& sum_kart, double& sum_fol, double& sum_opak) {
    sum_kart = sum_fol = sum_opak = 0;
    db::WorkArea& t = need("tymopak");
    db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
    t.set_order(kEntriesByLine);
    for (t.go_top(); !t.eof(); t.skip(1)) {
        const std::string kind = db::field_text(t, "rodz_opak");
        if (kind == "K") sum_kart += db::field_num(t, "ilosc");
        if (kind == "F") sum_fol += db::field_num(t, "ilosc");
        sum_opak += db::field_num(t, "pelu_ilop");
    }
    return true;
}

bool pelu_op_zdj(double old_il, double new_il) {
    db::WorkArea& line = need("tymczas");
    const std::string mat = db::field_text(line, "material");
    const double mag = db::field_num(line, "magazyn");
    db::WorkArea& t = need("tymopak");
    db::WorkArea& o = need("opakow");
    db::KeepArea keep_t(&t, db::KeepArea::kAll);
    db::KeepArea keep_o(&o, db::KeepArea::kOrderRecord);
    t.set_order(kEntriesByLine);
    o.set_order(1);
    const uint32_t rec = line.recno();
    const std::string run = suite::zaklad() + padr(mat, 13) + str(mag, 3, 0) +
                            str(link_price(db::field_num(line, "cena")), 13, 2) + kLinkCartonFoil;
    std::vector<uint32_t> links;
    for (o.seek(Value(text::_pl(run))); !o.eof() && links.size() < 2; o.skip(1)) {
        const std::string own = db::field_text(o, "zaklad") + db::field_text(o, "material") +
                                str(db::field_num(o, "mag_mat"), 3, 0) +
                                str(db::field_num(o, "cen_mat"), 13, 2) + db::field_text(o, "typ");
        if (own != run) break;
        links.push_back(o.recno());
    }
    // Goods without carton-and-foil links have no packaging to follow their quantity: any
    // change of it, a lower one too, changes nothing and shows nothing.
    if (links.empty()) return true;
    if (new_il - old_il < 0) {
        tk::kom3(
            Value::array({Value("Towar: " + alltrim(mat) + " w mag.:" + alltrim(str(mag, 3, 0))),
                          Value("Aktualizacja opakowan` powia`zanych nie zostanie wykonana."),
                          Value("Pro`ba zapisu ujemnej ilos`ci opakowan`!")}),
            0, 0, 5);
        return false;
    }
    db::AreaGuard g(t.number());
    for (uint32_t l : links) {
        o.go_to(l);
        const std::string pack = db::field_text(o, "opakowanie");
        const double pack_mag = db::field_num(o, "mag_opak");
        const std::string kind = t_rodz_op(pack, pack_mag);
        if (!t.seek(Value(group_key(rec, mat, mag) + text::_pl(kind)))) {
            if (!db::_appe_blan(false)) continue;
            db::put_field(t, "opakowanie", Value(pack));
            db::put_field(t, "cen_opak", db::field_value(o, "cen_opak"));
            db::put_field(t, "mag_opak", Value(pack_mag, 3, 0));
            db::put_field(t, "material", Value(padr(mat, 13)));
            db::put_field(t, "mag_mat", Value(mag, 3, 0));
            db::put_field(t, "rodz_opak", Value(kind));
            db::put_field(t, "rek_glowny", Value(static_cast<double>(rec), 7, 0));
        }
        const double add = (new_il - old_il) * db::field_num(o, "ilosc");
        db::put_field(t, "ilosc", Value(e_round(db::field_num(t, "ilosc") + add, 5), 13, 5));
        t.table().flush_record();
    }
    obl_il_op();
    return true;
}

void pelu_op_del() {
    db::WorkArea* t = db::areas().find("tymopak");
    if (!t) return;
    db::WorkArea& line = need("tymczas");
    db::KeepArea keep(t, db::KeepArea::kOrderRecord);
    t->set_order(kEntriesByLine);
    const std::string key =
        group_key(line.recno(), db::field_text(line, "material"), db::field_num(line, "magazyn"));
    while (t->seek(Value(key))) {
        t->delete_record();
        t->table().flush_record();
    }
}

bool pelu2poz(const std::string& cOdn) {
    db::WorkArea& p = need("pozycje");
    // The stored linked packaging items leave with the journal.
    {
        db::KeepArea keep(&p, db::KeepArea::kAll);
        p.set_order(kItemsByNumber);
        std::vector<uint32_t> old;
        const std::string prefix = suite::branch_key() + padr(cOdn, 6) + kPackagingItem;
        for (p.seek(Value(prefix)); !p.eof(); p.skip(1)) {
            if (db::field_text(p, "przeds") + db::field_text(p, "zaklad") +
                    db::field_text(p, "odnosnik") + db::field_text(p, "nr_poz") !=
                prefix)
                break;
            if (!alltrim(db::field_text(p, "nr_poz_pow")).empty()) old.push_back(p.recno());
        }
        db::AreaGuard g(p.number());
        for (uint32_t r : old) {
            p.go_to(r);
            if (!stock::rek2tran("POZYCJE", stock::kOpDelete)) return false;
        }
    }
    // The entries become items, each after its goods line in the order the save numbers them.
    db::WorkArea& line = need("tymczas");
    db::WorkArea& t = need("tymopak");
    db::KeepArea keep_t(&t, db::KeepArea::kOrderRecord);
    db::KeepArea keep_l(&line, db::KeepArea::kOrderRecord);
    t.set_order(kEntriesByLine);
    // The lines are numbered as the save writes them: in their first order, from the last item
    // number of a document joined, only the lines with a quantity (any on kind 15), up to the
    // lines moved to another warehouse.
    line.set_order(1);
    const bool kind15 = memvar::num("_faktura", 0) == 15;
    double number = memvar::num("numer_ost", 0);
    for (line.go_top(); !line.eof(); line.skip(1)) {
        if (db::field_num(line, "mag_new") != 0) {
            if (memvar::log("czy_edycja")) continue;
            break;
        }
        if (alltrim(db::field_text(line, "material")).empty()) continue;
        if (db::field_num(line, "ilosc") == 0 && !kind15) continue;
        ++number;
        const uint32_t rec = line.recno();
        std::vector<uint32_t> entries;
        for (t.seek(Value(
                 group_key(rec, db::field_text(line, "material"), db::field_num(line, "magazyn"))));
             !t.eof() && db::field_num(t, "rek_glowny") == rec; t.skip(1))
            entries.push_back(t.recno());
        for (uint32_t e : entries) {
            t.go_to(e);
            db::AreaGuard g(p.number());
            if (!stock::rek2tran("POZYCJE", stock::kOpAppend)) return false;
            db::WorkArea& jp = need("tranpoz");
            db::put_field(jp, "przeds", Value(suite::przeds()));
            db::put_field(jp, "zaklad", Value(suite::zaklad()));
            db::put_field(jp, "odnosnik", Value(padr(cOdn, 6)));
            db::put_field(jp, "nr_poz", Value(kPackagingItem));
            db::put_field(jp, "nr_poz_pow", Value(str(number, 5, 0)));
            db::put_field(jp, "material", db::field_value(t, "opakowanie"));
            db::put_field(jp, "magazyn", db::field_value(t, "mag_opak"));
            db::put_field(jp, "ilosc", db::field_value(t, "ilosc"));
            db::put_field(jp, "rodz_opak", db::field_value(t, "rodz_opak"));
            jp.table().flush_record();
        }
    }
    return true;
}

bool pelu2tym(const std::string& cOdn) {
    db::WorkArea& p = need("pozycje");
    db::WorkArea& t = need("tymopak");
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 4);
    db::WorkArea& m = need("stan_mag");
    db::KeepArea keep(&p, db::KeepArea::kAll);
    p.set_order(kItemsByNumber);
    const std::string doc = suite::branch_key() + padr(cOdn, 6);
    const std::string prefix = doc + kPackagingItem;
    std::vector<uint32_t> items;
    for (p.seek(Value(prefix)); !p.eof(); p.skip(1)) {
        if (db::field_text(p, "przeds") + db::field_text(p, "zaklad") +
                db::field_text(p, "odnosnik") + db::field_text(p, "nr_poz") !=
            prefix)
            break;
        if (!alltrim(db::field_text(p, "nr_poz_pow")).empty()) items.push_back(p.recno());
    }
    bool ok = true;
    for (uint32_t r : items) {
        p.go_to(r);
        const std::string pack = db::field_text(p, "material");
        const double pack_mag = db::field_num(p, "magazyn");
        const std::string pointer = db::field_text(p, "nr_poz_pow");
        const std::string head =
            "Opakowanie powia`zane: " + alltrim(pack) + " mag.: " + alltrim(str(pack_mag, 3, 0));
        if (!p.seek(Value(doc + pointer))) {
            p.go_to(r);
            tk::kom3(Value::array({Value(head),
                                   Value("Nie znaleziono na dokumencie towaru, do kto`rego"),
                                   Value("opakowanie zostal`o powia`zane!")}),
                     0, 0, 4);
            ok = false;
            break;
        }
        const std::string mat = db::field_text(p, "material");
        const double mag = db::field_num(p, "magazyn");
        p.go_to(r);
        if (!m.seek(Value(text::_pl(suite::branch_key() + "11" + pack + str(pack_mag, 3, 0))))) {
            tk::kom3(
                Value::array({Value(head), Value("Nie znaleziono towaru: " + alltrim(mat) +
                                                 " w magaazynie: " + alltrim(str(mag, 3, 0)))}),
                0, 0, 4);
            ok = false;
            break;
        }
        db::AreaGuard g(t.number());
        if (!db::_appe_blan(false)) {
            ok = false;
            break;
        }
        db::put_field(t, "opakowanie", Value(pack));
        db::put_field(t, "cen_opak", Value(0.0, 13, 2));
        db::put_field(t, "mag_opak", Value(pack_mag, 3, 0));
        db::put_field(t, "material", Value(mat));
        db::put_field(t, "mag_mat", Value(mag, 3, 0));
        db::put_field(t, "rek_glowny", Value(val(pointer), 7, 0));
        db::put_field(t, "ilosc", db::field_value(p, "ilosc"));
        db::put_field(t, "rodz_opak", db::field_value(p, "rodz_opak"));
        t.table().flush_record();
    }
    db::odtw_obszar(saved);
    if (!ok) return false;
    db::KeepArea keep_t(&t, db::KeepArea::kOrderRecord);
    t.set_order(kEntriesByLine);
    std::vector<uint32_t> all;
    for (t.go_top(); !t.eof(); t.skip(1)) all.push_back(t.recno());
    for (uint32_t e : all) {
        t.go_to(e);
        obl_il_op();
    }
    return true;
}

}  // namespace packaging
