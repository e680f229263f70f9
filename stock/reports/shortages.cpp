// DR_NIEDOB / WYDR_NDB: the shortage printout, every goods card of the branch whose quantity
// on hand is below its minimum stock (both strictly: minimum above 0, ilosc below minimum),
// with the missing quantity, on the device the operator chooses.
//
// Only the goods cards of the branch are read: the walk runs inside the index scope of their
// key. Nothing is locked or written. The page texts are built once: until the first short card
// the footer says there is no shortage; from then on every page starts with the table head and
// ends with the bottom border and the closing line.
#include <array>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/print_dev.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"
#include "stock/reports/frame.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

constexpr int kTableWidth = 107;
// Heading 5 lines, table head 3, one row, footer 3 (bottom border, no-shortage line, closing).
constexpr int kMinPageLines = 5 + 3 + 1 + 3;
// Cell widths; the frame runs are two wider (a blank either side).
constexpr std::array<int, 6> kCells = {6, 13, 3, 40, 13, 13};

std::vector<int> runs() {
    std::vector<int> w;
    for (int c : kCells) w.push_back(c + 2);
    return w;
}

std::string table_line(const reports::Frame& f, const std::vector<std::string>& cells) {
    std::vector<std::string> padded;
    for (const auto& c : cells) padded.push_back(" " + c + " ");
    return reports::row(f, padded, std::string(1, f.v));
}

}  // namespace

bool wydr_ndb(const Value& porzadek) {
    const reports::Frame f = reports::frame();
    const std::string top = reports::rule(f, runs(), f.tl, f.t, f.tr);
    const std::string sep = reports::rule(f, runs(), f.l, f.x, f.r);
    const std::string bottom = reports::rule(f, runs(), f.bl, f.b, f.br);
    std::vector<std::string> captions = {"L.p.",
                                         text::_p("Material`"),
                                         "Mag",
                                         text::_p("Nazwa material`u"),
                                         text::_p("Ilos`c`"),
                                         text::_p("Niedobo`r")};
    for (size_t i = 0; i < captions.size(); ++i) captions[i] = padc(captions[i], kCells[i]);
    const std::string caption_line = table_line(f, captions);

    db::SavedAreas saved;
    saved.save("STAN_MAG", porzadek.is_num() ? static_cast<int>(porzadek.num()) : kOrderGoodsWh);
    db::WorkArea& w = stan_mag();
    const std::string cards = text::_pl(suite::przeds() + suite::zaklad() + "11");
    db::db_set_scope(w, 255, Value(cards));
    w.go_top();

    tk::dev_linia(Value(padc(text::_p("Wydruk niedoboru towaro`w w magazynach"), kTableWidth)));
    tk::dev_linia(Value(""));
    tk::dev_linia(Value("Data wykonania wydruku: " + dtoc(today()) + " godz: " + time_hhmmss()));
    tk::dev_linia(Value(text::_p("Wydruk sporza`dzil` operator: ") + memvar::text("pikoperator")));
    tk::dev_linia(Value(""));
    tk::dev_linia(Value(top));
    tk::dev_linia(Value(caption_line));
    tk::dev_linia(Value(sep));
    memvar::assign(
        "dev_stopka",
        Value::array({Value(bottom), Value(text::_p("Brak niedoboru towaro`w w magazynach")),
                      Value(tk::txt_reklama())}));

    detail::Rec r(w);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    double lp = 0;
    for (; !w.eof() && r.text("filt") == kCardFilt && r.text("zaklad") == zaklad &&
           r.text("przeds") == przeds;
         w.skip(1)) {
        const double minimum = r.num("minimum"), ilosc = r.num("ilosc");
        if (!(minimum > 0 && ilosc < minimum)) continue;
        ++lp;
        tk::dev_linia(Value(
            table_line(f, {str(lp, 6, 0), padr(text::_p(r.text("material")), 13),
                           str(r.num("magazyn"), 3, 0), padr(text::_p(r.text("nazwa_mat")), 40),
                           str(ilosc, 13, 5), str(minimum - ilosc, 13, 5)})));
        if (lp == 1) {
            memvar::assign("dev_tytul",
                           Value::array({Value(top), Value(caption_line), Value(sep)}));
            memvar::assign("dev_stopka", Value::array({Value(bottom), Value(tk::txt_reklama())}));
        }
    }
    db::db_set_scope(w, 255, Value(cards));
    saved.restore();
    return true;
}

bool dr_niedob() {
    memvar::PrivateScope scope;
    for (const char* name : {"dev_ss", "dev_ll", "dev_lp", "dev_druk_lp"}) scope.declare(name);
    scope.declare("urzadzenie", Value(0));
    scope.declare("dev_left", Value(memvar::num("sp_lmargin")));
    scope.declare("dev_top", Value(0));
    scope.declare("dev_stopka", Value::array());
    scope.declare("dev_tytul", Value::array());
    try {
        tk::wyb_urz("Niedobo`r towaro`w w magazynach");
        // A page holds at least the heading, the table head, one row and the longer footer:
        // on a shorter one the first row would open a page of its own, after a first page
        // ending in the no-shortage line and without the table head above it.
        tk::dev_open(kMinPageLines);
        wydr_ndb(Value());
        // The last page ends with its footer too.
        if (tk::dev_is_open()) tk::dev_stopka(false);
    } catch (const expr::BreakSignal&) {
    }
    tk::dev_close();
    return true;
}

namespace {
const expr::Registrar reg_dr_niedob("DR_NIEDOB", [](expr::Args&) { return Value(dr_niedob()); });
}  // namespace

}  // namespace stock
