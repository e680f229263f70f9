// The rows of the brewery's sales report: the customer of a reported item (KLIENCI), the item
// itself and, for a correction, the item it corrects negated (POZY), and the document's header
// with its totals per warehouse (NAGLOWKI); with the value helpers the rows share (the goods'
// brewery category, the purchase price of the batches an item took, the document's additional
// datum, the warehouse document behind an item).
//
// The writers stand on the records the document walk leaves current and put back every shared
// table they move (order and record), so the walk finds its document, item, kind and customer
// where it left them. Amounts are worked out unrounded and take their columns' two decimals
// when stored.
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "documents/prices_conversions.h"
#include "exchange/brewery/csv_files.h"
#include "exchange/brewery/sales_report.h"
#include "exchange/brewery/settings.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "stock/stock.h"

using namespace platform;

namespace exchange::brewery {

namespace {

Date date_of(const Value& v) {
    return v.is_date() ? v.date() : Date{};
}

constexpr int kHeaderByReference = 3;    // NAGLOWEK: przeds zaklad odnosnik
constexpr int kItemByNumber = 1;         // POZYCJE: przeds zaklad odnosnik nr_poz
constexpr int kItemByGoods = 2;          // POZYCJE: przeds zaklad odnosnik _pl(material) ...
constexpr int kKindBySymbol = 1;         // DOKUMENT: przeds zaklad dokument
constexpr int kHeaderRowByDocument = 2;  // NAGLOWKI tag dwa: str(id, 6) + id_magazyn

// The states of shared tables kept for a visit (each switched to the order given) and put
// back, with the work area that was selected, on every way out.
class Kept {
  public:
    explicit Kept(std::initializer_list<std::pair<const char*, int>> tables)
        : selected_(db::areas().current_area()) {
        for (const auto& [alias, order] : tables) db::zap_obszar(saved_, alias, order);
        db::areas().select_area(selected_);
    }
    ~Kept() {
        db::odtw_obszar(saved_);
        db::areas().select_area(selected_);
    }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

