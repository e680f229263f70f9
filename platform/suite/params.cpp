#include "platform/suite/params.h"

#include "platform/suite/classification.h"

#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/core/events.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/folders.h"
#include "platform/suite/settings.h"

namespace platform::suite {

namespace {

ParamDef L(const char* name, bool v) {
    ParamDef d{name, 'L', {}};
    d.logical = v;
    return d;
}
// A number in [lo, hi].
ParamDef N(const char* name, double v, double lo, double hi, int dec = 0) {
    ParamDef d{name, 'N', {}};
    d.number = v;
    d.decimals = dec;
    d.lo = lo;
    d.hi = hi;
    return d;
}
// A position in a list of options numbered lo to hi.
ParamDef O(const char* name, double v, double lo, double hi) {
    ParamDef d = N(name, v, lo, hi);
    d.choice = true;
    return d;
}
ParamDef C(const char* name, const char* v) {
    return ParamDef{name, 'C', v};
}

constexpr double kAny = -1e15, kMax = 1e15;

std::vector<ParamDef> build() {
    return {
        // System parameters: stock register with price history, goods short code picture,
        // no scale port.
        L("sp_ceny", false),
        C("sp_pict", "XXXXXXXXXXXXX"),
        O("sp_axiscom", 0, 0, 3),
        O("sp_axisjm", 1, 1, 2),
        // Warehouse parameters 1.
        L("sp_kontrol", true),
        L("sp_uj_stan", false),
        L("sp_minim", false),
        O("sp_pkwiu", 1, 1, 2),
        O("sp_pkwiu_k", 1, 1, 3),
        O("sp_prz_gru", 1, 1, 3),
        L("sp_czy_br", true),
        O("sp_opak_zw", 0, 0, 3),
        O("sp_kodp_un", 2, 1, 3),
        O("sp_il_jm", 1, 1, 3),
        O("sp_filt_me", 1, 1, 2),
        O("sp_st_1", 1, 1, 3),
        O("sp_szuk_ko", 2, 1, 2),
        O("sp_cz_kres", 1, 1, 4),
        // A scanner types its keys within milliseconds; a hand-typed digit is not held longer.
        N("sp_cz_ocz", 0.05, 0.01, 9.99, 2),
        N("sp_mag_szu", -1, -1, 999),
        L("sp_cz_dop", true),
        L("sp_tow_wt", false),
        C("sp_cz_pref", ""),
        C("sp_cz_suf", ""),
        // Stock snapshot schedule: daily.
        O("sp_st_2", 1, 1, 3),
        N("sp_st_3", 1, 1, 31),
        // Document parameters 1.
        O("sp_wtor_fa", 1, 1, 4),
        O("sp_wtor_pr", 1, 1, 4),
        C("sp_podp_fa", "Fa "),
        C("sp_podp_ru", "Fa "),
        O("sp_num", 2, 1, 2),
        L("sp_prosto", false),
        O("sp_j_data", 2, 1, 2),
        O("sp_net_zak", 1, 1, 2),
        O("sp_blok_wt", 2, 1, 3),
        L("sp_ktora", false),
        O("sp_cena_sp", 1, 1, 3),
        O("sp_spr_obc", 1, 0, 2),
        O("sp_dbl_kor", 1, 1, 2),
        O("sp_dod_zam", 2, 1, 2),
        O("sp_lustrz", 0, 0, 1),
        L("sp_st_plus", false),
        L("sp_reszta", true),
        O("sp_ww_skl", 1, 1, 3),
        // Print parameters. Column widths: two characters right-aligned and "_" per column;
        // captions joined with "|".
        N("sp_lmargin", 0, 0, 999),
        N("sp_kopii", 1, 0, 9),
        L("sp_format", false),
        L("sp_form_2", false),
        L("sp_str", true),
        L("sp_dwa", false),
        L("sp_waski", false),
        // The stocktaking differences' columns: warehouse, goods code, price and the six amounts
        // (name, barcode and PLU are added on the printout parameters' screen, a barcode 13 wide).
        C("sp_roz_inw", " 7_13_ 0_ 0_ 0_13_13_13_13_13_13_13_"),
        // The packaging tables start from their own default layouts (the columns' contents
        // are fixed: number, code, name, warehouse, price, quantity, unit, value, notes).
        C("sp_szer_op", " 5_ 0_40_ 3_ 8_ 8_ 0_10_ 0_"),
        C("sp_nazw_op", "L.p.||Opakowanie|Mag|Cena|Ilos`c`||Wartos`c`|"),
        N("sp_op_pust", 0, 0, 99),
        C("sp_szer_ok", " 3_13_40_ 0_ 0_10_10_10_18_"),
        C("sp_nazw_ko", "L.p.|Skro`t|Opakowanie|||Saldo il.|J.m.|Saldo wart.|Uwagi"),
        // Calculation parameters: exact gross-to-net, rounding to the grosz, margins.
        L("sp_stawki", true),
        L("sp_brutto", false),
        L("sp_netto", false),
        O("sp_vat_zk", 1, 1, 3),
        N("sp_zaokr", 0.01, 0.001, kMax, 2),
        N("sp_z_cen", 0.01, 0, kMax, 2),
        L("sp_bonifki", true),
        N("sp_c1", 30, 0, 999.99, 2),
        N("sp_c2", 20, 0, 999.99, 2),
        N("sp_c3", 10, 0, 999.99, 2),
        O("sp_narzut", 2, 1, 2),
        O("sp_marza", 1, 1, 2),
        // General parameters 1. sp_jm: the unit code right-aligned in 6 ("szt." is 1).
        N("sp_ilosc", 3, 0, 5),
        C("sp_jm", "     1"),
        N("sp_data", 14, 0, 999),
        O("sp_kolory", 1, 1, 2),
        L("sp_paliwa", false),
        L("sp_bon", false),
        O("sp_term_pl", 3, 1, 3),
        L("sp_end_zer", false),
        O("sp_upust", 1, 1, 5),
        O("sp_csp_cen", 1, 1, 3),
        O("sp_odb_op", 1, 1, 3),
        O("sp_spr_nip", 2, 1, 3),
        L("sp_seryjne", true),
        O("sp_dlug", 1, 1, 3),
        L("sp_dlug_za", false),
        L("sp_limit", false),
        L("sp_plat", true),
        // Posting parameters: no finance-accounting, automatic settlements, book and VAT
        // register.
        O("sp_fk", 3, 1, 3),
        L("sp_na_rozr", false),
        L("sp_dodfk", false),
        O("sp_cfk", 1, 1, 4),
        O("sp_fkpr", 3, 1, 3),
        L("sp_dodpr", false),
        O("sp_fktowar", 1, 1, 3),
        O("sp_fkdataz", 1, 1, 4),
        O("sp_dat_s_f", 1, 1, 3),
        L("sp_uwagifk", false),
        L("sp_all_fk", true),
        L("sp_fknrdek", true),
        L("sp_fk_ednr", false),
        O("sp_rozr", 1, 1, 3),
        O("sp_kontr", 1, 1, 2),
        O("sp_rozr_da", 1, 1, 3),
        O("sp_uwz_kor", 1, 1, 2),
        O("sp_rr_dane", 1, 1, 2),
        O("sp_lst_net", 1, 1, 3),
        O("sp_zaplac", 1, 1, 2),
        L("sp_pod_prz", false),
        O("sp_kasa", 1, 1, 2),
        O("sp_ksieg", 1, 1, 3),
        O("sp_kspr", 1, 1, 3),
        O("sp_kkol", 1, 1, 2),
        L("sp_all", true),
        O("sp_dat_s_k", 1, 1, 3),
        O("sp_vat", 1, 1, 3),
        O("sp_vatpr", 1, 1, 3),
        O("sp_vatnapn", 1, 1, 3),
        L("sp_vv_zamk", true),
        // Warehouse parameters 2.
        O("sp_zamien", 1, 1, 2),
        O("sp_zamlust", 1, 1, 5),
        L("sp_aut_nf", true),
        O("sp_naz_fis", 1, 1, 15),
        O("sp_oppr_zw", 0, 0, 3),
        O("sp_podpplu", 0, 0, 1),
        O("sp_gr_unik", 2, 1, 3),
        O("sp_ce_unik", 2, 1, 3),
        C("sp_jm2mag", "brak"),
        C("sp_jmjedn1", "brak"),
        C("sp_jmjedn2", "brak"),
        C("sp_jmjedn3", "brak"),
        O("sp_cutjm2", 1, 1, 4),
        L("sp_kod128", false),
        N("sp_pluopak", 900000, 0, 9999999999.0),
        N("sp_plu0", 0, 0, 9999999999.0),
        O("sp_novi2c", 1, 1, 2),
        L("sp_kol_kom", true),
        // General parameters 2.
        L("sp_kntopak", false),
        O("sp_speqzak", 2, 1, 5),
        N("sp_zakmnoz", 1, 1, 99.99, 2),
        O("sp_kr_nip", 1, 1, 2),
        L("sp_stv2", false),
        O("sp_speqmin", 1, 1, 5),
        N("sp_nr_szer", 20, 15, 50),
        // Document parameters 2.
        L("sp_ed_ocen", false),
        C("sp_podp_fo", "Fo "),
        L("sp_shcenyz", true),
        C("sp_opaobcy", ""),
        L("sp_edoppow", false),
        L("sp_pz2fisk", false),
        L("sp_mm_magi", true),
        N("sp_mm_ile", 0, 0, kMax, 3),
        L("sp_mm_fifo", true),
        L("sp_datawal", true),
        N("sp_pw_ile", 0, 0, kMax, 3),
        L("sp_wydr_sp", false),
        O("sp_zamfakt", 0, 0, 1),
        L("sp_dodspec", false),
        L("sp_bloknrd", false),
        L("sp_bonzak", false),
        O("sp_zam2par", 0, 0, 2),
        L("sp_inkrefi", false),
        // Document parameters 3. The simplified invoice limit is 450 zl`.
        O("sp_wz2fakt", 1, 1, 3),
        L("sp_cspgray", true),
        O("sp_zaldost", 1, 1, 3),
        L("sp_ozn_dst", true),
        O("sp_psk_wys", 0, 0, 2),
        C("sp_psk_dok", "   "),
        O("sp_kauc_par", 2, 1, 3),
        N("sp_limupr", 450, 0, kMax, 2),
        O("sp_wyb_kwal", 0, 0, 1),
        L("sp_sumazop", false),
        C("sp_dokpelu", ""),
        C("sp_wzbkont", ""),
        // E-invoice content.
        O("sp_ks_naz", 0, 0, 2),
        L("sp_ks_ind", true),
        L("sp_ks_dkontk2", false),
        O("sp_ks_opak", 0, 0, 3),
        // Kept under the same prefix by other subsystems: distributor interface, turnover
        // statements, price kind of printouts and stocktaking.
        C("sp_psi_in1", ""),
        C("sp_psi_in2", ""),
        C("sp_psi_in3", ""),
        C("sp_psi_in4", ""),
        C("sp_nr_dyst", ""),
        N("sp_psi_mag", 1, 0, 999),
        O("sp_psi_pol", 1, 0, 3),
        C("sp_ZADP_I", ""),
        C("sp_ZADP_D", ""),
        C("sp_ZASN", ""),
        C("sp_ZRDP", ""),
        C("sp_ZRDN", ""),
        C("sp_ZFDP_I", ""),
        C("sp_ZFDP_D", ""),
        C("sp_ZSDP", ""),
        C("sp_psi_ka1", ""),
        C("sp_psi_ka2", ""),
        C("sp_psi_ka4", ""),
        C("sp_psi_odn", "     0"),
        C("sp_psi_op", ""),
        N("sp_szer_ko", 20, 0, 99),
        N("sp_szer_nr", 20, 0, 99),
        O("sp_rodz_ce", 1, 1, 3),
        C("sp_zn_ceny", "0"),
    };
}

}  // namespace

Value ParamDef::default_value() const {
    switch (type) {
        case 'L':
            return Value(logical);
        case 'N':
            return decimals > 0 ? Value(number, 13, decimals) : Value(number);
        default:
            return Value(text);
    }
}

bool is_choice(const Value& v, double lo, double hi) {
    return v.is_num() && v.num() >= lo && v.num() <= hi && v.num() == std::floor(v.num());
}

bool ParamDef::acceptable(const Value& v) const {
    switch (type) {
        case 'L':
            return v.is_log();
        case 'N':
            if (choice) return is_choice(v, lo, hi);
            if (!v.is_num() || (whole() && v.num() != std::floor(v.num()))) return false;
            return lo > hi || (v.num() >= lo - 1e-9 && v.num() <= hi + 1e-9);
        default:
            return v.type() == Type::Character;
    }
}

const std::vector<ParamDef>& param_defs() {
    static const std::vector<ParamDef>* defs = new std::vector<ParamDef>(build());
    return *defs;
}

const ParamDef* find_param(std::string_view name) {
    // The definitions never change: their index by canonical name is built once.
    static const std::unordered_map<std::string, const ParamDef*>* index = [] {
        auto* m = new std::unordered_map<std::string, const ParamDef*>();
        for (const ParamDef& d : param_defs()) m->emplace(memvar::canonical(d.name), &d);
        return m;
    }();
    auto it = index->find(memvar::canonical(name));
    return it == index->end() ? nullptr : it->second;
}

std::string parameter_file(std::string_view enterprise, std::string_view branch) {
    return settings_file("SP", enterprise, branch);
}

namespace {

// The parameters as this station last read them from or wrote them to the memory file of the
// current set: what differs from them was changed here.
struct Baseline {
    std::string enterprise, branch;
    std::map<std::string, Value> values;  // canonical names
};

Baseline& baseline() {
    static Baseline* b = new Baseline;
    return *b;
}

// The same value as a memory file keeps it.
bool same_value(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Type::Character:
        case Type::Memo:
            return a.str() == b.str();
        case Type::Numeric:
            return a.num() == b.num() && a.decimals() == b.decimals();
        case Type::Logical:
            return a.log() == b.log();
        case Type::Date:
            return a.date().jd == b.date().jd;
        default:
            return a.type() == Type::Nil;
    }
}

void remember_publics() {
    baseline().values.clear();
    memvar::for_each_public("sp_*", [](const std::string& n, Value& v) {
        baseline().values[memvar::canonical(n)] = v;
    });
}

}  // namespace

