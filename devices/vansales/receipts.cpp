// The receipt report of a device of the second file-type set: one file of receipt lines and no
// header file, read into one intermediate document numbered after the last document of its kind
// in NAGLOWEK, whose total is the sum of its lines' discounted values. A line that cannot be
// read withdraws the whole report, as the document reader does.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "devices/vansales/file_reading.h"
#include "devices/vansales/vansales.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/field_fit.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/lowio.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::vansales {
namespace {

constexpr int kReceiptKind = 8;
constexpr int kBuffer = 80;
constexpr int kFields = 6;
constexpr int kNumberDigits = 4;
constexpr double kLastNumber = 9999;  // the most the four digits of the number hold

// The next number of the kind: after the highest own number its documents of the branch hold in
// NAGLOWEK, or after the kind's counter when that is higher; "" when the four digits are used up.
// The last header by printed number need not hold the highest number (a template with the month or
// year before the number sorts by those first), and a number given twice would let the report's
// posting replace another.
std::string next_number(const std::string& symbol) {
    double highest = 0;
    if (db::WorkArea* naglowek = db::areas().find("naglowek")) {
        db::KeepArea keep(naglowek, db::KeepArea::kOrderRecord);
        naglowek->set_order(4);
        const std::string prefix = suite::branch_key() + padr(symbol, 3);
        const auto of_kind = [&] {
            return db::field_text(*naglowek, "przeds") + db::field_text(*naglowek, "zaklad") +
                       db::field_text(*naglowek, "dokument") ==
                   prefix;
        };
        for (bool found = naglowek->seek(Value(prefix)); found && !naglowek->eof() && of_kind();
             naglowek->skip(1))
            highest = std::max(highest, val(db::field_text(*naglowek, "numer")));
    }
    if (db::WorkArea* dokument = db::areas().find("dokument")) {
        db::KeepArea keep(dokument, db::KeepArea::kOrderRecord);
        dokument->set_order(1);
        if (dokument->seek(Value(suite::branch_key() + padr(symbol, 3))))
            highest = std::max(highest, db::field_num(*dokument, "nr_dow_os"));
    }
    return highest + 1 > kLastNumber ? std::string() : strzero(highest + 1, kNumberDigits);
}

// A line's value: its quantity at its discounted price, the discounted price rounded to the
// cent first.
double line_value(double ile, double cena, double rabat) {
    return e_round(ile * e_round(cena - cena * rabat / 100, 2), 2);
}

// A number as the column of SET_POZ keeps it (rounded to the column's decimals).
double as_kept(const db::WorkArea& poz, const char* field, double x) {
    const int i = poz.field_index(field);
    return i < 0 ? x : e_round(x, poz.table().fields()[static_cast<size_t>(i)].decimals);
}

// The total the read of the file (open, at its start) will add up for the report, the file
// given back at its start; nothing when some line fails the way the read refuses it (the report
// is withdrawn then and no total is written).
std::optional<double> file_total(int handle, const db::WorkArea& poz) {
    double total = 0;
    bool whole = true;
    for (;;) {
        std::string line;
        const LineRead r = read_device_line(handle, line, kBuffer, kFields);
        if (r == LineRead::end) break;
        if (r != LineRead::line) {
            whole = false;
            break;
        }
        double got[3] = {0, 0, 0};
        std::string v;
        whole = wytnij_dana(line, v, 1);
        for (int i = 0; i < 3 && whole; ++i) {
            const int n = i == 0 ? 2 : i == 1 ? 3 : 6;
            const char* field = i == 0 ? "ile" : i == 1 ? "cena" : "rabat";
            whole = wytnij_dana(line, v, n) && device_number(v, got[i]) &&
                    db::number_fits(poz, field, got[i]);
            if (whole) got[i] = as_kept(poz, field, got[i]);
        }
        if (!whole) break;
        total += line_value(got[0], got[1], got[2]);
    }
    fs::fseek(handle, 0, 0);
    if (!whole) return std::nullopt;
    return total;
}

}  // namespace

