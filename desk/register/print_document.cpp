// Printing the highlighted document from the register: the numbers of copies in the first and
// second print form, the batch print's emission variables narrowed to this one document, the
// output device opened around the batch print and closed afterwards (the temporary QR file the
// print engine leaves is deleted), then the linked packaging statements when they are in use.
//
// The register's NAGLOWEK record, order and scopes and the POZYCJE scopes are the same after
// the print as before, whichever way the print ended.
#include "documents/register/internal.h"
#include "desk/register/others.h"
#include "desk/register/register.h"
#include "packaging/packaging.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace documents {
namespace {

// _dr_dok opens these six tables with the mode string "SSSSSS", one letter for each name, so a
// table added here needs another letter there.
const char* const kSet = "WALUTY | PLATNOSC | KONTRAHE | KNT_OPAK | PRZEDS | ZAKLAD";

// The settings file of a print form: ".dpc" added to a name without a dot.
std::string settings_file(const std::string& plik_cfg) {
    // "faktura " gives "faktura.dpc", "faktura.cfg" stays as it is and a blank name stays empty. A
    // dot anywhere in the name counts, so nothing is added after one.
    const std::string s = alltrim(plik_cfg);
    if (!s.empty() && s.find('.') == std::string::npos) return s + ".dpc";
    return s;
}

// Asks the numbers of copies; false on Esc.
bool ask_copies(Value& l1, Value& l2, bool second) {
    // The fields edit l1 and l2 in place, so the caller has to look at the result before it uses
    // the numbers.
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, 7, 16, 11, 65, "Ilos`c` egzemplarzy", Value(38)));
    const std::string first = "Liczba egzemplarzy w formacie pierwszym: ";
    const std::string other = "Liczba egzemplarzy w formacie drugim   : ";
    const std::string colour = term::k_norm(Value(0), Value(38));
    tk::GetList list;
    term::devpos(9, 19);
    term::devout(first, colour);
    // Both prompts are 41 characters long, which puts both fields in column 19 + 41 + 1 = 61. The
    // picture "9" takes one digit, so the numbers run from 0 to 9.
    list.push_back(tk::Get::ref(9, 19 + static_cast<int>(first.size()) + 1, l1, "L1_KOPII", "9"));
    if (second) {
        term::devpos(10, 19);
        term::devout(other, colour);
        list.push_back(
            tk::Get::ref(10, 19 + static_cast<int>(other.size()) + 1, l2, "L2_KOPII", "9"));
    }
    tk::StatlineGuard line("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
    tk::readmodal(list);
    // The last key is the only sign of a refusal: whatever else ends the editing counts as a
    // confirmation.
    return term::lastkey() != term::K_ESC;
}

}  // namespace

