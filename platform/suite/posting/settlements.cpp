// Settlements (ROZRACH), payments (PLATNOSC) and cash (KASA_OBR). A settlement is one entry per
// side, kind, number and customer with its own reference rozr_odn, the key of its payments; a
// payment lowers the entry's amount still to pay. What each document put into an entry (its
// share) is kept in the program's own ROZR_DOK, so that the one settlement rule of documents
// (the sales and warehouse saves, the statement's settlement run, the deletion and the start
// finishing a dead station's deletion) takes off exactly what the document posted, wherever it
// stands. Every write holds the file locks of the tables it writes and goes under one
// PostingUndo.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/core/file_io.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/order_hooks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/amounts.h"
#include "platform/suite/current.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/posting/ledger_write.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/suite/schema.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"

namespace platform::suite {
namespace {

std::string settlement_key(std::string_view kier, std::string_view dok, std::string_view nr,
                           std::string_view kontr) {
    return branch_key() + padr(kier, 1) + padr(dok, 3) + padr(nr, 50) + padr(kontr, 6);
}

// The next settlement reference of the branch (one above the greatest), ten characters. The
// caller holds the table's file lock, so no other station takes the same one.
std::string next_settlement_ref(db::WorkArea& w) {
    const std::string prefix = branch_key();
    const uint32_t rec = w.recno();
    const int order = w.order_number();
    double best = 0;
    if (const int by_ref = order_keyed(w, "przeds + zaklad + rozr_odn")) {
        w.set_order(by_ref);
        // References are right-aligned numbers, so the last key of the branch is the greatest.
        if (w.seek(Value(prefix), false, true))
            best = val(db::record_field(w, "rozr_odn").as_str());
    } else {
        w.set_order(0);
        for (w.go_top(); !w.eof(); w.skip(1))
            if (db::record_field(w, "przeds").as_str() + db::record_field(w, "zaklad").as_str() ==
                prefix)
                best = std::max(best, val(db::record_field(w, "rozr_odn").as_str()));
    }
    w.set_order(order);
    w.go_to(rec);
    return str(best + 1, 10, 0);
}

void new_entry(db::WorkArea& w, PostingUndo& undo, const Settlement& s);

// The end of a settlement write: its point, the caller's marks under its undo, the commit.
void settlement_written(PostingUndo& undo, std::string_view point,
                        const std::function<void(PostingUndo&)>& marks) {
    posting_point(point);
    if (marks) marks(undo);
    undo.commit();
}

// A settlement write given up (its undo took it back): said with its reason.
void not_recorded(const std::exception& ex) {
    tk::kom3(Value::array({Value("Nie zapisano rozrachunku !"), Value(tk::failure_text(ex))}), 0, 0,
             3);
}

// Cash, or no form named (a posting to cash sends none).
bool cash_form(std::string_view forma) {
    const std::string f = lower_ascii(alltrim(forma));
    return f.empty() || f.rfind("got", 0) == 0;
}

// One cash-module record, appended under the posting's undo.
void cash_record(db::WorkArea& k, const Payment& p, PostingUndo& undo) {
    db::NewRecord n(k.table());
    put_branch(n);
    n.put("kontrahent", Value(p.kontrahent));
    n.put("data_dok", Value(p.data_zapl.empty() ? p.data_dok : p.data_zapl));
    n.put("dokument", Value(p.dokument));
    n.put("nr_dowodu", Value(p.nr_dowodu));
    n.put("kwota", Value(p.oper_kier == "z" ? -p.kwota : p.kwota, 15, 2));
    append_under(k, undo, n);
    k.table().flush_record();
    posting_point("cash:record");
}

// An entry written as given (no document it belongs to, or a cancelling entry of the
// statement's callers by name).
bool plain_entry(const Settlement& s, int* sposob) {
    if (sposob) *sposob = 0;
    LedgerLock lock("rozrach", 1);
    db::WorkArea* w = lock.table();
    if (!w) return false;
    auto num = [w](const char* f) { return db::record_field(*w, f).as_num(); };
    auto put_num = [w](const char* f, double v) {
        db::put_field(*w, f, Value(e_round(v, 2), 15, 2));
    };
    const bool entry_vat = db::has_field(*w, "kw_podatku");
    const std::string reference = padl(alltrim(s.odnosnik), 6);
    try {
        PostingUndo undo;
        const bool joined =
            w->seek(Value(settlement_key(s.oper_kier, s.dokument, s.nr_dowodu, s.kontrahent)));
        if (!joined && !s.nowy) return false;  // nothing to cancel
        if (joined) {
            undo.before_change(*w);
            const double wartosc = num("wartosc"), do_zaplaty = num("do_zaplaty");
            const double vat_due = num("kw_pod_doz");
            // The entry's VAT; a table without the field counts nothing of it as paid.
            const double vat = entry_vat ? num("kw_podatku") : vat_due;
            const bool own = !alltrim(s.odnosnik).empty() &&
                             db::record_field(*w, "vat_odn").as_str() == reference;
            if (!s.nowy && own) {
                // The document's own entry: all it posted is taken off (the amount passed may
                // be in another currency than the entry's), the payments stay.
                put_num("wartosc", 0);
                put_num("do_zaplaty", do_zaplaty - wartosc);
                put_num("kw_pod_doz", vat_due - vat);
                if (entry_vat) put_num("kw_podatku", 0);
            } else if (!s.nowy) {
                put_num("wartosc", wartosc + s.wartosc);
                put_num("do_zaplaty", do_zaplaty + s.wartosc);
                put_num("kw_pod_doz", vat_due - s.kw_vat);
                if (entry_vat) put_num("kw_podatku", vat - s.kw_vat);
            } else if (own) {
                // The document's own entry: its amounts are replaced, the payments stay.
                put_num("wartosc", s.wartosc);
                put_num("do_zaplaty", s.wartosc - (wartosc - do_zaplaty));
                put_num("kw_pod_doz", s.kw_vat - (vat - vat_due));
                if (entry_vat) put_num("kw_podatku", s.kw_vat);
            } else {
                put_num("wartosc", wartosc + s.wartosc);
                put_num("do_zaplaty", do_zaplaty + s.wartosc);
                put_num("kw_pod_doz", vat_due + s.kw_vat);
                if (entry_vat) put_num("kw_podatku", vat + s.kw_vat);
            }
        } else {
            new_entry(*w, undo, s);
        }
        w->table().flush_record();
        settlement_written(undo, "settlement:record", s.marks);
        if (sposob) *sposob = joined ? 1 : 0;
    } catch (const std::exception& ex) {
        not_recorded(ex);
        return false;
    }
    return true;
}

}  // namespace

namespace {

// The program's record of what each document posted to settlements (see schemas_ledgers):
// which entry (rozr_odn) holds its amount and VAT. The suite's modules do not read it.
constexpr const char* kShares = "ROZR_DOK";

std::string document_ref(std::string_view odnosnik) {
    return padl(alltrim(odnosnik), 6);
}

// A table held for one settlement write: selected and file-locked unless this process holds
// its lock already (a deletion takes its tables' locks before it writes), given back on every
// exit as it was found.
class TableHeld {
  public:
    TableHeld(db::WorkArea* w, const char* name) : w_(w) {
        if (!w_) return;
        if (w_->table().file_locked()) {
            ok_ = true;
            return;
        }
        db::AreaGuard g(w_->number());
        ok_ = locked_ = db::_file_lock();
        if (!ok_) not_posted("Baza " + std::string(name) + " zaje`ta przez inne stanowisko !");
    }
    ~TableHeld() {
        if (!locked_) return;
        db::AreaGuard g(w_->number());
        db::_db_unlock(0);
    }
    TableHeld(const TableHeld&) = delete;
    TableHeld& operator=(const TableHeld&) = delete;
    bool ok() const { return ok_; }

  private:
    db::WorkArea* w_;
    bool ok_ = false, locked_ = false;
};

// The shares table for one settlement write or look: the caller's when open, else opened for it
// (and closed again); made first when the folder has none and `create` (the caller holds the
// settlements table's lock, so no other station makes it at the same time: it is built aside
// and moved under its name, index first, so that a loss leaves it whole or not there).
class SharesOpen {
  public:
    explicit SharesOpen(bool create) : selected_(db::areas().current_area()) {
        w_ = db::areas().find("rozr_dok");
        if (!w_) {
            const std::string folder = db::table_folder(kShares);
            if (db::find_file_nocase(folder, "ROZR_DOK.dbf").empty()) {
                if (!create || !make(folder)) {
                    db::areas().select_area(selected_);
                    return;
                }
            }
            opened_ = db::_open_set(kShares, "S");
            w_ = opened_ ? db::areas().find("rozr_dok") : nullptr;
        }
        db::areas().select_area(selected_);
    }
    ~SharesOpen() {
        if (opened_) db::_close_set(kShares);
        db::areas().select_area(selected_);
    }
    SharesOpen(const SharesOpen&) = delete;
    SharesOpen& operator=(const SharesOpen&) = delete;
    db::WorkArea* table() const { return w_; }