bool add2naglpr(const std::string& cDok, std::string& cNumer, Date& ddatadok, double& nSuma) {
    ddatadok = today();
    db::WorkArea* w = db::areas().find("set_nagl");
    if (!w) return false;
    // Past 9999 the number would not fit its four places, and every later report would get
    // the same cut one: no header is made.
    cNumer = next_number(cDok);
    if (cNumer.empty()) {
        tk::kom3(Value("Wykorzystano limit numeracji dla dokumentu: \"" + cDok + "\" !"), 0, 0, 3);
        return false;
    }
    db::areas().select_area(w->number());
    if (!db::_appe_blan()) return false;
    tk::daj_wzorzec(Value(), Value(text::_p("Raport paragono`w") + " nr: " + cNumer));
    const std::string customer = padl("0", 6);
    std::string skrot;
    if (db::WorkArea* k = db::areas().find("kontrahe")) {
        db::KeepArea keep(k, db::KeepArea::kOrderRecord);
        k->set_order(1);
        if (k->seek(Value(suite::przeds() + customer)))
            skrot = db::field_value(*k, "skrot").as_str();
    }
    db::put_field(*w, "kontrahent", Value(customer));
    db::put_field(*w, "skrkontr", Value(skrot));
    for (const char* f : {"datas", "data", "termin"}) db::put_field(*w, f, Value(ddatadok));
    db::put_field(*w, "numer", Value(cNumer));
    db::put_field(*w, "platnosc", Value("G"));
    db::put_field(*w, "dokument", Value(cDok));
    db::put_field(*w, "rodz_dok", Value(kReceiptKind));
    w->table().flush_record();
    nSuma = 0;
    return true;
}

bool add2pozpr(std::string_view cLinia, const std::string& cDok, double& nSuma, int nrlin,
               const std::string& cNrDok) {
    db::WorkArea* w = db::areas().find("set_poz");
    if (!w) return false;
    db::areas().select_area(w->number());
    if (!db::_appe_blan()) return false;
    clear_line_refusal();
    bool whole = true;
    double ile = 0, cena = 0, rabat = 0;
    for (int n : {1, 2, 3, 6}) {
        std::string v;
        if (!wytnij_dana(cLinia, v, n)) {
            whole = false;
            break;
        }
        if (n == 1) {
            tk::daj_wzorzec(Value(),
                            Value("Paragon nr: " + cNrDok + " linia: " + alltrim(str(nrlin, 10))));
            // A code cut to its column would name another goods item.
            if (!put_device_goods_code(*w, v)) {
                whole = false;
                continue;
            }
            db::put_field(*w, "fa", Value(cNrDok));
            db::put_field(*w, "dokument", Value(cDok));
            continue;
        }
        double number = 0;
        if (!device_number(v, number)) {
            whole = false;
            break;
        }
        const char* field = n == 2 ? "ile" : n == 3 ? "cena" : "rabat";
        // A value its column cannot hold fails the line, never the read.
        if (!put_device_number(*w, field, number, n == 2 ? "ilos`c`" : field)) {
            whole = false;
            break;
        }
        // The line counts at the value its column holds, so the total is what the lines say.
        (n == 2 ? ile : n == 3 ? cena : rabat) = db::field_value(*w, field).as_num();
    }
    w->table().flush_record();
    nSuma += line_value(ile, cena, rabat);
    if (!whole) {
        const Value line("Bl`a`d odczytu danych w linii nr \"" + alltrim(str(nrlin, 10)) + "\" !");
        tk::kom3(line_refusal().empty() ? line : Value::array({line, Value(line_refusal())}), 0, 0,
                 3);
    }
    return whole;
}

