// The records of the sales (and packaging-return) files registers leave: PLU, quantity and gross
// value out of each family's layout, and the names of those files.
#include <string>
#include <vector>

#include "devices/registers/exchange.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace devices {
namespace {

// A price text of a register (hundredths without a point) as a number.
double price_text(std::string_view t) {
    return val(cena_ps2(alltrim(std::string(t))));
}

// The PLU forms of the records.
std::string right_aligned_13(const std::string& x) {
    // Leading zeros turn into blanks while the width stays 13: "0000000000123" gives ten blanks
    // and "123", and the four digits "0042" give nine blanks, then "  42". add_lines puts seven
    // more blanks before it, so the PLU part of the STAN_MAG key is 20 wide.
    const int n = static_cast<int>(x.size());
    return space(13 - n) + str(val(x), n, 0);
}
std::string number_in(const std::string& x, int width) {
    return str(val(x), width, 0);
}
// One wider than the other forms: add_lines puts six blanks, not seven, before a Datecs PLU to
// reach the same 20.
std::string number_in_14(const std::string& x) {
    return padl(alltrim(str(val(x), 20, 0)), 14);
}

// Fields count from 1, as in the record layouts; a field the record lacks reads as "", so a short
// record does not index outside the vector.
std::string field(const std::vector<std::string>& f, size_t n) {
    return n >= 1 && n <= f.size() ? f[n - 1] : "";
}
double thousandths(const std::string& t) {
    return e_round(val(t) / 1000.0, 3);
}
double hundredths(const std::string& t) {
    return e_round(val(t) / 100.0, 2);
}

// The PLU of the goods card whose fiscal name a Novitus register in its two-codes mode sent;
// false after the message when no card has it. STAN_MAG is left as it was.
bool plu_of_fiscal_name(const std::string& name, std::string& plu) {
    db::WorkArea* stan = db::areas().find("stan_mag");
    bool found = false;
    if (stan) {
        db::KeepArea keep(stan, db::KeepArea::kOrderRecord);
        stan->set_order(8);
        db::WorkArea* urz = db::areas().find("fisk_urz");
        // Without unique PLUs per warehouse the key still carries three blanks here, so the parts
        // after it keep their positions. fresh_stany builds its key by the same rule.
        const std::string mag = memvar::log("p_unik_plu") && urz
                                    ? str(db::field_num(*urz, "magazyn"), 3, 0)
                                    : std::string(3, ' ');
        // The name is padded to the full width of the field, so that the seek compares whole names
        // and not just a beginning.
        const int width = static_cast<int>(db::field_text(*stan, "nazwa_fis").size());
        const std::string key = suite::przeds() + suite::zaklad() + "11" + mag + padr(name, width);
        if (stan->seek(Value(text::_pl(key)))) {
            plu = db::field_text(*stan, "plu");
            found = true;
        }
    }
    if (!found)
        tk::kom3(Value::array({Value("Nie znaleziono PLU dla towaru o nazwi fiskalnej:"),
                               Value("\"" + name + "\"."),
                               Value("Towar mox`e byc` pominie`ty na dokumencie sprzedax`y!"),
                               Value("Sprawdz` poprawnos`c` nazwy fiskalnej towaru.")}),
                 0, 0, 3);
    return found;
}

}  // namespace

// The text after the first `tag` from `from` on, up to the next comma; `from` moves past it.
std::string tagged_text(const std::string& r, char tag, size_t& from) {
    // A missing tag sends `from` to the end, so later calls on the same record give "" too. Tags
    // must therefore be asked for in the order they stand: "C15,V250,Q2" read as C, V, Q gives 15,
    // 250 and 2.
    const size_t t = r.find(tag, from);
    if (t == std::string::npos) {
        from = r.size();
        return "";
    }
    const size_t comma = r.find(',', t + 1);
    const size_t end = comma == std::string::npos ? r.size() : comma;
    from = end;
    return r.substr(t + 1, end - t - 1);
}

// Empty parts are kept, so positions hold: "a,,b" gives three parts, and "" gives one empty part.
std::vector<std::string> split_at(const std::string& r, char sep) {
    std::vector<std::string> f;
    size_t p = 0;
    for (;;) {
        const size_t s = r.find(sep, p);
        f.push_back(r.substr(p, s == std::string::npos ? std::string::npos : s - p));
        if (s == std::string::npos) break;
        p = s + 1;
    }
    return f;
}

