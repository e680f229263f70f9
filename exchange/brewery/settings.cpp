// The brewery exchange's settings sets as the exchange keeps them: loaded through the readers
// beside them (exchange/brewery/settings_sets.cpp), with the FTP password turned back from the
// form the enterprise file keeps it in; saved whole (ZAP_PARAM) with the password enciphered (as
// the program keeps its other passwords) and the files readable by the program's users only; the
// exchange folder and the exchange point checked (OK_KAT_KP, KP_STYK).
#include "exchange/brewery/settings.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include <string>

#include "exchange/brewery/ftp_link.h"
#include "exchange/brewery/settings_sets.h"
#include "goods/adddata/goods_data.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/warehouse_numbers.h"
#include "platform/suite/folders.h"
#include "platform/suite/secret_cipher.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace exchange::brewery {

namespace {

// Either pointer may be null, as the defaults in the header leave them; a null one is skipped.
void report(Value* nBlad, Value* cBladSzcz, int error, const std::string& detail) {
    if (nBlad) *nBlad = Value(error);
    if (cBladSzcz) *cBladSzcz = Value(detail);
}

// A settings file readable and writable by the owner and the group only.
void keep_private(const std::string& file) {
    ::chmod(fs::map_path(file).c_str(), 0660);
}

}  // namespace

// The load in settings_sets.cpp puts this same name together itself, so a change here must be made
// there too, or a save would go to a file the next load does not read. The path is in the
// program's own form, with backslashes, and goes through fs::map_path before the disk is touched.
std::string kp_enterprise_file() {
    return stock::brewery::kp_folder() + "KP" + memorxpf();
}

// Named by the branch current at the call, so a change of branch between load and save would put
// one branch's kz_* values into another's file.
std::string kp_branch_file() {
    return stock::brewery::kp_folder() + "KP_" + suite::zaklad() + memorxpf();
}

bool kp_ini_p(Value* nBlad, Value* cBladSzcz, bool lExpImp) {
    int error = 0;
    std::string detail;
    // Declares the set afresh before reading the file, so kp_* values changed in memory but not
    // saved are lost here.
    const bool ok = stock::brewery::kp_ini_p(&error, &detail);
    report(nBlad, cBladSzcz, error, detail);
    if (!ok) return false;
    // The enterprise file keeps the password enciphered as the program keeps its other
    // passwords; a value that is not one of those is taken as it stands (written by hand).
    const std::string pas = memvar::text("kp_ftp_pas");
    if (const std::string plain = suite::b64szyfr(pas); !plain.empty())
        memvar::assign("kp_ftp_pas", Value(plain));
    // kp_init is false without a file and becomes true in zap_param, which is how a run knows
    // whether the settings were ever saved.
    if (lExpImp && !memvar::log("kp_init")) {
        tk::kom3(Value::array({Value("Modul` wymiany danych dystrybutor - Kompania Piwowarska"),
                               Value("nie zostal` zainicjowany!")}),
                 0, 0, 3);
        // Number 0 keeps say_init_error silent, so the operator does not get a second window after
        // this message.
        report(nBlad, cBladSzcz, 0, "");
        return false;
    }
    return true;
}

bool kp_ini_z(Value* nBlad, Value* cBladSzcz, bool) {
    int error = 0;
    std::string detail;
    const bool ok = stock::brewery::kp_ini_z(&error, &detail);
    report(nBlad, cBladSzcz, error, detail);
    return ok;
}

// The branch set is not loaded when the enterprise set fails or is refused; the arguments then
// keep what kp_ini_p put there.
bool kp_ini(Value* nBlad, Value* cBladSzcz, bool lExpImp) {
    return kp_ini_p(nBlad, cBladSzcz, lExpImp) && kp_ini_z(nBlad, cBladSzcz, lExpImp);
}

void kp_release() {
    stock::brewery::kp_release();
}

