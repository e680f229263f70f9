// The stocktaking file for Pepsi (INW2PSI): a stocktaking pattern Pepsi gave, chosen in the
// orders folder, turned line by line (ZAP_L_INW) into the stocktaking file with the quantity on
// hand of each listed product in the Pepsi warehouse; written into the temporary file of the
// output-file service and given its final name only when whole.
#include <optional>
#include <string>

#include "exchange/pepsi/output_file.h"
#include "exchange/pepsi/pepsi.h"
#include "exchange/pepsi/reports.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/lowio.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/file_picker.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace memvar = platform::memvar;
namespace suite = platform::suite;
namespace fs = platform::fs;

namespace {

// The quantity on hand of the goods item in the Pepsi warehouse, as written. Where the item
// has several cards in that warehouse (one per purchase price) their quantities add up: the
// first card alone would report only part of the stock. The file holds the whole number in 7
// characters: a quantity that needs more is refused, naming the goods item and the quantity,
// and nothing is returned.
std::optional<std::string> stock_of(const std::string& code) {
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return "0";
    const int pepsi_mag = static_cast<int>(memvar::num("sp_psi_mag"));
    const std::string mag = platform::padl(std::to_string(pepsi_mag), 3);
    const std::string key = suite::branch_key() + "11" + platform::padr(code, 13).substr(0, 13);
    if (!s->seek(Value(platform::text::_pl(key + mag)))) return "0";
    double ilosc = 0;
    for (; !s->eof(); s->skip()) {
        const std::string card = db::field_text(*s, "przeds") + db::field_text(*s, "zaklad") +
                                 db::field_text(*s, "filt") + db::field_text(*s, "material");
        if (platform::text::_pl(card) != platform::text::_pl(key) ||
            static_cast<int>(db::field_num(*s, "magazyn")) != pepsi_mag)
            break;
        ilosc += db::field_num(*s, "ilosc");
    }
    const std::string q = platform::alltrim(platform::str(ilosc, 20, 0));
    if (q.size() > 7) {
        tk::kom3(Value::array({Value("Stan towaru \"" + platform::alltrim(code) + "\": " + q),
                               Value("nie mies`ci sie` w 7 znakach pliku inwentaryzacji!")}));
        return std::nullopt;
    }
    return q;
}

bool write_whole(PepsiOutput& out, const std::string& record) {
    if (out.write(record)) return true;
    tk::kom3(Value("Wysta`pil`y problemy podczas zapisu do pliku tymczasowego."));
    return false;
}

}  // namespace

bool zap_l_inw(const std::string& line, PepsiOutput& out, int& nr_hash) {
    std::string record;
    if (line.compare(0, 2, "#!") == 0) {
        ++nr_hash;
        if (nr_hash == 1) return true;
        if (nr_hash == 2) {
            const size_t blank = line.rfind(' ');
            const std::string last = blank == std::string::npos ? "" : line.substr(blank + 1);
            if (!write_whole(out, "#!" + last + "\r\n")) return false;
        }
        record = "#!";
    } else {
        const std::string a = platform::tokenleft(line, ";", 1);
        const std::string b = platform::tokenright(line, ";", 3);
        const std::string f2 = platform::token(line, ";", 2, true);
        const std::string code = platform::token(line, ";", 3, true);
        const std::optional<std::string> q = stock_of(code);
        if (!q) return false;
        record = a + ";;" + b + ";0;" + *q + ";" + f2 + ";";
    }
    return write_whole(out, record + "\r\n");
}

bool inw2psi() {
    std::string folder = platform::alltrim(memvar::text("sp_psi_ka1"));
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    const Value chosen = tk::browse_directory(
        folder + platform::alltrim(memvar::text("sp_psi_in3")) + "*.txt", "Wybierz plik");
    if (!chosen.is_array() || chosen.arr().empty() || chosen.at(1).as_str().empty()) {
        tk::kom3(Value("Brak wzorca inwentaryzacji !"));
        return false;
    }
    const std::string pattern = folder + chosen.at(1).as_str();
    db::SavedAreas saved;
    saved.save("STAN_MAG", 4);
    saved.save("ID_MAGAZ", 1);
    PepsiOutput out("i");
    if (!out.create()) return false;
    bool zwrot = false;
    {
        tk::WindowGuard note(tk::kom4(Value("zapis inwentaryzacji do pliku Pepsi...")));
        tk::ProgressBar bar;
        long ile_rek = 0;
        const int h = fs::fopen(pattern, fs::FO_READ);
        if (h < 0) {
            tk::kom3(Value("Bl`a`d otwarcia wzorca inwentaryzacji!"));
        } else {
            ile_rek = fs::fseek(h, 0, 2);
            fs::fclose(h);
            if (ile_rek == 0) tk::kom3(Value("Brak danych we wzorcu inwentaryzacji!"));
        }
        if (ile_rek > 0) {
            int state = -999;
            std::string buffer;
            int nr_hash = 0;
            double read = 0;
            zwrot = true;
            for (;;) {
                const std::string line = fs::read_line(state, buffer, pattern);
                read += static_cast<double>(line.size()) + 2;
                bar.step(read, static_cast<double>(ile_rek));
                if (state < 0 && buffer.empty() && line.empty()) break;
                if (!zap_l_inw(line, out, nr_hash)) {
                    zwrot = false;
                    break;
                }
                if (state < 0 && buffer.empty()) break;
            }
        }
    }
    saved.restore();
    return out.finish(zwrot) && zwrot;
}

namespace {
namespace expr = platform::expr;
const expr::Registrar reg_inw2psi("INW2PSI", [](expr::Args&) -> Value { return Value(inw2psi()); });
}  // namespace

}  // namespace exchange::pepsi
