// A fiscal receipt issued from start to end: the fiscal work check, the printer's
// initialisation, the receipt editor, the printing of the saved receipt, its deletion when the
// printer did not take it, with what its save posted (the kind's number counter lowered again
// while it is the kind's last), and the secondary document of a receipt with a customer. A
// receipt being issued is noted in a file of the enterprise's folder, so that the next start
// settles the receipt of a station that died before it was printed, and no other.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/numfmt.h"
#include "fiscal/fiscal.h"
#include "fiscal/printer/printer.h"
#include "fiscal/receipts/receipts.h"
#include "platform/core/file_io.h"
#include "platform/core/memvar.h"
#include "platform/core/not_built.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "documents/editors.h"
#include "documents/editors.h"
#include "stock/journal/journal.h"

using namespace platform;
namespace mv = platform::memvar;
namespace pdev = platform::devices;

namespace fiscal {
namespace {

constexpr int kIssueLog = 8510;

// The file of a receipt being printed by this station.
std::string printing_file(int station) {
    std::string folder = db::przeds_path();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "FISKPAR" + suite::branch_key() + "_" + std::to_string(station) + ".INF";
}

// The folder of a note's path.
std::string note_folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
}

struct Printing {
    int fd = -1;
    std::string path;
};
Printing& printing() {
    static Printing p;
    return p;
}

struct NoteOnFile {
    std::string odnosnik, device;
    int last = -1;
    bool printing = false;  // the receipt was being sent to the printer
    // The receipt being deleted: its kind, number and number text, whose number goes back to
    // the kind once it is gone.
    std::string kind, number_text;
    double number = -1;
};

int printer_last_number() {
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    int last = -1;
    if (!d || d->last_receipt(last) != 0) return -1;
    return last;
}

NoteOnFile read_note(const std::string& path) {
    NoteOnFile n;
    for (const std::string& line : fs::file2array(path)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = rtrim(line.substr(eq + 1));
        if (key == "odnosnik") n.odnosnik = value;
        if (key == "numer") n.last = static_cast<int>(val(value));
        if (key == "urzadzenie") n.device = value;
        if (key == "druk") n.printing = value == "T";
        if (key == "dokument") n.kind = line.substr(eq + 1);
        if (key == "nr_dok") n.number = val(value);
        if (key == "nr_dowodu") n.number_text = line.substr(eq + 1);
    }
    return n;
}

void write_note(const NoteOnFile& n) {
    Printing& p = printing();
    bool made = false;
    if (p.fd < 0) {
        p.path = printing_file(fs::station_nr());
        // Made through the file layer, its name forced with the folder once its text is: a
        // station that loses its power finds the note of the receipt it was printing.
        p.fd = fileio::create_file(p.path, O_RDWR, 0644);
        if (p.fd < 0) return;
        fileio::lock_range(p.fd, F_WRLCK, 0, 1, false);
        made = true;
    }
    const std::string text =
        "odnosnik=" + n.odnosnik + "\nnumer=" + std::to_string(n.last) +
        "\nurzadzenie=" + n.device + "\ndruk=" + (n.printing ? "T" : "N") +
        (n.kind.empty() ? std::string()
                        : "\ndokument=" + n.kind + "\nnr_dok=" + printf_number(n.number, 'f', 6) +
                              "\nnr_dowodu=" + n.number_text) +
        "\nkoniec\n";
    // Rewritten in place; a shorter note is padded, so that no old line is left behind.
    const std::string padded = text + std::string(text.size() < 200 ? 200 - text.size() : 0, ' ');
    fileio::write_at(p.fd, padded.data(), padded.size(), 0);
    fileio::sync(p.fd);
    if (made) fileio::sync_folder(note_folder(p.path));
}

// What the receipt's save posted (the book, the lump-sum register, VAT, finance-accounting)
// withdrawn, the ledgers opened for it where this run has them closed.
bool withdraw_postings(const std::string& odnosnik) {
    std::vector<std::string> opened;
    for (const char* t : {"KSIEGA", "RYCZALT", "VAT", "VAT_WAL", "OSS_VAT", "FK_DOK", "FK_OBR"}) {
        if (db::_test_open(t)) continue;
        if (db::find_file_nocase(db::table_folder(t), std::string(t) + ".dbf").empty()) continue;
        if (db::_open_set(t, "S")) opened.push_back(t);
    }
    struct Close {
        const std::vector<std::string>& opened;
        ~Close() {
            for (const std::string& t : opened) db::_close_only(t);
        }
    } close{opened};
    db::AreaGuard selected(db::areas().current_area());
    return suite::withdraw_document_postings(odnosnik);
}

// The number of a deleted receipt goes back to its kind while it is the kind's last and no
// receipt of the kind carries it (another station may have taken it since it went back once).
void give_number_back(const std::string& dok, double numer, const std::string& nr_dowodu) {
    if (numer < 0 || dok.empty()) return;
    if (db::WorkArea* n = db::areas().find("naglowek")) {
        db::KeepArea keep(n, db::KeepArea::kOrderRecord);
        n->set_order(4);
        const std::string text = padr(nr_dowodu, db::field_width(*n, "nr_dowodu"));
        if (n->seek(Value(suite::branch_key() + padr(dok, 3) + text))) return;
    }
    db::WorkArea* d = db::areas().find("dokument");
    if (!d) return;
    db::KeepArea keep(d, db::KeepArea::kAll);
    db::areas().select_area(d->number());
    d->set_order(1);
    if (d->seek(Value(suite::branch_key() + padr(dok, 3))) &&
        db::field_num(*d, "nr_dow_os") == numer && db::_rec_lock()) {
        db::put_field(*d, "nr_dow_os", Value(db::field_num(*d, "nr_dow_os") - 1));
        db::_db_unlock(0);
    }
}

// The saved receipt of the branch with this reference is in NAGLOWEK.
bool receipt_saved(const std::string& odnosnik) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return false;
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    n->set_order(3);
    return n->seek(Value(suite::branch_key() + odnosnik));
}

