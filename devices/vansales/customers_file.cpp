// The device's customer list (SET_KONT of its warehouse folder) as it goes to the device: each
// row refreshed from the customer register or dropped when its customer has left it, one line
// per customer in Mazovia, at most as many customers as the device takes.
//
// The customer file is written under a work name and renamed into place only when whole and
// within the limit, so the transfer never finds half a customer file.
#include <optional>
#include <vector>

#include "devices/vansales/vansales.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/nip.h"
#include "platform/suite/vansales_folders.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::vansales {
namespace {

std::string text_of(db::WorkArea& w, const char* field) {
    return alltrim(db::field_value(w, field).as_str());
}

}  // namespace

std::vector<uint32_t> rows_in_order(db::WorkArea& s) {
    std::vector<uint32_t> rows;
    for (s.go_top(); !s.eof(); s.skip()) rows.push_back(s.recno());
    return rows;
}

bool set_k2kont() {
    db::WorkArea& k = *db::areas().find("kontrahe");
    db::WorkArea& s = *db::areas().find("set_kont");
    if (text_of(k, "nazwa").size() > 40)
        tk::kom3(Value::array({Value("Kontrahent: " + text::_p(text_of(k, "skrot"))),
                               Value("nazwa zostanie obcie`ta do 40 znako`w !")}),
                 0, 0, 3);
    std::string address = text_of(k, "ulica") + ", " + text_of(k, "nr_d");
    if (!text_of(k, "nr_m").empty()) address += "/" + text_of(k, "nr_m");
    db::put_field(s, "kod", Value(padl(db::field_value(k, "kontrahent").as_str(), 8)));
    db::put_field(s, "skrot", db::field_value(k, "skrot"));
    db::put_field(s, "nazwa1", Value(padr(db::field_value(k, "nazwa").as_str(), 40)));
    db::put_field(s, "adres1", Value(padr(address, 40)));
    db::put_field(
        s, "kod_p",
        Value(transform(Value(strtran(db::field_value(k, "kod").as_str(), "-", "")), "@R 99-999")));
    db::put_field(s, "miasto", db::field_value(k, "miasto"));
    // The row's widths are the device's: a wider tax number or a local unit's 14-digit number
    // is cut to them, as the name and the address are.
    db::put_field(s, "NIP", Value(padr(suite::daj_nip(db::field_value(k, "nip").as_str()), 13)));
    db::put_field(s, "regon", Value(padr(db::field_value(k, "regon").as_str(), 11)));
    db::put_field(s, "inne", Value(text_of(k, "uwagi").substr(0, 23)));
    s.table().flush_record();
    return true;
}

bool wer_kontr1(double& ile_ok) {
    db::WorkArea& k = *db::areas().find("kontrahe");
    db::WorkArea& s = *db::areas().find("set_kont");
    const std::string kod = db::field_value(s, "kod").as_str();
    if (k.seek(Value(suite::przeds() + kod.substr(kod.size() > 6 ? kod.size() - 6 : 0)))) {
        set_k2kont();
        ++ile_ok;
        return true;
    }
    s.delete_record();
    s.table().flush_record();
    return false;
}

bool set_linkon(std::string& cLinia) {
    db::WorkArea& s = *db::areas().find("set_kont");
    std::string line;
    for (const char* f :
         {"kod", "nazwa1", "", "adres1", "kod_p", "miasto", "", "NIP", "regon", "", "inne", ""}) {
        const std::string value = *f ? text_of(s, f) : std::string();
        line += (line.empty() ? "\"" : ",\"") + value + "\"";
    }
    Value converted(line + "\r\n");
    if (!changemaz(converted, Value(false))) {
        cLinia.clear();
        tk::kom3(Value("Bl`a`d konwersji do standardu MAZOWII !"), 0, 0, 3);
        return false;
    }
    cLinia = converted.str();
    return true;
}

bool set_kon2lin(int handle) {
    std::string line;
    if (!set_linkon(line)) return false;
    if (fs::fwrite(handle, line, static_cast<long>(line.size())) == static_cast<long>(line.size()))
        return true;
    tk::kom3(Value("Bl`a`d zapisu pliku wymiany dla kontrahento`w !"), 0, 0, 3);
    return false;
}

