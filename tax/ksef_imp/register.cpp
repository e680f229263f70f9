// The received e-invoice register: the import menu, the object of one menu action (TKSF_IMP),
// the import parameters (the memory file "ssi" + enterprise + branch in E/KSEF_XML), the reading
// of the import folder into KSEF_IMP, and the copy of a received purchase into a goods receipt
// (KOP2EWI, KOP_DOK) with the purge of the rows already copied.
//
// The copy holds the semaphore of KSEF_IMP and the row's lock while the warehouse editor runs;
// both are given back on every way out, an exception of the editor included.
#include <filesystem>

#include "documents/editors.h"
#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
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
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"
#include "platform/xml/xml.h"
#include "tax/ksef_imp/ksef_imp.h"
#include "tax/ksef_shared.h"
#include "tax/ksef_writer/ksef_writer.h"
#include "tax/pozyksef/pozyksef.h"

using namespace platform;
using namespace tax::ksef_files;

namespace tax::ksef_imp {

namespace {

// Message texts here spell a Polish letter as a plain letter and a backtick and pass through this
// before display. Padding or cutting to a width is done on the converted text, as Op_Typ and
// skrtekst do, because the two forms may differ in length.
std::string pm(const std::string& t) {
    return text::_p(t);
}

db::WorkArea& area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError("KSF_IMP", std::string("nie otwarta baza ") + alias);
    return *w;
}

// Removes every occurrence of the characters from the text.
std::string without(std::string s, std::string_view chars) {
    std::string out;
    for (char c : s)
        if (chars.find(c) == std::string_view::npos) out += c;
    return out;
}

// The order is shared with the two arrays of glob_test, which are read by the same index: a name
// added here needs its type letter and fallback at the same place there, and the loop's 8 raised.
// The prefix matters too, because saving and releasing work on the mask "si_*".
const char* const kSi[] = {"si_init",   "si_kontr_k", "si_knt_akt", "si_pow_wpr",
                           "si_koja_2", "si_ozn_dst", "si_nipbrak", "si_d_obow"};

void glob_ini() {
    suite::declare_defaults(suite::ksef_import_defs());
}

// Run after a parameter file was restored: a variable whose type is not the expected letter is
// declared again with its fallback. So an si_kontr_k that came back as text becomes the number 1,
// and the typed reads in Par_Ini meet the type they ask for.
void glob_test() {
    const char types[] = {'L', 'N', 'N', 'C', 'L', 'L', 'C', 'N'};
    const Value fallback[] = {Value(false), Value(1),     Value(1),  Value(""),
                              Value(false), Value(false), Value(""), Value(1)};
    for (int i = 0; i < 8; ++i)
        if (memvar::type_of(kSi[i]) != types[i]) memvar::declare_public(kSi[i]) = fallback[i];
}

void glob_release() {
    memvar::release_publics("si_*");
}

}  // namespace

// ---- the object -----------------------------------------------------------------------------

TKSF_IMP::TKSF_IMP(bool z_par_edyt) {
    // The result is not used here. Whether the parameters were ever saved stays in si_init, which
    // ksf_start and PokazDoki test before they go further.
    Par_Ini(z_par_edyt);
    sciezkaImp = import_folder();
}

// An exception must not leave a destructor, or the program would be terminated. After an explicit
// Destroy this call does nothing.
TKSF_IMP::~TKSF_IMP() {
    try {
        Destroy();
    } catch (...) {
        // Given back as far as possible; the failure was shown where it arose.
    }
}

// The flag is set before the work, so a close that throws is not tried a second time by the
// destructor. The tables are closed first and only then is the work area saved by PokazDoki
// brought back; it is nil when PokazDoki did not run or found no current area.
bool TKSF_IMP::Destroy() {
    if (destroyed_) return true;
    destroyed_ = true;
    if (BazyOtwarte) {
        db::_close_set(tables_);
        BazyOtwarte = false;
    }
    if (!aSrodowisko.is_nil()) db::odtw_obszar(aSrodowisko);
    return true;
}

// Builds the table list from the program's module switches. With all of them off it has 12 names,
// ZAMIEN to CEN_TOW. KSEF_IMP, KONTRAHE and PRZEDS are in it whatever the switches say, since
// reading an invoice and finding its seller depend on them. Failure is shown to the operator and
// returned as false.
bool TKSF_IMP::OpenSet() {
    std::vector<std::string> t;
    if (memvar::log("_wrk_rozrach"))
        t = {"ZAMIEN", "ROZRACH", "WALUTY", "PLATNOSC"};
    else
        t = {"ZAMIEN", "WALUTY", "PLATNOSC"};
    if (memvar::log("_wrk_vat")) t.insert(t.end(), {"SUMY_VAT", "VAT", "VAT_WAL"});
    t.push_back("KSEF_IMP");
    if (memvar::log("_wrk_ksiega") && memvar::log("p_ksiega"))
        t.insert(t.end(), {"KSIEGA", "ZAKLAD_S"});
    t.insert(t.end(), {"KONTRAHE", "KNT_OPAK"});
    if (memvar::log("_wrk_ksiega") || memvar::log("_wrk_fk")) t.push_back("OPIS");
    t.insert(t.end(), {"PRZEDS", "ZAKLAD"});
    if (memvar::log("_wrk_fk") && memvar::log("p_fk"))
        t.insert(t.end(), {"GRUPY", "GRKONTA", "MATGRUPY", "MATKONTA"});
    else
        t.insert(t.end(), {"GRUPY", "MATGRUPY"});
    t.insert(t.end(), {"CENNIK", "CEN_TOW"});
    tables_.clear();
    // The joined list is kept in the object because Destroy must close exactly the set that was
    // opened.
    for (const std::string& n : t) tables_ += (tables_.empty() ? "" : " | ") + n;
    text_close = "ZAMIEN";
    // One mode letter for each table: 12 names take a string of 12 times 'S', shared access, so
    // other stations can work in the same tables.
    BazyOtwarte = db::_open_set(tables_, std::string(t.size(), 'S'));
    if (!BazyOtwarte)
        tk::kom3(Value::array({Value(pm("Nie otwarto baz przegla`du e-faktur:")),
                               Value(tk::table_failure_text(db::last_table_error()))}),
                 0, 0, 5);
    return BazyOtwarte;
}

