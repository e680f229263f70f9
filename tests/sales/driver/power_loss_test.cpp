// The sales invoice with its postings (book, VAT register, finance-accounting, settlements) cut
// short by a loss of power at each change it makes to a file: after the next start's recoveries
// the invoice is whole or not there, each posting whole or undone and never doubled, every tag
// agrees with its table, the ledger's rules hold, nothing told as saved is lost (the header's
// posting marks included) and the next invoice is saved.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "goods/adddata/item_data.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/term/console.h"
#include "tests/sales/driver/postings_fixture.h"
#include "tests/support/asked_postings.h"
#include "tests/support/next_start.h"
#include "tests/support/power_loss.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

class InvoicePowerLoss : public driver_testing::PostingsSave {
  protected:
    // The next start as far as its main menu: the postings and quantities a dead station left
    // undone, the tables opened, the journal finished.
    void next_start() {
        zel_test::recover_before_tables();
        restart();
        if (HasFatalFailure()) return;
        open_ledgers();
        ASSERT_TRUE(db::_open_set("POZYDOD", ""));
        settings();
        zel_test::recover_with_tables();
    }
    // An invoice of A x a passed on (its postings made), saved.
    bool save_invoice(double a) {
        begin();
        lines({{"A", a}});
        passed_on();
        return sales::write_all(Value("tak"), Value(false), Value());
    }
    zel_test::PowerLossLoop loop() {
        db::areas().close_all();
        zel_test::PowerLossLoop l;
        l.folder = dir;
        l.open = [this] {
            start_of_run();
            settings();
            open_run_tables();
            open_ledgers();
            // The item data of documents, opened by the start with the document tables: the
            // save records its transfer there after its journal's replay.
            if (!db::_open_set("POZYDOD", "")) throw std::runtime_error("no POZYDOD");
        };
        l.work = [this] { return save_invoice(5); };
        l.recover = [this] { next_start(); };
        // The document and the stock; its postings (undone by the next start while the save
        // had not told its end, to be made again) only once it was told saved.
        l.state = [] {
            return zel_test::tables_state(
                {"naglowek", "pozycje", "stan_mag", "dokument", "pozydod"},
                {"czas", "data_obow", "data_kontr", "data_zakld", "lp", "do_vat", "do_fk",
                 "rozrach"});
        };
        l.told_state = [] {
            return zel_test::tables_state({"naglowek", "pozycje", "stan_mag", "dokument", "pozydod",
                                           "ksiega", "vat", "rozrach", "fk_dok"},
                                          {"czas", "data_obow", "data_kontr", "data_zakld"});
        };
        l.more = [this] {
            std::vector<std::string> out;
            if (journal_left()) out.push_back("a journal is left after the start");
            return out;
        };
        l.again = [this] {
            next_start();
            return save_invoice(1);
        };
        return l;
    }
};

