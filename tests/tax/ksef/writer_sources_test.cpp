// Where the e-invoice takes what its lines, its advance invoices and its triangular mark say:
// the goods name as the name setting asks (its full name's line breaks made blanks), the GTU
// mark in two digits, the document's procedure marks without those the schema has elsewhere;
// the earlier documents of an advance chain each followed by its corrections; the mark of the
// simplified triangular procedure from the document's VAT register entry before the header's
// own. Each file is checked against the official schema.
#include <string>
#include <vector>

#include "platform/core/numfmt.h"
#include "platform/db/locks.h"
#include "platform/suite/customers/customers.h"
#include "platform/term/backend.h"
#include "platform/term/keys.h"
#include "platform/xml/xml.h"
#include "tests/support/other_station.h"
#include "tests/tax/ksef/ksef_fixture.h"
#include "tests/support/wide_values.h"
#include "platform/text/codepage.h"

using namespace ksef_test;
using platform::Value;
namespace xml = platform::xml;

namespace {

Item sale(double net) {
    Item i;
    i.net = net;
    i.vat = net * 0.23;
    i.cena_sp = net;
    return i;
}

TEST_F(KsefTest, ALineTakesItsGoodsNameGtuAndProcedureAsTheSettingsAndMarksSay) {
    platform::db::WorkArea& s = area("stan_mag");
    // The goods card of the document's lines.
    auto card = [&] {
        for (s.go_top(); !s.eof(); s.skip(1))
            if (platform::db::field_text(s, "filt") == "11" &&
                platform::db::field_text(s, "material") == material &&
                platform::db::field_num(s, "magazyn") == magazyn)
                return true;
        return false;
    };
    ASSERT_TRUE(card());
    const std::string nazwa = platform::alltrim(platform::db::field_text(s, "nazwa_mat"));
    ASSERT_FALSE(nazwa.empty());
    const struct {
        const char* ref;
        int sp_ks_naz;
        const char* opis;
        const char* gtu;
        const char* oz_sw_mpp;
        std::string p7;
        const char* gtu_element;  // "" none
        const char* procedura;    // "" none
    } cases[] = {
        {"   901", 0, "Pelna\r\nnazwa", "5", "TP|I_42|", nazwa, "GTU_05", "I_42 "},
        {"   902", 1, "Pelna\r\nnazwa", "12", "TP|", "Pelna nazwa", "GTU_12", ""},
        {"   903", 2, "Pelna\r\nnazwa", "", "", nazwa + ", Pelna nazwa", "", ""},
        {"   904", 1, "", "", "B_SPV|", nazwa, "", "B_SPV "},
        {"   905", 2, "", "", "TT_WNT|MR_T|MR_UZ|I_63|", nazwa, "", "I_63 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        platform::memvar::declare_public("sp_ks_naz") = Value(c.sp_ks_naz);
        ASSERT_TRUE(card());
        set(s, {{"opis", Value(std::string(c.opis))}, {"oz_tow_gtu", Value(c.gtu)}});
        document(c.ref, "Fa ", std::string("FV ") + c.ref, {sale(100), sale(50)},
                 {{"oz_sw_mpp", Value(c.oz_sw_mpp)}});
        auto doc = written(c.ref);
        ASSERT_TRUE(doc);
        auto lines = doc->root().child("Fa").children("FaWiersz");
        ASSERT_EQ(lines.size(), 2u);
        for (auto& l : lines) {
            EXPECT_EQ(l.child_text("P_7").value_or(""), c.p7);
            EXPECT_EQ(l.child_text("GTU").value_or(""), c.gtu_element);
            EXPECT_EQ(l.child_text("Procedura").value_or(""), c.procedura);
        }
    }
}

// A chain: the first advance invoice, its correction, the second advance invoice (sent, with
// its KSeF number), and the settlement that closes the chain. Each document names the ones
// before it in the chain, each followed by its corrections.
TEST_F(KsefTest, AnAdvanceChainNamesItsEarlierDocumentsWithTheirCorrections) {
    const std::string ksef = "5265877635-20250305-0100001AF629-AF";
    document("   870", "Fa ", "FZ 1/2025", {sale(100)},
             {{"odn_poprz", Value("    -1")}, {"odn_nast", Value("   871")}});
    set_kind("Kv ", {{"vat", Value("1")}});
    document("   872", "Kv ", "KFZ 1/2025", {sale(90)},
             {{"uwagi", Value("Zmiana ceny")}, {"nr_obcego", Value(platform::padl("   870", 15))}});
    document("   871", "Fa ", "FZ 2/2025", {sale(100)},
             {{"odn_poprz", Value("   870")},
              {"odn_nast", Value("   873")},
              {"nr_ksef", Value(ksef)}});
    document("   873", "Fa ", "FV 3/2025", {sale(300)},
             {{"odn_poprz", Value("   871")}, {"odn_nast", Value("ZAMK")}});
    struct Named {
        std::string numer, nr_ksef;  // NrFaZaliczkowej (with NrKSeFZN), or NrKSeFFaZaliczkowej
    };
    const struct {
        const char* ref;
        const char* rodzaj;
        std::vector<Named> named;
    } cases[] = {
        {"   870", "ZAL", {}},
        {"   871", "ZAL", {{"FZ 1/2025", ""}, {"KFZ 1/2025", ""}}},
        {"   873", "ROZ", {{"FZ 1/2025", ""}, {"KFZ 1/2025", ""}, {"", ksef}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        auto doc = written(c.ref);
        ASSERT_TRUE(doc);
        xml::Node fa = doc->root().child("Fa");
        EXPECT_EQ(fa.child_text("RodzajFaktury").value_or(""), c.rodzaj);
        std::vector<Named> named;
        for (auto& z : fa.children("FakturaZaliczkowa")) {
            const bool no_ksef = z.child_text("NrKSeFZN").value_or("") == "1";
            named.push_back({z.child_text("NrFaZaliczkowej").value_or(""),
                             z.child_text("NrKSeFFaZaliczkowej").value_or("")});
            EXPECT_EQ(no_ksef, named.back().nr_ksef.empty());
        }
        EXPECT_EQ(named.size(), c.named.size());
        for (size_t i = 0; i < named.size() && i < c.named.size(); ++i) {
            EXPECT_EQ(named[i].numer, c.named[i].numer) << i;
            EXPECT_EQ(named[i].nr_ksef, c.named[i].nr_ksef) << i;
        }
    }
}

// The simplified triangular procedure: the document's VAT register entry decides (its str3 of
// 2 marks it); without an entry the header's own mark does.
TEST_F(KsefTest, TheTriangularMarkComesFromTheRegisterEntryBeforeTheHeader) {
    open_extra("VAT");
    const struct {
        const char* ref;
        int str3;  // -1: no register entry
        bool trojstr2;
        const char* p23;
    } cases[] = {
        {"   901", 2, false, "1"},
        {"   902", 0, true, "2"},
        {"   903", -1, true, "1"},
        {"   904", -1, false, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        if (c.str3 >= 0)
            add("vat", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(c.ref)},
                        {"str3", Value(c.str3)}});
        document(c.ref, "Fa ", std::string("FV ") + c.ref, {sale(100)},
                 {{"trojstr2", Value(c.trojstr2)}});
        auto doc = written(c.ref);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->root().child_text("Fa/Adnotacje/P_23").value_or(""), c.p23);
    }
}

// A self-invoiced purchase: the supplier sells and the own enterprise buys. An enterprise whose
// tax number carries an EU country's prefix is the buyer by its EU code and VAT number.
TEST_F(KsefTest, TheOwnEnterpriseBuyingOnASelfInvoiceKeepsItsEuVatNumber) {
    platform::db::WorkArea& p = area("przeds");
    p.set_order(1);
    ASSERT_TRUE(p.seek(Value("0001")));
    set(p, {{"nip", Value("DE 123456789")}});
    set_kind("Fa ", {{"oper_kier", Value("z")}});
    document("   900", "Fa ", "FS 1/2025", {sale(100)}, {{"samofaktur", Value(true)}});
    auto doc = written("   900");
    ASSERT_TRUE(doc);
    xml::Node id = doc->root().child("Podmiot2").child("DaneIdentyfikacyjne");
    EXPECT_EQ(id.child_text("KodUE").value_or(""), "DE");
    EXPECT_EQ(id.child_text("NrVatUE").value_or(""), "123456789");
    EXPECT_FALSE(id.child_text("BrakID"));
    EXPECT_FALSE(id.child_text("NIP"));
    EXPECT_EQ(doc->root().child_text("Podmiot2/Adres/KodKraju").value_or(""), "DE");
}

// The country prefix is taken off the front of the number only, in whatever letters it was
// typed: the number keeps the same letters further on (a French number whose key is "FR") and a
// prefix typed in small letters does not stay in it.
TEST_F(KsefTest, AnEuVatNumberLosesOnlyItsLeadingPrefix) {
    const struct {
        const char* typed;
        const char* kod;
        const char* numer;
    } cases[] = {{"FRFR123456789", "FR", "FR123456789"},
                 {"de 123456789", "DE", "123456789"},
                 {"IE 1234567IE", "IE", "1234567IE"}};
    set_kind("Fa ", {{"oper_kier", Value("z")}});
    int ref = 900;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        platform::db::WorkArea& p = area("przeds");
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value("0001")));
        set(p, {{"nip", Value(c.typed)}});
        const std::string odn = platform::padl(std::to_string(ref++), 6);
        document(odn, "Fa ", "FS " + odn, {sale(100)}, {{"samofaktur", Value(true)}});
        auto doc = written(odn);
        ASSERT_TRUE(doc);
        xml::Node id = doc->root().child("Podmiot2").child("DaneIdentyfikacyjne");
        EXPECT_EQ(id.child_text("KodUE").value_or(""), c.kod);
        EXPECT_EQ(id.child_text("NrVatUE").value_or(""), c.numer);
    }
}

}  // namespace

