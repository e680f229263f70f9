// The texts of the device documents' review and posting: the error codes of a device document
// (SET_NAGL blad) and of its lines (SET_POZ blad), the review status, and the two numbering
// templates a device's document kinds must carry, stored into the kinds on request.
//
// A template is built from the device's version text alone, so that the printed number of a
// device document can be composed again and compared: a kind whose template is neither of the
// two is refused by the posting.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "devices/vansales/vansales.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::vansales {
namespace {

// A text padded to width, converted to the display form of Polish letters when asked.
std::string padded(const char* text, bool convert, int width) {
    return padr(convert ? text::_p(text) : std::string(text), width);
}

}  // namespace

std::string set_op_bledu(int nKodBledu) {
    struct Entry {
        const char* text;
        bool convert;
    };
    static constexpr std::array<Entry, 13> kTexts = {{
        {"Brak dokumentu w bazie dokumento`w.", true},
        {"Brak pozycji dokumentu.", false},
        {"Brak blokady rekordu w bazie dokumento`w.", true},
        {"Dokument jux` istnieje.", true},
        {"Nie okres`lono odnos`nika dokumentu.", true},
        {"Brak dokumentu pierwotnego.", false},
        {"Brak symbolu dokumentu pierwotnego.", false},
        {"Nie dodany rekord w bazie NAGLOWEK.", false},
        {"Nie okres`lono kontrahenta.", true},
        {"Bl`a`d w pozycji dokumentu.", true},
        {"Bl`e`dnie okres`lony rodzaj dokumentu", true},
        {"Brak dokumentu przy obl. str. stawkowej", false},
        {"Bl`e`dny format numeru dokumentu", true},
    }};
    if (nKodBledu < 1 || nKodBledu > static_cast<int>(kTexts.size())) return std::string(40, ' ');
    const Entry& e = kTexts[static_cast<size_t>(nKodBledu - 1)];
    return padded(e.text, e.convert, 40);
}

std::string blad_poz(int nKodBledu) {
    static constexpr std::array<const char*, 10> kTexts = {
        "Brak towaru",
        "Nie dodany rekord w bazie POZYCJE",
        "Nie wystarczaja`ca ilos`c` towaru.",
        "Towar jest receptura`.",
        "Brak analityki dla towaru.",
        "Brak syntetyki dla towaru.",
        "Brak towaru na dok. pierwotnym.",
        "Za mal`o towaru na dok. pierwotnym.",
        "Brak towaru na dok. pierwotnym",
        "Bl`e`dna ilos`c` zwrotu.",
    };
    if (nKodBledu < 1 || nKodBledu > static_cast<int>(kTexts.size())) return std::string(35, ' ');
    // Codes 3 to 6, 8 and 10 carry Polish letters.
    const bool convert = (nKodBledu >= 3 && nKodBledu <= 6) || nKodBledu == 8 || nKodBledu == 10;
    return padded(kTexts[static_cast<size_t>(nKodBledu - 1)], convert, 35);
}

std::string set_op_stat(int nStatus) {
    switch (nStatus) {
        case 1:
            return "    " + tk::kody_ramek("*").substr(0, 1) + "    ";
        case 2:
            return text::_p("Bl`a`d     ");
        case 3:
            return text::_p("Przesl`any");
        case 4:
            return "Anulowany";
        default:
            return std::string(9, ' ');
    }
}

std::string s_daj_szabl(std::string_view cWersja, std::string_view ktory_szabl) {
    const std::string w = alltrim(cWersja);
    return ktory_szabl == "nru" ? "****/!!!!/" + w : "****/" + w + "/!!!!";
}

bool ok_szablon(std::string_view cSzablon, std::string_view cWersja) {
    const std::string s = alltrim(cSzablon);
    return s == s_daj_szabl(cWersja, "nur") || s == s_daj_szabl(cWersja, "nru");
}

