// The writing of one checked order into the register: its header in PSI_NAGL, its customers
// (ZAPISZ_KONTR), its tax number, its lines in PSI_POZ with a goods card for a product the
// goods register lacks. Every record appended and every field changed is noted, and a failure
// part-way takes them all back, so that an order is in the register whole or not at all.
#include <cmath>
#include <string>
#include <vector>

#include "customers/customers.h"
#include "exchange/pepsi/order_write.h"
#include "exchange/pepsi/pepsi.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/core/numfmt.h"
#include "platform/fs/aryfile.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/expr/error.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace memvar = platform::memvar;
namespace suite = platform::suite;

namespace {

OrderJournalHook g_journal_hook;
void journal_point(std::string_view p) {
    if (g_journal_hook) g_journal_hook(p);
}

// The key field every record of the table fills (blank: a record appended and never filled).
const char* key_field(const std::string& name) {
    const std::string alias = platform::upper_ascii(name);
    if (alias == "PSI_KONT") return "numer";
    return alias == "KONTRAHE" || alias == "STAN_MAG" ? "przeds" : "zaklad";
}

// One step taken back on its record, under the record's lock.
void undo_step(db::WorkArea& w, uint32_t recno, bool append, bool confirmed, const Value& old) {
    if (recno == 0 || recno > w.table().record_count()) return;
    db::KeepArea keep(&w);
    db::AreaGuard g(w.number());
    w.go_to(recno);
    // An append noted but not confirmed: the record there is ours only while it is blank.
    if (append && !confirmed && !platform::alltrim(db::field_text(w, key_field(w.alias()))).empty())
        return;
    // The register's tables are held under table locks by the reader; a record lock is asked
    // for all the same (a goods card's table is not).
    const bool locked = db::_rec_lock();
    if (append) {
        if (!w.table().deleted()) w.delete_record();
    } else if (old.is_nil()) {
        w.recall();  // a record the step deleted
    } else {
        db::write_rekord(old);
    }
    w.table().flush_record();
    if (locked) db::_db_unlock(1);
}

}  // namespace

void set_order_journal_hook(OrderJournalHook hook) { g_journal_hook = std::move(hook); }

std::string order_journal_file() {
    return platform::fs::map_path(psi_katalog() + "\\PSI_ZAP" +
                                  platform::strzero(platform::fs::station_nr(), 2) + ".ARY");
}

OrderUndo::OrderUndo() = default;

bool OrderUndo::save() const {
    Value list = Value::array();
    for (const Step& s : steps_)
        list.arr().push_back(Value::array({Value(s.alias), Value(static_cast<double>(s.recno)),
                                           Value(s.append), Value(s.confirmed), s.old_fields,
                                           Value(static_cast<double>(s.last))}));
    const bool ok = platform::fs::arywrite(order_journal_file(), list);
    if (ok) journal_point("journal written");
    return ok;
}

bool OrderUndo::append(db::WorkArea& w) {
    const uint32_t next = w.table().record_count() + 1;
    // The table's latest step, when it is a run of appends that the new record continues.
    size_t at = steps_.size();
    for (size_t i = steps_.size(); i-- > 0;)
        if (steps_[i].alias == w.alias()) {
            if (steps_[i].append && steps_[i].confirmed && steps_[i].last + 1 == next) at = i;
            break;
        }
    const bool joined = at < steps_.size();
    if (!joined) {
        steps_.push_back(Step{w.alias(), next, true, false, Value(), next - 1});
        at = steps_.size() - 1;
    }
    steps_[at].confirmed = false;
    if (!save()) {
        if (joined)
            steps_[at].confirmed = true;
        else
            steps_.pop_back();
        return false;
    }
    db::AreaGuard g(w.number());
    if (!db::_appe_blan(false)) return false;
    journal_point("appended");
    const uint32_t got = w.recno();
    Step& s = steps_[at];
    s.confirmed = true;
    if (got == s.last + 1) {
        s.last = got;
    } else {
        // Another station appended meanwhile: the record is noted on its own.
        if (s.last < s.recno) steps_.erase(steps_.begin() + static_cast<long>(at));
        steps_.push_back(Step{w.alias(), got, true, true, Value(), got});
    }
    return save();
}

