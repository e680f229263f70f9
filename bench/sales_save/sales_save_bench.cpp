// The sales save WRITE_ALL of a 100-line invoice on a large register: 100 goods items with
// 1 000 purchase-price lots each among 20 000 other goods. Each iteration is one whole save as
// the editor makes it (lock set, journal, header, reference and number under the locks, lines,
// stock with the lot analysis, stage 30, replay), without printout or postings; filling the
// work table is not timed. The counters give the records read and written, the files forced to
// disk and the processor time in user code and in the kernel per document.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/save_register.h"
#include "bench/support/bench_support.h"
#include "documents/numbering.h"
#include "platform/core/dates.h"
#include "platform/core/file_io.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/io_counts.h"
#include "platform/db/locks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/keys.h"
#include "sales/driver/driver.h"
#include "stock/journal/journal.h"
#include "tests/support/config_folder.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace suite = platform::suite;

using save_bench::goods;
using save_bench::kGoods;
using save_bench::Run;

Run* g_run = nullptr;
// The files forced to disk per saved document, as the save measured them (24 before it runs).
double g_syncs_per_doc = 24;

// The process's processor time so far, in user code and in the kernel (ms), and its page
// faults (the mapped tables' pages it touched afresh).
struct Usage {
    double user = 0, kernel = 0, faults = 0;
    Usage operator-(const Usage& o) const {
        return {user - o.user, kernel - o.kernel, faults - o.faults};
    }
};
Usage usage() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {ms(u.ru_utime), ms(u.ru_stime), static_cast<double>(u.ru_minflt + u.ru_majflt)};
}
std::pair<double, double> cpu_ms() {
    const Usage u = usage();
    return {u.user, u.kernel};
}

// What the saves cost the process, summed over them: processor time and page faults, reported
// per document.
class SaveCosts {
  public:
    void start() { at_ = usage(); }
    void stop() { add(usage() - at_); }
    // A save's cost measured elsewhere.
    void add(const Usage& u) {
        sum_.user += u.user;
        sum_.kernel += u.kernel;
        sum_.faults += u.faults;
    }
    // The counters, their names after `prefix`.
    void report(benchmark::State& state, uint64_t docs, const std::string& prefix = "") const {
        const double d = static_cast<double>(docs);
        state.counters[prefix + "user_ms_per_doc"] = sum_.user / d;
        state.counters[prefix + "kernel_ms_per_doc"] = sum_.kernel / d;
        state.counters[prefix + "faults_per_doc"] = sum_.faults / d;
    }

  private:
    Usage sum_, at_;
};

// The calling thread's processor time so far, user code and kernel together (ms): what of a
// stretch's wall time the save's own thread ran, the rest being its waits.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Where a save's time goes: the stretch up to each point of the journal's work (a journal
// created, a stage mark, a master record applied, a master forced, a journal erased) and of the
// save's own steps (shown as "step" and the step's name) is charged to that point, the master
// records of one table together. Reading the processor time is a system call, so it is read
// only at the points between parts: the records applied to a master are charged their wall
// time and file counts, and their processor time goes with the master's forcing that follows
// them.
struct Parts {
    struct Sum {
        double wall = 0, user = 0, kernel = 0, own = 0;
        uint64_t file_reads = 0, file_writes = 0, syncs = 0;
        int order = 0;
        bool cpu = false;
    };
    std::map<std::string, Sum> sums;
    std::string last_point;  // the point last charged, and its entry
    Sum* last = nullptr;
    double wall0 = 0, user0 = 0, kernel0 = 0, own0 = 0;
    uint64_t reads0 = 0, writes0 = 0, syncs0 = 0;

