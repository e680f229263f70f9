// Texts exchanged with a van-sales device are in Mazovia whatever letter standard the tables use
// (p_pol); the load files are converted on their way out and the goods codes read back on their
// way in. Also the backup names of device files and the size of a file.
#include "devices/vansales/vansales.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace devices::vansales {

bool changemaz(Value& s, const Value& kier) {
    const bool from_device = kier.is_log() ? kier.log() : true;
    if (!s.is_char()) return false;
    const Value* pol = memvar::find("p_pol");
    if (!pol || !pol->is_num() || pol->num() == text::kMazovia) return true;
    const int standard = static_cast<int>(pol->num());
    if (from_device)
        s = Value(text::_rt(s.str(), text::daj_pol(text::kMazovia), text::daj_pol(standard)));
    else if (standard != text::kNoPolish)
        s = Value(text::_rt(s.str(), text::daj_pol(standard), text::daj_pol(text::kMazovia)));
    return true;
}

std::string set_ftylda(std::string_view cFile, const Value& cZnak) {
    const std::string marker = cZnak.is_char() ? cZnak.str() : "!";
    const size_t dot = cFile.rfind('.');
    if (dot == std::string_view::npos) return std::string(cFile) + "." + marker;
    const std::string_view ext = cFile.substr(dot + 1);
    return rtrim(std::string(cFile.substr(0, dot + 1)) + marker +
                 std::string(ext.size() > 1 ? ext.substr(1, 2) : std::string_view{}));
}

bool set_aside_exchange_file(const std::string& path, const std::string& why) {
    if (!fs::file(path)) return true;
    const std::string backup = set_ftylda(path);
    if (fs::file(backup)) fs::ferase(backup);
    return fs::frename(path, backup) == 0 ||
           tk::decyzja(true, Value("Usuna`c` mimo to istnieja`cy plik ?"), 0, 0,
                       Value::array({Value("Plik wymiany: \"" + path + "\" jux` istnieje."),
                                     Value(why)}));
}

double fsize(std::string_view cPlik) {
    const Value list = fs::directory(cPlik);
    if (!list.is_array() || list.arr().empty()) return 0;
    const Value& first = list.arr()[0];
    return first.is_array() && first.arr().size() > 1 ? first.arr()[1].as_num() : 0;
}

namespace {

const expr::Registrar reg_changemaz("CHANGEMAZ", [](expr::Args& a) {
    Value s = a[0];
    const bool ok = changemaz(s, a[1]);
    if (ok) a[0] = s;
    return Value(ok);
});
const expr::Registrar reg_set_ftylda("SET_FTYLDA", [](expr::Args& a) {
    return Value(set_ftylda(a[0].as_str(), a[1]));
});
const expr::Registrar reg_fsize("FSIZE", [](expr::Args& a) { return Value(fsize(a[0].as_str())); });

}  // namespace

}  // namespace devices::vansales
