// Choosing the saved documents whose lines are copied into the edited document (or which serve
// as its base): a kind among those that suit the caller, a day, period or month, then the
// document picker. The result is one text of 7-character entries, "!" and a reference. The
// caller's _dokument, _data_dok and work area come back as they were on every path.
#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/hooks.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

// wyb_dok drives the choice: it filters baza_dok by one of the filt tests, lets the user pick a
// kind, calls daj_czasy for the dates and hands over to the picker. The steps share state through
// memory variables rather than arguments: daj_czasy leaves its answer in tekst_1, _data_dok,
// _data_od, _data_do and okres, which wyb_dok must have declared before the call. The last key
// pressed also carries meaning, so it has to be read before another dialog runs.
constexpr int kEsc = 27;

// The test is a substring search, so "1", "2" and "12" are all found in "12". The empty check is
// needed because find places an empty item at position 0, which would make a blank field match
// every list.
bool in_text(const std::string& item, const std::string& text) {
    return !item.empty() && text.find(item) != std::string::npos;
}

// The current record of baza_dok.
struct Kind {
    std::string oper, mag, vat, dok, fisk, ewid;
};
// With the table not open or at its end all fields come back empty, and then filt0, filt1 and
// filt2 all answer false.
Kind current_kind() {
    db::WorkArea* b = db::areas().find("baza_dok");
    if (!b || b->eof()) return {};
    return {db::field_text(*b, "oper_kier"), db::field_text(*b, "magazyn"),
            db::field_text(*b, "vat"),       db::field_text(*b, "dokument"),
            db::field_text(*b, "fiskalny"),  db::field_text(*b, "rodz_ewid")};
}

// A date input window; false on Esc.
bool ask_dates(const char* title, int bottom, int right, bool period) {
    // The colour set in force before the call is kept here and put back only after the window is
    // closed.
    const Value colours = term::k_set_zestaw(Value(38));
    tk::WindowGuard w(tk::_rozwin(-2, period ? 11 : 10, 27, bottom, right, title, Value(38)));
    tk::statline("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
    tk::GetList gets;
    auto not_empty = [](tk::Get& g) {
        const Value v = g.var_get();
        return v.is_date() && !v.date().empty();
    };
    if (!period) {
        term::devpos(12, 29);
        term::devout("Data dokumentu:");
        // The field edits _data_dok itself, the caller's document date, which is why wyb_dok saves
        // that variable on entry and restores it in finish.
        gets.push_back(tk::Get::memvar(12, 45, "_data_dok"));
        gets.back()->valid(not_empty);
    } else {
        term::devpos(13, 29);
        term::devout("od:");
        gets.push_back(tk::Get::memvar(13, 33, "_data_od"));
        gets.back()->valid(not_empty);
        term::devpos(13, 44);
        term::devout("do:");
        gets.push_back(tk::Get::memvar(13, 48, "_data_do"));
        // The end may equal the start, giving a period of one day, but may not lie before it. The
        // start is read again from memory at each check because the user can go back and change
        // it.
        gets.back()->valid([not_empty](tk::Get& g) {
            const Value od = memvar::value("_data_od");
            return not_empty(g) && (!od.is_date() || !(g.var_get().date() < od.date()));
        });
    }
    tk::readmodal(gets);
    tk::statline(-1);
    w.close();
    term::k_set_zestaw(colours);
    // The result rests on the last key of readmodal, so nothing that reads the keyboard may be put
    // between that call and this line.
    return term::lastkey() != kEsc;
}

// The filters in wyb_dok are expression texts such as "filt0()", found through these registered
// names. Renaming a function means changing its registration and the filter text together.
const expr::Registrar reg_filt0("FILT0", [](expr::Args&) { return Value(filt0()); });
const expr::Registrar reg_filt1("FILT1", [](expr::Args&) { return Value(filt1()); });
const expr::Registrar reg_filt2("FILT2", [](expr::Args&) { return Value(filt2()); });

}  // namespace

bool filt0() {
    const Kind k = current_kind();
    return k.oper == "i" && k.mag == "1";
}

