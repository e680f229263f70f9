// A stand-in for the link programs of the cash registers, installed in the fiscal folder under
// the program name of each register family. It checks the command line the family's link is
// given, notes it in "calls.txt" (arguments separated by "|"), and works on the exchange files
// as a link would: a read of sales (or of the price list) copies "<family>.sales" (or
// "<family>.prices", of barcodes "<family>.codes") into the file it was asked to fill; a sending
// copies the file it was given to "<family>.sent" (for a modem password, "sys600.sent" also
// gets the file's permission bits after its contents). "<family>.fail" makes it leave the
// family's error file "<FAMILY>.ERR", "<family>.fail.<operation>" only for that operation;
// "exit.code" makes it end with that code, "exit.code.<operation>" only for that operation.
// The packaging returns (operation "9", or a Novitus read's second file) get "<family>.packaging"
// when it exists; without it the link writes no return file. With "<family>.zeroes" a zeroing
// (operation "4") empties the register: "<family>.sales" is removed.
//
// A compiled program, not a script: the kill tests run a reading hundreds of times, and an
// interpreter's start cost more than the rest of each run.
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Name = std::optional<std::string>;

std::vector<std::string> second;  // a Novitus read's second file (its packaging returns)

[[noreturn]] void refuse(const std::string& why) {
    std::ofstream("calls.txt", std::ios::app) << "REFUSED " << why << "\n";
    std::exit(3);
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

void copy_file(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "cannot copy %s to %s: %s\n", from.c_str(), to.c_str(),
                     ec.message().c_str());
        std::exit(1);
    }
}

std::string need(const Name& name, const char* what) {
    if (!name) {
        std::fprintf(stderr, "no file for %s\n", what);
        std::exit(1);
    }
    return *name;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool all_digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string slash_switch(const std::vector<std::string>& args, char letter) {
    const std::string prefix = std::string("/") + letter;
    for (const std::string& a : args)
        if (a.rfind(prefix, 0) == 0) {
            const std::string rest = a.substr(2);
            return rest.substr(0, rest.find('/'));
        }
    refuse("no " + prefix);
}

// The group's text, or none when the group took no part in the match.
Name group(const std::smatch& m, size_t i) {
    if (!m[i].matched) return std::nullopt;
    return m[i].str();
}

std::string pick(const std::map<std::string, std::string>& table, const std::string& key,
                 const std::string& otherwise) {
    const auto it = table.find(key);
    return it == table.end() ? otherwise : it->second;
}

struct Parsed {
    std::string op;
    Name name;
};

// The operation and the data file of the command line; refuses a line of the wrong form.
Parsed parse(const std::string& family, const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) line += (i ? " " : "") + args[i];
    std::smatch m;
    if (family == "ps2000" || family == "entry" || family == "sharp") {
        if (!std::regex_search(line, std::regex(R"(^/E\d+ /P\d /F\S+)"))) refuse("prefix " + line);
        const std::string name = slash_switch(args, 'F');
        std::string op;
        if (family == "ps2000") {
            if (!std::regex_search(
                    line, m,
                    std::regex(R"(/Q0 /M\S* /N\S* /R\d+ /L(MA|LA|AN) /S1 /C([Uc]) /D([013])$)")))
                refuse("ps2000 " + line);
            op = pick({{"1", "1"}, {"3", "4"}}, m[3].str(), m[2].str() == "U" ? "3" : "2");
        } else if (family == "entry") {
            if (!std::regex_search(line, m, std::regex(R"(/Q2 /(L|D|T|C0)( /S\d)?$)")))
                refuse("entry " + line);
            op = pick({{"L", "1"}, {"D", "2"}, {"T", "3"}, {"C0", "4"}}, m[1].str(), "");
        } else {
            if (!std::regex_search(
                    line, m,
                    std::regex(
                        R"(/F\S+?(/L /CO /U0 /N /I\d+|/D /CO /A |/D /CO |/D /CX )( /B )?/S\d$)")))
                refuse("sharp " + line);
            op = pick({{"/D /CO /A ", "2"}, {"/D /CO ", "3"}, {"/D /CX ", "4"}}, m[1].str(), "1");
        }
        return {op, name};
    }
    if (family == "sys600") {
        if (std::regex_match(line, m, std::regex(R"((CZ|CU|MH|ZB|KB|DB|JM) (\S+))")))
            return {pick({{"CZ", "1"},
                          {"CU", "5"},
                          {"MH", "8"},
                          {"ZB", "12"},
                          {"KB", "13"},
                          {"DB", "14"}},
                         m[1].str(), m[1].str()),
                    m[2].str()};
        if (std::regex_match(line, m, std::regex(R"((AB|Z|MS|MK) (\S+f\.tmp))")) &&
            exists(m[2].str()))
            return {pick({{"AB", "15"}, {"Z", "4"}, {"MS", "6"}, {"MK", "7"}}, m[1].str(), ""),
                    std::nullopt};
        if (!std::regex_match(line, m, std::regex(R"((S|CO|O|OB) (\S+f\.tmp) (\S+))")) ||
            !exists(m[2].str()))
            refuse("sys600 " + line);
        return {pick({{"S", "2"}, {"CO", "3"}, {"O", "9"}, {"OB", "11"}}, m[1].str(), ""),
                m[3].str()};
    }
    if (family == "datecs") {
        if (!std::regex_match(line, m, std::regex(R"(\d \d+ \d+ (\d )?([SDRPZ])( (\S+))?)")))
            refuse("datecs " + line);
        return {pick({{"R", "2"}, {"P", "3"}, {"Z", "4"}, {"D", "10"}}, m[2].str(), "1"),
                group(m, 4)};
    }
    if (family == "posnet") {
        if (std::regex_match(line, m,
                             std::regex(R"(\S+ (COM \d \d+|LAN \S+ \d+) (\d+) (\d+)( (\S+))?)"))) {
            if (std::stol(m[2].str()) < 5000) refuse("posnet wait " + line);
            return {m[3].str(), group(m, 5)};
        }
        if (!std::regex_match(line, m, std::regex(R"(\S+ \d \d+ (\d+) ([^" ]+)("\S*")?)")))
            refuse("posnet " + line);
        std::string name = m[2].str();
        // The manager's password follows the file name (its quotes gone with the grouping).
        std::smatch p;
        const std::string whole = name;
        if (std::regex_match(whole, p, std::regex(R"((\S+?\.[A-Za-z0-9]{3})(\S+))")) &&
            !exists(whole) && exists(p[1].str()))
            name = p[1].str();
        return {m[1].str(), name};
    }
    if (family == "novitus") {
        if (args.size() == 1 && args[0].size() >= 5 &&
            args[0].compare(args[0].size() - 5, 5, "n.par") == 0) {
            std::map<std::string, std::string> keys;
            std::ifstream in(args[0]);
            for (std::string row; std::getline(in, row);) {
                if (!row.empty() && row.back() == '\r') row.pop_back();
                if (const size_t eq = row.find('='); eq != std::string::npos)
                    keys[row.substr(0, eq)] = row.substr(eq + 1);
            }
            if (pick(keys, "Link", "") != "novitus") refuse("novitus parameters");
            if (!pick(keys, "Plik2", "").empty()) second.push_back(keys["Plik2"]);
            const auto plik1 = keys.find("Plik1");
            return {pick(keys, "Operacja", "None"),
                    plik1 == keys.end() ? Name() : Name(plik1->second)};
        }
        if (!std::regex_match(
                line, m, std::regex(R"(\S+ \d \d+ (\d+) (brak|falwi|elzab) \d+ (\S+)( \S+)?)")))
            refuse("novitus " + line);
        if (m[4].matched) second.push_back(m[4].str().substr(1));
        return {m[1].str(), m[3].str()};
    }
    refuse("family");
}

}  // namespace

