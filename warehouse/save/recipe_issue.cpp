// The secondary internal issue of the components of recipe products on an internal receipt:
// WTOR_WW_SKL decides before the save which issue kind (if any) the receipt gets; ZROB_WW_SKL,
// inside the receipt's journal, deletes the lines of an earlier issue, copies the receipt's
// component sub-items into issue lines and writes, renews or deletes the issue's header, so
// that the replay writes the receipt and its issue together. The issue moves no stock: the
// receipt's sub-items did. The receipt (wtorny 2) and its issue (wtorny 1) name each other in
// opis: kind, number at the full width of nr_dowodu and date.
#include "documents/documents.h"
#include "documents/kinds_choice.h"
#include "documents/numbering.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "print/print.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"
#include "warehouse/save/save_state.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
using namespace save_detail;
using platform::str;

namespace {

// The reference text of a header: kind, number at the full width of nr_dowodu, date.
std::string reference_text(db::WorkArea& h) {
    // A data_dok that holds no date is written as the empty date, so the text still has its date
    // part built through dtoc.
    const Value d = db::field_value(h, "data_dok");
    return db::field_text(h, "dokument") + " " + db::field_text(h, "nr_dowodu") + " " +
           platform::dtoc(d.is_date() ? d.date() : platform::Date{});
}

// NAGLOWEK (order 1) on the header a reference text names; false when there is none.
bool seek_reference(db::WorkArea& n, const std::string& opis) {
    // The text is cut by position, so it depends on the layout reference_text writes. With
    // nr_dowodu 10 wide, the kind is at offsets 0 to 2, the number at 4 to 13 and the date at 15
    // to 24. Padding the number restores trailing blanks that alltrim may have removed from a text
    // without a date.
    const std::string t = platform::alltrim(opis);
    if (t.empty()) return false;
    const int width = db::field_width(n, "nr_dowodu");
    const std::string kind = t.substr(0, 3);
    const std::string number = t.size() > 4 ? platform::padr(t.substr(4, width), width) : "";
    const std::string date =
        t.size() > static_cast<size_t>(5 + width) ? t.substr(5 + width, 10) : std::string();
    // The key takes the date before the number and in dtos form, unlike the text. Order 1 stays
    // set and the record pointer moves, so a caller that goes on seeking by odnosnik must set
    // order 3 again.
    n.set_order(1);
    return n.seek(Value(platform::suite::branch_key() + kind +
                        platform::dtos(platform::ctod(date)) + number));
}

}  // namespace

// Returns the issue's kind, or three blanks for no issue. The starting value is the kind of the
// issue the stored receipt already names; the lines of TYMCZAS and the setting sp_ww_skl then
// confirm, replace or blank it. zrob_ww_skl acts on a blank kind by copying no lines and deleting
// an earlier issue.
std::string wtor_ww_skl(const std::string& odnosnik) {
    db::WorkArea& tym = area("tymczas");
    db::WorkArea& n = area("naglowek");
    std::string result = "   ";
    if (platform::val(odnosnik) != 0) {
        db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
        n.set_order(3);
        if (n.seek(Value(platform::suite::branch_key() + odnosnik)) &&
            db::field_num(n, "wtorny") == 2) {
            // opis is copied out first because seek_reference moves NAGLOWEK from the receipt to
            // its issue; the dokument read after it is therefore the issue's kind.
            const std::string opis = db::field_text(n, "opis");
            if (seek_reference(n, opis)) result = db::field_text(n, "dokument");
        }
    }
    const double setting = N("sp_ww_skl");
    bool recipes = false;
    // With a setting of 1 or less and no earlier issue the answer is blank whatever the lines
    // hold, so TYMCZAS is not scanned.
    if (setting > 1 || result != "   ") {
        const uint32_t at = tym.recno();
        for (tym.go_top(); !tym.eof(); tym.skip(1))
            if (!tym.table().deleted() && db::field_value(tym, "czy_recep").as_log(false)) {
                recipes = true;
                break;
            }
        tym.go_to(at);
        // A receipt that no longer has a recipe line loses the kind of its earlier issue as well,
        // which leads zrob_ww_skl to delete that issue.
        if (!recipes) result = "   ";
    }
    // At a setting of 1 or less an earlier issue keeps its kind without a question. At 3 the kind
    // is chosen without asking first; other values above 1 ask the operator.
    if (recipes && setting > 1) {
        if (setting == 3 ||
            platform::tk::decyzja(true, Value("Utworzyc` dokument wydania dla ich skl`adniko`w ?"),
                                  0, 0, Value("Zapisywany dokument zawiera receptury"))) {
            // The choice is limited to DOKUMENT rows whose magazyn is "1"; if the table is not
            // open, the block answers false.
            const Value issue_kinds = platform::term::make_block([](std::span<Value>) {
                db::WorkArea* d = db::areas().find("dokument");
                return Value(d && platform::alltrim(db::field_text(*d, "magazyn")) == "1");
            });
            result = documents::wyb_symb_par(Value(result), Value("s"), issue_kinds,
                                             Value("Wybierz dok. wydania wewn."), Value(false));
        } else {
            // A refusal also discards the kind of an earlier issue, so refusing on a stored
            // receipt means its issue is removed, not left as it was.
            result = "   ";
        }
    }
    return result;
}

