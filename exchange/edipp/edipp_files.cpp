// The EDI++ export's files: the export file ("*.epp" in edi_fcat) and the run log
// ("ERR_EDI.TXT" beside it), each written line by line under a temporary name and renamed when
// closed whole; the settings screen of the export.
#include "exchange/edipp/edipp_files.h"

#include <unistd.h>

#include <cstdio>
#include <span>

#include "exchange/settings_form.h"
#include "documents/settings_loaders.h"
#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/suite/folders.h"
#include "platform/suite/settings.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace exchange {

namespace {

// The 18 letters of Windows-1250 in the order of DAJ_POL.
const char kWin1250[] = "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF";

// Other names are appended straight to this value, as in kat + "ERR_EDI.TXT", so the setting must
// carry its closing separator.
std::string folder() {
    return memvar::text("edi_fcat");
}

}  // namespace

// Only the default folder may be created here. The setting is compared trimmed and in upper case,
// so "edi\" counts as the default while "EDI" without the backslash does not. The folder is tested
// again after it is made, and that second test decides the result.
bool edi_folder_ready() {
    const std::string kat = fs::map_path(folder());
    if (fs::sprawdz_kat(kat)) return true;
    if (upper_ascii(alltrim(folder())) != "EDI\\") return false;
    return fs::makedir(kat) && fs::sprawdz_kat(kat);
}

// ---- Files of a run --------------------------------------------------------------------------

bool RunFile::create(const std::string& final_path) {
    // A RunFile used again first drops the file it still holds, so neither its handle nor its
    // temporary file is left behind.
    discard();
    path = final_path;
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0: the folder part is then
    // empty and the whole path is the name. For "/a/EX.epp" and process 321 the temporary name is
    // "/a/.EX.epp.zel321", in the same folder as the final one, so that taking the name is a plain
    // rename.
    const size_t slash = path.find_last_of('/');
    temp = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".zel" +
           std::to_string(::getpid());
    handle = fs::fcreate(temp);
    return handle >= 0;
}

bool RunFile::write(std::string_view text) {
    // A closed file and a short write both give false, so callers need no separate test that the
    // file is open.
    return handle >= 0 && fs::fwrite(handle, text) == static_cast<long>(text.size());
}

bool RunFile::commit() {
    if (handle < 0) return false;
    // On the disk before it takes its name, and its name with its folder before the run tells
    // the file made: a loss of power leaves the earlier file or this one, whole.
    const bool forced = fs::fcommit(handle);
    // The file is closed even when forcing it to disk failed, and the handle is cleared at once,
    // so the destructor's discard does not close it a second time.
    const bool closed = fs::fclose(handle);
    handle = -1;
    // The final name is replaced in one step (FRENAME keeps an existing target).
    if (!forced || !closed || !fs::long_replace(temp, path)) {
        fs::ferase(temp);
        return false;
    }
    return true;
}

// Does nothing without an open handle. After commit the handle is -1, so neither a later discard
// nor the destructor can remove the finished file.
void RunFile::discard() {
    if (handle < 0) return;
    fs::fclose(handle);
    handle = -1;
    fs::ferase(temp);
}

void edi_message(std::initializer_list<std::string> lines) {
    Array a{Value("Eksport danych do pliku w formacie EDI++"), Value("")};
    for (const std::string& l : lines) a.push_back(Value(l));
    tk::kom3(Value::array(std::move(a)), 0, 0, 3);
}

// ---- Lines -----------------------------------------------------------------------------------

std::string edi_konwert(const std::string& text) {
    // The letters are exchanged by position, so both strings must list the same letters in the
    // same order. Only edi_stpol 2 selects Windows-1250; any other value, or a missing setting,
    // gives Latin 2.
    const std::string from = text::daj_pol(static_cast<int>(memvar::num("p_pol", 2)));
    const std::string to =
        memvar::num("edi_stpol", 1) == 2 ? std::string(kWin1250, 18) : text::daj_pol(text::kLatin2);
    return text::_rt(text, from, to);
}

bool zap_linia(RunFile& we, const std::string& linia, Value& linia_blad) {
    // The line end is added after the conversion. linia_blad is set only on failure, so a caller
    // can preload it with its success text and log whatever it holds afterwards.
    if (we.write(edi_konwert(linia) + "\r\n")) return true;
    linia_blad = Value("Bl`a`d zapisu linii do pliku!");
    return false;
}

