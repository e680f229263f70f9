// The PC-Market file of the demo's saved documents, written as the program writes it after a
// save (WYSTAW_PCMDOK with its setting on): the file read back section by section and its
// values checked to the grosz against the document's header and line records; the invoice
// correction's pairs of lines, the letters of the file's standard, a long name kept whole,
// refused documents, a kept existing file and a folder that cannot take the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "exchange/edi/edi_export.h"
#include "exchange/exchange.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/identity.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/print_dev.h"
#include "sales/sales.h"
#include "tests/exchange/edi/export_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace stdfs = std::filesystem;

// A file of sections: each section's name and its name=value lines in order.
struct Section {
    std::string name;
    std::map<std::string, std::string> values;
};
std::vector<Section> parse(const std::string& text) {
    std::vector<Section> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF at " << at;
            break;
        }
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            out.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        const size_t eq = line.find('=');
        if (out.empty() || eq == std::string::npos) {
            ADD_FAILURE() << "not a name=value line: " << line;
            continue;
        }
        out.back().values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

std::vector<const Section*> sections(const std::vector<Section>& f, const std::string& prefix) {
    std::vector<const Section*> out;
    for (const Section& s : f)
        if (s.name.rfind(prefix, 0) == 0) out.push_back(&s);
    return out;
}

double amount(const std::string& v) {
    // A price or value may lead with its price letter.
    const std::string n = (!v.empty() && (v[0] == 'n' || v[0] == 'b')) ? v.substr(1) : v;
    return platform::read_number(n);
}

class PcmExport : public export_test::ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        mv::declare_public("pcm_fcat") = Value(out + "/");
        mv::declare_public("pcm_ifgen") = Value(1);
        mv::declare_public("pcm_konto") = Value(1);
        mv::declare_public("pcm_kontok") = Value(1);
        mv::declare_public("pcm_stpol") = Value(2);
    }
    std::string export_one(const std::string& odnosnik, std::string& name) {
        return ExportTest::export_one(odnosnik, name, exchange::wystaw_pcmdok);
    }
};

}  // namespace

