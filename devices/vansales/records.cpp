// The record parsers of a van-sales device's document files: each takes one line, appends one
// record to SET_NAGL (headers) or SET_POZ (items) and fills it field by field from a layout of
// its kind. The first field that cannot be read fails the line: the parser says so in a message
// and answers false, and the reader withdraws the document. A number field whose text is no
// number fails the line too, so an amount the device wrote badly never becomes a zero.
#include <initializer_list>

#include "devices/vansales/vansales.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/field_fit.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace devices::vansales {
namespace {

// Column widths of the intermediate tables the values are cut to.
constexpr int kCustomerWidth = 6;
constexpr int kNumberWidth = 4;
constexpr int kPaymentWidth = 1;

enum class Role {
    type,          // "FA" an invoice, anything else a return (transaction files)
    customer,      // kontrahent right-aligned, skrkontr from KONTRAHE
    date,          // datas from YYMMDD (day: characters 5-6)
    month,         // data: the last day of the month YYMM
    number,        // numer
    due,           // termin from YYMMDD (day: the last two characters)
    payment,       // platnosc
    total,         // suma
    paid,          // wplata
    primary_nr,    // pierw_nr
    primary_date,  // pierw_data (as due)
    discount,      // rabat
    required,      // present and quoted, not stored
};

struct Field {
    int n;
    Role role;
    bool returns_only = false;  // read only on a return (transaction files)
};

Date date_from(const std::string& v, bool day_at_end) {
    const std::string day = day_at_end ? (v.size() >= 2 ? v.substr(v.size() - 2) : v)
                                       : (v.size() > 4 ? v.substr(4, 2) : std::string{});
    const std::string month = v.size() > 2 ? v.substr(2, 2) : std::string{};
    return ctod(day + "." + month + "." + v.substr(0, std::min<size_t>(2, v.size())));
}

Date month_end(const std::string& v) {
    const std::string month = v.size() > 2 ? v.substr(2, 2) : std::string{};
    return eom(ctod("01." + month + "." + v.substr(0, std::min<size_t>(2, v.size()))));
}

std::string& refusal_text() {
    static std::string text;
    return text;
}

// A value of the line refused: what was wrong kept for the line's message and the report.
bool refuse(const std::string& what) {
    if (refusal_text().empty()) refusal_text() = what;
    return false;
}

void failed_line_message(int nrlin) {
    const std::string line =
        "Bl`a`d odczytu danych w linii nr \"" + alltrim(str(nrlin, 10)) + "\" !";
    if (refusal_text().empty())
        tk::kom3(Value(line), 0, 0, 3);
    else
        tk::kom3(Value::array({Value(line), Value(refusal_text())}), 0, 0, 3);
}

// A code or number of the device holds printable characters only.
bool printable(const std::string& v, const char* what) {
    for (char c : v)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return refuse(std::string("Niedozwolony znak w polu: ") + what);
    return true;
}

// A text stored whole or refused: a value cut to its column would name another customer,
// document or goods item.
bool whole_text(const std::string& v, size_t width, const char* what) {
    if (!printable(v, what)) return false;
    if (alltrim(v).size() > width)
        return refuse(std::string("Zbyt dl`ugi ") + what + ": \"" + v + "\"");
    return true;
}

// A document number of the device: digits, whole in its column ("abc" or "-1" names no
// document). An empty one is left to `optional` (a primary number of a document that has none).
bool document_number(const std::string& v, const char* what, bool optional = false) {
    if (!whole_text(v, kNumberWidth, what)) return false;
    const std::string t = alltrim(v);
    if (t.empty() && optional) return true;
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos)
        return refuse(std::string("Niepoprawny ") + what + ": \"" + v + "\"");
    return true;
}

// A date of the line: an empty value stays an empty date; any other must be a date.
bool date_value(const std::string& v, const Date& d, const char* what) {
    if (d.empty() && !alltrim(v).empty())
        return refuse(std::string("Niepoprawna data w polu ") + what + ": \"" + v + "\"");
    return true;
}

// A number of the line put into its column, refused when the column cannot hold it.
bool put_number(db::WorkArea& w, const char* field, double x, const char* what) {
    if (!db::number_fits(w, field, x))
        return refuse(std::string("Wartos`c` spoza zakresu w polu ") + what + ": " +
                      db::said_number(x));
    db::put_field(w, field, Value(x));
    return true;
}

bool discount_value(double x) {
    if (x < 0 || x > 100) return refuse("Rabat spoza zakresu od 0 do 100: " + db::said_number(x));
    return true;
}

void status_row(const std::string& kind_word, const std::string& number) {
    tk::daj_wzorzec(Value(), Value(kind_word + " nr: " + number));
}

bool append_to(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) return false;
    db::areas().select_area(w->number());
    return db::_appe_blan();
}

