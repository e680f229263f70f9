// The brewery's master-data files and their common run (the export frame): the settings of the
// enterprise loaded, the file written in the exchange folder branch by branch with the branch's
// own settings, then shown when the settings ask for it and sent to the brewery's FTP server.
// KP_ODDZIAL writes ODDZIALY.csv, one line per branch and warehouse chosen for it; KP_STANY writes
// STANY.csv, the stock of the brewery's own goods per chosen warehouse; KP_KARTOTEK writes
// KARTOTEKI.csv, the assortment of the own and the competitors' goods. The file is
// written whole under a temporary name and takes its name only after its last line, so a run
// stopped by a gap in the data leaves no half file for the brewery.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "exchange/brewery/csv_files.h"
#include "exchange/brewery/ftp_link.h"
#include "exchange/brewery/settings.h"
#include "exchange/brewery/settings_sets.h"
#include "exchange/exchange.h"
#include "goods/adddata/goods_data.h"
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
#include "platform/suite/dictionaries.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace exchange::brewery {

namespace {

struct Frame {
    std::string file;                                // "ODDZIALY.csv"
    std::string preview;                             // "ODD"
    std::vector<std::pair<std::string, int>> areas;  // work areas saved, with their order
    std::string tables;                              // the table set opened shared
    std::vector<std::string> columns;
    // One branch's lines (p_zkld is the branch, its settings loaded); false after its message.
    std::function<bool(const std::string& branch, CsvFile& f)> body;
    std::string done_mark = "!";      // the final messages' closing mark
    std::vector<std::string> orders;  // "ALIAS=order" set after the table set opens
};

// The reason a run stops: it stays on the screen until a key (the run's closing message
// follows it and would otherwise cover it).
bool kom(std::initializer_list<std::string> lines, int /*style*/) {
    Array a;
    for (const std::string& l : lines) a.emplace_back(l);
    tk::kom3(Value::array(a), 0, 0, 0);
    return false;
}

// The folder of the exchange: kp_fcat trimmed, with its backslash.
std::string exchange_folder() {
    std::string f = alltrim(memvar::text("kp_fcat"));
    if (f.empty() || f.back() != '\\') f += "\\";
    return f;
}

// Shown and sent as the settings ask; false when a send failed.
bool preview_and_send(const std::string& folder, const std::string& file, const std::string& code) {
    const double viewer = memvar::num("kp_viewer", 1);
    const bool wanted =
        memvar::text("kp_vpliki").find(code) != std::string::npos &&
        (viewer == 3 || (viewer == 2 && tk::decyzja(true, Value("Chcesz obejrzec` plik " + file +
                                                                " przed wysl`aniem go do KP?"))));
    bool send = memvar::log("kp_na_ftp");
    if (wanted) {
        tk::mk_viewer(fs::map_path(folder + file));
        send = send && tk::decyzja(true, Value("Wysl`ac` plik do Kompanii Piwowarskiej?"), 0, 0,
                                   Value::array({Value("Plik: " + folder + file)}));
    }
    if (!send) return true;
    if (!kp_styk()) return false;
    TFTP link(memvar::text("kp_ftp_adr"), memvar::text("kp_ftp_log"), memvar::text("kp_ftp_pas"),
              memvar::num("kp_ftp_port"), memvar::num("kp_ftp_tim"), memvar::log("kp_ftp_ssl"),
              memvar::log("kp_ft_pass"));
    return link.put(memvar::text("kp_fcat"), file, "REPORTS", file, false);
}

bool run_frame(const Frame& fr) {
    tk::WindowGuard note(tk::kom4(Value("tworzenie pliku " + fr.file + "...")));
    if (!price_history_kept()) return false;
    Value nBlad(0), cBlad("");
    if (!kp_ini_p(&nBlad, &cBlad, true)) {
        say_init_error(nBlad, cBlad);
        stock::brewery::kp_relea_p();
        return false;
    }
    struct ReleaseEnterprise {
        ~ReleaseEnterprise() { kp_release(); }
    } release;
    if (!fs::sprawdz_kat(fs::map_path(alltrim(memvar::text("kp_fcat"))))) return false;
    // The branches in the order of the setting, one character each.
    const std::string branches = strtran(memvar::text("kp_oddzial"), "|", "");
    if (branches.empty())
        return kom({"Nie wybrano oddzial`o`w (zakl`ado`w) do wymiany danych",
                    "program VORNA - Kompania Piwowarska!"},
                   5);
    Value saved;
    for (const auto& [alias, order] : fr.areas)
        if (db::areas().find(alias)) db::zap_obszar(saved, alias, order);
    struct Restore {
        Value& saved;
        ~Restore() { db::odtw_obszar(saved); }
    } restore{saved};
    if (!db::_open_set(fr.tables, "S")) return false;
    struct CloseSet {
        ~CloseSet() { db::_close_set("ZAKLAD"); }
    } close_set;
    if (db::WorkArea* z = db::areas().find("zaklad")) z->set_order(1);
    for (const std::string& o : fr.orders) {
        const size_t eq = o.find('=');
        if (db::WorkArea* w = db::areas().find(o.substr(0, eq)))
            w->set_order(std::stoi(o.substr(eq + 1)));
    }
    const std::string folder = exchange_folder();
    CsvFile f(folder, fr.file);
    if (!f.ok())
        return kom({"Bl`a`d tworzenia pliku:", folder + fr.file + ".",
                    "Raport oddzial`o`w nie mox`e byc` wykonany!"},
                   4);
    if (!f.header(fr.columns))
        return kom({"Bl`a`d w trakcie zapisu do pliku:", folder + fr.file,
                    "Eksport nie be`dzie wykonany!"},
                   4);
    bool result = true;
    {
        // The branch of the run comes back whichever way the loop ends.
        const std::string zaklad = suite::zaklad();
        struct Branch {
            std::string code;
            ~Branch() { memvar::assign("p_zkld", Value(code)); }
        } branch{zaklad};
        for (char b : branches) {
            if (!fr.body(std::string(1, b), f)) {
                result = false;
                break;
            }
        }
    }
    if (result && !f.commit())
        result = kom({"Bl`a`d w trakcie zapisu do pliku:", folder + fr.file,
                      "Eksport nie be`dzie wykonany!"},
                     4);
    if (result) result = preview_and_send(folder, fr.file, fr.preview);
    // The closing message names the file written, under its real name.
    tk::kom3(
        Value("Tworzenie pliku " + fr.file +
              (result ? " zakon`czyl`o sie` powodzeniem" : " zakon`czyl`o sie` niepowodzeniem") +
              fr.done_mark),
        0, 0, 4);
    return result;
}

// The branch's settings loaded for its lines and released after them.
bool with_branch_settings(
    const std::string& branch, const std::function<bool()>& lines,
    const std::string& first_line = "Bl`a`d inicjacji parametro`w oddzial`u (zakl`adu).") {
    memvar::assign("p_zkld", Value(branch));
    Value nBlad(0), cBlad("");
    if (!kp_ini_z(&nBlad, &cBlad, true))
        return kom(
            {first_line, "Bl`a`d nr: #" + alltrim(str(nBlad.as_num(), 10, 0)), cBlad.as_str()}, 6);
    const bool ok = lines();
    stock::brewery::kp_relea_z();
    return ok;
}

bool branch_lines(const std::string& b, CsvFile& f) {
    db::WorkArea& z = *db::areas().find("zaklad");
    const std::string przeds = suite::przeds();
    if (!z.seek(Value(przeds + b)))
        return kom({"Brak zakl`adu: \"" + b + "\" w bazie ZAKLAD.dbf!",
                    "Przetwarzanie zostanie przerwane."},
                   4);
    const std::string skrot = text::_p(alltrim(db::field_text(z, "skrot")));
    for (auto [field, message] :
         {std::pair{"miasto", "Brak nazwy miasta (miejscowos`ci) dla zakl`adu "},
          std::pair{"kod", "Brak kodu pocztowego dla zakl`adu "},
          std::pair{"ulica", "Brak nazwy ulicy dla zakl`adu "},
          std::pair{"nr_d", "Brak numeru domu dla zakl`adu "}})
        if (alltrim(db::field_text(z, field)).empty()) return kom({message + skrot}, 4);
    std::string name = kp_text(text::_p(alltrim(db::field_text(z, "nazwa"))));
    // Cut to 50 after the quotes are doubled, never between the two of a doubled quote: a lone
    // quote at the end would run the value into the columns after it.
    size_t cut = std::min<size_t>(50, name.size()), quotes = 0;
    while (quotes < cut && name[cut - 1 - quotes] == '"') ++quotes;
    if (quotes % 2 != 0) --cut;
    name = alltrim(name.substr(0, cut));
    // The postcode as its five digits (a stored "60-101" and "60101" alike), written 99-999.
    const std::string kod = strtran(alltrim(db::field_text(z, "kod")), "-", "") + "     ";
    const std::string address =
        kp_text(text::_p(alltrim(db::field_text(z, "miasto"))) + " " + kod.substr(0, 2) + "-" +
                kod.substr(2, 3) + " " + alltrim(text::_p(db::field_text(z, "ulica"))) + " " +
                alltrim(db::field_text(z, "nr_d")));
    return with_branch_settings(b, [&] {
        db::WorkArea& m = *db::areas().find("id_magaz");
        const std::string magi = exchange_warehouses();
        const bool has_address = m.field_index("adres_mag") >= 0;
        for (size_t at = 0; at + 4 <= magi.size(); at += 4) {
            const std::string wh = alltrim(magi.substr(at, 3));
            if (!m.seek(Value(przeds + b + padl(wh, 3))))
                return kom({"Brak magazynu: \"" + wh + "\" w zakl`adzie: \"" + b + "\"!",
                            "Przetwarzanie zostanie przerwane."},
                           4);
            const std::string number = kp_whole(db::field_num(m, "magazyn"));
            const std::string wh_name = alltrim(db::field_text(m, "nazwa_mag"));
            const std::string wh_address =
                has_address ? alltrim(db::field_text(m, "adres_mag")) : std::string();
            // Which branch's warehouse lacks what, and where it is entered.
            const std::string where = "Oddzial` (zakl`ad): " + b + " " + skrot;
            const std::string fix = "(Sl`owniki - Magazyny)";
            if (wh_name.empty()) return kom({"Brak nazwy magazynu nr " + number, where, fix}, 4);
            if (wh_address.empty())
                return kom({"Brak adresu magazynu nr " + number, where, fix}, 4);
            // Every text column has its quotes doubled, so a quote in a name cannot end its value.
            if (!f.line({b, name, address, number, kp_text(text::_p(wh_name)),
                         kp_text(text::_p(wh_address)), "True"}))
                return kom({"Bl`a`d w trakcie zapisu do pliku:", f.path(),
                            "Eksport nie be`dzie wykonany!"},
                           4);
        }
        return true;
    });
}

// The goods of a branch's group list walked as the brewery's files walk them: for every group
// (which must exist) its goods (each with a card in the branch), and for each goods item its
// card records in the warehouses chosen for the branch. `visit` gets the goods item's first
// card name and stands STAN_MAG on each chosen card; false from it stops the walk.
bool walk_groups(const std::string& b, const std::string& groups, const std::string& note_text,
                 const std::function<bool(const std::string& first_name)>& visit) {
    tk::WindowGuard note(tk::kom4(Value(note_text + b + "...")));
    tk::WindowGuard bar(tk::initprogres());
    const std::string przeds = suite::przeds();
    db::WorkArea& g = *db::areas().find("grupy");
    db::WorkArea& mg = *db::areas().find("matgrupy");
    db::WorkArea& m = *db::areas().find("stan_mag");
    const std::string magi = exchange_warehouses();
    const size_t count = groups.size() / 6;
    for (size_t i = 0; i < count; ++i) {
        tk::goprogres(static_cast<double>(i + 1), static_cast<double>(count));
        const std::string nr = alltrim(groups.substr(i * 6 + 1, 5));
        const std::string key = przeds + b + padl(nr, 5);
        if (!g.seek(Value(key)))
            return kom({"Brak grupy: \"" + nr + "\" w zakl`adzie: \"" + b + "\"!",
                        "Przetwarzanie zostanie przerwane."},
                       4);
        if (!mg.seek(Value(key), true)) continue;
        for (; !mg.eof(); mg.skip()) {
            if (val(db::field_text(mg, "grupa")) != val(nr) || db::field_text(mg, "zaklad") != b ||
                db::field_text(mg, "przeds") != przeds)
                break;
            const std::string mat = db::field_text(mg, "material");
            db::AreaGuard guard(m.number());
            if (!m.seek(Value(text::_pl(przeds + b + std::string(stock::kCardFilt) + mat))))
                return kom({"Brak w bazie STAN_MAG.dbf towaru " + alltrim(text::_p(mat)) + "\"!",
                            "Przetwarzanie zostanie przerwane."},
                           4);
            const std::string first_name = db::field_text(m, "nazwa_mat");
            for (; !m.eof(); m.skip()) {
                if (db::field_text(m, "material") != mat ||
                    db::field_text(m, "filt") != stock::kCardFilt ||
                    db::field_text(m, "zaklad") != b || db::field_text(m, "przeds") != przeds)
                    break;
                if (magi.find(str(db::field_num(m, "magazyn"), 3, 0)) == std::string::npos)
                    continue;
                const uint32_t at = m.recno();
                if (!visit(first_name)) return false;
                m.go_to(at);
            }
        }
    }
    return true;
}

bool write_failure(CsvFile& f) {
    return kom({"Bl`a`d w trakcie zapisu do pliku:", f.path(), "Eksport nie be`dzie wykonany!"}, 4);
}

bool branch_exists(const std::string& b) {
    db::WorkArea& z = *db::areas().find("zaklad");
    if (z.seek(Value(suite::przeds() + b))) return true;
    return kom(
        {"Brak zakl`adu: \"" + b + "\" w bazie ZAKLAD.dbf!", "Przetwarzanie zostanie przerwane."},
        4);
}

// Whether a group list of the settings chooses any group (a branch choosing none writes no
// line for itself, and the run goes on to the other branches).
bool groups_chosen(const char* setting) {
    return memvar::text(setting).size() >= 6;
}

// The stock lines of one branch: the goods of its own goods groups per chosen warehouse, group
// by group. One line per goods item and warehouse, even for an item of two chosen groups: the
// brewery adds a product's lines, so a second line would count its stock twice.
bool stock_lines(const std::string& b, CsvFile& f, const std::string& stamp) {
    if (!branch_exists(b)) return false;
    return with_branch_settings(
        b,
        [&] {
            if (!groups_chosen("kz_grkomp")) return true;
            db::WorkArea& m = *db::areas().find("stan_mag");
            std::vector<std::string> written;  // goods item and warehouse already on a line
            return walk_groups(
                b, memvar::text("kz_grkomp"),
                "wyszukiwanie towaro`w KP. Zakl`ad: ", [&](const std::string&) {
                    const std::string mat = db::field_text(m, "material");
                    const std::string id = mat + "|" + str(db::field_num(m, "magazyn"), 3, 0);
                    if (std::find(written.begin(), written.end(), id) != written.end()) return true;
                    written.push_back(id);
                    return f.line({b, kp_whole(db::field_num(m, "magazyn")),
                                   kp_text(b + "_" + alltrim(text::_p(mat))),
                                   kp_amount(db::field_num(m, "ilosc")), "True", stamp}) ||
                           write_failure(f);
                });
        },
        "Bl`a`d inicjacji parametro`w oddzial`u (zakl`adu) nr " + b);
}

// The value of the goods' additional datum for the current card.
Value datum(int number) {
    return card_datum(number);
}

std::string datum_text(const char* setting) {
    const Value v = datum(datum_number(setting));
    return v.is_char() ? alltrim(v.str()) : std::string();
}

double datum_number_value(const char* setting) {
    const Value v = datum(datum_number(setting));
    return v.is_num() ? v.num() : 0;
}

}  // namespace

