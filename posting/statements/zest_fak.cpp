// ZEST_FAK: "Okres`lenie parametro`w zestawienia", the statement of documents. The operator
// chooses the period, the document kind, which documents (all, one picked, one typed, all one
// by one), the customer and the layout; the statement is printed on the chosen device and then
// the suite's modules are offered, one question each, for the printed documents.
//
// The statement's state lives in privates declared here and read by name by the print, the
// selection and the posting runs. The table set is closed, the screen and DOKUMENT restored on
// every way out.
#include <string>
#include <vector>

#include "documents/dates_period.h"
#include "documents/doc_kinds.h"
#include "documents/kinds_choice.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/operators.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "posting/statements/statements.h"
#include "print/print.h"
#include "sales/sales.h"

using namespace platform;

namespace posting {

namespace {

// Rows of the parameter menu. Rows are counted from 1 in the menu and in set_value, so row 13 is
// rows[12].
constexpr int kRows = 13;

std::string zf_text(const char* n) {
    return memvar::text(n);
}
bool zf_log(const char* n) {
    return memvar::log(n);
}
// The branch prefix, company then department. A symbol appended to it makes the key sought in
// DOKUMENT under order 1, the order zest_fak sets on entry.
std::string zf_branch() {
    return suite::przeds() + suite::zaklad();
}
// Writes a parameter's value into its menu row. The first 19 characters are the label and stay;
// the rest is cut or padded to 30, so a row remains 49 wide and an old, longer value leaves no
// tail. The row must already be at least 19 long.
void set_value(std::vector<std::string>& rows, int row, const std::string& value) {
    std::string& r = rows[static_cast<size_t>(row - 1)];
    r = r.substr(0, 19) + padr(left(value, 30), 30);
}
// True when the kind's code is "1" or "2", tested as a substring of "12". The separate test for an
// empty code keeps a kind without one from counting as fiscal. No kind record gives false.
bool fiskalny(db::WorkArea* dk) {
    return dk && !dk->eof() && contains(db::field_text(*dk, "fiskalny"), "12") &&
           !db::field_text(*dk, "fiskalny").empty();
}
// An empty string stands for a missing kind record, so the comparisons with a code made by the
// caller simply fail.
std::string kind_field(db::WorkArea* dk, const char* name) {
    return dk && !dk->eof() ? db::field_text(*dk, name) : std::string();
}

// The table set of the statement: the modules present decide it.
std::pair<std::string, std::string> table_set() {
    // The two strings run in parallel: each table named between the bars in op has one letter in
    // key, so a table added to one needs its letter in the other. With no module present the
    // result is WALUTY, KONTRAHE, OPIS, ZAKLAD and "SSSS"; with all of them it is 14 tables and 14
    // letters. The first name also matters, because zest_fak closes the set by it.
    std::string op, key;
    if (zf_log("_wrk_rozrach")) {
        op += "ROZRACH | WALUTY | PLATNOSC |";
        key += "SSS";
    } else {
        op += "WALUTY |";
        key += "S";
    }
    if (zf_log("_wrk_vat") && zf_log("p_vat")) {
        op += "SUMY_VAT | VAT | VAT_WAL | ";
        key += "SSS";
    }
    if (zf_log("_wrk_ksiega") && zf_log("p_ksiega")) {
        op += "KSIEGA | ZAKLAD_S | KONTRAHE | OPIS | ZAKLAD";
        key += "SSSSS";
    } else {
        op += "KONTRAHE | OPIS | ZAKLAD";
        key += "SSS";
    }
    if (zf_log("_wrk_fk") && zf_log("p_fk")) {
        op += " | MATKONTA";
        key += "S";
    }
    if (zf_log("_wrk_ryczalt") && zf_log("p_ryczalt")) {
        op += " | RYCZALT | RYCZAL_S";
        key += "SS";
    }
    return {op, key};
}

// The kinds the statement offers.
bool kind_offered(db::WorkArea* dk) {
    const std::string mag = db::field_text(*dk, "magazyn");
    const std::string dok = db::field_text(*dk, "dokument");
    const std::string roz = db::field_text(*dk, "rozrach");
    // After the exclusions a kind must still have somewhere to be posted: one of ksiega, fk or
    // rozrach other than "0", or a filled rodz_ewid. A kind with "0" in all three and a blank
    // rodz_ewid is left out; rozrach "1" alone is enough to offer it.
    return mag != "6" && mag != "7" && mag != "0" && dok != "Sn " && dok != "Zm " && roz != "3" &&
           (db::field_text(*dk, "ksiega") != "0" || db::field_text(*dk, "fk") != "0" ||
            roz != "0" || !alltrim(db::field_text(*dk, "rodz_ewid")).empty()) &&
           db::field_text(*dk, "oper_kier") != "i";
}

}  // namespace

// Works from the record DOKUMENT stands on, which zest_fak seeks before printing. The kind's codes
// decide, module by module, between a question, a notice that the kind means nothing there, and
// silence.
void pytania_przesylu(bool lNetto, bool ksdatasp, int dokivat) {
    db::WorkArea* h = db::areas().find("naglowek");
    db::WorkArea* dk = db::areas().find("dokument");
    if (!h || !dk || dk->eof()) return;
    const std::string mag = db::field_text(*dk, "magazyn");
    const std::string oper = db::field_text(*dk, "oper_kier");
    const std::string ksiega = db::field_text(*dk, "ksiega");
    const std::string roz = db::field_text(*dk, "rozrach");
    const std::string fis = db::field_text(*dk, "fiskalny");
    // Kinds with magazyn "1" or "2" get no question about the book, VAT, settlements or cash; the
    // finance-accounting question does not test this.
    const bool wew = mag == "1" || mag == "2";
    const bool zakup3 = oper == "z" && mag == "3";
    const bool rozrach = roz == "1" || roz == "2";
    const std::string dok = "Dokument o symbolu \"" + db::field_text(*dk, "dokument") + "\" ";
    // An absent module is passed over without a word. A present one asks when the kind qualifies,
    // otherwise shows the notice if message is set. When neither holds it stays silent, which is
    // how kinds barred for another reason than the module's own code are treated. NAGLOWEK is
    // selected again each time, because a posting run before it may have left another table
    // current.
    auto ask = [&](bool present, bool qualifies, const char* question, bool message,
                   const char* ending, auto run) {
        if (!present) return;
        db::areas().select_area(h->number());
        if (qualifies) {
            if (tk::decyzja(true, Value(question))) run();
        } else if (message) {
            tk::kom3(Value(dok + ending), 0, 0, 3);
        }
    };
    // Book and lump-sum register share one question, the latter counting for sales alone. A
    // purchase with magazyn "3" is asked about even when its ksiega is "0". With magazyn "1" and
    // ksiega "1" there is neither question nor notice, as the notice depends on ksiega and not on
    // magazyn.
    ask((zf_log("_wrk_ksiega") && zf_log("p_ksiega")) ||
            (zf_log("_wrk_ryczalt") && zf_log("p_ryczalt") && oper == "s"),
        !wew && (ksiega == "1" || zakup3),
        "Czy zaksie`gowac` (Ksie`ga/Ryczal`t) dokumenty z zestawienia ?", ksiega != "1" && !zakup3,
        "nie ma znaczenia w module KSIE`GA !", [&] { przesyl_do(4, false, lNetto, ksdatasp, 0); });
    const bool ewid = !alltrim(db::field_text(*dk, "rodz_ewid")).empty();
    // The one run that receives dokivat, the choice made for a collective posting; the
    // dates-of-sale mode is passed as false. A kind with a register but vat "2" is skipped
    // silently.
    ask(zf_log("_wrk_vat") && zf_log("p_vat"),
        !wew && (ewid || zakup3) && db::field_text(*dk, "vat") != "2",
        "Czy przesl`ac` do modul`u VAT dokumenty z zestawienia ?", !ewid && !zakup3,
        "nie ma znaczenia w module VAT !", [&] { przesyl_do(1, false, lNetto, false, dokivat); });
    // With message set to true this module, when present, answers for each kind: the question for
    // fk "1", the notice for any other value.
    ask(zf_log("_wrk_fk") && zf_log("p_fk"), db::field_text(*dk, "fk") == "1",
        "Czy przesl`ac` do modul`u FK dokumenty z zestawienia ?", true,
        "nie ma znaczenia w module FK !", [&] { przesyl_do(2, false, lNetto, ksdatasp, 0); });
    // Settlements cannot take documents collectively, so with tekst_3 "Wszystkie" the module is
    // treated as absent. zest_fak has warned the operator of this before printing.
    ask(zf_log("_wrk_rozrach") && zf_text("tekst_3") != "Wszystkie",
        !wew && fis != "1" && fis != "2" && rozrach,
        "Czy przesl`ac` do ROZRACHUNKO`W dokumenty z zestawienia ?", !rozrach,
        "nie ma znaczenia w module ROZRACHUNKI !", [&] { przesyl_do(5, false, lNetto, false, 0); });
    // The cash and bank question hangs on the same module flag as settlements, but it is also
    // asked for collective and fiscal statements.
    ask(zf_log("_wrk_rozrach"), !wew && rozrach,
        "Czy przesl`ac` do KASY/BANKU dokumenty z zestawienia ?", !rozrach,
        "nie ma znaczenia w KASIE/BANKU !", [&] { przesyl_do(3, false, lNetto, false, 0); });
}

void zest_fak() {
    db::WorkArea* dk = db::areas().find("dokument");
    db::WorkArea* h = db::areas().find("naglowek");
    if (!dk || !h) return;
    const int selected = db::areas().current_area();
    const uint32_t rek_dok = dk->recno();
    const int ord_dok = dk->order_number();
    dk->set_order(1);
    // Declared before the other guards, so it runs last, after the table set is closed and the
    // privates are gone. The order is restored before the record, and the area that was current on
    // entry is selected at the end.
    struct KindBack {
        db::WorkArea* dk;
        int order;
        uint32_t rec;
        int selected;
        ~KindBack() {
            dk->set_order(order);
            if (rec) dk->go_to(rec);
            db::areas().select_area(selected);
        }
    } kind_back{dk, ord_dok, rek_dok, selected};
    // Each print sets the order of NAGLOWEK to 1 or 8, so the caller's order is kept here for the
    // way out.
    struct HeaderOrderBack {
        db::WorkArea* h;
        int order;
        ~HeaderOrderBack() { h->set_order(order); }
    } header_back{h, h->order_number()};

    // These must exist before the period, customer and number routines are called, since values
    // pass between them and the print by name. The starting values describe a complete statement:
    // one day, kind "Fa ", all documents, all customers.
    memvar::PrivateScope scope;
    scope.declare("_data_dok", Value(Date{}));
    scope.declare("_data_od", Value(Date{}));
    scope.declare("_data_do", Value(Date{}));
    scope.declare("okres", Value(""));
    scope.declare("tekst_1", Value("D"));
    scope.declare("_dokument", Value("Fa "));
    scope.declare("tekst_3", Value("Wszystkie"));
    scope.declare("tekst_4", Value("Wszyscy"));
    scope.declare("_kontrahent", Value(str(0, 6, 0)));
    scope.declare("_skrot", Value(std::string(10, ' ')));
    scope.declare("_odnosnik", Value(std::string(6, ' ')));
    scope.declare("_nr_dow", Value(""));
    scope.declare("brak_faktur", Value(false));
    for (const char* n :
         {"global_wn", "global_wb", "global_podat", "suma_wn", "suma_wb", "suma_podat"})
        scope.declare(n, Value(0));
    scope.declare("_szablon", Value(""));
    scope.declare("dokivat", Value(0));
    scope.declare("_waluta", Value(""));
    scope.declare("jest_waluta", Value(false));

    if (!documents::czy_sa_doki() || suite::blokada_kom(1)) return;
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
    const auto [tekst_op, tekst_key] = table_set();
    // Must be the first name table_set returns, hence the same flag decides both.
    const std::string first_table = zf_log("_wrk_rozrach") ? "ROZRACH" : "WALUTY";
    // The closing guard comes after this test, so a set that failed to open is not closed from
    // here.
    if (!db::_open_set(tekst_op, tekst_key)) return;
    struct SetBack {
        std::string name;
        ~SetBack() { db::_close_set(name); }
    } set_back{first_table};

    // wybor is the 1-based position of the chosen kind in tab_dokum, or 0 for none. The list is
    // built once, while the kinds are filtered by kind_offered.
    int wybor = 0;
    const std::vector<std::string> tab_dokum = suite::daj_t_dokum(
        expr::make_block([dk](std::span<Value>) { return Value(kind_offered(dk)); }), &wybor,
        "Fa ");
    // Closed before the screen is saved; otherwise the picture put back on leaving would contain
    // the note.
    note.close();
    struct Screen {
        std::string saved = term::savescreen(0, 0, term::maxrow(), term::maxcol());
        ~Screen() { term::restscreen(0, 0, term::maxrow(), term::maxcol(), saved); }
    } screen;
    tk::_rozwin(2, 0, 0, 22, 79, "Okres`lenie parametro`w zestawienia", Value(32));
    db::areas().select_area(h->number());
    db::cmfilter(std::nullopt);
    documents::dziendata(Value(expr::make_block([](std::span<Value>) { return Value(false); })));
    // All three dates start equal and tekst_1 is "D", so an operator who never opens the period
    // row gets a statement of that one day.
    memvar::assign("_data_od", memvar::value("_data_dok"));
    memvar::assign("_data_do", memvar::value("_data_dok"));
    Value ostat_30(padr(dtoc(memvar::value("_data_dok").date()), 30));

    const std::vector<std::string> tabb3 = {
        " Wszystkie                 ", text::_p(" Wybo`r numeru dokumentu    "),
        " Wpisanie numeru dokumentu ", " Wszystkie - pojedynczo    "};
    bool czy_od_nowej = true, ksdatasp = false, lNetto = true;
    std::string tekst_5 = "Od nowej strony";
    std::vector<std::string> rows(kRows, std::string(49, ' '));
    rows[0] = "            Okres: " + padr(ostat_30.as_str(), 30);
    rows[2] = " Symbol dokumentu: " + padr(zf_text("_dokument"), 30);
    rows[4] = "  Numer dokumentu: " + padr(zf_text("tekst_3"), 30);
    rows[6] = "       Kontrahent: " +
              padr(fiskalny(dk) ? text::_p("Brak mox`liwos`ci wyboru") : zf_text("tekst_4"), 30);
    rows[8] = text::_p("  Sposo`b  wydruku: ") + padr(tekst_5, 30);
    rows[10] = std::string(49, '\xC4');
    rows[12] = centr("WYDRUKI", 49);
    // Labels with a value and the print row can be entered. Blank rows, the rule in row 11 and the
    // blank row 12 are stepped over.
    std::vector<bool> tab_dost(kRows, false);
    for (int r : {1, 3, 5, 7, 9, 13}) tab_dost[static_cast<size_t>(r - 1)] = true;
    const int x = 5, y = 4;
    int opcja = 1;
    // opcja is both the answer of the menu and the row it opens on next. An accepted value moves
    // it on, 1, 3, 5, 7, 9, 13, so Enter walks through the parameters; a choice left with Esc
    // keeps the row, and Esc in the menu itself gives 0 and ends the loop.
    for (;;) {
        // The totals are cleared on each pass, so a second print from the same screen does not
        // start with the sums of the first.
        for (const char* n :
             {"global_wn", "global_wb", "global_podat", "suma_wn", "suma_wb", "suma_podat"})
            memvar::assign(n, Value(0));
        memvar::assign("brak_faktur", Value(false));
        tk::MenuOptions o;
        o.top = x;
        o.left = y;
        o.current = opcja;
        o.selectable = tab_dost;
        o.title = "Parametry zestawienia";
        {
            tk::StatlineGuard help("Enter-Potwierdzenie,Esc-Powro`t");
            opcja = tk::menu(rows, o);
        }
        if (opcja == 0) break;
        if (opcja == 1) {
            if (daj_okres_zest(x + 1, 40, &ostat_30)) {
                set_value(rows, 1, ostat_30.as_str());
                opcja = 3;
            }
        } else if (opcja == 3) {
            if (tab_dokum.empty()) {
                tk::kom3(Value("Brak dokumento`w, kto`re spel`niaja` okres`lone warunki !"), 0, 0,
                         3);
            } else {
                tk::MenuOptions m;
                m.top = x + 4;
                m.left = 40;
                m.current = wybor ? wybor : 1;
                m.title = " Wybo`r dokumentu ";
                wybor = tk::menu(tab_dokum, m);
                // An entry of the list has one leading character before the three-character
                // symbol, so substr(1, 3) turns " Fa ..." into "Fa " with its trailing blank,
                // which the key needs. After Esc the previous symbol stays.
                if (wybor)
                    memvar::assign("_dokument",
                                   Value(tab_dokum[static_cast<size_t>(wybor - 1)].substr(1, 3)));
            }
            set_value(rows, 3, zf_text("_dokument"));
            if (wybor) opcja = 5;
        } else if (opcja == 5) {
            tk::MenuOptions m;
            m.top = x + 6;
            m.left = 40;
            m.title = " Podaj numer dokumentu ";
            const int rodz = tk::menu(tabb3, m);
            bool changed = false;
            std::string value;
            if (rodz == 1) {
                // A foreign-currency kind may not be posted collectively, so the choice is refused
                // and the cursor stays on this row; the other ways of choosing remain open.
                if (dk->seek(Value(zf_branch() + zf_text("_dokument"))) &&
                    db::field_text(*dk, "dewizy") == "1") {
                    tk::kom3(Value("Dokument dewizowy nie mox`e byc` przesyl`any zbiorczo!"), 0, 0,
                             3);
                    opcja = 5;
                } else {
                    memvar::assign("tekst_3", Value("Wszystkie"));
                    value = "Wszystkie";
                    changed = true;
                }
            } else if (rodz == 2 || rodz == 3) {
                // Both ways, picking and typing, leave NAGLOWEK on the document found. Its
                // reference goes to _odnosnik and its number to the row, which is why the header
                // must not be at end of file.
                bool ok = false;
                if (rodz == 2) {
                    dk->seek(Value(zf_branch() + zf_text("_dokument")));
                    expr::Args a(std::vector<Value>{Value(true), Value(true), Value(), Value(),
                                                    Value(true)});
                    ok = print::spr_nr(a);
                } else {
                    ok = print::wpis_nr(x + 6, 35, memvar::value("_data_dok"),
                                        memvar::value("okres"), memvar::value("_data_od"),
                                        memvar::value("tekst_1"));
                }
                db::areas().select_area(h->number());
                if (ok && !h->eof()) {
                    memvar::assign("_odnosnik", db::field_value(*h, "odnosnik"));
                    // tekst_3 takes the trimmed text of the menu entry. The tests in this code
                    // compare it with exactly "Wszystkie", so any other text, "Wszystkie -
                    // pojedynczo" included, is not collective.
                    memvar::assign("tekst_3", Value(alltrim(tabb3[static_cast<size_t>(rodz - 1)])));
                    value = db::field_text(*h, "nr_dowodu");
                    changed = true;
                }
            } else if (rodz == 4) {
                memvar::assign("tekst_3", Value("Wszystkie - pojedynczo"));
                value = "Wszystkie - pojedynczo";
                changed = true;
            }
            if (changed) {
                set_value(rows, 5, value);
                // A fiscal kind has no customer to choose, so row 7 is jumped over.
                opcja = fiskalny(dk) ? 9 : 7;
            }
        } else if (opcja == 7) {
            if (!fiskalny(dk)) {
                // The customer routine works on a local copy, and the private is written back
                // whatever the answer. The row and the cursor change only on acceptance.
                Value t4 = memvar::value("tekst_4");
                const bool ok = sales::wyb_kontrah(x + 7, 50, t4, Value(false), {}, {}, &ostat_30);
                memvar::assign("tekst_4", t4);
                if (ok) {
                    set_value(rows, 7, ostat_30.as_str());
                    opcja = 9;
                }
            }
        } else if (opcja == 9) {
            tk::MenuOptions m;
            m.top = x + 10;
            m.left = 50;
            m.current = czy_od_nowej ? 1 : 2;
            m.title = " Sposo`b wydruku ";
            const int rodz = tk::menu({" Od nowej strony ", " Od nowej linii  "}, m);
            if (rodz) {
                czy_od_nowej = rodz == 1;
                tekst_5 = czy_od_nowej ? "Od nowej strony" : "Od nowej linii";
                set_value(rows, 9, tekst_5);
                opcja = 13;
            }
        } else if (opcja == 13) {
            int dokivat = 0;
            const std::string tekst_3 = zf_text("tekst_3");
            if (tekst_3 == "Wszystkie") {
                // 1 stands for deliveries and 2 for the remaining documents; 3 or Esc gives up,
                // clears the private and returns to the menu. Outside a collective statement
                // nothing is asked and dokivat remains 0.
                dokivat = tk::_alert(
                    Value("Do ewidencji przesyl`ac`:"),
                    Value::array(
                        {Value("Dostawy"), Value("Pozostal`e dokumenty"), Value("Rezygnacja")}),
                    1, Value(),
                    Value::array(
                        {Value("Do ewidencji VAT dokumenty zostana` przesl`ane do miesia`ca"),
                         Value("zgodnego z data` ich wystawienia, a jako data powstania "
                               "obowia`zku"),
                         Value("podatkowego zostanie zapisana data wystawienia dokumentu."),
                         Value("Przesyl`anie zgodnie z data` powstania obowia`zku podatkowego"),
                         Value("jest mox`liwe w opcji [Wszystkie -pojedynczo]."), Value("")}));
                if (dokivat == 0 || dokivat == 3) {
                    memvar::assign("dokivat", Value(0));
                    continue;
                }
            }
            memvar::assign("dokivat", Value(dokivat));
            // The menu may have left DOKUMENT on another kind, and the tests below as well as
            // pytania_przesylu read the current record. If the symbol is not found, kind_field
            // gives empty strings and those tests fail.
            dk->seek(Value(zf_branch() + zf_text("_dokument")));
            const std::string mag = kind_field(dk, "magazyn");
            const bool fisk = fiskalny(dk);
            if (tekst_3 == "Wszystkie" && zf_log("_wrk_rozrach") && !fisk && mag != "1" &&
                mag != "2" &&
                !tk::decyzja(true, Value("Czy kontynuowac`?"), 0, 0,
                             Value::array({Value("Do ewidencji rozrachunko`w dokumenty nie moga` "
                                                 "byc`"),
                                           Value("przesl`ane zbiorczo."),
                                           Value("Przesyl` jest mox`liwy pojedynczo lub"),
                                           Value(" w opcji [Wszystkie - pojedynczo].")})))
                continue;
            // The dates-of-sale mode and the net prices are this run's own, from its kind: a
            // run before it of another kind leaves nothing of them.
            ksdatasp = kind_field(dk, "oper_kier") == "s" && mag == "3" &&
                       kind_field(dk, "vat") == "0" &&
                       ((zf_log("_wrk_fk") && zf_log("p_fk") && memvar::num("sp_dat_s_f") == 3 &&
                         kind_field(dk, "fk") == "1") ||
                        (zf_log("_wrk_ksiega") && zf_log("p_ksiega") &&
                         memvar::num("sp_dat_s_k") == 3 && kind_field(dk, "ksiega") == "1"));
            // The selection's scope keys follow the order by kind and date of the statement.
            h->set_order(ksdatasp ? 8 : 1);
            // Net prices are the rule. The document kind is consulted only for a collective
            // statement of sales with magazyn "3" and fiskalny "1".
            lNetto = true;
            if (tekst_3 == "Wszystkie" && kind_field(dk, "fiskalny") == "1" &&
                kind_field(dk, "oper_kier") == "s" && mag == "3")
                lNetto = documents::ldoknetto(zf_text("_dokument"), memvar::value("sp_netto"));
            // Printing happens inside the call, while the device is open. A false result means no
            // device was chosen, and then no posting is offered either.
            const bool chosen = na_urzadzeniu("Zestawienie dokumento`w " + zf_text("_dokument"), 12,
                                              Value::array(7), Value::array(4), true,
                                              [&] { drukowanie(fisk, czy_od_nowej, ksdatasp); });
            db::areas().select_area(h->number());
            if (chosen) {
                // An Esc as the last key is treated like an empty printout: brak_faktur suppresses
                // the questions, so documents from an interrupted statement are not offered for
                // posting.
                if (term::lastkey() == term::K_ESC) memvar::assign("brak_faktur", Value(true));
                if (!zf_log("brak_faktur")) pytania_przesylu(lNetto, ksdatasp, dokivat);
                // Done after the questions, since the posting runs may read the customer by name.
                // It returns _kontrahent to its starting value, a zero in six places.
                if (zf_text("tekst_4") == "Wszyscy")
                    memvar::assign("_kontrahent", Value(str(0, 6, 0)));
            }
        }
    }
}

namespace {

// Makes the screen callable by name from expressions; arguments are ignored and the result is an
// empty value.
const expr::Registrar reg_zest_fak("ZEST_FAK", [](expr::Args&) {
    zest_fak();
    return Value();
});

}  // namespace

}  // namespace posting
