// The build of one secondary document from a saved primary: a number, a header copied from the
// primary with the fields of the new document replaced, the primary's lines (or its deposit
// packaging, for a deposit document), the link between the two, the number checked again and
// the kind's counter raised.
//
// Invariants:
// - the new header is written only under the whole-table locks of NAGLOWEK and POZYCJE, and
//   every exit gives both up;
// - a copy whose lines do not end where the primary's end is removed again (header and lines),
//   the primary made ordinary again, and no reference is handed back;
// - NAGLOWEK, POZYCJE and DOKUMENT are left on the orders and records they had on entry;
// - no window or message waits for the operator under the locks: a number is asked with them
//   given back, and what the build tells once it holds them is shown after they are given back.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "documents/numbering.h"
#include "fiscal/fiscal.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/records.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "print/secondary/secondary.h"
#include "sales/sales.h"
#include "sales/services/services.h"

namespace print {

using namespace platform;

namespace {

const char* const kZeroLine = "    0";  // nr_poz of packaging lines

BuildPointHook& build_point_hook() {
    static BuildPointHook hook;
    return hook;
}

void build_point(std::string_view point) {
    if (const BuildPointHook& h = build_point_hook()) h(point);
}

db::WorkArea& open_area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError("ZROBRU", std::string(alias) + " is not open");
    return *w;
}

std::string key(const std::string& rest) {
    return suite::branch_key() + rest;
}

std::string line_no(int n) {
    return padl(std::to_string(n), 5);
}

std::string anonymous(db::WorkArea& n) {
    return padl("0", db::field_width(n, "kontrahent"));
}

// Removes a document that the build made and could not finish: its lines and its header. It
// moved no stock, so nothing else refers to it yet.
void remove_document(const std::string& odn) {
    db::WorkArea& poz = open_area("pozycje");
    db::WorkArea& nag = open_area("naglowek");
    {
        db::AreaGuard g(poz.number());
        delete_lines(poz, key(odn));
    }
    db::AreaGuard g(nag.number());
    if (nag.seek(Value(key(odn))) && db::_rec_lock()) {
        nag.delete_record();
        nag.table().flush_record();
        db::_db_unlock(1);
    }
}

// The kind's last own number rises to the number of the header NAGLOWEK stands on, under the
// kind's record lock (left as it was when the lock is refused). A free number below it taken by
// hand leaves it where it is, as the documents' own save does: the kind's next document is not
// proposed a number already used.
void raise_counter(db::WorkArea& nag, db::WorkArea& dok) {
    db::AreaGuard g(dok.number());
    const double numer = val(db::field_text(nag, "numer"));
    if (dok.eof() || !db::_rec_lock()) return;
    if (db::field_num(dok, "nr_dow_os") < numer) {
        db::put_field(dok, "nr_dow_os", Value(numer, 6, 0));
        dok.table().flush_record();
    }
    db::_db_unlock(1);
}

// The last line number under a reference (0 when it has none).
int last_line(db::WorkArea& poz, const std::string& odn) {
    int last = 0;
    for (poz.seek(Value(key(odn)), true);
         !poz.eof() && db::field_text(poz, "przeds") + db::field_text(poz, "zaklad") +
                               db::field_text(poz, "odnosnik") ==
                           key(odn);
         poz.skip())
        last = std::max(last, static_cast<int>(val(db::field_text(poz, "nr_poz"))));
    return last;
}

// Appends a copy of the current POZYCJE line under the new reference with the given changes;
// the copy is unlocked. POZYCJE is left on the source line.
bool copy_line(db::WorkArea& poz, const std::string& new_odn, bool zero_prices) {
    const uint32_t src = poz.recno();
    Value rec = db::read_rekord();
    if (zero_prices && (!m_ascan(rec, "IL_ANALIT", Value(), Value(0.0)) ||
                        !m_ascan(rec, "CENA", Value(), Value(0.0))))
        return false;
    if (!db::_appe_blan(false)) {
        poz.go_to(src);
        return false;
    }
    const bool ok = m_ascan(rec, "ODNOSNIK", Value(), Value(new_odn));
    if (ok) db::write_rekord(rec);
    poz.table().flush_record();
    db::_db_unlock(1);
    poz.go_to(src);
    return ok;
}

}  // namespace

