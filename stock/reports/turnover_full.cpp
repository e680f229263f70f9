// ZESTAW_M: "Zestawienie obroto`w", the full turnover statement. The documents of the branch,
// each with its items, in the columns, order and selection the operator sets up in the report
// generator. GEN_OBROTY declares the run variables, restores the document-format and goods
// additional-data definitions, has PRZYG_TAB build the column dictionary and hands the
// generator the document row (DAJ_MAMKE), the item row (DAJ_DZIECI), the faulty-items list
// (ZROB_BAZE, DODAJ_BLAD, DAJ_KONC_WYDRUK) and the extra parameters (GETPARDOD1, UST_WART_Z).
//
// The statement only reads the shared tables. The scope and filter it sets on NAGLOWEK, the
// orders of NAGLOWEK, POZYCJE and STAN_MAG and its work table of faulty items are given back on
// every way out, an error raised or a run broken off inside the generator included.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "documents/choose_returns.h"
#include "documents/doc_kinds.h"
#include "documents/documents.h"
#include "documents/prices_conversions.h"
#include "goods/goods.h"
#include "goods/groups/groups.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/dbf_format.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/nip.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/dbedit.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/hooks.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

using reports::area;
// Each column and generator hook built with block is a stored lambda that runs later, when a row
// is printed. It therefore reads the tables and run variables as they stand at that moment, which
// is why daj_mamke and daj_dzieci have to fill the variables before the columns are evaluated.
constexpr auto block = &reports::column_block;
// The item number of a sub line: four blanks and a zero, compared as five characters of text. Main
// lines carry another number, and a sub line names its main line in nr_poz_gl. The blanks matter,
// because wart_c_rec relies on this text sorting ahead of the main lines.
constexpr const char* kSubLine = "    0";
constexpr const char* kFaulty = "baz_bledy";
// The overflow text in print_faulty and the F1 message assume this limit, and the text spells out
// 100 in words of its own. A change here has to be made there as well.
constexpr int kMaxFaulty = 100;

// The run variables are the channel between the document hook, the item hook and the column
// blocks: one function assigns them by name and another reads them by the same name, so a renamed
// variable must be changed in each string that mentions it.
double mem(const char* n) {
    return memvar::num(n);
}
bool mlog(const char* n) {
    return memvar::log(n);
}
void set(const char* n, const Value& v) {
    memvar::assign(n, v);
}
void setn(const char* n, double v) {
    memvar::assign(n, Value(v));
}
// Dereferences the area at once, so the alias must already be open. txt, num, flag and fld test
// for a missing table themselves; code that goes through tab counts on gen_obroty or zestaw_m
// having checked or opened it.
db::WorkArea& tab(const char* alias) {
    return *area(alias);
}
// A closed table or a field absent from it reads as empty text here, and as 0, false or an empty
// Value in the three readers below. A column over such a field prints blank or zero, and a caller
// cannot tell a missing field from an empty one.
std::string txt(const char* alias, const char* field) {
    db::WorkArea* w = area(alias);
    return w && db::has_field(*w, field) ? db::field_text(*w, field) : std::string();
}
double num(const char* alias, const char* field) {
    db::WorkArea* w = area(alias);
    return w && db::has_field(*w, field) ? db::field_num(*w, field) : 0;
}
bool flag(const char* alias, const char* field) {
    db::WorkArea* w = area(alias);
    return w && db::has_field(*w, field) && db::field_value(w, field).as_log(false);
}
Value fld(const char* alias, const char* field) {
    db::WorkArea* w = area(alias);
    return w && db::has_field(*w, field) ? db::field_value(w, field) : Value();
}
bool sub_line() {
    return txt("pozycje", "nr_poz") == kSubLine;
}
bool vat_payer() {
    return memvar::value("p_vat").as_log(true);
}
// sp_ceny is the inverse flag. The answer decides how daj_dzieci finds the stock card, where the
// quantity and the VAT symbol come from, and whether przyg_tab adds the goods' additional columns.
bool history() {
    return !mlog("sp_ceny");
}
// Amounts are brought to two decimals both before they are stored and before they are compared, so
// that prices differing only in binary remainders count as equal.
double r2(double x) {
    return e_round(x, 2);
}

// The faulty-items list of the run: the overflow mark.
bool g_overflow = false;

}  // namespace

// ZROB_BAZE(naz_baza): the run's empty table of faulty items, open under baz_bledy. A table
// that cannot be made is told by no message (the run goes on without the list); one made but
// not opened is, and its file goes.
bool zrob_baze(const std::string& naz_baza) {
    // Opening a table can change the selected area, so the entry area is noted and selected again
    // on the failure path and on the normal one.
    const int selected = db::areas().current_area();
    g_overflow = false;
    // TYP_BLEDU is one digit wide, enough for the codes 1 to 4 that daj_dzieci records. A code of
    // 10 or more would need a wider field here and a wider column in the list and the printout.
    const std::vector<db::FieldDef> fields = {
        {"DOKUMENT", 'C', 3, 0},  {"NR_DOWODU", 'C', 50, 0}, {"NR_POZ", 'C', 5, 0},
        {"NR_POZ_GL", 'C', 5, 0}, {"MATERIAL", 'C', 13, 0},  {"MAGAZYN", 'N', 3, 0},
        {"TYP_BLEDU", 'N', 1, 0}};
    const std::string path = naz_baza + ".dbf";
    // A list left open from an earlier run would hold both the alias and the file, so it is closed
    // before the file is created anew.
    if (db::_test_open(kFaulty)) db::_close_only(kFaulty);
    try {
        db::Table::create(path, fields);
    } catch (const std::exception&) {
        // Whatever a failed creation left of a file no one holds goes with it.
        if (!db::table_in_use(path)) fs::ferase(path);
        db::areas().select_area(selected);
        return false;
    }
    bool ok = true;
    try {
        // Exclusive, since the list belongs to one run. A failure is only noted here and told
        // after the catch, so that the message, the deletion of the new file and the return to the
        // entry area follow in one place.
        db::areas().open(path, kFaulty, {.exclusive = true}, 0, false);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej BAZ_BLEDY."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        fs::ferase(path);
    }
    db::areas().select_area(selected);
    return ok;
}

// DODAJ_BLAD: one faulty item of the current document (at most 100 a run).
bool dodaj_blad(int typ_bledu, const std::string& mat, double mag, const std::string& n_p,
                const std::string& n_p_g) {
    // With no list open, the fault is passed over and the run goes on. The result is true on each
    // path, so it does not tell a caller whether a row was written.
    db::WorkArea* b = area(kFaulty);
    if (!b) return true;
    // The hundredth fault is still written. The next call finds 100 records, sets g_overflow and
    // writes nothing, and from then on the mark alone ends the call; the list stays at 100 rows
    // and print_faulty and F1 show that there were more.
    if (g_overflow || b->table().record_count() >= kMaxFaulty) {
        g_overflow = true;
        return true;
    }
    // Appending needs the list selected, while the caller is in the middle of a document. The
    // guard gives back the caller's area on each return below. The header fields are read by
    // alias, so the change of area does not affect them.
    db::AreaGuard sel(b->number());
    if (!b->append_blank()) return true;
    db::put_field(*b, "DOKUMENT", Value(txt("naglowek", "dokument")));
    db::put_field(*b, "NR_DOWODU", Value(txt("naglowek", "nr_dowodu")));
    db::put_field(*b, "NR_POZ", Value(n_p));
    db::put_field(*b, "NR_POZ_GL", Value(n_p_g));
    db::put_field(*b, "MATERIAL", Value(mat));
    db::put_field(*b, "MAGAZYN", Value(mag));
    db::put_field(*b, "TYP_BLEDU", Value(typ_bledu));
    return true;
}

