// The VAT structure of one document (STRSTAWKOWA and its item walk STRSTAW0), its rescaling to a
// part of the gross total (ZMIEN_STRU) and the completion of a rate-sum array (WYLICZSTRUKTURE,
// WYLICZSTRFAST).
//
// The walk adds every item of the document into the rate-sum table and into rate-sum arrays
// (one row per rate position, {net, VAT}) of its own: the goods categories, the state before a
// correction and the sums before discount. Each amount formed from an item is rounded to 0.01
// when formed; the VAT of a rate, where the document's settings ask for it, is worked out once
// per rate after the walk. The table ends with the structure (for a correction, the state after
// less the state before); the source table and DOKUMENT end where they stood.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documents/documents.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/messages.h"
#include "tax/vat/vat.h"
#include "tax/vat/vat_internal.h"

using namespace platform;

namespace tax::vat {

// A logical value is taken as it is; a number means exact unless it is 2; any other type means
// exact. Nil falls back to the variable sp_stawki, which is how zmien_stru, having no such
// argument, gets its setting.
bool exact_of(const Value& czy_dokladna) {
    const Value& v = czy_dokladna.is_nil() ? memvar::value("sp_stawki") : czy_dokladna;
    if (v.is_log()) return v.log();
    if (v.is_num()) return v.num() != 2;
    return true;
}

// A country of blanks only, as os_ok_knt leaves when none is fixed, counts as no OSS document, and
// so does a variable that is undefined or not text.
bool oss_on() {
    const Value* v = memvar::find("os_panstwo");
    return v && v->is_char() && !alltrim(v->str()).empty();
}

// The shape is taken from the rate-sum table, so row i here stands for the same rate position as
// row i there.
Value zero_rows() {
    Value a = suite::allnettovat_get();
    for (Value& row : a.arr())
        for (Value& x : row.arr()) x = Value(0.0, 15, 2);
    return a;
}

// A missing row or column reads as zero, so two arrays of different lengths can be subtracted row
// by row without a check by the caller.
std::pair<double, double> row_of(const Value& a, size_t i) {
    if (!a.is_array() || i >= a.arr().size() || !a.arr()[i].is_array()) return {0, 0};
    const Array& r = a.arr()[i].arr();
    return {r.size() > 0 ? r[0].as_num() : 0, r.size() > 1 ? r[1].as_num() : 0};
}

// Rows up to i are created as zeros when the array is too short. The row is replaced by a new
// array rather than changed inside, so another holder of the old row keeps its values.
void set_row(Value& a, size_t i, double net, double vat) {
    if (!a.is_array()) a = Value::array();
    while (a.arr().size() <= i)
        a.arr().push_back(Value::array({Value(0.0, 15, 2), Value(0.0, 15, 2)}));
    a.arr()[i] = Value::array({Value(e_round(net, 2), 15, 2), Value(e_round(vat, 2), 15, 2)});
}

namespace {

// This is a plain substring search, so an empty string is found in every list. The bars keep a
// two-letter code from matching across two neighbouring entries.
bool in_list(const std::string& what, const char* list) {
    return std::string(list).find(what) != std::string::npos;
}

// The VAT of one row of a rate-sum array worked out from its sums (the rule of both
// completions): net-based from the net, gross-based split off the gross.
void complete_row(Value& a, size_t i, bool czy_netto, bool exact) {
    const int pos = static_cast<int>(i) + 1;
    if (in_list(suite::getsymbptu(pos), "1|2")) return;  // "" too: no rate at that position
    auto [net, vat] = row_of(a, i);
    if (czy_netto) {
        // The VAT accumulated from the items is dropped here: a net of 100.00 at 23 percent gets
        // 23.00 whatever the items' VAT added up to.
        set_row(a, i, net, e_round(net * suite::getprocptu(Value(pos)) / 100, 2));
    } else {
        // The gross is what stays fixed. VAT is its share by stbr and the net is the remainder, so
        // the two still add up to the gross: with a share of 18.7, 100.00 splits into 18.70 and
        // 81.30.
        const double gross = e_round(net + vat, 2);
        const double wart = e_round(gross * suite::stbr(Value(pos), exact) / 100, 2);
        set_row(a, i, gross - wart, wart);
    }
}

// When this holds, both completions return the array untouched, so the VAT stays as summed from
// the items.
bool advance_invoice() {
    const Value* f = memvar::find("f_zalicz");
    return f && f->is_log() && f->log();
}

// Fields of the source table by name, each resolved once.
class Item {
  public:
    // Only field positions are cached, not values, so one Item serves the whole walk while the
    // work area moves from record to record.
    explicit Item(db::WorkArea& w) : w_(w) {}
    double num(const char* name) { return w_.get(idx(name)).as_num(); }
    std::string text(const char* name) { return w_.get(idx(name)).as_str(); }