    void start() {
        last = nullptr;
        wall0 = zel_bench::now_ms();
        std::tie(user0, kernel0) = cpu_ms();
        own0 = thread_cpu_ms();
        reads0 = db::table_file_reads();
        writes0 = db::table_file_writes();
        syncs0 = platform::fileio::syncs_done();
    }
    // A point of the journal's work. An applied record is charged its wall time and counts
    // only, the processor time left running on to the next point charged with it. The same
    // point again (the next record applied to one master) takes the entry it had at once: the
    // table should cost next to nothing in the save it measures.
    void at_point(std::string_view point) {
        constexpr std::string_view kApplied = "applied ";
        const bool applied = point.substr(0, kApplied.size()) == kApplied;
        if (!last || point != last_point) {
            last_point = point;
            last = &sum_of(applied ? "applied (each) " + std::string(point.substr(kApplied.size()))
                                   : std::string(point));
        }
        charge(*last, !applied);
    }
    void charge(const std::string& point) { charge(sum_of(point), true); }
    Sum& sum_of(const std::string& point) {
        Sum& s = sums[point];
        if (s.order == 0) s.order = static_cast<int>(sums.size());
        return s;
    }
    void charge(Sum& s, bool with_cpu) {
        const double wall = zel_bench::now_ms();
        const uint64_t reads = db::table_file_reads(), writes = db::table_file_writes();
        const uint64_t syncs = platform::fileio::syncs_done();
        s.wall += wall - wall0;
        if (with_cpu) {
            const auto [user, kernel] = cpu_ms();
            const double own = thread_cpu_ms();
            s.cpu = true;
            s.user += user - user0;
            s.kernel += kernel - kernel0;
            s.own += own - own0;
            user0 = user;
            kernel0 = kernel;
            own0 = own;
        }
        s.file_reads += reads - reads0;
        s.file_writes += writes - writes0;
        s.syncs += syncs - syncs0;
        wall0 = wall;
        reads0 = reads;
        writes0 = writes;
        syncs0 = syncs;
    }
    void print(uint64_t docs) const {
        if (!docs || sums.empty()) return;
        std::vector<std::pair<int, const std::pair<const std::string, Sum>*>> rows;
        for (const auto& e : sums) rows.push_back({e.second.order, &e});
        std::sort(rows.begin(), rows.end());
        const double d = static_cast<double>(docs);
        std::printf("\nWhere a save's time goes, per document (stretch ending at the point;\n"
                    "the processor time of applied records is in the forcing after them; user\n"
                    "and kernel: the process's, with its forcing threads; thread: the save's own\n"
                    "thread, the rest of its wall time spent waiting):\n");
        std::printf("  %-26s %9s %9s %9s %9s %8s %8s %6s\n", "part", "wall ms", "user ms",
                    "kernel ms", "thread ms", "reads", "writes", "syncs");
        double thread = 0, wall = 0;
        for (const auto& [o, e] : rows) {
            char user[16] = "        -", kernel[16] = "        -", own[16] = "        -";
            if (e->second.cpu) {
                std::snprintf(user, sizeof user, "%9.2f", e->second.user / d);
                std::snprintf(kernel, sizeof kernel, "%9.2f", e->second.kernel / d);
                std::snprintf(own, sizeof own, "%9.2f", e->second.own / d);
            }
            thread += e->second.own / d;
            wall += e->second.wall / d;
            std::printf("  %-26s %9.2f %9s %9s %9s %8.0f %8.0f %6.1f\n", e->first.c_str(),
                        e->second.wall / d, user, kernel, own,
                        static_cast<double>(e->second.file_reads) / d,
                        static_cast<double>(e->second.file_writes) / d,
                        static_cast<double>(e->second.syncs) / d);
        }
        std::printf("  %-26s %9.2f %9s %9s %9.2f   (the save's thread waited %.2f ms)\n",
                    "the whole save", wall, "", "", thread, wall - thread);
    }
};
Parts g_parts;
uint64_t g_parts_docs = 0;

bool first_save(Run& run);

// The register the saves of the benchmarks below are made on, with its first save made (none
// when that save was refused: the benchmark is skipped).
Run* saving_run(benchmark::State& state) {
    static bool refused = false;
    if (!g_run) {
        g_run = new Run;
        refused = !first_save(*g_run);
    }
    if (refused) {
        state.SkipWithError("save refused");
        return nullptr;
    }
    return g_run;
}

void BM_WriteAllInvoice100Lines(benchmark::State& state) {
    Run* saving = saving_run(state);
    if (!saving) return;
    Run& run = *saving;
    uint64_t reads = 0, writes = 0, syncs = 0, docs = 0, file_reads = 0, file_writes = 0;
    SaveCosts costs;
    zel_bench::IterationTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        auto scope = run.prepare();
        state.ResumeTiming();
        times.start();
        const uint64_t r0 = db::records_read(), w0 = db::records_written();
        const uint64_t s0 = platform::fileio::syncs_done();
        costs.start();
        const uint64_t fr0 = db::table_file_reads(), fw0 = db::table_file_writes();
        g_parts.start();
        zel_bench::profile(true);
        stock::set_journal_point_hook([](std::string_view point) { g_parts.at_point(point); });
        sales::set_save_point_hook([](std::string_view point) {
            g_parts.at_point("step " + std::string(point));
            return true;
        });
        const bool saved = sales::write_all(Value("nie"), Value(false), Value());
        sales::set_save_point_hook({});
        stock::set_journal_point_hook({});
        zel_bench::profile(false);
        times.stop();
        g_parts.charge("to the end of the save");
        if (!saved) {
            state.SkipWithError("save refused");
            break;
        }
        file_reads += db::table_file_reads() - fr0;
        file_writes += db::table_file_writes() - fw0;
        ++g_parts_docs;
        reads += db::records_read() - r0;
        writes += db::records_written() - w0;
        syncs += platform::fileio::syncs_done() - s0;
        costs.stop();
        ++docs;
        state.PauseTiming();
        scope.reset();
        state.ResumeTiming();
    }
    if (docs) {
        state.counters["record_reads_per_doc"] = static_cast<double>(reads) / docs;
        state.counters["record_writes_per_doc"] = static_cast<double>(writes) / docs;
        state.counters["file_reads_per_doc"] = static_cast<double>(file_reads) / docs;
        state.counters["file_writes_per_doc"] = static_cast<double>(file_writes) / docs;
        state.counters["fsyncs_per_doc"] = static_cast<double>(syncs) / docs;
        g_syncs_per_doc = static_cast<double>(syncs) / docs;
        costs.report(state, docs);
    }
    times.report(state);
}
BENCHMARK(BM_WriteAllInvoice100Lines)->Unit(benchmark::kMillisecond)->Iterations(20);

// The peer: the durability floor of one save on this disk at this moment, as many writes of a
// page each forced to disk as the save forces files, nothing else.
void BM_DurabilityFloor(benchmark::State& state) {
    const std::string path = zel_bench::scratch_folder() + "/floor.bin";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        state.SkipWithError("cannot make the file");
        return;
    }
    const std::string page(4096, 'x');
    const int n = static_cast<int>(g_syncs_per_doc + 0.5);
    zel_bench::IterationTimes times;
    for (auto _ : state) {
        times.start();
        for (int i = 0; i < n; ++i)
            if (::pwrite(fd, page.data(), page.size(), static_cast<off_t>(i) * 4096) < 0 ||
                ::fsync(fd) != 0)
                state.SkipWithError("write or flush failed");
        times.stop();
    }
    ::close(fd);
    state.counters["fsyncs_per_doc"] = n;
    times.report(state);
}
BENCHMARK(BM_DurabilityFloor)->Unit(benchmark::kMillisecond)->Iterations(20);

