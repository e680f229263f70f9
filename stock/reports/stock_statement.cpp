// ZEST_STA: the stock statement "Stany magazynowe", the stock of the chosen warehouses as
// STAN_MAG holds it now, printed on the device the operator chooses; the date on the parameter
// screen is only the title's. While the rows print, their quantities are summed per unit of
// measure in the per-process work table ILEJM, which is shown in a browse after the print as
// the program parameter sp_il_jm says (1 never, 2 after a question, 3 always).
//
// The parameters are privates of the entry, read by name by the statement's filter text and
// by the printout. STAN_MAG is read under an index scope of the branch and a filter; its
// filter, scopes, order and record come back as they were found.
#include <algorithm>
#include <string>
#include <vector>

#include "documents/dates_period.h"
#include "goods/hooks.h"
#include "goods/list/list.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/dbedit.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/records/records.h"
#include "stock/reports/frame.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

constexpr const char* kUnits = "ilejm";
// Width of the JM field and of the key sought in it; dodaj_ilejm pads to the same constant, so the
// two cannot drift apart.
constexpr int kUnitWidth = 10;
// A unit's sum adds many cards' quantities (N(13,5) each): its field and pictures hold 14 whole
// digits, enough for any statement, where one card's width would stop the print half-way.
constexpr int kUnitSumWidth = 20;
constexpr const char* kUnitSumWhole = "99 999 999 999 999";

using reports::area;

const char* const kMinimumNeedsCards = "Ilos`c` minimalna wymaga towaro`w syntetycznych !";

// The position in this list is the value of rodz_uporz, which order_of turns into an index order;
// a new line here needs a number there.
std::vector<std::string> order_texts() {
    return {text::_p("       magazynu i towaru      "), text::_p("    magazynu i nazwy towaru   "),
            text::_p("       towaru i magazynu      "), text::_p("    nazwy towaru i magazynu   "),
            text::_p("  grupy (m/t/u/w/o) i towaru  "), "            PLU               ",
            "       nazwy fiskalnej        "};
}
// Position 1 to 5 is the value of rodz_stan and picks the condition on ilosc in run_statement, so
// both lists must keep one order.
std::vector<std::string> stock_texts() {
    return {"     wszystkie     ", "      dodatnie     ", "       zerowe      ",
            "       ujemne      ", "     niezerowe     "};
}
std::vector<std::string> record_texts() { return {"   syntetyczne   ", "   analityczne   "}; }
// Position 1 to 4 is the value of nMinim, read by the cases of daj_minim.
std::vector<std::string> minimum_texts() {
    return {text::_p("      dowolna`       "), text::_p("  ponix`ej minimum   "),
            text::_p("  powyx`ej minimum   "), text::_p("   ro`wne minimum    ")};
}

// Turns the line of the menu into the number of the index order: choice 1, by warehouse and goods,
// is order 5 and choice 5, by goods type, is order 1. A value outside 1 to 7 falls back to order
// 5.
int order_of(int rodz_uporz) {
    static const int orders[] = {5, 6, 4, 3, 1, 7, 8};
    return rodz_uporz >= 1 && rodz_uporz <= 7 ? orders[rodz_uporz - 1] : 5;
}

// Takes element n, counted from 1, of the array held in a private. A private that is no array, or
// an n out of range, gives an empty text, so the heading lines can be printed without a test.
std::string element(const char* name, int n) {
    const Value v = memvar::value(name);
    if (!v.is_array() || n < 1 || static_cast<size_t>(n) > v.arr().size()) return "";
    return v.arr()[static_cast<size_t>(n) - 1].as_str();
}

int inum(const char* name) { return static_cast<int>(memvar::num(name)); }

// Tells whether a printed record has one purchase price of its own: lots have, and so have cards
// under sp_ceny. Otherwise the price and value columns show "-" and no totals are written.
bool priced() { return memvar::num("rodz_rek") == 2 || memvar::log("sp_ceny"); }

// Lots are chosen only when rodz_rek is not 1 and sp_ceny is off; in the other cases the cards,
// kind "11", are printed.
std::string card_kind() {
    return memvar::num("rodz_rek") == 1 || memvar::log("sp_ceny") ? "11" : "0 ";
}

bool narrow() { return memvar::log("sp_waski"); }

// A formatted number in its column: the picture's leading blanks give way first, so a column
// narrower than its picture still shows the figure whole while it fits.
std::string fit_number(const std::string& text, int width) { return rownaj(ltrim(text), width); }

// With "99 999 999" and 3 the picture becomes "99 999 999.999"; with 0 or less no point is added.
std::string decimals_of(const std::string& picture, int n) {
    return n > 0 ? picture + "." + std::string(static_cast<size_t>(n), '9') : picture;
}

std::string value_picture() {
    return narrow() ? memvar::text("pt_wart", "999999999999.99")
                    : memvar::text("pt_wart_s", "999 999 999 999.99");
}

// The warehouse's name through the statement's relation into ID_MAGAZ.
std::string warehouse_name() {
    // Relies on the relation run_statement sets, which moves ID_MAGAZ along with STAN_MAG. An
    // unknown warehouse leaves ID_MAGAZ at its end and gives an empty name.
    db::WorkArea* m = area("id_magaz");
    return m && !m->eof() ? db::field_text(*m, "nazwa_mag") : std::string();
}

}  // namespace

// A piece of filter text to be joined to a condition that is already there, hence the leading
// .AND. in it. 1 and values outside 2 to 4 add no condition.
std::string daj_minim(int nMinim) {
    switch (nMinim) {
        case 2: return ".AND.ilosc<minimum";
        case 3: return ".AND.ilosc>minimum";
        case 4: return ".AND.ilosc==minimum";
        default: return "";
    }
}

// Cuts the row of warehouse numbers into threes and puts a comma between them and a full stop
// after the last: "  1  2 12" becomes "  1,   2,  12.". The word "wszystkie" passes unchanged, and
// an empty text stays empty.
std::string rozpisz(const std::string& cyfry) {
    if (cyfry == "wszystkie") return cyfry;
    std::string out;
    for (size_t i = 0; i < cyfry.size(); i += 3) {
        out += cyfry.substr(i, 3);
        out += i + 3 >= cyfry.size() ? "." : ", ";
    }
    return out;
}

