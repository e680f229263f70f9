#include "platform/toolkit/mainmenu.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/errors.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"

#ifndef ZEL_MENU_SOURCE_DIR
#define ZEL_MENU_SOURCE_DIR ""
#endif

namespace platform::tk {

namespace fs = std::filesystem;
using namespace platform::term;

namespace {

struct EngineState {
    std::string menu_folder;
    std::function<void()> close_all;
    std::function<void(int)> exit_handler;
    std::shared_ptr<TFontEkran> window;
};

EngineState& es() {
    static EngineState s;
    return s;
}

constexpr const char* kMenuHelp = "Enter-Wybo`r,Esc-Powro`t";
constexpr const char* kLeaveQuestion = "Czy zakon`czyc` prace` z programem ?";

fs::path program_folder() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p.parent_path();
}

}  // namespace

// --- the menu file ---------------------------------------------------------------------------

std::vector<MenuEntry> parse_menu(std::string_view text, std::vector<std::string>* errors) {
    std::vector<MenuEntry> root;
    // The chain of open entries: indentation and the list their children go to.
    struct Open {
        int indent;
        std::vector<MenuEntry>* list;
    };
    std::vector<Open> stack{{-1, &root}};
    std::istringstream in{std::string(text)};
    std::string line;
    int no = 0;
    auto error = [&](const std::string& msg) {
        if (errors) errors->push_back("line " + std::to_string(no) + ": " + msg);
    };
    while (std::getline(in, line)) {
        ++no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t indent = line.find_first_not_of(" \t");
        if (indent == std::string::npos || line[indent] == '#') continue;
        if (line[indent] != '"') {
            error("an entry begins with its text in double quotes");
            continue;
        }
        size_t close = line.find('"', indent + 1);
        if (close == std::string::npos) {
            error("the text has no closing quote");
            continue;
        }
        MenuEntry e;
        e.text = line.substr(indent + 1, close - indent - 1);
        size_t call = line.find_first_not_of(" \t", close + 1);
        if (call != std::string::npos) {
            e.call = line.substr(call);
            while (!e.call.empty() && (e.call.back() == ' ' || e.call.back() == '\t'))
                e.call.pop_back();
        }
        e.line = no;
        int ind = static_cast<int>(indent);
        while (stack.size() > 1 && stack.back().indent >= ind) stack.pop_back();
        std::vector<MenuEntry>& parent = *stack.back().list;
        parent.push_back(std::move(e));
        MenuEntry& added = parent.back();
        if (added.call.empty()) stack.push_back({ind, &added.children});
    }
    // Submenu entries whose lines had nothing indented below them are kept; choosing one says
    // it is empty.
    return root;
}

void set_menu_folder(std::string folder) {
    es().menu_folder = std::move(folder);
}

std::string find_menu_file(std::string_view module) {
    if (module.empty() || module.find_first_of("/\\.") != std::string_view::npos) return "";
    std::string name = std::string(module) + ".menu";
    std::vector<fs::path> places;
    if (!es().menu_folder.empty()) places.emplace_back(es().menu_folder);
    if (const char* env = std::getenv("ZEL_MENU_DIR"); env && *env) places.emplace_back(env);
    fs::path exe = program_folder();
    if (!exe.empty()) places.push_back(exe / "menu");
    if (*ZEL_MENU_SOURCE_DIR) places.emplace_back(ZEL_MENU_SOURCE_DIR);
    for (const fs::path& dir : places) {
        std::error_code ec;
        // Names match without regard to case, as the program's file names do.
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            std::string f = entry.path().filename().string();
            if (f.size() == name.size() &&
                std::equal(f.begin(), f.end(), name.begin(),
                           [](char a, char b) {
                               return std::tolower(static_cast<unsigned char>(a)) ==
                                      std::tolower(static_cast<unsigned char>(b));
                           }) &&
                entry.is_regular_file(ec))
                return entry.path().string();
        }
    }
    return "";
}

// --- running it ------------------------------------------------------------------------------