// The current work area is saved before any table is opened, for Destroy to restore. The result is
// true on every path, also when the parameters were not saved or the tables did not open, so it
// tells the caller nothing about success.
bool TKSF_IMP::PokazDoki() {
    Value saved;
    if (db::areas().current()) db::zap_obszar(saved, db::areas().current()->alias(), 0);
    aSrodowisko = saved;
    if (!si_init) return true;
    if (OpenSet()) {
        // The result is not tested: when the reading is refused because the receiver is at work,
        // the browse still opens on the rows already registered.
        XMLe2Baza();
        PrzeglDoki();
    }
    return true;
}

// ---- parameters -----------------------------------------------------------------------------

std::string TKSF_IMP::parameter_file() {
    // The enterprise code and the branch are both in the name, so each branch keeps its own import
    // parameters.
    return fs::join(enterprise_ksef_folder(), "ssi" + suite::code_for_file(suite::przeds()) +
                                                  alltrim(suite::zaklad()) + memorxpf());
}

// Memory variables only carry the values between the file and the members: they are declared with
// defaults, overwritten from the file, copied to the members and released again. With z_ki_par
// true, as the parameter screen calls it, unsaved parameters are no error; otherwise they bring
// the message and false.
bool TKSF_IMP::Par_Ini(bool z_ki_par) {
    const std::string file = parameter_file();
    glob_ini();
    if (fs::file(file)) {
        restore_memvars(file, false);  // the file's values over the defaults
        glob_test();
    }
    si_init = memvar::log("si_init");
    si_kontr_k = static_cast<int>(memvar::num("si_kontr_k", 1));
    si_knt_akt = static_cast<int>(memvar::num("si_knt_akt", 1));
    si_pow_wpr = memvar::text("si_pow_wpr");
    si_koja_2 = memvar::log("si_koja_2");
    si_ozn_dst = memvar::log("si_ozn_dst");
    si_nipbrak = memvar::text("si_nipbrak");
    si_d_obow = static_cast<int>(memvar::num("si_d_obow", 1));
    // Released only after the copy above; from here on the members hold the values, and Par_Edyt
    // must declare the variables anew before it saves.
    glob_release();
    if (!z_ki_par && !si_init) {
        tk::kom3(Value::array({Value("Niezainicjowane parametry importu!"),
                               Value(pm("Przejdz` do opcji Parametry importu")),
                               Value("i zapisz dane.")}),
                 0, 0, 5);
        return false;
    }
    return true;
}

// The fields edit copies of the values, so Esc leaves both file and members as they were. On
// saving, the values go to the file and only the member si_init is changed; the other members keep
// what Par_Ini read. The new settings take effect in the next object, which ksf_start creates for
// each menu action.
bool TKSF_IMP::Par_Edyt() {
    tk::ColourSetGuard colours{Value(38)};
    const std::string file = parameter_file();
    Par_Ini(true);
    // The two texts are padded to the widths of their input pictures, 50 and 12, so there is room
    // to type; the padding is trimmed off again before saving.
    Value kojarz(si_kontr_k), aktual(si_knt_akt), powod(padr(si_pow_wpr, 50)), ponowne(si_koja_2),
        oznacz(si_ozn_dst), nipbrak(padr(si_nipbrak, 12)), obow(si_d_obow);
    tk::WindowGuard win(tk::_rozwin(-2, 2, 3, 12, 75, "Parametry importu z KSeF", Value(38)));
    Value lens = Value::array();
    const char* labels[] = {"Kojarzenie kontrahento`w:",
                            "Aktualizacja istnieja`cych kontrahento`w:",
                            "Powo`d wprowadzenia kontrahenta do ewidencji (ODO):",
                            "Ponowne kojarzenie kontrahento`w:",
                            "Edycja oznaczen` identyfikuja`cych dostawy (JPK_V7):",
                            "Tekst zaste`puja`cy pusty NIP kontrahenta:",
                            "Za date` obowia`zku w ewidencji przyjmowac` date`:"};
    // Row 7 is left out on purpose: the answer to the third label is too long to stand beside it
    // and is read on row 7, column 8. These rows must agree with the ones in the switch below.
    const int rows[] = {4, 5, 6, 8, 9, 10, 11};
    for (int i = 0; i < 7; ++i) {
        term::devpos(rows[i], 5);
        term::devout(tk::_len(labels[i], i + 1, lens));
    }
    // The column just behind label i, from the length that tk::_len stored while the label was
    // drawn at column 5. A stored length of 27 puts the field at column 32. The index is counted
    // from 0 here, while _len was given i + 1.
    auto after = [&](int i) {
        return 5 + static_cast<int>(lens.arr()[static_cast<size_t>(i)].as_num());
    };
    tk::StatlineGuard help(
        std::string("F2-Lista,\x18\x19-Wybo`r pozycji,\x1b\x1aSPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie"));
    const Value choices1 = Value::array({Value(pm(" Po numerze NIP           ")),
                                         Value(pm(" Re`cznie                  ")),
                                         Value(pm(" Po numerze NIP i re`cznie "))});
    const Value choices2 =
        Value::array({Value(pm(" Aktualizowac`     ")), Value(pm(" Nie aktualizowac` "))});
    const Value choices7 = Value::array({Value(pm(" Sprzedax`y   ")), Value(pm(" Wystawienia "))});
    int opcja = 1;
    tk::pikedycja(true);
    for (;;) {
        switch (opcja) {
            case 1:
                tk::wybor_op(4, after(0), kojarz, choices1);
                break;
            case 2:
                tk::wybor_op(5, after(1), aktual, choices2);
                break;
            case 3:
                tk::read_par(7, 8, powod, Value(std::string(50, 'X')));
                break;
            case 4:
                tk::wybor_op(8, after(3), ponowne);
                break;
            case 5:
                tk::wybor_op(9, after(4), oznacz);
                break;
            case 6:
                tk::read_par(10, after(5), nipbrak, Value(std::string(12, 'X')));
                break;
            default:
                tk::wybor_op(11, after(6), obow, choices7);
                break;
        }
        // Settles which of the seven fields comes next in opcja; a true result ends the editing.
        if (tk::inc_opcje(opcja, 7)) break;
    }
    // Taken at once after the loop, before a later dialog can put another key in its place. Any
    // ending other than Esc saves.
    const bool esc = term::lastkey() == term::K_ESC;
    if (!esc) {
        glob_ini();
        // The mark that the parameters were saved at least once. While it is false, ksf_start does
        // not open the register and Par_Ini sends the operator to the parameter screen.
        memvar::assign("si_init", Value(true));
        si_init = true;
        memvar::assign("si_kontr_k", kojarz);
        memvar::assign("si_knt_akt", aktual);
        memvar::assign("si_koja_2", ponowne);
        memvar::assign("si_ozn_dst", oznacz);
        memvar::assign("si_d_obow", obow);
        memvar::assign("si_pow_wpr", Value(alltrim(powod.as_str())));
        memvar::assign("si_nipbrak", Value(alltrim(nipbrak.as_str())));
        // The folder may not exist yet when an enterprise saves its parameters for the first time.
        if (!fs::isdir(enterprise_ksef_folder())) fs::makedir(enterprise_ksef_folder());
        save_memvars(file, "si_*");
        glob_release();
        if (memvar::num("p_query") > 2)
            tk::kom3(Value(pm("Parametry zostal`y zapamie`tane !")), 0, 0, 3);
    } else if (memvar::num("p_query") > 2) {
        tk::kom3(Value(pm("Parametry nie zostal`y zapamie`tane !")), 0, 0, 3);
    }
    return true;
}

