// The ledger check (tests/e2e/ledger_check.py) asked from a test binary: the reader started
// once per binary and asked for one pair of folders after another, and a test's data folder
// copied when its work begins and checked against that copy after it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "folder_tree.h"

namespace zel_test {

// Whether the line is one of the ledger check's violations ("rule: where: what").
inline bool ledger_line(const std::string& line) {
    for (const char* rule :
         {"lots:", "movement:", "returns:", "totals:", "lines:", "numbers:", "postings:",
          "settlements:", "discounts:", "prices:", "identity:", "scope:", "packaging:", "index:"})
        if (line.rfind(rule, 0) == 0) return true;
    return false;
}

// The ledger check (tests/e2e/ledger_check.py) started once and asked for one pair of folders
// after another: a sweep checks hundreds of folders, and starting the interpreter and its table
// reader for each took most of the check's time. The reader keeps nothing from one check to the
// next; each is the run the script makes of its arguments.
class LedgerReader {
  public:
    LedgerReader() = default;
    LedgerReader(const LedgerReader&) = delete;
    LedgerReader& operator=(const LedgerReader&) = delete;
    ~LedgerReader() { stop(); }

    // The check's lines of `after` against `before` and its exit code; false when the reader
    // could not be asked (it is started again at the next check).
    bool check(const std::vector<std::string>& args, std::string& text, int& code) {
        if (pid_ > 0 && owner_ != ::getpid()) {
            stop();  // the reader of the process this one was forked from
            pending_.clear();
        }
        if (pid_ <= 0 && !start()) return false;
        std::string request;
        for (const std::string& a : args) {
            if (a.find_first_of("\t\n") != std::string::npos) return false;
            request += (request.empty() ? "" : "\t") + a;
        }
        request += '\n';
        // A reader gone (killed) fails the check, not the process: the broken pipe's signal is
        // held while writing and taken back unseen.
        sigset_t pipe_signal, before;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
        bool written = true;
        for (size_t done = 0; done < request.size();) {
            const ssize_t w = ::write(to_, request.data() + done, request.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                written = false;
                break;
            }
            done += static_cast<size_t>(w);
        }
        if (!written) {
            const timespec now{0, 0};
            while (::sigtimedwait(&pipe_signal, nullptr, &now) == SIGPIPE) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (!written) {
            stop();
            return false;
        }
        // Up to the line of the record separator and the exit code.
        for (;;) {
            const size_t end = pending_.find('\x1e');
            if (end != std::string::npos) {
                const size_t nl = pending_.find('\n', end);
                if (nl != std::string::npos) {
                    text = pending_.substr(0, end);
                    code = std::atoi(pending_.substr(end + 1, nl - end - 1).c_str());
                    pending_.erase(0, nl + 1);
                    return true;
                }
            }
            char buf[4096];
            const ssize_t r = ::read(from_, buf, sizeof buf);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                text = pending_;
                stop();
                code = -1;
                return true;
            }
            pending_.append(buf, static_cast<size_t>(r));
        }
    }

