// FI_ED_NAGL and POPR_TXT_D: the header of an imported sales document. The file's kind and
// number are kept when the kind is one of the enterprise's of the conversion's target type;
// otherwise the document takes the conversion's kind and that kind's next own number. Nothing
// is written here: a refusal leaves the reason in the error text.
#include <string>

#include "documents/documents.h"
#include "exchange/vxml/import_contractors.h"
#include "exchange/vxml/import_outcome.h"
#include "exchange/vxml/import_sales.h"
#include "exchange/vxml/import_values.h"
#include "exchange/vxml/import_warehouse.h"
#include "exchange/vxml/import_warehouse_state.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/numbering/numbering.h"

namespace exchange {

using platform::Value;
namespace db = platform::db;
using namespace import_detail;

namespace {

std::string konw(size_t from, size_t len) {
    const std::string k = T("fikonw");
    return from < k.size() ? k.substr(from, len) : std::string();
}

ValueBlock header_block(bool order, bool from_wz) {
    const Value none;
    ValueBlock b{{"SymbolDokumentu", 1, Value("")},  {"NumerWlasciwyDok", 2, none},
                 {"DataDokumentu", 2, none},         {"NETTO_BRUTTO", 1, none},
                 {"ProcentBonifikaty", 1, Value(0)}, {"ZaokrBonifikaty", 1, Value(1)},
                 {"NumerDokumentu", 2, none}};
    auto add = [&](const char* n, int mode, Value d) { b.push_back({n, mode, std::move(d)}); };
    // A document imported without a payment date has none: the date says when it was paid.
    const Value zpl{platform::Date{}};
    if (order) {
        add("DataRealizacji", 1, Value(""));
        add("DataDuplikatu", 1, Value(""));
        add("WtornyPierwotny", 1, Value(0));
        add("Status", 1, Value(konw(18, 7) == "Dop=TAK" ? 2 : 1));
        add("Uwagi", 1, Value(""));
    } else {
        add("DataSprzedazy", from_wz ? 1 : 2, Value(""));
        add("TerminPlatnosci", from_wz ? 1 : 2, Value(""));
        add("DataZaplaty", 1, zpl);
        add("FormaPlatnosci", 1, Value(""));
        if (!from_wz) add("DataObowPodat", 2, none);
        add("DataDostawy", 1, Value(""));
        add("DataDuplikatu", 1, Value(""));
        add("AktStany", 1, Value(true));
        add("WtornyPierwotny", 1, Value(0));
        for (const char* n : {"VAT", "FK", "Rozrachunki", "Kasa_Bank"}) add(n, 1, Value(false));
        add("PozycjaKsiegi", 1, none);
        add("KolumnaKsiegi", 1, V("_kol"));
        add("UwagiDoKsiegi", 1, V("__uwagi"));
    }
    add("GTU", 1, Value(""));
    add("SW_MPP", 1, Value(""));
    add("DOW_DOK", 1, Value(""));
    if (!order && !from_wz) add("VAT_MARZA", 1, Value(0));
    return b;
}

Value get(const ValueBlock& b, const char* name) {
    Value v;
    std::string unused;
    fi_wartosc(name, b, v, unused);
    return v;
}

// A date of the block: a text or a date read, the empty date otherwise.
platform::Date date_in(const ValueBlock& b, const char* name) {
    return date_of(get(b, name));
}

}  // namespace

std::string popr_txt_d(const std::string& szablon, double jaki_n, const std::string& text_dowodu) {
    const std::string digits = platform::alltrim(platform::str(jaki_n, 20, 0));
    if (szablon.empty() || szablon[0] != '*') return text_dowodu;
    const size_t k = szablon.find_last_of('*') + 1;
    if (text_dowodu.find(digits) == std::string::npos) return "";
    const long blanks = static_cast<long>(k) - static_cast<long>(digits.size());
    return std::string(blanks > 0 ? static_cast<size_t>(blanks) : 0, ' ') + text_dowodu;
}

bool fi_ed_nagl(bool& okdok, std::string& opisbledu) {
    const bool order = N("_faktura") == 1 && L("czy_zamowienie");
    const bool invoice = N("_faktura") == 1 && L("czy_fakt");
    const std::string type = konw(0, 2);
    if (!order && !invoice) {
        okdok = false;
        opisbledu = fimp_opis(false, "Nieobslugiwany typ dokumentu");
        host_error_log(1018, type);
        return true;
    }
    const bool from_wz = !order && type == "WZ";
    ValueBlock b = header_block(order, from_wz);
    bool result = fi_czytblok("Naglowek", okdok, b, opisbledu, false);
    const bool entered = result;
    if (!result) return false;
    // A number, payment form or mark too long for its field of the header is refused by name,
    // never cut: cut, it would name something else. The remark for the book only describes the
    // document and is kept cut to its field; an order's header remarks are not kept at all.
    static const std::pair<const char*, const char*> kTexts[] = {{"NumerDokumentu", "nr_dowodu"},
                                                                 {"FormaPlatnosci", "forma_plat"},
                                                                 {"GTU", "oz_tow_gtu"},
                                                                 {"SW_MPP", "oz_sw_mpp"},
                                                                 {"DOW_DOK", "oz_dow_dok"}};
    for (const auto& [element, field] : kTexts) {
        std::string why;
        const Value v = get(b, element);
        if (!value_fits("naglowek", field, element, v.is_char() ? Value(text_of(v)) : Value(),
                        why)) {
            refuse(okdok, opisbledu, why);
            return true;
        }
    }
    // So is a number its field cannot hold: written, it would stop the run in the save.
    static const std::pair<const char*, const char*> kNumbers[] = {
        {"ProcentBonifikaty", "bon_proc"}, {"KolumnaKsiegi", "kol_ks"}};
    for (const auto& [element, field] : kNumbers) {
        const Value v = get(b, element);
        if (v.is_nil()) continue;
        double x = 0;
        if (!number_of(v, x) || !fits_field("naglowek", field, x)) {
            refuse(okdok, opisbledu,
                   std::string("Niepoprawna wartosc pola ") + element + " naglowka");
            return true;
        }
    }
    // A kind the header's kind field cannot keep (longer than it, or none at all) is refused:
    // cut, it would be the kind it begins with, and taken for the conversion's kind the document
    // would lose the file's number and date.
    const std::string symbol = platform::rtrim(text_of(get(b, "SymbolDokumentu")));
    if (const std::string why = kind_symbol_refusal(symbol); !why.empty()) {
        refuse(okdok, opisbledu, why);
        host_error_log(1018, why);
        return true;
    }
    std::string kind = platform::padr(symbol, 3);
    bool default_kind = false;
    std::string szablon, rodzaj_fa;
    if (!fi_ok_dok(kind, default_kind, opisbledu, false, szablon, rodzaj_fa)) {
        okdok = false;
        return true;
    }
    set("_dokument", Value(kind));
    set("_szablon", Value(szablon));
    set("_rodzaj_fa", Value(rodzaj_fa));
    double jaki_n = 0;
    if (!default_kind) {
        jaki_n = num_of(get(b, "NumerWlasciwyDok"));
        set("text_dowodu", Value(popr_txt_d(szablon, jaki_n, text_of(get(b, "NumerDokumentu")))));
        set("_data_dok", Value(date_in(b, "DataDokumentu")));
        if (order) set("_data_plat", Value(date_in(b, "DataRealizacji")));
    }
    const std::string jaki_t = platform::suite::szabl_txt(szablon, T("text_dowodu"));
    if (default_kind) {
        Value err("");
        jaki_n = documents::_numer_d(kind, Value(true), &err);
        if (jaki_n == 0) {
            opisbledu = fimp_opis(false, err.is_char() ? err.str() : std::string());
            host_error_log(1020, opisbledu);
            okdok = false;
            return false;
        }
    }
    platform::suite::_szabl_num(jaki_n);
    platform::suite::_szabl_tekst(jaki_t);
    set("text_dowodu", Value(platform::suite::szabl_read(szablon, D("_data_dok"))));
    set("_nr_dowodu", Value(jaki_n));
    bool unused = false;
    if (!fi_okddok(false, false, unused, opisbledu)) {
        okdok = false;
        return true;
    }
    {
        db::WorkArea& baza = area("baza_dok");
        db::KeepArea keep(&baza, db::KeepArea::kRecord);
        if (!baza.seek(Value(branch_key() + kind))) {
            refuse(okdok, opisbledu, "Brak dokumentu \"" + kind + "\" w bazie BAZA_DOK");
            host_error_log(1019, opisbledu);
            return true;
        }
        set("_data_kont", V("_data_dok"));
        set("_data_zakl", V("_data_dok"));
        // The tax date follows the document's date unless the file gives its own (an invoice's
        // "DataObowPodat" below): a goods issue made an invoice is taxed on its own day, not on
        // the day of the import.
        set("_data_obow", V("_data_dok"));
        if (order) {
            const double status = num_of(get(b, "Status"));
            set("_status", Value(status, 1, 0));
            if (db::field_text(baza, "oper_kier") != "s" ||
                db::field_text(baza, "magazyn") != "7" || status < 1 || status > 3) {
                refuse(okdok, opisbledu, "Dokument nie jest zamowieniem");
                host_error_log(1018, opisbledu);
                return true;
            }
            set("no_stany", Value(true));
        }
    }
    if (!fi_ok_nr(T("text_dowodu"), N("_nr_dowodu"), Value(), Value(), false, opisbledu)) {
        host_error_log(1020, opisbledu);
        okdok = false;
        return true;
    }
    set("_data_dost", order ? Value(platform::Date{}) : Value(date_in(b, "DataDostawy")));
    set("_data_dpl", Value(date_in(b, "DataDuplikatu")));
    // 1 a net document, any other number a gross one (2 and 3: the exact or the rounded gross
    // share); a value that is no number is refused.
    const Value nb = get(b, "NETTO_BRUTTO");
    if (!nb.is_nil() && !(nb.is_char() && platform::alltrim(nb.str()).empty())) {
        double n = 0;
        if (!number_of(nb, n)) {
            refuse(okdok, opisbledu, "Niepoprawna wartosc pola NETTO_BRUTTO");
            return true;
        }
        set("_czy_vat", Value(n == 1));
    } else {
        // The export leaves the element out of a net document: absent is net, whatever the
        // price kind of the receiving unit's kind.
        set("_czy_vat", Value(true));
    }
    set("_bon_proc", Value(num_of(get(b, "ProcentBonifikaty"))));
    set("sp_bonifki", Value(num_of(get(b, "ZaokrBonifikaty")) == 1));
    // The chain place as the export writes it: 2 a secondary document, 1 a primary one (or an
    // offer), absent for neither.
    const double wp = num_of(get(b, "WtornyPierwotny"));
    set("_wtorny", Value(wp == 2 ? 1 : wp == 1 ? 2 : 0));
    std::string kod, skrot;
    Value gr;
    result = fimp_kontr("Kupujacy", okdok, opisbledu, kod, skrot, gr);
    set("_kontrahent", Value(kod));
    set("_skrot", Value(skrot));
    if (result && okdok) {
        result = fimp_kontr("Platnik", okdok, opisbledu, kod, skrot, gr, false);
        set("_platnik", Value(kod.empty() ? platform::str(0, 6) : kod));
        set("_skr_plat", Value(skrot.empty() ? std::string(10, ' ') : skrot));
    }
    if (result && entered) result = va_parentnode(opisbledu);
    if (result && okdok && invoice && !order) {
        const platform::Date sprz = date_in(b, "DataSprzedazy");
        set("_data_wpl", Value(from_wz && sprz.empty() ? D("_data_dok") : sprz));
        set("_data_wst", V("_data_wpl"));
        if (!from_wz) set("_data_obow", Value(date_in(b, "DataObowPodat")));
        set("_data_plat", Value(date_in(b, "TerminPlatnosci")));
        const Value zpl = get(b, "DataZaplaty");
        if (zpl.is_char() || zpl.is_date()) set("_data_zpl", Value(date_of(zpl)));
        set("_forma_plat", Value(text_of(get(b, "FormaPlatnosci"))));
        set("no_stany", Value(!log_of(get(b, "AktStany"))));
        if (L("no_stany")) set("_typ", Value("nic"));
        set("_kol", Value(num_of(get(b, "KolumnaKsiegi"))));
        set("__uwagi", kept_cut("naglowek", "uwagi_ks", text_of(get(b, "UwagiDoKsiegi"))));
    }
    if (result && okdok) {
        set("_oz_tow_gtu", Value(text_of(get(b, "GTU"))));
        set("_oz_sw_mpp", Value(text_of(get(b, "SW_MPP"))));
        set("_oz_dow_dok", Value(text_of(get(b, "DOW_DOK"))));
    }
    if (!okdok) opisbledu = fimp_opis(false, opisbledu);
    return result;
}

}  // namespace exchange
