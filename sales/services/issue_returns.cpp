// Quantities of an issue note already returned or taken off by corrections, so that copying its
// items into a sales document leaves them out: collected once per issue note from every
// document that refers to it (its reference in nr_obcego), then consumed item by item.
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/messages.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

// Works out how much of each goods item of the issue note under the headers area has already come
// back, and takes it off while the items are copied. wzsprzwrot runs first, with the headers area
// still on the issue note, and fills a list of pairs: goods key and quantity. The caller keeps
// that list and passes it to wzoddajzwr for one item after another. wzoddajzwr uses the list up,
// so a list serves a single pass over the items.
constexpr size_t kMaxGoods = 1024;

// Price is not part of the key, so lines of the same goods and warehouse at different prices draw
// on one common quantity. The warehouse takes three places: 5 becomes "  5".
std::string goods_key(db::WorkArea& p) {
    return db::field_text(p, "material") + str(db::field_num(p, "magazyn"), 3);
}

std::string document_words(db::WorkArea& n) {
    const Value d = db::field_value(n, "data_dok");
    return alltrim(db::field_text(n, "dokument")) +
           " nr: " + alltrim(db::field_text(n, "nr_dowodu")) + " z dn. " +
           dtoc(d.is_date() ? d.date() : Date{}) + ".";
}

// Returns a pointer into the list, so that the caller can add to the stored quantity in place;
// nullptr means the key has no pair yet.
Value* find_pair(Value& list, const std::string& key) {
    for (Value& pair : list.arr())
        if (pair.arr()[0].str() == key) return &pair;
    return nullptr;
}

}  // namespace

bool wzsprzwrot(Value& aTowZwr) {
    aTowZwr = Value::array();
    db::WorkArea& n = open_area("naglowek");
    db::WorkArea& d = open_area("dokument");
    db::WorkArea& p = open_area("pozycje");
    // Read before the search below moves the headers area off the issue note.
    const std::string odn = db::field_text(n, "odnosnik");
    const int selected = db::areas().current_area();
    Value saved;
    db::zap_obszar(saved, "DOKUMENT", 1);
    db::zap_obszar(saved, "NAGLOWEK", 6);
    db::areas().select_area(selected);
    const std::string przeds = memvar::text("p_przds"), zaklad = memvar::text("p_zkld");
    const std::string ref = padl(odn, 15);
    bool stop = false;
    if (n.seek(Value(branch_key() + "   " + ref))) {
        // Headers with the same reference lie together in this order, so the first one with
        // another reference or branch ends the walk.
        for (; !stop && !n.eof() && padl(db::field_text(n, "nr_obcego").substr(0, 15), 15) == ref &&
               db::field_text(n, "zaklad") == zaklad && db::field_text(n, "przeds") == przeds;
             n.skip()) {
            if (!d.seek(Value(branch_key() + db::field_text(n, "dokument")))) {
                const Value dd = db::field_value(n, "data_dok");
                tk::kom3(
                    Value::array({Value("Dokument: \"" + db::field_text(n, "dokument") +
                                        "\", nr: \"" + alltrim(db::field_text(n, "nr_dowodu")) +
                                        "\", z dnia: " + dtoc(dd.is_date() ? dd.date() : Date{})),
                                  Value("Brak dokumentu o tym symbolu w bazie DOKUMENT.dbf!"),
                                  Value("Korekta nie be`dzie uwzgle`dniona przy kopiowaniu.")}),
                    0, 0, 3);
                continue;
            }
            const bool zwrot = db::field_text(d, "magazyn") == "4";
            db::SavedAreas items;
            items.save("POZYCJE", 1);
            db::areas().select_area(selected);
            const std::string item_odn = db::field_text(n, "odnosnik");
            // The walk starts at number "    1", so rows numbered "    0", which sort before it,
            // are not counted.
            if (!p.seek(Value(branch_key() + item_odn + str(1, 5)))) {
                tk::kom3(Value::array({Value("Brak pozycji korekty (" + document_words(n)),
                                       Value("   Korekta nie be`dzie uwzgle`dniona przy "
                                             "kopiowaniu!")}),
                         0, 0, 3);
                continue;
            }
            for (; !p.eof() && db::field_text(p, "nr_poz") <= "99999" &&
                   db::field_text(p, "odnosnik") == item_odn &&
                   db::field_text(p, "zaklad") == zaklad && db::field_text(p, "przeds") == przeds;
                 p.skip()) {
                // A return counts in full. Another document counts by what it took off: 10
                // corrected to 7 gives 3, while 10 corrected to 12 gives -2, which later raises
                // the quantity to copy.
                const double q = zwrot ? db::field_num(p, "ilosc")
                                       : db::field_num(p, "old_iloscp") - db::field_num(p, "ilosc");
                if (q == 0) continue;
                const std::string key = goods_key(p);
                if (Value* pair = find_pair(aTowZwr, key)) {
                    pair->arr()[1] = Value(pair->arr()[1].num() + q);
                } else if (aTowZwr.arr().size() >= kMaxGoods) {
                    tk::kom3(
                        Value::array({Value("Korekta (" + document_words(n)),
                                      Value("Ilos`c` towaro`w na dokumencie przekroczyl`a 1024 !"),
                                      Value("Korekty nie be`da` uwzgle`dnione przy kopiowaniu!")}),
                        0, 0, 3);
                    // Dropping the partial list keeps the result all or nothing: with an empty
                    // list wzoddajzwr leaves the quantities whole. The function still returns
                    // true, so its result does not tell the caller about this.
                    aTowZwr = Value::array();
                    stop = true;
                    break;
                } else {
                    aTowZwr.arr().push_back(Value::array({Value(key), Value(q)}));
                }
            }
        }
    }
    db::odtw_obszar(saved);
    return true;
}

bool wzoddajzwr(Value& aTowZwr, Value& nIlosc) {
    db::WorkArea& p = open_area("pozycje");
    double ilosc = db::field_num(p, "ilosc");
    if (aTowZwr.is_array() && !aTowZwr.arr().empty()) {
        const std::string key = goods_key(p);
        Array& list = aTowZwr.arr();
        while (ilosc > 0) {
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const Value& v) { return v.arr()[0].str() == key; });
            if (it == list.end()) break;
            const double q = it->arr()[1].num();
            // With 10 on the item and 4 in the list, 6 is left and the pair is removed. With 3 on
            // the item and 5 in the list, 0 is left and 2 stays for the next item of the same
            // goods.
            if (q <= ilosc) {
                ilosc -= q;
                list.erase(it);
            } else {
                it->arr()[1] = Value(q - ilosc);
                ilosc = 0;
            }
        }
    }
    nIlosc = Value(ilosc, 13, 5);
    return true;
}

}  // namespace sales