// ---- reading --------------------------------------------------------------------------------

std::vector<std::string> TKSF_IMP::ListaXML() const {
    return xml_files(sciezkaImp);
}

// Registers each file of the import folder and then shows the counts. It returns true on every
// path, also when the receiver's lock file stops it or its own cannot be written, so the result
// does not say that anything was read.
bool TKSF_IMP::XMLe2Baza() {
    const std::string folder = enterprise_ksef_folder();
    if (fs::file(find_or_join(folder, "BLOK_DOK.imp"))) {
        tk::kom3(Value::array({Value(pm("Operacja niemox`liwa do wykonania w tej chwili.")),
                               Value(pm("Trwa import dokumento`w z KSeF."))}),
                 0, 0, 4);
        return true;
    }
    const std::string kop = fs::join(folder, "BLOK_DOK.kop");
    if (!fs::array2file(kop, std::vector<std::string>{"Blokada importu dokumentow z KSeF",
                                                      "Trwa kopiowanie zaimportowanych dokumentow",
                                                      "do bazy posredniej."}))
        return true;
    // Declared only after the lock file was written, so a run that could not write it removes
    // nothing. It refers to kop, which is declared earlier and therefore still exists when this
    // destructor runs, on an exception too.
    struct RemoveLock {
        const std::string& path;
        ~RemoveLock() { fs::e_filedelete(path); }
    } remove_lock{kop};

    // Listed after the lock file stands, so that the receiver, which respects it, does not add
    // files between the listing and the reading.
    const std::vector<std::string> files = ListaXML();
    int bad = 0, already = 0, cut = 0;
    {
        tk::WindowGuard note(
            tk::kom4(Value(pm("kopiowanie zaimportowanych pliko`w *.XML do bazy..."))));
        tk::WindowGuard bar(tk::initprogres());
        const int n = static_cast<int>(files.size());
        for (int i = 0; i < n; ++i) {
            tk::goprogres(i + 1, n);
            // One refused file does not end the reading: XML2Baza or DaneZXML has dealt with the
            // reason, and here it is only counted. A file registered earlier returns true and is
            // counted in already.
            if (!XML2Baza(files[static_cast<size_t>(i)], already, &cut)) ++bad;
        }
        // Opening DOKI_IMP below changes the current work area, so it is saved here and restored
        // after the table is closed.
        Value saved;
        if (db::areas().current()) db::zap_obszar(saved, db::areas().current()->alias(), 0);
        const std::string doki = find_or_join(folder, "DOKI_IMP.dbf");
        // Without the table, or when another station keeps it from being opened exclusively ("E"),
        // the emptying is left out and the reading still counts as done.
        if (fs::file(doki) &&
            db::_open_local(folder, std::filesystem::path(doki).filename().string(), "DOKI_IMP",
                            "E")) {
            if (db::WorkArea* d = db::areas().find("doki_imp")) {
                // Deleting only marks the records; pack then takes them out of the file, which
                // needs the exclusive opening above.
                for (d->go_top(); !d->eof(); d->skip(1)) d->delete_record();
                d->table().flush_record();
                d->table().pack();
            }
            db::_close_local("DOKI_IMP");
        }
        if (!saved.is_nil()) db::odtw_obszar(saved);
        // Three columns whatever the number, so the figures stay aligned: 7 gives "  7" and 1000
        // gives "***".
        auto count = [](int c) { return c > 999 ? std::string("***") : str(c, 3); };
        const int n_files = static_cast<int>(files.size());
        Array lines{
            Value(pm("Liczba zaimportowanych pliko`w:          ") + count(n_files)),
            Value(pm("Liczba bl`e`dnie odczytanych pliko`w:      ") + count(bad)),
            Value(pm("Liczba zapisanych dokumento`w do bazy:   ") + count(n_files - bad - already)),
            Value(pm("Liczba wczes`niej zapisanych dokumento`w: ") + count(already))};
        // Rows that keep the counterparty's name or address cut to the register's width.
        if (cut > 0)
            lines.push_back(Value(pm("Dokumenty ze skro`cona` nazwa` lub adresem:") + count(cut)));
        tk::kom3(Value::array(std::move(lines)), 0, 0, 0);
    }
    return true;
}

// The file is read and checked in full by DaneZXML before the register is touched. False means
// that the file was refused or its row could not be appended; the file then stays in the folder
// and is met again at the next reading.
bool TKSF_IMP::XML2Baza(const std::string& cPlik, int& ile_juz_jest, int* ile_skroc) {
    DaneXml d;
    if (!DaneZXML(cPlik, d)) return false;
    db::WorkArea& k = area("ksef_imp");
    Value saved;
    // Order 4 is the register's order by KSeF number, which the seek below relies on.
    db::zap_obszar(saved, "KSEF_IMP", 4);
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};
    // The number comes from the first 35 characters of the file name, so two files that differ
    // only after them are one invoice and the second is counted as already registered. This keeps
    // repeated readings of the same folder from adding rows.
    if (k.seek(Value(d.nr_ksef))) {
        ++ile_juz_jest;
        return true;
    }
    // The row is made whole in memory and appended in one write with its own lock, the lock
    // given back at once: a station killed meanwhile leaves no blank row naming no file, and a
    // row another station holds (a copy being edited) does not stop the reading.
    db::AreaGuard g(k.number());
    db::NewRecord r(k.table());
    r.put("rodz_dok", Value(d.rodz_dok));
    r.put("oper_kier", Value(d.oper_kier));
    r.put("nr_dowodu", Value(d.nr_dowodu));
    r.put("data_wyst", Value(d.data_wyst));
    r.put("wartosc", Value(d.wartosc, 15, 2));
    r.put("waluta", Value(d.waluta));
    r.put("nr_ksef", Value(d.nr_ksef));
    r.put("nazwa_knt", Value(d.nazwa_knt));
    r.put("nip", Value(d.nip));
    r.put("adres", Value(d.adres));
    r.put("plik_xml", Value(cPlik));
    if (!db::_appe_image(r.image(), false)) return false;
    k.table().flush_record();
    db::_db_unlock(1);
    // Counted only once the row is really appended; a cut text in a file already registered, or in
    // one whose append failed, does not raise the figure.
    if (d.cut && ile_skroc) ++*ile_skroc;
    return true;
}

