// The document kinds of a van-sales device: the ten positions of its doki, each mapped to a
// DOKUMENT kind offered for it, shown and edited in a window, and checked before they are
// stored (no kind twice in one list outside the exempt positions, no kind at the same position
// of another device of the branch).
#include <array>
#include <span>

#include "devices/vansales/vansales.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::vansales {
namespace {

// The doki text is one string of ten three-character slots, so position p starts at offset 3 * p -
// 3: position 8 at 21, position 10 at 27. set_ok_doki reads the slots this way and set_ed_doki
// writes them, so a change of layout must reach both.
constexpr int kPositions = 10;
// From column 40, 33 characters end at column 72. The plain display in set_sh_doki takes one more
// and ends at column 73, just inside the frame.
constexpr size_t kEntryWidth = 33;
const char* const kRegisterKinds = "FV|WD|EX|NO|SW|ND|WT|IS|DN";

const char* label_of(int position) {
    switch (position) {
        case 1:
            return "Faktury:";
        case 2:
            return "Rachunki uproszczone:";
        case 3:
            return "Zwroty faktur:";
        case 4:
            return "Zwroty rachunko`w uproszczonych:";
        case 5:
            return "Wydania zewne`trzne:";
        case 8:
            return "Raport paragono`w:";
        case 10:
            return "Zamo`wienia:";
        default:
            return "";
    }
}

// Whether the DOKUMENT record under the pointer is offered for a position.
bool offered(db::WorkArea& d, int position) {
    // Trimmed, so the comparisons below hold whatever the width of the field.
    const auto f = [&](const char* name) { return alltrim(db::field_value(d, name).as_str()); };
    const std::string ewid = f("rodz_ewid");
    // A blank rodz_ewid is ruled out first, because find() reports an empty string as found and
    // the record would count as a register kind.
    const bool in_register =
        !ewid.empty() && std::string(kRegisterKinds).find(ewid) != std::string::npos;
    if (f("oper_kier") != "s") return false;
    // Positions 1 and 2 share one rule and so offer the same kinds, as do 3 and 4. Position 5
    // takes the records that 1 and 2 refuse on the register test, so one record cannot be offered
    // for both 1 and 5.
    switch (position) {
        case 1:
        case 2:
            return f("magazyn") == "3" && in_register && f("fiskalny") == "0";
        case 3:
        case 4:
            return f("magazyn") == "4" && in_register && f("vat") == "1" && f("fiskalny") == "0";
        case 5:
            return f("magazyn") == "3" && !in_register && f("fiskalny") == "0";
        case 8:
            return f("magazyn") == "3" && f("fiskalny") == "2";
        case 10:
            return f("magazyn") == "7";
        default:
            return false;
    }
}

// The order here is the order of rows on the screen, not of slots in doki: in the second list row
// 4 is position 10 and row 5 is position 8. Both set_sh_doki and set_ed_doki take their rows from
// it, which keeps labels and choice fields on the same lines.
std::vector<int> shown_positions() {
    db::WorkArea* w = db::areas().find("setslo");
    const bool first = w && db::field_value(*w, "sposob_kom").as_num() == 1;
    return first ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{1, 3, 5, 10, 8};
}

// Three characters in either case: a device value that cannot be read gives blanks, which the rest
// of the code treats as no kind assigned.
std::string current_symbol(int position) {
    Value v;
    return set_dan_set(position, v) ? padr(v.as_str(), 3) : std::string(3, ' ');
}

}  // namespace

// Gives an empty text when DOKUMENT is not open, blanks of the field's width when the symbol is
// not found, and otherwise the name padded to that width. The branch key leads the search key, so
// a symbol is looked up within the current branch.
std::string set_dok_opis(std::string_view cSymbDok) {
    db::WorkArea* d = db::areas().find("dokument");
    const int width =
        d ? d->table().fields()[static_cast<size_t>(d->field_index("nazwa_dok"))].length : 0;
    if (!d) return {};
    db::SavedAreas saved;
    saved.save("DOKUMENT", 1);
    if (!d->seek(Value(suite::branch_key() + std::string(cSymbDok))))
        return std::string(static_cast<size_t>(width), ' ');
    return padr(text::_p(db::field_value(*d, "nazwa_dok").as_str()), width);
}