  private:
    Value saved_;
    int selected_;
};

db::WorkArea& table(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError(alias, "tabela nie jest otwarta");
    return *w;
}

std::string text(db::WorkArea& w, const char* f) {
    return db::field_text(w, f);
}
double num(db::WorkArea& w, const char* f) {
    return db::field_num(w, f);
}
// A text longer than its column is cut to the column's width as the row is stored.
void put(db::WorkArea& w, const char* f, const Value& v) {
    if (v.is_char())
        db::put_field(w, f, Value(left(v.str(), static_cast<size_t>(db::field_width(w, f)))));
    else
        db::put_field(w, f, v);
}

std::string branch_key() {
    return suite::przeds() + memvar::text("p_zkld");
}

std::string wh3(double magazyn) {
    return str(magazyn, 3, 0);
}

std::string no_blanks(const std::string& s) {
    return strtran(s, " ", "");
}

// The document named in messages: its kind, number and date.
std::string document_words(db::WorkArea& n) {
    return alltrim(text(n, "dokument")) + " nr " + alltrim(text(n, "nr_dowodu")) + " z dnia " +
           dtoc(date_of(db::field_value(n, "data_dok")));
}

// The files write an amount in 13 characters with two decimals: one that needs more is refused,
// naming the document and the column, and the run stops before any file is written.
bool amount_fits(db::WorkArea& n, const char* column, double v) {
    if (kp_amount_fits(v)) return true;
    return kp_message({"Dokument " + document_words(n),
                       "Kwota " + std::string(column) + " " + alltrim(str(v, 30, 2)) +
                           " nie mies`ci sie` w 13 znakach pliku.",
                       "Raportowanie sprzedax`y zostanie przerwane!"},
                      5);
}
// An amount of an item row stored when it fits the files (amount_fits).
bool put_amount(const char* column, double v) {
    if (!amount_fits(table("naglowek"), column, v)) return false;
    put(table("pozy"), column, Value(v));
    return true;
}

// The code of the document's customer: KONTRAHE's record, or the header's code for the
// anonymous customer 0, which need not have a record.
std::string customer_code() {
    db::WorkArea& k = table("kontrahe");
    return k.eof() ? text(table("naglowek"), "kontrahent") : text(k, "kontrahent");
}

// The reference of the document a correction corrects: the last six characters of its
// outside number, whether the number is stored right-aligned (as the sales save writes it) or
// left-aligned.
std::string corrected_reference(db::WorkArea& n) {
    return right(padl(alltrim(text(n, "nr_obcego")), 15), 6);
}

// The brewery customer id of the document's customer, unpadded.
std::string customer_id() {
    db::WorkArea& k = table("kontrahe");
    const std::string kod = customer_code();
    if (val(kod) == 0 || db::field_value(k, "rodo").as_log(false)) return "1";
    return left(no_blanks(suite::przeds()) + "_" + no_blanks(kod), 11);
}

// An appended blank row of a work table, current; false when the append failed.
bool append_row(db::WorkArea& w) {
    try {
        return w.append_blank();
    } catch (const std::exception&) {
        return false;
    }
}

// The type of a kind record by the brewery's rules; "" for a kind not handled, "-" for the
// wrong direction.
std::string type_of(db::WorkArea& d) {
    if (text(d, "oper_kier") != "s") return "-";
    const std::string mag = text(d, "magazyn"), fisk = text(d, "fiskalny"), vat = text(d, "vat");
    const bool ewid = !alltrim(text(d, "rodz_ewid")).empty();
    if (mag == "4") return fisk == "0" ? "KFA" : fisk == "1" ? "KPA" : "";
    if (mag != "3") return "";
    if (fisk == "1") return "PA";
    if (fisk != "0") return "";
    if (ewid && vat == "1") return "KFA";
    if (vat == "0") return ewid ? "FK" : "WZ";
    return "";
}

bool is_correction(const std::string& type) {
    return type == "KFA" || type == "KPA";
}

// Seeks the goods card of the item's goods and warehouse in STAN_MAG (order 4); false after the
// message when there is none.
bool seek_card(const std::string& material, double magazyn) {
    db::WorkArea& m = table("stan_mag");
    if (m.seek(Value(stock::goods_wh_key(stock::kCardFilt, material, static_cast<int>(magazyn)))))
        return true;
    return kp_message({"Nie znaleziono w magazynie " + alltrim(str(magazyn, 3, 0)) + " towaru " +
                       text::_p(material)},
                      4);
}

// The item's unit prices before and after discount, net and gross, by the document's prices
// (gross or net) and the item's own VAT rate.
struct Prices {
    double n_b, b_b, n, b;
};
Prices prices_of(db::WorkArea& n, db::WorkArea& p) {
    const double sp = num(p, "cena_sp"), pobon = num(p, "cena_pobon");
    const Value vat(text(p, "vat_symbol"));
    const bool vat_kept = memvar::log("p_vat");
    if (db::field_value(n, "od_brutta").as_log(false)) {
        const double r = vat_kept ? suite::stbr(vat, documents::stawki_exact()) / 100 : 0;
        return {sp - sp * r, sp, pobon - pobon * r, pobon};
    }
    const double r = vat_kept ? suite::getprocptu(vat) / 100 : 0;
    return {sp, sp + sp * r, pobon, pobon + pobon * r};
}

// Steps 1 to 3 of an item row, on the item POZYCJE stands on: the goods card found, for
// competitors' goods the category settings and the category (skip: no row is made), the row
// appended. STAN_MAG is left on the card.
enum class Start { row, skip, failed };
Start start_row(bool own, std::string& id_kat) {
    db::WorkArea& p = table("pozycje");
    if (!seek_card(text(p, "material"), num(p, "magazyn"))) return Start::failed;
    if (!own) {
        const char* first = "Nie zdefiniowano parametru wskazuja`cego zmienna` dodatkowa`";
        if (datum_number("kz_kateg") <= 0) {
            kp_message({first, "przechowuja`ca` kategorie` produkto`w konkurencji KP!"}, 7);
            return Start::failed;
        }
        if (datum_number("kz_id_kat") <= 0) {
            kp_message({first, "przechowuja`ca` ID kategorii konkurencji KP!"}, 7);
            return Start::failed;
        }
        std::string kategoria;
        if (!jest_kateg(kategoria, id_kat)) return Start::skip;
    }
    return append_row(table("pozy")) ? Start::row : Start::failed;
}

// The columns of an item row from the item and header that stand current, with the row's
// quantity q (negative for the corrected item of a correction); the net value of the row for
// own goods in `value`. False after the message of a missing setting or order number.
bool fill_row(bool own, const std::string& id_kat, double q, double& value) {
    db::WorkArea& n = table("naglowek");
    db::WorkArea& p = table("pozycje");
    db::WorkArea& m = table("stan_mag");
    db::WorkArea& r = table("pozy");
    const std::string zaklad = memvar::text("p_zkld");
    const std::string material = text(p, "material");
    put(r, "ID_ODDZIAL", Value(zaklad));
    put(r, "ID_MAGAZYN", Value(wh3(num(p, "magazyn"))));
    put(r, "MATERIAL", Value(material));
    value = 0;
    if (own) {
        const Prices pr = prices_of(n, p);
        const std::string card_vat = text(m, "vat_symbol");
        put(r, "ID_PRO_KAT", Value(zaklad + "_" + material));
        put(r, "NAZWA", Value(text::_p(text(m, "nazwa_mat"))));
        put(r, "LP", Value(val(text(p, "nr_poz"))));
        value = q * pr.n;
        for (const auto& [column, amount] :
             {std::pair{"CENA_ZAK", cena_z()}, {"CENA_N_B", pr.n_b}, {"CENA_B_B", pr.b_b},
              {"CENA_N", pr.n}, {"CENA_B", pr.b}, {"WARTOSC", value}})
            if (!put_amount(column, amount)) return false;
        put(r, "RABAT", Value(e_int(num(p, "bon_proc"))));
        put(r, "VAT", Value(suite::getprocptu(Value(card_vat))));
        put(r, "VAT_ZW", Value(card_vat == "B"));
    } else {
        put(r, "ID_PRO_KAT", Value(id_kat));
        put(r, "ID_KAT", Value(id_kat));
    }
    if (!put_amount("ILOSC", q)) return false;
    for (const auto& [setting, column, what] :
         {std::tuple{"kz_przel_s", "ILOSC_SZT", "sztuki."}, {"kz_przel_l", "ILOSC_L", "litry."}}) {
        const int at = datum_number(setting);
        if (at <= 0)
            return kp_message(
                {std::string("Nie zdefiniowano parametru dotycza`cego przelicznika na ") + what,
                 "Obliczenia zostana` przerwane!"},
                4);
        const Value conv = card_datum(at);
        if (!put_amount(column, (conv.is_num() ? conv.num() : 0) * q)) return false;
    }
    const Value nr_zam = daj_dod_zm(static_cast<int>(val(memvar::text("kz_nr_zam"))));
    if (!nr_zam.is_char())
        return kp_message({"Dokument " + document_words(n),
                           "Niepoprawny numer zamo`wienia Kompanii Piwowarskiej.",
                           "Obliczenia zostana` przerwane!"},
                          4);
    put(r, "NR_ZAM", Value(alltrim(nr_zam.str())));
    put(r, "DATA_REAL", db::field_value(n, "data_dok"));
    put(r, "ID_KLIENT", Value(text(table("klienci"), "ID_KLIENT")));
    put(r, "NR_DOK_MAG", Value(nr_dok_mag()));
    put(r, "DOKUMENT", Value(text(n, "dokument")));
    put(r, "NR_DOWODU", Value(text(n, "nr_dowodu")));
    put(r, "DATA_DOK", db::field_value(n, "data_dok"));
    put(r, "KNT_SKROT", Value(text(table("kontrahe"), "skrot")));
    return true;
}

void flush(db::WorkArea& w) {
    w.table().flush_record();
}

}  // namespace

bool zap_kontr() {
    db::WorkArea& k = table("kontrahe");
    db::WorkArea& n = table("naglowek");
    db::WorkArea& p = table("pozycje");
    db::WorkArea& c = table("klienci");
    const std::string id = padl(customer_id(), 11);
    const std::string zaklad = memvar::text("p_zkld");
    const std::string mag = wh3(num(p, "magazyn"));
    if (c.seek(Value(zaklad + mag + id))) return true;
    if (!append_row(c)) return false;
    put(c, "ID_ODDZIAL", Value(zaklad));
    put(c, "ID_KLIENT", Value(id));
    put(c, "ID_MAGAZYN", Value(mag));
    const std::string kod = customer_code();
    if (db::field_value(k, "rodo").as_log(false) || kod == "     0") {
        put(c, "NAZWA_1", Value("ANONIM"));
        put(c, "NIP", Value("0000000000"));
        flush(c);
        return true;
    }
    std::string name = text(k, "nazwapelna");
    if (!alltrim(name).empty()) {
        // The editor's soft line break is the byte 141 before a line feed; alone, the byte is a
        // Polish letter of the data's code page (Ź in Latin 2, ć in Mazovia) and stays.
        for (const char* from : {"\x8D\n", "\r\n", "\n", "\r"})
            name = strtran(name, from, " ");
    } else {
        name = text(k, "nazwa");
    }
    put(c, "NAZWA_1", Value(name));
    put(c, "NAZWA_2", Value(text::_p(text(k, "skrot"))));
    // The postcode's five digits written 99-999, whether it is stored with its hyphen or not.
    const std::string digits = strtran(alltrim(text(k, "kod")), "-", "") + "     ";
    put(c, "KOD_POCZTO", Value(digits.substr(0, 2) + "-" + digits.substr(2, 3)));
    put(c, "MIEJSCOWOS", Value(text(k, "miasto")));
    put(c, "ULICA", Value(alltrim(text(k, "ulica") + text(k, "ulica2"))));
    // The house number without its blanks; the flat number alone as it is, trimmed.
    const std::string nr_d = no_blanks(text(k, "nr_d")), nr_m = text(k, "nr_m");
    put(c, "NR_LOKALU",
        Value(alltrim(nr_d.empty()              ? nr_m
                      : alltrim(nr_m).empty() ? nr_d
                                               : nr_d + "/" + no_blanks(nr_m))));
    put(c, "NIP", Value(strtran(alltrim(text(k, "nip")), "-", "")));
    // A document without a payer of its own keeps the code 0 there: the customer pays.
    const std::string platnik = text(n, "platnik");
    put(c, "ID_PLATNIK", Value(val(platnik) == 0 ? kod : platnik));
    put(c, "RABAT", Value(num(k, "upust")));
    put(c, "TYP_PLAT", Value(alltrim(text(k, "forma_pl"))));
    put(c, "TERM_PLAT", Value(num(k, "termin_pla")));
    flush(c);
    return true;
}

std::string brewery_type() {
    db::WorkArea& d = table("dokument");
    const std::string type = type_of(d);
    const std::string kind = alltrim(text(d, "dokument"));
    if (type == "-")
        kp_message({"Dokument: " + kind + " - ma niepoprawny kierunek operacji.",
                    "Raportowanie sprzedax`y zostanie przerwane!"},
                   5);
    else if (type.empty())
        kp_message({"Dokument: " + kind + " - nieobsl`ugiwany typ dokumentu.",
                    "Raportowanie sprzedax`y zostanie przerwane!"},
                   5);
    return type == "-" ? "" : type;
}

bool zap_naglowek(bool lProdKP) {
    db::WorkArea& n = table("naglowek");
    db::WorkArea& p = table("pozycje");
    db::WorkArea& d = table("dokument");
    db::WorkArea& h = table("naglowki");
    Kept kept({{"NAGLOWKI", kHeaderRowByDocument}, {"DOKUMENT", kKindBySymbol}});

    const std::string type = brewery_type();
    if (type.empty()) return false;
    const bool returns = text(d, "magazyn") == "4";
    const std::string zaklad = memvar::text("p_zkld");
    const std::string mag = wh3(num(p, "magazyn"));
    const double odnosnik = val(text(n, "odnosnik"));
    bool found = false;
    for (h.seek(Value(str(odnosnik, 6, 0) + mag)); !h.eof(); h.skip()) {
        if (num(h, "ID") != odnosnik || text(h, "ID_MAGAZYN") != mag) break;
        if (text(h, "ID_ODDZIAL") == zaklad) {
            found = true;
            break;
        }
    }
    if (!found) {
        std::string typ_zr, numer_zr;
        Value data_zr(Date{});
        if (is_correction(type)) {
            const std::string ref = corrected_reference(n);
            const std::string own = document_words(n);
            Kept inner({{"DOKUMENT", kKindBySymbol}, {"NAGLOWEK", kHeaderByReference}});
            if (!n.seek(Value(branch_key() + ref)))
                return kp_message({std::string("Brak dokumentu korygowanego dla ") +
                                       (returns ? "zwrotu" : "korekty") + "  od odbiorcy:",
                                   own},
                                  6);
            numer_zr = text(n, "nr_dowodu");
            data_zr = db::field_value(n, "data_dok");
            if (!d.seek(Value(branch_key() + text(n, "dokument"))))
                return kp_message(
                    {"Dokument " + document_words(n) + ".", "Brak dokumentu w bazie DOKUMENT.",
                     "Raportowanie sprzedax`y zostanie przerwane!"},
                    6);
            typ_zr = brewery_type();
            if (typ_zr.empty()) return false;
        }
        if (!append_row(h)) return false;
        const std::string kind = alltrim(text(n, "dokument"));
        const std::string number = alltrim(text(n, "nr_dowodu"));
        put(h, "ID_ODDZIAL", Value(zaklad));
        put(h, "ID_MAGAZYN", Value(mag));
        put(h, "ID", Value(odnosnik));
        put(h, "TYP", Value(type));
        put(h, "NUMER", Value(memvar::log("kp_NrZTyp") ? kind + " " + number : number));
        put(h, "ID_KLIENT", Value(padr(customer_id(), 11)));
        put(h, "DATA_WYST", db::field_value(n, "data_dok"));
        put(h, "DATA_ZAPL", db::field_value(n, "data_zapl"));
        put(h, "DATA_SPRZ", db::field_value(n, "data_wpl"));
        put(h, "FORMA_ZAPL", Value(alltrim(text(n, "forma_plat"))));
        put(h, "TYP_ZR", Value(typ_zr));
        put(h, "NUMER_ZR", Value(numer_zr));
        put(h, "DATA_SP_ZR", data_zr);
        put(h, "NETTO", Value(0.0));
        put(h, "VAT", Value(0.0));
        put(h, "BRUTTO", Value(0.0));
    }
    if (lProdKP) {
        const double w = num(p, "wartosc_p"), v = num(p, "kw_podatku");
        double dn = w, dv = v;
        if (returns) {
            dn = -w;
            dv = -v;
        } else if (is_correction(type)) {
            dn = w - num(p, "old_cw");
            dv = v - num(p, "old_kw_pod");
        }
        const double netto = num(h, "NETTO") + dn, vat = num(h, "VAT") + dv,
                     brutto = num(h, "BRUTTO") + dn + dv;
        if (!amount_fits(n, "NETTO", netto) || !amount_fits(n, "VAT", vat) ||
            !amount_fits(n, "BRUTTO", brutto))
            return false;
        put(h, "NETTO", Value(netto));
        put(h, "VAT", Value(vat));
        put(h, "BRUTTO", Value(brutto));
    }
    flush(h);
    return true;
}

bool zap_poz(bool lProdKP, double nIlosc) {
    db::WorkArea& p = table("pozycje");
    Kept kept({{"STAN_MAG", stock::kOrderGoodsWh}});
    std::string id_kat;
    const Start s = start_row(lProdKP, id_kat);
    if (s != Start::row) return s == Start::skip;
    db::WorkArea& r = table("pozy");
    const double ilosc = num(p, "ilosc");
    const double q = text(table("dokument"), "magazyn") == "4" ? nIlosc - ilosc : ilosc;
    put(r, "ID_NAG", Value(val(text(p, "odnosnik"))));
    double value = 0;
    const bool ok = fill_row(lProdKP, id_kat, q, value);
    flush(r);
    return ok;
}

bool zap_poz_kor(bool lProdKP, double& nIlosc, double& nWartosc, double& nKwPodatku) {
    nIlosc = nWartosc = nKwPodatku = 0;
    db::WorkArea& n = table("naglowek");
    db::WorkArea& p = table("pozycje");
    const std::string nr_poz = text(p, "nr_poz"), material = text(p, "material");
    const double magazyn = num(p, "magazyn");
    const double odnosnik = val(text(p, "odnosnik"));
    const std::string own = document_words(n);
    const bool returns = text(table("dokument"), "magazyn") == "4";
    const std::string ref = corrected_reference(n);
    Kept kept({{"NAGLOWEK", kHeaderByReference},
               {"POZYCJE", returns ? kItemByGoods : kItemByNumber},
               {"STAN_MAG", stock::kOrderGoodsWh}});
    if (!n.seek(Value(branch_key() + ref)))
        return kp_message({returns ? "Brak dokumentu korygowanego dla zwrotu od odbiorcy:"
                                   : "Brak dokumentu korygowanego dla korekty sprzedax`y:",
                           own},
                          6);
    const std::string corrected = text(n, "odnosnik");
    if (returns) {
        // The first main item of the goods in the same warehouse, in the order by goods.
        bool found = false;
        const std::string przeds = suite::przeds(), zaklad = memvar::text("p_zkld");
        for (p.seek(Value(branch_key() + corrected + text::_pl(material)), true); !p.eof();
             p.skip()) {
            if (text(p, "material") != material || text(p, "odnosnik") != corrected ||
                text(p, "zaklad") != zaklad || text(p, "przeds") != przeds)
                break;
            if (num(p, "magazyn") == magazyn && val(text(p, "nr_poz")) > 0) {
                found = true;
                break;
            }
        }
        if (!found)
            return kp_message({"Brak pozycji dla towaru " + alltrim(text::_p(material)) +
                                   " z magazynu " + alltrim(str(magazyn, 3, 0)),
                               "na zwrocie sprzedax`y: " + own},
                              4);
    } else if (!p.seek(Value(branch_key() + corrected + nr_poz))) {
        return kp_message({"Brak pozycji nr " + alltrim(nr_poz) +
                               " dokumentu korygowanego dla korekty sprzedax`y:",
                           own},
                          4);
    }
    std::string id_kat;
    const Start s = start_row(lProdKP, id_kat);
    if (s != Start::row) return s == Start::skip;
    db::WorkArea& r = table("pozy");
    put(r, "ID_NAG", Value(odnosnik));
    nIlosc = num(p, "ilosc");
    double value = 0;
    const bool ok = fill_row(lProdKP, id_kat, -nIlosc, value);
    nWartosc = -value;
    flush(r);
    return ok;
}

bool jest_kateg(std::string& kategoria, std::string& id_kat, const std::string* cMat, int nMag) {
    const bool look_up = cMat != nullptr;
    std::optional<Kept> kept;
    if (look_up)
        kept.emplace(
            std::initializer_list<std::pair<const char*, int>>{{"STAN_MAG", stock::kOrderGoodsWh}});
    if (look_up &&
        !table("stan_mag").seek(Value(stock::goods_wh_key(stock::kCardFilt, *cMat, nMag))))
        return kp_message({"Nie znaleziono towaru " + alltrim(*cMat) + " m magazynie nr " +
                           alltrim(str(nMag, 3, 0))},
                          5);
    const Value k = card_datum(datum_number("kz_kateg"));
    if (!k.is_char() || alltrim(k.str()).empty()) return false;
    kategoria = alltrim(k.str());
    const Value id = card_datum(datum_number("kz_id_kat"));
    if (!id.is_char() || alltrim(id.str()).empty()) return false;
    id_kat = alltrim(id.str());
    return true;
}

double cena_z() {
    db::WorkArea& p = table("pozycje");
    Kept kept({{"POZYCJE", kItemByNumber}});
    const std::string odn_dost = text(p, "odn_dost"), poz_dost = text(p, "poz_dost");
    if (!alltrim(odn_dost).empty() || !alltrim(poz_dost).empty())
        if (!p.seek(Value(branch_key() + odn_dost + poz_dost))) return 0;
    const std::string odn = text(p, "odnosnik"), nr = text(p, "nr_poz");
    double sum = num(p, "cena") * num(p, "il_analit"), qty = num(p, "il_analit");
    const std::string przeds = suite::przeds(), zaklad = memvar::text("p_zkld");
    for (p.seek(Value(branch_key() + odn + "    0")); !p.eof(); p.skip()) {
        if (text(p, "nr_poz") != "    0" || text(p, "odnosnik") != odn ||
            text(p, "zaklad") != zaklad || text(p, "przeds") != przeds)
            break;
        if (text(p, "nr_poz_gl") == nr) {
            sum += num(p, "cena") * num(p, "il_analit");
            qty += num(p, "il_analit");
        }
    }
    // Batches that add up to nothing give no price.
    return qty == 0 ? 0 : sum / qty;
}

Value daj_dod_zm(int nKtora) {
    db::WorkArea& n = table("naglowek");
    const std::string field = "F" + std::to_string(nKtora);
    if (!db::has_field(n, field)) return {};
    return db::field_value(n, field);
}

std::string nr_dok_mag() {
    db::WorkArea& n = table("naglowek");
    const std::string odn_dost = text(table("pozycje"), "odn_dost");
    if (alltrim(odn_dost).empty()) return "";
    Kept kept({{"NAGLOWEK", kHeaderByReference}});
    if (!n.seek(Value(branch_key() + odn_dost))) return "";
    std::string out;
    if (memvar::log("kp_NrZTyp")) out = alltrim(text(n, "dokument")) + " ";
    return out + alltrim(text(n, "nr_dowodu"));
}

}  // namespace exchange::brewery