// The invoice paid in cash at its save and the payment passed to the cash module (sp_kasa 1,
// "Czy przesłać zapłatę do KASY/BANKU ?" yes): its payment, its settlement paid and its cash row
// stand or go with the header's marks of them (the payment date, do_kasy), after the next start
// and after the document is saved again (which asks for no payment once it is paid).
class CashInvoicePowerLoss : public InvoicePowerLoss {
  protected:
    void cash_settings() {
        set("sp_zaplac", Value(1));
        set("sp_kasa", Value(1));
    }
    // The answers of a save that pays: the book's message, "Czy dokonać płatności dokumentu ?"
    // yes, the payment window as proposed, the cash question yes.
    void pay_keys() {
        keys().key(platform::term::K_ENTER).type("T").key(platform::term::K_CTRL_W).type("T");
    }
    bool save_paid(double a) {
        pay_keys();
        begin();
        lines({{"A", a}});
        passed_on();
        mv::assign("_forma_plat", Value("Goto`wka"));
        return sales::write_all(Value("tak"), Value(false), Value()) && keys().pending() == 0;
    }
    void start_again() {
        next_start();
        if (HasFatalFailure()) return;
        cash_settings();
        ASSERT_TRUE(db::_open_set("KASA_OBR", "S"));
    }
    // The live rows of a ledger for the document of the header.
    int rows_of(const char* alias, db::WorkArea& n) {
        db::WorkArea& w = area(alias);
        int found = 0;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted() &&
                db::field_text(w, "dokument") == db::field_text(n, "dokument") &&
                db::field_text(w, "nr_dowodu") == db::field_text(n, "nr_dowodu"))
                ++found;
        }
        return found;
    }
    // Each header's marks against what stands of its payment: do_kasy 1 exactly when its cash
    // row stands, a payment date exactly when its payment does.
    std::vector<std::string> marks_apart() {
        std::vector<std::string> out;
        db::WorkArea& n = area("naglowek");
        for (uint32_t rec : live("naglowek")) {
            n.go_to(rec);
            const std::string doc = platform::alltrim(db::field_text(n, "nr_dowodu"));
            const int cash = rows_of("kasa_obr", n), paid = rows_of("platnosc", n);
            if (db::field_num(n, "do_kasy") != (cash > 0 ? 1 : 0))
                out.push_back(doc + ": do_kasy " + platform::str(db::field_num(n, "do_kasy"), 1) +
                              " with " + std::to_string(cash) + " cash row(s)");
            if (db::field_value(n, "data_zapl").date().empty() != (paid == 0))
                out.push_back(doc + ": payment date '" +
                              platform::dtos(db::field_value(n, "data_zapl").date()) + "' with " +
                              std::to_string(paid) + " payment(s)");
        }
        return out;
    }
    zel_test::PowerLossLoop cash_loop() {
        zel_test::PowerLossLoop l = loop();
        const auto open = l.open;
        l.open = [this, open] {
            open();
            cash_settings();
        };
        l.work = [this] { return save_paid(5); };
        l.recover = [this] { start_again(); };
        l.state = [] {
            return zel_test::tables_state(
                {"naglowek", "pozycje", "stan_mag", "dokument", "pozydod"},
                {"czas", "data_obow", "data_kontr", "data_zakld", "lp", "do_vat", "do_fk",
                 "rozrach", "do_kasy", "data_zapl"});
        };
        l.told_state = [] {
            return zel_test::tables_state(
                {"naglowek", "pozycje", "stan_mag", "dokument", "pozydod", "ksiega", "vat",
                 "rozrach", "fk_dok", "platnosc", "kasa_obr"},
                {"czas", "data_obow", "data_kontr", "data_zakld"});
        };
        const auto more = l.more;
        l.more = [this, more] {
            std::vector<std::string> out = more();
            for (const std::string& p : marks_apart()) out.push_back("after the start: " + p);
            return out;
        };
        // The invoice saved again as the start asks (paid where its settlement still owes), or
        // a new one where none stands.
        l.again = [this] {
            start_again();
            if (HasFatalFailure()) return false;
            const std::vector<uint32_t> headers = live("naglowek");
            if (headers.empty()) return save_paid(1);
            db::WorkArea& n = area("naglowek");
            n.go_to(headers.back());
            bool owed = true;
            db::WorkArea& r = area("rozrach");
            for (uint32_t rec = 1; rec <= r.table().record_count(); ++rec) {
                r.go_to(rec);
                if (!r.table().deleted() &&
                    db::field_text(r, "nr_dowodu") == db::field_text(n, "nr_dowodu"))
                    owed = db::field_num(r, "do_zaplaty") != 0;
            }
            if (owed) pay_keys();
            open_for_edit(headers.back());
            if (HasFatalFailure()) return false;
            mv::assign("_forma_plat", Value("Goto`wka"));
            const bool saved = sales::write_all(Value("tak"), Value(false), Value());
            return saved && keys().pending() == 0;
        };
        l.more_after_again = [this] { return marks_apart(); };
        return l;
    }
};

