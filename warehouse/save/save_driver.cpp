// ZAPIS_DAN: the save of the warehouse document the editor holds, from the operator's confirm
// to the last follow-up.
//
// Preparing asks its questions (additional data, secondary issue of recipe components, mirror
// document) and changes nothing. Writing takes the locks in their fixed order (NAGLOWEK,
// POZYCJE, STAN_MAG file locks, no semaphore on STAN_MAG, the kind's DOKUMENT record, KNT_OPAK
// with the packaging balances), settles a journal an interrupted save left, writes the document
// through the journal and lets the operator edit its mirror document; every lock is given back
// when writing ends, on every path, an exception included. Following up (copies, exports,
// labels, postings, posting marks, the event log) never undoes the write.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "documents/adddata_window.h"
#include "documents/device_hooks.h"
#include "documents/documents.h"
#include "documents/editors.h"
#include "fiscal/fiscal.h"
#include "goods/goods.h"
#include "orders/orders.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"
#include "print/print.h"
#include "sales/sales.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"
#include "warehouse/save/postings.h"
#include "warehouse/save/save_state.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
using namespace save_detail;

namespace {

constexpr int kEsc = 27;

// The locks of the save, given back when the writing ends whatever way it ends.
class SaveLocks {
  public:
    SaveLocks() = default;
    ~SaveLocks() {
        if (held_) db::_db_unlock(2);
    }
    SaveLocks(const SaveLocks&) = delete;
    SaveLocks& operator=(const SaveLocks&) = delete;
    // Step 6: all of them in order, or none.
    bool take(bool lkntopak) {
        held_ = true;
        if (!save_point("locks")) {
            release();
            return false;
        }
        std::vector<std::string> more;
        if (lkntopak) more.push_back("knt_opak");
        if (const std::string refused = stock::take_save_locks(area("dokument"), more);
            !refused.empty()) {
            release();
            stock::lock_refused(refused);
            return false;
        }
        const bool ok = stock::old_trans(V("p_przds"), Value(false));
        if (!ok) release();
        return ok;
    }
    void release() {
        if (held_) db::_db_unlock(2);
        held_ = false;
    }

  private:
    bool held_ = false;
};

// Which number of the document the write is about to check another header carries.
enum class Taken { kNone, kOwn, kReceiving };

// The document's own number is checked once its reference is taken: a new document's then
// (czy_new) stands for no stored header; the stocktaking's new flag is its continue flag alone.
bool will_be_new(const std::string& op, bool czy_kontynu) {
    return !czy_kontynu || (op != "9" && L("czy_new"));
}

// The checks of the write's number windows (the document's own, a move's receiving half), as
// they will find them, with no window.
Taken number_taken(const std::string& op, bool czy_kontynu) {
    const bool czy_new = will_be_new(op, czy_kontynu);
    db::KeepArea keep(&area("naglowek"), db::KeepArea::kSelection);
    if (sales::numer_zajety(L("czy_edycja") || !czy_new, czy_new ? Value() : V("_odnosnik")))
        return Taken::kOwn;
    if (op == "8" && receiving_number_taken(czy_new)) return Taken::kReceiving;
    return Taken::kNone;
}

// The window of the number found taken, asked with nothing held.
void ask_number(Taken taken, const std::string& op, bool czy_kontynu) {
    const bool czy_new = will_be_new(op, czy_kontynu);
    if (taken == Taken::kReceiving) return ask_receiving_number(czy_new);
    db::KeepArea keep(&area("naglowek"), db::KeepArea::kSelection);
    sales::spr_n(L("czy_edycja") || !czy_new, Value(false), czy_new ? Value() : V("_odnosnik"));
}

// The "zapis danych ..." note, closed when the writing ends.
class Note {
  public:
    Note() : saved_(platform::tk::kom4(Value("zapis danych ..."))) {}
    ~Note() { close(); }
    Note(const Note&) = delete;
    Note& operator=(const Note&) = delete;
    void close() {
        if (!saved_.is_nil()) platform::tk::zwin(saved_);
        saved_ = Value();
    }

