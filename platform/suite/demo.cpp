#include "platform/suite/demo.h"

#include <filesystem>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/demo_forms.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/enterprises.h"
#include "platform/suite/folders.h"
#include "platform/suite/nip.h"
#include "platform/suite/schema.h"
#include "platform/suite/settings.h"
#include "platform/text/polish.h"

namespace platform::suite {

namespace {

// A small deterministic generator, so that every build gives the same data.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 2862933555777941757ULL + 3037000493ULL) {}
    uint32_t next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(s >> 33);
    }
    int range(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1));
    }
};

// Writes rows through field indexes resolved once.
class Writer {
  public:
    Writer(db::WorkArea& w, std::initializer_list<const char*> names) : w_(w) {
        for (const char* n : names) {
            int i = w.field_index(n);
            if (i < 0) throw RuntimeError("BRELSTAN", std::string("no field ") + n);
            idx_.push_back(i);
        }
    }
    void row(std::initializer_list<Value> values) {
        append(w_);
        size_t k = 0;
        for (const Value& v : values) w_.put(idx_[k++], v);
    }

  private:
    db::WorkArea& w_;
    std::vector<int> idx_;
};

Value money(double d) {
    return Value(e_round(d, 2), 13, 2);
}
Value qty(double d) {
    return Value(d, 13, 5);
}

struct GoodsKind {
    char grupa;
    const char* prefix;
    std::vector<const char*> names;
    const char* jm;
    const char* vat;
};

const std::vector<GoodsKind>& goods_kinds() {
    static const std::vector<GoodsKind>* k = new std::vector<GoodsKind>{
        {'t',
         "T",
         {"Kawa ziarnista", "Herbata czarna", "Cukier bial`y", "Ma`ka pszenna", "Olej rzepakowy",
          "Makaron ws`widerki", "Ryx` dl`ugoziarnisty", "Sok jabl`kowy", "Woda mineralna",
          "Czekolada gorzka", "Ciastka owsiane", "Przyprawa do zup", "Kakao naturalne",
          "Mio`d wielokwiatowy", "Dx`em truskawkowy", "Pl`atki kukurydziane"},
         "     1",
         "T"},
        {'t',
         "A",
         {"Mydl`o w plastrze", "Szampon do wl`oso`w", "Pasta do ze`bo`w", "Re`cznik papierowy",
          "Pl`yn do naczyn`", "Proszek do prania", "X`aro`wka LED", "Bateria AA", "Zeszyt A5",
          "Dl`ugopis niebieski"},
         "     1",
         "S"},
        {'m',
         "M",
         {"Deska sosnowa", "Gwo`z`dzie stalowe", "Klej stolarski", "S`ruby do drewna",
          "Farba akrylowa", "Lakier bezbarwny", "Papier s`cierny", "Tkanina obiciowa"},
         "     3",
         "S"},
        {'u',
         "U",
         {"Usl`uga transportowa", "Monta`x` mebli", "Doradztwo techniczne", "Szkolenie BHP",
          "Serwis urza`dzen`"},
         "     6",
         "S"},
        {'w',
         "W",
         {"Sto`l` de`bowy", "Krzesl`o kuchenne", "Regal` na ksia`x`ki", "Szafka nocna",
          "l`awka ogrodowa"},
         "     1",
         "S"},
        {'o',
         "O",
         {"Skrzynka plastikowa", "Butelka zwrotna", "Paleta EUR", "Karton zbiorczy"},
         "     1",
         "S"},
    };
    return *k;
}

struct Good {
    std::string material;
    char grupa;
    std::string nazwa, jm, vat;
    double cena1;
    int magazyn;
};