bool err_write(RunFile& errwe, const std::string& miejsce, const Value& opis) {
    // The description is brought to a list of lines first. A value that is neither text nor array
    // becomes one empty line, and an array element that is not text is written as an empty line
    // too.
    Array lines;
    if (opis.is_char())
        lines.push_back(opis);
    else if (opis.is_array())
        lines = opis.arr();
    else
        lines.push_back(Value(""));
    // The place gets no line end of its own, so the first description line follows it on the same
    // line, three blanks on.
    bool ok = errwe.write(alltrim(miejsce));
    for (size_t i = 0; ok && i < lines.size(); ++i)
        ok = errwe.write("   " + (lines[i].is_char() ? lines[i].str() : std::string()) + "\r\n");
    if (!ok) edi_message({"Bl`a`d w trakcie zapisu do pliku z opisem bl`e`du!"});
    return ok;
}

std::string obetnij_naz(const std::string& nazwa, int lennaz, const Value& del) {
    std::string c = nazwa;
    if (del.is_array())
        for (const Value& d : del.arr())
            if (d.is_char() && !d.str().empty()) c = strtran(c, d.str(), " ");
    // padr both cuts and pads. With width 12, "Hurtownia Papieru" becomes "Hurtownia Pa" and, cut
    // at the last blank, "Hurtownia". A short name such as "ABC" is padded, so its last blank is
    // in the padding and the name stays whole. One long word without a blank is cut at the width.
    c = padr(c, lennaz);
    const size_t p = c.find_last_of(' ');
    if (p != std::string::npos) c = c.substr(0, p);
    return alltrim(c);
}

// ---- The start and the end of a run ----------------------------------------------------------

bool daj_plik(std::string& edi_plik) {
    const Value colour = term::k_set_zestaw(Value(38));
    // "EX" and the eight digits of the date fill the ten positions exactly: 2 January 2025 gives
    // "EX20250102".
    Value name(padr("EX" + dtos(today()), 10));
    bool result = false;
    for (;;) {
        // The window belongs to one pass of the loop. When the operator presses Esc but declines
        // to leave, continue closes it and the next pass draws it again, with the name typed so
        // far still in the field.
        tk::WindowGuard win(
            tk::_rozwin(-2, 10, 21, 13, 59, "Eksport w formacie EDI++ ", Value(38)));
        term::devpos(12, 23);
        term::devout("Nazwa pliku eksportu:");
        term::devpos(12, 55);
        term::devout(".EPP");
        const Value check = term::make_block(
            [&name](std::span<Value>) { return Value(fs::sprawdz_naz(alltrim(name.str()))); });
        // The field is edited, whatever display pass the caller's screen is in.
        const bool pass = tk::pikedycja(false);
        // Ten positions right after the caption: the proposed name shows whole before ".EPP".
        tk::read_par(12, 45, name, Value(), check);
        tk::pikedycja(pass);
        if (term::lastkey() == term::K_ESC) {
            if (tk::decyzja(true, Value("Chcesz wyjs`c` bez nadania nazwy plikowi?"))) {
                edi_plik.clear();
                result = false;
                break;
            }
            continue;
        }
        // Blanks inside the name go too, not only those at its ends. A name of blanks alone gives
        // false although edi_plik is then ".epp", so a caller must go by the result.
        edi_plik = strtran(name.str(), " ", "") + ".epp";
        result = !strtran(name.str(), " ", "").empty();
        break;
    }
    term::k_set_zestaw(colour);
    return result;
}

bool zrob_pliki(RunFile& we, RunFile& errwe, std::string& edi_plik, Value& data_od,
                Value& data_do) {
    const std::string kat = folder();
    if (!edi_folder_ready()) {
        edi_message({"Niepoprawny katalog do zapisu pliko`w"});
        return false;
    }
    // The default here is 0, so a missing setting is refused before any file is made, whereas
    // edi_konwert would fall back to 1.
    const double st = memvar::num("edi_stpol", 0);
    if (st < 1 || st > 2) {
        edi_message({"Bl`a`d w okres`leniu standardu polskich liter."});
        return false;
    }
    if (!daj_plik(edi_plik)) {
        edi_message({"Nie utworzona nazwa pliku."});
        return false;
    }
    // The log is made before the export file. From here on each failing step must discard what the
    // steps before it opened.
    const std::string log = kat + "ERR_EDI.TXT";
    if (!errwe.create(fs::map_path(log))) {
        edi_message({"Bl`a`d w trakcie tworzenia pliku z opisem bl`e`do`w:", log});
        return false;
    }
    if (!we.create(fs::map_path(kat + edi_plik))) {
        edi_message({"Bl`a`d w trakcie tworzenia pliku: ", kat + edi_plik});
        errwe.discard();
        return false;
    }
    const std::string head = "Data: " + dtoc(today()) + ", godzina: " + time_hhmmss() + "\r\n\r\n" +
                             text::_p("Eksport danych do pliku w formacie EDI++") + "\r\n\r\n";
    if (!errwe.write(head)) {
        edi_message({"Bl`a`d zapisu do pliku z opisem bl`e`do`w:", log});
        we.discard();
        errwe.discard();
        return false;
    }
    // Dates the caller passes are kept as the proposal; only a value that is not a date is
    // replaced, by the span from the first of this month to today.
    if (!data_od.is_date()) data_od = Value(bom(today()));
    if (!data_do.is_date()) data_do = Value(today());
    if (!stock::daj_od_do(data_od, data_do)) {
        we.discard();
        errwe.discard();
        return false;
    }
    return true;
}