namespace {

// A correction of an invoice whose header lost its date and number (only its KSeF number and
// delivery date left): both gaps are said, one after the other, and no file is made.
TEST_F(KsefTest, ACorrectedInvoiceWithoutDateAndNumberSaysBoth) {
    set_kind("Fk ", {{"magazyn", Value("4")}});
    document("   899", "Fa ", "", {sale(100)},
             {{"nr_ksef", Value("5265877635-20250305-0100001AF629-AF")},
              {"data_dok", Value(platform::Date())},
              {"data_dost", Value(platform::make_date(2025, 3, 3))}});
    document("   900", "Fk ", "FK 1/2025", {sale(40)},
             {{"uwagi", Value("Zwrot towaru")},
              {"nr_obcego", Value(platform::padl("   899", 15))}});
    std::vector<std::string> said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    for (int i = 0; i < 2; ++i)
        keys.action([&] { said.push_back(platform::term::screen_text()); })
            .key(platform::term::K_ENTER);
    EXPECT_FALSE(tax::ksef_rap_fa("   900"));
    EXPECT_EQ(keys.pending(), 0u);
    ASSERT_EQ(said.size(), 2u) << (said.empty() ? "" : said[0]);
    EXPECT_NE(said[0].find("Brak daty wystawienia dokumentu korygowanego."), std::string::npos)
        << said[0];
    EXPECT_NE(said[1].find("Brak numeru dokumentu korygowanego."), std::string::npos) << said[1];
    EXPECT_EQ(plik_ksef("   900"), "");
}

}  // namespace

