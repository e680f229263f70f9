// The process's fiscal-printer driver and the virtual printer this build drives.
//
// The virtual printer's journal is appended one record at a time with a single write, so a
// process that dies leaves every record it wrote whole. As a printer's electronic copy keeps
// what it printed through a loss of power, each record that ends an operation (a receipt
// closed or cancelled, a report, a pay-in, the drawer, the cashier, the PLU table loaded) is
// forced to disk, with the records before it, before the operation answers: the journal's name
// too (its folder forced) once it is made. The records inside a receipt or a PLU definition
// (its beginning, lines, buyer and payments) go with the record that ends it; a receipt whose
// end was lost with them is one the printer never closed, cancelled at the next start. Its totals
// are those of the receipts the journal shows closed ("PARAGON"), since the last shift report for
// the shift and since the last daily report for the day; a receipt begun and neither closed nor
// cancelled is cancelled when the connection is opened again, as a printer does after it lost its
// computer.
#include "platform/devices/fiscal_driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <utility>

#include "platform/core/file_io.h"
#include "platform/fs/ini.h"

namespace platform::devices {
namespace {

// The single owner of the installed driver; it holds null until install_fiscal_driver puts one in.
std::unique_ptr<FiscalDriver>& slot() {
    static std::unique_ptr<FiscalDriver> driver;
    return driver;
}

// The printer's own error codes of the faults it plays.
constexpr int kLineRefused = 41;
constexpr int kPaperOut = 109;
constexpr int kNoConnection = 200;
constexpr int kPluRefused = 60;
// read_printer_journal steps over this text by its length, 3, so a change here must be made there
// too, and journals already written would no longer split into fields.
constexpr const char* kSeparator = " | ";

// A value as the journal keeps it: no line ends and no field separator inside.
std::string clean(std::string s) {
    // Each such character becomes one space. An '=' may stay, because the reader splits a field at
    // its first '=' and keeps the rest as the value.
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '|') c = ' ';
    return s;
}

// The sign is taken off first and put back as text, because dividing -5 by 100 gives 0 and would
// lose it. So 5 gives "0.05" and -1234 gives "-12.34".
std::string amount(long long grosze) {
    const bool minus = grosze < 0;
    const long long a = minus ? -grosze : grosze;
    std::string cents = std::to_string(a % 100);
    if (cents.size() < 2) cents = "0" + cents;
    return (minus ? "-" : "") + std::to_string(a / 100) + "." + cents;
}

// The reverse of amount(), used when the journal is replayed. Text that does not start with a
// number gives 0 instead of an exception.
long long parse_amount(const std::string& s) {
    const size_t dot = s.find('.');
    try {
        if (dot == std::string::npos) return std::stoll(s) * 100;
        // The sign is read from the text, since "-0" turns into a plain 0: "-0.05" has whole 0 and
        // cents 5, and only this flag makes it -5.
        const bool minus = !s.empty() && s[0] == '-';
        const long long whole = std::stoll(s.substr(0, dot));
        // Padding with "00" and cutting to two digits makes "12.5" mean 1250 and drops digits past
        // the second.
        long long cents = std::stoll((s.substr(dot + 1) + "00").substr(0, 2));
        return whole * 100 + (minus ? -cents : cents);
    } catch (...) {
        return 0;
    }
}

// The stamp is 19 characters long; with the space record() adds, the record's name starts at
// position 20, where read_printer_journal cuts.
std::string now_text() {
    const time_t t = ::time(nullptr);
    struct tm tmv {};
    ::localtime_r(&t, &tmv);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tmv);
    return buf;
}

// Gives the sum first, then one field per rate, such as "suma=10.00 | A=7.00 | B=3.00". replay()
// reads the rate fields back by their one-letter names, so the form of the keys matters.
std::string totals_fields(const RateTotals& t) {
    std::string s = "suma=" + amount(t.total());
    for (const auto& [rate, gross] : t.gross) s += kSeparator + rate + "=" + amount(gross);
    return s;
}

}  // namespace

long long RateTotals::total() const {
    long long sum = 0;
    // Inside the loop gross is one rate's amount and hides the member of the same name; the range
    // itself is still the member.
    for (const auto& [rate, gross] : gross) sum += gross;
    return sum;
}

// The pointer is borrowed and may be null. It is good only while the driver stays alive, so do not
// keep it across an installation.
FiscalDriver* fiscal_driver() {
    return slot().get();
}

