// The stock engine's fixture: the members of EngineTest.
#include "tests/stock/stock_engine_fixture.h"

namespace stock_testing {

// Prepares a sales document environment on top of the stock tables and drives whole document saves
// through the journal for the tests. SetUp opens the tables and adds the document kind; restart
// rebuilds the same state in two steps for another run on the same folder. save ties the rest
// together: it locks the masters, starts a journal, and for each line lets add_line fill the work
// table and TRANPOZ, from which context then builds the lot analysis input. These helpers share
// the current records of the named work areas, so their order matters. The readers at the end turn
// stored records into short texts and numbers for comparison.
void EngineTest::SetUp() {
    StockTest::SetUp();
    open_document_tables();
    // counter() finds this row by the text "Fa ", trailing blank included, and save() writes the
    // same kind into its header, so the three must agree.
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Fa ")},
                     {"nazwa_dok", Value("Faktura")},
                     {"oper_kier", Value("-")},
                     {"magazyn", Value("T")}});
    set_document_memvars();
}

void EngineTest::open_document_tables() {
    ASSERT_TRUE(platform::db::_open_set("NAGLOWEK|DOKUMENT", ""));
    work_table("TYMCZAS", "tymczas");
}

void EngineTest::restart(const std::string& work) {
    start_of_run();
    // A failed ASSERT inside start_of_run() leaves only that function, so the failure has to be
    // tested here before tables are opened.
    if (HasFatalFailure()) return;
    open_run_tables(work);
}

void EngineTest::start_of_run() {
    platform::db::areas().close_all();
    platform::suite::_kat_ini(dir);
    ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
    platform::suite::ini_sp("0001", "1");
    platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
    set("_wer_fifo", Value("36.08b"));
    card_mode(false);
    set_document_memvars();
}

void EngineTest::open_run_tables(const std::string& work) {
    ASSERT_TRUE(platform::db::_open_set("STAN_MAG|ID_MAGAZ|SKLADNIK|POZYCJE", ""));
    ASSERT_TRUE(platform::db::_open_set("NAGLOWEK|DOKUMENT", ""));
    // With no folder given, the work table goes into the shared data folder. Processes running
    // side by side need different folders, because the loop below deletes the table found there.
    const std::string folder = work.empty() ? dir : work;
    std::filesystem::create_directories(folder);
    // The work table is the process's own: a new run makes it afresh.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (platform::upper_ascii(e.path().stem().string()) == "TYMCZAS")
            std::filesystem::remove(e.path());
    const platform::suite::TableSchema* s = platform::suite::find_schema("TYMCZAS");
    ASSERT_NE(s, nullptr);
    platform::suite::create_table(folder, *s);
    platform::db::areas().open(platform::suite::table_file(folder, "TYMCZAS"), "tymczas",
                               {.exclusive = true}, 0, false);
    area("tymczas").set_order(1);
}

// Scans by record number, which starts at 1, and returns nr_dow_os of the first row of the kind.
// -1 means there is no such row.
double EngineTest::counter() {
    platform::db::WorkArea& d = area("DOKUMENT");
    platform::db::AreaGuard g(d.number());
    for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
        d.go_to(r);
        if (platform::db::field_text(d, "dokument") == "Fa ")
            return platform::db::field_num(d, "nr_dow_os");
    }
    return -1;
}

void EngineTest::set_document_memvars() {
    set("_data_dok", Value(platform::make_date(2024, 3, 15)));
    set("sp_cena_sp", Value(1));
    set("sp_ktora", Value(false));
    set("p_vat", Value(true));
    set("sp_stawki", Value(1));
}

uint32_t EngineTest::lot(const char* mat, int mag, double cena, double ilosc, int day) {
    return analytic(mat, mag, cena, ilosc,
                    {{"data_fifo", Value(platform::make_date(2024, 3, day))}});
}

// The lock call names no record, so the area must already stand on recno. The deletion is flushed
// before the unlock, while the record is still held.
void EngineTest::delete_stock_record(uint32_t recno) {
    db::WorkArea& s = area("stan_mag");
    s.go_to(recno);
    db::AreaGuard g(s.number());
    ASSERT_TRUE(db::_rec_lock());
    s.table().set_deleted(true);
    s.table().flush_record();
    db::_db_unlock(0);
}

