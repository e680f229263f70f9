// The fiscal rate of each active VAT rate for one kind of fiscal device (_UFSTAWKI): the
// assignment lives in the toolkit's VAT-rate table (FISKI, written with ZAPIS_STAWEK), one
// fiscal symbol per VAT symbol and device number; receipt printing converts a line's VAT symbol
// through it. The rate not subject to VAT takes no fiscal rate, and no fiscal rate serves two
// VAT rates; the operator is sent back to the table when either happens.
#include <string>
#include <vector>

#include "fiscal/config/config.h"
#include "fiscal/devices.h"
#include "fiscal/fiscal.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace fiscal {
namespace {

// The fiscal symbols each device number accepts, the blank (no fiscal rate) last.
const std::vector<std::vector<std::string>>& tab_st_fisk() {
    static const std::vector<std::vector<std::string>> t = {
        {"A", "B", "C", "D", "E", "F", "G", " "},
        {"08", "04", "02", "01", "00", "  "},
        {},
        {"01", "02", "03", "04", "05", "06", "07", "08", "00", "  "},
        {"1", "2", "3", "4", "5", "6", "7", " "},
        {"0", "1", "2", "3", "4", "5", "6", " "},
        {"0", "1", "2", "3", "4", "5", "6", " "},
        {"A", "B", "C", "D", "E", "F", "Z", " "},
        {"A", "B", "C", "D", "E", "F", "G", " "}};
    return t;
}

// The active rates: their display texts and symbols, in table order.
void active_rates(std::vector<std::string>& texts, std::vector<std::string>& symbols) {
    for (int i = 1; i <= suite::lstawek(); ++i) {
        const std::string s = suite::getsymbptu(i);
        texts.push_back(suite::getopsptu(Value(s)));
        symbols.push_back(s);
    }
}

}  // namespace

int getnrurzfisk(const std::string& kodslo) {
    if (kodslo == "  1  1") return 1;
    if (left(kodslo, 3) == "  2") {
        const int model = static_cast<int>(val(right(kodslo, 3)));
        if (model >= 1 && model <= 8) return model + 1;
    }
    return 0;
}

bool getfvat(std::vector<std::string>& tab1, std::vector<std::string>& tab2, int& nNrKolUrz,
             std::vector<std::string>& symbols) {
    nNrKolUrz = 0;
    db::WorkArea* slo = db::areas().find("fisk_slo");
    if (!slo) {
        tk::kom3(Value("Zamknie`ta baza FISK_SLO !"), 0, 0, 3);
        return false;
    }
    nNrKolUrz = getnrurzfisk(db::field_text(*slo, "kodslo"));
    if (nNrKolUrz == 0) return false;
    active_rates(tab1, symbols);
    if (tab1.empty()) {
        tk::kom3(Value("Niezdefiniowane stawki aktywne !"), 0, 0, 3);
        return false;
    }
    const std::vector<std::string>& row = tab_st_fisk()[static_cast<size_t>(nNrKolUrz - 1)];
    if (row.empty() || alltrim(row.front()).empty()) {
        tk::kom3(Value("Niepoprawna tablica stawek urza`dzen` fiskalnych !"), 0, 0, 3);
        return false;
    }
    const int width = static_cast<int>(rtrim(row.front()).size());
    for (const std::string& s : symbols)
        tab2.push_back(left(padr(suite::fiski(nNrKolUrz, s), width), width));
    return true;
}

bool setfvat(int nUrzFisk, const std::vector<std::string>& symbols,
             const std::vector<std::string>& tablica) {
    tk::WindowGuard note(tk::kom4(Value("zapis stawek VAT ...")));
    for (size_t i = 0; i < tablica.size() && i < symbols.size(); ++i)
        suite::fiski_set(nUrzFisk, symbols[i], tablica[i]);
    return suite::zapis_stawek();
}