// The swap leaves the former driver in the argument, and the caller gets it back to reinstall
// later. If the result is dropped, the former driver is destroyed. Passing null removes the
// driver.
std::unique_ptr<FiscalDriver> install_fiscal_driver(std::unique_ptr<FiscalDriver> driver) {
    std::swap(slot(), driver);
    return driver;
}

// Turns the journal into records in file order, which replay() depends on. A file that cannot be
// opened gives an empty list, the same as a new printer.
std::vector<JournalRecord> read_printer_journal(const std::string& path) {
    std::vector<JournalRecord> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "YYYY-MM-DD HH:MM:SS NAME field=value | field=value"
        if (line.size() < 21) continue;
        // Twenty characters are the stamp and its space; the length test before this leaves at
        // least one character for the name.
        std::string rest = line.substr(20);
        JournalRecord r;
        const size_t sp = rest.find(' ');
        r.name = rest.substr(0, sp);
        std::string fields = sp == std::string::npos ? std::string() : rest.substr(sp + 1);
        size_t at = 0;
        // In "nr=7 | suma=12.30" the first separator is at 4, so the field is "nr=7" and the next
        // search starts at 7; no further separator is found and "suma=12.30" ends the loop.
        while (at <= fields.size() && !fields.empty()) {
            size_t end = fields.find(kSeparator, at);
            const std::string f =
                fields.substr(at, end == std::string::npos ? std::string::npos : end - at);
            const size_t eq = f.find('=');
            // A piece without '=' is dropped, so a record such as "GLOS wlaczony" keeps its name
            // but has no fields. A repeated key keeps its last value.
            if (eq != std::string::npos) r.fields[f.substr(0, eq)] = f.substr(eq + 1);
            if (end == std::string::npos) break;
            at = end + 3;
        }
        out.push_back(std::move(r));
    }
    return out;
}

// The paths must be set before the settings are read and the journal replayed, as both use them. A
// receipt left open in the journal is noticed here but cancelled only by start().
std::unique_ptr<VirtualFiscalPrinter> VirtualFiscalPrinter::in_folder(const std::string& folder) {
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    auto p = std::make_unique<VirtualFiscalPrinter>("DF301");
    p->journal_ = base + kPrinterJournal;
    p->settings_ = base + kPrinterSettings;
    p->whole_receipts = true;
    p->read_settings(true);
    p->replay();
    return p;
}

// The family, protocol, payment and PLU settings are read once, at creation; the faults are read
// again at each start(). A fault edited in the settings therefore takes effect at the next
// connection, and one that was used up is armed again.
void VirtualFiscalPrinter::read_settings(bool family_too) {
    // Without a settings file the values set on the object stay, faults included.
    if (settings_.empty()) return;
    const fs::IniFile ini(settings_);
    if (family_too) {
        const std::string family = ini.get_string("drukarka", "rodzina", family_);
        // Any other family name is ignored and the current one kept.
        if (family == "DF301" || family == "FP600") family_ = family;
        const std::string protocol = ini.get_string("drukarka", "paragon", "calosc");
        // Only "linie" chooses the line-by-line protocol; any other text means whole receipts.
        whole_receipts = protocol != "linie";
        ask_payment = ini.get_number("drukarka", "forma_platnosci", 0) != 0;
        proposed_payment = ini.get_string("drukarka", "proponowana_forma", "Goto`wka");
        const double plu = ini.get_number("drukarka", "max_plu", max_plu);
        // The range is checked while the value is still a double, before the cast to int; a value
        // outside it leaves max_plu unchanged.
        if (plu >= 1 && plu <= 999999) max_plu = static_cast<int>(plu);
    }
    faults.refuse_line = static_cast<int>(ini.get_number("bledy", "odrzuc_linie", 0));
    faults.lose_after_line = static_cast<int>(ini.get_number("bledy", "zerwij_po_linii", 0));
    faults.paper_out_line = static_cast<int>(ini.get_number("bledy", "brak_papieru", 0));
    faults.wrong_status = ini.get_string("bledy", "zly_status", "");
}

