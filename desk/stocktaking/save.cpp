// The save of a stocktaking document from the editor's work table TYMCZAS and its private
// variables: the header, the counted items (renumbered 1, 2, 3 ... in the editor's order) and
// the kind's last own number. It runs under the warehouse save's file locks and writes through
// the transaction journal, so that a station killed during the save leaves the document as it
// was before or wholly saved. A saved stocktaking moves no stock until its emission.
#include "desk/stocktaking/stocktaking_internal.h"
#include "documents/documents.h"
#include "documents/userfields.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/pending.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "sales/sales.h"
#include "stock/journal/journal.h"
#include "stock/records/fields.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace inw = stocktaking_detail;

namespace {

constexpr int kItemLimit = 99999;

Value V(const char* name) { return memvar::value(name); }
std::string T(const char* name) { return memvar::text(name); }
double N(const char* name) { return memvar::num(name); }

void put(db::WorkArea& w, const char* field, const Value& v) { db::put_field(w, field, v); }

// The header fields of the editor's variables, into the journal copy.
void header_fields(db::WorkArea& j, bool czy_new) {
    const bool vat = memvar::log("p_vat");
    put(j, "przeds", Value(suite::przeds()));
    put(j, "zaklad", Value(suite::zaklad()));
    put(j, "dokument", V("_dokument"));
    put(j, "kontrahent", V("_kontrahent"));
    put(j, "numer", Value(str(N("_nr_dowodu"), 6)));
    put(j, "nr_dowodu", V("text_dowodu"));
    put(j, "dok_obcego", V("_dok_obcy"));
    put(j, "nr_obcego", V("_nr_obcy"));
    put(j, "data_dok", V("_data_dok"));
    put(j, "odnosnik", V("_odnosnik"));
    put(j, "rodzaj_fa", V("_rodzaj_fa"));
    put(j, "kw_podatku", Value(vat ? N("_kw_podatku") + N("dodaj_p") : 0.0));
    put(j, "bon_proc", V("_bon_proc"));
    put(j, "aktualny", Value(true));
    const Value* bilans = memvar::find("_czy_bilans");
    put(j, "eksport", Value(bilans && bilans->is_log() && bilans->log()));
    put(j, "o_p_vat", Value(vat ? "1" : "0"));
    put(j, "kol_ks", V("kol_"));
    put(j, "uwagi_ks", V("__uwagi"));
    put(j, "uwagi", V("_uwagi"));
    put(j, "uwagi_fk", V("_uwagi_fk"));
    // A stocktaking saved again keeps its place in the book (or the lump-sum register): its
    // entry stays the one posted, and the posting that follows the save does not repeat it.
    if (czy_new) put(j, "lp", Value(0.0));
    put(j, "rozrach", Value(false));
    put(j, "data_wst", V("_data_wst"));
    put(j, "data_wpl", V("_data_wpl"));
    const Value obow = V("_data_obow");
    put(j, "data_obow", obow.is_date() && !obow.date().empty() ? obow : V("_data_wpl"));
    put(j, "nr_zamow", V("_nr_zamow"));
    put(j, "od_brutta", Value(!memvar::log("lNettoSp")));
    if (czy_new) {
        put(j, "czy_nic", Value(true));
        put(j, "czas", Value(time_hhmmss()));
        put(j, "operator", V("pikoperator"));
    }
}

// The sale price of an item from its goods card (0 with a message when there is none).
double card_sale_price(const std::string& material, double cena, int magazyn, bool od_brutta) {
    db::WorkArea& s = inw::table("stan_mag");
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    db::AreaGuard g(s.number());
    s.set_order(kOrderGoodsPriceWh);
    if (!s.seek(Value(card_key(material, cena, magazyn)))) {
        tk::kom3(Value("Brak towaru " + padr(material, 13) + " o cenie zakupu : " +
                       str(stanmag_cena(cena), 13, 2) + " !"),
                 0, 0, 3);
        return 0;
    }
    return documents::csp_obl(documents::csp_zbaz(Value(str(N("sp_cena_sp"), 1))),
                              Value(od_brutta ? "b" : "n"), Value(true),
                              db::field_value(s, "czy_brut"));
}

}  // namespace

namespace stocktaking_detail {

bool append_item(int nr, double& global_wart, double& global_sp) {
    db::WorkArea& t = inw::table("tymczas");
    const std::string odn = T("_odnosnik");
    const bool vat = memvar::log("p_vat");
    const int sp_cfk = static_cast<int>(N("sp_cfk"));
    const bool od_brutta = !memvar::log("lNettoSp");
    const std::string material = db::field_text(t, "material");
    const double ilosc = db::field_num(t, "ilosc");
    if (!rek2tran("POZYCJE", kOpAppend)) return false;
    db::WorkArea& j = inw::table("TRANPOZ");
    const double cena = db::field_num(t, "cena");
    const int magazyn = static_cast<int>(db::field_num(t, "magazyn"));
    put(j, "data_dok", V("_data_dok"));
    put(j, "przeds", Value(suite::przeds()));
    put(j, "zaklad", Value(suite::zaklad()));
    put(j, "odnosnik", Value(odn));
    put(j, "magazyn", Value(magazyn));
    put(j, "material", Value(material));
    put(j, "ilosc", Value(ilosc));
    put(j, "il_analit", Value(ilosc));
    put(j, "cena", Value(cena));
    put(j, "bonifik_p", db::field_value(t, "bonifik_p"));
    put(j, "nr_poz", Value(str(nr, 5)));
    put(j, "nr_poz_gl", Value(str(nr, 5)));
    global_wart += e_round(cena * ilosc, 2);
    // The valuation price of the item as stored so far: its purchase price, or with the
    // valuation by sale value the value not yet written (0).
    if (sp_cfk != 2) global_sp += e_round(cena * ilosc, 2);
    put(j, "cena_sp", Value(card_sale_price(material, cena, magazyn, od_brutta)));
    if (vat) put(j, "kw_podatku", db::field_value(t, "kw_podatku"));
    put(j, "old_cw", Value(0.0));
    put(j, "vat_symbol", db::field_value(t, "vat_symbol"));
    put(j, "old_vat", db::field_value(t, "vat_symbol"));
    put(j, "odl_vat", db::field_value(t, "odl_vat"));
    put(j, "grupa", db::field_value(t, "grupa"));
    put(j, "wartosc_p", db::field_value(t, "wartosc_p"));
    return true;
}

}  // namespace stocktaking_detail