// The receipt of a note a dead station left, settled: kept when it was being printed and the
// printer recorded a receipt after the number it had before (its last number moved on), else
// deleted with what it posted (a receipt never sent to the printer is deleted whatever other
// stations printed meanwhile). False when it cannot be told yet (the printer does not answer):
// the note stays for the next start.
bool settle_left_receipt(const NoteOnFile& n) {
    if (n.printing) {
        if (!_dfinit(false)) return false;
        Value number(0.0);
        if (!fdgetlastt(number, Value())) return false;
        if (n.last >= 0 && number.as_num() > n.last) {
            tk::kom3(Value::array({Value("Paragon drukowany przy przerwaniu programu"),
                                   Value("zostal` zapisany przez drukarke` fiskalna`.")}),
                     0, 0, 3);
            fs::raport(kIssueLog, "Wydruk paragonu - OK.");
            return true;
        }
    }
    // Never saved, or deleted already: only what its postings may have left goes, and the
    // number of a receipt whose deletion was under way.
    if (!receipt_saved(n.odnosnik)) {
        if (!withdraw_postings(n.odnosnik)) return false;
        give_number_back(n.kind, n.number, n.number_text);
        return true;
    }
    tk::kom3(Value::array({Value("Paragon zapisany przy przerwaniu programu"),
                           Value("nie zostal` zapisany przez drukarke` fiskalna`.")}),
             0, 0, 3);
    fs::raport(kIssueLog, "Wydruk paragonu - FAIL. Zakonczenie");
    return del_parag(n.odnosnik, true);
}

// The receipt of this reference was saved by the issue's editor, its journal left: the note
// names it and the replay did not finish.
bool save_cut_short(const std::string& odn) {
    if (alltrim(odn).empty() || alltrim(odn) == "0" || printing().fd < 0) return false;
    return read_note(printing().path).odnosnik == rtrim(odn) && stock::journal_files_left();
}

// NAGLOWEK made to stand on the receipt's header, its order kept, as the save leaves it.
void stand_on_receipt(const std::string& odn) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return;
    const int order = n->order_number();
    n->set_order(3);
    n->seek(Value(suite::branch_key() + odn));
    n->set_order(order);
}

}  // namespace

bool note_issue() {
    Printing& p = printing();
    if (p.fd >= 0) {
        // The receipt of an earlier issue of this run never settled: its journal finished, then
        // kept if the printer printed it, else deleted with what it posted.
        const NoteOnFile before = read_note(p.path);
        if (!before.odnosnik.empty() &&
            !(stock::finish_left_journal() && settle_left_receipt(before)))
            return false;
    }
    printing_done();
    write_note({"", left(st_kodurz(), 3), printer_last_number(), false, "", "", -1});
    return true;
}

