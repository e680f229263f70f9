// The posting run of a device's marked documents (SET_NAGL status 1) into the shared document
// tables, with its run report "rap2sys.txt" in the device's exchange folder, and the checks
// that give each document its identity there: its kind and template, its printed number (an
// existing document of that number replaced only at the operator's word), its contractor, a
// return's primary document and the new reference.
//
// The run holds the whole-table locks of NAGLOWEK, POZYCJE and STAN_MAG (taken in this order,
// given back in the reverse order on every way out) and, per document, the semaphore and the
// record lock of its kind in DOKUMENT. Each document is written through the journal
// (posting_write.cpp): it is there whole or not at all. A document the operator chose to
// replace is deleted only once its replacement is written; a station that dies in between
// leaves the record of its posting, and the next run of the device finishes it.
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "devices/vansales/posting.h"
#include "devices/vansales/vansales.h"
#include "documents/deletion_options.h"
#include "documents/numbering.h"
#include "orders/orders.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/vansales_folders.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"
#include "stock/journal/journal.h"
#include "tax/edit_guard.h"

using namespace platform;

namespace devices::vansales {
namespace {

constexpr const char* kReportFile = "rap2sys.txt";
constexpr const char* kPendingPrefix = "SETPOS";

int screen_cols() { return static_cast<int>(memvar::num("_DefCols", term::maxcol() + 1)); }
int screen_rows() { return static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1)); }

std::string centred(const std::string& s, int width) {
    if (static_cast<int>(s.size()) >= width) return s;
    const int left = (width - static_cast<int>(s.size())) / 2;
    return std::string(static_cast<size_t>(left), ' ') + s;
}

// The report line writer; the handle is closed (and forgotten) when a line fails.
struct Report {
    int handle = -1;
    bool line(const std::string& text) {
        if (handle < 0) return false;
        if (zap_err(handle, text)) return true;
        handle = -1;  // zap_err closed it
        return false;
    }
    ~Report() {
        if (handle >= 0) fs::fclose(handle);
    }
};

// The kind record of the current document held by its semaphore and record lock.
struct KindHold {
    std::unique_ptr<db::SemaphoreHold> semaphore;
    bool locked = false;
    bool take() {
        db::WorkArea& d = posting_area("dokument");
        db::AreaGuard g(d.number());
        semaphore = std::make_unique<db::SemaphoreHold>(true);
        if (!*semaphore) return false;
        locked = db::_rec_lock();
        return locked;
    }
    void release() {
        if (locked) {
            db::WorkArea& d = posting_area("dokument");
            db::AreaGuard g(d.number());
            db::_db_unlock(1);
            locked = false;
        }
        semaphore.reset();
    }
    ~KindHold() { release(); }
};

// A hot key's routine for the life of a read, the key's earlier routine given back after it.
struct HotKey {
    int key;
    Value before;
    HotKey(int k, std::function<void()> fn)
        : key(k), before(term::setkey(k, term::make_block([fn](std::span<Value>) {
                                fn();
                                return Value();
                            }))) {}
    ~HotKey() { term::setkey(key, before); }
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;
};

void say(int row, int col, const std::string& text) {
    term::devpos(row, col);
    term::devout(text);
}

std::string set_nagl_text(const char* f) { return db::field_text(posting_area("set_nagl"), f); }

// The event-log line of a deletion tried.
void log_deletion(const std::string& number, bool deleted) {
    fs::raport(6004, "SET: " + set_nagl_text("dokument") + " " + number +
                         (deleted ? "- skasowany" : "- nie udane kasowanie"));
}

// The printed number of a document: the kind's template filled with the number and date.
std::string composed(double number, const Value& date) {
    return suite::szabl_zloz(db::field_text(posting_area("dokument"), "szablon"), number, "",
                             date.is_date() ? date.date() : Date{});
}

std::string nr_dowodu_key(const std::string& nr) {
    return suite::branch_key() + set_nagl_text("dokument") + padr(nr, 50);
}