// An invoice posted to the book, the VAT register, finance-accounting and settlements, opened
// again and saved passing nothing on: whatever the loss, after the next start and after the
// invoice is saved again (again passing nothing on) each header's mark stands exactly when its
// posting does, so that a statement never posts it a second time nor leaves it out.
class InvoiceEditPowerLoss : public InvoicePowerLoss {
  protected:
    // The live rows of a ledger for the document of the header: by its reference, or where the
    // ledger has none (settlements) by its kind and number, an entry taken off (its amount 0,
    // left under an old customer) not counted.
    int rows_of(const char* alias, db::WorkArea& n) {
        db::WorkArea& w = area(alias);
        const bool by_ref = db::has_field(w, "odnosnik");
        int found = 0;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted() || (!by_ref && db::field_num(w, "wartosc") == 0)) continue;
            if (by_ref ? db::field_text(w, "odnosnik") == db::field_text(n, "odnosnik")
                       : db::field_text(w, "dokument") == db::field_text(n, "dokument") &&
                             db::field_text(w, "nr_dowodu") == db::field_text(n, "nr_dowodu"))
                ++found;
        }
        return found;
    }
    std::vector<std::string> marks_apart() {
        std::vector<std::string> out;
        db::WorkArea& n = area("naglowek");
        for (uint32_t rec : live("naglowek")) {
            n.go_to(rec);
            const std::string doc = platform::alltrim(db::field_text(n, "nr_dowodu"));
            struct Mark {
                const char* field;
                const char* ledger;
            };
            for (const Mark& m : {Mark{"lp", "ksiega"}, Mark{"rozrach", "rozrach"},
                                  Mark{"do_vat", "vat"}, Mark{"do_fk", "fk_dok"}}) {
                const Value v = db::field_value(n, m.field);
                const bool set = v.is_log() ? v.log() : v.as_num(0) != 0;
                const int rows = rows_of(m.ledger, n);
                if (set != (rows > 0))
                    out.push_back(doc + ": " + m.field + (set ? " set" : " blank") + " with " +
                                  std::to_string(rows) + " " + m.ledger + " row(s)");
            }
        }
        return out;
    }
    bool save_again(uint32_t rec) {
        open_for_edit(rec);
        if (HasFatalFailure()) return false;
        return sales::write_all(Value("nie"), Value(false), Value());
    }
    // The sweep of a posted invoice's save again: its states at every fifth point, those kept in
    // part at every tenth; losses both before the header stood anew and after.
    void sweep(zel_test::PowerLossLoop l) {
        l.stride = 5;
        l.step = 10;
        const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(l);
        EXPECT_GT(r.changes, 10);
        EXPECT_GT(r.saved_points, 0);
        EXPECT_GT(r.points - r.saved_points, 0);
        zel_test::expect_no_power_loss_faults(r);
    }
    zel_test::PowerLossLoop edit_loop(uint32_t rec) {
        zel_test::PowerLossLoop l = loop();
        l.work = [this, rec] { return save_again(rec); };
        const auto more = l.more;
        l.more = [this, more] {
            std::vector<std::string> out = more();
            for (const std::string& p : marks_apart()) out.push_back("after the start: " + p);
            return out;
        };
        l.again = [this, rec] {
            next_start();
            if (HasFatalFailure()) return false;
            return save_again(rec);
        };
        l.more_after_again = [this] { return marks_apart(); };
        return l;
    }
};

// The invoice, new or posted and saved again, with every posting asked (the book, VAT,
// finance-accounting and settlement settings at 2) and every question answered "Nie".
class InvoiceEditAskedPowerLoss : public InvoiceEditPowerLoss {
  protected:
    void asking() {
        for (const char* f : {"sp_ksieg", "sp_vat", "sp_fk", "sp_rozr"}) set(f, Value(2));
    }
    // The four questions answered "Nie" to a save: an invoice of A x 5, or the stored one (its
    // record) saved again.
    bool save_asked(uint32_t rec) {
        if (rec != 0) {
            open_for_edit(rec);
            if (HasFatalFailure()) return false;
        } else {
            begin();
            lines({{"A", 5}});
            passed_on();
        }
        asking();
        zel_test::answer_no(dir, 4);
        const bool saved = sales::write_all(Value("tak"), Value(false), Value());
        return saved && keys().pending() == 0;
    }
    zel_test::QuestionsSeen seen_;
    // The sweep's loop (the new invoice's, or the stored one's saved again) with the questions
    // answered "Nie" and the start's message checked against how far they went.
    zel_test::PowerLossLoop asked_loop(uint32_t rec) {
        zel_test::PowerLossLoop l = rec != 0 ? edit_loop(rec) : loop();
        l.device_files = {zel_test::kQuestionsProgress};
        l.work = [this, rec] {
            zel_test::note_answers_when_posted(dir);
            return save_asked(rec);
        };
        const auto more = l.more;
        l.more = [this, more] {
            std::vector<std::string> out = more();
            zel_test::check_unposted_message(dir, !live("naglowek").empty(), seen_, out);
            return out;
        };
        l.again = [this, rec] {
            next_start();
            if (HasFatalFailure()) return false;
            return save_asked(rec);
        };
        return l;
    }
};

