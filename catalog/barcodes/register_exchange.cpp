// The additional barcodes exchanged with the branch's cash register of the Delta family (a
// SYSTEM 600/ALFA kind "  2  4" with a Delta model): the marked codes written into the register
// or deleted from it, the codes of a goods item or every code deleted, and the register's codes
// read back into KODYKRES, with the sent-to-register marks kept in step. The files go through the
// register's link program in the fiscal folder (devices/devices.h).
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "devices/devices.h"
#include "devices/register_codes.h"
#include "fiscal/fiscal.h"
#include "goods/barcodes/codes.h"
#include "goods/barcodes/extra_barcodes.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/field_fit.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {
namespace {

constexpr const char* kDelta = "  2  4";
// The characters a code takes in a record of a Delta codes file.
constexpr size_t kDeltaCodeWidth = 13;
// Models of the SYSTEM 600/ALFA kind that keep additional barcodes.
constexpr const char* kDeltaModels = "DEL99|DEL20|2DE10|2DE20|2DEL1|2DEL2|2DEMA|revox";

db::WorkArea* area(const char* alias) {
    return db::areas().find(alias);
}

void say(const Value& text) {
    tk::kom3(text, 0, 0, 3);
}

// Asks whether to stop (no preselected); true to go on.
bool go_on(const char* question, const Value& lines) {
    return !tk::decyzja(false, Value(question), 0, 0, lines);
}

std::string branch() {
    return suite::przeds() + suite::zaklad();
}

// The goods card of a goods code and warehouse (STAN_MAG order 4); STAN_MAG is left on it when
// found, else as it was.
bool seek_card(db::WorkArea& stan, const std::string& material, double mag) {
    stan.set_order(4);
    return stan.seek(Value(text::_pl(branch() + "11" + padr(material, 13) + str(mag, 3, 0))));
}

// With PLU numbers kept per warehouse a register serves the goods of its own warehouse (the
// `magazyn` of the chosen FISK_URZ record): the same PLU in another warehouse names other
// goods, so goods of another warehouse go into none of its files. 0 when the goods of every
// warehouse go (PLUs kept for the branch, or a register that names no warehouse).
double served_warehouse() {
    if (!memvar::log("p_unik_plu")) return 0;
    db::WorkArea* urz = area("fisk_urz");
    return urz && !urz->eof() ? db::field_num(*urz, "magazyn") : 0;
}
bool of_another_warehouse(double mag) {
    const double served = served_warehouse();
    return served > 0 && mag != served;
}

std::string plu5(const std::string& plu) {
    return plu.size() < 5 ? padl(plu, 5, '0') : plu;
}

std::string work_name(const char* suffix) {
    return substr(fs::nazwa_procesu(), 3) + suffix;
}

// The codes file "FISK\\" + filename made for the register's family (FISK_SLO on its kind);
// -1 after its event and message when it could not be.
int codes_file(int event, const std::string& filename) {
    db::WorkArea* slo = area("fisk_slo");
    const int h =
        slo ? devices::plik2kasa(db::field_text(*slo, "kodslo"), "FISK\\" + filename) : -1;
    if (h < 0) {
        fs::raport(event, "Blad tworzenia pliku pomocniczego");
        say(Value("Bl`a`d przy tworzeniu zbioru pomocniczego."));
    }
    return h;
}

// The name of the codes file of "12" (1) or "13" (2) and its event; false, after its event and
// message, when no code is marked.
bool codes_to_send(const std::vector<uint32_t>& list, int rodz, std::string& filename, int& event) {
    event = rodz == 1 ? 8528 : 8529;
    filename = work_name(rodz == 1 ? "f.pks" : "f.kks");
    if (list.empty()) {
        fs::raport(event, "Brak kodow do przeslania - OK");
        say(Value("Brak zaznaczonych kodo`w do przesl`ania!"));
        return false;
    }
    return true;
}

// Asked where a marked code's goods card `shown` of warehouse `mag` is missing: true to go on
// without it, false (after its event) when the operator breaks off.
bool go_on_without_card(int event, const std::string& shown, double mag) {
    if (go_on("Przerwac` zapis danych do pliku?",
              Value::array(
                  {Value("Brak towaru: " + shown + " w magazynie: " + alltrim(str(mag, 3, 0)))})))
        return true;
    fs::raport(event, "Brak towaru - przerwanie uzytkownika");
    return false;
}

// One line written to the codes file; false, after its event and message, when it could not be.
bool write_code_line(int h, int event, const std::string& line) {
    if (fs::fwrite(h, line) >= static_cast<long>(line.size())) return true;
    fs::raport(event, "Blad zapisu danych");
    say(Value("Bl`a`d zapisu danych!"));
    return false;
}

// The note, the Esc help line and the progress bar shown while a codes file is written.
struct WritingWindows {
    tk::WindowGuard note;
    tk::StatlineGuard help;
    tk::WindowGuard bar;
    explicit WritingWindows(const char* text)
        : note(tk::kom4(Value(text))), help("Esc-Przerwanie"), bar(tk::initprogres()) {}
};

// The codes file closed; one broken off (`ok` false) is removed, so no part of it is sent.
bool close_codes_file(int h, const std::string& filename, bool ok) {
    fs::fclose(h);
    if (!ok) fs::e_filedelete("fisk\\" + filename);
    return ok;
}

}  // namespace

// D_GETLINE(@linia, cplu, barcode): one record of a Delta codes file.
std::string d_getline(const Value& cplu, const Value& barcode) {
    std::string line = "$";
    if (cplu.is_char()) line += plu5(cplu.str());
    if (barcode.is_char()) line += (cplu.is_char() ? "\t" : "") + padr(barcode.str(), 13);
    return line + "\r\n";
}

// DK_DAJ_PLU(): the PLU text of the goods card of the current KODYKRES record; blank without one.
std::string dk_daj_plu() {
    db::WorkArea* k = area("kodykres");
    db::WorkArea* s = area("stan_mag");
    if (!k || !s) return "";
    db::KeepArea keep(s, db::KeepArea::kOrderRecord);
    if (!seek_card(*s, db::field_text(*k, "material"), db::field_num(*k, "magazyn")))
        return space(static_cast<int>(db::field_text(*s, "plu").size()));
    return db::field_text(*s, "plu");
}

namespace {

// The semaphore and lock of every listed KODYKRES record taken first (with lock), then the mark
// written on each, the locks given back; false, nothing written, at the first refusal.
template <class Put>
bool mark_records(db::WorkArea& k, const std::vector<uint32_t>& records, bool lock, Put put) {
    bool ok = true;
    if (lock)
        for (uint32_t r : records) {
            k.go_to(r);
            if (!db::semaf_t(true) || !db::_rec_lock(r)) {
                ok = false;
                break;
            }
        }
    if (ok)
        for (uint32_t r : records) {
            k.go_to(r);
            put();
        }
    if (lock) {
        db::_db_unlock(0);
        db::semaf_f(true);
    }
    return ok;
}

}  // namespace

