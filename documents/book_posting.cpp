/*
 * Posts a saved document to the book and works out the date it is passed on under. The posting
 * first totals the amounts, then asks for the event description, hands the whole entry to the
 * suite and reports the book position; the caller's work area is selected again at the end. The
 * date follows a parameter for the target ledger, but its special settings apply to just one kind
 * of document.
 */
#include "documents/book_posting.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/posting/posting.h"
#include "platform/toolkit/messages.h"
#include "documents/event_description.h"

using namespace platform;

namespace documents {
namespace {

// The amount to post, in grosz: a sum of amounts that cancel out is 0 whatever the binary
// remainder of the addition.
double total_of(const Value& wart) {
    // A plain value counts as a single amount. An empty array totals 0, which run_ksieguj refuses.
    if (!wart.is_array()) return e_round(wart.as_num(), 2);
    double t = 0;
    for (const Value& v : wart.arr()) t += v.as_num();
    return e_round(t, 2);
}

std::string picture_or_default() {
    const Value* p = memvar::find("pt_wart_s");
    return p && p->is_char() ? p->str() : std::string("999 999 999.99");
}

// The first real date wins, then the memory variable as it stands, and an empty date when there is
// no such variable.
Value date_or(const Value& given, const char* var) {
    if (given.is_date()) return given;
    const Value* v = memvar::find(var);
    return v ? *v : Value(Date{});
}

}  // namespace

bool run_ksieguj(const BookPosting& p) {
    const int saved_area = db::areas().current_area();
    const double total = total_of(p.wart);
    bool result = false;
    // The test is on the overall total: amounts of 100 and -100 in two columns give 0, and neither
    // is posted.
    if (total != 0) {
        Value opis(""), szcz("");
        posting::daj_zd_gosp(opis, szcz);
        suite::BookEntry e;
        e.data = p.data;
        e.dokument = p.dok;
        e.nr_dowodu = p.nr_dowodu;
        e.kontrahent = p.kontrahent;
        e.opis = opis;
        e.opis_szcz = szcz;
        e.kolumna = p.kol;
        // The amounts go on as they came, parallel to the columns in p.kol when both are arrays;
        // the rounded total serves the test and the message.
        e.kwota = p.wart;
        e.wart_dod = Value(0);
        e.uwagi = p.uwagi;
        e.id_kurs = p.id_kurs;
        e.kurs_walut = p.kurs_walut;
        e.nr_ksef = p.nr_ksef;
        const double r = suite::ksieguj(e);
        // Anything else than a positive result means that no entry was written, and the function
        // returns false without a message of its own.
        if (r > 0) {
            result = true;
            // The book table stands on the new entry at this point, so its lp has to be read
            // before anything moves the record.
            db::WorkArea* w = db::areas().find("ksiega");
            const double lp = w ? db::record_field(*w, "lp").as_num() : 0;
            // The number as shown: a number field's trailing blanks would push the closing
            // quote onto a line of its own.
            Array lines = {Value("Zaksie`gowano dokument \"" + p.dok.as_str() + "  " +
                                 rtrim(p.nr_dowodu.as_str()) + "\""),
                           Value("Kwota: WARTOS`C`             " +
                                 transform(Value(total, 15, 2), picture_or_default())),
                           Value("Pozycja ksie`gi: " + alltrim(str(lp, 10, 0)))};
            tk::kom3(Value::array(std::move(lines)), 0, 0, 5);
        }
    } else {
        tk::kom3(Value("Kwota do zaksie`gowania ro`wna 0. Nie dokonano ksie`gowania !"), 0, 0, 3);
    }
    db::areas().select_area(saved_area);
    return result;
}

Value data_ksieg(const Value& gdzie, const Value& d_dok, const Value& d_obow, const Value& d_sprz) {
    const bool fk = gdzie.is_char() && gdzie.str() == "fk";
    // A missing parameter counts as 1, the document date.
    const double setting = memvar::num(fk ? "sp_dat_s_f" : "sp_dat_s_k", 1);
    std::string kier, mag, vat;
    if (db::WorkArea* w = db::areas().find("dokument")) {
        kier = db::record_field(*w, "oper_kier").as_str();
        mag = db::record_field(*w, "magazyn").as_str();
        vat = db::record_field(*w, "vat").as_str();
    }
    // Settings 2 and 3 take effect just for a kind with direction "s", warehouse "3" and vat "0".
    // Without the table dokument the three texts stay empty, so the document date is used then as
    // well.
    if (setting == 1 || kier != "s" || mag != "3" || vat != "0") return date_or(d_dok, "_data_dok");
    if (setting == 3) return date_or(d_sprz, "_data_wpl");
    if (setting == 2) return date_or(d_obow, "_data_obow");
    return date_or(d_dok, "_data_dok");
}

namespace {

const expr::Registrar reg_run_ksieguj("RUN_KSIEGUJ", [](expr::Args& a) -> Value {
    // The fields are filled by position, so the order of the arguments must match the order of
    // declaration in BookPosting.
    BookPosting p{a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]};
    return Value(run_ksieguj(p));
});

const expr::Registrar reg_data_ksieg("DATA_KSIEG", [](expr::Args& a) -> Value {
    return data_ksieg(a[0], a[1], a[2], a[3]);
});

}  // namespace

}  // namespace documents
