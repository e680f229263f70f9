// Goods copied into the device price list in bulk: the selection generator over the goods cards
// of the branch, and the selections of the goods never sent to the device, of those changed
// since they were sent and of the sent entries whose goods card is gone, each with its framed
// run report; with them the record of what was sent to each device (FISK_CEN) and its
// verification against the list.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "devices/registers/exchange.h"
#include "devices/registers/price_list.h"
#include "goods/groups/groups.h"
#include "goods/list/list.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/browse_db.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {

// Alias lookup shared by the whole unit. The entry points that walk tables test the result for
// null before they start; helpers such as copy_card and record_entry dereference it straight away
// and rely on that earlier test.
db::WorkArea* reg_area(const char* alias) {
    return db::areas().find(alias);
}

// Goes by the current record of FISK_URZ, so the answer changes with the device selected there;
// false when that area is not open. zmien_z1 and fc_tow_zm ask it in order to leave the department
// out of their comparison.
bool novitus_device() {
    db::WorkArea* urz = reg_area("fisk_urz");
    return urz && family_of(db::field_text(*urz, "kodslo")) == Family::novitus;
}

namespace {

// Turns a plain callable into a code block value that ignores its arguments. The callable is
// copied into the block, but whatever it captured by reference is not, so the captured locals must
// outlive each evaluation of the block.
Value block(std::function<Value()> fn) {
    return Value(expr::make_block([fn](std::span<Value>) { return fn(); }));
}


// The frame characters of the run reports: code page 852 box lines, or plain ones.
struct Frame {
    // h and v are the strokes and sep is v with a space on each side. The rest are junctions,
    // taken from left to right along the top line (tl, tt, tr), the middle line (lt, x, rt) and
    // the bottom line (bl, bt, br). frame() fills the members by position, so their order here
    // must match its two lists.
    std::string h, v, sep, tl, tt, tr, lt, x, rt, bl, bt, br;
};
Frame frame() {
    if (memvar::log("p_graf")) {
        auto c = [](int n) { return std::string(1, static_cast<char>(n)); };
        return {c(196), c(179), " " + c(179) + " ", c(218), c(194), c(191),
                c(195), c(197), c(180),             c(192), c(193), c(217)};
    }
    // sep is three characters wide in both sets, so the column widths below hold whichever set is
    // chosen.
    return {"-", "|", " | ", "/", "-", "\\", "|", "+", "|", "\\", "-", "/"};
}

// Builds one horizontal line: l, then a run of h for each width, with tee between the columns and
// r after the last. For kGoodsColumns that is 8+15+5+22+42 = 92 strokes plus 6 junctions, 98
// characters.
std::string rule(const Frame& f, const std::vector<int>& widths, const std::string& l,
                 const std::string& tee, const std::string& r) {
    std::string s = l;
    for (size_t i = 0; i < widths.size(); ++i) {
        s += replicate(f.h, widths[i]);
        s += i + 1 < widths.size() ? tee : r;
    }
    return s;
}

// The widths include the blanks that sep puts beside the text. In goods_row the number takes 7+1 =
// 8, the name 1+13+1 = 15, the store 1+3+1 = 5 and the PLU 1+20+1 = 22; the closing message takes
// 1+41 = 42. A change to a padding there has to be made here and in goods_titles as well.
const std::vector<int> kGoodsColumns = {8, 15, 5, 22, 42};
// Matches name_row in selection(): 7+1, 1+40+1, 1+20+1, and 1+41 for the message.
const std::vector<int> kNameColumns = {8, 42, 22, 42};

std::string goods_titles(const Frame& f) {
    return f.v + "  L.p.  " + f.v + "     Towar     " + f.v + " Mag " + f.v + padc("PLU", 22) +
           f.v + padc("Przebieg przypisywania", 42) + f.v;
}

std::string name_titles(const Frame& f) {
    return f.v + "  L.p.  " + f.v + padc("Nazwa fiskalna", 42) + f.v + padc("PLU", 22) + f.v +
           padc("Przebieg przypisywania", 42) + f.v;
}

// Reads the description from the current record of FISK_URZ; without that area only the caption is
// left.
std::string device_line() {
    db::WorkArea* urz = reg_area("fisk_urz");
    return "Urza`dzenie: " + (urz ? alltrim(db::field_text(*urz, "opis")) : std::string());
}

// Entries that were already in the list count as copied too, so the added ones are found by
// subtraction: 10 copied with 7 already present gives 3 added. Callers must therefore raise copied
// for existing and new entries alike.
std::vector<std::string> counts(double copied, double present, double changed) {
    return {"Liczba towaro`w skopiowanych do cennika: " + str(copied, 6, 0),
            "Liczba towaro`w dodanych do cennika:     " + str(copied - present, 6, 0),
            "Liczba towaro`w, kto`rym zmieniono dane:  " + str(changed, 6, 0)};
}

// The left columns of a goods row of a report.
std::string goods_row(const Frame& f, double n, db::WorkArea& s) {
    // The row is left open after the last sep. The caller appends a message padded to exactly 41
    // characters and then the closing f.v; any other length breaks the right edge of the table.
    return f.v + str(n, 7, 0) + f.sep + padr(text::_p(db::field_text(s, "material")), 13) + f.sep +
           str(db::field_num(s, "magazyn"), 3, 0) + f.sep + padr(db::field_text(s, "plu"), 20) +
           f.sep;
}

// The report file of the selections: the process's name + ".CF2", lines in display form.
class Report {
  public:
    Report() : path_(fs::nazwa_procesu() + ".CF2") {}
    bool open() {
        // Binary mode keeps the "\r\n" written by line() as it stands, and truncation drops what
        // an earlier run left under the same name.
        out_.open(path_, std::ios::binary | std::ios::trunc);
        return static_cast<bool>(out_);
    }
    bool is_open() const { return out_.is_open(); }
    void line(const std::string& l) {
        // Without an open file the line is dropped, so the copying itself does not depend on the
        // report.
        if (out_.is_open()) out_ << l << "\r\n";
    }
    // For titles, counts and other plain text. Table rows go to line() directly, because goods_row
    // and name_row have already applied _p to the goods name, before padding it to its column.
    void text_line(const std::string& l) { line(text::_p(l)); }
    // Ends the report and disposes of it: the file exists only until the operator has answered
    // and, if wanted, viewed it.
    void close_and_offer() {
        text_line("");
        line(tk::txt_reklama());
        // Closed before the viewer opens the path, since lines may still sit in the stream's
        // buffer until then.
        out_.close();
        if (tk::decyzja(true, Value("Chcesz zobaczyc` raport z przebiegu dodawania towaro`w ?")))
            tk::mk_viewer(path_);
        // The overload with an error code does not throw when the file cannot be removed; the
        // result is ignored.
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }

  private:
    std::string path_;
    std::ofstream out_;
};

// One object for the whole process, which lets fc_kombinacja open the file and the selection()
// runs inside it write their tables to the same stream.
Report& report() {
    static Report r;
    return r;
}

// The goods card STAN_MAG stands on copied into the list: its entry brought in line, or a new
// one; false when no entry could be appended.
bool copy_card(std::string& line, Selection& c) {
    db::WorkArea& s = *reg_area("stan_mag");
    db::WorkArea& f = *reg_area("fiskal");
    // The append and the unlock below take no area argument and work on the selected one, so
    // FISKAL has to be selected here, not just referenced.
    db::AreaGuard sel(f.number());
    // Needs FISKAL on order 2, which selection() sets: the key is the branch key followed by the
    // PLU.
    if (f.seek(Value(text::_pl(suite::branch_key() + db::field_text(s, "plu"))))) {
        zmien_zapis(c.jest, c.zmieniono, line);
        // Raised for an entry that already existed as well; counts() takes the existing ones off
        // again.
        c.skopiowane += 1;
        return true;
    }
    if (!db::_appe_blan()) {
        line += padr("Niedodany rekord do cennika", 41);
        // The caller stores this in zwrot, so the first failed append ends the run once its row
        // has been written.
        return false;
    }
    // The new record is filled before the unlock that follows, while the lock from the append is
    // still held.
    tow2fiskal();
    db::_db_unlock(0);
    line += padr("Dodany do cennika", 41);
    c.skopiowane += 1;
    return true;
}

// What differs between a selection of the three.
enum class Kind { unsent, changed, to_delete };

// Common engine of the three selections. An unsent run walks the goods cards of the branch; the
// other two walk the FISK_CEN records of the device. A first pass counts candidates for the
// progress bar, a second copies and reports. With kombinacja set, the counters in c carry on, and
// opening the report, the totals and the viewer are left to fc_kombinacja. Returns true when at
// least one table row was written, which includes rows about a failure or a stop.
bool selection(Kind kind, const std::string& kodurz, bool kombinacja, Selection& c) {
    db::WorkArea* s = reg_area("stan_mag");
    db::WorkArea* f = reg_area("fiskal");
    db::WorkArea* cen = reg_area("fisk_cen");
    db::WorkArea* urz = reg_area("fisk_urz");
    if (!s || !f || !cen || !urz) return false;
    // Orders and positions in the three areas are changed below; the keepers put them back on
    // every return, the early ones included.
    db::KeepArea keep_s(s, db::KeepArea::kAll);
    db::KeepArea keep_f(f, db::KeepArea::kAll);
    db::KeepArea keep_c(cen, db::KeepArea::kAll);
    db::AreaGuard sel(db::areas().current_area());
    // Order 4 lists cards by material and store, which is how the unsent report comes out. Order 7
    // goes by PLU and is what card_of_sent needs for its lookup.
    s->set_order(kind == Kind::unsent ? 4 : 7);
    f->set_order(2);
    cen->set_order(1);
    const Frame fr = frame();
    // A single run starts from zero. In a combined run the totals of the earlier selections must
    // survive, so only the stop flag is cleared.
    if (!kombinacja) c = Selection{};
    c.przerwano = false;
    // Leading part of the FISK_CEN key on order 1. Alone it finds the first record of the device;
    // with a PLU appended it finds one sent entry.
    const std::string device = suite::zaklad() + " " + kodurz;
    // Store part of the goods card key on order 7. It is three characters wide in both cases so
    // that the PLU behind it keeps its place: with p_unik_plu set, store 5 gives two blanks and
    // "5", otherwise three blanks.
    const std::string wh = memvar::log("p_unik_plu") ? str(db::field_num(*urz, "magazyn"), 3, 0)
                                                     : std::string(3, ' ');
    const std::string fis = memvar::text("flt_m_fis");
    const double fis_mag = val(fis);
    db::WorkArea& walked = kind == Kind::unsent ? *s : *cen;
    // The walked area is ordered by the tested prefix, so the first record outside it ends the
    // walk. End of table is tested first, before any field is read.
    auto in_scope = [&] {
        if (walked.eof()) return false;
        if (kind == Kind::unsent)
            return db::field_text(*s, "przeds") + db::field_text(*s, "zaklad") +
                       db::field_text(*s, "filt") ==
                   suite::branch_key() + "11";
        return db::field_text(*cen, "zaklad") + " " + db::field_text(*cen, "kodurz") == device;
    };
    // The result of the seek is not used: if nothing matches, the area stands elsewhere or at the
    // end, and in_scope stops the loop before its first turn.
    auto to_start = [&] {
        db::AreaGuard g(walked.number());
        if (kind == Kind::unsent)
            s->seek(Value(text::_pl(suite::branch_key() + "11")), true);
        else
            cen->seek(Value(device), true);
    };
    // The store filter applies to unsent goods only; a blank flt_m_fis lets every store through.
    auto wanted = [&] {
        return kind != Kind::unsent || alltrim(fis).empty() ||
               db::field_num(*s, "magazyn") == fis_mag;
    };
    // Counts the candidates, not the goods that will be copied. The second pass raises licznik for
    // the same records, so the two agree at the end of a full run even when many candidates are
    // skipped.
    double ile_rek = 0;
    for (to_start(); in_scope(); walked.skip(1))
        if (wanted()) ile_rek += 1;
    // In a combined run an empty selection stays silent and adds no table to the report.
    if (ile_rek == 0) {
        if (!kombinacja) tk::kom3(Value("Brak towaro`w w magazynie !"), 0, 0, 3);
        return false;
    }
    const char* note = kind == Kind::unsent    ? "s`cia`ganie towaro`w nieprzesl`anych..."
                       : kind == Kind::changed ? "s`cia`ganie towaro`w zmienionych..."
                                               : "s`cia`ganie towaro`w do skasowania...";
    const char* title =
        kind == Kind::unsent ? "        Kopiowanie do cennika fiskalnego towaro`w nieprzesl`anych."
        : kind == Kind::changed ? "        Kopiowanie do cennika fiskalnego zmienionych towaro`w."
                                : "        Kopiowanie do cennika fiskalnego towaro`w do skasowania.";
    Report& rep = report();
    // l_all numbers the rows written, licznik the candidates looked at; candidates skipped by the
    // checks below raise only the second.
    double l_all = 0, licznik = 0;
    {
        tk::WindowGuard w(tk::kom4(Value(note)));
        tk::WindowGuard bar(tk::initprogres());
        if (!kombinacja) rep.open();
        const std::vector<int>& cols = kind == Kind::to_delete ? kNameColumns : kGoodsColumns;
        rep.text_line(title);
        rep.text_line("");
        rep.text_line(device_line());
        rep.line(" ");
        rep.line(rule(fr, cols, fr.tl, fr.tt, fr.tr));
        rep.line(kind == Kind::to_delete ? name_titles(fr) : goods_titles(fr));
        rep.line(rule(fr, cols, fr.lt, fr.x, fr.rt));
        // Takes everything from the FISK_CEN record, because goods in the removal table have no
        // card to read a name from.
        auto name_row = [&](double n) {
            return fr.v + str(n, 7, 0) + fr.sep +
                   padr(text::_p(db::field_text(*cen, "nazwa_fis")), 40) + fr.sep +
                   padl(alltrim(db::field_text(*cen, "plu")), 20) + fr.sep;
        };
        // Besides answering, it leaves STAN_MAG standing on the card it found. The changed branch
        // reads its fields and copy_card copies from that position, so nothing may move the area
        // in between.
        auto card_of_sent = [&] {
            db::AreaGuard g(s->number());
            return s->seek(Value(text::_pl(suite::branch_key() + "11" + wh + db::field_text(*cen, "plu"))));
        };
        bool zwrot = true;
        // zwrot is tested before each turn, so a failed append still gets its row and the run
        // stops at the next record.
        for (to_start(); in_scope() && zwrot; walked.skip(1)) {
            if (!wanted()) continue;
            if (tk::przerwanie()) c.przerwano = true;
            tk::goprogres(++licznik, ile_rek);
            if (c.przerwano) {
                // A stop by the operator is recorded as a row of its own; the break then leads to
                // the bottom line and totals, so the table is closed properly.
                std::string line = kind == Kind::to_delete ? name_row(++l_all)
                                                           : goods_row(fr, ++l_all, *s);
                rep.line(line + padr("Operacja przerwana przez operatora", 41) + fr.v);
                break;
            }
            std::string line;
            if (kind == Kind::unsent) {
                const std::string plu = db::field_text(*s, "plu");
                bool sent = false;
                {
                    db::AreaGuard g(cen->number());
                    // The full key of device and PLU: a hit means the goods were already recorded
                    // as sent to this device.
                    sent = cen->seek(Value(device + plu));
                }
                // Goods with no positive PLU or with a blank fiscal name are passed over without a
                // row, so the report lists only goods that were taken up.
                if (sent || val(plu) <= 0 || alltrim(db::field_text(*s, "nazwa_fis")).empty())
                    continue;
                line = goods_row(fr, ++l_all, *s);
                zwrot = copy_card(line, c);
            } else if (kind == Kind::changed) {
                if (!card_of_sent()) continue;
                if (alltrim(db::field_text(*s, "nazwa_fis")).empty()) continue;
                // Only the VAT symbol, the fiscal name and the gross price decide here. A card
                // whose barcode alone differs is not picked up by this selection.
                const bool differs =
                    db::field_text(*s, "vat_symbol") != db::field_text(*cen, "vat_symbol") ||
                    db::field_text(*s, "nazwa_fis") != db::field_text(*cen, "nazwa_fis") ||
                    fiscal_gross_price(*s) != db::field_num(*cen, "cena");
                if (!differs) continue;
                line = goods_row(fr, ++l_all, *s);
                zwrot = copy_card(line, c);
            } else {
                // As long as a card with this PLU exists the goods are still in use; only sent
                // entries without one go on.
                if (card_of_sent()) continue;
                line = name_row(++l_all);
                // Selects FISKAL for the append and unlock below; the guard gives the previous
                // area back at the end of each turn.
                db::AreaGuard g(f->number());
                if (f->seek(Value(text::_pl(suite::branch_key() + db::field_text(*cen, "plu"))))) {
                    // The entry is still in the price list, so it is set to the data last sent and
                    // marked for removal rather than added a second time.
                    zmien_z1(c.jest, c.zmieniono, line);
                    c.skopiowane += 1;
                } else if (!db::_appe_blan()) {
                    line += padr("Niedodany rekord do cennika", 41);
                    zwrot = false;
                } else {
                    const std::string d = db::field_text(*cen, "dzial");
                    // Builds a price list entry from the sent record alone, as there is no goods
                    // card left to copy from.
                    auto put = [&](const char* n, const Value& v) { db::put_field(*f, n, v); };
                    put("przeds", Value(suite::przeds()));
                    put("zaklad", Value(suite::zaklad()));
                    put("nazwa", db::field_value(*cen, "nazwa_fis"));
                    put("plu", db::field_value(*cen, "plu"));
                    put("vat_symbol", db::field_value(*cen, "vat_symbol"));
                    put("cena", db::field_value(*cen, "cena"));
                    // A blank department becomes " 1", the same fallback that zmien_z1 uses, so a
                    // later comparison of the two finds no difference.
                    put("dzial", Value(alltrim(d).empty() ? std::string(" 1") : d));
                    // "K" marks the entry for removal. When record_entry later meets it, it
                    // deletes the FISK_CEN record instead of updating it.
                    put("dopis", Value("K"));
                    put("barcode", db::field_value(*cen, "barcode"));
                    put("grupa", db::field_value(*cen, "grupa"));
                    put("rodz_ceny", Value("O"));
                    // Written out before the lock is released, so others do not meet a half-filled
                    // record.
                    f->table().flush_record();
                    db::_db_unlock(0);
                    line += padr("Dodany do cennika", 41);
                    c.skopiowane += 1;
                }
            }
            rep.line(line + fr.v);
        }
        // Reached after a full walk, a stop and a failed append alike, so the table gets its
        // bottom line in each case.
        rep.line(rule(fr, cols, fr.bl, fr.bt, fr.br));
        rep.text_line("");
        if (!kombinacja) {
            for (const std::string& l : counts(c.skopiowane, c.jest, c.zmieniono))
                rep.text_line(l);
            rep.text_line("");
        }
    }
    // Placed after the inner block so that the note and progress windows are gone before the
    // question and the viewer appear.
    if (!kombinacja) rep.close_and_offer();
    return l_all > 0;
}

}  // namespace

