// The scale of a workstation: its program is run through the device layer and leaves the
// reading in a result file below "FISK", which is parsed here; the weight is converted into
// the goods unit when the settings ask for it and put into the quantity being edited.
//
// Each process reads its own result file, so stations sharing "FISK" never read each other's
// reading; the file is deleted once read. With the test marker "DEBUGWIN" no scale program
// runs and the shared "WAGA.AXS" is read and kept. The last scale error lives for the run and
// is what the device report shows for a failed reading.
#include <ctime>
#include <string>

#include "fiscal/fiscal.h"
#include "fiscal/scale.h"
#include "goods/units/units_of_measure.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/devices/scale.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/schema.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace devices {
namespace {

constexpr int kScaleError = 1003;
constexpr size_t kReadingBytes = 100;
const char* const kMarker = "#Odczyt z wagi#";
const char* const kFolder = "FISK";
const char* const kTestReading = "WAGA.AXS";
// Held with their Polish letters in code page 852.
const char* const kCloseFailed =
    "B\x88\xa5"
    "d zamkni\xa9"
    "cia pliku pomocniczego z danymi z wagi!";
const char* const kBadFormat =
    "B\x88\xa9"
    "dny format danych";

struct LastError {
    double code = 0;
    std::string group, detail;
} last_error;

// The device library's text of a file error.
std::string doserropis(const std::string& name, int err) {
    switch (err) {
        case 2:
            return "Nie znaleziono pliku " + name;
        case 5:
            return "Brak doste`pu do pliku " + name;
        default:
            return "Bl`a`d pliku " + name + " nr " + std::to_string(err);
    }
}

std::string clock_text() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    return buf;
}

std::string without_line_ends(std::string s) {
    return strtran(s, "\r\n", "");
}

// AXERRWPR(nKod, cBlad, cOpis): the parts given replace the last error's.
bool axerrwpr(const Value& kod, const Value& blad, const Value& opis) {
    if (kod.is_num()) last_error.code = kod.num();
    if (blad.is_char()) last_error.group = without_line_ends(blad.str());
    if (opis.is_char()) last_error.detail = without_line_ends(opis.str());
    return true;
}

// The device library's description of a scale error code.
std::string wderropis(int code) {
    return code == kScaleError ? "Bl`a`d odczytu danych z wagi" : "Bl`a`d urza`dzenia";
}

// AXERRZAPIS(nKodErr, cSzczegoly): records the error and appends it to the scale's error file.
bool axerrzapis(int code, const std::string& detail) {
    axerrwpr(Value(static_cast<double>(code)), Value(wderropis(code)), Value(detail));
    const std::string line = dtoc(today()) + " " + clock_text() + " " + std::to_string(code) + " " +
                             wderropis(code) + " " + detail + "\r\n";
    const std::string path = std::string(kFolder) + "/ERR3_1.TXT";
    const int h = fs::file(path) ? fs::fopen(path, fs::FO_READWRITE) : fs::fcreate(path);
    if (h < 0) return false;
    fs::fseek(h, 0, 2);
    const bool ok = fs::fwrite(h, line) == static_cast<long>(line.size());
    fs::fclose(h);
    return ok;
}

bool test_mode() {
    return fs::file("DEBUGWIN");
}

std::string result_name() {
    const std::string process = fs::nazwa_procesu();
    return (process.size() > 2 ? process.substr(2) : std::string()) + "c.axs";
}

void read_failed() {
    tk::kom3(Value("Bl`a`d odczytu pliku z informacja` z wagi!."), 0, 0, 3);
}

// The largest weight a scale reports, in its unit.
constexpr double kHeaviest = 99999.999;

// A weight as the scale writes it: digits with at most one decimal point; nothing else (no
// sign, exponent, hexadecimal, infinity or NaN).
bool plain_weight(const std::string& t, double& out) {
    return (t.empty() || t[0] != '-') && parse_plain_decimal(t, out);
}

