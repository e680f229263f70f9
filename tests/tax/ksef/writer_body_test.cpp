// Parts of the e-invoice body beyond the lines and totals: the correction parameters (their
// stored layout, the screen that edits them, driven by keys on the virtual console, and what
// the writer makes of them), the order of an advance invoice, the transaction conditions and
// the packaging settlement, each file checked against the official schema.
#include <cmath>

#include "platform/core/memfile.h"
#include "platform/core/numfmt.h"
#include "platform/term/backend.h"
#include "platform/term/keys.h"
#include "platform/xml/xml.h"
#include "tests/tax/ksef/ksef_fixture.h"
#include "tests/tax/tax_fixture.h"

using namespace ksef_test;
using platform::Value;
namespace xml = platform::xml;

namespace {

std::string spaces(size_t n) {
    return std::string(n, ' ');
}

// The run of a document that gets no file: false, and what its message window said.
std::string refused(const std::string& ref) {
    std::string said;
    platform::term::clear_keyboard();
    static_cast<platform::term::VirtualBackend&>(platform::term::backend())
        .action([&] { said = platform::term::screen_text(); })
        .key(platform::term::K_ENTER);
    EXPECT_FALSE(tax::ksef_rap_fa(ref));
    return said;
}

// An order line's net unit price, net value and VAT.
std::vector<std::string> order_amounts(const xml::Node& l) {
    return {l.child_text("P_9AZ").value_or(""), l.child_text("P_11NettoZ").value_or(""),
            l.child_text("P_11VatZ").value_or("")};
}

TEST(KsefCorrectionParams, LayoutBothWays) {
    using tax::ksef::KorParam;
    KorParam p;
    p.typ = 4;
    p.nr = "FV 12/2024";
    p.seller = true;
    p.kwzal = 1234.5;
    p.walkor = 4.3;
    const std::string s = tax::ksef::compose_kor_param(p);
    EXPECT_EQ(s, "3" + platform::padr("FV 12/2024", 50) + "1" + spaces(2) + spaces(8) + "1234.50" +
                     spaces(2) + "4.3000" + spaces(23));
    // Nothing given: 100 spaces (zeros are stored as spaces).
    EXPECT_EQ(tax::ksef::compose_kor_param(KorParam{}), spaces(100));
    struct Case {
        std::string stored;
        int typ;
        bool seller, buyer, payer;
        double kwzal, walkor;
        std::string code, nr;
    } cases[] = {
        {s, 4, true, false, false, 1234.5, 4.3, "3", "FV 12/2024"},
        {"", 1, false, false, false, 0, 0, "", ""},
        // a stray type opens as not given
        {"x" + spaces(52) + "1", 1, false, false, true, 0, 0, "", ""},
        {"1" + spaces(53) + platform::padl("-100.00", 15), 2, false, false, false, -100, 0, "1",
         ""},
        // the buyer's data corrected alone
        {"2" + platform::padr("FV 7", 50) + " 1", 3, false, true, false, 0, 0, "2", "FV 7"},
    };
    for (const Case& c : cases) {
        const KorParam d = tax::ksef::decode_kor_param(c.stored);
        EXPECT_EQ(d.typ, c.typ) << c.stored;
        EXPECT_EQ(d.seller, c.seller) << c.stored;
        EXPECT_EQ(d.buyer, c.buyer) << c.stored;
        EXPECT_EQ(platform::alltrim(d.nr), c.nr) << c.stored;
        EXPECT_EQ(d.payer, c.payer) << c.stored;
        EXPECT_DOUBLE_EQ(d.kwzal, c.kwzal) << c.stored;
        EXPECT_DOUBLE_EQ(d.walkor, c.walkor) << c.stored;
        EXPECT_EQ(tax::ksef::typ_korekty(c.stored), c.code) << c.stored;
    }
}

// Esc answered yes keeps the string (padded); Ctrl+W saves what the screen shows: the payer
// flag, which no field shows, stays, and a stray type is saved as not given.
TEST_F(KsefTest, CorrectionScreenKeepsOrSavesTheString) {
    Value v("x" + spaces(52) + "1");
    std::string asked;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.key(platform::term::K_ESC).action([&] { asked = platform::term::screen_text(); }).key('T');
    tax::ed_kor_par(v);
    EXPECT_EQ(v.str(), "x" + spaces(52) + "1" + spaces(46));
    EXPECT_NE(asked.find("Chcesz opu\xc5\x9b"
                         "ci\xc4\x87 edycj\xc4\x99 parametr\xc3\xb3w bez ich "
                         "zapami\xc4\x99tania?"),
              std::string::npos)
        << asked;

    platform::term::clear_keyboard();
    platform::term::push_key(platform::term::K_CTRL_W);
    platform::term::push_key(platform::term::K_ENTER);
    tax::ed_kor_par(v);
    EXPECT_EQ(v.str(), spaces(53) + "1" + spaces(46));

    // The type moved twice to the right, the number typed, the seller flag switched, saved.
    v = Value("");
    platform::term::clear_keyboard();
    for (int k : {platform::term::K_RIGHT, platform::term::K_RIGHT, platform::term::K_DOWN})
        platform::term::push_key(k);
    for (char c : std::string("FV 12/2024")) platform::term::push_key(c);
    for (int k :
         {platform::term::K_DOWN, int(' '), platform::term::K_CTRL_W, platform::term::K_ENTER})
        platform::term::push_key(k);
    tax::ed_kor_par(v);
    EXPECT_EQ(v.str(), "2" + platform::padr("FV 12/2024", 50) + "1" + spaces(48));
}

// A sales correction with every parameter: the type, the right number, the seller's and the
// buyer's data as on the corrected invoice, the amount paid before and its rate; P_6 is the
// corrected invoice's delivery date. The file validates.
TEST_F(KsefTest, CorrectionParametersReachTheFile) {
    tax::ksef::KorParam p;
    p.typ = 2;
    p.nr = "Fa 18/03/2025";
    p.seller = p.buyer = true;
    p.kwzal = -100;
    p.walkor = 4.3;
    Item sold;
    sold.symbol = "S";
    sold.ilosc = 1;
    sold.net = 100;
    sold.vat = 23;
    sold.cena_sp = 100;
    document("   899", "Fa ", "18/03/2025", {sold},
             {{"data_dost", Value(platform::make_date(2025, 3, 2))}});
    Item back = sold;
    back.net = 40;
    back.vat = 9.2;
    back.cena_sp = 40;
    document("   900", "Fk ", "2/03/2025", {back},
             {{"uwagi", Value("Zwrot towaru")},
              {"nr_obcego", Value(platform::padl("   899", 15))},
              {"kor_param", Value(tax::ksef::compose_kor_param(p))}});
    auto doc = written("   900");
    ASSERT_TRUE(doc);
    xml::Node root = doc->root();
    auto text = [&](const char* p) { return root.child_text(p).value_or("<none>"); };
    EXPECT_EQ(text("Fa/TypKorekty"), "1");
    EXPECT_EQ(text("Fa/NrFaKorygowany"), "Fa 18/03/2025");
    EXPECT_EQ(text("Fa/Podmiot1K/DaneIdentyfikacyjne/NIP"),
              text("Podmiot1/DaneIdentyfikacyjne/NIP"));
    EXPECT_EQ(text("Fa/Podmiot1K/DaneIdentyfikacyjne/Nazwa"),
              text("Podmiot1/DaneIdentyfikacyjne/Nazwa"));
    EXPECT_EQ(text("Fa/Podmiot1K/Adres/AdresL1"), text("Podmiot1/Adres/AdresL1"));
    EXPECT_EQ(text("Fa/Podmiot2K/DaneIdentyfikacyjne/NIP"),
              text("Podmiot2/DaneIdentyfikacyjne/NIP"));
    EXPECT_EQ(text("Fa/Podmiot2K/DaneIdentyfikacyjne/Nazwa"),
              text("Podmiot2/DaneIdentyfikacyjne/Nazwa"));
    EXPECT_NEAR(platform::read_number(text("Fa/P_15ZK").c_str()), -100, 0.001);
    EXPECT_NEAR(platform::read_number(text("Fa/KursWalutyZK").c_str()), 4.3, 1e-9);
    EXPECT_EQ(text("Fa/P_6"), "2025-03-02");
    EXPECT_EQ(text("Fa/DaneFaKorygowanej/NrKSeFN"), "1");
}

}  // namespace

