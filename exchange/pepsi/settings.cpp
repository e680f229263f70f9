// The Pepsi interface settings screen PSI_PARAM: the interface identifiers, the distributor
// number, the Pepsi warehouse, the letter standard of the output files, the document kind per
// Pepsi order kind and the three folders, all program parameters (sp_*). The screen edits
// copies; only leaving it without Esc assigns them and saves the parameter set.
#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "devices/vansales/vansales.h"
#include "exchange/pepsi/pepsi.h"
#include "exchange/settings_form.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace term = platform::term;
namespace memvar = platform::memvar;
namespace suite = platform::suite;

// Looks up the warehouse by the branch key followed by its number right-aligned in three
// characters, so warehouse 7 is sought as "  7". An unopened table and an unknown number both give
// an empty name, so the caller cannot tell the two apart.
std::string psi_naz_mag(int nNrMag) {
    db::WorkArea* w = db::areas().find("id_magaz");
    if (!w) return "";
    db::KeepArea keep(w);
    w->set_order(1);
    if (!w->seek(Value(suite::branch_key() + platform::padl(std::to_string(nNrMag), 3)))) return "";
    return platform::alltrim(db::field_text(*w, "nazwa_mag"));
}

// Validates a warehouse number and may replace it. A number found under the branch key is accepted
// as it stands; otherwise the operator picks one from the list, and the choice is written back
// into nMag. A closed table, a pick of -1 or Esc refuses and leaves nMag unchanged.
bool ok_mag_psi(Value& nMag) {
    db::WorkArea* w = db::areas().find("id_magaz");
    if (!w) return false;
    db::KeepArea keep(w);
    w->set_order(1);
    const int n = static_cast<int>(nMag.as_num());
    if (w->seek(Value(suite::branch_key() + platform::padl(std::to_string(n), 3)))) return true;
    const int picked = suite::wyb_mag("wybor");
    if (picked == -1 || term::lastkey() == term::K_ESC) return false;
    nMag = Value(static_cast<double>(picked), 3, 0);
    return true;
}

