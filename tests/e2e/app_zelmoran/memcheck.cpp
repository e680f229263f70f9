// Prints one variable of a memory file: texts without trailing blanks, numbers as STR gives
// them trimmed, logicals as .T. / .F.; exit code 1 when the file or the variable is missing.
// With a third argument the variable is given that value instead (a text, a number or .T. /
// .F., after the variable's present type) and the file is written again with every variable.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"

int main(int argc, char** argv) {
    using namespace platform;
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: app_memcheck <memory file> <variable> [<new value>]\n");
        return 2;
    }
    MemRestoreResult r = restore_memvars(argv[1], false);
    Value* v = memvar::find(argv[2]);
    if (!r.opened || !v) return 1;
    if (argc == 4) {
        std::string text = argv[3];
        if (v->is_char()) {
            *v = Value(text);
        } else if (v->is_num()) {
            char* end = nullptr;
            double n = std::strtod(text.c_str(), &end);
            if (!end || *end != '\0') return 2;
            *v = Value(n);
        } else if (v->is_log()) {
            if (text != ".T." && text != ".F.") return 2;
            *v = Value(text == ".T.");
        } else {
            return 2;
        }
        return save_memvars(argv[1], "*") ? 0 : 1;
    }
    std::string out = v->is_char()  ? rtrim(v->str())
                      : v->is_num() ? alltrim(str(*v))
                      : v->is_log() ? (v->log() ? ".T." : ".F.")
                                    : to_display(*v);
    std::printf("%s\n", out.c_str());
    return 0;
}
