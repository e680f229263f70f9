// The report of the returnable packaging that the customers hold in the current branch
// (GG_KNTOPAK): the customers of the register's kind are the report generator's main rows, each
// customer's packaging balance rows of KNT_OPAK its child rows. While the generator walks them,
// FUN_MATKA sums the customer's balance at purchase and at sale prices and FUN_DZIECKO adds each
// balance row into a per-process summary table (one record per packaging code and warehouse),
// which the summary window of packaging_statement.cpp shows, prints and deletes.
//
// A balance row is a KNT_OPAK row with a blank transaction and a blank document reference;
// other rows never count. Every row value is rounded to 2 decimals before it is added. The
// shared tables are only read; KNT_OPAK (order 2) and STAN_MAG (order 4) get their state back.
#include <vector>

#include "customers/customers.h"
#include "customers/internal.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/errors.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/messages.h"

namespace customers {

using namespace platform;

namespace {

constexpr const char* kSummaryAlias = "sum_opak";

// The column-order string of the report (three characters an entry, one entry per column of
// the catalogue): customer columns 2 to 6 print at positions 1 to 5, and of the eleven
// packaging columns that follow the customer ones the packaging name, warehouse, sale price,
// quantity balance, its value at sale prices and the customer's balance at sale prices
// (packaging columns 2, 3, 5, 6, 8 and 11) at 6 to 11. The packaging entries are counted from
// the customer columns actually put first, so the default choice always meets them.
std::string column_order(size_t n) {
    std::string s((n + 11) * 3, ' ');
    auto put = [&s](size_t entry, int position) {
        if (entry == 0 || entry * 3 > s.size()) return;
        s.replace((entry - 1) * 3, 3, padl(std::to_string(position), 3));
    };
    for (size_t e = 2; e <= 6 && e <= n; ++e) put(e, static_cast<int>(e) - 1);
    const size_t packaging[] = {2, 3, 5, 6, 8, 11};
    for (int i = 0; i < 6; ++i) put(n + packaging[i], 6 + i);
    return s;
}

db::WorkArea* area(const char* alias) {
    return db::areas().find(alias);
}

double memnum(const char* name) {
    const Value* v = memvar::find(name);
    return v && v->is_num() ? v->num() : 0;
}

Value block(std::function<Value()> fn) {
    return expr::make_block([fn = std::move(fn)](std::span<Value>) { return fn(); });
}

}  // namespace

bool przygkopak(Value& baza1, Value& baza2, Value& baza3, const Value& lMatka) {
    const bool matka = lMatka.is_log() && lMatka.log();
    const std::string digit = matka ? "1" : "0";
    const int decimals = static_cast<int>(memnum("sp_ilosc"));
    const std::string qty_dec = decimals == 0 ? " " : std::to_string(decimals % 10);
    auto knt = [](const char* name) { return db::field_value(area("knt_opak"), name); };
    auto num = [knt](const char* name) { return knt(name).as_num(); };
    struct Column {
        std::function<Value()> value;
        std::string definition;
        const char* caption;
    };
    std::vector<Column> columns = {
        {[knt] { return knt("opakowanie"); }, digit + "c13 ;daj_view_mat( \"\", 1 )", "Opakowanie"},
        {[knt] { return Value(goods::daj_naztow(knt("opakowanie").as_str())); },
         digit + "c40 ;daj_view_mat( \"\", 2 )", "Nazwa opakowania"},
        {[knt] { return knt("magazyn"); }, digit + "n3  ;wyb_mag (\"wybor\")$", "Numer magazynu"},
        {[knt] { return knt("cena"); }, digit + "n132;$", "Cena zakupu"},
        {[knt] { return knt("cena_sp"); }, digit + "n132;$", "Cena sprzedax`y"},
        {[knt] { return knt("ilosc"); }, digit + "n13" + qty_dec + ";",
         "Saldo ilos`ciowe (kon`cowe)"},
        {[num] { return Value(e_round(num("ilosc") * num("cena"), 2)); }, digit + "n132;",
         "Saldo wg cen zakupu (kon`cowe)"},
        {[num] { return Value(e_round(num("ilosc") * num("cena_sp"), 2)); }, digit + "n132;",
         "Saldo wg cen sprzedax`y (kon`cowe)"},
        {[knt] { return knt("uwagi"); }, digit + "c40 ;", "Uwagi"},
    };
    if (!matka) {
        columns.push_back(
            {[] { return Value(memnum("_saldo_zak")); }, "1n132;", "Saldo w cenach zakupu"});
        columns.push_back(
            {[] { return Value(memnum("_saldo_sp")); }, "1n132;", "Saldo w cenach sprzedax`y"});
    }
    for (Value* a : {&baza1, &baza2, &baza3})
        if (!a->is_array()) *a = Value::array(0);
    for (Column& c : columns) {
        baza1.arr().push_back(block(c.value));
        baza2.arr().push_back(Value(c.definition));
        baza3.arr().push_back(Value(c.caption));
    }
    return true;
}

bool fun_matka() {
    memvar::assign("_saldo_zak", Value(0.0));
    memvar::assign("_saldo_sp", Value(0.0));
    db::WorkArea* k = area("kontrahe");
    db::WorkArea* o = area("knt_opak");
    if (!k || !o) return false;
    const std::string customer = db::field_text(*k, "kontrahent");
    const std::string zkld = suite::zaklad();
    const int wt = db::field_width(*o, "transakcja"), wo = db::field_width(*o, "odnosnik");
    const std::string key = std::string(static_cast<size_t>(wt), ' ') +
                            text::_pl(zkld + customer + std::string(static_cast<size_t>(wo), ' '));
    if (!o->seek(Value(key))) return false;
    const uint32_t first = o->recno();
    double zak = 0, sp = 0;
    while (!o->eof() && alltrim(db::field_text(*o, "odnosnik")).empty() &&
           db::field_text(*o, "kontrahent") == customer && db::field_text(*o, "zaklad") == zkld &&
           alltrim(db::field_text(*o, "transakcja")).empty()) {
        const double il = db::field_num(*o, "ilosc");
        zak += e_round(il * db::field_num(*o, "cena"), 2);
        sp += e_round(il * db::field_num(*o, "cena_sp"), 2);
        o->skip(1);
    }
    memvar::assign("_saldo_zak", Value(zak));
    memvar::assign("_saldo_sp", Value(sp));
    o->go_to(first);
    return true;
}

bool fun_dziecko() {
    db::WorkArea* o = area("knt_opak");
    if (!o || o->eof()) return false;
    const std::string code = db::field_text(*o, "opakowanie");
    const double mag = db::field_num(*o, "magazyn");
    if (db::WorkArea* s = area(kSummaryAlias)) {
        const int selected = db::areas().current_area();
        bool take = s->seek(Value(text::_pl(code + str(mag, 3, 0))));
        if (!take) {
            db::areas().select_area(s->number());
            if (db::_appe_blan()) {
                db::put_field(*s, "opakowanie", Value(code));
                db::put_field(*s, "magazyn", Value(mag));
                take = true;
            }
        }
        if (take) {
            const double il = db::field_num(*o, "ilosc");
            db::put_field(*s, "ilosc", Value(db::field_num(*s, "ilosc") + il));
            db::put_field(
                *s, "wartosc",
                Value(db::field_num(*s, "wartosc") + e_round(db::field_num(*o, "cena") * il, 2)));
            db::put_field(*s, "wartosc_sp",
                          Value(db::field_num(*s, "wartosc_sp") +
                                e_round(db::field_num(*o, "cena_sp") * il, 2)));
        }
        db::areas().select_area(selected);
    }
    db::WorkArea* m = area("stan_mag");
    return m && m->seek(Value(
                    text::_pl(suite::przeds() + suite::zaklad() + "11" + code + str(mag, 3, 0))));
}

bool zrob_baze(const std::string& naz_baza) {
    const int selected = db::areas().current_area();
    const std::string dbf = naz_baza + ".dbf";
    auto row = [](const char* name, const char* type, double width, double dec) {
        return Value::array({Value(name), Value(type), Value(width), Value(dec)});
    };
    const Value structure = Value::array({row("OPAKOWANIE", "C", 13, 0), row("MAGAZYN", "N", 3, 0),
                                          row("ILOSC", "N", 13, 5), row("WARTOSC", "N", 13, 2),
                                          row("WARTOSC_SP", "N", 13, 2)});
    if (db::_test_open(kSummaryAlias)) db::_close_only(kSummaryAlias);
    fs::ferase(naz_baza + ".cdx");
    if (!db::create_dbf(naz_baza, kSummaryAlias, structure)) {
        // A table made but not opened is erased again; a failed creation leaves nothing.
        if (fs::file(dbf)) {
            tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej SUM_OPAK."),
                                   Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                     0, 0, 10);
            fs::ferase(dbf);
        }
        db::areas().select_area(selected);
        return false;
    }
    db::WorkArea& s = *area(kSummaryAlias);
    try {
        db::ord_create(s, naz_baza, {"tag1", "_pl( opakowanie + str( magazyn, 3 ))", "!deleted()"});
        s.set_order(1);
    } catch (const RuntimeError&) {
        db::_close_only(kSummaryAlias);
        fs::ferase(dbf);
        fs::ferase(naz_baza + ".cdx");
        db::areas().select_area(selected);
        return false;
    }
    db::areas().select_area(selected);
    return true;
}

