// Delivery dates of sales documents. A kind's `dostawa` setting says how a header gets its
// delivery date: 0 the document date, 1 the document date on fiscal kinds, 2 none (the goods
// leave later through delivery documents), 3 none on fiscal kinds; offers (stock code "6") and
// orders ("7") keep what they have. Every routine gives back the work areas it visits.
#include "sales/delivery_dates.h"

#include <optional>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"

using namespace platform;

namespace warehouse {
namespace {

// The kind's record: the current one of the area, or the kind sought in its order 1.
db::WorkArea* kind_record(const Value& dok, std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) return nullptr;
    if (dok.is_char()) {
        // Changes the area's order and record, so each caller makes a KeepArea on the area before
        // calling.
        w->set_order(1);
        if (!w->seek(Value(memvar::text("p_przds") + memvar::text("p_zkld") + dok.str())))
            return nullptr;
    }
    // Reached for a non-text dok too: an area standing past its last record yields no kind.
    if (w->eof()) return nullptr;
    return w;
}

}  // namespace

// With valid false the date is returned and dost stays untouched; with valid true it goes into
// dost. edycja skips the kind lookup, so the date already in dost comes back, or an empty date
// when dost holds none.
Value daj_d_dost(const Value& dok, Date data, Value& dost, bool edycja, bool valid) {
    Date wynik = dost.is_date() ? dost.date() : Date();
    if (!edycja) {
        db::WorkArea* d = db::areas().find("dokument");
        db::KeepArea keep(d, db::KeepArea::kOrderRecord);
        if (db::WorkArea* k = d ? kind_record(dok, "dokument") : nullptr) {
            const int dostawa = static_cast<int>(db::field_num(*k, "dostawa"));
            const std::string mag = db::field_text(*k, "magazyn");
            const bool fisk = db::field_text(*k, "fiskalny") == "1";
            const bool oferta = mag == "6" || mag == "7";
            if (valid) {
                // The check decides for each setting, while the proposal below keeps the old date
                // where neither of its conditions holds. With dostawa 1 on a non-fiscal kind of
                // stock code "1", the check gives data and the proposal leaves wynik as it was.
                if (!oferta) wynik = dostawa == 0 || dostawa == 1 ? data : Date();
            } else if ((dostawa == 0 && !oferta) || (dostawa == 1 && fisk)) {
                wynik = data;
            } else if ((dostawa == 2 && !oferta) || (dostawa == 3 && fisk)) {
                wynik = Date();
            }
        } else if (dok.is_char()) {
            // A kind that is not among the kinds proposes no date.
            wynik = Date();
        }
    }
    if (!valid) return Value(wynik);
    dost = Value(wynik);
    return Value(true);
}

// A missing area or kind gives 0, the same number as a stored setting of 0, so a caller cannot
// tell these cases apart.
int daj_w_dost(const Value& dok, const Value& alias) {
    const std::string a = alias.is_char() ? rtrim(alias.str()) : std::string("DOKUMENT");
    db::WorkArea* w = db::areas().find(a);
    db::KeepArea keep(w, db::KeepArea::kOrderRecord);
    db::WorkArea* k = w ? kind_record(dok, a) : nullptr;
    return k ? static_cast<int>(db::field_num(*k, "dostawa")) : 0;
}

bool wysw_d_dost(bool parag) {
    const int row = parag ? 3 : 4;
    // The label is 13 characters long with its trailing blank, so a label at column 53 puts the
    // date at 53 + 13 = 66. Changing the text means moving the second column too.
    term::devpos(row, 53);
    term::devout("Data dostawy ", term::k_norm(Value(0), Value(38)));
    term::devpos(row, 66);
    term::devout_value(memvar::value("_data_dost"), term::k_bold(Value(0), Value(38)));
    return true;
}

bool ddost2tym(const Value& stara, const Value& nowa) {
    if (stara.equal(nowa)) return true;
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) return true;
    // Made before the area is selected and moved, so that it records the state the caller left.
    db::KeepArea keep(t, db::KeepArea::kAll);
    db::areas().select_area(t->number());
    // The field's position is the same for all records, so it is looked up once, ahead of the
    // loop.
    const int f = db::field_at(*t, "data_dost");
    const uint32_t n = t->table().record_count();
    std::optional<tk::ProgressBar> bar;
    // Ten items are written without a bar, eleven with one; the optional keeps the bar alive until
    // the routine returns.
    if (n > 10) bar.emplace("wpisywanie nowej daty dostawy do pozycji dokumentu...");
    uint32_t done = 0;
    for (t->go_top(); !t->eof(); t->skip(1)) {
        t->put(f, nowa);
        if (bar) bar->step(++done, n);
    }
    t->table().flush_record();
    return true;
}

