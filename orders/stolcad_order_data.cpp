// The order number and date of an order imported from a joinery-design order file, put into
// the document's additional data that the import settings name (stc_nrzlec, stc_datazl), so
// the additional-information window proposes them and the document stores them. A setting
// that is absent, empty or "brak" names no datum.
#include <string>

#include "orders/orders.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace orders {

namespace {

// Hands the number and date of an imported order to the additional-data slots of the document
// header. stczapzlec reads the two settings, lets names_a_datum drop the unusable ones and passes
// the rest to zapdoddana, which turns the setting into a number, looks for it among the first
// fx_ilosc fx_hash variables, compares types and puts the value in the w_fx variable of the slot
// found. The slot definitions live in memory variables, so these must be filled before the call.
// Problems are told to the operator, and stczapzlec returns true whatever zapdoddana answers.
bool names_a_datum(const Value& setting) {
    if (!setting.is_char()) return false;
    const std::string s = alltrim(setting.str());
    return !s.empty() && text::_upper(s) != "BRAK";
}

const char* type_name(char t) {
    switch (t) {
        case 'C':
            return "Znakowy";
        case 'D':
            return "Data";
        case 'N':
            return "Numeryczny";
        default:
            return "Nieokres`lony";
    }
}

char type_of(const Value& v) {
    return v.is_char() ? 'C' : v.is_date() ? 'D' : v.is_num() ? 'N' : 'U';
}

}  // namespace

bool zapdoddana(const std::string& co, const Value& dana) {
    const std::string s = alltrim(co);
    // Strings compare by character here, not by number: "7" and "42" do not sort after "99", while
    // a letter does. A letter code counts on from 100 by its last character, so "A" gives 100 and
    // "C" gives 102.
    const bool digits = s <= "99";
    const int number = digits ? static_cast<int>(val(s)) : 100 + (s.empty() ? 0 : s.back() - 'A');
    const int count = static_cast<int>(memvar::num("fx_ilosc"));
    int found = 0;
    // Slots count from 1, which leaves 0 for "not found". The lowest matching slot wins, and the
    // default of -1 keeps a slot without a hash from matching number 0.
    for (int n = 1; n <= count && !found; ++n)
        if (memvar::num("fx_hash" + std::to_string(n), -1) == number) found = n;
    if (!found) {
        tk::kom3(
            Value("Brak definicji danej dodatkowej nr: " + (digits ? s : str(number, 3, 0)) + " !"),
            0, 0, 3);
        return false;
    }
    const std::string n = std::to_string(found);
    const int t = static_cast<int>(memvar::num("fx_t" + n));
    const char want = t == 1 ? 'N' : t == 2 ? 'C' : t == 3 ? 'D' : 'U';
    const std::string name =
        "Dana dodatkowa w bazie NAGLOWEK: " + alltrim(memvar::text("fx_n" + n));
    if (type_of(dana) == want) {
        const double width = memvar::num("fx_s" + n);
        // Only texts are measured, without their outer blanks. A text that is too long brings the
        // warning but is still assigned below, whole and untrimmed.
        if (dana.is_char() && static_cast<double>(alltrim(dana.str()).size()) > width)
            tk::kom3(Value::array(
                         {Value(name), Value("Bl`e`dna dl`ugos`c` danej dodatkowej"),
                          Value("Dl`ugos`c` danej zapamie`tywanej: " +
                                std::to_string(alltrim(dana.str()).size())),
                          Value("Dl`ugos`c` pola w bazie NAGLOWEK: " + alltrim(str(width, 10, 0))),
                          Value("W polu podpowiedziana be`dzie obcie`ta dana."),
                          Value("Zdefiniuj odpowiednia` dl`ugos`c` danej dodatkowej.")}),
                     0, 0, 3);
        memvar::assign("w_fx" + n, dana);
        return true;
    }
    tk::kom3(Value::array(
                 {Value(name), Value("Niezgodne typy danej dodatkowej i wartos`ci przypisywanej"),
                  Value(std::string("Typ zapamie`tywanej wartosci: ") + type_name(type_of(dana))),
                  Value(std::string("Typ danej dodatkowej w bazie NAGLOWEK: ") + type_name(want)),
                  Value("W polu podpowiedziana be`dzie wartos`c` domys`lna."),
                  Value("Zdefiniuj odpowiedni typ danej dodatkowej.")}),
             0, 0, 3);
    // A type mismatch leaves the w_fx variable untouched yet returns true; false is kept for a
    // number that has no definition.
    return true;
}

bool stczapzlec(const Value& cNrZlec, const Value& dDataZlec) {
    const Value nr_setting = memvar::value("stc_nrzlec");
    const Value date_setting = memvar::value("stc_datazl");
    if (cNrZlec.is_char() && !alltrim(cNrZlec.str()).empty() && names_a_datum(nr_setting))
        zapdoddana(nr_setting.str(), cNrZlec);
    if (dDataZlec.is_date() && !dDataZlec.date().empty() && names_a_datum(date_setting))
        zapdoddana(date_setting.str(), dDataZlec);
    return true;
}

}  // namespace orders