std::vector<Good> make_goods(int n, uint64_t seed) {
    std::vector<Good> out;
    Rng r(seed);
    const auto& kinds = goods_kinds();
    // Spread the goods over the kinds: mostly merchandise.
    const int weights[] = {40, 25, 12, 8, 8, 7};
    int total = 0;
    for (int w : weights) total += w;
    for (int i = 0; i < n; ++i) {
        int pick = static_cast<int>(r.next() % static_cast<uint32_t>(total)), k = 0;
        while (pick >= weights[k]) pick -= weights[k++];
        const GoodsKind& g = kinds[static_cast<size_t>(k)];
        Good x;
        x.grupa = g.grupa;
        x.material = padr(std::string(g.prefix) + padl(std::to_string(i + 1), 6, '0'), 13);
        const char* base = g.names[static_cast<size_t>(r.next() % g.names.size())];
        x.nazwa = padr(text::_p(std::string(base) + " " + std::to_string(i + 1)), 40);
        x.jm = g.jm;
        x.vat = g.vat;
        if (g.grupa == 'u' && i % 5 == 0) x.vat = "B";  // some services exempt
        x.cena1 = r.range(150, 50000) / 100.0;
        x.magazyn = (i % 4 == 3) ? 2 : 1;
        out.push_back(std::move(x));
    }
    return out;
}

std::string ean13(uint32_t n) {
    std::string s = "590" + padl(std::to_string(n % 1000000000u), 9, '0');
    return s + static_cast<char>('0' + ean13_check(s));
}

Fill fill_goods(const std::string& code, const std::string& br, const std::vector<Good>& goods,
                uint64_t seed) {
    return [=](db::WorkArea& w) {
        Writer card(w, {"przeds",     "zaklad",     "filt",       "material", "magazyn",
                        "cena",       "grupa",      "nazwa_mat",  "ilosc",    "jm",
                        "cena1",      "cena2",      "cena3",      "marza1",   "czy_brut",
                        "vat_symbol", "waluta",     "kodpaskowy", "plu",      "nazwa_fis",
                        "dzial",      "cenaspfisk", "id_mater",   "minimum",  "imp_status"});
        Writer lot(w,
                   {"przeds", "zaklad", "filt", "material", "magazyn", "cena", "grupa", "nazwa_mat",
                    "ilosc", "cena1", "cena2", "cena3", "vat_symbol", "data_fifo", "id_mater"});
        Rng r(seed);
        Date start = make_date(2024, 1, 2);
        int n = 0;
        for (const Good& g : goods) {
            ++n;
            std::string id = str(n, 7, 0);
            int lots = g.grupa == 'u' ? 0 : (n % 7 == 0 ? 3 : (n % 11 == 0 ? 2 : 1));
            std::vector<std::pair<double, double>> lot_rows;  // price, quantity
            double total = 0;
            for (int l = 0; l < lots; ++l) {
                double price = e_round(g.cena1 * (0.55 + 0.08 * l + r.range(0, 10) / 100.0), 2);
                double q = r.range(1, 200);
                lot_rows.emplace_back(price, q);
                total += q;
            }
            std::string plu = padl(std::to_string(n), 20);
            card.row({Value(code),
                      Value(br),
                      Value("11"),
                      Value(g.material),
                      Value(g.magazyn),
                      money(0),
                      Value(std::string(1, g.grupa)),
                      Value(g.nazwa),
                      qty(total),
                      Value(g.jm),
                      money(g.cena1),
                      money(g.cena1 * 0.95),
                      money(g.cena1 * 0.9),
                      Value(30.0, 8, 2),
                      Value(false),
                      Value(g.vat),
                      Value("PLN"),
                      Value(g.grupa == 't' ? ean13(static_cast<uint32_t>(n)) : std::string()),
                      Value(plu),
                      Value(text::_upper(rtrim(g.nazwa))),
                      Value(" 1"),
                      Value("1"),
                      Value(id),
                      qty(g.grupa == 't' ? 5 : 0),
                      Value(0)});
            int day = 0;
            for (auto& [price, q] : lot_rows) {
                lot.row({Value(code), Value(br), Value("0 "), Value(g.material), Value(g.magazyn),
                         money(price), Value(std::string(1, g.grupa)), Value(g.nazwa), qty(q),
                         money(g.cena1), money(g.cena1 * 0.95), money(g.cena1 * 0.9), Value(" "),
                         Value(Date{start.jd + day}), Value(id)});
                day += 17;
            }
        }
    };
}

