/*
 * Gives tests a scratch folder, whole-file byte access and a way to run a child program and
 * collect what it prints. python builds an argument list for run, which forks, reads the pipe to
 * its end and then reaps the child.
 */
#include "tests/platform/db/db_testing.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include "tests/support/folder_tree.h"

namespace platform::db::testing {

TempFolder::TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zel_db_XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so tmpl is the folder's path afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = tmpl;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    zel_test::remove_tree(path_, ec);
}

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

std::string run(const std::vector<std::string>& argv, int* rc) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only if execv fails; _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(127);
    }
    // While the parent held its own write end open, read would never report the end of the output.
    close(out[1]);
    std::string result;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) result.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    // Waiting before reading could hang: a child with more output than the pipe holds would block
    // and never exit.
    waitpid(pid, &status, 0);
    if (rc) *rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string python(const std::string& script, const std::vector<std::string>& args, int* rc) {
    std::vector<std::string> argv{"/usr/bin/python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, rc);
}

}  // namespace platform::db::testing
