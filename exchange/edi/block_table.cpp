// The store of one exported document and its file: the block table BAZA_XML (or the XML tree
// for the later EDI versions), the output file's name with the replace question, the run
// report's rows, the end of an export, and the writer that turns the block table into the
// partner's file through a definition file of the xml folder.
//
// Invariants: after every failure of ZROB_BAZE the work area current at the call is current
// again and no file of the table is left; USUN_BAZE erases both files of the table; a file is
// written whole under a temporary name and renamed, never half-written under its own name.
//
// The definition file of a block-table format (see app/xml/dokpcm.txt) is a template:
//   kind text|xml   xml escapes the characters XML reserves in every value and writes it in
//                   UTF-8 (from the data's code page); text writes the values as held
//   template        every line after it is the file's text, each line ended by CR LF;
//                   {id} is the value of that record, {#} the number of the block's occurrence;
//                   "@block name" ... "@end" repeat their lines once per occurrence of the block;
//                   a line beginning with "?" is written (without the "?") only when every
//                   record it names is there.
#include <algorithm>
#include <map>
#include <vector>

#include "exchange/edi/edi_export.h"
#include "exchange/export_fields.h"
#include "exchange/run_tables.h"
#include "exchange/varico/varico.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/schema.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/xml_tree.h"

using namespace platform;

