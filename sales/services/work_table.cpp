// The work table of the edited document (TYMCZAS): created afresh per document, private to the
// process (its name carries the process name, it is opened exclusively) and removed whenever
// the editor ends. Files that a killed process could not remove are cleared by the next
// process that starts or creates its own table: their process name is held by no live process.
#include <cstdlib>
#include <mutex>

#include "platform/core/memvar.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/order_hooks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/dead_process_files.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/schema.h"
#include "platform/suite/work_table.h"
#include "platform/toolkit/messages.h"
#include "sales/services/services.h"

using namespace platform;

namespace sales {

namespace {

constexpr char kLetter = 't';

bool flag(const Value& v) {
    return v.is_log() && v.log();
}

std::string work_folder() {
    const std::string& f = db::przeds_path();
    return f.empty() ? std::string(".") : f;
}

// Every file of a work table base: the table, its memo and its compound index.
void erase_files(const std::string& base) {
    fs::ferase(base + ".dbf");
    fs::ferase(base + ".dbt");
    fs::ferase(base + std::string(db::kIndexExtension));
}

// The table's tags in the order the flags ask, each with its key and condition as stored.
std::vector<const suite::TagDef*> wanted_tags(const suite::TableSchema& s, bool inwentar, bool kasa,
                                              bool inw_ilosc, bool powiaz) {
    std::vector<const suite::TagDef*> out;
    for (const suite::TagDef& t : s.tags) {
        const std::string& w = t.made_when;
        if (w.empty() || (w == "czy_inwentar" && inwentar) ||
            (w == "czy_inwentar .AND. lInwIlosc" && inwentar && inw_ilosc) ||
            (w == "czy_kasa" && !inwentar && kasa) ||
            (w == "czy_powiaz" && !inwentar && !kasa && powiaz))
            out.push_back(&t);
    }
    return out;
}

// On a normal end of the run the process's own table goes too (its files only: the work areas
// may be gone by then).
void remove_own_at_exit() {
    if (fs::claimed_process_name().empty()) return;
    erase_files(tymczas_base());
}

void register_exit_cleanup() {
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(remove_own_at_exit); });
}

}  // namespace

std::string tymczas_base() {
    return work_folder() + "/" + fs::nazwa_procesu() + kLetter;
}

int usun_martwe_tymczas() {
    return static_cast<int>(
        fs::remove_dead_process_files(work_folder(), kLetter, {"dbf", "dbt", "cdx"}).size());
}

bool tymczas_innych() {
    return !fs::live_process_files(work_folder(), kLetter, {"dbf"}).empty();
}

void zamknij_tymczas() {
    std::string base;
    if (db::WorkArea* t = db::areas().find("tymczas")) {
        const std::string path = t->table().path();
        base = path.size() > 4 ? path.substr(0, path.size() - 4) : path;
        db::areas().close(t->number());
    }
    if (base.empty() && !fs::claimed_process_name().empty()) base = tymczas_base();
    if (!base.empty()) erase_files(base);
}

TymczasScope::~TymczasScope() {
    try {
        zamknij_tymczas();
    } catch (...) {  // never let the cleanup of a failing editor throw again
    }
}

bool przep_tymczas(const Value& czy_inwentar, const Value& nazwa_bazy, const Value& czy_kasa,
                   const Value& lInwIlosc, const Value& czy_powiaz) {
    const int selected = db::areas().current_area();
    memvar::PrivateScope scope;
    Value& file_error = scope.declare("_file_error", Value(0));
    const bool inwentar = flag(czy_inwentar), kasa = flag(czy_kasa), inw_ilosc = flag(lInwIlosc),
               powiaz = flag(czy_powiaz);
    usun_martwe_tymczas();
    register_exit_cleanup();
    const std::string base = nazwa_bazy.is_char() && !nazwa_bazy.str().empty()
                                 ? (nazwa_bazy.str().find('/') == std::string::npos
                                        ? work_folder() + "/" + nazwa_bazy.str()
                                        : nazwa_bazy.str())
                                 : tymczas_base();
    const suite::TableSchema* schema = suite::find_schema("TYMCZAS");
    // A table still open under the alias (the previous document of this process) is replaced.
    if (db::WorkArea* old = db::areas().find("tymczas")) db::areas().close(old->number());
    const std::vector<const suite::TagDef*> tags =
        wanted_tags(*schema, inwentar, kasa, inw_ilosc, powiaz);
    const suite::WorkTable made = suite::make_work_table(*schema, base, "tymczas", &tags);
    if (made.step == suite::WorkTableStep::not_opened)
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
    if (made.step == suite::WorkTableStep::made) return true;
    file_error = Value(1);
    erase_files(base);
    db::areas().select_area(selected);
    return false;
}

}  // namespace sales