void correct_barcode_parameters() {
    Value& kres = memvar::declare_public("sp_cz_kres");
    double mode = kres.is_log() ? (kres.log() ? 1 : 2) : kres.is_num() ? kres.num() : 2;
    if (mode < 1 || mode > 4) mode = 2;
    kres = Value(mode);
    Value& kodp = memvar::declare_public("sp_kodp_un");
    double un = kodp.is_log() ? (kodp.log() ? 3 : 1) : kodp.is_num() ? kodp.num() : 1;
    if (un < 1 || un > 3) un = 1;
    kodp = Value(un);
}

IniSpResult ini_sp(std::string_view enterprise, std::string_view branch) {
    IniSpResult r;
    memvar::release_publics("sp_*");
    std::string path = fs::map_path(parameter_file(enterprise, branch));
    // Additive, so that a file carrying other variables never overwrites the run's own; the
    // sp_* set was released above, so every parameter of the file is taken.
    MemRestoreResult m = restore_memvars(path, true);
    r.file_read = m.ok();
    tell_damaged_settings(parameter_file(enterprise, branch), m);
    // Variables of the file that are not parameters (a file of another program) are dropped.
    for (const std::string& n : m.restored)
        if (!memvar::name_matches(n, "sp_*")) memvar::release_publics(n);
    // Only what the file lacks gets its default: a value of another type or range is kept as
    // saved (a default would hide what was chosen), the barcode parameters of older files aside,
    // which are put right below. A choice or a whole-number parameter (a count, a width, a
    // warehouse number) holding a fraction is no value of it at all: the program would act on
    // it while the screen shows another, so it takes the default too.
    for (const ParamDef& d : param_defs()) {
        const Value* v = memvar::find(d.name);
        const bool fraction = d.whole() && v && v->is_num() && !is_choice(*v, kAny, kMax);
        if (v && memvar::is_public(d.name) && !fraction) continue;
        memvar::declare_public(d.name) = d.default_value();
        r.defaulted.push_back(d.name);
    }
    baseline().enterprise = enterprise;
    baseline().branch = branch;
    remember_publics();
    // After the baseline: what is put right reaches the file with the next save of the set.
    correct_barcode_parameters();
    return r;
}

