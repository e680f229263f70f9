// The document picker's selection filters: which headers each choice of inputs, kind being
// issued and modules in force lets through.
#include <map>

#include "print/picker/selection_filter.h"
#include "tests/documents/documents_fixture.h"

using platform::Value;

namespace {

// Appends header and kind records to real tables, asks print::selection_filter for a predicate and
// compares the references it lets through with a short string such as "2 3 ". Each test writes its
// headers with header() and the kind with kind(), fills a SelectionInputs and calls passing(),
// which builds the predicate and walks the header table. Module flags and the own customer are
// shared variables set through set(), so they and the kind have to be in place before passing()
// runs.
class PrinttablesSelection : public docs_testing::DocsTest {
  protected:
    // Starts with every module flag false, so a test sees only the posting conditions it turns on
    // itself. _kontrahent is the customer that czy_kontr compares with: headers of K00001 count as
    // the own ones.
    void SetUp() override {
        DocsTest::SetUp();
        open("NAGLOWEK|DOKUMENT");
        for (const char* m : {"_wrk_ksiega", "p_ksiega", "_wrk_ryczalt", "p_ryczalt", "_wrk_vat",
                              "p_vat", "_wrk_fk", "p_fk", "_wrk_rozrach"})
            set(m, Value(false));
        set("_kontrahent", Value("K00001"));
    }
    // A header with the given marks; fields not named keep their blank values.
    void header(const std::string& odnosnik, std::map<std::string, Value> f) {
        auto& w = area("naglowek");
        platform::db::AreaGuard g(w.number());
        // A failed ASSERT leaves only this helper, not the calling test, so the test would go on
        // with a header missing.
        ASSERT_TRUE(w.append_blank());
        // emplace does not overwrite a key already in the map, so a mark given by the test wins
        // over these defaults: a header passed with aktualny false stays not current.
        f.emplace("przeds", Value("0001"));
        f.emplace("zaklad", Value("1"));
        f.emplace("odnosnik", Value(odnosnik));
        f.emplace("aktualny", Value(true));
        for (const auto& [name, v] : f) platform::db::put_field(w, name, v);
        w.table().flush_record();
        platform::db::_db_unlock(0);
    }
    // The kind being issued: the DOKUMENT record of the symbol.
    void kind(const std::string& magazyn, const std::string& oper_kier,
              const std::string& fiskalny) {
        // Each call appends one more ZZZ record and leaves the earlier ones in the table. Tests
        // that change the kind midway therefore expect the filter to go by the record appended
        // last.
        auto& w = area("dokument");
        platform::db::AreaGuard g(w.number());
        ASSERT_TRUE(w.append_blank());
        platform::db::put_field(w, "przeds", Value("0001"));
        platform::db::put_field(w, "zaklad", Value("1"));
        platform::db::put_field(w, "dokument", Value("ZZZ"));
        platform::db::put_field(w, "magazyn", Value(magazyn));
        platform::db::put_field(w, "oper_kier", Value(oper_kier));
        platform::db::put_field(w, "fiskalny", Value(fiskalny));
        w.table().flush_record();
        platform::db::_db_unlock(0);
    }
    // The references of the headers the predicate lets through, in record order.
    std::string passing(const print::SelectionInputs& in) {
        auto pred = print::selection_filter(in);
        // An empty predicate means that no filter applies. It is reported as "none" to keep it
        // apart from an empty string, which would mean a filter that lets nothing through.
        if (!pred) return "none";
        auto& w = area("naglowek");
        std::string out;
        // Order 0 is the record order, so the result lists headers as they were appended,
        // whichever index was in use before.
        w.set_order(0);
        // The predicate takes no argument and judges the record the area stands on, hence the walk
        // through the area itself. Only the sixth character of the reference is kept, "000003"
        // giving "3 ", so the headers of one test must differ in their last digit.
        for (w.go_top(); !w.eof(); w.skip(1))
            if (pred()) out += platform::db::field_text(w, "odnosnik").substr(5) + " ";
        return out;
    }
};

}  // namespace

