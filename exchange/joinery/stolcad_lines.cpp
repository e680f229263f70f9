// The lines of a STOLCAD order put into the new customer order (STC_POZZAM): every product line
// ("POZYCJA" with "Symbol") becomes one item of TYMCZAS, valued with the accessory lines that
// follow it ("POZYCJA" with "Identyf"), whose values add to the product's. A product's goods
// card is found by a code made of its number and the order number, or made on the way; the seek
// and the append of a card go under the file lock of STAN_MAG, so two stations importing the
// same order never make two cards of one code.
#include <string>

#include "exchange/exchange.h"
#include "exchange/joinery/joinery.h"
#include "exchange/vxml/tree_helpers.h"
#include "goods/adddata/goods_data.h"
#include "goods/units/units_of_measure.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/toolkit/xml_tree.h"
#include "stock/stock.h"

using namespace platform;

namespace exchange {

namespace {

// The VAT symbol of a new goods item by the file's rate.
std::string stolcad_vat_symbol(const std::string& vat) {
    const std::string v = lower_ascii(alltrim(vat));
    if (v == "7") return "D";
    if (v == "0") return "J";
    if (v == "zw") return "B";
    if (v == "3") return "M";
    if (v == "5") return "O";
    if (v == "6") return "R";
    if (v == "22") return "C";
    if (v == "8") return "T";
    return "S";
}

// The goods code of product nr of the order: "nn/pppp/first/yy", cut to 13.
std::string stolcad_goods_code(int nr, const std::string& order) {
    const std::string part1 = token(order, "/", 1, true), part2 = token(order, "/", 2, true),
                      part3 = token(order, "/", 3, true);
    const std::string third = alltrim(part3);
    bool digits = !third.empty();
    for (char c : third) digits = digits && c >= '0' && c <= '9';
    std::string code = (nr < 100 ? strzero(nr, 2) : std::to_string(nr)) + "/" +
                       strzero(digits ? val(third) : 0, 4) + "/" + alltrim(part1) + "/" +
                       (part2.size() >= 2 ? part2.substr(part2.size() - 2) : part2);
    if (code.size() > 13) code.resize(13);
    return code;
}

struct LineValues {
    Value opis, ilosc, cena, doplata, vat, jm;
};

}  // namespace

bool czytpozzam(std::string& opisbledu, Value& cPozOpis, Value& nPozIlosc, Value& nPozCenaNETTO,
                Value& nPozDoplata, Value& cPozVAT, Value& cPozJm) {
    return stc_value("Opis", cPozOpis, opisbledu, false, Value("")) &&
           stc_value("Ilosc", nPozIlosc, opisbledu, false, Value(0)) &&
           stc_value("CenaNetto", nPozCenaNETTO, opisbledu, false, Value(0)) &&
           stc_value("Doplata", nPozDoplata, opisbledu, false, Value(0)) &&
           stc_value("Vat", cPozVAT, opisbledu, false, Value("")) &&
           stc_value("Jm", cPozJm, opisbledu, false, Value(""));
}

namespace {

// The goods card of the product: found in warehouse stc_magazyn, or made from the line. False
// with the reason; STAN_MAG then stands where it stood.
bool stolcad_card(const std::string& code, const LineValues& l, std::string& opisbledu) {
    db::WorkArea* mp = db::areas().find("stan_mag");
    if (!mp) {
        opisbledu = "Nie dodano rekordu do bazy STAN_MAG.dbf";
        return false;
    }
    db::WorkArea& m = *mp;
    const int magazyn = static_cast<int>(memvar::num("stc_magazyn"));
    const Value key(stock::goods_wh_key(stock::kCardFilt, code, magazyn));
    db::AreaGuard g(m.number());
    if (m.seek(key)) return true;
    Value unit(goods::jm_nr(Value(alltrim(l.jm.as_str()))));
    if (alltrim(unit.as_str()).empty()) {
        Value name;
        if (!goods::jmbrowse(Value("wybor"), unit, name, nullptr, Value(alltrim(l.jm.as_str())))) {
            opisbledu = "Nie wybrano jednostki miary";
            return false;
        }
    }
    if (!db::_file_lock()) {
        opisbledu = "Nie dodano rekordu do bazy STAN_MAG.dbf";
        return false;
    }
    struct Unlock {
        ~Unlock() { db::_db_unlock(0); }
    } unlock;
    // Another station may have made the card since the seek above.
    if (m.seek(key)) return true;
    // The card reaches the file whole: under the table's lock it is held until its fields are
    // in and then written once. A blank card, left by a station that died between the append
    // and the write of its fields, would stand in the stock register.
    db::Table::WriteBatch whole(m.table(), true);
    if (!db::_appe_blan(false)) {
        opisbledu = "Nie dodano rekordu do bazy STAN_MAG.dbf";
        return false;
    }
    const int cenasp = static_cast<int>(memvar::num("stc_cenasp", 1));
    db::put_field(m, "imp_status", Value(db::get_import(false)));
    db::put_field(m, "przeds", Value(suite::przeds()));
    db::put_field(m, "zaklad", Value(suite::zaklad()));
    db::put_field(m, "filt", Value(std::string(stock::kCardFilt)));
    db::put_field(m, "grupa", Value(memvar::text("stc_grupa", "m")));
    db::put_field(m, "magazyn", Value(static_cast<double>(magazyn)));
    db::put_field(m, "material", Value(code));
    db::put_field(m, "id_mater", Value(goods::daj_id_new()));
    db::put_field(m, "nazwa_mat", Value(l.opis.as_str()));
    db::put_field(m, "vat_symbol", Value(stolcad_vat_symbol(l.vat.as_str())));
    db::put_field(m,
                  cenasp == 3   ? "cena3"
                  : cenasp == 2 ? "cena2"
                                : "cena1",
                  Value(l.cena.as_num()));
    db::put_field(m, "czy_brut", Value(false));
    db::put_field(m, "jm", unit);
    m.table().flush_record();
    whole.end();
    return true;
}

}  // namespace

bool stc_pozzam(std::string& opisbledu, const std::string& cNrZlec) {
    bool result = va_childnode(std::string("POZYCJE"), opisbledu);
    if (result && !(tk::ie_nodetop() && va_name() == "POZYCJA")) {
        opisbledu = "Brak pozycji dokumentu";
        result = false;
    }
    if (!result) {
        joinery::stl_okdok() = false;
        return false;
    }
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsWh);
    int nrPoz = 0;
    double nDodWart = 0;
    bool jest_wynik = true;
    db::WorkArea* tp = db::areas().find("tymczas");
    for (bool more = true; result && more;) {
        if (!tk::ie_node() || va_name() != "POZYCJA") {
            opisbledu = "Brak wezla: POZYCJA";
            result = false;
            break;
        }
        if (!(result = va_childnode(std::nullopt, opisbledu))) break;
        LineValues l;
        Value symbol;
        if (tk::ie_seek("Symbol")) {
            if (!jest_wynik) {
                joinery::pozpodsum(nDodWart);
                jest_wynik = true;
            }
            ++nrPoz;
            result = stc_value("Symbol", symbol, opisbledu, false, Value("")) &&
                     czytpozzam(opisbledu, l.opis, l.ilosc, l.cena, l.doplata, l.vat, l.jm);
            const std::string code = stolcad_goods_code(nrPoz, cNrZlec);
            if (result) result = stolcad_card(code, l, opisbledu);
            if (result) {
                db::AreaGuard g(tp ? tp->number() : db::areas().current_area());
                if (!tp || !db::_appe_blan()) {
                    opisbledu = "Nie dodany rekord w bazie tymczasowej";
                    result = false;
                }
            }
            if (result) {
                db::WorkArea& m = *db::areas().find("stan_mag");
                db::WorkArea& t = *tp;
                for (const char* f :
                     {"material", "magazyn", "grupa", "vat_symbol", "jm", "nazwa_mat"})
                    db::put_field(t, f, db::field_value(m, f));
                db::put_field(t, "old_vat", db::field_value(m, "vat_symbol"));
                const double ilosc = l.ilosc.as_num();
                const double cena = l.cena.as_num() + l.doplata.as_num();
                db::put_field(t, "ilosc", Value(ilosc));
                db::put_field(t, "cena_sp", Value(cena));
                nDodWart = e_round(ilosc * cena, 2);
                db::put_field(t, "wart_obl", Value(nDodWart));
                t.table().flush_record();
                jest_wynik = false;
            }
        } else if (tk::ie_seek("Identyf")) {
            Value ident;
            result = stc_value("Identyf", ident, opisbledu, false, Value("")) &&
                     czytpozzam(opisbledu, l.opis, l.ilosc, l.cena, l.doplata, l.vat, l.jm);
            if (result)
                nDodWart += e_round(l.ilosc.as_num() * (l.cena.as_num() + l.doplata.as_num()), 2);
        } else {
            opisbledu = "Poz: " + std::to_string(nrPoz) + " brak pola SYMBOL lub IDENTYF";
            result = false;
        }
        if (result) result = va_parentnode(opisbledu);
        if (result) more = tk::ie_nextnode();
    }
    if (result && !jest_wynik) {
        db::AreaGuard g(tp->number());
        joinery::pozpodsum(nDodWart);
    }
    db::odtw_obszar(saved);
    if (result) result = va_parentnode(opisbledu);
    joinery::stl_okdok() = result;
    return result;
}

bool stc_pozzam(Value& opisbledu, const Value& nr_zlec) {
    std::string opis = opisbledu.is_char() ? opisbledu.str() : std::string();
    const bool result = stc_pozzam(opis, nr_zlec.as_str());
    opisbledu = Value(opis);
    return result;
}

}  // namespace exchange
