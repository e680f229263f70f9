// A collector added to the branch's register or changed: its kind picked from KOLE_SLO, its
// parameters edited on one form, the KOLE_URZ record written under a lock. A new device takes
// the next free internal code (1 to 99) under a lock of the whole table, so two stations never
// take the same one, and gets its working folder and goods table.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "platform/core/file_io.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/order_hooks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {
namespace {

// The code is stored as text two characters wide, str(code, 2, 0), so 99 is the last one that
// fits; kl_ed_urz turns 100 away before it drops or appends anything.
constexpr int kHighestCode = 99;

// Callers must have kole_urz open before they come here, since the pointer is used without a test.
db::WorkArea& urz() {
    return *db::areas().find("kole_urz");
}

// Taken from the table's own structure, so the input picture, the padding and the search key all
// follow the field if its width changes.
int name_width() {
    return db::field_width(urz(), "nazwa");
}

// The entries of a dictionary list (KL_SLODAN's array) each as " " + text padded to width;
// for the communication kinds only the first comma-separated field.
Value choice_list(const Value& texts, size_t width, bool first_field = false) {
    // A value that is not an array leaves the list empty; within() then falls back to position 1.
    Array out;
    if (texts.is_array())
        for (const Value& t : texts.arr()) {
            std::string s = t.as_str();
            // Without a comma, find gives npos and substr keeps the whole text, so "abc,1" becomes
            // "abc" and "abc" stays as it is.
            if (first_field) s = s.substr(0, s.find(','));
            out.push_back(Value(" " + padr(text::_p(s), width)));
        }
    return Value::array(std::move(out));
}

// A stored position is brought back into the list on offer: with 3 entries 3 stays 3, while 0 and
// 4 both become 1. An empty list gives 1 too.
double within(double n, const Value& list) {
    const double size = list.is_array() ? static_cast<double>(list.arr().size()) : 0;
    return n >= 1 && n <= size ? n : 1;
}

}  // namespace

// Runs as the check of the name field and once more after the form closes, so it must give the
// same answer without the form. The search for a duplicate is for new devices only: a changed
// device that keeps its name would find its own record.
bool kl_ok_nazwa(const std::string& nazwa, bool nowy) {
    db::WorkArea& k = urz();
    db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
    if (alltrim(nazwa).empty()) {
        tk::kom3(Value("Nazwa urza`dzenia nie mox`e byc` pusta!"), 0, 0, 3);
        return false;
    }
    if (nowy) {
        k.set_order(2);
        // The key is the branch followed by the name padded to the full field width, passed
        // through _pl as a whole. The padding makes the match exact: a name that merely begins
        // another one is not reported as a duplicate.
        const std::string name = padr(nazwa, static_cast<size_t>(name_width()));
        // With soft seek on, a miss would stop at the next higher key, so it is turned off for
        // this one search and the earlier setting put back at once, before either return.
        const bool soft = db::set_softseek(false);
        const bool found = k.seek(Value(text::_pl(suite::zaklad() + name)));
        db::set_softseek(soft);
        if (found) {
            tk::kom3(Value("Istnieje jux` w bazie kolektor o wprowadzanej nazwie!"), 0, 0, 3);
            return false;
        }
    }
    return true;
}

