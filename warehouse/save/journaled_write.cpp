// ZAP_DAN_OBR: the warehouse document the editor holds written as one transaction of the
// journal: its header (appended, or overwriting the stored one), the stored items of an edited
// document put in for deletion (the stock effect of the rows the operator deleted taken back),
// every work row as a new item with its stock movement by the operation's movement kind, the
// recipe component sub-items, the packaging items and balances, the orders a purchase realises
// and the receiving half of a move; then the complete mark and the replay.
//
// Invariants:
// - nothing reaches NAGLOWEK, POZYCJE or STAN_MAG before the complete mark: a failure before it
//   leaves an incomplete journal, which the save's closing or the next recovery discards;
// - every field of a new header and item is set here: the journal records start empty and the
//   replay puts each one over its master record whole;
// - the routine takes no lock: the save driver holds the masters' file locks and the kind's
//   record lock from before the journal starts until after the replay.
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "documents/documents.h"
#include "documents/payment.h"
#include "documents/userfields.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/fs/files.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "sales/sales.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"
#include "tax/edit_guard.h"
#include "warehouse/save/postings.h"
#include "warehouse/save/save_state.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
using namespace save_detail;

namespace save_detail {

db::WorkArea& area(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw platform::RuntimeError("ZAPIS_DAN", "table not open: " + std::string(alias));
    return *w;
}

namespace {
WarehouseSavePointHook& hook() {
    static WarehouseSavePointHook h;
    return h;
}
}  // namespace

bool save_point(std::string_view point) {
    const WarehouseSavePointHook& h = hook();
    return !h || h(point);
}

}  // namespace save_detail

void set_save_point_hook(WarehouseSavePointHook h) {
    save_detail::hook() = std::move(h);
}

