// The parameters load file of a van-sales device: the next number of each of its document
// kinds, the branch's name, address, tax number, bank and phones and the device's switches, one
// "key=value" line each; written under a work name and renamed into place only when whole, after
// which the transfer to the device starts.
#include <algorithm>

#include "devices/vansales/vansales.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/nip.h"
#include "platform/suite/vansales_folders.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace devices::vansales {
namespace {

// Numbers go out with four digits: a last number of 9998 still gives "9999", while 9999 itself is
// refused, as the next would need a fifth digit.
constexpr double kLastNumber = 9999;

// The constant false lets a caller report and refuse in one statement. Where set_linwew ignores
// the result, the message is a mere warning and the line is still built.
bool say(const std::string& message) {
    tk::kom3(Value(message), 0, 0, 3);
    return false;
}

// Reads whichever ZAKLAD record is current, so set_wyslanie seeks the branch before the lines are
// built. A table that is not open reads as empty text, which the lines with a required value
// refuse.
std::string branch_text(const char* field) {
    db::WorkArea* z = db::areas().find("zaklad");
    return z ? alltrim(db::field_value(*z, field).as_str()) : std::string();
}

// SETSLO must be open and stand on the device being loaded; there is no fallback here as there is
// in branch_text.
std::string device_text(const char* field) {
    return alltrim(db::field_value(*db::areas().find("setslo"), field).as_str());
}

// A line in Mazovia; false after the message when it cannot be converted.
bool to_device(std::string& line, const std::string& text, const char* failure) {
    // The line is assigned after a successful conversion, so a failure leaves the caller's text as
    // it was.
    Value v(text);
    if (!changemaz(v, Value(false))) return say(failure);
    line = v.str();
    return true;
}

// The highest number (0 for none) held by a document of the kind read from the device that
// still waits to be posted or cancelled. Such a document is posted later under its own number,
// which the kind's counter does not hold yet: a device loaded meanwhile must not be given it
// again. False after the message when the device's header table cannot be opened.
bool waiting_number(const std::string& symbol, double& highest) {
    highest = 0;
    const auto walk = [&](db::WorkArea& w) {
        // The walk goes by record number and moves the pointer of a table that may be in use by
        // the caller; this guard is there to put order and record back.
        db::KeepArea keep(&w, db::KeepArea::kOrderRecord);
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            // The stored kind is compared at its full width of three characters, hence the padding
            // of the symbol.
            if (w.table().deleted() || db::field_text(w, "dokument") != padr(symbol, 3)) continue;
            const double status = db::field_num(w, "status");
            if (status != 3 && status != 4)  // neither posted nor cancelled
                highest = std::max(highest, val(db::field_text(w, "numer")));
        }
    };
    // A table someone up the call chain has already opened is used as it is and left open.
    if (db::WorkArea* open = db::areas().find("set_nagl")) {
        walk(*open);
        return true;
    }
    const std::string folder =
        fs::map_path(suite::set_katalog(static_cast<int>(val(device_text("magazyn")))));
    // A device folder without the table has no waiting documents: the result is true with highest
    // at 0, unlike a failed opening, which refuses the number.
    if (!suite::table_exists(folder, "SET_NAGL")) return true;
    const int caller = db::areas().current_area();
    if (!db::_open_local(folder, "SET_NAGL", "set_nagl", "E")) {
        tk::kom3(Value::array({Value("Nie otwarto bazy pos`redniej SET_NAGL.DBF"),
                               Value("sprawdz` czy ktos` jux` z niej nie korzysta !")}),
                 0, 0, 3);
        return false;
    }
    // Closes the table and selects the caller's area again on leaving the function, also when the
    // walk throws.
    struct CloseBack {
        int caller;
        ~CloseBack() {
            db::_close_local("set_nagl");
            db::areas().select_area(caller);
        }
    } back{caller};
    walk(*db::areas().find("set_nagl"));
    return true;
}

}  // namespace