// The header layouts: field number and what it fills.
const std::initializer_list<Field> kInvoiceHeader = {
    {1, Role::customer},    {2, Role::date},          {3, Role::month},    {4, Role::number},
    {5, Role::due},         {6, Role::payment},       {8, Role::total},    {13, Role::paid},
    {14, Role::primary_nr}, {15, Role::primary_date}, {16, Role::discount}};
const std::initializer_list<Field> kOrderHeader = {
    {1, Role::customer}, {2, Role::date},    {3, Role::month}, {4, Role::number},
    {5, Role::due},      {6, Role::payment}, {8, Role::total}, {13, Role::paid}};
const std::initializer_list<Field> kIssueHeader = {
    {1, Role::customer},    {2, Role::date},          {3, Role::month},     {4, Role::number},
    {5, Role::due},         {6, Role::payment},       {8, Role::total},     {13, Role::paid},
    {14, Role::primary_nr}, {15, Role::primary_date}, {16, Role::discount}, {17, Role::required}};
const std::initializer_list<Field> kTransactionHeader = {{1, Role::type},
                                                         {2, Role::customer},
                                                         {4, Role::date},
                                                         {5, Role::month},
                                                         {6, Role::due},
                                                         {7, Role::number},
                                                         {8, Role::payment},
                                                         {9, Role::total},
                                                         {11, Role::paid},
                                                         {12, Role::primary_nr, true},
                                                         {13, Role::primary_date, true},
                                                         {15, Role::discount}};

// One header line into the record just appended to SET_NAGL. is_return: set from the type field
// of a transaction line (false before it is read).
bool fill_header(std::string_view line, std::initializer_list<Field> layout,
                 const std::string& kind_word, bool& is_return) {
    db::WorkArea& w = *db::areas().find("set_nagl");
    for (const Field& f : layout) {
        if (f.returns_only && !is_return) continue;
        std::string v;
        if (!wytnij_dana(line, v, f.n)) return false;
        double number = 0;
        switch (f.role) {
            case Role::type:
                is_return = v != "FA";
                break;
            case Role::customer: {
                if (!whole_text(v, kCustomerWidth, "kod kontrahenta")) return false;
                // A quote would end the customer's code inside the keys and texts built on it.
                if (v.find_first_of("\"'") != std::string::npos)
                    return refuse("Niedozwolony znak w polu: kod kontrahenta");
                const std::string code = padl(alltrim(v), kCustomerWidth);
                db::put_field(w, "kontrahent", Value(code));
                std::string skrot;
                if (db::WorkArea* k = db::areas().find("kontrahe")) {
                    db::KeepArea keep(k, db::KeepArea::kOrderRecord);
                    k->set_order(1);
                    if (k->seek(Value(suite::przeds() + code)))
                        skrot = db::field_value(*k, "skrot").as_str();
                }
                db::put_field(w, "skrkontr", Value(skrot));
                break;
            }
            case Role::date: {
                const Date d = date_from(v, false);
                if (!date_value(v, d, "daty dokumentu")) return false;
                db::put_field(w, "datas", Value(d));
                break;
            }
            case Role::month: {
                const Date d = month_end(v);
                if (!date_value(v, d, "miesia`ca")) return false;
                db::put_field(w, "data", Value(d));
                break;
            }
            case Role::number:
                if (!document_number(v, "numer dokumentu")) return false;
                db::put_field(w, "numer", Value(v.substr(0, kNumberWidth)));
                // A transaction line's kind is the one its type field gave.
                status_row(
                    kind_word.empty() ? (is_return ? "Zwrot faktury" : "Faktura") : kind_word, v);
                break;
            case Role::due: {
                const Date d = date_from(v, true);
                if (!date_value(v, d, "terminu pl`atnos`ci")) return false;
                db::put_field(w, "termin", Value(d));
                break;
            }
            case Role::payment:
                if (!printable(v, "forma pl`atnos`ci")) return false;
                db::put_field(w, "platnosc", Value(v.substr(0, kPaymentWidth)));
                break;
            case Role::primary_nr:
                if (!document_number(v, "numer dokumentu pierwotnego", true)) return false;
                db::put_field(w, "pierw_nr", Value(v.substr(0, kNumberWidth)));
                break;
            case Role::primary_date: {
                const Date d = date_from(v, true);
                if (!date_value(v, d, "daty dokumentu pierwotnego")) return false;
                db::put_field(w, "pierw_data", Value(d));
                break;
            }
            case Role::total:
            case Role::paid:
            case Role::discount:
                if (!device_number(v, number)) return refuse("Niepoprawna liczba: \"" + v + "\"");
                if (f.role == Role::discount && !discount_value(number)) return false;
                // Only a return gives money back: a sale's total is never below zero.
                if (f.role == Role::total && number < 0 && !is_return)
                    return refuse("Ujemna suma dokumentu: " + db::said_number(number));
                if (!put_number(w,
                                f.role == Role::total  ? "suma"
                                : f.role == Role::paid ? "wplata"
                                                       : "rabat",
                                number,
                                f.role == Role::total  ? "suma"
                                : f.role == Role::paid ? "wpl`ata"
                                                       : "rabat"))
                    return false;
                break;
            case Role::required:
                break;
        }
    }
    return true;
}