namespace {

// The order of an advance-invoice chain: named in the first line of the chain's first
// document's description, written with its gross value and its lines, each with its net unit
// price (a gross-priced line's price without its VAT share: 123.00 at 23 % is 100.00 net) and
// its net value (2 x 100.00 = 200.00, not the unit price); the settlement invoice writes the
// same. A net-priced order of 10 x 100.00 gives 100.00 and 1000.00.
TEST_F(KsefTest, AdvanceInvoiceCarriesItsOrder) {
    Item a;
    a.ilosc = 2;
    a.cena_sp = 123;
    a.net = 200;
    a.vat = 46;
    Item b = a;
    b.symbol = "T";
    b.ilosc = 1;
    b.net = 50;
    b.vat = 4;
    document("   897", "Zm ", "ZM 1/03/2025", {a, b}, {{"od_brutta", Value(true)}});
    {
        platform::db::WorkArea& p = area("pozycje");
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value("00011   897")));
        set(p, {{"cena_pobon", Value(123.0, 13, 2)}});
    }
    const std::string opis = "Zm  " + platform::padr("ZM 1/03/2025", 50) + " 05-03-2025";
    Item adv;
    adv.net = 100;
    adv.vat = 23;
    adv.cena_sp = 100;
    document(
        "   898", "Fz ", "FZ 1/03/2025", {adv},
        {{"odn_poprz", Value("    -1")}, {"odn_nast", Value("   900")}, {"opis", Value(opis)}});
    document("   900", "Fa ", "FV 9/03/2025", {a},
             {{"odn_poprz", Value("   898")}, {"odn_nast", Value("ZAMK")}});
    for (const char* ref : {"   898", "   900"}) {
        SCOPED_TRACE(ref);
        auto doc = written(ref);
        ASSERT_TRUE(doc);
        xml::Node order = doc->root().child("Fa").child("Zamowienie");
        EXPECT_EQ(order.child_text("WartoscZamowienia").value_or(""), "300.00");
        auto lines = order.children("ZamowienieWiersz");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].child_text("NrWierszaZam").value_or(""), "1");
        EXPECT_EQ(lines[0].child_text("P_8BZ").value_or(""), "2.00000");
        EXPECT_EQ(order_amounts(lines[0]), (std::vector<std::string>{"100.00", "200.00", "46.00"}));
        EXPECT_EQ(lines[0].child_text("P_12Z").value_or(""), "23");
        // 123 - 123 x 8/108
        EXPECT_EQ(order_amounts(lines[1]), (std::vector<std::string>{"113.89", "50.00", "4.00"}));
        EXPECT_EQ(lines[1].child_text("P_12Z").value_or(""), "8");
    }
    {
        Item net;
        net.ilosc = 10;
        net.cena_sp = 100;
        net.net = 1000;
        net.vat = 230;
        document("   895", "Zm ", "ZM 2/03/2025", {net});
        Item adv2;
        adv2.net = 100;
        adv2.vat = 23;
        adv2.cena_sp = 100;
        document("   896", "Fz ", "FZ 2/03/2025", {adv2},
                 {{"odn_poprz", Value("    -1")},
                  {"odn_nast", Value("   999")},
                  {"opis", Value("Zm  " + platform::padr("ZM 2/03/2025", 50) + " 05-03-2025")}});
        auto doc = written("   896");
        ASSERT_TRUE(doc);
        xml::Node order = doc->root().child("Fa").child("Zamowienie");
        EXPECT_EQ(order.child_text("WartoscZamowienia").value_or(""), "1230.00");
        auto lines = order.children("ZamowienieWiersz");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(order_amounts(lines[0]),
                  (std::vector<std::string>{"100.00", "1000.00", "230.00"}));
    }
    // A description naming a kind that is no order: no file.
    {
        platform::db::WorkArea& n = area("naglowek");
        n.set_order(3);
        ASSERT_TRUE(n.seek(Value("00011   898")));
        set(n, {{"opis", Value("Fa  " + platform::padr("ZM 1/03/2025", 50) + " 05-03-2025")},
                {"plik_ksef", Value("")}});
    }
    EXPECT_FALSE(tax::ksef_rap_fa("   898"));
    EXPECT_EQ(plik_ksef("   898"), "");
}

}  // namespace

