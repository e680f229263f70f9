// The bulk VAT-rate change: the new rate entered once, then every chosen goods card gets it;
// sale prices kept gross are recomputed so their net value stays (also on a card that has the
// new rate already), and with price history the card's analytic records get the new symbol too.
//
// A run keeps a record of what it did, so that running it again after it stopped part-way (Esc,
// a station that died) never recomputes a card twice: before a card is written, its record
// number and its rate and prices before and after the change are added to a file of the
// enterprise's folder and forced to disk. A card found in the record is computed from the values
// it had before, as long as it still holds either those or the ones written after them; so it
// ends as one change from its first state leaves it, however often it is reached. The record is
// removed when a run goes through its whole selection.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "goods/bulk/bulk.h"
#include "goods/bulk/bulk_internal.h"
#include "platform/core/file_io.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods::bulk {

namespace {

using Prices = std::array<double, 3>;
const char* const kPriceFields[] = {"cena1", "cena2", "cena3"};

// One card in the record of a run: its rate and prices before the change and after it.
struct CardChange {
    std::string before_symbol, after_symbol;
    Prices before{}, after{};
};

bool same_prices(const Prices& a, const Prices& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 0.001) return false;
    return true;
}

// The record of the runs of the enterprise and branch (see the file comment).
class RunRecord {
  public:
    ~RunRecord() { close_file(); }
    // Reads what an earlier, unfinished run recorded and opens the record for this run.
    bool open() {
        close_file();
        cards_.clear();
        path_ = fs::map_path(suite::przeds_path()) + "ZMV" + strtran(suite::przeds(), " ", "_") +
                suite::zaklad() + ".INF";
        std::string text;
        if (fs::file(path_) && fs::readfile(path_, text)) read(text);
        fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        failed_ = false;
        return fd_ >= 0;
    }
    const CardChange* find(uint32_t recno) const {
        auto it = cards_.find(recno);
        return it == cards_.end() ? nullptr : &it->second;
    }
    // Adds a card, forced to disk; false when it could not be written.
    bool add(uint32_t recno, const CardChange& c) {
        char line[256];
        auto p2 = [](double x) { return printf_number(x, 'f', 2); };
        const int n =
            std::snprintf(line, sizeof line, "%u|%s|%s|%s|%s|%s|%s|%s|%s\n", recno,
                          c.before_symbol.c_str(), p2(c.before[0]).c_str(), p2(c.before[1]).c_str(),
                          p2(c.before[2]).c_str(), c.after_symbol.c_str(), p2(c.after[0]).c_str(),
                          p2(c.after[1]).c_str(), p2(c.after[2]).c_str());
        if (fd_ < 0 || n <= 0 || fileio::write_all(fd_, line, static_cast<size_t>(n)) != 0 ||
            fileio::sync(fd_) != 0) {
            failed_ = true;
            return false;
        }
        cards_[recno] = c;
        return true;
    }
    bool failed() const { return failed_; }
    // Ends the run: the record is removed when the run went through its whole selection.
    void close(bool complete) {
        close_file();
        if (complete && !failed_ && !path_.empty()) fs::e_filedelete(path_);
        cards_.clear();
    }

  private:
    void close_file() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    void read(const std::string& text) {
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) break;  // a line cut short was never acted on
            std::vector<std::string> f;
            std::string line = text.substr(at, end - at);
            for (size_t p = 0;;) {
                const size_t bar = line.find('|', p);
                f.push_back(line.substr(p, bar == std::string::npos ? bar : bar - p));
                if (bar == std::string::npos) break;
                p = bar + 1;
            }
            at = end + 1;
            if (f.size() != 9) continue;
            CardChange c;
            c.before_symbol = f[1];
            c.after_symbol = f[5];
            for (size_t i = 0; i < 3; ++i) {
                c.before[i] = val(f[2 + i]);
                c.after[i] = val(f[6 + i]);
            }
            // A card reached again keeps the values it had before its first change.
            cards_.emplace(static_cast<uint32_t>(val(f[0])), c);
        }
    }
    std::string path_;
    int fd_ = -1;
    bool failed_ = false;
    std::map<uint32_t, CardChange> cards_;
};

RunRecord& run_record() {
    static RunRecord record;
    return record;
}

}  // namespace

bool zm_stvat() {
    memvar::PrivateScope scope;
    declare_selection(scope, ".ZMV");
    scope.declare("st_VAT_2", Value(" "));
    if (suite::blokada(5)) return true;
    Run run{"Zmiana stawek VAT w magazynie", "Zmiana stawek VAT w magazynach", ".ZMV",
            block([] { return Value(zmien_stawke()); }),
            // Each run of the call counts its own changed goods.
            block([] {
                memvar::assign("nIleZm", Value(0));
                return Value(przed_wyk());
            }),
            block([] { return Value(po_wyk()); })};
    return run_selection(run);
}