// Appends one stamped line and, when forced, syncs the file, which also carries earlier unforced
// lines to disk. With no journal path the printer works from memory alone.
void VirtualFiscalPrinter::record(const std::string& text, bool forced) {
    if (journal_.empty()) return;
    const std::string line = now_text() + " " + text + "\n";
    struct stat st {};
    // This must come before the file is opened, since opening may create it. The flag outlives the
    // call: if an unforced record makes the file, the next forced one still knows that the folder
    // has to be synced.
    if (::stat(journal_.c_str(), &st) != 0) journal_unnamed_ = true;
    const int fd = fileio::create_file(journal_, O_WRONLY | O_APPEND, 0644);
    if (fd < 0) return;
    uint64_t end = 0;
    // The order matters: the file's content is synced before its folder, and the flag is cleared
    // only when the folder's sync has succeeded, so a failed one is tried again with the next
    // forced record.
    if (fileio::size(fd, &end) == 0 && fileio::write_at(fd, line.data(), line.size(), end) == 0 &&
        forced && fileio::sync(fd) == 0 && journal_unnamed_) {
        // "dir/journal" gives "dir", a bare name gives ".", and a file directly under the root
        // gives "/" instead of an empty text.
        const size_t slash = journal_.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".")
                                   : slash == 0               ? std::string("/")
                                                              : journal_.substr(0, slash);
        if (fileio::sync_folder(folder) == 0) journal_unnamed_ = false;
    }
    ::close(fd);
}

// The three discount fields are written only for a discount above zero. discount_percent goes
// through amount(), so it is held in hundredths: 1050 is written as "10.50". The quantity is
// written as the bare integer. The record is not forced; the receipt's end does that.
void VirtualFiscalPrinter::record_line(int n, const ReceiptLine& l) {
    record("LINIA nr=" + std::to_string(n) + kSeparator + "plu=" + std::to_string(l.number) +
               kSeparator + "nazwa=" + clean(l.name) + kSeparator + "stawka=" + clean(l.rate) +
               kSeparator + "jm=" + clean(l.unit) + kSeparator + "cena=" + amount(l.price) +
               kSeparator + "ilosc=" + std::to_string(l.quantity) + kSeparator +
               "wartosc=" + amount(l.value) +
               (l.discount > 0 ? kSeparator + std::string("rabat=") + amount(l.discount_percent) +
                                     kSeparator + "cena_przed=" + amount(l.price_before) +
                                     kSeparator + "kwota_rabatu=" + amount(l.discount)
                               : std::string()),
           false);
}

// Rebuilds the printer's state from the journal alone. Totals and the open flag are cleared first,
// so a second replay does not add the same receipts twice. The receipt number, shift number and
// PLU table are not cleared, only brought up to what the records say.
void VirtualFiscalPrinter::replay() {
    shift_ = {};
    day_ = {};
    open_ = false;
    for (const JournalRecord& r : read_printer_journal(journal_)) {
        auto field = [&](const char* n) {
            auto it = r.fields.find(n);
            return it == r.fields.end() ? std::string() : it->second;
        };
        if (r.name == "PARAGON-POCZATEK") {
            open_ = true;
        } else if (r.name == "PARAGON") {
            open_ = false;
            // The larger number wins, so the count never goes back, whatever the journal holds.
            last_number = std::max(last_number, std::atoi(field("nr").c_str()));
            for (const auto& [k, v] : r.fields) {
                // Only one-letter keys A to G are rates; this skips "nr" and "suma", which would
                // otherwise be added as amounts.
                if (k.size() != 1 || k[0] < 'A' || k[0] > 'G') continue;
                shift_.gross[k] += parse_amount(v);
                day_.gross[k] += parse_amount(v);
            }
            ++shift_.receipts;
            ++day_.receipts;
        } else if (r.name == "ANULOWANY") {
            // A cancelled receipt adds nothing to the totals and does not move the receipt number.
            open_ = false;
        } else if (r.name == "RAPORT-ZMIANY") {
            // The shift report ends the shift but leaves the day's totals, and its number is
            // restored so that the next report continues from it.
            shift_ = {};
            shift_number_ = std::atoi(field("numer").c_str());
        } else if (r.name == "RAPORT-DOBOWY") {
            // The daily report ends the shift as well, just as end_day() does in memory.
            shift_ = {};
            day_ = {};
        } else if (r.name == "PLU") {
            // A later record for the same number replaces the earlier one, so the table ends as it
            // was last defined.
            plu_table_[std::atoll(field("nr").c_str())] = {field("nazwa"), field("stawka")};
        }
    }
}