  private:
    Value saved_;
};

// The end of the writing: an incomplete journal of a failed write is removed (nothing of it
// reached the masters); a complete one, whose replay did not finish, stays for the recovery
// that completes it. The unfinished packaging-balance rows of this process are dropped.
void close_write(bool byl_zapis, bool lkntopak) {
    const bool complete =
        db::areas().find("TRANNAGL") && stock::pokaz_wyk() >= stock::kStageComplete;
    stock::zamk_all1(Value(!byl_zapis && !complete), Value(true), Value(false), Value(), Value(),
                     Value(lkntopak));
}

// Step 4: whether the purchase gets (or keeps) a mirror document, and its kind.
void mirror_decision(bool& lLustrzane, std::string& cDokLustrz) {
    if (T("operacja") != "4" || !code_in(T("_rodz_ewid"), "WN|IU|DP") ||
        T("_rodz_ewid").size() != 2)
        return;
    std::string odn = T("cOdnLustrz");
    if (!platform::alltrim(odn).empty()) {
        cDokLustrz = daj_dok_odn(odn);
        if (cDokLustrz.empty()) {
            odn.clear();
            set("cOdnLustrz", Value(""));
        }
    }
    const bool edycja = L("czy_edycja");
    const bool empty = platform::alltrim(odn).empty();
    if ((!edycja || empty) && N("sp_lustrz") > 0) {
        lLustrzane = N("sp_lustrz") == 2 ||
                     platform::tk::decyzja(
                         true, Value("Utworzyc` dokument lustrzany do aktualnie zapisywanego?"));
    } else if (N("p_query") > 1 && !empty) {
        platform::tk::kom3(Value::array({Value("Dokument lustrzany do zapisywanego"),
                                         Value("zostanie ro`wniex` zaktualizowany!")}),
                           0, 0, 3);
        lLustrzane = true;
    }
    if (lLustrzane && (!edycja || cDokLustrz.empty())) daj_lustrz(T("_dok_obcy"), cDokLustrz);
}

// Step 7.2.2: the supplier's document data handed to the mirror editor.
Value supplier_document() {
    const bool pln = T("_waluta") == "PLN";
    Value a = Value::array();
    auto push = [&](Value v) { a.arr().push_back(std::move(v)); };
    push(V("_dok_obcy"));
    push(V("_nr_obcy"));
    push(V("_data_dok"));
    push(V("_o_p_vat"));
    for (const char* n : {"_waluta", "_id_kurs", "_wart_kursu", "kurs_wal"})
        push(pln ? Value() : V(n));
    push(V("_data_wst"));
    push(V("_data_wpl"));
    const Value obow = V("_data_obow");
    push(obow.is_date() && !obow.date().empty() ? obow : V("_data_wpl"));
    push(exists_as("_data_plat", 'D') ? V("_data_plat") : Value("00.00.00"));
    for (const char* n :
         {"_data_sprz", "_data_zpl", "_data_potw", "_data_dost", "_data_kont", "_data_zakl"})
        push(V(n));
    return a;
}

// Step 9: the copies of a document's one or two print formats (formats), printed with purchase
// prices; the first format's copies of document first, the second's of document second.
void print_copies(const std::string& formats_in, const std::string& first,
                  const std::string& second, const std::string& file_title) {
    const std::string formats = platform::alltrim(formats_in);
    if (formats.empty()) return;
    const Value colours = platform::term::k_set_zestaw(Value(38));
    const bool two = formats.size() == 2;
    Value l1(N("sp_kopii"), 1, 0), l2(two ? N("sp_kopii") : 0.0, 1, 0);
    bool go = false;
    {
        platform::tk::WindowGuard window(
            two ? platform::tk::_rozwin(-2, 7, 21, 11, 73, "Wprowadz` liczby", Value(38))
                : platform::tk::_rozwin(-2, 7, 41, 10, 65, "Wprowadz` liczbe`", Value(38)));
        platform::tk::GetList gets;
        auto field = [&](int row, int col, const std::string& label, Value& v) {
            platform::term::devpos(row, col);
            const std::string shown = platform::text::_p(label);
            platform::term::devout(shown);
            gets.push_back(
                platform::tk::Get::ref(row, col + static_cast<int>(shown.size()) + 1, v, "", "9"));
        };
        if (two) {
            field(9, 23, "Liczba egzemplarzy w formacie pierwszym: ", l1);
            field(10, 23, "Liczba egzemplarzy w formacie drugim   : ", l2);
        } else {
            field(9, 43, "Liczba egzemplarzy:", l1);
        }
        platform::tk::statline("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
        platform::tk::readmodal(gets);
        platform::tk::statline(-1);
        go = platform::term::lastkey() != kEsc && (l1.as_num() != 0 || l2.as_num() != 0);
    }
    if (go) {
        set("dev_left", Value(N("sp_lmargin")));
        auto copies = [&](const std::string& ref, int format, int n) {
            for (int ii = 1; ii <= n; ++ii) {
                print::druk_fakt(Value(ref), Value(format), Value("zakup"));
                if (!L("sp_dwa") || (ii < n && N("dev_ll") > N("p_licz_wie") / 2))
                    platform::tk::dev_eject();
            }
        };
        try {
            if (platform::tk::wyb_urz(file_title) != platform::tk::Device::None &&
                platform::tk::dev_open()) {
                copies(first, 1, static_cast<int>(l1.as_num()));
                if (two) copies(second, 2, static_cast<int>(l2.as_num()));
            }
        } catch (const std::exception& e) {
            if (*e.what()) platform::tk::kom3(Value(platform::tk::failure_text(e)), 0, 0, 5);
        }
        if (platform::tk::dev_is_open()) platform::tk::dev_close();
    }
    platform::term::k_set_zestaw(colours);
}

}  // namespace

bool dr_ww_skl(const Value& cOdn, const Value& rodzaj_fa) {
    if (!cOdn.is_char() || platform::alltrim(cOdn.str()).empty() ||
        platform::val(cOdn.str()) == 0) {
        platform::tk::kom3(Value("Niepoprawny odnos`nik drukowanego dokumentu!"), 0, 0, 3);
        return false;
    }
    db::WorkArea& n = area("naglowek");
    db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
    n.set_order(3);
    if (!n.seek(Value(platform::suite::branch_key() + cOdn.str()))) {
        platform::tk::kom3(Value("Brak dokumentu o odnos`niku: " + cOdn.str() + " do drukowania"),
                           0, 0, 3);
        return false;
    }
    const std::string formats =
        rodzaj_fa.is_char() ? rodzaj_fa.str() : db::field_text(n, "rodzaj_fa");
    // A file is proposed under the issue's own number, apart from the receipt's printout.
    print_copies(formats, cOdn.str(), cOdn.str(), db::field_text(n, "nr_dowodu"));
    return true;
}

bool zapis_dan(bool czy_kontynu, bool czy_pomijac_z, const std::string& text_close) {
    // Step 1.
    mv::PrivateScope scope;
    for (const auto& [name, v] :
         std::initializer_list<std::pair<const char*, Value>>{{"czy_new", Value(false)},
                                                              {"_global_wart", Value(0)},
                                                              {"_global_sp", Value(0)},
                                                              {"czy_magazyn", Value(true)},
                                                              {"do_ksiegi", Value(0)},
                                                              {"_nr_ewid", Value("")},
                                                              {"_rodz_ewid", Value("")},
                                                              {"_rozn_nadw", Value(0)},
                                                              {"_rozn_nied", Value(0)}})
        scope.declare(name, v);
    if (const Value* d = mv::find("dodaj_p"); !d || !d->is_num()) set("dodaj_p", Value(0));
    const std::string op = T("operacja");
    const bool lZamow = L("lZamow");
    bool lLustrzane = false;
    std::string cDokLustrz;
    std::string ww_skl_dok = "   ";
    Value ww_odn_skl("");
    // Step 2.
    if (!L("bylo_f10"))
        documents::add_info(Value(""), Value(code_in(op, "45a5b5c") ? "4" : "2"),
                            lZamow ? Value(2) : Value());
    // Step 3.
    db::WorkArea& dok = area("dokument");
    select(dok);
    dok.set_order(1);
    if (op == "4" && dok.seek(Value(T("p_przds") + T("p_zkld") + T("_dok_obcy")))) {
        set("_nr_ewid", db::field_value(dok, "nr_ewid"));
        set("_rodz_ewid", db::field_value(dok, "rodz_ewid"));
    }
    if (op == "3") ww_skl_dok = wtor_ww_skl(T("_odnosnik"));
    dok.seek(Value(T("p_przds") + T("p_zkld") + T("_dokument")));
    if (op != "4") {
        set("_nr_ewid", db::field_value(dok, "nr_ewid"));
        set("_rodz_ewid", db::field_value(dok, "rodz_ewid"));
    }
    // Step 4.
    mirror_decision(lLustrzane, cDokLustrz);
    // A stored purchase's shares in settlements checked before the save trusts them, nothing
    // written and no lock held: one whose share row is lost or damaged is refused, its
    // document and entry named, as its deletion is.
    if (L("czy_edycja") && L("_wrk_rozrach") && N("sp_rozr") != 3 &&
        !platform::suite::stored_shares_hold(T("_odnosnik")))
        return false;
    // The note of the postings the write begins goes on every way out.
    const platform::suite::PostingsEnd postings_end;
    // Step 5.
    const bool lkntopak = L("sp_kntopak") && !L("sp_ceny") && code_in(op, "4|5") && op.size() == 1;
    bool byl_zapis = false, OkZap = false;
    std::vector<std::pair<std::string, Value>> stored_marks;
    {
        // Step 6. A number another station took after it was proposed is found under the
        // locks before anything is written: the locks are given back while the operator chooses
        // the number in the window, then taken again and the number checked again.
        SaveLocks locks;
        for (;;) {
            if (!locks.take(lkntopak)) return false;
            const Taken taken = number_taken(op, czy_kontynu);
            if (taken == Taken::kNone) break;
            locks.release();
            ask_number(taken, op, czy_kontynu);
        }
        // The posting marks of the stored headers an edit writes anew (a move's both), read
        // under the headers' lock before the write blanks them.
        if (L("czy_edycja")) {
            stored_marks.emplace_back(T("_odnosnik"), sales::header_marks(T("_odnosnik")));
            if (op == "8" && V("codndok2").is_char())
                stored_marks.emplace_back(T("codndok2"), sales::header_marks(T("codndok2")));
        }
        // Step 7.
        Note note;
        try {
            if (op == "9") {
                OkZap = byl_zapis = stock::above::zap_d_inw(czy_kontynu, czy_pomijac_z);
            } else {
                OkZap = zap_dan_obr(byl_zapis, L("czy_opak"), lZamow, T("s_doki"),
                                    Value(ww_skl_dok), ww_odn_skl, lkntopak,
                                    L("czy_edycja") && lLustrzane, czy_kontynu, czy_pomijac_z);
                if (OkZap && !cDokLustrz.empty()) {
                    if (T("_rodz_ewid") == "DP" && !platform::alltrim(T("p_kntodwob")).empty() &&
                        platform::val(T("p_kntodwob")) > -1)
                        set("_kontrahent", V("p_kntodwob"));
                    std::string odn_lustrz = T("cOdnLustrz");
                    lLustrzane = ed_flustrz(T("_odnosnik"), T("_kontrahent"), cDokLustrz,
                                            odn_lustrz, Value(text_close), supplier_document());
                    set("cOdnLustrz", Value(odn_lustrz));
                }
            }
        } catch (...) {
            close_write(false, lkntopak);
            throw;
        }
        if (op != "9") close_write(byl_zapis, lkntopak);
        locks.release();
    }
    if (!OkZap && !e_invoice_refusal().empty()) {
        platform::Array lines;
        for (std::string& l : e_invoice_refusal()) lines.push_back(Value(std::move(l)));
        e_invoice_refusal().clear();
        platform::tk::kom3(Value::array(std::move(lines)), 0, 0, 5);
    }
    // Step 8.
    if (!OkZap || !byl_zapis) return byl_zapis;
    if (!save_point("follow-up")) return true;
    // Steps 9 to 17: the document is written. A follow-up that raises an error is said and the
    // next one runs; the save ends as written, never given back to the editor.
    using platform::tk::follow_up_step;
    // Step 9: a move prints its issuing half (one below the receiving reference) in format 1.
    follow_up_step([&] {
        const std::string odn = T("_odnosnik");
        print_copies(T("_rodzaj_fa"), op == "8" ? platform::str(platform::val(odn) - 1, 6) : odn,
                     odn, T("text_dowodu"));
    });
    // Step 10.
    if (op == "3" && ww_odn_skl.is_char() && ww_odn_skl.str().size() == 6 &&
        !platform::alltrim(ww_odn_skl.str()).empty())
        follow_up_step([&] { dr_ww_skl(ww_odn_skl); });
    // Step 11.
    db::WorkArea& nag = area("naglowek");
    select(nag);
    if (lZamow) {
        follow_up_step([&] { orders::zamow2plik(db::field_text(nag, "odnosnik")); });
        return true;
    }
    // Step 12.
    if (op != "9") {
        follow_up_step([&] {
            select(nag);
            documents::above::wystaw_vardok();
        });
        follow_up_step([&] { goods::eti_dr_dok(T("_odnosnik"), !L("czy_edycja")); });
    }
    if (op == "1" || op == "3")
        follow_up_step([&] {
            select(nag);
            documents::above::wyst_vxmld();
        });
    // Step 14.
    PostingMarks tab_zn, tab_zn_lstrz;
    // Every posting made: a station dying before the marks is not said to have posted in part.
    if (follow_up_step([&] { post_document(tab_zn, tab_zn_lstrz, lLustrzane); }))
        platform::suite::postings_posted();
    // Step 15.
    select(nag);
    if (op == "4" && L("sp_pz2fisk"))
        follow_up_step([&] {
            select(nag);
            documents::above::fc_dok2cennik(db::field_text(nag, "odnosnik"),
                                            Value(!L("czy_edycja")));
        });
    // Step 16.
    follow_up_step([&] {
        select(nag);
        Value marks = tab_zn.value();
        // A document saved again keeps the marks of the postings made before that this save
        // did not make again (one declined now, or a payment not asked for again once paid).
        const std::string odn = nag.eof() ? std::string() : db::field_text(nag, "odnosnik");
        for (const auto& [ref, kept] : stored_marks)
            if (ref == odn) sales::keep_marks(marks, kept);
        sales::pisz_znaczniki(marks);
    });
    platform::suite::end_postings();
    // Step 17.
    follow_up_step([&] {
        platform::fs::raport(6003, T("_dokument") + " Nr " + platform::alltrim(T("text_dowodu")) +
                                       " | Data dok.:" + platform::dtoc(V("_data_dok").date()));
    });
    return true;
}

}  // namespace warehouse
