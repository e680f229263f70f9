// The read run of a van-sales device: the transfer program fetches the device's files into the
// SET folder, the received files move into the device warehouse folder (an unread file of the
// same name is never pushed aside: it is read first), the readers fill the intermediate tables
// with a report "rapimp.txt", and every file read gets its backup name.
//
// A read never starts while documents of an earlier read still wait in the intermediate tables,
// and a reader that stops leaves the tables empty, so the review sees the documents of one read
// and all of them or none.
#include "devices/vansales/device_run.h"
#include "devices/vansales/vansales.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/suite/operators.h"
#include "platform/suite/vansales_folders.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::vansales {
namespace {

struct Group {
    const char* extensions;
    const char* markers;
};
// Groups A to D of the received files of a file-type set: A and B are read, C and D carried.
struct Groups {
    Group a, b, c, d;
};
const Groups& groups_of(int typ_plikow) {
    static const Groups first{{".fan|.ran|.fkn|.rkn", "!|&|!|&"},
                              {".fae|.rae|.fke|.rke", "~|1|~|1"},
                              {".opn|.zan|.wzn|.una|.kpw|.mel|.mm", "!|#|!|!|!|!|!"},
                              {".ope|.zae|.wze|.uel|.pae|.zwr", "~|2|~|~|3|~|"}};
    static const Groups second{{".una|.zan|.wzn", "!|#|!"},
                               {".uel|.zae|.wze|.pae", "~|2|~|~"},
                               {".opn|.trn|.kpw|.mel", "!|!|!|!"},
                               {".ope|.tre|.zwr", "~|~|3"}};
    return typ_plikow == 1 ? first : second;
}

db::WorkArea* device() {
    return db::areas().find("setslo");
}
int file_type_set() {
    return static_cast<int>(db::field_value(*device(), "typ_plikow").as_num());
}
std::string user() {
    return exchange_base_name(db::field_value(*device(), "uzytkownik").as_str());
}
std::string warehouse_folder() {
    return suite::set_katalog(
        static_cast<int>(val(db::field_value(*device(), "magazyn").as_str())));
}
std::string in_set(const std::string& name) {
    return std::string(kSetFolder) + "\\" + name;
}

Value marker_of(const Value& cZnaczek, const Value& cListZnacz, int i) {
    if (cListZnacz.is_char()) return Value(token(cListZnacz.str(), "|", i, true));
    return cZnaczek;
}

// Closes the intermediate tables on every way out of the read.
struct TablesBack {
    ~TablesBack() {
        db::_close_local("set_nagl");
        db::_close_local("set_poz");
    }
};

// Empties the intermediate tables unless the read went through.
struct EmptyUnlessDone {
    bool done = false;
    ~EmptyUnlessDone() {
        if (!done) set_zap_pos();
    }
};

}  // namespace

std::string unread_file(std::string_view cSciezka, bool carried) {
    const std::string u = user();
    if (u.empty()) return "";
    const Groups& g = groups_of(file_type_set());
    for (const Group* group : {&g.a, &g.b, &g.c, &g.d}) {
        if (!carried && (group == &g.c || group == &g.d)) break;
        for (int i = 1; i <= numtoken(group->extensions, "|"); ++i) {
            const std::string name = u + token(group->extensions, "|", i);
            if (fs::file(std::string(cSciezka) + "\\" + name)) return name;
        }
    }
    return "";
}

bool sa_pliki(std::string_view cSciezka) {
    return !unread_file(cSciezka, false).empty();
}

bool unread_files_stay(std::string_view cSciezka) {
    const std::string name = unread_file(cSciezka, true);
    if (name.empty()) return false;
    tk::kom3(Value::array({Value("W podkatalogu SETa lex`y nieodczytany plik: \"" + name + "\"."),
                           Value("Odczytaj dokumenty z SETa (F8), zanim usuniesz"),
                           Value("przypisanie magazynu do SETa.")}),
             0, 0, 3);
    return true;
}