  private:
    static bool make(const std::string& folder) {
        const TableSchema* schema = find_schema(kShares);
        if (!schema) return false;
        const std::string aside = folder + "/ROZR_DOK.new";
        try {
            namespace sf = std::filesystem;
            std::error_code ec;
            sf::remove_all(aside, ec);
            if (!sf::create_directories(aside, ec)) return false;
            create_table(aside, *schema);
            // Both files forced before they take their names, the index first: a loss leaves
            // the table whole under its name, or not there.
            const std::string idx = db::find_file_nocase(aside, "ROZR_DOK.cdx");
            const std::string dbf = db::find_file_nocase(aside, "ROZR_DOK.dbf");
            if (dbf.empty() || fileio::sync_files(idx.empty() ? std::vector<std::string>{dbf}
                                                              : std::vector<std::string>{dbf, idx}))
                return false;
            if (!idx.empty() && fileio::rename_file(idx, folder + "/ROZR_DOK.cdx") != 0)
                return false;
            if (fileio::rename_file(dbf, folder + "/ROZR_DOK.dbf") != 0) return false;
            sf::remove_all(aside, ec);
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }
    db::WorkArea* w_ = nullptr;
    int selected_ = 0;
    bool opened_ = false;
};

// One posting of the document as it stands: the entry holding it (its record in ROZRACH, 0
// when the entry is gone) and the document's own amount and VAT there; the share's record in
// ROZR_DOK (0 for an entry written before shares were kept: its whole amount is the
// document's).
struct Posted {
    uint32_t entry = 0, share = 0;
    double wartosc = 0, kw_vat = 0;
};

bool live(db::WorkArea& w) {
    return !w.eof() && !w.table().deleted();
}

std::string entry_key(db::WorkArea& r) {
    return db::field_text(r, "przeds") + db::field_text(r, "zaklad") +
           db::field_text(r, "oper_kier") + db::field_text(r, "dokument") +
           db::field_text(r, "nr_dowodu") + db::field_text(r, "kontrahent");
}

double entry_vat(db::WorkArea& r) {
    return db::has_field(r, "kw_podatku") ? db::field_num(r, "kw_podatku")
                                          : db::field_num(r, "kw_pod_doz");
}

// The entry of the settlement reference, r standing on it; false when there is none.
bool seek_entry(db::WorkArea& r, const std::string& rozr_odn) {
    const int by_ref = order_keyed(r, "przeds + zaklad + rozr_odn");
    if (by_ref) {
        r.set_order(by_ref);
        return r.seek(Value(branch_key() + rozr_odn)) && live(r);
    }
    r.set_order(0);
    for (r.go_top(); !r.eof(); r.skip(1))
        if (live(r) && db::field_text(r, "przeds") + db::field_text(r, "zaklad") == branch_key() &&
            db::field_text(r, "rozr_odn") == rozr_odn)
            return true;
    return false;
}

// The share records of the document (on side kier, any side when empty), in the table's order.
std::vector<uint32_t> share_records(db::WorkArea* d, std::string_view kier,
                                    std::string_view odnosnik) {
    std::vector<uint32_t> found;
    if (!d) return found;
    db::KeepArea keep(d, db::KeepArea::kOrderRecord);
    d->set_order(1);
    const std::string key = branch_key() + document_ref(odnosnik);
    for (d->seek(Value(key), true); !d->eof(); d->skip(1)) {
        if (db::field_text(*d, "przeds") + db::field_text(*d, "zaklad") +
                db::field_text(*d, "odnosnik") !=
            key)
            break;
        if (d->table().deleted() || (!kier.empty() && db::field_text(*d, "oper_kier") != kier))
            continue;
        found.push_back(d->recno());
    }
    return found;
}

// The entries of the settlements table naming the document (vat_odn), live ones unless
// `deleted`: by the table's order of that key, or record by record in a table of an older
// layout without it.
std::vector<uint32_t> entries_naming(db::WorkArea& r, std::string_view odnosnik,
                                     bool deleted = false) {
    std::vector<uint32_t> found;
    db::KeepArea keep(&r, db::KeepArea::kOrderRecord);
    const std::string key = branch_key() + document_ref(odnosnik);
    auto naming = [&r, &key] {
        return db::field_text(r, "przeds") + db::field_text(r, "zaklad") +
                   db::field_text(r, "vat_odn") ==
               key;
    };
    if (const int by_doc = order_keyed(r, "przeds + zaklad + vat_odn")) {
        r.set_order(by_doc);
        for (r.seek(Value(key)); !r.eof() && naming(); r.skip(1))
            if (deleted || !r.table().deleted()) found.push_back(r.recno());
        return found;
    }
    r.set_order(0);
    for (r.go_top(); !r.eof(); r.skip(1))
        if ((deleted || !r.table().deleted()) && naming()) found.push_back(r.recno());
    return found;
}

// What the document posted and where it stands now: its shares, or (none kept) every entry of
// its reference on the side that holds an amount.
std::vector<Posted> posted_of(db::WorkArea& r, db::WorkArea* d, std::string_view kier,
                              std::string_view odnosnik) {
    std::vector<Posted> posted;
    db::KeepArea keep_r(&r, db::KeepArea::kOrderRecord);
    const std::vector<uint32_t> shares = share_records(d, kier, odnosnik);
    if (!shares.empty()) {
        db::KeepArea keep_d(d, db::KeepArea::kOrderRecord);
        for (uint32_t rec : shares) {
            d->go_to(rec);
            Posted p{0, rec, db::field_num(*d, "wartosc"), db::field_num(*d, "kw_podatku")};
            if (seek_entry(r, db::field_text(*d, "rozr_odn"))) p.entry = r.recno();
            posted.push_back(p);
        }
        return posted;
    }
    for (uint32_t rec : entries_naming(r, odnosnik)) {
        r.go_to(rec);
        if (!kier.empty() && db::field_text(r, "oper_kier") != kier) continue;
        if (db::field_num(r, "wartosc") == 0 && entry_vat(r) == 0) continue;
        // The shares other documents posted there since are theirs.
        Posted p{r.recno(), 0, db::field_num(r, "wartosc"), entry_vat(r)};
        if (d) {
            db::KeepArea keep_d(d, db::KeepArea::kOrderRecord);
            d->set_order(2);
            const std::string entry = branch_key() + db::field_text(r, "rozr_odn");
            for (d->seek(Value(entry));
                 !d->eof() && db::field_text(*d, "przeds") + db::field_text(*d, "zaklad") +
                                      db::field_text(*d, "rozr_odn") ==
                                  entry;
                 d->skip(1))
                if (!d->table().deleted()) {
                    p.wartosc -= db::field_num(*d, "wartosc");
                    p.kw_vat -= db::field_num(*d, "kw_podatku");
                }
        }
        if (e_round(p.wartosc, 2) == 0 && e_round(p.kw_vat, 2) == 0) continue;
        posted.push_back(p);
    }
    return posted;
}

// What is wrong with the document's shares, "" when they can be trusted: each names an entry
// that stands and holds at least the share (of the entry's sign), and the document has one
// share in an entry. ROZR_DOK is the program's own beside the suite's ROZRACH: another program
// packing or editing ROZRACH, a lost row or a cut file leaves shares no entry answers. `entry`
// gets the settlement reference the fault is in.
std::string share_fault(db::WorkArea& r, db::WorkArea* d, std::string_view kier,
                        std::string_view odnosnik, std::string& entry) {
    if (!d) return "";
    db::KeepArea keep_r(&r, db::KeepArea::kOrderRecord);
    db::KeepArea keep_d(d, db::KeepArea::kOrderRecord);
    std::vector<std::string> seen;
    for (uint32_t rec : share_records(d, kier, odnosnik)) {
        d->go_to(rec);
        entry = db::field_text(*d, "rozr_odn");
        const double share = e_round(db::field_num(*d, "wartosc"), 2);
        if (alltrim(entry).empty() || !seek_entry(r, entry)) return "brak jego rozrachunku";
        if (std::find(seen.begin(), seen.end(), entry) != seen.end())
            return "udzial` zapisany wie`cej niz` raz";
        seen.push_back(entry);
        // What the entry holds beyond the other documents' shares (a return or correction joined
        // to an invoice's entry holds a share of the other sign) is this document's at most.
        double held = db::field_num(r, "wartosc");
        {
            db::KeepArea keep(d, db::KeepArea::kOrderRecord);
            d->set_order(2);
            const std::string key = branch_key() + entry;
            for (d->seek(Value(key));
                 !d->eof() && db::field_text(*d, "przeds") + db::field_text(*d, "zaklad") +
                                      db::field_text(*d, "rozr_odn") ==
                                  key;
                 d->skip(1))
                if (!d->table().deleted() &&
                    db::field_text(*d, "odnosnik") != document_ref(odnosnik))
                    held -= db::field_num(*d, "wartosc");
        }
        held = e_round(held, 2);
        if ((share > 0 && share > held + 0.005) || (share < 0 && share < held - 0.005))
            return "rozrachunek nie zawiera kwoty udzial`u " + alltrim(str(share, 15, 2));
    }
    return "";
}

// The refusal of a settlement write whose document's shares cannot be trusted: which document
// and which entry, nothing written.
void shares_refused(std::string_view odnosnik, const std::string& entry, const std::string& why) {
    tk::kom3(Value::array({Value("Nie zapisano rozrachunku !"),
                           Value("Udzial` dokumentu (odnos`nik " + alltrim(odnosnik) +
                                 ") w rozrachunku " + alltrim(entry) + " jest bl`e`dny:"),
                           Value(why)}),
             0, 0, 3);
}

// The amounts added to the entry r stands on (negative: taken off), under the undo.
void add_to_entry(db::WorkArea& r, PostingUndo& undo, double wartosc, double vat) {
    auto num = [&r](const char* f) { return db::record_field(r, f).as_num(); };
    auto put_num = [&r](const char* f, double v) {
        db::put_field(r, f, Value(e_round(v, 2), 15, 2));
    };
    undo.before_change(r);
    put_num("wartosc", num("wartosc") + wartosc);
    put_num("do_zaplaty", num("do_zaplaty") + wartosc);
    put_num("kw_pod_doz", num("kw_pod_doz") + vat);
    if (db::has_field(r, "kw_podatku")) put_num("kw_podatku", num("kw_podatku") + vat);
    r.table().flush_record();
}

// The share record d stands on marked deleted under the undo.
void drop_share(db::WorkArea& d, PostingUndo& undo) {
    undo.before_change(d);
    d.delete_record();
    d.table().flush_record();
}

// The share record d stands on, of a document deleted with its entry kept ("Nie usuwac`
// z`adnych"), left naming no document: what the document owed there stays in the entry by the
// operator's word, and the record says how much of the entry that is, beside the shares of the
// documents that hold it or join it later. Under the undo.
void share_kept_by_deletion(db::WorkArea& d, PostingUndo& undo) {
    undo.before_change(d);
    db::put_field(d, "odnosnik", Value(std::string(6, ' ')));
    d.table().flush_record();
}

// The reference a new entry takes: the next of the settlements table, or one above the
// greatest a share names where that is greater. An entry deleted or packed away in the
// settlements gives its reference back to the table, while the shares naming it stay (what a
// deleted document left in an entry its deletion kept, a document's share of an entry another
// program removed): a new entry under that reference would take them as its own.
std::string new_entry_ref(db::WorkArea& w) {
    const std::string next = next_settlement_ref(w);
    SharesOpen shares(false);
    db::WorkArea* d = shares.table();
    if (!d) return next;
    db::KeepArea keep(d, db::KeepArea::kOrderRecord);
    d->set_order(2);
    // References are right-aligned numbers, so the last key of the branch is the greatest.
    if (!d->seek(Value(branch_key()), false, true)) return next;
    const double named = val(db::field_text(*d, "rozr_odn"));
    return named >= val(next) ? str(named + 1, 10, 0) : next;
}

// A new entry of the settlement, appended under the undo (ROZRACH then stands on it).
void new_entry(db::WorkArea& w, PostingUndo& undo, const Settlement& s) {
    const std::string ref = new_entry_ref(w);
    db::NewRecord n(w.table());
    auto new_num = [&n](const char* f, double v) { n.put(f, Value(e_round(v, 2), 15, 2)); };
    // A field of the current layout that a table of an older version may lack.
    auto new_if = [&](const char* f, const Value& v) {
        if (db::has_field(w, f)) n.put(f, v);
    };
    put_branch(n);
    n.put("oper_kier", Value(s.oper_kier));
    n.put("kontrahent", Value(s.kontrahent));
    n.put("dokument", Value(s.dokument));
    n.put("nr_dowodu", Value(s.nr_dowodu));
    n.put("data_dok", Value(s.data_dok));
    n.put("data_plat", Value(s.data_plat.empty() ? s.data_dok : s.data_plat));
    n.put("forma_plat", Value(s.forma_plat));
    new_num("wartosc", s.wartosc);
    new_num("do_zaplaty", s.wartosc);
    new_num("kw_pod_doz", s.kw_vat);
    new_if("kw_podatku", Value(e_round(s.kw_vat, 2), 15, 2));
    n.put("rozr_odn", Value(ref));
    n.put("uwagi", Value(s.uwagi));
    n.put("vat_odn", Value(document_ref(s.odnosnik)));
    new_if("waluta", Value(alltrim(s.waluta).empty() ? std::string("PLN") : s.waluta));
    new_if("dok_zewn", Value(s.dok_obcy));
    new_if("nr_zewn", Value(s.nr_obcy));
    new_if("data_wpl", Value(s.data_wpl));
    new_if("data_sprz", Value(s.data_sprz));
    append_under(w, undo, n);
}

// The reference of another document holding a share of the entry rozr_odn, "" none. A share
// naming no document (what a deleted document owed there, kept by its deletion) is no holder.
std::string other_holder(db::WorkArea& d, const std::string& rozr_odn, const std::string& ref) {
    db::KeepArea keep(&d, db::KeepArea::kOrderRecord);
    d.set_order(2);
    const std::string key = branch_key() + rozr_odn;
    for (d.seek(Value(key)); !d.eof() && db::field_text(d, "przeds") + db::field_text(d, "zaklad") +
                                                 db::field_text(d, "rozr_odn") ==
                                             key;
         d.skip(1))
        if (!d.table().deleted() && db::field_text(d, "odnosnik") != ref &&
            !alltrim(db::field_text(d, "odnosnik")).empty())
            return db::field_text(d, "odnosnik");
    return "";
}

// Whether the name on the entry r stands on is left over: the document it names holds shares,
// none of them in this entry (its share left it under a version that kept the name). An entry
// of a document posted before shares were kept is its own.
bool stale_name(db::WorkArea& d, db::WorkArea& r, const std::string& name) {
    const std::vector<uint32_t> recs = share_records(&d, db::field_text(r, "oper_kier"), name);
    if (recs.empty()) return false;
    db::KeepArea keep(&d, db::KeepArea::kOrderRecord);
    const std::string rozr_odn = db::field_text(r, "rozr_odn");
    for (uint32_t rec : recs) {
        d.go_to(rec);
        if (db::field_text(d, "rozr_odn") == rozr_odn) return false;
    }
    return true;
}

// The side, kind, number and customer of a settlement entry.
struct EntryData {
    std::string kier, dokument, nr_dowodu, kontrahent;
    std::string key() const { return settlement_key(kier, dokument, nr_dowodu, kontrahent); }
};

EntryData data_of(db::WorkArea& r) {
    return {db::field_text(r, "oper_kier"), db::field_text(r, "dokument"),
            db::field_text(r, "nr_dowodu"), db::field_text(r, "kontrahent")};
}

// The payments table for one settlement write, file-locked only once a payment is to change,
// given back as it was found after the write's undo (made before it).
class PaymentsHeld {
  public:
    PaymentsHeld() : pl_(db::areas().find("platnosc")) {}
    PaymentsHeld(const PaymentsHeld&) = delete;
    PaymentsHeld& operator=(const PaymentsHeld&) = delete;
    db::WorkArea* table() const { return pl_; }
    // The live payments on the entry rozr_odn; only those naming the document ref when given.
    std::vector<uint32_t> of(const std::string& rozr_odn, const std::string* ref) const {
        std::vector<uint32_t> recs;
        if (!pl_) return recs;
        const std::string key = branch_key() + rozr_odn;
        db::KeepArea keep(pl_, db::KeepArea::kOrderRecord);
        pl_->set_order(1);
        for (pl_->seek(Value(key));
             !pl_->eof() && db::field_text(*pl_, "przeds") + db::field_text(*pl_, "zaklad") +
                                    db::field_text(*pl_, "rozr_odn") ==
                                key;
             pl_->skip(1))
            if (!pl_->table().deleted() && (!ref || db::field_text(*pl_, "vat_odn") == *ref))
                recs.push_back(pl_->recno());
        return recs;
    }
    void hold() {
        if (lock_) return;
        lock_.emplace(pl_, "platnosc");
        keep_.emplace(pl_, db::KeepArea::kOrderRecord);
        if (!lock_->ok()) throw std::runtime_error("PLATNOSC");
    }

