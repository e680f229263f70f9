// The register's printouts: the list of the customers whose NIP stands in the suite's table of
// blocked numbers (TEST_NIP, a text file shown in the viewer and deleted), and the customer
// list through the report generator (GG_KONTRAH).
//
// Both read KONTRAHE in its current order from the enterprise code and the register's customer
// kind on; the customer table's record and the selected work area come back as they were.
#include <vector>

#include "customers/customers.h"
#include "customers/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/text/polish.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"

namespace customers {

using namespace platform;
namespace sc = platform::suite::customers;

namespace {

// The key of the register's kind (and prefix) in the current order: unconverted in the code
// orders 1 and 15, through _PL in the others.
std::string order_key(db::WorkArea& w, const std::string& key) {
    // A seek compares with the keys stored in the index, so the text must have the form of the
    // order in force; a converted text could miss customers in an unconverted order, and the
    // reverse.
    const int order = w.order_number();
    return order == 1 || order == 15 ? key : text::_pl(key);
}

}  // namespace

// Gathers the whole list in memory and writes it in one go at the end, after the tables are given
// back. The answer is that of the write; it is also false, with no file written, when the table
// NIP cannot be opened.
bool test_nip_file(const std::string& fk_war, const std::string& path) {
    db::WorkArea& w = detail::kontrahe();
    const int entry_area = db::areas().current_area();
    // Remembered so that the table is closed at the end only if this call opened it; a caller that
    // already works with NIP keeps it open.
    const bool nip_was_open = db::_test_open("NIP");
    if (!nip_was_open && !db::_open_set("NIP", "S")) {
        db::areas().select_area(entry_area);
        return false;
    }
    db::WorkArea* nip_area = db::areas().find("nip");
    const std::string kind = ktora_grupa();
    const int ws = db::field_width(w, "skrot"), wn = db::field_width(w, "nazwa"),
              wp = db::field_width(w, "nip");
    // The rule is as long as a line of the list: 6 for the number and 1 blank, then the three
    // field widths with a blank between them. A change of the columns below must be repeated in
    // this sum.
    const std::string sep = replicate(memvar::log("p_graf", true) ? std::string(1, '\xC4') : "-",
                                      7 + ws + 1 + wn + 1 + wp);
    std::string out;
    // The line break goes before the text, so the file starts with an empty line and its last line
    // has no break after it.
    auto line = [&out](const std::string& s) { out += "\r\n" + s; };
    line(text::_p("Wykaz kontrahento`w" +
                  detail::kind_word(kind, "", " stal`ych", " jednokrotnych")) +
         text::_p(" z zastrzex`onymi NIP-ami:"));
    line(sep);
    line(padc("Lp", 6) + " " + padc(text::_p("Skro`t"), ws) + " " + padc("Nazwa kontrahenta", wn) +
         " " + padc("NIP", wp));
    line(sep);
    int listed = 0;
    bool interrupted = false;
    {
        // The guards live in this inner block so that the record, the area, the bar and the status
        // line are given back before NIP is closed and the entry area selected.
        db::AreaGuard g(w.number());
        db::KeepArea keep(&w, db::KeepArea::kRecord);
        tk::ProgressBar bar;
        tk::StatlineGuard help("Esc-Przerwanie");
        const std::string prefix = order_key(w, suite::przeds() + kind + fk_war);
        // The scope serves the count for the progress bar only. It is lifted before the walk,
        // which finds its own end by the loop condition.
        db::db_set_scope(w, 255, Value(prefix));
        const double total = static_cast<double>(db::cmx_key_count(w));
        db::db_set_scope(w, 255, Value());
        double done = 0;
        w.seek(Value(order_key(w, suite::przeds() + kind)), true);
        // The walk ends at the first record of another enterprise or kind, so the order in force
        // must keep these together. With a kind set that means an order whose key holds the kind,
        // as Register::order_of picks it. The test also covers a first seek that lands past the
        // group.
        while (!w.eof() && db::field_text(w, "przeds") == suite::przeds() &&
               detail::of_kind(w, kind)) {
            if (tk::przerwanie()) {
                interrupted = true;
                break;
            }
            const std::string nip = db::field_text(w, "nip");
            // A blank NIP is passed over without a look-up. The seek takes the form made by
            // ok_nip, while the printed column shows the one made by daj_nip.
            if (!alltrim(nip).empty() && nip_area &&
                nip_area->seek(Value(text::_pl(suite::ok_nip(nip))))) {
                ++listed;
                line(padl(std::to_string(listed), 6) + " " + db::field_text(w, "skrot") + " " +
                     db::field_text(w, "nazwa") + " " + padr(suite::daj_nip(nip), wp));
            }
            tk::goprogres(++done, total);
            w.skip(1);
        }
    }
    if (!nip_was_open) db::_close_set("NIP");
    db::areas().select_area(entry_area);
    // An interrupted list is still written and shown, with this mark and the number of customers
    // found up to that point.
    if (interrupted) line("    ****    Wydruk przerwany przez operatora !   ****");
    line(sep);
    line(text::_p("Liczba kontrahento`w z zastrzex`onymi NIP-ami: ") + std::to_string(listed));
    line(sep);
    line(text::_p(tk::txt_reklama()));
    return fs::writefile(path, out);
}

// The text file exists only for the viewer: it is deleted when mk_viewer returns, and nothing is
// shown when no list was written.
void test_nip(const std::string& fk_war) {
    const std::string path = fs::nazwa_procesu() + "n.txt";
    if (!test_nip_file(fk_war, path)) return;
    tk::mk_viewer(path);
    fs::ferase(path);
}

// Prepares the 22 elements that generuj takes. The caller may fill further ones before the print,
// as gg_kontrah does with element 13. The names are declared in the caller's scope, not in one of
// this function, because they must still exist while the report runs.
std::vector<Value> detail::customer_report(memvar::PrivateScope& scope, const std::string& kind,
                                           const Value& title) {
    // The kind gives the last character: kind "1" makes ".k01", and the empty kind, all customers,
    // makes ".k03".
    scope.declare("extension", Value(".k0" + (kind.empty() ? std::string("3") : kind)));
    scope.declare("kod", Value(1));
    scope.declare("T_glob", Value::array({sc::kntstgen()}));
    Value first = Value::array(0), second = Value::array(0), third = Value::array(0);
    sc::przygkontr(kind, first, second, third);
    // The blocks below keep a copy of this helper and run after the function has returned, so it
    // captures nothing and finds the table at each call. Without the table it gives an empty text.
    auto field = [](const char* name) {
        db::WorkArea* w = db::areas().find("kontrahe");
        return w ? db::field_text(*w, name) : std::string();
    };
    std::vector<Value> a(22);
    a[0] = Value(8);
    a[2] = first;
    a[3] = second;
    a[4] = third;
    a[6] = title;
    a[7] = detail::sort_blocks(kind);
    a[8] = detail::sort_names();
    a[9] = detail::column_blocks();
    a[10] = detail::column_captions();
    // Elements 11 and 12 carry the same bounds as the loop of test_nip_file: the text of
    // enterprise and kind, and the test that the current customer still belongs to both.
    const std::string start = suite::przeds() + kind;
    a[11] = expr::make_block([start](std::span<Value>) { return Value(start); });
    a[12] = expr::make_block([kind, field](std::span<Value>) {
        db::WorkArea* w = db::areas().find("kontrahe");
        return Value(w && field("przeds") == suite::przeds() && detail::of_kind(*w, kind));
    });
    a[21] = expr::make_block(
        [field](std::span<Value>) { return Value("Kontrahent: " + field("skrot")); });
    return a;
}

void gg_kontrah(const std::string& jaki_kontrah) {
    const std::string kind = jaki_kontrah;
    // Opened here so that the names declared by customer_report last until generuj has returned.
    memvar::PrivateScope scope;
    std::vector<Value> a = detail::customer_report(
        scope, kind,
        Value::array({Value("Wykaz kontrahento`w " +
                            detail::kind_word(kind, "wszystkich", "stal`ych", "jednokrotnych")),
                      Value("P: " + memvar::text("p_nazwa_p"))}));
    a[13] = Value("  1  2  3  4  5  6");
    tk::generuj(a);
}

namespace {

const expr::Registrar reg_test_nip("TEST_NIP", [](expr::Args& a) -> Value {
    test_nip(a[0].as_str());
    return Value();
});
const expr::Registrar reg_gg_kontrah("GG_KONTRAH", [](expr::Args& a) -> Value {
    gg_kontrah(a[0].as_str());
    return Value();
});

}  // namespace

}  // namespace customers
