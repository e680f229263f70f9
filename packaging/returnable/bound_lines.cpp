// Packaging bound to goods lines: when the quantity of a goods line of the edited document
// changes, the packaging its goods are linked to follows by the goods change divided by the
// goods units per packaging, booked on stock through OP_AKT_ED. The goods line keeps the link
// it uses (nr_pow, "N" for none) and the packaging share it brought (il_opak_zw), so that every
// later change and its deletion move exactly that share.
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "documents/documents.h"
#include "documents/prices_conversions.h"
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
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace mv = platform::memvar;

namespace {

// OPAKOW order 1 is searched by zaklad, the goods side and a blank, so the links of the same goods
// can be walked with skip. Order 3 adds nr_pow to that key and finds one particular link.
constexpr int kOpakowByGoods = 1;
constexpr int kOpakowByNumber = 3;
constexpr int kStanMagByGoodsWh = 4;

// When this is off, the goods side of a link is searched with price 0, so stock not kept by price
// still builds a key of the same length.
bool sp_ceny() {
    return mv::log("sp_ceny");
}

// A variable holding something other than a logical counts as false here, so the caller needs no
// type test of its own.
bool is_log_true(const char* name) {
    const Value v = mv::value(name);
    return v.is_log() && v.log();
}

std::string zaklad() {
    return mv::text("p_zkld");
}

// Goods part of the OPAKOW keys, 29 characters in fixed columns: goods at 0, warehouse at 13,
// price at 16. wybor_opak cuts it at these positions for its title, so a changed width must be
// changed there too.
std::string goods_side(const std::string& mat, int mag, double price) {
    return platform::padr(mat, 13) + platform::str(mag, 3) + platform::str(price, 13, 2);
}

// The sale price of a new packaging line confirmed by the operator (only a price above 0 is
// taken; Esc keeps the proposed one).
double confirm_price(const std::string& code, int mag, double price) {
    // Declared before the window, so on every return the window is destroyed first and the colours
    // after it.
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, 10, 22, 13, 58,
                                    "Opakowanie: \"" + platform::alltrim(code) + "\", mag: \"" +
                                        platform::alltrim(platform::str(mag, 3)) + "\"",
                                    Value(38)));
    const std::string label = tk::screen_form("Cena sprzedax`y: ");
    platform::term::devpos(12, 25);
    platform::term::devout(label);
    Value p(price, 13, 2);
    // The block reads p itself and not its argument, so p must outlive the reading. It binds a
    // confirmed entry only: after Esc the function returns the proposed price, which may be 0.
    const Value check =
        platform::term::make_block([&](std::span<Value>) { return Value(p.as_num() > 0); });
    // Read on its own, whatever display pass the screen before left on.
    if (!tk::read_one_field(12, 25 + static_cast<int>(label.size()) + 1, p, Value("9999999999.99"),
                            check))
        return price;
    return p.as_num();
}

}  // namespace

// Lets the operator pick one of the links of the goods in klucz_tow, a key built by goods_side.
// klucz_opak comes in as the number of the link to start on and is cleared when no packaging
// results; otherwise it is left as it came, and the caller reads the link from OPAKOW's current
// record. The result is true in either case.
bool wybor_opak(const std::string& klucz_tow, std::string& klucz_opak) {
    const std::string screen = platform::term::savescreen(0, 0, 24, 79);
    const Value browse = inishopak(klucz_tow, true);
    const int cursor = platform::term::setcursor(0);
    std::string title = "Towar: " + platform::text::_p(platform::alltrim(klucz_tow.substr(0, 13))) +
                        " magazyn: " + platform::alltrim(klucz_tow.substr(13, 3));
    if (sp_ceny()) title += " cena: " + platform::alltrim(klucz_tow.substr(16, 13));
    std::string choice;
    {
        // Looks up the packaging of the incoming link as the browse's starting choice, in the
        // column layout of goods_side (13, 3 and 13 characters). The inner block ends the KeepArea
        // before the browse opens, so the browse works in the order and on the record set before
        // the lookup. A link not found leaves the choice empty.
        db::WorkArea& o = need("opakow");
        db::KeepArea keep(&o, db::KeepArea::kOrderRecord);
        o.set_order(kOpakowByNumber);
        if (o.seek(Value(platform::text::_pl(zaklad() + klucz_tow + " " + klucz_opak))))
            choice = db::field_text(o, "opakowanie") +
                     platform::str(db::field_num(o, "mag_opak"), 3) +
                     platform::str(db::field_num(o, "cen_opak"), 13, 2);
    }
    // Without a browse object nothing is shown and the choice found above stands.
    if (browse.is_object()) {
        tk::WindowGuard frame(tk::_rozwin(2, 0, 0, 22, 79, title, Value(32)));
        tk::WindowGuard inner(tk::_rozwin(1, 2, 1, 21, 78, "", Value(35)));
        shopak(browse, klucz_tow, &choice);
        closeshopak(browse);
    }
    if (platform::alltrim(choice).empty()) klucz_opak.clear();
    platform::term::setcursor(cursor);
    platform::term::restscreen(0, 0, 24, 79, screen);
    return true;
}