namespace {

bool assigned_kind(std::string_view entry) {
    return entry != "   " && entry != "???" && !alltrim(entry).empty();
}

// The question before the kinds of a device take its template: each kind of the list whose
// template is another one is named with its name, its template and the new one. True when no
// kind changes or the operator answers yes.
bool confirm_new_numbering(db::WorkArea& dok, const std::vector<std::string>& kinds,
                           const std::string& szablon) {
    db::KeepArea keep(&dok, db::KeepArea::kOrderRecord);
    dok.set_order(1);
    Value lines = Value::array({Value("Szablon numeru dokumento`w tych rodzajo`w zmieni sie` w "
                                      "cal`ym oddziale,"),
                                Value("takx`e dokumento`w wystawianych w programie:")});
    bool any = false;
    std::vector<std::string> named;
    for (const std::string& kind : kinds) {
        // A kind at two positions of the list is named once.
        if (std::find(named.begin(), named.end(), kind) != named.end()) continue;
        named.push_back(kind);
        if (!dok.seek(Value(suite::branch_key() + kind))) continue;
        const std::string was = alltrim(db::field_value(dok, "szablon").as_str());
        if (was == szablon) continue;
        any = true;
        // The name as the screen shows it (a Polish letter one character, however the table
        // writes it), so that every row is as wide as the others and they stand in one column.
        const std::string name =
            left(text::_p(alltrim(db::field_value(dok, "nazwa_dok").as_str())), 24);
        lines.arr().push_back(
            Value(kind + " " + padr(name, 24) + " " + padr(was, 16) + " -> " + szablon));
    }
    if (!any) return true;
    return tk::decyzja(false, Value("Zmienic` szablon numeru tych dokumento`w ?"), 0, 0, lines);
}

}  // namespace

bool zapisz_szabl(const std::string& cDoki, const std::string& cWersja, const Value& cKtorySzabl) {
    if (cDoki.empty() || alltrim(cWersja).empty()) return false;
    std::vector<std::string> kinds;
    for (size_t n = 1; 3 * n <= cDoki.size(); ++n) {
        const std::string entry = cDoki.substr(3 * n - 3, 3);
        if (assigned_kind(entry)) kinds.push_back(entry);
    }
    if (kinds.empty()) return false;
    std::string code;
    if (cKtorySzabl.is_char()) {
        code = cKtorySzabl.str();
    } else {
        const int chosen =
            tk::_alert(Value("Wybierz szablon numeru dokumento`w SETa:"),
                       Value::array({Value(s_daj_szabl(cWersja, "nur")),
                                     Value(s_daj_szabl(cWersja, "nru")), Value("Rezygnacja")}),
                       1);
        if (chosen != 1 && chosen != 2) return false;
        code = chosen == 1 ? "nur" : "nru";
    }
    const std::string szablon = s_daj_szabl(cWersja, code);
    db::WorkArea* dok = db::areas().find("dokument");
    db::WorkArea* baza = db::areas().find("baza_dok");
    if (!dok) return false;
    // A kind's template numbers every document of the kind in the branch, those made at the
    // desk too: the operator who chose the template is told which kinds change their numbering
    // and says whether they do.
    if (!cKtorySzabl.is_char() && !confirm_new_numbering(*dok, kinds, szablon)) return false;
    db::AreaGuard selected(db::areas().current_area());
    db::KeepArea keep_dok(dok, db::KeepArea::kOrderRecord);
    std::optional<db::KeepArea> keep_baza;
    if (baza) {
        keep_baza.emplace(baza, db::KeepArea::kOrderRecord);
        baza->set_order(1);
    }
    dok->set_order(1);
    const std::string branch = suite::branch_key();
    for (const std::string& kind : kinds) {
        // The work copy is the program's own view of the kinds: a kind it lacks is not the
        // branch's and is passed over.
        if (baza && !baza->seek(Value(branch + kind))) continue;
        if (!dok->seek(Value(branch + kind))) continue;
        db::areas().select_area(dok->number());
        db::SemaphoreHold semaphore(true);
        if (!semaphore) continue;
        if (!db::_rec_lock()) continue;
        db::put_field(*dok, "szablon", Value(szablon));
        dok->table().flush_record();
        if (baza) db::put_field(*baza, "szablon", Value(szablon));
        db::_db_unlock(1);
    }
    return true;
}

}  // namespace devices::vansales