// ---- The generator ---------------------------------------------------------------------------

namespace {

// The lines the generator's report needs below its last row: the table's bottom line, an
// empty line and the three counts.
constexpr int kGeneratorFooterLines = 5;

// Whether a row of the generator's report stands under the column captions of the current page.
bool& generator_rows_on_page() {
    // Has to survive between calls, because generator_row runs once for each card. fc_spr_selekcji
    // clears it before a new run.
    static bool rows = false;
    return rows;
}

// One row of the generator's report. A row that would leave no room below it for the report's
// footer closes the page with the table's bottom line and opens the next page with the column
// captions: no page ends inside the table without its frame, and the footer stays on the page
// of the last row (a page holds at least one row, however short).
void generator_row(const Frame& fr, const std::string& line) {
    // Asks for room for this row and the five footer lines: with six lines left the row is printed
    // here, with five the page is closed first. The flag skips the test for the first row of a
    // run, so a page is not ended with captions alone.
    if (generator_rows_on_page() && !tk::dev_lines_fit(1 + kGeneratorFooterLines)) {
        tk::dev_pisz_line(rule(fr, kGoodsColumns, fr.bl, fr.bt, fr.br));
        tk::dev_end_page();
        tk::dev_linia(Value(rule(fr, kGoodsColumns, fr.tl, fr.tt, fr.tr)));
        tk::dev_linia(Value(goods_titles(fr)));
        tk::dev_linia(Value(rule(fr, kGoodsColumns, fr.lt, fr.x, fr.rt)));
    }
    tk::dev_linia(Value(line));
    generator_rows_on_page() = true;
}

}  // namespace