bool set_kont2plik() {
    const int caller = db::areas().current_area();
    db::WorkArea& device = *db::areas().find("setslo");
    const std::string user = exchange_base_name(db::field_value(device, "uzytkownik").as_str());
    if (user.empty()) {
        tk::kom3(Value("Nie okres`lono nazwy identyfikuja`cej ux`ytkownika SETa !"), 0, 0, 3);
        return false;
    }
    const std::string folder =
        suite::set_katalog(static_cast<int>(val(db::field_value(device, "magazyn").as_str())));
    if (!db::_open_local(fs::map_path(folder), "SET_KONT", "set_kont", "E")) return false;
    struct Back {
        int caller;
        ~Back() {
            db::_close_local("set_kont");
            db::areas().select_area(caller);
        }
    } back{caller};
    const double max_kontr = db::field_value(device, "max_kontr").as_num();
    const std::string path = folder + "\\" + user + ".kon", work = folder + "\\" + user + ".ko$";
    bool result = true;
    double written = 0;
    {
        db::SavedAreas saved;
        saved.save("KONTRAHE", 1);
        saved.save("SET_KONT", 2);
        db::WorkArea& s = *db::areas().find("set_kont");
        tk::WindowGuard note(tk::kom4(Value("tworzenie pliku wymiany kontrahento`w ...")));
        const double total = static_cast<double>(db::cmx_key_count(s));
        const int h = fs::fcreate(work);
        if (h < 0) {
            tk::kom3(Value("Bl`a`d tworzenia pliku wymiany kontrahento`w: " + path));
            return false;
        }
        {
            tk::StatlineGuard help("Esc-Przerwanie");
            tk::WindowGuard bar(tk::initprogres());
            // The refresh changes the rows' keys: the rows are taken in their order first, so a
            // row that moves is neither visited twice nor passed over.
            double done = 0;
            for (uint32_t row : rows_in_order(s)) {
                s.go_to(row);
                if (tk::przerwanie()) {
                    result = false;
                    break;
                }
                tk::goprogres(++done, total);
                if (!wer_kontr1(written)) continue;
                if (written > max_kontr) break;
                if (!set_kon2lin(h)) {
                    result = false;
                    break;
                }
            }
        }
        // On the disk before it takes its name: a loss of power leaves the earlier file or this
        // one, whole.
        const bool forced = fs::fcommit(h);
        if (!fs::fclose(h) || !forced) {
            tk::kom3(Value("Bl`a`d zamknie`cia pliku wymiany " + path + " !"), 0, 0, 3);
            fs::ferase(work);
            return false;
        }
        Value lines =
            Value::array({Value("Dozwolona ilos`c` kontrahento`w: " + alltrim(str(max_kontr, 10))),
                          Value("   Wprowadzona ilos`c` w pliku: " + alltrim(str(written, 10)))});
        if (written > max_kontr) {
            result = false;
            lines.arr().push_back(Value(""));
            lines.arr().push_back(
                Value("Przekroczona ilos`c` kontrahento`w dla urza`dzenia SET !"));
        }
        // Only a whole file within the limit takes the customer file's name, in one step, its
        // folder forced with it before the count is told.
        if (result) result = fs::long_replace(work, path);
        if (!result) {
            if (fs::file(path)) fs::ferase(path);
            lines.arr().push_back(Value("Plik wymiany: " + path + " zostal` usunie`ty."));
        }
        if (fs::file(work)) fs::ferase(work);
        // The work note is gone before the count is told.
        note.close();
        tk::kom3(lines, 0, 0, 4);
    }
    return result;
}

namespace {
const expr::Registrar reg_set_kont2plik("SET_KONT2PLIK",
                                        [](expr::Args&) { return Value(set_kont2plik()); });
const expr::Registrar reg_set_linkon("SET_LINKON", [](expr::Args& a) {
    std::string line;
    const bool ok = set_linkon(line);
    a[0] = Value(line);
    return Value(ok);
});
const expr::Registrar reg_set_kon2lin("SET_KON2LIN", [](expr::Args& a) {
    return Value(set_kon2lin(static_cast<int>(a[0].as_num())));
});
const expr::Registrar reg_wer_kontr1("WER_KONTR1", [](expr::Args& a) {
    double n = a[0].as_num();
    const bool ok = wer_kontr1(n);
    a[0] = Value(n);
    return Value(ok);
});
}  // namespace

}  // namespace devices::vansales
