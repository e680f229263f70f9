// The packaging assignment of a goods line outside a quantity change: restored from the link
// number a stored item was saved with, shown in its window, and changed (assigned through the
// bound-line update, or cancelled with the line's share taken back off the packaging line).
#include <string>
#include <vector>

#include "packaging/packaging.h"
#include "packaging/shared.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace mv = platform::memvar;

namespace {

// Order of OPAKOW that seek_link relies on, so callers select it through zap_obszar before they
// seek.
constexpr int kOpakowByNumber = 3;

// Switch for keeping prices apart. It decides whether the price enters the link key and whether
// prices appear in messages and in the window.
bool sp_ceny() {
    return mv::log("sp_ceny");
}

// The link of a goods record and link number made current in OPAKOW (order 3).
bool seek_link(db::WorkArea& o, const std::string& mat, double mag, double cena,
               const std::string& nr) {
    // With sp_ceny off the price part of the key is 0 whatever cena the caller passes, so a goods
    // record and link number match regardless of price.
    const double price = sp_ceny() ? cena : 0;
    // The key is positional: p_zkld, the material padded to 13, the store in 3 places, the price
    // in 13 with 2 decimals, a space, then the link number. Changing any width shifts what follows
    // and the seek stops matching. On success the record found stays current in o, and the callers
    // read its fields directly.
    return o.seek(
        Value(platform::text::_pl(mv::text("p_zkld") + platform::padr(mat, 13) +
                                  platform::str(mag, 3) + platform::str(price, 13, 2) + " " + nr)));
}

std::string goods_line(const std::string& mat, double mag, double cena) {
    std::string s = "Towar: \"" + platform::text::_p(platform::alltrim(mat)) + "\", mag: \"" +
                    platform::alltrim(platform::str(mag, 3));
    // The text so far ends inside the quote opened for mag, so this piece closes it first and the
    // return closes whichever value came last. For mag 1 and cena 12.5 the line ends: mag: "1",
    // cena: "12.50".
    if (sp_ceny()) s += "\", cena: \"" + platform::alltrim(platform::str(cena, 13, 2));
    return s + "\".";
}

// Packs the lines into one array Value, the form in which kom3 gets a message of several lines
// here.
Value lines_of(const std::vector<std::string>& lines) {
    Value v = Value::array();
    for (const std::string& l : lines) v.arr().push_back(Value(l));
    return v;
}

}  // namespace

// Copies the link from the stored item in pozycje to the current tymczas record. It returns
// quietly when opakow is not open or the link number is not above zero. When the link can't be
// found, tymczas is left untouched and a message says the assignment is cancelled.
void op_zap_przyw() {
    db::WorkArea& p = need("pozycje");
    db::WorkArea* o = db::areas().find("opakow");
    if (!o || platform::val(db::field_text(p, "nr_pow")) <= 0) return;
    db::WorkArea& l = need("tymczas");
    Value saved;
    // Both early conditions are tested before this point, so once the work area is saved each path
    // reaches odtw_obszar at the end.
    db::zap_obszar(saved, "OPAKOW", kOpakowByNumber);
    const std::string mat = db::field_text(p, "material");
    const double mag = db::field_num(p, "magazyn");
    const double cena = stock::stanmag_cena(db::field_num(p, "cena"));
    if (seek_link(*o, mat, mag, cena, db::field_text(p, "nr_pow"))) {
        db::put_field(l, "nr_pow", db::field_value(p, "nr_pow"));
        // What the item brought: completed crates count whole, as the update counted them.
        db::put_field(l, "il_opak_zw",
                      Value(il_pow_brought(db::field_num(p, "ilosc"), db::field_num(*o, "ilosc"),
                                           db::field_num(*o, "il_calk"))));
        l.table().flush_record();
    } else {
        tk::kom3(lines_of({goods_line(mat, mag, cena), "Anulowane przypisanie opakowania !",
                           "Stan opakowania nie zostal` zaktualizowany !"}),
                 0, 0, 5);
    }
    db::odtw_obszar(saved);
}

