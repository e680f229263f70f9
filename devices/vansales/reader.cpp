// The reader of one document kind of a van-sales device: its header file read line by line into
// SET_NAGL, then its item file into SET_POZ, each line through the parser of its kind; every
// step and every refused line written into the read run's report.
//
// A document is stored whole or not at all: a header line that its parser refuses, and every
// item line that its parser refuses, withdraw the document (its header and every item stored
// for it). An item finds its header only under its own symbol and number, never under a longer
// number that merely starts with it. A line cut at the end of the file, or longer than its
// buffer, is said in the report as a refused line; nothing of it is read. An item line lost so
// withdraws its document too, or, when its document cannot be told, every document of the file.
#include <set>
#include <vector>

#include "devices/vansales/file_reading.h"
#include "devices/vansales/vansales.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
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

using reading::counter_text;
using reading::delete_appended;
using reading::delete_items;
using reading::FileBack;
using reading::kind_symbol;
using reading::Report;
using reading::report_not_copied;

std::string key_of(const std::string& symbol, const std::string& number) {
    return padr(symbol, kSymbolWidth) + padr(number.substr(0, kNumberWidth), kNumberWidth);
}

// Says in the report a line that is no whole line; false when the report failed.
bool report_refused_line(Report& report, LineRead r, int counter, int buffer) {
    report(text::_p("Bl`a`d odczytu w linii: " + counter_text(counter)));
    if (r == LineRead::cut)
        return report(text::_p("Linia niepel`na na kon`cu pliku - dane nie skopiowane"));
    return report(text::_p("Linia dl`ux`sza nix` " + counter_text(buffer - 2) +
                           " znako`w - dane nie skopiowane"));
}

// Whether a live header of the key is stored (SET_NAGL then stands on it).
bool stored_header(db::WorkArea& nagl, const std::string& key) {
    nagl.set_order(1);
    return nagl.seek(Value(key)) && !nagl.table().deleted();
}

// A parser's answer; a value its table refused all the same fails the line as a refusal would.
template <class F>
bool parsed(F parse) {
    try {
        return parse();
    } catch (const RuntimeError&) {
        tk::kom3(Value(text::_p("Wartos`c` linii spoza zakresu pola - linia nie skopiowana")), 0,
                 0, 3);
        return false;
    }
}

// What failed the line, in the report, when the parser said what it was.
bool report_refusal(Report& report) {
    const std::string why = line_refusal();
    return why.empty() || report(text::_p(why));
}

}  // namespace