namespace {

// The transaction conditions come from the document's additional fields (header columns F1,
// F2 ... defined in the enterprise's faktury file) that the e-invoice settings name.
TEST_F(KsefTest, TransactionConditionsFromTheAdditionalFields) {
    // NAGLOWEK with three additional fields: a date, a contract number and a free one.
    platform::db::_close_set("NAGLOWEK");
    const std::string where = platform::fs::map_path(platform::db::table_folder("NAGLOWEK"));
    for (const char* f : {"NAGLOWEK.dbf", "NAGLOWEK.cdx", "NAGLOWEK.fpt"})
        std::filesystem::remove(platform::fs::find_in_folder(where, f).empty()
                                    ? where + "/" + f
                                    : platform::fs::find_in_folder(where, f));
    platform::suite::TableSchema schema = *platform::suite::find_schema("NAGLOWEK");
    schema.fields.push_back({"F1", 'D', 8, 0});
    schema.fields.push_back({"F2", 'C', 20, 0});
    schema.fields.push_back({"F7", 'C', 20, 0});
    platform::suite::create_table(where, schema);
    ASSERT_TRUE(platform::db::_open_set("NAGLOWEK", ""));
    // The format file and the settings, saved as the programs save them.
    auto write = [](const std::string& file, std::vector<std::pair<std::string, Value>> vars) {
        ASSERT_TRUE(platform::update_memfile(platform::fs::map_path(file), [&](auto& all) {
            for (auto& v : vars) all.push_back(v);
        }));
    };
    write(platform::suite::przeds_path() + "faktury.xpf", {{"FX_ILOSC", Value(3)},
                                                           {"FX_HASH1", Value(1)},
                                                           {"FX_N1", Value("Data umowy")},
                                                           {"FX_HASH2", Value(2)},
                                                           {"FX_N2", Value("Nr umowy")},
                                                           {"FX_HASH3", Value(7)},
                                                           {"FX_N3", Value("Uwagi dodatkowe")}});
    const std::string ksf = platform::suite::settings_file("KSF", "0001", "1");
    std::filesystem::create_directories(
        std::filesystem::path(platform::fs::map_path(ksf)).parent_path());
    auto settings = [&](const char* dumowy, const char* nrumowy, const char* dzam = "brak",
                        const char* nrzam = "brak") {
        std::filesystem::remove(platform::fs::map_path(ksf));
        write(ksf, {{"KSF_DUMOWY", Value(dumowy)},
                    {"KSF_NRUMOWY", Value(nrumowy)},
                    {"KSF_DZAM", Value(dzam)},
                    {"KSF_NRZAM", Value(nrzam)},
                    {"KSF_NRPART", Value("brak")},
                    {"KSF_WARUM", Value("")}});
    };
    int next = 900;
    auto conditions = [&](std::initializer_list<std::pair<const char*, Value>> fields) {
        const std::string ref = platform::padl(std::to_string(next++), 6);
        Item i;
        i.net = 10;
        i.vat = 2.3;
        i.cena_sp = 10;
        document(ref, "Fa ", "22/03/2025", {i}, fields);
        auto doc = written(ref);
        std::map<std::string, std::string> out;
        if (!doc) return out;
        xml::Node fa = doc->root().child("Fa");
        if (!fa.child("WarunkiTransakcji")) return out;
        out["node"] = "1";
        for (const char* p : {"Umowy/DataUmowy", "Umowy/NrUmowy", "Zamowienia/DataZamowienia",
                              "Zamowienia/NrZamowienia"})
            if (auto t = fa.child("WarunkiTransakcji").child_text(p)) out[p] = *t;
        return out;
    };
    using Map = std::map<std::string, std::string>;
    settings("   1", "   2");
    EXPECT_EQ(conditions({{"f1", Value(platform::make_date(2024, 3, 12))},
                          {"f2", Value("UM/7/2024 & <a>")}}),
              (Map{{"node", "1"},
                   {"Umowy/DataUmowy", "2024-03-12"},
                   {"Umowy/NrUmowy", "UM/7/2024 & <a>"}}));
    // An empty date: the number alone.
    EXPECT_EQ(conditions({{"f2", Value("UM/8")}}), (Map{{"node", "1"}, {"Umowy/NrUmowy", "UM/8"}}));
    // Only a field no setting names holds a value: the element stands empty.
    EXPECT_EQ(conditions({{"f7", Value("cokolwiek")}}), (Map{{"node", "1"}}));
    // Every field empty (a blank date, blank texts): the document has no conditions and no
    // element.
    EXPECT_EQ(conditions({}), Map{});
    // The same fields named as the order's date and number: the order, and no contract.
    settings("brak", "brak", "1", "2");
    EXPECT_EQ(conditions({{"f1", Value(platform::make_date(2024, 3, 12))}, {"f2", Value("ZAM/5")}}),
              (Map{{"node", "1"},
                   {"Zamowienia/DataZamowienia", "2024-03-12"},
                   {"Zamowienia/NrZamowienia", "ZAM/5"}}));
    // Every setting "brak" (or empty): no element, whatever the fields hold.
    settings("brak", "");
    EXPECT_EQ(conditions({{"f2", Value("UM/9")}}), Map{});
}

}  // namespace