void _ufstawki() {
    db::AreaGuard selected(db::areas().current_area());
    if (!ok_fiskal(Value(3.0), Value(""))) return;
    if (!tk::decyzja(
            false, Value("Czy kontynuowac` ?"), 0, 0,
            Value::array({Value("Operacja pozwala dopasowac` stawki VAT do stawek"),
                          Value("zdefiniowanych w urza`dzeniu fiskalnym."),
                          Value("Dopasowanie stawek wykorzystywane jest przy konwersji.")})))
        return;
    const std::string kind = obs_fisk(Value(), Value());
    if (alltrim(kind).empty()) return;
    if (!db::_open_set("FISK_SLO", "S")) return;
    std::vector<std::string> vat_syst, vat_druk, symbols;
    int nr = 0;
    bool ok = false;
    std::string kodslo;
    if (db::WorkArea* slo = db::areas().find("fisk_slo")) {
        for (slo->go_top(); !slo->eof(); slo->skip(1))
            if (left(db::field_text(*slo, "kodslo"), static_cast<int>(kind.size())) == kind) break;
        if (slo->eof()) {
            tk::kom3(Value("Bl`a`d w bazie FISK_SLO. Trzeba wykonac` indeksowanie !"), 0, 0, 3);
        } else if (k_entry(Value(db::field_text(*slo, "kodslo"))) ||
                   k_sharp(Value(db::field_text(*slo, "kodslo")))) {
            // These registers bind their VAT rates to departments, not to goods.
            const bool entry = k_entry(Value(db::field_text(*slo, "kodslo")));
            tk::kom3(Value::array(
                         {Value(std::string("Stawki VAT na kasie ") +
                                (entry ? "Entry01" : "Sharp") + " sa` przypisane"),
                          Value("do dzial`o`w, a nie do kax`dego towaru osobno."),
                          Value("Po zaprogramowaniu kasy fiskalnej"),
                          Value("nalex`y kax`demu towarowi przypisac` odpowiadaja`cy mu dzial`"),
                          Value("z kasy."),
                          Value("Stawka przy towarze w sytemie VORNA musi sie` zgadzac`"),
                          Value("ze stawka` przypisanego dzial`u, x`eby przeliczenia"),
                          Value("byl`y poprawne!")}),
                     0, 0, 3);
        } else {
            kodslo = db::field_text(*slo, "kodslo");
            ok = getfvat(vat_syst, vat_druk, nr, symbols);
        }
    }
    db::_close_set("FISK_SLO");
    if (!ok) return;
    const std::vector<std::string>& row = tab_st_fisk()[static_cast<size_t>(nr - 1)];
    const int n = static_cast<int>(vat_druk.size());
    const Value old_set = term::k_set_zestaw(Value(38.0));
    tk::WindowGuard window(tk::_rozwin(-2, 7, 25, 9 + n, 55, "Stawki VAT", Value(38.0)));
    for (int i = 1; i <= n; ++i) {
        term::devpos(8 + i, 27);
        term::devout("Stawka " + vat_syst[static_cast<size_t>(i - 1)] + " :");
    }
    Array options;
    for (const std::string& s : row) options.push_back(Value(s));
    const Value list = Value::array(std::move(options));
    for (;;) {
        int i = 1;
        for (;;) {
            if (i >= 1 && i <= n) {
                std::string& cur = vat_druk[static_cast<size_t>(i - 1)];
                // A symbol not in the row shows the first entry; the blank (no fiscal rate) is
                // the row's last entry and stays what it is.
                size_t at = 0;
                for (size_t k = 0; k < row.size(); ++k)
                    if (row[k] == cur) at = k;
                Value choice(static_cast<double>(at + 1));
                tk::wybor_op(8 + i, 47, choice, list);
                cur = row[static_cast<size_t>(choice.as_num()) - 1];
            }
            if (tk::inc_opcje(i, n, 3)) break;
        }
        tk::daj_wzorzec(Value(), Value("Przypisywanie stawek fiskalnych stawkom aktywnym"));
        if (term::lastkey() == term::K_ESC) break;
        // A fiscal rate on the rate not subject to VAT: back to the table, or (No) on to the
        // duplicate check and the save, as the operator wants it.
        bool back = false;
        for (int i2 = 0; i2 < n && !back; ++i2)
            if (symbols[static_cast<size_t>(i2)] == "K" &&
                !alltrim(vat_druk[static_cast<size_t>(i2)]).empty()) {
                back = tk::decyzja(
                    true, Value("Czy powro`cic` do edycji stawek ?"), 0, 0,
                    Value::array({Value("Stawke` fiskalna` \"" + vat_druk[static_cast<size_t>(i2)] +
                                        "\" przypisano do stawki"),
                                  Value("nie podlegaja`cej podatkowi VAT!")}));
                break;
            }
        if (back) continue;
        // One fiscal rate for two VAT rates is never saved: back to the table, or (No) the
        // table is left as it was stored.
        bool duplicate = false;
        for (int a = 0; a < n - 1 && !duplicate; ++a) {
            const std::string& s = vat_druk[static_cast<size_t>(a)];
            if (alltrim(s).empty()) continue;
            for (int b = a + 1; b < n; ++b)
                if (vat_druk[static_cast<size_t>(b)] == s) {
                    duplicate = true;
                    back = tk::decyzja(
                        true, Value("Czy powro`cic` do edycji stawek ?"), 0, 0,
                        Value::array(
                            {Value("Stawke` fiskalna` \"" + s + "\" niepoprawnie przypisano"),
                             Value("do kilku stawek VAT w systemie VORNA !")}));
                    break;
                }
        }
        if (back) continue;
        if (duplicate) break;
        if (setfvat(nr, symbols, vat_druk))
            fs::raport(8502, "Zmiana stawek - " + alltrim(gettext(kodslo)));
        else
            tk::kom3(Value("Zmiany stawek fiskalnych nie zostal`y zapisane !"), 0, 0, 3);
        break;
    }
    term::k_set_zestaw(old_set);
}

namespace {
const expr::Registrar reg_ufstawki("_UFSTAWKI", [](expr::Args&) {
    _ufstawki();
    return Value();
});
}  // namespace

}  // namespace fiscal
