// The fixture of the export tests: a copy of the demo folder with its saved documents, the
// program's open set and the export settings loaded, an output folder for the files; the
// after-save exports run as the sales save runs them (NAGLOWEK current on the document).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "desk/stocktaking/stocktaking.h"
#include "documents/numbering.h"
#include "exchange/exchange.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/schema.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "sales/services/services.h"
#include "tests/sales/header/header_fixture.h"
#include "tests/support/wide_values.h"
#include "tests/warehouse/save/editor_state.h"
#include "warehouse/warehouse.h"

namespace export_test {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace stdfs = std::filesystem;

inline void build_demo_with_documents(const std::string& d) {
    header_test::build_demo_folder(d);
    const std::vector<std::string> failed = sales::write_demo_documents();
    if (!failed.empty()) throw std::runtime_error("demo documents: " + failed.front());
    db::areas().close_all();
    mv::reset_all();
}

class ExportTest : public header_test::HeaderTest {
  protected:
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-vxml-demo", build_demo_with_documents), "zel-edi");
        dir = folder->path();
        zel_test::fresh_run();
        place = std::make_unique<zel_test::KeepProcessPlace>();
        stdfs::current_path(dir);
        platform::tk::pikedycja(true);
        platform::suite::_kat_ini(dir);
        mv::declare_public("pikconfig") = Value("TK_RW");
        mv::declare_public("pik_data") = Value(platform::today());
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
        platform::suite::ini_sp("0001", "1");
        platform::suite::set_no_operator_control();
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        ASSERT_TRUE(db::_open_set(platform::suite::startup_open_set_list(), ""));
        for (const char* t : {"NAGLOWEK", "POZYCJE", "DOKUMENT", "KONTRAHE", "STAN_MAG", "ZAKLAD"})
            if (!db::areas().find(t)) {
                ASSERT_TRUE(db::_open_set(t, "")) << t;
            }
        exchange::load_settings();
        out = dir + "/out";
        stdfs::create_directory(out);
    }
    void stand_on(const std::string& odnosnik) {
        db::WorkArea& n = area("naglowek");
        n.set_order(0);
        for (n.go_top(); !n.eof(); n.skip(1))
            if (platform::alltrim(db::field_text(n, "odnosnik")) == odnosnik) return;
        FAIL() << "no document " << odnosnik;
    }
    // The document exported by the hook as after its save (keys answer its windows); the one
    // file written, read whole, its name in name ("" when none).
    std::string export_one(const std::string& odnosnik, std::string& name, void (*hook)(),
                           const char* keys = "\r\r\r") {
        stand_on(odnosnik);
        db::areas().select_area(area("naglowek").number());
        platform::term::keyboard(keys);
        hook();
        name.clear();
        for (const auto& e : stdfs::directory_iterator(out)) {
            name = e.path().filename().string();
            return read(e.path().string());
        }
        return "";
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void clear_out() {
        for (const auto& e : stdfs::directory_iterator(out)) stdfs::remove(e.path());
    }
    void put(const char* alias, const char* field, const Value& v) {
        db::WorkArea& w = area(alias);
        db::AreaGuard sel(w.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(w, field, v);
        w.table().flush_record();
        db::_db_unlock();
    }
    // The demo's value correction (kind "Kv ", reference 5) made a customer's return of its
    // lines as a return is stored: kind "Fk " (stock effect "4"), each line the returned
    // quantity and its value (no value before it), the header's totals their sum negated.
    void as_return(const std::string& odnosnik = "5") {
        double net = 0, vat = 0;
        for (const auto& l : lines_of(odnosnik)) {
            net += l[1];
            vat += l[2];
        }
        db::WorkArea& p = area("pozycje");
        p.set_order(0);
        for (p.go_top(); !p.eof(); p.skip(1))
            if (platform::alltrim(db::field_text(p, "odnosnik")) == odnosnik &&
                db::field_text(p, "zaklad") == "1") {
                put("pozycje", "old_cw", Value(0.0));
                put("pozycje", "old_kw_pod", Value(0.0));
            }
        stand_on(odnosnik);
        put("naglowek", "dokument", Value("Fk "));
        const std::string nr = db::field_text(area("naglowek"), "nr_dowodu");
        put("naglowek", "nr_dowodu", Value(platform::strtran(nr, "KV", "FK")));
        put("naglowek", "wartosc", Value(platform::e_round(-net, 2)));
        put("naglowek", "kw_podatku", Value(platform::e_round(-vat, 2)));
    }
    // The lines of a document in line order: {quantity, value, VAT}.
    std::vector<std::array<double, 3>> lines_of(const std::string& odnosnik) {
        std::vector<std::array<double, 3>> l;
        db::WorkArea& p = area("pozycje");
        p.set_order(0);
        for (p.go_top(); !p.eof(); p.skip(1))
            if (platform::alltrim(db::field_text(p, "odnosnik")) == odnosnik &&
                db::field_text(p, "zaklad") == "1")
                l.push_back({db::field_num(p, "ilosc"), db::field_num(p, "wartosc_p"),
                             db::field_num(p, "kw_podatku")});
        return l;
    }
    // A sales invoice in euro of the demo's kind "Fw " saved through the sales save at the rate
    // 4.229 (the demo's rate record 16): one line at 23% of 10.02 EUR (VAT 2.30) and one at
    // 8% of 10.04 EUR (VAT 0.80). Each line's złoty VAT (9.73, 3.38) differs from the VAT worked
    // out from its złoty net (42.37 and 42.46: 9.75, 3.40). Its reference.
    std::string save_euro_invoice() { return save_euro(""); }
    // The editor's item work table made anew and open, in its order.
    db::WorkArea& fresh_work_table() {
        db::_close_only("tymczas");
        const std::string file = platform::suite::table_file(dir, "TYMCZAS");
        const bool made = stdfs::exists(file);
        if (!made) platform::suite::create_table(dir, *platform::suite::find_schema("TYMCZAS"));
        db::areas().open(file, "tymczas", {.exclusive = true}, 0, false);
        db::WorkArea& tym = area("tymczas");
        if (made) tym.table().zap();
        tym.set_order(1);
        return tym;
    }
    // The first two goods of warehouse 1 with 20 or more in stock.
    std::vector<std::string> two_goods_in_stock() {
        std::vector<std::string> goods;
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r = 1; r <= s.table().record_count() && goods.size() < 2; ++r) {
            s.go_to(r);
            if (!s.table().deleted() && db::field_text(s, "filt") == "11" &&
                db::field_num(s, "magazyn") == 1 && db::field_num(s, "ilosc") >= 20 &&
                db::field_text(s, "grupa") == "t")
                goods.push_back(db::field_text(s, "material"));
        }
        if (goods.size() < 2) throw std::runtime_error("no goods in stock");
        return goods;
    }
    // The editor state of a new sales document of mode as an automatic serial run declares it,
    // the header made anew; the customer of the demo's first invoice, current in KONTRAHE.
    db::WorkArea& begin_sale(mv::PrivateScope& scope, int mode, const char* typ) {
        sales::declare_state(scope, mode);
        scope.declare("_faktura", Value(mode));
        scope.declare("nSeryjny", Value(2));
        scope.declare("ujemna_sprz", Value(1));
        for (const char* n : {"odn_fisk", "kontr", "cOdnSer", "aLustrzane"}) scope.declare(n);
        for (const auto& [n, v] : std::initializer_list<std::pair<const char*, Value>>{
                 {"czy_fakt", Value(true)},
                 {"czy_edycja", Value(false)},
                 {"czy_kasa", Value(false)},
                 {"czy_opak", Value(false)},
                 {"_typ", Value(typ)},
                 {"_kol", Value(7)},
                 {"__uwagi", Value(std::string(25, ' '))}})
            mv::assign(n, v);
        sales::new_header();
        db::WorkArea& n = area("naglowek");
        n.go_to(1);
        db::WorkArea& k = area("kontrahe");
        k.set_order(1);
        if (!k.seek(Value("0001" + db::field_text(n, "kontrahent"))))
            throw std::runtime_error("no customer");
        return k;
    }
    // One of the goods on the current work-table record: 1 at the net price at the rate of the
    // VAT symbol, its VAT given; old_cena the price before a correction (0 on a new document).
    static void put_sale_line(db::WorkArea& tym, const std::string& material, double net,
                              double vat, const char* symbol, double old_cena = 0) {
        for (const auto& [f, v] : std::initializer_list<std::pair<const char*, Value>>{
                 {"material", Value(material)},
                 {"magazyn", Value(1)},
                 {"ilosc", Value(1)},
                 {"grupa", Value("t")},
                 {"cena_sp", Value(net)},
                 {"cena_pobon", Value(net)},
                 {"old_cena", Value(old_cena)},
                 {"wart_obl", Value(net)},
                 {"wartosc_p", Value(net)},
                 {"wart_brut", Value(net + vat)},
                 {"kw_podatku", Value(vat)},
                 {"vat_symbol", Value(symbol)},
                 {"old_vat", Value(symbol)}})
            db::put_field(tym, f, v);
    }
    // An invoice of the demo's kind "Fa " in złoty saved through the sales save and passed to
    // settlements: one line of the first goods in stock at 10.00 net and 23 % (2.30 VAT), under
    // the number `numer` of the kind and its text `nr` (0: the next one), its questions answered
    // by the keys scripted before. Its reference.
    std::string save_zloty_invoice(double numer = 0, const std::string& nr = "") {
        db::WorkArea& tym = fresh_work_table();
        const std::vector<std::string> goods = two_goods_in_stock();
        std::string odnosnik;
        {
            mv::PrivateScope scope;
            db::WorkArea& k = begin_sale(scope, 1, "rozchod");
            const platform::Date today = platform::today();
            for (const auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
                     {"_dokument", Value("Fa ")},
                     {"_data_dok", Value(today)},
                     {"_data_obow", Value(today)},
                     {"_data_plat", Value(platform::Date{today.jd + 14})},
                     {"_forma_plat", Value("przelew")},
                     {"_czy_vat", Value(true)},
                     {"_kontrahent", Value(db::field_text(k, "kontrahent"))},
                     {"_skrot", Value(db::field_text(k, "skrot"))},
                     {"cena_sprzedazy", Value(3)},
                     // saved by an operator, its additional data given: its postings follow
                     {"nSeryjny", Value(0)},
                     {"bylo_f10", Value(true)}})
                mv::assign(name, v);
            if (numer == 0) numer = documents::_numer_d("Fa ", Value(true));
            const std::string szablon = db::field_text(area("dokument"), "szablon");
            mv::assign("_szablon", Value(szablon));
            mv::assign("_nr_dowodu", Value(numer));
            mv::assign(
                "text_dowodu",
                Value(nr.empty() ? platform::suite::szabl_zloz(szablon, numer, "", today) : nr));
            {
                db::AreaGuard g(tym.number());
                tym.append_blank();
                put_sale_line(tym, goods[0], 10.00, 2.30, "S");
                sales::s_ok_ilosc(0, false, 0);
            }
            mv::assign("global_wart", Value(10.00));
            mv::assign("global_podat", Value(2.30));
            if (!sales::write_all(Value("tak"), Value(false), Value()) || !mv::log("byl_zapis"))
                throw std::runtime_error("the invoice was not saved: " +
                                         platform::term::screen_text());
            odnosnik = platform::alltrim(mv::text("_odnosnik"));
        }
        db::_close_only("tymczas");
        return odnosnik;
    }
    // A value correction in euro (kind "Kw ") of the euro invoice of reference corrected, saved
    // through the sales save as the correction editor leaves it: each line's price lowered by
    // 1.00 EUR, the 23 % line to 9.02 (VAT 2.07), the 8 % line to 9.04 (VAT 0.72), its old_
    // fields those of the invoice; the document's values the difference, -2.00 net and -0.31
    // VAT. Its reference.
    std::string save_euro_correction(const std::string& corrected) { return save_euro(corrected); }
    // The same invoice (corrected empty) or correction with every amount scale times as large:
    // of 10^8 the invoice is 1 002 000 000.00 EUR at 23 % (VAT 230 460 000.00) and
    // 1 004 000 000.00 at 8 % (VAT 80 320 000.00), the correction -200 000 000.00 EUR net and
    // -31 000 000.00 VAT, whose złoty net, -845 800 000.00, fills its header's 13 places.
    std::string save_euro(const std::string& corrected, double scale = 1) {
        const bool kor = !corrected.empty();
        const int mode = kor ? 12 : 1;
        db::WorkArea& tym = fresh_work_table();
        const std::vector<std::string> goods = two_goods_in_stock();
        std::string odnosnik;
        {
            mv::PrivateScope scope;
            db::WorkArea& k = begin_sale(scope, mode, kor ? "nic" : "rozchod");
            const platform::Date today = platform::today();
            for (const auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
                     {"_dokument", Value(kor ? "Kw " : "Fw ")},
                     {"_data_dok", Value(today)},
                     {"_data_obow", Value(today)},
                     {"_data_plat", Value(platform::Date{today.jd + 14})},
                     {"_czy_vat", Value(true)},
                     {"_kontrahent", Value(db::field_text(k, "kontrahent"))},
                     {"_skrot", Value(db::field_text(k, "skrot"))},
                     {"_waluta", Value("EUR")},
                     {"jest_waluta", Value(true)},
                     {"_id_kurs", Value(platform::str(16, 6))},
                     {"_wart_kursu", Value(4.229)},
                     {"cena_sprzedazy", Value(3)}})
                mv::assign(name, v);
            if (kor) mv::assign("_odnosnik", Value(platform::padl(corrected, 6)));
            if (kor) mv::assign("_uwagi", Value(platform::padr("Rabat potransakcyjny", 40)));
            const double numer = documents::_numer_d(kor ? "Kw " : "Fw ", Value(true));
            const std::string szablon = db::field_text(area("dokument"), "szablon");
            mv::assign("_szablon", Value(szablon));
            mv::assign("_nr_dowodu", Value(numer));
            mv::assign("text_dowodu",
                       Value(platform::suite::szabl_zloz(szablon, numer, "", today)));
            double sum_net = 0, sum_vat = 0;
            {
                db::AreaGuard g(tym.number());
                // The nets; each VAT its rate's share of the net (at the scale 1: 2.30 and 0.80
                // on the invoice, 2.07 and 0.72 after the correction).
                const struct {
                    double net;
                    const char* symbol;
                } invoice[] = {{10.02, "S"}, {10.04, "T"}}, after[] = {{9.02, "S"}, {9.04, "T"}};
                const auto& lines = kor ? after : invoice;
                // Each amount scale times as large.
                auto net_of = [scale](double net) { return platform::e_round(net * scale, 2); };
                auto vat_of = [&net_of](const auto& l) {
                    return platform::e_round(
                        net_of(l.net) * (std::string(l.symbol) == "S" ? 0.23 : 0.08), 2);
                };
                for (size_t i = 0; i < 2; ++i) {
                    tym.append_blank();
                    if (kor)
                        for (const auto& [f, v] :
                             std::initializer_list<std::pair<const char*, Value>>{
                                 {"old_ilosc", Value(1)},
                                 {"old_cw", Value(net_of(invoice[i].net))},
                                 {"old_kw_pod", Value(vat_of(invoice[i]))}})
                            db::put_field(tym, f, v);
                    put_sale_line(tym, goods[i], net_of(lines[i].net), vat_of(lines[i]),
                                  lines[i].symbol, net_of(invoice[i].net));
                    sum_net += net_of(lines[i].net) - (kor ? net_of(invoice[i].net) : 0);
                    sum_vat += vat_of(lines[i]) - (kor ? vat_of(invoice[i]) : 0);
                    if (!kor) sales::s_ok_ilosc(0, false, 0);
                }
            }
            mv::assign("global_wart", Value(platform::e_round(sum_net, 2)));
            mv::assign("global_podat", Value(platform::e_round(sum_vat, 2)));
            if (!sales::write_all(Value("nie"), Value(false), Value()) || !mv::log("byl_zapis"))
                throw std::runtime_error(kor ? "the euro correction was not saved"
                                             : "the euro invoice was not saved");
            odnosnik = platform::alltrim(mv::text("_odnosnik"));
        }
        db::_close_only("tymczas");
        return odnosnik;
    }
    // An advance-invoice chain of the demo's invoice kind "Fa " saved through the sales save as
    // the editor leaves it, priced from gross, on two goods ordered: 1 x 246.00 gross at 23 %
    // (200.00 + 46.00) and 1 x 108.00 gross at 8 % (100.00 + 8.00), 354.00 in all. The advance
    // starts the chain and pays 177.00 (typed in the payment window), the goods' structure scaled
    // to it: 23 % 100.00 + 23.00, 8 % 50.00 + 4.00. The final invoice continues the chain, pays
    // the rest the window proposes (354.00 - 177.00), closes the chain and takes the goods off
    // stock: again 100.00 + 23.00 and 50.00 + 4.00. Their references {advance, final}.
    std::array<std::string, 2> save_advance_chain() {
        const std::string zal = save_chain_document(0);
        stand_on(zal);
        const std::string fin = save_chain_document(area("naglowek").recno());
        return {zal, fin};
    }
    std::string save_chain_document(uint32_t rek_first) {
        const bool final_one = rek_first != 0;
        db::WorkArea& tym = fresh_work_table();
        const std::vector<std::string> goods = two_goods_in_stock();
        std::string odnosnik;
        {
            mv::PrivateScope scope;
            if (mv::type_of("sp_zaldost") == 'U') scope.declare("sp_zaldost", Value(1));
            db::WorkArea& k = begin_sale(scope, 1, "nic");
            std::string first_ref;
            if (final_one) {
                area("naglowek").go_to(rek_first);
                first_ref = db::field_text(area("naglowek"), "odnosnik");
            }
            const platform::Date today = platform::today();
            for (const auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
                     {"_dokument", Value("Fa ")},
                     {"_data_dok", Value(today)},
                     {"_data_obow", Value(today)},
                     {"_data_plat", Value(platform::Date{today.jd + 14})},
                     {"_czy_vat", Value(false)},
                     {"_kontrahent", Value(db::field_text(k, "kontrahent"))},
                     {"_skrot", Value(db::field_text(k, "skrot"))},
                     {"f_zalicz", Value(true)},
                     {"rek_num", Value(static_cast<double>(rek_first))},
                     {"no_stany", Value(true)},
                     {"mozna_zmienic", Value(true)},
                     {"PTUZalPop", Value::array()},
                     {"sp_zaldost", Value(1)}})
                mv::assign(name, v);
            if (final_one) mv::assign("_odnosnik", Value(first_ref));
            const double numer = documents::_numer_d("Fa ", Value(true));
            const std::string szablon = db::field_text(area("dokument"), "szablon");
            mv::assign("_szablon", Value(szablon));
            mv::assign("_nr_dowodu", Value(numer));
            mv::assign("text_dowodu",
                       Value(platform::suite::szabl_zloz(szablon, numer, "", today)));
            const struct {
                double net, vat;
                const char* symbol;
            } lines[] = {{200.00, 46.00, "S"}, {100.00, 8.00, "T"}};
            namespace su = platform::suite;
            su::getsetptu_set(Value("ALL"), 3, 0);
            {
                db::AreaGuard g(tym.number());
                for (size_t i = 0; i < 2; ++i) {
                    tym.append_blank();
                    put_sale_line(tym, goods[i], lines[i].net, lines[i].vat, lines[i].symbol);
                    su::getsetptu_set(Value(lines[i].symbol), 1, lines[i].net);
                    su::getsetptu_set(Value(lines[i].symbol), 2, lines[i].vat);
                    su::getsetptu_set(Value(lines[i].symbol), 3, lines[i].net + lines[i].vat);
                    if (!sales::s_ok_ilosc(0)) throw std::runtime_error("a line was refused");
                }
            }
            mv::assign("global_wart", Value(300.00));
            mv::assign("global_podat", Value(54.00));
            // The payment window: the advance's amount typed, the final one's proposed rest
            // accepted; the final invoice closes the chain (Enter) and moves its stock (T).
            if (final_one)
                keys().key(23).key(platform::term::K_ENTER).key('T');
            else
                keys().key('1').key('7').key('7').key(23);
            db::areas().select_area(tym.number());
            const bool saved = sales::write_all(Value("nie"), Value(false), Value());
            if (!saved || !mv::log("byl_zapis") || keys().pending() != 0)
                throw std::runtime_error(final_one ? "the final invoice was not saved"
                                                   : "the advance invoice was not saved");
            odnosnik = platform::alltrim(mv::text("_odnosnik"));
        }
        db::_close_only("tymczas");
        return odnosnik;
    }
    // An internal issue ("Ww ", operation "1"), internal receipt ("Pw ", operation "3"), goods
    // receipt ("Pz ", operation "4") or move to warehouse 2 (operation "8") of today saved
    // through the warehouse save: one row of qty of each of the first two goods with a lot in
    // warehouse 1 (holding at least qty for an issue or a move), at the lot's price or at price
    // when one is given (an issue takes them off the lot first); a goods receipt names the
    // supplier's invoice "Fo FV/2027/01/77". Its reference (of a move, its issuing half's).
    std::string save_internal(const std::string& operacja, double qty, double price = 0) {
        const bool move = operacja == "8";
        const bool issue = operacja == "1" || move;
        std::vector<warehouse_save_testing::WhRow> rs;
        std::vector<std::string> names;
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r = 1; r <= s.table().record_count() && rs.size() < 2; ++r) {
            s.go_to(r);
            const std::string m = db::field_text(s, "material");
            if (s.table().deleted() || db::field_text(s, "filt") != "0 " ||
                db::field_num(s, "magazyn") != 1 || (issue && db::field_num(s, "ilosc") < qty) ||
                db::field_text(s, "grupa") != "t" || (!names.empty() && names[0] == m))
                continue;
            names.push_back(m);
            rs.push_back({nullptr, qty, price > 0 ? price : db::field_num(s, "cena"), 1,
                          move ? 2 : 0, rs.empty() ? "S" : "T"});
        }
        if (rs.size() < 2) throw std::runtime_error("no goods in stock");
        for (size_t i = 0; i < rs.size(); ++i) rs[i].material = names[i].c_str();
        db::WorkArea& k = area("dokument");
        k.set_order(1);
        if (!k.seek(Value(std::string("00011") + warehouse_save_testing::warehouse_kind_of(operacja))))
            throw std::runtime_error("no kind of operation " + operacja);
        const std::string szablon = db::field_text(k, "szablon");
        db::WorkArea& tym = fresh_work_table();
        std::string odnosnik;
        {
            mv::PrivateScope scope;
            warehouse_save_testing::declare_new_warehouse_document(
                scope, operacja, platform::today(), "     1", "DOSTAWCA", szablon);
            // A move's receiving half numbered by its own kind's template, as the header
            // proposes it.
            if (move && k.seek(Value(std::string("00011Pw "))))
                warehouse_save_testing::propose_number("Pw ", "_nr_d_2", "text_d_2",
                                                       platform::today(),
                                                       db::field_text(k, "szablon"));
            for (const auto& [n, v] : std::initializer_list<std::pair<const char*, Value>>{
                     {"sp_cfk", Value(1)},
                     {"sp_lustrz", Value(0)},
                     {"sp_kntopak", Value(false)},
                     {"p_query", Value(1)},
                     {"pikoperator", Value("TEST")}})
                if (mv::type_of(n) == 'U') scope.declare(n, v);
            // A goods receipt names the supplier's invoice it came with.
            if (operacja == "4") {
                mv::assign("_dok_obcy", Value("Fo "));
                mv::assign("_nr_obcy", Value("FV/2027/01/77"));
            }
            if (!warehouse_save_testing::put_warehouse_rows(tym, rs))
                throw std::runtime_error("the rows were refused");
            if (!warehouse::zapis_dan(false, false, ""))
                throw std::runtime_error("the internal document was not saved");
            odnosnik = platform::alltrim(mv::text("_odnosnik"));
        }
        db::_close_only("tymczas");
        return odnosnik;
    }
    // A move of qty of each of the first two goods with a lot in warehouse 1 to warehouse 2
    // saved through the warehouse save (save_internal): the references of its two halves, the
    // issue "Ww " out of warehouse 1 and the receipt "Pw " into 2, which name each other.
    std::array<std::string, 2> save_move(double qty) {
        // The save leaves the receiving half's reference as the document's.
        const std::string pw = save_internal("8", qty);
        stand_on(pw);
        db::WorkArea& n = area("naglowek");
        const std::string nr = platform::alltrim(db::field_text(n, "nr_obcego"));
        if (db::field_text(n, "dokument") == "Pw " && db::field_text(n, "dok_obcego") == "Ww ")
            for (n.go_top(); !n.eof(); n.skip(1))
                if (db::field_text(n, "dokument") == "Ww " &&
                    platform::alltrim(db::field_text(n, "nr_dowodu")) == nr)
                    return {platform::alltrim(db::field_text(n, "odnosnik")), pw};
        throw std::runtime_error("the move's receipt was not saved");
    }
    // A stocktaking ("In ") of today counting the first two goods with a lot in warehouse 1 at
    // their lots' prices, saved through the warehouse save as its editor saves a count, and
    // emitted as its closing runs (the locks, the differences table, the stock update without
    // zeroing): the first counted plus more than its lot holds, the second less by minus (so
    // that their difference items are +plus and -minus). Its reference; the goods and prices
    // counted in counted.
    std::string save_stocktaking(double plus, double minus,
                                 std::vector<std::pair<std::string, double>>* counted = nullptr) {
        struct Row {
            std::string material;
            double ilosc, cena;
        };
        std::vector<Row> rows;
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r = 1; r <= s.table().record_count() && rows.size() < 2; ++r) {
            s.go_to(r);
            const std::string m = db::field_text(s, "material");
            if (s.table().deleted() || db::field_text(s, "filt") != "0 " ||
                db::field_num(s, "magazyn") != 1 || db::field_text(s, "grupa") != "t" ||
                db::field_num(s, "ilosc") < minus + 1 || db::field_num(s, "cena") <= 0 ||
                (!rows.empty() && rows[0].material == m))
                continue;
            rows.push_back({m, db::field_num(s, "ilosc") + (rows.empty() ? plus : -minus),
                            db::field_num(s, "cena")});
        }
        if (rows.size() < 2) throw std::runtime_error("no goods in stock");
        if (counted) {
            counted->clear();
            for (const Row& r : rows) counted->push_back({r.material, r.cena});
        }
        db::WorkArea& k = area("dokument");
        k.set_order(1);
        if (!k.seek(Value(std::string("00011In "))))
            throw std::runtime_error("no stocktaking kind");
        const std::string szablon = db::field_text(k, "szablon");
        db::WorkArea& tym = fresh_work_table();
        std::string odnosnik;
        {
            mv::PrivateScope scope;
            warehouse_save_testing::declare_new_warehouse_document(
                scope, "1", platform::today(), platform::str(0, 6), "", szablon);
            for (const auto& [n, v] : std::initializer_list<std::pair<const char*, Value>>{
                     {"sp_cfk", Value(1)},
                     {"sp_lustrz", Value(0)},
                     {"sp_kntopak", Value(false)},
                     {"p_query", Value(1)},
                     {"pikoperator", Value("TEST")}})
                if (mv::type_of(n) == 'U') scope.declare(n, v);
            for (const auto& [n, v] : std::initializer_list<std::pair<const char*, Value>>{
                     {"operacja", Value("9")},
                     {"_typ", Value("nic")},
                     {"_dokument", Value("In ")},
                     {"_czy_bilans", Value(false)},
                     {"czy_inw", Value(true)},
                     {"suma_wart", Value(0)}})
                if (mv::type_of(n) == 'U')
                    scope.declare(n, v);
                else
                    mv::assign(n, v);
            warehouse_save_testing::propose_number("In ", "_nr_dowodu", "text_dowodu",
                                                   platform::today(), szablon);
            {
                db::AreaGuard g(tym.number());
                for (const Row& r : rows) {
                    tym.append_blank();
                    for (const auto& [f, v] : std::initializer_list<std::pair<const char*, Value>>{
                             {"material", Value(r.material)},
                             {"magazyn", Value(1)},
                             {"ilosc", Value(r.ilosc)},
                             {"cena", Value(r.cena)},
                             {"wartosc_p", Value(platform::e_round(r.ilosc * r.cena, 2))},
                             {"vat_symbol", Value("A")},
                             {"grupa", Value("t")}})
                        db::put_field(tym, f, v);
                }
            }
            if (!warehouse::zapis_dan(false, true, ""))
                throw std::runtime_error("the stocktaking was not saved");
            odnosnik = platform::alltrim(mv::text("_odnosnik"));
        }
        db::_close_only("tymczas");
        stand_on(odnosnik);
        const std::string odn = db::field_text(area("naglowek"), "odnosnik");
        {
            stock::StocktakingLocks locks;
            if (!stock::blokuj_inwent(locks) || !stock::baza_roznic(odn))
                throw std::runtime_error("the stocktaking's differences were not built");
            stand_on(odnosnik);
            keys().key(platform::term::K_ENTER);  // the closing report
            const bool ok = stock::akt_stany("", false, false);
            sales::zamknij_tymczas();
            if (!ok || keys().pending() != 0)
                throw std::runtime_error("the stocktaking was not emitted");
        }
        return odnosnik;
    }
    // The customer of a document filled to every width its card stores (wide_values.h).
    std::map<std::string, std::string> widest_customer(const std::string& odnosnik) {
        stand_on(odnosnik);
        db::WorkArea& k = area("kontrahe");
        k.set_order(1);
        if (!k.seek(Value("0001" + db::field_text(area("naglowek"), "kontrahent")))) {
            ADD_FAILURE() << "no customer of " << odnosnik;
            return {};
        }
        return zel_test::fill_widest_customer(k);
    }
    // A document made a return to the supplier as the warehouse save stores it: kind "Zd "
    // (stock effect "4"), one line of 1 x 10.00 at 23 % deducted at once ("P"), its VAT stored
    // negated (-2.30), its value before the return twice its price (20.00), the header's totals
    // negated (-10.00 / -2.30); the document's other lines emptied.
    void as_supplier_return(const std::string& odnosnik) {
        stand_on(odnosnik);
        put("naglowek", "dokument", Value("Zd "));
        put("naglowek", "wartosc", Value(-10.0));
        put("naglowek", "kw_podatku", Value(-2.30));
        db::WorkArea& p = area("pozycje");
        p.set_order(0);
        int first = 0;
        for (p.go_top(); !p.eof(); p.skip(1))
            if (platform::alltrim(db::field_text(p, "odnosnik")) == odnosnik &&
                db::field_text(p, "zaklad") == "1") {
                const bool one = platform::alltrim(db::field_text(p, "nr_poz")) == "1";
                first += one ? 1 : 0;
                put("pozycje", "ilosc", Value(one ? 1.0 : 0.0));
                put("pozycje", "il_analit", Value(one ? 1.0 : 0.0));
                put("pozycje", "cena", Value(one ? 10.0 : 0.0));
                put("pozycje", "old_cw", Value(one ? 20.0 : 0.0));
                put("pozycje", "wartosc_p", Value(one ? 10.0 : 0.0));
                put("pozycje", "kw_podatku", Value(one ? -2.30 : 0.0));
                put("pozycje", "vat_symbol", Value("S"));
                put("pozycje", "old_vat", Value("S"));
                put("pozycje", "odl_vat", Value("P"));
            }
        ASSERT_EQ(first, 1);
    }
    // A line of returnable packaging added to a stored document: qty crates at a net sale price
    // of 1.00 at 23 % (1.23 gross each).
    void add_packaging(const std::string& odnosnik, double qty) {
        db::WorkArea& p = area("pozycje");
        db::AreaGuard sel(p.number());
        ASSERT_TRUE(db::_appe_blan());
        for (const auto& [f, v] : std::initializer_list<std::pair<const char*, Value>>{
                 {"przeds", Value("0001")},
                 {"zaklad", Value("1")},
                 {"odnosnik", Value(platform::padl(odnosnik, 6))},
                 {"nr_poz", Value("    0")},
                 {"nr_poz_gl", Value("    0")},
                 {"material", Value("SKRZYNKA")},
                 {"grupa", Value("o")},
                 {"cena_sp", Value(1.0)},
                 {"il_analit", Value(qty)},
                 {"vat_symbol", Value("S")}})
            db::put_field(p, f, v);
        p.table().flush_record();
        db::_db_unlock();
    }
    // The goods of a document's stored lines in line order.
    std::vector<std::string> goods_of(const std::string& odnosnik) {
        std::vector<std::string> g;
        db::WorkArea& p = area("pozycje");
        p.set_order(0);
        for (p.go_top(); !p.eof(); p.skip(1))
            if (platform::alltrim(db::field_text(p, "odnosnik")) == odnosnik &&
                db::field_text(p, "zaklad") == "1")
                g.push_back(db::field_text(p, "material"));
        return g;
    }
    // {net, VAT} of the stored lines of a document per VAT symbol.
    std::map<std::string, std::array<double, 2>> line_sums(const std::string& odnosnik) {
        std::map<std::string, std::array<double, 2>> m;
        db::WorkArea& p = area("pozycje");
        p.set_order(0);
        for (p.go_top(); !p.eof(); p.skip(1))
            if (platform::alltrim(db::field_text(p, "odnosnik")) == odnosnik &&
                db::field_text(p, "zaklad") == "1") {
                std::array<double, 2>& r = m[platform::alltrim(db::field_text(p, "vat_symbol"))];
                r[0] += db::field_num(p, "wartosc_p");
                r[1] += db::field_num(p, "kw_podatku");
            }
        return m;
    }
    std::string out;
};

}  // namespace export_test