// Used both for registering a file and for copying its row later, so both apply the same checks.
// Each refusal shows its own message, and callers need not add one. After false, d may be partly
// filled and must not be used.
bool TKSF_IMP::DaneZXML(const std::string& cPlik, DaneXml& d) {
    d = DaneXml{};
    // The KSeF number is taken from the file name, not from the invoice. A shorter name is padded
    // to 35 characters, so the key sought in the register has one fixed length.
    d.nr_ksef = padr(cPlik.substr(0, std::min<size_t>(35, cPlik.size())), 35);
    const std::string path = sciezkaImp + cPlik;
    // The name as a message can show it: a control character (a line break) as "?".
    std::string shown = cPlik;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32) c = '?';
    // A file refused is named with the reason; nothing of it reaches the register.
    auto refuse = [&](const std::string& why, const std::string& detail = {}) {
        Array lines{Value(pm("Plik " + shown + " nie zostal` zapisany do rejestru:")),
                    Value(pm(why))};
        if (!detail.empty()) lines.push_back(Value(pm(detail)));
        tk::kom3(Value::array(std::move(lines)), 0, 0, 7);
        return false;
    };
    // The register keeps the file by its name, which later opens it from the folder again: a name
    // with a folder part ("..\"), a drive, a wildcard or a control character is no file of the
    // folder that can be named safely.
    if (!fs::sprawdz_naz(cPlik)) return refuse("niepoprawna nazwa pliku.");
    std::string reason, detail;
    auto doc = read_fa3_file(path, reason, &detail);
    if (!doc) return refuse(reason, detail);
    db::WorkArea& pr = area("przeds");
    // PRZEDS is shared with the rest of the program, so its order and record are put back on every
    // way out of this method.
    db::KeepArea keep(&pr, db::KeepArea::kOrderRecord);
    pr.set_order(1);
    if (!pr.seek(Value(suite::przeds()))) {
        tk::kom3(Value(pm("Brak przedsie`biorstwa nr " + alltrim(suite::przeds()) + " w bazie!")),
                 0, 0, 3);
        return false;
    }
    // kept with its country prefix ("PL 526-..."), in either case, it is the same NIP
    const std::string own = bare_nip(db::field_text(pr, "nip"));
    const xml::Node f = doc->root();
    if (!f || f.name() != "Faktura") return refuse("to nie jest e-faktura.");
    // Texts are taken whole in the data code page, never with a character lost.
    std::string lost;
    // Remembers only the first field that cannot be converted and gives an empty text for it. The
    // refusal comes later, in the one test of lost after the last required text, so a new required
    // text must be converted before that test.
    auto conv = [&](const std::string& t, const char* what) {
        auto exact = received_text(t);
        if (!exact && lost.empty()) lost = what;
        return exact ? *exact : std::string();
    };
    const xml::Node p1 = f.child("Podmiot1");
    const xml::Node id1 = p1.child("DaneIdentyfikacyjne");
    const auto nip1 = id1.child_text("NIP");
    if (!nip1) return refuse("brak NIP sprzedawcy.");
    d.nip = without(alltrim(*nip1), "- ");
    // The seller is compared with this enterprise without separators and prefix: "PL
    // 123-456-32-18" becomes "PL1234563218" and then "1234563218". An equal NIP makes the invoice
    // a sale, "s". An empty NIP of the enterprise must match nobody, or a seller with an empty NIP
    // would turn the invoice into a sale; such an enterprise gets every invoice refused below.
    if (strtran(d.nip, "PL", "") == own && !own.empty()) {
        d.oper_kier = "s";
    } else {
        d.oper_kier = "z";
        const auto name = id1.child_text("Nazwa");
        if (!name) return refuse("brak nazwy sprzedawcy.");
        d.nazwa_knt = conv(*name, "nazwa sprzedawcy");
        const auto a1 = p1.child_text("Adres/AdresL1");
        if (!a1) return refuse("brak adresu sprzedawcy.");
        d.adres = conv(*a1, "adres sprzedawcy");
        // A purchase is this enterprise's only when it is the buyer.
        const auto nip2 = f.child("Podmiot2").child("DaneIdentyfikacyjne").child_text("NIP");
        const std::string buyer = nip2 ? strtran(without(alltrim(*nip2), "- "), "PL", "") : "";
        if (own.empty() || buyer != own)
            return refuse("nabywca" + (buyer.empty() ? std::string() : " (NIP " + buyer + ")") +
                          " nie jest tym przedsie`biorstwem.");
    }
    // For a sale the counterparty is the buyer, so the seller's NIP put into d.nip above is
    // replaced. The identifiers are tried in turn: a Polish NIP, an EU VAT number, another
    // identifier, and last the statement that there is none, which leaves the field empty.
    if (d.oper_kier == "s") {
        const xml::Node p2 = f.child("Podmiot2");
        const xml::Node id2 = p2.child("DaneIdentyfikacyjne");
        if (!id2) {
            tk::kom3(Value(pm("Bl`e`dnie okres`lony identyfikator drugiego podatnika.")), 0, 0, 5);
            return false;
        }
        if (auto n = id2.child_text("NIP")) {
            d.nip = without(alltrim(*n), "- ");
        } else if (id2.child("KodUE")) {
            const auto kod = id2.child_text("KodUE");
            const auto nr = id2.child_text("NrVatUE");
            if (!kod || !nr) return refuse("niepel`ny numer VAT UE nabywcy.");
            // Country code and number are joined as one text: "DE" and "123 456 789" are kept as
            // "DE123456789".
            d.nip = alltrim(*kod) + without(alltrim(*nr), "- ");
        } else if (auto nrid = id2.child_text("NrID")) {
            d.nip = conv(*nrid, "identyfikator nabywcy");
        } else if (auto brak = id2.child_text("BrakID"); brak && *brak == "1") {
            d.nip.clear();
        } else {
            tk::kom3(Value(pm("Bl`e`dnie okres`lony identyfikator drugiego podatnika.")), 0, 0, 5);
            return false;
        }
        const auto name = id2.child_text("Nazwa");
        if (!name) return refuse("brak nazwy nabywcy.");
        d.nazwa_knt = conv(*name, "nazwa nabywcy");
        // A buyer may have no address at all, and the field then stays empty; an address element
        // without its first line is refused.
        if (p2.child("Adres")) {
            const auto a1 = p2.child_text("Adres/AdresL1");
            if (!a1) return refuse("brak adresu nabywcy.");
            d.adres = conv(*a1, "adres nabywcy");
        }
    }
    const xml::Node fa = f.child("Fa");
    const auto waluta = fa.child_text("KodWaluty");
    const auto data = fa.child_text("P_1");
    const auto numer = fa.child_text("P_2");
    const auto p15 = fa.child_text("P_15");
    const auto rodz = fa.child_text("RodzajFaktury");
    if (!waluta || !data || !numer || !p15 || !rodz)
        return refuse("brak waluty, daty, numeru, kwoty lub rodzaju faktury.");
    d.waluta = conv(*waluta, "waluta");
    d.data_wyst = platform::stod(without(*data, "-"));
    d.nr_dowodu = conv(*numer, "numer faktury");
    d.rodz_dok = conv(*rodz, "rodzaj faktury");
    if (!lost.empty()) return refuse("znak spoza strony kodowej danych w polu: " + lost + ".");
    // The payment form: FA(3)'s code named through the map the e-invoice writer uses the other
    // way, or the description of another form. A description the data code page cannot hold
    // whole is left for the operator to choose.
    const xml::Node platnosc = fa.child("Platnosc");
    // The form code goes before the description: the description is looked at only when no code is
    // given and PlatnoscInna is "1". A form that cannot be named does not refuse the invoice.
    if (const auto code = platnosc.child_text("FormaPlatnosci")) {
        d.forma_plat = payment_form_of_code(*code);
    } else if (platnosc.child_text("PlatnoscInna").value_or("") == "1") {
        if (const auto opis = platnosc.child_text("OpisPlatnosci"))
            d.forma_plat = alltrim(received_text(*opis).value_or(""));
    }
    // The schema gave the date and the amount their form: here their range.
    if (d.data_wyst.empty() || dtos(d.data_wyst) != without(*data, "-"))
        return refuse("niepoprawna data wystawienia \"" + *data + "\".");
    const std::string amount = alltrim(*p15);
    const size_t point = amount.find('.');
    // Counts the digits before the decimal point without a minus sign: in "-1234.50" the point is
    // at position 5, less 1 for the sign, so 4. Without a point the whole text counts, so "1200"
    // also gives 4.
    const size_t whole = (point == std::string::npos ? amount.size() : point) -
                         (!amount.empty() && amount[0] == '-' ? 1 : 0);
    if (whole > 12) return refuse("kwota P_15 \"" + amount + "\" za duz`a dla rejestru.");
    d.wartosc = val(amount);
    // An invoice is owed something: only a correction lowers an amount, and only a settlement
    // invoice may have nothing left to pay after its advances.
    const std::string kind = upper_ascii(alltrim(d.rodz_dok));
    // The prefix test covers KOR, KOR_ZAL and KOR_ROZ alike. A VAT invoice of 0.00 is refused and
    // a ROZ of 0.00 passes, a ROZ below zero is refused, and a KOR_ZAL of -100.00 passes.
    if (kind.rfind("KOR", 0) != 0 && (d.wartosc < 0 || (d.wartosc == 0 && kind != "ROZ")))
        return refuse("kwota P_15 \"" + amount + "\" faktury " + alltrim(d.rodz_dok) +
                      " musi byc` wie`ksza od zera.");
    db::WorkArea& k = area("ksef_imp");
    // The counterparty's name and first address line (up to 512 characters in the file) are
    // kept cut to their fields: the register shows them, the file keeps them whole.
    for (auto [field, text] :
         {std::pair<const char*, std::string*>{"nazwa_knt", &d.nazwa_knt}, {"adres", &d.adres}}) {
        if (fits_field(k, field, *text)) continue;
        *text = alltrim(*text).substr(0, static_cast<size_t>(db::field_width(k, field)));
        d.cut = true;
    }
    // Every other text whole in its field of the register, or the file is refused.
    const struct {
        const char* field;
        const std::string& text;
        const char* what;
    } widths[] = {{"rodz_dok", d.rodz_dok, "rodzaj faktury"},
                  {"nr_dowodu", d.nr_dowodu, "numer faktury"},
                  {"waluta", d.waluta, "waluta"},
                  {"nip", d.nip, "NIP kontrahenta"}};
    for (const auto& w : widths)
        if (!fits_field(k, w.field, w.text))
            return refuse("za dl`ugi tekst dla rejestru: " + std::string(w.what) + ".");
    // The name may not be cut like the two texts above: Kop2Ewi opens the file and Del_Przeslane
    // deletes it by this field, and a shortened name would lead to no file or to another one.
    if (!fits_field(k, "plik_xml", cPlik)) return refuse("nazwa pliku za dl`uga dla rejestru.");
    return true;
}

