/*
 * Starts a run by settling the operator, then the enterprise and branch, and publishes them as
 * public memory variables. vorna declares the defaults, asks for the operator, then looks for a
 * pair in the environment, the station's INI file and finally a list. Each of these ends in
 * set_enterprise_and_branch, the one place that switches settings, code page and folders; wyb_zakl
 * uses it too for a change during the run. The smaller functions keep single publics such as the
 * lump-sum rates, and the registrars at the end offer the functions to expressions.
 */
#include "platform/suite/startup.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/fs/identity.h"
#include "platform/fs/ini.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/enterprises.h"
#include "platform/suite/folders.h"
#include "platform/suite/nip.h"
#include "platform/suite/operators.h"
#include "platform/suite/settings.h"
#include "platform/suite/ui.h"
#include "platform/text/codepage.h"

namespace platform::suite {

namespace {

// Made on first use and never deleted, so a listener may be added from another unit's static
// initialiser, whatever the order, and the list outlives static destruction.
std::vector<EnterpriseChangeListener>& listeners() {
    static auto* l = new std::vector<EnterpriseChangeListener>;
    return *l;
}

// vorna reads these two keys back through decode_code, which turns each underscore into a blank.
void remember_pair(const std::string& e, const std::string& b) {
    fs::IniFile ini(fs::map_path(station_file()));
    ini.set("VORNA", "PRZEDS", code_for_file(e));
    ini.set("VORNA", "ZAKLAD", code_for_file(b));
    ini.save();
}

// "_" in a remembered or given code stands for a blank.
std::string decode_code(std::string s) {
    for (char& c : s)
        if (c == '_') c = ' ';
    return s;
}

// Table sets open the configuration folder's tables (PRZEDS, ZAKLAD, VATRATES, OPERATOR,
// OPRIGHTS) from there and every other table from the enterprise folder.
void install_table_locator() {
    db::set_table_locator([](std::string_view name) {
        return is_config_table(name) ? config_folder_native() : std::string();
    });
}

}  // namespace

std::string station_file() {
    // At least two digits: station 7 gives STACJA07.INI, station 12 STACJA12.INI.
    std::string nn = std::to_string(fs::station_nr());
    if (nn.size() < 2) nn = "0" + nn;
    return config_path("STACJA" + nn + ".INI");
}

// Gives a folder name in every case: where the station's own folder cannot be had, the
// configuration folder stands in for it.
std::string station_folder() {
    std::string nn = std::to_string(fs::station_nr());
    if (nn.size() < 2) nn = "0" + nn;
    const std::string folder = fs::map_path(config_path("STACJA" + nn));
    std::error_code ec;
    // Only the station's own folder is made: a configuration folder that is not there is the
    // start's to refuse, never to make.
    if (!std::filesystem::is_directory(config_folder_native(), ec)) return config_folder_native();
    // A folder that exists already is no error here. The check after it also catches a plain file
    // of the same name.
    std::filesystem::create_directory(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        fs::raport(6252, "Nie mozna utworzyc katalogu stanowiska " + folder);
        return config_folder_native();
    }
    return folder;
}

std::vector<BranchChoice> branch_choices() {
    std::vector<BranchChoice> out;
    std::vector<Enterprise> es = read_enterprises();
    for (const Branch& b : read_branches()) {
        std::string name;
        // A branch whose enterprise is not found is still listed, with a blank name.
        for (const Enterprise& e : es)
            if (e.code == b.enterprise) name = e.skrot.empty() ? e.name : e.skrot;
        out.push_back({b.enterprise, b.code,
                       " " + b.enterprise + " " + b.code + "  " + padr(name, 20) + " " +
                           padr(b.skrot.empty() ? b.name : b.skrot, 20) + " "});
    }
    return out;
}

// Both codes are looked up before anything is changed, so a false result leaves the current pair,
// settings and folders as they were.
bool set_enterprise_and_branch(std::string_view enterprise, std::string_view branch) {
    std::string e = normalise_enterprise_code(enterprise);
    std::string b = normalise_branch_code(branch);
    if (e.empty() || b.empty()) return false;
    std::optional<Enterprise> ent = find_enterprise(e);
    std::optional<Branch> br = find_branch(e, b);
    if (!ent || !br) return false;

    // Taken before p_przds is replaced; the listeners need the former code.
    std::string old = przeds();
    memvar::declare_public("p_przds") = Value(e);
    memvar::declare_public("p_zkld") = Value(b);
    memvar::declare_public("p_nazwa_p") = Value(ent->name);
    memvar::declare_public("p_nazwa_z") = Value(br->name);
    load_suite_settings(e);
    // p_pol comes from the settings just loaded, so this must follow load_suite_settings. A
    // missing or non-numeric value, or a number that set_data_codepage refuses, falls back to
    // Latin-2.
    const Value* pol = memvar::find("p_pol");
    if (!pol || !pol->is_num() || !text::set_data_codepage(static_cast<int>(pol->num())))
        text::set_data_codepage(text::kLatin2);

    // Trailing slashes are dropped, but a lone "/" is kept: "/dane/A//" becomes "/dane/A".
    std::string folder = fs::map_path(przeds_path(e));
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    fs::set_event_log_folder(folder);
    fs::set_process_folder(folder);
    db::set_przeds_path(folder);
    install_table_locator();
    remember_pair(e, b);
    // Listeners run last, when publics, settings and folders already belong to the new enterprise.
    // They are not called when only the branch changes or when there was no former code.
    if (old != e && !old.empty())
        for (auto& fn : listeners()) fn(old, e);
    return true;
}

bool vorna(std::string_view version) {
    memvar::declare_public("pikheader") =
        Value("System VORNA - program ZELMORAN /wer. " + std::string(version));
    memvar::declare_public("pikconfig") = Value("TK_RW");
    memvar::declare_public("pik_data") = Value(today());
    int y = 0, m = 0, d = 0;
    split_date(today(), y, m, d);
    // The first of January of the current year.
    memvar::declare_public("p_dpoczrok") = Value(make_date(y, 1, 1));
    memvar::declare_public("p_przds") = Value(std::string(4, ' '));
    memvar::declare_public("p_zkld") = Value(std::string(1, ' '));
    declare_defaults(module_defs());
    declare_defaults(enterprise_defs());
    // Needed before the operator is chosen, since OPERATOR is a configuration table and no
    // enterprise folder is set yet.
    install_table_locator();

    // No operator, no run: a refused password must not go on to the enterprise choice.
    if (!choose_operator()) return false;

    const char* env_e = std::getenv("ZEL_PRZEDS");
    const char* env_b = std::getenv("ZEL_ZAKLAD");
    // A non-empty ZEL_PRZEDS decides alone: if its pair is refused the start ends, without trying
    // the INI file or the list.
    if (env_e && *env_e) {
        std::string e = decode_code(env_e);
        std::string b = decode_code(env_b ? env_b : "");
        if (b.empty()) {
            std::vector<Branch> bs = read_branches(normalise_enterprise_code(e));
            // Without a branch given, the enterprise's branch is taken only when it has exactly
            // one; otherwise b stays empty.
            if (bs.size() == 1) b = bs[0].code;
        }
        if (set_enterprise_and_branch(e, b)) return true;
        ui::message({"Nie ma przedsie`biorstwa lub zakl`adu " + e + "/" + b + " !"}, 1230);
        return false;
    }

    fs::IniFile ini(fs::map_path(station_file()));
    std::string le = decode_code(ini.get_string("VORNA", "PRZEDS"));
    std::string lb = decode_code(ini.get_string("VORNA", "ZAKLAD"));
    // A remembered pair that no longer exists is refused by set_enterprise_and_branch, and the
    // start goes on to the list.
    if (!le.empty() && !lb.empty() && set_enterprise_and_branch(le, lb)) return true;

    std::vector<BranchChoice> all = branch_choices();
    if (all.empty()) {
        ui::message({"Brak zdefiniowanych przedsie`biorstw i zakl`ado`w !",
                     "Nalex`y je dodac` w module BRELSTAN."},
                    1230);
        return false;
    }
    // With a single branch k stays 0 and nobody is asked.
    size_t k = 0;
    if (all.size() > 1) {
        std::vector<std::string> items;
        for (const BranchChoice& c : all) items.push_back(c.text);
        // The answer counts from 1, so the second line gives n = 2 and index 1; anything below 1
        // means no choice.
        int n = ui::pick(items, " Przedsie`biorstwo i zakl`ad ");
        if (n < 1) {
            ui::message({"Nie wybrano przedsie`biorstwa i zakl`adu."}, 1230);
            return false;
        }
        k = static_cast<size_t>(n - 1);
    }
    return set_enterprise_and_branch(all[k].enterprise, all[k].branch);
}

// True only when another pair was really set. No branches, a cancelled list and picking the
// current pair again all give false.
bool wyb_zakl() {
    std::string e = przeds(), b = zaklad();
    std::vector<BranchChoice> all = branch_choices();
    if (all.empty()) return false;
    // The current pair first, so that Enter keeps it.
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].enterprise == e && all[i].branch == b)
            std::rotate(all.begin(), all.begin() + static_cast<long>(i),
                        all.begin() + static_cast<long>(i) + 1);
    std::vector<std::string> items;
    for (const BranchChoice& c : all) items.push_back(c.text);
    int n = ui::pick(items, " Przedsie`biorstwo i zakl`ad ");
    if (n < 1) return false;
    const BranchChoice& c = all[static_cast<size_t>(n - 1)];
    if (c.enterprise == e && c.branch == b) return false;
    return set_enterprise_and_branch(c.enterprise, c.branch);
}