TEST_F(PcmExport, AnInvoiceIsWrittenWithItsLinesAndTotalsToTheGrosz) {
    std::string name;
    const std::string text = export_one("1", name);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(name, "fa1.txt");
    const std::vector<Section> f = parse(text);
    ASSERT_FALSE(f.empty());
    const Section& d = f[0];
    EXPECT_EQ(d.name, "DOKUMENT");
    stand_on("1");
    db::WorkArea& n = area("naglowek");
    EXPECT_EQ(d.values.at("Standard"), "LA");
    EXPECT_EQ(d.values.at("TypDokumentu"), "FW");
    EXPECT_EQ(d.values.at("Numer"), platform::alltrim(db::field_text(n, "nr_dowodu")));
    const std::string ds = platform::dtos(db::field_value(n, "data_dok").date());
    EXPECT_EQ(d.values.at("DataWystawienia"),
              ds.substr(6, 2) + "." + ds.substr(4, 2) + "." + ds.substr(0, 4));
    const std::vector<std::array<double, 3>> lines = lines_of("1");
    const std::vector<const Section*> poz = sections(f, "POZYCJA ");
    ASSERT_EQ(poz.size(), lines.size());
    EXPECT_EQ(sections(f, "POZYCJE")[0]->values.at("Ilosc"), std::to_string(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(poz[i]->name, "POZYCJA " + std::to_string(i + 1));
        EXPECT_DOUBLE_EQ(amount(poz[i]->values.at("Ilosc")), lines[i][0]);
        EXPECT_EQ(poz[i]->values.at("Wartosc"),
                  std::string("n").append(platform::alltrim(platform::str(lines[i][1], 13, 2))));
        EXPECT_EQ(poz[i]->values.at("Cena")[0], 'n');
        EXPECT_FALSE(poz[i]->values.at("Nazwa").empty());
    }
    double net = 0, vat = 0;
    for (const Section* s : sections(f, "VAT ")) {
        net += amount(s->values.at("Netto"));
        vat += amount(s->values.at("Podatek"));
    }
    EXPECT_NEAR(net, db::field_num(n, "wartosc"), 0.001);
    EXPECT_NEAR(vat, db::field_num(n, "kw_podatku"), 0.001);
    EXPECT_EQ(sections(f, "RAZEM")[0]->values.at("Brutto"),
              platform::alltrim(platform::str(
                  db::field_num(n, "wartosc") + db::field_num(n, "kw_podatku"), 13, 2)));
    // The work table of the export is gone.
    EXPECT_FALSE(stdfs::exists(platform::fs::nazwa_procesu() + "x.dbf"));
}

// A customer's return (a kind with stock effect "4"): every quantity and value negated, no
// corrected lines. The demo's discount correction (a value correction, its kind without the
// stock effect): each of its lines is preceded by the corrected line of the same number, whose
// quantity and value are negated while the correction's own are written as stored; the lines
// add up to the correction's net, negative as it is.
TEST_F(PcmExport, ACorrectionIsWrittenByItsKind) {
    as_return();
    std::string name;
    std::vector<Section> f = parse(export_one("5", name));
    ASSERT_FALSE(f.empty()) << "no file";
    EXPECT_EQ(f[0].values.at("TypDokumentu"), "ZD");
    const std::vector<std::array<double, 3>> kor = lines_of("5"), orig = lines_of("1");
    std::vector<const Section*> poz = sections(f, "POZYCJA ");
    ASSERT_EQ(poz.size(), kor.size());
    double returned = 0;
    for (size_t i = 0; i < kor.size(); ++i) {
        EXPECT_DOUBLE_EQ(amount(poz[i]->values.at("Ilosc")), -kor[i][0]);
        EXPECT_NEAR(amount(poz[i]->values.at("Wartosc")), -kor[i][1], 0.001);
        returned += amount(poz[i]->values.at("Wartosc"));
    }
    stand_on("5");
    EXPECT_NEAR(returned, db::field_num(area("naglowek"), "wartosc"), 0.001);
    // The rates of the return: its net and VAT given back, with the sign of its lines.
    double rate_net = 0, rate_vat = 0;
    for (const Section* v : sections(f, "VAT ")) {
        rate_net += amount(v->values.at("Netto"));
        rate_vat += amount(v->values.at("Podatek"));
    }
    EXPECT_NEAR(rate_net, db::field_num(area("naglowek"), "wartosc"), 0.001);
    EXPECT_NEAR(rate_vat, db::field_num(area("naglowek"), "kw_podatku"), 0.001);

    // The value correction as the demo holds it.
    stand_on("5");
    put("naglowek", "dokument", Value("Kv "));
    double net = 0, vat = 0;
    for (size_t i = 0; i < kor.size(); ++i) {
        net += kor[i][1] - orig[i][1];
        vat += kor[i][2] - orig[i][2];
    }
    put("naglowek", "wartosc", Value(platform::e_round(net, 2)));
    put("naglowek", "kw_podatku", Value(platform::e_round(vat, 2)));
    clear_out();
    f = parse(export_one("5", name));
    ASSERT_FALSE(f.empty()) << "no file";
    EXPECT_EQ(f[0].values.at("TypDokumentu"), "KF");
    poz = sections(f, "POZYCJA ");
    ASSERT_EQ(poz.size(), 2 * kor.size());
    EXPECT_EQ(sections(f, "POZYCJE")[0]->values.at("Ilosc"), std::to_string(kor.size()));
    double lines_net = 0;
    for (size_t i = 0; i < kor.size(); ++i) {
        EXPECT_DOUBLE_EQ(amount(poz[2 * i]->values.at("Ilosc")), -orig[i][0]);
        EXPECT_NEAR(amount(poz[2 * i]->values.at("Wartosc")), -orig[i][1], 0.001);
        EXPECT_EQ(poz[2 * i]->values.at("Wartosc").substr(0, 2), "n-");
        EXPECT_DOUBLE_EQ(amount(poz[2 * i + 1]->values.at("Ilosc")), kor[i][0]);
        EXPECT_NEAR(amount(poz[2 * i + 1]->values.at("Wartosc")), kor[i][1], 0.001);
        lines_net +=
            amount(poz[2 * i]->values.at("Wartosc")) + amount(poz[2 * i + 1]->values.at("Wartosc"));
    }
    ASSERT_LT(net, 0);
    EXPECT_NEAR(lines_net, net, 0.001);
}

// The names come in the file's letters; a name longer than the block table's first layout
// (35 characters) reaches the file whole.
TEST_F(PcmExport, NamesComeWholeInTheLettersOfTheFile) {
    stand_on("1");
    const std::string kod = db::field_text(area("naglowek"), "kontrahent");
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value(std::string("0001") + kod)));
    const std::string l2 = platform::text::daj_pol(2), maz = platform::text::daj_pol(1);
    // "Łódź" in Latin 2 (the data's letters) and in Mazovia.
    const std::string town_l2 = std::string{l2[3], l2[14], 'd', l2[16]};
    const std::string nazwa = "Hurtownia " + std::string{l2[3]} + "a" + std::string{l2[15]} +
                              "ka spolka z ograniczona odpowiedzialnoscia";
    ASSERT_GT(nazwa.size(), 35u);
    put("kontrahe", "nazwa", Value(nazwa));
    put("kontrahe", "miasto", Value(town_l2));
    for (int stpol : {2, 1}) {
        clear_out();
        mv::declare_public("pcm_stpol") = Value(stpol);
        std::string name;
        const std::vector<Section> f = parse(export_one("1", name));
        const Section& odb = *sections(f, "ODBIORCA")[0];
        const std::string want = platform::text::_rt(nazwa, l2, stpol == 1 ? maz : l2);
        EXPECT_EQ(odb.values.at("Nazwa"), want) << stpol;
        EXPECT_EQ(odb.values.at("Miasto"), platform::text::_rt(town_l2, l2, stpol == 1 ? maz : l2));
        EXPECT_EQ(f[0].values.at("Standard"), stpol == 1 ? "MA" : "LA");
    }
}