// ---- copying into the program ---------------------------------------------------------------

namespace {

// A table of the branch open for a lookup: opened shared here when it was not open, and then
// closed again on the way out.
class OpenForLookup {
  public:
    // opened_ is true only when this object opened the table itself, so a table the caller already
    // had open stays open. A failed opening is not reported here; users look the alias up
    // afterwards and handle a null pointer.
    explicit OpenForLookup(const char* table)
        : table_(table), opened_(!db::_test_open(table) && db::_open_set(table, "S")) {}
    ~OpenForLookup() {
        if (opened_) db::_close_set(table_);
    }
    // A copy would close the same table a second time.
    OpenForLookup(const OpenForLookup&) = delete;
    OpenForLookup& operator=(const OpenForLookup&) = delete;

  private:
    const char* table_;
    bool opened_;
};

// The purchase-correction menu: the operation code chosen, empty on Esc.
std::string choose_correction(const std::string& purchase) {
    std::vector<std::string> rows;
    for (const auto& c : warehouse::kPurchaseCorrections) rows.push_back(pm(c.text));
    tk::MenuOptions mo;
    mo.current = 1;
    mo.title = pm("Korekta zakupu " + purchase);
    const int choice = tk::menu(rows, mo);
    // Menu choices count from 1 and the rows were added in the order of kPurchaseCorrections, so
    // choice 1 is element 0.
    return choice < 1 ? std::string()
                      : warehouse::kPurchaseCorrections[static_cast<size_t>(choice - 1)].code;
}

}  // namespace

