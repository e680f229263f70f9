// The demo data folder with its saved documents (invoices, short documents and a correction of
// enterprise 0001, branch 1), opened as the program opens it, with a folder for the suite-XML
// files and the export settings; the base of the export and import tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "sales/sales.h"
#include "tests/sales/header/header_fixture.h"

namespace vxml_test {

using platform::Value;

inline void build_demo_with_documents(const std::string& d) {
    header_test::build_demo_folder(d);
    const std::vector<std::string> failed = sales::write_demo_documents();
    if (!failed.empty()) throw std::runtime_error("demo documents: " + failed.front());
    platform::db::areas().close_all();
    platform::memvar::reset_all();
}

// The "mm/yyyy" a document's number shows for a demo document: today's month (months_back 0)
// or the previous one (1, the first invoice and sale's).
inline std::string demo_number_month(int months_back) {
    int y = 0, m = 0, d = 0;
    platform::split_date(platform::add_months(platform::today(), -months_back), y, m, d);
    std::string out = platform::strzero(m, 2);
    out += '/';
    out += std::to_string(y);
    return out;
}

class VxmlDemo : public header_test::HeaderTest {
  protected:
    void SetUp() override {
        namespace mv = platform::memvar;
        namespace db = platform::db;
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-vxml-demo", build_demo_with_documents), "zel-vxml");
        dir = folder->path();
        zel_test::fresh_run();
        place = std::make_unique<zel_test::KeepProcessPlace>();
        std::filesystem::current_path(dir);
        platform::tk::pikedycja(true);
        platform::suite::_kat_ini(dir);
        mv::declare_public("pikconfig") = Value("TK_RW");
        mv::declare_public("pik_data") = Value(platform::today());
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
        platform::suite::ini_sp("0001", "1");
        platform::suite::set_no_operator_control();
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        ASSERT_TRUE(db::_open_set(platform::suite::startup_open_set_list(), ""));
        for (const char* t : {"NAGLOWEK", "POZYCJE", "DOKUMENT", "KONTRAHE", "STAN_MAG", "ZAKLAD"})
            if (!db::areas().find(t)) {
                ASSERT_TRUE(db::_open_set(t, "")) << t;
            }
        out = dir + "/vxml";
        std::filesystem::create_directory(out);
        mv::declare_public("vxml_fcat") = Value(out + "/");
        mv::declare_public("vxml_werja") = Value("33.02");
        mv::declare_public("vxml_long") = Value(false);
        mv::declare_public("vxml_ifgen") = Value(1);
        scope = std::make_unique<mv::PrivateScope>();
        scope->declare("vxml_blad", Value(false));
    }
    std::string out;
};

}  // namespace vxml_test
