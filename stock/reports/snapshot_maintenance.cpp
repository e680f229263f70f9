// USUN_STDZ and _REIN_STDZ: the operator's care of the monthly stock-snapshot tables of the
// enterprise (folder STAN2DZ of its data folder, tables ST<yyyy><mm> with their indexes). The
// deletion removes the tables of every month before a chosen one, after a question; the
// reorganisation hands each table the operator marks to the suite's REIND_STDZ. A snapshot table
// holds every branch of the enterprise.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/operators.h"
#include "platform/suite/snapshots.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/reports.h"

using namespace platform;

namespace stock {

namespace {

std::string folder() {
    return fs::join(db::przeds_path(), "STAN2DZ");
}

bool folder_there() {
    if (fs::isdir(folder())) return true;
    tk::kom3(Value::array({Value("Brak katalogu \"STAN2DZ\" zawieraja`cego bazy ze stanami"),
                           Value("magazynowymi \"na dzien`\" dla przedsie`biorstwa !")}),
             0, 0, 10);
    return false;
}

std::vector<std::string> tables() {
    tk::WindowGuard note(tk::kom4(Value("odczyt baz danych ...")));
    std::vector<std::string> out;
    const Value rows = fs::directory(fs::join(folder(), "*.dbf"));
    if (rows.is_array())
        for (const Value& r : rows.arr())
            if (r.is_array() && !r.arr().empty()) out.push_back(r.arr()[0].as_str());
    return out;
}

int number_at(const std::string& s, size_t from, size_t len) {
    int n = 0;
    for (size_t i = from; i < from + len && i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

}  // namespace

int usun_stdz_before(int year, int month, bool& interrupted) {
    interrupted = false;
    const std::vector<std::string> files = tables();
    int deleted = 0;
    tk::ProgressBar bar({}, tk::Stop::on_esc);
    tk::StatlineGuard help("Esc-Przerwanie");
    for (size_t i = 0; i < files.size(); ++i) {
        if (tk::przerwanie()) {
            interrupted = true;
            break;
        }
        bar.step(static_cast<double>(i + 1), static_cast<double>(files.size()));
        std::string base = alltrim(files[i]);
        base = base.substr(0, base.find('.'));
        const int y = number_at(base, 2, 4), m = number_at(base, 6, 2);
        if (y == 0 || m == 0) continue;  // not a snapshot table
        if (!(y < year || (y == year && m < month))) continue;
        tk::daj_wzorzec(Value(), Value("Plik: " + base));
        if (fs::ferase(fs::join(folder(), files[i])) != 0) continue;
        const Value idx = fs::directory(fs::join(folder(), base + ".cdx"));
        // Counted only when its index went too: a missing index is no deletion of it.
        bool idx_gone = false;
        if (idx.is_array())
            for (const Value& r : idx.arr())
                if (r.is_array() && !r.arr().empty())
                    idx_gone = fs::ferase(fs::join(folder(), r.arr()[0].as_str())) == 0;
        if (idx_gone) ++deleted;
    }
    tk::daj_wzorzec(Value(), Value(""));
    return deleted;
}

bool usun_stdz() {
    const std::string row23 = term::savescreen(23, 0, 23, 79);
    if (suite::blokada(2)) return true;
    if (!folder_there()) return true;
    if (tables().empty()) {
        tk::kom3(Value::array({Value("Brak zapiso`w stano`w magazynowych"),
                               Value("na dzien` dla aktualnego zakl`adu")}),
                 0, 0, 3);
        return true;
    }
    Value month(0);
    const Value start = memvar::value("p_dpoczrok");
    int y = 0, m = 0, d = 0;
    const bool not_january = start.is_date() && split_date(start.date(), y, m, d) && m != 1;
    if (!suite::wyb_okresu(0, 0, month, not_january)) return true;
    // The picker gives the month in the form it was handed: a number here (yyyymm).
    if (month.is_date()) {
        split_date(month.date(), y, m, d);
    } else if (month.is_num()) {
        const int n = static_cast<int>(month.num());
        y = n / 100;
        m = n % 100;
    } else {
        const std::string okres = month.as_str();
        y = static_cast<int>(val(left(okres, 4)));
        m = okres.size() > 4 ? static_cast<int>(val(okres.substr(4, 2))) : 0;
    }
    const Value months = memvar::value("tab_mies");
    const std::string name =
        months.is_array() && m >= 1 && static_cast<size_t>(m) <= months.arr().size()
            ? alltrim(months.arr()[static_cast<size_t>(m - 1)].as_str())
            : cmonth(make_date(y, m, 1));
    if (!tk::decyzja(
            false,
            Value::array({Value("Czy chcesz usuna`c` dane z baz ?"),
                          Value("Bezpowrotnie usunie`te zostana` dane dotycza`ce \"stano`w na "
                                "dzien`\" dla"),
                          Value("aktualnego przedsie`biorstwa z miesie`cy wczes`niejszych, "),
                          Value("nix` " + name + " " + str(y, 5, 0) + " r.")})))
        return true;
    bool interrupted = false;
    int deleted = 0;
    {
        tk::WindowGuard note(tk::kom4(Value("usuwanie zapiso`w \"stano`w na dzien`\" ...")));
        deleted = usun_stdz_before(y, m, interrupted);
    }
    term::restscreen(23, 0, 23, 79, row23);
    tk::kom3(Value::array({Value(std::string("Operacja usuwania zostal`a ") +
                                 (interrupted ? "przerwana" : "zakon`czona")),
                           Value("Liczba usunie`tych pliko`w: " + std::to_string(deleted))}),
             0, 0, 10);
    return true;
}

bool _rein_stdz() {
    const int selected = db::areas().current_area();
    struct Back {
        int area;
        ~Back() { db::areas().select_area(area); }
    } back{selected};
    if (!folder_there()) return true;
    const std::vector<std::string> files = tables();
    if (files.empty()) {
        tk::kom3(Value("Brak baz do indeksowania!"), 0, 0, 3);
        return true;
    }
    std::vector<int> marks(files.size(), 0);
    const std::string mark = tk::kody_ramek("*");
    auto lines = [&] {
        std::vector<std::string> out;
        for (size_t i = 0; i < files.size(); ++i)
            out.push_back(" " + files[i] + " \xB3 " +
                          (marks[i] ? " " + mark + " " : std::string("   ")));
        return out;
    };
    int current = 1;
    for (;;) {
        tk::MenuOptions o;
        o.top = 6;
        o.left = 10;
        o.current = current;
        o.title = "Wybierz bazy";
        o.extra_keys = {45, 43, 22, -33};
        int choice = 0;
        {
            tk::StatlineGuard help("+/\xC4/Ins-Oznacz/Anuluj");
            choice = tk::menu(lines(), o);
        }
        const int key = term::lastkey();
        if (choice == 0) break;
        current = choice;
        if (key == 45 || key == 43) {
            std::fill(marks.begin(), marks.end(), key == 43 ? 1 : 0);
            current = 1;
        } else if (key == 22) {
            marks[static_cast<size_t>(choice - 1)] ^= 1;
            current = std::min<int>(choice + 1, static_cast<int>(files.size()));
        } else if (key == term::K_ENTER) {
            if (std::count(marks.begin(), marks.end(), 1) == 0) {
                tk::kom3(Value("Nie wybrano x`adnej bazy danych do porza`dkowania !"), 0, 0, 3);
                continue;
            }
            const int a =
                tk::_alert(Value("Czy przeprowadzic` porza`dkowanie wybranych baz danych ?"),
                           Value::array({Value(" Z kompresja` "), Value(" Bez kompresji "),
                                         Value(" Rezygnacja ")}),
                           2);
            if (a != 1 && a != 2) continue;
            bool interrupted = false;
            tk::clear_interruption();
            for (size_t i = 0; i < files.size(); ++i) {
                if (!marks[i]) continue;
                suite::reind_stdz(a == 1, left(alltrim(files[i]), 12));
                if (tk::przerwanie()) {
                    interrupted = true;
                    break;
                }
            }
            if (memvar::num("p_query") > 2)
                tk::kom3(Value(std::string("Operacja zostal`a ") +
                               (interrupted ? "przerwana !" : "zakon`czona !")),
                         0, 0, 3);
        }
    }
    return true;
}

namespace {

const expr::Registrar reg_usun_stdz("USUN_STDZ", [](expr::Args&) { return Value(usun_stdz()); });
const expr::Registrar reg_rein_stdz("_REIN_STDZ", [](expr::Args&) { return Value(_rein_stdz()); });

}  // namespace

}  // namespace stock