// Whatever stands between a closing quote and the next opening one is skipped. A last text without
// its closing quote is still returned, up to the end; `unclosed` is how record_fault tells such a
// record from a whole one.
std::vector<std::string> quoted(const std::string& r, bool* unclosed) {
    std::vector<std::string> f;
    if (unclosed) *unclosed = false;
    size_t p = 0;
    for (;;) {
        const size_t open = r.find('"', p);
        if (open == std::string::npos) break;
        const size_t close = r.find('"', open + 1);
        f.push_back(
            r.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
        if (close == std::string::npos) {
            if (unclosed) *unclosed = true;
            break;
        }
        p = close + 1;
    }
    return f;
}

// Nothing is checked here: text that is no number goes straight to val. For sales, convert has
// passed the whole file through record_fault first, whose positions and field numbers must change
// together with these.
void dajwar_odb(const std::string& r, std::string_view kod, int i_ilosc, double& wartosc,
                double& ilosc, std::string& plu, const Value& opak_psnet) {
    const bool opak = opak_psnet.is_log() && opak_psnet.as_log(false);
    switch (family_of(kod)) {
        case Family::ps2000:
            // Thirteen digits with leading zeros: the number as the goods cards hold it.
            plu = right_aligned_13(substr(r, 1, 13));
            // The quantity's width moves the value: six characters are a plain number with the
            // value from 22, eight are hundredths with the value from 24. The records are thus 31
            // or 33 long, the 25 + n that record_fault demands.
            if (i_ilosc == 6) {
                ilosc = val(substr(r, 15, 6));
                wartosc = price_text(substr(r, 22, 10));
            } else {
                ilosc = price_text(substr(r, 15, 8));
                wartosc = price_text(substr(r, 24, 10));
            }
            return;
        case Family::entry: {
            size_t p = 0;
            plu = right_aligned_13(tagged_text(r, 'C', p));
            wartosc = price_text(tagged_text(r, 'V', p));
            ilosc = val(tagged_text(r, 'Q', p));
            return;
        }
        case Family::sys600: {
            const size_t dollar = r.find('$');
            const std::vector<std::string> f =
                split_at(dollar == std::string::npos ? r : r.substr(dollar + 1), '\t');
            plu = number_in(field(f, 1), 13);
            ilosc = val(field(f, 2));
            std::string v;
            // All from the third field on is joined back with its tabs, and a closing ";" is
            // dropped before the price is read.
            for (size_t i = 3; i <= f.size(); ++i) v += (i > 3 ? "\t" : "") + f[i - 1];
            if (!v.empty() && v.back() == ';') v.pop_back();
            wartosc = price_text(v);
            return;
        }
        case Family::sharp: {
            const std::string rest = substr(r, 4);
            plu = number_in(rest.substr(0, rest.find(',')), 13);
            // Value and quantity are counted from the end, fourth and third from last, so extra
            // fields after the PLU do not shift them. Of five fields they are the second and the
            // third.
            const std::vector<std::string> f = split_at(r, ',');
            const size_t n = f.size();
            ilosc = n >= 3 ? val(alltrim(f[n - 3])) : 0;
            wartosc = n >= 4 ? val(alltrim(f[n - 4])) : 0;
            return;
        }
        case Family::datecs:
            plu = number_in_14(substr(r, 2, 14));
            ilosc = val(substr(r, 53, 12)) / 1000.0;
            wartosc = price_text(substr(r, 66, 12));
            return;
        case Family::posnet: {
            const std::vector<std::string> f = quoted(r);
            if (!opak) {
                plu = right_aligned_13(field(f, 1));
                ilosc = thousandths(field(f, 5));
                wartosc = price_text(field(f, 6));
                return;
            }
            db::WorkArea* urz = db::areas().find("fisk_urz");
            // With this link, fields 8 and 9 are taken off the quantity and value of fields 5 and
            // 6, so both results are net and may be negative.
            if (urz && czy_posdll(db::field_text(*urz, "eprom"))) {
                plu = right_aligned_13(field(f, 1));
                ilosc = thousandths(field(f, 5)) - thousandths(field(f, 8));
                wartosc = price_text(field(f, 6)) - hundredths(field(f, 9));
                return;
            }
            plu = field(f, 1);
            const double unit = hundredths(field(f, 2));
            const double taken = hundredths(field(f, 3)), back = hundredths(field(f, 4));
            // The record holds amounts, not pieces, so the count comes from dividing by the unit
            // value: fields "500", "1000" and "1500" give 15 / 5 - 10 / 5 = 1. A zero unit gives
            // quantity 0 instead of a division by zero.
            ilosc = unit == 0 ? 0 : back / unit - taken / unit;
            wartosc = unit;
            return;
        }
        case Family::novitus: {
            const std::vector<std::string> f = quoted(r);
            plu = right_aligned_13(field(f, 1));
            // When no card has the name, plu keeps the number from the first field. The card's own
            // PLU may differ in width, which add_lines evens out by trimming and padding to 20.
            if (memvar::num("sp_novi2c") == 2) plu_of_fiscal_name(alltrim(field(f, 2)), plu);
            ilosc = thousandths(field(f, 5));
            wartosc = price_text(field(f, 6));
            return;
        }
        // The outputs stay as the caller set them; convert starts them at zero, and a zero
        // quantity makes no line.
        case Family::none:
            return;
    }
}

// For the first four families `opak` changes nothing. _kfsprzed relies on that: it takes two equal
// names to mean that the family has no return file of its own.
std::string file_ok(std::string_view kodslo, bool opak) {
    const std::string proc = substr(fs::nazwa_procesu(), 3);
    switch (family_of(kodslo)) {
        case Family::ps2000:
        case Family::entry:
        case Family::sharp:
        case Family::datecs:
            return proc + "f.odb";
        case Family::sys600:
            // This name is built from the company, plant and station number, not the process, with
            // blanks made "_"; station 3 gives "03".
            return "s" + strtran(suite::przeds(), " ", "_") + suite::zaklad() +
                   strzero(static_cast<double>(fs::station_nr()), 2) + (opak ? ".opa" : ".odb");
        case Family::posnet:
        case Family::novitus:
            return proc + (opak ? "f.opa" : "f.odb");
        case Family::none:
            break;
    }
    return "";
}

}  // namespace devices
