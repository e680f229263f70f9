#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/qr_codes.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/fs/run.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_input.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {

namespace {

constexpr int kDefaultPageLines = 60;
// The name proposed for a printout to a file when none was given before.
constexpr const char* kProposedReportFile = "WYDRUK.TXT";
constexpr const char* kLineEnd = "\r\n";
// The most characters of a name made from a title, before ".TXT", and the width of the name's
// field, which shows such a name whole.
constexpr size_t kNameLength = 51;
constexpr int kNameField = 56;

struct DevState {
    bool open = false;
    Device device = Device::None;
    int min_lines = 0;
    bool title_pending = false;
    std::string out;
    std::string error;
    bool have_printer = false;
    PrinterConfig printer;
    int file_cp = 0;  // 0: the data code page
    std::string folder;
    std::vector<QrSettings> qr_marks;  // the settings of every "%%QRKody" mark printed, in order
};

DevState& st() {
    static DevState s;
    return s;
}

int var_int(std::string_view name, int fallback) {
    const Value* v = memvar::find(name);
    return v && v->is_num() ? static_cast<int>(v->num()) : fallback;
}

void set_var(std::string_view name, Value v) {
    memvar::assign(name, std::move(v));
}

std::vector<std::string> var_lines(std::string_view name) {
    std::vector<std::string> out;
    const Value* v = memvar::find(name);
    if (!v) return out;
    if (v->is_array()) {
        for (const Value& e : v->arr()) out.push_back(e.is_char() ? e.str() : std::string());
    } else if (v->is_char()) {
        out.push_back(v->str());
    }
    return out;
}

// The page's heading lines. With the paging switch on (`dac_stronke`), a heading line that ends
// in the page's label ("str." and the blanks left for it) takes the page's number.
std::vector<std::string> title_lines() {
    std::vector<std::string> lines = var_lines("dev_tytul");
    const Value* paging = memvar::find("dac_stronke");
    if (!paging || !paging->is_log() || !paging->log()) return lines;
    for (std::string& l : lines) {
        const size_t end = l.find_last_not_of(' ');
        if (end == std::string::npos || end < 3) continue;
        const std::string label = l.substr(end - 3, 4);
        if (label != "str." && label != "Str.") continue;
        l = l.substr(0, end + 1) + " " + std::to_string(var_int("dev_ss", 1));
        break;
    }
    return lines;
}

int page_lines() {
    int n = var_int("p_licz_wie", kDefaultPageLines);
    if (n <= 0) n = kDefaultPageLines;
    return std::max(n, st().min_lines);
}

// Writes one line as it stands (no page logic).
void emit(std::string_view text) {
    int margin = std::clamp(var_int("dev_left", 0), 0, 200);
    st().out += std::string(margin, ' ');
    st().out += text;
    st().out += kLineEnd;
    set_var("dev_ll", Value(var_int("dev_ll", 0) + 1));
}

void begin_page(const Value& block) {
    st().title_pending = false;
    if (block.is_block()) expr::eval_block(block);
    for (const auto& l : title_lines()) emit(l);
}

void print_line(std::string_view text, const Value& block) {
    if (st().title_pending) begin_page(block);
    int footer = static_cast<int>(var_lines("dev_stopka").size());
    int ll = var_int("dev_ll", 0);
    if (ll > 0 && ll + 1 + footer > page_lines()) {
        dev_stopka(true);
        dev_eject();
        begin_page(block);
    }
    emit(text);
}

struct ControlStrings {
    const char* name;
    const char* printer;
};

// Control strings of the printer (ESC/P, the common language of line printers); screen and file
// get empty ones so that their text stays clean.
const ControlStrings kControls[] = {
    {"dev_b_on",
     "\x1B"
     "E"},
    {"dev_b_off",
     "\x1B"
     "F"},
    {"dev_e_on", "\x1BW1"},
    {"dev_e_off", "\x1BW0"},
    {"dev_d_on",
     "\x1B"
     "G"},
    {"dev_d_off", "\x1BH"},
    {"dev_i_on",
     "\x1B"
     "4"},
    {"dev_i_off",
     "\x1B"
     "5"},
    {"dev_u_on", "\x1B-1"},
    {"dev_u_off", "\x1B-0"},
    {"dev_s_on", "\x0F"},
    {"dev_s_off", "\x12"},
    {"dev_k1", "\x1BP"},
    {"dev_k2", "\x1BM"},
    {"dev_k3", "\x1Bg"},
    {"dev_k4", "\x0F"},
    {"dev_k5", "\x1BW1"},
    {"dev_k_def", "\x1B@"},
};

void set_control_strings(Device d) {
    for (const auto& c : kControls)
        set_var(c.name, Value(std::string(d == Device::Printer ? c.printer : "")));
}

std::string convert(std::string_view data, int cp) {
    int from = text::data_codepage();
    if (cp == 0) return text::to_utf8(data, from);
    if (cp == from || !text::valid_codepage(cp)) return std::string(data);
    return text::_rt(data, from, cp);
}

std::string target_file(std::string* why) {
    const Value* v = memvar::find("rap_file");
    std::string name = v && v->is_char() ? alltrim(v->str()) : std::string();
    if (name.empty()) {
        if (why) *why = "brak nazwy pliku";
        return {};
    }
    std::replace(name.begin(), name.end(), '\\', '/');
    auto p = fs::safe_join(report_folder(), name, why);
    return p ? *p : std::string();
}

bool write_all(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool fail(const std::string& why) {
    st().error = why;
    kom3(Value(why), 0, 0, 3);
    return false;
}

}  // namespace

PrinterConfig printer_config() {
    DevState& s = st();
    if (!s.have_printer) {
        PrinterConfig c;
        if (const char* p = std::getenv("ZEL_PRINTER")) {
            std::string printer_setting = p;
            if (printer_setting.rfind("device:", 0) == 0) {
                c.kind = PrinterConfig::Kind::DeviceFile;
                c.name = printer_setting.substr(7);
            } else if (printer_setting.rfind("queue:", 0) == 0) {
                c.name = printer_setting.substr(6);
            } else {
                c.name = printer_setting;
            }
        }
        if (const char* cp = std::getenv("ZEL_PRINTER_CP")) c.codepage = std::atoi(cp);
        s.printer = c;
        s.have_printer = true;
    }
    return s.printer;
}

void set_printer_config(const PrinterConfig& c) {
    st().printer = c;
    st().have_printer = true;
}

int file_codepage() {
    return st().file_cp == 0 ? text::data_codepage() : st().file_cp;
}
void set_file_codepage(int cp) {
    st().file_cp = cp;
}

std::string report_folder() {
    return st().folder.empty() ? std::string(".") : st().folder;
}
void set_report_folder(const std::string& folder) {
    st().folder = folder;
}

void choose_device(Device d, const std::string& file) {
    set_var("urzadzenie", Value(static_cast<int>(d)));
    if (d == Device::File) set_var("rap_file", Value(file));
}

std::string report_file_name(std::string_view what) {
    // Polish letters, written with a backtick or in the data code page, become their base
    // letters, so that the name reads as the title does.
    const std::string plain =
        text::_rt(text::_p(what, text::kNoPolish), text::data_codepage(), text::kNoPolish);
    std::string name;
    for (unsigned char ch : plain) {
        if (std::isalnum(ch) && ch < 0x80)
            name += static_cast<char>(std::toupper(ch));
        else if (ch == '-')
            name += '-';
        else if (!name.empty() && name.back() != '_' && name.back() != '-')
            name += '_';
    }
    // A long title is cut after its last whole word that fits (the field shows the name whole).
    if (name.size() > kNameLength) {
        const size_t cut = name.find_last_of("_-", kNameLength);
        name.resize(cut != std::string::npos && cut >= kNameLength / 2 ? cut : kNameLength);
    }
    while (!name.empty() && (name.back() == '_' || name.back() == '-')) name.pop_back();
    return name.empty() ? std::string() : name + ".TXT";
}

Device wyb_urz(std::string_view what) {
    MenuOptions o;
    o.title = "Urza`dzenie wyjs`ciowe";
    int cur = var_int("urzadzenie", 0);
    o.current = cur >= 1 && cur <= 3 ? cur : 1;
    int c = menu({" Drukarka ", " Ekran ", " Plik "}, o);
    if (c == 0) {
        set_var("urzadzenie", Value(0));
        return Device::None;
    }
    Device d = static_cast<Device>(c);
    if (d == Device::File) {
        const Value* v = memvar::find("rap_file");
        LineInputOptions io;
        io.title = "Wydruk do pliku";
        io.label = "Nazwa pliku:";
        io.width = kNameField;
        // The folder the file goes to is said, and a name proposed, the last one or a default.
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::absolute(report_folder(), ec);
        // Shown in the program's own drive form, as every folder it names.
        io.note =
            "Katalog: " + fs::shown_path(ec ? report_folder() : folder.lexically_normal().string());
        io.proposal = true;
        std::string proposed = report_file_name(what);
        if (proposed.empty() && v && v->is_char()) proposed = alltrim(v->str());
        if (proposed.empty()) proposed = kProposedReportFile;
        // A file of that name already there is replaced only when the operator says so; else
        // the name is asked again.
        for (;;) {
            auto name = gen_input(proposed, io);
            if (!name || name->empty()) {
                set_var("urzadzenie", Value(0));
                return Device::None;
            }
            set_var("rap_file", Value(*name));
            const std::string path = target_file(nullptr);
            std::error_code ec;
            if (path.empty() || !std::filesystem::exists(path, ec) ||
                decyzja(false, Value("Zasta`pic` istnieja`cy plik?"), 0, 0,
                        Value::array({Value("Plik " + alltrim(*name) + " jux` istnieje.")})))
                break;
            proposed = *name;
        }
    }
    set_var("urzadzenie", Value(c));
    return d;
}

Device dev(std::string_view what) {
    return wyb_urz(what);
}

bool dev_open(int min_lines) {
    DevState& s = st();
    Device d = static_cast<Device>(std::clamp(var_int("urzadzenie", 0), 0, 3));
    s.error.clear();
    if (d == Device::None) {
        s.open = false;
        return false;
    }
    if (d == Device::File) {
        std::string why;
        if (target_file(&why).empty()) {
            s.open = false;
            return fail("Nie mox`na utworzyc` pliku wydruku: " + why);
        }
    }
    s.device = d;
    s.open = true;
    s.out.clear();
    s.qr_marks.clear();
    s.min_lines = std::max(0, min_lines);
    s.title_pending = false;
    set_var("dev_ll", Value(0));
    set_var("dev_ss", Value(1));
    set_control_strings(d);
    if (d == Device::Printer) s.out += "\x1B@";  // printer reset
    return true;
}

void dev_linia(const Value& line, const Value& extra) {
    if (!st().open) return;
    Value block = extra.is_block() ? extra : Value();
    if (line.is_char())
        print_line(line.str(), block);
    else if (!line.is_array())
        print_line(line.is_nil() ? "" : to_display(line), block);
    const Value& lines = line.is_array() ? line : extra;
    if (lines.is_array())
        for (const Value& l : lines.arr()) print_line(l.is_char() ? l.str() : "", block);
}

void dev_pisz(std::string_view text) {
    if (!st().open) return;
    st().out += text;
}

void dev_pisz_line(std::string_view text) {
    if (!st().open) return;
    if (st().title_pending) begin_page(Value());
    emit(text);
}

void dev_stopka(bool to_foot) {
    if (!st().open) return;
    auto footer = var_lines("dev_stopka");
    if (to_foot) {
        int room = page_lines() - var_int("dev_ll", 0) - static_cast<int>(footer.size());
        for (int i = 0; i < room; ++i) emit("");
    }
    for (const auto& l : footer) emit(l);
}

void dev_tytul() {
    if (!st().open) return;
    st().title_pending = false;
    for (const auto& l : title_lines()) emit(l);
}

void dev_eject() {
    if (!st().open) return;
    if (st().device == Device::Printer) st().out += "\f";
    set_var("dev_ll", Value(0));
    set_var("dev_ss", Value(var_int("dev_ss", 1) + 1));
    st().title_pending = true;
}

bool dev_lines_fit(int n) {
    if (!st().open || st().title_pending) return true;
    const int ll = var_int("dev_ll", 0);
    const int footer = static_cast<int>(var_lines("dev_stopka").size());
    return ll == 0 || ll + n + footer <= page_lines();
}

void dev_end_page() {
    if (!st().open || st().title_pending) return;
    dev_stopka(true);
    dev_eject();
}

bool dev_close() {
    DevState& s = st();
    if (!s.open) return false;
    s.open = false;
    s.title_pending = false;
    switch (s.device) {
        case Device::Printer: {
            if (!s.out.empty() && s.out.back() != '\f') s.out += "\f";
            std::string why;
            if (!send_to_printer(s.out, &why)) return fail("Wydruk nie zostal` wysl`any: " + why);
            return true;
        }
        case Device::File: {
            std::string why;
            std::string path = target_file(&why);
            if (path.empty()) return fail("Nie mox`na utworzyc` pliku wydruku: " + why);
            if (!fs::write_file_atomic(path, convert(s.out, file_codepage())))
                return fail("Nie mox`na zapisac` pliku wydruku: " + path);
            return true;
        }
        case Device::Screen: {
            // Nothing printed (the printout stopped before its first line): no empty preview.
            if (s.out.find_first_not_of(" \r\n\f") == std::string::npos) return true;
            char tmpl[] = "/tmp/zel_wydrukXXXXXX";
            int fd = ::mkstemp(tmpl);
            if (fd < 0) return fail("Nie mox`na utworzyc` pliku podgla`du wydruku");
            bool ok = write_all(fd, s.out);
            ::close(fd);
            if (ok) mk_viewer(tmpl);
            ::unlink(tmpl);
            return ok ? true : fail("Nie mox`na zapisac` pliku podgla`du wydruku");
        }
        case Device::None:
            break;
    }
    return false;
}

void dev_qr_mark(const std::string& settings_file) {
    if (!st().open) return;
    QrSettings s;
    // Settings that cannot be read make no codes: the close says why.
    if (!read_qr_settings(settings_file, s)) s = QrSettings{};
    st().qr_marks.push_back(std::move(s));
}

bool dev_close(const std::string&, const std::string& qr_ini) {
    if (st().open && (!qr_ini.empty() || !st().qr_marks.empty())) {
        std::string why;
        if (!place_qr_codes(st().out, st().qr_marks, qr_ini, &why)) kom3(Value(why), 0, 0, 3);
    }
    return dev_close();
}

std::string txt_reklama() {
    return "Wydruk z programu ZELMORAN";
}

bool dev_is_open() {
    return st().open;
}
const std::string& dev_output() {
    return st().out;
}
std::string dev_last_error() {
    return st().error;
}

bool send_to_printer(std::string_view data, std::string* reason) {
    PrinterConfig c = printer_config();
    std::string bytes = convert(data, c.codepage);
    if (c.kind == PrinterConfig::Kind::DeviceFile) {
        if (c.name.empty()) {
            if (reason) *reason = "nie okres`lono pliku urza`dzenia drukarki";
            return false;
        }
        // A printer file that is not there yet is made, as a print to a file expects.
        int fd = ::open(c.name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (reason)
                *reason = "nie mox`na otworzyc` ani utworzyc` " + c.name +
                          (errno == ENOENT   ? " - nie ma takiego folderu"
                           : errno == EACCES ? " - brak prawa zapisu"
                                             : std::string()) +
                          " (ZEL_PRINTER)";
            return false;
        }
        bool ok = write_all(fd, bytes);
        ok = (::close(fd) == 0) && ok;
        if (!ok && reason) *reason = "bl`a`d zapisu do " + c.name;
        return ok;
    }
    char tmpl[] = "/tmp/zel_drukXXXXXX";
    int fd = ::mkstemp(tmpl);
    if (fd < 0) {
        if (reason) *reason = "nie mox`na utworzyc` pliku tymczasowego";
        return false;
    }
    bool ok = write_all(fd, bytes);
    ::close(fd);
    if (!ok) {
        ::unlink(tmpl);
        if (reason) *reason = "bl`a`d zapisu pliku tymczasowego";
        return false;
    }
    std::vector<std::string> argv{c.lp_program};
    if (!c.name.empty()) {
        argv.push_back("-d");
        argv.push_back(c.name);
    }
    argv.push_back("-o");
    argv.push_back("raw");
    argv.push_back("--");
    argv.push_back(tmpl);
    std::string msg;
    int rc = fs::run_program(argv, {}, &msg);
    ::unlink(tmpl);
    if (rc != 0) {
        if (reason)
            *reason = rc < 0
                          ? (msg.empty() ? "Nie mox`na uruchomic` programu " + c.lp_program : msg)
                          : c.lp_program + " zakon`czyl` sie` kodem " + std::to_string(rc);
        return false;
    }
    return true;
}

namespace {

const expr::Registrar reg_wyb_urz("WYB_URZ",
                                  [](expr::Args&) { return Value(static_cast<int>(wyb_urz())); });
const expr::Registrar reg_dev("DEV", [](expr::Args&) { return Value(static_cast<int>(dev())); });
const expr::Registrar reg_dev_open("DEV_OPEN", [](expr::Args& a) {
    return Value(dev_open(a[0].is_num() ? static_cast<int>(a[0].num()) : 0));
});
const expr::Registrar reg_dev_linia("DEV_LINIA", [](expr::Args& a) {
    dev_linia(a[0], a[1]);
    return Value();
});
const expr::Registrar reg_dev_pisz("DEV_PISZ", [](expr::Args& a) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].is_char()) dev_pisz(a[i].str());
    return Value();
});
const expr::Registrar reg_dev_stopka("DEV_STOPKA", [](expr::Args& a) {
    dev_stopka(a[0].as_log(true));
    return Value();
});
const expr::Registrar reg_dev_tytul("DEV_TYTUL", [](expr::Args&) {
    dev_tytul();
    return Value();
});
const expr::Registrar reg_dev_eject("DEV_EJECT", [](expr::Args&) {
    dev_eject();
    return Value();
});
const expr::Registrar reg_dev_close("DEV_CLOSE", [](expr::Args&) { return Value(dev_close()); });
const expr::Registrar reg_txt_reklama("TXT_REKLAMA",
                                      [](expr::Args&) { return Value(txt_reklama()); });

}  // namespace

}  // namespace platform::tk
