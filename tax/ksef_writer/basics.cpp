// The e-invoice writer's small routines: text conversion, the date form, tax numbers, the file
// name, the VAT-rate codes of the schema, the pass over the saved file, and the schema check
// in the program (the schema set lives in the data folder, read through an offline catalog).
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/fs/run.h"
#include "platform/suite/folders.h"
#include "platform/suite/ksef_schema.h"
#include "platform/term/keyboard.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"
#include "platform/xml/xml.h"
#include "tax/ksef_writer/ksef_writer.h"

using namespace platform;

namespace tax::ksef {

// Apostrophes become double quotes before the conversion, so a name ending in 2' reaches the file
// ending in 2". The driver's Writer::text converts its texts here; a value converted earlier, such
// as the reason from opakzmag, must go through Writer::raw or it would be converted twice.
std::string konwstd2utf(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c == '\'') c = '"';
    return text::std2utf8(s);
}

std::string konwutf2std(std::string_view utf8) {
    return text::utf82std(utf8);
}

// Rearranges the date text by position: "05.03.2026" gives "2026-03-05". A character value is
// taken to be in that day-first form already, as wartrans passes it, and a shorter one is filled
// with blanks to 10 so that the cuts below stay inside the text.
std::string d2ksfd(const Value& v) {
    std::string t = v.is_date() ? dtoc(v.date()) : v.as_str();
    // The program's date text: day, separator, month, separator, four-digit year.
    t.resize(std::max<size_t>(t.size(), 10), ' ');
    // An empty date yields blanks around the two hyphens, not an empty text, so a caller has to
    // test for emptiness first, as xml_fa_pocz does.
    if (v.is_date() && v.date().empty()) t = std::string(10, ' ');
    return t.substr(6, 4) + "-" + t.substr(3, 2) + "-" + t.substr(0, 2);
}

// "PL 123-456" gives "PL123456": the country letters stay, because split_tax_number compares them
// with the prefix and cuts them off itself.
std::string ksef_nip(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '-' && c != '/' && c != '\\') out += c;
    return out;
}

namespace {

// One file-name part: Polish letters lose their marks and whatever is not an ASCII letter or digit
// becomes a hyphen, so "FV 3/12/2026" gives "FV-3-12-2026". No underscore survives, which leaves
// that character to kf_plik as its separator.
std::string name_part(std::string_view s) {
    std::string t = text::_rt(alltrim(s), text::data_codepage(), text::kNoPolish);
    for (char& c : t) {
        const bool keep =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!keep) c = '-';
    }
    return t;
}

}  // namespace

// Joins identifier, branch, day, reference and number: "ABC", 5 March 2026, "FV 3/12", branch "01"
// and reference "000123" give "ABC_01_20260305_000123_FV-3-12.xml". The number stands last because
// the driver cuts a name too long for plik_ksef at its end, and the reference must survive that.
// An empty date leaves eight blanks.
std::string kf_plik(std::string_view short_name, const Value& date, std::string_view number,
                    std::string_view branch, std::string_view reference) {
    std::string day = date.is_date() && !date.date().empty() ? dtos(date.date()) : "        ";
    std::string name = name_part(short_name) + "_" + std::string(branch) + "_" + day + "_" +
                       alltrim(reference) + "_" + name_part(number);
    // One replacement only halves a run of hyphens ("----" to "--"), hence the repeat until no
    // pair is left.
    for (size_t p; (p = name.find("--")) != std::string::npos;) name = strtran(name, "--", "-");
    return name + ".xml";
}

// Reverse charge wins over the symbol. Symbol and rodz_ewid are compared whole, so they must come
// without padding: "E" with "WD" gives "0 WDT", with anything else "0 KR". An unknown symbol gives
// an empty text, for which xml_wiersze writes no P_12.
std::string daj_p12(std::string_view symbol, const Value& odwr_obc, std::string_view rodz_ewid,
                    double status_vat) {
    if (odwr_obc.is_log() && odwr_obc.log()) return "oo";
    const std::string s(symbol);
    if (s == "B") return "zw";
    if (s == "C") return "22";
    if (s == "D") return "7";
    if (s == "H") return "2";
    if (s == "I") return "4";
    if (s == "E") return rodz_ewid == "WD" ? "0 WDT" : "0 KR";
    if (s == "J") return "0 EX";
    if (s.size() == 1 && std::string_view("KPQ").find(s[0]) != std::string_view::npos)
        return status_vat == 4 ? "np I" : "np II";
    if (s == "M") return "3";
    if (s == "N") return "12";
    if (s == "O") return "5";
    if (s == "S") return "23";
    if (s == "T") return "8";
    if (s == "F") return "oo";
    return "";
}

