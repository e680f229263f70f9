// The Nestle export run (NST_EXP) over the demo's documents saved through the sales save: the
// catalogue and the invoice file read back record by record and checked against the goods
// cards, customers and document lines; a failing run keeps the last good pair of files; the
// number forms of the invoice lines and the letter standards of the catalogue.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "documents/dates_period.h"
#include "exchange/nestle/nestle.h"
#include "goods/adddata/item_data.h"
#include "goods/groups/groups.h"
#include "platform/core/memfile.h"
#include "platform/core/numfmt.h"
#include "platform/fs/paths.h"
#include "platform/suite/nip.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "tests/exchange/edi/export_fixture.h"
#include "tests/support/partner_file.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace term = platform::term;
namespace stdfs = std::filesystem;
using platform::alltrim;

using Record = std::vector<std::string>;

// The records of a partner file: each line ended by CR LF, fields separated by ";".
std::vector<Record> records(const std::string& text) {
    std::vector<Record> out;
    for (const std::string& line : zel_test::crlf_lines(text))
        out.push_back(zel_test::split_fields(line, ';'));
    return out;
}

// The goods of the Nestle group, their Nestle codes.
const std::map<std::string, std::string> kNestleGoods = {
    {"T000001", "NST0001"}, {"T000003", "NST0003"}, {"T000009", "NST0009"}};

class NestleExport : public export_test::ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        for (const char* t : {"GRUPY", "MATGRUPY", "MATERDOD", "JM", "WALUTY"})
            if (!db::areas().find(t)) {
                ASSERT_TRUE(db::_open_set(t, "")) << t;
            }
        mv::declare_public("p_query") = Value(0);
        exchange::nestle::nestle_ini();
        mv::assign("nst_fcat", Value(out + "/"));
        mv::assign("nst_grupy", Value("|    7"));
        mv::assign("nst_doki", Value(" Fa  Fk  Kv "));
        mv::assign("nst_kodnst", Value("   1"));
        mv::assign("nst_jmnst", Value("   2"));
        mv::assign("nst_wagnes", Value("   3"));
        mv::assign("nst_podglad", Value(1));
        // The period: the month before the working date's up to the latest document.
        first = platform::bom(platform::add_months(platform::today(), -2));
        Value proposed;
        documents::dziendata1(proposed);
        last = proposed.date();
        mv::assign("nst_datap", Value(first));
        add_group("    7", "Lody Nestle");
        for (const auto& [mat, kod] : kNestleGoods) {
            ASSERT_TRUE(goods::append_membership("    7", platform::padr(mat, 13)));
            const std::string id = card_field(mat, "id_mater");
            ASSERT_TRUE(
                goods::zap_dodana(Value(id), Value(1), Value(kod), Value(2), Value(15), Value(0)));
            ASSERT_TRUE(goods::zap_dodana(Value(id), Value(2), Value("opak.     "), Value(2),
                                          Value(10), Value(0)));
            ASSERT_TRUE(goods::zap_dodana(Value(id), Value(3), Value(6000.0), Value(1), Value(10),
                                          Value(0)));
        }
    }
    void add_group(const std::string& grupa, const std::string& nazwa) {
        db::WorkArea& g = area("grupy");
        db::AreaGuard sel(g.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(g, "przeds", Value("0001"));
        db::put_field(g, "zaklad", Value("1"));
        db::put_field(g, "grupa", Value(grupa));
        db::put_field(g, "nazwa", Value(nazwa));
        db::_db_unlock(0);
    }
    std::string card_field(const std::string& mat, const char* field) {
        db::WorkArea& s = area("stan_mag");
        db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
        s.set_order(2);
        EXPECT_TRUE(
            s.seek(Value(platform::text::_pl("00011"
                                             "11" +
                                             platform::padr(mat, 13)))));
        return db::field_text(s, field);
    }
    // NST_EXP with the period accepted and the report not viewed.
    // The windows the run shows are closed with Enter each. The settings as the test set them
    // are saved first: the run restores them from the file.
    bool run(int windows = 0) {
        EXPECT_TRUE(exchange::nestle::save_settings());
        keys().key(term::K_ENTER).key(term::K_ENTER);
        for (int i = 0; i < windows; ++i) keys().key(term::K_ENTER);
        keys().type("N");
        return exchange::nestle::nst_exp();
    }
    std::string file(const std::string& name) { return read(out + "/" + name); }
    // The lines of the chosen goods of a document in line order: {material, quantity, price,
    // value}.
    struct Line {
        std::string material;
        double ilosc, cena_sp, wartosc_p;
    };
    std::vector<Line> nestle_lines(const std::string& odnosnik) {
        std::vector<Line> l;
        db::WorkArea& p = area("pozycje");
        db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
        p.set_order(1);
        for (p.go_top(); !p.eof(); p.skip(1))
            if (alltrim(db::field_text(p, "odnosnik")) == odnosnik &&
                db::field_text(p, "zaklad") == "1" &&
                kNestleGoods.count(alltrim(db::field_text(p, "material"))))
                l.push_back({alltrim(db::field_text(p, "material")), db::field_num(p, "ilosc"),
                             db::field_num(p, "cena_sp"), db::field_num(p, "wartosc_p")});
        return l;
    }
    platform::Date first, last;
};

}  // namespace