namespace {

// Packaging given out and taken back (item number 0) settled in Rozliczenie as the setting
// sp_ks_opak asks, the other way round on a kind that takes stock back; a net-priced document
// shows the gross unit price in the reason.
TEST_F(KsefTest, PackagingSettlementAsTheSettingAsks) {
    const std::string name =
        platform::alltrim(platform::db::field_text(area("stan_mag"), "nazwa_mat"));
    int next = 900;
    struct Pack {
        double il, net, vat;
        bool kauc;
    };
    // A kind that takes stock back ("Fk ") corrects the invoice "   899".
    Item sold;
    sold.net = 100;
    sold.vat = 23;
    sold.cena_sp = 100;
    document("   899", "Fa ", "P/899", {sold});
    auto invoice = [&](double mode, const char* kind, const std::string& material, double net = 100,
                       std::vector<Pack> packs = {}) {
        platform::memvar::assign("sp_ks_opak", Value(mode));
        const std::string ref = platform::padl(std::to_string(next++), 6);
        Item i;
        i.net = net;
        i.vat = net * 0.23;
        i.cena_sp = std::fabs(net);
        // A return's goods are stored positive and its totals negative, as the save leaves it.
        if (std::string(kind) == "Fk ")
            document(ref, kind, "P/" + ref, {i},
                     {{"uwagi", Value("Zwrot")},
                      {"nr_obcego", Value(platform::padl("   899", 15))},
                      {"wartosc", money(-i.net)},
                      {"kw_podatku", money(-i.vat)}});
        else
            document(
                ref, kind, "P/" + ref, {i},
                {{"uwagi", Value("Zwrot")}, {"nr_obcego", Value(platform::padl("   899", 15))}});
        if (packs.empty())
            packs = {Pack{10, 10, 2.3, false}, Pack{-4, -4, -0.92, false}, Pack{2, 20, 4.6, true}};
        for (const Pack& p : packs)
            add("pozycje", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"odnosnik", Value(ref)},
                            {"nr_poz", Value("    0")},
                            {"material", Value(material)},
                            {"magazyn", Value(magazyn, 3, 0)},
                            {"grupa", Value("o")},
                            {"dok_kauc", Value(p.kauc)},
                            {"il_analit", Value(p.il, 13, 5)},
                            {"cena_sp", Value(p.kauc ? 10.0 : 1.0, 13, 2)},
                            {"wartosc_p", Value(p.net, 15, 2)},
                            {"kw_podatku", Value(p.vat, 15, 2)},
                            {"vat_symbol", Value("S")}});
        return ref;
    };
    struct Row {
        std::string kwota, powod;
        bool operator==(const Row&) const = default;
    };
    struct Seen {
        std::vector<Row> obc, odl;
        std::string suma_obc, suma_odl, do_zaplaty, do_rozliczenia;
        bool present = false;
    };
    auto settled = [&](const std::string& ref) {
        Seen out;
        auto doc = written(ref);
        if (!doc) return out;
        xml::Node r = doc->root().child("Fa").child("Rozliczenie");
        if (!r) return out;
        out.present = true;
        for (auto& n : r.children("Obciazenia"))
            out.obc.push_back(
                {n.child_text("Kwota").value_or(""), n.child_text("Powod").value_or("")});
        for (auto& n : r.children("Odliczenia"))
            out.odl.push_back(
                {n.child_text("Kwota").value_or(""), n.child_text("Powod").value_or("")});
        out.suma_obc = r.child_text("SumaObciazen").value_or("");
        out.suma_odl = r.child_text("SumaOdliczen").value_or("");
        out.do_zaplaty = r.child_text("DoZaplaty").value_or("");
        out.do_rozliczenia = r.child_text("DoRozliczenia").value_or("");
        return out;
    };
    const std::string utf_name = tax::ksef::konwstd2utf(name);
    const Row ten{"12.30", utf_name + " (10.000 * 1.23)"};
    const Row four{"4.92", utf_name + " (4.000 * 1.23)"};
    const Row deposit{"24.60", utf_name + " (2.000 * 12.30)"};
    // All packaging.
    Seen s = settled(invoice(0, "Fa ", material));
    EXPECT_EQ(s.obc, (std::vector<Row>{ten, deposit}));
    EXPECT_EQ(s.odl, (std::vector<Row>{four}));
    EXPECT_EQ(s.suma_obc, "36.90");
    EXPECT_EQ(s.suma_odl, "4.92");
    EXPECT_EQ(s.do_zaplaty, "154.98");  // 123 + 36.90 - 4.92
    // Not deposit packaging / deposit packaging only / none.
    s = settled(invoice(1, "Fa ", material));
    EXPECT_EQ(s.obc, (std::vector<Row>{ten}));
    EXPECT_EQ(s.odl, (std::vector<Row>{four}));
    s = settled(invoice(2, "Fa ", material));
    EXPECT_EQ(s.obc, (std::vector<Row>{deposit}));
    EXPECT_TRUE(s.odl.empty());
    EXPECT_EQ(s.suma_odl, "");
    EXPECT_FALSE(settled(invoice(3, "Fa ", material)).present);
    // Deductions beyond the total and the charges leave a negative amount to settle.
    s = settled(invoice(0, "Fa ", material, 1, {Pack{-4, -4, -0.92, false}}));
    EXPECT_TRUE(s.obc.empty());
    EXPECT_EQ(s.suma_obc, "");
    EXPECT_EQ(s.suma_odl, "4.92");
    EXPECT_EQ(s.do_zaplaty, "");
    EXPECT_EQ(s.do_rozliczenia, "3.69");  // owed: 4.92 - 1.23
    // A balance of nothing is neither to pay nor to settle.
    s = settled(invoice(0, "Fa ", material, 4, {Pack{-4, -4, -0.92, false}}));
    EXPECT_EQ(s.suma_odl, "4.92");
    EXPECT_EQ(s.do_zaplaty, "");  // 4.92 - 4.92
    EXPECT_EQ(s.do_rozliczenia, "");
    // A correction taking stock back deducts the packaging taken back with the goods and
    // charges what it gives out; the buyer is owed the goods given back and the deductions,
    // less the charges (its amount due, stored negative, plus charges less deductions).
    set_kind("Fk ", {{"magazyn", Value("4")}});
    s = settled(invoice(0, "Fk ", material, 100));
    EXPECT_EQ(s.obc, (std::vector<Row>{four}));
    EXPECT_EQ(s.odl, (std::vector<Row>{ten, deposit}));
    EXPECT_EQ(s.suma_obc, "4.92");
    EXPECT_EQ(s.suma_odl, "36.90");
    EXPECT_EQ(s.do_zaplaty, "");
    EXPECT_EQ(s.do_rozliczenia, "154.98");  // 123 + 36.90 - 4.92
    // A return of 123.00 with 12.30 of crates taken back: the buyer is owed both.
    s = settled(invoice(0, "Fk ", material, 100, {Pack{10, 10, 2.3, false}}));
    EXPECT_EQ(s.odl, (std::vector<Row>{ten}));
    EXPECT_EQ(s.do_zaplaty, "");
    EXPECT_EQ(s.do_rozliczenia, "135.30");
    // Crates given out on a return worth more than the goods given back: the buyer pays.
    s = settled(invoice(0, "Fk ", material, 10, {Pack{-20, -20, -4.6, false}}));
    EXPECT_EQ(s.suma_obc, "24.60");
    EXPECT_EQ(s.do_zaplaty, "12.30");  // -12.30 + 24.60
    EXPECT_EQ(s.do_rozliczenia, "");
    // A packaging card missing from the warehouse: no file.
    EXPECT_FALSE(tax::ksef_rap_fa(invoice(0, "Fa ", "BRAK-OPAK")));
}

}  // namespace