const char* const kTowns[] = {"Warszawa", "Krako`w", "Poznan`",  "Gdan`sk",  "Wrocl`aw",
                              "L`o`dz`",  "Lublin",  "Katowice", "Szczecin", "Rzeszo`w"};
// Postal codes as the customer table keeps them: five digits, the hyphen added when shown.
const char* const kPostCodes[] = {"00950", "31000", "60101", "80001", "50001",
                                  "90001", "20001", "40001", "70001", "35001"};
const char* const kFirms[] = {"Handel", "Hurt",  "Market", "Serwis",     "Budmat",
                              "Agro",   "Trans", "Meble",  "Spox`ywczy", "Kram"};

// The credit limit of the demo's customers.
constexpr double kDemoCreditLimit = 50000.00;

Fill fill_customers(const std::string& code, int n, uint64_t seed) {
    return [=](db::WorkArea& w) {
        Writer c(w, {"przeds", "kontrahent", "skrot", "nazwa", "wybrany", "grupa", "dostawca",
                     "czy_vat", "nip", "ulica", "nr_d", "miasto", "kod", "poczta", "termin_pla",
                     "kod_kraju", "imp_status", "limit_z"});
        Rng r(seed);
        for (int i = 1; i <= n; ++i) {
            int t = static_cast<int>(r.next() % 10);
            std::string firm = kFirms[r.next() % 10];
            // Every fifth a supplier, told by its name: the status of every customer is the
            // first, in the form the customer register stores it.
            bool supplier = i % 5 == 0;
            // The short name from the firm's first six letters, in the program's letters.
            std::string skrot =
                padr(text::_upper(text::_p(firm).substr(0, 6)) + std::to_string(i), 10);
            std::string name = text::_p(firm + " " + (supplier ? "Dostawy" : "Sp. z o.o.") +
                                        " nr " + std::to_string(i));
            c.row({Value(code), Value(str(i, 6, 0)), Value(skrot), Value(name), Value(i % 3 != 0),
                   Value("1"), Value(customers::stored_status(1)), Value(true),
                   Value(daj_nip(demo_nip(static_cast<uint32_t>(seed * 100003 + i)))),
                   Value(text::_p("ul. Kwiatowa")), Value(std::to_string(1 + i % 90)),
                   Value(text::_p(kTowns[t])), Value(kPostCodes[t]), Value(text::_p(kTowns[t])),
                   Value(14), Value("PL"), Value(0),
                   // A customer's orders are weighed against its credit limit when the order
                   // control is on (the demo's "Kontrola należności kontrahenta: Tak"): a
                   // limit of 0 would refuse every order.
                   Value(kDemoCreditLimit, 15, 2)});
        }
    };
}

Fill fill_units() {
    return [](db::WorkArea& w) {
        Writer u(w, {"slownik", "jm", "nazwa", "jm1", "mnoznik"});
        const char* names[] = {"", "szt.", "kg", "l", "m", "opak.", "usl`."};
        for (int i = 0; i <= 6; ++i)
            u.row({Value(" "), Value(str(i, 6, 0)), Value(text::_p(names[i])), Value("      "),
                   Value(0.0, 13, 5)});
        // 1 opak. = 12 szt.
        u.row(
            {Value("P"), Value(str(5, 6, 0)), Value(""), Value(str(1, 6, 0)), Value(12.0, 13, 5)});
    };
}

// The currency dictionary and the rates of three currencies on a few days.
Fill fill_currencies() {
    return [](db::WorkArea& w) {
        Writer c(w, {"waluta", "nazwa"});
        const char* const rows[][2] = {{"CHF", "Frank szwajcarski"},
                                       {"EUR", "Euro"},
                                       {"GBP", "Funt szterling"},
                                       {"USD", "Dolar amerykan`ski"}};
        for (const auto& row : rows) c.row({Value(row[0]), Value(text::_p(row[1]))});
    };
}