// Runs before the generator's pass: it resets the counters and the page flag, then decides whether
// the pass may go ahead. If a complete range or some marked goods are given it agrees without
// asking; otherwise the operator must confirm that the whole branch is to be worked through.
bool fc_spr_selekcji(double& n_all, double& n_jest, double& n_niedopis, double& n_zmieniono) {
    n_all = n_jest = n_niedopis = n_zmieniono = 0;
    generator_rows_on_page() = false;
    // A range counts as given only when both its ends are filled in.
    const bool no_range = memvar::value("r_zakr_od").as_str().empty() ||
                          memvar::value("r_zakr_do").as_str().empty();
    // The generator says "1" when records are marked.
    const Value marks = memvar::value("g_tab_ozn");
    // The marks may be held as an array or as text; an empty array and blank text both mean that
    // nothing is marked.
    const bool no_marks = marks.is_array() ? marks.arr().empty() : alltrim(marks.as_str()).empty();
    if (!no_range || !no_marks) return true;
    // Changes only the wording of the question: without a condition all goods would be copied,
    // with one those that meet it.
    const bool no_cond = alltrim(memvar::value("r_selekcji").as_str()).empty();
    return tk::decyzja(
        false,
        Value(std::string("Czy skopiowac` ") + (no_cond ? "wszystkie" : "wybrane") +
              " towary do cennika?"),
        0, 0,
        Value::array({Value("Nie okres`lono zakresu dzial`ania generatora"),
                      Value("i  nie  zaznaczono  x`adnego  towaru."), Value(""),
                      Value(no_cond ? "Spowoduje to skopiowanie do cennika wszystkich towaro`w"
                                    : "Selekcja be`dzie przeprowadzona dla wszystkich towaro`w!")}));
}

// Handles the card STAN_MAG stands on. The checks run in order and only the first reason for
// rejection is reported. A rejected card still returns true; false is kept for a failed append and
// for areas that are not open.
bool fc_dop_towar(double& n_all, double& n_jest, double& n_niedopis, double& n_zmieniono) {
    db::WorkArea* s = reg_area("stan_mag");
    db::WorkArea* f = reg_area("fiskal");
    if (!s || !f) return false;
    const Frame fr = frame();
    // Counts rejected cards as well. fc_nag_stop later subtracts n_niedopis to get the number
    // copied, so each path that does not copy has to raise that counter.
    n_all += 1;
    std::string line = goods_row(fr, n_all, *s);
    bool result = true;
    const std::string fis = memvar::text("flt_m_fis");
    if (val(db::field_text(*s, "plu")) == 0) {
        line += padr("Niedopisany - brak PLU", 41);
        n_niedopis += 1;
    } else if (memvar::log("p_unik_plu") && !alltrim(fis).empty() &&
               db::field_num(*s, "magazyn") != val(fis)) {
        line += padr("Niedopisany - inny magazyn", 41);
        n_niedopis += 1;
    } else if (alltrim(db::field_text(*s, "nazwa_fis")).empty()) {
        line += padr("Niedopisany - brak nazwy fiskalnej", 41);
        n_niedopis += 1;
    } else {
        db::AreaGuard sel(f->number());
        // Relies on FISKAL being on order 2, set by fc_generator. An existing entry is updated
        // rather than doubled.
        if (f->seek(Value(text::_pl(suite::branch_key() + db::field_text(*s, "plu"))))) {
            zmien_zapis(n_jest, n_zmieniono, line);
        } else if (db::_appe_blan()) {
            tow2fiskal();
            db::_db_unlock(0);
            line += padr("Dodany", 41);
        } else {
            n_niedopis += 1;
            line += padr("Niedodany rekord do cennika", 41);
            result = false;
        }
    }
    line += fr.v;
    // Without an open print device the card is still copied, only its row is left out.
    if (tk::dev_is_open()) generator_row(fr, line);
    return result;
}

// Returns a pair of arrays, header lines and footer lines. The block in slot 17 calls it with the
// live counters, so the totals are those at the moment of the call.
Value fc_nag_stop(double n_all, double n_jest, double n_niedopis, double n_zmieniono) {
    const Frame fr = frame();
    std::vector<Value> head = {
        Value("         Kopiowanie towaro`w do cennika fiskalnego."), Value(""),
        Value(device_line()), Value(" "), Value(rule(fr, kGoodsColumns, fr.tl, fr.tt, fr.tr)),
        Value(goods_titles(fr)), Value(rule(fr, kGoodsColumns, fr.lt, fr.x, fr.rt))};
    // The bottom line, an empty line and the three counts make five lines, the number
    // kGeneratorFooterLines reserves. A line added here must be added there too.
    std::vector<Value> foot = {Value(rule(fr, kGoodsColumns, fr.bl, fr.bt, fr.br)), Value("")};
    for (const std::string& l : counts(n_all - n_niedopis, n_jest, n_zmieniono))
        foot.push_back(Value(l));
    return Value::array({Value::array(head), Value::array(foot)});
}

// Fills the twenty-slot description that tk::gen works from and runs it. The result says whether a
// goods card was processed at all, not whether one was copied: a run in which every card was
// rejected also returns true.
bool fc_generator(const std::string&) {
    db::WorkArea* s = reg_area("stan_mag");
    db::WorkArea* f = reg_area("fiskal");
    if (!s || !f) return false;
    // The variables declared below are private to this call and disappear with the scope on
    // return.
    memvar::PrivateScope scope;
    scope.declare("kod", Value(1.0));
    scope.declare("T_Glob", Value::array({Value::array(
                                {Value("mMaterial`  "), Value("tTowar h.  "), Value("uUsl`uga    "),
                                 Value("wWyro`b got."), Value("oOpakowanie")})}));
    scope.declare("_vat", Value("  "));
    scope.declare("_ry_staw", Value(0.0));
    for (const char* n : {"_cena_zak", "_cena_1", "_cena_2", "_cena_3", "_cena_1b", "_cena_2b",
                          "_cena_3b", "_ncena_1", "_ncena_2", "_ncena_3", "_ncena_1b", "_ncena_2b",
                          "_ncena_3b", "_gr_towarowa"})
        scope.declare(n);
    scope.declare("extension", Value(".CF1"));
    const std::string title = "Kopiowanie przedmioto`w obrotu do cennika fiskalnego";
    // The blocks below hold these by reference, so they must live until tk::gen has returned.
    // fc_spr_selekcji sets them back to zero at the start of each run.
    double n_all = 0, n_jest = 0, n_niedopis = 0, n_zmieniono = 0;
    // Whether any run of the call processed a goods card: the counters are the last run's only.
    bool processed = false;
    {
        tk::WindowGuard window(tk::_rozwin(2, 0, 0, 22, 79, title, Value(32.0)));
        Array wartosci, typy, naglowki;
        db::KeepArea keep_s(s, db::KeepArea::kAll);
        db::KeepArea keep_f(f, db::KeepArea::kAll);
        db::WorkArea* m = reg_area("matgrupy");
        db::WorkArea* ct = reg_area("cen_tow");
        // Pointers, because these two areas may not be open and because the keepers are made
        // inside the short block of the waiting note but must last until the generator ends.
        std::unique_ptr<db::KeepArea> keep_m, keep_ct;
        {
            tk::WindowGuard note(tk::kom4(Value("przygotowanie danych...")));
            goods::kol_tow_gen(wartosci, typy, naglowki);
            if (m) {
                keep_m = std::make_unique<db::KeepArea>(m, db::KeepArea::kOrderRecord);
                m->set_order(2);
            }
            if (ct) {
                keep_ct = std::make_unique<db::KeepArea>(ct, db::KeepArea::kOrderRecord);
                ct->set_order(2);
            }
            s->set_order(7);
            // fc_dop_towar seeks by branch key and PLU and needs this order. It never seeks in
            // STAN_MAG, so the operator may pick another order for the cards without harm.
            f->set_order(2);
        }
        db::WorkArea& card = *s;
        // Gives a block that reads the field from whatever record is current when it is evaluated.
        // Only the pointer to the name is kept, so pass string literals, not the text of a
        // temporary.
        auto card_field = [&card](const char* name) {
            return block([&card, name] { return db::field_value(card, name); });
        };
        // Positions carry the meaning. Slots 1, 15 and 18 are not filled here and keep the default
        // value.
        std::vector<Value> a(20);
        Array orders, order_names;
        // Runs parallel to the captions in the next loop: order 7 belongs to "PLU", 5 to the
        // second caption, and so on to 8 for the fiscal name. Insert or move entries in both lists
        // together.
        for (int o : {7, 5, 6, 4, 3, 1, 8})
            orders.push_back(block([o] { return Value(static_cast<double>(o)); }));
        for (const char* n : {"PLU", "Magazynu i material`u", "Magazynu i nazwy material`u",
                              "Materialu i magazynu", "Nazwy material`u i magazynu",
                              "Grupy (m/t/u/w/o) i material`u", "Nazwy fiskalnej"})
            order_names.push_back(Value(n));
        a[0] = Value(title);
        a[2] = Value::array(wartosci);
        a[3] = Value::array(typy);
        a[4] = Value::array(naglowki);
        a[5] = Value::array(orders);
        a[6] = Value::array(order_names);
        // Six blocks that match the six captions of the next slot one for one.
        a[7] = Value::array(
            {block([&card] { return Value(goods::jaka_grupa(db::field_text(card, "grupa"))); }),
             card_field("magazyn"), card_field("material"), card_field("nazwa_mat"),
             card_field("plu"), card_field("nazwa_fis")});
        a[8] = Value::array({Value("Grupa"), Value("Magazyn"), Value("Material`"),
                             Value("Nazwa material`u"), Value("PLU"), Value("Nazwa fiskalna")});
        a[9] = block([&card] { return Value(suite::stock_scope_key(card, "11")); });
        const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
        // The branch codes are copied into the block, so the scope stays the one in force when the
        // generator was opened.
        a[10] = block([&card, przeds, zaklad] {
            return Value(db::field_text(card, "przeds") == przeds &&
                         db::field_text(card, "zaklad") == zaklad &&
                         db::field_text(card, "filt") == "11");
        });
        a[11] = block([] { return Value(goods::zr_dan_gen()); });
        a[12] = block([&] {
            // Set here rather than derived from n_all, because a later run resets the counters
            // while this flag must remember the earlier one.
            processed = true;
            return Value(fc_dop_towar(n_all, n_jest, n_niedopis, n_zmieniono));
        });
        a[13] = Value(true);
        a[14] = block(
            [&] { return Value(fc_spr_selekcji(n_all, n_jest, n_niedopis, n_zmieniono)); });
        a[16] = block([&card] {
            return Value("Towar: " + text::_p(db::field_text(card, "material")) + " " +
                         str(db::field_num(card, "magazyn"), 3, 0));
        });
        a[17] = block([&] { return fc_nag_stop(n_all, n_jest, n_niedopis, n_zmieniono); });
        a[19] = Value("Brak towaro`w w bazie !");
        // tk::gen is not told which area to work on, so the goods cards are selected just before
        // it starts.
        db::areas().select_area(s->number());
        tk::gen(a);
    }
    return processed;
}