namespace {

// The wording explains the codes passed to fault() in daj_dzieci. The F2 window of ACH_BLEDY keeps
// its own copy of these lines, so a new or changed code has to be described in both places.
const char* const kFooter[] = {
    "1 - niewypel`nione pole nr_poz_gl w bazie pozycje,", "2 - brak pozycji gl`o`wnej, ",
    "3 - nie mox`na odczytac` stawki vat (brak material`u w magazynie ).",
    "4 - niewypel`nione pole nr_poz_pow w bazie pozycje,"};

// The list printed on the device the operator chooses: the page head (repeated on every
// page) and the footer with the meaning of the codes come from dev_tytul and dev_stopka.
void print_faulty() {
    // The device functions take the head, the footer and the margins from named variables.
    // Declaring them in a private scope lets this printing set its own values, which disappear
    // when the function returns.
    db::WorkArea& b = tab(kFaulty);
    memvar::PrivateScope scope;
    for (const char* n : {"dev_ss", "dev_ll", "dev_lp", "dev_druk_lp"}) scope.declare(n, Value());
    scope.declare("urzadzenie", Value(0));
    scope.declare("rap_file", Value(""));
    scope.declare("dev_left", Value(memvar::num("sp_lmargin")));
    scope.declare("dev_top", Value(0));
    scope.declare("dac_stronke", Value(false));
    // Character 205 is the double horizontal line of the DOS code pages; without p_graf an equals
    // sign takes its place. The same rule closes the head and opens the footer.
    const std::string rule(83, memvar::log("p_graf") ? static_cast<char>(205) : '=');
    scope.declare(
        "dev_tytul",
        Value::array({Value(text::_p("Wykaz bl`e`dnych pozycji na wydruku.")), Value(""),
                      Value("L.p.  Dok. " + padc("Numer", 27) + text::_p(" Nr poz.  Nr gl`. ") +
                            padc(text::_p("Material`"), 15) + text::_p("  Mag.   Bl`a`d")),
                      Value(rule)}));
    // The second element is a blank line kept free for the overflow notice. Replacing it later,
    // instead of adding a line, leaves the footer as tall as the page calculation below assumes.
    Array footer = {Value(rule), Value(""), Value(text::_p("Opis bl`e`do`w :"))};
    for (const char* f : kFooter) footer.push_back(Value(text::_p(f)));
    footer.push_back(Value(tk::txt_reklama()));
    scope.declare("dev_stopka", Value::array(footer));
    // The printout walks the same work area the browse is showing, so the browsed record is noted
    // here and put back after printing.
    const uint32_t rec = b.recno();
    try {
        // A page holds at least the head, one item and the footer: a shorter one would print
        // its first page with the head and the footer alone.
        const int min_page = 4 + 1 + static_cast<int>(footer.size());
        if (tk::wyb_urz("Wykaz bl`e`dnych pozycji") != tk::Device::None && tk::dev_open(min_page)) {
            tk::dev_tytul();  // the first page's head; the device gives the later pages theirs
            // The rows are taken by record number, which is the order in which the faults were
            // found, and the number doubles as the running number. Three digits are enough for the
            // limit of 100.
            for (uint32_t r = 1; r <= b.table().record_count(); ++r) {
                b.go_to(r);
                const std::string gap = "   ";
                tk::dev_linia(
                    Value(" " + str(r, 3) + gap + db::field_text(b, "DOKUMENT") + gap +
                          db::field_text(b, "NR_DOWODU") + gap + db::field_text(b, "NR_POZ") + gap +
                          db::field_text(b, "NR_POZ_GL") + gap + db::field_text(b, "MATERIAL") +
                          gap + str(db::field_num(b, "MAGAZYN"), 3) + gap + " " +
                          str(db::field_num(b, "TYP_BLEDU"), 1)));
            }
            // The notice is put into the footer only after the last item, so pages already
            // finished carry the blank line and the last page carries the text. The device reads
            // the footer from the variable, hence the new assignment.
            if (g_overflow) {
                footer[1] = Value(text::_p("LIczba bl`e`do`w przekroczyl`a 100 !"));
                memvar::assign("dev_stopka", Value::array(footer));
            }
            tk::dev_stopka(true);  // the last page's footer
        }
    } catch (const expr::BreakSignal&) {
        // a break ends the printing; the device is closed below
    } catch (const RuntimeError&) {
        // an error inside the printing ends it quietly as well
    }
    // Placed after the handlers, so the device is closed after a full printout, a break, an error,
    // and also when no device was chosen.
    tk::dev_close();
    b.go_to(rec);
}

// The keys named here are those that ACH_BLEDY tests. The line is shown when the browse opens and
// again after F6, because printing may have replaced it.
const char* const kHelp =
    "F1-Liczba bl`e`do`w,F2-Kody bl`e`do`w,F6-Wydruk,Esc/Ctrl_W-Koniec przegla`dania";

// The browse calls this function by name after its own events. The result steers it as in DBEDIT:
// 0 ends the browse, 1 goes on, 2 asks for the rows to be shown afresh.
const expr::Registrar reg_ach_bledy("ACH_BLEDY", [](expr::Args& a) {
    const int tryb = a.size() > 0 ? static_cast<int>(a[0].as_num()) : 0;
    if (tryb == tk::kDbeEmpty) return Value(0);
    const int key = term::lastkey();
    // The closing keys are tested before the mode, so they work in each mode except the empty one
    // handled above. When p_query is above 1 the operator is asked whether to go on, and a yes
    // keeps the browse open.
    if (key == term::K_ESC || key == term::K_CTRL_W || tk::k_close(key)) {
        if (memvar::num("p_query") > 1 && tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
            return Value(1);
        return Value(0);
    }
    if (tryb != tk::kDbeKey) return Value(1);
    if (key == term::K_F1) {
        tk::kom3(
            Value(text::_p("Liczba bl`e`do`w: ") +
                  std::to_string(tab(kFaulty).table().record_count()) + (g_overflow ? " (+)" : "")),
            0, 0, 3);
        return Value(1);
    }
    if (key == term::K_F2) {
        // The colours are changed before the window is drawn and put back after the inner block
        // ends, when the guard has already removed the window.
        const Value kept = term::k_set_zestaw(Value(38));
        {
            tk::WindowGuard win(
                tk::_rozwin(-2, 9, 11, 16, 69, text::_p("Kody bl`e`do`w"), Value(38)));
            const char* lines[] = {
                "1 - niewypel`nione pole nr_poz_gl w bazie pozycje", "2 - brak pozycji gl`o`wnej",
                "3 - nie mox`na odczytac` stawki vat ", "    (brak material`u w magazynie).",
                "4 - niewypel`nione pole nr_poz_pow w bazie pozycje"};
            for (int i = 0; i < 5; ++i) {
                term::devpos(11 + i, 16);
                term::devout(text::_p(lines[i]));
            }
            // Waits without a time limit for a key, so the codes stay on the screen until the
            // operator has read them.
            term::inkey(0);
        }
        term::k_set_zestaw(kept);
        return Value(1);
    }
    if (key == term::K_F6) {
        // After printing, the help line is written again and keys typed in the meantime are
        // dropped, since otherwise they would act on the list as commands.
        print_faulty();
        tk::statline(text::_p(kHelp));
        term::clear_keyboard();
        return Value(2);
    }
    return Value(1);
});

}  // namespace

// DAJ_KONC_WYDRUK(plik): the faulty items shown when there are any; the table closed and
// deleted.
bool daj_konc_wydruk(const std::string& plik) {
    // Called at the end of a run, with the same name, without extension, that zrob_baze was given;
    // both add the .dbf themselves. If the list could not be made, b is null and only the tidying
    // at the end takes place.
    const int selected = db::areas().current_area();
    db::WorkArea* b = area(kFaulty);
    if (b && b->table().record_count() > 0) {
        db::areas().select_area(b->number());
        // The appends left the area on the last fault, so the browse is started from the first.
        b->go_to(1);
        tk::WindowGuard win(tk::_rozwin(2, 0, 0, 22, 79,
                                        text::_p("Wykaz bl`e`dnych pozycji na wydruku"), Value(32)));
        const Value kept = term::k_set_zestaw(Value(35));
        {
            tk::WindowGuard frame(tk::_rozwin(1, 2, 1, 21, 78, "", Value(35)));
            tk::StatlineGuard help(text::_p(kHelp));
            // The columns are expressions in text, evaluated by the browse, so the alias in them
            // has to match kFaulty. The name ach_bledy reaches the handler through its
            // registration above.
            tk::e_dbedit(3, 2, 20, 77,
                         Value::array({Value("baz_bledy->dokument"), Value("baz_bledy->nr_dowodu"),
                                       Value("baz_bledy->nr_poz"), Value("baz_bledy->nr_poz_gl"),
                                       Value("baz_bledy->material"),
                                       Value("e_transfor( baz_bledy->magazyn, \"999\" )"),
                                       Value("e_transfor( baz_bledy->typ_bledu, \"9\" )")}),
                         "ach_bledy", Value(true),
                         Value::array({Value("Dokument"), Value("Numer"), Value("Nr poz."),
                                       Value("Nr poz.gl."), Value(text::_p("Material`")),
                                       Value("Magazyn"), Value(text::_p("Kod bl`e`du"))}),
                         "\xC4\xC2\xC4", " \xB3 ");
        }
        term::k_set_zestaw(kept);
    }
    // The entry area is selected first, then the list is closed, and only then is its file
    // deleted, since a file still held open may not be removable.
    db::areas().select_area(selected);
    if (db::_test_open(kFaulty)) db::_close_only(kFaulty);
    fs::ferase(plik + ".dbf");
    return true;
}

// CZAK_PIERW(): the purchase price of the current item of a secondary document, the mean (2)
// or the quantity-weighted mean (3) of the matching lot prices of its primary documents.
double czak_pierw() {
    // Modes other than 2 and 3 give 0 without touching the tables; 1 is the menu's answer for not
    // fetching prices at all. The caller needs NAGLOWEK on the secondary document and POZYCJE on
    // the item.
    const double mode = mem("r_czakpier");
    if (!(mode > 1 && mode < 4)) return 0;
    // The item's material, warehouse and price, and the document's list, are copied before the
    // search, because the loop moves both NAGLOWEK and POZYCJE to the primary documents.
    const std::string m = txt("pozycje", "material");
    const double w = num("pozycje", "magazyn");
    const double c = num("pozycje", "cena_pobon");
    const bool net = !flag("naglowek", "od_brutta");
    const std::string list = alltrim(txt("naglowek", "opis"));
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    std::vector<std::pair<std::string, double>> prices;
    Value saved;
    // The two areas are saved together with their positions. The seeks below use order 4 of
    // NAGLOWEK, by branch, kind and number, and order 2 of POZYCJE, by branch, odnosnik and
    // material. The Finally after them gives both back on each return and on an error.
    db::zap_obszar(saved, "NAGLOWEK", 4);
    db::zap_obszar(saved, "POZYCJE", 2);
    reports::Finally back{[&] { db::odtw_obszar(saved); }};
    db::WorkArea& h = tab("naglowek");
    db::WorkArea& p = tab("pozycje");
    // The header's opis is a list of entries 67 characters long, with the kind in the first 3
    // characters and the number in 50 characters from offset 4. A list of 134 characters makes two
    // turns, starting at offsets 0 and 67.
    for (size_t i = 1; i <= list.size() / 67; ++i) {
        const size_t at = 67 * (i - 1);
        const std::string kind = list.substr(at, 3), number = list.substr(at + 4, 50);
        // A primary document that is not found, or has no line of this material, adds nothing, and
        // the search goes on with the next entry.
        if (!h.seek(Value(przeds + zaklad + kind + number))) continue;
        const std::string odn = db::field_text(h, "odnosnik");
        const Value gross(db::field_value(&h, "od_brutta").as_log(false));
        if (!p.seek(Value(przeds + zaklad + odn + text::_pl(m)))) continue;
        while (!p.eof() && db::field_text(p, "material") == m &&
               db::field_text(p, "odnosnik") == odn && db::field_text(p, "zaklad") == zaklad &&
               db::field_text(p, "przeds") == przeds) {
            // The primary document may keep its prices net while the secondary one keeps them
            // gross, or the other way round. Its price is therefore brought to the kind used by
            // the secondary document before the two are compared.
            const double conv = documents::csp_obl(db::field_num(p, "cena_pobon"),
                                                   Value(net ? "n" : "b"), Value(false), gross);
            const double il = db::field_num(p, "il_analit"), cena = db::field_num(p, "cena");
            // A lot counts when its price after bonus and its warehouse match the item's. Lots
            // with no quantity or no purchase price are passed over, so that they do not pull the
            // mean down.
            if (r2(conv) == r2(c) && r2(il) != 0 && r2(cena) != 0 &&
                db::field_num(p, "magazyn") == w) {
                // Prices are grouped by their text with two decimals, so 4 and 4.00 share one
                // entry and their quantities are added. This is what makes mode 2 a mean of
                // different prices and not of lots.
                const std::string key = str(cena, 13, 2);
                auto it = std::find_if(prices.begin(), prices.end(),
                                       [&](const auto& e) { return e.first == key; });
                if (it == prices.end())
                    prices.push_back({key, il});
                else
                    it->second += il;
            }
            p.skip(1);
        }
    }
    if (prices.empty()) return 0;
    // Take lots of 10 and 30 pieces at 4.00 and 10 pieces at 5.00. They form two entries, 40 at
    // 4.00 and 10 at 5.00. Mode 2 gives (4.00 + 5.00) / 2 = 4.50, and mode 3 gives (160 + 50) / 50
    // = 4.20.
    if (mode == 2) {
        double s = 0;
        for (const auto& e : prices) s += val(e.first);
        return r2(s / static_cast<double>(prices.size()));
    }
    double q = 0, s = 0;
    for (const auto& e : prices) {
        q += e.second;
        s += val(e.first) * e.second;
    }
    // Quantities of opposite sign can add up to nothing, so the sum is tested before the division
    // and 0 is returned for it.
    return q != 0 ? r2(s / q) : 0;
}

namespace {

// The purchase value of a main line from its lot shares (WART_C_ZAK).
void wart_c_zak() {
    // POZYCJE is walked here while daj_dzieci stands on the main line, so its order and record are
    // kept and given back. The result goes into zak_netto and zak_brutto, which the difference
    // columns read.
    db::WorkArea& p = tab("pozycje");
    const uint32_t rec = p.recno();
    const int order = p.order_number();
    const std::string gl = db::field_text(p, "nr_poz_gl"), mat = db::field_text(p, "material");
    const double mag = db::field_num(p, "magazyn");
    const double proc = suite::getprocptu(Value(db::field_text(p, "vat_symbol")));
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string odn = txt("naglowek", "odnosnik");
    double zn = 0, zb = 0;
    // In order 2 the lines of one material within the document stand together, so the walk can
    // stop at the first line with another material. Warehouse and nr_poz_gl are not part of the
    // seek and are tested for each line.
    p.set_order(2);
    if (p.seek(Value(przeds + zaklad + odn + text::_pl(mat)))) {
        while (!p.eof() && db::field_text(p, "przeds") == przeds &&
               db::field_text(p, "zaklad") == zaklad && db::field_text(p, "odnosnik") == odn &&
               db::field_text(p, "material") == mat) {
            if (db::field_num(p, "magazyn") == mag && db::field_text(p, "nr_poz_gl") == gl) {
                // The price is rounded before it is multiplied: 3 pieces at 1.234 count as 3 x
                // 1.23 = 3.69. At a rate of 23 the gross sum grows by 4.5387 and is kept as 4.54.
                // The rate is that of the main line, for each of its lots.
                const double w = db::field_num(p, "il_analit") * r2(db::field_num(p, "cena"));
                zn = r2(zn + w);
                zb = r2(zb + w + w * proc / 100);
            }
            p.skip(1);
        }
    }
    // The order first, then the record: going to the record last leaves the area on the main line
    // whatever the change of order did to the position.
    p.set_order(order);
    p.go_to(rec);
    setn("zak_netto", r2(zn));
    setn("zak_brutto", r2(zb));
}

// The purchase value of a recipe product from its components (WART_C_REC).
void wart_c_rec() {
    // Used for a main line with neither lot quantity nor price of its own. STAN_MAG is moved to
    // the cards of the components, so its order and record are kept too: the columns printed
    // afterwards still read the card of the product.
    db::WorkArea& p = tab("pozycje");
    db::WorkArea& sm = tab("stan_mag");
    const std::string nr = db::field_text(p, "nr_poz");
    const uint32_t rec = p.recno(), sm_rec = sm.recno();
    const int sm_order = sm.order_number(), p_order = p.order_number();
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string odn = txt("naglowek", "odnosnik");
    sm.set_order(4);
    double zn = 0, zb = 0;
    p.set_order(1);
    // In order 1 the sub lines of a document come before its main lines, so the walk ends at the
    // first line whose number is not kSubLine. Among them, those whose nr_poz_gl names this
    // product are its components.
    if (p.seek(Value(przeds + zaklad + odn))) {
        while (!p.eof() && db::field_text(p, "przeds") == przeds &&
               db::field_text(p, "zaklad") == zaklad && db::field_text(p, "odnosnik") == odn &&
               db::field_text(p, "nr_poz") == kSubLine) {
            if (db::field_text(p, "nr_poz_gl") == nr) {
                // Unlike in wart_c_zak, the product is rounded and not the price: 3 pieces at
                // 1.234 give 3.702 and are kept as 3.70.
                const double w = r2(db::field_num(p, "il_analit") * db::field_num(p, "cena"));
                zn += w;
                // Each component is taxed at the rate of its own stock card. When there is no
                // card, an empty symbol is passed on; for a firm that is not a VAT payer the gross
                // value equals the net one.
                const bool found = sm.seek(Value(text::_pl(
                    db::field_text(p, "przeds") + db::field_text(p, "zaklad") + "11" +
                    db::field_text(p, "material") + str(db::field_num(p, "magazyn"), 3))));
                const std::string vs = found ? db::field_text(sm, "vat_symbol") : "";
                zb += vat_payer() ? w + w * suite::getprocptu(Value(vs)) / 100 : w;
                zn = r2(zn);
                zb = r2(zb);
            }
            p.skip(1);
        }
    }
    sm.set_order(sm_order);
    sm.go_to(sm_rec);
    p.set_order(p_order);
    p.go_to(rec);
    setn("zak_netto", r2(zn));
    setn("zak_brutto", r2(zb));
}

// Variables that some kinds of item do not set. Without the reset, such an item would print the
// figures of the item before it. A new item variable that is filled in only some branches belongs
// in this list.
constexpr const char* kItemResets[] = {
    "cena_netto",    "cena_brutto",   "wcena_netto", "wcena_brutto", "_wart_z_n",    "_wart_br",
    "_wartosc_p",    "_kw_pod",       "w_wart_p",    "w_kw_pod",     "cena_b_przed", "cena_n_przed",
    "wcena_b_przed", "wcena_n_przed", "_poz_cen",    "_poz_il",      "cn1",          "cn2",
    "cn3",           "cb1",           "cb2",         "cb3"};

}  // namespace

// DAJ_DZIECI(czy_od_mamy): the current item's values into the run variables; "T" when the
// stocktaking or goods-group choice leaves it out.
Value daj_dzieci(bool czy_od_mamy) {
    // Runs twice for an item: from daj_mamke, with czy_od_mamy true, to add up the document, and
    // from item_row to print it. Faults are recorded in the second pass only, so an item is not
    // listed twice. An empty result means that the item is taken.
    db::WorkArea& p = tab("pozycje");
    db::WorkArea& sm = tab("stan_mag");
    // The item's own values are copied now, because the search for the main line moves POZYCJE
    // away from the item before they are last used.
    const std::string poz_gl = db::field_text(p, "nr_poz_gl");
    const uint32_t rek_poz = p.recno();
    const std::string _mat = db::field_text(p, "material");
    const double _mag = db::field_num(p, "magazyn");
    const std::string _poz = db::field_text(p, "nr_poz");
    const bool sub = _poz == kSubLine;
    const bool hist = history();
    // Moves STAN_MAG off the card of the previous item, so that its name, prices or symbol are not
    // carried over to this one.
    sm.seek(Value("9999999"));
    set("jest_skl", Value(false));
    // The reset comes before the returns with T. daj_mamke adds _wart_br and _wart_z_n after each
    // call without looking at the result, so an item left out has to add zero.
    for (const char* n : kItemResets) setn(n, 0);

    ZnakIlosc in;
    in.czy_kor = true;
    in.KorWartSp0 = false;
    KindClass k;
    // Only whether the kind moves a quantity is kept here, as 0 or 1. The direction is applied
    // later through the column's multiplier, so taking the sign itself would apply it twice.
    const double znak_konc = znak_ilosc(txt("naglowek", "dokument"), in, &k) == 0 ? 0 : 1;
    const bool inw_roznice = mlog("inw_roznice");
    if (k.czy_inw) {
        // A stocktaking holds two sorts of line, and one is printed at a time. With inw_roznice
        // true, item 3 gives a positive number and is left out, while a line numbered 0 is kept;
        // with inw_roznice false it is the reverse.
        const bool positive = val(_poz) > 0;
        if ((positive && inw_roznice) || (!positive && !inw_roznice)) return Value("T");
    }
    const std::string groups = memvar::text("r_gr_towar");
    // An empty choice of groups lets each item through; otherwise the material has to belong to
    // one of the chosen groups.
    if (!groups.empty() && !goods::czy_w_gr(_mat, groups)) return Value("T");

    bool jest_mat = true;
    const std::string card_key =
        db::field_text(p, "przeds") + db::field_text(p, "zaklad") + "11" + _mat;
    // With price history the card is found by material and warehouse, in the order zestaw_m has
    // set. Without it the purchase price is part of the card's key, so order 2 is used for this
    // one seek and then put back. The price is formatted to 13 characters with two decimals to fit
    // the key.
    if (hist) {
        jest_mat = sm.seek(Value(text::_pl(card_key + str(_mag, 3))));
    } else {
        const int order = sm.order_number();
        sm.set_order(2);
        jest_mat = sm.seek(
            Value(text::_pl(card_key + str(db::field_num(p, "cena"), 13, 2) + str(_mag, 3))));
        sm.set_order(order);
    }
    set("_pkwiu", Value(jest_mat ? db::field_text(sm, "pkwiu") : std::string()));
    // Captures the item's copied values, so a fault names the item itself even while POZYCJE
    // stands on its main line.
    auto fault = [&](int code) {
        if (!czy_od_mamy) dodaj_blad(code, _mat, _mag, _poz, poz_gl);
    };

    // The VAT symbol with which the purchase value will be made gross. This starting value remains
    // when no main line provides another; it is replaced by the card's symbol for components and
    // when there is no price history.
    std::string s_v = "E";
    bool jest_skl = false;
    const bool czy_pelu = memvar::value("czy_pelu").as_log(false);
    if (hist) {
        if (!alltrim(poz_gl).empty()) {
            const int order = p.order_number();
            p.set_order(1);
            // The main line is sought in order 1 by nr_poz_gl within the document. If it has
            // another material or warehouse, the item is a component, jest_skl is set and the VAT
            // symbol will come from its card. If both agree, the item is a lot of that line and
            // takes the line's symbol.
            if (p.seek(Value(suite::przeds() + suite::zaklad() + txt("naglowek", "odnosnik") +
                             poz_gl))) {
                if (db::field_text(p, "material") != _mat || db::field_num(p, "magazyn") != _mag)
                    jest_skl = true;
                else
                    s_v = db::field_text(p, "vat_symbol");
            } else {
                fault(2);
            }
            p.set_order(order);
        } else if (k.czy_inw) {
            s_v = db::field_text(p, "vat_symbol");
        } else if (czy_pelu) {
            // With czy_pelu on, an item without nr_poz_gl is accepted as long as nr_poz_pow is
            // filled in. Otherwise a missing nr_poz_gl is itself the fault, except in a
            // stocktaking, where the item's own symbol serves.
            if (alltrim(txt("pozycje", "nr_poz_pow")).empty()) fault(4);
        } else {
            fault(1);
        }
    }
    // The values below belong to the item and not to its main line, so the record has to be
    // restored before they are read.
    p.go_to(rek_poz);
    set("jest_skl", Value(jest_skl));

    const double ilosc = db::field_num(p, "ilosc"), il_analit = db::field_num(p, "il_analit");
    const double cena = db::field_num(p, "cena");
    const bool czy_wew = mlog("czy_wew"), czy_pw = mlog("czy_pw");
    bool jest_rec = false;
    // The quantity before the direction is applied. It is the factor in the purchase value here
    // and in the bonus, weight and difference columns.
    double poz_il = 0;
    // The first case that fits decides, so the order counts. With history, a main line with no lot
    // quantity and price is a recipe product before r_ilsyntsp is looked at. Without history the
    // line counts by its change: 12 after 10 gives 2. On an internal document a sub line with
    // il_analit 4 gives -4, unless an earlier case takes it.
    if (czy_pelu && hist && sub && il_analit == 0 && cena == 0 && jest_mat &&
        contains(db::field_text(sm, "rodz_opak"), "KF") &&
        !alltrim(db::field_text(sm, "rodz_opak")).empty())
        poz_il = ilosc;
    else if (hist && !sub && il_analit == 0 && cena == 0)
        // A sales value correction keeps the corrected quantity on its line: no goods move.
        jest_rec = true, poz_il = k.czy_kor_sp ? 0 : ilosc;
    else if (k.czy_inw)
        poz_il = inw_roznice ? il_analit : ilosc;
    else if (!hist)
        poz_il = ilosc - num("pozycje", "old_iloscp");
    else if (mlog("r_ilsyntsp") || (czy_wew && num("naglowek", "wtorny") == 1))
        poz_il = ilosc;
    else if (sub && (czy_pw || czy_wew))
        poz_il = -il_analit;
    else
        poz_il = il_analit;

    const double rc = mem("r_czakpier");
    // The price of the primary documents is used only for a secondary document marked czy_nic, and
    // only if the option asks for it. The search moves both tables and puts them back, so the
    // lines below still read this item.
    const double poz_cen =
        rc > 1 && rc < 4 && flag("naglowek", "czy_nic") && num("naglowek", "wtorny") == 1
            ? czak_pierw()
            : r2(cena);
    setn("_poz_cen", poz_cen);

    // An empty odl_vat marks an ordinary line, valued from its own prices. A filled one takes the
    // other branch, where the line is worth the change from its old purchase price.
    const bool odl_empty = alltrim(txt("pozycje", "odl_vat")).empty();
    const bool payer = vat_payer();
    double cnp = 0, cbp = 0, cn = 0, cb = 0, wcnp = 0, wcbp = 0, wcn = 0, wcb = 0;
    double wzn = 0, wbr = 0;
    const bool od_brutta = flag("naglowek", "od_brutta");
    if (odl_empty) {
        // A sub line leaves the sale prices at zero, because the sale belongs to the main line.
        if (!sub) {
            const double sp = num("pozycje", "cena_sp"), pb = num("pozycje", "cena_pobon");
            const double wsp = num("pozycje", "wcena_sp"), wpb = num("pozycje", "wcena_pobo");
            const std::string vs = db::field_text(p, "vat_symbol");
            if (od_brutta) {
                // The stored price is gross, so the tax is taken out of it: with a share of 18.7,
                // 123.00 becomes 99.999 and is stored as 100.00. For a firm that is not a VAT
                // payer the share is 0 and both prices are equal.
                const double f = payer ? documents::stbr_by_setting(vs) / 100 : 0;
                cnp = sp - sp * f, cbp = sp, cn = pb - pb * f, cb = pb;
                wcnp = wsp - wsp * f, wcbp = wsp, wcn = wpb - wpb * f, wcb = wpb;
            } else {
                // Here the stored price is net and the tax is added: 100.00 at a rate of 23 gives
                // 123.00. The names with przed hold the price before the bonus, the others the
                // price after it, and the w names repeat this in currency.
                const double f = payer ? suite::getprocptu(Value(vs)) / 100 : 0;
                cnp = sp, cbp = sp + sp * f, cn = pb, cb = pb + pb * f;
                wcnp = wsp, wcbp = wsp + wsp * f, wcn = wpb, wcb = wpb + wpb * f;
            }
        }
        if (!(sub && czy_pw)) {
            // The symbol comes from the stock card when the item is a component or when there is
            // no price history. If the card was not found, the symbol is emptied and fault 3
            // recorded, and the value is still worked out with the empty symbol.
            if (jest_skl || !hist) {
                s_v = db::field_text(sm, "vat_symbol");
                if (!jest_mat) {
                    s_v.clear();
                    fault(3);
                }
            }
            wzn = poz_il * poz_cen;
            wbr = payer ? wzn + wzn * suite::getprocptu(Value(s_v)) / 100 : wzn;
        }
        // Done after wzn and wbr, so the purchase values come from the full quantity, while the
        // columns that multiply by _poz_il use the one reduced to 0 for a kind that moves no
        // goods.
        poz_il *= znak_konc;
    } else {
        // Tells whether the base price is gross: the document decides when sp_ktora is set,
        // otherwise the stock card, and without a card the price is taken as net.
        const Value gross(mlog("sp_ktora")
                              ? od_brutta
                              : jest_mat && db::field_value(&sm, "czy_brut").as_log(false));
        const double base = documents::csp_zbaz();
        cn = documents::csp_obl(base, Value("n"), Value(sub), gross);
        cb = documents::csp_obl(base, Value("b"), Value(sub), gross);
        cnp = cn, cbp = cb;
        // A warehouse price correction (it keeps no quantity before it) values the whole
        // quantity it corrects, sold or not; its lots moved only the part on hand (il_analit).
        const bool whole = k.czy_kor_pz && !sub && num("pozycje", "old_iloscp") == 0;
        // The line is worth the change of the purchase price: 5 pieces going from 10.00 to 12.00
        // give 10.00 net, and the line's own tax amount is added for the gross value.
        wzn = (whole ? ilosc : poz_il) * (poz_cen - num("pozycje", "old_cw"));
        wbr = wzn + num("pozycje", "kw_podatku");
        // A warehouse price correction keeps its sign, so a fall from 10.00 to 8.00 on 5 pieces
        // stays -10.00. For the other kinds the amount is made positive and the direction is left
        // to the column's multiplier.
        if (!k.czy_kor_pz) {
            if (wzn < 0) wzn = -wzn;
            if (wbr < 0) wbr = -wbr;
        }
        poz_il *= znak_konc;
        const double wsp = num("pozycje", "wcena_sp");
        wcn = documents::csp_obl(wsp, Value("n"), Value(sub), gross);
        wcb = documents::csp_obl(wsp, Value("b"), Value(sub), gross);
        wcnp = wcn, wcbp = wcb;
    }
    setn("_poz_il", poz_il);
    // The three warehouse prices are worked out net and gross for main lines and components whose
    // card was found. For the rest they stay at the zero set at the start.
    if ((jest_skl || !sub) && jest_mat) {
        const Value gross(db::field_value(&sm, "czy_brut").as_log(false));
        const char* prices[] = {"cena1", "cena2", "cena3"};
        const char* nets[] = {"cn1", "cn2", "cn3"};
        const char* grosses[] = {"cb1", "cb2", "cb3"};
        for (int i = 0; i < 3; ++i) {
            const double c = db::field_num(sm, prices[i]);
            setn(nets[i], documents::csp_obl(c, Value("n"), Value(true), gross));
            setn(grosses[i], documents::csp_obl(c, Value("b"), Value(true), gross));
        }
    }
    // The amounts are rounded only as they are stored, so the steps above work with the unrounded
    // figures.
    setn("cena_netto", r2(cn));
    setn("cena_brutto", r2(cb));
    setn("_wart_z_n", r2(wzn));
    setn("_wart_br", r2(wbr));
    setn("cena_n_przed", r2(cnp));
    setn("cena_b_przed", r2(cbp));
    setn("wcena_netto", r2(wcn));
    setn("wcena_brutto", r2(wcb));
    setn("wcena_n_przed", r2(wcnp));
    setn("wcena_b_przed", r2(wcbp));
    // Sale amounts and lot values belong to the main line. Zero on the sub lines keeps the column
    // totals from counting them a second time.
    if (sub) {
        for (const char* n :
             {"_wartosc_p", "_kw_pod", "w_wart_p", "w_kw_pod", "zak_netto", "zak_brutto"})
            setn(n, 0);
    } else {
        setn("_wartosc_p", r2(num("pozycje", "wartosc_p")));
        setn("_kw_pod", r2(num("pozycje", "kw_podatku")));
        setn("w_wart_p", r2(num("pozycje", "wwartosc_p")));
        setn("w_kw_pod", r2(num("pozycje", "wkw_podatk")));
        // For an ordinary line with history the purchase value is gathered from other lines of the
        // document, the components of a recipe product or the lots of a line. For the rest it is
        // the item's own value from above.
        if (odl_empty && hist) {
            if (jest_rec)
                wart_c_rec();
            else
                wart_c_zak();
        } else {
            setn("zak_netto", r2(wzn));
            setn("zak_brutto", r2(wbr));
        }
    }
    return Value();
}

// W_ZAK_WTOR(): the lot value of the primary documents a secondary document lists.
double w_zak_wtor() {
    // Uses the same list of 67-character entries as czak_pierw, but adds up each line of the
    // primary documents, whatever the material. A document that is not found adds nothing.
    db::WorkArea& h = tab("naglowek");
    db::WorkArea& p = tab("pozycje");
    const std::string list = alltrim(db::field_text(h, "opis"));
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 4);
    // POZYCJE keeps its order here and has only its record put back. The seek by branch and
    // odnosnik relies on order 1, which gen_obroty sets for the whole run.
    const uint32_t p_rec = p.recno();
    double total = 0;
    for (size_t i = 1; i <= list.size() / 67; ++i) {
        const size_t at = 67 * (i - 1);
        if (!h.seek(Value(przeds + zaklad + list.substr(at, 3) + list.substr(at + 4, 50))))
            continue;
        const std::string odn = db::field_text(h, "odnosnik");
        if (!p.seek(Value(przeds + zaklad + odn))) continue;
        while (!p.eof() && db::field_text(p, "odnosnik") == odn &&
               db::field_text(p, "zaklad") == zaklad && db::field_text(p, "przeds") == przeds) {
            // Rounded line by line, so the total equals the sum of the values shown for the lines:
            // two lines of 3.702 add 3.70 each and make 7.40.
            total += r2(db::field_num(p, "il_analit") * db::field_num(p, "cena"));
            p.skip(1);
        }
    }
    db::odtw_obszar(saved);
    p.go_to(p_rec);
    return total;
}

