// The document register on a throw-away enterprise 0001 / branch 1 with the standard document
// kinds: the start-up's tables open, baza_dok built, helpers that add headers and items, and
// recorders standing in for the editors (whose openings pass) and the batch print.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "documents/doc_kinds.h"
#include "documents/documents.h"
#include "desk/register/others.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/suite/schema.h"
#include "sales/driver.h"
#include "tax/edit_guard.h"
#include "tests/documents/documents_fixture.h"

namespace register_test {

using namespace platform;

class RegisterTest : public docs_testing::DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
        ASSERT_TRUE(documents::przep_dok());
        if (!db::areas().find("stan_mag")) open("STAN_MAG");
        memvar::declare_public("p_query") = Value(1);
        memvar::declare_public("sp_kolory") = Value(1);
        memvar::declare_public("sp_nr_szer") = Value(20);
        faktura = std::make_unique<Seam<bool(expr::Args&)>::StandIn>(
            sales::faktura, [this](expr::Args& a) {
                calls.push_back("FAKTURA(" + std::to_string(static_cast<int>(a[0].as_num())) + ")");
                // The editor's opening passes its checks: the document is taken back from the
                // e-invoice queue and sender, as the editor takes it.
                tax::editor_opens();
                return driver ? driver(static_cast<int>(a[0].as_num())) : false;
            });
    }
    void TearDown() override {
        faktura.reset();
        DocsTest::TearDown();
    }
    struct Doc {
        int odn = 1;
        const char* dokument = "Fa ";
        const char* nr = "";
        Date data = make_date(2024, 3, 10);
        const char* skrot = "KOWAL";
        bool aktualny = true;
        int status = 0;
        double wartosc = 100, vat = 23;
        const char* zaklad = "1";
    };
    uint32_t doc(const Doc& d) {
        const std::string odn = padl(std::to_string(d.odn), 6);
        const std::string nr = *d.nr ? d.nr : "FV " + std::to_string(d.odn) + "/2024";
        return add("naglowek", {{"przeds", Value("0001")},
                                {"zaklad", Value(d.zaklad)},
                                {"odnosnik", Value(odn)},
                                {"dokument", Value(d.dokument)},
                                {"nr_dowodu", Value(nr)},
                                {"data_dok", Value(d.data)},
                                {"skrot", Value(d.skrot)},
                                {"aktualny", Value(d.aktualny)},
                                {"status", Value(d.status)},
                                {"wartosc", Value(d.wartosc)},
                                {"kw_podatku", Value(d.vat)}});
    }
    uint32_t item(int odn, int nr, const char* material, double ilosc, double cena) {
        return add("pozycje", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"odnosnik", Value(padl(std::to_string(odn), 6))},
                               {"nr_poz", Value(padl(std::to_string(nr), 5))},
                               {"material", Value(material)},
                               {"magazyn", Value(1)},
                               {"ilosc", Value(ilosc)},
                               {"cena", Value(cena)},
                               {"cena_pobon", Value(cena + 1)}});
    }
    // Changes fields of a stored record.
    // NAGLOWEK selected in the order, scopes laid, condition set to the selection text.
    void navigate(int order, std::shared_ptr<std::string> st = std::make_shared<std::string>()) {
        db::WorkArea& n = area("naglowek");
        db::areas().select_area(n.number());
        n.set_order(order);
        documents::scpy_zaloz();
        st_war = st;
        documents::set_warunki(Value(expr::make_block(
            [st](std::span<Value>) { return Value(documents::fblok(Value(*st))); })));
    }
    std::string odn_here() { return alltrim(db::field_text(area("naglowek"), "odnosnik")); }
    std::string screen() { return term::screen_text(); }

    std::shared_ptr<std::string> st_war;
    std::vector<std::string> calls;
    std::function<bool(int)> driver;
    std::unique_ptr<Seam<bool(expr::Args&)>::StandIn> faktura;
};

}  // namespace register_test
