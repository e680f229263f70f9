// The verification of the counterparties' packaging balances against the documents
// (GG_WER_KOP, Ctrl+F6 in the customer register's packaging mode): for every balance row of
// the branch the report generator prints, under the row, every item of that packaging and
// warehouse in the chosen period that belongs to the counterparty and is priced at the row's
// purchase price (or moved the packaging off it by a purchase price correction): the
// document, the quantity the item counts for, the balance the document carried, the balance
// computed from the items so far and two marks, "Ok" or "Bl`a`d": the first compares the
// carried balance with the computed one, the second with the previous counted document's
// carried balance plus its quantity. The running balance starts from the last document before
// the period that carried a balance row for the packaging. Nothing is written.
#include <functional>
#include <string>
#include <vector>

#include "customers/customers.h"
#include "documents/dates_period.h"
#include "goods/groups/groups.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/text/polish.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;

namespace {

// Gives a null pointer for an alias that is not open. The functions of the verification use
// knt_opak, pozycje and naglowek without a test because gg_wer_kop has checked them before the
// first call.
db::WorkArea* area(const char* alias) {
    return db::areas().find(alias);
}

Value block(std::function<Value()> fn) {
    return platform::expr::make_block([fn = std::move(fn)](std::span<Value>) { return fn(); });
}

std::string blank(const char* alias, const char* field) {
    db::WorkArea* a = area(alias);
    return std::string(a ? static_cast<size_t>(db::field_width(*a, field)) : 0, ' ');
}

// Padded to three characters so the length takes the same room in every column format: a field of
// 8 gives an 8 and two blanks. With the table closed the length is 10.
std::string width(const char* alias, const char* field) {
    db::WorkArea* a = area(alias);
    return platform::padr(std::to_string(a ? db::field_width(*a, field) : 10), 3);
}

}  // namespace