namespace {

constexpr int kItemLimit = 99999;
const std::string kSubItemNumber = "    0";

// The arguments of a stock movement.
stock::AktStTowArgs movement(bool lZmCeny, const char* cBaza, int nOperKier, bool lNewMag = false,
                             bool l_rec_skl = false, Value* data_fifo = nullptr) {
    stock::AktStTowArgs a;
    a.lZmCeny = lZmCeny;
    a.cBaza = cBaza;
    a.nOperKier = nOperKier;
    a.lNewMag = lNewMag;
    a.l_rec_skl = l_rec_skl;
    a._data_fifo = data_fifo;
    return a;
}

std::string key_branch() {
    return T("p_przds") + T("p_zkld");
}

// The stock seek key of a goods card in order 2: enterprise, branch, "11", goods, price (only
// without price history), warehouse.
std::string card_seek_key(const std::string& material, double cena, int magazyn) {
    const double price = L("sp_ceny") ? cena : 0.0;
    return platform::text::_pl(key_branch() + "11" + platform::padr(material, 13) +
                               platform::str(price, 13, 2) + platform::str(magazyn, 3));
}

// The "Brak towaru: " message of a work row whose goods card is missing.
void missing_card(const std::string& material, double cena, int magazyn) {
    std::string text = "Brak towaru: " + platform::alltrim(material);
    if (L("sp_ceny")) text += " o cenie zakupu: " + platform::str(stock::stanmag_cena(cena), 13, 2);
    text += " w mag: " + platform::alltrim(platform::str(magazyn, 3)) + " !";
    platform::tk::kom3(Value(text), 0, 0, 3);
}

// Step 10: the orders a purchase was made from marked realised in the journal.
bool realised_orders() {
    const std::string doki = T("s_doki");
    if (doki.empty() || doki[0] != '?') return true;
    db::WorkArea& jn = area("TRANNAGL");
    const uint32_t own = jn.recno();
    db::WorkArea& nag = area("naglowek");
    db::KeepArea keep(&nag, db::KeepArea::kAll);
    nag.set_order(3);
    for (size_t i = 1; i <= doki.size() / 7; ++i) {
        const std::string ref = doki.substr((i - 1) * 7 + 1, 6);
        if (!nag.seek(Value(key_branch() + ref))) continue;
        bool juz_jest = false;
        select(nag);
        if (!stock::nagl2tran(stock::kOpChange, db::field_text(nag, "odnosnik"), juz_jest))
            return false;
        if (!juz_jest)
            for (int f = 0; f < nag.table().field_count(); ++f) jn.put(f, nag.get(f));
        const std::string opis = db::field_text(jn, "opis") + T("_dokument") + " " +
                                 T("text_dowodu") + " " + platform::dtoc(V("_data_dok").date()) +
                                 "\r\n";
        put(jn, "opis", Value::memo(opis));
        put(jn, "status", Value(6, 1, 0));
        put(jn, "data_wpl", V("_data_dok"));
    }
    jn.go_to(own);
    return true;
}

// Step 11: the header fields down to the additional data.
void header_fields(bool lZamow, bool lLustrzany, bool czy_new) {
    db::WorkArea& jn = area("TRANNAGL");
    const std::string op = T("operacja");
    const bool move = op == "8";
    double vat = 0;
    if (L("p_vat"))
        vat = (code_in(op, "5a5b5c") && op.size() == 2 ? N("s_r_podat") : N("_kw_podatku")) +
              N("dodaj_p");
    journal_header_fields(move ? V("_dok_2") : V("_dok_obcy"), move ? V("text_d_2") : V("_nr_obcy"),
                          vat);
    put(jn, "uwagi_fk", V("_uwagi_fk"));
    put(jn, "czy_nic", Value(lZamow));
    put(jn, "status", Value(lZamow ? 5 : 0, 1, 0));
    if (czy_new) {
        put(jn, "czas", Value(platform::time_hhmmss()));
        put(jn, "operator", V("pikoperator"));
    } else {
        put(jn, "czas", V("_czas"));
        put(jn, "operator", V("_operator"));
    }
    // A stored document saved again: the marks of the postings made before, written with it.
    if (!czy_new && L("czy_edycja")) sales::carry_marks(jn, sales::header_marks(T("_odnosnik")));
    // A stored purchase saved again whose payment stands in the cash module keeps its cash mark
    // in the header written anew: paid, it is asked for no payment again, and a loss of power
    // before the save's marks must leave no cash row under a header saying it was not passed.
    if (!czy_new && L("czy_edycja") && code_in(op, "45a5b5c") &&
        platform::suite::w_kasie(T("_kontrahent"), T("_dok_obcy"), T("_nr_obcy")))
        put(jn, "do_kasy", Value(1));
    if (lLustrzany) {
        put(jn, "wtorny", Value(2, 1, 0));
        put(jn, "opis", Value::memo(stock::daj_d_opis(T("_odnosnik"))));
    }
    put(jn, "kzp_dokum", V("_kzp_dokum"));
    put(jn, "kzp_numer", V("_kzp_numer"));
    put(jn, "kzp_data", V("_kzp_data"));
    if (code_in(op, "45a5b5c")) {
        put(jn, "oz_dow_dok", V("_oz_dow_dok"));
        put(jn, "oz_sw_mpp", V("_oz_sw_mpp"));
        put(jn, "samofaktur", V("jpk_samo"));
        put(jn, "znacz_ksef", V("_znacz_ksef"));
    }
    documents::zap_dod_dane(true, Value("TRANNAGL"));
}

// A variable's value when it exists, else nil (a put of nil leaves the field empty).
Value optional_var(std::string_view name) {
    const Value* v = platform::memvar::find(name);
    return v ? *v : Value();
}

// The counterparty an edited document was stored with (its stored header), whose packaging
// balance its stored items were posted to; the editor's _kontr_old when the header is not found.
std::string stored_counterparty() {
    db::WorkArea& nag = area("naglowek");
    db::KeepArea keep(&nag, db::KeepArea::kAll);
    nag.set_order(3);
    if (nag.seek(Value(key_branch() + T("_odnosnik")))) return db::field_text(nag, "kontrahent");
    return T("_kontr_old");
}

// The sign a packaging quantity of the operation takes on the counterparty's balance: a
// receipt adds what the supplier gave, a return to the supplier takes it off.
double balance_sign(const std::string& op) {
    return op == "4" ? 1 : -1;
}

// Whether the stored main item POZYCJE stands on is a receipt's goods item (register with price
// history) whose work row nr_gl, on which TYMCZAS stands, now has another price.
bool repriced_receipt(const std::string& typ, double nr_gl) {
    db::WorkArea& poz = area("pozycje");
    db::WorkArea& tym = area("tymczas");
    return typ == stock::kPrzychod && !L("sp_ceny") && nr_gl > 0 &&
           platform::val(db::field_text(poz, "nr_poz")) == nr_gl &&
           db::field_text(poz, "grupa") != "u" && db::field_num(tym, "old_ilosc") != 0 &&
           stock::po_den(db::field_num(tym, "cena")) != stock::po_den(db::field_num(poz, "cena"));
}

// Step 12: the stored items of an edited document (and of a move's receiving half) put into
// the journal for deletion, the stock effect of the rows the operator deleted taken back.
bool stored_items(bool czy_opak, bool lZamow, bool lkntopak, double& total, Value& count,
                  platform::tk::ProgressBar& bar) {
    const std::string op = T("operacja");
    const std::string typ = T("_typ");
    if (czy_opak && !packaging::op_del_stare(T("_odnosnik"), Value(total), &count)) return false;
    if (op == "8") total *= 2;
    db::WorkArea& poz = area("pozycje");
    db::WorkArea& tym = area("tymczas");
    db::KeepArea keep_poz(&poz, db::KeepArea::kOrder);
    db::KeepArea keep_tym(&tym, db::KeepArea::kRecord);
    poz.set_order(1);
    // The work row of a stored item: deleted by the operator, or gone from the work table.
    auto row_deleted = [&](double nr) {
        if (nr < 1 || nr > tym.table().record_count()) return true;
        tym.go_to(static_cast<uint32_t>(nr));
        return tym.table().deleted();
    };
    auto walk = [&](const std::string& odn, bool receiving) {
        const std::string key = key_branch() + odn;
        select(poz);
        for (poz.seek(Value(key)); !poz.eof(); poz.skip()) {
            if (db::field_text(poz, "przeds") + db::field_text(poz, "zaklad") +
                    db::field_text(poz, "odnosnik") !=
                key)
                break;
            const double nr_gl = platform::val(db::field_text(poz, "nr_poz_gl"));
            if (!receiving && nr_gl == 0 && db::field_text(poz, "grupa") == "o") continue;
            const bool deleted = row_deleted(nr_gl);
            select(poz);
            if (deleted && !lZamow) {
                bool ok = true;
                if (receiving) {
                    ok = stock::akt_st_tow(stock::kPrzychod, movement(false, "POZYCJE", 4));
                } else {
                    // A net price made gross as the balance row keeps it: a packaging card's
                    // own gross price comes back whole.
                    const double cena_sp_br =
                        L("OldNettoSp") && L("p_vat")
                            ? packaging::packaging_gross(
                                  db::field_text(poz, "material"),
                                  static_cast<int>(db::field_num(poz, "magazyn")),
                                  db::field_num(poz, "cena"), db::field_num(poz, "cena_sp"),
                                  db::field_value(poz, "vat_symbol"))
                            : documents::csp_obl(db::field_num(poz, "cena_sp"), Value("b"),
                                                 Value(false), Value(!L("OldNettoSp")));
                    const bool rise = op == "5a" || op == "5b";
                    if (db::field_value(tym, "czy_recep").log() &&
                        db::field_text(poz, "nr_poz") == kSubItemNumber) {
                        ok = stock::akt_st_tow(op == "1" ? stock::kPrzychod : stock::kRozchodWew,
                                               movement(false, "POZYCJE", 4, false, true));
                    } else if (rise) {
                        // A price correction moved the item's part on hand (il_analit) from the
                        // lot of its old price (old_cw) to the lot of its new one (cena): undone,
                        // it goes back onto the old price's lot and leaves the new price's lot, and
                        // nothing was held off either of them for it while the document was
                        // edited.
                        const double q = db::field_num(poz, "il_analit");
                        stock::AktStTowArgs back = movement(true, "POZYCJE", 4);
                        back.aIlosci = std::array<double, 3>{0, 0, q};
                        stock::AktStTowArgs off = movement(false, "POZYCJE", 4);
                        off.aIlosci = std::array<double, 3>{q, 0, 0};
                        ok = stock::akt_st_tow(stock::kPrzychod, back) &&
                             stock::akt_st_tow(stock::kPrzychod, off);
                    } else {
                        ok = stock::akt_st_tow(typ, movement(false, "POZYCJE", 4));
                        // A deleted packaging row is taken off the balance it was posted to.
                        if (ok && code_in(op, "4|5") && op.size() == 1 &&
                            db::field_text(poz, "grupa") == "o" && !L("sp_ceny") && lkntopak &&
                            !db::field_value(poz, "dok_kauc").log())
                            ok = packaging::opak2kontr(
                                stored_counterparty(), db::field_text(poz, "material"),
                                static_cast<int>(db::field_num(poz, "magazyn")),
                                db::field_num(poz, "cena"),
                                -balance_sign(op) * db::field_num(poz, "ilosc"), cena_sp_br,
                                lkntopak);
                    }
                }
                if (!ok) return false;
            } else if (!deleted && !receiving && !lZamow && repriced_receipt(typ, nr_gl)) {
                // A stored receipt item that came back at another price (a recipe product
                // revalued from its components): its stored quantity moves from the lot of its
                // stored price to the lot of its new one, nothing taken off changing, so that
                // the row's own movement below books only the change of quantity there.
                const double moved = db::field_num(tym, "old_ilosc");
                stock::AktStTowArgs out = movement(false, "POZYCJE", 4);
                out.aIlosci = std::array<double, 3>{moved, 0, 0};
                stock::AktStTowArgs in = movement(false, "TYMCZAS", 2);
                in.aIlosci = std::array<double, 3>{0, 0, moved};
                select(poz);
                if (!stock::akt_st_tow(stock::kPrzychod, out)) return false;
                tym.go_to(static_cast<uint32_t>(nr_gl));
                if (!stock::akt_st_tow(stock::kPrzychod, in)) return false;
            }
            select(poz);
            if (!stock::rek2tran("POZYCJE", stock::kOpDelete)) return false;
            count = Value(count.as_num() + 1);
            bar.step(count.as_num(), total);
        }
        return true;
    };
    if (!walk(T("_odnosnik"), false)) return false;
    if (op == "8" && !walk(T("codndok2"), true)) return false;
    return true;
}

struct RowTotals {
    double wal_global_wart = 0, wal_kw_podatku = 0;
    bool papierosy = false;
};

// Step 14: one work row as an item with its stock movement. False: the save fails.
bool write_row(int ile_, bool lZamow, bool lkntopak, RowTotals& totals) {
    const std::string op = T("operacja");
    const std::string typ = T("_typ");
    db::WorkArea& tym = area("tymczas");
    db::WorkArea& poz = area("pozycje");
    db::WorkArea& jp = area("TRANPOZ");
    const bool rise = op == "5a" || op == "5b";
    Value d_fifo_m;
    select(poz);
    if (op == "3" || op == "4") d_fifo_m = V("_data_dok");
    if (!lZamow && op != "5c") {
        const stock::AktStTowArgs a = movement(rise, "TYMCZAS", 2, false, false, &d_fifo_m);
        if (!stock::akt_st_tow(rise ? std::string(stock::kRozchodWew) : typ, a)) return false;
    }
    if (!code_in(op, "5a,5b,8")) d_fifo_m = Value();
    if (op != "5" && code_in(op, "8|5a|5b")) {
        const stock::AktStTowArgs a = movement(rise, "TYMCZAS", 2, op == "8", false, &d_fifo_m);
        if (!stock::akt_st_tow(stock::kPrzychod, a)) return false;
    }
    select(poz);
    if (!stock::rek2tran("POZYCJE", stock::kOpAppend)) return false;
    const std::string material = db::field_text(tym, "material");
    const int magazyn = static_cast<int>(db::field_num(tym, "magazyn"));
    const double ilosc = db::field_num(tym, "ilosc");
    const double cena = db::field_num(tym, "cena");
    const std::string nr = platform::str(ile_, 5);
    put(jp, "data_dok", V("_data_dok"));
    put(jp, "przeds", V("p_przds"));
    put(jp, "zaklad", V("p_zkld"));
    put(jp, "odnosnik", V("_odnosnik"));
    put(jp, "magazyn", Value(magazyn));
    put(jp, "material", Value(material));
    put(jp, "ilosc", Value(ilosc));
    // The quantity the row moved in stock: a price correction's part still on hand, else all.
    if (!lZamow) put(jp, "il_analit", rise ? db::field_value(tym, "il_analit") : Value(ilosc));
    put(jp, "cena", Value(cena));
    put(jp, "bonifik_p", db::field_value(tym, "bonifik_p"));
    put(jp, "nr_poz_gl", Value(nr));
    put(jp, "wcena", db::field_value(tym, "wcena"));
    put(jp, "wbonifik_p", db::field_value(tym, "wbonifik_p"));
    // Totals. A purchase row's value is its own: a row copied from a received e-invoice keeps
    // the invoice's value where its price, kept to the grosz, times the quantity would differ.
    const double row_value =
        op == "4" ? db::field_num(tym, "wartosc_p") : platform::e_round(cena * ilosc, 2);
    set("_global_wart", Value(N("_global_wart") + row_value));
    if (T("_waluta") != "PLN" && (op == "4" || op == "5")) {
        const double net = platform::e_round(db::field_num(tym, "wcena") * ilosc, 2);
        totals.wal_global_wart += net;
        totals.wal_kw_podatku += platform::e_round(
            net * platform::suite::getprocptu(db::field_value(tym, "vat_symbol")) / 100, 2);
    }
    // The goods card: the document sale price and the card's VAT symbol.
    db::WorkArea& stan = area("stan_mag");
    double cena_sp_zak = 0, cena_sp_br = 0;
    std::string vat_wew;
    {
        db::KeepArea keep(&stan, db::KeepArea::kOrder | db::KeepArea::kSelection);
        stan.set_order(2);
        // Without price history a price correction's card of the new price may be the one its
        // movement has just made in the journal: the card of the price before stands for it.
        if (!stan.seek(Value(card_seek_key(material, cena, magazyn))) &&
            !(rise &&
              stan.seek(Value(card_seek_key(material, db::field_num(tym, "old_cena"), magazyn))))) {
            missing_card(material, cena, magazyn);
            return false;
        }
        select(stan);
        const Value which(platform::str(N("sp_cena_sp"), 1));
        const Value brut = db::field_value(stan, "czy_brut");
        const Value head_brutta = db::field_value(area("TRANNAGL"), "od_brutta");
        cena_sp_zak = documents::csp_obl(documents::csp_zbaz(which),
                                         Value(head_brutta.log() ? "b" : "n"), Value(true), brut);
        cena_sp_br = documents::csp_obl(documents::csp_zbaz(which), Value("b"), Value(true), brut);
        vat_wew = db::field_text(stan, "vat_symbol");
    }
    select(poz);
    put(jp, "cena_sp", Value(cena_sp_zak));
    // The row at the valuation price: under the valuation by sale price the sale price the row
    // is written with (a warehouse row carries no sale value of its own), otherwise its price.
    set("_global_sp", Value(N("_global_sp") +
                            platform::e_round((N("sp_cfk") == 2 ? cena_sp_zak : cena) * ilosc, 2)));
    if (L("p_vat")) {
        double kw = db::field_num(tym, "kw_podatku");
        if (code_in(op, "5a5b5c") && op.size() == 2)
            kw = db::field_num(tym, "old_kw_pod");
        else if (op == "5")
            kw = -kw;
        put(jp, "kw_podatku", Value(kw));
    }
    double old_cw = 0;
    if (code_in(op, "5a5b5c") && op.size() == 2)
        old_cw = db::field_num(tym, "old_cena");
    else if (op == "5")
        old_cw = 2 * db::field_num(tym, "old_cena");
    put(jp, "old_cw", Value(old_cw));
    put(jp, "nr_poz", Value(nr));
    const std::string vat =
        code_in(op, "1238") && op.size() == 1 ? vat_wew : db::field_text(tym, "vat_symbol");
    put(jp, "vat_symbol", Value(vat));
    put(jp, "old_vat", op == "5c" ? db::field_value(tym, "old_vat") : Value(vat));
    for (const char* f : {"odl_vat", "grupa", "wartosc_p", "nr_pow", "kol_ks"})
        put(jp, f, db::field_value(tym, f));
    // Packaging balance of the counterparty.
    if (db::field_text(tym, "grupa") == "o" && lkntopak && !lZamow &&
        !db::field_value(tym, "dok_kauc").log()) {
        // An edit posts the change; a document moved to another counterparty takes its stored
        // quantity off the old one's balance and puts the new quantity on the new one's.
        const double sign = balance_sign(op);
        const double stored = L("czy_edycja") || op == "4" ? db::field_num(tym, "old_ilosc") : 0.0;
        const std::string kontr = T("_kontrahent");
        const std::string old_kontr =
            L("czy_edycja") && stored != 0 ? stored_counterparty() : kontr;
        const double price = platform::e_round(cena, 2);
        if (old_kontr != kontr) {
            if (!packaging::opak2kontr(old_kontr, material, magazyn, price, -sign * stored,
                                       cena_sp_br, lkntopak) ||
                !packaging::opak2kontr(kontr, material, magazyn, price, sign * ilosc, cena_sp_br,
                                       lkntopak))
                return false;
        } else if (!packaging::opak2kontr(kontr, material, magazyn, price, sign * (ilosc - stored),
                                          cena_sp_br, lkntopak)) {
            return false;
        }
    }
    // Recipe components.
    if (db::field_value(tym, "czy_recep").log()) {
        db::KeepArea keep(&stan, db::KeepArea::kOrder | db::KeepArea::kRecord);
        stan.set_order(2);
        stan.seek(Value(card_seek_key(material, cena, magazyn)));
        const bool pw = ok_recepta("Pw", op);
        const bool ww = !pw && ok_recepta("Ww", op);
        keep.restore();
        select(tym);
        if (pw && !rec_pw2poz(ile_, T("_odnosnik"), V("_data_dok"))) return false;
        if (ww && !rec_ww2poz(ile_, T("_odnosnik"), V("_data_dok"))) return false;
    }
    select(tym);
    if (!totals.papierosy) totals.papierosy = db::field_value(tym, "papierosy").log();
    return true;
}

}  // namespace

