// What the document printout takes of the linked cartons and foils: whether a stored document
// has items at all (PELU_ILEPOZ), the net weights of its carton and foil items (T_WAGA_OPAK),
// the form letters of a kind's goods-issue list and goods-receipt statement
// (T_RODZAJ_FA), and, after a sale, the printing of those two for every issue note copied onto
// the document (T_DR_OSW with T_DR_SPOS).
//
// The issue notes of a secondary sales document are the lines of its header's opis: kind
// symbol (1-3), number (5-54), date as date text (56-65). Every routine gives back the state
// of the tables it moves in.
#include "packaging/hooks.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace packaging {
namespace {

// Item number zero in the five-character right-aligned form of nr_poz. Many items of one document
// can carry it, so packaging_items() tells them apart by record number and not by key.
const std::string kPackagingItem = "    0";

// The items numbered "    0" of a document, as record numbers (POZYCJE order 1 is current).
std::vector<uint32_t> packaging_items(db::WorkArea& p, const std::string& cOdn) {
    // Built field by field like the comparison in the loop: branch, reference padded to 6, item
    // number 5. A reference passed without its padding would otherwise not match the stored field.
    const std::string prefix = suite::branch_key() + padr(cOdn, 6) + kPackagingItem;
    std::vector<uint32_t> out;
    // The items with one key lie next to each other in order 1, so the walk ends at the first
    // record whose key differs. That same test yields an empty list when the seek lands on another
    // document's item.
    for (p.seek(Value(prefix)); !p.eof(); p.skip(1)) {
        if (db::field_text(p, "przeds") + db::field_text(p, "zaklad") +
                db::field_text(p, "odnosnik") + db::field_text(p, "nr_poz") !=
            prefix)
            break;
        out.push_back(p.recno());
    }
    return out;
}

// One issue note of the list.
struct Note {
    // The date stays text: messages show it as it was copied, and t_dr_spos() converts it for the
    // header key.
    std::string dok, nr, date_text;
};

// T_DR_SPOS(cDok, cNrDok, dDataDok, ktory_rodz, PytacOKopie, @Il_kopii): prints one issue note
// in its list (3) or statement (4) format.
bool t_dr_spos(const Note& n, int ktory_rodz, bool pytac, int& il_kopii) {
    // A note with a blank kind counts as done and returns true before any table is touched. The
    // copies count is in and out: 0 means none chosen yet, and the value entered stays with the
    // caller for the next note.
    tk::ColourSetGuard colours{Value(38)};
    if (alltrim(n.dok).empty()) return true;
    const Date data = ctod(n.date_text);
    Value saved;
    if (!db::zap_obszar(saved, "NAGLOWEK", 1)) return false;
    db::WorkArea& h = *db::areas().find("naglowek");
    // The header key in order 1 is branch, kind (3), date as yyyymmdd (8) and number (50), so both
    // texts must be padded to full field width or the seek misses.
    const bool found =
        h.seek(Value(suite::branch_key() + padr(n.dok, 3) + dtos(data) + padr(n.nr, 50)));
    const std::string shown = alltrim(n.dok) + " nr " + alltrim(n.nr) + " z dnia " + n.date_text;
    bool result = false;
    if (!found) {
        tk::kom3(Value("Brak dokumentu Wz: " + shown), 0, 0, 4);
    } else {
        const Value odnosnik = db::field_value(h, "odnosnik");
        bool go = true;
        if (pytac) {
            if (il_kopii == 0) il_kopii = static_cast<int>(memvar::num("sp_kopii", 1));
            // The window widens with the text it shows. For kind "WZ" and number "123/24" (8
            // characters) the "Dok.:" line takes columns 25 to 60 and the right edge falls on 63.
            const int right = 55 + static_cast<int>((alltrim(n.dok) + alltrim(n.nr)).size());
            tk::WindowGuard win(tk::_rozwin(-2, 6, 22, 12, right, "Wprowadz` dane", Value(38)));
            term::devpos(8, 25);
            term::devout("Dok.: " + shown);
            term::devpos(9, 25);
            term::devout(tk::screen_form(std::string("Format: ") +
                                         (ktory_rodz == 3 ? "Specyfikacja wydania towaru"
                                                          : "Os`wiadczenie odbioru towaru")));
            term::devpos(11, 25);
            term::devout("Liczba egzemplarzy:");
            tk::StatlineGuard help("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
            Value copies(static_cast<double>(il_kopii), 1, 0);
            // Read on its own, whatever display pass the screen before left on.
            go = tk::read_one_field(11, 45, copies, Value("9"), Value());
            il_kopii = static_cast<int>(copies.as_num());
        }
        // Zero copies, Esc or no device chosen skips the printing and leaves the result false, but
        // the tables are still given back below.
        if (go && il_kopii != 0 && tk::dev(alltrim(n.nr)) != tk::Device::None) {
            memvar::assign("dev_left", memvar::value("sp_lmargin"));
            try {
                if (tk::dev_open()) {
                    for (int copy = 1; copy <= il_kopii; ++copy) {
                        above::druk_fakt(odnosnik, Value(ktory_rodz), Value("sprzedaz"),
                                         Value(copy), nullptr, {}, {}, {}, nullptr);
                        if (copy < il_kopii &&
                            (!memvar::log("sp_dwa") ||
                             memvar::num("dev_ll") > memvar::num("p_licz_wie") / 2))
                            tk::dev_eject();
                    }
                }
                result = true;
            } catch (const RuntimeError& e) {
                tk::kom3(Value::array(
                             {Value("Wydruk nie zostal` wykonany:"), Value(tk::failure_text(e))}),
                         0, 0, 3);
            }
            if (tk::dev_is_open()) tk::dev_close();
        }
    }
    db::odtw_obszar(saved);
    return result;
}

// The kind of an issue note; false when it is missing.
bool note_kind(const std::string& dok, std::string& fa3, std::string& fa4) {
    // Relies on DOKUMENT standing in order 1, which t_dr_osw_real() sets before its loop over the
    // notes. An empty letter means the kind has no printout of that format.
    db::WorkArea& d = *db::areas().find("dokument");
    if (!d.seek(Value(suite::branch_key() + padr(dok, 3)))) return false;
    fa3 = alltrim(db::field_text(d, "rodz_fa_3"));
    fa4 = alltrim(db::field_text(d, "rodz_fa_4"));
    return true;
}

// One printout (list or statement) over the notes, asked note by note.
struct Offer {
    // 3 for the list, 4 for the statement; the same number goes to t_dr_spos() and picks the form
    // letter of the kind.
    int format;
    // 1 yes, 2 no, 3 yes to all, 4 no to all. It lasts from note to note, which is what makes 3
    // and 4 hold for the rest of the list.
    int answer = 1;
    bool ask_copies = true;
    int copies = 0;
};

// Reads the notes out of the header first, then goes through them offering the list and the
// statement. Without a reference, or with either table not open, it returns before saving
// anything.
void t_dr_osw_real(const std::string& cOdn) {
    if (alltrim(cOdn).empty() || !db::areas().find("naglowek") || !db::areas().find("dokument"))
        return;
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 3);
    db::zap_obszar(saved, "DOKUMENT", 1);
    db::WorkArea& h = *db::areas().find("naglowek");
    std::vector<Note> notes;
    if (h.seek(Value(suite::branch_key() + padr(cOdn, 6)))) {
        std::string fa3, fa4;
        db::WorkArea& d = *db::areas().find("dokument");
        const std::string opis = alltrim(db::field_text(h, "opis"));
        // Notes are taken only from a secondary document whose kind has direction "s". Otherwise
        // the list stays empty and no question is asked.
        if (db::field_num(h, "wtorny") == 1 && !opis.empty() &&
            d.seek(Value(suite::branch_key() + db::field_text(h, "dokument"))) &&
            db::field_text(d, "oper_kier") == "s") {
            const int count = numtoken(opis, "\r\n");
            for (int i = 1; i <= count; ++i) {
                // Padding to 65 keeps the three substr() calls below in range when a line is
                // short, such as the last one after alltrim() took its trailing blanks.
                const std::string line = padr(token(opis, "\r\n", i), 65);
                notes.push_back({line.substr(0, 3), line.substr(4, 50), line.substr(55, 10)});
            }
        }
    }
    // Kept outside the loop so that the answer, the copies and the asking mode carry over between
    // notes, separately for each format.
    Offer list{3}, stmt{4};
    auto note_line = [](const Note& n) {
        return "Aktualna Wz-ka: " + alltrim(n.dok) + " nr " + alltrim(n.nr) + " z dnia " +
               n.date_text;
    };
    for (const Note& n : notes) {
        std::string fa3, fa4;
        if (!note_kind(n.dok, fa3, fa4)) {
            // A note whose kind is not in DOKUMENT is passed over without a message.
            if (notes.size() == 1) break;
            continue;
        }
        for (Offer* o : {&list, &stmt}) {
            if ((o->format == 3 ? fa3 : fa4).empty()) continue;
            const bool is_list = o->format == 3;
            // With a single note the "all" answers would have no meaning, so a plain yes or no
            // question replaces the four-way one.
            if (notes.size() == 1) {
                if (tk::decyzja(true,
                                Value(is_list ? "Chcesz wydrukowac` specyfikacje` wydania towaru?"
                                              : "Chcesz wydrukowac` os`wiadczenie odbioru towaru?"),
                                0, 0, Value(note_line(n))))
                    t_dr_spos(n, o->format, o->ask_copies, o->copies);
                continue;
            }
            // Answers 3 and 4 end the questions for this format; 3 still prints below, 4 prints
            // nothing more.
            if (o->answer < 3) {
                auto key = [](const char* s) { return Value(text::_p(s)); };
                const Value lines = Value::array(
                    is_list ? Array{Value("Drukowanie specyfikacji wydania towaru"),
                                    Value("dla Wz-tek skopiowanych na dokument."),
                                    Value(note_line(n)), Value(""),
                                    key("[Tak] - drukowanie specyfikacji aktualnego dokumentu,"),
                                    key("[Nie] - zaniechac`wydruku aktualnej specyfikacji"),
                                    key("[Wszystkie - Tak] - wydrukowanie wszystkich specyfikacji"),
                                    key("[Wszystkie - Nie] - zaniechanie wydruku specyfikacji")}
                            : Array{Value("Drukowanie os`wiadczen` wydania towaru"),
                                    Value("dla Wz-tek skopiowanych na dokument."),
                                    Value(note_line(n)), Value(""),
                                    key("[Tak] - drukowanie os`wiadczenia aktualnego dokumentu,"),
                                    key("[Nie] - zaniechac`wydruku aktualnego os`wiadczenia"),
                                    key("[Wszystkie - Tak] - wydrukowanie wszystkich os`wiadczen`"),
                                    key("[Wszystkie - Nie] - zaniechanie wydruku os`wiadczen`")});
                o->answer =
                    tk::_alert(Value(is_list ? "Chcesz drukowac` specyfikacje`?"
                                             : "Chcesz drukowac` os`wiadczenia?"),
                               Value::array({Value("Tak"), Value("Nie"), Value("Wszystkie - Tak"),
                                             Value("wszystkie - Nie")}),
                               o->answer, Value(), lines);
                // Leaving the question without a choice refuses this note only; the next note is
                // asked about again.
                if (o->answer == 0) o->answer = 2;
            }
            // With "yes to all" the first print still asks for the number of copies, and later
            // ones reuse it. Of three notes, answering 3 at the first and entering 2 prints two
            // copies of each; entering 0 prints none of them.
            if (o->answer == 1 || o->answer == 3) {
                t_dr_spos(n, o->format, o->ask_copies, o->copies);
                if (o->answer == 3) o->ask_copies = false;
            }
        }
    }
    db::odtw_obszar(saved);
}

}  // namespace

