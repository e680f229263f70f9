// KP_ZAMOW: one brewery order file made into a customer order of the current enterprise and
// branch. The file is read and checked whole first (orders_file.cpp), the earlier order of the
// same brewery number and date asked about; then, under the whole-file locks of NAGLOWEK,
// POZYCJE, STAN_MAG and ZAMOW and the record lock of the order kind, the header, the lines, the
// cards' reserved quantities (and, when the operator agreed, the earlier order's removal) go
// through one transaction journal, so the order stands whole or not at all. The reservation
// records and the processed-file mark follow the journal; what they are to be is in the
// station's record file before the journal is marked complete (orders.h).
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "documents/numbering.h"
#include "exchange/brewery/ftp_link.h"
#include "exchange/brewery/orders.h"
#include "exchange/brewery/settings.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/field_fit.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/record_file.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/services/services.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"

using namespace platform;

namespace exchange::brewery {

namespace {

std::function<void(std::string_view)>& point_hook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}
void point(std::string_view p) {
    if (point_hook()) point_hook()(p);
}

db::WorkArea& area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw std::runtime_error(std::string("nie otwarta baza ") + alias);
    return *w;
}

bool say(std::initializer_list<std::string> lines, int seconds) {
    Array a;
    for (const std::string& l : lines) a.emplace_back(l);
    tk::kom3(Value::array(a), 0, 0, seconds);
    return false;
}

// A setting naming a document's additional field: its header field, "" when it names none.
std::string header_field(const char* setting) {
    const std::string s = alltrim(memvar::text(setting));
    if (s.empty() || lower_ascii(s) == "brak") return {};
    return "F" + alltrim(str(val(s), 10, 0));
}

// The record files of this station (its number), this enterprise and branch.
std::string record_prefix() {
    return "KPZ" + strtran(suite::przeds(), " ", "_") + suite::zaklad() + "_" +
           strzero(fs::station_nr(), 2) + "_";
}

// One reservation record to be written: line number, warehouse, goods code, ordered, reserved.
struct Planned {
    std::string nr_poz;
    int magazyn = 0;
    std::string material;
    double il_zamow = 0, il_blok = 0;
};
constexpr size_t kPlannedWidth = 5 + 3 + 13 + 13 + 13;

std::string encode(const std::vector<Planned>& planned) {
    std::string out;
    for (const Planned& p : planned)
        out += padl(p.nr_poz, 5) + str(p.magazyn, 3) + padr(p.material, 13) +
               str(p.il_zamow, 13, 5) + str(p.il_blok, 13, 5);
    return out;
}
std::vector<Planned> decode(const std::string& text) {
    std::vector<Planned> out;
    for (size_t i = 0; i + kPlannedWidth <= text.size(); i += kPlannedWidth)
        out.push_back({text.substr(i, 5), static_cast<int>(val(text.substr(i + 5, 3))),
                       text.substr(i + 8, 13), val(text.substr(i + 21, 13)),
                       val(text.substr(i + 34, 13))});
    return out;
}

// The records of ZAMOW of the branch and reference, in order 1.
std::vector<uint32_t> reservation_records(const std::string& odnosnik) {
    db::WorkArea& z = area("zamow");
    db::KeepArea keep(&z);
    z.set_order(1);
    std::vector<uint32_t> out;
    const std::string zk = suite::zaklad();
    for (z.seek(Value(zk + odnosnik), true);
         !z.eof() && db::field_text(z, "odnosnik") == odnosnik && db::field_text(z, "zaklad") == zk;
         z.skip())
        out.push_back(z.recno());
    return out;
}

