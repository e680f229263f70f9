#include "goods/lump_sum_rate.h"

#include <cmath>
#include <string>
#include <vector>

#include "documents/documents.h"
#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods {
namespace {

int work_year() {
    const Value* v = memvar::find("pik_data");
    int y = 0, m = 0, d = 0;
    if (v && v->is_date()) split_date(v->date(), y, m, d);
    return y;
}
double round1(double v) {
    return std::round(v * 10) / 10;
}
struct Entry {
    double rate;
    std::string text;
    double code;
};

}  // namespace

bool ok_rycz(Value& nr_rycz, bool zchangemat, bool czy_valid) {
    tk::GetPtr get = tk::getactive();
    const double value = get ? get->var_get().as_num() : 0;
    const int year = work_year();
    const bool before_2021 = year < 2021;
    std::vector<Entry> list = {{0, padc(" Brak stawki ", 24), -1}};
    auto add = [&](double code) {
        const double rate =
            documents::ry_staw1(code == 0 ? 0.1 : code, static_cast<double>(year)).as_num();
        list.push_back(
            {rate, text::_p(" Stawka ryczal`tu ") + transform(Value(rate, 5, 1), "99.9") + " % ",
             code});
    };
    if (before_2021) {
        for (int c = 0; c <= 7; ++c) add(c);
    } else {
        if (!memvar::log("_wrk_ryczalt") || !memvar::log("p_ryczalt")) return false;
        ini_rykol();
        const int n = len_kolej();
        for (int i = 1; i <= n; ++i) add(ry_kolej(i));
    }
    auto code_of = [&](size_t k) -> double {  // k 1-based
        if (k == 1 || round1(list[k - 1].rate) == 0) return 0;
        if (before_2021) return k == 2 ? 0.1 : static_cast<double>(k - 2);
        return list[k - 1].code == 0 ? 0.1 : list[k - 1].code;
    };
    size_t found = 0;
    for (size_t k = 1; k <= list.size(); ++k)
        if (round1(list[k - 1].rate) == round1(value)) {
            found = k;
            break;
        }
    if (czy_valid && found) {
        nr_rycz = Value(code_of(found), 5, 1);
        return true;
    }
    if (czy_valid && zchangemat && before_2021) {
        nr_rycz = Value(0.0, 5, 1);
        return true;
    }
    std::vector<std::string> rows;
    for (const Entry& e : list) rows.push_back(e.text);
    tk::MenuOptions o;
    o.top = get ? get->row() + 2 : -1;
    o.left = get ? get->col() : -1;
    o.current = found ? static_cast<int>(found) : 1;
    o.title = " Wybierz stawke` ";
    const int k = tk::menu(rows, o);
    if (k == 0) return false;
    if (get) {
        get->var_put(Value(list[k - 1].rate, 4, 1));
        get->update_buffer();
    }
    nr_rycz = Value(code_of(static_cast<size_t>(k)), 5, 1);
    return true;
}

namespace {

const expr::Registrar reg_ok_rycz("OK_RYCZ", [](expr::Args& a) {
    Value local = a[0];
    Value& target = a.by_ref(0) ? a[0] : local;
    return Value(ok_rycz(target, a[1].as_log(false), a[2].as_log(false)));
});

}  // namespace
}  // namespace goods
