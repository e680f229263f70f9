// Checks that keep the price lists free of duplicate goods entries and of overlaps between a
// goods item and the groups that hold it. Each answers true for a conflict (do not make the
// entry or assignment), shows its own messages and questions, and writes nothing.
//
//   - one goods card (goods code, warehouse, lot price) stands at most once in one list;
//   - sp_ce_unik: a goods card standing in another list is refused (1), asked about (2), or
//     let through (3); the same for a goods item one of whose groups stands in another list;
//   - a goods item never enters a list that holds one of its groups;
//   - sp_gr_unik: putting a goods item into a group when both stand in lists is refused (1),
//     asked about (2) or let through (3);
//   - a group standing in a list is reported, so that the groups register keeps it.
#include "goods/pricelists/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods::pricelists {
namespace {

// Tests a goods card or a group against the entries in CEN_TOW and the memberships in MATGRUPY.
// czy_wpisany checks one card and continues with the groups of its goods in tow_w_gr; tow_w_cen
// applies czy_wpisany to each card of a group's goods. tow_w_grcen and gr_w_cenniku serve the
// groups side and open the list tables themselves when needed. The searches share work areas, so
// each function saves the positions it moves and restores them before it returns. A separate flag,
// przerw_kontr, reports that the operator ended the checking without a conflict.
std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The two lines naming the goods entry current in CEN_TOW and its list.
Value duplicate_lines() {
    // CEN_TOW must still stand on the entry found by the caller's seek. The lookup of the list's
    // name moves CENNIK, which czy_wpisany has saved beforehand.
    db::WorkArea& ct = open_area("cen_tow");
    db::WorkArea& cn = open_area("cennik");
    std::string line1 =
        "Towar o skro`cie: " + quoted(alltrim(db::field_text(ct, "material"))) + ",";
    if (memvar::log("sp_ceny"))
        line1 +=
            " cenie zak.: " + quoted(alltrim(str(e_round(db::field_num(ct, "cena"), 2), 13, 2))) +
            ",";
    line1 += "z mag.: " + quoted(alltrim(str(db::field_num(ct, "magazyn"), 3, 0)));
    const std::string nazwa = cn.seek(Value(suite::zaklad() + db::field_text(ct, "cennik")))
                                  ? alltrim(db::field_text(cn, "nazwa"))
                                  : replicate("?", db::field_width(cn, "nazwa"));
    return Value::array(
        {Value(line1), Value("znajduje sie` jux` w cenniku: " + quoted(nazwa) + " !")});
}

// The two lines naming a group of the goods item and the list of the group entry current in
// CEN_TOW.
Value group_lines(const std::string& towar, const std::string& grupa) {
    // Moves GRUPY to the group's record and reads the list from the current CEN_TOW entry, so it
    // has to be called right after the seek that found the entry.
    db::WorkArea& gr = open_area("grupy");
    const std::string nazwa = gr.seek(Value(suite::przeds() + suite::zaklad() + grupa))
                                  ? alltrim(db::field_text(gr, "nazwa"))
                                  : replicate("?", db::field_width(gr, "nazwa"));
    const std::string lista =
        alltrim(daj_cennik(Value(1), Value(db::field_text(open_area("cen_tow"), "cennik"))));
    return Value::array({Value("Towar: " + quoted(alltrim(towar)) + " jest przypisany do grupy " +
                               quoted(nazwa) + "!"),
                         Value("Grupa ta jest przypisana do cennika " + quoted(lista))});
}

Value open_failure_lines() {
    return Value::array({Value("Nie otwarte bazy CENNIK.dbf i CEN_TOW.dbf"),
                         Value("Brak mox`liwos`ci sprawdzenia ro`wnoczesnego"),
                         Value("przypisania grupy i towaru do cennika!")});
}

// Opens CENNIK | CEN_TOW for a call when CENNIK is closed and closes CENNIK again afterwards;
// the selected area and its order come back too.
class ListTablesForCall {
  public:
    ListTablesForCall()
        : keep_(db::areas().current(), db::KeepArea::kSelection | db::KeepArea::kOrder),
          was_open_(db::_test_open("CENNIK")) {
        ok_ = was_open_ || db::_open_set("CENNIK | CEN_TOW", "SS");
    }
    ~ListTablesForCall() {
        // Closes what this object opened and nothing else: tables that were open on entry, or that
        // could not be opened, are left as they are.
        if (ok_ && !was_open_) db::_close_set("CENNIK");
    }
    bool ok() const { return ok_; }