// The common entry of the operations: it notes the call, runs the hook, then decides whether the
// operation may go on. Callers stop at any result but 0, before changing their own state.
int VirtualFiscalPrinter::answer(const std::string& name, const std::string& line) {
    sent_.push_back(line.empty() ? name : name + " " + line);
    // The hook runs before the checks, so what it changes in results or faults already counts for
    // this call.
    if (before_operation) before_operation(name);
    // A preset result comes before all other checks and leaves the error texts alone; a preset 0
    // lets the operation through even without a connection.
    auto it = results.find(name);
    if (it != results.end()) return it->second;
    if (!faults.wrong_status.empty() && faults.wrong_status == name) return -1;
    // FDSTART is let through because it is the call that makes the connection.
    if (!connected_ && name != "FDSTART")
        return fail(kNoConnection, "Brak komunikacji", "Drukarka nie odpowiada.");
    return 0;
}

// Stores the error for error() and error_texts() and returns -2, so a caller can write "return
// fail(...)". The printer's code is not the return value: a lost connection returns -2 and leaves
// 200 in error_code.
int VirtualFiscalPrinter::fail(int code, const std::string& group, const std::string& detail) {
    error_code = code;
    error_group = group;
    error_detail = detail;
    return -2;
}

int VirtualFiscalPrinter::count(const std::string& name) const {
    return static_cast<int>(std::count_if(sent_.begin(), sent_.end(), [&](const std::string& s) {
        // The name must be the whole entry or be followed by a space. "FDSTART DF301 1" counts for
        // "FDSTART", but a longer operation name that merely begins the same way does not.
        return s == name || s.rfind(name + " ", 0) == 0;
    }));
}

std::string VirtualFiscalPrinter::symbol() {
    return family_;
}

// Opens the connection and settles what the last one left behind. The family given here is only
// noted in the sent line; symbol() goes on answering with family_.
int VirtualFiscalPrinter::start(const std::string& family, int port, const std::string& speed,
                                int timeout, int sysop, bool full) {
    std::string line = family + " " + std::to_string(port);
    if (full) line += " " + speed + " " + std::to_string(timeout) + " " + std::to_string(sysop);
    // Read before answer(), so that a wrong status set for FDSTART already applies to this call.
    read_settings(false);
    const int r = answer("FDSTART", line);
    if (r != 0) return r;
    connected_ = true;
    error_code = 0;
    if (!journal_.empty()) {
        // The replay has to come first, as it sets open_ from the journal: a beginning with no end
        // after it leaves the flag true.
        replay();
        if (open_) {
            // This forced record closes the receipt in the journal too, so the next replay does
            // not find it open again.
            record("ANULOWANY powod=paragon przerwany przed zamknieciem");
            open_ = false;
        }
    }
    // Without a journal nothing was replayed, and a receipt still open in memory is simply dropped
    // here.
    open_ = false;
    lines_ = 0;
    pending_.clear();
    return 0;
}

int VirtualFiscalPrinter::drawer_type(int n, std::string& name, int& count, int sysop) {
    const int r = answer("FDPARDRAWE", std::to_string(n) + " " + std::to_string(sysop));
    if (r != 0) return r;
    // The result 1 marks a number outside the list and sets no error. With two names, n = 1 and 2
    // return 0 and n = 3 returns 1, so a caller can count up until it ends.
    if (n < 1 || n > static_cast<int>(drawer_names.size())) return 1;
    name = drawer_names[static_cast<size_t>(n - 1)];
    count = 1;
    return 0;
}

int VirtualFiscalPrinter::footer_size(int& lines, int& length) {
    const int r = answer("FDPARFOOTE", "");
    // The outputs are set only on success; on a failure the caller's variables keep their values.
    if (r == 0) {
        lines = footer_lines;
        length = footer_length;
    }
    return r;
}

int VirtualFiscalPrinter::define_footer(const std::string& text) {
    return answer("FDDEFFOOTE", text);
}

int VirtualFiscalPrinter::plu_params(int& plu, int& name, std::string& allowed) {
    const int r = answer("FDPARPLU", "");
    if (r == 0) {
        plu = max_plu;
        name = max_name;
        allowed = chars;
    }
    return r;
}

int VirtualFiscalPrinter::plu_definition_params() {
    return answer("FDPARDEFPL", "");
}

// Opens the definition that define_plu() needs. It is refused while a receipt is open, and the
// count of defined items starts again from 0.
int VirtualFiscalPrinter::begin_plu_definition() {
    const int r = answer("FDBEDEFPLU", "");
    if (r != 0) return r;
    if (open_) return fail(kPluRefused, "Definicja PLU", "Paragon jest otwarty.");
    defining_ = true;
    defined_ = 0;
    record("PLU-POCZATEK", false);
    return 0;
}

