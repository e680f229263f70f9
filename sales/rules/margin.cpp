// The margin of a line of the sales document under edit (DAJ_MARZE): the line's value at
// purchase prices, estimated from the purchase-price lots its quantity uses up (the lot shares
// of the primary documents of a secondary document, the shares already stored for an edited
// line, then the stock lots in index order; a recipe product through its components), set
// against its sale value, both net. Nothing is written; every table a stage moves comes back.
// Also the recipe number of a line's goods (SPR_CZY_REC).
#include <algorithm>
#include <string>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "documents/item_services.h"
#include "sales/header/header.h"
#include "sales/rules/others.h"
#include "sales/rules/rules.h"
#include "stock/stock.h"

using namespace platform;

namespace sales {

namespace {

// The purchase value of q units at price p. The sale value it is set against is the line's net
// value (wartosc_p) on a document priced from net or from gross alike, so the purchase is
// valued net too: a gross purchase against a net sale would show a margin short by the VAT.
double share_value(double q, double p) {
    // Rounding happens per share, so the total is a sum of whole cents: three shares of 0.333 at
    // 1.00 give 0.99, while 0.999 in one share would give 1.00.
    return e_round(q * p, 2);
}

// The running state handed from stage to stage. Each stage prices part of remaining, adds it to
// value and leaves the rest for the next one. Once window is false the later stages are skipped
// and no result window opens.
struct Estimate {
    double remaining;
    double value = 0;
    bool window;
};

// Shows the message and cancels the result window. It does not unwind anything, so the caller must
// still return or break by itself.
bool stop(Estimate& e, const Value& text) {
    tk::kom3(text, 0, 0, 3);
    e.window = false;
    return false;
}

Value two(const std::string& a, const std::string& b) {
    return Value::array({Value(a), Value(b)});
}

// Walks the stock lots (filt "0 ") of a goods item and warehouse for qty units; the uncovered
// rest at the price of the last lot visited. False when the goods has no lots.
bool value_from_lots(const std::string& mat, double mag, double& qty, double& value) {
    // Neither the record nor the order of STAN_MAG is saved here, so the caller has to hold a
    // db::SavedAreas entry for it. On a false return qty and value are as they came in.
    db::WorkArea& m = stock::stan_mag();
    m.set_order(stock::kOrderGoodsWh);
    const std::string key = stock::goods_wh_key("0 ", mat, static_cast<int>(mag));
    if (!m.seek(Value(key))) return false;
    double last = 0;
    // Lots of one goods item and warehouse stand together in this order, so the first different
    // record ends the walk. For 10 units against lots of 4 at 2.00 and 3 at 2.50 the value is 8.00
    // + 7.50, and the missing 3 units add another 7.50 at the last price, 23.00 in all.
    for (; !m.eof() && qty > 0 && db::field_text(m, "filt") == "0 " &&
           db::field_text(m, "material") == mat && db::field_num(m, "magazyn") == mag;
         m.skip(1)) {
        // Taken before the stock test, so a lot with nothing on hand still supplies the price for
        // an uncovered rest.
        last = db::field_num(m, "cena");
        const double on_hand = db::field_num(m, "ilosc");
        if (on_hand <= 0) continue;
        const double q = std::min(qty, on_hand);
        value += share_value(q, last);
        qty -= q;
    }
    // The rest is valued but not taken off qty, so after the call a positive qty is the amount the
    // lots did not cover.
    if (qty > 0) value += share_value(qty, last);
    return true;
}

// The primary references of a secondary document: the copied documents of a new one, or the
// entries of the edited header's description; empty after a missing primary document.
std::string primary_references(Estimate& e) {
    if (!memvar::log("czy_edycja")) return s_doki();
    db::WorkArea& n = *db::areas().find("naglowek");
    // The description is copied out before the loop below seeks in the same NAGLOWEK area and
    // leaves the edited header's record.
    std::string opis = alltrim(db::field_text(n, "opis"));
    std::string flat;
    // Line breaks are dropped first because the entries are cut by position; a single one left in
    // would shift every entry after it.
    for (char ch : opis)
        if (ch != '\r' && ch != '\n') flat += ch;
    db::SavedAreas saved;
    saved.save("NAGLOWEK", 1);
    std::string list;
    // Each entry is 65 characters: the kind at 0 to 2, the number at 4 to 53 and the date at 55 to
    // 64. A shorter tail is ignored.
    for (size_t i = 0; i + 65 <= flat.size(); i += 65) {
        const std::string entry = flat.substr(i, 65);
        const std::string kind = entry.substr(0, 3), number = entry.substr(4, 50),
                          date = entry.substr(55, 10);
        // The date is turned from its written form into the year-month-day form of the key. The
        // number keeps its padding, since it is the last part of a fixed-width key.
        if (!n.seek(Value(suite::branch_key() + kind + dtos(ctod(date)) + number))) {
            tk::kom3(two("Brak dokuemtnu pierwotnego:",
                         alltrim(kind) + " nr " + alltrim(number) + " z dnia: " + date));
            e.window = false;
            return {};
        }
        // Each document adds a bar and its reference, the seven-character step by which
        // value_primary_documents reads the list.
        list.append("|").append(db::field_text(n, "odnosnik"));
    }
    return list;
}

// Stage A: the lot shares of the primary documents.
void value_primary_documents(Estimate& e, db::WorkArea& t, const std::string& recepta) {
    const std::string list = primary_references(e);
    // A missing primary document has already been reported, so this leaves before the empty list
    // would bring up a second message.
    if (!e.window) return;
    if (list.empty()) {
        stop(e, Value("Brak odnos`niko`w dokumento`w pierwotnych!"));
        return;
    }
    const std::string mat = db::field_text(t, "material");
    const double mag = db::field_num(t, "magazyn");
    const std::string branch = suite::branch_key();
    db::SavedAreas saved;
    // Plain goods are sought by branch and document reference alone. The recipe path needs order
    // 1, where the line number follows the reference in the key.
    saved.save("POZYCJE", recepta.empty() ? 2 : 1);
    db::WorkArea& p = *db::areas().find("pozycje");
    // Documents are used in list order and the walk ends as soon as the quantity is covered, so
    // later documents may not count at all.
    for (size_t i = 0; i + 7 <= list.size() && e.window && e.remaining > 0; i += 7) {
        const std::string odn = list.substr(i + 1, 6);
        if (recepta.empty()) {
            if (!p.seek(Value(branch + odn))) {
                stop(e, Value("Brak pozycji edytowanego dokumentu!"));
                return;
            }
            for (; !p.eof() && e.remaining > 0 && db::field_text(p, "odnosnik") == odn; p.skip(1)) {
                const double il = db::field_num(p, "il_analit");
                if (db::field_text(p, "material") != mat || db::field_num(p, "magazyn") != mag ||
                    il <= 0)
                    continue;
                // The last share is used only in part: with 3 units left and a share of 5, 3 are
                // valued.
                const double q = std::min(e.remaining, il);
                e.value += share_value(q, db::field_num(p, "cena"));
                e.remaining -= q;
            }
            continue;
        }
        // Starts at line number 1, past the entries numbered 0, which hold the component shares
        // read further down.
        if (!p.seek(Value(branch + odn + "    1"))) {
            stop(e, Value("Brak pozycji edytowanego dokumentu!"));
            return;
        }
        for (; !p.eof() && e.remaining > 0 && db::field_text(p, "odnosnik") == odn; p.skip(1)) {
            if (db::field_text(p, "nr_poz") == "    0" || db::field_text(p, "material") != mat ||
                db::field_num(p, "magazyn") != mag)
                continue;
            const std::string nr = db::field_text(p, "nr_poz");
            // The share scan below moves the same work area, so the product line's record is kept
            // and returned to. Without that the outer loop would go on from wherever the scan
            // stopped.
            const uint32_t main = p.recno();
            if (!p.seek(Value(branch + odn + "    0"))) {
                stop(e, two("Receptura: " + alltrim(mat) + " , mag.: " + str(mag, 3),
                            "Brak analityk pozycji dla dokumentu o odnos`niku: " + odn + " !"));
                return;
            }
            for (; !p.eof() && e.remaining > 0 && db::field_text(p, "odnosnik") == odn &&
                   db::field_text(p, "nr_poz") == "    0";
                 p.skip(1)) {
                // Shares of all recipe lines of the document stand together under number 0;
                // nr_poz_gl tells which product line each belongs to.
                if (db::field_text(p, "nr_poz_gl") != nr) continue;
                const double il = db::field_num(p, "il_analit");
                e.remaining -= il;
                e.value += share_value(il, db::field_num(p, "cena"));
            }
            p.go_to(main);
        }
    }
}

// Stage B2: the lot shares stored for the edited line.
void value_stored_shares(Estimate& e, db::WorkArea& t) {
    // Whatever the stored shares do not cover stays in remaining, and daj_marze then prices it
    // from the stock lots.
    db::SavedAreas saved;
    saved.save("POZYCJE", 1);
    db::WorkArea& p = *db::areas().find("pozycje");
    const std::string odn = memvar::text("_odnosnik");
    if (!p.seek(Value(suite::branch_key() + odn))) {
        stop(e, Value("Brak pozycji edytowanego dokumentu!"));
        return;
    }
    const std::string gl = db::field_text(t, "nr_poz_gl");
    for (; !p.eof() && e.remaining > 0 && db::field_text(p, "odnosnik") == odn; p.skip(1)) {
        const double il = db::field_num(p, "il_analit");
        // The document's shares are mixed in this order, so those of other lines are passed over
        // rather than ending the loop.
        if (db::field_text(p, "nr_poz_gl") != gl || il <= 0) continue;
        const double q = std::min(e.remaining, il);
        e.value += share_value(q, db::field_num(p, "cena"));
        e.remaining -= q;
    }
}

// Stage B1: the component shares stored for an edited recipe line.
void value_stored_components(Estimate& e, db::WorkArea& t, const std::string& recepta) {
    // Splits the quantity into the part booked before and the part added now. With 10 booked and
    // 12 on the line, 10 are priced from stored shares and 2 stay for the stock lots; with 8 on
    // the line all 8 are priced here and nothing stays.
    const double old_ilosc = db::field_num(t, "old_ilosc");
    double stored = e.remaining;
    if (e.remaining > old_ilosc) {
        stored = old_ilosc;
        e.remaining -= old_ilosc;
    } else {
        e.remaining = 0;
    }
    db::SavedAreas saved;
    saved.save("SKLADNIK", 1);
    saved.save("POZYCJE", 1);
    saved.save("STAN_MAG", stock::kOrderGoodsWh);
    db::WorkArea& s = *db::areas().find("skladnik");
    db::WorkArea& p = *db::areas().find("pozycje");
    db::WorkArea& m = stock::stan_mag();
    const std::string branch = suite::branch_key();
    if (!s.seek(Value(branch + recepta))) {
        stop(e, Value("Brak definicji receptury !"));
        return;
    }
    const std::string odn = memvar::text("_odnosnik");
    const std::string line_no = str(static_cast<double>(t.recno()), 5);
    for (; !s.eof() && db::field_text(s, "skladniki") == recepta; s.skip(1)) {
        const std::string cm = db::field_text(s, "material");
        const double cmag = db::field_num(s, "magazyn");
        // The recipe gives the component quantity for one unit of product, so 10 stored units at
        // 0.5 each need 5 of the component.
        double qty = stored * db::field_num(s, "ilosc");
        if (!m.seek(Value(stock::goods_wh_key("11", cm, static_cast<int>(cmag))))) {
            stop(e, Value("Nie znaleziono skl`adnika: " + alltrim(cm) +
                          ", w mag.:" + alltrim(str(cmag, 10)) + " !"));
            return;
        }
        // A service component has no lots or shares, so it adds nothing to the purchase value. The
        // goods card is sought above to learn this group.
        if (db::field_text(m, "grupa") == "u") continue;
        // Sought anew for each component, because the scan for the one before has left the area
        // further on.
        if (!p.seek(Value(branch + odn + "    0"))) {
            stop(e, Value("Nie znaleziono pozycji analitycznych w edytowanym dokumencie !"));
            return;
        }
        for (; !p.eof() && qty > 0 && db::field_text(p, "odnosnik") == odn &&
               db::field_text(p, "nr_poz") == "    0";
             p.skip(1)) {
            if (db::field_text(p, "nr_poz_gl") != line_no || db::field_text(p, "material") != cm ||
                db::field_num(p, "magazyn") != cmag)
                continue;
            const double q = std::min(qty, db::field_num(p, "il_analit"));
            e.value += share_value(q, db::field_num(p, "cena"));
            qty -= q;
        }
        // A shortage here ends the estimate. Only the stock stage prices an uncovered rest at the
        // last known price.
        if (qty > 0) {
            stop(e, two("Skl`adnik: " + alltrim(cm) +
                            ", mag.: " + alltrim(str(db::field_num(t, "magazyn"), 10)),
                        "Bl`e`dna ilos`c` skl`adnika na edytowanym dokumencie !"));
            return;
        }
    }
}

}  // namespace

// Needs TYMCZAS open and standing on the line. True means the goods card was found, not that the
// goods has a recipe: recepta is then empty for plain goods. On false recepta is left untouched.
bool spr_czy_rec(std::string& recepta) {
    db::WorkArea& t = *db::areas().find("tymczas");
    db::SavedAreas saved;
    saved.save("STAN_MAG", stock::kOrderGoodsWh);
    db::WorkArea& m = stock::stan_mag();
    const std::string mat = db::field_text(t, "material");
    const double mag = db::field_num(t, "magazyn");
    if (!m.seek(Value(stock::goods_wh_key("11", mat, static_cast<int>(mag))))) {
        tk::kom3(
            Value("Brak towaru: " + alltrim(mat) + " w magazynie: " + alltrim(str(mag, 10)) + " !"),
            0, 0, 3);
        return false;
    }
    const std::string skl = db::field_text(m, "skladniki");
    // Only the test is made on the trimmed number. The number itself is returned with its padding,
    // because callers append it to a seek key and compare it with the whole field.
    recepta = db::field_num(m, "typ_rec") == 2 && !alltrim(skl).empty() ? skl : std::string();
    return true;
}

void daj_marze() {
    db::WorkArea& t = *db::areas().find("tymczas");
    const std::string mat = db::field_text(t, "material");
    const double mag = db::field_num(t, "magazyn"), ilosc = db::field_num(t, "ilosc");
    const bool service = db::field_text(t, "grupa") == "u";
    // The window starts as refused and is opened only by the last branches of the chain below. The
    // first condition that fits decides, so at most one of its messages appears.
    Estimate e{ilosc, 0, false};
    if (memvar::log("sp_ceny"))
        tk::kom3(Value("Opcja doste`pna tylko dla rejestru prowadzonego \"z histori\xB9 cen\"!"), 0,
                 0, 3);
    else if (alltrim(mat).empty())
        tk::kom3(Value("Brak material` w pozycji !"), 0, 0, 3);
    else if (db::field_num(t, "cena_sp") == 0)
        tk::kom3(Value("Nie wprowadzono ceny sprzedax`y !"), 0, 0, 3);
    else if (ilosc == 0)
        tk::kom3(Value("Nie wprowadzono ilos`ci dla pozycji !"), 0, 0, 3);
    else if (memvar::num("_faktura") > 11)
        tk::kom3(Value("Opcja nie dotyczy korekt!"), 0, 0, 3);
    else if (lower_ascii(memvar::text("_typ")) == "nic")
        e.window = tk::decyzja(
            false, Value("Czy mimo to chcesz wys`wietlic` marx`e?"), 0, 0,
            Value::array({Value("Dokument wto`rny - utworzony na podstawie innych dokumento`w."),
                          Value("Wartos`c` w cenach zakupu dla pozycji jest wyliczana jako"),
                          Value("suma wysta`pien` towaru na tych dokumentach. Jex`eli dokumenty"),
                          Value("byl`y kopiowane bez sumowania powtarzaja`cych sie` pozycji,"),
                          Value("ta wartos`c` mox`e nie odpowiadac` wartos`ci rzeczywistej dla "
                                "pozycji.")}));
    else
        e.window = true;
    // From here to the closing of this note there must be no early return, or it would stay on the
    // screen; failures are carried in e.window instead.
    const Value note = tk::kom4(Value("obliczanie marx`y..."));
    std::string recepta;
    // A service skips the card lookup and every stage below, so its purchase value stays zero.
    if (!service && !spr_czy_rec(recepta)) e.window = false;
    const std::string branch = suite::branch_key();
    if (e.window && !service && memvar::text("_typ") == "nic")
        value_primary_documents(e, t, recepta);
    // Only a line with a quantity booked before has stored shares to read. This runs before the
    // stock stage so that just the quantity beyond them is priced from the lots.
    if (e.window && !service && db::field_num(t, "old_ilosc") > 0 && e.remaining > 0) {
        if (recepta.empty())
            value_stored_shares(e, t);
        else
            value_stored_components(e, t, recepta);
    }
    // Stock lots: the goods' own, or a recipe product's components.
    if (e.window && !service && e.remaining > 0) {
        // Covers the moves value_from_lots makes in STAN_MAG as well as the seeks made here.
        db::SavedAreas saved;
        saved.save("STAN_MAG", stock::kOrderGoodsWh);
        if (recepta.empty()) {
            if (!value_from_lots(mat, mag, e.remaining, e.value))
                stop(e, two("Towar: " + alltrim(mat) + ", mag.: " + alltrim(str(mag, 10)),
                            "Brak analityk dla towaru. Nie dokonano zakupu !"));
        } else {
            saved.save("SKLADNIK", 1);
            db::WorkArea& s = *db::areas().find("skladnik");
            if (!s.seek(Value(branch + recepta))) {
                stop(e, Value("Brak definicji skl`adniko`w receptury!"));
            } else {
                for (; !s.eof() && db::field_text(s, "skladniki") == recepta; s.skip(1)) {
                    const std::string cm = db::field_text(s, "material");
                    const double cmag = db::field_num(s, "magazyn");
                    // Each component is worked out from the same remaining product quantity.
                    // value_from_lots lowers this local copy, so e.remaining stays whole for the
                    // next component.
                    double qty = e.remaining * db::field_num(s, "ilosc");
                    db::WorkArea& m = stock::stan_mag();
                    m.set_order(stock::kOrderGoodsWh);
                    if (!m.seek(Value(stock::goods_wh_key("11", cm, static_cast<int>(cmag))))) {
                        stop(e, Value("Nie znaleziono skl`adnika: " + alltrim(cm) +
                                      ", w mag.:" + alltrim(str(cmag, 10)) + " !"));
                        break;
                    }
                    if (db::field_text(m, "grupa") == "u") continue;
                    if (!value_from_lots(cm, cmag, qty, e.value)) {
                        tk::kom3(two("Towar: " + alltrim(cm) + ", mag.: " + alltrim(str(cmag, 10)),
                                     "Brak analityk dla towaru. Nie dokonano zakupu !"),
                                 0, 0, 3);
                        break;
                    }
                }
            }
        }
    }
    // Also keeps the percentage below from dividing by zero. Services are let through, as their
    // percentage is fixed.
    if (e.window && !service && e.value == 0)
        stop(e, Value("Wartos`c` pozycji wg cen zakupu wynosi ZERO!"));
    tk::zwin(note);
    if (!e.window) return;

    const double wartosc = db::field_num(t, "wartosc_p");
    const double marza = wartosc - e.value;
    // The percentage is taken on the purchase value, not on the sale value: a sale of 120.00
    // against a purchase of 80.00 gives a margin of 40.00 and 50.00 percent. A service, with no
    // purchase value, shows 100.
    const double proc = service ? 100 : e_round(marza / e.value * 100, 2);
    const bool may_see = suite::spr_upraw("042", "f", "");
    // Without the right, a figure is replaced by as many asterisks as its width, which keeps the
    // layout. The margin is hidden along with the purchase figures, since the sale value is shown
    // and a subtraction would reveal them.
    auto shown = [&](double v, int w, int d) {
        return may_see ? str(v, w, d) : std::string(static_cast<size_t>(w), '*');
    };
    // Keeps the previous colour set, which is put back after the window has closed.
    const Value colours = term::k_set_zestaw(Value(38.0));
    const Value window = tk::_rozwin(-2, 9, 5, 19, 75, "Marx`a dla pozycji dokumentu");
    const std::string bold = term::k_bold(Value(0.0), Value(38.0));
    // Only the label is converted for display here; a value with Polish letters, such as the goods
    // name, must be converted by the caller.
    auto at = [&](int row, int col, const std::string& label, int vcol, const std::string& v) {
        term::devpos(row, col);
        term::devout(text::_p(label));
        term::devpos(row, vcol);
        term::devout(v, bold);
    };
    const std::string rule(69, static_cast<char>(196));
    at(11, 8, "Lp.:", 13, str(l_p(), 5));
    at(11, 20, "Material`:", 30, text::_p(padr(mat, 13)));
    at(11, 45, "Magazyn:", 54, str(mag, 3));
    at(12, 8, "Nazwa towaru:", 22, text::_p(db::field_text(t, "nazwa_mat")));
    term::devpos(13, 6);
    term::devout(rule);
    // The quantity as the item browse's quantity column shows it.
    const Value pict = tab2(Value(5));
    // Without a picture from the browse column the quantity is shown with sp_ilosc decimals, or 3
    // when that is not set.
    at(14, 8, "Ilos`c`:", 15,
       pict.is_char() && !pict.str().empty()
           ? transform(Value(ilosc, 13, 5), pict.str())
           : str(ilosc, 13, static_cast<int>(memvar::num("sp_ilosc", 3))));
    // An average over all the lots used. The quantity cannot be zero here, as the checks at the
    // start refuse such a line.
    at(15, 8, "S`r. cena zakupu:", 25, shown(e_round(e.value / ilosc, 2), 13, 2));
    at(15, 41, "Cena sprzedax`y:", 57, str(db::field_num(t, "cena_sp"), 13, 2));
    at(16, 8, "Waros`c` zakupu:", 23, shown(e.value, 13, 2));
    at(16, 39, "Wartos`c` sprzedax`y:", 58, str(wartosc, 13, 2));
    term::devpos(17, 6);
    term::devout(rule);
    at(18, 8, "Marx`a (wartos`ciowo):", 29, shown(marza, 13, 2));
    at(18, 45, "(procentowo):         %", 60, shown(proc, 7, 2));
    const Value status = tk::savestatline();
    tk::statline("Nacis`nij dowlny klawisz...");
    // Holds the window until a key is pressed; the status line, window and colours are then
    // restored.
    term::e_inkey(0);
    tk::reststatline(status);
    tk::zwin(window);
    term::k_set_zestaw(colours);
}

namespace {
const expr::Registrar reg_daj_marze("DAJ_MARZE", [](expr::Args&) {
    daj_marze();
    return Value();
});
// The recipe number is written back to the caller's argument only on success, so a missing goods
// card leaves that variable as it was.
const expr::Registrar reg_spr_czy_rec("SPR_CZY_REC", [](expr::Args& a) {
    std::string r = a[0].as_str();
    const bool ok = spr_czy_rec(r);
    if (ok) a[0] = Value(r);
    return Value(ok);
});
}  // namespace

}  // namespace sales
