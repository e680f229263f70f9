// brelstan: the administration program of the suite, as far as this installation needs it.
// Creates data folders and adds enterprises, branches, warehouses, document kinds and
// operators. See usage() for the command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/demo.h"
#include "platform/suite/demo_forms.h"
#include "platform/suite/enterprises.h"
#include "platform/suite/folders.h"
#include "platform/suite/ksef_schema.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"

namespace {

using namespace platform;
using namespace platform::suite;

const char* usage() {
    return "Usage:\n"
           "  brelstan [--demo | --large] <config folder>\n"
           "      Creates the configuration folder (suite tables, home VAT rates, the\n"
           "      administrator operator). --demo adds two demo enterprises with goods,\n"
           "      customers and document kinds; --large a benchmark folder (100 000 goods,\n"
           "      10 000 customers, 1 000 000 document items).\n"
           "  brelstan <config folder> add-enterprise <code> <name> [--nip <nip>] [--no-vat]\n"
           "      A new enterprise with its data folder holding every shared table.\n"
           "  brelstan <config folder> add-branch <enterprise> <branch> <name>\n"
           "      A branch, with its program parameter file.\n"
           "  brelstan <config folder> add-warehouse <enterprise> <branch> <number> <name>\n"
           "  brelstan <config folder> add-kinds <enterprise> <branch>\n"
           "      The standard document kinds with their numbering templates.\n"
           "  brelstan <config folder> add-operator <number> <name> <level> [<barred levels>]\n"
           "      [--password-stdin] [--right <code>]...\n"
           "      Barred levels: a text with \"T\" at position n + 1 for each barred level n.\n"
           "      The password is read from the first line of standard input and stored\n"
           "      only as a salted hash.\n"
           "  brelstan <config folder> remove-vat <enterprise> <branch> <kind> <number>\n"
           "      The document's entries removed from the VAT register, as the suite's VAT\n"
           "      module removes them (refused for a closed register month), so that the\n"
           "      program can delete the document or send it again.\n"
           "  brelstan <config folder> list\n"
           "      The enterprises and branches.\n"
           "The config folder is given as the program names it (\"C:\\LUMA_WRK\"); drive letters\n"
           "are mapped through ZEL_DRIVE_<letter>. Codes with blanks are written with \"_\".\n";
}

std::string screen(const std::string& s) {
    return text::to_utf8(text::_p(s), text::data_codepage());
}

void warn(const std::vector<std::string>& problems) {
    for (const std::string& p : problems) std::cerr << "brelstan: warning: " << screen(p) << "\n";
}

// Arguments and the password line are text in the terminal's encoding (UTF-8); the tables keep
// the data code page, so a letter it lacks is refused rather than stored as something else.
std::string data_text(const std::string& utf8) {
    std::string bad;
    if (auto s = text::from_utf8_exact(utf8, text::data_codepage(), &bad)) return *s;
    throw std::invalid_argument("\"" + utf8 + "\": the character \"" + bad +
                                "\" cannot be kept in the data code page (" +
                                std::to_string(text::data_codepage()) + ")");
}

// The commands work on an existing data folder; only the creating forms make one. False (after
// saying which folder was looked for) when it is missing.
bool existing_folder(const std::string& program_path) {
    const std::string native = fs::map_path(program_path);
    std::error_code ec;
    if (std::filesystem::is_directory(native, ec)) return true;
    std::cerr << "brelstan: the data folder " << program_path << " (" << native
              << ") does not exist; create it with \"brelstan " << program_path
              << "\" or map its drive with ZEL_DRIVE_<letter>\n";
    return false;
}

std::string code_arg(std::string s) {
    for (char& c : s)
        if (c == '_') c = ' ';
    return s;
}

// The e-invoice schema set the folder should hold; its absence is told, not fatal.
void warn_schema() {
    std::string why;
    if (!ensure_ksef_schema(&why))
        warn({"brak schematu e-faktury FA(3) w " + ksef_schema_folder() + ": " + why});
}

int run(std::vector<std::string> args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << usage();
        return args.empty() ? 2 : 0;
    }
    std::string mode;
    if (args[0] == "--demo" || args[0] == "--large") {
        mode = args[0];
        args.erase(args.begin());
        if (args.size() != 1) {
            std::cerr << usage();
            return 2;
        }
    }
    _kat_ini(args[0]);
    std::vector<std::string> rest;
    for (auto it = args.begin() + 1; it != args.end(); ++it) rest.push_back(data_text(*it));
    if (!mode.empty()) {
        warn(build_demo(mode == "--large" ? large_size() : demo_size()));
        if (mode == "--demo") warn(demo_documents());
        warn_schema();
        return 0;
    }
    if (rest.empty()) {
        create_config_folder();
        warn_schema();
        return 0;
    }
    const std::string& cmd = rest[0];
    auto need = [&](size_t n) {
        if (rest.size() < n + 1) throw std::invalid_argument("too few arguments for " + cmd);
    };
    if (!existing_folder(args[0])) return 1;
    if (cmd == "list") {
        for (const Enterprise& e : read_enterprises()) {
            std::cout << code_for_file(e.code) << "  " << screen(e.name) << "\n";
            for (const Branch& b : read_branches(e.code))
                std::cout << "    " << code_for_file(b.code) << "  " << screen(b.name) << "\n";
        }
        return 0;
    }
    create_config_folder();
    if (cmd == "add-enterprise") {
        need(2);
        NewEnterprise e;
        e.code = code_arg(rest[1]);
        e.name = rest[2];
        for (size_t i = 3; i < rest.size(); ++i) {
            if (rest[i] == "--no-vat") {
                e.vat_payer = false;
            } else if (rest[i] == "--nip" && i + 1 < rest.size()) {
                e.nip = rest[++i];
            } else {
                throw std::invalid_argument("unknown option " + rest[i]);
            }
        }
        // The short name in capitals, the Polish letters included.
        e.skrot = text::_upper(left(e.name, 10));
        warn(add_enterprise(e, new_installation_rows()));
    } else if (cmd == "add-branch") {
        need(3);
        NewBranch b;
        b.enterprise = code_arg(rest[1]);
        b.code = code_arg(rest[2]);
        b.name = rest[3];
        b.skrot = text::_upper(left(b.name, 10));
        add_branch(b);
        // A new branch prints its documents from the start, as a branch of a new data folder.
        if (!add_default_forms(b.enterprise, b.code)) warn({"szablony wydruko`w"});
    } else if (cmd == "add-warehouse") {
        need(4);
        char* end = nullptr;
        long n = std::strtol(rest[3].c_str(), &end, 10);
        if (!end || *end) throw std::invalid_argument("warehouse number expected: " + rest[3]);
        add_warehouse(code_arg(rest[1]), code_arg(rest[2]), static_cast<int>(n), rest[4]);
    } else if (cmd == "remove-vat") {
        need(4);
        const std::string ref =
            remove_vat_entries(code_arg(rest[1]), code_arg(rest[2]), rest[3], data_text(rest[4]));
        std::cout << "brelstan: " << screen("usunie`to zapisy rejestru VAT dokumentu " + rest[3] +
                                            " " + data_text(rest[4]) + " (odnos`nik " + ref + ")")
                  << "\n";
    } else if (cmd == "add-kinds") {
        need(2);
        add_document_kinds(code_arg(rest[1]), code_arg(rest[2]), standard_document_kinds());
    } else if (cmd == "add-operator") {
        need(3);
        NewOperator op;
        op.numer = std::atoi(rest[1].c_str());
        op.nazwisko = rest[2];
        op.uprawn = std::atoi(rest[3].c_str());
        for (size_t i = 4; i < rest.size(); ++i) {
            if (rest[i] == "--password-stdin") {
                std::string line;
                std::getline(std::cin, line);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                // Typed at the log-in window, the password arrives in the data code page.
                op.password = data_text(line);
                std::fill(line.begin(), line.end(), '\0');
            } else if (rest[i] == "--right" && i + 1 < rest.size()) {
                op.rights.push_back(rest[++i]);
            } else if (op.blokady.empty() && rest[i][0] != '-') {
                op.blokady = rest[i];
            } else {
                throw std::invalid_argument("unknown option " + rest[i]);
            }
        }
        if (op.numer < 1 || op.numer > 999 || op.uprawn < 0 || op.uprawn > 9)
            throw std::invalid_argument("operator number 1-999 and level 0-9 expected");
        add_operator(op);
    } else {
        throw std::invalid_argument("unknown command " + cmd);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int rc = 0;
    bool unwritten = false;
    {
        // However the run ends, the tables it left open are closed here, while everything
        // their writes need still lives; what could not be written is told and fails the run.
        const db::AreasClosedAtEnd tables_closed([&unwritten](const std::string& m) {
            std::cerr << "brelstan: " << screen(m) << "\n";
            unwritten = true;
        });
        try {
            rc = run(std::move(args));
        } catch (const std::invalid_argument& e) {
            std::cerr << "brelstan: " << e.what() << "\n" << usage();
            rc = 2;
        } catch (const std::exception& e) {
            std::cerr << "brelstan: " << screen(e.what()) << "\n";
            rc = 1;
        }
    }
    return rc == 0 && unwritten ? 1 : rc;
}
