// The stand-in server as a program of its own, for the end-to-end script:
//   ksef_stand_in_server <folder> <seconds> [<token>]
// It writes its address into <folder>/url.txt and its certificate into
// <folder>/stand_in_ca.pem, serves on the loopback address only, takes every FA(3) file put
// into <folder>/odebrane/ as an invoice received by its buyer (Podmiot2), and ends when
// <folder>/stop appears or after <seconds> (at most 600). (A .cc file, so that the test
// binary's collection of .cpp files leaves this main out.)
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

#include "platform/xml/xml.h"
#include "stand_in.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: ksef_stand_in_server <folder> <seconds> [<token>]\n";
        return 1;
    }
    namespace fsys = std::filesystem;
    std::string folder = argv[1];
    int seconds = std::min(600, std::max(1, std::atoi(argv[2])));
    fsys::create_directories(folder + "/odebrane");
    ksef_test::StandIn server(folder, argc > 3 ? argv[3] : "test-token-0001");
    {
        std::ofstream url(folder + "/url.txt.tmp");
        url << server.base_url() << "\n";
    }
    fsys::rename(folder + "/url.txt.tmp", folder + "/url.txt");
    std::set<std::string> taken;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end && !fsys::exists(folder + "/stop")) {
        std::error_code ec;
        for (const auto& f : fsys::directory_iterator(folder + "/odebrane", ec)) {
            std::string path = f.path().string();
            if (f.path().extension() != ".xml" || taken.count(path)) continue;
            taken.insert(path);
            std::ifstream in(path, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            auto doc = platform::xml::Document::load_text(s.str());
            std::string seller =
                doc ? doc->root().child_text("Podmiot1/DaneIdentyfikacyjne/NIP").value_or("") : "";
            std::cout << server.add_received(s.str(), seller) << std::endl;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return 0;
}
