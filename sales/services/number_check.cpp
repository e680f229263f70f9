// Uniqueness of the number of the document being written: a number taken by another header of
// the same kind in the branch is moved to the next free one, silently or in a small window.
// The save calls it again while it holds the file lock of NAGLOWEK, so a number another
// station took in the meantime is caught there. The search seeks the whole number text (the
// field's width), so a number that is only the beginning of another is not mistaken for it.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

constexpr int kNumberWidth = 50;        // NAGLOWEK->nr_dowodu
constexpr double kLastNumber = 999999;  // NAGLOWEK->numer holds 6 digits

std::string number_key(const std::string& dokument, const std::string& tekst) {
    return branch_key() + dokument + padr(tekst, kNumberWidth).substr(0, kNumberWidth);
}

void write_at(int row, int col, const std::string& text) {
    term::devpos(row, col);
    term::devout(text::_p(text));
}

// Puts the taken number back into the variables after a refused input.
void back_to(db::WorkArea& n, uint32_t rec, Value& nr, Value& tekst) {
    n.go_to(rec);
    nr = Value(val(db::field_text(n, "numer")), 6, 0);
    tekst = Value(rtrim(db::field_text(n, "nr_dowodu")));
}

}  // namespace

bool numer_zajety(bool czy_edycja, const Value& cOdnPw) {
    db::WorkArea& n = open_area("naglowek");
    db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
    const uint32_t entry = n.recno();
    const bool entry_eof = n.eof();
    n.set_order(4);
    const Value& nr = memvar::value("_nr_dowodu");
    const std::string tekst = memvar::text("text_dowodu");
    const std::string dokument = memvar::text("_dokument");
    const std::string przeds = memvar::text("p_przds"), zaklad = memvar::text("p_zkld");
    const Date oldest = make_date(1993, 7, 5);
    for (n.seek(Value(number_key(dokument, tekst))); !n.eof(); n.skip()) {
        if (db::field_text(n, "przeds") != przeds || db::field_text(n, "zaklad") != zaklad ||
            db::field_text(n, "dokument") != dokument ||
            rtrim(db::field_text(n, "nr_dowodu")) != rtrim(tekst) ||
            db::field_text(n, "numer") != str(nr.as_num(), 6))
            return false;
        const Value d = db::field_value(n, "data_dok");
        if (!d.is_date() || d.date().empty() || d.date().jd < oldest.jd) continue;
        if (!czy_edycja) return true;
        if (cOdnPw.is_char()) {
            if (rtrim(db::field_text(n, "odnosnik")) != rtrim(cOdnPw.str())) return true;
        } else if (entry_eof || n.recno() != entry) {
            return true;
        }
    }
    return false;
}

void spr_n(bool czy_edycja, const Value& czy_fiskal, const Value& cOdnPw, const Value& lAutomat) {
    db::WorkArea& n = open_area("naglowek");
    const int selected = db::areas().current_area();
    const Value colours = term::k_set_zestaw(Value(38));
    const bool fiskal = czy_fiskal.as_log(false), automat = lAutomat.as_log(false);
    const uint32_t entry = n.recno();
    const bool entry_eof = n.eof();
    n.set_order(4);
    Value& nr = memvar::get("_nr_dowodu");
    Value& tekst = memvar::get("text_dowodu");
    const std::string dokument = memvar::text("_dokument");
    const std::string szablon = memvar::text("_szablon");
    const Value data_v = memvar::value("_data_dok");
    const Date data = data_v.is_date() ? data_v.date() : Date{};
    const bool magazyn = memvar::log("czy_magazyn");
    const std::string przeds = memvar::text("p_przds"), zaklad = memvar::text("p_zkld");
    const Date oldest = make_date(1993, 7, 5);

    auto same_number = [&] {
        return db::field_text(n, "przeds") == przeds && db::field_text(n, "zaklad") == zaklad &&
               db::field_text(n, "dokument") == dokument &&
               rtrim(db::field_text(n, "nr_dowodu")) == rtrim(tekst.as_str()) &&
               db::field_text(n, "numer") == str(nr.as_num(), 6);
    };
    auto counts = [&] {
        const Value d = db::field_value(n, "data_dok");
        if (!d.is_date() || d.date().empty() || d.date().jd < oldest.jd) return false;
        if (!czy_edycja) return true;
        if (cOdnPw.is_char()) return rtrim(db::field_text(n, "odnosnik")) != rtrim(cOdnPw.str());
        return entry_eof || n.recno() != entry;
    };

    bool exhausted = false;
    n.seek(Value(number_key(dokument, tekst.as_str())));
    while (!n.eof() && same_number()) {
        if (!counts()) {
            n.skip();
            continue;
        }
        tk::WindowGuard window;
        if (!automat) {
            window.reset(
                tk::_rozwin(-2, 9, 11, 15, 69, "Wprowadz` nowy numer dokumentu", Value(38)));
            write_at(11, 13,
                     "Dokument " + dokument + " o numerze " + alltrim(str(nr.as_num(), 6)) +
                         " jux` istnieje !");
            write_at(12, 13, "Zmien` na numer kolejny lub podpowiadany");
            write_at(
                14, 13,
                !magazyn && !fiskal ? "Numer wl`as`ciwy faktury:" : "Numer wl`as`ciwy dokumentu:");
        }
        const uint32_t taken = n.recno();
        // Where the search for a free number goes on from.
        double from = nr.as_num();
        for (;;) {
            nr = Value(from, 6, 0);
            do {
                nr = Value(nr.as_num() + 1, 6, 0);
                suite::_szabl_num(nr.num());
                tekst = Value(suite::szabl_read(szablon, data));
            } while (n.seek(Value(number_key(dokument, tekst.str()))));
            from = nr.num();
            if (!automat) {
                suite::szabl_get(szablon, 14, magazyn ? 43 : 39, tekst, data);
                Value& list = memvar::find("getList") ? memvar::get("getList")
                                                      : memvar::declare_public("getList");
                tk::GetList gets = tk::getlist_from(list.is_array() ? list : Value::array());
                tk::readmodal(gets);
                list = Value::array();
            } else {
                suite::_szabl_num(nr.num());
                suite::_szabl_tekst(suite::szabl_txt(szablon, tekst.str()));
            }
            tekst = Value(suite::szabl_read(szablon, data));
            nr = Value(suite::szabl_num(szablon, tekst.str()), 6, 0);
            if (nr.num() > 0) {
                n.seek(Value(number_key(dokument, tekst.str())));
                break;
            }
            tk::kom3(Value(nr.num() == 0 ? "Numer dokumentu nie mox`e byc` zerowy !"
                                         : "Numer dokumentu nie mox`e byc` mniejszy od zera !"),
                     0, 0, 2);
            back_to(n, taken, nr, tekst);
            // The operator is asked again for the duplicate. With no operator the search goes
            // on past the refused number (never back to the taken one); a sequence number that
            // no longer fits its field ends it on the taken number.
            if (!automat) break;
            if (from >= kLastNumber) {
                exhausted = true;
                break;
            }
        }
        if (exhausted) break;
    }
    if (entry_eof)
        n.go_bottom(), n.skip();
    else
        n.go_to(entry);
    n.set_order(1);
    db::areas().select_area(selected);
    term::k_set_zestaw(colours);
}

}  // namespace sales