// The posted invoice saved again with its customer changed (1 to 2), "Czy usuna`c` stary zapis w
// rozrachunkach ?" answered yes: the old customer's entry is taken off and the new customer's
// written. Whatever the loss, the document never owes under two customers: after the next start
// at most one entry holds its amounts, and after it is saved again (to customer 2, as the start
// asks) exactly one, customer 2's, with the header's mark of it.
class InvoiceCustomerChangePowerLoss : public InvoiceEditPowerLoss {
  protected:
    // An invoice of A x 5 saved with its postings: its header's record and number.
    void posted_invoice(uint32_t& rec, std::string& numer) {
        ASSERT_TRUE(save_invoice(5));
        state_.reset();
        area("tymczas").table().zap();
        rec = live("naglowek").back();
        area("naglowek").go_to(rec);
        numer = platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    }
    std::string header_customer(uint32_t rec) {
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        return platform::alltrim(db::field_text(n, "kontrahent"));
    }
    // What the document's entries hold, by customer (those holding nothing left out): what each
    // still owes, or with `value` the amount it was written for.
    std::map<std::string, double> owed(const std::string& numer, const char* field = "do_zaplaty") {
        std::map<std::string, double> out;
        db::WorkArea& r = area("rozrach");
        for (uint32_t rec = 1; rec <= r.table().record_count(); ++rec) {
            r.go_to(rec);
            if (!r.table().deleted() &&
                platform::alltrim(db::field_text(r, "nr_dowodu")) == numer &&
                db::field_num(r, field) != 0)
                out[platform::alltrim(db::field_text(r, "kontrahent"))] +=
                    platform::e_round(db::field_num(r, field), 2);
        }
        return out;
    }
    // The customers whose live entries of the document hold its amounts.
    std::vector<std::string> owing(const std::string& numer) {
        std::vector<std::string> out;
        for (const auto& [k, v] : owed(numer, "wartosc")) out.push_back(k);
        return out;
    }
    // Opened for editing, its customer made `customer`, saved with its postings made again; the
    // keys: the book's message and the old entry's question yes where the save changes the
    // customer or an entry of another customer still owes.
    bool save_to_customer(uint32_t rec, const std::string& numer, const std::string& customer) {
        const std::vector<std::string> owes = owing(numer);
        if (header_customer(rec) != customer ||
            std::any_of(owes.begin(), owes.end(), [&](const std::string& k) { return k != customer; }))
            keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
        open_for_edit(rec);
        if (HasFatalFailure()) return false;
        mv::assign("_kontrahent", Value(platform::padl(customer, 6)));
        const bool saved = sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed"));
        return saved && keys().pending() == 0;
    }
    // The sweep's loop of the change to customer 2; saved again after the start to `again` (2 as
    // the start asks, or another customer: 3, or back to 1), which must then be the one customer
    // owing, the document's gross once (`gross`; 0: any amount).
    zel_test::PowerLossLoop change_loop(uint32_t rec, const std::string& numer,
                                        const std::string& again = "2", double gross = 0) {
        zel_test::PowerLossLoop l = edit_loop(rec);
        l.work = [this, rec, numer] { return save_to_customer(rec, numer, "2"); };
        const auto more = l.more;
        l.more = [this, more, numer] {
            std::vector<std::string> out = more();
            const std::vector<std::string> owes = owing(numer);
            if (owes.size() > 1)
                out.push_back("after the start: " + std::to_string(owes.size()) +
                              " entries owe the document's amounts");
            return out;
        };
        l.again = [this, rec, numer, again] {
            next_start();
            if (HasFatalFailure()) return false;
            return save_to_customer(rec, numer, again);
        };
        const auto marks = l.more_after_again;
        l.more_after_again = [this, marks, rec, numer, again, gross] {
            std::vector<std::string> out = marks();
            const std::map<std::string, double> now = owed(numer);
            if (now.size() != 1 || now.begin()->first != again ||
                (gross != 0 && std::abs(now.begin()->second - gross) > 0.001)) {
                std::string who;
                for (const auto& [k, v] : now) who += " " + k + ":" + platform::str(v, 12, 2);
                out.push_back("saved again to customer " + again +
                              ": what the entries owe is" +
                              (who.empty() ? std::string(" nothing") : who));
            }
            if (header_customer(rec) != again)
                out.push_back("saved again: the header's customer is not " + again);
            return out;
        };
        return l;
    }
};