namespace {
std::function<void()>& before_menu_call() {
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void set_before_menu_call(std::function<void()> hook) {
    before_menu_call() = std::move(hook);
}

bool run_menu_call(const MenuEntry& entry) {
    std::string call = entry.call;
    // The routine named by the call, for the message when it is missing.
    size_t paren = call.find('(');
    std::string name = call.substr(0, paren);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    bool plain_name = !name.empty() && name.find_first_not_of(
                                           "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                           "0123456789_") == std::string::npos;
    if (plain_name && !expr::find_routine(name)) {
        kom3(Value("Opcja niedoste`pna: brak procedury " + name), 0, 0, 0);
        return false;
    }
    try {
        if (before_menu_call()) before_menu_call()();
        Value saved_colours = term::k_set_zestaw();
        expr::CompiledPtr c = expr::compile(call);
        expr::eval(*c);
        term::k_set_zestaw(saved_colours);
        return true;
    } catch (const RuntimeError& e) {
        kom3(Value::array({Value("Bl`a`d opcji menu: " + call), Value(failure_text(e))}), 0, 0, 0);
    }
    return false;
}

void run_menu(const std::vector<MenuEntry>& entries, std::string_view title, int top, int left,
              bool ask_to_leave) {
    if (entries.empty()) {
        kom3(Value("Menu jest puste"), 0, 0, 0);
        return;
    }
    std::vector<std::string> rows;
    for (const auto& e : entries) rows.push_back(" " + e.text + " ");
    StatlineGuard help(kMenuHelp);
    int current = 1;
    for (;;) {
        MenuOptions o;
        o.top = top;
        o.left = left;
        o.current = current;
        o.title = std::string(title);
        o.colour_set = 36;
        Value kept;
        o.keep = &kept;
        int used_left = left;
        o.used_left = &used_left;
        // At the top Esc keeps the list drawn, under the question whether to leave.
        if (ask_to_leave) o.extra_keys = {term::K_ESC};
        int choice = menu(rows, o);
        WindowGuard window(kept);  // the list stays shown while its option runs
        const int highlighted = choice;
        const bool escaped = term::lastkey() == term::K_ESC;
        if (ask_to_leave && escaped) choice = 0;
        if (choice == 0) {
            if (!ask_to_leave) return;
            // An Esc followed at once by the rest of a key's sequence was that key, its
            // sequence come apart on the way (over a slow link, a key held down): it moves
            // on the list instead of asking to end the work.
            if (const int key = escaped ? term::rest_of_split_key() : 0) {
                term::give_back(key);
                current = std::max(1, highlighted);
                continue;
            }
            // Only a key typed once the question stands on the screen answers it: keys queued
            // behind the Esc (a key held down, a burst typed ahead) would end the work unseen.
            term::clear_keyboard();
            if (decyzja(false, Value(kLeaveQuestion))) return;
            continue;
        }
        current = choice;
        const MenuEntry& e = entries[choice - 1];
        if (e.call.empty()) {
            int width = 0;
            for (const auto& r : rows) width = std::max(width, shown_width(r));
            run_menu(e.children, e.text, std::min(top + choice, maxrow() - 4),
                     std::min(used_left + 4, std::max(0, maxcol() - 30)));
        } else {
            window.close();  // the option gets the screen as the menu found it
            run_menu_call(e);
            draw_status_line();  // the option may have changed the enterprise or operator
        }
    }
}

// --- the main window -------------------------------------------------------------------------

namespace {

std::string public_text(const char* name) {
    return alltrim(memvar::text(name));
}

}  // namespace

void draw_status_line() {
    if (!es().window) return;
    const std::string przeds = public_text("p_przds");
    if (przeds.empty()) return;  // before the enterprise is settled
    const std::string start = screen_form(" Przedsie`biorstwo: ") + przeds + " ";
    const std::string branch =
        screen_form("  Zakl`ad: ") + public_text("p_zkld") + " " + public_text("p_nazwa_z");
    const std::string op = public_text("pikoperator");
    const std::string who = op.empty() ? std::string() : "  Operator: " + op;
    // The enterprise's name gives way first, so that the branch and the operator stay seen.
    const int width = maxcol() + 1;
    const int room = width - static_cast<int>(start.size() + branch.size() + who.size());
    std::string line = start + left(public_text("p_nazwa_p"), std::max(0, room)) + branch + who;
    line.resize(static_cast<size_t>(width), ' ');
    put_text(maxrow() - 1, 0, line, pair_attr(32, 8));
}

void TFontEkran::okno_start(std::string_view title) {
    title_ = std::string(title);
    std::string shown = screen_form(title_);
    uint8_t attr = pair_attr(32, 8);
    fill(0, 0, 0, maxcol(), ' ', attr);
    int c = std::max(0, (maxcol() + 1 - static_cast<int>(shown.size())) / 2);
    put_text(0, c, shown, attr);
    refresh();
}

void TFontEkran::rys_okno_z_pliku() {
    dispbegin();
    fill(1, 0, maxrow() - 1, maxcol(), '\xB0', pair_attr(32, 1));
    okno_start(title_);
    draw_status_line();
    draw_statline();
    dispend();
}

std::shared_ptr<TFontEkran> tfontekran_new() {
    es().window = std::make_shared<TFontEkran>();
    return es().window;
}

std::shared_ptr<TFontEkran> main_window() {
    return es().window;
}

void formatka() {
    if (es().window)
        es().window->rys_okno_z_pliku();
    else {
        fill(0, 0, maxrow(), maxcol(), '\xB0', pair_attr(32, 1));
        draw_statline();
    }
}

void fekran(std::string_view module, const Value& paint_block) {
    std::string title = es().window ? es().window->title() : std::string();
    k_set_zestaw(Value(32));
    formatka();
    if (paint_block.is_block()) eval_block(paint_block);
    refresh();
    std::string path = find_menu_file(module);
    if (path.empty()) {
        kom3(Value("Brak pliku menu modul`u " + std::string(module)), 0, 0, 0);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<std::string> errors;
    std::vector<MenuEntry> entries = parse_menu(ss.str(), &errors);
    if (!errors.empty()) {
        Array lines{Value("Bl`e`dy w pliku menu " + path + ":")};
        for (const auto& e : errors) lines.emplace_back(e);
        kom3(Value::array(std::move(lines)), 0, 0, 0);
    }
    run_menu(entries, "Menu", 2, 2, true);
}

// --- the end ---------------------------------------------------------------------------------

// The event code of an end of the program that is not the operator's.
constexpr int kEndEvent = 6990;

void set_close_all_hook(std::function<void()> hook) {
    es().close_all = std::move(hook);
}

void set_exit_handler(std::function<void(int)> handler) {
    es().exit_handler = std::move(handler);
}

void mfkoniec(std::string_view how) {
    std::string failure;  // in the terminal's letters
    if (es().close_all) {
        try {
            es().close_all();
        } catch (const std::exception& e) {
            // The process ends anyway; what could not be written is told once the terminal is
            // given back, so that the message stays on the screen the run leaves: a file the
            // tables layer could not use by its name and folder, anything else as it was
            // worded for the operator.
            failure = dynamic_cast<const db::FileError*>(&e) ? end_failure_line(e)
                                                             : terminal_form(e.what());
        }
    }
    int code = how == "ok" || how == "OK" ? 0 : 1;
    if (!failure.empty()) {
        end_console();
        std::istringstream lines(failure);
        for (std::string line; std::getline(lines, line);)
            std::fprintf(stderr, "zelmoran: %s\n", line.c_str());
    }
    if (code != 0) {
        // An end that is not the operator's leaves its reason after the screen is given back,
        // on the error output and in the event log: the last message shown.
        std::string reason = text::to_utf8(last_message_text(), text::data_codepage());
        if (reason.empty()) reason = failure.empty() ? "bez komunikatu" : failure;
        ::platform::fs::raport(kEndEvent, "Koniec programu: " + reason);
        end_console();
        std::fprintf(stderr, "zelmoran: %s\n", reason.c_str());
    }
    if (es().exit_handler) es().exit_handler(code);
    end_console();
    std::exit(code);
}

namespace {

const expr::Registrar reg_formatka("FORMATKA", [](expr::Args&) {
    formatka();
    return Value();
});
const expr::Registrar reg_fekran("FEKRAN", [](expr::Args& a) {
    fekran(a[0].as_str(), a[1]);
    return Value();
});
const expr::Registrar reg_mfkoniec("MFKONIEC",
                                   [](expr::Args& a) -> Value { mfkoniec(a[0].as_str()); });
const expr::Registrar reg_tfontekran("TFONTEKRAN", [](expr::Args&) {
    return Value(ObjectPtr(tfontekran_new()));
});

}  // namespace

}  // namespace platform::tk
