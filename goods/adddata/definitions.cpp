// The definitions of additional data, their value types, the two conversions between a stored
// text and a typed value, the built-in dictionary base of the units of measure and the split of
// a value text over the two value fields of a row.
#include "goods/adddata/definitions.h"

#include "goods/units/units_of_measure.h"
#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/folders.h"

using namespace platform;

namespace goods {

// The number is compared exactly, so 1.5, 0 or a value that is not a number gives "U", the same
// answer as an unknown type.
std::string md_typ(const Value& type_number) {
    if (!type_number.is_num()) return "U";
    const double n = type_number.num();
    if (n == 1) return "N";
    if (n == 2) return "C";
    if (n == 3) return "D";
    if (n == 4) return "S";
    if (n == 5) return "B";
    return "U";
}

namespace {

// Cuts first and pads second, so the result has one fixed width whether the text was longer or
// shorter. A negative width counts as 0 before the cast, because as size_t it would become a huge
// length and cut nothing.
std::string fit(const std::string& text, int width) {
    return padr(text.substr(0, static_cast<size_t>(std::max(width, 0))), width);
}

}  // namespace

// The text is both input and output. Types "B" and "U" match no branch: their text stays as it was
// and the answer is an empty Value.
Value konwert(std::string& text, const std::string& typ, int width, int decimals) {
    if (typ == "C" || typ == "S") {
        text = fit(text, width);
        return Value(text);
    }
    if (typ == "N") {
        text = str(val(text), width, decimals);
        // The number is read back from the formatted text, not from the original one, so value and
        // text agree: "1.239" with 2 decimals gives 1.24 in both.
        return Value(val(text), width, decimals);
    }
    if (typ == "D") {
        Date d = ctod(alltrim(text));
        text = dtoc(d);
        return Value(d);
    }
    return Value();
}

// The way back from konwert. A value of the wrong kind counts as empty, but an empty "C" or "S"
// comes out as blanks of the full width, not as "", so a test for emptiness has to trim first.
std::string konw2str(const Value& value, const std::string& typ, int width, int decimals) {
    if (typ == "C" || typ == "S") return fit(value.is_char() ? value.str() : std::string(), width);
    if (typ == "N") {
        const double n = value.is_num() ? value.num() : 0;
        return n == 0 ? std::string() : str(n, width, decimals);
    }
    if (typ == "D") {
        if (!value.is_date() || value.date().empty()) return {};
        return dtoc(value.date());
    }
    return {};
}

namespace {

// The names of the private variables through which a unit field is edited.
constexpr const char* kShownVar = "pdoddana";
constexpr const char* kCodeVar = "pdoddanab";

// Built on the first call and kept for the run, so the pointers dictionary_base hands out stay
// valid. A base's place in the list is its number, so a new base belongs at the end.
const std::vector<DictionaryBase>& bases() {
    static const std::vector<DictionaryBase> all = [] {
        DictionaryBase jm;
        jm.name = "jm";
        jm.check = "bjm_ok()";
        jm.dictionary = [] {
            Value* name = memvar::find(kShownVar);
            Value* code = memvar::find(kCodeVar);
            // Without both variables there is nothing to edit, and the action still answers true;
            // bjm_ok answers false in the same case.
            if (!name || !code) return true;
            bool chosen = false;
            *name = slownik_jm(*name, *code, chosen);
            return true;
        };
        jm.shown_name = [](const std::string& code) { return suite::jm_nazwa(Value(code)); };
        jm.dictionary_call = "slownik_jm()";
        return std::vector<DictionaryBase>{jm};
    }();
    return all;
}

}  // namespace

// Counts from 1 so that 0 is free to mean unknown: "jm" gives 1, while "JM" or "jm " with a
// trailing blank gives 0.
int bd_nrbazy(const Value& name) {
    if (!name.is_char()) return 0;
    const auto& all = bases();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].name == name.str()) return static_cast<int>(i) + 1;
    return 0;
}

const DictionaryBase* dictionary_base(int number) {
    const auto& all = bases();
    if (number < 1 || number > static_cast<int>(all.size())) return nullptr;
    return &all[static_cast<size_t>(number) - 1];
}

std::string DataDefinition::caption() const {
    return " " + alltrim(name) + ": ";
}

std::string definition_file(const std::string& tag, const std::string& przeds,
                            const std::string& zaklad) {
    return suite::settings_file(tag, przeds, zaklad);
}

namespace {

// Only names ending in a position are released, so the count in prefix_ilosc is not touched. The
// limit of 125 matches the one in definitions_from_variables and has to change together with it.
void release_definition_vars(const std::string& prefix, bool with_base) {
    for (int k = 1; k <= 125; ++k) {
        const std::string n = std::to_string(k);
        for (const char* stem : {"_n", "_t", "_s", "_u", "_hash"})
            memvar::release_publics(prefix + stem + n);
        if (with_base) memvar::release_publics(prefix + "_b" + n);
    }
}

}  // namespace

void mdod_release() {
    release_definition_vars("md", true);
}

void pdod_release() {
    release_definition_vars("pd", false);
}