  private:
    db::WorkArea* pl_;
    std::optional<TableHeld> lock_;
    std::optional<db::KeepArea> keep_;
};

// The payments naming a document that go with its share from one entry to another.
struct Carried {
    std::vector<uint32_t> recs;
    double sum = 0, vat = 0;
};

// The payments naming the document ref taken off the entry r stands on, to go with its share
// (amount share, VAT share_vat) to another entry: the entry is given back what they paid and
// the VAT they carried (the share's, in the part they paid of it). Under the undo.
void payments_leave(db::WorkArea& r, PaymentsHeld& pl, PostingUndo& undo, const std::string& ref,
                    double share, double share_vat, Carried& c) {
    const std::vector<uint32_t> recs = pl.of(db::field_text(r, "rozr_odn"), &ref);
    if (recs.empty()) return;
    pl.hold();
    double sum = 0;
    for (uint32_t rec : recs) {
        pl.table()->go_to(rec);
        sum += db::field_num(*pl.table(), "kwota");
    }
    sum = e_round(sum, 2);
    const double vat = payment_vat_share(share_vat, share, 0, 0, sum);
    undo.before_change(r);
    db::put_field(r, "do_zaplaty", Value(e_round(db::field_num(r, "do_zaplaty") + sum, 2), 15, 2));
    db::put_field(r, "kw_pod_doz", Value(e_round(db::field_num(r, "kw_pod_doz") + vat, 2), 15, 2));
    r.table().flush_record();
    c.recs.insert(c.recs.end(), recs.begin(), recs.end());
    c.sum = e_round(c.sum + sum, 2);
    c.vat = e_round(c.vat + vat, 2);
}

// The payments carried made the entry r stands on's (of the data `at`), which owes less by what
// they paid. Under the undo.
void payments_arrive(db::WorkArea& r, PaymentsHeld& pl, PostingUndo& undo, const Carried& c,
                     const EntryData& at) {
    if (c.recs.empty()) return;
    const std::string rozr_odn = db::field_text(r, "rozr_odn");
    db::WorkArea& p = *pl.table();
    for (uint32_t rec : c.recs) {
        p.go_to(rec);
        undo.before_change(p);
        db::put_field(p, "rozr_odn", Value(rozr_odn));
        db::put_field(p, "oper_kier", Value(at.kier));
        db::put_field(p, "kontrahent", Value(at.kontrahent));
        db::put_field(p, "dokument", Value(at.dokument));
        db::put_field(p, "nr_dowodu", Value(at.nr_dowodu));
        p.table().flush_record();
    }
    undo.before_change(r);
    db::put_field(r, "do_zaplaty",
                  Value(e_round(db::field_num(r, "do_zaplaty") - c.sum, 2), 15, 2));
    db::put_field(r, "kw_pod_doz",
                  Value(e_round(db::field_num(r, "kw_pod_doz") - c.vat, 2), 15, 2));
    r.table().flush_record();
}

// The payments on the entry rozr_odn naming the document ref renamed to the document `to`, or
// (none) all of the entry's payments deleted. Under the undo.
void payments_pass(PaymentsHeld& pl, PostingUndo& undo, const std::string& rozr_odn,
                   const std::string& ref, const std::string* to) {
    const std::vector<uint32_t> recs = pl.of(rozr_odn, to ? &ref : nullptr);
    if (recs.empty()) return;
    pl.hold();
    db::WorkArea& p = *pl.table();
    for (uint32_t rec : recs) {
        p.go_to(rec);
        undo.before_change(p);
        if (to)
            db::put_field(p, "vat_odn", Value(*to));
        else
            p.delete_record();
        p.table().flush_record();
    }
}

// The entry r stands on, which named the document ref whose share leaves it, passed to another
// document holding a share of it (with the payments naming ref, when pass_payments: those not
// going with the share), or naming none, so that a document joining it later takes it as its
// own. Under the undo.
void name_leaves(db::WorkArea& r, db::WorkArea* d, PaymentsHeld& pl, PostingUndo& undo,
                 const std::string& ref, bool pass_payments) {
    const std::string rozr_odn = db::field_text(r, "rozr_odn");
    const std::string holder = d ? other_holder(*d, rozr_odn, ref) : std::string();
    undo.before_change(r);
    db::put_field(r, "vat_odn", Value(holder.empty() ? std::string(ref.size(), ' ') : holder));
    r.table().flush_record();
    if (pass_payments && !holder.empty()) payments_pass(pl, undo, rozr_odn, ref, &holder);
}

// The document ref joining the entry r stands on takes it as its own when it names none, or
// names a document holding no share of it (a name left by an older version). Under the undo.
void name_joins(db::WorkArea& r, db::WorkArea& d, PostingUndo& undo, const std::string& ref) {
    const std::string name = db::field_text(r, "vat_odn");
    if (!alltrim(name).empty() && (name == ref || !stale_name(d, r, name))) return;
    undo.before_change(r);
    db::put_field(r, "vat_odn", Value(ref));
    r.table().flush_record();
}

// The entry the header of the document ref says its settlement stands under, none when it
// cannot tell (no header here, not marked as passed): a purchase's under
// its supplier's document, a sale's under its own kind and number, of its customer or of its
// payer. `now`, the entry its share stands in, is the header's where the header allows it (a
// sale on its customer's or its payer's account); else a sale with a payer goes to the payer
// unless the setting sends every settlement to the customer.
std::optional<EntryData> header_entry(std::string_view ref, const EntryData& now) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n || !db::has_field(*n, "rozrach")) return std::nullopt;
    db::KeepArea keep_n(n, db::KeepArea::kOrderRecord);
    n->set_order(3);
    if (!n->seek(Value(branch_key() + document_ref(ref))) || !live(*n) ||
        !db::field_value(*n, "rozrach").as_log(false))
        return std::nullopt;
    auto text = [n](const char* f) {
        return db::has_field(*n, f) ? db::field_text(*n, f) : std::string();
    };
    // The side is the one the document was posted on: a purchase's under its supplier's.
    if (now.kier == "z")
        return EntryData{"z", text("dok_obcego"), text("nr_obcego"), text("kontrahent")};
    if (now.kier != "s") return std::nullopt;
    const EntryData own{"s", text("dokument"), text("nr_dowodu"), text("kontrahent")};
    const bool payer = val(text("platnik")) != 0;
    const EntryData at_payer{"s", own.dokument, own.nr_dowodu, text("platnik")};
    if (now.key() == own.key() || (payer && now.key() == at_payer.key())) return now;
    return payer && memvar::num("sp_kontr") != 1 ? at_payer : own;
}

// Whether the share record `share` of the document ref stays where it stands though its header
// names another entry: a share the operator kept under the document's old data ("Nie" to
// removing it). Each save appends the document's share under its data then, so every share but
// the newest is one the operator kept; the newest is the one its last save wrote, and follows
// the header.
bool kept_share(db::WorkArea& d, uint32_t share, const std::string& kier, const std::string& ref) {
    for (uint32_t rec : share_records(&d, kier, ref))
        if (rec > share) return true;
    return false;
}

// The share record of the document ref, other than `share`, in the entry rozr_odn (one the
// operator kept there under the same data as its header's now), 0 none.
uint32_t share_in_entry(db::WorkArea& d, uint32_t share, const std::string& kier,
                        const std::string& ref, const std::string& rozr_odn) {
    db::KeepArea keep_d(&d, db::KeepArea::kOrderRecord);
    for (uint32_t rec : share_records(&d, kier, ref)) {
        if (rec == share) continue;
        d.go_to(rec);
        if (db::field_text(d, "rozr_odn") == rozr_odn) return rec;
    }
    return 0;
}

// The shares other documents hold in the entries a settlement write touched (`touched`, by
// reference; the document's own when `own`), moved, amount and VAT as posted, to the entry their
// headers name where that is another, with the payments naming their documents: a save of one
// of them whose settlement step was lost (a loss of power between its journal's commit and its
// settlement's) stands under its new data from then on, whichever document sharing the entry is
// saved next. The names follow as a save's do (name_leaves, name_joins). An entry the operator
// kept stays (kept_share). Under the write's undo.
void follow_headers(db::WorkArea& r, db::WorkArea& d, PaymentsHeld& pl, PostingUndo& undo,
                    const std::vector<std::string>& touched, const std::string& ref,
                    bool own = false) {
    for (const std::string& rozr_odn : touched) {
        std::vector<uint32_t> others;
        {
            db::KeepArea keep(&d, db::KeepArea::kOrderRecord);
            d.set_order(2);
            const std::string key = branch_key() + rozr_odn;
            for (d.seek(Value(key));
                 !d.eof() && db::field_text(d, "przeds") + db::field_text(d, "zaklad") +
                                     db::field_text(d, "rozr_odn") ==
                                 key;
                 d.skip(1))
                if (!d.table().deleted() && (db::field_text(d, "odnosnik") == ref) == own)
                    others.push_back(d.recno());
        }
        for (uint32_t share : others) {
            if (!seek_entry(r, rozr_odn)) break;
            d.go_to(share);
            const std::string holder = db::field_text(d, "odnosnik");
            // What a deleted document left there by the operator's word follows no header.
            if (alltrim(holder).empty()) continue;
            // A document another living station is saving is that station's: its settlement
            // step is still to come, with the data its operator gives it.
            if (!own && posting_at_living_station(holder)) continue;
            const EntryData now = data_of(r);
            const std::optional<EntryData> want = header_entry(holder, now);
            if (!want || want->key() == now.key()) continue;
            if (kept_share(d, share, now.kier, holder)) continue;
            seek_entry(r, rozr_odn);
            d.go_to(share);
            const double w = db::field_num(d, "wartosc"), v = db::field_num(d, "kw_podatku");
            // The new entry, if one is made, is like the one the share leaves.
            Settlement s;
            s.oper_kier = want->kier;
            s.dokument = want->dokument;
            s.nr_dowodu = want->nr_dowodu;
            s.kontrahent = want->kontrahent;
            auto date = [&r](const char* f) {
                const Value x = db::has_field(r, f) ? db::field_value(r, f) : Value();
                return x.is_date() ? x.date() : Date{};
            };
            auto text = [&r](const char* f) {
                return db::has_field(r, f) ? db::field_text(r, f) : std::string();
            };
            s.data_dok = date("data_dok");
            s.data_plat = date("data_plat");
            s.data_wpl = date("data_wpl");
            s.data_sprz = date("data_sprz");
            s.forma_plat = text("forma_plat");
            s.uwagi = text("uwagi");
            s.waluta = text("waluta");
            s.dok_obcy = text("dok_zewn");
            s.nr_obcy = text("nr_zewn");
            s.wartosc = w;
            s.kw_vat = v;
            s.odnosnik = holder;
            add_to_entry(r, undo, -w, -v);
            Carried carried;
            payments_leave(r, pl, undo, holder, w, v, carried);
            if (db::field_text(r, "vat_odn") == holder) name_leaves(r, &d, pl, undo, holder, false);
            r.set_order(1);
            if (r.seek(Value(want->key())) && live(r)) {
                // A share the operator kept there is taken up by the one arriving, as a save
                // of the document back under that data takes it up: the entry holds the
                // document's amount once.
                if (const uint32_t old =
                        share_in_entry(d, share, now.kier, holder, db::field_text(r, "rozr_odn"))) {
                    d.go_to(old);
                    add_to_entry(r, undo, -db::field_num(d, "wartosc"),
                                 -db::field_num(d, "kw_podatku"));
                    drop_share(d, undo);
                }
                add_to_entry(r, undo, w, v);
                name_joins(r, d, undo, holder);
            } else {
                new_entry(r, undo, s);
                r.table().flush_record();
            }
            payments_arrive(r, pl, undo, carried, *want);
            const std::string to = db::field_text(r, "rozr_odn");
            d.go_to(share);
            undo.before_change(d);
            db::put_field(d, "rozr_odn", Value(to));
            d.table().flush_record();
        }
    }
}

// The settlement rule of a document, in one undo under the settlements' locks: every posting
// the stored document made is taken off the entry where it stands (its own amount, whatever
// that entry's customer, kind and number are now; one the operator keeps, under data other than
// the new, stays the document's share there), then `add` (when given) is added to the entry of
// its data, joined to one there or made anew, and becomes the document's share; the payments
// naming the document go with its share from an entry it leaves to that entry. Without `add`,
// how says what becomes of the entries: take_off leaves them without the document's amount;
// remove deletes those that were the document's alone, with their payments (their references
// into removed), and takes its share off those another document shares or names; unlink leaves
// the amounts and blanks the document's reference in the entries and in its shares, which stay
// as what the entries hold of it. An entry the document's share leaves no longer names it: one
// another document shares passes to that document (a share taken off passes it the payments
// naming this one; a deletion leaves them to the deletion's payments step, which deletes them
// and gives the entry back what they paid, or keeps them unnamed), any other names none, so that
// a document joining it later takes it as its own.
bool settle(const Settlement* add, std::string_view kier, std::string_view odnosnik, bool keep_old,
            Withdrawal how, const std::function<void(PostingUndo&)>& marks,
            std::vector<std::string>* removed, int* sposob) {
    if (sposob) *sposob = 0;
    db::WorkArea* r = db::areas().find("rozrach");
    if (!r) {
        not_posted("Brak otwartej bazy rozrach !");
        return false;
    }
    const int selected = db::areas().current_area();
    struct Back {
        int s;
        ~Back() { db::areas().select_area(s); }
    } back{selected};
    TableHeld rlock(r, "rozrach");
    if (!rlock.ok()) return false;
    SharesOpen shares(add != nullptr);
    db::WorkArea* d = shares.table();
    if (add && !d) {
        not_posted("Brak bazy " + std::string(kShares) + " !");
        return false;
    }
    std::optional<TableHeld> dlock;
    if (d) {
        dlock.emplace(d, kShares);
        if (!dlock->ok()) return false;
    }
    const std::string ref = document_ref(odnosnik);
    // A share is checked before it is trusted: one no entry answers is refused, nothing written.
    {
        std::string entry;
        const std::string why = share_fault(*r, d, kier, ref, entry);
        if (!why.empty()) {
            shares_refused(ref, entry, why);
            return false;
        }
    }
    db::KeepArea keep_r(r, db::KeepArea::kOrderRecord);
    std::optional<db::KeepArea> keep_d;
    if (d) keep_d.emplace(d, db::KeepArea::kOrderRecord);
    // The payments of an entry follow it, in the same undo: those naming the document passed on
    // with an entry another document keeps, or moved with the document's share to the entry of
    // its new data, all of them deleted with an entry deleted. The payments table is held only
    // when one is to change.
    PaymentsHeld pl;
    try {
        PostingUndo undo;
        // The payments naming the document that go with its share to the entry of its new data.
        Carried moving;
        const std::vector<Posted> posted = posted_of(*r, d, kier, ref);
        // The entries this write touches, by reference: where the document stood, and the one
        // it joins.
        std::vector<std::string> touched;
        for (const Posted& p : posted)
            if (p.entry) {
                r->go_to(p.entry);
                touched.push_back(db::field_text(*r, "rozr_odn"));
            }
        const std::string target =
            add ? settlement_key(add->oper_kier, add->dokument, add->nr_dowodu, add->kontrahent)
                : std::string();
        for (const Posted& p : posted) {
            bool kept = false;
            if (p.entry) {
                r->go_to(p.entry);
                const bool there = add && entry_key(*r) == target;
                // An entry under other data the operator keeps stays as it is, the document's
                // share there with it: a later save that takes it off finds it.
                kept = add && !there && keep_old;
                const bool shared =
                    d && !other_holder(*d, db::field_text(*r, "rozr_odn"), ref).empty();
                const bool named = db::field_text(*r, "vat_odn") == ref;
                // An entry holding more than the document's share (what a deleted document owed
                // there, kept by its deletion) is not the document's alone.
                const bool holds_more =
                    !add && p.share &&
                    std::fabs(e_round(db::field_num(*r, "wartosc") - p.wartosc, 2)) > 0.005;
                if (add) {
                    if (!kept) add_to_entry(*r, undo, -p.wartosc, -p.kw_vat);
                    // The document's payments go with its share, from an entry kept too.
                    if (!there) payments_leave(*r, pl, undo, ref, p.wartosc, p.kw_vat, moving);
                } else if (how == Withdrawal::take_off ||
                           (how == Withdrawal::remove && (shared || !named || holds_more))) {
                    // An entry deleted below (the document's alone) takes its amount with it;
                    // one another document shares or names stays without it.
                    add_to_entry(*r, undo, -p.wartosc, -p.kw_vat);
                }
                // The entry the share leaves (moved to other data, taken off, or deleted from an
                // entry another document shares) no longer goes with this document. One that
                // was the document's alone, deleted or unlinked, is settled below.
                if (!kept && !there && named &&
                    (shared || add || how == Withdrawal::take_off ||
                     (holds_more && how == Withdrawal::remove)))
                    name_leaves(*r, d, pl, undo, ref, !add && how == Withdrawal::take_off);
            }
            if (p.share && !kept) {
                d->go_to(p.share);
                if (!add && how == Withdrawal::unlink && p.entry)
                    share_kept_by_deletion(*d, undo);
                else
                    drop_share(*d, undo);
            }
        }
        if (!add && how != Withdrawal::take_off) {
            // The entries naming the document (each its own alone now, unless a share of another
            // document stands in one a stale name gave it: that one passes to that document):
            // deleted or unlinked.
            for (uint32_t rec : entries_naming(*r, ref)) {
                r->go_to(rec);
                if (!live(*r)) continue;
                if (d && !other_holder(*d, db::field_text(*r, "rozr_odn"), ref).empty()) {
                    name_leaves(*r, d, pl, undo, ref, false);
                    continue;
                }
                undo.before_change(*r);
                if (how == Withdrawal::remove) {
                    if (removed) removed->push_back(db::field_text(*r, "rozr_odn"));
                    payments_pass(pl, undo, db::field_text(*r, "rozr_odn"), ref, nullptr);
                    r->delete_record();
                } else {
                    db::put_field(*r, "vat_odn", Value(std::string(6, ' ')));
                }
                r->table().flush_record();
            }
        }
        bool joined = false;
        if (add) {
            r->set_order(1);
            joined = r->seek(Value(target)) && live(*r);
            if (joined) {
                add_to_entry(*r, undo, add->wartosc, add->kw_vat);
                name_joins(*r, *d, undo, ref);
                // The document's entry alone names the external document it names now (a
                // correction saved again naming another corrected document), as a new one
                // would; an entry another document shares keeps what it names.
                const bool names =
                    !alltrim(add->dok_obcy).empty() || !alltrim(add->nr_obcy).empty();
                if (names && db::has_field(*r, "dok_zewn") && db::has_field(*r, "nr_zewn") &&
                    db::field_text(*r, "vat_odn") == ref &&
                    other_holder(*d, db::field_text(*r, "rozr_odn"), ref).empty() &&
                    (db::field_text(*r, "dok_zewn") !=
                         padr(add->dok_obcy, db::field_width(*r, "dok_zewn")) ||
                     db::field_text(*r, "nr_zewn") !=
                         padr(add->nr_obcy, db::field_width(*r, "nr_zewn")))) {
                    undo.before_change(*r);
                    db::put_field(*r, "dok_zewn", Value(add->dok_obcy));
                    db::put_field(*r, "nr_zewn", Value(add->nr_obcy));
                    r->table().flush_record();
                }
            } else {
                new_entry(*r, undo, *add);
            }
            const std::string rozr_odn = db::field_text(*r, "rozr_odn");
            // The payments that went with the share: now the new entry's.
            payments_arrive(*r, pl, undo, moving,
                            {add->oper_kier, add->dokument, add->nr_dowodu, add->kontrahent});
            db::NewRecord n(d->table());
            put_branch(n);
            n.put("odnosnik", Value(ref));
            n.put("oper_kier", Value(add->oper_kier));
            n.put("rozr_odn", Value(rozr_odn));
            n.put("wartosc", Value(e_round(add->wartosc, 2), 15, 2));
            n.put("kw_podatku", Value(e_round(add->kw_vat, 2), 15, 2));
            append_under(*d, undo, n);
            d->table().flush_record();
        }
        if (add) touched.push_back(db::field_text(*r, "rozr_odn"));
        if (d) {
            const uint32_t mine = r->recno();
            follow_headers(*r, *d, pl, undo, touched, ref);
            r->go_to(mine);
        }
        // The settlements table ends on the document's entry, as the caller reads it.
        const uint32_t standing = r->recno();
        settlement_written(undo, add ? "settlement:record" : "settlement:withdrawn", marks);
        keep_r.restore();
        if (add) r->go_to(standing);
        if (sposob) *sposob = joined ? 1 : 0;
    } catch (const std::exception& ex) {
        not_recorded(ex);
        return false;
    }
    return true;
}

}  // namespace