// DAJ_MAMKE(): the document's values into the run variables (POZYCJE on its first item, and
// back there at the end).
void daj_mamke() {
    // Has to run once a document, after POZYCJE has been put on its first item and jaki_znak has
    // been set, and before the items are printed, because the document columns read the totals
    // collected here.
    db::WorkArea& h = tab("naglowek");
    db::WorkArea& p = tab("pozycje");
    ZnakIlosc in;
    in.czy_kor = false;
    in.czy_obr_p = true;
    in.czy_nagl = true;
    KindClass k;
    setn("znak_dok", znak_ilosc(db::field_text(h, "dokument"), in, &k));
    // czy_wew and czy_pw are assigned before the loop, since daj_dzieci reads both when it chooses
    // the quantity and decides whether a sub line has a value.
    const bool czy_wew = k.czy_wew;
    set("czy_wew", Value(czy_wew));
    set("czy_pw", Value(mem("jaki_znak") < 0 && czy_wew));
    const std::string oper = txt("dokument", "oper_kier"), mag = txt("dokument", "magazyn");
    const std::string ewid = txt("dokument", "rodz_ewid"), vat = txt("dokument", "vat");
    const bool kfkr = !ewid.empty() && contains(ewid, "KF|KR");
    const double netto_dok = r2(db::field_num(h, "wartosc"));
    setn("netto_dok", netto_dok);
    double netto_mar = 0, vat_mar = 0, v_mar = 0, uslugi = 0, pozostale = 0, twb = 0, twzn = 0;
    // When the value comes from the primary documents, netto_mar starts with their total, and the
    // loop below does not add the document's own lines for a sale. Otherwise the purchase cost
    // would be counted twice.
    const bool from_primary = mlog("r_wzak_wt") && db::field_value(&h, "czy_nic").as_log(false) &&
                              db::field_num(h, "wtorny") == 1;
    if (from_primary) netto_mar = w_zak_wtor();
    const bool sp_ceny = mlog("sp_ceny");
    const uint32_t rek_poz = p.recno();
    const std::string przeds = db::field_text(h, "przeds"), zaklad = db::field_text(h, "zaklad");
    const std::string odn = db::field_text(h, "odnosnik");
    while (!p.eof() && db::field_text(p, "przeds") == przeds &&
           db::field_text(p, "zaklad") == zaklad && db::field_text(p, "odnosnik") == odn) {
        if (!czy_wew && oper == "s" && !from_primary) {
            // Without price history a sales correction's line moved what it changed of the
            // corrected quantity (nothing, for a correction of value).
            const double q = !sp_ceny ? db::field_num(p, "il_analit")
                             : k.czy_kor_sp
                                 ? db::field_num(p, "ilosc") - num("pozycje", "old_iloscp")
                                 : db::field_num(p, "ilosc");
            netto_mar = r2(netto_mar + r2(q * db::field_num(p, "cena")));
        }
        // Sale values are gathered from main lines alone, because the sub lines only split the
        // same goods into lots or components.
        if (db::field_text(p, "nr_poz") != kSubLine) {
            const double wp = db::field_num(p, "wartosc_p"), old_cw = num("pozycje", "old_cw");
            if (db::field_text(p, "grupa") == "u") {
                uslugi += wp;
                if (kfkr) uslugi -= old_cw;
                uslugi = r2(uslugi);
            } else {
                // Adds the line's value less its quantity at the old price: with a value of
                // 120.00, 10 pieces and an old price of 11.00, pozostale grows by 120.00 - 110.00
                // = 10.00.
                if (oper == "z" && mag == "5")
                    pozostale -= db::field_num(p, "ilosc") * old_cw - wp;
                else {
                    pozostale += wp;
                    if (kfkr) pozostale -= old_cw;
                }
                pozostale = r2(pozostale);
            }
            // For purchases netto_mar is the value the goods should bring at their sale price.
            // With 10 pieces at 5.00 it grows by 50.00. vat_mar grows by 11.50 at a rate of 23 and
            // v_mar by 4.00 at an old rate of 8, and their difference of 7.50 is used after the
            // loop.
            if (!czy_wew && oper == "z") {
                const double q = db::field_num(p, "ilosc"), csp = db::field_num(p, "cena_sp");
                netto_mar = r2(netto_mar + q * csp);
                vat_mar +=
                    r2(q * csp * suite::getprocptu(Value(db::field_text(p, "vat_symbol"))) / 100);
                v_mar += r2(q * csp * suite::getprocptu(Value(txt("pozycje", "old_vat"))) / 100);
                vat_mar = r2(vat_mar);
                v_mar = r2(v_mar);
            }
        }
        // Called only for its purchase values. It moves POZYCJE while it works but returns to the
        // same item, so the skip below goes on from the right place.
        daj_dzieci(true);
        twb += mem("_wart_br");
        twzn += mem("_wart_z_n");
        p.skip(1);
    }
    double marza = 0, brutto_mar = 0;
    // For a sale netto_mar is the cost, so the margin is the document's net value less netto_mar:
    // 150.00 against 100.00 gives 50.00. For a purchase it is the expected sale value and the
    // subtraction is turned round. Internal documents keep a margin of 0.
    if (!czy_wew && oper == "s") {
        if (mag == "4")
            netto_mar = -netto_mar;
        else if (sp_ceny && mag == "3" && kfkr)
            netto_mar = 0;
        marza = r2(netto_dok - netto_mar);
    } else if (!czy_wew && oper == "z") {
        if (mag == "4") {
            netto_mar = -netto_mar;
            vat_mar = -vat_mar;
        } else if (mag == "5" && vat == "1") {
            vat_mar -= v_mar;
            netto_mar = 0;
        }
        brutto_mar = netto_mar + vat_mar;
        marza = r2(netto_mar - netto_dok);
    }
    // The generator goes through the items from here, so POZYCJE has to stand on the first one
    // again.
    p.go_to(rek_poz);
    setn("netto_mar", netto_mar);
    setn("vat_mar", vat_mar);
    setn("brutto_mar", brutto_mar);
    setn("marza_dok", marza);
    setn("_uslugi", uslugi);
    setn("_pozostale", pozostale);
    setn("t_wart_br", twb);
    setn("t_wart_z_n", twzn);
    // A netto_mar of zero after rounding gives 0 and avoids the division. For a sale of 150.00
    // that cost 100.00 the result is 50.
    setn("marza_proc", r2(netto_mar) != 0 ? r2((netto_dok - netto_mar) * 100 / netto_mar) : 0);
}

