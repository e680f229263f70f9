// The brewery's category file KATEGORIE.csv read into the goods' additional data (KP_KAT): for
// every line the goods item (branch code, "_", goods code), its category identifier and name
// and its two unit converters, written into the additional-data fields the line's branch names
// (kz_id_kat, kz_kateg, kz_przel_s, kz_przel_l) on each of the goods' cards of the chosen
// warehouses. The file comes from the exchange folder, fetched first from the FTP server when
// the exchange goes through it; the server's copy is deleted only after a whole run.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchange/brewery/csv_files.h"
#include "exchange/brewery/ftp_link.h"
#include "exchange/brewery/settings.h"
#include "exchange/brewery/settings_sets.h"
#include "goods/adddata/definitions.h"
#include "goods/adddata/item_data.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace exchange::brewery {

bool ust_nag_kp(const std::string& cPlik, std::vector<std::string>& aTabNagl, std::string cLinia) {
    aTabNagl.clear();
    if (cLinia.rfind("\xEF\xBB\xBF", 0) == 0) cLinia.erase(0, 3);
    if (cPlik == "ZAMOWIENIA") {
        const int n = numtoken(cLinia, ",");
        for (int i = 1; i <= n; ++i) aTabNagl.push_back(token(cLinia, ",", i));
        return true;
    }
    const bool semicolon = upper_ascii(cPlik) == "KATEGORIE";
    if (!semicolon && (cLinia.empty() || cLinia[0] != '"')) {
        tk::kom3(Value::array({Value("Bl`a`d w linii nagl`o`wko`w pliku " + cPlik),
                               Value("Brak znaku \" rozpoczynaja`cego linie`!")}),
                 0, 0, 3);
        return false;
    }
    std::string rest = semicolon ? cLinia : cLinia.substr(1);
    const std::string sep = semicolon ? ";" : "\",\"";
    while (!alltrim(rest).empty()) {
        const size_t at = rest.find(sep);
        if (at != std::string::npos) {
            aTabNagl.push_back(upper_ascii(rest.substr(0, at)));
            rest.erase(0, at + sep.size());
            continue;
        }
        if (semicolon) {
            aTabNagl.push_back(upper_ascii(rest));
        } else if (rest.back() == '"') {
            aTabNagl.push_back(upper_ascii(rest.substr(0, rest.size() - 1)));
        } else {
            tk::kom3(Value::array({Value("Bl`a`d w linii nagl`o`wko`w pliku " + cPlik + "!"),
                                   Value("Brak znaku \" kon`cza`cego linie`!")}),
                     0, 0, 3);
            return false;
        }
        break;
    }
    return true;
}

bool dana_kat(const std::string& cLinia, const std::vector<std::string>& aTabNagl,
              const std::string& cKolumna, std::string& cWartosc) {
    cWartosc.clear();
    for (size_t i = 0; i < aTabNagl.size(); ++i)
        if (aTabNagl[i] == upper_ascii(cKolumna)) {
            cWartosc = token(cLinia, ";", static_cast<int>(i + 1), true);
            return true;
        }
    tk::kom3(Value("Brak w pliku KATEGORIE pola " + cKolumna + "!"), 0, 0, 3);
    return false;
}

namespace {

bool lines_msg(std::initializer_list<std::string> lines, int style) {
    Array a;
    for (const std::string& l : lines) a.emplace_back(l);
    tk::kom3(Value::array(a), 0, 0, style);
    return false;
}

// The text of the file in the program's letters; a character it lacks is said with its line.
bool from_utf8(const std::string& s, int line, std::string& out) {
    std::string bad;
    const std::optional<std::string> t = text::from_utf8_exact(s, text::data_codepage(), &bad);
    if (t) {
        out = alltrim(*t);
        return true;
    }
    return lines_msg({"Plik: KATEGORIE.csv", "Linia nr: " + std::to_string(line),
                      "Znak spoza strony kodowej danych: " + bad},
                     4);
}

bool line_refused(int line, const std::string& reason) {
    return lines_msg({"Plik: KATEGORIE.csv", "Linia nr: " + std::to_string(line), reason}, 4);
}

// A unit converter as the file writes it for a datum kept as a number: plain digits, with a
// point before its decimals ("2,5", "1e300", "NaN" or "-5" are none; 0, a glass's litres, is
// one).
bool plain_number(const std::string& s) {
    size_t digits = 0, points = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && ++points == 1 && digits > 0)
            continue;
        else
            return false;
    }
    return digits > 0 && s.back() != '.';
}

// Whether a converter fits a numeric datum of that width and decimals as it is, not rounded.
bool fits_number(const std::string& s, int width, int decimals) {
    const size_t point = s.find('.');
    const size_t whole = point == std::string::npos ? s.size() : point;
    const size_t fraction = point == std::string::npos ? 0 : s.size() - point - 1;
    const int room = width - (decimals > 0 ? decimals + 1 : 0);
    return static_cast<int>(fraction) <= std::max(decimals, 0) &&
           static_cast<int>(whole) <= std::max(room, 0);
}