int VirtualFiscalPrinter::define_plu(long long plu, const std::string& name,
                                     const std::string& rate) {
    const int r = answer("FDDEFPLU", std::to_string(plu) + " " + rate + " " + name);
    if (r != 0) return r;
    // Without begin_plu_definition() the answer is -1 and no error text is stored, unlike the
    // refusals below.
    if (!defining_) return -1;
    if (plu < 1 || plu > max_plu)
        return fail(kPluRefused, "Definicja PLU", "Niepoprawny numer PLU.");
    // The length is counted in bytes, which is more than the number of letters when a letter takes
    // several bytes.
    if (name.empty() || static_cast<int>(name.size()) > max_name)
        return fail(kPluRefused, "Definicja PLU", "Niepoprawna nazwa towaru.");
    const bool letter = rate.size() == 1 && rate[0] >= 'A' && rate[0] <= 'G';
    // The letter test comes first because it keeps the index within 0 to 6: "C" gives 2. A
    // negative entry in rates marks a letter that cannot be used.
    if (!letter || rates[static_cast<size_t>(rate[0] - 'A')] < 0)
        return fail(kPluRefused, "Definicja PLU", "Niepoprawna stawka PTU.");
    // The table keeps the name as given while the journal gets it through clean(), so a name with
    // '|' comes back from a replay with a space there.
    plu_table_[plu] = {name, rate};
    ++defined_;
    record("PLU nr=" + std::to_string(plu) + kSeparator + "nazwa=" + clean(name) + kSeparator +
               "stawka=" + rate,
           false);
    return 0;
}

int VirtualFiscalPrinter::end_plu_definition() {
    const int r = answer("FDENDDEFPL", "");
    if (r != 0) return r;
    // This forced record takes the unforced PLU lines to disk with it. The count is of accepted
    // definitions, so a number defined twice counts twice. A call with no definition begun returns
    // 0 and writes nothing.
    if (defining_) record("PLU-KONIEC liczba=" + std::to_string(defined_));
    defining_ = false;
    return 0;
}

int VirtualFiscalPrinter::define_drawer(int type, int port) {
    return answer("FDDEFDRAWE", std::to_string(type) + " " + std::to_string(port));
}

int VirtualFiscalPrinter::open_drawer(int drawer, const std::string& eprom) {
    const int r = answer("FDDRAWEROP", std::to_string(drawer) + (eprom.empty() ? "" : " " + eprom));
    if (r == 0) record("SZUFLADA nr=" + std::to_string(drawer));
    return r;
}

int VirtualFiscalPrinter::cash_box(long long grosze) {
    const int r = answer("PSN_KASA", amount(grosze));
    // A zero amount is sent to the printer but leaves no record, as no money moved.
    if (r == 0 && grosze != 0) record("KASETKA kwota=" + amount(grosze));
    return r;
}

int VirtualFiscalPrinter::key_sound(bool on) {
    const int r = answer("PSN_GLOS", on ? "T" : "N");
    if (r == 0) record(std::string("GLOS ") + (on ? "wlaczony" : "wylaczony"));
    return r;
}

int VirtualFiscalPrinter::last_receipt(int& number) {
    const int r = answer("FDGETLASTT", "");
    if (r == 0) number = last_number;
    return r;
}

int VirtualFiscalPrinter::error() {
    return error_code;
}

// The code argument is not used; the texts are those of the last fail(), or whatever was set on
// the object since.
void VirtualFiscalPrinter::error_texts(int, std::string& group, std::string& detail) {
    group = error_group;
    detail = error_detail;
}

bool VirtualFiscalPrinter::to_printer(std::string&) {
    return true;
}

void VirtualFiscalPrinter::from_printer(std::string&) {}

bool VirtualFiscalPrinter::propose_payment(std::string& form) {
    // The result is not used: the call is noted and the hook runs, but the answer depends on
    // ask_payment alone. On false the form is left untouched.
    answer("CW_FORPL", "");
    if (!ask_payment) return false;
    form = proposed_payment;
    return true;
}

int VirtualFiscalPrinter::display(const std::string& line1, const std::string& line2) {
    return answer("FDDISPCONS", line1 + (line2.empty() ? "" : " " + line2));
}

int VirtualFiscalPrinter::display_clock() {
    return answer("FDDISPCLOCK", "");
}

