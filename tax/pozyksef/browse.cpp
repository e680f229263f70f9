// The browse "Pozycje dokumentu KSeF <number>" over the lines of a received e-invoice: goods
// assigned to each line through the goods picker (a new goods item made from the line's data,
// one entered afresh, or an existing one), lines removed, the full name shown, the e-invoice
// opened in the outside viewer, and Ctrl+W / Ctrl+Enter to verify and copy the lines into the
// document. The screen, key-help line, colour set and work area come back on every way out.
#include <span>

#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "tax/ksef_shared.h"
#include "tax/ksef_viewer.h"
#include "tax/ksef_writer/ksef_writer.h"
#include "tax/pozyksef/pozyksef.h"

using namespace platform;
using namespace platform::term;

namespace tax::pozyksef {

namespace {

// The table is looked up again on each call, and a missing one raises an error, so callers can use
// the reference without testing it.
db::WorkArea& lines() {
    db::WorkArea* w = db::areas().find("pozyksef");
    if (!w) throw RuntimeError("TPOZYKSEF", "nie otwarta baza POZYKSEF");
    return *w;
}

// Must stay the same sum as line_vat in lines.cpp, which built _kw_podatku while loading; the Del
// key takes this value off again. A net of 45.00 at a rate of 23 gives 10.35.
double vat(db::WorkArea& p) {
    const std::string symbol = invoice_symbol(db::field_text(p, "stawka"));
    return e_round(line_net(p) * suite::getprocptu(Value(symbol)) / 100, 2);
}

}  // namespace

// Chosen from the record the table stands on: the second pair marks a line that has goods, and
// only while sp_kolory is 1. The end of file, where there is no line to judge, gets the plain
// pair.
std::vector<int> kolory_ksef() {
    db::WorkArea& p = lines();
    if (memvar::num("sp_kolory") == 1 && !p.eof() &&
        !alltrim(db::field_text(p, "material")).empty())
        return {6, 2};
    return {1, 2};
}

// Enter: goods for the current line.
void TPOZYKSEF::przypisz() {
    // A line without goods first offers an item made from its own data; a line that has goods
    // opens the picker on them and treats another choice as a change. Either way the choice is
    // read from the record STAN_MAG is left on.
    db::WorkArea& p = lines();
    const std::string material = db::field_text(p, "material");
    goods::ViewMaterArgs args;
    if (alltrim(material).empty()) {
        const std::string indeks = alltrim(db::field_text(p, "indeks"));
        const std::string nazwa = alltrim(db::field_text(p, "nazwa"));
        // Cut or filled to 13 characters (the name to 40), but an empty text stays empty instead
        // of becoming blanks: the test below relies on that to skip the question when the line has
        // neither code nor name.
        const std::string code = indeks.empty() ? std::string() : padr(left(indeks, 13), 13);
        const std::string name = nazwa.empty() ? std::string() : padr(left(nazwa, 40), 40);
        const std::string gtin = alltrim(db::field_text(p, "gtin"));
        args.wybr_m = code;
        if (!code.empty() || !name.empty()) {
            const std::string symbol = invoice_symbol(db::field_text(p, "stawka"));
            // The order of the elements matters. The last two, with the VAT symbol, are added only
            // when the line's rate has a counterpart in the program; otherwise the list ends at
            // the barcode.
            Value nowy = symbol.empty()
                             ? Value::array({Value(code), Value(0), Value(name), Value(gtin)})
                             : Value::array({Value(code), Value(0), Value(name), Value(gtin),
                                             Value(false), Value(symbol)});
            const int b = tk::_alert(
                Value(text::_p("Wybierz sposo`b przypisania przedmiotu obrotu:")),
                Value::array({Value("Odczytany z pozycji"), Value("Utworzony od nowa"),
                              Value(text::_p("Istnieja`cy"))}),
                1, {},
                // The lines at one width, so that the box shows them as a block.
                Value::array({Value(padr(text::_p("Do pozycji mox`e byc` przypisany:"), 49)),
                              Value(" - przedmiot obrotu utworzony na podstawie danych"),
                              Value(padr("   odczytanych z pozycji,", 49)),
                              Value(padr(" - przedmiot obrotu utworzony od nowa,", 49)),
                              Value(padr(text::_p(" - lub istnieja`cy przedmiot obrotu"), 49))}));
            // 0 is the box left without a choice, and the line stays as it was. Only choice 1
            // hands the picker the data read from the line; the other two open it with the code
            // alone.
            if (b == 0) return;
            if (b == 1) args.aNewTowar = nowy;
        }
        if (!goods::above::view_mater("wybor", args)) return;
        db::WorkArea* sm = db::areas().find("stan_mag");
        if (!sm) return;
        // A first assignment is confirmed only when p_query is above 1, while changing an existing
        // one further down is confirmed at every setting.
        if (memvar::num("p_query") > 1 &&
            !tk::decyzja(false, Value(text::_p("Chcesz przypisac` wybrany towar do pozycji?"))))
            return;
        // Goods and warehouse are written as a pair, since Kopiuj later seeks the stock card by
        // both together.
        db::put_field(p, "material", db::field_value(*sm, "material"));
        db::put_field(p, "magazyn", db::field_value(*sm, "magazyn"));
        p.table().flush_record();
        return;
    }
    args.wybr_m = material;
    if (!goods::above::view_mater("wybor", args)) return;
    db::WorkArea* sm = db::areas().find("stan_mag");
    if (!sm) return;
    const std::string new_mat = db::field_text(*sm, "material");
    const double new_mag = db::field_num(*sm, "magazyn");
    const double old_mag = db::field_num(p, "magazyn");
    // The same goods in another warehouse also count as a change. Picking the same pair again asks
    // nothing and just writes equal values back.
    if (new_mat != material || new_mag != old_mag) {
        if (!tk::decyzja(false, Value(text::_p("Chcesz zmienic` przypisanie?")), 0, 0,
                         Value::array({Value("Towar przypisany do pozycji: " + alltrim(material) +
                                             " w mag.\" " + alltrim(str(old_mag, 3))),
                                       Value("Wybrane nowe przypisanie: " + alltrim(new_mat) +
                                             " w mag.: " + alltrim(str(new_mag, 3)))})))
            return;
    }
    db::put_field(p, "material", Value(new_mat));
    db::put_field(p, "magazyn", Value(new_mag, 3, 0));
    p.table().flush_record();
}

// Needs ZrobTmp and OdczytajXML done before it, for the open table and the two totals. True comes
// back only when Kopiuj has copied the lines; Esc, an emptied list and a failed copy all give
// false.
bool TPOZYKSEF::ShPozy(int nXg, int nYl, int nXd, int nYp, const std::string& cNrDok) {
    const int R = maxrow() + 1, C = maxcol() + 1;
    const std::string screen = savescreen(0, 0, R - 1, C - 1);
    const int current_area = db::areas().current_area();
    tk::ColourSetGuard colours{Value(35)};
    // Declared after the saved screen, to which it holds only a reference, so the text is still
    // alive when the destructor runs. Guards and windows made later are undone first, and the
    // whole screen is then put back over them.
    struct Restore {
        const std::string& s;
        int r, c, area;
        ~Restore() {
            restscreen(0, 0, r - 1, c - 1, s);
            db::areas().select_area(area);
        }
    } restore{screen, R, C, current_area};
    // Tested before lines() is called, so that a missing table gives a message here and not an
    // exception.
    if (NazwaBazy.empty() || !db::areas().find("pozyksef")) {
        tk::kom3(Value("Nieotwarta baza POZYKSEF.dbf!"), 0, 0, 5);
        return false;
    }
    // The caller gives the bottom and right edges for a screen of 25 by 80. On 50 rows and 132
    // columns, 17 and 77 become 42 and 129; the top and left edges stay.
    nXd += R - 25;
    nYp += C - 80;
    db::WorkArea& p = lines();
    db::areas().select_area(p.number());
    const std::string norm = k_norm(Value(0), Value(38));
    if (nXg > 6) {
        devpos(nXg - 4, 2);
        devout(std::string(static_cast<size_t>(C - 4), ' '), norm);
    }
    devpos(nXg - 3, 2);
    devout(std::string(static_cast<size_t>(C - 4), ' '), norm);
    std::string nr = cNrDok;
    // On 80 columns a number longer than 49 characters keeps its first 46 and gets three dots, so
    // the title still fits the 76 columns of its row.
    if (static_cast<int>(nr.size()) > C - 31)
        nr = nr.substr(0, static_cast<size_t>(C - 34)) + "...";
    devpos(nXg - 3, 2);
    devout(padc("Pozycje dokumentu KSeF " + nr, C - 4), k_bold(Value(0), Value(38)));
    auto b = tk::tbrowsedb(nXg, nYl, nXd, nYp);
    b->cargo = tk::_rozwin(1, nXg - 1, 1, nXd + 1, C - 2, {}, Value(35));
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    ksef_files::ExchangeColumns cols(*b, p, kolory_ksef);
    auto column = [&cols](const std::string& heading, std::function<Value(db::WorkArea&)> fn) {
        cols.add(text::_p(heading), std::move(fn));
    };
    // The returned function keeps the pointer, not a copy of the name, so pass only string
    // literals or text that outlives the browse.
    auto field = [](const char* f) {
        return [f](db::WorkArea& r) { return db::field_value(r, f); };
    };
    column("L.p.", field("nr_wiersza"));
    column("Nazwa", [](db::WorkArea& r) { return Value(left(db::field_text(r, "nazwa"), 40)); });
    column("Indeks", [](db::WorkArea& r) { return Value(left(db::field_text(r, "indeks"), 20)); });
    column("Ilos`c`", field("ilosc"));
    column("J.m.", field("miara"));
    column("Cena", field("cena"));
    column("Stawka", field("stawka"));
    column("Kod paskowy", field("gtin"));
    column("PKWiU", field("pkwiu"));
    column("GTU", field("gtu"));
    column("Procedura", field("procedura"));
    column("Material`", field("material"));
    column("Mag.", field("magazyn"));
    tk::hold_to_prefix(*b, "");
    p.go_top();
    tk::StatlineGuard help(
        "Enter-Przypisanie towaru do pozycji,F2-Pel`na nazwa towaru,Del-Usuwanie pozycji,"
        "Ctrl+K-Kolory,Ctrl+W/Ctrl+Enter-Kopiowanie pozycji i przejs`cie do dokumentu,"
        "Ctrl+F6-Wizualizacja faktury,Esc-Wyjs`cie z dokumentu");
    std::string szukanie;
    tk::daj_wzorzec(Value(szukanie), Value("Wg numeru pozycji"));
    const std::string pict = memvar::text("pt_wart_s", "999 999 999 999.99");
    // The record last drawn in full. Record numbers start at 1, so setting this to 0 forces a full
    // redraw on the next stable pass.
    uint32_t shown = 0;
    bool result = false;
    for (;;) {
        // The picker and the other calls below may leave another work area selected, so each turn
        // starts by choosing this one again.
        db::areas().select_area(p.number());
        const bool stable = tk::dbstabilize(*b);
        if (stable && p.recno() != shown) {
            shown = p.recno();
            dispbegin();
            b->refresh_all();
            b->force_stable();
            dispend();
        }
        if (stable) {
            // The totals are running sums, filled by OdczytajXML and lowered on Del; they are not
            // counted again from the table here.
            devpos(R - 5, 19);
            devoutpict(Value(suma_wart, 15, 2), pict, k_bold(Value(0), Value(38)));
            devpos(R - 5, 55);
            devoutpict(Value(suma_wart + _kw_podatku, 15, 2), pict, k_bold(Value(0), Value(38)));
        }
        // Reached when the invoice had no lines or the last one has been deleted; result is still
        // false then, so nothing is copied.
        if (p.eof() && stable) {
            tk::kom3(Value("Brak pozycji dla dokumentu!"), 0, 0, 0);
            break;
        }
        const int key = e_inkey(0);
        if (tk::ifdelfresh(*b)) continue;
        if (tk::obs_obiekt(key, *b)) continue;
        if (key == K_ENTER) {
            // The record number is kept across the picker, and the order and position are set
            // again afterwards, so the cursor returns to the line being assigned.
            const uint32_t rec = p.recno();
            przypisz();
            db::areas().select_area(p.number());
            p.set_order(1);
            p.go_to(rec);
            b->refresh_all();
        } else if (key == K_F2) {
            tk::ColourSetGuard c38{Value(38)};
            tk::WindowGuard win(
                tk::_rozwin(-2, 5, 10, 11, 73, text::_p("Pel`na nazwa towaru"), Value(38)));
            const std::string bold = k_bold(Value(0), Value(38));
            // Filled to 150 characters so that the three cuts of 50 below exist even for a short
            // name; substr throws when its start lies past the end.
            const std::string nazwa = padr(db::field_text(p, "nazwa"), 150);
            devpos(7, 13);
            devout("Indeks:");
            devpos(7, 20);
            devout(padr(db::field_text(p, "indeks"), 50), bold);
            devpos(8, 13);
            devout("Nazwa:");
            for (int i = 0; i < 3; ++i) {
                devpos(8 + i, 20);
                devout(nazwa.substr(static_cast<size_t>(50 * i), 50), bold);
            }
            tk::StatlineGuard h(text::_p("Nacis`nij dowolny klawisz..."));
            e_inkey(0);
        } else if (key == K_DEL) {
            if (suite::blokada_kom(3)) continue;
            if (memvar::num("p_query") > 1 &&
                !tk::decyzja(false, Value(text::_p("Czy usuna`c` wybrana` pozycje` ?"))))
                continue;
            // Both amounts are taken off before the record is deleted, while its fields still
            // describe the line. They come from the same formulas as the loading, so the totals
            // keep matching the remaining lines.
            suma_wart -= line_net(p);
            _kw_podatku -= vat(p);
            p.delete_record();
            p.table().flush_record();
            p.skip(0);
            shown = 0;
            tk::after(*b);
        } else if (key == K_CTRL_F6) {
            // The file name comes from the current record of ksef_imp when that table is open and
            // not at its end, else from the file this object was made for.
            db::WorkArea* k = db::areas().find("ksef_imp");
            const std::string plik =
                k && !k->eof() ? alltrim(db::field_text(*k, "plik_xml")) : Plik;
            show_in_viewer(ksef_files::import_folder() + plik, false);
        } else if (key == K_CTRL_K) {
            // The legend is shown only when the colours are in use, under the same setting that
            // kolory_ksef tests.
            if (memvar::num("sp_kolory") == 1)
                tk::legenda(Value::array({Value::array({Value(k_set_kolor(0, Value(35), 1)),
                                                        Value("Pozycja z nieprzypisanym towarem")}),
                                          Value::array({Value(k_set_kolor(0, Value(35), 17)),
                                                        Value("Pozycja z przypisanym towarem")})}));
        } else if (key == K_ESC) {
            // With p_query at 1 or below the browse closes at once. A refused question falls
            // through to the next turn of the loop.
            if (memvar::num("p_query") <= 1 ||
                tk::decyzja(false, Value(text::_p("Chcesz opus`cic` tworzenie dokumentu?")))) {
                result = false;
                break;
            }
        } else if (key == K_CTRL_ENTER || key == K_CTRL_W || tk::k_close(key)) {
            if (memvar::num("p_query") > 1 &&
                !tk::decyzja(false, Value("Przepisac` pozycje do tworzonego dokumentu?")))
                continue;
            // Weryfikuj stops on the first line without goods or with an unknown rate and leaves
            // the table there, so the redraw puts the cursor on the line to be put right.
            if (!Weryfikuj()) {
                db::areas().select_area(p.number());
                shown = 0;
                b->refresh_all();
                continue;
            }
            // The browse closes whether or not the copy succeeds. Stock lots added before a
            // failure stay listed for drop_added_lots.
            result = Kopiuj();
            break;
        } else if (key == K_RIGHT) {
            b->right();
        } else if (key == K_LEFT) {
            b->left();
        } else if (key == K_END) {
            b->pan_end();
        } else if (key == K_HOME) {
            b->pan_home();
        } else if ((key >= 32 && key <= 255) || key == K_BS || key == K_F10) {
            if (key == K_F10)
                szukanie.clear();
            else if (key == K_BS) {
                // The test is needed because pop_back on an empty string is undefined.
                if (!szukanie.empty()) szukanie.pop_back();
            } else
                szukanie += static_cast<char>(key);
            b->go_top();
            // The pattern is set to the right in five places, as the line number is kept: "12" is
            // sought as three blanks and 12.
            p.seek(Value(padl(szukanie, 5)), true);
            tk::ustaw_eof(*b);  // past the last line: on it, the browse is not closed as empty
        }
    }
    return result;
}

}  // namespace tax::pozyksef