// A station that died in its invoice's last steps, on a disk that kept the index of one of the
// tables those steps write and not the record the index names (the table's file as before the
// save): the tag holds a record its table lacks. `die` arms the kill in the saving station;
// `alias` is the table. The next start checks the tags of the tables its station's save
// touched and builds again the one that disagrees, before anything seeks by it.
class InvoiceLeftWithATagAhead : public InvoicePowerLoss {
  protected:
    // The station's save killed where `die` says, the table's file then put back as it was
    // before the save (its index keeping the save's key).
    void leave_a_tag_ahead(const char* alias, const std::function<void()>& die) {
        zel_test::PowerLossLoop l = loop();
        const std::string kept = dir + "-table-before";
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                l.open();
                db::WorkArea* w = db::areas().find(alias);
                if (!w) _exit(3);
                std::filesystem::copy_file(w->table().path(), kept,
                                           std::filesystem::copy_options::overwrite_existing);
                die();
                save_invoice(5);
            } catch (...) {
                _exit(4);
            }
            _exit(5);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not killed: " << status;
        // The disk kept the index and not the table's new record.
        const std::string path =
            db::find_file_nocase(db::table_folder(alias), std::string(alias) + ".dbf");
        ASSERT_FALSE(path.empty());
        std::filesystem::copy_file(kept, path, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(kept);
    }
    void start_after(const char* alias, const std::function<void()>& die) {
        leave_a_tag_ahead(alias, die);
        if (HasFatalFailure()) return;
        next_start();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(db::_open_set(alias, ""));
        EXPECT_TRUE(zel_test::tag_disagreements(area(alias)).empty())
            << zel_test::tag_disagreements(area(alias)).front();
        EXPECT_TRUE(save_invoice(1));
    }
};

// The invoice's item data: its transfer recorded after the journal's replay, the journal left.
TEST_F(InvoiceLeftWithATagAhead, TheStartBuildsAgainTheItemDataTagNamingARecordTheTableLacks) {
    start_after("POZYDOD", [] {
        goods::set_item_data_point_hook([](std::string_view point) {
            if (point == "intent recorded") ::raise(SIGKILL);
        });
    });
}

// The VAT register: the invoice's postings made, the journal gone, the postings' note left.
TEST_F(InvoiceLeftWithATagAhead, TheStartBuildsAgainTheVatTagNamingARecordTheTableLacks) {
    start_after("VAT", [] {
        platform::suite::set_posting_fault([](std::string_view point) {
            if (point == "postings:posted") ::raise(SIGKILL);
        });
    });
}

// The start that built the VAT register's tags again tells the operator so on the screen,
// naming the table, as it tells its other repairs (besides the event log's line).
TEST_F(InvoiceLeftWithATagAhead, TheStartTellsOnTheScreenWhichTablesTagsItBuiltAgain) {
    leave_a_tag_ahead("VAT", [] {
        platform::suite::set_posting_fault([](std::string_view point) {
            if (point == "postings:posted") ::raise(SIGKILL);
        });
    });
    ASSERT_FALSE(HasFatalFailure());
    std::string shown;
    keys().action([&] { shown = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    next_start();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(keys().pending(), 0u) << "nothing was shown";
    EXPECT_NE(shown.find("Indeksy bazy VAT nie zgadzały się z bazą"), std::string::npos) << shown;
    EXPECT_NE(shown.find("zostały odbudowane"), std::string::npos) << shown;
    const std::vector<std::string> told = log_lines(6240);
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const std::string& l) {
        return l.rfind("Odbudowane indeksy VAT", 0) == 0;
    })) << "the event log does not name VAT";
}

