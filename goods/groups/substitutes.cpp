// The substitute goods item of a group (GRUPY.towzast: goods code 13, warehouse 3, purchase
// price 13.2, or 29 blanks): its window in the group register, its column there, its removal
// when the goods is deleted, and the goods put on copied warehouse-issue lines instead of a
// group's goods when the marker file "UBRETA" and the setting sp_tow_wt say so.
#include <span>
#include <string>

#include "goods/goods.h"
#include "goods/groups/groups.h"
#include "goods/groups/groups_internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

using namespace groups_detail;

namespace {

// The widths add up to the 29 characters of towzast: code at 0 to 12, warehouse at 13 to 15, price
// from 16 with 2 decimals.
constexpr int kCode = 13, kWarehouse = 3, kPrice = 13;

std::string substitute_of(const std::string& code, double magazyn, double cena) {
    // A blank code gives 29 blanks whatever the other values, so "no substitute" has one form.
    // Otherwise "ABC", 5 and 12.5 give "ABC" padded to 13, then "  5", then "12.50" right-aligned
    // in 13.
    if (alltrim(code).empty()) return space(kCode + kWarehouse + kPrice);
    return padr(code, kCode) + str(magazyn, kWarehouse, 0) + str(cena, kPrice, 2);
}

// The records of the substitute's text: code, warehouse, price.
struct Substitute {
    std::string code;
    double magazyn = 0, cena = 0;
};
Substitute parse(const std::string& towzast) {
    // Padding to the full 29 first keeps the cuts at 13 and 16 inside the text, even for an empty
    // field, which yields a blank code and two zeros.
    const std::string t = padr(towzast, kCode + kWarehouse + kPrice);
    return {t.substr(0, kCode), val(t.substr(kCode, kWarehouse)),
            val(t.substr(kCode + kWarehouse))};
}

}  // namespace

bool marker_ubreta() {
    return fs::file("ubreta");
}

// Settles the goods typed as a substitute and fills in its warehouse and price. A blank code is
// accepted and means no substitute. Otherwise single_card is tried first, and the list opens when
// that does not accept the code. On false the arguments keep their values.
bool ok_mat_zast(std::string& cMat, double& nMag, double& nCena) {
    db::WorkArea& s = need("OK_MAT_ZAST", "stan_mag");
    db::SavedAreas saved;
    saved.save("STAN_MAG", 2);
    if (alltrim(cMat).empty()) {
        nMag = 0;
        nCena = 0;
        return true;
    }
    bool accepted = single_card(s, padr(cMat, kCode));
    if (!accepted) {
        s.set_order(1);
        ViewMaterArgs pick;
        pick.wybr_m = cMat;
        pick.czy_usl = false;  // a service is not taken as a substitute from the list
        accepted = above::view_mater("wybor", pick);
    }
    if (accepted) {
        // Both ways leave STAN_MAG on the chosen card, so the three values come from one record;
        // they are read before saved puts the area back.
        cMat = db::field_text(s, "material");
        nCena = db::field_num(s, "cena");
        nMag = db::field_num(s, "magazyn");
    }
    return accepted;
}

std::string tbrtowzast() {
    db::WorkArea& g = need("TBRTOWZAST", "grupy");
    const bool ceny = memvar::log("sp_ceny");
    const std::string towzast = db::field_text(g, "towzast");
    // Blank text as wide as a filled one: 13 + 2 + 3 = 18, and with prices 2 + 13 more, 33.
    if (alltrim(towzast).empty()) return space(ceny ? 33 : 18);
    const Substitute z = parse(towzast);
    std::string shown = z.code + ", " + padr(towzast, 29).substr(kCode, kWarehouse);
    if (ceny) shown += ", " + str(e_round(z.cena, 2), kPrice, 2);
    return shown;
}

// True also when no group names the goods; in that case no lock is taken. False means that the
// file lock was refused and nothing was changed.
bool deltowzast(const std::string& cTowZast) {
    db::WorkArea& g = need("DELTOWZAST", "grupy");
    db::SavedAreas saved;
    saved.save("GRUPY", 3);
    const std::string key = text::_pl(branch_prefix() + cTowZast);
    if (!g.seek(Value(key))) return true;
    db::AreaGuard sel(g.number());
    if (!db::_file_lock()) return false;
    // The search starts again after each change because blanking towzast takes the record out of
    // this key, and a skip from its new place could miss others. The loop ends for the same
    // reason, so cTowZast has to name goods.
    while (g.seek(Value(key)))
        db::put_field(g, "towzast", Value(space(kCode + kWarehouse + kPrice)));
    db::_db_unlock(0);
    return true;
}