void OrderUndo::changed(db::WorkArea& w, const Value& old_fields) {
    steps_.push_back(Step{w.alias(), w.recno(), false, true, old_fields, w.recno()});
    if (!save()) throw platform::RuntimeError("PSI_ZAP", "the order journal cannot be written");
}

void OrderUndo::deleting(db::WorkArea& w) {
    steps_.push_back(Step{w.alias(), w.recno(), false, true, Value(), w.recno()});
    if (!save()) throw platform::RuntimeError("PSI_ZAP", "the order journal cannot be written");
}

bool OrderUndo::commit() {
    if (!db::flush_all()) return false;
    journal_point("flushed");
    steps_.clear();
    platform::fs::ferase(order_journal_file());
    journal_point("journal removed");
    return true;
}

void OrderUndo::take_back() {
    for (auto s = steps_.rbegin(); s != steps_.rend(); ++s) {
        if (db::WorkArea* w = db::areas().find(s->alias)) {
            if (!s->append) {
                undo_step(*w, s->recno, false, true, s->old_fields);
            } else {
                if (!s->confirmed) undo_step(*w, s->last + 1, true, false, Value());
                for (uint32_t r = s->last; r >= s->recno && r > 0; --r)
                    undo_step(*w, r, true, true, Value());
            }
        }
        journal_point("taken back");
    }
    db::flush_all();
    steps_.clear();
    platform::fs::ferase(order_journal_file());
}

bool recover_order_journal() {
    const std::string file = order_journal_file();
    if (!platform::fs::file(file)) return true;
    Value list;
    if (!platform::fs::aryread(file, list) || !list.is_array()) {
        // Replaced whole on every write: a journal that cannot be read was never one.
        platform::fs::ferase(file);
        return true;
    }
    for (const Value& s : list.arr())
        if (!s.is_array() || !db::areas().find(s.at(1).as_str())) return false;
    OrderUndo undo;
    for (const Value& s : list.arr()) {
        const auto recno = static_cast<uint32_t>(s.at(2).as_num());
        const bool append = s.at(3).as_log(), confirmed = s.at(4).as_log();
        // A step of five elements notes one record: appended (confirmed) or about to be.
        const uint32_t last = s.arr().size() > 5 ? static_cast<uint32_t>(s.at(6).as_num())
                              : append && !confirmed ? recno - 1
                                                     : recno;
        undo.steps_.push_back(
            OrderUndo::Step{s.at(1).as_str(), recno, append, confirmed, s.at(5), last});
    }
    undo.take_back();
    return true;
}