bool zapis_rozr(const Settlement& s, int* sposob) {
    if (alltrim(s.odnosnik).empty()) return plain_entry(s, sposob);
    if (!s.nowy) {
        // A cancelling entry of the document's own entry takes off all it posted, its share
        // with it; one of another document's entry takes the amounts given.
        db::WorkArea* r = db::areas().find("rozrach");
        bool own = false;
        if (r) {
            db::KeepArea keep(r, db::KeepArea::kOrderRecord);
            r->set_order(1);
            own = r->seek(
                      Value(settlement_key(s.oper_kier, s.dokument, s.nr_dowodu, s.kontrahent))) &&
                  db::field_text(*r, "vat_odn") == document_ref(s.odnosnik);
        }
        if (!own) return plain_entry(s, sposob);
        if (sposob) *sposob = 1;
        return settle(nullptr, s.oper_kier, s.odnosnik, false, Withdrawal::take_off, s.marks,
                      nullptr, nullptr);
    }
    return settle(&s, s.oper_kier, s.odnosnik, s.keep_old, Withdrawal::take_off, s.marks, nullptr,
                  sposob);
}

namespace {

// The document's share in the entry its header names brought down to the header's gross where
// it holds more (a save cut short after its header stood, before its settlement step took the
// old amount off): the entry owes what the header says the document is, and
// the document's next save finds its share as its own check wants it. A sale's gross and VAT
// are its header's as its settlement step passes them (rounded by the document rounding
// setting, where the check allows the gross unrounded; the VAT the header's, as the edit may
// have changed the rates' mix). Under the undo.
void bring_to_header(db::WorkArea& r, db::WorkArea& d, PostingUndo& undo,
                     std::string_view odnosnik) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return;
    HeaderPosting header;
    double header_vat = 0, header_gross = 0;
    {
        db::KeepArea keep(n, db::KeepArea::kOrderRecord);
        n->set_order(3);
        if (!n->seek(Value(branch_key() + document_ref(odnosnik))) || n->table().deleted()) return;
        header = header_posting(*n);
        header_vat = db::field_num(*n, "kw_podatku");
        header_gross = db::field_num(*n, "wartosc") + header_vat;
    }
    if (!header.posted || !header.gross || e_round(*header.gross, 2) == 0) return;
    const double limit = e_round(*header.gross, 2);
    double gross = limit;
    const bool sale = !header.keys.empty() && header.keys.front().oper_kier == "s";
    if (sale) {
        header_vat = licz_zaokr(header_vat, memvar::num("sp_zaokr"));
        gross = licz_zaokr(header_gross, memvar::num("sp_zaokr"));
    }
    header_vat = e_round(header_vat, 2);
    for (uint32_t rec : share_records(&d, "", document_ref(odnosnik))) {
        d.go_to(rec);
        const double share = e_round(db::field_num(d, "wartosc"), 2);
        if ((share < 0) != (limit < 0) || std::abs(share) <= std::abs(limit) + 0.005) continue;
        if (!seek_entry(r, db::field_text(d, "rozr_odn"))) continue;
        const std::string key = entry_key(r);
        bool current = false;
        for (const HeaderPosting::Key& k : header.keys)
            current = current ||
                      key == settlement_key(k.oper_kier, k.dokument, k.nr_dowodu, k.kontrahent);
        if (!current) continue;
        const double vat = e_round(db::field_num(d, "kw_podatku"), 2);
        // A purchase's VAT passed may be other than its header's (a mirrored document passed
        // net): scaled in proportion to the gross.
        const double new_vat = sale ? header_vat : e_round(vat * gross / share, 2);
        add_to_entry(r, undo, gross - share, new_vat - vat);
        undo.before_change(d);
        db::put_field(d, "wartosc", Value(gross, 15, 2));
        db::put_field(d, "kw_podatku", Value(new_vat, 15, 2));
        d.table().flush_record();
    }
}

}  // namespace