// The price comes before the warehouse here, the reverse of ok_mat_zast. Without a substitute the
// values of the current POZYCJE line are handed over, so the arguments are filled either way.
bool daj_tow_zast(std::string& cMat, double& nCena, double& nMag) {
    db::WorkArea& p = need("DAJ_TOW_ZAST", "pozycje");
    bool found = false;
    if (memvar::log("sp_tow_wt") && fs::file("UBRETA")) {
        db::WorkArea& m = need("DAJ_TOW_ZAST", "matgrupy");
        db::WorkArea& g = need("DAJ_TOW_ZAST", "grupy");
        db::SavedAreas saved;
        saved.save("MATGRUPY", 2);
        saved.save("GRUPY", 2);
        for_each_membership(m, db::field_text(p, "material"), [&] {
            if (seek_group(g, db::field_text(m, "grupa")) &&
                !alltrim(db::field_text(g, "towzast")).empty()) {
                const Substitute z = parse(db::field_text(g, "towzast"));
                cMat = z.code;
                nMag = z.magazyn;
                nCena = z.cena;
                found = true;
            }
            return false;
        });
    }
    if (!found) {
        cMat = db::field_text(p, "material");
        nMag = db::field_num(p, "magazyn");
        nCena = db::field_num(p, "cena");
    }
    return true;
}

void tow_zastep() {
    db::WorkArea& g = need("TOW_ZASTEP", "grupy");
    db::SavedAreas saved;
    saved.save("STAN_MAG", 2);
    const bool ceny = memvar::log("sp_ceny");
    const Substitute read = parse(db::field_text(g, "towzast"));
    Value code(read.code);
    double magazyn = read.magazyn, cena = read.cena;
    // Centred on column 40: the integer parts of 40 - width / 2 and 40 + width / 2.
    const int width = ceny ? 62 : 41;
    // With prices the width of 62 gives columns 9 to 71; without them 41 gives 19 to 60, the
    // halves being cut off.
    const int left = (80 - width) / 2, right = (80 + width) / 2;
    tk::ColourSetGuard colours{Value(38.0)};
    tk::WindowGuard window(
        tk::_rozwin(-2, 10, left, 13, right, "Towar zaste`pczy grupy", Value(38.0)));
    const std::string bold = term::k_bold(Value(0.0), Value(38.0));
    // Redrawn after validation too, since the code decides warehouse and price. With a blank code
    // it prints blanks, which wipe the former values.
    auto show_card = [&] {
        const bool blank = alltrim(code.as_str()).empty();
        term::devpos(12, left + 26);
        term::devout("Magazyn:");
        term::devpos(12, left + 35);
        term::devout(blank ? space(3) : str(magazyn, 3, 0), bold);
        if (ceny) {
            term::devpos(12, left + 40);
            term::devout("Cena:");
            term::devpos(12, left + 45);
            term::devout(blank ? space(13) : str(e_round(cena, 2), 13, 2), bold);
        }
    };
    term::devpos(12, left + 4);
    term::devout("Towar:");
    show_card();
    if (suite::pikuprawn() >= 3) {
        tk::StatlineGuard line("F2-Sl`ownik towaro`w");
        const Value f2 = term::setkey(
            term::K_F2,
            Value(expr::make_block([](std::span<Value>) { return Value(slowtowar()); })));
        tk::GetList gets{tk::Get::ref(12, left + 11, code, "_material")};
        // False keeps the cursor in the field. ok_mat_zast may replace the typed code by a chosen
        // one, so it is padded back to 13 and the card is redrawn.
        gets[0]->valid([&](tk::Get&) {
            std::string c = code.as_str();
            if (!ok_mat_zast(c, magazyn, cena)) return false;
            code = Value(padr(c, kCode));
            show_card();
            return true;
        });
        tk::readmodal(gets);
        term::setkey(term::K_F2, Value());
        (void)f2;
        // Both sides are compared in the stored form, so a difference in layout alone is no
        // change. Esc or an unchanged text writes nothing and takes no lock.
        const std::string now = substitute_of(code.as_str(), magazyn, cena);
        if (term::lastkey() != term::K_ESC &&
            now != substitute_of(read.code, read.magazyn, read.cena)) {
            db::AreaGuard sel(g.number());
            if (db::semaf_t()) {
                if (db::_rec_lock()) {
                    db::put_field(g, "towzast", Value(now));
                    db::_db_unlock(0);
                }
                db::semaf_f();
            }
        }
    } else {
        tk::StatlineGuard line("Nacis`nij dowolny klawisz ...");
        term::devpos(12, left + 11);
        term::devout(code.as_str(), bold);
        term::wait_key();
    }
}

namespace {

const expr::Registrar reg_tow_zastep("TOW_ZASTEP", [](expr::Args&) {
    tow_zastep();
    return Value();
});
const expr::Registrar reg_tbrtowzast("TBRTOWZAST", [](expr::Args&) { return Value(tbrtowzast()); });
const expr::Registrar reg_deltowzast("DELTOWZAST", [](expr::Args& a) {
    return Value(deltowzast(a[0].as_str()));
});
const expr::Registrar reg_ok_mat_zast("OK_MAT_ZAST", [](expr::Args& a) {
    std::string c = a[0].as_str();
    double m = a[1].as_num(), p = a[2].as_num();
    const bool r = ok_mat_zast(c, m, p);
    a[0] = Value(c);
    a[1] = Value(m);
    a[2] = Value(p, 13, 2);
    return Value(r);
});
// The arguments are not read, only set, in the order code, price, warehouse.
const expr::Registrar reg_daj_tow_zast("DAJ_TOW_ZAST", [](expr::Args& a) {
    std::string c;
    double p = 0, m = 0;
    daj_tow_zast(c, p, m);
    a[0] = Value(c);
    a[1] = Value(p, 13, 2);
    a[2] = Value(m);
    return Value(true);
});

}  // namespace
}  // namespace goods
