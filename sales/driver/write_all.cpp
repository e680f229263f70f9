// WRITE_ALL: the transactional save of the sales document open in the editor.
//
// The save asks its questions and makes its checks first, then takes the lock set (NAGLOWEK,
// POZYCJE, STAN_MAG file locks in that order, no semaphore on STAN_MAG, the record of the
// document's kind, ZAMOW and KNT_OPAK when used), completes or discards a journal left by an
// earlier save, re-checks the quantities and writes the whole document into a fresh journal:
// its header (operation 7 or 10), the stored items of an edited document for deletion, the
// reference and number taken again under the locks, the source orders, the items and every
// stock record touched. Stage 30 is the commit point; the replay then writes the masters and
// raises the kind's counter.
//
// Invariants:
// - nothing reaches the master tables before stage 30; every failure before it deletes the
//   journal (or leaves it at stage 0 for the recovery), gives up the locks and removes the
//   TYMCZAS records the save appended (the failure exit, forms A to D);
// - a replay that fails after stage 30 counts as a completed save: the journal stays for the
//   recovery and byl_zapis stays false;
// - an exception thrown by a routine the save calls takes the failure exit of the step it came
//   from before it goes on up, so no lock or journal outlives it.
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "documents/adddata_window.h"
#include "documents/currency.h"
#include "documents/device_hooks.h"
#include "documents/item_services.h"
#include "documents/numbering.h"
#include "documents/order_settings.h"
#include "documents/payment.h"
#include "documents/userfields.h"
#include "fiscal/devices.h"
#include "fiscal/fiscal.h"
#include "orders/orders.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/dbf_format.h"
#include "platform/db/field_positions.h"
#include "platform/db/fields.h"
#include "platform/db/kept_area.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/raport.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"
#include "sales/delivery/delivery.h"
#include "sales/driver/driver.h"
#include "sales/driver/others.h"
#include "sales/edi/delivery_order_lines.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "stock/journal/journal.h"
#include "stock/records/records.h"
#include "stock/stock.h"
#include "tax/edit_guard.h"
#include "tax/tax.h"

