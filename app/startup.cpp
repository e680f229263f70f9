#include "app/startup.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/params/par_mag.h"
#include "app/services.h"
#include "catalog/catalog.h"
#include "desk/deletion/deletion.h"
#include "documents/doc_kinds.h"
#include "exchange/exchange.h"
#include "fiscal/devices.h"
#include "fiscal/fiscal.h"
#include "goods/card/card.h"
#include "goods/goods.h"
#include "orders/orders.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/devices/scale.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/par_sys.h"
#include "platform/suite/params.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/colour.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/mainmenu.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/table_messages.h"
#include "sales/sales.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"

using namespace platform;

namespace app {
namespace {

void set_public(const char* name, Value v) {
    memvar::declare_public(name) = std::move(v);
}

// Quantities this station's dead runs left taken off and the start has not given back yet: a
// save's journal is still left.
bool give_back_pending = false;

// A half-done switch of the stock register is completed or thrown away before the table is
// opened by anyone.
// true when the register was left for after the journal (a save's journal is left).
bool recover_stock_register() {
    std::string folder = db::przeds_path();
    std::string file = db::find_file_nocase(folder, "STAN_MAG.dbf");
    params::recover_table_switch(folder + "/" + (file.empty() ? "STAN_MAG.dbf" : file));
    // Postings of a process that was killed half-way are undone before any table is opened.
    suite::recover_postings(folder);
    // Quantities a station killed while editing left taken off stock are given back when no
    // other station works on the register. A save left in the journal is settled first (once
    // the tables are open, give_back_after_journal): until then the dead run's record cannot
    // say what that save used, and its replay writes the register's quantities as they stood.
    give_back_pending = !stock::give_back_when_no_journal(folder);
    return give_back_pending;
}

void open_startup_tables() {
    if (!svc::open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()))
        tk::mfkoniec();
}

// After the left journal is settled: what this station's dead runs held and the journal's
// settlement told their records is given back at this start, not the next. A journal the start
// could not settle (another station holds the tables) is settled before a later option, and
// the quantities are given back then.
// When the journal left the register unlooked at before the tables were opened, it is looked
// at now as then, the tables closed for the moment: a start that has the register alone gives
// back what no dead run's record can tell (one cut short by a loss of power).
void give_back_after_journal(bool register_left) {
    if (register_left && !stock::journal_files_left()) {
        svc::close_set("FORMAT_N");
        recover_stock_register();
        open_startup_tables();
    }
    give_back_pending = !stock::give_back_when_no_journal(db::przeds_path());
}

}  // namespace

void reopen_tables_on_enterprise_change() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The shared tables live in the enterprise's folder: another enterprise needs them again
    // from its own folder.
    suite::add_enterprise_change_listener([](const std::string&, const std::string&) {
        if (!db::areas().find("format_n")) return;
        svc::close_set("FORMAT_N");
        const bool register_left = recover_stock_register();
        open_startup_tables();
        stock::finish_left_journal();
        give_back_after_journal(register_left);
    });
}

void appsys() {
    auto window = tk::tfontekran_new();
    set_public("WrkEkran", Value(ObjectPtr(window)));
    window->okno_start("System VORNA - program ZELMORAN");
}

void ini_zn() {
    const Value* g = memvar::find("p_graf");
    const bool graf = g && g->as_log(false);
    auto ch = [](int code) { return std::string(1, static_cast<char>(code)); };
    set_public("zn_lg", Value(graf ? ch(194) : "-"));
    set_public("zn_ld", Value(graf ? ch(193) : "-"));
    set_public("zn_l1", Value(graf ? ch(197) : "+"));
    set_public("zn_poz1", Value(graf ? ch(196) : "-"));
    set_public("zn_pion", Value(graf ? " " + ch(179) + " " : " | "));
    set_public("zn_rlg", Value(graf ? ch(218) : "/"));
    set_public("zn_rpg", Value(graf ? ch(191) : "\\"));
    set_public("zn_rld", Value(graf ? ch(192) : "\\"));
    set_public("zn_rpd", Value(graf ? ch(217) : "/"));
    set_public("zn_pocz0", Value(graf ? ch(179) : "|"));
    set_public("zn_pocz1", Value(graf ? ch(195) : "|"));
    set_public("zn_kon1", Value(graf ? ch(180) : "|"));
}

void s_par_sys(const Value& plik) {
    suite::par_sys(plik);
    ini_zn();
}

void install_drawer_key() {
    term::setkey(127, term::make_block(
                          [](std::span<Value>) {
                              Value a = term::setkey(127);
                              term::setkey(127, Value());
                              fiscal::_dfszuflady(true);
                              term::setkey(127, a);
                              return Value();
                          },
                          "{|a| a := SETKEY(127), SETKEY(127, NIL), _dfSzuflady(.T.), "
                          "SETKEY(127, a)}"));
}

