// The sales save's fixture: the members of DriverSave and InteractiveSave.
#include "tests/sales/driver/driver_fixture.h"

namespace driver_testing {

// Lets a test play the sales editor: memory variables are set up in a private scope, lines are put
// into the work table tymczas, the save runs, and the stored tables are read back. state_ owns
// that scope, so a document lasts from begin or open_as until the next one, a reset or TearDown.
// The ledger watch starts with the first document, pauses when a test changes records by hand and
// takes a new baseline at the next document. ledger_pid_ keeps any process other than the one that
// ran SetUp out of that check. InteractiveSave reuses all of this for saves answered by scripted
// keys.
void DriverSave::SetUp() {
    EngineTest::SetUp();
    ledger_pid_ = ::getpid();
    // set_deleted hands back the former setting, which TearDown restores.
    deleted_before_ = db::set_deleted(true);  // deleted records hidden, as the program runs
    stock_data();
    // No change window after a sale unless a test asks for it.
    set("sp_reszta", Value(false));
}

void DriverSave::TearDown() {
    // A paused watch was already checked in by_hand; checking it again here would blame the test's
    // own edits on the program. After a fatal failure the test stopped midway, so its folder is
    // not judged.
    if (ledger_.started() && !ledger_hand_ && ::getpid() == ledger_pid_ && !HasFatalFailure())
        ledger_check();
    ledger_.drop();
    // These flags are cleared by hand because some tests call TearDown and SetUp again inside one
    // body, on the same fixture object.
    ledger_hand_ = ledger_off_ = false;
    ledger_skip_.clear();
    sales::set_save_point_hook({});
    stock::set_journal_point_hook({});
    state_.reset();
    db::set_deleted(deleted_before_);
    EngineTest::TearDown();
}

void DriverSave::crate_kept_gross() {
    card("SKRZ", 1, 0, 20,
         {{"grupa", Value("o")},
          {"vat_symbol", Value("S")},
          {"czy_brut", Value(true)},
          {"cena1", Value(5.00)}});
    lot("SKRZ", 1, 63.90, 20, 1);
}

bool DriverSave::crates_sold(double ilosc, double cena_sp) {
    begin();
    area("tymczas").table().zap();
    lines({{"SKRZ", ilosc, cena_sp}});
    db::WorkArea& t = area("tymczas");
    t.go_top();
    // lines() writes group "t", so the crate's line is changed here to "o", the group on its card.
    db::put_field(t, "grupa", Value("o"));
    // The result is taken before state_ is reset, because the save works on the variables of that
    // scope.
    const bool saved = save();
    state_.reset();
    return saved;
}

void DriverSave::mark_kind(const char* kind,
                           std::initializer_list<std::pair<const char*, const char*>> marks) {
    // Must come before the first field is written: it checks the folder as it stands, while all
    // changes in it are still the program's.
    by_hand();
    db::WorkArea& d = area("dokument");
    for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
        d.go_to(r);
        // The comparison is exact, trailing blank included, so callers pass "Fa " and not "Fa".
        if (db::field_text(d, "dokument") != kind) continue;
        db::AreaGuard g(d.number());
        // A refused lock returns from this method only, with the remaining records unmarked; the
        // calling test runs on unless it checks for a fatal failure.
        ASSERT_TRUE(db::_rec_lock());
        for (auto [f, v] : marks) db::put_field(d, f, Value(v));
        d.table().flush_record();
        db::_db_unlock(0);
    }
}

void DriverSave::stock_data() {
    // The card's quantity equals the sum of its lots: 10 of A is 4 at 2.00 plus 6 at 3.00. Change
    // them together.
    card("A", 1, 0, 10);
    lot("A", 1, 2.0, 4, 1);
    lot("A", 1, 3.0, 6, 2);
    card("B", 1, 0, 5);
    lot("B", 1, 5.0, 5, 1);
}

void DriverSave::undocumented_sales_kind() {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Sn ")},
                     {"nazwa_dok", Value("Sprzedaz niedokumentowana")},
                     {"oper_kier", Value("-")},
                     {"magazyn", Value("T")}});
}