bool printable(const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// One line of the file checked and, with `write`, taken in; false after its message. The whole
// file is checked before its first line is written, so that a refused line leaves nothing of the
// file stored.
bool category_line(const std::string& l, int n, const std::vector<std::string>& names, bool write) {
    // Every column of the heading must have its field: a short line (cut, or of another layout)
    // would give the missing values as empty ones.
    if (numtoken(l, ";", true) < static_cast<int>(names.size()))
        return line_refused(n, "Niepoprawny format danych. Za mal`o po`l w linii.");
    std::string id, id_kat, kat, szt, litr;
    if (!dana_kat(l, names, "ID_PRODUKT", id) || !dana_kat(l, names, "ID_KAT", id_kat) ||
        !dana_kat(l, names, "KATEGORIA", kat) || !dana_kat(l, names, "PRZELICZNIK_SZT", szt) ||
        !dana_kat(l, names, "PRZELICZNIK_L", litr))
        return false;
    if (!from_utf8(id, n, id) || !from_utf8(id_kat, n, id_kat) || !from_utf8(kat, n, kat))
        return false;
    szt = alltrim(szt);
    litr = alltrim(litr);
    for (const auto& [column, value] :
         {std::pair<const char*, const std::string*>{"ID_KAT", &id_kat}, {"KATEGORIA", &kat}})
        if (!printable(*value))
            return line_refused(
                n, std::string("Wartos`c` pola ") + column + " zawiera znaki niedrukowalne.");
    // The part before the first "_" is the branch code, one character as the branch code is
    // stored: a longer or an empty part names no branch (made current, it would be stored cut to
    // the first character, another branch's code).
    const size_t us = id.find('_');
    if (us != 1)
        return lines_msg({"Plik: KATEGORIE.csv", "Linia nr: " + std::to_string(n),
                          "Niepoprawny format danych. Niepoprawne pole ID_PRODUKT",
                          "Brak identyfikatora zakl`adu (oddzal`u)."},
                         4);
    const std::string branch = id.substr(0, us);
    // A code longer than the stored goods code names none of the branch's goods: cut to the
    // field it would find another goods item and write that one's data.
    const std::string code = id.substr(us + 1);
    if (alltrim(code).empty())
        return lines_msg(
            {"Plik: KATEGORIE.csv", "Linia nr: " + std::to_string(n),
             "Niepoprawny format danych. Niepoprawne pole ID_PRODUKT", "Brak kodu towaru."},
            4);
    const std::string mat = padr(code, 13);
    memvar::assign("p_zkld", Value(branch));
    Value nBlad(0), cBlad("");
    if (!kp_ini_z(&nBlad, &cBlad, true))
        return lines_msg(
            {"Bl`a`d w trakcie inicjacji wymiany danych z Kompania` Piwowarska`",
             padr("Bl`a`d: #" + alltrim(str(nBlad.as_num(), 10, 0)), 60), padr(cBlad.as_str(), 60)},
            5);
    struct ReleaseBranch {
        ~ReleaseBranch() { stock::brewery::kp_relea_z(); }
    } release;
    const std::string definitions = goods::definition_file("MD", suite::przeds(), branch);
    if (!fs::file(definitions))
        return lines_msg(
            {"Brak pliku z definicjami danych dodatkowych towaru.", "Plik: " + definitions}, 4);
    const auto defs = goods::read_definitions("md");
    if (!defs)
        return lines_msg({"Zakl`ad nr " + branch, "Brak definicji dodatkowych danych towaro`w!"},
                         4);
    db::WorkArea& m = *db::areas().find("stan_mag");
    const std::string przeds = suite::przeds();
    if (code.size() > mat.size() ||
        !m.seek(Value(text::_pl(przeds + branch + std::string(stock::kCardFilt) + mat))))
        return true;
    const std::string magi = exchange_warehouses();
    const std::pair<const char*, const std::string*> values[] = {
        {"kz_id_kat", &id_kat}, {"kz_kateg", &kat}, {"kz_przel_s", &szt}, {"kz_przel_l", &litr}};
    const char* columns[] = {"ID_KAT", "KATEGORIA", "PRZELICZNIK_SZT", "PRZELICZNIK_L"};
    for (; !m.eof(); m.skip()) {
        if (db::field_text(m, "material") != mat || db::field_text(m, "filt") != stock::kCardFilt ||
            db::field_text(m, "zaklad") != branch || db::field_text(m, "przeds") != przeds)
            break;
        if (magi.find(str(db::field_num(m, "magazyn"), 3, 0)) == std::string::npos) continue;
        // Every value's data and width are checked before the first is written: a value wider
        // than its data would be stored cut, another value than the file's.
        const goods::DataDefinition* found[4] = {};
        for (size_t i = 0; i < 4; ++i) {
            const std::string setting = memvar::text(values[i].first);
            for (const goods::DataDefinition& d : *defs)
                if (!found[i] && d.hash == val(setting) && val(setting) > 0) found[i] = &d;
            if (!found[i])
                return lines_msg(
                    {std::string(
                         "Bl`e`dnie zdefiniowana dodatkowa dana przechowuja`ca wartos`c` ") +
                         columns[i] + ".",
                     "Zakl`ad nr : " + branch},
                    4);
        }
        for (size_t i = 0; i < 4; ++i)
            if (values[i].second->size() > static_cast<size_t>(std::max(found[i]->width, 0)))
                return lines_msg({"Plik: KATEGORIE.csv", "Linia nr: " + std::to_string(n),
                                  std::string("Wartos`c` pola ") + columns[i] + " dl`ux`sza nix` " +
                                      std::to_string(found[i]->width) + " znako`w."},
                                 4);
        // The converters of goods the branch takes are written as the file gives them: one
        // kept as a number must be a number (none given stays none) and fit the datum as
        // written, neither cut nor rounded. A line of goods the branch lacks is never looked at.
        for (size_t i = 2; i < 4; ++i) {
            if (found[i]->typ() != "N" || values[i].second->empty()) continue;
            if (!plain_number(*values[i].second))
                return line_refused(n, std::string("Wartos`c` pola ") + columns[i] +
                                           " nie jest liczba` nieujemna`.");
            if (!fits_number(*values[i].second, found[i]->width, found[i]->decimals))
                return line_refused(n, std::string("Wartos`c` pola ") + columns[i] +
                                           " nie mies`ci sie` w danej dodatkowej.");
        }
        if (!write) continue;
        for (size_t i = 0; i < 4; ++i)
            if (!goods::zap_dodana(db::field_value(m, "id_mater"),
                                   Value(memvar::text(values[i].first)), Value(*values[i].second),
                                   Value(found[i]->type_number), Value(found[i]->width),
                                   Value(found[i]->decimals)))
                return false;
    }
    return true;
}

}  // namespace

