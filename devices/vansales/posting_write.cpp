// The writing of one device document (a SET_NAGL header with its SET_POZ lines) into the shared
// document tables: its header, its lines with their analytic shares, and the stock of its
// lines taken off (issues) or given back into the lots the primary document took it from
// (returns).
//
// The document is worked out whole before anything is written: every line is checked and its
// stock worked out against STAN_MAG as it stands plus the changes of the document's earlier
// lines (the plan). Only a document whose every line passed goes into the transaction journal
// (header, lines, stock records changed or made), which is marked complete and replayed into
// NAGLOWEK, POZYCJE and STAN_MAG as every save does: a failed line leaves nothing behind in the
// shared tables, and a station killed at any point leaves the document whole or absent (the
// journal's recovery completes or discards it). The replay raises the kind's own-number counter.
//
// The device lines get their error codes (blad, brak) as the checks find them; they are the
// device's own table, open for this station alone.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devices/vansales/posting.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"

using namespace platform;

namespace devices::vansales {
namespace {

double E(double x) {
    return e_round(x, 2);
}

std::string mat13(std::string_view kod) {
    return padr(kod.substr(0, std::min<size_t>(13, kod.size())), 13);
}

// The key of STAN_MAG order 4 (enterprise, branch, filt, goods, warehouse).
std::string stock_key(const char* filt, const std::string& mat, int mag) {
    return text::_pl(suite::branch_key() + filt + mat + str(mag, 3));
}
// The key of STAN_MAG order 2 (the price between goods and warehouse).
std::string lot_key(const std::string& mat, double cena, int mag) {
    return text::_pl(suite::branch_key() + "0 " + mat + str(cena, 13, 2) + str(mag, 3));
}

// A line of the document as it will be written into POZYCJE.
struct Line {
    std::string material, vat_symbol, grupa, nr_poz, nr_poz_gl;
    double ilosc = 0, cena_sp = 0, bon_proc = 0, cena_pobon = 0, wartosc_p = 0, kw_podatku = 0,
           wart_obl = 0, bonifik_p = 0, il_analit = 0, cena = 0;
};

// A lot the document makes (a return into a price the goods no longer have a lot of).
struct NewLot {
    std::string mat;
    int mag = 0;
    double cena = 0;
    double ilosc = 0;
    uint32_t card = 0;
};

// The stock changes of the document: per STAN_MAG record, and the lots it makes.
struct Plan {
    std::map<uint32_t, double> change;
    std::vector<NewLot> lots;

