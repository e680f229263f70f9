// The JPK_FA run: the menu option JPK_RAP_FA (question, period, parameters, table set), its
// parameter screen and its driver, which makes the branch's JPK work folder, opens the run's
// error log, has the header and subject tables written, makes the work tables, runs the invoice
// walk and hands the closed tables to the converter only when every step succeeded.
//
// The driver keeps two flags: the result (false when the folder or a work table cannot be
// made, the walk is broken off or the converter fails) and the data flag (false at any fault
// of the data, which the walk keeps collecting into the error log). The shared tables are
// left with the order and record they had, and the error log is closed, on every way out.
#include "tax/jpk/jpk_internal.h"

#include <functional>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/suite/jpk/jpk.h"
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;
namespace sj = platform::suite::jpk;

namespace tax::jpk {

namespace {

// The place in this list, counted from 1, is the variant number that form_variant returns and the
// screen edits, so the entries must stay in this order.
const char* const kVariants[] = {" (1) - przed 01.07.2019 ", " (2) - od 01.07.2019    ",
                                 " (3) - od 01.11.2019    ", " (4) - od 01.04.2022    "};

}  // namespace

int form_variant(Date last_day) {
    if (last_day.jd >= make_date(2022, 4, 1).jd) return 4;
    if (last_day.jd >= make_date(2019, 11, 1).jd) return 3;
    if (last_day.jd >= make_date(2019, 7, 1).jd) return 2;
    return 1;
}

// Declares the variables that settle_period reads after the period screen, so it must run before
// sj::jpk_czasy. They belong to the caller's scope, which has to outlive the run.
void declare_period_vars(memvar::PrivateScope& scope) {
    const Date dzis = today();
    scope.declare("tekst_1", Value("O"));
    scope.declare("_data_dok", Value(dzis));
    scope.declare("_data_od", Value(dzis));
    scope.declare("_data_do", Value(dzis));
    scope.declare("okres", Value(""));
    scope.declare("_kasowa", Value(false));
    scope.declare("_kwartalnie", Value(false));
    scope.declare("_zaliczkowo", Value(false));
}

// Turns the operator's choice into a first and a last day. "D" takes the single date for both; "M"
// takes a whole month, so okres "202402" gives 01.02.2024 to 29.02.2024. Any other value, such as
// the initial "O", keeps the two range dates. A variable that holds no date gives an empty one.
void settle_period(Date& od, Date& do_) {
    const std::string t = memvar::text("tekst_1");
    auto date_var = [](const char* n) {
        const Value v = memvar::value(n);
        return v.is_date() ? v.date() : Date{};
    };
    od = date_var("_data_od");
    do_ = date_var("_data_do");
    if (t == "D") {
        od = do_ = date_var("_data_dok");
    } else if (t == "M") {
        od = stod(std::string_view(alltrim(memvar::text("okres")) + "01"));
        do_ = eom(od);
    }
}

// The label comes from the first day alone: a period starting on 15.03.2024 gives "2024_03". The
// length test guards the substr calls.
std::string period_label(Date od) {
    const std::string s = dtos(od);
    return s.size() >= 6 ? s.substr(0, 4) + "_" + s.substr(4, 2) : std::string();
}

// Edits copies and writes them back after the screen is accepted, so a cancelled screen returns
// false and leaves p as it was.
bool jpk_par_fa(FaParams& p) {
    Value cel(static_cast<double>(p.celzloz)), wal(padr(p.kodwal, 3)), jm(p.jmobow), fis(p.fiski),
        war(static_cast<double>(p.warform));
    std::vector<std::string> variants(std::begin(kVariants), std::end(kVariants));
    if (!sj::run_params_screen(
            " Parametry generowania pliku JPK_FA ",
            {sj::ParamField::choice("Cel zl`ox`enia JPK:", &cel, {sj::first_submission_text()}),
             sj::ParamField::currency_code("Domys`lny symbol waluty:", &wal),
             sj::ParamField::yes_no("Kontrola braku jednostki miary:", &jm),
             sj::ParamField::yes_no("Kopiowanie dokumento`w fiskalnych:", &fis),
             sj::ParamField::choice("Wariant formularza:", &war, variants)}))
        return false;
    p.celzloz = static_cast<int>(cel.as_num(1));
    p.kodwal = wal.as_str();
    p.jmobow = jm.as_log(false);
    p.fiski = fis.as_log(false);
    p.warform = static_cast<int>(war.as_num(4));
    return true;
}

bool zr_faktura() {
    return sj::create_work_table("FAFAKTUR");
}

bool zr_fawiersz() {
    return sj::create_work_table("FAWIERSZ");
}

// Writes the single record of tax rates used with form variants 1 and 2. The rates are stored as
// fractions, so 23 becomes 0.23. The table is closed here because it is not among the makers that
// jpk_tables closes.
bool b_fastpod() {
    if (!sj::create_work_table("FASTPOD")) return false;
    db::WorkArea* w = db::areas().find("fastpod");
    if (w && w->append_blank()) {
        db::put_field(*w, "STAWKA1", Value(suite::getprocptu(Value("S")) / 100, 6, 2));
        db::put_field(*w, "STAWKA2", Value(suite::getprocptu(Value("T")) / 100, 6, 2));
        db::put_field(*w, "STAWKA3", Value(suite::getprocptu(Value("O")) / 100, 6, 2));
        db::put_field(*w, "STAWKA4", Value(0));
        db::put_field(*w, "STAWKA5", Value(0));
    }
    sj::close_work_table("FASTPOD");
    return true;
}

// Sets folder even when it fails. The outcome of makedir is not looked at; the second isdir
// decides, so a folder that already exists counts as success.
bool jpk_work_folder(std::string& folder) {
    folder = suite::przeds_path() + "JPKTMP_" + suite::zaklad();
    if (!fs::isdir(sj::work_folder())) fs::makedir(sj::work_folder());
    if (fs::isdir(sj::work_folder())) return true;
    std::string t = folder + "\\";
    // Keeps the end of a long path, which names the branch's folder: 90 characters become "..."
    // and the last 67, 70 in all.
    if (t.size() > 70) t = "..." + t.substr(t.size() - 67);
    tk::kom3(Value::array({Value("Nie utworzony katalog"), Value(t),
                           Value("Dalsze dzial`anie programu niemox`liwe!")}),
             0, 0, 5);
    return false;
}

// Runs body between the opening of the error log and the closing of the tables, then calls the
// converter. The body reports data faults through ok_dok, sets skrot for the converter and returns
// false when the run is broken off.
bool jpk_driver(const std::string& name, Date od, Date do_,
                const std::vector<std::pair<std::string, int>>& orders,
                const std::function<bool(bool& ok_dok, std::string& skrot)>& body) {
    std::string folder;
    if (!jpk_work_folder(folder)) return false;
    bool ok_dok = true, zwrot = true;
    std::string skrot;
    {
        // The header and subject tables and the error log are closed and the shared tables
        // are put back on every way out.
        struct Closing {
            // Declared before the log is opened and the areas are saved, so its destructor covers
            // both, even if body throws.
            db::SavedAreas areas;
            ~Closing() {
                sj::close_head_tables();
                areas.restore();
                sj::jpkerrclr();
            }
        } closing;
        sj::jpkerrini(folder + "\\" + name + ".err", name, od, do_);
        // Saves each shared table's state and sets the index order the walk needs; the aliases are
        // given in capitals and looked up in lower case.
        for (const auto& [alias, order] : orders) closing.areas.save(lower_ascii(alias), order);
        zwrot = body(ok_dok, skrot);
    }
    // The block above has ended by now, so the converter finds the tables closed. With data faults
    // it is skipped but the result stays as body left it: true does not prove that a file was
    // made.
    if (zwrot && ok_dok) {
        zwrot = sj::jpk_runlink(
            name, {folder, str(memvar::num("p_pol"), 10), skrot, memvar::text("p_jpkkat"),
                   padr(memvar::text("p_jpk_kp"), 1), period_label(od)});
    }
    return zwrot;
}

// The frame for runs whose parameters do not depend on the period; a run that needs the dates
// first, as jpk_rap_fa does, cannot use it. It returns true also when the operator declines or the
// tables do not open.
bool jpk_menu_run(const std::string& question, const std::function<bool()>& params,
                  const std::function<void(Date, Date)>& driver) {
    const int area = db::areas().current_area();
    memvar::PrivateScope scope;
    declare_period_vars(scope);
    struct Back {
        int area;
        ~Back() { db::areas().select_area(area); }
    } back{area};
    // From here the guards are undone in reverse order of declaration: the table set is closed
    // first, then the caller's area is selected again, and the period variables go last.
    if (!tk::decyzja(false, Value(question))) return true;
    // The period first, then the run's parameters, as the JPK_FA run asks them.
    if (!sj::jpk_czasy("Okres raportowania") || !params()) return true;
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych...")));
    if (!db::_open_set("KONTRAHE | PRZEDS | ZAKLAD | SKARBOWY", "SSSSS")) return true;
    note.close();
    // Declared after the set has opened, so a failed opening closes nothing. The set is closed by
    // the name of its first table.
    struct CloseSet {
        ~CloseSet() { db::_close_set("KONTRAHE"); }
    } close_set;
    Date od, do_;
    settle_period(od, do_);
    driver(od, do_);
    return true;
}

// Makes the work tables in turn and runs walk if all of them were made. If the third of four
// fails, the first two are closed again, walk is not called, ok_dok is cleared and the result is
// false.
bool jpk_tables(const std::vector<std::pair<std::string, std::function<bool()>>>& makers,
                const std::function<bool()>& walk, bool& ok_dok) {
    std::vector<std::string> made;
    for (const auto& [name, make] : makers) {
        if (!make()) break;
        made.push_back(name);
    }
    bool zwrot = made.size() == makers.size();
    if (zwrot)
        zwrot = walk();
    else
        ok_dok = false;
    // Closes the tables newest first, before returning, since the converter runs soon after and
    // expects them closed.
    for (auto it = made.rbegin(); it != made.rend(); ++it) sj::close_work_table(*it);
    return zwrot;
}

// Supplies jpk_driver with the JPK_FA tables and steps. The lambda captures by reference, which
// holds because the driver calls it before returning.
bool zr_bazy_fa(Date od, Date do_, const FaParams& p) {
    std::vector<std::pair<std::string, int>> orders = {
        {"NAGLOWEK", 2}, {"VAT", 1},      {"POZYCJE", 1}, {"DOKUMENT", 1}, {"STAN_MAG", 2},
        {"KONTRAHE", 1}, {"PRZ_ZWOL", 1}, {"ROZRACH", 3}, {"PLATNOSC", 1}};
    // Removes VAT by its position, so VAT must stay second in the list above.
    if (!memvar::log("_wrk_vat")) orders.erase(orders.begin() + 1);
    return jpk_driver("JPK_FA", od, do_, orders, [&](bool& ok_dok, std::string& skrot) {
        // A failure in the header, subject or rate tables clears ok_dok but does not stop the run:
        // the walk still goes on and collects the faults of the invoices, while the converter is
        // held back.
        if (!sj::b_epnagl("FA", p.celzloz, od, do_, p.kodwal, p.warform)) ok_dok = false;
        if (!sj::b_eppodm1("FA", skrot)) ok_dok = false;
        if (p.warform < 3 && !b_fastpod()) ok_dok = false;
        std::vector<std::pair<std::string, std::function<bool()>>> makers = {
            {"FAFAKTUR", &zr_faktura}, {"FAWIERSZ", &zr_fawiersz}};
        // The order tables exist from variant 3 on, the rate table up to variant 2, so a run makes
        // one or the other.
        if (p.warform >= 3) {
            makers.push_back({"ZAMOW", &zr_zamow});
            makers.push_back({"ZAMWIER", &zr_zamwier});
        }
        return jpk_tables(
            makers, [&] { return b_fa(od, do_, ok_dok, p.jmobow, p.fiski, p.warform); }, ok_dok);
    });
}

// JPK_RAP_FA(): the menu option.
bool jpk_rap_fa() {
    const int area = db::areas().current_area();
    memvar::PrivateScope scope;
    declare_period_vars(scope);
    scope.declare("jest_waluta", Value(false));
    struct Back {
        int area;
        ~Back() { db::areas().select_area(area); }
    } back{area};
    if (!tk::decyzja(false, Value("Chcesz wygenerowac` jednolity plik kontrolny?"))) return true;
    if (!sj::jpk_czasy("Okres raportowania")) return true;
    Date od, do_;
    // The period has to be settled before the parameter screen, because its last day presets the
    // form variant.
    settle_period(od, do_);
    FaParams p;
    p.warform = form_variant(do_);
    if (!jpk_par_fa(p)) return true;
    const bool vat = memvar::log("_wrk_vat");
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych...")));
    std::string names = "ROZRACH | PLATNOSC";
    if (vat) names += " | VAT";
    names += " | KONTRAHE | OSS_ST | PRZEDS | ZAKLAD | SKARBOWY | FIKS |PRZ_ZWOL";
    // One letter for each table named: ten with VAT, nine without. A table added to names needs
    // its letter here.
    const std::string modes = vat ? "SSSSSSSSSS" : "SSSSSSSSS";
    if (!db::_open_set(names, modes)) return true;
    note.close();
    struct CloseSet {
        ~CloseSet() { db::_close_set("ROZRACH"); }
    } close_set;
    // The result is not passed on; the menu option returns true whether or not a file was made.
    zr_bazy_fa(od, do_, p);
    return true;
}

namespace {
const expr::Registrar reg_jpk_rap_fa("JPK_RAP_FA", [](expr::Args&) { return Value(jpk_rap_fa()); });
}  // namespace

}  // namespace tax::jpk
