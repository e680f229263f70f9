// The frame both goods runs of the repricing share: the tables opened before the generator, the
// active VAT rates of the run and the end of the review.
#include "goods/repricing/repricing_internal.h"
#include "platform/core/memvar.h"
#include "platform/db/toolkit.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/messages.h"

namespace goods::repricing_detail {

namespace db = platform::db;
namespace fs = platform::fs;
namespace memvar = platform::memvar;
namespace suite = platform::suite;
namespace tk = platform::tk;
using platform::Value;

RunTables::RunTables()
    : stan_opened_(!db::_test_open("STAN_MAG") && db::_open_set("STAN_MAG", "S")),
      jm_opened_(!db::_test_open("JM") && db::_open_set("JM", "S")) {
    const bool fk = memvar::log("p_fk") && memvar::log("_wrk_fk");
    if (fk) tables_ += "|MATKONTA";
    tables_ += "|RYCZ_STA";
    if (fk) {
        tables_ += "|FK_KONTA";
        modes_ += "SS";
    }
    report_base_ = (db::przeds_path().empty() ? std::string() : db::przeds_path() + "/") +
                   fs::nazwa_procesu() + "x";
}

RunTables::~RunTables() {
    if (jm_opened_) db::_close_set("JM");
    if (stan_opened_) db::_close_set("STAN_MAG");
}

bool RunTables::stock_open() const {
    return db::_test_open("STAN_MAG");
}

bool ActiveRates::take(tk::WindowGuard& note) {
    if (!suite::ini_stawki(3, {}, &old_)) return false;
    taken_ = true;
    if (suite::liczbaaktptu() == 0) {
        note.close();
        tk::kom3(Value("Nie zdefiniowano stawek aktywnych dla magazynu !"), 0, 0, 3);
        return false;
    }
    return true;
}

ActiveRates::~ActiveRates() {
    if (taken_) suite::ini_stawki(old_ > 0 ? old_ : 1);
}

bool make_report_table(const std::string& base,
                       const std::vector<std::pair<const char*, double>>& columns) {
    const int selected = db::areas().current_area();
    platform::Array structure;
    for (const auto& [name, width] : columns)
        structure.push_back(Value::array({Value(name), Value("C"), Value(width), Value(0.0)}));
    if (db::_test_open("baz_raport")) db::_close_only("baz_raport");
    const std::string dbf = base + ".dbf";
    const bool made = db::create_dbf(base, "baz_raport", Value::array(structure));
    if (!made && fs::file(dbf)) {
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej BAZ_RAPORT."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        fs::ferase(dbf);
    }
    db::areas().select_area(selected);
    return made;
}

void give_back_form_lock() {
    if (memvar::log("lBlokada")) {
        db::_db_unlock(2);
        memvar::assign("lBlokada", Value(false));
    }
}

void end_report(const std::string& report_file) {
    if (db::_test_open("baz_raport")) db::_close_only("baz_raport");
    fs::ferase(report_file + ".dbf");
    memvar::assign("nSumPrzec", Value(0.0));
    give_back_form_lock();
}

}  // namespace goods::repricing_detail