namespace {

// The goods card of a line: with one card per purchase price (sp_ceny) the card at the line's
// price, else any card of the goods in its warehouse; with price history the one card at price
// 0, and a line whose goods have no such card gets no file.
TEST_F(KsefTest, ALinesGoodsCardIsSoughtAsTheStockRegisterKeepsIt) {
    platform::db::WorkArea& s = area("stan_mag");
    bool found = false;
    for (s.go_top(); !s.eof() && !found; s.skip(1))
        found = platform::db::field_text(s, "filt") == "11" &&
                platform::db::field_text(s, "material") == material &&
                platform::db::field_num(s, "magazyn") == magazyn;
    ASSERT_TRUE(found);
    s.skip(-1);
    set(s, {{"cena", Value(5, 13, 2)}});
    // One card per price: no card at the line's price 0, the card at 5 serves.
    platform::memvar::declare_public("sp_ceny") = Value(true);
    document("   901", "Fa ", "FV 1/2025", {sale(100)});
    auto doc = written("   901");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root().child("Fa").children("FaWiersz").size(), 1u);
    // Price history: the card must stand at price 0.
    platform::memvar::declare_public("sp_ceny") = Value(false);
    document("   902", "Fa ", "FV 2/2025", {sale(100)});
    std::string said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([&] { said += platform::term::screen_text(); }).key(platform::term::K_ENTER);
    EXPECT_FALSE(tax::ksef_rap_fa("   902"));
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_NE(said.find("Brak towaru w magazynie."), std::string::npos) << said;
    EXPECT_EQ(plik_ksef("   902"), "");
}

}  // namespace

