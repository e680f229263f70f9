// The goods load file of a van-sales device: one line per goods item of the device's warehouse
// in stock, with its code, classification, name, three net prices, quantity, unit and the
// device's code of its VAT rate, converted to Mazovia.
//
// The file is written under a work name beside its final one and renamed into place only when
// every line is written, so the transfer program never finds half a goods file; a run that stops
// leaves no goods file (the previous one keeps its backup name).
#include <array>
#include <cmath>
#include <optional>

#include "devices/vansales/vansales.h"
#include "documents/documents.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/lowio.h"
#include "platform/suite/classification.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/vansales_folders.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::vansales {
namespace {

constexpr double kMaxPrice = 999999.99;
constexpr double kMaxQuantity = 9999.99;

// Pairs the VAT symbol stored with a goods item with the device's code, of at most two characters.
struct Rate {
    std::string symbol, code;
};

std::string field_text(db::WorkArea& w, const char* name) {
    return db::field_value(w, name).as_str();
}

// The width counts the point and both decimals; the padding is then trimmed, so 12.5 becomes
// "12.50".
std::string number_text(double n, int width) {
    return alltrim(str(n, width, 2));
}

// Returns false so that set_lintow can refuse with it directly; the item named is the one on the
// current record of s.
bool limit_message(db::WorkArea& s, const std::string& reason) {
    tk::kom3(Value::array({Value("Towar: \"" + text::_p(alltrim(field_text(s, "material"))) +
                                 "\", magazyn: \"" +
                                 alltrim(str(db::field_value(s, "magazyn").as_num(), 3)) + "\""),
                           Value(""), Value(reason)}),
             0, 0, 5);
    return false;
}

double net_price(db::WorkArea& s, const char* field) {
    return documents::csp_obl(db::field_value(s, field).as_num(), Value("n"), Value(true),
                              db::field_value(s, "czy_brut"));
}

}  // namespace

// Builds the line from the current record of stan_mag, which the caller must have positioned.
// Every refusal shows its own message and leaves cLinia unchanged; it is assigned only after the
// conversion has succeeded.
bool set_lintow(std::string& cLinia, std::string_view cStawka) {
    db::WorkArea& s = *db::areas().find("stan_mag");
    const std::array<double, 3> prices{net_price(s, "cena1"), net_price(s, "cena2"),
                                       net_price(s, "cena3")};
    for (size_t i = 0; i < prices.size(); ++i)
        if (prices[i] > kMaxPrice)
            return limit_message(s,
                                 "Cena sp." + std::to_string(i + 1) + " przekracza 999 999.99 !");
    const double ilosc = db::field_value(s, "ilosc").as_num();
    if (ilosc > kMaxQuantity) return limit_message(s, "Sumaryczna ilos`c` przekracza 9 999.99 !");
    // Finds a third decimal: 1.255 gives 125.5, half a unit from a whole number, and is refused,
    // while 1.25 gives 125 and passes. The tolerance absorbs binary rounding, as 1.1 * 100 is not
    // exactly 110.
    if (std::abs(ilosc * 100 - std::round(ilosc * 100)) > 1e-6)
        return limit_message(s, "Ilos`c` ma znacza`ce cyfry na 3 miejscu po przecinku !");
    const std::string classification =
        alltrim(field_text(s, platform::suite::classified_by_pkwiu() ? "pkwiu" : "sww"))
            .substr(0, 16);
    // The order is the file's layout. The seventh field is written empty but keeps its place, so
    // that quantity, unit and rate stay eighth to tenth.
    const std::string fields[] = {field_text(s, "material"),
                                  classification,
                                  alltrim(field_text(s, "nazwa_mat")),
                                  number_text(prices[0], 9),
                                  number_text(prices[1], 9),
                                  number_text(prices[2], 9),
                                  "",
                                  number_text(ilosc, 7),
                                  suite::jm_nazwa(db::field_value(s, "jm")).substr(0, 5),
                                  alltrim(cStawka).substr(0, 2)};
    std::string line;
    // An empty line marks the first field. Even an empty field adds two quotes, so the test holds
    // for the first one only and every later field gets its comma.
    for (const std::string& f : fields) line += (line.empty() ? "\"" : ",\"") + f + "\"";
    Value converted(line + "\r\n");
    if (!changemaz(converted, Value(false)))
        return limit_message(s, "Bl`a`d konwersji do standardu MAZOWII !");
    cLinia = converted.str();
    return true;
}

