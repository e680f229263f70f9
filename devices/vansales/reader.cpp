// The reader of one document kind of a van-sales device: its header file read line by line into
// SET_NAGL, then its item file into SET_POZ, each line through the parser of its kind; every
// step and every refused line written into the read run's report.
//
// A document is stored whole or not at all: a header line that its parser refuses, and every
// item line that its parser refuses, withdraw the document (its header and every item stored
// for it). An item finds its header only under its own symbol and number, never under a longer
// number that merely starts with it. A line cut at the end of the file, or longer than its
// buffer, is said in the report as a refused line; nothing of it is read.
#include <vector>

#include "devices/vansales/vansales.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/lowio.h"
#include "platform/suite/vansales_folders.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::vansales {
namespace {

constexpr int kHeaderBuffer = 150;
constexpr int kHeaderFields = 16;
constexpr int kSymbolWidth = 3;
constexpr int kNumberWidth = 4;
constexpr int kReturnSymbolSetting = 3;

struct Kind {
    const char* header_ext;
    const char* item_ext;
    const char* name;  // in backtick form
    bool transactions = false;
    bool second_layout = false;  // orders and external issues of the second file-type set
};

// The kind table of the two file-type sets; nullptr for a kind a set does not hold.
const Kind* kind_of(int nRodzDok, int typ_plikow) {
    static const Kind invoices{".fan", ".fae", "faktur"};
    static const Kind bills{".ran", ".rae", "rach. uproszcz."};
    static const Kind invoice_returns{".fkn", ".fke", "zwroto`w faktur"};
    static const Kind bill_returns{".rkn", ".rke", "zwroto`w rachunko`w"};
    static const Kind transactions{".una", ".uel", "transakcji", true};
    static const Kind issues{".wzn", ".wze", "wydan` zewne`trznych", false, true};
    static const Kind orders{".zan", ".zae", "zamo`wien`", false, true};
    if (typ_plikow == 2) {
        switch (nRodzDok) {
            case 1:
                return &transactions;
            case 5:
                return &issues;
            case 10:
                return &orders;
            default:
                return nullptr;
        }
    }
    switch (nRodzDok) {
        case 1:
            return &invoices;
        case 2:
            return &bills;
        case 3:
            return &invoice_returns;
        case 4:
            return &bill_returns;
        default:
            return nullptr;
    }
}

// The limits of an item file: its buffer and the fields of its shortest line.
void item_limits(const Kind& k, int typ_plikow, int nRodzDok, int& buffer, int& fields) {
    if (typ_plikow == 2 || k.transactions) {
        buffer = 70;
        fields = 8;
    } else {
        buffer = 60;
        fields = nRodzDok >= 3 ? 4 : 5;
    }
}

std::string counter_text(int n) {
    return alltrim(str(n, 10));
}

// The report of one run of the reader: each write that fails ends the reader.
struct Report {
    int handle;
    bool ok = true;
    bool operator()(const std::string& text) {
        if (ok) ok = zap_err(handle, text);
        return ok;
    }
};

// Closes a device file on every way out.
struct FileBack {
    int handle = -1;
    ~FileBack() {
        if (handle >= 0) fs::fclose(handle);
    }
    void close() {
        if (handle >= 0) fs::fclose(handle);
        handle = -1;
    }
};

std::string key_of(const std::string& symbol, const std::string& number) {
    return padr(symbol, kSymbolWidth) + padr(number.substr(0, kNumberWidth), kNumberWidth);
}

// Every item stored for a document (SET_POZ in its order by dokument + fa) marked deleted.
void delete_items(db::WorkArea& w, const std::string& key) {
    std::vector<uint32_t> found;
    if (w.seek(Value(key)))
        while (!w.eof() && padr(db::field_value(w, "dokument").as_str(), kSymbolWidth) +
                                   padr(db::field_value(w, "fa").as_str(), kNumberWidth) ==
                               key) {
            found.push_back(w.recno());
            w.skip();
        }
    for (uint32_t r : found) {
        w.go_to(r);
        w.delete_record();
        w.table().flush_record();
    }
}

// The record a parser appended for the line just read, marked deleted (none when the parser
// could not append: the count did not grow).
void delete_appended(db::WorkArea& w, uint32_t count_before) {
    if (w.table().known_record_count() <= count_before) return;
    w.go_to(w.table().known_record_count());
    w.delete_record();
    w.table().flush_record();
}

// Says in the report a line that is no whole line; false when the report failed.
bool report_refused_line(Report& report, LineRead r, int counter, int buffer) {
    report(text::_p("Bl`a`d odczytu w linii: " + counter_text(counter)));
    if (r == LineRead::cut)
        return report(text::_p("Linia niepel`na na kon`cu pliku - dane nie skopiowane"));
    return report(text::_p("Linia dl`uz`sza niz` " + counter_text(buffer - 2) +
                           " znako`w - dane nie skopiowane"));
}

bool report_not_copied(Report& report, int counter, const std::string& symbol,
                       const std::string& number) {
    report(text::_p("Bl`a`d odczytu w linii: " + counter_text(counter)));
    return report("Dokument:" + symbol + " nr: " + alltrim(number) + "- nie skopiowany");
}

// The symbol of a device setting, said in the report when it is missing; empty then.
std::string kind_symbol(Report& report, int setting, const std::string& unreadable,
                        const std::string& for_whom) {
    Value symbol;
    if (!set_dan_set(setting, symbol)) {
        report(text::_p(unreadable));
        return {};
    }
    const std::string s = alltrim(symbol.as_str());
    if (s.empty() || s == "???") {
        report(text::_p("Brak symbolu dokumentu dla ") + for_whom);
        return {};
    }
    return symbol.as_str();
}

}  // namespace