TEST_F(NestleExport, TheRunWritesTheCatalogueAndTheInvoicesOfThePeriodAsTheDocumentsHoldThem) {
    as_return();
    ASSERT_TRUE(run());
    const std::string report = file("nestrap.txt");
    ASSERT_FALSE(report.empty());
    // Every report line is 78 characters and CR LF; the date line ends with today's date.
    ASSERT_EQ(report.size() % 80, 0u);
    for (size_t i = 0; i < report.size(); i += 80) EXPECT_EQ(report.substr(i + 78, 2), "\r\n");
    EXPECT_EQ(platform::rtrim(report.substr(80, 78)),
              platform::padl("Data: " + platform::dtoc(platform::today()), 78));
    EXPECT_NE(report.find(platform::padr("Eksport zakonczony powodzeniem", 78)), std::string::npos)
        << report;

    const std::string branch_nip = "7826133383";
    const auto cat = records(file("katalog.txt"));
    ASSERT_EQ(cat.size(), 2 + kNestleGoods.size());
    EXPECT_EQ(cat.front(), (Record{"CATHDR", branch_nip, platform::dtos(platform::today())}));
    EXPECT_EQ(cat.back(), (Record{"CATCNT", std::to_string(kNestleGoods.size())}));
    for (size_t i = 1; i + 1 < cat.size(); ++i) {
        const Record& r = cat[i];
        ASSERT_EQ(r.size(), 10u);
        EXPECT_EQ(r[0], "PRDDET");
        const std::string mat = r[3];
        ASSERT_TRUE(kNestleGoods.count(mat)) << mat;
        EXPECT_EQ(r[1], alltrim(card_field(mat, "kodpaskowy")));
        EXPECT_EQ(r[2], kNestleGoods.at(mat));
        EXPECT_EQ(r[4],
                  exchange::nestle::polkonwert(alltrim(card_field(mat, "nazwa_mat")), "ISOLATIN"));
        EXPECT_EQ(r[5], "szt.");
        EXPECT_EQ(r[6], "");  // no gram unit: the consumer unit's weight stays empty
        EXPECT_EQ(r[7], "opak.");
        EXPECT_EQ(r[8], "6000");
        EXPECT_EQ(r[9], "12");  // the unit table's converter: 12 pieces in a pack
    }

    // The invoices: the two invoices of kind Fa and the return Fk, each with its Nestle lines.
    const auto fak = records(file("faktury.txt"));
    ASSERT_GE(fak.size(), 2u);
    EXPECT_EQ(fak.front(), (Record{"RPTHDR", branch_nip, platform::dtos(platform::today()),
                                   platform::dtos(first), platform::dtos(last)}));
    struct Expected {
        std::string odnosnik;
        double sign;
    };
    const std::vector<Expected> docs = {{"1", 1}, {"3", 1}, {"5", -1}};
    size_t at = 1;
    db::WorkArea& n = area("naglowek");
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    for (const Expected& d : docs) {
        stand_on(d.odnosnik);
        ASSERT_LT(at, fak.size());
        const Record& h = fak[at++];
        ASSERT_EQ(h.size(), 17u) << d.odnosnik;
        EXPECT_EQ(h[0], "INVHDR");
        ASSERT_TRUE(k.seek(Value("0001" + db::field_text(n, "kontrahent"))));
        EXPECT_EQ(h[1],
                  platform::strtran(platform::suite::daj_nip(db::field_text(k, "nip")), "-", ""));
        EXPECT_EQ(h[2], alltrim(db::field_text(n, "nr_dowodu")));
        // No payer: fields 4 to 8 are the buyer's, as fields 9 to 13.
        const std::string street =
            alltrim(db::field_text(k, "ulica")) + " " + alltrim(db::field_text(k, "nr_d"));
        const Record buyer = {alltrim(db::field_text(k, "kontrahent")),
                              alltrim(db::field_text(k, "nazwa")), street, db::field_text(k, "kod"),
                              alltrim(db::field_text(k, "miasto"))};
        EXPECT_EQ(Record(h.begin() + 3, h.begin() + 8), buyer);
        EXPECT_EQ(Record(h.begin() + 8, h.begin() + 13), buyer);
        EXPECT_EQ(h[13], platform::dtos(db::field_value(n, "data_dok").date()));
        const std::vector<Line> lines = nestle_lines(d.odnosnik);
        ASSERT_FALSE(lines.empty());
        double units = 0, total = 0, file_total = 0;
        for (const Line& l : lines) {
            ASSERT_LT(at, fak.size());
            const Record& r = fak[at++];
            ASSERT_EQ(r.size(), 7u);
            EXPECT_EQ(r[0], "INVDET");
            EXPECT_EQ(r[1], alltrim(card_field(l.material, "kodpaskowy")));
            EXPECT_EQ(r[2], kNestleGoods.at(l.material));
            EXPECT_EQ(platform::read_number(r[3]), d.sign * l.ilosc);
            EXPECT_EQ(r[4], exchange::nestle::price_text(l.cena_sp));
            file_total += platform::read_number(r[5]) + platform::read_number(r[6]) / 100;
            total += d.sign * l.wartosc_p;
            units += d.sign * l.ilosc;
        }
        // The document's values add up in the file as in the document.
        EXPECT_NEAR(file_total, total, 0.001) << d.odnosnik;
        ASSERT_LT(at, fak.size());
        EXPECT_EQ(fak[at++], (Record{"INVCNT", std::to_string(lines.size()),
                                     exchange::nestle::quantity_text(units)}));
    }
    ASSERT_EQ(at + 1, fak.size());
    EXPECT_EQ(fak.back(), (Record{"RPTCNT", std::to_string(docs.size())}));
    // The next period starts the day after this one, in the settings file too; no temporary
    // file stays.
    EXPECT_EQ(mv::value("nst_datap").date().jd, last.jd + 1);
    mv::release_publics("nst_*");
    exchange::nestle::nestle_ini();
    EXPECT_EQ(mv::value("nst_datap").date().jd, last.jd + 1);
    EXPECT_EQ(std::distance(stdfs::directory_iterator(out), stdfs::directory_iterator()), 3);
}

