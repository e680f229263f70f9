// The outgoing queue object (TKSF_EXP): the month, its folders, the tables and the queue lock;
// the intake of the month's export folder into KSEF_EXP; and the hand-off of marked rows to the
// outside sender in "<process>e.ini" of the month folder, with its run report and month log.
//
// Folders of a month (enterprise data folder E, branch b):
//   E/KSEF_XML/_b/YYYY/MM/          run reports, export log, hand-off INI file
//   E/KSEF_XML/_b/YYYY/MM/Eksport   files waiting to be taken into the queue
//   E/KSEF_XML/_b/YYYY/MM/EOdczyt   copies taken into the queue; the sender reads them here
// The e-invoice writer saves into E/KSEF_XML/Eksport; entering the queue for a month first moves
// the files of that branch and month from there into the month's export folder.
//
// Per file the intake takes the semaphore of the document header, then that of the queue row,
// and gives both back before the next file, on every path.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "platform/core/calendar.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/ini.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/folders.h"
#include "platform/suite/nip.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"
#include "platform/xml/xml.h"
#include "tax/ksef_exp/ksef_exp.h"
#include "tax/ksef_shared.h"

using namespace platform;
using namespace tax::ksef_files;

namespace tax::ksef_exp {

namespace {

constexpr const char* kTables = "KONTRAHE | PRZEDS | KSEF_EXP | NAGLOWEK";
constexpr const char* kModes = "SSSS";
const std::string kLine80(80, '-');

std::string pm(const std::string& t) {
    return text::_p(t);
}

// Whether the path holds the export folder's name "Eksport", in whatever letters the disk
// spells the folder (the month's folder is found whatever its letter case).
bool names_export_folder(const std::string& path) {
    return lower_ascii(path).rfind("eksport") != std::string::npos;
}

db::WorkArea& area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError("KSF_EXP", std::string("nie otwarta baza ") + alias);
    return *w;
}

}  // namespace

// ---- the object -----------------------------------------------------------------------------

TKSF_EXP::TKSF_EXP() {
    aSrodowisko = Value();
    Value saved;
    if (db::areas().current()) db::zap_obszar(saved, db::areas().current()->alias(), 0);
    aSrodowisko = saved;
    Value month;
    if (!suite::wyb_okresu(0, 0, month, true)) return;
    open_month(rok_of(month), miesiac_of(month));
}

TKSF_EXP::TKSF_EXP(int year, int month) {
    Value saved;
    if (db::areas().current()) db::zap_obszar(saved, db::areas().current()->alias(), 0);
    aSrodowisko = saved;
    open_month(year, month);
}

TKSF_EXP::~TKSF_EXP() {
    try {
        Destroy();
    } catch (...) {
        // A destructor gives back what it can; the failure was shown where it arose.
    }
}

std::string TKSF_EXP::folder_miesiaca() const {
    return month_folder(_rok, mies);
}

void TKSF_EXP::open_month(int year, int month) {
    if (year <= 0 || month < 1 || month > 12) return;
    _rok = year;
    mies = month;
    const std::string f = folder_miesiaca();
    sciezkaExp = find_or_join(f, "Eksport");
    sciezkaOdcz = find_or_join(f, "EOdczyt");
    const int current = db::areas().current_area();
    BazyOtwarte = db::_open_set(kTables, kModes);
    if (!BazyOtwarte) {
        tk::kom3(Value::array({Value("Nie otwarto baz kolejki e-faktur:"),
                               Value(tk::table_failure_text(db::last_table_error()))}),
                 0, 0, 5);
        db::areas().select_area(current);
        return;
    }
    {
        db::AreaGuard g(area("ksef_exp").number());
        KsefZablokowany = db::_file_lock();
    }
    db::areas().select_area(current);
}

