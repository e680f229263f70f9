// The złoty amounts of a document in a foreign currency as the exports write them. The save
// turns every line's net and VAT in the currency into złoty on its own, and the header's totals
// from the document's sums per rate in the currency, each rate turned on its own, as the VAT
// register takes them. The VAT of a rate worked out again from the rate's złoty net would differ
// from those by a grosz, so for such a document the export's structure is its rates in the
// currency turned one at a time at the document's rate where those give the header's totals,
// else the sums of its stored złoty lines; and its files, whose amounts are these złoty ones at
// the rate 1, name the currency PLN.
#include <algorithm>
#include <cmath>
#include <optional>

#include "documents/vat_structure.h"
#include "exchange/edi/edi_export.h"
#include "exchange/export_fields.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "tax/tax.h"

using namespace platform;

namespace exchange {

using export_fields::area;

namespace {

// A new rate-sum array of zeros, one row per rate of the table (arrays are shared by copies,
// so every row is made afresh).
Value zero_rows() {
    Array rows;
    for (int i = 0; i < suite::lstawek(); ++i)
        rows.push_back(Value::array({Value(0.0, 15, 2), Value(0.0, 15, 2)}));
    return Value::array(std::move(rows));
}

double cell(const Value& rows, size_t i, size_t col) {
    if (!rows.is_array() || i >= rows.arr().size()) return 0;
    const Value& r = rows.arr()[i];
    return r.is_array() && col < r.arr().size() ? r.arr()[col].as_num() : 0;
}

// A new rate-sum array of a and b added row by row with b's sign (a alone when b is empty).
Value combine(const Value& a, const Value* b, double sign) {
    Value table = zero_rows();
    for (size_t i = 0; i < table.arr().size(); ++i)
        table.arr()[i] = Value::array(
            {Value(e_round(cell(a, i, 0) + sign * (b ? cell(*b, i, 0) : 0), 2), 15, 2),
             Value(e_round(cell(a, i, 1) + sign * (b ? cell(*b, i, 1) : 0), 2), 15, 2)});
    return table;
}
Value difference(const Value& now, const Value* before) {
    return combine(now, before, -1);
}

// Whether the net and VAT sums of a rate-sum array give the header's totals (of either sign:
// a customer's return's lines hold the returned amounts, its header their negation).
bool gives_header_totals(const Value& table) {
    double net = 0, vat = 0;
    for (size_t i = 0; i < table.arr().size(); ++i) {
        net += cell(table, i, 0);
        vat += cell(table, i, 1);
    }
    db::WorkArea& n = area("NAGLOWEK");
    const double hn = db::field_num(n, "wartosc"), hv = db::field_num(n, "kw_podatku");
    for (const double sign : {1.0, -1.0})
        if (std::fabs(sign * net - hn) < 0.005 && std::fabs(sign * vat - hv) < 0.005) return true;
    return false;
}

// The rows of the stored lines of the document: {net, VAT} per rate after (now) and, for an
// invoice correction, before it; the rate-sum table the difference (or now): the rates in the
// currency turned one at a time where that gives the header's totals (then before is the lines
// before turned so, as the corrected invoice's rates were, and now is before and the change),
// else the złoty lines'.
void stored_line_sums(const std::string& rodzaj, const std::string& zkld, const std::string& odn,
                      tax::vat::Structure& s) {
    db::WorkArea& p = area("POZYCJE");
    db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
    p.set_order(1);
    const bool kor = rodzaj == "sp_kor";
    Value now = zero_rows(), before = zero_rows();
    Value cur_now = zero_rows(), cur_before = zero_rows();
    const std::string key = suite::przeds() + zkld + padr(odn, 6);
    if (p.seek(Value(key + str(1, 5))))
        for (; !p.eof() && db::field_text(p, "przeds") + db::field_text(p, "zaklad") +
                                   db::field_text(p, "odnosnik") ==
                               key;
             p.skip(1)) {
            const Value symbol(alltrim(db::field_text(p, "vat_symbol")));
            suite::addptu(symbol, db::field_num(p, "wartosc_p"), db::field_num(p, "kw_podatku"),
                          &now);
            suite::addptu(symbol, db::field_num(p, "wwartosc_p"), db::field_num(p, "wkw_podatk"),
                          &cur_now);
            if (kor) {
                const Value old(alltrim(db::field_text(p, "old_vat")));
                suite::addptu(old, db::field_num(p, "old_cw"), db::field_num(p, "old_kw_pod"),
                              &before);
                suite::addptu(old, db::field_num(p, "wold_cw"), db::field_num(p, "wold_kw_po"),
                              &cur_before);
            }
        }
    s.new_stawki = now;
    if (kor) s.old_stawki = before;
    Value table = difference(now, kor ? &before : nullptr);
    const double kurs = document_rate();
    if (kurs > 0) {
        const bool net_priced = !db::field_value(area("NAGLOWEK"), "od_brutta").as_log(false);
        Value turned = difference(cur_now, kor ? &cur_before : nullptr);
        documents::przel_stawki(kurs, Value("*"), net_priced, &turned);
        if (gives_header_totals(turned)) {
            table = turned;
            if (kor) {
                Value turned_before = combine(cur_before, nullptr, 1);
                documents::przel_stawki(kurs, Value("*"), net_priced, &turned_before);
                s.old_stawki = turned_before;
                s.new_stawki = combine(turned_before, &turned, 1);
            } else {
                s.new_stawki = combine(turned, nullptr, 1);
            }
        }
    }
    suite::allnettovat_set(table);
}

}  // namespace

double document_rate() {
    db::WorkArea* w = db::areas().find("WALUTY");
    std::optional<db::KeepArea> keep;
    if (w) keep.emplace(w, db::KeepArea::kOrderRecord);
    Value id = db::field_value(area("NAGLOWEK"), "id_kurs");
    if (!suite::currency::dajkurs4id(id, alltrim(export_fields::ft("NAGLOWEK", "waluta")),
                                     db::field_value(area("NAGLOWEK"), "data_dok")))
        return 0;
    const int kind = static_cast<int>(db::field_num(area("NAGLOWEK"), "kurs_walut"));
    return suite::currency::wart_kursu(kind >= 1 && kind <= 3 ? kind : 3);
}

bool zloty_converted() {
    const std::string waluta = upper_ascii(alltrim(export_fields::ft("NAGLOWEK", "waluta")));
    if (waluta.empty() || waluta == "PLN" || waluta == "PLZ") return false;
    db::WorkArea& n = area("NAGLOWEK");
    return db::has_field(n, "id_kurs") && !alltrim(db::field_text(n, "id_kurs")).empty();
}

void export_structure(const std::string& rodzaj, const Value& p_zkld, const std::string& odnosnik,
                      tax::vat::Structure& s, const Value& czy_dokladna, const Value& czy_od_netta,
                      const Value& wart_zal) {
    tax::vat::strstawkowa("POZYCJE", rodzaj, p_zkld, odnosnik, s, czy_dokladna, czy_od_netta,
                          wart_zal);
    const Value* oss = memvar::find("os_panstwo");
    const bool oss_on = oss && oss->is_char() && !alltrim(oss->str()).empty();
    if (wart_zal.is_num() || oss_on || (rodzaj != "sp" && rodzaj != "sp_kor") || !zloty_converted())
        return;
    stored_line_sums(rodzaj, p_zkld.is_char() ? p_zkld.str() : suite::zaklad(),
                     odnosnik.substr(0, std::min<size_t>(odnosnik.size(), 6)), s);
}

double header_sign_multiplier() {
    double sums = 0;
    for (int n = 1; n <= suite::lstawek(); ++n) {
        const Value s(suite::getsymbptu(n));
        sums += suite::getsetptu_get(s, 1).value_or(0) + suite::getsetptu_get(s, 2).value_or(0);
    }
    return header_sign_multiplier(sums);
}

double header_sign_multiplier(double sums) {
    db::WorkArea* h = db::areas().find("NAGLOWEK");
    if (!h) return 1;
    const double header = db::field_num(*h, "wartosc") + db::field_num(*h, "kw_podatku");
    return (sums < 0 && header > 0) || (sums > 0 && header < 0) ? -1 : 1;
}

}  // namespace exchange