// A goods item that fails its checks stops the catalogue: the report tells why, the run ends
// unsuccessful, the catalogue and the invoice file of the last good run stay whole, and the
// period does not move on.
TEST_F(NestleExport, AFailingCatalogueKeepsTheLastGoodFiles) {
    std::ofstream(out + "/katalog.txt") << "old catalogue\r\n";
    std::ofstream(out + "/faktury.txt") << "old invoices\r\n";
    ASSERT_TRUE(goods::zap_dodana(Value(card_field("T000003", "id_mater")), Value(1), Value(""),
                                  Value(2), Value(15), Value(0)));
    ASSERT_TRUE(run(1));
    EXPECT_EQ(file("katalog.txt"), "old catalogue\r\n");
    EXPECT_EQ(file("faktury.txt"), "old invoices\r\n");
    const std::string report = file("nestrap.txt");
    EXPECT_NE(report.find(platform::padr("Dlugosc kodu EAN Nestle rowna ZERO", 78)),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Eksport zakonczony niepowodzeniem"), std::string::npos);
    // No invoice block after a failed catalogue.
    EXPECT_EQ(report.find("Zapis danych do pliku FAKTURY.TXT"), std::string::npos);
    EXPECT_EQ(mv::value("nst_datap").date(), first);
    EXPECT_EQ(std::distance(stdfs::directory_iterator(out), stdfs::directory_iterator()), 3);
}

// A choice of groups or kinds missing or malformed: the step's report line, the run
// unsuccessful, and neither file written (a whole catalogue is not put out without its
// invoices).
TEST_F(NestleExport, AMissingOrMalformedChoiceWritesNeitherFile) {
    const struct {
        const char* var;
        const char* value;
        const char* report;
    } cases[] = {{"nst_grupy", "", "Nie okreslono grup towarowych Nestle"},
                 {"nst_grupy", "|   7", "Niepoprawny format zmiennej wyboru grup"},
                 {"nst_doki", "", "Nie okreslono dokumentow Nestle"},
                 {"nst_doki", " Fa  F", "Niepoprawny format zmiennej wyboru dokumentow"}};
    for (const auto& c : cases) {
        const Value kept = mv::value(c.var);
        mv::assign(c.var, Value(c.value));
        ASSERT_TRUE(run(1)) << c.report;
        const std::string report = file("nestrap.txt");
        EXPECT_NE(report.find(platform::padr(c.report, 78)), std::string::npos) << report;
        EXPECT_NE(report.find("Eksport zakonczony niepowodzeniem"), std::string::npos) << c.report;
        EXPECT_FALSE(stdfs::exists(out + "/katalog.txt")) << c.report;
        EXPECT_FALSE(stdfs::exists(out + "/faktury.txt")) << c.report;
        EXPECT_EQ(std::distance(stdfs::directory_iterator(out), stdfs::directory_iterator()), 1);
        mv::assign(c.var, kept);
    }
}

// The checks of a goods item in the catalogue, each through the run: the value of T000003's
// data changed, the description the report holds (the run then unsuccessful), or a whole
// catalogue.
TEST_F(NestleExport, TheCatalogueChecksOfAGoodsItem) {
    const std::string id = card_field("T000003", "id_mater");
    const struct {
        int data;  // 2 the Nestle unit, 3 its weight
        Value value;
        int windows;
        const char* report;  // nullptr: the catalogue is whole
    } cases[] = {
        {2, Value("          "), 1, "Niezdefiniowana jednostka Nestle"},
        {2, Value("karton    "), 1, "Niezdefiniowana jednostka Nestle"},
        {3, Value(0.0), 1, "Niezdefiniowana jedn. miary: gram [g]"},
        {3, Value(2.5), 1, "Niecalkowity przelicznik z [opak.] na [g]"},
        {3, Value(10000000.0), 1, "Zbyt duzy przelicznik z [opak.] na [g]"},
        {3, Value(9999999.0), 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report ? c.report : "whole");
        clear_out();
        // The good unit and weight back, then the case's value.
        ASSERT_TRUE(goods::zap_dodana(Value(id), Value(2), Value("opak.     "), Value(2), Value(10),
                                      Value(0)));
        ASSERT_TRUE(
            goods::zap_dodana(Value(id), Value(3), Value(6000.0), Value(1), Value(10), Value(1)));
        ASSERT_TRUE(goods::zap_dodana(Value(id), Value(c.data), c.value, Value(c.data == 2 ? 2 : 1),
                                      Value(10), Value(c.data == 2 ? 0 : 1)));
        mv::assign("nst_datap", Value(first));
        ASSERT_TRUE(run(c.windows)) << c.report;
        const std::string report = file("nestrap.txt");
        if (c.report) {
            EXPECT_NE(report.find(platform::padr(c.report, 78)), std::string::npos) << report;
            EXPECT_NE(report.find("Eksport zakonczony niepowodzeniem"), std::string::npos)
                << c.report;
            EXPECT_FALSE(stdfs::exists(out + "/katalog.txt")) << c.report;
        } else {
            const auto cat = records(file("katalog.txt"));
            ASSERT_EQ(cat.size(), 5u);
            EXPECT_EQ(cat[2][3], "T000003");
            EXPECT_EQ(cat[2][8], "9999999");
        }
    }
}

// The number of consumer units in one Nestle unit taken from a goods' additional data: up to
// five digits it is written, a sixth digit, a negative or a broken number stops the catalogue
// with its description; 0 takes the unit table's converter from the Nestle unit to the card's
// unit (12 pieces in a pack).
TEST_F(NestleExport, TheConsumerUnitsInANestleUnitFromTheGoodsData) {
    const std::string id = card_field("T000003", "id_mater");
    mv::assign("nst_przel", Value("   4"));
    const struct {
        double value;
        const char* written;  // field 10, or nullptr when the catalogue stops
        const char* report;
    } cases[] = {
        {99999, "99999", nullptr},
        {100000, nullptr, "Zbyt duzy przelicznik z [opak.] na [szt.]"},
        {-2, nullptr, "Przelicznik z [opak.] na [szt.] mniejszy od ZERA"},
        {2.5, nullptr, "Niecalkowity przelicznik z [opak.] na [szt.]"},
        {0, "12", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        clear_out();
        ASSERT_TRUE(
            goods::zap_dodana(Value(id), Value(4), Value(c.value), Value(1), Value(10), Value(1)));
        mv::assign("nst_datap", Value(first));
        ASSERT_TRUE(run(c.written ? 0 : 1));
        if (c.written) {
            const auto cat = records(file("katalog.txt"));
            ASSERT_EQ(cat.size(), 5u);
            EXPECT_EQ(cat[2][3], "T000003");
            EXPECT_EQ(cat[2][9], c.written);
        } else {
            const std::string report = file("nestrap.txt");
            EXPECT_NE(report.find(platform::padr(c.report, 78)), std::string::npos) << report;
            EXPECT_NE(report.find("Eksport zakonczony niepowodzeniem"), std::string::npos);
        }
    }
}

// A goods item in two chosen groups is written once, with the group chosen first; a chosen
// group without members (and unknown to the groups) is passed over.
TEST_F(NestleExport, AGoodsItemInTwoChosenGroupsIsWrittenOnce) {
    add_group("    8", "Lody rodzinne");
    ASSERT_TRUE(goods::append_membership("    8", platform::padr("T000009", 13)));
    mv::assign("nst_grupy", Value("|    9|    8|    7"));
    ASSERT_TRUE(run());
    const auto cat = records(file("katalog.txt"));
    ASSERT_EQ(cat.size(), 5u);
    EXPECT_EQ(cat[1][3], "T000009");
    EXPECT_EQ(cat[2][3], "T000001");
    EXPECT_EQ(cat[3][3], "T000003");
    EXPECT_EQ(cat.back(), (Record{"CATCNT", "3"}));
}

// A return without the reference of its primary document is passed over: no block of its own,
// the reason in the report, the other documents written and the run successful.
TEST_F(NestleExport, AReturnWithoutItsPrimaryReferenceIsPassedOver) {
    as_return();
    stand_on("5");
    put("naglowek", "nr_obcego", Value(std::string(15, ' ')));
    ASSERT_TRUE(run(1));
    const auto fak = records(file("faktury.txt"));
    EXPECT_EQ(fak.back(), (Record{"RPTCNT", "2"}));
    size_t headers = 0;
    for (const Record& r : fak) headers += r[0] == "INVHDR";
    EXPECT_EQ(headers, 2u);
    const std::string report = file("nestrap.txt");
    EXPECT_NE(report.find("Brak odnosnika dokumentu pierwotnego"), std::string::npos);
    EXPECT_NE(report.find("Eksport zakonczony powodzeniem"), std::string::npos);
}

// The demo's discount correction (a sales kind of stock meaning 3 and VAT meaning 1): each line
// gives the primary document's line of its number with the sign turned, then the corrected
// line; the values add up to the correction's net, negative as it is.
TEST_F(NestleExport, AValueCorrectionsLinesAddUpToItsNet) {
    ASSERT_TRUE(run());
    const auto fak = records(file("faktury.txt"));
    stand_on("5");
    const std::string nr = alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    const double net = db::field_num(area("naglowek"), "wartosc");
    ASSERT_LT(net, 0);
    size_t at = 0;
    while (at < fak.size() && !(fak[at][0] == "INVHDR" && fak[at][2] == nr)) ++at;
    ASSERT_LT(at, fak.size());
    auto value = [](const Record& r) {
        return platform::read_number(r[5]) + platform::read_number(r[6]) / 100;
    };
    double sum = 0;
    size_t lines = 0;
    for (++at; at < fak.size() && fak[at][0] == "INVDET"; ++at, ++lines) sum += value(fak[at]);
    const std::vector<Line> corrected = nestle_lines("5");
    EXPECT_EQ(lines, 2 * corrected.size());
    double want = 0;
    const std::vector<Line> primary = nestle_lines("1");
    for (const Line& c : corrected)
        for (const Line& o : primary)
            if (o.material == c.material) want += c.wartosc_p - o.wartosc_p;
    ASSERT_LT(want, 0);
    EXPECT_NEAR(sum, want, 0.001);
}

// A correction of which one line changed nothing: the changed line gives the primary
// document's line of its number with the sign turned, then the corrected line; the unchanged
// line gives none.
TEST_F(NestleExport, ACorrectionGivesThePrimaryLineTurnedThenTheCorrectedLine) {
    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    ASSERT_TRUE(p.seek(Value("00011     5    2")));
    put("pozycje", "old_cw", Value(db::field_num(p, "wartosc_p")));
    ASSERT_TRUE(run());
    const auto fak = records(file("faktury.txt"));
    stand_on("5");
    const std::string nr = alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    size_t at = 0;
    while (at < fak.size() && !(fak[at][0] == "INVHDR" && fak[at][2] == nr)) ++at;
    ASSERT_LT(at + 3, fak.size());
    const std::vector<Line> primary = nestle_lines("1"), corrected = nestle_lines("5");
    ASSERT_EQ(primary[0].material, "T000001");
    ASSERT_EQ(corrected[0].material, "T000001");
    auto value = [](const Record& r) {
        return platform::read_number(r[5]) + platform::read_number(r[6]) / 100;
    };
    EXPECT_EQ(platform::read_number(fak[at + 1][3]), -primary[0].ilosc);
    EXPECT_NEAR(value(fak[at + 1]), -primary[0].wartosc_p, 0.001);
    EXPECT_EQ(fak[at + 1][4], exchange::nestle::price_text(primary[0].cena_sp));
    EXPECT_EQ(platform::read_number(fak[at + 2][3]), corrected[0].ilosc);
    EXPECT_NEAR(value(fak[at + 2]), corrected[0].wartosc_p, 0.001);
    EXPECT_EQ(fak[at + 3],
              (Record{"INVCNT", "2",
                      exchange::nestle::quantity_text(corrected[0].ilosc - primary[0].ilosc)}));
}

// A line refused (a quantity too long for its field) ends its document's records: the count
// record counts those written before it, and the next document is written whole.
TEST_F(NestleExport, ARefusedLineEndsItsDocumentAndTheRunGoesOn) {
    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    ASSERT_TRUE(p.seek(Value("00011     3    2")));
    put("pozycje", "ilosc", Value(1234567.125));
    ASSERT_TRUE(run(1));
    const auto fak = records(file("faktury.txt"));
    stand_on("3");
    const std::string nr = alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    size_t at = 0;
    while (at < fak.size() && !(fak[at][0] == "INVHDR" && fak[at][2] == nr)) ++at;
    ASSERT_LT(at + 3, fak.size());
    EXPECT_EQ(fak[at + 1][0], "INVDET");
    EXPECT_EQ(fak[at + 2][0], "INVCNT");
    EXPECT_EQ(fak[at + 2][1], "1");
    EXPECT_EQ(fak[at + 3][0], "INVHDR");
    EXPECT_EQ(fak.back(), (Record{"RPTCNT", "3"}));
    EXPECT_NE(file("nestrap.txt").find("Eksport zakonczony powodzeniem"), std::string::npos);
}

// The partner's fields hold a unit price's whole part in 8 digits and a value's in 10
// characters, its sign counted: a line over either is refused and ends its document, the lines
// before it staying in the document's block.
TEST_F(NestleExport, APriceOrValueWiderThanItsFieldIsRefused) {
    const struct {
        const char* field;
        double amount;
        const char* price;  // field 5 written, nullptr: the line refused
        const char* whole;  // field 6 written
    } cases[] = {{"cena_sp", 12345678.00, "12345678.0", nullptr},
                 {"cena_sp", 123456789.00, nullptr, nullptr},
                 {"wartosc_p", 1234567890.00, nullptr, "1234567890"},
                 {"wartosc_p", -1234567890.00, nullptr, nullptr},
                 {"wartosc_p", 12345678901.00, nullptr, nullptr}};
    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + platform::str(c.amount, 15, 2));
        const bool written = c.price || c.whole;
        clear_out();
        stand_on("3");
        put("naglowek", "od_brutta", Value(false));
        const std::string nr = alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
        ASSERT_TRUE(p.seek(Value("00011     3    2")));
        const double before = db::field_num(p, c.field);
        put("pozycje", c.field, Value(c.amount));
        mv::assign("nst_cenbru", Value(false));
        mv::assign("nst_datap", Value(first));
        ASSERT_TRUE(run(written ? 0 : 1));
        ASSERT_TRUE(p.seek(Value("00011     3    2")));
        put("pozycje", c.field, Value(before));
        const auto fak = records(file("faktury.txt"));
        size_t at = 0;
        while (at < fak.size() && !(fak[at][0] == "INVHDR" && fak[at][2] == nr)) ++at;
        ASSERT_LT(at + 2, fak.size());
        EXPECT_EQ(fak[at + 1][0], "INVDET");
        if (!written) {
            EXPECT_EQ(fak[at + 2], (Record{"INVCNT", "1", fak[at + 1][3]}));
            continue;
        }
        ASSERT_EQ(fak[at + 2][0], "INVDET");
        if (c.price) {
            EXPECT_EQ(fak[at + 2][4], c.price);
        }
        if (c.whole) {
            EXPECT_EQ(fak[at + 2][5], c.whole);
            EXPECT_EQ(fak[at + 2][6], "0");
        }
    }
}