  private:
    // Names are compared by address, which suits the string literals passed here; the same text at
    // a second address would only cost one more look-up.
    int idx(const char* name) {
        for (auto& [n, i] : cache_)
            if (n == name) return i;
        cache_.push_back({name, db::field_at(w_, name)});
        return cache_.back().second;
    }
    db::WorkArea& w_;
    std::vector<std::pair<const char*, int>> cache_;
};

// The five goods-category arrays of a sale.
struct Categories {
    Value uslugi, pozostale, material, tow_handl, wyr_got;
    // Each its own array (arrays are shared by assignment).
    void zero() {
        uslugi = zero_rows();
        pozostale = zero_rows();
        material = zero_rows();
        tow_handl = zero_rows();
        wyr_got = zero_rows();
    }
    // uslugi and pozostale split the items between them, while the other three are parts of
    // pozostale. An item of group "m" with net 50.00 enters both pozostale and material, so adding
    // all five would count it twice.
    void add(const Value& key, double net, double vat, const std::string& grupa) {
        suite::addptu(key, net, vat, grupa == "u" ? &uslugi : &pozostale);
        if (grupa == "m") suite::addptu(key, net, vat, &material);
        if (grupa == "t") suite::addptu(key, net, vat, &tow_handl);
        if (grupa == "w") suite::addptu(key, net, vat, &wyr_got);
    }
    template <typename F>
    void each(F f) {
        f(uslugi);
        f(pozostale);
        f(material);
        f(tow_handl);
        f(wyr_got);
    }
};

// Column 0 is the net and any other number the VAT. The rounding removes the binary residue of
// adding many amounts.
double sum_col(const Value& a, int col) {
    double s = 0;
    if (a.is_array())
        for (size_t i = 0; i < a.arr().size(); ++i) {
            auto [n, v] = row_of(a, i);
            s += col == 0 ? n : v;
        }
    return e_round(s, 2);
}

void report_missing(const char* table, int seconds) {
    tk::kom3(
        Value(std::string("Brak dokumentu w bazie \"") + table + ".DBF\" lub niepoprawny indeks !"),
        0, 0, seconds);
}

}  // namespace

// A reference longer than six characters and ending in "N" means that NAGLOWEK already stands on
// the header: it is cut to six characters in the caller's string and no search is made. Otherwise
// the header is sought in order 3, and afterwards the order is put back but the record stays on
// the one found. True implies that NAGLOWEK is open.
bool find_header(std::string& odnosnik, const std::string& p_zkld, int seconds) {
    db::WorkArea* nag = db::areas().find("naglowek");
    if (odnosnik.size() > 6 && odnosnik.back() == 'N') {
        odnosnik = odnosnik.substr(0, 6);
        return nag != nullptr && !nag->eof();
    }
    if (!nag) {
        report_missing("NAGLOWEK", seconds);
        return false;
    }
    const int order = nag->order_number();
    nag->set_order(3);
    const bool found = nag->seek(Value(suite::przeds() + p_zkld + padr(odnosnik, 6)));
    nag->set_order(order);
    if (!found) report_missing("NAGLOWEK", seconds);
    return found;
}

// DOKUMENT is left in order 1 on the record found, because kind_field and the later steps read
// that record. A caller that needs the old position must keep it beforehand.
bool find_kind(const std::string& dokument, int seconds) {
    db::WorkArea* dok = db::areas().find("dokument");
    if (dok) {
        dok->set_order(1);
        if (dok->seek(Value(suite::przeds() + suite::zaklad() + dokument))) return true;
    }
    report_missing("DOKUMENT", seconds);
    return false;
}

// Nothing is sought here: the field comes from the record DOKUMENT stands on, which for a stored
// document find_kind has just set. With the table closed the result is empty.
std::string kind_field(const char* name) {
    db::WorkArea* dok = db::areas().find("dokument");
    return dok ? db::record_field(*dok, name).as_str() : std::string();
}

// False means only that the header or the kind of a stored document was not found. A document
// without items, or a source table that is not open, gives true and leaves before the structure is
// written to out.new_stawki.
bool strstaw0(const std::string& cbaza, const std::string& rodzaj, const Value& p_zkld_arg,
              const std::string& odnosnik_arg, Structure& out, const Value& czy_dokladna,
              const Value& czy_od_netta) {
    const bool stored = cbaza == "POZYCJE";
    const bool sale = rodzaj.rfind("sp", 0) == 0;
    const bool stored_sale = stored && sale;
    const bool oss = oss_on();
    const bool exact = exact_of(czy_dokladna);
    const bool sp_ceny = memvar::log("sp_ceny");
    const std::string p_zkld = p_zkld_arg.is_char() ? p_zkld_arg.str() : suite::zaklad();
    std::string odnosnik = odnosnik_arg;

    // 1. Preparation.
    const bool waluta = stored && documents::jestwaluta();
    // Both arrays are given back to the caller as full states: new_stawki after the change,
    // old_stawki before it. The difference of a correction goes only to the rate-sum table.
    if (!out.new_stawki.is_array()) out.new_stawki = Value::array();
    if (!out.old_stawki.is_array()) out.old_stawki = Value::array();
    suite::getsetptu_set(Value("ALL"), 3, 0);
    out.netto_mar = out.marza = 0;
    out.old_stawki = zero_rows();
    Value tym_stawki = zero_rows();
    Categories cat, old_cat;
    Value przed_bon;

    // 2. The stored document's header and kind.
    db::WorkArea* nag = db::areas().find("naglowek");
    db::WorkArea* dok = db::areas().find("dokument");
    std::unique_ptr<db::KeepArea> keep_dok;
    if (stored) {
        if (sale) {
            out.netto_uslugi = out.vat_uslugi = out.netto_pozostale = out.vat_pozostale = 0;
            out.netto_material = out.vat_material = out.netto_tow_handl = out.vat_tow_handl = 0;
            out.netto_wyr_got = out.vat_wyr_got = 0;
            out.netto_b_bon = out.vat_b_bon = 0;
            cat.zero();
            old_cat.zero();
            przed_bon = zero_rows();
        }
        // The header has to come first, since its field dokument names the kind to look up. This
        // call may also shorten odnosnik, and doc_key below is built from the shortened form.
        if (!find_header(odnosnik, p_zkld, 1)) return false;
        nag = db::areas().find("naglowek");
        // Taken before find_kind moves the table; its destructor puts the order and record back on
        // every way out, including the early returns.
        if (dok) keep_dok = std::make_unique<db::KeepArea>(dok, db::KeepArea::kOrderRecord);
        if (!find_kind(db::record_field(*nag, "dokument").as_str(), 3)) return false;
        dok = db::areas().find("dokument");
    }
    const std::string magazyn = kind_field("magazyn");
    const bool od_brutta = stored && db::record_field(*nag, "od_brutta").as_log(false);
    // An explicit logical argument wins, then the stored header's od_brutta reversed; a document
    // still under edit counts from the net by default.
    const bool od_netta = czy_od_netta.is_log() ? czy_od_netta.log() : (stored ? !od_brutta : true);

    // 3. The source table.
    db::WorkArea* src = db::areas().find(cbaza == "POZYCJE" ? "pozycje" : "tymczas");
    if (!src) return true;
    db::KeepArea keep_src(src, db::KeepArea::kOrderRecord);
    src->set_order(1);
    Item it(*src);
    // The key follows order 1 of the stored items: prefix, establishment and six-character
    // reference, to which the searches below add the item number as five characters.
    const std::string doc_key = suite::przeds() + p_zkld + padr(odnosnik, 6);
    // The document under edit owns its whole table, so only the end of the table stops the walk;
    // stored items are followed while their key fields still equal doc_key.
    auto belongs = [&] {
        if (src->eof()) return false;
        if (!stored) return true;
        return it.text("przeds") + it.text("zaklad") + it.text("odnosnik") == doc_key;
    };
    // Currency fields are used only for a stored document, as waluta is false otherwise. The
    // purchase price cena is read directly, so netto_mar does not switch with the currency.
    auto amount = [&](const char* pln, const char* cur) { return it.num(waluta ? cur : pln); };
    auto key_of = [&](bool before) {
        if (oss) return suite::oss_rate_key(Value(it.num(before ? "old_st_oss" : "id_st_oss")));
        return Value(it.text(before ? "old_vat" : "vat_symbol"));
    };

    // 4. The purchase value of the analytic shares of a sale's issues.
    if (stored_sale && !sp_ceny && src->seek(Value(doc_key + str(0, 5)))) {
        for (; belongs() && it.text("nr_poz") == str(0, 5); src->skip(1))
            if (val(it.text("nr_poz_gl")) != 0 && it.text("grupa") != "o")
                out.netto_mar =
                    e_round(out.netto_mar + e_round(it.num("il_analit") * it.num("cena"), 2), 2);
    }

    // 5. The first item.
    bool any = true;
    if (stored)
        any = src->seek(Value(doc_key + str(1, 5)));
    else
        src->go_top();
    if (!any) return true;

    // 6. The walk.
    for (; belongs(); src->skip(1)) {
        const std::string grupa = it.text("grupa");
        if (sale) {
            const Value key = key_of(false);
            const double net = amount("wartosc_p", "wwartosc_p");
            const double vat = amount("kw_podatku", "wkw_podatk");
            // Without an array argument addptu adds to the rate-sum table itself; the calls with
            // an array below keep separate sums by the same key.
            suite::addptu(key, net, vat);
            if (stored) {
                // The sums before discount keep wart_obl as the net in both cases, and only the
                // source of the VAT differs. From the net, 200.00 at 8 percent gives 16.00; from
                // the gross, 2 x 61.50 = 123.00 with a share of 18.7 gives 23.00.
                const double obl = amount("wart_obl", "wwart_obl");
                double podat_b_bon;
                if (od_netta) {
                    podat_b_bon = e_round(obl * suite::getprocptu(key) / 100, 2);
                } else {
                    const double gross =
                        e_round(it.num("ilosc") * amount("cena_sp", "wcena_sp"), 2);
                    podat_b_bon = e_round(gross * suite::stbr(key, exact) / 100, 2);
                }
                suite::addptu(key, obl, podat_b_bon, &przed_bon);
                cat.add(key, net, vat, grupa);
            }
            if (rodzaj == "sp_kor") {
                // The state before may lie under another rate than the state after, so it is added
                // by its own key; a changed rate then shows as a minus on one row and a plus on
                // the other.
                const Value old_key = key_of(true);
                const double onet = amount("old_cw", "wold_cw");
                const double ovat = amount("old_kw_pod", "wold_kw_po");
                suite::addptu(old_key, onet, ovat, &out.old_stawki);
                if (stored) old_cat.add(old_key, onet, ovat, grupa);
            }
            if (stored) {
                // Without sp_ceny only the item's own il_analit is valued here, as step 4 has
                // already added the separate shares; taking ilosc would count them twice.
                const double qty = sp_ceny ? it.num("ilosc") : it.num("il_analit");
                out.netto_mar = e_round(out.netto_mar + e_round(qty * it.num("cena"), 2), 2);
            }
        } else {
            const Value sym(it.text("vat_symbol"));
            const double ilosc = it.num("ilosc"), cena = it.num("cena");
            if (rodzaj == "zk") {
                suite::addptu(sym, e_round(ilosc * cena, 2), it.num("kw_podatku"));
            } else if (magazyn == "4") {
                // A return: the net enters negative, and its VAT (written as positive as the
                // line's quantity and price) with the sign of that net.
                const double net = e_round(-ilosc * cena, 2);
                // With quantity 2, price 10.00 and VAT 4.60 the row gets -20.00 and -4.60; with
                // quantity -2 it gets 20.00 and 4.60. A zero net leaves the VAT as written.
                const double kw = it.num("kw_podatku");
                suite::addptu(sym, net, net < 0 ? -std::fabs(kw) : net > 0 ? std::fabs(kw) : kw);
            } else {
                // VAT is worked out from the rounded net: 3 x 9.99 = 29.97 at 23 percent gives
                // 6.89. For the state before, old_cw is a unit price multiplied by the quantity,
                // whereas the sale branch above takes it as a finished amount.
                double w = e_round(ilosc * cena, 2);
                suite::addptu(sym, w, e_round(w * suite::getprocptu(sym) / 100, 2));
                const Value old_sym(it.text("old_vat"));
                w = e_round(ilosc * it.num("old_cw"), 2);
                suite::addptu(old_sym, w, e_round(w * suite::getprocptu(old_sym) / 100, 2),
                              &out.old_stawki);
            }
        }
    }

    // 7.-8. The structure as accumulated, and the VAT per rate where the document asks for it.
    out.new_stawki = suite::allnettovat_get();
    // The items' own VAT stands for "sp_sn", for OSS documents and for "zk_kor" outside magazyn 4.
    // For a stored document the header and kind can switch the recalculation off as well.
    bool recompute = rodzaj != "sp_sn" && !oss && (rodzaj != "zk_kor" || magazyn == "4");
    if (recompute && stored) {
        const std::string ewid = db::record_field(*dok, "rodz_ewid").as_str();
        const bool excluded = ewid == "RN" || (ewid == "  " && magazyn != "1" && magazyn != "6");
        const bool wz = db::record_field(*nag, "dokument").as_str() == "Wz ";
        // o_p_vat is compared as text, so an empty value, "0" and "1" allow the recalculation and
        // "2" stops it. Purchases and the "Wz " document ignore the exclusion by register, but not
        // this test.
        recompute = db::record_field(*nag, "o_p_vat").as_str() < "2" &&
                    (rodzaj.rfind("zk", 0) == 0 || wz || !excluded);
    }
    if (recompute) {
        // Purchases are always completed from the net. For a stored sale the header decides even
        // when czy_od_netta was passed; that argument counts only for a sale under edit.
        const bool flag = rodzaj.rfind("zk", 0) == 0 ? true : (stored ? !od_brutta : od_netta);
        const Value dokl(exact);
        wyliczstrukture(out.new_stawki, flag, dokl);
        if (stored_sale) {
            wyliczstrukture(przed_bon, !od_brutta, dokl);
            // Each category is completed on its own, so uslugi and pozostale may differ from the
            // whole by a grosz: nets of 0.02 and 0.02 at 23 percent give VAT 0.00 each, but 0.04
            // together gives 0.01.
            cat.each([&](Value& a) { wyliczstrukture(a, !od_brutta, dokl); });
        }
        if (rodzaj == "sp_kor") {
            wyliczstrukture(out.old_stawki, flag, dokl);
            if (stored) old_cat.each([&](Value& a) { wyliczstrukture(a, !od_brutta, dokl); });
        }
    }

    // 9.-10. The difference of a correction, or the structure itself, into the table.
    if (rodzaj == "sp_kor" || (rodzaj == "zk_kor" && magazyn != "4")) {
        for (size_t i = 0; i < out.new_stawki.arr().size(); ++i) {
            auto [n1, v1] = row_of(out.new_stawki, i);
            auto [n0, v0] = row_of(out.old_stawki, i);
            set_row(tym_stawki, i, n1 - n0, v1 - v0);
        }
        if (stored_sale) {
            Value* now[] = {&cat.uslugi, &cat.pozostale, &cat.material, &cat.tow_handl,
                            &cat.wyr_got};
            const Value* before[] = {&old_cat.uslugi, &old_cat.pozostale, &old_cat.material,
                                     &old_cat.tow_handl, &old_cat.wyr_got};
            // The differences overwrite the "after" arrays, so the category sums of step 11 show
            // the change made by the correction. przed_bon has no counterpart and stays the state
            // after it.
            for (int k = 0; k < 5; ++k)
                for (size_t i = 0; i < now[k]->arr().size(); ++i) {
                    auto [n1, v1] = row_of(*now[k], i);
                    auto [n0, v0] = row_of(*before[k], i);
                    set_row(*now[k], i, n1 - n0, v1 - v0);
                }
        }
        suite::allnettovat_set(tym_stawki);
    } else {
        suite::allnettovat_set(out.new_stawki);
    }

    // 11. The purchase value, margin and category sums of a sale.
    if (stored_sale) {
        const std::string kier = db::record_field(*dok, "oper_kier").as_str();
        const std::string ewid = db::record_field(*dok, "rodz_ewid").as_str();
        // The sign or the zero must be settled before the margin is formed, since marza is the
        // header's wartosc less netto_mar: 500.00 less 320.00 gives 180.00.
        if (kier == "s" && magazyn == "4") {
            out.netto_mar = -out.netto_mar;
        } else if (sp_ceny && kier == "s" && magazyn == "3" &&
                   in_list(ewid, "FV|WD|EX|NO|SW|ND|WT|IS|DN") &&
                   db::record_field(*dok, "vat").as_str() == "1") {
            out.netto_mar = 0;
        }
        out.marza = e_round(db::record_field(*nag, "wartosc").as_num() - out.netto_mar, 2);
        out.netto_uslugi = sum_col(cat.uslugi, 0);
        out.vat_uslugi = sum_col(cat.uslugi, 1);
        out.netto_pozostale = sum_col(cat.pozostale, 0);
        out.vat_pozostale = sum_col(cat.pozostale, 1);
        out.netto_material = sum_col(cat.material, 0);
        out.vat_material = sum_col(cat.material, 1);
        out.netto_tow_handl = sum_col(cat.tow_handl, 0);
        out.vat_tow_handl = sum_col(cat.tow_handl, 1);
        out.netto_wyr_got = sum_col(cat.wyr_got, 0);
        out.vat_wyr_got = sum_col(cat.wyr_got, 1);
        out.netto_b_bon = sum_col(przed_bon, 0);
        out.vat_b_bon = sum_col(przed_bon, 1);
    }
    return true;
}

// The result is true even when strstaw0 did not find the document; the sums cleared here are then
// what the caller gets. A numeric wart_zal also asks for the structure to be scaled to that gross.
bool strstawkowa(const std::string& cbaza, const std::string& rodzaj, const Value& p_zkld,
                 const std::string& odnosnik, Structure& out, const Value& czy_dokladna,
                 const Value& czy_od_netta, const Value& wart_zal) {
    out.suma_poz_netto = out.suma_poz_vat = 0;
    out.netto_mar = out.marza = 0;
    out.netto_uslugi = out.vat_uslugi = out.netto_pozostale = out.vat_pozostale = 0;
    out.netto_material = out.vat_material = out.netto_tow_handl = out.vat_tow_handl = 0;
    out.netto_wyr_got = out.vat_wyr_got = 0;
    Value obszar;
    db::WorkArea* nag = db::areas().find("naglowek");
    // find_header moves NAGLOWEK to the document's header, so its place is saved before the walk
    // and given back at the end.
    const bool saved = nag && db::zap_obszar(obszar, "naglowek", nag->order_number());
    strstaw0(cbaza, rodzaj, p_zkld, odnosnik, out, czy_dokladna, czy_od_netta);
    if (wart_zal.is_num()) {
        // The totals of the items have to be read before zmien_stru, which overwrites the table
        // with the scaled amounts.
        out.suma_poz_netto = suite::getsetptu_get(Value("ALL"), 1).value_or(0);
        out.suma_poz_vat = suite::getsetptu_get(Value("ALL"), 2).value_or(0);
        zmien_stru(wart_zal.num(), out);
    }
    if (saved) db::odtw_obszar(obszar);
    return true;
}

// Works on the rate-sum table and the sums in out; the arrays new_stawki and old_stawki keep their
// unscaled rows.
bool zmien_stru(double nowe_brutto, Structure& out) {
    const double total = suite::getsetptu_get(Value("ALL"), 3).value_or(0);
    if (total == 0) return true;  // nothing to scale: the structure stays as it is
    const double mnoznik = nowe_brutto / total;
    const bool oss = oss_on();
    const bool exact = exact_of(Value());
    // Each rate's gross rounded on its own; the grosz the rounding leaves between them goes to
    // the rate of the largest gross, so that the rates add up to the new gross exactly.
    std::vector<std::pair<int, double>> grosses;
    double rounded_total = 0;
    for (int iii = 1; iii <= suite::lstawek(); ++iii) {
        const Value key = oss ? Value(iii) : Value(suite::getsymbptu(iii));
        const double net = suite::getsetptu_get(key, 1).value_or(0);
        const double vat = suite::getsetptu_get(key, 2).value_or(0);
        // Rates without amounts stay off the list, so the rounding remainder can never land on a
        // rate the document does not use.
        if (net == 0 && vat == 0) continue;
        const double new_br = e_round(e_round(net + vat, 2) * mnoznik, 2);
        grosses.emplace_back(iii, new_br);
        rounded_total += new_br;
    }
    if (!grosses.empty()) {
        auto largest = grosses.begin();
        // The comparison is strict, so of equal grosses the first one takes the remainder. Three
        // rates of 100.00 scaled to 100.00 give 33.33 each, 99.99 together, and the first becomes
        // 33.34. Absolute values make it work for negative documents too.
        for (auto it = grosses.begin(); it != grosses.end(); ++it)
            if (std::fabs(it->second) > std::fabs(largest->second)) largest = it;
        largest->second = e_round(largest->second + e_round(nowe_brutto - rounded_total, 2), 2);
    }
    for (const auto& [iii, new_br] : grosses) {
        const Value key = oss ? Value(iii) : Value(suite::getsymbptu(iii));
        // VAT is split off the corrected gross and the net is what remains, so each rate still
        // adds up to its gross, also on documents counted from the net.
        const double new_vat = e_round(new_br * suite::stbr(Value(iii), exact) / 100, 2);
        suite::getsetptu_set(key, 2, new_vat);
        suite::getsetptu_set(key, 1, e_round(new_br - new_vat, 2));
    }
    // These sums are scaled and rounded one by one, so they may differ by a grosz from the rates
    // in the table. suma_poz_netto, suma_poz_vat and the sums before discount keep their unscaled
    // values.
    for (double* s :
         {&out.netto_mar, &out.marza, &out.netto_uslugi, &out.vat_uslugi, &out.netto_pozostale,
          &out.vat_pozostale, &out.netto_material, &out.vat_material, &out.netto_tow_handl,
          &out.vat_tow_handl, &out.netto_wyr_got, &out.vat_wyr_got})
        *s = e_round(*s * mnoznik, 2);
    return true;
}

// The array is changed in place and returned for chaining; a value that is not an array comes back
// as it was.
Value& wyliczstrukture(Value& astawki, bool czy_netto, const Value& czy_dokladna) {
    if (advance_invoice() || !astawki.is_array()) return astawki;
    const bool exact = exact_of(czy_dokladna);
    for (size_t i = 0; i < astawki.arr().size(); ++i) complete_row(astawki, i, czy_netto, exact);
    return astawki;
}

// npoz counts from 1, as getpozptu gives it, and strstfast passes that result on unchecked; zero,
// a negative number or a position past the end therefore changes nothing. Only the one row is
// completed, so the caller must name each row it touched.
Value& wyliczstrfast(Value& astawki, int npoz, bool czy_netto, const Value& czy_dokladna) {
    if (npoz <= 0 || advance_invoice()) return astawki;
    if (!astawki.is_array() || static_cast<size_t>(npoz) > astawki.arr().size()) return astawki;
    complete_row(astawki, static_cast<size_t>(npoz - 1), czy_netto, exact_of(czy_dokladna));
    return astawki;
}

}  // namespace tax::vat