// OZN_KAS_KODY(_wyslany, ktore_kody, oznacz, lBlokada): the sent marks of the codes ("ALL" the
// branch's, "TAB" the listed KODYKRES records, "TOWAR" every code of the listed goods cards) set
// to wyslany; with lBlokada every record changed is locked first. True when every mark was
// written.
bool ozn_kas_kody(bool wyslany, const std::string& ktore, const std::vector<uint32_t>& oznacz,
                  bool lock) {
    db::WorkArea* k = area("kodykres");
    if (!k) return false;
    tk::WindowGuard note(
        tk::kom4(Value(std::string(wyslany ? "zaznaczanie informacji" : "usuwanie znaczniko`w") +
                       " o kodach w kasie...")));
    db::KeepArea keep(k);
    db::AreaGuard g(k->number());
    auto put = [&] {
        if (db::field_value(*k, "przeslany").as_log() != wyslany) {
            db::put_field(*k, "przeslany", Value(wyslany));
            k->table().flush_record();
        }
    };
    auto refused = [&] {
        say(Value(wyslany ? "Informacja o kodach w kasie nie zostal`a zapisana!"
                          : "Znaczniki o kodach w kasie nie zostal`y usunie`te!"));
        return false;
    };
    bool ok = true;
    if (ktore == "ALL") {
        k->set_order(1);
        if (lock && !db::_file_lock()) return refused();
        const std::string key = text::_pl(branch());
        for (k->seek(Value(key), true);
             !k->eof() && db::field_text(*k, "przeds") == suite::przeds() &&
             db::field_text(*k, "zaklad") == suite::zaklad();
             k->skip(1))
            put();
        if (lock) db::_db_unlock(0);
    } else if (ktore == "TAB") {
        if (!mark_records(*k, oznacz, lock, put)) return refused();
    } else if (ktore == "TOWAR") {
        db::WorkArea* s = area("stan_mag");
        if (!s) return false;
        db::KeepArea keep_s(s, db::KeepArea::kOrderRecord);
        k->set_order(2);
        for (uint32_t card : oznacz) {
            s->go_to(card);
            const std::string key = text::_pl(branch() + padr(db::field_text(*s, "material"), 13) +
                                              str(db::field_num(*s, "magazyn"), 3, 0));
            std::vector<uint32_t> codes;
            for (k->seek(Value(key), true);
                 !k->eof() &&
                 text::_pl(db::field_text(*k, "przeds") + db::field_text(*k, "zaklad") +
                           db::field_text(*k, "material") +
                           str(db::field_num(*k, "magazyn"), 3, 0)) == key;
                 k->skip(1))
                codes.push_back(k->recno());
            if (codes.empty()) continue;
            // Once a goods item was refused, no later one is marked.
            if (ok) ok = mark_records(*k, codes, lock, put);
        }
        if (!ok) return refused();
    }
    return ok;
}

// ZERUJ_ZNACZNIKI(lBlokowac): every sent mark of the branch cleared.
bool zeruj_znaczniki(bool lock) {
    db::WorkArea* k = area("kodykres");
    if (!k) return false;
    tk::WindowGuard note(tk::kom4(Value("zerowanie znaczniko`w przesyl`u do kasy...")));
    db::AreaGuard g(k->number());
    if (lock && !db::_file_lock()) {
        say(Value::array({Value("Weryfikacja znaczniko`w przesl`ania kodo`w"),
                          Value("do kasy nie mox`e byc` przeprowadzona!")}));
        return false;
    }
    db::KeepArea keep(k, db::KeepArea::kOrder);
    k->set_order(1);
    for (k->seek(Value(text::_pl(branch())), true);
         !k->eof() && db::field_text(*k, "przeds") == suite::przeds() &&
         db::field_text(*k, "zaklad") == suite::zaklad();
         k->skip(1)) {
        db::put_field(*k, "przeslany", Value(false));
        k->table().flush_record();
    }
    if (lock) db::_db_unlock(0);
    return true;
}

