// The currency dictionary and the exchange rates (see currency.h for the rules of a rate).
//
// Rates are found in WALUTY's order 1 (waluta + dtos(data)): a soft seek of the currency and
// the day after the asked one lands just past the asked day, and the records before it, back to
// the first of the currency, are the candidates, newest first. Nothing here writes a table.
#include "platform/suite/currency/currency.h"

#include <vector>

#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/table_visit.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"

namespace platform::suite::currency {

namespace {

constexpr const char* kRates = "WALUTY";
constexpr const char* kDictionary = "SLO_WAL";
constexpr int kRateOrderByCurrency = 1;  // waluta + dtos( data )
constexpr int kRateOrderById = 3;        // id_kurs

// The table's work area, opened shared when it is not open; nullptr when it cannot be.
db::WorkArea* open_table(const char* name) {
    TableVisit visit(name);
    visit.keep_open();
    return visit.get();
}

std::string symbol_of(std::string_view waluta) {
    return upper_ascii(alltrim(waluta));
}

bool usable(db::WorkArea& w) {
    return db::field_num(w, "kurs_wal_z") > 0 || db::field_num(w, "kurs_wal_s") > 0 ||
           db::field_num(w, "kurs_sred") > 0;
}

void to_end(db::WorkArea& w) {
    w.go_bottom();
    w.skip(1);
}

// WALUTY on the newest usable rate of the currency dated on or before the day.
bool find_rate(db::WorkArea& w, const std::string& symbol, Date day) {
    w.set_order(kRateOrderByCurrency);
    const std::string next_day = dtos(Date{day.jd + 1});
    w.seek(Value(padr(symbol, 3) + next_day), true);
    if (w.eof())
        w.go_bottom();
    else
        w.skip(-1);
    for (; !w.bof(); w.skip(-1)) {
        if (symbol_of(db::field_text(w, "waluta")) != symbol) break;
        const int di = w.field_index("data");
        if (di >= 0 && w.get(di).date() > day) continue;
        if (usable(w)) return true;
    }
    to_end(w);
    return false;
}

Date date_or_today(const Value& data) {
    return data.is_date() && !data.date().empty() ? data.date() : today();
}

void report_missing_rate(const std::string& symbol, Date day) {
    tk::kom3(Value::array({Value("Brak kursu waluty " + symbol + " na dzien` " + dtoc(day)),
                           Value("ani z dni poprzednich !")}),
             0, 0, 3);
}

// A pick list of rows; the chosen row (0-based) or -1 on Esc.
int pick(const std::vector<std::string>& rows, int current, std::string_view title) {
    tk::StatlineGuard line("Enter-Wybo`r,Esc-Rezygnacja");
    tk::MenuOptions o;
    o.current = current + 1;
    o.title = std::string(title);
    o.colour_set = 38;
    const int chosen = tk::menu(rows, o);
    return chosen - 1;
}

}  // namespace

bool home_currency(std::string_view symbol) {
    const std::string s = symbol_of(symbol);
    return s.empty() || s == "PLN" || s == "PLZ";
}

bool exist_wal(std::string_view waluta) {
    const std::string symbol = symbol_of(waluta);
    if (symbol.empty()) return false;
    db::WorkArea* w = open_table(kDictionary);
    if (!w) return false;
    db::KeepArea keep(w, db::KeepArea::kOrderRecord);
    w->set_order(1);
    return w->seek(Value(padr(symbol, 3)));
}

bool ok_slo_wal(Value& waluta, bool pick_when_missing) {
    const std::string symbol = symbol_of(waluta.as_str());
    bool letters = symbol.size() == 3;
    for (char c : symbol) letters = letters && c >= 'A' && c <= 'Z';
    if (letters && exist_wal(symbol)) return true;
    return pick_when_missing && wal_slo(waluta);
}

bool wal_slo(Value& waluta) {
    db::WorkArea* w = open_table(kDictionary);
    if (!w) {
        tk::kom3(Value("Brak sl`ownika walut !"), 0, 0, 3);
        return false;
    }
    std::vector<std::string> rows, symbols;
    const std::string wanted = symbol_of(waluta.as_str());
    int current = 0;
    {
        db::KeepArea keep(w);
        w->set_order(1);
        for (w->go_top(); !w->eof(); w->skip(1)) {
            const std::string s = symbol_of(db::field_text(*w, "waluta"));
            if (s.empty()) continue;
            if (!wanted.empty() && s <= wanted) current = static_cast<int>(symbols.size());
            symbols.push_back(s);
            rows.push_back(" " + padr(s, 3) + "  " + padr(rtrim(db::field_text(*w, "nazwa")), 30) +
                           " ");
        }
    }
    if (rows.empty()) {
        tk::kom3(Value("Sl`ownik walut jest pusty !"), 0, 0, 3);
        return false;
    }
    const int chosen = pick(rows, current, "Waluty");
    if (chosen < 0) return false;
    const int width = waluta.is_char() ? static_cast<int>(waluta.str().size()) : 3;
    waluta = Value(padr(symbols[static_cast<size_t>(chosen)], width < 3 ? 3 : width));
    return true;
}

bool ed_walut(Value& waluta, bool rate, std::string_view title, const Value& data) {
    if (!rate) return wal_slo(waluta);
    const std::string symbol = symbol_of(waluta.as_str());
    db::WorkArea* w = open_table(kRates);
    if (!w || home_currency(symbol)) return false;
    const int selected = db::areas().current_area();
    w->set_order(kRateOrderByCurrency);
    // The records of the currency, oldest first; the one valid at the day preselected.
    std::vector<uint32_t> recs;
    std::vector<std::string> rows;
    const Date day = date_or_today(data);
    int current = 0;
    for (w->seek(Value(padr(symbol, 3)), true);
         !w->eof() && symbol_of(db::field_text(*w, "waluta")) == symbol; w->skip(1)) {
        const int di = w->field_index("data");
        const Date d = di >= 0 ? w->get(di).date() : Date{};
        if (!usable(*w)) continue;
        if (d <= day) current = static_cast<int>(recs.size());
        recs.push_back(w->recno());
        rows.push_back(" " + dtoc(d) + "  " + str(db::field_num(*w, "kurs_wal_z"), 12, 4) + " " +
                       str(db::field_num(*w, "kurs_wal_s"), 12, 4) + " " +
                       str(db::field_num(*w, "kurs_sred"), 12, 4) + " ");
    }
    db::areas().select_area(selected);
    if (recs.empty()) {
        report_missing_rate(symbol, day);
        to_end(*w);
        return false;
    }
    const int chosen =
        pick(rows, current, title.empty() ? "Wybierz kurs dla waluty " + symbol : title);
    if (chosen < 0) {
        to_end(*w);
        return false;
    }
    w->go_to(recs[static_cast<size_t>(chosen)]);
    return true;
}

bool dobra_wal(const Value& data, bool quiet, std::string_view waluta) {
    const std::string symbol = symbol_of(waluta);
    if (home_currency(symbol)) return false;
    db::WorkArea* w = open_table(kRates);
    if (!w) {
        if (!quiet) tk::kom3(Value("Nie mox`na otworzyc` tabeli kurso`w walut !"), 0, 0, 3);
        return false;
    }
    const Date day = date_or_today(data);
    if (find_rate(*w, symbol, day)) return true;
    if (!quiet) report_missing_rate(symbol, day);
    return false;
}

double wart_kursu(int kind) {
    db::WorkArea* w = db::areas().find(kRates);
    if (!w || w->eof()) return 0;
    switch (kind) {
        case 1:
            return db::field_num(*w, "kurs_wal_z");
        case 2:
            return db::field_num(*w, "kurs_wal_s");
        case 3:
            return db::field_num(*w, "kurs_sred");
        default:
            return 0;
    }
}

bool dajkurs4id(Value& id_kurs, std::string_view waluta, const Value& data) {
    const std::string symbol = symbol_of(waluta);
    db::WorkArea* w = open_table(kRates);
    if (!w) return false;
    const std::string id = id_kurs.as_str();
    if (!alltrim(id).empty()) {
        w->set_order(kRateOrderById);
        if (w->seek(Value(id)) &&
            (symbol.empty() || symbol_of(db::field_text(*w, "waluta")) == symbol)) {
            w->set_order(kRateOrderByCurrency);
            return true;
        }
    }
    if (home_currency(symbol) || !find_rate(*w, symbol, date_or_today(data))) {
        to_end(*w);
        return false;
    }
    id_kurs = Value(db::field_text(*w, "id_kurs"));
    return true;
}

bool przelicz_na_zl(double kwota, std::string_view waluta, const Value& data, Value& pln,
                    std::string_view strona, Value& kurs) {
    if (home_currency(waluta)) {
        pln = Value(e_round(kwota, 2), 15, 2);
        return true;
    }
    double rate = kurs.is_num() ? kurs.num() : 0;
    if (rate <= 0) {
        if (!dobra_wal(data, false, waluta)) return false;
        const std::string side = lower_ascii(alltrim(strona));
        rate = wart_kursu(side == "z" ? 1 : side == "s" ? 2 : 3);
        if (rate <= 0) rate = wart_kursu(3);
        if (rate <= 0) return false;
        kurs = Value(rate, 12, 4);
    }
    pln = Value(e_round(kwota * rate, 2), 15, 2);
    return true;
}

namespace {

std::string arg_text(const expr::Args& a, size_t i) {
    return a[i].as_str();
}

const expr::Registrar reg_exist_wal("EXIST_WAL", [](expr::Args& a) -> Value {
    return Value(exist_wal(arg_text(a, 0)));
});
const expr::Registrar reg_ok_slo_wal("OK_SLO_WAL", [](expr::Args& a) -> Value {
    return Value(ok_slo_wal(a[0], a.missing(1) ? true : a[1].as_log()));
});
const expr::Registrar reg_wal_slo("WAL_SLO",
                                  [](expr::Args& a) -> Value { return Value(wal_slo(a[0])); });
const expr::Registrar reg_ed_walut("ED_WALUT", [](expr::Args& a) -> Value {
    return Value(ed_walut(a[0], a[3].as_log(), arg_text(a, 4), a[6]));
});
const expr::Registrar reg_dobra_wal("DOBRA_WAL", [](expr::Args& a) -> Value {
    return Value(dobra_wal(a[0], a[1].as_log(), arg_text(a, 2)));
});
const expr::Registrar reg_wart_kursu("WART_KURSU", [](expr::Args& a) -> Value {
    return Value(wart_kursu(static_cast<int>(a[0].as_num())), 12, 4);
});
const expr::Registrar reg_dajkurs4id("DAJKURS4ID", [](expr::Args& a) -> Value {
    return Value(dajkurs4id(a[0], arg_text(a, 1), a[2]));
});
const expr::Registrar reg_przelicz_na_zl("PRZELICZ_NA_ZL", [](expr::Args& a) -> Value {
    return Value(przelicz_na_zl(a[0].as_num(), arg_text(a, 1), a[2], a[3], arg_text(a, 4), a[6]));
});

}  // namespace

}  // namespace platform::suite::currency
