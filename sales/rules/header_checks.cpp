// The field checks of a document header's number (OK_NUMER) and date (OK_DATA_NAGL). A number
// must be in range and unused by another document of the same kind in the enterprise and
// branch (headers dated before the start of VAT do not count); a date must not precede the
// start of VAT, the denomination (new documents), the corrected document, and a non-invoiced
// sale takes the price kind of the day's recorded one. Both leave NAGLOWEK on the record it
// stood on; OK_NUMER puts it in order 1, as the header editors expect afterwards.
#include <string>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"

using namespace platform;

namespace sales {

namespace {

// Two validators for the header editors, each answering true when the field may be left. ok_numer
// tests the range, then looks for the number among the recorded headers, and ends with a test of
// the document kind for a new document or a question about the change for an edited one.
// ok_data_nagl compares the date with fixed and recorded limits, then may switch the net or gross
// choice through its pointer. Most of the context comes from memory variables such as czy_edycja
// and czy_parag, which must be set before the call.
constexpr double kLargestNumber = 999999;

// Both checks compare with "earlier than", so 5 July 1993 itself already counts as a VAT date.
Date vat_start() {
    return make_date(1993, 7, 5);
}

}  // namespace

// text_dowodu and nr_dowodu must give the same number: the text is used for the seek, the number
// for the range test and for the comparison with the records found. With ser_automat on, errors go
// to the log and no question is put.
bool ok_numer(const std::string& text_dowodu, double nr_dowodu, const std::string& dok,
              bool ser_automat) {
    // Returns false in both branches, so a caller can report and refuse in one statement. In the
    // automatic run the task name is left empty when fakt_ser is not open.
    auto fail = [&](const std::string& screen, const std::string& log) {
        if (ser_automat) {
            db::WorkArea* f = db::areas().find("fakt_ser");
            add_blad(f ? db::field_text(*f, "zadanie") : std::string(), "Tworzenie dokumentu", log,
                     1, false);
        } else {
            tk::kom3(Value(screen), 0, 0, 3);
        }
        return false;
    };
    const std::string w = memvar::log("czy_parag") ? "paragonu" : "faktury";
    if (nr_dowodu == 0)
        return fail("Numer " + w + " nie mox`e byc` zerowy!", "Zerowy lub pusty numer dokumentu");
    if (nr_dowodu < 0)
        return fail("Numer " + w + " nie mox`e byc` ujemny !", "Ujemny numer dokumentu");
    if (nr_dowodu > kLargestNumber) {
        const int width = static_cast<int>(memvar::num("dlugosc", 6));
        // A negative width is raised to 0, as it would otherwise turn into a huge string length.
        return fail("Numer " + w + " nie mox`e byc` wie`kszy nix` " +
                        std::string(static_cast<size_t>(std::max(width, 0)), '9') + " !",
                    text::_p("Numer dokumentu wie`kszy nix` dozwolony"));
    }
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) throw RuntimeError("OK_NUMER", "the headers table NAGLOWEK is not open");
    const int area = db::areas().current_area();
    db::areas().select_area(n->number());
    const uint32_t own = n->recno();
    // Restores the table on every way out below, refusals and exceptions included. The record
    // number is taken before the seek moves the pointer.
    struct Back {
        db::WorkArea* n;
        uint32_t rec;
        int area;
        ~Back() {
            n->set_order(1);
            n->go_to(rec);
            db::areas().select_area(area);
        }
    } back{n, own, area};
    n->set_order(4);
    // Padded on the left to six characters to match the field: 123 becomes "   123". The upper
    // limit of 999999 is the largest number that fits.
    const std::string numer = str(nr_dowodu, 6);
    const std::string branch = suite::branch_key();
    bool found = n->seek(Value(branch + dok + text_dowodu));
    const std::string taken_screen = "Dokument " + dok + " o numerze " + numer + " jux` istnieje !";
    const std::string taken_log = "Dok. " + dok + " o n-rze " + numer + " jux` istnieje !";
    const bool edycja = memvar::log("czy_edycja");
    if (found) {
        // Several headers may share one number, so the walk goes on past those dated before VAT
        // until the branch, kind or number changes.
        for (; !n->eof() && db::field_text(*n, "przeds") == suite::przeds() &&
               db::field_text(*n, "zaklad") == suite::zaklad() &&
               db::field_text(*n, "dokument") == dok && db::field_text(*n, "numer") == numer;
             n->skip(1)) {
            const Value data = db::field_value(*n, "data_dok");
            if (data.is_date() && data.date() < vat_start()) continue;
            // For a new document any such header is a clash. In editing, the header's own record
            // may hold the number.
            if (!edycja || n->recno() != own) return fail(taken_screen, taken_log);
            break;
        }
    }
    if (!edycja) {
        db::WorkArea* b = db::areas().find("baza_dok");
        bool known = false;
        // A BAZA_DOK that is not open counts as an unknown kind and refuses the new document.
        // KeepArea puts back its order and record at the end of the block.
        if (b) {
            db::KeepArea keep(b, db::KeepArea::kOrderRecord);
            b->set_order(1);
            known = b->seek(Value(branch + dok));
        }
        if (!known)
            return fail("Brak zapisu w bazie o dokumencie: " + dok + "! ",
                        "Brak dokumentu " + dok + " w bazie BAZA_DOK");
        return true;
    }
    // Relies on where the seek and the walk left NAGLOWEK: on a record with this number the number
    // is unchanged, while at the end or on another number it is new.
    const bool changed = n->eof() || db::field_text(*n, "numer") != numer;
    if (changed && !memvar::log("bylo_pytanie") && !ser_automat) {
        // The flag is set before the question, so it is put once whatever the answer.
        memvar::assign("bylo_pytanie", Value(true));
        if (!tk::decyzja(true, Value("Czy na pewno chcesz zmienic` nr faktury ?"))) return false;
    }
    return true;
}