// The reference of the existing document of the kind and number ("" none); NAGLOWEK order 4.
std::string existing_document(const std::string& cNrSzabl) {
    db::WorkArea& n = posting_area("naglowek");
    db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
    n.set_order(4);
    return n.seek(Value(nr_dowodu_key(cNrSzabl))) ? db::field_text(n, "odnosnik") : "";
}

// The question whether to replace an existing document; its explanatory line.
Value exists_line(const std::string& number) {
    return Value("W bazach Vorny istnieje jux` dokument o symbolu: \"" +
                 set_nagl_text("dokument") + "\" z numerem: \"" + number + "\"");
}

// The documents this device's postings wrote, in its exchange folder: one line each, the
// reference and the header's entry time, so that a reference given again to another document
// after one of them was deleted is not taken for the device's.
std::string own_register(const std::string& folder) {
    return folder + "/SETODN.LST";
}

std::string own_line(const std::string& odn) {
    db::WorkArea& n = posting_area("naglowek");
    db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
    n.set_order(3);
    if (!n.seek(Value(suite::branch_key() + padl(alltrim(odn), 6)))) return {};
    return alltrim(odn) + ";" + db::field_text(n, "czas");
}

// The document of the reference was written by an earlier posting of this device.
bool own_document(const std::string& folder, const std::string& odn) {
    const std::string line = own_line(odn);
    std::string text;
    if (line.empty() || !fs::readfile(own_register(folder), text)) return false;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        if ((at == 0 || text[at - 1] == '\n') &&
            (at + line.size() == text.size() || text[at + line.size()] == '\r'))
            return true;
    return false;
}

// The document a posting of this device wrote, added to its register.
void note_own(const std::string& folder, const std::string& odn) {
    const std::string line = own_line(odn);
    if (line.empty()) return;
    std::string text;
    fs::readfile(own_register(folder), text);
    // Forced with its folder before the posting's record goes: after a loss of power the next
    // run knows the document for the device's own.
    if (!fs::write_file_forced(own_register(folder), text + line + "\r\n"))
        fs::raport(6004, "SET: nie zapisano rejestru dokumento`w urza`dzenia: " + own_register(folder));
}

// The existing document can be deleted once its replacement is written: one the deletion would
// refuse (its e-invoice synchronised or being processed, or the program's own e-invoice queue
// not giving it back) is not replaced, or both documents would stay with the old one's stock
// given back. Said and logged as a deletion that failed. Reads only.
bool deletable(const std::string& odn, const std::string& number) {
    bool ok = true;
    {
        db::WorkArea& n = posting_area("naglowek");
        db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
        n.set_order(3);
        std::string why;
        ok = n.seek(Value(suite::branch_key() + odn)) && documents::above::ok_del_ksef() &&
             tax::ok_del_ksef_queue(why);
    }
    if (ok) return true;
    log_deletion(number, false);
    tk::kom3(Value::array({Value("Dokument " + set_nagl_text("dokument") + " " + number),
                           Value("nie zostal` usunie`ty z baz Vorny !")}),
             0, 0, 3);
    return false;
}

// A document of the kind and number that no posting of this device wrote (an office document):
// never replaced; said, naming both documents, and the device document waits.
bool foreign_clash(const std::string& folder, const std::string& odn, const std::string& number) {
    if (own_document(folder, odn)) return false;
    std::string nr;
    {
        db::WorkArea& n = posting_area("naglowek");
        db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
        n.set_order(3);
        if (n.seek(Value(suite::branch_key() + odn)))
            nr = alltrim(db::field_text(n, "dokument")) + " " + alltrim(db::field_text(n, "nr_dowodu"));
    }
    tk::kom3(Value::array({Value("Dokument urza`dzenia " + alltrim(set_nagl_text("dokument")) +
                                 " nr " + number + " ma numer zaje`ty"),
                           Value("przez dokument " + nr + " (odnos`nik " + alltrim(odn) +
                                 "), kto`ry nie pochodzi z urza`dzenia."),
                           Value("Dokument nie zostanie zasta`piony; dokument urza`dzenia czeka.")}),
             0, 0, 3);
    return true;
}

}  // namespace

