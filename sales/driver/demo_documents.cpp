// The documents of a new demo data folder: invoices of the current and the previous month, a
// short document and a correction of the first invoice, each written through WRITE_ALL as the
// sales editor writes it, so that a new user can open, correct and print one at once. They are
// written without the postings of a save: none is in the VAT register, the settlements or the
// book, and their marks say so, so that the statement of documents posts them whole. The
// goods are those of the demo with enough stock in warehouse 1, the customer its first one.
// Before them the stock the demo put on its cards is kept as a snapshot of the first
// document's day.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "documents/numbering.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/snapshots.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "sales/driver/driver.h"
#include "sales/rules/rules.h"

namespace sales {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

namespace {

struct Goods {
    std::string material;
    double cena_sp = 0;
    std::string vat;
};

struct Doc {
    int mode;
    const char* kind;
    platform::Date date;
    std::vector<std::pair<int, double>> lines;  // goods index, quantity
};

// Goods of warehouse 1 with at least 20 on hand, at most n of them.
std::vector<Goods> goods_in_stock(size_t n) {
    std::vector<Goods> out;
    db::WorkArea& s = *db::areas().find("stan_mag");
    for (uint32_t r = 1; r <= s.table().record_count() && out.size() < n; ++r) {
        s.go_to(r);
        if (s.table().deleted() || db::field_text(s, "filt") != "11" ||
            db::field_num(s, "magazyn") != 1 || db::field_num(s, "ilosc") < 20 ||
            db::field_text(s, "grupa") != "t")
            continue;
        const double cena = db::field_num(s, "cena1");
        out.push_back({db::field_text(s, "material"), cena > 0 ? cena : 10.0,
                       db::field_text(s, "vat_symbol")});
    }
    return out;
}

// One document through the save; its reference, or "" when it was not saved.
std::string write(const Doc& d, const std::vector<Goods>& goods, const std::string& customer,
                  const std::string& skrot, const std::string& corrected) {
    db::WorkArea& tym = *db::areas().find("tymczas");
    tym.table().zap();
    mv::PrivateScope scope;
    declare_state(scope, d.mode);
    scope.declare("_faktura", Value(d.mode));
    scope.declare("nSeryjny", Value(2));
    scope.declare("ujemna_sprz", Value(1));
    for (const char* n : {"odn_fisk", "kontr", "cOdnSer", "aLustrzane"}) scope.declare(n);
    const bool fakt = d.mode != 2;
    mv::assign("czy_fakt", Value(fakt));
    mv::assign("czy_edycja", Value(false));
    mv::assign("czy_kasa", Value(false));
    mv::assign("czy_opak", Value(false));
    mv::assign("_typ", Value(d.mode >= 12 && d.mode <= 14 ? "nic" : "rozchod"));
    mv::assign("_kol", Value(7));
    mv::assign("__uwagi", Value(std::string(25, ' ')));
    new_header();
    mv::assign("_dokument", Value(d.kind));
    mv::assign("_data_dok", Value(d.date));
    mv::assign("_data_obow", Value(d.date));
    // The delivery date the header proposes, the document's day: the VAT register's statement
    // by deliveries takes the document as it takes one made on the screen.
    mv::assign("_data_dost", Value(d.date));
    mv::assign("_czy_vat", Value(true));
    if (fakt) {
        mv::assign("_kontrahent", Value(customer));
        mv::assign("_skrot", Value(skrot));
    }
    if (!corrected.empty()) mv::assign("_odnosnik", Value(corrected));
    // A correction carries its reason, as the correction editor asks for one.
    if (d.mode == 12) mv::assign("_uwagi", Value(platform::padr("Rabat potransakcyjny", 40)));
    const double numer = documents::_numer_d(d.kind, Value(true));
    std::string szablon;
    if (db::WorkArea* k = db::areas().find("dokument")) szablon = db::field_text(*k, "szablon");
    mv::assign("_szablon", Value(szablon));
    // The print formats of the kind, as the header form gives a new document.
    if (db::WorkArea* k = db::areas().find("dokument")) {
        const std::string fa2 = db::field_text(*k, "rodz_fa_2");
        mv::assign("_rodzaj_fa", Value(db::field_text(*k, "rodz_fa") +
                                       (platform::alltrim(fa2).empty() ? "" : fa2)));
    }
    mv::assign("_nr_dowodu", Value(numer));
    mv::assign("text_dowodu", Value(platform::suite::szabl_zloz(szablon, numer, "", d.date)));
    double net = 0, vat = 0;
    {
        db::AreaGuard g(tym.number());
        for (const auto& [i, qty] : d.lines) {
            const Goods& gd = goods[static_cast<size_t>(i) % goods.size()];
            // A correction's line holds the price and values after the change, its old_
            // fields those of the corrected line, as the correction editor keeps them; the
            // document's values are the difference.
            const bool kor = d.mode == 12;
            const double price =
                kor ? gd.cena_sp - platform::e_round(gd.cena_sp * 0.1, 2) : gd.cena_sp;
            const double rate = platform::suite::getprocptu(Value(gd.vat));
            const double w = platform::e_round(qty * price, 2);
            const double v = platform::e_round(w * rate / 100, 2);
            const double old_w = kor ? platform::e_round(qty * gd.cena_sp, 2) : 0.0;
            const double old_v = kor ? platform::e_round(old_w * rate / 100, 2) : 0.0;
            tym.append_blank();
            db::put_field(tym, "material", Value(gd.material));
            db::put_field(tym, "magazyn", Value(1));
            db::put_field(tym, "ilosc", Value(qty));
            db::put_field(tym, "old_ilosc", Value(kor ? qty : 0.0));
            db::put_field(tym, "grupa", Value("t"));
            db::put_field(tym, "cena_sp", Value(price));
            db::put_field(tym, "cena_pobon", Value(price));
            db::put_field(tym, "old_cena", Value(gd.cena_sp));
            db::put_field(tym, "wart_obl", Value(w));
            db::put_field(tym, "wartosc_p", Value(w));
            db::put_field(tym, "wart_brut", Value(w + v));
            db::put_field(tym, "kw_podatku", Value(v));
            db::put_field(tym, "old_cw", Value(old_w));
            db::put_field(tym, "old_kw_pod", Value(old_v));
            db::put_field(tym, "vat_symbol", Value(gd.vat));
            db::put_field(tym, "old_vat", Value(gd.vat));
            // The quantity is taken off the card as the item editor does, so that the save's
            // movement leaves the taken-off quantity where it was.
            if (mv::text("_typ") != "nic") s_ok_ilosc(0, false, 0);
            net += w - old_w;
            vat += v - old_v;
        }
    }
    mv::assign("global_wart", Value(net));
    mv::assign("global_podat", Value(vat));
    if (!write_all(Value("nie"), Value(false), Value()) || !mv::log("byl_zapis")) return "";
    return mv::text("_odnosnik");
}

}  // namespace

std::vector<std::string> write_demo_documents() {
    std::vector<std::string> failed;
    if (!platform::suite::set_enterprise_and_branch("0001", "1")) return {"0001/1"};
    platform::suite::ini_sp("0001", "1");
    platform::suite::ini_stawki(1);
    mv::declare_public("_wer_fifo") = Value("36.08b");
    if (!db::_open_set("STAN_MAG|SKLADNIK|POZYCJE|NAGLOWEK|DOKUMENT|KONTRAHE", "SSSSSS"))
        return {"NAGLOWEK"};
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("zel-demo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    const platform::suite::TableSchema* s = platform::suite::find_schema("TYMCZAS");
    platform::suite::create_table(work.string(), *s);
    db::areas().open(platform::suite::table_file(work.string(), "TYMCZAS"), "tymczas",
                     {.exclusive = true}, 0, false);
    db::areas().find("tymczas")->set_order(1);

    const std::vector<Goods> goods = goods_in_stock(6);
    std::string customer = platform::str(1, 6), skrot;
    if (db::WorkArea* k = db::areas().find("kontrahe")) {
        k->go_top();
        if (!k->eof()) {
            customer = db::field_text(*k, "kontrahent");
            skrot = db::field_text(*k, "skrot");
        }
    }
    const platform::Date today = platform::today();
    // The same day of the previous month (its last day where it is shorter): thirty days back
    // would stay in the month on its 31st.
    const platform::Date month_ago = platform::add_months(today, -1);
    // The demo's stock was put on the cards without documents: a snapshot of it on the first
    // document's day lets the stock on any later date be known.
    if (!platform::suite::write_stock_snapshot(month_ago)) failed.push_back("STAN2DZ");
    if (!goods.empty()) {
        const std::vector<Doc> docs = {
            {1, "Fa ", month_ago, {{0, 2}, {1, 1}, {2, 3}}},
            {2, "Sn ", month_ago, {{3, 1}}},
            {1, "Fa ", today, {{0, 1}, {4, 2}}},
            {2, "Sn ", today, {{5, 2}, {1, 1}}},
        };
        std::string first;
        for (const Doc& d : docs) {
            const std::string odn = write(d, goods, customer, skrot, "");
            if (odn.empty()) failed.push_back(d.kind);
            if (first.empty()) first = odn;
        }
        // A discount correction of the first invoice.
        if (!first.empty() &&
            write({12, "Kv ", today, {{0, 2}, {1, 1}}}, goods, customer, skrot, first).empty())
            failed.push_back("Kv ");
    } else {
        failed.push_back("STAN_MAG");
    }
    db::_close_only("tymczas");
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    db::_close_set("STAN_MAG");
    return failed;
}

}  // namespace sales
