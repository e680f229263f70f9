// A one-stop-shop document issued by the run's own entry (an automatic serial task on the demo
// data folder): the document's kind keeps the OSS register and its customer is a consumer in
// Germany, whose VAT rates stand in the suite's rate table next to the home ones. The run loads
// the German rates for the document's lines and save, and the home rates are in force again when
// the run ends, whether the document was saved, given up, or the run left with an error.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "sales/driver/driver.h"
#include "tests/sales/header/header_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace suite = platform::suite;

// The demo data folder with its documents, written through the save.
void demo_with_documents(const std::string& d) {
    header_test::build_demo_folder(d);
    const std::vector<std::string> failed = sales::write_demo_documents();
    if (!failed.empty()) throw std::runtime_error("demo documents: " + failed.front());
    db::areas().close_all();
    mv::reset_all();
}

class Stest4OssRates : public header_test::HeaderTest {
  protected:
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-oss-demo", demo_with_documents), "zel-oss");
        dir = folder->path();
        zel_test::fresh_run();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        platform::tk::pikedycja(true);
        suite::_kat_ini(dir);
        mv::declare_public("pikconfig") = Value("TK_RW");
        mv::declare_public("pik_data") = Value(platform::today());
        ASSERT_TRUE(suite::set_enterprise_and_branch("0001", "1"));
        suite::ini_sp("0001", "1");
        suite::set_no_operator_control();
        ASSERT_TRUE(suite::ini_stawki(1));
        mv::declare_public("_wer_fifo") = Value("36.08b");
        ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), ""));
        for (const char* t : {"NAGLOWEK", "POZYCJE", "DOKUMENT", "KONTRAHE", "STAN_MAG"}) {
            if (!db::areas().find(t)) {
                ASSERT_TRUE(db::_open_set(t, "")) << t;
            }
        }
        ASSERT_TRUE(documents::przep_dok());
        scope = std::make_unique<mv::PrivateScope>();
        german_rates();
        oss_document();
    }
    void TearDown() override {
        sales::set_save_point_hook({});
        HeaderTest::TearDown();
    }
    // The German rates of sale in the suite's rate table, under the symbols of the home ones
    // with the German percentages.
    void german_rates() {
        const std::vector<std::pair<const char*, double>> de = {{"S", 19}, {"T", 7}, {"O", 7},
                                                                {"E", 0},  {"B", 0}, {"K", 0}};
        suite::append_to_table(suite::config_folder_native(), "VATRATES", [&](db::WorkArea& w) {
            int pos = 0;
            for (const auto& [symbol, procent] : de) {
                suite::append(w);
                suite::put(w, "rodzaj", Value(1));
                suite::put(w, "kraj", Value("DE"));
                suite::put(w, "pozycja", Value(++pos));
                suite::put(w, "symbol", Value(symbol));
                suite::put(w, "procent", Value(procent, 6, 2));
                suite::put(w, "opis", Value(platform::str(procent, 2, 0) + "%"));
                suite::put(w, "aktywna", Value(true));
            }
        });
    }
    // The last invoice of the demo folder becomes the task's model: its kind keeps the OSS
    // register and its customer has a German tax number. NAGLOWEK is left on it.
    void oss_document() {
        db::WorkArea& n = area("naglowek");
        for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
            n.go_to(r);
            if (!n.table().deleted() && db::field_text(n, "dokument") == "Fa ") model = r;
        }
        ASSERT_NE(model, 0u);
        n.go_to(model);
        set_kind("Fa ", {{"rodz_ewid", Value("OS")}});
        db::WorkArea& k = area("kontrahe");
        k.set_order(1);
        ASSERT_TRUE(k.seek(Value("0001" + db::field_text(n, "kontrahent"))));
        db::AreaGuard g(k.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(k, "nip", Value("DE123456789"));
        k.table().flush_record();
        db::_db_unlock(0);
    }
    // FAKTURA(1, NIL, NIL, NIL, 2, @cOdnSer, lWydrSer) as the serial task runner calls it, on
    // the model document.
    bool serial_run() {
        area("naglowek").go_to(model);
        db::areas().select_area(area("naglowek").number());
        Value odn("");
        platform::expr::Args a;
        a.push(Value(1));
        for (int i = 1; i < 4; ++i) a.push(Value());
        a.push(Value(2));
        a.push_ref(odn);
        a.push(Value(false));
        return sales::faktura(a);
    }
    // The rates in force: country, and the percentage of the standard symbol.
    static std::string in_force() {
        return std::string("[").append(suite::osskraj()) + "] S " +
               platform::alltrim(platform::str(suite::getprocptu(Value("S")), 5, 0));
    }
    size_t headers() { return area("naglowek").table().record_count(); }

    uint32_t model = 0;
};

TEST_F(Stest4OssRates, TheCountrysRatesServeTheDocumentAndTheHomeRatesComeBackOnEveryEnd) {
    ASSERT_EQ(in_force(), "[] S 23");
    enum class End { saved, given_up, error };
    struct Case {
        const char* name;
        End end;
    };
    for (const Case& c : {Case{"saved", End::saved}, Case{"given up at the locks", End::given_up},
                          Case{"an error inside the save", End::error}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> during;
        sales::set_save_point_hook([&](std::string_view p) {
            if (p == "checks") {
                during.push_back(in_force());
                // One entry of the OSS goods-and-services list per rate of the country.
                const Value usl = mv::value("os_dost_usl");
                during.push_back(std::to_string(usl.is_array() ? usl.arr().size() : 0));
            }
            if (p == "journal" && c.end == End::error)
                throw platform::RuntimeError("WRITE_ALL", "disk failure");
            return !(p == "locks" && c.end == End::given_up);
        });
        mv::PrivateScope task;
        task.declare("blad_ok", Value(0));
        const size_t before = headers();
        if (c.end == End::error) {
            EXPECT_THROW(serial_run(), platform::RuntimeError);
        } else {
            EXPECT_EQ(serial_run(), c.end == End::saved);
        }
        sales::set_save_point_hook({});
        EXPECT_EQ(during, (std::vector<std::string>{"[DE] S 19", "6"}));
        EXPECT_EQ(in_force(), "[] S 23");
        EXPECT_EQ(suite::lstawek(), 6);
        EXPECT_EQ(headers(), before + (c.end == End::saved ? 1 : 0));
    }
}

}  // namespace
