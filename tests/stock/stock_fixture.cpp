// The stock tests' data folder and fixture: the members of StockTest.
#include "tests/stock/stock_fixture.h"

#include <string_view>

namespace stock_testing {

// Builds one small stock database, gives each test its own copy with known settings, and lets
// tests seed and read STAN_MAG records directly. SetUp copies the folder, loads the configuration,
// sets public variables and opens the shared tables; TearDown clears the process-wide settings
// before the copy goes. Records enter through add, which card and analytic call with the key
// fields filled in, and change edits them afterwards. The helpers share the process's work areas,
// so reading or changing a record also moves that area's record pointer.
void build_data_folder(const std::string& d) {
    namespace suite = platform::suite;
    zel_test::build_one_branch_folder(d);
    suite::add_warehouse("0001", "1", 1, "Magazyn 1");
    suite::add_warehouse("0001", "1", 2, "Magazyn 2");
    // Areas left open here would still refer to the template folder, not to the copy a test works
    // on.
    platform::db::areas().close_all();
}

void StockTest::SetUp() {
    place = std::make_unique<zel_test::KeepProcessPlace>();
    folder = std::make_unique<zel_test::FolderCopy>(
        zel_test::template_folder("zel-stock-template", build_data_folder), "zel-stock");
    dir = folder->path();
    zel_test::fresh_run();
    platform::suite::_kat_ini(dir);
    // Code under test that ends the program unwinds to the test as a thrown int instead of ending
    // the whole test binary.
    platform::tk::set_exit_handler([](int code) { throw code; });
    platform::memvar::declare_public("pik_data") = Value(platform::make_date(2024, 3, 15));
    // A fatal failure leaves SetUp at once and the test body is skipped, but TearDown still runs.
    ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
    platform::suite::ini_sp("0001", "1");
    platform::suite::set_no_operator_control();
    platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
    // Short times, so that a test meeting a lock held elsewhere gets its refusal quickly.
    platform::db::set_lock_policy(
        {std::chrono::milliseconds(60), std::chrono::milliseconds(5), {}});
    set("_wer_fifo", Value("36.08b"));
    set("p_query", Value(1));
    set("ps_rez_min", Value(false));
    card_mode(false);
    ASSERT_TRUE(platform::db::_open_set("STAN_MAG|ID_MAGAZ|SKLADNIK|POZYCJE", ""));
}

void StockTest::TearDown() {
    // The engine and the lock policy are not members of the fixture, so what a test sets would
    // reach the next one unless cleared here.
    stock::set_rollback_engine({});
    zel_test::end_run();
    platform::db::set_lock_policy({});
    // Explicit resets keep this order. Left to the destructors, members go in reverse of their
    // declaration, so folder would be destroyed before place.
    place.reset();
    folder.reset();
}

void StockTest::set(const char* name, Value v) {
    platform::memvar::declare_public(name) = std::move(v);
}

void StockTest::card_mode(bool cards) {
    set("sp_ceny", Value(cards));
}

platform::db::WorkArea& StockTest::area(const char* alias) {
    platform::db::WorkArea* w = platform::db::areas().find(alias);
    if (!w) throw std::runtime_error(std::string("not open: ") + alias);
    return *w;
}

void StockTest::by_hand() {}

uint32_t StockTest::add(const char* alias,
                        std::initializer_list<std::pair<const char*, Value>> fields) {
    // The comparison is case-sensitive: only the lower-case alias skips the hook.
    if (std::string_view(alias) != "tymczas") by_hand();
    platform::db::WorkArea& w = area(alias);
    // Makes the area current for calls that name none, such as the unlock below, and only for this
    // scope.
    platform::db::AreaGuard g(w.number());
    if (!w.append_blank()) throw std::runtime_error("append refused");
    for (const auto& [name, value] : fields) put(w, name, value);
    w.table().flush_record();
    platform::db::_db_unlock(0);
    return w.recno();
}

void StockTest::put(platform::db::WorkArea& w, const char* name, const Value& v) {
    int i = w.field_index(name);
    if (i < 0) throw std::runtime_error(std::string("no field ") + name);
    w.put(i, v);
}

// The extra fields are written by a second pass through change, so they can override the defaults,
// as {"grupa", "u"} does for a service. With extras by_hand is called twice.
uint32_t StockTest::card(const char* mat, int mag, double cena, double ilosc,
                         std::initializer_list<std::pair<const char*, Value>> more) {
    uint32_t r = add("stan_mag", {{"przeds", Value("0001")},
                                  {"zaklad", Value("1")},
                                  {"filt", Value("11")},
                                  {"material", Value(mat)},
                                  {"magazyn", Value(mag)},
                                  {"cena", Value(cena)},
                                  {"ilosc", Value(ilosc)},
                                  {"grupa", Value("t")},
                                  {"nazwa_mat", Value(std::string("Towar ") + mat)}});
    if (more.size()) change(r, more);
    return r;
}

// An analytic record differs from a card by filt, which is "0 " with its trailing blank; records
// needs the same two characters to find it.
uint32_t StockTest::analytic(const char* mat, int mag, double cena, double ilosc,
                             std::initializer_list<std::pair<const char*, Value>> more) {
    uint32_t r = add("stan_mag", {{"przeds", Value("0001")},
                                  {"zaklad", Value("1")},
                                  {"filt", Value("0 ")},
                                  {"material", Value(mat)},
                                  {"magazyn", Value(mag)},
                                  {"cena", Value(cena)},
                                  {"ilosc", Value(ilosc)},
                                  {"grupa", Value("t")}});
    if (more.size()) change(r, more);
    return r;
}

void StockTest::change(uint32_t recno,
                       std::initializer_list<std::pair<const char*, Value>> fields) {
    by_hand();
    platform::db::WorkArea& w = area("stan_mag");
    platform::db::AreaGuard g(w.number());
    w.go_to(recno);
    // A refused lock is a fatal failure that returns from change only; the calling test carries on
    // with the record unchanged.
    ASSERT_TRUE(platform::db::_rec_lock());
    for (const auto& [name, value] : fields) put(w, name, value);
    w.table().flush_record();
    platform::db::_db_unlock(0);
}

Value StockTest::field(const char* alias, uint32_t recno, const char* name) {
    platform::db::WorkArea& w = area(alias);
    w.go_to(recno);
    return w.get(w.field_index(name));
}

double StockTest::num(uint32_t recno, const char* name) {
    return field("stan_mag", recno, name).as_num();
}

std::string StockTest::text(uint32_t recno, const char* name) {
    return field("stan_mag", recno, name).as_str();
}

bool StockTest::deleted(const char* alias, uint32_t recno) {
    platform::db::WorkArea& w = area(alias);
    w.go_to(recno);
    return w.table().deleted();
}

// Walks the file by record number, not by an index, so the result comes in record order whatever
// order is selected. The pointer ends on the last record.
std::vector<StockTest::Row> StockTest::records(const char* filt, const char* mat, int mag) {
    std::vector<Row> out;
    platform::db::WorkArea& w = area("stan_mag");
    // Codes are read back with their padding, so the wanted one is brought to 13 characters: "MAG"
    // becomes "MAG" and ten blanks.
    const std::string m = (std::string(mat) + std::string(13, ' ')).substr(0, 13);
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        w.go_to(r);
        if (w.table().deleted()) continue;
        if (w.get(w.field_index("filt")).as_str() != filt) continue;
        if (w.get(w.field_index("material")).as_str() != m) continue;
        if (w.get(w.field_index("magazyn")).as_num() != mag) continue;
        out.push_back(
            {r, w.get(w.field_index("cena")).as_num(), w.get(w.field_index("ilosc")).as_num()});
    }
    return out;
}

void StockTest::work_table(const char* name, const char* alias) {
    const platform::suite::TableSchema* s = platform::suite::find_schema(name);
    ASSERT_NE(s, nullptr) << name;
    platform::suite::create_table(dir, *s);
    platform::db::areas().open(platform::suite::table_file(dir, name), alias, {.exclusive = true},
                               0, false);
    area(alias).set_order(1);
}

std::string StockTest::table_path(const char* alias) {
    return area(alias).table().path();
}

std::vector<std::string> StockTest::log_lines(int code) {
    std::vector<std::string> out;
    std::ifstream in(platform::fs::event_log_path());
    std::string line;
    // The blanks on both sides keep a code from matching inside a longer number. A missing log
    // gives an empty list, as the first getline fails.
    const std::string mark = " " + std::to_string(code) + " ";
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF line, which would spoil comparisons with
        // the expected text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto at = line.find(mark);
        if (at != std::string::npos) out.push_back(line.substr(at + mark.size()));
    }
    return out;
}

platform::term::VirtualBackend& StockTest::keys() {
    // The cast is not checked at run time, so it holds only while the virtual backend is the one
    // in use.
    return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
}

}  // namespace stock_testing