namespace {

// A currency invoice settles its packaging, kept in złoty, in its own currency, at the
// document's rate: a 12.30 zł crate on an invoice of 123.00 EUR at 4.30 is 2.86 EUR, to pay
// 125.86 EUR. Without a rate record the rate is the document's złoty gross against its euro
// gross (528.90 / 123.00); a document with neither a rate record nor złoty amounts gets no file.
TEST_F(KsefTest, PackagingOfACurrencyInvoiceIsSettledInItsCurrency) {
    euro_rate("EUR043", 4.3);
    platform::memvar::assign("sp_ks_opak", Value(0));
    const std::string name = tax::ksef::konwstd2utf(
        platform::alltrim(platform::db::field_text(area("stan_mag"), "nazwa_mat")));
    struct Case {
        const char* ref;
        const char* id_kurs;
        double pln_net, pln_vat;
        bool made;
    } cases[] = {
        {"   900", "EUR043", 430, 98.9, true},
        {"   901", "", 430, 98.9, true},
        {"   902", "", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        Item i;
        i.cena_sp = c.pln_net;
        i.net = c.pln_net;
        i.vat = c.pln_vat;
        i.wcena = 100;
        i.wnet = 100;
        i.wvat = 23;
        euro_document(c.ref, "Fa ", std::string("FV ") + c.ref, {i}, c.id_kurs);
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(c.ref)},
                        {"nr_poz", Value("    0")},
                        {"material", Value(material)},
                        {"magazyn", Value(magazyn, 3, 0)},
                        {"grupa", Value("o")},
                        {"il_analit", Value(10.0, 13, 5)},
                        {"cena_sp", Value(1.0, 13, 2)},
                        {"wartosc_p", Value(10.0, 15, 2)},
                        {"kw_podatku", Value(2.3, 15, 2)},
                        {"vat_symbol", Value("S")}});
        if (!c.made) {
            const std::string said = refused(c.ref);
            EXPECT_NE(said.find("nie ma kursu waluty"), std::string::npos) << said;
            EXPECT_EQ(plik_ksef(c.ref), "");
            continue;
        }
        auto doc = written(c.ref);
        ASSERT_TRUE(doc);
        xml::Node r = doc->root().child("Fa").child("Rozliczenie");
        EXPECT_EQ(r.child("Obciazenia").child_text("Kwota").value_or(""), "2.86");
        EXPECT_EQ(r.child("Obciazenia").child_text("Powod").value_or(""),
                  name + " (10.000 * 0.29)");  // 1.23 zł / 4.30
        EXPECT_EQ(r.child_text("SumaObciazen").value_or(""), "2.86");
        EXPECT_EQ(r.child_text("DoZaplaty").value_or(""), "125.86");
    }
}