bool kp_kat() {
    const std::string zaklad = suite::zaklad();
    if (!price_history_kept()) return false;
    Value nBlad(0), cBlad("");
    if (!kp_ini_p(&nBlad, &cBlad, true)) {
        say_init_error(nBlad, cBlad);
        stock::brewery::kp_relea_p();
        return false;
    }
    struct Release {
        std::string zaklad;
        ~Release() {
            memvar::assign("p_zkld", Value(zaklad));
            kp_release();
        }
    } release{zaklad};
    const std::string folder = alltrim(memvar::text("kp_fcat"));
    if (!fs::sprawdz_kat(fs::map_path(folder))) return false;
    const bool ftp = memvar::log("kp_na_ftp");
    auto link = [] {
        return std::make_unique<TFTP>(memvar::text("kp_ftp_adr"), memvar::text("kp_ftp_log"),
                                      memvar::text("kp_ftp_pas"), memvar::num("kp_ftp_port"),
                                      memvar::num("kp_ftp_tim"), memvar::log("kp_ftp_ssl"),
                                      memvar::log("kp_ft_pass"));
    };
    if (ftp && (!kp_styk() || !link()->get("CATEGORIES", "KATEGORIE.csv", memvar::text("kp_fcat"),
                                           "KATEGORIE.csv", false)))
        return false;
    const std::string file =
        (folder.empty() || folder.back() == '\\' ? folder : folder + "\\") + "KATEGORIE.csv";
    if (!fs::file(file)) return lines_msg({"Brak pliku KATEGORIE.csv w katalogu ", folder}, 4);
    bool result = true;
    {
        tk::WindowGuard note(tk::kom4(Value("odczytywanie danych z pliku KATEGORIE...")));
        tk::WindowGuard bar(tk::initprogres());
        const std::vector<std::string> lines = fs::file2array(file);
        if (lines.size() < 2)
            return lines_msg({"Brak danych w pliku KATEGORIE.csv w katalogu:", folder}, 4);
        std::vector<std::string> names;
        if (!ust_nag_kp("KATEGORIE", names, lines[0])) return false;
        Value saved;
        db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsWh);
        // First every line is checked, then, when none is refused, the lines are taken in.
        for (const bool write : {false, true}) {
            for (size_t n = 2; n <= lines.size() && result; ++n) {
                tk::goprogres(static_cast<double>(n - 1), static_cast<double>(lines.size()));
                if (alltrim(lines[n - 1]).empty()) continue;
                result = category_line(lines[n - 1], static_cast<int>(n), names, write);
            }
        }
        db::odtw_obszar(saved);
        memvar::assign("p_zkld", Value(zaklad));
    }
    if (result) {
        tk::kom3(Value("Odczyt danych z pliku KATEGORIE zakon`czyl` sie` powodzeniem!"), 0, 0, 4);
        if (ftp) result = kp_styk() && link()->del("CATEGORIES", "KATEGORIE.csv");
    } else {
        tk::kom3(Value("Odczyt danych z pliku KATEGORIE zakon`czyl` sie` niepowodzeniem!"), 0, 0,
                 4);
    }
    return result;
}

namespace {
const expr::Registrar reg_kp_kat("KP_KAT", [](expr::Args&) { return Value(kp_kat()); });
}  // namespace

}  // namespace exchange::brewery
