// Prints one variable of a memory file: texts without trailing blanks, numbers as STR gives
// them trimmed, logicals as .T. / .F.; exit code 1 when the file or the variable is missing.
#include <cstdio>

#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"

int main(int argc, char** argv) {
    using namespace platform;
    if (argc != 3) {
        std::fprintf(stderr, "usage: app_memcheck <memory file> <variable>\n");
        return 2;
    }
    MemRestoreResult r = restore_memvars(argv[1], false);
    const Value* v = memvar::find(argv[2]);
    if (!r.opened || !v) return 1;
    std::string out = v->is_char()  ? rtrim(v->str())
                      : v->is_num() ? alltrim(str(*v))
                      : v->is_log() ? (v->log() ? ".T." : ".F.")
                                    : to_display(*v);
    std::printf("%s\n", out.c_str());
    return 0;
}
