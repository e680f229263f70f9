// The operator's windows of the Varico export: the number of the document a purchase correction
// corrects, the description of the business event (with the run's assignments, aZdGosp, that
// spare the window for later documents), and the customs charges of an import purchase.
// Nothing here is stored in a table; the colour set, key help and hot keys come back on every exit.
#include <functional>

#include "exchange/export_fields.h"
#include "exchange/varico/varico.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange::varico {

using export_fields::area;
using export_fields::fn;
using export_fields::ft;

namespace {

// Holds the previous colour set for the life of a window function. It is declared ahead of the
// window guards, so it is destroyed after them and the colours change back once the window is
// gone.
struct ColourSet {
    Value before;
    ColourSet() : before(term::k_set_zestaw(Value(38))) {}
    ~ColourSet() { term::k_set_zestaw(before); }
};

void at(int row, int col, const std::string& text) {
    term::devpos(row, col);
    // Labels are written with a backquote after a letter to mark a Polish one; the conversion to
    // the letters shown happens here, so callers pass the raw text.
    term::devout(text::_p(text));
}

// Net value plus tax, in the 13 characters that the windows leave for it.
std::string gross() {
    return str(fn("NAGLOWEK", "wartosc") + fn("NAGLOWEK", "kw_podatku"), 13, 2);
}

// The document's number as the windows show it: its blanks would run over the window's frame.
std::string number() {
    return rtrim(ft("NAGLOWEK", "nr_dowodu"));
}

std::string customer(size_t width, bool ellipsis) {
    std::string c = alltrim(ft("KONTRAHE", "skrot")) + ", " + alltrim(ft("KONTRAHE", "nazwa"));
    // Room for the dots is taken from the text: at a width of 48 a longer name keeps 45
    // characters. Without the ellipsis the padding below simply cuts the name at the width.
    if (ellipsis && c.size() > width) c = left(c, static_cast<int>(width) - 3) + "...";
    return padr(c, static_cast<int>(width));
}

// True means that the operator agrees to leave the document out of the export. "Nie" is the
// preselected answer, so a stray Enter does not drop the document.
bool give_up(const char* question) {
    return tk::decyzja(false, Value(question), 0, 0,
                       Value::array({Value("Pozostawienie niewypel`nionego pola spowoduje"),
                                     Value("pominie`cie dokumentu w eksporcie danych!")}));
}

// The fields of a window read with the edit pass on, whatever the caller's screen is in.
void read(tk::GetList& list, const std::vector<int>& keys = {}) {
    // The previous state of the pass is kept and handed back after the read, so the caller's
    // screen goes on as before.
    const bool pass = tk::pikedycja(false);
    tk::myread(list, Value(), keys);
    tk::pikedycja(pass);
}

}  // namespace

// ---- The corrected document's number ---------------------------------------------------------

bool nr_koryg(std::string& cNrKoryg, int nTypDok) {
    ColourSet colours;
    // The fifteen blanks set the width of the entry field.
    Value nr(std::string(15, ' '));
    bool result = true;
    {
        // The inner block closes the window and its help line before the result is handed over.
        tk::WindowGuard win(
            tk::_rozwin(-2, 10, 10, 17, 69, "Wprowadz` numer dokumentu korygowanego", Value(38)));
        tk::StatlineGuard help("Enter-Potwierdzenie numeru,Esc-Zaniechanie wprowadzania");
        at(12, 13, padc(text::_p(nTypDok == 1 ? "Zwrot zakupu" : "Korekta wartos`ciowa"), 53));
        at(13, 13, "Dokument korekty:");
        at(13, 31, ft("NAGLOWEK", "dokument"));
        at(13, 37, "nr:");
        at(13, 41, number());
        at(14, 13, "Data wystawienia:");
        at(14, 31, dtoc(db::field_value(area("NAGLOWEK"), "data_dok").date()));
        at(14, 44, "Wartos`c`:");
        at(14, 53, gross());
        at(15, 13, "Kontrahent:");
        at(15, 25, customer(42, false));
        at(16, 13, "Nr dokumentu korygowanego:");
        // Declining to give the entry up shows the field again: a correction never leaves with
        // the blank number of an entry left with Esc.
        for (;;) {
            // The field is built anew on each turn but over the same value, so what was typed is
            // still there after a refusal to give up.
            tk::GetList list{tk::Get::ref(16, 40, nr)};
            // Enter on a blank field is stopped here with a message. Esc can still leave the
            // field, which is why the blank test is repeated after the read.
            list[0]->valid([](tk::Get& g) {
                if (!alltrim(g.buffer()).empty()) return true;
                tk::kom3(Value("Numer dokumentu korygowanego nie mox`e byc` pusty!"), 0, 0, 3);
                return false;
            });
            read(list);
            // A filled field left with Esc is not accepted either; both conditions must hold.
            if (!alltrim(nr.str()).empty() && term::lastkey() != term::K_ESC) break;
            if (give_up("Chcesz zaniechac` wprowadzenia numeru dokumentu?")) {
                nr = Value("");
                result = false;
                break;
            }
        }
    }
    // On success the number keeps the trailing blanks of the field. After giving up it is empty,
    // and the false result goes with it.
    cNrKoryg = nr.str();
    return result;
}