double sr_cenazak() {
    db::WorkArea& m = *db::areas().find("stan_mag");
    const std::string mat = db::field_text(m, "material");
    const double mag = db::field_num(m, "magazyn");
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsWh);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    double qty = 0, value = 0;
    bool found = false;
    for (m.seek(Value(text::_pl(przeds + zaklad + "0 " + mat + str(mag, 3, 0)))); !m.eof();
         m.skip()) {
        if (db::field_num(m, "magazyn") != mag || db::field_text(m, "material") != mat ||
            db::field_text(m, "filt") != "0 " || db::field_text(m, "zaklad") != zaklad ||
            db::field_text(m, "przeds") != przeds)
            break;
        found = true;
        qty += db::field_num(m, "ilosc");
        value += db::field_num(m, "cena") * db::field_num(m, "ilosc");
    }
    db::odtw_obszar(saved);
    return e_round(found && qty != 0 ? value / qty : 0, 2);
}

std::string kp_daj_opa() {
    db::WorkArea* o = db::areas().find("opakow");
    db::WorkArea& m = *db::areas().find("stan_mag");
    if (!o) return "";
    const std::string mat = db::field_text(m, "material");
    const double mag = db::field_num(m, "magazyn");
    Value saved;
    db::zap_obszar(saved, "OPAKOW", 1);
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsWh);
    std::string out;
    if (o->seek(Value(text::_pl(suite::zaklad() + mat + str(mag, 3, 0)))) &&
        m.seek(Value(stock::goods_wh_key(stock::kCardFilt, db::field_text(*o, "opakowanie"),
                                         static_cast<int>(db::field_num(*o, "mag_opak"))))))
        out = kp_text(text::_p(alltrim(db::field_text(m, "nazwa_mat"))));
    db::odtw_obszar(saved);
    return out;
}

