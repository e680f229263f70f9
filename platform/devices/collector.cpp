// The collector library's dictionary, its loader runs and its last error.
//
// The dictionary is the library's own: the applications of each kind (their names open the
// document the collected data go into: "Inwentaryzacja..." a stocktaking, "Przyje`cie..." a
// goods receipt, "Wydanie..." an internal issue, "Sprzedax`-kody" a sale, any other a purchase),
// the loaders of each application, and the communication settings.
#include "platform/devices/collector.h"

#include <utility>

#include "platform/fs/files.h"
#include "platform/fs/run.h"
#include "platform/toolkit/outside_program.h"

namespace platform::devices {
namespace {

// The kind codes are compared as whole strings, so the inner and leading spaces count: "10  1"
// without its leading space is an unknown kind.
constexpr const char* kC8000 = " 10  1";
constexpr const char* kScanpal = " 10  2";
constexpr const char* kCpt711 = " 10  3";
constexpr const char* kFolder = "KOLEKTOR";
// The one code collector_run stores for all its failures; what went wrong is told only by the
// texts.
constexpr int kRunFailed = 3;

struct LastError {
    int code = 0;
    std::string group, detail;
};

// One record for the whole process, built at first use, which collector_run writes through
// set_collector_error and the two readers below look at.
LastError& last() {
    static LastError e;
    return e;
}

// List numbers start at 1 here. N is deduced from the array, so the bound follows the list when
// entries are added: nth(kSpeeds, 2) is "57600", while 0 or 6 gives "".
template <size_t N>
std::string nth(const char* const (&list)[N], int n) {
    return n >= 1 && n <= static_cast<int>(N) ? std::string(list[n - 1]) : std::string();
}

// The position is the application number, so entries may be added at the end but not reordered:
// collector_loader picks other programs for number 8, "Dostawa 8400".
const char* const kC8000Applications[] = {
    "Inwentaryzacja", "Przyje`cie towaru",   "Wydanie wewne`trzne",     "Sprzedax`-kody",
    "Zakup towaru",   "Przyje`cie z cenami", "Inwentaryzacja z cenami", "Dostawa 8400"};
const char* const kSmallApplications[] = {"Inwentaryzacja", "Przyje`cie towaru",
                                          "Wydanie wewne`trzne", "Sprzedax`-kody"};
const char* const kSpeeds[] = {"115200", "57600", "38400", "19200", "9600"};
const char* const kOperations[] = {"/PROGRAM", "/WYSLIJ", "/ODBIERZ"};
const char* const kCommunications[] = {"RS232,/RS", "IrDA,/IR", "USB,/USB"};

// The text after the n-th comma-separated field's start (from 1), "" past the last.
std::string comma_field(const std::string& text, int n) {
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        // Each pass steps over one field. For "IrDA,/IR" and n = 2 the comma is at 4, so start
        // becomes 5; for n = 3 the second search finds no comma and the answer is "".
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos) return {};
        start = comma + 1;
    }
    // The last field has no comma after it and runs to the end of the text.
    const size_t comma = text.find(',', start);
    return text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
}

}  // namespace

// The range 1 to 5 is the widest one; each program narrows it further. The application number is
// checked for all programs but enters only the name of program 1: (2, 1, 1) gives "APLIK2.AGX",
// (2, 3, 5) gives "DANE5", and (2, 2, 4) gives "".
std::string collector_base_name(int application, int program, int file) {
    if (application <= 0 || file < 1 || file > 5) return {};
    switch (program) {
        case 1:
            return file == 1 ? "APLIK" + std::to_string(application) + ".AGX" : std::string();
        case 2:
            return file <= 3 ? "SLOW" + std::to_string(file) : std::string();
        case 3:
            return "DANE" + std::to_string(file);
        default:
            return {};
    }
}

std::string collector_kind_name(const std::string& kind) {
    if (kind == kC8000) return "CTP CipherLab C8000";
    if (kind == kScanpal) return "Metrologic SCANPAL 2";
    if (kind == kCpt711) return "CipherLab CPT 711";
    return {};
}

std::vector<std::string> collector_applications(const std::string& kind) {
    if (kind == kC8000) return {std::begin(kC8000Applications), std::end(kC8000Applications)};
    if (kind == kScanpal || kind == kCpt711)
        return {std::begin(kSmallApplications), std::end(kSmallApplications)};
    return {};
}

// An unknown kind has an empty list, so any number gives "" for it. collector_loader relies on
// this to check the kind and the application together.
std::string collector_application_name(const std::string& kind, int application) {
    const std::vector<std::string> names = collector_applications(kind);
    return application >= 1 && application <= static_cast<int>(names.size())
               ? names[static_cast<size_t>(application - 1)]
               : std::string();
}