// ---- Selections ------------------------------------------------------------------------------

bool fc_nieprzeslane(const std::string& kodurz, bool kombinacja, Selection& c) {
    // With kombinacja false, c is cleared and the run has its own report file. With true, the
    // results are added to c and the report must already be open, as fc_kombinacja arranges. The
    // same holds for the two functions below.
    return selection(Kind::unsent, kodurz, kombinacja, c);
}

bool fc_zmienione(const std::string& kodurz, bool kombinacja, Selection& c) {
    return selection(Kind::changed, kodurz, kombinacja, c);
}

bool fc_dousuniecia(const std::string& kodurz, bool kombinacja, Selection& c) {
    return selection(Kind::to_delete, kodurz, kombinacja, c);
}

// Brings the price list entry FISKAL stands on in line with the sent record FISK_CEN stands on and
// marks it for removal. Both areas must be positioned beforehand. Adds one 41-character message to
// the report row, whatever the number of changes, and always returns true.
bool zmien_z1(double& n_jest, double& n_zmieniono, std::string& linia_rap) {
    db::WorkArea& f = *reg_area("fiskal");
    db::WorkArea& cen = *reg_area("fisk_cen");
    n_jest += 1;
    int changes = 0;
    // Writes the field only when it differs. The first change puts its message in the row, later
    // ones are merely counted; a change without a message is written but not counted.
    auto check = [&](const char* name, const Value& want, bool differs, const char* txt) {
        if (!differs) return;
        db::put_field(f, name, want);
        if (!txt) return;
        if (changes == 0) linia_rap += padr(text::_p(txt), 41);
        ++changes;
    };
    auto ft = [&](const char* n) { return db::field_text(f, n); };
    auto ct = [&](const char* n) { return db::field_text(cen, n); };
    check("nazwa", Value(ct("nazwa_fis")), ft("nazwa") != ct("nazwa_fis"),
          "Jest w cenniku - zmiana nazwy fiskalnej");
    check("plu", Value(ct("plu")), ft("plu") != ct("plu"), "Jest w cenniku - zmiana PLU");
    check("vat_symbol", Value(ct("vat_symbol")), ft("vat_symbol") != ct("vat_symbol"),
          "Jest w cenniku - zmiana stawki VAT");
    // Compared after rounding to two places: 12.499 and 12.50 count as the same price and the
    // entry is left alone.
    check("cena", db::field_value(cen, "cena"),
          e_round(db::field_num(f, "cena"), 2) != e_round(db::field_num(cen, "cena"), 2),
          "Jest w cenniku - zmiana ceny");
    // For a Novitus device the department is neither compared nor written.
    if (!novitus_device()) {
        const std::string d = alltrim(ct("dzial")).empty() ? std::string(" 1") : ct("dzial");
        check("dzial", Value(d), ft("dzial") != d, "Jest w cenniku - zmiana dzial`u");
    }
    check("dopis", Value("K"), ft("dopis") != "K", "Jest w cenniku - zmiana sposobu zapisu");
    check("barcode", Value(ct("barcode")), ft("barcode") != ct("barcode"),
          "Jest w cenniku - zmiana kodu kreskowego");
    // The group is updated silently: with no other change the row still says that the data were
    // not changed.
    check("grupa", Value(ct("grupa")), ft("grupa") != ct("grupa"), nullptr);
    check("rodz_ceny", Value("O"), ft("rodz_ceny") != "O", "Jest w cenniku - zmiana rodzaju ceny");
    f.table().flush_record();
    if (changes > 1) {
        // padr made the first message exactly 41 characters, so cutting that many restores the
        // left columns before the general message takes its place.
        linia_rap = linia_rap.substr(0, linia_rap.size() - 41);
        linia_rap += padr(text::_p("Jest w cenniku - wie`cej zmian"), 41);
    }
    // Counts entries, not fields: three changed fields still add one.
    if (changes > 0)
        n_zmieniono += 1;
    else
        linia_rap += padr("Jest w cenniku - danych nie zmieniono", 41);
    return true;
}