namespace {

// Setting values 1 to 3 select these entries, so the index is the value less one; 0 means no
// standard is chosen.
const char* const kStandards[] = {" Latin2     ", " Mazovia    ", " ISO-8859-2 "};

// Both members hold the same rows in the same order. The symbol to be saved is cut from rows,
// while texts is only for display, having passed through _p.
struct KindList {
    std::vector<std::string> rows;  // row 1 "Brak dokumentu"
    Value texts;
};

// The "Brak dokumentu" row, then the branch's document kinds for which the condition holds.
KindList kind_list(const std::function<bool()>& condition, const std::string& current,
                   int& position) {
    KindList l;
    // The six leading blanks matter: characters 2 and 3 of this row are the symbol saved for "no
    // document", two blanks, and an empty setting padded to two characters matches it again.
    l.rows.push_back(std::string(6, ' ') + tk::unichr(179) + "  " +
                     platform::padr("Brak dokumentu", 21));
    const Value filter =
        platform::expr::make_block([condition](std::span<Value>) { return Value(condition()); });
    int pos = 0;
    for (const std::string& r : suite::daj_t_dokum(filter, &pos, current)) l.rows.push_back(r);
    // The setting holds the symbol's first two characters; the suite's list finds three.
    position = 1;
    // Positions count from 1: a match at rows[3] sets position to 4, which also ends the loop.
    // With no match position stays 1, the "Brak dokumentu" row.
    const std::string s = platform::padr(current, 2);
    for (size_t i = 1; i < l.rows.size() && position == 1; ++i)
        if (l.rows[i].size() >= 3 && l.rows[i].substr(1, 2) == s)
            position = static_cast<int>(i + 1);
    l.texts = Value::array();
    for (const auto& r : l.rows) l.texts.arr().push_back(Value(platform::text::_p(r)));
    return l;
}
// The first row whose characters 2 and 3 are the setting's, else row 1.
int row_of(const KindList& l, const std::string& setting) {
    const std::string s = platform::padr(setting, 2);
    for (size_t i = 0; i < l.rows.size(); ++i)
        if (l.rows[i].size() >= 3 && l.rows[i].substr(1, 2) == s) return static_cast<int>(i + 1);
    return 1;
}

// Reads the current record of the kinds table, so the conditions below depend on where that table
// stands. Without the table the text is empty, which makes waz, fa and of all false because
// oper_kier is not "s".
std::string kind_field(std::string_view f) {
    db::WorkArea* w = db::areas().find("dokument");
    return w ? db::field_text(*w, f) : std::string();
}
bool not_fiscal() {
    const std::string f = kind_field("fiskalny");
    return f != "1" && f != "2";
}
// Together with fa and of this splits the kinds without overlap: waz takes an empty or "RN"
// rodz_ewid, fa one of its nine codes, and of requires magazyn "6" instead of "3". The symbols are
// compared with their trailing blank, so that field must not be trimmed.
bool waz() {
    const std::string ew = platform::alltrim(kind_field("rodz_ewid"));
    const std::string sym = kind_field("dokument");
    return kind_field("oper_kier") == "s" && kind_field("magazyn") == "3" &&
           (ew.empty() || ew == "RN") && not_fiscal() && sym != "Sn " && sym != "Fd ";
}
bool fa() {
    const std::string ew = platform::alltrim(kind_field("rodz_ewid"));
    static const char* const kinds[] = {"FV", "WD", "EX", "NO", "SW", "ND", "WT", "IS", "DN"};
    bool listed = false;
    for (const char* k : kinds) listed = listed || ew == k;
    return kind_field("oper_kier") == "s" && kind_field("magazyn") == "3" && listed &&
           not_fiscal() && kind_field("dokument") != "Sn ";
}
bool of() {
    return kind_field("oper_kier") == "s" && kind_field("magazyn") == "6" &&
           platform::alltrim(kind_field("rodz_ewid")).empty() && not_fiscal() &&
           kind_field("dokument") != "Sn ";
}

// The position in kFields is the field's identity: psi_param uses fixed indexes, 0 to 3 for
// identifiers, 4 to 6 for single settings, 7 to 14 for document kinds and 15 to 17 for folders.
// Inserting or moving an entry means changing those indexes and kCount too.
struct Field {
    const char* label;
    const char* setting;
};
// The eighteen fields in screen order.
const Field kFields[] = {
    {"Identyfikator interfejsu Pepsi (zamo`wienia):", "sp_psi_in1"},
    {"Identyfikator interfejsu Pepsi (sprzedax`):", "sp_psi_in2"},
    {"Identyfikator interfejsu Pepsi (inwentaryzacja-wzorzec):", "sp_psi_in3"},
    {"Identyfikator interfejsu Pepsi (inwentaryzacja):", "sp_psi_in4"},
    {"Numer dystrybutora:", "sp_nr_dyst"},
    {"Numer magazynu Pepsi:", "sp_psi_mag"},
    {"Standard polskich znako`w:", "sp_psi_pol"},
    {"Dokument firmowy dla zamo`w. ZADP-I:", "sp_ZADP_I"},
    {"Dokument firmowy dla zamo`w. ZADP-D:", "sp_ZADP_D"},
    {"Dokument firmowy dla zamo`wien` ZASN:", "sp_ZASN"},
    {"Dokument firmowy dla zamo`wien` ZRDP:", "sp_ZRDP"},
    {"Dokument firmowy dla zamo`wien` ZRDN:", "sp_ZRDN"},
    {"Dokument firmowy dla zamo`w. ZFDP-I:", "sp_ZFDP_I"},
    {"Dokument firmowy dla zamo`w. ZFDP-D:", "sp_ZFDP_D"},
    {"Dokument firmowy dla zamo`wien` ZSDP:", "sp_ZSDP"},
    {"Katalog do kopiowania zamo`wien`:", "sp_psi_ka1"},
    {"Katalog do tworzenia raporto`w sprzedax`y:", "sp_psi_ka2"},
    {"Katalog do tworzenia inwentaryzacji:", "sp_psi_ka4"},
};
constexpr int kCount = 18;

// The block keeps its own copy of fn, but whatever fn captured by reference must still outlive the
// block.
Value check(std::function<bool()> fn) {
    return Value(platform::expr::make_block([fn](std::span<Value>) { return Value(fn()); }));
}

}  // namespace

