// The report of packaging held by counterparties (OPAKUKONTR): the balance rows of every
// counterparty of the branch summed per packaging and warehouse in a work table, each sum
// printed beside the packaging card's stock in a framed text file, shown in the viewer.
#include <string>

#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/order_hooks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;

namespace {

constexpr int kBalancesByTransaction = 3;  // transakcja + zaklad + odnosnik + ...
constexpr int kCardsByCode = 4;            // przeds + zaklad + filt + code + warehouse
// The sums' field: each balance row holds 13 with 5 decimals, a sum of many rows takes more.
constexpr int kSumWidth = 20;

// An unset data path becomes ".", so joining it with "/" in zr_tmp_op gives a path in the current
// directory and not one at the file system root.
std::string folder_of_files() {
    const std::string& f = db::przeds_path();
    return f.empty() ? std::string(".") : f;
}

// A sum in its column of 15: right-aligned in 13 between blanks, a wider one taking the blanks.
std::string sum_cell(double x) {
    // Width 13 with 5 decimals leaves seven digits before the point, and a number that does not
    // fit comes back as asterisks. 12.5 prints in 13 places and gets one blank on each side;
    // 12345678.5 does not fit, is formatted again at kSumWidth, trimmed to the 14 characters
    // "12345678.50000", and with its closing blank fills the 15.
    std::string v = platform::str(x, 13, 5);
    if (v.find('*') != std::string::npos) v = platform::alltrim(platform::str(x, kSumWidth, 5));
    return platform::padl(v + " ", 15);
}

void note(const std::string& text) {
    tk::kom3(Value(text), 0, 0, 3);
}

// The box characters of the report: graphic or plain.
struct Box {
    std::string h, v, tl, tj, tr, lj, x, rj, bl, bj, br;
    // The initializers are positional, so both lists must follow the declaration order of the
    // fields: line pieces first, then the left end, joint and right end of the top, middle and
    // bottom rules.
    static Box make() {
        if (mv::log("p_graf"))
            return {"\xC4", "\xB3", "\xDA", "\xC2", "\xBF", "\xC3",
                    "\xC5", "\xB4", "\xC0", "\xC1", "\xD9"};
        return {"-", "|", "/", "-", "\\", "|", "+", "|", "\\", "-", "/"};
    }
    std::string rule(const std::string& l, const std::string& j, const std::string& r) const {
        std::string out = l;
        // These are the inner widths of the five columns; the heading and data lines in opakukontr
        // have to fill exactly the same ones, or the vertical bars no longer meet the joints. With
        // six border characters a line is 64 wide.
        const int widths[] = {8, 15, 5, 15, 15};
        for (size_t i = 0; i < 5; ++i) {
            if (i > 0) out += j;
            for (int k = 0; k < widths[i]; ++k) out += h;
        }
        return out + r;
    }
};

}  // namespace

// Creates the work table and its index and leaves the table open as tmp_opknt on success; the
// caller then closes it and erases both files. nazwa_bazy receives the path without extension,
// from which both file names are built. On failure the area selected at entry is selected again.
bool zr_tmp_op(std::string& nazwa_bazy) {
    const int selected = db::areas().current_area();
    nazwa_bazy = folder_of_files() + "/" + platform::fs::nazwa_procesu() + "o";
    const std::string index = nazwa_bazy + std::string(db::kIndexExtension);
    // An index left under this name by an earlier run must not be taken for the structural index
    // of the new table.
    platform::fs::ferase(index);
    try {
        db::CreateOptions options;
        options.structural_index = true;
        db::Table::create(
            nazwa_bazy + ".dbf",
            {{"OPAKOWANIE", 'C', 13, 0}, {"MAGAZYN", 'N', 3, 0}, {"ILOSC", 'N', kSumWidth, 5}},
            options);
    } catch (const std::exception&) {
        db::areas().select_area(selected);
        return false;
    }
    int area = 0;
    try {
        area = db::areas().open(nazwa_bazy + ".dbf", "tmp_opknt", {.exclusive = true}, 0, true);
    } catch (const std::exception&) {
        area = 0;
    }
    if (area != 0) {
        db::WorkArea& w = *db::areas().area(area);
        try {
            w.table().zap();
            db::IndexOnSpec tag;
            tag.tag = "jeden";
            // The seek in opakukontr builds its key the same way: the code, then the warehouse
            // right-aligned in three places (5 becomes "  5"), all passed through _pl. Change one
            // side only and sums are no longer found, so each balance row would get a line of its
            // own.
            tag.key_expr = "_pl( opakowanie + str( magazyn, 3 ))";
            tag.for_expr = "!deleted()";
            db::ord_create(w, "", tag);
            // This order serves the seeks while summing and also sets the sequence of the printed
            // rows: by packaging, then by warehouse.
            w.set_order(1);
            return true;
        } catch (const std::exception&) {
            // The table is closed first because the files are erased below, and an open file may
            // refuse that.
            db::areas().close(area);
        }
    } else {
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 3);
    }
    platform::fs::ferase(nazwa_bazy + ".dbf");
    platform::fs::ferase(index);
    db::areas().select_area(selected);
    return false;
}

