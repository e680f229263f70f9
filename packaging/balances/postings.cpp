// Packaging balances posted from documents: each packaging a save moves is added to the
// counterparty's balance row through the KNT_OPAK journal (knt_journal.h), so the balances
// change when the document is written and not at all when the save is given up. A new document
// also keeps a copy of the counterparty's balance rows as they stood before it (the document
// balance rows its printout starts from), and the save ends by turning balances that fell to
// zero into deletions. Balances are kept only with sp_kntopak on and price history (sp_ceny
// false); otherwise every posting is a no-op that succeeds.
#include <string>
#include <vector>

#include "documents/prices_conversions.h"
#include "packaging/balances/knt_journal.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/kept_area.h"
#include "platform/db/workarea.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "stock/records/records.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;

namespace {

// Order 2 goes by counterparty and then odnosnik, order 3 by odnosnik straight after the branch.
// Both begin with transakcja, which keeps the journal rows apart from the committed ones.
constexpr int kOrderCounterparty = 2;
constexpr int kOrderDocument = 3;
// A blank odnosnik marks the running balance; a row copied for a document carries the reference of
// that document instead.
const std::string kBlankRef(6, ' ');

// A logical flag takes the place of sp_kntopak, and any other value leaves the decision to it. In
// both cases sp_ceny true stops the posting, even with the flag true.
bool posting_on(const Value& flag) {
    const bool on = flag.is_log() ? flag.log() : platform::memvar::log("sp_kntopak");
    return on && !platform::memvar::log("sp_ceny");
}

std::string branch() {
    return platform::memvar::text("p_zkld");
}

std::string blank_name(db::WorkArea& w) {
    return std::string(static_cast<size_t>(db::field_width(w, "transakcja")), ' ');
}

}  // namespace

// Turns a net price into a gross one with the help of the stock card. The card is sought at price
// 0 under price history and at nCena otherwise; without STAN_MAG open the conversion goes on as
// for a card not found.
double packaging_gross(const std::string& cMat, int nMag, double nCena, double net,
                       const Value& vat_symbol) {
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return documents::gross_of_net(net, vat_symbol, false);
    db::KeepArea keep(s, db::KeepArea::kOrderRecord);
    s->set_order(stock::kOrderGoodsPriceWh);
    const bool found =
        s->seek(Value(stock::card_key(cMat, stock::price_history() ? 0 : nCena, nMag)));
    // Called while keep is still alive, so the card found is current during the conversion and the
    // caller's order and record return afterwards.
    return documents::gross_of_net(net, vat_symbol, found);
}

// Adds nIle to one balance, which is identified by counterparty, packaging, warehouse and both
// prices. With postings off it returns true, so false means that the journal failed and the save
// should not go on.
bool opak2kontr(const std::string& cKontr, const std::string& cMat, int nMag, double nCena,
                double nIle, double nCenaBr, const Value& lRozliczac) {
    DeletedRowsHidden hidden;
    if (!posting_on(lRozliczac)) return true;
    db::SavedAreas saved;
    saved.save("KNT_OPAK", kOrderCounterparty);
    // The key leaves out transakcja, because t_dbseek supplies that part itself. Prices take part
    // with 2 decimals, so another sale price means another balance row.
    const std::string key = platform::text::_pl(
        branch() + platform::padr(cKontr, 6) + kBlankRef + platform::padr(cMat, 13) +
        platform::str(nMag, 3) + platform::str(nCena, 13, 2) + platform::str(nCenaBr, 13, 2));
    // A row is appended when neither a committed nor a pending one exists. After either call the
    // right row is current for t_replace, and a second posting of the same key in one save finds
    // the first.
    if (!t_dbseek(key) && !t_appe_blan()) return false;
    // ILOSC alone is added, the rest is replaced: a balance of 10 with nIle -4 becomes 6, and a
    // new row starts from nothing. The other fields are needed for a new row and repeat the key of
    // a found one.
    return t_replace({{"ZAKLAD", Value(branch())},
                      {"KONTRAHENT", Value(cKontr)},
                      {"OPAKOWANIE", Value(cMat)},
                      {"MAGAZYN", Value(static_cast<double>(nMag))},
                      {"CENA", Value(nCena)},
                      {"ILOSC", Value(nIle), '+'},
                      {"CENA_SP", Value(nCenaBr)}});
}