// The width of a unit's name in the unit register (JM's nazwa).
size_t unit_name_width() {
    const suite::TableSchema* jm = suite::find_schema("JM");
    const suite::FieldDef* f = jm ? jm->field("nazwa") : nullptr;
    if (!f) throw RuntimeError("GETWAGA", "the layout of JM has no field nazwa");
    return static_cast<size_t>(f->len);
}

// The reading's weight and unit, found by the file's structure: the marker, its line end (CR LF,
// LF or CR), then "weight","unit". False on a format error or a weight that is no plain
// decimal of the scale's range (recorded; `why` then says which); the weight stays 0.
bool parse_reading(std::string data, const std::string& name, double& ciezar, std::string& jm,
                   std::string& why) {
    if (data.size() < kReadingBytes) data += std::string(kReadingBytes - data.size(), ' ');
    auto bad = [&](const std::string& what) {
        why = what;
        axerrzapis(kScaleError, name + " - " + kBadFormat + (what.empty() ? "" : ": " + what));
        return false;
    };
    const size_t marker = std::string(kMarker).size();
    if (data.compare(0, marker, kMarker) != 0) return bad("");
    size_t at = marker;
    if (data.compare(at, 2, "\r\n") == 0)
        at += 2;
    else if (data[at] == '\n' || data[at] == '\r')
        ++at;
    if (data[at] != '"') return bad("");
    const std::string rest = data.substr(at + 1);
    const size_t q1 = rest.find('"');
    if (q1 == std::string::npos) return bad("");
    const std::string weight = alltrim(rest.substr(0, q1));
    double w = 0;
    if (!weight.empty()) {
        if (!plain_weight(weight, w)) return bad("cie`x`ar \"" + weight + "\" nie jest liczba`");
        if (w > kHeaviest) return bad("cie`x`ar " + weight + " spoza zakresu wagi");
    }
    const size_t unit_at = q1 + 3;
    if (unit_at > rest.size() || rest.compare(q1, 3, "\",\"") != 0) return bad("");
    const size_t q2 = rest.find('"', unit_at);
    if (q2 == std::string::npos) return bad("");
    const std::string unit = alltrim(rest.substr(unit_at, q2 - unit_at));
    // The unit is sought by name in the unit register: a control byte or a name longer than
    // the register's holds is no unit.
    for (char c : unit)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return bad("znak steruja`cy w jednostce miary");
    if (unit.size() > unit_name_width())
        return bad("jednostka miary \"" + unit + "\" dl`ux`sza nix` " +
                   std::to_string(unit_name_width()) + " znako`w");
    ciezar = w;
    if (!unit.empty()) jm = alltrim(unit);
    return true;
}

}  // namespace

int getwaga(double& ciezar, std::string& jm) {
    ciezar = 0;
    jm.clear();
    const bool testing = test_mode();
    std::string name = result_name();
    fs::makedir(kFolder);
    if (testing) {
        tk::kom3(Value::array({Value("Wersja testowa bez uruchomienia wagi AXIS"),
                               Value("Odczytanie cie`x`aru z wagi")}));
        name = kTestReading;
    } else {
        const Value com = memvar::value("sp_axiscom");
        const int port =
            com.is_num() && com.num() > 0 && com.num() < 4 ? static_cast<int>(com.num()) : 1;
        if (!platform::devices::run_scale(port, std::string(kFolder) + "/" + name)) {
            const platform::devices::ScaleProgram* program = platform::devices::scale_program();
            if (program && !program->failure().empty())
                tk::kom3(Value(program->failure()), 0, 0, 3);
            read_failed();
            return -2;
        }
    }
    const std::string path = std::string(kFolder) + "/" + name;
    const int h = fs::fopen(path, fs::FO_READ);
    if (h < 0) {
        axerrzapis(kScaleError, "Plik: " + name + ". " + doserropis(name, fs::ferror()));
        read_failed();
        return -2;
    }
    std::string data;
    fs::fseek(h, 0, 0);
    fs::fread(h, data, static_cast<long>(kReadingBytes));
    const int read_error = fs::ferror();
    bool keep = testing;
    if (!fs::fclose(h)) {
        tk::kom3(Value(kCloseFailed), 0, 0, 3);
        keep = true;
    } else if (!testing && read_error == 0) {
        fs::ferase(path);
    }
    if (read_error != 0) {
        axerrzapis(kScaleError, "Plik: " + name + ". " + doserropis(name, read_error));
        read_failed();
        return -2;
    }
    std::string why;
    const bool good = parse_reading(data, name, ciezar, jm, why);
    if (!keep && fs::file(path)) fs::ferase(path);
    if (!good) {
        if (why.empty())
            tk::kom3(Value("Bl`e`dny format pliku z informacja` z wagi!"), 0, 0, 3);
        else
            tk::kom3(Value::array({Value("Bl`e`dny format pliku z informacja` z wagi!"),
                                   Value("Bl`e`dny odczyt: " + why)}),
                     0, 0, 3);
        return -2;
    }
    return 0;
}