// Documents the format does not take, and a folder that cannot take the file: no file at all
// (nor a temporary one), the work table gone.
TEST_F(PcmExport, RefusedDocumentsAndABadFolderLeaveNoFile) {
    std::string name;
    EXPECT_TRUE(export_one("2", name).empty()) << "a short document was written";
    EXPECT_TRUE(stdfs::is_empty(out));
    stand_on("1");
    const std::string ref = db::field_text(area("naglowek"), "nr_obcego");
    // A correction whose corrected document does not exist.
    stand_on("5");
    put("naglowek", "nr_obcego", Value("999"));
    EXPECT_TRUE(export_one("5", name).empty());
    EXPECT_TRUE(stdfs::is_empty(out));
    mv::declare_public("pcm_fcat") = Value(out + "/none/");
    EXPECT_TRUE(export_one("1", name).empty());
    EXPECT_TRUE(stdfs::is_empty(out));
    EXPECT_FALSE(stdfs::exists(platform::fs::nazwa_procesu() + "x.dbf"));
    (void)ref;
}

// An existing file: "Nie" keeps it as it was, "Tak" replaces it.
TEST_F(PcmExport, AnExistingFileIsReplacedOnlyWhenTheOperatorSaysSo) {
    {
        std::ofstream o(out + "/fa1.txt");
        o << "old";
    }
    std::string name;
    ExportTest::export_one("1", name, exchange::wystaw_pcmdok, "N\r\r");
    EXPECT_EQ(read(out + "/fa1.txt"), "old");
    ExportTest::export_one("1", name, exchange::wystaw_pcmdok, "T\r\r");
    EXPECT_EQ(read(out + "/fa1.txt").rfind("[DOKUMENT]\r\n", 0), 0u);
}

// Own numbers of six digits: each document its own file, named by its kind and whole number;
// an earlier document's file is never the later one's.
TEST_F(PcmExport, EveryDocumentHasAFileOfItsOwn) {
    const std::pair<const char*, const char*> docs[] = {{"1", "100001"}, {"3", "100002"}};
    for (const auto& [odn, numer] : docs) {
        stand_on(odn);
        put("naglowek", "numer", Value(std::string(numer)));
    }
    std::string name;
    for (const auto& [odn, numer] : docs) {
        SCOPED_TRACE(numer);
        ExportTest::export_one(odn, name, exchange::wystaw_pcmdok);
        EXPECT_EQ(platform::term::screen_text().find("Czy zastąpić istniejący plik ?"),
                  std::string::npos);
        EXPECT_TRUE(stdfs::exists(out + "/fa" + numer + ".txt"));
    }
    stand_on("1");
    EXPECT_NE(read(out + "/fa100001.txt")
                  .find(platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"))),
              std::string::npos);
}

// Within one run a name is one document's: a second document of the kind and number of one
// before it (numbers begun anew in a new period) is named by its reference.
TEST(FileBase, ADocumentsOwnBaseWithinARun) {
    EXPECT_EQ(exchange::document_file_base("Fa ", "     7", "    12"), "fa7");
    EXPECT_EQ(exchange::document_file_base("Fa ", "     7", "    12"), "fa7");  // the same one
    EXPECT_EQ(exchange::document_file_base("Fa ", "     7", "    40"), "fa_40");
    EXPECT_EQ(exchange::document_file_base("Fa ", "123456", "    41"), "fa123456");
    EXPECT_EQ(exchange::document_file_base("Fkx", "123456", "    42"), "fkx_42");
}

// The branch's bank: the first filled pair with setting 1, whichever of the six it is (the
// branch keeps one bank name, for its first account).
TEST_F(PcmExport, TheFirstFilledBankOfTheBranchIsWritten) {
    db::WorkArea& z = area("zaklad");
    z.set_order(1);
    ASSERT_TRUE(z.seek(Value("00011")));
    for (const char* f : {"bank", "konto", "konto1", "konto3", "konto4"})
        put("zaklad", f, Value(""));
    put("zaklad", "konto2", Value("11 2222 3333"));
    put("zaklad", "konto5", Value("55 5555 5555"));
    std::string name;
    const std::vector<Section> f = parse(export_one("1", name));
    const Section& w = *sections(f, "WYSTAWCA")[0];
    EXPECT_EQ(w.values.at("Bank"), "");
    EXPECT_EQ(w.values.at("Konto"), "11 2222 3333");
}

TEST(FileBase, NamesAreMadeOfTheAllowedCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"Fa 12/3", "fa_12_3"}, {"FA12345678901", "fa123456"}, {"Wz$@#!&-", "wz$@#!&-"}};
    for (const auto& [in, want] : cases) EXPECT_EQ(exchange::file_base(in), want) << in;
}