bool TKSF_EXP::Destroy() {
    if (destroyed_) return true;
    destroyed_ = true;
    if (BazyOtwarte) {
        if (KsefZablokowany) {
            db::AreaGuard g(area("ksef_exp").number());
            db::_db_unlock(0);
            KsefZablokowany = false;
        }
        db::_close_set(kTables);
        BazyOtwarte = false;
    }
    if (!aSrodowisko.is_nil()) db::odtw_obszar(aSrodowisko);
    return true;
}

bool TKSF_EXP::SaDoki() {
    db::WorkArea& q = area("ksef_exp");
    db::KeepArea keep(&q, db::KeepArea::kOrderRecord);
    q.set_order(1);
    q.go_top();
    return !q.eof();
}

bool TKSF_EXP::DajDok1() {
    if (!BazyOtwarte) return false;
    Rozdziel();
    if (!zle_nazwy_.empty()) {
        Array lines{Value(pm("Pliki o nazwie innej niz` nadaje program pozostawiono")),
                    Value(pm("w katalogu KSEF_XML\\Eksport:"))};
        for (size_t i = 0; i < zle_nazwy_.size() && i < 8; ++i)
            lines.push_back(Value(zle_nazwy_[i]));
        tk::kom3(Value::array(std::move(lines)), 0, 0, 0);
    }
    // Every write of the intake and the hand-off needs the queue's lock of the visit: while
    // another station holds the queue, nothing is taken in or handed over here.
    if (!KsefZablokowany) {
        tk::kom3(
            Value::array({Value(pm("Kolejka e-faktur do KSeF jest otwarta na innym stanowisku.")),
                          Value(pm("Spro`buj ponownie po jej zamknie`ciu."))}),
            0, 0, 5);
        return false;
    }
    if (SaDoki() || fs::isdir(sciezkaExp)) {
        if (!Odcz_XMLe()) return false;
        if (SaDoki())
            PokazDoki();
        else
            tk::kom3(Value(pm("Brak dokumento`w do przesl`ania do KSeF.")), 0, 0, 0);
        return true;
    }
    const int cols = term::maxcol() + 1;
    std::string shown = fs::shown_path(sciezkaExp);
    if (static_cast<int>(shown.size()) > cols - 10)
        shown = "..." + shown.substr(shown.size() - static_cast<size_t>(cols - 13));
    tk::kom3(Value::array({Value("Brak katalogu:"), Value(shown)}), 0, 0, 0);
    return false;
}

// ---- moving the writer's files into the month -------------------------------------------------

int TKSF_EXP::Rozdziel() {
    const std::string from = find_or_join(enterprise_ksef_folder(), "Eksport");
    if (!fs::isdir(from)) return 0;
    char ym[8];
    std::snprintf(ym, sizeof ym, "%04d%02d", _rok, mies);
    int moved = 0;
    zle_nazwy_.clear();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(from, ec)) {
        if (!e.is_regular_file(ec)) continue;
        const std::string name = e.path().filename().string();
        if (name.size() < 5 || lower_ascii(name.substr(name.size() - 4)) != ".xml") continue;
        // identifier_branch_YYYYMMDD_reference_number.xml
        std::vector<std::string> parts = split(name, '_');
        if (parts.size() < 5) {
            zle_nazwy_.push_back(name);
            continue;
        }
        if (parts[1] != alltrim(suite::zaklad()) || parts[2].substr(0, 6) != ym) continue;
        if (!fs::isdir(sciezkaExp) && !fs::makedir(sciezkaExp)) break;
        const std::string target = fs::join(sciezkaExp, name);
        if (fs::copyfile(e.path().string(), target) == 0 && fs::e_filedelete(e.path().string()))
            ++moved;
    }
    return moved;
}

// ---- intake ---------------------------------------------------------------------------------

std::string TKSF_EXP::OdnZPliku(const std::string& cNazwa, Opis& aOpis) {
    aOpis = {"", ""};
    std::string rest = cNazwa;
    for (int i = 0; i < 3; ++i) {
        const size_t p = rest.find('_');
        if (p == std::string::npos) {
            aOpis = {"Plik: " + cNazwa, "Niepoprawny format pliku"};
            return "";
        }
        rest = rest.substr(p + 1);
    }
    const size_t p = rest.find('_');
    if (p == std::string::npos) {
        aOpis = {"Plik: " + cNazwa, "Niepoprawny format pliku"};
        return "";
    }
    return padl(rest.substr(0, p), 6);
}

