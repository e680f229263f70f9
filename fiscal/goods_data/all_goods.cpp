// New fiscal data for every goods card of the branch (FISK_TOWAR), in up to three walks over
// the goods register under one lock of STAN_MAG: PLU numbers in fiscal-name order, fiscal names
// built from the goods names (with sale price 1 and department 1 for the devices), and every
// fiscal name made unique by the goods card's own routine. Cards whose VAT rate is not
// determined ("A") are never written. An interruption stops the walk at hand and the later ones;
// what was written stays.
#include <optional>
#include <string>

#include "fiscal/fiscal_names.h"
#include "fiscal/goods_data/goods_data.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/record_count.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace fiscal {

namespace goods_data_detail {

DeletedHidden::DeletedHidden() : old_(db::set_deleted(true)) {}
DeletedHidden::~DeletedHidden() {
    db::set_deleted(old_);
}

GoodsRun::GoodsRun() : w(stock::stan_mag()), keep(&w, db::KeepArea::kAll) {
    db::areas().select_area(w.number());
}

std::string warehouse_part(int magazyn) {
    return memvar::log("p_unik_plu") ? str(magazyn, 3, 0) : std::string(3, ' ');
}

std::string card_prefix(std::string_view more) {
    return text::_pl(suite::branch_key() + std::string(stock::kCardFilt) + std::string(more));
}

void mark_changed(db::WorkArea& w, bool clear_kwar) {
    db::put_field(w, "imp_status", Value(db::get_import(false)));
    if (clear_kwar) db::put_field(w, "stat_kwar", Value(""));
}

}  // namespace goods_data_detail

namespace {

using namespace goods_data_detail;

constexpr int kOrderName = 3;
constexpr int kOrderPlu = 7;
constexpr int kOrderFiscalName = 8;
constexpr int kEventCode = 8501;

const char* const kWarning1 = "Przerwanie mox`e spowodowac` problemy przy ";
const char* const kWarning2 = "komunikacji z urza`dzeniem fiskalnym !";

Value warning_lines() {
    return Value::array({Value(kWarning1), Value(kWarning2)});
}

// The operator's Esc waiting at the head of the keyboard: asks whether to stop; true on yes.
bool stop_asked() {
    if (term::nextkey() != 27) return false;
    term::clear_keyboard();
    return tk::decyzja(true, Value("Czy przerwac` operacje` ?"), 0, 0, warning_lines());
}

bool of_branch_cards(db::WorkArea& w) {
    return !w.eof() && db::field_text(w, "przeds") == suite::przeds() &&
           db::field_text(w, "zaklad") == suite::zaklad() &&
           db::field_text(w, "filt") == stock::kCardFilt;
}

bool determined(db::WorkArea& w) {
    return db::field_text(w, "vat_symbol") != "A";
}

bool packaging(db::WorkArea& w) {
    return db::field_text(w, "grupa") == "o";
}

// The first card of the branch on the order set; false when none is found.
bool first_card(db::WorkArea& w) {
    return w.seek(Value(card_prefix())) && !w.eof() && !w.bof();
}

void need_index() {
    tk::kom3(Value("Nalex`y wykonac` indeksowanie baz danych."), 0, 0, 3);
}

struct Run {
    db::WorkArea& w;
    bool ok = true;
    int cut_csf = 1, maxnazwa = 36, maxnazopak = 36;
    double count = 0, total = 0;
    tk::ProgressBar* bar = nullptr;