// Moves the packaging bound to the current goods line. il is the goods change, il_przed the
// quantity before it, and edyc_tow is false when the goods line goes to zero. It turns the goods
// change into a packaging change il_op, finds or prices the packaging line, books it through
// op_akt_ed and adds il_op to il_opak_zw. If that fails, the share booked earlier is given back
// and the link is cut.
bool op_akt_zw(double il, bool oper_zak, bool netto, bool edyc_tow, const std::string& mat, int mag,
               double cena, double il_przed) {
    db::WorkArea& l = need("tymczas");
    const std::string nr_pow = platform::alltrim(db::field_text(l, "nr_pow"));
    // Leaves before any area is saved, so there is nothing to restore; the paths below all meet at
    // odtw_obszar.
    if (nr_pow.empty() || nr_pow == "N") return true;
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsPriceWh);
    db::zap_obszar(saved, "OPAKOW", kOpakowByNumber);
    db::zap_obszar(saved, "tymopak", 1);
    db::WorkArea& o = need("opakow");
    db::WorkArea& t = need("tymopak");
    db::WorkArea& s = stock::stan_mag();
    // allowed turns false only when daj_il_pow refuses the change. Then the link and the share
    // already booked stay as they are, while other failures cut the link.
    bool ok = true, allowed = true;
    std::vector<std::string> lines;
    double il_op = 0, cen_sp = 0, il_pocz = 0, il_stara = 0, ilosc = 0;
    bool nowe = true;
    std::string key;
    const double price = sp_ceny() ? platform::e_round(cena, 2) : 0;
    // nr_pow goes into the key untrimmed, at its field width; the trimmed copy above serves only
    // the test for empty and "N".
    if (!o.seek(Value(platform::text::_pl(zaklad() + goods_side(mat, mag, price) + " " +
                                          db::field_text(l, "nr_pow"))))) {
        lines.push_back("Brak definicji powia`zania towaru z opakowaniem.");
        ok = false;
    } else {
        std::string line = "Opakowanie: \"" +
                           platform::text::_p(platform::alltrim(db::field_text(o, "opakowanie"))) +
                           "\", mag: \"" +
                           platform::alltrim(platform::str(db::field_num(o, "mag_opak"), 3));
        if (sp_ceny())
            line += "\", cena: \"" +
                    platform::alltrim(platform::str(db::field_num(o, "cen_opak"), 13, 2));
        lines.push_back(line + "\".");
        // Packaging, warehouse and price in columns 0, 13 and 16; the code below cuts its parts
        // from these places. It stays empty when the link is not found, which later tells that
        // there is no packaging to book.
        key = db::field_text(o, "opakowanie") + platform::str(db::field_num(o, "mag_opak"), 3) +
              platform::str(db::field_num(o, "cen_opak"), 13, 2);
        const double per = db::field_num(o, "ilosc");
        const double calk = db::field_num(o, "il_calk");
        if (edyc_tow && (calk == 0 || calk == 2)) {
            // Without a question (not controlled, or completed to whole crates): the line takes
            // the crates its new quantity fills less those its quantity before filled, so
            // completing never counts a crate twice (30 bottles at 24 a crate are 2 crates,
            // raised to 48 still 2).
            double before = 0, after = 0;
            // Both totals are converted and then subtracted. In the example il_op is 2 - 2 = 0;
            // converting the added 18 bottles alone would complete them to one more crate.
            daj_il_pow(il_przed, per, calk, before);
            daj_il_pow(il_przed + il, per, calk, after);
            il_op = after - before;
        } else if (edyc_tow) {
            // Here the change alone is converted, and daj_il_pow may refuse it. When the goods
            // line goes to zero nothing is converted: il_op is the recorded share negated, so a
            // share of 3 gives -3 even if the link's ilosc has changed since.
            ok = allowed = daj_il_pow(il, per, calk, il_op);
        } else
            il_op = -db::field_num(l, "il_opak_zw");
        if (ok) {
            // The leading blank finds the edited line and passes over the "T" copies of the stored
            // version. The key ends before the sale price, so the first line at this purchase
            // price is taken and its own cena_sp kept. The seek also leaves tymopak on the record
            // that op_akt_ed rewrites when the line is not new.
            if (t.seek(Value(platform::text::_pl(" " + key)))) {
                il_pocz = db::field_num(t, "il_pocz");
                il_stara = db::field_num(t, "ilosc");
                // il_pocz and il_stara keep the work table's sign, while ilosc is the shown
                // quantity op_akt_ed expects. On a sale a stored -5 becomes 5; with il_op 2 the
                // booking is asked for 7 and stores -7.
                ilosc = oper_zak ? il_stara : -il_stara;
                cen_sp = db::field_num(t, "cena_sp");
                nowe = false;
            } else if (!s.seek(Value(
                           stock::card_key(key.substr(0, 13), platform::val(key.substr(16, 13)),
                                           static_cast<int>(platform::val(key.substr(13, 3))))))) {
                lines.push_back("Brak opakowania w magazynie");
                ok = false;
            } else {
                // nr_c_sp 1 to 3 picks cena1 to cena3 of the card just found; another number
                // leaves the price at 0.
                const int n = static_cast<int>(db::field_num(o, "nr_c_sp"));
                if (n >= 1 && n <= 3) cen_sp = db::field_num(s, "cena" + std::to_string(n));
                if (documents::jestwaluta()) {
                    // The card's price is divided by the rate, so 43.00 at a rate of 4.30 becomes
                    // 10.00. With a rate of 0 or less the division is left out and the operator is
                    // told.
                    const double kurs = mv::num("_wart_kursu");
                    if (kurs > 0) {
                        cen_sp = platform::e_round(cen_sp / kurs, 2);
                    } else {
                        tk::kom3(
                            Value::array({Value("Opakowanie: " +
                                                platform::alltrim(db::field_text(s, "material")) +
                                                " w mag.: " +
                                                platform::alltrim(
                                                    platform::str(db::field_num(s, "magazyn"), 3))),
                                          Value("Bl`a`d okres`lenia kursu waluty"),
                                          Value("Cena sprzedax`y opakowania nie be`dzie"),
                                          Value("wyliczona w walucie !")}),
                            0, 0, 3);
                    }
                }
                // The line's price is net on a document priced net and gross otherwise, as the
                // goods line beside it: the card's price (in the document's currency, as the
                // goods line's) made so from the way the card keeps it.
                cen_sp = documents::csp_obl(cen_sp, Value(netto ? "n" : "b"), Value(true),
                                            db::field_value(s, "czy_brut"));
                // Asked only for a new packaging line, either because the setting wants it or
                // because no price above 0 was found.
                if (mv::log("sp_ed_ocen") || cen_sp <= 0)
                    cen_sp =
                        confirm_price(key.substr(0, 13),
                                      static_cast<int>(platform::val(key.substr(13, 3))), cen_sp);
            }
        }
    }
    OpAktEd a;
    a.oper_zak = oper_zak;
    a.czy_nowe = nowe;
    // Makes op_akt_ed refuse the booking if its checks cut the quantity. Otherwise less than il_op
    // could be booked while il_opak_zw records the whole of it.
    a.zwiazane = true;
    a.il_pocz = il_pocz;
    a.old_il = il_stara;
    a.netto = netto;
    a.cen_sp = cen_sp;
    // substr at 13 or 16 throws on an empty string, so a link that was not found must not reach
    // these lines.
    if (!key.empty()) {
        a.opakowanie = key.substr(0, 13);
        a.mag_opak = static_cast<int>(platform::val(key.substr(13, 3)));
        a.cen_opak = platform::val(key.substr(16, 13));
    }
    uint32_t rec = 0;
    if (ok) {
        // op_akt_ed takes the whole new quantity of the packaging line, not the change. The line
        // may also hold packaging entered by hand or brought by other goods lines, hence the sum
        // with what it shows now.
        a.ilosc = ilosc + il_op;
        if (op_akt_ed(a, nullptr, rec)) {
            // The share adds up over the changes: 2 and then 1 more give 3, and deleting the goods
            // line takes back 3.
            db::put_field(l, "il_opak_zw", Value(db::field_num(l, "il_opak_zw") + il_op));
            l.table().flush_record();
        } else {
            ok = false;
        }
    }
    if (!ok && !key.empty())
        lines.push_back("Ilos`ci powia`zane z towarem nie zostal`y zaktualizowane.");
    // The change could not be booked, so the goods line is released from its packaging. The same
    // request is sent again with only the quantity replaced: a line showing 7 with a share of 3 is
    // asked for 4. With nr_pow "N" later calls return at the top.
    if (!ok && allowed) {
        const double share = db::field_num(l, "il_opak_zw");
        if (share != 0 && !key.empty()) {
            a.ilosc = ilosc - share;
            if (op_akt_ed(a, nullptr, rec)) {
                db::put_field(l, "il_opak_zw", Value(0));
                lines.push_back("Ilos`c` zaktualizowana wczes`niej zostal`a oddana.");
            } else {
                lines.push_back("Ilos`c` zaktualizowana wczes`niej nie zostal`a oddana.");
            }
        }
        lines.push_back("Powia`zanie towaru z opakowaniem zostnie usunie`te.");
        db::put_field(l, "nr_pow", Value("N"));
        // Writes both fields of the goods line, the cleared share as well as the "N".
        l.table().flush_record();
    } else if (ok) {
        // Added and taken are meant from the side of the stock: 2 more crates on a purchase are
        // added, 2 more on a sale are taken off.
        const bool added = (il_op > 0 && oper_zak) || (il_op < 0 && !oper_zak);
        lines.push_back(
            platform::text::_p(added ? "Dodana ilos`c`: " : "Zdje`ta ilos`c`") +
            " w ostatniej operacji: " + platform::alltrim(platform::str(std::abs(il_op), 13, 5)));
    }
    Value shown = Value::array();
    for (const std::string& x : lines) shown.arr().push_back(Value(x));
    tk::kom3(shown, 0, 0, 5);
    if (ok) {
        // op_akt_ed was called without a value to update, so the document's packaging total is
        // kept here. opcenspbr is given only flags, so tymopak is selected and put on the booked
        // line before it is called.
        Value* global = mv::find("global_opak");
        if (global && global->is_num()) {
            db::areas().select_area(t.number());
            if (rec) t.go_to(rec);
            *global =
                Value(global->num() +
                      platform::e_round(il_op * opcenspbr(mv::log("_czy_vat"), Value(false)), 2));
            const Value faktura = mv::value("_faktura");
            const Value oferta = mv::value("czy_oferta"), zamow = mv::value("czy_zamowienie");
            // The total above is updated in any case; these conditions decide only whether the
            // figures on the screen are redrawn.
            if (mv::log("sp_sumazop") && faktura.is_num() && faktura.num() < 12 &&
                oferta.is_log() && !oferta.log() && zamow.is_log() && !zamow.log()) {
                // Fifth row from the bottom: with maxrow 24 it is row 20. The first figure is the
                // packaging total, the second the goods value and tax with the packaging added.
                const int row = platform::term::maxrow() + 1 - 5;
                const std::string bold = platform::term::k_bold(Value(0), Value(38));
                platform::term::devpos(row, 23);
                platform::term::devout(platform::str(global->num(), 15, 2), bold);
                platform::term::devpos(row, 59);
                platform::term::devout(
                    platform::str(mv::num("global_wart") + mv::num("global_podat") + global->num(),
                                  15, 2),
                    bold);
            }
        }
    }
    db::odtw_obszar(saved);
    return ok;
}