bool set_sprdok(std::string& cNrSzabl, std::string& replaced, const std::string& folder) {
    db::WorkArea& sn = posting_area("set_nagl");
    cNrSzabl = padr(composed(val(db::field_text(sn, "numer")), db::field_value(sn, "datas")), 50);
    tk::daj_wzorzec(Value(), Value(db::field_text(sn, "dokument") + " nr: " + cNrSzabl));
    const std::string odn = existing_document(cNrSzabl);
    if (odn.empty()) return true;
    if (foreign_clash(folder, odn, alltrim(db::field_text(sn, "numer")))) return false;
    if (!tk::decyzja(false, Value("Zasta`pic` istnieja`cy dokument ?"), 0, 0,
                     exists_line(alltrim(db::field_text(sn, "numer")))))
        return false;
    if (!deletable(odn, db::field_text(sn, "numer"))) return false;
    replaced = odn;
    return true;
}

bool ok_nr_za(double nNr) {
    if (nNr <= 0) {
        tk::kom3(Value("Numer dokumentu musi byc` wie`kszy od zera !"), 0, 0, 3);
        return false;
    }
    return tk::decyzja(true, Value("Czy wprowadzony numer jest poprawny ?"));
}

bool set_spr_za(std::string& cNrSzabl, double& nNrDok, std::string& replaced,
                const std::string& folder) {
    db::WorkArea& sn = posting_area("set_nagl");
    const std::string dokument = db::field_text(sn, "dokument");
    double nNrOst = 1;
    {
        db::WorkArea& n = posting_area("naglowek");
        db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
        n.set_order(4);
        const std::string key = suite::branch_key() + dokument;
        if (n.seek(Value(key), false, true)) nNrOst = val(db::field_text(n, "numer")) + 1;
    }
    tk::daj_wzorzec(Value(), Value(dokument + " nr: " + db::field_text(sn, "numer")));
    nNrDok = val(db::field_text(sn, "numer"));
    int co_robic = 1;
    bool pierwszy = true;
    for (;;) {
        cNrSzabl = padr(composed(nNrDok, db::field_value(sn, "datas")), 50);
        const std::string odn = existing_document(cNrSzabl);
        if (odn.empty()) return true;
        co_robic = tk::_alert(Value("Wybierz sposo`b dzial`ania"),
                              Value::array({Value(text::_p("Zasta`pic`")), Value("Nowy numer"),
                                            Value("Rezygnacja")}),
                              co_robic, Value(), exists_line(alltrim(str(nNrDok, 10))));
        if (co_robic == 3 || co_robic == 0) return false;
        if (co_robic == 1) {
            if (foreign_clash(folder, odn, alltrim(str(nNrDok, 10)))) return false;
            if (!deletable(odn, alltrim(str(nNrDok, 10)))) return false;
            replaced = odn;
            return true;
        }
        if (pierwszy) {
            nNrDok = nNrOst;
            pierwszy = false;
        }
        const int rows = screen_rows(), cols = screen_cols();
        tk::ColourSetGuard colours{Value(38)};
        Value field(nNrDok, 4, 0);
        {
            tk::WindowGuard w(tk::_rozwin(-2, rows - 15, cols - 68, rows - 11, cols - 20,
                                          "Wprowadz` numer dokumentu", Value(38)));
            const std::string label = "Nowy numer dokumentu:";
            say(rows - 13, cols - 64, text::_p(label));
            say(rows - 12, cols - 64, "F2 - Osatni numer w systemie + 1");
            tk::GetList list{tk::Get::ref(rows - 13, cols - 64 + static_cast<int>(label.size()) + 1,
                                          field, "nNrDok", "9999")};
            list[0]->valid([](tk::Get& g) { return ok_nr_za(g.var_get().as_num()); });
            HotKey f2(term::K_F2, [&] {
                field = Value(nNrOst, 4, 0);
                if (tk::GetPtr g = tk::getactive()) g->update_buffer();
            });
            tk::myread(list);
        }
        if (term::lastkey() == term::K_ESC &&
            tk::decyzja(true, Value("Pomina`c` dokument przy przesyle ?")))
            return false;
        nNrDok = field.as_num();
    }
}