// jak picks the selections to run: 5 unsent and changed, 6 all three, 7 unsent and to be removed,
// 8 changed and to be removed. Any other value selects none and ends with the message that there
// is nothing to process. Returns true when at least one entry was copied.
bool fc_kombinacja(const std::string& kodurz, int jak) {
    db::WorkArea* s = reg_area("stan_mag");
    db::WorkArea* cen = reg_area("fisk_cen");
    if (!s || !cen) return false;
    bool unsent = false, changed = false, to_delete = false;
    if (jak >= 5 && jak <= 7) {
        db::KeepArea k(s, db::KeepArea::kOrderRecord);
        db::AreaGuard g(s->number());
        s->set_order(4);
        // Tests only whether the branch has a card in scope, not whether one is really unsent;
        // that is found out by the run itself.
        unsent = s->seek(Value(text::_pl(suite::branch_key() + "11")), true) && !s->eof() &&
                 db::field_text(*s, "przeds") + db::field_text(*s, "zaklad") +
                         db::field_text(*s, "filt") ==
                     suite::branch_key() + "11";
    }
    if (jak >= 5 && jak <= 8) {
        db::KeepArea k(cen, db::KeepArea::kOrderRecord);
        db::AreaGuard g(cen->number());
        cen->set_order(1);
        const std::string device = suite::zaklad() + " " + kodurz;
        // One probe serves both remaining selections, as each walks the sent records of this
        // device.
        const bool any = cen->seek(Value(device), true) && !cen->eof() &&
                         db::field_text(*cen, "zaklad") + " " + db::field_text(*cen, "kodurz") ==
                             device;
        changed = any && (jak == 5 || jak == 6 || jak == 8);
        to_delete = any && jak >= 6;
    }
    // Adds up the three flags; the sum is the total for the outer progress bar.
    const int runs = unsent + changed + to_delete;
    if (runs == 0) {
        tk::kom3(Value("Brak towaro`w do przeetworzenia !"), 0, 0, 3);
        return false;
    }
    // Passed through all the runs, so the totals at the end cover them together.
    Selection c;
    Report& rep = report();
    {
        tk::WindowGuard w(tk::kom5(Value::array({Value(text::_p(device_line()))}), 4, 0,
                                   text::_p("Automatyczne s`cia`ganie towaro`w do cennika "
                                            "fiskalnego")));
        tk::WindowGuard bar(tk::initdbase());
        // Opened before the first run, because selection() does not open the file when called with
        // kombinacja set.
        rep.open();
        rep.text_line("       Automatyczne s`cia`ganie towaro`w do cennika fiskalnego.");
        rep.text_line("");
        rep.text_line(device_line());
        rep.line(" ");
        double licznik = 0;
        const bool which[3] = {unsent, changed, to_delete};
        // Only a stop by the operator ends the sequence. The result of selection() is not looked
        // at, so an empty selection does not hold back the next one.
        for (int i = 0; i < 3 && !c.przerwano; ++i) {
            if (!which[i]) continue;
            tk::godbase(++licznik, runs);
            if (i > 0) {
                rep.line(" ");
                rep.line(" ");
            }
            selection(i == 0 ? Kind::unsent : i == 1 ? Kind::changed : Kind::to_delete, kodurz,
                      true, c);
        }
        rep.line(" ");
        rep.line(" ");
        for (const std::string& l : counts(c.skopiowane, c.jest, c.zmieniono)) rep.text_line(l);
        rep.text_line("");
    }
    rep.close_and_offer();
    return c.skopiowane > 0;
}

// ---- The printout --------------------------------------------------------------------------

void druk_cenn(bool czy_przesyl) {
    // Prints the branch's price list. With czy_przesyl the fiscal name and the VAT symbol come
    // from the goods card instead of the entry, and the operator may stop at a mismatch; without
    // it the entry's own data are printed. The order of FISKAL is not set here, only its record is
    // kept.
    db::WorkArea* f = reg_area("fiskal");
    db::WorkArea* s = reg_area("stan_mag");
    db::WorkArea* urz = reg_area("fisk_urz");
    if (!f || !s || !urz) return;
    db::KeepArea keep_f(f, db::KeepArea::kRecord);
    db::KeepArea keep_s(s, db::KeepArea::kOrderRecord);
    s->set_order(7);
    const bool prices = tk::decyzja(false, Value("Czy drukowac` ceny sprzedax`y ?"));
    const bool rates = tk::decyzja(false, Value("Czy drukowac` stawki VAT ?"));
    // An optional column adds its own width and one frame stroke: 13+1 for the price, 10+1 for the
    // rate.
    const int width = 80 + (prices ? 14 : 0) + (rates ? 11 : 0);
    const Frame fr = frame();
    // Rows here are joined with the bare stroke, without the blanks of sep, so these are plain
    // text widths. They must agree with the caption line and with the paddings in the row loop.
    std::vector<int> cols = {20, 13, 3, 40};
    if (prices) cols.push_back(13);
    if (rates) cols.push_back(10);
    std::string head = fr.v + padc("Numer PLU", 20) + fr.v + padc(text::_p("Skro`t"), 13) + fr.v +
                       "Mag" + fr.v + padr("Nazwa fiskalna", 40) + fr.v;
    if (prices) head += padc("Cena sprz.", 13) + fr.v;
    if (rates) head += padc("Stawka VAT", 10) + fr.v;
    const bool kasa = left(db::field_text(*urz, "kodslo"), 3) == "  2";
    memvar::PrivateScope scope;
    for (const char* n : {"dev_ss", "dev_ll", "dev_lp", "dev_druk_lp"}) scope.declare(n);
    scope.declare("urzadzenie", Value(0.0));
    scope.declare("rap_file", Value(""));
    scope.declare("dev_left", Value(memvar::num("sp_lmargin")));
    scope.declare("dev_top", Value(0.0));
    scope.declare("dev_tytul", Value::array({}));
    scope.declare("dev_stopka", Value::array({}));
    const std::string cennik =
        std::string("Cennik towarowy dla ") + (kasa ? "kasy fiskalnej" : "drukarki fiskalnej");
    if (tk::wyb_urz(cennik) == tk::Device::None || !tk::dev_open(13)) return;
    // The device is closed however the printing ends: whole, stopped by the operator, or by
    // an error of the print routines.
    struct CloseDevice {
        // Destroyed before scope, which was declared earlier, so the dev_ variables still exist
        // while the device is being closed.
        ~CloseDevice() {
            if (tk::dev_is_open()) tk::dev_close();
        }
    } close_device;
    const std::vector<Value> title = {Value(padc(text::_p(cennik), width)),
                                      Value(padc(replicate(fr.h, width), width)),
                                      Value(""),
                                      Value("P: " + memvar::text("p_nazwa_p")),
                                      Value("Z: " + memvar::text("p_nazwa_z")),
                                      Value(""),
                                      Value(rule(fr, cols, fr.tl, fr.tt, fr.tr)),
                                      Value(head),
                                      Value(rule(fr, cols, fr.lt, fr.x, fr.rt))};
    // Replaces the empty arrays declared above, and has to come before the call that prints the
    // first head.
    memvar::assign("dev_tytul", Value::array(title));
    memvar::assign("dev_stopka", Value::array({Value(rule(fr, cols, fr.bl, fr.bt, fr.br)),
                                               Value(tk::txt_reklama())}));
    // The first page's head; the print routines head every further page themselves.
    tk::dev_tytul();
    const std::string wh = memvar::log("p_unik_plu") ? str(db::field_num(*urz, "magazyn"), 3, 0)
                                                     : std::string(3, ' ');
    const int plu_width = db::field_width(*s, "plu");
    for (tk::na_gore(suite::branch_key()); !f->eof() && tk::key_has_prefix(tk::order_prefix(suite::branch_key()));
         f->skip(1)) {
        const std::string plu = alltrim(db::field_text(*f, "plu"));
        // The PLU is passed through a number and padded to the field's width to fit the card key:
        // "00123" becomes "123" and, in a field of 6, three blanks and "123". The store part wh
        // follows the same rule as in selection().
        const bool card = s->seek(Value(text::_pl(
            suite::branch_key() + "11" + wh + padl(alltrim(str(val(plu), 20, 0)), plu_width))));
        // A list to be sent is checked against the goods cards as it is printed.
        auto stop = [](const char* why) {
            return tk::decyzja(true, Value("Czy przerwac` wydruk ?"), 0, 0,
                               Value::array({Value(why)}));
        };
        // The goods card's data; blank when no card has the PLU.
        auto card_text = [&](const char* name) {
            return card ? db::field_text(*s, name) : std::string();
        };
        // The question comes up only for a list to be sent whose entry has no card. If the
        // operator declines to stop, the entry is printed with a blank name; if they stop,
        // close_device closes the printout.
        if (czy_przesyl && !card && stop("Nie znaleziono nr PLU w bazie STAN_MAG !")) return;
        // Printed on after a missing card, the entry's name meets no card name either.
        if (czy_przesyl && rtrim(db::field_text(*f, "nazwa")) != rtrim(card_text("nazwa_fis")) &&
            stop("Nazwa fiskalna w bazie STAN_MAG ro`x`na od nazwy w cenniku !"))
            return;
        // Without a card the material column is left blank and the store shows 0, so the columns
        // stay aligned.
        std::string line = fr.v + padl(plu, 20) + fr.v +
                           (card ? padr(text::_p(db::field_text(*s, "material")), 13)
                                 : std::string(13, ' ')) +
                           fr.v + str(card ? db::field_num(*s, "magazyn") : 0, 3, 0) + fr.v +
                           padr(text::_p(czy_przesyl ? card_text("nazwa_fis")
                                                     : db::field_text(*f, "nazwa")),
                                40) +
                           fr.v;
        if (prices) line += str(db::field_num(*f, "cena"), 13, 2) + fr.v;
        if (rates)
            line += padc(suite::getopsptu(Value(czy_przesyl ? card_text("vat_symbol")
                                                            : db::field_text(*f, "vat_symbol"))),
                         10) +
                    fr.v;
        tk::dev_linia(Value(line));
    }
    // The last page's footer right under the last row: the table's bottom line closes the
    // table, not the foot of the page.
    tk::dev_stopka(false);
}