// Looks the whole trimmed code up in the table below. Both "oo" and an unknown code return an
// empty text; only *odwr_obc tells them apart, true for "oo" and false otherwise.
std::string kf_vat_symb(std::string_view code, bool* odwr_obc) {
    if (odwr_obc) *odwr_obc = false;
    const std::string c = alltrim(code);
    if (c == "oo") {
        if (odwr_obc) *odwr_obc = true;
        return "";
    }
    static const std::pair<const char*, const char*> map[] = {
        {"zw", "B"}, {"22", "C"}, {"7", "D"}, {"0", "E"}, {"2", "H"},  {"4", "I"}, {"np", "K"},
        {"3", "M"},  {"12", "N"}, {"5", "O"}, {"6", "Q"}, {"23", "S"}, {"8", "T"}};
    for (const auto& [k, s] : map)
        if (c == k) return s;
    return "";
}

// Undoes one level of the doubled ampersand escaping that the driver switches on: "A&amp;amp;B" in
// the saved file becomes "A&amp;B". Run it once per saved file, since a second pass would leave a
// bare "&" and break the XML.
bool obsl_spec(const std::string& folder, const std::string& file_name) {
    const std::string path = folder + file_name;
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The same path is opened again below for truncation, so reading has to be finished here.
    in.close();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        // The scan moves past the five characters and never looks at its own output, so
        // "&amp;amp;" shrinks by one level, not two.
        if (s.compare(i, 5, "&amp;") == 0) {
            out += '&';
            i += 5;
        } else {
            out += s[i++];
        }
    }
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    o << out;
    return true;
}

namespace {

void kom(std::vector<std::string> lines, int seconds = 0) {
    Array a;
    for (std::string& l : lines) a.push_back(Value(std::move(l)));
    tk::kom3(Value::array(std::move(a)), 0, 0, seconds);
}

}  // namespace

// Returns true only when the schema was loaded and the file is valid. A schema that cannot be
// loaded counts as a refusal too, so the driver neither gives the draft its final name nor marks
// the header.
bool ksef_xsd_runlink(const std::string& xml_file) {
    const Value saved = tk::savestatline();
    tk::statline("Uruchamianie programu komunikacyjnego ...");
    const Value note = tk::kom4(Value("weryfikacja zgodnos`ci pliku XML ze schema` XSD..."));
    const std::string schema = suite::ksef_schema_file();
    xml::Validation v;
    if (fs::file(schema)) v = xml::validate_file(xml_file, schema, suite::ksef_schema_catalog());
    tk::zwin(note);
    bool ok = false;
    if (!v.schema_loaded) {
        // Keeps the end of a long path, the part that names the file: 80 characters become "..."
        // and the last 67, 70 in all.
        std::string shown = schema.size() > 70 ? "..." + schema.substr(schema.size() - 67) : schema;
        kom({"Tworzenie pliku XML.", "Brak schematu XSD e-faktury lub jego czes`ci:", shown,
             "Plik XML nie zostal` sprawdzony."},
            0);
    } else if (v.valid) {
        ok = true;
    } else {
        // The driver's draft "a.xml.123.tmp" gets its error list in "a.err.123.tmp" beside it. The
        // path has to contain ".xml" for the two names to differ.
        const std::string err_file = strtran(xml_file, ".xml", ".err");
        std::vector<std::string> lines;
        for (const std::string& e : v.errors) lines.push_back(text::utf82std(e));
        fs::array2file(err_file, lines);
        if (tk::decyzja(true, Value("Chcesz obejrzec` plik z opisem bl`e`do`w?"), 0, 0,
                        Value::array({Value("Wykryto bl`e`dy w pliku XML.")})))
            tk::mk_viewer(err_file, "Bl`e`dy pliku XML");
        // The list serves only the question above and is deleted whichever way it is answered.
        fs::e_filedelete(err_file);
    }
    tk::reststatline(saved);
    return ok;
}

namespace {

// The link error file: <folder>/logs/<program>.err, whatever the letter case of its name.
std::string link_error_file(const std::string& folder, const std::string& link) {
    const std::string logs = fs::find_in_folder(folder, "logs");
    if (logs.empty()) return folder + "/logs/" + link + ".err";
    const std::string found = fs::find_in_folder(logs, link + ".err");
    return found.empty() ? logs + "/" + link + ".err" : found;
}

}  // namespace