namespace {

// KODY2PLIK(list, nRodzRek, @filename): the codes file of "12" (1) or "13" (2); `written`
// receives the records of the codes the file holds, the only ones whose marks may change.
bool kody2plik(const std::vector<uint32_t>& list, int rodz, std::string& filename,
               std::vector<uint32_t>& written) {
    written.clear();
    int event = 0;
    if (!codes_to_send(list, rodz, filename, event)) return false;
    db::WorkArea* k = area("kodykres");
    db::WorkArea* s = area("stan_mag");
    db::WorkArea* slo = area("fisk_slo");
    if (!k || !s || !slo) return false;
    const WritingWindows windows("tworzenie pliku z kodami kreskowyni ...");
    const int h = codes_file(event, filename);
    if (h < 0) return false;
    bool ok = true;
    {
        db::KeepArea keep_s(s, db::KeepArea::kOrderRecord);
        db::KeepArea keep_k(k, db::KeepArea::kRecord);
        double done = 0;
        for (uint32_t r : list) {
            tk::goprogres(++done, static_cast<double>(list.size()));
            k->go_to(r);
            if (k->table().deleted()) continue;
            if (rodz == 2 && !db::field_value(*k, "przeslany").as_log()) continue;
            const std::string mat = db::field_text(*k, "material");
            const double mag = db::field_num(*k, "magazyn");
            if (of_another_warehouse(mag)) continue;
            if (!seek_card(*s, mat, mag)) {
                if (!go_on_without_card(event, alltrim(mat), mag)) {
                    ok = false;
                    break;
                }
                continue;
            }
            // The record holds a code in 13 characters: a longer one cut there would be another
            // code, written into the register or deleted from it.
            const std::string kod = alltrim(db::field_text(*k, "kodpaskowy"));
            if (kod.size() > kDeltaCodeWidth) {
                if (go_on("Przerwac` zapis danych do pliku?",
                          Value::array({Value("Kod kreskowy: " + kod + " (towar: " + alltrim(mat) +
                                              ", mag.: " + alltrim(str(mag, 3, 0)) + ")"),
                                        Value("dl`ux`szy nix` 13 znako`w - kasa go nie przyjmie.")})))
                    continue;
                fs::raport(event, "Za dlugi kod - przerwanie uzytkownika");
                ok = false;
                break;
            }
            const std::string line =
                d_getline(rodz == 1 ? Value(db::field_text(*s, "plu")) : Value(),
                          Value(db::field_text(*k, "kodpaskowy")));
            if (!write_code_line(h, event, line)) {
                ok = false;
                break;
            }
            written.push_back(r);
            if (tk::przerwanie()) {
                ok = false;
                break;
            }
        }
    }
    tk::goprogres(1, 1);
    return close_codes_file(h, filename, ok);
}

// KASTOWKODY(list, @filename) / POSKASTOWK: the file of "14", one record per goods card's PLU
// ("$" and the PLU of five digits at least for a Delta register, the PLU quoted for a Posnet);
// `written` receives the cards the file holds.
bool kastowkody(const std::vector<uint32_t>& list, std::string& filename, bool posnet,
                std::vector<uint32_t>& written) {
    written.clear();
    constexpr int kEvent = 8530;
    filename = work_name("f.dtk");
    if (list.empty()) {
        fs::raport(kEvent, "Brak towarow do przetworzenia");
        say(Value("Brak zaznaczonych towaro`w do przesl`ania!"));
        return false;
    }
    db::WorkArea* s = area("stan_mag");
    db::WorkArea* slo = area("fisk_slo");
    if (!s || !slo) return false;
    const WritingWindows windows("tworzenie pliku z zaznaczonymi towarami ...");
    const int h = codes_file(kEvent, filename);
    if (h < 0) return false;
    bool ok = true;
    {
        db::KeepArea keep_s(s, db::KeepArea::kOrderRecord);
        double done = 0;
        for (uint32_t r : list) {
            s->go_to(r);
            if (of_another_warehouse(db::field_num(*s, "magazyn"))) {
                tk::goprogres(++done, static_cast<double>(list.size()));
                continue;
            }
            const std::string plu = db::field_text(*s, "plu");
            const std::string mat = alltrim(db::field_text(*s, "material"));
            const std::string mag = alltrim(str(db::field_num(*s, "magazyn"), 3, 0));
            if (val(plu) != 0) {
                const std::string line =
                    posnet ? "\"" + alltrim(plu) + "\"\r\n" : "$" + plu5(plu) + "\r\n";
                if (fs::fwrite(h, line) < static_cast<long>(line.size())) {
                    fs::raport(kEvent, "Blad zapisu danych");
                    if (!go_on("Przerwac` zapis danych do pliku?",
                               Value::array({Value("Bl`a`d przy tworzeniu linii danych dla"),
                                             Value("PLU: " + plu),
                                             Value("Towar: " + mat + ", mag: " + mag)}))) {
                        fs::raport(kEvent, "Blad tworz.lini - przerwanie uzytkownika");
                        ok = false;
                        break;
                    }
                } else {
                    written.push_back(r);
                }
            } else if (!go_on("Przerwac` zapis danych do pliku?",
                              Value::array({Value("Towar: " + mat + ", mag: " + mag + "."),
                                            Value("Bl`e`dny numeru PLU!")}))) {
                fs::raport(kEvent, "T: " + mat + ",m: " + mag + " bledny PLU-przerw.uzytk.");
                ok = false;
                break;
            }
            tk::goprogres(++done, static_cast<double>(list.size()));
            if (tk::przerwanie()) {
                ok = false;
                break;
            }
        }
    }
    tk::goprogres(1, 1);
    return close_codes_file(h, filename, ok);
}

// KODYDOKASY with its data check: a file without records counts as sent.
bool send(const std::string& co, const std::string& filename, int event) {
    if (co != "15") {
        bool czy_ok = false;
        if (!devices::dk_sa_dane(filename, czy_ok, event)) {
            fs::e_filedelete("fisk\\" + filename);
            return czy_ok;
        }
    }
    const bool ok = devices::kodydokasy(co, filename);
    if (!filename.empty()) fs::e_filedelete("fisk\\" + filename);
    return ok;
}

// D_ZAP_KODY(list, co, lBlokada).
bool d_zap_kody(const std::vector<uint32_t>& list, const std::string& co, bool lock) {
    if (co == "12" || co == "13") {
        const int event = co == "12" ? 8528 : 8529;
        fs::raport(event, "Start");
        std::string filename;
        std::vector<uint32_t> written;
        if (!kody2plik(list, co == "12" ? 1 : 2, filename, written)) return false;
        if (!send(co, filename, event)) return false;
        const bool ok = ozn_kas_kody(co == "12", "TAB", written, lock);
        fs::raport(event, ok           ? "Koniec - OK"
                          : co == "12" ? "Zazn. kodow w kasie nie zapisane"
                                       : "Zazn. kodow w kasie nie usuniete");
        return ok;
    }
    if (co == "14") {
        fs::raport(8530, "Start");
        std::string filename;
        std::vector<uint32_t> written;
        if (!kastowkody(list, filename, false, written)) return false;
        if (!send(co, filename, 8530)) return false;
        const bool ok = ozn_kas_kody(false, "TOWAR", written, lock);
        fs::raport(8530, ok ? "koniec - OK" : "Zazn. kodow w kasie nie usuniete");
        return ok;
    }
    if (co == "15") {
        fs::raport(8531, "Start");
        if (!send(co, "", 8531)) return false;
        const bool ok = ozn_kas_kody(false, "ALL", {}, true);
        fs::raport(8531, ok ? "koniec - OK" : "Nieskasowane znacz. kodow w kasie");
        return ok;
    }
    return false;
}

// The device tables opened for an exchange and closed again, the work areas as they were.
struct DeviceTables {
    bool opened = false;
    int selected = db::areas().current_area();
    DeviceTables() {
        if (!db::_test_open("FISK_URZ")) opened = db::_open_set("FISK_URZ|FISK_SLO", "SS");
    }
    ~DeviceTables() {
        if (opened) db::_close_set("FISK_URZ");
        db::areas().select_area(selected);
    }
    bool ok() const { return area("fisk_urz") && area("fisk_slo"); }
};

// The register chosen among the branch's registers that keep additional codes (Delta models,
// and Posnet "revox" on the newer link); FISK_URZ and FISK_SLO on it.
bool choose_register(DeviceTables& t) {
    if (!t.ok()) return false;
    const std::string code =
        fiscal::prac_fisk(Value(), Value(), Value(), Value("  2"),
                          Value("alltrim(eprom) $ '" + std::string(kDeltaModels) + "'"));
    if (alltrim(code).empty()) return false;
    db::WorkArea& urz = *area("fisk_urz");
    urz.set_order(1);
    // The device chosen may have been removed (or changed) by another station meanwhile.
    if (!urz.seek(Value(branch() + code)) ||
        std::string(kDeltaModels).find(alltrim(db::field_text(urz, "eprom"))) ==
            std::string::npos ||
        alltrim(db::field_text(urz, "eprom")).empty()) {
        say(Value("Wybrane urza`dzenie powinno byc` kasa` DELTA lub kasa` Posnet!"));
        return false;
    }
    db::WorkArea& slo = *area("fisk_slo");
    for (slo.go_top(); !slo.eof(); slo.skip(1))
        if (db::field_text(slo, "kodslo") == db::field_text(urz, "kodslo")) return true;
    say(Value("Trzeba wykonac` indeksowanie !"));
    return false;
}

// A PLU of a goods card as the Posnet codes file names it: its digits without leading zeros
// ("0" for none). The card's field holds twenty digits, more than a number keeps exactly, so the
// PLU is kept as text; right-aligned in twenty characters it orders as the number would.
std::string posnet_plu(const std::string& plu) {
    std::string t = alltrim(plu);
    const size_t first = t.find_first_not_of('0');
    t = first == std::string::npos ? "0" : t.substr(first);
    return padl(t, 20);
}

bool wrong_register() {
    say(Value::array({Value("Wybrano niepoprawna` kase`. Obsl`ugiwane sa`"),
                      Value("jedynie kasy Delta (Elzab) lub kasy Posnet")}));
    return false;
}

// PKODY2PLIK(list, nRodzRek, @filename, co): the Posnet code file of "12" or "13": one line per
// PLU, its codes joined by ";" (for "12", on request, the goods' main barcode first).
bool pkody2plik(const std::vector<uint32_t>& list, int rodz, std::string& filename,
                const std::string& co, std::vector<uint32_t>& written) {
    written.clear();
    int event = 0;
    if (!codes_to_send(list, rodz, filename, event)) return false;
    db::WorkArea* k = area("kodykres");
    db::WorkArea* s = area("stan_mag");
    db::WorkArea* slo = area("fisk_slo");
    if (!k || !s || !slo) return false;
    // The codes grouped by PLU, the main barcode ("0") before the additional ones ("1"), each
    // group in code order (as the work table of the transfer orders them).
    std::map<std::string, std::set<std::pair<std::string, std::string>>> groups;
    struct Row {
        std::string plu;
        std::string material;
        double mag;
    };
    std::vector<Row> rows;
    {
        tk::WindowGuard note(tk::kom4(Value("kopiowanie kodo`w do bazy tymczasowej ...")));
        tk::StatlineGuard help("Esc-Przerwanie");
        db::KeepArea keep_k(k, db::KeepArea::kRecord);
        for (uint32_t r : list) {
            k->go_to(r);
            if (of_another_warehouse(db::field_num(*k, "magazyn"))) continue;
            written.push_back(r);
            const std::string plu = posnet_plu(dk_daj_plu());
            groups[plu].insert({"1", rtrim(db::field_text(*k, "kodpaskowy"))});
            rows.push_back({plu, db::field_text(*k, "material"), db::field_num(*k, "magazyn")});
            if (tk::przerwanie()) return false;
        }
    }
    if (co == "12" &&
        tk::decyzja(
            true, Value("Dodac` kody gl`o`wne towaro`w?"), 0, 0,
            Value::array({Value("Przesl`anie kodo`w do kasy spowoduje, x`e kody dla "
                                "towaro`w,"),
                          Value("dla kto`rych zaznaczono kody dodatkowe, zostana` "
                                "usnie`te z kasy."),
                          Value("W ich miejsce zostana` wprowadzone nowo zaznaczone kody."),
                          Value("Operacja spowoduje ro`wniex` wyzerowanie kodo`w gl`o`wnych "
                                "towaro`w."),
                          Value("Odpowiedz` twierdza`ca na ponix`sze pytanie spowoduje, "
                                "x`e"),
                          Value("kody gl`o`wne zostana` przywro`cone.")}))) {
        tk::WindowGuard note(tk::kom4(Value("dodawanie kodo`w gl`o`wnych towaro`w ...")));
        db::KeepArea keep_s(s, db::KeepArea::kOrderRecord);
        std::set<std::string> with_main;
        for (const Row& row : rows) {
            if (!seek_card(*s, row.material, row.mag)) {
                if (!go_on_without_card(event, rtrim(row.material), row.mag)) return false;
                continue;
            }
            if (alltrim(db::field_text(*s, "plu")).empty()) continue;
            const std::string card_plu = posnet_plu(db::field_text(*s, "plu"));
            if (!with_main.insert(card_plu).second) continue;
            groups[card_plu].insert({"0", rtrim(db::field_text(*s, "kodpaskowy"))});
        }
    }
    const int h = codes_file(event, filename);
    if (h < 0) return false;
    bool ok = true;
    for (const auto& [plu, codes] : groups) {
        std::string joined;
        for (const auto& [typ, code] : codes) {
            if (code.empty()) continue;
            joined += (joined.empty() ? "" : ";") + code;
        }
        const std::string line = "\"" + alltrim(plu) + "\",\"" + joined + "\",\"" +
                                 (co == "13" ? "K" : "D") + "\"\r\n";
        if (!write_code_line(h, event, line)) {
            ok = false;
            break;
        }
    }
    return close_codes_file(h, filename, ok);
}

// The Posnet exchange of the marked codes, of a goods item's codes or of every code.
bool p_zap_kody(const std::vector<uint32_t>& list, const std::string& co, bool lock,
                const std::string& cplu) {
    const int event = co == "12" ? 8528 : co == "13" ? 8529 : co == "14" ? 8530 : 8531;
    fs::raport(event, "Start");
    std::string filename;
    std::vector<uint32_t> cards = list;
    std::vector<uint32_t> codes = list;
    if (co == "12" || co == "13") {
        if (!pkody2plik(list, co == "12" ? 1 : 2, filename, co, codes)) return false;
    } else if (co == "14") {
        if (!kastowkody(list, filename, true, cards)) return false;
    } else if (co != "15") {
        return false;
    }
    // A file without records is nothing to send and changes no mark: a codes file holds a line
    // of quoted fields, the goods file of "14" lines of one quoted PLU (which the test of
    // fields alone would never take for data).
    if (!filename.empty()) {
        bool czy_ok = false;
        bool data = false;
        if (co == "14") {
            const int h = fs::fopen("fisk\\" + filename, fs::FO_READ);
            std::string line;
            czy_ok = h >= 0;
            data = czy_ok && devices::freadline(h, "  2  7", 60, line) && !line.empty() &&
                   line[0] == '"';
            if (czy_ok) fs::fclose(h);
            if (!czy_ok) {
                fs::raport(event, "Blad otwarcia zbioru pomocniczego");
                say(Value("Bl`a`d otwarcia zbioru pomocniczego !"));
            }
        } else {
            data = devices::pk_sa_dane(filename, czy_ok, event);
        }
        if (!czy_ok) return false;
        if (!data) {
            fs::e_filedelete("fisk\\" + filename);
            return true;
        }
    }
    const bool sent = devices::kodypos2kasa(co, filename, cplu);
    if (!filename.empty()) fs::e_filedelete("fisk\\" + filename);
    if (!sent) return false;
    bool ok;
    const char* end = "Koniec - OK";
    if (co == "12" || co == "13") {
        ok = ozn_kas_kody(co == "12", "TAB", codes, lock);
        if (!ok)
            end = co == "12" ? "Zazn. kodow w kasie nie zapisane"
                             : "Zazn. kodow w kasie nie usuniete";
    } else if (co == "14") {
        ok = ozn_kas_kody(false, "TOWAR", cards, lock);
        end = ok ? "koniec - OK" : "Zazn. kodow w kasie nie usuniete";
    } else {
        ok = ozn_kas_kody(false, "ALL", {}, true);
        end = ok ? "koniec - OK" : "Nieskasowane znacz. kodow w kasie";
    }
    fs::raport(event, end);
    return ok;
}

}  // namespace

