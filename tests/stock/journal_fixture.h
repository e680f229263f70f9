// A data folder for the journal tests: enterprise 0001 with branch "1", the goods cards A, B
// and C (10 on hand each) and the kind "Wz " (counter 0); the master tables opened shared as
// the saves open them. save_document() saves a document through the journal the way the
// program's saves do: file locks, recovery of a left journal, a fresh journal filled with the
// header, the items and the stock records, the mark 30 and the replay.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "journal_checks.h"
#include "platform/core/dates.h"
#include "platform/core/file_io.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/locks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/startup.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/mainmenu.h"
#include "stock/journal/journal.h"
#include "tests/support/config_folder.h"
#include "tests/support/data_folder.h"

namespace journal_testing {

using platform::Value;
namespace db = platform::db;

inline const char* kMasters = "NAGLOWEK|POZYCJE|STAN_MAG|DOKUMENT";

inline void build_data_folder(const std::string& d) {
    namespace suite = platform::suite;
    zel_test::build_one_branch_folder(d);
    suite::DocKind wz;
    wz.symbol = "Wz ";
    wz.nazwa = "Wydanie zewnetrzne";
    wz.oper_kier = "-";
    wz.magazyn = "T";
    suite::add_document_kinds("0001", "1", {wz});
    const std::string folder = platform::fs::map_path(suite::przeds_path("0001"));
    suite::append_to_table(folder, "STAN_MAG", [](db::WorkArea& w) {
        for (const char* mat : {"A", "B", "C"}) {
            suite::append(w);
            suite::put(w, "przeds", Value("0001"));
            suite::put(w, "zaklad", Value("1"));
            suite::put(w, "filt", Value("11"));
            suite::put(w, "material", Value(mat));
            suite::put(w, "magazyn", Value(1));
            suite::put(w, "ilosc", Value(10.0));
        }
    });
    db::areas().close_all();
}

struct Line {
    std::string material;
    double ilosc;
};

class JournalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-journal-template", build_data_folder), "zel-journal");
        zel_test::fresh_run();
        start_run();
    }
    void TearDown() override {
        stock::set_journal_point_hook({});
        zel_test::end_run();
        db::set_lock_policy({});
        folder.reset();
    }

    // What the start-up of a run sets (also in a forked child).
    void start_run() {
        platform::suite::_kat_ini(folder->path());
        platform::tk::set_exit_handler([](int code) { throw code; });
        platform::memvar::declare_public("pik_data") = Value(platform::make_date(2024, 3, 15));
        platform::memvar::declare_public("pikconfig") = Value("TK_RW");
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
        platform::suite::set_no_operator_control();
        db::set_lock_policy({std::chrono::milliseconds(200), std::chrono::milliseconds(5), {}});
        ASSERT_TRUE(db::_open_set(kMasters, ""));
    }

    std::string data() const { return db::przeds_path(); }
    bool journal_file(const char* name) const {
        return std::filesystem::exists(data() + "/" + name);
    }
    bool any_journal_file() const {
        for (const char* f : {"TRANNAGL.dbf", "TRANNAGL.dbt", "TRANPOZ.dbf", "TRANPOZ.cdx",
                              "TRANMAG.dbf", "TRANMAG.dbt", "TRANMAG.cdx"})
            if (journal_file(f)) return true;
        return false;
    }

    db::WorkArea& area(const char* alias) {
        db::WorkArea* w = db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    std::string event_log() const {
        std::ifstream in(platform::fs::event_log_path());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The card of a goods item in warehouse 1 (0 when there is none): the master stands on it.
    uint32_t seek_card(const std::string& mat) {
        db::WorkArea& s = area("STAN_MAG");
        db::AreaGuard g(s.number());
        const uint32_t count = s.table().record_count();
        for (uint32_t r = 1; r <= count; ++r) {
            s.go_to(r);
            if (s.table().deleted()) continue;
            if (db::field_text(s, "filt") == "11" &&
                platform::alltrim(db::field_text(s, "material")) == mat)
                return r;
        }
        return 0;
    }
    double on_hand(const std::string& mat) {
        uint32_t r = seek_card(mat);
        return r ? db::field_num(area("STAN_MAG"), "ilosc") : 0;
    }

    // The journal part of a save: the header, items and stock of a new document. The caller
    // holds the file locks.
    bool fill_journal(int odnosnik, int numer, const std::vector<Line>& lines) {
        const std::string odn = platform::str(odnosnik, 6);
        bool juz_jest = false;
        if (!stock::nagl2tran(stock::kOpAppend, odn, juz_jest)) return false;
        db::WorkArea& jn = area("TRANNAGL");
        db::put_field(jn, "przeds", Value("0001"));
        db::put_field(jn, "zaklad", Value("1"));
        db::put_field(jn, "odnosnik", Value(odn));
        db::put_field(jn, "dokument", Value("Wz "));
        db::put_field(jn, "numer", Value(platform::str(numer, 6)));
        db::put_field(jn, "nr_dowodu", Value("WZ " + std::to_string(numer)));
        db::put_field(jn, "data_dok", Value(platform::make_date(2024, 3, 15)));
        int nr = 0;
        for (const Line& l : lines) {
            if (!stock::rek2tran("POZYCJE", stock::kOpAppend)) return false;
            db::WorkArea& jp = area("TRANPOZ");
            db::put_field(jp, "przeds", Value("0001"));
            db::put_field(jp, "zaklad", Value("1"));
            db::put_field(jp, "odnosnik", Value(odn));
            db::put_field(jp, "nr_poz", Value(platform::str(++nr, 5)));
            db::put_field(jp, "material", Value(l.material));
            db::put_field(jp, "magazyn", Value(1));
            db::put_field(jp, "ilosc", Value(l.ilosc));
            if (!move_stock(l.material, -l.ilosc)) return false;
        }
        return true;
    }
    // The stock record of a line, changed or made in the journal (goods codes as the field
    // holds them, 13 characters).
    bool move_stock(const std::string& mat, double delta) {
        db::WorkArea& jm = area("TRANMAG");
        const std::string code = mat + std::string(13 - mat.size(), ' ');
        if (seek_card(mat)) {
            if (!stock::rek2tran("STAN_MAG", stock::kOpChange, "11", {}, {}, code, 1, 0))
                return false;
        } else {
            if (!stock::rek2tran("STAN_MAG", stock::kOpAppend)) return false;
            db::put_field(jm, "przeds", Value("0001"));
            db::put_field(jm, "zaklad", Value("1"));
            db::put_field(jm, "filt", Value("11"));
            db::put_field(jm, "material", Value(mat));
            db::put_field(jm, "magazyn", Value(1));
        }
        db::put_field(jm, "ilosc", Value(db::field_num(jm, "ilosc") + delta));
        return true;
    }
    bool lock_masters() {
        for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) {
            db::AreaGuard g(area(t).number());
            if (!db::_file_lock()) return false;
        }
        return true;
    }
    // A whole save of a new document, as the program's saves run it.
    bool save_document(int odnosnik, int numer, const std::vector<Line>& lines) {
        if (!lock_masters()) return stock::zamk_all1(Value(false), Value(true));
        if (!stock::old_trans(Value("0001"), Value(false)) || !stock::zaloz_trans(Value(false)))
            return stock::zamk_all1(Value(false), Value(true), {}, {}, Value(0));
        if (!fill_journal(odnosnik, numer, lines))
            return stock::zamk_all1(Value(true), Value(true), {}, {}, Value(0));
        stock::zazn_wyk(stock::kStageComplete);
        bool ok = stock::wpisz_trans(Value("0001"), Value(false), Value(true));
        db::_db_unlock(2);
        return ok;
    }
    // A new document of one line of B saved whole, no journal left: the files forced while
    // its journal was made (none where it took the tables made ahead).
    uint64_t forced_making_the_journal(int odnosnik) {
        uint64_t at_making = 99;
        const uint64_t syncs = platform::fileio::syncs_done();
        stock::set_journal_point_hook([&](std::string_view point) {
            if (point == "created") at_making = platform::fileio::syncs_done() - syncs;
        });
        EXPECT_TRUE(save_document(odnosnik, odnosnik, {{"B", 1}}));
        stock::set_journal_point_hook({});
        EXPECT_EQ(records("NAGLOWEK", "odnosnik", std::to_string(odnosnik)).size(), 1u);
        EXPECT_FALSE(any_journal_file());
        return at_making;
    }

    double counter() {
        db::WorkArea& d = area("DOKUMENT");
        db::AreaGuard g(d.number());
        for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
            d.go_to(r);
            if (db::field_text(d, "dokument") == "Wz ") return db::field_num(d, "nr_dow_os");
        }
        return -1;
    }
    // Live records of a table whose field equals a text (trimmed).
    std::vector<uint32_t> records(const char* alias, const char* field, const std::string& v) {
        db::WorkArea& w = area(alias);
        db::AreaGuard g(w.number());
        std::vector<uint32_t> out;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted() && platform::alltrim(db::field_text(w, field)) == v)
                out.push_back(r);
        }
        return out;
    }

    void expect_tags_agree(const char* alias) {
        journal_testing::expect_tags_agree(area(alias), alias);
    }

    std::unique_ptr<zel_test::FolderCopy> folder;
};

}  // namespace journal_testing