// Gives the next number of the kind at a position as four digits. When it returns false cLinia is
// empty, and the load file is then given up.
bool dajnrdok(std::string& cLinia, int nRodzDok) {
    cLinia.clear();
    Value symbol;
    if (!set_dan_set(nRodzDok, symbol))
        return say("Bl`a`d odczytu symbolu dokumentu przypisanego do magazynu !");
    const std::string s = symbol.as_str();
    // An unassigned position is no error: the device still gets a number for it, "0001".
    if (alltrim(s).empty() || s == "???") {
        cLinia = strzero(1, 4);
        return true;
    }
    double waiting = 0;
    if (!waiting_number(s, waiting)) return false;
    db::WorkArea* d = db::areas().find("dokument");
    if (!d) return false;
    db::SavedAreas saved;
    saved.save("DOKUMENT", 1);
    if (!d->seek(Value(suite::branch_key() + s)))
        return say("Brak w bazie DOKUMENT dokumentu o symbolu:\"" + s + "\" !");
    // The larger of the counter and the waiting number counts as used: with nr_dow_os at 41 and a
    // waiting document 43 the device is given "0044", whereas the counter alone would give "0042"
    // and reach 43 again.
    const double last = std::max(db::field_value(*d, "nr_dow_os").as_num(), waiting);
    if (last >= kLastNumber)
        return say("Wykorzystano limit numeracji dla dokumentu: \"" + s + "\" !");
    cLinia = strzero(last + 1, 4);
    return true;
}

