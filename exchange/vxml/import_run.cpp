// One suite-XML import run, its file identification and its document loop (see import.h).
//
// Invariants: the engine is ended, the report table closed, the run's table set closed and the
// header area put back on every exit of a run, an exception included (guards); the branch, the
// enterprise and the warehouse settings the loop changes are put back at its end the same way.
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "documents/settings_loaders.h"
#include "documents/version_compare.h"
#include "exchange/exchange.h"
#include "exchange/vxml/import.h"
#include "exchange/vxml/import_posting.h"
#include "exchange/vxml/import_report.h"
#include "exchange/vxml/import_values.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/params.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/vxml_conversion.h"
#include "platform/term/backend.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/xml_tree.h"
#include "platform/xml/xml.h"

using namespace platform;

namespace exchange {

namespace {

bool real_obroty(std::string_view operacja, std::string_view fiKonw, std::string& opisbledu,
                 const Value& imp_zakl) {
    return fim_obroty(operacja, Value(), Value(), Value(), fiKonw, opisbledu, imp_zakl);
}

}  // namespace

Seam<bool(std::string_view, std::string_view, std::string&, const Value&)> import_obroty(
    real_obroty);
Seam<bool(int, std::string_view, std::string&, bool&, const Value&, std::string_view)>
    import_faktura(fim_faktura);

namespace {

constexpr const char* kDefinition = "xml\\vxml.txt";
constexpr const char* kRunTables =
    "ROZRACH|WALUTY|PLATNOSC|KONTRAHE|KNT_OPAK|OSS_ST|OPIS|GRUPY|MATGRUPY|ZAMOW";

void kom(std::initializer_list<std::string> lines, int kind) {
    Array a;
    for (const std::string& l : lines) a.push_back(Value(l));
    tk::kom3(Value::array(std::move(a)), 0, 0, kind);
}

// A value read from the tree as the report shows it.
std::string shown(const Value& v) {
    if (v.is_char()) return v.str();
    if (v.is_num()) return alltrim(str(v.num(), 10, 0));
    if (v.is_date()) return vxmldata(v.date());
    if (v.is_log()) return v.log() ? "T" : "F";
    return "";
}

// A required value (field form) or an optional one (block form, "" when absent).
bool read(const char* name, Value& v, std::string& err, bool required) {
    return required ? va_value(Value(name), v, err, Value(true))
                    : va_value(Value(name), v, err, Value(), Value(""));
}

// Whether the bytes are UTF-8 text with at least one letter beyond ASCII: every byte above 127
// belongs to a well-formed sequence of two to four bytes. Polish letters in a one-byte code
// page stand alone or in pairs that are no such sequence.
bool utf8_beyond_ascii(const std::string& b) {
    bool multibyte = false;
    for (size_t i = 0; i < b.size();) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const size_t len = c >= 0xC2 && c <= 0xDF   ? 2
                           : c >= 0xE0 && c <= 0xEF ? 3
                           : c >= 0xF0 && c <= 0xF4 ? 4
                                                    : 0;
        if (len == 0 || i + len > b.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(b[i + k]) & 0xC0) != 0x80) return false;
        multibyte = true;
        i += len;
    }
    return multibyte;
}

// The encoding the file's XML declaration names ("" when it names none).
std::string declared_encoding(const std::string& b) {
    size_t at = b.rfind("<?xml", 0) == 0               ? 0
                : b.rfind("\xEF\xBB\xBF<?xml", 0) == 0 ? 3
                                                       : std::string::npos;
    if (at == std::string::npos) return "";
    const size_t end = b.find("?>", at);
    const std::string decl = b.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t e = decl.find("encoding");
    if (e == std::string::npos) return "";
    const size_t q = decl.find_first_of("\"'", e);
    if (q == std::string::npos) return "";
    const size_t q2 = decl.find(decl[q], q + 1);
    return q2 == std::string::npos ? "" : decl.substr(q + 1, q2 - q - 1);
}

