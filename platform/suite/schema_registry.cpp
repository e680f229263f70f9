#include <charconv>
#include <cctype>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/core/numfmt.h"
#include "platform/suite/schema.h"
#include "platform/suite/schema_build.h"

namespace platform::suite {

namespace {

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

struct Registry {
    detail::Tables tables;
    std::vector<const TableSchema*> list;
};

const Registry& registry() {
    static const std::unique_ptr<Registry> reg = [] {
        auto r = std::make_unique<Registry>();
        detail::add_suite_tables(r->tables);
        detail::add_stock_tables(r->tables);  // before the documents: TRANMAG copies STAN_MAG
        detail::add_document_tables(r->tables);
        detail::add_customer_and_price_tables(r->tables);
        detail::add_ledger_tables(r->tables);
        detail::add_device_tables(r->tables);
        detail::add_exchange_tables(r->tables);
        detail::add_work_tables(r->tables);
        detail::add_jpk_tables(r->tables);
        r->list.reserve(r->tables.size());
        for (const auto& t : r->tables) r->list.push_back(&t);
        return r;
    }();
    return *reg;
}

}  // namespace

const FieldDef* TableSchema::field(std::string_view field_name) const {
    int i = field_index(field_name);
    return i < 0 ? nullptr : &fields[static_cast<size_t>(i)];
}

int TableSchema::field_index(std::string_view field_name) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (same_name(fields[i].name, field_name)) return static_cast<int>(i);
    return -1;
}

int TableSchema::record_length() const {
    int n = 1;  // deletion flag
    for (const auto& f : fields) n += f.len;
    return n;
}

const TableSchema* find_schema(std::string_view name) {
    return find_schema(name, {});
}

const TableSchema* find_schema(std::string_view name, std::string_view variant) {
    for (const TableSchema* t : registry().list)
        if (same_name(t->name, name) && same_name(t->variant, variant)) return t;
    return nullptr;
}

const std::vector<const TableSchema*>& all_schemas() {
    return registry().list;
}

std::string_view startup_open_set_list() {
    return "FORMAT_N | FORMAT_P | NAGLOWEK | POZYCJE | POZYDOD |  STAN_MAG | MATERDOD | KODYKRES | "
           "OPAKOW | JM | DOKUMENT | ID_MAGAZ | POZ_FAKT | POZ_FA1";
}

std::string_view startup_open_set_modes() {
    return "SSSSSSSSSSSSSS";
}

const std::vector<std::string>& startup_tables() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        std::string_view s = startup_open_set_list();
        while (true) {
            size_t bar = s.find('|');
            v.emplace_back(trim(s.substr(0, bar)));
            if (bar == std::string_view::npos) break;
            s.remove_prefix(bar + 1);
        }
        return v;
    }();
    return names;
}

namespace detail {

std::vector<FieldDef> fields(std::string_view field_list) {
    std::vector<FieldDef> out;
    while (!trim(field_list).empty()) {
        size_t comma = field_list.find(',');
        std::string_view item = trim(field_list.substr(0, comma));
        field_list =
            comma == std::string_view::npos ? std::string_view{} : field_list.substr(comma + 1);
        size_t sp = item.find(' ');
        if (sp == std::string_view::npos)
            throw std::logic_error("field without a type: " + std::string(item));
        FieldDef f{std::string(trim(item.substr(0, sp))), 0, 0, 0};
        std::string_view t = trim(item.substr(sp + 1));
        if (t.empty()) throw std::logic_error("field without a type: " + std::string(item));
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
        std::string rest(t.substr(1));
        switch (f.type) {
            case 'L':
                f.len = 1;
                break;
            case 'D':
                f.len = 8;
                break;
            case 'M':
                f.len = 10;
                break;
            case 'C':
            case 'N': {
                // "<length>[.<decimals>]"
                int len = 0, dec = 0;
                const char* b = rest.data();
                const char* e = b + rest.size();
                while (b < e && (*b == ' ' || *b == '\t')) ++b;
                auto r = std::from_chars(b, e, len);
                if (r.ec != std::errc()) throw std::logic_error("field without a length: " + f.name);
                if (r.ptr < e && *r.ptr == '.' && std::from_chars(r.ptr + 1, e, dec).ec != std::errc())
                    dec = 0;
                f.len = len;
                f.dec = dec;
                break;
            }
            default:
                throw std::logic_error("unknown field type: " + std::string(item));
        }
        if (f.type != 'C' && f.type != 'N' && !rest.empty())
            throw std::logic_error("length given for a fixed-size field: " + f.name);
        out.push_back(std::move(f));
    }
    return out;
}

TagDef tag(std::string name, std::string key, std::string for_cond) {
    TagDef t;
    t.name = std::move(name);
    t.key = std::move(key);
    t.for_cond = std::move(for_cond);
    return t;
}

std::vector<TagDef> numbered(std::vector<std::string> keys) {
    std::vector<TagDef> out;
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string name = std::to_string(i + 1);
        if (name.size() < 2) name.insert(0, "0");
        out.push_back(tag("ORD" + name, std::move(keys[i])));
    }
    return out;
}

TableSchema table(std::string name, TableKind kind, std::string owner, std::string_view field_list,
                  std::vector<TagDef> tags) {
    TableSchema t;
    t.name = std::move(name);
    t.kind = kind;
    t.owner = std::move(owner);
    t.fields = fields(field_list);
    t.tags = std::move(tags);
    for (const auto& f : t.fields)
        if (f.type == 'M') t.memo = true;
    return t;
}

const TableSchema& get(const Tables& t, std::string_view name) {
    for (const auto& s : t)
        if (same_name(s.name, name) && s.variant.empty()) return s;
    throw std::logic_error("schema used before it is registered: " + std::string(name));
}

}  // namespace detail

}  // namespace platform::suite