TEST(DajNrH, TwoCharactersForEveryNumber) {
    const std::pair<double, const char*> cases[] = {{0, "  "},  {-3, "  "},  {7, " 7"},
                                                    {99, "99"}, {100, "9A"}, {101, "9B"}};
    for (const auto& [n, want] : cases) EXPECT_EQ(exchange::daj_nr_h(n), want) << n;
}

// The export run over two marked documents (an invoice and a return): each its own file, a row
// of the run report each.
TEST_F(PcmExport, ARunOverMarkedDocumentsWritesAFileEach) {
    as_return();
    using platform::term::K_DOWN;
    using platform::term::K_ENTER;
    platform::tk::set_report_folder(dir);
    db::areas().select_area(area("naglowek").number());
    keys().key(platform::term::K_F6).key(' ').key(K_DOWN).key(' ').key(K_ENTER);
    keys()
        .key(platform::term::K_F10)
        .keys({K_DOWN, K_DOWN, K_ENTER})
        .type("raport.txt")
        .key(K_ENTER);
    for (int i = 0; i < 6; ++i) keys().action([] {}).key(platform::term::K_ESC);
    std::string screen;
    try {
        exchange::gendok2xml(Value(2));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << platform::term::screen_text();
    }
    std::vector<std::string> names;
    for (const auto& e : stdfs::directory_iterator(out)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fa1.txt", "fk1.txt"}));
    const std::string report = ExportTest::read(dir + "/raport.txt");
    EXPECT_NE(report.find("Wyeksportowany do pliku: fa1.txt"), std::string::npos) << report;
    EXPECT_NE(report.find("Wyeksportowany do pliku: fk1.txt"), std::string::npos) << report;
}

// The run report of a run as the operator reads it: its frame's top border, column titles and
// separator above the first row, the rows, and the bottom border under the last one (plain
// frame characters, every line 96 wide).
TEST_F(PcmExport, TheRunReportStandsInItsFrame) {
    as_return();
    using platform::term::K_DOWN;
    using platform::term::K_ENTER;
    const Value graf = mv::value("p_graf");
    mv::assign("p_graf", Value(false));
    platform::tk::set_report_folder(dir);
    db::areas().select_area(area("naglowek").number());
    keys().key(platform::term::K_F6).key(' ').key(K_DOWN).key(' ').key(K_ENTER);
    keys()
        .key(platform::term::K_F10)
        .keys({K_DOWN, K_DOWN, K_ENTER})
        .type("raport.txt")
        .key(K_ENTER);
    for (int i = 0; i < 6; ++i) keys().action([] {}).key(platform::term::K_ESC);
    try {
        exchange::gendok2xml(Value(2));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << platform::term::screen_text();
    }
    mv::assign("p_graf", graf);
    const std::string report = ExportTest::read(dir + "/raport.txt");
    std::vector<std::string> lines;
    for (size_t at = 0; at < report.size();) {
        size_t end = report.find("\r\n", at);
        if (end == std::string::npos) end = report.size();
        lines.push_back(report.substr(at, end - at));
        at = end + 2;
    }
    while (!lines.empty() && platform::alltrim(lines.back()).empty()) lines.pop_back();
    const std::string top = "/" + std::string(36, '-') + "-" + std::string(57, '-') + "\\";
    const std::string titles =
        "| " + platform::padc("Dokument", 34) + " | " + platform::padc("Opis", 55) + " |";
    const std::string separator = "|" + std::string(36, '-') + "+" + std::string(57, '-') + "|";
    const std::string bottom = "\\" + std::string(36, '-') + "-" + std::string(57, '-') + "/";
    ASSERT_GE(lines.size(), 6u) << report;
    EXPECT_EQ(lines[0], top) << report;
    EXPECT_EQ(lines[1], titles) << report;
    EXPECT_EQ(lines[2], separator) << report;
    EXPECT_EQ(lines[3].substr(0, 5), "| Fa ") << report;
    EXPECT_EQ(lines.back(), bottom) << report;
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 5), "| Fk ") << report;
}

