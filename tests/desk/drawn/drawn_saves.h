// What the drawn-sequence tests share: the warehouse save's folder (which is the sales save's
// too) with the kinds the steps save under and settlements passed on by every save, the
// operator at the screen answering each question of a save as the step says, the program's own
// saves of sales, their return corrections and purchases, the deletion, a save killed at one of
// its points followed by the start's recoveries, and the run that draws the sequences of a part
// with RapidCheck (shrinking a failing one to its shortest steps).
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "desk/deletion/deletion.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "sales/driver/driver.h"
#include "stock/journal/journal.h"
#include "tests/support/kill_loop.h"
#include "tests/support/ledger_check.h"
#include "tests/support/next_start.h"
#include "tests/warehouse/save/save_fixture.h"
#include "warehouse/warehouse.h"

namespace rc::detail {
// The listener RapidCheck's own checks report to (the reproduce string at the binary's end).
TestListener& globalTestListener();
}  // namespace rc::detail

namespace drawn_testing {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace term = platform::term;

// The answers a step gives to the questions its save may ask.
struct Answers {
    bool ask_send = false;  // sp_rozr 2: "Czy przesl`ac` informacje do rozrachunko`w ?" asked
    bool send = true;       // ... and answered
    bool take_off = true;   // "Czy usuna`c` stary zapis w rozrachunkach ?"
    int pay = 0;            // 0 no payment asked (sp_zaplac 0), 1 asked, "Nie", 2 paid in
                            // full as proposed, 3 paid 10.00, 4 paid 10.00 and then, "Tak" to
                            // paying the rest, the rest as proposed
};

// Whether the steps of that name are held back while the program's faults they meet are being
// mended (`holding`: some are): ZEL_DRAWN_ALL=1 draws everything now, ZEL_DRAWN_ALL=<names>
// (comma-separated) the steps of those names.
inline bool held_back(bool holding, const char* name) {
    if (!holding) return false;
    const char* v = std::getenv("ZEL_DRAWN_ALL");
    if (!v || !*v || std::string(v) == "0") return true;
    if (std::string(v) == "1") return false;
    return ("," + std::string(v) + ",").find("," + std::string(name) + ",") == std::string::npos;
}

class DrawnSaves : public warehouse_save_testing::WarehouseSave {
  protected:
    void SetUp() override {
        WarehouseSave::SetUp();
        ledger_by_the_test();
    }
    // The kinds the steps save under, settled; the settings of every save.
    void saved_kinds() {
        open_ledgers();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Fo ")},
                         {"nazwa_dok", Value("Faktura obca")},
                         {"oper_kier", Value("z")},
                         {"magazyn", Value("5")}});
        mark_kind("Pz ", {{"rozrach", "1"}});
        // A second invoice kind a sale may be saved again under.
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Fb ")},
                         {"nazwa_dok", Value("Faktura B")},
                         {"oper_kier", Value("-")},
                         {"magazyn", Value("T")}});
        // The kind of a sale's return correction, which the sales editor gives a correction
        // by return.
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Zo ")},
                         {"nazwa_dok", Value("Korekta - zwrot")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("4")}});
        mark_kind("Zo ", {{"rozrach", "1"}});
        // ... and of a price correction, a value correction of the VAT register.
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Kf ")},
                         {"nazwa_dok", Value("Faktura korygujaca")},
                         {"oper_kier", Value("-")},
                         {"magazyn", Value("T")},
                         {"vat", Value("1")}});
        mark_kind("Kf ", {{"rozrach", "1"}});
        // The kind of a return to the supplier, settled.
        return_kind("rozrach", "1");
        // The sales kinds on the sales side, as the statement's runs take a kind's side from
        // it.
        mark_kind("Fa ", {{"rozrach", "1"}, {"oper_kier", "s"}});
        mark_kind("Fb ", {{"rozrach", "1"}, {"oper_kier", "s"}});
        mark_kind("Kf ", {{"oper_kier", "s"}});
        settings();
    }
    void TearDown() override {
        sales::set_save_point_hook({});
        warehouse::set_save_point_hook({});
        stock::set_journal_point_hook({});
        platform::suite::set_posting_fault({});
        ledger_.drop();
        WarehouseSave::TearDown();
    }
    void open_ledgers() {
        ASSERT_TRUE(db::_open_set("KONTRAHE | ROZRACH | PLATNOSC", ""));
        ASSERT_TRUE(db::_open_local(platform::suite::config_folder(), "PRZEDS", "przeds"));
    }
    // Settlements passed on by every save, the other postings off.
    void settings() {
        // The VAT module on (a purchase's header carries its VAT only then), its register not
        // written (sp_vat 3).
        for (const char* f : {"_wrk_rozrach", "_wrk_vat", "p_vat"}) set(f, Value(true));
        for (const char* f : {"_wrk_ksiega", "p_ksiega", "_wrk_fk", "p_fk", "_wrk_ryczalt",
                              "p_ryczalt", "sp_dodfk"})
            set(f, Value(false));
        for (const char* f : {"sp_rozr", "sp_kontr", "sp_rr_dane", "sp_vat", "sp_ksieg", "sp_fk"})
            set(f, Value(1));
        set("sp_fk", Value(3));
        set("sp_vat", Value(3));
        set("sp_zaplac", Value(0));
        set("sp_kasa", Value(0));
        set("sp_zamfakt", Value(0));
        set("sp_reszta", Value(false));
        set("p_query", Value(1));
        set("pikoperator", Value("TESTER"));
        set("pik_data", Value(platform::make_date(2024, 3, 15)));
        more_settings();
    }
    // What a test sets beside them, again after every save and start.
    virtual void more_settings() {}
    void answers_set(const Answers& a) {
        set("sp_rozr", Value(a.ask_send ? 2 : 1));
        set("sp_zaplac", Value(a.pay == 0 ? 0 : 1));
    }

  public:
    using WarehouseSave::area;
    using WarehouseSave::live;
    // ---- the operator at the screen: each question answered as the step says ----
    struct Screen {
        Answers a;
        std::vector<std::string> asked;  // the questions and windows met, in order
        int seen = 0;
    };
    Screen screen_;
    static bool on(const std::string& s, const char* text) {
        return s.find(text) != std::string::npos;
    }
    void answer_next() {
        keys().action([this] { answer(); });
    }
    void answer() {
        if (++screen_.seen > 40) return;  // a screen that does not let go: the script ends
        const std::string s = term::screen_text();
        if (on(s, "Do zapłaty:") && on(s, "Kwota:")) {
            // The first window of a part payment takes 10.00, the rest's as proposed.
            const bool part =
                (screen_.a.pay == 3 || screen_.a.pay == 4) && !asked("payment window");
            screen_.asked.push_back("payment window");
            if (part) keys().type("10.00").key(term::K_ENTER);
            keys().key(term::K_CTRL_W);
        } else if (on(s, "pozostałą kwotę")) {
            const bool rest = screen_.a.pay == 4 && !asked("pay the rest");
            screen_.asked.push_back("pay the rest");
            keys().type(rest ? "T" : "N");
        } else if (on(s, "Czy usunąć stary zapis w rozrachunkach ?")) {
            screen_.asked.push_back("old entry");
            keys().type(screen_.a.take_off ? "T" : "N");
        } else if (on(s, "Czy przesłać informacje do rozrachunków ?")) {
            screen_.asked.push_back("pass to settlements");
            keys().type(screen_.a.send ? "T" : "N");
        } else if (on(s, "Brak pozycji do skorygowania !")) {
            screen_.asked.push_back("nothing to correct");
            keys().key(term::K_ENTER);
        } else if (on(s, "Czy dokonać płatności dokumentu ?")) {
            screen_.asked.push_back("payment");
            keys().type(screen_.a.pay >= 2 ? "T" : "N");
        } else {
            std::string first;
            for (size_t at = 0; at < s.size();) {
                const size_t nl = s.find('\n', at);
                std::string line =
                    platform::alltrim(s.substr(at, nl == std::string::npos ? nl : nl - at));
                if (!line.empty()) first += (first.empty() ? "" : " | ") + line;
                if (nl == std::string::npos) break;
                at = nl + 1;
            }
            screen_.asked.push_back("other: " + first.substr(0, 160));
            keys().key(term::K_ENTER);
        }
        answer_next();
    }
    bool asked(const char* what) const {
        for (const std::string& q : screen_.asked)
            if (q == what) return true;
        return false;
    }
    // The save's run with the answers: the console's script is the operator.
    template <class F>
    bool with_answers(const Answers& a, F&& save) {
        screen_ = Screen{a, {}, 0};
        answers_set(a);
        answer_next();
        bool ok = false;
        try {
            ok = save();
        } catch (const term::ScriptEnded&) {
            screen_.asked.push_back("the save waited on a screen no answer left");
            ok = false;
        }
        keys() = term::VirtualBackend();
        settings();
        return ok;
    }

    // ---- the sales side ----
    void sale_header_data() {
        mv::assign("nSeryjny", Value(0));
        mv::assign("bylo_f10", Value(true));
        // Whether the sale goes to the book, as the sales run sets it from the book module.
        mv::assign("czy_ksieg", Value(mv::log("_wrk_ksiega") && mv::log("p_ksiega") &&
                                      (mv::log("czy_fakt") || mv::log("czy_parag"))));
        mv::assign("_data_plat", Value(platform::make_date(2024, 3, 29)));
        mv::assign("_forma_plat", Value("przelew"));
    }
    // Each work line's quantity checked against stock as the item editor checks a new line,
    // which takes it off stock while the document is edited.
    void lines_checked() {
        db::WorkArea& t = area("tymczas");
        db::AreaGuard g(t.number());
        for (t.go_top(); !t.eof(); t.skip()) EXPECT_TRUE(sales::s_ok_ilosc(0));
    }
    // A new invoice of the lines under the customer and number (`checked`: each line taken off
    // stock by the item editor's check first; `receipt`: the kind of the receipt its save makes
    // from it, none when empty); its reference ("" not saved).
    std::string save_new_sale(const std::string& party, const std::string& number,
                              const std::vector<driver_testing::Line>& ls, bool checked = false,
                              const std::string& receipt = "") {
        area("tymczas").table().zap();
        begin();
        mv::assign("_kontrahent", Value(party));
        mv::assign("text_dowodu", Value(number));
        lines(ls);
        if (checked) lines_checked();
        sale_header_data();
        if (!receipt.empty()) mv::assign("wtorny_paragon", Value(receipt));
        const bool ok = sales::write_all(Value("tak"), Value(false), Value());
        const std::string odn = ok ? mv::text("_odnosnik") : "";
        state_.reset();
        area("tymczas").table().zap();
        return odn;
    }
    // A return correction of the stored invoice odn, of the lines given back, made by the sales
    // editor as the correction's choice of the invoice leaves it (the invoice's customer, the
    // correction's own kind and number) and saved (`checked` as for a sale); its reference (""
    // not saved).
    std::string save_new_return(const std::string& odn, const std::string& number,
                                const std::vector<driver_testing::Line>& ls, bool checked = false) {
        const uint32_t rec = header_rec(odn);
        if (!rec) return "";
        area("tymczas").table().zap();
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string party = db::field_text(n, "kontrahent");
        db::areas().select_area(n.number());
        begin(11, "Zo ");
        mv::assign("czy_fakt", Value(true));
        mv::assign("_typ", Value("ujemny_rozchod"));
        mv::assign("ujemna_sprz", Value(-1));
        mv::assign("_odnosnik", Value(odn));
        mv::assign("odn_list", Value(odn + "|"));
        mv::assign("_kontrahent", Value(party));
        mv::assign("text_dowodu", Value(number));
        lines(ls);
        if (checked) lines_checked();
        sale_header_data();
        const bool ok = sales::write_all(Value("tak"), Value(false), Value());
        const std::string made = ok ? mv::text("_odnosnik") : "";
        state_.reset();
        area("tymczas").table().zap();
        return made;
    }
    uint32_t header_rec(const std::string& odn) {
        db::WorkArea& n = area("naglowek");
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            if (db::field_text(n, "odnosnik") == odn) return r;
        }
        return 0;
    }
    // The stored invoice opened again, its customer, number and the quantities of the goods in
    // `quantities` set as the item editor sets them, saved.
    bool resave_sale_lines(const std::string& odn, const std::string& party,
                           const std::string& number,
                           const std::map<std::string, double>& quantities,
                           const std::string& kind = "") {
        const uint32_t rec = header_rec(odn);
        if (!rec) return false;
        area("tymczas").table().zap();
        open_as(3, rec);
        if (sales::load_stored_header() != sales::StoredHeader::kLoaded) return false;
        if (!sales::load_stored_items()) return false;
        mv::assign("_old_kont", mv::value("_kontrahent"));
        mv::assign("_old_dok", mv::value("_dokument"));
        mv::assign("_old_numer", mv::value("text_dowodu"));
        sale_header_data();
        for (const auto& [mat, qty] : quantities) change_quantity(mat.c_str(), qty);
        // As the header form leaves them: the stored texts at their width.
        const std::string stored = mv::text("text_dowodu");
        mv::assign("_kontrahent", Value(party));
        if (!kind.empty()) mv::assign("_dokument", Value(platform::padr(kind, 3)));
        mv::assign("text_dowodu", Value(platform::alltrim(stored) == number
                                            ? stored
                                            : platform::padr(number, stored.size())));
        const bool ok = sales::write_all(Value("tak"), Value(false), mv::value("wart_zal_ed"));
        state_.reset();
        area("tymczas").table().zap();
        return ok;
    }

    // ---- the purchase side ----
    void begin_purchase(const std::string& party, const std::string& nr_obcy) {
        begin_wh("4");
        mv::assign("_kontrahent", Value(party));
        mv::assign("_dok_obcy", Value("Fo "));
        mv::assign("_nr_obcy", Value(nr_obcy));
        mv::assign("_data_plat", Value(platform::make_date(2024, 3, 29)));
        mv::assign("_forma_plat", Value("przelew"));
    }
    // The purchase's rows at 23 % VAT ("S"), the first of them stored with the quantities of
    // `stored` (a purchase saved again: a row lowered is taken off stock by the item check, as
    // the editor's check of its quantity takes it), and its VAT total.
    void purchase_rows(const std::vector<warehouse_save_testing::WhRow>& rs,
                       const std::vector<double>& stored, double vat) {
        rows(rs);
        db::WorkArea& t = area("tymczas");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            db::put_field(t, "odl_vat", Value("P"));
            db::put_field(t, "vat_symbol", Value("S"));
            if (r > stored.size()) continue;
            db::put_field(t, "old_ilosc", Value(stored[r - 1]));
            const warehouse_save_testing::WhRow& row = rs[r - 1];
            if (row.ilosc >= stored[r - 1]) continue;
            stock::ZdjZap1Args z;
            z.cOperacja = "przychod";
            z.nOperKier = 1;
            z.cMater = row.material;
            z.nMag = row.magazyn;
            z.nCena = row.cena;
            z.nilPocz = stored[r - 1];
            z.nilStara = stored[r - 1];
            z.nilNowa = row.ilosc;
            EXPECT_TRUE(stock::zdj_zap1(z));
        }
        mv::assign("_kw_podatku", Value(vat));
    }
    // A new purchase of the rows received by the warehouse save; its reference ("" not saved).
    std::string save_new_purchase(const std::string& party, const std::string& nr_obcy,
                                  const std::vector<warehouse_save_testing::WhRow>& rs,
                                  double vat) {
        area("tymczas").table().zap();
        platform::suite::ini_stawki(2);
        begin_purchase(party, nr_obcy);
        purchase_rows(rs, {}, vat);
        const bool ok = save_wh();
        std::string odn;
        if (ok) {
            db::WorkArea& n = area("naglowek");
            uint32_t last = 0;
            for (uint32_t r : live("naglowek")) {
                n.go_to(r);
                if (db::field_text(n, "dokument") == "Pz ") last = r;
            }
            if (last) {
                n.go_to(last);
                odn = db::field_text(n, "odnosnik");
            }
        }
        wh_state_.reset();
        area("tymczas").table().zap();
        return odn;
    }
    // The stored purchase opened again, its supplier, supplier's number and rows set (stored
    // with the quantities of `stored`), saved.
    bool resave_purchase_rows(const std::string& odn, const std::string& party,
                              const std::string& nr_obcy,
                              const std::vector<warehouse_save_testing::WhRow>& rs,
                              const std::vector<double>& stored, double vat) {
        const uint32_t rec = header_rec(odn);
        if (!rec) return false;
        area("tymczas").table().zap();
        platform::suite::ini_stawki(2);
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        begin_purchase(party, nr_obcy);
        for (const auto& [var, field] :
             {std::pair{"_odnosnik", "odnosnik"}, std::pair{"_dokument", "dokument"},
              std::pair{"text_dowodu", "nr_dowodu"}, std::pair{"_data_dok", "data_dok"}})
            mv::assign(var, db::field_value(n, field));
        mv::assign("_nr_dowodu", Value(platform::val(db::field_text(n, "numer"))));
        mv::assign("czy_edycja", Value(true));
        mv::assign("czy_new", Value(false));
        mv::assign("_data_zpl", db::field_value(n, "data_zapl"));
        mv::assign("_czas", db::field_value(n, "czas"));
        mv::assign("_operator", db::field_value(n, "operator"));
        purchase_rows(rs, stored, vat);
        n.go_to(rec);
        const bool ok = warehouse::zapis_dan(true, false, "");
        wh_state_.reset();
        area("tymczas").table().zap();
        return ok;
    }

    // ---- the deletion under the modes a run passes (2 keep this one, 3 delete it, 4 "Nie
    // usuwac` z`adnych", 5 "Usuna`c` wszystkie") ----
    bool delete_doc(const std::string& odn, int mode_r, int mode_p, std::string& why) {
        documents::DelDokOptions o;
        o.czy_komy = false;
        o.belka = false;
        o.nDelRozrach = &mode_r;
        o.nDelPlatnosc = &mode_p;
        return documents::del_dok(odn, true, o, why);
    }

    // ---- a save killed at its n-th point (a save point, a journal point or a posting
    // point), then the start; true when the save was killed. `told`: the documents the start
    // names as saved at the kill, in part posted (left_unposted's words) ----
    bool killed_save(int point, const std::function<void()>& work,
                     std::vector<std::string>* told = nullptr) {
        db::areas().close_all();
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            restart();
            open_ledgers();
            settings();
            const zel_test::KillAt kill(point);
            sales::set_save_point_hook([kill](std::string_view p) { return kill.go_on(p); });
            warehouse::set_save_point_hook([kill](std::string_view p) { return kill.go_on(p); });
            stock::set_journal_point_hook(kill);
            platform::suite::set_posting_fault(kill);
            // Whatever the work ends with, this process ends here: it must not go on with the
            // sequence the parent is running.
            try {
                work();
            } catch (...) {
                _exit(5);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // The next start on this station: its recoveries, its tables, the settings read before
        // its recoveries as the program reads its parameters.
        zel_test::recover_before_tables();
        restart();
        open_ledgers();
        settings();
        zel_test::recover_with_tables();
        settings();
        const std::vector<std::string> said = platform::suite::left_unposted();
        if (told) *told = said;
        return WIFSIGNALED(status);
    }

    zel_test::LedgerWatch ledger_;

    // ---- the run of one part: `sequences` drawn (ZEL_DRAWN_SEQUENCES splits its number
    // between the parts), each on a fresh folder as `fresh` makes it, of `singles` single steps
    // and then a list of up to `more` steps drawn by `step`, run by `Sut` on this fixture ----
    template <class Model, class Sut, class StepGen>
    void draw(int part, int parts, int sequences, uint64_t seed_base, StepGen&& step,
              int singles = 5, int more = 6) {
        using namespace rc::detail;
        using Step = rc::state::Command<Model, Sut>;
        TestParams params = configuration().testParams;
        const char* v = std::getenv("ZEL_DRAWN_SEQUENCES");
        const int total = v && *v ? std::atoi(v) : sequences;
        params.maxSuccess = std::max(1, (total + parts - 1) / parts);
        params.maxSize = more;
        const char* rc_params = std::getenv("RC_PARAMS");
        if (!rc_params || std::string(rc_params).find("seed=") == std::string::npos)
            params.seed = seed_base + static_cast<uint64_t>(part);
        TestMetadata metadata;
        const auto info = ::testing::UnitTest::GetInstance()->current_test_info();
        metadata.id = std::string(info->test_suite_name()) + "/" + info->name();
        metadata.description = info->name();
        int runs = 0;
        const auto property = [&] {
            ++runs;
            // Each sequence on a fresh folder.
            TearDown();
            SetUp();
            ledger_.start(dir);
            Sut sut(static_cast<typename Sut::Fixture&>(*this));
            const Model start = sut.start();
            // `singles` single steps and then up to `more` more, each list shrinking to fewer.
            Model state = start;
            std::vector<rc::state::Commands<Step>> lists;
            for (int i = 0; i <= singles; ++i) {
                lists.push_back(*rc::gen::resize(i < singles ? 0 : more,
                                                 rc::state::gen::commands(state, step)));
                for (const auto& c : lists.back())
                    if (rc::state::isValidCommand(*c, state)) c->apply(state);
            }
            Model now = start;
            for (const auto& list : lists)
                for (const auto& c : list) {
                    // A step a shorter sequence left without its document is left out.
                    if (!rc::state::isValidCommand(*c, now)) continue;
                    c->run(now, sut);
                    c->apply(now);
                }
            if (std::getenv("ZEL_DRAWN_VERBOSE")) {
                std::printf("sequence %d:\n", runs);
                for (const std::string& l : sut.log) std::printf("  %s\n", l.c_str());
            }
        };
        const TestResult result = checkProperty(toProperty(property), metadata, params,
                                                globalTestListener(), configuration().reproduce);
        std::printf("%d sequences drawn (seed %llu)\n", runs,
                    static_cast<unsigned long long>(params.seed));
        if (result.template is<FailureResult>()) {
            const FailureResult& failure = result.template get<FailureResult>();
            Configuration c;
            c.testParams = params;
            c.reproduce[metadata.id] = failure.reproduce;
            std::ostringstream ss;
            printResultMessage(result, ss);
            ADD_FAILURE() << ss.str() << "\nRun it again alone: RC_PARAMS=\""
                          << configToMinimalString(c) << "\" " << ::testing::internal::GetArgvs()[0]
                          << " --gtest_filter=" << info->test_suite_name() << "." << info->name();
        } else if (!result.template is<SuccessResult>()) {
            std::ostringstream ss;
            printResultMessage(result, ss);
            ADD_FAILURE() << ss.str();
        }
    }
};

}  // namespace drawn_testing