// Finds the unit of the lot being printed on its card, by the same goods code and warehouse, and
// brings STAN_MAG back to the lot. With no card the result is blanks as wide as the field.
std::string daj_jm_synt() {
    db::WorkArea& w = stan_mag();
    const int order = w.order_number();
    const uint32_t rec = w.recno();
    const std::string material = db::field_text(w, "material");
    const double magazyn = db::field_num(w, "magazyn");
    std::string jm(static_cast<size_t>(db::field_width(w, "jm")), ' ');
    // The card is sought past the statement's filter: a lot listed (an emptied lot among the
    // zero stock) whose card the filter leaves out (the card still holds stock) has the card's
    // unit all the same.
    const std::string filter = w.filter_text();
    w.set_filter("");
    w.set_order(kOrderGoodsWh);
    if (w.seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + material +
                               str(magazyn, 3, 0)))))
        jm = db::field_text(w, "jm");
    // The order and the filter are restored before the record, so the position set last is the one
    // the printing loop skips on from. Without it the walk would go on from the card.
    w.set_order(order);
    w.set_filter(filter);
    w.go_to(rec);
    return jm;
}

// Makes the table of the unit sums empty, with an index on the unit, and returns its path without
// extension in n_b_jm for the caller to erase later. The name comes from the process, so programs
// running side by side do not share it. On failure what was made is erased and false returned.
bool zrob_ilejm(std::string& n_b_jm) {
    const int selected = db::areas().current_area();
    memvar::PrivateScope scope;
    scope.declare("_file_error", Value(0));
    n_b_jm = fs::nazwa_procesu() + "j";
    const std::string base = fs::map_path(fs::join(db::przeds_path(), n_b_jm));
    n_b_jm = base;
    auto field = [](const char* n, const char* type, double width, double dec) {
        return Value::array({Value(n), Value(type), Value(width), Value(dec)});
    };
    // A table left open under this alias by an earlier run would block the new one.
    if (db::_test_open(kUnits)) db::_close_only(kUnits);
    // An old index file is removed first, so that the new tag is not added to a file that belongs
    // to other data.
    fs::ferase(base + ".cdx");
    const Value fields =
        Value::array({field("JM", "C", kUnitWidth, 0), field("ILOSC", "N", kUnitSumWidth, 5)});
    if (!db::create_dbf(base, kUnits, fields)) {
        // The table was not made, or was made and could not be opened.
        if (fs::file(base + ".dbf")) {
            tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej."),
                                   Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                     0, 0, 10);
            fs::ferase(base + ".dbf");
        }
        db::areas().select_area(selected);
        return false;
    }
    // If the index cannot be made, the table is closed first and then both files are erased, since
    // the table is of no use to dodaj_ilejm without its order.
    try {
        db::WorkArea& o = *area(kUnits);
        o.table().zap();
        db::IndexOnSpec s;
        s.tag = "jeden";
        s.key_expr = "ilejm->jm";
        s.for_expr = "! DELETED ()";
        db::ord_create(o, base, s);
        // dodaj_ilejm seeks by unit, so the order must be in force from the first row on.
        o.set_order(1);
    } catch (const std::exception&) {
        db::_close_only(kUnits);
        tk::kom3(Value::array({Value("Bl`a`d utworzenia indeksu dla bazy tymczasowej"),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        fs::ferase(base + ".cdx");
        fs::ferase(base + ".dbf");
        db::areas().select_area(selected);
        return false;
    }
    db::areas().select_area(selected);
    return true;
}

// Adds the quantity of the current STAN_MAG record to the sum of its unit, making the unit's
// record at its first appearance. After 5 kg and 2.5 kg the record "kg" holds 7.5. False means the
// table is not open or no record could be added.
bool dodaj_ilejm(const std::string& miara) {
    db::WorkArea* u = area(kUnits);
    if (!u) return false;
    const double ilosc = db::field_num(stan_mag(), "ilosc");
    // Padded to the full field width so that the whole unit is compared: a bare "m" could
    // otherwise stop at "m2".
    const std::string key = padr(miara, kUnitWidth);
    if (u->seek(Value(key))) {
        db::put_field(*u, "ilosc", Value(db::field_num(*u, "ilosc") + ilosc));
        return true;
    }
    const int selected = db::areas().current_area();
    // _appe_blan is told no table and works on the selected area, so ILEJM is selected just for
    // the call and the caller's area comes back before the result is looked at.
    db::areas().select_area(u->number());
    const bool appended = db::_appe_blan();
    db::areas().select_area(selected);
    if (!appended) return false;
    db::put_field(*u, "jm", Value(key));
    db::put_field(*u, "ilosc", Value(ilosc));
    return true;
}

namespace {

// The list of the units printed on a device of its own (F6 of the browse).
void print_units(db::WorkArea& u) {
    // The record is kept because the printing loop runs to the end of the table, while the browse
    // must come back to the line it was on.
    const uint32_t rec_no = u.recno();
    memvar::assign("dev_left", Value(memvar::num("sp_lmargin")));
    // A BreakSignal ends the print early; the device is closed and the record restored in that
    // case too.
    try {
        tk::wyb_urz("Ilos`ci w jednostkach miary");
        tk::dev_open();
        // The whole digits are fixed, the decimals follow sp_ilosc: with 3 the picture is 22
        // characters long, and the column is made as wide.
        const std::string picture = decimals_of(kUnitSumWhole, inum("sp_ilosc"));
        const size_t column = std::max<size_t>(16, picture.size());
        const std::string head = padc("Lp", 8) + "  " + "Jednostka miary" + "  " +
                                 padc(text::_p("Ilos`c`"), column);
        const std::string rule(head.size(), '\xC4');
        // The footer and the title are built from the rule and the heading, and both must be in
        // place before dev_tytul writes the first page.
        memvar::assign("dev_stopka", Value::array({Value(rule), Value(tk::txt_reklama())}));
        memvar::assign(
            "dev_tytul",
            Value::array({Value(text::_p("Ilos`ci w poszczego`lnych jednostkach miary.")),
                          Value(rule), Value(head), Value(rule)}));
        // The first page's title here; the pages after it get theirs from the device.
        tk::dev_tytul();
        int num = 0;
        for (u.go_top(); !u.eof(); u.skip(1)) {
            ++num;
            // The parts line up with the heading: 8 for the number, 2 for the point and blank, 15
            // for the unit, 2 blanks, then the quantity column. With a column of 22 the line is 49
            // wide, as is the rule.
            tk::dev_linia(Value(str(num, 8, 0) + ". " + padc(db::field_text(u, "jm"), 15) + "  " +
                                padc(transform(Value(db::field_num(u, "ilosc")), picture), column)));
        }
        // The last page's footer: the rule and the program's line.
        tk::dev_stopka(false);
    } catch (const expr::BreakSignal&) {
    }
    tk::dev_close();
    u.go_to(rec_no);
}

}  // namespace

// Called back by the browse with its mode; the key is taken from the keyboard state. 0 ends the
// browse, 1 lets it go on, 2 is the answer after F6 has printed the list.
int ach_ilejm(int tryb) {
    memvar::PrivateScope scope;
    // The printing device keeps its state in these privates. They are declared here because the
    // device privates of the statement are gone by the time the sums are browsed.
    for (const char* n : {"dev_ss", "dev_ll", "dev_lp", "dev_druk_lp"}) scope.declare(n, Value());
    scope.declare("urzadzenie", Value(0));
    scope.declare("rap_file", Value(""));
    scope.declare("dev_tytul", Value::array(4));
    scope.declare("dev_stopka", Value::array({Value(""), Value("")}));
    scope.declare("dev_left", Value(0));
    scope.declare("dev_top", Value(0));
    scope.declare("dac_stronke", Value(false));
    // Read at once, before the question or the print below can change the last key.
    const int key = term::lastkey();
    if (tryb == tk::kDbeEmpty) return 0;
    // With p_query above 1 the operator is asked whether to go on, and a yes keeps the browse
    // open; otherwise the closing key ends it straight away.
    if (key == term::K_ESC || key == term::K_CTRL_W || tk::k_close(key))
        return memvar::num("p_query") > 1 &&
                       tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?"))
                   ? 1
                   : 0;
    if (tryb == tk::kDbeKey && key == term::K_F6) {
        if (db::WorkArea* u = area(kUnits)) print_units(*u);
        return 2;
    }
    return 1;
}

// Shows the sums in a window over the screen, which the guard brings back on leaving. A table that
// is not open is passed over with true.
bool pokaz_ilejm() {
    tk::ColourSetGuard colours{Value(35)};
    tk::WindowGuard screen(tk::save_window(0, 0, 23, 79));
    db::WorkArea* u = area(kUnits);
    if (!u) return true;
    u->go_top();
    tk::_rozwin(2, 0, 0, 22, 79, "Ilos`ci w poszczego`lnych jednostkach miary", Value(32));
    tk::_rozwin(1, 2, 1, 21, 78, "", Value(35));
    tk::StatlineGuard help("F6-Wydruk,Esc/Ctrl_W-Koniec przegla`dania");
    // Keys typed while the statement printed are dropped, so a stray Esc does not close the browse
    // at once.
    term::clear_keyboard();
    // The columns are expression texts the browse evaluates for each line. Five decimals are shown
    // here whatever sp_ilosc says, as many as the field stores.
    const Value cols =
        Value::array({Value("ilejm->jm"), Value("e_transfor( ilejm->ilosc, \"" +
                                                std::string(kUnitSumWhole) + ".99999\" )")});
    const Value heads = Value::array({Value("Jednostka miary"), Value(text::_p("Ilos`c`"))});
    // The callback is handed over by name, which works because ACH_ILEJM is registered at the end
    // of the file.
    tk::e_dbedit(3, 2, 20, 77, cols, "ach_ilejm", Value(true), heads, "\xC4\xC2\xC4", " \xB3 ");
    return true;
}

// Prints the parameters, the rows and the totals. run_statement must first have set the order,
// scope, filter and relation of STAN_MAG and the layout privates; kol needs at least seven widths,
// and an eighth of 0 means no minimum column. The loop always knows the record after the one
// printed, which is how it sees the end of a warehouse or of the whole statement.
void druk_wnetrze(bool czy_ilejm, const std::vector<int>& kol,
                  const std::vector<std::string>& tab_minim) {
    const bool waski = narrow();
    const bool z_cena = priced();
    const bool z_minim = kol.size() > 7 && kol[7] > 0;
    const int rodz_uporz = inum("rodz_uporz");
    // Only in these two orders do the records of one warehouse stand together, so only there can a
    // change of number close a table and start the next.
    const bool per_warehouse = rodz_uporz == 1 || rodz_uporz == 2;
    const reports::Frame f = reports::frame();
    const std::string zn_pp = memvar::text("zn_pp");
    const std::string zn_pocz0(1, f.v);
    const int ilosc_dec = inum("sp_ilosc");
    const std::string p_ilosc = decimals_of(waski ? "99999999" : "99 999 999", ilosc_dec);
    const std::string p_cena = waski ? "9999999999.99" : "9 999 999 999.99";
    const std::string p_wart = value_picture();
    const std::string p_minim = waski ? "99999999.99999" : "99 999 999.99999";
    // The top rule of the table; its length serves as the table's width when the value lines are
    // set to the right.
    const std::string linia_pocz = memvar::text("linia_pocz");

    // Every line of the statement goes through the device's line count; before each page the
    // title's first line gets the page's number.
    const Value page_number = reports::page_number_block("strona nr ");
    auto line = [&](const std::string& text) { tk::dev_linia(Value(text), page_number); };
    // The close of a table (its bottom border, the value lines and the blank lines between)
    // stays on the page of its rows: written without the page logic, the page ended after it
    // when the next table does not fit.
    auto pisz = [](const std::string& text) { tk::dev_pisz_line(text); };
    // Pushes the text to the right edge of the table, leaving room for the border: with a rule of
    // 120 and a text of 60 it puts 58 blanks in front, or 59 in the narrow layout. A text longer
    // than the table starts at the margin.
    auto value_line = [&](const std::string& tekst_r) {
        const int ile_dodac = static_cast<int>(linia_pocz.size()) -
                              static_cast<int>(tekst_r.size() + (waski ? 1 : 2));
        pisz(std::string(static_cast<size_t>(std::max(0, ile_dodac)), ' ') + tekst_r);
    };
    // The fifth line of the page title names the warehouse. The array is fetched, changed and
    // assigned back; a title with fewer lines is left alone.
    auto set_title5 = [&](const std::string& line) {
        Value t = memvar::value("dev_tytul");
        if (t.is_array() && t.arr().size() >= 5) {
            t.arr()[4] = Value(line);
            memvar::assign("dev_tytul", t);
        }
    };

    db::WorkArea& w = stan_mag();
    const std::string kind = card_kind();
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    db::areas().select_area(w.number());
    // Every order of the statement starts with the branch and the record kind but the one by
    // goods type, which puts the type before the kind: there the walk passes over the records
    // of the other kind instead of ending at them.
    const bool kind_first = w.order_number() != kOrderGroupGoodsPrice;
    auto in_branch = [&] {
        return !w.eof() && db::field_text(w, "przeds") == przeds &&
               db::field_text(w, "zaklad") == zaklad;
    };
    // Moves on to the next record of the kind wanted, or stops at the end of the branch. Where the
    // kind leads in the key it does nothing, since there another kind means the end.
    auto to_kind = [&] {
        while (!kind_first && in_branch() && db::field_text(w, "filt") != kind) w.skip(1);
    };
    // With the branch and the kind at the head of the key one seek finds the first record; in the
    // order by goods type it has to be reached by skipping from the top.
    if (kind_first) {
        w.go_top();
        w.seek(Value(text::_pl(przeds + zaklad + kind)));
    } else {
        w.go_top();
        to_kind();
    }
    auto belongs = [&] { return in_branch() && db::field_text(w, "filt") == kind; };
    // wart adds up the warehouse being printed, or the whole statement in the orders not by
    // warehouse; sum_wart adds up the warehouses already closed.
    double wart = 0, sum_wart = 0;
    memvar::assign("sum_wart", Value(0.0));
    // No table has been begun, so the footer is emptied; otherwise run_statement would draw a
    // bottom border under the message.
    if (!belongs()) {
        line(text::_p("Dla podanych parametro`w zestawienia magazyn jest pusty !"));
        memvar::assign("dev_stopka", Value(""));
        return;
    }
    double akt_mag = db::field_num(w, "magazyn");
    const int rodz_rek = inum("rodz_rek");
    line("");
    line("Parametry zestawienia:");
    // The warehouse picker marks each number followed by "|".
    line("     Magazyn: " + rozpisz(strtran(memvar::text("filt_o_mag"), "|", "")));
    line(std::string(memvar::num("rodz_wyb") == 1 ? "     Grupa: " : "     Towar: ") +
                 memvar::text("rodz_mat"));
    line(text::_p("     Rodzaj uporza`dkowania: ") +
                 alltrim(element("tx41", rodz_uporz)));
    line(text::_p("     Rodzaj stano`w: ") + alltrim(element("stany", inum("rodz_stan"))));
    if (!memvar::log("sp_ceny"))
        line(text::_p("     Rodzaj towaro`w: ") + alltrim(element("rekordy", rodz_rek)));
    // The minimum is a condition on cards, so its line appears only when cards are listed. An
    // nMinim outside the list prints an empty text.
    if (memvar::log("sp_minim") && rodz_rek == 1) {
        const int n = inum("nMinim");
        line(text::_p("     Towary z ilos`cia`: ") +
                     (n >= 1 && static_cast<size_t>(n) <= tab_minim.size()
                          ? alltrim(tab_minim[static_cast<size_t>(n) - 1])
                          : std::string()));
    }
    line("");
    const std::string warehouse_head = "Magazyn ";
    // The first page's title, naming the first warehouse in the orders by warehouse.
    set_title5(per_warehouse ? warehouse_head + str(akt_mag, 3, 0) + " " + warehouse_name()
                             : std::string());
    // The first title is written directly and not through line(), so the page number has to be put
    // into it by hand.
    expr::eval_block(page_number);
    tk::dev_tytul();
    // The first record is known to belong, so the test comes at the end of the pass, after the
    // skip.
    for (bool koniec = false; !koniec;) {
        const double ilosc = db::field_num(w, "ilosc");
        // A card carries its own unit, while for a lot the unit is looked up on the card.
        const std::string miara =
            suite::jm_nazwa(Value(rodz_rek == 1 ? db::field_text(w, "jm") : daj_jm_synt()));
        if (czy_ilejm) dodaj_ilejm(miara);
        // Set before the row is written, because the row itself may open a new page and that
        // page's title must name the row's warehouse.
        set_title5(per_warehouse ? warehouse_head + str(db::field_num(w, "magazyn"), 3, 0) + " " +
                                       warehouse_name()
                                 : std::string());
        // The rounded price is used both in the price column and in the value, so that a reader
        // can check one against the other.
        const double _cena_zest = e_round(db::field_num(w, "cena"), 2);
        // Same order and same widths as the headings prepare_layout made from kol; a column added
        // in one place has to be added in the other.
        std::vector<std::string> cells = {
            rownaj(str(db::field_num(w, "magazyn"), 3, 0), kol[0]),
            rownaj_l(db::field_text(w, "material"), kol[1]),
            rownaj_l(db::field_text(w, "nazwa_mat"), kol[2]),
            rownaj_l(miara, kol[3]),
            fit_number(transform(Value(ilosc), p_ilosc), kol[4]),
            fit_number(z_cena ? transform(Value(_cena_zest), p_cena) : "-", kol[5]),
            fit_number(z_cena ? transform(Value(e_round(_cena_zest * ilosc, 2)), p_wart) : "-",
                       kol[6])};
        if (z_minim)
            cells.push_back(fit_number(transform(db::field_value(&w, "minimum"), p_minim), kol[7]));
        std::string linia = zn_pocz0 + cells[0];
        for (size_t i = 1; i < cells.size(); ++i) linia += zn_pp + cells[i];
        linia += (waski ? "" : " ") + zn_pocz0;
        line(linia);
        // The value is rounded for the row and the sum rounded again after each addition, which
        // keeps binary remainders from building up: 3 at 1.23 added to 10.00 gives 13.69, the sum
        // of the printed figures.
        wart = e_round(wart + e_round(ilosc * _cena_zest, 2), 2);
        // The step to the next record comes before the totals: whether the table ends here depends
        // on what follows. From here on the record's fields are those of the next row, so the
        // closing lines use akt_mag.
        w.skip(1);
        to_kind();
        const bool next = belongs();
        if (per_warehouse && (!next || db::field_num(w, "magazyn") != akt_mag)) {
            // The footer text is the bottom border; here it closes the table of the warehouse that
            // has ended.
            pisz(memvar::text("dev_stopka"));
            pisz("");
            if (z_cena) {
                const std::string tekst_r =
                    text::_p("Wartos`c` wszystkich towaro`w w magazynie ") + str(akt_mag, 3, 0) +
                    " wynosi " + transform(Value(wart), p_wart);
                sum_wart = e_round(sum_wart + wart, 2);
                value_line(tekst_r);
                pisz("");
            }
            pisz("");
            wart = 0;
            if (next) {
                akt_mag = db::field_num(w, "magazyn");
                const std::string head = warehouse_head + str(akt_mag, 3, 0) + " " + warehouse_name();
                // The title is changed before the choice below, so a page opened from here on
                // already names the next warehouse.
                set_title5(head);
                // The next table opens on this page when its head, its first row and the
                // bottom border under it fit; else on a new page whose title names it.
                if (memvar::num("dev_ll") + 6 <= memvar::num("p_licz_wie")) {
                    line(head);
                    // Elements 6 to 8 of the title are the top rule, the column headings and the
                    // dividing rule, the same lines a new page would print.
                    for (size_t i = 5; i < 8; ++i)
                        pisz(element("dev_tytul", static_cast<int>(i) + 1));
                } else {
                    tk::dev_eject();
                }
            }
        }
        if (!next) {
            koniec = true;
            if (z_cena) {
                // In the orders not by warehouse the table is still open at this point: it is
                // closed first, and the running value is the total.
                if (!per_warehouse) {
                    pisz(memvar::text("dev_stopka"));
                    pisz("");
                    sum_wart = wart;
                }
                // The border has been drawn, so the footer is emptied to keep run_statement from
                // drawing it again.
                memvar::assign("dev_stopka", Value(""));
                value_line(text::_p("Wartos`c` wszystkich towaro`w zgromadzonych w "
                                    "wyszczego`lnionych magazynach wynosi ") +
                           transform(Value(sum_wart), p_wart));
            } else if (per_warehouse) {
                // Here too the last warehouse's border is already printed. When neither branch
                // applies, a statement without prices and not by warehouse, the footer is left
                // filled and run_statement closes the table with it.
                memvar::assign("dev_stopka", Value(""));
            }
        }
    }
    memvar::assign("sum_wart", Value(sum_wart));
}

// Asks which goods to list and leaves the answer in privates the filter text reads: rodz_wyb is 0
// for everything, 1 for a goods type, 2 for one goods record, with rodz_mat holding the word, the
// type or the code. Esc in the first menu changes nothing.
void wyb_mat() {
    const std::vector<std::string> tx31 = {"     wszystkie      ", "     wg grupy       ",
                                           text::_p("     wg towaru      ")};
    const std::vector<std::string> tx312 = {text::_p("     material`     "),
                                            "  towar handlowy  ",
                                            text::_p("   wyro`b gotowy   "),
                                            "    opakowanie    "};
    // Holds the first menu's window while the second one is shown over it; it is filled on the
    // first pass only and taken down once at the end.
    Value kept;
    int current = 1;
    for (;;) {
        tk::MenuOptions o;
        o.top = 7;
        o.left = 51;
        o.current = current;
        o.title = " Wybierz material` ";
        if (kept.is_nil()) o.keep = &kept;
        const int choice = tk::menu(tx31, o);
        current = 1;
        if (choice == 0) break;
        if (choice == 1) {
            memvar::assign("rodz_mat", Value("wszystkie"));
            memvar::assign("rodz_wyb", Value(0));
        } else if (choice == 2) {
            tk::MenuOptions g;
            g.top = 12;
            g.left = 53;
            const int t = tk::menu(tx312, g);
            // Esc in the list of types goes back to the first menu with its second line marked.
            if (t == 0) {
                current = 2;
                continue;
            }
            // The filter compares the first letter of this text with the card's grupa, so "towar
            // handlowy" selects type "t". The wording of the list may change, but not its first
            // letters.
            memvar::assign("rodz_mat", Value(alltrim(tx312[static_cast<size_t>(t) - 1])));
            memvar::assign("rodz_wyb", Value(1));
        } else {
            // Leaving the goods list without a choice brings the first menu back.
            if (!goods::above::view_mater("wybor", {})) continue;
            db::WorkArea& w = stan_mag();
            // The goods list leaves STAN_MAG on the record chosen; its code, price and warehouse
            // are copied, as the print moves the table.
            memvar::assign("rodz_mat", Value(db::field_text(w, "material")));
            memvar::assign("cena_mat", db::field_value(&w, "cena"));
            memvar::assign("ktory_mag", db::field_value(&w, "magazyn"));
            memvar::assign("rodz_wyb", Value(2));
        }
        if (term::lastkey() == term::K_ENTER || choice != 2) break;
    }
    if (!kept.is_nil()) tk::zwin(kept);
}

namespace {

// The layout of the statement (Part of the run): widths, frame lines and the page title.
void prepare_layout(std::vector<int>& kol) {
    const bool waski = narrow();
    const int sp_ilosc = inum("sp_ilosc");
    // A width of 0 drops the column. The quantity column follows sp_ilosc: with 3 decimals it is
    // 13 + 2 + 1 - 2 = 14 wide, just the length of "99 999 999.999", and 12 in the narrow layout.
    // The value column is 14 wide, less than its usual picture, which is why the figures go
    // through fit_number.
    kol = {7, 13, 40, 10, 13 + (waski ? 0 : 2) + 1 - (5 - sp_ilosc), 10 + (waski ? 0 : 3) + 2 + 1,
           10 + (waski ? 0 : 3) + 1,
           memvar::log("sp_minim") && memvar::num("rodz_rek") == 1 ? 13 + (waski ? 0 : 2) : 0};
    const reports::Frame f = reports::frame();
    std::vector<int> runs;
    // The rule must cover the blanks beside the separators as well: in the wide layout the first
    // column has one, after it, and the others two, so widths 7 and 13 become runs of 8 and 15. In
    // the narrow layout there are none.
    for (size_t i = 0; i < kol.size(); ++i)
        if (kol[i] > 0) runs.push_back(kol[i] + (waski ? 0 : (i == 0 ? 1 : 2)));
    const std::string linia_pocz = reports::rule(f, runs, f.tl, f.t, f.tr);
    const std::string zn_pp = memvar::text("zn_pp");
    const std::vector<std::string> heads = {"Magazyn", "Towar",   "Nazwa",         "J.M.",
                                            text::_p("Ilos`c`"), "Cena", text::_p("Wartos`c`"),
                                            "Minimum"};
    // Put together just like a row in druk_wnetrze, so that the borders stand under one another.
    std::string linia1 = std::string(1, f.v) + centr(heads[0], kol[0]);
    for (size_t i = 1; i < kol.size(); ++i)
        if (kol[i] > 0) linia1 += zn_pp + centr(heads[i], kol[i]);
    linia1 += (waski ? "" : " ") + std::string(1, f.v);
    const std::string rozdz = reports::rule(f, runs, f.l, f.x, f.r);
    memvar::assign("linia_pocz", Value(linia_pocz));
    memvar::assign("linia1_nagl", Value(linia1));
    memvar::assign("linia_rozdz", Value(rozdz));
    memvar::assign("dev_stopka", Value(reports::rule(f, runs, f.bl, f.b, f.br)));
    const Value d = memvar::value("_data_dok");
    // Eight lines whose places matter: the fifth is rewritten for each warehouse, and the last
    // three are repeated when a new table opens in the middle of a page.
    memvar::assign(
        "dev_tytul",
        Value::array({Value(text::_p("ZESTAWIENIE STANO`W MAGAZYNOWYCH na dzien` ") +
                            (d.is_date() ? dtoc(d.date()) : std::string()) + "  strona nr "),
                      Value(""), Value("P: " + memvar::text("p_nazwa_p")),
                      Value("Z: " + memvar::text("p_nazwa_z")), Value("Magazyn "),
                      Value(linia_pocz), Value(linia1), Value(rozdz)}));
}

// One run of the statement with the parameters of the screen.
void run_statement() {
    std::string plikjm;
    bool jest_ilejm = false;
    // If the table cannot be made the statement is still printed, only without the sums by unit.
    if (memvar::num("sp_il_jm") != 1) jest_ilejm = zrob_ilejm(plikjm);
    std::vector<int> kol;
    const std::vector<std::string> tab_minim = minimum_texts();
    db::WorkArea& w = stan_mag();
    // The order, record and filter are noted before the print changes them, and put back after it
    // even when it was broken off.
    const int order = w.order_number();
    const uint32_t rec = w.recno();
    const std::string old_filter = w.filter_text();
    {
        // The device's privates live only for this block; the browse after it has its own.
        memvar::PrivateScope scope;
        for (const char* n : {"dev_ss", "dev_ll", "dev_lp", "dev_druk_lp"}) scope.declare(n);
        scope.declare("urzadzenie", Value(0));
        scope.declare("rap_file", Value(""));
        scope.declare("dev_left", Value(memvar::num("sp_lmargin")));
        scope.declare("dev_top", Value(0));
        scope.declare("dev_tytul", Value::array(8));
        scope.declare("dev_stopka", Value(""));
        scope.declare("dac_stronke", Value(true));
        db::WorkArea* idm = area("id_magaz");
        // A BreakSignal from the choice of the device or from the print is caught below, so the
        // run goes on to the restoring of STAN_MAG.
        try {
            const Value d = memvar::value("_data_dok");
            tk::wyb_urz(text::_p("Zestawienie stano`w magazynowych na dzien` ") +
                        (d.is_date() ? dtoc(d.date()) : std::string()));
            tk::dev_open();
            prepare_layout(kol);
            // The filter is text evaluated against each record, so the names in it must be
            // privates that exist while it is in force; zest_sta declares the choices it reads.
            std::string tekst = "stan_mag->przeds+stan_mag->zaklad==p_przds+p_zkld";
            // The number in three places is looked for inside the list: warehouse 7 as "  7" is
            // found in " 12|  7|". Writing it without the leading blanks would also match 17.
            if (memvar::text("filt_o_mag") != "wszystkie")
                tekst += ".AND. STR (stan_mag->magazyn,3)$filt_o_mag";
            if (memvar::text("rodz_mat") != "wszystkie") {
                if (memvar::num("rodz_wyb") == 1) {
                    tekst += " .and. stan_mag->grupa==substr(rodz_mat,1,1)";
                } else {
                    // One goods record is matched by code and warehouse, and under sp_ceny by
                    // price as well, where a card has a price of its own.
                    tekst += " .and. rodz_mat==stan_mag->material ";
                    if (memvar::log("sp_ceny")) tekst += " .and. cena_mat==stan_mag->cena";
                    tekst += " .and. ktory_mag==stan_mag->magazyn";
                }
            }
            memvar::assign("tekst", Value(tekst));
            db::areas().select_area(w.number());
            // The order comes before the scope, because the scope is kept with the order in force.
            w.set_order(order_of(inum("rodz_uporz")));
            db::db_set_scope(w, 255, Value(text::_pl(suite::przeds() + suite::zaklad())));
            const int rodz_stan = inum("rodz_stan");
            if (rodz_stan >= 1 && rodz_stan <= 5) {
                static const char* const terms[] = {"", ".AND.ilosc>0", ".AND.ilosc==0",
                                                    ".AND.ilosc<0", ".AND.ilosc#0"};
                // The conditions are joined as text: positive stock below the minimum adds
                // ".AND.ilosc>0" and ".AND.ilosc<minimum" to the branch condition.
                w.set_filter(tekst + terms[rodz_stan - 1] + daj_minim(inum("nMinim")));
            }
            w.go_top();
            w.clear_relations();
            // ID_MAGAZ follows each record by branch and warehouse number, which is where
            // warehouse_name gets its text.
            if (idm) w.set_relation(idm->number(), "p_przds + p_zkld + str ( magazyn, 3 )");
            druk_wnetrze(jest_ilejm, kol, tab_minim);
        } catch (const expr::BreakSignal&) {
        }
        db::areas().select_area(w.number());
        if (idm) w.drop_relations_to(idm->number());
        w.set_filter(old_filter);
        // Each order keeps its own scope, so they are gone through one by one; the order found at
        // the start is chosen again after the loop.
        for (int i = 1; i <= db::index_count(w); ++i) {
            w.set_order(i);
            db::db_set_scope(w, 255, Value());
        }
        w.set_order(order);
        // Last of all, since the filter, scopes and orders above can move the record.
        w.go_to(rec);
        // A table still open on the last page gets its bottom border.
        if (tk::dev_is_open() && !memvar::text("dev_stopka").empty()) tk::dev_stopka(false);
        tk::dev_close();
    }
    if (jest_ilejm) {
        if (db::WorkArea* u = area(kUnits)) {
            db::areas().select_area(u->number());
            const int mode = inum("sp_il_jm");
            // An empty statement has no sums to show and raises no question. Mode 3 shows them at
            // once, mode 2 after a yes.
            if (u->table().record_count() > 0 &&
                (mode == 3 ||
                 (mode == 2 &&
                  tk::decyzja(false,
                              Value("Czy pokazac` ilos`ci dla poszczego`lnych jednostek miar ?")))))
                pokaz_ilejm();
            // Closed before the two files are erased, as they cannot be removed while in use.
            db::_close_only(kUnits);
        }
        fs::ferase(plikjm + ".dbf");
        fs::ferase(plikjm + ".cdx");
        db::areas().select_area(w.number());
    }
}

}  // namespace

// Declares the parameters, runs the menu until Esc and prints as often as the last line is chosen,
// with the choices kept between prints. False means only that it could not start: the lock was
// refused or the group tables did not open.
bool zest_sta() {
    const int selected = db::areas().current_area();
    const bool sp_ceny = memvar::log("sp_ceny"), sp_minim = memvar::log("sp_minim");
    // The number of menu lines: the choices stand on odd lines with a blank one between. Without
    // sp_ceny and with sp_minim it is (8 + 1) * 2 - 1 = 17; with sp_ceny alone 13. The count
    // includes the ruled line and the print line at the end.
    const int l_opcji = ((sp_ceny ? 7 : 8) + (sp_minim ? 1 : 0)) * 2 - 1;
    memvar::PrivateScope scope;
    scope.declare("_data_dok", Value(Date{}));
    for (const char* n : {"filt_o_mag", "rodz_mat"}) scope.declare(n, Value("wszystkie"));
    scope.declare("rodz_wyb", Value(0));
    scope.declare("cena_mat", Value());
    scope.declare("ktory_mag", Value());
    for (const char* n : {"rodz_uporz", "rodz_stan", "rodz_rek", "nMinim"}) scope.declare(n, Value(1));
    scope.declare("tekst", Value(""));
    auto arr = [](const std::vector<std::string>& v) {
        Array a;
        for (const auto& s : v) a.push_back(Value(s));
        return Value::array(std::move(a));
    };
    scope.declare("tx41", arr(order_texts()));
    scope.declare("stany", arr(stock_texts()));
    scope.declare("rekordy", arr(record_texts()));
    const reports::Frame f = reports::frame();
    scope.declare("zn_pp", Value(narrow() ? std::string(1, f.v) : " " + std::string(1, f.v) + " "));
    for (const char* n : {"sum_wart", "linia_pocz", "linia1_nagl", "linia_rozdz", "okno"})
        scope.declare(n, Value());
    scope.declare("x", Value(3));
    scope.declare("y", Value(4));
    if (suite::blokada(1)) return false;
    if (!db::_open_set("GRUPY | MATGRUPY", "SS")) return false;
    tk::WindowGuard screen(tk::save_window(0, 0, term::maxrow(), term::maxcol()));
    // Set up only after the group tables are open, so it closes just what was opened here.
    reports::Finally finally{[&] {
        db::_close_set("GRUPY");
        db::areas().select_area(selected);
    }};
    const int rows = static_cast<int>(memvar::num("_DefRows", 25));
    const int cols = static_cast<int>(memvar::num("_DefCols", 80));
    tk::_rozwin(2, 0, 0, rows - 3, cols - 1, "Stany magazynowe", Value(32));
    if (db::WorkArea* h = area("naglowek")) {
        db::areas().select_area(h->number());
        documents::dziendata(reports::column_block([] { return Value(false); }));
    }
    const std::vector<std::string> tx41 = order_texts(), stany = stock_texts(),
                                   rekordy = record_texts(), tab_minim = minimum_texts();
    std::vector<std::string> tab_opcji(static_cast<size_t>(l_opcji), std::string(52, ' '));
    std::vector<bool> tab_dost(static_cast<size_t>(l_opcji), false);
    // Odd lines can be chosen; the ruled line two above the last is odd as well and is switched
    // off again below.
    for (int i = 1; i <= l_opcji; i += 2) tab_dost[static_cast<size_t>(i) - 1] = true;
    tab_dost[static_cast<size_t>(l_opcji) - 3] = false;
    tab_opcji[static_cast<size_t>(l_opcji) - 3] = std::string(52, '\xC4');
    tab_opcji[static_cast<size_t>(l_opcji) - 1] = centr("WYDRUKI", 52);
    // Lines are counted from 1 as in the menu. The label is cut or padded to 22 and the value to
    // 30, which makes the 52 of the other lines.
    auto set = [&](int line, const char* label, const std::string& v) {
        tab_opcji[static_cast<size_t>(line) - 1] = padr(text::_p(label), 22) + padr(v, 30);
    };
    auto date_text = [] {
        const Value d = memvar::value("_data_dok");
        return d.is_date() ? dtoc(d.date()) : std::string();
    };
    // Without the line for the record kind the minimum moves up from 13 to 11. In both cases it is
    // l_opcji - 4, the form used where the line is rewritten.
    const int minim_line = sp_ceny ? 11 : 13;
    set(1, "  Potwierdzenie daty: ", date_text());
    set(3, "             Magazyn: ", "wszystkie");
    set(5, "               Towar: ", "wszystkie");
    set(7, "     Porza`dek wedl`ug: ", alltrim(tx41[0]));
    set(9, "       Rodzaj stano`w: ", alltrim(stany[0]));
    if (!sp_ceny) set(11, "      Rodzaj towaro`w: ", alltrim(rekordy[0]));
    if (sp_minim) set(minim_line, "    Towary z ilos`cia`: ", alltrim(tab_minim[0]));
    auto pick = [](const std::vector<std::string>& items, int left, int current,
                   const char* title) {
        tk::MenuOptions o;
        o.top = 7;
        o.left = left;
        o.current = current;
        o.title = title;
        return tk::menu(items, o);
    };
    // Both the line chosen and the line marked next. The branches move it on to the following
    // choice, so repeated Enter leads down to the print line, while most cancelled choices leave
    // it where it was.
    int opcja = 1;
    for (;;) {
        {
            tk::StatlineGuard help(tk::unichr(26) + tk::unichr(24) + tk::unichr(25) +
                                   tk::unichr(27) + "-Wybo`r,Enter-Zmiana warunko`w/potwierdzenie");
            tk::MenuOptions o;
            o.top = 3;
            o.left = 4;
            o.current = opcja;
            o.selectable = tab_dost;
            o.title = "Parametry zestawienia";
            opcja = tk::menu(tab_opcji, o);
        }
        if (opcja == 0) break;
        if (opcja == 1) {
            tk::ColourSetGuard colours{Value(38)};
            tk::WindowGuard win(
                tk::_rozwin(-2, 6, 51, 9, 77, "Potwierdz` biex`a`ca` date`", Value(38)));
            term::put_text(8, 54, "  Data : ", term::pair_attr(38, 1));
            Value d = memvar::value("_data_dok");
            tk::GetList fields;
            auto g = tk::Get::ref(8, 64, d, "_data_dok", "");
            g->valid([](tk::Get& fl) {
                const Value v = fl.var_get();
                return v.is_date() && !v.date().empty();
            });
            fields.push_back(g);
            tk::readmodal(fields);
            // Esc leaves the date as it was; the check on the field keeps an empty one from being
            // confirmed.
            if (term::lastkey() != term::K_ESC) {
                memvar::assign("_data_dok", d);
                opcja = 3;
            }
            set(1, "  Potwierdzenie daty: ", date_text());
        } else if (opcja == 3) {
            const std::string m = suite::wyb_mag_oznacz();
            // The private keeps the full list of numbers for the filter, while the menu line shows
            // only "wybrane" unless all warehouses were taken.
            memvar::assign("filt_o_mag", Value(m));
            set(3, "             Magazyn: ", m == "wszystkie" ? m : "wybrane");
            if (term::lastkey() != term::K_ESC) opcja = 5;
        } else if (opcja == 5) {
            wyb_mat();
            set(5, "               Towar: ", alltrim(memvar::text("rodz_mat")));
            opcja = 7;
        } else if (opcja == 7) {
            const int r = pick(tx41, 45, inum("rodz_uporz"), " Wybierz rodzaj ");
            if (r != 0) {
                memvar::assign("rodz_uporz", Value(r));
                set(7, "     Porza`dek wedl`ug: ", alltrim(tx41[static_cast<size_t>(r) - 1]));
                opcja = 9;
            }
        } else if (opcja == 9) {
            const int r = pick(stany, 51, inum("rodz_stan"), " Wybierz rodzaj ");
            // Here Esc is not a plain cancel: it sets the choice back to 1, all stocks.
            memvar::assign("rodz_stan", Value(r == 0 ? 1 : r));
            if (r != 0) opcja = !sp_ceny || sp_minim ? 11 : l_opcji;
            set(9, "       Rodzaj stano`w: ", alltrim(stany[static_cast<size_t>(r == 0 ? 0 : r - 1)]));
        } else if (opcja == 11 && !sp_ceny) {
            int r = pick(rekordy, 51, inum("rodz_rek"), " Wybierz rodzaj ");
            if (r == 0) r = 1;
            // Lots are refused while a minimum condition is set, and the minimum is refused below
            // while lots are chosen, so the two never reach the filter together.
            if (r == 2 && sp_minim && memvar::num("nMinim") > 1) {
                r = 1;
                tk::kom3(Value(kMinimumNeedsCards), 0, 0, 3);
            }
            memvar::assign("rodz_rek", Value(r));
            set(11, "      Rodzaj towaro`w: ", alltrim(rekordy[static_cast<size_t>(r) - 1]));
            opcja = sp_minim ? 13 : l_opcji;
        } else if (sp_minim && opcja == minim_line) {
            if (memvar::num("rodz_rek") == 2) {
                tk::kom3(Value(kMinimumNeedsCards), 0, 0, 3);
            } else {
                const int r = pick(tab_minim, 51, inum("nMinim"), "Wybierz rodzaj");
                if (r != 0) {
                    memvar::assign("nMinim", Value(r));
                    set(l_opcji - 4, "    Towary z ilos`cia`: ",
                        alltrim(tab_minim[static_cast<size_t>(r) - 1]));
                    opcja = l_opcji;
                }
            }
        } else if (opcja == l_opcji) {
            // The marked line stays on the print, so the statement can be repeated or its
            // parameters changed.
            run_statement();
        }
    }
    db::WorkArea& w = stan_mag();
    db::areas().select_area(w.number());
    return true;
}

namespace {

// Makes the functions callable by name from expression text; the browse of the unit sums depends
// on ACH_ILEJM being among them.
const expr::Registrar reg_zest_sta("ZEST_STA", [](expr::Args&) { return Value(zest_sta()); });
const expr::Registrar reg_ach_ilejm("ACH_ILEJM", [](expr::Args& a) {
    // An argument that is not a number is passed on as 0.
    return Value(ach_ilejm(a[0].is_num() ? static_cast<int>(a[0].num()) : 0));
});
const expr::Registrar reg_daj_minim("DAJ_MINIM", [](expr::Args& a) {
    return Value(daj_minim(a[0].is_num() ? static_cast<int>(a[0].num()) : 0));
});

}  // namespace

}  // namespace stock