std::vector<HeldBalance> knt_held(const std::string& cKontr, const std::string& cMat, int nMag,
                                  const Value& lRozliczac) {
    DeletedRowsHidden hidden;
    std::vector<HeldBalance> out;
    if (!posting_on(lRozliczac)) return out;
    db::SavedAreas saved;
    saved.save("KNT_OPAK", kOrderCounterparty);
    db::WorkArea& w = knt_opak("OPAK2KONTR");
    const std::string blank = blank_name(w);
    const std::string kontr = platform::padr(cKontr, 6);
    const std::string code = platform::padr(cMat, 13);
    // The prices are left out of the key, so the seek stops at the first price pair and the loop
    // walks through the others.
    if (!w.seek(Value(blank + platform::text::_pl(branch() + kontr + kBlankRef + code +
                                                  platform::str(nMag, 3)))))
        return out;
    for (; !w.eof() && db::field_text(w, "transakcja") == blank &&
           db::field_text(w, "zaklad") == branch() && db::field_text(w, "kontrahent") == kontr &&
           db::field_text(w, "odnosnik") == kBlankRef && db::field_text(w, "opakowanie") == code &&
           db::field_num(w, "magazyn") == nMag;
         w.skip(1)) {
        // Reading through the journal may move the cursor and change the order, so both are set
        // back before the skip; otherwise the walk could go on from a journal row.
        const uint32_t row = w.recno();
        const Value image = t_read_rekord();
        w.set_order(kOrderCounterparty);
        w.go_to(row);
        HeldBalance b;
        for (const Value& item : image.arr()) {
            if (!item.is_array() || item.arr().size() < 2 || !item.arr()[0].is_char()) continue;
            const std::string name = platform::upper_ascii(item.arr()[0].str());
            if (name == "CENA") b.cena = item.arr()[1].as_num();
            if (name == "CENA_SP") b.cena_sp = item.arr()[1].as_num();
            if (name == "ILOSC") b.ilosc = item.arr()[1].as_num();
        }
        // An empty image is a failed read and is left out, as it would otherwise pass for a
        // balance of zero.
        if (!image.arr().empty()) out.push_back(b);
    }
    return out;
}

bool opak2kontr(const std::string& cKontr, const std::string& cMat, int nMag, double nCena,
                double nIle, double nCenaBr, bool lKntOpak) {
    // Wrapped in a Value the flag is logical, so false here switches posting off whatever
    // sp_kntopak says.
    return opak2kontr(cKontr, cMat, nMag, nCena, nIle, nCenaBr, Value(lKntOpak));
}

// Copies each balance row of the counterparty into a new journal row carrying the document's
// reference. The image includes what this save has already posted, so the copy has to be made
// before the document's own postings if it is to show the state before them.
bool opak2dok(const std::string& cKontr, const std::string& cOdn, bool lKntOpak) {
    DeletedRowsHidden hidden;
    if (!posting_on(Value(lKntOpak))) return true;
    bool result = true;
    db::SavedAreas saved;
    saved.save("KNT_OPAK", kOrderCounterparty);
    db::WorkArea& w = knt_opak("OPAK2DOK");
    const std::string blank = blank_name(w);
    const std::string kontr = platform::padr(cKontr, 6);
    if (w.seek(Value(blank + platform::text::_pl(branch() + kontr + kBlankRef)))) {
        while (!w.eof() && db::field_text(w, "odnosnik") == kBlankRef &&
               db::field_text(w, "kontrahent") == kontr &&
               db::field_text(w, "zaklad") == branch() &&
               db::field_text(w, "transakcja") == blank) {
            const uint32_t row = w.recno();
            Value image = t_read_rekord();
            if (image.arr().empty() || !t_appe_blan()) {
                result = false;
                break;
            }
            if (!t_write_rekord(image)) {
                result = false;
                break;
            }
            // The image came from a balance row and brought its blank odnosnik along, so the
            // reference is written after it. Without this the copy would become a second balance
            // row under the same key.
            db::put_field(w, "odnosnik", Value(cOdn));
            w.table().flush_record();
            w.set_order(kOrderCounterparty);
            // The append left the cursor on the copy, so the walk returns to its source row before
            // it steps on. The copies carry the process name in transakcja and are not met by the
            // loop.
            w.go_to(row);
            w.skip(1);
        }
    }
    return result;
}