bool set_f2b(int nRodzDok, int nErrHandle) {
    Report report{nErrHandle};
    db::WorkArea* setslo = db::areas().find("setslo");
    db::WorkArea* nagl = db::areas().find("set_nagl");
    db::WorkArea* poz = db::areas().find("set_poz");
    if (!setslo || !nagl || !poz) return report("Brak otwartych baz urza`dzenia SET");
    const int typ = static_cast<int>(db::field_value(*setslo, "typ_plikow").as_num());
    const int magazyn = static_cast<int>(val(db::field_value(*setslo, "magazyn").as_str()));
    const std::string folder = suite::set_katalog(magazyn) + "\\";
    const Kind* kind = kind_of(nRodzDok, typ);
    const Kind none{"", "", ""};
    const Kind& k = kind ? *kind : none;
    const std::string kind_name = text::_p(k.name);
    const std::string uzytkownik = db::field_value(*setslo, "uzytkownik").as_str();
    const std::string base = exchange_base_name(uzytkownik);

    report("");
    report(text::_p("Kopiowanie pliko`w ") + kind_name + ": " + alltrim(uzytkownik) + k.header_ext +
           " i " + alltrim(uzytkownik) + k.item_ext);
    if (!report("")) return false;
    // A user identifier that could name a file outside the device folder names none.
    if (base.empty())
        return report(text::_p("Niedozwolona nazwa ux`ytkownika SETa: ") + alltrim(uzytkownik));
    const std::string header_path = folder + base + k.header_ext;
    const std::string item_path = folder + base + k.item_ext;
    for (const std::string& path : {header_path, item_path})
        if (!kind || !fs::file(path)) return report("Brak pliku: " + path);

    const std::string symbol =
        kind_symbol(report, nRodzDok, "Bl`a`d odczytu symbolu dokumentu", kind_name);
    if (symbol.empty()) return report.ok;
    std::string return_symbol;
    if (k.transactions) {
        return_symbol = kind_symbol(report, kReturnSymbolSetting,
                                    "Bl`a`d odczytu symbolu dokumentu zwrotu", "zwrotow");
        if (return_symbol.empty()) return report.ok;
    }
    if (!report(text::_p("Otwieranie pliko`w"))) return false;

    FileBack header, items;
    for (auto [file, path] : {std::pair{&header, &header_path}, std::pair{&items, &item_path}}) {
        file->handle = fs::fopen(*path, fs::FO_READ | fs::FO_EXCLUSIVE);
        if (file->handle < 0) {
            tk::kom3(Value("Bl`a`d otwarcia pliku: \"" + *path + "\" !"), 0, 0, 3);
            return report(text::_p("Bl`a`d otwarcia pliku: ") + *path);
        }
    }

    // Header pass.
    {
        tk::WindowGuard note(
            tk::kom4(Value("kopiowanie " + kind_name + text::_p(" do bazy pos`redniej"))));
        if (!report("Kopiowanie pliku: " + header_path + text::_p(" do bazy pos`redniej")))
            return false;
        db::WorkArea* kontrahe = db::areas().find("kontrahe");
        db::KeepArea keep_customers(kontrahe, db::KeepArea::kOrderRecord);
        if (kontrahe) kontrahe->set_order(1);
        const int number_field = k.transactions ? 7 : 4;
        for (int counter = 1;; ++counter) {
            std::string line, number;
            const LineRead r = read_device_line(header.handle, line, kHeaderBuffer, kHeaderFields);
            if (r == LineRead::end) break;
            if (r != LineRead::line) {
                if (!report_refused_line(report, r, counter, kHeaderBuffer)) return false;
                if (r == LineRead::cut) break;
                continue;
            }
            if (!wytnij_dana(line, number, number_field)) {
                tk::kom3(Value(text::_p("Bl`a`d odczytu numeru dokumentu w linii: ") +
                               counter_text(counter)),
                         0, 0, 3);
                if (!report(text::_p("Bl`a`d odczytu w linii: ") + counter_text(counter)))
                    return false;
                continue;
            }
            const uint32_t before = nagl->table().known_record_count();
            bool stored;
            std::string doc_symbol = symbol;
            if (k.transactions) {
                std::string type;
                wytnij_dana(line, type, 1);
                if (type != "FA") doc_symbol = return_symbol;
                stored = add2nagl1(line, symbol, return_symbol, counter);
            } else if (k.second_layout) {
                stored = add2nagl2(line, nRodzDok, symbol, counter);
            } else {
                stored = add2nagl(line, nRodzDok, symbol, counter);
            }
            if (!stored) {
                delete_appended(*nagl, before);
                if (!report_not_copied(report, counter, doc_symbol, number)) return false;
            }
        }
    }
    header.close();
    if (!report(text::_p("Zamknie`cie pliku: ") + header_path)) return false;

    // Item pass.
    {
        tk::WindowGuard note(
            tk::kom4(Value("kopiowanie pozycji " + kind_name + text::_p(" do bazy pos`redniej"))));
        if (!report("Kopiowanie pliku: " + item_path + text::_p(" do bazy pos`redniej")))
            return false;
        int buffer = 0, fields = 0;
        item_limits(k, typ, nRodzDok, buffer, fields);
        const int number_field = k.transactions ? 5 : 4;
        for (int counter = 1;; ++counter) {
            std::string line, number;
            const LineRead r = read_device_line(items.handle, line, buffer, fields);
            if (r == LineRead::end) break;
            if (r != LineRead::line) {
                if (!report_refused_line(report, r, counter, buffer)) return false;
                if (r == LineRead::cut) break;
                continue;
            }
            if (!wytnij_dana(line, number, number_field)) {
                if (!report(text::_p("Bl`a`d odczytu w linii: ") + counter_text(counter)))
                    return false;
                continue;
            }
            std::string doc_symbol = symbol;
            if (k.transactions) {
                std::string type;
                if (!wytnij_dana(line, type, 1)) {
                    if (!report(text::_p("Bl`a`d odczytu typu dokumentu, linia: ") +
                                counter_text(counter)))
                        return false;
                    continue;
                }
                if (type != "FA") doc_symbol = return_symbol;
            }
            const std::string key = key_of(doc_symbol, number);
            nagl->set_order(1);
            if (!nagl->seek(Value(key)) || nagl->table().deleted()) {
                if (!report(text::_p("Brak nagl`o`wka dokumentu nr: ") + number)) return false;
                continue;
            }
            const uint32_t header_record = nagl->recno();
            const uint32_t before = poz->table().known_record_count();
            bool stored;
            if (k.transactions)
                stored = add2poz1(line, symbol, return_symbol, counter);
            else
                stored = add2poz(line, nRodzDok, symbol, counter);
            if (!stored) {
                delete_appended(*poz, before);
                poz->set_order(1);
                delete_items(*poz, key);
                nagl->go_to(header_record);
                nagl->delete_record();
                nagl->table().flush_record();
                if (!report_not_copied(report, counter, doc_symbol, number)) return false;
            }
        }
    }
    items.close();
    return report(text::_p("Zamknie`cie pliku: ") + item_path);
}

namespace {
const expr::Registrar reg_set_f2b("SET_F2B", [](expr::Args& a) {
    return Value(set_f2b(static_cast<int>(a[0].as_num()), static_cast<int>(a[1].as_num())));
});
}  // namespace

}  // namespace devices::vansales
