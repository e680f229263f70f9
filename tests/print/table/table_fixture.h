// A data folder with the tables the item table reads (headers, items, goods cards, print
// forms), a report file as the print device, and helpers that write forms, goods, documents and
// print one table the way the document print does: its page header, the item table, its footer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/toolkit/print_dev.h"
#include "print/table/table.h"
#include "tests/documents/documents_fixture.h"

namespace print_table_testing {

using platform::Value;

// One printed column of a form. The number chooses the pair of fields it is stored in, so column 4
// goes to P4 and N4; its place on the paper comes from def.
struct ColumnDef {
    int column;
    std::string def;  // "L.PPWWa..." as the form stores it
    std::string heading;
};

struct Item {
    std::string material;
    // The stored amounts are derived from ilosc and the sale price cena_sp. cena and old_cw are
    // only stored; purchase printouts take them as the new and the previous price.
    double ilosc = 1, cena_sp = 0, cena = 0;
    std::string vat_symbol = "S";
    double old_cw = 0;
    std::string grupa = "t";
    double kurs = 0;         // currency amounts at this rate when not 0
    // A negative value means "not given", which leaves 0 free for an item discounted to nothing.
    double cena_pobon = -1;  // the price after discount when not negative, else cena_sp
};

// The page-header lines of the test documents (the first one renumbered on every page).
inline Value page_header() {
    Value a = Value::array();
    a.arr().push_back(Value("str. 1"));
    // Each framed line is 94 padded characters and two bars, 96 in all, the same as the ile_znakow
    // set in SetUp.
    for (const char* l : {"FAKTURA VAT nr 1/2024 z dnia 15.03.2024",
                          "Sprzedawca: Firma 0001      Nabywca: Odbiorca"})
        a.arr().push_back(Value("|" + platform::padr(l, 94) + "|"));
    return a;
}

// A test first writes its form, cards and document, then calls print_table and reads the printout
// back. byl_kom and nr_str live as long as the test, so a second table in the same test starts
// from what the first one left there unless the test resets them.
class PrinttablesTable : public docs_testing::DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        // These include the four areas the helpers below append to: poz_fakt, stan_mag, naglowek
        // and pozycje.
        open("NAGLOWEK|POZYCJE|STAN_MAG|POZ_FAKT|POZ_FA1|JM|MATERDOD|POZYDOD|MATGRUPY|GRUPY");
        set("p_graf", Value(false));
        app::ini_zn();
        set("sp_str", Value(true));
        set("sp_ceny", Value(false));
        set("sp_ilosc", Value(0));
        set("sp_ktora", Value(true));
        set("sp_cena_sp", Value(1));
        set("p_licz_wie", Value(24));
        set("ile_znakow", Value(96));
        set("zn_p0", Value(""));
        set("p_vat", Value(true));
        platform::tk::set_report_folder(dir);
        platform::tk::choose_device(platform::tk::Device::File, "wydruk.txt");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without an open
        // device. Tests that print several tables call dev_open again and then count lines from an
        // empty printout.
        ASSERT_TRUE(platform::tk::dev_open());
    }

    // Appends a record of fields given by name (the index follows).
    uint32_t add_fields(const char* alias, const std::vector<std::pair<std::string, Value>>& f) {
        platform::db::WorkArea& w = area(alias);
        platform::db::AreaGuard g(w.number());
        // gtest's fatal assertions need a void function, and this one returns the record number,
        // so a refused append is reported by an exception.
        if (!w.append_blank()) throw std::runtime_error("append refused");
        for (const auto& [name, value] : f) platform::db::put_field(w, name, value);
        // The record is flushed while it is still locked; the unlock follows.
        w.table().flush_record();
        platform::db::_db_unlock(0);
        return w.recno();
    }

    // Writes one poz_fakt record. Its code is what print_table takes as form, and a code with no
    // such record is refused. rozdz asks for separator lines between items, suma for the totals
    // lines.
    void add_form(const std::string& code, const std::vector<ColumnDef>& cols, bool suma = true,
                  bool rozdz = false, bool otocz = false, int ramki = 1) {
        std::vector<std::pair<std::string, Value>> f = {
            {"przeds", Value("0001")},      {"zaklad", Value("1")},      {"rodz_fa", Value(code)},
            {"nazwa_fa", Value("Faktura")}, {"dlugosc", Value(96)},      {"ramki", Value(ramki)},
            {"czy_otocz", Value(otocz)},    {"czy_rozdz", Value(rozdz)}, {"czy_suma", Value(suma)},
            {"czy_tabela", Value(true)}};
        for (const auto& c : cols) {
            // {4, "1.0308  ", "Ilosc"} becomes P4 = "1.0308  " and N4 = "Ilosc". Columns not
            // listed keep the blank fields of the appended record.
            std::string p = "P", n = "N";
            p += std::to_string(c.column);
            n += std::to_string(c.column);
            f.push_back({p, Value(c.def)});
            f.push_back({n, Value(c.heading)});
        }
        add_fields("poz_fakt", f);
    }

    void add_card(const std::string& material, const std::string& name,
                  const std::string& opis = {}) {
        // An item finds its card by material. An item whose material has no card counts as deleted
        // goods and prints "?" in the card's text columns.
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"material", Value(material)},
                         {"magazyn", Value(1)},
                         {"nazwa_mat", Value(name)},
                         {"jm", Value("szt")},
                         {"vat_symbol", Value("S")},
                         {"opis", Value::memo(opis)},
                         {"aktualny", Value(true)}});
    }

    // Writes the header record and then one pozycje record per item, numbered upwards from
    // first_nr. A first_nr of 2 gives a document whose item 1 is missing.
    void add_document(const std::string& odnosnik, const std::vector<Item>& items,
                      const std::string& waluta = {}, int first_nr = 1, bool od_brutta = false) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odnosnik)},
                         {"dokument", Value("FV ")},
                         {"nr_dowodu", Value("1/2024")},
                         {"data_dok", Value(platform::make_date(2024, 3, 15))},
                         {"data_wst", Value(platform::make_date(2024, 3, 15))},
                         {"aktualny", Value(true)},
                         {"od_brutta", Value(od_brutta)},
                         {"waluta", Value(waluta)},
                         {"rodzaj_fa", Value("A")}});
        // The loop raises nr before using it, so it starts one below: first_nr 2 gives 1 here and
        // 2 for the first item.
        int nr = first_nr - 1;
        for (const Item& it : items) {
            ++nr;
            // Amounts are rounded item by item, so totals are sums of rounded values. 3 units at
            // 9.99 after discount give net 29.97, and 29.97 x 0.23 = 6.8931 is stored as VAT 6.89.
            const double gross_net = platform::e_round(it.ilosc * it.cena_sp, 2);
            const double pobon = it.cena_pobon < 0 ? it.cena_sp : it.cena_pobon;
            const double net = platform::e_round(it.ilosc * pobon, 2);
            // The rate is 23% whatever vat_symbol says, so an item with another symbol still gets
            // this VAT.
            const double vat = platform::e_round(net * 0.23, 2);
            const double k = it.kurs;
            // Converts the already rounded amount: 1200.00 at rate 4 is 300.00. A rate of 0 gives
            // 0 and avoids the division.
            auto cur = [&](double v) { return k ? platform::e_round(v / k, 2) : 0.0; };
            add("pozycje", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"odnosnik", Value(odnosnik)},
                            {"nr_poz", Value(platform::str(nr, 5, 0))},
                            {"data_dok", Value(platform::make_date(2024, 3, 15))},
                            {"material", Value(it.material)},
                            {"magazyn", Value(1)},
                            {"grupa", Value(it.grupa)},
                            {"ilosc", Value(it.ilosc)},
                            {"cena", Value(it.cena)},
                            {"old_cw", Value(it.old_cw)},
                            {"cena_sp", Value(it.cena_sp)},
                            {"cena_pobon", Value(pobon)},
                            {"wart_obl", Value(gross_net)},
                            {"wartosc_p", Value(net)},
                            {"kw_podatku", Value(vat)},
                            {"vat_symbol", Value(it.vat_symbol)},
                            {"wcena_sp", Value(cur(it.cena_sp))},
                            {"wcena_pobo", Value(cur(pobon))},
                            {"wwart_obl", Value(cur(gross_net))},
                            {"wwartosc_p", Value(cur(net))},
                            {"wkw_podatk", Value(cur(vat))}});
        }
        auto& n = area("naglowek");
        // The order must be chosen before the seek, which searches by it. The key joins przeds
        // "0001", zaklad "1" and odnosnik, so naglowek ends on the document just written; after
        // two calls that is the second one.
        n.set_order(3);
        n.seek(Value("00011" + odnosnik));
    }

    // The totals a call hands back, in the order of the arguments 7-10, 14, 18-22.
    struct Totals {
        // w_obl is the value before discount, w_bon after it, w_pod the VAT and brut the gross;
        // ww_obl, ww_bon, ww_pod and w_brut are the same in currency. A refused call leaves them
        // as they were.
        Value w_obl, w_pod, w_bon, brut, wart_dod, ww_obl, ww_pod, ww_bon, w_brut, ww_dod;
    };
    // One call as the document print makes it.
    bool print_table(const std::string& form, const std::string& odnosnik, Totals& t,
                     const std::string& price_kind = "sprzedaz", Value korekta = Value("n"),
                     Value tab_nagl = Value(), int len_stopka = 2, Value rodz = Value()) {
        // Only nil brings in the standard header. A test that wants none passes an empty array,
        // which is not nil.
        if (tab_nagl.is_nil()) tab_nagl = page_header();
        // byl_kom and nr_str are the fixture's own members, and the call's changes to them are
        // what tests read afterwards.
        return print::druk_poz(Value(form), Value(odnosnik), Value(price_kind), korekta,
                               Value(platform::make_date(2024, 3, 15)), rodz, t.w_obl, t.w_pod,
                               t.w_bon, t.brut, tab_nagl, Value(len_stopka), byl_kom, t.wart_dod,
                               Value(""), Value(false), nr_str, t.ww_obl, t.ww_pod, t.ww_bon,
                               t.w_brut, t.ww_dod);
    }
    // What the device has printed so far, one string per line.
    static std::string printed() {
        std::string out = platform::tk::dev_output();
        std::string clean;
        // Dropping the carriage returns leaves "\n" as the only line end, so lines compare equal
        // to expected texts stored without them.
        for (char c : out)
            if (c != '\r') clean += c;
        return clean;
    }
    static std::vector<std::string> printed_lines() {
        std::vector<std::string> lines;
        std::istringstream in(printed());
        // getline yields no extra empty string after the final newline, so the last element is the
        // last printed line.
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // Compares the printout with a reviewed expected text, line by line (written anew when
    // ZEL_UPDATE_GOLDEN is set, for a review of the difference).
    static void expect_golden(const std::string& name) {
        const std::string path = std::string(ZEL_SOURCE_DIR) + "/tests/print/table/golden/" + name;
        const std::string got = printed();
        // Being set is enough, even to an empty value. The expected file is then overwritten and
        // nothing is compared.
        if (std::getenv("ZEL_UPDATE_GOLDEN")) {
            std::ofstream(path, std::ios::binary) << got;
            return;
        }
        std::ifstream in(path, std::ios::binary);
        // A fatal assertion here leaves only this function; the caller's checks after it still
        // run.
        ASSERT_TRUE(in) << "no expected printout " << path;
        std::stringstream want;
        want << in.rdbuf();
        std::istringstream a(want.str()), b(got);
        std::string la, lb;
        int n = 0;
        while (true) {
            // Both sides are read before either is judged, so a text that ends early shows up as a
            // length difference at that line.
            const bool ma = static_cast<bool>(std::getline(a, la));
            const bool mb = static_cast<bool>(std::getline(b, lb));
            ++n;
            if (!ma && !mb) break;
            ASSERT_EQ(ma, mb) << "the printout and " << name << " differ in length at line " << n;
            ASSERT_EQ(la, lb) << name << " line " << n;
        }
    }

    Value byl_kom{false};
    // The number the next page will get: page 1 is already begun, so it starts at 2 and grows by
    // one with each page break.
    Value nr_str{2};
};

}  // namespace print_table_testing
