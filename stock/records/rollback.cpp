// ANULUJ_STANY: when the operator abandons a document, what its items took off stock while it
// was edited (zdjety) is given back through the stock engine, item by item, by the document's
// movement kind. The first walk takes the items of the work table TYMCZAS (direction 2); for a
// saved document being edited the second walk takes its saved items (POZYCJE) that were
// removed from the work table meanwhile (direction 4, the saved quantity).
//
// A failed give-back does not stop the walks: the rest is given back and the operator is told
// once to reset the remaining taken-off quantities in the administration module.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"
#include "stock/records/fields.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {
namespace {

using detail::Rec;

RollbackEngine& engine() {
    static RollbackEngine e;
    return e;
}

bool book(const ZdjZapiszArgs& a) {
    return engine().zapisz ? engine().zapisz(a) : zdj_zapisz(a);
}
bool book(const ZdjZap1Args& a) {
    return engine().zap1 ? engine().zap1(a) : zdj_zap1(a);
}
bool book(const ZdjZerujArgs& a) {
    return engine().zeruj ? engine().zeruj(a) : zdj_zeruj(a);
}

db::WorkArea& open_area(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError("ANULUJ_STANY", "the table " + std::string(alias) + " is not open");
    return *w;
}

ZdjZapiszArgs zapisz(std::string_view kind, int dir, std::string mat, int mag, double cena,
                     double pocz, double stara, double nowa, bool lock, bool semafor) {
    ZdjZapiszArgs a;
    a.cOperacja = std::string(kind);
    a.nOperKier = dir;
    a.cMater = std::move(mat);
    a.nMag = mag;
    a.nCena = cena;
    a.nilPocz = pocz;
    a.nilStara = stara;
    a.nilNowa = nowa;
    a.lLock = lock;
    a.lSemafor = semafor;
    return a;
}

}  // namespace

void set_rollback_engine(RollbackEngine e) {
    engine() = std::move(e);
}

bool anuluj_stany(std::string_view _typ, bool _czy_porownac, std::string_view _odnosnik,
                  const Value& usuwac_uw, bool lblokowac, std::optional<bool> lSemafor_in) {
    const bool lSemafor = lSemafor_in.value_or(!lblokowac);
    db::WorkArea& sm = stan_mag();
    if (lblokowac) {
        db::AreaGuard g(sm.number());
        if (!db::_file_lock()) return false;
    }
    const int selected = db::areas().current_area();
    struct Release {
        db::WorkArea& sm;
        bool unlock;
        int selected;
        bool done = false;
        void now() {
            if (done) return;
            done = true;
            if (unlock) {
                db::AreaGuard g(sm.number());
                db::_db_unlock(0);
            }
            db::areas().select_area(selected);
        }
        ~Release() { now(); }
    } release{sm, lblokowac, selected};

    const std::string typ(_typ);
    const std::string operacja = memvar::type_of("operacja") == 'C' ? memvar::text("operacja") : "";
    bool ok = true;
    auto note = [&](bool result) { ok = ok && result; };

    db::WorkArea& tw = open_area("tymczas");
    Rec t(tw);
    const bool issue_kind = typ == "rozchod" || typ == "ujemny_rozchod" || typ == "nic";
    for (tw.go_top(); !tw.eof(); tw.skip(1)) {
        // A removed item belongs to the second walk only.
        if (tw.table().deleted()) continue;
        if (t.text("grupa") == "u") continue;
        const std::string mat = t.text("material");
        const int mag = static_cast<int>(t.num("magazyn"));
        const double old_il = t.num("old_ilosc"), il = t.num("ilosc");
        const double cena = stanmag_cena(t.num("cena"));
        const bool recipe = t.log("czy_recep");
        if (typ == "nic_zk") {
            if (operacja != "5a" && operacja != "5b") continue;
            // A price correction held off only the part of its quantity its lots move.
            ZdjZapiszArgs a = zapisz("rozchod_wew", 2, mat, mag, t.num("old_cena"), old_il, old_il,
                                     t.num("il_analit"), false, !lSemafor);
            a.lCzyZmCeny = true;
            note(book(a));
        } else if (issue_kind) {
            if (recipe) continue;
            note(book(zapisz(typ, 2, mat, mag, cena, old_il, old_il, il, false, !lSemafor)));
        } else if (typ == "przesuniecie") {
            ZdjZapiszArgs a =
                zapisz("rozchod_wew", 2, mat, mag, cena, old_il, old_il, il, false, lSemafor);
            note(book(a));
            a.cOperacja = "przychod";
            a.nMagNew = static_cast<int>(t.num("mag_new"));
            note(book(a));
        } else if (t.num("mag_new") == 0) {
            if (recipe)
                note(book(ZdjZerujArgs{typ == "rozchod_wew" ? "przychod" : "rozchod_wew", 2,
                                       str(tw.recno(), 5, 0), mat, mag, false, false}));
            ZdjZap1Args a;
            a.cOperacja = typ;
            a.nOperKier = 2;
            a.cMater = mat;
            a.nMag = mag;
            a.nCena = cena;
            a.nilPocz = old_il;
            a.nilStara = old_il;
            a.nilNowa = il;
            a.lLock = false;
            a.lZmCeny = false;
            a.lUsuwacUwagi = usuwac_uw.as_log(false);
            a.lSemafor = lSemafor;
            note(book(a));
        }
    }

    if (_czy_porownac && !_odnosnik.empty()) {
        db::WorkArea& pw = open_area("pozycje");
        Rec p(pw);
        const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
        const std::string odn(_odnosnik);
        for (pw.seek(Value(przeds + zaklad + odn + str(1, 5, 0)));
             !pw.eof() && p.text("przeds") == przeds && p.text("zaklad") == zaklad &&
             p.text("odnosnik") == odn;
             pw.skip(1)) {
            const uint32_t nr = static_cast<uint32_t>(val(p.text("nr_poz")));
            if (nr == 0 || nr > tw.table().record_count()) continue;
            tw.go_to(nr);
            if (tw.eof() || !tw.table().deleted()) continue;
            const std::string mat = t.text("material");
            const int mag = static_cast<int>(t.num("magazyn"));
            if (typ == "przesuniecie") {
                const double old_il = t.num("old_ilosc");
                ZdjZapiszArgs a = zapisz("rozchod_wew", 4, mat, mag, stanmag_cena(t.num("cena")),
                                         old_il, 0, old_il, false, lSemafor);
                note(book(a));
                a.cOperacja = "przychod";
                a.nMagNew = static_cast<int>(t.num("mag_new"));
                note(book(a));
            } else if (typ != "rozchod") {
                if (t.log("czy_recep"))
                    note(book(ZdjZerujArgs{typ == "przychod" ? "rozchod_wew" : "przychod", 4,
                                           str(nr, 5, 0), mat, mag, false, false}));
                const double q = p.num("ilosc");
                note(book(zapisz(typ, 4, p.text("material"), static_cast<int>(p.num("magazyn")),
                                 stanmag_cena(p.num("cena")), q, 0, q, !lblokowac, lSemafor)));
            }
        }
    }

    // The lots the abandoned editing appended and nothing came into go with it.
    drop_lots_made_while_editing();
    release.now();
    if (!ok)
        tk::kom3(Value::array({Value("Wykonaj zerowanie ilos`ci zarezerwowanych"),
                               Value("w trakcie wystawiania dokumentu (BRELSTAN)")}),
                 0, 0, 3);
    return true;
}

}  // namespace stock