// Starts an empty receipt. The line count given is only noted in the sent entry; lines are
// numbered as they arrive.
int VirtualFiscalPrinter::begin_receipt(int lines) {
    const int r = answer("FDBEGINTIC", std::to_string(lines));
    if (r != 0) return r;
    if (open_) return fail(1, "Paragon", "Paragon jest jux` otwarty.");
    open_ = true;
    lines_ = 0;
    pending_.clear();
    // The number is only announced: last_number moves when the receipt is closed, so after a
    // cancelled receipt the next one gets the same number.
    record("PARAGON-POCZATEK nr=" + std::to_string(last_number + 1), false);
    return 0;
}

int VirtualFiscalPrinter::receipt_line(const ReceiptLine& l) {
    const int r =
        answer("FDLINETICKET", std::to_string(l.number) + " " + l.name + " " + l.rate + " " +
                                   l.unit + " " + std::to_string(l.price) + " " +
                                   std::to_string(l.quantity) + " " + std::to_string(l.value));
    if (r != 0) return r;
    if (!open_) return fail(2, "Paragon", "Brak otwartego paragonu.");
    // n is the number this line will have if accepted. lines_ moves only after all checks, so a
    // refused line can be sent again under the same number and the receipt stays open.
    const int n = lines_ + 1;
    if (faults.refuse_line == n)
        return fail(kLineRefused, "Bl`a`d linii paragonu",
                    "Drukarka odrzucil`a linie` " + std::to_string(n) + ".");
    if (faults.paper_out_line == n) {
        // Cleared before returning, so the same line passes when it is repeated; refuse_line, in
        // contrast, refuses it each time.
        faults.paper_out_line = 0;  // a new roll is put in
        return fail(kPaperOut, "Brak papieru", "Skon`czyl` sie` papier w drukarce.");
    }
    // The first letter gives the index, "B" being 1. An empty rate becomes -1 and is refused
    // before it could index the table.
    const int rate = l.rate.empty() ? -1 : l.rate[0] - 'A';
    if (rate < 0 || rate > 6 || rates[static_cast<size_t>(rate)] < 0)
        return fail(kLineRefused, "Bl`a`d linii paragonu", "Nieznana stawka " + l.rate + ".");
    lines_ = n;
    pending_.push_back(l);
    record_line(n, l);
    // The line itself is accepted and journaled and returns 0; the loss shows in the next
    // operation, which answer() refuses.
    if (faults.lose_after_line == n) connected_ = false;
    return 0;
}

// The shared end of end_receipt() and print_receipt(), which must have checked that the lines add
// up to the total, as it is not compared here.
void VirtualFiscalPrinter::close_receipt(long long total, const std::vector<ReceiptPayment>& pays,
                                         const std::string& nip) {
    if (!nip.empty()) record("NIP nip=" + clean(nip), false);
    std::vector<ReceiptPayment> payments = pays;
    // With no payments given, the whole total is recorded as paid in cash.
    if (payments.empty()) payments.push_back({"Goto`wka", total});
    for (const ReceiptPayment& p : payments)
        record("PLATNOSC forma=" + clean(p.form) + kSeparator + "kwota=" + amount(p.amount), false);
    RateTotals t;
    // Lines of one rate are added together: 500 in A, 300 in B and 200 in A give A 700 and B 300.
    for (const ReceiptLine& l : pending_) t.gross[l.rate] += l.value;
    ++last_number;
    // The closing record comes last and is forced, so the buyer and payment lines before it reach
    // the disk with it. Its rate fields are what a later replay adds up.
    record("PARAGON nr=" + std::to_string(last_number) + kSeparator + totals_fields(t));
    // The same sums a replay would take from the record just written, so memory and journal agree
    // without reading the file again.
    for (const auto& [rate, gross] : t.gross) {
        shift_.gross[rate] += gross;
        day_.gross[rate] += gross;
    }
    ++shift_.receipts;
    ++day_.receipts;
    open_ = false;
    pending_.clear();
}

int VirtualFiscalPrinter::end_receipt(long long total, const std::vector<ReceiptPayment>& payments,
                                      const std::string& nip, const std::string& person) {
    const int r = answer("FDENDTICKET", std::to_string(total) + (nip.empty() ? "" : " " + nip) +
                                            (person.empty() ? "" : " " + person));
    if (r != 0) return r;
    if (!open_) return fail(2, "Paragon", "Brak otwartego paragonu.");
    long long lines = 0;
    for (const ReceiptLine& l : pending_) lines += l.value;
    // Lines of 1000 and 250 against a total of 1300 are refused with code 3. The receipt stays
    // open, and the caller has to cancel it or end it with the right total.
    if (lines != total)
        return fail(3, "Bl`a`d sumy paragonu",
                    "Suma linii " + amount(lines) + " ro`x`na od sumy " + amount(total) + ".");
    close_receipt(total, payments, nip);
    return 0;
}