    double quantity(db::WorkArea& sm, uint32_t r) {
        sm.go_to(r);
        auto it = change.find(r);
        return db::field_num(sm, "ilosc") + (it == change.end() ? 0 : it->second);
    }
    void add(uint32_t r, double q) { change[r] += q; }
};

// The device line (SET_POZ) in error.
void line_error(int code, std::optional<double> brak = std::nullopt) {
    db::WorkArea& p = posting_area("set_poz");
    db::put_field(p, "blad", Value(code));
    if (brak) db::put_field(p, "brak", Value(*brak));
    p.table().flush_record();
}

// The record of the goods card of a goods item and warehouse (0: none); STAN_MAG order 4.
uint32_t find_card(db::WorkArea& sm, const std::string& mat, int mag) {
    return sm.seek(Value(stock_key("11", mat, mag))) ? sm.recno() : 0;
}

// JEST_AN_MAG: the goods item has an analytic record in the warehouse (STAN_MAG order 4).
bool jest_an_mag(db::WorkArea& sm, const std::string& mat, int mag) {
    return sm.seek(Value(stock_key("0 ", mat, mag)));
}
// The last analytic record of a goods item and warehouse (0: none); order 4 holds them in record
// order.
uint32_t last_analytic(db::WorkArea& sm, const std::string& mat, int mag) {
    return sm.seek(Value(stock_key("0 ", mat, mag)), false, true) ? sm.recno() : 0;
}

// SET_POZ_ANALIT: a share recorded on the main line (the first) or on a sub-line after it.
void record_share(std::vector<Line>& lines, size_t main, bool& first, double share, double cena) {
    if (first) {
        first = false;
        lines[main].il_analit = share;
        lines[main].cena = cena;
        return;
    }
    const Line& m = lines[main];
    Line sub;
    sub.material = m.material;
    sub.vat_symbol = m.vat_symbol;
    sub.grupa = m.grupa;
    sub.nr_poz = str(0, 5);
    sub.nr_poz_gl = m.nr_poz;
    sub.cena_sp = m.cena_sp;
    sub.cena_pobon = m.cena_pobon;
    sub.wartosc_p = m.wartosc_p;
    sub.il_analit = share;
    sub.cena = cena;
    lines.push_back(sub);
}

// SET_OK_ILOSC: the card and an analytic record exist and, under stock control, the stock
// suffices (as the document's earlier lines left it).
bool set_ok_ilosc(Plan& plan, const std::string& mat, int mag, double ile) {
    db::WorkArea& sm = posting_area("stan_mag");
    const uint32_t card = find_card(sm, mat, mag);
    if (!card) {
        line_error(1);
        return false;
    }
    if (!jest_an_mag(sm, mat, mag)) {
        line_error(5);
        return false;
    }
    const double on_hand = plan.quantity(sm, card);
    if (memvar::log("sp_kontrol") && !memvar::log("sp_uj_stan") && ile > on_hand) {
        line_error(3, ile - on_hand);
        return false;
    }
    return true;
}

// SET_DOP_ANALIT: the line's quantity issued from the analytic records one after another; the
// last one takes what the others do not cover.
bool set_dop_analit(Plan& plan, std::vector<Line>& lines, size_t main, int mag) {
    db::WorkArea& sm = posting_area("stan_mag");
    const std::string mat = lines[main].material;
    const uint32_t card = find_card(sm, mat, mag);
    if (!card) {
        line_error(1);
        return false;
    }
    if (db::field_text(sm, "grupa") == "u") return true;
    if (!alltrim(db::field_text(sm, "skladniki")).empty() && db::field_num(sm, "typ_rec") == 2) {
        line_error(4);
        return false;
    }
    const uint32_t last = last_analytic(sm, mat, mag);
    if (!last) {
        line_error(5);
        return false;
    }
    // The analytic records walked forward from the first, as far as the quantity needs.
    double rest = lines[main].ilosc;
    bool first = true;
    for (bool on = rest > 0 && jest_an_mag(sm, mat, mag); on && rest > 0 && !sm.eof(); sm.skip(1)) {
        const uint32_t lot = sm.recno();
        const bool is_last = lot == last;
        const double have = plan.quantity(sm, lot);
        if (have > 0 || is_last) {
            const double share = (rest <= have || is_last) ? rest : have;
            plan.add(card, -share);
            plan.add(lot, -share);
            record_share(lines, main, first, share, db::field_num(sm, "cena"));
            rest -= share;
        }
        if (is_last) break;
    }
    return rest == 0;
}

// DOD_STAN_Z: a quantity added to the lot of a price (made when the goods have none) and to
// the card; to the lot at record lot when given (the one a share of a stored line moved: two
// lots of one price are two records).
void add_to_lot(Plan& plan, const std::string& mat, int mag, double cena, double q, uint32_t card,
                uint32_t lot_of_share = 0) {
    db::WorkArea& sm = posting_area("stan_mag");
    plan.add(card, q);
    if (lot_of_share) {
        plan.add(lot_of_share, q);
        return;
    }
    const int order = sm.order_number();
    sm.set_order(2);
    const bool found = sm.seek(Value(lot_key(mat, cena, mag)));
    const uint32_t lot = sm.recno();
    sm.set_order(order);
    if (found) {
        plan.add(lot, q);
        return;
    }
    for (NewLot& l : plan.lots)
        if (l.mat == mat && l.mag == mag && E(l.cena) == E(cena)) {
            l.ilosc += q;
            return;
        }
    plan.lots.push_back({mat, mag, cena, q, card});
}

// A line of the primary document in POZYCJE.
struct PrimaryLine {
    uint32_t recno = 0;
    std::string nr_poz, nr_poz_gl, material;
    int magazyn = 0;
    double ilosc = 0, il_analit = 0, cena = 0;
};
PrimaryLine primary_line(db::WorkArea& p) {
    return {p.recno(),
            db::field_text(p, "nr_poz"),
            db::field_text(p, "nr_poz_gl"),
            db::field_text(p, "material"),
            static_cast<int>(db::field_num(p, "magazyn")),
            db::field_num(p, "ilosc"),
            db::field_num(p, "il_analit"),
            db::field_num(p, "cena")};
}

// The main lines of the goods in the warehouse on the primary document (order 2 walk), in their
// order on the document: a sale may hold the goods on several lines, and a return is measured
// against them all.
std::vector<PrimaryLine> primary_lines(const std::string& mat, int mag, const std::string& odn) {
    db::WorkArea& p = posting_area("pozycje");
    db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
    p.set_order(2);
    const std::string branch = suite::branch_key();
    std::vector<PrimaryLine> out;
    for (bool f = p.seek(Value(branch + odn + text::_pl(mat))); f && !p.eof(); p.skip(1)) {
        if (db::field_text(p, "material") != mat || db::field_text(p, "odnosnik") != odn ||
            db::field_text(p, "przeds") + db::field_text(p, "zaklad") != branch)
            break;
        if (static_cast<int>(db::field_num(p, "magazyn")) == mag &&
            val(db::field_text(p, "nr_poz")) > 0)
            out.push_back(primary_line(p));
    }
    std::stable_sort(out.begin(), out.end(), [](const PrimaryLine& x, const PrimaryLine& y) {
        return val(x.nr_poz) < val(y.nr_poz);
    });
    return out;
}

double quantity_of(const std::vector<PrimaryLine>& lines) {
    double q = 0;
    for (const PrimaryLine& l : lines) q += l.ilosc;
    return q;
}

// What earlier returns against the primary document gave back of a goods item in a warehouse:
// the quantity of their main lines and their shares per lot price. A return counts when its
// header names the primary document (dok_obcego blank, nr_obcego its reference), its kind is a
// return, it is no order and it is not the document the operator replaces; the lines of the
// document being written before the current one count too. A sale is returned once: what was
// returned is no longer on the primary document to return.
struct Returned {
    double quantity = 0;
    std::map<long long, double> by_price;  // grosz of the lot price -> quantity given back
};
long long grosze(double cena) {
    return std::llround(cena * 100);
}

void add_returned(Returned& r, const std::string& nr_poz, double ilosc, double il_analit,
                  double cena) {
    if (val(nr_poz) > 0) r.quantity += ilosc;
    if (il_analit != 0) r.by_price[grosze(cena)] += il_analit;
}

// The lines of the document under key (branch and odnosnik), in POZYCJE order 1.
std::vector<PrimaryLine> lines_of(const std::string& key) {
    db::WorkArea& p = posting_area("pozycje");
    db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
    p.set_order(1);
    std::vector<PrimaryLine> out;
    for (bool f = p.seek(Value(key)); f && !p.eof(); p.skip(1)) {
        if (db::field_text(p, "przeds") + db::field_text(p, "zaklad") +
                db::field_text(p, "odnosnik") !=
            key)
            break;
        out.push_back(primary_line(p));
    }
    return out;
}

// The lines of the earlier returns against the primary document, read once for the document
// being written.
std::vector<PrimaryLine> earlier_return_lines(const std::string& odn, const std::string& replaced) {
    db::WorkArea& n = posting_area("naglowek");
    db::WorkArea& d = posting_area("dokument");
    db::KeepArea keep_n(&n, db::KeepArea::kOrderRecord);
    db::KeepArea keep_d(&d, db::KeepArea::kOrderRecord);
    n.set_order(6);
    const std::string branch = suite::branch_key();
    const std::string ref = padl(alltrim(odn), 15);
    std::vector<std::string> returns;
    for (bool f = n.seek(Value(branch + "   " + ref)); f && !n.eof(); n.skip(1)) {
        if (db::field_text(n, "przeds") + db::field_text(n, "zaklad") != branch ||
            db::field_text(n, "dok_obcego") != "   " || db::field_text(n, "nr_obcego") != ref)
            break;
        const std::string own = db::field_text(n, "odnosnik");
        if (own == odn || own == replaced || db::field_value(n, "czy_nic").as_log(false)) continue;
        d.set_order(1);
        if (d.seek(Value(branch + db::field_text(n, "dokument"))) &&
            db::field_text(d, "magazyn") == "4")
            returns.push_back(own);
    }
    std::vector<PrimaryLine> out;
    for (const std::string& own : returns) {
        const std::vector<PrimaryLine> of = lines_of(branch + own);
        out.insert(out.end(), of.begin(), of.end());
    }
    return out;
}

Returned returned_before(const std::string& mat, int mag, const std::vector<PrimaryLine>& earlier,
                         const std::vector<Line>& written) {
    Returned r;
    for (const Line& l : written)
        if (l.material == mat) add_returned(r, l.nr_poz, l.ilosc, l.il_analit, l.cena);
    for (const PrimaryLine& l : earlier)
        if (l.material == mat && l.magazyn == mag)
            add_returned(r, l.nr_poz, l.ilosc, l.il_analit, l.cena);
    return r;
}

// DAJ_STARA_ILOSC: the quantity of a return line, at most what the primary document's main
// lines of the goods in the warehouse hold less what earlier returns gave back (the device
// carries a return's quantity as a negative number: a line whose quantity grew is no return and
// is refused, or it would go in as a negative return that moves no stock). A return with nothing
// left to return is refused: the primary document holds less than it asks. Goods the primary
// document holds only in another warehouse are left to the check of the return line.
bool daj_stara_ilosc(const std::string& odn, const std::string& mat, int mag, double ile,
                     const Returned& before, double& q) {
    q = 0;
    if (ile > 0) {
        line_error(10);
        return false;
    }
    {
        db::WorkArea& p = posting_area("pozycje");
        db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
        p.set_order(2);
        if (!p.seek(Value(suite::branch_key() + odn + text::_pl(mat)))) {
            line_error(9);
            return false;
        }
    }
    const std::vector<PrimaryLine> lines = primary_lines(mat, mag, odn);
    if (lines.empty()) {
        q = -ile;
        return true;
    }
    const double left = std::max(0.0, quantity_of(lines) - before.quantity);
    q = std::min(left, -ile);
    if (-ile > 0 && q <= 0) {
        line_error(8, -ile);
        return false;
    }
    return true;
}

// SET_OK_ZWROT: the goods are on the primary document in the warehouse, in at least the
// returned quantity beside what earlier returns gave back.
bool set_ok_zwrot(const std::string& mat, int mag, double q, const std::string& odn,
                  const Returned& before) {
    const std::vector<PrimaryLine> lines = primary_lines(mat, mag, odn);
    if (lines.empty()) {
        line_error(7);
        return false;
    }
    const double sold = quantity_of(lines);
    if (q + before.quantity > sold) {
        line_error(8, q + before.quantity - sold);
        return false;
    }
    return true;
}

// SET_DOP_ZWROT: the returned quantity given back into the lots the primary document took it
// from, in the reverse of the order it took them: its last main line of the goods first, each
// main line's last share first and its own lot after its shares, each lot at most what it gave
// less what earlier returns gave it back (they gave in the same order); the lot of the first
// main line takes the rest.
bool set_dop_zwrot(Plan& plan, std::vector<Line>& lines, size_t main, int mag,
                   const std::string& odn, Returned before) {
    db::WorkArea& sm = posting_area("stan_mag");
    const std::string mat = lines[main].material;
    const uint32_t card = find_card(sm, mat, mag);
    const std::vector<PrimaryLine> mains =
        card ? primary_lines(mat, mag, odn) : std::vector<PrimaryLine>();
    if (mains.empty()) {
        line_error(7);
        return false;
    }
    std::vector<PrimaryLine> subs;
    {
        db::WorkArea& p = posting_area("pozycje");
        db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
        p.set_order(1);
        const std::string key = suite::branch_key() + odn + str(0, 5);
        for (bool f = p.seek(Value(key)); f && !p.eof(); p.skip(1)) {
            if (db::field_text(p, "przeds") + db::field_text(p, "zaklad") +
                    db::field_text(p, "odnosnik") + db::field_text(p, "nr_poz") !=
                key)
                break;
            subs.push_back(primary_line(p));
        }
    }
    // The shares of the goods' main lines as the issue took them (each main line's own lot
    // first, then its sub-lines, the lines in their order), each paired with the lot it gives
    // back to: of two lots of one price each gets back its own share.
    std::vector<PrimaryLine> own;
    for (const PrimaryLine& m : mains) {
        own.push_back(m);
        for (const PrimaryLine& s : subs)
            if (s.nr_poz_gl == m.nr_poz && s.material == mat && s.magazyn == mag) own.push_back(s);
    }
    std::vector<stock::LotShare> shares;
    for (const PrimaryLine& s : own) shares.push_back({s.material, s.magazyn, s.cena});
    const std::vector<uint32_t> lots = stock::lots_of_shares(shares);
    double rest = lines[main].ilosc;
    bool first = true;
    const auto give_back = [&](size_t from, double most) {
        const double share = std::min(rest, most);
        add_to_lot(plan, mat, mag, own[from].cena, share, card, lots[from]);
        record_share(lines, main, first, share, own[from].cena);
        rest -= share;
    };
    // What a lot gave on the primary document less what earlier returns gave it back; the lot
    // of the first main line (the first share) takes the rest.
    for (size_t i = own.size(); i-- > 1 && rest > 0;) {
        double& given = before.by_price[grosze(own[i].cena)];
        const double taken = std::min(given, own[i].il_analit);
        given -= taken;
        if (own[i].il_analit - taken > 0) give_back(i, own[i].il_analit - taken);
    }
    if (rest > 0) give_back(0, rest);
    return true;
}

// The line's values from the device price (net, or gross for a receipts report).
void line_values(Line& l, double device_price, bool gross) {
    const double rate = suite::getprocptu(Value(l.vat_symbol));
    const double share = suite::stbr(Value(l.vat_symbol), memvar::log("sp_stawki"));
    l.cena_sp = gross ? device_price + E(device_price * rate / 100) : device_price;
    l.cena_pobon = memvar::log("sp_bonifki") ? l.cena_sp - E(l.bon_proc * l.cena_sp / 100)
                                             : E(l.cena_sp - l.bon_proc * l.cena_sp / 100);
    if (gross) {
        const double brutto = E(l.ilosc * l.cena_pobon);
        l.kw_podatku = E(share * brutto / 100);
        l.wartosc_p = brutto - l.kw_podatku;
        const double whole = E(l.ilosc * l.cena_sp);
        l.wart_obl = whole - E(share * whole / 100);
    } else {
        l.wartosc_p = E(l.ilosc * l.cena_pobon);
        l.kw_podatku = E(l.wartosc_p * rate / 100);
        l.wart_obl = E(l.cena_sp * l.ilosc);
    }
    l.bonifik_p = l.wart_obl - l.wartosc_p;
}

// The document's VAT and net over its rates, as its VAT structure gives them. A kind of the
// VAT register (and a goods issue "Wz ") has its VAT worked out once per rate from the net (or,
// for gross prices, the gross) of its main lines; a kind outside the register ("RN", or a blank
// register kind of a kind that is no warehouse document) keeps the sum of its lines' VAT.
struct Totals {
    double net = 0, vat = 0;
};
bool per_rate(const std::string& dokument) {
    db::WorkArea& dok = posting_area("dokument");
    const std::string ewid = db::field_text(dok, "rodz_ewid");
    const std::string magazyn = db::field_text(dok, "magazyn");
    const bool outside = ewid == "RN" || (ewid == "  " && magazyn != "1" && magazyn != "6");
    return dokument == "Wz " || !outside;
}
Totals vat_totals(const std::vector<Line>& lines, bool gross, bool by_rate) {
    Totals t;
    if (!by_rate) {
        for (const Line& l : lines)
            if (val(l.nr_poz) > 0) {
                t.net += l.wartosc_p;
                t.vat += l.kw_podatku;
            }
        t.net = E(t.net);
        t.vat = E(t.vat);
        return t;
    }
    std::map<std::string, double> sums;
    for (const Line& l : lines)
        if (val(l.nr_poz) > 0)
            sums[l.vat_symbol] += gross ? l.wartosc_p + l.kw_podatku : l.wartosc_p;
    for (const auto& [symbol, sum] : sums) {
        const double vat = gross
                               ? E(suite::stbr(Value(symbol), memvar::log("sp_stawki")) * sum / 100)
                               : E(sum * suite::getprocptu(Value(symbol)) / 100);
        t.vat += vat;
        t.net += gross ? sum - vat : sum;
    }
    return t;
}

std::string payment_form(const std::string& letter) {
    if (letter == "G") return text::_p("goto`wka");
    if (letter == "C") return "czek";
    if (letter == "P") return "przelew";
    if (letter == "K") return "kredyt";
    return "";
}

bool is_return(int kind) {
    return kind == 3 || kind == 4;
}
bool is_issue(int kind) {
    return kind == 1 || kind == 2 || kind == 5 || kind == 8;
}

// The header copy in the journal.
// The header's net is the device's total less the VAT, but for a return with a line cut to what
// the primary document had left: the device's total is then for quantities that were not
// written, and the header is the sum of the lines written.
void header_fields(db::WorkArea& j, const PostingArgs& a, int kind, const Totals& t, double bonifik,
                   bool cut) {
    db::WorkArea& sn = posting_area("set_nagl");
    db::WorkArea& dok = posting_area("dokument");
    const auto put = [&](const char* f, const Value& v) { db::put_field(j, f, v); };
    const Value datas = db::field_value(sn, "datas");
    const double own = kind == 10 ? a.nNrDokZam : val(db::field_text(sn, "numer"));
    const int numer_width = static_cast<int>(db::field_text(j, "numer").size());
    put("przeds", Value(suite::przeds()));
    put("zaklad", Value(suite::zaklad()));
    put("dokument", db::field_value(sn, "dokument"));
    put("numer", Value(padl(alltrim(str(own, 10)), numer_width)));
    put("nr_dowodu", Value(a.cNrSzabl));
    put("data_dok", datas);
    put("data_dost", datas);
    put("data_kontr", datas);
    put("data_zakld", datas);
    put("odnosnik", Value(a.cOdn));
    put("aktualny", Value(true));
    put("czy_nic", Value(kind == 10));
    put("waluta", Value("PLN"));
    put("forma_plat", Value(payment_form(db::field_text(sn, "platnosc"))));
    put("kol_ks", Value(7));
    put("eksport", Value(false));
    put("rodzaj_fa", db::field_value(dok, "rodz_fa"));
    put("o_p_vat", Value(memvar::log("p_vat") ? "1" : "0"));
    put("czy_zaop", Value("N"));
    put("od_brutta", Value(kind == 8));
    if (kind != 10) {
        put("data_wpl", datas);
        put("data_wst", datas);
    }
    put("data_plat", db::field_value(sn, "termin"));
    // No dates are offered to the proposal (a device document has no delivery date of its
    // own): the document date stands unless the proposal gives one.
    Date obow = suite::dajdatobow("s", static_cast<int>(memvar::num("p_obowiaz", 1)),
                                  Value::array({}), nullptr);
    put("data_obow", obow.empty() ? datas : Value(obow));
    put("kontrahent", db::field_value(sn, "kontrahent"));
    put("skrot", db::field_value(sn, "skrkontr"));
    put("nr_obcego", Value(padl(alltrim(a.cOdnPierw), 15)));
    put("czas", Value(time_hhmmss()));
    put("operator", memvar::value("pikoperator"));
    if (!alltrim(a.cUwagiKs).empty()) put("uwagi_ks", Value(alltrim(a.cUwagiKs)));
    const double sign = is_return(kind) ? -1 : 1;
    if (is_return(kind)) {
        put("uwagi", Value("zwrotu od odbiorcy"));
        put("data_potw", db::field_value(j, "data_obow"));
        put("stat_dok", Value(" 1"));
    }
    put("bonifik_n", Value(sign * bonifik));
    put("kw_podatku", Value(sign * t.vat));
    put("wartosc", Value(kind == 8 ? t.net
                         : cut     ? sign * t.net
                                   : db::field_num(sn, "suma") - sign * t.vat));
}

void line_fields(db::WorkArea& j, const Line& l, const PostingArgs& a, const Value& datas) {
    const auto put = [&](const char* f, const Value& v) { db::put_field(j, f, v); };
    put("data_dok", datas);
    put("przeds", Value(suite::przeds()));
    put("zaklad", Value(suite::zaklad()));
    put("odnosnik", Value(a.cOdn));
    put("magazyn", Value(a.nMag));
    put("material", Value(l.material));
    put("ilosc", Value(l.ilosc));
    put("nr_poz", Value(l.nr_poz));
    put("nr_poz_gl", Value(l.nr_poz_gl));
    put("vat_symbol", Value(l.vat_symbol));
    put("old_vat", Value(l.vat_symbol));
    put("grupa", Value(l.grupa));
    put("cena_sp", Value(l.cena_sp));
    put("bon_proc", Value(l.bon_proc));
    put("cena_pobon", Value(l.cena_pobon));
    put("wartosc_p", Value(l.wartosc_p));
    put("kw_podatku", Value(l.kw_podatku));
    put("wart_obl", Value(l.wart_obl));
    put("bonifik_p", Value(l.bonifik_p));
    put("il_analit", Value(l.il_analit));
    put("cena", Value(l.cena, 13, 2));
}

// The plan's stock changes as journal copies of the records changed and of the lots made.
bool stock_to_journal(const Plan& plan) {
    db::WorkArea& sm = posting_area("stan_mag");
    db::AreaGuard g(sm.number());
    // Each record changed gets a copy of its own, named by its record number: two lots of one
    // price (which a copy found by its goods, warehouse and price would take for one) stay two.
    for (const auto& [recno, q] : plan.change) {
        if (q == 0) continue;
        sm.go_to(recno);
        if (!stock::rek2tran("STAN_MAG", stock::kOpAppend)) return false;
        db::WorkArea& j = posting_area("TRANMAG");
        const int n = sm.table().field_count();
        for (int i = 0; i < n; ++i) j.put(i, sm.get(i));
        db::put_field(j, "TRANOPER", Value(stock::kOpChange));
        db::put_field(j, "TRANRECNO", Value(static_cast<double>(recno)));
        db::put_field(j, "ilosc", Value(db::field_num(sm, "ilosc") + q));
    }
    for (const NewLot& l : plan.lots) {
        sm.go_to(l.card);
        if (!stock::towappetran(l.mat, l.cena, l.mag, false)) return false;
        db::put_field(posting_area("TRANMAG"), "ilosc", Value(l.ilosc));
    }
    return true;
}

// The stock an existing document of the same kind moved, given back in the plan: the document
// the operator replaces goes in the same journal's reckoning as its replacement (it is deleted
// afterwards without a stock change of its own), so the new document's checks see the stock
// without it and the stock is never given back twice.
void give_back_replaced(Plan& plan, const std::string& odn, int kind) {
    if (odn.empty() || kind == 10) return;
    db::WorkArea& n = posting_area("naglowek");
    {
        db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
        n.set_order(3);
        if (!n.seek(Value(suite::branch_key() + odn)) ||
            db::field_value(n, "czy_nic").as_log(false))
            return;
    }
    const double sign = is_return(kind) ? -1 : 1;
    db::WorkArea& sm = posting_area("stan_mag");
    const std::vector<PrimaryLine> stored = lines_of(suite::branch_key() + odn);
    // The shares of each main line (its own first, then its sub-lines in their order); a share
    // under no main line stands alone.
    std::vector<std::vector<size_t>> of_line;
    std::vector<bool> placed(stored.size(), false);
    for (size_t m = 0; m < stored.size(); ++m) {
        if (val(stored[m].nr_poz) <= 0) continue;
        of_line.emplace_back();
        for (size_t i = 0; i < stored.size(); ++i) {
            const PrimaryLine& s = stored[i];
            if (placed[i] || s.il_analit == 0 || s.material != stored[m].material ||
                s.magazyn != stored[m].magazyn ||
                (i != m && (val(s.nr_poz) > 0 || s.nr_poz_gl != stored[m].nr_poz)))
                continue;
            placed[i] = true;
            if (i == m)
                of_line.back().insert(of_line.back().begin(), i);
            else
                of_line.back().push_back(i);
        }
    }
    for (size_t i = 0; i < stored.size(); ++i)
        if (!placed[i] && stored[i].il_analit != 0) of_line.push_back({i});
    for (const std::vector<size_t>& line : of_line) {
        std::vector<stock::LotShare> shares;
        for (size_t i : line)
            shares.push_back({stored[i].material, stored[i].magazyn, stored[i].cena});
        const std::vector<uint32_t> lots = stock::lots_of_line(
            shares, is_return(kind) ? stock::LineShares::kReturned : stock::LineShares::kIssued);
        for (size_t k = 0; k < line.size(); ++k) {
            const PrimaryLine& l = stored[line[k]];
            const uint32_t card = find_card(sm, l.material, l.magazyn);
            if (card)
                add_to_lot(plan, l.material, l.magazyn, l.cena, sign * l.il_analit, card, lots[k]);
        }
    }
}

std::function<void(std::string_view)>& point_hook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}

}  // namespace

