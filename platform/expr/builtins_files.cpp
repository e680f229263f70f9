// The runtime's and the toolkit's file, folder, process and memory-file routines by name, for
// menus, report columns and other texts: thin wrappers over the file layer and the memory
// files. Paths are in the program's form (drive letters, backslashes) and are mapped there.
// Those that only look (FILE, ISDIR, CURDIR, DIRECTORY, GETENV ...) are side-effect free, so
// TYPE() may call them.
#include <cstdlib>

#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/expr/builtins.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/fs/run.h"

namespace platform::expr::builtin {

namespace {

// A text argument, "" when it is left out or not a text.
std::string text_or_empty(const Args& a, size_t i) {
    return a[i].is_char() ? a[i].str() : std::string();
}

// A whole number argument, `dflt` when it is left out or not a number.
long long whole(const Args& a, size_t i, long long dflt) {
    if (!a[i].is_num()) return dflt;
    double d = a[i].num();
    if (!(d > -9e15 && d < 9e15)) return dflt;
    return static_cast<long long>(d);
}

int handle_arg(const Args& a, size_t i) {
    long long h = whole(a, i, -1);
    return h >= 0 && h < 1000000 ? static_cast<int>(h) : -1;
}

Value num(double d, int width = 10) {
    return Value(d, width, 0);
}

// The native path of a memory file named in the program's form.
std::string memory_file(const Args& a, size_t i) {
    return fs::map_path(text_or_empty(a, i));
}

// ---- Files and folders ------------------------------------------------------------------------

const Builtin file_("FILE", [](Args& a) -> Value {
    std::string p = text_or_empty(a, 0);
    return Value(!p.empty() && fs::file(p));
});

const Registrar ferase_("FERASE", [](Args& a) -> Value {
    if (!a[0].is_char()) return num(-1);
    return num(fs::ferase(a[0].str()));
});

const Registrar frename_("FRENAME", [](Args& a) -> Value {
    if (!a[0].is_char() || !a[1].is_char()) return num(-1);
    return num(fs::frename(a[0].str(), a[1].str()));
});

const Builtin directory_("DIRECTORY", [](Args& a) -> Value {
    return fs::directory(text_or_empty(a, 0), text_or_empty(a, 1));
});

const Builtin curdir_("CURDIR",
                      [](Args& a) -> Value { return Value(fs::curdir(text_or_empty(a, 0))); });

const Builtin isdir_("ISDIR", [](Args& a) -> Value {
    std::string p = text_or_empty(a, 0);
    return Value(!p.empty() && fs::isdir(p));
});

const Registrar makedir_("MAKEDIR", [](Args& a) -> Value {
    std::string p = text_or_empty(a, 0);
    return Value(!p.empty() && fs::makedir(p));
});

// ---- Low-level file handles -------------------------------------------------------------------

const Registrar fcreate_("FCREATE", [](Args& a) -> Value {
    if (!a[0].is_char()) return num(-1);
    return num(fs::fcreate(a[0].str(), static_cast<int>(whole(a, 1, 0))));
});

const Registrar fopen_("FOPEN", [](Args& a) -> Value {
    if (!a[0].is_char()) return num(-1);
    return num(fs::fopen(a[0].str(), static_cast<int>(whole(a, 1, fs::FO_READ))));
});

// FREAD(handle, @buffer, n): as the runtime, the buffer keeps its length and receives the bytes
// read at its start; asking for more than the buffer holds (or a buffer not passed by
// reference) reads nothing.
const Registrar fread_("FREAD", [](Args& a) -> Value {
    int h = handle_arg(a, 0);
    long long n = whole(a, 2, 0);
    if (h < 0 || !a.by_ref(1) || !a[1].is_char() || n <= 0) return num(0);
    std::string buffer = a[1].str();
    if (static_cast<unsigned long long>(n) > buffer.size()) return num(0);
    std::string got;
    long r = fs::fread(h, got, static_cast<long>(n));
    if (r > 0) {
        buffer.replace(0, got.size(), got);
        a[1] = Value(std::move(buffer));
    }
    return num(static_cast<double>(r));
});

const Registrar fwrite_("FWRITE", [](Args& a) -> Value {
    int h = handle_arg(a, 0);
    if (h < 0 || !a[1].is_char()) return num(0);
    return num(static_cast<double>(fs::fwrite(h, a[1].str(), static_cast<long>(whole(a, 2, -1)))));
});

const Registrar fseek_("FSEEK", [](Args& a) -> Value {
    int h = handle_arg(a, 0);
    if (h < 0) return num(0);
    return num(static_cast<double>(
        fs::fseek(h, static_cast<long>(whole(a, 1, 0)), static_cast<int>(whole(a, 2, 0)))));
});

const Registrar fclose_("FCLOSE", [](Args& a) -> Value {
    int h = handle_arg(a, 0);
    return Value(h >= 0 && fs::fclose(h));
});

const Builtin ferror_("FERROR", [](Args&) -> Value { return num(fs::ferror()); });

// ---- Outside programs and the environment -----------------------------------------------------

// RUNSHELL(parameters[, program[, asynchronous]]): never through a command processor.
const Registrar runshell_("RUNSHELL", [](Args& a) -> Value {
    bool async = a[2].is_log() && a[2].log();
    return num(fs::runshell(text_or_empty(a, 0), text_or_empty(a, 1), async));
});

Value environment(Args& a) {
    std::string name = text_or_empty(a, 0);
    const char* v = name.empty() ? nullptr : std::getenv(name.c_str());
    if (v) return Value(std::string(v));
    return Value(text_or_empty(a, 1));  // GETENV's default when the variable is not set
}
const Builtin getenv_("GETENV", environment);
const Builtin xgetenv_("XGETENV", environment);

// ---- Memory files -----------------------------------------------------------------------------

const Builtin memorxpf_("MEMORXPF", [](Args&) -> Value { return Value(memorxpf()); });

const Builtin fmemorxpf_("FMEMORXPF",
                         [](Args& a) -> Value { return Value(fmemorxpf(text_or_empty(a, 0))); });

// _SYMSAVE(file, lFlag, mask) and SYMSAVE(file, mask): the publics matching the mask; the
// memory-file extension is added to a name without one.
const Registrar symsave_under_("_SYMSAVE", [](Args& a) -> Value {
    if (!a[0].is_char()) arg_error("_SYMSAVE", a);
    std::string mask = a[2].is_char() ? a[2].str() : std::string("*");
    return Value(save_memvars(memory_file(a, 0), mask));
});
const Registrar symsave_("SYMSAVE", [](Args& a) -> Value {
    if (!a[0].is_char()) arg_error("SYMSAVE", a);
    std::string mask = a[1].is_char() ? a[1].str() : std::string("*");
    return Value(save_memvars(memory_file(a, 0), mask));
});

// RESTFROM(file[, lAdditive]): true when the file was read without damage.
const Registrar restfrom_("RESTFROM", [](Args& a) -> Value {
    if (!a[0].is_char()) arg_error("RESTFROM", a);
    bool additive = a[1].is_log() && a[1].log();
    return Value(restore_memvars(memory_file(a, 0), additive).ok());
});

// SYMNILPRIVATES(lFlag, mask): the visible privates matching the mask become nil.
const Registrar symnilprivates_("SYMNILPRIVATES", [](Args& a) -> Value {
    std::string mask = a[1].is_char() ? a[1].str() : std::string();
    if (!mask.empty()) memvar::nil_privates(mask);
    return Value();
});

// ---- The event log and who this run is ---------------------------------------------------------

const Registrar raport_("RAPORT", [](Args& a) -> Value {
    return Value(fs::raport(static_cast<int>(whole(a, 0, 0)), a[1].is_char() ? a[1].str() : ""));
});

const Registrar nazwa_procesu_("NAZWA_PROCESU",
                               [](Args&) -> Value { return Value(fs::nazwa_procesu()); });

const Builtin station_nr_("STATION_NR", [](Args&) -> Value { return num(fs::station_nr(), 2); });

const Builtin path_to_exe_("_PATH_TO_EXE",
                           [](Args&) -> Value { return Value(fs::_path_to_exe()); });

}  // namespace

}  // namespace platform::expr::builtin
