// The VAT summary of an exported document in both block-table formats: the document's VAT
// structure is computed into the toolkit's rate-sum table, and one "taxline" block is written
// for every rate whose gross sum is not 0, in the order of the rate table (PC-Market rows for
// the format 2, the XML's rows otherwise). The sums are the structure's, never recomputed from
// the line blocks (for a document in a foreign currency, the sums of its stored lines).
#include "exchange/edi/edi_export.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/vat_rates.h"
#include "tax/tax.h"

using namespace platform;

namespace exchange {

namespace {

std::string ft(const char* alias, const char* field) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw std::runtime_error(std::string("no table ") + alias);
    return db::field_text(*w, field);
}

std::string amount(double v) {
    return amount_text(v);
}

bool rec(const char* id, const std::string& value, const char* poz) {
    return zrobrekxml(id, value, static_cast<int>(value.size()), "taxline", poz);
}

}  // namespace

bool tax_xml(std::string& opis, int nTypDok, const Value& fmt) {
    const int format = fmt.is_num() ? static_cast<int>(fmt.num()) : 1;
    const std::string mag = ft("DOKUMENT", "magazyn"), kier = ft("DOKUMENT", "oper_kier");
    const std::string rodz = alltrim(ft("DOKUMENT", "rodz_ewid"));
    const bool vat = ft("DOKUMENT", "vat") == "1";
    if (alltrim(mag).empty() || !contains(alltrim(mag), "3|4|5") || alltrim(kier).empty() ||
        !contains(alltrim(kier), "sz")) {
        opis = "Struktura stawkowa nie liczona dla dokumentu!";
        return false;
    }
    std::string rodzaj;
    if (alltrim(kier) == "s")
        rodzaj = !rodz.empty() && contains(rodz, kVatRegisterKinds) && vat ? "sp_kor" : "sp";
    else
        rodzaj = (!rodz.empty() && contains(rodz, "ZV|IM|WN|IU|DP") && vat) || mag == "4" ? "zk_kor"
                                                                                          : "zk";
    tax::vat::Structure s;
    export_structure(rodzaj, Value(memvar::text("p_zkld")), ft("NAGLOWEK", "odnosnik") + "N", s,
                     memvar::value("sp_stawki"));
    for (int pos = 1; pos <= suite::lstawek(); ++pos) {
        const std::string symbol = suite::getsymbptu(pos);
        if (suite::getsetptu_get(Value(symbol), 3).value_or(0) == 0) continue;
        bool koniec = false, lPierwszy = true;
        for (int iii = 1; !koniec; ++iii) {
            const bool ok = format == 2 ? tax_pcm_1(symbol, iii, koniec, lPierwszy, opis, nTypDok)
                                        : tax_xml_1(symbol, iii, koniec, lPierwszy, opis, nTypDok);
            if (!ok) return false;
        }
    }
    return true;
}

bool tax_xml_1(const std::string& cSymbVAT, int iii, bool& koniec, bool& lPierwszy,
               std::string& opis, int nTypDok) {
    const Value s(cSymbVAT);
    const double sign = nTypDok == 1 ? -1 : 1;
    const double rate = suite::getprocptu(s);
    switch (iii) {
        case 1:
            lPierwszy = false;
            return rec("sumtaxrate", amount(e_round(rate, 2)), "0");
        case 2:
            return rec("sumtaxcode", alltrim(cSymbVAT) == "B" ? "Z" : rate == 0 ? "E" : "S", "5");
        case 3:
            return rec("sumtaxamo", amount(sign * suite::getsetptu_get(s, 2).value_or(0)), "5");
        case 4:
            if (!rec("sumnetamo", amount(sign * suite::getsetptu_get(s, 1).value_or(0)), "9"))
                return false;
            koniec = true;
            return true;
        default:
            opis = "Przekroczony zakres danych dla nagl`o`wka!";
            return false;
    }
}

}  // namespace exchange