// A kind must have vat "0" and then pass one of two routes. With rodz_ewid "FV" it passes whatever
// its oper_kier and magazyn, unless it is "Sn " or has a fiscal mark. With "ID", "RN" or two
// blanks it passes only for oper_kier "s" and magazyn "3", and not as "Fd ", "Sn " or fiscal. So
// "FV" with fiskalny "1" fails both routes.
bool filt1() {
    const Kind k = current_kind();
    if (k.vat != "0") return false;
    const bool fiscal = in_text(k.fisk, "12");
    if (!(k.dok == "Sn " || fiscal) && in_text(k.ewid, "FV|WD|EX|NO|SW|ND|WT|IS|DN")) return true;
    return in_text(k.ewid, "  |ID|RN") && k.oper == "s" && k.mag == "3" &&
           !(in_text(k.dok, "Fd |Sn ") || fiscal);
}

bool filt2() {
    const Kind k = current_kind();
    return k.oper == "s" && k.mag == "3" && k.vat == "0";
}

// Asks for the time range until one is confirmed or the menu is left. The way chosen is stored in
// tekst_1 as "D" for a day, "O" for a period or "M" for a month. False means that the menu was
// left, and tekst_1 is then not touched.
bool daj_czasy() {
    const Value dok = memvar::value("_data_dok");
    memvar::assign("_data_do", dok);
    // The period offered starts seven days before the document date. The subtraction works on a
    // day number, so it crosses month ends correctly: 3 March 2024 gives 25 February 2024.
    memvar::assign("_data_od", dok.is_date() ? Value(Date{dok.date().jd - 7}) : dok);
    int current = 2;
    for (;;) {
        Value menu_window;
        tk::MenuOptions o;
        o.top = 8;
        o.left = 9;
        o.current = current;
        o.keep = &menu_window;
        const int item = tk::menu({" Data dokumentu ", " Okres od...do... ", " Miesia`c "}, o);
        // The guard takes over the menu's window before the choice is examined, so the window is
        // closed on every return and at the end of each turn, yet stays on screen beneath the date
        // window.
        tk::WindowGuard menu(menu_window);
        if (item == 0) return false;
        // The menu reopens on the item just tried when its window is left with Esc.
        current = item;
        if (item == 1) {
            if (ask_dates("Podaj date", 13, 57, false)) {
                memvar::assign("tekst_1", Value("D"));
                return true;
            }
        } else if (item == 2) {
            if (ask_dates("Podaj okres", 14, 59, true)) {
                memvar::assign("tekst_1", Value("O"));
                return true;
            }
        } else {
            Value month(0);
            term::clear_keyboard();
            const Value start = memvar::value("p_dpoczrok");
            int y = 0, m = 0, d = 0;
            // True when the date in p_dpoczrok falls in a month other than January; without a
            // valid date it stays false.
            const bool not_january = start.is_date() && split_date(start.date(), y, m, d) && m != 1;
            if (suite::wyb_okresu(8, 27, month, not_january)) {
                // The choice may come back as text, which is taken as it stands, or as a date,
                // which becomes year and two-digit month: any day of March 2024 gives "202403".
                std::string okres = month.is_char() ? month.str() : std::string();
                if (month.is_date() && split_date(month.date(), y, m, d))
                    okres = str(y, 4) + padl(std::to_string(m), 2, '0');
                memvar::assign("okres", Value(okres));
                memvar::assign("tekst_1", Value("M"));
                return true;
            }
        }
    }
}