// ---- The business event ----------------------------------------------------------------------

namespace {

bool zd_gosp(int nTypDok) {
    ColourSet colours;
    // Padding to 30 sets the field's width and offers the description from an earlier document as
    // the starting text.
    memvar::assign("m_opis", Value(padr(memvar::text("m_opis"), 30)));
    bool result = true;
    tk::WindowGuard win(
        tk::_rozwin(-2, 10, 7, 17, 72, "Wprowadz` opis zdarzenia gospodarczego", Value(38)));
    tk::StatlineGuard help("Enter-Potwierdzenie numeru,Esc-Zaniechanie wprowadzania,F2-Sl`ownik");
    const std::string kier = ft("DOKUMENT", "oper_kier");
    std::string title = kier == "z"   ? "Dokument zakupu"
                        : kier == "s" ? "Dokument sprzedax`y"
                                      : "Nieokres`lony typ dokumentu";
    if (nTypDok == 1) title += " - zwrot";
    if (nTypDok == 2) title += " - korekta wartos`ciowa";
    at(12, 10, padr(text::_p(title), 59));
    at(13, 10, "Dokument:");
    at(13, 20, ft("NAGLOWEK", "dokument"));
    at(13, 26, "nr:");
    at(13, 30, number());
    at(14, 10, "Data wystawienia:");
    at(14, 28, dtoc(db::field_value(area("NAGLOWEK"), "data_dok").date()));
    at(14, 41, "Wartos`c`:");
    at(14, 50, gross());
    at(15, 10, "Kontrahent:");
    at(15, 22, customer(48, true));
    for (;;) {
        at(16, 10, "Opis zdarzenia gospodarczego:");
        tk::GetList list{tk::Get::memvar(16, 40, "m_opis")};
        list[0]->valid([](tk::Get&) { return suite::m_opis(); });
        // F2 opens the dictionary during this read only. The earlier action of the key is put back
        // straight after it, before the outcome is judged, so every way out of the loop leaves the
        // key as it was found.
        const Value old = term::setkey(term::K_F2, term::make_block([](std::span<Value>) {
                                           suite::f_tools("ksiega");
                                           return Value();
                                       }));
        read(list, {term::K_F2});
        term::setkey(term::K_F2, old);
        // The key that ended the read is taken before give_up can ask its question, which reads
        // keys of its own.
        const int key = term::lastkey();
        // Esc counts as giving up even when a description stands in the field.
        if (key == term::K_ESC || alltrim(memvar::text("m_opis")).empty()) {
            if (give_up("Chcesz zaniechac` wprowadzenia opisu gospodarczego?")) {
                memvar::assign("m_opis", Value(""));
                result = false;
                break;
            }
            // Declining to give the entry up shows the field again, whichever key said "no"
            // (Enter on the preselected "Nie" too): the entry never ends with a blank or
            // half-given description taken for the document's.
            continue;
        }
        // Enter or a closing key ends the entry.
        if (key == term::K_ENTER || tk::k_close(key)) break;
    }
    return result;
}

}  // namespace