namespace verification {

// The document kinds of the branch: symbol, sign in stock turnover, stock-effect code, type
// (8 stocktaking, 1 internal, 7 purchase value correction, 0 any other).
struct Kinds {
    // The four lists run in parallel: entry i of each describes the same kind, and kinds_of_branch
    // adds to all four in one pass. find returns that index, or -1 for a symbol not listed.
    std::vector<std::string> doki, zn_mag;
    std::vector<double> te_znaki;
    std::vector<int> typy_doki;
    int find(const std::string& dok) const {
        for (size_t i = 0; i < doki.size(); ++i)
            if (doki[i] == dok) return static_cast<int>(i);
        return -1;
    }
};

// When the kind table can't be built the result is empty. Every later find then gives -1 and
// wer_dziecko counts no quantity.
Kinds kinds_of_branch() {
    Kinds k;
    stock::KindTable t;
    if (!stock::build_kind_table(t, false)) return k;
    db::WorkArea* dk = area("dokument");
    for (const std::string& dok : t.doki) {
        stock::KindClass c;
        const double sign = stock::znak_ilosc(dok, {}, &c);
        std::string zm;
        if (dk) {
            Value saved;
            db::zap_obszar(saved, "DOKUMENT", 1);
            if (dk->seek(Value(platform::suite::branch_key() + dok)))
                zm = db::field_text(*dk, "magazyn");
            db::odtw_obszar(saved);
        }
        k.doki.push_back(dok);
        k.te_znaki.push_back(sign);
        k.zn_mag.push_back(platform::alltrim(zm));
        k.typy_doki.push_back(c.czy_inw ? 8 : c.czy_wew ? 1 : c.czy_kor_pz ? 7 : 0);
    }
    return k;
}

// The figures of the run, kept from item to item under one balance row.
struct State {
    double cena_zak = 0;
    std::string plu, nazwa_fis, dzial, pkwiu;
    double poz_dok_il = 0;
    // The balance read from the document's own row in knt_opak: quantity, value at purchase price,
    // value at selling price. All are zero when the document has no such row.
    double sal_dok_il = 0, sal_dok_za = 0, sal_dok_sp = 0;
    double sal_poz_il = 0, sal_poz_za = 0, sal_poz_sp = 0;
    double sal_pop_il = 0, sal_pop_za = 0, sal_pop_sp = 0;
    // sal_dok_i0 is the carried balance plus the quantity of the last counted item; sal_dok_i1 is
    // its value from before the current item, kept for the second mark.
    double sal_dok_i0 = 0, sal_dok_i1 = 0;
    std::string weryf1 = "0", weryf2 = "0";
    platform::Date data_od, data_do;
};

namespace {

// Needs sal_dok_il of the current document already set. With a carried balance of 10 and q of -3,
// sal_dok_i0 becomes 7 while the running balance falls by 3. Each value is rounded to two places
// before it is added, so the value totals are sums of rounded amounts.
void count_quantity(State& s, double q, double cena_sp) {
    s.poz_dok_il = q;
    s.sal_poz_il += q;
    s.sal_dok_i0 = s.sal_dok_il + q;
    s.sal_poz_za += platform::e_round(q * s.cena_zak, 2);
    s.sal_poz_sp += platform::e_round(q * cena_sp, 2);
}

// The balance keys begin with transakcja, and blanks of its full width restrict a seek to rows
// where that field is empty.
std::string knt_prefix(db::WorkArea& k) {
    return std::string(static_cast<size_t>(db::field_width(k, "transakcja")), ' ');
}

}  // namespace

// WER_DZIECKO: the item current in POZYCJE against the current KNT_OPAK row; "" to show it,
// "T" to leave it out.
std::string wer_dziecko(State& s, const Kinds& kinds) {
    db::WorkArea& p = *area("pozycje");
    db::WorkArea& h = *area("naglowek");
    db::WorkArea& k = *area("knt_opak");
    s.weryf1 = s.weryf2 = "0";
    if (!h.seek(Value(platform::suite::branch_key() + db::field_text(p, "odnosnik")))) return "T";
    if (db::field_text(h, "kontrahent") != db::field_text(k, "kontrahent")) {
        // An item of another customer's document also moves naglowek past its last record, so no
        // header of that customer stays current.
        h.go_to(h.table().record_count() + 1);
        return "T";
    }
    s.sal_dok_il = s.sal_dok_za = s.sal_dok_sp = 0;
    // These copies come before any counting below: the sal_pop figures and sal_dok_i1 must hold
    // the state before this item, and count_quantity overwrites their sources.
    s.sal_pop_il = s.sal_poz_il;
    s.sal_pop_za = s.sal_poz_za;
    s.sal_pop_sp = s.sal_poz_sp;
    s.sal_dok_i1 = s.sal_dok_i0;
    {
        Value saved;
        // The seek uses the very area whose current row the report is working through, hence the
        // save and the restore. In order 2 the customer comes before the document's link; in order
        // 4, used by wer_matka, the link comes first, so key and order must be changed together.
        db::zap_obszar(saved, "KNT_OPAK", 2);
        if (k.seek(Value(knt_prefix(k) +
                         platform::text::_pl(mv::text("p_zkld") + db::field_text(h, "kontrahent") +
                                             db::field_text(h, "odnosnik") +
                                             db::field_text(p, "material") +
                                             platform::str(db::field_num(p, "magazyn"), 3) +
                                             platform::str(s.cena_zak, 13, 2))))) {
            s.sal_dok_il = db::field_num(k, "ilosc");
            s.sal_dok_za = platform::e_round(s.sal_dok_il * db::field_num(k, "cena"), 2);
            s.sal_dok_sp = platform::e_round(s.sal_dok_il * db::field_num(k, "cena_sp"), 2);
        }
        db::odtw_obszar(saved);
    }
    const bool sp_ceny = mv::log("sp_ceny");
    const double Q = db::field_num(p, sp_ceny ? "ilosc" : "il_analit");
    // Read after the restore, so the selling price is that of the balance row being reported, not
    // of the document's row found above.
    const double cena_sp = db::field_num(k, "cena_sp");
    const bool service = db::field_text(p, "grupa") == "u";
    const std::string dok = db::field_text(h, "dokument");
    const int i = kinds.find(dok);
    const std::string zero = platform::str(0, 5);
    std::string result;
    auto count = [&](double q) {
        if (!service) count_quantity(s, q, cena_sp);
    };
    if (db::field_num(p, "cena") == db::field_num(k, "cena")) {
        const double wtorny = db::field_num(h, "wtorny");
        // These items are shown with the carried balance and the marks but add nothing to the
        // running balance; i < 0 must be caught here, before the kind lists are indexed.
        if (db::field_value(h, "czy_nic").as_log(false) || wtorny == 1 || wtorny == 3 ||
            db::field_num(h, "status") > 0 || i < 0) {
            // Counts nothing.
        } else if (kinds.typy_doki[static_cast<size_t>(i)] == 8) {
            if (platform::val(db::field_text(p, "nr_poz")) == 0)
                count(db::field_num(p, "il_analit"));
        } else {
            const double sign = kinds.te_znaki[static_cast<size_t>(i)];
            const std::string& zm = kinds.zn_mag[static_cast<size_t>(i)];
            // A purchase price correction moves quantity between two price rows. Going from 2.00
            // to 2.50 with Q of 4, the row at 2.50 gains 4 here, since old_cw differs from the
            // item's price, and the row at 2.00 loses 4 in the branch for unequal prices. With the
            // price unchanged the item is left out.
            if (sign == 0 && zm == "5") {
                if (platform::e_round(db::field_num(p, "old_cw"), 2) != db::field_num(p, "cena"))
                    count(Q);
                else
                    result = "T";
            } else {
                // An analytic row of an internal kind counts against its kind's sign in the
                // register with price history.
                const bool internal = zm == "1" || zm == "2";
                double s2 =
                    !sp_ceny && internal && db::field_text(p, "nr_poz") == zero ? -sign : sign;
                // This reversal comes on top of the one before it, so an item meeting both
                // conditions ends with its kind's own sign.
                if (stock::packaging_item_of_return(p, zm)) s2 = -s2;
                if (s2 > 0) count(Q);
                if (s2 < 0) count(-Q);
            }
        }
    } else {
        // Here the item's price isn't the row's. It belongs to this row only if its old price was
        // the row's and its kind is the correction kind; every other item at a different price is
        // left out.
        if (db::field_num(p, "old_cw") == s.cena_zak && i >= 0 &&
            kinds.te_znaki[static_cast<size_t>(i)] == 0 &&
            kinds.zn_mag[static_cast<size_t>(i)] == "5")
            count(-Q);
        else
            result = "T";
    }
    // Both marks compare with the balance from before this item. From a running and a carried
    // balance of 10 and an item of -3, the next document must carry 7 to get "0" twice: the
    // running balance is 7 and so is 10 - 3. The comparison is exact, with no rounding.
    if (s.sal_pop_il != s.sal_dok_il) s.weryf1 = "1";
    if (s.sal_dok_i1 != s.sal_dok_il) s.weryf2 = "1";
    return result;
}

// WER_MATKA: prepares the balance row current in KNT_OPAK (its customer, card and opening
// balance) and puts POZYCJE on its first item of the period; false when the row is not
// reported (its customer or its card is missing).
bool wer_matka(State& s, const Kinds& kinds) {
    db::WorkArea& k = *area("knt_opak");
    db::WorkArea& p = *area("pozycje");
    db::WorkArea& h = *area("naglowek");
    // The search for the opening balance below moves knt_opak, so the record number and the key
    // fields are taken first and the row is restored with go_to at the end.
    const uint32_t rec = k.recno();
    const std::string kontr = db::field_text(k, "kontrahent");
    const std::string opak = db::field_text(k, "opakowanie");
    const double mag = db::field_num(k, "magazyn");
    const double cena = db::field_num(k, "cena");
    // Nothing of the previous balance row may carry over except the period, which the block in
    // a[22] stores. The assignment fills the same object, so the pointers held by the column
    // blocks stay valid.
    const State kept_period = s;
    s = State{};
    s.data_od = kept_period.data_od;
    s.data_do = kept_period.data_do;
    s.cena_zak = cena;
    db::WorkArea* kh = area("kontrahe");
    db::WorkArea* sm = area("stan_mag");
    if (!kh || !kh->seek(Value(platform::suite::przeds() + kontr))) return false;
    if (!sm || !sm->seek(Value(platform::text::_pl(platform::suite::branch_key() + "11" + opak +
                                                   platform::str(mag, 3)))))
        return false;
    s.pkwiu = db::field_text(*sm, "pkwiu");
    s.nazwa_fis = db::field_text(*sm, "nazwa_fis");
    s.plu = db::field_text(*sm, "plu");
    s.dzial = db::field_text(*sm, "dzial");

    // The opening balance: the last earlier item at this price whose document carried a
    // balance row of the customer for the packaging.
    const std::string goods_key =
        platform::suite::branch_key() + platform::text::_pl(opak) + platform::str(mag, 3);
    const std::string zkld = mv::text("p_zkld");
    platform::Date search;  // empty: no limit
    bool taken = false;
    // The walk backwards has no scope to stop it, so every field of the goods key is tested again;
    // without that it would run on into other packagings or warehouses.
    auto before_period = [&] {
        if (p.eof() || p.bof()) return false;
        const platform::Date d = db::field_value(p, "data_dok").date();
        return d < s.data_od && (search.empty() || !(d < search)) &&
               db::field_num(p, "magazyn") == mag && db::field_text(p, "material") == opak &&
               db::field_text(p, "zaklad") == zkld &&
               db::field_text(p, "przeds") == platform::suite::przeds();
    };
    // The last item dated before the period: the first of the period, one back.
    p.seek(Value(goods_key + platform::dtos(s.data_od)), true);
    // With no item from the period's start onwards the seek ends past the last record; the
    // candidate is then the table's last item, which before_period rejects if it is of other
    // goods.
    if (p.eof())
        p.go_bottom();
    else
        p.skip(-1);
    {
        while (before_period()) {
            // Only the first match going back, so the latest one, becomes the opening balance. An
            // item whose document has no balance row for this customer and price is passed over.
            if (!taken && db::field_num(p, "cena") == cena) {
                db::AreaGuard g(k.number());
                Value saved;
                db::zap_obszar(saved, "KNT_OPAK", 4);
                const bool found = k.seek(
                    Value(knt_prefix(k) +
                          platform::text::_pl(zkld + db::field_text(p, "odnosnik") + kontr + opak +
                                              platform::str(mag, 3) + platform::str(cena, 13, 2))));
                if (found) {
                    // The carried balance becomes the running one, and then wer_dziecko adds the
                    // item's own movement: a row with 10 and an item of -3 open the period at 7.
                    // At that point knt_opak still stands on the found row, so the customer and
                    // price tests in wer_dziecko compare against the same values as for the main
                    // row.
                    s.sal_poz_il = db::field_num(k, "ilosc");
                    s.sal_poz_za = platform::e_round(s.sal_poz_il * db::field_num(k, "cena"), 2);
                    s.sal_poz_sp = platform::e_round(s.sal_poz_il * db::field_num(k, "cena_sp"), 2);
                    s.sal_dok_i0 = s.sal_poz_il;
                    db::areas().select_area(p.number());
                    wer_dziecko(s, kinds);
                    search = db::field_value(p, "data_dok").date();
                    taken = true;
                }
                db::odtw_obszar(saved);
            }
            p.skip(-1);
        }
    }
    // The walk has moved pozycje, so it is put on the first item at or after the start date again,
    // with naglowek on that item's document; from there the report goes forward.
    p.seek(Value(goods_key + platform::dtos(s.data_od)), true);
    if (!p.eof()) h.seek(Value(platform::suite::branch_key() + db::field_text(p, "odnosnik")));
    k.go_to(rec);
    return true;
}

}  // namespace verification

