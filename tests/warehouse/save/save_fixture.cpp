// The warehouse save's fixture: the members of WarehouseSave.
#include "tests/warehouse/save/save_fixture.h"

namespace warehouse_save_testing {

// The base set-up runs first, since the kinds, cards and settings below go into what it prepares.
// A test may run TearDown and SetUp again in a loop to start each case afresh, so whatever is set
// here must bear repeating.
void WarehouseSave::SetUp() {
    DriverSave::SetUp();
    for (auto [kind, kier, mag] :
         {std::tuple{"Pz ", "z", "3"}, std::tuple{"Ww ", "w", "2"}, std::tuple{"Pw ", "p", "1"}})
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(kind)},
                         {"nazwa_dok", Value(kind)},
                         {"oper_kier", Value(kier)},
                         {"magazyn", Value(mag)}});
    // expect_consistent compares card and lots of both goods in warehouses 1 and 2, so warehouse 2
    // has its cards before any move arrives there.
    card("A", 2, 0, 0);
    card("B", 2, 0, 0);
    set("sp_cfk", Value(1));
    set("sp_lustrz", Value(0));
    set("sp_kntopak", Value(false));
    set("p_query", Value(1));
    set("pikoperator", Value("TEST"));
    // The tests give a document's VAT total themselves (_kw_podatku, as the editor totals
    // its rows), most of them none: the ledger check's totals rule is left out.
    ledger_skip_.push_back("totals");
}

// Each call appends a record, and kind_counter reads the first one of a kind, so use this once per
// test and not beside a Zd kind the test adds itself.
void WarehouseSave::return_kind(const char* mark, const char* value) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Zd ")},
                     {"nazwa_dok", Value("Zwrot do dostawcy")},
                     {"oper_kier", Value("z")},
                     {"magazyn", Value("4")},
                     {mark, Value(value)}});
}

// The hook goes first so that one set by a test cannot fire in the next. The document's variables
// are released before the base tears down; the reset does nothing if begin_wh was never called.
void WarehouseSave::TearDown() {
    warehouse::set_save_point_hook({});
    wh_state_.reset();
    DriverSave::TearDown();
}

void WarehouseSave::crate_link(const char* material, double per_crate, int il_calk) {
    ASSERT_TRUE(db::_open_set("OPAKOW", ""));
    card("SK", 1, 0, 40, {{"grupa", Value("o")}, {"vat_symbol", Value("S")}});
    add("opakow", {{"zaklad", Value("1")},
                   {"material", Value(material)},
                   {"mag_mat", Value(1)},
                   {"cen_mat", Value(0.0)},
                   {"typ", Value(" ")},
                   {"opakowanie", Value("SK")},
                   {"mag_opak", Value(1)},
                   {"cen_opak", Value(0.0)},
                   {"ilosc", Value(per_crate)},
                   {"il_calk", Value(il_calk)},
                   {"nr_c_sp", Value(1)},
                   {"nr_pow", Value("  1")}});
}

// Needs begin_wh first: wh_state_ is null until then.
void WarehouseSave::packaging_on_document() {
    wh_state_->declare("czy_opak", Value(packaging::zrob_tymopak()));
    wh_state_->declare("ok_pow_op", Value(true));
    wh_state_->declare("ps_opak_zw", Value(2));  // updated without asking
    wh_state_->declare("czy_parag", Value(false));
}

// Goes by record number, whatever the index order, and gives the first match or -1 for none. The
// comparison is exact, so the kind is passed with its trailing blank, as in "Ww ".
double WarehouseSave::kind_counter(const char* kind) {
    db::WorkArea& d = area("DOKUMENT");
    db::AreaGuard g(d.number());
    for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
        d.go_to(r);
        if (db::field_text(d, "dokument") == kind) return db::field_num(d, "nr_dow_os");
    }
    return -1;
}

void WarehouseSave::begin_wh(const std::string& operacja) {
    ledger_work();
    // The old scope must end before the new one starts; assignment alone would construct the new
    // one first and destroy the old one after it.
    wh_state_.reset();
    wh_state_ = std::make_unique<mv::PrivateScope>();
    declare_new_warehouse_document(*wh_state_, operacja, platform::make_date(2024, 3, 15));
}

void WarehouseSave::purchase_correction_kind() {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Ko ")},
                     {"nazwa_dok", Value("Ko ")},
                     {"oper_kier", Value("z")},
                     {"magazyn", Value("5")},
                     {"rodz_ewid", Value("ZV")},
                     {"vat", Value("1")}});
}

void WarehouseSave::propose(const char* kind, const char* nr, const char* text) {
    warehouse_save_testing::propose_number(kind, nr, text, platform::make_date(2024, 3, 15));
}

