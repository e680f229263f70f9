// The quantities of a document summed per unit of measure of its goods cards (JM_ILOSCI, the
// key "Ctrl+F8-Ilos`c`/j.m" of the document-items window). Quantities are added as stored,
// grouped by the card's unit, without conversion; at most 101 units are listed.
#include <string>
#include <vector>

#include "orders/orders.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace orders {

namespace {
// Adds up a document's item quantities by unit and shows the sums in a list window. jm_ilosci
// walks the document's rows in pozycje, finds the goods card of each in stan_mag to learn the
// unit, and collects the sums in a vector that keeps the units in order of first appearance. The
// walk changes the order and position of both areas, so it runs in a block of its own under
// guards, and the list is built after that block has ended.
constexpr size_t kMaxUnits = 101;
}

bool jm_ilosci(const std::string& _odn) {
    db::WorkArea* p = db::areas().find("pozycje");
    db::WorkArea* m = db::areas().find("stan_mag");
    if (!p || !m) return true;
    std::vector<std::pair<std::string, double>> units;
    {
        db::KeepArea keep_p(p, db::KeepArea::kOrderRecord);
        db::KeepArea keep_m(m, db::KeepArea::kOrderRecord);
        p->set_order(1);
        m->set_order(stock::kOrderGoodsWh);
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych...")));
        const std::string pp = suite::przeds(), zk = suite::zaklad();
        bool overflow_told = false;
        // The walk starts at item number 1, written five wide as "    1", so rows numbered 0 are
        // not summed. A document without an item 1 gives no sums at all. _odn goes into the key
        // and the comparisons as it comes, so it must equal the field's text exactly.
        if (p->seek(Value(pp + zk + _odn + str(1, 5, 0)))) {
            for (; !p->eof() && val(db::field_text(*p, "nr_poz")) > 0 &&
                   db::field_text(*p, "odnosnik") == _odn && db::field_text(*p, "zaklad") == zk &&
                   db::field_text(*p, "przeds") == pp;
                 p->skip()) {
                const std::string material = db::field_text(*p, "material");
                const std::string magazyn = str(db::field_num(*p, "magazyn"), 3);
                if (!m->seek(Value(
                        stock::goods_wh_key(stock::kCardFilt, material,
                                            static_cast<int>(db::field_num(*p, "magazyn")))))) {
                    tk::kom3(Value::array({Value("Nie znaleziono towaru: " + text::_p(material) +
                                                 " w magazynie " + magazyn),
                                           Value("Wykonaj porza`dkowanie bazy STAN_MAG !")}),
                             0, 0, 5);
                    // The item stays out of the sums, but the loop's skip still moves on to the
                    // next one.
                    continue;
                }
                const std::string jm = db::field_text(*m, "jm");
                const double ilosc = db::field_num(*p, "ilosc");
                // A linear search is enough for so short a list. Quantities 2, 5 and 3 in units A,
                // B and A end as A 5 and B 5.
                auto it = units.begin();
                while (it != units.end() && it->first != jm) ++it;
                if (it != units.end()) {
                    it->second += ilosc;
                } else if (units.size() < kMaxUnits) {
                    // The limit stops new units only: once the list is full, units already in it
                    // go on being summed, and the operator is told once, at the first unit left
                    // out.
                    units.emplace_back(jm, ilosc);
                } else if (!overflow_told) {
                    overflow_told = true;
                    tk::kom3(Value::array({Value("Przekroczony zakres tablicy jednostek miar !"),
                                           Value("Naste`pne nie jednostki nie be`da` uwzglednione"),
                                           Value(" w wykazie.")}),
                             0, 0, 5);
                }
            }
        }
    }
    // Also reached when the document has items but no card was found for them.
    if (units.empty()) {
        tk::kom3(Value("Brak jednostek miary w biex`a`cym dokumencie !"), 0, 0, 3);
        return true;
    }
    std::vector<std::string> rows;
    for (const auto& [jm, sum] : units) {
        std::string row = " ";
        row += text::_p(suite::jm_nazwa(Value(jm)));
        row += " ";
        // The fixed width of 15 lines the sums up on the right: 12.5 becomes ten blanks and
        // "12.50".
        row += str(sum, 15, 2);
        rows.push_back(row);
    }
    tk::MenuOptions o;
    o.title = "Ilos`ci dla jm (Jm/Ilos`c`)";
    tk::menu(rows, o);
    return true;
}

}  // namespace orders