bool settle_as_header(std::string_view odnosnik) {
    if (alltrim(odnosnik).empty()) return true;
    const int selected = db::areas().current_area();
    struct Back {
        int s;
        bool opened = false, payments = false;
        ~Back() {
            if (payments) db::_close_set("PLATNOSC");
            if (opened) db::_close_set("ROZRACH");
            db::areas().select_area(s);
        }
    } back{selected};
    if (!db::areas().find("rozrach")) {
        if (db::find_file_nocase(db::table_folder("ROZRACH"), "ROZRACH.dbf").empty()) return true;
        back.opened = db::_open_set("ROZRACH", "S");
        if (!back.opened) return false;
    }
    // The payments naming a document go with its share.
    if (!db::areas().find("platnosc") &&
        !db::find_file_nocase(db::table_folder("PLATNOSC"), "PLATNOSC.dbf").empty()) {
        back.payments = db::_open_set("PLATNOSC", "S");
        if (!back.payments) return false;
    }
    db::WorkArea* r = db::areas().find("rozrach");
    if (!r) return false;
    TableHeld rlock(r, "rozrach");
    if (!rlock.ok()) return false;
    SharesOpen shares(false);
    db::WorkArea* d = shares.table();
    if (!d) return true;
    TableHeld dlock(d, kShares);
    if (!dlock.ok()) return false;
    const std::string ref = document_ref(odnosnik);
    std::string entry;
    const std::string why = share_fault(*r, d, "", ref, entry);
    if (!why.empty()) {
        shares_refused(ref, entry, why);
        return false;
    }
    db::KeepArea keep_r(r, db::KeepArea::kOrderRecord);
    db::KeepArea keep_d(d, db::KeepArea::kOrderRecord);
    std::vector<std::string> at;
    for (uint32_t rec : share_records(d, "", ref)) {
        d->go_to(rec);
        at.push_back(db::field_text(*d, "rozr_odn"));
    }
    if (at.empty()) return true;
    PaymentsHeld pl;
    try {
        PostingUndo undo;
        follow_headers(*r, *d, pl, undo, at, ref, true);
        bring_to_header(*r, *d, undo, odnosnik);
        posting_point("settlement:record");
        undo.commit();
    } catch (const std::exception& ex) {
        not_recorded(ex);
        return false;
    }
    return true;
}

bool withdraw_settlement(std::string_view oper_kier, std::string_view odnosnik, Withdrawal how,
                         const std::function<void(PostingUndo&)>& marks,
                         std::vector<std::string>* removed) {
    if (alltrim(odnosnik).empty()) return true;
    return settle(nullptr, oper_kier, odnosnik, false, how, marks, removed, nullptr);
}

bool withdraw_payments(std::string_view odnosnik, bool remove) {
    if (alltrim(odnosnik).empty()) return true;
    db::WorkArea* pl = db::areas().find("platnosc");
    if (!pl) return true;
    const std::string key = branch_key() + document_ref(odnosnik);
    std::vector<uint32_t> recs;
    {
        db::KeepArea keep(pl, db::KeepArea::kOrderRecord);
        pl->set_order(8);
        for (pl->seek(Value(key));
             !pl->eof() && db::field_text(*pl, "przeds") + db::field_text(*pl, "zaklad") +
                                   db::field_text(*pl, "vat_odn") ==
                               key;
             pl->skip(1))
            if (!pl->table().deleted()) recs.push_back(pl->recno());
    }
    if (recs.empty()) return true;
    const int selected = db::areas().current_area();
    struct Back {
        int s;
        ~Back() { db::areas().select_area(s); }
    } back{selected};
    db::WorkArea* r = db::areas().find("rozrach");
    std::optional<TableHeld> rlock;
    if (remove && r) {
        rlock.emplace(r, "rozrach");
        if (!rlock->ok()) return false;
    }
    TableHeld plock(pl, "platnosc");
    if (!plock.ok()) return false;
    db::KeepArea keep_p(pl, db::KeepArea::kOrderRecord);
    std::optional<db::KeepArea> keep_r;
    if (r) keep_r.emplace(r, db::KeepArea::kOrderRecord);
    try {
        PostingUndo undo;
        // What the payments deleted paid, per entry they stand on.
        std::vector<std::pair<std::string, double>> paid;
        for (uint32_t rec : recs) {
            pl->go_to(rec);
            undo.before_change(*pl);
            if (remove) {
                const std::string rozr_odn = db::field_text(*pl, "rozr_odn");
                auto at = std::find_if(paid.begin(), paid.end(),
                                       [&](const auto& e) { return e.first == rozr_odn; });
                if (at == paid.end()) at = paid.insert(paid.end(), {rozr_odn, 0.0});
                at->second += db::field_num(*pl, "kwota");
                pl->delete_record();
            } else {
                db::put_field(*pl, "vat_odn", Value(std::string(6, ' ')));
            }
            pl->table().flush_record();
        }
        // An entry that stays is given back what they paid, and the VAT they carried: all it
        // owes of it once no payment stands on it, else the part of its VAT they paid.
        for (const auto& [rozr_odn, sum] : paid) {
            if (!r || !seek_entry(*r, rozr_odn)) continue;
            bool left = false;
            {
                db::KeepArea keep(pl, db::KeepArea::kOrderRecord);
                pl->set_order(1);
                const std::string entry = branch_key() + rozr_odn;
                for (pl->seek(Value(entry));
                     !pl->eof() && db::field_text(*pl, "przeds") + db::field_text(*pl, "zaklad") +
                                           db::field_text(*pl, "rozr_odn") ==
                                       entry;
                     pl->skip(1))
                    if (!pl->table().deleted()) left = true;
            }
            const double back_sum = e_round(sum, 2);
            const double due = db::field_num(*r, "do_zaplaty"),
                         vat_due = db::field_num(*r, "kw_pod_doz");
            const double vat = entry_vat(*r), value = db::field_num(*r, "wartosc");
            const double vat_back =
                left ? payment_vat_share(vat, value, 0, 0, back_sum) : e_round(vat - vat_due, 2);
            undo.before_change(*r);
            db::put_field(*r, "do_zaplaty", Value(e_round(due + back_sum, 2), 15, 2));
            db::put_field(*r, "kw_pod_doz", Value(e_round(vat_due + vat_back, 2), 15, 2));
            r->table().flush_record();
        }
        settlement_written(undo, "payment:withdrawn", {});
    } catch (const std::exception& ex) {
        tk::kom3(Value::array({Value("Nie zapisano pl`atnos`ci !"), Value(tk::failure_text(ex))}),
                 0, 0, 3);
        return false;
    }
    return true;
}

