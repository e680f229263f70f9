// The order file of an own purchase order for the EPACTA purchasing platform: one line per
// order item whose goods card is found, in item-number order, "<partner's code>;<quantity>"
// followed by CR LF and nothing else. The partner's code of a goods item is kept in the remarks
// of its goods card. The file is written into the order-file folder of the order settings under
// the name the operator gives; the name is a plain file name, so what is typed never leads the
// file out of that folder. Only the semaphore of the order header is taken (two stations never
// write the file of one order at once); every table touched is given back as it was found.
#include <cmath>
#include <filesystem>
#include <string>

#include "orders/orders.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace orders {

namespace {

constexpr int kCopyMode = 7, kFolder = 8, kDefaultName = 9, kLetters = 10;

int setting_num(int n, int fallback) {
    const Value v = daj_par_zam(n);
    return v.is_num() ? static_cast<int>(v.num()) : fallback;
}

std::string setting_text(int n) {
    const Value v = daj_par_zam(n);
    return v.is_char() ? v.str() : std::string();
}

// The folder of the order files with its closing backslash.
std::string order_folder() {
    std::string f = alltrim(setting_text(kFolder));
    if (f.empty() || f.back() != '\\') f += "\\";
    return f;
}

// The letters of the station's standard and of the standard of the order files; empty when no
// translation is due.
std::pair<std::string, std::string> letter_sets() {
    const int pol = static_cast<int>(memvar::num("p_pol", 2));
    const int standard = setting_num(kLetters, 1);
    if ((pol == 1 && standard == 2) || (pol == 2 && standard == 1) || pol == 4) return {};
    const std::string to = standard == 2   ? text::daj_pol(1)
                           : standard == 3 ? std::string(
                                                 "\xA1\xC6\xCA\xA3\xD1\xD3\xA6\xAC\xAF"
                                                 "\xB1\xE6\xEA\xB3\xF1\xF3\xB6\xBC\xBF")
                                           : text::daj_pol(2);
    return {text::daj_pol(pol), to};
}

// A whole number as decimal digits, "-" before a negative one.
std::string whole(double v) {
    const double r = e_round(v, 0);
    const long long n = std::llround(r);
    return std::to_string(n);
}

// A file name that stays inside the folder: not empty, no folder separators or drive.
bool plain_file_name(const std::string& name) {
    const std::string n = alltrim(name);
    return !n.empty() && n != "." && n != ".." && n.find_first_of("\\/:") == std::string::npos;
}

db::WorkArea& area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError(alias, std::string("the table ") + alias + " is not open");
    return *w;
}

}  // namespace

bool sprawdz_plik(const std::string& name, const std::string& folder) {
    (void)folder;
    return plain_file_name(name);
}

std::string daj_n_plik(const std::string& cKatalog, const std::string& cDefPlik) {
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, 10, 25, 13, 55, "Wprowadz` dane", Value(38)));
    term::devpos(12, 28);
    term::devout("Nazwa pliku: ");
    Value name(padr(cDefPlik, 12).substr(0, 12));
    const std::string folder = alltrim(cKatalog);
    const Value check = term::make_block(
        [&name, folder](std::span<Value>) { return Value(sprawdz_plik(name.as_str(), folder)); });
    if (!tk::read_one_field(12, 41, name, Value("@X "), check)) return "";
    return padr(name.as_str(), 12);
}