Fill fill_rates() {
    return [](db::WorkArea& w) {
        Writer r(w, {"id_kurs", "waluta", "data", "kurs_wal_z", "kurs_wal_s", "kurs_sred"});
        struct Day {
            int y, m, d;
            double eur, usd, gbp;
        };
        const Day days[] = {
            {2024, 1, 2, 4.3480, 3.9432, 5.0144}, {2024, 2, 1, 4.3316, 4.0048, 5.0832},
            {2024, 3, 1, 4.3191, 3.9803, 5.0498}, {2024, 3, 14, 4.2918, 3.9229, 5.0193},
            {2025, 1, 2, 4.2718, 4.1219, 5.1444}, {2026, 1, 2, 4.2290, 3.6170, 4.8720}};
        int id = 0;
        for (const Day& d : days) {
            const std::pair<const char*, double> rates[] = {
                {"EUR", d.eur}, {"USD", d.usd}, {"GBP", d.gbp}};
            for (const auto& [symbol, avg] : rates)
                r.row({Value(str(++id, 6, 0)), Value(symbol), Value(make_date(d.y, d.m, d.d)),
                       Value(e_round(avg * 0.99, 4), 12, 6), Value(e_round(avg * 1.01, 4), 12, 6),
                       Value(avg, 12, 6)});
        }
    };
}

// A branch's address as one text: street and number, postcode and town.
std::string warehouse_address(const NewBranch& b) {
    std::string a = b.ulica;
    a.append(" ").append(b.nr_d).append(", ").append(b.kod).append(" ").append(b.miasto);
    return a;
}

// The branch's two warehouses, at the branch's address (the brewery's branches file names it).
Fill fill_warehouses(const std::string& code, const std::string& br, const std::string& address) {
    return [=](db::WorkArea& w) {
        Writer m(w, {"przeds", "zaklad", "magazyn", "nazwa_mag", "adres_mag"});
        m.row({Value(code), Value(br), Value(1), Value(text::_p("Magazyn gl`o`wny")),
               Value(address)});
        m.row(
            {Value(code), Value(br), Value(2), Value(text::_p("Magazyn hurtowy")), Value(address)});
    };
}

// The value corrections (a discount, a price rise, a VAT-rate change or a general correction of
// an invoice's values, stock untouched: stock effect "3" on the sales side, "5" on the purchase
// side, VAT meaning "1"), in złoty and in euro on either side. The sales editor's value
// corrections take "Kv " for a złoty invoice and "Kw " for the euro invoice, the purchase
// corrections "Ko " (a standard kind) for złoty and "Ke " for euro; the demo's discount
// correction of its first invoice is a "Kv ".
std::vector<DocKind> value_correction_kinds() {
    return {
        {"Kv ", "Korekta wartos`ciowa", "s", "3", "1", "FV", "0", "2", "1", "1", "KV ****/@@/!!!!",
         2, 1, true, 1},
        {"Kw ", "Korekta wartos`ciowa walutowa", "s", "3", "1", "FV", "0", "2", "1", "1",
         "KW ****/@@/!!!!", 2, 1, true, 1},
        {"Ke ", "Korekta wartos`ciowa zakupu walutowa", "z", "5", "1", "ZV", "0", "2", "1", "1",
         "KE ****/@@/!!!!", 2, 1, false, 0},
    };
}

// The kinds a van-sales device's documents are stored under, one for each of the device's
// document positions (invoices, their returns, external issues, orders, the report of
// receipts), each as the office's kind of the same sort. A device's kinds take its numbering
// template, so a van given kinds of its own numbers its documents without touching the
// numbering of the documents made at the desk.
std::vector<DocKind> van_sales_kinds() {
    return {
        {"Fs ", "Faktura VAT z SETa", "s", "3", "0", "FV", "0", "1", "1", "1", "FS ****/@@/!!!!", 2,
         1, true, 1},
        {"Ks ", "Zwrot faktury z SETa", "s", "4", "1", "FV", "0", "2", "1", "1", "KS ****/@@/!!!!",
         2, 1, true, 1},
        {"Ws ", "Wydanie zewne`trzne z SETa", "s", "3", "0", "  ", "0", "0", "0", "0",
         "WS ****/@@/!!!!", 2, 1, false, 0},
        {"Zs ", "Zamo`wienie z SETa", "s", "7", "0", "  ", "0", "0", "0", "0", "ZS ****/@@/!!!!", 2,
         1, false, 0},
        {"Os ", "Raport paragono`w z SETa", "s", "3", "0", "FV", "2", "0", "1", "1",
         "OS ****/@@/!!!!", 3, 1, false, 0},
    };
}

