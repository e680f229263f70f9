// The engine hands its item tables to the item table printer: the sums and the page number
// go over in the printer's values and come back into the engine's totals.
#include "print/engine/engine.h"
#include "print/table/table.h"

using namespace platform;

namespace print {

namespace {

// Wraps the engine's plain totals in Values, calls druk_poz on them, then reads each one back into
// the caller's references and returns druk_poz's own result. The engine keeps doubles and an int
// while the printer changes Values, so a new total must be added in three places: the wrapping,
// the call and the copy back.
bool print_item_table(const std::string& rodzaj_fa, const std::string& odnosnik,
                      const std::string& jaka_cena, const Value& korekta, const Value& data,
                      const Value& wybor, double& global_w_obl, double& global_w_pod,
                      double& global_w_bon, double& global_brut,
                      std::vector<std::string>& tab_nagl, int len_stopka, Value& byl_kom3,
                      double& wart_dod, const Value& odn_przes, bool czy_inw, int& nr_str,
                      double& wglob_w_obl, double& wglob_w_pod, double& wglob_w_bon,
                      double& wglob_brut, double& wwart_dod) {
    Value obl(global_w_obl, 15, 2), pod(global_w_pod, 15, 2), bon(global_w_bon, 15, 2),
        brut(global_brut, 15, 2), dod(wart_dod, 15, 2), wobl(wglob_w_obl, 15, 2),
        wpod(wglob_w_pod, 15, 2), wbon(wglob_w_bon, 15, 2), wbrut(wglob_brut, 15, 2),
        wdod(wwart_dod, 15, 2), strona(static_cast<double>(nr_str));
    // The heading lines go one way: druk_poz gets its own array of them, and tab_nagl is not
    // refilled afterwards.
    std::vector<Value> heading;
    heading.reserve(tab_nagl.size());
    for (const std::string& l : tab_nagl) heading.emplace_back(l);
    const bool ok = druk_poz(Value(rodzaj_fa), Value(odnosnik), Value(jaka_cena), korekta, data,
                             wybor, obl, pod, bon, brut, Value::array(std::move(heading)),
                             Value(static_cast<double>(len_stopka)), byl_kom3, dod, odn_przes,
                             Value(czy_inw), strona, wobl, wpod, wbon, wbrut, wdod);
    // The copy back does not depend on ok, so the totals also change when the printer returns
    // false; an exception from druk_poz leaves them as they were.
    global_w_obl = obl.as_num(0);
    global_w_pod = pod.as_num(0);
    global_w_bon = bon.as_num(0);
    global_brut = brut.as_num(0);
    wart_dod = dod.as_num(0);
    wglob_w_obl = wobl.as_num(0);
    wglob_w_pod = wpod.as_num(0);
    wglob_w_bon = wbon.as_num(0);
    wglob_brut = wbrut.as_num(0);
    wwart_dod = wdod.as_num(0);
    nr_str = static_cast<int>(strona.as_num(nr_str));
    return ok;
}

}  // namespace

// The function above has internal linkage, so other files reach it only through this object; both
// parameter lists must stay alike.
Seam<bool(const std::string&, const std::string&, const std::string&, const Value&, const Value&,
          const Value&, double&, double&, double&, double&, std::vector<std::string>&, int, Value&,
          double&, const Value&, bool, int&, double&, double&, double&, double&, double&)>
    item_table_printer{&print_item_table};

}  // namespace print
