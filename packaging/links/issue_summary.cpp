// The summary of the linked carton and foil packaging issued in a period (T_PODSOPAK): the issue
// notes of the kinds in sp_dokpelu carried over onto a secondary sales document, their cartons
// and foils sorted by the VAT register kind of that document (domestic, export, intra-Community)
// and printed as one table of pieces and kilograms. T_OBLPODS computes it, OP_POW_POZ gives the
// cartons and foils of one goods line.
//
// Only reads: every table it moves in is put back as it was; any problem is told and the
// computation then yields zeros, so nothing is printed from a partial sum.
#include <array>
#include <string>

#include "documents/dates_period.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;

namespace {

constexpr int kNaglowekByKindDate = 1;  // przeds + zaklad + dokument + dtos( data_dok ) + nr
constexpr int kPozycjeByLine = 1;       // przeds + zaklad + odnosnik + nr_poz
// Sought by przeds + zaklad + dokument, which gives the one definition of a document kind.
constexpr int kDokumentByKind = 1;
constexpr int kStanMagByGoodsWh = 4;  // przeds + zaklad + filt + material + magazyn

// The company and plant that open the keys sought in this file.
std::string branch() {
    return mv::text("p_przds") + mv::text("p_zkld");
}

// Reads the header that n stands on, so n must be back on the issue note before a message about
// that note is built.
std::string document_line(db::WorkArea& n) {
    return "Dokument " + platform::alltrim(db::field_text(n, "dokument")) + " nr " +
           platform::alltrim(db::field_text(n, "nr_dowodu")) + " z dnia " +
           platform::dtoc(db::field_value(n, "data_dok").date());
}

// The category less 1 is the column of the summary: "FV" goes to the first, "EX" to the second,
// "WD" to the third. Any other register kind gives 0, which leaves the document out without an
// error.
int category_of(const std::string& rodz_ewid) {
    if (rodz_ewid == "FV") return 1;
    if (rodz_ewid == "EX") return 2;
    if (rodz_ewid == "WD") return 3;
    return 0;
}

}  // namespace

// Works on the goods line POZYCJE stands on when called, and puts the table back on it, so the
// caller can go on skipping from there. The result is false when a packaging card was missing,
// though il_wagi may then be partly filled.
bool op_pow_poz(IssueLine& il_wagi) {
    il_wagi = {};
    db::WorkArea& p = *db::areas().find("pozycje");
    // The line's document and number are read before the walk below moves the table off it.
    const std::string odn = db::field_text(p, "odnosnik");
    const std::string nr = db::field_text(p, "nr_poz");
    bool result = true;
    db::SavedAreas saved;
    saved.save("POZYCJE", kPozycjeByLine);
    saved.save("STAN_MAG", kStanMagByGoodsWh);
    db::WorkArea& s = *db::areas().find("stan_mag");
    const std::string zero = platform::str(0, 5);
    // Linked packaging lines carry the line number 0 and name their goods line in nr_poz_pow. For
    // goods line "    3" the walk passes all lines "    0" of the document and keeps those whose
    // nr_poz_pow is "    3".
    for (p.seek(Value(branch() + odn + zero));
         !p.eof() && db::field_text(p, "nr_poz") == zero && db::field_text(p, "odnosnik") == odn &&
         db::field_text(p, "zaklad") == mv::text("p_zkld") &&
         db::field_text(p, "przeds") == mv::text("p_przds");
         p.skip(1)) {
        const std::string pow = db::field_text(p, "nr_poz_pow");
        if (platform::alltrim(pow).empty() || pow != nr) continue;
        // The packaging's card by its code and warehouse, whatever purchase price it carries
        // (cards kept per price carry their own, not 0).
        const std::string key = platform::text::_pl(
            branch() + "11" + db::field_text(p, "material") +
            platform::str(db::field_num(p, "magazyn"), 3));
        if (!s.seek(Value(key))) {
            tk::kom3(Value::array(
                         {Value("Nie znaleziono w magazynie opakowania powia`zanego!"),
                          Value("Opakowanie " + platform::alltrim(db::field_text(p, "material")) +
                                ", magazyn " + platform::str(db::field_num(p, "magazyn"), 3))}),
                     0, 0, 4);
            // The walk goes on after a missing card, so each missing one is reported in the same
            // pass.
            result = false;
            continue;
        }
        const std::string rodz = db::field_text(p, "rodz_opak");
        const double ilosc = db::field_num(p, "ilosc");
        // Pieces first, kilograms second: 10 cartons of 0.4 kg net give {10, 4}. Cartons go to
        // index 0 and foils to 1; print_summary uses the same numbers for its rows.
        const std::array<double, 2> pair = {ilosc, ilosc * db::field_num(s, "waga_net")};
        if (rodz == "K")
            il_wagi[0] = pair;
        else if (rodz == "F")
            il_wagi[1] = pair;
    }
    saved.restore();
    return result;
}

