// A throw-away data folder with the enterprise 0001 and its branch "1", the document tables,
// the goods table STAN_MAG, the reservation table ZAMOW and an empty item work table TYMCZAS
// open, in the register without price history (one goods card per goods item, warehouse and
// purchase price). Helpers add goods cards, orders with their lines, and reservation records,
// and read back what the cards and records hold.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "documents/order_settings.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/locks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/term/backend.h"
#include "platform/toolkit/params.h"
#include "stock/stock.h"
#include "tests/support/config_folder.h"
#include "tests/support/data_folder.h"

namespace reservations_testing {

using platform::Value;

inline void build_folder(const std::string& d) {
    zel_test::build_one_branch_folder(d);
    platform::suite::add_warehouse("0001", "1", 1, "Magazyn 1");
    platform::db::areas().close_all();
}

// One order line: goods code, quantity (warehouse 1, purchase price 5.00 unless given).
struct Line {
    const char* material;
    double ilosc;
    double cena = 5;
};

class ReservationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-orders-rez-template", build_folder), "zel-orders-rez");
        dir = folder->path();
        zel_test::fresh_run();
        orders::set_tab_par_zam(Value::array());  // not loaded yet, as in a fresh run
        platform::tk::pikedycja(true);
        platform::suite::_kat_ini(dir);
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
        platform::suite::ini_sp("0001", "1");
        open_tables();
        set("sp_ceny", Value(true));
        set("sp_ilosc", Value(2.0));
        platform::db::set_lock_policy(
            {std::chrono::milliseconds(150), std::chrono::milliseconds(10), {}});
    }
    void TearDown() override {
        zel_test::end_run();
        folder.reset();
    }
    // The shared tables, and the work table unless a station of a concurrency test asks so.
    void open_tables(bool work_table = true) {
        platform::db::set_deleted(true);
        ASSERT_TRUE(platform::db::_open_set("NAGLOWEK|POZYCJE|KONTRAHE|STAN_MAG|ZAMOW", ""));
        area("zamow").set_order(1);
        if (!work_table) return;
        const platform::suite::TableSchema* s = platform::suite::find_schema("TYMCZAS");
        ASSERT_NE(s, nullptr);
        if (!platform::db::areas().find("tymczas")) {
            if (!std::filesystem::exists(platform::suite::table_file(dir, "TYMCZAS")))
                platform::suite::create_table(dir, *s);
            platform::db::areas().open(platform::suite::table_file(dir, "TYMCZAS"), "tymczas",
                                       {.exclusive = true}, 0, false);
        }
        area("tymczas").set_order(1);
    }
    // The operator's permission level (the administrator without an operator table).
    void operator_level(int level) {
        platform::suite::Operator op;
        op.numer = 7;
        op.nazwisko = "Kowalski";
        op.uprawn = level;
        platform::suite::set_operator(op, {});
    }

    platform::db::WorkArea& area(const char* alias) {
        platform::db::WorkArea* w = platform::db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    uint32_t add(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
        platform::db::WorkArea& w = area(alias);
        platform::db::AreaGuard g(w.number());
        if (!w.append_blank()) throw std::runtime_error("append refused");
        for (const auto& [name, value] : fields) platform::db::put_field(w, name, value);
        w.table().flush_record();
        platform::db::_db_unlock(0);
        return w.recno();
    }
    void set(const char* name, Value v) { platform::memvar::declare_public(name) = std::move(v); }

    // A goods card in warehouse 1 with its stock on hand and reservation.
    uint32_t card(const char* material, double ilosc = 100, double rezerwacja = 0,
                  bool blokada = true, double cena = 5) {
        return add("stan_mag", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"filt", Value("11")},
                                {"material", Value(material)},
                                {"nazwa_mat", Value(std::string("Towar ") + material)},
                                {"magazyn", Value(1.0, 3, 0)},
                                {"jm", Value("szt")},
                                {"grupa", Value("t")},
                                {"cena", Value(cena, 13, 2)},
                                {"ilosc", Value(ilosc, 13, 5)},
                                {"rezerwacja", Value(rezerwacja, 13, 5)},
                                {"blokada", Value(blokada)}});
    }
    // An order header of the customer K1 with the reference given, and its lines (numbered 1
    // up); the header stays current in NAGLOWEK.
    uint32_t order(const std::string& odnosnik, std::initializer_list<Line> items) {
        const uint32_t h = add("naglowek", {{"przeds", Value("0001")},
                                            {"zaklad", Value("1")},
                                            {"odnosnik", Value(odnosnik)},
                                            {"dokument", Value("ZO ")},
                                            {"nr_dowodu", Value("ZO/" + odnosnik)},
                                            {"kontrahent", Value("K1")},
                                            {"status", Value(1.0)}});
        set_lines(odnosnik, items);
        area("naglowek").go_to(h);
        return h;
    }
    // The order's lines replaced (an edited order saved again).
    void set_lines(const std::string& odnosnik, std::initializer_list<Line> items) {
        platform::db::WorkArea& p = area("pozycje");
        {
            platform::db::AreaGuard g(p.number());
            for (p.go_top(); !p.eof(); p.skip()) {
                if (platform::db::field_text(p, "odnosnik") != odnosnik) continue;
                ASSERT_TRUE(platform::db::_rec_lock());
                p.delete_record();
                p.table().flush_record();
                platform::db::_db_unlock(0);
            }
        }
        int nr = 0;
        for (const Line& l : items)
            add("pozycje", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"odnosnik", Value(odnosnik)},
                            {"nr_poz", Value(platform::str(++nr, 5, 0))},
                            {"material", Value(l.material)},
                            {"magazyn", Value(1.0, 3, 0)},
                            {"cena", Value(l.cena, 13, 2)},
                            {"ilosc", Value(l.ilosc, 13, 5)}});
    }
    // The header of the order current in NAGLOWEK.
    void header(const std::string& odnosnik) {
        platform::db::WorkArea& n = area("naglowek");
        n.set_order(3);
        ASSERT_TRUE(n.seek(Value("00011" + odnosnik)));
    }

    // The customer K1 of the orders ("Kowal"), with its credit limit; KONTRAHE left on order 1.
    void customer_k1(double limit = 0) {
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("K1")},
                         {"skrot", Value("Kowal")},
                         {"nazwa", Value("Hurtownia Kowal")},
                         {"limit_z", Value(limit)}});
        area("kontrahe").set_order(1);
    }

    // The card's field.
    double on_card(const char* material, const char* field = "rezerwacja", double cena = 5) {
        platform::db::WorkArea& m = area("stan_mag");
        platform::db::KeepArea keep(&m);
        m.set_order(stock::kOrderGoodsPriceWh);
        if (!m.seek(Value(stock::card_key(material, cena, 1)))) throw std::runtime_error("no card");
        return platform::db::field_num(m, field);
    }
    // The card's reservation control flag.
    bool flag(const char* material, double cena = 5) {
        platform::db::WorkArea& m = area("stan_mag");
        platform::db::KeepArea keep(&m);
        m.set_order(stock::kOrderGoodsPriceWh);
        if (!m.seek(Value(stock::card_key(material, cena, 1)))) throw std::runtime_error("no card");
        return platform::db::field_value(m, "blokada").as_log();
    }
    // The reservation records of an order, in line order: {nr_poz, il_zamow, il_blok, new_blok}.
    struct Rec {
        int nr;
        double il_zamow, il_blok, new_blok;
        bool operator==(const Rec&) const = default;
    };
    std::vector<Rec> records(const std::string& odnosnik) {
        platform::db::WorkArea& z = area("zamow");
        platform::db::KeepArea keep(&z);
        z.set_order(1);
        std::vector<Rec> out;
        for (z.seek(Value("1" + odnosnik), true);
             !z.eof() && platform::db::field_text(z, "odnosnik") == odnosnik; z.skip())
            out.push_back({static_cast<int>(platform::val(platform::db::field_text(z, "nr_poz"))),
                           platform::db::field_num(z, "il_zamow"),
                           platform::db::field_num(z, "il_blok"),
                           platform::db::field_num(z, "new_blok")});
        return out;
    }
    // The sum of il_blok of every record holding the card.
    double held(const char* material, double cena = 5) {
        platform::db::WorkArea& z = area("zamow");
        platform::db::KeepArea keep(&z);
        double sum = 0;
        for (z.go_top(); !z.eof(); z.skip())
            if (platform::alltrim(platform::db::field_text(z, "material")) == material &&
                platform::db::field_num(z, "cena") == cena)
                sum += platform::db::field_num(z, "il_blok");
        return sum;
    }
    // The first screen row that closes a list's heading (its line and column junctions).
    static std::string heading_line(const std::string& screen) {
        for (size_t at = 0, end; at < screen.size(); at = end + 1) {
            end = screen.find('\n', at);
            if (end == std::string::npos) end = screen.size();
            const std::string row = screen.substr(at, end - at);
            for (const char* junction : {"─┬─", "─┼─", "-+-"})
                if (row.find(junction) != std::string::npos) return row;
        }
        return {};
    }
    platform::term::VirtualBackend& keys() {
        return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    }

    std::unique_ptr<zel_test::FolderCopy> folder;
    std::string dir;
};

}  // namespace reservations_testing
