// The reading of a Pepsi order file into the order register.
//
// The file is read whole and every line checked first (its kind, its fields, its numbers and
// dates, the order it belongs to); a fault names the file and the line, and nothing is written.
// The orders are then written one at a time under the table locks of PSI_NAGL, PSI_POZ and
// PSI_KONT (taken for the whole file) and of KONTRAHE (for one order): an order's customers,
// header, lines and goods cards are all written, or what was appended for it is taken back and
// the reading stops there, the orders before it staying whole in the register.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "exchange/pepsi/order_write.h"
#include "exchange/pepsi/pepsi.h"
#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/field_fit.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/params.h"
#include "platform/text/polish.h"
#include "platform/toolkit/file_picker.h"
#include "platform/toolkit/messages.h"

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace fs = platform::fs;
namespace tk = platform::tk;
namespace memvar = platform::memvar;
namespace suite = platform::suite;

std::vector<std::string> daj_dane(std::string_view cLinia) {
    std::vector<std::string> out;
    std::string rest = cLinia.size() > 3 ? std::string(cLinia.substr(3)) : std::string();
    for (;;) {
        const size_t p = rest.find(';');
        if (p == std::string::npos) {
            out.push_back(rest);
            return out;
        }
        out.push_back(rest.substr(0, p));
        rest = rest.substr(p + 1);
        if (rest.find_first_not_of(' ') == std::string::npos) {
            out.push_back(rest);
            return out;
        }
    }
}

namespace {

// The number in a reference text (0 for none).
long reference_number(const std::string& s) {
    const std::string t = platform::alltrim(s);
    long n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The reference of the last record of the branch in order 1 of a register table.
long last_reference(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) return 0;
    db::KeepArea keep(w);
    w->set_order(1);
    // The search sees every record of the branch, whatever the register shows.
    const std::string filter = w->filter_text();
    if (!filter.empty()) w->set_filter("");
    const Value top = db::cmx_set_scope(*w, 0, Value());
    const Value bottom = db::cmx_set_scope(*w, 1, Value());
    long n = 0;
    if (w->seek(Value(suite::zaklad()), false, true))
        n = reference_number(db::field_text(*w, "odnosnik"));
    if (!top.is_nil()) db::cmx_set_scope(*w, 0, top);
    if (!bottom.is_nil()) db::cmx_set_scope(*w, 1, bottom);
    if (!filter.empty()) w->set_filter(filter);
    return n;
}

}  // namespace

long archived_reference() {
    long n = reference_number(memvar::text("sp_psi_odn"));
    const std::string file = platform::fs::map_path(
        suite::parameter_file(suite::przeds(), suite::zaklad()));
    for (const auto& [name, value] : platform::read_memvars(file))
        if (name == memvar::canonical("sp_psi_odn") && value.is_char())
            n = std::max(n, reference_number(value.str()));
    return n;
}

std::string psi_odn_new() {
    long n = std::max(last_reference("psi_nagl"), last_reference("psi_poz"));
    n = std::max(n, archived_reference());
    return platform::padl(std::to_string(n + 1), 6);
}