// The demo's document kinds: the standard kinds, the kind of a cash register's day of sales
// ("Ok ", a sale of fiscal kind "2" in the VAT register that lowers stock), which the sales read
// from a register is stored under, a sales invoice in euro ("Fw "), so that the demo can make
// a foreign-currency document, and the kinds of a van's documents.
std::vector<DocKind> demo_document_kinds() {
    std::vector<DocKind> kinds = standard_document_kinds();
    kinds.push_back({"Ok ", "Sprzedax` z kasy", "s", "3", "0", "FV", "2", "0", "1", "1",
                     "OK ****/@@/!!!!", 3, 1, false, 0});
    kinds.push_back({"Fw ", "Faktura walutowa", "s", "3", "0", "FV", "0", "1", "1", "1",
                     "FW ****/@@/!!!!", 2, 1, true, 1});
    for (DocKind& k : value_correction_kinds()) kinds.push_back(std::move(k));
    // A return to the euro invoice, made in its currency ("Zw ": a correction of the VAT
    // register's kind that raises stock).
    kinds.push_back({"Zw ", "Zwrot walutowy", "s", "4", "1", "FV", "0", "2", "1", "1",
                     "ZW ****/@@/!!!!", 2, 1, true, 1});
    for (DocKind& k : van_sales_kinds()) kinds.push_back(std::move(k));
    return kinds;
}

// The currency of a demo kind (DOKUMENT's waluta, kurs_walut and dewizy): the euro at the
// average rate for the currency invoice, its return and the value corrections in euro, the home
// currency for every other kind.
struct KindCurrency {
    const char* waluta;
    int kurs_walut;
    const char* dewizy;
};
KindCurrency kind_currency(const std::string& symbol) {
    if (symbol == "Fw " || symbol == "Kw " || symbol == "Ke " || symbol == "Zw ")
        return {"EUR", 3, "1"};
    return {"PLN", 1, "0"};
}

Fill fill_kinds(const std::string& code, const std::string& br) {
    return [=](db::WorkArea& w) {
        Writer k(w, {"przeds",  "zaklad",    "dokument",   "nazwa_dok", "oper_kier", "magazyn",
                     "vat",     "rodz_ewid", "nr_ewid",    "fiskalny",  "rozrach",   "ksiega",
                     "fk",      "waluta",    "kurs_walut", "dewizy",    "szablon",   "nr_dow_os",
                     "cena_sp", "bru_net",   "uwzg_jpkfa", "uwzg_ksef", "rodz_fa"});
        for (const DocKind& d : demo_document_kinds()) {
            const KindCurrency c = kind_currency(padr(d.symbol, 3));
            k.row({Value(code),
                   Value(br),
                   Value(padr(d.symbol, 3)),
                   Value(text::_p(d.nazwa)),
                   Value(d.oper_kier),
                   Value(d.magazyn),
                   Value(d.vat),
                   Value(d.rodz_ewid),
                   Value("  1"),
                   Value(d.fiskalny),
                   Value(d.rozrach),
                   Value(d.ksiega),
                   Value(d.fk),
                   Value(c.waluta),
                   Value(c.kurs_walut),
                   Value(c.dewizy),
                   Value(d.szablon),
                   Value(0),
                   Value(d.cena_sp),
                   Value(d.bru_net),
                   Value(d.jpk),
                   Value(d.ksef),
                   Value(demo_form_code(d.symbol))});
        }
    };
}

// The register of VAT-exemption reasons: the demo's exempt services are exempt by the scope of
// the activity (the statutory basis of art. 43 ust. 1), so that an invoice with such a line
// can name its legal basis at the save. The blank reason is added by the reasons' window.
Fill fill_exemption_reasons() {
    return [](db::WorkArea& w) {
        Writer z(w, {"prz_zwol", "przepis", "dyrektywa", "inna_pods", "uzyta"});
        z.row({Value(str(1, 6, 0)), Value(1), Value(""), Value(""), Value(0)});
    };
}