// True means that an error file exists; its presence alone is the signal, whatever it contains and
// whether or not the operator looks at it.
bool err_link(const std::string& folder, const std::string& link) {
    const std::string file = link_error_file(fs::map_path(folder), link);
    if (!fs::file(file)) return false;
    // Keys pressed while the outside program ran would otherwise answer the question below.
    term::clear_keyboard();
    if (tk::decyzja(true, Value("Czy chcesz przegla`dac` zbio`r z opisem bl`e`du ?"), 0, 0,
                    Value::array({Value("Wysta`pil` bl`a`d podczas dzial`ania programu "
                                        "komunikacyjnego !")})))
        tk::mk_viewer(file);
    return true;
}

// The first entry of params is the INI path and the rest are passed on as further arguments,
// trimmed. The result comes from the error file the program leaves, not from its exit code.
bool ksef_runlink(const std::string& folder, const std::string& link, Value& params) {
    const bool have =
        params.is_array() && !params.arr().empty() && !alltrim(params.arr()[0].as_str()).empty();
    if (!have) {
        kom({"Tworzenie pliku XML.", "Nie zdefiniowano pliku INI do tworzenia pliku XML!"}, 4);
        return false;
    }
    const std::string ini = alltrim(params.arr()[0].as_str());
    if (!fs::file(fs::map_path(ini))) {
        kom({"Tworzenie pliku XML.", "Brak pliku INI do tworzenia pliku XML:",
             ini.size() > 70 ? "..." + ini.substr(0, 67) : ini},
            5);
        return false;
    }
    const std::string native = fs::map_path(folder);
    // The program is started from its argument list, never through a command processor: the
    // INI path and the further parameters reach it as they are.
    std::string program = fs::find_in_folder(native, link + ".exe");
    if (program.empty()) program = fs::find_in_folder(native, link);
    // Nothing was found, so a plain path is built all the same and the failure shows up when the
    // program is started.
    if (program.empty()) program = native + "/" + link;
    std::vector<std::string> argv = {program, ini};
    // Only the caller's array gets the quoted path; argv was filled before this and holds it
    // without quotes.
    params.arr()[0] = Value("\"" + ini + "\"");
    for (size_t i = 1; i < params.arr().size(); ++i)
        argv.push_back(alltrim(params.arr()[i].as_str()));
    const Value saved = tk::savestatline();
    tk::statline("Uruchamianie programu komunikacyjnego ...");
    const Value note = tk::kom4(Value("tworzenie pliku KSeF..."));
    // Must come before the start: an error file left by an earlier run would make err_link report
    // this one as failed.
    fs::ferase(link_error_file(native, link));
    fs::RunOptions o;
    o.workdir = folder;
    std::string why;
    const int rc = fs::run_program(argv, o, &why);
    tk::zwin(note);
    if (rc == -1)
        kom({"Tworzenie pliku XML.",
             "Bl`a`d przy l`adowaniu programu komunikacyjnego " + link + ".exe !"},
            3);
    tk::reststatline(saved);
    return !err_link(folder, link);
}

namespace {

const expr::Registrar reg_konwstd2utf("KONWSTD2UTF", [](expr::Args& a) {
    return Value(konwstd2utf(a[0].as_str()));
});
const expr::Registrar reg_konwutf2std("KONWUTF2STD", [](expr::Args& a) {
    return Value(konwutf2std(a[0].as_str()));
});
const expr::Registrar reg_d2ksfd("D2KSFD", [](expr::Args& a) { return Value(d2ksfd(a[0])); });
const expr::Registrar reg_runlink("KSEF_RUNLINK", [](expr::Args& a) {
    Value none = Value::array();
    // A reference, so the quoted INI path that ksef_runlink stores lands in the argument itself.
    // Without an array the empty one stands in and the missing-INI message follows.
    Value& params = a.size() > 3 && a[3].is_array() ? a[3] : none;
    return Value(ksef_runlink(a[0].as_str(), alltrim(a[2].as_str()), params));
});
const expr::Registrar reg_err_link("ERR_LINK", [](expr::Args& a) {
    return Value(err_link(a[0].as_str(), alltrim(a[1].as_str())));
});
const expr::Registrar reg_xsd("KSEF_XSD_RUNLINK", [](expr::Args& a) {
    return Value(ksef_xsd_runlink(fs::map_path(a[0].as_str())));
});

}  // namespace
}  // namespace tax::ksef