namespace {
// What the document posted, without the shares the operator kept under its old data when
// `own_only`: its newest share is the one its last save wrote (kept_share).
std::vector<Posted> posted_of_own(db::WorkArea& r, db::WorkArea* d, std::string_view kier,
                                  std::string_view odnosnik, bool own_only) {
    std::vector<Posted> posted = posted_of(r, d, kier, odnosnik);
    if (!own_only) return posted;
    uint32_t newest = 0;
    for (const Posted& p : posted) newest = std::max(newest, p.share);
    if (newest) std::erase_if(posted, [newest](const Posted& p) { return p.share != newest; });
    return posted;
}
// What the live payments on the branch's entry rozr_odn naming the document ref paid, the
// payments' order and record kept.
double paid_naming(db::WorkArea& pl, const std::string& rozr_odn, const std::string& ref) {
    db::KeepArea keep(&pl, db::KeepArea::kOrderRecord);
    pl.set_order(1);
    const std::string key = branch_key() + rozr_odn;
    double paid = 0;
    for (pl.seek(Value(key));
         !pl.eof() && db::field_text(pl, "przeds") + db::field_text(pl, "zaklad") +
                              db::field_text(pl, "rozr_odn") ==
                          key;
         pl.skip(1))
        if (!pl.table().deleted() && db::field_text(pl, "vat_odn") == ref)
            paid += db::field_num(pl, "kwota");
    return paid;
}
}  // namespace

bool posted_under_other_data(std::string_view oper_kier, std::string_view dokument,
                             std::string_view numer, std::string_view kontrahent,
                             std::string_view odnosnik, bool own_only) {
    db::WorkArea* r = db::areas().find("rozrach");
    if (!r || alltrim(odnosnik).empty()) return false;
    SharesOpen shares(false);
    const std::string now = settlement_key(oper_kier, dokument, numer, kontrahent);
    db::KeepArea keep(r, db::KeepArea::kOrderRecord);
    for (const Posted& p : posted_of_own(*r, shares.table(), oper_kier, odnosnik, own_only)) {
        if (!p.entry || (p.wartosc == 0 && p.kw_vat == 0)) continue;
        r->go_to(p.entry);
        if (entry_key(*r) != now) return true;
    }
    return false;
}

std::optional<double> posted_amount(std::string_view oper_kier, std::string_view odnosnik,
                                    bool own_only) {
    db::WorkArea* r = db::areas().find("rozrach");
    if (!r || alltrim(odnosnik).empty()) return std::nullopt;
    SharesOpen shares(false);
    db::KeepArea keep(r, db::KeepArea::kOrderRecord);
    std::optional<double> sum;
    for (const Posted& p : posted_of_own(*r, shares.table(), oper_kier, odnosnik, own_only)) {
        if (!p.entry || (p.wartosc == 0 && p.kw_vat == 0)) continue;
        sum = e_round(sum.value_or(0) + p.wartosc, 2);
    }
    return sum;
}

bool in_settlements(std::string_view odnosnik) {
    db::WorkArea* r = db::areas().find("rozrach");
    if (!r || alltrim(odnosnik).empty()) return false;
    {
        if (!entries_naming(*r, odnosnik, true).empty()) return true;
    }
    SharesOpen shares(false);
    return !share_records(shares.table(), "", odnosnik).empty();
}

double document_due(std::string_view kier, std::string_view odnosnik, double* vat_due) {
    if (vat_due) *vat_due = 0;
    db::WorkArea* r = db::areas().find("rozrach");
    if (!r || !live(*r)) return 0;
    const double entry_due = db::field_num(*r, "do_zaplaty");
    const double entry_vat_due = db::field_num(*r, "kw_pod_doz");
    if (vat_due) *vat_due = entry_vat_due;
    if (alltrim(odnosnik).empty()) return entry_due;
    const std::string rozr_odn = db::field_text(*r, "rozr_odn");
    SharesOpen shares(false);
    db::WorkArea* d = shares.table();
    if (!d) return entry_due;
    double share = 0, share_vat = 0;
    bool found = false;
    {
        db::KeepArea keep(d, db::KeepArea::kOrderRecord);
        for (uint32_t rec : share_records(d, kier, odnosnik)) {
            d->go_to(rec);
            if (db::field_text(*d, "rozr_odn") != rozr_odn) continue;
            found = true;
            share += db::field_num(*d, "wartosc");
            share_vat += db::field_num(*d, "kw_podatku");
        }
    }
    if (!found && entry_due > 0) {
        // A document posted before shares were kept owns the entry its name stands on, less
        // what the documents holding shares there still owe of theirs (a purchase of the same
        // supplier's invoice saved since joined it): their shares are not its debt.
        double others = 0, others_vat = 0;
        db::WorkArea* pl = db::areas().find("platnosc");
        db::KeepArea keep(d, db::KeepArea::kOrderRecord);
        d->set_order(2);
        const std::string key = branch_key() + rozr_odn;
        const std::string ref = document_ref(odnosnik);
        for (d->seek(Value(key));
             !d->eof() && db::field_text(*d, "przeds") + db::field_text(*d, "zaklad") +
                                  db::field_text(*d, "rozr_odn") ==
                              key;
             d->skip(1)) {
            const std::string holder = db::field_text(*d, "odnosnik");
            if (d->table().deleted() || holder == ref) continue;
            const double held = db::field_num(*d, "wartosc"),
                         held_vat = db::field_num(*d, "kw_podatku");
            const double held_paid =
                pl && !alltrim(holder).empty() ? paid_naming(*pl, rozr_odn, holder) : 0;
            const double owed = e_round(held - held_paid, 2);
            if (owed <= 0) continue;
            others += owed;
            others_vat += e_round(
                held_vat - payment_vat_share(held_vat, held, 0, 0, e_round(held_paid, 2)), 2);
        }
        if (others <= 0) return entry_due;
        const double due = std::max(0.0, e_round(entry_due - others, 2));
        if (vat_due)
            *vat_due = due == 0 ? 0 : std::max(0.0, e_round(entry_vat_due - others_vat, 2));
        return due;
    }
    if (!found || share <= 0) return entry_due;
    double paid = 0;
    if (db::WorkArea* pl = db::areas().find("platnosc"))
        paid = paid_naming(*pl, rozr_odn, document_ref(odnosnik));
    const double own = e_round(share - paid, 2);
    // An entry owing nothing or below 0 (a return joined to the document, or payments above what
    // it owes) pays the document back only what its own payments exceed its share by: a
    // document paid in full owes nothing of another's share there.
    if (entry_due <= 0) {
        // The document's share the entry's whole amount, no other document's share there: all
        // the entry owes back is the document's, whoever's payment (another program's naming no
        // document) made it so.
        if (std::fabs(e_round(db::field_num(*r, "wartosc") - share, 2)) < 0.005 &&
            other_holder(*d, rozr_odn, document_ref(odnosnik)).empty())
            return entry_due;
        const double back = own < 0 ? std::max(entry_due, own) : 0.0;
        if (vat_due && back == 0) *vat_due = 0;
        return back;
    }
    const double due = std::max(0.0, std::min(entry_due, own));
    if (vat_due) {
        const double vat_paid = payment_vat_share(share_vat, share, 0, 0, e_round(paid, 2));
        *vat_due = std::max(0.0, std::min(entry_vat_due, e_round(share_vat - vat_paid, 2)));
        if (due == 0) *vat_due = 0;
    }
    return due;
}

std::optional<ShareFault> shares_fault(std::string_view odnosnik, const HeaderPosting& header) {
    db::WorkArea* r = db::areas().find("rozrach");
    if (!r || alltrim(odnosnik).empty()) return std::nullopt;
    SharesOpen shares(false);
    db::WorkArea* d = shares.table();
    const std::string ref = document_ref(odnosnik);
    ShareFault fault;
    fault.why = share_fault(*r, d, "", ref, fault.entry);
    if (!fault.why.empty()) return fault;
    const std::vector<uint32_t> recs = share_records(d, "", ref);
    if (!recs.empty()) {
        // A document its header no longer marks as passed (saved again under other data or
        // amounts, not passed on) keeps the shares it posted before, whatever it owes now.
        if (!header.posted || !header.gross || e_round(*header.gross, 2) == 0) return std::nullopt;
        // Each share on its own: an entry the operator kept under the document's old data stays
        // its share beside the one under its data now, as it was posted (the document may owe
        // less now); the entry holding it was checked to hold it.
        db::KeepArea keep_d(d, db::KeepArea::kOrderRecord);
        db::KeepArea keep_r(r, db::KeepArea::kOrderRecord);
        const double gross = e_round(*header.gross, 2);
        for (uint32_t rec : recs) {
            d->go_to(rec);
            const double share = e_round(db::field_num(*d, "wartosc"), 2);
            bool current = false;
            if (seek_entry(*r, db::field_text(*d, "rozr_odn"))) {
                const std::string key = entry_key(*r);
                for (const HeaderPosting::Key& k : header.keys)
                    current = current || key == settlement_key(k.oper_kier, k.dokument, k.nr_dowodu,
                                                               k.kontrahent);
            }
            if ((share < 0) != (gross < 0) ||
                (current && std::abs(share) > std::abs(gross) + 0.005)) {
                fault.entry = db::field_text(*d, "rozr_odn");
                fault.why = "udzial` " + alltrim(str(share, 15, 2)) + " przy wartos`ci dokumentu " +
                            alltrim(str(gross, 15, 2));
                return fault;
            }
        }
        return std::nullopt;
    }
    if (!header.posted || in_settlements(odnosnik)) return std::nullopt;
    // Marked as passed, no share and no entry naming it: an entry under its data holds its
    // amount with no record of how much of it is the document's. So too where the entry holds
    // no share of any document (a cut shares table, or an entry an older version posted for
    // another document): what the document posted there is not known, and taking off nothing
    // would leave its amount owed twice.
    db::KeepArea keep(r, db::KeepArea::kOrderRecord);
    r->set_order(1);
    for (const HeaderPosting::Key& k : header.keys) {
        if (alltrim(k.nr_dowodu).empty()) continue;
        if (r->seek(Value(settlement_key(k.oper_kier, k.dokument, k.nr_dowodu, k.kontrahent))) &&
            live(*r) && e_round(db::field_num(*r, "wartosc"), 2) != 0) {
            fault.entry = db::field_text(*r, "rozr_odn");
            fault.why = "brak zapisu udzial`u dokumentu w rozrachunku";
            return fault;
        }
    }
    return std::nullopt;
}

