// The installation's file of modem AT sequences for the cash registers, "FISK\MODKONF.TXT" in
// the working folder: shown or edited whole from the device register (F2). The program keeps
// the text and does not interpret it.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fiscal/config/config.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"

using namespace platform;

namespace fiscal {

namespace {
const char* const kOpenError = "Bl`a`d otwarcia zbioru \"MODKONF.TXT\" !";
}

bool ed_mod_konf(bool lEdycja) {
    const std::string path = fs::map_path("FISK\\MODKONF.TXT");
    if (!fs::file(path)) {
        if (!lEdycja) {
            tk::kom3(Value("Brak zbioru konfiguracyjnego modemu !"), 0, 0, 3);
            return false;
        }
        std::ofstream made(path, std::ios::binary);
        if (!made) {
            tk::kom3(Value("Bl`a`d tworzenia zbioru konfiguracyjnego modemu !"), 0, 0, 3);
            return false;
        }
    }
    std::ifstream in(path, std::ios::binary);
    if (!in || (lEdycja && ::access(path.c_str(), W_OK) != 0)) {
        tk::kom3(Value(kOpenError), 0, 0, 3);
        return false;
    }
    const std::string modkonf((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    in.close();
    const char* const title = "Sekwencje AT modemu do komunikacji z kasa`";
    // An operator without the right to edit only looks through the text: nothing typed shows.
    if (!lEdycja) {
        tk::pokaz_opis(modkonf, title);
        return true;
    }
    const std::string edited = tk::edyt_opis(modkonf, title);
    // Esc gives the text back as it was; only a confirmed text is kept, written through a work
    // file so that a failed write leaves the former text.
    if (term::lastkey() != term::K_ESC && !fs::write_file_atomic(path, edited))
        tk::kom3(Value::array({Value(kOpenError), Value("Zmiany nie be`da` zapisane.")}), 0, 0, 3);
    return true;
}

}  // namespace fiscal
