#include "platform/suite/vat_rates.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/core/events.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/data_env.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/enterprises.h"
#include "platform/toolkit/table_messages.h"

namespace platform::suite {

namespace {

struct RateTable {
    int kind = 0;
    std::string country;
    std::vector<VatRate> rates;
};

RateTable& table() {
    static RateTable* t = new RateTable;
    return *t;
}

// The position (0-based) of a key, -1 when absent.
int index_of(const Value& key) {
    const auto& r = table().rates;
    if (key.is_num()) {
        double d = key.num();
        if (d >= 1 && d <= static_cast<double>(r.size()) && d == std::floor(d))
            return static_cast<int>(d) - 1;
        return -1;
    }
    if (!key.is_char()) return -1;
    const std::string& s = key.str();
    for (size_t i = 0; i < r.size(); ++i)
        if (r[i].symbol == s) return static_cast<int>(i);
    return -1;
}

bool is_all(const Value& key) {
    return key.is_char() && upper_ascii(alltrim(key.str())) == "ALL";
}

Value amount(double d) {
    return Value(e_round(d, 2), 15, 2);
}

void set_col(VatRate& r, int col, double v) {
    if (col == 1) {
        r.net = v;
        r.gross = r.net + r.vat;
    } else if (col == 2) {
        r.vat = v;
        r.gross = r.net + r.vat;
    } else if (v == 0) {
        r.net = r.vat = r.gross = 0;
    } else {
        r.gross = v;
    }
}

double get_col(const VatRate& r, int col) {
    return col == 1 ? r.net : col == 2 ? r.vat : r.gross;
}

std::string norm_country(std::string c) {
    c = upper_ascii(alltrim(c));
    return c;
}

}  // namespace

std::vector<VatRateRow> standard_vat_rates() {
    std::vector<VatRateRow> out;
    struct R {
        const char* s;
        double p;
        const char* opis;
    };
    const R home[] = {
        {"S", 23, "23%"}, {"T", 8, "8%"}, {"O", 5, "5%"},
        {"E", 0, "0%"},   {"B", 0, "zw"}, {"K", 0, "np"},
    };
    for (int kind = 1; kind <= 2; ++kind) {
        int pos = 0;
        for (const R& r : home) out.push_back({kind, "", ++pos, r.s, r.p, r.opis, true});
    }
    return out;
}

namespace {

// The rates of a kind (kind 1's when the kind has none) and country among the rows, in their
// positions: ordered by the rows' position numbers, one rate a symbol.
std::vector<VatRate> select_rates(const std::vector<VatRateRow>& rows, int kind,
                                  const std::string& want) {
    auto pick = [&](int k) {
        std::vector<VatRateRow> sel;
        for (const VatRateRow& r : rows)
            if (r.rodzaj == k && norm_country(r.kraj) == want && r.symbol.size() == 1)
                sel.push_back(r);
        std::stable_sort(sel.begin(), sel.end(), [](const VatRateRow& a, const VatRateRow& b) {
            return a.pozycja < b.pozycja;
        });
        return sel;
    };
    std::vector<VatRateRow> sel = pick(kind);
    if (sel.empty() && kind != 1) sel = pick(1);
    std::vector<VatRate> out;
    for (const VatRateRow& r : sel) {
        bool dup = false;
        for (const VatRate& x : out) dup = dup || x.symbol == r.symbol;
        if (dup) continue;  // a symbol names one rate
        VatRate v;
        v.symbol = r.symbol;
        v.procent = r.procent;
        v.opis = rtrim(r.opis);
        v.active = r.aktywna;
        out.push_back(std::move(v));
    }
    return out;
}

// The rows of VATRATES; false when the configuration folder has no such table.
bool read_rows(std::vector<VatRateRow>& rows) {
    return for_each_config_record("VATRATES", [&](const RecordView& r) {
        VatRateRow x;
        x.rodzaj = static_cast<int>(r.number("rodzaj"));
        x.kraj = r.text("kraj");
        x.pozycja = static_cast<int>(r.number("pozycja"));
        x.symbol = r.get("symbol").as_str();
        x.procent = r.number("procent");
        x.opis = r.text("opis");
        x.aktywna = r.logical("aktywna");
        rows.push_back(std::move(x));
        return true;
    });
}

}  // namespace

bool load_vat_rates(const std::vector<VatRateRow>& rows, int kind, const std::string& country) {
    const std::string want = norm_country(country);
    std::vector<VatRate> sel = select_rates(rows, kind, want);
    if (sel.empty()) return false;
    RateTable t;
    t.kind = kind;
    t.country = want;
    t.rates = std::move(sel);
    table() = std::move(t);
    return true;
}

std::vector<VatRate> country_vat_rates(int kind, const std::string& country) {
    std::vector<VatRateRow> rows;
    if (!read_rows(rows)) return {};
    return select_rates(rows, kind, norm_country(country));
}

namespace {

std::string& failure() {
    static auto* f = new std::string;
    return *f;
}

}  // namespace

const std::string& vat_rates_failure() {
    return failure();
}

bool ini_stawki(int kind, const std::string& country, int* old_kind) {
    int before = table().kind;
    std::vector<VatRateRow> rows;
    bool have_table = false;
    failure().clear();
    try {
        have_table = read_rows(rows);
    } catch (const RuntimeError& e) {
        report_event(1210, std::string("Stawki VAT: ") + e.what());
        failure() = tk::failure_text(e);
        return false;
    }
    if (!have_table) {
        report_event(1210, "Brak tabeli stawek VAT VATRATES");
        failure() = "Brak pliku VATRATES.DBF w katalogu konfiguracji.";
        return false;
    }
    if (!load_vat_rates(rows, kind, country)) {
        failure() = "Brak stawek VAT rodzaju " + std::to_string(kind) +
                    (country.empty() ? std::string() : " kraju " + country) +
                    " w pliku VATRATES.DBF.";
        report_event(1210, failure());
        return false;
    }
    if (old_kind) *old_kind = before;
    return true;
}

int current_vat_kind() {
    return table().kind;
}
std::string osskraj() {
    return table().country;
}
int lstawek() {
    return static_cast<int>(table().rates.size());
}

int liczbaaktptu() {
    int n = 0;
    for (const VatRate& r : table().rates) n += r.active ? 1 : 0;
    return n;
}

std::string getsymbptu(int pos) {
    const auto& r = table().rates;
    if (pos < 1 || pos > static_cast<int>(r.size())) return {};
    return r[static_cast<size_t>(pos - 1)].symbol;
}

int getpozptu(const Value& key) {
    return index_of(key) + 1;
}

double getprocptu(const Value& key) {
    int i = index_of(key);
    return i < 0 ? 0 : table().rates[static_cast<size_t>(i)].procent;
}

double stbr(const Value& key, bool exact) {
    int i = index_of(key);
    if (i < 0) return 0;
    double p = table().rates[static_cast<size_t>(i)].procent;
    if (p <= -100) return 0;
    double share = p * 100.0 / (100.0 + p);
    return exact ? share : e_round(share, 2);
}

std::string getopsptu(const Value& key) {
    int i = index_of(key);
    return i < 0 ? std::string() : table().rates[static_cast<size_t>(i)].opis;
}

std::optional<double> getsetptu_get(const Value& key, int col) {
    if (col < 1 || col > 3) return std::nullopt;
    if (is_all(key)) {
        double s = 0;
        for (const VatRate& r : table().rates) s += get_col(r, col);
        return e_round(s, 2);
    }
    int i = index_of(key);
    if (i < 0) return std::nullopt;
    return get_col(table().rates[static_cast<size_t>(i)], col);
}

bool getsetptu_set(const Value& key, int col, double value) {
    if (col < 1 || col > 3) return false;
    if (is_all(key)) {
        for (VatRate& r : table().rates) set_col(r, col, value);
        return true;
    }
    int i = index_of(key);
    if (i < 0) return false;
    set_col(table().rates[static_cast<size_t>(i)], col, value);
    return true;
}

bool addptu(const Value& key, double net, double vat, Value* array) {
    int i = index_of(key);
    if (i < 0) return false;
    if (!array) {
        VatRate& r = table().rates[static_cast<size_t>(i)];
        r.net = e_round(r.net + net, 2);
        r.vat = e_round(r.vat + vat, 2);
        r.gross = e_round(r.net + r.vat, 2);
        return true;
    }
    if (!array->is_array()) *array = Value::array();
    Array& a = array->arr();
    while (a.size() <= static_cast<size_t>(i)) a.push_back(Value::array({amount(0), amount(0)}));
    Value& row = a[static_cast<size_t>(i)];
    if (!row.is_array()) row = Value::array({amount(0), amount(0)});
    Array& ra = row.arr();
    while (ra.size() < 2) ra.push_back(amount(0));
    ra[0] = amount(ra[0].as_num() + net);
    ra[1] = amount(ra[1].as_num() + vat);
    return true;
}

Value allnettovat_get() {
    Array out;
    for (const VatRate& r : table().rates)
        out.push_back(Value::array({amount(r.net), amount(r.vat)}));
    return Value::array(std::move(out));
}

void allnettovat_set(const Value& array) {
    auto& rates = table().rates;
    for (size_t i = 0; i < rates.size(); ++i) {
        double net = 0, vat = 0;
        if (array.is_array() && i < array.arr().size() && array.arr()[i].is_array()) {
            const Array& row = array.arr()[i].arr();
            if (!row.empty()) net = row[0].as_num();
            if (row.size() > 1) vat = row[1].as_num();
        }
        rates[i].net = net;
        rates[i].vat = vat;
        rates[i].gross = e_round(net + vat, 2);
    }
}

int niezerptu() {
    int n = 0;
    for (const VatRate& r : table().rates) n += (r.net != 0 || r.vat != 0 || r.gross != 0) ? 1 : 0;
    return n;
}

const std::vector<VatRate>& vat_rates() {
    return table().rates;
}

namespace {

using expr::Args;
using expr::Registrar;

const Registrar reg_ini_stawki("INI_STAWKI", [](Args& a) -> Value {
    int kind = static_cast<int>(a[0].as_num(1));
    int old = 0;
    bool ok = ini_stawki(kind, a[6].as_str(), &old);
    if (ok && a.by_ref(3)) a[3] = Value(old);
    return Value(ok);
});
const Registrar reg_lstawek("LSTAWEK", [](Args&) -> Value { return Value(lstawek()); });
const Registrar reg_liczbaaktptu("LICZBAAKTPTU",
                                 [](Args&) -> Value { return Value(liczbaaktptu()); });
const Registrar reg_osskraj("OSSKRAJ", [](Args&) -> Value { return Value(osskraj()); });
const Registrar reg_getsymbptu("GETSYMBPTU", [](Args& a) -> Value {
    return Value(getsymbptu(static_cast<int>(a[0].as_num())));
});
const Registrar reg_getpozptu("GETPOZPTU", [](Args& a) -> Value { return Value(getpozptu(a[0])); });
const Registrar reg_getprocptu("GETPROCPTU",
                               [](Args& a) -> Value { return Value(getprocptu(a[0]), 6, 2); });
const Registrar reg_stbr("STBR", [](Args& a) -> Value {
    return Value(stbr(a[0], a[1].as_log(true)), 12, 6);
});
const Registrar reg_getopsptu("GETOPSPTU", [](Args& a) -> Value { return Value(getopsptu(a[0])); });
const Registrar reg_getsetptu("GETSETPTU", [](Args& a) -> Value {
    int col = static_cast<int>(a[1].as_num());
    if (a.size() > 2 && a[2].is_num()) return Value(getsetptu_set(a[0], col, a[2].num()));
    std::optional<double> v = getsetptu_get(a[0], col);
    return amount(v.value_or(0));
});
const Registrar reg_addptu("ADDPTU", [](Args& a) -> Value {
    Value* arr = a.size() > 3 && !a[3].is_nil() ? &a[3] : nullptr;
    return Value(addptu(a[0], a[1].as_num(), a[2].as_num(), arr));
});
const Registrar reg_allnettovat("ALLNETTOVAT", [](Args& a) -> Value {
    if (a.size() > 1 && a[1].is_array()) {
        allnettovat_set(a[1]);
        return a[1];
    }
    return allnettovat_get();
});
const Registrar reg_niezerptu("NIEZERPTU", [](Args&) -> Value { return Value(niezerptu()); });

// Marks deleted the live rows of a reference in a table of register amounts (its order 1 runs
// by enterprise + branch + reference); false when a row cannot be locked.
bool drop_rows(db::WorkArea& w, const std::string& key) {
    int fp = w.field_index("przeds"), fz = w.field_index("zaklad"), fo = w.field_index("odnosnik");
    if (fp < 0 || fz < 0 || fo < 0) return false;
    if (!w.seek(Value(key))) return true;
    while (!w.eof() && w.get(fp).as_str() + w.get(fz).as_str() + w.get(fo).as_str() == key) {
        if (!w.table().deleted()) {
            if (!db::_rec_lock()) return false;
            w.delete_record();
            db::_db_unlock(1);
        }
        w.skip(1);
    }
    return true;
}

// Appends one row of a register amounts table; the row's fields are given by name (names the
// table lacks are passed over, so an older table without the rate column still takes its row).
// The row is made whole in memory and appended in one write: a station killed meanwhile leaves
// no blank row standing in the table.
bool append_row(db::WorkArea& w, const std::vector<std::pair<const char*, Value>>& fields) {
    db::NewRecord row(w.table());
    for (const auto& [name, value] : fields)
        if (int i = w.field_index(name); i >= 0) row.put(i, value);
    if (!db::_appe_image(row.image())) return false;
    db::_db_unlock(0);
    return true;
}

// Net and VAT of row n (1-based) of a rate-sum array; 0 for a missing row.
std::pair<double, double> sums_of(const Value& table, size_t n) {
    if (!table.is_array() || n > table.arr().size()) return {0, 0};
    const Value& row = table.arr()[n - 1];
    if (!row.is_array() || row.arr().size() < 2) return {0, 0};
    return {row.arr()[0].as_num(), row.arr()[1].as_num()};
}

// The OSS amounts of the entry: one row per rate of the country's table that holds a sum, with
// the name and quantity the OSS array keeps for that rate.
bool oss_rows(const std::string& key, const std::string& odnosnik, const Value& aOSS) {
    db::WorkArea* w = db::areas().find("oss_vat");
    if (!w) return false;
    Value saved;
    db::zap_obszar(saved, "oss_vat", 1);
    bool ok = drop_rows(*w, key);
    std::string kraj = memvar::text("os_panstwo");
    if (alltrim(kraj).empty()) kraj = osskraj();
    const auto& rates = table().rates;
    for (size_t i = 0; ok && i < rates.size(); ++i) {
        if (rates[i].net == 0 && rates[i].vat == 0) continue;
        Value opis(""), ilosc(0.0);
        if (i < aOSS.arr().size() && aOSS.arr()[i].is_array()) {
            const Array& pair = aOSS.arr()[i].arr();
            if (!pair.empty() && pair[0].is_char()) opis = pair[0];
            if (pair.size() > 1 && pair[1].is_num()) ilosc = Value(pair[1].num(), 15, 3);
        }
        ok = append_row(*w, {{"przeds", Value(przeds())},
                             {"zaklad", Value(zaklad())},
                             {"odnosnik", Value(odnosnik)},
                             {"id_stawki", Value(static_cast<double>(i + 1), 3, 0)},
                             {"kraj", Value(kraj)},
                             {"netto", amount(rates[i].net)},
                             {"vat", amount(rates[i].vat)},
                             {"opis", opis},
                             {"ilosc", ilosc}});
    }
    db::odtw_obszar(saved);
    return ok;
}

}  // namespace

// ARRAY2VAT([aOSS]): the current entry of the VAT register (alias "vat") takes the net and VAT
// sums of rate positions 1-10 into its fields netto1..netto10 and vat1..vat10. Given the OSS
// array of a one-stop-shop document, the entry's OSS amounts are recorded too (alias
// "oss_vat"): its earlier rows are marked deleted and one row is written per rate that holds a
// sum, with the rate's position, the country, and the name and quantity of the array's element
// of that position.
bool array2vat(const Value& oss) {
    expr::DataEnvironment* env = expr::data_environment();
    if (!env) return false;
    int area = env->area_of_alias("vat");
    if (area == 0) return false;
    const auto& rates = table().rates;
    for (size_t i = 0; i < 10; ++i) {
        int fn = env->field_index(area, "netto" + std::to_string(i + 1));
        int fv = env->field_index(area, "vat" + std::to_string(i + 1));
        double net = i < rates.size() ? rates[i].net : 0;
        double vat = i < rates.size() ? rates[i].vat : 0;
        if (fn >= 0) env->field_put(area, fn, amount(net));
        if (fv >= 0) env->field_put(area, fv, amount(vat));
    }
    if (!oss.is_array()) return true;
    int fo = env->field_index(area, "odnosnik");
    const std::string odnosnik = fo < 0 ? std::string() : env->field_get(area, fo).as_str();
    return oss_rows(branch_key() + padr(odnosnik, 6), odnosnik, oss);
}

// ARRAY2WAL(cRef, aCurrencyTable): the currency amounts of the document with that reference
// in the VAT register's currency table (alias "vat_wal"): its rows of the reference are
// marked deleted, and one row is written per rate of the array that holds a sum, with the
// rate's position, the document's currency (_waluta), its rate (_wart_kursu) and the rate's net
// and VAT in the currency.
bool array2wal(const std::string& odnosnik, const Value& sums) {
    db::WorkArea* w = db::areas().find("vat_wal");
    if (!w) return false;
    const std::string ref = padr(odnosnik, 6);
    Value saved;
    db::zap_obszar(saved, "vat_wal", 1);
    bool ok = drop_rows(*w, branch_key() + ref);
    const size_t n = sums.is_array() ? sums.arr().size() : 0;
    const Value* kurs = memvar::find("_wart_kursu");
    for (size_t i = 1; ok && i <= n; ++i) {
        auto [net, vat] = sums_of(sums, i);
        if (net == 0 && vat == 0) continue;
        ok = append_row(*w, {{"przeds", Value(przeds())},
                             {"zaklad", Value(zaklad())},
                             {"odnosnik", Value(ref)},
                             {"waluta", Value(memvar::text("_waluta"))},
                             {"id_stawki", Value(static_cast<double>(i), 3, 0)},
                             {"kurs", Value(kurs && kurs->is_num() ? kurs->num() : 1.0, 12, 6)},
                             {"netto", amount(net)},
                             {"vat", amount(vat)}});
    }
    db::odtw_obszar(saved);
    return ok;
}

namespace {

const expr::Registrar reg_array2vat("ARRAY2VAT", [](expr::Args& a) -> Value {
    return Value(array2vat(a.size() > 0 ? a[0] : Value()));
});
const expr::Registrar reg_array2wal("ARRAY2WAL", [](expr::Args& a) -> Value {
    return Value(array2wal(a[0].as_str(), a[1]));
});

}  // namespace

}  // namespace platform::suite
