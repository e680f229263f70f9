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

std::string field(const char* name) {
    db::WorkArea* w = db::areas().find("kontrahe");
    return w && !w->eof() ? db::field_text(*w, name) : std::string();
}

}  // namespace

Value kntstgen() {
    return Value::array({Value("KONTRAHE"), Value("kontrahe"), Value::array(0)});
}

void przygkontr(const std::string&, Value& blocks, Value& definitions, Value& captions) {
    struct Column {
        const char* definition;
        const char* caption;
        std::function<std::string()> value;
    };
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
        auto fn = c.value;
        blocks.arr().push_back(
            Value(expr::make_block([fn](std::span<Value>) { return Value(fn()); })));
        definitions.arr().push_back(Value(c.definition));
        captions.arr().push_back(Value(c.caption));
    }
}

namespace {

const expr::Registrar reg_kntstgen("KNTSTGEN", [](expr::Args&) -> Value { return kntstgen(); });
const expr::Registrar reg_przygkontr("PRZYGKONTR", [](expr::Args& a) -> Value {
    przygkontr(a[0].as_str(), a[1], a[2], a[3]);
    return Value();
});

}  // namespace

}  // namespace platform::suite::customers