void note_receipt_reference(const std::string& codnosnik) {
    if (printing().fd < 0) return;
    const NoteOnFile before = read_note(printing().path);
    write_note({codnosnik, before.device, before.last, false, "", "", -1});
}

void note_printing(const std::string& codnosnik, int last_number) {
    // The printer's last number right before the receipt goes to it; the one noted before the
    // save when the printer does not tell it now.
    NoteOnFile n{codnosnik, left(st_kodurz(), 3), last_number, true, "", "", -1};
    if (last_number < 0 && printing().fd >= 0) {
        const NoteOnFile before = read_note(printing().path);
        if (before.odnosnik.empty() || before.odnosnik == codnosnik) n.last = before.last;
    }
    write_note(n);
}

void printing_done() {
    Printing& p = printing();
    if (p.fd < 0) return;
    fileio::remove_file(p.path);
    fileio::sync_folder(note_folder(p.path));
    ::close(p.fd);
    p.fd = -1;
}

bool finish_interrupted_receipt() {
    std::string folder = db::przeds_path();
    if (folder.empty()) folder = ".";
    const std::string prefix = "FISKPAR" + suite::branch_key() + "_";
    std::error_code ec;
    bool nothing = true;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !name.ends_with(".INF")) continue;
        const std::string path = e.path().string();
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        if (fileio::lock_range(fd, F_WRLCK, 0, 1, false) != 0) {
            ::close(fd);  // a living station is issuing its receipt
            continue;
        }
        nothing = false;
        // Only the receipt the dead station noted as its own is settled, and only once the
        // journal of its save is finished (a journal still left keeps the note for later).
        const NoteOnFile n = read_note(path);
        const bool done =
            n.odnosnik.empty() || (stock::finish_left_journal() && settle_left_receipt(n));
        if (done) {
            fileio::remove_file(path);
            fileio::sync_folder(folder);
        }
        ::close(fd);
    }
    return nothing;
}

bool del_parag(const std::string& codnosnik, bool akt_stany) {
    (void)akt_stany;  // the stock is always given back: the receipt was issued from it
    tk::WindowGuard note(tk::kom4(Value("kasowanie paragonu.")));
    std::string dok = "Pr ", nr_dowodu;
    double numer = -1;
    db::WorkArea* nag = db::areas().find("naglowek");
    if (nag) {
        db::KeepArea keep(nag, db::KeepArea::kOrderRecord);
        nag->set_order(3);
        if (nag->seek(Value(suite::branch_key() + codnosnik))) {
            dok = db::field_text(*nag, "dokument");
            numer = val(db::field_text(*nag, "numer"));
            nr_dowodu = db::field_text(*nag, "nr_dowodu");
        }
    }
    // This station's note of the receipt says it is being deleted (the printer has not taken
    // it, whatever the printer records meanwhile) and names its number, so that the next start
    // finishes the deletion and gives the number back when the station dies before it did.
    if (numer >= 0 && printing().fd >= 0) {
        NoteOnFile n = read_note(printing().path);
        if (n.odnosnik == codnosnik) {
            n.printing = false;
            n.kind = dok;
            n.number = numer;
            n.number_text = nr_dowodu;
            write_note(n);
        }
    }
    // A receipt that never stood goes with what its save posted; the postings go first, so that
    // a station dying in between leaves the receipt for the next start to delete again.
    const bool wynik = withdraw_postings(codnosnik) && delete_receipt(codnosnik);
    if (wynik) {
        give_number_back(dok, numer, nr_dowodu);
        printing_done();
        tk::kom3(Value("Paragon zostal` skasowany !"), 0, 0, 2);
        fs::raport(kIssueLog, "Kasowanie paragonu - OK.");
    } else {
        tk::kom3(Value("Paragon nie zostal` skasowany !"), 0, 0, 2);
        fs::raport(kIssueLog, "Kasowanie paragonu - FAIL.");
    }
    return wynik;
}