namespace {

db::WorkArea& area(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw platform::RuntimeError(std::string(alias), "table not open");
    return *w;
}

// A number of a checked line: digits with blanks around them (the reader refuses any other).
double number(const std::string& f) {
    double n = 0;
    for (char c : platform::alltrim(f))
        if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
    return n;
}
double price(const std::string& f) {
    return std::round(number(f)) / 100.0;
}

bool append_in(db::WorkArea& w, OrderUndo& undo) {
    return undo.append(w);
}

// PTUPRO2SYM: the symbol of the VAT rate of a percentage ("" when none has it).
std::string ptupro2sym(double rate) {
    for (const auto& r : suite::vat_rates())
        if (r.active && std::fabs(r.procent - rate) < 0.005) return r.symbol;
    return "";
}

// An order line of a D0 line, with a goods card in the Pepsi warehouse when there is none.
bool zap_poz_psi(int& numer_poz, const std::vector<std::string>& f, OrderUndo& undo) {
    db::WorkArea& goods = area("stan_mag");
    db::WorkArea& poz = area("psi_poz");
    db::WorkArea& nagl = area("psi_nagl");
    const int mag = static_cast<int>(memvar::num("sp_psi_mag"));
    db::KeepArea keep(&goods);
    goods.set_order(4);
    const std::string key = suite::branch_key() + "11" + platform::padr(f[0], 13) +
                            platform::padl(std::to_string(mag), 3);
    if (!goods.seek(Value(platform::text::_pl(key)))) {
        // A card without a VAT rate would be sold at none: the document's totals per rate
        // would leave its lines' net out. A percent no rate of the branch has refuses the line
        // (its order is taken back whole).
        const std::string symbol = ptupro2sym(number(f[6]));
        if (platform::alltrim(symbol).empty()) {
            tk::kom3(Value("Brak stawki VAT " + platform::alltrim(f[6]) + "% dla nowego towaru " +
                           platform::alltrim(f[0]) + " !"),
                     0, 0, 3);
            return false;
        }
        if (!append_in(goods, undo)) return false;
        db::put_field(goods, "przeds", Value(suite::przeds()));
        db::put_field(goods, "zaklad", Value(suite::zaklad()));
        db::put_field(goods, "filt", Value("11"));
        db::put_field(goods, "grupa", Value("t"));
        db::put_field(goods, "magazyn", Value(mag));
        db::put_field(goods, "material", Value(f[0]));
        db::put_field(goods, "nazwa_mat", Value(f[2]));
        db::put_field(goods, "cena1", Value(price(f[5])));
        db::put_field(goods, "czy_brut", Value(false));
        db::put_field(goods, "vat_symbol", Value(symbol));
        db::put_field(goods, "pkwiu", Value(f[7]));
        // Marked for the suite's other modules as every write of a card is.
        db::put_field(goods, "imp_status", Value(db::get_import(false)));
        db::put_field(goods, "stat_kwar", Value(""));
        db::AreaGuard g(goods.number());
        db::_db_unlock(1);
    }
    const Value card_mag = db::field_value(goods, "magazyn");
    if (!append_in(poz, undo)) return false;
    ++numer_poz;
    db::put_field(poz, "zaklad", Value(suite::zaklad()));
    db::put_field(poz, "odnosnik", db::field_value(nagl, "odnosnik"));
    db::put_field(poz, "nr_poz", Value(platform::padl(std::to_string(numer_poz), 5)));
    db::put_field(poz, "symb_prod", Value(f[0]));
    db::put_field(poz, "magazyn", card_mag);
    db::put_field(poz, "ean", Value(f[1]));
    db::put_field(poz, "nazwa_mat", Value(f[2]));
    db::put_field(poz, "jm", Value(f[3]));
    db::put_field(poz, "ilosc", Value(number(f[4])));
    db::put_field(poz, "cena_net", Value(price(f[5])));
    db::put_field(poz, "vat", Value(number(f[6])));
    db::put_field(poz, "pkwiu", Value(f[7]));
    return true;
}

// The tax number of an H7 line into the buyer's and the recipient's customer record, each
// under its semaphore; false when the recipient's record cannot be written.
bool write_nip(const std::string& nip, OrderUndo& undo) {
    db::WorkArea& k = area("kontrahe");
    db::WorkArea& nagl = area("psi_nagl");
    db::KeepArea keep(&k);
    k.set_order(1);
    bool result = false;
    for (const char* who : {"kontrahent", "kontr_odb"}) {
        result = false;
        if (!k.seek(Value(suite::przeds() + db::field_text(nagl, who)))) continue;
        db::AreaGuard g(k.number());
        if (!db::semaf_t()) continue;
        if (db::_rec_lock()) {
            // A tax number the customer has already changes nothing; a new one is marked as
            // the register marks a change.
            if (db::field_text(k, "nip") != platform::padr(nip, db::field_width(k, "nip"))) {
                undo.changed(k, db::read_rekord());
                db::put_field(k, "nip", Value(nip));
                customers::mark_customer_changed(k);
            }
            db::_db_unlock(1);
            result = true;
        }
        db::semaf_f();
    }
    return result;
}

// Whether the register holds the order of the H0 line already (the same kind and number).
bool in_register(const std::vector<std::string>& f) {
    db::WorkArea& nagl = area("psi_nagl");
    db::KeepArea keep(&nagl);
    nagl.set_order(3);
    // The key as the index makes it: the kind in its four characters, the number's value (so
    // that 01001 is the order 1001).
    return nagl.seek(Value(suite::zaklad() + platform::padr(platform::rtrim(f[1]), 4) +
                           platform::str(number(f[2]), 10)));
}

// The lines of the order after its header, in file order; false at the first that fails.
bool write_lines(const Order& order, const std::string& recorded, OrderUndo& undo) {
    db::WorkArea& nagl = area("psi_nagl");
    int numer_poz = 0;
    for (size_t i = 1; i < order.lines.size(); ++i) {
        const OrderLine& l = order.lines[i];
        const auto& f = l.f;
        bool ok = true;
        if (l.kind == "H1" || l.kind == "H2" || l.kind == "H3") {
            ok = zapisz_kontr(l.kind, f, undo);
        } else if (l.kind == "H4") {
            db::put_field(nagl, "czas_dost", Value(f[0]));
        } else if (l.kind == "H5") {
            db::put_field(nagl, "Instr_sta", Value(f[0]));
        } else if (l.kind == "H6") {
            db::put_field(nagl, "Instr_spec", Value(f[0]));
        } else if (l.kind == "H7") {
            ok = write_nip(f[0], undo);
        } else if (l.kind == "H9") {
            db::put_field(nagl, "Bank", Value(f[0]));
            db::put_field(nagl, "Konto", Value(f[1]));
        } else if (l.kind == "D0") {
            ok = zap_poz_psi(numer_poz, f, undo);
        } else if (l.kind == "S0") {
            db::put_field(nagl, "plik", Value(recorded));
        }
        // H8 carries a value the customer link table has no field for: passed over.
        if (!ok) return false;
    }
    return true;
}

}  // namespace