namespace {

// The assortment lines of one branch: its own goods, then its competitors'.
bool assortment_lines(const std::string& b, CsvFile& f, const std::string& stamp) {
    if (!branch_exists(b)) return false;
    return with_branch_settings(
        b,
        [&] {
            // The data settings every line needs are checked first, whether or not the branch
            // chooses any group.
            for (auto [setting, line] :
                 {std::pair{"kz_przel_s", "Nazwa zmiennej: Wspo`l`czynnik do otrzymywanaia sztuk."},
                  std::pair{"kz_przel_l",
                            "Nazwa zmiennej: Wspo`l`czynnik do otrzymywanaia litro`w."},
                  std::pair{"kz_obj_alk", "Nazwa zmiennej: Obje`tos`c alkoholu w procentach."}})
                if (datum_number(setting) <= 0)
                    return kom(
                        {"Niezdefiniowana zmienna dodatkowa dla oddzial`u (zakl`adu) nr " + b,
                         line},
                        6);
            db::WorkArea& m = *db::areas().find("stan_mag");
            auto pass = [&](bool own) {
                return walk_groups(
                    b, memvar::text(own ? "kz_grkomp" : "kz_grkon"),
                    own ? "wyszukiwanie towaro`w KP. Zakl`ad: "
                        : "wyszukiwanie towaro`w konkurencji. Zakl`ad: ",
                    [&](const std::string& first_name) {
                        const std::string mat = db::field_text(m, "material");
                        const std::string vat = db::field_text(m, "vat_symbol");
                        const double rate = suite::getprocptu(Value(vat));
                        const double net = sr_cenazak();
                        const double gross = net + e_round(net * rate / 100, 2);
                        // An amount the file cannot hold in its 13 characters refuses the file,
                        // named, rather than a field of stars going to the brewery.
                        for (const auto& [column, amount] :
                             {std::pair{"CENA_NETTO", net},
                              {"PRZELICZNIK_SZT", datum_number_value("kz_przel_s")},
                              {"PRELICZNIK_L", datum_number_value("kz_przel_l")},
                              {"CENA_BRUTTO", gross},
                              {"OBJ_ALK", datum_number_value("kz_obj_alk")}})
                            if (!kp_amount_fits(amount))
                                return kom({"Towar " + alltrim(text::_p(mat)) + ": kwota " +
                                                column + " " + alltrim(str(amount, 30, 2)) +
                                                " nie mies`ci sie` w 13 znakach pliku.",
                                            "Eksport nie be`dzie wykonany!"},
                                           4);
                        return f.line({b,
                                       kp_whole(db::field_num(m, "magazyn")),
                                       kp_text(b + "_" + alltrim(text::_p(mat))),
                                       datum_text("kz_kod_sku"),
                                       alltrim(db::field_text(m, "kodpaskowy")),
                                       kp_text(text::_p(alltrim(first_name))),
                                       kp_text(text::_p(alltrim(mat))),
                                       kp_amount(net),
                                       kp_amount(datum_number_value("kz_przel_s")),
                                       kp_amount(datum_number_value("kz_przel_l")),
                                       kp_amount(gross),
                                       kp_text(alltrim(suite::jm_nazwa(db::field_value(m, "jm")))),
                                       alltrim(str(rate, 6, 0)),
                                       kp_logical(vat == "B"),
                                       own ? std::string() : kp_text(datum_text("kz_kateg")),
                                       own ? std::string() : kp_text(datum_text("kz_id_kat")),
                                       "False",
                                       kp_logical(own),
                                       kp_amount(datum_number_value("kz_obj_alk")),
                                       kp_daj_opa(),
                                       stamp}) ||
                               write_failure(f);
                    });
            };
            return pass(true) && pass(false);
        },
        "Bl`a`d inicjacji parametro`w oddzial`u (zakl`adu) nr " + b);
}

}  // namespace

