// The customer selection of the report generator: the standard definition KNTSTGEN and
// PRZYGKONTR, which fills the generator's catalogue of customer columns (value blocks,
// definition strings, captions) for a customer kind.
#include <functional>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"

namespace platform::suite::customers {

namespace {

// Finds the table anew at each call, so a column block shows the customer current when it is
// evaluated, not when it was made. A closed table or one at its end gives "".
std::string field(const char* name) {
    db::WorkArea* w = db::areas().find("kontrahe");
    return w && !w->eof() ? db::field_text(*w, name) : std::string();
}

}  // namespace

Value kntstgen() {
    return Value::array({Value("KONTRAHE"), Value("kontrahe"), Value::array(0)});
}

// Fills three parallel lists: item i of each describes the same column. Whatever they held is
// dropped, and the kind is not used, so every kind gets the same columns.
void przygkontr(const std::string&, Value& blocks, Value& definitions, Value& captions) {
    struct Column {
        const char* definition;
        const char* caption;
        std::function<std::string()> value;
    };
    // The cut texts fit their definitions: 30 characters plus ".." make 32 for the name, 24 plus
    // ".." make 26 for the address. The dots are added even when nothing was cut.
    const Column columns[] = {
        {"1c10 ;", "Skro`t", [] { return field("skrot"); }},
        {"1c32 ;", "Nazwa (nazwisko)", [] { return left(field("nazwa"), 30) + ".."; }},
        {"1c26 ;", "Adres",
         [] { return left(alltrim(field("miasto")) + ", " + field("ulica"), 24) + ".."; }},
        {"1c13 ;", "NIP", [] { return padr(daj_nip(field("nip")), 13); }},
        {"1c15 ;", "NIP UE", [] { return padr(daj_nip(field("nip"), true), 15); }},
        {"1c25 ;", "Numer", [] { return field("numer"); }},
    };
    blocks = Value::array(0);
    definitions = Value::array(0);
    captions = Value::array(0);
    for (const Column& c : columns) {
        // Copied into the block, which outlives the local columns array; a reference to c would
        // dangle.
        auto fn = c.value;
        blocks.arr().push_back(
            Value(expr::make_block([fn](std::span<Value>) { return Value(fn()); })));
        definitions.arr().push_back(Value(c.definition));
        captions.arr().push_back(Value(c.caption));
    }
}

// The customer fields a generator column's picker asks for by number.
Value customer_field(int n) {
    // Nil means no current customer or an unknown number, while an empty field gives empty text.
    db::WorkArea* w = db::areas().find("kontrahe");
    if (!w || w->eof()) return Value();
    switch (n) {
        case 1:
            return Value(field("skrot"));
        case 2:
            return Value(field("nazwa"));
        case 3:
            return Value(field("miasto"));
        case 4:
            return Value(field("ulica"));
        case 5:
            return Value(field("nr_d"));
        case 6:
            return Value(field("nr_m"));
        case 7:
            return Value(field("kod"));
        case 8:
            return Value(field("poczta"));
        case 9:
            return Value(daj_nip(field("nip")));
        case 10:
            return Value(field("regon"));
        case 11:
            return Value(field("grupa"));
        case 27:
            return Value(daj_nip(field("nip"), true));
        case 40:
            return Value(field("kod_kraju"));
        default:
            return Value();
    }
}

Value dajkontr(int n) {
    Value skrot(""), kod("");
    // Asks for the list in the very next f_kontrah() call, which clears the request, so nothing
    // that picks a customer may come between. After a successful choice the table stays open on
    // the chosen record, where customer_field() reads it.
    f1_kontrah();
    if (!f_kontrah(skrot, kod)) return Value();
    return customer_field(n);
}

namespace {

const expr::Registrar reg_dajkontr("DAJKONTR", [](expr::Args& a) -> Value {
    // Without a numeric argument field 1, the "skrot" text, is returned.
    return dajkontr(a[0].is_num() ? static_cast<int>(a[0].num()) : 1);
});
const expr::Registrar reg_kntstgen("KNTSTGEN", [](expr::Args&) -> Value { return kntstgen(); });
const expr::Registrar reg_przygkontr("PRZYGKONTR", [](expr::Args& a) -> Value {
    przygkontr(a[0].as_str(), a[1], a[2], a[3]);
    return Value();
});

}  // namespace

}  // namespace platform::suite::customers