// The second peer: the save's own writes alone. One save more, not timed, is watched at the file
// layer; each iteration then makes the same file changes in the same order with nothing else:
// every write at its place with its length, every forced write, cut, creation, rename and
// removal. A file that was there before the save is written in place with the bytes it holds
// now (so nothing changes, yet every page the save made dirty is dirty again and forced where
// the save forced it); a file the save made is made again in a folder of its own with the
// bytes the save wrote. Appends to a file that was there are written over its last bytes
// instead, so the file's growth is not counted: a floor the save cannot go under.
struct FileOp {
    platform::fileio::FileEvent::Kind kind;
    std::string path, to;
    uint64_t off = 0;
    std::string bytes;
    bool with_next = false;  // a sync made at the same time as the next one
};
std::vector<FileOp>* g_watched = nullptr;

void watch(const platform::fileio::FileEvent& e) {
    using K = platform::fileio::FileEvent::Kind;
    FileOp op;
    op.kind = e.kind;
    op.off = e.off;
    op.path = *e.path;
    if (e.to) op.to = *e.to;
    op.with_next = e.with_next;
    if (e.kind == K::Write) op.bytes.assign(static_cast<const char*>(e.bytes), e.n);
    g_watched->push_back(std::move(op));
}

class WriteSet {
public:
    // on_copies: a file that was there is written in a copy of it made once in the scratch
    // folder (and forced there), so that saves made between two replays meet their files as
    // they left them; else in the file itself.
    explicit WriteSet(bool on_copies = false) : on_copies_(on_copies) {}

    // Watches one whole save (not timed), after one not watched: the first save on a register
    // makes files the later ones find.
    bool record(Run& run) {
        {
            auto scope = run.prepare();
            if (!sales::write_all(Value("nie"), Value(false), Value())) return false;
        }
        std::vector<FileOp> ops;
        g_watched = &ops;
        auto scope = run.prepare();
        platform::fileio::watch_files(&watch);
        const bool saved = sales::write_all(Value("nie"), Value(false), Value());
        platform::fileio::watch_files(nullptr);
        scope.reset();
        g_watched = nullptr;
        if (!saved) return false;
        ops_ = std::move(ops);
        return plan();
    }

    // Makes the recorded changes once; false when a system call failed.
    bool replay() {
        using K = platform::fileio::FileEvent::Kind;
        std::map<std::string, int> made;  // scratch files open, by their scratch name
        bool ok = true;
        auto made_fd = [&](const std::string& p) {
            auto it = made.find(p);
            return it == made.end() ? -1 : it->second;
        };
        // A file the save made by other means than creation here is made at its first change.
        auto make = [&](const std::string& p) {
            const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) made[p] = fd;
            return fd;
        };
        std::vector<int> together, folders;
        for (const Step& st : steps_) {
            const FileOp& op = ops_[st.op];
            const bool in_place = st.fd >= 0;
            int fd = in_place ? st.fd : made_fd(st.scratch);
            if (fd < 0 && !in_place &&
                (op.kind == K::Write || op.kind == K::Sync || op.kind == K::Truncate))
                fd = make(st.scratch);
            switch (op.kind) {
                case K::Create:
                    if (int old = made_fd(st.scratch); old >= 0) ::close(old);
                    if (make(st.scratch) < 0) ok = false;
                    break;
                case K::Write:
                    if (fd < 0 || ::pwrite(fd, st.bytes->data(), st.bytes->size(),
                                           static_cast<off_t>(op.off)) < 0)
                        ok = false;
                    break;
                case K::Sync: {
                    // Files the save forced at the same time are forced so here too.
                    if (fd < 0) {
                        ok = false;
                        break;
                    }
                    together.push_back(fd);
                    if (op.with_next) break;
                    std::vector<int> errs(together.size(), 0);
                    platform::fileio::force_together(together.data(), together.size(),
                                                     errs.data());
                    for (int e : errs)
                        if (e != 0) ok = false;
                    together.clear();
                    for (int dir : folders) ::close(dir);
                    folders.clear();
                    break;
                }
                case K::Truncate:
                    if (!in_place && (fd < 0 || ::ftruncate(fd, static_cast<off_t>(op.off)) != 0))
                        ok = false;
                    break;
                case K::Remove:
                    if (int old = made_fd(st.scratch); old >= 0) {
                        ::close(old);
                        made.erase(st.scratch);
                    }
                    // As the save removes its journal: the space is given back after.
                    platform::fileio::remove_file(st.scratch,
                                                  platform::fileio::SpaceFreeing::Later);
                    break;
                case K::Rename: {
                    // A file an earlier save made for this one (the journal's header table made
                    // ahead) is made here first.
                    if (made_fd(st.scratch) < 0 && ::access(st.scratch.c_str(), F_OK) != 0 &&
                        make(st.scratch) < 0)
                        ok = false;
                    if (::rename(st.scratch.c_str(), st.scratch_to.c_str()) != 0) ok = false;
                    if (int old = made_fd(st.scratch); old >= 0) {
                        made.erase(st.scratch);
                        if (int over = made_fd(st.scratch_to); over >= 0) ::close(over);
                        made[st.scratch_to] = old;
                    }
                    break;
                }
                case K::SyncFolder: {
                    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
                    if (dir < 0) {
                        ok = false;
                    } else if (op.with_next) {
                        // Forced with the files that follow, closed after them.
                        together.push_back(dir);
                        folders.push_back(dir);
                    } else {
                        if (::fsync(dir) != 0) ok = false;
                        ::close(dir);
                    }
                    break;
                }
            }
        }
        // What the save made and kept goes, so that each iteration starts alike.
        for (const auto& [p, fd] : made) {
            ::close(fd);
            ::unlink(p.c_str());
        }
        return ok;
    }

    size_t writes() const { return count(platform::fileio::FileEvent::Kind::Write); }
    size_t syncs() const { return count(platform::fileio::FileEvent::Kind::Sync); }

    // The files the save forced, by name, one line for the files forced at the same time (a
    // folder forced with them in brackets): where the count of forcings goes.
    void print_forced() const {
        using K = platform::fileio::FileEvent::Kind;
        const auto name = [](const std::string& p) {
            const size_t at = p.find_last_of('/');
            return at == std::string::npos ? p : p.substr(at + 1);
        };
        std::printf("\nThe files one save forces (%zu), those forced together on one line:\n",
                    syncs());
        std::string line;
        int round = 0;
        for (const FileOp& op : ops_) {
            if (op.kind != K::Sync && op.kind != K::SyncFolder) continue;
            line += (line.empty() ? "" : " ") +
                    (op.kind == K::SyncFolder ? "[" + name(op.path) + "]" : name(op.path));
            if (op.with_next) continue;
            std::printf("  %d: %s\n", ++round, line.c_str());
            line.clear();
        }
        if (!line.empty()) std::printf("  %d: %s\n", ++round, line.c_str());
    }

    ~WriteSet() {
        for (const auto& [p, fd] : open_) ::close(fd);
    }

