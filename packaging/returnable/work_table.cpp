// The packaging work table of the edited document (TYMOPAK): created per document and per
// process (its name carries the process name, it is opened exclusively), its live lines made the
// browse range of orders 1 and 2, the packaging total painted, the gross sale price of a line,
// and the table removed when the editor ends. The table's files of a process that died are
// cleared by the next table this process makes.
#include <cstdlib>
#include <mutex>

#include "documents/prices_conversions.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/order_hooks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/dead_process_files.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/suite/schema.h"
#include "platform/suite/vat_rates.h"
#include "platform/suite/work_table.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace fs = platform::fs;
namespace tk = platform::tk;

namespace {

// Makes, scopes, prices and removes a single table known to the rest of the program by the alias
// tymopak, which is the state these routines share. zrob_tymopak comes first and closes a table
// already open under that alias; zal_scopy and zdj_scopy then bracket the time in which only live
// lines are to be seen; cltymopak closes the table and erases its files. opcenspbr needs the table
// open and standing on the line to be priced.
constexpr char kLetter = 'd';
constexpr int kTotalRow = 20, kTotalCol = 23;

std::string work_folder() {
    // An empty path becomes ".", so that the names built from it do not begin at the root folder.
    const std::string& f = db::przeds_path();
    return f.empty() ? std::string(".") : f;
}

// The same name zrob_tymopak gives when it is handed a blank one. The removal at exit knows only
// this name; files made under another one are left to cltymopak.
std::string default_base() {
    return work_folder() + "/" + fs::nazwa_procesu() + kLetter;
}

// A bare name lives in the data folder, as the document's other work tables do.
std::string base_of(const std::string& name) {
    // A name with a slash is taken as a path and kept: "abc" goes into the work folder, "x/abc"
    // stays as it is.
    return name.find('/') == std::string::npos ? work_folder() + "/" + name : name;
}

void erase_files(const std::string& base) {
    fs::ferase(base + ".dbf");
    fs::ferase(base + std::string(db::kIndexExtension));
}

void remove_own_at_exit() {
    // Without a claimed process name there is no default table of this process to erase.
    if (fs::claimed_process_name().empty()) return;
    erase_files(default_base());
}

void refuse(const char* first) {
    tk::kom3(Value::array({Value(first), Value("Wprowadzanie opakowan` jest niemox`liwe !")}), 0, 0,
             5);
}

// Orders 1 and 2 scoped (or unscoped with a nil key), the active order kept.
void scope_live(const Value& key) {
    db::WorkArea* t = db::areas().find("tymopak");
    if (!t) return;
    // Scopes belong to an order, so each order has to be made active to receive its own; the one
    // in use is remembered and put back.
    const int active = t->order_number();
    for (int n : {1, 2}) {
        t->set_order(n);
        // The same key is set at both ends, which narrows the order to the entries that begin with
        // it.
        db::cmx_set_scope(*t, 0, key);
        db::cmx_set_scope(*t, 1, key);
    }
    t->set_order(active);
}

}  // namespace

// Replaces the table with a new empty one and tells whether it is ready. A blank or non-text name
// is filled in through the reference, so the caller holds the name cltymopak will need.
bool zrob_tymopak(Value& nazwa_bazy) {
    const int selected = db::areas().current_area();
    platform::memvar::PrivateScope scope;
    Value& file_error = scope.declare("_file_error", Value(0));
    if (!nazwa_bazy.is_char() || platform::alltrim(nazwa_bazy.str()).empty())
        nazwa_bazy = Value(fs::nazwa_procesu() + kLetter);
    const std::string base = base_of(nazwa_bazy.str());
    static std::once_flag once;
    // Run once in the process, before its first table is made, so the clearing and the exit
    // handler are not repeated for each document.
    std::call_once(once, [] {
        fs::remove_dead_process_files(work_folder(), kLetter, {"dbf", "cdx"});
        std::atexit(remove_own_at_exit);
    });
    // The table of this process's previous document is replaced.
    if (db::WorkArea* old = db::areas().find("tymopak")) db::areas().close(old->number());

    const platform::suite::WorkTable made =
        platform::suite::make_work_table(*platform::suite::find_schema("TYMOPAK"), base, "tymopak");
    using Step = platform::suite::WorkTableStep;
    // This failure returns without a message and without erasing anything; the two later ones tell
    // the operator and have the files already made erased.
    if (made.step == Step::not_created) {
        file_error = Value(1);
        db::areas().select_area(selected);
        return false;
    }
    const bool ok = made.step == Step::made;
    if (made.step == Step::not_opened) {
        refuse("Bl`a`d otwarcia bazy tymczasowej TYMOPAK.");
    } else if (made.step == Step::no_orders) {
        file_error = Value(1);
        refuse("Bl`a`d tworzenia indeksu bazy tymczasowej TYMOPAK");
    }
    if (!ok) erase_files(base);
    // Making the table may change the selected area, so the caller's is selected again on success
    // and on failure alike.
    db::areas().select_area(selected);
    return ok;
}