// The same VAT register while another station holds it locked: the start builds nothing under
// it, and says (on the screen and in the event log) which table must be re-indexed.
TEST_F(InvoiceLeftWithATagAhead, TheStartNamesTheTableToReindexWhenAnotherStationHoldsIt) {
    leave_a_tag_ahead("VAT", [] {
        platform::suite::set_posting_fault([](std::string_view point) {
            if (point == "postings:posted") ::raise(SIGKILL);
        });
    });
    ASSERT_FALSE(HasFatalFailure());
    int up[2], down[2];
    ASSERT_EQ(::pipe(up), 0);
    ASSERT_EQ(::pipe(down), 0);
    std::fflush(nullptr);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::setenv("ZEL_STATION", "2", 1);
        char c = 0;
        try {
            start_of_run();
            if (!db::_open_set("VAT", "") || !db::areas().find("VAT")) _exit(3);
            db::areas().select_area(db::areas().find("VAT")->number());
            if (!db::_file_lock()) _exit(3);
            c = 1;
        } catch (...) {
        }
        if (::write(up[1], &c, 1) != 1 || ::read(down[0], &c, 1) < 0) _exit(4);
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(up[0], &held, 1), 1);
    ASSERT_EQ(held, 1) << "the other station could not lock VAT";
    keys().key(platform::term::K_ENTER);
    next_start();
    const char go = 1;
    EXPECT_EQ(::write(down[1], &go, 1), 1);
    int status = 0;
    ::waitpid(holder, &status, 0);
    for (int fd : {up[0], up[1], down[0], down[1]}) ::close(fd);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(db::_open_set("VAT", ""));
    EXPECT_FALSE(zel_test::tag_disagreements(area("VAT")).empty());
    const std::vector<std::string> told = log_lines(6231);
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const std::string& l) {
        return l.find("VAT") != std::string::npos &&
               l.find("przeindeksowania") != std::string::npos;
    })) << "the event log does not name VAT to be re-indexed";
}

