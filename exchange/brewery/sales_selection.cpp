// The collecting step of the brewery's sales report: the period asked for, then branch by
// branch (each with its own settings) the period's documents of the chosen kinds and customers
// walked through the date order's scope, and each item of a chosen warehouse that is the
// brewery's own goods or a categorised competitor's handed to the row writers. The shared tables
// are only read; every table moved, the selected area and the branch come back at the end.
#include <optional>
#include <string>

#include "documents/dates_period.h"
#include "exchange/brewery/group_tests.h"
#include "exchange/brewery/sales_report.h"
#include "exchange/brewery/settings.h"
#include "exchange/brewery/settings_sets.h"
#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/folders.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/selection.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/brewery_partner.h"
#include "stock/stock.h"

using namespace platform;

namespace exchange::brewery {

namespace {

Date date_of(const Value& v) {
    return v.is_date() ? v.date() : Date{};
}

constexpr int kHeaderByDate = 2;  // NAGLOWEK: przeds zaklad dtos(data_dok) dokument nr_dowodu
constexpr size_t kSelectionLimit = 254;

// The report's period in its window; false after Esc.
bool ask_period(Value& d_od, Value& d_do) {
    return documents::period_window(14, 30, d_od, d_do,
                                    [&] { return documents::ok_od_do(d_od, d_do); });
}

// Whether the enterprise's document-format settings define the additional datum that kz_nr_zam
// names (fx_hash1..fx_ilosc); variables of the run of those names come first. nullopt when the
// file is missing.
std::optional<bool> order_number_defined() {
    const std::string file =
        fs::map_path(suite::przeds_path(suite::przeds()) + fmemorxpf("faktury.mem"));
    if (!fs::file(file)) return std::nullopt;
    const MemVars vars = read_memvars(file);
    auto get = [&](const std::string& name) -> Value {
        if (const Value* v = memvar::find(name)) return *v;
        for (const auto& [n, v] : vars)
            if (memvar::name_matches(n, name)) return v;
        return {};
    };
    const Value count = get("fx_ilosc");
    if (!count.is_num() || count.num() <= 0) return false;
    const double wanted = val(memvar::text("kz_nr_zam"));
    for (int i = 1; i <= static_cast<int>(count.num()); ++i) {
        const Value h = get("fx_hash" + std::to_string(i));
        if (h.is_num() && h.num() == wanted) return true;
    }
    return false;
}

bool no_order_number_definition(const char* first) {
    return kp_message({first, "zamo`wienia Kompanii Piwowarskiej.",
                       "Dzial`anie raportowania zostanie przerwane!"},
                      5);
}

// The customer selection stored with the exchange's settings, compiled; nil when none
// applies. False after the message when it cannot be used.
bool stored_selection(Value& block) {
    std::string text = memvar::text("r_selekcji");
    const bool sel = stock::brewery::sel_kontr(text);
    if (sel && text.size() > kSelectionLimit)
        return kp_message({"Kontrahenci - ilosc znakow w selekcji przekroczyl`a 254.",
                           "Raportowanie sprzedax`y zostanie przerwane!"},
                          4);
    if (!sel || text.empty()) return true;
    memvar::assign("r_selekcji", Value(text));
    try {
        block = tk::selection_block(text);
    } catch (const std::exception&) {
        return kp_message({"Zapamie`tana selekcja kontrahento`w jest uszkodzona.",
                           "Raportowanie sprzedax`y zostanie przerwane!"},
                          4);
    }
    tk::g_t_sel();
    return true;
}

// The row writers for one item standing current; false when the walk must stop.
bool report_item(bool own) {
    if (!zap_kontr()) return false;
    const std::string type = brewery_type();
    if (type.empty()) return false;
    double nIlosc = 0, nWartosc = 0, nKwPodatku = 0;
    if (type == "KFA" || type == "KPA")
        if (!zap_poz_kor(own, nIlosc, nWartosc, nKwPodatku)) return false;
    return zap_poz(own, nIlosc) && zap_naglowek(own);
}

// The items of the document NAGLOWEK stands on, POZYCJE on its first, in the exchange
// warehouses `magi`; false after a failure.
bool walk_items(const std::string& magi) {
    db::WorkArea& n = *db::areas().find("naglowek");
    db::WorkArea& p = *db::areas().find("pozycje");
    const std::string odn = db::field_text(n, "odnosnik");
    const std::string przeds = suite::przeds(), zaklad = memvar::text("p_zkld");
    for (; !p.eof(); p.skip()) {
        if (db::field_text(p, "odnosnik") != odn || db::field_text(p, "zaklad") != zaklad ||
            db::field_text(p, "przeds") != przeds)
            break;
        if (val(db::field_text(p, "nr_poz")) <= 0) continue;
        const double mag = db::field_num(p, "magazyn");
        if (magi.find(str(mag, 3, 0)) == std::string::npos) continue;
        const Value material(db::field_text(p, "material"));
        const bool own = kp_gr_komp(material);
        if (!own) {
            if (!kp_gr_kon(material)) continue;
            std::string kategoria, id_kat;
            const std::string mat = material.str();
            if (!jest_kateg(kategoria, id_kat, &mat, static_cast<int>(mag))) continue;
        }
        const uint32_t at = p.recno();
        if (!report_item(own)) return false;
        p.go_to(at);
    }
    return true;
}

// The documents of the branch p_zkld in the period; false after a failure.
bool walk_documents(Date d_od, Date d_do, const Value& selection) {
    db::WorkArea& n = *db::areas().find("naglowek");
    db::WorkArea& p = *db::areas().find("pozycje");
    db::WorkArea& k = *db::areas().find("kontrahe");
    db::WorkArea& d = *db::areas().find("dokument");
    const std::string przeds = suite::przeds(), zaklad = memvar::text("p_zkld");
    const std::string branch = przeds + zaklad;
    n.seek(Value(branch + dtos(d_od)), true);
    if (n.eof() || date_of(db::field_value(n, "data_dok")) > d_do) return true;
    db::cmx_set_scope(n, 0, Value(branch + dtos(d_od)));
    db::cmx_set_scope(n, 1, Value(branch + dtos(d_do)));
    struct ClearScope {
        db::WorkArea& n;
        ~ClearScope() { db::db_set_scope(n, 255, Value()); }
    } clear{n};
    const double total = static_cast<double>(db::cmx_key_count(n));
    n.go_top();
    tk::ProgressBar bar;
    double counter = 0;
    const std::string doki = memvar::text("kz_doki");
    const std::string magi = exchange_warehouses();
    for (; !n.eof(); n.skip()) {
        const Date date = date_of(db::field_value(n, "data_dok"));
        if (date < d_od || date > d_do || db::field_text(n, "zaklad") != zaklad ||
            db::field_text(n, "przeds") != przeds)
            break;
        bar.step(++counter, total);
        const std::string kind = db::field_text(n, "dokument");
        if (!db::field_value(n, "aktualny").as_log(false) ||
            doki.find("^" + kind.substr(0, 2)) == std::string::npos)
            continue;
        const std::string customer = db::field_text(n, "kontrahent");
        // The anonymous customer 0 needs no record of its own (KONTRAHE then stands past
        // its end, and the rows name it ANONIM).
        if (!k.seek(Value(db::field_text(n, "przeds") + customer)) && val(customer) != 0)
            return kp_message(
                {"Brak kontrahenta nr " + alltrim(customer) + " w bazie kontrahento`w!"}, 3);
        if (!d.seek(Value(branch + kind)))
            return kp_message({"Brak dokumentu " + alltrim(kind) + " w bazie dokumento`w!"}, 5);
        if (!selection.is_nil() && !tk::wyk_r_selekcji(selection)) continue;
        if (!p.seek(Value(branch + db::field_text(n, "odnosnik") + "    1"))) continue;
        const uint32_t at = n.recno();
        if (!walk_items(magi)) return false;
        n.go_to(at);
    }
    return true;
}

// One branch: its settings loaded, checked and released around the walk of its documents.
bool collect_branch(Date d_od, Date d_do, const Value& selection) {
    Value nBlad(0), cBlad("");
    if (!kp_ini_z(&nBlad, &cBlad, true))
        return kp_message({"Bl`a`d inicjacji parametro`w oddzial`u (zakl`adu).",
                           "Bl`a`d nr: #" + alltrim(str(nBlad.as_num(), 10, 0)), cBlad.as_str()},
                          6);
    struct Release {
        ~Release() { stock::brewery::kp_relea_z(); }
    } release;
    if (datum_number("kz_nr_zam") <= 0)
        return no_order_number_definition("Brak definicji dodatkowej zmiennej dokumentu z numerem");
    const std::optional<bool> defined = order_number_defined();
    if (!defined)
        return no_order_number_definition("Brak definicji dodatkowej zmiennej dokumentu z numerem");
    if (!*defined)
        return no_order_number_definition(
            "Bl`a`d definicji dodatkowej zmiennej dokumentu z numerem");
    return walk_documents(d_od, d_do, selection);
}

}  // namespace

bool rap2bazy() {
    const Date today_ = today();
    Value d_od(Date{today_.jd - static_cast<int>(memvar::num("kp_wstecz", 0))}), d_do(today_);
    if (!ask_period(d_od, d_do)) return false;

    const int selected = db::areas().current_area();
    struct Reselect {
        int area;
        ~Reselect() { db::areas().select_area(area); }
    } reselect{selected};
    if (!db::_open_set("KONTRAHE | GRUPY | MATGRUPY", "SSS")) return false;
    struct CloseCustomers {
        ~CloseCustomers() { db::_close_set("KONTRAHE"); }
    } close_customers;
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", kHeaderByDate);
    db::zap_obszar(saved, "POZYCJE", 1);
    db::zap_obszar(saved, "DOKUMENT", 1);
    db::zap_obszar(saved, "STAN_MAG", 2);
    db::zap_obszar(saved, "MATGRUPY", 2);
    db::zap_obszar(saved, "KONTRAHE", 1);
    struct Restore {
        Value& saved;
        ~Restore() { db::odtw_obszar(saved); }
    } restore{saved};

    memvar::PrivateScope scope;
    for (const std::string& n : stock::brewery::selection_state())
        scope.declare(n, stock::brewery::state_initial(n));
    scope.declare("zn", Value(""));
    Value selection;
    if (!stored_selection(selection)) return false;
    Value pola = Value::array(), typ = Value::array(), kolumny = Value::array();
    suite::customers::przygkontr("", pola, typ, kolumny);
    scope.declare("pola", pola);
    scope.declare("typ", typ);
    scope.declare("kolumny", kolumny);

    // Each branch in the order of the setting; the branch of the run comes back at the end.
    struct Branch {
        Value code;
        ~Branch() { memvar::assign("p_zkld", code); }
    } branch{memvar::value("p_zkld")};
    for (char b : strtran(memvar::text("kp_oddzial"), "|", "")) {
        memvar::assign("p_zkld", Value(std::string(1, b)));
        tk::WindowGuard note(
            tk::kom4(Value("zbieranie danych z zakl`adu nr " + std::string(1, b) + "...")));
        if (!collect_branch(d_od.date(), d_do.date(), selection)) return false;
    }
    return true;
}

}  // namespace exchange::brewery