void set_build_point_hook(BuildPointHook hook) {
    build_point_hook() = std::move(hook);
}

std::string daj_rek_nagl(const Value& odn) {
    db::WorkArea& n = open_area("naglowek");
    db::areas().select_area(n.number());
    n.set_order(3);
    if (odn.is_char() && !alltrim(odn.str()).empty()) {
        if (n.seek(Value(key(odn.str())))) return odn.str();
        tk::kom3(Value("Brak dokumentu lustrzanego do aktualnie zapisywanego!"), 0, 0, 3);
        return {};
    }
    if (!db::_appe_blan(false)) return {};
    const uint32_t added = n.recno();
    const std::string odn_new = documents::daj_new_odn();
    n.go_to(added);
    return odn_new;
}

bool save_wtor(const std::string& primary, const std::string& secondary, std::string cwtorny,
               bool lwtor_zwr) {
    db::WorkArea& n = open_area("naglowek");
    db::KeepArea keep(&n, db::KeepArea::kAll);
    db::areas().select_area(n.number());
    n.set_order(3);
    for (int i = 1; i <= 2; ++i) {
        if (!n.seek(Value(key(i == 1 ? primary : secondary)))) return false;
        if (!db::_rec_lock()) return false;
        const double wtorny = db::field_num(n, "wtorny");
        db::put_field(n, "wtorny", Value(i == 1 ? (wtorny == 0 ? 2.0 : wtorny) : 1.0, 1, 0));
        if (i == 2) db::put_field(n, "czy_nic", Value(true));
        std::string prefix;
        const std::string old = alltrim(db::field_text(n, "opis"));
        if (i == 1 && !old.empty()) prefix = old + (lwtor_zwr ? "" : "/\r\n");
        db::put_field(n, "opis", Value(prefix + cwtorny + "\r\n"));
        n.table().flush_record();
        db::_db_unlock(1);
        cwtorny = db::field_text(n, "dokument") + " " + db::field_text(n, "nr_dowodu") + " " +
                  dtoc(db::field_value(n, "data_dok").date());
    }
    return true;
}

