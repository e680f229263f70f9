// The stocktaking tests' fixture: a throw-away data folder (goods A with lots 2.00 x 4 and
// 3.00 x 6, goods B with a lot 5.00 x 5, both in warehouse 1, with price history) with the
// stocktaking kind "In ", a count saved as the editor saves it, the emission as the driver runs
// it, a saved stocktaking edited and saved again, and readers of its difference records.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "app/startup.h"
#include "desk/stocktaking/stocktaking.h"
#include "documents/doc_kinds.h"
#include "documents/documents.h"
#include "platform/term/keys.h"
#include "tests/support/folder_tree.h"
#include "tests/support/kill_loop.h"
#include "tests/warehouse/save/save_fixture.h"

namespace stocktaking_testing {

using namespace warehouse_save_testing;

struct Count {
    const char* material;
    double ilosc;
    double cena;
    int magazyn = 1;
};

class Stocktaking : public WarehouseSave {
  protected:
    void SetUp() override {
        WarehouseSave::SetUp();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("In ")},
                         {"nazwa_dok", Value("Inwentaryzacja")},
                         {"oper_kier", Value("i")},
                         {"magazyn", Value("1")}});
    }
    void TearDown() override {
        if (!kept_.empty()) zel_test::remove_tree(kept_);
        WarehouseSave::TearDown();
    }

    // The data folder as it stands kept aside (its tables closed), so that each case of a
    // table starts from it again: from_kept() puts it back and makes a fresh run on it.
    void keep_folder() {
        db::areas().close_all();
        kept_ = dir + "-kept";
        zel_test::remove_tree(kept_);
        zel_test::copy_tree(dir, kept_);
    }
    void from_kept() {
        zel_test::restore_folder(kept_, dir);
        restart();
    }

    // The sheet the emission tests emit: B holds a second lot at its price (B's card at 7, so
    // that its own change goes through the recovery too); A counted 5 at 2.00 and 1 at 7.00.
    void count_with_a_second_lot_of_b() {
        a_second_lot_of_b();
        ASSERT_TRUE(save_count({{"A", 5, 2.0}, {"A", 1, 7.0}}));
    }
    // B at 5.00 held by two lots, 5 and 2: its card holds 7.
    void a_second_lot_of_b() {
        lot("B", 1, 5.0, 2, 2);
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r : live("stan_mag")) {
            s.go_to(r);
            if (db::field_text(s, "filt") == "11" && db::field_num(s, "magazyn") == 1 &&
                platform::alltrim(db::field_text(s, "material")) == "B")
                change(r, {{"ilosc", Value(7.0)}});
        }
    }

    // The editor's state of a new stocktaking and its counted rows, saved as the editor saves.
    bool save_count(const std::vector<Count>& counts, bool skip_zero = true) {
        begin_wh("1");
        for (const auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
                 {"operacja", Value("9")},
                 {"_typ", Value("nic")},
                 {"_dokument", Value("In ")},
                 {"_kontrahent", Value(platform::str(0, 6))},
                 {"_czy_bilans", Value(false)},
                 {"czy_inw", Value(true)},
                 {"suma_wart", Value(0)}})
            mv::assign(name, v);
        propose("In ", "_nr_dowodu", "text_dowodu");
        for (const Count& c : counts)
            add("tymczas", {{"material", Value(c.material)},
                            {"magazyn", Value(c.magazyn)},
                            {"ilosc", Value(c.ilosc)},
                            {"cena", Value(c.cena)},
                            {"wartosc_p", Value(platform::e_round(c.ilosc * c.cena, 2))},
                            {"vat_symbol", Value("A")},
                            {"grupa", Value("t")}});
        if (before_save_) before_save_();
        const bool ok = warehouse::zapis_dan(false, skip_zero, "");
        wh_state_.reset();
        return ok;
    }
    // Run by save_count once the number is proposed, before the save.
    std::function<void()> before_save_;
    std::string stocktaking_ref() {
        db::WorkArea& n = area("naglowek");
        n.go_to(header_of("In "));
        return db::field_text(n, "odnosnik");
    }
    // The emission as the driver runs it: the locks, the differences table, the update.
    bool emit(bool zero_uncounted_prices, bool zero_not_included, const std::string& magi = "") {
        const std::string odn = stocktaking_ref();
        area("naglowek").go_to(header_of("In "));
        stock::StocktakingLocks locks;
        if (!stock::blokuj_inwent(locks)) return false;
        if (!stock::baza_roznic(odn)) return false;
        area("naglowek").go_to(header_of("In "));
        keys().key(platform::term::K_ENTER);  // the closing report
        const bool ok = stock::akt_stany(magi, zero_not_included, zero_uncounted_prices);
        sales::zamknij_tymczas();
        return ok;
    }
    // The difference records of the stocktaking as "material warehouse price change kind".
    std::multiset<std::string> differences() {
        std::multiset<std::string> out;
        const std::string odn = stocktaking_ref();
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != odn || db::field_text(p, "nr_poz") != "    0")
                continue;
            out.insert(platform::alltrim(db::field_text(p, "material")) + " " +
                       platform::alltrim(platform::str(db::field_num(p, "magazyn"), 3)) + " " +
                       platform::alltrim(platform::str(db::field_num(p, "cena"), 13, 2)) + " " +
                       qty(db::field_num(p, "il_analit")) + " k" +
                       qty(db::field_num(p, "podat_obr")));
        }
        return out;
    }
    bool emitted() {
        db::WorkArea& n = area("naglowek");
        n.go_to(header_of("In "));
        return !db::field_value(n, "czy_nic").as_log();
    }
    std::string opis() {
        db::WorkArea& n = area("naglowek");
        n.go_to(header_of("In "));
        return db::field_value(n, "opis").as_str();
    }
    // A saved stocktaking opened again in the editor (its items loaded into the work table in
    // item order, row k being item k), edited and saved: rows set to a new quantity, rows
    // deleted (by item number), rows typed in after them.
    struct Edit {
        std::map<int, double> quantities;
        std::vector<int> deleted;
        std::vector<Count> added;
        bool skip_zero = true;
    };
    bool resave(const Edit& e) {
        const std::string odn = stocktaking_ref();
        db::WorkArea& n = area("naglowek");
        n.go_to(header_of("In "));
        const double numer = platform::val(db::field_text(n, "numer"));
        const std::string text = db::field_text(n, "nr_dowodu");
        begin_wh("1");
        for (const auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
                 {"operacja", Value("9")},
                 {"_typ", Value("nic")},
                 {"_dokument", Value("In ")},
                 {"_kontrahent", Value(platform::str(0, 6))},
                 {"_czy_bilans", Value(false)},
                 {"czy_inw", Value(true)},
                 {"czy_edycja", Value(true)},
                 {"suma_wart", Value(0)},
                 {"_odnosnik", Value(odn)},
                 {"_nr_dowodu", Value(numer)},
                 {"text_dowodu", Value(text)}})
            mv::assign(name, v);
        if (db::areas().find("tymczas")) sales::zamknij_tymczas();
        if (!sales::przep_tymczas(Value(true), Value(), Value(), Value(true))) return false;
        db::WorkArea& p = area("pozycje");
        std::map<int, uint32_t> items;
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            const int nr = static_cast<int>(platform::val(db::field_text(p, "nr_poz")));
            if (db::field_text(p, "odnosnik") == odn && nr > 0) items[nr] = r;
        }
        Value counter(0);
        for (const auto& [nr, r] : items) {
            p.go_to(r);
            stock::add_rek_tymczas("pozycje", true, Value(), &counter);
        }
        db::WorkArea& t = area("tymczas");
        for (const auto& [row, q] : e.quantities) {
            t.go_to(static_cast<uint32_t>(row));
            put(t, "ilosc", Value(q));
            put(t, "wartosc_p", Value(platform::e_round(q * db::field_num(t, "cena"), 2)));
            t.table().flush_record();
        }
        for (int row : e.deleted) {
            t.go_to(static_cast<uint32_t>(row));
            t.delete_record();
            t.table().flush_record();
        }
        for (const Count& c : e.added)
            add("tymczas", {{"material", Value(c.material)},
                            {"magazyn", Value(c.magazyn)},
                            {"ilosc", Value(c.ilosc)},
                            {"cena", Value(c.cena)},
                            {"wartosc_p", Value(platform::e_round(c.ilosc * c.cena, 2))},
                            {"vat_symbol", Value("A")},
                            {"grupa", Value("t")}});
        const bool ok = warehouse::zapis_dan(true, e.skip_zero, "");
        wh_state_.reset();
        sales::zamknij_tymczas();
        return ok;
    }
    double header_value() {
        db::WorkArea& n = area("naglowek");
        n.go_to(header_of("In "));
        return db::field_num(n, "wartosc");
    }
    // The saved stocktaking as a save leaves it: its counted items (difference records left
    // out), its difference records, A's lots and the cards of A and B (warehouse 1), its value.
    void expect_stocktaking(const std::vector<std::string>& items,
                            const std::multiset<std::string>& diffs,
                            const std::vector<double>& lots_a, double card_a, double card_b,
                            double value) {
        EXPECT_TRUE(emitted());
        std::vector<std::string> counted = doc_items(stocktaking_ref());
        std::erase_if(counted, [](const std::string& s) { return s.ends_with(" 0/"); });
        EXPECT_EQ(counted, items);
        EXPECT_EQ(differences(), diffs);
        EXPECT_EQ(lot_quantities("A"), lots_a);
        EXPECT_EQ(card_quantity("A"), card_a);
        EXPECT_EQ(card_quantity("B"), card_b);
        EXPECT_DOUBLE_EQ(header_value(), value);
    }
    // The saved stocktaking continued in the editor as the register opens it: the kind taken,
    // at_browse run when the items are shown, the keys typed in the item browse, then saved
    // with Ctrl+W (repeated rows not summed, zero rows left out).
    void continue_and_save(const std::vector<int>& browse_keys,
                           const std::function<void()>& at_browse = {}) {
        keys().key(platform::term::K_ENTER);  // the kind
        if (at_browse) keys().action(at_browse);
        for (int key : browse_keys) keys().key(key);
        keys().key(platform::term::K_CTRL_W);
        keys().key('N');  // no summing of repeated rows at the save
        keys().key('T');  // zero rows left out
        area("naglowek").go_to(header_of("In "));
        stock::inwentar(2);
        EXPECT_EQ(keys().pending(), 0u);
    }

  private:
    std::string kept_;
};

// The stocktaking printouts' fixture: the kinds in place, the process in the data folder (the
// printouts' files go there, and the folder it ran from comes back), the print settings of a
// plain text page.
class StocktakingPrinting : public Stocktaking {
  protected:
    void SetUp() override {
        Stocktaking::SetUp();
        ASSERT_TRUE(documents::przep_dok());
        cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        set("p_graf", Value(false));
        app::ini_zn();
        set("pt_wart", Value("999999999999.99"));
        set("pt_wart_s", Value("999 999 999 999.99"));
        set("sp_lmargin", Value(0));
        set("p_licz_wie", Value(200));
        set("p_nazwa_p", Value("FIRMA"));
        set("p_nazwa_z", Value("ZAKLAD"));
    }
    void TearDown() override {
        if (!cwd_.empty()) std::filesystem::current_path(cwd_);
        Stocktaking::TearDown();
    }

  private:
    std::filesystem::path cwd_;
};

}  // namespace stocktaking_testing