bool zap_kody(const std::vector<uint32_t>& records, const std::string& operacja, bool lock) {
    if (!jest_delta() && !posn_kodyd()) {
        say(Value::array({Value("Operacja niemox`liwa do wykonania."),
                          Value("Brak w systemie zdefionowanych kas Delta"),
                          Value("lub Posnet z obsl`uga` dodatkowych kod`ow"),
                          Value("kreskowych!")}));
        return false;
    }
    if ((operacja == "12" || operacja == "13") && records.empty()) {
        say(Value::array({Value("Operacja niemox`liwa do wykonania."),
                          Value("Brak zaznaczonych kodo`w do skopiowania w kasie!")}));
        return false;
    }
    if (!fiscal::ok_fiskal(Value(0), Value(""))) return false;
    DeviceTables t;
    if (!choose_register(t)) return false;
    const std::string kind = db::field_text(*area("fisk_urz"), "kodslo");
    if (kind == kDelta) return d_zap_kody(records, operacja, lock);
    if (kind == "  2  7") {
        std::string plu;
        if (operacja == "14" && area("stan_mag")) {
            // The PLU of the first goods item the register serves.
            db::WorkArea& s = *area("stan_mag");
            db::KeepArea keep(&s, db::KeepArea::kRecord);
            for (uint32_t r : records) {
                s.go_to(r);
                if (of_another_warehouse(db::field_num(s, "magazyn"))) continue;
                plu = alltrim(db::field_text(s, "plu"));
                break;
            }
        }
        return p_zap_kody(records, operacja, lock, plu);
    }
    return wrong_register();
}