std::string collector_loader(const std::string& kind, int application, int sub) {
    // After this test the kind is one of the three known ones and the application is in its list,
    // which is what lets the last return treat "not SCANPAL" as CPT 711.
    if (sub < 1 || sub > 3 || collector_application_name(kind, application).empty()) return {};
    static const char* const kC8000Loaders[] = {"PRGLOAD.EXE", "FLOAD.EXE", "FREAD.EXE"};
    static const char* const k8400Loaders[] = {"LOAD8400.EXE", "LOAD8400.EXE", "READ8400.EXE"};
    static const char* const kScanpalLoaders[] = {"SP2LOAD.EXE", "SP2SEND.EXE", "SP2READ.EXE"};
    static const char* const kCptLoaders[] = {"CPTLOAD.EXE", "CPTSEND.EXE", "CPTREAD.EXE"};
    // Number 8 exists only in the C8000 list. Its first two steps use the same program, so
    // (kC8000, 8, 1) and (kC8000, 8, 2) both give "LOAD8400.EXE".
    if (kind == kC8000) return nth(application == 8 ? k8400Loaders : kC8000Loaders, sub);
    return nth(kind == kScanpal ? kScanpalLoaders : kCptLoaders, sub);
}

std::string collector_loader_word() {
    return "/KOLEKTOR";
}

std::string collector_port_name(int port) {
    return port >= 1 && port <= 255 ? "COM" + std::to_string(port) : std::string();
}

std::vector<std::string> collector_speeds() {
    return {std::begin(kSpeeds), std::end(kSpeeds)};
}

// The second argument is accepted but not used, since both forms of the speed are the same text.
std::string collector_speed_name(int speed, bool) {
    // The names are the speeds' digits, as the loaders and the reader's INI file take them.
    return nth(kSpeeds, speed);
}

std::string collector_operation_word(int operation) {
    return nth(kOperations, operation);
}

std::vector<std::string> collector_communications() {
    return {std::begin(kCommunications), std::end(kCommunications)};
}

// For kind 2, sub 1 gives "IrDA" and sub 2 gives "/IR". An unknown kind gives an empty entry,
// whose first field is "" as well.
std::string collector_communication(int kind, int sub) {
    const std::string entry = nth(kCommunications, kind);
    return sub == 1 || sub == 2 ? comma_field(entry, sub) : std::string();
}

bool collector_init() {
    return fs::isdir(kFolder) || fs::makedir(kFolder);
}

// Splits the command itself, checks the program's name, then runs it with the exchange folder as
// its working folder. A failure stores an error; success leaves the last error as it was, so
// collector_error() tells about this run only after a false.
bool collector_run(const std::string& command) {
    const std::vector<std::string> argv = fs::split_command_line(command);
    if (argv.empty()) {
        set_collector_error(kRunFailed, "Nie okres`lono programu transmisji", "");
        return false;
    }
    const std::string program = std::string(kFolder) + "\\" + argv[0];
    // A name with a slash, backslash or colon could lead out of the exchange folder, so it is
    // refused before the file is looked up. All three refusals share one message.
    if (argv[0].find_first_of("/\\:") != std::string::npos || !fs::sprawdz_naz(argv[0]) ||
        !fs::file(program)) {
        set_collector_error(kRunFailed, "Brak programu transmisji: " + program, "");
        return false;
    }
    // Only the program's name is replaced by its path; the other arguments go on as they were
    // split.
    std::vector<std::string> args = argv;
    args[0] = program;
    fs::RunOptions options;
    options.workdir = kFolder;
    std::string message;
    const int rc = tk::run_from_screen(args, options, &message);
    if (rc == 0) return true;
    // A negative result means the program did not start, and the runner's message becomes the
    // detail. A positive one is the program's own exit code, which goes into the group text with
    // an empty detail.
    if (rc < 0)
        set_collector_error(kRunFailed, "Nie uruchomiono programu " + program, message);
    else
        set_collector_error(
            kRunFailed, "Program " + program + " zakon`czyl` sie` bl`e`dem " + std::to_string(rc),
            "");
    return false;
}

int collector_error() {
    return last().code;
}

// The code passed in is not looked at: the texts are those of the last error stored, so read them
// before another operation replaces it.
void collector_error_texts(int, std::string& group, std::string& detail) {
    group = last().group;
    detail = last().detail;
}

// Code and texts are replaced together, so the texts never belong to an earlier code.
void set_collector_error(int code, std::string group, std::string detail) {
    last() = {code, std::move(group), std::move(detail)};
}

}  // namespace platform::devices