void dfparag_run(bool lZwrOpak) {
    db::AreaGuard selected(db::areas().current_area());
    mv::PrivateScope scope;
    scope.declare("_wtorny_pr", Value(""));
    scope.declare("_osoba_pr", Value(""));
    scope.declare("otwier_szuf", Value(true));
    scope.declare("kw_zaplaty", Value(0.0));
    if (!ok_fiskal(Value(0.0), Value("  1"))) return;
    Value* ilosc = mv::find("sp_ilosc");
    double old_ilosc = -1;
    if (ilosc && ilosc->as_num() > 3) {
        old_ilosc = ilosc->as_num();
        *ilosc = Value(3.0);
    }
    struct Restore {
        double old;
        ~Restore() {
            if (old != -1) mv::assign("sp_ilosc", Value(old));
        }
    } restore{old_ilosc};
    const bool debug = fs::file("DEBUG");
    if (fs::file("DEBUGWIN")) {
        const std::string sym = _dfsymbol();
        tk::kom3(Value::array(
            {Value("Drukarka: " + (sym == "FP600" ? std::string("ELZAB FP600/Omega") : sym)),
             Value("Wersja testowa bez uruchamiania drukarki fiskalnej"),
             Value(lZwrOpak ? "Wydruk zwrotu opakowan` - inicjacja drukarki"
                            : "Wydruk paragonu - inicjacja drukarki")}));
    }
    bool wynik = true;
    if (debug)
        tk::kom3(Value("Wersja testowa bez inicjacji drukarki fiskalnej !"), 0, 0, 3);
    else
        wynik = _dfinit(false);
    Value codnosnik(""), cKontr("");
    if (wynik && !debug) wynik = note_issue();
    if (wynik) {
        if (lZwrOpak) {
            wynik = above::fiskopak(codnosnik);
        } else {
            expr::Args a;
            a.push(Value(2.0));
            a.push_ref(codnosnik);
            a.push(Value());
            a.push_ref(cKontr);
            wynik = documents::above::faktura(a);
        }
    }
    if (debug) {
        wynik = true;
        tk::kom3(Value("Wersja testowa bez wydruku paragonu !"), 0, 0, 3);
    }
    const std::string odn = codnosnik.is_char() ? codnosnik.str() : std::string();
    if (!wynik && !debug && save_cut_short(odn)) {
        // The save's replay was cut short, its journal left complete. Finished now, the receipt
        // stands and goes to the printer as any; else it is not printed, and its note stays, so
        // that the receipt goes once its journal is finished (at this station's next issue or
        // the next start) instead of standing unprinted.
        if (!stock::finish_left_journal() || !receipt_saved(odn)) return;
        stand_on_receipt(odn);
        wynik = true;
    }
    if (!wynik || alltrim(odn).empty() || alltrim(odn) == "0") {
        printing_done();
        return;
    }
    if (!debug)
        wynik = _druk_parag_full(odn, lZwrOpak);
    else
        wynik = !tk::decyzja(false, Value("Anulowac` paragon ?"));
    if (!wynik) {
        del_parag(odn, true);
        return;
    }
    printing_done();
    db::WorkArea* nag = db::areas().find("naglowek");
    const bool with_customer =
        (nag && !nag->eof() && val(db::field_text(*nag, "kontrahent")) != 0) ||
        (cKontr.is_char() && !alltrim(cKontr.str()).empty());
    if (with_customer && nag) {
        scope.declare("global_wart", Value(db::field_num(*nag, "wartosc")));
        scope.declare("global_podat", Value(db::field_num(*nag, "kw_podatku")));
        Value org(odn);
        documents::above::drukru(org, mv::value("_wtorny_pr"), mv::value("_osoba_pr"), Value(), Value(),
                      cKontr, Value(), Value(), Value());
    }
}

namespace {

void dfparag_plain() {
    dfparag_run(false);
}

const expr::Registrar reg_dfparag("_DFPARAG", [](expr::Args& a) {
    dfparag_run(a[0].as_log(false));
    return Value();
});
const expr::Registrar reg_druk_parag("_DRUK_PARAG", [](expr::Args& a) {
    return Value(_druk_parag_full(a[0].as_str(), a[1].as_log(false)));
});
const expr::Registrar reg_del_parag("DEL_PARAG", [](expr::Args& a) {
    return Value(del_parag(a[0].as_str(), a[1].as_log(true)));
});

}  // namespace

Seam<void()> _dfparag{&dfparag_plain};

}  // namespace fiscal