// The recipient's address as the file's header states it, from its postal code, town, street,
// house and flat numbers: the code with its hyphen ("-" or none leaves it out), the town after a
// blank, the street after a comma, the number text (house number, "/ ", flat number; either
// alone by itself) after a blank. The street record is the street and the number text. The
// ILN is read as a whole number ("0" when there is none) and the payment term is the days from
// the document's date to its payment date, 0 when that is not after it or there is none.
TEST_F(PcmExport, TheRecipientsAddressNumbersAndTermAreWrittenFromItsFields) {
    stand_on("1");
    const std::string kod = db::field_text(area("naglowek"), "kontrahent");
    const platform::Date data_dok = db::field_value(area("naglowek"), "data_dok").date();
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value(std::string("0001") + kod)));
    struct Case {
        const char *kod, *miasto, *ulica, *nr_d, *nr_m, *iln;
        int term;  // days from the document's date to the payment date; 0: no payment date
        const char *adres, *kod_pocztowy, *ulica_file, *iln_file, *term_file;
    };
    const Case cases[] = {
        {"20001", "Lublin", "Dluga", "12", "3", "0012345", 14, "20-001 Lublin, Dluga 12/ 3",
         "20-001", "Dluga 12/ 3", "12345", "14"},
        {"-", "Lublin", "", "", "3", "", -3, "Lublin 3", "", "3", "0", "0"},
        {"", "", "Dluga", "12", "", "5900000000017", 0, "Dluga 12", "", "Dluga 12", "5900000000017",
         "0"},
        {"", "", "", "", "", "  42", 0, "", "", "", "42", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adres);
        clear_out();
        stand_on("1");
        ASSERT_TRUE(k.seek(Value(std::string("0001") + kod)));
        for (const auto& [field, value] :
             std::initializer_list<std::pair<const char*, const char*>>{{"kod", c.kod},
                                                                        {"miasto", c.miasto},
                                                                        {"ulica", c.ulica},
                                                                        {"nr_d", c.nr_d},
                                                                        {"nr_m", c.nr_m},
                                                                        {"iln", c.iln}})
            put("kontrahe", field, Value(std::string(value)));
        stand_on("1");
        put("naglowek", "data_plat",
            c.term == 0 ? Value(platform::Date{}) : Value(platform::Date{data_dok.jd + c.term}));
        std::string name;
        const std::vector<Section> f = parse(export_one("1", name));
        ASSERT_FALSE(f.empty()) << "no file";
        const Section& odb = *sections(f, "ODBIORCA")[0];
        EXPECT_EQ(odb.values.at("Adres"), c.adres);
        EXPECT_EQ(odb.values.at("KodPocztowy"), c.kod_pocztowy);
        EXPECT_EQ(odb.values.at("Miasto"), c.miasto);
        EXPECT_EQ(odb.values.at("Ulica"), c.ulica_file);
        EXPECT_EQ(odb.values.at("NumerILN"), c.iln_file);
        EXPECT_EQ(f[0].values.at("TerminPlatnosci"), c.term_file);
        EXPECT_EQ(f[0].values.at("IndeksCentralny"), "");
    }
}

// The issuer's part is the branch's own, by the same rules.
TEST_F(PcmExport, TheIssuersAddressIsTheBranchs) {
    db::WorkArea& z = area("zaklad");
    z.set_order(1);
    ASSERT_TRUE(z.seek(Value("00011")));
    for (const auto& [field, value] :
         std::initializer_list<std::pair<const char*, const char*>>{{"kod", "00950"},
                                                                    {"miasto", "Warszawa"},
                                                                    {"ulica", "Prosta"},
                                                                    {"nr_d", ""},
                                                                    {"nr_m", "7"},
                                                                    {"iln", "077"},
                                                                    {"tel", "22 123"}})
        put("zaklad", field, Value(std::string(value)));
    std::string name;
    const std::vector<Section> f = parse(export_one("1", name));
    ASSERT_FALSE(f.empty()) << "no file";
    const Section& w = *sections(f, "WYSTAWCA")[0];
    EXPECT_EQ(w.values.at("Adres"), "00-950 Warszawa, Prosta 7");
    EXPECT_EQ(w.values.at("KodPocztowy"), "00-950");
    EXPECT_EQ(w.values.at("Miasto"), "Warszawa");
    EXPECT_EQ(w.values.at("Ulica"), "Prosta 7");
    EXPECT_EQ(w.values.at("NumerILN"), "77");
    EXPECT_EQ(w.values.at("Telefon"), "22 123");
}