int main(int argc, char** argv) {
    static const std::map<std::string, std::string> families = {
        {"ps2000.exe", "ps2000"},  {"entry.exe", "entry"},     {"sys600.exe", "sys600"},
        {"sharp.exe", "sharp"},    {"datecs.exe", "datecs"},   {"posnet.exe", "posnet"},
        {"posnnew.exe", "posnet"}, {"novitus.exe", "novitus"}, {"novibezp.exe", "novitus"}};
    const std::string program = lower(fs::path(argv[0]).filename().string());
    const auto fam = families.find(program);
    if (fam == families.end()) refuse("program " + program);
    const std::string family = fam->second;
    const std::vector<std::string> args(argv + 1, argv + argc);
    {
        std::ofstream calls("calls.txt", std::ios::app);
        calls << program;
        for (const std::string& a : args) calls << "|" << a;
        calls << "\n";
    }
    const auto [op, name] = parse(family, args);
    if (exists(family + ".fail") || exists(family + ".fail." + op)) {
        std::ofstream(upper(family) + ".ERR", std::ios::binary) << "Brak pol`a`czenia z kasa`\r\n";
    } else if (op == "9") {
        if (!name) refuse("no packaging-return file");
        if (exists(family + ".packaging")) copy_file(family + ".packaging", *name);
    } else if (op == "2" || op == "3" || op == "11") {
        const std::string source = family + (op == "2"   ? ".sales"
                                             : op == "3" ? ".prices"
                                                         : ".codes");
        if (!name || !exists(*name)) refuse("no file to fill " + (name ? *name : "None"));
        if (exists(source)) copy_file(source, *name);
        if (op == "2" && !second.empty() && exists(family + ".packaging"))
            copy_file(family + ".packaging", second.front());
    } else if (family == "posnet" && op == "14") {
        if (!all_digits(name.value_or(""))) refuse("posnet 14 without a PLU");
    } else if (family == "sys600" && op == "8") {
        const std::string from = need(name, "the modem password");
        copy_file(from, family + ".sent");
        struct stat st {};
        if (stat(from.c_str(), &st) != 0) return 1;
        std::ostringstream mode;
        mode << std::oct << (st.st_mode & 0777);
        std::ofstream(family + ".sent", std::ios::app) << mode.str() << "\n";
    } else if (op == "4" && exists(family + ".zeroes")) {
        std::error_code ec;
        fs::remove(family + ".sales", ec);
    } else if (op == "1" || op == "5" || op == "10" || op == "12" || op == "13" || op == "14") {
        copy_file(need(name, "the sending"), family + ".sent");
    }
    for (const std::string& code_file : {"exit.code." + op, std::string("exit.code")}) {
        if (!exists(code_file)) continue;
        std::ifstream in(code_file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t b = text.find_first_not_of(" \t\r\n");
        text =
            b == std::string::npos ? "" : text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
        return text.empty() ? 0 : std::atoi(text.c_str());
    }
    return 0;
}