std::string wyb_dok(const Value& czy_kontr_v, const Value& jakie_doki_v, const Value& lZalicz_v,
                    const Value& lWz_v, const Value& lWybJeden_v, const Value& lFSer_v,
                    Value* co_wz2fakt, const Value& Dostawy_v) {
    const int selected = db::areas().current_area();
    // Copied before the private variables are declared and before the kind and date dialogs
    // overwrite both values.
    const Value entry_dok = memvar::value("_dokument"), entry_data = memvar::value("_data_dok");
    memvar::PrivateScope scope;
    Value& s_odn = scope.declare("s_odn", Value(""));
    scope.declare("tekst_1", Value(""));
    scope.declare("_data_od");
    scope.declare("_data_do");
    scope.declare("okres");
    const bool czy_kontr = czy_kontr_v.as_log(true);
    const double jakie_doki = jakie_doki_v.as_num(1);
    const bool lZalicz = lZalicz_v.as_log(false), lWz = lWz_v.as_log(false);
    const bool lWybJeden = lWybJeden_v.as_log(false), lFSer = lFSer_v.as_log(false);
    const bool dostawy = Dostawy_v.as_log(true);
    db::WorkArea& b = open_area("baza_dok");
    db::areas().select_area(b.number());
    // A jakie_doki of 2 takes precedence over lFSer. The filter stays on while the user picks a
    // kind, and go_top moves to the first record that passes it.
    b.set_filter(jakie_doki == 2 ? "filt0()" : lFSer ? "filt1()" : "filt2()");
    b.go_top();
    const std::string kind = suite::daj_dokum(10, 5, "");
    memvar::assign("_dokument", Value(kind));
    // Remembered at once, because the questions and messages below change the last key.
    const bool kind_esc = term::lastkey() == kEsc;
    std::string cNIP;
    // Both ways out of the function go through this, so a new return added below must call it as
    // well.
    auto finish = [&] {
        b.set_filter("");
        db::areas().select_area(selected);
        memvar::assign("_dokument", entry_dok);
        memvar::assign("_data_dok", entry_data);
    };
    db::WorkArea* d = db::areas().find("dokument");
    // The question comes last in the chain, so it is put only when the kind was found and its
    // fiskalny is "1". A "no" leaves cNIP empty.
    if (czy_kontr && jakie_doki == 1 && dostawy && lWz && d && kind != "???" &&
        d->seek(Value(branch_key() + kind)) && db::field_text(*d, "fiskalny") == "1" &&
        tk::decyzja(true, Value("Wybrac` tylko paragony kontrahenta z faktury?"))) {
        db::WorkArea& k = open_area("kontrahe");
        db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
        k.set_order(1);
        const std::string kod = memvar::text("_kontrahent");
        if (k.seek(Value(memvar::text("p_przds") + kod))) {
            // The tax number is passed on without separators, so "123-456-78-90" becomes
            // "1234567890".
            for (char c : db::field_text(k, "nip"))
                if (std::string(" -./\\_").find(c) == std::string::npos) cNIP += c;
        } else {
            tk::kom3(Value::array({Value("Brak kontraehnta nr " + alltrim(kod) + " w bazie."),
                                   Value("Be`da` pokazane wszystkie dokumenty!")}),
                     0, 0, 3);
        }
    }
    // For an advance document the kind's currency must agree with the edited document. A document
    // in a foreign currency needs exactly the same code in the kind; one in the home currency
    // accepts a blank, PLN or PLZ. A home document with a kind in EUR is therefore refused, as is
    // leaving the kind list with Esc.
    if (lZalicz) {
        bool refused = kind_esc;
        if (!refused) {
            const std::string waluta = b.eof() ? std::string() : db::field_text(b, "waluta");
            const bool foreign = documents::jestwaluta();
            if ((foreign && waluta != memvar::text("_waluta")) ||
                (!foreign && !alltrim(waluta).empty() && !in_text(waluta, "PLN|PLZ"))) {
                tk::kom3(Value::array({Value("Dokument w cia`gu zaliczkowym musi byc` wystawiany"),
                                       Value("w takiej samej walucie jak cia`g zaliczkowy !")}),
                         0, 0, 3);
                refused = true;
            }
        }
        if (refused) {
            finish();
            return "";
        }
    }
    b.set_filter("");
    std::string result;
    if (kind != "???") {
        bool chosen = false;
        if (daj_czasy()) {
            // The picker takes its arguments by position, so their order and the empty places
            // between them must be kept. The eleventh and twelfth are passed by reference; own_co
            // takes the twelfth place when the caller gave no variable for it.
            expr::Args a;
            Value dummy_kom, own_co;
            a.push(Value(false));
            a.push(Value(true));
            a.push(Value(!lZalicz && !lWybJeden));
            a.push(Value(czy_kontr));
            a.push(Value());
            a.push(Value());
            a.push(Value(true));
            a.push(Value(lZalicz ? 3 : 0));
            a.push(Value(lWz));
            a.push(Value());
            a.push_ref(dummy_kom);
            a.push_ref(co_wz2fakt ? *co_wz2fakt : own_co);
            a.push(Value(dostawy));
            a.push(Value(cNIP));
            chosen = above::spr_nr(a);
        }
        // A picker that was left without confirmation may already have put entries into s_odn, so
        // they are dropped here.
        if (!chosen) s_odn = Value("");
        result = s_odn.as_str();
    }
    finish();
    return result;
}

}  // namespace sales