void default_book_column() {
    const Value* kol = platform::memvar::find("kol_");
    if (kol && kol->is_num() && kol->num() != 0) return;
    db::WorkArea& dok = area("dokument");
    if (dok.eof()) return;
    const std::string mag = db::field_text(dok, "magazyn");
    const std::string kier = db::field_text(dok, "oper_kier");
    if (!(mag > "2" || kier == "i")) return;
    double k = kier == "i" ? 19 : (kier == "s" ? 7 : 9);
    if (kier == "z" && platform::fs::file("zakup.17")) k = 16;
    set("kol_", Value(k, 2, 0));
}

void journal_header_fields(const Value& dok_obcego, const Value& nr_obcego, double kw_podatku) {
    db::WorkArea& jn = area("TRANNAGL");
    put(jn, "przeds", V("p_przds"));
    put(jn, "zaklad", V("p_zkld"));
    put(jn, "dokument", V("_dokument"));
    put(jn, "kontrahent", V("_kontrahent"));
    put(jn, "skrot", V("_skrot"));
    put(jn, "numer", Value(platform::str(N("_nr_dowodu"), 6)));
    put(jn, "nr_dowodu", V("text_dowodu"));
    put(jn, "dok_obcego", dok_obcego);
    put(jn, "nr_obcego", nr_obcego);
    put(jn, "data_dok", V("_data_dok"));
    put(jn, "waluta", V("_waluta"));
    put(jn, "odnosnik", V("_odnosnik"));
    put(jn, "rodzaj_fa", V("_rodzaj_fa"));
    put(jn, "kw_podatku", Value(kw_podatku));
    put(jn, "bon_proc", V("_bon_proc"));
    put(jn, "aktualny", Value(true));
    put(jn, "eksport", Value(exists_as("_czy_bilans", 'L') && L("_czy_bilans")));
    if (!exists_as("_o_p_vat", 'C')) set("_o_p_vat", Value(L("p_vat") ? "1" : "0"));
    put(jn, "o_p_vat", V("_o_p_vat"));
    put(jn, "kol_ks", Value(N("kol_")));
    put(jn, "uwagi_ks", V("__uwagi"));
    put(jn, "uwagi", V("_uwagi"));
    put(jn, "lp", Value(0));
    put(jn, "rozrach", Value(false));
    put(jn, "data_wst", V("_data_wst"));
    put(jn, "data_wpl", V("_data_wpl"));
    const Value obow = V("_data_obow");
    put(jn, "data_obow", obow.is_date() && !obow.date().empty() ? obow : V("_data_wpl"));
    put(jn, "data_plat", exists_as("_data_plat", 'D') ? V("_data_plat") : Value(platform::Date{}));
    if (exists_as("_forma_plat", 'C')) put(jn, "forma_plat", V("_forma_plat"));
    put(jn, "nr_zamow", V("_nr_zamow"));
    put(jn, "od_brutta", Value(!L("lNettoSp")));
    if (exists_as("_osoba", 'C')) put(jn, "osoba", V("_osoba"));
    put(jn, "data_sp", V("_data_sprz"));
    // The payment date says when the document was paid: a new document carries the date its
    // operator or file gave, none for the editor's own proposal until its save records a payment
    // (the settlement then dates it); an edit keeps the stored date.
    put(jn, "data_zapl", L("czy_edycja") ? V("_data_zpl") : Value(documents::given_payment_date()));
    put(jn, "data_potw", V("_data_potw"));
    put(jn, "stat_dok", V("_stat_dok"));
    put(jn, "data_kontr", V("_data_kont"));
    put(jn, "data_zakld", V("_data_zakl"));
    put(jn, "data_dost", V("_data_dost"));
}

