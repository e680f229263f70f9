// The drug description of a goods item without a barcode: seven fixed-width texts kept in the
// goods card's `opis` as one stored text (each piece padded to its width, CR LF between them,
// 282 characters), the window that edits them during a drug-turnover run (ED_TOW_DOD) and
// their completeness check (OK_TOW_DOD).
//
// Storing replaces the whole `opis`; it takes the card's semaphore, then its record lock, and
// gives both back on every path out.
#include <exception>
#include <string>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/drug_turnover.h"
#include "stock/reports/reports.h"

using namespace platform;

namespace stock::drug {

namespace {

// The place of each piece in the stored text (0-based).
constexpr size_t kPlace[7] = {0, 42, 84, 116, 138, 170, 242};

// The message of the first missing required piece (common name, form, package, entity,
// country), nullptr when none is missing.
const char* first_missing(const Description& d) {
    static const std::pair<size_t, const char*> required[] = {
        {1, "Niewypel`nione pole \"Nazwa powszechna\" !"},
        {2, "Niewypel`nione pole \"Postac`\" !"},
        {4, "Niewypel`nione pole \"Opakowanie\" !"},
        {5, "Niewypel`nione pole \"Podmiot\" !"},
        {6, "Niewypel`nione pole \"Kraj\" !"}};
    for (const auto& [i, message] : required)
        if (alltrim(d[i]).empty()) return message;
    return nullptr;
}

}  // namespace

Description restore_description(const std::string& opis) {
    Description d;
    for (size_t i = 0; i < 7; ++i) {
        const size_t w = static_cast<size_t>(kPieceWidth[i]);
        d[i] = padr(kPlace[i] < opis.size() ? opis.substr(kPlace[i], w) : std::string(), w);
    }
    return d;
}

std::string stored_description(const Description& d) {
    std::string s;
    for (size_t i = 0; i < 7; ++i) {
        if (i) s += "\r\n";
        s += padr(d[i], static_cast<size_t>(kPieceWidth[i]));
    }
    return s;
}

bool description_complete(const Description& d) {
    return first_missing(d) == nullptr;
}

bool ok_tow_dod(const Description& d) {
    const char* missing = first_missing(d);
    if (!missing) return true;
    tk::kom3(Value(missing), 0, 0, 3);
    return false;
}

bool ed_tow_dod(const std::string& material, double magazyn, const std::string& nazwa_mat,
                Description& d) {
    // Working values in the order of the fields: common name, product name, form, dose,
    // package, entity, country.
    static constexpr size_t kFieldPiece[7] = {1, 0, 2, 3, 4, 5, 6};
    Value work[7];
    for (size_t f = 0; f < 7; ++f) {
        const size_t i = kFieldPiece[f];
        work[f] = Value(padr(d[i], static_cast<size_t>(kPieceWidth[i])));
    }
    bool confirmed = false;
    {
        tk::ColourSetGuard colours{Value(38)};
        term::clear_keyboard();
        tk::WindowGuard win(
            tk::_rozwin(-2, 2, 3, 13, 75, " Dodatkowe dane towaru dla potrzeb raportu", Value(38)));
        const std::string bold = term::k_bold(Value(0));
        term::devpos(4, 5);
        term::devout("Towar: ");
        term::devout(text::_p(material), bold);
        term::devpos(4, 27);
        term::devout("Mag.: ");
        term::devout(str(magazyn, 3, 0), bold);
        term::devpos(5, 5);
        term::devout("Nazwa: ");
        term::devout(text::_p(nazwa_mat), bold);
        term::devpos(6, 4);
        term::devout(std::string(71, '\xC4'));
        Value lens = Value::array(0);
        const char* labels[] = {"Nazwa powszechna: ", "Nazwa produktu: ", "Postac`: ",
                                "Opakowanie: ",       "Podmiot: ",        "Kraj: "};
        const int label_rows[] = {7, 8, 9, 10, 11, 12};
        for (int i = 0; i < 6; ++i) {
            term::devpos(label_rows[i], 5);
            term::devout(tk::_len(labels[i], i + 1, lens));
        }
        auto at = [&](int n) {
            return 5 + static_cast<int>(lens.at(static_cast<size_t>(n)).as_num());
        };
        const int dose_label = at(3) + 31;
        term::devpos(9, dose_label);
        term::devout(tk::_len("Dawka: ", 7, lens));
        struct Field {
            int row, col;
            std::string picture;
        };
        const Field fields[7] = {
            {7, at(1), std::string(40, 'X')},
            {8, at(2), std::string(40, 'X')},
            {9, at(3), std::string(30, 'X')},
            {9, dose_label + static_cast<int>(lens.at(7).as_num()), std::string(20, 'X')},
            {10, at(4), std::string(30, 'X')},
            {11, at(5), "@S60"},
            {12, at(6), std::string(40, 'X')}};
        tk::StatlineGuard help(tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," +
                               tk::unichr(27) + tk::unichr(26) + "Ctrl_W/Esc-Wyjs`cie");
        int opcja = 1;
        for (;;) {
            const Field& f = fields[opcja - 1];
            tk::read_par(f.row, f.col, work[opcja - 1], Value(f.picture));
            if (!tk::inc_opcje(opcja, 7, 3)) continue;
            if (term::lastkey() == term::K_ESC) break;
            Description check = d;
            for (size_t k = 0; k < 7; ++k) check[kFieldPiece[k]] = work[k].as_str();
            if (ok_tow_dod(check)) {
                confirmed = true;
                break;
            }
        }
    }
    if (confirmed)
        for (size_t f = 0; f < 7; ++f) d[kFieldPiece[f]] = work[f].as_str();
    return confirmed;
}

bool store_description(const Description& d) {
    db::WorkArea& c = reports::card();
    const std::string code = alltrim(text::_p(db::field_text(c, "material")));
    bool stored = false;
    {
        db::AreaGuard g(c.number());
        db::SemaphoreHold semaphore(true);
        if (!semaphore) return true;
        if (db::_rec_lock()) {
            reports::Finally unlock{[] { db::_db_unlock(0); }};
            try {
                db::put_field(c, "opis", Value(stored_description(d)));
                // A changed card, marked for the suite's other modules.
                db::put_field(c, "imp_status", Value(db::get_import(false)));
                db::put_field(c, "stat_kwar", Value(""));
                c.table().flush_record();
                // On disk before it is told stored; a write that fails is told not stored.
                c.table().flush(true);
                stored = true;
            } catch (const std::exception&) {
                stored = false;
            }
        }
    }
    tk::kom3(Value(stored ? "Opis dla towaru: \"" + code + "\" zostal` zapamie`tany !"
                          : "Opis dla towaru: \"" + code + "\" nie zostal` zapamie`tany !"),
             0, 0, 3);
    return stored;
}

}  // namespace stock::drug
