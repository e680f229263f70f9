// Labels for the goods of a saved warehouse document: after the settings and the operator
// agree, the operator picks a label, and every item of the document gives one record of the
// label data file with as many labels as its quantity rounded up; the file goes to the label
// program. No table is changed; every table is left as it was found.
#include <cmath>
#include <string>
#include <vector>

#include "goods/goods.h"
#include "goods/labels/labels.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/lowio.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"

using platform::Value;
namespace db = platform::db;
namespace memvar = platform::memvar;
namespace fs = platform::fs;
namespace tk = platform::tk;

namespace goods::label_print {
namespace {

// Turns the items of one document into a label data file and passes it to finish_run, which names
// it after the label and starts the printing. Settings, label choice, print mode and file name are
// settled first, then the tables are saved and searched, and only then is a file created. The
// steps share the positions of POZYCJE and STAN_MAG, which are set for an item before its record
// is built. One failing item gives up the whole run.
const char* const kHeading = "Drukowanie etykiet dla towaro`w z dokumentu.";

// The labels an item gets: its quantity rounded up.
int label_count(double ilosc) {
    // Without this test floor would turn -2.5 into -3 labels; 0 tells the caller to skip the item.
    if (ilosc <= 0) return 0;
    const double whole = std::floor(ilosc);
    // 2.25 gives 2 + 1 = 3 labels, while 3.0 equals its floor and stays 3.
    return static_cast<int>(whole) + (ilosc > whole ? 1 : 0);
}

// The print mode of an EtiSoft run; "" when the run is given up (after a message, if any).
std::string print_mode() {
    // Only "P" and "D" may leave here as modes, since label_record refuses other non-empty ones.
    const double wydruk = memvar::num("eti_wydruk");
    if (wydruk == 1) return "P";
    if (wydruk == 2) return "D";
    if (wydruk == 3) {
        const int r =
            tk::_alert(Value("Okres`l sposo`b wydruku etykiet"),
                       Value::array({Value("Pro`bny"), Value("Wydruk"), Value("Rezygnacja")}));
        // The answer counts the buttons from 1: 1 gives "P", 2 gives "D", and the third button or
        // any other answer gives up the run without a message.
        return r == 1 ? "P" : r == 2 ? "D" : "";
    }
    tk::kom3(Value::array({Value("Bl`e`dnie okres`lony parametr dotycza`cy"),
                           Value("sposobu wydruku etykiet !")}),
             0, 0, 3);
    return "";
}

// Closes the label tables on every way out of eti_dr_dok once they were opened. It is declared
// there after the saved areas, so it is destroyed first and the tables close before those areas
// are given up.
struct CloseLabelSet {
    bool open = false;
    ~CloseLabelSet() {
        if (open) db::_close_set("ETIPOLA | ETIKIETY");
    }
};

}  // namespace

// True comes back only when finish_run succeeded; an operator's refusal and an error both give
// false.
bool eti_dr_dok(const std::string& odn, bool semafor) {
    if (refused_without_price_history()) return false;
    eti_ini();
    const double ifgen = memvar::num("eti_ifgen");
    // 3 asks the operator, 1 goes ahead without a question, and any other value ends the run
    // silently.
    if (ifgen == 3) {
        if (!tk::decyzja(true, Value("Czy wydrukowac` etykiety dla towaro`w z dokumentu ?")))
            return false;
    } else if (ifgen != 1) {
        return false;
    }
    LabelDef label;
    if (!eti_etykiety(&label, false)) {
        if (memvar::num("p_query") > 1) tk::kom3(Value("Nie wybrano etykiety !"), 0, 0, 3);
        return false;
    }
    // Every device other than "vor" counts as EtiSoft, the same test data_extension and finish_run
    // make. For "vor" the mode stays empty.
    const bool eti = label.urzadzenie != "vor";
    std::string mode;
    if (eti) {
        mode = print_mode();
        if (mode.empty()) return false;
    }
    const std::string name = label_file_name(label.etykieta);
    if (name.empty()) return false;

    db::SavedAreas saved;
    if (!saved.save("NAGLOWEK", 3) || !saved.save("POZYCJE", 1) || !saved.save("STAN_MAG", 2))
        return false;
    CloseLabelSet set;
    set.open = db::_open_set("ETIPOLA | ETIKIETY", "SS");
    if (!set.open) return false;
    db::WorkArea* ety = db::areas().find("ETIKIETY");
    ety->set_order(1);
    if (!ety->seek(Value(
            platform::text::_pl(platform::suite::zaklad() + label.urzadzenie + label.etykieta))))
        return false;
    db::WorkArea* nag = db::areas().find("NAGLOWEK");
    db::WorkArea* poz = db::areas().find("POZYCJE");
    db::WorkArea* stan = db::areas().find("STAN_MAG");
    // Used three times: to find the header, as the prefix of the item key, and, by its first five
    // characters, in the card key. Its order and widths therefore matter beyond this seek.
    const std::string doc_key = platform::suite::przeds() + platform::suite::zaklad() + odn;
    if (!nag->seek(Value(doc_key))) {
        tk::kom3(Value::array({Value(kHeading), Value("Nie znaleziono dokumentu o odnos`niku \"" +
                                                      odn + "\" w bazie !")}),
                 0, 0, 3);
        return false;
    }
    std::unique_ptr<db::SemaphoreHold> hold;
    if (semafor) {
        // SemaphoreHold takes no argument, so the header's area is made the current one first.
        db::areas().select_area(nag->number());
        hold = std::make_unique<db::SemaphoreHold>();
        if (!*hold) return false;
    }
    // The items of the document in item order, main items only (numbers from 1).
    std::vector<uint32_t> items;
    // Record numbers are collected before any record is written, so the progress bar knows its
    // total and the second loop does not depend on where POZYCJE was left.
    if (poz->seek(Value(doc_key + platform::padl("1", 5)))) {
        while (!poz->eof() && db::field_text(*poz, "przeds") + db::field_text(*poz, "zaklad") +
                                      db::field_text(*poz, "odnosnik") ==
                                  doc_key) {
            items.push_back(poz->recno());
            poz->skip(1);
        }
    }
    if (items.empty()) {
        tk::kom3(Value::array({Value(kHeading),
                               Value("Brak pozycji dokumentu o odnos`niku \"" + odn + "\" !")}),
                 0, 0, 3);
        return false;
    }
    std::string folder;
    if (!data_folder_of(label.urzadzenie, folder)) return false;
    if (eti && !fs::sprawdz_kat(folder)) return false;
    fs::makedir(folder);
    // finish_run works this name out again from the device and the process, so both must use
    // temporary_name.
    const std::string temp = temporary_name(label.urzadzenie);
    const std::string named = name + data_extension(label.urzadzenie);
    bool failed = false, written = false;
    {
        Value note = tk::kom4(Value("tworzenie pliku z danymi do wydruku etykiet..."));
        const int handle = fs::fcreate(folder + temp);
        if (handle < 0) {
            tk::zwin(note);
            tk::kom3(Value::array({Value("Nie utworzono pliku tymczasowego dla etykiety"),
                                   Value(name), Value("Wydruk etykiet niemox`liwy !")}),
                     0, 0, 3);
            return false;
        }
        // The handle closes at the end of this block, before the file is deleted or copied below.
        fs::HandleCloser closer{handle};
        tk::ProgressBar bar;
        double done = 0;
        for (uint32_t rec : items) {
            bar.step(++done, static_cast<double>(items.size()));
            poz->go_to(rec);
            const int count = label_count(db::field_num(*poz, "ilosc"));
            // label_record reports a count of 0 as an error, so an item without quantity has to be
            // skipped here.
            if (count <= 0) continue;
            const std::string material = db::field_text(*poz, "material");
            const double magazyn = db::field_num(*poz, "magazyn");
            // The parts are fixed in width: the price 0.0 takes 13 characters with two decimals,
            // and warehouse 7 becomes "  7".
            const std::string card_key =
                platform::text::_pl(doc_key.substr(0, 5) + "11" + material +
                                    platform::str(0.0, 13, 2) + platform::str(magazyn, 3));
            if (!stan->seek(Value(card_key))) {
                tk::kom3(Value::array({Value(kHeading),
                                       Value("Brak towaru: " + material +
                                             " w magazynie: " + platform::str(magazyn, 3))}),
                         0, 0, 3);
                failed = true;
                break;
            }
            const bool ok =
                eti ? eti_towar(handle, mode, count, label.rozdz, label.ogran, label.parametry,
                                true)
                    : vor_towar(handle, count, label.rozdz, label.ogran, label.parametry, true);
            if (!ok) {
                failed = true;
                break;
            }
            written = true;
        }
        tk::zwin(note);
    }
    // The document is released before the label program starts, so it is not held while that
    // program runs. Without semafor the pointer is empty and this does nothing.
    hold.reset();
    // written stays false when all items had zero quantity, so an empty file is never printed.
    if (failed || !written) {
        // The file under the label's name goes too, so that data left from an earlier run cannot
        // be printed as this document's.
        fs::ferase(folder + named);
        fs::ferase(folder + temp);
        return false;
    }
    return finish_run(label.urzadzenie, label.etykieta);
}

}  // namespace goods::label_print

namespace goods {

// The result is dropped here; a caller that needs it uses the function in label_print.
void eti_dr_dok(const std::string& odnosnik, bool lFlag) {
    label_print::eti_dr_dok(odnosnik, lFlag);
}

namespace {

// The expression form returns the result, and passes true as the default for the second argument,
// which means holding the document.
const platform::expr::Registrar reg_eti_dr_dok("ETI_DR_DOK", [](platform::expr::Args& a) {
    return Value(label_print::eti_dr_dok(a[0].as_str(), a[1].as_log(true)));
});

}  // namespace
}  // namespace goods