bool set_ok_kontr_dok() {
    db::WorkArea& sn = posting_area("set_nagl");
    db::WorkArea& k = posting_area("kontrahe");
    Value cSkrKontr = db::field_value(sn, "skrkontr");
    Value cNrKontr = db::field_value(sn, "kontrahent");
    db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
    k.set_order(1);
    const auto found = [&] { return k.seek(Value(suite::przeds() + cNrKontr.as_str())); };
    if (static_cast<int>(db::field_num(sn, "rodz_dok")) != 8 &&
        (alltrim(cNrKontr.as_str()).empty() || !found())) {
        tk::WindowGuard w(tk::_rozwin(-2, 10, 20, 14, 60, "Wprowadz` skro`t kontrahenta", Value(38)));
        tk::ColourSetGuard colours{Value(38)};
        say(12, 24, "Dokument: \"" + db::field_text(sn, "dokument") + "\" nr: \"" +
                                     alltrim(db::field_text(sn, "numer")) + "\"");
        tk::StatlineGuard help("Ctrl+F1-Informacja,F2/F3/F4-Sl`ownik,"
                               "Enter/Ctrl+W-Zatwierdzenie,Esc-Wyjs`cie bez zatwierdzenia");
        for (;;) {
            const std::string label = text::_p("Skro`t kontrahenta:");
            say(13, 24, label);
            tk::GetList list{tk::Get::ref(13, 24 + static_cast<int>(label.size()) + 1, cSkrKontr,
                                          "cSkrKontr")};
            list[0]->valid([&](tk::Get&) { return suite::customers::f_kontrah(cSkrKontr, cNrKontr); });
            std::vector<std::unique_ptr<HotKey>> keys;
            for (auto [key, grupa] : {std::pair{term::K_F2, ""}, {term::K_F3, "1"}, {term::K_F4, "2"}})
                keys.push_back(std::make_unique<HotKey>(key, [&, g = std::string(grupa)] {
                    suite::customers::f1_kontrah();
                    suite::customers::PickerOptions o;
                    o.grupa = g;
                    if (suite::customers::f_kontrah(cSkrKontr, cNrKontr, o))
                        if (tk::GetPtr a = tk::getactive()) a->update_buffer();
                }));
            tk::myread(list);
            if (term::lastkey() == term::K_ESC) {
                if (tk::decyzja(false, Value("Chcesz zrezygnowac` z wprowadzenia kontrahenta ?")))
                    return false;
                continue;
            }
            db::put_field(sn, "kontrahent", cNrKontr);
            db::put_field(sn, "skrkontr", cSkrKontr);
            sn.table().flush_record();
            break;
        }
    }
    return found();
}

bool ok_odn_pierw(int& nKodBledu, std::string& cOdnPierw, std::string& cNrDokPierw) {
    db::WorkArea& sn = posting_area("set_nagl");
    cOdnPierw.clear();
    cNrDokPierw.clear();
    nKodBledu = 0;
    Value primary;
    const int position = static_cast<int>(db::field_num(sn, "rodz_dok")) == 3 ? 1 : 2;
    if (!set_dan_set(position, primary) || alltrim(primary.as_str()).empty() ||
        primary.as_str() == "???") {
        nKodBledu = 7;
        return false;
    }
    if (!ok_szablon(db::field_text(posting_area("dokument"), "szablon"),
                    db::field_text(posting_area("setslo"), "wersja"))) {
        nKodBledu = 13;
        return false;
    }
    const std::string number =
        composed(val(db::field_text(sn, "pierw_nr")), db::field_value(sn, "pierw_data"));
    db::WorkArea& n = posting_area("naglowek");
    db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
    n.set_order(4);
    // The number whole, as the printed number is stored: sought as a beginning, 12/2024/W1 would
    // find 12/2024/W12 of another version's device and give the return's stock back against it.
    if (!n.seek(Value(suite::branch_key() + primary.as_str() + padr(number, 50)))) {
        nKodBledu = 6;
        return false;
    }
    cOdnPierw = db::field_text(n, "odnosnik");
    cNrDokPierw = number;
    return true;
}

bool set_odn_dok(std::string& cOdn) {
    cOdn = documents::daj_new_odn();
    return !alltrim(cOdn).empty();
}

