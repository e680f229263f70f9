// The goods information window (PISZ_OKNO) and the analytic stock window (PISZ_MAGAZ): the
// stock of one goods item in every warehouse of the branch, read without locks, with one
// guarded change: in the mode "edycja" of the register kept with price history, Del deletes
// an analytic record whose quantity is 0 (at any price), after checking the record again under
// its lock (another station may have changed it since the list was built).
#include "documents/version_compare.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/achoice.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"

using namespace platform;

namespace stock {
namespace {

using detail::Rec;

constexpr int kListSet = 35;
constexpr int kInfoSet = 38;
constexpr const char* kPricePicture = "9 999 999 999.99";
constexpr const char* kQtyPicture = "9 999 999.99999";

// The _DefRows variable wins over the terminal's own size. maxrow() is the index of the last row
// counted from 0, hence the + 1: a last row of 24 gives 25 rows. def_cols does the same for
// columns.
int def_rows() {
    return static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1));
}
int def_cols() {
    return static_cast<int>(memvar::num("_DefCols", term::maxcol() + 1));
}

// Only a logical false hides the figures. A value of another type, such as an empty Value(),
// counts as yes.
bool shown_flag(const Value& WyswIlCeny) {
    return !WyswIlCeny.is_log() || WyswIlCeny.log();
}

// With price history the windows list the analytic records, without it the cards themselves, so
// searches and checks must take the filt from here.
std::string register_filt() {
    return std::string(price_history() ? kAnalyticFilt : kCardFilt);
}

// The record is of the branch, has the filt of the register mode and the table is not past
// its end.
bool of_register(const Rec& r) {
    // eof is tested first, as past the end there is no record whose fields could be compared.
    return !r.area().eof() && r.text("przeds") == suite::przeds() &&
           r.text("zaklad") == suite::zaklad() && r.text("filt") == register_filt();
}

// Gives 15 blanks when the warehouse table is not open or has no such number, so a missing name
// never stops the list. The warehouse table's own record pointer is put back.
std::string warehouse_name(int magazyn) {
    db::WorkArea* w = db::areas().find("id_magaz");
    std::string name;
    if (w) {
        db::KeepArea back(w, db::KeepArea::kRecord);
        if (w->seek(Value(suite::branch_key() + str(magazyn, 3, 0))))
            name = Rec(*w).text("nazwa_mag");
    }
    // The row keeps its columns whatever the width of the warehouse table's name.
    return padr(name, 15);
}

// F4 on a row: the whole notes of its record.
void show_notes(uint32_t recno) {
    db::WorkArea& w = stan_mag();
    Rec r(w);
    db::KeepArea back(&w, db::KeepArea::kRecord);
    w.go_to(recno);
    // The record number was collected when the list was built and no lock was held since, so the
    // record is checked again before its notes are shown.
    if (of_register(r)) {
        tk::WindowGuard win(tk::_rozwin(-1, 9, 13, 12, 67, "Uwagi", Value(kInfoSet)));
        term::put_text(11, 17, r.text("uwagi"), term::pair_attr(kInfoSet, 2));
        tk::StatlineGuard help("Nacis`nij dowolny klawisz ..");
        term::inkey(0);
    }
    term::clear_keyboard();
}

// _PISZ_MAG(tryb, nr_opcji, nr_poz): the choice list's key routine.
int _pisz_mag(int /*tryb*/, int nr_opcji, int /*nr_poz*/) {
    // tab_rec is the private variable pisz_magaz declares and fills. This routine works only while
    // that scope is alive. nr_opcji counts from 1, as the array's at() does.
    const Value& tab_rec = memvar::get("tab_rec");
    auto rec_of = [&] {
        return static_cast<uint32_t>(tab_rec.at(static_cast<size_t>(nr_opcji)).num());
    };
    switch (term::lastkey()) {
        case term::K_ESC:
        case term::K_ENTER:
            return tk::kAcAbort;
        case term::K_DEL:
            // Del deletes nothing here: it ends the list with the row chosen, and pisz_magaz then
            // decides from the last key, the mode and the register kind whether to delete.
            return tk::kAcSelect;
        case term::K_F4:
            show_notes(rec_of());
            return tk::kAcContinue;
        case term::K_F3:
            goods::above::ostatni_zakup(rec_of());
            return tk::kAcContinue;
        default:
            return tk::kAcContinue;
    }
}