namespace exchange {

using export_fields::kom;

namespace {

constexpr const char* kAlias = "baza_xml";
constexpr const char* kAllowed = "abcdefghijklmnopqrstuvwxyz0123456789-$@#!&";

bool is_varico(int fmt) {
    return fmt == 3 || fmt == 4 || fmt == 5;
}

// The folder setting of a format.
std::string folder_of(int fmt) {
    if (fmt == 2) return memvar::text("pcm_fcat");
    if (is_varico(fmt)) return memvar::text("var_fcat");
    return memvar::text("xml_fcat");
}

// BAZA_XML as we keep it: the layout of the data dictionary with the value column widened (and
// the length column with it), so that a long value is not cut on its way to the file.
const suite::TableSchema& block_schema() {
    static const suite::TableSchema schema = [] {
        suite::TableSchema s = *suite::find_schema("BAZA_XML");
        for (suite::FieldDef& f : s.fields) {
            if (f.name == "WARTOSC") f.len = kBlockValueWidth;
            if (f.name == "DLUGOSC") f.len = 3;
        }
        s.tags = {{"jeden", "baza_xml->id", "! DELETED ()"}};
        return s;
    }();
    return schema;
}

bool logical_true(const Value& v) {
    return v.is_log() && v.log();
}

}  // namespace

// An amount of the files, which have no widths of their own: whole however many digits it has
// (13 places would write a total past 9 999 999 999.99 as stars).
std::string amount_text(double v) {
    return alltrim(str(v, 24, 2));
}
std::string whole_text(double v) {
    return alltrim(str(v, 20, 0));
}
std::string iso_date(Date d) {
    if (d.empty()) return "";
    const std::string s = dtos(d);
    return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
}

std::string postal_code(const std::string& kod) {
    const std::string k = alltrim(kod);
    if (k.size() == 5 && k.find_first_not_of("0123456789") == std::string::npos)
        return k.substr(0, 2) + "-" + k.substr(2);
    return k;
}

namespace {
// The bases the current run's documents were given, each with its document's reference.
std::map<std::string, std::string>& run_bases() {
    static std::map<std::string, std::string> bases;
    return bases;
}
}  // namespace

// ---- ZROB_BAZE -------------------------------------------------------------------------------

bool zrob_baze(const std::string& naz_baza, int fmt, std::string& opisbledu) {
    const int selected = db::areas().current_area();
    run_bases().clear();
    if (!fs::sprawdz_kat(fs::map_path(folder_of(fmt == 2 ? 2 : 1)))) {
        opisbledu = "Niepoprawny katalog do zapisu pliko`w";
        return false;
    }
    if (fmt == 6 || fmt == 7) {
        if (tk::ie_init(30)) return true;
        kom({fmt == 6 ? "Bl`a`d otwarcia bazy tymczasowej dla eksportu XML (od 09.2007)."
                      : "Bl`a`d otwarcia bazy tymczasowej dla eksportu XML (od 04.2011).",
             "Biex`a`ca operacja nie jest mox`liwa!"},
            5);
        return false;
    }
    (void)selected;
    return make_export_table(
        block_schema(), fs::map_path(naz_baza), kAlias,
        {"Bl`a`d otwarcia bazy tymczasowej BAZA_XML.", "Biex`a`ca operacja nie jest mox`liwa!"},
        {"Bl`a`d tworzenia indeksu bazy tymczasowej BAZA_XML.",
         "Biex`a`ca operacja nie jest mox`liwa!"});
}

// ---- ZROBREKXML ------------------------------------------------------------------------------

bool zrobrekxml(const std::string& id, const std::string& wartosc, int dlugosc,
                const std::string& id_bloku, const std::string& pozycja) {
    db::WorkArea* w = db::areas().find(kAlias);
    if (!w || static_cast<int>(wartosc.size()) > kBlockValueWidth) return false;
    db::AreaGuard sel(w->number());
    if (!db::_appe_blan()) return false;
    // The table keeps an id of its field's width ("invpostdate" is held as "invpostdat").
    db::put_field(*w, "id", Value(left(id, db::field_width(*w, "id"))));
    db::put_field(*w, "wartosc", Value(wartosc));
    db::put_field(*w, "dlugosc", Value(static_cast<double>(dlugosc)));
    db::put_field(*w, "id_bloku", Value(id_bloku));
    db::put_field(*w, "pozycja", Value(pozycja));
    w->table().flush_record();
    return true;
}

// ---- USTAL_NAZWE -----------------------------------------------------------------------------

std::string file_base(const std::string& text, size_t keep) {
    std::string b = text::_lower(text);
    for (char& c : b)
        if (std::string_view(kAllowed).find(c) == std::string_view::npos) c = '_';
    return left(b, static_cast<int>(keep));
}

std::string document_file_base(const std::string& kind, const std::string& numer,
                               const std::string& odnosnik) {
    const std::string k = alltrim(kind), n = alltrim(numer), ref = alltrim(odnosnik);
    std::map<std::string, std::string>& taken = run_bases();
    auto own = [&](const std::string& base, size_t keep) {
        const std::string b = file_base(base, keep);
        if (b != file_base(base, 64)) return std::string();  // cut: not the document's own
        const auto at = taken.find(b);
        return at == taken.end() || at->second == ref ? b : std::string();
    };
    // Up to five characters of the number the kind and the number are the usual name.
    std::string base = own(k + n, 8);
    if (base.empty()) base = file_base(k + "_" + ref, 64);
    taken[base] = ref;
    return base;
}

std::string ustal_nazwe(const std::string& dok, int fmt, const Value& lGenerator,
                        const Value& lKontrola, size_t keep) {
    const bool kontrola = lKontrola.is_log() ? lKontrola.log() : true;
    const std::string ext = (fmt == 2 || is_varico(fmt)) ? ".txt" : ".xml";
    std::optional<memvar::PrivateScope> own;
    if (!memvar::find("_xml_pyt") || !memvar::find("_xml_pyt")->is_num()) {
        own.emplace();
        own->declare("_xml_pyt", Value(0));
    }
    std::string base;
    if (is_varico(fmt) && logical_true(lGenerator)) {
        base = dtos(today());
    } else {
        base = alltrim(dok);
    }
    base = file_base(base, keep);
    const std::string name = base + ext;
    const std::string folder = folder_of(fmt);
    if (!fs::file(fs::map_path(folder + name))) return name;
    const double pyt = memvar::num("_xml_pyt");
    const Value lines = Value::array({Value("W wybranym katalogu: "),
                                      Value(folder == ".\\" ? folder : alltrim(folder)),
                                      Value("znajduje sie` jux` plik o nazwie: \"" + name + "\"")});
    int answer;
    if (pyt != 0) {
        answer = static_cast<int>(pyt);
    } else if (is_varico(fmt)) {
        answer = !kontrola                                                                    ? 1
                 : tk::decyzja(true, Value("Czy zasta`pic` istnieja`cy plik ?"), 0, 0, lines) ? 1
                                                                                              : 2;
    } else if (kontrola) {
        answer = tk::_alert(Value("Czy zasta`pic` istnieja`cy plik ?"),
                            Value::array({Value("Tak"), Value("Nie"), Value("Wszystkie Tak"),
                                          Value("Wszystkie Nie")}),
                            1, Value(), lines);
    } else {
        answer = 3;
    }
    switch (answer) {
        case 1:
            return name;
        case 2:
            return "";
        case 3:
            memvar::assign("_xml_pyt", Value(3));
            return name;
        default:
            memvar::assign("_xml_pyt", Value(4));
            return "";
    }
}

// ---- RAP_OPIS --------------------------------------------------------------------------------

namespace {

std::string zn(const char* name) {
    return memvar::text(name);
}

// The rows of one entry: the document in its 34 columns and the description in its 55, each
// broken over as many rows as it takes (at blanks where it can), so that nothing of a refusal
// naming a document and an amount is cut off the report.
std::vector<std::string> row_lines(const std::string& a, const std::string& b) {
    const std::string dok = text::_p(a), opis = text::_p(b);
    const int rows = std::max({1, mlcount(dok, 34), mlcount(opis, 55)});
    std::vector<std::string> out;
    for (int i = 1; i <= rows; ++i)
        out.push_back(zn("zn_pion") + " " + padr(memoline(dok, 34, i), 34) + zn("zn_dz") +
                      padr(memoline(opis, 55, i), 55) + " " + zn("zn_pion"));
    return out;
}

std::string bottom_border() {
    return zn("zn_rlz2") + replicate(zn("zn_poz"), 36) + zn("zn_lzd") +
           replicate(zn("zn_poz"), 57) + zn("zn_rpz");
}

void push_line(const char* array, const std::string& line) {
    Value* a = memvar::find(array);
    if (!a || !a->is_array()) {
        memvar::assign(array, Value::array());
        a = memvar::find(array);
    }
    a->arr().push_back(Value(line));
}

}  // namespace

void rap_opis(const std::string& dok, const std::string& opis) {
    if (!memvar::log("_xml_druk")) {
        memvar::assign("dev_stopka", Value::array());
        push_line("dev_tytul", zn("zn_rlz") + replicate(zn("zn_poz"), 36) + zn("zn_lzg") +
                                   replicate(zn("zn_poz"), 57) + zn("zn_rpz1"));
        push_line("dev_tytul", zn("zn_pion") + " " + padc("Dokument", 34) + zn("zn_dz") +
                                   padc("Opis", 55) + " " + zn("zn_pion"));
        push_line("dev_tytul", zn("zn_dz2") + replicate(zn("zn_poz"), 36) + zn("zn_l1") +
                                   replicate(zn("zn_poz"), 57) + zn("zn_dz1"));
        push_line("dev_stopka", bottom_border());
        memvar::assign("_xml_druk", Value(true));
    }
    if (dok.empty() || opis.empty()) return;
    const std::vector<std::string> rows = row_lines(dok, opis);
    bool esc = false;
    if (term::nextkey() == term::K_ESC) {
        term::clear_keyboard();
        esc = true;
    }
    try {
        // The first page's heading: the device heads only the pages after it itself.
        if (tk::dev_is_open() && memvar::num("dev_ll") == 0) tk::dev_tytul();
        for (const std::string& row : rows) tk::dev_linia(Value(row));
    } catch (const expr::BreakSignal&) {
        // The device gave up on this entry; the run goes on.
    }
    if (esc) term::push_key(term::K_ESC);
}

// ---- USUN_BAZE -------------------------------------------------------------------------------

namespace {

void close_report_device(const Value& lGenerator) {
    if (lGenerator.is_log() && !lGenerator.log()) return;
    const Value* u = memvar::find("urzadzenie");
    if (!u || !u->is_num() || memvar::num("nUrzadzenie") == 0) return;
    memvar::assign("nUrzadzenie", Value(0));
    // The report's foot under its last row (with no row, the foot the start check left: that
    // no document met the selection).
    tk::dev_stopka(false);
    tk::dev_close();
}

constexpr const char* kNothingExported = "X`aden dokument nie zostal` wyeksportowany";
constexpr const char* kNoFile = "Plik nie zapisany";

// The closing row of a run report with the bottom border under it, when both fit on the page
// above its foot; false (nothing printed) when they do not.
bool close_report_border(const std::string& dok, const std::string& opis) {
    const Value* stopka = memvar::find("dev_stopka");
    const int reserve = !stopka              ? 1
                        : stopka->is_array() ? static_cast<int>(stopka->arr().size()) + 2
                                             : 2;
    if (memvar::num("dev_ll") + 2 > memvar::num("p_licz_wie") - reserve) return false;
    memvar::assign("dev_stopka", Value::array());
    rap_opis(dok, opis);
    tk::dev_linia(Value(bottom_border()));
    return true;
}

std::string current_doc_base() {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return "";
    return alltrim(alltrim(db::field_text(*n, "dokument")) +
                   left(alltrim(db::field_text(*n, "numer")), 5));
}

}  // namespace

bool usun_baze(const std::string& naz_baza, const Value& lGenerator, int fmt,
               const Value& lExp2Plik, const Value& lZamknij) {
    std::string dok;
    if (db::WorkArea* n = db::areas().find("naglowek"))
        dok = db::field_text(*n, "dokument") + " " + db::field_text(*n, "nr_dowodu");
    if (!memvar::find("g_przebieg") || !memvar::find("g_przebieg")->is_num())
        memvar::assign("g_przebieg", Value(1));
    const double przebieg = memvar::num("g_przebieg");
    const bool zamknij = logical_true(lZamknij);
    std::string opis, name;
    bool result = true;
    if (is_varico(fmt)) {
        const bool first_of_5 = fmt == 5 && przebieg == 1;
        if (logical_true(lGenerator) && (!lExp2Plik.is_log() || lExp2Plik.log())) {
            std::string why;
            result = tk::ie_parentnode();
            if (!result) opis = "Bl`a`d przejs`cia do we`zl`a nadrze`dnego";
            if (result && !first_of_5 && varico::va_documents() == 0) {
                // Every document failed (or none was chosen): no file, and an earlier file of
                // the day under the same name stays as it was.
                result = false;
                opis = kNothingExported;
                kom({opis, "Plik eksportu nie zostal` zapisany."}, 5);
                if (!close_report_border(kNoFile, opis)) rap_opis(kNoFile, opis);
            } else if (result && !first_of_5) {
                name = ustal_nazwe(current_doc_base(), 3, lGenerator);
                dok = "Plik: " + name;
                if (!name.empty()) {
                    const std::string folder = memvar::text("var_fcat");
                    if (fs::sprawdz_kat(fs::map_path(folder))) {
                        result = tk::ie_export(fmt == 3 ? "xml\\dokvar.txt" : "xml\\dokvarfk.txt",
                                               folder + name);
                        if (!result)
                            opis = "Bl`a`d podczas zapisu do pliku: " + name;
                        else if (opis.empty())
                            opis = "Eksport do pliku zakon`czony pomys`lnie";
                    } else {
                        result = false;
                        opis = "Bl`e`dny katalog dla pliko`w";
                    }
                } else if (opis.empty()) {
                    opis = "Dokument istnieje na dysku. Aktualizacja anulowana.";
                    result = false;
                }
                kom({"Plik: " + name, opis}, 5);
                if (!close_report_border("Plik: " + name, opis)) rap_opis(dok, opis);
            }
        }
        const bool przerwanie = memvar::find("___przerwanie") && memvar::log("___przerwanie");
        if (!first_of_5 || przerwanie || zamknij) {
            close_report_device(lGenerator);
            tk::ie_druk_err();
            tk::ie_destroy();
        }
    } else {
        close_report_device(lGenerator);
        if (fmt == 6 || fmt == 7) {
            tk::ie_druk_err();
            tk::ie_destroy();
        } else {
            drop_export_table(kAlias, fs::map_path(naz_baza));
        }
    }
    if (fs::file("DEBUG")) {
        if (is_varico(fmt) && (fmt != 5 || przebieg == 2)) {
            if (name.empty()) name = ustal_nazwe(current_doc_base(), 3, lGenerator, Value(false));
            tk::mk_viewer(fs::map_path(memvar::text("var_fcat") + name));
        } else if (!is_varico(fmt) && fmt != 2 && memvar::find("cxmlfile1") &&
                   memvar::find("cxmlfile1")->is_char()) {
            const std::string f = memvar::text("cxmlfile1");
            if (!f.empty())
                tk::mk_viewer(fs::map_path(memvar::text("xml_fcat") + f));
            else
                kom({"Brak pliku eksportu !"}, 0);
        }
    }
    if (!is_varico(fmt) && fmt != 2 && memvar::find("cxmlfile1") &&
        memvar::find("cxmlfile1")->is_char())
        memvar::assign("cxmlfile1", Value(""));
    return result;
}

// ---- The file of a block-table format --------------------------------------------------------

namespace {

struct Occurrence {
    std::map<std::string, std::string> values;
};

struct Collected {
    std::map<std::string, std::string> single;
    std::map<std::string, std::vector<Occurrence>> blocks;
};

// The records of the table, in the order they were appended.
Collected collect(db::WorkArea& w, std::string* why) {
    Collected c;
    std::map<std::string, Occurrence*> open;
    const uint32_t n = w.table().record_count();
    for (uint32_t r = 1; r <= n; ++r) {
        w.go_to(r);
        if (w.table().deleted()) continue;
        const std::string id = alltrim(db::field_text(w, "id"));
        const std::string value = rtrim(db::field_text(w, "wartosc"));
        const std::string block = alltrim(db::field_text(w, "id_bloku"));
        const std::string pos = db::field_text(w, "pozycja");
        if (block.empty()) {
            c.single.emplace(id, value);
            continue;
        }
        if (pos == "0" || !open[block]) {
            c.blocks[block].emplace_back();
            open[block] = &c.blocks[block].back();
        }
        open[block]->values[id] = value;
        if (pos == "9") open[block] = nullptr;
    }
    (void)why;
    return c;
}

// One template line filled; false when a "?" line names a record that is not there.
bool fill(std::string line, const Collected& c, const Occurrence* occ, int number, bool xml,
          std::string& out) {
    const bool optional = !line.empty() && line[0] == '?';
    if (optional) line.erase(0, 1);
    std::string result;
    size_t i = 0;
    while (i < line.size()) {
        const size_t open = line.find('{', i);
        if (open == std::string::npos) {
            result += line.substr(i);
            break;
        }
        const size_t close = line.find('}', open);
        if (close == std::string::npos) {
            result += line.substr(i);
            break;
        }
        result += line.substr(i, open - i);
        const std::string id = line.substr(open + 1, close - open - 1);
        if (id == "#") {
            result += std::to_string(number);
        } else {
            const std::string* v = nullptr;
            if (occ) {
                auto it = occ->values.find(id);
                if (it != occ->values.end()) v = &it->second;
            }
            if (!v) {
                auto it = c.single.find(id);
                if (it != c.single.end()) v = &it->second;
            }
            if (!v && optional) return false;
            if (v) result += xml ? text::xmlznspec(text::to_utf8(*v, text::data_codepage())) : *v;
        }
        i = close + 1;
    }
    out += result + "\r\n";
    return true;
}

}  // namespace

std::optional<std::string> block_file_text(const std::string& definition_text,
                                           const std::string& alias, std::string* why) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) {
        if (why) *why = "brak bazy " + alias;
        return std::nullopt;
    }
    bool xml = false;
    std::vector<std::string> tmpl;
    bool in_template = false;
    std::vector<std::string> lines;
    for (size_t at = 0; at <= definition_text.size();) {
        size_t end = definition_text.find('\n', at);
        if (end == std::string::npos) end = definition_text.size();
        std::string l = definition_text.substr(at, end - at);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (end < definition_text.size() || !l.empty()) lines.push_back(l);
        at = end + 1;
    }
    for (std::string line : lines) {
        if (in_template) {
            tmpl.push_back(line);
            continue;
        }
        line = alltrim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line == "template") {
            in_template = true;
        } else if (line.starts_with("kind")) {
            xml = alltrim(line.substr(4)) == "xml";
        } else {
            if (why) *why = "nieznany wiersz definicji: " + line;
            return std::nullopt;
        }
    }
    if (!in_template) {
        if (why) *why = "definicja bez wzoru pliku";
        return std::nullopt;
    }
    db::KeepArea keep(w, db::KeepArea::kOrderRecord);
    const Collected c = collect(*w, why);
    std::string out;
    for (size_t i = 0; i < tmpl.size(); ++i) {
        const std::string& line = tmpl[i];
        if (line.starts_with("@block ")) {
            const std::string name = alltrim(line.substr(7));
            size_t end = i + 1;
            while (end < tmpl.size() && alltrim(tmpl[end]) != "@end") ++end;
            auto it = c.blocks.find(name);
            if (it != c.blocks.end()) {
                int number = 0;
                for (const Occurrence& occ : it->second) {
                    ++number;
                    for (size_t j = i + 1; j < end; ++j) fill(tmpl[j], c, &occ, number, xml, out);
                }
            }
            i = end;
            continue;
        }
        fill(line, c, nullptr, 0, xml, out);
    }
    return out;
}

bool exportxml(const std::string& definition, const std::string& path, const std::string& alias,
               std::string* why) {
    std::optional<std::string> def = tk::read_program_file(definition, why);
    if (!def) return false;
    std::optional<std::string> text = block_file_text(*def, alias, why);
    if (!text) return false;
    if (!fs::write_file_atomic(fs::map_path(path), *text)) {
        if (why) *why = "Blad zapisu pliku " + path;
        return false;
    }
    return true;
}

}  // namespace exchange