bool ok_kat_kp(const std::string& _fcat) {
    std::string f = alltrim(_fcat);
    while (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
    std::string kp = stock::brewery::kp_folder();
    kp.pop_back();
    // With the error code given, a folder that does not exist makes equivalent return false
    // instead of throwing, so it counts as a different folder. The disk is asked because two
    // unlike spellings can lead to one folder.
    std::error_code ec;
    const bool same =
        !f.empty() && (upper_ascii(f) == upper_ascii(kp) ||
                       std::filesystem::equivalent(fs::map_path(f), fs::map_path(kp), ec));
    if (!same) return true;
    tk::kom3(Value::array({Value("Katalog: " + alltrim(_fcat)),
                           Value(" jest przeznaczony do przechowywania"),
                           Value("parametro`w wymiany danych mie`dzy programem VORNA"),
                           Value("a Kompania` Piwowarska` i nie mox`e byc` zdefiniowany"),
                           Value("jako punkt styku !")}),
             0, 0, 5);
    return false;
}

bool kp_styk() {
    if (!memvar::log("kp_na_ftp")) return true;
    // Tests that the program file is there; the server is not contacted.
    if (fs::file(kFtpProgram)) return true;
    tk::kom3(Value("Brak programu QXFTP.exe do komunikacji z serwerem FTP!"), 0, 0, 3);
    return false;
}

// Each step runs while ok still holds, so a failure skips the rest but still reaches the closing
// message and the result.
bool zap_param(bool lZrobStyk) {
    std::string folder = stock::brewery::kp_folder();
    folder.pop_back();
    bool ok = true;
    if (!fs::isdir(folder)) fs::makedir(folder);
    // The folder is looked for again because this test, not the result of makedir, decides whether
    // the save goes on.
    if (!fs::isdir(folder)) {
        tk::kom3(Value::array({Value("Nie udana pro`ba utworzenia katalogu:"), Value(folder)}), 0,
                 0, 5);
        ok = false;
    }
    if (ok) {
        memvar::assign("kp_fcat", Value(alltrim(memvar::text("kp_fcat"))));
        ok = ok_kat_kp(memvar::text("kp_fcat"));
    }
    if (ok) {
        std::string f = memvar::text("kp_fcat");
        // "out" becomes "out\", the form kp_ini_p also gives a loaded folder.
        if (f.empty() || f.back() != '\\') memvar::assign("kp_fcat", Value(f + "\\"));
        if (lZrobStyk) ok = kp_styk();
    }
    if (ok) {
        // Set before the save because the mask "kp_*" takes it into the file, where the next
        // kp_ini_p looks for it.
        memvar::assign("kp_init", Value(true));
        // The password goes into the file enciphered; the memory keeps it as typed.
        const std::string pas = memvar::text("kp_ftp_pas");
        memvar::assign("kp_ftp_pas",
                       Value(alltrim(pas).empty() ? std::string() : suite::zaszyfrb64(pas)));
        ok = save_memvars(fs::map_path(kp_enterprise_file()), "kp_*");
        // Put back before ok is looked at, so a failed save also leaves the typed password in
        // memory.
        memvar::assign("kp_ftp_pas", Value(pas));
        if (ok) ok = save_memvars(fs::map_path(kp_branch_file()), "kz_*");
        if (ok) {
            keep_private(kp_enterprise_file());
            keep_private(kp_branch_file());
        }
    }
    // At a p_query of 2 or less the outcome is told by the return value alone.
    if (memvar::num("p_query") > 2)
        tk::kom3(Value(ok ? "Parametry zostal`y zapisane !" : "Parametry nie zostal`y zapisane !"),
                 0, 0, 3);
    return ok;
}

bool price_history_kept() {
    // The flag works in reverse: sp_ceny true means no price history, and the run is refused.
    if (!memvar::log("sp_ceny")) return true;
    tk::kom3(Value("Opcja doste`pna tylko dla ux`ytkowniko`w pracuja`cych \"z historia` cen\"!"), 0,
             0, 3);
    return false;
}

void say_init_error(const Value& nBlad, const Value& cBlad) {
    if (nBlad.as_num() <= 0) return;
    // Error 1004 is formatted ten wide, trimmed to "#1004" and the line padded to 60 columns like
    // the detail lines below.
    Array lines{Value("Bl`a`d w trakcie inicjacji wymiany danych z Kompania` Piwowarska`"),
                Value(padr("Bl`a`d: #" + alltrim(str(nBlad.as_num(), 10, 0)), 60))};
    if (cBlad.is_array())
        for (const Value& e : cBlad.arr()) lines.emplace_back(padr(e.as_str(), 60));
    else
        lines.emplace_back(padr(cBlad.as_str(), 60));
    tk::kom3(Value::array(lines), 0, 0, 5);
}

std::string exchange_warehouses() {
    const std::string magi = memvar::text("kz_magi");
    // A marked list goes back untrimmed, since the leading blanks belong to its three-column
    // numbers. For "wszystkie", warehouses 1 and 12 give "  1| 12|".
    if (alltrim(magi) != "wszystkie") return magi;
    std::string all;
    for (int n : suite::warehouse_numbers()) all.append(str(n, 3, 0)).append("|");
    return all;
}

int datum_number(const char* setting) {
    const std::string v = alltrim(memvar::text(setting));
    // The condition covers both tests before the "?": blank or "brak" in any case gives 0, for
    // which card_datum returns nil without a lookup.
    return v.empty() || lower_ascii(v) == "brak" ? 0 : static_cast<int>(val(v));
}

Value card_datum(int number) {
    if (number <= 0) return {};
    // Filled for the call's sake; the caller gets the datum's value alone.
    Value id, len, dec;
    return goods::matdoddane(Value(number), Value(), Value(), Value(), id, len, dec);
}

bool kp_message(std::initializer_list<std::string> lines, int style) {
    Array a;
    for (const std::string& l : lines) a.emplace_back(l);
    // A single line is passed as plain text, several as a list.
    tk::kom3(a.size() == 1 ? a[0] : Value::array(a), 0, 0, style);
    return false;
}

}  // namespace exchange::brewery