// A document whose lines do not begin with line 1 is not written and not counted, though its
// other lines hold goods of the chosen group.
TEST_F(NestleExport, ADocumentWithoutItsFirstLineIsNotWritten) {
    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    ASSERT_TRUE(p.seek(Value("00011     3    1")));
    put("pozycje", "nr_poz", Value("    9"));
    stand_on("3");
    const std::string nr = alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    ASSERT_FALSE(nestle_lines("3").empty());
    ASSERT_TRUE(run());
    const auto fak = records(file("faktury.txt"));
    for (const Record& r : fak) EXPECT_FALSE(r[0] == "INVHDR" && r[2] == nr) << nr;
    EXPECT_EQ(fak.back(), (Record{"RPTCNT", "2"}));
}

// A header that is not current (not issued in this program, or a work record of a run) is no
// sales document: it is not sent to the partner, and the current ones around it are.
TEST_F(NestleExport, AHeaderThatIsNotCurrentIsNotWritten) {
    stand_on("3");
    put("naglowek", "aktualny", Value(false));
    std::vector<std::string> numbers;
    for (const char* odn : {"1", "3", "5"}) {
        stand_on(odn);
        numbers.push_back(alltrim(db::field_text(area("naglowek"), "nr_dowodu")));
    }
    ASSERT_TRUE(run());
    std::vector<std::string> written;
    const auto fak = records(file("faktury.txt"));
    for (const Record& r : fak)
        if (r[0] == "INVHDR") written.push_back(r[2]);
    EXPECT_EQ(written, (std::vector<std::string>{numbers[0], numbers[2]}));
    EXPECT_EQ(fak.back(), (Record{"RPTCNT", "2"}));
}