// Stops at the first table that can't be locked and keeps the locks already taken; save() calls
// zamk_all1 in that case.
bool EngineTest::lock_masters() {
    for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) {
        db::AreaGuard g(area(t).number());
        if (!db::_file_lock()) return false;
    }
    return true;
}

void EngineTest::add_line(const std::string& odn, int nr, const DocLine& l) {
    db::WorkArea& t = area("tymczas");
    db::AreaGuard g(t.number());
    ASSERT_TRUE(t.append_blank());
    put(t, "material", Value(l.material));
    put(t, "magazyn", Value(l.magazyn));
    put(t, "ilosc", Value(l.ilosc));
    // What a price correction's row moves between its prices: all of it here.
    put(t, "il_analit", Value(l.ilosc));
    put(t, "old_ilosc", Value(l.old_ilosc));
    put(t, "cena", Value(l.cena));
    put(t, "old_cena", Value(l.cena));
    put(t, "grupa", Value(goods_type(l.material, l.magazyn)));
    put(t, "nr_poz_gl", Value(l.nr_poz_gl.empty() ? platform::str(nr, 5) : l.nr_poz_gl));
    ASSERT_TRUE(stock::rek2tran("POZYCJE", stock::kOpAppend));
    db::WorkArea& jp = area("TRANPOZ");
    put(jp, "przeds", Value("0001"));
    put(jp, "zaklad", Value("1"));
    put(jp, "odnosnik", Value(odn));
    put(jp, "nr_poz", Value(platform::str(nr, 5)));
    put(jp, "nr_poz_gl", Value(platform::str(nr, 5)));
    put(jp, "material", Value(l.material));
    put(jp, "magazyn", Value(l.magazyn));
    put(jp, "ilosc", Value(l.ilosc));
    put(jp, "cena_sp", Value(10.0));
    put(jp, "cena_pobon", Value(10.0));
    put(jp, "wartosc_p", Value(platform::e_round(l.ilosc * 10.0, 2)));
    put(jp, "vat_symbol", Value("A"));
    put(jp, "data_dok", Value(platform::make_date(2024, 3, 15)));
}

// The group of the first "11" record found, or "t" when the goods have no card in that warehouse.
std::string EngineTest::goods_type(const std::string& mat, int mag) {
    for (const Row& r : records("11", mat.c_str(), mag)) return text(r.recno, "grupa");
    return "t";
}

void EngineTest::old_share(const char* mat, double cena, double ilosc, const char* nr_poz_gl) {
    add("tymczas", {{"material", Value(mat)},
                    {"magazyn", Value(1)},
                    {"mag_new", Value(1)},
                    {"cena", Value(cena)},
                    {"ilosc", Value(ilosc)},
                    {"nr_poz_gl", Value(nr_poz_gl)}});
}

// Reads the current TRANPOZ record, so add_line() must have run for the same item first. The
// quantity comes from the caller because it may be a difference, not the item's full quantity.
stock::LotContext EngineTest::context(const std::string& kind, double quantity, bool editing) {
    db::WorkArea& jp = area("TRANPOZ");
    stock::LotContext c;
    c._operacja = kind;
    c._mater = db::field_text(jp, "material");
    c._ilosc = quantity;
    c._mag = static_cast<int>(db::field_num(jp, "magazyn"));
    c._odn = db::field_text(jp, "odnosnik");
    c._czy_edycja = editing;
    c._n_p = db::field_text(jp, "nr_poz");
    c._cena_s = db::field_num(jp, "cena_sp");
    c._cena_pb = db::field_num(jp, "cena_pobon");
    c._wart = db::field_num(jp, "wartosc_p");
    c.gr_kontr = Value("1");
    c.czy_br = false;
    c.st_vat = db::field_text(jp, "vat_symbol");
    return c;
}