namespace {

// ---- Checking the file ----------------------------------------------------------------------

struct LineFault {
    size_t line = 0;
    std::string reason;
};

// A whole number of the file: digits with blanks around them (an empty field gives 0); a sign,
// a decimal point or comma, or anything else is none. Every number of an order file is whole:
// numbers of orders and distributors, quantities, prices in hundredths, VAT rates in percent.
std::optional<double> file_number(const std::string& f) {
    const std::string t = platform::alltrim(f);
    if (t.size() > 15) return std::nullopt;
    double n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The fields a line kind takes by position (-1: a kind without fields).
int fields_of(const std::string& kind) {
    static const std::pair<const char*, int> kinds[] = {
        {"#!", -1}, {"S1", -1}, {"S2", -1}, {"S0", -1}, {"H0", 9}, {"H1", 6}, {"H2", 6}, {"H3", 6},
        {"H4", 1},  {"H5", 1},  {"H6", 1},  {"H7", 1},  {"H8", 1}, {"H9", 2}, {"D0", 8}};
    for (const auto& [k, n] : kinds)
        if (kind == k) return n;
    return -2;
}

std::optional<std::string> check_number(const std::string& f, double max, const char* what) {
    const auto n = file_number(f);
    if (!n) return std::string("niepoprawna liczba w polu ") + what + ": \"" + f + "\"";
    if (*n > max) return std::string("liczba spoza zakresu w polu ") + what + ": " + f;
    return std::nullopt;
}

// A text that is part of a key (the order's kind, the product symbol) is taken whole.
std::optional<std::string> check_width(const std::string& f, size_t width, const char* what) {
    if (platform::rtrim(f).size() > width)
        return std::string("zbyt dl`ugi ") + what + ": \"" + f + "\"";
    for (char c : f)
        if (static_cast<unsigned char>(c) < 32)
            return std::string("niedozwolony znak w polu ") + what;
    return std::nullopt;
}

// A value of the file that a field of the register keeps whole (the EAN, the customer's number
// by which the customer is found again): one longer than the field is refused by name, never
// cut to another's.
std::optional<std::string> check_fits(const char* alias, const char* field, const std::string& f,
                                      const char* what) {
    const db::WorkArea* w = db::areas().find(alias);
    if (!w) return std::nullopt;
    const int width = db::field_width(*w, field);
    // Blanks before the value are kept with it in the field.
    if (db::text_fits(*w, field, f) && platform::rtrim(f).size() <= static_cast<size_t>(width))
        return std::nullopt;
    return std::string("zbyt dl`ugi ") + what + " (pole " + platform::upper_ascii(field) + ", " +
           std::to_string(width) + " znako`w): \"" + f + "\"";
}

// What is wrong with one line of an order (nullopt: nothing).
std::optional<std::string> check_line(const std::string& kind, const std::vector<std::string>& f,
                                      const Order* order) {
    const int need = fields_of(kind);
    if (need == -2) return "Nierozpoznany typ linii: (" + kind + ")!";
    if (kind == "#!" || kind == "S1" || kind == "S2") return std::nullopt;
    if (kind != "H0" && !order) return "linia " + kind + " przed nagl`o`wkiem zamo`wienia (H0)";
    if (need > 0 && static_cast<int>(f.size()) < need)
        return "za mal`o po`l w linii " + kind + " (" + std::to_string(f.size()) + " z " +
               std::to_string(need) + ")";
    if (kind == "H0") {
        if (platform::stod(platform::alltrim(f[0])).empty())
            return "niepoprawna data dostawy: " + f[0];
        if (auto e = check_width(f[1], 4, "rodzaj zamo`wienia")) return e;
        if (auto e = check_number(f[2], 9999999999.0, "numeru zamo`wienia")) return e;
        if (auto e = check_number(f[4], 9999999999.0, "numeru dystrybutora")) return e;
        if (auto e = check_fits("psi_nagl", "nr_mag", f[5], "numer magazynu")) return e;
    } else if (kind == "D0") {
        if (platform::alltrim(f[0]).empty()) return std::string("pusty symbol produktu");
        if (auto e = check_width(f[0], 8, "symbol produktu")) return e;
        if (auto e = check_fits("psi_poz", "ean", f[1], "kod EAN")) return e;
        if (auto e = check_number(f[4], 999999, "ilos`ci")) return e;
        if (auto e = check_number(f[5], 99999, "ceny")) return e;
        if (auto e = check_number(f[6], 99, "stawki VAT")) return e;
    } else if (kind == "H1" || kind == "H2" || kind == "H3") {
        if (auto e = check_fits("psi_kont", "numer", f[0], "numer klienta Pepsi")) return e;
    } else if (kind == "H7") {
        if (order->recipient < 0) return std::string("numer NIP przed odbiorca` zamo`wienia (H2)");
    }
    return std::nullopt;
}

// Whether a line closes an order (S0) or the file (S1, S2).
bool closing(const std::string& kind) { return kind == "S0" || kind == "S1" || kind == "S2"; }

// The orders of a file, each line checked; the first fault found, or none. Marker lines (#!)
// may stand anywhere. The last line other than a marker closes the last order or the file: a
// file that ends inside an order is one cut short, whose last order would be written without
// the lines that were lost.
std::optional<LineFault> parse_file(const std::string& path, std::vector<Order>& orders) {
    int state = -999;
    std::string buffer;
    size_t n = 0;
    std::string last_kind;  // of the last line other than a marker
    for (;;) {
        std::string line = fs::read_line(state, buffer, path);
        if (state < 0 && buffer.empty() && line.empty()) break;
        ++n;
        const std::string kind = line.substr(0, std::min<size_t>(2, line.size()));
        std::vector<std::string> f = daj_dane(line);
        Order* cur = orders.empty() ? nullptr : &orders.back();
        if (auto e = check_line(kind, f, cur)) return LineFault{n, *e};
        if (kind != "#!") last_kind = kind;
        if (kind == "H0") {
            orders.emplace_back();
            orders.back().first_line = n;
            cur = &orders.back();
        }
        if (cur && kind != "#!" && kind != "S1" && kind != "S2") {
            if (kind == "H2") cur->recipient = static_cast<int>(cur->lines.size());
            cur->lines.push_back(OrderLine{n, kind, std::move(f)});
        }
        if (state < 0 && buffer.empty()) break;
    }
    if (n == 0) return LineFault{1, "plik jest pusty"};
    if (!orders.empty() && !closing(last_kind))
        return LineFault{n, "plik urwany: ostatnie zamo`wienie nie ma linii zamykaja`cej (S0, S1)"};
    if (orders.empty()) return LineFault{n, "plik nie zawiera zamo`wien` (brak linii H0)"};
    return std::nullopt;
}

// Holds the lock of a whole table for a scope.
class TableLock {
  public:
    explicit TableLock(std::string_view alias) : w_(db::areas().find(alias)) {
        if (!w_) return;
        db::AreaGuard g(w_->number());
        held_ = db::_file_lock();
    }
    ~TableLock() {
        if (!held_) return;
        db::AreaGuard g(w_->number());
        db::_db_unlock(0);
    }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
    bool held() const { return held_; }

  private:
    db::WorkArea* w_;
    bool held_ = false;
};

}  // namespace

bool read_order_file(const std::string& file, const std::string& recorded) {
    std::vector<Order> orders;
    if (auto fault = parse_file(file, orders)) {
        tk::kom3(Value::array({Value("Bl`a`d w pliku zamo`wien` " + recorded + ", linia " +
                                     std::to_string(fault->line) + ":"),
                               Value(fault->reason), Value("Zamo`wienia z pliku nie zapisano.")}),
                 0, 0, 3);
        return false;
    }
    // What the writing tells (an order refused, a table another station holds) waits for the
    // operator once the register's tables are given back: declared before their locks, shown
    // after them.
    tk::MessagesAfterLocks told;
    TableLock nagl("psi_nagl");
    if (!nagl.held()) {
        tk::kom3(Value("Nie zablokowano bazy PSI_NAGL.dbf!"), 0, 0, 3);
        return false;
    }
    TableLock poz("psi_poz");
    if (!poz.held()) {
        tk::kom3(Value("Nie zablokowano bazy PSI_POZ.dbf!"), 0, 0, 3);
        return false;
    }
    TableLock kont("psi_kont");
    if (!kont.held()) {
        tk::kom3(Value("Nie zablokowano bazy PSI_KONT.dbf!"), 0, 0, 3);
        return false;
    }
    // An order this station was writing when it died is taken back first.
    recover_order_journal();
    for (const Order& o : orders)
        if (write_order(o, recorded) == OrderResult::kStop) return false;
    return true;
}

bool psi_kop_zam() {
    std::string folder = platform::alltrim(memvar::text("sp_psi_ka1"));
    if (!folder.empty() && folder.back() != '\\') folder += "\\";
    const Value chosen = tk::browse_directory(
        folder + platform::alltrim(memvar::text("sp_psi_in1")) + "*.*", "Wybierz plik");
    if (!chosen.is_array() || chosen.arr().empty()) {
        tk::kom3(Value("Nie wybrano pliku zamo`wien` Pepsi!"), 0, 0, 3);
        return false;
    }
    const std::string name = chosen.at(1).as_str();
    const std::string recorded = chosen.arr().size() > 1 ? chosen.at(2).as_str() : name;
    // The chosen name stays inside the orders folder.
    std::string why;
    const auto path = fs::safe_join(fs::map_path(folder.empty() ? "." : folder), name, &why);
    if (!path) {
        tk::kom3(Value("Niepoprawna nazwa pliku zamo`wien`: " + name), 0, 0, 3);
        return false;
    }
    return read_order_file(*path, recorded);
}

}  // namespace exchange::pepsi