// With the customers hidden the header carries the fixed texts, the whole number and the
// buyer's code; a payer named on the header gives fields 4 to 8, a flat number without a house
// number is written after two blanks.
TEST_F(NestleExport, TheInvoiceHeaderWithAPayerAndWithHiddenCustomers) {
    stand_on("3");
    put("naglowek", "platnik", Value("     2"));
    put("naglowek", "data_plat",
        Value(platform::Date{db::field_value(area("naglowek"), "data_dok").date().jd + 14}));
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("0001     2")));
    put("kontrahe", "nr_d", Value(""));
    put("kontrahe", "nr_m", Value("7"));
    const std::string nr = alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    ASSERT_TRUE(run());
    auto header_of = [&](const std::string& nr) {
        for (const Record& r : records(file("faktury.txt")))
            if (r[0] == "INVHDR" && r[2] == nr) return r;
        return Record{};
    };
    const Record h = header_of(nr);
    ASSERT_EQ(h.size(), 17u);
    EXPECT_EQ(h[3], "2");
    EXPECT_EQ(h[5], "ul. Kwiatowa  7");
    EXPECT_EQ(h[8], "1");
    EXPECT_EQ(h[15], "14");
    clear_out();
    mv::assign("nst_kntukr", Value(true));
    mv::assign("nst_datap", Value(first));
    ASSERT_TRUE(run());
    const Record hidden = header_of(nr);
    ASSERT_EQ(hidden.size(), 17u);
    EXPECT_EQ(Record(hidden.begin(), hidden.begin() + 13),
              (Record{"INVHDR", "2222222222", nr, "2", "AAAA", "AAAA", "00-001", "AAAA", "1",
                      "AAAA", "AAAA", "00-001", "AAAA"}));
}

