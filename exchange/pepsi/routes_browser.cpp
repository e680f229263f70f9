// The route assignment: the parameter screen TR_DOK_0 (period, document kinds, unit sums) and
// the document browser TRASY_DOK in which the operator puts the documents of the period on
// delivery routes, lists the routes, prints the transport lists and keeps the routes in the
// route file.
#include <algorithm>
#include <string>

#include "documents/dates_period.h"
#include "documents/register/register.h"
#include "exchange/pepsi/pepsi.h"
#include "exchange/pepsi/routes.h"
#include "exchange/pepsi/routes_tables.h"
#include "orders/orders.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace term = platform::term;
namespace suite = platform::suite;
using routes_detail::area;
namespace mv = platform::memvar;
using platform::text::_p;

namespace {

// A value that is not a text, such as a parameter left out, runs as the PEPSI variant. An empty
// text is still a text and is returned as it stands, so it takes the other branch wherever the
// variant is compared with "PEPSI".
std::string variant_of(const Value& v) {
    return v.is_char() ? v.str() : std::string("PEPSI");
}

}  // namespace

// Gives one part of the delivery address of the header that naglowek stands on, so the caller has
// to position it first. "kod" asks for the postal code, "miasto" for the town, and any other text
// falls through to the street. The result has passed through _p on both return paths.
std::string adr_dostawy(const std::string& cCo, const std::string& cUzytkownik) {
    db::WorkArea& n = area("naglowek");
    std::string text;
    const std::string odn_psi = db::field_text(n, "odn_psi");
    // odn_psi is a text field, so its numeric value decides: a blank or "0" gives 0 and the
    // address comes from kontrahe, while a positive number takes it from the receiver of that
    // order in psi_kontr.
    if (cUzytkownik == "PEPSI" && platform::val(odn_psi) > 0) {
        db::WorkArea& pk = area("psi_kontr");
        // When psi_order_of finds no order, the text stays empty and is returned so; the
        // customer's address from kontrahe is not put in its place.
        if (db::WorkArea* o = psi_order_of(odn_psi)) {
            pk.seek(Value(db::field_text(*o, "kontr_odb")));
            if (cCo == "kod")
                text = routes_detail::postal_code(db::field_value(pk, "kod"), true);
            else if (cCo == "miasto")
                text = db::field_text(pk, "miasto");
            else
                text = db::field_text(pk, "ulica");
        }
        return _p(text);
    }
    db::WorkArea& k = area("kontrahe");
    // The browse calls this for its address cells while other code may rely on where kontrahe
    // stands, so its order and record are kept. Order 1 is needed in between for the seek by
    // enterprise and customer.
    db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
    k.set_order(1);
    k.seek(Value(suite::przeds() + db::field_text(n, "kontrahent")));
    const bool pepsi = cUzytkownik == "PEPSI";
    if (cCo == "kod") {
        text = routes_detail::postal_code(db::field_value(k, "kod"), true);
    } else if (cCo == "miasto") {
        text = db::field_text(k, "miasto");
        // The town always fills 34 characters in this variant: a longer name is cut first, a
        // shorter one is padded with blanks.
        if (pepsi) text = platform::padr(text.substr(0, std::min<size_t>(text.size(), 34)), 34);
    } else {
        // Outside the PEPSI variant the width follows the table: the three field widths and two
        // characters more. Fields of 30, 5 and 4 characters would give 41.
        const int width = pepsi ? 40
                                : db::field_width(k, "ulica") + db::field_width(k, "nr_d") +
                                      db::field_width(k, "nr_m") + 2;
        text = routes_detail::street_with_number(k, width);
    }
    return _p(text);
}