// The reservation records of the order written: the earlier order's (its header gone with the
// journal) removed, then each planned record the order does not hold yet (a recovery after a
// kill between two of them writes only the rest); the order's header (NAGLOWEK on it) gives
// the document fields. Under the caller's file lock of ZAMOW.
void write_reservations(const std::string& odnosnik, const std::string& dawny,
                        const std::vector<Planned>& planned, uint32_t appended_after) {
    db::WorkArea& z = area("zamow");
    db::WorkArea& n = area("naglowek");
    // A record this import appended and was killed before it filled (the records after the
    // count the record file noted are this import's own: ZAMOW stayed locked meanwhile).
    {
        db::KeepArea keep(&z);
        const uint32_t last = std::min<uint32_t>(
            z.table().record_count(), appended_after + static_cast<uint32_t>(planned.size()));
        for (uint32_t r = appended_after + 1; r <= last; ++r) {
            z.go_to(r);
            if (z.table().deleted() || !alltrim(db::field_text(z, "zaklad")).empty() ||
                !alltrim(db::field_text(z, "odnosnik")).empty() ||
                !alltrim(db::field_text(z, "material")).empty())
                continue;
            z.delete_record();
            z.table().flush_record();
        }
    }
    if (!alltrim(dawny).empty()) {
        for (uint32_t r : reservation_records(dawny)) {
            z.go_to(r);
            z.delete_record();
            z.table().flush_record();
        }
        point("earlier reservations removed");
    }
    std::multiset<std::string> held;
    auto key = [](const std::string& nr_poz, double magazyn, const std::string& material) {
        return padl(alltrim(nr_poz), 5) + str(magazyn, 3) + padr(material, 13);
    };
    for (uint32_t r : reservation_records(odnosnik)) {
        z.go_to(r);
        held.insert(key(db::field_text(z, "nr_poz"), db::field_num(z, "magazyn"),
                        db::field_text(z, "material")));
    }
    for (const Planned& p : planned) {
        if (const auto it = held.find(key(p.nr_poz, p.magazyn, p.material)); it != held.end()) {
            held.erase(it);
            continue;
        }
        db::AreaGuard g(z.number());
        if (!z.append_blank(false)) throw std::runtime_error("ZAMOW: nie dodany rekord");
        db::put_field(z, "zaklad", Value(suite::zaklad()));
        db::put_field(z, "dokument", Value(db::field_text(n, "dokument")));
        db::put_field(z, "odnosnik", Value(odnosnik));
        db::put_field(z, "nr_dowodu", Value(db::field_text(n, "nr_dowodu")));
        db::put_field(z, "kontrahent", Value(db::field_text(n, "kontrahent")));
        db::put_field(z, "nr_poz", Value(p.nr_poz));
        db::put_field(z, "magazyn", Value(static_cast<double>(p.magazyn), 3, 0));
        db::put_field(z, "material", Value(p.material));
        db::put_field(z, "il_zamow", Value(p.il_zamow, 13, 5));
        db::put_field(z, "il_blok", Value(p.il_blok, 13, 5));
        db::put_field(z, "new_blok", Value(p.il_blok, 13, 5));
        z.table().flush_record();
        point("reservation");
    }
}

// The four tables locked whole, in the order every station takes them, and given back together.
class OrderLocks {
  public:
    bool take() {
        for (const char* alias : {"naglowek", "pozycje", "stan_mag", "zamow"}) {
            db::AreaGuard g(area(alias).number());
            holds_.push_back(std::make_unique<db::FileLockHold>());
            if (!*holds_.back()) return false;
        }
        return true;
    }
    ~OrderLocks() {
        while (!holds_.empty()) holds_.pop_back();  // the reverse order
    }

  private:
    std::vector<std::unique_ptr<db::FileLockHold>> holds_;
};

// The record lock of the order kind's DOKUMENT record, given back on every exit.
class KindLock {
  public:
    bool take(db::WorkArea& dok) {
        db::AreaGuard g(dok.number());
        area_ = &dok;
        recno_ = dok.recno();
        held_ = db::_rec_lock();
        return held_;
    }
    ~KindLock() {
        if (!held_) return;
        db::AreaGuard g(area_->number());
        if (area_->recno() != recno_) area_->go_to(recno_);
        db::_db_unlock(1);
    }

  private:
    db::WorkArea* area_ = nullptr;
    uint32_t recno_ = 0;
    bool held_ = false;
};

