// The drug-turnover XML message (root Komunikat, type "LKH", version "1.00"): built after a run
// of the report from its work tables `towary` (read in record order) and `obroty` (read through
// its key of goods code, warehouse, period and customer number), as a tree in the XML engine,
// and written into the report's target folder (F_PO_WYK).
//
// The run status starts true; the first failing step sets it false and every later building
// and writing step is skipped; the engine's errors are shown and the engine ended on every
// path, and the work area, its order and record are put back.
#include <memory>
#include <string>
#include <vector>

#include "documents/program_version.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/ini.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "platform/xml/xml.h"
#include "stock/reports/drug_turnover.h"
#include "stock/reports/reports.h"

using namespace platform;

namespace stock::drug {

namespace {

using reports::area;

// The XML tree engine of one message: nodes and elements added under the current node, the
// tree written to a file, the errors met collected for the operator. The first node added
// becomes the root.
class Engine {
  public:
    // Any tree still held is dropped for a new one. Depth 0 makes the next add_node create the
    // document and its root instead of a child.
    bool init() {
        xml_ = std::make_unique<xml::TXML>(".", "");
        depth_ = 0;
        return true;
    }
    // The depth rises only after the tree took the node, so a failed call leaves the count of open
    // nodes correct. Each successful call needs one matching parent_node, or export_to refuses the
    // tree.
    bool add_node(const std::string& name) {
        if (!xml_) return fail("Nie uruchomiono tworzenia dokumentu XML");
        const bool ok = depth_ == 0 ? xml_->CreateDocument(name) : xml_->AddNode(name);
        if (!ok) return fail("Nie dodano we`zl`a " + name);
        ++depth_;
        return true;
    }
    // An element needs an open node, hence the refusal at depth 0. Character values are turned
    // from the data code page into UTF-8 here, so callers pass texts just as the tables hold them;
    // values of other types go to the tree unchanged.
    bool add_elem(const std::string& name, const Value& value) {
        if (!xml_ || depth_ == 0) return fail("Nie dodano elementu " + name);
        const Value v =
            value.is_char() ? Value(text::to_utf8(value.str(), text::data_codepage())) : value;
        if (!xml_->AddField(name, v)) return fail("Nie dodano elementu " + name);
        return true;
    }
    // The root has no parent to move to, so at depth 1 only the count drops. Depth 0 after that
    // marks the tree as closed; one more call fails.
    bool parent_node() {
        if (!xml_ || depth_ == 0) return fail("Brak we`zl`a nadrze`dnego");
        if (depth_ > 1 && !xml_->ParentNode()) return fail("Brak we`zl`a nadrze`dnego");
        --depth_;
        return true;
    }
    // Only a closed tree is written: a node still open means the building stopped half way or a
    // closing call was left out.
    bool export_to(const std::string& path) {
        if (!xml_ || depth_ != 0) return fail("Drzewo dokumentu XML nie jest zamknie`te");
        const std::string native = fs::map_path(path);
        // The path is split at its last slash, which stays with the folder: "/out/m2024_1.xml"
        // gives "/out/" and "m2024_1.xml". A bare name goes to the current folder.
        const size_t slash = native.find_last_of('/');
        xml_->SciezkaPliku = slash == std::string::npos ? "./" : native.substr(0, slash + 1);
        xml_->NazwaPliku = slash == std::string::npos ? native : native.substr(slash + 1);
        if (!xml_->SaveFile()) return fail("Nie zapisano pliku " + path);
        return true;
    }
    // The list is not emptied here. Calling destroy afterwards does that, so a second call then
    // shows nothing.
    void show_errors() {
        if (errors_.empty()) return;
        Array lines;
        for (const std::string& e : errors_) lines.push_back(Value(e));
        tk::kom3(Value::array(std::move(lines)), 0, 0, 5);
    }
    // May be called repeatedly. After it add_node and the other tree calls fail until init is
    // called again.
    void destroy() {
        xml_.reset();
        errors_.clear();
        depth_ = 0;
    }

