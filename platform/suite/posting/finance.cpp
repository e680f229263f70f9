// Finance-accounting: the module's tables of the branch, per-account amount lists built from
// the account assignments of groups and goods, and postings of documents and payments into
// FK_DOK with the accounts' monthly turnover in FK_OBR. A month whose FK_STAT status is 2 is
// closed: nothing is posted into it.
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/ledger_write.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"

namespace platform::suite {
namespace {

constexpr const char* kFkTables[] = {"FK_STAT", "FK_KONTA", "FK_OBR", "FK_DOK"};

struct FkState {
    int depth = 0;
    std::vector<std::string> opened;
    std::string przeds, zaklad;
};

FkState& fk() {
    static FkState s;
    return s;
}

// The account year: the year of the program's working date.
std::string working_year() {
    const Value* d = memvar::find("pik_data");
    return year_of(d && d->is_date() ? d->date() : today());
}

struct Row {
    std::string konto, strona, opis;
    double kwota;
};

std::vector<Row> rows_of(const Value& ackwoty) {
    std::vector<Row> rows;
    if (!ackwoty.is_array()) return rows;
    for (const Value& r : ackwoty.arr()) {
        if (!r.is_array() || r.arr().size() < 3) continue;
        const Array& a = r.arr();
        rows.push_back({a[0].as_str(), a[1].as_str(), "", a[2].as_num()});
    }
    return rows;
}

// The amounts the callers leave in private variables for the posting.
std::vector<Row> rows_of_variables() {
    std::vector<Row> rows;
    for (const char* name :
         {"_wartosc", "_vat_wart", "_wart_wpl", "_vat_wpl", "_wart_wyp", "_vat_wyp"}) {
        const Value* v = memvar::find(name);
        if (v && v->is_num() && v->num() != 0) rows.push_back({"", "", name, v->num()});
    }
    return rows;
}

// The document's own amounts the document postings leave in private variables: net and VAT
// of its services and of the rest (materials, trade goods and finished products are parts of
// the rest, not added again), or, when a caller fills neither, the document's net and VAT; an
// internal document ("w") without them its values: at purchase prices, at the valuation price
// and, for a stocktaking, its surpluses and shortages.
std::vector<Row> rows_of_document(const std::string& kier) {
    std::vector<Row> rows;
    auto take = [&](const char* name) {
        const Value* v = memvar::find(name);
        if (v && v->is_num() && v->num() != 0) rows.push_back({"", "", name, v->num()});
    };
    for (const char* name : {"netto_uslugi", "vat_uslugi", "netto_pozostale", "vat_pozostale"})
        take(name);
    if (rows.empty())
        for (const char* name : {"F_NETTO", "F_VAT"}) take(name);
    if (rows.empty() && kier == "w")
        for (const char* name : {"_global_wart", "_global_sp", "_rozn_nadw", "_rozn_nied"})
            take(name);
    return rows;
}

void add_turnover(db::WorkArea& obr, const Row& r, const std::string& rok, int miesiac,
                  PostingUndo& undo) {
    db::AreaGuard g(obr.number());
    obr.set_order(1);
    const std::string key = branch_key() + rok + padr(r.konto, 14) + str(miesiac, 2, 0);
    if (obr.seek(Value(key))) {
        undo.before_change(obr);
    } else {
        db::NewRecord n(obr.table());
        put_branch(n);
        n.put("rok", Value(rok));
        n.put("konto", Value(r.konto));
        n.put("miesiac", Value(miesiac, 2, 0));
        append_under(obr, undo, n);
    }
    const char* side = r.strona == "m" ? "obroty_ma" : "obroty_wn";
    db::put_field(obr, side,
                  Value(e_round(db::record_field(obr, side).as_num() + r.kwota, 2), 15, 2));
    obr.table().flush_record();
}

// The turnover a finance-accounting entry (the record r stands on) added, taken back.
void take_back_turnover(db::WorkArea& obr, db::WorkArea& r, PostingUndo& undo) {
    const Row back{db::record_field(r, "konto").as_str(), db::record_field(r, "strona").as_str(),
                   "", -db::record_field(r, "kwota").as_num()};
    if (alltrim(back.konto).empty()) return;
    int ry = 0, rm = 0, rd = 0;
    split_date(db::record_field(r, "data").date(), ry, rm, rd);
    add_turnover(obr, back, db::record_field(r, "rok").as_str(), rm, undo);
}

}  // namespace

bool ini_fk(std::string_view przeds, std::string_view zaklad) {
    FkState& s = fk();
    if (s.depth == 0) {
        s.opened.clear();
        for (const char* t : kFkTables) {
            if (db::_test_open(t)) continue;
            if (!db::_open_set(t, "S")) {
                for (auto it = s.opened.rbegin(); it != s.opened.rend(); ++it) db::_close_only(*it);
                s.opened.clear();
                return false;
            }
            s.opened.push_back(t);
        }
    }
    s.przeds = std::string(przeds);
    s.zaklad = std::string(zaklad);
    ++s.depth;
    return true;
}

void fk_release() {
    FkState& s = fk();
    if (s.depth == 0 || --s.depth > 0) return;
    for (auto it = s.opened.rbegin(); it != s.opened.rend(); ++it) db::_close_only(*it);
    s.opened.clear();
}

std::string zwroc_konto(std::string_view konto) {
    const std::string k = alltrim(konto);
    std::string out;
    bool gap = false;
    for (char c : k) {
        if (c == ' ') {
            gap = true;
            continue;
        }
        if (gap) out += '-';
        gap = false;
        out += c;
    }
    return out;
}

namespace {

const std::string kShareNo = "    0";

std::string text_of(db::WorkArea& p, const char* name) {
    return db::record_field(p, name).as_str();
}

// The document, goods and warehouse of the record POZYCJE stands on.
std::string document_of(db::WorkArea& p) {
    return text_of(p, "przeds") + text_of(p, "zaklad") + text_of(p, "odnosnik");
}
std::string goods_of(db::WorkArea& p) {
    return text_of(p, "material") + str(db::record_field(p, "magazyn").as_num(), 3);
}

// A further lot of a line split over lots: a live record numbered 0 with a lot quantity and
// no quantity of its own (a recipe component is told from it by its goods).
bool share_like(db::WorkArea& p) {
    return !p.table().deleted() && text_of(p, "nr_poz") == kShareNo &&
           db::record_field(p, "ilosc").as_num() == 0 &&
           db::record_field(p, "il_analit").as_num() != 0;
}

// The value of the record POZYCJE stands on at the unit price price() reads from the record
// it is called on, each record's amount rounded to the grosz: a main line with lot shares
// under it (records numbered 0 of the same goods and warehouse whose nr_poz_gl is its number)
// is worth its lots, its own first lot (il_analit) and each share's il_analit, each at its own
// price; any other record its own quantity. POZYCJE ends on the record it stood on.
template <typename Price>
double over_lots(Price price) {
    db::WorkArea* p = db::areas().find("pozycje");
    if (!p || p->eof()) return 0;
    const double ilosc = db::record_field(*p, "ilosc").as_num();
    const std::string nr_poz = text_of(*p, "nr_poz");
    const double whole = e_round(price() * ilosc, 2);
    if (nr_poz == kShareNo) return whole;
    const double own = e_round(price() * db::record_field(*p, "il_analit").as_num(), 2);
    const std::string document = document_of(*p), goods = goods_of(*p);
    db::KeepArea keep(p, db::KeepArea::kOrderRecord);
    p->set_order(1);
    double lots = 0;
    bool shared = false;
    for (p->seek(Value(document + kShareNo), true);
         !p->eof() && document_of(*p) == document && text_of(*p, "nr_poz") == kShareNo; p->skip(1))
        if (share_like(*p) && text_of(*p, "nr_poz_gl") == nr_poz && goods_of(*p) == goods) {
            shared = true;
            lots += e_round(price() * db::record_field(*p, "il_analit").as_num(), 2);
        }
    return shared ? own + lots : whole;
}

}  // namespace

bool lot_share() {
    db::WorkArea* p = db::areas().find("pozycje");
    if (!p || p->eof() || !share_like(*p)) return false;
    const std::string document = document_of(*p), goods = goods_of(*p);
    const std::string main = text_of(*p, "nr_poz_gl");
    db::KeepArea keep(p, db::KeepArea::kOrderRecord);
    p->set_order(1);
    for (p->seek(Value(document + main), true);
         !p->eof() && document_of(*p) == document && text_of(*p, "nr_poz") == main; p->skip(1))
        if (!p->table().deleted() && goods_of(*p) == goods) return true;
    return false;
}

double purchase_value() {
    db::WorkArea* p = db::areas().find("pozycje");
    return over_lots([p] { return db::record_field(*p, "cena").as_num(); });
}

double valuation_value(int sp_cfk) {
    db::WorkArea* p = db::areas().find("pozycje");
    if (!p || p->eof()) return 0;
    // At the net sale price the line is worth its own quantity, whatever lots it took.
    if (sp_cfk == 2) return sale_valuation();
    return over_lots([sp_cfk] { return daj_wew_sp(sp_cfk); });
}

double sale_valuation() {
    db::WorkArea* p = db::areas().find("pozycje");
    if (!p || p->eof()) return 0;
    // A sale's line is worth its own value: its price per unit rounded and multiplied back by
    // the quantity would differ from it by grosze.
    const double ilosc = db::record_field(*p, "ilosc").as_num();
    const double wart_obl = db::record_field(*p, "wart_obl").as_num();
    if (ilosc != 0 && wart_obl != 0) return wart_obl;
    return e_round(ilosc * db::record_field(*p, "cena_sp").as_num(), 2);
}

static double line_amount(int kod_kwoty, int sp_cfk) {
    db::WorkArea* p = db::areas().find("pozycje");
    if (!p || p->eof()) return 0;
    switch (kod_kwoty) {
        case 1:
            return purchase_value();
        case 2:
            return valuation_value(sp_cfk);
        case 3:
            return db::record_field(*p, "kw_podatku").as_num();
        default:
            return db::record_field(*p, "wart_obl").as_num();
    }
}

bool zest_kwot(std::string_view key, std::string_view table, Value& ackwoty,
               std::string_view operacja, int sp_cfk) {
    if (!ackwoty.is_array()) ackwoty = Value::array();
    db::WorkArea* w = db::areas().find(lower_ascii(table));
    if (!w) return false;
    bool any = false;
    {
        db::AreaGuard g(w->number());
        const uint32_t rec = w->recno();
        const int order = w->order_number();
        w->set_order(1);
        const std::string rok = working_year();
        const std::string klucz = padr(key, 29);
        for (w->seek(Value(text::_pl(branch_key() + rok + klucz)), true);
             !w->eof() &&
             db::record_field(*w, "przeds").as_str() + db::record_field(*w, "zaklad").as_str() ==
                 branch_key() &&
             db::record_field(*w, "rok").as_str() == rok &&
             db::record_field(*w, "klucz").as_str() == klucz;
             w->skip(1)) {
            // The table keeps one letter of the operation ("s", "z", "w"): an operation kind
            // such as "sp_kor" or "we" is matched by its first letter.
            const std::string op = db::record_field(*w, "operacja").as_str();
            if (op != operacja.substr(0, std::min(op.size(), operacja.size()))) continue;
            any = true;
            const double procent = db::record_field(*w, "procent").as_num();
            const double kwota =
                line_amount(static_cast<int>(db::record_field(*w, "kod_kwoty").as_num()), sp_cfk);
            ackwoty.arr().push_back(
                Value::array({db::record_field(*w, "konto"), db::record_field(*w, "strona"),
                              Value(kwota * (procent == 0 ? 100 : procent) / 100, 15, 4)}));
        }
        w->set_order(order);
        w->go_to(rec);
    }
    if (!any)
        tk::kom3(Value::array({Value("Brak przypisania kont dla towaru:"), Value(rtrim(key)),
                               Value("Dokument nie zostanie przesl`any do FK !")}),
                 0, 0, 3);
    return any;
}

void zamkzestkwot(Value& ackwoty) {
    std::vector<Row> summed;
    for (const Row& r : rows_of(ackwoty)) {
        auto it = std::find_if(summed.begin(), summed.end(), [&](const Row& s) {
            return s.konto == r.konto && s.strona == r.strona;
        });
        if (it == summed.end())
            summed.push_back(r);
        else
            it->kwota += r.kwota;
    }
    Array out;
    for (const Row& r : summed) {
        const double k = e_round(r.kwota, 2);
        if (k != 0) out.push_back(Value::array({Value(r.konto), Value(r.strona), Value(k, 15, 2)}));
    }
    ackwoty = Value::array(std::move(out));
}

bool do_efki(const FkPosting& p) {
    std::vector<Row> rows = rows_of(p.ackwoty);
    // A document passes its own amounts when asked, after the rows of its account split when
    // it has one (the setting "Dokumentu + Towaro`w" sends both); a payment ("" kind) without
    // rows the amounts of the payment.
    if (p.kwoty_dok && !p.rodzaj.empty()) {
        const std::vector<Row> own = rows_of_document(p.kier);
        rows.insert(rows.end(), own.begin(), own.end());
    } else if (rows.empty() && p.kwoty_dok) {
        rows = rows_of_variables();
    }
    if (rows.empty()) {
        tk::kom3(Value("Brak kwot do przesl`ania do FK !"), 0, 0, 3);
        return false;
    }
    const Date data = p.data.empty() ? p.data_dok : p.data;
    if (data.empty()) {
        tk::kom3(Value("Brak daty przesl`ania do FK !"), 0, 0, 3);
        return false;
    }
    if (month_closed("fk_stat", data)) {
        tk::kom3(Value("Miesia`c w FK jest zamknie`ty ! Dokument nie zostal` przesl`any."), 0, 0,
                 3);
        return false;
    }
    LedgerLock lock("fk_dok", 1);
    db::WorkArea* w = lock.table();
    if (!w) return false;
    std::unique_ptr<LedgerLock> obr_lock;
    if (db::areas().find("fk_obr")) obr_lock = std::make_unique<LedgerLock>("fk_obr", 1);
    const std::string rok = year_of(data);
    int y = 0, m = 0, d = 0;
    split_date(data, y, m, d);
    try {
        PostingUndo undo;
        // A document posted again replaces its earlier posting, whose turnover is taken back;
        // a payment ("" kind) is an event of its own.
        double lp = 0;
        if (!p.rodzaj.empty())
            lp = withdraw_document(
                *w, undo, memvar::text("_odnosnik"), rok,
                [&](db::WorkArea& r) {
                    return db::record_field(r, "rodzaj").as_str() == padr(p.rodzaj, 1) &&
                           db::record_field(r, "kier").as_str() == padr(p.kier, 1);
                },
                [&](db::WorkArea& r) {
                    if (obr_lock && obr_lock->table())
                        take_back_turnover(*obr_lock->table(), r, undo);
                });
        if (lp == 0) lp = next_position(*w, branch_key() + rok);
        for (const Row& r : rows) {
            db::NewRecord n(w->table());
            put_branch(n);
            n.put("rok", Value(rok));
            n.put("lp", Value(lp, 7, 0));
            n.put("data", Value(data));
            n.put("rodzaj", Value(p.rodzaj));
            n.put("kier", Value(p.kier));
            n.put("kontrahent", Value(p.kontrahent));
            n.put("dokument", Value(p.dokument));
            n.put("nr_dowodu", Value(p.nr_dowodu));
            n.put("data_dok", Value(p.data_dok));
            n.put("odnosnik", Value(memvar::text("_odnosnik")));
            n.put("konto", Value(r.konto));
            n.put("strona", Value(r.strona));
            n.put("kwota", Value(r.kwota, 15, 2));
            n.put("opis", Value(r.opis));
            n.put("uwagi", Value(p.uwagi));
            n.put("id_kurs", Value(p.id_kurs));
            n.put("kurs", Value(p.kurs, 12, 6));
            n.put("nr_ksef", Value(p.nr_ksef));
            append_under(*w, undo, n);
            w->table().flush_record();
            posting_point("fk:record");
            if (obr_lock && obr_lock->table() && !alltrim(r.konto).empty())
                add_turnover(*obr_lock->table(), r, rok, m, undo);
        }
        undo.commit();
    } catch (const std::exception& ex) {
        tk::kom3(Value::array({Value("Dokument nie zostal` przesl`any do FK !"),
                               Value(tk::failure_text(ex))}),
                 0, 0, 3);
        return false;
    }
    return true;
}

bool withdraw_document_postings(std::string_view odnosnik) {
    if (alltrim(std::string(odnosnik)).empty()) return true;
    // Each ledger open in this run, in the order the postings write them.
    static const char* const kLedgers[] = {"ksiega",  "ryczalt", "vat",   "vat_wal",
                                           "oss_vat", "fk_dok",  "fk_obr"};
    std::vector<std::unique_ptr<LedgerLock>> locks;
    std::map<std::string, db::WorkArea*> held;
    for (const char* alias : kLedgers) {
        if (!db::areas().find(alias)) continue;
        locks.push_back(std::make_unique<LedgerLock>(alias, 0));
        if (!locks.back()->table()) return false;
        held[alias] = locks.back()->table();
    }
    try {
        PostingUndo undo;
        for (const char* alias : kLedgers) {
            if (!held.count(alias) || std::string_view(alias) == "fk_obr") continue;
            db::WorkArea* obr = held.count("fk_obr") ? held["fk_obr"] : nullptr;
            const bool fk = std::string_view(alias) == "fk_dok";
            withdraw_document(*held[alias], undo, odnosnik, "", {}, [&](db::WorkArea& r) {
                if (fk && obr) take_back_turnover(*obr, r, undo);
            });
            posting_point("withdraw:" + std::string(alias));
        }
        undo.commit();
    } catch (const std::exception& ex) {
        tk::kom3(Value::array({Value("Nie usunie`to zapiso`w ksie`gowych dokumentu !"),
                               Value(tk::failure_text(ex))}),
                 0, 0, 3);
        return false;
    }
    return true;
}

bool inwentfk() {
    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* p = db::areas().find("pozycje");
    if (!n || !p || n->eof()) return false;
    const std::string key = db::record_field(*n, "przeds").as_str() +
                            db::record_field(*n, "zaklad").as_str() +
                            db::record_field(*n, "odnosnik").as_str();
    const int sp_cfk =
        static_cast<int>(memvar::find("sp_cfk") ? memvar::get("sp_cfk").as_num() : 1);
    db::AreaGuard g(p->number());
    db::KeepArea back(p, db::KeepArea::kOrderRecord);
    auto of_document = [&] {
        return db::record_field(*p, "przeds").as_str() + db::record_field(*p, "zaklad").as_str() +
                   db::record_field(*p, "odnosnik").as_str() ==
               key;
    };
    // The items as the table holds them, and then as the index finds them.
    p->set_order(0);
    long counted = 0;
    for (p->go_top(); !p->eof(); p->skip(1))
        if (!p->table().deleted() && of_document()) ++counted;
    if (counted == 0) {
        tk::kom3(Value("Brak zapisu pozycji dokumentu!"), 0, 0, 3);
        return false;
    }
    tk::WindowGuard bar;
    if (counted > 1) bar.reset(tk::initprogres("przygotowanie przesyl`u dokumentu do F-K"));
    double wart = 0, sp = 0, nadw = 0, nied = 0;
    long visited = 0;
    p->set_order(1);
    for (p->seek(Value(key), true); !p->eof() && of_document(); p->skip(1)) {
        if (p->table().deleted()) continue;
        ++visited;
        if (counted > 1) tk::goprogres(static_cast<double>(visited), static_cast<double>(counted));
        const std::string nr_poz = db::record_field(*p, "nr_poz").as_str();
        if (nr_poz == "    0") {
            if (db::record_field(*p, "podat_obr").as_num() != 0) continue;
            const double il = db::record_field(*p, "il_analit").as_num();
            const double diff = e_round(db::record_field(*p, "cena").as_num() * il, 2);
            if (il > 0) nadw += diff;
            if (il < 0) nied -= diff;  // a shortage as a positive amount
        } else if (nr_poz > "    0") {
            const double ilosc = db::record_field(*p, "ilosc").as_num();
            wart += e_round(db::record_field(*p, "cena").as_num() * ilosc, 2);
            sp += sp_cfk == 2 ? sale_valuation() : e_round(daj_wew_sp(sp_cfk) * ilosc, 2);
        }
    }
    bar.close();
    if (visited != counted) {
        tk::kom3(Value::array({Value("Nie znaleziono wszystkich pozycji dokumentu."),
                               Value("Wykonaj porza`dkowanie bazy POZYCJE!")}),
                 0, 0, 3);
        return false;
    }
    auto add = [](const char* name, double v) {
        const Value* old = memvar::find(name);
        memvar::assign(name, Value(e_round((old && old->is_num() ? old->num() : 0) + v, 2), 15, 2));
    };
    add("_global_wart", wart);
    add("_global_sp", sp);
    add("_rozn_nadw", nadw);
    add("_rozn_nied", nied);
    return true;
}

double daj_wew_sp(int sp_cfk) {
    db::WorkArea* p = db::areas().find("pozycje");
    if (!p || p->eof()) return 0;
    if (sp_cfk == 2) {
        // A sale's line at its own value per unit; a line that carries no sale value (a
        // warehouse document's: an internal issue, a receipt) at the sale price it holds.
        const double ilosc = db::record_field(*p, "ilosc").as_num();
        const double wart_obl = db::record_field(*p, "wart_obl").as_num();
        return ilosc != 0 && wart_obl != 0 ? e_round(wart_obl / ilosc, 2)
                                           : db::record_field(*p, "cena_sp").as_num();
    }
    return db::record_field(*p, "cena").as_num();
}

namespace {

const expr::Registrar reg_ini_fk("INI_FK", [](expr::Args& a) {
    return Value(ini_fk(a[0].as_str(), a[1].as_str()));
});
const expr::Registrar reg_fk_release("FK_RELEASE", [](expr::Args&) {
    fk_release();
    return Value();
});
const expr::Registrar reg_zwroc_konto("ZWROC_KONTO", [](expr::Args& a) {
    return Value(zwroc_konto(a[0].as_str()));
});
const expr::Registrar reg_zest_kwot("ZEST_KWOT", [](expr::Args& a) {
    return Value(zest_kwot(a[0].as_str(), a[1].as_str(), a[2], a[3].as_str(),
                           static_cast<int>(a[4].as_num())));
});
const expr::Registrar reg_zamkzestkwot("ZAMKZESTKWOT", [](expr::Args& a) {
    zamkzestkwot(a[0]);
    return Value();
});
const expr::Registrar reg_do_efki("DO_EFKI", [](expr::Args& a) {
    FkPosting p;
    p.rodzaj = text_arg(a[0]);
    p.kier = text_arg(a[1]);
    p.kontrahent = text_arg(a[2]);
    p.data = a[5].is_date() ? a[5].date() : Date{};
    p.dokument = text_arg(a[6]);
    p.nr_dowodu = text_arg(a[7]);
    p.data_dok = a[8].is_date() ? a[8].date() : Date{};
    p.ackwoty = a[20];
    p.kwoty_dok = !a[21].is_log() || a[21].log();
    p.id_kurs = text_arg(a[22]);
    p.kurs = a[23].is_num() ? a[23].num() : 0;
    p.uwagi = text_arg(a[25]);
    p.nr_ksef = text_arg(a[31]);
    return Value(do_efki(p));
});
const expr::Registrar reg_inwentfk("INWENTFK", [](expr::Args&) { return Value(inwentfk()); });
const expr::Registrar reg_daj_wew_sp("DAJ_WEW_SP", [](expr::Args& a) {
    return Value(daj_wew_sp(static_cast<int>(a[0].as_num())), 13, 2);
});

}  // namespace
}  // namespace platform::suite