// Stores the header's kind and symbol and its status, or says the line failed.
bool finish_header(bool whole, const std::string& cDok, int rodz, int nrlin) {
    db::WorkArea& w = *db::areas().find("set_nagl");
    if (!whole) {
        failed_line_message(nrlin);
        w.table().flush_record();
        return false;
    }
    db::put_field(w, "dokument", Value(cDok));
    db::put_field(w, "rodz_dok", Value(rodz));
    db::put_field(w, "status", Value(1));
    w.table().flush_record();
    return true;
}

std::string invoice_kind_word(int nRodzDok) {
    switch (nRodzDok) {
        case 1:
            return "Faktura";
        case 2:
            return "Rachunek uproszczony";
        case 3:
            return "Zwrot faktury";
        case 4:
            return "Zwrot rachunku";
        case 5:
            return text::_p("Wydanie zewne`trzne");
        case 10:
            return text::_p("Zamo`wienie");
        default:
            return {};
    }
}

// The goods code of an item line, converted from the device's letters; false when the
// conversion refused it (said in a message).
bool store_goods_code(db::WorkArea& w, const std::string& v) {
    if (!printable(v, "kod towaru")) return false;
    Value code(v);
    if (!changemaz(code, Value(true))) {
        tk::kom3(Value("Bl`a`d przy konwersji nazwy towaru !"), 0, 0, 3);
        return false;
    }
    if (!db::text_fits(w, "kod", code.as_str()))
        return refuse("Zbyt dl`ugi kod towaru: \"" + v + "\"");
    db::put_field(w, "kod", code);
    return true;
}

// What a line's quantity may be: above 0 (a sale), not 0 (a return, which the device writes
// with its sign), anything (a return's quantity worked out of two fields).
enum class Quantity { sold, returned, any };

// An item's quantity, price or discount checked and put.
bool store_item_number(db::WorkArea& w, const char* field, double x, Quantity q = Quantity::any) {
    if (std::string_view(field) == "ile" && q == Quantity::sold && !(x > 0))
        return refuse("Ilos`c` musi byc` wie`ksza od zera: " + db::said_number(x));
    if (std::string_view(field) == "ile" && q == Quantity::returned && x == 0)
        return refuse("Ilos`c` zwrotu nie mox`e byc` zerem");
    if (std::string_view(field) == "cena" && x < 0)
        return refuse("Ujemna cena: " + db::said_number(x));
    if (std::string_view(field) == "rabat" && !discount_value(x)) return false;
    return put_number(w, field, x,
                      std::string_view(field) == "ile"    ? "ilos`c`"
                      : std::string_view(field) == "cena" ? "cena"
                                                          : "rabat");
}

}  // namespace

std::string line_refusal() {
    return refusal_text();
}
bool put_device_goods_code(db::WorkArea& w, const std::string& v) {
    return store_goods_code(w, v);
}
bool put_device_number(db::WorkArea& w, const char* field, double x, const char* what) {
    return put_number(w, field, x, what);
}
void clear_line_refusal() {
    refusal_text().clear();
}

bool add2nagl(std::string_view cLinia, int nRodzDok, std::string_view cDok, int nrlin) {
    clear_line_refusal();
    if (!append_to("set_nagl")) return false;
    // The returns of invoices and bills give money back.
    bool is_return = nRodzDok == 3 || nRodzDok == 4;
    const bool whole = fill_header(cLinia, kInvoiceHeader, invoice_kind_word(nRodzDok), is_return);
    return finish_header(whole, std::string(cDok), nRodzDok, nrlin);
}

bool add2nagl2(std::string_view cLinia, int nRodzDok, std::string_view cDok, int nrlin) {
    clear_line_refusal();
    if (!append_to("set_nagl")) return false;
    bool is_return = false;
    const bool whole = fill_header(cLinia, nRodzDok == 10 ? kOrderHeader : kIssueHeader,
                                   invoice_kind_word(nRodzDok), is_return);
    return finish_header(whole, std::string(cDok), nRodzDok, nrlin);
}

bool add2nagl1(std::string_view cLinia, std::string_view cDok, std::string_view cDokKor,
               int nrlin) {
    clear_line_refusal();
    if (!append_to("set_nagl")) return false;
    bool is_return = false;
    // No kind word: it follows the type field, read before the number.
    const bool whole = fill_header(cLinia, kTransactionHeader, "", is_return);
    return finish_header(whole, std::string(is_return ? cDokKor : cDok), is_return ? 3 : 1, nrlin);
}

