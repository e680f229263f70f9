// The kind conversion of imported suite-XML documents, its screen and the import error log
// (see vxml_conversion.h).
#include "platform/suite/vxml_conversion.h"

#include <fstream>

#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/suite/settings.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::suite {

namespace {

// The column offsets below run up to 30, the mode; parse_conversion pads or cuts to this length
// first, so no read goes past the end.
constexpr size_t kEntry = 31;

// The program's standard kind of each type, the kind a converted document gets by default.
constexpr const char* kDefaultKinds[17] = {"Fa ", "Fk ", "Fk ", "Wz ", "Pa ", "Pk ",
                                           "Sn ", "Pw ", "Ww ", "   ", "Ok ", "Of ",
                                           "Zm ", "   ", "Pz ", "Ko ", "Zz "};

std::string pad(std::string_view s, size_t n) {
    std::string t(s.substr(0, std::min(n, s.size())));
    t.resize(n, ' ');
    return t;
}

// Pieces keep their blanks, because fields are found by column and trimming would shift them.
// Blank pieces are dropped, so "a;;b;" gives two entries and an empty setting none.
std::vector<std::string> entries(const std::string& setting) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from <= setting.size()) {
        const size_t bar = setting.find(';', from);
        const std::string e =
            setting.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        if (!alltrim(e).empty()) out.push_back(e);
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    return out;
}

bool is_type(const std::string& t) {
    for (const std::string& v : vxml_types())
        if (v == t) return true;
    return false;
}

}  // namespace

// The order is shared with kDefaultKinds, which konw2string reads by the same index, so a type
// added here needs a kind at the same place there. It is also the row order of the screen.
const std::vector<std::string>& vxml_types() {
    static const std::vector<std::string> t = {"FV", "KF", "ZF", "WZ", "PR", "ZP", "SN", "PW", "WW",
                                               "IN", "OK", "OF", "ZA", "ZW", "PZ", "KZ", "ZZ"};
    return t;
}

// Reads by column and rejects nothing: what does not fit falls back to no target, no warehouse or
// mode 0. Whether the types are known is left to the callers.
KindConversion parse_conversion(std::string_view entry) {
    const std::string e = pad(entry, kEntry);
    KindConversion c;
    c.source = e.substr(0, 2);
    c.target = alltrim(e.substr(3, 2)).size() == 2 ? e.substr(3, 2) : "";
    c.kind = e.substr(6, 3);
    c.supplier = e.substr(10, 7);
    c.approved = e.substr(18, 7) == "Dop=TAK";
    const std::string mag = alltrim(e.substr(26, 3));
    // Blanks or anything but digits give -1, which stays apart from warehouse 0: "  1" gives 1, "
    // 0" gives 0, "1 2" gives -1.
    bool digits = !mag.empty();
    for (char ch : mag) digits = digits && ch >= '0' && ch <= '9';
    c.warehouse = digits ? static_cast<int>(val(mag)) : -1;
    const char m = e[30];
    c.mode = m == '1' ? 1 : (m == '2' ? 2 : 0);
    return c;
}

// Writes what parse_conversion reads, so the offsets 0, 3, 6, 10, 18, 26 and 30 must change in
// both together. The standard entry for FV has FV at 0 and 3, "Fa " at 6, blanks from 9 to 29 and
// "0" at 30.
std::string conversion_text(const KindConversion& c) {
    std::string e = pad(c.source, 2) + " " + pad(c.target, 2) + " " + pad(c.kind, 3) + " " +
                    pad(c.supplier, 7) + " " + (c.approved ? "Dop=TAK" : "       ") + " " +
                    (c.warehouse >= 0 ? str(c.warehouse, 3) : "   ") + " " + std::to_string(c.mode);
    return e;
}

std::string konw2string() {
    std::string out;
    for (size_t i = 0; i < vxml_types().size(); ++i) {
        KindConversion c;
        c.source = c.target = vxml_types()[i];
        c.kind = kDefaultKinds[i];
        if (!out.empty()) out += ";";
        out += conversion_text(c);
    }
    return out;
}

