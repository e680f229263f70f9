#include "goods/regroup.h"

#include <vector>

#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods {
namespace {

// The value of a line of the renumbering file: the text between its first two double quotes.
std::string line_value(const std::vector<std::string>& lines, size_t n) {
    return n <= lines.size() ? token(lines[n - 1], "\"", 2) : std::string();
}

}  // namespace

std::string czmplik() {
    return "ZMG" + strtran(suite::przeds(), " ", "_") + suite::zaklad() + ".INF";
}

bool okoldzmgr() {
    std::string file = suite::przeds_path(suite::przeds()) + czmplik();
    if (!fs::file(file)) return true;
    std::vector<std::string> lines = fs::file2array(file);
    if (alltrim(line_value(lines, 1)) != alltrim(suite::przeds()) ||
        alltrim(line_value(lines, 2)) != alltrim(suite::zaklad())) {
        tk::kom3(Value::array({Value("Plik: \"" + czmplik() + "\" zawiera numer zakl`adu lub"),
                               Value("przedsie`biorstwa niezgodny z nazwa` pliku !"),
                               Value("Dalsza praca programu jest niemox`liwa,"),
                               Value("ze wzgle`du na niedkon`czona` zmiane` numeru grupy."),
                               Value("Skontaktuj sie` z producentem oprogramowania.")}),
                 0, 0, 5);
        return false;
    }
    std::string stary = padl(alltrim(line_value(lines, 5)), 5);
    std::string nowy = padl(alltrim(line_value(lines, 6)), 5);

    std::vector<std::string> tables{"GRUPY"};
    const Value* fk = memvar::find("sp_fk");
    if (fk && fk->as_log(false)) tables.push_back("GRKONTA");
    tables.push_back("MATGRUPY");
    tables.push_back("CEN_TOW");
    std::vector<std::string> opened;
    bool result = true;
    for (const std::string& t : tables) {
        if (db::areas().find(t)) continue;
        if (!db::_open_set(t, "S")) {
            result = false;
            break;
        }
        opened.push_back(t);
    }
    if (result) {
        // The renumbering itself belongs to the group register; without it nothing is completed.
        result = zm_grupy(stary, nowy);
    }
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) db::_close_set(*it);
    return result;
}

static const expr::Registrar reg_okoldzmgr("OKOLDZMGR",
                                           [](expr::Args&) { return Value(okoldzmgr()); });
static const expr::Registrar reg_czmplik("CZMPLIK", [](expr::Args&) { return Value(czmplik()); });

}  // namespace goods