bool kp_stany() {
    const std::string stamp = data_e_kp();
    Frame fr;
    fr.file = "STANY.csv";
    fr.preview = "STA";
    fr.areas = {{"ID_MAGAZ", 1}, {"STAN_MAG", stock::kOrderGoodsWh}, {"OPAKOW", 4}};
    fr.tables = "ZAKLAD | GRUPY | MATGRUPY";
    fr.orders = {"GRUPY=2", "MATGRUPY=1"};
    fr.columns = {"ID_ODDZIAL", "ID_MAGAZYN", "ID_PRODUKT", "STAN", "MOBILE", "DATA_EXP"};
    fr.done_mark = "";
    fr.body = [stamp](const std::string& b, CsvFile& f) { return stock_lines(b, f, stamp); };
    return run_frame(fr);
}

bool kp_kartotek() {
    const std::string stamp = data_e_kp();
    Frame fr;
    fr.file = "KARTOTEKI.csv";
    fr.preview = "KAR";
    fr.areas = {{"ID_MAGAZ", 1}, {"STAN_MAG", stock::kOrderGoodsWh}, {"OPAKOW", 4}};
    fr.tables = "ZAKLAD | GRUPY | MATGRUPY";
    fr.orders = {"GRUPY=2", "MATGRUPY=1"};
    fr.columns = {"ID_ODDZIAL",  "ID_MAGAZYN", "ID_PRODUKT", "KOD_SKU",         "EAN",
                  "NAZWA",       "NAZWA_SKR",  "CENA_NETTO", "PRZELICZNIK_SZT", "PRELICZNIK_L",
                  "CENA_BRUTTO", "JM",         "VAT",        "VAT_ZW",          "KATEGORIA",
                  "ID_KAT",      "GRATIS",     "PRODUCENT",  "OBJ_ALK",         "OPAK",
                  "DATA_EXP"};
    fr.body = [stamp](const std::string& b, CsvFile& f) { return assortment_lines(b, f, stamp); };
    // The closing messages name the file this run writes, KARTOTEKI.csv, like every other file's
    // run: a name in the singular would point the operator to a file that is never written.
    return run_frame(fr);
}

bool kp_oddzial() {
    Frame fr;
    fr.file = "ODDZIALY.csv";
    fr.preview = "ODD";
    fr.areas = {{"ID_MAGAZ", 1}};
    fr.tables = "ZAKLAD";
    fr.columns = {"ID_ODDZIAL",     "NAZWA_ODDZIALU", "ADRES_ODDZIALU", "ID_MAGAZYN",
                  "NAZWA_MAGAZYNU", "ADRES_MAGAZYNU", "TYP_MAG"};
    fr.body = branch_lines;
    return run_frame(fr);
}

namespace {
const expr::Registrar reg_kp_oddzial("KP_ODDZIAL", [](expr::Args&) { return Value(kp_oddzial()); });
const expr::Registrar reg_kp_stany("KP_STANY", [](expr::Args&) { return Value(kp_stany()); });
const expr::Registrar reg_kp_kartotek("KP_KARTOTEK",
                                      [](expr::Args&) { return Value(kp_kartotek()); });
}  // namespace

}  // namespace exchange::brewery