  private:
    // Always returns false, so a caller can record the error and leave in one statement.
    bool fail(std::string e) {
        errors_.push_back(std::move(e));
        return false;
    }
    std::unique_ptr<xml::TXML> xml_;
    // The number of nodes open from the root down to the current one; 0 before the root is added
    // and again once it is closed.
    int depth_ = 0;
    std::vector<std::string> errors_;
};

// Borrowed, not owned: f_po_wyk points it at its local engine and puts the former value back on
// leaving. The va_ routines use it without a null test, so they may run only in between.
Engine* g_engine = nullptr;

std::string fit(const std::string& s, size_t n) {
    return padr(s.substr(0, std::min(s.size(), n)), n);
}

// The failure windows of the three tree routines: their lines padded or cut to L.
bool va_addnode(const std::string& name) {
    if (g_engine->add_node(name)) return true;
    const std::string n = alltrim(name);
    // The window width follows the name within 42 to 70. A name of 30 characters gives 47; one of
    // 60 is held at 70 and shown as its first 50 characters and three dots, 53 in all.
    const size_t L = std::min<size_t>(70, std::max<size_t>(42, n.size() + 17));
    const std::string shown = n.size() > L - 17 ? n.substr(0, L - 20) + "..." : n;
    tk::kom3(Value::array({Value(fit("Operacja:", L)),
                           Value(fit("Dodanie we`zl`a: \"" + shown + "\"", L)), Value(""),
                           Value("Bl`a`d zapisu do bazy tymczasowej eksportu !")}),
             0, 0, 5);
    return false;
}

// The result is handed on so that calls can be chained with && and stop at the first failure. The
// width serves only the failure window.
bool va_addelem(const std::string& name, const Value& value, size_t width) {
    (void)width;  // the declared width is not used in writing the file
    if (g_engine->add_elem(name, value)) return true;
    const std::string n = alltrim(name);
    // Only numbers and texts can be shown; a value of another type, such as a date, appears as
    // unknown.
    const std::string vt = value.is_num()    ? alltrim(str(value.num()))
                           : value.is_char() ? value.str()
                                             : std::string("NIEZNANA");
    // The longer of name and value sets the width. With a value of 80 characters L is 70, and the
    // value is cut to 46 characters and three dots.
    const size_t L = std::min<size_t>(70, std::max<size_t>(42, 21 + std::max(n.size(), vt.size())));
    auto cut = [L](const std::string& s) {
        return s.size() > L - 21 ? s.substr(0, L - 24) + "..." : s;
    };
    tk::kom3(Value::array({Value(fit("Operacja:", L)),
                           Value(fit("Dodanie elementu: \"" + cut(n) + "\"", L)),
                           Value(fit("Wartos`c`:          \"" + cut(vt) + "\"", L)),
                           Value(fit("Dl`ugos`c`:          \"" + std::to_string(width) + "\"", L)),
                           Value(""), Value("Bl`a`d zapisu do bazy tymczasowej eksportu !")}),
             0, 0, 5);
    return false;
}

// The label is only for the message and is not compared with the node being closed. The engine
// closes whichever node is current, so the calls must mirror the order of the va_addnode calls.
bool va_parentnode(const std::string& label) {
    if (g_engine->parent_node()) return true;
    const std::string n = alltrim(label);
    const size_t L = std::min<size_t>(70, std::max<size_t>(37, n.size() + 17));
    tk::kom3(Value::array({Value(fit("We`zel` biex`a`cy: \"" + n + "\"", L)), Value(""),
                           Value("Bl`a`d przejs`cia do we`zl`a nadrze`dnego !")}),
             0, 0, 5);
    return false;
}

// For texts without a fixed width: their own length is passed as the declared one.
bool elem(const std::string& name, const std::string& value) {
    return va_addelem(name, Value(value), value.size());
}

// 31 March 2024 becomes "20240331" and then "2024-03-31". A value that is not a date yields blanks
// around the two dashes, so the result has ten characters either way.
std::string xml_date(const Value& d) {
    const std::string s = d.is_date() ? dtos(d.date()) : std::string(8, ' ');
    return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
}

// The branch record of the run in ZAKLAD, with the message when it is missing.
bool find_branch(std::string& regon) {
    // The key is the enterprise followed by the branch. The caller's regon is changed only when
    // the record is found.
    db::WorkArea* z = area("zaklad");
    if (z && z->seek(Value(suite::przeds() + suite::zaklad()))) {
        regon = db::field_text(*z, "regon");
        return true;
    }
    tk::kom3(Value("Brak zakl`adu nr: \"" + suite::zaklad() + "\" w bazie !"), 0, 0, 3);
    return false;
}

// NUMER_WER("TK_RW"): the program's version text.
std::string module_version() {
    return app::kVersion;
}

// Works on the current record of `towary`, which the caller has positioned. The period node with
// its number is written even when there is no turnover to put into it.
bool daj_miesiac(int month) {
    db::WorkArea& t = *area("towary");
    db::WorkArea* o = area("obroty");
    bool ok = va_addnode("Miesiac") && elem("LekMiesiac", std::to_string(month));
    if (ok && o) {
        const std::string mat = db::field_text(t, "material");
        const double mag = db::field_num(t, "magazyn");
        db::KeepArea keep(o);
        // The loop below relies on this order as much as the seek does: it keeps the rows of one
        // item, warehouse and period together, so the first differing row ends the reading.
        o->set_order(1);
        // The numbers are given fixed widths to match the key: warehouse 7 in period 2 adds "  7"
        // and "2" after the goods code, which is therefore left untrimmed.
        o->seek(Value(text::_pl(mat + str(mag, 3, 0) + str(month, 1, 0))));
        // The result of the seek needs no test of its own. After a miss, either the end of the
        // table or a differing key part stops the loop before its first pass.
        for (; ok && !o->eof() && db::field_text(*o, "material") == mat &&
               db::field_num(*o, "magazyn") == mag && db::field_num(*o, "miesiac") == month;
             o->skip(1)) {
            const double il = db::field_num(*o, "ilosc"), wart = db::field_num(*o, "wartosc");
            // A row is written only when both quantity and value are nonzero; quantities of 5 with
            // value 0 are passed over. The continue still reaches the skip in the loop head.
            if (il == 0 || wart == 0) continue;
            ok = va_addnode("Wydanie") &&
                 va_addelem("TypOdbiorcy", Value(alltrim(db::field_text(*o, "numer_knt"))), 25) &&
                 va_addelem("Ilosc", db::field_value(o, "ilosc"), 13) &&
                 va_addelem("Wartosc", db::field_value(o, "wartosc"), 13) &&
                 va_parentnode("Wydanie");
        }
    }
    // After a failure the node stays open, which does no harm because the whole message is then
    // given up.
    return ok && va_parentnode("Miesiac");
}

bool daj_towar() {
    db::WorkArea& t = *area("towary");
    const std::string kod = alltrim(db::field_text(t, "kodpaskowy"));
    // The barcode decides the form of the entry. The chosen name is kept because the same node is
    // closed at the end.
    const std::string node = kod.empty() ? "LekNazwa" : "LekKatalog";
    bool ok = va_addnode(node);
    if (ok && kod.empty()) {
        // The order here is the order in the message, with the common name before the product
        // name, unlike the order of Description.
        const std::pair<const char*, const char*> pieces[] = {{"NazwaPowszechna", "naz_powsz"},
                                                              {"NazwaProduktu", "naz_prod"},
                                                              {"Postac", "postac"},
                                                              {"Dawka", "dawka"},
                                                              {"Opakowanie", "opakowanie"},
                                                              {"Podmiot", "podmiot"},
                                                              {"Kraj", "kraj"}};
        // Once one piece fails, the test of ok skips the remaining ones.
        for (const auto& [name, field] : pieces)
            ok = ok && elem(name, alltrim(db::field_text(t, field)));
    } else if (ok) {
        ok = va_addelem("LekKatalog", Value("0"), 1) && va_addelem("LekKod", Value(kod), 13);
    }
    // All three periods go inside the goods node, whichever way the item was identified.
    for (int m = 1; ok && m <= 3; ++m) ok = daj_miesiac(m);
    return ok && va_parentnode(node);
}

// An absent or empty table counts as success, so a run without goods still yields a message with
// its heading parts.
bool zap_towary() {
    db::WorkArea* t = area("towary");
    if (!t || t->table().record_count() == 0) return true;
    db::KeepArea keep(t);
    // Order 0 switches the index off, so the items come out in the order in which their records
    // were added.
    t->set_order(0);
    bool ok = true;
    for (t->go_top(); ok && !t->eof(); t->skip(1))
        ok = va_addnode("Towary") && daj_towar() && va_parentnode("Towary");
    return ok;
}

// The message tree built row by row; false at the first failure.
bool build_tree() {
    // The parameters are used by position in kParamNames: 2 and 7 are the start of the first
    // period and the end of the third, 8 the recipient, 9 to 11 the report's symbol, date and
    // period number, 12 the unit number.
    const Params p = load_params();
    std::string regon;
    bool ok = va_addnode("Komunikat") && va_addelem("KomunikatTyp", Value("LKH"), 3) &&
              va_addelem("KomunikatWersja", Value("1.00"), 4) && va_addnode("Producent") &&
              elem("ProducentNazwa", producer_name());
    if (ok) {
        // A message without a program version is not produced: an empty text stops the building
        // with a message of its own.
        const std::string version = alltrim(module_version());
        if (version.empty()) {
            tk::kom3(Value("Bl`a`d odczytu wersji programu !"), 0, 0, 3);
            ok = false;
        } else {
            ok = elem("ProducentWersja", version);
        }
    }
    // The chain's order is the element order of the file, and && stops it at the first failure.
    // The reported span runs from the first period's start to the third's end, while the year
    // comes from the start alone.
    ok = ok && elem("ProducentEadres", producer_email()) && va_parentnode("Producent") &&
         va_addnode("Nadawca") && va_addelem("NadawcaTyp", Value("0"), 20) && find_branch(regon) &&
         va_addelem("NadawcaSymbol", Value(regon), 9) && va_parentnode("Nadawca") &&
         va_addnode("Odbiorca") && va_addelem("OdbiorcaTyp", Value("0"), 20) &&
         va_addelem("OdbiorcaSymbol", Value(p[8].as_str()), 10) && va_parentnode("Odbiorca") &&
         va_addnode("Sprawozdanie") && elem("SprawSymbol", alltrim(p[9].as_str())) &&
         va_addelem("SprawData", Value(xml_date(p[10])), 10) && va_addnode("Okres") &&
         va_addelem("OkresTyp", Value("K"), 1) &&
         va_addelem("OkresRok", Value(xml_date(p[2]).substr(0, 4)), 4) &&
         elem("OkresNr", alltrim(p[11].as_str())) &&
         va_addelem("OkresDataOd", Value(xml_date(p[2])), 10) &&
         va_addelem("OkresDataDo", Value(xml_date(p[7])), 10) && va_parentnode("Okres") &&
         va_addnode("KomorkaOrg") && find_branch(regon) && elem("OrgRegon", alltrim(regon)) &&
         elem("OrgNr", p[12].as_str()) && va_parentnode("KomorkaOrg") && zap_towary() &&
         va_parentnode("Sprawozdanie") && va_parentnode("Komunikat");
    return ok;
}

// Esc does not stop the run: the proposed name is returned and used.
std::string ask_name(const std::string& proposed) {
    Value name(proposed);
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, 10, 25, 13, 56, "Wprowadz` nazwe` pliku", Value(38)));
    tk::StatlineGuard help("Enter-Potwierdzenie,Esc-Rezygnacja");
    term::devpos(12, 28);
    term::devout("Plik raportu:");
    // The block reads the entry through a reference to name, so name has to live as long as the
    // entry is being read.
    const Value check =
        term::make_block([&name](std::span<Value>) { return Value(ok_plik(name.as_str())); });
    // After Esc the name stands as it was before the entry.
    if (!tk::read_one_field(12, 42, name, Value("XXXXXXXXXXXX"), check)) return proposed;
    return padr(name.as_str(), 12);
}