HeaderPosting header_posting(db::WorkArea& n) {
    HeaderPosting p;
    auto text = [&n](const char* f) {
        return db::has_field(n, f) ? db::field_text(n, f) : std::string();
    };
    p.posted = db::has_field(n, "rozrach") && db::field_value(n, "rozrach").as_log(false);
    std::string kier;
    if (db::WorkArea* d = db::areas().find("dokument")) {
        db::KeepArea keep(d, db::KeepArea::kOrderRecord);
        d->set_order(1);
        if (d->seek(Value(branch_key() + text("dokument")))) kier = db::field_text(*d, "oper_kier");
    }
    const std::string waluta = alltrim(text("waluta"));
    // The gross the document settled, as far as its header tells it: a purchase of an
    // enterprise without a VAT register keeps no VAT in its header while it owes the supplier
    // the invoice's gross; a sale's amount is rounded by the document rounding setting.
    if ((waluta.empty() || waluta == "PLN") && !(kier == "z" && !memvar::log("p_vat"))) {
        const double gross = db::field_num(n, "wartosc") + db::field_num(n, "kw_podatku");
        const double rounded = licz_zaokr(gross, memvar::num("sp_zaokr"));
        p.gross = std::abs(rounded) > std::abs(gross) ? rounded : gross;
    }
    const std::string dokument = text("dokument"), nr = text("nr_dowodu");
    const std::string kontrahent = text("kontrahent");
    if (kier == "z") p.keys.push_back({kier, text("dok_obcego"), text("nr_obcego"), kontrahent});
    if (kier == "z" || kier == "s") p.keys.push_back({kier, dokument, nr, kontrahent});
    if (kier == "s" && !alltrim(text("platnik")).empty())
        p.keys.push_back({kier, dokument, nr, text("platnik")});
    return p;
}

bool stored_shares_hold(std::string_view odnosnik, bool tell) {
    db::WorkArea* r = db::areas().find("rozrach");
    db::WorkArea* n = db::areas().find("naglowek");
    if (!r || !n || alltrim(odnosnik).empty()) return true;
    std::optional<ShareFault> fault;
    std::string document;
    {
        db::KeepArea keep(n, db::KeepArea::kOrderRecord);
        n->set_order(3);
        if (!n->seek(Value(branch_key() + document_ref(odnosnik))) || n->table().deleted())
            return true;
        fault = shares_fault(odnosnik, header_posting(*n));
        document = alltrim(db::field_text(*n, "dokument")) + " nr \"" +
                   alltrim(db::field_text(*n, "nr_dowodu")) + "\"";
    }
    if (!fault) return true;
    if (tell) tell_shares_fault(document, *fault);
    return false;
}

void tell_shares_fault(const std::string& document, const ShareFault& fault) {
    tk::kom3(Value::array({Value("Udzial` dokumentu " + document + " w rozrachunku " +
                                 alltrim(fault.entry) + " jest bl`e`dny:"),
                           Value(fault.why)}),
             0, 0, 3);
}

std::optional<StandingEntry> entry_of_document(std::string_view oper_kier,
                                               std::string_view odnosnik) {
    db::WorkArea* r = db::areas().find("rozrach");
    if (!r || alltrim(odnosnik).empty()) return std::nullopt;
    SharesOpen shares(false);
    db::KeepArea keep(r, db::KeepArea::kOrderRecord);
    // Where a document holds shares in more than one entry (one the operator kept under its old
    // data), the one its header names; where the header names none (not passed on), its newest
    // share, the one its last passing save wrote: the others are the operator's kept ones.
    std::optional<StandingEntry> found;
    for (const Posted& p : posted_of(*r, shares.table(), oper_kier, odnosnik)) {
        if (!p.entry || (p.wartosc == 0 && p.kw_vat == 0)) continue;
        r->go_to(p.entry);
        const EntryData now = data_of(*r);
        const std::optional<EntryData> want = header_entry(odnosnik, now);
        const bool as_header = !want || want->key() == now.key();
        if (found && !as_header) continue;
        // What the document itself still owes there: an entry another document joined (or
        // holding what a deleted one left by the operator's word) owes theirs too.
        double vat_due = 0;
        const double due = document_due(oper_kier, odnosnik, &vat_due);
        found = StandingEntry{now.kier, now.dokument, now.nr_dowodu, now.kontrahent, due, vat_due};
        if (want && as_header) break;
    }
    return found;
}

namespace {

// Whether the entry under the side, kind, number and party holds what a deleted document owed
// there, kept by its deletion (a share naming no document).
bool entry_holds_kept(std::string_view oper_kier, std::string_view dokument,
                      std::string_view nr_dowodu, std::string_view kontrahent) {
    db::WorkArea* r = db::areas().find("rozrach");
    if (!r) return false;
    db::KeepArea keep(r, db::KeepArea::kOrderRecord);
    r->set_order(1);
    if (!r->seek(Value(settlement_key(oper_kier, dokument, nr_dowodu, kontrahent)))) return false;
    SharesOpen shares(false);
    db::WorkArea* d = shares.table();
    if (!d) return false;
    db::KeepArea keep_shares(d, db::KeepArea::kOrderRecord);
    d->set_order(2);
    const std::string key = branch_key() + db::field_text(*r, "rozr_odn");
    for (d->seek(Value(key));
         !d->eof() && db::field_text(*d, "przeds") + db::field_text(*d, "zaklad") +
                              db::field_text(*d, "rozr_odn") ==
                          key;
         d->skip(1))
        if (!d->table().deleted() && alltrim(db::field_text(*d, "odnosnik")).empty()) return true;
    return false;
}

}  // namespace

bool entry_of_another(std::string_view oper_kier, std::string_view dokument,
                      std::string_view nr_dowodu, std::string_view kontrahent,
                      std::string_view odnosnik) {
    db::WorkArea* r = db::areas().find("rozrach");
    if (!r) return false;
    db::KeepArea keep(r, db::KeepArea::kOrderRecord);
    r->set_order(1);
    if (!r->seek(Value(settlement_key(oper_kier, dokument, nr_dowodu, kontrahent)))) return false;
    SharesOpen shares(false);
    db::WorkArea* d = shares.table();
    if (!d) return false;
    const std::string rozr_odn = db::field_text(*r, "rozr_odn");
    const std::string ref = document_ref(odnosnik);
    if (!other_holder(*d, rozr_odn, ref).empty()) return true;
    // What a deleted document owed there, kept by its deletion, is no document's to pay either:
    // an entry holding only that is not the document's own.
    db::KeepArea keep_shares(d, db::KeepArea::kOrderRecord);
    d->set_order(2);
    const std::string key = branch_key() + rozr_odn;
    for (d->seek(Value(key));
         !d->eof() && db::field_text(*d, "przeds") + db::field_text(*d, "zaklad") +
                              db::field_text(*d, "rozr_odn") ==
                          key;
         d->skip(1))
        if (!d->table().deleted() && alltrim(db::field_text(*d, "odnosnik")).empty()) return true;
    return false;
}

bool entry_is_own(std::string_view oper_kier, std::string_view dokument, std::string_view nr_dowodu,
                  std::string_view kontrahent, std::string_view odnosnik) {
    return entry_payments(oper_kier, dokument, nr_dowodu, kontrahent, odnosnik) !=
           EntryPayments::none;
}

EntryPayments entry_payments(std::string_view oper_kier, std::string_view dokument,
                             std::string_view nr_dowodu, std::string_view kontrahent,
                             std::string_view odnosnik) {
    if (alltrim(odnosnik).empty() ||
        !entry_of_another(oper_kier, dokument, nr_dowodu, kontrahent, odnosnik))
        return EntryPayments::all;
    const auto standing = entry_of_document(oper_kier, odnosnik);
    if (!standing || padr(standing->dokument, 3) != padr(dokument, 3) ||
        alltrim(standing->nr_dowodu) != alltrim(nr_dowodu) ||
        alltrim(standing->kontrahent) != alltrim(kontrahent))
        return EntryPayments::none;
    // Its own entry, which another document joined: the entry's payments, as they always were.
    // One holding what a deletion kept too: the payments naming no document there are what the
    // deleted document was paid (its deletion left them naming none), the document's own those
    // naming it.
    return entry_holds_kept(oper_kier, dokument, nr_dowodu, kontrahent) ? EntryPayments::naming
                                                                        : EntryPayments::all;
}

bool payment_counted(EntryPayments which, db::WorkArea& pl, std::string_view odnosnik) {
    if (which == EntryPayments::none) return false;
    return which == EntryPayments::all || db::field_text(pl, "vat_odn") == document_ref(odnosnik);
}

bool zaplacony(const Payment& p) {
    db::WorkArea* r = db::areas().find("rozrach");
    if (!r) return true;
    db::KeepArea keep(r, db::KeepArea::kOrderRecord);
    r->set_order(1);
    if (!r->seek(Value(settlement_key(p.oper_kier, p.dokument, p.nr_dowodu, p.kontrahent))))
        return false;
    return db::record_field(*r, "do_zaplaty").as_num() - p.kwota <= 0.005;
}