TEST_F(InvoicePowerLoss, AnInvoiceWithItsPostingsKilledByAPowerLossAtEveryChange) {
    zel_test::PowerLossLoop l = loop();
    l.stride = 5;  // the longest save's sweep: its states at every fifth point in CI,
    l.step = 10;   // those kept in part at every tenth
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(l);
    EXPECT_GT(r.changes, 20);
    EXPECT_GT(r.saved_points, 0);
    EXPECT_GT(r.points - r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

// A loss after the invoice told its end, with nothing unforced: the invoice stands with every
// posting and the header's marks of them (its book position among them).
// An invoice of 5 A whose station died as its replay began (its journal committed), the next
// start's recovery of that journal cut short by a loss of power at each change it makes: the
// start after the loss finishes it, so that every loss leaves the invoice whole, the counter of
// its kind raised to its number, and no journal left.
TEST_F(InvoicePowerLoss, AnInvoicesRecoveryCutShortByAPowerLossIsFinishedByTheNextStart) {
    zel_test::PowerLossLoop l = loop();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            l.open();
            sales::set_save_point_hook([](std::string_view p) {
                if (p == "replay") raise(SIGKILL);
                return true;
            });
            save_invoice(5);
        } catch (...) {
            _exit(4);
        }
        _exit(5);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not killed: " << status;
    db::areas().close_all();
    l.resumed = true;
    l.work = [] { return stock::finish_left_journal(); };
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(l);
    EXPECT_GT(r.changes, 10);
    zel_test::expect_no_power_loss_faults(r);
}

TEST_F(InvoicePowerLoss, AnInvoiceToldSavedKeepsItsPostingMarksAfterALossOfEverythingUnforced) {
    if (!zel_test::loss_fault_fails(zel_test::LossFault::ToldLost))
        GTEST_SKIP() << "known, being mended: "
                     << zel_test::loss_fault_name(zel_test::LossFault::ToldLost);
    zel_test::PowerLossLoop l = loop();
    l.ledger = false;
    l.again = {};
    l.pick = [](const zel_test::PowerLossLoop::Loss& loss) {
        return loss.next.empty() && loss.state == "nothing unforced";
    };
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(l);
    EXPECT_EQ(r.points, 1);
    EXPECT_FALSE(r.has(zel_test::LossFault::ToldLost));
    zel_test::expect_no_power_loss_faults(r);
}

// The posted invoice saved again passing nothing on, a loss at each of its changes: the marks of
// the book, VAT, finance-accounting and settlement postings made by its first save stand with
// them after the next start and after one more save.
TEST_F(InvoiceEditPowerLoss, APostedInvoiceSavedAgainKeepsItsMarksAtALossOfPowerAtEveryChange) {
    ASSERT_TRUE(save_invoice(5));
    state_.reset();
    area("tymczas").table().zap();
    const uint32_t rec = live("naglowek").back();
    {
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        ASSERT_GT(db::field_num(n, "lp"), 0);
        ASSERT_TRUE(db::field_value(n, "rozrach").as_log(false));
        ASSERT_EQ(db::field_num(n, "do_vat"), 1);
        ASSERT_EQ(db::field_num(n, "do_fk"), 1);
        ASSERT_TRUE(marks_apart().empty()) << marks_apart().front();
    }
    sweep(edit_loop(rec));
}

// The posted invoice saved again to another customer, its old entry taken off, a loss at each of
// its changes: the document owes under one customer only, after the next start and after one
// more save (then customer 2's entry, with the header's marks of every posting).
TEST_F(InvoiceCustomerChangePowerLoss, AnInvoiceSavedAgainToAnotherCustomerOwesOnceAtALossOfPower) {
    uint32_t rec = 0;
    std::string numer;
    posted_invoice(rec, numer);
    ASSERT_EQ(owing(numer), std::vector<std::string>{"1"});
    sweep(change_loop(rec, numer));
}

// The same change to customer 2 cut short by a loss, and the invoice then saved again under a
// customer other than the one the interrupted save gave: 3 (changed again), or 1 (changed back).
// After that save the customer it names owes the invoice's gross (61.50) once,
// and no other customer owes anything of it, wherever the loss came. Both saves follow each
// loss's start: the folder that start left is put back before the save to customer 1.
TEST_F(InvoiceCustomerChangePowerLoss, AnInterruptedCustomerChangeSavedAgainToAnotherCustomerOwesOnce) {
    uint32_t rec = 0;
    std::string numer;
    posted_invoice(rec, numer);
    // 5 of A at 10.00 with 23 % VAT: 50.00 + 11.50.
    ASSERT_EQ(owed(numer), (std::map<std::string, double>{{"1", 61.50}}));
    zel_test::PowerLossLoop l = change_loop(rec, numer, "1", 61.50);
    const zel_test::PowerLossLoop to_3 = change_loop(rec, numer, "3", 61.50);
    std::vector<std::string> after_3;  // what the save to customer 3 left wrong
    const std::string root = zel_test::power_loss_detail::real_folder(l.folder);
    l.again = [&root, &after_3, to_3, to_1 = l.again] {
        namespace d = zel_test::power_loss_detail;
        db::areas().close_all();
        const d::Image started = d::read_folder(root);
        after_3.clear();
        if (to_3.again()) {
            for (const std::string& p : to_3.more_after_again()) after_3.push_back(p);
        } else {
            after_3.push_back("the next save to customer 3 failed");
        }
        db::areas().close_all();
        d::put_image(root, started);
        return to_1();
    };
    l.more_after_again = [&after_3, to_1 = l.more_after_again] {
        std::vector<std::string> out = to_1();
        out.insert(out.end(), after_3.begin(), after_3.end());
        return out;
    };
    sweep(l);
}

// The posted invoice saved again, every posting question answered "Nie", a loss at each of its
// changes: the next start says the document is not posted whole where the loss came before the
// questions and never once the answers stood on the disk; its marks stand with its entries.
TEST_F(InvoiceEditAskedPowerLoss, TheStartNamesTheInvoiceUnpostedOnlyBeforeItsQuestionsWereAnswered) {
    ASSERT_TRUE(save_invoice(5));
    state_.reset();
    area("tymczas").table().zap();
    const uint32_t rec = live("naglowek").back();
    sweep(asked_loop(rec));
    EXPECT_GT(seen_.before, 0) << "no loss came before the questions";
    EXPECT_GT(seen_.after, 0) << "no loss came after the answers reached the disk";
    zel_test::print_questions_seen(seen_);
}

// The same of a new invoice, every posting question answered "Nie".
TEST_F(InvoiceEditAskedPowerLoss, TheStartNamesANewInvoiceUnpostedOnlyBeforeItsQuestionsWereAnswered) {
    sweep(asked_loop(0));
    EXPECT_GT(seen_.before, 0) << "no loss came before the questions";
    EXPECT_GT(seen_.after, 0) << "no loss came after the answers reached the disk";
    zel_test::print_questions_seen(seen_);
}

// The invoice paid in cash and passed to the cash module, a loss at each of its changes: after
// the next start, and after the invoice is saved again, the header's payment date and its mark
// of the cash module stand exactly with the payment and the cash row.
TEST_F(CashInvoicePowerLoss, AnInvoicePaidInCashToTheCashModuleKilledByAPowerLossAtEveryChange) {
    zel_test::PowerLossLoop l = cash_loop();
    l.stride = 5;
    l.step = 10;
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(l);
    EXPECT_GT(r.changes, 20);
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

}  // namespace