// The earlier order of the same brewery number: the first live header of the kind and date
// whose number field holds NR_ZAM (trimmed values compared); its reference, "" none.
std::string earlier_order(const BreweryOrder& o, const std::string& kind,
                          const std::string& field) {
    db::WorkArea& n = area("naglowek");
    db::KeepArea keep(&n);
    n.set_order(2);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string date = dtos(o.data_wyst);
    for (n.seek(Value(przeds + zaklad + date + kind), true); !n.eof(); n.skip()) {
        if (db::field_text(n, "dokument") != kind ||
            dtos(db::field_value(n, "data_dok").date()) != date ||
            db::field_text(n, "zaklad") != zaklad || db::field_text(n, "przeds") != przeds)
            break;
        if (n.table().deleted()) continue;
        if (alltrim(db::field_text(n, field)) == alltrim(o.nr_zam))
            return db::field_text(n, "odnosnik");
    }
    return {};
}

// The fields of the master record NAGLOWEK or POZYCJE stands on copied into its journal copy
// (for a deletion, whose replay reads the copy's kind and number).
void copy_master(db::WorkArea& master, db::WorkArea& journal) {
    for (const db::Field& f : master.table().fields()) {
        if (f.type == 'M') continue;
        if (journal.field_index(f.name) >= 0)
            db::put_field(journal, f.name, db::field_value(master, f.name));
    }
}

struct Priced {
    double cena_sp, cena_pobon, wart_obl, wartosc_p, bonifik_p, kw_podatku;
};
Priced price(const BreweryOrderLine& l, double rate) {
    Priced p{};
    p.cena_sp = e_round(l.cena, 2);
    const double d = e_round(p.cena_sp * l.rabat / 100, 2);
    p.cena_pobon = e_round(p.cena_sp - d, 2);
    p.wart_obl = e_round(l.ilosc * p.cena_sp, 2);
    p.wartosc_p = e_round(l.ilosc * p.cena_pobon, 2);
    p.bonifik_p = e_round(p.wart_obl - p.wartosc_p, 2);
    p.kw_podatku = e_round(p.wartosc_p * rate / 100, 2);
    return p;
}

struct Fields {
    std::string nr_zam, imie, nazwisko, id_ph;
};