bool zaplac(const Payment& p, bool* kasa) {
    if (kasa) *kasa = false;
    if (p.kwota == 0) return false;
    // The cash module's part is settled before any lock is taken: the question, and its table
    // opened for this payment (given back after it) when the caller has not opened it.
    bool to_cash = p.sp_kasa == 1 && cash_form(p.forma_zapl);
    if (to_cash && p.zapytaj)
        to_cash = tk::decyzja(true, Value("Czy przesl`ac` zapl`ate` do KASY/BANKU ?"));
    struct OwnCash {
        bool opened = false;
        ~OwnCash() {
            if (opened) db::_close_set("KASA_OBR");
        }
    } own_cash;
    if (to_cash && !db::areas().find("kasa_obr")) {
        const int selected = db::areas().current_area();
        own_cash.opened = db::_open_set("KASA_OBR", "S");
        db::areas().select_area(selected);
        if (!own_cash.opened) {
            tk::kom3(Value::array({Value("Zapl`ata nie zostal`a przesl`ana do KASY/BANKU:"),
                                   Value(tk::table_failure_text(db::last_table_error()))}),
                     0, 0, 3);
            to_cash = false;
        }
    }
    LedgerLock rlock("rozrach", 1);
    db::WorkArea* r = rlock.table();
    if (!r) return false;
    if (!r->seek(Value(settlement_key(p.oper_kier, p.dokument, p.nr_dowodu, p.kontrahent)))) {
        tk::kom3(Value("Brak rozrachunku dokumentu " + alltrim(p.dokument) + " " +
                       alltrim(p.nr_dowodu) + " !"),
                 0, 0, 3);
        return false;
    }
    LedgerLock plock("platnosc", 1);
    db::WorkArea* pl = plock.table();
    if (!pl) return false;
    std::unique_ptr<LedgerLock> klock;
    if (to_cash) klock = std::make_unique<LedgerLock>("kasa_obr", 1);
    try {
        PostingUndo undo;
        db::NewRecord n(pl->table());
        put_branch(n);
        n.put("rozr_odn", db::record_field(*r, "rozr_odn"));
        n.put("oper_kier", Value(p.oper_kier));
        n.put("kontrahent", Value(p.kontrahent));
        n.put("dokument", Value(p.dokument));
        n.put("nr_dowodu", Value(p.nr_dowodu));
        n.put("forma_zapl", Value(p.forma_zapl));
        n.put("data_zapl", Value(p.data_zapl.empty() ? p.data_dok : p.data_zapl));
        n.put("kwota", Value(p.kwota, 15, 2));
        n.put("waluta", Value(p.waluta.empty() ? std::string("PLN") : p.waluta));
        n.put("vat_odn", alltrim(p.odnosnik).empty() ? db::record_field(*r, "vat_odn")
                                                     : Value(document_ref(p.odnosnik)));
        append_under(*pl, undo, n);
        pl->table().flush_record();
        posting_point("payment:record");
        undo.before_change(*r);
        db::put_field(
            *r, "do_zaplaty",
            Value(e_round(db::record_field(*r, "do_zaplaty").as_num() - p.kwota, 2), 15, 2));
        db::put_field(
            *r, "kw_pod_doz",
            Value(e_round(db::record_field(*r, "kw_pod_doz").as_num() - p.kw_vat, 2), 15, 2));
        r->table().flush_record();
        const bool cash = klock && klock->table();
        if (cash) cash_record(*klock->table(), p, undo);
        if (p.marks) p.marks(undo, cash);
        undo.commit();
    } catch (const std::exception& ex) {
        tk::kom3(Value::array({Value("Nie zapisano pl`atnos`ci !"), Value(tk::failure_text(ex))}),
                 0, 0, 3);
        return false;
    }
    if (kasa) *kasa = klock && klock->table();
    return true;
}

bool w_kasie(const std::string& kontrahent, const std::string& dokument,
             const std::string& nr_dowodu) {
    const int selected = db::areas().current_area();
    struct OwnCash {
        int selected;
        bool opened = false;
        ~OwnCash() {
            if (opened) db::_close_set("KASA_OBR");
            db::areas().select_area(selected);
        }
    } own{selected};
    if (!db::areas().find("kasa_obr")) {
        if (db::find_file_nocase(db::table_folder("KASA_OBR"), "KASA_OBR.dbf").empty())
            return false;
        own.opened = db::_open_set("KASA_OBR", "S");
        if (!own.opened) return false;
    }
    db::WorkArea* k = db::areas().find("kasa_obr");
    if (!k) return false;
    db::KeepArea keep(k, db::KeepArea::kOrderRecord);
    // Order 8: branch, customer, date, kind, number; the customer's rows walked.
    k->set_order(8);
    const std::string branch = przeds() + zaklad();
    const std::string key = branch + padr(kontrahent, db::field_width(*k, "kontrahent"));
    const std::string kind = padr(dokument, db::field_width(*k, "dokument"));
    const std::string number = padr(nr_dowodu, db::field_width(*k, "nr_dowodu"));
    for (k->seek(Value(key), true); !k->eof(); k->skip(1)) {
        if (db::field_text(*k, "przeds") + db::field_text(*k, "zaklad") +
                db::field_text(*k, "kontrahent") !=
            key)
            break;
        if (db::field_text(*k, "dokument") == kind && db::field_text(*k, "nr_dowodu") == number)
            return true;
    }
    return false;
}

bool inkasuj(const Payment& p) {
    if (p.kwota == 0) return false;
    LedgerLock lock("kasa_obr", 1);
    db::WorkArea* k = lock.table();
    if (!k) return false;
    try {
        PostingUndo undo;
        cash_record(*k, p, undo);
        undo.commit();
    } catch (const std::exception& ex) {
        tk::kom3(Value::array({Value("Nie zapisano w kasie !"), Value(tk::failure_text(ex))}), 0, 0,
                 3);
        return false;
    }
    return true;
}

bool daj_plat(PaymentForm& f, double do_zaplaty, bool split_offered) {
    const int top = 8, left_col = 10, rows = split_offered ? 8 : 6;
    tk::WindowGuard okno(
        tk::_rozwin(-2, top, left_col, top + rows + 1, left_col + 58, "Pl`atnos`c`", Value(38)));
    tk::StatlineGuard help("Enter-Akceptacja,Esc-Rezygnacja");
    Value kwota(f.kwota, 15, 2), data(f.data), forma(padr(f.forma, 30)), uwagi(padr(f.uwagi, 40));
    Value split(f.split), vat(f.kw_vat, 15, 2);
    auto label = [&](int row, const char* caption) {
        term::devpos(top + row, left_col + 2);
        term::devout(text::_p(caption));
    };
    label(1, "Do zapl`aty:");
    term::devpos(top + 1, left_col + 21);
    term::devout(str(do_zaplaty, 15, 2));
    tk::GetList gets;
    label(2, "Kwota:");
    auto amount = tk::Get::ref(top + 2, left_col + 21, kwota, "kwota", "999999999999.99");
    std::shared_ptr<tk::Get> vat_get;
    bool vat_typed = false;
    amount->valid([&](tk::Get& g) {
        if (g.var_get().as_num() == 0) {
            tk::kom3(Value("Kwota pl`atnos`ci nie mox`e byc` zerowa !"), 0, 0, 2);
            return false;
        }
        if (f.vat_of && !vat_typed) {
            vat = Value(f.vat_of(g.var_get().as_num()), 15, 2);
            if (vat_get) vat_get->update_buffer();
        }
        return true;
    });
    gets.push_back(amount);
    label(3, "Data zapl`aty:");
    gets.push_back(tk::Get::ref(top + 3, left_col + 21, data, "data"));
    label(4, "Forma pl`atnos`ci:");
    gets.push_back(tk::Get::ref(top + 4, left_col + 21, forma, "forma", "@S30"));
    label(5, "Uwagi:");
    gets.push_back(tk::Get::ref(top + 5, left_col + 21, uwagi, "uwagi", "@S35"));
    if (split_offered) {
        label(6, "Podzielona pl`atnos`c`:");
        gets.push_back(tk::Get::ref(top + 6, left_col + 26, split, "split", "Y"));
        label(7, "Kwota VAT:");
        vat_get = tk::Get::ref(top + 7, left_col + 21, vat, "vat", "999999999999.99");
        vat_get->valid([&](tk::Get& g) {
            if (g.changed()) vat_typed = true;
            return true;
        });
        gets.push_back(vat_get);
    }
    tk::readmodal(gets);
    if (term::lastkey() == 27) return false;
    f.kwota = kwota.as_num();
    f.data = data.is_date() ? data.date() : Date{};
    f.forma = rtrim(forma.as_str());
    f.uwagi = rtrim(uwagi.as_str());
    if (split_offered) {
        f.split = split.as_log();
        f.kw_vat = vat.as_num();
    }
    if (f.vat_of && !vat_typed) f.kw_vat = f.vat_of(f.kwota);
    return true;
}

double payment_vat_share(double vat, double due, double paid, double vat_paid, double amount) {
    if (e_round(paid + amount, 2) == e_round(due, 2)) return e_round(vat - vat_paid, 2);
    if (due == 0) return 0;
    return e_round(vat * amount / due, 2);
}

namespace {

const expr::Registrar reg_zapis_rozr("ZAPIS_ROZR", [](expr::Args& a) {
    Settlement s;
    s.oper_kier = text_arg(a[0]);
    s.dokument = text_arg(a[1]);
    s.nr_dowodu = text_arg(a[2]);
    s.kontrahent = text_arg(a[3]);
    s.waluta = text_arg(a[4]);
    s.wartosc = num_arg(a[5]);
    s.wal_wart = num_arg(a[6]);
    s.forma_plat = text_arg(a[7]);
    s.data_dok = date_arg(a[8]);
    s.data_plat = date_arg(a[9]);
    s.nowy = !a[10].is_log() || a[10].log();
    s.dok_obcy = text_arg(a[11]);
    s.nr_obcy = text_arg(a[12]);
    s.uwagi = text_arg(a[14]);
    s.data_wpl = date_arg(a[16]);
    s.odnosnik = text_arg(a[17]);
    s.data_sprz = date_arg(a[18]);
    s.kw_vat = num_arg(a[20]);
    int sposob = 0;
    const bool ok = zapis_rozr(s, &sposob);
    a[19] = Value(sposob);
    return Value(ok);
});

Payment payment_of(expr::Args& a) {
    Payment p;
    p.sp_kasa = static_cast<int>(num_arg(a[0]));
    p.kontrahent = text_arg(a[1]);
    p.data_zapl = date_arg(a[2]);
    p.forma_zapl = text_arg(a[3]);
    p.kwota = num_arg(a[4]);
    p.waluta = text_arg(a[5]);
    p.dokument = text_arg(a[6]);
    p.nr_dowodu = text_arg(a[7]);
    p.oper_kier = text_arg(a[8]);
    p.data_dok = date_arg(a[11]);
    p.uwagi = text_arg(a[12]);
    p.zapytaj = a[15].is_log() && a[15].log();
    p.split = a[16].is_log() && a[16].log();
    p.kw_vat = num_arg(a[17]);
    return p;
}

const expr::Registrar reg_zaplac("ZAPLAC", [](expr::Args& a) {
    bool kasa = false;
    const bool ok = zaplac(payment_of(a), &kasa);
    a[13] = Value(kasa);
    return Value(ok);
});

// INKASUJ(NIL, 1, cCurrency, cSide, dDate, cCustomer, nAmount, cKind, cNumber, dDocument,
// cRemarks, "", .F., .F.)
const expr::Registrar reg_inkasuj("INKASUJ", [](expr::Args& a) {
    Payment p;
    p.waluta = text_arg(a[2]);
    p.oper_kier = text_arg(a[3]);
    p.data_zapl = date_arg(a[4]);
    p.kontrahent = text_arg(a[5]);
    p.kwota = num_arg(a[6]);
    p.dokument = text_arg(a[7]);
    p.nr_dowodu = text_arg(a[8]);
    p.data_dok = date_arg(a[9]);
    p.uwagi = text_arg(a[10]);
    return Value(inkasuj(p));
});

const expr::Registrar reg_daj_plat("DAJ_PLAT", [](expr::Args& a) {
    PaymentForm f;
    f.kwota = num_arg(a[0]);
    f.data = date_arg(a[1]);
    f.uwagi = text_arg(a[2]);
    f.forma = text_arg(a[5]);
    f.split = a[8].is_log() && a[8].log();
    f.kw_vat = num_arg(a[9]);
    // The amount due; a caller that passes none is shown the amount itself.
    const double due = a[6].is_num() ? a[6].num() : f.kwota;
    if (!daj_plat(f, due, a[7].is_log() && a[7].log())) return Value(false);
    a[0] = Value(f.kwota, 15, 2);
    a[2] = Value(f.uwagi);
    a[5] = Value(f.forma);
    a[8] = Value(f.split);
    a[9] = Value(f.kw_vat, 15, 2);
    return Value(true);
});

}  // namespace
}  // namespace platform::suite