bool TKSF_EXP::XML2Baza(const std::string& cPlik, Opis& aOpis) {
    const std::string ref = OdnZPliku(cPlik, aOpis);
    if (ref.empty()) return false;
    if (!KsefZablokowany) {
        aOpis = {"Plik: " + cPlik,
                 pm("Kolejka e-faktur do KSeF jest otwarta na innym stanowisku.")};
        return false;
    }

    // The five values of the file.
    std::string nip1, nip2, p1, p2, p15_text;
    double p15 = 0;
    bool read_ok = false;
    std::string reason;
    if (auto doc = read_fa3_file(fs::join(sciezkaExp, cPlik), reason)) {
        const xml::Node f = doc->root();
        if (f && f.name() == "Faktura") {
            const auto a = f.child_text("Podmiot1/DaneIdentyfikacyjne/NIP");
            const auto b = a ? f.child_text("Podmiot2/DaneIdentyfikacyjne/NIP") : std::nullopt;
            const auto c = b ? f.child_text("Fa/P_1") : std::nullopt;
            const auto d = c ? f.child_text("Fa/P_2") : std::nullopt;
            const auto e = d ? f.child_text("Fa/P_15") : std::nullopt;
            if (e) {
                nip1 = *a;
                nip2 = *b;
                p1 = *c;
                p2 = *d;
                p15_text = alltrim(*e);
                p15 = val(p15_text);
                read_ok = true;
            }
        }
    }
    if (!read_ok) {
        aOpis = {"Plik: " + cPlik, pm("Opis: Bl`a`d odczytu danych z pliku" +
                                      (reason.empty() ? std::string(".") : ": " + reason))};
        return false;
    }
    std::string p1_digits;
    for (char ch : p1)
        if (ch != '-') p1_digits += ch;
    const Date data_wyst = platform::stod(p1_digits);
    aOpis[0] = "Dok.: " + p2 + " " + dtoc(data_wyst) + " (plik " + cPlik + ")";

    Value saved;
    db::zap_obszar(saved, "PRZEDS", 1);
    db::zap_obszar(saved, "KONTRAHE", 8);
    db::zap_obszar(saved, "NAGLOWEK", 3);
    db::zap_obszar(saved, "KSEF_EXP", 1);
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};

    const std::string przeds = suite::przeds();
    const std::string zaklad = suite::zaklad();
    db::WorkArea& pr = area("przeds");
    if (!pr.seek(Value(przeds))) {
        aOpis[1] = pm("Brak w bazie przedsie`biorstwa nr " + alltrim(przeds));
        return false;
    }
    // The file gives the enterprise's NIP as its ten digits alone: a NIP kept with its country
    // prefix ("PL 526-..."), in either case, is the same NIP.
    const std::string own = bare_nip(db::field_text(pr, "nip"));
    std::string kier;
    if (nip1 == own)
        kier = "s";
    else if (nip2 == own)
        kier = "z";
    else {
        aOpis[1] = "Brak NIPu " + nip1 + " lub " + nip2 +
                   pm(" w przedsie`biorstwie nr " + alltrim(przeds));
        return false;
    }
    const std::string other = kier == "s" ? nip2 : nip1;
    db::WorkArea& k = area("kontrahe");
    if (!k.seek(Value(text::_pl(przeds + suite::ok_nip(suite::daj_nip(other)))))) {
        aOpis[1] = pm("Brak w bazie kontrahenta o NIPie " + other);
        return false;
    }
    std::string kontrahent = db::field_text(k, "kontrahent");
    db::WorkArea& n = area("naglowek");
    if (!n.seek(Value(przeds + zaklad + ref))) {
        aOpis[1] = pm("Brak dokumentu o odnos`niku " + alltrim(ref));
        return false;
    }
    // Several customers may share one NIP (one firm's delivery points): the other party is the
    // document's own customer when it has that NIP, not merely the first the NIP finds.
    if (const std::string own_knt = db::field_text(n, "kontrahent"); own_knt != kontrahent) {
        k.set_order(1);
        if (k.seek(Value(przeds + own_knt)) && text::_pl(suite::ok_nip(db::field_text(k, "nip"))) ==
                                                   text::_pl(suite::ok_nip(suite::daj_nip(other))))
            kontrahent = own_knt;
    }
    RecordSemaphore header(n);
    if (!header.taken()) {
        aOpis[1] = "Nieudana boloada semaforowa dokumentu w bazie NAGLOWEK";
        return false;
    }
    // The file is queued only as the e-invoice of its document: number, date, total and buyer
    // as the document has them (a file changed or of another document is named and left).
    const std::string kind = db::field_text(n, "dokument");
    const std::string number = alltrim(db::field_text(n, "nr_dowodu"));
    const std::string waluta = alltrim(db::field_text(n, "waluta"));
    const double total = waluta.empty() || waluta == "PLN" || waluta == "PLZ"
                             ? db::field_num(n, "wartosc") + db::field_num(n, "kw_podatku")
                             : db::field_num(n, "wal_wart") + db::field_num(n, "wal_vat");
    std::string differs;
    // P_2 gives the document's number as it stands on the document ("FV 3/12/2026"); a file
    // written before gives the kind code, a blank and that number ("Fa FV 3/12/2026").
    if (alltrim(p2) != number && alltrim(p2) != alltrim(kind) + " " + number)
        differs = "numer " + p2;
    else if (data_wyst != db::field_value(n, "data_dok").date())
        differs = "data " + p1;
    else if (e_round(p15, 2) != e_round(total, 2) || p15_text.size() > 15)
        differs = "kwota " + p15_text;
    else if (alltrim(db::field_text(n, "kontrahent")) != alltrim(kontrahent))
        differs = "kontrahent o NIPie " + other;
    if (!differs.empty()) {
        aOpis[1] = pm("Plik nie zgadza sie` z dokumentem o odnos`niku " + alltrim(ref) + ": " +
                      differs + ".");
        return false;
    }
    db::WorkArea& q = area("ksef_exp");
    bool appended = false;
    if (!q.seek(Value(zaklad + ref))) {
        // The row is appended only once the file is safely in the read folder (below), so a
        // failing file leaves no blank row behind.
        appended = true;
    } else if (const std::string nr = alltrim(db::field_text(q, "nr_ksef")); !nr.empty()) {
        // The copy of a sent document is the invoice the system holds (its printout's QR code
        // is made of it): a file written again never replaces it.
        aOpis[1] = pm("Dokument zostal` juz` przesl`any do KSeF (nr " + nr +
                      "); plik nie zostal` przyje`ty.");
        return false;
    }
    if (!fs::isdir(sciezkaOdcz)) fs::makedir(sciezkaOdcz);
    if (!fs::isdir(sciezkaOdcz)) {
        aOpis[1] = pm("Bl`a`d tworzenia katalogu ...\\EOdczyt");
        return false;
    }
    if (fs::copyfile(fs::join(sciezkaExp, cPlik), fs::join(sciezkaOdcz, cPlik)) != 0) {
        aOpis[1] = pm("Bl`a`d kopiowania pliku do katalogu ...\\EOdczyt");
        return false;
    }
    {
        db::AreaGuard g(q.number());
        if (appended) {
            if (!q.append_blank(false)) {
                aOpis[1] = "Nieudana boloada semaforowa dokumentu w bazie KSEF_EXP";
                return false;
            }
            db::put_field(q, "zaklad", Value(zaklad));
        }
        RecordSemaphore row(q);
        if (!row.taken()) {
            aOpis[1] = "Nieudana boloada semaforowa dokumentu w bazie KSEF_EXP";
            return false;
        }
        db::put_field(q, "oper_kier", Value(kier));
        db::put_field(q, "dokument", Value(kind));
        db::put_field(q, "data_wyst", Value(data_wyst));
        db::put_field(q, "nr_dowodu", Value(number));
        db::put_field(q, "wartosc", Value(p15, 15, 2));
        db::put_field(q, "kontrahent", Value(kontrahent));
        db::put_field(q, "plik", Value(cPlik));
        db::put_field(q, "odnosnik", Value(ref));
        q.table().flush_record();
    }
    fs::e_filedelete(fs::join(sciezkaExp, cPlik));
    aOpis[1] = "Skopiowany.";
    return true;
}