private:
    struct Step {
        size_t op = 0;
        int fd = -1;                         // a file that was there: written in place
        std::string scratch, scratch_to;     // a file the save made: its scratch names
        const std::string* bytes = nullptr;  // what a write writes
        std::string now;                     // a file that was there: the bytes it holds now
    };

    size_t count(platform::fileio::FileEvent::Kind k) const {
        return static_cast<size_t>(std::count_if(ops_.begin(), ops_.end(),
                                                 [k](const FileOp& o) { return o.kind == k; }));
    }

    // A file the save made (or renamed, or that is gone after it) lives in the scratch folder;
    // any other is opened once.
    bool plan() {
        using K = platform::fileio::FileEvent::Kind;
        folder_ = zel_bench::scratch_folder() + "/write-set";
        ::mkdir(folder_.c_str(), 0755);
        std::set<std::string> made;
        for (const FileOp& op : ops_) {
            if (op.kind == K::Create) made.insert(op.path);
            if (op.kind == K::Rename) {
                made.insert(op.path);
                made.insert(op.to);
            }
        }
        auto scratch = [&](const std::string& p) {
            std::string name = p;
            std::replace(name.begin(), name.end(), '/', '_');
            return folder_ + "/" + name;
        };
        steps_.clear();
        steps_.reserve(ops_.size());
        for (size_t i = 0; i < ops_.size(); ++i) {
            const FileOp& op = ops_[i];
            Step st;
            st.op = i;
            st.bytes = &op.bytes;
            if (op.kind == K::SyncFolder || made.count(op.path)) {
                if (op.kind != K::SyncFolder) st.scratch = scratch(op.path);
                if (!op.to.empty()) st.scratch_to = scratch(op.to);
            } else if (op.kind == K::Remove) {
                continue;  // a file that was there is not removed here
            } else {
                auto it = open_.find(op.path);
                if (it == open_.end()) {
                    std::string path = op.path;
                    std::error_code there;
                    if (on_copies_ && std::filesystem::exists(op.path, there)) {
                        path = scratch(op.path) + ".copy";
                        std::error_code ec;
                        std::filesystem::copy_file(
                            op.path, path, std::filesystem::copy_options::overwrite_existing, ec);
                        if (ec) return false;
                    }
                    const int fd = ::open(path.c_str(), O_RDWR);
                    if (fd >= 0 && path != op.path && ::fsync(fd) != 0) {
                        ::close(fd);
                        return false;
                    }
                    if (fd < 0) {
                        made.insert(op.path);
                        st.scratch = scratch(op.path);
                        steps_.push_back(std::move(st));
                        continue;
                    }
                    it = open_.emplace(op.path, fd).first;
                }
                st.fd = it->second;
                if (op.kind == K::Write) {
                    st.now.resize(op.bytes.size());
                    const ssize_t got = ::pread(st.fd, st.now.data(), st.now.size(),
                                                static_cast<off_t>(op.off));
                    st.now.resize(got > 0 ? static_cast<size_t>(got) : 0);
                }
            }
            steps_.push_back(std::move(st));
        }
        for (Step& st : steps_)
            if (st.fd >= 0) st.bytes = &st.now;
        return true;
    }

    std::vector<FileOp> ops_;
    std::vector<Step> steps_;
    std::map<std::string, int> open_;
    std::string folder_;
    bool on_copies_ = false;
};

void BM_WriteSetFloor(benchmark::State& state) {
    if (!g_run) g_run = new Run;
    WriteSet set;
    if (!set.record(*g_run)) {
        state.SkipWithError("the watched save failed");
        return;
    }
    zel_bench::IterationTimes times;
    for (auto _ : state) {
        times.start();
        if (!set.replay()) state.SkipWithError("a write, flush or folder change failed");
        times.stop();
    }
    state.counters["file_writes_per_doc"] = static_cast<double>(set.writes());
    state.counters["fsyncs_per_doc"] = static_cast<double>(set.syncs());
    times.report(state);
    set.print_forced();
}
BENCHMARK(BM_WriteSetFloor)->Unit(benchmark::kMillisecond)->Iterations(20);

