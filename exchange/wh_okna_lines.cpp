// The window orders of the joinery design program WH OKNA: the order file reader (DANEZPLIKU)
// and the order lines put into the sales document (WH_POZZAM): every item line becomes a new
// service goods card under a free code and a line of TYMCZAS valued from its net value
// (POZPODSUM). The free code is found and the card appended under the file lock of STAN_MAG,
// so two stations importing at once never give one code twice in a warehouse.
#include <cstdlib>
#include <string>
#include <vector>

#include "documents/prices_conversions.h"
#include "exchange/exchange.h"
#include "exchange/joinery/joinery.h"
#include "goods/adddata/goods_data.h"
#include "goods/units/units_of_measure.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "sales/sales.h"
#include "stock/stock.h"

using namespace platform;

namespace exchange {

namespace {

// The 18 Polish letters of Windows-1250 in the order of DAJ_POL.
const std::string kCp1250Letters =
    "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF";
constexpr size_t kHeader = 11;
constexpr int kFirstItemLine = 20;

std::string convert(std::string_view s) {
    return text::_rt(s, kCp1250Letters, text::daj_pol(static_cast<int>(memvar::num("p_pol", 1))));
}

std::string trim(std::string_view s) {
    return alltrim(s);
}

// The first character dropped when it is ";".
std::string drop_separator(std::string s) {
    if (!s.empty() && s[0] == ';') s.erase(0, 1);
    return s;
}

// 1-based position of what in s, 0 when absent.
size_t at(std::string_view s, std::string_view what) {
    const size_t p = s.find(what);
    return p == std::string_view::npos ? 0 : p + 1;
}

std::string before(std::string_view s, size_t p) {
    return p <= 1 ? std::string() : std::string(s.substr(0, p - 1));
}

std::string from(std::string_view s, size_t p) {
    return p == 0 || p > s.size() ? std::string() : std::string(s.substr(p - 1));
}

double number(std::string_view s) {
    return platform::read_number(s);
}

// A labelled value of a "first field;rest" line: the label looked for in the first field and
// in the rest.
void labelled(const std::string& line, const char* first_label, size_t first_len,
              const char* rest_label, size_t rest_len, Value& first_value, Value& rest_value) {
    const std::string l = drop_separator(trim(line));
    const size_t p = at(l, ";");
    const std::string first = before(l, p);
    const std::string rest = p == 0 ? l : trim(from(l, p + 1));
    const size_t q = at(first, first_label);
    first_value = Value(q ? convert(trim(from(first, q + first_len))) : std::string());
    const size_t r = at(rest, rest_label);
    rest_value = Value(r ? convert(trim(from(rest, r + rest_len))) : std::string());
}

}  // namespace

bool danezpliku(const std::string& cPlik, Value& aDane, Value& opisbledu) {
    const std::vector<std::string> lines = fs::file2array(cPlik);
    if (lines.empty()) {
        opisbledu = Value("Brak danych w pliku lub brak pliku");
        return false;
    }
    auto line = [&](size_t n) { return n <= lines.size() ? lines[n - 1] : std::string(); };
    const size_t size = lines.size() > 8 ? lines.size() - 8 : kHeader;
    Array a(std::max(size, kHeader));
    for (size_t i = 0; i < kHeader - 1; ++i) a[i] = Value(std::string());
    a[kHeader - 1] = Value(Date{});
    // H1: the order number, up to the last ";".
    std::string l2 = trim(line(2));
    if (const size_t p = l2.rfind(';'); p != std::string::npos) l2 = trim(l2.substr(0, p));
    a[0] = Value(convert(l2));
    // H2: the customer's name and tax number.
    const std::string l6 = drop_separator(trim(line(6)));
    a[1] = Value(convert(before(l6, at(l6, ";"))));
    const size_t nip = at(l6, "NIP:");
    a[2] = Value(nip ? from(l6, nip + 4) : std::string());
    // H3, H4: street, postal code and city.
    a[3] = Value(convert(drop_separator(trim(line(7)))));
    const std::string l8 = drop_separator(trim(line(8)));
    const size_t blank = at(l8, " ");
    a[4] = Value(blank ? convert(trim(before(l8, blank))) : std::string());
    a[5] = Value(convert(trim(blank ? from(l8, blank + 1) : l8)));
    // H5, H6: telephone and fax; e-mail and web address.
    labelled(line(9), "Tel:", 4, "Fax:", 4, a[6], a[7]);
    labelled(line(10), "Emial:", 6, "WWW:", 4, a[8], a[9]);
    // H7: the realization date in the first field of line 10.
    const std::string l10 = drop_separator(trim(line(10)));
    const std::string first = before(l10, at(l10, ";"));
    if (const size_t q = at(first, "Data realizacji:")) {
        const std::string x = trim(from(first, q + 16)) + std::string(10, ' ');
        a[kHeader - 1] = Value(platform::stod(x.substr(6, 4) + x.substr(3, 2) + x.substr(0, 2)));
    }
    // The items, from line 20.
    for (size_t n = kFirstItemLine; n <= lines.size(); ++n) {
        Array rec = {Value(0.0),           Value(std::string()),
                     Value(0.0),           Value(0.0),
                     Value(std::string()), Value(std::string()),
                     Value(std::string()), Value(0.0),
                     Value(0.0),           Value(0.0)};
        std::string rest = trim(lines[n - 1]);
        auto store = [&](size_t field, const std::string& text) {
            switch (field) {
                case 1:
                case 3:
                case 4:
                case 8:
                    rec[field - 1] = Value(number(text));
                    break;
                case 9:
                case 10: {
                    std::string t = text;
                    for (char& c : t)
                        if (c == ',') c = '.';
                    const double qty = rec[7].num();
                    rec[field - 1] = Value(qty != 0 ? e_round(number(t) / qty, 2) : 0.0);
                    break;
                }
                default:
                    rec[field - 1] = Value(convert(text));
            }
        };
        bool whole = true;
        for (size_t field = 1; field <= 9; ++field) {
            const size_t p = at(rest, ";");
            if (p == 0) {
                whole = false;
                break;
            }
            store(field, before(rest, p));
            rest = trim(from(rest, p + 1));
        }
        if (whole) store(10, rest);
        a[n - 9] = Value::array(rec);
    }
    aDane = Value::array(a);
    return true;
}

bool wh_pozzam(Value& opisbledu, const Value& plik) {
    std::string folder = memvar::text("wh_fcat", ".\\");
    if (folder.empty() || folder.back() != '\\') folder += "\\";
    const std::string path = fs::map_path(folder + plik.as_str());
    Value dane;
    bool result = danezpliku(path, dane, opisbledu);
    // The file checked whole before the first card is made; an empty line makes no item.
    std::vector<bool> blank;
    if (result) {
        std::string why;
        result = wh_check_lines(path, plik.as_str(), blank, why);
        if (!result) opisbledu = Value(why);
    }
    if (result) {
        db::WorkArea* mp = db::areas().find("stan_mag");
        db::WorkArea* tp = db::areas().find("tymczas");
        if (!mp || !tp) {
            opisbledu = Value("Nie dodany rekord w bazie tymczasowej");
            joinery::wh_okdok() = false;
            return false;
        }
        db::WorkArea &m = *mp, &t = *tp;
        Value saved;
        db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsWh);
        const Array& a = dane.arr();
        const std::string nr_zlec = a[0].str();
        const int magazyn = static_cast<int>(memvar::num("wh_magazyn"));
        const int cenasp = static_cast<int>(memvar::num("wh_cenasp", 1));
        const bool brutto = memvar::log("wh_brutto");
        const int width = db::field_width(m, "material");
        for (size_t i = kHeader; i < a.size() && result; ++i) {
            if (i - kHeader < blank.size() && blank[i - kHeader]) continue;
            const Array& r = a[i].arr();
            const std::string profile = r[1].str();
            const std::string name =
                "OKNO " + alltrim(str(r[3].num())) + "x" + alltrim(str(r[2].num())) + " " + profile;
            const double qty = r[7].num();
            Value unit_name(memvar::text("wh_jm"));
            Value unit(goods::jm_nr(unit_name));
            if (alltrim(unit.as_str()).empty()) {
                Value chosen_name;
                goods::jmbrowse(Value("wybor"), unit, chosen_name, nullptr, unit_name);
            }
            std::string code = nr_zlec + "_" + alltrim(str(r[0].num()));
            if (static_cast<int>(code.size()) > width) code.resize(static_cast<size_t>(width));
            const std::string base = code.substr(0, static_cast<size_t>(width - 3));
            const std::string opis = name + "\r\nTyp profilu: " + profile +
                                     "\r\nKolor: " + r[4].str() + "\r\nNr zlecenia: " + nr_zlec;
            const double netto = r[8].num(), gross = r[9].num();
            const double price = brutto ? gross : netto;
            const std::string vat = e_round(gross, 2) == e_round(netto, 2) ? "E" : "S";
            {
                db::AreaGuard g(m.number());
                if (!db::_file_lock()) {
                    opisbledu = Value("Niezablokowana baza STAN_MAG");
                    result = false;
                    break;
                }
                // The table's locks are given back on every way out of the card's making.
                struct Unlock {
                    ~Unlock() { db::_db_unlock(0); }
                } unlock;
                int counter = -1;
                while (counter < 100 &&
                       m.seek(Value(stock::goods_wh_key(stock::kCardFilt, code, magazyn)))) {
                    ++counter;
                    if (counter < 100) code = base + ":" + strzero(counter, 2);
                }
                // The card reaches the file whole: under the table's lock it is held until its
                // fields are in and then written once. A blank card, left by a station that
                // died between the append and the write of its fields, would stand in the
                // stock register.
                db::Table::WriteBatch whole(m.table(), true);
                if (counter >= 100) {
                    opisbledu = Value("Przekroczony zakres licznika przy tworzeniu skrotu");
                    result = false;
                } else if (!db::_appe_blan(false)) {
                    opisbledu = Value("Nie dodano rekordu do bazy STAN_MAG.dbf");
                    result = false;
                } else {
                    db::put_field(m, "imp_status", Value(db::get_import(false)));
                    db::put_field(m, "przeds", Value(suite::przeds()));
                    db::put_field(m, "zaklad", Value(suite::zaklad()));
                    db::put_field(m, "filt", Value(std::string(stock::kCardFilt)));
                    db::put_field(m, "grupa", Value("u"));
                    db::put_field(m, "magazyn", Value(static_cast<double>(magazyn)));
                    db::put_field(m, "material", Value(code));
                    db::put_field(m, "id_mater", Value(goods::daj_id_new()));
                    db::put_field(m, "nazwa_mat", Value(name));
                    db::put_field(m, "vat_symbol", Value(vat));
                    db::put_field(m,
                                  cenasp == 3   ? "cena3"
                                  : cenasp == 2 ? "cena2"
                                                : "cena1",
                                  Value(price));
                    db::put_field(m, "czy_brut", Value(brutto));
                    db::put_field(m, "jm", unit);
                    db::put_field(m, "opis", Value::memo(opis));
                    m.table().flush_record();
                }
                whole.end();
            }
            if (!result) break;
            {
                db::AreaGuard g(t.number());
                if (!db::_appe_blan()) {
                    opisbledu = Value("Nie dodany rekord w bazie tymczasowej");
                    result = false;
                    break;
                }
            }
            for (const char* f : {"material", "magazyn", "grupa", "vat_symbol", "jm", "nazwa_mat"})
                db::put_field(t, f, db::field_value(m, f));
            db::put_field(t, "old_vat", db::field_value(m, "vat_symbol"));
            db::put_field(t, "ilosc", Value(qty));
            db::put_field(t, "cena_sp", Value(price));
            const double net = e_round(qty * netto, 2);
            db::put_field(t, "wart_obl", Value(net));
            t.table().flush_record();
            joinery::pozpodsum(net);
        }
        db::odtw_obszar(saved);
    }
    joinery::wh_okdok() = result;
    return result;
}

}  // namespace exchange
