// The outgoing queue browse "Lista pozycji do wysl`ania do KSeF": the queue rows of the current
// branch, up to 100 of them marked for the hand-off (only rows without a KSeF number), a row
// deleted together with its copy in the read folder, and the detail window of the row under the
// cursor. The only change the browse itself makes to KSEF_EXP is deleting a row; the object's
// file lock covers it. The marks live while the browse is open.
#include <algorithm>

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
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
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
#include "tax/ksef_exp/ksef_exp.h"
#include "tax/ksef_shared.h"

using namespace platform;
using namespace platform::term;

namespace tax::ksef_exp {

namespace {

// Both ways of marking, Ins/+ and Alt+Plus, stop at this limit. The help line and the Alt+Plus
// message spell out 100 as text, so they have to change together with this number.
constexpr size_t kIleElem = 100;

// The area is looked up by alias on each call, and a closed queue ends in an error rather than a
// null, so callers use the reference without testing it.
db::WorkArea& queue() {
    db::WorkArea* w = db::areas().find("ksef_exp");
    if (!w) throw RuntimeError("KSF_EXP", "nie otwarta baza KSEF_EXP");
    return *w;
}

// Only "z" counts as a purchase; any other value, a blank included, reads as a sale. The padding
// to 8 lets the shorter word wipe out the longer one when the detail window is written over in
// place.
std::string kierunek(db::WorkArea& q) {
    return padr(db::field_text(q, "oper_kier") == "z" ? "Zakup" : text::_p("Sprzedax`"), 8);
}

// Indexed by the queue's order number minus 2: order 2 takes the first text and order 5 the last.
// A new order needs its text here and its column in order_of_column.
const char* const kOrders[] = {"Wg dokumentu, daty i numeru dokumentu", "Wg numeru KSeF",
                               "Wg UPO, dokumentu, numeru i daty dokumentu", "Wg pliku"};

// Gives the index order that suits the column under the cursor, so that typed text searches what
// the operator is looking at. The mark column and the five document columns (1 to 6) share order
// 2; the KSeF number, UPO and file columns (7, 8, 9) have orders 3, 4 and 5. Inserting or moving a
// column in PokazDoki shifts these numbers.
int order_of_column(int col) {
    if (col <= 6) return 2;
    if (col == 7) return 3;
    if (col == 8) return 4;
    return 5;
}

}  // namespace

// The tests run from the furthest state back and the first that fits wins: a row with both a UPO
// and a KSeF number gets 6, not 5, and status -1 counts only while the number is still blank. With
// colours switched off, or with no row, the plain pair is returned before any field is read.
std::vector<int> kolory_ksef() {
    db::WorkArea& q = queue();
    if (memvar::num("sp_kolory") != 1 || q.eof()) return {1, 2};
    if (!alltrim(db::field_text(q, "upo")).empty()) return {6, 2};
    if (!alltrim(db::field_text(q, "nr_ksef")).empty()) return {5, 2};
    if (db::field_num(q, "status") == -1) return {4, 2};
    return {1, 2};
}

// Called with 1 it writes the fixed labels, with any other value the data of the current queue
// row. PokazDoki draws the labels once and then only the data, so every value has to cover what
// the previous row left behind. Rows are counted up from the bottom of the screen and must stay
// inside the frame PokazDoki draws from R - 10 to R - 3.
bool TKSF_EXP::Wypisz_Okno(int nCo) {
    tk::ColourSetGuard colours{Value(38)};
    const int R = maxrow() + 1, C = maxcol() + 1;
    auto at = [](int r, int c, const std::string& t) {
        devpos(r, c);
        devout(t);
    };
    if (nCo == 1) {
        at(R - 9, 3, "Dokument:");
        at(R - 9, 18, "Nr:");
        at(R - 8, 3, "Data:");
        at(R - 8, 21, "Kierunek operacji:");
        at(R - 8, 50, text::_p("Wartos`c`:"));
        at(R - 7, 3, "Kontrahent:");
        at(R - 6, 3, "Plik:");
        at(R - 5, 3, "Nr KSeF:");
        at(R - 4, 3, "UPO:");
        return true;
    }
    db::WorkArea& q = queue();
    std::string kontr;
    if (db::WorkArea* k = db::areas().find("kontrahe")) {
        // The customer table may be in use elsewhere with its own order and position; both are put
        // back when this block ends, so the name is copied out before that.
        db::KeepArea keep(k, db::KeepArea::kOrderRecord);
        k->set_order(1);
        // The key is the enterprise followed by the row's customer code. With no queue row or no
        // such customer the text stays empty, and the padding below blanks the line.
        if (!q.eof() && k->seek(Value(suite::przeds() + db::field_text(q, "kontrahent"))))
            kontr =
                alltrim(db::field_text(*k, "skrot")) + ", " + alltrim(db::field_text(*k, "nazwa"));
    }
    kontr = text::_p(kontr);
    // On an 80-column screen the limit is 63: a longer name is cut to 60 characters plus three
    // dots, and so ends just inside the frame. The conversion comes first so that the length
    // measured is that of the text shown.
    if (static_cast<int>(kontr.size()) > C - 17) kontr = kontr.substr(0, C - 20) + "...";
    std::string plik = alltrim(db::field_text(q, "plik"));
    if (static_cast<int>(plik.size()) > C - 11) plik = plik.substr(0, C - 14) + "...";
    const std::string bold = k_bold(Value(-1), Value(38));
    auto val_at = [&](int r, int c, const std::string& t) {
        devpos(r, c);
        devout(t, bold);
    };
    val_at(R - 9, 13, db::field_text(q, "dokument"));
    // The lower bound of 0 matters on a very narrow screen: a negative length would turn into a
    // huge unsigned one and switch the cut off.
    val_at(R - 9, 22, db::field_text(q, "nr_dowodu").substr(0, std::max(0, C - 25)));
    val_at(R - 8, 9, dtoc(db::field_value(q, "data_wyst").date()));
    val_at(R - 8, 40, kierunek(q));
    val_at(R - 8, 59, str(db::field_num(q, "wartosc"), 15, 2));
    val_at(R - 7, 15, padr(kontr, C - 17));
    val_at(R - 6, 9, padr(plik, C - 11));
    val_at(R - 5, 38, db::field_text(q, "nr_ksef"));
    val_at(R - 4, 8, db::field_text(q, "upo").substr(0, std::max(0, C - 10)));
    return true;
}

// The row goes first and its copy in the read folder after it. A false result therefore does not
// mean that nothing happened: the row is already deleted and only the file remains, which the
// operator is told by name.
bool TKSF_EXP::Del_Poz() {
    db::WorkArea& q = queue();
    // Read while the row is still intact, because the file is dealt with only after the delete.
    const std::string name = alltrim(db::field_text(q, "plik"));
    {
        db::AreaGuard g(q.number());
        q.delete_record();
        q.table().flush_record();
    }
    const auto path = fs::safe_join(sciezkaOdcz, name);
    if (path && !name.empty() && fs::file(*path)) fs::e_filedelete(*path);
    // The disk is asked again instead of relying on the result of the erase. A file that was
    // missing from the start thus counts as success, and only one still present is reported.
    if (path && !name.empty() && fs::file(*path)) {
        std::string folder = fs::shown_path(sciezkaOdcz + "/");
        if (folder.size() > 60) folder = folder.substr(0, 57) + "...";
        std::string shown = name;
        if (shown.size() > 75) shown = shown.substr(0, 72) + "...";
        tk::kom3(Value::array({Value("W katalogu: " + folder),
                               Value(text::_p("pozostal` nieskasowany plik:")), Value(shown)}),
                 0, 0, 5);
        return false;
    }
    return true;
}

// Everything changed for the browse (colours, cursor, work area, help line, screen) is held by a
// local object that puts it back on any way out, an exception included. They unwind in reverse
// order, so the objects they refer to, such as saved_area and screen, must stay declared before
// them. The loop then handles one key per pass.
bool TKSF_EXP::PokazDoki() {
    const int cursor = setcursor(0);
    tk::ColourSetGuard colours{Value(35)};
    Value saved_area;
    db::WorkArea& q = queue();
    db::zap_obszar(saved_area, "KSEF_EXP", 2);
    struct Restore {
        Value& s;
        int cursor;
        ~Restore() {
            db::odtw_obszar(s);
            setcursor(cursor);
        }
    } restore{saved_area, cursor};

    // Marks are record numbers, not screen positions, so they survive a change of order, a search
    // and a redraw.
    std::vector<uint32_t> czy_oznacz;
    std::string szukanie;
    const int R = maxrow() + 1, C = maxcol() + 1;
    tk::StatlineGuard help(
        "Ctrl+F1-Informacja,Ins/+-Oznaczanei/odznaczanie pozycji,Alt+Plus-Zaznaczanei wszystkich "
        "pozycji (do 100 pozycji),AltMinus- Odznaczanie wszystkich pozycji,Enter/Ctrl+Enter - "
        "Wysl`anie zaznaczonych pozycji do KSeF,Del-Usuwanie pozycji,Esc-Wyjs`cie z "
        "przegla`darki");
    const std::string screen = savescreen(0, 0, R - 1, C - 1);
    struct Screen {
        const std::string& s;
        int r, c;
        ~Screen() { restscreen(0, 0, r - 1, c - 1, s); }
    } put_back{screen, R, C};

    tk::_rozwin(-2, 0, 0, R - 3, C - 1, {}, Value(32));
    devpos(0, 0);
    devout(padc(text::_p("Lista pozycji do wysl`ania do KSeF"), C - 25),
           k_set_kolor(0, Value(32), 11));
    // Order 2 belongs to column 2, where the cursor starts. The two must agree, and the order must
    // stay within 2 to 5 for the index into kOrders.
    q.set_order(2);
    db::areas().select_area(q.number());
    tk::_rozwin(1, 2, 1, R - 11, C - 2, {}, Value(35));
    auto b = tk::tbrowsedb(3, 2, R - 12, C - 3);
    b->head_sep = "\xC2\xC4";
    b->col_sep = "\xB3 ";
    ksef_files::ExchangeColumns cols(*b, q, kolory_ksef);
    auto column = [&cols](const std::string& heading, std::function<Value(db::WorkArea&)> fn) {
        cols.add(heading, std::move(fn));
    };
    // The column looks into the live list of marks each time a row is drawn, so a change of marks
    // shows only after that row is refreshed. The list must outlive the columns.
    column(" ", [&czy_oznacz](db::WorkArea& r) {
        const bool marked =
            std::find(czy_oznacz.begin(), czy_oznacz.end(), r.recno()) != czy_oznacz.end();
        return Value(marked ? "*" : " ");
    });
    column("Dok.", [](db::WorkArea& r) { return db::field_value(r, "dokument"); });
    column("Data", [](db::WorkArea& r) { return db::field_value(r, "data_wyst"); });
    column(text::_p("Nr dokumentu"),
           [](db::WorkArea& r) { return db::field_value(r, "nr_dowodu"); });
    column("Kier.oper.", [](db::WorkArea& r) { return Value(kierunek(r)); });
    column(text::_p("Wartos`c`"), [](db::WorkArea& r) { return db::field_value(r, "wartosc"); });
    column("Numer KSeF", [](db::WorkArea& r) { return db::field_value(r, "nr_ksef"); });
    column("UPO", [](db::WorkArea& r) { return db::field_value(r, "upo"); });
    column("Plik", [](db::WorkArea& r) { return db::field_value(r, "plik"); });
    // The branch code begins the keys used here: it confines the browse to the branch's rows and
    // is put before the typed text in a search.
    const std::string cKrok = suite::zaklad();
    tk::hold_to_prefix(*b, cKrok);
    tk::na_gore(cKrok);
    b->set_col_pos(2);
    tk::_rozwin(1, R - 10, 1, R - 3, C - 2, {}, Value(38));
    Wypisz_Okno(1);

    for (;;) {
        // Helpers such as tk::na_gore and tk::key_has_prefix are given no work area, so the queue
        // has to be the selected one at the start of each pass, whatever a dialog or the hand-off
        // selected before.
        db::areas().select_area(q.number());
        // The detail window and the search text are written only once the browse has settled, and
        // Enter is accepted only then.
        const bool stable = tk::dbstabilize(*b);
        if (stable) {
            Wypisz_Okno(2);
            tk::daj_wzorzec(Value(szukanie), Value(text::_p(kOrders[q.order_number() - 2])));
        }
        int k;
        if (q.eof() && stable) {
            // No row to show: nothing to mark; keys are still read.
            k = e_inkey(0);
            // These keys act on a current row or on marks, so with no row they are dropped before
            // any branch below can use them.
            if (k == K_INS || k == '+' || k == K_DEL || k == K_ENTER || k == K_CTRL_ENTER) continue;
        } else {
            k = e_inkey(0);
            if (tk::ifdelfresh(*b)) continue;
        }
        // The general browse keys are offered here first; a key accepted here reaches none of the
        // branches below.
        if (tk::obs_obiekt(k, *b)) continue;
        if (k == K_CTRL_K) {
            if (memvar::num("sp_kolory") == 1)
                tk::legenda(Value::array(
                    {Value::array({Value(k_set_kolor(0, Value(35), 1)),
                                   Value("Dokument niewyeksportowany")}),
                     Value::array({Value(k_set_kolor(0, Value(35), 13)),
                                   Value(text::_p("Dokument niewyeksportowany - bl`a`d"))}),
                     Value::array(
                         {Value(k_set_kolor(0, Value(35), 15)), Value("Wyeksportowany, brak UPO")}),
                     Value::array({Value(k_set_kolor(0, Value(35), 17)),
                                   Value("Wyeksportowany, posiada UPO")})}));
        } else if (k == K_ALT_MINUS) {
            czy_oznacz.clear();
            b->refresh_all();
        } else if (k == K_ALT_PLUS) {
            // Only the rows the browse shows, the branch's: a hidden row of another branch is
            // neither marked nor counted against the limit.
            czy_oznacz.clear();
            // The walk moves the queue's record pointer, so the operator's row is remembered and
            // returned to afterwards.
            const uint32_t here = q.recno();
            const std::string shown = tk::order_prefix(cKrok);
            for (tk::na_gore(cKrok); !q.eof() && tk::key_has_prefix(shown); q.skip(1)) {
                // Tested before the row is looked at: a branch of exactly 100 unsent rows ends
                // without the message, while one more row brings it up and stops the walk.
                if (czy_oznacz.size() >= kIleElem) {
                    tk::kom3(Value::array(
                                 {Value("Zanczono 100 pozycji."),
                                  Value(text::_p("Pozostal`e pozycje nie be`da` zaznaczone."))}),
                             0, 0, 4);
                    break;
                }
                if (alltrim(db::field_text(q, "nr_ksef")).empty()) czy_oznacz.push_back(q.recno());
            }
            q.go_to(here);
            b->refresh_all();
        } else if (k == K_INS || k == '+') {
            const uint32_t rec = q.recno();
            // An existing mark is looked for before the KSeF number, so a mark can be removed even
            // if the row has received its number since.
            auto it = std::find(czy_oznacz.begin(), czy_oznacz.end(), rec);
            if (it != czy_oznacz.end()) {
                czy_oznacz.erase(it);
            } else if (alltrim(db::field_text(q, "nr_ksef")).empty()) {
                if (czy_oznacz.size() >= kIleElem) {
                    tk::kom3(Value(text::_p("Brak mox`liwos`ci zaznaczenia kolejnego elementu !")),
                             0, 0, 3);
                    // Pairs with the down() below, which runs after every Ins and would otherwise
                    // carry the cursor off the refused row.
                    b->up();
                } else {
                    czy_oznacz.push_back(rec);
                }
            }
            // The row is refreshed before the cursor leaves it, otherwise its star would not
            // follow the change.
            b->refresh_current();
            b->down();
        } else if (k == K_DEL) {
            if (suite::blokada_kom(3)) continue;
            const bool ksef = !alltrim(db::field_text(q, "nr_ksef")).empty();
            const bool upo = !alltrim(db::field_text(q, "upo")).empty();
            // A row the sender has taken over and not finished keeps until it has: while the
            // queue is open the sender cannot write the number the system gave the document,
            // and a row deleted now would lose it (the document then looks never sent).
            if (!ksef && db::field_num(q, "status") != -1) {
                const std::string plik = alltrim(db::field_text(q, "plik"));
                // The list holds the branch's rows of all months, so the sender's hold is looked
                // up in the month the file name gives. The month of this visit serves only when
                // the name gives none.
                std::string month = ksef_files::file_month_folder(plik);
                if (month.empty()) month = folder_miesiaca();
                if (ksef_files::taken_by_sender(month, plik)) {
                    tk::kom3(Value::array({Value(text::_p("Dokument jest aktualnie wysyl`any do KSeF.")),
                                           Value(text::_p("Pozycja nie mox`e byc` usunie`ta."))}),
                             0, 0, 5);
                    continue;
                }
            }
            Value lines;
            // Stays true, with no warning lines, only for a row that has its UPO. A row without a
            // number and one still waiting for its UPO each get their own warning and false.
            bool def = true;
            if (!ksef && !upo) {
                def = false;
                lines = Value::array(
                    {Value(text::_p("Dokument nie zostal jeszcze przesl`any do KSeF.")),
                     Value(text::_p("Jex`eli usuniesz pozycje`,")),
                     Value(text::_p("nie be`dzie mox`liwos`ci wysl`ania go do KSeF."))});
            } else if (ksef && !upo) {
                def = false;
                lines = Value::array(
                    {Value(text::_p("Dokument zostal` przesl`any do KSeF,")),
                     Value("ale nie odebrano UPO dla tego dokumentu."),
                     Value(text::_p("Jex`eli usuniesz pozycje`, nie be`dzie mox`liwe")),
                     Value("uzyskanie potwierdzenia odbioru dokumentu w KSeF.")});
            }
            if (!tk::decyzja(def, Value(text::_p("Czy skasowac` pozycje`?")), 0, 0, lines))
                continue;
            // Kept before the delete because the jump to the top moves the pointer. The mark of a
            // deleted row has to go, or it would still count towards the 100. If Del_Poz returns
            // false the mark stays, and XML2Ini passes over the deleted row with a note in its
            // report.
            const uint32_t rec = q.recno();
            if (Del_Poz()) {
                auto it = std::find(czy_oznacz.begin(), czy_oznacz.end(), rec);
                if (it != czy_oznacz.end()) czy_oznacz.erase(it);
                tk::na_gore(cKrok);
                b->refresh_all();
                if (memvar::num("p_query") > 2)
                    tk::kom3(Value(text::_p("Pozycja zostal`a usunie`ta!")), 0, 0, 3);
            }
        } else if ((k == K_ENTER || k == K_CTRL_ENTER) && stable) {
            if (czy_oznacz.empty()) {
                tk::kom3(
                    Value::array({Value("Brak zaznaczonych pozycji."),
                                  Value(text::_p("Jex`eli chcesz wysl`ac` dokumenty do KSeF,")),
                                  Value(text::_p("zanacz pozycje, kto`re chcesz przesl`ac`."))}),
                    0, 0, 5);
            } else if (tk::decyzja(
                           false,
                           Value(text::_p("Czy chcesz wysl`ac` zaznaczone dokumenty do KSeF?")))) {
                // The hand-off walks the marked rows and moves the queue pointer, so the area, the
                // order of the current column and the row are all set again afterwards. The order
                // is set before the row is sought out.
                const uint32_t here = q.recno();
                const bool done = DokSeF(czy_oznacz);
                db::areas().select_area(q.number());
                q.set_order(order_of_column(b->col_pos()));
                q.go_to(here);
                if (done) b->refresh_all();
            }
        } else if (k == K_ESC || k == K_CTRL_W || tk::k_close(k)) {
            // Keys typed ahead are thrown away first, so that they cannot answer the question that
            // may follow.
            clear_keyboard();
            if (memvar::num("p_query") > 1 &&
                tk::decyzja(false, Value(text::_p("Czy kontynuowac` przegla`d ?"))))
                continue;
            break;
        } else if ((k == K_RIGHT || k == K_END) && b->col_pos() < b->col_count()) {
            // Text typed for one order means nothing in another, so each move between columns
            // starts the search afresh.
            szukanie.clear();
            if (k == K_RIGHT)
                tk::wprawo(*b);
            else
                tk::dokonca(*b);
            // Moving from column 6 to 7, for example, switches from order 2 to order 3, and the
            // list is then sorted by KSeF number.
            q.set_order(order_of_column(b->col_pos()));
            tk::after(*b);
        } else if ((k == K_LEFT || k == K_HOME) && b->col_pos() > 1) {
            szukanie.clear();
            if (k == K_LEFT) {
                tk::wlewo(*b);
            } else {
                tk::dopoczatku(*b);
                // One step on from the beginning, so that Home lands on the document column, where
                // the browse opens, and not on the mark column. The mark column is still reached
                // with Left.
                tk::wprawo(*b);
            }
            q.set_order(order_of_column(b->col_pos()));
            tk::after(*b);
        } else if (k == K_CTRL_F3) {
            // The getter keeps only the pointer to the field name, which is sound for string
            // literals like those below but not for a temporary string.
            auto field = [](const char* f) {
                return [f](db::WorkArea& r) { return db::field_value(r, f); };
            };
            if (ksef_files::search_columns(queue(),
                                           {{" Dokument ", field("dokument")},
                                            {" Nr dokumentu ", field("nr_dowodu")},
                                            {" Data wystawienia ",
                                             [](db::WorkArea& r) {
                                                 // The date is given as year, month, day: 5 March
                                                 // 2026 becomes "20260305", so comparing the texts
                                                 // follows the calendar.
                                                 return Value(
                                                     dtos(db::field_value(r, "data_wyst").date()));
                                             }},
                                            {" Nr KSeF ", field("nr_ksef")},
                                            {" Plik ", field("plik")},
                                            {" UPO ", field("upo")}},
                                           cKrok))
                b->refresh_all();
        } else if ((k >= 32 && k <= 255) || k == K_BS || k == K_F10) {
            if (k == K_F10)
                szukanie.clear();
            else if (k == K_BS) {
                // Backspace on an empty text still goes on to the seek, which then has only the
                // branch code and leads to the branch's first row.
                if (!szukanie.empty()) szukanie.pop_back();
            } else
                szukanie += static_cast<char>(k);
            b->go_top();
            // The text is matched against the key of the current order, right after the branch
            // code: typing "12" in the KSeF column looks for numbers beginning with 12. Without a
            // match the seek stops at the next higher key.
            q.seek(Value(cKrok + szukanie), true);
            tk::stand_in_range(cKrok);  // past the branch's last entry: on it, not empty
            b->refresh_all();
        }
    }
    return true;
}

}  // namespace tax::ksef_exp