  private:
    // Declared first and so destroyed last: the selection and order come back after the destructor
    // has closed the tables.
    db::KeepArea keep_;
    bool was_open_;
    bool ok_ = false;
};

}  // namespace

// True is a conflict. czy_przer sets where the operator may cut the checks short: 0 nowhere, 1
// after agreeing to a group in another list, 2 also after agreeing to the card itself in another
// list. The choice comes back in przerw_kontr together with false, so callers read it as accepted.
// czy_kom silences the plain refusals for another list, not the questions.
bool czy_wpisany(bool czy_kom, const std::string& material, double cena, double magazyn,
                 const std::string& cennik, int czy_przer, bool& przerw_kontr) {
    przerw_kontr = false;
    // With sp_ceny off the price takes no part in telling cards apart: the key carries 0.00
    // whatever the card costs.
    if (!memvar::log("sp_ceny")) cena = 0;
    db::WorkArea& ct = open_area("cen_tow");
    Value saved;
    db::zap_obszar(saved, "CEN_TOW", 2);
    db::zap_obszar(saved, "CENNIK", 1);
    // The blank stands where group entries have "G", so a group cannot be found by this key. The
    // list code is added last, which lets the same key without it find the card in any list.
    const std::string key = suite::zaklad() + " " + padded_material(ct, material) +
                            str(magazyn, 3, 0) + str(cena, 13, 2);
    const double unik = memvar::num("sp_ce_unik");
    bool result = false;
    if (ct.seek(Value(text::_pl(key + cennik)))) {
        tk::kom3(duplicate_lines(), 0, 0, 3);
        // The card is not in this list, or the first branch would have been taken, so a hit on the
        // shorter key means another list.
        result = true;
    } else if ((unik == 1 || unik == 2) && ct.seek(Value(text::_pl(key)))) {
        const Value lines = duplicate_lines();
        if (unik == 2) {
            const bool yes = tk::decyzja(true, Value("Chcesz mimo to dodac` ten towar do cennika?"),
                                         0, 0, lines);
            result = !yes;
            if (yes && czy_przer > 1 &&
                !tk::decyzja(true,
                             Value("Kontynuowac` kontrole` przypisania towaru do cenniko`w ?")))
                przerw_kontr = true;
        } else {
            if (czy_kom) tk::kom3(lines, 0, 0, 3);
            result = true;
        }
    }
    // The areas are restored before tow_w_gr starts, which saves and moves CEN_TOW on its own
    // account.
    db::odtw_obszar(saved);
    if (!result && !przerw_kontr)
        result = tow_w_gr(material, true, cennik, czy_przer, przerw_kontr);
    return result;
}