bool TKSF_EXP::Odcz_XMLe() {
    std::vector<std::string> rap = {pm("Raport z zapisywania pliko`w XML do bazy KSEF_EXP"),
                                    "",
                                    "P: " + memvar::text("p_nazwa_p"),
                                    "Z: " + memvar::text("p_nazwa_z"),
                                    "",
                                    "Operator: " + alltrim(memvar::text("pikoperator")),
                                    "Data: " + dtoc(today()) + ", godzina: " + time_hhmmss(),
                                    "",
                                    "Dokumenty (dokument lub plik)/opis:",
                                    kLine80};
    const std::vector<std::string> files = xml_files(sciezkaExp);
    if (files.empty()) {
        tk::kom3(Value(pm("Brak nowych pliko`w XML w katalogu eksportu.")), 0, 0, 0);
        return true;
    }
    bool result = false;
    int saved_count = 0;
    {
        tk::WindowGuard note(tk::kom4(Value(pm("kopiowanie dokumento`w do bazy KSEF_EXP..."))));
        tk::WindowGuard bar(tk::initprogres());
        int choice = 2;  // 1 Przerwij, 2 Kontynuuj, 3 Nie pytaj wiecej
        const int n = static_cast<int>(files.size());
        for (int i = 0; i < n; ++i) {
            tk::goprogres(i + 1, n);
            Opis opis;
            result = XML2Baza(files[static_cast<size_t>(i)], opis);
            if (!result && choice != 3) {
                choice = tk::_alert(
                    Value(pm("Wybierz sposo`b dzial`ania.")),
                    Value::array(
                        {Value("Przerwij"), Value("Kontynuuj"), Value(pm("Nie pytaj wie`cej"))}),
                    choice, {},
                    Value::array({Value(pm("W trakcie dzial`ania programu wysta`pil` bl`a`d:")),
                                  Value(opis[0]), Value(opis[1])}));
                if (choice == 0) choice = 2;
            }
            if (!result && choice == 1) {
                rap.insert(rap.end(),
                           {opis[0], opis[1], kLine80, "", "*** Przerwano przetwarzanie ***", ""});
                result = false;
                break;
            }
            if (result) ++saved_count;
            rap.insert(rap.end(), {opis[0], opis[1], kLine80});
            // A file refused is named in the report; the others are still taken, and the
            // queue opens on them.
            result = true;
        }
        const std::string l1 = pm("Liczba pliko`w do zapisania w bazie: ") + str(n, 4);
        const std::string l2 = pm("Liczba dokumento`w zapisanych:       ") + str(saved_count, 4);
        rap.insert(rap.end(), {"", l1, l2, "", tk::txt_reklama()});
    }
    const std::string l1 = rap[rap.size() - 4], l2 = rap[rap.size() - 3];
    if (!names_export_folder(sciezkaExp)) {
        tk::kom3(
            Value::array({Value(pm("Raport z przebiegu kopiowania pliko`w XML do bazy")),
                          Value(pm("nie zostal` skopiowany do pliku.")),
                          Value(pm("Nie be`dzie mox`na zweryfikowac` przebiegu tworzenia")),
                          Value(pm("bazy z dokumentami przygotowanymi do eksportu do KSeF."))}),
            0, 0, 0);
        return result;
    }
    const std::string report = folder_miesiaca() + "KopXML2Baza.rap";
    fs::array2file(report, rap);
    if (tk::decyzja(false, Value(pm("Chcesz obejrzec` raport z zapisywania pliko`w XML?")), 0, 0,
                    Value::array({Value(l1), Value(l2)})))
        tk::mk_viewer(report);
    return result;
}