int VirtualFiscalPrinter::cancel_receipt() {
    const int r = answer("FDSTORNOTI", "");
    if (r != 0) return r;
    // With no receipt open the call still returns 0 but writes nothing, so it can be made as a
    // precaution.
    if (open_) record("ANULOWANY nr=" + std::to_string(last_number + 1));
    open_ = false;
    pending_.clear();
    return 0;
}

// Prints a receipt in one call, with the same line checks as receipt_line(). Here a refused line
// or a wrong sum cancels the receipt at once, while a lost connection leaves it open for start()
// to cancel.
int VirtualFiscalPrinter::print_receipt(const WholeReceipt& receipt) {
    const int r = answer("WD_DRPARAG", std::string(receipt.packaging_return ? "T" : "N") + " " +
                                           receipt.eprom + " " + std::to_string(receipt.total));
    if (r != 0) return r;
    // A receipt left open is cancelled first, so that its beginning in the journal gets an end
    // before the new one starts. This goes through answer(), so FDSTORNOTI is noted after
    // WD_DRPARAG.
    if (open_) cancel_receipt();
    open_ = true;
    lines_ = 0;
    pending_.clear();
    record("PARAGON-POCZATEK nr=" + std::to_string(last_number + 1) +
               (receipt.packaging_return ? std::string(kSeparator) + "zwrot_opakowan=T" : ""),
           false);
    for (const ReceiptLine& l : receipt.lines) {
        const int n = lines_ + 1;
        int lr = 0;
        // Tested for each line, because lose_after_line can cut the connection in the middle of
        // the receipt.
        if (!connected_) {
            lr = fail(kNoConnection, "Brak komunikacji", "Drukarka nie odpowiada.");
        } else if (faults.paper_out_line == n) {
            faults.paper_out_line = 0;
            lr = fail(kPaperOut, "Brak papieru", "Skon`czyl` sie` papier w drukarce.");
        } else {
            const int rate = l.rate.empty() ? -1 : l.rate[0] - 'A';
            if (faults.refuse_line == n)
                lr = fail(kLineRefused, "Bl`a`d linii paragonu",
                          "Drukarka odrzucil`a linie` " + std::to_string(n) + ".");
            else if (rate < 0 || rate > 6 || rates[static_cast<size_t>(rate)] < 0)
                lr = fail(kLineRefused, "Bl`a`d linii paragonu", "Nieznana stawka " + l.rate + ".");
        }
        if (lr != 0) {
            // A printer that has lost its computer cannot be told to cancel, so no record is
            // written and the journal keeps an open receipt. The next start() finds it on replay.
            if (connected_) {
                record("ANULOWANY nr=" + std::to_string(last_number + 1));
                open_ = false;
                pending_.clear();
            }
            return lr;
        }
        lines_ = n;
        pending_.push_back(l);
        record_line(n, l);
        if (faults.lose_after_line == n) connected_ = false;
        // Called directly, not through answer(), so it adds nothing to the list of sent
        // operations; it lets the caller act between lines.
        if (before_operation) before_operation("WD_DRPARAG-LINIA");
    }
    // Catches a connection lost after the last line, when no further pass of the loop would notice
    // it. With 3 lines and lose_after_line = 3, all lines are journaled but the receipt is not
    // closed.
    if (!connected_) return fail(kNoConnection, "Brak komunikacji", "Drukarka nie odpowiada.");
    // The status "PARAGON" plays a wrong answer after the lines are printed: the receipt stays
    // open and no error text is set. "WD_DRPARAG" instead fails in answer(), before anything is
    // printed.
    if (faults.wrong_status == "PARAGON") return -1;
    long long lines = 0;
    for (const ReceiptLine& l : pending_) lines += l.value;
    if (lines != receipt.total) {
        record("ANULOWANY nr=" + std::to_string(last_number + 1));
        open_ = false;
        pending_.clear();
        return fail(
            3, "Bl`a`d sumy paragonu",
            "Suma linii " + amount(lines) + " ro`x`na od sumy " + amount(receipt.total) + ".");
    }
    // Written before close_receipt(), so the forced closing record takes it to disk as well.
    if (!receipt.person.empty()) record("OSOBA nazwa=" + clean(receipt.person), false);
    close_receipt(receipt.total, receipt.payments, receipt.nip);
    return 0;
}