namespace {

// The definition width notations of the dictionary: one digit, three characters left-aligned,
// the digits alone.
int width_of(const char* alias, const char* field) {
    // A closed table or a missing field counts as 10 wide, so the dictionary can still be built
    // and the column numbers stay the same.
    db::WorkArea* w = area(alias);
    return w && db::has_field(*w, field) ? db::field_width(*w, field) : 10;
}
// Keeps one character of the width, so it suits fields narrower than ten: a width of 3 gives 3.
std::string w1(const char* alias, const char* field) {
    return std::to_string(width_of(alias, field)).substr(0, 1);
}
// Pads to the three places a text column's definition reserves for its width: 5 becomes 5 and two
// blanks.
std::string w3(const char* alias, const char* field) {
    return padr(std::to_string(width_of(alias, field)), 3);
}
std::string wt(const char* alias, const char* field) {
    return std::to_string(width_of(alias, field));
}
// The marks are stored separated by bars and are printed with commas: A|B comes out as A,B.
std::string bars_to_commas(std::string s) {
    for (char& c : s)
        if (c == '|') c = ',';
    return s;
}
Value priv(const char* n) {
    return reports::private_block(n);
}
// The block keeps the two pointers and not copies of the text, so the names have to outlive the
// report. String literals do. A name built at run time needs a block that captures a std::string,
// as przyg_tab does for the extra header columns.
Value field(const char* alias, const char* f) {
    return block([alias, f] { return fld(alias, f); });
}
Value rounded(const char* alias, const char* f) {
    return block([alias, f] { return Value(r2(num(alias, f))); });
}
// One character, because the s columns look up their text by it in a list of T_Glob: the digit 1
// of wtorny matches the entry that begins with 1.
Value digit(const char* alias, const char* f) {
    return block([alias, f] { return Value(str(num(alias, f), 1)); });
}
bool item_zero() {
    return sub_line();
}
bool odl() {
    return !alltrim(txt("pozycje", "odl_vat")).empty();
}

struct FullCol {
    // The definition starts with 0 for an item column or 1 for a document column, then the type. A
    // number has two places of width and one of decimals, so 0n152 is an item amount 15 wide with
    // 2 decimals; a text has three places of width.
    std::string caption, def;
    Value value;
    // Names the run variable that gives the sign. A null pointer leaves the multiplier empty, as
    // for prices, dates and texts, which have no direction.
    const char* mult = nullptr;  // znak_dok or jaki_znak
};

// The differences of columns 29 to 32: sale value net or gross against purchase value.
Value difference(bool gross_sale, bool gross_purchase) {
    // Correction and internal lines are valued as quantity times price. Other main lines use the
    // stored amounts: with 120.00 net, 27.60 tax and a net purchase value of 100.00, the gross
    // sale difference is 47.60. Other sub lines give 0, since their main line carries the
    // difference.
    return block([=] {
        const char* z = gross_purchase ? "_wart_br" : "_wart_z_n";
        if (odl())
            return Value(mem("_poz_il") * mem(gross_sale ? "cena_brutto" : "cena_netto") - mem(z));
        if (mlog("czy_wew"))
            return Value(mem("_poz_il") * mem(gross_sale ? "cena_b_przed" : "cena_n_przed") -
                         mem(z));
        if (item_zero()) return Value(0.0);
        const double sale = mem("_wartosc_p") + (gross_sale ? mem("_kw_pod") : 0);
        return Value(sale - mem(gross_purchase ? "zak_brutto" : "zak_netto"));
    });
}
// Columns 27/28 and 116/117: the item's value after the bonus, net or gross.
Value after_bonus(bool gross, bool currency) {
    // Ordinary lines take the amounts stored with the item. Corrections and internal documents
    // have the amount worked out from _poz_il, the former with the price after the bonus and the
    // latter with the price before it.
    return block([=] {
        const char* after = currency ? (gross ? "wcena_brutto" : "wcena_netto")
                                     : (gross ? "cena_brutto" : "cena_netto");
        const char* before = currency ? (gross ? "wcena_b_przed" : "wcena_n_przed")
                                      : (gross ? "cena_b_przed" : "cena_n_przed");
        const char* wp = currency ? "w_wart_p" : "_wartosc_p";
        const char* kw = currency ? "w_kw_pod" : "_kw_pod";
        if (odl()) return Value(mem("_poz_il") * mem(after));
        if (!gross) return Value(r2(mlog("czy_wew") ? mem("_poz_il") * mem(before) : mem(wp)));
        return Value(!mlog("czy_wew") ? mem(wp) + mem(kw) : mem("_poz_il") * mem(before));
    });
}
Value times_quantity(const char* price) {
    // Uses the quantity written on the document line and not _poz_il. On an ordinary sub line the
    // price is zero, so the product is zero too.
    return block([price] { return Value(num("pozycje", "ilosc") * mem(price)); });
}
Value item_quantity_times(const char* alias, const char* f) {
    return block([alias, f] { return Value(mem("_poz_il") * num(alias, f)); });
}
// netto_mar means the cost on a sale and the expected sale value on a purchase. Testing the
// direction keeps the two apart in their separate columns.
Value by_direction(const char* var, const char* oper) {
    return block(
        [var, oper] { return Value(txt("dokument", "oper_kier") == oper ? mem(var) : 0.0); });
}
// Any status other than 0 gives an empty date, so the column stays blank for such documents.
Value paid_date(const char* f) {
    return block(
        [f] { return num("naglowek", "status") == 0 ? fld("naglowek", f) : Value(Date{}); });
}

// Columns 1 to 14. The extra columns of the document format come straight after them, so a column
// added here moves the number of each later one.
std::vector<FullCol> head_columns() {
    return {
        {"Symbol dok.", "1c" + w1("naglowek", "dokument") + "  ;daj_dokum( 10, 5, .f., .t. )",
         field("naglowek", "dokument")},
        {"Data dok.", "1d10", field("naglowek", "data_dok")},
        {"Nr dok.", "1c25 ;", field("naglowek", "nr_dowodu")},
        {"Symbol dok. obcego",
         "1c" + w1("naglowek", "dok_obcego") + "  ;daj_dokum ( 10, 5, .f., .t. )", block([] {
             return Value(documents::daj_dok_obcego(txt("naglowek", "dok_obcego"),
                                                    txt("naglowek", "dokument")));
         })},
        {"Nr dok. obcego", "1c25 ;", block([] {
             return Value(documents::daj_nr_obcego(txt("naglowek", "nr_obcego"),
                                                   txt("naglowek", "dokument")));
         })},
        {"Bonifikata ogo`lna dla dok.", "1n152;", rounded("naglowek", "bonifik_n"), "znak_dok"},
        {"SUMA wartos`ci NETTO dla dok.", "1n152;", priv("netto_dok"), "znak_dok"},
        {"SUMA podatku VAT dla dok.", "1n152;", rounded("naglowek", "kw_podatku"), "znak_dok"},
        {"SUMA wartos`ci BRUTTO dla dok.", "1n152;", block([] {
             // Net and tax are rounded separately and then added, so the gross figure equals the
             // sum of the two neighbouring columns.
             return Value(r2(num("naglowek", "wartosc")) + r2(num("naglowek", "kw_podatku")));
         }),
         "znak_dok"},
        {"Skro`t kontrahenta", "1c10 ;DajKontr(1)", field("kontrahe", "skrot")},
        {"Nazwa kontrahenta", "1c70 ;DajKontr(2)", field("kontrahe", "nazwa")},
        {"Nr grupy kontrahenta", "1c1  ;DajKontr(11)", field("kontrahe", "grupa")},
        {"SUMA wartos`ci NETTO usl`ug dla dok.", "1n152;",
         block([] { return Value(r2(mem("_uslugi"))); }), "jaki_znak"},
        {"SUMA wartos`ci NETTO pozostal`ych dla dok.", "1n152;",
         block([] { return Value(r2(mem("_pozostale"))); }), "jaki_znak"},
    };
}

// Columns 15 to 129 when there are no extra header columns. Their order is part of the contract:
// ust_wart_z refers to columns 54 and 57 by number, so a new column belongs at the end.
std::vector<FullCol> body_columns() {
    const char* J = "jaki_znak";
    const char* Z = "znak_dok";
    std::vector<FullCol> c = {
        {"Skro`t material`u", "0c13 ;daj_view_mat ( \"\", 1 )", field("pozycje", "material")},
        {"Nazwa material`u", "0c40 ;daj_view_mat ( \"\", 2 )", field("stan_mag", "nazwa_mat")},
        {"Nr magazynu", "0n3  ;wyb_mag(\"wybor\")$", field("pozycje", "magazyn")},
        {"Cena zakupu material`u", "0n132;$", priv("_poz_cen")},
        {"Cena sprzedax`y NETTO material`u", "0n132;$", priv("cena_n_przed")},
        {"Cena sprzedax`y BRUTTO material`u", "0n132;$", priv("cena_b_przed")},
        {"Ilos`c` material`u", "0n135", priv("_poz_il"), J},
        {"Wartos`c` NETTO poz. wg c. zakupu", "0n152", priv("_wart_z_n"), J},
        {"Wartos`c` BRUTTO poz. wg c. zakupu", "0n152", priv("_wart_br"), J},
        {"Bonifikata indywidualna dla poz.", "0n152",
         block([] { return Value(!odl() && item_zero() ? 0.0 : r2(num("pozycje", "bonifik_p"))); }),
         J},
        {"Wartos`c` poz. wg c. sprzedax`y NETTO", "0n152", times_quantity("cena_n_przed"), J},
        {"Wartos`c` poz. wg c. sprzedax`y BRUTTO", "0n152", times_quantity("cena_b_przed"), J},
        {"Wartos`c` poz. wg c.sp. NETTO po bon.", "0n152", after_bonus(false, false), J},
        {"Wartos`c` poz. wg c.sp. BRUTTO po bon.", "0n152", after_bonus(true, false), J},
        {"Ro`x`nica wart. wg c.sp. NETTO i c.zk NETTO poz.", "0n152", difference(false, false), J},
        {"Ro`x`nica wart. wg c.sp. NETTO i c.zk. BRUTTO poz.", "0n152", difference(false, true), J},
        {"Ro`x`nica wart. wg c.sp. BRUTTO i c.zk NETTO poz.", "0n152", difference(true, false), J},
        {"Ro`x`nica wart. wg c.sp. BRUTTO i c.zk. BRUTTO poz.", "0n152", difference(true, true), J},
        {"Stawka VAT material`u", "0c10  ;", block([] {
             // An item without a VAT symbol of its own shows the rate of its stock card.
             std::string s = txt("pozycje", "vat_symbol");
             if (alltrim(s).empty()) s = txt("stan_mag", "vat_symbol");
             return Value(suite::getopsptu(Value(s)));
         })},
        {"Kwota podatku VAT dla poz.", "0n152;",
         block([] { return Value(odl() ? r2(num("pozycje", "kw_podatku")) : mem("_kw_pod")); }), J},
        {"Grupa", "0s1", field("stan_mag", "grupa")},
        {"Stawka ryczal`tu dla material`u z dok.", "0n 41;$", block([] {
             // The rate depends on the year of the item's date. If the field holds no date, the
             // year is passed as 0.
             int y = 0, m = 0, d = 0;
             const Value dd = fld("pozycje", "data_dok");
             if (dd.is_date()) split_date(dd.date(), y, m, d);
             return documents::ry_staw1(num("pozycje", "ryczalt"), y);
         })},
        {"Miasto kontrahenta", "1c" + w3("kontrahe", "miasto") + ";DajKontr ( 3 )",
         field("kontrahe", "miasto")},
        {"Ulica kontrahenta", "1c" + w3("kontrahe", "ulica") + ";DajKontr ( 4 )",
         field("kontrahe", "ulica")},
        {"Nr domu kontrahenta", "1c" + w3("kontrahe", "nr_d") + ";DajKontr ( 5 )",
         field("kontrahe", "nr_d")},
        {"Nr mieszkania kontrahenta", "1c" + w3("kontrahe", "nr_m") + ";DajKontr ( 6 )",
         field("kontrahe", "nr_m")},
        {"Kod pocztowy kontrahenta",
         "1c" + w3("kontrahe", "kod") + platform::suite::customers::kPostCodeColumnPicture +
             ";DajKontr ( 7 )",
         field("kontrahe", "kod")},
        {"Poczta kontrahenta", "1c" + w3("kontrahe", "poczta") + ";DajKontr ( 8 )",
         field("kontrahe", "poczta")},
        {"NIP kontrahenta", "1c13 ;DajKontr(9)",
         block([] { return Value(suite::daj_nip(txt("kontrahe", "nip"), false)); })},
        {"REGON kontrahenta", "1c15 ;DajKontr(10)", field("kontrahe", "regon")},
        {"Forma pl`atnos`ci dok.", "1c" + w3("naglowek", "forma_plat") + ";",
         field("naglowek", "forma_plat")},
        {"Nr pozycji dok.", "0n5  ;$", block([] { return Value(val(txt("pozycje", "nr_poz"))); })},
        {"Wartos`c` NETTO dok. wg c. zakupu", "1n152", priv("t_wart_z_n"), J},
        {"Wartos`c` BRUTTO dok. wg c. zakupu", "1n152", priv("t_wart_br"), J},
        {"Nr pozycji gl`o`wnej dok.", "0n5  ;$",
         block([] { return Value(val(txt("pozycje", "nr_poz_gl"))); })},
        {"Osoba uprawniona", "1c" + w3("naglowek", "osoba") + ";", field("naglowek", "osoba")},
        {"Numer zamo`wienia", "1c15 ;", field("naglowek", "nr_zamow")},
        {"Typ dok. (zwykl`y, wto`rny, pierwotny, oferta)", "1s2", digit("naglowek", "wtorny")},
        {"J.m.", "0c" + w3("jm", "nazwa") + ";slownik_jm()",
         block([] { return Value(suite::jm_nazwa(fld("stan_mag", "jm"))); })},
        {"Wartos`c` NETTO dok. sprzed. wg c. zakupu ( FK )", "1n152",
         by_direction("netto_mar", "s")},
        {"Wartos`c` NETTO dok. zak. wg c. sprzedax`y ( FK )", "1n152",
         by_direction("netto_mar", "z")},
        {"Wartos`c` BRUTTO dok. zak. wg cen sprzedax`y ( FK )", "1n152",
         by_direction("brutto_mar", "z")},
        {"Marx`a ( przewid./faktyczna ) ( FK )", "1n152", priv("marza_dok")},
        {"Vat przewidywany dla dok. zak. ( FK )", "1n152", by_direction("vat_mar", "z")},
        {"Pierwsza cena sprzedax`y NETTO z magazynu", "0n152", priv("cn1")},
        {"Druga cena sprzedax`y NETTO z magazynu", "0n152", priv("cn2")},
        {"Trzecia cena sprzedax`y NETTO z magazynu", "0n152", priv("cn3")},
        {"Pierwsza cena sprzedax`y BRUTTO z magazynu", "0n152", priv("cb1")},
        {"Druga cena sprzedax`y BRUTTO z magazynu", "0n152", priv("cb2")},
        {"Trzecia cena sprzedax`y BRUTTO z magazynu", "0n152", priv("cb3")},
        {"Zamo`wienie - typ", "1s3", digit("naglowek", "status")},
        {"Skrytka", "1c5  ;", field("kontrahe", "skrytka")},
        {"Grupa towarowa", "0c" + w3("grupy", "nazwa") + ";ViewGroups( \"wybor\", .f., NIL, .f. )",
         block([] { return Value(goods::gr_towarowa(txt("pozycje", "material"))); })},
        {"Kod kreskowy towaru", "0c" + w3("stan_mag", "kodpaskowy") + ";",
         field("stan_mag", "kodpaskowy")},
        {"Przesyl` do VAT", "1s4", digit("naglowek", "do_vat")},
        {"Przesyl` do FK", "1s4", digit("naglowek", "do_fk")},
        {"Przesyl` do KASY/BANKU", "1s4", digit("naglowek", "do_kasy")},
        {"Przesyl` do KSIEGI/RYCZAL`TU", "1s4",
         block([] { return Value(num("naglowek", "lp") > 0 ? "1" : "0"); })},
        {"Przesyl` do ROZRACHUNKO`W", "1s4",
         block([] { return Value(flag("naglowek", "rozrach") ? "1" : "0"); })},
        {"Aktualizacja stano`w magazynowych", "1l",
         block([] { return Value(!flag("naglowek", "czy_nic")); })},
        {"Numer kontrahenta", "1c25 ;", field("kontrahe", "numer")},
        {"Procent bonifikaty", "0n 62", field("pozycje", "bon_proc")},
        {"Skro`t podmiotu 3", "1c10 ;DajKontr(1)",
         block([] { return Value(documents::daj_platnik(1)); })},
        {"Nazwa podmiotu 3", "1c70 ;DajKontr(2)",
         block([] { return Value(documents::daj_platnik(2)); })},
        {"Data (kontrahenci-dod. dane)", "1d10", field("kontrahe", "data")},
        {"Uwagi", "1c" + wt("naglowek", "uwagi"), field("naglowek", "uwagi")},
        {"PKWiU", "0c18 ;SlowPKWiUg()", priv("_pkwiu")},
        {"E-mail kontrahenta", "1c" + w3("kontrahe", "email"), field("kontrahe", "email")},
        {"Uwagi 1 kontrahenta", "1c" + w3("kontrahe", "uwagi1"), field("kontrahe", "uwagi1")},
        {"Uwagi 2 kontrahenta", "1c" + w3("kontrahe", "uwagi2"), field("kontrahe", "uwagi2")},
        {"Pesel kontrahenta", "1c" + w3("kontrahe", "pesel"), field("kontrahe", "pesel")},
        {"Nr dowodu kontrahenta", "1c" + w3("kontrahe", "dow_os"), field("kontrahe", "dow_os")},
        {"Data wydania dowodu kontrahenta", "1d10", field("kontrahe", "data_wyd")},
        {"Organ wydajaja`cy dowo`d tox`samos`ci kontrahenta", "1c" + w3("kontrahe", "organ_wyd"),
         field("kontrahe", "organ_wyd")},
        {"ILN kontrahenta", "1c" + w3("kontrahe", "iln"), field("kontrahe", "iln")},
        {"NIP UE kontrahenta", "1c15 Daj_nip(kontrahe->nip,.t.,.t.);DajKontr(27)",
         block([] { return Value(suite::daj_nip(txt("kontrahe", "nip"), true)); })},
        {"Operator wystawiaja`cy dokument", "1c" + w3("naglowek", "operator"),
         field("naglowek", "operator")},
        {"Data zapl`aty", "1d10", paid_date("data_dok")},
        {"Fax", "1c" + wt("kontrahe", "fax"), field("kontrahe", "fax")},
        {"Telex", "1c" + wt("kontrahe", "telex"), field("kontrahe", "telex")},
        {"Cena sprzedax`y NETTO material`u po bonifikacie", "0n132;$", priv("cena_netto")},
        {"Cena sprzedax`y BRUTTO material`u po bonifikacie", "0n132;$", priv("cena_brutto")},
        {"Telefon kontrahenta", "1c15 ;DajKontr(12)", field("kontrahe", "tel")},
        {"Data sprzedax`y (wpl`ywu dokumentu)", "1c10 ;",
         block([] { return Value(stock::above::dsprzwplob()); })},
        {"Nr zlecenia", "0c15", field("naglowek", "nr_zamow")},
        {"Status kontrahenta", "1s6", block([] {
             // An empty field is shown under the code a, so that the s column has a character to
             // look up in the sixth list of T_Glob.
             const std::string d = txt("kontrahe", "dostawca");
             return Value(alltrim(d).empty() ? std::string("a") : d);
         })},
        {"Dokument zamknie`ty/niezamknie`ty", "1s5", block([] {
             // The field can be logical or numeric; both are brought to a one-character code,
             // which the fifth list of T_Glob explains.
             const Value v = fld("naglowek", "zam_fakt");
             return Value(v.is_log() ? (v.log() ? "1" : "0") : str(v.as_num(), 1));
         })},
        {"Uwagi FK", "1c" + wt("naglowek", "uwagi_fk"), field("naglowek", "uwagi_fk")},
        {"Data pl`atnos`ci", "1d10", paid_date("data_plat")},
        {"Data dostawy dokumentu", "1d10", field("naglowek", "data_dost")},
        {"Data dostawy pozycji", "0d10", field("pozycje", "data_dost")},
        {"Identyfikator towaru wg dystrybutora (Connector)", "0c39", block([] {
             return Value(padr(documents::texttoascii(alltrim(txt("pozycje", "material"))), 39));
         })},
        {"Wartos`c` NETTO dla dokumentu w walucie", "1n132;", rounded("naglowek", "wal_wart"), Z},
        {"Wartos`c` podatku VAT dla dokumentu w walucie", "1n132;", rounded("naglowek", "wal_vat"),
         Z},
        {"Wartos`c` BRUTTO dla dokumentu w walucie", "1n132;", block([] {
             return Value(r2(num("naglowek", "wal_wart")) + r2(num("naglowek", "wal_vat")));
         }),
         Z},
        {"Cena sprzedax`y NETTO material`u w walucie", "0n132;$", priv("wcena_n_przed")},
        {"Cena sprzedax`y BRUTTO material`u w walucie", "0n132;$", priv("wcena_b_przed")},
        {"Cena sprzed. NETTO material`u po bon. w walucie", "0n132;$", priv("wcena_netto")},
        {"Cena sprzed. BRUTTO material`u po bon. w walucie", "0n132;$", priv("wcena_brutto")},
        {"Wartos`c` poz. wg c. sprzedax`y NETTO w walucie", "0n152",
         times_quantity("wcena_n_przed"), J},
        {"Wartos`c` poz. wg c. sprzedax`y BRUTTO w walucie", "0n152",
         times_quantity("wcena_b_przed"), J},
        {"Wartos`c` poz. wg c.sp. NETTO po bon. w walucie", "0n152", after_bonus(false, true), J},
        {"Wartos`c` poz. wg c.sp. BRUTTO po bon. w walucie", "0n152", after_bonus(true, true), J},
        {"Kwota podatku VAT dla poz. w walucie", "0n152;",
         block([] { return Value(odl() ? r2(num("pozycje", "wkw_podatk")) : mem("w_kw_pod")); }),
         J},
        {"Waga NETTO", "0n135", field("stan_mag", "waga_net")},
        {"Waga BRUTTO", "0n135", field("stan_mag", "waga_brut")},
        {"Waga NETTO dla pozycji", "0n135;", item_quantity_times("stan_mag", "waga_net"), J},
        {"Waga BRUTTO dla pozycji", "0n135;", item_quantity_times("stan_mag", "waga_brut"), J},
        {"Oznacz. grup towarowo-usl`ugowych (GTU) dokumentu", "1c" + wt("naglowek", "oz_tow_gtu"),
         block([] { return Value(bars_to_commas(txt("naglowek", "oz_tow_gtu"))); })},
        {"Oznacz. grup towarowo-usl`ugowych (SW-MPP/MPP-IMP)", "1c" + wt("naglowek", "oz_sw_mpp"),
         block([] { return Value(bars_to_commas(txt("naglowek", "oz_sw_mpp"))); })},
        {"Oznaczenie dowodu sprzedax`y/nabycia",
         "1c" + w3("naglowek", "oz_dow_dok") + ";daj_ozdow1()", field("naglowek", "oz_dow_dok")},
        {"Oznaczenie grupy towarowo-usl`ugowej (GTU) towaru",
         "0c" + w3("stan_mag", "oz_tow_gtu") + ";daj_ozgtu()",
         block([] { return Value(bars_to_commas(txt("stan_mag", "oz_tow_gtu"))); })},
        {"Procent marx`y rzeczywistej", "1n 62;$", priv("marza_proc")},
        {"Kod kraju kontrahenta", "1c  2;DajKontr(40)", field("kontrahe", "kod_kraju")},
        {"Identyfikator dystrybutora", "1c2", block([] {
             // Takes the sixth and seventh characters of the customer's number: 1234567 gives 67.
             // The length is tested first, because substr past the end would raise an error, and a
             // shorter number gives two blanks.
             const std::string n = txt("kontrahe", "numer");
             return Value(padr(n.size() > 5 ? n.substr(5, 2) : std::string(), 2));
         })},
    };
    return c;
}

// The position is counted from 0, so column 54 without extra columns is at 53. The arrays must
// already be long enough, and the multiplier is left empty for a column without a sign.
void put(const FullCol& c, size_t at, Value& wartosci, Value& typy, Value& naglowki,
         Value& mnozniki) {
    wartosci.arr()[at] = c.value;
    typy.arr()[at] = Value(c.def);
    naglowki.arr()[at] = Value(c.caption);
    if (c.mult) mnozniki.arr()[at] = reports::private_block(c.mult);
}

// The format variables may hold a number or text; 12.0 and a padded 12 both come out as 12, ready
// to be put into a name or a definition.
std::string fx_digits(const Value& v) {
    return v.is_num() ? std::to_string(static_cast<long long>(v.num())) : alltrim(v.as_str());
}

}  // namespace

