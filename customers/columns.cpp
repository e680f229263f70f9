// The customer columns that every customer screen shows alike: the register browse, the printed
// customer list and the packaging-balance report take their customer columns from here, so the
// three can never differ. None of them writes or moves a record pointer.
#include "customers/internal.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/nip.h"

namespace customers::detail {

using namespace platform;

std::string column_text(db::WorkArea& w, int column) {
    switch (column) {
        case 1:
            return db::field_text(w, "skrot");
        case 2:
            return left(db::field_text(w, "nazwa"), 30) + "..";
        case 3:
            return left(alltrim(db::field_text(w, "miasto")) + ", " + db::field_text(w, "ulica"),
                        24) +
                   "..";
        case 4:
            return padr(suite::daj_nip(db::field_text(w, "nip")), 13);
        case 5:
            return padr(suite::daj_nip(db::field_text(w, "nip"), true), 15);
        case 6:
            return db::field_text(w, "numer");
        default:
            return db::field_text(w, "kontrahent");
    }
}

Value column_blocks() {
    Value blocks = Value::array(0);
    for (int c = 1; c <= 6; ++c)
        blocks.arr().push_back(expr::make_block([c](std::span<Value>) {
            db::WorkArea* w = db::areas().find("kontrahe");
            return Value(w ? column_text(*w, c) : std::string());
        }));
    return blocks;
}

Value column_captions() {
    return Value::array({Value("Skro`t"), Value("Nazwa (nazwisko)"), Value("Adres"), Value("NIP"),
                         Value("NIP UE"), Value("Numer")});
}

Value sort_names() {
    return Value::array({Value("Skro`tu"), Value("Nazwy"), Value("Adresu"), Value("NIP-u"),
                         Value("NIP-u UE"), Value("Numeru")});
}

Value sort_blocks(const std::string& kind) {
    static const int orders[6][2] = {{2, 5}, {3, 6}, {4, 7}, {8, 9}, {12, 13}, {10, 11}};
    Value blocks = Value::array(0);
    for (const auto& o : orders) {
        const int n = kind.empty() ? o[0] : o[1];
        blocks.arr().push_back(expr::make_block([n](std::span<Value>) { return Value(n); }));
    }
    return blocks;
}

}  // namespace customers::detail
