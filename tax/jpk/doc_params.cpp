// The per-document JPK parameters: the screen of a sales document's marks (triangular
// transaction, margin procedure and its gross amount, with the margin marks among the
// procedure marks kept in step), the screen of a purchase document's self-billing, and
// JPK_DOK, which opens the right screen for the saved document under the register's cursor
// (a sales document's margin amount and marks with it) and writes the result into its header
// under the header's semaphore and record lock.
//
// The screens work on copies: nothing reaches the caller's values before the operator saves.
#include <string>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "tax/tax.h"

using namespace platform;

namespace tax {

namespace {

const char* const kMargins[] = {
    "",
    "Procedura marx`y - towary ux`ywane",
    "Procedura marx`y - dziel`a sztuki",
    "Procedura marx`y - przedmioty kolekcjonerskie i antyki",
    "Procedura marx`y dla biur podro`x`y (art. 119 ust.1)",
};
constexpr const char* kPicture = "999999999999.99";

int p_query() {
    return static_cast<int>(memvar::num("p_query", 1));
}

std::string key_help() {
    return "F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," + tk::unichr(27) +
           tk::unichr(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie";
}

// After INC_OPCJE said the operator leaves: 1 save, 0 leave without saving, -1 back to the
// fields.
int leaving() {
    if (term::lastkey() == term::K_ESC) {
        if (p_query() > 1 || tk::decyzja(true, Value("Chcesz wyjs`c` bez zapamie`tania zmian?")))
            return 0;
        return -1;
    }
    if (p_query() > 1 || tk::decyzja(true, Value("Chcesz zapamie`tac` zmiany?"))) return 1;
    return -1;
}

// INC_OPCJE, with Enter on the last field leaving the window as Ctrl+W does: nothing follows
// it, and Enter going round to the first field again kept the operator in the window.
bool left_window(int& opcja, int fields) {
    if (!tk::pikedycja() && term::lastkey() == term::K_ENTER && opcja == fields) return true;
    return tk::inc_opcje(opcja, fields, 3);
}

// Removes the first occurrence of a mark (the code with its "|").
void remove_mark(std::string& marks, const std::string& mark) {
    const size_t at = marks.find(mark);
    if (at != std::string::npos) marks.erase(at, mark.size());
}

void add_mark(std::string& marks, const std::string& mark) {
    if (marks.find(mark) == std::string::npos) marks += mark;
}

// The sales screen.
bool sales_screen(Value& troj, Value& marza, Value& vat_marza, Value& marks) {
    const int area = db::areas().current_area();
    Value flag(troj.as_log(false));
    int pos = static_cast<int>(marza.as_num(0)) + 1;
    if (pos < 1 || pos > 5) pos = 1;
    Value choice(static_cast<double>(pos));
    Value amount(vat_marza.as_num(0), 15, 2);
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard okno(
        tk::_rozwin(-2, 2, 3, 7, 75, "Parametry dodatkowe dokumentu dla JPK/KSeF", Value(38)));
    struct Back {
        int area;
        ~Back() { db::areas().select_area(area); }
    } back{area};
    Value lens = Value::array();
    const char* labels[] = {
        "Transakcja tro`jstronna:", "Marx`a:", "Kwota brutto dla procedury marx`y:"};
    for (int i = 0; i < 3; ++i) {
        term::devpos(4 + i, 5);
        term::devout(tk::_len(labels[i], i + 1, lens));
    }
    auto col = [&](int i) {
        return 5 + static_cast<int>(lens.at(static_cast<size_t>(i)).as_num());
    };
    if (pos == 1) amount = Value(0.0, 15, 2);
    term::devpos(6, col(3));
    term::devoutpict(amount, kPicture, term::k_set_kolor(0, Value(38), 3));
    Value texts = Value::array();
    for (const char* m : kMargins) texts.arr().push_back(Value(padr(text::_p(m), 53)));
    tk::StatlineGuard help(key_help());
    int fields = pos == 1 ? 2 : 3;
    int opcja = 1;
    for (;;) {
        if (opcja == 1) {
            tk::wybor_op(4, col(1), flag);
        } else if (opcja == 2) {
            const int was = static_cast<int>(choice.as_num(1));
            tk::wybor_op(5, col(2), choice, texts);
            const int now = static_cast<int>(choice.as_num(1));
            if (was > 1 && now == 1) {
                fields = 2;
                amount = Value(0.0, 15, 2);
                term::devpos(6, col(3));
                term::devoutpict(amount, kPicture, term::k_set_kolor(0, Value(38), 3));
            } else if (was == 1 && now > 1) {
                tk::pikedycja(true);
                term::devpos(6, col(3));
                term::devoutpict(amount, kPicture, term::k_set_kolor(0, Value(38), 5));
                fields = 3;
            }
        } else {
            tk::read_par(6, col(3), amount, Value(kPicture));
        }
        if (!left_window(opcja, fields)) continue;
        const int r = leaving();
        if (r < 0) continue;
        if (r == 0) return false;
        troj = Value(flag.as_log(false));
        const int m = static_cast<int>(choice.as_num(1)) - 1;
        marza = Value(static_cast<double>(m), 1, 0);
        vat_marza = Value(amount.as_num(0), 15, 2);
        {
            std::string t = alltrim(marks.as_str());
            if (m == 0) {
                remove_mark(t, "MR_T|");
                remove_mark(t, "MR_UZ|");
            } else if (m == 4) {
                remove_mark(t, "MR_UZ|");
                add_mark(t, "MR_T|");
            } else {
                remove_mark(t, "MR_T|");
                add_mark(t, "MR_UZ|");
            }
            marks = Value(t);
        }
        return true;
    }
}

bool jpk_dok_body() {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n || n->eof()) return false;
    Value samo(db::field_value(*n, "samofaktur").as_log(false));
    Value troj(db::field_value(*n, "trojstr2").as_log(false));
    Value marza(db::field_num(*n, "marza"));
    // The document's margin amount and procedure marks go on the screen and come back with the
    // procedure: the e-invoice states the amount and the marks the header holds.
    Value vat_marza(db::field_num(*n, "vat_marza"), 15, 2);
    Value marks(alltrim(db::field_text(*n, "oz_sw_mpp")));
    db::SavedAreas saved;
    saved.save("dokument", 1);
    const std::string kind = db::field_text(*n, "dokument");
    db::WorkArea* d = db::areas().find("dokument");
    if (!d || !d->seek(Value(suite::branch_key() + kind))) {
        tk::kom3(Value("Brak dokumentu " + kind + " w bazie!"), 0, 0, 3);
        return false;
    }
    const std::string kier = db::field_text(*d, "oper_kier");
    bool chosen = false;
    if (kier == "s")
        chosen = sales_screen(troj, marza, vat_marza, marks);
    else if (kier == "z")
        chosen = jpk_par_zak(samo);
    if (!chosen) return false;
    db::AreaGuard g(n->number());
    if (!db::semaf_t(true)) return false;
    bool written = false;
    if (db::_rec_lock()) {
        if (kier == "s") {
            db::put_field(*n, "trojstr2", Value(troj.as_log(false)));
            db::put_field(*n, "marza", Value(marza.as_num(0), 1, 0));
            db::put_field(*n, "vat_marza", Value(vat_marza.as_num(0), 15, 2));
            db::put_field(*n, "oz_sw_mpp", Value(marks.as_str()));
        } else {
            db::put_field(*n, "samofaktur", Value(samo.as_log(false)));
        }
        n->table().flush_record();
        db::_db_unlock(0);
        written = true;
    }
    db::semaf_f();
    return written;
}

}  // namespace

Seam<bool()> jpk_dok{&jpk_dok_body};

bool jpk_par_spr(Value& jpk_troj2, Value& jpk_marza, Value& vat_marza, Value& oz_sw_mpp) {
    return sales_screen(jpk_troj2, jpk_marza, vat_marza, oz_sw_mpp);
}

bool jpk_par_zak(Value& samofakt) {
    const int area = db::areas().current_area();
    Value flag(samofakt.as_log(false));
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard okno(
        tk::_rozwin(-2, 2, 3, 5, 75, "Parametry dodatkowe dokumentu dla JPK", Value(38)));
    struct Back {
        int area;
        ~Back() { db::areas().select_area(area); }
    } back{area};
    Value lens = Value::array();
    term::devpos(4, 5);
    term::devout(tk::_len("Samofakturowanie:", 1, lens));
    const int col = 5 + static_cast<int>(lens.at(1).as_num());
    tk::StatlineGuard help(key_help());
    int opcja = 1;
    for (;;) {
        tk::wybor_op(4, col, flag);
        if (!left_window(opcja, 1)) continue;
        const int r = leaving();
        if (r < 0) continue;
        if (r == 0) return false;
        samofakt = Value(flag.as_log(false));
        return true;
    }
}

}  // namespace tax