void DriverSave::ledger_work() {
    // A second document in the same test returns here and keeps the first baseline. After a hand
    // edit ledger_hand_ is true, so the next document starts the watch afresh.
    if (ledger_off_ || ::getpid() != ledger_pid_ || (ledger_.started() && !ledger_hand_)) return;
    ledger_.start(dir);
    ledger_hand_ = false;
}

void DriverSave::by_hand() {
    // Before the watch starts, hand-made records simply become part of the baseline; while it is
    // paused there is nothing new to check.
    if (::getpid() != ledger_pid_ || !ledger_.started() || ledger_hand_) return;
    ledger_check();
    ledger_hand_ = true;
}

void DriverSave::ledger_check() {
    for (const std::string& v : ledger_.violations(ledger_skip_))
        ADD_FAILURE() << "the ledger check of the test's folder: " << v;
}

void DriverSave::ledger_by_the_test() {
    ledger_.drop();
    ledger_off_ = true;
}

void DriverSave::begin(int mode, const char* kind) {
    ledger_work();
    // Assigning over a live pointer would build the new scope before destroying the old one.
    // Resetting first keeps the two from overlapping.
    state_.reset();
    state_ = std::make_unique<mv::PrivateScope>();
    sales::declare_state(*state_, mode);
    state_->declare("_faktura", Value(mode));
    state_->declare("nSeryjny", Value(2));
    state_->declare("cOdnSer", Value());
    state_->declare("aLustrzane", Value());
    state_->declare("ujemna_sprz", Value(1));
    // Mode 11 yields false here, unlike in open_as, so begin_return sets the flag itself.
    mv::assign("czy_fakt", Value(mode == 1 || mode == 3));
    mv::assign("czy_edycja", Value(false));
    mv::assign("czy_opak", Value(false));
    mv::assign("_typ", Value("rozchod"));
    mv::assign("czy_parag", Value(false));
    mv::assign("czy_kasa", Value(false));
    mv::assign("_kol", Value(7));
    mv::assign("__uwagi", Value(std::string(25, ' ')));
    sales::new_header();
    // What the header form then fills in.
    mv::assign("_dokument", Value(kind));
    // propose_number builds the number's text with this same date; change both together.
    mv::assign("_data_dok", Value(platform::make_date(2024, 3, 15)));
    // Customer codes are right-aligned in six characters, so customer 1 is five blanks and "1".
    mv::assign("_kontrahent", Value("     1"));
    mv::assign("_skrot", Value("KLIENT"));
    mv::assign("_czy_vat", Value(true));
    propose_number(kind);
}

void DriverSave::open_as(int mode, uint32_t rec) {
    ledger_work();
    state_.reset();
    db::WorkArea& n = area("naglowek");
    db::areas().select_area(n.number());
    n.go_to(rec);
    state_ = std::make_unique<mv::PrivateScope>();
    sales::declare_state(*state_, mode);
    for (const auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
             {"_faktura", Value(mode)},
             {"nSeryjny", Value(0)},
             {"cOdnSer", Value()},
             {"aLustrzane", Value()},
             {"kontr", Value()},
             {"opisbledu", Value("")},
             {"ujemna_sprz", Value(mode == 11 ? -1 : 1)},
             {"czy_magazyn", Value(false)},
             {"bylo_f10", Value(true)},
             {"kasowane", Value("")},
             {"wprow", Value(false)}})
        state_->declare(name, v);
    // Mode 3 gives an invoice that is an edit, mode 4 an edit that is no invoice, and mode 12 an
    // invoice that is no edit, with _typ "nic".
    mv::assign("czy_fakt", Value(mode == 1 || mode == 3 || mode > 10));
    mv::assign("czy_edycja", Value(mode == 3 || mode == 4));
    mv::assign("czy_opak", Value(false));
    mv::assign("_typ", Value(mode == 11                 ? "ujemny_rozchod"
                             : mode >= 12 && mode <= 14 ? "nic"
                                                        : "rozchod"));
    mv::assign("czy_parag", Value(false));
    mv::assign("czy_kasa", Value(false));
    mv::assign("_kol", Value(7));
    mv::assign("__uwagi", Value(std::string(25, ' ')));
    set("sp_zamfakt", Value(0));
}

