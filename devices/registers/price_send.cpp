// The device price list FISKAL of this process (kept between runs in the enterprise's folder)
// and its sending to a cash register: one record per entry in the family's input format in the
// goods file "<process>f.cnn" of the fiscal folder (the returnable packaging of Novitus and of
// Posnet registers on the newer link in "<process>f.cn2"), then the family's link program.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devices/devices.h"
#include "devices/registers/exchange.h"
#include "devices/registers/price_list.h"
#include "fiscal/devices.h"
#include "fiscal/config/config.h"
#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {
namespace {

constexpr int kPriceLog = 8500;

std::string folder() {
    const std::string& f = db::przeds_path();
    return f.empty() ? std::string(".") : f;
}

// The kept table has the fields the list is known by.
bool structure_ok(db::WorkArea& w) {
    for (const char* name : {"PRZEDS", "ZAKLAD", "NAZWA", "PLU", "VAT_SYMBOL"}) {
        const int i = w.field_index(name);
        if (i < 0 || w.table().fields()[static_cast<size_t>(i)].type != 'C') return false;
    }
    return true;
}

// One entry of a kept list: its fields by name.
using KeptEntry = std::vector<std::pair<std::string, Value>>;

// The live entries of the kept list in the table file of dir, read in record order without its
// index file (which may be missing or stale); nullopt when the table cannot be read or lacks
// the fields the list is known by (it is then made anew empty).
std::optional<std::vector<KeptEntry>> kept_entries(const std::string& dir, const std::string& name) {
    const std::string path = db::find_file_nocase(dir, name + ".dbf");
    if (path.empty()) return std::nullopt;
    int a = 0;
    for (int attempt = 0; attempt < 2 && a == 0; ++attempt) {
        try {
            a = db::areas().open(path, "FISKAL_KEPT", {.exclusive = true, .read_only = true}, 0,
                                 false);
        } catch (const std::exception&) {
            // An index file that cannot be read is no part of the list: the list is read
            // without it.
            const std::string cdx = db::find_file_nocase(dir, name + ".cdx");
            std::error_code ec;
            if (cdx.empty() || !std::filesystem::remove(cdx, ec)) return std::nullopt;
        }
    }
    if (a == 0) return std::nullopt;
    struct Close {
        int a;
        ~Close() { db::areas().close(a); }
    } close{a};
    db::WorkArea& w = *db::areas().area(a);
    if (!structure_ok(w)) return std::nullopt;
    const suite::TableSchema* schema = suite::find_schema("FISKAL");
    if (!schema) return std::nullopt;
    std::vector<KeptEntry> out;
    try {
        w.set_order(0);
        for (w.go_top(); !w.eof(); w.skip(1)) {
            if (w.table().deleted()) continue;
            KeptEntry e;
            for (const suite::FieldDef& fd : schema->fields) {
                const int i = w.field_index(fd.name);
                if (i >= 0) e.emplace_back(fd.name, w.get(i));
            }
            out.push_back(std::move(e));
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return out;
}

bool is_packaging(db::WorkArea& f) {
    return db::field_text(f, "grupa") == "o";
}

// The register's limits: its highest PLU, the length of a fiscal name and of a packaging's.
struct Limits {
    double max_plu = 99999;
    int nazwa = 40, nazwa_opak = 40;
};
Limits limits(db::WorkArea& urz) {
    Limits l;
    if (db::field_num(urz, "maxplu") > 0) l.max_plu = db::field_num(urz, "maxplu");
    if (db::field_num(urz, "maxnazwa") > 0)
        l.nazwa = static_cast<int>(db::field_num(urz, "maxnazwa"));
    l.nazwa_opak = db::field_num(urz, "maxnazopak") > 0
                       ? static_cast<int>(db::field_num(urz, "maxnazopak"))
                       : l.nazwa;
    return l;
}

// The entries the register would hold under one name: fiscal names that, cut to the register's
// length, come out equal for different PLUs (a register refuses or merges such goods, also of
// different rates). Listed, at most ten, before anything is written; true when there are none or
// the operator sends all the same.
bool shared_names_accepted(db::WorkArea& f, const Limits& lim) {
    std::vector<std::pair<std::string, std::vector<std::string>>> names;  // name, "PLU (rate)"
    {
        db::KeepArea keep(&f, db::KeepArea::kOrderRecord);
        const std::string branch = suite::przeds() + suite::zaklad();
        for (f.go_top(); !f.eof(); f.skip(1)) {
            if (db::field_text(f, "przeds") + db::field_text(f, "zaklad") != branch ||
                db::field_text(f, "dopis") == "K")
                continue;
            const int n = is_packaging(f) ? lim.nazwa_opak : lim.nazwa;
            const std::string name = text::_upper(alltrim(left(db::field_text(f, "nazwa"), n)));
            if (name.empty()) continue;
            const std::string plu = alltrim(db::field_text(f, "plu"));
            const std::string one = "PLU " + plu + " (" + db::field_text(f, "vat_symbol") + ")";
            auto at = std::find_if(names.begin(), names.end(),
                                   [&](const auto& e) { return e.first == name; });
            if (at == names.end()) {
                names.push_back({name, {one}});
            } else if (std::none_of(at->second.begin(), at->second.end(), [&](const auto& o) {
                           return o.rfind("PLU " + plu + " (", 0) == 0;
                       })) {
                at->second.push_back(one);
            }
        }
    }
    Array lines;
    size_t shared = 0;
    for (const auto& [name, plus] : names) {
        if (plus.size() < 2) continue;
        if (++shared > 10) continue;
        std::string line = name + ":";
        for (const std::string& o : plus) line += " " + o;
        lines.push_back(Value(line));
    }
    if (shared == 0) return true;
    if (shared > 10) lines.emplace_back("... i " + std::to_string(shared - 10) + " innych");
    lines.insert(lines.begin(), Value("Nazwy fiskalne obcie`te do " + std::to_string(lim.nazwa) +
                                      " znako`w powtarzaja` sie`:"));
    lines.push_back(Value("Kasa odrzuci lub pol`a`czy te towary !"));
    return tk::decyzja(false, Value("Czy mimo to przesl`ac` cennik ?"), 0, 0,
                       Value::array(std::move(lines)));
}

}  // namespace

bool otworzcenn(const Value& create_v) {
    bool create = !create_v.is_log() || create_v.log();
    const std::string name = fs::nazwa_procesu() + "f";
    const std::string dir = folder();
    db::_close_only("fiskal");
    // A kept list is read whole and written into the table made anew, so that its tags are
    // built afresh on every opening, whatever index file an earlier run left beside it.
    std::optional<std::vector<KeptEntry>> kept;
    if (!create) {
        if (suite::table_exists(dir, name)) kept = kept_entries(dir, name);
        create = true;
    }
    tk::WindowGuard note(tk::kom4(Value("indeksowanie bazy tymczasowej ...")));
    const suite::TableSchema* schema = suite::find_schema("FISKAL");
    if (!schema) return false;
    std::error_code ec;
    // Made under its own name (its tags name the alias fiskal) in a folder of its own, then
    // given the process's name beside the other work tables; the kept files give way only to a
    // table made whole.
    const std::string made = dir + "/" + name + ".new";
    std::filesystem::remove_all(made, ec);
    std::filesystem::create_directories(made, ec);
    try {
        suite::create_table(made, *schema, [&kept](db::WorkArea& w) {
            if (!kept) return;
            for (const KeptEntry& e : *kept) {
                suite::append(w);
                for (const auto& [field, value] : e) suite::put(w, field, value);
                w.table().flush_record();
            }
        });
    } catch (const std::exception&) {
        std::filesystem::remove_all(made, ec);
        return false;
    }
    for (const char* ext : {".dbf", ".cdx", ".DBF", ".CDX"})
        std::filesystem::remove(dir + "/" + name + ext, ec);
    for (const auto& e : std::filesystem::directory_iterator(made, ec))
        std::filesystem::rename(e.path(), dir + "/" + name + e.path().extension().string(), ec);
    std::filesystem::remove_all(made, ec);
    if (!db::_open_local(dir, name, "fiskal", "E")) return false;
    db::WorkArea* f = db::areas().find("fiskal");
    if (!f) return false;
    f->set_order(2);
    db::areas().select_area(f->number());
    return true;
}

bool sendps2(const Value& kasowac_v, std::vector<uint32_t>* left_out) {
    if (left_out) left_out->clear();
    db::WorkArea* urz = db::areas().find("fisk_urz");
    db::WorkArea* slo = db::areas().find("fisk_slo");
    db::WorkArea* f = db::areas().find("fiskal");
    if (!urz || !slo || !f) {
        tk::kom3(Value("Zamknie`te bazy fiskalne !"), 0, 0, 3);
        return false;
    }
    const std::string kod = db::field_text(*urz, "kodslo");
    bool kind = false;
    for (slo->go_top(); !slo->eof(); slo->skip(1))
        if (db::field_text(*slo, "kodslo") == kod) {
            kind = true;
            break;
        }
    if (!kind) {
        tk::kom3(Value("Trzeba wykonac` indeksowanie !"), 0, 0, 3);
        return false;
    }
    const Family fam = family_of(kod);
    const bool kasowac = fam == Family::datecs && kasowac_v.is_log() && kasowac_v.log();
    const bool posnet_dll = fam == Family::posnet && czy_posdll(db::field_text(*urz, "eprom"));
    const bool two_files = fam == Family::novitus || posnet_dll;
    const double ret = db::field_num(*urz, "ret");
    std::string program;
    if (fam == Family::novitus && ret == 1)
        program = "runapp.exe \"QLM LUMA WERKLAN - Novitus\" NOVIBEZP.EXE";
    else if (fam == Family::datecs && db::field_num(*urz, "sysop") > 1)
        program = "datecs.exe";
    else if (posnet_dll)
        program = "posnnew.exe";
    else
        program = alltrim(db::field_text(*slo, "komunik"));
    if (posnet_dll && !spr_posnew_prog()) return false;
    const std::string exe = program.substr(0, program.find(' '));
    const bool debug = fs::file("DEBUG"), test_run = debug || fs::file("DEBUGNVS");
    if (!debug && (exe.empty() || !fs::file("fisk\\" + exe))) {
        fiscal::no_link_program(exe);
        fs::raport(kPriceLog, "Nie znaleziono link'a kasy fiskalnej.");
        return false;
    }
    const std::string stem = substr(fs::nazwa_procesu(), 3);
    const std::string goods_file = stem + "f.cnn", pack_file = stem + "f.cn2";
    const Limits lim = limits(*urz);
    if (!shared_names_accepted(*f, lim)) return false;
    const Value newer(posnet_dll);
    bool ok = true, goods_written = false, packaging = false;
    long refused = 0, built = 0;  // entries left out by their writers, entries written
    const double count = static_cast<double>(f->table().record_count());
    {
        tk::WindowGuard note(tk::kom4(Value("tworzenie cennika dla kasy fiskalnej ...")));
        tk::StatlineGuard help("Esc-Przerwanie");
        tk::WindowGuard bar(tk::initprogres());
        db::KeepArea keep(f, db::KeepArea::kOrderRecord);
        double done = 0;
        const int h = plik2kasa(kod, "FISK\\" + goods_file);
        if (h < 0) {
            tk::kom3(Value("Bl`a`d przy tworzeniu zbioru pomocniczego."), 0, 0, 3);
            remove_link_work_files();
            return false;
        }
        const std::string branch = suite::przeds() + suite::zaklad();
        auto in_branch = [&] {
            return !f->eof() && db::field_text(*f, "przeds") == suite::przeds() &&
                   db::field_text(*f, "zaklad") == suite::zaklad();
        };
        // An entry whose record comes back empty was refused by its writer (its message and
        // event given there): it is not in the file and the register does not get it. False on
        // a short write; `line_written` tells whether a record was written (the closing pass
        // counts).
        auto write = [&](int handle, int mnazwa, bool last, bool& line_written) {
            std::string line;
            getline(kod, line, mnazwa, last, lim.max_plu, newer);
            if (!last) ++(line.empty() ? refused : built);
            if (!last && line.empty() && left_out) left_out->push_back(f->recno());
            line_written = last || !line.empty();
            return fs::fwrite(handle, line) >= static_cast<long>(line.size());
        };
        // A Novitus register may be sent only the goods whose data changed since the last run.
        bool changed_only = false;
        if (two_files) {
            f->set_order(3);
            f->seek(Value(text::_pl(branch + "m")), true);
            if (fam == Family::novitus)
                changed_only = tk::decyzja(
                    true, Value("Chcesz przesla`c tylko te towary?"), 0, 0,
                    Value::array({Value("Istnieje mox`liwos`c` wysl`ania do kasy tylko tych"),
                                  Value("towaro`w, kto`rych dane sie` zmienil`y."),
                                  Value("Powinno to spowodowoac` skro`cenie czasu transmisji !")}));
        } else {
            f->set_order(2);
            f->seek(Value(text::_pl(branch)), true);
        }
        // The entry the register already holds as it was last sent to it.
        const std::string kodurz = db::field_text(*urz, "kodurz");
        auto unchanged = [&] {
            return changed_only && in_branch() && !fc_tow_zm(kodurz, Value(true));
        };
        bool last = false;
        while (ok && !last && !(two_files && in_branch() && is_packaging(*f))) {
            if (!unchanged()) {
                last = !in_branch();
                bool line_written = false;
                if (!write(h, lim.nazwa, last, line_written))
                    ok = false;
                else if (line_written)
                    goods_written = true;
            }
            if (!last) f->skip(1);
            tk::goprogres(++done, count);
            if (tk::przerwanie()) ok = false;
        }
        fs::fclose(h);
        if (ok && two_files) {
            const int hp = fs::fcreate("FISK\\" + pack_file);
            if (hp < 0) {
                tk::kom3(Value("Bl`a`d przy tworzeniu zbioru pomocniczego opakowan`."), 0, 0, 3);
                ok = false;
            } else {
                f->set_order(3);
                packaging = f->seek(Value(text::_pl(branch + "o")), true) && in_branch() &&
                            is_packaging(*f);
                const long built_before = built;
                while (ok && in_branch() && is_packaging(*f)) {
                    if (unchanged() && !posnet_dll) {
                        f->skip(1);
                        tk::goprogres(++done, count);
                        if (tk::przerwanie()) ok = false;
                        continue;
                    }
                    bool line_written = false;
                    if (!write(hp, posnet_dll ? lim.nazwa_opak : lim.nazwa, false, line_written))
                        ok = false;
                    f->skip(1);
                    tk::goprogres(++done, count);
                    if (tk::przerwanie()) ok = false;
                }
                fs::fclose(hp);
                if (built == built_before) fs::e_filedelete("FISK\\" + pack_file);
            }
        }
        tk::goprogres(1, 1);
    }
    // Entries there were, and every one was refused: the register is given nothing (an empty
    // file would be taken for the list) and the sending counts as failed.
    if (ok && refused > 0 && built == 0) {
        tk::kom3(Value("X`aden towar nie zostal` wysl`any do kasy !"), 0, 0, 3);
        fs::raport(kPriceLog, "Uruchomienie link'a - FAIL.");
        remove_link_work_files();
        return false;
    }
    if (ok) {
        tk::WindowGuard note(tk::kom4(Value("przesyl` danych do kasy fiskalnej ...")));
        // A register on a dial-up modem is called before the run and let go only once the
        // link's error file was looked for: the hang-up's own check would take it otherwise.
        std::optional<ModemCall> modem;
        const bool pack_there = packaging && fs::file("FISK\\" + pack_file);
        std::string haslo;  // the manager's password, for this run only
        if (test_run) {
            tk::mk_viewer(fs::map_path("FISK\\" + goods_file));
            if (fam == Family::novitus && pack_there)
                tk::mk_viewer(fs::map_path("FISK\\" + pack_file));
        } else if (fam == Family::sys600) {
            modem.emplace(fam, db::field_text(*urz, "kodurz"));
            ok = modem->ok();
            if (ok) {
                const bool full =
                    tk::decyzja(true, Value("Czy wysl`ac` pel`na` informacje` o towarach"));
                ok = run_link(program + getprogline(kod, goods_file, full ? "1" : "5"));
            }
        } else if (!haslo_kier(haslo)) {
            ok = false;
        } else if (fam == Family::novitus && ret == 0) {
            if (!nvs_link_ok() || !nvs_haslo(haslo)) {
                ok = false;
            } else if (goods_written || packaging) {
                ok = run_link(program + getprogline(kod, goods_file, "1", count, Value(haslo),
                                                    pack_there ? Value(pack_file) : Value(), ret));
            }
        } else {
            // The goods go also after a failed packaging run, but the sending is then not done:
            // the register lacks the packaging the goods name.
            bool packaging_sent = true;
            if (posnet_dll && pack_there) {
                ok = !err_link() && run_link(program + getprogline(kod, pack_file, "16", count,
                                                                   Value(), Value(), ret));
                if (!ok) fs::raport(kPriceLog, "Blad podczas dzialania link'a.");
                packaging_sent = ok;
            }
            if (goods_written)
                ok = run_link(program + getprogline(kod, goods_file, kasowac ? "10" : "1", count,
                                                    Value(haslo), Value(), ret)) &&
                     packaging_sent;
            if (fam == Family::novitus && pack_there && ok) {
                ok = !err_link() && run_link(program + getprogline(kod, pack_file, "16", count,
                                                                   Value(), Value(), ret));
                if (!ok) fs::raport(kPriceLog, "Blad podczas dzialania link'a.");
            }
        }
        if (ok) {
            if (test_run) {
                tk::kom3(Value("Przebieg testowy bez uruchamiania programu komunikacyjnego !"), 0,
                         0, 3);
            } else {
                ok = !err_link();
                // Entries left out are told whatever the question level: the register lacks them.
                if (ok && refused > 0) {
                    std::string left_out = "Pominie`te towary (nie przygotowane do wysl`ania): ";
                    left_out += std::to_string(refused);
                    tk::kom3(Value(left_out), 0, 0, 3);
                } else if (ok && memvar::num("p_query") > 2)
                    tk::kom3(Value("Uruchomienie programu komunikacyjnego przebiegl`o poprawnie !"),
                             0, 0, 3);
            }
            fs::raport(kPriceLog, "Uruchomienie link'a - OK.");
            if (!ok) fs::raport(kPriceLog, "Blad podczas dzialania link'a.");
        } else {
            fs::raport(kPriceLog, "Uruchomienie link'a - FAIL.");
        }
    }
    remove_link_work_files();
    return ok;
}

}  // namespace devices