// Sales invoices of enterprise 0001 with their items.
struct Docs {
    int documents, items;
    const std::vector<Good>* goods;
    int customers;
};

Fill fill_headers(const std::string& code, const std::string& br, const Docs& d) {
    return [=](db::WorkArea& w) {
        Writer h(w, {"przeds",    "zaklad",     "odnosnik",   "dokument", "numer",
                     "nr_dowodu", "data_dok",   "kontrahent", "skrot",    "aktualny",
                     "wartosc",   "kw_podatku", "waluta",     "data_sp",  "data_plat",
                     "vat",       "magazyn",    "rodzaj_fa",  "data_wpl", "forma_plat"});
        Date start = make_date(2024, 1, 2);
        for (int i = 1; i <= d.documents; ++i) {
            Date dd{start.jd + (i - 1) * 365 / std::max(d.documents, 1)};
            int y = 0, m = 0, day = 0;
            split_date(dd, y, m, day);
            std::string nr = "FV " + std::to_string(i) + "/" + padl(std::to_string(m), 2, '0') +
                             "/" + std::to_string(y);
            h.row({Value(code),
                   Value(br),
                   Value(str(i, 6, 0)),
                   Value("Fa "),
                   Value(str(i, 6, 0)),
                   Value(nr),
                   Value(dd),
                   Value(str(1 + i % d.customers, 6, 0)),
                   Value(""),
                   Value(true),
                   money(0),
                   money(0),
                   Value("PLN"),
                   Value(dd),
                   Value(Date{dd.jd + 14}),
                   Value("0"),
                   Value("3"),
                   Value("F"),
                   Value(dd),
                   Value("Przelew")});
        }
    };
}

Fill fill_items(const std::string& code, const std::string& br, const Docs& d) {
    return [=](db::WorkArea& w) {
        Writer p(
            w, {"przeds", "zaklad", "odnosnik", "nr_poz", "data_dok", "material", "magazyn", "cena",
                "ilosc", "grupa", "vat_symbol", "cena_sp", "wartosc_p", "kw_podatku", "oper_kier"});
        Date start = make_date(2024, 1, 2);
        const std::vector<Good>& goods = *d.goods;
        for (int i = 1; i <= d.documents; ++i) {
            Date dd{start.jd + (i - 1) * 365 / std::max(d.documents, 1)};
            Value ref(str(i, 6, 0));
            for (int k = 1; k <= d.items; ++k) {
                const Good& g = goods[static_cast<size_t>((i * 7919 + k * 104729) % goods.size())];
                double q = 1 + (i + k) % 9;
                double net = e_round(q * g.cena1, 2);
                double vat = g.vat == "S"   ? e_round(net * 0.23, 2)
                             : g.vat == "T" ? e_round(net * 0.08, 2)
                                            : 0;
                p.row({Value(code), Value(br), ref, Value(str(k, 5, 0)), Value(dd),
                       Value(g.material), Value(g.magazyn), money(g.cena1 * 0.6), qty(q),
                       Value(std::string(1, g.grupa)), Value(g.vat), money(g.cena1),
                       Value(net, 15, 2), Value(vat, 15, 2), Value("s")});
            }
        }
    };
}

std::vector<std::string> build_enterprise(const NewEnterprise& e, const NewBranch& b, int goods_n,
                                          int customers_n, int documents, int items,
                                          uint64_t seed) {
    std::vector<Good> goods = make_goods(goods_n, seed);
    std::string code = e.code, br = b.code;
    Docs d{documents, items, &goods, std::max(customers_n, 1)};
    std::vector<std::string> problems =
        add_enterprise(e, new_installation_rows([&](const TableSchema& s) -> Fill {
                           if (s.name == "STAN_MAG") return fill_goods(code, br, goods, seed + 1);
                           if (s.name == "KONTRAHE")
                               return fill_customers(code, customers_n, seed + 2);
                           if (s.name == "JM") return fill_units();
                           if (s.name == "ID_MAGAZ")
                               return fill_warehouses(code, br, warehouse_address(b));
                           if (s.name == "SLO_WAL") return fill_currencies();
                           if (s.name == "WALUTY") return fill_rates();
                           if (s.name == "DOKUMENT") return fill_kinds(code, br);
                           if (s.name == "PRZ_ZWOL") return fill_exemption_reasons();
                           if (documents > 0 && s.name == "NAGLOWEK")
                               return fill_headers(code, br, d);
                           if (documents > 0 && s.name == "POZYCJE") return fill_items(code, br, d);
                           return {};
                       }));
    // The branch gets the default print forms of every document family, as any new branch.
    add_branch(b);
    if (!add_default_forms(code, br)) problems.push_back("szablony wydruko`w");
    return problems;
}