namespace {

// A message window of the item date check.
void refuse(std::initializer_list<std::string> lines) {
    Value a = Value::array();
    for (const std::string& l : lines) a.arr().push_back(Value(l));
    tk::kom3(a, 0, 0, 5);
}

// A value that is not a date counts as empty, so callers test this before they call date() on it.
bool empty_date(const Value& d) {
    return !d.is_date() || d.date().empty();
}

bool filled(db::WorkArea& t, std::string_view field) {
    return !alltrim(db::field_text(t, field)).empty();
}

}  // namespace

// The kind is passed as text, so it is sought by key and the area's current record does not
// matter. A missing table or kind gives false.
bool ma_rejestr(const std::string& dok) {
    db::WorkArea* d = db::areas().find("dokument");
    if (!d) return false;
    db::KeepArea keep(d, db::KeepArea::kOrderRecord);
    db::WorkArea* k = kind_record(Value(dok), "dokument");
    return k && !alltrim(db::field_text(*k, "rodz_ewid")).empty();
}

bool dst_ok_data(Value& sprdata) {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) return false;
    // The record alone is kept, since nothing below changes the order of this area.
    db::KeepArea keep(t, db::KeepArea::kRecord);
    // Remembered because the scan for other lines moves the area, and the date must go into this
    // line.
    const uint32_t line = t->recno();
    if (memvar::num("_dostawa") == 0) {
        refuse({"Edycja daty dostawy zablokowana dla dokumentu!",
                "Be`dzie mox`liwa po zmianie ustawien` w module BRELSTAN."});
        return false;
    }
    if (!empty_date(sprdata)) {
        if (filled(*t, "odn_dost")) {
            refuse({"Ta pozycja jest jux` zwia`zana z dokumentem dostawy.",
                    "Zmiana daty jest niemox`liwa!"});
            return false;
        }
        // The current line cannot match here: its own odn_dost was found blank just above. A match
        // is therefore another line with the same date that already has a delivery document.
        for (t->go_top(); !t->eof(); t->skip(1)) {
            const Value d = db::field_value(*t, "data_dost");
            if (empty_date(d) || d.date() != sprdata.date() || !filled(*t, "odn_dost")) continue;
            std::string third = "usunie`ciu dokumentu: ";
            if (db::WorkArea* nag = db::areas().find("naglowek")) {
                db::KeepArea kn(nag, db::KeepArea::kOrderRecord);
                nag->set_order(3);
                // If the header is not found, the message still appears, with nothing after the
                // colon.
                if (nag->seek(Value(memvar::text("p_przds") + memvar::text("p_zkld") +
                                    db::field_text(*t, "odn_dost"))))
                    third += alltrim(db::field_text(*nag, "dokument")) +
                             ", z dnia: " + dtoc(db::field_value(*nag, "data_dok").date()) +
                             ", nr: " + alltrim(db::field_text(*nag, "nr_dowodu"));
            }
            refuse({"Istnieje jux` dokument dostawy zwia`zany z ta` data`.",
                    "Wprowadzenie  jej be`dzie mox`liwe po wczes`niejszym", third});
            return false;
        }
    }
    // An unmatched scan ends past the last record, so the line has to be found again before it is
    // written.
    t->go_to(line);
    db::put_field(*t, "data_dost", empty_date(sprdata) ? Value(Date()) : sprdata);
    t->table().flush_record();
    return true;
}

bool dst_when_data(const Value& czy_parag) {
    const double dostawa = memvar::num("_dostawa");
    if (dostawa == 0 || (czy_parag.is_log() && czy_parag.as_log())) return false;
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t || t->eof()) return true;
    // With a positive setting, a line is closed to editing when it has both a date and a filled
    // odn_dost; either one alone leaves it open.
    return !(dostawa > 0 && !empty_date(db::field_value(*t, "data_dost")) &&
             filled(*t, "odn_dost"));
}

void data_biez(int pozycja) {
    tk::GetPtr active = tk::getactive();
    const int cursor = term::setcursor();
    // F2 is unbound while this runs, so a second press cannot start it again; the former handler
    // is put back at the end.
    const Value f2 = term::setkey(term::K_F2, Value());
    const bool vat = memvar::log("p_vat");
    const bool paliwa = memvar::log("sp_paliwa");
    // The date column shifts with the columns shown before it: 11 at the least, one more with
    // sp_paliwa, three more with p_vat, so 15 with both.
    const int kolumna = vat ? (paliwa ? 15 : 14) : (paliwa ? 12 : 11);
    if (active && lower_ascii(active->name()) == "ddatadst" && memvar::num("_dostawa") > 0 &&
        pozycja == kolumna) {
        // The variable is set first because the field's buffer is refilled from it, and the
        // display then shows that buffer.
        active->var_put(Value(today()));
        active->update_buffer();
        active->display(true);
    }
    term::setkey(term::K_F2, f2);
    term::setcursor(cursor);
}

}  // namespace warehouse