// Each packaging amount of a currency invoice is turned to the grosz before it is summed: three
// crates of 1.23 zł at 4.30 are 0.29 EUR each, 0.87 EUR together (0.86 if the sum were rounded
// once), to pay 123.87 EUR.
TEST_F(KsefTest, EachPackagingAmountOfACurrencyInvoiceIsRoundedToTheGrosz) {
    euro_rate("EUR043", 4.3);
    platform::memvar::assign("sp_ks_opak", Value(0));
    const Item i{.cena_sp = 430, .net = 430, .vat = 98.9, .wnet = 100, .wvat = 23, .wcena = 100};
    euro_document("   905", "Fa ", "FV    905", {i}, "EUR043");
    for (int k = 0; k < 3; ++k)
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("   905")},
                        {"nr_poz", Value("    0")},
                        {"material", Value(material)},
                        {"magazyn", Value(magazyn, 3, 0)},
                        {"grupa", Value("o")},
                        {"il_analit", Value(1.0, 13, 5)},
                        {"cena_sp", Value(1.0, 13, 2)},
                        {"wartosc_p", Value(1.0, 15, 2)},
                        {"kw_podatku", Value(0.23, 15, 2)},
                        {"vat_symbol", Value("S")}});
    auto doc = written("   905");
    ASSERT_TRUE(doc);
    xml::Node r = doc->root().child("Fa").child("Rozliczenie");
    std::vector<std::string> amounts;
    for (auto& n : r.children("Obciazenia")) amounts.push_back(n.child_text("Kwota").value_or(""));
    EXPECT_EQ(amounts, (std::vector<std::string>{"0.29", "0.29", "0.29"}));
    EXPECT_EQ(r.child_text("SumaObciazen").value_or(""), "0.87");
    EXPECT_EQ(r.child_text("DoZaplaty").value_or(""), "123.87");
}

// A euro invoice's totals are in euro and its VAT also in złoty: at the rate of its rate record
// (23.00 EUR at 4.30 = 98.90), or without a record the VAT of its lines in złoty (96.60, as
// the document was turned when it was saved), never its euro VAT. An advance invoice's totals
// are in euro too (its structure scaled to its euro gross, not its złoty one), and so is its
// order when the order is in euro; an order in złoty behind a euro invoice, or a euro invoice
// with neither a rate record nor złoty amounts, gets no file.
TEST_F(KsefTest, AEuroInvoicesAmountsAreInEuroAndItsVatAlsoInZloty) {
    euro_rate("EUR043", 4.3);
    auto euro = [](double pln_net, double pln_vat) {
        Item i;
        i.ilosc = 2;
        i.cena_sp = pln_net / 2;
        i.net = pln_net;
        i.vat = pln_vat;
        i.wcena = 50;
        i.wnet = 100;
        i.wvat = 23;
        return i;
    };
    const auto order_opis = [](const char* nr) {
        return Value("Zm  " + platform::padr(nr, 50) + " 05-03-2025");
    };
    document("   880", "Zm ", "ZM 1/EUR", {euro(430, 98.9)}, {{"waluta", Value("EUR")}});
    document("   881", "Zm ", "ZM 2/PLN", {euro(430, 98.9)});
    struct Case {
        const char* ref;
        const char* id_kurs;
        double pln_net, pln_vat;
        const char* order;      // the advance invoice's order, "" an ordinary invoice
        const char* p14_1w;     // "" no file
        const char* said = "";  // what the message of no file says
    } cases[] = {
        {"   900", "EUR043", 420, 96.6, "", "98.90"},
        {"   901", "", 420, 96.6, "", "96.60"},
        {"   902", "EUR043", 420, 96.6, "ZM 1/EUR", "98.90"},
        {"   903", "", 420, 96.6, "ZM 1/EUR", "96.60"},
        {"   904", "", 0, 0, "", "", "nie ma kursu waluty"},
        {"   905", "EUR043", 420, 96.6, "ZM 2/PLN", "",
         "jest w walucie PLN, a faktura w walucie EUR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        if (*c.order)
            document(c.ref, "Fz ", std::string("FZ ") + c.ref, {euro(c.pln_net, c.pln_vat)},
                     {{"waluta", Value("EUR")},
                      {"id_kurs", Value(c.id_kurs)},
                      {"kurs_walut", Value(3)},
                      {"odn_poprz", Value("    -1")},
                      {"odn_nast", Value("   999")},
                      {"opis", order_opis(c.order)}});
        else
            document(c.ref, "Fa ", std::string("FV ") + c.ref, {euro(c.pln_net, c.pln_vat)},
                     {{"waluta", Value("EUR")},
                      {"id_kurs", Value(c.id_kurs)},
                      {"kurs_walut", Value(3)}});
        if (!*c.p14_1w) {
            const std::string said = refused(c.ref);
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            EXPECT_EQ(plik_ksef(c.ref), "");
            continue;
        }
        auto doc = written(c.ref);
        ASSERT_TRUE(doc);
        xml::Node fa = doc->root().child("Fa");
        EXPECT_EQ(fa.child_text("KodWaluty").value_or(""), "EUR");
        EXPECT_EQ(fa.child_text("P_13_1").value_or(""), "100.00");
        EXPECT_EQ(fa.child_text("P_14_1").value_or(""), "23.00");
        EXPECT_EQ(fa.child_text("P_14_1W").value_or(""), c.p14_1w);
        EXPECT_EQ(fa.child_text("P_15").value_or(""), "123.00");
        if (*c.order) {
            EXPECT_EQ(fa.child_text("RodzajFaktury").value_or(""), "ZAL");
            xml::Node order = fa.child("Zamowienie");
            EXPECT_EQ(order.child_text("WartoscZamowienia").value_or(""), "123.00");
            EXPECT_EQ(order_amounts(order.child("ZamowienieWiersz")),
                      (std::vector<std::string>{"50.00", "100.00", "23.00"}));
        }
    }
}

// A euro invoice at 8 % and 7 %: one group in euro and its VAT in złoty, each rate's VAT
// turned at the rate 4.30 and the two added (8.00 * 4.30 = 34.40, 7.00 * 4.30 = 30.10).
TEST_F(KsefTest, AEuroInvoicesEightAndSevenPercentAddUpAlsoInZloty) {
    auto rates = platform::suite::standard_vat_rates();
    rates.push_back({1, "", 20, "D", 7, "D", true});
    platform::suite::load_vat_rates(rates, 1, "");
    euro_rate("EUR043", 4.3);
    auto euro = [](const char* symbol, double wvat, double vat) {
        Item i;
        i.symbol = symbol;
        i.cena_sp = 430;
        i.net = 430;
        i.vat = vat;
        i.wcena = 100;
        i.wnet = 100;
        i.wvat = wvat;
        return i;
    };
    euro_document("   900", "Fa ", "FV 900", {euro("T", 8, 34.4), euro("D", 7, 30.1)}, "EUR043");
    auto doc = written("   900");
    ASSERT_TRUE(doc);
    xml::Node fa = doc->root().child("Fa");
    EXPECT_EQ(fa.child_text("P_13_2").value_or(""), "200.00");
    EXPECT_EQ(fa.child_text("P_14_2").value_or(""), "15.00");
    EXPECT_EQ(fa.child_text("P_14_2W").value_or(""), "64.50");
}

// A euro document that holds nothing in the currency (a correction changing no amount) has no
// złoty to tell and is written without a rate.
TEST_F(KsefTest, AEuroDocumentOfNoAmountNeedsNoRate) {
    Item zero;
    zero.ilosc = 1;
    document("   906", "Fa ", "FV 906", {zero}, {{"waluta", Value("EUR")}});
    auto doc = written("   906");
    ASSERT_TRUE(doc);
    xml::Node fa = doc->root().child("Fa");
    EXPECT_EQ(fa.child_text("KodWaluty").value_or(""), "EUR");
    EXPECT_EQ(fa.child_text("P_15").value_or(""), "0.00");
    EXPECT_FALSE(fa.child_text("P_14_1W"));
}

}  // namespace

