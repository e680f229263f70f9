// The XML tree engine (IE_*) on the XML service. One tree per process; see xml_tree.h.
//
// Invariants: a node keeps its children (nodes and value elements) in the order added; the
// current node is always a node of the tree or the level above the root (nullptr); a text in the
// tree is unescaped single-byte text in the file's standard, so the writer escapes it once; a
// file is written under a temporary name and renamed, never left half-written under its name.
#include "platform/toolkit/xml_tree.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/xml/xml.h"

#ifndef ZEL_XMLDEF_SOURCE_DIR
#define ZEL_XMLDEF_SOURCE_DIR ""
#endif

namespace platform::tk {

namespace {

namespace stdfs = std::filesystem;

struct Item {
    std::string name;
    bool node = true;
    Value value;        // a value element's value (a text unescaped, in the file's standard)
    double width = -1;  // the length it was added with (-1: none)
    Item* parent = nullptr;
    std::vector<std::unique_ptr<Item>> kids;
};

struct Engine {
    bool started = false;
    Item top;              // the level above the root
    Item* cur = nullptr;   // nullptr: the level above the root
    Item* last = nullptr;  // the node added last (IE_CHILDNODE enters it)
    DefinitionFile def;    // of the file read (IE_VALUE types by it)
    std::vector<std::string> errors;
};

Engine& eng() {
    static Engine e;
    return e;
}

Item* here() {
    return eng().cur ? eng().cur : &eng().top;
}

void note(std::string e) {
    eng().errors.push_back(std::move(e));
}

stdfs::path program_folder() {
    std::error_code ec;
    stdfs::path p = stdfs::read_symlink("/proc/self/exe", ec);
    return ec ? stdfs::path() : p.parent_path();
}

int standard_codepage(std::string_view name) {
    const std::string n = upper_ascii(alltrim(std::string(name)));
    if (n == "LATIN2") return text::kLatin2;
    if (n == "MAZOVIA") return text::kMazovia;
    if (n == "ISOLATIN") return text::kIso88592;
    if (n == "CP1250") return text::kWin1250;
    if (n == "BRAK") return text::kNoPolish;
    return 0;
}

// The escaped text cut to length: the longest beginning of the text whose escaped form fits,
// so that a character or a reference is never split.
std::string cut_escaped(const std::string& plain, size_t length) {
    size_t used = 0, keep = 0;
    for (char c : plain) {
        const size_t w = text::xmlznspec(std::string_view(&c, 1)).size();
        if (used + w > length) break;
        used += w;
        ++keep;
    }
    return plain.substr(0, keep);
}

std::string date_text(Date d) {
    int y = 0, m = 0, dd = 0;
    if (!split_date(d, y, m, dd)) return "";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", dd, m, y);
    return buf;
}

// The text of a value element in the file (single-byte, the file's standard).
std::string item_text(const Value& v) {
    if (v.is_date()) return date_text(v.date());
    if (v.is_log()) return v.log() ? "T" : "F";
    return xml::value_text(v);
}

bool to_element(const Item& it, int cp, xml::Element& out) {
    out.name = it.name;
    if (!it.node) {
        out.text = text::to_utf8(item_text(it.value), cp);
        return true;
    }
    out.children.resize(it.kids.size());
    for (size_t i = 0; i < it.kids.size(); ++i)
        if (!to_element(*it.kids[i], cp, out.children[i])) return false;
    return true;
}

// The text layout: value elements in their widths, a line ended after each listed node.
void to_text(const Item& it, const DefinitionFile& def, std::string& out, bool within = false) {
    if (!it.node) {
        const int w = it.width >= 0 ? static_cast<int>(it.width) : -1;
        std::string v;
        if (it.value.is_num()) {
            v = str(it.value.num(), w > 0 ? w : 15, def.decimals);
            if (w <= 0) v = alltrim(v);
        } else {
            v = item_text(it.value);
            if (w >= 0) v = padr(v, w);
        }
        out += v;
        return;
    }
    // A listed node within a node that keeps its children on its own line breaks no line.
    const bool line = def.lines.count(it.name) > 0 && !within;
    auto end_line = [&out] {
        if (!out.empty() && !out.ends_with("\r\n")) out += "\r\n";
    };
    if (line) end_line();
    for (const auto& k : it.kids)
        to_text(*k, def, out, within || (line && def.one_line.count(it.name)));
    if (line) end_line();
}

// A read element becomes a node when it has element children or the definition file names it a
// node (a node may stand empty, a table without lines); otherwise a value element holding its
// text.
void from_node(const xml::Node& n, int cp, const DefinitionFile& def, Item& out) {
    out.name = n.name();
    std::vector<xml::Node> kids = n.children();
    if (kids.empty() && !def.nodes.count(out.name)) {
        const std::string t = n.text();
        {
            out.node = false;
            out.value = Value(text::from_utf8(t, cp));
            return;
        }
    }
    out.node = true;
    for (const xml::Node& k : kids) {
        auto item = std::make_unique<Item>();
        item->parent = &out;
        from_node(k, cp, def, *item);
        out.kids.push_back(std::move(item));
    }
}

}  // namespace

// ---- The definition file ----------------------------------------------------------------------

std::optional<DefinitionFile> parse_definition(std::string_view text, std::string* error) {
    DefinitionFile def;
    std::istringstream in{std::string(text)};
    std::string line;
    int no = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "linia " + std::to_string(no) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string key;
        if (!(words >> key) || key[0] == '#' || key[0] == ';') continue;
        key = upper_ascii(key);
        std::vector<std::string> args;
        for (std::string w; words >> w;) args.push_back(w);
        if (key == "STANDARD" && args.size() == 1) {
            def.codepage = standard_codepage(args[0]);
            if (!def.codepage) return fail("nieznany standard polskich liter " + args[0]);
        } else if (key == "ENCODING" && args.size() == 1) {
            def.encoding = args[0];
        } else if (key == "ROOT" && args.size() == 1) {
            def.root = args[0];
        } else if (key == "VERSIONS" && !args.empty()) {
            def.versions = args;
        } else if (key == "LAYOUT" && args.size() == 1 && upper_ascii(args[0]) == "TEXT") {
            def.text = true;
        } else if (key == "LINES" && !args.empty()) {
            for (const std::string& a : args) def.lines.insert(a);
        } else if (key == "ONELINE" && !args.empty()) {
            for (const std::string& a : args) def.one_line.insert(a);
        } else if (key == "DECIMALS" && args.size() == 1 &&
                   std::isdigit(static_cast<unsigned char>(args[0][0]))) {
            def.decimals = std::stoi(args[0]);
        } else if (key == "NODES" && !args.empty()) {
            for (const std::string& a : args) def.nodes.insert(a);
        } else if ((key == "N" || key == "D" || key == "L" || key == "C") && !args.empty()) {
            for (const std::string& a : args) def.types[a] = key[0];
        } else {
            return fail("nieznany wpis " + key);
        }
    }
    return def;
}

