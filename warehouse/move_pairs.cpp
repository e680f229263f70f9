// The two documents of an inter-warehouse move: an internal issue (a kind of direction "s") and
// an internal receipt (direction "z"), both of kinds whose stock effect magazyn is "1", each
// naming the other through dok_obcego + nr_obcego (the other's kind and number text).
// JESTPWDOWW finds the other document of the header NAGLOWEK stands on, SPRPOZWEW checks that
// the two carry the same items position by position, USTAWWW leaves NAGLOWEK on the issue.
//
// None of them locks or writes anything. JESTPWDOWW and SPRPOZWEW leave every work area as
// they found it; USTAWWW moves NAGLOWEK's record as its result.
#include "platform/core/numfmt.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace warehouse {

namespace {

constexpr int kOrderKindNumber = 4;  // NAGLOWEK: przeds zaklad dokument nr_dowodu
constexpr int kOrderItemNumber = 1;  // POZYCJE: przeds zaklad odnosnik nr_poz
constexpr int kOrderKind = 1;        // DOKUMENT: przeds zaklad dokument

db::WorkArea& area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError(alias, "the table is not open");
    return *w;
}

// The kind of the document n stands on: {found, direction, stock effect}.
struct Kind {
    bool found = false;
    std::string oper_kier, magazyn;
};
Kind kind_of(db::WorkArea& n, db::WorkArea& d) {
    Kind k;
    if (n.eof()) return k;
    k.found = d.seek(Value(suite::przeds() + suite::zaklad() + db::field_text(n, "dokument")));
    if (k.found) {
        k.oper_kier = db::field_text(d, "oper_kier");
        k.magazyn = db::field_text(d, "magazyn");
    }
    return k;
}

bool blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

// Items of the document whose reference is odnosnik, counted from the index.
uint64_t item_count(db::WorkArea& p, const std::string& odnosnik) {
    db::db_set_scope(p, 255, Value(suite::przeds() + suite::zaklad() + odnosnik));
    const uint64_t n = db::cmx_key_count(p);
    db::db_set_scope(p, 255, Value());
    return n;
}

}  // namespace

uint32_t jestpwdoww(std::string& odnPz) {
    db::WorkArea& n = area("naglowek");
    db::WorkArea& d = area("dokument");
    db::KeepArea keep_n(&n);
    db::KeepArea keep_d(&d);
    n.set_order(kOrderKindNumber);
    d.set_order(kOrderKind);
    const Kind first = kind_of(n, d);
    if (!first.found) return 0;
    if (first.oper_kier == "z") odnPz = db::field_text(n, "odnosnik");
    if ((first.oper_kier != "s" && first.oper_kier != "z") || first.magazyn != "1") return 0;
    const std::string link = suite::przeds() + suite::zaklad() + db::field_text(n, "dok_obcego") +
                             db::field_text(n, "nr_obcego");
    if (!n.seek(Value(link))) return 0;
    const Kind other = kind_of(n, d);
    if (!other.found || other.magazyn != "1") return 0;
    if (other.oper_kier != (first.oper_kier == "s" ? "z" : "s")) return 0;
    if (blank(db::field_text(n, "dok_obcego")) || blank(db::field_text(n, "nr_obcego"))) return 0;
    if (other.oper_kier == "z") odnPz = db::field_text(n, "odnosnik");
    return n.recno();
}

bool sprpozwew(uint32_t rek1, uint32_t rek2) {
    db::WorkArea& p = area("pozycje");
    db::WorkArea& n = area("naglowek");
    bool ok = false;
    {
        db::KeepArea keep_p(&p);
        db::KeepArea keep_n(&n);
        p.set_order(kOrderItemNumber);
        n.go_to(rek2);
        const std::string odn1 = db::field_text(n, "odnosnik");
        const uint64_t count1 = item_count(p, odn1);
        n.go_to(rek1);
        const std::string odn2 = db::field_text(n, "odnosnik");
        const uint64_t count2 = item_count(p, odn2);
        if (count1 != count2) {
            keep_p.restore();
            keep_n.restore();
            tk::kom3(Value("Niezgodnos`c` ilos`ci pozycji dla dokumento`w przesunie`cia "
                           "mie`dzymagazynowego !"),
                     0, 0, 3);
            return false;
        }
        tk::WindowGuard bar;
        if (count1 > 5) bar.reset(tk::initprogres());
        const std::string branch = suite::przeds() + suite::zaklad();
        for (uint64_t i = 1; i <= count1; ++i) {
            ok = false;
            if (count1 > 5) tk::goprogres(static_cast<double>(i), static_cast<double>(count1));
            const std::string nr = str(static_cast<double>(i), 5, 0);
            if (!p.seek(Value(branch + odn1 + nr))) continue;
            const std::string material = db::field_text(p, "material");
            const double il_analit = db::field_num(p, "il_analit");
            const double ilosc = db::field_num(p, "ilosc");
            ok = p.seek(Value(branch + odn2 + nr)) && db::field_text(p, "material") == material &&
                 db::field_num(p, "il_analit") == il_analit && db::field_num(p, "ilosc") == ilosc;
            if (!ok) break;
        }
    }
    if (!ok)
        tk::kom3(Value("Pozycje dokumento`w przesuniecia wewne`trznego sa` niezgodne !"), 0, 0, 3);
    return ok;
}

bool ustawww(uint32_t rek2) {
    db::WorkArea& n = area("naglowek");
    db::WorkArea& d = area("dokument");
    const uint32_t rek = n.recno();
    bool ok = false;
    {
        db::KeepArea keep_d(&d);
        d.set_order(kOrderKind);
        const Kind here = kind_of(n, d);
        if (here.found) {
            if (here.oper_kier == "s") {
                ok = true;
            } else {
                n.go_to(rek2);
                const Kind other = kind_of(n, d);
                if (other.found && other.oper_kier == "s")
                    ok = true;
                else if (other.found)
                    n.go_to(rek);
            }
        }
    }
    if (!ok) tk::kom3(Value("Brak dokumentu \"Ww \" dla przesunie`cia wewne`trznego !"), 0, 0, 3);
    return ok;
}

}  // namespace warehouse