void main(const Value& _pathini) {
    // 1-2: the configuration folder.
    Value pathini = _pathini.is_char() ? _pathini : Value("C:\\LUMA_WRK");
    suite::_kat_ini(pathini.str());
    // 3-6: the screen, the palette, Polish letters, the station.
    if (auto w = tk::main_window()) w->rys_okno_z_pliku();
    term::k_zmien_palete();
    text::e_polznak(true);
    fs::station_nr();
    // The generators' settings and the printouts to a file go to the station's work folder,
    // never to the folder the program happened to be started in.
    tk::set_report_folder(suite::station_folder());
    // 7-11: the enterprise and branch, the parameters and the exchange settings.
    suite::vorna(kVersion);
    // Without an operator (a refused password) or without an enterprise and branch the run
    // goes no further: nothing may be done anonymously, and blank codes would point the tables
    // at the current folder. VORNA has said why.
    if (!suite::operator_chosen() || alltrim(suite::przeds()).empty() ||
        alltrim(suite::zaklad()).empty())
        tk::mfkoniec();
    suite::ini_sp(suite::przeds(), suite::zaklad());
    orders::ini_tab_par();
    exchange::load_settings();
    suite::ksef_ini();
    {
        int nBlad = 0;
        std::string cBlad;
        if (!suite::ttr_ini(false, nBlad, cBlad) && nBlad > 0) suite::ttr_kom3(nBlad, cBlad);
    }
    // 12: the shared tables.
    const bool register_left = recover_stock_register();
    open_startup_tables();
    reopen_tables_on_enterprise_change();
    // A save a station left half-replayed is completed (or one that never reached the tables
    // thrown away) before anything reads the documents, and so again before every option.
    stock::finish_left_journal();
    give_back_after_journal(register_left);
    tk::set_before_menu_call([] {
        if (stock::finish_left_journal() && give_back_pending) give_back_after_journal(false);
    });
    // 13: the group renumbering, then the document kinds.
    if (!goods::okoldzmgr() || !documents::przep_dok()) {
        svc::close_set("FORMAT_N");
        tk::mfkoniec();
    }
    // A goods deletion or code change a station left part-way is completed.
    goods::finish_interrupted_goods_changes();
    // So is a document deletion.
    documents::complete_left_deletions();
    // So is a change of order reservations.
    orders::finish_interrupted_reservations();
    // So is a brewery order import of this station.
    exchange::brewery::finish_left_order_imports();
    // The work tables of edited documents that processes killed meanwhile left behind.
    sales::usun_martwe_tymczas();
    // 14-18.
    if (db::WorkArea* n = db::areas().find("naglowek")) db::areas().select_area(n->number());
    suite::ini_st_rycz();
    set_public("pt_wart", Value("999999999999.99"));
    set_public("pt_podat", Value("999999999999.99"));
    set_public("pt_wart_s", Value("999 999 999 999.99"));
    set_public("pt_podat_s", Value("999 999 999 999.99"));
    set_public("ps_rez_min", Value(false));
    set_public("czy_pelu", Value(false));
    if (fs::file("PELU.TST")) set_public("czy_pelu", Value(true));
    if (!suite::ini_stawki(1)) {
        tk::kom3(Value::array({Value("Nie mox`na wczytac` stawek VAT !"),
                               Value(suite::vat_rates_failure())}),
                 0, 0, 0);
        tk::mfkoniec();
    }
    // 19-23.
    ini_zn();
    // The fiscal printer this build drives: the virtual one of the enterprise's data folder. A
    // receipt a station left half-printed is kept when the printer recorded it, else deleted.
    fiscal::install_printer_driver(db::przeds_path());
    // The scale is read through its maker's program in "FISK".
    platform::devices::install_scale_program(
        std::make_unique<platform::devices::AxisScaleProgram>());
    fiscal::finish_interrupted_receipt();
    // A document whose station died while posting it is named, to be posted again; its
    // settlement first follows the data its header stands under.
    suite::finish_left_settlements();
    suite::tell_left_unposted();
    // So is a posting run or a stocktaking's update of stock this station left part-way.
    suite::tell_left_run();
    // So is a deletion this station left part-way, once its journal is settled (by this start
    // or by another station meanwhile).
    if (!stock::journal_files_left()) suite::tell_left_deletion();
    install_drawer_key();
    suite::akt_sta_dz();
    sales::zad2wyk();
    suite::czy_akt_wer("tk_rw", true);
    set_public("_wer_fifo", Value(kVersion));
    // 24-25: the main menu, then the end.
    tk::fekran("tk_rw", term::make_block([](std::span<Value>) {
                   tk::formatka();
                   return Value();
               }));
    tk::mfkoniec("ok");
}

namespace {

// The tables are closed at the end of the run, while everything their writes need still lives
// (see WorkAreas::close_at_end); what could not be written is thrown as one message, a line a
// table in the operator's words (the tables layer's own go to the event log).
void close_tables_at_end() {
    std::string failures;
    for (const std::string& m : db::areas().close_at_end(tk::failure_text))
        failures += (failures.empty() ? "" : "\n") + m;
    if (!failures.empty()) throw std::runtime_error(failures);
}

}  // namespace

int run_program(const Value& first_arg) {
    // A run that ends by an exception passing here (not through MFKONIEC) closes them too.
    const db::AreasClosedAtEnd tables_closed(
        [](const std::string& m) {
            std::fprintf(stderr, "zelmoran: %s\n", tk::terminal_form(m).c_str());
        },
        tk::failure_text);
    // Deleted records are invisible to seeks, skips, scopes and key counts in every table,
    // throughout the program.
    db::set_deleted(true);
    svc::install_standin_services();
    tk::set_close_all_hook(close_tables_at_end);
    tk::set_exit_handler([](int code) { throw ProgramEnd{code}; });
    try {
        try {
            appsys();
            main(first_arg);
        } catch (const std::exception& e) {
            // Whatever stops the run unforeseen (a damaged file read before anything could
            // say so) is shown before the end, in the operator's words, naming the file.
            tk::kom3(Value::array({Value("Program nie mox`e dzial`ac` dalej !"),
                                   Value(tk::failure_text(e))}),
                     0, 0, 0);
            tk::mfkoniec();
        }
    } catch (const ProgramEnd& e) {
        term::end_console();
        return e.code;
    }
}

static const expr::Registrar reg_s_par_sys("S_PAR_SYS", [](expr::Args& a) {
    s_par_sys(a[0]);
    return Value();
});

}  // namespace app
