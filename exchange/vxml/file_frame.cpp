// The frame of one suite-XML file (see file_frame.h).
//
// Invariants: the engine is torn down at the end of every closing; the name the operator chose
// becomes a path only after OK_PLIK accepted it (no folder part, no wildcard, no quote, no
// control character, at most the entry's length), and the file goes straight under that name
// through the engine's temporary-and-rename write, so no shared temporary name is needed for a
// long name.
#include "exchange/vxml/file_frame.h"

#include <algorithm>

#include "exchange/vxml/document_writer.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"
#include "platform/toolkit/xml_tree.h"

using namespace platform;

namespace exchange {

namespace {

constexpr const char* kDefinition = "xml\\vxml.txt";
// The dot, blank and slash are missing, so a proposal can carry neither an extension nor a folder.
// The underscore is missing too, but it is merely replaced by itself.
constexpr const char* kAllowed = "abcdefghijklmnopqrstuvwxyz0123456789-$@#!&";
// The producer named in every file's identification block.
constexpr const char* kProducer = "ZELMORAN";
constexpr const char* kProducerPhone = "";
constexpr const char* kProducerFax = "";
constexpr const char* kProducerEmail = "";
// The longest name the entries let through: 30 characters and ".xml".
constexpr size_t kLongestName = 34;

void kom(std::initializer_list<std::string> lines, int kind) {
    Array a;
    for (const std::string& l : lines) a.push_back(Value(l));
    tk::kom3(Value::array(std::move(a)), 0, 0, kind);
}

// Callers put a file name straight behind this text, so vxml_fcat must end with its own separator.
std::string folder() {
    return memvar::text("vxml_fcat");
}

void set_blad(bool on) {
    memvar::assign("vxml_blad", Value(on));
}

// The folder for a message: its last characters after ".." when it is long.
std::string folder_text(size_t longest, size_t keep, bool dots_after) {
    // The tail is cut only when the text is longer than longest, so with keep below longest the
    // subtraction cannot wrap. Both callers choose keep so that the dots fit: 29 + 2 = 31 and 42 +
    // 3 = 45.
    const std::string f = alltrim(folder());
    if (f.size() <= longest) return f;
    return dots_after ? f.substr(f.size() - keep) + "..." : ".." + f.substr(f.size() - keep);
}

// The piece is a string, so a border sign of several bytes is repeated whole. A count of zero or
// less gives an empty text.
std::string repeat(const std::string& c, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += c;
    return out;
}

std::string zn(const char* name, const char* plain) {
    const std::string v = memvar::text(name, plain);
    // An empty variable counts as missing, otherwise the report's frame would lose a column.
    return v.empty() ? plain : v;
}

std::string centred(const std::string& t, size_t width) {
    if (t.size() >= width) return t.substr(0, width);
    // An odd blank goes to the right: "Opis" in 55 columns leaves 51 blanks, 25 before it and 26
    // after.
    const size_t left = (width - t.size()) / 2;
    return std::string(left, ' ') + t + std::string(width - t.size() - left, ' ');
}

std::string fit(const std::string& t, size_t width) {
    return t.size() >= width ? t.substr(0, width) : t + std::string(width - t.size(), ' ');
}

// The name entry of both forms: the window, the field and its check; "" on Esc.
std::string name_entry(const std::string& proposal, int left, int right, int text_col,
                       const std::string& label, int field_col, size_t width) {
    // The call hands back the colour set in force before, which is put back once the entry is
    // read, ahead of both returns.
    const Value colour = term::k_set_zestaw(Value(38));
    tk::WindowGuard w(tk::_rozwin(-2, 10, left, 13, right, "Wprowadz` nazwe` pliku", Value(38)));
    tk::statline("Enter-Potwierdzenie,Esc-Rezygnacja");
    term::devpos(12, text_col);
    term::devout(label);
    memvar::PrivateScope scope;
    // The edited text is exactly as wide as the field: a longer proposal loses its end, a shorter
    // one gets trailing blanks that are stripped again when the name is returned.
    scope.declare("_vxml_nazwa", Value(fit(proposal, width)));
    auto g = tk::Get::memvar(12, field_col, "_vxml_nazwa", std::string(width, 'X'));
    // The check sees the padded text, such as "abc     .xml", and removes the blanks itself. The
    // return below strips them the same way, so the name handed back is the name that was checked.
    g->valid([](tk::Get&) { return ok_plik(memvar::text("_vxml_nazwa") + ".xml"); });
    tk::GetList list{g};
    tk::readmodal(list);
    tk::statline(-1);
    term::k_set_zestaw(colour);
    // Esc gives an empty name, which fusun_baze takes as the operator's cancelling. A confirmed
    // name is never empty, as it ends in ".xml".
    if (term::lastkey() == term::K_ESC) return "";
    return strtran(memvar::text("_vxml_nazwa"), " ", "") + ".xml";
}

// The run report closed under its foot: after its last entry the bottom border; with no entry
// the line the start check left there (no document met the selection).
void close_report() {
    if (!tk::dev_is_open()) return;
    try {
        // A failure while printing the foot is swallowed so that the device is still closed.
        tk::dev_stopka(false);
    } catch (const std::exception&) {
    }
    tk::dev_close();
}

}  // namespace

std::string vxml_name_proposal(const std::string& text) {
    // Lowering comes first because the allowed set holds small letters only: "Fa 12/03" becomes
    // "fa_12_03", while without it the "F" would turn into "_".
    std::string p = text::_lower(text);
    for (char& c : p)
        if (std::string_view(kAllowed).find(c) == std::string_view::npos) c = '_';
    return p;
}

// ---- Opening ---------------------------------------------------------------------------------

bool fzrob_baze(bool lGenerator) {
    const int area_before = db::areas().current_area();
    // Cleared before any check, since a flag left from an earlier run would make fusun_baze refuse
    // to write.
    set_blad(false);
    // The folder is tested before the engine is started, so a bad folder leaves nothing to tear
    // down.
    if (!fs::sprawdz_kat(fs::map_path(folder()))) {
        kom({"Katalog: " + folder_text(31, 29, false), "Niepoprawny katalog do zapisu pliko`w"}, 4);
        return false;
    }
    if (!tk::ie_init(20)) {
        kom({"Bl`a`d otwarcia bazy tymczasowej dla eksportu VORNA-XML.",
             "Biex`a`ca operacja nie jest mox`liwa!"},
            5);
        kom({"Eksport: tworzenie bazy tymczasowej", "Bl`a`d otwarcia bazy"}, 4);
        return false;
    }
    if (lGenerator) {
        try {
            tk::dev("Raport z przebiegu eksportu");
            tk::dev_open();
        } catch (const std::exception&) {
        }
        // The exception above is swallowed because this test decides: without an open device the
        // export does not start, as its failures could not be reported.
        if (memvar::num("urzadzenie") == 0 || !tk::dev_is_open()) {
            db::areas().select_area(area_before);
            kom({"Nieotwarte urza`dzenie do zapisu", "raportu z przebiegu eksportu !",
                 "Dalsza operacja niemox`liwa !"},
                3);
            return false;
        }
    }
    // Both helpers below share these. After the first failure ok stays false and each later call
    // returns at once, so label, name and err still describe the step that failed.
    std::string err, label, name;
    bool ok = true;
    auto node = [&](const char* n) {
        if (!ok) return;
        label = "Dodanie we`zl`a:";
        name = n;
        ok = va_addnode(n, err);
    };
    auto elem = [&](const char* n, const Value& v, const Value& len, bool straight) {
        if (!ok) return;
        label = "Dodanie elementu:";
        name = n;
        ok = va_addelem(n, v, len, err, Value(straight));
    };
    // A new node becomes the current one, so the order of calls makes the nesting: Id_pliku lies
    // inside VORNA_Eksport and the elements that follow lie inside Id_pliku, until va_parentnode
    // climbs back out.
    node("VORNA_Eksport");
    node("Id_pliku");
    elem("Id_Producenta", Value(kProducer), Value(12), true);
    elem("Telefon", Value(kProducerPhone), Value(14), true);
    elem("Fax", Value(kProducerFax), Value(14), false);
    elem("Email", Value(kProducerEmail), Value(17), false);
    elem("Wersja", Value(memvar::text("vxml_werja")), Value(6), true);
    elem("Data", Value(vxmldata(today())), Value(10), true);
    // Only the first five characters go in, hours and minutes, to match the length of 5.
    elem("Czas", Value(time_hhmmss().substr(0, 5)), Value(5), true);
    elem("StandardPl", Value(3), Value(), false);
    if (ok) fimp_pl(std::string("LATIN2"));
    if (ok) {
        label = "Wyjs`cie z we`zel`a:";
        name = "Id_pliku";
        ok = va_parentnode(err);
    }
    // This node is left open on purpose: the documents are added under it, and fusun_baze climbs
    // out of it.
    node("Dane-dokumenty");
    if (!ok) {
        if (lGenerator)
            frap_opis(label + " " + name, err);
        else
            kom({label + " " + name, err}, 10);
        // The engine is not destroyed here even after a failed build. That is left to fusun_baze,
        // which sees this flag and writes nothing.
        set_blad(true);
    }
    db::areas().select_area(area_before);
    return ok;
}

// ---- Closing ---------------------------------------------------------------------------------

bool fusun_baze(const std::string&, bool lGenerator) {
    // The destructor runs on every return below, after the file is written and the viewer closed.
    // It calls ie_druk_err while the engine still stands and only then ie_destroy.
    struct Teardown {
        ~Teardown() {
            tk::ie_druk_err();
            tk::ie_destroy();
        }
    } teardown;
    if (memvar::log("vxml_blad")) {
        if (lGenerator) close_report();
        return false;
    }
    std::string err;
    // Two steps up match the two nodes fzrob_baze left open, Dane-dokumenty and VORNA_Eksport.
    // Code that adds documents must therefore come back to the level of Dane-dokumenty before the
    // closing.
    if (!va_parentnode(err) || !va_parentnode(err)) {
        if (lGenerator) close_report();
        return false;
    }
    // With no NAGLOWEK area open the parts of the name are empty, and the operator gets a proposal
    // without them.
    db::WorkArea* nagl = db::areas().find("NAGLOWEK");
    const std::string dokument = nagl ? alltrim(db::field_text(*nagl, "dokument")) : "";
    std::string chosen;
    if (memvar::log("vxml_long")) {
        const std::string nr = nagl ? alltrim(db::field_text(*nagl, "nr_dowodu")) : "";
        // Document "Fa" with number "12/2024" is proposed as "fa_12_2024".
        chosen = fust_nazlo(dokument + "_" + nr, lGenerator);
    } else {
        std::string numer = nagl ? alltrim(db::field_text(*nagl, "numer")) : "";
        // The last five characters of a longer sequence number.
        if (numer.size() > 5) numer = numer.substr(numer.size() - 5);
        chosen = fustal_nazwe(dokument + numer, lGenerator);
    }
    const std::string written = chosen;
    const std::string prefix = chosen.empty() ? "Tworzenie pliku eksportowego" : "Plik: ";
    std::string outcome;
    bool result = false;
    // The first case that applies sets the outcome. The write itself is the last condition of the
    // chain, so it is reached only when the name and the folder have passed; a new check belongs
    // before it.
    if (chosen.empty()) {
        outcome = "Aktualizacja anulowana.";
    } else if (chosen.size() > kLongestName || !fs::sprawdz_naz(chosen)) {
        outcome = "Niepoprawna nazwa pliku";  // an entry lets no such name through
    } else if (!fs::sprawdz_kat(fs::map_path(folder()))) {
        // The folder was tested at the opening, but the documents were gathered and the operator
        // was asked for a name since then, so it is tested again right before the write.
        outcome = "Bl`e`dny katalog dla pliko`w";
    } else if (!tk::ie_export(kDefinition, folder() + written, Value(),
                              Value(memvar::text("vxml_werja")))) {
        outcome = "Bl`a`d podczas zapisu do pliku: " + written;
    } else {
        outcome = "Eksport do pliku zakon`czony pomys`lnie";
        result = true;
    }
    kom({prefix + chosen, outcome}, 5);
    if (lGenerator) {
        // The type is asked first, so only a logical true is reset to nil; a value of another type
        // is left alone.
        if (memvar::type_of("___przerwanie") == 'L' && memvar::log("___przerwanie"))
            memvar::assign("___przerwanie", Value());
        // Keys left over from the entry and the message are dropped before the report line,
        // because frap_opis looks for a waiting Esc and would put it back for the caller.
        term::clear_keyboard();
        // A cancelled entry counts as a failure here too: it gets its report line and raises the
        // flag. A flag already raised means the failure has been reported, so no second line is
        // added.
        if (!result && !memvar::log("vxml_blad")) {
            frap_opis(prefix + written, outcome);
            set_blad(true);
        }
        // The report is closed last, since frap_opis above still prints to it.
        close_report();
    }
    // The presence of a file named DEBUG turns on this showing of the result; it does not change
    // what is returned.
    if (fs::file("DEBUG")) {
        if (written.empty())
            kom({"Brak pliku eksportu !"}, 0);
        else
            tk::mk_viewer(fs::map_path(folder() + written));
    }
    return result;
}

// ---- Names -----------------------------------------------------------------------------------

std::string fustal_nazwe(const std::string& dok, bool lGenerator) {
    // The date without its century fills the entry exactly: 15 March 2024 gives "qx240315", eight
    // characters. In this mode the document's name is not used.
    std::string p = lGenerator ? "qx" + dtos(today()).substr(2) : alltrim(dok);
    p = vxml_name_proposal(p);
    // The label starts at column 23 and its text with one blank takes 25 columns, so the field
    // stands at 48. Its eight columns end just before ".xml" at 56. Width, label and columns must
    // change together.
    return name_entry(p, 20, 61, 23, "Plik eksportu VORNA-XML:         .xml", 48, 8);
}

std::string fust_nazlo(const std::string& dok, bool lGenerator) {
    // The wider entry has room for the time as well, so runs on the same day get different
    // proposals.
    std::string p = lGenerator ? "qx_" + dtos(today()) + time_hhmmss() : dok;
    p = vxml_name_proposal(p);
    // The same reckoning as in the short form: 12 + 25 = 37 for the field, and its 30 columns
    // reach up to ".xml" at 67.
    return name_entry(p, 9, 72, 12, "Plik eksportu VORNA-XML: " + std::string(30, ' ') + ".xml", 37,
                      30);
}

bool ok_plik(const std::string& nazwa) {
    const std::string name = alltrim(strtran(nazwa, " ", ""));
    // The length is compared first because the subtraction would wrap on a shorter text. A blank
    // entry arrives as ".xml", exactly 4 characters, and is refused.
    if (name.size() <= 4 || name.substr(0, name.size() - 4).empty()) {
        kom({"Nazwa pliku nie mox`e byc` pusta !"}, 3);
        return false;
    }
    // The name becomes a path in the target folder: no folder part, drive, wildcard, quote,
    // redirection or control character, and no more than the entry holds.
    if (name.size() > kLongestName || !fs::sprawdz_naz(name)) {
        kom({"Niepoprawna nazwa pliku: " + name}, 3);
        return false;
    }
    const std::string path = folder() + name;
    // A free name is accepted without a question; only an existing file leads to the decision
    // below.
    if (!fs::file(path)) return true;
    const bool lng = memvar::log("vxml_long");
    const std::string f = "W wybranym katalogu: \"" + folder_text(45, 42, true) + "\"";
    Array lines{Value(f)};
    // A long name gets a row of its own in the question, a short one shares the row with the text.
    if (lng) {
        lines.push_back(Value("znajduje sie` jux` plik o nazwie:"));
        lines.push_back(Value("\"" + name + "\""));
    } else {
        lines.push_back(Value("znajduje sie` jux` plik o nazwie: \"" + name + "\""));
    }
    // The operator's answer is the result of the check: a refusal to replace the file rejects the
    // name, and the entry stays open for another.
    return tk::decyzja(true, Value("Czy zasta`pic` istnieja`cy plik ?"), 0, 0,
                       Value::array(std::move(lines)));
}

// ---- Run report ------------------------------------------------------------------------------

void frap_opis(const std::string& _dok, const std::string& opisbledu) {
    const std::string poz = zn("zn_poz", "-"), pion = zn("zn_pion", "|"), dz = zn("zn_dz", " | ");
    // Borders and rows must be equally wide. A row has 1 + 1 + 34 + 3 + 55 + 1 + 1 = 96 columns
    // and a border 1 + 36 + 1 + 57 + 1 = 96, so zn_dz has to be three columns wide.
    Array tytul{Value(zn("zn_rlz", "+") + repeat(poz, 36) + zn("zn_lzg", "+") + repeat(poz, 57) +
                      zn("zn_rpz1", "+")),
                Value(pion + " " + centred("Dokument", 34) + dz + centred("Opis", 55) + " " + pion),
                Value(zn("zn_dz2", "+") + repeat(poz, 36) + zn("zn_l1", "+") + repeat(poz, 57) +
                      zn("zn_dz1", "+"))};
    Array stopka{Value(zn("zn_rlz2", "+") + repeat(poz, 36) + zn("zn_lzd", "+") + repeat(poz, 57) +
                       zn("zn_rpz", "+"))};
    memvar::assign("dev_tytul", Value::array(std::move(tytul)));
    memvar::assign("dev_stopka", Value::array(std::move(stopka)));
    // The heading and foot are already set at this point, so a call with an empty text prepares
    // the report without printing a line.
    if (_dok.empty() || opisbledu.empty()) return;
    // The document in its 34 columns and the description in its 55, each broken over as many
    // rows as it takes (at blanks where it can): nothing of a refusal is cut off the report.
    const std::string dok = text::_p(_dok), opis = text::_p(opisbledu);
    // The taller cell decides: a description of three rows beside a name of one gives three rows,
    // with the name's cell blank in the last two.
    const int rows = std::max({1, mlcount(dok, 34), mlcount(opis, 55)});
    // A waiting Esc is taken out of the buffer while the lines are printed and put back at the
    // end, so it does not disturb the printing and the caller still finds it.
    const bool esc = term::nextkey() == term::K_ESC;
    if (esc) term::clear_keyboard();
    // A failing device must not stop the export, and control has to reach the return of the Esc
    // key below.
    try {
        // The first page's heading: the device heads only the pages after it itself.
        if (tk::dev_is_open() && memvar::num("dev_ll") == 0) tk::dev_tytul();
        // Counted from 1, as memoline numbers its lines.
        for (int i = 1; i <= rows; ++i)
            tk::dev_linia(Value(pion + " " + fit(memoline(dok, 34, i), 34) + dz +
                                fit(memoline(opis, 55, i), 55) + " " + pion));
    } catch (const std::exception&) {
    }
    if (esc) term::keyboard(std::string(1, static_cast<char>(term::K_ESC)));
}

// ---- Exportable kinds ------------------------------------------------------------------------

std::string dajdokiexp() {
    db::WorkArea* dok = db::areas().find("DOKUMENT");
    if (!dok) return "";
    // The caller's order and record in DOKUMENT are restored on return, as the scan changes both.
    db::KeepArea keep(dok, db::KeepArea::kOrderRecord);
    dok->set_order(1);
    const std::string przds = memvar::text("p_przds"), zkld = memvar::text("p_zkld");
    dok->seek(Value(przds + zkld), true);
    std::string out;
    // The records of one branch stand together in this order, so the first record of another
    // branch ends the scan. The same test gives an empty list when the branch has no record.
    while (!dok->eof() && db::field_text(*dok, "zaklad") == zkld &&
           db::field_text(*dok, "przeds") == przds) {
        // The question takes no argument, so it has to be asked before the skip, while the table
        // stands on the kind in question.
        if (zakres_dok()) {
                if (!out.empty()) out += ',';
                // The field is added untrimmed, so a kind keeps its trailing blanks in the list.
                out += db::field_text(*dok, "dokument");
            }
        dok->skip(1);
    }
    return out;
}

namespace {
// These objects register the functions by name when the program starts. A missing or non-logical
// mode is meant to count as false.
const expr::Registrar reg_fzrob_baze("FZROB_BAZE", [](expr::Args& a) {
    return Value(fzrob_baze(a[0].as_log(false)));
});
const expr::Registrar reg_fusun_baze("FUSUN_BAZE", [](expr::Args& a) {
    // A first argument that is not text is passed as an empty one; fusun_baze does not use it, and
    // the mode is the second argument.
    return Value(fusun_baze(a[0].is_char() ? a[0].str() : "", a[1].as_log(false)));
});
const expr::Registrar reg_dajdokiexp("DAJDOKIEXP", [](expr::Args&) { return Value(dajdokiexp()); });
}  // namespace

}  // namespace exchange