std::optional<std::string> read_program_file(std::string_view name, std::string* error) {
    // A program file named by the program: a relative name below the program's folder.
    std::string rel = strtran(std::string(name), "\\", "/");
    if (rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos) {
        if (error) *error = "niepoprawna nazwa pliku definicji " + std::string(name);
        return std::nullopt;
    }
    std::vector<stdfs::path> places;
    if (stdfs::path exe = program_folder(); !exe.empty()) places.push_back(exe / rel);
    if (*ZEL_XMLDEF_SOURCE_DIR) places.push_back(stdfs::path(ZEL_XMLDEF_SOURCE_DIR) / rel);
    for (const stdfs::path& p : places) {
        std::string text;
        if (fs::readfile(p.string(), text)) return text;
    }
    if (error) *error = "brak pliku definicji " + std::string(name);
    return std::nullopt;
}

std::optional<DefinitionFile> read_definition(std::string_view name, std::string* error) {
    std::optional<std::string> text = read_program_file(name, error);
    if (!text) return std::nullopt;
    return parse_definition(*text, error);
}

// ---- Building ---------------------------------------------------------------------------------

bool ie_init(int) {
    Engine& e = eng();
    e.top.kids.clear();
    e.cur = nullptr;
    e.last = nullptr;
    e.def = DefinitionFile{};
    e.started = true;
    return true;
}

bool ie_addnode(std::string_view name) {
    Engine& e = eng();
    if (!e.started || name.empty()) return false;
    auto item = std::make_unique<Item>();
    item->name = std::string(name);
    item->parent = here();
    e.last = item.get();
    here()->kids.push_back(std::move(item));
    return true;
}

bool ie_childnode() {
    Engine& e = eng();
    if (!e.started || !e.last || !e.last->node || e.last->parent != here()) return false;
    e.cur = e.last;
    e.last = nullptr;
    return true;
}

bool ie_addelem(std::string_view name, const Value& value, const Value& length) {
    Engine& e = eng();
    if (!e.started || name.empty() || !e.cur) return false;
    auto item = std::make_unique<Item>();
    item->name = std::string(name);
    item->node = false;
    item->parent = e.cur;
    if (length.is_num()) item->width = length.num();
    if (value.is_char()) {
        std::string plain = text::xmlznspec(value.str(), true);
        if (length.is_num())
            plain = cut_escaped(plain, length.num() > 0 ? static_cast<size_t>(length.num()) : 0);
        item->value = Value(std::move(plain));
    } else if (value.is_num() || value.is_date() || value.is_log() || value.is_nil()) {
        item->value = value;
    } else {
        return false;
    }
    e.cur->kids.push_back(std::move(item));
    return true;
}