// ---- What was sent -------------------------------------------------------------------------

bool entry_of_branch(db::WorkArea& f) {
    // Needed by the walks that go through the whole table instead of a key range: they meet
    // deleted records and other branches' entries.
    return !f.table().deleted() &&
           db::field_text(f, "przeds") + db::field_text(f, "zaklad") == suite::branch_key();
}

namespace {

void write_sent(db::WorkArea& cen, db::WorkArea& f) {
    // The one field whose name differs between the tables; the others are copied under the same
    // name. The key fields are not touched here, record_entry sets them when it appends.
    db::put_field(cen, "nazwa_fis", db::field_value(f, "nazwa"));
    for (const char* n : {"vat_symbol", "cena", "dzial", "dopis", "barcode", "grupa", "rodz_ceny"})
        db::put_field(cen, n, db::field_value(f, n));
}

// The entry recorded for the device (FISK_CEN on its first order, its file lock held).
bool record_entry(const std::string& kodurz, bool& added) {
    db::WorkArea& f = *reg_area("fiskal");
    db::WorkArea& cen = *reg_area("fisk_cen");
    db::AreaGuard sel(cen.number());
    // Cleared first, so it is true only when this call appended a record.
    added = false;
    const bool found = cen.seek(Value(suite::zaklad() + " " + kodurz + db::field_text(f, "plu")));
    // An entry marked for removal takes its sent record with it. If there is none, there is
    // nothing to undo and the call still succeeds.
    if (db::field_text(f, "dopis") == "K") {
        if (found) {
            cen.table().set_deleted(true);
            cen.table().flush_record();
        }
        return true;
    }
    if (found) {
        // No unlock follows, here or after the append: the file lock belongs to the caller and
        // must last for the whole pass.
        write_sent(cen, f);
        cen.table().flush_record();
        return true;
    }
    if (!db::_appe_blan(false)) return false;
    db::put_field(cen, "zaklad", Value(suite::zaklad()));
    db::put_field(cen, "kodurz", Value(kodurz));
    db::put_field(cen, "plu", db::field_value(f, "plu"));
    db::put_field(cen, "mater_kod", Value(" "));
    write_sent(cen, f);
    cen.table().flush_record();
    added = true;
    return true;
}

// The branch's live entries of the price list.
double entries_of_branch(db::WorkArea& f) {
    // The walk moves the record pointer, so the caller's position is put back afterwards.
    db::KeepArea keep(&f, db::KeepArea::kRecord);
    double n = 0;
    for (f.go_top(); !f.eof(); f.skip(1))
        if (entry_of_branch(f)) n += 1;
    return n;
}

// The file lock of FISK_CEN held for a pass, given back on every exit.
struct SentLock {
    int area;
    bool held = false;
    explicit SentLock(db::WorkArea& cen) : area(cen.number()) {
        // Locking and unlocking act on the selected area, so FISK_CEN is selected for the moment
        // of the call and the previous area is given back.
        db::AreaGuard g(area);
        held = db::_file_lock();
    }
    ~SentLock() {
        // A lock that was not obtained is not released either. Callers must test held before they
        // write.
        if (!held) return;
        db::AreaGuard g(area);
        db::_db_unlock(0);
    }
};

}  // namespace

// Records the single entry FISKAL stands on. The caller must have FISK_CEN on order 1 and hold its
// file lock, as fc_zap_cen does.
bool fc_zap_tow(const std::string& kodurz) {
    bool added = false;
    return record_entry(kodurz, added);
}

bool fc_zap_cen(const std::string& kodurz) {
    db::WorkArea* f = reg_area("fiskal");
    db::WorkArea* cen = reg_area("fisk_cen");
    if (!f || !cen) return false;
    const double total = entries_of_branch(*f);
    // An empty list counts as success, and no lock is taken for it.
    if (total == 0) return true;
    tk::WindowGuard bar(tk::initprogres());
    tk::WindowGuard note(tk::kom4(Value("zapis informacji o przesl`aniu towaro`w do kasy...")));
    // Declared before the keepers, so it is destroyed after them: order and position are restored
    // while the lock is still held.
    SentLock lock(*cen);
    if (!lock.held) return false;
    db::KeepArea keep_c(cen, db::KeepArea::kOrderRecord);
    db::KeepArea keep_f(f, db::KeepArea::kRecord);
    cen->set_order(1);
    bool ok = true;
    double done = 0;
    for (f->go_top(); !f->eof(); f->skip(1)) {
        if (!entry_of_branch(*f)) continue;
        if (tk::przerwanie()) break;
        tk::goprogres(++done, total);
        if (!fc_zap_tow(kodurz)) {
            ok = false;
            break;
        }
    }
    return ok;
}