// Goes through the groups of the goods item up to twice: first for a group in this very list,
// which is refused whatever sp_ce_unik says, then, with sp_ce_unik 1 or 2, for a group in any
// list.
bool tow_w_gr(const std::string& towar, bool czy_kom, const std::string& cennik, int czy_przer,
              bool& przerw_kontr) {
    przerw_kontr = false;
    db::WorkArea& mg = open_area("matgrupy");
    db::WorkArea& ct = open_area("cen_tow");
    Value saved;
    db::zap_obszar(saved, "MATGRUPY", 2);
    db::zap_obszar(saved, "CEN_TOW", 3);
    db::zap_obszar(saved, "GRUPY", 2);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const Value prefix(przeds + zaklad + text::_pl(padr(towar, db::field_width(mg, "material"))));
    // The former scope ends are kept because a caller may be walking MATGRUPY itself, as tow_w_cen
    // does; both are put back before the areas are restored.
    const Value top = db::cmx_set_scope(mg, 0, prefix), bottom = db::cmx_set_scope(mg, 1, prefix);
    const auto count = db::cmx_key_count(mg);
    const double unik = memvar::num("sp_ce_unik");
    Value note;
    // The notice appears when the work exceeds about six lookups: more than 6 groups in a single
    // pass, or more than 3 when the second pass may follow.
    if (count > ((unik == 1 || unik == 2) ? 3u : 6u))
        note = tk::kom4(Value("kontrola przypisania grup towaru do cennika..."));
    const std::string material = padr(towar, db::field_width(mg, "material"));
    // Calls visit for each group of the item until it answers true. It seeks the first record anew
    // every time, so both passes begin at the start.
    auto members = [&](auto&& visit) {
        if (!mg.seek(prefix)) return;
        for (; !mg.eof() && db::field_text(mg, "material") == material &&
               db::field_text(mg, "zaklad") == zaklad && db::field_text(mg, "przeds") == przeds;
             mg.skip(1))
            if (visit(db::field_text(mg, "grupa"))) return;
    };
    bool result = false;
    members([&](const std::string& grupa) {
        if (!ct.seek(Value(text::_pl(zaklad + "G" + grupa + cennik)))) return false;
        if (czy_kom) tk::kom3(group_lines(towar, grupa), 0, 0, 3);
        // Assigns and answers true at once, which stops the walk at the first conflict.
        return result = true;
    });
    if (!result && (unik == 1 || unik == 2)) {
        members([&](const std::string& grupa) {
            if (ct.seek(Value(text::_pl(zaklad + "G" + grupa)))) {
                const Value lines = group_lines(towar, grupa);
                if (unik == 2) {
                    const bool yes = tk::decyzja(
                        true, Value("Przypisac` mimo to towar do cennika ?"), 0, 0, lines);
                    result = !yes;
                    // Agreeing settles this group alone; the next one found in a list asks again,
                    // unless the operator ends the checking here.
                    if (yes && czy_przer > 0 &&
                        !tk::decyzja(true, Value("Kontrolowac` pozostal`e grupy towaru ?")))
                        przerw_kontr = true;
                } else {
                    if (czy_kom) tk::kom3(lines, 0, 0, 3);
                    result = true;
                }
            }
            return result || przerw_kontr;
        });
    }
    if (!note.is_nil()) tk::zwin(note);
    db::cmx_set_scope(mg, 0, top);
    db::cmx_set_scope(mg, 1, bottom);
    db::odtw_obszar(saved);
    return result;
}

// Walks the goods of the group and, for each, its cards in STAN_MAG, and stops at the first card
// that czy_wpisany refuses. It also stops when the operator ends the checking, and then answers
// false, so the group may be assigned. A group without goods has nothing to collide with.
bool tow_w_cen(const std::string& grupa, const std::string& cennik) {
    db::WorkArea& mg = open_area("matgrupy");
    db::WorkArea& sm = open_area("stan_mag");
    Value saved;
    db::zap_obszar(saved, "MATGRUPY", 1);
    db::zap_obszar(saved, "CEN_TOW", 2);
    db::zap_obszar(saved, "STAN_MAG", 4);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const Value prefix(przeds + zaklad + grupa);
    if (!mg.seek(prefix)) {
        // This early exit comes before the notice and the progress bar are opened, so the areas
        // are all there is to put back.
        db::odtw_obszar(saved);
        return false;
    }
    Value note = tk::kom4(Value("kontrola dublowania sie` towaro`w z grupy"));
    Value bar = tk::initprogres();
    const Value top = db::cmx_set_scope(mg, 0, prefix), bottom = db::cmx_set_scope(mg, 1, prefix);
    const auto count = static_cast<double>(db::cmx_key_count(mg));
    // The count is taken first and the walk then positioned on the first record, so it does not
    // depend on where counting leaves the cursor.
    mg.seek(prefix);
    bool result = false, przerw = false;
    double done = 0;
    for (; !result && !przerw && !mg.eof(); mg.skip(1)) {
        // Progress counts goods, not cards: an item with five cards in a group of 40 goods
        // advances the bar by one step of 40.
        tk::goprogres(++done, count);
        const std::string material = db::field_text(mg, "material");
        // Goods without a card in STAN_MAG are passed over.
        if (!sm.seek(Value(text::_pl(przeds + zaklad + "11" + material)))) continue;
        for (; !result && !przerw && !sm.eof() && db::field_text(sm, "material") == material &&
               db::field_text(sm, "filt") == "11" && db::field_text(sm, "zaklad") == zaklad &&
               db::field_text(sm, "przeds") == przeds;
             sm.skip(1))
            result = czy_wpisany(true, material, db::field_num(sm, "cena"),
                                 db::field_num(sm, "magazyn"), cennik, 1, przerw);
    }
    db::cmx_set_scope(mg, 0, top);
    db::cmx_set_scope(mg, 1, bottom);
    tk::zwin(bar);
    tk::zwin(note);
    db::odtw_obszar(saved);
    return result;
}

