#include "platform/suite/enterprises.h"

#include "platform/core/strings.h"
#include "platform/db/table.h"
#include "platform/fs/paths.h"
#include "platform/suite/folders.h"

namespace platform::suite {

std::string config_table_path(std::string_view name) {
    std::string folder = config_folder_native();
    return db::find_file_nocase(folder, std::string(name) + ".dbf");
}

Value RecordView::get(std::string_view field) const {
    int i = t_.field_index(field);
    return i < 0 ? Value() : t_.get(i);
}

std::string RecordView::text(std::string_view field) const {
    Value v = get(field);
    return v.is_char() ? alltrim(v.str()) : std::string();
}

double RecordView::number(std::string_view field) const {
    return get(field).as_num();
}

bool RecordView::logical(std::string_view field) const {
    return get(field).as_log();
}

uint32_t RecordView::recno() const {
    return t_.recno();
}

bool for_each_config_record(std::string_view table,
                            const std::function<bool(const RecordView&)>& visit) {
    std::string path = config_table_path(table);
    if (path.empty()) return false;
    db::OpenOptions o;
    o.read_only = true;
    std::unique_ptr<db::Table> t = db::Table::open(path, o);
    RecordView view(*t);
    uint32_t n = t->record_count();
    for (uint32_t r = 1; r <= n; ++r) {
        t->go_to(r);
        if (t->deleted()) continue;
        if (!visit(view)) break;
    }
    return true;
}

std::vector<Enterprise> read_enterprises() {
    std::vector<Enterprise> out;
    for_each_config_record("PRZEDS", [&](const RecordView& r) {
        Enterprise e;
        Value code = r.get("przeds");
        e.code = normalise_enterprise_code(code.as_str());
        if (e.code.empty()) return true;  // an unusable code is passed over
        e.name = r.text("nazwa");
        e.skrot = r.text("skrot");
        e.nip = r.text("nip");
        e.katalog = r.get("katalog").as_str();
        out.push_back(std::move(e));
        return true;
    });
    return out;
}

std::optional<Enterprise> find_enterprise(std::string_view code) {
    std::string c = normalise_enterprise_code(code);
    if (c.empty()) return std::nullopt;
    for (Enterprise& e : read_enterprises())
        if (e.code == c) return std::move(e);
    return std::nullopt;
}

std::vector<Branch> read_branches(std::string_view enterprise) {
    std::string want = enterprise.empty() ? std::string() : normalise_enterprise_code(enterprise);
    std::vector<Branch> out;
    if (!enterprise.empty() && want.empty()) return out;
    for_each_config_record("ZAKLAD", [&](const RecordView& r) {
        Branch b;
        b.enterprise = normalise_enterprise_code(r.get("przeds").as_str());
        b.code = normalise_branch_code(r.get("zaklad").as_str());
        if (b.enterprise.empty() || b.code.empty()) return true;
        if (!want.empty() && b.enterprise != want) return true;
        b.name = r.text("nazwa");
        b.skrot = r.text("skrot");
        out.push_back(std::move(b));
        return true;
    });
    return out;
}

std::optional<Branch> find_branch(std::string_view enterprise, std::string_view branch) {
    std::string b = normalise_branch_code(branch);
    if (b.empty()) return std::nullopt;
    for (Branch& x : read_branches(enterprise))
        if (x.code == b) return std::move(x);
    return std::nullopt;
}

}  // namespace platform::suite