// Del at the end of the list: the chosen analytic record when it is still empty.
void delete_zero_analytic(uint32_t recno, const std::string& row) {
    // The question is asked only when p_query is above 1. At 1 or below the deletion goes ahead
    // without it, still subject to the checks that follow.
    if (memvar::num("p_query") > 1 &&
        !tk::decyzja(
            true, Value("Czy usunac` analityke` ?"), 0, 0,
            Value::array({Value("Usuwanie zerowego rekordu analitycznego"),
                          Value("Usunie`ta analityka nie be`dzie brana pod uwage`"),
                          Value("do obroto`w w wydrukach raporto`w i karty magazynowej !")})))
        return;
    db::WorkArea& w = stan_mag();
    Rec r(w);
    db::KeepArea back(&w, db::KeepArea::kRecord);
    w.go_to(recno);
    // The lock comes last in the condition, so it is tried only for a record that already passed
    // the other tests. The warehouse is compared as text with the first three characters of the
    // list row: warehouse 5 is "  5" in both. If a test or the lock fails, nothing is deleted and
    // no message appears.
    if (!w.eof() && r.text("przeds") == suite::przeds() && r.text("zaklad") == suite::zaklad() &&
        r.text("filt") == kAnalyticFilt && str(r.num("magazyn"), 3, 0) == row.substr(0, 3) &&
        detail::empty_lot(r) && db::_rec_lock()) {
        // The lock read the record again: it must still be empty. A lot priced 0 that holds
        // stock is a lot like any other and stays, and so does one from which a document being
        // edited holds a taken-off quantity (its saving or abandoning books on it).
        if (detail::empty_lot(r)) {
            // Reported while the lock is held and before the deletion, with the goods, warehouse
            // and price read from the record itself.
            fs::raport(6014, "Mat.:" + alltrim(r.text("material")) + "|" +
                                 str(r.num("magazyn"), 3, 0) + "|" +
                                 alltrim(str(r.num("cena"), 13, 2)) + "|przeglad");
            w.delete_record();
            // Written out before the lock is released, so the next station to lock the record
            // finds it already deleted.
            w.table().flush_record();
            db::_db_unlock(0);
            tk::kom3(Value::array({Value("Wskazana analityka zostal`a skasowana."),
                                   Value("Zaleca sie` wykonac` \"SUMOWANIE STANO`W\" !")}),
                     0, 0, 3);
        } else {
            db::_db_unlock(0);
        }
    }
}

}  // namespace

// Collects the rows first, then draws the window and runs the list over the collected text. The
// table is not read again for the rows, so they show the stock as it was at the search.
void pisz_magaz(std::string_view _mat, std::string_view _tryb, const Value& WyswIlCeny) {
    const int selected = db::areas().current_area();
    const int line_row = def_rows() - 2;
    const int line_right = def_cols() - 20;
    const std::string saved_line = term::savescreen(line_row, 0, line_row, line_right);
    tk::ColourSetGuard colours{Value(kListSet)};
    const bool lpok_c_zak = suite::spr_upraw("042", "f", "");
    const bool shown = shown_flag(WyswIlCeny);
    memvar::PrivateScope privates;
    Value& tab_rec = privates.declare("tab_rec", Value::array());
    std::vector<std::string> tab_mm;
    double cala_il = 0;

    db::WorkArea& w = stan_mag();
    Rec r(w);
    {
        // The guards of this block end with it: the work area, the order, the record pointer and
        // the handling of deleted records are back before the window waits for a key.
        db::AreaGuard g(w.number());
        detail::DeletedHidden hidden;
        db::KeepArea back(&w, db::KeepArea::kOrderRecord);
        int order = kOrderGoodsPriceWh;
        if (price_history())
            order = exchange::por_str(padr(memvar::text("_wer_fifo"), 5), "26.04", "<")
                        ? kOrderGoodsWh
                        : kOrderGoodsWhFifo;
        w.set_order(order);
        tk::WindowGuard note(tk::kom4(Value("wyszukiwanie danych ...")));
        const std::string filt = register_filt();
        // Padded to 13 so that the search key holds the goods code at full width. The code "AB1"
        // then does not also match "AB12", and the loop's comparison stops at the first other
        // goods.
        const std::string mat = padr(_mat, 13);
        const std::string sep = " " + tk::kody_ramek("|") + " ";
        for (w.seek(Value(text::_pl(suite::branch_key() + filt + mat)));
             !w.eof() && r.text("przeds") == suite::przeds() &&
             r.text("zaklad") == suite::zaklad() && r.text("filt") == filt &&
             r.text("material") == mat;
             w.skip(1)) {
            const int mag = static_cast<int>(r.num("magazyn"));
            const std::string name = warehouse_name(mag);
            // tab_rec and tab_mm grow together, one entry each per record, and must stay in step.
            // The list's choice counts from 1: choice 3 is tab_rec.at(3) but tab_mm[2].
            tab_rec.arr().push_back(Value(static_cast<double>(w.recno())));
            const double il = price_history() ? r.num("ilosc") - r.num("zdjety") : r.num("ilosc");
            // The price needs both the operator's right and the caller's consent, the quantity
            // only the consent. The stars are as wide as the pictures, 16 and 15 characters, so
            // hidden figures keep the columns in place.
            const std::string price =
                lpok_c_zak && shown ? transform(Value(stanmag_cena(r.num("cena"))), kPricePicture)
                                    : std::string(16, '*');
            const std::string qty =
                shown ? transform(Value(il), kQtyPicture) : std::string(15, '*');
            // The warehouse number must stay the first three characters: delete_zero_analytic
            // compares them with the record.
            tab_mm.push_back(str(mag, 3, 0) + sep + name.substr(0, 15) + sep + price + sep + qty +
                             sep + padr(r.text("uwagi"), 20).substr(0, 20));
            cala_il += r.num("ilosc");
        }
    }

    const int bottom = def_rows() - 15;
    const int right = def_cols() - 2;
    tk::WindowGuard win;
    {
        term::dispbegin();
        win.reset(tk::_rozwin(2, 2, 1, bottom, right, "Stan analityczny towaru", Value(kListSet)));
        const uint8_t norm = term::pair_attr(kListSet, 1);
        const uint8_t bold = term::pair_attr(kListSet, 2);
        const std::string v = tk::kody_ramek("|");
        // The bars must meet those of the rows, which start at column 4. A row's bars stand at
        // offsets 4, 22, 41 and 59, thus at columns 8, 26, 45 and 63, the same as drawn here. A
        // change of a column's width in tab_mm has to be repeated here, in the headings and in the
        // total line.
        for (int row = 4; row <= 8; ++row)
            term::put_text(row, 5,
                           "   " + v + std::string(17, ' ') + v + std::string(18, ' ') + v +
                               std::string(17, ' ') + v,
                           norm);
        term::put_text(9, 45, v + std::string(17, ' ') + v, norm);
        term::put_text(4, 5, "Nr", bold);
        term::put_text(4, 9, "Magazyn", bold);
        term::put_text(4, 27, "Cena", bold);
        term::put_text(4, 46, text::_p("Ilos`c`"), bold);
        term::put_text(4, 64, "Uwagi", bold);
        term::put_text(9, 39, "RAZEM", bold);
        term::put_text(9, 47, shown ? transform(Value(cala_il), kQtyPicture) : std::string(15, '*'),
                       bold);
        term::dispend();
    }
    tk::daj_wzorzec(Value(), Value(""));
    if (tab_mm.empty()) {
        tk::kom3(Value("Brak danych !"), 0, 0, 0);
    } else {
        const int chosen = tk::achoice(5, 4, 8, 76, tab_mm, {}, [](int mode, int cur, int line) {
            return _pisz_mag(mode, cur, line);
        });
        // Enter and Esc also end the list, so the last key is checked as well as the choice.
        // pisz_okno passes an empty mode, so no record can be deleted from there.
        if (chosen > 0 && term::lastkey() == term::K_DEL && _tryb == "edycja" && price_history())
            delete_zero_analytic(
                static_cast<uint32_t>(tab_rec.at(static_cast<size_t>(chosen)).num()),
                tab_mm[static_cast<size_t>(chosen - 1)]);
    }
    // Closed by hand, ahead of its guard, so that the saved screen line is put back after the
    // window is gone.
    win.close();
    term::restscreen(line_row, 0, line_row, line_right, saved_line);
    db::areas().select_area(selected);
}