int azodova() {
    return static_cast<int>(last_error.code);
}

void axparmessa(int, std::string& group, std::string& detail) {
    group = text::_p(last_error.group);
    detail = text::_p(last_error.detail);
}

bool ciezarzwagi(Value& nCiezar, const std::string& cTowar, int nMag, double nCena) {
    nCiezar = Value(0.0);
    double weight = 0;
    std::string unit;
    const int r = getwaga(weight, unit);
    if (fiscal::_dfbladkom(r, true, true, Value(), "CIEZARZWAGI") != 0) return false;
    if (memvar::num("sp_axisjm") != 2) {
        nCiezar = Value(weight);
        return true;
    }
    db::WorkArea* s = db::areas().find("stan_mag");
    db::WorkArea* jm = db::areas().find("jm");
    const bool jm_opened = !jm && db::_open_set("JM", "S");
    if (jm_opened) jm = db::areas().find("jm");
    if (!s || !jm) {
        if (jm_opened) db::_close_set("JM");
        return false;
    }
    bool ok = false;
    {
        db::AreaGuard selected(db::areas().current_area());
        db::KeepArea keep_s(s, db::KeepArea::kAll);
        db::KeepArea keep_jm(jm, db::KeepArea::kOrderRecord);
        ok = [&] {
            // The scale's unit in the unit register.
            std::string scale_unit;
            for (;;) {
                jm->set_order(1);
                // The whole name, as the register holds it: "k" is no "kg".
                if (jm->seek(Value(" " + text::_pl(padr(unit, unit_name_width()))))) {
                    scale_unit = db::field_text(*jm, "jm");
                    break;
                }
                if (!tk::decyzja(true, Value("Chcesz wprowadzic` nowa` jednostke` miary?"), 0, 0,
                                 Value::array({Value("Odczyt z wagi wykonano w jednostkach: \"" +
                                                     alltrim(unit) + "\""),
                                               Value("Jednostki brak w bazie jednostek miar!")})))
                    return false;
                Value c, n;
                goods::jmbrowse(Value("edycja"), c, n);
            }
            // The goods card and its unit.
            const bool ceny = memvar::log("sp_ceny");
            const double price = ceny ? nCena : 0;
            std::string goods_unit;
            for (;;) {
                s->set_order(2);
                const std::string key =
                    text::_pl(suite::przeds() + suite::zaklad() + "11" + padr(cTowar, 13) +
                              str(price, 13, 2) + str(nMag, 3, 0));
                if (!s->seek(Value(key))) {
                    std::string msg = "Brak towaru: \"" + cTowar + "\" ";
                    if (ceny) msg += "o cenie \"" + alltrim(str(price, 13, 2)) + "\" ";
                    msg += "w mag. \"" + alltrim(str(nMag, 3, 0)) + "\"!";
                    tk::kom3(Value(msg), 0, 0, 4);
                    return false;
                }
                if (val(db::field_text(*s, "jm")) != 0) {
                    goods_unit = db::field_text(*s, "jm");
                    break;
                }
                if (!tk::decyzja(true, Value("Chcesz towarowi przypisac` jednostke` miary?"), 0, 0,
                                 Value::array({Value("Brak jednostki miary dla towaru")})))
                    return false;
                Value code(scale_unit);
                bool chosen = false;
                goods::slownik_jm(Value(suite::jm_nazwa(Value(scale_unit))), code, chosen);
                if (!chosen) {
                    if (memvar::num("p_query") > 2)
                        tk::kom3(Value("Towarowi nie zostal`a przypisana x`adna jednostka miary!"),
                                 0, 0, 3);
                    return false;
                }
                db::areas().select_area(s->number());
                if (!db::semaf_t(true)) return false;
                if (!db::_rec_lock()) {
                    db::semaf_f();
                    return false;
                }
                db::put_field(*s, "jm", Value(goods::unit_code_text(code)));
                db::_db_unlock(1);
                db::semaf_f();
                if (memvar::num("p_query") > 2)
                    tk::kom3(Value("Towarowi zostal`a przypisana jednostka miary!"), 0, 0, 3);
            }
            // The converter between the two units.
            while (!goods::sa_przeljm(Value(goods_unit), Value(scale_unit))) {
                if (!tk::decyzja(
                        true, Value("Chcesz wprowadzic` nowy przelicznik?"), 0, 0,
                        Value::array({Value("Odczyt z wagi wykonano w jednostkach: \"" +
                                            alltrim(unit) + "\"."),
                                      Value("Towar w bazie ma zdefiniowana` jednostke`: \"" +
                                            alltrim(suite::jm_nazwa(Value(goods_unit))) + "\"."),
                                      Value("Brak definicji przelicznika jednostek miary!")})))
                    return false;
                Value c, n;
                goods::jmbrowse(Value("edycja"), c, n);
            }
            // A converter says one base unit is mnoznik converted units, so a weight in the
            // scale's unit times the factor from the scale's unit to the goods' unit is the
            // quantity in the goods' unit.
            nCiezar = Value(goods::daj_przelicznik(Value(scale_unit), Value(goods_unit)) * weight);
            return true;
        }();
    }
    if (jm_opened) db::_close_set("JM");
    return ok;
}