void DriverSave::open_short_edit(uint32_t rec) {
    open_as(4, rec);
    mv::assign("global_wart", Value(0));
    mv::assign("global_podat", Value(0));
    ASSERT_EQ(sales::new_header(), sales::NewHeader::kReady);
    db::WorkArea& n = area("naglowek");
    // Positioned again so that the date comes from record rec, whatever record new_header left
    // current.
    n.go_to(rec);
    mv::assign("_data_dok", db::field_value(n, "data_dok"));
    // The keys are queued before the form runs, since it reads them while it works; the check for
    // none pending shows that it took all three.
    keys().keys({platform::term::K_ENTER, platform::term::K_ENTER, platform::term::K_ENTER});
    ASSERT_TRUE(sales::n_edit_nagl(true));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(sales::load_stored_items());
}

// Takes the goods code without padding and stops at the first matching line. With no match the
// failure is not fatal, and the caller gets the area standing at its end.
db::WorkArea& DriverSave::work_line(const char* mat) {
    db::WorkArea& t = area("tymczas");
    db::areas().select_area(t.number());
    for (t.go_top(); !t.eof(); t.skip())
        if (platform::alltrim(db::field_text(t, "material")) == mat) return t;
    ADD_FAILURE() << "no work line of " << mat;
    return t;
}

void DriverSave::change_quantity(const char* mat, double ilosc) {
    db::WorkArea& t = work_line(mat);
    // Read before the field is overwritten, because the check needs both quantities: going from 5
    // to 3, the field holds 3 and 5 is passed. If the check refuses, the line is not valued again.
    const double before = db::field_num(t, "ilosc");
    db::put_field(t, "ilosc", Value(ilosc));
    ASSERT_TRUE(sales::s_ok_ilosc(before));
    sales::_oblicz(Value(5));
    sales::daj_wart_vat(sales::totals_kind());
}

void DriverSave::propose_number(const char* kind) {
    const double n = documents::_numer_d(kind, Value(true));
    mv::assign("_nr_dowodu", Value(n));
    mv::assign("text_dowodu",
               Value(platform::suite::szabl_zloz("", n, "", platform::make_date(2024, 3, 15))));
}

void DriverSave::lines(const std::vector<Line>& ls) {
    // The lines go to the editor's own work table, which the save empties into the document's
    // lines: the save that follows is the program's work, checked as such.
    double net = 0, vat = 0;
    for (const Line& l : ls) {
        // Net and VAT are rounded per line and then summed. 5 at the default price of 10 gives
        // 50.00 and 11.50; 1 at 10.01 gives 10.01 and 2.30, from 2.3023.
        const double w = platform::e_round(l.ilosc * l.cena_sp, 2);
        add("tymczas", {{"material", Value(l.material)},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(l.ilosc)},
                        {"cena_sp", Value(l.cena_sp)},
                        {"cena_pobon", Value(l.cena_sp)},
                        {"wart_obl", Value(w)},
                        {"wartosc_p", Value(w)},
                        {"kw_podatku", Value(platform::e_round(w * 0.23, 2))},
                        {"vat_symbol", Value("S")},
                        {"grupa", Value("t")}});
        net += w;
        vat += platform::e_round(w * 0.23, 2);
    }
    // The totals are assigned, not added to, so a document's lines belong in one call.
    mv::assign("global_wart", Value(net));
    mv::assign("global_podat", Value(vat));
}

void DriverSave::begin_checked_line(const char* mat, double ilosc) {
    begin();
    lines({{mat, ilosc}});
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    set("sp_minim", Value(false));
}

void DriverSave::saves_one_a_while_asked(zel_test::StationAtQuestion& station, const char* what) {
    ASSERT_TRUE(station.started());
    restart();
    const bool asked = station.asked();
    bool saved = false;
    // Nothing here may return early: the other station must be answered and finished first, so the
    // results are kept and checked at the end.
    if (asked) {
        begin();
        lines({{"A", 1}});
        saved = save();
    }
    EXPECT_TRUE(station.answer());
    const int status = station.finish();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(saved) << "the other station's save waited for " << what;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

const char* DriverSave::sale_return_kind() {
    db::WorkArea& d = area("dokument");
    for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
        d.go_to(r);
        // go_to by record number also reaches deleted records, hence the explicit test.
        if (!d.table().deleted() && db::field_text(d, "dokument") == "Zo ") return "Zo ";
    }
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Zo ")},
                     {"nazwa_dok", Value("Korekta - zwrot")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("4")}});
    return "Zo ";
}