// Read-only view of the assignment: it looks the link up from the tymczas fields and changes no
// record. An empty number or "N", the mark op_zm_przyp leaves after cancelling, counts as no
// assignment.
void op_pok_przyp() {
    db::WorkArea& l = need("tymczas");
    const std::string nr = platform::alltrim(db::field_text(l, "nr_pow"));
    if (nr.empty() || nr == "N") {
        tk::kom3(Value("Towar nie ma przypisanego opakowania."), 0, 0, 3);
        return;
    }
    db::WorkArea& o = need("opakow");
    Value saved;
    db::zap_obszar(saved, "OPAKOW", kOpakowByNumber);
    if (!seek_link(o, db::field_text(l, "material"), db::field_num(l, "magazyn"),
                   stock::stanmag_cena(db::field_num(l, "cena")), db::field_text(l, "nr_pow"))) {
        tk::kom3(Value("Towar ma niezdefiniowane przypisanie opakowania !"), 0, 0, 3);
    } else {
        // The three guards last until the end of this branch, past the key wait, and are destroyed
        // in reverse order: window, colours, status line. The work area is restored only after
        // that.
        tk::StatlineGuard help("Nacis`nij dowolny klawisz ...");
        tk::ColourSetGuard colours{Value(38)};
        // The left column also sets the right edge, 79 - c, so the window stays centred: columns 6
        // to 73 with prices, 17 to 62 without. The price values start at c + 52 = 58 and take 13
        // places, which needs the wider form.
        const int r = 9, c = sp_ceny() ? 6 : 17;
        tk::WindowGuard win(
            tk::_rozwin(-2, r, c, r + 5, 79 - c, "Przypisanie opakowania do towaru", Value(38)));
        auto put = [](int row, int col, const std::string& s, const std::string& colour = {}) {
            platform::term::devpos(row, col);
            platform::term::devout(s, colour);
        };
        put(r + 2, c + 8, "Towar:");
        put(r + 2, c + 31, "magazyn:");
        put(r + 3, c + 3, "Opakowanie:");
        put(r + 3, c + 31, "magazyn:");
        put(r + 4, c + 3, tk::screen_form("Ilos`c` towaru w opakowaniu:"));
        if (sp_ceny()) {
            put(r + 2, c + 46, "cena:");
            put(r + 3, c + 46, "cena:");
        }
        const std::string bold = platform::term::k_bold(Value(-1), Value(38));
        put(r + 2, c + 15, platform::text::_p(db::field_text(o, "material")), bold);
        put(r + 2, c + 40, platform::str(db::field_num(o, "mag_mat"), 3), bold);
        put(r + 3, c + 15, platform::text::_p(db::field_text(o, "opakowanie")), bold);
        put(r + 3, c + 40, platform::str(db::field_num(o, "mag_opak"), 3), bold);
        put(r + 4, c + 30, platform::str(db::field_num(o, "ilosc"), 13, 2), bold);
        if (sp_ceny()) {
            put(r + 2, c + 52, platform::str(db::field_num(o, "cen_mat"), 13, 2), bold);
            put(r + 3, c + 52, platform::str(db::field_num(o, "cen_opak"), 13, 2), bold);
        }
        platform::term::e_inkey(0);
    }
    db::odtw_obszar(saved);
}