void gg_wer_kop() {
    using verification::State;
    // All five tables must be open before anything is saved or declared, so this exit has nothing
    // to undo.
    for (const char* t : {"knt_opak", "stan_mag", "naglowek", "pozycje", "kontrahe"})
        if (!area(t)) {
            tk::kom3(Value("Weryfikacja nie jest mox`liwa: baza " + platform::text::_upper(t) +
                           " nie jest otwarta !"),
                     0, 0, 3);
            return;
        }
    mv::PrivateScope scope;
    State s;
    // The dictionaries print as they are held: their Polish letters in the printed form.
    auto p = [](const char* s) { return Value(platform::text::_p(s)); };
    // In each entry the first character is the value and the rest the text printed for it. The
    // digit after s in a column format is the list: "0s1" shows item types from the first, "0s2"
    // and "0s3" the two marks.
    const Value t_glob = Value::array({Value::array({p("0Analityczna"), p("1Gl`o`wna    ")}),
                                       Value::array({p("0Ok  "), p("1Bl`a`d")}),
                                       Value::array({p("0Ok  "), p("1Bl`a`d")})});
    scope.declare("T_Glob", t_glob);
    scope.declare("kod", Value(1));
    scope.declare("extension", Value(".kow"));
    Value saved;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych...")));
        db::zap_obszar(saved, "KNT_OPAK", 4);
        db::zap_obszar(saved, "STAN_MAG", 4);
        db::zap_obszar(saved, "NAGLOWEK", 3);
        db::zap_obszar(saved, "POZYCJE", 3);
        db::zap_obszar(saved, "KONTRAHE", 1);
        db::areas().select_area(area("naglowek")->number());
        Value first;
        documents::dziendata1(first);
        if (!first.is_date()) first = Value(platform::today());
        scope.declare("_data_dok", first);
        scope.declare("_data_od", first);
        scope.declare("_data_do", first);
    }
    const verification::Kinds kinds = verification::kinds_of_branch();

    // The column catalogue: the customer, the balance row, the item.
    std::vector<Value> a(26);
    a[2] = Value::array(0);
    a[3] = Value::array(0);
    a[4] = Value::array(0);
    // The three arrays must stay equal in length, since a column is the block, format and caption
    // at the same index; przygkopak is handed the same three.
    auto add = [&](const std::string& caption, const std::string& def, std::function<Value()> fn) {
        a[2].arr().push_back(block(std::move(fn)));
        a[3].arr().push_back(Value(def));
        a[4].arr().push_back(Value(caption));
    };
    auto knt = [](const char* f) { return [f] { return db::field_value(*area("kontrahe"), f); }; };
    add("Skro`t kontrahenta", "1c10 ;DajKontr ( 1,\"\")", knt("skrot"));
    add("Nazwa kontrahenta", "1c70 ;DajKontr ( 2,\"\")", knt("nazwa"));
    add("Miejscowos`c`", "1c23 ;DajKontr ( 3,\"\")", knt("miasto"));
    add("Ulica", "1c28 ;DajKontr ( 4,\"\")", knt("ulica"));
    add("Numer domu", "1c9  ;DajKontr ( 5,\"\")", knt("nr_d"));
    add("Numer mieszkania", "1c6  ;DajKontr ( 6,\"\")", knt("nr_m"));
    add("Kod pocztowy",
        std::string("1c5  ") + platform::suite::customers::kPostCodeColumnPicture +
            ";DajKontr ( 7,\"\")",
        knt("kod"));
    add("Poczta", "1c23 ;DajKontr ( 8,\"\")", knt("poczta"));
    add("REGON", "1c15 ;DajKontr ( 10,\"\")", knt("regon"));
    add("NIP", "1c13 Daj_nip(kontrahe->nip,.t.);DajKontr ( 9,\"\")",
        [] { return Value(platform::suite::daj_nip(db::field_text(*area("kontrahe"), "nip"))); });
    add("Numer telefonu", "1c15 ;DajKontr ( 12,\"\")", knt("tel"));
    add("Numer fax-u", "1c15 ;DajKontr ( 14,\"\")", knt("fax"));
    add("Uwagi o kontrahencie", "1c30 ;DajKontr ( 15,\"\")", knt("uwagi"));
    add("Osoba uprawniona", "1c" + width("kontrahe", "osoba") + ";DajKontr ( 16,\"\")",
        knt("osoba"));
    add("Numer", "1c" + width("kontrahe", "numer") + ";DajKontr ( 17,\"\")", knt("numer"));
    add("E-mail", "1c60 ;DajKontr ( 19,\"\")", knt("email"));
    add("Uwagi 1", "1c80 ;DajKontr ( 21,\"\")", knt("uwagi1"));
    add("Uwagi 2", "1c80 ;DajKontr ( 22,\"\")", knt("uwagi2"));
    customers::przygkopak(a[2], a[3], a[4], Value(true));
    auto nag = [](const char* f) { return [f] { return db::field_value(*area("naglowek"), f); }; };
    // These blocks keep a pointer to a field of s and read it when they are evaluated, so they
    // show the figures the last wer_matka or wer_dziecko left there.
    auto num = [](const double* v) { return [v] { return Value(*v); }; };
    auto txt = [](const std::string* v) { return [v] { return Value(*v); }; };
    add("PLU", "1c" + width("stan_mag", "plu") + ";", txt(&s.plu));
    add("Nazwa fiskalna towaru", "1c" + width("stan_mag", "nazwa_fis") + ";", txt(&s.nazwa_fis));
    add("Nr dzial`u fiskalnego", "1c" + width("stan_mag", "dzial") + ";", txt(&s.dzial));
    add("Grupa towarowa", "1c40 ;ViewGroups( \"wybor\", .f., NIL, .f. )",
        [] { return Value(goods::gr_towarowa(db::field_text(*area("stan_mag"), "material"))); });
    add("Kod kreskowy towaru", "1c" + width("stan_mag", "kodpaskowy") + ";",
        [] { return Value(stock::dajkodpaskowy()); });
    add("PKWiU", "1c18 ;SlowPKWiUg()", txt(&s.pkwiu));
    // The columns before it read the balance row (its customer, the packaging and its card);
    // those from here on the document item under it.
    const size_t first_item_column = a[2].arr().size();
    add("Symbol dok.",
        "0c" + std::to_string(db::field_width(*area("naglowek"), "dokument") % 10) +
            "  ;daj_dokum( 10, 5, .f., .t. )",
        nag("dokument"));
    add("Nr dok.", "0c25 ;", nag("nr_dowodu"));
    add("Data dok.", "0d10", nag("data_dok"));
    add("Nr pozycji gl`o`wnej dok.", "0n5  ;$",
        [] { return Value(platform::val(db::field_text(*area("pozycje"), "nr_poz_gl"))); });
    add("Typ pozycji", "0s1;", [] {
        return Value(db::field_text(*area("pozycje"), "nr_poz") == platform::str(0, 5) ? "0" : "1");
    });
    add("Uwagi dla dokumentu", "0c" + width("naglowek", "uwagi"), nag("uwagi"));
    add("Ilos`c` towaru w pozycji dokumentu", "0n135 ;", num(&s.poz_dok_il));
    add("Saldo ilos`ciowe (wg podsumowania dokumentu)", "0n135 ;$", num(&s.sal_dok_il));
    add("Saldo wg cen zakupu (wg podsumowania dokumentu)", "0n132 ;$", num(&s.sal_dok_za));
    add("Saldo wg cen sprzedax`y (wg podsumowania dokumentu)", "0n132 ;$", num(&s.sal_dok_sp));
    add("Saldo ilos`ciowe (wg pozycji dokumentu)", "0n135 ;$", num(&s.sal_pop_il));
    add("Saldo wg cen zakupu (wg pozycji dokumentu)", "0n132 ;$", num(&s.sal_pop_za));
    add("Saldo wg cen sprzedax`y (wg pozycji dokumentu)", "0n132 ;$", num(&s.sal_pop_sp));
    add("Saldo ilos`ciowe z salda i pozycji poprz. dok.", "0n135 ;$", num(&s.sal_dok_i1));
    add("Poprawnos`c` salda wg salda liczonego z pozycji", "0s2", txt(&s.weryf1));
    add("Poprawnos`c` salda wg salda poprzed. i pozycji", "0s3", txt(&s.weryf2));
    add("Ceny na dokumencie wystawiane jako BRUTTO", "0l1", nag("od_brutta"));

    db::WorkArea& k = *area("knt_opak");
    db::areas().select_area(k.number());
    const Value top = db::cmx_set_scope(k, 0, Value());
    const Value bottom = db::cmx_set_scope(k, 1, Value());

    a[0] = Value(8);
    a[1] = Value::array(0);
    for (size_t i = 0; i < a[2].arr().size(); ++i)
        a[1].arr().push_back(Value(i < first_item_column ? " 0|" : " 1|"));
    a[6] =
        Value::array({Value("Weryfikacja rozliczenia opakowan` z kontrahentami"),
                      Value("P: " + mv::text("p_nazwa_p")), Value("Z: " + mv::text("p_nazwa_z"))});
    a[7] = Value::array({block([] { return Value(4); })});
    a[8] = Value::array({Value("Numeru wewne`trznego kontrahenta i opakowania")});
    a[9] = Value::array(
        {block([] { return Value(skrot_knt(db::field_text(*area("knt_opak"), "kontrahent"))); }),
         block([] { return db::field_value(*area("knt_opak"), "opakowanie"); }),
         block([] { return db::field_value(*area("knt_opak"), "magazyn"); }),
         block([] { return db::field_value(*area("knt_opak"), "cena"); })});
    a[10] = Value::array(
        {Value("Kontrahent"), Value("Opakowanie"), Value("Mag"), Value("Cena zakupu")});
    // Start key and condition fit together: the key leads to the first row of the plant with blank
    // transakcja and odnosnik in order 4, and the block in a[12] holds until one of the three
    // fields differs.
    a[11] = block([] {
        return Value(blank("knt_opak", "transakcja") + mv::text("p_zkld") +
                     blank("knt_opak", "odnosnik"));
    });
    a[12] = block([] {
        db::WorkArea& o = *area("knt_opak");
        return Value(platform::alltrim(db::field_text(o, "transakcja")).empty() &&
                     platform::alltrim(db::field_text(o, "odnosnik")).empty() &&
                     db::field_text(o, "zaklad") == mv::text("p_zkld"));
    });
    a[13] = Value(
        "  1  2  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  3  4  5  6  0  7  0  0  0  0  0"
        "  0  0  0  0  8  9 10 11  0  0 12 13  0  0 14  0  0");
    a[14] = block([&s, &kinds] {
        const bool ok = verification::wer_matka(s, kinds);
        // wer_matka can leave pozycje selected, and the report goes on from the balance row, so
        // knt_opak is selected again whatever the outcome.
        db::areas().select_area(area("knt_opak")->number());
        return Value(ok ? "" : "T");
    });
    a[15] = block([&s, &kinds] { return Value(verification::wer_dziecko(s, kinds)); });
    a[16] = Value("POZYCJE");
    // Tests goods, warehouse, plant, company and period but neither customer nor price: an item of
    // another customer must not end the walk, and wer_dziecko leaves such items out one by one.
    // Both period dates are included.
    a[17] = block([&s] {
        db::WorkArea& p = *area("pozycje");
        db::WorkArea& o = *area("knt_opak");
        if (p.eof()) return Value(false);
        const platform::Date d = db::field_value(p, "data_dok").date();
        return Value(db::field_text(p, "przeds") == platform::suite::przeds() &&
                     db::field_text(p, "zaklad") == db::field_text(o, "zaklad") &&
                     db::field_text(p, "material") == db::field_text(o, "opakowanie") &&
                     db::field_num(p, "magazyn") == db::field_num(o, "magazyn") &&
                     !(d < s.data_od) && !(s.data_do < d));
    });
    a[21] = block([] {
        db::WorkArea& o = *area("knt_opak");
        return Value(platform::text::_p(
                         "Kontr: " + platform::alltrim(skrot_knt(db::field_text(o, "kontrahent"))) +
                         ", opak: ") +
                     platform::alltrim(db::field_text(o, "opakowanie")) + ", cena: " +
                     platform::alltrim(platform::str(db::field_num(o, "cena"), 13, 2)));
    });
    a[22] = block([&s] {
        // okres_od_do works on the private variables; the dates go into s here, before the first
        // wer_matka, which reads them from there.
        stock::okres_od_do();
        s.data_od = mv::value("_data_od").date();
        s.data_do = mv::value("_data_do").date();
        const bool run = tk::decyzja(true, Value("Wykonac` weryfikacje` ?"));
        if (run) {
            s.poz_dok_il = s.sal_dok_il = s.sal_dok_i0 = s.sal_dok_i1 = s.sal_dok_za =
                s.sal_dok_sp = s.sal_poz_il = s.sal_poz_za = s.sal_poz_sp = 0;
            s.weryf1 = s.weryf2 = "0";
        }
        return Value(run);
    });
    // Each balance row on a row of its own, its document items under it with their own
    // columns only.
    tk::generuj(a, tk::RelatedRows::under_main_row);
    db::areas().select_area(k.number());
    // The scopes were read in order 4 and have to be written back in that order; odtw_obszar comes
    // last because it may change the order again.
    k.set_order(4);
    db::cmx_set_scope(k, 0, top);
    db::cmx_set_scope(k, 1, bottom);
    db::odtw_obszar(saved);
}

// A missing customer gives blanks of the field's full width, a closed table an empty string. The
// place in kontrahe is put back, since the customer columns of the report read the record
// wer_matka found there.
std::string skrot_knt(const std::string& kontrahent) {
    db::WorkArea* k = area("kontrahe");
    if (!k) return "";
    Value saved;
    db::zap_obszar(saved, "KONTRAHE", 1);
    std::string out = k->seek(Value(platform::suite::przeds() + kontrahent))
                          ? db::field_text(*k, "skrot")
                          : std::string(static_cast<size_t>(db::field_width(*k, "skrot")), ' ');
    db::odtw_obszar(saved);
    return out;
}

}  // namespace packaging