// A line block from its goods card and its line: the card's barcode, a classification only when
// the card has one, the exempt rate as "ZW.", the prices after and before discount as stored
// (led by the price letter), the quantity rounded to two decimals.
TEST_F(PcmExport, ALineBlockStatesItsCardAndItsPricesAsStored) {
    db::WorkArea& p = area("pozycje");
    p.set_order(0);
    std::string material;
    double magazyn = 0;
    for (p.go_top(); !p.eof(); p.skip(1))
        if (platform::alltrim(db::field_text(p, "odnosnik")) == "1" &&
            db::field_text(p, "zaklad") == "1" && platform::val(db::field_text(p, "nr_poz")) == 1) {
            material = db::field_text(p, "material");
            magazyn = db::field_num(p, "magazyn");
            put("pozycje", "cena_sp", Value(12.30));
            put("pozycje", "cena_pobon", Value(11.07));
            put("pozycje", "vat_symbol", Value("B"));
            put("pozycje", "ilosc", Value(2.346));
            break;
        }
    ASSERT_FALSE(material.empty());
    db::WorkArea& s = area("stan_mag");
    s.set_order(0);
    int cards = 0;
    for (s.go_top(); !s.eof(); s.skip(1))
        if (db::field_text(s, "material") == material && db::field_num(s, "magazyn") == magazyn) {
            put("stan_mag", "kodpaskowy", Value("5901234123457"));
            put("stan_mag", "sww", Value(""));
            put("stan_mag", "pkwiu", Value("10.71.11"));
            ++cards;
        }
    ASSERT_GT(cards, 0);
    std::string name;
    const std::vector<Section> f = parse(export_one("1", name));
    ASSERT_FALSE(f.empty()) << "no file";
    const Section& l = *sections(f, "POZYCJA ")[0];
    EXPECT_EQ(l.values.at("EAN"), "5901234123457");
    EXPECT_EQ(l.values.count("SWW"), 0u);
    EXPECT_EQ(l.values.at("PKWiU"), "10.71.11");
    EXPECT_EQ(l.values.at("StawkaVAT"), "ZW.");
    EXPECT_EQ(l.values.at("Cena"), "n11.07");
    EXPECT_EQ(l.values.at("CenaPrzedBonifikata"), "n12.30");
    EXPECT_EQ(l.values.at("Ilosc"), "2.35");
}