std::string zrobru(const std::string& codnosnik, const std::string& sym_dok, const Value& tab,
                   bool czy_wtorny_par, const Value& ckontr, const Value& npar_zal_in,
                   const Value& lwtor_zwr_in, const Value& ldok_kauc_in) {
    db::WorkArea& nag = open_area("naglowek");
    db::WorkArea& poz = open_area("pozycje");
    db::WorkArea& dok = open_area("dokument");
    db::KeepArea keep_n(&nag, db::KeepArea::kAll);
    db::KeepArea keep_p(&poz, db::KeepArea::kOrderRecord);
    db::KeepArea keep_d(&dok, db::KeepArea::kOrderRecord);
    nag.set_order(3);
    poz.set_order(1);
    dok.set_order(1);
    tk::WindowGuard note(
        tk::kom4(Value("tworzenie dokumentu wto`rnego o symbolu \"" + sym_dok + "\" ...")));
    const double npar_zal = npar_zal_in.is_num() ? npar_zal_in.num() : 0;
    const bool lwtor_zwr = lwtor_zwr_in.as_log(false);
    const bool ldok_kauc = ldok_kauc_in.as_log(false);

    // The printer of a secondary receipt; the marker file DEBUG runs without one.
    if (std::filesystem::exists("DEBUG")) {
        if (czy_wtorny_par)
            tk::kom3(Value("Wersja testowa bez inicjacji drukarki fiskalnej !"), 0, 0, 3);
    } else if (czy_wtorny_par && !fiscal::_dfinit(false)) {
        return {};
    }
    // The customer of the new document.
    std::string skrot;
    if (ckontr.is_char()) {
        db::WorkArea* k = db::areas().find("kontrahe");
        bool found = false;
        if (k) {
            db::KeepArea keep_k(k, db::KeepArea::kAll);
            k->set_order(1);
            found = k->seek(Value(suite::przeds() + ckontr.str()));
            if (found) skrot = db::field_text(*k, "skrot");
        }
        if (!found) {
            tk::kom3(Value("Brak kontrahenta o numerze: " + alltrim(ckontr.str()) +
                           " w bazie KOHTRAHE.dbf"),
                     0, 0, 3);
            return {};
        }
    }

    std::string result;
    std::string new_odn;
    bool chain_ok = false;
    {
        // What the build has to tell once it holds its locks waits for them to be given back.
        std::optional<tk::MessagesAfterLocks> after_locks;
        db::AreaGuard g(nag.number());
        bool primary_found = nag.seek(Value(key(codnosnik)));
        const bool kind_found = dok.seek(Value(key(sym_dok)));
        std::string number, existing;
        bool is_new = true;
        if (primary_found && kind_found)
            number = ldok_kauc ? nr_dkauc(Value(), existing, sym_dok, is_new) : daj_nr_dow(sym_dok);
        Value buf;
        int fx = 0;
        if (!rtrim(number).empty()) {
            const size_t tab_size = tab.is_array() ? tab.arr().size() : 0;
            if (tab_size > 11 && memvar::find("fx_ilosc") && memvar::value("fx_ilosc").is_num())
                fx = static_cast<int>(memvar::num("fx_ilosc"));
            auto set = [&buf, &nag](const char* f, const Value& v) {
                return m_ascan(buf, f, db::field_value(nag, f), v);
            };
            const Value tv = tab.is_array() ? tab : Value::array();
            auto at = [&tv](size_t i) { return tv.arr().size() >= i ? tv.at(i) : Value(); };
            std::string nip;
            if (const Value* p = memvar::find("czy_parag"); p && p->is_log() && !p->log())
                for (char c : memvar::text("_nip_parag"))
                    if (std::string(" -./\\_").find(c) == std::string::npos) nip += c;
            const Value szablon = db::field_value(dok, "szablon");
            double numer = suite::szabl_num(szablon.as_str(), number);
            static const char* const kTab[] = {"forma_plat", "data_dok", "data_plat", "data_wpl",
                                               "data_wst",   "osoba",    "rodzaj_fa", "nr_zamow",
                                               "platnik",    "uwagi",    "uwagi_ks"};
            // The new header: a copy of the primary NAGLOWEK stands on, with the fields of the
            // new document replaced.
            auto copy_primary = [&] {
                buf = db::read_rekord();
                bool done =
                    set("nr_dowodu", Value(number)) &&
                    set("numer",
                        Value(padl(alltrim(str(numer, 10)), db::field_width(nag, "numer")))) &&
                    set("kontrahent", ckontr.is_char() ? ckontr : Value()) &&
                    set("skrot", ckontr.is_char() ? Value(skrot) : Value());
                for (size_t i = 0; done && i < 11; ++i) done = set(kTab[i], at(i + 1));
                return done && set("dokument", Value(sym_dok)) && set("kol_ks", Value(7.0)) &&
                       set("oz_tow_gtu", memvar::value("_oz_tow_GTU")) &&
                       set("oz_sw_mpp", memvar::value("_oz_SW_MPP")) &&
                       set("oz_dow_dok", memvar::value("_oz_dow_dok")) &&
                       set("znacz_ksef", memvar::value("_znacz_ksef")) &&
                       set("odn_poprz", npar_zal > 0 ? Value("") : Value()) &&
                       set("odn_nast", npar_zal > 0 ? Value("") : Value()) &&
                       set("nip_parag", Value(nip)) &&
                       set("odn_kauc", Value(ldok_kauc ? codnosnik : "")) &&
                       set("rozrach", ldok_kauc ? Value(false) : Value()) &&
                       set("do_vat", ldok_kauc ? Value(0.0) : Value()) &&
                       set("do_fk", ldok_kauc ? Value(0.0) : Value()) &&
                       set("do_kasy", ldok_kauc ? Value(0.0) : Value());
            };
            nag.seek(Value(key(codnosnik)));
            bool ok = copy_primary();
            // A deposit document made anew has its number agreed in the window as any other;
            // one rewritten in place keeps its own number.
            bool numbered = !ldok_kauc || is_new;
            if (ok && numbered) build_point("number");
            // A number another station took after the window is found under the locks before
            // anything is written: both locks are given back while the operator chooses another
            // number in the window, then taken again and the number checked again.
            memvar::PrivateScope scope;
            if (ok && numbered) {
                for (const char* v : {"_dokument", "_nr_dowodu", "text_dowodu", "_szablon",
                                      "_data_dok", "czy_magazyn"})
                    scope.declare(v);
                memvar::assign("_dokument", Value(sym_dok));
                memvar::assign("text_dowodu", Value(number));
                memvar::assign("_nr_dowodu", Value(numer, 6, 0));
                memvar::assign("_szablon", szablon);
                memvar::assign("_data_dok", a_daj_dana(buf, "data_dok"));
                memvar::assign("czy_magazyn", Value(true));
            }
            // Both locks or neither: a lock another station holds is asked about with the
            // other given back, as every other station's save would wait for it meanwhile.
            auto give_back = [&] {
                {
                    db::AreaGuard gp(poz.number());
                    db::_db_unlock(0);
                }
                db::_db_unlock(0);
            };
            for (;;) {
                ok = ok && db::take_lock_set(
                               [&] {
                                   if (!db::_file_lock()) return false;
                                   db::AreaGuard gp(poz.number());
                                   return db::_file_lock();
                               },
                               give_back);
                // Whether the deposit document is new is known only under the locks: another
                // station's build may have made it since, and it is then made again in place
                // under its own number rather than a second one made.
                if (std::string made, made_number;
                    ok && ldok_kauc && is_new &&
                    deposit_made(Value(codnosnik), made, made_number)) {
                    is_new = numbered = false;
                    existing = made;
                    number = made_number;
                    numer = suite::szabl_num(szablon.as_str(), number);
                }
                if (!ok || !numbered || !sales::numer_zajety(false)) break;
                give_back();
                sales::spr_n(false, Value(true));
                number = memvar::text("text_dowodu");
                numer = memvar::num("_nr_dowodu");
            }
            after_locks.emplace();
            // The windows are shown with nothing held: the primary another station deleted
            // meanwhile is found gone under the locks, and nothing is written; one it changed
            // meanwhile is copied as it now stands, so that the header agrees with the lines
            // copied after it.
            if (ok) nag.set_order(3);
            if (ok && !nag.seek(Value(key(codnosnik)))) ok = primary_found = false;
            if (ok) ok = copy_primary();
            if (ok)
                new_odn = daj_rek_nagl(ldok_kauc && !alltrim(existing).empty() ? Value(existing)
                                                                               : Value());
            chain_ok = ok && !alltrim(new_odn).empty();
        }
        if (chain_ok) {
            m_ascan(buf, "ODNOSNIK", Value(), Value(new_odn));
            for (int i = 1; i <= fx; ++i) {
                const std::string name =
                    "F" + alltrim(str(memvar::num("fx_hash" + std::to_string(i)), 10));
                m_ascan(buf, name, Value(), tab.at(static_cast<size_t>(11 + i)));
            }
            db::write_rekord(buf);
            if (czy_wtorny_par) {
                db::put_field(nag, "kontrahent", Value(anonymous(nag)));
                db::put_field(nag, "skrot", Value(""));
                db::put_field(nag, "kodurzfisk", Value(fiscal::st_kodurz()));
            }
            nag.table().flush_record();
            if (ldok_kauc) {
                if (save_kauc(codnosnik, new_odn)) {
                    nag.seek(Value(key(new_odn)));
                    kauc2glow(codnosnik, new_odn, result);
                    if (!result.empty() && is_new && db::field_text(nag, "odnosnik") == new_odn)
                        raise_counter(nag, dok);
                }
            } else {
                const std::string opis = db::field_text(nag, "dokument") + " " +
                                         db::field_text(nag, "nr_dowodu") + " " +
                                         dtoc(db::field_value(nag, "data_dok").date());
                // A chain that cannot be linked is not left half made.
                bool ok = save_wtor(codnosnik, new_odn, opis, lwtor_zwr);
                if (ok && !lwtor_zwr) {
                    if (nag.seek(Value(key(codnosnik)))) {
                        if (!czy_wtorny_par && db::_rec_lock()) {
                            db::put_field(nag, "kontrahent", Value(anonymous(nag)));
                            db::put_field(nag, "skrot", Value(""));
                            nag.table().flush_record();
                        }
                    } else {
                        tk::kom3(Value::array({Value("Niepowodzenie przy szukaniu dokumentu."),
                                               Value("Trzeba wykonac` indeksowanie !")}),
                                 0, 0, 2);
                        ok = false;
                    }
                }
                db::_db_unlock(0);
                nag.seek(Value(key(new_odn)));
                // The lines: unbound packaging, then the numbered lines (or the advance lines).
                bool copied = ok;
                int n = 0;
                if (copied) {
                    db::AreaGuard gp(poz.number());
                    for (poz.seek(Value(key(codnosnik) + kZeroLine));
                         !poz.eof() && db::field_text(poz, "nr_poz") == kZeroLine &&
                         db::field_text(poz, "odnosnik") == codnosnik &&
                         db::field_text(poz, "przeds") + db::field_text(poz, "zaklad") ==
                             suite::branch_key();
                         poz.skip()) {
                        if (db::field_text(poz, "grupa") != "o" ||
                            val(db::field_text(poz, "nr_poz_gl")) != 0)
                            continue;
                        if (!copy_line(poz, new_odn, false)) {
                            copied = false;
                            break;
                        }
                    }
                }
                bool built = false;
                if (npar_zal == 0) {
                    db::AreaGuard gp(poz.number());
                    while (copied && !nag.eof()) {
                        ++n;
                        if (!poz.seek(Value(key(codnosnik) + line_no(n)))) break;
                        if (!copy_line(poz, new_odn, true)) break;
                    }
                    if (n == 0) {
                        tk::kom3(Value("Bl`a`d podczas kopiowania opakowan`!"), 0, 0, 3);
                    } else if (n == 1) {
                        tk::kom3(Value::array({Value("Nie znaleziono pozycji dokumentu"),
                                               Value("Trzeba wykonac` indeksowanie !")}),
                                 0, 0, 3);
                    } else {
                        built = last_line(poz, codnosnik) == last_line(poz, new_odn) &&
                                (nag.seek(Value(key(new_odn))), spr_nr_dow());
                    }
                } else {
                    built = copied && sales::poz_par_zal(codnosnik, new_odn, npar_zal) &&
                            (nag.seek(Value(key(new_odn))), spr_nr_dow());
                }
                if (npar_zal == 0 && (n == 0 || n == 1)) {
                    // the header and the lines copied so far stay; no reference is handed back
                } else if (built) {
                    nag.seek(Value(key(new_odn)));
                    if (db::field_text(nag, "odnosnik") == new_odn) raise_counter(nag, dok);
                    result = new_odn;
                    db::flush_all();
                } else {
                    tk::kom3(Value::array({Value("Utworzenie dokumentu \"" + sym_dok +
                                                 "\" sie` niepowiodl`o !"),
                                           Value("Nasta`pi skasowanie dokumentu.")}),
                             0, 0, 3);
                    fs::raport(6005,
                               "Wtorny: " + sym_dok + ", odn: " + alltrim(new_odn) + " skasowany");
                    remove_document(new_odn);
                    if (nag.seek(Value(key(codnosnik))) && db::_rec_lock()) {
                        db::put_field(nag, "wtorny", Value(0.0, 1, 0));
                        nag.table().flush_record();
                        db::_db_unlock(1);
                    }
                }
            }
        }
        {
            db::AreaGuard gp(poz.number());
            db::_db_unlock(0);
        }
        db::_db_unlock(0);
        if (after_locks) after_locks->tell();
        if (!chain_ok) {
            if (!kind_found)
                tk::kom3(Value("Nie znaleziono dokumentu o symbolu \"" + sym_dok + "\" !"), 0, 0,
                         3);
            else if (!primary_found)
                tk::kom3(Value("Trzeba wykonac` indeksowanie bazy NAGLOWEK !"), 0, 0, 3);
        }
    }
    return result;
}

}  // namespace print