// Fills podsumy as kind of packaging, then category, then pieces or kilograms. It is cleared at
// the start and again after any problem, so a false result comes with zeros.
bool t_oblpods(const platform::Date& data_od, const platform::Date& data_do,
               IssueSummary& podsumy) {
    podsumy = {};
    tk::WindowGuard note(tk::kom4(Value("obliczanie ilos`ci i wag opakowan`...")));
    const std::string kinds = mv::text("sp_dokpelu");
    // Each entry takes four characters, the kind being the first three. The division rounds down,
    // so 11 characters count as two entries; the last entry needs its fourth character as well.
    const size_t count = kinds.size() / 4;
    db::SavedAreas saved;
    saved.save("NAGLOWEK", 1);
    saved.save("DOKUMENT", 1);
    saved.save("POZYCJE", 1);
    if (db::areas().find("opakow")) saved.save("OPAKOW", 1);
    db::WorkArea& n = *db::areas().find("naglowek");
    db::WorkArea& d = *db::areas().find("dokument");
    db::WorkArea& p = *db::areas().find("pozycje");
    n.set_order(kNaglowekByKindDate);
    d.set_order(kDokumentByKind);
    p.set_order(kPozycjeByLine);
    const std::string przeds = mv::text("p_przds"), zaklad = mv::text("p_zkld");
    bool result = true;
    // A problem lets the current kind run to its end, so that its other problems are shown too,
    // but no further kind is begun.
    for (size_t i = 0; i < count && result; ++i) {
        const std::string kind = kinds.substr(4 * i, 3);
        tk::ProgressBar bar;
        const std::string from = branch() + kind + platform::dtos(data_od);
        double total = 0;
        {
            // The kind's headers of the period counted within a scope of their own; the scope
            // the headers had before comes back however the count ends.
            struct ScopeBack {
                db::WorkArea& n;
                Value top, bottom;
                ~ScopeBack() {
                    db::cmx_set_scope(n, 0, top);
                    db::cmx_set_scope(n, 1, bottom);
                }
            } back{n, db::cmx_set_scope(n, 0, Value(from)),
                   db::cmx_set_scope(n, 1, Value(branch() + kind + platform::dtos(data_do)))};
            // Serves the progress bar alone; the walk below finds its own end by date and kind.
            total = static_cast<double>(db::cmx_key_count(n));
        }
        double counter = 0;
        // A soft seek: when the first day of the period has no note of this kind, the table stops
        // at the next key, and the loop conditions decide whether that header still belongs here.
        n.seek(Value(from), true);
        for (; !n.eof() && db::field_value(n, "data_dok").date().jd <= data_do.jd &&
               db::field_text(n, "dokument") == kind && db::field_text(n, "zaklad") == zaklad &&
               db::field_text(n, "przeds") == przeds;
             n.skip(1)) {
            bar.step(++counter, total);
            // Headers with another value here were not carried over onto a secondary document and
            // are passed over without a message.
            if (db::field_num(n, "wtorny") != 2) continue;
            const std::string opis = db::field_text(n, "opis");
            if (platform::alltrim(opis).empty()) {
                tk::kom3(Value::array({Value(document_line(n)),
                                       Value("Brak informacji o dokumencie wtornym!")}),
                         0, 0, 5);
                result = false;
                continue;
            }
            // The same table is now used to find the secondary document, so the place of the issue
            // note is kept. Each way out below that follows a seek in n returns here first;
            // otherwise the loop would go on from the wrong header.
            const uint32_t here = n.recno();
            // The reference has fixed places: the kind at 0 to 2, the number at 4 to 53, the date
            // at 55 to 64. Padding to 65 keeps the cuts within the string when the text is
            // shorter.
            const std::string ref = platform::padr(opis, 65);
            const platform::Date ref_day = platform::ctod(ref.substr(55, 10));
            // The parts are put in the order of the index, with the day before the number, so the
            // date has to be turned from its printed form into dtos form.
            const bool found = n.seek(
                Value(branch() + ref.substr(0, 3) + platform::dtos(ref_day) + ref.substr(4, 50)));
            int category = 0;
            if (!found) {
                n.go_to(here);
                tk::kom3(Value::array({Value(document_line(n) + "."),
                                       Value("Nie znaleziono dokumentu wto`rnego:"),
                                       Value(platform::alltrim(ref.substr(0, 3)) + " nr " +
                                             platform::alltrim(ref.substr(4, 25)) + " z dnia " +
                                             platform::dtoc(ref_day) + ",")}),
                         0, 0, 5);
                result = false;
                continue;
            }
            // At this point n stands on the secondary document, so it is that document's kind, not
            // the issue note's, that is looked up for the VAT register.
            if (!d.seek(Value(branch() + db::field_text(n, "dokument")))) {
                n.go_to(here);
                tk::kom3(Value("Nie znaleziono dokumentu: " + platform::alltrim(kind) +
                               " w bazie dokumento`w"),
                         0, 0, 3);
                result = false;
                continue;
            }
            category = category_of(db::field_text(d, "rodz_ewid"));
            // Back to the issue note before its odnosnik is read: the packaging is summed from the
            // note's lines, and the secondary document gives just the category.
            n.go_to(here);
            if (category == 0) continue;
            const std::string odn = db::field_text(n, "odnosnik");
            if (!p.seek(Value(branch() + odn + platform::str(1, 5)))) {
                tk::kom3(Value::array({Value(document_line(n))}), 0, 0, 5);
                result = false;
                continue;
            }
            for (; !p.eof() && platform::val(db::field_text(p, "nr_poz")) > 0 &&
                   db::field_text(p, "odnosnik") == odn && db::field_text(p, "zaklad") == zaklad &&
                   db::field_text(p, "przeds") == przeds;
                 p.skip(1)) {
                IssueLine line;
                // Called for each goods line; it leaves POZYCJE on that line, which the skip of
                // this loop depends on. After a failure the remaining lines are still tried, so
                // their missing cards are told as well.
                if (!op_pow_poz(line)) {
                    result = false;
                    continue;
                }
                // For 10 cartons of 4 kg in all on an "EX" document, podsumy[0][1][0] grows by 10
                // and podsumy[0][1][1] by 4.
                for (size_t k = 0; k < 2; ++k)
                    for (size_t m = 0; m < 2; ++m)
                        podsumy[k][static_cast<size_t>(category - 1)][m] += line[k][m];
            }
        }
    }
    if (!result) podsumy = {};
    saved.restore();
    return result;
}