namespace {

// A correction without lines is told so before its correction data are gathered: a purchase
// correction whose corrected invoice was not self-invoiced says only that it has no lines.
TEST_F(KsefTest, ACorrectionWithoutLinesIsToldSoBeforeItsCorrectionData) {
    set_kind("Fk ", {{"magazyn", Value("4")}, {"oper_kier", Value("z")}});
    document("   899", "Fa ", "FS 1/2025", {sale(100)});
    tax::ksef::KorParam kp;
    kp.seller = true;
    document("   900", "Fk ", "FK 1/2025", {},
             {{"uwagi", Value("Zwrot towaru")},
              {"samofaktur", Value(true)},
              {"kor_param", Value(tax::ksef::compose_kor_param(kp))},
              {"nr_obcego", Value(platform::padl("   899", 15))}});
    std::vector<std::string> said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    for (int i = 0; i < 2; ++i)
        keys.action([&] { said.push_back(platform::term::screen_text()); })
            .key(platform::term::K_ENTER);
    EXPECT_FALSE(tax::ksef_rap_fa("   900"));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("FK 1/2025 z dnia"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("- brak pozycji dokumentu."), std::string::npos) << said[0];
    EXPECT_EQ(plik_ksef("   900"), "");
}

}  // namespace

namespace {

// The buyer's address in one line: the postal code kept as five digits gets its hyphen (one
// kept with it, as an imported supplier's is, stays as it is), the town, the street after
// "ul.", the house and flat numbers, the post office when it is not the town. A buyer without a
// town is taken with what there is; a payer without one stops the file.
TEST_F(KsefTest, TheBuyersAddressLineIsBuiltFromItsParts) {
    const struct {
        const char* ref;
        const char *kod, *miasto, *ulica, *nr_d, *nr_m, *poczta;
        const char* line;  // "<none>": no Adres
    } cases[] = {
        {"   901", "00950", "Lublin", "Polna", "5", "3", "Lublin", "00-950 Lublin, ul. Polna 5/3"},
        {"   902", "00950", "Lublin", "Polna", "5", "3", "Swidnik",
         "00-950 Lublin, ul. Polna 5/3, Poczta: Swidnik"},
        {"   903", "00950", "Lublin", "Polna", "5", "", "LUBLIN", "00-950 Lublin, ul. Polna 5"},
        {"   904", "00-950", "Lublin", "", "12", "4", "", "00-950 Lublin 12/4"},
        {"   905", "", "Lublin", "Polna", "", "4", "", "Lublin, ul. Polna"},
        {"   906", "00950", "", "Polna", "5", "", "", "00-950"},
        {"   907", "", "", "Polna", "5", "", "", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        set_customer("1", {{"kod", Value(c.kod)},
                           {"miasto", Value(c.miasto)},
                           {"ulica", Value(c.ulica)},
                           {"nr_d", Value(c.nr_d)},
                           {"nr_m", Value(c.nr_m)},
                           {"poczta", Value(c.poczta)}});
        document(c.ref, "Fa ", std::string("FV ") + c.ref, {sale(100)});
        auto doc = written(c.ref);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->root().child_text("Podmiot2/Adres/AdresL1").value_or("<none>"), c.line);
    }
    // The same customer without a town as the payer.
    document("   908", "Fa ", "FV 908", {sale(100)},
             {{"platnik", Value(platform::padl("1", 6))}, {"rola_plat", Value(6)}});
    std::string said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([&] { said += platform::term::screen_text(); }).key(platform::term::K_ENTER);
    EXPECT_FALSE(tax::ksef_rap_fa("   908"));
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_NE(said.find(". Brak miejscowo\xc5\x9b" "ci!"), std::string::npos) << said;
    EXPECT_EQ(plik_ksef("   908"), "");
}

}  // namespace

