// ARCH_DAT_K / ARCH_DAT_Z: which day's customer or branch data a document refers to, chosen
// among the versions kept in the archive of earlier versions (ARCHDANE). A version kept with
// the day D was valid on the days before D, so choosing it ties the document to the day D - 1.
#include "platform/suite/archive_dates.h"

#include <vector>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/table_visit.h"
#include "platform/toolkit/messages.h"

namespace platform::suite {

namespace {

constexpr int kTableWidth = 10;
constexpr int kKeyWidth = 20;

// The days (D - 1) on which the archived versions of a record were last valid, latest first.
std::vector<Date> version_days(const std::string& table, const std::string& key) {
    std::vector<Date> days;
    TableVisit arch("ARCHDANE");
    db::WorkArea* a = arch.get();
    if (!a) return days;
    db::KeepArea keep(a, db::KeepArea::kOrderRecord);
    a->set_order(1);
    const std::string prefix = padr(table, kTableWidth) + padr(key, kKeyWidth);
    for (a->seek(Value(prefix), true);
         !a->eof() && db::field_text(*a, "tabela") + db::field_text(*a, "klucz") == prefix;
         a->skip(1)) {
        const Value d = db::field_value(*a, "data_do");
        if (!d.is_date() || d.date().empty()) continue;
        const Date last{d.date().jd - 1};
        if (days.empty() || days.front().jd != last.jd) days.insert(days.begin(), last);
    }
    return days;
}

Value choose(const char* what, const std::string& table, const std::string& key, const Value& data,
             Value& day, const Value& zm) {
    const std::vector<Date> days = version_days(table, key);
    if (days.empty()) {
        tk::kom3(Value(std::string("Brak danych archiwalnych ") + what + " !"), 0, 0, 3);
        return zm;
    }
    const bool follows = zm.is_log() && zm.log();
    std::vector<std::string> rows;
    rows.push_back(" Dane na dzien` dokumentu" +
                   (data.is_date() ? " (" + dtoc(data.date()) + ")" : std::string()) + " ");
    tk::MenuOptions o;
    o.title = std::string("Dane archiwalne ") + what;
    o.current = 1;
    for (size_t i = 0; i < days.size(); ++i) {
        rows.push_back(" Dane aktualne do " + dtoc(days[i]) + " ");
        if (!follows && day.is_date() && day.date().jd <= days[i].jd)
            o.current = static_cast<int>(i) + 2;
    }
    const int k = tk::menu(rows, o);
    if (k == 0) return zm;
    if (k == 1) {
        day = data;
        return Value(true);
    }
    day = Value(days[static_cast<size_t>(k - 2)]);
    return Value(false);
}

}  // namespace

Value arch_dat_k(const Value& kontrahent, const Value& data, Value& data_kont, const Value& zm) {
    if (alltrim(kontrahent.as_str()).empty()) {
        tk::kom3(Value("Nie wybrano kontrahenta !"), 0, 0, 3);
        return zm;
    }
    return choose("kontrahenta", "KONTRAHE", przeds() + kontrahent.as_str(), data, data_kont, zm);
}

Value arch_dat_z(const Value& data, Value& data_zakl, const Value& zm) {
    return choose("zakl`adu", "ZAKLAD", przeds() + zaklad(), data, data_zakl, zm);
}

namespace {

const expr::Registrar reg_arch_dat_k("ARCH_DAT_K", [](expr::Args& a) {
    Value day = a[2];
    Value r = arch_dat_k(a[0], a[1], day, a[3]);
    if (a.by_ref(2)) a[2] = day;
    return r;
});
const expr::Registrar reg_arch_dat_z("ARCH_DAT_Z", [](expr::Args& a) {
    Value day = a[1];
    Value r = arch_dat_z(a[0], day, a[2]);
    if (a.by_ref(1)) a[1] = day;
    return r;
});

}  // namespace
}  // namespace platform::suite
