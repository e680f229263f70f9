// The additional-data choice lists of the exchanges' settings screens (see adddata_lists.h).
#include "exchange/adddata_lists.h"

#include "platform/core/memfile.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"

using namespace platform;

namespace exchange {

std::vector<std::string> definition_list(const std::string& file, const char* count,
                                         const char* hash, const char* name) {
    // The width of 36 matches the definition entries: four for the number, two for ": " and thirty
    // for the name.
    std::vector<std::string> list = {padr(" Brak", 36)};
    if (!fs::file(file)) return list;
    const MemVars vars = read_memvars(fs::map_path(file));
    // Names are matched without regard to case; a variable the file lacks gives an empty value,
    // which as a count means no definitions.
    auto find = [&](const std::string& n) -> Value {
        for (const auto& [k, v] : vars)
            if (lower_ascii(k) == lower_ascii(n)) return v;
        return {};
    };
    const Value c = find(count);
    const int n = c.is_num() ? static_cast<int>(c.num()) : 0;
    // Definitions are numbered from 1 in the file, so the first takes fx_hash1 and fx_n1. A number
    // 7 named Kolor becomes "   7: Kolor", with the name padded.
    for (int i = 1; i <= n; ++i)
        list.push_back(str(find(hash + std::to_string(i)).as_num(), 4, 0) + ": " +
                       padr(find(name + std::to_string(i)).as_str(), 30));
    return list;
}

std::vector<std::string> document_data_list() {
    return definition_list(suite::przeds_path() + fmemorxpf("faktury.mem"), "fx_ilosc", "fx_hash",
                           "fx_n");
}

std::vector<std::string> goods_data_list() {
    return definition_list(suite::przeds_path() + suite::_kat_mem() + "\\MD" +
                               strtran(suite::przeds(), " ", "_") + suite::zaklad() + memorxpf(),
                           "md_ilosc", "md_hash", "md_n");
}

// Both sides are trimmed, so "7" and "   7" name the same entry. The search starts past " Brak",
// and the index is raised by one because callers count from 1: a match at list[1] returns 2.
int definition_entry(const std::vector<std::string>& list, const std::string& stored) {
    if (stored.substr(0, std::min<size_t>(4, stored.size())) == "brak") return 1;
    const std::string s = alltrim(stored);
    if (s.empty()) return 1;
    for (size_t i = 1; i < list.size(); ++i)
        if (alltrim(list[i].substr(0, 4)) == s) return static_cast<int>(i + 1);
    return 1;
}

// The reverse of definition_entry: choice 2 on "   7: Kolor" stores "   7", and a choice outside
// the list stores "brak".
std::string definition_setting(const std::vector<std::string>& list, int chosen) {
    return chosen <= 1 || chosen > static_cast<int>(list.size())
               ? "brak"
               : list[static_cast<size_t>(chosen - 1)].substr(0, 4);
}

}  // namespace exchange