double il_z_wagi(Value* nIlosc, const Value& cTowar, const Value& nMag, const Value& nCena) {
    const Value handler = term::setkey(17, Value());
    tk::GetPtr active = tk::getactive();
    const int cursor = term::setcursor();
    db::WorkArea* t = db::areas().find("tymczas");
    const std::string towar =
        cTowar.is_char() ? cTowar.str() : (t ? db::field_text(*t, "material") : std::string());
    const int mag =
        static_cast<int>(nMag.is_num() ? nMag.num() : (t ? db::field_num(*t, "magazyn") : 0));
    const double cena = nCena.is_num() ? nCena.num() : (t ? db::field_num(*t, "cena") : 0);
    Value quantity(0.0);
    const bool numeric = nIlosc && nIlosc->is_num();
    if (ciezarzwagi(quantity, towar, mag, cena)) {
        if (!numeric && active) {
            active->var_put(quantity);
            active->update_buffer();
        }
        if (nIlosc) *nIlosc = quantity;
    }
    term::setcursor(cursor);
    term::setkey(17, handler);
    return quantity.as_num();
}

namespace {

const expr::Registrar reg_ciezarzwagi("CIEZARZWAGI", [](expr::Args& a) {
    Value c;
    const bool ok = ciezarzwagi(c, a[1].as_str(), static_cast<int>(a[2].as_num()), a[3].as_num());
    if (a.by_ref(0)) a[0] = c;
    return Value(ok);
});
const expr::Registrar reg_il_z_wagi("IL_Z_WAGI", [](expr::Args& a) {
    Value q = a[0];
    const double r = il_z_wagi(a.by_ref(0) ? &q : nullptr, a[1], a[2], a[3]);
    if (a.by_ref(0)) a[0] = q;
    return Value(r);
});
const expr::Registrar reg_azodova("AZODOVA", [](expr::Args&) {
    return Value(static_cast<double>(azodova()));
});
const expr::Registrar reg_axparmessa("AXPARMESSA", [](expr::Args& a) {
    std::string g, d;
    axparmessa(0, g, d);
    if (a.by_ref(1)) a[1] = Value(g);
    if (a.by_ref(2)) a[2] = Value(d);
    return Value(0.0);
});

}  // namespace
}  // namespace devices
