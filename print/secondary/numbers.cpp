// Numbers of the documents made from other documents: asked in a window laid out by the kind's
// numbering template (zero, negative and used numbers refused), checked again under the file
// lock of NAGLOWEK once the header is written (with no window), and the deposit document's
// number, which is the existing deposit document's own when the primary already has one.
#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/term/colour.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "print/secondary/secondary.h"
#include "sales/services/services.h"

namespace print {

using namespace platform;

namespace {

constexpr int kNumberWidth = 50;  // NAGLOWEK->nr_dowodu

db::WorkArea& naglowek() {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) throw RuntimeError("DAJ_NR_DOW", "NAGLOWEK is not open");
    return *n;
}

// The number of the fiscal printer's last receipt (F2 of the number window); 0 when the printer
// cannot be reached.
double last_receipt() {
    Value nr(0.0, 10, 0);
    if (!fiscal::_dfinit(false)) return 0;
    Value ceprom("");
    if (fiscal::_dfsymbol() == "FP600")
        fiscal::akt_druk(Value("GET"), Value(), Value(), Value(), Value(), ceprom);
    fiscal::fdgetlastt(nr, ceprom);
    return nr.is_num() ? nr.num() : 0;
}

}  // namespace

std::string daj_nr_dow(const std::string& sym_dok, const std::string& nr_dow_in,
                       const Value& ddatadok, const Value& ced_odn) {
    db::WorkArea& n = naglowek();
    db::WorkArea* dok = db::areas().find("dokument");
    db::KeepArea keep(&n, db::KeepArea::kAll);
    const uint32_t rec = n.recno();
    n.set_order(4);
    const std::string szablon = dok ? db::field_text(*dok, "szablon") : "";
    const Value colours = term::k_set_zestaw(Value(38));
    tk::WindowGuard window(tk::_rozwin(-2, 9, 10, 12, 70, "Numer dokumentu " + sym_dok, Value(38)));
    std::string nr_dow = nr_dow_in;
    bool ok = true;
    while (ok) {
        n.go_to(rec);
        double proposed = 0;
        if (rtrim(nr_dow).empty())
            proposed =
                memvar::num("sp_num") == 1 || !dok ? 0 : db::field_num(*dok, "nr_dow_os") + 1;
        else
            proposed = suite::szabl_num(szablon, nr_dow);
        const Date data =
            ddatadok.is_date() ? ddatadok.date() : db::field_value(n, "data_dok").date();
        suite::szabl_get(szablon, 11, 16, Value(proposed, 10, 0), data);
        {
            Value& list = memvar::find("getList") ? memvar::get("getList")
                                                  : memvar::declare_public("getList");
            tk::GetList gets = tk::getlist_from(list.is_array() ? list : Value::array());
            const Value before =
                term::setkey(term::K_F2, term::make_block([](std::span<Value>) {
                                 tk::GetPtr active = tk::getactive();
                                 if (!active || upper_ascii(active->name()) != "_SZABL_NUM")
                                     return Value();
                                 active->var_put(Value(last_receipt() + 1, 10, 0));
                                 active->update_buffer();
                                 return Value();
                             }));
            tk::readmodal(gets);
            term::setkey(term::K_F2, before);
            list = Value::array();
        }
        nr_dow = suite::szabl_read(szablon, data);
        // Esc gives the number up (the window does not come back by itself).
        if (term::lastkey() == term::K_ESC) break;
        ok = false;
        const double num = suite::szabl_num(szablon, nr_dow);
        if (num == 0) {
            tk::kom3(Value("Numer dokumentu nie mox`e byc` zerowy !"), 0, 0, 2);
            ok = true;
        } else if (num < 0) {
            tk::kom3(Value("Numer dokumentu nie mox`e byc` ujemny !"), 0, 0, 2);
            ok = true;
        } else if (n.seek(Value(suite::branch_key() + sym_dok +
                                padr(nr_dow, kNumberWidth).substr(0, kNumberWidth))) &&
                   (!ced_odn.is_char() || ced_odn.str() != db::field_text(n, "odnosnik"))) {
            tk::kom3(Value("Dokument o takim numerze jux` istnieje !"), 0, 0, 2);
            ok = true;
        }
    }
    window.close();
    term::k_set_zestaw(colours);
    return ok ? std::string() : nr_dow;
}

bool spr_nr_dow() {
    db::WorkArea& n = naglowek();
    db::WorkArea* dok = db::areas().find("dokument");
    if (!dok) return false;
    db::KeepArea keep_dok(dok, db::KeepArea::kOrderRecord);
    db::KeepArea keep_nag(&n, db::KeepArea::kOrderRecord);
    dok->set_order(1);
    memvar::PrivateScope scope;
    for (const char* v :
         {"_dokument", "_nr_dowodu", "text_dowodu", "_szablon", "_data_dok", "czy_magazyn"})
        scope.declare(v);
    bool result = false;
    {
        db::AreaGuard g(n.number());
        const uint32_t rec = n.recno();
        if (db::_file_lock() &&
            dok->seek(Value(suite::branch_key() + db::field_text(n, "dokument")))) {
            memvar::assign("_dokument", db::field_value(n, "dokument"));
            memvar::assign("text_dowodu", db::field_value(n, "nr_dowodu"));
            memvar::assign("_nr_dowodu", Value(val(db::field_text(n, "numer")), 6, 0));
            memvar::assign("_szablon", db::field_value(*dok, "szablon"));
            memvar::assign("_data_dok", db::field_value(n, "data_dok"));
            memvar::assign("czy_magazyn", Value(true));
            // The build checked the number under this lock before it wrote the header, so
            // only a writer that took the number without that check is found here; no window
            // is opened while the locks are held: the build takes its failure path instead.
            if (!sales::numer_zajety(true, db::field_value(n, "odnosnik"))) {
                n.go_to(rec);
                db::put_field(n, "nr_dowodu", Value(memvar::text("text_dowodu")));
                db::put_field(n, "numer",
                              Value(padl(alltrim(str(memvar::num("_nr_dowodu"), 10)),
                                         db::field_width(n, "numer"))));
                n.table().flush_record();
                result = true;
            }
            n.go_to(rec);
        }
        db::_db_unlock(0);
    }
    return result;
}

bool deposit_made(const Value& codnosnik, std::string& codn_kauc, std::string& number) {
    db::WorkArea& n = naglowek();
    codn_kauc.clear();
    db::KeepArea keep(&n, db::KeepArea::kAll);
    n.set_order(3);
    if (codnosnik.is_char()) {
        if (n.seek(Value(suite::branch_key() + codnosnik.str())))
            codn_kauc = db::field_text(n, "odn_kauc");
    } else {
        codn_kauc = db::field_text(n, "odn_kauc");
    }
    if (alltrim(codn_kauc).empty() || !n.seek(Value(suite::branch_key() + codn_kauc))) return false;
    number = db::field_text(n, "nr_dowodu");
    return true;
}

std::string nr_dkauc(const Value& codnosnik, std::string& codn_kauc, const std::string& csymb_dok,
                     bool& lczy_nowy) {
    std::string number;
    lczy_nowy = !deposit_made(codnosnik, codn_kauc, number);
    return lczy_nowy ? daj_nr_dow(csymb_dok) : number;
}

}  // namespace print