platform::Seam<void(const std::string&)> t_dr_osw{&t_dr_osw_real};

// Gives the number of the last item, not a count of records: items 0, 0, 1, 2, 3 give 3, and a
// document holding only items numbered 0 gives 0. dr_op_pelu() uses it as the upper end of its
// run.
int pelu_ilepoz(const std::string& odn) {
    Value saved;
    if (!db::zap_obszar(saved, "POZYCJE", 1)) return 0;
    db::WorkArea& p = *db::areas().find("pozycje");
    const std::string prefix = suite::branch_key() + padr(odn, 6);
    int last = 0;
    // The seek asks for the last record of the prefix; the fields are compared again so that
    // another document's item can never supply the number.
    if (p.seek(Value(prefix), false, true) &&
        db::field_text(p, "przeds") + db::field_text(p, "zaklad") + db::field_text(p, "odnosnik") ==
            prefix)
        last = static_cast<int>(val(db::field_text(p, "nr_poz")));
    db::odtw_obszar(saved);
    return last;
}

// Returns an empty string when DOKUMENT cannot be selected, when the kind is missing (with a
// message) and for a format other than 3 or 4.
std::string t_rodzaj_fa(const std::string& dok, int ktory_rodz) {
    Value saved;
    if (!db::zap_obszar(saved, "DOKUMENT", 1)) return "";
    db::WorkArea& d = *db::areas().find("dokument");
    std::string letter;
    if (d.seek(Value(suite::branch_key() + padr(dok, 3)))) {
        if (ktory_rodz == 3) letter = rtrim(db::field_text(d, "rodz_fa_3"));
        if (ktory_rodz == 4) letter = rtrim(db::field_text(d, "rodz_fa_4"));
    } else {
        tk::kom3(Value("Brak dokumentu " + alltrim(dok) + " w bazie dokumento`w"), 0, 0, 3);
    }
    db::odtw_obszar(saved);
    return letter;
}