OrderResult write_order(const Order& order, const std::string& recorded) {
    const std::vector<std::string>& h = order.lines.front().f;
    if (in_register(h)) {
        const Value lines =
            Value::array({Value("Istnieje jux` zamo`wienie:"),
                          Value("\"" + h[1] + "\" o numerze \"" + platform::alltrim(h[2]) + "\""),
                          Value("Dokument nie be`dzie zapisany!")});
        return tk::decyzja(false, Value("Przerwac` kopiowanie zamo`wien` z pliku?"), 0, 0, lines)
                   ? OrderResult::kStop
                   : OrderResult::kPassedOver;
    }
    db::WorkArea& k = area("kontrahe");
    bool k_locked = false;
    {
        db::AreaGuard g(k.number());
        k_locked = db::_file_lock();
    }
    if (!k_locked) {
        tk::kom3(Value("Nie zablokowano bazy KONTRAHE.dbf!"), 0, 0, 3);
        return OrderResult::kStop;
    }
    OrderUndo undo;
    bool ok = false;
    std::string failure;
    try {
        db::WorkArea& nagl = area("psi_nagl");
        const std::string odn = psi_odn_new();
        if (append_in(nagl, undo)) {
            db::put_field(nagl, "zaklad", Value(suite::zaklad()));
            db::put_field(nagl, "odnosnik", Value(odn));
            db::put_field(nagl, "data_dost", Value(platform::stod(platform::alltrim(h[0]))));
            db::put_field(nagl, "typ_zamow", Value(h[1]));
            db::put_field(nagl, "nr_zamow", Value(number(h[2])));
            db::put_field(nagl, "nr_zam_kl", Value(h[3]));
            db::put_field(nagl, "nr_dystryb", Value(number(h[4])));
            db::put_field(nagl, "nr_mag", Value(h[5]));
            db::put_field(nagl, "nr_faktpro", Value(h[6]));
            db::put_field(nagl, "termin_pl", Value(h[7]));
            db::put_field(nagl, "typ_dok", Value(h[8]));
            ok = write_lines(order, recorded, undo);
        } else {
            tk::kom3(Value("Nie udana pro`ba dodania rekordu!"), 0, 0, 3);
        }
        if (ok) ok = undo.commit();
    } catch (const std::exception& e) {
        ok = false;
        failure = tk::failure_text(e);
    }
    if (!ok) {
        undo.take_back();
        tk::kom3(Value::array({Value("Zamo`wienia z linii " + std::to_string(order.first_line) +
                                     " nie zapisano."),
                               Value(failure)}),
                 0, 0, 3);
    }
    {
        db::AreaGuard g(k.number());
        db::_db_unlock(0);
    }
    return ok ? OrderResult::kWritten : OrderResult::kStop;
}

}  // namespace exchange::pepsi