// The result is true on every path and tells the caller nothing. The outcome that matters is
// wylot: it turns true only when KONTRAHE could not be opened again, and the register must then
// end.
bool _dr_dok(bool& wylot) {
    db::WorkArea& n = reg::table("naglowek");
    const std::string rodzaj_fa = db::field_text(n, "rodzaj_fa");
    // An empty kind becomes one blank, so the key sought in POZ_FAKT below keeps its length.
    const std::string _rodz_fa1 = rodzaj_fa.empty() ? std::string(" ") : rodzaj_fa.substr(0, 1);
    wylot = false;
    // The names declared here last as long as this scope, so every return drops them and the batch
    // print finds them set while it runs.
    memvar::PrivateScope scope;
    for (const char* name : {"_data_dok", "_data_od", "_data_do", "_nr_dow", "__nr_dow",
                             "_kontrahent", "_skrot", "tekst_4", "_dokument", "_mies", "miesiac",
                             "_odnosnik", "okres", "tekst_1", "tekst_3", "QRPlikIni", "_plik_cfg"})
        scope.declare(name, Value());
    if (suite::blokada(1)) return true;
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", n.order_number());
    // KONTRAHE is also a member of kSet, so the register's own opening of it is closed before the
    // whole set is opened.
    db::_close_set("KONTRAHE");
    if (!db::_open_set(kSet, "SSSSSS")) {
        // Without the full set the register still needs KONTRAHE for its browse, so that table
        // alone is opened again. If this works, the places are restored and the register goes on
        // without a print.
        wylot = !db::_open_set("KONTRAHE", "S");
        if (wylot) {
            // The saved places are not put back on this path. Register::run likewise skips its own
            // restoring when it sees wylot set.
            tk::kom3(Value::array({Value("Nie udana pro`ba otwarcia baz i odtworzenia"),
                                   Value("s`rodowiska przy wejs`ciu do funkcji")}),
                     0, 0, 3);
            return true;
        }
        db::odtw_obszar(saved);
        return true;
    }
    db::zap_obszar(saved, "KONTRAHE", 1);
    db::areas().select_area(n.number());
    // Every return from here on has to call this. KONTRAHE is not named among the tables closed,
    // because the register goes on using it. The places are restored last, after the closing.
    auto close_set = [&] {
        db::_close_set("ZAKLAD");
        db::_close_only("PLATNOSC");
        db::_close_only("WALUTY");
        db::odtw_obszar(saved);
    };
    std::string fiskalny;
    {
        db::WorkArea* d = db::areas().find("dokument");
        bool found = false;
        // A DOKUMENT table that is not open ends the same way as a missing record: the message is
        // shown and nothing is printed.
        if (d) {
            db::KeepArea keep(d);
            db::areas().select_area(d->number());
            d->set_order(1);
            found =
                d->seek(Value(suite::przeds() + suite::zaklad() + db::field_text(n, "dokument")));
            if (found) fiskalny = db::field_text(*d, "fiskalny");
        }
        if (!found) {
            tk::kom3(Value("Nie znaleziono dokumentu o symbolu " + db::field_text(n, "dokument")),
                     0, 0, 3);
            close_set();
            return true;
        }
    }
    // The comparison includes the trailing blank of the three-character symbol; a trimmed "Sn"
    // would not match.
    if (db::field_text(n, "dokument") == "Sn ") {
        tk::kom3(Value("Brak mox`liwos`ci wydruku dokumentu w tej opcji !"), 0, 0, 3);
        close_set();
        return true;
    }
    // Ten blanks stand in when the customer is not found, so _skrot and tekst_4 are text in either
    // case.
    std::string skrot = space(10);
    if (db::WorkArea* k = db::areas().find("kontrahe")) {
        db::KeepArea keep(k);
        db::areas().select_area(k->number());
        k->set_order(1);
        if (k->seek(Value(suite::przeds() + db::field_text(n, "kontrahent"))))
            skrot = db::field_text(*k, "skrot");
    }
    const Value data_dok = db::field_value(n, "data_dok");
    // All three dates take the document's own date, so a range from _data_od to _data_do spans a
    // single day.
    memvar::assign("_data_dok", data_dok);
    memvar::assign("_data_od", data_dok);
    memvar::assign("_data_do", data_dok);
    memvar::assign("_nr_dow", db::field_value(n, "nr_dowodu"));
    memvar::assign("__nr_dow", Value(""));
    memvar::assign("_kontrahent", db::field_value(n, "kontrahent"));
    memvar::assign("_skrot", Value(skrot));
    memvar::assign("tekst_4", Value(skrot));
    memvar::assign("_dokument", db::field_value(n, "dokument"));
    memvar::assign("_mies", Value(0));
    memvar::assign("miesiac", Value(0));
    memvar::assign("_odnosnik", db::field_value(n, "odnosnik"));
    memvar::assign("okres", Value(""));
    memvar::assign("tekst_1", Value("D"));
    memvar::assign("tekst_3", Value(" pojedynczy "));
    // Emptied before the print, so that a value found here afterwards can only have been set
    // during it.
    memvar::assign("QRPlikIni", Value(""));
    const std::string odnosnik = db::field_text(n, "odnosnik");

    // Both forms start from the same preset, sp_kopii, with 1 as the default.
    const double kopii = memvar::num("sp_kopii", 1);
    Value l1(kopii, 1, 0), l2(kopii, 1, 0);
    const bool confirmed = ask_copies(l1, l2, fiskalny != "1" && fiskalny != "2");
    // Zero copies in both forms has the same effect as Esc, while 0 and 2 still starts the print.
    if (confirmed && (l1.as_num() != 0 || l2.as_num() != 0)) {
        if (tk::dev(db::field_text(n, "nr_dowodu")) != tk::Device::None) {
            memvar::assign("dev_left", memvar::value("sp_lmargin"));
            // The items place is taken before the try block and given back after the catch, so a
            // RuntimeError from the print does not skip that step.
            reg::ItemsPlace items;
            items.take();
            try {
                if (tk::dev_open()) {
                    register_batch_print(static_cast<int>(l1.as_num()),
                                         static_cast<int>(l2.as_num()));
                    Value pf;
                    // The settings file is looked up by enterprise, branch and kind letter while
                    // the device is still open, because dev_close below takes its name. If no
                    // record is found, _plik_cfg keeps its earlier value.
                    if (db::zap_obszar(pf, "POZ_FAKT", 1)) {
                        db::WorkArea& f = reg::table("poz_fakt");
                        if (f.seek(Value(suite::przeds() + suite::zaklad() + _rodz_fa1)))
                            memvar::assign("_plik_cfg",
                                           Value(settings_file(db::field_text(f, "plik_cfg"))));
                        db::odtw_obszar(pf);
                    }
                }
            } catch (const RuntimeError& e) {
                // The error ends here: after the message the code goes on to the same restoring
                // and closing as after a good print.
                tk::kom3(Value::array(
                             {Value("Wydruk nie zostal` wykonany:"), Value(tk::failure_text(e))}),
                         0, 0, 3);
            }
            items.give_back();
            // scpy_zaloz and cmfilter are called without naming a work area, so NAGLOWEK is
            // selected before them.
            db::areas().select_area(n.number());
            scpy_zaloz();
            db::cmfilter(std::nullopt);
            // The QR codes go into the lines the print reserved for them as the device closes.
            const std::string qr = alltrim(memvar::text("QRPlikIni"));
            // A print that failed early may have left no open device, hence the test.
            if (tk::dev_is_open()) tk::dev_close(alltrim(memvar::text("_plik_cfg")), qr);
            // The file may go only after dev_close, which is handed its name.
            if (!qr.empty()) fs::ferase(qr);
            // odnosnik was read before the print, so the record the print stopped on does not
            // matter here.
            if (memvar::log("czy_pelu")) packaging::t_dr_osw(odnosnik);
        }
    }
    close_set();
    return true;
}

}  // namespace documents