// Loads the settings into v, then either shows them read-only, when blokada(3) holds, or edits
// them in a loop and stores them. Document kinds are held in v as list positions counted from 1
// and turned back into symbols only on saving. The result is true on every path, Esc and a failed
// save included.
bool psi_param() {
    // Working copies.
    std::vector<Value> v(kCount);
    for (int i = 0; i < 4; ++i) v[i] = Value(platform::padr(memvar::text(kFields[i].setting), 5));
    v[4] = Value(platform::padr(memvar::text("sp_nr_dyst"), 10));
    v[5] = Value(memvar::num("sp_psi_mag"), 3, 0);
    // The clamp keeps the later index into kStandards within its three entries, whatever number
    // the parameter holds.
    v[6] = Value(std::clamp(memvar::num("sp_psi_pol"), 0.0, 3.0));
    for (int i = 15; i < 18; ++i)
        v[i] = Value(platform::padr(memvar::text(kFields[i].setting), 70));
    int pos = 1;
    // Three lists serve eight fields. Each kind_list call also gives the position for one field
    // through pos, which must be copied into v before the next call overwrites it.
    const KindList wz = kind_list(waz, memvar::text("sp_ZADP_I"), pos);
    v[7] = Value(pos);
    const KindList fak = kind_list(fa, memvar::text("sp_ZASN"), pos);
    v[9] = Value(pos);
    const KindList off = kind_list(of, memvar::text("sp_ZRDP"), pos);
    v[10] = Value(pos);
    v[8] = Value(row_of(wz, memvar::text("sp_ZADP_D")));
    v[11] = Value(row_of(off, memvar::text("sp_ZRDN")));
    v[12] = Value(row_of(wz, memvar::text("sp_ZFDP_I")));
    v[13] = Value(row_of(wz, memvar::text("sp_ZFDP_D")));
    v[14] = Value(row_of(wz, memvar::text("sp_ZSDP")));
    // A null entry marks a field that is not a document kind; the display and editing branches
    // below test for that.
    const KindList* lists[kCount] = {};
    for (int i : {7, 8, 12, 13, 14}) lists[i] = &wz;
    lists[9] = &fak;
    lists[10] = lists[11] = &off;
    Value standards = Value::array();
    for (const char* s : kStandards) standards.arr().push_back(Value(s));

    const Value before = term::k_set_zestaw(Value(38));
    tk::WindowGuard win(
        tk::_rozwin(-2, 2, 3, 4 + kCount, 76, "Parametry interfejsu Pepsi", Value(38)));
    Value lens = Value::array();
    for (int i = 0; i < kCount; ++i) {
        term::devpos(4 + i, 6);
        // _len fills lens as the labels are drawn, and col reads it, so this loop must finish
        // before col is first called.
        term::devout(tk::_len(kFields[i].label, i + 1, lens));
    }
    const auto col = [&](int i) {
        return 6 + static_cast<int>(lens.at(static_cast<size_t>(i + 1)).as_num());
    };
    // A document kind's row is cut to the room left of the window's right frame (column 76),
    // whatever the length of the kinds' names.
    std::vector<Value> shown_rows(kCount);
    for (int i = 0; i < kCount; ++i) {
        if (!lists[i]) continue;
        shown_rows[i] = Value::array();
        // With col(i) at 43, for example, 32 characters remain. Cutting does no harm to saving,
        // which takes the symbol from the uncut rows at the same position.
        for (const Value& t : lists[i]->texts.arr())
            shown_rows[i].arr().push_back(
                Value(platform::left(t.as_str(), std::max(1, 76 - col(i) - 1))));
    }
    if (suite::blokada(3)) {
        for (int i = 0; i < kCount; ++i) {
            std::string shown;
            if (i == 5)
                shown = platform::padl(std::to_string(static_cast<int>(v[5].num())), 3);
            else if (i == 6)
                shown = v[6].num() >= 1 ? kStandards[static_cast<int>(v[6].num()) - 1] : "";
            else if (lists[i])
                shown = shown_rows[i].at(static_cast<size_t>(v[i].num())).as_str();
            else if (i >= 15) {
                // The end of a long path is shown: of 30 characters, the last 20.
                const std::string t = platform::alltrim(v[i].str());
                shown = t.size() > 20 ? t.substr(t.size() - 20) : t;
            } else
                shown = v[i].str();
            term::devpos(4 + i, col(i) + 1);
            term::devout(shown, term::k_bold(Value(0), Value(38)));
        }
        tk::StatlineGuard help("Nacis`nij dowolny klawisz...");
        term::e_inkey(0.0);
        term::k_set_zestaw(before);
        return true;
    }
    int field = 1;
    for (;;) {
        const int i = field - 1;
        const int row = 4 + i;
        if (i < 4) {
            tk::read_par(row, col(i), v[i], Value("XXXXX"));
        } else if (i == 4) {
            tk::read_par(row, col(i), v[i], Value("XXXXXXXXXX"));
        } else if (i == 5) {
            // The block holds v by reference and works on a copy of the number, so v[5] changes
            // only when set_mag_slo reports a choice.
            const Value f2 = platform::expr::make_block([&v](std::span<Value>) {
                Value n = v[5];
                if (devices::vansales::set_mag_slo(n)) {
                    v[5] = Value(n.as_num(), 3, 0);
                    // The field being edited shows, and on leaving keeps, the picked number.
                    if (tk::GetPtr active = tk::getactive()) active->update_buffer();
                }
                return Value();
            });
            const Value old = term::setkey(term::K_F2, f2);
            tk::read_par(row, col(i), v[5], Value("999"), check([&v] { return ok_mag_psi(v[5]); }));
            // F2 must get its former action back here, since the block refers to the local v and
            // would outlive it.
            term::setkey(term::K_F2, old);
        } else if (i == 6) {
            tk::wybor_op(row, col(i), v[6], standards);
        } else if (lists[i]) {
            tk::wybor_op(row, col(i), v[i], shown_rows[i]);
        } else {
            // An empty folder stands for the current one, as the readers of the setting take it.
            tk::read_par(row, col(i), v[i], Value("@S20"), folder_check(v[i], true));
        }
        // inc_opcje moves field, counted from 1, to the next one to edit, and ends the loop when
        // it returns true.
        if (tk::inc_opcje(field, kCount, 3)) break;
    }
    const bool save = term::lastkey() != term::K_ESC;
    if (save) {
        for (int i = 0; i < 6; ++i) memvar::assign(kFields[i].setting, v[i]);
        memvar::assign("sp_psi_pol", v[6]);
        for (int i = 7; i < 15; ++i) {
            // Position 4 reads rows[3] and stores its characters 2 and 3; position 1 stores two
            // blanks.
            const std::string& r = lists[i]->rows[static_cast<size_t>(v[i].num()) - 1];
            memvar::assign(kFields[i].setting, Value(r.substr(1, 2)));
        }
        for (int i = 15; i < 18; ++i) memvar::assign(kFields[i].setting, v[i]);
        const std::string file = suite::parameter_file(suite::przeds(), suite::zaklad());
        // The screen's close must not be taken for a save that did not reach the file.
        if (!suite::save_sp_changes(file))
            tk::kom3(Value::array({Value("Nie zapisano ustawien`"), Value(file)}), 0, 0, 3);
    }
    term::k_set_zestaw(before);
    return true;
}

namespace {
namespace expr = platform::expr;
const expr::Registrar reg_psi_param("PSI_PARAM",
                                    [](expr::Args&) -> Value { return Value(psi_param()); });
// The number is checked in a copy and written back to the argument, so the calling expression
// receives a warehouse picked from the list; after a refusal it gets its own number back.
const expr::Registrar reg_ok_mag_psi("OK_MAG_PSI", [](expr::Args& a) -> Value {
    Value n = a[0];
    const bool ok = ok_mag_psi(n);
    a[0] = n;
    return Value(ok);
});
}  // namespace

}  // namespace exchange::pepsi