TEST_F(PrinttablesSelection, PostingStateFilters) {
    // Headers 1..5: 1 everything passed, 2 not in the book, 3 not in VAT, 4 not in FK,
    // 5 not in settlements; 6 not current.
    const auto done = [](double lp, double vat, double fk, double kasa) {
        return std::map<std::string, Value>{{"lp", Value(lp)},
                                            {"do_vat", Value(vat)},
                                            {"do_fk", Value(fk)},
                                            {"do_kasy", Value(kasa)}};
    };
    header("000001", done(1, 1, 1, 1));
    header("000002", done(0, 1, 1, 1));
    header("000003", done(1, 0, 1, 1));
    header("000004", done(1, 1, 0, 1));
    header("000005", done(1, 1, 1, 0));
    // With all four marks at zero this header would meet every posting condition; only its
    // aktualny mark can keep it out of the results.
    auto stale = done(0, 0, 0, 0);
    stale["aktualny"] = Value(false);
    header("000006", stale);
    struct Case {
        const char* name;
        const char* magazyn;
        const char* oper_kier;
        std::vector<const char*> modules;
        const char* expected;
    };
    // Conditions of the modules in force add up: a header passes when it still lacks any one of
    // the postings, so book and VAT give 2 and 3. With settlements and VAT but no FK only 5 is
    // left, header 3 being dropped although it is not in VAT. Where no condition applies, as for
    // the purchase kind under the lump sum, all five current headers pass.
    const Case cases[] = {
        {"none in force", " ", "s", {}, "1 2 3 4 5 "},
        {"all four",
         " ",
         "s",
         {"_wrk_ksiega", "p_ksiega", "_wrk_vat", "p_vat", "_wrk_fk", "p_fk", "_wrk_rozrach"},
         "2 3 4 5 "},
        {"settlements win over VAT without FK",
         " ",
         "s",
         {"_wrk_vat", "p_vat", "_wrk_rozrach"},
         "5 "},
        {"VAT and book", " ", "s", {"_wrk_ksiega", "p_ksiega", "_wrk_vat", "p_vat"}, "2 3 "},
        {"internal kind: FK only",
         "1",
         "s",
         {"_wrk_ksiega", "p_ksiega", "_wrk_vat", "p_vat", "_wrk_fk", "p_fk", "_wrk_rozrach"},
         "4 "},
        {"internal kind without FK",
         "2",
         "s",
         {"_wrk_ksiega", "p_ksiega", "_wrk_vat", "p_vat", "_wrk_rozrach"},
         "1 2 3 4 5 "},
        {"lump sum on a sale kind", " ", "s", {"_wrk_ryczalt", "p_ryczalt"}, "2 "},
        {"lump sum on a purchase kind", " ", "z", {"_wrk_ryczalt", "p_ryczalt"}, "1 2 3 4 5 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Flags keep their values between cases, so those of the previous case are cleared before
        // this one's are set.
        for (const char* m : {"_wrk_ksiega", "p_ksiega", "_wrk_ryczalt", "p_ryczalt", "_wrk_vat",
                              "p_vat", "_wrk_fk", "p_fk", "_wrk_rozrach"})
            set(m, Value(false));
        for (const char* m : c.modules) set(m, Value(true));
        kind(c.magazyn, c.oper_kier, " ");
        print::SelectionInputs in;
        in.czy_vatfk = true;
        EXPECT_EQ(passing(in), c.expected);
        // czy_vatfk stays true here, so this also shows that the posting conditions go away
        // together with czy_filt.
        in.czy_filt = false;  // without the kind and period: every current header
        EXPECT_EQ(passing(in), "1 2 3 4 5 ");
    }
}

TEST_F(PrinttablesSelection, CustomerAndReceiptConditions) {
    set("_wrk_vat", Value(true));
    set("p_vat", Value(true));
    header("000001", {{"kontrahent", Value("K00001")}});
    header("000002", {{"kontrahent", Value("K00002")}});
    // No customer is stored as a zero padded to six characters, not as a blank field.
    header("000003", {{"kontrahent", Value("     0")}, {"nip_parag", Value("1234567890")}});
    header("000004", {{"kontrahent", Value("     0")}, {"nip_parag", Value("9999999999")}});
    print::SelectionInputs in;
    in.czy_vatfk = true;
    in.czy_kontr = true;
    kind(" ", "s", " ");
    EXPECT_EQ(passing(in), "1 ");
    kind(" ", "s", "1");  // a fiscal kind: receipts without customer
    EXPECT_EQ(passing(in), "3 4 ");
    // The number narrows the receipts further: 3 carries it in nip_parag, while 4 has another one
    // and drops out.
    in.cNIP = "1234567890";
    EXPECT_EQ(passing(in), "3 ");
}

TEST_F(PrinttablesSelection, VatStateFilters) {
    set("p_vat", Value(true));
    // 1 not in VAT, stock; 2 not in VAT, no stock; 3 in VAT, stock; 4 in VAT, no stock, own
    // customer; 5 in VAT, no stock, secondary. Without the stock condition the documents passed to
    // VAT of the own customer are those without stock too (4), as every other choice of it.
    header("000001", {{"do_vat", Value(0)}, {"czy_nic", Value(false)}});
    header("000002", {{"do_vat", Value(0)}, {"czy_nic", Value(true)}});
    header("000003",
           {{"do_vat", Value(1)}, {"czy_nic", Value(false)}, {"kontrahent", Value("K00001")}});
    header("000004",
           {{"do_vat", Value(1)}, {"czy_nic", Value(true)}, {"kontrahent", Value("K00001")}});
    header("000005", {{"do_vat", Value(1)}, {"czy_nic", Value(true)}, {"wtorny", Value(1)}});
    kind(" ", "s", " ");
    struct Case {
        double co;
        bool dostawy, kontr;
        const char* expected;
    };
    // Choice 2 takes headers not in VAT, choice 3 those passed to it, and choice 1 yields no
    // predicate at all. Header 5 has no stock but passes {3, stock} because it is secondary;
    // adding the own customer removes it, as it has none, and leaves 3.
    const Case cases[] = {
        {2, true, false, "1 "},    {2, false, false, "2 "}, {3, true, false, "3 5 "},
        {3, false, false, "4 5 "}, {3, false, true, "4 "},  {3, true, true, "3 "},
        {1, true, false, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.co) + (c.dostawy ? " stock" : "") + (c.kontr ? " own" : ""));
        print::SelectionInputs in;
        in.lWz = true;
        in.co_wz2fakt = c.co;
        in.Dostawy = c.dostawy;
        in.czy_kontr = c.kontr;
        EXPECT_EQ(passing(in), c.expected);
    }
    // Without VAT the primary-document mode falls back to the chain filters.
    set("p_vat", Value(false));
    // Fresh inputs name no chain choice, so the do_vat and czy_nic marks that split the headers
    // above no longer matter and all five pass.
    print::SelectionInputs in;
    in.lWz = true;
    EXPECT_EQ(passing(in), "1 2 3 4 5 ");
}

// Header 1 has no links, 2 opens a chain that goes on to 3, 3 points back to 2 and ends it, and 4
// opens a chain with nothing after it. An odn_poprz of -1 thus marks a first link, unlike a blank
// one.
TEST_F(PrinttablesSelection, AdvanceChainFilters) {
    header("000001", {});
    header("000002", {{"odn_poprz", Value("    -1")},
                      {"odn_nast", Value("000003")},
                      {"kontrahent", Value("K00001")}});
    header("000003", {{"odn_poprz", Value("000002")}});
    header("000004", {{"odn_poprz", Value("    -1")}, {"kontrahent", Value("K00002")}});
    kind(" ", "s", " ");
    // Choice 1 gives the header outside any chain, choice 2 those with odn_poprz filled and
    // odn_nast blank, so 4 counts as a last link too, and choice 3 gives 2, the only one with a
    // successor. Zero sets no chain condition.
    const std::pair<double, const char*> cases[] = {
        {1, "1 "}, {2, "3 4 "}, {3, "2 "}, {0, "1 2 3 4 "}};
    for (const auto& [z, expected] : cases) {
        print::SelectionInputs in;
        in.czyZalCiag = z;
        EXPECT_EQ(passing(in), expected) << z;
    }
}