// Builds line iii of the file. False means the whole file must be given up; true with nothing but
// the line end means an optional value is absent, which leaves a blank line in its place.
bool set_linwew(std::string& cLinia, int iii) {
    cLinia.clear();
    const auto number = [&](const std::string& key, int position) {
        std::string n;
        if (!dajnrdok(n, position)) return false;
        cLinia = key + n;
        return true;
    };
    bool ok = true;
    // The case number is the line's place in the file, as set_wyslanie asks for 1, 2, 3 and so on.
    // Renumbering a case moves its line, and a new one also needs the line count there raised.
    switch (iii) {
        case 1:
            ok = number("Faktura=", 1);
            break;
        case 2:
            ok = number("Rachunek=", 2);
            break;
        case 3:
            ok = number("WZ=", 5);
            break;
        case 4:
            // set_ed_doki stores blanks at position 6, and likewise at 7 and 9 used further down.
            // A blank symbol makes dajnrdok answer "0001", so the line reads "KP=0001".
            ok = number("KP=", 6);
            break;
        case 15:
            ok = number("KW=", 7);
            break;
        case 16:
            ok = number("Fakt_Kor=", 3);
            break;
        case 17:
            ok = number("Rach_Kor=", 4);
            break;
        case 18:
            // This key carries its Polish letter as a ready byte, because the number lines do not
            // pass through to_device.
            ok = number("Raport_paragon\xA2w=", 8);
            break;
        case 19:
            ok = number("Opakowania_zwrotne=", 9);
            break;
        case 5: {
            std::string name = branch_text("nazwa");
            if (name.empty()) return say("Nie wprowadzono nazwy zakl`adu !");
            // Too long a name is cut to 40 characters after a warning and does not stop the load,
            // while an empty one does.
            if (name.size() > 40) {
                say("Nazwa zakl`adu przekracza 40 znako`w !");
                name = name.substr(0, 40);
            }
            ok = to_device(cLinia, "Nazwa1=" + name, "Bl`a`d w trakcie konwersji nazwy zakl`adu !");
            break;
        }
        case 6: {
            const std::string kod = branch_text("kod");
            if (kod.empty()) return say("Nie wprowadzono kodu pocztowego zakl`adu !");
            std::string place = branch_text("poczta");
            if (place.empty()) place = branch_text("miasto");
            if (place.empty()) return say("Nie wprowadzono poczty i miasta zakl`adu !");
            // The dash is taken out and put back by the picture, so "00950" and "00-950" both give
            // "00-950". The post office's name comes first, with the town as its substitute.
            ok =
                to_device(cLinia,
                          alltrim("Adres1=" + transform(Value(strtran(kod, "-", "")), "@R 99-999") +
                                  " " + place),
                          "Bl`a`d w trakcie konwersji kodu i miasta zakl`adu !");
            break;
        }
        case 7: {
            std::string street = branch_text("ulica");
            // The house number needs a street and the flat number a house number: street, 5 and 3
            // give "street 5/3". An empty street is accepted and leaves "Adres2=" without a value.
            if (!street.empty() && !branch_text("nr_d").empty()) {
                street += " " + branch_text("nr_d");
                if (!branch_text("nr_m").empty()) street += "/" + branch_text("nr_m");
            }
            ok = to_device(cLinia, "Adres2=" + street,
                           "Bl`a`d konwersji ulicy i nru domu lub nru mieszkania zakl`adu !");
            break;
        }
        case 8: {
            const std::string nip = alltrim(suite::daj_nip(branch_text("nip")));
            if (nip.empty()) return say("NIP zakl`adu jest pusty !");
            cLinia = "NIP=" + nip;
            break;
        }
        case 9:
            if (!branch_text("bank").empty())
                ok = to_device(cLinia, "Info1=" + branch_text("bank"),
                               "Bl`a`d w trakcie konwersji banku zakl`adu !");
            break;
        case 10:
            // The account goes out when a bank is given. A bank without an account brings a
            // warning and "Info2=" with no value, and the load goes on.
            if (!branch_text("bank").empty()) {
                if (branch_text("konto").empty()) say("Nie wprowadzono numeru konta zakladu !");
                ok = to_device(cLinia, "Info2=" + branch_text("konto"),
                               "Bl`a`d w trakcie konwersji konta zakl`adu !");
            }
            break;
        case 11: {
            const std::string tel = branch_text("tel"), fax = branch_text("fax");
            // With neither phone nor fax the line stays blank; the comma below is added when both
            // are there.
            if (tel.empty() && fax.empty()) break;
            std::string phones = tel.empty() ? "" : "Tel: " + tel;
            if (!tel.empty() && !fax.empty()) phones += ", ";
            if (!fax.empty()) phones += "Fax: " + fax;
            ok = to_device(cLinia, "Info3=" + phones,
                           "Bl`a`d w trakcie konwersji nueru telefonu i faxu !");
            break;
        }
        case 12:
            if (device_text("wersja").empty()) return say("Nie okres`lono wersji SETa !");
            cLinia = "SAB=" + device_text("wersja");
            break;
        case 13:
            cLinia = "Zerowanie=Nie";
            break;
        case 14:
            cLinia = std::string("Pusty=") +
                     (db::field_value(*db::areas().find("setslo"), "new_klient").as_log() ? "Tak"
                                                                                          : "Nie");
            break;
        case 20:
            cLinia =
                std::string("Data_W=") +
                (db::field_value(*db::areas().find("setslo"), "data_waz").as_log() ? "Tak" : "Nie");
            break;
        case 21: {
            Value description;
            set_dan_set(34, description);
            const std::string d = alltrim(description.as_str());
            const auto digit = [&](size_t i) { return i < d.size() && d[i] >= '0' && d[i] <= '9'; };
            if (d.empty()) break;
            // The first character must be a digit, and the second too if there is one: "5" and
            // "22%" give "Stawka5=5" and "Stawka5=22", while "8%" is turned away. That brings a
            // message and a blank line, not a refusal of the file.
            if (!digit(0) || (d.size() > 1 && !digit(1))) {
                tk::kom3(
                    Value::array({Value("Opis dodatkowej pia`tej stawki SETa nie jest liczba` !"),
                                  Value("Jej ux`ycie nie be`dzie mox`liwe w urza`dzeniu.")}),
                    0, 0, 3);
                break;
            }
            cLinia = "Stawka5=" + d.substr(0, 2);
            break;
        }
        case 22:
            if (!device_text("email").empty()) cLinia = "email=" + device_text("email");
            break;
        default:
            return false;
    }
    if (!ok) return false;
    // Added to empty lines as well, so the lines after an absent value keep their places.
    cLinia += "\r\n";
    return true;
}