bool zam_epacta(const std::string& codnosnik, const std::string& plik) {
    const std::string path = fs::map_path(order_folder() + rtrim(plik));
    // The lines go into a work file beside the order file, which takes its name only once every
    // line is written: a run stopped (Esc, a missing goods card, a short write) leaves no part
    // of an order for the partner to take, and a file of that name from before stays as it was.
    const std::string work = path + "~" + fs::nazwa_procesu();
    const int h = fs::fcreate(work);
    if (h < 0) {
        tk::kom3(Value::array({Value("Wysta`pil` bl`a`d DOS-a nr: " + std::to_string(fs::ferror())),
                               Value("Zapis pliku zamo`wienia zostal` anulowany.")}));
        return false;
    }
    bool ok = true;
    // Closes the work file; a complete one takes the order file's name, any other goes.
    struct PutInPlace {
        int handle;
        const std::string &work, &path;
        bool& ok;
        bool done = false;
        bool finish() {
            done = true;
            // On the disk before it takes its name, the name with its folder after.
            const bool forced = !ok || fs::fcommit(handle);
            const bool closed = fs::fclose(handle);
            std::error_code ec;
            const bool placed = !ok || (forced && closed && fs::long_replace(work, path));
            if (ok && !placed) {
                tk::kom3(Value("Wysta`pil`y problemy podczas zapisu pliku na dysk."));
                ok = false;
            }
            if (!ok) std::filesystem::remove(work, ec);
            return ok;
        }
        ~PutInPlace() {
            if (done) return;
            ok = false;
            finish();
        }
    } put_in_place{h, work, path, ok};
    db::WorkArea& p = area("pozycje");
    const std::string key = suite::przeds() + suite::zaklad() + codnosnik;
    struct ClearScope {
        db::WorkArea& p;
        ~ClearScope() { db::db_set_scope(p, 255, Value()); }
    } clear_scope{p};
    db::db_set_scope(p, 0, Value(key + str(1, 5)));
    db::db_set_scope(p, 1, Value(key + "99999"));
    const double count = static_cast<double>(db::cmx_key_count(p));
    p.go_top();
    if (count == 0) return put_in_place.finish();
    tk::WindowGuard note(
        tk::kom4(Value("kopiowanie zamo`wienia do pliku: " + text::_upper(alltrim(plik)))));
    db::SavedAreas saved;
    saved.save("STAN_MAG", 2);
    db::WorkArea& m = area("stan_mag");
    const auto [from, to] = letter_sets();
    const bool price_part = memvar::log("sp_ceny");
    tk::ProgressBar bar("", tk::Stop::on_esc);
    double done = 0;
    for (; !p.eof() && db::field_text(p, "przeds") == suite::przeds() &&
           db::field_text(p, "zaklad") == suite::zaklad() &&
           db::field_text(p, "odnosnik") == codnosnik;
         p.skip()) {
        if (tk::przerwanie()) {
            ok = false;
            break;
        }
        const std::string material = db::field_text(p, "material");
        const double mag = db::field_num(p, "magazyn");
        const std::string card =
            suite::przeds() + suite::zaklad() + std::string(stock::kCardFilt) + material +
            str(price_part ? db::field_num(p, "cena") : 0.0, 13, 2) + str(mag, 3);
        if (m.seek(Value(text::_pl(card)))) {
            std::string line =
                alltrim(db::field_text(m, "uwagi")) + ";" + whole(db::field_num(p, "ilosc"));
            if (!from.empty()) line = text::_rt(line, from, to);
            line += "\r\n";
            if (fs::fwrite(h, line) != static_cast<long>(line.size())) {
                tk::kom3(Value("Wysta`pil`y problemy podczas zapisu pliku na dysk."));
                ok = false;
                break;
            }
        } else if (tk::decyzja(true, Value("Przerwac` kopiowanie zamo`wienia ?"), 0, 0,
                               Value::array({Value("Brak towaru: \"" + material + "\" w mag.: \"" +
                                                   alltrim(str(mag, 3)) + "\"!")}))) {
            ok = false;
            break;
        }
        bar.step(++done, count);
    }
    return put_in_place.finish();
}

bool zamow2plik(const std::string& codnosnik) {
    const int mode = setting_num(kCopyMode, 1);
    bool copy = mode == 3;
    if (mode == 2) copy = tk::decyzja(true, Value("Kopiowac` zamo`wienie do pliku EPACTA?"));
    if (!copy) return false;
    const int selected = db::areas().current_area();
    struct Reselect {
        int area;
        ~Reselect() { db::areas().select_area(area); }
    } reselect{selected};
    db::SavedAreas saved;
    saved.save("NAGLOWEK", 3);
    saved.save("POZYCJE", 1);
    db::WorkArea& n = area("naglowek");
    db::WorkArea& p = area("pozycje");
    const std::string key = suite::przeds() + suite::zaklad() + codnosnik;
    if (!n.seek(Value(key))) {
        tk::kom3(Value::array({Value("Brak dokumentu zamo`wienia o odnos`niku: \"" +
                                     alltrim(codnosnik) + "\""),
                               Value("w bazie NAGLOWEK.DBF")}),
                 0, 0, 3);
        return false;
    }
    db::areas().select_area(n.number());
    if (!db::semaf_t(true)) return false;
    struct Release {
        db::WorkArea& n;
        ~Release() {
            db::AreaGuard g(n.number());
            db::semaf_f();
        }
    } release{n};
    if (!p.seek(Value(key))) {
        tk::kom3(Value::array({Value("Brak pozycji dokumentu zamo`wienia o odnos`niku: \"" +
                                     alltrim(codnosnik) + "\""),
                               Value("w bazie POZYCJE.DBF")}),
                 0, 0, 3);
        return false;
    }
    if (!fs::jest_katalog(fs::map_path(alltrim(setting_text(kFolder))))) return false;
    const std::string name = daj_n_plik(setting_text(kFolder), setting_text(kDefaultName));
    if (name.empty()) return false;
    return zam_epacta(codnosnik, name);
}

}  // namespace orders