namespace {

// The caption stands beside the search pattern and has to name the order in use. Order 1 and any
// order without a case of its own get the default text.
const char* order_caption(int order) {
    switch (order) {
        case 2:
            return "Wg daty, dokumentu i numeru";
        case 4:
            return "Wg dokumentu, numeru i daty";
        case 7:
            return "Wg kontrahenta (pel`ny skro`t)";
        default:
            return "Wg dokumentu, daty i numeru";
    }
}

// The header order a column chooses (0: no switch).
int route_column_order(int column) {
    // The cases are the positions in which headers_browse adds its columns, so a column added or
    // moved there needs the same change here. Moving onto column 8, the date, chooses order 2;
    // column 7, the short name, chooses order 7.
    switch (column) {
        case 1:
        case 2:
        case 9:
        case 10:
            return 1;
        case 3:
            return 4;
        case 7:
            return 7;
        case 8:
            return 2;
        // Columns 4 to 6 hold the address parts worked out by adr_dostawy, which have no header
        // order of their own; the order in use stays.
        default:
            return 0;
    }
}

// The key of the current header order for a text typed after the enterprise and branch, in
// the collation form where the order's key is in it (the order by short name).
std::string typed_key(db::WorkArea& n, const std::string& typed) {
    const std::string key = suite::branch_key() + typed;
    // The key expression is trimmed and put in capitals before the test, so " _pl(..." counts as
    // well. The typed text must go through the same conversion as the indexed one, or a seek with
    // Polish letters would miss its record.
    const std::string expr =
        platform::upper_ascii(platform::alltrim(db::index_key(n, n.order_number())));
    return expr.rfind("_PL(", 0) == 0 ? platform::text::_pl(key) : key;
}

std::string route_colours() {
    return term::set_colours(35, {1, 3, 7});
}

using RouteColumn = std::function<Value(db::WorkArea&)>;
// The column keeps a pointer to the area and its own copy of fn, so the area must stay open as
// long as the browse can be drawn. Since fn is handed that area, a cell that reads from it does
// not depend on which area is selected.
void add_route_column(tk::TBrowse& b, db::WorkArea& w, const std::string& heading, RouteColumn fn) {
    db::WorkArea* a = &w;
    b.add_column(tk::tbcolumnnew(
        heading, platform::expr::make_block([a, fn](std::span<Value>) { return fn(*a); })));
}

// The route number column reads docs through a pointer each time a cell is drawn. Routes changed
// or read in later therefore show after a refresh without rebuilding the browse, but the list must
// outlive it.
tk::TBrowsePtr headers_browse(db::WorkArea& n, const DokiTras& docs, const std::string& variant) {
    auto b = tk::tbrowsedb(3, 2, 12, 77);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    b->colour_spec = route_colours();
    // Holds the cursor to the keys of the current branch; without it, moving up or down could run
    // on into the headers of another one.
    tk::hold_to_prefix(*b, suite::branch_key());
    const DokiTras* d = &docs;
    add_route_column(*b, n, "Nr;tr.", [d](db::WorkArea&) { return Value(shnrtrasy(*d)); });
    add_route_column(*b, n, "Sym.;dok.",
                     [](db::WorkArea& r) { return db::field_value(r, "dokument"); });
    add_route_column(*b, n, "Numer;dokum.",
                     [](db::WorkArea& r) { return db::field_value(r, "nr_dowodu"); });
    for (auto [heading, part] :
         {std::pair{"Kod", "kod"}, {"Miasto dostawy", "miasto"}, {"Ulica dostawy", "ulica"}}) {
        // Each block gets its own copy of the part's name, because it runs when the cell is drawn,
        // long after the loop's variables are gone.
        const std::string what = part;
        add_route_column(*b, n, _p(heading), [what, variant](db::WorkArea&) {
            return Value(adr_dostawy(what, variant));
        });
    }
    add_route_column(*b, n, _p("Skro`t;kontrah."),
                     [](db::WorkArea& r) { return db::field_value(r, "skrot"); });
    add_route_column(*b, n, "Data;dok.",
                     [](db::WorkArea& r) { return db::field_value(r, "data_dok"); });
    // The amount is the sum of two fields: wartosc 100.00 with kw_podatku 23.00 shows as 123.00.
    add_route_column(*b, n, _p("Wartos`c`"), [](db::WorkArea& r) {
        return Value(db::field_value(r, "wartosc").num() + db::field_value(r, "kw_podatku").num());
    });
    add_route_column(*b, n, "Uwagi",
                     [](db::WorkArea& r) { return Value(_p(db::field_text(r, "uwagi"))); });
    b->set_freeze(1);
    return b;
}

// The name, price and value columns call functions that take no area, so they depend on the
// current records: pozycje has to stand on the line being drawn, and the browser keeps naglowek
// and dokument on its document.
tk::TBrowsePtr lines_browse(db::WorkArea& p) {
    auto b = tk::tbrowsedb(15, 2, 20, 77);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    b->colour_spec = route_colours();
    add_route_column(*b, p, "Lp", [](db::WorkArea& r) { return db::field_value(r, "nr_poz"); });
    add_route_column(*b, p, "Towar",
                     [](db::WorkArea& r) { return Value(_p(db::field_text(r, "material"))); });
    add_route_column(*b, p, _p("Nazwa towaru"),
                     [](db::WorkArea&) { return Value(orders::nazwa_towaru()); });
    add_route_column(*b, p, _p("Mag"), [](db::WorkArea& r) {
        return Value(platform::str(db::field_value(r, "magazyn").num(), 3, 0));
    });
    add_route_column(*b, p, _p("Cena"), [](db::WorkArea&) { return Value(documents::cena_poz()); });
    add_route_column(*b, p, _p("Ilos`c`"),
                     [](db::WorkArea& r) { return db::field_value(r, "ilosc"); });
    // The value is rounded to two places here, for display; the result of wart_poz itself may
    // carry more.
    add_route_column(*b, p, _p("Wartos`c` pozycji"), [](db::WorkArea&) {
        return Value(platform::e_round(documents::wart_poz(), 2));
    });
    b->set_freeze(1);
    return b;
}

// The tables the browser opens, closed again on every exit.
class BrowserTables {
  public:
    // Opens the tables step by step and notes in the flags what the destructor has to close. An
    // early return leaves ok_ false, so the caller must ask ok() before using any of the tables.
    explicit BrowserTables(bool pepsi) {
        // Both switches have to be on for the two account tables to join the set. The mode text
        // has one letter for each table named: four for the long list, two for the short one.
        const bool fk = mv::log("p_fk") && mv::log("_wrk_fk");
        set_ = fk ? "GRUPY | GRKONTA | MATGRUPY | MATKONTA" : "GRUPY | MATGRUPY";
        // The flag is set when KONTRAHE was not open beforehand. A table the caller already had
        // open is then neither opened again here nor closed at the end.
        kontrahe_ = !db::_test_open("KONTRAHE");
        if (kontrahe_ && !db::_open_set("KONTRAHE", "S")) return;
        if (!db::_open_set(set_, fk ? "SSSS" : "SS")) return;
        set_open_ = true;
        if (pepsi) {
            // The order tables made on a data folder that has none yet (their own messages
            // when that fails); a table that cannot be opened is said.
            std::string made;
            if (!psi_kat_zrob(made)) return;
            const std::string folder = platform::fs::map_path(made);
            const auto open = [&folder](const char* file, const char* alias) {
                if (db::_open_local(folder, file, alias, "S")) return true;
                tk::kom3(Value::array({Value(std::string("Nie otwarto bazy ") + file),
                                       Value("sprawdz` czy ktos` jux` z niej nie korzysta !")}),
                         0, 0, 3);
                return false;
            };
            // The assignment inside the condition is meant: the flag must record the opening even
            // when a later table fails, so that this one is still closed.
            if (!(nagl_ = open("PSI_NAGL.DBF", "PSI_NAGL"))) return;
            if (!(kont_ = open("PSI_KONT.DBF", "PSI_KONTR"))) return;
            // The orders the archive run moved out keep the addresses of their documents.
            const int archive = open_order_archive(folder);
            // A negative result is a failure and stops the opening. Zero means that there is no
            // archive to close later, and the browser goes on without it.
            if (archive < 0) return;
            archive_ = archive > 0;
        }
        ok_ = true;
    }
    // Closes in the reverse order of opening, and just what the flags say was opened, so it also
    // serves a constructor that gave up halfway.
    ~BrowserTables() {
        if (archive_) db::_close_local("AR_PSI_N");
        if (kont_) db::_close_local("PSI_KONTR");
        if (nagl_) db::_close_local("PSI_NAGL");
        if (set_open_) db::_close_set(set_);
        if (kontrahe_) db::_close_set("KONTRAHE");
    }
    bool ok() const { return ok_; }