// Takes the first entry of the type. The text handed back is rebuilt from the parsed fields, so a
// short or overlong entry comes out in full column form. err is written on failure only.
bool daj_konw_dok(const std::string& setting, const std::string& type, std::string& conv,
                  std::string& err) {
    conv.clear();
    for (const std::string& e : entries(setting)) {
        const KindConversion c = parse_conversion(e);
        if (c.source != type) continue;
        // An entry without a usable target ends the search: a later entry of the same type is not
        // tried, and the type is reported as having no conversion.
        if (c.target.empty() || !is_type(c.target)) break;
        conv = conversion_text(c);
        return true;
    }
    err = "Brak konwersji dla typu dokumentu: " + type;
    return false;
}

bool vxml_wymag(const std::string& conv, double& mag, double& mode) {
    // Five characters reach to the end of the target column. On false, mag and mode stay as the
    // caller set them.
    if (conv.size() < 5 || !is_type(conv.substr(0, 2))) return false;
    const KindConversion c = parse_conversion(conv);
    mag = c.warehouse;
    mode = c.mode;
    return true;
}

// ---- The screen ------------------------------------------------------------------------------

void vxml_par1() {
    Value& setting = memvar::declare_public("vxml_imkon");
    // The standard setting goes straight into the variable, so it stays there even when the screen
    // is left with Esc.
    if (!setting.is_char() || alltrim(setting.str()).empty()) setting = Value(konw2string());
    // One row per type: the entries the setting holds, the type itself (no conversion) else.
    std::vector<KindConversion> rows;
    // Rows follow vxml_types and not the setting, so a type without an entry can be filled in,
    // while entries of unknown types get no row and drop out on saving.
    for (const std::string& t : vxml_types()) {
        KindConversion c;
        c.source = t;
        c.kind = "   ";
        c.supplier = "       ";
        for (const std::string& e : entries(setting.str()))
            if (e.substr(0, 2) == t) c = parse_conversion(e);
        rows.push_back(c);
    }
    struct Row {
        Value target, kind, mag, mode;
    };
    std::vector<Row> edit;
    // A warehouse of -1 is shown as 0, and the mode one higher because the choice list counts from
    // 1: mode 2 is choice 3.
    for (const KindConversion& c : rows)
        edit.push_back({Value(pad(c.target, 2)), Value(pad(c.kind, 3)),
                        Value(static_cast<double>(c.warehouse < 0 ? 0 : c.warehouse)),
                        Value(static_cast<double>(c.mode + 1))});
    const Value colour = term::k_set_zestaw(Value(38));
    bool esc = false;
    {
        const int top = 1;
        tk::WindowGuard win(
            tk::_rozwin(-2, top, 8, top + 20, 71, " Parametry konwersji dokumento`w ", Value(38)));
        tk::StatlineGuard help(std::string("F2-Lista,") + tk::unichr(24) + tk::unichr(25) +
                               "-Wybo`r pozycji," + tk::unichr(27) + tk::unichr(26) +
                               "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        term::devpos(top + 1, 10);
        term::devout(text::_p("Typ  Na typ  Dokument  Magazyn  Magazyn linii"));
        const Value modes = Value::array(
            {Value(" wg ustawien`  "), Value(" wg pliku      "), Value(" domys`lny     ")});
        for (size_t i = 0; i < rows.size(); ++i) {
            term::devpos(top + 2 + static_cast<int>(i), 10);
            term::devout(rows[i].source);
        }
        int opcja = 1;
        const int fields = static_cast<int>(rows.size()) * 4;
        for (;;) {
            // Fields are numbered from 1 across the rows, four to a row: opcja 7 gives r = 1 and
            // field 2, the warehouse of KF.
            const size_t r = static_cast<size_t>((opcja - 1) / 4);
            const int row = top + 2 + static_cast<int>(r);
            switch ((opcja - 1) % 4) {
                case 0:
                    tk::read_par(row, 15, edit[r].target, Value("!!"));
                    break;
                case 1:
                    tk::read_par(row, 23, edit[r].kind, Value("XXX"));
                    break;
                case 2:
                    tk::read_par(row, 33, edit[r].mag, Value("999"));
                    break;
                default:
                    tk::wybor_op(row, 41, edit[r].mode, modes);
                    break;
            }
            if (tk::inc_opcje(opcja, fields, 3)) {
                esc = term::lastkey() == term::K_ESC;
                break;
            }
        }
    }
    // Must come before the Esc return, or leaving without saving would keep the screen's colours.
    term::k_set_zestaw(colour);
    if (esc) return;
    std::string out;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Starting from the loaded row carries supplier and approved through, for which the screen
        // has no fields.
        KindConversion c = rows[i];
        const std::string target = alltrim(edit[i].target.str());
        c.target = is_type(target) ? target : "";
        c.kind = pad(edit[i].kind.str(), 3);
        const int m = static_cast<int>(edit[i].mode.num()) - 1;
        c.mode = m < 0 || m > 2 ? 0 : m;
        // The warehouse typed is kept (0 with the settings' line mode: none of its own).
        const int mag = static_cast<int>(edit[i].mag.num());
        // With mode 0, a 0 in the field is stored as blanks and read back as -1; with mode 1 or 2
        // it is stored as "  0" and read back as warehouse 0.
        c.warehouse = c.mode == 0 && mag == 0 ? -1 : mag;
        if (!out.empty()) out += ";";
        out += conversion_text(c);
    }
    // Set before the file is written, so the variable holds the new setting even when saving fails
    // and the message appears.
    setting = Value(out);
    const std::string file = settings_file("VML", przeds(), zaklad());
    ensure_folder_of(file);
    if (!save_memvars(fs::map_path(file), "vxml_*"))
        tk::kom3(Value::array({Value("Nie zapisano ustawien` importu VORNA-XML"), Value(file)}), 0,
                 0, 3);
}