bool ie_parentnode() {
    Engine& e = eng();
    if (!e.started || !e.cur) return false;
    Item* left = e.cur;
    e.cur = e.cur->parent == &e.top ? nullptr : e.cur->parent;
    e.last = left;  // a walk of the level goes on after the node left
    return true;
}

int ie_depth() {
    int depth = 0;
    for (const Item* i = eng().cur; i && i != &eng().top; i = i->parent) ++depth;
    return depth;
}

size_t ie_items() {
    Engine& e = eng();
    return e.started ? here()->kids.size() : 0;
}

bool ie_droplast() {
    Engine& e = eng();
    if (!e.started || here()->kids.empty()) return false;
    // Neither the current node nor the item added last may stay inside what is dropped.
    const Item* gone = here()->kids.back().get();
    for (const Item* i = e.last; i; i = i->parent)
        if (i == gone) {
            e.last = nullptr;
            break;
        }
    here()->kids.pop_back();
    return true;
}

// ---- Writing ----------------------------------------------------------------------------------

std::optional<std::string> ie_text(const DefinitionFile& def, std::string_view) {
    Engine& e = eng();
    if (!e.started) return std::nullopt;
    if (e.top.kids.size() != 1 || !e.top.kids[0]->node) {
        note("Drzewo XML nie ma jednego wezla glownego");
        return std::nullopt;
    }
    const Item& root = *e.top.kids[0];
    if (!def.root.empty() && root.name != def.root) {
        note("Wezel glowny " + root.name + " zamiast " + def.root);
        return std::nullopt;
    }
    if (def.text) {
        std::string out;
        to_text(root, def, out);
        return out;
    }
    xml::Element doc;
    to_element(root, def.codepage, doc);
    std::string why;
    std::optional<std::string> out = xml::write_document(doc, def.encoding, &why);
    if (!out) note(why);
    return out;
}

bool ie_export(std::string_view definition, std::string_view path, const Value&,
               const Value& version) {
    std::string why;
    std::optional<DefinitionFile> def = read_definition(definition, &why);
    if (!def) {
        note(why);
        return false;
    }
    std::optional<std::string> text = ie_text(*def, version.is_char() ? version.str() : "");
    if (!text) return false;
    if (!fs::write_file_atomic(fs::map_path(path), *text)) {
        note("Blad zapisu pliku " + std::string(path));
        return false;
    }
    return true;
}

// ---- Reading ----------------------------------------------------------------------------------

bool ie_import(std::string_view definition, std::string_view path, std::string& ie_err) {
    ie_init();
    std::string why;
    std::optional<DefinitionFile> def = read_definition(definition, &why);
    if (!def) {
        ie_err = why;
        note(why);
        return false;
    }
    std::optional<xml::Document> doc = xml::Document::load_file(fs::map_path(path), &why);
    if (!doc) {
        ie_err = "Plik " + std::string(path) + ": " + why;
        note(ie_err);
        return false;
    }
    xml::Node root = doc->root();
    if (!def->root.empty() && root.name() != def->root) {
        ie_err = "Plik " + std::string(path) + " nie jest plikiem " + def->root;
        note(ie_err);
        return false;
    }
    Engine& e = eng();
    e.def = *def;
    auto item = std::make_unique<Item>();
    item->parent = &e.top;
    from_node(root, def->codepage, *def, *item);
    item->node = true;
    e.top.kids.push_back(std::move(item));
    e.cur = nullptr;  // the reader starts at the top of the tree
    e.last = nullptr;
    return true;
}

bool ie_nodetop() {
    Engine& e = eng();
    if (!e.started || here()->kids.empty()) return false;
    e.last = here()->kids.front().get();
    return true;
}

bool ie_nextnode() {
    Engine& e = eng();
    if (!e.started || !e.last || e.last->parent != here()) return false;
    auto& sibs = here()->kids;
    for (size_t i = 0; i + 1 < sibs.size(); ++i)
        if (sibs[i].get() == e.last) {
            e.last = sibs[i + 1].get();
            return true;
        }
    return false;
}

bool ie_node() {
    Engine& e = eng();
    return e.started && e.last && e.last->node;
}

bool ie_seek(std::string_view name) {
    Engine& e = eng();
    if (!e.started) return false;
    // Names are compared without regard to case: readers seek some names in another case than
    // the writers put them ("Dowodosobisty", "TypReceptury").
    for (auto& k : here()->kids)
        if (k->name.size() == name.size() && upper_ascii(k->name) == upper_ascii(name)) {
            e.last = k.get();
            return true;
        }
    return false;
}