// The order written through the journal (the earlier one removed in it when dawny names it);
// the station's record file holds what follows the journal before the journal is complete.
// False, after its message, when nothing was written; the journal left complete but not
// replayed (said) counts as written, its recovery comes with the record's.
bool write_order(const BreweryOrder& o, const std::string& dawny, const Fields& f,
                 db::WorkArea& dok, db::HeldRecordFile& record, std::string& odnosnik,
                 std::vector<Planned>& planned, bool& replayed) {
    db::WorkArea& n = area("naglowek");
    db::WorkArea& p = area("pozycje");
    db::WorkArea& m = stock::stan_mag();
    db::WorkArea& z = area("zamow");
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string kind = db::field_text(dok, "dokument");
    replayed = false;
    uint32_t appended_after = 0;

    // The cards of the lines, what each line reserves, and the change of each card.
    struct Card {
        double rezerwacja = 0, delta = 0;
    };
    std::map<uint32_t, Card> cards;
    // Each line of the file with what its goods card gives it: the line is reached through its
    // entry, never by a position shared with the file's list.
    struct Line {
        const BreweryOrderLine* order;
        uint32_t card;
        std::string vat, grupa;
    };
    // The earlier order: its header, its lines, and what its reservation records gave back.
    uint32_t old_header = 0;
    std::vector<uint32_t> old_lines;
    m.set_order(stock::kOrderGoodsWh);
    if (!dawny.empty()) {
        n.set_order(3);
        if (n.seek(Value(przeds + zaklad + dawny))) old_header = n.recno();
        p.set_order(1);
        for (p.seek(Value(przeds + zaklad + dawny), true);
             !p.eof() && db::field_text(p, "odnosnik") == dawny &&
             db::field_text(p, "zaklad") == zaklad && db::field_text(p, "przeds") == przeds;
             p.skip())
            old_lines.push_back(p.recno());
        for (uint32_t r : reservation_records(dawny)) {
            z.go_to(r);
            if (!m.seek(Value(stock::goods_wh_key(stock::kCardFilt, db::field_text(z, "material"),
                                                  static_cast<int>(db::field_num(z, "magazyn"))))))
                continue;
            auto [it, fresh] = cards.try_emplace(m.recno());
            if (fresh) it->second.rezerwacja = db::field_num(m, "rezerwacja");
            it->second.delta -= db::field_num(z, "il_blok");
        }
    }

    // What the lines reserve, after what the earlier order gives back.
    std::vector<Line> lines;
    for (const BreweryOrderLine& l : o.lines) {
        if (!m.seek(Value(stock::goods_wh_key(stock::kCardFilt, l.material, l.magazyn))))
            return say({"Nie znaleziono towaru " + alltrim(l.material) + " w magazynie " +
                            alltrim(str(l.magazyn, 3)),
                        "Plik: " + o.file},
                       3);
        auto [it, fresh] = cards.try_emplace(m.recno());
        if (fresh) it->second.rezerwacja = db::field_num(m, "rezerwacja");
        lines.push_back(
            {&l, m.recno(), db::field_text(m, "vat_symbol"), db::field_text(m, "grupa")});
        if (l.ilosc <= 0) continue;
        const double reserved =
            reservable(l.ilosc, stock::il_mat_dost(), it->second.rezerwacja + it->second.delta);
        it->second.delta += reserved;
        planned.push_back({l.nr_poz, l.magazyn, l.material, l.ilosc, reserved});
    }
    // The document's net and VAT sums per rate. Each line fits its own fields, but the sums go
    // into the header's narrower ones: an order they outgrow is refused before anything of it
    // is written.
    // The header's discount amount is the sum of its lines' discounts, as the sales save writes it.
    std::map<std::string, double> net_by_rate;
    double discount = 0;
    for (const Line& line : lines) {
        const Priced v = price(*line.order, suite::getprocptu(Value(line.vat)));
        net_by_rate[line.vat] += v.wartosc_p;
        discount += v.bonifik_p;
    }
    discount = e_round(discount, 2);
    double net = 0, vat = 0;
    for (const auto& [symbol, sum] : net_by_rate) {
        net += sum;
        vat += e_round(sum * suite::getprocptu(Value(symbol)) / 100, 2);
    }
    net = e_round(net, 2);
    vat = e_round(vat, 2);
    if (!db::number_fits(n, "wartosc", net))
        return say(
            {"Zbyt dux`a wartos`c` netto zamo`wienia: " + db::said_number(net), "Plik: " + o.file},
            3);
    if (!db::number_fits(n, "kw_podatku", vat))
        return say({"Zbyt dux`a kwota VAT zamo`wienia: " + db::said_number(vat), "Plik: " + o.file},
                   3);
    // The number: the kind's next own number for today, moved on past the numbers taken.
    memvar::PrivateScope scope;
    const std::string szablon = db::field_text(dok, "szablon");
    scope.declare("_dokument", Value(kind));
    scope.declare("_szablon", Value(szablon));
    scope.declare("_data_dok", Value(today()));
    scope.declare("text_dowodu", Value(""));
    const std::string t = suite::szabl_txt(szablon, "");
    const double number = documents::_numer_d(kind, Value(true));
    scope.declare("_nr_dowodu", Value(number));
    suite::_szabl_num(number);
    suite::_szabl_tekst(t);
    memvar::assign("text_dowodu", Value(suite::szabl_read(szablon, today())));
    sales::spr_n(false, Value(false), Value(), Value(true));
    odnosnik = documents::daj_new_odn();
    if (alltrim(odnosnik).empty()) return false;

    auto abandon = [&] {
        if (db::areas().find("TRANNAGL") && stock::pokaz_wyk() < stock::kStageComplete)
            stock::del_trans();
        return false;
    };
    // The order is noted before its journal's first write until its commit (once a journal
    // this station left is settled, its note read), so that a station dying meanwhile is named
    // to the one that clears its journal and to its own next start. Nothing is posted: the note
    // goes before the commit.
    if (stock::journal_files_left() && !stock::old_trans(Value(), Value(false))) return false;
    const suite::PostingsEnd noted;
    suite::begin_save(odnosnik, alltrim(kind) + " " + alltrim(memvar::text("text_dowodu")),
                      {kind, memvar::text("text_dowodu"), ""});
    if (!stock::zaloz_trans(Value(false))) return false;
    try {
        bool there = false;
        db::WorkArea* jn = nullptr;
        if (old_header) {
            n.go_to(old_header);
            if (!stock::nagl2tran(stock::kOpDelete, dawny, there)) return abandon();
            copy_master(n, area("TRANNAGL"));
        }
        for (uint32_t r : old_lines) {
            p.go_to(r);
            if (!stock::rek2tran("POZYCJE", stock::kOpDelete)) return abandon();
            copy_master(p, area("TRANPOZ"));
        }
        if (!stock::nagl2tran(stock::kOpAppend, odnosnik, there)) return abandon();
        jn = &area("TRANNAGL");
        const Value date(o.data_wyst);
        const std::string rodz_fa = db::field_text(dok, "rodz_fa");
        const std::pair<const char*, Value> header[] = {
            {"przeds", Value(przeds)},
            {"zaklad", Value(zaklad)},
            {"odnosnik", Value(odnosnik)},
            {"dokument", Value(kind)},
            {"numer", Value(str(memvar::num("_nr_dowodu"), 6))},
            {"nr_dowodu", Value(memvar::text("text_dowodu"))},
            {"data_dok", date},
            {"data_wst", date},
            {"data_obow", date},
            {"data_kontr", date},
            {"data_zakld", date},
            {"data_zapl", date},
            {"data_plat", Value(o.term_real)},
            {"kontrahent", Value(o.kontrahent)},
            {"skrot", Value(o.skrot)},
            {"aktualny", Value(true)},
            {"o_p_vat", Value("1")},
            {"kol_ks", Value(7.0)},
            {"rodzaj_fa",
             Value(alltrim(rodz_fa).empty() ? rodz_fa
                                            : rodz_fa + db::field_text(dok, "rodz_fa_2"))},
            {"waluta", Value("PLN")},
            {"czy_nic", Value(true)},
            {"status", Value(2.0)},
            {"czas", Value(time_hhmmss())},
            {"operator", Value(memvar::text("pikoperator"))},
        };
        for (const auto& [name, v] : header) db::put_field(*jn, name, v);
        const std::pair<std::string, const std::string*> extra[] = {{f.nr_zam, &o.nr_zam},
                                                                    {f.imie, &o.imie},
                                                                    {f.nazwisko, &o.nazwisko},
                                                                    {f.id_ph, &o.id_ph}};
        for (const auto& [field, v] : extra)
            db::put_field(
                *jn, field,
                Value(alltrim(*v).substr(0, static_cast<size_t>(db::field_width(*jn, field)))));

        // The lines.
        for (const Line& line : lines) {
            const BreweryOrderLine& l = *line.order;
            const double rate = suite::getprocptu(Value(line.vat));
            const Priced v = price(l, rate);
            if (!stock::rek2tran("POZYCJE", stock::kOpAppend)) return abandon();
            db::WorkArea& jp = area("TRANPOZ");
            const std::pair<const char*, Value> item[] = {
                {"przeds", Value(przeds)},
                {"zaklad", Value(zaklad)},
                {"odnosnik", Value(odnosnik)},
                {"nr_poz", Value(l.nr_poz)},
                {"nr_poz_gl", Value(l.nr_poz)},
                {"material", Value(l.material)},
                {"magazyn", Value(static_cast<double>(l.magazyn), 3, 0)},
                {"vat_symbol", Value(line.vat)},
                {"old_vat", Value(line.vat)},
                {"ilosc", Value(l.ilosc)},
                {"cena_sp", Value(v.cena_sp)},
                {"bon_proc", Value(l.rabat)},
                {"cena_pobon", Value(v.cena_pobon)},
                {"wart_obl", Value(v.wart_obl)},
                {"wartosc_p", Value(v.wartosc_p)},
                {"bonifik_p", Value(v.bonifik_p)},
                {"kw_podatku", Value(v.kw_podatku)},
                {"data_dok", date},
                {"grupa", Value(line.grupa)},
            };
            for (const auto& [name, value] : item) db::put_field(jp, name, value);
        }
        db::put_field(*jn, "wartosc", Value(net));
        db::put_field(*jn, "kw_podatku", Value(vat));
        db::put_field(*jn, "bonifik_n", Value(discount, 15, 2));

        // The cards' reserved quantities.
        for (const auto& [recno, c] : cards) {
            if (c.delta == 0) continue;
            m.go_to(recno);
            db::AreaGuard g(m.number());
            if (!stock::rek2tran("STAN_MAG", stock::kOpChange, stock::kCardFilt, {}, {},
                                 db::field_text(m, "material"), db::field_num(m, "magazyn"),
                                 stock::stanmag_cena()))
                return abandon();
            db::WorkArea& jm = area("TRANMAG");
            db::put_field(jm, "rezerwacja", Value(c.rezerwacja + c.delta, 13, 5));
        }
        // What the journal cannot hold, on disk before the journal counts.
        const std::string path = db::przeds_path() + "/" + record_prefix() +
                                 std::to_string(static_cast<long>(::getpid())) + ".INF";
        appended_after = z.table().record_count();
        if (!record.begin(path, {{"plik", o.file},
                                 {"odnosnik", odnosnik},
                                 {"dawny", dawny},
                                 {"rezerwacje", encode(planned)},
                                 {"zamow", std::to_string(appended_after)}}))
            return abandon();
        point("record");
        suite::end_postings();
        stock::reserve_new_records();
        if (!stock::zazn_wyk(stock::kStageComplete)) {
            abandon();
            record.end();
            return false;
        }
        replayed = stock::wpisz_trans(Value(przeds), Value(false));
        if (!replayed) stock::replay_interrupted_note();
    } catch (...) {
        abandon();
        throw;
    }
    if (!replayed) return true;
    n.set_order(3);
    if (!n.seek(Value(przeds + zaklad + odnosnik))) throw std::runtime_error("brak nagl`o`wka");
    write_reservations(odnosnik, dawny, planned, appended_after);
    return true;
}