namespace {

// A secondary invoice lists in its description the goods issues it was made for: one WZ per
// line up to a line beginning "/"; a first listed document that is an order gives none.
TEST_F(KsefTest, SecondaryInvoiceListsItsGoodsIssues) {
    Item i;
    i.net = 10;
    i.vat = 2.3;
    i.cena_sp = 10;
    document("   801", "Wz ", "WZ 12/2025", {i});
    document("   802", "Wz ", "WZ 13/2025", {i});
    document("   803", "Zm ", "ZM 14/2025", {i});
    auto line_of = [](const char* kind, const char* nr) {
        return std::string(kind) + " " + platform::padr(nr, 50) + " 05-03-2025\r\n";
    };
    auto wz = [&](const std::string& ref, const std::string& opis) {
        document(ref, "Fa ", "FV " + ref, {i},
                 {{"wtorny", Value(1)}, {"czy_nic", Value(true)}, {"opis", Value(opis)}});
        std::vector<std::string> out;
        if (auto doc = written(ref))
            for (auto& n : doc->root().child("Fa").children("WZ")) out.push_back(n.text());
        return out;
    };
    EXPECT_EQ(wz("   900", line_of("Wz ", "WZ 12/2025") + line_of("Wz ", "WZ 13/2025") +
                               "/ dalej uwagi\r\n" + line_of("Wz ", "WZ 99/2025")),
              (std::vector<std::string>{"Wz WZ 12/2025", "Wz WZ 13/2025"}));
    EXPECT_TRUE(wz("   901", line_of("Zm ", "ZM 14/2025")).empty());
    EXPECT_TRUE(wz("   902", line_of("Wz ", "WZ 77/2025")).empty());  // no such document
}

}  // namespace

namespace {

// A one-stop-shop sale (register kind "OS") to a German buyer, in euro: the OSS totals P_13_5
// and P_14_5 from the header's euro amounts (not its złoty ones), as the amount due and the
// lines are, and each line's rate of the buyer's country as P_12_XII.
TEST_F(KsefTest, OneStopShopDocument) {
    tax_testing::add_de_rates(dir);
    set_kind("Fa ", {{"rodz_ewid", Value("OS")}});
    set_customer("1", {{"nip", Value("DE123456789")}});
    // The złoty amounts at 4.30 beside the euro ones: the file takes the euro.
    Item a;
    a.net = 430;
    a.vat = 81.7;
    a.cena_sp = 430;
    a.wnet = 100;
    a.wvat = 19;
    a.wcena = 100;
    Item b = a;
    b.net = b.cena_sp = 215;
    b.wnet = b.wcena = 50;
    b.vat = 15.05;
    b.wvat = 3.5;
    document("   900", "Fa ", "FV 1/OSS", {a, b}, {{"waluta", Value("EUR")}});
    {
        platform::db::WorkArea& p = area("pozycje");
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value("00011   900")));
        set(p, {{"id_st_oss", Value(1)}});
        p.skip(1);
        set(p, {{"id_st_oss", Value(2)}});
    }
    auto doc = written("   900");
    ASSERT_TRUE(doc);
    xml::Node fa = doc->root().child("Fa");
    EXPECT_EQ(fa.child_text("KodWaluty").value_or(""), "EUR");
    EXPECT_NEAR(platform::read_number(fa.child_text("P_13_5").value_or("").c_str()), 150, 0.001);
    EXPECT_NEAR(platform::read_number(fa.child_text("P_14_5").value_or("").c_str()), 22.5, 0.001);
    EXPECT_NEAR(platform::read_number(fa.child_text("P_15").value_or("").c_str()), 172.5, 0.001);
    auto lines = fa.children("FaWiersz");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].child_text("P_12_XII").value_or(""), "19.00");
    EXPECT_EQ(lines[1].child_text("P_12_XII").value_or(""), "7.00");
    EXPECT_FALSE(lines[0].child("P_12"));

    // Its return of the second line: the goods stored positive, the totals negative as the save
    // leaves them; the OSS totals and the gross keep that sign.
    set_kind("Fk ", {{"rodz_ewid", Value("OS")}, {"magazyn", Value("4")}});
    document("   901", "Fk ", "FK 1/OSS", {b},
             {{"waluta", Value("EUR")},
              {"nr_obcego", Value(platform::padl("   900", 15))},
              {"uwagi", Value("Zwrot")},
              {"wartosc", money(-215)},
              {"kw_podatku", money(-15.05)},
              {"wal_wart", money(-50)},
              {"wal_vat", money(-3.5)}});
    {
        platform::db::WorkArea& p = area("pozycje");
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value("00011   901")));
        set(p, {{"id_st_oss", Value(2)}});
    }
    doc = written("   901");
    ASSERT_TRUE(doc);
    fa = doc->root().child("Fa");
    EXPECT_NEAR(platform::read_number(fa.child_text("P_13_5").value_or("").c_str()), -50, 0.001);
    EXPECT_NEAR(platform::read_number(fa.child_text("P_14_5").value_or("").c_str()), -3.5, 0.001);
    EXPECT_NEAR(platform::read_number(fa.child_text("P_15").value_or("").c_str()), -53.5, 0.001);
}

}  // namespace