void posting_point(std::string_view p) {
    if (point_hook()) point_hook()(p);
}
void set_posting_point_hook(std::function<void(std::string_view)> hook) {
    point_hook() = std::move(hook);
}

bool pos_do_np(const PostingArgs& a, int& nBlad, PendingPosting& pending) {
    nBlad = 0;
    db::AreaGuard selected(db::areas().current_area());
    db::WorkArea& sn = posting_area("set_nagl");
    db::WorkArea& sp = posting_area("set_poz");
    db::WorkArea& sm = posting_area("stan_mag");
    const int kind = static_cast<int>(db::field_num(sn, "rodz_dok"));
    const std::string dokument = db::field_text(sn, "dokument");
    const std::string numer = db::field_text(sn, "numer");
    const Value datas = db::field_value(sn, "datas");
    const bool gross = kind == 8;

    // Every line checked and its stock worked out; nothing is written yet.
    std::vector<Line> lines;
    Plan plan;
    int counter = 0;
    double bonifik = 0;
    bool cut = false;  // a return line cut to what the primary document has left
    {
        db::KeepArea keep_sm(&sm, db::KeepArea::kOrderRecord);
        sm.set_order(4);
        give_back_replaced(plan, a.replaced, kind);
        const std::vector<PrimaryLine> earlier = is_return(kind)
                                                     ? earlier_return_lines(a.cOdnPierw, a.replaced)
                                                     : std::vector<PrimaryLine>();
        sp.set_order(1);
        for (bool f = sp.seek(Value(dokument + numer)); f && !sp.eof(); sp.skip(1)) {
            if (db::field_text(sp, "fa") != numer || db::field_text(sp, "dokument") != dokument)
                break;
            const std::string mat = mat13(db::field_text(sp, "kod"));
            double q = db::field_num(sp, "ile");
            if (!find_card(sm, mat, a.nMag)) {
                line_error(1);
                nBlad = 10;
                return false;
            }
            const std::string vat_symbol = db::field_text(sm, "vat_symbol");
            const std::string grupa = db::field_text(sm, "grupa");
            if (is_issue(kind) && !set_ok_ilosc(plan, mat, a.nMag, q)) {
                nBlad = 10;
                return false;
            }
            Returned before;
            if (is_return(kind)) {
                before = returned_before(mat, a.nMag, earlier, lines);
                const double asked = -q;
                if (!daj_stara_ilosc(a.cOdnPierw, mat, a.nMag, q, before, q) ||
                    !set_ok_zwrot(mat, a.nMag, q, a.cOdnPierw, before)) {
                    nBlad = 10;
                    return false;
                }
                if (q != asked) cut = true;
            }
            Line l;
            l.material = mat;
            l.ilosc = q;
            l.nr_poz = str(++counter, 5);
            l.nr_poz_gl = l.nr_poz;
            l.vat_symbol = vat_symbol;
            l.grupa = grupa;
            l.bon_proc = db::field_num(sp, "rabat");
            line_values(l, db::field_num(sp, "cena"), gross);
            bonifik += l.bonifik_p;
            lines.push_back(l);
            const size_t main = lines.size() - 1;
            if (is_issue(kind) && !set_dop_analit(plan, lines, main, a.nMag)) {
                nBlad = 10;
                return false;
            }
            if (is_return(kind) && !set_dop_zwrot(plan, lines, main, a.nMag, a.cOdnPierw, before)) {
                nBlad = 10;
                return false;
            }
            db::put_field(sp, "blad", Value(0));
            db::put_field(sp, "brak", Value(0));
            sp.table().flush_record();
        }
    }
    const Totals totals = vat_totals(lines, gross, per_rate(dokument));

    // The whole document into the journal, marked complete and replayed.
    db::WorkArea& nag = posting_area("naglowek");
    db::areas().select_area(nag.number());
    if (!stock::old_trans(memvar::value("p_przds"), Value(false))) {
        nBlad = 8;
        return false;
    }
    // The document is noted before its journal's first write until its commit (once a journal
    // this station left is settled, its note read), so that a station dying meanwhile is named
    // to the one that clears its journal and to its own next start. Nothing is posted after
    // the replay: the note goes before the commit.
    const suite::PostingsEnd noted;
    suite::begin_save(a.cOdn, alltrim(dokument) + " " + alltrim(a.cNrSzabl),
                      {dokument, a.cNrSzabl, ""});
    if (!stock::zaloz_trans(Value(false))) {
        nBlad = 8;
        return false;
    }
    struct DropJournal {
        bool armed = true;
        ~DropJournal() {
            if (armed) stock::del_trans();
        }
    } drop;
    bool juz_jest = false;
    if (!stock::nagl2tran(stock::kOpAppend, a.cOdn, juz_jest)) {
        nBlad = 8;
        return false;
    }
    header_fields(posting_area("TRANNAGL"), a, kind, totals, bonifik, cut);
    for (const Line& l : lines) {
        db::AreaGuard g(posting_area("pozycje").number());
        if (!stock::rek2tran("POZYCJE", stock::kOpAppend)) {
            nBlad = 10;
            return false;
        }
        line_fields(posting_area("TRANPOZ"), l, a, datas);
    }
    if (kind != 10 && !stock_to_journal(plan)) {
        nBlad = 10;
        return false;
    }
    posting_point("journal filled");
    if (!pending.begin(a, dokument, numer)) {
        nBlad = 8;
        return false;
    }
    suite::end_postings();
    stock::reserve_new_records();
    if (!stock::zazn_wyk(stock::kStageComplete)) {
        pending.abandon();
        nBlad = 8;
        return false;
    }
    drop.armed = false;
    if (!stock::wpisz_trans(memvar::value("p_przds"), Value(false))) {
        // The journal stays complete: its recovery writes the document, and the record of
        // the posting then marks the device document posted.
        stock::replay_interrupted_note();
        nBlad = 8;
        return false;
    }
    posting_point("replayed");
    return true;
}

}  // namespace devices::vansales