// PRZYG_TAB: the full statement's dictionary into the four arrays the caller made with 129 +
// fx_ilosc elements; with price history the goods' additional data behind them.
void przyg_tab(Value& wartosci, Value& typy, Value& naglowki, Value& mnozniki) {
    const int fx = static_cast<int>(mem("fx_ilosc"));
    // The 14 head columns and the 115 body columns make 129. A column added to either list has to
    // raise this number here and in gen_obroty, or put would write past the arrays.
    const size_t total = static_cast<size_t>(129 + std::max(0, fx));
    for (Value* a : {&wartosci, &typy, &naglowki, &mnozniki})
        if (!a->is_array() || a->arr().size() < total) *a = Value::array(total);
    // One counter runs through the head columns, the extra ones and the body, so the body begins
    // at 14 + fx_ilosc.
    size_t at = 0;
    for (const FullCol& c : head_columns()) put(c, at++, wartosci, typy, naglowki, mnozniki);
    for (int i = 1; i <= fx; ++i) {
        const std::string k = std::to_string(i);
        const std::string name = "F" + fx_digits(memvar::value("fx_hash" + k));
        const double type = mem(("fx_t" + k).c_str());
        const std::string s = fx_digits(memvar::value("fx_s" + k));
        std::string def;
        // Size 8 with 2 decimals gives 1n 82; and size 12 with no decimals given becomes 1n120;
        // because of the zero added behind an empty value. Text of size 20 gives 1c20 followed by
        // a blank and the semicolon. Any other type is a date.
        if (type == 1)
            def = "1n" + padl(s, 2) + left(fx_digits(memvar::value("fx_u" + k)) + "0", 1) + ";";
        else if (type == 2)
            def = "1c" + padr(s, 3) + ";";
        else
            def = "1d8  ;";
        // If the header table lacks the field, the value stays empty but the definition and the
        // caption are still written, so the numbers of the later columns do not depend on it.
        db::WorkArea* h = area("naglowek");
        if (h && db::has_field(*h, name))
            wartosci.arr()[at] = block([name] { return fld("naglowek", name.c_str()); });
        typy.arr()[at] = Value(def);
        naglowki.arr()[at] = Value(alltrim(memvar::value("fx_n" + k).as_str()));
        ++at;
    }
    for (const FullCol& c : body_columns()) put(c, at++, wartosci, typy, naglowki, mnozniki);
    if (!mlog("sp_ceny")) {
        // The list is handed over through a local value and assigned again afterwards, so that
        // changes made while adding the columns reach the run variable.
        Value dod = memvar::value("aDodDane");
        goods::md_prz_kol(wartosci, typy, naglowki, dod, nullptr, Value(true));
        memvar::assign("aDodDane", dod);
    }
}