// A file the tree engine reads but whose form shows it is no file of this exchange: its root
// in a namespace (an element of another format under the same name), or UTF-8 text under the
// declaration of a one-byte code page (each letter would be read as two others). "" for a sound
// file.
std::string form_fault(const std::string& path) {
    std::ifstream in(fs::map_path(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<xml::Document> doc = xml::Document::load_text(bytes);
    if (doc && !doc->root().namespace_uri().empty())
        return "Plik " + path + ": wezel glowny " + doc->root().name() + " w przestrzeni nazw " +
               doc->root().namespace_uri();
    const std::string enc = upper_ascii(alltrim(declared_encoding(bytes)));
    if (!enc.empty() && enc != "UTF-8" && enc != "UTF8" && utf8_beyond_ascii(bytes))
        return "Plik " + path + ": tekst w UTF-8, a deklaracja kodowania " + enc;
    return "";
}

// How many items of the name the current level holds (the walk leaves the level's first one
// current).
int items_named(const std::string& name) {
    int n = 0;
    for (bool more = tk::ie_nodetop(); more; more = tk::ie_nextnode())
        if (tk::ie_name() == upper_ascii(name)) ++n;
    return n;
}

// The engine's tree dropped at the end of a run.
struct EngineGuard {
    bool on = false;
    ~EngineGuard() {
        if (on) tk::ie_destroy();
    }
};

// The run's own tables, closed at its end.
struct TableSetGuard {
    bool on = false;
    ~TableSetGuard() {
        if (on) db::_close_set("ROZRACH");
    }
};

const std::array<const char*, 6> kStandards = {"",       "BRAK",   "MAZOVIA",
                                               "LATIN2", "CP1250", "ISOLATIN"};

// "StandardPl", optional: absent LATIN2, a number 1 to 5 names the standard; any other value
// (another number, a text) gives "" and the file is refused: its letters would be read wrong.
// The tree's position is the block's level afterwards.
std::string read_standard() {
    std::string ignored;
    if (!va_seek_node("StandardPl", ignored, false) || !tk::ie_childnode()) return "LATIN2";
    double code = 0;
    const bool read =
        tk::ie_seek("StandardPl") && !tk::ie_node() && number_of(tk::ie_value(), code);
    tk::ie_parentnode();
    if (!read) return "";
    const int n = static_cast<int>(code);
    return n >= 1 && n <= 5 && n == code ? kStandards[static_cast<size_t>(n)] : "";
}

// The document type of a "TypDokumentu" value: its two letters, "" outside 1 to 17.
std::string type_of(const Value& v) {
    double n = 0;
    if (!number_of(v, n)) return "";
    const auto& types = suite::vxml_types();
    if (n < 1 || n > static_cast<double>(types.size()) || n != static_cast<int>(n)) return "";
    return types[static_cast<size_t>(n) - 1];
}

// Reads "TypDokumentu" at the document's first child level into its type.
bool read_type(std::string& typ, std::string& err) {
    Value v;
    if (!read("TypDokumentu", v, err, true)) return false;
    typ = type_of(v);
    if (typ.empty()) {
        err = "Nieznany typ dokumentu: " + alltrim(shown(v));
        return false;
    }
    return true;
}

// Whether the enterprise and branch have the header of that reference.
bool header_present(const std::string& odnosnik) {
    db::SavedAreas saved;
    if (!saved.save("NAGLOWEK", 3)) return false;
    db::WorkArea& n = *db::areas().find("NAGLOWEK");
    return n.seek(Value(memvar::text("p_przds") + memvar::text("p_zkld") + odnosnik));
}

bool up(int levels, std::string& err) {
    for (int i = 0; i < levels; ++i)
        if (!va_parentnode(err)) return false;
    return true;
}

}  // namespace

std::string import_path(const std::string& name) {
    return memvar::text("vxml_imcat") + name;
}

// ---- Documents imported before ------------------------------------------------------------

namespace {

constexpr size_t kNameWidth = 32;  // the report's field names
constexpr size_t kNameKept = 24;   // of a longer key, before its check

}  // namespace

std::string report_key(const std::string& key) {
    if (key.size() <= kNameWidth) return key;
    uint32_t h = 2166136261u;  // FNV-1a of the whole key
    for (unsigned char c : key) {
        h ^= c;
        h *= 16777619u;
    }
    static const char* const hex = "0123456789ABCDEF";
    std::string check;
    for (int i = 6; i >= 0; --i) check += hex[(h >> (4 * i)) & 0xF];
    return key.substr(0, kNameKept) + "~" + check;
}

bool czy_przeslany(const std::string& cDok, std::string& opisbledu,
                   const std::string& full_key) {
    db::WorkArea* w = db::areas().find("fimprap");
    if (!w) return false;
    db::KeepArea keep(w, db::KeepArea::kAll);
    // A report written before long keys had names of their own holds such a key cut to the
    // name's width: found so, the document counts as imported then (it is never posted twice).
    const std::string legacy =
        full_key.size() > kNameWidth ? full_key.substr(0, kNameWidth) : std::string();
    bool any = false;
    for (double r = fimp_przeb() - 1; r >= 1; --r) {
        std::string v;
        if (!fdaj_pole(Value("Dokumenty"), Value(cDok), v, Value(r)) &&
            (legacy.empty() || !fdaj_pole(Value("Dokumenty"), Value(legacy), v, Value(r))))
            continue;
        v = alltrim(v);
        // A field written before its document's journal was committed: the document was
        // imported then only when its header is there (the recovery finished the journal).
        if (const std::optional<std::string> odn = pending_reference(v)) {
            if (!header_present(*odn)) continue;
            v = confirmed_outcome(v, r);
        }
        if (v.substr(0, 13) != "Zaimportowany") continue;
        any = true;
        if (v.size() >= 25 && v.substr(15, 10) == "poprzednio") {
            opisbledu = v;
        } else {
            const size_t p = v.find('|');
            const std::string before = p == std::string::npos ? v : v.substr(0, p);
            const std::string run =
                alltrim(before.size() > 4 ? before.substr(before.size() - 4) : before);
            opisbledu = "Zaimportowany, poprzednio (" + run + ")" +
                        (p == std::string::npos ? std::string() : v.substr(p));
        }
    }
    return any;
}

// ---- Target branches -------------------------------------------------------------------------

bool daj_im_zakl(const std::string& vml_e_zkld, const std::string& vml_i_zkld,
                 std::string& vml_zakl_d, std::string& opisbledu, bool& okdok) {
    okdok = true;
    vml_zakl_d.clear();
    std::string typ;
    bool walk = va_childnode(std::nullopt, opisbledu);
    int depth = walk ? 1 : 0;
    if (walk) walk = read_type(typ, opisbledu);
    for (const std::string& n :
         {std::string("DaneDokumentu"), typ, std::string("Tabela-pozycje")}) {
        if (!walk) break;
        walk = va_childnode(n, opisbledu);
        if (walk) ++depth;
    }
    auto first_is_line = [&] {
        if (!tk::ie_nodetop() || tk::ie_name() != "POZYCJA") {
            okdok = false;
            opisbledu = "Brak pozycji dokumentu";
            return false;
        }
        return true;
    };
    if (walk && first_is_line()) {
        bool end = false;
        while (!end && walk && okdok) {
            if (!tk::ie_node() || tk::ie_name() != "POZYCJA") {
                opisbledu = "Brak wezla: Pozycja";
                okdok = false;
                break;
            }
            walk = va_childnode(std::nullopt, opisbledu);
            if (!walk) okdok = false;
            if (walk) walk = va_childnode("Towar", opisbledu);
            Value v;
            if (walk) walk = va_value(Value("NrZakladu"), v, opisbledu, Value(), Value(0.0));
            if (walk) {
                const double n = v.is_num() ? v.num() : val(shown(v));
                const std::string digit = alltrim(str(n, 1));
                const std::string quoted = "\"" + str(n, 10) + "\"";
                const size_t at = static_cast<size_t>(n);
                if (digit.size() != 1 || vml_e_zkld.find(digit) == std::string::npos) {
                    opisbledu = quoted + " - nie eksportowany zaklad";
                    okdok = false;
                    vml_zakl_d.clear();
                } else if (at >= vml_i_zkld.size() || vml_i_zkld[at] == ' ') {
                    opisbledu = quoted + " - nie zdefiniowany zaklad importu";
                    okdok = false;
                    vml_zakl_d.clear();
                } else if (vml_zakl_d.find(vml_i_zkld[at]) == std::string::npos) {
                    vml_zakl_d += vml_i_zkld[at];
                }
                walk = up(2, opisbledu);
            }
            if (walk && okdok && !tk::ie_nextnode()) end = true;
        }
        if (walk) first_is_line();
    }
    // Back to the document node from wherever the walk stood.
    std::string ignored;
    for (int i = 0; i < depth; ++i) va_parentnode(ignored);
    return walk;
}

// ---- The document loop -----------------------------------------------------------------------

namespace {

struct LoopState {
    const ImportArgs& args;
    bool& okdoki;
    const std::string& imp_wersja;
    bool ok = true;
    // The current document's field was written by its save inside the journal unit, before
    // the commit.
    bool pending = false;
    std::string klucz, err;
    // The documents of this file met so far, each with the branch it was handled in, and how
    // many of them were imported (now or by an earlier run).
    std::set<std::string> seen;
    int documents = 0, imported = 0;
};

// What the last walk of a file came to, for the run's closing message.
struct Tally {
    int documents = 0, imported = 0;
};
Tally& last_tally() {
    static Tally t;
    return t;
}

// The width of a document's number in the header table: the open table's, else the field's
// declared 50.
size_t number_width() {
    db::WorkArea* n = db::areas().find("NAGLOWEK");
    return n && db::has_field(*n, "nr_dowodu") ? static_cast<size_t>(db::field_width(*n, "nr_dowodu"))
                                               : 50;
}

bool text_arg(const Value& v) {
    return v.is_char();
}

// One document at its document node, in the current branch.
void one_document(LoopState& s) {
    bool supported = true;
    std::string typ, outcome;
    bool& pending = s.pending;
    pending = false;
    // A warehouse that a document's kind conversion names holds for that document only: the
    // next one starts from the warehouse settings the walk (or its branch) gave.
    struct KeepWarehouse {
        Value mag = memvar::value("vxml_mag"), wmag = memvar::value("vxml_wmag");
        ~KeepWarehouse() {
            memvar::assign("vxml_mag", mag);
            memvar::assign("vxml_wmag", wmag);
        }
    } keep_warehouse;
    s.klucz.clear();
    s.err.clear();
    memvar::assign("cDokPierw", Value(""));
    bool& ok = s.ok;
    ok = va_childnode(std::nullopt, s.err);
    if (ok) ok = read_type(typ, s.err);
    if (ok) ok = va_childnode("DaneDokumentu", s.err);
    if (ok) ok = va_childnode(typ, s.err);
    if (ok) ok = va_childnode("Naglowek", s.err);
    Value sym, nr, data;
    std::string full_key;
    if (ok) ok = read("SymbolDokumentu", sym, s.err, false);
    if (ok) ok = read("NumerDokumentu", nr, s.err, true);
    if (ok) ok = read("DataDokumentu", data, s.err, true);
    if (ok) {
        const std::string symbol = padr(shown(sym), 3);
        full_key = typ + " " + symbol + " " + shown(nr);
        s.klucz = report_key(full_key);
        memvar::assign("cDokPierw", Value(symbol + " " + shown(nr) + " " + shown(data)));
        ok = va_parentnode(s.err);
    }
    if (!ok) return;
    std::string dup;
    // Met again in the same branch: a document that names two branches is handled once in
    // each of them, and the second is no repeat.
    const bool again = !s.seen.insert(memvar::text("p_zkld") + s.klucz).second;
    if (again) {
        // The same document twice in one file is posted once: the second is refused, its
        // report field added beside the first one's.
        outcome = fimp_opis(false, "Dokument powtorzony w pliku");
    } else if (alltrim(shown(nr)).empty()) {
        outcome = fimp_opis(false, "Brak numeru dokumentu");
    } else if (const size_t n = alltrim(shown(sym)).size(); n > 3) {
        // Cut to the kind's three characters, it would name another kind.
        outcome = fimp_opis(false, "Wartosc elementu SymbolDokumentu dluzsza niz pole dokument (" +
                                       std::to_string(n) + " > 3)");
    } else if (const size_t n = alltrim(shown(nr)).size(); n > number_width()) {
        // A number the header cannot hold whole is never handed to the posting, cut or not.
        outcome = fimp_opis(false, "Wartosc elementu NumerDokumentu dluzsza niz pole nr_dowodu (" +
                                       std::to_string(n) + " > " +
                                       std::to_string(number_width()) + ")");
    } else if (czy_przeslany(s.klucz, dup, full_key)) {
        outcome = dup;
    } else {
        std::string conv, why;
        if (suite::daj_konw_dok(memvar::text("vxml_imkon"), typ, conv, why)) {
            double mag = -1, mode = 0;
            if (suite::vxml_wymag(conv, mag, mode)) {
                if (mag > -1) memvar::assign("vxml_mag", Value(mag));
                if (mode > 0) memvar::assign("vxml_wmag", Value(mode == 2));
            }
            const std::string target = conv.substr(3, 2);
            const Value& ktore = s.args.KtoreDoki;
            std::string opis;
            bool posted = true;
            const PendingReportScope pending_scope(
                [&](const std::string& odn, const std::string& desc) {
                    pending =
                        fadd_pole(std::string("Dokumenty"), s.klucz, pending_outcome(odn, desc)) &&
                        frap_force();
                    // The run's note: this document stands once its header does.
                    if (pending) suite::run_marking(odn, "", s.klucz);
                    return pending;
                });
            try {
                if (host_profile()) {
                    if (target == "ZA")
                        ok = import_faktura(203, conv, opis, s.okdoki, s.args.vml_i_zkld,
                                            s.imp_wersja);
                    else
                        supported = false;
                } else if (ktore.is_char() && !contains(target, ktore.str())) {
                    supported = false;
                } else if (target == "FV" || target == "WZ" || target == "ZA") {
                    bool status = true;
                    ok = import_faktura(target == "ZA" ? 203 : 1, conv, opis, status,
                                        target == "ZA" ? Value() : s.args.vml_i_zkld, s.imp_wersja);
                } else if (target == "PW" || target == "WW" || target == "PZ") {
                    // The branch table goes with a warehouse document as with an invoice: in
                    // branch mode each branch takes only its own lines, never the whole
                    // document once per branch.
                    ok = import_obroty(target == "PW" ? "3" : (target == "WW" ? "1" : "4"), conv,
                                       opis, s.args.vml_i_zkld);
                } else {
                    supported = false;
                    posted = false;
                }
            } catch (const term::ScriptEnded&) {
                throw;
            } catch (const std::exception& e) {
                // A posting that cannot be made (a table it cannot use, a routine missing)
                // stops the walk with its reason, as the operator reads it; the routine's own
                // words go to the event log.
                ok = false;
                opis = fimp_opis(false, text::_p(tk::failure_text(e)));
            }
            if (!supported) posted = false;
            if (posted) outcome = opis;
            if (!ok) s.err = opis;
        } else {
            outcome = why;
        }
    }
    if (ok && !supported) outcome = fimp_opis(false, "Nieobslugiwany typ dokumentu");
    // Once the save got as far as its commit, whether the document is there is the journal's
    // to say: a refusal after it (a replay left to the recovery) keeps the field's first form.
    if (ok) {
        ++s.documents;
        if (outcome.rfind("Zaimportowany", 0) == 0) {
            ++s.imported;
            suite::run_done(s.klucz);
        }
    }
    if (ok && !(pending && refused_outcome(outcome)))
        ok = fadd_pole(std::string("Dokumenty"), s.klucz, outcome, again);
    if (ok) ok = up(3, s.err);
    // A posting that left the reader elsewhere would end the walk as if the file were done,
    // its remaining documents never read: the run stops instead.
    if (ok && tk::ie_name() != "DOKUMENT") {
        ok = false;
        s.err = "Brak wezla: Dokument";
    }
}

}  // namespace

bool vxml_doki(const ImportArgs& args, bool& okdoki, const std::string& imp_wersja) {
    const std::string przds = memvar::text("p_przds"), zkld = memvar::text("p_zkld");
    const Value mag = memvar::value("vxml_mag"), wmag = memvar::value("vxml_wmag");
    const bool branch_mode = args.vml_zakl.is_char() && args.vml_zakl.str().size() > 1 &&
                             text_arg(args.vml_e_zkld) && text_arg(args.vml_i_zkld) &&
                             args.avml_mag.is_array() && args.avml_mag.arr().size() == 10;
    struct Restore {
        std::string przds, zkld;
        Value mag, wmag;
        bool branch_mode;
        ~Restore() {
            memvar::assign("p_zkld", Value(zkld));
            memvar::assign("p_przds", Value(przds));
            if (branch_mode) suite::ini_sp(przds, zkld);
            memvar::assign("vxml_mag", mag);
            memvar::assign("vxml_wmag", wmag);
        }
    } restore{przds, zkld, mag, wmag, branch_mode};
    memvar::PrivateScope scope;
    scope.declare("zkld_imp", Value(zkld));
    scope.declare("cDokPierw", Value(""));
    scope.declare("okdok", Value(true));
    // The file's format version, for the postings that read what it carries.
    scope.declare("imp_wersja", Value(imp_wersja));
    okdoki = true;
    LoopState s{args, okdoki, imp_wersja, true, false, {}, {}, {}, 0, 0};
    s.ok = va_childnode("Dane-dokumenty", s.err);
    const bool section = fadd_sekcja("Dokumenty", s.ok ? std::string() : s.err);
    if (s.ok) s.ok = section;
    last_tally() = {};
    if (s.ok && !tk::ie_nodetop()) {
        // A file without documents imported nothing: the run says so.
        okdoki = false;
        fadd_pole(std::string("Dokumenty"), "Brak dokumentow w pliku", std::string(""));
    } else if (s.ok) {
        bool end = false;
        while (!end && s.ok) {
            memvar::assign("okdok", Value(true));
            std::string targets;
            if (branch_mode) {
                bool okdok = true;
                s.ok = daj_im_zakl(args.vml_e_zkld.str(), args.vml_i_zkld.str(), targets, s.err,
                                   okdok);
                memvar::assign("okdok", Value(okdok));
                if (!okdok) okdoki = false;
            }
            for (size_t t = 0; s.ok && memvar::log("okdok"); ++t) {
                if (branch_mode) {
                    if (t >= targets.size()) break;
                    const std::string code(1, targets[t]);
                    memvar::assign("p_zkld", Value(code));
                    suite::ini_sp(przds, code);
                    const size_t at = static_cast<size_t>(code[0] - '0') + 1;
                    if (at >= 1 && at <= 10) {
                        const Value& e = args.avml_mag.at(at);
                        if (e.is_array() && e.arr().size() >= 2) {
                            memvar::assign("vxml_mag", e.at(1));
                            memvar::assign("vxml_wmag", e.at(2));
                        }
                    }
                }
                one_document(s);
                if (!branch_mode) break;
            }
            if (s.ok && okdoki && !tk::ie_nextnode()) end = true;
            if (!s.ok || !okdoki) break;
        }
    }
    last_tally() = {s.documents, s.imported};
    if (s.ok)
        s.ok = va_parentnode(s.err);
    else if (!s.pending)
        fadd_pole(std::string("Dokumenty"), s.klucz, s.err, true);
    return s.ok;
}

// ---- The identification block ----------------------------------------------------------------

bool vxml_idpliku(std::string& opisbledu, std::string& imp_wersja) {
    imp_wersja.clear();
    // A file of two identification blocks (or two document parts) says two things of itself:
    // it is refused, not read by its first block.
    for (const char* once : {"Id_pliku", "Dane-dokumenty"})
        if (items_named(once) > 1) {
            opisbledu = std::string("Powtorzony wezel: ") + once;
            fadd_sekcja("Identyfikacja pliku", opisbledu);
            return false;
        }
    bool ok = va_childnode("Id_pliku", opisbledu);
    const bool entered = ok;
    const bool section = fadd_sekcja("Identyfikacja pliku", entered ? "" : opisbledu);
    if (entered) ok = section;
    auto field = [&](const char* elem, const char* name, bool required) {
        if (!ok) return;
        Value v;
        ok = read(elem, v, opisbledu, required);
        if (ok) ok = fadd_pole(std::nullopt, name, shown(v));
    };
    field("Id_Producenta", "Producent", true);
    field("Telefon", "Telefon", true);
    field("Fax", "Fax", false);
    field("Email", "Email", false);
    if (ok) {
        Value v;
        ok = read("Wersja", v, opisbledu, true);
        if (ok) {
            imp_wersja = alltrim(shown(v));
            // A file of a later format than this program knows, or of none it knows (the
            // earliest is 27.04), is refused whole.
            double number = 0;
            if (por_str("33.02", imp_wersja, "<") || imp_wersja.empty() ||
                !platform::parse_plain_decimal(imp_wersja, number) || number < 27.04) {
                opisbledu = "Bledny nr wersji (wymagany: " + imp_wersja + ")";
                ok = false;
            }
            if (!fadd_pole(std::nullopt, "Wersja", ok ? imp_wersja : opisbledu)) ok = false;
        }
    }
    if (ok) {
        Value d, t;
        ok = read("Data", d, opisbledu, true);
        if (ok) ok = read("Czas", t, opisbledu, true);
        if (ok) ok = fadd_pole(std::nullopt, "Data/czas pliku", shown(d) + "/" + shown(t));
    }
    if (ok) {
        const std::string standard = read_standard();
        if (standard.empty()) {
            opisbledu = "Niepoprawny standard polskich znakow (StandardPl)";
            ok = false;
        } else {
            fimp_pl(standard);
            ok = fadd_pole(std::nullopt, "Polskie znaki", standard);
        }
    }
    if (ok) ok = va_parentnode(opisbledu);
    if (!ok && !opisbledu.empty()) fadd_sekcja("Identyfikacja pliku", opisbledu);
    return ok;
}

// ---- The run ---------------------------------------------------------------------------------

bool vxml_imp1(const ImportArgs& args) {
    db::WorkArea* nagl = db::areas().find("NAGLOWEK");
    std::optional<db::KeepArea> keep_nagl;
    if (nagl) keep_nagl.emplace(nagl, db::KeepArea::kAll);
    const int selected = db::areas().current_area();
    struct Reselect {
        int area;
        ~Reselect() { db::areas().select_area(area); }
    } reselect{selected};
    memvar::PrivateScope scope;
    scope.declare("zkld_imp", Value(memvar::text("p_zkld")));
    bool okdoki = true;
    const bool host = host_profile();
    std::string name;
    TableSetGuard set;
    if (host) {
        name = suite::eh_i_file();
        if (name.empty()) {
            suite::eh_zap_err(
                1015, "Niepoprawna nazwa pliku importu: " + alltrim(memvar::text("eh_i_file")));
            return false;
        }
    } else {
        if (!db::_open_set(kRunTables, "SSSSSSSSSS")) {
            kom({tk::table_failure_text(db::last_table_error())}, 3);
            return false;
        }
        set.on = true;
        if (!fdaj_plik(memvar::text("vxml_imcat"), name)) return false;
    }
    EngineGuard engine;
    engine.on = tk::ie_init(20);
    if (!engine.on) {
        if (!host) kom({"Niezainicjowany modul` importu !"}, 3);
        return false;
    }
    std::string ie_err;
    bool read_in = tk::ie_import(kDefinition, import_path(name), ie_err);
    if (read_in) {
        ie_err = form_fault(import_path(name));
        read_in = ie_err.empty();
    }
    if (!read_in) {
        if (host)
            suite::eh_zap_err(1015, ie_err.empty() ? "Import-kwartel" : ie_err);
        else if (ie_err.empty())
            kom({"Bl`a`d inicjacji importu !", "Plik: " + name}, 4);
        else
            kom({"Bl`a`d inicjacji importu !", ie_err}, 4);
        return false;
    }
    ReportGuard report_guard;
    const bool report = frap_init(name);
    bool ok = report;
    std::string err, wersja;
    if (report) {
        db::WorkArea& w = *db::areas().find("fimprap");
        w.set_order(1);
        if (w.seek(Value(text::_pl(memvar::text("p_przds") + memvar::text("p_zkld"))), false, true))
            fimp_przeb(db::field_num(w, "przebieg"));
        else if (fimp_przeb() >= 999)
            // The count goes on from the run before, but the limit is each file's own: a file
            // with no run of this enterprise and branch is not refused by another file's count.
            fimp_przeb(0.0);
        const double run = fimp_przeb();
        if (run >= 999) {
            if (host)
                suite::eh_zap_err(1009, "Przebieg: " + alltrim(str(run, 10, 0)));
            else
                kom({"Mox`na wykonac` co najwyx `ej 999 odczyto`w z pliku importu !"}, 3);
            ok = false;
        } else {
            fimp_przeb(run + 1);
        }
    }
    if (ok && report) {
        ok = fadd_sekcja("VORNA - Import danych");
        if (ok) ok = fadd_pole(std::nullopt, "Przebieg nr:", str(fimp_przeb(), 3));
        if (ok)
            ok = fadd_pole(std::nullopt,
                           "Data/czas przebiegu:", dtoc(today()) + "/" + time_hhmmss());
    }
    if (ok && report) ok = va_childnode("VORNA_Eksport", err);
    if (!ok && report) fadd_sekcja("VORNA - Import danych", err);
    if (ok && report) ok = vxml_idpliku(err, wersja);
    // A station killed in the middle of the documents leaves each of them imported whole or not
    // at all: its next start says which file it was and how far the run got.
    std::optional<suite::RunEnd> run_end;
    if (ok && report) {
        suite::begin_run("import", alltrim(name));
        run_end.emplace();
    }
    if (ok && report) ok = vxml_doki(args, okdoki, wersja);
    run_end.reset();
    if (ok && report) ok = va_parentnode(err);
    tk::ie_destroy();
    engine.on = false;
    if (report) {
        if (ok && okdoki) {
            if (fadd_sekcja("VORNA - koniec importu"))
                fadd_pole(std::nullopt,
                          "Data/czas zakonczenia:", dtoc(today()) + "/" + time_hhmmss());
        } else if (fadd_sekcja("Import niedokonczony")) {
            fadd_pole(std::nullopt, "Blad", err);
        }
    }
    // The closing message says what the run came to: a run that imported nothing, or only part
    // of the file, does not say it succeeded.
    const Tally tally = last_tally();
    const bool whole = ok && okdoki && tally.documents > 0 && tally.imported == tally.documents;
    std::string closing = "Import zakon`czyl` sie` niepowodzeniem";
    if (whole)
        closing = "Import zakon`czyl` sie` powodzeniem";
    else if (ok && tally.imported > 0)
        closing = "Zaimportowano " + std::to_string(tally.imported) + " z " +
                  std::to_string(tally.documents) + " dokumento`w";
    else if (ok)
        closing = "Nie zaimportowano x`adnego dokumentu";
    if (!host && report) {
        if (tk::decyzja(true, Value("Chcesz obejrzec` raport z jego przebiegu?"), 0, 0,
                        Value::array({Value(closing)})))
            fimp_rapdr(name, Value(), false);
    }
    // Deleting the file is proposed only when it holds nothing the run left out: after a run
    // that left out a document, Enter keeps the file (its only copy).
    if (ok &&
        tk::decyzja(
            whole, Value("Usuna`c` plik importu " + alltrim(name) + " ?"), 0, 0,
            Value::array({Value(whole ? std::string("Import zakon`czony powodzeniem") : closing)})))
        // Only the file: its run report stays, and refuses the same file delivered again.
        delete_import_file(memvar::text("vxml_imcat"), name);
    return ok && okdoki;
}

namespace {
ImportArgs args_of(const expr::Args& a) {
    return ImportArgs{a[0], a[1], a[2], a[3], a[4]};
}
const expr::Registrar reg_vxml_imp1("VXML_IMP1",
                                    [](expr::Args& a) { return Value(vxml_imp1(args_of(a))); });
const expr::Registrar reg_fimp_opis("FIMP_OPIS", [](expr::Args& a) {
    return Value(fimp_opis(a[0].as_log(false), a[1].is_char() ? a[1].str() : "", a[2]));
});
const expr::Registrar reg_czy_przeslany("CZY_PRZESLANY", [](expr::Args& a) {
    std::string opis = a[1].is_char() ? a[1].str() : "";
    const bool r = czy_przeslany(a[0].is_char() ? a[0].str() : "", opis);
    a[1] = Value(opis);
    return Value(r);
});
}  // namespace

}  // namespace exchange