// The save and its own writes alone by turns, the writes first in every other iteration: both
// meet the machine and the disk in the same minutes, where the two benchmarks above run one
// after the other. The writes to files that were there go to copies of them, so that the saves
// find the register's files as they left them. The benchmark's time is the save's; the writes
// alone are in its counters.
void BM_WriteAllBesideItsWrites(benchmark::State& state) {
    Run* saving = saving_run(state);
    if (!saving) return;
    Run& run = *saving;
    WriteSet set(true);
    if (!set.record(run)) {
        state.SkipWithError("the watched save failed");
        return;
    }
    zel_bench::IterationTimes saves, floor;
    uint64_t docs = 0;
    const auto replay = [&] {
        const double at = zel_bench::now_ms();
        if (!set.replay()) return false;
        floor.add(zel_bench::now_ms() - at);
        return true;
    };
    for (auto _ : state) {
        const bool floor_first = docs % 2 == 1;
        if (floor_first && !replay()) {
            state.SkipWithError("a write, flush or folder change failed");
            break;
        }
        bool saved = false;
        double ms = 0;
        {
            auto scope = run.prepare();
            const double at = zel_bench::now_ms();
            saved = sales::write_all(Value("nie"), Value(false), Value());
            ms = zel_bench::now_ms() - at;
        }
        if (!saved) {
            state.SkipWithError("save refused");
            break;
        }
        if (!floor_first && !replay()) {
            state.SkipWithError("a write, flush or folder change failed");
            break;
        }
        state.SetIterationTime(ms / 1e3);
        saves.add(ms);
        ++docs;
    }
    if (docs == 0) return;
    saves.report(state);
    floor.report_peer(state, "floor");
}
BENCHMARK(BM_WriteAllBesideItsWrites)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->UseManualTime();

// One save not timed: the first save on a register makes files the later ones find, and the
// first walk of each goods item's lots is the one that passes them all.
bool first_save(Run& run) {
    auto scope = run.prepare();
    return sales::write_all(Value("nie"), Value(false), Value());
}

// The same save on a register whose goods items have 10 000 lots given out (without stock) in
// front of their first lot with stock, as a year of sales leaves them: the cost should
// not grow with them. The two saves are compared made by turns, each on its own register in a
// station of its own, two processes started alike before anything else: both registers then
// have had as many saves when they are measured, and both saves meet the disk and the machine
// in the same state. On this machine the speed of the same save moves by half from one minute
// to the next, more than the lots could add.

// `n` bytes read from the pipe `fd` into `to`, in as many reads as it takes; false when the
// other end is gone first.
bool read_all(int fd, void* to, size_t n) {
    auto* p = static_cast<char*>(to);
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

// What a save made in a station's process cost: its wall time, processor time and faults (ms),
// the records it read, and whether it was made.
struct SaveReply {
    int ok = 0;
    double ms = 0, reads = 0;
    Usage cost;
};

// A station of its own, on a register with given_out lots without stock in front of each goods
// item's lots with stock, serving one save per request.
class SaveStation {
  public:
    SaveStation(int given_out, int lots) : given_out_(given_out), lots_(lots) {}
    // Starts the station, which builds its register (minutes with many lots); ready() waits
    // until it is ready.
    void start() {
        int ask[2], tell[2];
        if (::pipe(ask) != 0 || ::pipe(tell) != 0) return;
        // A station gone is told by a failed write, not by the signal that would end this one.
        ::signal(SIGPIPE, SIG_IGN);
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ask[1]);
            ::close(tell[0]);
            serve(ask[0], tell[1], given_out_, lots_);
        }
        ::close(ask[0]);
        ::close(tell[1]);
        to_ = ask[1];
        from_ = tell[0];
    }
    bool ready() {
        if (!asked_ready_ && pid_ > 0) {
            SaveReply ready;
            ready_ = read_all(from_, &ready, sizeof ready) && ready.ok;
        }
        asked_ready_ = true;
        return ready_;
    }
    // One save made there; ok false when it was refused or the station is gone.
    SaveReply save() {
        SaveReply r;
        const char c = 's';
        if (!ready_ || ::write(to_, &c, 1) != 1 || !read_all(from_, &r, sizeof r)) r.ok = 0;
        return r;
    }
    // The station removes its register and ends.
    void stop() {
        if (pid_ <= 0) return;
        const char c = 'q';
        if (::write(to_, &c, 1) != 1) ::kill(pid_, SIGTERM);
        ::close(to_);
        ::close(from_);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    // The station's process: it never returns into the benchmarks' run.
    [[noreturn]] static void serve(int in, int out, int given_out, int lots) {
        try {
            serve_saves(in, out, given_out, lots);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the station stopped: %s\n", e.what());
            ::_exit(1);
        }
        ::_exit(0);
    }
    static void serve_saves(int in, int out, int given_out, int lots) {
        auto run = std::make_unique<Run>(given_out, lots);
        SaveReply ready;
        ready.ok = first_save(*run) ? 1 : 0;
        bool up = ::write(out, &ready, sizeof ready) == sizeof ready;
        char c = 0;
        while (up && ::read(in, &c, 1) == 1 && c == 's') {
            SaveReply r;
            auto scope = run->prepare();
            const uint64_t r0 = db::records_read();
            const Usage u0 = usage();
            const double t0 = zel_bench::now_ms();
            zel_bench::profile(true);
            r.ok = sales::write_all(Value("nie"), Value(false), Value()) ? 1 : 0;
            zel_bench::profile(false);
            r.ms = zel_bench::now_ms() - t0;
            r.cost = usage() - u0;
            r.reads = static_cast<double>(db::records_read() - r0);
            scope.reset();
            up = ::write(out, &r, sizeof r) == sizeof r;
        }
        // The tables close before their folders go.
        db::areas().close_all();
    }

    int given_out_ = 0, lots_ = 0;
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    bool asked_ready_ = false, ready_ = false;
};
SaveStation g_lots(10000, 100), g_none(0, save_bench::kLots);