bool set_f2b(int nRodzDok, int nErrHandle) {
    Report report{nErrHandle};
    db::WorkArea* setslo = db::areas().find("setslo");
    const int typ = setslo ? static_cast<int>(db::field_value(*setslo, "typ_plikow").as_num()) : 0;
    const Kind* kind = kind_of(nRodzDok, typ);
    const Kind none{"", "", ""};
    const Kind& k = kind ? *kind : none;
    const std::string kind_name = text::_p(k.name);
    reading::Start start;
    if (!reading::begin(report, kind_name, {k.header_ext, k.item_ext}, start)) return report.ok;
    db::WorkArea* nagl = start.nagl;
    db::WorkArea* poz = start.poz;
    std::set<std::string> refused_twice;
    const std::string& header_path = start.paths[0];
    const std::string& item_path = start.paths[1];
    if (!kind) return report("Brak pliku: " + header_path);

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
    if (!reading::open_file(report, header_path, header) ||
        !reading::open_file(report, item_path, items))
        return report.ok;

    // The headers of this kind are the records appended from here on.
    const uint32_t first_header = nagl->table().known_record_count();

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
            }
            // A number the file gave twice names no one document: neither is copied, and the
            // items of that number find no header.
            const std::string key = key_of(doc_symbol, number);
            clear_line_refusal();
            const bool twice = refused_twice.count(key) > 0 || stored_header(*nagl, key);
            if (k.transactions)
                stored = !twice && parsed([&] { return add2nagl1(line, symbol, return_symbol, counter); });
            else if (k.second_layout)
                stored = !twice && parsed([&] { return add2nagl2(line, nRodzDok, symbol, counter); });
            else
                stored = !twice && parsed([&] { return add2nagl(line, nRodzDok, symbol, counter); });
            if (twice) {
                if (refused_twice.insert(key).second) {
                    nagl->delete_record();
                    nagl->table().flush_record();
                }
                if (!report(text::_p("Numer dokumentu powto`rzony w pliku: ") + number))
                    return false;
            }
            if (!stored) {
                delete_appended(*nagl, before);
                if (!report_refusal(report)) return false;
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
        // A document withdrawn: its items and its header, said in the report.
        const auto withdraw = [&](const std::string& key, int counter, const std::string& doc_symbol,
                                  const std::string& number) {
            poz->set_order(1);
            delete_items(*poz, key);
            if (stored_header(*nagl, key)) {
                nagl->delete_record();
                nagl->table().flush_record();
            }
            return report_not_copied(report, counter, doc_symbol, number);
        };
        // An item line lost (unreadable): its document, when the bytes read still name it, is
        // withdrawn; when they do not, the file does not say which document lost an item, and
        // every document of the file is withdrawn.
        const auto lost_item = [&](const std::string& bytes, int counter) {
            std::string number, type;
            if (wytnij_dana(bytes, number, number_field) &&
                (!k.transactions || wytnij_dana(bytes, type, 1))) {
                const std::string doc_symbol =
                    k.transactions && type != "FA" ? return_symbol : symbol;
                return withdraw(key_of(doc_symbol, number), counter, doc_symbol, number);
            }
            if (!report(text::_p("Pozycja bez numeru dokumentu - dokumenty pliku nie skopiowane")))
                return false;
            std::vector<std::pair<std::string, std::string>> documents;  // symbol, number
            for (uint32_t r = first_header + 1; r <= nagl->table().known_record_count(); ++r) {
                nagl->go_to(r);
                if (!nagl->table().deleted())
                    documents.emplace_back(db::field_value(*nagl, "dokument").as_str(),
                                           db::field_value(*nagl, "numer").as_str());
            }
            for (const auto& [doc_symbol, number] : documents)
                if (!withdraw(key_of(doc_symbol, number), counter, alltrim(doc_symbol), number))
                    return false;
            return true;
        };
        for (int counter = 1;; ++counter) {
            std::string line, number;
            const LineRead r = read_device_line(items.handle, line, buffer, fields);
            if (r == LineRead::end) break;
            if (r != LineRead::line) {
                if (!report_refused_line(report, r, counter, buffer)) return false;
                if (!lost_item(line, counter)) return false;
                if (r == LineRead::cut) break;
                continue;
            }
            if (!wytnij_dana(line, number, number_field)) {
                if (!report(text::_p("Bl`a`d odczytu w linii: ") + counter_text(counter)))
                    return false;
                // A blank line holds no item.
                if (!alltrim(line).empty() && !lost_item(line, counter)) return false;
                continue;
            }
            std::string doc_symbol = symbol;
            if (k.transactions) {
                std::string type;
                if (!wytnij_dana(line, type, 1)) {
                    if (!report(text::_p("Bl`a`d odczytu typu dokumentu, linia: ") +
                                counter_text(counter)))
                        return false;
                    if (!lost_item(line, counter)) return false;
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
            const uint32_t before = poz->table().known_record_count();
            bool stored;
            if (k.transactions)
                stored = parsed([&] { return add2poz1(line, symbol, return_symbol, counter); });
            else
                stored = parsed([&] { return add2poz(line, nRodzDok, symbol, counter); });
            if (!stored) {
                if (!report_refusal(report)) return false;
                delete_appended(*poz, before);
                if (!withdraw(key, counter, doc_symbol, number)) return false;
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