std::vector<std::string>& save_detail::e_invoice_refusal() {
    static std::vector<std::string> said;
    return said;
}

bool zap_dan_obr(bool& lBylZapis, bool czy_opak, bool lZamow, const std::string&,
                 const Value& ww_skl_dok, Value& cOdnWwSkl, bool lkntopak, bool lLustrzany,
                 bool czy_kontynu, bool czy_pomijac_z) {
    lBylZapis = false;
    const std::string op = T("operacja");
    // The reference of the document edited (a move's issuing half): a move's receiving half
    // takes _odnosnik over before the commit.
    const std::string edited = T("_odnosnik");
    // Step 2. The document is noted before its journal's first write, so that a station dying
    // in the journal's making is named to the one that clears its journal and to its own next
    // start (the note of its postings takes its place before the commit).
    if (!lLustrzany)
        platform::suite::begin_save(
            L("czy_edycja") ? T("_odnosnik") : std::string(),
            platform::alltrim(T("_dokument")) + " " + platform::alltrim(T("text_dowodu")),
            {T("_dokument"), T("text_dowodu"), ""});
    if (!save_point("journal") || !stock::zaloz_trans(Value(lkntopak && !L("sp_ceny") && !lZamow)))
        return false;
    RowTotals totals;
    {
        // Step 3: the progress total, the stored items under the reference and the work rows.
        db::WorkArea& poz = area("pozycje");
        double ile_rek = 0;
        {
            db::KeepArea keep(&poz, db::KeepArea::kOrder | db::KeepArea::kRecord);
            poz.set_order(1);
            const std::string key = key_branch() + T("_odnosnik");
            for (poz.seek(Value(key)); !poz.eof(); poz.skip()) {
                if (db::field_text(poz, "przeds") + db::field_text(poz, "zaklad") +
                        db::field_text(poz, "odnosnik") !=
                    key)
                    break;
                ++ile_rek;
            }
        }
        ile_rek += documents::moj_eof();
        platform::tk::ProgressBar bar;
        select(area("stan_mag"));
        // Step 4.
        if (!czy_kontynu) {
            if (!save_point("reference")) return false;
            set("_odnosnik", Value(documents::daj_new_odn()));
            set("czy_new", Value(true));
        }
        const bool czy_new = L("czy_new");
        // Step 5: a stored document written over is known by its reference, not by the record
        // NAGLOWEK stands on (settling a dead station's journal in step 2 moves it).
        sales::spr_n(L("czy_edycja") || !czy_new, Value(false),
                     czy_new ? Value() : V("_odnosnik"));
        // Step 6.
        default_book_column();
        // Step 7.
        if (lkntopak && !L("czy_edycja") && !lZamow &&
            !packaging::opak2dok(T("_kontrahent"), T("_odnosnik"), lkntopak))
            return false;
        // Step 8: the header record (an edited document's overwrites its stored header).
        db::WorkArea& nag = area("naglowek");
        select(nag);
        if (!czy_new) {
            const int ord = nag.order_number();
            nag.set_order(3);
            nag.seek(Value(key_branch() + T("_odnosnik")));
            nag.set_order(ord);
        }
        bool juz_jest = false;
        if (!save_point("header") ||
            !stock::nagl2tran(czy_new ? stock::kOpAppend : stock::kOpChange, T("_odnosnik"),
                              juz_jest))
            return false;
        // Step 9.
        if (op == "5") {
            set("_kw_podatku", Value(-N("_kw_podatku")));
            set("dodaj_p", Value(-N("dodaj_p")));
        }
        // Step 10.
        if (op == "4" && !realised_orders()) return false;
        // Step 11.
        header_fields(lZamow, lLustrzany, czy_new);
        // Step 12.
        Value count(0);
        if (!czy_new && (!save_point("stored items") ||
                         !stored_items(czy_opak, lZamow, lkntopak, ile_rek, count, bar)))
            return false;
        // Step 13: the receipt's packaging reaches its items and stock whatever the balance
        // setting; lkntopak decides only whether the supplier's balance is posted.
        if (op == "4" && czy_opak && !lZamow &&
            !packaging::opak2poz(T("_odnosnik"), V("_data_dok"), true, true, false, lkntopak,
                                 false))
            return false;
        // Step 14: the work rows in the work table's record order.
        if (!save_point("items")) return false;
        db::WorkArea& tym = area("tymczas");
        select(tym);
        db::KeepArea keep_tym(&tym, db::KeepArea::kOrder);
        tym.set_order(0);
        int ile_ = 0;
        double lp = count.as_num();
        for (tym.go_top(); !tym.eof() && ile_ < kItemLimit; tym.skip()) {
            select(tym);
            bar.step(++lp, ile_rek);
            if (tym.table().deleted()) continue;
            if (platform::alltrim(db::field_text(tym, "material")).empty()) continue;
            if (czy_pomijac_z && db::field_num(tym, "ilosc") == 0) continue;
            if (!write_row(ile_ + 1, lZamow, lkntopak, totals)) return false;
            ++ile_;
        }
    }
    // Step 16: the secondary internal issue of recipe components.
    if (op == "3" && (!L("czy_new") || (ww_skl_dok.is_char() && ww_skl_dok.str().size() == 3))) {
        std::string kind = ww_skl_dok.is_char() ? ww_skl_dok.str() : "   ";
        // A failed issue is dropped whole (its journal records pass the replay by): the
        // receipt is saved without it.
        if (!zrob_ww_skl(T("_odnosnik"), kind, cOdnWwSkl)) cOdnWwSkl = Value();
    }
    // Step 17. A return's currency net and VAT take its sign as its value and VAT in złoty do:
    // the settlement, the payment and the postings read them in place of those.
    if (op == "5") {
        set("_global_wart", Value(-N("_global_wart")));
        totals.wal_global_wart = -totals.wal_global_wart;
        totals.wal_kw_podatku = -totals.wal_kw_podatku;
    }
    select(area("naglowek"));
    db::WorkArea& jn = area("TRANNAGL");
    put(jn, "wartosc",
        Value(code_in(op, "5a5b5c") && op.size() == 2 ? N("s_r_netto") : N("_global_wart")));
    // Step 18: the receiving half of a move (the current journal header afterwards).
    if (op == "8" &&
        (!save_point("receiving") || !zapis_dod(L("czy_edycja") ? V("codndok2") : Value())))
        return false;
    // Step 19.
    if (T("_waluta") != "PLN" && (op == "4" || op == "5")) {
        put(jn, "kurs_walut", V("kurs_wal"));
        put(jn, "id_kurs", V("_id_kurs"));
        put(jn, "wal_wart", Value(totals.wal_global_wart));
        put(jn, "wal_vat", Value(totals.wal_kw_podatku));
    }
    // The e-invoice data of a document read from the e-invoice system (absent otherwise).
    for (const auto& [field, name] :
         {std::pair{"nr_ksef", "_nr_ksef"}, std::pair{"data_ksef", "_data_ksef"},
          std::pair{"plik_ksef", "_plik_ksef"}})
        if (const Value v = optional_var(name); !v.is_nil()) put(jn, field, v);
    // Step 22, before the complete mark: a field written after it would be lost when the
    // recovery completes the journal.
    put(jn, "papierosy", Value(totals.papierosy));
    // Step 20.
    if (lkntopak && !packaging::delopak0(T("_kontrahent"))) return false;
    // Step 21: the commit point. The save holds the masters' file locks, so the new records'
    // numbers are given now and go to disk with the mark.
    if (!save_point("stage 30")) return false;
    // An edited sale the e-invoice guard holds is taken out of the queue and from the outside
    // sender only now, every check and lock passed: an edit left unsaved leaves it to be sent as
    // it stands. Refused, nothing is written.
    e_invoice_refusal().clear();
    if (!tax::editor_writes(T("p_zkld"), edited, e_invoice_refusal())) return false;
    // The postings the save makes after the write are noted from before the commit until they
    // are over, so that the next start names the document when this station dies before; a
    // document with nothing to post is never named.
    // The header noted is the one the reference stands for: the current journal header (a
    // move's receiving half, of its own kind, number and time, once step 18 has written it).
    if (!lZamow && makes_postings())
        platform::suite::begin_postings(
            T("_odnosnik"),
            platform::alltrim(T("_dokument")) + " " + platform::alltrim(T("text_dowodu")),
            {db::field_text(jn, "dokument"), db::field_text(jn, "nr_dowodu"),
             db::field_text(jn, "czas")});
    else if (!lLustrzany)
        platform::suite::end_postings();
    stock::reserve_new_records();
    if (!stock::zazn_wyk(stock::kStageComplete)) return false;
    // Step 23.
    lBylZapis = save_point("replay") && stock::wpisz_trans(V("p_przds"), Value(false), Value(true));
    if (!lBylZapis) {
        stock::replay_interrupted_note();
        return false;
    }
    return true;
}

}  // namespace warehouse