  private:
    // The list is kept as text because the destructor must close the very set that was opened,
    // even if the switches it was built from have changed since.
    std::string set_;
    bool kontrahe_ = false, set_open_ = false, nagl_ = false, kont_ = false, archive_ = false,
         ok_ = false;
};

}  // namespace

// The route list and the documents put on routes live here for one run: odczyt_tras fills them,
// zmien_trase changes them, druk_tras prints them and zapis_tras writes them. The result is false
// when the tables cannot be opened, and true otherwise, also when the period holds no document.
bool trasy_dok(const platform::Date& data_od, const platform::Date& data_do,
               const std::string& dok_string, const Value& cUzytkownik, int sJednostek) {
    const std::string variant = variant_of(cUzytkownik);
    const bool pepsi = variant == "PEPSI";
    Trasy aTrasy;
    DokiTras aDokiTras;
    mv::PrivateScope scope;
    // The filter text names d_od, d_do and doki, and they are looked up while it is evaluated.
    // They must be declared before the filter is set and outlive it, so the scope stands outside
    // the inner block.
    scope.declare("d_od", Value(data_od));
    scope.declare("d_do", Value(data_do));
    scope.declare("doki", Value(dok_string));
    Value& filt_text = scope.declare("filt_text", Value(""));
    const int selected = db::areas().current_area();
    // The key-help line as it was, given back whole however often the windows showed theirs.
    const Value line_before = tk::savestatline();
    const Value screen = tk::save_window(0, 0, 24, 79);
    Value note = tk::kom4(Value("przygotowanie danych ..."));
    Value saved;
    db::zap_obszar(saved, "naglowek", 1);
    // Tells whether the routes were written since they were last changed. It starts false, so
    // routes read at the start are also written on leaving.
    bool byl_zapis = false;
    {
        BrowserTables tables(pepsi);
        if (!tables.ok()) {
            // The object that restores everything at the end does not exist yet at this point, so
            // this exit gives back the header state, the windows and the selected area by hand.
            db::odtw_obszar(saved);
            tk::zwin(note);
            tk::zwin(screen);
            db::areas().select_area(selected);
            return false;
        }
        db::WorkArea& n = area("naglowek");
        db::WorkArea& p = area("pozycje");
        db::WorkArea& dk = area("dokument");
        db::zap_obszar(saved, "dokument", 1);
        db::zap_obszar(saved, "kontrahe", db::areas().find("kontrahe")->order_number());
        db::zap_obszar(saved, "pozycje", 1);
        db::areas().select_area(n.number());
        tk::ColourSetGuard colours{Value(35)};
        const std::string stat_g =
            "Tab-Przel`a`cz,F3-Selekcja,Ctrl+F3-Szukanie liniowe,Ins-Dodanie/Zdje`cie dokumentu "
            "z trasy,F6-Wydruk zestawien` przewozowych,F2-Zestawienie tras,F7-Zapis tras do "
            "pliku,F8-Odczyt tras z pliku,Esc/Ctrl+W-Koniec";
        const std::string stat_d = "Tab/Esc/Crl+W-Przel`a`cz";
        tk::statline(stat_g);
        tk::TBrowsePtr upper = headers_browse(n, aDokiTras, variant);
        tk::TBrowsePtr lower = lines_browse(p);
        // Both ends of the period are included. The kinds are tested with $, which asks whether
        // the left text occurs in the right one: with doki "FV WZ" a header of kind "WZ" passes
        // and "PZ" does not. An empty kind text adds no condition, so every kind passes.
        filt_text = Value(
            std::string(
                "naglowek->aktualny .and. naglowek->data_dok >= d_od .and.naglowek->data_dok <= "
                "d_do") +
            (dok_string.empty() ? "" : " .and. naglowek->dokument $ doki"));
        db::cmfilter(filt_text.str());
        // The filter and every scope of the run removed, the table states given back, on every
        // exit.
        struct RunEnd {
            db::WorkArea& n;
            db::WorkArea& p;
            Value& saved;
            ~RunEnd() {
                // The filter is taken off the selected area, so naglowek has to be selected first.
                // This object is declared after the tables and is therefore destroyed before them:
                // the states are given back while the tables are still open.
                db::areas().select_area(n.number());
                db::cmfilter(std::nullopt);
                db::cmx_set_scope(p, 0, Value());
                db::cmx_set_scope(p, 1, Value());
                // F3 sets its scope on the order in use at that moment, and moving to another
                // column can change the order afterwards. Going through all orders clears a
                // selection left on one that is no longer current.
                for (int o = 1; o <= n.order_count(); ++o) {
                    n.set_order(o);
                    db::cmx_set_scope(n, 0, Value());
                    db::cmx_set_scope(n, 1, Value());
                }
                db::odtw_obszar(saved);
            }
        } run_end{n, p, saved};
        tk::zwin(note);
        tk::_rozwin(-2, 0, 0, 22, 79, "Przegla`d i edycja dokumento`w", Value(32));
        tk::_rozwin(1, 2, 1, 13, 78, "", Value(35));
        tk::_rozwin(1, 14, 1, 21, 78, "", Value(35));
        odczyt_tras(aDokiTras, aTrasy);
        db::areas().select_area(n.number());
        tk::na_gore(suite::branch_key());
        // Reads the header at the moment of the call, so the key follows the cursor of the upper
        // table.
        const auto lines_key = [&n] { return suite::branch_key() + db::field_text(n, "odnosnik"); };
        const auto scope_lines = [&] {
            db::AreaGuard g(p.number());
            p.set_order(1);
            db::cmx_set_scope(p, 0, Value(lines_key() + "    1"));
            db::cmx_set_scope(p, 1, Value(lines_key() + "99999"));
            tk::hold_to_prefix(*lower, lines_key());
        };
        tk::TBrowse* active = upper.get();
        // The header whose lines the lower table shows. Record numbers start at 1, so setting it
        // to 0 forces the lower table to be drawn anew on the next pass.
        uint32_t nWhichRecno = 0;
        // st_war is the selection set with F3, wwar the quick-search text typed in the upper table
        // after it, and wwar1 the text typed in the lower one.
        std::string st_war, wwar, wwar1;
        // The selection of each header order, indexed by the order's number 1 to 7; element 0
        // stays unused.
        std::string war_sel_st[8];
        for (;;) {
            const bool in_upper = active == upper.get();
            db::areas().select_area(in_upper ? n.number() : p.number());
            const bool stable = tk::dbstabilize(*active);
            // The lower table follows only once the upper one has come to rest on another record,
            // so fast scrolling does not redraw the lines for each header passed.
            if (stable && in_upper && !n.eof() && n.recno() != nWhichRecno) {
                nWhichRecno = n.recno();
                scope_lines();
                {
                    db::AreaGuard g(p.number());
                    p.go_top();
                }
                dk.seek(Value(suite::branch_key() + db::field_text(n, "dokument")));
                term::dispbegin();
                {
                    db::AreaGuard g(p.number());
                    tk::hilite(*lower, 1, true);
                    lower->refresh_all();
                    // The loop has no body of its own: it draws the lower table to the end before
                    // the screen is released, so the lines of two documents are not seen mixed.
                    while (!tk::dbstabilize(*lower)) {
                    }
                    tk::hilite(*lower, 3, true);
                }
                term::dispend();
            }
            if (stable) {
                if (in_upper)
                    tk::daj_wzorzec(Value(st_war + wwar), Value(order_caption(n.order_number())));
                else
                    tk::daj_wzorzec(Value(wwar1), Value("Numer pozycji"));
            }
            // With nothing to show, the loop ends here, and the restoring and the final write of
            // the routes run as on any other way out.
            if (stable && in_upper && n.eof()) {
                tk::kom3(Value("Brak dokumento`w spel`niaja`cych zadane kryteria!"), 0, 0, 3);
                break;
            }
            // A document without lines cannot keep the cursor in the lower table, so control goes
            // back to the upper one. The message depends on the p_query level; at the default of 1
            // the switch is silent.
            if (stable && !in_upper && p.eof()) {
                if (mv::num("p_query", 1) > 2)
                    tk::kom3(Value("Brak pozycji dla wybranego dokumentu !"), 0, 0, 3);
                tk::hilite(*lower, 1, true);
                tk::hilite(*lower, 3, true);
                active = upper.get();
                tk::statline(stat_g);
                db::areas().select_area(n.number());
                nWhichRecno = 0;
                upper->refresh_all();
                continue;
            }
            const int k = term::e_inkey(0);
            if (tk::ifdelfresh(*active)) continue;
            // The browse gets the key first. Only keys it does not handle reach the chain below,
            // where the order of the tests matters: typed characters are tried last.
            if (!tk::obs_obiekt(k, *active)) {
                if (k == term::K_TAB) {
                    tk::hilite(*active, 1, false);
                    tk::hilite(*active, 3, true);
                    if (in_upper) {
                        db::areas().select_area(p.number());
                        scope_lines();
                        active = lower.get();
                        tk::statline(stat_d);
                    } else {
                        db::areas().select_area(n.number());
                        active = upper.get();
                        tk::statline(stat_g);
                    }
                    tk::hilite(*active, 1, true);
                    tk::clphilite(*active, 2, false);
                } else if (k == term::K_ESC || k == term::K_CTRL_W || tk::k_close(k)) {
                    // The question is asked from p_query level 2 upwards, and a yes means staying
                    // in the browser.
                    if (mv::num("p_query", 1) > 1 &&
                        tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                        continue;
                    break;
                } else if (in_upper && k == term::K_INS) {
                    // The cursor goes on to the next document one row lower, the rows above
                    // it staying in view.
                    const uint32_t before = n.recno();
                    const int row = upper->row_pos();
                    zmien_trase(aDokiTras, aTrasy);
                    // Set after each Ins, whether or not zmien_trase changed a route, so that
                    // leaving the browser writes the routes once more.
                    byl_zapis = false;
                    // When the record moved, the highlight goes from row 4 to row 5; on the last
                    // row it stays, and the rows scroll instead.
                    if (n.recno() != before)
                        upper->set_row_pos(std::min(row + 1, upper->row_count()));
                    upper->refresh_all();
                    nWhichRecno = 0;
                } else if (in_upper && k == term::K_F8) {
                    // The line scope is lifted while the routes are read, then set again from the
                    // header under the cursor.
                    db::cmx_set_scope(p, 0, Value());
                    db::cmx_set_scope(p, 1, Value());
                    odczyt_tras(aDokiTras, aTrasy, Value(true));
                    db::areas().select_area(n.number());
                    scope_lines();
                    upper->refresh_all();
                } else if (in_upper && k == term::K_F7) {
                    // The flag takes the result of the write, so after a failed one the routes are
                    // still written on leaving.
                    byl_zapis = zapis_tras(aDokiTras, aTrasy);
                } else if (in_upper && k == term::K_F6) {
                    // In the PEPSI variant printing sorts aDokiTras by route, and the list stays
                    // so afterwards.
                    druk_tras(aTrasy, aDokiTras, variant, sJednostek);
                    db::areas().select_area(n.number());
                    tk::statline(stat_g);
                } else if (in_upper && k == term::K_F2) {
                    int one = 1;
                    slow_tras(one, aTrasy);
                } else if (in_upper && k == term::K_CTRL_F3) {
                    const Value blocks = Value::array(
                        {Value(platform::expr::make_block(
                             [&n](std::span<Value>) { return db::field_value(n, "dokument"); })),
                         Value(platform::expr::make_block(
                             [&n](std::span<Value>) { return db::field_value(n, "nr_dowodu"); })),
                         Value(platform::expr::make_block([&n](std::span<Value>) {
                             // The date is compared as text, in the form dtoc gives it, as the
                             // operator types it.
                             return Value(platform::dtoc(db::field_value(n, "data_dok").date()));
                         }))});
                    const Value heads =
                        Value::array({Value(" Symbol dokumentu "), Value(" Nr dokumentu "),
                                      Value(" Data dokumentu ")});
                    if (tk::szuk_lin(blocks, heads, suite::branch_key())) upper->refresh_all();
                } else if (in_upper && k == term::K_F3) {
                    const std::string warunek = st_war;
                    // Padding gives the input field its 30 characters; the blanks are trimmed off
                    // again below, since in the key they would have to match.
                    Value input(platform::padr(st_war, 30));
                    {
                        tk::WindowGuard win;
                        const Value w = tk::_rozwin(-2, 8, 10, 11, 70, "Selekcja", Value(38));
                        term::devpos(10, 12);
                        term::devout("Warunek selekcji: ");
                        tk::GetList list{tk::Get::ref(10, 31, input, "st_war")};
                        tk::StatlineGuard help("Enter/Ctrl+W-Potwierdzenie,Esc-Rezygnacja");
                        tk::readmodal(list);
                        tk::zwin(w);
                    }
                    if (term::lastkey() != term::K_ESC) {
                        const uint32_t rekord = n.recno();
                        db::areas().select_area(n.number());
                        st_war = platform::rtrim(input.str());
                        // The old selection comes off first, so that the new key is sought among
                        // all headers of the period and not within the previous choice.
                        db::cmx_set_scope(n, 0, Value());
                        db::cmx_set_scope(n, 1, Value());
                        if (!st_war.empty()) {
                            const std::string key = typed_key(n, st_war);
                            // The same key at both ends leaves the headers whose key begins with
                            // it: with "FV" typed in an order by document, those of that kind in
                            // the current branch.
                            db::cmx_set_scope(n, 0, Value(key));
                            db::cmx_set_scope(n, 1, Value(key));
                            if (!n.seek(Value(key), true) || n.eof()) {
                                // Nothing fits the new text, so the earlier selection and its
                                // scope come back and the cursor returns to the record it left.
                                st_war = warunek;
                                if (!st_war.empty()) {
                                    db::cmx_set_scope(n, 0, Value(typed_key(n, st_war)));
                                    db::cmx_set_scope(n, 1, Value(typed_key(n, st_war)));
                                } else {
                                    db::cmx_set_scope(n, 0, Value());
                                    db::cmx_set_scope(n, 1, Value());
                                }
                                tk::kom3(Value("Brak danych spel`niaja`cych podany warunek "
                                               "selekcji !"),
                                         0, 0, 3);
                                n.go_to(rekord);
                            }
                        } else {
                            n.go_to(rekord);
                        }
                        upper->refresh_all();
                    }
                } else if (in_upper && (k == term::K_RIGHT || k == term::K_LEFT ||
                                        k == term::K_HOME || k == term::K_END)) {
                    const int c = upper->col_pos();
                    const bool can =
                        (k == term::K_RIGHT || k == term::K_END) ? c < upper->col_count() : c > 1;
                    if (can) {
                        // The quick-search text was typed against the old column and would make no
                        // sense in another order.
                        wwar.clear();
                        tk::pan_key(*upper, k);
                        // The order is chosen from the column reached after the move. Going from
                        // column 6 to 7 stores the selection under the old order, takes up the one
                        // last used with order 7 and switches to it; that order's scope was left
                        // in place, so text and scope agree.
                        if (const int o = route_column_order(upper->col_pos());
                            o && o != n.order_number()) {
                            const int old_ord = n.order_number();
                            if (old_ord >= 1 && old_ord <= 7) war_sel_st[old_ord] = st_war;
                            st_war = war_sel_st[o];
                            n.set_order(o);
                        }
                        tk::after(*upper);
                    }
                } else if (!in_upper && (k == term::K_RIGHT || k == term::K_LEFT ||
                                         k == term::K_HOME || k == term::K_END)) {
                    // The lines keep one order, so moving sideways just shifts the view here.
                    tk::pan_key(*lower, k);
                } else if (std::string typed = in_upper ? wwar : wwar1; tk::pattern_key(typed, k)) {
                    if (in_upper) {
                        wwar = typed;
                        n.seek(Value(typed_key(n, st_war + wwar)), true);
                        // Past the last key: on the last record, not taken for empty.
                        tk::stand_in_range(suite::branch_key() + st_war);
                    } else {
                        wwar1 = typed;
                        p.seek(Value(lines_key() + wwar1), true);
                        tk::stand_in_range(lines_key());
                    }
                    active->refresh_all();
                }
            }
            // The key may have moved the header cursor, so the line scope is brought into step
            // before the next pass.
            scope_lines();
        }
    }
    db::areas().select_area(selected);
    // Runs after the filter, the scopes and the browser's tables are gone. Routes not written
    // since their last change are saved without asking; an empty route list is not written here.
    if (!byl_zapis && !aTrasy.empty()) zapis_tras(aDokiTras, aTrasy);
    tk::zwin(screen);
    tk::reststatline(line_before);
    return true;
}

// Shows the parameter menu until it is left with Esc, opening the browser as often as wanted with
// the settings kept. The result is false on every way out and says nothing about what was done.
bool tr_dok_0(const Value& skad) {
    const Value variant(variant_of(skad));
    mv::PrivateScope scope;
    // dziendata gets no reference to this variable, so the document date can reach this screen
    // only through the memvar; it has to be declared before that call.
    Value& data_dok = scope.declare("_data_dok", Value(platform::Date{}));
    Value& dok_string = scope.declare("dok_string", Value(""));
    const Value screen = tk::save_window(0, 0, term::maxrow(), term::maxcol());
    {
        tk::ColourSetGuard colours{Value(32)};
        tk::_rozwin(2, 0, 0, 22, 79,
                    platform::padr(_p("Rozdzial` dokumento`w pomie`dzy trasami przewozu"), 69),
                    Value(32));
        {
            Value saved;
            // The order number passed is the one already in use, so the header table is kept as it
            // stands around the call.
            db::zap_obszar(saved, "naglowek", area("naglowek").order_number());
            documents::dziendata(Value(false));
            db::odtw_obszar(saved);
        }
        const platform::Date d0 = data_dok.is_date() ? data_dok.date() : platform::today();
        Value data_od(d0), data_do(d0), tekst_okr("D");
        // The month is held as year and month digits: a date of 15 March 2024 gives "202403".
        Value okres(platform::dtos(d0).substr(0, 6));
        Value ostat_30(platform::padr(platform::dtoc(d0), 30));
        std::string rodz_obrotu = _p("ogo`l`em");
        int sJednostek = 1;
        int opcja = 1;
        const std::string blank(51, ' ');
        std::vector<std::string> rows = {
            "             Okres: " + ostat_30.str(),
            blank,
            "     Rodzaj obrotu: " + platform::padr(rodz_obrotu, 30),
            blank,
            "    Sumy jednostek: " + platform::padr(_p("nie sumowac`"), 30),
            blank,
            std::string(51, '\xC4'),
            blank,
            platform::padc(_p("Przegla`darka dokumento`w"), 51)};
        // Replaces the 30 characters after the 20-character label and keeps whatever follows
        // position 50. Rows are counted from 1 here, as the menu counts them.
        const auto set_row = [&rows](int r, const std::string& v) {
            std::string& row = rows[static_cast<size_t>(r - 1)];
            row =
                row.substr(0, 20) + platform::padr(v, 30) + (row.size() > 50 ? row.substr(50) : "");
        };
        const std::vector<std::string> sums = {_p(" Nie sumowac` "), " Dla grup    ",
                                               " Wszystkie   "};
        for (;;) {
            tk::statline("Enter-Potwierdzenie,Esc-Rezygnacja");
            tk::MenuOptions o;
            o.top = 5;
            o.left = 4;
            o.current = opcja;
            // Rows 1, 3, 5 and 9 can be chosen, and these row numbers are the values of opcja
            // tested below; a row added or removed shifts them all.
            o.selectable = {true, false, true, false, true, false, false, false, true};
            o.title = "Ustaw parametry przegla`darki";
            opcja = tk::menu(rows, o);
            tk::statline(-1);
            if (opcja == 0) break;
            if (opcja == 1) {
                documents::daj_okres(7, 30, data_dok, okres, data_od, data_do, tekst_okr,
                                     &ostat_30);
                // "D" makes the period a single day. For "M" a blank in the month becomes a zero:
                // "2024 3" turns into "202403", giving 1 to 31 March 2024. With any other value
                // the two dates stay as daj_okres left them.
                if (tekst_okr.as_str() == "D") {
                    data_od = data_dok;
                    data_do = data_dok;
                } else if (tekst_okr.as_str() == "M") {
                    const std::string ym = platform::strtran(okres.as_str(), " ", "0");
                    data_od = Value(platform::stod(ym + "01"));
                    data_do = Value(platform::eom(data_od.date()));
                }
                set_row(1, ostat_30.as_str());
                // Each finished setting moves the cursor on to the next one, so Enter alone leads
                // through the screen to the browser.
                opcja = 3;
            } else if (opcja == 3) {
                // The kinds are picked from the work copy of the kinds (DOKUMENT without it).
                if (db::WorkArea* b = db::areas().find("baza_dok"))
                    db::areas().select_area(b->number());
                else if (db::WorkArea* d = db::areas().find("dokument"))
                    db::areas().select_area(d->number());
                tk::MenuOptions m;
                m.top = 10;
                m.left = 44;
                m.current = 0;
                m.title = " Rodzaj obrotu : ";
                const int c = tk::menu(
                    {_p("          Ogo`l`em         "), _p("   Wedl`ug symbolu dokumentu  ")}, m);
                if (c == 1) {
                    rodz_obrotu = _p("ogo`l`em");
                    dok_string = Value("");
                    opcja = 5;
                } else if (c == 2) {
                    dok_string = Value(suite::daj_dokum(2, 45, "", true));
                    // Leaving the list without a kind falls back to all kinds and keeps the cursor
                    // on this row. The empty text is what tells trasy_dok to filter by no kind.
                    if (!dok_string.str().empty()) {
                        rodz_obrotu = "wg symbolu dokumentu";
                        opcja = 5;
                    } else {
                        rodz_obrotu = _p("ogo`l`em");
                        opcja = 3;
                    }
                }
                if (c) set_row(3, rodz_obrotu);
            } else if (opcja == 5) {
                if (db::WorkArea* b = db::areas().find("baza_dok"))
                    db::areas().select_area(b->number());
                tk::MenuOptions m;
                m.top = 12;
                m.left = 44;
                m.current = 0;
                m.title = " Sumy jednostek: ";
                if (const int c = tk::menu(sums, m)) {
                    // The choice is handed on as it is: 1 sums no units, 2 sums them by goods
                    // group and 3 over all goods together.
                    sJednostek = c;
                    set_row(5, sums[static_cast<size_t>(c - 1)]);
                    opcja = 9;
                }
            } else if (opcja == 9) {
                trasy_dok(data_od.date(), data_do.date(), dok_string.str(), variant, sJednostek);
            }
        }
    }
    tk::zwin(screen);
    term::clear_keyboard();
    return false;
}

namespace {
namespace expr = platform::expr;
// Makes the screen callable by name. A call without a parameter passes an empty value, which
// variant_of turns into PEPSI.
const expr::Registrar reg_tr_dok_0("TR_DOK_0", [](expr::Args& a) {
    return Value(tr_dok_0(a.size() > 0 ? a[0] : Value()));
});
}  // namespace

}  // namespace exchange::pepsi