// The markers are kept in the call for its callers: nothing is given a backup name here.
bool plikizseta(std::string_view cListExt, const Value& /*cZnaczek*/, const Value& /*cListZnacz*/) {
    const std::string u = user();
    if (u.empty()) return false;
    const std::string target = warehouse_folder() + "\\";
    bool result = true;
    for (int i = 1; i <= numtoken(cListExt, "|"); ++i) {
        const std::string name = u + token(cListExt, "|", i);
        if (!fs::file(in_set(name))) continue;
        // An unread file of the same name is never pushed aside: the marking after this read
        // would delete it under its backup name. The arriving file waits in SET instead.
        if (fs::file(target + name)) {
            result = false;
            tk::kom3(Value::array({Value("Plik \"" + name + "\" nie zostal` przeniesiony:"),
                                   Value("w podkatalogu SETa lex`y jeszcze nieodczytany"),
                                   Value("plik o tej nazwie.")}),
                     0, 0, 4);
            continue;
        }
        if (fs::frename(in_set(name), target + name) == 0) continue;
        result = false;
        tk::kom3(Value::array({Value("Bl`a`d przy przenoszeniu pliku: \"" + name + "\""),
                               Value("do podkatalogu SETa w magazynie.")}),
                 0, 0, 4);
    }
    return result;
}

bool set_zm_ext(int nErrHandle, std::string_view cExty, const Value& cZnaczek,
                const Value& cListZnacz) {
    const std::string folder = warehouse_folder() + "\\", u = user();
    for (int i = 1; i <= numtoken(cExty, "|"); ++i) {
        const std::string path = folder + u + token(cExty, "|", i);
        if (!zap_err(nErrHandle, "Zmiana rozszerzenia pliku: " + path)) return false;
        const std::string backup = set_ftylda(path, marker_of(cZnaczek, cListZnacz, i));
        if (fs::file(backup)) fs::ferase(backup);
        if ((fs::file(backup) || fs::frename(path, backup) != 0) &&
            !zap_err(nErrHandle, "Nie udana zmiana rozszerzenia !"))
            return false;
    }
    return true;
}

bool set_kop2set() {
    const Groups& g = groups_of(file_type_set());
    const bool ab = plikizseta(g.a.extensions, Value(), Value(g.a.markers)) &&
                    plikizseta(g.b.extensions, Value(), Value(g.b.markers));
    if (!ab && !tk::decyzja(false, Value("Kontynuowac` ?"), 0, 0,
                            Value::array({Value("Nie wszystkie pliki zostal`y skopiowane"),
                                          Value("do  podkatalogu w  magazynie  SETa."),
                                          Value("Dane przeniesione do baz pos`rednich"),
                                          Value("moga` byc` niekompletne !")})))
        return false;
    plikizseta(g.c.extensions, Value(), Value(g.c.markers));
    plikizseta(g.d.extensions, Value(), Value(g.d.markers));

    const std::string report_path = warehouse_folder() + "\\rapimp.txt";
    const int h = fs::fcreate(report_path);
    if (h < 0) {
        tk::kom3(Value::array({Value("Nie mox`na utworzyc` pliku RAPIMP.TXT z zapisem"),
                               Value("przebiegu importu danych do baz pos`rednich !")}),
                 0, 0, 3);
        return false;
    }
    // zap_err closes the report when a line fails; otherwise it is closed here.
    bool report_open = true;
    const auto line = [&](const std::string& text) {
        if (report_open) report_open = zap_err(h, text);
        return report_open;
    };
    struct ReportBack {
        int h;
        bool& open;
        ~ReportBack() {
            if (open) fs::fclose(h);
        }
    } report_back{h, report_open};
    EmptyUnlessDone tables;
    if (!line("") || !line("Import danych do baz posrednich") || !line("")) return false;
    const int typ = file_type_set();
    const std::vector<int> kinds =
        typ == 1 ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{1, 5, 10};
    for (int kind : kinds) {
        if (!set_f2b(kind, h)) {
            report_open = false;
            return false;
        }
    }
    if (typ != 1 && !set_p2b(h)) {
        report_open = false;
        return false;
    }
    if (!line("") || !line(text::_p("Operacja kopiowania danych do baz pos`rednich zakonczona")) ||
        !line(""))
        return false;
    tables.done = true;
    for (const Group* group : {&g.a, &g.b, &g.c, &g.d})
        if (!set_zm_ext(h, group->extensions, Value(), Value(group->markers))) {
            report_open = false;
            return false;
        }
    report_open = false;
    if (!fs::fclose(h)) return false;
    if (tk::decyzja(true, Value("Czy chcesz przegla`dac` raport ?"), 0, 0,
                    Value("Operacja kopiowanie danych do baz pos`rednich zakon`czona.")))
        tk::mk_viewer(report_path);
    return true;
}