bool save_sp(std::string_view enterprise, std::string_view branch) {
    std::string file = parameter_file(enterprise, branch);
    if (!ensure_folder_of(file) || !may_replace_settings(file)) return false;
    return save_memvars(fs::map_path(file), "sp_*");
}

bool save_sp_changes(const std::string& program_path) {
    if (!ensure_folder_of(program_path) || !may_replace_settings(program_path)) return false;
    std::map<std::string, Value> mine;
    memvar::for_each_public("sp_*", [&](const std::string& n, Value& v) {
        if (v.type() != Type::Nil && v.type() != Type::Array && v.type() != Type::Block &&
            v.type() != Type::Object)
            mine[memvar::canonical(n)] = v;
    });
    std::set<std::string> changed;
    for (const auto& [name, v] : mine) {
        auto b = baseline().values.find(name);
        if (b == baseline().values.end() || !same_value(b->second, v)) changed.insert(name);
    }
    MemVars theirs;
    bool ok = update_memfile(
        fs::map_path(program_path),
        [&](MemVars& vars) {
            std::set<std::string> in_file;
            for (auto& [name, value] : vars) {
                in_file.insert(name);
                if (changed.count(name))
                    value = mine[name];
                else if (memvar::name_matches(name, "sp_*"))
                    theirs.emplace_back(name, value);
            }
            for (const auto& [name, v] : mine)
                if (!in_file.count(name)) vars.emplace_back(name, v);
        },
        true);  // a damaged file was agreed to be replaced above
    if (!ok) return false;
    for (const std::string& name : changed) baseline().values[name] = mine[name];
    for (const auto& [name, value] : theirs) {
        // What another station saved is in force here too, unless this program would refuse it.
        const ParamDef* d = find_param(name);
        if (d && !d->acceptable(value)) continue;
        memvar::declare_public(name) = value;
        baseline().values[name] = value;
    }
    return true;
}

bool store_sp(std::string_view enterprise, std::string_view branch, std::string_view name,
              const Value& value) {
    if (!store_settings(parameter_file(enterprise, branch), {{std::string(name), value}}))
        return false;
    if (baseline().enterprise == enterprise && baseline().branch == branch) {
        memvar::declare_public(name) = value;
        baseline().values[memvar::canonical(name)] = value;
    }
    return true;
}

namespace {

const expr::Registrar reg_ini_sp("INI_SP", [](expr::Args& a) -> Value {
    return Value(ini_sp(a[0].as_str(), a[1].as_str()).file_read);
});

}  // namespace

bool classified_by_pkwiu() {
    using namespace memvar::literals;
    const Value* v = memvar::find("sp_pkwiu"_mv);
    if (!v) return false;
    if (v->is_log()) return v->log();
    return v->is_num() && v->num() == 1;
}

}  // namespace platform::suite