// Builds the choice list for one position and sets nIndeks to the entry, counted from 1, that
// matches the device's current symbol. Characters 1 to 3 of an entry hold the symbol, after one
// leading space; set_ed_doki cuts it out from there.
Value set_dok_tab(int nRodzDok, int& nIndeks) {
    Value entries = Value::array({Value(" ???  \xB3  " + padc("Brak dokumentu", 20) + " ")});
    const bool has_list = nRodzDok >= 1 && nRodzDok <= 5 ? true : nRodzDok == 8 || nRodzDok == 10;
    const std::string symbol = has_list ? current_symbol(nRodzDok) : std::string(3, ' ');
    std::vector<std::string> more;
    int at = 0;
    if (has_list) {
        db::WorkArea* d = db::areas().find("dokument");
        const Value filter(expr::make_block(
            [d, nRodzDok](std::span<Value>) { return Value(d && offered(*d, nRodzDok)); }));
        more = suite::daj_t_dokum(filter, &at, symbol);
    }
    // The choice field starts at column 40 of a window whose right frame is column 74: an entry
    // longer than that would draw over the frame.
    for (const std::string& e : more) entries.arr().push_back(Value(e.substr(0, kEntryWidth)));
    nIndeks = more.empty() ? 1 : at + 1;
    return entries;
}

// SETSLO must be open and stand on the device being edited, since that record is the one left out
// of the comparison with the others. A clash does not end the check: each one is reported, and the
// result is false if there was at least one.
bool set_ok_doki(std::string_view cDoki) {
    db::WorkArea& w = *db::areas().find("setslo");
    const uint32_t own = w.recno();
    const bool second_set = db::field_value(w, "typ_plikow").as_num() == 2;
    // With typ_plikow 2 a kind may repeat if one of its two places is position 2 or 4, so the same
    // symbol at 1 and 2 passes. With other values that pair is refused, and positions 5, 8 and 10
    // are free to repeat.
    const auto exempt = [&](int p) {
        return second_set ? (p == 2 || p == 4) : (p == 5 || p == 8 || p == 10);
    };
    // A list shorter than 30 characters is accepted: slots past its end read as blanks.
    const auto at = [&](std::string_view list, int p) {
        const size_t i = static_cast<size_t>(3 * p - 3);
        return i < list.size() ? padr(list.substr(i, 3), 3) : std::string(3, ' ');
    };
    const auto real = [](const std::string& s) { return !alltrim(s).empty() && s != "???"; };
    bool ok = true;
    for (int i = 1; i <= kPositions; ++i) {
        if (!real(at(cDoki, i))) continue;
        for (int k = i + 1; k <= kPositions; ++k)
            if (!exempt(i) && !exempt(k) && at(cDoki, k) == at(cDoki, i)) {
                tk::kom3(
                    Value("Dokument: \"" + at(cDoki, i) + "\"jest dwukrotnie przypisany do SETa !"),
                    0, 0, 3);
                ok = false;
            }
    }
    // The walk below moves the SETSLO pointer, while set_ed_doki writes doki to the current record
    // straight after this returns; the pointer has to be back on the edited device by then.
    db::SavedAreas saved;
    saved.save("SETSLO", 1);
    // The walk stops at the first record of another zaklad, so it relies on an order that keeps a
    // branch's devices together.
    for (tk::na_gore(""); !w.eof() && db::field_value(w, "zaklad").as_str() == suite::zaklad();
         w.skip()) {
        // Without this the device's own stored list would clash with the new one whenever a kind
        // was left unchanged.
        if (w.recno() == own) continue;
        const std::string name = text::_p(alltrim(db::field_value(w, "nazwa").as_str()));
        tk::daj_wzorzec(Value(), Value("SET: " + name));
        // A kind another device holds at any of its positions would give both devices the
        // same next numbers.
        const std::string theirs = db::field_value(w, "doki").as_str();
        const auto held = [&](const std::string& symbol) {
            for (int k = 1; k <= kPositions; ++k)
                if (at(theirs, k) == symbol) return true;
            return false;
        };
        // The exemptions do not apply between devices: a kind at position 5 that may repeat within
        // this list is still refused if another device holds it.
        for (int i = 1; i <= kPositions; ++i)
            if (real(at(cDoki, i)) && held(at(cDoki, i))) {
                tk::kom3(Value::array({Value("Dokument: \"" + at(cDoki, i) +
                                             "\"jest jux` przypisany do SETa"),
                                       Value("o nazwie: \"" + name + "\" !")}),
                         0, 0, 3);
                ok = false;
            }
    }
    return ok;
}