// Toggles the assignment of the current tymczas line. Without a link it hands the whole line
// quantity to op_zdj_zw; with one it takes the line's share off the tymopak record, reports the
// outcome and clears the link.
void op_zm_przyp(bool oper_zak, bool netto) {
    int akt = static_cast<int>(mv::num("ps_opak_zw"));
    const Value parag = mv::value("czy_parag");
    const int oppr = static_cast<int>(mv::num("sp_oppr_zw"));
    // When czy_parag is a logical true, sp_oppr_zw values 1 to 3 replace the mode with 0 to 2. So
    // 1 switches the function off even if ps_opak_zw is non-zero, while 0 or 4 leaves ps_opak_zw
    // in force.
    if (oppr > 0 && oppr < 4 && parag.is_log() && parag.log()) akt = oppr - 1;
    if (akt == 0) return;
    db::WorkArea& l = need("tymczas");
    const std::string nr = platform::alltrim(db::field_text(l, "nr_pow"));
    if (nr.empty() || nr == "N") {
        op_zdj_zw(0, db::field_num(l, "ilosc"), oper_zak, netto, Value(true), true);
        return;
    }
    std::vector<std::string> lines;
    {
        Value saved;
        db::zap_obszar(saved, "tymopak", 1);
        db::zap_obszar(saved, "OPAKOW", kOpakowByNumber);
        db::WorkArea& o = need("opakow");
        db::WorkArea& t = need("tymopak");
        const std::string mat = db::field_text(l, "material");
        const double mag = db::field_num(l, "magazyn");
        const double cena = db::field_num(l, "cena");
        // Stays empty when the link is not found, which skips the tymopak seek below and leads to
        // the "not found" lines.
        std::string key;
        if (seek_link(o, mat, mag, cena, db::field_text(l, "nr_pow"))) {
            key = db::field_text(o, "opakowanie") + platform::str(db::field_num(o, "mag_opak"), 3) +
                  platform::str(db::field_num(o, "cen_opak"), 13, 2);
            std::string s = "Opakowanie: \"" +
                            platform::text::_p(platform::alltrim(db::field_text(o, "opakowanie"))) +
                            "\", mag: \"" +
                            platform::alltrim(platform::str(db::field_num(o, "mag_opak"), 3));
            if (sp_ceny())
                s += "\", cena: " +
                     platform::alltrim(platform::str(db::field_num(o, "cen_opak"), 13, 2));
            lines.push_back(s + "\".");
        }
        lines.push_back(goods_line(mat, mag, cena));
        if (!key.empty() && t.seek(Value(platform::text::_pl(" " + key)))) {
            OpAktEd a;
            a.oper_zak = true;
            a.zwiazane = true;
            a.opakowanie = db::field_text(t, "opakowanie");
            a.mag_opak = static_cast<int>(db::field_num(t, "mag_opak"));
            a.cen_opak = db::field_num(t, "cen_opak");
            a.cen_sp = db::field_num(t, "cena_sp");
            a.il_pocz = db::field_num(t, "il_pocz");
            a.old_il = db::field_num(t, "il_stara");
            const double share = db::field_num(l, "il_opak_zw");
            // This is the new total for the packaging line, not a difference. With 10 on the line
            // and a share of 2, it is 8 when oper_zak is true and 12 when it is false. The
            // parameter acts only through this sign, as a.oper_zak is fixed to true above.
            a.ilosc = db::field_num(t, "ilosc") + (oper_zak ? -share : share);
            a.netto = netto;
            uint32_t rec = 0;
            // The result only picks the message; the link is cleared below in either case.
            lines.push_back(op_akt_ed(a, nullptr, rec)
                                ? "Ilos`ci opakowania zwia`zane z towarem zostal`y anulowane."
                                : "Ilos`ci opakowania zwia`zane z towarem nie zostal`y anulowane.");
        } else {
            lines.push_back("Nie znaleziono zapisu w bazie tymczasowej opakowan`.");
            lines.push_back("Ilos`ci opakowania zwia`zane z towarem nie zostal`y anulowane.");
        }
        db::odtw_obszar(saved);
    }
    lines.emplace_back("Przypisanie do towaru anulowane.");
    tk::kom3(lines_of(lines), 0, 0, 3);
    // "N" makes the next call take the assigning branch. The share is zeroed only now because the
    // sum above had to read it first.
    db::put_field(l, "nr_pow", Value("N"));
    db::put_field(l, "il_opak_zw", Value(0));
    l.table().flush_record();
}

}  // namespace packaging