// The file holds UTF-8 and the text is brought to the data code page, because add_elem expects
// that and converts back when writing.
std::string ini_value(const char* key, const char* fallback) {
    fs::IniFile ini(fs::map_path(suite::config_path("MARKU.INI")));
    return text::from_utf8(ini.get_string("Producent", key, fallback), text::data_codepage());
}

}  // namespace

std::string producer_name() {
    return ini_value("Nazwa", "ZELMORAN");
}
std::string producer_email() {
    return ini_value("Eadres", "");
}

// A first period starting in 2024 with period number 1 gives "m2024_1.xml", 11 characters, plus
// one blank. The padding fills the twelve places of the entry field.
std::string proposed_file_name() {
    const Value od = memvar::value("r_mies1_od");
    const std::string year = od.is_date() ? dtos(od.date()).substr(0, 4) : std::string(4, ' ');
    return padr("m" + year + "_" + alltrim(memvar::text("r_okres_nr")) + ".xml", 12);
}

// The entry arrives padded, so it is trimmed before testing. A blank name gets its own message;
// the rest is left to the general name check.
bool ok_plik(const std::string& name) {
    const std::string n = alltrim(name);
    if (n.empty()) {
        tk::kom3(Value("Nazwa pliku nie mox`e byc` pusta !"), 0, 0, 3);
        return false;
    }
    return fs::sprawdz_naz(n);
}

