// The archive of earlier versions of changed data (table ARCHDANE of the enterprise's folder).
//
// When a customer (or a branch, or the enterprise) is changed, the record as it stood before is
// kept under its table name and key with the day of the change (data_do) and the time. The
// version kept with the day D was valid on the days before D; the data valid on a day are
// therefore those of the first version kept with a later day, or the record as it stands when
// there is none. A version is kept as one memo text: for each item its name, its type letter
// and its value, the three parts separated by the unit separator (31) and the items by the
// record separator (30).
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/table_visit.h"

namespace platform::suite::customers {

namespace {

constexpr char kUnit = 31;
constexpr char kRecord = 30;
constexpr const char* kArchive = "ARCHDANE";

std::string encode_value(const Value& v, char& type) {
    type = v.valtype();
    switch (type) {
        case 'N': {
            return printf_number(v.num(), 'g', 15);
        }
        case 'D':
            return dtos(v.date());
        case 'L':
            return v.log() ? "T" : "F";
        case 'C':
        case 'M':
            return v.str();
        default:
            type = 'U';
            return {};
    }
}

Value decode_value(char type, const std::string& s) {
    switch (type) {
        case 'N':
            return Value(val(s));
        case 'D':
            return Value(platform::stod(std::string_view(s)));
        case 'L':
            return Value(s == "T");
        case 'M':
            return Value::memo(s);
        case 'C':
            return Value(s);
        default:
            return Value();
    }
}

std::string encode(const Value& rec) {
    std::string out;
    for (const Value& item : rec.arr()) {
        if (!item.is_array() || item.arr().size() < 2 || !item.at(1).is_char()) continue;
        char type = 'U';
        const std::string text = encode_value(item.at(2), type);
        out += item.at(1).str();
        out += kUnit;
        out += type;
        out += kUnit;
        out += text;
        out += kRecord;
    }
    return out;
}

Value decode(const std::string& text) {
    Value rec = Value::array();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(kRecord, start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        const size_t a = item.find(kUnit);
        const size_t b = a == std::string::npos ? a : item.find(kUnit, a + 1);
        if (b != std::string::npos && b == a + 2)
            rec.arr().push_back(Value::array(
                {Value(item.substr(0, a)), decode_value(item[a + 1], item.substr(b + 1))}));
        start = end + 1;
    }
    return rec;
}

// The archive key of the current record of a table.
std::string record_key(db::WorkArea& w, const std::string& table) {
    if (table == "KONTRAHE") return db::field_text(w, "przeds") + db::field_text(w, "kontrahent");
    if (table == "ZAKLAD") return db::field_text(w, "przeds") + db::field_text(w, "zaklad");
    return db::field_text(w, "przeds");
}

// The data set of a branch names its accounts by slot: "BANK" the account konto and "BANK1" to
// "BANK5" the accounts konto1 to konto5; the bank's name is the item "NAZWA_BANK".
Value as_data_set(const std::string& table, Value rec) {
    if (table != "ZAKLAD") return rec;
    Value out = Value::array();
    std::vector<std::pair<std::string, Value>> accounts;
    for (const Value& item : rec.arr()) {
        if (!item.is_array() || item.arr().size() < 2) continue;
        const std::string name = upper_ascii(item.at(1).as_str());
        if (name == "BANK") {
            out.arr().push_back(Value::array({Value("NAZWA_BANK"), item.at(2)}));
            continue;
        }
        out.arr().push_back(item);
        if (name == "KONTO") accounts.emplace_back("BANK", item.at(2));
        if (name.size() == 6 && name.compare(0, 5, "KONTO") == 0 && name[5] >= '1' &&
            name[5] <= '5')
            accounts.emplace_back("BANK" + name.substr(5), item.at(2));
    }
    for (auto& [name, value] : accounts) out.arr().push_back(Value::array({Value(name), value}));
    return out;
}

Date default_day(const std::string& table) {
    const char* var = table == "KONTRAHE" ? "_data_kont" : table == "ZAKLAD" ? "_data_zakl" : "";
    if (*var)
        if (const Value* v = memvar::find(var); v && v->is_date() && !v->date().empty())
            return v->date();
    return today();
}

}  // namespace

bool sa_zmiany(const Value& copy, const Value& edited) {
    if (!copy.is_array() || !edited.is_array()) return copy.is_array() != edited.is_array();
    if (copy.arr().size() != edited.arr().size()) return true;
    for (size_t i = 0; i < copy.arr().size(); ++i) {
        const Value& a = copy.arr()[i];
        const Value& b = edited.arr()[i];
        if (a.is_array() && b.is_array()) {
            if (sa_zmiany(a, b)) return true;
            continue;
        }
        if (a.valtype() != b.valtype()) return true;
        char ta = 'U', tb = 'U';
        if (encode_value(a, ta) != encode_value(b, tb)) return true;
    }
    return false;
}

bool zmiany2bazy(const Value& rec, std::string_view table, std::string_view key,
                 const Value& prev) {
    if (!rec.is_array()) return false;
    db::WorkArea* target = db::areas().find(table);
    if (!target || target->eof()) return false;
    if (prev.is_array()) {
        TableVisit arch(kArchive);
        db::WorkArea* w = arch.get();
        if (!w) return false;
        // The archive record is made whole in memory (its memo too) and appended in one write:
        // a station killed meanwhile leaves no blank or half-filled record standing.
        db::NewRecord r(w->table());
        r.put("tabela", Value(upper_ascii(alltrim(table))));
        r.put("klucz", Value(std::string(key)));
        r.put("data_do", Value(today()));
        r.put("czas", Value(time_hhmmss()));
        r.put("dane", Value::memo(encode(prev)));
        db::AreaGuard selected(w->number());
        if (!db::_appe_image(r.image(), false)) return false;
        w->table().flush_record();
        db::_db_unlock(1);
    }
    db::AreaGuard g(target->number());
    return db::write_rekord(rec);
}

Value dane_arch(std::string_view table_name, const Value& data) {
    const std::string table = upper_ascii(alltrim(table_name));
    db::WorkArea* w = db::areas().find(table);
    if (!w || w->eof()) return Value::array();
    const Date day = data.is_date() && !data.date().empty() ? data.date() : default_day(table);
    const std::string key = record_key(*w, table);
    Value current;
    {
        db::AreaGuard g(w->number());
        current = db::read_rekord();
    }
    TableVisit arch(kArchive);
    db::WorkArea* a = arch.get();
    if (!a) return as_data_set(table, current);
    db::KeepArea keep(a, db::KeepArea::kOrderRecord);
    a->set_order(1);
    const std::string prefix = padr(table, 10) + padr(key, 20);
    Value result = current;
    a->seek(Value(prefix + dtos(Date{day.jd + 1})), true);
    if (!a->eof() && db::field_text(*a, "tabela") + db::field_text(*a, "klucz") == prefix)
        result = decode(db::field_text(*a, "dane"));
    return as_data_set(table, result);
}

namespace {

const expr::Registrar reg_sa_zmiany("SA_ZMIANY", [](expr::Args& a) -> Value {
    return Value(sa_zmiany(a[0], a[1]));
});
const expr::Registrar reg_zmiany2bazy("ZMIANY2BAZY", [](expr::Args& a) -> Value {
    return Value(zmiany2bazy(a[0], a[1].as_str(), a[2].as_str(), a[3]));
});
const expr::Registrar reg_dane_arch("DANE_ARCH", [](expr::Args& a) -> Value {
    return dane_arch(a[0].as_str(), a[1]);
});

}  // namespace

}  // namespace platform::suite::customers
