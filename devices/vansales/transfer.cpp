// The exchange between a device warehouse folder and the SET folder, where every device's
// transfer program runs: the mover of a device's exchange files with its undo, the command line
// of the transfer program, and the transfer step of a load.
//
// The program runs through the program runner with an argument vector and the SET folder as its
// working folder: the process never changes its own folder and no command processor reads the
// line. The batch file of method 3 ("winbat.bat") is run the same way, as a program of the SET
// folder. A program that ends with a code other than 0 has failed and is said so.
#include "devices/vansales/vansales.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/run.h"
#include "platform/suite/vansales_folders.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace devices::vansales {
namespace {

const char* const kLoadSet = ".tow|.kon|.wew";
const char* const kReturnSet = ".tow|.kon|.wew|.~tw|.~ko";

Value device_field(const char* name) {
    db::WorkArea* w = db::areas().find("setslo");
    return w ? db::field_value(*w, name) : Value();
}

int device_warehouse() {
    return static_cast<int>(val(device_field("magazyn").as_str()));
}

std::string in_set(const std::string& name) {
    return std::string(kSetFolder) + "\\" + name;
}

}  // namespace

bool set_fmove(std::string_view cUser, const Value& lDoSet, int nMag, std::string_view cListExt) {
    const bool into_set = lDoSet.is_log() ? lDoSet.log() : true;
    const std::string user = exchange_base_name(cUser);
    if (user.empty()) return false;
    const std::string warehouse = suite::set_katalog(nMag) + "\\";
    const std::string set = std::string(kSetFolder) + "\\";
    const std::string& from = into_set ? warehouse : set;
    const std::string& to = into_set ? set : warehouse;
    const int count = numtoken(cListExt, "|");
    for (int i = 1; i <= count; ++i) {
        const std::string name = user + token(cListExt, "|", i);
        bool failed = fs::file(to + name) && fs::ferase(to + name) == -1;
        if (!failed && fs::file(from + name)) failed = fs::frename(from + name, to + name) == -1;
        if (!failed) continue;
        tk::kom3(
            Value::array({Value("Bl`a`d w trakcie przenoszenia zbioro`w:"),
                          Value(into_set ? "do katalogu SET !" : "do podkatalogu magazynu !")}),
            0, 0, 3);
        for (int j = i - 1; j >= 1; --j) {
            const std::string back = user + token(cListExt, "|", j);
            if (!fs::file(to + back)) continue;  // nothing was moved under this name
            const bool undone = (!fs::file(from + back) || fs::ferase(from + back) == 0) &&
                                fs::frename(to + back, from + back) == 0;
            if (!undone)
                tk::kom3(Value::array(
                             {Value("Bl`a`d w trakcie powrotnego przenoszenia zbioru:"),
                              Value("\"" + back + "\""),
                              Value(into_set ? "do podkatalogu magazynu !" : "do katalogu SET !")}),
                         0, 0, 3);
        }
        return false;
    }
    return true;
}

std::vector<std::string> transfer_command(bool reading) {
    const std::string program = set_exe();
    const std::string user = exchange_base_name(device_field("uzytkownik").as_str());
    if (user.empty() || !set_ok_program(program)) return {};
    const int method = static_cast<int>(device_field("sposob_kom").as_num());
    const int com = static_cast<int>(device_field("com").as_num());
    std::vector<std::string> argv{in_set(program)};
    if (method == 1) {
        argv.insert(argv.end(), {user, reading ? "/R" : "/Z"});
        if (com != 0) argv.push_back("/C" + alltrim(str(com, 10)));
    } else if (method == 2) {
        argv.insert(argv.end(), {"/W", user + ".wew"});
    } else {
        argv.insert(argv.end(), {"/PPC", reading ? "/R" : "/Z", user + ".wew"});
    }
    return argv;
}

bool run_transfer(bool reading) {
    const std::vector<std::string> argv = transfer_command(reading);
    if (argv.empty()) return false;
    fs::RunOptions options;
    options.workdir = kSetFolder;
    std::string why;
    const int code = fs::run_program(argv, options, &why);
    if (code == 0) return true;
    tk::kom3(Value::array({Value("Program komunikacyjny " + set_exe() +
                                 (code < 0 ? " nie zostal` uruchomiony !"
                                           : " zakon`czyl` prace` z bl`e`dem nr " +
                                                 alltrim(str(code, 10)) + " !")),
                           Value(why)}),
             0, 0, 3);
    return false;
}

bool set_zaladunek() {
    if (alltrim(device_field("wersja").as_str()).empty()) {
        tk::kom3(Value("Nie okres`lono wersji SETa !"), 0, 0, 3);
        return false;
    }
    const std::string program = set_exe();
    if (!set_ok_program(program)) return false;
    if (!fs::file(in_set(program))) {
        tk::kom3(Value("Brak programu komunikacyjnego \"" + in_set(program) + "\" !"), 0, 0, 3);
        return false;
    }
    const std::string user = device_field("uzytkownik").as_str();
    const int mag = device_warehouse();
    if (!set_fmove(user, Value(true), mag, kLoadSet)) return false;
    const bool ran = run_transfer(false);
    set_fmove(user, Value(false), mag, kReturnSet);
    return ran;
}

namespace {
const expr::Registrar reg_set_fmove("SET_FMOVE", [](expr::Args& a) {
    return Value(set_fmove(a[0].as_str(), a[1], static_cast<int>(a[2].as_num()), a[3].as_str()));
});
const expr::Registrar reg_set_zaladunek("SET_ZALADUNEK",
                                        [](expr::Args&) { return Value(set_zaladunek()); });
}  // namespace

}  // namespace devices::vansales