std::optional<FaKorygowana> fa_korygowana(const xml::Node& f) {
    const xml::Node d = f.child("Fa/DaneFaKorygowanej");
    if (!d) return std::nullopt;
    FaKorygowana fa;
    // A number that the data code page cannot hold becomes empty, and kop_dok then treats the
    // correction as one that names no corrected invoice. The date is not used for matching, only
    // in the message about a purchase not found.
    fa.nr = alltrim(received_text(d.child_text("NrFaKorygowanej").value_or("")).value_or(""));
    fa.data = platform::stod(without(d.child_text("DataWystFaKorygowanej").value_or(""), "-"));
    fa.nr_ksef = alltrim(d.child_text("NrKSeFFaKorygowanej").value_or(""));
    return fa;
}

// Walks the supplier's documents in the branch and remembers the last match of each sort, each new
// one replacing the one before. A match by KSeF number wins over a match by the supplier's number
// even if it stands earlier in the order.
uint32_t corrected_purchase(const std::string& kontrahent, const FaKorygowana& fa) {
    OpenForLookup headers("NAGLOWEK");
    OpenForLookup kinds_table("DOKUMENT");
    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* kinds = db::areas().find("dokument");
    if (!n || !kinds) return 0;
    // Declared after the OpenForLookup objects and so destroyed before them: order and record are
    // restored while the tables are still open.
    db::KeepArea keep_n(n, db::KeepArea::kOrderRecord);
    db::KeepArea keep_k(kinds, db::KeepArea::kOrderRecord);
    n->set_order(5);
    kinds->set_order(1);
    const std::string branch = suite::przeds() + suite::zaklad();
    // The supplier's number is kept in 15 characters.
    const std::string number = alltrim(fa.nr.substr(0, std::min<size_t>(15, fa.nr.size())));
    uint32_t by_ksef = 0, by_number = 0;
    // Order 5 begins with the branch and the supplier. The soft seek stops at the first key not
    // below the one sought, so for a supplier without documents it lands on a foreign record or
    // the end, and the loop ends at once.
    for (n->seek(Value(branch + kontrahent), true); !n->eof(); n->skip(1)) {
        if (db::field_text(*n, "przeds") + db::field_text(*n, "zaklad") != branch ||
            db::field_text(*n, "kontrahent") != kontrahent)
            break;
        if (!kinds->seek(Value(branch + db::field_text(*n, "dokument"))) ||
            db::field_text(*kinds, "oper_kier") != "z" ||
            db::field_text(*kinds, "magazyn") != "3" || db::field_text(*kinds, "vat") != "0")
            continue;
        if (!fa.nr_ksef.empty() && alltrim(db::field_text(*n, "nr_ksef")) == fa.nr_ksef)
            by_ksef = n->recno();
        else if (!number.empty() && alltrim(db::field_text(*n, "nr_obcego")) == number)
            by_number = n->recno();
    }
    // Record numbers start at 1, so 0 is free to mean that neither sort of match was found.
    return by_ksef ? by_ksef : by_number;
}

bool kop_dok(const std::string& kontrahent, const std::string& nr_dowodu, Date data_wyst,
             const std::string& nr_ksef, const std::string& forma_plat,
             const std::optional<FaKorygowana>& korygowana) {
    db::WorkArea& k = area("ksef_imp");
    // The editor may move the register while it runs; the row to be marked is found again by this
    // number.
    const uint32_t row = k.recno();
    const std::string rodz = alltrim(db::field_text(k, "rodz_dok"));
    warehouse::ObrotyArgs a;
    a.operacja = "4";
    // A correction is no receipt of goods: taken as a receipt, both its rows (before and after)
    // would come in as stock. It becomes a correction of the purchase made from the invoice it
    // corrects, which must be in the program first.
    if (upper_ascii(rodz).rfind("KOR", 0) == 0) {
        const std::string head =
            "Dokument KSeF " + alltrim(nr_dowodu) + " jest faktura` koryguja`ca` (" + rodz + ").";
        if (!korygowana || korygowana->nr.empty()) {
            tk::kom3(Value::array({Value(pm(head)),
                                   Value(pm("Nie podaje numeru faktury korygowanej "
                                            "(DaneFaKorygowanej/NrFaKorygowanej).")),
                                   Value(pm("Wprowadz` ja` jako korekte` dokumentu zakupu "
                                            "z rejestru dokumento`w."))}),
                     0, 0, 5);
            return false;
        }
        const FaKorygowana& fa = *korygowana;
        const uint32_t rec = corrected_purchase(kontrahent, fa);
        db::WorkArea* n = db::areas().find("naglowek");
        if (!rec || !n) {
            const std::string invoice = "faktury nr " + fa.nr +
                                        (fa.data.empty() ? "" : " z dnia " + dtoc(fa.data)) +
                                        (fa.nr_ksef.empty() ? "" : " (KSeF " + fa.nr_ksef + ")");
            tk::kom3(
                Value::array({Value(pm(head)),
                              Value(pm("Nie znaleziono zakupu wprowadzonego z korygowanej")),
                              Value(pm(invoice + " od tego dostawcy.")),
                              Value(pm("Wprowadz` najpierw ten zakup, potem jego korekte`."))}),
                0, 0, 5);
            return false;
        }
        Value corrected;
        std::string purchase;
        {
            db::KeepArea keep(n, db::KeepArea::kOrderRecord);
            n->go_to(rec);
            corrected = Value::array(
                {Value(db::field_text(*n, "dok_obcego")), Value(db::field_text(*n, "nr_obcego")),
                 db::record_field(*n, "data_dok"), Value(db::field_text(*n, "waluta"))});
            purchase = alltrim(db::field_text(*n, "dokument")) + " " +
                       alltrim(db::field_text(*n, "nr_dowodu"));
        }
        // The menu comes before the editor is opened, so Esc leaves here with nothing written and
        // the register row unmarked.
        a.operacja = choose_correction(purchase);
        if (a.operacja.empty()) return false;
        a.Korygowany = corrected;
    }
    bool saved_doc = false;
    {
        Value state;
        if (db::areas().current()) db::zap_obszar(state, db::areas().current()->alias(), 0);
        struct Restore {
            Value& s;
            ~Restore() {
                if (!s.is_nil()) db::odtw_obszar(s);
            }
        } restore{state};
        a.cKontr = Value(kontrahent);
        a.DaneKSeF = Value::array({Value(alltrim(db::field_text(k, "plik_xml"))), Value(nr_dowodu),
                                   Value(data_wyst), Value(nr_ksef), Value(forma_plat)});
        // The list of added lots is emptied before the editor starts, so that what is dropped
        // after an abandoned document comes from this run and not from an earlier one.
        pozyksef::forget_added_lots();
        saved_doc = documents::above::obroty_run(a);
        // The lots made for an abandoned document are given back while still empty.
        if (saved_doc)
            pozyksef::forget_added_lots();
        else
            pozyksef::drop_added_lots();
    }
    // Marked only after the editor has saved and the work area is restored. If the lock is refused
    // the row stays unmarked although the document exists, and the result is still true; at the
    // next copy saved_from is the check that can notice it.
    if (saved_doc) {
        db::AreaGuard g(k.number());
        k.go_to(row);
        if (db::_rec_lock()) {
            db::put_field(k, "status", Value(1));
            db::put_field(k, "modul", Value("S"));
            k.table().flush_record();
            db::_db_unlock(1);
        }
    }
    return saved_doc;
}