namespace {

// Another station holds the header: the file stays saved, the header unmarked, and the run
// says so naming its KS<hhmmss>.INI name of the branch's e-invoice folder.
TEST_F(KsefTest, AHeaderHeldByAnotherStationLeavesTheFileUnmarkedAndSaysSo) {
    document("   900", "Fa ", "FV 1/2025", {sale(100)});
    platform::db::WorkArea& n = area("naglowek");
    n.set_order(3);
    ASSERT_TRUE(n.seek(Value("00011   900")));
    const uint32_t rec = n.recno();
    const std::string path = n.table().path();
    zel_test::StationHolding other([path, rec] {
        platform::db::areas().close_all();
        const int a = platform::db::areas().open(path, "held", {}, 0, true);
        return platform::db::areas().area(a)->table().lock_record(rec);
    });
    ASSERT_TRUE(other.held());
    const platform::db::LockPolicy before = platform::db::lock_policy();
    platform::db::set_lock_policy(
        {std::chrono::milliseconds(100), std::chrono::milliseconds(25), {}});
    std::string said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([&] { said += platform::term::screen_text(); }).key(platform::term::K_ENTER);
    tax::ksef_rap_fa("   900");
    platform::db::set_lock_policy(before);
    EXPECT_EQ(keys.pending(), 0u);
    const size_t at = said.find("Plik KS");
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.substr(at + 13, 27), ".INI nie zosta\xc5\x82 utworzony.") << said;
    EXPECT_NE(said.find("Informacja o jego utworzeniu nie zosta\xc5\x82" "a zapisana do bazy."),
              std::string::npos)
        << said;
    EXPECT_EQ(plik_ksef("   900"), "");
    bool saved = false;
    for (const auto& e : std::filesystem::directory_iterator(
             platform::fs::map_path(platform::suite::przeds_path() + "KSEF_XML\\Eksport")))
        saved = saved || e.path().filename().string().find("_900_") != std::string::npos;
    EXPECT_TRUE(saved);
}

}  // namespace

namespace {

// The buyer as on the corrected invoice is its identification and address only: a
// correspondence postal code without its town in the customer's data of that time does not
// stop the correction's file.
TEST_F(KsefTest, TheCorrectedBuyerIsItsIdentificationAndAddressOnly) {
    open_extra("ARCHDANE");
    // The customer's data valid until 3 March 2025 had a correspondence postal code alone.
    platform::db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("0001" + platform::padl("1", 6))));
    Value now, before;
    {
        platform::db::AreaGuard g(k.number());
        now = platform::db::read_rekord();
        before = platform::db::read_rekord();
        for (Value& item : before.arr()) {
            const std::string name = platform::upper_ascii(item.at(1).as_str());
            if (name == "KORKOD") item.arr()[1] = Value("00950");
            if (name == "KORMIASTO") item.arr()[1] = Value("");
        }
        ASSERT_TRUE(platform::db::_rec_lock());
        ASSERT_TRUE(platform::suite::customers::zmiany2bazy(now, "KONTRAHE",
                                                             "0001" + platform::padl("1", 6),
                                                             before));
        platform::db::_db_unlock(0);
    }
    platform::db::WorkArea& a = area("archdane");
    a.go_bottom();
    set(a, {{"data_do", Value(platform::make_date(2025, 3, 3))}});
    document("   899", "Fa ", "FV 1/2025", {sale(100)},
             {{"data_kontr", Value(platform::make_date(2025, 3, 1))}});
    tax::ksef::KorParam kp;
    kp.buyer = true;
    set_kind("Kv ", {{"vat", Value("1")}});
    document("   900", "Kv ", "KV 1/2025", {sale(90)},
             {{"uwagi", Value("Zmiana ceny")},
              {"kor_param", Value(tax::ksef::compose_kor_param(kp))},
              {"nr_obcego", Value(platform::padl("   899", 15))}});
    auto doc = written("   900");
    ASSERT_TRUE(doc);
    xml::Node p2k = doc->root().child("Fa").child("Podmiot2K");
    EXPECT_FALSE(p2k.child_text("DaneIdentyfikacyjne/Nazwa").value_or("").empty());
    EXPECT_FALSE(p2k.child("AdresKoresp").child_text("AdresL1"));
}

}  // namespace