// A name the server lists or the folder holds, taken only as the name of a file of the exchange
// folder (never a path that leads out of it); false after its message.
bool plain_name(const std::string& name) {
    if (fs::sprawdz_naz(name)) return true;
    return say({"Niepoprawna nazwa pliku zamo`wienia: " + name,
                "Plik nie zostanie pobrany ani odczytany."},
               4);
}

// The link to the brewery's server with the exchange's settings.
std::unique_ptr<TFTP> server_link() {
    return std::make_unique<TFTP>(memvar::text("kp_ftp_adr"), memvar::text("kp_ftp_log"),
                                  memvar::text("kp_ftp_pas"), memvar::num("kp_ftp_port"),
                                  memvar::num("kp_ftp_tim"), memvar::log("kp_ftp_ssl"),
                                  memvar::log("kp_ft_pass"));
}

}  // namespace

void set_order_import_point_hook(std::function<void(std::string_view)> hook) {
    point_hook() = std::move(hook);
}

bool finish_left_order_imports() {
    std::vector<db::LeftRecordFile> left =
        db::left_record_files(db::przeds_path(), record_prefix());
    if (left.empty()) return true;
    const int selected = db::areas().current_area();
    bool all = true;
    const bool opened = db::_open_set("NAGLOWEK | POZYCJE | STAN_MAG | ZAMOW", "SSSS");
    for (db::LeftRecordFile& f : left) {
        if (!f.complete) {
            db::release_record_file(f, true);  // cut short before its journal began
            continue;
        }
        bool done = false;
        if (opened) {
            OrderLocks locks;
            if (locks.take() && stock::old_trans(Value(suite::przeds()), Value(false))) {
                const std::string odnosnik = f.lines["odnosnik"];
                db::WorkArea& n = area("naglowek");
                db::KeepArea keep(&n);
                n.set_order(3);
                if (n.seek(Value(suite::przeds() + suite::zaklad() + odnosnik))) {
                    write_reservations(odnosnik, f.lines["dawny"], decode(f.lines["rezerwacje"]),
                                       static_cast<uint32_t>(val(f.lines["zamow"])));
                    done = mark_processed(f.lines["plik"]);
                } else {
                    done = true;  // the journal was thrown away: no order, nothing to follow
                }
            }
        }
        all = all && done;
        db::release_record_file(f, done);
    }
    if (opened) db::_close_set("NAGLOWEK | POZYCJE | STAN_MAG | ZAMOW");
    db::areas().select_area(selected);
    return all;
}

