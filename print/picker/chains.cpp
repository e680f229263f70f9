// Chains of primary and secondary documents as the document picker shows them: the colour of a
// row from the document's role in a chain (or in an advance-invoice chain), the panel of the
// highlighted document's partners, its description window and the window of its whole chain.
// Nothing here writes the headers; every routine that moves NAGLOWEK puts it back.
#include "platform/core/fitting.h"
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
#include "print/picker/picker.h"
#include "sales/sales.h"

using namespace platform;

namespace print {

namespace {

// Five characters long, and dajwtorpier_lines skips exactly that many after a match. In "opis",
// the text before it belongs to the primary document and the text after it to the secondary ones.
constexpr const char* kSeparator = "\r\n/\r\n";

std::string without_line_breaks(const std::string& s) {
    return strtran(s, "\r\n", "");
}

// Keeps the end of the text and pads it to exactly 40 characters, so a shorter line overwrites a
// longer one painted earlier at the same place.
std::string last_40(const std::string& s) {
    return padr(right(s, 40), 40);
}

}  // namespace

// The first number is a position in the colour list the browse carries, not a colour; spr_nr sets
// that list up. {1, 2} is the plain row, returned for no table, end of file, colours switched off
// or neither mode set. The advance-invoice mode is tested first, so it wins when both flags are
// true.
std::array<int, 2> row_color1(const std::string& cAlias, const Value& lWz, const Value& lZaliczki) {
    db::WorkArea* w = db::areas().find(cAlias);
    const bool zal = lZaliczki.as_log(false), wz = lWz.as_log(false);
    const bool on = memvar::num("sp_kolory") == 1 && (wz || zal);
    if (!w || w->eof() || !on) return {1, 2};
    const bool nic = db::field_value(*w, "czy_nic").as_log();
    if (zal) {
        // A previous reference of -1 marks the start of an advance-invoice chain. Crossed with
        // "czy_nic" it gives four cases: start with the flag clear 6, start with it set 4, later
        // document with it clear 5, later with it set 1.
        const bool first = val(db::field_text(*w, "odn_poprz")) == -1;
        if (first && !nic) return {6, 2};
        if (first) return {4, 2};
        if (!nic) return {5, 2};
        return {1, 2};
    }
    if (!wz) return {1, 2};
    // The field may be absent from the table or hold something other than a number, so both are
    // checked before its value is read. Being closed outranks the role in the chain, hence the
    // test before those on "opis" and "wtorny".
    if (db::has_field(*w, "zam_fakt") && db::field_value(*w, "zam_fakt").is_num() &&
        db::field_num(*w, "zam_fakt") == 1)
        return {7, 2};
    // A separator means the document has partners on both sides. This must precede the "wtorny"
    // tests, which would show just one of the two roles.
    if (db::field_text(*w, "opis").find(kSeparator) != std::string::npos) return {6, 2};
    if (db::field_num(*w, "wtorny") == 1) return {4, 2};
    if (db::field_num(*w, "wtorny") == 2) return {5, 2};
    return {1, 2};
}

// Reads the current TYMDOKI row without moving it. Both lines start as 40 spaces, so a row without
// partners blanks what the panel showed for the previous one.
std::array<std::string, 2> dajwtorpier_lines() {
    std::array<std::string, 2> out = {space(40), space(40)};  // primary, secondary
    db::WorkArea* t = db::areas().find("tymdoki");
    if (!t || t->eof()) return out;
    const std::string opis = db::field_text(*t, "opis");
    if (empty_memo(Value(opis))) return out;
    const size_t p = opis.find(kSeparator);
    if (p != std::string::npos) {
        // For "A\r\n/\r\nB" the separator is found at 1, so the secondary text starts at 1 + 5 = 6
        // and is "B", while the first character, "A", is the primary text.
        out[1] = padr(left(opis.substr(p + 5), 40), 40);
        out[0] = last_40(without_line_breaks(opis.substr(0, p)));
    } else {
        const std::string line = last_40(without_line_breaks(alltrim_memo(opis)));
        // Without a separator the whole text describes one side, and the document's own role tells
        // which: a primary document (2) has secondary partners, so its text goes to the second
        // line; otherwise it goes to the first.
        out[db::field_num(*t, "wtorny") == 2 ? 1 : 0] = line;
    }
    return out;
}

// Fills the panel whose labels spr_nr paints at the same two rows, starting in column 4; the
// values start in column 24. Moving the panel means changing both functions. The display is
// buffered between dispbegin and dispend, so both lines appear together.
bool dajwtorpier() {
    const auto l = dajwtorpier_lines();
    const int rows = term::maxrow() + 1;
    term::dispbegin();
    const std::string bold = term::k_bold(Value(0), Value(38));
    term::devpos(rows - 5, 24);
    term::devout(l[0], bold);
    term::devpos(rows - 4, 24);
    term::devout(l[1], bold);
    term::dispend();
    return true;
}

// With a character reference the header is looked up by it; with anything else the window
// describes the header NAGLOWEK already stands on, which is how the picker calls it.
bool pokaz_pierwotne(const Value& cOdn, const Value& lWtorne) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return true;
    Value saved;
    std::string filter;
    const bool by_ref = cOdn.is_char();
    if (by_ref) {
        // The filter is cleared for the seek, because it could hide the wanted header. Its text is
        // kept apart from the saved area state and set again below, before that state is restored.
        filter = n->filter_text();
        db::zap_obszar(saved, "naglowek", 3);
        n->set_filter("");
    }
    if (!by_ref || n->seek(Value(suite::przeds() + suite::zaklad() + cOdn.str()))) {
        std::string title = "Wykaz dokumento`w ";
        title += db::field_num(*n, "wtorny") == 1 ? "pierwotnych/wto`rnych" : "wto`rnych";
        title += lWtorne.as_log(false) ? " dla cia`gu dokumento`w"
                                       : " dla dokumentu: " + db::field_text(*n, "dokument") + " " +
                                             db::field_text(*n, "nr_dowodu");
        memvar::assign("cOpis", Value(title));
        tk::pokaz_opis(db::field_text(*n, "opis"), text::_p(title));
    } else {
        tk::kom3(Value("Brak dokumentu o odnos`niku: " + cOdn.str() + " !"), 0, 0, 3);
    }
    if (by_ref) {
        n->set_filter(filter);
        db::odtw_obszar(saved);
    }
    return true;
}