bool PendingPosting::begin(const PostingArgs& a, const std::string& dokument,
                           const std::string& numer) {
    return file_.begin(a.folder + "/" + kPendingPrefix + std::to_string(a.device_record) + ".INF",
                       {{"record", std::to_string(a.device_record)},
                        {"odnosnik", a.cOdn},
                        {"dokument", dokument},
                        {"numer", numer},
                        {"nr_dowodu", a.cNrSzabl},
                        {"replaced", a.replaced}});
}

namespace {

// The document of a posting in NAGLOWEK: its reference, kind and printed number agree.
bool document_written(const std::string& odn, const std::string& dokument,
                      const std::string& nr_dowodu) {
    db::WorkArea& n = posting_area("naglowek");
    db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
    n.set_order(3);
    return n.seek(Value(suite::branch_key() + odn)) && db::field_text(n, "dokument") == dokument &&
           rtrim(db::field_text(n, "nr_dowodu")) == rtrim(nr_dowodu);
}

// The device document marked posted.
void mark_posted() {
    db::WorkArea& sn = posting_area("set_nagl");
    db::put_field(sn, "status", Value(3));
    db::put_field(sn, "blad", Value(0));
    sn.table().flush(true);
}

// The documents referring to a deleted document (its returns and corrections: no foreign kind,
// its reference right-aligned in nr_obcego) made to refer to its replacement instead.
void repoint_references(const std::string& odn, const std::string& replacement) {
    db::WorkArea& n = posting_area("naglowek");
    db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
    n.set_order(6);
    const std::string key = suite::branch_key() + "   " + padl(alltrim(odn), 15);
    // Taken first: the change moves each record out of the key.
    std::vector<uint32_t> records;
    for (n.seek(Value(key)); !n.eof() && db::field_text(n, "przeds") + db::field_text(n, "zaklad") +
                                                 db::field_text(n, "dok_obcego") +
                                                 db::field_text(n, "nr_obcego") ==
                                             key;
         n.skip())
        records.push_back(n.recno());
    if (records.empty()) return;
    for (uint32_t r : records) {
        n.go_to(r);
        db::put_field(n, "nr_obcego", Value(padl(alltrim(replacement), 15)));
        n.table().flush_record();
    }
    n.table().flush(true);
}

// The existing document the operator replaced, deleted now that its replacement is written; the
// documents that referred to it refer to the replacement. Again after a station died on the way:
// the document already gone, the references are still moved.
void delete_replaced(const std::string& odn, const std::string& number,
                     const std::string& replacement) {
    if (odn.empty()) return;
    bool there = false;
    {
        db::WorkArea& n = posting_area("naglowek");
        db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
        n.set_order(3);
        // A record marked deleted is the document already gone (the deletion finished).
        there = n.seek(Value(suite::branch_key() + odn)) && !n.table().deleted();
    }
    if (there) {
        documents::DelDokOptions o;
        o.czy_lock = false;
        o.belka = false;
        o.czy_komy = false;
        std::string why;
        // Its stock went back in the journal of its replacement.
        const bool deleted = documents::above::del_dok(odn, false, o, why);
        log_deletion(number, deleted);
        if (!deleted) {
            tk::kom3(Value::array({Value("Dokument " + set_nagl_text("dokument") + " " + number),
                                   Value("nie zostal` usunie`ty z baz Vorny !")}),
                     0, 0, 3);
            return;
        }
    }
    repoint_references(odn, replacement);
}

}  // namespace