// Listeners are called in the order they were added, with the old and the new enterprise code;
// there is no way here to take one out.
void add_enterprise_change_listener(EnterpriseChangeListener fn) {
    listeners().push_back(std::move(fn));
}

// The public is declared in any case: it is "T" unless the enterprise's record holds T, D or P, so
// an unknown enterprise or another text also gives "T".
void ksef_ini() {
    std::string env = "T";
    std::optional<Enterprise> e = find_enterprise(przeds());
    if (e) {
        for_each_config_record("PRZEDS", [&](const RecordView& r) {
            // True passes on to the next record; false ends the search once the enterprise's own
            // record was read.
            if (normalise_enterprise_code(r.get("przeds").as_str()) != e->code) return true;
            std::string s = r.text("ksef_srod");
            if (s == "T" || s == "D" || s == "P") env = s;
            return false;
        });
    }
    memvar::declare_public("p_ksef_srod") = Value(env);
}

bool ttr_ini(bool, int& error, std::string& text) {
    error = 0;
    text = "Brak skonfigurowanego pol`a`czenia systemu s`ledzenia wyrobo`w tytoniowych";
    return false;
}

void ttr_kom3(int error, const std::string& text) {
    ui::message(
        {"Bl`a`d " + std::to_string(error) + " systemu s`ledzenia wyrobo`w tytoniowych:", text},
        1240);
}