// ---- hand-off -------------------------------------------------------------------------------

bool TKSF_EXP::DokSeF(const std::vector<uint32_t>& czy_oznacz) {
    std::vector<std::string> rap = {
        pm("Raport z eksportu pliko`w XML do bazy KSEF_EXP"),
        "",
        "P: " + memvar::text("p_nazwa_p"),
        "Z: " + memvar::text("p_nazwa_z"),
        "",
        "Operator: " + alltrim(memvar::text("pikoperator")),
        "Data eksportu: " + dtoc(today()) + ", godzina: " + time_hhmmss(),
        "",
        "Plik/opis:",
        kLine80};
    if (!names_export_folder(sciezkaExp)) {
        tk::kom3(Value::array({Value(pm("Niepoprawna s`ciex`ka do katalogu eksportu do KSeF.")),
                               Value(pm("Brak klauzuli \"Eksport\" w s`ciex`ce pierwotnej."))}),
                 0, 0, 0);
        return false;
    }
    const std::string month = folder_miesiaca();
    std::string ini;
    int ile_ok = 0;
    bool result = false;
    {
        // Every header semaphore the hand-off takes is given back at the end, whatever happens.
        struct Release {
            ~Release() {
                if (db::WorkArea* n = db::areas().find("naglowek")) {
                    db::AreaGuard g(n->number());
                    db::semaf_f(true);
                }
            }
        } release;
        result = XML2Ini(czy_oznacz, ini, rap, ile_ok);
    }
    const int marked = static_cast<int>(czy_oznacz.size());
    rap.insert(rap.end(), {"", "Zakonczenie eksportu: " + dtoc(today()) + " " + time_hhmmss(), "",
                           pm("Liczba pliko`w zazaznaczonych do eksportu:     ") + str(marked, 4),
                           pm("Liczba pliko`w (dokumento`w) wyeksportowanych:  ") + str(ile_ok, 4),
                           "", tk::txt_reklama()});
    char day[16];
    const Date t = today();
    std::snprintf(day, sizeof day, "%s", dtos(t).c_str());
    const std::string rap_name = std::string("Eksport_") + day + ".rap";
    fs::array2file(rap_name, rap);
    fs::array2file(month + rap_name, rap);

    const std::string log = month + "Eksport_" + dtos(t).substr(0, 6) + ".log";
    std::vector<std::string> lines;
    if (!fs::file(log)) {
        lines = {pm("Raport z eksportu dokumeneto`w (pliko`w XML) do KSeF"),
                 pm("Rok/miesa`c: ") + dtos(t).substr(0, 6),
                 "",
                 "P: " + memvar::text("p_nazwa_p"),
                 "Z: " + memvar::text("p_nazwa_z"),
                 "",
                 std::string(80, '=')};
    } else {
        lines = fs::file2array(log);
        if (!lines.empty()) lines.pop_back();
    }
    lines.insert(lines.end(), rap.begin() + 5, rap.end());
    if (!fs::array2file(log, lines))
        tk::kom3(
            Value::array({Value(pm("Raport z przebiegu eksportu do KSeF nie zostal` zapisany")),
                          Value("do Loga (plik loga: " + log)}),
            0, 0, 0);
    if (tk::decyzja(
            false, Value(pm("Chcesz obejrzec` raport z eksportu pliko`w XML do KSeF?")), 0, 0,
            Value::array(
                {Value(pm("Liczba pliko`w do zazaznaczonych do eksportu:  ") + str(marked, 4)),
                 Value(pm("Liczba pliko`w (dokumento`w) wyeksportowanych: ") + str(ile_ok, 4))})))
        tk::mk_viewer(rap_name);
    return result;
}