// The description is left in m_opis. A stored assignment supplies it without a window; otherwise
// zd_gosp asks, and in generator mode the operator may store the answer for later documents.
bool daj_zdgosp(int nTypDok, bool lGenerator) {
    Value* list = memvar::find("aZdGosp");
    const std::string dok = ft("NAGLOWEK", "dokument"), kier = ft("DOKUMENT", "oper_kier");
    if (list && list->is_array() && !list->arr().empty()) {
        const Array& a = list->arr();
        // An assignment has three parts: its scope, a document symbol and the description. The
        // search returns the description of the first entry that passes the test; entries of
        // another shape are skipped.
        auto find = [&a](const std::function<bool(const Array&)>& test) -> const Value* {
            for (const Value& e : a)
                if (e.is_array() && e.arr().size() == 3 && test(e.arr())) return &e.arr()[2];
            return nullptr;
        };
        // The widest scope wins: all documents first, then the direction, then the single document
        // symbol. With both an "a" entry and a "d" entry for this symbol in the list, the "a"
        // description is used.
        const Value* hit = find([](const Array& e) { return e[0].str() == "a"; });
        if (!hit) hit = find([&kier](const Array& e) { return e[0].str() == kier; });
        if (!hit)
            hit = find([&dok](const Array& e) { return e[0].str() == "d" && e[1].str() == dok; });
        if (hit) {
            memvar::assign("m_opis", *hit);
            return true;
        }
    }
    // Giving up ends the call before the question about scope, so no assignment is stored for a
    // skipped document.
    if (!zd_gosp(nTypDok)) return false;
    // Outside generator mode the description serves this document alone.
    if (!lGenerator) return true;
    const std::string third = kier == "s"   ? "Dokumenty SPRZEDAX`Y"
                              : kier == "z" ? "Dokumenty ZAKUPU"
                                            : "Dokumenty INNE";
    // Padded in the letters shown, so that the explanations stand in one column.
    const std::string opts[] = {"Aktualny", "Dokumenty " + alltrim(dok), text::_p(third),
                                "Wszystkie"};
    const std::string what = kier == "s"   ? " - do wszystkich dokumento`w sprzedax`y,"
                             : kier == "z" ? " - do wszystkich dokumento`w zakupu,"
                                           : " - do wszystkich innych dokumento`w,";
    // Texts are converted before they are padded: the backquotes vanish in the conversion, and
    // padding the raw text would leave lines of unequal length.
    auto l70 = [](const std::string& s) { return Value(padr(text::_p(s), 70)); };
    const Value lines = Value::array(
        {l70("   Dla dokumentu: \"" + dok + "\", nr: \"" + ft("NAGLOWEK", "nr_dowodu") + "\""),
         l70("wybrano zdarzenie gospodarcze: \"" + memvar::text("m_opis") + "\""), l70(""),
         l70("Zdarzenie mox`na przypisac` do dokumento`w w naste`puja`cy sposo`b:"),
         l70(padr(opts[0], 20) + " - do wymienionego dokumentu,"),
         l70(padr(opts[1], 20) + " - do wszystkich dokumento`w: " + alltrim(dok) + ","),
         l70(padr(opts[2], 20) + what), l70(padr(opts[3], 20) + " - do wszystkich dokumento`w.")});
    // Choices are numbered from 1 in the order of the options, and the tests on n below depend on
    // that order.
    const int n =
        tk::_alert(Value("Wybierz, sposo`b przypisania zdarzenia:"),
                   Value::array({Value(opts[0]), Value(opts[1]), Value(opts[2]), Value(opts[3])}),
                   1, Value(true), lines, true);
    // Entries that do not depend on a document symbol carry blanks of the same length in its
    // place.
    const std::string blank(dok.size(), ' ');
    // The entry stays nil for the first choice, or for any value outside 2 to 4, and then nothing
    // is remembered.
    Value entry;
    // The symbol is stored untrimmed, since the search compares it with the untrimmed field.
    if (n == 2) entry = Value::array({Value("d"), Value(dok), Value(memvar::text("m_opis"))});
    if (n == 3) entry = Value::array({Value(kier), Value(blank), Value(memvar::text("m_opis"))});
    if (n == 4) entry = Value::array({Value("a"), Value(blank), Value(memvar::text("m_opis"))});
    if (!entry.is_nil()) {
        // The list is created on first use. The pointer is fetched again because the one taken at
        // the start was null or led to something other than an array.
        if (!list || !list->is_array()) {
            memvar::assign("aZdGosp", Value::array());
            list = memvar::find("aZdGosp");
        }
        list->arr().push_back(entry);
    }
    return true;
}