// ---- What the partner exchanges need ---------------------------------------------------------

// The demo's chain customer for the EDI invoice: the customer of the demo's first invoice
// (code 1) and the seller's branch get location numbers (ILN), so that the chain's invoice
// file can be written for that invoice without setting up data by hand.
constexpr const char* kDemoChainIln = "5900000000021";
constexpr const char* kDemoBranchIln = "5900000000014";

void add_exchange_data(const std::string& code, const std::string& br) {
    const std::string chain_customer = str(1, 6, 0);
    // The freshly made tables are changed under a lock of the whole table (nobody else has them).
    append_to_table(fs::map_path(przeds_path(code)), "KONTRAHE", [&](db::WorkArea& w) {
        w.table().lock_file();
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (db::field_text(w, "przeds") == code &&
                db::field_text(w, "kontrahent") == chain_customer)
                put(w, "iln", Value(kDemoChainIln));
        }
    });
    append_to_table(config_folder_native(), "ZAKLAD", [&](db::WorkArea& w) {
        w.table().lock_file();
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (db::field_text(w, "przeds") == code && db::field_text(w, "zaklad") == br)
                put(w, "iln", Value(kDemoBranchIln));
        }
    });
}

// The e-invoices' payment-form map of the enterprise: line i names the payment form (as the
// payment-form list gives it) of FA(3)'s form code i, 1 cash to 7 mobile payment, so that the
// demo's invoices carry their form and a received invoice's form reaches the purchase made
// from it. The map has no form for a mobile payment.
bool add_payment_form_map(const std::string& code) {
    const std::string folder = fs::join(przeds_path(code), "KSEF_XML");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::vector<std::string>& f = payment_forms();
    auto named = [&f](const char* wanted) {
        for (const std::string& name : f)
            if (upper_ascii(name) == upper_ascii(wanted)) return text::_p(name);
        return std::string();
    };
    const std::pair<const char*, std::string> lines[] = {{"Gotowka", text::_p(f.front())},
                                                         {"Karta", named("Karta")},
                                                         {"Bon", named("Bon")},
                                                         {"Czek", named("Czek")},
                                                         {"Kredyt", named("Kredyt")},
                                                         {"Przelew", named("Przelew")},
                                                         {"Platnosc mobilna", ""}};
    std::string text;
    for (const auto& [what, name] : lines) text += std::string(what) + "|" + name + "\r\n";
    return fs::writefile(przeds_path(code) + "KSEF_XML\\KSeF_PLAT.txt", text);
}

// The import parameters of received e-invoices of a branch, as their screen ("Parametry
// importu z KSeF") saves them left untouched: the defaults, marked as saved, so that the
// demo's review of received e-invoices opens at once. The import folder the outside receiver
// fills is made with them.
bool add_import_parameters(const std::string& code, const std::string& br) {
    const std::string folder = fs::join(przeds_path(code), "KSEF_XML");
    std::error_code ec;
    std::filesystem::create_directories(fs::map_path(fs::join(folder, "Import")), ec);
    if (ec) return false;
    declare_defaults(ksef_import_defs());
    memvar::assign("si_init", Value(true));
    const bool saved = save_memvars(
        fs::map_path(fs::join(folder, "ssi" + code_for_file(code) + alltrim(br) + memorxpf())),
        "si_*");
    memvar::release_publics("si_*");
    return saved;
}

}  // namespace

DemoSize demo_size() {
    return DemoSize{};
}