namespace {

// The schema check on request: asked naming the file; answered no, the file is marked unchecked.
TEST_F(KsefTest, TheSchemaCheckOnRequestAsksNamingTheFile) {
    platform::memvar::declare_public("ksf_sprxsd") = Value(1);
    // A buyer's tax number the schema would refuse: unchecked, the file is marked all the same.
    set_customer("1", {{"nip", Value("12-34")}});
    document("   900", "Fa ", "FV 1/2025", {sale(100)});
    std::string asked;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([&] { asked = platform::term::screen_text(); }).key('N');
    EXPECT_TRUE(tax::ksef_rap_fa("   900"));
    EXPECT_EQ(keys.pending(), 0u);
    const std::string name = plik_ksef("   900");
    ASSERT_FALSE(name.empty());
    EXPECT_NE(asked.find("Sprawdzi\xc4\x87 poprawno\xc5\x9b\xc4\x87 pliku XML?"), std::string::npos)
        << asked;
    EXPECT_NE(asked.find("Plik: " + name), std::string::npos) << asked;
}

}  // namespace

namespace {

// The buyer filled to every width its card stores, the goods name of its card's 40 letters and
// a number of the document's 50 characters: the file carries each whole.
TEST_F(KsefTest, TheWidestBuyerGoodsNameAndNumberAreWrittenWhole) {
    platform::db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("0001" + platform::padl("1", 6))));
    const std::map<std::string, std::string> v = zel_test::fill_widest_customer(k);
    set(k, {{"nazwapelna", Value("")}});
    platform::db::WorkArea& s = area("stan_mag");
    bool card = false;
    for (s.go_top(); !s.eof() && !card; s.skip(1))
        card = platform::db::field_text(s, "filt") == "11" &&
               platform::db::field_text(s, "material") == material &&
               platform::db::field_num(s, "magazyn") == magazyn;
    ASSERT_TRUE(card);
    s.skip(-1);
    const std::string goods = zel_test::polish_letters(40);
    set(s, {{"nazwa_mat", Value(goods)}});
    const std::string nr = "FV/" + std::string(44, '7') + "/25";
    ASSERT_EQ(nr.size(), 50u);
    document("   930", "Fa ", nr, {sale(100)});
    auto doc = written("   930");
    ASSERT_TRUE(doc);
    auto u = [](const std::string& t) { return platform::text::std2utf8(platform::alltrim(t)); };
    const platform::xml::Node root = doc->root();
    EXPECT_EQ(root.child_text("Fa/P_2").value_or(""), nr);
    EXPECT_EQ(root.child_text("Podmiot2/DaneIdentyfikacyjne/Nazwa").value_or(""), u(v.at("nazwa")));
    EXPECT_EQ(root.child_text("Podmiot2/DaneIdentyfikacyjne/NIP").value_or(""), "5260250995");
    EXPECT_EQ(root.child_text("Podmiot2/Adres/AdresL1").value_or(""),
              "00-950 " + u(v.at("miasto")) + ", ul. " + u(v.at("ulica")) +
                  " 123456789/123456, Poczta: " + u(v.at("poczta")));
    auto lines = root.child("Fa").children("FaWiersz");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].child_text("P_7").value_or(""), u(goods));
}

}  // namespace