  private:
    bool start() {
        const std::string script = std::string(ZEL_SOURCE_DIR) + "/tests/e2e/ledger_check.py";
        int down[2], up[2];
        if (::pipe2(down, O_CLOEXEC) != 0) return false;
        if (::pipe2(up, O_CLOEXEC) != 0) {
            ::close(down[0]);
            ::close(down[1]);
            return false;
        }
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(down[0], 0);
            ::dup2(up[1], 1);
            ::dup2(up[1], 2);
            // The reader outlives the check that started it: it keeps none of this process's
            // files open (a table's lock would stay held through it).
            ::close_range(3, ~0U, 0);
            char python[] = "/usr/bin/python3";
            std::string path = script;
            char serve[] = "--serve";
            char* argv[] = {python, path.data(), serve, nullptr};
            ::execv(argv[0], argv);
            _exit(127);
        }
        ::close(down[0]);
        ::close(up[1]);
        if (pid < 0) {
            ::close(down[1]);
            ::close(up[0]);
            return false;
        }
        pid_ = pid;
        owner_ = ::getpid();
        to_ = down[1];
        from_ = up[0];
        pending_.clear();
        return true;
    }
    // Between checks the reader only waits for the next one: it is ended at once (a process
    // forked meanwhile may hold its input open, which would keep it waiting).
    // A child forked from the process that started the reader leaves it to that process.
    void stop() {
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
        to_ = from_ = -1;
        if (pid_ > 0 && owner_ == ::getpid()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    pid_t pid_ = -1, owner_ = -1;
    int to_ = -1, from_ = -1;
    std::string pending_;
};

// The ledger's rules of `after` against `before`: one line per violation ("rule: where: what").
// `reader` is the check started once for many folders (none: one started for this check).
// `resaved` names the stored documents (their references) the work saved again, which may
// have taken another kind, number or party.
inline std::vector<std::string> ledger_violations(const std::string& before,
                                                  const std::string& after,
                                                  const std::vector<std::string>& skip,
                                                  LedgerReader* reader = nullptr,
                                                  const std::vector<std::string>& resaved = {}) {
    std::vector<std::string> args;
    for (const std::string& s : skip) {
        args.push_back("--skip");
        args.push_back(s);
    }
    for (const std::string& r : resaved) {
        args.push_back("--resaved");
        args.push_back(r);
    }
    args.push_back(before);
    args.push_back(after);
    LedgerReader own;
    std::string text;
    int code = -1;
    if (!(reader ? reader : &own)->check(args, text, code)) return {"ledger check: not started"};
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t nl = text.find('\n', at);
        const std::string line = text.substr(at, nl == std::string::npos ? nl : nl - at);
        if (!line.empty()) lines.push_back(line);
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    // A violation's line names its rule; anything else is the check's own failure.
    std::vector<std::string> out_lines;
    bool failed = false;
    for (const std::string& l : lines) {
        if (ledger_line(l))
            out_lines.push_back(l);
        else
            failed = true;
    }
    if (failed || (code != 0 && code != 1) || (code == 1 && out_lines.empty()))
        out_lines.push_back("the ledger check failed (" + std::to_string(code) +
                            "): " + (lines.empty() ? std::string() : lines.back()));
    return out_lines;
}

// The reader of the test binary: started at its first check, ended with the binary.
inline LedgerReader& binary_ledger_reader() {
    static LedgerReader reader;
    return reader;
}

// A test's data folder (the root of the enterprises' folders) watched by the ledger check:
// start() copies it as the test's work finds it, and violations() gives the rules the work
// broke since. The copy goes with the watch.
class LedgerWatch {
  public:
    LedgerWatch() = default;
    LedgerWatch(const LedgerWatch&) = delete;
    LedgerWatch& operator=(const LedgerWatch&) = delete;
    ~LedgerWatch() { drop(); }

    void start(const std::string& root) {
        namespace fs = std::filesystem;
        drop();
        static int watches = 0;
        root_ = root;
        copy_ =
            root + "-ledger-before-" + std::to_string(::getpid()) + "-" + std::to_string(++watches);
        std::error_code ec;
        zel_test::remove_tree(copy_, ec);
        zel_test::copy_tree(root, copy_, ec);
        if (ec) copy_.clear();
    }
    bool started() const { return !copy_.empty(); }
    // The stored documents (references) the work saved again under another kind, number or
    // party.
    void resaved(const std::string& odnosnik) { resaved_.push_back(odnosnik); }
    std::vector<std::string> violations(const std::vector<std::string>& skip = {}) const {
        if (copy_.empty()) return {"ledger check: the folder before the test was not copied"};
        return ledger_violations(copy_, root_, skip, &binary_ledger_reader(), resaved_);
    }
    void drop() {
        if (!copy_.empty()) {
            std::error_code ec;
            zel_test::remove_tree(copy_, ec);
        }
        copy_.clear();
        resaved_.clear();
    }

  private:
    std::string root_, copy_;
    std::vector<std::string> resaved_;
};

}  // namespace zel_test