// DAJ_PLU_KOD(lin_dan, @cplu, @cbarkod).
void daj_plu_kod(const std::string& lin_dan, std::string& cplu, std::string& cbarkod) {
    const size_t tab = lin_dan.find('\t');
    const std::string digits =
        tab == std::string::npos || tab < 1 ? std::string() : lin_dan.substr(1, tab - 1);
    cplu = str(val(digits), 13, 0);
    cbarkod = padr(tab == std::string::npos ? lin_dan : lin_dan.substr(tab + 1), 13);
}

namespace {

// A code the register holds for the goods item and warehouse appended to KODYKRES, marked as
// known to the register; the new record stays locked (the caller gives the lock back). False
// when the append was refused.
bool append_sent_code(db::WorkArea& k, const std::string& code, const std::string& mat,
                      double mag) {
    db::AreaGuard g(k.number());
    // Made whole in memory and appended in one write: a station killed meanwhile leaves no
    // blank code standing in the table.
    db::NewRecord r(k.table());
    r.put("przeds", Value(suite::przeds()));
    r.put("zaklad", Value(suite::zaklad()));
    r.put("kodpaskowy", Value(code));
    r.put("material", Value(mat));
    r.put("magazyn", Value(mag));
    r.put("przeslany", Value(true));
    return db::_appe_image(r.image(), false);
}

}  // namespace

namespace {

// The goods card other than (mat, mag) holding `code`: as its main barcode, or (with `main`)
// as an additional code; "" when none does. Both work areas are left where they stood.
std::string code_holder(db::WorkArea& s, db::WorkArea& k, const std::string& code,
                        const std::string& mat, double mag, bool main) {
    auto other = [&](db::WorkArea& w) {
        return db::field_text(w, "material") != mat || db::field_num(w, "magazyn") != mag;
    };
    auto named = [](db::WorkArea& w, const char* how) {
        return std::string(how) + " towaru: " + alltrim(db::field_text(w, "material")) +
               ", mag.: " + alltrim(str(db::field_num(w, "magazyn"), 3, 0));
    };
    // The records of one key of an order, in that order.
    auto holder = [&](db::WorkArea& w, int order, const std::string& prefix,
                      const char* how) -> std::string {
        db::KeepArea keep(&w, db::KeepArea::kOrderRecord);
        db::AreaGuard g(w.number());
        w.set_order(order);
        for (w.seek(Value(text::_pl(prefix)), true);
             !w.eof() && tk::key_has_prefix(tk::order_prefix(prefix)); w.skip(1))
            if (!w.table().deleted() && other(w)) return named(w, how);
        return {};
    };
    std::string h = holder(s, 9, branch() + "11" + padr(code, db::field_width(s, "kodpaskowy")),
                           "jako kod gl`o`wny");
    if (h.empty() && main)
        h = holder(k, 1, branch() + padr(code, db::field_width(k, "kodpaskowy")),
                   "jako kod dodatkowy");
    return h;
}

// The change marks of a goods card the read changed, as every writer of a card sets them.
void changed_card(db::WorkArea& s) {
    db::put_field(s, "imp_status", Value(db::get_import(false)));
    db::put_field(s, "stat_kwar", Value(""));
}

}  // namespace