bool zamk_pliki(RunFile& we, RunFile& errwe, const std::string& edi_plik,
                const std::function<bool(RunFile&, RunFile&)>& closing,
                const std::vector<std::string>& notes) {
    if (we.open()) {
        if (closing) closing(we, errwe);
        if (!we.commit()) edi_message({"Bl`a`d w trakcie tworzenia pliku: ", we.path});
    }
    if (errwe.open()) {
        const std::string log = errwe.path;
        // The log must be committed before the viewer opens it, because until then it exists only
        // under its temporary name.
        errwe.commit();
        const std::string nazwa = alltrim(edi_plik);
        Array lines = {Value("Eksport danych do pliku " + nazwa + " w formacie EDI++"),
                       Value("zostal` zakon`czony.")};
        for (const std::string& n : notes) lines.push_back(Value(n));
        if (tk::decyzja(true, Value("Chcesz obejrzec` plik z opisem przebiegu eksportu?"), 0, 0,
                        Value::array(std::move(lines)))) {
            tk::mk_viewer(log);
            if (tk::decyzja(true, Value("Chcesz usuna`c` plik z opisem przebiegu eksportu?"), 0, 0,
                            Value::array({Value("Eksport danych do pliku " + nazwa +
                                                " - w formacie EDI++")})))
                fs::ferase(log);
        }
    }
    return true;
}

bool usun_pliki(RunFile& we, RunFile& errwe) {
    // Discarding a file that was never opened, or is already closed, does nothing, so this may
    // follow a start that failed at any step.
    we.discard();
    errwe.discard();
    return true;
}

// ---- Settings --------------------------------------------------------------------------------

bool edi_par() {
    edi_ini();
    // The texts are padded to the width of their fields for editing and trimmed again before they
    // are stored.
    Value st(memvar::num("edi_stpol", 1)), kat(padr(memvar::text("edi_fcat"), 64)),
        kodid(padr(alltrim(memvar::text("edi_kodid")), 20)),
        magkod(padr(alltrim(memvar::text("edi_magkod")), 20)),
        magnaz(padr(alltrim(memvar::text("edi_magnaz")), 40)),
        magopi(padr(alltrim(memvar::text("edi_magopi")), 255)), nrfoz(memvar::log("edi_nrfozdok"));
    // The form's fields point at the local values above, which therefore have to live until the
    // form returns.
    std::vector<SettingsField> fields = {
        {"Standard polskich znako`w: ", &st,
         Value::array({Value(" Latin 2 "), Value(" CP 1250 ")})},
        {"Nazwa katalogu docelowego: ", &kat, Value(), Value("@S28"), true},
        {"Kod identyfikacyjny nadawcy pliku: ", &kodid, Value(), Value("@S20")},
        {"Kod magazynu: ", &magkod, Value()},
        {"Nazwa mag.: ", &magnaz, Value()},
        {"Opis mag.: ", &magopi, Value(), Value("@S45")},
        {"Numer dokumentu obcego: ", &nrfoz,
         Value::array({Value(" Z symbolem dokumentu  "), Value(" Bez symbolu dokumentu ")})},
    };
    if (edit_settings_form(14, "Parametry generowania pliko`w w formacie EDI++", fields, 6)) {
        // The variables change only when the form is accepted, and before save_memvars, which
        // writes them out by the mask "edi_*".
        memvar::assign("edi_stpol", Value(st.num()));
        memvar::assign("edi_fcat", Value(folder_saved(kat)));
        memvar::assign("edi_kodid", Value(alltrim(kodid.str())));
        memvar::assign("edi_magkod", Value(alltrim(magkod.str())));
        memvar::assign("edi_magnaz", Value(alltrim(magnaz.str())));
        memvar::assign("edi_magopi", Value(alltrim(magopi.str())));
        memvar::assign("edi_nrfozdok", Value(nrfoz.as_log(true)));
        const std::string file = settings_file("\\EDI");
        suite::ensure_folder_of(file);
        if (!save_memvars(fs::map_path(file), "edi_*"))
            edi_message({"Nie zapisano ustawien`", file});
    }
    edi_release();
    return true;
}

namespace {
const expr::Registrar reg_edi_par("EDI_PAR", [](expr::Args&) { return Value(edi_par()); });
}  // namespace

}  // namespace exchange
