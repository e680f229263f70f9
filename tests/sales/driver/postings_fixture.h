// The sales save with its postings on: the book of revenue and expenses, the VAT register,
// finance-accounting (the net value of goods A and B to account 700) and settlements, each
// without a question; an invoice saved and passed on by an operator, opened again for
// editing, and the document's entries in each ledger.
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/folders.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/term/keys.h"
#include "sales/driver/driver.h"
#include "stock/journal/journal.h"
#include "tests/sales/driver/driver_fixture.h"

namespace driver_testing {

class PostingsSave : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        open_ledgers();
        mark_kind("Fa ", {{"ksiega", "1"},
                          {"rodz_ewid", "SP"},
                          {"nr_ewid", "1"},
                          {"fk", "1"},
                          {"rozrach", "1"}});
        // The net value of every line of A and B goes to account 700.
        for (const char* mat : {"A", "B"})
            add("matkonta", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"rok", Value("2024")},
                             {"klucz", Value(platform::padr(mat, 13) + platform::str(1, 3))},
                             {"konto", Value("700")},
                             {"operacja", Value("s")},
                             {"strona", Value("m")},
                             {"procent", Value(100)},
                             {"kod_kwoty", Value(0)}});
        // The euro's rate record of a currency invoice.
        add("waluty", {{"id_kurs", Value("000001")},
                       {"waluta", Value("EUR")},
                       {"data", Value(platform::make_date(2024, 3, 14))},
                       {"kurs_wal_z", Value(4.0)},
                       {"kurs_wal_s", Value(4.0)},
                       {"kurs_sred", Value(4.0)}});
        settings();
    }
    // The posting settings (the parameters a start reads again are set anew after it).
    void settings() {
        set("sp_reszta", Value(false));
        for (const char* f :
             {"_wrk_vat", "p_vat", "_wrk_ksiega", "p_ksiega", "_wrk_rozrach", "_wrk_fk", "p_fk"})
            set(f, Value(true));
        for (const char* f : {"_wrk_ryczalt", "p_ryczalt", "sp_dodfk"}) set(f, Value(false));
        for (const char* f :
             {"sp_vat", "sp_ksieg", "sp_rozr", "sp_kontr", "sp_rr_dane", "sp_fk", "sp_wyb_kwal"})
            set(f, Value(1));
        set("sp_fktowar", Value(2));
        set("sp_zaplac", Value(0));
        set("sp_zamfakt", Value(0));
        set("p_query", Value(1));
        set("pikoperator", Value("TESTER"));
        set("pik_data", Value(platform::make_date(2024, 3, 15)));
    }
    // The tables the postings write, opened as the program opens them.
    void open_ledgers() {
        ASSERT_TRUE(db::_open_set(
            "KONTRAHE | VAT | SUMY_VAT | VAT_WAL | KSIEGA | OPIS | ROZRACH | PLATNOSC | FK_DOK | "
            "FK_OBR | FK_STAT | MATKONTA | WALUTY",
            ""));
        ASSERT_TRUE(db::_open_local(platform::suite::config_folder(), "PRZEDS", "przeds"));
    }
    // The next start after a station died: the postings it left half-way undone, the tables
    // opened again, a journal it left completed.
    void next_start() {
        db::areas().close_all();
        platform::suite::recover_postings(db::przeds_path());
        restart();
        open_ledgers();
        settings();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        platform::suite::finish_left_settlements();
    }
    // What the header form leaves for a document passed on by an operator.
    void passed_on() {
        mv::assign("nSeryjny", Value(0));
        mv::assign("bylo_f10", Value(true));
        mv::assign("czy_ksieg", Value(true));
        mv::assign("_data_plat", Value(platform::make_date(2024, 3, 29)));
        mv::assign("_forma_plat", Value("przelew"));
    }
    void in_euro() {
        mv::assign("jest_waluta", Value(true));
        mv::assign("_waluta", Value("EUR"));
        mv::assign("_id_kurs", Value("000001"));
        mv::assign("_wart_kursu", Value(4.0));
    }
    // A new invoice of A x a, saved and passed on; its header record.
    uint32_t invoice(double a, bool euro) {
        begin();
        if (euro) in_euro();
        lines({{"A", a}});
        passed_on();
        EXPECT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
        state_.reset();
        area("tymczas").table().zap();
        return live("naglowek").back();
    }
    // A new invoice of 5 A (61.50) saved and passed on, paid at its save with the money not taken
    // through the cash desk: the book's message, "Czy dokonac` pl`atnos`ci dokumentu ?" yes, the
    // payment window accepted as proposed. Its header record.
    uint32_t paid_invoice() {
        set("sp_zaplac", Value(1));
        set("sp_kasa", Value(0));
        keys().key(platform::term::K_ENTER).type("T").key(platform::term::K_CTRL_W);
        const uint32_t rec = invoice(5, false);
        EXPECT_EQ(keys().pending(), 0u);
        return rec;
    }
    // A new invoice of 5 A (61.50) paid in cash, saved and passed on, its save's questions
    // answered by the keys scripted before; its header record in `rec`.
    void save_cash_invoice(uint32_t& rec) {
        begin();
        lines({{"A", 5}});
        passed_on();
        mv::assign("_forma_plat", Value("Goto`wka"));
        ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
        state_.reset();
        area("tymczas").table().zap();
        EXPECT_EQ(keys().pending(), 0u);
        rec = live("naglowek").back();
    }
    // A new invoice of 5 A paid in full at its save (61.50) and the payment passed to the cash
    // module, saved and passed on; its header record in `rec`.
    void invoice_paid_to_cash(uint32_t& rec) {
        set("sp_zaplac", Value(1));
        set("sp_kasa", Value(1));
        // The book's message, "Czy dokonac` pl`atnos`ci dokumentu ?" yes, the payment window
        // accepted as proposed (the whole 61.50), the cash question yes.
        keys().key(platform::term::K_ENTER).type("T").key(platform::term::K_CTRL_W).type("T");
        save_cash_invoice(rec);
    }
    // The invoice opened for editing as the run opens it (the customer, kind and number it had
    // kept as the old ones).
    void open_for_edit(uint32_t rec) {
        open_as(3, rec);
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        ASSERT_TRUE(sales::load_stored_items());
        mv::assign("_old_kont", mv::value("_kontrahent"));
        mv::assign("_old_dok", mv::value("_dokument"));
        mv::assign("_old_numer", mv::value("text_dowodu"));
        passed_on();
    }
    struct Entry {
        int records = 0;
        std::set<double> positions;
        double amount = 0;
    };
    // Live records of the document in a ledger, their positions and the sum of a field.
    Entry entries(const char* alias, const std::string& odn, const char* amount,
                  const char* rodzaj = nullptr) {
        Entry e;
        db::WorkArea& w = area(alias);
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted() || db::field_text(w, "odnosnik") != odn) continue;
            if (rodzaj && db::field_text(w, "rodzaj") != rodzaj) continue;
            ++e.records;
            if (db::has_field(w, "lp")) e.positions.insert(db::field_num(w, "lp"));
            e.amount += db::field_num(w, amount);
        }
        return e;
    }
    // A document's finance-accounting posting in its two parts: the rows of the account split
    // by goods (an account named) and the document's own amounts (no account).
    struct FkParts {
        Entry accounts, own;
    };
    FkParts fk_parts(const std::string& odn) {
        FkParts parts;
        db::WorkArea& w = area("fk_dok");
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted() || db::field_text(w, "odnosnik") != odn ||
                db::field_text(w, "rodzaj") != "S")
                continue;
            Entry& e =
                platform::alltrim(db::field_text(w, "konto")).empty() ? parts.own : parts.accounts;
            ++e.records;
            e.positions.insert(db::field_num(w, "lp"));
            e.amount += db::field_num(w, "kwota");
        }
        return parts;
    }
    struct Settled {
        double wartosc = 0, do_zaplaty = 0, kw_pod_doz = 0;
    };
    // Live settlement entries of the sale side: "customer number" -> amounts.
    std::map<std::string, Settled> settlements() {
        std::map<std::string, Settled> out;
        db::WorkArea& w = area("rozrach");
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted()) continue;
            out[platform::alltrim(db::field_text(w, "kontrahent")) + " " +
                platform::alltrim(db::field_text(w, "nr_dowodu"))] = {
                db::field_num(w, "wartosc"), db::field_num(w, "do_zaplaty"),
                db::field_num(w, "kw_pod_doz")};
        }
        return out;
    }
};

}  // namespace driver_testing