// Gets the role from the header, by reference or from the current row, and asks for the chain just
// when the role is not 0. A reference that is not found leaves the role at 0 and so ends in the
// "no documents" message.
bool pok_pierw_wtor(const Value& cOdn) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return true;
    Value saved;
    const bool by_ref = cOdn.is_char();
    std::string ref;
    double role = 0;
    if (by_ref) {
        ref = cOdn.str();
        db::zap_obszar(saved, "naglowek", 3);
        if (n->seek(Value(suite::przeds() + suite::zaklad() + ref)))
            role = db::field_num(*n, "wtorny");
    } else if (!n->eof()) {
        ref = db::field_text(*n, "odnosnik");
        role = db::field_num(*n, "wtorny");
    }
    Value aTab = Value::array();
    if (role != 0) sales::dajodnpierw(Value(ref), &aTab);
    // The conditional produces a temporary array, and binding it to a const reference keeps it
    // alive to the end of the function.
    const auto& rows = aTab.is_array() ? aTab.arr() : Array{};
    // Row 0 is the first primary document and the others are secondary, so a single row means
    // there is nothing to list.
    if (role != 0 && rows.size() > 1) {
        auto row_text = [](const Value& r) {
            return r.is_array() && r.arr().size() > 1 ? r.arr()[1].as_str() : std::string();
        };
        std::vector<std::string> aTab1;
        // Numbering starts at 1 because row 0 is shown above the menu; menu entry 1 is therefore
        // rows[1].
        for (size_t i = 1; i < rows.size(); ++i)
            aTab1.push_back(str(static_cast<double>(i), 2, 0) + ". " + row_text(rows[i]));
        // The colour set is put back after the inner block, whose end has by then closed the key
        // help and both windows.
        const Value kolor = term::k_set_zestaw(Value(38));
        {
            tk::WindowGuard main(tk::_rozwin(-2, 4, 15, 10, 60, "Dokumenty pierwotny i wto`rne"));
            const std::string bold = term::k_bold(Value(0), Value(38));
            term::devpos(6, 17);
            term::devout("Pierwszy dokument pierwotny:", bold);
            term::devpos(7, 16);
            term::devout("    " + row_text(rows[0]));
            term::devpos(8, 17);
            term::devout(text::_p("Dokumenty wto`rne:"), bold);
            term::devpos(9, 17);
            term::devout(text::_p("L.p. Dok.            Numer           Data"));
            tk::WindowGuard plain(tk::_rozwin(-1, 10, 15, 13, 60, ""));
            tk::StatlineGuard help("Ctrl+F5-Dokumenty pierwotne");
            int nCo = 1;
            for (bool koniec = false; !koniec;) {
                tk::MenuOptions o;
                o.top = 11;
                o.left = 15;
                o.current = nCo;
                o.colour_set = 38;
                o.extra_keys = {term::K_CTRL_F5};
                const int c = tk::menu(aTab1, o);
                if (c > 0) nCo = c;
                // The menu can return a positive entry for the extra key as well as for a choice,
                // so the last key decides: Ctrl+F5 opens the description and returns to the same
                // entry through nCo, and any other ending closes the window.
                if (c > 0 && term::lastkey() == term::K_CTRL_F5) {
                    const Value& second = rows[1];
                    pokaz_pierwotne(second.is_array() ? second.arr()[0] : Value(""), Value(true));
                } else {
                    koniec = true;
                }
            }
        }
        term::k_set_zestaw(kolor);
    } else {
        tk::kom3(Value("Brak dokumento`w pierwotnych i wto`rnych"), 0, 0, 3);
    }
    if (by_ref) db::odtw_obszar(saved);
    return true;
}

}  // namespace print
