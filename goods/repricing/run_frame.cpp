// The frame both goods runs of the repricing share: the tables opened before the generator, the
// active VAT rates of the run, the generator itself, the review of the report and its end.
#include <span>

#include "goods/goods.h"
#include "goods/groups/groups.h"
#include "goods/groups/groups_internal.h"
#include "goods/repricing/repricing_internal.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/toolkit/dbedit.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"

namespace goods::repricing_detail {

namespace db = platform::db;
namespace fs = platform::fs;
namespace memvar = platform::memvar;
namespace suite = platform::suite;
namespace tk = platform::tk;
namespace term = platform::term;
using platform::Array;
using platform::RuntimeError;
using platform::Value;

// Wraps a plain function as a callable Value for the slots that expect a code block; whatever
// arguments the block is called with are dropped. The block holds a copy of fn, but anything fn
// captured by reference must outlive the block.
Value block(std::function<Value()> fn) {
    return Value(platform::expr::make_block([fn](std::span<Value>) { return fn(); }));
}

// Throws instead of returning null, so callers use the reference without a test; routine only
// names the caller in the error text.
db::WorkArea& stan_mag(const char* routine) {
    db::WorkArea* w = db::areas().find("stan_mag");
    if (!w) throw RuntimeError(routine, "table not open: STAN_MAG");
    return *w;
}

bool seek_card(db::WorkArea& s, const std::string& material, int magazyn, double cena_zak,
               bool history) {
    std::string key = suite::przeds() + suite::zaklad() + "11" + material;
    if (!history) key += platform::str(cena_zak, 13, 2);
    key += platform::str(magazyn, 3, 0);
    s.set_order(history ? 4 : 2);
    return s.seek(Value(platform::text::_pl(key)));
}

// A lock already recorded in the flag, such as one taken in the form, is kept and not asked for
// again. The lock call names no table, so s is selected for its duration. The flag then holds the
// outcome.
bool lock_stock(db::WorkArea& s, bool& lBlokada) {
    if (!lBlokada) {
        db::AreaGuard sel(s.number());
        lBlokada = db::_file_lock();
    }
    return lBlokada;
}

// Does nothing while the flag is false, so a repeated call cannot release anything twice.
void unlock_stock(bool& lBlokada) {
    if (lBlokada) {
        lBlokada = false;
        db::_db_unlock(2);
    }
}

// The widths are those of the cells without their borders: each rule is as long as their sum plus
// one character per column plus one. Widths of 8, 5, 15, 15, 15 and 37 give 95 + 7 = 102
// characters. With p_graf off, the DOS box-drawing codes give way to plain characters of the same
// length.
RuledTable ruled_table(const std::vector<int>& widths) {
    const bool graf = memvar::log("p_graf");
    auto ch = [graf](int c, char plain) {
        return graf ? std::string(1, static_cast<char>(c)) : std::string(1, plain);
    };
    const std::string h = ch(196, '-');
    auto rule = [&](const std::string& l, const std::string& m, const std::string& rr) {
        std::string out = l;
        for (size_t i = 0; i < widths.size(); ++i) {
            if (i) out += m;
            for (int k = 0; k < widths[i]; ++k) out += h;
        }
        return out + rr;
    };
    return {ch(179, '|'), rule(ch(218, '/'), ch(194, '-'), ch(191, '\\')),
            rule(ch(195, '|'), ch(197, '+'), ch(180, '|')),
            rule(ch(192, '\\'), ch(193, '-'), ch(217, '/'))};
}

// Prints the first heading by hand and leaves those of later pages to the device through dev_tytul
// and dev_stopka. The caller must have both declared, since this function assigns them and empties
// them at the end. It also moves r to the end of the table, so a caller that needs its row must
// save it.
void print_report_rows(db::WorkArea& r, const std::vector<std::string>& head,
                       const std::vector<std::string>& continuation, const RuledTable& t,
                       const std::function<std::string(bool goods)>& line) {
    for (const std::string& l : head) tk::dev_linia(Value(l));
    // Each following page's header opens with its own number after "Str. ".
    const Value numbered = block([] {
        // Only a title that begins with "Str. " is renumbered; page 12 turns its first line into
        // "Str.   12". An empty title, as on the first page, is left as it is.
        Value* t = memvar::find("dev_tytul");
        if (t && t->is_array() && !t->arr().empty() && t->arr()[0].is_char() &&
            t->arr()[0].str().rfind("Str. ", 0) == 0)
            t->arr()[0] = Value("Str. " + platform::str(memvar::num("dev_ss"), 4, 0));
        return Value();
    });
    double page = -1;
    bool first = true;
    for (r.go_top(); !r.eof(); r.skip(1)) {
        // Only goods rows carry a number in lp; the price rows below them have it blank and read
        // as 0.
        const bool goods = platform::val(db::field_text(r, "lp")) > 0;
        // A line that starts a new page has its rule above it there: a goods line's rule that
        // would stay alone at the foot of a page goes over with it.
        const bool overflows = !tk::dev_lines_fit(goods ? 2 : 1);
        if (overflows && goods && tk::dev_lines_fit(1)) tk::dev_end_page();
        if (goods || overflows || memvar::num("dev_ss") != page) {
            tk::dev_linia(Value(t.sep), numbered);
            // Read after the rule is printed, because printing it may itself have moved on to a
            // new page.
            page = memvar::num("dev_ss");
        }
        if (first)
            memvar::assign("dev_stopka", Value::array({Value(t.bottom), Value(tk::txt_reklama())}));
        tk::dev_linia(Value(line(goods)), numbered);
        if (first) {
            // The continuation heading is installed only after the first row is out; set earlier,
            // it could appear on top of the heading already printed by hand.
            Array title;
            for (const std::string& l : continuation) title.push_back(Value(l));
            memvar::assign("dev_tytul", Value::array(title));
            first = false;
        }
    }
    // Cleared before the closing rule, so that neither this rule nor the caller's summary lines
    // bring the table heading or footer with them.
    memvar::assign("dev_tytul", Value::array());
    memvar::assign("dev_stopka", Value::array());
    tk::dev_linia(Value(t.bottom));
}

db::WorkArea* report() {
    return db::areas().find("baz_raport");
}

int query() {
    return static_cast<int>(memvar::num("p_query"));
}

// Each flag is true only if this object opened the table itself, so the destructor leaves alone a
// table that was already open before the run.
RunTables::RunTables()
    : stan_opened_(!db::_test_open("STAN_MAG") && db::_open_set("STAN_MAG", "S")),
      jm_opened_(!db::_test_open("JM") && db::_open_set("JM", "S")) {
    const bool fk = memvar::log("p_fk") && memvar::log("_wrk_fk");
    // MATKONTA and FK_KONTA depend on the same condition and together account for the two letters
    // added to the modes; the list of tables and the list of modes have to stay in step.
    if (fk) tables_ += "|MATKONTA";
    tables_ += "|RYCZ_STA";
    if (fk) {
        tables_ += "|FK_KONTA";
        modes_ += "SS";
    }
    report_base_ = (db::przeds_path().empty() ? std::string() : db::przeds_path() + "/") +
                   fs::nazwa_procesu() + "x";
}

RunTables::~RunTables() {
    if (jm_opened_) db::_close_set("JM");
    if (stan_opened_) db::_close_set("STAN_MAG");
}

bool RunTables::stock_open() const {
    return db::_test_open("STAN_MAG");
}

// If the rates cannot be loaded, taken_ stays false and the destructor restores nothing. If they
// load but none is active, taken_ is already true, so the former set still comes back. The note is
// closed before the message appears.
bool ActiveRates::take(tk::WindowGuard& note) {
    if (!suite::ini_stawki(3, {}, &old_)) return false;
    taken_ = true;
    if (suite::liczbaaktptu() == 0) {
        note.close();
        tk::kom3(Value("Nie zdefiniowano stawek aktywnych dla magazynu !"), 0, 0, 3);
        return false;
    }
    return true;
}

ActiveRates::~ActiveRates() {
    if (taken_) suite::ini_stawki(old_ > 0 ? old_ : 1);
}

// Every column is of character type, so numbers go in as formatted text and are read back with
// val. A report table still open from before is closed first, and the area selected on entry is
// selected again whether or not the creation succeeds.
bool make_report_table(const std::string& base,
                       const std::vector<std::pair<const char*, double>>& columns) {
    const int selected = db::areas().current_area();
    platform::Array structure;
    for (const auto& [name, width] : columns)
        structure.push_back(Value::array({Value(name), Value("C"), Value(width), Value(0.0)}));
    if (db::_test_open("baz_raport")) db::_close_only("baz_raport");
    const std::string dbf = base + ".dbf";
    const bool made = db::create_dbf(base, "baz_raport", Value::array(structure));
    if (!made && fs::file(dbf)) {
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej BAZ_RAPORT."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        fs::ferase(dbf);
    }
    db::areas().select_area(selected);
    return made;
}

void give_back_form_lock() {
    if (memvar::log("lBlokada")) {
        db::_db_unlock(2);
        memvar::assign("lBlokada", Value(false));
    }
}

// The table is closed before its file is erased. The three level sums are reset only where they
// exist, and the lock taken in the form is given back last.
void end_report(const std::string& report_file) {
    if (db::_test_open("baz_raport")) db::_close_only("baz_raport");
    fs::ferase(report_file + ".dbf");
    memvar::assign("nSumPrzec", Value(0.0));
    for (const char* level : {"nSumPrzec1", "nSumPrzec2", "nSumPrzec3"})
        if (memvar::find(level)) memvar::assign(level, Value(0.0));
    give_back_form_lock();
}

// druk_ok and przecwmag live only as long as this call: the key routine sets them and reads them
// to decide what to ask on leaving. Both the browsed and the empty report finish in end_report, so
// the table is gone once this returns.
bool review_report(const std::string& report_file, const ReportReview& review) {
    const int remembered = db::areas().current_area();
    memvar::PrivateScope scope;
    scope.declare("druk_ok", Value(false));
    scope.declare("przecwmag", Value(false));
    db::WorkArea* r = report();
    if (r && r->table().record_count() > 0) {
        db::areas().select_area(r->number());
        r->go_top();
        tk::WindowGuard outer(tk::_rozwin(2, 0, 0, 22, 79, review.title, Value(32)));
        const Value kolor = term::k_set_zestaw(Value(35));
        {
            // The inner braces close the status line and this window before the former colours are
            // put back.
            tk::WindowGuard inner(tk::_rozwin(1, 1, 2, 21, 78, "", Value(35)));
            tk::StatlineGuard help(review.help);
            if (review.before) review.before();
            tk::e_dbedit(3, 2, 20, 77, review.columns, review.key_routine, Value(true),
                         review.headings, std::string("\xC4\xC2\xC4"), std::string(" \xB3 "),
                         review.footings.is_array() ? std::string("\xC4\xC1\xC4") : std::string(),
                         review.footings);
            if (review.after) review.after();
        }
        term::k_set_zestaw(kolor);
    } else {
        tk::kom3(Value(review.empty), 0, 0, 3);
    }
    db::areas().select_area(remembered);
    end_report(report_file);
    return true;
}

bool run_generator(const GeneratorRun& run) {
    const int selected = db::areas().current_area();
    // Declared before the other guards and so destroyed last: the rates, the note and the saved
    // position of STAN_MAG are dealt with before the tables opened here are closed.
    const RunTables tables;
    if (!tables.stock_open()) return true;
    db::WorkArea& s = stan_mag("GEN");
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    memvar::PrivateScope scope;
    goods::groups_detail::declare_goods_privates(scope);
    scope.declare("md_ilosc", Value(0.0));
    scope.declare("zn", Value(0.0));
    scope.declare("aDoddane", Value::array());
    scope.declare("lBlokada", Value(false));
    scope.declare("nSumPrzec", Value(0.0));
    for (const char* level : {"nSumPrzec1", "nSumPrzec2", "nSumPrzec3"})
        scope.declare(level, Value(0.0));
    scope.declare("extension", Value(""));
    // The run's own variables join the same scope before the generator starts, because its blocks
    // assign them by name.
    run.declare(scope);

    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych...")));
    ActiveRates rates;
    if (!rates.take(note)) return false;
    if (!db::_open_set(tables.tables(), tables.modes())) return true;
    memvar::assign("extension", Value(run.extension));
    Array wartosci, typy, naglowki;
    goods::kol_tow_gen(wartosci, typy, naglowki, run.additional_data);
    note.close();
    {
        tk::WindowGuard frame(tk::_rozwin(2, 0, 0, 22, 79, run.title, Value(32)));
        s.set_order(memvar::log("sp_ceny") ? 2 : 3);
        if (db::WorkArea* m = db::areas().find("matgrupy")) m->set_order(2);
        // The argument list is positional. The shared slots are filled first and run.arguments
        // comes last, so a run can add its blocks or replace a value set here.
        std::vector<Value> a = goods::groups_detail::goods_gen_args();
        a[0] = Value(run.title);
        a[2] = Value::array(wartosci);
        a[3] = Value::array(typy);
        a[4] = Value::array(naglowki);
        a[13] = Value(true);
        run.arguments(a, tables.report_base());
        db::AreaGuard sel(s.number());
        tk::gen(a);
    }
    keep_s.restore();
    db::_close_set("WALUTY");
    db::areas().select_area(selected);
    return true;
}

}  // namespace goods::repricing_detail