// One pass fills rows and codes side by side, so that the menu's position n stands for codes[n -
// 1]; a record skipped in one must be skipped in both. Returns false, with kodslo untouched, when
// the dictionary is closed or empty or the menu is left without a choice.
bool kl_wyb_slo(std::string& kodslo) {
    db::WorkArea* s = db::areas().find("kole_slo");
    if (!s) return false;
    std::vector<std::string> rows, codes;
    {
        db::KeepArea keep(s, db::KeepArea::kOrderRecord);
        s->set_order(2);
        for (s->go_top(); !s->eof(); s->skip(1)) {
            if (s->table().deleted()) continue;
            rows.push_back(text::_p(" " + alltrim(db::field_text(*s, "nazwa")) + " "));
            codes.push_back(db::field_text(*s, "kodslo"));
        }
    }
    if (codes.empty()) {
        tk::kom3(Value("Brak kolektoro`w w sl`owniku!"), 0, 0, 3);
        return false;
    }
    // A single kind is taken without asking, even when kodslo came in holding another one;
    // kl_ed_urz then sees a changed kind and clears the parameters.
    if (codes.size() == 1) {
        kodslo = codes[0];
        return true;
    }
    tk::MenuOptions o;
    o.title = text::_p("Wybierz kolektor");
    // Menu positions count from 1, vector indexes from 0. A code no longer in the dictionary
    // matches nothing and leaves the menu's own default.
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == kodslo) o.current = static_cast<int>(i) + 1;
    const int picked = tk::menu(rows, o);
    if (picked <= 0) return false;
    kodslo = codes[static_cast<size_t>(picked - 1)];
    return true;
}