// Called with the goods line current in tymczas when its quantity goes from old_il to new_il. A
// line without a link is first examined for one, which may ask the operator, and the result is
// written to nr_pow; then op_akt_zw books the change. zm_przyp lets a line marked "N" be examined
// again. True also means that there was nothing to do.
bool op_zdj_zw(double old_il, double new_il, bool oper_zak, bool netto, const Value& zm_przyp,
               bool pow_opak, const Value& material, const Value& magazyn, const Value& cena) {
    // A document without its packaging work table carries no packaging to follow the line.
    if (!db::areas().find("tymopak") || !db::areas().find("opakow")) return true;
    db::WorkArea& l = need("tymczas");
    double il = new_il - old_il;
    int akt = static_cast<int>(mv::num("ps_opak_zw"));
    Value saved;
    db::zap_obszar(saved, "OPAKOW", kOpakowByGoods);
    db::zap_obszar(saved, "STAN_MAG", kStanMagByGoodsWh);
    const bool zm = zm_przyp.is_log() && zm_przyp.log();
    // An argument of another type, such as an empty Value, falls back to the field of the goods
    // line.
    const std::string mat = material.is_char() ? material.as_str() : db::field_text(l, "material");
    const int mag = magazyn.is_num() ? static_cast<int>(magazyn.num())
                                     : static_cast<int>(db::field_num(l, "magazyn"));
    const double cen = cena.is_num() ? cena.num() : sp_ceny() ? db::field_num(l, "cena") : 0;
    const double cen_tym = sp_ceny() ? platform::e_round(cen, 2) : 0;
    const bool parag = is_log_true("czy_parag");
    const int oppr = static_cast<int>(mv::num("sp_oppr_zw"));
    // With czy_parag on, sp_oppr_zw 1, 2 or 3 replaces the general setting by 0, 1 or 2; other
    // values keep it. Further down 2 follows without a question, 1 asks, and 0 does not follow
    // ordinary packaging.
    if (oppr > 0 && oppr < 4 && parag) akt = oppr - 1;
    const std::string nr = platform::alltrim(db::field_text(l, "nr_pow"));
    const bool unexamined = nr.empty() || nr == "N";
    // No packaging has followed this line yet, so the whole quantity counts. Going from 10 to 14
    // gives il 14 here, but 4 on a line already linked.
    if (unexamined) il = new_il;
    bool update = false;
    std::optional<std::string> assignment;
    // With czy_parag on, setting 0 alone does not end the work: deposit packaging may still go on
    // the document through mozna_kauc, unless sp_kauc_par is 3.
    const bool skip = (parag ? akt == 0 && mv::num("sp_kauc_par") == 3 : akt == 0) ||
                      (nr == "N" && !zm) || il == 0;
    if (!skip && unexamined) {
        db::WorkArea& o = need("opakow");
        db::WorkArea& s = stock::stan_mag();
        if (!o.seek(Value(platform::text::_pl(zaklad() + goods_side(mat, mag, cen_tym) + " ")))) {
            // "N" records that the line was examined and has no link, so later changes skip it
            // unless zm_przyp is set.
            assignment = "N";
        } else if (new_il == 0 || !pow_opak) {
            assignment = "N";
        } else if (!s.seek(Value(platform::text::_pl(
                       platform::suite::branch_key() + "11" + db::field_text(o, "opakowanie") +
                       platform::str(db::field_num(o, "mag_opak"), 3, 0))))) {
            tk::kom3(Value("Brak opakowania: " +
                           platform::text::_p(platform::alltrim(db::field_text(o, "opakowanie"))) +
                           " w magazynie: " +
                           platform::alltrim(platform::str(db::field_num(o, "mag_opak"), 3, 0))),
                     0, 0, 3);
        } else {
            // Both this test and mozna_kauc read the current STAN_MAG record, so they depend on
            // the seek just above having found the packaging's card.
            const bool deposit = !platform::alltrim(db::field_text(s, "kaucyjne")).empty() &&
                                 db::field_value(s, "dok_kauc").as_log();
            bool yes;
            if (deposit)
                yes = mozna_kauc();
            else
                yes =
                    akt == 2 ||
                    (akt != 0 &&
                     tk::decyzja(true, Value("Chcesz aktualizowac` opakowania dla tego towaru ?")));
            // A refusal sets no assignment: an empty nr_pow stays empty and the question can come
            // again at the next change.
            if (yes) {
                const uint32_t first = o.recno();
                const std::string first_nr = db::field_text(o, "nr_pow");
                // Steps to the next link in goods order to see whether it belongs to the same
                // goods, then returns to the first. The choice window opens only when there are at
                // least two.
                o.skip(1);
                const bool several =
                    !o.eof() && db::field_text(o, "material") == platform::padr(mat, 13) &&
                    db::field_num(o, "mag_mat") == mag && db::field_num(o, "cen_mat") == cen_tym &&
                    db::field_text(o, "typ") == " " && db::field_text(o, "zaklad") == zaklad();
                o.go_to(first);
                if (several) {
                    std::string k = first_nr;
                    wybor_opak(goods_side(mat, mag, cen_tym), k);
                    if (k.empty()) {
                        assignment.emplace("N");
                    } else {
                        // The chosen link is read from the record OPAKOW stands on after the
                        // browse; k tells only whether anything was chosen.
                        assignment = db::field_text(o, "nr_pow");
                        update = true;
                    }
                } else {
                    assignment = first_nr;
                    update = true;
                }
            }
        }
    } else if (!skip) {
        update = true;
    }
    // Must come before op_akt_zw, which reads nr_pow from the goods line and returns at once if it
    // is empty or "N".
    if (assignment) {
        db::put_field(l, "nr_pow", Value(*assignment));
        l.table().flush_record();
    }
    // A new quantity of 0 is passed as a deletion, which takes back the recorded share. A line
    // just linked passes 0 as its quantity before, to match il being the whole quantity.
    const bool ok =
        update ? op_akt_zw(il, oper_zak, netto, new_il != 0, mat, mag, cen, unexamined ? 0 : old_il)
               : true;
    db::odtw_obszar(saved);
    return ok;
}

// Tells whether deposit packaging may go on the document, judged from the current STAN_MAG record.
// A document without czy_parag and packaging that is not deposit packaging get true. Otherwise
// sp_kauc_par decides: 3 refuses, 2 asks the operator, and other values agree.
bool mozna_kauc() {
    const Value parag = mv::value("czy_parag");
    if (!parag.is_log() || !parag.log()) return true;
    const int kauc_par = static_cast<int>(mv::num("sp_kauc_par"));
    if (kauc_par == 1) return true;
    db::WorkArea& s = stock::stan_mag();
    if (platform::alltrim(db::field_text(s, "kaucyjne")).empty() ||
        !db::field_value(s, "dok_kauc").as_log())
        return true;
    if (kauc_par == 3) return false;
    if (kauc_par != 2) return true;
    return tk::decyzja(
        true,
        Value("Kopiowac` opak. kaucyjne " +
              platform::text::_p(platform::alltrim(db::field_text(s, "material"))) +
              " z magazynu: " + platform::alltrim(platform::str(db::field_num(s, "magazyn"), 3)) +
              " na dokument?"));
}

}  // namespace packaging
