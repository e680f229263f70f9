// The received e-invoice browse "Kopiowanie dokumento`w zaimportowanych z KSeF do ZELMORANU":
// the purchase rows of KSEF_IMP in six orders, the detail window of the current row, the note
// (F4), the deletion of one row or of every purchase row of a period together with their files,
// the copy into a goods receipt (Enter), the types list (F7) and the outside viewer (F6); on
// leaving, the rows already copied may be removed. The filter on purchases lives only while the
// browse is open.
#include <filesystem>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/fs/run.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "tax/ksef_imp/ksef_imp.h"
#include "tax/ksef_shared.h"
#include "tax/ksef_viewer.h"

using namespace platform;
using namespace platform::term;

namespace tax::ksef_imp {

// Pairs each search heading with a reader that turns a row into the value the search on Ctrl+F3
// works on. Dates go through dtos, so 5 March 2024 is held as "20240305", and amounts become
// trimmed text with two decimals, so 1234.5 is "1234.50".
std::vector<ksef_files::SearchColumn> register_search_columns() {
    auto field = [](const char* f) {
        return [f](db::WorkArea& r) { return db::field_value(r, f); };
    };
    // Strips every space from the field, so that differences in spacing do not matter: "ABC Sp. z
    // o.o." becomes "ABCSp.zo.o.". With shown set the result also goes through _p for the Polish
    // letters; the NIP has none and skips it.
    auto packed = [](const char* f, bool shown) {
        return [f, shown](db::WorkArea& r) {
            std::string t = strtran(db::field_text(r, f), " ", "");
            return Value(shown ? text::_p(t) : t);
        };
    };
    return {
        {" Ty dokumentu ", field("rodz_dok")},
        {" Nr dokumentu ", field("nr_dowodu")},
        {" Data wystawienia ",
         [](db::WorkArea& r) { return Value(dtos(db::field_value(r, "data_wyst").date())); }},
        {" Wartos`c` dokumentu ",
         [](db::WorkArea& r) { return Value(alltrim(str(db::field_num(r, "wartosc"), 13, 2))); }},
        {" Nr KSeF ", field("nr_ksef")},
        {" Plik XML", field("plik_xml")},
        {" Nazwa kontrahenta ", packed("nazwa_knt", true)},
        {" NIP kontrahenta ", packed("nip", false)},
        {" Adres kontrahenta ", packed("adres", true)}};
}

namespace {

// Looks the work area up by alias on each call and throws when it is not open, so callers may use
// the reference without a null check.
db::WorkArea& reg() {
    db::WorkArea* w = db::areas().find("ksef_imp");
    if (!w) throw RuntimeError("KSF_IMP", "nie otwarta baza KSEF_IMP");
    return *w;
}

// Any value other than "z" is shown as a sale. The padding to 8 characters gives both words one
// width, so in the detail window a shorter word fully overwrites a longer one.
std::string kierunek(db::WorkArea& k) {
    return padr(db::field_text(k, "oper_kier") == "z" ? "Zakup" : text::_p("Sprzedax`"), 8);
}

// Titles of the index orders, stored from 0 while orders count from 1: order 3 is described by
// kOrders[2]. The sequence has to follow the order numbers of the table.
const char* const kOrders[] = {"Wg rodzaju dokumentu, daty wystawienia i numeru dokumentu",
                               "Wg numeru dokumentu i daty wystawienia",
                               "Wg daty wystawienia i n-ru dokumentu",
                               "Wg numeru KSeF",
                               "Wg nazwy kontrahenta, numeru dokumentu i daty wystawienia",
                               "Wg NIP-u, numeru dokumentu i daty wystawienia"};

// The order of each column (0: unchanged).
const int kColumnOrder[] = {1, 2, 3, 3, 3, 5, 6, 4, 0};

}  // namespace

// Picks the colour pair of the current row from the module the document was sent to. It is handed
// to ExchangeColumns as a callback and so takes no row; it reads whatever row KSEF_IMP stands on.
// With colours switched off, at end of file, or for a blank or unlisted module it falls back to
// {1, 2}.
std::vector<int> kolory_ksef() {
    db::WorkArea& k = reg();
    if (memvar::num("sp_kolory") != 1 || k.eof()) return {1, 2};
    const std::string m = db::field_text(k, "modul");
    if (m == "V") return {6, 2};
    if (m == "S") return {5, 2};
    if (m == "K") return {7, 2};
    if (m == "F") return {4, 2};
    if (m == "R") return {3, 2};
    return {1, 2};
}

// Draws the detail window in two passes: 1 writes the fixed labels once, any other value writes
// the fields of the current row over them. The rows are counted up from the bottom of the screen,
// so labels and values must keep the same R offsets as the frame opened in PrzeglDoki.
bool TKSF_IMP::Wypisz_Okno(int nCo) {
    tk::ColourSetGuard colours{Value(38)};
    const int R = maxrow() + 1;
    auto at = [](int r, int c, const std::string& t, const std::string& colour = {}) {
        devpos(r, c);
        devout(t, colour);
    };
    if (nCo == 1) {
        at(R - 11, 3, "Dokument:");
        at(R - 11, 22, "Nr:");
        at(R - 10, 3, "Data:");
        at(R - 10, 21, "Kierunek operacji:");
        at(R - 10, 50, text::_p("Wartos`c`:"));
        at(R - 9, 3, "Kontr.:");
        at(R - 8, 3, "Adres:");
        at(R - 7, 3, "Plik:");
        at(R - 6, 3, "Nr KSeF:");
        at(R - 5, 3, "Uwagi:");
        return true;
    }
    db::WorkArea& k = reg();
    const std::string b = k_bold(Value(-1), Value(38));
    at(R - 11, 13, padr(db::field_text(k, "rodz_dok"), 7), b);
    // The cut comes after _p, so it counts converted characters; 50 of them from column 26 end at
    // column 75, inside an 80-column window.
    at(R - 11, 26, text::_p(db::field_text(k, "nr_dowodu")).substr(0, 50), b);
    at(R - 10, 9, dtoc(db::field_value(k, "data_wyst").date()), b);
    at(R - 10, 40, kierunek(k), b);
    at(R - 10, 59, str(db::field_num(k, "wartosc"), 15, 2), b);
    at(R - 9, 10, skrtekst(db::field_text(k, "nazwa_knt"), 66), b);
    at(R - 8, 10, skrtekst(db::field_text(k, "adres"), 66), b);
    at(R - 7, 9, skrtekst(db::field_text(k, "plik_xml"), 67), b);
    at(R - 6, 12, text::_p(db::field_text(k, "nr_ksef")), b);
    at(R - 5, 12, text::_p(db::field_text(k, "uwagi")), b);
    return true;
}

// Runs the whole browse: saves the work area and screen, builds the grid, then loops on keys until
// the user leaves or the list turns out empty. The guards undo the screen, filter, area and cursor
// on every way out, including the early return and an exception.
bool TKSF_IMP::PrzeglDoki() {
    const int cursor = setcursor(0);
    tk::ColourSetGuard colours{Value(35)};
    db::WorkArea& k = reg();
    // Declared before the guard that refers to it, so it is still alive when that guard's
    // destructor restores the area.
    Value saved;
    db::zap_obszar(saved, "KSEF_IMP", 1);
    struct Restore {
        Value& s;
        int cursor;
        db::WorkArea& k;
        ~Restore() {
            // The filter is dropped before the saved area is put back, so code that uses the table
            // after the browse sees sales rows as well.
            k.set_filter("");
            db::odtw_obszar(s);
            setcursor(cursor);
        }
    } restore{saved, cursor, k};
    // This test runs before the purchase filter is set, so it only catches a table without any
    // visible row. A table holding nothing but sales passes here and is caught inside the loop.
    k.go_top();
    if (k.eof()) {
        tk::kom3(Value(text::_p("Brak zaimportowanych dokumento`w w bazie pos`redniej!")), 0, 0, 3);
        return true;
    }
    // Counts of rows and columns, one more than the last index. On a 25-row screen the upper frame
    // takes rows 2 to 12 with the grid in 3 to 11, and the detail window takes rows 13 to 21.
    const int R = maxrow() + 1, C = maxcol() + 1;
    tk::StatlineGuard help(
        "Ctrl+F1-Informacja,F7-Opis typo`w dokumento`w KSeF,F6-Wizualizacja dokumentu,"
        "Ctrl+K-Kolory,Enter-Wysl`anie pozycji do baz programu VORNA,Del-Usuwanie pozycji,"
        "Ctrl+Del-Usuwanie zbiorcze pozycji,F4-Uwagi,Esc-Wyjs`cie z przegla`darki");
    const std::string screen = savescreen(0, 0, R - 1, C - 1);
    struct Screen {
        const std::string& s;
        int r, c;
        ~Screen() { restscreen(0, 0, r - 1, c - 1, s); }
    } put_back{screen, R, C};
    tk::_rozwin(-2, 0, 0, R - 3, C - 1, {}, Value(32));
    tk::frame_top_text(
        0, 0,
        padc(text::_p("Kopiowanie dokumento`w zaimportowanych z KSeF do ZELMORANU"), C + 1)
            .substr(0, static_cast<size_t>(C)),
        k_set_kolor(0, Value(32), 11), 0, C - 1);
    k.set_order(1);
    // Limits the list to purchases. The order is chosen first, and the go_top after the columns
    // are added then lands on the first purchase in that order.
    k.set_filter("oper_kier == 'z'");
    db::areas().select_area(k.number());
    tk::_rozwin(1, 2, 1, R - 13, C - 2, {}, Value(35));
    auto b = tk::tbrowsedb(3, 2, R - 14, C - 3);
    // These are single-byte box-drawing codes of the DOS code pages, not UTF-8, so they must stay
    // as escapes.
    b->head_sep = "\xC2\xC4";
    b->col_sep = "\xB3 ";
    ksef_files::ExchangeColumns cols(*b, k, kolory_ksef);
    auto column = [&cols](const std::string& heading, std::function<Value(db::WorkArea&)> fn) {
        cols.add(heading, std::move(fn));
    };
    // The sequence of these nine columns is tied to kColumnOrder: inserting or moving one means
    // changing the same position there, or moving the cursor would pick the wrong order.
    column("Rodz.dok.", [](db::WorkArea& r) { return db::field_value(r, "rodz_dok"); });
    column("Nr dokumentu",
           [](db::WorkArea& r) { return Value(padr(db::field_text(r, "nr_dowodu"), 30)); });
    column("Data wyst.", [](db::WorkArea& r) { return db::field_value(r, "data_wyst"); });
    column("Kier.oper.", [](db::WorkArea& r) { return Value(kierunek(r)); });
    column(text::_p("Wartos`c`"), [](db::WorkArea& r) { return db::field_value(r, "wartosc"); });
    column("Kontrahent",
           [](db::WorkArea& r) { return Value(skrtekst(db::field_text(r, "nazwa_knt"), 30)); });
    column("NIP", [](db::WorkArea& r) { return db::field_value(r, "nip"); });
    column("Numer KSeF", [](db::WorkArea& r) { return db::field_value(r, "nr_ksef"); });
    column("Uwagi", [](db::WorkArea& r) { return db::field_value(r, "uwagi"); });
    tk::hold_to_prefix(*b, "");
    k.go_top();
    b->set_col_pos(1);
    tk::_rozwin(1, R - 12, 1, R - 4, C - 2, {}, Value(38));
    Wypisz_Okno(1);
    // The text typed so far for the incremental search. It belongs to the current order and is
    // emptied whenever the cursor changes column.
    std::string szukanie;
    // Kept outside the loop because the validation blocks of the period window hold references to
    // them.
    Value od, dox;
    for (;;) {
        db::areas().select_area(k.number());
        const bool stable = tk::dbstabilize(*b);
        // Details and the search line are drawn only once the grid has settled, so a run of fast
        // cursor keys is not slowed by repainting them for each row passed.
        if (stable) {
            Wypisz_Okno(2);
            // The max guards against order 0, the natural order, which would otherwise index
            // kOrders at -1; it is described with the first title instead.
            tk::daj_wzorzec(Value(szukanie),
                            Value(text::_p(kOrders[std::max(1, k.order_number()) - 1])));
        }
        // Reached when no purchase is left, for example after the last one has been deleted. It
        // waits for a stable grid, since the position is not final before that.
        if (k.eof() && stable) {
            tk::kom3(Value(text::_p("Brak zaimportowanych dokumento`w w katalogu IMPORT.")));
            break;
        }
        const int key = e_inkey(0);
        // Both calls get the key before the branches below; when either returns true the loop
        // starts again and the key goes no further.
        if (tk::ifdelfresh(*b)) continue;
        if (tk::obs_obiekt(key, *b)) continue;
        const std::string cfg = memvar::text("pikconfig");
        if (key == K_CTRL_K) {
            // The legend makes sense only while row colours are on, and is shown only under these
            // two configurations.
            if (memvar::num("sp_kolory") == 1 && (cfg == "TK_RW" || cfg == "VAT")) {
                auto pair = [](int n, const char* t) {
                    return Value::array({Value(k_set_kolor(0, Value(35), n)), Value(text::_p(t))});
                };
                tk::legenda(Value::array({pair(1, "Dokument nieprzesl`any do baz programu VORNA"),
                                          pair(17, "Dokument przesl`any do modul`u VAT"),
                                          pair(15, "Dokument przesl`any do modul`u QV"),
                                          pair(13, "Dokument przesl`any do modul`u FK"),
                                          pair(19, "Dokument przesl`any do modul`u KSIE`GA"),
                                          pair(7, "Dokument przesl`any do modul`u RYCZAL`T")}));
            }
        } else if (key == K_F4) {
            if (!db::semaf_t(false)) continue;
            // Releases the semaphore on every way out of this branch, so it is held through the
            // whole edit.
            struct Sem {
                ~Sem() { db::semaf_f(true); }
            } sem;
            const std::string old = db::field_text(k, "uwagi");
            Value in(old);
            {
                tk::ColourSetGuard c38{Value(38)};
                // Read on its own, whatever display pass the screen before left on.
                tk::read_one_field(
                    R - 5, 12, in,
                    Value(std::string(static_cast<size_t>(db::field_width(k, "uwagi")), 'X')),
                    Value());
            }
            // The record is locked only for the write, not while the user types. Without the lock
            // nothing is stored.
            if (db::_rec_lock()) {
                db::put_field(k, "uwagi", in);
                k.table().flush_record();
                db::_db_unlock(1);
            }
            // The list is redrawn only if the text differs from what was there before the edit.
            if (in.as_str() != old) b->refresh_all();
        } else if (key == K_DEL) {
            if (suite::blokada_kom(3)) continue;
            Value extra;
            // A blank module means the document was not yet sent anywhere, so the question carries
            // an extra line warning of that.
            if (alltrim(db::field_text(k, "modul")).empty())
                extra = Value::array(
                    {Value(text::_p("Dokument nie zostal` jeszcze przesl`sny do systemu VORNA."))});
            // The question depends on the p_query level: at 1 or below the row is deleted without
            // asking, from 2 up it is asked, and from 3 up the result is reported as well.
            if (memvar::num("p_query") > 1 &&
                !tk::decyzja(false, Value(text::_p("Chcesz usuna`c` dokument z bazy pos`redniej?")),
                             0, 0, extra))
                continue;
            bool deleted = false;
            std::string plik;
            if (db::semaf_t(false)) {
                if (db::_rec_lock()) {
                    // The file name has to be read before the record is deleted, while the row is
                    // still current and locked.
                    plik = alltrim(db::field_text(k, "plik_xml"));
                    k.delete_record();
                    k.table().flush_record();
                    db::_db_unlock(0);
                    deleted = true;
                }
                db::semaf_f(true);
            }
            if (deleted) {
                // The file goes only after its row is deleted, so a row that could not be locked
                // keeps its XML. The name is joined to the import folder through safe_join, and
                // when that gives no path, or the name is empty, no file is touched.
                const auto path = fs::safe_join(sciezka_imp(), plik);
                if (path && !plik.empty() && fs::file(*path)) fs::e_filedelete(*path);
                Value note(text::_p("Pozycja zostal`a usunie`ta!"));
                // Looks at the disk again instead of relying on the delete call. A file that is
                // still there is named in the message, which is then shown whatever the p_query
                // level.
                const bool left = path && !plik.empty() && fs::file(*path);
                if (left)
                    note = Value::array(
                        {note, Value(text::_p("Plik nie zostal` usunie`ty:")), Value(plik)});
                if (memvar::num("p_query") > 2 || left) tk::kom3(note, 0, 0, 3);
                b->go_top();
                b->refresh_all();
            } else {
                tk::kom3(Value(text::_p("Pozycja nie zostal`a usunie`ta!")), 0, 0, 3);
            }
        } else if (key == K_CTRL_DEL) {
            if (suite::blokada_kom(3)) continue;
            Value st;
            // The steps below need the rows to run by issue date: the first and last rows give the
            // default period, and the seek uses a date key.
            db::zap_obszar(st, "KSEF_IMP", 3);
            bool any = false;
            {
                // The inner block ends before the browse is refreshed, so the area is back in its
                // former order and place by then.
                struct R2 {
                    Value& s;
                    ~R2() { db::odtw_obszar(s); }
                } r2{st};
                k.go_top();
                Date d1 = db::field_value(k, "data_wyst").date();
                k.go_bottom();
                Date d2 = db::field_value(k, "data_wyst").date();
                // Keeps the proposed period from running backwards, which the check on the end
                // date would refuse.
                if (d2 < d1) d2 = d1;
                od = Value(d1);
                dox = Value(d2);
                bool esc = false;
                {
                    tk::ColourSetGuard c38{Value(38)};
                    tk::WindowGuard win(
                        tk::_rozwin(-2, 11, 31, 15, 49, "Wybierz okres", Value(38)));
                    tk::StatlineGuard h("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
                    devpos(13, 33);
                    devout("od:");
                    devpos(14, 33);
                    devout("do:");
                    int opcja = 1;
                    tk::pikedycja(true);
                    // Moves between the two dates until inc_opcje reports the end. The start may
                    // not be empty and the end may not precede it; both blocks capture by
                    // reference, so the end is compared with the start as just typed.
                    for (;;) {
                        if (opcja == 1)
                            tk::read_par(13, 37, od, {}, expr::make_block([&od](std::span<Value>) {
                                             return Value(!od.date().empty());
                                         }));
                        else
                            tk::read_par(14, 37, dox, {}, expr::make_block([&](std::span<Value>) {
                                             return Value(dox.date() >= od.date());
                                         }));
                        if (tk::inc_opcje(opcja, 2)) break;
                    }
                    // Taken right after the input, before the question below reads keys of its own
                    // and changes lastkey.
                    esc = lastkey() == K_ESC;
                }
                if (!esc &&
                    tk::decyzja(
                        true, Value(text::_p("Chcesz usuna`c` pozycje z wybranego okresu?")), 0, 0,
                        Value::array({Value("Wybrano okres od " + dtoc(od.date()) + " do " +
                                            dtoc(dox.date()))}))) {
                    tk::WindowGuard note(
                        tk::kom4(Value(text::_p("usuwanie pozycji z bazy pos`redniej..."))));
                    tk::WindowGuard bar(tk::initprogres());
                    std::vector<uint32_t> rows;
                    // The soft seek stops at the first row on or after the start date: for 5 to 20
                    // March with nothing on the 5th it may land on the 7th. The walk ends at the
                    // first date past the period. Record numbers are gathered first, so deleting
                    // does not disturb the position the walk depends on.
                    for (k.seek(Value(dtos(od.date())), true); !k.eof(); k.skip(1)) {
                        if (db::field_value(k, "data_wyst").date() > dox.date()) break;
                        rows.push_back(k.recno());
                    }
                    // One lock on the whole table covers the batch; if it is refused, no row and
                    // no file is removed.
                    if (db::_file_lock()) {
                        int i = 0;
                        for (uint32_t r : rows) {
                            tk::goprogres(++i, static_cast<double>(rows.size()));
                            k.go_to(r);
                            // As with a single deletion, the name is read before the row goes and
                            // the file is removed after it.
                            const std::string plik = alltrim(db::field_text(k, "plik_xml"));
                            k.delete_record();
                            k.table().flush_record();
                            const auto p = fs::safe_join(sciezka_imp(), plik);
                            if (p && !plik.empty() && fs::file(*p)) fs::e_filedelete(*p);
                        }
                        db::_db_unlock(0);
                        any = true;
                    }
                }
            }
            if (any) {
                b->go_top();
                b->refresh_all();
            }
        } else if (key == K_ENTER && stable && db::field_text(k, "oper_kier") == "z") {
            if (memvar::num("p_query") >= 2 &&
                !tk::decyzja(true, Value(text::_p("Skopiowac` dokument do modul`u ZELMORAN?"))))
                continue;
            if (Kop2Ewi()) {
                // The copy works with other tables, so this area is selected again before the grid
                // is brought up to date.
                db::areas().select_area(k.number());
                tk::after(*b);
            }
            clear_keyboard();
        } else if (key == K_F6) {
            show_in_viewer(sciezka_imp() + alltrim(db::field_text(k, "plik_xml")), true);
        } else if (key == K_F7) {
            Op_Typ(db::field_text(k, "rodz_dok"));
        } else if (key == K_ESC || key == K_CTRL_W || tk::k_close(key)) {
            clear_keyboard();
            // The question is whether to go on browsing, so a yes returns to the loop and a no
            // leaves.
            if (memvar::num("p_query") > 1 &&
                tk::decyzja(false, Value(text::_p("Czy kontynuowac` przegla`d ?"))))
                continue;
            bool copied = false;
            {
                Value st;
                db::zap_obszar(st, "KSEF_IMP", 7);
                // The filter is lifted so that copied rows of either direction are found. It need
                // not be set again, because this branch ends by leaving the loop.
                k.set_filter("");
                // A soft seek may stop on a row with a higher key, so the status is checked too
                // before the row counts as copied.
                copied = k.seek(Value("1"), true) && db::field_num(k, "status") == 1;
                db::odtw_obszar(st);
            }
            if (copied &&
                tk::decyzja(
                    true, Value(text::_p("Usuna`c` przesl`ane dokumenty z bazy?")), 0, 0,
                    Value::array({Value(text::_p("W bazie pos`redniej znajduja` sie` dokumenty")),
                                  Value("przeniesione do ewidencji. Nie ma potrzeby"),
                                  Value(text::_p("przetrzymywania ich dl`ux`ej w bazie."))})))
                Del_Przeslane(1);
            // The cleanup is only offered; leaving goes ahead whether or not the copied rows are
            // removed.
            break;
        } else if ((key == K_RIGHT || key == K_END) && b->col_pos() < b->col_count()) {
            szukanie.clear();
            if (key == K_RIGHT)
                tk::wprawo(*b);
            else
                tk::dokonca(*b);
            // The column the cursor lands on decides the order. Columns 3, 4 and 5 share order 3,
            // so moving among them changes nothing, while column 9 maps to 0 and keeps the order
            // in force: coming from column 8, that is order 4.
            if (const int o = kColumnOrder[b->col_pos() - 1]) k.set_order(o);
            tk::after(*b);
        } else if ((key == K_LEFT || key == K_HOME) && b->col_pos() > 1) {
            szukanie.clear();
            if (key == K_LEFT)
                tk::wlewo(*b);
            else
                tk::dopoczatku(*b);
            if (const int o = kColumnOrder[b->col_pos() - 1]) k.set_order(o);
            tk::after(*b);
        } else if (key == K_CTRL_F3) {
            if (ksef_files::search_columns(k, register_search_columns(), "")) b->refresh_all();
        } else if ((key >= 32 && key <= 255) || key == K_BS || key == K_F10) {
            if (key == K_F10)
                szukanie.clear();
            else if (key == K_BS) {
                if (!szukanie.empty()) szukanie.pop_back();
            } else
                szukanie += static_cast<char>(key);
            b->go_top();
            const bool found = k.seek(Value(szukanie));
            // The outcome is also published in a memory variable, outside this function.
            memvar::assign("znaleziony", Value(found));
            // Nothing found: the list stays on its first row (at the end it would be closed as
            // empty).
            if (!found) b->go_top();
            b->refresh_all();
        }
    }
    return true;
}

}  // namespace tax::ksef_imp