// A conflict needs both sides: the group standing in some list and the goods item standing in some
// list, not necessarily the same one. Without the tables the assignment is refused, since neither
// can be shown.
bool tow_w_grcen(const std::string& mat, const std::string& gr) {
    const double unik = memvar::num("sp_gr_unik");
    // Decided before any table is touched, so with sp_gr_unik 3 nothing is opened.
    if (unik == 3) return false;
    ListTablesForCall tables;
    if (!tables.ok()) {
        tk::kom3(open_failure_lines(), 0, 0, 4);
        return true;
    }
    db::WorkArea& ct = open_area("cen_tow");
    const std::string zaklad = suite::zaklad();
    bool result = false;
    Value saved_groups;
    db::zap_obszar(saved_groups, "CEN_TOW", 3);
    if (ct.seek(Value(text::_pl(zaklad + "G" + padr(gr, db::field_width(ct, "grupa")))))) {
        // The group's list is read now, because the search for the goods item moves the same
        // CEN_TOW record.
        const std::string group_list =
            alltrim(daj_cennik(Value(1), Value(db::field_text(ct, "cennik"))));
        Value saved_goods;
        db::zap_obszar(saved_goods, "CEN_TOW", 2);
        // mat enters the key as passed, so the caller has to supply it at full field width; a bare
        // "AB" would also match an entry for "ABC".
        if (ct.seek(Value(text::_pl(zaklad + " " + mat)))) {
            const std::string goods_list =
                alltrim(daj_cennik(Value(1), Value(db::field_text(ct, "cennik"))));
            const Value lines =
                Value::array({Value("Towar: " + quoted(alltrim(mat)) +
                                    " wyste`puje w cenniku: " + quoted(goods_list) + ","),
                              Value("Grupa: " + quoted(alltrim(gr)) +
                                    " wyste`puje w cenniku: " + quoted(group_list) + ","),
                              Value("Towar i grupa, w kto`rej wyste`puje towar nie moga`"),
                              Value("ro`wnoczes`nie byc` przypisane do cenniko`w !")});
            // Value 1 refuses outright. Any other value that gets this far leads to the question,
            // and declining it counts as a conflict.
            if (unik == 1) {
                tk::kom3(lines, 0, 0, 5);
                result = true;
            } else {
                result = !tk::decyzja(true, Value("Chcesz mimo to przypisac` towar do grupy ?"), 0,
                                      0, lines);
            }
        }
        db::odtw_obszar(saved_goods);
    }
    // The inner save is undone above and the outer one here, so CEN_TOW returns step by step to
    // its state on entry.
    db::odtw_obszar(saved_groups);
    return result;
}

// True tells the caller that the group is in use. One entry is enough, so the message names the
// first list found even if the group stands in several.
bool gr_w_cenniku(const std::string& gr) {
    ListTablesForCall tables;
    // Without the tables nothing can show the group is free: it is kept.
    if (!tables.ok()) {
        tk::kom3(open_failure_lines(), 0, 0, 4);
        return true;
    }
    db::WorkArea& ct = open_area("cen_tow");
    Value saved;
    db::zap_obszar(saved, "CEN_TOW", 3);
    bool result = false;
    if (ct.seek(Value(text::_pl(suite::zaklad() + "G" + gr)))) {
        const std::string lista =
            alltrim(daj_cennik(Value(1), Value(db::field_text(ct, "cennik"))));
        tk::kom3(Value("Grupa: " + quoted(alltrim(gr)) + " wyste`puje w cenniku: " + quoted(lista) +
                       "!"),
                 0, 0, 3);
        result = true;
    }
    // Runs before tables goes out of scope, so the position is restored while CEN_TOW is still
    // available.
    db::odtw_obszar(saved);
    return result;
}

}  // namespace goods::pricelists