namespace {

// Repeats a whole string rather than one character, as the frame signs come from memory variables
// as strings. A count of 0 gives an empty string.
std::string rep(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The picture is nine characters wide, like the numeric columns of the frame; a change of one
// needs a change of the other.
std::string cell(double v) {
    return platform::transform(Value(v), " 9999.99 ");
}

// The printed table of the summary.
void print_summary(const platform::Date& od, const platform::Date& d_do,
                   const IssueSummary& podsumy) {
    auto zn = [](const char* name) { return mv::text(name); };
    // The frame is drawn with signs taken from memory variables, so the table follows whatever set
    // of signs they hold.
    const std::string rlg = zn("zn_rlg"), rpg = zn("zn_rpg"), rld = zn("zn_rld"),
                      rpd = zn("zn_rpd"), lg = zn("zn_lg"), ld = zn("zn_ld"), l1 = zn("zn_l1"),
                      poz1 = zn("zn_poz1"), p0 = zn("zn_pocz0"), p1 = zn("zn_pocz1"),
                      kon1 = zn("zn_kon1");
    auto line = [](const std::string& l) { tk::dev_linia(Value(l)); };
    line("");
    line(platform::text::_p("Podsumowanie rozchodu opakowan` w zadanym okresie"));
    line("");
    line(platform::text::_p("Przedsie`biorstwo: " + mv::text("p_nazwa_p")));
    line(platform::text::_p("Zakl`ad: " + mv::text("p_nazwa_z")));
    line("");
    line("Data: " + platform::dtoc(platform::today()));
    line("");
    line("");
    // The column widths are 15 for the period, 8 for the kind and 19 for each of four groups. A
    // group holds two columns of 9 and the sign between them: 9 + 1 + 9 = 19.
    line(rlg + rep(poz1, 15) + lg + rep(poz1, 8) + rep(lg + rep(poz1, 19), 4) + rpg);
    std::string groups = p0 + std::string(15, ' ') + p0 + std::string(8, ' ');
    for (const char* g : {"Kraj", "Eksport", "Unia", "Suma"}) groups += p0 + platform::padc(g, 19);
    line(groups + p0);
    std::string heads =
        p0 + platform::padc("Zakres dat", 15) + p0 + platform::padc("Rodzaj", 8) + p1;
    // Odd columns start inside a group, where the line just begins to split downwards, so they
    // take lg. Even ones after the first continue a border from above and take l1. The first needs
    // no sign, since p1 already stands there.
    for (int c = 0; c < 8; ++c) heads += (c == 0 ? "" : c % 2 ? lg : l1) + rep(poz1, 9);
    line(heads + kon1);
    std::string units = p0 + std::string(15, ' ') + p0 + std::string(8, ' ');
    for (int c = 0; c < 8; ++c) units += p0 + platform::padc(c % 2 ? "kg" : "szt", 9);
    line(units + p0);
    std::string sep = p1 + rep(poz1, 15) + l1 + rep(poz1, 8);
    for (int c = 0; c < 8; ++c) sep += l1 + rep(poz1, 9);
    line(sep + kon1);
    // Builds one row for packaging kind k. The "Suma" group is added up here from the three
    // categories, as podsumy holds no totals.
    auto row = [&](const std::string& range, const char* kind, size_t k) {
        std::string r = p0 + range + p0 + kind + p0;
        double sum_q = 0, sum_w = 0;
        for (size_t c = 0; c < 3; ++c) {
            r += cell(podsumy[k][c][0]) + p0 + cell(podsumy[k][c][1]) + p0;
            sum_q += podsumy[k][c][0];
            sum_w += podsumy[k][c][1];
        }
        return r + cell(sum_q) + p0 + cell(sum_w) + p0;
    };
    // The period is spread over the two rows, its start beside the cartons and its end beside the
    // foils. The texts are padded by hand to the widths of 15 and 8.
    line(row(" od " + platform::dtoc(od) + " ", " karton ", 0));
    // The first column stays blank instead of getting a line, so the period reads as one cell
    // across both rows.
    std::string middle = p0 + std::string(15, ' ') + p1 + rep(poz1, 8);
    for (int c = 0; c < 8; ++c) middle += l1 + rep(poz1, 9);
    line(middle + kon1);
    line(row(" do " + platform::dtoc(d_do) + " ", " folia  ", 1));
    std::string bottom = rld + rep(poz1, 15) + ld + rep(poz1, 8);
    for (int c = 0; c < 8; ++c) bottom += ld + rep(poz1, 9);
    line(bottom + rpd);
    line("");
    line(tk::txt_reklama());
}

}  // namespace

// Asks for the period, computes, then asks for the device, so no device is chosen for a summary
// that failed. It returns true on every normal way out, including a cancelled dialog.
bool t_podsopak() {
    const platform::Date work =
        mv::value("pik_data").is_date() ? mv::value("pik_data").date() : platform::today();
    // The proposed values: the working day, its month as six digits, and the first and last day of
    // that month, with the range "O" preselected.
    Value data_dok(work), okres(platform::dtos(work).substr(0, 6)), od(platform::bom(work)),
        d_do(platform::eom(work)), rodz("O");
    if (!documents::daj_okres(10, 30, data_dok, okres, od, d_do, rodz)) return true;
    const std::string kind = rodz.as_str();
    platform::Date from = od.is_date() ? od.date() : work, to = d_do.is_date() ? d_do.date() : work;
    // "D" makes both ends the chosen day. "M" takes the six digits of the month, adds "01" for the
    // first day and derives the last day from it. Any other answer keeps the two dates entered,
    // with the working day in place of one that is not a date.
    if (kind == "D") {
        from = to = data_dok.date();
    } else if (kind == "M") {
        from = platform::stod(okres.as_str() + "01");
        to = platform::eom(from);
    }
    IssueSummary podsumy{};
    if (!t_oblpods(from, to, podsumy)) return true;
    if (tk::wyb_urz("Podsumowanie rozchodu opakowan`") == tk::Device::None) return true;
    try {
        if (tk::dev_open()) print_summary(from, to, podsumy);
    } catch (const platform::expr::BreakSignal&) {
        // a break inside the printing ends it here; the device is closed all the same
    } catch (...) {
        // An error other than a break closes the device first and then goes on to the caller, so
        // the device does not stay open after a failed printout.
        tk::dev_close();
        throw;
    }
    tk::dev_close();
    return true;
}

namespace {
// Makes the summary callable by name from expressions; arguments given there are ignored.
const platform::expr::Registrar reg_t_podsopak("T_PODSOPAK", [](platform::expr::Args&) {
    return Value(t_podsopak());
});
}  // namespace

}  // namespace packaging