namespace {

// The journal records from `first` on made into records the replay passes over (no operation):
// a secondary issue that failed half-way leaves neither the deletion of the old issue's lines
// nor a copied line without its header.
void drop_journal_records(db::WorkArea& j, uint32_t first) {
    // When nothing was added, first lies beyond the last record and the loop does nothing.
    // Otherwise the table is left on its last record, and the caller has to restore the position.
    for (uint32_t r = first; r <= j.table().record_count(); ++r) {
        j.go_to(r);
        put(j, "TRANOPER", Value(0));
        j.table().flush_record();
    }
}

}  // namespace

// TRANNAGL must stand on the receipt's header on entry, and it is put back there at the end.
// odn_pierw is the receipt's reference. On failure the result is false and ww_skl_dok is emptied;
// ww_odn_new gets a reference only when an issue header was written, otherwise an empty Value.
bool zrob_ww_skl(const std::string& odn_pierw, std::string& ww_skl_dok, Value& ww_odn_new) {
    bool result = true;
    db::WorkArea& jn = area("TRANNAGL");
    db::WorkArea& jp = area("TRANPOZ");
    db::WorkArea& n = area("naglowek");
    db::WorkArea& d = area("dokument");
    db::WorkArea& p = area("pozycje");
    const uint32_t receipt_rec = jn.recno();
    // Where the issue's journal records begin: a failure drops every one of them again.
    const uint32_t jn_first = jn.table().record_count() + 1;
    // Both starting numbers are taken before the first journal call, so the receipt's own records
    // lie below them and are not touched by a rollback.
    const uint32_t jp_first = jp.table().record_count() + 1;
    db::KeepArea keep_n(&n, db::KeepArea::kOrderRecord);
    db::KeepArea keep_d(&d, db::KeepArea::kOrderRecord);
    db::KeepArea keep_p(&p, db::KeepArea::kOrderRecord);
    db::KeepArea keep_jp(&jp, db::KeepArea::kOrderRecord);
    const int selected = db::areas().current_area();
    const std::string branch = platform::suite::branch_key();
    // The seeks below rely on these orders: NAGLOWEK and POZYCJE by branch and odnosnik, DOKUMENT
    // by branch and kind.
    n.set_order(3);
    d.set_order(1);
    p.set_order(1);
    // Step 2: the receipt's earlier issue.
    std::string old;
    // A receipt not yet in NAGLOWEK, or stored without an issue, leaves old empty, and the steps
    // below then take the path of a new issue.
    if (n.seek(Value(branch + odn_pierw)) && db::field_num(n, "wtorny") == 2 &&
        !platform::alltrim(db::field_text(n, "opis")).empty()) {
        const std::string opis = platform::alltrim(db::field_text(n, "opis"));
        if (seek_reference(n, opis)) {
            old = db::field_text(n, "odnosnik");
        } else {
            // A receipt that names an issue missing from NAGLOWEK stops the work with a message,
            // so no second issue is made beside a broken reference.
            const int width = db::field_width(n, "nr_dowodu");
            platform::tk::kom3(
                Value::array({Value("Brak w bazie NAGLOWEK dokumentu:"),
                              Value("\"" + opis.substr(0, 3) + "\" nr: \"" +
                                    platform::alltrim(opis.size() > 4 ? opis.substr(4, width)
                                                                      : std::string()) +
                                    "\"!")}),
                0, 0, 4);
            result = false;
        }
        // seek_reference switched NAGLOWEK to order 1, while the later seeks are by reference.
        n.set_order(3);
    }
    // A renewed issue keeps its reference; only a new one gets another below.
    std::string issue_ref = old;
    // Step 4: the old issue's lines deleted at the replay.
    if (!old.empty()) {
        platform::tk::WindowGuard note(platform::tk::kom4(Value("usuwanie starego zapisu ...")));
        db::areas().select_area(p.number());
        // zaklad and przeds are compared along with the reference, so lines with the same
        // reference under another pair are not deleted.
        for (p.seek(Value(branch + old));
             !p.eof() && db::field_text(p, "odnosnik") == old &&
             db::field_text(p, "zaklad") == platform::suite::zaklad() &&
             db::field_text(p, "przeds") == platform::suite::przeds();
             p.skip(1)) {
            if (p.table().deleted()) continue;
            if (!stock::rek2tran("POZYCJE", 5)) {
                result = false;
                break;
            }
        }
    } else {
        // A new issue first tries the number after the receipt's: 120 gives "   121",
        // right-aligned to 6 characters as the key needs.
        issue_ref = str(platform::val(odn_pierw) + 1, 6);
        // A reference above the receipt's that is taken already gives way to a free one.
        if (n.seek(Value(branch + issue_ref))) issue_ref = documents::daj_new_odn();
    }
    // Step 5: the receipt's component sub-items become the issue's lines.
    int copied = 0;
    double value = 0;
    // With a blank kind no line is copied, and copied staying 0 is what later sends an old issue's
    // header to deletion.
    if (result && ww_skl_dok.size() == 3 && !platform::alltrim(ww_skl_dok).empty()) {
        platform::tk::WindowGuard note(platform::tk::kom4(
            Value(std::string("tworzenie wto`rnego dokumentu \"") + ww_skl_dok + "\"...")));
        // Order 2 is sought by odnosnik, nr_poz_gl and nr_poz. A main item has both numbers equal,
        // a sub-item has nr_poz "    0".
        jp.set_order(2);
        db::areas().select_area(jp.number());
        const std::string zero = str(0, 5);
        for (int line = 1; result; ++line) {
            const std::string nr = str(line, 5);
            // The first number without a main item ends the walk, so the receipt's lines must be
            // numbered from 1 without gaps.
            if (!jp.seek(Value(odn_pierw + nr + nr))) break;
            const std::string main_mat = db::field_text(jp, "material");
            const double main_mag = db::field_num(jp, "magazyn");
            // Record numbers are gathered before anything is written, because rek2tran adds
            // records to the table being walked. A sub-item with the main item's own material and
            // magazyn is the product itself and is left out.
            std::vector<uint32_t> subs;
            if (jp.seek(Value(odn_pierw + nr + zero)))
                for (;
                     !jp.eof() && db::field_text(jp, "odnosnik") == odn_pierw &&
                     db::field_text(jp, "nr_poz_gl") == nr && db::field_text(jp, "nr_poz") == zero;
                     jp.skip(1))
                    if (!(db::field_text(jp, "material") == main_mat &&
                          db::field_num(jp, "magazyn") == main_mag))
                        subs.push_back(jp.recno());
            for (uint32_t r : subs) {
                jp.go_to(r);
                // The fields are read before rek2tran, since the writes after it go to the record
                // TRANPOZ then stands on.
                const Value fields = db::read_rekord();
                const double il = db::field_num(jp, "il_analit");
                const double cena = db::field_num(jp, "cena");
                if (!stock::rek2tran("POZYCJE", 7)) {
                    result = false;
                    break;
                }
                db::write_rekord(fields);
                const std::string k = str(++copied, db::field_width(jp, "nr_poz"));
                put(jp, "odnosnik", Value(issue_ref));
                put(jp, "nr_poz_gl", Value(k));
                put(jp, "nr_poz", Value(k));
                put(jp, "ilosc", Value(il));
                put(jp, "il_analit", Value(0.0));
                // Each line is rounded before it is summed, so the header's wartosc equals the
                // total of the lines. Two lines of 0.4 at 1.01 give 0.40 each and 0.80 together,
                // where the unrounded sum 0.808 would give 0.81.
                const double w = platform::e_round(il * cena, 2);
                put(jp, "wartosc_p", Value(w));
                // Put after write_rekord, so the operation holds whatever the copied fields
                // contained.
                put(jp, "TRANOPER", Value(7));
                value += w;
            }
        }
    }
    // Step 6: the issue's header.
    bool written = false;
    // An old issue with no component left loses its header too; its lines were marked for deletion
    // above.
    if (result && !old.empty() && copied == 0) {
        bool there = false;
        if (n.seek(Value(branch + old)) && !stock::nagl2tran(5, old, there)) result = false;
    } else if (result && copied > 0) {
        jn.go_to(receipt_rec);
        // The receipt's fields, reference text and date are read now because nagl2tran and the
        // writes that follow use the same TRANNAGL area. read_rekord takes no area, hence the
        // guard that selects it.
        const Value receipt_fields = [&] {
            db::AreaGuard g(jn.number());
            return db::read_rekord();
        }();
        const std::string receipt_text = reference_text(jn);
        const Value receipt_day = db::field_value(jn, "data_dok");
        std::string number;
        bool have_header = false;
        // Shared by the renewed and the new issue. It leaves DOKUMENT on the issue's kind, or
        // reports the missing kind and fails the whole step.
        auto kind_found = [&] {
            if (d.seek(Value(branch + ww_skl_dok))) return true;
            platform::tk::kom3(Value("Brak w bazie DOKUMENT dokumentu: \"" + ww_skl_dok + "\" !"),
                               0, 0, 3);
            result = false;
            return false;
        };
        if (!old.empty()) {
            if (n.seek(Value(branch + old))) {
                const Value old_fields = [&] {
                    db::AreaGuard g(n.number());
                    return db::read_rekord();
                }();
                const std::string old_kind = db::field_text(n, "dokument");
                const std::string old_number = db::field_text(n, "nr_dowodu");
                const Value old_day = db::field_value(n, "data_dok");
                bool there = false;
                if (!stock::nagl2tran(10, old, there)) {
                    result = false;
                } else {
                    {
                        db::AreaGuard g(jn.number());
                        db::write_rekord(old_fields);
                    }
                    put(jn, "TRANOPER", Value(10));
                    const uint32_t header = jn.recno();
                    // The old number is handed on only if the kind is unchanged; under another
                    // kind a blank is passed, as for a new issue. A renewed issue is numbered by
                    // its own stored date, a new one by the receipt's.
                    if (kind_found())
                        number = print::daj_nr_dow(
                            ww_skl_dok, old_kind == ww_skl_dok ? old_number : std::string(),
                            old_day, Value(old));
                    // Returns to the issue's header in case the numbering moved TRANNAGL; the
                    // fields put below must not land on another record.
                    jn.go_to(header);
                    have_header = result;
                }
            } else {
                platform::tk::kom3(
                    Value::array(
                        {Value("Bl`a`d w trakcie tworzenia wto`rnego dokumentu Ww"),
                         Value("Brak w bazie NAGLOWEK dokumentu o odnos`niku: \"" + old + "\"")}),
                    0, 0, 3);
                result = false;
            }
        } else if (platform::val(issue_ref) > 0) {
            if (kind_found()) number = print::daj_nr_dow(ww_skl_dok, {}, receipt_day);
            bool there = false;
            if (result && stock::nagl2tran(7, issue_ref, there)) {
                {
                    db::AreaGuard g(jn.number());
                    // The new header starts as a copy of the receipt's, so a field not put below
                    // carries the receipt's value.
                    db::write_rekord(receipt_fields);
                }
                put(jn, "TRANOPER", Value(7));
                have_header = true;
            } else {
                result = false;
            }
        }
        if (result && have_header) {
            // Sought again so that rodz_fa and szablon come from the issue kind's row wherever the
            // numbering left DOKUMENT.
            d.seek(Value(branch + ww_skl_dok));
            const std::string formats = platform::alltrim(db::field_text(d, "rodz_fa"));
            put(jn, "odnosnik", Value(issue_ref));
            put(jn, "dokument", Value(ww_skl_dok));
            put(jn, "nr_dowodu", Value(number));
            put(jn, "numer",
                Value(
                    platform::str(platform::suite::szabl_num(db::field_text(d, "szablon"), number),
                                  db::field_width(jn, "numer"))));
            put(jn, "czy_nic", Value(true));
            put(jn, "wartosc", Value(value));
            put(jn, "wtorny", Value(1));
            put(jn, "opis", Value(receipt_text));
            put(jn, "rodzaj_fa", Value(formats.empty() ? std::string("x") : formats));
            // Built only after dokument and nr_dowodu are put, because reference_text reads them
            // from the current record, and before the move back to the receipt.
            const std::string issue_text = reference_text(jn);
            jn.go_to(receipt_rec);
            // These two fields let the next save find this issue. They are written only once
            // nothing further can fail, so the receipt does not name an issue whose records are
            // dropped.
            put(jn, "wtorny", Value(2));
            put(jn, "opis", Value(issue_text));
            written = true;
        }
    }
    // Must run before the positions are restored, as it moves both journal tables.
    if (!result) drop_journal_records(jp, jp_first), drop_journal_records(jn, jn_first);
    ww_odn_new = written && result ? Value(issue_ref) : Value();
    keep_jp.restore();
    keep_p.restore();
    keep_d.restore();
    keep_n.restore();
    jn.go_to(receipt_rec);
    db::areas().select_area(selected);
    if (!result) ww_skl_dok.clear();
    return result;
}

}  // namespace warehouse