namespace {

// A one-stop-shop advance invoice for a German buyer, in euro: each line of its order gives the
// rate of the buyer's country its OSS identifier names (1 is 19 %, 2 is 7 %) as P_12Z_XII.
TEST_F(KsefTest, TheOrderOfAOneStopShopAdvanceGivesEachLinesOssRate) {
    tax_testing::add_de_rates(dir);
    for (const char* kind : {"Zm ", "Fz "}) set_kind(kind, {{"rodz_ewid", Value("OS")}});
    set_customer("1", {{"nip", Value("DE123456789")}});
    Item a;
    a.net = 430;
    a.vat = 81.7;
    a.cena_sp = 430;
    a.wnet = 100;
    a.wvat = 19;
    a.wcena = 100;
    Item b = a;
    b.net = b.cena_sp = 215;
    b.wnet = b.wcena = 50;
    b.vat = 15.05;
    b.wvat = 3.5;
    document("   897", "Zm ", "ZM 1/OSS", {a, b}, {{"waluta", Value("EUR")}});
    Item adv = a;
    document("   898", "Fz ", "FZ 1/OSS", {adv},
             {{"waluta", Value("EUR")},
              {"odn_poprz", Value("    -1")},
              {"odn_nast", Value("   900")},
              {"opis", Value("Zm  " + platform::padr("ZM 1/OSS", 50) + " 05-03-2025")}});
    {
        platform::db::WorkArea& p = area("pozycje");
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value("00011   897")));
        set(p, {{"id_st_oss", Value(1)}});
        p.skip(1);
        set(p, {{"id_st_oss", Value(2)}});
        ASSERT_TRUE(p.seek(Value("00011   898")));
        set(p, {{"id_st_oss", Value(1)}});
    }
    auto doc = written("   898");
    ASSERT_TRUE(doc);
    auto lines = doc->root().child("Fa").child("Zamowienie").children("ZamowienieWiersz");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].child_text("P_12Z_XII").value_or(""), "19.00");
    EXPECT_EQ(lines[1].child_text("P_12Z_XII").value_or(""), "7.00");
    EXPECT_FALSE(lines[0].child("P_12Z"));

    // Identifiers that are not the rates' positions (12 is 7 %, 15 is 19 %): each line's rate is
    // the one its identifier names, looked up by the rate's key.
    tax_testing::add_oss_rates({{12, "DE", 7, "O"}, {15, "DE", 19, "P"}});
    {
        platform::db::WorkArea& p = area("pozycje");
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value("00011   897")));
        set(p, {{"id_st_oss", Value(12)}});
        p.skip(1);
        set(p, {{"id_st_oss", Value(15)}});
    }
    doc = written("   898");
    ASSERT_TRUE(doc);
    lines = doc->root().child("Fa").child("Zamowienie").children("ZamowienieWiersz");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].child_text("P_12Z_XII").value_or(""), "7.00");
    EXPECT_EQ(lines[1].child_text("P_12Z_XII").value_or(""), "19.00");
}

}  // namespace

namespace {

// The link program runs in its folder from an argument list (the INI path and the further
// parameters as they are); its error file in logs makes the answer false.
TEST_F(KsefTest, LinkProgramRunsWithItsIniAndReportsItsErrorFile) {
    const std::filesystem::path folder = std::filesystem::current_path() / "link";
    std::filesystem::create_directories(folder / "logs");
    {
        std::ofstream p(folder / "zlacze");
        p << "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" > args.txt\n"
             "[ \"$2\" = 'zle; rm -rf x' ] && echo blad > logs/zlacze.err\nexit 0\n";
    }
    std::filesystem::permissions(folder / "zlacze", std::filesystem::perms::owner_all);
    const std::string ini = (folder / "dane.ini").string();
    std::ofstream(ini) << "[KSeF]\n";
    auto args = [&] {
        std::ifstream in(folder / "args.txt");
        std::string l;
        std::getline(in, l);
        return l;
    };
    Value params = Value::array({Value(ini), Value("dobrze")});
    EXPECT_TRUE(tax::ksef::ksef_runlink(folder.string(), "zlacze", params));
    EXPECT_EQ(args(), ini + "|dobrze");
    EXPECT_EQ(params.at(1).str(), "\"" + ini + "\"");
    params = Value::array({Value(ini), Value("zle; rm -rf x")});
    // The question comes after the keyboard was emptied: answered from the console's keys.
    static_cast<platform::term::VirtualBackend&>(platform::term::backend()).type("N");
    EXPECT_FALSE(tax::ksef::ksef_runlink(folder.string(), "zlacze", params));
    EXPECT_EQ(args(), ini + "|zle; rm -rf x");
    EXPECT_TRUE(std::filesystem::exists(folder / "logs" / "zlacze.err"));
    // A run deletes the error file of the run before.
    params = Value::array({Value(ini), Value("dobrze")});
    EXPECT_TRUE(tax::ksef::ksef_runlink(folder.string(), "zlacze", params));
    // No INI file: refused before anything runs.
    params = Value::array({Value((folder / "brak.ini").string())});
    platform::term::keyboard("\r");
    EXPECT_FALSE(tax::ksef::ksef_runlink(folder.string(), "zlacze", params));
}

}  // namespace