void finish_left_postings(const std::string& folder) {
    auto left = db::left_record_files(folder, kPendingPrefix);
    if (left.empty()) return;
    struct Release {
        std::vector<db::LeftRecordFile>& left;
        ~Release() {
            for (db::LeftRecordFile& f : left) db::release_record_file(f, false);
        }
    } release_left{left};
    // Under the masters' locks, as every save: the dead station's journal first.
    std::optional<db::FileLockHold> locks[3];
    for (int i = 0; i < 3; ++i) {
        db::AreaGuard g(posting_area(i == 0 ? "naglowek" : i == 1 ? "pozycje" : "stan_mag").number());
        locks[i].emplace();
        if (!*locks[i]) {
            for (int k = i; k >= 0; --k) locks[k].reset();
            return;
        }
    }
    struct Unlock {
        std::optional<db::FileLockHold>* locks;
        ~Unlock() {
            for (int i = 2; i >= 0; --i) locks[i].reset();
        }
    } unlock{locks};
    stock::old_trans(memvar::value("p_przds"), Value(false));
    db::WorkArea& sn = posting_area("set_nagl");
    // The device's header table and its index are forced together as a document is marked: a
    // loss of power between them leaves its tags naming a status the table does not hold, and
    // the run would pass the document by. Built again from the table, forced, before the run.
    db::KeepArea keep(&sn, db::KeepArea::kOrderRecord);
    sn.table().rebuild_indexes();
    sn.table().flush(true);
    for (db::LeftRecordFile& f : left) {
        const uint32_t record = static_cast<uint32_t>(val(f.lines["record"]));
        if (f.complete && record > 0 && record <= sn.table().record_count()) {
            sn.go_to(record);
            const bool same = db::field_text(sn, "dokument") == f.lines["dokument"] &&
                              db::field_text(sn, "numer") == f.lines["numer"];
            if (same &&
                document_written(f.lines["odnosnik"], f.lines["dokument"], f.lines["nr_dowodu"])) {
                mark_posted();
                note_own(folder, f.lines["odnosnik"]);
                delete_replaced(f.lines["replaced"], f.lines["numer"], f.lines["odnosnik"]);
            }
        }
        db::release_record_file(f, true);
    }
}

bool zapisz_blad(Report& r, int nKodBledu, KindHold* kind) {
    db::WorkArea& sn = posting_area("set_nagl");
    db::put_field(sn, "status", Value(2));
    db::put_field(sn, "blad", Value(nKodBledu));
    sn.table().flush_record();
    if (r.line(set_op_bledu(nKodBledu))) return true;
    if (kind) kind->release();
    return false;
}

bool dok2vorna(Report& r, int nMag, const std::string& folder) {
    db::WorkArea& sn = posting_area("set_nagl");
    if (!r.line("") ||
        !r.line("Dokument: \"" + db::field_text(sn, "dokument") + "\" nr: " +
                db::field_text(sn, "numer") + ", data dok.: " +
                dtoc(db::field_value(sn, "datas").date())))
        return false;
    const int kind = static_cast<int>(db::field_num(sn, "rodz_dok"));
    PostingArgs a;
    a.nMag = nMag;
    a.device_record = sn.recno();
    a.folder = folder;
    KindHold hold;
    const auto fail = [&](int code, bool release) {
        const bool ok = zapisz_blad(r, code, release ? &hold : nullptr);
        if (ok) hold.release();
        return ok;
    };
    if (kind != 1 && kind != 2 && kind != 3 && kind != 4 && kind != 5 && kind != 8 && kind != 10)
        return fail(11, false);
    db::WorkArea& dok = posting_area("dokument");
    if (!dok.seek(Value(suite::branch_key() + db::field_text(sn, "dokument"))))
        return fail(1, false);
    if (!ok_szablon(db::field_text(dok, "szablon"), db::field_text(posting_area("setslo"), "wersja")))
        return fail(13, false);
    if (!hold.take()) return fail(3, true);
    {
        db::WorkArea& sp = posting_area("set_poz");
        sp.set_order(1);
        if (!sp.seek(Value(db::field_text(sn, "dokument") + db::field_text(sn, "numer"))))
            return fail(2, true);
    }
    const bool number_ok = kind == 10 ? set_spr_za(a.cNrSzabl, a.nNrDokZam, a.replaced, folder)
                                      : set_sprdok(a.cNrSzabl, a.replaced, folder);
    if (!number_ok) return fail(4, true);
    if (!set_ok_kontr_dok()) return fail(9, true);
    int nBlad = 0;
    if ((kind == 3 || kind == 4) && !ok_odn_pierw(nBlad, a.cOdnPierw, a.cUwagiKs))
        return fail(nBlad, true);
    if (!set_odn_dok(a.cOdn)) return fail(5, true);
    PendingPosting pending;
    if (!pos_do_np(a, nBlad, pending)) return fail(nBlad, true);
    if (kind == 10) orders::zap_dop_zam(a.cOdn, true);
    mark_posted();
    note_own(folder, a.cOdn);
    posting_point("marked posted");
    delete_replaced(a.replaced,
                    kind == 10 ? alltrim(str(a.nNrDokZam, 10)) : set_nagl_text("numer"), a.cOdn);
    pending.end();
    const bool ok = r.line(text::_p("Przesl`any poprawnie"));
    hold.release();
    return ok;
}

