// The document-kind filters of the header's kind check: each tells whether the current
// baza_dok record is a kind the document being edited may take. The kind check sets one of
// them, by name, as the filter of baza_dok, so the typed kind and the kind picker obey the same
// rule. "Contained in" is the runtime's substring test: the field's whole value, trailing
// blanks included, occurs in the text.
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "sales/rules/rules.h"

using namespace platform;

namespace sales {

namespace {

struct Kind {
    std::string dokument, oper_kier, magazyn, rodz_ewid, fiskalny, vat, rozrach;
};

Kind current() {
    db::WorkArea* b = db::areas().find("baza_dok");
    if (!b) throw RuntimeError("BAZA_DOK", "the document kinds of the branch are not open");
    Kind k;
    k.dokument = db::field_text(*b, "dokument");
    k.oper_kier = db::field_text(*b, "oper_kier");
    k.magazyn = db::field_text(*b, "magazyn");
    k.rodz_ewid = db::field_text(*b, "rodz_ewid");
    k.fiskalny = db::field_text(*b, "fiskalny");
    k.vat = db::field_text(*b, "vat");
    k.rozrach = db::has_field(*b, "rozrach") ? db::field_text(*b, "rozrach") : std::string();
    return k;
}

bool in(const std::string& field, std::string_view text) {
    return text.find(field) != std::string_view::npos;
}

// The conditions the correction filters share: neither "Fd " nor "Sn ", not a fiscal kind, a
// sales kind of the stock-effect code given.
bool ordinary_sales(const Kind& k, const char* magazyn) {
    return !in(k.dokument, "Fd ,Sn ") && !in(k.fiskalny, "123") && k.oper_kier == "s" &&
           k.magazyn == magazyn;
}

bool register_in_symb(const Kind& k) {
    return in(k.rodz_ewid, memvar::text("symb"));
}

bool filter0(const Kind& k) {
    return !in(k.dokument, "Sn ") && !in(k.fiskalny, "123") &&
           in(k.rodz_ewid, "FV.WD.EX.NO.SW.ND.WT.IS.DN.  .ID.RN.OS.TR") && k.oper_kier == "s" &&
           k.magazyn == "3" && k.vat == "0";
}

}  // namespace

bool dokfilter0() {
    return filter0(current());
}

bool dokfilter01() {
    const Kind k = current();
    return filter0(k) || k.magazyn == "6";
}

bool dokfilter1() {
    const Kind k = current();
    return k.dokument != "Sn " && k.oper_kier == "s" && k.magazyn == "6";
}

bool dokfilter2() {
    const Kind k = current();
    return k.dokument != "Sn " && k.oper_kier == "s" && k.magazyn == "7";
}

bool dokfilter3() {
    const Kind k = current();
    return k.oper_kier == "s" && k.fiskalny == "1" && k.magazyn == "4" &&
           !in(k.dokument, "Sn |Fd ");
}

bool dokfilter4() {
    const Kind k = current();
    return k.fiskalny == (memvar::log("czy_parag") ? "1" : "2") && k.oper_kier == "s" &&
           k.magazyn == "3";
}

bool dokfilter8() {
    const Kind k = current();
    return ordinary_sales(k, "4") && register_in_symb(k);
}

bool dokfilter5() {
    const Kind k = current();
    return ordinary_sales(k, "4") && register_in_symb(k) && k.vat == "1";
}

bool dokfilter9() {
    const Kind k = current();
    return ordinary_sales(k, "3") &&
           (k.rodz_ewid.find_first_not_of(" ") == std::string::npos || k.rodz_ewid == "RN") &&
           (k.vat == "1" || k.rozrach == "2");
}

bool dokfilter6() {
    const Kind k = current();
    return ordinary_sales(k, "3") && register_in_symb(k) && k.vat == "1";
}

bool dokfilter7() {
    const Kind k = current();
    return in(k.rodz_ewid, "FV|WD|EX|NO|SW|ND|WT|IS|DN") && k.vat == "0" && k.magazyn == "3" &&
           !in(k.fiskalny, "123");
}

bool dokfilt10() {
    const Kind k = current();
    return k.fiskalny == "3" && k.oper_kier == "s" && k.magazyn == "3";
}

namespace {
#define ZEL_FILTER(name, fn) \
    const expr::Registrar reg_##fn(name, [](expr::Args&) { return Value(fn()); })
ZEL_FILTER("DOKFILTER0", dokfilter0);
ZEL_FILTER("DOKFILTER01", dokfilter01);
ZEL_FILTER("DOKFILTER1", dokfilter1);
ZEL_FILTER("DOKFILTER2", dokfilter2);
ZEL_FILTER("DOKFILTER3", dokfilter3);
ZEL_FILTER("DOKFILTER4", dokfilter4);
ZEL_FILTER("DOKFILTER5", dokfilter5);
ZEL_FILTER("DOKFILTER6", dokfilter6);
ZEL_FILTER("DOKFILTER7", dokfilter7);
ZEL_FILTER("DOKFILTER8", dokfilter8);
ZEL_FILTER("DOKFILTER9", dokfilter9);
ZEL_FILTER("DOKFILT10", dokfilt10);
#undef ZEL_FILTER
}  // namespace

}  // namespace sales
