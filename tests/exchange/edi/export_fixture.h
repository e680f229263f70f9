// The fixture of the export tests: a copy of the demo folder with its saved documents, the
// program's open set and the export settings loaded, an output folder for the files; the
// after-save exports run as the sales save runs them (NAGLOWEK current on the document).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "exchange/exchange.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/keyboard.h"
#include "sales/sales.h"
#include "tests/sales/header/header_fixture.h"

namespace export_test {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace stdfs = std::filesystem;

inline void build_demo_with_documents(const std::string& d) {
    header_test::build_demo_folder(d);
    const std::vector<std::string> failed = sales::write_demo_documents();
    if (!failed.empty()) throw std::runtime_error("demo documents: " + failed.front());
    db::areas().close_all();
    mv::reset_all();
}

class ExportTest : public header_test::HeaderTest {
  protected:
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-vxml-demo", build_demo_with_documents), "zel-edi");
        dir = folder->path();
        zel_test::fresh_run();
        previous = stdfs::current_path();
        stdfs::current_path(dir);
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
            if (!db::areas().find(t)) ASSERT_TRUE(db::_open_set(t, "")) << t;
        exchange::load_settings();
        out = dir + "/out";
        stdfs::create_directory(out);
    }
    void stand_on(const std::string& odnosnik) {
        db::WorkArea& n = area("naglowek");
        n.set_order(0);
        for (n.go_top(); !n.eof(); n.skip(1))
            if (platform::alltrim(db::field_text(n, "odnosnik")) == odnosnik) return;
        FAIL() << "no document " << odnosnik;
    }
    // The document exported by the hook as after its save (keys answer its windows); the one
    // file written, read whole, its name in name ("" when none).
    std::string export_one(const std::string& odnosnik, std::string& name, void (*hook)(),
                           const char* keys = "\r\r\r") {
        stand_on(odnosnik);
        db::areas().select_area(area("naglowek").number());
        platform::term::keyboard(keys);
        hook();
        name.clear();
        for (const auto& e : stdfs::directory_iterator(out)) {
            name = e.path().filename().string();
            return read(e.path().string());
        }
        return "";
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void clear_out() {
        for (const auto& e : stdfs::directory_iterator(out)) stdfs::remove(e.path());
    }
    void put(const char* alias, const char* field, const Value& v) {
        db::WorkArea& w = area(alias);
        db::AreaGuard sel(w.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(w, field, v);
        w.table().flush_record();
        db::_db_unlock();
    }
    // The lines of a document in line order: {quantity, value, VAT}.
    std::vector<std::array<double, 3>> lines_of(const std::string& odnosnik) {
        std::vector<std::array<double, 3>> l;
        db::WorkArea& p = area("pozycje");
        p.set_order(0);
        for (p.go_top(); !p.eof(); p.skip(1))
            if (platform::alltrim(db::field_text(p, "odnosnik")) == odnosnik &&
                db::field_text(p, "zaklad") == "1")
                l.push_back({db::field_num(p, "ilosc"), db::field_num(p, "wartosc_p"),
                             db::field_num(p, "kw_podatku")});
        return l;
    }
    std::string out;
};

}  // namespace export_test