bool set_imp1() {
    const int selected = db::areas().current_area();
    struct SelectBack {
        int area;
        ~SelectBack() { db::areas().select_area(area); }
    } select_back{selected};
    const std::string folder = warehouse_folder();
    const std::string program = set_exe();
    const std::string u = user();
    if (u.empty()) {
        tk::kom3(Value("Nie okres`lono nazwy identyfikuja`cej ux`ytkownika SETa !"), 0, 0, 3);
        return false;
    }
    if (!set_ok_program(program)) return false;
    const bool test_mode = fs::file("DEBUG");
    if (!test_mode && !fs::file(in_set(program))) {
        // Named by its place, as the load names it: the program must stand in the SET folder.
        tk::kom3(Value("Brak pliku komunikacyjnego: \"" + in_set(program) + "\" !"), 0, 0, 3);
        return false;
    }
    if (!_open_s_nagl(folder, "E")) return false;
    TablesBack tables_back;
    if (!_open_s_poz(folder, "E")) return false;
    const auto waiting = [] {
        tk::kom3(Value::array({Value("W bazach pos`rednich sa` jeszcze nieprzesl`ane"),
                               Value("dokumenty z poprzedniego importu z SETa."),
                               Value("Dokonaj przesyl`u lub anuluj dokumenty.")}),
                 0, 0, 3);
    };
    if (!suite::doki_w_sys()) {
        waiting();
        return false;
    }
    set_zap_pos();
    // A file an earlier read left unread (its operator stopped before the reading) is read
    // first, and nothing is fetched from the device meanwhile: a file arriving under its name
    // would otherwise stand in its place.
    if (const std::string unread = unread_file(folder, false); !unread.empty()) {
        tk::kom3(
            Value::array({Value("W podkatalogu SETa lex`y nieodczytany plik: \"" + unread + "\"."),
                          Value("Teraz zostana` odczytane pliki z podkatalogu,"),
                          Value("bez transmisji z urza`dzenia SET."),
                          Value("Potem odczytaj dokumenty z SETa ponownie.")}),
            0, 0, 3);
        set_kop2set();
        return true;
    }
    const std::string parameters = u + ".wew";
    if (!test_mode) {
        if (!fs::file(folder + "\\" + parameters)) {
            tk::kom3(Value::array({Value("Brak pliku: " + parameters),
                                   Value("w podkatalogu SETa dla magazynu")}),
                     0, 0, 3);
            return true;
        }
        if (fs::copyfile(folder + "\\" + parameters, in_set(parameters)) != 0) {
            tk::kom3(Value("Bl`ad przy kopiowaniu pliku: " + parameters), 0, 0, 3);
            return true;
        }
        const bool ran = run_transfer(true);
        fs::ferase(in_set(parameters));
        if (!ran) return true;
    }
    if (!sa_pliki(kSetFolder)) {
        tk::kom3(Value("Pliki wymiany: \"SET\\" + u + ".* nie zostal`y utworzone !"), 0, 0, 3);
        return true;
    }
    if (!fs::isdir(folder)) {
        tk::kom3(Value("Brak katalogu SETa: \"" + folder + "\" !"), 0, 0, 3);
        return true;
    }
    if (!suite::doki_w_sys()) {
        waiting();
        return true;
    }
    set_zap_pos();
    set_kop2set();
    return true;
}

bool set_import() {
    db::WorkArea* w = device();
    DeviceRun run;
    if (!run.start(w, "Chcesz odczytac` dokumenty z urza`dzenia SET ?")) return false;
    tk::WindowGuard window(run.open_window("Import danych z SETa"));
    set_imp1();
    return true;
}

namespace {
const expr::Registrar reg_set_import("SET_IMPORT", [](expr::Args&) { return Value(set_import()); });
const expr::Registrar reg_set_imp1("SET_IMP1", [](expr::Args&) { return Value(set_imp1()); });
const expr::Registrar reg_sa_pliki("SA_PLIKI",
                                   [](expr::Args& a) { return Value(sa_pliki(a[0].as_str())); });
const expr::Registrar reg_plikizseta("PLIKIZSETA", [](expr::Args& a) {
    return Value(plikizseta(a[0].as_str(), a[1], a[2]));
});
const expr::Registrar reg_set_zm_ext("SET_ZM_EXT", [](expr::Args& a) {
    return Value(set_zm_ext(static_cast<int>(a[0].as_num()), a[1].as_str(), a[2], a[3]));
});
const expr::Registrar reg_set_kop2set("SET_KOP2SET",
                                      [](expr::Args&) { return Value(set_kop2set()); });
}  // namespace

}  // namespace devices::vansales