// A line's value is its net value in a net document, its net value and its VAT in a gross one,
// led by the document's price letter; its prices stay as stored.
TEST_F(PcmExport, AGrossDocumentsLineValueHoldsItsVat) {
    db::WorkArea& p = area("pozycje");
    p.set_order(0);
    bool found = false;
    for (p.go_top(); !p.eof(); p.skip(1))
        if (platform::alltrim(db::field_text(p, "odnosnik")) == "1" &&
            db::field_text(p, "zaklad") == "1" && platform::val(db::field_text(p, "nr_poz")) == 1) {
            put("pozycje", "wartosc_p", Value(100.00));
            put("pozycje", "kw_podatku", Value(23.00));
            put("pozycje", "cena_pobon", Value(12.30));
            found = true;
            break;
        }
    ASSERT_TRUE(found);
    struct Case {
        bool gross;
        const char *value, *price;
    } const cases[] = {{false, "n100.00", "n12.30"}, {true, "b123.00", "b12.30"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        clear_out();
        stand_on("1");
        put("naglowek", "od_brutta", Value(c.gross));
        std::string name;
        const std::vector<Section> f = parse(export_one("1", name));
        ASSERT_FALSE(f.empty()) << "no file";
        const Section& l = *sections(f, "POZYCJA ")[0];
        EXPECT_EQ(l.values.at("Wartosc"), c.value);
        EXPECT_EQ(l.values.at("Cena"), c.price);
    }
}

// A run started without a range or a marked document asks first: over all documents when no
// condition is set, over the chosen ones when one is; "Nie" exports nothing. The question and
// its explanation name the files of the format.
TEST_F(PcmExport, ARunWithoutRangeOrMarksAsksBeforeItStarts) {
    namespace term = platform::term;
    mv::declare_public("xml_fcat") = Value(out + "/");
    struct Case {
        int format;
        bool condition;  // "Symbol dok." = "Fa"
        const char* question;
        const char* explanation;
    } const cases[] = {
        {2, false, "Czy utworzyć pliki typu PC-Market dla wszystkich dokumentów ?",
         "Spowoduje to utworzenie plików PC-Market dla wszystkich dokumentów!"},
        {2, true, "Czy utworzyć pliki typu PC-Market dla wybranych dokumentów ?",
         "Selekcja będzie przeprowadzona dla wszystkich dokumentów!"},
        {6, false, "Czy utworzyćpliki *.XML dla wszystkich dokumentów ?",
         "Spowoduje to utworzenie plików *.XML dla wszystkich dokumentów!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        db::areas().select_area(area("naglowek").number());
        if (c.condition) {
            keys().keys({term::K_ENTER, term::K_ENTER});
            keys().type("Fa");
            keys().key(term::K_ENTER);
        }
        std::string asked;
        keys().key(term::K_F10);
        keys().action([&asked] { asked = term::screen_text(); });
        keys().key('N');
        keys().pause().key(term::K_ESC);
        EXPECT_TRUE(exchange::gendok2xml(Value(c.format)));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(asked.find(c.question), std::string::npos) << asked;
        EXPECT_NE(asked.find(c.explanation), std::string::npos) << asked;
        EXPECT_NE(asked.find("Nie określono zakresu działania generatora"), std::string::npos);
        EXPECT_TRUE(stdfs::is_empty(out));
    }
}

// The menu's XML entry (a format that is no number, or 1) runs the version of the settings:
// "xml_wersja" 2 the format of 2007, any other that of 2011; the generator bears its title.
TEST_F(PcmExport, TheXmlEntryRunsTheVersionOfTheSettings) {
    namespace term = platform::term;
    struct Case {
        Value format;
        double wersja;
        const char* title;
    } const cases[] = {
        {Value("abc"), 2, "Kopiowanie dokumentów do plików XML (od 09.2007)"},
        {Value("abc"), 3, "Kopiowanie dokumentów do plików XML (od 04.2011)"},
        {Value(1), 1, "Kopiowanie dokumentów do plików XML (od 04.2011)"},
        {Value(1), 2, "Kopiowanie dokumentów do plików XML (od 09.2007)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.wersja));
        mv::assign("xml_wersja", Value(c.wersja));
        db::areas().select_area(area("naglowek").number());
        std::string shown;
        keys().action([&shown] { shown = term::screen_text(); });
        keys().key(term::K_ESC);
        EXPECT_TRUE(exchange::gendok2xml(c.format));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(shown.find(c.title), std::string::npos) << shown;
    }
}

// A run whose device choice is left without a device exports nothing: no file, no report.
TEST_F(PcmExport, ARunLeftAtTheDeviceChoiceExportsNothing) {
    namespace term = platform::term;
    platform::tk::set_report_folder(dir);
    db::areas().select_area(area("naglowek").number());
    keys().key(term::K_F6).key(' ').key(term::K_ENTER);  // the first document marked
    std::string shown;
    keys().key(term::K_F10);
    keys().action([&shown] { shown = term::screen_text(); });
    keys().key(term::K_ESC);
    keys().pause().key(term::K_ESC);
    EXPECT_TRUE(exchange::gendok2xml(Value(2)));
    EXPECT_EQ(keys().pending(), 0u);
    // No question first (a document is marked): the device choice.
    EXPECT_EQ(shown.find("Czy utworzyć"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" Drukarka "), std::string::npos) << shown;
    EXPECT_TRUE(stdfs::is_empty(out));
    EXPECT_EQ(mv::num("nUrzadzenie", 0), 0);
}

// The documents a run offers, by format: PC-Market the sales of stock effect 4, or 3 without
// the VAT-correction mark (the demo's invoices and unfactured sales, not its value
// correction); the EDI XML the sales of stock effect 3 or 4 of a kind neither fiscal nor "Sn "
// (the invoices and the value correction).
TEST_F(PcmExport, EachFormatOffersTheDocumentsOfItsKinds) {
    namespace term = platform::term;
    // The demo's document numbers by kind.
    std::map<std::string, std::vector<std::string>> numbers;
    db::WorkArea& n = area("naglowek");
    n.set_order(0);
    for (n.go_top(); !n.eof(); n.skip(1))
        if (db::field_text(n, "zaklad") == "1")
            numbers[db::field_text(n, "dokument")].push_back(
                platform::alltrim(db::field_text(n, "nr_dowodu")));
    ASSERT_EQ(numbers["Fa "].size(), 2u);
    ASSERT_EQ(numbers["Sn "].size(), 2u);
    ASSERT_EQ(numbers["Kv "].size(), 1u);
    struct Case {
        int format;
        std::vector<const char*> listed, left_out;
    } const cases[] = {
        {2, {"Fa ", "Sn "}, {"Kv "}},
        {6, {"Fa ", "Kv "}, {"Sn "}},
        {7, {"Fa ", "Kv "}, {"Sn "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        db::areas().select_area(area("naglowek").number());
        std::string shown;
        keys().key(term::K_F6);
        keys().action([&shown] { shown = term::screen_text(); });
        keys().key(term::K_ESC);
        keys().key(term::K_ESC);
        EXPECT_TRUE(exchange::gendok2xml(Value(c.format)));
        EXPECT_EQ(keys().pending(), 0u);
        for (const char* kind : c.listed)
            for (const std::string& nr : numbers[kind])
                EXPECT_NE(shown.find(nr), std::string::npos) << nr << "\n" << shown;
        for (const char* kind : c.left_out)
            for (const std::string& nr : numbers[kind])
                EXPECT_EQ(shown.find(nr), std::string::npos) << nr << "\n" << shown;
    }
}

// The customer filled to every width its card stores: the buyer's section carries each value
// whole (the file in the data's letters).
TEST_F(PcmExport, TheWidestBuyersValuesAreWrittenWhole) {
    const std::map<std::string, std::string> v = widest_customer("1");
    ASSERT_FALSE(v.empty());
    std::string name;
    const std::vector<Section> f = parse(export_one("1", name));
    ASSERT_FALSE(sections(f, "ODBIORCA").empty());
    const Section& odb = *sections(f, "ODBIORCA")[0];
    auto at = [&odb](const char* k) {
        auto i = odb.values.find(k);
        return i == odb.values.end() ? std::string("(none)") : i->second;
    };
    EXPECT_EQ(at("Nazwa"), v.at("nazwa"));
    EXPECT_EQ(at("Miasto"), v.at("miasto"));
    EXPECT_EQ(at("KodPocztowy"), "00-950");
    EXPECT_EQ(at("Ulica"), v.at("ulica") + " 123456789/ 123456");
    EXPECT_EQ(at("Adres"), "00-950 " + v.at("miasto") + ", " + v.at("ulica") + " 123456789/ 123456");
    EXPECT_EQ(at("Telefon"), v.at("tel"));
    EXPECT_EQ(at("Bank"), v.at("bank"));
    EXPECT_EQ(at("Konto"), v.at("konto"));
    EXPECT_EQ(at("NIP"), "526-025-09-95");
}

// The demo's invoice at 8 % made as wide as its header's fields hold (its first line
// 9 999 999 711.53 net and 799 999 976.92 VAT; 9 999 999 999.99 net, 800 000 000.00 VAT and
// 10 799 999 999.99 gross in all): every amount of the file whole, the line's, the rate's and
// the total's.
TEST_F(PcmExport, AnInvoiceAsWideAsItsHeaderIsWrittenWhole) {
    db::WorkArea& p = area("pozycje");
    p.set_order(0);
    int changed = 0;
    for (p.go_top(); !p.eof(); p.skip(1))
        if (platform::alltrim(db::field_text(p, "odnosnik")) == "3" &&
            platform::alltrim(db::field_text(p, "nr_poz")) == "1") {
            put("pozycje", "wartosc_p", Value(9999999711.53));
            put("pozycje", "kw_podatku", Value(799999976.92));
            ++changed;
        }
    ASSERT_EQ(changed, 1);
    stand_on("3");
    put("naglowek", "wartosc", Value(9999999999.99));
    put("naglowek", "kw_podatku", Value(800000000.00));
    std::string name;
    const std::string text = export_one("3", name);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('*'), std::string::npos) << text;
    const std::vector<Section> f = parse(text);
    const std::vector<const Section*> poz = sections(f, "POZYCJA ");
    ASSERT_EQ(poz.size(), 2u) << text;
    EXPECT_EQ(poz[0]->values.at("Wartosc"), "n9999999711.53");
    const std::vector<const Section*> vat = sections(f, "VAT ");
    ASSERT_EQ(vat.size(), 1u) << text;
    EXPECT_EQ(vat[0]->values.at("Netto"), "9999999999.99");
    EXPECT_EQ(vat[0]->values.at("Podatek"), "800000000.00");
    EXPECT_EQ(sections(f, "RAZEM")[0]->values.at("Brutto"), "10799999999.99") << text;
}