namespace {

// Whether the register row (current, held) or another live row of its KSeF number was copied.
bool copied_before(db::WorkArea& k, uint32_t row) {
    if (db::field_num(k, "status") > 0) return true;
    const std::string nr = db::field_text(k, "nr_ksef");
    bool copied = false;
    {
        // The search below changes the order and the record, so the area's state is kept for the
        // time of the walk.
        db::KeepArea keep(&k, db::KeepArea::kAll);
        k.set_order(4);
        // Rows with the same number stand together in this order, so the walk ends at the first
        // other number. The row itself is passed over, since its status was tested above.
        for (k.seek(Value(nr)); !k.eof() && db::field_text(k, "nr_ksef") == nr; k.skip(1))
            if (k.recno() != row && db::field_num(k, "status") > 0) copied = true;
    }
    k.go_to(row);
    return copied;
}

}  // namespace

namespace {

// Whether a document of the supplier in the branch carries the KSeF number.
bool saved_from(const std::string& kontrahent, const std::string& nr_ksef) {
    const std::string nr = alltrim(nr_ksef);
    // Without this test an empty number would equal that of any document saved without one, and
    // the operator would be asked about a copy that was not made.
    if (nr.empty()) return false;
    OpenForLookup headers("NAGLOWEK");
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return false;
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    n->set_order(5);
    const std::string branch = suite::przeds() + suite::zaklad();
    // The same walk by branch and supplier as in corrected_purchase, but the document kind does
    // not matter here and the first match is enough.
    for (n->seek(Value(branch + kontrahent), true); !n->eof(); n->skip(1)) {
        if (db::field_text(*n, "przeds") + db::field_text(*n, "zaklad") != branch ||
            db::field_text(*n, "kontrahent") != kontrahent)
            break;
        if (alltrim(db::field_text(*n, "nr_ksef")) == nr) return true;
    }
    return false;
}

}  // namespace

// Copies the current register row: locks, checks for an earlier copy, settles the supplier, reads
// the invoice again and opens the editor. The result does not prove that a document was saved,
// since true is also returned when no supplier was settled or the file was refused by DaneZXML.
bool TKSF_IMP::Kop2Ewi() {
    tk::ColourSetGuard colours{Value(38)};
    memvar::PrivateScope scope;
    scope.declare("_oz_tow_GTU", Value(""));
    scope.declare("_oz_SW_MPP", Value(""));
    scope.declare("_oz_dow_dok", Value(""));
    db::WorkArea& k = area("ksef_imp");
    auto again = [] {
        return tk::decyzja(
            false, Value(pm("Mimo to chcesz go skopiowac` ponownie?")), 0, 0,
            Value::array({Value(pm("Dokument byl` jux` skopiowany do baz programu VORNA."))}));
    };
    // An earlier copy can be noticed at three points: here, on the row once locked, and among the
    // supplier's documents. Each later check is skipped when an earlier one has already asked, so
    // the operator answers at most once.
    const bool asked = db::field_num(k, "status") > 0;
    if (asked && !again()) return false;
    // The semaphore and lock calls take no table and work on the current area, so KSEF_IMP must be
    // current here. Their guards below select it again, because the editor may have left another
    // area current.
    db::AreaGuard g(k.number());
    if (!db::semaf_t(true)) return false;
    struct Semaphore {
        int area;
        ~Semaphore() {
            db::AreaGuard g(area);
            db::semaf_f(true);
        }
    } semaphore{k.number()};
    // Taken after the semaphore. The guards are destroyed in reverse order, so the row is unlocked
    // first and the semaphore given back last. If the lock is refused, the semaphore is still
    // returned.
    if (!db::_rec_lock()) return false;
    const uint32_t row = k.recno();
    struct Unlock {
        int area;
        uint32_t row;
        ~Unlock() {
            db::AreaGuard g(area);
            db::_db_unlock(1);
        }
    } unlock{k.number(), row};
    // The row as stored once held: another station may have copied it since this one read it,
    // or copied the row of the same KSeF number that two readings at once both appended.
    const bool asked_after_lock = !asked && copied_before(k, row);
    if (asked_after_lock && !again()) return false;
    const std::string plik = alltrim(db::field_text(k, "plik_xml"));
    std::string reason, detail;
    auto doc = read_fa3_file(sciezkaImp + plik, reason, &detail);
    if (!doc) {
        Array lines{Value(pm("Pliku " + plik + " nie odczytano:")), Value(pm(reason))};
        if (!detail.empty()) lines.push_back(Value(pm(detail)));
        tk::kom3(Value::array(std::move(lines)), 0, 0, 7);
        return false;
    }
    const xml::Node f = doc->root();
    if (!f || f.name() != "Faktura") {
        tk::kom3(Value(pm("Brak elementu \"Faktura\" w pliku " + plik)), 0, 0, 7);
        return false;
    }
    std::string id, why;
    if (!kop_kon(f, id, si_kontr_k, si_knt_akt, si_koja_2, si_nipbrak, &why)) {
        // An empty reason means that the operator gave up the choice in the customer picker, which
        // needs no message.
        if (!why.empty()) tk::kom3(Value(why), 0, 0, 7);
        return true;
    }
    // kop_kon leaves KONTRAHE standing on the supplier it found or added, so the code is read from
    // that record before anything else moves it.
    const std::string kontrahent = db::field_text(area("kontrahe"), "kontrahent");
    DaneXml d;
    if (!DaneZXML(plik, d)) return true;
    // A purchase made from this invoice before, whatever its row says: the receiver may have
    // left the file again after the copied rows were removed, or a station died between the
    // save and the row's mark.
    if (!asked && !asked_after_lock && saved_from(kontrahent, d.nr_ksef) && !again()) return false;
    // The checks above may have moved the register, and kop_dok works on the record it finds
    // current.
    k.go_to(row);
    return kop_dok(kontrahent, d.nr_dowodu, d.data_wyst, d.nr_ksef, d.forma_plat, fa_korygowana(f));
}

