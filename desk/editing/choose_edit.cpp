/*
 * Lets an operator choose a sales document and opens it for editing, correction or the return of
 * an advance, depending on the mode number co. edyc_fakt loops over one menu: rows 1, 3 and 5 set
 * the period, kind and number, and row 9 runs the checks and calls sales::faktura. The choice is
 * carried in rek_num, the header's record number, where 0 means none and -1 a document found
 * posted after its edit. A refused check usually goes back to the number row. The screen's state
 * is kept in private memory variables, which routines called from here can reach by name.
 */
#include "desk/editing/choose_edit.h"

#include <span>
#include <string>
#include <vector>

#include "documents/checks_documents.h"
#include "documents/choose_returns.h"
#include "documents/dates_period.h"
#include "documents/doc_kinds.h"
#include "documents/kinds_choice.h"
#include "fiscal/fiscal.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/operators.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "print/print.h"
#include "sales/sales.h"
#include "tax/tax.h"

using namespace platform;

namespace documents {
namespace {

constexpr int kAltF7 = -36;

// The modes that write a correction. Modes 111 to 114 are titled as corrections in
// edyc_fakt_title, but they do not count here and skip the correction checks.
bool correction_mode(double co) {
    return co >= 11 && co <= 15;
}

// A posting mark that is not empty (the book position is a number; a text counts too).
bool posted(db::WorkArea* n) {
    // A number counts when it is not 0, a text when it is not blank: 12 and "12" are posted, 0 and
    // "   " are not.
    Value lp = db::field_value(n, "lp");
    return lp.is_num() ? lp.num() != 0 : !alltrim(lp.as_str()).empty();
}

// RELEASE a_b_c: the one-time permission to edit a closed invoice ends.
void release_abc() {
    // The variable is emptied only if it exists; assigning without the test could create it.
    if (memvar::find("a_b_c")) memvar::assign("a_b_c", Value());
}
// A missing variable, a text or a number other than 2 grants nothing.
bool abc_granted() {
    const Value* v = memvar::find("a_b_c");
    return v && v->is_num() && v->num() == 2;
}

Value lines(std::initializer_list<const char*> texts) {
    Array a;
    for (const char* t : texts) a.push_back(Value(t));
    return Value::array(std::move(a));
}

void kom(std::initializer_list<const char*> texts, int n) {
    tk::kom3(lines(texts), 0, 0, n);
}

bool ask(const char* question, std::initializer_list<const char*> texts) {
    return tk::decyzja(false, Value(question), 0, 0, lines(texts));
}

// Replaces the value part (30 characters from character 20) of a menu row.
void set_value(Array& rows, int row, const std::string& value) {
    // The row is counted from 1. The 19 characters of the caption stay and 30 of value follow,
    // which keeps the row at the menu's 49.
    std::string& r = rows[row - 1].str_mut();
    r = left(r, 19) + padr(value, 30);
}

}  // namespace

std::string edyc_fakt_title(double co) {
    // Tested first because 311 has a title of its own. Mode 303 is in neither correction range and
    // gets "Edycja".
    if (co == 311) return "Zwrot zaliczki";
    const bool korekta = correction_mode(co) || (co >= 111 && co <= 114);
    return std::string(korekta ? "Korekta" : "Edycja") + " dokumentu sprzedax`y";
}

// Chooses the filter expression put on baza_dok while the kind is picked. The second test sees
// mode 11 with wtorne alone, as the first has already taken mode 11 without it.
std::string edyc_fakt_filter(double co, bool wtorne) {
    if (co == 3 || (co == 11 && !wtorne)) return "dokflt5()";
    if (co == 11) return "dokflt6()";
    if (co == 15) return "dokflt9()";
    return "dokflt7()";
}

// Ends with an empty value on each path, so a caller cannot tell an edit from a cancelled choice.
// A mode that is no number becomes 3, a wtorne that is no logical becomes false.
Value edyc_fakt(const Value& co_arg, const Value& wtorne_arg) {
    memvar::PrivateScope scope;
    Value& _co = scope.declare("_co", co_arg.is_num() ? co_arg : Value(3));
    Value& _wtorne = scope.declare("_wtorne", wtorne_arg.is_log() ? wtorne_arg : Value(false));
    Value& _data_dok = scope.declare("_data_dok");
    Value& _data_od = scope.declare("_data_od");
    Value& _data_do = scope.declare("_data_do");
    Value& okres = scope.declare("okres");
    Value& tekst_1 = scope.declare("tekst_1", Value("D"));
    Value& _rodz = scope.declare("_rodz", Value(0));
    Value& _dokument = scope.declare("_dokument", Value(_wtorne.log() ? "Pr " : "Fa "));
    Value& rek_num = scope.declare("rek_num", Value(0));
    Value& tabb3 = scope.declare("tabb3", Value::array(2));
    scope.declare("_wtorny_pr", Value(""));
    scope.declare("_osoba_pr", Value(""));
    Value& aWtorne = scope.declare("aWtorne", Value::array());
    Value& sa_wt_kor = scope.declare("sa_wt_kor", Value(false));
    if (!czy_sa_doki()) return Value();

    const double co = _co.num();
    const bool wtorne = _wtorne.log();
    Value codnosnik;
    if (wtorne) {
        codnosnik = Value("");
        // Asked before any window is opened, so a refusal leaves the screen as it was.
        if (!fiscal::ok_fiskal(Value(0), Value(""))) return Value();
    }
    const std::string title = edyc_fakt_title(co);

    const int def_rows = static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1));
    const int def_cols = static_cast<int>(memvar::num("_DefCols", 80));
    // The guards are destroyed in reverse order, so the key line and the frame go before the saved
    // screen is handled.
    tk::WindowGuard screen(tk::save_window(0, 0, term::maxrow(), def_cols - 1));
    tk::WindowGuard window(tk::_rozwin(2, 0, 0, def_rows - 3, def_cols - 1, title, Value(32)));
    tk::StatlineGuard keys(tk::unichr(26) + tk::unichr(24) + tk::unichr(25) + tk::unichr(27) +
                           "-Wybo`r,Enter-Potwierdzenie,Esc-Powro`t");

    memvar::assign("_nr_dow", Value(""));
    if (db::WorkArea* n = db::areas().find("naglowek")) db::areas().select_area(n->number());
    dziendata(Value(term::make_block([](std::span<Value>) { return Value(false); }, "{ || .f. }")));
    // Read again by name after dziendata; the period then starts as that single day.
    _data_dok = memvar::get("_data_dok");
    _data_od = _data_dok;
    _data_do = _data_dok;
    _rodz = Value(0);

    // Nine rows of 49 characters. Rows 2, 4, 6 and 8 are blank, row 7 is a rule, and tab_dost lets
    // the cursor stop at 1, 3, 5 and 9.
    Array tab_opcji(9, Value(std::string(49, ' ')));
    std::vector<bool> tab_dost(9, false);
    tab_opcji[6] = Value(std::string(49, '\xC4'));
    Value ostat_30(padr(_data_dok.is_date() ? dtoc(_data_dok.date()) : std::string(), 30));
    tab_opcji[0] = Value("            Okres: " + ostat_30.str());
    tab_opcji[2] = Value(" Symbol dokumentu: " + padr(_dokument.str(), 30));
    tab_opcji[4] = Value("  Numer dokumentu: " + padr(text::_p("Wybo`r numeru dokumentu"), 30));
    tab_opcji[8] = Value(padc("EDYCJA", 49));
    for (int r : {1, 3, 5, 9}) tab_dost[r - 1] = true;

    // Holds the row picked and also the row the next menu starts on. Each finished step moves it
    // on, so repeated Enter leads through 1, 3, 5 and 9.
    int opcja = 1;
    // Set when a closed invoice was refused; the next menu, and that one alone, then answers to
    // the key bound below.
    bool byl_komzam = false;
    // Remembers that the correction check has passed for the chosen document, so that row 9 does
    // not run it a second time.
    bool bylSprKom = false;
    Value KontrWtor;
    std::string cOdnPierw;

    for (;;) {
        std::vector<std::string> rows;
        for (const Value& v : tab_opcji) rows.push_back(v.str());
        tk::MenuOptions o;
        o.top = 5;
        o.left = 4;
        o.current = opcja;
        o.selectable = tab_dost;
        o.title = "Wybo`r dokumentu";
        // The menu stays drawn while the pop-ups of its rows are open; the editing itself
        // starts on the screen without it.
        Value kept;
        o.keep = &kept;
        {
            Value previous;
            // A copy, because byl_komzam is cleared before the pass ends; the earlier key binding
            // must be put back for the same menu that replaced it.
            const bool bound = byl_komzam;
            if (bound)
                previous = term::setkey(kAltF7, term::make_block([](std::span<Value>) {
                                            a_b_c();
                                            return Value();
                                        }));
            opcja = tk::menu(rows, o);
            if (bound) term::setkey(kAltF7, previous);
            byl_komzam = false;
        }
        // Takes over the menu's window, so the many continue paths below and the break also close
        // it.
        tk::WindowGuard shown_menu(kept);
        if (opcja == 0) break;
        if (opcja == 9) shown_menu.close();
        db::WorkArea* nagl = db::areas().find("naglowek");

        if (opcja == 1) {
            // The dates, the period and the text for the row come back through the arguments.
            daj_okres(6, 40, _data_dok, okres, _data_od, _data_do, tekst_1, &ostat_30);
            set_value(tab_opcji, 1, ostat_30.as_str());
            opcja = 3;
            release_abc();
        } else if (opcja == 3) {
            if (db::WorkArea* b = db::areas().find("baza_dok")) {
                // The filter is put on the selected area, so baza_dok is selected first; the
                // filter is lifted again as soon as the kind is chosen.
                db::areas().select_area(b->number());
                db::cmfilter(edyc_fakt_filter(co, wtorne));
                b->go_top();
                _dokument = Value(padr(suite::daj_dokum(10, 30, _dokument.as_str()), 3));
                // Choosing a kind drops the document chosen before, so row 9 refuses until a
                // number is picked again.
                rek_num = Value(0);
                memvar::assign("_nr_dow", Value("     0"));
                db::cmfilter(std::nullopt);
            }
            set_value(tab_opcji, 3, _dokument.str());
            opcja = 5;
            release_abc();
        } else if (opcja == 5) {
            tabb3.arr()[0] = Value(text::_p(" Wybo`r numeru dokumentu    "));
            tabb3.arr()[1] = Value(text::_p(" Wpisanie numeru dokumentu "));
            std::vector<std::string> sub = {tabb3.arr()[0].str(), tabb3.arr()[1].str()};
            tk::MenuOptions so;
            so.top = 5 + 6;
            so.left = 45;
            so.current = 1;
            so.title = "Podaj numer dokumentu:";
            _rodz = Value(tk::menu(sub, so));
            bool taken = false;
            if (_rodz.num() == 1) {
                // spr_nr takes eleven arguments by position, so the empty ones must stay in place.
                // The last goes by reference and brings back the state of the correction check.
                expr::Args a;
                a.push(Value(co < 11));
                a.push(Value(true));
                for (int i = 0; i < 4; ++i) a.push(Value());
                a.push(Value(true));
                a.push(Value(co == 303 || co == 311 ? 2 : 1));
                a.push(Value());
                a.push(Value(correction_mode(co)));
                Value byl(bylSprKom);
                a.push_ref(byl);
                const bool ok = print::spr_nr(a);
                bylSprKom = byl.as_log();
                // opcja is still 5, so the menu opens on the number row again.
                if (!ok) continue;
                nagl = db::areas().find("naglowek");
                rek_num = Value(static_cast<double>(nagl ? nagl->recno() : 0));
                taken = true;
            } else if (_rodz.num() == 2) {
                // A typed number passes a chain of tests, each asked only while the ones before it
                // agreed: the posted question for modes below 11, the correction check for 11 to
                // 15, and the advance check for 303.
                bool ok = print::wpis_nr(14, 39, _data_dok, okres, _data_od, tekst_1);
                nagl = db::areas().find("naglowek");
                if (ok && co < 11 && posted(nagl))
                    ok =
                        tk::decyzja(false, Value("Czy dopus`cic` do jego edycji ?"), 0, 0,
                                    Value("Dokument nr: " + alltrim(field_text(nagl, "nr_dowodu")) +
                                          " jest zaksie`gowany !"));
                if (ok && correction_mode(co)) {
                    Value byl(bylSprKom);
                    ok = print::spr_dok_kor(Value(false), &byl);
                    bylSprKom = byl.as_log();
                }
                if (ok && co == 303) ok = spr_ed_zal();
                if (!ok) continue;
                // A link to an earlier or a later document marks an advance invoice. Mode 303
                // accepts only such documents and mode 3 only the others; each refusal names the
                // menu option to use.
                const bool chain = !alltrim(field_text(nagl, "odn_poprz")).empty() ||
                                   !alltrim(field_text(nagl, "odn_nast")).empty();
                if (co == 303 && !chain) {
                    kom({"Dokument niezaliczkowy.",
                         "Nalex`y go edytowac` w opcji:", "WPROWADZANIE/EDYCJA"},
                        3);
                    continue;
                }
                if (co == 3 && chain) {
                    kom({"Dokument zaliczkowy.",
                         "Nalex`y go edytowac` w opcji:", "WPROWADZANIE/FAKTURY ZALICZKOWE/EDYCJA"},
                        3);
                    continue;
                }
                rek_num = Value(static_cast<double>(nagl->recno()));
                taken = true;
            }
            if (taken) {
                set_value(tab_opcji, 5, field_text(nagl, "nr_dowodu"));
                opcja = 9;
            }
            release_abc();
        } else if (opcja == 9) {
            // The checks run on the chosen header.
            if (nagl && rek_num.num() > 0) nagl->go_to(static_cast<uint32_t>(rek_num.num()));
            if (rek_num.num() == 0 || !nagl) {
                tk::kom3(Value("Nie wybrano dokumentu do edycji !"), 0, 0, 3);
                continue;
            }
            // After an edit that left the document in the book, editing it again needs a new
            // choice (which asks about the posted document); corrections may go on.
            if (rek_num.num() < 0 && co < 11) {
                tk::kom3(Value("Dokument zostal` jux` zaksie`gowany !"), 0, 0, 3);
                opcja = 5;
                continue;
            }
            // A closed invoice needs a_b_c equal to 2. The refusal leaves the cursor on row 9 and
            // turns on the key that calls a_b_c; the continue skips release_abc, so a permission
            // gained in the next menu is still there when row 9 is picked again.
            if (co == 3 && db::field_value(nagl, "zam_fakt").as_num() == 1 && !abc_granted()) {
                tk::kom3(Value("Faktura zamknie`ta. Brak mox`liwos`ci modyfikacji dokumentu!"), 0,
                         0, 3);
                byl_komzam = true;
                continue;
            }
            // Does nothing outside the correction modes or once the check has passed. It is called
            // both before and after ok_zwrot_zal, and the second call asks again only if bylSprKom
            // is still false.
            auto corrections_refused = [&] {
                if (!correction_mode(co) || bylSprKom) return false;
                Value byl(bylSprKom);
                const bool ok = print::spr_dok_kor(Value(false), &byl);
                bylSprKom = byl.as_log();
                return !ok;
            };
            if (corrections_refused()) {
                opcja = 5;
                continue;
            }
            if (!sales::ok_zwrot_zal(co) || corrections_refused()) {
                opcja = 5;
                continue;
            }
            if (!sales::ok_ed_zal(co)) {
                opcja = 5;
                continue;
            }
            if (co == 3 && czy_d_kauc()) {
                kom({"Dkument, kto`ry chcesz edytowac` jest dokumentem kaucyjnym.",
                     "Edycja tego dokumentu jest niemox`liwa."},
                    5);
                opcja = 5;
                continue;
            }
            if (co == 3 && makauczkor()) {
                kom({"Dkument, kto`ry chcesz edytowac` ma powia`zany",
                     "dokument kaucyjny, do kto`rego wystawiono korekte`.",
                     "Edycja tego dokumentu jest niemox`liwa."},
                    5);
                opcja = 5;
                continue;
            }
            // An operator barred from editing: the editor would open nothing, so the document is
            // not taken back from the e-invoice queue for it.
            // Modes below 11 edit the document chosen, and so does the advance editing (303),
            // which changes the advance itself.
            const bool edits_document = co < 11 || co == 303;
            if (edits_document && suite::blokada_kom(1)) {
                opcja = 5;
                continue;
            }
            // The e-invoice guard checks now and holds the document's queue row; it is taken out
            // only when the editor opens, a declined or refused edit gives it back.
            tax::EditHold e_invoice;
            if (edits_document && !e_invoice.take()) {
                opcja = 5;
                continue;
            }
            // Both flags are cleared before the editor: the next choice must pass the correction
            // check anew, and a sa_wt_kor left from an earlier edit must not start WTORNE_ZWROTY
            // below.
            bylSprKom = false;
            sa_wt_kor = Value(false);
            bool edytowac = true;
            nagl = db::areas().find("naglowek");

            if (co == 11) {
                Value lWtornyParagon(false), nIleKorekt(0);
                // Returns the reference of the first document of the chain and fills aWtorne and
                // the two results. An empty reference gives up the edit without a message; a count
                // of 1 or less goes on without a question.
                cOdnPierw = sales::dajodnpierw(db::field_value(nagl, "odnosnik"), &aWtorne,
                                               &lWtornyParagon, nullptr, &nIleKorekt);
                nagl = db::areas().find("naglowek");
                if (alltrim(cOdnPierw).empty()) {
                    edytowac = false;
                } else if (nIleKorekt.as_num() > 1 && lWtornyParagon.as_log()) {
                    edytowac = ask("Czy chcesz wystawic` zwrot do tego dokumentu ?",
                                   {"Dokument wto`rny lub pierwotny do dokumentu",
                                    "wybranego jest paragonem fiskalnym !"});
                } else if (nIleKorekt.as_num() > 1) {
                    edytowac = ask("Czy chcesz wystawic` zwrot do tego dokumentu ?",
                                   {"Wybrany dokument posiada dokumenty wto`rne lub",
                                    "pierwotne, do kto`rych mox`na wystawic` korekte`"});
                }
            } else if (db::field_value(nagl, "wtorny").as_num() == 2) {
                // For a primary document the fiscal receipt question has priority; the general one
                // follows only when the kind's dostawa is 0. In the remaining case the edit goes
                // on unasked.
                if (czy_par_fisk() && fiscal::ok_fiskal(Value(1), Value("  1"))) {
                    edytowac = ask(
                        "Czy chcesz edytowac` ten dokument ?",
                        {"Dokument wto`rny do dokumentu wybranego", "jest paragonem fiskalnym !"});
                } else if (db::field_value(db::areas().find("dokument"), "dostawa").as_num() == 0) {
                    edytowac = ask("Czy chcesz edytowac` ten dokument ?",
                                   {"Wybrany dokument posiada dokument wto`rny"});
                }
            }
            // A declined question leads back to the number row and passes through release_abc.
            if (!edytowac) opcja = 5;

            if (edytowac) {
                nagl = db::areas().find("naglowek");
                // The editor may move the header area, so the record is kept here and gone back to
                // before its fields are read.
                const uint32_t rek_n = nagl->recno();
                expr::Args a;
                a.push(_co);
                // By reference: the editor can hand back the document's reference, which is sought
                // below. KontrWtor is declared outside the loop and so keeps its value from one
                // edit to the next.
                a.push_ref(codnosnik);
                a.push(Value());
                a.push_ref(KontrWtor);
                // The editor takes the document back from the e-invoice queue and sender once
                // its own opening checks and locks have passed: an edit it refuses leaves the
                // document queued.
                bool byl_zapis = false;
                {
                    // The inner block ends this object right after the editor returns, before the
                    // header is read again.
                    const tax::HandedHold handed(&e_invoice);
                    byl_zapis = sales::faktura(a);
                }
                nagl = db::areas().find("naglowek");
                if (byl_zapis && (wtorne || sa_wt_kor.as_log()) && nagl) {
                    nagl->go_to(rek_n);
                    const double wt = db::field_value(nagl, "wtorny").as_num();
                    // A primary document qualifies by itself, a secondary one only when mode 11
                    // has found the first document of its chain.
                    if (wt == 2 || (wt == 1 && !alltrim(cOdnPierw).empty())) {
                        memvar::PrivateScope uwagi;
                        // The description starts with the kind in three characters and a blank, so
                        // the linked number begins at character 5: "Fa  12/24" gives "12/24". At
                        // most 25 characters of it are taken.
                        uwagi.declare("__uwagi",
                                      Value(alltrim(substr(field_text(nagl, "opis"), 5, 25))));
                        db::KeepArea keep(nagl, db::KeepArea::kOrder);
                        nagl->set_order(3);
                        const std::string odn = codnosnik.as_str();
                        // The field is compared in full after the seek, so a record whose key
                        // merely begins with the reference is not accepted.
                        if (!alltrim(odn).empty() && nagl->seek(Value(suite::branch_key() + odn)) &&
                            field_text(nagl, "odnosnik") == odn && sa_wt_kor.as_log())
                            expr::call("WTORNE_ZWROTY", {aWtorne, codnosnik});
                    }
                }
                if (nagl) {
                    db::areas().select_area(nagl->number());
                    nagl->go_to(rek_n);
                    // A document posted by now cannot be edited again without a new choice: modes
                    // below 11 stop at the test for a negative rek_num, while corrections go on
                    // with the header left current here.
                    if (posted(nagl)) rek_num = Value(-1);
                    memvar::assign("_nr_dow", db::field_value(nagl, "numer"));
                    _dokument = db::field_value(nagl, "dokument");
                }
            }
            release_abc();
        }
    }
    // Leaving by Esc ends the permission as well, so it does not reach the next call of the
    // screen.
    release_abc();
    return Value();
}

namespace {

// WTORNE_ZWROTY(aWtorne, cOdn) of documents/choose_returns.h, registered beside the screen that
// calls it by name after a refund of an advance.
const expr::Registrar reg_wtorne_zwroty("WTORNE_ZWROTY", [](expr::Args& a) {
    // The arguments arrive by position: the list of secondary documents, then the reference of the
    // new document.
    return Value(wtorne_zwroty(a[0], a[1]));
});
const expr::Registrar reg_edyc_fakt("EDYC_FAKT",
                                    [](expr::Args& a) { return edyc_fakt(a[0], a[1]); });

}  // namespace
}  // namespace documents