// The unit price of an invoice line on the basis the settings ask for: a document kept gross
// gives the net price when net prices are asked for (12.30 less its 23% VAT share, 2.30, is
// 10.00, written 10.0), a document kept net gives the gross price when gross prices are asked
// for (10.00 and its 23% VAT, 2.30); on the document's own basis the price goes as stored.
TEST_F(NestleExport, TheUnitPriceOnTheBasisTheSettingsAskFor) {
    const struct {
        bool od_brutta, cenbru;
        double cena_sp;
        const char* written;
    } cases[] = {{true, false, 12.30, "10.0"},
                 {false, true, 10.00, "12.30"},
                 {true, true, 12.30, "12.30"},
                 {false, false, 10.00, "10.0"}};
    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        clear_out();
        stand_on("3");
        put("naglowek", "od_brutta", Value(c.od_brutta));
        const std::string nr = alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
        ASSERT_TRUE(p.seek(Value("00011     3    1")));
        put("pozycje", "vat_symbol", Value("S"));
        put("pozycje", "cena_sp", Value(c.cena_sp));
        mv::assign("nst_cenbru", Value(c.cenbru));
        mv::assign("nst_datap", Value(first));
        ASSERT_TRUE(run());
        const auto fak = records(file("faktury.txt"));
        size_t at = 0;
        while (at < fak.size() && !(fak[at][0] == "INVHDR" && fak[at][2] == nr)) ++at;
        ASSERT_LT(at + 1, fak.size());
        ASSERT_EQ(fak[at + 1][0], "INVDET");
        EXPECT_EQ(fak[at + 1][4], c.written);
    }
}