// Removes the rows of one status together with their files. Order 7 is the order by status, kept
// as one character, so nKtore 1 is sought as "1".
bool TKSF_IMP::Del_Przeslane(int nKtore) {
    db::WorkArea& k = area("ksef_imp");
    Value saved;
    db::zap_obszar(saved, "KSEF_IMP", 7);
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};
    const std::string key = str(nKtore, 1);
    std::vector<uint32_t> rows;
    // The record numbers are gathered first and the rows deleted afterwards, so the walk through
    // the order is not disturbed by deletions.
    for (k.seek(Value(key), true); !k.eof(); k.skip(1)) {
        if (str(db::field_num(k, "status"), 1) != key) break;
        rows.push_back(k.recno());
    }
    if (rows.empty()) return true;
    tk::WindowGuard note(tk::kom4(Value(pm("usuwanie przeniesionych dokumento`w..."))));
    tk::WindowGuard bar(tk::initprogres());
    // Each row once: a row whose lock is refused stays and is not tried again in this run.
    int i = 0;
    for (uint32_t r : rows) {
        tk::goprogres(++i, static_cast<double>(rows.size()));
        k.go_to(r);
        // With the lock refused the file is kept as well, so row and file stay together.
        if (!db::_rec_lock()) continue;
        const std::string plik = alltrim(db::field_text(k, "plik_xml"));
        // The file has to go with its row: left in the folder, it would be registered again at the
        // next reading, because its KSeF number would no longer be found. With an empty name, or
        // one that safe_join gives no path for, only the row is deleted.
        if (auto p = fs::safe_join(sciezkaImp, plik); p && !plik.empty()) fs::e_filedelete(*p);
        k.delete_record();
        k.table().flush_record();
        db::_db_unlock(1);
    }
    return true;
}

bool TKSF_IMP::Op_Typ(const std::string& cTyp) {
    const char* rows[] = {" VAT     - faktura podstawowa ",
                          " KOR     - faktura koryguja`ca ",
                          " ZAL     - faktura zaliczkowa  ",
                          " ROZ     - faktura rozliczaja`ca zaliczki ",
                          " UPR     - faktura uproszczona ",
                          " KOR_ZAL - korekta faktury zaliczkowej ",
                          " KOR_ROZ - korekta faktury rozliczaja`cej zaliczki "};
    std::vector<std::string> list;
    int pre = 1;
    for (int i = 0; i < 7; ++i) {
        list.push_back(padr(pm(rows[i]), 50));
        // Compares the seven characters of the kind in the raw row. Padding makes "KOR" into "KOR"
        // and four blanks, so it does not match KOR_ZAL or KOR_ROZ. A kind not in the list leaves
        // the cursor on the first row.
        if (pre == 1 && std::string(rows[i]).substr(1, 7) == padr(cTyp, 7)) pre = i + 1;
    }
    tk::MenuOptions o;
    o.current = pre;
    o.title = pm("Opis typo`w dokumento`w KSeF");
    // The menu only explains the kinds, so the choice is not used.
    tk::menu(list, o);
    return true;
}

// The text is converted before it is measured, so n counts displayed characters. With n = 10,
// "Hurtownia Nowa" has 14 and becomes "Hurtown...": 7 characters and three dots. For n below 3
// only the dots are left, and padr cuts them to n.
std::string skrtekst(const std::string& t, int n) {
    std::string s = text::_p(alltrim(t));
    if (static_cast<int>(s.size()) > n)
        s = s.substr(0, static_cast<size_t>(std::max(0, n - 3))) + "...";
    return padr(s, n);
}

// ---- the menu -------------------------------------------------------------------------------

bool ksf_start() {
    const std::vector<std::string> items = {padr(pm(" Parametry importu"), 48),
                                            pm(" Przegla`d dokumento`w i kopiowanie do ewidencji "),
                                            std::string(48, '\xC4'), padr(pm(" Wyjs`cie"), 50)};
    // The row the cursor starts on moves along with the work: after the parameters it is the
    // review, after the review it is the exit.
    int current = 1;
    for (;;) {
        Value keep;
        tk::MenuOptions o;
        o.current = current;
        o.title = "Opcje importu danych z KSeF";
        // The third row is the dividing line and cannot be chosen, yet it counts, so the exit is
        // choice 4. Esc gives 0 and is treated the same.
        o.selectable = {true, true, false, true};
        o.keep = &keep;
        const int choice = tk::menu(items, o);
        // Holds the menu's window until the end of this pass, also while an action runs; the next
        // pass draws the menu again.
        tk::WindowGuard window(keep);
        if (choice == 0 || choice == 4) {
            // With p_query at 1 or less the menu closes without asking.
            if (memvar::num("p_query") <= 1 ||
                tk::decyzja(true, Value(pm("Chcesz opus`cic` import danych?"))))
                return true;
            continue;
        }
        if (choice == 1) {
            TKSF_IMP o1(true);
            o1.Par_Edyt();
            o1.Destroy();
            current = 2;
        } else if (choice == 2) {
            // A new object reads the parameter file again, so settings saved a moment ago by the
            // first choice are in force. If they were never saved, its constructor shows the
            // message and the review is not opened.
            TKSF_IMP o2;
            if (o2.si_init) o2.PokazDoki();
            o2.Destroy();
            current = 4;
        }
    }
}

bool ksf_imp() {
    ksf_start();
    return true;
}

namespace {
// These objects register the two functions by name while the program starts, so that expressions
// can call them; SKRTEKST takes the text first and the width second.
const expr::Registrar reg_ksf_imp("KSF_IMP", [](expr::Args&) { return Value(ksf_imp()); });
const expr::Registrar reg_skrtekst("SKRTEKST", [](expr::Args& a) {
    return Value(skrtekst(a[0].as_str(), static_cast<int>(a[1].as_num())));
});
}  // namespace

}  // namespace tax::ksef_imp