// Draws the rows from yyy down. With lPokaz it waits for a key, closes the window and returns
// true; without it the window stays on the screen and is returned, so the caller has to close it.
Value set_sh_doki(int yyy, bool lPokaz) {
    tk::ColourSetGuard colours{Value(38)};
    const std::vector<int> positions = shown_positions();
    Value window =
        tk::_rozwin(-2, yyy - 2, 5, yyy + static_cast<int>(positions.size()), 74,
                    lPokaz ? "Dokumenty urza`dzenia SET" : "Wprowadz` dokumenty urza`dzenia SET");
    for (size_t r = 0; r < positions.size(); ++r) {
        const int row = yyy + static_cast<int>(r);
        term::devpos(row, 7);
        term::devout(text::_p(label_of(positions[r])), term::k_norm());
        const std::string symbol = current_symbol(positions[r]);
        term::devpos(row, 40);
        // Within the window: its right frame is column 74.
        term::devout((symbol + " " + set_dok_opis(symbol)).substr(0, kEntryWidth + 1),
                     term::k_bold());
    }
    if (!lPokaz) return window;
    {
        tk::StatlineGuard help("Nacis`nij dowolny klawisz ...");
        term::e_inkey(0);
    }
    tk::zwin(window);
    return Value(true);
}

// Returns true once the kinds are stored, false on Esc or when the record cannot be locked. The
// choice fields fall on those drawn by set_sh_doki when both get the same first row.
bool set_ed_doki(int wiersz) {
    tk::ColourSetGuard colours{Value(38)};
    const std::vector<int> positions = shown_positions();
    // Indexed by position, so element 0 stays unused.
    std::array<Value, kPositions + 1> lists, chosen;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        for (int p : {1, 2, 3, 4, 5, 10, 8}) {
            int index = 1;
            lists[static_cast<size_t>(p)] = set_dok_tab(p, index);
            chosen[static_cast<size_t>(p)] = Value(static_cast<double>(index));
        }
    }
    tk::StatlineGuard help(
        "F2-Lista,\x18\x19-Wybo`r pozycji,\x1b\x1aSPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
    db::WorkArea& w = *db::areas().find("setslo");
    int row = 1;
    for (;;) {
        const size_t p = static_cast<size_t>(positions[static_cast<size_t>(row - 1)]);
        tk::wybor_op(wiersz + row - 1, 40, chosen[p], lists[p]);
        if (!tk::inc_opcje(row, static_cast<int>(positions.size()), 3)) continue;
        if (term::lastkey() == term::K_ESC) return false;
        // _rec_lock takes no area, so SETSLO has to be the current one.
        db::AreaGuard g(w.number());
        if (!db::_rec_lock()) return false;
        const auto symbol = [&](int pos) {
            const Value& list = lists[static_cast<size_t>(pos)];
            const size_t i = static_cast<size_t>(chosen[static_cast<size_t>(pos)].as_num(1)) - 1;
            const std::string e = i < list.arr().size() ? list.arr()[i].as_str() : " ???";
            return padr(e.substr(1, 3), 3);
        };
        // Six blanks fill positions 6 and 7 and three fill position 9, which keeps 8 and 10 at
        // their offsets and the whole at 30 characters.
        const std::string doki = symbol(1) + symbol(2) + symbol(3) + symbol(4) + symbol(5) +
                                 std::string(6, ' ') + symbol(8) + std::string(3, ' ') + symbol(10);
        // A refused list gives the lock back and returns to editing with the choices as they were.
        if (!set_ok_doki(doki)) {
            db::_db_unlock(0);
            continue;
        }
        db::put_field(w, "doki", Value(doki));
        // Flushed before the unlock, so that a station taking the lock next does not find the
        // earlier doki.
        w.table().flush_record();
        db::_db_unlock(0);
        zapisz_szabl(doki, db::field_value(w, "wersja").as_str());
        return true;
    }
}

namespace {
const expr::Registrar reg_set_sh_doki("SET_SH_DOKI", [](expr::Args& a) {
    return set_sh_doki(static_cast<int>(a[0].as_num()), a[1].as_log(false));
});
const expr::Registrar reg_set_ed_doki("SET_ED_DOKI", [](expr::Args& a) {
    return Value(set_ed_doki(static_cast<int>(a[0].as_num())));
});
const expr::Registrar reg_set_ok_doki("SET_OK_DOKI", [](expr::Args& a) {
    return Value(set_ok_doki(a[0].as_str()));
});
const expr::Registrar reg_set_dok_opis("SET_DOK_OPIS", [](expr::Args& a) {
    return Value(set_dok_opis(a[0].as_str()));
});
}  // namespace

}  // namespace devices::vansales