bool f_po_wyk() {
    const int selected = db::areas().current_area();
    db::WorkArea* here = db::areas().current();
    db::KeepArea keep(here);
    // Guards run in reverse order of declaration: the engine is ended first, then the area is
    // selected again, and last its order and record are restored.
    reports::Finally back{[selected] { db::areas().select_area(selected); }};
    const std::string name = ask_name(proposed_file_name());
    const std::string folder = memvar::text("r_katalog");
    // Tested before the tree is built, to save useless work, and again just before writing.
    auto folder_there = [&folder] { return fs::sprawdz_kat(fs::map_path(alltrim(folder))); };
    bool ok = folder_there();
    Engine engine;
    Engine* outer = g_engine;
    // The engine is a local object, so the former pointer must return before it dies; the guard
    // below does this on every way out.
    g_engine = &engine;
    reports::Finally end{[&] {
        engine.show_errors();
        engine.destroy();
        g_engine = outer;
    }};
    if (ok && !engine.init()) {
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej dla tworzenia sprawozdania"),
                               Value("Biex`a`ca operacja nie jest mox`liwa!")}),
                 0, 0, 10);
        ok = false;
    }
    ok = ok && build_tree();
    const std::string file = rtrim(name);
    // One branch at most is taken, so a failure gives one message here. Folder and file name are
    // joined without a separator, so r_katalog has to end with one.
    if (ok && alltrim(name).empty()) {
        tk::kom3(Value("Niepoprawna nazwa pliku wynikowego !"), 0, 0, 3);
        ok = false;
    } else if (ok && !folder_there()) {
        ok = false;
    } else if (ok && !engine.export_to(alltrim(folder) + file)) {
        tk::kom3(Value("Bl`a`d tworzenia pliku wynikowego: \"" + file + "\" !"), 0, 0, 3);
        ok = false;
    }
    // Collected errors are shown before the closing message. The guard repeats both calls later,
    // but the list is empty by then and no second window appears.
    engine.show_errors();
    engine.destroy();
    if (ok) {
        std::string shown = alltrim(folder);
        // A folder longer than 60 characters is shown as its first 57 and three dots; only the
        // message is shortened.
        if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
        tk::kom3(Value::array({Value("Plik \"" + text::_upper(alltrim(name)) +
                                     "\" zostal` zapisany w katalogu:"),
                               Value("\"" + text::_upper(shown) + "\"")}),
                 0, 0, 5);
    } else {
        tk::kom3(Value("Plik \"" + text::_upper(name) + "\" nie zostal` zapisany"), 0, 0, 5);
    }
    return ok;
}

}  // namespace stock::drug