bool set_p2b(int nErrHandle) {
    reading::Report report{nErrHandle};
    const std::string kind_name = text::_p("paragono`w");
    reading::Start start;
    if (!reading::begin(report, kind_name, {".pae"}, start)) return report.ok;
    db::WorkArea* nagl = start.nagl;
    db::WorkArea* poz = start.poz;
    const std::string& path = start.paths[0];
    const std::string symbol =
        reading::kind_symbol(report, kReceiptKind, "Bl`a`d odczytu symbolu dokumentu", kind_name);
    if (symbol.empty()) return report.ok;
    reading::FileBack file;
    if (!reading::open_file(report, path, file)) return report.ok;
    // A total the report's header cannot hold refuses the file before anything of it is
    // written; the run goes on with what follows.
    if (const std::optional<double> sum = file_total(file.handle, *poz);
        sum && (!db::number_fits(*nagl, "suma", *sum) || !db::number_fits(*nagl, "wplata", *sum))) {
        const std::string said = "Suma raportu paragono`w " + db::said_number(*sum) +
                                 " nie mies`ci sie` w polu sumy dokumentu";
        const std::string name = start.uzytkownik + ".pae";
        tk::kom3(Value::array({Value(said + " !"),
                               Value("Plik " + name + " nie zostal` skopiowany:"), Value(path)}),
                 0, 0, 3);
        if (!report(text::_p(said))) return false;
        if (!report(text::_p("Plik " + name + " nie zostal` skopiowany."))) return false;
        return report(text::_p("Zamknie`cie pliku: ") + path);
    }
    {
        tk::WindowGuard note(
            tk::kom4(Value("kopiowanie pozycji " + kind_name + text::_p(" do bazy pos`redniej"))));
        if (!report("Kopiowanie pliku: " + path + text::_p(" do bazy pos`redniej"))) return false;
        std::string number;
        Date date;
        double total = 0;
        if (!add2naglpr(symbol, number, date, total)) {
            // The read stops here: the report is closed, as after a line not written.
            if (report(text::_p("Bl`a`d zapisu nagl`o`wka raportu paragono`w")))
                fs::fclose(nErrHandle);
            return false;
        }
        const uint32_t header = nagl->recno();
        const std::string key = padr(symbol, 3) + padr(number, 4);
        bool withdrawn = false;
        for (int counter = 1;; ++counter) {
            std::string line;
            clear_line_refusal();
            const LineRead r = read_device_line(file.handle, line, kBuffer, kFields);
            if (r == LineRead::end) break;
            bool failed = r != LineRead::line;
            if (!failed) {
                // After a withdrawal nothing more is kept, but each line is still checked as a
                // stored one would be.
                const uint32_t before = poz->table().known_record_count();
                double ignored = 0;
                failed = !add2pozpr(line, symbol, withdrawn ? ignored : total, counter, number);
                if (failed || withdrawn) reading::delete_appended(*poz, before);
            }
            if (failed) {
                if (!withdrawn) {
                    // The report's items and its header go together.
                    poz->set_order(1);
                    reading::delete_items(*poz, key);
                    nagl->go_to(header);
                    nagl->delete_record();
                    nagl->table().flush_record();
                    withdrawn = true;
                }
                if (!line_refusal().empty() && !report(text::_p(line_refusal()))) return false;
                if (!reading::report_not_copied(report, counter, symbol, number)) return false;
                if (r == LineRead::cut) break;
            }
        }
        if (!withdrawn) {
            nagl->go_to(header);
            db::put_field(*nagl, "suma", Value(total));
            db::put_field(*nagl, "wplata", Value(total));
            db::put_field(*nagl, "status", Value(1));
            nagl->table().flush_record();
        }
    }
    return report(text::_p("Zamknie`cie pliku: ") + path);
}

namespace {
const expr::Registrar reg_set_p2b("SET_P2B", [](expr::Args& a) {
    return Value(set_p2b(static_cast<int>(a[0].as_num())));
});
}  // namespace

}  // namespace devices::vansales