    void advance() {
        count += 1;
        bar->step(count, total);
    }
    int width(bool opak) const { return opak ? maxnazopak : maxnazwa; }
};

void plu_pass(Run& r) {
    tk::WindowGuard note(tk::kom4(Value("nadawanie numero`w PLU ...")));
    db::WorkArea& w = r.w;
    w.set_order(kOrderFiscalName);
    if (!first_card(w)) {
        if (r.ok) need_index();
        return;
    }
    const bool per_wh = memvar::log("p_unik_plu");
    const double plu0 = memvar::num("sp_plu0");
    const double opak = memvar::num("sp_pluopak");
    const int plu_width = db::field_width(w, "plu");
    // A number 0 is no number to the other runs: the goods counter starts at 1 at least.
    const double goods_start = plu0 < 1 ? 1 : plu0;
    double goods_counter = goods_start, opak_counter = opak;
    int warehouse = -1;
    for (; r.ok && of_branch_cards(w); w.skip(1)) {
        if (stop_asked()) {
            r.ok = false;
            break;
        }
        r.advance();
        const int mag = static_cast<int>(db::field_num(w, "magazyn"));
        if (per_wh && mag != warehouse) {
            goods_counter = goods_start;
            opak_counter = opak;
        }
        warehouse = mag;
        if (!determined(w)) continue;
        double number = 0;
        if (opak == 0 || (!packaging(w) && goods_counter < opak)) {
            number = goods_counter;
            goods_counter += 1;
        } else if (packaging(w)) {
            opak_counter += 1;
            number = opak_counter;
        }
        const std::string text = padl(alltrim(str(number, 20, 0)), plu_width);
        // A number wider than the field is not written; the card keeps its number.
        if (number > 0 && static_cast<int>(alltrim(text).size()) <= plu_width)
            db::put_field(w, "plu", Value(text));
        mark_changed(w, true);
    }
}

void name_pass(Run& r) {
    tk::WindowGuard note(
        tk::kom4(Value("tworzenie nazwy fiskalnej na podstawie nazwy towaru ...")));
    if (!r.ok) return;
    db::WorkArea& w = r.w;
    w.set_order(kOrderName);
    if (!first_card(w)) return;
    for (; r.ok && of_branch_cards(w); w.skip(1)) {
        r.advance();
        if (determined(w)) {
            std::string sep;
            const std::string name =
                zrnazwefis(db::field_text(w, "nazwa_mat"), val(db::field_text(w, "plu")),
                           r.width(packaging(w)), r.cut_csf, sep);
            if (name.empty()) {
                const Value lines =
                    Value::array({Value("Towar \"" + db::field_text(w, "material") + "\"."),
                                  Value("Po konwersji nazwa fiskalna jest pusta!")});
                term::clear_keyboard();
                if (tk::decyzja(true, Value("Czy przerwac` operacje` ?"), 0, 0, lines)) {
                    r.ok = false;
                    break;
                }
            } else {
                db::put_field(w, "nazwa_fis", Value(name));
                db::put_field(w, "cenaspfisk", Value("1"));
                db::put_field(w, "dzial", Value(" 1"));
                mark_changed(w, true);
            }
        }
        if (stop_asked()) r.ok = false;
    }
}

void unique_pass(Run& r) {
    tk::WindowGuard note(tk::kom4(Value("nadawanie unikalnej nazwy fiskalnej ...")));
    if (!r.ok) return;
    db::WorkArea& w = r.w;
    w.set_order(kOrderPlu);
    const int plu_width = db::field_width(w, "plu");
    w.seek(Value(card_prefix(std::string(3, ' ') + str(1, plu_width, 0))), true);
    if (!of_branch_cards(w)) {
        need_index();
        return;
    }
    for (; of_branch_cards(w); w.skip(1)) {
        if (stop_asked()) {
            r.ok = false;
            break;
        }
        r.advance();
        if (!determined(w) || alltrim(db::field_text(w, "nazwa_fis")).empty()) continue;
        const bool opak = packaging(w);
        const std::string start = alltrim(left(db::field_text(w, "nazwa_fis"), r.width(opak)));
        const int mag = static_cast<int>(db::field_num(w, "magazyn"));
        const std::string name = goods::above::fisk_name(
            start, val(db::field_text(w, "plu")), false, Value(static_cast<double>(r.cut_csf)),
            Value(static_cast<double>(r.width(opak))), mag, Value(db::field_text(w, "grupa")),
            Value(static_cast<double>(r.maxnazopak)));
        db::put_field(w, "nazwa_fis", Value(name));
        mark_changed(w, true);
    }
    fs::raport(kEventCode, "Nadanie PLU i nazw fiskalnych - OK.");
}

}  // namespace

void fisk_towar(bool czy_plu) {
    GoodsRun run;
    db::WorkArea& w = run.w;
    w.set_order(kOrderFiscalName);
    Run r{w};
    r.ok = parm2konw(r.cut_csf, r.maxnazwa, r.maxnazopak);
    std::optional<db::FileLockHold> lock;
    if (r.ok) {
        lock.emplace();
        if (!*lock) return;
    }
    if (!r.ok || !first_card(w)) {
        if (r.ok) need_index();
        return;
    }
    r.total = (czy_plu ? 3 : 2) * static_cast<double>(tk::_rec_count(card_prefix()));
    tk::ProgressBar bar;
    r.bar = &bar;
    const Value saved_help = tk::savestatline();
    tk::statline("Esc-Przerwanie");
    if (czy_plu) plu_pass(r);
    name_pass(r);
    unique_pass(r);
    tk::reststatline(saved_help);
}

}  // namespace fiscal