// ---- The error log ---------------------------------------------------------------------------

std::string eh_err_file() {
    return przeds_path() + "VXMLIMP.ERR";
}

bool eh_zap_err(int code, const std::string& text) {
    std::ofstream out(fs::map_path(eh_err_file()), std::ios::app | std::ios::binary);
    if (!out) return false;
    out << dtoc(today()) << ' ' << time_hhmmss() << ' ' << code << ' ' << text << "\r\n";
    // The stream buffers, so a write error such as a full disk may show only at the flush; the
    // state after it is the result.
    return static_cast<bool>(out.flush());
}

std::string eh_i_file() {
    const std::string name = alltrim(memvar::text("eh_i_file"));
    return fs::sprawdz_naz(name) ? name : "";
}

namespace {
std::string text_of(const Value& v) {
    return v.is_char() ? v.str() : std::string();
}
const expr::Registrar reg_konw2string("KONW2STRING",
                                      [](expr::Args&) { return Value(konw2string()); });
const expr::Registrar reg_daj_konw_dok("DAJ_KONW_DOK", [](expr::Args& a) {
    // err starts from the caller's text, because daj_konw_dok leaves it alone on success and a[3]
    // is written back either way.
    std::string conv, err = text_of(a[3]);
    const bool ok = daj_konw_dok(text_of(a[0]), text_of(a[1]), conv, err);
    a[2] = Value(conv);
    a[3] = Value(err);
    return Value(ok);
});
const expr::Registrar reg_vxml_wymag("VXML_WYMAG", [](expr::Args& a) {
    // These values reach the caller when the string is refused: no warehouse, and the setting's
    // own mode.
    double mag = -1, mode = 0;
    const bool ok = vxml_wymag(text_of(a[0]), mag, mode);
    a[1] = Value(mag);
    a[2] = Value(mode);
    return Value(ok);
});
const expr::Registrar reg_vxml_par1("VXML_PAR1", [](expr::Args&) {
    vxml_par1();
    return Value();
});
const expr::Registrar reg_eh_zap_err("EH_ZAP_ERR", [](expr::Args& a) {
    return Value(eh_zap_err(a[0].is_num() ? static_cast<int>(a[0].num()) : 0, text_of(a[1])));
});
const expr::Registrar reg_eh_i_file("EH_I_FILE", [](expr::Args&) { return Value(eh_i_file()); });
}  // namespace

}  // namespace platform::suite