bool add2poz(std::string_view cLinia, int nRodzDok, std::string_view cDok, int nrlin) {
    clear_line_refusal();
    if (!append_to("set_poz")) return false;
    db::WorkArea& w = *db::areas().find("set_poz");
    const int last = nRodzDok == 10 ? 5 : 4;
    bool whole = true;
    for (int n = 1; n <= last && whole; ++n) {
        std::string v;
        double number = 0;
        if (!wytnij_dana(cLinia, v, n)) {
            whole = false;
            break;
        }
        switch (n) {
            case 1:
                whole = store_goods_code(w, v);
                break;
            case 4:
                if (!document_number(v, "numer dokumentu")) {
                    whole = false;
                    break;
                }
                db::put_field(w, "fa", Value(v.substr(0, kNumberWidth)));
                db::put_field(w, "dokument", Value(std::string(cDok)));
                status_row(invoice_kind_word(nRodzDok), v);
                break;
            default:
                if (!device_number(v, number)) {
                    whole = refuse("Niepoprawna liczba: \"" + v + "\"");
                    break;
                }
                whole = store_item_number(
                    w,
                    n == 2   ? "ile"
                    : n == 3 ? "cena"
                             : "rabat",
                    number, nRodzDok == 3 || nRodzDok == 4 ? Quantity::returned : Quantity::sold);
                break;
        }
    }
    w.table().flush_record();
    if (!whole) failed_line_message(nrlin);
    return whole;
}

bool add2poz1(std::string_view cLinia, std::string_view cDok, std::string_view cDokKor, int nrlin) {
    clear_line_refusal();
    if (!append_to("set_poz")) return false;
    db::WorkArea& w = *db::areas().find("set_poz");
    bool whole = true, is_return = false;
    double quantity = 0;
    for (int n = 1, last = 8; n <= last && whole; ++n) {
        std::string v;
        double number = 0;
        if (!wytnij_dana(cLinia, v, n)) {
            whole = false;
            break;
        }
        const bool numeric = n == 3 || n == 4 || n >= 6;
        if (numeric && !device_number(v, number)) {
            whole = refuse("Niepoprawna liczba: \"" + v + "\"");
            break;
        }
        switch (n) {
            case 1:
                is_return = v != "FA";
                last = is_return ? 7 : 8;
                break;
            case 2:
                whole = store_goods_code(w, v);
                break;
            case 3:
                quantity = number;
                whole =
                    store_item_number(w, "ile", number, is_return ? Quantity::any : Quantity::sold);
                break;
            case 4:
                if (!is_return) whole = store_item_number(w, "cena", number);
                break;
            case 5:
                if (!document_number(v, "numer dokumentu")) {
                    whole = false;
                    break;
                }
                db::put_field(w, "fa", Value(v.substr(0, kNumberWidth)));
                db::put_field(w, "dokument", Value(std::string(is_return ? cDokKor : cDok)));
                status_row(is_return ? "Zwrot faktury" : "Faktura", v);
                break;
            case 6:
                if (is_return) whole = store_item_number(w, "ile", number - quantity);
                break;
            case 7:
                if (is_return) whole = store_item_number(w, "cena", number);
                break;
            case 8:
                whole = store_item_number(w, "rabat", number);
                break;
            default:
                break;
        }
    }
    w.table().flush_record();
    if (!whole) failed_line_message(nrlin);
    return whole;
}

namespace {

int num_arg(const expr::Args& a, size_t i) {
    return static_cast<int>(a[i].as_num());
}
const expr::Registrar reg_add2nagl("ADD2NAGL", [](expr::Args& a) {
    return Value(add2nagl(a[0].as_str(), num_arg(a, 1), a[2].as_str(), num_arg(a, 3)));
});
const expr::Registrar reg_add2poz("ADD2POZ", [](expr::Args& a) {
    return Value(add2poz(a[0].as_str(), num_arg(a, 1), a[2].as_str(), num_arg(a, 3)));
});
const expr::Registrar reg_add2nagl1("ADD2NAGL1", [](expr::Args& a) {
    return Value(add2nagl1(a[0].as_str(), a[1].as_str(), a[2].as_str(), num_arg(a, 3)));
});
const expr::Registrar reg_add2poz1("ADD2POZ1", [](expr::Args& a) {
    return Value(add2poz1(a[0].as_str(), a[1].as_str(), a[2].as_str(), num_arg(a, 3)));
});
const expr::Registrar reg_add2nagl2("ADD2NAGL2", [](expr::Args& a) {
    return Value(add2nagl2(a[0].as_str(), num_arg(a, 1), a[2].as_str(), num_arg(a, 3)));
});

}  // namespace

}  // namespace devices::vansales