// False means the run stopped before any line was written. Once the work file is open the result
// is true, whether or not the file was completed, so it does not tell the caller that a transfer
// took place.
bool set_wyslanie() {
    const std::string user = exchange_base_name(device_text("uzytkownik"));
    if (user.empty()) return say("Nie okres`lono nazwy identyfikuja`cej ux`ytkownika SETa !");
    const std::string folder = suite::set_katalog(static_cast<int>(val(device_text("magazyn"))));
    // The work file lies in the same folder as the final one, so taking the final name is a plain
    // rename.
    const std::string path = folder + "\\" + user + ".wew", work = folder + "\\" + user + ".we$";
    // The earlier file is moved aside before the new one is begun; the end of this function brings
    // it back if the new one fails.
    if (!set_aside_exchange_file(path,
                                 "Pro`ba zmiany rozszerzenia na \"*.!we\" nie powiodl`a sie`."))
        return false;
    db::SavedAreas saved;
    // The branch lines of set_linwew read the record found here.
    if (!saved.save("ZAKLAD", 1) || !db::areas().find("zaklad")->seek(Value(suite::branch_key())))
        return say("Brak zakl`adu !");
    const int h = fs::fcreate(work);
    if (h < 0) return say("Bl`a`d tworzenia pliku wymiany parametro`w SETa: \"" + path + "\" !");
    const int lines =
        db::field_value(*db::areas().find("setslo"), "sposob_kom").as_num() > 1 ? 22 : 21;
    bool whole = true;
    // Stops at the first line that is refused or not written in full; comparing the written length
    // with the line's size catches a full disk.
    for (int i = 1; i <= lines && whole; ++i) {
        std::string line;
        whole = set_linwew(line, i) && fs::fwrite(h, line, static_cast<long>(line.size())) ==
                                           static_cast<long>(line.size());
    }
    // On the disk before it takes its name (the rename forces the folder after it).
    if (!fs::fcommit(h)) whole = false;
    // Closed even after a failed line or commit, so the handle is not left open and the work file
    // can be erased.
    if (!fs::fclose(h)) whole = false;
    // Only a whole file takes the parameters file's name; otherwise the earlier one comes back.
    // The rename replaces in one step, so a failed one leaves the earlier file under its name.
    if (whole) whole = fs::long_replace(work, path);
    // After a successful rename the work name no longer exists, so this erases just the remains of
    // a failed run.
    if (fs::file(work)) fs::ferase(work);
    if (!whole) {
        const std::string backup = set_ftylda(path);
        // The backup is renamed back if nothing stands under the file's name, so a file still in
        // place is not touched.
        if (!fs::file(path) && fs::file(backup) && fs::frename(backup, path) != 0)
            say("Bl`a`d w trakcie odtwarzania starego pliku wymiany: \"" + path + "\" !");
        return true;
    }
    set_zaladunek();
    return true;
}

namespace {
const expr::Registrar reg_set_wyslanie("SET_WYSLANIE",
                                       [](expr::Args&) { return Value(set_wyslanie()); });
// The first argument is passed by reference and receives the line; after a refusal it is
// overwritten with an empty text. DAJNRDOK below works the same way.
const expr::Registrar reg_set_linwew("SET_LINWEW", [](expr::Args& a) {
    std::string line;
    const bool ok = set_linwew(line, static_cast<int>(a[1].as_num()));
    a[0] = Value(line);
    return Value(ok);
});
const expr::Registrar reg_dajnrdok("DAJNRDOK", [](expr::Args& a) {
    std::string line;
    const bool ok = dajnrdok(line, static_cast<int>(a[1].as_num()));
    a[0] = Value(line);
    return Value(ok);
});
}  // namespace

}  // namespace devices::vansales