// Whether the benchmarks chosen to run take in the save after given-out lots.
bool given_out_wanted() {
    const std::string filter = benchmark::GetBenchmarkFilter();
    if (filter.empty() || filter == "all") return true;
    const std::string name = "BM_WriteAllAfterGivenOutLots/iterations:20/manual_time";
    if (filter[0] == '-') return !std::regex_search(name, std::regex(filter.substr(1)));
    return std::regex_search(name, std::regex(filter));
}

// Each iteration makes one save on each register, the one with none first in every other;
// the benchmark's time is the save after the lots, the save with none is in its counters.
void BM_WriteAllAfterGivenOutLots(benchmark::State& state) {
    if (!g_lots.ready() || !g_none.ready()) {
        state.SkipWithError("a station of the two registers did not start");
        return;
    }
    SaveCosts costs, none_costs;
    double reads = 0;
    uint64_t docs = 0;
    zel_bench::IterationTimes lots, none;
    for (auto _ : state) {
        const bool none_first = docs % 2 == 0;
        const SaveReply before = none_first ? g_none.save() : SaveReply{};
        const SaveReply r = g_lots.save();
        const SaveReply n = none_first ? before : g_none.save();
        if (!r.ok || !n.ok) {
            state.SkipWithError("save refused");
            break;
        }
        state.SetIterationTime(r.ms / 1e3);
        lots.add(r.ms);
        none.add(n.ms);
        ++docs;
        costs.add(r.cost);
        none_costs.add(n.cost);
        reads += r.reads;
    }
    if (docs == 0) return;
    const double d = static_cast<double>(docs);
    state.counters["record_reads_per_doc"] = reads / d;
    costs.report(state, docs);
    none_costs.report(state, docs, "none_");
    lots.report(state);
    none.report_peer(state, "none");
}
BENCHMARK(BM_WriteAllAfterGivenOutLots)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseManualTime();

}  // namespace

namespace {

// Many stations saving at once on one data folder, each a process of its own started before
// this one starts any thread: a register of 100 goods with 10 lots each among the other goods,
// built once, and 16 stations on it, each with its own work table. In a round each of the first
// n stations is told to save a 10-line invoice of goods of its own (the stations' lines overlap
// past the tenth); the round ends when every save has ended. A lock another station holds is
// waited for as long as it is held (the operator's question, asked after the lock policy's
// time, is counted and answered yes). Each save's waits for locks are told by table.
constexpr int kStations = 16;
constexpr int kStationLines = 10;

// What a station's save told: whether it was made, its wall time, the lock questions asked and
// its waits for locks by table (name, count, ms), at most kWaitTables of them.
constexpr int kWaitTables = 8;
constexpr int kSteps = 40;
struct StationReply {
    int ok = 0;
    double ms = 0;
    int questions = 0;
    int windows = 0;  // windows the operator's Enter closed (a number moved on)
    struct Wait {
        char table[16] = {};
        int waits = 0;
        double ms = 0;
    } waits[kWaitTables];
    // The save's time between its steps (the driver's save points, "a>b" from one to the next,
    // "a>end" from the last to the save's end), summed by step, at most kSteps of them.
    struct Step {
        char name[40] = {};
        int times = 0;
        double ms = 0;
    } steps[kSteps];
    // The time the save held its lock set: from the lock set taken (the point "journal") to the
    // locks given back (the save's next pass, "locks", or its end, "follow-up").
    double held_ms = 0;
};

// The save's steps as the driver's save points mark them, timed from each to the next.
class StepClock {
  public:
    void start() {
        last_ = "start";
        at_ = std::chrono::steady_clock::now();
        spans_.clear();
        held_ms_ = 0;
        held_ = false;
    }
    void point(std::string_view name) {
        const std::lock_guard<std::mutex> hold(mutex_);
        const auto now = std::chrono::steady_clock::now();
        add(last_ + ">" + std::string(name), now);
        if (name == "journal") {
            held_ = true;
            held_from_ = now;
        } else if (held_ && (name == "locks" || name == "follow-up")) {
            held_ = false;
            held_ms_ += std::chrono::duration<double, std::milli>(now - held_from_).count();
        }
        last_ = std::string(name);
        at_ = now;
    }
    void end(StationReply& r) {
        const auto now = std::chrono::steady_clock::now();
        if (held_) held_ms_ += std::chrono::duration<double, std::milli>(now - held_from_).count();
        r.held_ms = held_ms_;
        add(last_ + ">end", now);
        int k = 0;
        for (const auto& [name, span] : spans_) {
            if (k == kSteps) break;
            std::snprintf(r.steps[k].name, sizeof r.steps[k].name, "%s", name.c_str());
            r.steps[k].times = span.first;
            r.steps[k].ms = span.second;
            ++k;
        }
    }