void gg_kntopak(const std::string& jaki_kontrah) {
    const std::string kind = jaki_kontrah;
    memvar::PrivateScope scope;
    std::vector<Value> a(26);
    {
        std::vector<Value> shared = detail::customer_report(
            scope, kind,
            Value::array({Value("Wydruk rozliczenia opakowan` z kontrahentami"),
                          Value("P: " + memvar::text("p_nazwa_p")),
                          Value("Z: " + memvar::text("p_nazwa_z"))}));
        for (size_t i = 0; i < shared.size(); ++i) a[i] = shared[i];
    }
    scope.declare("_saldo_zak", Value(0.0));
    scope.declare("_saldo_sp", Value(0.0));
    const std::string naz_b = fs::nazwa_procesu() + "o";
    scope.declare("naz_b", Value(naz_b));
    const size_t customer_columns = a[2].is_array() ? a[2].arr().size() : 0;
    przygkopak(a[2], a[3], a[4], Value());
    // Which table each column reads: the customer columns and the customer's two balances the
    // customer, the nine packaging columns its balance row.
    a[1] = Value::array(0);
    for (size_t i = 0; i < a[2].arr().size(); ++i) {
        const bool balance_row = i >= customer_columns && i < customer_columns + 9;
        a[1].arr().push_back(Value(balance_row ? " 1|" : " 0|"));
    }

    // The report opens for itself the tables the register has not opened.
    std::vector<std::string> opened;
    for (const char* t : {"KNT_OPAK", "STAN_MAG"}) {
        if (db::_test_open(t)) continue;
        if (!db::_open_set(t, "S")) {
            for (const std::string& o : opened) db::_close_set(o);
            db::areas().select_area(detail::kontrahe().number());
            tk::kom3(Value::array({Value("Nie mox`na otworzyc` bazy " + std::string(t) + " !"),
                                   Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                     0, 0, 3);
            return;
        }
        opened.push_back(t);
    }
    Value saved;
    db::zap_obszar(saved, "KNT_OPAK", 2);
    db::zap_obszar(saved, "STAN_MAG", 4);
    db::areas().select_area(detail::kontrahe().number());

    a[13] = Value(column_order(customer_columns));
    // A customer without a balance row in the branch is left out of the report.
    a[14] = block([] { return Value(fun_matka() ? "" : "T"); });
    a[15] = block([] { return Value(fun_dziecko()); });
    a[16] = Value("KNT_OPAK");
    // A child row belongs to the customer while its key equals the customer's: the branch, a
    // blank transaction, the customer's code and a blank document reference.
    a[17] = block([] {
        db::WorkArea* o = area("knt_opak");
        db::WorkArea* k = area("kontrahe");
        if (!o || !k || o->eof()) return Value(false);
        const std::string row = suite::przeds() + db::field_text(*o, "zaklad") +
                                db::field_text(*o, "transakcja") +
                                db::field_text(*o, "kontrahent") + db::field_text(*o, "odnosnik");
        const std::string wanted =
            db::field_text(*k, "przeds") + suite::zaklad() +
            std::string(static_cast<size_t>(db::field_width(*o, "transakcja")), ' ') +
            db::field_text(*k, "kontrahent") + std::string(6, ' ');
        return Value(row == wanted);
    });
    a[22] = block([naz_b] { return Value(zrob_baze(naz_b)); });
    a[24] = block([naz_b] { return Value(daj_konc_wydruk(naz_b)); });
    // Each customer on a row of its own, its balance rows under it with their own columns.
    tk::generuj(a, tk::RelatedRows::under_main_row);
    db::odtw_obszar(saved);
    for (const std::string& o : opened) db::_close_set(o);
    db::areas().select_area(detail::kontrahe().number());
}

namespace {

const expr::Registrar reg_gg_kntopak("GG_KNTOPAK", [](expr::Args& a) -> Value {
    gg_kntopak(a[0].as_str());
    return Value(true);
});
const expr::Registrar reg_przygkopak("PRZYGKOPAK", [](expr::Args& a) -> Value {
    return Value(przygkopak(a[0], a[1], a[2], a[3]));
});

}  // namespace

}  // namespace customers