// Edits copies of the parameters and writes them back through the references only after the save
// is confirmed and the name has passed its check. On every false return the caller's values are
// therefore as they were.
bool kl_ed_ctp(const std::string& kodslo, std::string& nazwa, double& komunik, double& transmisja,
               double& aplikacja, double& urz_komun, bool nowy, bool& czy_brutto, bool& zewn_odcz,
               bool& zewn_zapis) {
    const bool c8000 = kl_c8000(kodslo);
    // The last two rows, the switches for the external read and write programs, exist for a C8000
    // only. The same count sizes the window, limits the labels drawn and goes to inc_opcje, so a
    // new row has to be added to all of them and to the switch below.
    const int fields = c8000 ? 8 : 6;
    const int x = c8000 ? 8 : 10, y = 8;
    db::WorkArea* s = db::areas().find("kole_slo");
    if (!s) return false;
    db::KeepArea keep(s, db::KeepArea::kOrderRecord);
    s->set_order(1);
    // The dictionary is placed on the record of this kind before the kl_slodan calls below, which
    // pass no code of their own; keep puts the order and record back at the end.
    if (!s->seek(Value(text::_pl(kodslo)))) {
        tk::kom3(Value("Brak kolektora o kodzie: \"" + kodslo + "\" w bazie sl`ownikowej!"), 0, 0,
                 3);
        return false;
    }
    const Value colours = term::k_set_zestaw(Value(38));
    const std::string kind_name = kl_slodan(Value(), 1).as_str();
    Value v_nazwa(padr(nazwa, static_cast<size_t>(name_width())));
    // A stored port outside the range that port_check accepts is replaced before editing: 0 or 300
    // appears as 1, 255 stays.
    Value v_port(komunik >= 1 && komunik <= 255 ? komunik : 1.0, 3, 0);
    const Value speeds = choice_list(kl_slodan(Value(), 4), 8);
    const Value apps = choice_list(kl_slodan(Value(), 6), 22);
    const Value komuns = choice_list(kl_slodan(Value(), 9), 11, true);
    Value v_speed(within(transmisja, speeds)), v_app(within(aplikacja, apps)),
        v_komun(within(urz_komun, komuns));
    // The flag is edited as a position in price_kinds, 1 for net and 2 for gross, and turned back
    // into a flag by the comparison with 2 after the form. The order of that list must not change
    // on its own.
    Value v_ceny(czy_brutto ? 2.0 : 1.0);
    Value v_odcz(zewn_odcz), v_zapis(zewn_zapis);
    const Value price_kinds = Value::array({Value(" NETTO  "), Value(" BRUTTO ")});
    bool save = false;
    {
        tk::WindowGuard win(
            tk::_rozwin(-2, y - 2, x, y + fields + 1, 81 - x, "Parametry kolektora", Value(38)));
        term::devpos(y, x + 3);
        term::devout("Kolektor:");
        term::devpos(y, x + 13);
        term::devout(text::_p(kind_name), term::k_bold(Value(0)));
        const char* const labels[] = {
            "Nazwa:",
            "Komunikacja:",
            "Port:",
            "Pre`dkos`c` transmisji:",
            "Aplikacja:",
            "Ceny w kolektorze:",
            "Ux`ywac` do odczytu pliko`w, programu \\KOLEKTOR\\IR_LOAD.exe?",
            "Ux`ywac` do zapisu pliko`w, programu \\KOLEKTOR\\DLOOKUP.exe?"};
        for (int i = 0; i < fields; ++i) {
            term::devpos(y + 1 + i, x + 3);
            term::devout(text::_p(labels[i]));
        }
        const Value help = tk::savestatline();
        tk::statline("F2-Lista," + std::string("\x18\x19") + "-Wybo`r pozycji," +
                     std::string("\x1b\x1a") + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        // Both checks capture the form's variables by reference and ignore the arguments they are
        // given. They must not outlive this block.
        const Value name_check = expr::make_block(
            [&](std::span<Value>) { return Value(kl_ok_nazwa(v_nazwa.as_str(), nowy)); });
        const Value port_check = expr::make_block([&](std::span<Value>) {
            const double p = v_port.as_num();
            if (p >= 1 && p <= 255) return Value(true);
            tk::kom3(Value("Numer portu musi zawierac` sie` w przedziale: 1 - 255 !"), 0, 0, 3);
            return Value(false);
        });
        Value opcja(1.0);
        // Each pass edits one field, then inc_opcje updates opcja for the next pass or ends the
        // form by returning true.
        for (;;) {
            switch (static_cast<int>(opcja.as_num())) {
                case 1:
                    tk::read_par(y + 1, x + 10, v_nazwa,
                                 Value(std::string(static_cast<size_t>(name_width()), 'X')),
                                 name_check);
                    break;
                case 2:
                    tk::wybor_op(y + 2, x + 15, v_komun, komuns);
                    break;
                case 3:
                    tk::read_par(y + 3, x + 9, v_port, Value("999"), port_check);
                    break;
                case 4:
                    tk::wybor_op(y + 4, x + 24, v_speed, speeds);
                    break;
                case 5:
                    tk::wybor_op(y + 5, x + 14, v_app, apps);
                    break;
                case 6:
                    tk::wybor_op(y + 6, x + 22, v_ceny, price_kinds);
                    break;
                case 7:
                    tk::wybor_op(y + 7, x + 61, v_odcz);
                    break;
                default:
                    tk::wybor_op(y + 8, x + 60, v_zapis);
                    break;
            }
            if (tk::inc_opcje(opcja, fields, 3)) break;
        }
        // The key is read before decyzja is called, because answering that question would replace
        // the last key. With p_query above 1 the user is asked, and !esc goes in as the first
        // argument; otherwise Esc alone discards the edits and any other way out saves them.
        const bool esc = term::lastkey() == term::K_ESC;
        save =
            memvar::num("p_query") > 1 ? tk::decyzja(!esc, Value("Chcesz zapisac` dane ?")) : !esc;
        tk::reststatline(help);
    }
    term::k_set_zestaw(colours);
    if (!save) return false;
    // A name that fails its check is never saved, whatever key left the form.
    if (!kl_ok_nazwa(v_nazwa.as_str(), nowy)) return false;
    nazwa = v_nazwa.as_str();
    komunik = v_port.as_num();
    transmisja = v_speed.as_num();
    aplikacja = v_app.as_num();
    urz_komun = v_komun.as_num();
    czy_brutto = v_ceny.as_num() == 2;
    // Only a C8000's form edits them; any other kind hands them back as they came (the
    // transfers read them for a C8000 alone).
    zewn_odcz = v_odcz.as_log(false);
    zewn_zapis = v_zapis.as_log(false);
    return true;
}

namespace {

const char* const kNewStructure = "Tworzenie bazy towaro`w kolektora o nowej strukturze";

}  // namespace

// Copies the live records of the goods table into a temporary table built from the current schema,
// then renames that over the old one. It returns true only after the rename; any refusal or error
// gives false. The area selected on entry is selected again on each way out once the work on the
// tables has begun.
bool zm_koltow() {
    const std::string folder = kl_katalog();
    if (folder.empty()) return false;
    // The same folder is needed in two forms: the backslash form for the fs functions, which take
    // the program's own paths, and the mapped one for std::filesystem, fileio and the table
    // openers.
    const std::string native = fs::map_path(folder);
    const std::string index = native + "/KOLE_TOW" + std::string(db::kIndexExtension);
    const std::string temp = native + "/KTOW_TYM";
    auto say = [](const std::string& line) {
        tk::kom3(Value::array({Value(kNewStructure), Value(line)}), 0, 0, 5);
    };
    // The old index first: it is rebuilt from the table, which stays whole.
    {
        std::error_code ec;
        // Removing a file that does not exist sets no error, so a table that has already lost its
        // index goes on. From here on the index is gone even if the user declines the next
        // question.
        std::filesystem::remove(index, ec);
        if (ec) {
            say("Bl`a`d usuwania starego pliku indeksowego KOLE_TOW" +
                std::string(db::kIndexExtension) + " !");
            return false;
        }
    }
    if (fs::file(folder + "\\KTOW_TYM.DBF")) {
        if (!tk::decyzja(true, Value("Usuna`c` ten plik ?"), 0, 0,
                         Value::array({Value("Baza KOLE_TOW.dbf musi byc` skopiowana do"),
                                       Value("pliku tymczasowego: KTOW_TYM.dbf."),
                                       Value("Taki plik jux` istnieje.")})))
            return false;
        if (fs::ferase(folder + "\\KTOW_TYM.DBF") != 0) {
            say("Nie usunie`ta baza KTOW_TYM.dbf !");
            return false;
        }
    }
    // The new table is filled under the temporary name while the old one stays whole under its
    // own; only the finished table replaces it, in one rename. A run killed at any point leaves
    // the old table as it was.
    const suite::TableSchema* schema = suite::find_schema("KOLE_TOW");
    if (!schema) return false;
    // Only the name and the tags differ from the real schema. Without tags no index is kept under
    // the temporary name, which the rename of the .dbf would leave behind.
    suite::TableSchema temp_schema = *schema;
    temp_schema.name = "KTOW_TYM";
    temp_schema.tags.clear();
    const int selected = db::areas().current_area();
    bool ok = true;
    {
        suite::create_table(native, temp_schema);
        if (!db::_open_local(native, "KTOW_TYM", "ktow_tym", "E")) {
            say("Bl`a`d utworzenia bazy tymczasowej KTOW_TYM.dbf !");
            fs::ferase(folder + "\\KTOW_TYM.DBF");
            db::areas().select_area(selected);
            return false;
        }
        // The old table is only read: opened so, it opens whether or not it still has the
        // index its header names (removed above, or lost before).
        const bool opened = collectors::open_goods_table_alone(native, "KOLE_TOW_OLD");
        if (!opened) {
            say("Nie otwarto bazy towaro`w kolektora KOLE_TOW.dbf !");
            db::_close_local("ktow_tym");
            fs::ferase(folder + "\\KTOW_TYM.DBF");
            db::areas().select_area(selected);
            return false;
        }
        db::WorkArea& from = *db::areas().find("kole_tow_old");
        db::WorkArea& to = *db::areas().find("ktow_tym");
        tk::ProgressBar bar;
        const double total = from.table().record_count();
        double n = 0;
        // Walks by record number, so no index is needed and deleted records are met too. They
        // count towards the bar, which thus reaches its total, but are not copied: 5 records with
        // 2 deleted give a table of 3.
        for (uint32_t r = 1; ok && r <= from.table().record_count(); ++r) {
            from.go_to(r);
            bar.step(++n, total);
            if (from.table().deleted()) continue;
            // _appe_blan works on the selected area and is given no other, so the target has to be
            // selected before each append.
            db::areas().select_area(to.number());
            if (!db::_appe_blan()) {
                tk::kom3(Value::array({Value(kNewStructure), Value("Niedodany rekord w bazie."),
                                       Value("Dane nie zostana` zapisane !")}),
                         0, 0, 5);
                ok = false;
                break;
            }
            // Every field the old table holds in the same type goes over: a table of the
            // current structure keeps its warehouses and prices.
            for (const db::Field& f : to.table().fields()) {
                // A field the old table lacks, or holds in another type, keeps the blank value of
                // the appended record; no conversion is tried.
                const int at = from.field_index(f.name);
                if (at >= 0 && from.table().fields()[static_cast<size_t>(at)].type == f.type)
                    db::put_field(to, f.name, db::field_value(from, f.name));
            }
        }
        // Both tables are closed before the file is synced and renamed, so that no open area still
        // stands on a file being replaced.
        db::_close_local("kole_tow_old");
        db::_close_local("ktow_tym");
    }
    db::areas().select_area(selected);
    if (ok) {
        // The table on the disk, then in one rename over the old, its folder forced after: a
        // loss of power leaves the old table or the new one whole. Its opener builds the tags.
        ok = fileio::sync_files({temp + ".dbf"}) == 0 &&
             fileio::rename_file(temp + ".dbf", fs::map_path(folder + "\\KOLE_TOW.DBF")) == 0;
        if (!ok) say("Bl`a`d ponownego zal`ox`enia bazy towaro`w KOLE_TOW.dbf !");
        if (ok) return true;
    }
    {
        // Reached only after a failure, since success has already returned; the temporary files go
        // and ok is false.
        fs::ferase(folder + "\\KTOW_TYM.DBF");
        fs::ferase(folder + "\\KTOW_TYM" + std::string(db::kIndexExtension));
    }
    return ok;
}

// Adds a device or changes the one kole_urz stands on, so for a change the caller must have placed
// the record first. Nothing is written until the kind is chosen and the form accepted, and the
// locks are taken only then, so no other station waits while the user types.
bool kl_ed_urz(bool nowy, const std::function<void()>& written) {
    db::WorkArea& k = urz();
    std::string kodslo, nazwa;
    double komunik = 1, transmisja = 1, aplikacja = 1, urz_komun = 1, code = 0;
    bool czy_brutto = false, zewn_odcz = false, zewn_zapis = false;
    if (!nowy) {
        kodslo = db::field_text(k, "kodslo");
        nazwa = db::field_text(k, "nazwa");
        komunik = db::field_num(k, "komunik");
        transmisja = db::field_num(k, "transmisja");
        aplikacja = db::field_num(k, "aplikacja");
        urz_komun = db::field_num(k, "urz_komun");
        czy_brutto = db::field_value(k, "czy_brutto").as_log(false);
        zewn_odcz = db::field_value(k, "zewn_odcz").as_log(false);
        zewn_zapis = db::field_value(k, "zewn_zapis").as_log(false);
        code = val(db::field_text(k, "kodurz"));
    }
    const std::string old_kind = kodslo;
    if (!kl_wyb_slo(kodslo)) return false;
    // Parameters of one kind mean nothing for another, as their positions refer to that kind's own
    // lists. They restart at 1 and the name is emptied, so the user has to enter it again; the two
    // external-program switches are carried over.
    if (!nowy && kodslo != old_kind) {
        nazwa.clear();
        komunik = transmisja = aplikacja = urz_komun = 1;
        czy_brutto = false;
    }
    // The dictionary may list kinds that none of these three tests knows; they are refused before
    // the form opens.
    if (!kl_c8000(kodslo) && !kl_mscpl2(kodslo) && !kl_cpt711(kodslo)) {
        tk::kom3(Value("Nieobsl`ugiwany typ kolektora !"), 0, 0, 3);
        return false;
    }
    if (!kl_ed_ctp(kodslo, nazwa, komunik, transmisja, aplikacja, urz_komun, nowy, czy_brutto,
                   zewn_odcz, zewn_zapis))
        return false;
    // The table lock, the append and the record lock below name no area and act on the selected
    // one.
    db::areas().select_area(k.number());
    // Declared outside the branch so that the lock lasts past it, through the append, the callback
    // and the making of the folder. An early return releases it as well.
    std::unique_ptr<db::FileLockHold> table_lock;
    if (nowy) {
        table_lock = std::make_unique<db::FileLockHold>();
        if (!*table_lock) return false;
        {
            db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
            k.set_order(1);
            code = 1;
            const std::string prefix = text::_pl(suite::zaklad());
            // The new code is one above the highest live code of the branch, not the first gap: 1,
            // 2 and 7 give 8, and an empty branch gives 1. Deleted records do not count, so if 7
            // was deleted the result is 3 and later 7 comes up again.
            for (k.go_top(); !k.eof(); k.skip(1))
                if (!k.table().deleted() && text::_pl(db::field_text(k, "zaklad")) == prefix)
                    code = std::max(code, val(db::field_text(k, "kodurz")) + 1);
        }
        if (code > kHighestCode) {
            tk::kom3(Value::array({Value("Dodanie nowego urza`dzenia spowoduje przekroczenie"),
                                   Value("dopuszczalnej wartos`ci numeru kodu wewne`rznego"),
                                   Value("urza`dzenia !"), Value("Operacja zostanie przerwana")}),
                     0, 0, 3);
            return false;
        }
        // The code may have been a deleted device's: whatever that one left behind (a working
        // folder, exchange files named with its ending) goes first, so that the new device never
        // takes its goods list or its collected data as its own. No live device has the code.
        std::string left;
        // Done before the append, so a file that cannot be removed stops the operation with the
        // register unchanged.
        if (!collectors::drop_device_files(suite::zaklad(), str(code, 2, 0), left)) {
            tk::kom3(Value::array({Value("Nie mox`na usuna`c` " + left + " !"),
                                   Value("(pliki usunie`tego urza`dzenia o tym samym kodzie)"),
                                   Value("Operacja zostanie przerwana")}),
                     0, 0, 3);
            return false;
        }
        if (!db::_appe_blan(false)) return false;
    } else if (!db::_rec_lock()) {
        return false;
    }
    // Gives back the record lock of a change on any exit; a new device is covered by the table
    // lock instead. _db_unlock acts on the selected area, so k must still be selected when the
    // function ends.
    struct Unlock {
        bool record;
        ~Unlock() {
            if (record) db::_db_unlock(1);
        }
    } unlock{!nowy};
    db::put_field(k, "zaklad", Value(suite::zaklad()));
    db::put_field(k, "kodslo", Value(kodslo));
    // The number is right-aligned in two characters, so 7 is stored as " 7"; kl_rap_plik replaces
    // that space with "_" when it builds the report's name. Another format here would break the
    // match with existing files.
    db::put_field(k, "kodurz", Value(str(code, 2, 0)));
    db::put_field(k, "nazwa", Value(nazwa));
    db::put_field(k, "komunik", Value(komunik));
    db::put_field(k, "transmisja", Value(transmisja));
    db::put_field(k, "aplikacja", Value(aplikacja));
    db::put_field(k, "urz_komun", Value(urz_komun));
    db::put_field(k, "czy_brutto", Value(czy_brutto));
    db::put_field(k, "zewn_odcz", Value(zewn_odcz));
    db::put_field(k, "zewn_zapis", Value(zewn_zapis));
    // Flushed before the callback and the folder step, so both work with a record that is already
    // written.
    k.table().flush_record();
    if (nowy) {
        // An empty std::function would throw when called, hence the test. The guard brings k back
        // to the new record if the callback moves it.
        if (written) {
            db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
            written();
        }
        // The callback may have selected another area, and kl_kat_rob is not told which one to
        // use.
        db::areas().select_area(k.number());
        kl_kat_rob(true, true);
    }
    // Released only now, so that no other station can be given a code or clear files while this
    // device's folder is being made.
    table_lock.reset();
    k.skip(0);
    return true;
}

}  // namespace devices