// ZAP_PLU_KOD(cplu, cbarkod, lBlokowac): one code of the register taken into KODYKRES; false
// when the operator chose to stop.
bool zap_plu_kod(const std::string& cplu, const std::string& cbarkod, bool lock) {
    db::WorkArea* s = area("stan_mag");
    db::WorkArea* k = area("kodykres");
    if (!s || !k) return false;
    constexpr const char* kStop = "Przerwac` kopiowanie kodo`w kreskowych do baz?";
    db::KeepArea keep_s(s, db::KeepArea::kOrderRecord);
    db::KeepArea keep_k(k, db::KeepArea::kOrderRecord);
    s->set_order(7);
    const int plu_width = static_cast<int>(db::field_text(*s, "plu").size());
    // The PLU order carries the warehouse only where PLU numbers are unique per warehouse: the
    // register's warehouse then.
    db::WorkArea* urz = area("fisk_urz");
    const std::string mag_part = memvar::log("p_unik_plu") && urz
                                     ? str(db::field_num(*urz, "magazyn"), 3, 0)
                                     : std::string(3, ' ');
    if (!s->seek(Value(text::_pl(branch() + "11" + mag_part + padl(cplu, plu_width)))))
        return go_on(
            kStop,
            Value::array({Value("Brak w nagazynie towaru o numerze PLU: \"" + cplu + "\"!")}));
    const std::string mat = db::field_text(*s, "material");
    const double mag = db::field_num(*s, "magazyn");
    const std::string mag_t = alltrim(str(mag, 3, 0));
    const std::string plu = db::field_text(*s, "plu");
    const int code_width = static_cast<int>(db::field_text(*k, "kodpaskowy").size());
    const std::string code = padr(cbarkod, code_width);
    if (padr(db::field_text(*s, "kodpaskowy"), code_width) == code)
        return go_on(
            kStop,
            Value::array({Value("Towar: " + alltrim(mat) + ", mag.: " + mag_t + ", PLU: " + plu),
                          Value("Dodatkowy kod kreskowy jest przypisany jako kod "
                                "gl`o`wny towaru!")}));
    k->set_order(1);
    db::AreaGuard gk(k->number());
    if (k->seek(Value(text::_pl(branch() + code)))) {
        if (db::field_text(*k, "material") != mat || db::field_num(*k, "magazyn") != mag)
            return go_on(
                kStop,
                Value::array(
                    {Value("Kod kreskowy: " + cbarkod + " w kasie jest przypisany do"),
                     Value("towaru: " + alltrim(mat) + ", (PLU: " + plu + ", mag.: " + mag_t + ")"),
                     Value("W bazie dodatkowych kodo`w kreskowych jest przypisany do"),
                     Value("towaru: " + alltrim(db::field_text(*k, "material")) +
                           ", w mag.: " + alltrim(str(db::field_num(*k, "magazyn"), 3, 0)))}));
        if (db::field_value(*k, "przeslany").as_log()) return true;
        if (lock && !(db::semaf_t(true) && db::_rec_lock())) {
            db::semaf_f();
            return go_on(kStop, Value::array({Value("Towar: " + alltrim(mat) + ", mag.: " + mag_t +
                                                    ", PLU: " + plu + "kod kreskowy: " + cbarkod),
                                              Value("Brak informacji o istnieniu kodu w kasie!")}));
        }
        db::put_field(*k, "przeslany", Value(true));
        k->table().flush_record();
        if (lock) {
            db::_db_unlock(1);
            db::semaf_f();
        }
        return true;
    }
    // A code another goods card holds as its main barcode is not given to this one as well:
    // it would stand for two goods (and a scan would find the other one).
    const std::string holder = code_holder(*s, *k, cbarkod, mat, mag, false);
    if (!holder.empty())
        return go_on(kStop, Value::array({Value("Kod kreskowy: " + cbarkod + " z kasy (PLU: " +
                                                alltrim(cplu) + ") dla towaru: " + alltrim(mat)),
                                          Value("ma jux` " + holder + "."),
                                          Value("Kod kreskowy: \"" + cbarkod +
                                                "\" nie zostal` skopiowany!")}));
    // A code the program did not know: added for the goods of its PLU.
    db::AreaGuard gs(s->number());
    const std::string who = "Towar: \"" + alltrim(mat) + "\", mag.: \"" + mag_t;
    if (!db::semaf_t(true))
        return go_on(kStop,
                     Value::array({Value(who), Value("Kod kreskowy: \"" + cbarkod + "\""),
                                   Value("Blokada semaforowa na rekord w bazie STAN_MAG.dbf"),
                                   Value("nie zostal`a zal`ox`ona !")}));
    if (!db::_rec_lock()) {
        db::semaf_f();
        return go_on(kStop, Value::array({Value(who), Value("Kod kreskowy: \"" + cbarkod + "\""),
                                          Value("Blokada na rekord w bazie STAN_MAG.dbf"),
                                          Value("nie zostal`a zal`ox`ona !")}));
    }
    const bool added = append_sent_code(*k, code, mat, mag);
    if (added) {
        changed_card(*s);
        s->table().flush_record();
    }
    db::_db_unlock(0);
    db::semaf_f();
    if (!added)
        return go_on(kStop, Value::array({Value(who), Value("Kod kreskowy: \"" + cbarkod +
                                                            "\" nie zostal` skopiowany!")}));
    return true;
}

namespace {

// The longest line the link's file reader takes whole (a block of 200 bytes with its CR LF).
constexpr size_t kLongestCodesLine = 198;

// A code as the register may hold it: printable characters of the ASCII set only.
bool printable_code(const std::string& code) {
    return std::all_of(code.begin(), code.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 32 && u < 127;
    });
}

// Why a code read from the register cannot be stored in the field `field` of `w` ("" when it
// can): an empty or blank one, one with a control byte or a blank inside, or one longer than
// the field (or than `longest`), which cut would be another code.
std::string code_refused(const std::string& code, db::WorkArea& w, const char* field,
                         size_t longest = std::string::npos) {
    const std::string t = alltrim(code);
    if (t.empty()) return "pusty kod kreskowy";
    if (!printable_code(t)) return "niedozwolony znak w kodzie kreskowym";
    const size_t room = std::min(longest, static_cast<size_t>(db::field_width(w, field)));
    if (!db::text_fits(w, field, t) || t.size() > room)
        return "kod kreskowy " + t + " dl`ux`szy nix` " + std::to_string(room) + " znako`w";
    return {};
}

// The whole file the link left checked before any mark is touched: every line closed by CR LF,
// none longer than the reader takes, no control byte in it (a TAB in a Delta record aside),
// each record of the family's form with codes that fit their fields. A Delta file's lines other
// than its records are its header lines ("#"). "" when the file is sound, else its line's
// number and why.
std::string damaged_codes_file(const std::string& text, const char* kind, size_t& line_no) {
    const bool posnet = std::string_view(kind) == "  2  7";
    db::WorkArea* k = area("kodykres");
    db::WorkArea* s = area("stan_mag");
    line_no = 0;
    for (size_t at = 0; at < text.size();) {
        ++line_no;
        const size_t lf = text.find('\n', at);
        if (lf == std::string::npos) return "wiersz urwany (bez znako`w kon`ca wiersza)";
        if (lf == at || text[lf - 1] != '\r') return "wiersz nie kon`czy sie` znakami CR LF";
        const std::string line = text.substr(at, lf - 1 - at);
        at = lf + 1;
        if (line.size() > kLongestCodesLine)
            return "wiersz dl`ux`szy nix` " + std::to_string(kLongestCodesLine) + " znako`w";
        for (char c : line) {
            const auto u = static_cast<unsigned char>(c);
            if ((u < 32 && !(c == '\t' && !posnet)) || u == 127) return "znak steruja`cy w wierszu";
        }
        if (line.empty()) continue;
        if (posnet) {
            std::string cplu, codes, why;
            if (!pos_plu_kod(line, cplu, codes, why)) return why;
            size_t n = 0;
            for (size_t from = 0; from <= codes.size();) {
                const size_t semi = std::min(codes.find(';', from), codes.size());
                const std::string code = codes.substr(from, semi - from);
                from = semi + 1;
                // Empty tokens between two separators are none (the storing passes them over).
                if (code.empty()) continue;
                if (std::string why = code_refused(code, n == 0 ? *s : *k, "kodpaskowy");
                    !why.empty())
                    return why;
                ++n;
            }
            continue;
        }
        if (line[0] == '#') continue;
        if (line[0] != '$') return "brak znaku $ na pocza`tku rekordu";
        const size_t tab = line.find('\t');
        // A record without a TAB is a PLU 0 the operator is asked about.
        if (tab == std::string::npos) continue;
        // The record's code is read in 13 characters: a longer one would be another code.
        if (std::string why = code_refused(line.substr(tab + 1), *k, "kodpaskowy", 13);
            !why.empty())
            return why;
    }
    return {};
}