bool TKSF_EXP::XML2Ini(const std::vector<uint32_t>& czy_oznacz, std::string& cPlikIni,
                       std::vector<std::string>& aRaport, int& ile_ok) {
    Opis aOpis;
    cPlikIni = fs::nazwa_procesu() + "e.ini";
    if (!names_export_folder(sciezkaExp)) {
        const std::string m = pm("Niepoprawna s`ciex`ka do katalogu eksportu do KSeF");
        tk::kom3(Value(m), 0, 0, 0);
        aRaport.push_back(m);
        return false;
    }
    const std::string month = folder_miesiaca();
    // A hand-off file of an earlier run of this station is started afresh, so no key of that
    // run (a Plik_ number above the new count) stays in it.
    fs::TINIFILE ini(month + cPlikIni);
    for (const std::string& s : ini.ini().sections()) ini.ini().remove_section(s);

    Value saved;
    db::zap_obszar(saved, "PRZEDS", 1);
    db::zap_obszar(saved, "NAGLOWEK", 3);
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};

    const std::string przeds = suite::przeds();
    bool result = false;
    db::WorkArea& pr = area("przeds");
    if (pr.seek(Value(przeds))) {
        result = ini.writeinistring("Przedsiebiorstwo", "NIP", alltrim(db::field_text(pr, "nip")));
    } else {
        const std::string m = pm("Brak przedsie`biorstwa o ID = " + alltrim(przeds));
        tk::kom3(Value(m), 0, 0, 0);
        aRaport.push_back(m);
        return false;
    }
    if (result && !ini.writeinistring("Przedsiebiorstwo", "Sciezka2XML", native(sciezkaOdcz))) {
        result = false;
        aRaport.push_back(pm("Bl`a`d zapisu pola \"Sciezka2XML\" w bloku \"Przedsie`biorstwo\""));
    }
    if (result && !ini.writeininumeric("Pliki", "LiczbaPlikow", double(czy_oznacz.size()))) {
        result = false;
        aRaport.push_back(pm("Bl`a`d zapisu pola \"LiczbaPlikow\" w bloku \"Pliki\""));
    }
    db::WorkArea& q = area("ksef_exp");
    db::WorkArea& n = area("naglowek");
    char okres[8];
    std::snprintf(okres, sizeof okres, "%02d/%04d", mies, _rok);
    // The file lies in the read folder, or anew in the export folder (taken in again below).
    auto lies_here = [&](const std::string& plik) {
        for (const std::string& folder : {sciezkaOdcz, sciezkaExp})
            if (const auto path = fs::safe_join(folder, plik); path && fs::file(*path)) return true;
        return false;
    };
    // The rows given status 1 by this run: handed over only once the file that lists them is
    // written.
    std::vector<uint32_t> handed;
    const int ok_before = ile_ok;
    for (size_t i = 0; result && i < czy_oznacz.size(); ++i) {
        const std::string pos = std::to_string(i + 1);
        bool good = true;
        // A row whose file is not in this month's folders (a row of another month or branch)
        // is not handed over from here and keeps its status: the sender reads the listed files
        // from this month's read folder only.
        bool keep_status = false;
        q.go_to(czy_oznacz[i]);
        const std::string plik = alltrim(db::field_text(q, "plik"));
        const std::string ref = OdnZPliku(plik, aOpis);
        if (ref.empty()) {
            good = false;
        } else if (q.table().deleted()) {
            // A marked row deleted meanwhile (its copy could not be erased): nothing to send.
            aOpis = {"Plik: " + plik, pm("Pozycja zostal`a usunie`ta; nie zostal`a przekazana.")};
            good = false;
            keep_status = true;
        } else if (!lies_here(plik)) {
            aOpis = {"Plik: " + plik,
                     pm(std::string("Plik nie lez`y w katalogu EOdczyt miesia`ca ") + okres +
                        "; pozycja nie zostal`a przekazana.")};
            good = false;
            keep_status = true;
        } else if (db::field_num(q, "status") != -1 && ksef_files::taken_by_sender(month, plik)) {
            // Listed in a hand-off the sender has taken and not finished: listed again, it would
            // be sent a second time before its number reaches the row.
            aOpis = {"Plik: " + plik, pm("Dokument jest aktualnie wysyl`any do KSeF.")};
            good = false;
            keep_status = true;
        } else {
            aOpis.clear();
            // The row's header: the document of the row's own branch with its reference.
            if (!n.seek(Value(przeds + db::field_text(q, "zaklad") + ref))) {
                const std::string m = pm("Nie znaleziono dokumentu o odnos`niku: " + alltrim(ref));
                tk::kom3(Value(m), 0, 0, 0);
                aOpis = {"Plik: " + plik, m};
                good = false;
            } else {
                bool taken;
                {
                    db::AreaGuard g(n.number());
                    taken = db::semaf_t(false);  // kept until the end of the run
                }
                if (!taken) {
                    aOpis = {"Dokument: " + alltrim(db::field_text(n, "dokument")) + ", nr " +
                                 alltrim(db::field_text(n, "nr_dowodu")) + ", data " +
                                 dtoc(db::field_value(n, "data_dok").date()),
                             pm("Nieudana pro`ba zal`ox`enia blokady semaforowej.")};
                    good = false;
                } else {
                    {
                        db::AreaGuard g(q.number());
                        db::put_field(q, "status", Value(1));
                        q.table().flush_record();
                    }
                    handed.push_back(czy_oznacz[i]);
                    // A file written anew since the intake is taken in again: the intake
                    // checks it against its document before its copy replaces the one in the
                    // read folder, so a refused file never stands where the sender reads.
                    if (fs::file(fs::join(sciezkaExp, plik))) {
                        good = XML2Baza(plik, aOpis);
                        q.go_to(czy_oznacz[i]);
                    }
                    if (good) {
                        result = ini.writeinistring("Pliki", "Plik_" + pos, plik);
                        if (!result) {
                            aOpis = {"Plik: " + plik,
                                     "Bl`a`d zapisu pola Plik_" + pos + " w bloku Pliki"};
                            good = false;
                        }
                    }
                }
            }
        }
        if (!aOpis.empty()) aRaport.push_back(aOpis[0]);
        if (aOpis.size() > 1) aRaport.push_back(aOpis[1]);
        aRaport.push_back(kLine80);
        if (good) {
            ++ile_ok;
        } else if (result && !keep_status) {
            db::AreaGuard g(q.number());
            q.go_to(czy_oznacz[i]);
            db::put_field(q, "status", Value(0));
            q.table().flush_record();
        }
    }
    if (result && !ini.updateinifile()) {
        std::string shown = fs::shown_path(month);
        if (shown.size() > 63) shown = ".." + shown.substr(shown.size() - 60);
        tk::kom3(
            Value::array({Value(pm("Nieudana pro`ba utworzenia pliku INI dla przesyl`u do KSeF.")),
                          Value("Plik: " + cPlikIni), Value("Katalog: " + shown)}),
            0, 0, 0);
        result = false;
    }
    // No file, or one broken off: the sender is told of no row, so none is handed over.
    if (!result && !handed.empty()) {
        db::AreaGuard g(q.number());
        for (uint32_t r : handed) {
            q.go_to(r);
            db::put_field(q, "status", Value(0));
            q.table().flush_record();
        }
        ile_ok = ok_before;
    }
    return result;
}

// ---- the menu entry -------------------------------------------------------------------------

bool ksf_exp() {
    TKSF_EXP o;
    o.DajDok1();
    o.Destroy();
    return true;
}

namespace {
const expr::Registrar reg_ksf_exp("KSF_EXP", [](expr::Args&) { return Value(ksf_exp()); });
}  // namespace

}  // namespace tax::ksef_exp