bool EngineTest::save(int odnosnik, const std::string& kind, const std::vector<DocLine>& lines,
                      bool editing, std::function<void()> before) {
    if (!lock_masters()) {
        stock::zamk_all1(Value(false), Value(true));
        return false;
    }
    // 0: the next number of the kind, taken under the locks.
    if (odnosnik == 0) odnosnik = static_cast<int>(counter()) + 1;
    // Padded to six characters, 7 becoming "     7"; items() builds the same text to find the
    // document again.
    const std::string odn = platform::str(odnosnik, 6);
    // A left journal is dealt with before a new one is begun; failure of either ends the save
    // before any header is written.
    if (!stock::old_trans(Value("0001"), Value(false)) || !stock::zaloz_trans(Value(false)))
        return stock::zamk_all1(Value(false), Value(true), {}, {}, Value(0));
    // Exits from here on pass true as the first argument, unlike the earlier ones, since a journal
    // has now been started.
    auto give_up = [&] { return stock::zamk_all1(Value(true), Value(true), {}, {}, Value(0)); };
    bool juz_jest = false;
    if (!stock::nagl2tran(stock::kOpAppend, odn, juz_jest)) return give_up();
    db::WorkArea& jn = area("TRANNAGL");
    put(jn, "przeds", Value("0001"));
    put(jn, "zaklad", Value("1"));
    put(jn, "odnosnik", Value(odn));
    put(jn, "dokument", Value("Fa "));
    put(jn, "numer", Value(platform::str(odnosnik, 6)));
    put(jn, "nr_dowodu", Value("FA " + std::to_string(odnosnik)));
    put(jn, "data_dok", Value(platform::make_date(2024, 3, 15)));
    // Rows added here precede the document's own, and add_line() then appends and stands on its
    // own row, so the callback can't displace the current line.
    if (before) before();
    int nr = 0;
    for (const DocLine& l : lines) {
        add_line(odn, ++nr, l);
        if (!stock::akt_st_tow(kind)) return give_up();
        if (stock::price_history()) {
            // Only the change since the last save is analysed: a line raised from 5 to 8 passes 3,
            // one lowered from 8 to 5 passes -3.
            stock::LotContext c = context(kind, l.ilosc - l.old_ilosc, editing);
            if (!stock::analiza_stanow(c)) return give_up();
        }
    }
    // Set only once every line has succeeded, and before wpisz_trans, so an abandoned save never
    // carries this mark.
    stock::zazn_wyk(stock::kStageComplete);
    // The result is kept so that the unlock below runs whether or not the replay succeeded.
    const bool ok = stock::wpisz_trans(Value("0001"), Value(false), Value(true));
    db::_db_unlock(2);
    return ok;
}

// Each text reads "material nr_poz/nr_poz_gl cena il_analit", for example "K 0/1 2.00 3". Deleted
// records are skipped.
std::vector<std::string> EngineTest::items(int odnosnik) {
    std::vector<std::string> out;
    db::WorkArea& p = area("pozycje");
    const std::string odn = platform::str(odnosnik, 6);
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (p.table().deleted() || db::field_text(p, "odnosnik") != odn) continue;
        out.push_back(platform::alltrim(db::field_text(p, "material")) + " " +
                      platform::alltrim(db::field_text(p, "nr_poz")) + "/" +
                      platform::alltrim(db::field_text(p, "nr_poz_gl")) + " " +
                      platform::alltrim(platform::str(db::field_num(p, "cena"), 13, 2)) + " " +
                      qty(db::field_num(p, "il_analit")));
    }
    return out;
}

// Cuts trailing zeros of the five decimals and stops at the point: 2.50000 becomes "2.5", and
// 10.00000 becomes "10", not "1".
std::string EngineTest::qty(double q) {
    std::string s = platform::alltrim(platform::str(q, 15, 5));
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
        const bool dot = s.back() == '.';
        s.pop_back();
        if (dot) break;
    }
    return s;
}

std::vector<double> EngineTest::lot_quantities(const char* mat, int mag) {
    std::vector<double> out;
    for (const Row& r : records("0 ", mat, mag)) out.push_back(r.ilosc);
    return out;
}

// -999 stands for a missing card, which keeps it apart from a card whose stock is 0.
double EngineTest::card_quantity(const char* mat, int mag) {
    auto c = records("11", mat, mag);
    return c.empty() ? -999 : c.front().ilosc;
}

}  // namespace stock_testing