DemoSize large_size() {
    DemoSize s;
    s.goods = 100000;
    s.customers = 10000;
    s.documents = 100000;
    s.items_per_doc = 10;
    return s;
}

int ean13_check(const std::string& twelve) {
    int sum = 0;
    for (size_t i = 0; i < 12 && i < twelve.size(); ++i) sum += (twelve[i] - '0') * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

std::string demo_nip(uint32_t seed) {
    Rng r(seed);
    for (;;) {
        std::string nine = std::to_string(r.range(1, 9));
        for (int i = 0; i < 8; ++i) nine += static_cast<char>('0' + r.range(0, 9));
        int c = nip_check_digit(nine);
        if (c >= 0) return nine + static_cast<char>('0' + c);
    }
}

std::vector<std::string> build_demo(const DemoSize& size) {
    create_config_folder();
    if (!read_enterprises().empty())
        throw RuntimeError("BRELSTAN", "katalog konfiguracji zawiera jux` przedsie`biorstwa");
    NewOperator seller;
    seller.numer = 2;
    seller.nazwisko = "Sprzedawca";
    seller.uprawn = 1;
    seller.blokady = "FFFTFT";  // levels 3 (deleting goods) and 5 (bulk VAT change) barred
    seller.password = "demo";
    // Sales documents made and changed, goods added and changed, sale prices and discounts
    // typed on a document, purchase prices seen.
    seller.rights = {"01", "02", "021", "041", "0411", "0412", "042", "051", "052"};
    add_operator(seller);
    NewOperator store;
    store.numer = 3;
    store.nazwisko = "Magazynier";
    store.uprawn = 2;
    store.blokady = "FFFTFT";  // as the seller: deleting goods and bulk VAT change barred
    // Purchase and internal documents made and changed, goods added and changed, purchase
    // prices seen; on a warehouse document's item the lots' purchase prices offered ("09"; "08"
    // on an internal receipt), so that an issue or a move takes the price of a lot.
    store.rights = {"01", "02", "022", "023", "041", "0411", "042", "08", "09"};
    add_operator(store);

    NewEnterprise e1{"0001", text::_p("Hurtownia Demo Sp. z o.o."), "HURTDEMO", demo_nip(1), true,
                     true};
    NewBranch b1{"0001",
                 "1",
                 text::_p("Centrala"),
                 "CENTRALA",
                 text::_p("Poznan`"),
                 "60-101",
                 text::_p("ul. Gl`o`wna"),
                 "1",
                 e1.nip};
    std::vector<std::string> problems = build_enterprise(e1, b1, size.goods, size.customers,
                                                         size.documents, size.items_per_doc, 11);
    add_exchange_data(e1.code, b1.code);
    if (!add_payment_form_map(e1.code)) problems.push_back("KSEF_XML\\KSeF_PLAT.txt");
    if (!add_import_parameters(e1.code, b1.code)) problems.push_back("KSEF_XML\\ssi");
    // The demo enterprise as the subject of its JPK files: its tax office and the voivodeship,
    // county and commune of its address.
    for (auto [n, v] : {std::pair<const char*, const char*>{"p_jpk_us", "3021"},
                        {"p_jpk_woj", "wielkopolskie"},
                        {"p_jpk_pow", "Poznan`"},
                        {"p_jpk_gmi", "Poznan`"}})
        memvar::declare_public(n) = Value(text::_p(v));
    if (!save_enterprise_settings(e1.code)) problems.push_back("parametry JPK");

    NewEnterprise e2{"0002", text::_p("Sklep Drugi Jan Kowalski"), "SKLEP2", demo_nip(2), false,
                     true};
    NewBranch b2{"0002",
                 "1",
                 text::_p("Sklep"),
                 "SKLEP",
                 text::_p("Krako`w"),
                 "31-000",
                 text::_p("ul. Rynek"),
                 "5",
                 e2.nip};
    for (std::string& p : build_enterprise(e2, b2, std::max(size.goods / 10, 20),
                                           std::max(size.customers / 5, 10), 0, 0, 22))
        problems.push_back(std::move(p));
    return problems;
}

}  // namespace platform::suite