// Both sums start at zero, so an early return leaves no old values with the caller. Ten cartons of
// 0.35 and four foils of 0.05 give 3.5 and 0.2; nothing is rounded here.
void t_waga_opak(const std::string& odn, double& waga_kart, double& waga_folii) {
    waga_kart = waga_folii = 0;
    Value saved;
    if (!db::zap_obszar(saved, "POZYCJE", 1)) return;
    db::WorkArea& p = *db::areas().find("pozycje");
    // Without the goods cards the items are still walked, but none is weighed and both sums stay
    // 0.
    const bool cards = db::zap_obszar(saved, "STAN_MAG", 4);
    for (uint32_t r : packaging_items(p, odn)) {
        p.go_to(r);
        const std::string kind = db::field_text(p, "rodz_opak");
        if ((kind != "K" && kind != "F") || !cards) continue;
        db::WorkArea& m = *db::areas().find("stan_mag");
        // Order 4 finds the card by code and warehouse, with no price in the key. An item without
        // a card adds nothing.
        if (!m.seek(Value(text::_pl(suite::branch_key() + "11" + db::field_text(p, "material") +
                                    str(db::field_num(p, "magazyn"), 3, 0)))))
            continue;
        (kind == "K" ? waga_kart : waga_folii) +=
            db::field_num(p, "ilosc") * db::field_num(m, "waga_net");
    }
    db::odtw_obszar(saved);
}

}  // namespace packaging
