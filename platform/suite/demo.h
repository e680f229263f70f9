// Demo and benchmark data folders, made by the administration program.
//
// The demo: the configuration folder with the home VAT rates and three operators, the
// enterprise 0001 (a VAT payer, two warehouses) and 0002 (not a VAT payer, two warehouses), a
// branch each with every document kind and its numbering template, units of measure, about
// 200 goods of every goods type with prices, VAT rates and stock (some in several lots with
// different purchase prices) and about 50 customers and suppliers with valid NIPs.
// The large folder: the same set-up with 100 000 goods, 10 000 customers and 1 000 000
// document items in 100 000 documents, for benchmarks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::suite {

struct DemoSize {
    int goods = 200;
    int customers = 50;
    int documents = 0;       // headers of enterprise 0001
    int items_per_doc = 10;  // items of each
};
DemoSize demo_size();
DemoSize large_size();

// Builds the folders under the configuration folder of the run (_KAT_INI). Refused when the
// configuration folder already holds enterprises. Gives the tables that could not be made.
std::vector<std::string> build_demo(const DemoSize& size);

// The demo's documents are written by the layer that owns the documents' save, which installs
// the writer here; demo_documents() runs it (on the demo folder just built, the configuration
// folder of the run current) and gives what could not be written. Without a writer: nothing.
using DemoDocumentsWriter = std::function<std::vector<std::string>()>;
void set_demo_documents_writer(DemoDocumentsWriter writer);
std::vector<std::string> demo_documents();

// Check digit of an EAN-13 code of 12 digits.
int ean13_check(const std::string& twelve);
// A valid NIP (10 digits) made from a seed.
std::string demo_nip(uint32_t seed);

}  // namespace platform::suite