// Two groups differ only when exactly one of them is "o": "m" against "t" passes as equal, "o"
// against "t" does not.
bool por_grupy() {
    db::WorkArea& f = *reg_area("fiskal");
    db::WorkArea& cen = *reg_area("fisk_cen");
    return (db::field_text(f, "grupa") == "o") == (db::field_text(cen, "grupa") == "o");
}

// Tells whether the current price list entry has to be sent again. True as well when it was never
// recorded for the device, or when an area is not open.
bool fc_tow_zm(const std::string& kodurz, const Value& zm_v) {
    db::WorkArea* f = reg_area("fiskal");
    db::WorkArea* cen = reg_area("fisk_cen");
    if (!f || !cen) return true;
    // Only an explicit logical false turns this off. The caller then answers for FISK_CEN being on
    // order 1, and the position reached by the seek is left as it is.
    const bool zm = !zm_v.is_log() || zm_v.log();
    std::unique_ptr<db::KeepArea> keep;
    if (zm) {
        keep = std::make_unique<db::KeepArea>(cen, db::KeepArea::kOrderRecord);
        cen->set_order(1);
    }
    if (!cen->seek(Value(suite::zaklad() + " " + kodurz + db::field_text(*f, "plu")))) return true;
    auto ft = [&](const char* n) { return db::field_text(*f, n); };
    auto ct = [&](const char* n) { return db::field_text(*cen, n); };
    // Compares what write_sent stores, with three exceptions: prices after rounding to two places,
    // groups through por_grupy, and the price kind against the fixed "O" instead of the recorded
    // value.
    return ft("nazwa") != ct("nazwa_fis") || ft("plu") != ct("plu") ||
           ft("vat_symbol") != ct("vat_symbol") ||
           e_round(db::field_num(*f, "cena"), 2) != e_round(db::field_num(*cen, "cena"), 2) ||
           (!novitus_device() && ft("dzial") != ct("dzial")) || ft("dopis") != ct("dopis") ||
           ft("barcode") != ct("barcode") || !por_grupy() || ft("rodz_ceny") != "O";
}

bool fc_wercen(const std::string& kodurz, const Value& del_v,
               const std::vector<uint32_t>& left_out) {
    db::WorkArea* f = reg_area("fiskal");
    db::WorkArea* cen = reg_area("fisk_cen");
    if (!f || !cen) return false;
    // Only an explicit logical true asks for the removal of surplus records; a missing argument
    // leaves them in place.
    const bool del_nadmiar = del_v.is_log() && del_v.log();
    db::KeepArea keep_order(f, db::KeepArea::kOrder);
    // Order 0 walks the table in record order, independent of any index.
    f->set_order(0);
    const double ile_fisk = entries_of_branch(*f);
    if (ile_fisk <= 0) return true;
    SentLock lock(*cen);
    if (!lock.held) return false;
    db::KeepArea keep_c(cen, db::KeepArea::kOrderRecord);
    db::KeepArea keep_f(f, db::KeepArea::kOrderRecord);
    cen->set_order(1);
    double licznik = 0, ile_del = 0, ile_nadmiar = 0;
    bool przerwanie = false, zwrot = true;
    // Record numbers of entries to be left unrecorded, copied and sorted because the binary search
    // needs them in order. Such entries still count in ile_fisk but not among the verified ones.
    std::vector<uint32_t> passed_over(left_out);
    std::sort(passed_over.begin(), passed_over.end());
    {
        tk::WindowGuard note(tk::kom4(Value("weryfikacja zapisu informacji o towarach w kasie...")));
        tk::WindowGuard bar(tk::initprogres());
        f->set_order(0);
        for (f->go_top(); !f->eof(); f->skip(1)) {
            if (!entry_of_branch(*f)) continue;
            if (std::binary_search(passed_over.begin(), passed_over.end(), f->recno())) continue;
            tk::goprogres(++licznik, ile_fisk);
            if (tk::przerwanie()) {
                przerwanie = true;
                // Also blocks the surplus pass below, which runs only after a complete
                // verification.
                zwrot = false;
                break;
            }
            if (db::field_text(*f, "dopis") == "K") ile_del += 1;
            bool added = false;
            if (!record_entry(kodurz, added)) {
                zwrot = false;
                break;
            }
        }
    }
    if (zwrot && del_nadmiar) {
        const std::string device = suite::zaklad() + " " + kodurz;
        // The check below looks entries up by branch key and PLU, so FISKAL leaves record order
        // here.
        f->set_order(2);
        // Record numbers are gathered first and the records deleted in a second loop, so that the
        // walk by key does not run over records being changed under it.
        std::vector<uint32_t> surplus;
        double ile_rek = 0, done = 0;
        db::AreaGuard sel(cen->number());
        auto in_device = [&] {
            return !cen->eof() &&
                   db::field_text(*cen, "zaklad") + " " + db::field_text(*cen, "kodurz") == device;
        };
        for (cen->seek(Value(device), true); in_device(); cen->skip(1)) ile_rek += 1;
        if (ile_rek > 0) {
            tk::WindowGuard note(tk::kom4(Value("usuwanie nadniarowych zapiso`w...")));
            tk::WindowGuard bar(tk::initprogres());
            for (cen->seek(Value(device), true); in_device(); cen->skip(1)) {
                if (tk::przerwanie()) {
                    przerwanie = true;
                    zwrot = false;
                    break;
                }
                tk::goprogres(++done, ile_rek);
                db::AreaGuard g(f->number());
                // The seek may stop on a neighbouring entry, so the PLU and the branch are
                // compared again. A sent record without an exact partner in the price list is
                // surplus.
                if (!f->seek(Value(text::_pl(suite::branch_key() + db::field_text(*cen, "plu"))), true) ||
                    f->eof() || db::field_text(*f, "plu") != db::field_text(*cen, "plu") ||
                    db::field_text(*f, "przeds") + db::field_text(*f, "zaklad") != suite::branch_key())
                    surplus.push_back(cen->recno());
            }
            for (uint32_t r : surplus) {
                cen->go_to(r);
                cen->table().set_deleted(true);
                cen->table().flush_record();
                ile_nadmiar += 1;
            }
        }
    }
    auto num = [](double n) { return alltrim(str(n, 10, 0)); };
    std::vector<Value> lines = {Value("Weryfikacja zapisu o towarach w kasie"),
                                Value(przerwanie ? "przerwana przez operatora"
                                      : zwrot    ? "przebiegl`a poprawnie"
                                                 : "nie zostal`a zakon`czona")};
    if (del_nadmiar) lines.push_back(Value("Ilos`c` towaro`w w kasie: " + num(ile_fisk)));
    lines.push_back(Value("Ilos`c` towaro`w zweryfikowanych: " + num(licznik)));
    lines.push_back(Value("Ilos`c` towaro`w do usunie`cia: " + num(ile_del)));
    if (del_nadmiar) lines.push_back(Value("Ilos`c` wpiso`w nadmiarowych: " + num(ile_nadmiar)));
    tk::kom3(Value::array(lines), 0, 0, 3);
    return zwrot;
}

}  // namespace devices