TEST(NestleNumbers, TheFormsOfQuantityPriceAndValue) {
    using namespace exchange::nestle;
    const std::vector<std::pair<double, std::string>> quantities = {
        {12.5, "12.5"}, {12, "12"}, {-3, "-3"}, {0.125, "0.125"}, {1234567.125, "1234567.125"}};
    for (const auto& [q, s] : quantities) EXPECT_EQ(quantity_text(q), s) << q;
    const std::vector<std::pair<double, std::string>> prices = {
        {12.05, "12.5"}, {12.50, "12.50"}, {7, "7.0"}, {1.999, "1.100"}, {12.00, "12.0"}};
    for (const auto& [p, s] : prices) EXPECT_EQ(price_text(p), s) << p;
    const std::vector<std::tuple<double, std::string, std::string>> values = {
        {-0.45, "0", "-45"}, {100, "100", "0"}, {-123.45, "-123", "-45"}, {500.8, "500", "80"}};
    for (const auto& [v, w, c] : values) {
        EXPECT_EQ(value_whole(v), w) << v;
        EXPECT_EQ(value_cents(v), c) << v;
    }
}

// "ś" of the program's letters as each standard writes it (ISO-8859-2 0xB6, Windows-1250 0x9C,
// code page 852 0x98, Mazovia 0x9E, none "s"); a name not listed changes nothing.
TEST(NestleLetters, EachStandardOfTheCatalogue) {
    const std::string own = platform::text::_p("s`");
    ASSERT_EQ(own.size(), 1u);
    const std::vector<std::pair<const char*, std::string>> standards = {{"ISOLATIN", "\xB6"},
                                                                        {"CP1250", "\x9C"},
                                                                        {"LATIN2", "\x98"},
                                                                        {"MAZOVIA", "\x9E"},
                                                                        {"BRAK", "s"}};
    for (const auto& [name, want] : standards)
        EXPECT_EQ(exchange::nestle::polkonwert("Ry" + own + "a;" + own, name),
                  "Ry" + want + "a;" + want)
            << name;
    EXPECT_EQ(exchange::nestle::polkonwert("Ry" + own, "OTHER"), "Ry" + own);
}

// The payment term of the invoice header in days: 14 for a payment date two weeks after the
// document's; none (an empty field, not a number past its two characters) for a document
// without a payment date, whose date field is blank.
TEST_F(NestleExport, ThePaymentTermInDaysOrEmptyWithoutAPaymentDate) {
    stand_on("1");
    const platform::Date d = db::field_value(area("naglowek"), "data_dok").date();
    put("naglowek", "data_plat", Value(platform::Date{d.jd + 14}));
    const std::string nr1 = alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    stand_on("3");
    put("naglowek", "data_plat", Value(platform::Date{}));
    const std::string nr3 = alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    ASSERT_TRUE(run());
    int seen = 0;
    for (const Record& r : records(file("faktury.txt"))) {
        if (r[0] != "INVHDR" || (r[2] != nr1 && r[2] != nr3)) continue;
        ++seen;
        ASSERT_EQ(r.size(), 17u);
        EXPECT_EQ(r[15], r[2] == nr1 ? "14" : "") << r[2];
        EXPECT_EQ(r[16], r[2] == nr1 ? platform::dtos(platform::Date{d.jd + 14}) : "        ")
            << r[2];
    }
    EXPECT_EQ(seen, 2);
}
