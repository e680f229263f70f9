// The number check of a warehouse header (OK_NR), the default print form of an operation code
// (DAJ_FORMAT) and whether linked packaging is updated for a foreign kind (OK_AKT_POW).
//
// OK_NR reads NAGLOWEK by order 4 only and always puts it back on order 1 and the record it
// stood on: while an existing document is edited the editor keeps NAGLOWEK on it, and the check
// recognises the edited document by that record (by the reference of the second document for
// the receiving side of a move).
#include <string>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/toolkit/messages.h"
#include "warehouse/editor/editor.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::alltrim;
using platform::rtrim;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;

namespace {
// The largest number that fits the six characters used for the comparison with the numer field
// below.
constexpr double kNumberLimit = 999999;
// Headers dated before this day are passed over by the duplicate search.
const platform::Date kCutOff = platform::make_date(1993, 7, 5);
}  // namespace

// True when the number may be used for this kind of document in the current branch. Range errors
// are reported before any table is touched. The search needs both forms of the number: text_dowodu
// builds the index key, nr_dowodu is compared with the numer field.
bool ok_nr(const std::string& text_dowodu, const Value& nr_dowodu, const Value& dok,
           const Value& odn_drugi, const Value& edycja) {
    // Without a character value in dok, the kind of the document under edit is taken from
    // _dokument.
    const std::string kind = dok.is_char() ? dok.str() : mv::text("_dokument");
    const bool lEdycja = edycja.is_log() && edycja.log();
    // A number that is not numeric becomes 0 and is refused by the zero test.
    const double nr = nr_dowodu.is_num() ? nr_dowodu.num() : 0;
    if (nr == 0) {
        tk::kom3(Value("Numer dokumentu nie mox`e byc` zerowy !"), 0, 0, 3);
        return false;
    }
    if (nr < 0) {
        tk::kom3(Value("Numer dokumentu nie mox`e byc` ujemny !"), 0, 0, 3);
        return false;
    }
    if (nr > kNumberLimit) {
        // The limit is shown as a row of nines: a dlugosc of 6 prints 999999. At least one is
        // printed, since a negative count converted to size_t would ask for an enormous string.
        const int nines = static_cast<int>(mv::num("dlugosc", 6));
        tk::kom3(Value("Numer dokumentu nie mox`e byc` wie`kszy nix` " +
                       std::string(static_cast<size_t>(std::max(nines, 1)), '9') + " !"),
                 0, 0, 3);
        return false;
    }
    const int area = db::areas().current_area();
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return false;
    // 0 stands for "was past the last record". back() recreates that state by going to the bottom
    // and skipping once, as there is no record number to return to.
    const uint32_t rek_akt = n->eof() ? 0 : n->recno();
    const std::string branch = mv::text("p_przds") + mv::text("p_zkld");
    auto back = [&] {
        n->set_order(1);
        if (rek_akt)
            n->go_to(rek_akt);
        else
            n->go_bottom(), n->skip(1);
    };
    n->set_order(4);
    // Padded on the left to six characters, so 42 becomes four blanks and "42", the form in which
    // numer is compared in the loop.
    const std::string numer = platform::str(nr, 6);
    if (n->seek(Value(branch + kind + text_dowodu), true) && !n->eof()) {
        bool own = false;
        // When a move is edited and a second reference is given, the header is recognised by its
        // reference instead of its record number, because the record NAGLOWEK stood on belongs to
        // the other side.
        if (lEdycja) {
            if (mv::text("operacja") == "8" && odn_drugi.is_char())
                own = db::field_text(*n, "odnosnik") == odn_drugi.str();
            else
                own = n->recno() == rek_akt;
        }
        const std::string key = branch + kind + text_dowodu;
        const std::string found_key = db::field_text(*n, "przeds") + db::field_text(*n, "zaklad") +
                                      db::field_text(*n, "dokument") +
                                      db::field_text(*n, "nr_dowodu");
        // Only as many characters as the key has are compared, so a longer nr_dowodu that begins
        // with the same text still matches.
        if (!own && found_key.compare(0, key.size(), key) == 0) {
            for (; !n->eof(); n->skip(1)) {
                // Leaves the loop at the first header of another branch, kind or number; the index
                // order keeps matching headers together.
                if (db::field_text(*n, "przeds") + db::field_text(*n, "zaklad") != branch ||
                    db::field_text(*n, "dokument") != kind || db::field_text(*n, "numer") != numer)
                    break;
                const Value d = db::field_value(*n, "data_dok");
                // A header without a date, or dated before kCutOff, does not block the number, and
                // the search moves on to the next.
                if (d.is_date() && !(d.date() < kCutOff)) {
                    tk::kom3(Value("Dokument " + kind + " o numerze " + numer + " jux` istnieje !"),
                             0, 0, 3);
                    back();
                    db::areas().select_area(area);
                    return false;
                }
            }
        }
    }
    back();
    db::WorkArea* b = db::areas().find("baza_dok");
    if (!b) return false;
    // BAZA_DOK becomes the current area here. If the kind is missing the earlier area is selected
    // again; on success BAZA_DOK stays selected, standing on the record of the kind.
    db::areas().select_area(b->number());
    b->set_order(1);
    if (!b->seek(Value(branch + kind))) {
        tk::kom3(Value("Brak zapisu w bazie o dokumencie: " + kind + "! "), 0, 0, 3);
        db::areas().select_area(area);
        return false;
    }
    return true;
}

// Codes are matched whole, so "5" gives "y" while "5a", like "2", gives an empty string.
std::string daj_format(const std::string& op) {
    if (op == "1" || op == "8") return "x";
    if (op == "3") return "w";
    if (op == "4") return "v";
    if (op == "5") return "y";
    return "";
}

bool ok_akt_pow(const std::string& dok_obcy) {
    const std::string sp = mv::text("sp_opaobcy");
    // An empty list means no restriction. Otherwise the kind is searched for as a piece of the
    // list text, so it also matches inside a longer entry.
    if (alltrim(sp).empty() || sp.find(dok_obcy) != std::string::npos) return true;
    db::WorkArea* d = db::areas().find("dokument");
    if (!d) return false;
    db::KeepArea keep(d);
    d->set_order(1);
    // For a kind outside the list, the update is refused only when direction "z" and warehouse "5"
    // occur together; either one alone still allows it.
    if (d->seek(Value(mv::text("p_przds") + mv::text("p_zkld") + dok_obcy)))
        return !(db::field_text(*d, "oper_kier") == "z" && db::field_text(*d, "magazyn") == "5");
    tk::kom3(Value::array({Value("Brak dokumentu: \"" + dok_obcy + "\" w bazie dokumento`w"),
                           Value("Opakowania powia`zane nie be`da` aktualizowane !")}),
             0, 0, 3);
    return false;
}

namespace {
const platform::expr::Registrar reg_ok_nr("OK_NR", [](platform::expr::Args& a) {
    // Arguments after the first are passed on as values, because ok_nr tests their types itself
    // and has a fallback for each.
    return Value(ok_nr(a[0].as_str(), a[1], a[2], a[3], a[4]));
});
const platform::expr::Registrar reg_daj_format("DAJ_FORMAT", [](platform::expr::Args& a) {
    return Value(daj_format(a[0].as_str()));
});
}  // namespace

}  // namespace warehouse