// ---- Customs charges of an import ------------------------------------------------------------

bool obl_clo(double stawka, double podstawa, double& wynik, const std::string& znak, bool nowy) {
    // With nowy false the amount is left as it stands. The return value is true in every case, so
    // it tells nothing about whether a sum was made.
    if (!nowy) return true;
    // The amount is replaced, not added to, and any other mark leaves it alone.
    if (znak == "+") wynik = e_round(stawka + podstawa, 2);
    // Both marks take the rate as a percentage: 10 on a base of 1234.56 is 123.456, rounded to
    // 123.46.
    if (znak == "*" || znak == "*1000") wynik = e_round(stawka / 100 * podstawa, 2);
    return true;
}

bool daj_import(double& clo_out, double& podatek_out, double& akcyza_out, double& manip_out) {
    // The dictionaries opened from the window may select another work area, so the current one is
    // noted here and selected again at the end.
    const int selected = db::areas().current_area();
    ColourSet colours;
    const Value datka = db::field_value(area("NAGLOWEK"), "data_dok");
    // Without a rate table in force there is no rate to choose: nothing is shown.
    if (suite::lstawek() == 0) return false;
    // Two values describe the VAT rate: stawka_vat holds the symbol used for calculation, vat the
    // text that the operator sees and types. Whatever changes one must change the other.
    Value stawka_vat(suite::getsymbptu(1));
    Value vat(suite::getopsptu(stawka_vat));
    // Three blanks give the field its width and mark the currency as not chosen yet.
    Value waluta("   ");
    // These values live outside the loop, so a window shown again keeps what was entered. Each
    // number also carries its width and decimals.
    Value dew(0.0, 20, 4), celna(0.0, 15, 2), st_celna(0.0, 7, 3), clo(0.0, 15, 2),
        z_clem(0.0, 15, 2), st_imp(0.0, 7, 3), pod_imp(0.0, 15, 2), podst_akc(0.0, 15, 2),
        st_akc(0.0, 9, 3), akc(0.0, 15, 2), podst_vat(0.0, 15, 2), vat_poz(0.0, 15, 2),
        oplata(0.0, 15, 2);
    bool result = false;
    {
        tk::WindowGuard win(tk::_rozwin(-2, 5, 2, 20, 78, "Edycja pozycji importu", Value(38)));
        at(7, 4, "Dokument:");
        at(7, 14, ft("NAGLOWEK", "dokument"));
        at(7, 19, "nr:");
        at(7, 23, number());
        at(7, 55, "data:");
        at(7, 61, dtoc(datka.date()));
        at(8, 4, "Wartos`c`:");
        at(8, 13, gross());
        at(9, 4, "Kontrahent:");
        at(9, 16, customer(60, true));
        auto num = [](const Value& v) { return v.is_num() ? v.num() : 0.0; };
        auto set = [](Value& v, double d, int dec) { v = Value(d, 15, dec); };
        for (;;) {
            tk::GetList list;
            // Draws the label and puts its entry field one blank after it. The length is measured
            // on the converted label, because the raw one is longer by its backquotes.
            auto field = [&list](int row, int col, const char* label, Value& v,
                                 const char* picture) {
                at(row, col, label);
                list.push_back(tk::Get::ref(row, col + static_cast<int>(text::_p(label).size()) + 1,
                                            v, "", picture));
                return list.back();
            };
            // Builds a field's check: a negative amount is refused, otherwise the step that fills
            // the next field runs. Each check may overwrite a later amount, so going back to a
            // rate replaces an amount corrected by hand. The checks hold references to the
            // window's values, which outlive the read.
            auto at_least0 = [num](Value& v, std::function<void()> then) {
                return [&v, num, then](tk::Get&) {
                    if (num(v) < 0) return false;
                    if (then) then();
                    return true;
                };
            };
            // An amount of zero is refused, as the customs value is converted from it.
            field(11, 4, "Dewizy:", dew, "999 999 999 999.9999")->valid([&dew, num](tk::Get&) {
                return num(dew) > 0;
            });
            tk::GetPtr waluta_get, vat_get;
            // The currency can be typed only while it is blank. When the window is shown again
            // after a choice, it appears as plain text and waluta_get stays empty.
            if (alltrim(waluta.str()).empty()) {
                waluta_get = field(11, 35, "Waluta:", waluta, "!!!");
                // A known foreign currency is required; the złoty, under either code, is refused.
                waluta_get->valid([&waluta](tk::Get&) {
                    const std::string w = alltrim(waluta.str());
                    return w.size() >= 3 && w != "PLN" && w != "PLZ" &&
                           suite::currency::exist_wal(w);
                });
            } else {
                at(11, 35, "Waluta:");
                at(11, 43, waluta.str());
            }
            // On each entry the field is filled by converting the foreign amount at the document's
            // date, so a value typed earlier is replaced when the operator comes back.
            field(11, 47, "Wart. statyst.:", celna, "999 999 999.99")
                ->when([&](tk::Get&) {
                    Value kurs;
                    if (suite::currency::przelicz_na_zl(num(dew), alltrim(waluta.str()), datka,
                                                        celna, "", kurs))
                        return true;
                    // Without a conversion the window cannot go on: the pushed Esc ends the read
                    // and leads to the same exit as the operator's own.
                    term::push_key(term::K_ESC);
                    return false;
                })
                .valid([&celna, num](tk::Get&) { return num(celna) > 0; });
            // First link of the chain: a customs value of 10000.00 at 5 percent gives a duty of
            // 500.00.
            field(12, 4, "Stawka cl`a:", st_celna, "999.999")->valid(at_least0(st_celna, [&] {
                double r = num(clo);
                obl_clo(num(st_celna), num(celna), r, "*1000", true);
                set(clo, r, 2);
            }));
            // The duty is added to the customs value: 500.00 and 10000.00 make 10500.00, the base
            // of the border tax.
            field(12, 58, "Cl`o:", clo, "999 999 999.99")->valid(at_least0(clo, [&] {
                double r = num(z_clem);
                obl_clo(num(clo), num(celna), r, "+", true);
                set(z_clem, r, 2);
            }));
            field(13, 32, "Wartos`c` statystyczna plus cl`o:", z_clem, "999 999 999.99")
                ->valid(at_least0(z_clem, nullptr));
            // The border tax is counted on the value with duty: 10 percent of 10500.00 is 1050.00.
            field(14, 4, "Stawka p. granicznego:", st_imp, "999.999")->valid(at_least0(st_imp, [&] {
                double r = num(pod_imp);
                obl_clo(num(st_imp), num(z_clem), r, "*1000", true);
                set(pod_imp, r, 2);
            }));
            // The excise base is the value with duty plus the border tax, here 11550.00.
            field(14, 44, "Podatek graniczny:", pod_imp, "999 999 999.99")
                ->valid(at_least0(pod_imp, [&] {
                    double r = num(podst_akc);
                    obl_clo(num(pod_imp), num(z_clem), r, "+", true);
                    set(podst_akc, r, 2);
                }));
            field(15, 38, "Podstawa podatku akcyz.:", podst_akc, "999 999 999.99")
                ->valid(at_least0(podst_akc, nullptr));
            // Excise follows from its base: 20 percent of 11550.00 is 2310.00. A rate of 0 gives
            // 0, and the VAT base then equals the excise base.
            field(16, 4, "Stawka podatku akcyz.:", st_akc, "99999.999")
                ->valid(at_least0(st_akc, [&] {
                    double r = num(akc);
                    obl_clo(num(st_akc), num(podst_akc), r, "*1000", true);
                    set(akc, r, 2);
                }));
            // The VAT base is the excise base plus the excise, 13860.00 in the same example.
            field(16, 45, "Podatek akcyzowy:", akc, "999 999 999.99")->valid(at_least0(akc, [&] {
                double r = num(podst_vat);
                obl_clo(num(akc), num(podst_akc), r, "+", true);
                set(podst_vat, r, 2);
            }));
            field(17, 49, "Podstawa VAT:", podst_vat, "999 999 999.99")
                ->valid(at_least0(podst_vat, nullptr));
            vat_get = field(18, 4, "Stawka VAT:", vat, "");
            vat_get->valid([&](tk::Get&) {
                // A rate in force, typed by its description or symbol (F2 picks one).
                const std::string typed = alltrim(vat.str());
                std::string symbol;
                // The first rate that matches by description or by symbol is taken.
                for (int pos = 1; pos <= suite::lstawek() && symbol.empty(); ++pos) {
                    const std::string sym = suite::getsymbptu(pos);
                    if (alltrim(suite::getopsptu(Value(sym))) == typed || alltrim(sym) == typed)
                        symbol = sym;
                }
                if (symbol.empty()) {
                    tk::kom3(Value("Nieprawidl`owa stawka VAT !"), 0, 0, 3);
                    return false;
                }
                stawka_vat = Value(symbol);
                // A typed symbol is replaced by its description, so the field shows the same form
                // however the rate was entered.
                vat = Value(suite::getopsptu(stawka_vat));
                return true;
            });
            // The tax is worked out on entering the field, from the rate and base as they stand
            // then: 23 percent of 13860.00 is 3187.80. The operator may still correct it.
            field(18, 58, "VAT:", vat_poz, "999 999 999.99")
                ->when([&](tk::Get&) {
                    double r = num(vat_poz);
                    obl_clo(suite::getprocptu(stawka_vat), num(podst_vat), r, "*1000", true);
                    set(vat_poz, r, 2);
                    return true;
                })
                .valid([&](tk::Get&) {
                    // A rate of 0 percent allows no tax amount, except under symbol 2.
                    return !(suite::getprocptu(stawka_vat) == 0 &&
                             alltrim(stawka_vat.str()) != "2" && num(vat_poz) != 0);
                });
            // The handling fee enters none of the bases above; it only goes out with the results.
            field(19, 4, "Opl`ata manipulacyjna:", oplata, "999 999 999.99")
                ->valid(at_least0(oplata, nullptr));
            tk::StatlineGuard help("F2-Waluty,Enter-Potwierdzenie,Esc-Rezygnacja");
            // F2: the currency list on the currency, the rate list on the rate, nothing on the
            // other fields.
            const Value old = term::setkey(
                term::K_F2, term::make_block([&](std::span<Value>) {
                    const tk::GetPtr active = tk::getactive();
                    // This test also protects the comparisons below: with the currency shown as
                    // text waluta_get is empty, and an empty active field would match it.
                    if (!active) return Value();
                    if (active == waluta_get)
                        suite::currency::ed_walut(waluta);
                    else if (active == vat_get && suite::dobry_vat(stawka_vat, false, Value(false)))
                        vat = Value(suite::getopsptu(stawka_vat));
                    return Value();
                }));
            read(list, {term::K_F2});
            // F2 gets its earlier action back before any of the exits below.
            term::setkey(term::K_F2, old);
            const int key = term::lastkey();
            // Esc asks whether to go on only when p_query is above 1; otherwise, or on a "no", the
            // window closes with false. Going on builds the fields again over the values already
            // entered.
            if (key == term::K_ESC) {
                if (memvar::num("p_query", 1) > 1 &&
                    tk::decyzja(false, Value("Czy kontynuowac` ?")))
                    continue;
                break;
            }
            // Only Enter, Ctrl-W or a closing key accepts the entry; any other key shows the
            // window again.
            if (key != term::K_ENTER && key != term::K_CTRL_W && !tk::k_close(key)) continue;
            // The outputs are written here alone, so a caller's variables stay untouched when the
            // result is false. The bases and the VAT do not leave the window.
            clo_out = num(clo);
            podatek_out = num(pod_imp);
            akcyza_out = num(akc);
            manip_out = num(oplata);
            result = true;
            break;
        }
    }
    db::areas().select_area(selected);
    // Keys still waiting, such as an Esc pushed after a failed conversion, are dropped so that
    // they do not answer the caller's next question.
    term::clear_keyboard();
    return result;
}

}  // namespace exchange::varico