bool set_pos2vorna(int nMag) {
    const int rows = screen_rows(), cols = screen_cols();
    const std::string row_saved = term::savescreen(rows - 2, 0, rows - 2, cols - 1);
    const std::string folder = fs::map_path(suite::set_katalog(nMag));
    Report r;
    r.handle = fs::fcreate(folder + "/" + kReportFile);
    if (r.handle < 0) {
        tk::kom3(Value::array({Value(std::string("Bl`a`d otwarcia pliku \"") + kReportFile +
                                     "\" z raportem"),
                               Value("z przebiegu przesyl`u dokumento`w do baz Vorny"),
                               Value("Przesyl` nie mox`liwy do zrealizowania !")}),
                 0, 0, 5);
        return false;
    }
    if (!r.line(centred(text::_p("Przesyl` dokumento`w do baz Vorny."), cols - 1)) || !r.line(""))
        return false;
    {
        Value saved;
        struct Restore {
            Value& saved;
            ~Restore() { db::odtw_obszar(saved); }
        } restore{saved};
        db::zap_obszar(saved, "NAGLOWEK", 4);
        db::zap_obszar(saved, "DOKUMENT", 1);
        db::zap_obszar(saved, "POZYCJE", 1);
        db::zap_obszar(saved, "STAN_MAG", 4);
        db::zap_obszar(saved, "SET_NAGL", 4);
        // What a station that died in a run of this device left: its journal, then its
        // postings.
        finish_left_postings(folder);
        db::WorkArea& sn = posting_area("set_nagl");
        if (!sn.seek(Value("1"))) {
            if (!r.line("Brak dokumento`w do przesyl`u.")) return false;
        } else {
            double total = 0;
            {
                db::ScopeOn scope(sn, Value("1"));
                total = static_cast<double>(db::cmx_key_count(sn));
            }
            std::optional<db::FileLockHold> locks[3];
            bool locked = true;
            for (int i = 0; i < 3 && locked; ++i) {
                db::AreaGuard g(posting_area(i == 0 ? "naglowek" : i == 1 ? "pozycje" : "stan_mag").number());
                locks[i].emplace();
                locked = static_cast<bool>(*locks[i]);
            }
            if (!locked) {
                for (int i = 2; i >= 0; --i) locks[i].reset();
                if (!r.line("Nie udana pro`ba blokady baz danych")) return false;
            } else {
                struct Release {
                    std::optional<db::FileLockHold>* locks;
                    ~Release() {
                        for (int i = 2; i >= 0; --i) locks[i].reset();
                    }
                } release{locks};
                tk::WindowGuard note(tk::kom4(Value("przesyl` dokumento`w do baz Vorny")));
                tk::ProgressBar bar;
                double taken = 0;
                for (bool f = sn.seek(Value("1")); f && !sn.eof() &&
                                                   db::field_num(sn, "status") == 1;
                     f = sn.seek(Value("1"))) {
                    bar.step(++taken, total);
                    if (!dok2vorna(r, nMag, folder)) return false;
                }
                term::restscreen(rows - 2, 0, rows - 2, cols - 1, row_saved);
            }
        }
    }
    if (!r.line("") ||
        !r.line(centred(text::_p("Koniec przesyl`u dokumento`w do baz Vorny."), 78)))
        return false;
    fs::fclose(r.handle);
    r.handle = -1;
    if (tk::decyzja(true, Value("Czy chcesz przegla`dac` raport ?"), 0, 0,
                    Value("Operacja przesyl`u dokumento`w do baz Vorny zakon`czona.")))
        tk::mk_viewer(folder + "/" + kReportFile);
    return true;
}

}  // namespace devices::vansales