std::optional<std::vector<DataDefinition>> definitions_from_variables(const std::string& prefix) {
    // A variable that does not exist reads as an empty Value, so a gap in the numbering yields a
    // definition with empty parts and does not end the list.
    auto var = [](const std::string& name) {
        const Value* v = memvar::find(name);
        return v ? *v : Value();
    };
    const Value count = var(prefix + "_ilosc");
    if (!count.is_num() || count.num() == 0) return std::nullopt;
    std::vector<DataDefinition> out;
    // A count of 130 is cut to 125. A negative count passes the check above and gives an empty
    // list, which differs from the nullopt of a missing count.
    const int n = std::min(static_cast<int>(count.num()), 125);
    for (int k = 1; k <= n; ++k) {
        const std::string s = std::to_string(k);
        DataDefinition d;
        d.position = k;
        d.name = var(prefix + "_n" + s).as_str();
        Value t = var(prefix + "_t" + s);
        // A type that is not a number becomes 0, which md_typ turns into "U".
        d.type_number = t.is_num() ? t.num() : 0;
        d.width = static_cast<int>(var(prefix + "_s" + s).as_num());
        d.decimals = static_cast<int>(var(prefix + "_u" + s).as_num());
        Value b = var(prefix + "_b" + s);
        d.base_name = b.is_char() ? b.str() : std::string();
        d.hash = var(prefix + "_hash" + s).as_num();
        out.push_back(std::move(d));
    }
    return out;
}

std::optional<std::vector<DataDefinition>> read_definitions(const std::string& prefix,
                                                            const std::string& przeds,
                                                            const std::string& zaklad) {
    // Enterprise and branch fall back to the current ones separately, so either can be given
    // alone.
    const std::string p = przeds.empty() ? memvar::text("p_przds") : przeds;
    const std::string z = zaklad.empty() ? memvar::text("p_zkld") : zaklad;
    const std::string tag = prefix == "pd" ? "PD" : "MD";
    const std::string file = definition_file(tag, p, z);
    if (!fs::file(file)) return std::nullopt;
    MemRestoreResult r = restore_memvars(fs::map_path(file), false);
    // Has to run before the release below, as it copies the values out of the restored variables.
    // The release also happens when no definitions were found.
    auto out = definitions_from_variables(prefix);
    // What the file brought ends here: the definitions live in the answer.
    for (const std::string& name : r.restored) memvar::release_publics(name);
    return out;
}

// The first part is joined untrimmed, since blanks at its end may lie inside a longer text: "abc
// def" split at width 5 would otherwise come back as "abcdef".
std::string row_value_text(db::WorkArea& w) {
    std::string text = db::field_text(w, "wartosc");
    const std::string more = db::field_text(w, "wart_dod");
    if (!rtrim(more).empty()) text += more;
    return text;
}

void put_row_value_text(db::WorkArea& w, const std::string& text) {
    // Trailing blanks go before the split, so that they alone never spill into wart_dod. With a
    // width of 10, a text of 14 characters is stored as 10 and 4. Both fields are written each
    // time, which clears the rest of a longer earlier value.
    const std::string t = rtrim(text);
    const size_t width = static_cast<size_t>(db::field_width(w, "wartosc"));
    db::put_field(w, "wartosc", Value(t.substr(0, std::min(width, t.size()))));
    db::put_field(w, "wart_dod", Value(t.size() > width ? t.substr(width) : std::string()));
}

std::string number_in_field(db::WorkArea& w, const char* field, double n) {
    return str(n, db::field_width(w, field), 0);
}

namespace {

// The field check and the F2 action of a unit field of the goods data editor, working on the
// privates pdoddana (the unit's name) and pdoddanab (its code).
bool bjm_ok() {
    // The check is started from expression text and gets no arguments, so the two variables are
    // its only link to the field being edited.
    Value* name = memvar::find(kShownVar);
    Value* code = memvar::find(kCodeVar);
    if (!name || !code) return false;
    return jm_ok(*code, *name, Value(true));
}

const expr::Registrar reg_md_typ("MD_TYP", [](expr::Args& a) { return Value(md_typ(a[0])); });
const expr::Registrar reg_konwert("KONWERT", [](expr::Args& a) {
    std::string text = a[0].as_str();
    Value v = konwert(text, a[1].as_str(), static_cast<int>(a[2].as_num()),
                      static_cast<int>(a[3].as_num()));
    // konwert worked on a local copy, so the normalised text is put back into the first argument
    // here.
    a[0] = Value(text);
    return v;
});
const expr::Registrar reg_konw2str("KONW2STR", [](expr::Args& a) {
    return Value(konw2str(a[0], a[1].as_str(), static_cast<int>(a[2].as_num()),
                          static_cast<int>(a[3].as_num())));
});
const expr::Registrar reg_bd_nrbazy("BD_NRBAZY",
                                    [](expr::Args& a) { return Value(bd_nrbazy(a[0])); });
const expr::Registrar reg_mdod_release("MDOD_RELEASE", [](expr::Args&) {
    mdod_release();
    return Value();
});
const expr::Registrar reg_pdod_release("PDOD_RELEASE", [](expr::Args&) {
    pdod_release();
    return Value();
});
const expr::Registrar reg_bjm_ok("BJM_OK", [](expr::Args&) { return Value(bjm_ok()); });
// Takes the first base by position, so it relies on "jm" staying first in bases().
const expr::Registrar reg_bslow_jm("BSLOW_JM",
                                   [](expr::Args&) { return Value(bases()[0].dictionary()); });

}  // namespace

}  // namespace goods