bool zap_d_inw(bool czy_kontynu, bool czy_pomijac_z) {
    db::WorkArea& n = inw::table("naglowek");
    db::WorkArea& p = inw::table("pozycje");
    db::WorkArea& t = inw::table("tymczas");
    detail::DeletedHidden hidden;
    const std::string branch = suite::branch_key();
    bool emitted = false;
    if (czy_kontynu) {
        db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
        n.set_order(3);
        if (!n.seek(Value(branch + T("_odnosnik")))) {
            tk::kom3(Value("Brak zapisu dokumentu inwentaryzacji w bazie!"), 0, 0, 3);
            return false;
        }
        emitted = !db::field_value(n, "czy_nic").as_log();
    }
    // Step 1: the progress total.
    db::KeepArea keep_p(&p, db::KeepArea::kOrderRecord);
    p.set_order(1);
    const double stored = czy_kontynu ? inw::key_count(p, branch + T("_odnosnik")) : 0;
    const double total = stored + documents::moj_eof();
    tk::ProgressBar bar;
    double done = 0;
    // Steps 2 to 4.
    bool czy_new = false;
    if (!czy_kontynu) {
        memvar::assign("_odnosnik", Value(documents::daj_new_odn()));
        czy_new = true;
        memvar::assign("czy_new", Value(true));
    }
    sales::spr_n(memvar::log("czy_edycja") || !czy_new, Value(),
                 czy_new ? Value() : V("_odnosnik"));
    if (N("kol_") == 0) memvar::assign("kol_", Value(19));
    const std::string odn = T("_odnosnik");
    // The document is noted before its journal's first write until its commit, so that a
    // station dying meanwhile is named to the one that clears its journal and to its own next
    // start.
    const suite::PostingsEnd noted;
    suite::begin_save(odn, alltrim(T("_dokument")) + " " + alltrim(T("text_dowodu")),
                      {T("_dokument"), T("text_dowodu"), ""});
    if (!zaloz_trans()) return false;
    struct Drop {
        bool armed = true;
        ~Drop() {
            if (armed) del_trans();
        }
    } drop;
    // Step 5: the header.
    bool juz_jest = false;
    {
        db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
        Value stored_header;
        if (!czy_new) {
            n.set_order(3);
            n.seek(Value(branch + odn));
            db::AreaGuard g(n.number());
            stored_header = db::read_rekord();
        }
        db::AreaGuard g(n.number());
        if (!nagl2tran(czy_new ? kOpAppend : kOpChange, odn, juz_jest)) return false;
        db::WorkArea& j = inw::table("TRANNAGL");
        db::AreaGuard gj(j.number());
        if (!czy_new) db::write_rekord(stored_header);
        header_fields(j, czy_new);
    }
    // Step 9: the stored items of a document saved before go.
    if (!czy_new && !emitted) {
        for (bool f = p.seek(Value(branch + odn)); f && !p.eof(); p.skip(1)) {
            if (db::field_text(p, "przeds") + db::field_text(p, "zaklad") +
                    db::field_text(p, "odnosnik") !=
                branch + odn)
                break;
            db::AreaGuard g(p.number());
            if (!rek2tran("POZYCJE", kOpDelete)) return false;
            bar.step(++done, total);
        }
    }
    // Step 10: the items in the editor's order.
    double global_wart = N("_global_wart"), global_sp = N("_global_sp");
    int written = 0;
    if (emitted) {
        // The items of an emitted stocktaking are reconciled with stock and with its
        // difference records one by one, in the same journal.
        if (zap_dan_inw(czy_pomijac_z, global_wart, global_sp) < 0) return false;
    } else {
        db::KeepArea keep_t(&t, db::KeepArea::kRecord);
        for (t.go_top(); !t.eof() && written < kItemLimit; t.skip(1)) {
            bar.step(++done, total);
            const std::string material = db::field_text(t, "material");
            const double ilosc = db::field_num(t, "ilosc");
            if (alltrim(material).empty() || (czy_pomijac_z && ilosc == 0)) continue;
            ++written;
            if (!inw::append_item(written, global_wart, global_sp)) return false;
        }
    }
    // Step 11.
    memvar::assign("_global_wart", Value(global_wart));
    memvar::assign("_global_sp", Value(global_sp));
    put(inw::table("TRANNAGL"), "wartosc", Value(global_wart));
    // Nothing to post: the note goes before the commit.
    suite::end_postings();
    reserve_new_records();
    if (!zazn_wyk(kStageComplete)) return false;
    drop.armed = false;
    if (!wpisz_trans()) {
        replay_interrupted_note();
        return false;
    }
    // NAGLOWEK on the saved header, with its additional data.
    n.set_order(3);
    if (n.seek(Value(branch + odn))) {
        db::AreaGuard g(n.number());
        documents::zap_dod_dane(true);
        n.table().flush_record();
    }
    n.set_order(1);
    return true;
}

}  // namespace stock