// Changes only rows already in the work table, so call it after they are entered; the totals call
// comes last to see the changed values.
void WarehouseSave::rows_without_vat_register() {
    db::WorkArea& t = area("tymczas");
    for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
        t.go_to(r);
        db::put_field(t, "odl_vat", Value("Z"));
        db::put_field(t, "vat_symbol", Value("B"));
        db::put_field(t, "kw_podatku", Value(0));
    }
    warehouse::wysw_sumy(true);
}

void WarehouseSave::editor_killed(const std::vector<WhRow>& rs) {
    // Closed before the fork so that parent and child share no open tables. Nothing reopens them
    // here: the caller has to do it before using an area again.
    db::areas().close_all();
    const pid_t pid = fork();
    if (pid == 0) {
        restart();
        begin_wh("1");
        rows(rs);
        // SIGKILL cannot be caught, so no destructor or tear-down runs and the child's files stay
        // as they were at that moment.
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
}

void WarehouseSave::save_killed_at_another_station(const std::string& operacja,
                                                   const std::vector<WhRow>& rs,
                                                   const warehouse::WarehouseSavePointHook& kill,
                                                   const std::function<void()>& start) {
    // The hook is set after the rows are entered, just before the save. It has to kill the
    // process: if the save returns, the child exits normally and the parent's assertion fails.
    killed_at_another_station([&] {
        if (start) start();
        begin_wh(operacja);
        rows(rs);
        warehouse::set_save_point_hook(kill);
        save_wh();
    });
}

void WarehouseSave::killed_at_another_station(const std::function<void()>& work) {
    // Always differs from this station's positive number and stays within 1 to 99: 5 gives 6, 99
    // gives 1.
    const std::string other = std::to_string(platform::fs::station_nr() % 99 + 1);
    db::areas().close_all();
    // Unflushed output would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Set in the child only, and before restart(), so that the reopening already runs under
        // the other number.
        setenv("ZEL_STATION", other.c_str(), 1);
        restart();
        work();
        _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
}

// The path is taken before the area is closed, and the files are renamed only once closed. The
// returned stem lacks the final "t": for dir/Pt.dbf it is dir/P.
std::string WarehouseSave::work_table_under_its_working_name() {
    db::WorkArea& t = area("tymczas");
    const std::filesystem::path path = t.table().path();
    db::areas().close(t.number());
    const std::string stem = (path.parent_path() / platform::fs::nazwa_procesu()).string();
    for (const char* ext : {".dbf", ".dbt", ".cdx"}) {
        std::filesystem::path from = path;
        from.replace_extension(ext);
        if (std::filesystem::exists(from)) std::filesystem::rename(from, stem + "t" + ext);
    }
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // a string.
    EXPECT_TRUE(db::_open_local(path.parent_path().string(),
                                platform::fs::nazwa_procesu() + "t.dbf", "TYMCZAS", "E"));
    return stem;
}

// One text per live item of the document: material, warehouse, price, quantity, then
// nr_poz/nr_poz_gl, as in "A 1 2.00 5 1/1". Empty when no item carries the mark.
std::vector<std::string> WarehouseSave::doc_items(const std::string& odn) {
    std::vector<std::string> out;
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") != odn) continue;
        out.push_back(platform::alltrim(db::field_text(p, "material")) + " " +
                      platform::alltrim(platform::str(db::field_num(p, "magazyn"), 3)) + " " +
                      platform::alltrim(platform::str(db::field_num(p, "cena"), 13, 2)) + " " +
                      qty(db::field_num(p, "ilosc")) + " " +
                      platform::alltrim(db::field_text(p, "nr_poz")) + "/" +
                      platform::alltrim(db::field_text(p, "nr_poz_gl")));
    }
    return out;
}

// Gives the first live header of the kind, 0 for none, and moves the area's current record while
// searching.
uint32_t WarehouseSave::header_of(const char* kind) {
    db::WorkArea& n = area("naglowek");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        if (db::field_text(n, "dokument") == kind) return r;
    }
    return 0;
}

void WarehouseSave::expect_consistent() {
    db::WorkArea& s = area("stan_mag");
    for (const char* mat : {"A", "B"})
        for (int mag : {1, 2}) {
            double lots = 0;
            for (const Row_& r : lot_rows(mat, mag)) lots += r.ilosc;
            // Card and lots must tell the same story: lots of 0, 6 and 2 need a card of 8.
            EXPECT_NEAR(card_quantity(mat, mag), lots, 1e-9) << mat << " in " << mag;
        }
    // Covers the stock records of all goods, not just A and B: once a save is done, no quantity
    // may still be held by a document. A test that leaves stock held on purpose cannot call this.
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        EXPECT_EQ(db::field_num(s, "zdjety"), 0) << "record " << r;
    }
    for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"})
        journal_testing::expect_tags_agree(area(t), t);
}

}  // namespace warehouse_save_testing