void ini_st_rycz() {
    // The lump-sum rates in force: the code of a rate is its percentage.
    const double rates[] = {17, 15, 14, 12.5, 12, 10, 8.5, 5.5, 3, 2};
    Array a;
    // One decimal place is needed for rates such as 12.5 and 8.5.
    for (double r : rates) a.push_back(Value(r, 5, 1));
    memvar::declare_public("p_st_rycz") = Value::array(std::move(a));
}

void akt_sta_dz() {
    // The date is that of the call and stays until the next one, even past midnight.
    memvar::declare_public("p_stdz_dzien") = Value(today());
}

bool czy_akt_wer(std::string_view, bool) {
    return true;
}

// Gives the code back when it is one of the rates, otherwise 0: 8.5 gives 8.5, 9 gives 0. The
// exact comparison works because whole and half numbers have no rounding in a double.
Value ry_staw(double code) {
    const Value* t = memvar::find("p_st_rycz");
    // The table is filled on first use, then looked up again, as the earlier pointer may be null.
    if (!t || !t->is_array()) ini_st_rycz(), t = memvar::find("p_st_rycz");
    for (const Value& v : t->arr())
        if (v.as_num() == code) return Value(code, 5, 1);
    return Value(0.0, 5, 1);
}

namespace {

using expr::Args;
using expr::Registrar;

const Registrar reg_vorna("VORNA", [](Args& a) -> Value { return Value(vorna(a[0].as_str())); });
const Registrar reg_wyb_zakl("WYB_ZAKL", [](Args&) -> Value { return Value(wyb_zakl()); });
const Registrar reg_ksef_ini("KSEF_INI", [](Args&) -> Value {
    ksef_ini();
    return Value();
});
const Registrar reg_ttr_ini("TTR_INI", [](Args& a) -> Value {
    int e = 0;
    std::string t;
    bool ok = ttr_ini(a[0].as_log(), e, t);
    // Results go back only into arguments passed by reference; the others are left untouched.
    if (a.by_ref(1)) a[1] = Value(e);
    if (a.by_ref(2)) a[2] = Value(t);
    return Value(ok);
});
const Registrar reg_ttr_kom3("TTR_KOM3", [](Args& a) -> Value {
    ttr_kom3(static_cast<int>(a[0].as_num()), a[1].as_str());
    return Value();
});
const Registrar reg_ini_st_rycz("INI_ST_RYCZ", [](Args&) -> Value {
    ini_st_rycz();
    return Value();
});
const Registrar reg_ry_staw("RY_STAW", [](Args& a) -> Value { return ry_staw(a[0].as_num()); });
const Registrar reg_akt_sta_dz("AKT_STA_DZ", [](Args&) -> Value {
    akt_sta_dz();
    return Value();
});
const Registrar reg_czy_akt_wer("CZY_AKT_WER", [](Args& a) -> Value {
    return Value(czy_akt_wer(a[0].as_str(), a[1].as_log()));
});

}  // namespace

}  // namespace platform::suite