void DriverSave::begin_return(const std::string& corrected) {
    // The correction's choice of the invoice offers only the kinds that give goods back.
    const char* kind = sale_return_kind();
    begin(11, kind);
    // Replaces what begin set for an ordinary sale: czy_fakt false, _typ "rozchod" and ujemna_sprz
    // 1.
    mv::assign("czy_fakt", Value(true));
    mv::assign("_typ", Value("ujemny_rozchod"));
    mv::assign("ujemna_sprz", Value(-1));
    mv::assign("_odnosnik", Value(corrected));
    mv::assign("odn_list", Value(corrected + "|"));
}

void DriverSave::edit(const char* alias, uint32_t rec,
                      std::initializer_list<std::pair<const char*, Value>> fields) {
    by_hand();
    db::WorkArea& w = area(alias);
    db::AreaGuard g(w.number());
    w.go_to(rec);
    ASSERT_TRUE(db::_rec_lock());
    for (const auto& [name, value] : fields) db::put_field(w, name, value);
    w.table().flush_record();
    db::_db_unlock(0);
}

// Record numbers come back ascending, so back() is the newest record. The walk moves the area's
// position, so callers must go_to a record again before reading fields.
std::vector<uint32_t> DriverSave::live(const char* alias) {
    std::vector<uint32_t> out;
    db::WorkArea& w = area(alias);
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        w.go_to(r);
        if (!w.table().deleted()) out.push_back(r);
    }
    return out;
}

std::string DriverSave::goods_of(const std::string& odn) {
    std::string goods;
    db::WorkArea& p = area("pozycje");
    for (uint32_t q : live("pozycje")) {
        p.go_to(q);
        // odn must be the stored text with its padding. Lines of A and then B give "AB"; no lines
        // give an empty string.
        if (db::field_text(p, "odnosnik") == odn)
            goods += platform::alltrim(db::field_text(p, "material"));
    }
    return goods;
}

bool DriverSave::journal_left() {
    // A journal table present, its memo counted only with its table.
    const std::vector<int> f = stock::spr_pl_tra(Value("0001"));
    return f.at(0) == 1 || f.at(2) == 1 || f.at(4) == 1;
}

void DriverSave::answer_window_noting(WindowSeen& seen) {
    // The action runs during the save, when the script reaches it, so seen must outlive that save.
    // If it never runs, the defaults stand: a journal left and the tables not free.
    keys()
        .action([this, &seen] {
            seen.shown = platform::term::screen_text();
            seen.journal = journal_left();
            seen.free = !area("naglowek").table().file_locked() &&
                        !area("pozycje").table().file_locked() &&
                        !area("stan_mag").table().file_locked();
        })
        .key(platform::term::K_ENTER);
}

void InteractiveSave::begin_on_screen(int mode, const char* kind) {
    begin(mode, kind);
    // begin sets 2, the serial run; 0 makes it a run with screens, so this must follow begin.
    mv::assign("nSeryjny", Value(0));
    mv::assign("bylo_f10", Value(true));
    set("sp_zamfakt", Value(0));
}

void InteractiveSave::kind_register(const char* kind, const char* rodz_ewid) {
    db::WorkArea& d = area("dokument");
    for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
        d.go_to(r);
        if (db::field_text(d, "dokument") != kind) continue;
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(d, "rodz_ewid", Value(rodz_ewid));
        d.table().flush_record();
        db::_db_unlock(0);
        // Only the first record of the kind is changed, whereas mark_kind changes them all.
        return;
    }
    FAIL() << "no kind " << kind;
}

bool InteractiveSave::save_on_screen() {
    const bool ok = sales::write_all(Value("nie"), Value(false), Value());
    EXPECT_EQ(keys().pending(), 0u);
    return ok;
}

db::WorkArea& InteractiveSave::saved_header() {
    db::WorkArea& n = area("naglowek");
    // Needs at least one live header, as back() on an empty vector is undefined.
    n.go_to(live("naglowek").back());
    return n;
}

}  // namespace driver_testing