bool zrob_tymopak() {
    // The variable itself is passed, so a name filled in for a blank PlikOpak stays there for
    // later calls. Without the variable the default name is used and not kept.
    if (Value* plik = platform::memvar::find("PlikOpak")) return zrob_tymopak(*plik);
    Value name;
    return zrob_tymopak(name);
}

bool cltymopak(const Value& nazwa_bazy) {
    // The table is open exclusively, so it is closed before its files are erased. With a blank
    // name it is closed and the files stay.
    if (db::WorkArea* t = db::areas().find("tymopak")) db::areas().close(t->number());
    if (nazwa_bazy.is_char() && !platform::alltrim(nazwa_bazy.str()).empty())
        erase_files(base_of(nazwa_bazy.str()));
    return true;
}

bool zal_scopy() {
    // The blank is the value of stary on a live line, as has_live_lines tests it.
    scope_live(Value(platform::text::_pl(" ")));
    return true;
}

bool has_live_lines() {
    db::WorkArea* t = db::areas().find("tymopak");
    if (!t) return false;
    const uint32_t kept = t->recno();
    bool found = false;
    // Goes by record number and not by an order, so the answer does not depend on the scopes or on
    // the active order; deleted records therefore have to be passed over here. A record without a
    // packaging code does not count, and the first hit ends the walk.
    for (uint32_t r = 1; r <= t->table().record_count() && !found; ++r) {
        t->go_to(r);
        found = !t->table().deleted() && db::field_text(*t, "stary") == " " &&
                !platform::alltrim(db::field_text(*t, "opakowanie")).empty();
    }
    t->go_to(kept);
    return found;
}

bool zdj_scopy() {
    scope_live(Value());
    return true;
}

bool s_wart_opak(double wart_opak) {
    platform::term::devpos(kTotalRow, kTotalCol);
    // The fixed width lets a shorter amount cover a longer one: 1234.5 is painted as "
    // 1234.50".
    platform::term::devout(platform::str(wart_opak, 13, 2),
                           platform::term::k_bold(Value(0), Value(38)));
    return true;
}

double opcenspbr(bool netto, const Value& czy_order) {
    db::WorkArea& t = *db::areas().find("tymopak");
    const double cena_sp = db::field_num(t, "cena_sp");
    if (!netto) return cena_sp;
    // Only an explicit false says that the caller has already saved STAN_MAG and set order 2; nil
    // or true makes this call do both and undo them.
    const bool own_order = !czy_order.is_log() || czy_order.log();
    Value saved;
    if (own_order) db::zap_obszar(saved, "STAN_MAG", 2);
    db::WorkArea& s = *db::areas().find("stan_mag");
    const bool sp_ceny = platform::memvar::log("sp_ceny");
    const std::string code = db::field_text(t, "opakowanie");
    const double cen_opak = db::field_num(t, "cen_opak");
    const int mag = static_cast<int>(db::field_num(t, "mag_opak"));
    double result = 0;
    // With sp_ceny off the price part of the key is 0.00, so the packaging is found whatever its
    // cen_opak.
    if (s.seek(Value(platform::text::_pl(platform::suite::branch_key() + "11" + code +
                                         platform::str(sp_ceny ? cen_opak : 0, 13, 2) +
                                         platform::str(mag, 3))))) {
        result = documents::gross_of_net(cena_sp, Value(db::field_text(s, "vat_symbol")), true);
    } else {
        // Packaging missing from stock has no VAT symbol to reckon with, so the operator is told
        // and the price is 0. In a total such a line adds nothing, and the message comes up for
        // each one.
        std::string first = "Opakowanie: \"" + platform::text::_p(platform::alltrim(code)) +
                            "\", mag: \"" + platform::alltrim(platform::str(mag, 3)) + "\"";
        if (sp_ceny)
            first += ", cena: \"" + platform::alltrim(platform::str(cen_opak, 13, 2)) + "\"";
        tk::kom3(Value::array({Value(first + "."), Value("Brak w magazynie. Jego cena sprzedax`y"),
                               Value("zostanie przyje`ta jako ro`wna \"0\" !")}),
                 0, 0, 3);
    }
    if (own_order) db::odtw_obszar(saved);
    return result;
}

}  // namespace packaging