// GETPARDOD: the four options of the full statement's printout.
bool getpardod_pelne(Value& lRoznice, Value& r_wzak_wt, Value& r_ilsyntsp, Value& r_czakpier) {
    // Writes the answers straight into the caller's values as they are chosen. Undoing them is the
    // business of getpardod1, which keeps the values from its entry.
    const Value kept_colours = term::k_set_zestaw(Value(38));
    {
        tk::WindowGuard win(tk::_rozwin(-2, 2, 3, 9, 75,
                                        text::_p(" Parametry dodatkowe wydruku obroto`w pel`nych "),
                                        Value(38)));
        // The label lengths are collected under the indexes 1 to 4, and col() uses them to put
        // each choice right behind its label, whatever the length of the text.
        Value lens = Value::array(0);
        const std::string l1 = tk::_len("Dla inwentaryzacji drukowac`:", 1, lens);
        term::devpos(5, 5);
        term::devout(
            text::_p("Wyliczanie wartos`ci wg cen zakupu dla dokumento`w wto`rnych wedl`ug"));
        const std::string l2 = tk::_len("   dokumento`w pierwotnych:", 2, lens);
        const std::string l3 = tk::_len("Drukowac` wyl`a`cznie ilos`ci syntetyczne:", 3, lens);
        const std::string l4 = tk::_len("Cena zakupu z dokumentu pierwotnego:", 4, lens);
        const std::pair<int, const std::string*> labels[] = {
            {4, &l1}, {6, &l2}, {7, &l3}, {8, &l4}};
        for (auto [r, l] : labels) {
            term::devpos(r, 5);
            term::devout(*l);
        }
        tk::StatlineGuard help(
            "F2-Lista,\x18\x19-Wybo`r pozycji,\x1B\x1ASPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        // The menu lists the document's items first and the differences second, so its logical
        // value is the reverse of lRoznice. It is turned round here and back again after the loop.
        Value items = Value(!lRoznice.as_log(false));
        const Value o1 = Value::array(
            {Value(" Pozycje dokumentu        "), Value(text::_p(" Ro`x`nice inwentaryzacyjne "))});
        // The position of the answer is the stored value, and czak_pierw tests it: 1 for none, 2
        // for the mean, 3 for the weighted mean. A new answer placed in between would change the
        // meaning of the others.
        const Value o4 = Value::array({Value(text::_p(" Nie pobierac`   ")),
                                       Value(text::_p(" S`rednia        ")),
                                       Value(text::_p(" Wax`ona s`rednia "))});
        auto col = [&](int n) { return 5 + static_cast<int>(lens.at(n).as_num()); };
        int opcja = 1;
        // Each turn serves one of the four options. inc_opcje moves to the next one and ends the
        // loop when the operator leaves.
        for (;;) {
            if (opcja == 1) tk::wybor_op(4, col(1), items, o1);
            if (opcja == 2) tk::wybor_op(6, col(2), r_wzak_wt);
            if (opcja == 3) tk::wybor_op(7, col(3), r_ilsyntsp);
            if (opcja == 4) tk::wybor_op(8, col(4), r_czakpier, o4);
            if (tk::inc_opcje(opcja, 4, 3)) break;
        }
        lRoznice = Value(!items.as_log(false));
    }
    term::k_set_zestaw(kept_colours);
    return true;
}

// GETPARDOD1: the menu of the extra parameters (goods groups, the four options).
bool getpardod1(Value& r_gr_towar, Value& inw_roznice, Value& r_wzak_wt, Value& r_ilsyntsp,
                Value& r_czakpier) {
    const Value kept_colours = term::k_set_zestaw(Value(32));
    {
        tk::WindowGuard win(tk::_rozwin(
            2, 0, 0, 22, 79, text::_p("Parametry dodatkowe zestawienia obroto`w"), Value(32)));
        tk::daj_wzorzec(Value(), Value(""));
        const std::vector<std::string> rows = {
            text::_p(" Wybo`r grup towarowych do wydruku        "),
            " Parametry dodatkowe                     ", std::string(41, '\xC4'),
            text::_p(" Wyjs`cie z zapamie`taniem parametro`w      ")};
        tk::MenuOptions o;
        o.top = 3;
        o.left = 5;
        // The third row is a separating line that cannot be chosen, so the result is 0, 1, 2 or 4.
        o.selectable = {true, true, false, true};
        o.current = 1;
        // Left without remembering: the parameters are those of the entry again.
        const Value entry[] = {r_gr_towar, inw_roznice, r_wzak_wt, r_ilsyntsp, r_czakpier};
        for (;;) {
            const int c = tk::menu(rows, o);
            if (c == 0) {
                // The choices are already in the caller's values by now, so leaving without
                // remembering has to write all five back. A refusal returns to the menu with the
                // changes kept.
                if (tk::decyzja(true, Value("Chcesz wyjs`c` bez zapamie`tania parametro`w ?"))) {
                    r_gr_towar = entry[0];
                    inw_roznice = entry[1];
                    r_wzak_wt = entry[2];
                    r_ilsyntsp = entry[3];
                    r_czakpier = entry[4];
                    break;
                }
                continue;
            }
            if (c == 1) {
                // The group choice works on a string of its own and is stored afterwards. The
                // cursor then moves on to the next row, and from the second row it jumps over the
                // separator to the last.
                std::string g = r_gr_towar.as_str();
                goods::viewgroups("wybor", false, nullptr, false, &g, false);
                r_gr_towar = Value(g);
                o.current = 2;
            } else if (c == 2) {
                getpardod_pelne(inw_roznice, r_wzak_wt, r_ilsyntsp, r_czakpier);
                o.current = 4;
            } else if (c == 4) {
                if (tk::decyzja(true, Value("Chcesz wyjs`c` i zapamie`tac` parametry ?"))) break;
                o.current = 1;
            }
        }
    }
    term::k_set_zestaw(kept_colours);
    return true;
}

// UST_WART_Z(): the secondary documents are valued from their primary ones only when the run
// prints column 54 or 57.
void ust_wart_z() {
    // This can only turn the option off. Without either column the walk through the primary
    // documents would be made for each such document with nothing to show for it.
    if (!mlog("r_wzak_wt")) return;
    const int fx = static_cast<int>(mem("fx_ilosc"));
    const Value kolej = memvar::value("kolej");
    auto shown = [&](int column) {
        // The numbers are those of the dictionary without extra columns, so fx is added: with fx
        // at 3, column 54 is element 57, index 56. A layout that is missing or too short counts as
        // not shown.
        return kolej.is_array() && kolej.arr().size() >= static_cast<size_t>(column + fx) &&
               kolej.arr()[column + fx - 1].as_num() != 0;
    };
    set("r_wzak_wt", Value(shown(54) || shown(57)));
}

namespace {

// The sub-row block: the item row. With no item column in the report the generator prints a
// document once, on its first record that the run takes (the stocktaking and goods-group
// choices leave some out) and the conditions let through.
Value item_row() {
    // The printing pass: false lets daj_dzieci record the faults, and its T tells the generator to
    // leave the item out.
    return daj_dzieci(false);
}

// The blocks and hooks find their variables by name, so these must exist before the generator
// evaluates anything. They are private to the scope of gen_obroty and go with it.
void declare_run(memvar::PrivateScope& s) {
    for (const char* n : {"cena_netto", "cena_brutto", "_wart_br", "_wart_z_n", "t_wart_br",
                          "t_wart_z_n", "_wartosc_p", "_kw_pod", "cena_n_przed", "cena_b_przed",
                          "_uslugi", "_pozostale", "_poz_il", "_poz_cen"})
        s.declare(n, Value(0.0));
    s.declare("jaki_znak", Value(1.0));
    s.declare("znak_dok", Value(1.0));
    s.declare("zak_brutto", Value(0.0));
    s.declare("zak_netto", Value(0.0));
    s.declare("jest_skl", Value(false));
    s.declare("czy_wew", Value(false));
    s.declare("czy_pw", Value(false));
    for (const char* n : {"netto_dok", "netto_mar", "marza_dok", "brutto_mar", "vat_mar", "cn1",
                          "cn2", "cn3", "cb1", "cb2", "cb3"})
        s.declare(n, Value(0.0));
    s.declare("inw_roznice", Value(false));
    s.declare("_pkwiu", Value(""));
    s.declare("r_ilsyntsp", Value(false));
    for (const char* n :
         {"wcena_n_przed", "wcena_b_przed", "wcena_netto", "wcena_brutto", "w_wart_p", "w_kw_pod"})
        s.declare(n, Value(0.0));
    s.declare("kod", Value(1));
    auto list = [](std::initializer_list<const char*> l) {
        Value a = Value::array();
        for (const char* e : l) a.arr().push_back(Value(e));
        return a;
    };
    // The number in an s column's definition picks a list here: 1s2 the second, 1s4 the fourth.
    // The first character of an entry is the stored code and the rest is the text, so the order of
    // the lists has to follow the definitions.
    s.declare(
        "T_Glob",
        Value::array(
            {list({"mMaterial`", "tTowar h.", "uUsl`uga  ", "wWyro`b g.", "oOpakow. "}),
             list({"0Zwykl`y   ", "1Wto`rny   ", "2Pierwotny", "3Oferta   "}),
             list({"0Inny           ", "1Niedopuszczony ", "2Dopuszczony    ", "3Zrealizowany   ",
                   "4               ", "5Niezrealizowany", "6Zrealizowany   "}),
             list({"0Nieprzesl`any", "1Przesl`any   "}), list({"0Niezamknie`ty", "1Zamknie`ty   "}),
             suite::customers::kntstgen()}));
    s.declare("r_wzak_wt", Value(false));
    s.declare("r_czakpier", Value(1));
    s.declare("r_gr_towar", Value(""));
    s.declare("marza_proc", Value(0.0));
    // md_ilosc is declared once the goods' settings file has been read (the restore keeps a
    // variable already declared, so declaring it here would lose the file's count).
    s.declare("aDodDane", Value::array());
}

}  // namespace

void gen_obroty() {
    db::WorkArea* h = area("naglowek");
    db::WorkArea* p = area("pozycje");
    db::WorkArea* k = area("kontrahe");
    if (!h || !p || !k) return;
    // The process name is part of the path, so two stations running the statement at once do not
    // share a list. There is no extension; zrob_baze and daj_konc_wydruk add it.
    const std::string naz_b = fs::map_path(fs::join(db::przeds_path(), fs::nazwa_procesu() + "b"));
    memvar::PrivateScope scope;
    declare_run(scope);
    const int p_order = p->order_number(), h_order = h->order_number();
    // Declared before anything is changed, so the early return for a branch without documents goes
    // through it too. It runs before the private scope ends, and closes and deletes the list when
    // a run was broken off before its closing hook.
    reports::Finally back{[&] {
        h->set_order(1);
        db::db_set_scope(*h, 255, Value());
        h->set_filter("");
        if (db::_test_open(kFaulty)) db::_close_only(kFaulty);
        fs::ferase(naz_b + ".dbf");
        p->set_order(p_order);
        h->set_order(h_order);
        db::areas().select_area(h->number());
    }};
    // Order 1 of POZYCJE is what the walks over a document's lines and the search for main lines
    // count on. The functions that change it for a while put it back themselves.
    p->set_order(1);
    h->set_order(1);
    db::areas().select_area(h->number());
    const std::string branch = suite::przeds() + suite::zaklad();
    // A soft seek may stop on the first document of a later branch, so the record's own branch is
    // compared as well before documents are taken to exist.
    if (!h->seek(Value(branch), true) ||
        db::field_text(*h, "przeds") + db::field_text(*h, "zaklad") != branch) {
        tk::kom3(Value("Dla aktualnego zakl`adu brak dokumento`w !"), 0, 0, 3);
        return;
    }
    Value wartosci, typy, naglowki, mnozniki;
    std::vector<std::string> restored;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        // Comes before the dictionary is built, because fx_ilosc and the fx variables it reads
        // decide how many extra columns there are.
        load_document_definitions(scope);
        const int fx = static_cast<int>(mem("fx_ilosc"));
        for (Value* a : {&wartosci, &typy, &naglowki, &mnozniki})
            *a = Value::array(static_cast<size_t>(129 + std::max(0, fx)));
        restored = load_goods_definitions();
        // No settings file, or none holding the count: no additional goods data columns.
        if (std::none_of(restored.begin(), restored.end(), [](const std::string& n) {
                // Names are compared by the variables' own rules and not as plain text. Without a
                // count from the file, the variable is declared here as 0, so that it exists in
                // any case.
                return memvar::name_matches(n, "md_ilosc");
            }))
            scope.declare("md_ilosc", Value(0));
        scope.declare("extension", Value(".SM2"));
        // The scope limits NAGLOWEK to the branch and the filter to current documents. The move to
        // the top comes last, so that the first record obeys both.
        db::db_set_scope(*h, 255, Value(branch));
        h->set_filter("naglowek->aktualny");
        h->go_top();
        przyg_tab(wartosci, typy, naglowki, mnozniki);
    }
    // The restored definitions are public variables and would outlive the private scope, so they
    // are released by name when the function ends.
    reports::Finally release{[&] {
        for (const std::string& n : restored) memvar::release_publics(n);
    }};
    // One mark per column, taken from the first character of its definition: 0c13 gives an item
    // column marked 1, and 1c25 a document column marked 0. Columns added for additional goods
    // data are covered as well.
    Value tables = Value::array();
    for (const Value& d : typy.arr())
        tables.arr().push_back(Value(left(d.as_str(), 1) == "0" ? " 1|" : " 0|"));

    // The generator's settings go by position, and slots not assigned below stay empty. Slots 2 to
    // 5 and the marks in slot 1 describe the same columns, so they must have matching order and
    // length.
    std::vector<Value> a(29);
    a[0] = Value(7);
    a[1] = tables;
    a[2] = wartosci;
    a[3] = typy;
    a[4] = naglowki;
    a[5] = mnozniki;
    a[6] = Value(text::_p("Zestawienie obroto`w"));
    // The blocks return order numbers of NAGLOWEK, and the captions in the next slot stand in the
    // same sequence, so the two lists have to be changed together.
    a[7] = Value::array({block([] { return Value(1); }), block([] { return Value(2); }),
                         block([] { return Value(4); })});
    a[8] = Value::array({Value("Symbolu dokumentu, daty i numeru"),
                         Value("Daty, symbolu i numeru dokumentu"),
                         Value("Symbolu dokumentu i numeru")});
    // Puts KONTRAHE on the customer of the current document, since nothing else here ties the two
    // tables together.
    auto customer = [] {
        db::WorkArea& kk = tab("kontrahe");
        kk.seek(Value(txt("naglowek", "przeds") + txt("naglowek", "kontrahent")));
    };
    // The short-name block looks the customer up, and the name, address and NIP after it read the
    // record it found. Moving one of them ahead of it would show the customer of another row.
    a[9] = Value::array(
        {field("naglowek", "dokument"), field("naglowek", "data_dok"),
         field("naglowek", "nr_dowodu"), block([customer] {
             customer();
             return fld("kontrahe", "skrot");
         }),
         block([] { return Value(left(txt("kontrahe", "nazwa"), 60) + " ..."); }), block([] {
             return Value(
                 left(alltrim(txt("kontrahe", "miasto")) + ", " + txt("kontrahe", "ulica"), 24) +
                 "..");
         }),
         block([] { return Value(suite::daj_nip(txt("kontrahe", "nip"), false)); })});
    a[10] = Value::array({Value("Dokument"), Value("Data"), Value("Nr dokumentu"), Value("Skro`t"),
                          Value("Nazwa kontrahenta"), Value("Adres kontrahenta"), Value("NIP")});
    // The branch serves as the starting key, and the condition in the next slot tells when a
    // record no longer belongs to it.
    a[11] = block([] { return Value(suite::przeds() + suite::zaklad()); });
    a[12] = block([] {
        return Value(txt("naglowek", "przeds") + txt("naglowek", "zaklad") ==
                     suite::przeds() + suite::zaklad());
    });
    a[13] = Value("  2  1  3  0  0  0  5  6  7  0  4");
    // The order is needed: the customer for the head columns, the first item for the loop in
    // daj_mamke, then jaki_znak, from which daj_mamke works out czy_pw for the items.
    a[14] = block([customer] {
        customer();
        db::WorkArea& pp = tab("pozycje");
        pp.seek(Value(txt("naglowek", "przeds") + txt("naglowek", "zaklad") +
                      txt("naglowek", "odnosnik")));
        ZnakIlosc in;
        in.czy_kor = false;
        in.czy_obr_p = true;
        setn("jaki_znak", znak_ilosc(txt("naglowek", "dokument"), in));
        daj_mamke();
        return Value();
    });
    a[15] = block([] { return item_row(); });
    a[16] = Value("pozycje");
    a[17] = field("pozycje", "odnosnik");
    // The table of items and the two sides of the link: the rows of POZYCJE belong to the document
    // as long as their odnosnik equals that of the header.
    a[18] = field("naglowek", "odnosnik");
    a[21] = block([] {
        return Value("Dok.: " + txt("naglowek", "dokument") + " " + txt("naglowek", "nr_dowodu"));
    });
    // The opening hook: a fresh list of faults, then the decision whether secondary documents need
    // their primary ones. The file name is captured by value, so the hook does not depend on the
    // local variable.
    a[22] = block([naz_b] {
        zrob_baze(naz_b);
        ust_wart_z();
        return Value();
    });
    // The closing hook, given the same name as the opening one, so that it shows and deletes the
    // list that run made.
    a[24] = block([naz_b] {
        daj_konc_wydruk(naz_b);
        return Value();
    });
    a[26] = Value(true);
    a[27] = Value::array({Value("Par. dod.")});
    // getpardod1 works on references, so the variables are copied out, offered for change and
    // assigned back. After leaving without remembering, the copies hold the entry values again, so
    // the assignment changes nothing.
    a[28] = Value::array({block([] {
        Value g = memvar::value("r_gr_towar"), i = memvar::value("inw_roznice"),
              w = memvar::value("r_wzak_wt"), s = memvar::value("r_ilsyntsp"),
              c = memvar::value("r_czakpier");
        getpardod1(g, i, w, s, c);
        set("r_gr_towar", g);
        set("inw_roznice", i);
        set("r_wzak_wt", w);
        set("r_ilsyntsp", s);
        set("r_czakpier", c);
        return Value(true);
    })});
    db::areas().select_area(h->number());
    tk::generuj(a, tk::RelatedRows::main_row_once);
}