bool kp_zamow() {
    if (!price_history_kept()) return false;
    Value nBlad(0), cBlad("");
    if (!kp_ini(&nBlad, &cBlad, true)) {
        say_init_error(nBlad, cBlad);
        kp_release();
        return false;
    }
    struct Release {
        ~Release() {
            set_order_file_name("");
            kp_release();
        }
    } release;
    const std::string folder = alltrim(memvar::text("kp_fcat"));
    if (!fs::sprawdz_kat(fs::map_path(folder))) return false;
    const std::string kind = memvar::text("kz_dokzam");
    if (alltrim(kind).empty()) {
        tk::kom3(Value("Nie okres`lono w parametrach wymiany danych dokumentu zamo`wienia!"), 0, 0,
                 4);
        return false;
    }
    const std::pair<const char*, const char*> settings[] = {
        {"kz_nr_zam", "do przechowywania numeru zamo`wienia KP!"},
        {"kz_ph_imie", "do przechowywania imienia przedstawiciela handlowego KP!"},
        {"kz_ph_naz", "do przechowywania nazwiska przedstawiciela handlowego KP!"},
        {"kz_ph_id", "do przechowywania id przedstawiciela handlowego KP!"}};
    Fields fields;
    std::string* field_of[] = {&fields.nr_zam, &fields.imie, &fields.nazwisko, &fields.id_ph};
    for (size_t i = 0; i < 4; ++i) {
        *field_of[i] = header_field(settings[i].first);
        if (field_of[i]->empty())
            return say({"Nie okres`lono w parametrach wymiany danych pola", settings[i].second}, 4);
        // The header must hold the field: the number kept there recognises an order sent again.
        if (area("naglowek").field_index(*field_of[i]) < 0)
            return say(
                {"Brak w bazie NAGLOWEK pola " + *field_of[i],
                 std::string("wskazanego w parametrach wymiany danych ") + settings[i].second},
                4);
    }
    // An import this station left part-way is finished first, so its file shows as processed.
    finish_left_order_imports();

    const bool ftp = memvar::log("kp_na_ftp");
    std::string name;
    if (ftp) {
        if (!kp_styk()) return false;
        const std::unique_ptr<TFTP> link = server_link();
        const std::string listing = order_listing_file();
        const bool ok = link->list(listing) && kp_daj_zam(listing, name) && plain_name(name) &&
                        link->get("ORDERS", name, memvar::text("kp_fcat"), name, false);
        link->destroy();
        if (!ok) return false;
    } else if (!kp_daj_plik(name)) {
        return false;
    }
    if (!plain_name(name)) return false;
    const std::string path =
        (folder.empty() || folder.back() == '\\' ? folder : folder + "\\") + name;
    if (!fs::file(path)) return say({"Brak pliku " + name + " w katalogu ", folder}, 4);

    bool written = false, replayed = false;
    std::string odnosnik;
    db::HeldRecordFile record;
    {
        tk::WindowGuard note(tk::kom4(Value("odczytywanie danych zamo`wienia...")));
        const std::vector<std::string> lines = fs::file2array(path);
        if (lines.size() < 2)
            return say({"Brak danych w pliku " + name + " w katalogu:", folder}, 5);
        set_order_file_name(name);
        if (!db::_open_set("KONTRAHE | ZAMOW", "SS")) return false;
        struct Close {
            ~Close() { db::_close_set("KONTRAHE | ZAMOW"); }
        } close;
        db::SavedAreas saved;
        saved.save("STAN_MAG", stock::kOrderGoodsWh);
        saved.save("DOKUMENT", 1);
        db::WorkArea& dok = area("dokument");
        if (!dok.seek(Value(suite::przeds() + suite::zaklad() + kind))) {
            fs::raport(6300, "W bazie DOKUMENT brak dokumentu: " + alltrim(kind));
            return false;
        }
        if (db::field_text(dok, "oper_kier") != "s" || db::field_text(dok, "magazyn") != "7")
            return say({"Dokument " + alltrim(kind) + " wybrany do tworzenia w systemie zamo`wien`",
                        "na podstawie zamo`wien` KP nie jest zamo`wieniem!"},
                       5);
        BreweryOrder order;
        if (!read_brewery_order(lines, order)) return false;
        // A number longer than its header field would be cut to another order's or
        // representative's; the representative's names are kept cut to their fields.
        const struct {
            const std::string* field;
            const std::string* value;
            const char* column;
        } numbers[] = {{field_of[0], &order.nr_zam, "NR_ZAM"},
                       {field_of[3], &order.id_ph, "ID_PH"}};
        for (const auto& n : numbers)
            if (!db::text_fits(area("naglowek"), *n.field, *n.value))
                return say(
                    {"Plik: " + name, "Linia nr: 2",
                     std::string("Wartos`c` pola ") + n.column + " dl`ux`sza nix` " +
                         std::to_string(db::field_width(area("naglowek"), *n.field)) + " znako`w"},
                    5);
        const std::string dawny = earlier_order(order, kind, fields.nr_zam);
        if (!dawny.empty() &&
            !tk::decyzja(false, Value("Chcesz nadpisac` to zamo`wienie?"), 0, 0,
                         Value::array({Value("Byl`o jux` wystawiane w systemie zamo`wienie"),
                                       Value("do zamo`wienia KP nr " + alltrim(order.nr_zam) +
                                             " z dnia " + dtoc(order.data_wyst))})))
            return false;
        OrderLocks locks;
        if (!locks.take()) return false;
        KindLock kind_lock;
        if (!kind_lock.take(dok)) return false;
        // Another station may have written the order since the question.
        if (earlier_order(order, kind, fields.nr_zam) != dawny)
            return say(
                {"Zamo`wienie KP nr " + alltrim(order.nr_zam) + " z dnia " + dtoc(order.data_wyst),
                 "zostal`o w mie`dzyczasie zapisane na innym stanowisku!"},
                5);
        std::vector<Planned> planned;
        written = write_order(order, dawny, fields, dok, record, odnosnik, planned, replayed);
    }
    if (!written) return false;
    if (!replayed) return false;  // the journal's recovery and the record's finish the order
    mark_processed(name);
    point("marked");
    record.end();
    tk::kom3(Value("Odczyt danych z zamo`wienia zakon`czyl` sie` powodzeniem!"), 0, 0, 4);
    if (!ftp) return true;
    if (!kp_styk()) return false;
    const std::unique_ptr<TFTP> link = server_link();
    const bool deleted = link->del("ORDERS", name);
    link->destroy();
    return deleted;
}

namespace {
const expr::Registrar reg_kp_zamow("KP_ZAMOW", [](expr::Args&) { return Value(kp_zamow()); });
}  // namespace

}  // namespace exchange::brewery
