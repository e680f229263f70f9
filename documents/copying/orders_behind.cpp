// POK_ZAM_D: which items of a stored document were taken from orders, and from which order each
// came (the item's zamodn), under a header with the document and its customer. Read only; the
// tables are given back as they were found.
#include <string>
#include <vector>

#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace documents {

namespace {

// The size is tested before each push in pok_zam_d, so the list never holds more than this many
// rows.
constexpr size_t kLimit = 100;

// Joins three fields of the current record of n into one line for messages, so n must stand on the
// document's header when this is called.
std::string described(db::WorkArea& n) {
    return alltrim(db::field_text(n, "dokument")) + " " + alltrim(db::field_text(n, "nr_dowodu")) +
           " " + dtoc(db::field_value(n, "data_dok").date());
}

}  // namespace

// Collects the rows first and draws afterwards. Every path returns true, also when a table is not
// open or the document is not found, so the result does not tell whether a list was shown.
bool pok_zam_d(const std::string& odn) {
    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* p = db::areas().find("pozycje");
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!n || !p || !k) return true;
    tk::ColourSetGuard colours{Value(38)};
    Value saved;
    // The state of all three areas goes into saved before the first seek moves any of them.
    db::zap_obszar(saved, "NAGLOWEK", 3);
    db::zap_obszar(saved, "KONTRAHE", 1);
    db::zap_obszar(saved, "POZYCJE", 1);
    // The destructor gives the areas back on every return below, the early ones included. Being
    // declared before the result window, it runs after that window has closed.
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};
    const std::string branch = suite::branch_key();
    if (!n->seek(Value(branch + odn))) {
        tk::kom3(Value("Nie znaleziono dokumentu o odnos`niku " + odn + " !"), 0, 0, 3);
        return true;
    }
    // The customer key starts with przeds alone, while document keys start with the whole branch
    // key.
    if (!k->seek(Value(suite::przeds() + db::field_text(*n, "kontrahent")))) {
        tk::kom3(
            Value::array({Value("Nie znaleziono kontrahenta dokumentu"), Value(described(*n))}), 0,
            0, 5);
        return true;
    }
    // Kept because looking up the orders below moves this same area to other headers.
    const uint32_t header = n->recno();
    std::vector<std::string> list;
    // str(1, 5) gives the 1 right-aligned in five characters, so the walk starts at item 1 and
    // passes over an item numbered 0.
    if (p->seek(Value(branch + odn + str(1, 5)))) {
        tk::WindowGuard note(
            tk::kom4(Value("wyszukiwanie zamo`we`n` s`cia`gnie`tych na dokument...")));
        for (; !p->eof(); p->skip(1)) {
            const double nr = val(db::field_text(*p, "nr_poz"));
            // The walk relies on the items of one document lying together in the index order: it
            // stops at the first record of another document or branch, or whose number is outside
            // 1 to 99999.
            if (nr < 1 || nr > 99999 || db::field_text(*p, "odnosnik") != odn ||
                db::field_text(*p, "przeds") + db::field_text(*p, "zaklad") != branch)
                break;
            tk::daj_wzorzec(
                Value(db::field_text(*p, "nr_poz") + " " + db::field_text(*p, "material")),
                Value("Pozycja:"));
            const std::string zam = db::field_text(*p, "zamodn");
            // A blank zamodn means the item did not come from an order, so it gets no row.
            if (alltrim(zam).empty()) continue;
            if (list.size() >= kLimit) {
                tk::kom3(Value::array({Value("Przekroczono zakres tablicy z informacja` o "
                                             "zamo`wieniach"),
                                       Value("s`cia`gnie`tych na dokument."),
                                       Value("Wys`wietlonych be`dzie tylko 100 pierwszych "
                                             "pozycji.")}),
                         0, 0, 5);
                continue;
            }
            // This text stays when no header is found under the order's key, so the item is still
            // listed.
            std::string order = padr(" Brak", 40);
            if (n->seek(Value(branch + zam)))
                order = db::field_text(*n, "dokument") + " " + db::field_text(*n, "nr_dowodu") +
                        " " + dtoc(db::field_value(*n, "data_dok").date());
            list.push_back(db::field_text(*p, "material") + " | " +
                           str(db::field_num(*p, "ilosc"), 13, 5) + " | " + order);
        }
    }
    // The message and the window below both read the document's fields from this area, which may
    // now stand on an order's header.
    n->go_to(header);
    if (list.empty()) {
        tk::kom3(Value("Brak zamo`wien` dla dokumentu " + described(*n)), 0, 0, 4);
        return true;
    }
    tk::WindowGuard window(tk::_rozwin(
        -2, 3, 3, 8, 76, text::_p("Pozycje dokumentu powstal`e na podstawie zamo`wien`")));
    const uint8_t bold = term::enhanced_attr(), normal = term::standard_attr();
    term::put_text(5, 6, "Dokument:", normal);
    term::put_text(5, 16, db::field_text(*n, "dokument"), bold);
    term::put_text(5, 21, "Numer:", normal);
    term::put_text(5, 28, db::field_text(*n, "nr_dowodu"), bold);
    term::put_text(5, 55, "Data:", normal);
    term::put_text(5, 61, dtoc(db::field_value(*n, "data_dok").date()), bold);
    std::string who =
        alltrim(db::field_text(*k, "skrot")) + ", " + alltrim(db::field_text(*k, "nazwa"));
    // The text starts in column 18 and the frame's right edge is column 76, so 58 characters end
    // in column 75. A longer text keeps 55 characters and three dots, again 58.
    if (who.size() > 58) who = who.substr(0, 55) + "...";
    term::put_text(6, 6, "Kontrahent:", normal);
    term::put_text(6, 18, who, bold);
    tk::MenuOptions mo;
    // The list opens just under the header window, whose bottom row is 8.
    mo.top = 9;
    mo.left = 3;
    mo.title =
        text::_p(" Material`            Ilos`c`      Dok. zam.    Numer zam.       Data. zam ");
    mo.colour_set = 38;
    // The choice is not used, as the menu serves only for viewing.
    tk::menu(list, mo);
    return true;
}

}  // namespace documents
