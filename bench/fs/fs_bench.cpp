// Path mapping runs before every file the program opens; the event log line is written under
// a lock by many stations. Goals: an existing name in its exact case well under 5 us, a name
// in another case in a folder of 1000 files under 500 us, one log line under 50 us.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fs/paths.h"
#include "platform/fs/raport.h"

namespace {

struct Folder {
    Folder() {
        std::string templ = (std::filesystem::temp_directory_path() / "zelfsb.XXXXXX").string();
        path = ::mkdtemp(templ.data());
        std::filesystem::create_directories(path + "/Dane/0001");
        for (int i = 0; i < 1000; ++i)
            std::ofstream(path + "/Dane/0001/Plik" + std::to_string(i) + ".dbf") << "x";
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
};

void BM_MapExactName(benchmark::State& state) {
    Folder f;
    std::string p = f.path + "/Dane/0001/Plik500.dbf";
    for (auto _ : state) benchmark::DoNotOptimize(platform::fs::map_path(p));
}
BENCHMARK(BM_MapExactName);

void BM_MapOtherCaseInLargeFolder(benchmark::State& state) {
    Folder f;
    std::string p = f.path + "/DANE/0001/PLIK500.DBF";
    for (auto _ : state) benchmark::DoNotOptimize(platform::fs::map_path(p));
}
BENCHMARK(BM_MapOtherCaseInLargeFolder);

void BM_EventLogLine(benchmark::State& state) {
    Folder f;
    platform::fs::set_event_log_folder(f.path);
    for (auto _ : state) platform::fs::raport(6200, "Start dziennika operacji magazynowych");
    platform::fs::set_event_log_folder("");
}
BENCHMARK(BM_EventLogLine);

}  // namespace

BENCHMARK_MAIN();