// The outer frame of the statement: it tests that documents exist and that blokada does not stop
// the run, then sets up the tables gen_obroty expects and puts the entry area back afterwards.
void zestaw_m() {
    const int selected = db::areas().current_area();
    if (!documents::czy_sa_doki() || suite::blokada(1)) return;
    db::WorkArea* sm = area("stan_mag");
    if (!sm) return;
    const int sm_order = sm->order_number();
    // daj_dzieci seeks a card by material and warehouse without setting an order when there is
    // price history, so order 4 has to be in force for the whole run.
    sm->set_order(4);
    reports::Finally back{[&] {
        sm->set_order(sm_order);
        db::areas().select_area(selected);
    }};
    // One mode letter stands for each of the five tables. If the set cannot be opened, the
    // statement is not run and only the order and the selected area are put back. KONTRAHE comes
    // from this set, and gen_obroty returns at once without it.
    if (db::_open_set("WALUTY|KONTRAHE|GRUPY|MATGRUPY|RYCZ_STA", "SSSSS")) {
        // Declared after the first Finally and inside the block, so the tables are closed before
        // the entry area is selected again.
        reports::Finally close{[] { db::_close_set("WALUTY"); }};
        if (db::WorkArea* g = area("grupy")) g->set_order(2);
        if (db::WorkArea* m = area("matgrupy")) m->set_order(2);
        gen_obroty();
    }
}

namespace {

// Makes the statement callable by name from expressions. It gives back an empty value, so a caller
// learns nothing about whether it was printed.
const expr::Registrar reg_zestaw_m("ZESTAW_M", [](expr::Args&) {
    zestaw_m();
    return Value();
});
// Lets an expression ask for the same price that daj_dzieci uses. It works on the current header
// and item and on r_czakpier, so it makes sense while the statement's variables exist.
const expr::Registrar reg_czak_pierw("CZAK_PIERW", [](expr::Args&) { return Value(czak_pierw()); });

}  // namespace

}  // namespace stock