// Replaces the rows copied for the document under cOld with copies for cKontr. The saved areas are
// restored before opak2dok starts, as it saves and sets its own.
bool opak2dok_again(const std::string& cOld, const std::string& cKontr, const std::string& cOdn,
                    bool lKntOpak) {
    DeletedRowsHidden hidden;
    if (!posting_on(Value(lKntOpak))) return true;
    {
        db::SavedAreas saved;
        saved.save("KNT_OPAK", kOrderCounterparty);
        db::WorkArea& w = knt_opak("OPAK2DOK");
        const std::string blank = blank_name(w);
        const std::string old = platform::padr(cOld, 6), ref = platform::padr(cOdn, 6);
        // Record numbers are collected first and deleted afterwards, because t_delete works
        // through the journal and could disturb a walk in progress.
        std::vector<uint32_t> rows;
        if (w.seek(Value(blank + platform::text::_pl(branch() + old + ref))))
            for (; !w.eof() && db::field_text(w, "odnosnik") == ref &&
                   db::field_text(w, "kontrahent") == old &&
                   db::field_text(w, "zaklad") == branch() &&
                   db::field_text(w, "transakcja") == blank;
                 w.skip(1))
                rows.push_back(w.recno());
        for (uint32_t r : rows) {
            w.go_to(r);
            if (!t_delete()) return false;
        }
    }
    return opak2dok(cKontr, cOdn, lKntOpak);
}

// Walks this process's journal rows and turns those left with quantity 0 into deletions. No order
// is set here, so the current one must begin with transakcja for the seek by process name to work.
bool delopak0(const std::string&) {
    DeletedRowsHidden hidden;
    db::WorkArea& w = knt_opak("DELOPAK0");
    db::AreaGuard g(w.number());
    const std::string name = process_name();
    if (!w.seek(Value(name))) return true;
    // With the process name "_WRK0A1" the tag is "0A1" and the mark "D0A1".
    const std::string dead = "D" + process_tag();
    while (!w.eof() && db::field_text(w, "transakcja") == name) {
        const std::string op = db::field_text(w, "operacja");
        const char letter = op.empty() ? ' ' : op[0];
        if ((letter == 'N' || letter == 'E') && db::field_num(w, "ilosc") == 0) {
            // A changed row (E) has a committed row behind it, whose number is kept as text in
            // rekord; that row gets the mark as well, or the old balance would survive. A new row
            // (N) has none and is marked alone.
            if (letter == 'E') {
                const uint32_t row = w.recno();
                const double target = platform::val(db::field_text(w, "rekord"));
                if (target > 0) {
                    w.go_to(static_cast<uint32_t>(target));
                    db::put_field(w, "operacja", Value(dead));
                    w.table().flush_record();
                    // Back to the journal row, so that the skip below goes on among the rows of
                    // this process.
                    w.go_to(row);
                }
            }
            db::put_field(w, "operacja", Value(dead));
            w.table().flush_record();
        }
        w.skip(1);
    }
    return true;
}