Value ie_value() {
    Engine& e = eng();
    if (!e.started || !e.last || e.last->node) return {};
    const Item* k = e.last;
    if (!k->value.is_char()) return k->value;
    const std::string t = alltrim(k->value.str());
    auto type = e.def.types.find(k->name);
    switch (type == e.def.types.end() ? 'C' : type->second) {
        case 'N': {
            double d = 0;
            if (!parse_plain_decimal(t, d)) return {};
            const size_t dot = t.find('.');
            const int dec = dot == std::string::npos ? 0 : static_cast<int>(t.size() - dot - 1);
            return Value(d, -1, dec);
        }
        case 'D': {
            int d = 0, m = 0, y = 0;
            if (t.empty()) return Value(Date{});
            // "dd.mm.yyyy", every other character a digit.
            bool form = t.size() == 10 && t[2] == '.' && t[5] == '.';
            for (size_t i = 0; form && i < t.size(); ++i)
                if (i != 2 && i != 5 && !std::isdigit(static_cast<unsigned char>(t[i]))) form = false;
            if (form) {
                d = std::stoi(t.substr(0, 2));
                m = std::stoi(t.substr(3, 2));
                y = std::stoi(t.substr(6, 4));
                if (Date dt = make_date(y, m, d); !dt.empty()) return Value(dt);
            }
            return {};
        }
        case 'L':
            if (t == "T" || t == "F") return Value(t == "T");
            return {};
        default:
            return k->value;
    }
}

std::string ie_name() {
    Engine& e = eng();
    return e.started && e.last ? upper_ascii(e.last->name) : std::string();
}

// ---- Errors and the end -----------------------------------------------------------------------

std::vector<std::string> ie_errors() {
    return eng().errors;
}

void ie_druk_err() {
    Engine& e = eng();
    if (e.errors.empty()) return;
    Value lines = Value::array();
    lines.arr().push_back(Value("Bl`e`dy modul`u XML:"));
    for (size_t i = 0; i < e.errors.size() && i < 10; ++i)
        lines.arr().push_back(Value(left(e.errors[i], 70)));
    e.errors.clear();
    kom3(lines, 0, 0, 3);
}

void ie_destroy() {
    Engine& e = eng();
    e.top.kids.clear();
    e.cur = nullptr;
    e.last = nullptr;
    e.started = false;
}

namespace {

std::string text_of(const Value& v) {
    return v.is_char() ? v.str() : std::string();
}

const expr::Registrar reg_ie_init("IE_INIT", [](expr::Args& a) {
    return Value(ie_init(a[0].is_num() ? static_cast<int>(a[0].num()) : 0));
});
const expr::Registrar reg_ie_addnode("IE_ADDNODE", [](expr::Args& a) {
    return Value(ie_addnode(text_of(a[0])));
});
const expr::Registrar reg_ie_childnode("IE_CHILDNODE",
                                       [](expr::Args&) { return Value(ie_childnode()); });
const expr::Registrar reg_ie_addelem("IE_ADDELEM", [](expr::Args& a) {
    return Value(ie_addelem(text_of(a[0]), a[1], a[2]));
});
const expr::Registrar reg_ie_parentnode("IE_PARENTNODE",
                                        [](expr::Args&) { return Value(ie_parentnode()); });
const expr::Registrar reg_ie_export("IE_EXPORT", [](expr::Args& a) {
    return Value(ie_export(text_of(a[0]), text_of(a[1]), a[2], a[3]));
});
// IE_IMPORT(definition, path[, version]): the reasons of a refusal go to the memory variable
// ie_err (an array of texts, empty after success).
const expr::Registrar reg_ie_import("IE_IMPORT", [](expr::Args& a) {
    std::string err;
    const bool ok = ie_import(text_of(a[0]), text_of(a[1]), err);
    Value list = Value::array();
    if (!ok) list.arr().push_back(Value(err));
    memvar::assign("ie_err", list);
    return Value(ok);
});
const expr::Registrar reg_ie_nodetop("IE_NODETOP", [](expr::Args&) { return Value(ie_nodetop()); });
const expr::Registrar reg_ie_nextnode("IE_NEXTNODE",
                                      [](expr::Args&) { return Value(ie_nextnode()); });
const expr::Registrar reg_ie_node("IE_NODE", [](expr::Args&) { return Value(ie_node()); });
const expr::Registrar reg_ie_seek("IE_SEEK",
                                  [](expr::Args& a) { return Value(ie_seek(text_of(a[0]))); });
const expr::Registrar reg_ie_value("IE_VALUE", [](expr::Args&) { return ie_value(); });
const expr::Registrar reg_ie_name("IE_NAME", [](expr::Args&) { return Value(ie_name()); });
const expr::Registrar reg_ie_druk_err("IE_DRUK_ERR", [](expr::Args&) {
    ie_druk_err();
    return Value();
});
const expr::Registrar reg_ie_destroy("IE_DESTROY", [](expr::Args&) {
    ie_destroy();
    return Value();
});

}  // namespace

}  // namespace platform::tk