// The frame of both readers of a register's codes: the file checked, KODYKRES under its file
// lock (given back on every exit), the file's records read, the marks cleared, the note and the
// progress bar; before() runs once the file is known to hold codes, then each record goes to
// fn with its 1-based number until fn answers false or the operator stops the run.
bool read_register_codes(const std::string& filename, const char* kind,
                         const std::function<void()>& before,
                         const std::function<bool(const std::string&, size_t)>& fn) {
    constexpr int kEvent = 8527;
    const std::string path = "fisk\\" + filename;
    if (!fs::file(path)) {
        fs::raport(kEvent, "Brak pliku z danymi z kasy");
        say(Value("Brak pliku pomocniczego z kasy!"));
        return false;
    }
    db::WorkArea* k = area("kodykres");
    if (!k) return false;
    db::AreaGuard g(k->number());
    if (!db::_file_lock()) return false;
    struct Unlock {
        int n;
        ~Unlock() {
            db::AreaGuard g(n);
            db::_db_unlock(0);
        }
    } unlock{k->number()};
    std::vector<std::string> records;
    std::string text;
    if (!fs::readfile(path, text) || !devices::each_record_of(path, kind, 60, records)) {
        fs::raport(kEvent, "Blad otwarcia zbioru z danymi z kasy");
        say(Value("Bl`a`d otwarcia zbioru pomocniczego !"));
        return false;
    }
    // A damaged file is refused whole: no mark is cleared and no code taken.
    size_t line_no = 0;
    if (const std::string why = damaged_codes_file(text, kind, line_no); !why.empty()) {
        const std::string where =
            "FISK\\" + upper_ascii(filename) + ", wiersz " + std::to_string(line_no);
        fs::raport(kEvent, "Uszkodzony plik z danymi z kasy: " + where);
        say(Value::array({Value("Plik z danymi z kasy jest uszkodzony:"),
                          Value(where + " - " + why + "."),
                          Value("Nie zmieniono x`adnego kodu ani znacznika.")}));
        return false;
    }
    zeruj_znaczniki(false);
    tk::WindowGuard note(tk::kom4(Value("konwersja danych odebranych z kasy fiskalnej ...")));
    tk::StatlineGuard help("Esc-Przerwanie");
    tk::WindowGuard bar(tk::initprogres());
    const double total = static_cast<double>(records.size()) + 1;
    double done = 1;
    tk::goprogres(done, total);
    if (records.empty()) {
        say(Value::array({Value("Kasa nie ma zdefiniowanych x`adnych"),
                          Value("dodatkowych koddo`w kreskowych !")}));
        fs::raport(kEvent, "Brak dodatkowych kodow w kasie");
        return false;
    }
    if (before) before();
    bool ok = true;
    size_t n = 0;
    for (const std::string& r : records) {
        ok = fn(r, ++n);
        tk::goprogres(++done, total);
        if (!ok) break;
        if (tk::przerwanie()) {
            fs::raport(kEvent, "Przerwanie uzytkownika zapisu do baz");
            ok = false;
            break;
        }
    }
    tk::goprogres(1, 1);
    return ok;
}

}  // namespace

// KODY2BAZA(filename): the register's codes read into KODYKRES under its file lock.
bool kody2baza(const std::string& filename) {
    return read_register_codes(filename, kDelta, {}, [](const std::string& r, size_t) {
        std::string cplu, cbarkod;
        daj_plu_kod(r, cplu, cbarkod);
        return zap_plu_kod(cplu, cbarkod, false);
    });
}

// POS_PLU_KOD(lin_dan, @cplu, @cbarkodes, @cblad): a line of a Posnet register's codes reply
// ("PLU","code;code;..."); false with the reason in cblad for a line of another form.
bool pos_plu_kod(const std::string& lin, std::string& cplu, std::string& cbarkodes,
                 std::string& cblad) {
    cblad.clear();
    if (lin.empty() || lin[0] != '"') {
        cblad = text::_p("Brak pocza`tkowego znaku w lini: \"");
        return false;
    }
    const std::string rest = lin.substr(1);
    const size_t sep = rest.find("\",\"");
    if (sep == std::string::npos) {
        cblad = text::_p("Brak separatora po`l: \",\"");
        return false;
    }
    cplu = rest.substr(0, sep);
    const std::string codes = rest.substr(sep + 3);
    if (codes.empty() || codes.back() != '"') {
        cblad = text::_p("Brak kon`cowego znaku w lini: \"");
        return false;
    }
    cbarkodes = codes.substr(0, codes.size() - 1);
    return true;
}