void pisz_okno(std::string_view _mat, double _cen, int _mag, bool czy_sp, bool czy_all_il,
               const Value& WyswIlCeny) {
    db::WorkArea& w = stan_mag();
    db::AreaGuard selected(w.number());
    detail::DeletedHidden hidden;
    // The record pointer stays on the card found.
    db::KeepArea order_back(&w, db::KeepArea::kOrder);
    bool found;
    // Without price history the price is part of the card's key and _cen picks the card. With it
    // there is one key per goods and warehouse, and _cen plays no part.
    if (!price_history()) {
        w.set_order(kOrderGoodsPriceWh);
        found = w.seek(Value(card_key(_mat, _cen, _mag)));
    } else {
        w.set_order(kOrderGoodsWh);
        found = w.seek(Value(goods_wh_key(kCardFilt, _mat, _mag)));
    }
    // With no card nothing is drawn and no message is given.
    if (!found) return;
    tk::StatlineGuard help(
        czy_all_il ? "F4-Pokax` uwagi, Esc-Powro`t"
                   : "F4-Pokax` uwagi,Enter-Inf. o pozostal`ych magazynach,Esc-Powro`t");
    std::string title =
        czy_sp ? "Informacje o przedmiocie sprzedax`y" : "Informacje o przedmiocie obrotu";
    if (memvar::log("ps_rez_min")) title += "       (Ilos`c` - rezerwacja)";
    tk::WindowGuard win(
        tk::_rozwin(2, def_rows() - 14, 1, def_rows() - 3, def_cols() - 2, title, Value(kInfoSet)));
    goods::above::wypisz_okno(1, Value(), Value());
    goods::above::wypisz_okno(2, WyswIlCeny, Value(false));
    // With czy_all_il the list of all warehouses opens at once. Otherwise the window waits for one
    // key: Enter opens the list, and any other key closes the window.
    if (czy_all_il) {
        pisz_magaz(_mat, "", WyswIlCeny);
    } else if (term::inkey(0) == term::K_ENTER) {
        pisz_magaz(_mat, "", WyswIlCeny);
    }
}

}  // namespace stock
