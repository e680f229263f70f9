// The text format of a van-sales device's document files (lines of comma-separated quoted
// fields, each line ended by CR LF, in Mazovia) and the fixed 80-byte lines of the read run's
// report.
//
// A line is taken only whole: bytes at the end of a file without their CR LF are a cut line
// and a line longer than its buffer is skipped up to its own CR LF, both said to the caller,
// so no part of a line is ever read as a line of its own.
#include <array>

#include "devices/vansales/vansales.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/lowio.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace devices::vansales {
namespace {

constexpr int kReportText = 78;  // a report line: the text, then CR LF
constexpr long kSkipChunk = 512;

// Past the next CR LF from the handle's position (the byte before it given as `previous`), or
// to the end of the file.
void skip_past_crlf(int handle, char previous) {
    for (;;) {
        const long at = fs::fseek(handle, 0, 1);
        std::string chunk;
        const long n = fs::fread(handle, chunk, kSkipChunk);
        if (n <= 0) return;
        chunk.resize(static_cast<size_t>(n));
        if (previous == '\r' && chunk[0] == '\n') {
            fs::fseek(handle, at + 1, 0);
            return;
        }
        const size_t crlf = chunk.find("\r\n");
        if (crlf != std::string::npos) {
            fs::fseek(handle, at + static_cast<long>(crlf) + 2, 0);
            return;
        }
        previous = chunk.back();
    }
}

// Blanks, and the end-of-file mark some DOS programs leave, are no data.
bool only_filler(std::string_view s) {
    return s.find_first_not_of(" \t\r\n\x1a") == std::string_view::npos;
}

}  // namespace

LineRead read_device_line(int handle, std::string& line, int nBuf, int il_dan) {
    (void)il_dan;  // every whole line goes to its parser, which checks its fields itself
    const long start = fs::fseek(handle, 0, 1);
    std::string buffer;
    const long n = std::max(fs::fread(handle, buffer, nBuf), 0L);
    buffer.resize(static_cast<size_t>(n));
    line.clear();
    if (n == 0 || only_filler(buffer)) return LineRead::end;
    const size_t crlf = buffer.find("\r\n");
    if (crlf == std::string::npos) {
        line = buffer;
        if (n < nBuf) return LineRead::cut;  // the file ends inside a line
        // CR as the buffer's last byte may still be followed by its LF.
        skip_past_crlf(handle, buffer.back());
        return LineRead::too_long;
    }
    fs::fseek(handle, start + static_cast<long>(crlf) + 2, 0);
    line = alltrim(buffer.substr(0, crlf));
    return LineRead::line;
}

bool czyt_linia(int handle, std::string& cLinia, int nBuf, int il_dan) {
    for (;;) {
        const LineRead r = read_device_line(handle, cLinia, nBuf, il_dan);
        if (r != LineRead::line) return false;
        if (!cLinia.empty()) return true;
    }
}

bool wytnij_dana(std::string_view cLinia, std::string& cDana, int n) {
    cDana = token(cLinia, ",", n, true);
    const size_t first = cDana.find('"'), last = cDana.rfind('"');
    if (first == std::string::npos || last == first) return false;
    cDana = cDana.substr(first + 1, last - first - 1);
    return true;
}

bool device_number(std::string_view text, double& out) {
    const std::string t = alltrim(text);
    out = 0;
    if (t.empty()) return true;
    size_t i = 0;
    if (t[0] == '-' || t[0] == '+') ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            ++digits;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    if (digits == 0) return false;
    out = val(t);
    return true;
}

bool zap_err(int nHandle, std::string_view cText) {
    const std::string line = padr(cText, kReportText) + "\r\n";
    if (fs::fwrite(nHandle, line, static_cast<long>(line.size())) == static_cast<long>(line.size()))
        return true;
    tk::kom3(Value::array({Value("Bl`a`d zapisu do pliku bl`e`do`w importu danych !"),
                           Value("Dalszy odczyt danych nie mox`liwy !")}),
             0, 0, 3);
    fs::fclose(nHandle);
    return false;
}

bool set_zap_pos() {
    const int selected = db::areas().current_area();
    for (const char* alias : {"set_nagl", "set_poz"})
        if (db::WorkArea* w = db::areas().find(alias)) {
            db::areas().select_area(w->number());
            w->table().zap();
            w->go_top();
        }
    db::areas().select_area(selected);
    return true;
}

namespace {

const expr::Registrar reg_czyt_linia("CZYT_LINIA", [](expr::Args& a) {
    std::string line;
    const bool ok = czyt_linia(static_cast<int>(a[0].as_num()), line,
                               static_cast<int>(a[2].as_num()), static_cast<int>(a[3].as_num()));
    a[1] = Value(line);
    return Value(ok);
});
const expr::Registrar reg_wytnij_dana("WYTNIJ_DANA", [](expr::Args& a) {
    std::string piece;
    const bool ok = wytnij_dana(a[0].as_str(), piece, static_cast<int>(a[2].as_num()));
    a[1] = Value(piece);
    return Value(ok);
});
const expr::Registrar reg_zap_err("ZAP_ERR", [](expr::Args& a) {
    return Value(zap_err(static_cast<int>(a[0].as_num()), a[1].as_str()));
});
const expr::Registrar reg_set_zap_pos("SET_ZAP_POS",
                                      [](expr::Args&) { return Value(set_zap_pos()); });

}  // namespace

}  // namespace devices::vansales
