// The register of VAT-exemption reasons: display texts of a reason, the record editor and the
// deletion check. Every routine here works on the current record of the prz_zwol work area,
// which the register window has opened, selected and positioned.
//
// The editor writes a reason only when its one-basis rule holds, a new one under the lock of
// the whole table (so two stations never make one key) and an existing one under its named
// semaphore and record lock, taken in that order and released in the reverse order.
#include "tax/exemption/exemption.h"
#include "tax/exemption/exemption_internal.h"

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace tax {

namespace {

// Width of each option of the statutory basis, the blank one included: wysw_dane writes an option
// over the one shown before, so a shorter text has to bring its own trailing blanks.
constexpr int kOptionWidth = 67;
// Shared by the editor's working texts, their input picture (one X a character) and the display
// under the labels; change it and all three follow.
constexpr int kTextWidth = 60;

// The statutory bases, in the order of przepis 1 to 3.
const char* const kStatutory[] = {
    "Ze wzgle`du na zakres wykonywanych czynnos`ci (art. 43 ust. 1)",
    "Ze wzgle`du na szczego`l`owe przepisy (art. 82 ust. 3)",
    "Ze wzgl.na nieprz.limitu wart.sprzed. w ub.roku (art.113 ust.1 i 9)",
};

// The option number of a stored przepis: 1 (no statutory basis) outside 1 to 3.
int option_of(double przepis) {
    const int n = static_cast<int>(przepis);
    // The comparison with the uncut number turns away fractions: przepis 2 gives option 3, while
    // 0, 4 and 2.5 all give option 1. write_basis does the reverse and stores option - 1.
    return n >= 1 && n <= 3 && n == przepis ? n + 1 : 1;
}

// The editor's texts are padded to full width, so one left unfilled is a run of spaces and not an
// empty string; hence the trim before the test.
bool blank(const Value& v) {
    return alltrim(v.as_str()).empty();
}

}  // namespace

int p_query() {
    return static_cast<int>(memvar::num("p_query", 1));
}

db::WorkArea* reasons() {
    return db::areas().find("prz_zwol");
}

// Takes the former setting in the same call that makes the new one, so guards may nest:
// next_reason_key shows deleted records inside the window's hiding, and each guard puts back what
// it found.
DeletedRecords::DeletedRecords(bool hidden) : old_(db::set_deleted(hidden)) {}
DeletedRecords::~DeletedRecords() {
    db::set_deleted(old_);
}

const std::vector<std::string>& przepis_options() {
    // Built at the first call and kept for the rest of the run. Padding comes after the conversion
    // by text::_p, so the width counts the characters as shown.
    static const std::vector<std::string> options = [] {
        std::vector<std::string> o{std::string(kOptionWidth, ' ')};
        for (const char* t : kStatutory) o.push_back(padr(text::_p(t), kOptionWidth));
        return o;
    }();
    return options;
}

std::string statutory_text(double przepis) {
    // Przepis 2 becomes option 3, which is index 2 of the list. Option 1 must give an empty string
    // and not its blanks, since wysw_przepis takes an empty result as the sign to look at the two
    // texts.
    const int n = option_of(przepis);
    return n > 1 ? alltrim(przepis_options()[static_cast<size_t>(n - 1)]) : std::string();
}

std::string wysw_przepis() {
    db::WorkArea* w = reasons();
    if (!w || w->eof()) return "";
    std::string t = statutory_text(db::field_num(*w, "przepis"));
    if (!t.empty()) return t;
    // A reason that keeps the one-basis rule has at most one of these filled; should a record hold
    // both, the directive's text is the one shown.
    for (const char* field : {"dyrektywa", "inna_pods"}) {
        t = alltrim(text::_p(db::field_text(*w, field)));
        if (!t.empty()) return t;
    }
    return "";
}

bool wysw_opisy() {
    tk::ColourSetGuard colours{Value(38)};
    const std::pair<int, const char*> labels[] = {{15, "Przyczyna zwolnienia:"},
                                                  {17, "Przepis dyrektywy 2006/112/WE:"},
                                                  {19, "Inna podstawa zwolnienia:"}};
    for (const auto& [row, label] : labels) {
        term::devpos(row, 5);
        term::devout(tk::screen_form(label));
    }
    return true;
}

bool wysw_dane() {
    tk::ColourSetGuard colours{Value(38)};
    const std::string bold = term::k_bold(Value(0), Value(38));
    db::WorkArea* w = reasons();
    // With no record to show, blanks are still written on all three rows, so the values of the
    // reason shown before do not stay on the screen.
    const bool on_record = w && !w->eof();
    const int option = on_record ? option_of(db::field_num(*w, "przepis")) : 1;
    term::devpos(16, 7);
    term::devout(przepis_options()[static_cast<size_t>(option - 1)], bold);
    term::devpos(18, 7);
    term::devout(padr(on_record ? text::_p(db::field_text(*w, "dyrektywa")) : "", kTextWidth),
                 bold);
    term::devpos(20, 7);
    term::devout(padr(on_record ? text::_p(db::field_text(*w, "inna_pods")) : "", kTextWidth),
                 bold);
    return true;
}

std::string next_reason_key() {
    db::WorkArea* w = reasons();
    if (!w) return padl("1", 6);
    // Deleted reasons count: a document may still hold their keys.
    DeletedRecords all(false);
    // The last record holds the highest key only while the table is in key order. Right alignment
    // makes text order agree with number order: "     9" sorts before "    10".
    w->go_bottom();
    // A register holding just the blank reason gives 0 here, so the first real key is "     1";
    // after "    41" comes "    42".
    const double last = w->eof() ? 0 : val(alltrim(db::field_text(*w, "prz_zwol")));
    return str(last + 1, 6);
}

bool one_basis(int option, const Value& dyrektywa, const Value& inna_pods) {
    if (option > 1) return blank(dyrektywa) && blank(inna_pods);
    // Exactly one of the two must be filled: both blank and both filled are refused alike.
    return blank(dyrektywa) != blank(inna_pods);
}

namespace {

// Writes the working values into the current record (locked by the caller).
void write_basis(db::WorkArea& w, int option, const Value& dyrektywa, const Value& inna_pods) {
    db::put_field(w, "przepis", Value(static_cast<double>(option - 1)));
    db::put_field(w, "dyrektywa", dyrektywa);
    db::put_field(w, "inna_pods", inna_pods);
}

// Saves a new reason under the lock of the whole table; false leaves the operator editing.
bool save_new(db::WorkArea& w, int option, const Value& dyrektywa, const Value& inna_pods) {
    if (!db::_file_lock()) return false;
    // Read only once the table is locked, and the lock is kept until the record carries the key;
    // otherwise another station could read the same highest key in between.
    const std::string key = next_reason_key();
    if (!db::_appe_blan(false)) {
        Value lines = Value::array();
        lines.arr().push_back(Value("Nie udana pro`ba dodania rekordu do bazy PRZ_ZWOL.dbf."));
        lines.arr().push_back(Value("Nie mox`na zapisac` danych!"));
        tk::kom3(lines, 0, 0, 5);
        // The operator goes back to the editor after this, so the lock must not stay behind and
        // hold up other stations.
        db::_db_unlock(0);
        return false;
    }
    db::put_field(w, "prz_zwol", Value(key));
    write_basis(w, option, dyrektywa, inna_pods);
    db::_db_unlock(0);
    return true;
}

// Rewrites the current reason under its semaphore and record lock.
bool save_existing(db::WorkArea& w, int option, const Value& dyrektywa, const Value& inna_pods) {
    if (!db::semaf_t(true)) return false;
    if (!db::_rec_lock()) {
        db::semaf_f();
        return false;
    }
    write_basis(w, option, dyrektywa, inna_pods);
    db::_db_unlock(0);
    db::semaf_f();
    return true;
}

}  // namespace

// Edits three working values, the option number and the two texts; the record is written only by
// save_new or save_existing, so leaving without saving has nothing to undo. A refused or failed
// save returns to the loop with the entries kept.
bool ed_prz_zwol(bool nowy) {
    db::WorkArea* w = reasons();
    if (!w) return false;
    tk::ColourSetGuard colours{Value(38)};
    Value options = Value::array();
    for (const std::string& o : przepis_options()) options.arr().push_back(Value(o));

    Value option(1.0);
    Value dyrektywa(std::string(kTextWidth, ' '));
    Value inna_pods(std::string(kTextWidth, ' '));
    if (!nowy && !w->eof()) {
        option = Value(static_cast<double>(option_of(db::field_num(*w, "przepis"))));
        dyrektywa = Value(padr(db::field_text(*w, "dyrektywa"), kTextWidth));
        inna_pods = Value(padr(db::field_text(*w, "inna_pods"), kTextWidth));
    }
    tk::StatlineGuard line("F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," +
                           tk::unichr(27) + tk::unichr(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
    const Value picture(std::string(kTextWidth, 'X'));
    int field = 1;
    for (;;) {
        db::areas().select_area(w->number());
        if (field == 1)
            tk::wybor_op(16, 7, option, options);
        else if (field == 2)
            tk::read_par(18, 7, dyrektywa, picture);
        else
            tk::read_par(20, 7, inna_pods, picture);
        // Until inc_opcje reports that editing is over, the loop goes on with the entry that field
        // now names.
        if (!tk::inc_opcje(field, 3, 3)) continue;
        db::areas().select_area(w->number());
        if (term::lastkey() == term::K_ESC) {
            if (p_query() <= 1 || tk::decyzja(true, Value("Chcesz wyjs`c` bez zapisania danych?")))
                return false;
            continue;
        }
        if (p_query() > 1 && !tk::decyzja(true, Value("Chcesz zapisac` dane?"))) continue;
        int n = static_cast<int>(option.as_num());
        if (n < 1 || n > 4) n = 1;
        // Tested before any lock is taken, so no station waits while the message is shown. Option
        // 2 together with a directive text is refused until one of them is cleared.
        if (!one_basis(n, dyrektywa, inna_pods)) {
            tk::kom3(Value("Wypel`niona mox`e byc` tylko jedna przyczyna zwolnienia!"), 0, 0, 4);
            continue;
        }
        // The append and the locks name no work area and act on the selected one, so the register
        // is selected again after the questions.
        db::areas().select_area(w->number());
        if (nowy ? save_new(*w, n, dyrektywa, inna_pods)
                 : save_existing(*w, n, dyrektywa, inna_pods))
            return true;
    }
}

// Only decides: delete_reason in the window calls it with the semaphore and record lock held, and
// deletes the record itself.
bool ok_del_prz() {
    db::WorkArea* w = reasons();
    if (!w || w->eof()) return false;
    if (blank(Value(db::field_text(*w, "prz_zwol")))) {
        tk::kom3(Value("Nie mox`na usuna`c` \"pustej\" przyczyny zwolnienia!"), 0, 0, 3);
        return false;
    }
    Value lines = Value::array();
    // A zero does not prove the reason unused: choose_reason lets the choice stand even when it
    // cannot get the locks to count it. The other branch therefore warns conditionally, and a
    // counted use warns but does not forbid.
    if (db::field_num(*w, "uzyta") > 0) {
        for (const char* l : {"Usuwana przyczyna zwolnienia byl`a przypisana ",
                              "przynajmniej do jednego dokumentu.",
                              "Jex`eli ja` usuniesz, uniemox`liwi to utworzenie",
                              "jednorodnego pliku kontrolnego JPKFA"})
            lines.arr().push_back(Value(l));
    } else {
        for (const char* l : {"Jex`eli przyczyna zwolnienia byl`a jux` przypisana",
                              "do dokumentu, jej skasowanie, uniemox`liwi utworzenie",
                              "jednorodnego pliku kontrolnego JPKFA."})
            lines.arr().push_back(Value(l));
    }
    return tk::decyzja(false, Value("Na pewno chcesz usuna`c` ta` przyczyne` zwolnienia?"), 0, 0,
                       lines);
}

}  // namespace tax