// ZAP_POS_KODY(cplu, cbarkodes, lBlokowac, KasKodyTow): the codes of one PLU stored: the first
// the goods' main barcode, the others its additional codes; with KasKodyTow the goods' other
// additional codes deleted first. A PLU no goods has, and a code another goods card holds, are
// told (the operator may stop the run) and nothing of the line is stored.
bool zap_pos_kody(const std::string& cplu, const std::string& cbarkodes, bool lock,
                  bool kas_kody_tow) {
    std::vector<std::string> tokens;
    {
        size_t start = 0;
        for (;;) {
            const size_t p = cbarkodes.find(';', start);
            const std::string t = cbarkodes.substr(start, p == std::string::npos ? p : p - start);
            if (!t.empty()) tokens.push_back(t);
            if (p == std::string::npos) break;
            start = p + 1;
        }
    }
    db::WorkArea* s = area("stan_mag");
    db::WorkArea* k = area("kodykres");
    if (!s || !k) return false;
    db::KeepArea keep_s(s, db::KeepArea::kOrderRecord);
    db::KeepArea keep_k(k, db::KeepArea::kOrderRecord);
    db::AreaGuard selected(db::areas().current_area());
    s->set_order(7);
    const int plu_width = db::field_width(*s, "plu");
    const std::string plu = padl(alltrim(cplu), plu_width);
    bool found = false;
    // Where PLU numbers are unique per warehouse, a register serving a warehouse holds the PLUs
    // of that warehouse: the same number in another warehouse is another goods item.
    db::WorkArea* urz = area("fisk_urz");
    const double served = urz && !urz->eof() ? db::field_num(*urz, "magazyn") : 0;
    if (memvar::log("p_unik_plu") && served > 0) {
        found = s->seek(Value(text::_pl(branch() + "11" + str(served, 3, 0) + plu)));
    } else if (memvar::log("p_unik_plu")) {
        db::WorkArea* m = area("id_magaz");
        if (m) {
            db::KeepArea keep_m(m, db::KeepArea::kOrderRecord);
            m->set_order(1);
            for (m->seek(Value(branch()), true);
                 !found && !m->eof() &&
                 db::field_text(*m, "przeds") + db::field_text(*m, "zaklad") == branch();
                 m->skip(1))
                found = s->seek(Value(
                    text::_pl(branch() + "11" + str(db::field_num(*m, "magazyn"), 3, 0) + plu)));
        }
    } else {
        found = s->seek(Value(text::_pl(branch() + "11" + std::string(3, ' ') + plu)));
    }
    if (!found)
        return !tk::decyzja(
            false, Value("Przerwac` kopiowanie kodo`w kreskowych do baz?"), 0, 0,
            Value::array({Value("Brak w nagazynie towaru o numerze PLU: \"" + cplu + "\"!")}));
    // A PLU without codes changes nothing of its goods (it is told above when no goods has it).
    if (tokens.empty()) return true;
    const std::string mat = db::field_text(*s, "material");
    const double mag = db::field_num(*s, "magazyn");
    const int code_width = db::field_width(*k, "kodpaskowy");
    // A code another card holds (as its main barcode or as an additional code) is not given to
    // this card, nor taken from the other: the line is refused by name, nothing of it stored.
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string holder = code_holder(*s, *k, tokens[i], mat, mag, true);
        if (holder.empty()) continue;
        return go_on("Przerwac` kopiowanie kodo`w kreskowych do baz?",
                     Value::array({Value("Kod kreskowy: " + tokens[i] + " z kasy (PLU: " +
                                         alltrim(cplu) + ") dla towaru: " + alltrim(mat)),
                                   Value("ma jux` " + holder + "."),
                                   Value("Wiersz nie zostal` zapisany.")}));
    }
    // A change of a record under the table's semaphore and the record's lock, both given back.
    auto locked = [&](db::WorkArea& w, auto change) {
        db::AreaGuard g(w.number());
        if (lock && !db::semaf_t(true)) return false;
        if (lock && !db::_rec_lock()) {
            db::semaf_f();
            return false;
        }
        change();
        w.table().flush_record();
        if (lock) {
            db::_db_unlock(1);
            db::semaf_f();
        }
        return true;
    };
    const std::string main_code = padr(tokens[0], db::field_width(*s, "kodpaskowy"));
    if (db::field_text(*s, "kodpaskowy") != main_code &&
        !locked(*s, [&] {
            db::put_field(*s, "kodpaskowy", Value(main_code));
            changed_card(*s);
        }))
        return false;
    auto delete_where = [&](int order, const std::string& prefix) {
        k->set_order(order);
        std::vector<uint32_t> doomed;
        {
            db::AreaGuard g(k->number());
            for (k->seek(Value(text::_pl(prefix)), true);
                 !k->eof() && tk::key_has_prefix(tk::order_prefix(prefix)); k->skip(1))
                if (!k->table().deleted()) doomed.push_back(k->recno());
        }
        for (uint32_t r : doomed) {
            k->go_to(r);
            if (!locked(*k, [&] { k->table().set_deleted(true); })) return false;
        }
        return true;
    };
    if (kas_kody_tow && !delete_where(2, branch() + mat + str(mag, 3, 0))) return false;
    bool ok = true;
    for (size_t i = 1; i < tokens.size() && ok; ++i) {
        const std::string code = padr(tokens[i], code_width);
        if (!delete_where(1, branch() + code)) return false;
        bool appended = false;
        auto append = [&] {
            appended = append_sent_code(*k, code, mat, mag);
            if (!appended) return;
            {
                db::AreaGuard g(k->number());
                db::_db_unlock(1);
            }
            changed_card(*s);
        };
        ok = locked(*s, append) && appended;
    }
    return ok;
}

// KODPO2BAZA(filename): a Posnet register's codes reply read into KODYKRES under its file lock.
bool kodpo2baza(const std::string& filename) {
    bool kas = false;
    return read_register_codes(
        filename, "  2  7",
        [&kas] {
            kas = tk::decyzja(
                false, Value("Zerowac` kody dla towaro`w?"), 0, 0,
                Value::array({Value("Funkcja ma mox`liwos`c` wyzerowania dodatkowych kodo`w"),
                              Value("towaro`w, przed zapisaniem kodo`w odczytanych z kasy.")}));
        },
        [&kas](const std::string& r, size_t n) {
            std::string cplu, codes, why;
            if (pos_plu_kod(r, cplu, codes, why)) return zap_pos_kody(cplu, codes, true, kas);
            const std::string line = why + " linia " + std::to_string(n);
            tk::kom3(Value(line));
            fs::raport(8527, line);
            return false;
        });
}

bool odcz_kodow() {
    if (!jest_delta() && !posn_kodyd()) {
        say(Value::array({Value("Operacja niemox`liwa do wykonania."),
                          Value("Brak w systemie zdefionowanych kas Delta!"),
                          Value("lub kas Posnet z obsl`uga` dodatkowych"),
                          Value("kodo`w paskowych")}));
        return true;
    }
    if (!fiscal::ok_fiskal(Value(0), Value(""))) return false;
    if (!tk::decyzja(true, Value("Czy odczytac` kody z kasy ?"), 0, 0,
                     Value::array({Value("Operacja powoduje odczytanie wszystkich dodatkowych"),
                                   Value("kodo`w kreskowych zdefiniowanych w kasie !")})))
        return false;
    DeviceTables t;
    if (!choose_register(t)) return false;
    const std::string kind = db::field_text(*area("fisk_urz"), "kodslo");
    fs::raport(8527, "Start");
    std::string filename;
    bool ok = false;
    if (kind == kDelta) {
        ok = devices::d_kodyzkasy(db::field_text(*area("fisk_urz"), "kodurz"), filename) &&
             kody2baza(filename);
    } else if (kind == "  2  7") {
        ok = devices::p_kodyzkasy(filename) && kodpo2baza(filename);
    } else {
        say(Value::array(
            {Value("Wybrano urza`dzenie, dla kto`rego"), Value("brak obsl`ugi kodo`w paskowych")}));
        devices::remove_link_work_files();
        return false;
    }
    if (ok) fs::raport(8527, "Koniec - OK");
    if (!filename.empty()) fs::e_filedelete("fisk\\" + filename);
    devices::remove_link_work_files();
    return ok;
}

}  // namespace goods