int VirtualFiscalPrinter::cashier_params(int& st, int& cash, int& name_length) {
    const int r = answer("FDPARPOS", "");
    if (r == 0) {
        st = stations;
        cash = cashiers;
        name_length = cashier_name;
    }
    return r;
}

int VirtualFiscalPrinter::define_cashier(int station, int number, const std::string& name) {
    const int r = answer("FDDEFPOS", std::to_string(station) + " " + std::to_string(number) +
                                         (name.empty() ? "" : " " + name));
    if (r == 0)
        record("KASJER stanowisko=" + std::to_string(station) + kSeparator +
               "nr=" + std::to_string(number) + kSeparator + "nazwa=" + clean(name));
    return r;
}

int VirtualFiscalPrinter::begin_day() {
    const int r = answer("FDBEGINSHI", "");
    if (r == 0) record("DOBA-POCZATEK");
    return r;
}

int VirtualFiscalPrinter::max_shifts(int& count) {
    const int r = answer("FDPARMAXSH", "");
    if (r == 0) count = shifts_per_day;
    return r;
}

int VirtualFiscalPrinter::end_day(const std::string& eprom) {
    const int r = answer("FDSHIFTEND", eprom);
    if (r != 0) return r;
    // Refused while a receipt is open, as clearing the totals would split it from the day it began
    // in.
    if (open_) return fail(4, "Raport dobowy", "Otwarty paragon.");
    // The report is written from the totals before they are cleared; the receipt and shift numbers
    // go on without a reset.
    record("RAPORT-DOBOWY paragony=" + std::to_string(day_.receipts) + kSeparator +
           totals_fields(day_));
    shift_ = {};
    day_ = {};
    return 0;
}

int VirtualFiscalPrinter::shift_report(const std::string& name, const std::string& cashier) {
    const int r = answer("PSN_ZMIANA", name + " " + cashier);
    if (r != 0) return r;
    if (open_) return fail(4, "Raport zmianowy", "Otwarty paragon.");
    // Raised before the record is written, so the journal holds the number of this report and a
    // replay restores it. The day's totals are kept, since they run until the daily report.
    ++shift_number_;
    record("RAPORT-ZMIANY numer=" + std::to_string(shift_number_) + kSeparator +
           "nazwa=" + clean(name) + kSeparator + "kasjer=" + clean(cashier) + kSeparator +
           "paragony=" + std::to_string(shift_.receipts) + kSeparator + totals_fields(shift_));
    shift_ = {};
    return 0;
}

int VirtualFiscalPrinter::packaging_report(const std::string& shift, const std::string& name,
                                           const std::string& cashier, const std::string& date) {
    const int r = answer("WD_DRKAUCJE", shift + " " + name + " " + cashier + " " + date);
    if (r == 0)
        record("KAUCJE zmiana=" + clean(shift) + kSeparator + "nazwa=" + clean(name) + kSeparator +
               "kasjer=" + clean(cashier) + kSeparator + "data=" + clean(date));
    return r;
}

int VirtualFiscalPrinter::information(PrinterInfo& info) {
    const int r = answer("FDGETINFO", "");
    if (r != 0) return r;
    const time_t t = ::time(nullptr);
    struct tm tmv {};
    ::localtime_r(&t, &tmv);
    info.hour = tmv.tm_hour;
    // The library counts years from 1900 and months from 0, hence the additions here and below.
    info.minute = tmv.tm_min;
    info.year = tmv.tm_year + 1900;
    info.month = tmv.tm_mon + 1;
    info.day = tmv.tm_mday;
    info.rates = rates;
    info.version = "Drukarka wirtualna " + family_;
    info.library = "1.0";
    info.mode = 1;
    info.shift_open = 1;
    info.receipt_open = open_ ? 1 : 0;
    // This is 1 while a paper fault is armed for some line, and 0 again once that fault has been
    // played.
    info.paper_out = faults.paper_out_line > 0 ? 1 : 0;
    // The virtual printer's fiscal memory holds 99999 receipts; its journal memory is given back
    // by every daily report.
    info.resources_recoverable = 10000;
    // The share of receipts left, in ten-thousandths and rounded down: 10000 for a new printer,
    // 4999 after 50000 receipts. The std::min keeps it at 0 when the number passes 99999.
    info.resources_unrecoverable =
        static_cast<int>((99999LL - std::min(last_number, 99999)) * 10000 / 99999);
    return 0;
}

}  // namespace platform::devices