  private:
    void add(const std::string& step, std::chrono::steady_clock::time_point now) {
        auto& span = spans_[step];
        ++span.first;
        span.second += std::chrono::duration<double, std::milli>(now - at_).count();
    }
    std::mutex mutex_;  // the journal's points may come from its commit's thread
    std::string last_;
    std::chrono::steady_clock::time_point at_, held_from_;
    bool held_ = false;
    double held_ms_ = 0;
    std::map<std::string, std::pair<int, double>> spans_;
};

class Stations {
  public:
    bool wanted() const {
        const std::string filter = benchmark::GetBenchmarkFilter();
        const std::string name = "BM_StationsSavingAtOnce/16";
        if (filter.empty() || filter == "all") return true;
        if (filter[0] == '-') return !std::regex_search(name, std::regex(filter.substr(1)));
        return std::regex_search(name, std::regex(filter));
    }
    // The register built (in a process of its own) and the stations started on it.
    void start() {
        ::signal(SIGPIPE, SIG_IGN);
        std::fflush(nullptr);
        const pid_t builder = ::fork();
        if (builder == 0) {
            try {
                platform::term::install_virtual();
                save_bench::build(dir_.path(), 0, 10);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(builder, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return;
        for (int st = 0; st < kStations; ++st) {
            int ask[2], tell[2];
            if (::pipe(ask) != 0 || ::pipe(tell) != 0) return;
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(ask[1]);
                ::close(tell[0]);
                serve(st, ask[0], tell[1]);
            }
            ::close(ask[0]);
            ::close(tell[1]);
            station_.push_back({pid, ask[1], tell[0]});
        }
        for (Station& s : station_) {
            StationReply r;
            s.ready = read_all(s.from, &r, sizeof r) && r.ok;
        }
    }
    bool ready(int n) const {
        if (static_cast<int>(station_.size()) < n) return false;
        for (int i = 0; i < n; ++i)
            if (!station_[static_cast<size_t>(i)].ready) return false;
        return true;
    }
    // One round of the first n stations: their replies, the round's wall time in ms.
    std::vector<StationReply> round(int n, double& round_ms) {
        std::vector<StationReply> out(static_cast<size_t>(n));
        const auto t0 = std::chrono::steady_clock::now();
        const char c = 's';
        for (int i = 0; i < n; ++i)
            if (::write(station_[static_cast<size_t>(i)].to, &c, 1) != 1) out[i].ok = -1;
        for (int i = 0; i < n; ++i)
            if (out[i].ok == 0 &&
                !read_all(station_[static_cast<size_t>(i)].from, &out[i], sizeof out[i]))
                out[i].ok = -1;
        round_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                       .count();
        return out;
    }
    void stop() {
        for (Station& s : station_) {
            const char c = 'q';
            if (::write(s.to, &c, 1) != 1) ::kill(s.pid, SIGTERM);
            ::close(s.to);
            ::close(s.from);
            ::waitpid(s.pid, nullptr, 0);
        }
        station_.clear();
    }

  private:
    struct Station {
        pid_t pid = -1;
        int to = -1, from = -1;
        bool ready = false;
    };
    [[noreturn]] void serve(int st, int in, int out) {
        try {
            serve_saves(st, in, out);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "station %d stopped: %s\n", st + 1, e.what());
            ::_exit(1);
        }
        ::_exit(0);
    }
    void serve_saves(int st, int in, int out) {
        ::setenv("ZEL_STATION", std::to_string(st + 1).c_str(), 1);
        platform::term::install_virtual();
        zel_bench::start_demo_station(dir_.path());
        save_bench::declare_sales_settings();
        StationReply ready;
        ready.ok = db::_open_set("STAN_MAG|SKLADNIK|POZYCJE|NAGLOWEK|DOKUMENT", "") &&
                   db::_open_set(
                       "ZAMIEN|ROZRACH|WALUTY|PLATNOSC|SUMY_VAT|VAT|OSS_VAT|VAT_WAL|"
                       "KSIEGA|ZAKLAD_S|KONTRAHE|KNT_OPAK|OSS_ST|OPIS|PRZEDS|ZAKLAD|"
                       "GRUPY|MATGRUPY",
                       std::string(64, 'S'));
        suite::StoreForRun doc_data;
        const std::string work = dir_.path() + "/station" + std::to_string(st + 1);
        std::filesystem::create_directories(work);
        suite::make_work_table(*suite::find_schema("TYMCZAS"), work + "/TYMCZAS", "tymczas");
        int questions = 0;
        db::LockPolicy policy = db::lock_policy();
        policy.on_busy = [&questions](const db::BusyLock&) {
            ++questions;
            return true;
        };
        db::set_lock_policy(policy);
        StepClock clock;
        sales::set_save_point_hook([&clock](std::string_view point) {
            clock.point(point);
            return true;
        });
        // The journal's own points within the steps, but those of each record applied.
        stock::set_journal_point_hook([&clock](std::string_view point) {
            if (!point.starts_with("applied")) clock.point(point);
        });
        if (::write(out, &ready, sizeof ready) != static_cast<ssize_t>(sizeof ready)) return;
        for (char c = 0; ::read(in, &c, 1) == 1 && c == 's';) {
            auto scope = save_bench::new_invoice_state(platform::make_date(2024, 3, 15));
            {
                db::WorkArea& t = *db::areas().find("tymczas");
                db::AreaGuard sel(t.number());
                t.table().zap();
                for (int i = 0; i < kStationLines; ++i)
                    save_bench::add_invoice_line(t, goods((st * kStationLines + i) % kGoods),
                                                 Value(1), 1.0, 10.0, 2.3, "A");
            }
            mv::assign("global_wart", Value(10.0 * kStationLines));
            mv::assign("global_podat", Value(2.3 * kStationLines));
            // A number another station took meanwhile is moved on to the next free one in a
            // window the operator accepts with Enter: the windows shown are counted.
            auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
            while (keys.pending() < 100) keys.key(platform::term::K_ENTER);
            StationReply r;
            questions = 0;
            db::reset_lock_waits();
            const auto t0 = std::chrono::steady_clock::now();
            clock.start();
            r.ok = sales::write_all(Value("nie"), Value(false), Value()) ? 1 : 0;
            r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                       .count();
            clock.end(r);
            r.questions = questions;
            r.windows = 100 - static_cast<int>(keys.pending());
            int k = 0;
            for (const auto& [table, w] : db::lock_waits()) {
                if (k == kWaitTables) break;
                std::snprintf(r.waits[k].table, sizeof r.waits[k].table, "%s", table.c_str());
                r.waits[k].waits = static_cast<int>(w.waits);
                r.waits[k].ms = w.ms;
                ++k;
            }
            scope.reset();
            if (::write(out, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) return;
        }
    }

    zel_test::TempDir dir_{"zel-bench-stations"};
    std::vector<Station> station_;
};
Stations g_stations;
double g_one_station_ms = 0;

// Each iteration is one round of n stations saving at once. Counters: the saves' mean and
// slowest time, the round's, the lock questions, the saves refused, and per save the waits for
// locks and their time by table; a summary against one station alone goes to the error output.
void BM_StationsSavingAtOnce(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (!g_stations.ready(n)) {
        state.SkipWithError("the stations did not start");
        return;
    }
    double sum = 0, slowest = 0, rounds_ms = 0, held = 0;
    int saves = 0, refused = 0, questions = 0, windows = 0, rounds = 0;
    std::map<std::string, std::pair<double, double>> waits;  // table: waits, ms
    std::map<std::string, std::pair<double, double>> steps;  // step: times, ms
    for (auto _ : state) {
        double round_ms = 0;
        const std::vector<StationReply> replies = g_stations.round(n, round_ms);
        state.SetIterationTime(round_ms / 1000);
        rounds_ms += round_ms;
        ++rounds;
        for (const StationReply& r : replies) {
            if (r.ok != 1) {
                ++refused;
                continue;
            }
            ++saves;
            sum += r.ms;
            held += r.held_ms;
            slowest = std::max(slowest, r.ms);
            questions += r.questions;
            windows += r.windows;
            for (const StationReply::Wait& w : r.waits)
                if (w.table[0]) {
                    waits[w.table].first += w.waits;
                    waits[w.table].second += w.ms;
                }
            for (const StationReply::Step& st : r.steps)
                if (st.name[0]) {
                    steps[st.name].first += st.times;
                    steps[st.name].second += st.ms;
                }
        }
    }
    if (saves == 0) return;
    const double mean = sum / saves;
    if (n == 1) g_one_station_ms = mean;
    state.counters["save_mean_ms"] = mean;
    state.counters["save_max_ms"] = slowest;
    state.counters["round_mean_ms"] = rounds_ms / rounds;
    state.counters["locks_held_ms_per_save"] = held / saves;
    state.counters["lock_questions"] = questions;
    state.counters["refused"] = refused;
    state.counters["windows"] = windows;
    std::string by_table;
    for (const auto& [table, w] : waits) {
        state.counters["waits_per_save:" + table] = w.first / saves;
        state.counters["wait_ms_per_save:" + table] = w.second / saves;
        char line[160];
        std::snprintf(line, sizeof line, "    %-10s %6.2f waits, %8.1f ms per save\n",
                      table.c_str(), w.first / saves, w.second / saves);
        by_table += line;
    }
    std::string by_step;
    for (const auto& [step, t] : steps) {
        char line[160];
        std::snprintf(line, sizeof line, "    %-28s %5.2f times, %8.2f ms per save\n", step.c_str(),
                      t.first / saves, t.second / saves);
        by_step += line;
    }
    std::fprintf(stderr,
                 "%2d stations: save mean %.1f ms (%.2fx one alone), slowest %.1f ms (%.2fx), "
                 "round %.1f ms; the lock set held %.1f ms per save (%.0f%% of the save); %d lock "
                 "questions, %d numbers moved on, %d refused; waits for locks by table:\n%s  time "
                 "by step (from one save point to the next):\n%s",
                 n, mean, g_one_station_ms > 0 ? mean / g_one_station_ms : 0, slowest,
                 g_one_station_ms > 0 ? slowest / g_one_station_ms : 0, rounds_ms / rounds,
                 held / saves, 100 * held / sum, questions, windows, refused,
                 by_table.empty() ? "    none\n" : by_table.c_str(), by_step.c_str());
}
BENCHMARK(BM_StationsSavingAtOnce)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Started before this process starts any thread, and ready before anything is measured.
    if (g_stations.wanted()) g_stations.start();
    if (given_out_wanted()) {
        g_lots.start();
        g_none.start();
        g_lots.ready();
        g_none.ready();
    }
    zel_bench::RatioReporter reporter(
        {{"BM_WriteAllInvoice100Lines", "BM_DurabilityFloor", "save over its forced writes alone"},
         {"BM_WriteAllInvoice100Lines", "BM_WriteSetFloor", "save over its own writes alone"},
         {"BM_WriteAllBesideItsWrites", "its own writes alone, by turns",
          "save over its own writes alone, by turns", "floor_ms"},
         {"BM_WriteAllAfterGivenOutLots", "the save with none, by turns",
          "save after 10 000 given-out lots over the save with none", "none_ms"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_lots.stop();
    g_none.stop();
    g_stations.stop();
    g_parts.print(g_parts_docs);
    // The tables close before their folders go.
    db::areas().close_all();
    delete g_run;
    benchmark::Shutdown();
    return 0;
}