// A null l_netto turns off the comparison with the recorded sale of the day. If it is given, the
// value behind it may be changed although the function returns true.
bool ok_data_nagl(bool stawki_rycz, bool czy_z_sprz, bool* l_netto, bool l_korekta) {
    const Value v = memvar::value("_data_dok");
    // A value that is not a date becomes an empty date and is refused by the next test.
    const Date data = v.is_date() ? v.date() : Date{};
    if (data.empty()) return tk::kom3(Value("Pole DATA nie mox`e byc` puste !"), 0, 0, 3), false;
    if (data < vat_start()) {
        tk::kom3(Value("Progam uwzgle`dnia VAT - data nie mox`e byc` wczes`niejsza od 05.07.93 !"),
                 0, 0, 3);
        return false;
    }
    // Applies to new documents only: 31 December 1994 is refused and 1 January 1995 passes, while
    // an older document can still be edited under its own date.
    if (data < make_date(1995, 1, 1) && !memvar::log("czy_edycja")) {
        tk::kom3(Value("Jux` wykonano opcje` \"Denominacja\" !"), 0, 0, 3);
        return false;
    }
    const Value korekty = memvar::value("_data_korekty");
    if (czy_z_sprz && l_korekta && korekty.is_date() && data < korekty.date()) {
        tk::kom3(Value::array({Value("Data korekty nie mox`e byc` wczes`niejsza"),
                               Value("od daty dokumentu korygowanego!")}),
                 0, 0, 3);
        return false;
    }
    if (czy_z_sprz && l_netto && memvar::log("p_vat") && memvar::num("_faktura") == 2 &&
        !memvar::log("czy_parag") && !memvar::log("czy_kasa")) {
        db::WorkArea* n = db::areas().find("naglowek");
        if (!n) throw RuntimeError("OK_DATA_NAGL", "the headers table NAGLOWEK is not open");
        db::KeepArea keep(n, db::KeepArea::kOrderRecord);
        n->set_order(1);
        // The key is the branch, the kind padded to three characters and the date as digits: 5
        // March 1996 gives "Sn 19960305".
        if (n->seek(Value(suite::branch_key() + "Sn " + dtos(data)))) {
            const bool brutto = db::field_value(*n, "od_brutta").as_log();
            // Equal flags mean a conflict, as one says gross and the other net: a recorded gross
            // document (true) against a current net one (true).
            if (brutto == *l_netto) {
                const std::string recorded =
                    std::string("i byl` sporza`dzony w cenach ") + (brutto ? "BRUTTO." : "NETTO.");
                db::WorkArea* t = db::areas().find("tymczas");
                // Lines already entered were made under the current price kind, so the kind is not
                // switched under them and another date is demanded.
                if (t && db::cmx_key_count(*t) != 0) {
                    tk::kom3(Value::array({Value("Dokument 'Sn ' z ta` data` jux` istnieje"),
                                           Value(recorded),
                                           Value(std::string("Biex`a`cy dokument jest "
                                                             "sporza`dzony w cenach ") +
                                                 (*l_netto ? "NETTO." : "BRUTTO.")),
                                           Value("Wprowadz` inna` date`, gdyx` pol`a`czenie"),
                                           Value("tych dokumento`w jest niemox`liwe !")}),
                             0, 0, 6);
                    return false;
                }
                // With no lines yet, the document takes over the recorded kind: a recorded gross
                // sale sets *l_netto to false, and the check goes on to pass.
                tk::kom3(Value::array({Value("Dokument 'Sn ' z ta` data` jux` istnieje"),
                                       Value(recorded),
                                       Value("Parametr 'Czy rach. upr. w cenach NETTO ?'"),
                                       Value(std::string("sugeruje wystawianie dokumentu w "
                                                         "cenach ") +
                                             (*l_netto ? "NETTO." : "BRUTTO.")),
                                       Value("W celu zgodnos`ci przy l`a`czeniu tych "
                                             "dokumento`w,"),
                                       Value(std::string("biex`acy dokument be`dzie wystawiony "
                                                         "w cenach ") +
                                             (brutto ? "BRUTTO." : "NETTO."))}),
                         0, 0, 0);
                *l_netto = !brutto;
            }
        }
    }
    // Done last, so a refused date does not load the rates of its year.
    if (stawki_rycz) {
        int y = 0, m = 0, d = 0;
        split_date(data, y, m, d);
        suite::czytaj_rycz_do_zmiennych(std::to_string(y));
    }
    return true;
}

namespace {
const expr::Registrar reg_ok_numer("OK_NUMER", [](expr::Args& a) {
    return Value(ok_numer(a[0].as_str(), a[1].as_num(0), a[2].as_str(), a[3].as_log(false)));
});
const expr::Registrar reg_ok_data_nagl("OK_DATA_NAGL", [](expr::Args& a) {
    // The third argument is passed on and written back only when it holds a logical value;
    // otherwise the check gets a null pointer.
    bool netto = a[2].as_log(false);
    const bool given = a[2].is_log();
    const bool ok = ok_data_nagl(a[0].as_log(false), a[1].as_log(false), given ? &netto : nullptr,
                                 a[3].as_log(false));
    if (given) a[2] = Value(netto);
    return Value(ok);
});
}  // namespace

}  // namespace sales
