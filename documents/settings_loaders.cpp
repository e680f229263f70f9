#include "documents/settings_loaders.h"

#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/folders.h"
#include "platform/suite/not_built.h"
#include "platform/suite/params.h"
#include "platform/suite/vxml_conversion.h"

using namespace platform;

namespace exchange {
namespace {

// Every load of an export's set starts from its initial values: a branch or enterprise without
// its own file (or whose file lacks a setting) never works with another one's folder or
// after-save choice left in memory.
void reset(const char* name, Value initial) {
    memvar::declare_public(name) = std::move(initial);
}

// Declares it also when the variable exists with another type.
void declare_typed(const char* name, char type, Value initial) {
    if (memvar::type_of(name) != type) memvar::declare_public(name) = std::move(initial);
}

// Restores the variables a settings file holds over those in memory; the others stay.
void restore(std::string_view tag) {
    std::string file = settings_file(tag);
    if (fs::file(file)) restore_memvars(fs::map_path(file), false);
}

Value& var(const char* name) {
    return memvar::get(name);
}

// A folder that is not a text or is empty becomes ".\".
void repair_folder(const char* name) {
    Value& v = var(name);
    if (!v.is_char() || alltrim(v.str()).empty()) v = Value(".\\");
}

// A choice that is no position lo..hi (not a number, out of range or a fraction) becomes its
// default.
void repair_number(const char* name, double lo, double hi, double def) {
    Value& v = var(name);
    if (!suite::is_choice(v, lo, hi)) v = Value(def);
}

void repair_logical(const char* name, bool def) {
    Value& v = var(name);
    if (!v.is_log()) v = Value(def);
}

}  // namespace

std::string settings_file(std::string_view tag) {
    return suite::przeds_path() + suite::_kat_mem() + std::string(tag) +
           strtran(suite::przeds(), " ", "_") + suite::zaklad() + memorxpf();
}

// The suite-XML settings of the export and the import share one file per enterprise and branch,
// and either settings screen saves all of them: both loads start from the initial values, so
// that neither a folder, a default warehouse nor an after-save export of another branch or
// enterprise is worked with, or saved into this one's file.
void fini_xml() {
    reset("vxml_fcat", Value(""));
    reset("vxml_ifgen", Value(0));
    reset("vxml_long", Value(false));
    reset("vxml_werja", Value("33.02"));
    restore("\\VML");
    repair_folder("vxml_fcat");
    repair_number("vxml_ifgen", 1, 3, 2);
    repair_logical("vxml_long", false);
    Value& w = var("vxml_werja");
    if (!w.is_char() || alltrim(w.str()).empty()) w = Value("33.02");
}

void fini_imp() {
    reset("vxml_imcat", Value(""));
    reset("vxml_imkon", Value(""));
    reset("vxml_mag", Value(0));
    reset("vxml_amat", Value(false));
    reset("vxml_kojar", Value(false));  // gets its default in the repair
    reset("vxml_wmag", Value(true));
    reset("vxml_infod", Value(false));
    reset("vxml_szmat", Value(1));
    restore("\\VML");
    repair_folder("vxml_imcat");
    Value& kon = var("vxml_imkon");
    if (!kon.is_char() || alltrim(kon.str()).empty()) kon = Value(suite::konw2string());
    if (!var("vxml_mag").is_num()) var("vxml_mag") = Value(0);
    // Until a default warehouse is chosen the import books into the branch's first one, not
    // into a warehouse 0 the branch does not have.
    if (var("vxml_mag").num() == 0 && !suite::ok_magazyn(0, true)) {
        const int first = suite::first_warehouse();
        if (first > 0) var("vxml_mag") = Value(static_cast<double>(first));
    }
    repair_logical("vxml_wmag", true);
    repair_logical("vxml_amat", false);
    if (!var("vxml_kojar").is_num()) var("vxml_kojar") = Value(2);
    repair_logical("vxml_infod", false);
    if (!var("vxml_szmat").is_num()) var("vxml_szmat") = Value(1);
}

void xml_ini() {
    reset("xml_fcat", Value(""));
    reset("xml_ifgen", Value(0));
    reset("xml_konto", Value(0));
    reset("xml_cena", Value(0));
    reset("xml_odbior", Value(0));
    reset("xml_zamow", Value(0));
    reset("xml_wersja", Value(1));
    reset("xml_ddost", Value("ddok"));
    reset("xml_kodwgn", Value("brak"));
    reset("xml_kodwgd", Value("skrt"));
    restore("\\XML");
    repair_folder("xml_fcat");
    repair_number("xml_ifgen", 1, 3, 2);
    repair_number("xml_konto", 1, 2, 1);
    repair_number("xml_cena", 1, 2, 1);
    repair_number("xml_odbior", 1, 2, 1);
    repair_number("xml_zamow", 1, 3, 3);
    repair_number("xml_wersja", 1, 3, 1);
    if (!var("xml_ddost").is_char()) var("xml_ddost") = Value("ddok");
    if (!var("xml_kodwgn").is_char()) var("xml_kodwgn") = Value("brak");
    if (!var("xml_kodwgd").is_char()) var("xml_kodwgd") = Value("skrt");
}

void pcm_ini() {
    reset("pcm_stpol", Value(1));
    reset("pcm_fcat", Value(""));
    reset("pcm_ifgen", Value(0));
    reset("pcm_konto", Value(2));
    reset("pcm_kontok", Value(2));
    reset("pcm_cena", Value(0));
    restore("\\PCM");
    repair_number("pcm_stpol", 1, 2, 1);
    repair_folder("pcm_fcat");
    repair_number("pcm_ifgen", 1, 3, 2);
    repair_number("pcm_konto", 1, 2, 2);
    repair_number("pcm_kontok", 1, 2, 2);
    repair_number("pcm_cena", 1, 2, 1);
}

void var_ini() {
    reset("var_stpol", Value(1));
    reset("var_fcat", Value(""));
    reset("var_ifgen", Value(0));
    reset("var_cena", Value(0));
    reset("var_maly_p", Value(false));
    restore("\\VAR");
    repair_number("var_stpol", 1, 2, 1);
    repair_folder("var_fcat");
    repair_number("var_ifgen", 1, 3, 2);
    repair_number("var_cena", 1, 2, 1);
    repair_logical("var_maly_p", false);
}

void edi_ini() {
    declare_typed("edi_stpol", 'N', Value(1));
    for (const char* t : {"edi_fcat", "edi_kodid", "edi_magkod", "edi_magnaz", "edi_magopi"})
        declare_typed(t, 'C', Value(""));
    // Not released with the others after a run: reset here, so that a branch or enterprise
    // without its own file writes outside numbers by the default, not by another one's choice.
    reset("edi_nrfozdok", Value(true));
    restore("\\EDI");
    repair_number("edi_stpol", 1, 2, 1);
    Value& f = var("edi_fcat");
    if (!f.is_char() || alltrim(f.str()).empty()) f = Value("EDI\\");
    Value& k = var("edi_kodid");
    if (!k.is_char() || alltrim(k.str()).empty()) k = Value("VORNA");
    if (!var("edi_nrfozdok").is_log()) memvar::declare_public("edi_nrfozdok") = Value(true);
}

bool edi_release() {
    for (const char* n :
         {"edi_fcat", "edi_stpol", "edi_kodid", "edi_magkod", "edi_magnaz", "edi_magopi"})
        memvar::release_publics(n);
    return true;
}

void load_settings() {
    xml_ini();
    pcm_ini();
    var_ini();
    fini_xml();
    fini_imp();
}

namespace {
const expr::Registrar reg_fini_xml("FINI_XML", [](expr::Args&) { return fini_xml(), Value(); });
const expr::Registrar reg_fini_imp("FINI_IMP", [](expr::Args&) { return fini_imp(), Value(); });
const expr::Registrar reg_xml_ini("XML_INI", [](expr::Args&) { return xml_ini(), Value(); });
const expr::Registrar reg_pcm_ini("PCM_INI", [](expr::Args&) { return pcm_ini(), Value(); });
const expr::Registrar reg_var_ini("VAR_INI", [](expr::Args&) { return var_ini(), Value(); });
}  // namespace

}  // namespace exchange