// Settles everything that can stop the load before creating a file: the identifier, the extra
// rate, the old file and the presence of goods. It then walks the warehouse, writing one line for
// each item in stock. Any failure during the walk drops the whole work file, since a partial list
// is never delivered.
bool set_tow2plik() {
    db::WorkArea& device = *db::areas().find("setslo");
    const std::string user = exchange_base_name(field_text(device, "uzytkownik"));
    if (user.empty()) {
        tk::kom3(Value("Nie okres`lono nazwy identyfikuja`cej ux`ytkownika SETa !"), 0, 0, 3);
        return false;
    }
    // One-digit codes carry a leading blank here, which set_lintow trims: " 7" is written as "7".
    std::vector<Rate> rates{{"C", "22"}, {"D", " 7"}, {"E", " 0"}, {"B", "ZW"},
                            {"S", "23"}, {"T", " 8"}, {"O", " 5"}};
    const std::string extra = alltrim(field_text(device, "vat_symbol"));
    if (!extra.empty()) {
        // The description is cut to two characters, so "23%" becomes the code "23".
        const std::string code = alltrim(suite::getopsptu(Value(extra))).substr(0, 2);
        const auto digit = [&](size_t i) {
            return i < code.size() && code[i] >= '0' && code[i] <= '9';
        };
        if (!digit(0) || (alltrim(code).size() > 1 && !digit(1))) {
            // Yes goes on without the extra rate, and an item in stock that carries it then stops
            // the load as an unknown rate. No leaves before any file has been touched.
            if (!tk::decyzja(
                    false, Value("Chcesz pomina`c` ta` stawke` ?"), 0, 0,
                    Value::array({Value("Opis dodatkowej pia`tej stawki SETa nie jest liczba` !"),
                                  Value("Jej ux`ycie jest niemox`liwe w urza`dzeniu.")})))
                return false;
        } else {
            // Added at the end and searched in order, so a fixed rate with the same symbol is
            // found first.
            rates.push_back({extra, code});
        }
    }
    const int mag = static_cast<int>(val(field_text(device, "magazyn")));
    const std::string path = suite::set_katalog(mag) + "\\" + user + ".tow";
    const std::string work = suite::set_katalog(mag) + "\\" + user + ".tw$";
    if (!set_aside_exchange_file(path,
                                 "Pro`ba zmiany rozszerzenia na \"*.!to\" nie powiodl`a sie` "))
        return false;
    // The keeper holds the area as it was, because the order, the scope and the position all
    // change below.
    db::WorkArea& s = *db::areas().find("stan_mag");
    db::KeepArea keep(&s);
    db::areas().select_area(s.number());
    s.set_order(5);
    // The warehouse number takes three places, as in "  7". The same key set as both bounds
    // confines the walk and the count to this branch and warehouse.
    const Value scope(text::_pl(suite::branch_key() + "11" + str(mag, 3)));
    db::cmx_set_scope(s, 0, scope);
    db::cmx_set_scope(s, 1, scope);
    // Clears both bounds on every way out. Being declared after keep, it is destroyed first, so
    // the scope is gone before keep does its work.
    struct ScopeBack {
        db::WorkArea& s;
        ~ScopeBack() {
            db::cmx_set_scope(s, 0, Value());
            db::cmx_set_scope(s, 1, Value());
        }
    } scope_back{s};
    // Counts every key in the scope, including items the loop will pass over, so it serves as the
    // progress total and not as the number of lines to expect.
    const double total = static_cast<double>(db::cmx_key_count(s));
    if (total == 0) {
        tk::kom3(Value("Brak towaro`w w magazynie SETa !"), 0, 0, 3);
        return false;
    }
    bool result = true;
    long written = 0;
    {
        // The block ends the waiting note before the closing message is shown.
        tk::WindowGuard note(tk::kom4(Value("tworzenie pliku wymiany towaro`w ...")));
        const int h = fs::fcreate(work);
        if (h < 0) {
            tk::kom3(Value::array({Value("Bl`a`d tworzenia pliku wymiany towaro`w:"),
                                   Value("\"" + path + "\"")}),
                     0, 0, 3);
            result = false;
        } else {
            tk::WindowGuard bar(tk::initprogres());
            tk::StatlineGuard help("Esc-Przerwanie");
            const double max_tow = db::field_value(device, "max_tow").as_num();
            double visited = 0;
            for (s.go_top(); !s.eof(); s.skip()) {
                if (tk::przerwanie()) {
                    result = false;
                    break;
                }
                const std::string symbol = field_text(s, "vat_symbol");
                // A missing rate is noted here but judged only after the stock test, so an item
                // with an unknown rate and no stock does not stop the load.
                const Rate* rate = nullptr;
                for (const Rate& r : rates)
                    if (r.symbol == symbol) {
                        rate = &r;
                        break;
                    }
                // Called before any item is skipped, so that the bar reaches the total even when
                // many items are out of stock.
                tk::goprogres(++visited, total);
                tk::daj_wzorzec(Value(), Value("Towar: " + text::_p(field_text(s, "material"))));
                if (field_text(s, "grupa") == "u" || db::field_value(s, "ilosc").as_num() <= 0)
                    continue;
                // Counted before the comparison: with a limit of 100 the hundredth item is written
                // and the next one in stock ends the run as a failure.
                if (++written > max_tow) {
                    tk::kom3(Value::array({Value("Przekroczona dozwolona ilos`c` towaro`w"),
                                           Value("dla urza`dzenia SET (" +
                                                 alltrim(str(max_tow, 10)) + ") !")}),
                             0, 0, 3);
                    result = false;
                    break;
                }
                if (!rate) {
                    tk::kom3(Value::array(
                                 {Value("Towar: \"" + text::_p(field_text(s, "material")) +
                                        "\", Stawka: \"" + suite::getopsptu(Value(symbol)) + "\"."),
                                  Value("Brak takiej stawki w urza`dzeniu SET !")}),
                             0, 0, 3);
                    result = false;
                    break;
                }
                std::string line;
                // The line is written only if it could be built. A write of fewer bytes than the
                // line holds counts as a failure, as on a full disk.
                if (!set_lintow(line, rate->code) ||
                    fs::fwrite(h, line, static_cast<long>(line.size())) !=
                        static_cast<long>(line.size())) {
                    result = false;
                    break;
                }
            }
            // Differs from the empty warehouse above: items were found, but each was out of stock
            // or in group "u".
            if (result && written == 0) {
                tk::kom3(Value("Nie przesl`ano x`adnych towaro`w z magazynu do SETa !"), 0, 0, 3);
                result = false;
            }
            // On the disk before it takes its name (the rename forces the folder after it).
            const bool forced = fs::fcommit(h);
            // The close stands first in the test, so the handle is closed even when the commit has
            // failed.
            if (!fs::fclose(h) || !forced) {
                tk::kom3(Value::array({Value("Bl`a`d zamknie`cia pliku wymiany:"),
                                       Value("\"" + path + "\"")}),
                         0, 0, 3);
                result = false;
            }
            // Only a whole file takes the goods file's name, in one step: an earlier file the
            // operator agreed to replace stays when the rename fails.
            if (result) result = fs::long_replace(work, path);
            // After a successful rename the work name is gone, so this removes only what a stopped
            // run or a failed rename left behind.
            if (fs::file(work)) fs::ferase(work);
        }
    }
    // Every run that got as far as creating the file ends with one of these two messages, in
    // addition to any that gave the reason.
    if (result)
        tk::kom3(Value::array({Value("Plik wymiany towaro`w: \"" + path + "\""),
                               Value("zostal` utworzony poprawnie !")}),
                 0, 0, 3);
    else
        tk::kom3(Value::array({Value("Plik wymiany nie zostal` utworzony !"),
                               Value("zal`adunek SETa zostaje wstrzymany !")}),
                 0, 0, 3);
    return result;
}

namespace {
const expr::Registrar reg_set_tow2plik("SET_TOW2PLIK",
                                       [](expr::Args&) { return Value(set_tow2plik()); });
// The finished line goes back through the first argument; after a refusal that argument becomes an
// empty string, because line was never assigned.
const expr::Registrar reg_set_lintow("SET_LINTOW", [](expr::Args& a) {
    std::string line;
    const bool ok = set_lintow(line, a[1].as_str());
    a[0] = Value(line);
    return Value(ok);
});
}  // namespace

}  // namespace devices::vansales