void opakukontr() {
    if (!tk::decyzja(true, Value("Chcesz wykonac` wydruk?"), 0, 0,
                     Value::array({Value("Wydruk aktualnego stanu opakowan` u kontrahento`w")})))
        return;
    // Collects the state of both areas; every return from here on must hand it to odtw_obszar
    // first.
    Value saved;
    db::zap_obszar(saved, "KNT_OPAK", kBalancesByTransaction);
    db::zap_obszar(saved, "STAN_MAG", kCardsByCode);
    db::WorkArea& k = *db::areas().find("knt_opak");
    db::WorkArea& s = *db::areas().find("stan_mag");
    const std::string zaklad = mv::text("p_zkld");
    // Seven blanks stand for an empty transakcja and six for an empty odnosnik, so the key reaches
    // only committed rows of this branch; rows of a running transaction carry a name in transakcja
    // and sort elsewhere.
    const std::string prefix =
        std::string(7, ' ') + platform::text::_pl(zaklad + std::string(6, ' '));
    k.set_order(kBalancesByTransaction);
    const db::ScopeOn scope(k, Value(prefix));
    const double total = static_cast<double>(db::cmx_key_count(k));
    // Tells whether the current row still belongs to the report. Rows come in key order, so the
    // first one that fails ends the summing. End of file is tested before any field is read, and
    // zaklad is compared exactly, blanks included.
    auto balance_row = [&] {
        return !k.eof() && platform::alltrim(db::field_text(k, "odnosnik")).empty() &&
               db::field_text(k, "zaklad") == zaklad &&
               platform::alltrim(db::field_text(k, "transakcja")).empty();
    };
    if (!k.seek(Value(prefix)) || !balance_row()) {
        note("Brak danych do wykonania wydruku!");
        db::odtw_obszar(saved);
        return;
    }
    std::string base;
    bool interrupted = false;
    {
        tk::WindowGuard n(tk::kom4(Value("wyszukiwanie opakowan`...")));
        tk::ProgressBar bar;
        if (!zr_tmp_op(base)) {
            db::odtw_obszar(saved);
            return;
        }
        db::WorkArea& t = *db::areas().find("tmp_opknt");
        long long count = 0;
        while (balance_row()) {
            bar.step(static_cast<double>(++count), total);
            if (count % 10 == 0 && tk::przerwanie()) {
                note("Obliczenia przerwane przez ux`ytkownika!");
                // Partial sums are not printed, but control still passes through the closing and
                // erasing at the end.
                interrupted = true;
                break;
            }
            const std::string code = db::field_text(k, "opakowanie");
            const double mag = db::field_num(k, "magazyn");
            // One work row is kept per packaging and warehouse. Balance rows of 10 and 5 for the
            // same pair first miss and append 10, then hit and raise it to 15.
            if (t.seek(Value(platform::text::_pl(code + platform::str(mag, 3))))) {
                db::put_field(t, "ilosc",
                              Value(db::field_num(t, "ilosc") + db::field_num(k, "ilosc")));
            } else {
                // _appe_blan appends to the current area, so the work table has to be selected for
                // the append; the guard puts the previous selection back.
                db::AreaGuard g(t.number());
                if (db::_appe_blan(false)) {
                    db::put_field(t, "opakowanie", Value(code));
                    db::put_field(t, "magazyn", Value(mag));
                    db::put_field(t, "ilosc", Value(db::field_num(k, "ilosc")));
                }
            }
            t.table().flush_record();
            k.skip(1);
        }
    }
    db::WorkArea& t = *db::areas().find("tmp_opknt");
    if (!interrupted) {
        tk::WindowGuard n(tk::kom4(Value("wydruk stanu opakowan`...")));
        tk::ProgressBar bar;
        const double records = static_cast<double>(t.table().record_count());
        // The name has no folder, so the report lands in the current directory, the one
        // sprawdz_kat checks below. The process name must have at least two characters, as substr
        // throws on a shorter one.
        const std::string name = platform::fs::nazwa_procesu().substr(2) + "s.ooo";
        if (records == 0) {
            note("Nie znaleziono opakowan` u kontrahento`w!");
        } else {
            // The report is made whole and written at once: a write cut short (a full disk)
            // leaves no file to be shown as if it were complete.
            std::string out;
            const Box b = Box::make();
            auto line = [&](const std::string& l) { out += l + "\r\n"; };
            line(platform::centr(platform::text::_p("Wydruk stanu opakowan` wydanych kontrahentom"),
                                 80));
            line("");
            line(platform::padr("P: " + platform::text::_p(mv::text("p_nazwa_p")), 80));
            line(platform::padr("Z: " + platform::text::_p(mv::text("p_nazwa_z")), 80));
            line("");
            line(platform::padr("Data: " + platform::dtoc(platform::today()), 80));
            line("");
            line(b.rule(b.tl, b.tj, b.tr));
            line(b.v + platform::centr("Lp", 8) + b.v + platform::centr("Opakowanie", 15) + b.v +
                 platform::centr("Mag", 5) + b.v +
                 platform::centr(platform::text::_p("Ilos`c`"), 15) + b.v +
                 platform::centr(platform::text::_p("Stan na mag."), 15) + b.v);
            line(b.rule(b.lj, b.x, b.rj));
            const std::string branch = platform::suite::branch_key();
            int row = 0;
            for (t.go_top(); !t.eof(); t.skip(1)) {
                bar.step(++row, records);
                if (row % 10 == 0 && tk::przerwanie()) {
                    note("Wydruk przerwany przez ux`ytkownika!");
                    interrupted = true;
                    break;
                }
                const std::string code = db::field_text(t, "opakowanie");
                const double mag = db::field_num(t, "magazyn");
                // A pair without a packaging card shows a stock of 0 and keeps its line in the
                // report.
                const double stock =
                    s.seek(Value(platform::text::_pl(branch + "11" + code + platform::str(mag, 3))))
                        ? db::field_num(s, "ilosc")
                        : 0;
                line(b.v + platform::str(row, 7) + " " + b.v + " " + platform::padr(code, 13) +
                     " " + b.v + " " + platform::str(mag, 3) + " " + b.v +
                     sum_cell(db::field_num(t, "ilosc")) + b.v + " " + platform::str(stock, 13, 5) +
                     " " + b.v);
            }
            // A printing stopped by the operator is shown as far as it went, without its
            // closing border.
            if (!interrupted) line(b.rule(b.bl, b.bj, b.br));
            if (platform::fs::write_file_atomic(name, out))
                tk::mk_viewer(name);
            else if (!platform::fs::sprawdz_kat("."))
                note("Bl`a`d tworzenia pliku z wydrukiem!");
            else
                // The file could be made but not written whole (a full disk): named, so the
                // operator knows which file to look for.
                tk::kom3(
                    Value::array({Value("Bl`a`d zapisu do pliku wydruku: "), Value(name + " !")}),
                    0, 0, 3);
        }
    }
    // Reached after a full report, an interrupted one and a failed write alike. The table is
    // closed before its files are erased, and the callers' areas are restored last, after the work
    // area is gone.
    db::areas().close(t.number());
    platform::fs::ferase(base + ".dbf");
    platform::fs::ferase(base + std::string(db::kIndexExtension));
    db::odtw_obszar(saved);
}

}  // namespace packaging