bool przed_wyk() {
    const Value old_set = term::k_set_zestaw(Value(38));
    Value symbol("C");
    Value opis(padr(suite::getopsptu(Value("C")), 10));
    bool result = false;
    {
        tk::WindowGuard window(
            tk::_rozwin(-2, 10, 28, 13, 61, "Wprowadz` nowa` stawke`", Value(38)));
        term::devpos(12, 31);
        term::devout(text::_p("Nowa stawka VAT:"));
        tk::statline("F2-Lista,Enter/Ctrl_W-Wyjs`cie z potwierdzeniem,Esc-Wyjs`cie");
        const Value f2 = block([&] {
            if (suite::dobry_vat(symbol, true, Value(false))) {
                opis = Value(padr(suite::getopsptu(symbol), 10));
                if (tk::GetPtr g = tk::getactive()) g->update_buffer();
            }
            return Value();
        });
        const Value check = block([&] {
            // The rate is the one the field names as typed: a text that names none is refused
            // by the check, never taken as the rate accepted before it.
            const std::string s = suite::vat_symbol_of_text(opis.as_str());
            symbol = Value(s.empty() ? std::string(" ") : s);
            const bool ok = suite::dobry_vat(symbol, true, Value(true));
            if (ok) opis = Value(padr(suite::getopsptu(symbol), 10));
            return Value(ok);
        });
        // One field, left with Enter or Ctrl+W (the question follows) or with Esc.
        const Value previous = term::setkey(term::K_F2, f2);
        const bool confirmed = tk::read_one_field(12, 48, opis, Value("XXXXXXXXXX"), check);
        term::setkey(term::K_F2, previous);
        if (confirmed) {
            memvar::assign("st_VAT_2", symbol);
            result = tk::decyzja(true, Value("Chcesz przeprowadzic` konwersje` stawek VAT?"));
        }
        tk::statline(-1);
    }
    term::k_set_zestaw(old_set);
    if (result) {
        db::AreaGuard g(stan_mag().number());
        result = db::_file_lock();
        if (result && !run_record().open()) {
            db::_db_unlock(0);
            tk::kom3(Value("Nie mox`na zapisac` przebiegu zmiany stawek VAT !"));
            result = false;
        }
    }
    return result;
}

bool zmien_stawke() {
    db::WorkArea& s = stan_mag();
    const std::string nowa = memvar::text("st_VAT_2");
    if (nowa == " " || nowa.empty()) return true;
    CardChange change;
    change.before_symbol = db::field_text(s, "vat_symbol");
    for (size_t i = 0; i < 3; ++i) change.before[i] = db::field_num(s, kPriceFields[i]);
    if (const CardChange* done = run_record().find(s.recno())) {
        // Reached by an earlier run that stopped: computed again from its first values.
        const bool untouched =
            change.before_symbol == done->before_symbol && same_prices(change.before, done->before);
        const bool changed =
            change.before_symbol == done->after_symbol && same_prices(change.before, done->after);
        if (untouched || changed) {
            change.before_symbol = done->before_symbol;
            change.before = done->before;
        }
    }
    change.after_symbol = nowa;
    change.after = change.before;
    if (db::field_value(s, "czy_brut").as_log(false)) {
        const bool exact = memvar::value("sp_stawki").is_log() ? memvar::log("sp_stawki")
                                                               : memvar::num("sp_stawki", 1) != 2;
        const double share = suite::stbr(Value(change.before_symbol), exact);
        const double proc = suite::getprocptu(Value(nowa));
        for (double& p : change.after) {
            const double net = e_round(p - e_round(p * share / 100, 2), 2);
            p = e_round(net + e_round(net * proc / 100, 2), 2);
        }
    }
    // Recorded before the card is written: a card not recorded is left as it is.
    if (!run_record().add(s.recno(), change)) return true;
    for (size_t i = 0; i < 3; ++i) db::put_field(s, kPriceFields[i], Value(change.after[i], 13, 2));
    db::put_field(s, "vat_symbol", Value(nowa));
    // A changed card, marked for the suite's other modules (the cash registers take the new
    // rate and prices from it).
    db::put_field(s, "imp_status", Value(db::get_import(false)));
    db::put_field(s, "stat_kwar", Value(""));
    memvar::assign("nIleZm", Value(memvar::num("nIleZm") + 1));
    if (!memvar::log("sp_ceny")) {
        // The analytic records of the same goods item and warehouse.
        const std::string material = db::field_text(s, "material");
        const double magazyn = db::field_num(s, "magazyn");
        const uint32_t card = s.recno();
        const int order = s.order_number();
        s.set_order(4);
        const std::string key = suite::przeds() + suite::zaklad() + "0 " + material;
        if (s.seek(Value(text::_pl(key + str(magazyn, 3))))) {
            const int fp = db::field_at(s, "przeds"), fz = db::field_at(s, "zaklad"),
                      ff = db::field_at(s, "filt"), fm = db::field_at(s, "material"),
                      fg = db::field_at(s, "magazyn"), fv = db::field_at(s, "vat_symbol");
            for (; !s.eof() &&
                   s.get(fp).as_str() + s.get(fz).as_str() + s.get(ff).as_str() +
                           s.get(fm).as_str() ==
                       key &&
                   s.get(fg).as_num() == magazyn;
                 s.skip(1))
                s.put(fv, Value(nowa));
        }
        s.set_order(order);
        s.go_to(card);
    }
    return true;
}

bool po_wyk() {
    db::flush_all();
    const bool failed = run_record().failed();
    run_record().close(!tk::interrupted());
    release_table(stan_mag());
    Value lines = Value::array(
        {Value("Stawki w magazynie zostal`y zmienione."),
         Value("Liczba towaro`w, kto`rym zmieniono stawki: " + ltrim(str(memvar::num("nIleZm"))))});
    if (failed)
        lines.arr().push_back(
            Value("Cze`s`c` towaro`w pominie`to: bl`a`d zapisu przebiegu zmian !"));
    tk::kom3(lines);
    return true;
}

}  // namespace goods::bulk