// Sums the document's committed rows at the sale price with the sign turned: 4 pieces at 2.50 and
// -1 at 1.25 give -10.00 + 1.25 = -8.75. Each row is rounded before it is added. The reference is
// compared as given, so it must come in the full width of odnosnik.
double opak_saldo(const std::string& cOdnosnik) {
    DeletedRowsHidden hidden;
    if (!db::areas().find("knt_opak")) return 0;
    db::SavedAreas saved;
    saved.save("KNT_OPAK", kOrderDocument);
    db::WorkArea& w = knt_opak("OPAK_SALDO");
    const std::string blank = blank_name(w);
    double sum = 0;
    if (w.seek(Value(blank + platform::text::_pl(branch() + cOdnosnik))))
        for (; !w.eof() && db::field_text(w, "odnosnik") == cOdnosnik &&
               db::field_text(w, "zaklad") == branch() && db::field_text(w, "transakcja") == blank;
             w.skip(1))
            sum -= platform::e_round(db::field_num(w, "ilosc") * db::field_num(w, "cena_sp"), 2);
    return sum;
}

// True when at least one committed row carries the reference; pending journal rows do not count.
bool dok_rozl_op(const std::string& codnosnik) {
    DeletedRowsHidden hidden;
    db::SavedAreas saved;
    saved.save("KNT_OPAK", kOrderDocument);
    db::WorkArea& w = knt_opak("DOK_ROZL_OP");
    return w.seek(Value(blank_name(w) + platform::text::_pl(branch() + codnosnik)));
}

// Deletes, through the journal, the rows copied for the document whose header is current in
// NAGLOWEK. The running balances have a blank odnosnik and stay as they are; delkntopo posts to
// those.
bool delkntopd(bool) {
    DeletedRowsHidden hidden;
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n || !posting_on(Value())) return true;
    const std::string kontr = db::field_text(*n, "kontrahent");
    const std::string odn = db::field_text(*n, "odnosnik");
    db::SavedAreas saved;
    saved.save("KNT_OPAK", kOrderCounterparty);
    db::WorkArea& w = knt_opak("DELKNTOPD");
    const std::string blank = blank_name(w);
    // Collected before the first deletion, as in opak2dok_again.
    std::vector<uint32_t> rows;
    if (w.seek(Value(blank + platform::text::_pl(branch() + kontr + odn))))
        for (; !w.eof() && db::field_text(w, "odnosnik") == odn &&
               db::field_text(w, "kontrahent") == kontr &&
               db::field_text(w, "zaklad") == branch() && db::field_text(w, "transakcja") == blank;
             w.skip(1))
            rows.push_back(w.recno());
    for (uint32_t r : rows) {
        w.go_to(r);
        t_delete();
    }
    return true;
}

// Posts the current item of POZYCJE to the balance of the header's counterparty. The quantity is
// added with the sign the caller gives it, and an item outside group "o" is passed over as a
// success.
bool delkntopo(bool, double ilosc) {
    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* p = db::areas().find("pozycje");
    if (!n || !p || db::field_text(*p, "grupa") != "o") return true;
    double gross = db::field_num(*p, "cena_sp");
    // The balance is kept at gross sale prices, so a document not counted from gross has its price
    // converted first; otherwise the key would miss the row.
    if (!db::field_value(*n, "od_brutta").as_log())
        gross = packaging_gross(
            db::field_text(*p, "material"), static_cast<int>(db::field_num(*p, "magazyn")),
            db::field_num(*p, "cena"), gross, db::field_value(*p, "vat_symbol"));
    // The purchase price is rounded to 2 decimals and the empty Value leaves the decision on
    // posting to sp_kntopak.
    return opak2kontr(db::field_text(*n, "kontrahent"), db::field_text(*p, "material"),
                      static_cast<int>(db::field_num(*p, "magazyn")),
                      platform::e_round(db::field_num(*p, "cena"), 2), ilosc, gross, Value());
}

}  // namespace packaging
