#include "platform/fs/run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/fs/paths.h"

extern char** environ;

namespace platform::fs {

namespace {

// Why a program could not be started, in the program's language.
std::string start_error(int err) {
    switch (err) {
        case ENOENT:
            return "nie ma takiego programu (nie jest zainstalowany?)";
        case EACCES:
            return "brak prawa do jego uruchomienia";
        case ENOEXEC:
            return "plik nie jest programem";
        case ENOMEM:
            return "brak pamie`ci";
        default:
            return "bl`a`d systemu nr " + std::to_string(err);
    }
}

std::mutex g_mutex;
std::string g_last_message;
std::vector<pid_t> g_detached;  // started without waiting; reaped on later runs

void reap_detached() {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (size_t i = 0; i < g_detached.size();) {
        int status = 0;
        pid_t r = ::waitpid(g_detached[i], &status, WNOHANG);
        if (r == g_detached[i] || (r < 0 && errno == ECHILD))
            g_detached.erase(g_detached.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

std::string absolute(const std::string& p) {
    if (!p.empty() && p[0] == '/') return p;
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return p;
    std::string base = buf;
    if (p == ".") return base;
    return base + (base == "/" ? "" : "/") + (p.rfind("./", 0) == 0 ? p.substr(2) : p);
}

bool is_program_path(std::string_view s) {
    return s.find_first_of("/\\") != std::string_view::npos || (s.size() >= 2 && s[1] == ':');
}

// A path in the program's form that an outside program of this system needs mapped.
bool looks_like_windows_path(std::string_view s) {
    bool drive = s.size() >= 3 && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')) &&
                 s[1] == ':' && (s[2] == '\\' || s[2] == '/');
    return drive || s.find('\\') != std::string_view::npos;
}

void set_message(std::string* out, const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_last_message = text;
    }
    if (out) *out = text;
}

}  // namespace

std::string last_run_message() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_last_message;
}

int run_program(const std::vector<std::string>& argv, const RunOptions& options,
                std::string* message) {
    reap_detached();
    if (argv.empty() || argv[0].empty()) {
        set_message(message, "Nie podano programu do uruchomienia");
        return -1;
    }
    for (const std::string& a : argv) {
        if (a.find('\0') != std::string::npos) {
            set_message(message, "Niedozwolony znak w argumencie programu " + argv[0]);
            return -1;
        }
    }
    // Where the program is: a path is mapped; a bare name is looked for in the current folder
    // first, then along PATH.
    std::string program;
    bool search_path = false;
    if (is_program_path(argv[0])) {
        program = absolute(map_path(argv[0]));
    } else {
        std::string local = map_path(argv[0]);
        struct stat st;
        if (::stat(local.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            program = absolute(local);
        } else {
            program = argv[0];
            search_path = true;
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    struct Cleanup {
        posix_spawn_file_actions_t* a;
        ~Cleanup() { posix_spawn_file_actions_destroy(a); }
    } cleanup{&actions};

    // Output files are opened relative to our folder, before the change of folder. The paths
    // live until the program has been started.
    std::string out, err, dir;
    if (!options.stdout_file.empty()) {
        out = absolute(map_path(options.stdout_file));
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0666);
    }
    if (!options.stderr_file.empty()) {
        if (options.stderr_file == options.stdout_file) {
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        } else {
            err = absolute(map_path(options.stderr_file));
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0666);
        }
    }
    if (!options.workdir.empty()) {
        dir = absolute(map_path(options.workdir));
        struct stat st;
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            set_message(message, "Brak katalogu " + options.workdir + " do uruchomienia programu " +
                                     argv[0]);
            return -1;
        }
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    }

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    args.push_back(const_cast<char*>(program.c_str()));
    for (size_t i = 1; i < argv.size(); ++i) args.push_back(const_cast<char*>(argv[i].c_str()));
    args.push_back(nullptr);

    pid_t pid = 0;
    int rc = search_path
                 ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, args.data(), environ)
                 : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    if (rc != 0) {
        set_message(message, "Nie mox`na uruchomic` programu " + argv[0] + ": " + start_error(rc));
        return -1;
    }
    set_message(message, "");
    if (!options.wait) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_detached.push_back(pid);
        return 0;
    }
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &status, 0);
        if (r == pid) break;
        if (r < 0 && errno == EINTR) continue;
        set_message(message, "Utracono kontakt z programem " + argv[0]);
        return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::vector<std::string> split_command_line(std::string_view command) {
    std::vector<std::string> out;
    std::string cur;
    bool in_token = false, quoted = false;
    for (size_t i = 0; i < command.size(); ++i) {
        char c = command[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < command.size() && command[i + 1] == '"') {
                    cur += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (in_token) out.push_back(std::move(cur));
            cur.clear();
            in_token = false;
        } else if (c == '"') {
            quoted = true;
            in_token = true;
        } else {
            cur += c;
            in_token = true;
        }
    }
    if (in_token) out.push_back(std::move(cur));
    return out;
}

int runshell(std::string_view parameters, std::string_view program, bool asynchronous) {
    std::string_view line = parameters;
    size_t lead = line.find_first_not_of(" \t");
    line = lead == std::string_view::npos ? std::string_view() : line.substr(lead);
    if (line.size() >= 2 && line[0] == '/' && (line[1] == 'C' || line[1] == 'c') &&
        (line.size() == 2 || line[2] == ' ' || line[2] == '\t'))
        line.remove_prefix(2);
    std::vector<std::string> argv = split_command_line(line);
    if (!program.empty()) argv.insert(argv.begin(), std::string(program));
    for (size_t i = 1; i < argv.size(); ++i)
        if (looks_like_windows_path(argv[i])) argv[i] = map_path(argv[i]);
    RunOptions options;
    options.wait = !asynchronous;
    return run_program(argv, options);
}

int exit_to_dos(std::string_view command) {
    return runshell(command);
}

}  // namespace platform::fs
