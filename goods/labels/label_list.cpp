// The label definitions of a branch and device kind (ETIKIETY): the list that defines them or
// chooses one for printing, the header form with its name checks, the field assignment screen,
// the saves under the table lock, and labels for goods chosen in the goods generator.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "goods/groups/groups.h"
#include "goods/groups/groups_internal.h"
#include "goods/labels/labels.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/achoice.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using platform::Value;
namespace db = platform::db;
namespace memvar = platform::memvar;
namespace fs = platform::fs;
namespace tk = platform::tk;
namespace term = platform::term;
namespace text = platform::text;

namespace goods::label_print {
namespace {

// The limit is shared by the header form, the list column and ok_etykieta, whose message has the
// number 22 written out and must change with it.
constexpr int kNameLen = 22;
// The three device arrays run in parallel: wyb_etiurz turns a menu row into a code by its index,
// and eti_etykiety picks the title with 0 for "vor" and 1 otherwise.
const char* const kDevices[] = {"vor", "eti"};
const char* const kDeviceTexts[] = {" Ogo`lnodoste`pne drukarki           ",
                                    " EtiSoft - drukarki specjalizowane "};
const char* const kDeviceTitles[] = {"Drukarki ogo`lnodoste`pne", "Drukarki EtiSoft"};

// Sets how much is asked: at 1 the exits, the clearing of fields and the usual confirmations go
// through without a question, above 1 adding, editing and deleting are confirmed, and above 2 a
// successful save is reported too.
double p_query() {
    return memvar::num("p_query");
}

void message(const std::vector<std::string>& lines) {
    Value a = Value::array({});
    for (const std::string& l : lines) a.arr().push_back(Value(l));
    tk::kom3(a, 0, 0, 3);
}

db::WorkArea* etikiety() {
    return db::areas().find("ETIKIETY");
}

// The seek key goes through _pl, while label_records compares the field texts with the unconverted
// prefix; the two forms must not be mixed.
std::string scope_key(const std::string& urzadzenie) {
    return text::_pl(platform::suite::zaklad() + urzadzenie);
}

// The records of the branch and device in order 1.
std::vector<uint32_t> label_records(db::WorkArea& e, const std::string& urzadzenie) {
    std::vector<uint32_t> out;
    // The caller's order and record come back when this ends, so the list can be read again while
    // ETIKIETY stands on a chosen label.
    db::KeepArea keep(&e, db::KeepArea::kOrderRecord);
    e.set_order(1);
    const std::string prefix = platform::suite::zaklad() + urzadzenie;
    if (!e.seek(Value(scope_key(urzadzenie)), true)) {
        // A soft seek stands on the next key; the test below keeps to the prefix.
    }
    while (!e.eof() && db::field_text(e, "zaklad") + db::field_text(e, "urzadzenie") == prefix) {
        // Record numbers are collected, not positions in the order, so each list row can be
        // reached later with go_to whatever has been sought in between.
        out.push_back(e.recno());
        e.skip(1);
    }
    return out;
}

// Copies the current record, so ETIKIETY must already stand on the label. The branch and the
// firmowa mark are left out; write_def takes the branch from the current settings and does not
// touch the mark.
LabelDef current_def(db::WorkArea& e) {
    LabelDef d;
    d.urzadzenie = db::field_text(e, "urzadzenie");
    d.etykieta = db::field_text(e, "etykieta");
    d.rozdz = db::field_text(e, "znak_rozdz");
    d.ogran = db::field_text(e, "znak_ogran");
    d.konca = db::field_text(e, "znak_konca");
    d.parametry = db::field_text(e, "parametry");
    d.doddane = db::field_text(e, "doddane");
    return d;
}

// Writes into the current record, so callers first append or stand on the right one and hold the
// table lock. Flushing at the end puts the data out before the caller releases that lock.
void write_def(db::WorkArea& e, const std::string& urzadzenie, const LabelDef& d) {
    db::put_field(e, "zaklad", Value(platform::suite::zaklad()));
    db::put_field(e, "urzadzenie", Value(urzadzenie));
    db::put_field(e, "etykieta", Value(d.etykieta));
    db::put_field(e, "znak_rozdz", Value(d.rozdz));
    db::put_field(e, "znak_ogran", Value(d.ogran));
    db::put_field(e, "znak_konca", Value(d.konca));
    db::put_field(e, "parametry", Value(d.parametry));
    db::put_field(e, "doddane", Value(d.doddane));
    db::flush_all();
}

// The results are ignored on purpose of order: the label is already saved by then, and a failed
// INI write is reported to the user by the called function without undoing the save.
void write_ini(const std::string& urzadzenie, const LabelDef& d) {
    if (urzadzenie == "vor")
        znvor2ini(d.etykieta, d.rozdz, d.ogran, d.konca);
    else
        znaki2ini(d.rozdz, d.ogran, d.konca);
}

// The label's header (name and the three characters) shown, and edited when `edycja`.
bool eti_ed_nagl(bool edycja, bool nowa, const std::string& urzadzenie, LabelDef& d) {
    tk::ColourSetGuard colours(Value(38));
    // The name is brought to exactly 22 characters to fit the form's mask, padded when short and
    // cut when longer.
    Value name(platform::padr(d.etykieta, kNameLen).substr(0, kNameLen));
    // A blank or empty character gets its default, so a new label, which eti_nowa starts with
    // blanks, opens with a semicolon, a quote and a full stop.
    Value rozdz(d.rozdz.empty() || d.rozdz == " " ? std::string(";") : d.rozdz);
    Value ogran(d.ogran.empty() || d.ogran == " " ? std::string("\"") : d.ogran);
    Value konca(d.konca.empty() || d.konca == " " ? std::string(".") : d.konca);
    const int right = term::maxcol() - 1;
    Value okno = tk::_rozwin(1, 2, 1, 5, right, "", Value(38));
    auto show = [&] {
        term::devpos(3, 4);
        term::devout(text::_p("Nazwa etykiety:"));
        term::devpos(4, 4);
        term::devout(text::_p("Znak rozdzielaja`cy:"));
        term::devpos(4, 27);
        term::devout(text::_p("Znak ograniczaja`cy:"));
        term::devpos(4, 50);
        term::devout(text::_p("Znak kon`ca linii:"));
        term::devpos(3, 21);
        term::devout(text::_p(name.str()));
        term::devpos(4, 24);
        term::devout(rozdz.str());
        term::devpos(4, 47);
        term::devout(ogran.str());
        term::devpos(4, 68);
        term::devout(konca.str());
    };
    show();
    // In display mode the window is left open so that the header stays above the parameter list.
    // The false returned here says nothing about the data.
    if (!edycja) return false;  // the caller restores the screen
    bool result = false;
    {
        tk::StatlineGuard help(tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," +
                               tk::unichr(27) + tk::unichr(26) + "-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        // The same check runs again under the table lock when the label is saved; here it gives
        // the answer while the name is still being typed.
        Value check = term::make_block(
            [&](std::span<Value>) { return Value(ok_etykieta(nowa, urzadzenie, name.str())); });
        int opcja = 1;
        for (;;) {
            switch (opcja) {
                case 1:
                    tk::read_par(3, 21, name, Value(std::string(kNameLen, 'X')), check);
                    break;
                case 2:
                    tk::read_par(4, 24, rozdz, Value("X"));
                    break;
                case 3:
                    tk::read_par(4, 47, ogran, Value("X"));
                    break;
                default:
                    tk::read_par(4, 68, konca, Value("X"));
                    break;
            }
            // inc_opcje moves opcja among the four fields and returns true once the form is to be
            // left; until then the loop reads the field it now points to.
            if (!tk::inc_opcje(opcja, 4, 3)) continue;
            if (term::lastkey() != term::K_ESC) {
                // If the user does not accept clashing characters, the form stays open. d is
                // filled only after this point, so Esc leaves the caller's definition as it was.
                if (!ok_separatory(rozdz.str(), ogran.str(), konca.str())) continue;
                d.etykieta = name.str();
                d.rozdz = rozdz.str();
                d.ogran = ogran.str();
                d.konca = konca.str();
                result = true;
                break;
            }
            // Leaving with Esc asks for confirmation only when the name is empty; a refusal
            // returns to the form.
            if (platform::alltrim(name.str()).empty() &&
                !tk::decyzja(true, Value("Chcesz porzucic` edycje` parametro`w etykiety ?"), 0, 0,
                             Value::array({Value("Nazwa etykiety jest pusta !")})))
                continue;
            break;
        }
    }
    tk::zwin(okno);
    return result;
}

// The captions of the catalogue rows, in index order (the row's position is its number).
struct Catalogue {
    // Both vectors get one entry for each catalogue row, separators included, so an index into
    // them is the field number stored in a label's parameters.
    std::vector<std::string> captions;
    std::vector<bool> selectable;
};

Catalogue read_catalogue(const std::vector<std::string>& slots,
                         const std::vector<std::pair<std::string, std::string>>& dod) {
    Catalogue c;
    db::WorkArea* p = db::areas().find("ETIPOLA");
    if (!p) return c;
    db::KeepArea keep(p, db::KeepArea::kOrderRecord);
    p->set_order(1);
    const int width = db::field_width(*p, "nazwa");
    for (p->go_top(); !p->eof(); p->skip(1)) {
        const int r = static_cast<int>(c.captions.size());
        std::string nazwa = platform::alltrim(db::field_text(*p, "nazwa"));
        // A name starting with "-" is a separator: a line of underscores that cannot be chosen. It
        // still takes a number, because skipping it would shift the field numbers of the rows
        // after it. Its length, width + 2, equals that of a normal caption with its two blanks.
        if (!nazwa.empty() && nazwa[0] == '-') {
            c.captions.push_back(std::string(static_cast<size_t>(width + 2), '_'));
            c.selectable.push_back(false);
            continue;
        }
        // A slot row shows the name of the additional data assigned to it. The code is compared as
        // text, so both sides must be in the same four-place form; codes with the value 0, such as
        // "brak", keep the catalogue's own name.
        if (r >= kFirstSlotField && r < kFirstSlotField + kSlots) {
            const std::string& code = slots[static_cast<size_t>(r - kFirstSlotField)];
            for (const auto& e : dod)
                if (e.first == code && platform::val(code) != 0) nazwa = e.second;
        }
        std::string caption(1, ' ');
        caption.append(platform::padr(text::_p(nazwa), width)).push_back(' ');
        c.captions.push_back(std::move(caption));
        c.selectable.push_back(true);
    }
    return c;
}

// The goods' additional-data definitions of the branch: (code in 4, "code: name").
std::vector<std::pair<std::string, std::string>> additional_data() {
    std::vector<std::pair<std::string, std::string>> out;
    const std::string file =
        platform::suite::settings_file("MD", platform::suite::przeds(), platform::suite::zaklad());
    const platform::MemVars vars = platform::read_memvars(fs::map_path(file));
    // Only the stored name is lower-cased, so the name asked for must already be in lower case. A
    // name that is not there gives a nil Value.
    auto find = [&](const std::string& n) -> Value {
        for (const auto& v : vars)
            if (platform::lower_ascii(v.first) == n) return v.second;
        return Value();
    };
    const int n = static_cast<int>(find("md_ilosc").as_num());
    for (int i = 1; i <= n; ++i) {
        // The number is set right-aligned in four places, 17 as "  17", the form in which it is
        // stored in a slot and compared with it.
        const std::string code =
            platform::padl(platform::str(find("md_hash" + std::to_string(i)).as_num(), 4), 4);
        out.push_back({code, code + ": " + find("md_n" + std::to_string(i)).as_str()});
    }
    return out;
}

// ETIPARBROWSE: the header and the 99 parameters with their assigned fields; Enter or F4
// chooses a field of the catalogue (F2 there chooses the additional data of a slot row),
// Ctrl+Del clears every assignment, Ctrl+W saves, Esc leaves without saving.
// WYB_DANA_DOD: one choice field over the additional-data entries in a window of its own,
// starting on entry `ktora`; the entry shown when the window is left (Ctrl+W or Esc) is the
// answer, never 0.
int wyb_dana_dod(const std::vector<std::string>& entries, int ktora) {
    const int n = static_cast<int>(entries.size());
    // A start outside the list falls back to the first entry, which the caller fills with the "
    // Brak" choice.
    if (ktora < 1 || ktora > n) ktora = 1;
    tk::ColourSetGuard colours(Value(38));
    tk::WindowGuard window(tk::_rozwin(-2, 9, 10, 12, 70, "Wybierz dodatkowa` dana`", Value(38)));
    term::devpos(11, 15);
    term::devout("Dana dodatkowa:");
    tk::StatlineGuard help("F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," +
                           tk::unichr(27) + tk::unichr(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
    Value texts = Value::array({});
    for (const std::string& e : entries) texts.arr().push_back(Value(text::_p(e)));
    Value choice(static_cast<double>(ktora));
    int opcja = 1;
    for (;;) {
        tk::wybor_op(11, 31, choice, texts);
        // With a single field there is nowhere to move to, so the loop just shows the choice again
        // until inc_opcje reports that the window is left.
        if (tk::inc_opcje(opcja, 1, 3)) break;
    }
    const int shown = static_cast<int>(choice.as_num());
    return shown >= 1 && shown <= n ? shown : 1;
}

// Works on a copy and returns true only when the user saves; on every other way out d is
// unchanged. The caller then writes the record, as nothing is stored in ETIKIETY here.
bool etiparbrowse(bool nowa, const std::string& urzadzenie, LabelDef& d) {
    struct CloseCatalogue {
        bool open;
        // The destructor closes ETIPOLA on each return path, including the early ones, but only
        // when the opening succeeded.
        ~CloseCatalogue() {
            if (open) db::_close_set("ETIPOLA");
        }
    } cat{db::_open_set("ETIPOLA", "S")};
    if (!cat.open) return false;
    LabelDef work = d;
    std::vector<int> params = eti_konw_param(work.parametry);
    std::vector<std::string> slots = eti_konw_dod(work.doddane);
    const auto dod = additional_data();
    Catalogue c = read_catalogue(slots, dod);
    // Later code takes captions[0] as a fallback and as a measure of width, so an empty catalogue
    // has to stop here.
    if (c.captions.empty()) return false;
    tk::ColourSetGuard colours(Value(35));
    const int rows = term::maxrow(), cols = term::maxcol();
    tk::WindowGuard window(tk::_rozwin(-2, 0, 0, rows - 3, cols,
                                       nowa ? "Nowa etykieta" : "Edycja etykiety", Value(32)));
    tk::StatlineGuard help(
        "Enter/F4-Zmiana,Ctrl_W-Wyjs`cie z zapisaniem,F6-Nagl`o`wek,Esc-Wyjs`cie bez zapisu");
    eti_ed_nagl(false, nowa, urzadzenie, work);
    bool first = true, saved = false;
    int current = 1;
    for (;;) {
        int action = 0;
        if (first) {
            // The first pass goes straight to the header form as if F6 had been pressed, so a new
            // label gets its name before any field is assigned.
            action = term::K_F6;
        } else {
            // Two columns, "Nr parametru" (the number in 3 places) and "Nazwa pola", under their
            // headings and a separator line with a down-tee at the column separator.
            const std::string bar = " \xB3 ";
            const int number_width = 12;
            std::vector<std::string> items;
            for (int i = 1; i <= kParameters; ++i) {
                const size_t f = static_cast<size_t>(params[static_cast<size_t>(i - 1)]);
                // A field number past the end of the catalogue shows the caption of row 0. A
                // negative one does too, since converting it to size_t makes it very large.
                items.push_back(platform::padr(platform::str(i, 3), number_width) + bar +
                                (f < c.captions.size() ? c.captions[f] : c.captions[0]));
            }
            tk::_rozwin(1, 6, 1, rows - 4, cols - 1, "", Value(35));
            term::devpos(7, 2);
            term::devout(platform::padr("Nr parametru", number_width) + bar + "Nazwa pola");
            term::devpos(8, 2);
            term::devout(std::string(static_cast<size_t>(number_width), '\xC4') + "\xC4\xC2\xC4" +
                         std::string(static_cast<size_t>(cols - 3 - number_width - 3), '\xC4'));
            auto show_number = [&](int n) {
                tk::daj_wzorzec(Value(""), Value("Parametr nr: " + platform::str(n, 2)));
            };
            show_number(current);
            const int chosen = tk::achoice(
                9, 2, rows - 5, cols - 2, items, {},
                [&](int mode, int cur, int) {
                    if (cur != current) show_number(cur);
                    // The position is kept outside the list, so after an action the list is built
                    // again and reopens on the same parameter.
                    current = cur;
                    if (mode != tk::kAcException) return tk::kAcContinue;
                    const int k = term::lastkey();
                    if (k == term::K_ENTER || k == term::K_F4 || k == term::K_F6 ||
                        k == term::K_CTRL_DEL || k == term::K_ESC || k == term::K_CTRL_W ||
                        tk::k_close(k)) {
                        // A listed key ends the list and is handled below; other keys leave it
                        // running. If the list ends with action still 0, the loop simply draws it
                        // again.
                        action = k;
                        return tk::kAcAbort;
                    }
                    return tk::kAcContinue;
                },
                current);
            (void)chosen;
        }
        if (action == term::K_F6) {
            const bool was_first = first;
            first = false;
            // Cancelling the first header form of a label that has no name ends the whole edit.
            // With a name present the user goes on to the parameter list.
            if (!eti_ed_nagl(true, nowa, urzadzenie, work) && was_first &&
                platform::alltrim(work.etykieta).empty())
                return false;
            eti_ed_nagl(false, nowa, urzadzenie, work);
        } else if (action == term::K_ENTER || action == term::K_F4) {
            int& field = params[static_cast<size_t>(current - 1)];
            // Field numbers start at 0 and menu rows at 1, so field 0 is highlighted as row 1, and
            // a chosen row gives field row - 1.
            int highlight = field + 1;  // after F2 the list stands on the row F2 was given on
            for (;;) {
                tk::MenuOptions o;
                o.top = 5;
                o.left = 21;
                o.current = highlight;
                o.selectable = c.selectable;
                o.title = "Parametr nr " + platform::str(current, 2);
                o.extra_keys = {term::K_F2};
                int row = 0;
                {
                    tk::StatlineGuard f2_help("F2-Dodatkowa dana");
                    row = tk::menu(c.captions, o);
                }
                // Leaving the menu without a choice keeps the parameter's field, but slot
                // assignments already made with F2 remain in slots.
                if (row == 0) break;
                const int f = row - 1;
                if (term::lastkey() == term::K_F2) {
                    highlight = row;
                    // F2 has a meaning only on slot rows; on other rows the menu reopens where it
                    // was.
                    if (f < kFirstSlotField || f >= kFirstSlotField + kSlots) continue;
                    std::vector<std::string> entries = {platform::padr(" Brak", 36)};
                    for (const auto& e : dod) entries.push_back(platform::padr(e.second, 36));
                    std::string& slot = slots[static_cast<size_t>(f - kFirstSlotField)];
                    // The picker opens on the definition the slot holds (" Brak" when none).
                    int start = 1;
                    // Entry 1 is " Brak", so definition i, counted from 0, is entry i + 2: dod[0]
                    // opens the picker on 2, and a pick of 2 leads back to dod[0] below.
                    for (size_t i = 0; i < dod.size(); ++i)
                        if (dod[i].first == slot) start = static_cast<int>(i) + 2;
                    const int pick = wyb_dana_dod(entries, start);
                    if (pick == 1) slot = "brak";
                    if (pick > 1) slot = dod[static_cast<size_t>(pick - 2)].first;
                    // The captions carry the names of the assigned data, so they are read again
                    // after a slot changes.
                    c = read_catalogue(slots, dod);
                    // A cleared slot gets a neutral numbered caption in place of the one just
                    // read: the row at kFirstSlotField becomes "Dana dodatkowa 1". The width is
                    // taken from captions[0] less its two outer blanks.
                    if (pick == 1)
                        c.captions[static_cast<size_t>(f)] =
                            " " +
                            platform::padr(text::_p("Dana dodatkowa " +
                                                    std::to_string(f - kFirstSlotField + 1)),
                                           static_cast<int>(c.captions[0].size()) - 2) +
                            " ";
                    continue;
                }
                field = f;
                break;
            }
        } else if (action == term::K_CTRL_DEL) {
            if (p_query() == 1 ||
                tk::decyzja(true, Value("Chcesz usuna`c` wszystkie przypisane pola ?"))) {
                // Every parameter goes back to field 0, the first catalogue row, and each slot to
                // four blanks, whose value is 0 and which therefore names no additional data.
                std::fill(params.begin(), params.end(), 0);
                std::fill(slots.begin(), slots.end(), "    ");
            }
        } else if (action == term::K_ESC) {
            if (p_query() == 1 || tk::decyzja(true, Value("Chcesz wyjs`c` bez zapisu danych ?")))
                break;
        } else if (action != 0) {
            if (p_query() == 1 || tk::decyzja(true, Value("Chcesz wyjs`c` z zapisem danych ?"))) {
                saved = true;
                break;
            }
        }
    }
    if (saved) {
        // The edited lists are packed back into the text form of the record fields, and only now
        // does the caller's definition change.
        work.parametry = eti_konw_param(params);
        work.doddane = eti_konw_dod(slots);
        d = work;
    }
    return saved;
}

}  // namespace

// Outer blanks are trimmed first, so " AB " is accepted and "A B" is not.
bool sa_spacje(const std::string& t) {
    return platform::alltrim(t).find(' ') != std::string::npos;
}

bool ok_znaki(const std::string& etykieta) {
    const std::string allowed =
        std::string("abcdefghijklmnopqrstuvwxyz0123456789-+=$@#!&_.,{}[]()'~") +
        text::daj_pol(text::data_codepage());
    bool ok = true;
    for (char ch : platform::alltrim(etykieta)) {
        // Each character is looked up both lower-cased and as it stands: the first covers ASCII
        // capitals, the second Polish capitals, which daj_pol lists itself. Each refused character
        // gets its own message, so the loop does not stop at the first.
        const char low = static_cast<char>(platform::lower_ascii(std::string(1, ch))[0]);
        if (allowed.find(low) == std::string::npos && allowed.find(ch) == std::string::npos) {
            ok = false;
            message({"Nazwa etykiety nie mox`e zawierac` znaku: \"" + std::string(1, ch) + "\" !"});
        }
    }
    return ok;
}

// Stops at the first rule broken, with a message. In an edit ETIKIETY must stand on the label
// being edited, because its record number tells that label from a duplicate.
bool ok_etykieta(bool nowa, const std::string& urzadzenie, const std::string& etykieta) {
    const std::string t = platform::alltrim(etykieta);
    if (t.empty()) return message({"Nazwa etykiety nie mox`e byc` pusta !"}), false;
    // Tested on the untrimmed name, since t has already lost its leading blanks; the empty test
    // above guarantees that there is a first character.
    if (etykieta[0] == ' ')
        return message({"Pierwszy znak nazwy etykiety nie mox`e byc` spacja` !"}), false;
    if (sa_spacje(t)) return message({"W nazwie etykiety nie moga` byc` spacje !"}), false;
    if (t[0] == '.') return message({"Pierwszy znak nazwy nie mox`e byc` kropka` !"}), false;
    if (t.size() > static_cast<size_t>(kNameLen))
        return message({"Dl`ugos`c` nazwy etykiety nie mox`e", "byc` wie`ksza nix` 22 znaki !"}),
               false;
    if (!ok_znaki(t)) return false;
    // A name could also become a file name; ".." would reach outside the label folder.
    if (t.find("..") != std::string::npos)
        return message({"Nazwa etykiety nie mox`e zawierac` \"..\" !"}), false;
    db::WorkArea* e = etikiety();
    // Without the table open only the form of the name can be checked, and the name is accepted.
    if (!e) return true;
    const uint32_t self = e->recno();
    // The seek below moves the record, and eti_edycja writes into the current record right after
    // this check, so the position must be restored.
    db::KeepArea keep(e, db::KeepArea::kAll);
    e->set_order(1);
    // Padding to the field width makes the seek match whole names, so a new "AB" is not taken for
    // an existing "ABC".
    const std::string width_name = platform::padr(etykieta, db::field_width(*e, "etykieta"));
    if (e->seek(Value(text::_pl(platform::suite::zaklad() + urzadzenie + width_name))) &&
        (nowa || e->recno() != self)) {
        message({"Istnieje jux` etykieta o nazwie:", "\"" + t + "\""});
        return false;
    }
    return true;
}

// Only the first clash found is named, and the user may accept it, so true does not mean that the
// three characters differ.
bool ok_separatory(const std::string& rozdz, const std::string& ogran, const std::string& konca) {
    std::string line;
    if (rozdz == ogran)
        line = "Znaki: rozdzielaja`cy i ograniczaja`cy sa` takie same !";
    else if (rozdz == konca)
        line = "Znaki: rozdzielaja`cy i kon`ca linii sa` takie same !";
    else if (ogran == konca)
        line = "Znaki: ograniczaja`cy i kon`ca linii sa` takie same !";
    if (line.empty()) return true;
    return tk::decyzja(true, Value("Czy mimo to chcesz je zachowac` ?"), 0, 0,
                       Value::array({Value(line)}));
}

// The user edits without any lock on the table; the lock is taken afterwards for the short check,
// append and write. The INI file follows once the lock is released, and only for a label that was
// saved.
bool eti_nowa(const std::string& urzadzenie) {
    db::WorkArea* e = etikiety();
    if (!e) return false;
    LabelDef d;
    d.etykieta = std::string(static_cast<size_t>(db::field_width(*e, "etykieta")), ' ');
    d.rozdz = d.ogran = d.konca = " ";
    d.parametry = std::string(static_cast<size_t>(db::field_width(*e, "parametry")), ' ');
    d.doddane = std::string(static_cast<size_t>(db::field_width(*e, "doddane")), ' ');
    if (!etiparbrowse(true, urzadzenie, d)) return false;
    // The lock and the append below take no area argument and work on the selected one, so
    // ETIKIETY must be selected first.
    db::AreaGuard sel(e->number());
    bool result = false;
    {
        db::FileLockHold lock;
        if (!lock) return false;
        // The name is checked again although the form did so, because another station may have
        // added the same name before the lock was obtained.
        if (ok_etykieta(true, urzadzenie, d.etykieta) && db::_appe_blan(false)) {
            write_def(*e, urzadzenie, d);
            result = true;
        }
    }
    if (result) write_ini(urzadzenie, d);
    if (result && p_query() > 2) message({"Nowa etykieta zostal`a zapisana !"});
    return result;
}

bool eti_edycja(const std::string& urzadzenie) {
    db::WorkArea* e = etikiety();
    if (!e || e->eof()) return false;
    db::AreaGuard sel(e->number());
    LabelDef d = current_def(*e);
    // Held from before the form opens until the function returns, so it covers the whole edit,
    // while the table lock further down covers the writing alone.
    db::SemaphoreHold semaphore;
    if (!semaphore) return false;
    if (!etiparbrowse(false, urzadzenie, d)) return false;
    bool result = false;
    {
        // The form opens and closes ETIPOLA, so ETIKIETY is selected again before the lock, which
        // acts on the selected area.
        db::AreaGuard again(e->number());
        db::FileLockHold lock;
        if (!lock) return false;
        if (ok_etykieta(false, urzadzenie, d.etykieta)) {
            write_def(*e, urzadzenie, d);
            result = true;
        }
    }
    if (result) write_ini(urzadzenie, d);
    if (result && p_query() > 2) message({"Etykieta zostal`a zapisana !"});
    return result;
}

// Returns "vor" or "eti", or an empty string when the menu is left without a choice. When choosing
// for printing, the menu starts on the device passed in.
std::string wyb_etiurz(const std::string& urzadzenie, bool wybor) {
    tk::MenuOptions o;
    o.top = 5;
    o.left = 21;
    o.title = "Urza`dzenia do wydruku etykiet";
    o.current = 1;
    if (wybor && urzadzenie == "eti") o.current = 2;
    const int n = tk::menu({kDeviceTexts[0], kDeviceTexts[1]}, o);
    return n == 1 || n == 2 ? kDevices[n - 1] : "";
}

// A null chosen means the list is used to define labels, otherwise to pick one. True is returned
// only for a confirmed pick, so defining labels ends with false. open_all also opens the tables
// that printing from the goods generator works with.
bool eti_etykiety(LabelDef* chosen, bool open_all) {
    const bool wybor = chosen != nullptr;
    if (refused_without_price_history()) return false;
    const std::string set_names = open_all ? "ZAKLAD | GRUPY | MATGRUPY | ETIKIETY" : "ETIKIETY";
    struct CloseSet {
        std::string names;
        bool open;
        ~CloseSet() {
            if (open) db::_close_set(names);
        }
    } set{set_names, db::_open_set(set_names, open_all ? "SSSS" : "S")};
    if (!set.open) {
        message({"Nieotwarta baza definicji etykiet !"});
        return false;
    }
    const std::string urzadzenie = wyb_etiurz(wybor ? chosen->urzadzenie : std::string(), wybor);
    if (wybor) chosen->urzadzenie = urzadzenie;
    if (platform::alltrim(urzadzenie).empty()) {
        message({"Nie wybrano rodzaju urza`dzenia do wydruku etykiet"});
        return false;
    }
    eti_ini();
    db::WorkArea* e = etikiety();
    // Declared after the set that closes the tables, so it is destroyed first and puts the area
    // back while it is still open.
    db::KeepArea keep(e, db::KeepArea::kAll);
    e->set_order(1);
    const int dev = urzadzenie == "vor" ? 0 : 1;
    tk::ColourSetGuard colours(Value(35));
    const int rows = term::maxrow(), cols = term::maxcol();
    tk::WindowGuard window(tk::_rozwin(
        -2, 0, 0, rows - 2, cols,
        std::string(kDeviceTitles[dev]) + " - " + (wybor ? "wybor" : "definiowanie") + " etykiet",
        Value(32)));
    tk::StatlineGuard help(
        std::string("Ins-Dodanie etykiety,Enter/F4-Edycja") +
        (wybor ? "" : ",F6-Drukowanie etykiet") + ",Del-Usuwanie" +
        (wybor ? ",Esc-Wyjs`cie z zaniechaniem wyboru,Ctrl+W-Wyjs`cie z zapamie`taniem wyboru"
               : ",Ctrl+W/Esc-Wyjs`cie"));
    bool result = false;
    int current = 1;
    std::string search;
    bool pattern_shown = false;
    for (;;) {
        // The list is read again on each pass, so added and deleted labels, including those of
        // other stations, show up after any action.
        std::vector<uint32_t> recs = label_records(*e, urzadzenie);
        int action = 0;
        if (recs.empty()) {
            // No row of a label deleted just now stays on the screen.
            tk::_rozwin(1, 2, 1, rows - 4, cols - 1, "", Value(35));
            // An empty list acts as if Ins had been pressed, which leads to the question whether
            // to add the first label.
            action = term::K_INS;
        } else {
            // Four columns under two-line headings ("Znak" over "rozdz." ...), a separator line
            // with a down-tee at each column separator.
            const std::string bar = " \xB3 ";
            const std::vector<int> widths = {kNameLen, 6, 9, 10};
            auto row = [&](const std::vector<std::string>& cells) {
                std::string out;
                for (size_t i = 0; i < cells.size(); ++i)
                    out += (i ? bar : std::string()) + platform::padr(cells[i], widths[i]);
                return out;
            };
            std::vector<std::string> items;
            for (uint32_t r : recs) {
                e->go_to(r);
                items.push_back(
                    row({text::_p(platform::alltrim(db::field_text(*e, "etykieta"))),
                         db::field_text(*e, "znak_rozdz"), db::field_text(*e, "znak_ogran"),
                         db::field_text(*e, "znak_konca")}));
            }
            // After the last row is deleted, current points one past the end; clamping moves it to
            // the new last row and keeps the index used after the list valid.
            current = std::clamp(current, 1, static_cast<int>(recs.size()));
            tk::_rozwin(1, 2, 1, rows - 4, cols - 1, "", Value(35));
            term::devpos(3, 2);
            term::devout(row({"Etykieta", "Znak", "Znak", text::_p("Znak kon`ca")}));
            term::devpos(4, 2);
            term::devout(row({"", "rozdz.", "ogranicz.", "linii"}));
            std::string rule;
            for (size_t i = 0; i < widths.size(); ++i)
                rule += (i ? "\xC4\xC2\xC4" : std::string()) +
                        std::string(static_cast<size_t>(widths[i]), '\xC4');
            term::devpos(5, 2);
            term::devout(rule);
            if (!pattern_shown) {
                e->go_to(recs.front());
                tk::daj_wzorzec(Value(""),
                                Value("Etykieta: " +
                                      text::_p(platform::alltrim(db::field_text(*e, "etykieta")))));
                pattern_shown = true;
            }
            tk::achoice(
                6, 2, rows - 5, cols - 2, items, {},
                [&](int mode, int cur, int) {
                    current = cur;
                    if (mode != tk::kAcException) return tk::kAcContinue;
                    // Any key the list does not handle itself ends it and becomes the action,
                    // which is how typed letters reach the name search at the end of the loop.
                    action = term::lastkey();
                    return tk::kAcAbort;
                },
                current);
            // Reading the rows left the record on the last label. Editing, deleting, printing and
            // choosing all work on the current record, so it is set to the highlighted row here.
            e->go_to(recs[static_cast<size_t>(current - 1)]);
        }
        // A label marked "T" can be neither edited nor deleted from this list, though it can be
        // chosen or printed.
        const bool firmowa = !recs.empty() && db::field_text(*e, "firmowa") == "T";
        if (action == term::K_INS) {
            const bool empty = recs.empty();
            if (p_query() > 1 || empty) {
                const Value lines =
                    empty ? Value::array({Value("Lista etykiet jest pusta !")}) : Value();
                if (!tk::decyzja(true, Value("Czy dodac` nowa` etykiete` ?"), 0, 0, lines)) {
                    // With nothing to show, refusing to add a label ends the screen; otherwise the
                    // list comes back.
                    if (empty) break;
                    continue;
                }
            }
            eti_nowa(urzadzenie);
            // If the list is still empty after the attempt, the screen closes instead of asking
            // the same question again.
            if (label_records(*e, urzadzenie).empty()) break;
        } else if ((action == term::K_ENTER || action == term::K_F4) && !firmowa) {
            if (p_query() <= 1 || tk::decyzja(true, Value("Dokonac` edycji etykiety ?")))
                eti_edycja(urzadzenie);
        } else if (action == term::K_DEL && !firmowa) {
            if (p_query() > 1 && !tk::decyzja(false, Value("Chcesz usuna`c` etykiete` ?")))
                continue;
            db::AreaGuard sel(e->number());
            db::SemaphoreHold semaphore(true);
            if (!semaphore) continue;
            if (db::_rec_lock()) {
                // The name is kept before the record is deleted, for the message, and the change
                // is flushed before the lock is released.
                const std::string name = platform::alltrim(db::field_text(*e, "etykieta"));
                e->delete_record();
                db::flush_all();
                db::_db_unlock();
                if (p_query() > 1)
                    message({"Etykieta: \"" + text::_p(name) + "\" zostal`a usunie`ta !"});
            }
        } else if (action == term::K_F6 && !wybor) {
            eti_dr_gen(urzadzenie);
        } else if (action == term::K_ESC ||
                   (!wybor && (action == term::K_CTRL_ENTER || action == term::K_CTRL_W ||
                               tk::k_close(action)))) {
            if (p_query() == 1 ||
                tk::decyzja(true, Value(wybor ? "Chcesz wyjs`c` bez wybrania etykiety ?"
                                              : "Chcesz wyjs`c` z przegla`du etykiet ?")))
                break;
        } else if (wybor && (action == term::K_CTRL_ENTER || action == term::K_CTRL_W ||
                             tk::k_close(action))) {
            if (p_query() == 1 ||
                tk::decyzja(true, Value("Chcesz wybrac` ta` etykiete` do wydruku ?"))) {
                // current_def overwrites the whole structure, so the device picked in the menu is
                // set aside and put back as its exact code.
                const std::string dev_code = chosen->urzadzenie;
                *chosen = current_def(*e);
                chosen->urzadzenie = dev_code;
                result = true;
                break;
            }
        } else if ((action >= 32 && action <= 255) || action == term::K_BS ||
                   action == term::K_F10) {
            if (action == term::K_F10)
                search.clear();
            else if (action == term::K_BS) {
                if (!search.empty()) search.pop_back();
            } else {
                // The search text grows over the passes of the loop, since each typed character
                // ends the list and starts it again on the match.
                search += static_cast<char>(action);
            }
            // The first definition whose name begins with the text typed.
            const std::vector<uint32_t> all = label_records(*e, urzadzenie);
            for (size_t i = 0; i < all.size(); ++i) {
                e->go_to(all[i]);
                // Upper-casing makes the comparison ignore the case of ASCII letters. An empty
                // search text matches the first label, so F10 goes back to the top; when nothing
                // matches, the highlight stays.
                if (platform::upper_ascii(db::field_text(*e, "etykieta"))
                        .rfind(platform::upper_ascii(search), 0) == 0) {
                    current = static_cast<int>(i) + 1;
                    break;
                }
            }
        }
    }
    return result;
}

// ---- Labels by goods generator ----

namespace {

bool spr_selekcji_etykiet() {
    // Either a range with both ends or marked goods is enough to go on without a question. With
    // neither, the user must confirm a run over all goods.
    if ((memvar::text("r_zakr_od").empty() || memvar::text("r_zakr_do").empty()) &&
        memvar::text("g_tab_ozn").empty()) {
        const bool all = memvar::text("r_selekcji").empty();
        const Value lines =
            Value::array({Value("Nie okres`lono zakresu dzial`ania generatora"),
                          Value("i  nie  zaznaczono  x`adnego  towaru."), Value(""),
                          Value(all ? "Spowoduje to wydrukowanie etykiet dla wszystkich towaro`w"
                                    : "Selekcja be`dzie przeprowadzona dla wszystkich towaro`w!")});
        return tk::decyzja(false,
                           Value(std::string("Czy wydrukowac` ") + (all ? "wszystkie" : "wybrane") +
                                 " towary na etykietach?"),
                           0, 0, lines);
    }
    return true;
}

// ETI_POCZATEK / VOR_POCZATEK: the count (and for EtiSoft the mode) of the run asked, the
// run's data file created.
bool start_run(const std::string& urzadzenie, int& handle, std::string& co_robic, int& ile) {
    // Asks for the settings and creates the data file; false means the run does not start. The
    // results go out through the references, and handle is set only when everything before it has
    // succeeded.
    const bool eti = urzadzenie != "vor";
    const double wydruk = memvar::num("eti_wydruk");
    const int fields = eti && wydruk == 3 ? 2 : 1;
    // A setting of 1 or 2 fixes the mode. With another value it starts from the previous run's
    // co_robic, "D" giving 2 and anything else 1, and for EtiSoft the value 3 also makes the field
    // editable.
    Value mode(wydruk == 1 ? 1.0 : wydruk == 2 ? 2.0 : co_robic == "D" ? 2.0 : 1.0);
    Value count(0.0);
    tk::ColourSetGuard colours(Value(38));
    Value okno =
        eti ? tk::_rozwin(-2, 5, 19, 9, 60, "Parametry wydruko`w na drukarce etykiet", Value(38))
            : tk::_rozwin(-2, 5, 19, 8, 60, "Parametry wydruku etykiet na drukarce", Value(38));
    const std::string count_caption = text::_p("Liczba etykiet na towar: ");
    const std::string mode_caption = text::_p("Sposo`b wykonania wydruku: ");
    const Value mode_texts = Value::array({Value("Pro`bne      "), Value("Na drukarce ")});
    term::devpos(7, 21);
    term::devout(count_caption);
    if (eti) {
        term::devpos(8, 21);
        term::devout(mode_caption);
        term::devpos(8, 21 + static_cast<int>(mode_caption.size()));
        term::devout(text::_p(mode.num() == 2 ? "Na drukarce " : "Pro`bne      "));
    }
    Value positive = term::make_block([&](std::span<Value>) { return Value(count.as_num() > 0); });
    bool accepted = false;
    int opcja = 1;
    for (;;) {
        if (opcja == 1)
            tk::read_par(7, 21 + static_cast<int>(count_caption.size()), count, Value("9999"),
                         positive);
        else
            tk::wybor_op(8, 21 + static_cast<int>(mode_caption.size()), mode, mode_texts);
        // fields is 1 when the mode cannot be changed, which keeps the form on the count alone.
        if (!tk::inc_opcje(opcja, fields, 3)) continue;
        if (term::lastkey() != term::K_ESC && count.as_num() > 0) {
            accepted = true;
            break;
        }
        // With a count of 0 the form does not close by itself; it ends only through Esc and a
        // confirmed question, and accepted then stays false.
        if (term::lastkey() == term::K_ESC &&
            tk::decyzja(true, Value("Chcesz zaniechac` wydruku ?")))
            break;
    }
    tk::zwin(okno);
    if (!accepted) return false;
    ile = static_cast<int>(count.as_num());
    co_robic = mode.as_num() == 2 ? "D" : "P";
    std::string folder;
    if (!data_folder_of(urzadzenie, folder)) return false;
    fs::makedir(folder);
    handle = fs::fcreate(folder + temporary_name(urzadzenie));
    if (handle < 0) {
        message({"Bl`a`d tworzenia pliku z danymi do wydruku etykiet !"});
        return false;
    }
    return true;
}

}  // namespace

// Prints the current label for goods chosen in the generator. The label is copied at the start, so
// the blocks below do not depend on where ETIKIETY stands later. True means the generator was run,
// not that anything was printed.
bool eti_dr_gen(const std::string& urzadzenie) {
    db::WorkArea* e = etikiety();
    if (!e || e->eof()) return false;
    const LabelDef label = current_def(*e);
    db::SemaphoreHold semaphore = [&]() -> db::SemaphoreHold {
        // The semaphore is taken while ETIKIETY is selected, and the previous area returns as soon
        // as the lambda ends; the hold itself lasts until the function returns.
        db::AreaGuard sel(e->number());
        return db::SemaphoreHold();
    }();
    if (!semaphore) return false;
    db::WorkArea* stan = db::areas().find("STAN_MAG");
    db::WorkArea* mat = db::areas().find("MATGRUPY");
    if (!stan || !mat) return false;
    db::KeepArea keep_s(stan, db::KeepArea::kAll);
    db::KeepArea keep_m(mat, db::KeepArea::kOrder);
    memvar::PrivateScope scope;
    groups_detail::declare_goods_privates(scope);
    scope.declare("extension", Value(".ETI"));
    const std::string title = "Drukowanie etykiet na drukarkach EtiSoft";
    const int rows = term::maxrow() + 1, cols = term::maxcol() + 1;
    tk::WindowGuard window(tk::_rozwin(2, 0, 0, rows - 3, cols - 1, title, Value(32.0)));
    struct CloseCatalogue {
        bool open;
        ~CloseCatalogue() {
            if (open) db::_close_set("ETIPOLA");
        }
    } cat{false};
    platform::Array wartosci, typy, naglowki;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych...")));
        cat.open = db::_open_set("ETIPOLA", "S");
        if (!cat.open) return false;
        kol_tow_gen(wartosci, typy, naglowki);
        stan->set_order(memvar::log("sp_ceny") ? 2 : 3);
        mat->set_order(2);
    }
    term::clear_keyboard();
    // These variables are shared by the blocks through references: starting a run fills them, each
    // goods item writes with them, and the end of the run closes the file. They must outlive the
    // call of tk::gen.
    int handle = -1, ile = 0;
    std::string co_robic;
    bool started = false;
    // The generator takes its arguments by position, so the numbers below must agree with the
    // array that goods_gen_args returns.
    std::vector<Value> a = groups_detail::goods_gen_args();
    a[0] = Value(title);
    a[2] = Value::array(wartosci);
    a[3] = Value::array(typy);
    a[4] = Value::array(naglowki);
    a[12] = groups_detail::block([&] {
        return Value(
            urzadzenie == "vor"
                ? vor_towar(handle, ile, label.rozdz, label.ogran, label.parametry)
                : eti_towar(handle, co_robic, ile, label.rozdz, label.ogran, label.parametry));
    });
    a[13] = Value(true);
    a[14] = groups_detail::block([&] {
        if (!spr_selekcji_etykiet()) return Value(false);
        // The file is created only after the selection has been accepted, and the block's answer
        // tells the generator whether there is a run to carry out.
        started = start_run(urzadzenie, handle, co_robic, ile);
        return Value(started);
    });
    a[15] = groups_detail::block([&] {
        // The file is closed before finish_run handles it, and handle goes back to -1 so that the
        // clean-up after the generator finds nothing left to remove.
        if (handle >= 0) fs::fclose(handle);
        handle = -1;
        finish_run(urzadzenie, label.etykieta);
        started = false;
        return Value();
    });
    {
        // tk::gen is given no area, so STAN_MAG is selected for it, in the order set above.
        db::AreaGuard sel(stan->number());
        tk::gen(a);
    }
    // An open handle here means that the closing block did not run, so the unfinished data file is
    // closed first and then deleted.
    if (handle >= 0) {
        // A run the generator did not end: its file is not printed.
        fs::fclose(handle);
        std::string folder;
        if (data_folder_of(urzadzenie, folder)) fs::ferase(folder + temporary_name(urzadzenie));
    }
    return true;
}

namespace {

// From an expression the list opens for defining labels, with all its tables, so the value
// returned is false.
const platform::expr::Registrar reg_eti_etykiety("ETI_ETYKIETY", [](platform::expr::Args&) {
    return Value(eti_etykiety(nullptr, true));
});

}  // namespace
}  // namespace goods::label_print