namespace sales {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

namespace {

SavePointHook& save_point_hook() {
    static SavePointHook hook;
    return hook;
}

// True when the step may go on.
bool save_point(std::string_view point) {
    const SavePointHook& h = save_point_hook();
    return !h || h(point);
}

double N(std::string_view name) {
    return mv::num(name);
}
bool L(std::string_view name) {
    return mv::log(name);
}
std::string T(std::string_view name) {
    return mv::text(name);
}
Value V(std::string_view name) {
    return mv::value(name);
}
void set(std::string_view name, Value v) {
    mv::assign(name, std::move(v));
}
// The same by a name kept for the reads of every line of the document ("_typ"_mv).
using namespace mv::literals;
double N(const mv::Name& name) {
    return mv::num(name);
}
bool L(const mv::Name& name) {
    return mv::log(name);
}
std::string T(const mv::Name& name) {
    return mv::text(name);
}
Value V(const mv::Name& name) {
    return mv::value(name);
}
void set(const mv::Name& name, Value v) {
    mv::assign(name, std::move(v));
}

db::WorkArea& area(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw platform::RuntimeError("WRITE_ALL", "table not open: " + std::string(alias));
    return *w;
}
void select(db::WorkArea& w) {
    db::areas().select_area(w.number());
}

// The list of source documents of the document (entries of a mark and a 6-character
// reference), kept through S_DOKI.
std::string source_list() {
    return s_doki();
}

// A reservation of an order line the save gave up in place (ZAMOW is not journalled): its
// record and the quantities it held, put back when the save gives up before stage 30.
struct ReservationChange {
    uint32_t recno;
    double il_blok, new_blok;
};

// The packaging transaction and form flags of the failure exit.
struct Exit {
    Value ekr;
    double n_rek_tym = 0;
    bool sa_zamow = false;
    bool lkntopak = false;
    std::vector<ReservationChange> reservations;
    // What they held, recorded for the next start until the commit point.
    orders::ReservationRelease release;
    // The order reservations given up in place by this save come back (ZAMOW still locked).
    void restore_reservations() {
        db::WorkArea* z = reservations.empty() ? nullptr : db::areas().find("zamow");
        if (!z) {
            release.end();
            return;
        }
        db::KeepArea keep(z, db::KeepArea::kRecord);
        for (auto it = reservations.rbegin(); it != reservations.rend(); ++it) {
            z->go_to(it->recno);
            db::put_field(*z, "il_blok", Value(it->il_blok));
            db::put_field(*z, "new_blok", Value(it->new_blok));
        }
        z->table().flush_record();
        reservations.clear();
        release.end();
    }
    // A: nothing locked nor journalled yet.
    bool a() const {
        return stock::zamk_all1(Value(false), Value(false), Value(true), ekr, Value(n_rek_tym));
    }
    // B: a lock failed, or the journal stays at stage 0 for the recovery.
    bool b() {
        restore_reservations();
        return stock::zamk_all1(Value(false), Value(true), Value(sa_zamow), ekr, Value(n_rek_tym));
    }
    // C: no journal of this save yet.
    bool c() const {
        return stock::zamk_all1(Value(false), Value(true), Value(sa_zamow), ekr, Value(n_rek_tym),
                                Value(lkntopak));
    }
    // D: the journal of this save is deleted.
    bool d() {
        restore_reservations();
        return stock::zamk_all1(Value(true), Value(true), Value(sa_zamow), ekr, Value(n_rek_tym),
                                Value(lkntopak));
    }
};

// The process's own work tables (TYMCZAS): private to it and cleared by the next start when it
// dies, so nothing reads their files while the save goes on or after it is killed. Written
// while the replay waits for the masters' forcing, in the areas' order as the closing flush
// writes them, each with its area selected as its keys need; the closing flush then finds
// nothing of them left to write. A failure is held and raised after that flush, where the
// flush raised it: the replay goes on to its end as before.
struct WorkTablesAhead {
    std::exception_ptr failed;
    void write() noexcept {
        try {
            db::WorkAreas& areas = db::areas();
            for (int i = 1; i <= areas.highest_used(); ++i) {
                db::WorkArea* w = areas.area(i);
                if (!w || !w->table().scratch()) continue;
                db::AreaGuard g(i);
                w->table().flush(false);
            }
        } catch (...) {
            failed = std::current_exception();
        }
    }
    void raise() {
        if (failed) std::rethrow_exception(std::exchange(failed, nullptr));
    }
};

// The document as the editor holds it: the join with the day's document adds that document's
// totals and takes its reference and number, the new reference replaces the editor's, a return
// turns the totals negative for its header. A save that stops before the commit gives the
// editor its own back, so that the next save starts from them.
struct EditorState {
    static constexpr const char* kNames[] = {"global_wart", "global_podat", "_odnosnik",
                                             "_nr_dowodu", "text_dowodu"};
    std::vector<Value> held;
    bool committed = false;
    EditorState() {
        for (const char* n : kNames) held.push_back(V(n));
    }
    EditorState(const EditorState&) = delete;
    EditorState& operator=(const EditorState&) = delete;
    ~EditorState() {
        if (committed) return;
        for (size_t i = 0; i < held.size(); ++i) set(kNames[i], held[i]);
    }
};

// The numeric value of a reference or number text.
double num_of(const std::string& s) {
    return platform::read_number(s);
}

// _nip_parag without blanks, "-", ".", "/", "\" and "_".
std::string clean_nip(std::string s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '-' && c != '.' && c != '/' && c != '\\' && c != '_') out += c;
    return out;
}

void put(db::WorkArea& w, std::string_view name, const Value& v) {
    db::put_field(w, name, v);
}

// The reference of the base document when the document saved is a delivery document made from
// it (empty otherwise).
std::string delivery_base_ref() {
    if (!mv::find("_dst_odnp")) return "";
    const Value v = mv::value("_dst_odnp");
    return v.is_char() && !platform::alltrim(v.as_str()).empty() ? v.as_str() : "";
}

// Whether the document saved is a delivery document: one made from its base now, or one
// stored as such and opened again.
bool delivery_document() {
    if (!delivery_base_ref().empty()) return true;
    if (!L("czy_edycja"_mv)) return false;
    db::WorkArea& nag = area("naglowek");
    db::KeepArea keep(&nag, db::KeepArea::kAll);
    const auto rec = static_cast<uint32_t>(N("_rek_nagl"));
    if (rec == 0 || rec > nag.table().record_count()) return false;
    nag.go_to(rec);
    return stored_delivery_document(nag);
}

// A delivery document's base header in the journal: a primary document (wtorny 2) whose
// description gains the line of the delivery document; doki_mem receives the base document's
// line for the delivery header. A base header that is not found is left alone. False: form D.
bool delivery_base_header(std::string& doki_mem, uint32_t rek_trnag1) {
    const std::string base = delivery_base_ref();
    if (base.empty()) return true;
    db::WorkArea& nag = area("naglowek");
    db::WorkArea& jn = area("TRANNAGL");
    {
        db::KeepArea keep(&nag, db::KeepArea::kOrderRecord);
        nag.set_order(3);
        if (nag.seek(Value(T("p_przds") + T("p_zkld") + base))) {
            doki_mem = db::field_text(nag, "dokument") + " " + db::field_text(nag, "nr_dowodu") +
                       " " + platform::dtoc(db::field_value(nag, "data_dok").date()) + "\r\n";
            bool stary = false;
            {
                db::AreaGuard g(nag.number());
                if (!stock::nagl2tran(stock::kOpChange, base, stary)) return false;
            }
            if (!stary) {
                const Value rec = [&] {
                    db::AreaGuard g(nag.number());
                    return db::read_rekord();
                }();
                db::AreaGuard g(jn.number());
                db::write_rekord(rec);
            }
            put(jn, "wtorny", Value(2));
            const std::string line = T("_dokument") + " " + T("text_dowodu") + " " +
                                     platform::dtoc(V("_data_dok").date()) + "\r\n";
            const std::string opis = db::field_text(jn, "opis");
            put(jn, "opis",
                Value::memo(platform::alltrim(opis).empty()
                                ? opis + line
                                : platform::alltrim(opis) + "/\r\n" + line));
        }
    }
    jn.go_to(rek_trnag1);
    return true;
}

// The base item of the delivery line just written into TRANPOZ gets, in its journal copy, the
// link to that line (the new reference and the line's number). A line whose base item is not
// found is written as it is. False: form D.
bool delivery_base_item() {
    db::WorkArea& jp = area("TRANPOZ");
    const std::string odn = db::field_text(jp, "odn_dost");
    const std::string nr = db::field_text(jp, "poz_dost");
    if (platform::alltrim(odn).empty() || platform::alltrim(nr).empty()) return true;
    const uint32_t line_rec = jp.recno();
    const std::string nr_poz = db::field_text(jp, "nr_poz");
    db::WorkArea& poz = area("pozycje");
    {
        db::KeepArea keep(&poz, db::KeepArea::kOrderRecord);
        poz.set_order(1);
        if (poz.seek(Value(T("p_przds") + T("p_zkld") + odn + nr))) {
            db::AreaGuard g(poz.number());
            if (!stock::rek2tran("POZYCJE", stock::kOpChange, db::field_text(poz, "odnosnik"),
                                 db::field_text(poz, "nr_poz_gl"), db::field_text(poz, "nr_poz"),
                                 db::field_text(poz, "material"), db::field_num(poz, "magazyn"),
                                 db::field_num(poz, "cena")))
                return false;
            put(jp, "odn_dost", V("_odnosnik"));
            put(jp, "poz_dost", Value(nr_poz));
        }
    }
    jp.go_to(line_rec);
    return true;
}

// Step 22: the target header and the journal record; false: form D.
bool header_record(int& n_co_robic, uint32_t& rek_trnag1) {
    db::WorkArea& nag = area("naglowek");
    set("bez_naglowkow", Value(false));
    const int mode = static_cast<int>(N("_faktura"));
    if (mode == 2 && !L("czy_fakt") && !L("czy_edycja") && !L("czy_parag") && !L("czy_kasa")) {
        // A non-invoiced sale joins a document of the same kind and date.
        db::KeepArea keep(&nag, db::KeepArea::kOrder);
        nag.set_order(1);
        const std::string key =
            T("p_przds") + T("p_zkld") + T("_dokument") + platform::dtos(V("_data_dok").date());
        if (nag.seek(Value(key))) {
            const std::string odn = db::field_text(nag, "odnosnik");
            set("_odnosnik", Value(odn));
            set("bez_naglowkow", Value(true));
            // The joined document keeps its number: the sale took none of its own.
            set("_nr_dowodu", Value(num_of(db::field_text(nag, "numer")), 10, 0));
            set("text_dowodu", db::field_value(nag, "nr_dowodu"));
            db::WorkArea& poz = area("pozycje");
            db::KeepArea kp(&poz, db::KeepArea::kOrder | db::KeepArea::kSelection);
            poz.set_order(1);
            const std::string next = platform::str(num_of(odn) + 1, 6);
            if (!poz.seek(Value(T("p_przds") + T("p_zkld") + next), true)) {
                if (poz.eof())
                    poz.go_bottom();
                else
                    poz.skip(-1);
            } else {
                poz.skip(-1);
            }
            if (!poz.eof() && !poz.bof() && db::field_text(poz, "odnosnik") == odn &&
                db::field_text(poz, "przeds") == T("p_przds") &&
                db::field_text(poz, "zaklad") == T("p_zkld"))
                set("numer_ost", Value(num_of(db::field_text(poz, "nr_poz"))));
            set("global_wart",
                Value(N("global_wart") + platform::e_round(db::field_num(nag, "wartosc"), 2)));
            set("global_podat",
                Value(N("global_podat") + platform::e_round(db::field_num(nag, "kw_podatku"), 2)));
            n_co_robic = stock::kOpChange;
            // The found header is the one overwritten.
            set("_rek_nagl", Value(static_cast<double>(nag.recno())));
        }
    }
    select(nag);
    if (L("czy_edycja")) {
        n_co_robic = stock::kOpChange;
        nag.go_to(static_cast<uint32_t>(N("_rek_nagl")));
    } else if (n_co_robic == stock::kOpChange) {
        nag.go_to(static_cast<uint32_t>(N("_rek_nagl")));
    }
    bool juz_jest = false;
    if (!save_point("header") || !stock::nagl2tran(n_co_robic, T("_odnosnik"), juz_jest))
        return false;
    rek_trnag1 = area("TRANNAGL").recno();
    return true;
}

// An edited sale whose saved returns gave back some of its goods may not be lowered below what
// they gave back, nor made to move no stock while they hold any: a sale holds no less than its
// returns took back. Nor may one of its lines be lowered below what the returns took back of
// that line's own shares: a lowered line gives back only out of its own shares, what the returns
// left of them. The first goods so lowered ("" none) and the quantity its returns hold.
// Reads only.
std::pair<std::string, double> lowered_below_returns() {
    if (!L("czy_edycja")) return {};
    // Without lots a line's quantity is what it moved.
    const bool lots = !L("sp_ceny");
    db::WorkArea& poz = area("pozycje");
    db::WorkArea& tym = area("tymczas");
    db::KeepArea keep_poz(&poz, db::KeepArea::kOrderRecord);
    db::KeepArea keep_tym(&tym, db::KeepArea::kOrderRecord);
    const std::string odn = T("_odnosnik");
    const std::string key = T("p_przds") + T("p_zkld") + odn;
    struct Stored {
        std::string gl;
        bool sub;
        SaleShare share;
        std::string line;  // nr_poz_gl, which the editor's line of it keeps
    };
    std::vector<Stored> stored;
    poz.set_order(1);
    for (poz.seek(Value(key));
         !poz.eof() && db::field_text(poz, "przeds") + db::field_text(poz, "zaklad") +
                               db::field_text(poz, "odnosnik") ==
                           key;
         poz.skip()) {
        const bool sub = platform::val(db::field_text(poz, "nr_poz")) == 0;
        const double q = lots  ? db::field_num(poz, "il_analit")
                         : sub ? 0
                               : db::field_num(poz, "ilosc");
        if (poz.table().deleted() || q == 0) continue;
        stored.push_back({sub ? db::field_text(poz, "nr_poz_gl") : db::field_text(poz, "nr_poz"),
                          sub,
                          {db::field_text(poz, "material"), db::field_num(poz, "magazyn"),
                           db::field_num(poz, "cena"), q},
                          db::field_text(poz, "nr_poz_gl")});
    }
    if (stored.empty()) return {};
    std::stable_sort(stored.begin(), stored.end(), [](const Stored& a, const Stored& b) {
        return a.gl != b.gl ? a.gl < b.gl : !a.sub && b.sub;
    });
    std::vector<SaleShare> shares;
    for (const Stored& st : stored) shares.push_back(st.share);
    const std::vector<double> held = returned_of_shares(odn, shares);
    std::map<std::pair<std::string, double>, double> holds, now;
    for (size_t i = 0; i < shares.size(); ++i)
        if (held[i] != 0) holds[{shares[i].material, shares[i].magazyn}] += held[i];
    if (holds.empty()) return {};
    if (!L("no_stany"))
        for (uint32_t r = 1; r <= tym.table().record_count(); ++r) {
            tym.go_to(r);
            if (tym.table().deleted() || db::field_num(tym, "mag_new") != 0) continue;
            now[{db::field_text(tym, "material"), db::field_num(tym, "magazyn")}] +=
                db::field_num(tym, "ilosc");
        }
    for (const auto& [goods, q] : holds)
        if (now[goods] < q - 1e-9) return {goods.first, q};
    // Line by line (with lots): what the returns took back of the shares of each stored line,
    // against what the editor's line that stands for it (the same line number, or a summed line
    // listing it, of the same goods and warehouse) holds now; none, a line taken out: 0.
    if (lots && !L("no_stany")) {
        std::map<std::pair<uint32_t, std::string>, double> line_holds;
        for (size_t i = 0; i < stored.size(); ++i) {
            if (held[i] == 0) continue;
            uint32_t at = 0;
            for (uint32_t r = 1; r <= tym.table().record_count() && at == 0; ++r) {
                tym.go_to(r);
                if (tym.table().deleted() || db::field_num(tym, "mag_new") != 0) continue;
                const bool summed =
                    !platform::alltrim(db::field_text(tym, "pozsum")).empty() &&
                    platform::rtrim(db::field_text(tym, "ktore_sum")).find(stored[i].line) !=
                        std::string::npos;
                if (db::field_text(tym, "nr_poz_gl") == stored[i].line || summed) at = r;
            }
            if (at != 0 && (db::field_text(tym, "material") != shares[i].material ||
                            db::field_num(tym, "magazyn") != shares[i].magazyn))
                at = 0;
            line_holds[{at, shares[i].material}] += held[i];
        }
        for (const auto& [line, h] : line_holds) {
            double q = 0;
            if (line.first != 0) {
                tym.go_to(line.first);
                q = db::field_num(tym, "ilosc");
            }
            if (q < h - 1e-9) return {line.second, h};
        }
    }
    return {};
}

// Step 24: the lot shares of the documents a correction by return or a general correction
// corrects, gathered into auxiliary TYMCZAS records (mag_new the share's item number, -1 for
// 0) for the goods still on the correction; false: form D. Each share is a record of its own,
// an item's own share before its sub-items, in the order the corrected issue took them from
// the lots (oldest lot first): two shares of one price may be of two lots (two lot dates), which
// the return gives back to one by one, the newest first.
bool correction_lot_shares(int mode) {
    if (L("sp_ceny") || (mode != 11 && mode != 15)) return true;
    db::WorkArea& poz = area("pozycje");
    db::WorkArea& tym = area("tymczas");
    db::KeepArea keep_poz(&poz, db::KeepArea::kOrderRecord);
    db::KeepArea keep_tym(&tym, db::KeepArea::kOrderRecord);
    poz.set_order(1);
    const std::string pz = T("p_przds") + T("p_zkld");
    // Whether an item of the goods and warehouse stands on the correction.
    auto on_correction = [&](const std::string& mat, double mag) {
        for (uint32_t r = 1; r <= tym.table().record_count(); ++r) {
            tym.go_to(r);
            if (tym.table().deleted() || db::field_num(tym, "mag_new") != 0 ||
                db::field_text(tym, "material") != mat || db::field_num(tym, "magazyn") != mag)
                continue;
            return true;
        }
        return false;
    };
    struct Share {
        std::string gl;  // its main item's number
        bool sub;        // a sub-item (after the main item's own share)
        uint32_t rec;
    };
    const std::string list = T("odn_list");
    // The shares made, of every document of the list, and the documents.
    std::vector<uint32_t> made;
    std::vector<std::string> documents;
    for (size_t at = 0; at < list.size();) {
        const size_t bar = list.find('|', at);
        const std::string odn = platform::alltrim(
            list.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        at = bar == std::string::npos ? list.size() : bar + 1;
        if (odn.empty()) break;
        const std::string key = pz + platform::padl(odn, 6);
        std::vector<Share> shares;
        for (poz.seek(Value(key));
             !poz.eof() && db::field_text(poz, "przeds") + db::field_text(poz, "zaklad") +
                                   db::field_text(poz, "odnosnik") ==
                               key;
             poz.skip())
            shares.push_back({db::field_text(poz, "nr_poz_gl"),
                              platform::val(db::field_text(poz, "nr_poz")) == 0, poz.recno()});
        std::stable_sort(shares.begin(), shares.end(), [](const Share& a, const Share& b) {
            return a.gl != b.gl ? a.gl < b.gl : !a.sub && b.sub;
        });
        for (const Share& sh : shares) {
            if (!poz.seek(Value(key + sh.gl))) continue;
            const std::string mat = db::field_text(poz, "material");
            const double mag = db::field_num(poz, "magazyn");
            poz.go_to(sh.rec);
            if (!on_correction(mat, mag)) continue;
            db::AreaGuard g(tym.number());
            if (!tym.append_blank()) return false;
            const double nr = platform::val(db::field_text(poz, "nr_poz"));
            put(tym, "mag_new", Value(nr == 0 ? -1.0 : nr));
            put(tym, "material", db::field_value(poz, "material"));
            put(tym, "magazyn", db::field_value(poz, "magazyn"));
            put(tym, "cena", Value(db::field_num(poz, "cena")));
            put(tym, "ilosc", Value(db::field_num(poz, "il_analit")));
            put(tym, "old_ilosc", Value(db::field_num(poz, "ilosc")));
            made.push_back(tym.recno());
        }
        documents.push_back(odn);
    }
    // What the returns saved before this correction gave back of the documents' stock is no
    // longer theirs to give: taken off their shares, the newest lot's first, as each return
    // gave. The returns are those of the documents and of the corrected one (the other of a
    // pair whose goods went with one of them), each once.
    documents.push_back(T("_odnosnik"));
    std::vector<SaleShare> made_shares;
    for (const uint32_t r : made) {
        tym.go_to(r);
        made_shares.push_back({db::field_text(tym, "material"), db::field_num(tym, "magazyn"),
                               db::field_num(tym, "cena"), db::field_num(tym, "ilosc")});
    }
    const std::vector<double> held = returned_of_shares(documents, made_shares, T("_odnosnik"));
    for (size_t i = 0; i < made.size(); ++i) {
        if (held[i] == 0) continue;
        tym.go_to(made[i]);
        db::AreaGuard g(tym.number());
        put(tym, "ilosc", Value(made_shares[i].ilosc - held[i]));
    }
    return true;
}

std::string stored_customer();

// Whether another header carries the number of the document (an invoice or a receipt; never
// under sp_bloknrd, where step 25 moves it on silently), with no window. The edited document is
// known by its reference: the settling of a dead station's journal moves NAGLOWEK.
bool number_found_taken() {
    return (L("czy_fakt") || L("czy_parag") || L("czy_kasa")) && !L("sp_bloknrd") &&
           numer_zajety(L("czy_edycja"), V("_odnosnik"));
}

// Step 25: the reference of a new document and its number checked. A number another header
// carries is moved on here silently under sp_bloknrd; else `number_taken` is set and false
// returned: the save gives everything back before the operator is asked (form D).
bool reference_and_number(bool lkntopak, bool& number_taken) {
    select(area("pozycje"));
    if (!L("czy_edycja") && !L("bez_naglowkow")) {
        select(area("naglowek"));
        const std::string odn = save_point("reference") ? documents::daj_new_odn() : "";
        if (platform::alltrim(odn).empty()) return false;
        set("_odnosnik", Value(odn));
        // A receipt being issued is known by its reference from now on, so that the next start
        // settles it alone if this station dies before it is printed.
        if (L("czy_parag")) fiscal::note_receipt_reference(odn);
    }
    if (lkntopak && !L("czy_edycja") && !L("sp_ceny") && L("czy_fakt") &&
        !packaging::opak2dok(T("_kontrahent"), T("_odnosnik"), lkntopak))
        return false;
    // An edit that gives the document to another customer keeps that customer's balance with it.
    if (lkntopak && L("czy_edycja") && !L("sp_ceny") && L("czy_fakt")) {
        const std::string stored = stored_customer();
        if (stored != T("_kontrahent") &&
            !packaging::opak2dok_again(stored, T("_kontrahent"), T("_odnosnik"), lkntopak))
            return false;
    }
    if (L("czy_fakt") || L("czy_parag") || L("czy_kasa")) {
        if (number_found_taken()) {
            number_taken = true;
            return false;
        }
        spr_n(L("czy_edycja"), L("czy_parag") || L("czy_kasa"), V("_odnosnik"), L("sp_bloknrd"));
    }
    select(area("naglowek"));
    return true;
}

// The reservations of the order dok given up: each reserving line's goods card gets its
// reservation lowered in its journal copy and the line's reserved quantities become 0 in
// ZAMOW (kept in exit to be put back if the save gives up). TRANNAGL is left where it was;
// false: form D.
bool release_reservations(Exit& exit, const std::string& dok) {
    db::WorkArea& z = area("zamow");
    db::WorkArea& stan = area("stan_mag");
    db::WorkArea& jn = area("TRANNAGL");
    const uint32_t at = jn.recno();
    db::KeepArea keep_z(&z, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(&stan, db::KeepArea::kOrderRecord | db::KeepArea::kSelection);
    z.set_order(1);
    stan.set_order(2);
    const std::string zaklad = T("p_zkld");
    // What the order's records hold is recorded before the first of them changes.
    std::vector<orders::ReservationRelease::Line> held;
    std::vector<std::string> cards;
    for (z.seek(Value(zaklad + dok));
         !z.eof() && db::field_text(z, "odnosnik") == dok && db::field_text(z, "zaklad") == zaklad;
         z.skip()) {
        held.push_back({z.recno(), db::field_num(z, "il_blok"), db::field_num(z, "new_blok")});
        cards.push_back(orders::reservation_card(static_cast<int>(db::field_num(z, "magazyn")),
                                                 db::field_text(z, "material"),
                                                 db::field_num(z, "cena")));
    }
    if (held.empty()) return true;
    if (!exit.release.record(T("_odnosnik"), dok, held, cards)) return false;
    for (z.seek(Value(zaklad + dok));
         !z.eof() && db::field_text(z, "odnosnik") == dok && db::field_text(z, "zaklad") == zaklad;
         z.skip()) {
        const std::string material = db::field_text(z, "material");
        const double magazyn = db::field_num(z, "magazyn");
        const double cena = db::field_num(z, "cena");
        const double il_blok = db::field_num(z, "il_blok");
        const std::string key =
            platform::text::_pl(T("p_przds") + zaklad + "11" + material +
                                platform::str(cena, 13, 2) + platform::str(magazyn, 3));
        if (stan.seek(Value(key))) {
            select(stan);
            if (!stock::rek2tran("STAN_MAG", stock::kOpChange, "11", {}, {}, material, magazyn,
                                 stock::stanmag_cena(cena)))
                return false;
            db::WorkArea& tm = area("TRANMAG");
            put(tm, "rezerwacja", Value(db::field_num(tm, "rezerwacja") - il_blok));
        }
        exit.reservations.push_back({z.recno(), il_blok, db::field_num(z, "new_blok")});
        put(z, "il_blok", Value(0));
        put(z, "new_blok", Value(0));
        z.table().flush_record();
    }
    jn.go_to(at);
    return true;
}

// Step 26: the source orders and documents in the journal; false: form D.
bool source_documents(Exit& exit, bool zam_akt_st, std::string& doki_mem, uint32_t rek_trnag1) {
    const bool sa_zamow = exit.sa_zamow;
    const std::string typ = T("_typ");
    const std::string list = source_list();
    const int mode = static_cast<int>(N("_faktura"));
    if (!((typ == "nic" || typ == "rozchod") && mode < 11 && !list.empty() && !L("czy_oferta") &&
          !L("czy_zamowienie")))
        return true;
    db::WorkArea& nag = area("naglowek");
    db::WorkArea& jn = area("TRANNAGL");
    db::KeepArea keep(&nag, db::KeepArea::kOrderRecord);
    nag.set_order(3);
    const std::string pz = T("p_przds") + T("p_zkld");
    for (size_t i = 0; i + 7 <= list.size(); i += 7) {
        const std::string dok = list.substr(i + 1, 6);
        if (sa_zamow) {
            db::WorkArea& tym = area("tymczas");
            db::KeepArea kt(&tym, db::KeepArea::kRecord);
            bool used = false;
            for (tym.go_top(); !tym.eof(); tym.skip())
                if (db::field_text(tym, "zamodn") == dok) {
                    used = true;
                    break;
                }
            if (!used) continue;
        }
        if (!nag.seek(Value(pz + dok))) continue;
        if (L("zam_akt_dok"))
            doki_mem += db::field_text(nag, "dokument") + " " +
                        platform::padr(db::field_text(nag, "nr_dowodu"), 50) + " " +
                        platform::dtoc(db::field_value(nag, "data_dok").date()) + "\r\n";
        bool stary = false;
        {
            db::AreaGuard g(nag.number());
            if (!stock::nagl2tran(stock::kOpChange, dok, stary)) return false;
        }
        if (!stary) {
            const Value rec = [&] {
                db::AreaGuard g(nag.number());
                return db::read_rekord();
            }();
            db::AreaGuard g(jn.number());
            db::write_rekord(rec);
        }
        if (typ == "nic" && db::field_num(jn, "wtorny") == 0) put(jn, "wtorny", Value(2));
        const std::string line = T("_dokument") + " " + platform::padr(T("text_dowodu"), 50) + " " +
                                 platform::dtoc(V("_data_dok").date()) + "\r\n";
        const std::string opis = db::field_text(jn, "opis");
        put(jn, "opis",
            Value::memo(platform::alltrim(opis).empty() ? opis + line
                                                        : platform::rtrim(opis) + "/\r\n" + line));
        if (sa_zamow && zam_akt_st && !release_reservations(exit, dok)) return false;
        if (sa_zamow && L("zam_real")) {
            put(jn, "status", Value(3));
            put(jn, "data_wpl", V("_data_dok"));
        }
    }
    jn.go_to(rek_trnag1);
    return true;
}

// Step 27: a new advance invoice linked to the last document of its chain, whose journal copy
// (the whole header) gets the new document as its next one; false: form D.
bool advance_link(uint32_t rek_trnag1) {
    if (!L("f_zalicz") || L("czy_edycja")) return true;
    db::WorkArea& nag = area("naglowek");
    db::WorkArea& jn = area("TRANNAGL");
    db::KeepArea keep(&nag, db::KeepArea::kOrderRecord | db::KeepArea::kSelection);
    nag.set_order(3);
    const std::string ost = ost_odn_zal(N("rek_num"), true);
    set("fz_odn_p", Value(ost));
    if (num_of(ost) == -1 || !nag.seek(Value(T("p_przds") + T("p_zkld") + ost))) return true;
    select(nag);
    bool stary = false;
    const Value rec = db::read_rekord();
    if (!stock::nagl2tran(stock::kOpChange, db::field_text(nag, "odnosnik"), stary)) return false;
    {
        db::AreaGuard g(jn.number());
        db::write_rekord(rec);
    }
    put(jn, "odn_nast", V("_odnosnik"));
    jn.go_to(rek_trnag1);
    return true;
}

// Step 28: the fields of the journal header.
void header_fields(uint32_t rek_trnag1, const std::string& kor_odn, const std::string& doki_mem,
                   bool sa_zamow, const Value& stored_marks, std::vector<uint32_t>& given_up) {
    db::WorkArea& jn = area("TRANNAGL");
    db::WorkArea& nag = area("naglowek");
    jn.go_to(rek_trnag1);
    const int mode = static_cast<int>(N("_faktura"));
    const bool parag = L("czy_parag");
    const bool edycja = L("czy_edycja");
    put(jn, "przeds", V("p_przds"));
    put(jn, "zaklad", V("p_zkld"));
    put(jn, "dokument", V("_dokument"));
    put(jn, "numer", Value(platform::str(N("_nr_dowodu"), 6)));
    put(jn, "nr_dowodu", V("text_dowodu"));
    put(jn, "data_dok", V("_data_dok"));
    put(jn, "odnosnik", V("_odnosnik"));
    if (parag) {
        put(jn, "kontrahent", Value(platform::str(0, db::field_width(jn, "kontrahent"))));
        put(jn, "skrot", Value(""));
        if (mv::find("kontr"))
            set("kontr", num_of(T("_kontrahent")) > 0 ? V("_kontrahent") : Value());
    } else {
        put(jn, "kontrahent", V("_kontrahent"));
        put(jn, "skrot", V("_skrot"));
    }
    put(jn, "rodzaj_fa", V("_rodzaj_fa"));
    put(jn, "aktualny", Value(true));
    put(jn, "kol_ks", V("_kol"));
    const Value lustro = V("aLustrzane");
    if (lustro.is_array() && lustro.arr().size() >= 8)
        put(jn, "o_p_vat", lustro.at(8));
    else
        put(jn, "o_p_vat", Value(L("p_vat") ? "1" : "0"));
    put(jn, "uwagi_ks", V("__uwagi"));
    put(jn, "czy_nic", Value(T("_typ") == "nic"));
    put(jn, "dok_obcego", Value("  "));
    put(jn, "nr_obcego", Value(kor_odn));
    put(jn, "data_wst", V("_data_wst"));
    if (platform::alltrim(T("_waluta")).empty()) set("_waluta", Value("PLN"));
    put(jn, "waluta", V("_waluta"));
    put(jn, "bon_proc", Value(N("_bon_proc")));
    // The discount amount of a document's header is what its lines' discounts come to, however
    // the lines got them (copied from an order, then changed); only an amount typed for the
    // header and not yet spread over the lines stands as typed.
    // A delivery document's is its base's: its lines' discounts are what their values rounded
    // on its own basis leave, not a discount given.
    if (mode < 12 && !(bon_nie_pr() && !przel_bon()) && !delivery_document())
        set("_bonifik_n", Value(lines_header_discount(), 15, 2));
    put(jn, "bonifik_n", Value(N("_bonifik_n")));
    put(jn, "forma_plat", V("_forma_plat"));
    put(jn, "data_plat", V("_data_plat"));
    put(jn, "uwagi", V("_uwagi"));
    put(jn, "uwagi_fk", V("_uwagi_fk"));
    put(jn, "nr_zamow", V("_nr_zamow"));
    // A document made from a distributor's order carries the order's reference (the run that
    // made it declares _odn_psi), written with the header through the journal.
    if (const Value* psi = mv::find("_odn_psi"); psi && psi->is_char()) put(jn, "odn_psi", *psi);
    put(jn, "platnik", V("_platnik"));
    put(jn, "rola_plat", Value(N("_rola_plat")));
    put(jn, "czy_zaop", Value(L("_czy_narzut") ? "T" : "N"));
    put(jn, "od_brutta", Value(!L("_czy_vat")));
    const Value data_wpl = V("_data_wpl");
    const bool wpl_empty = !data_wpl.is_date() || data_wpl.date().empty();
    put(jn, "data_wpl",
        !L("czy_fakt") && wpl_empty && !L("czy_zamowienie") ? V("_data_dok") : data_wpl);
    const Value obow = V("_data_obow");
    put(jn, "data_obow", obow.is_date() && !obow.date().empty() ? obow : V("_data_dok"));
    put(jn, "kurs_walut", Value(N("cena_sprzedazy")));
    // The payment date says when the document was paid: an invoice or a correction saved anew
    // carries the date its operator gave; the date the editor proposed is only that of a payment
    // made now, none until its save records one (the settlement then dates it). An edit keeps
    // the stored date.
    put(jn, "data_zapl",
        edycja || !L("czy_fakt") ? V("_data_zpl") : Value(documents::given_payment_date()));
    put(jn, "data_potw", V("_data_potw"));
    put(jn, "stat_dok", V("_stat_dok"));
    put(jn, "data_kontr", V("_data_kont"));
    put(jn, "data_zakld", V("_data_zakl"));
    put(jn, "id_kurs", V("_id_kurs"));
    put(jn, "prz_zwol", V("_prz_zwol"));
    put(jn, "samofaktur", Value(L("jpk_samo")));
    put(jn, "trojstr2", Value(L("jpk_troj2")));
    put(jn, "marza", Value(N("jpk_marza")));
    put(jn, "vat_marza", Value(N("_vat_marza")));
    if (edycja) {
        put(jn, "czas", V("_czas"));
        put(jn, "operator", V("_operator"));
        // The marks of the postings made before, written with the document.
        carry_marks(jn, stored_marks);
    } else {
        put(jn, "czas", Value(platform::time_hhmmss()));
        put(jn, "operator", Value(T("pikoperator")));
    }
    if (mv::type_of("_osoba") == 'C') put(jn, "osoba", V("_osoba"));

    // Amounts: a return correction stores its totals negative.
    if (mode == 11) {
        set("global_wart", Value(-N("global_wart")));
        set("global_podat", Value(-N("global_podat")));
    }
    const double gw = N("global_wart"), gp = N("global_podat");
    if (documents::jestwaluta()) {
        put(jn, "wal_wart", Value(gw));
        put(jn, "wal_vat", Value(gp));
        // The złoty totals add the per-rate amounts turned one rate at a time, as the VAT
        // register, the book and the invoice's files take them.
        const PlnTotals pln = pln_header_totals(rodzaj_vat(), gw, gp, mode == 11 ? -1 : 1,
                                                db::field_value(jn, "od_brutta").as_log());
        put(jn, "kw_podatku", Value(pln.vat));
        put(jn, "wartosc", Value(pln.net));
    } else {
        put(jn, "kw_podatku", Value(gp));
        put(jn, "wartosc", Value(gw));
        put(jn, "wal_wart", Value(0));
        put(jn, "wal_vat", Value(0));
    }

    // Secondary mark, status, no-stock mark and description.
    const bool no_stany = L("no_stany");
    const bool lista = !source_list().empty();
    auto stored = [&](auto fn) {
        db::KeepArea keep(&nag, db::KeepArea::kOrderRecord);
        nag.set_order(3);
        if (nag.seek(Value(T("p_przds") + T("p_zkld") + T("_odnosnik")))) fn();
    };
    if ((T("_typ") == "nic" && mode < 11 && lista) || no_stany) {
        double wtorny = 0;
        if (L("f_zalicz"))
            wtorny = lista ? 1 : 0;
        else if (lista)
            wtorny = L("czy_oferta") ? 3 : (L("czy_zamowienie") ? 0 : 1);
        else if (edycja)
            wtorny = db::field_num(nag, "wtorny");
        put(jn, "wtorny", Value(wtorny));
        put(jn, "status", Value(L("czy_zamowienie") ? 1 : 0));
        if (no_stany) put(jn, "czy_nic", Value(true));
        if (doki_mem.empty() && edycja)
            stored([&] { put(jn, "opis", db::field_value(nag, "opis")); });
        else
            put(jn, "opis", Value::memo(doki_mem));
    } else if (sa_zamow) {
        put(jn, "opis", Value::memo(doki_mem));
    } else if (edycja) {
        stored([&] {
            put(jn, "wtorny", db::field_value(nag, "wtorny"));
            put(jn, "status", db::field_value(nag, "status"));
            put(jn, "opis", db::field_value(nag, "opis"));
            put(jn, "czy_nic", L("f_zalicz") ? Value(no_stany) : db::field_value(nag, "czy_nic"));
        });
    } else {
        const Value dd = V("_data_dost");
        const bool dd_empty = !dd.is_date() || dd.date().empty();
        put(jn, "czy_nic",
            Value((N("_dostawa") > 0 && dd_empty && no_stany) || T("_typ") == "nic"));
    }
    if (L("f_zalicz")) {
        if (mode == 11) {
            put(jn, "odn_poprz", Value(platform::str(-2, db::field_width(jn, "odn_poprz"))));
        } else {
            put(jn, "odn_poprz", V("fz_odn_p"));
            put(jn, "odn_nast", V("fz_odn_n"));
        }
    }
    if (N("sp_zamfakt") == 1 && L("czy_fakt") && !L("czy_zamowienie") && !L("czy_oferta") &&
        N("_zam_fakt") == 1)
        put(jn, "zam_fakt", Value(1));
    put(jn, "data_dost", V("_data_dost"));
    if (!delivery_base_ref().empty()) {
        // A delivery document is a secondary document of its base, named in its description.
        put(jn, "wtorny", Value(1));
        put(jn, "status", Value(0));
        const std::string opis = db::field_text(jn, "opis");
        put(jn, "opis",
            Value::memo(platform::alltrim(opis).empty() ? doki_mem + "\r\n"
                                                        : opis + "\r\n/" + doki_mem + "\r\n"));
        const Value ob = V("_data_obow");
        if (!ob.is_date() || ob.date().empty()) put(jn, "data_obow", V("_data_dost"));
    }
    if (parag) {
        put(jn, "nip_parag", Value(clean_nip(T("_nip_parag"))));
        put(jn, "kodurzfisk", Value(fiscal::st_kodurz()));
    }
    put(jn, "split_pay", Value(L("_podz_plat")));
    put(jn, "nowysrtran", Value(L("_NowySrTran")));
    put(jn, "oz_tow_gtu", V("_oz_tow_GTU"));
    put(jn, "oz_sw_mpp", V("_oz_SW_MPP"));
    put(jn, "oz_dow_dok", V("_oz_dow_dok"));
    put(jn, "status_vat", Value(N("_status_vat")));
    put(jn, "kor_param", V("_kor_param"));
    put(jn, "odn_kauc", V("psk_odn_2"));
    put(jn, "znacz_ksef", V("_znacz_ksef"));
    put(jn, "bank", Value(N("_bank")));
    put(jn, "odwr_obc", Value(L("_odwr_obc")));

    {
        db::AreaGuard g(jn.number());
        documents::zap_dod_dane(true, Value("TRANNAGL"));
        // A document made from an EDI delivery order keeps the order's data.
        if (orders::czy_delord()) orders::dlr_dane_dod();
    }
    jn.go_to(rek_trnag1);
    // The header semaphores of the document (and of the corrected one) are given up; the
    // records are named in given_up for the save to take them again should it stop before its
    // commit.
    select(nag);
    if (edycja) {
        db::semaf_f();
        given_up.push_back(nag.recno());
    }
    if (mode > 11) {
        db::KeepArea keep(&nag, db::KeepArea::kOrderRecord);
        nag.set_order(3);
        if (nag.seek(Value(T("p_przds") + T("p_zkld") + kor_odn.substr(kor_odn.size() - 6)))) {
            db::semaf_f();
            given_up.push_back(nag.recno());
        }
    }
}

// The fields of a line of TYMCZAS and of its item in TRANPOZ the lines of a save read and
// write, reached by their positions (found by name once for the save's tables).
constexpr std::array<std::string_view, 32> kLineFields = {
    "magazyn",    "material",   "ilosc",     "old_ilosc", "cena",       "ryczalt",   "vat_symbol",
    "old_vat",    "old_st_oss", "grupa",     "bon_proc",  "old_cw",     "cena_sp",   "cena_pobon",
    "old_kw_pod", "wart_obl",   "bonifik_p", "wartosc_p", "kw_podatku", "id_st_oss", "old_cena",
    "nr_pow",     "zamodn",     "powtyp",    "powglow",   "powwsp",     "odn_dost",  "poz_dost",
    "data_dost",  "mag_new",    "dok_kauc",  "papierosy"};
constexpr std::array<std::string_view, 46> kItemFields = {
    "data_dok",   "przeds",     "zaklad",    "odnosnik",   "magazyn",    "material",   "ilosc",
    "old_iloscp", "il_analit",  "cena",      "ryczalt",    "nr_poz",     "nr_poz_gl",  "vat_symbol",
    "old_vat",    "old_st_oss", "odl_vat",   "grupa",      "bon_proc",   "wold_cw",    "wcena_sp",
    "wcena_pobo", "wold_kw_po", "wwart_obl", "wbonifik_p", "wwartosc_p", "wkw_podatk", "old_cw",
    "cena_sp",    "cena_pobon", "wart_obl",  "bonifik_p",  "wartosc_p",  "kw_podatku", "old_kw_pod",
    "id_st_oss",  "old_cenasp", "nr_pow",    "zamodn",     "powtyp",     "powglow",    "powwsp",
    "odn_dost",   "poz_dost",   "data_dost", "dok_kauc"};

consteval size_t line_no(std::string_view name) {
    return db::field_slot(kLineFields, name);
}
consteval size_t item_no(std::string_view name) {
    return db::field_slot(kItemFields, name);
}

// A record of TYMCZAS or TRANPOZ read and written through the positions of its list.
template <size_t N>
struct Fields {
    db::WorkArea& w;
    const db::FieldPositions<N>& at;
    Value get(size_t i) const { return w.get(at[i]); }
    double num(size_t i) const { return db::field_num_at(w, at[i]); }
    std::string text(size_t i) const { return db::field_text_at(w, at[i]); }
    // The field as a logical value (false when it is not one), a logical field read from its
    // byte as its value reads it.
    bool log(size_t i) const {
        const int index = at[i];
        db::Table& t = w.table();
        if (t.fields().at(static_cast<size_t>(index)).type != 'L') return get(i).as_log();
        const std::string_view raw = t.raw(index);
        const char c = raw.empty() ? ' ' : raw[0];
        return c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
    void put(size_t i, const Value& v) const { w.put(at[i], v); }
};

// The positions of both lists in the save's TYMCZAS and TRANPOZ, found by name when the save
// begins; a line bound to another table (one opened meanwhile) has its positions found again.
struct LinePositions {
    db::FieldPositions<kLineFields.size()>& line;
    db::FieldPositions<kItemFields.size()>& item;
    const db::Table* line_table = nullptr;
    const db::Table* item_table = nullptr;
    static LinePositions bound(db::WorkArea& tym, db::WorkArea& jp) {
        static db::FieldPositions<kLineFields.size()> line_at(kLineFields);
        static db::FieldPositions<kItemFields.size()> item_at(kItemFields);
        return {line_at.in(tym), item_at.in(jp), &tym.table(), &jp.table()};
    }
    Fields<kLineFields.size()> of_line(db::WorkArea& tym) {
        if (&tym.table() != line_table) {
            line.in(tym);
            line_table = &tym.table();
        }
        return {tym, line};
    }
    Fields<kItemFields.size()> of_item(db::WorkArea& jp) {
        if (&jp.table() != item_table) {
            item.in(jp);
            item_table = &jp.table();
        }
        return {jp, item};
    }
};

// The area of an alias the lines ask for at every line: the one found last while no table was
// opened into it or closed there, else looked up again (a missing table is area's error).
class LineArea {
  public:
    explicit LineArea(std::string_view alias) : alias_(alias), kept_(alias) {}
    db::WorkArea& operator()() {
        if (db::WorkArea* w = kept_.find()) return *w;
        return area(alias_);
    }

  private:
    std::string_view alias_;
    db::KeptArea kept_;
};
db::WorkArea& items_area() {
    static LineArea a("pozycje");
    return a();
}
db::WorkArea& journal_items_area() {
    static LineArea a("TRANPOZ");
    return a();
}

// One line of TYMCZAS into TRANPOZ (operation 7); false: form D.
bool write_line(db::WorkArea& tym, int mode, bool waluta, LinePositions& at) {
    db::WorkArea& poz = items_area();
    select(poz);
    db::WorkArea& jp = journal_items_area();
    const auto line = at.of_line(tym);
    const auto item = at.of_item(jp);
    auto f = [&](size_t i) { return line.get(i); };
    auto fn = [&](size_t i) { return line.num(i); };
    // The item's fields are encoded into the image the new journal record is appended with
    // (a memo field, none in the list today, is put by itself after it).
    db::Table& jt = jp.table();
    char* image = nullptr;
    std::vector<std::pair<size_t, Value>> memos;
    auto to = [&](size_t i, const Value& v) {
        const db::Field& fd = jt.fields()[static_cast<size_t>(item.at[i])];
        if (db::is_memo_type(fd.type))
            memos.emplace_back(i, v);
        else
            db::encode_field(fd, v, image + fd.offset);
    };
    // A number into an item field.
    auto to_num = [&](size_t i, double x) {
        const db::Field& fd = jt.fields()[static_cast<size_t>(item.at[i])];
        if (db::is_memo_type(fd.type))
            to(i, Value(x));
        else
            db::encode_number_field(fd, x, image + fd.offset);
    };
    // A field of the item taken from the line's field as it stands: copied as its bytes give it
    // (a memo field on either side by its value), from the line's record read once.
    db::Table& lt = tym.table();
    std::string_view line_image;
    auto copy = [&](size_t i, size_t l) {
        const db::Field& fd = jt.fields()[static_cast<size_t>(item.at[i])];
        const int li = line.at[l];
        const db::Field& lf = lt.fields()[static_cast<size_t>(li)];
        if (db::is_memo_type(fd.type) || db::is_memo_type(lf.type))
            to(i, f(l));
        else
            db::copy_field(lf, line_image.substr(lf.offset, static_cast<size_t>(lf.length)), fd,
                           image + fd.offset);
    };
    // The amounts: each item field and the line field it comes from.
    static constexpr std::pair<size_t, size_t> kAmounts[] = {
        {item_no("cena_sp"), line_no("cena_sp")},
        {item_no("cena_pobon"), line_no("cena_pobon")},
        {item_no("wart_obl"), line_no("wart_obl")},
        {item_no("bonifik_p"), line_no("bonifik_p")},
        {item_no("wartosc_p"), line_no("wartosc_p")},
        {item_no("kw_podatku"), line_no("kw_podatku")}};
    // The fields copied as they are.
    static constexpr std::pair<size_t, size_t> kCopied[] = {
        {item_no("nr_pow"), line_no("nr_pow")},     {item_no("zamodn"), line_no("zamodn")},
        {item_no("powtyp"), line_no("powtyp")},     {item_no("powglow"), line_no("powglow")},
        {item_no("powwsp"), line_no("powwsp")},     {item_no("odn_dost"), line_no("odn_dost")},
        {item_no("poz_dost"), line_no("poz_dost")}, {item_no("data_dost"), line_no("data_dost")}};
    // A variable's value into an item field, read where it stands (a missing one as nothing).
    auto to_var = [&](size_t i, const mv::Name& name) {
        if (const Value* v = mv::find(name))
            to(i, *v);
        else
            to(i, Value());
    };
    double nr = 0;
    const bool appended = stock::rek2tran_new("POZYCJE", [&](db::WorkArea&, std::string& blank) {
        image = blank.data();
        line_image = lt.image();
        to_var(item_no("data_dok"), "_data_dok"_mv);
        to_var(item_no("przeds"), "p_przds"_mv);
        to_var(item_no("zaklad"), "p_zkld"_mv);
        to_var(item_no("odnosnik"), "_odnosnik"_mv);
        copy(item_no("magazyn"), line_no("magazyn"));
        copy(item_no("material"), line_no("material"));
        copy(item_no("ilosc"), line_no("ilosc"));
        if (mode > 11) copy(item_no("old_iloscp"), line_no("old_ilosc"));
        to_num(item_no("il_analit"), 0);
        copy(item_no("cena"), line_no("cena"));
        copy(item_no("ryczalt"), line_no("ryczalt"));
        nr = N("_nr_p"_mv) + 1;
        const Value number(platform::str(nr, 5));
        to(item_no("nr_poz"), number);
        to(item_no("nr_poz_gl"), number);
        copy(item_no("vat_symbol"), line_no("vat_symbol"));
        copy(item_no("old_vat"),
             mode == 14 || mode == 15 ? line_no("old_vat") : line_no("vat_symbol"));
        if (mode == 14 || mode == 15 || waluta)
            copy(item_no("old_st_oss"), line_no("old_st_oss"));
        else
            to_num(item_no("old_st_oss"), 0);
        to(item_no("odl_vat"), Value(" "));
        copy(item_no("grupa"), line_no("grupa"));
        copy(item_no("bon_proc"), line_no("bon_proc"));
        if (waluta) {
            to_num(item_no("wold_cw"), mode >= 11 ? fn(line_no("old_cw")) : 0.0);
            copy(item_no("wcena_sp"), line_no("cena_sp"));
            copy(item_no("wcena_pobo"), line_no("cena_pobon"));
            if (mode > 11) copy(item_no("wold_kw_po"), line_no("old_kw_pod"));
            copy(item_no("wwart_obl"), line_no("wart_obl"));
            copy(item_no("wbonifik_p"), line_no("bonifik_p"));
            copy(item_no("wwartosc_p"), line_no("wartosc_p"));
            copy(item_no("wkw_podatk"), line_no("kw_podatku"));
            to_num(item_no("old_cw"), documents::wal2zl(fn(line_no("old_cw"))));
            for (const auto& [i, l] : kAmounts) to_num(i, documents::wal2zl(fn(l)));
            if (mode > 11)
                to_num(item_no("old_kw_pod"), documents::wal2zl(fn(line_no("old_kw_pod"))));
            copy(item_no("id_st_oss"), line_no("id_st_oss"));
        } else {
            to_num(item_no("old_cw"), mode >= 11 ? fn(line_no("old_cw")) : 0.0);
            for (const auto& [i, l] : kAmounts) copy(i, l);
            if (mode > 11) copy(item_no("old_kw_pod"), line_no("old_kw_pod"));
            copy(item_no("old_cenasp"), line_no("old_cena"));
        }
        for (const auto& [i, l] : kCopied) copy(i, l);
    });
    if (!appended) return false;
    set("_nr_p"_mv, Value(nr));
    for (const auto& [i, v] : memos) item.put(i, v);
    // The lump-sum sums of the postings.
    if (L("_wrk_ryczalt"_mv) && L("p_ryczalt"_mv) && L("czy_fakt"_mv)) {
        // A line's lump-sum code is its rate: its value goes to the register's column of that
        // rate in the document's year (_kw_<column>), the column the statement of documents
        // posts it in; a rate of no column adds nothing.
        const double r = fn(line_no("ryczalt"));
        double stawki[10];
        const Value d_dok = V("_data_dok"_mv);
        int y = 0, m = 0, d = 0;
        if (d_dok.is_date() && !d_dok.date().empty()) platform::split_date(d_dok.date(), y, m, d);
        platform::suite::czytaj_rycz(platform::str(y, 4, 0), stawki);
        for (int i = 0; i < 10; ++i)
            if (r != 0 && std::fabs(r - stawki[i]) < 1e-9) {
                const double add =
                    waluta ? db::field_num(jp, "wwartosc_p") - db::field_num(jp, "wold_cw")
                           : db::field_num(jp, "wartosc_p") - db::field_num(jp, "old_cw");
                const std::string name = "_kw_" + std::to_string(i);
                set(name, Value(N(name) + add));
                break;
            }
    }
    return true;
}

// What an edited sale's returns gave back of its old shares, by TYMCZAS record (none: null).
using ReturnedParts = std::shared_ptr<const std::map<uint32_t, double>>;

// The stock of one line (written or not); false: form D. returned: what the lowering of an
// edited sale leaves with its old shares.
bool line_stock(db::WorkArea& tym, int mode, bool written,
                const std::shared_ptr<const stock::LotShareCommon>& common, LinePositions& at,
                const ReturnedParts& returned) {
    const bool price_history = !L("sp_ceny"_mv);
    if ((L("czy_edycja"_mv) || mode == 15) && price_history)
        set("starsza_il"_mv, Value(at.of_line(tym).num(line_no("old_ilosc"))));
    if (L("no_stany"_mv)) return true;
    select(tym);
    uint32_t card = 0;
    stock::AktStTowArgs movement;
    movement.card = &card;
    if (!stock::akt_st_tow(T("_typ"_mv), movement)) return false;
    if (!price_history) return true;
    const std::string old_typ = T("_typ"_mv);
    const bool old_n_stany = L("no_stany"_mv);
    const double old_uj = N("ujemna_sprz"_mv);
    struct Restore {
        std::string t;
        bool n;
        double u;
        ~Restore() {
            set("_typ"_mv, Value(t));
            set("no_stany"_mv, Value(n));
            set("ujemna_sprz"_mv, Value(u));
        }
    } restore{old_typ, old_n_stany, old_uj};
    const double starsza = N("starsza_il"_mv);
    // The source's fields: the item written, or the line of TYMCZAS.
    db::WorkArea& jp = journal_items_area();
    const auto line = at.of_line(tym);
    std::optional<Fields<kItemFields.size()>> item;
    if (written) item.emplace(at.of_item(jp));
    const auto from_num = [&](size_t item_i, size_t line_i) {
        return item ? item->num(item_i) : line.num(line_i);
    };
    const auto from_text = [&](size_t item_i, size_t line_i) {
        return item ? item->text(item_i) : line.text(line_i);
    };
    const double ilosc = from_num(item_no("ilosc"), line_no("ilosc"));
    if (mode == 15) {
        if (ilosc > starsza) {
            set("_typ"_mv, Value("rozchod"));
            set("no_stany"_mv, Value(false));
        } else if (ilosc < starsza) {
            set("ujemna_sprz"_mv, Value(-1));
            set("_typ"_mv, Value("ujemny_rozchod"));
            set("no_stany"_mv, Value(false));
        } else {
            set("_typ"_mv, Value("nic"));
            set("no_stany"_mv, Value(true));
        }
    }
    stock::LotContext c;
    c._operacja = T("_typ"_mv);
    c._ilosc = mode == 15 && c._operacja == "ujemny_rozchod" ? starsza - ilosc : ilosc - starsza;
    c._mater = from_text(item_no("material"), line_no("material"));
    c._mag = static_cast<int>(from_num(item_no("magazyn"), line_no("magazyn")));
    c._czy_edycja = L("czy_edycja"_mv);
    c.poznaminus = mode == 15;
    c.common = common;
    c.returned = returned;
    c.card = card;
    if (written) {
        c._odn = item->text(item_no("odnosnik"));
        c._n_p = item->text(item_no("nr_poz"));
        c.bez_zapisu = false;
        c._cena_s = item->num(item_no("cena_sp"));
        c._cena_pb = item->num(item_no("cena_pobon"));
        c._wart = item->num(item_no("wartosc_p"));
        c.gr_kontr = V("_gr_kontr"_mv);
        c.czy_br = !L("_czy_vat"_mv);
        c.st_vat = item->text(item_no("vat_symbol"));
    } else {
        c._odn = "0";
        c._n_p = db::field_text(tym, "nr_poz_gl");
        c.bez_zapisu = true;
    }
    return stock::analiza_stanow(c);
}

// The part of each old share of an edited sale (TYMCZAS lines with mag_new, in the order the
// stored sale took them from the lots) that its saved returns gave back already; null when
// none did or the register keeps no lots.
ReturnedParts returned_parts(db::WorkArea& tym) {
    if (L("sp_ceny"_mv)) return nullptr;
    db::KeepArea keep(&tym, db::KeepArea::kRecord);
    std::vector<uint32_t> recs;
    std::vector<SaleShare> shares;
    for (uint32_t r = 1; r <= tym.table().record_count(); ++r) {
        tym.go_to(r);
        if (tym.table().deleted() || db::field_num(tym, "mag_new") == 0) continue;
        recs.push_back(r);
        shares.push_back({db::field_text(tym, "material"), db::field_num(tym, "magazyn"),
                          db::field_num(tym, "cena"), db::field_num(tym, "ilosc")});
    }
    const std::vector<double> held = returned_of_shares(T("_odnosnik"_mv), shares);
    auto out = std::make_shared<std::map<uint32_t, double>>();
    for (size_t i = 0; i < recs.size(); ++i)
        if (held[i] != 0) (*out)[recs[i]] = held[i];
    return out->empty() ? nullptr : out;
}

// The gross sale price of a packaging line in PLN: on a document priced net, the gross price
// its card keeps when it keeps it gross (a price in a foreign currency is not the card's).
double packaging_price(const std::string& mat, int mag, double cena, double cena_sp,
                       const std::string& vat, bool waluta) {
    double br = cena_sp;
    if (L("_czy_vat"_mv))
        br = waluta ? cena_sp + platform::e_round(
                                    cena_sp * platform::suite::getprocptu(Value(vat)) / 100, 2)
                    : packaging::packaging_gross(mat, mag, cena, cena_sp, Value(vat));
    return waluta ? documents::wal2zl(br) : br;
}

// The customer of the stored header an edit overwrites (the header at _rek_nagl).
std::string stored_customer() {
    db::WorkArea& nag = area("naglowek");
    db::KeepArea keep(&nag, db::KeepArea::kAll);
    const auto rec = static_cast<uint32_t>(N("_rek_nagl"));
    if (rec == 0 || rec > nag.table().record_count()) return T("_kontrahent"_mv);
    nag.go_to(rec);
    return db::field_text(nag, "kontrahent");
}

// Whether the stored header an edit overwrites (the header at _rek_nagl) moved stock.
bool stored_moved_stock() {
    db::WorkArea& nag = area("naglowek");
    db::KeepArea keep(&nag, db::KeepArea::kAll);
    const auto rec = static_cast<uint32_t>(N("_rek_nagl"));
    if (rec == 0 || rec > nag.table().record_count()) return false;
    nag.go_to(rec);
    return !db::field_value(nag, "czy_nic").as_log();
}

// The stock a stored line of an edited document issued, given back while the document itself
// now moves no stock: the line goes through the stock as one the editing took to nothing (its
// quantity 0 for the movement), its own quantity kept for the document. False: form D.
bool line_given_back(db::WorkArea& tym, int mode,
                     const std::shared_ptr<const stock::LotShareCommon>& common, LinePositions& at,
                     const ReturnedParts& returned) {
    if (at.of_line(tym).num(line_no("old_ilosc")) == 0) return true;
    struct Back {
        db::WorkArea& t;
        uint32_t rec;
        Value ilosc;
        ~Back() {
            t.go_to(rec);
            db::put_field(t, "ilosc", ilosc);
            set("no_stany"_mv, Value(true));
        }
    } back{tym, tym.recno(), db::field_value(tym, "ilosc")};
    db::put_field(tym, "ilosc", Value(0));
    set("no_stany"_mv, Value(false));
    return line_stock(tym, mode, false, common, at, returned);
}

// Whether a correction that writes only its lines of a quantity (a return, a price or VAT
// correction) has none of them: every line of the corrected document has nothing left (a general
// correction took it to 0). Its save would write a header without lines. Packaging lines of its
// packaging window (crates given back with no goods) are its items.
bool correction_without_quantities(db::WorkArea& tym, int mode) {
    if (mode < 11 || mode > 14) return false;
    if (L("czy_opak"))
        if (db::WorkArea* op = db::areas().find("tymopak")) {
            db::KeepArea keep_op(op, db::KeepArea::kRecord);
            for (uint32_t r = 1; r <= op->table().record_count(); ++r) {
                op->go_to(r);
                if (!op->table().deleted() && db::field_text(*op, "stary") == " " &&
                    !platform::alltrim(db::field_text(*op, "opakowanie")).empty() &&
                    db::field_num(*op, "ilosc") != 0)
                    return false;
            }
        }
    db::KeepArea keep(&tym, db::KeepArea::kOrderRecord);
    tym.set_order(1);
    for (tym.go_top(); !tym.eof(); tym.skip()) {
        if (db::field_num(tym, "mag_new") != 0) break;
        if (!platform::alltrim(db::field_text(tym, "material")).empty() &&
            db::field_num(tym, "ilosc") != 0)
            return false;
    }
    return true;
}

void tell_nothing_to_correct(bool automat) {
    if (automat)
        serial_log(platform::text::_p("Brak pozycji do skorygowania"), Value(1));
    else
        platform::tk::kom3(Value::array({Value("Brak pozycji do skorygowania !"),
                                         Value("Pozycje dokumentu korygowanego maja` ilos`c` 0."),
                                         Value("Dokument nie zostal` zapisany.")}),
                           0, 0, 3);
}

// Step 30, A to G1: the lines into the journal, then the tobacco mark of the journal header
// record rek_trnag1; false: form D.
bool lines_and_stock(bool lkntopak, uint32_t rek_trnag1) {
    db::WorkArea& tym = area("tymczas");
    select(tym);
    tym.set_order(1);
    tym.go_top();
    set("_nr_p"_mv, Value(N("numer_ost"_mv)));
    const int mode = static_cast<int>(N("_faktura"_mv));
    const bool waluta = documents::jestwaluta();
    const bool delivery = !delivery_base_ref().empty();
    bool czy_papierosy = false;
    // The document's date, enterprise and branch every lot share of the save writes.
    const auto common = std::make_shared<const stock::LotShareCommon>(stock::lot_share_common());
    db::WorkArea& jp = area("TRANPOZ");
    LinePositions at = LinePositions::bound(tym, jp);
    // The customer whose balance the stored lines of an edited document were posted to: an
    // edit that changed the customer gives them back to that one, not to the new one.
    const std::string kontr = T("_kontrahent"_mv);
    const std::string stored_kontr = L("czy_edycja"_mv) ? stored_customer() : kontr;
    // An edit whose document now moves no stock (an invoice of dated items opened again with no
    // delivery date of its own, whose delivery documents issue the goods after the save) gives
    // back what its stored document issued, as if the editing had taken every line to nothing.
    const bool give_back = L("czy_edycja"_mv) && L("no_stany"_mv) && stored_moved_stock();
    const ReturnedParts returned = L("czy_edycja"_mv) ? returned_parts(tym) : nullptr;
    tym.go_top();
    for (; !tym.eof(); tym.skip()) {
        set("bez_zapisu"_mv, Value(false));
        const auto line = at.of_line(tym);
        if (line.num(line_no("mag_new")) != 0) {
            if (L("czy_edycja"_mv)) continue;
            break;
        }
        set("starsza_il"_mv, Value(0));
        if (platform::alltrim(line.text(line_no("material"))).empty()) continue;
        const bool written = line.num(line_no("ilosc")) != 0 || mode == 15;
        if (written) {
            if (!write_line(tym, mode, waluta, at)) return false;
            if (delivery && !delivery_base_item()) return false;
        } else {
            set("bez_zapisu"_mv, Value(true));
        }
        if (!written || give_back) {
            if (lkntopak && line.text(line_no("grupa")) == "o" &&
                line.num(line_no("old_ilosc")) != 0 && !line.log(line_no("dok_kauc"))) {
                const double cena = packaging_price(
                    line.text(line_no("material")), static_cast<int>(line.num(line_no("magazyn"))),
                    line.num(line_no("cena")), line.num(line_no("cena_sp")),
                    line.text(line_no("vat_symbol")), waluta);
                if (!packaging::opak2kontr(stored_kontr, line.text(line_no("material")),
                                           static_cast<int>(line.num(line_no("magazyn"))),
                                           line.num(line_no("cena")),
                                           line.num(line_no("old_ilosc")), cena, lkntopak))
                    return false;
            }
        }
        // The line's own journal record, which the lot analysis may leave for a lot share.
        const uint32_t item_rec = written ? jp.recno() : 0;
        if (give_back) {
            if (!line_given_back(tym, mode, common, at, returned)) return false;
        } else if (!line_stock(tym, mode, written, common, at, returned)) {
            return false;
        }
        // The packaging of a written line goes to the customer's balance with its stock: not
        // on a document that moves none, nor without lots. The line's own record holds its
        // goods type and the whole line's quantity (a lot share holds neither).
        if (written && lkntopak && !L("no_stany"_mv) && !L("sp_ceny"_mv)) {
            if (jp.recno() != item_rec) jp.go_to(item_rec);
            const auto item = at.of_item(jp);
            if (item.text(item_no("grupa")) == "o" && !item.log(item_no("dok_kauc"))) {
                const double starsza = N("starsza_il"_mv);
                const double il = item.num(item_no("ilosc"));
                const std::string mat = item.text(item_no("material"));
                const int mag = static_cast<int>(item.num(item_no("magazyn")));
                const double price = item.num(item_no("cena"));
                const double cena = packaging_price(mat, mag, price, item.num(item_no("cena_sp")),
                                                    item.text(item_no("vat_symbol")), waluta);
                const double sign = mode == 11 ? -1 : 1;
                if (stored_kontr != kontr && starsza != 0) {
                    if (!packaging::opak2kontr(stored_kontr, mat, mag, price, sign * starsza, cena,
                                               lkntopak) ||
                        !packaging::opak2kontr(kontr, mat, mag, price, -sign * il, cena, lkntopak))
                        return false;
                } else if (!packaging::opak2kontr(kontr, mat, mag, price, sign * (starsza - il),
                                                  cena, lkntopak)) {
                    return false;
                }
            }
        }
        if (!czy_papierosy) czy_papierosy = at.of_line(tym).log(line_no("papierosy"));
        select(tym);
    }
    db::WorkArea& jn = area("TRANNAGL");
    jn.go_to(rek_trnag1);
    put(jn, "papierosy", Value(czy_papierosy));
    return save_point("lines");
}

}  // namespace

bool packaging_to_balance() {
    return L("sp_kntopak") && L("czy_fakt") && N("_faktura") <= 11;
}

bool packaging_reaches_balance() {
    if (!packaging_to_balance() || L("sp_ceny")) return false;
    // A document that moves no stock writes no balance of its own; one made from delivery notes
    // (its goods left with them) carries the crates the notes' saves put on the balance.
    return !L("no_stany") || made_from_notes();
}

bool made_from_notes() {
    const std::string list = source_list();
    if (!L("no_stany") || T("_typ") != "nic" || list.size() < 7 || list[0] == '?') return false;
    // The documents of the list are of one kind: receipts (a fiscal kind) took their crates with
    // their fiscal receipts and put none onto a balance.
    db::WorkArea& nag = area("naglowek");
    db::KeepArea keep(&nag, db::KeepArea::kOrderRecord);
    nag.set_order(3);
    if (!nag.seek(Value(T("p_przds") + T("p_zkld") + list.substr(1, 6)))) return true;
    return !dok_fiskalny(db::field_text(nag, "dokument"), "1");
}

void set_save_point_hook(SavePointHook hook) {
    save_point_hook() = std::move(hook);
}

bool write_all(const Value& czy_przesyly_in, const Value& czy_dr_dok_in, const Value& wart_zal_ed) {
    // Step 1: entry state.
    db::WorkArea& tym = area("tymczas");
    Exit exit;
    exit.n_rek_tym = tym.table().record_count();
    db::WorkArea& dok = area("dokument");
    uint32_t rek_dok = dok.recno();

    mv::PrivateScope scope;
    scope.declare("czy_przesyly", czy_przesyly_in.is_char() ? czy_przesyly_in : Value("tak"));
    scope.declare("czy_dr_dok", czy_dr_dok_in.is_log() ? czy_dr_dok_in : Value(false));
    scope.declare("wart_zal_ed", wart_zal_ed);
    for (const char* n : {"bez_naglowkow", "ekr_", "_nr_p", "kor_odn", "rob_to", "starsza_il",
                          "bez_zapisu", "akt_rekord"})
        scope.declare(n);
    scope.declare("numer_ost", Value(0));
    scope.declare("do_ksiegi", Value(0));
    for (int i = 0; i <= 9; ++i) scope.declare("_kw_" + std::to_string(i), Value(0));
    scope.declare("id_kurs_ks", Value(""));
    scope.declare("kurs_ks", Value(0));

    const int mode = static_cast<int>(N("_faktura"));
    const double n_seryjny = N("nSeryjny");
    const bool automat = n_seryjny == 2;
    std::string cTow2Vat;
    double rozr_wart = 0, rozr_kw_pod = 0;
    const double old_global = N("global_wart");

    // Step 2: dates of a mirror document.
    const Value lustro = V("aLustrzane");
    if (lustro.is_array()) {
        static const std::pair<size_t, const char*> kDates[] = {
            {13, "_data_wst"},  {14, "_data_wpl"},  {15, "_data_obow"},
            {16, "_data_plat"}, {18, "_data_zpl"},  {19, "_data_potw"},
            {20, "_data_dost"}, {21, "_data_kont"}, {22, "_data_zakl"}};
        for (const auto& [i, n] : kDates)
            if (lustro.arr().size() >= i) set(n, lustro.at(i));
    }
    // A document in a foreign currency without its rate has no złoty values: the header, the
    // book, the VAT register and the settlement would take its currency amounts for złoty.
    if (documents::jestwaluta() && N("_wart_kursu") <= 0) {
        if (automat)
            serial_log(platform::text::_p("Brak kursu waluty dla dokumentu"), Value(1));
        else
            platform::tk::kom3(Value("Brak kursu waluty dla dokumentu !"), 0, 0, 3);
        return exit.a();
    }
    // A stored document's shares in settlements checked before the save trusts them, nothing
    // written and no lock held: one whose share row is lost or damaged is refused, its
    // document and entry named, as its deletion is.
    if (L("czy_edycja") && L("_wrk_rozrach") && N("sp_rozr") != 3 &&
        !platform::suite::stored_shares_hold(T("_odnosnik"), !automat)) {
        if (automat)
            serial_log(platform::text::_p("Bl`e`dny udzial` dokumentu w rozrachunku"), Value(1));
        return exit.a();
    }
    // A correction with no line of a quantity left to correct is refused before anything is
    // written, as its header alone would be saved.
    if (correction_without_quantities(tym, mode)) {
        tell_nothing_to_correct(automat);
        return exit.a();
    }
    // Step 3: the split-payment notice.
    const double brutto = N("global_wart") + N("global_podat");
    const std::string waluta = T("_waluta");
    if (L("bylo_f10") && (L("czy_fakt") || L("czy_kasa")) && !automat &&
        std::string("PLN,   ").find(waluta) != std::string::npos && L("p_vat") && brutto > 15000 &&
        !L("_podz_plat")) {
        Value lines = Value::array();
        lines.arr().push_back(Value("Wartos`c` dokumentu przekroczyl`a 15 000 PLN."));
        lines.arr().push_back(Value("Mimo to nie ustawiono na dokumencie nadruku:"));
        lines.arr().push_back(Value("\"Metoda podzielonej pl`atnos`ci\"."));
        set("_podz_plat",
            Value(platform::tk::decyzja(true, Value("Chcesz aby napis pojawil` sie` na wydruku?"),
                                        0, 0, lines)));
    }
    // Step 4: additional information and the subject of taxation.
    bool sv_info_ue = true, czy_stat_7 = false;
    if (!L("bylo_f10") && (L("czy_fakt") || L("czy_kasa")) && !automat) {
        documents::add_info(Value(""), Value(mode >= 11 ? "3" : "1"),
                            Value(L("czy_zamowienie") ? 2 : 0), Value(source_list()));
        set("bylo_f10", Value(true));
        if (db::WorkArea* b = db::areas().find("baza_dok")) {
            db::KeepArea keep(b, db::KeepArea::kOrder);
            b->set_order(1);
            b->seek(Value(T("p_przds") + T("p_zkld") + T("_dokument")));
        }
        tow2vated(L("czy_edycja"), cTow2Vat, sv_info_ue, czy_stat_7);
    } else if (L("czy_parag")) {
        fiscal::fp6_formpl();
    }
    // Step 5: the corrected document's reference.
    const std::string kor_odn =
        mode >= 11 ? platform::padl(platform::alltrim(T("_odnosnik")), 15) : std::string(15, ' ');
    set("kor_odn", Value(kor_odn));
    // Step 6: debt control (short documents are not controlled).
    if (mode != 2 && mode != 4) {
        double nowa = N("global_wart") + N("global_podat") - N("_old_wart");
        if (documents::jestwaluta())
            nowa = documents::wal2zl(N("global_wart")) + documents::wal2zl(N("global_podat")) -
                   documents::wal2zl(N("_old_wart"));
        Value zadl = V("nZadluzenie"), zezw = V("zezw_klienta"), niezr = V("zam_niezr");
        const bool ok = save_point("checks") && ok_zadluzenie(T("_kontrahent"), Value(nowa), zadl,
                                                              zezw, niezr, Value(n_seryjny));
        if (mv::find("nZadluzenie")) set("nZadluzenie", zadl);
        if (mv::find("zezw_klienta")) set("zezw_klienta", zezw);
        if (mv::find("zam_niezr")) set("zam_niezr", niezr);
        if (!ok) return exit.a();
    }
    // Step 7: settlement value.
    if (L("f_zalicz") && L("czy_edycja") && wart_zal_ed.is_num()) {
        rozr_wart = wart_zal_ed.num();
    } else {
        rozr_wart = N("global_wart") + N("global_podat");
        rozr_kw_pod = N("global_podat");
    }
    // Step 8: a correction of an advance invoice needs the corrected one.
    if (L("f_zalicz") && mode == 11) {
        if (platform::alltrim(T("f_odn_zal")).empty()) {
            platform::tk::kom3(Value("Bl`e`dnie okres`lony odnos`nik korygowanej zaliczki!"), 0, 0,
                               3);
            return exit.a();
        }
        Value wart(rozr_wart), kw_pod(rozr_kw_pod);
        rozr_wart = f_wart_zwrotu(N("f_kw_zwrotu"), T("f_odn_zal"), wart, kw_pod);
        rozr_kw_pod = kw_pod.as_num();
    }
    // Step 9.
    const double old_podat = N("global_podat");
    // Step 10: the payment of an advance invoice.
    std::string uw(40, ' ');
    if (L("f_zalicz")) {
        Value wart(rozr_wart), data_zpl = V("_data_zpl"), uwagi(uw);
        const bool paid = plat_zalicz(wart, data_zpl, uwagi,
                                      Value(N("global_wart") + N("global_podat")), V("czy_edycja"));
        rozr_wart = wart.as_num();
        set("_data_zpl", data_zpl);
        uw = uwagi.as_str();
        if (!paid) return exit.a();
    }
    // Step 11: whether the document closes its advance chain, and who moves the chain's stock.
    bool czy_zamk_fz = false;
    if (L("f_zalicz") && mode != 11) {
        Value next = V("fz_odn_n");
        czy_zamk_fz =
            zamk_c_zal_full(V("_odnosnik"), Value(rozr_wart), Value(old_global + old_podat),
                            L("czy_edycja") ? V("_odnosnik") : Value(), Value(true), Value(), next);
        set("fz_odn_n", next);
        if (czy_zamk_fz && L("no_stany") && source_list().empty()) {
            auto restore_totals = [&] {
                set("global_wart", Value(old_global));
                set("global_podat", Value(old_podat));
            };
            bool mozna = L("mozna_zmienic");
            const bool czy_aktual = spr_akt_st(N("rek_num"), mozna, L("wtor_kas")) == 1;
            set("mozna_zmienic", Value(mozna));
            if (czy_aktual) {
                set("no_stany", Value(false));
                // The sale date that only follows the delivery date follows the one the goods
                // now taken off stock get (the header, before, had none to give it).
                const platform::Date delivered = ddostzal(V("_data_dok").date());
                if (L("sp_cspgray") && !delivered.empty()) set("_data_wpl", Value(delivered));
                set("_typ", Value("rozchod"));
                if (!zrob_akt_st()) {
                    restore_totals();
                    return exit.a();
                }
            } else if (mozna) {
                restore_totals();
                return exit.a();
            }
        }
    }
    // The settlement value and VAT and the EU-summary answers go to the postings after the save.
    SaveTotals totals;
    totals.rozr_wart = rozr_wart;
    totals.rozr_kw_pod = rozr_kw_pod;
    totals.old_global = old_global;
    totals.do_zaplaty = N("global_wart") + N("global_podat");
    totals.sv_info_ue = sv_info_ue;
    totals.czy_stat_7 = czy_stat_7;
    totals.czy_zamk_fz = czy_zamk_fz;
    totals.uw = uw;
    // Step 12: closing the invoice against later changes (only kinds of the VAT register).
    if (N("_zam_fakt") == 0 && N("sp_zamfakt") == 1 && L("czy_fakt") && !L("czy_zamowienie") &&
        !L("czy_oferta") && !automat && czy_faktsp(T("_dokument"))) {
        Value lines = Value::array();
        lines.arr().push_back(Value("Zamknie`cie faktury sl`ux`y do zablokowania"));
        lines.arr().push_back(Value("mox`liwos`ci po`z`niejszej jej modyfikacji."));
        set("_zam_fakt",
            Value(platform::tk::decyzja(true, Value("Zamkna`c` fakture`?"), 0, 0, lines) ? 1 : 0));
    }
    // Step 13: the note.
    if (!automat) exit.ekr = platform::tk::kom4(Value("zapis danych ..."));
    set("ekr_", exit.ekr);
    // Step 14: flags of the source orders.
    bool lista = !source_list().empty();
    scope.declare("zam_akt_dok", Value(lista && !L("f_zalicz")));
    bool zam_akt_st = lista && !L("f_zalicz");
    if (L("f_zalicz")) {
        if (!L("no_stany") && !lista) {
            // An advance invoice that moves the chain's stock realises the chain's order.
            s_doki(Value(f_daj_zamow(N("rek_num"))));
            lista = !source_list().empty();
            set("zam_akt_dok", Value(false));
            zam_akt_st = lista;
            set("zam_real", Value(lista));
            if (lista && platform::fs::file("lobrant"))
                set("zam_real",
                    Value(platform::tk::decyzja(
                        true, Value("Ustawic` status zamo`wienia na \"zrealizowane\"?"))));
        } else if (lista) {
            set("zam_akt_dok", Value(true));
            zam_akt_st = !L("no_stany");
            if (L("no_stany")) set("zam_real", Value(false));
        } else {
            set("zam_real", Value(false));
            set("zam_akt_dok", Value(false));
            zam_akt_st = false;
        }
    }
    // A number another station took after it was proposed is found under the locks, before the
    // journal is made: the save gives back everything it holds (the locks, the orders table and
    // the note), the operator chooses the number in the window, and the save runs again from
    // here, the new number checked again under the locks.
    for (bool number_taken = false;;) {
        if (number_taken) {
            number_taken = false;
            spr_n(L("czy_edycja"), L("czy_parag") || L("czy_kasa"), V("_odnosnik"), Value(false));
            if (!automat) exit.ekr = platform::tk::kom4(Value("zapis danych ..."));
            set("ekr_", exit.ekr);
        }
        // Step 15: the orders table.
        exit.sa_zamow = !source_list().empty() && source_list()[0] == '?';
        if (exit.sa_zamow && !db::_open_set("ZAMOW", "S")) return exit.a();
        // Step 16.
        exit.lkntopak = packaging_to_balance();
        // Step 17: the buyer's tax number of a receipt asked for during the item editing.
        if (const Value* altf8 = mv::find("bylo_altf8"); altf8 && altf8->is_log() && altf8->log())
            set("_nip_parag", Value(daj_nip_knt(T("_kontrahent"))));
        // Step 18: DOKUMENT on the document's kind.
        {
            db::KeepArea keep(&dok, db::KeepArea::kOrder | db::KeepArea::kSelection);
            dok.set_order(1);
            dok.seek(Value(T("p_przds") + T("p_zkld") + T("_dokument")));
        }
        // Step 19: the lock set; a refusal is told once every lock is given back.
        if (!save_point("locks")) return exit.b();
        std::vector<std::string> more;
        if (exit.sa_zamow) more.push_back("zamow");
        if (exit.lkntopak) more.push_back("knt_opak");
        if (const std::string refused = stock::take_save_locks(dok, more); !refused.empty()) {
            exit.b();
            stock::lock_refused(refused, !automat);
            return false;
        }
        if (L("czy_edycja")) totals.stored_marks = header_marks(T("_odnosnik"));
        rek_dok = dok.recno();
        // The journal's tables made ahead take their names while the save goes on with them.
        const stock::JournalRenamedAside renamed_aside;
        // A serial run's documents are its note's, and a mirror document is saved within the save
        // of the document it mirrors, under that one's note.
        const bool noted_save = n_seryjny == 0 && !mv::value("aLustrzane").is_array();
        const platform::suite::PostingsEnd postings_end;
        // Step 20: the journal. An error raised here gives the locks up before it goes on.
        try {
            if (!save_point("journal") || !stock::old_trans(V("p_przds"), Value(false)))
                return exit.c();
            // A number found taken (once a dead station's journal is settled) is found before
            // anything is written: the locks are not held over a journal made to be deleted.
            if (number_found_taken()) {
                exit.b();
                number_taken = true;
                continue;
            }
            if (!(L("no_stany") || stock::ok_all_ilosci(true))) return exit.c();
            // The check may have lowered a return's lines to what the corrected document holds:
            // none left, nothing of it is written.
            if (correction_without_quantities(tym, mode)) {
                exit.c();
                tell_nothing_to_correct(automat);
                return false;
            }
            if (const auto [mat, q] = lowered_below_returns(); !mat.empty()) {
                exit.c();
                if (!automat)
                    platform::tk::kom3(
                        Value::array({Value("Ilos`ci towaru " + platform::alltrim(mat) +
                                            " nie mox`na zmniejszyc` ponix`ej " +
                                            platform::alltrim(platform::str(q, 13, 3)) + ":"),
                                      Value("tyle przyje`l`y jux` zapisane korekty - zwroty.")}),
                        0, 0, 3);
                return false;
            }
            // The document is noted before its journal's first write (once a journal this station
            // left is settled, its note read), so that a station dying in the journal's making is
            // named to the one that clears its journal and to its own next start. The postings the
            // follow-up makes are noted in its place from before the commit until they are over, so
            // that the next start names the document when this station dies before they are.
            if (noted_save)
                platform::suite::begin_save(
                    L("czy_edycja") ? T("_odnosnik") : std::string(),
                    platform::alltrim(T("_dokument")) + " " + platform::alltrim(T("text_dowodu")),
                    {T("_dokument"), T("text_dowodu"), ""});
            if (!stock::zaloz_trans(Value(exit.lkntopak))) return exit.c();
        } catch (...) {
            exit.c();
            throw;
        }

        // Steps 21 to 30 run with the journal of this save: any failure deletes it.
        uint32_t rek_trnag1 = 0;  // the journal's header of the document
        EditorState editor_state;
        // The header semaphores the journal's header fields gave up come back to the editor when
        // the save stops before its commit: each save made again gives them up once more, and
        // the editor (with the e-invoice guard's hold counted among them) keeps the document
        // held from other stations and the e-invoice sender until it writes or leaves it.
        struct SectionsBack {
            const EditorState& state;
            std::vector<uint32_t> records;
            ~SectionsBack() {
                if (state.committed || records.empty()) return;
                try {
                    db::WorkArea* nag = db::areas().find("naglowek");
                    if (!nag) return;
                    const db::AreaGuard g(nag->number());
                    const db::KeepArea keep(nag, db::KeepArea::kRecord);
                    for (uint32_t r : records) {
                        nag->go_to(r);
                        db::semaf_t(false);
                    }
                } catch (...) {  // never let the end of a failing save throw again
                }
            }
        } sections_back{editor_state, {}};
        try {
            // Step 21: stored packaging of an edited document.
            if (L("czy_edycja") && L("czy_opak") &&
                !(L("czy_pelu") && T("sp_dokpelu").find(T("_dokument")) != std::string::npos) &&
                !packaging::op_del_stare(T("_odnosnik")))
                return exit.d();
            // Step 22.
            int n_co_robic = stock::kOpAppend;
            if (!header_record(n_co_robic, rek_trnag1)) return exit.d();
            // Step 23: the stored items of an edited document.
            select(area("pozycje"));
            if (L("czy_edycja") && (!save_point("stored items") || !prz_ed_sp(T("_odnosnik"))))
                return exit.d();
            // Step 24.
            if (!correction_lot_shares(mode)) return exit.d();
            // Step 25.
            if (!reference_and_number(exit.lkntopak, number_taken)) {
                exit.d();
                if (!number_taken) return false;
                // The number is asked with nothing held; the save then runs again from its lock
                // set.
                continue;
            }
            // Step 26.
            std::string doki_mem;
            if (!save_point("sources") || !source_documents(exit, zam_akt_st, doki_mem, rek_trnag1))
                return exit.d();
            // Step 27.
            if (!advance_link(rek_trnag1)) return exit.d();
            // A delivery document: its base header in the journal.
            if (!delivery_base_header(doki_mem, rek_trnag1)) return exit.d();
            // Step 28.
            if (!save_point("header fields")) return exit.d();
            header_fields(rek_trnag1, kor_odn, doki_mem, exit.sa_zamow, totals.stored_marks,
                          sections_back.records);
            // Step 29: packaging items (the linked cartons and foils in their mode).
            const bool pelu =
                L("czy_pelu") && T("sp_dokpelu").find(T("_dokument")) != std::string::npos;
            if (L("czy_opak") && pelu && !packaging::pelu2poz(T("_odnosnik"))) return exit.d();
            if (L("czy_opak") && !pelu &&
                !packaging::opak2poz(T("_odnosnik"), V("_data_dok"), L("_czy_vat"), false, false,
                                     exit.lkntopak, mode == 4))
                return exit.d();
            // Step 30: the lines.
            if (!lines_and_stock(exit.lkntopak, rek_trnag1)) return exit.d();
            // The journal stands under its own names before anything of it is forced.
            if (!stock::journal_made()) return exit.d();
        } catch (...) {
            exit.d();
            throw;
        }
        // G: the commit point.
        try {
            db::WorkArea& jn = area("TRANNAGL");
            std::string czas;
            {
                db::KeepArea keep(&jn, db::KeepArea::kOrderRecord);
                jn.go_to(rek_trnag1);
                czas = db::field_text(jn, "czas");
            }
            if (T("czy_przesyly") != "nie" && n_seryjny == 0 && !mv::value("aLustrzane").is_array())
                platform::suite::begin_postings(
                    T("_odnosnik"),
                    platform::alltrim(T("_dokument")) + " " + platform::alltrim(T("text_dowodu")),
                    {T("_dokument"), T("text_dowodu"), czas});
            else if (noted_save)
                platform::suite::end_postings();
            if (exit.lkntopak && !packaging::delopak0(T("_kontrahent"))) return exit.b();
            // A collector's file whose scans are this document: noted as this document's before
            // the commit, so that it is never read into another sale.
            if (!documents::above::collector_file_commit(T("_odnosnik"), czas)) return exit.b();
            // So is a cash register's reading, until the register is zeroed.
            if (!documents::above::register_read_commit(T("_odnosnik"), czas)) return exit.b();
            if (!save_point("stage 30")) return exit.b();
            // An edited sale the e-invoice guard holds is taken out of the queue and from the
            // outside sender only now, every check and lock passed: an edit left unsaved leaves
            // it to be sent as it stands. Refused, nothing is written and the refusal is told
            // once the locks are given back.
            if (std::vector<std::string> said;
                !tax::editor_writes(T("p_zkld"), T("_odnosnik"), said)) {
                exit.b();
                if (!automat && !said.empty()) {
                    platform::Array lines;
                    for (std::string& l : said) lines.push_back(Value(std::move(l)));
                    platform::tk::kom3(Value::array(std::move(lines)), 0, 0, 5);
                }
                return false;
            }
            // The locks held since the lock set keep the masters' ends where they are until the
            // replay: the new records' numbers go to disk with the mark.
            stock::reserve_new_records();
            // The items and stock records are applied while the mark 30 goes to the disk.
            stock::commit_applying(V("p_przds"));
        } catch (...) {
            exit.b();
            throw;
        }
        editor_state.committed = true;
        // What the commit applied is written by the replay, or dropped without it.
        struct Unwritten {
            ~Unwritten() { stock::drop_applied(); }
        } unwritten;
        // The reservations given up stay so; the orders table is closed.
        exit.reservations.clear();
        exit.release.end();
        if (exit.sa_zamow) db::_close_set("ZAMOW");
        dok.go_to(rek_dok);
        bool replayed = false;
        WorkTablesAhead work_tables;
        try {
            const stock::WhileMastersForced meanwhile([&] { work_tables.write(); });
            replayed = save_point("replay") &&
                       stock::wpisz_trans(V("p_przds"), Value(false), Value(), Value(),
                                          Value(cTow2Vat), V("_odnosnik"));
        } catch (...) {
            // The complete journal stays for the recovery; the locks are given up.
            stock::drop_applied();
            stock::zamk_all1(Value(false), Value(true), Value(exit.sa_zamow), exit.ekr, Value());
            throw;
        }
        set("byl_zapis", Value(replayed));
        // The delivery order the document was made from is realised by it (the orders browse
        // holds DELNAGL exclusively: no record lock), also when the replay was interrupted: the
        // committed journal is the document, which the recovery completes, and the order issued
        // again meanwhile would be invoiced twice.
        if (orders::czy_delord())
            if (db::WorkArea* d = db::areas().find("delnagl"); d && !d->eof()) {
                put(*d, "odnosnik", Value(platform::padl(platform::alltrim(T("_odnosnik")), 6)));
                d->table().flush_record();
            }
        if (!replayed) {
            stock::drop_applied();  // before the tables close (which would write what is held)
            stock::replay_interrupted_note();
            return stock::zamk_all1(Value(false), Value(true), Value(exit.sa_zamow), exit.ekr,
                                    Value());
        }
        // H: closing the transaction.
        if (mv::find("cOdnSer")) set("cOdnSer", V("_odnosnik"));
        if (mv::find("odn_fisk") && L("czy_parag")) set("odn_fisk", V("_odnosnik"));
        {
            db::WorkArea& nag = area("naglowek");
            const int ord = nag.order_number();
            nag.set_order(3);
            nag.seek(Value(T("p_przds") + T("p_zkld") + T("_odnosnik")));
            nag.set_order(ord);
        }
        db::_close_only("CEN_TOW");
        db::_close_only("CENNIK");
        // The document is written: whatever a follow-up raises from here on is said and the save
        // ends as written, never handed back to the editor to be written again or given up.
        set("rob_to", Value(false));
        db::flush_all();
        work_tables.raise();
        db::_db_unlock(2);
        // The receipt of the document is made once the save's locks are given back: its number
        // window holds no table of another station's save (the build takes its own locks).
        std::string odn_parag;
        platform::tk::follow_up_step([&] { odn_parag = secondary_receipt(totals); });
        if (!automat && !exit.ekr.is_nil()) platform::tk::zwin(exit.ekr);
        set("ekr_", Value(""));
        if (!save_point("follow-up")) return true;
        platform::tk::follow_up_step([&] { follow_up(automat, totals, odn_parag); });
        return true;
    }
}

}  // namespace sales
