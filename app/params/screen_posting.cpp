// Parameter screen 7: how documents pass to the suite's other modules, five pages under a
// menu. The fields edit the parameters themselves, and the set is saved whenever a page closes,
// whichever key closed it.
#include "app/params/get_params.h"
#include "app/params/screen_page.h"
#include "app/params/screens2.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace app::params {
namespace {

using K = PageField::Kind;

struct PostingField {
    const char* first_line;  // the first line of a two-line label, or nullptr
    const char* label;
    const char* param;
    K kind;
    Value texts;
};

struct PostingPage {
    const char* entry;
    const char* title;
    std::vector<PostingField> fields;
};

std::vector<PostingPage> posting_pages() {
    Value mode = screen_texts({" Automatycznie ", " Po zapytaniu  ", " Nie przesyl`ac` "});
    Value dates = screen_texts({" Wystawienia dokumentu       ", " Obowia`zku podatkowego w VAT ",
                                " Sprzedax`y                   "});
    Value together = screen_texts({" Zbiorczo na pocza`tku ", " Osobno dla kax`dej pozycji "});
    return {
        {"FK",
         " Parametry przesyl`o`w (FK) ",
         {
             {nullptr, "Sposo`b przesyl`ania wg schemato`w ksie`gowania:", "sp_fk", K::options,
              mode},
             {nullptr,
              "Przesyl`ac` sume` BRUTTO na konto rozrachunkowe:",
              "sp_na_rozr",
              K::toggle,
              {}},
             {nullptr, "Przesyl`ac` na dodatkowy zestaw kont:", "sp_dodfk", K::toggle, {}},
             {nullptr, "Naliczac` wartos`ci przewidywane wedl`ug ceny sprzedax`y:", "sp_cfk",
              K::options,
              screen_texts({"  \" 1 \"   ", "  \" 2 \"   ", "  \" 3 \"   ", " s`redniej "})},
             {nullptr, "Przesyl`ac` paragon fiskalny:", "sp_fkpr", K::options, mode},
             {nullptr,
              "Przesyl`ac` paragon fiskalny na dodatkowy zestaw kont:",
              "sp_dodpr",
              K::toggle,
              {}},
             {nullptr, "Przesyl`ane kwoty:", "sp_fktowar", K::options,
              screen_texts(
                  {" Dokumentu           ", " Dokumentu + Towaro`w ", " Towaro`w            "})},
             {nullptr, "Data dokumentu zewne`trznego (zakup):", "sp_fkdataz", K::options,
              screen_texts({" Dokumentu przyje`cia     ", " Wystawienia dok. obcego ",
                            " Wpl`ywu dokumentu obcego ", " Obowia`zku podatkowego   "})},
             {nullptr, "Dokumenty sprzedax`y przesyl`ac` wg daty:", "sp_dat_s_f", K::options,
              dates},
             {nullptr, "Przesyl`ac` \"Uwagi FK\":", "sp_uwagifk", K::toggle, {}},
             {"Sposo`b wprowadzania opisu i szczego`l`ow podczas zbiorczego",
              "     przesyl`u do FK:", "sp_all_fk", K::options, together},
             {nullptr,
              "Automatycznie numerowac` dekrety numerami dokumento`w:",
              "sp_fknrdek",
              K::toggle,
              {}},
             {nullptr,
              "Przesyl` \"Wszytkie - pojedynczo, edycja n-ru dekretu\":",
              "sp_fk_ednr",
              K::toggle,
              {}},
         }},
        {"ROZRACHUNKI",
         "Parametry przesyl`o`w (ROZRACHUNKI)",
         {
             {nullptr, "Sposo`b zapisu:", "sp_rozr", K::options, mode},
             {nullptr, "Przesyl`ac`:", "sp_kontr", K::options,
              screen_texts({" Kod kontrahenta ", "  Kod pl`atnika   "})},
             {nullptr, "Dla zakupo`w przesyl`ac` date`:", "sp_rozr_da", K::options,
              screen_texts({" Dokumentu przyje`cia zewne`trznego   ",
                            " Wpl`ywu dokumentu zewne`trznego      ",
                            " Wystawienia dokumentu zewne`trznego "})},
             {nullptr, "Uwzgle`dniac` wartos`ci z korekt przesyl`anych do rozrachunko`w:",
              "sp_uwz_kor", K::options, plain_texts({" Tak ", " Nie "})},
             {nullptr, "Edycja danych dla rozrachunko`w:", "sp_rr_dane", K::options,
              screen_texts(
                  {" Gdy brak daty i sposobu zapl`aty ", "              Zawsze             "})},
             {nullptr, "Dla dokumento`w lustrzanych przesyl`ac` kwote`:", "sp_lst_net", K::options,
              plain_texts({" NETTO        ", " Po zapytaniu ", " BRUTTO       "})},
             {nullptr, "Sposo`b pl`atnos`ci za dokumnet:", "sp_zaplac", K::options,
              screen_texts({" Po zapytaniu ", " Nie pl`acic`   "})},
             {nullptr,
              "Ustawienie podpowiedzi realizacji przedpl`aty na:",
              "sp_pod_prz",
              K::toggle,
              {}},
         }},
        {"KASA / BANK",
         "Parametry przesyl`o`w (KASA/BANK)",
         {
             {nullptr, "Przesyl`ac` zapl`ate`:", "sp_kasa", K::options,
              screen_texts({" Po zapytaniu  ", " Nie przesyl`ac` "})},
         }},
        {"KSIE`GA lub RYCZAL`T",
         "Parametry przesyl`o`w (KSIE`GA/RYCZAL`T)",
         {
             {nullptr, "Sposo`b ksie`gowania:", "sp_ksieg", K::options, mode},
             {nullptr, "Sposo`b ksie`gowania paragonu fiskalnego:", "sp_kspr", K::options, mode},
             {nullptr, "Ksie`gowanie dokumentu zakupu:", "sp_kkol", K::options,
              screen_texts({" Suma wartos`ci ", " Poszczego`lne pozycje "})},
             {"Sposo`b wprowadzania opisu i uwag", "     podczas przesyl`u do Ksie`gi:", "sp_all",
              K::options, together},
             {nullptr, "Dokumenty sprzedax`y przesyl`ac` wg daty:", "sp_dat_s_k", K::options,
              dates},
         }},
        {"VAT",
         "Parametry przesyl`o`w (VAT)",
         {
             {nullptr, "Sposo`b zapisu:", "sp_vat", K::options, mode},
             {nullptr, "Sposo`b zapisu paragonu fiskalnego:", "sp_vatpr", K::options, mode},
             {"Ustawianie statusu dokumentu \"Dostawa towaro`w",
              "  i s`wiadczenie usl`ug - nabywca podatnikiem\":", "sp_vatnapn", K::options,
              screen_texts({" Nie ustawiac`  ", " Po zapytaniu  ", " Automatycznie "})},
             {nullptr,
              "Kontrola zamknie`cia miesia`ca dla edytowanego dokumentu:",
              "sp_vv_zamk",
              K::toggle,
              {}},
         }},
    };
}

// One page: the fields work on copies that go back into their parameters as soon as each
// editor returns, so a page left with Esc keeps what was changed on it.
void edit_posting_page(const PostingPage& pp) {
    const int n = static_cast<int>(pp.fields.size());
    std::vector<Value> values(n);
    Page page;
    page.title = pp.title;
    page.top = 5;
    page.left = 3;
    page.right = 75;
    page.wiersz = 6;  // the first label on line 7
    bool two_lines = false;
    int line = page.wiersz;
    for (int i = 0; i < n; ++i) {
        const PostingField& f = pp.fields[i];
        values[i] = memvar::get(f.param);
        ++line;
        if (f.first_line) {
            page.texts.push_back({line, page.label_col, f.first_line});
            ++line;
            two_lines = true;
        }
        PageField field = f.kind == K::toggle ? yes_no(f.label, &values[i])
                                              : choice(f.label, &values[i], f.texts);
        field.line = line;
        const char* param = f.param;
        Value* v = &values[i];
        field.after = [param, v](PageState&) { memvar::assign(param, *v); };
        page.fields.push_back(field);
    }
    page.bottom = 5 + n + (two_lines ? 3 : 2);
    run_page(page);
}

}  // namespace

bool ed_par7() {
    std::vector<PostingPage> pages = posting_pages();
    memvar::PrivateScope scope;  // the sales-date list, as the pages' readers know it
    scope.declare("t_data_sprzed", pages[0].fields[8].texts);
    std::vector<std::string> entries;
    for (const PostingPage& p : pages) {
        std::string shown = tk::screen_form(p.entry);
        entries.push_back(padc(shown, 30));
    }
    int co_jest = 1;
    for (;;) {
        Value menu_window;
        tk::MenuOptions o;
        o.title = " Parametry przesyl`o`w ";
        o.current = co_jest;
        o.keep = &menu_window;
        int chosen = tk::menu(entries, o);
        if (chosen == 0) {
            tk::zwin(menu_window);
            return true;
        }
        co_jest = chosen;
        edit_posting_page(pages[chosen - 1]);
        save_params();
        tk::zwin(menu_window);
    }
}

static const ScreenRegistrar reg_ed_par7("ED_PAR7", [] { ed_par7(); });

}  // namespace app::params
