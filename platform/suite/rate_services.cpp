// Services around the VAT-rate table: EU country names, the rate picker of a one-stop-shop
// country, the fiscal letters of the rates per fiscal device (table VATFISC: read with FISKI,
// written with ZAPIS_STAWEK), the journal-file check of an enterprise and the tobacco
// track-and-trace report object.
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/raport.h"
#include "platform/suite/enterprises.h"
#include "platform/suite/folders.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/messages.h"

namespace platform::suite {
namespace {

struct Country {
    const char* code;
    const char* name;
};

const Country kCountries[] = {
    {"AT", "Austria"},   {"BE", "Belgia"},     {"BG", "Bul`garia"},  {"CY", "Cypr"},
    {"CZ", "Czechy"},    {"DE", "Niemcy"},     {"DK", "Dania"},      {"EE", "Estonia"},
    {"EL", "Grecja"},    {"ES", "Hiszpania"},  {"FI", "Finlandia"},  {"FR", "Francja"},
    {"HR", "Chorwacja"}, {"HU", "We`gry"},     {"IE", "Irlandia"},   {"IT", "Wl`ochy"},
    {"LT", "Litwa"},     {"LU", "Luksemburg"}, {"LV", "L`otwa"},     {"MT", "Malta"},
    {"NL", "Holandia"},  {"PL", "Polska"},     {"PT", "Portugalia"}, {"RO", "Rumunia"},
    {"SE", "Szwecja"},   {"SI", "Sl`owenia"},  {"SK", "Sl`owacja"},  {"XI", "Irlandia Po`l`nocna"},
};

// The fiscal letters read from VATFISC and those assigned since (device number -> symbol ->
// letter), for the enterprise and branch they were read for.
struct FiscalLetters {
    // Both codes joined with no separator; zapis_stawek cuts them apart again after the fourth
    // character, so p_przds has to be four characters wide.
    std::string branch;  // p_przds + p_zkld of the cache
    // Set before the table is opened, so a failed open also counts as loaded: the letters stay
    // empty and VATFISC is not read again until the branch changes.
    bool loaded = false;
    std::map<int, std::map<std::string, std::string>> letters;
    // Assignments not yet written. fiski looks here before letters, and zapis_stawek empties it
    // only when each row was written.
    std::map<int, std::map<std::string, std::string>> changed;
};

// The one cache of the process, built on first use. Its users call load_letters first, so that it
// belongs to the current branch.
FiscalLetters& fiscal() {
    static FiscalLetters f;
    return f;
}

std::string branch_of_run() {
    return memvar::text("p_przds") + memvar::text("p_zkld");
}

// Opens VATFISC for a call; closes it again when it was not open.
class VatFiscTable {
  public:
    // When the open fails w_ stays null, so callers test the object before they use the arrow
    // operator.
    VatFiscTable() : was_open_(db::_test_open("VATFISC")) {
        if (!was_open_ && !db::_open_set("VATFISC", "S")) return;
        w_ = db::areas().find("vatfisc");
    }
    // A table that was already open belongs to the caller and stays open.
    ~VatFiscTable() {
        if (!was_open_ && w_) db::_close_set("VATFISC");
    }
    db::WorkArea* operator->() { return w_; }
    explicit operator bool() const { return w_ != nullptr; }

  private:
    bool was_open_;
    db::WorkArea* w_ = nullptr;
};

// Fills the cache for the current branch and returns at once when it already holds that branch. A
// change of enterprise or branch replaces the whole cache, pending assignments included, because
// those were made for the former branch.
void load_letters() {
    FiscalLetters& f = fiscal();
    const std::string key = branch_of_run();
    if (f.loaded && f.branch == key) return;
    f = FiscalLetters{};
    f.branch = key;
    f.loaded = true;
    VatFiscTable t;
    if (!t) return;
    const int fp = t->field_index("przeds"), fz = t->field_index("zaklad"),
              fk = t->field_index("kodurz"), fs = t->field_index("symbol"),
              fl = t->field_index("litera");
    // A table without one of these fields is treated as holding no letters.
    if (fp < 0 || fz < 0 || fk < 0 || fs < 0 || fl < 0) return;
    // The table may be open in a caller's hands, so its record position is put back after the
    // scan.
    const uint32_t rec = t->recno();
    for (t->go_top(); !t->eof(); t->skip(1))
        if (t->get(fp).as_str() + t->get(fz).as_str() == key)
            f.letters[static_cast<int>(val(t->get(fk).as_str()))][t->get(fs).as_str()] =
                t->get(fl).as_str();
    t->go_to(rec);
}

}  // namespace

std::string os_naz_kraj(std::string_view code) {
    const std::string c = upper_ascii(alltrim(code));
    // The table holds Greece under EL only; GR is matched to that row here.
    for (const Country& k : kCountries)
        if (c == k.code || (c == "GR" && std::string(k.code) == "EL")) return k.name;
    return {};
}

// The rates offered are the country's as the rate table holds them when the document's rates
// are loaded, and the identifier chosen is the rate's position there, the key the item's value,
// VAT and summary are worked out by.
bool oss_stawki(std::string_view mode, int& id, std::string_view country) {
    (void)mode;  // "wybor": the picker
    const std::string want = upper_ascii(alltrim(country));
    // The rate kind passed on is at least 1, also when no kind is current.
    const int kind = current_vat_kind() > 0 ? current_vat_kind() : 1;
    std::vector<VatRate> rates;
    try {
        rates = country_vat_rates(kind, want);
    } catch (const RuntimeError&) {
        // A failed read ends like a country without rates: the message below and false.
        rates.clear();
    }
    std::vector<std::string> texts;
    std::vector<int> ids;
    tk::MenuOptions o;
    o.title = "Stawki VAT: " + os_naz_kraj(want);
    for (size_t i = 0; i < rates.size(); ++i) {
        const VatRate& r = rates[i];
        // Inactive rates are left out of the menu but still count in the position. With rates 1
        // and 3 active and 2 inactive, ids is {1, 3}, and choosing the second line gives id 3.
        if (!r.active) continue;
        const int pos = static_cast<int>(i) + 1;
        // The menu counts its lines from 1, so the line about to be added is size + 1. An id of an
        // inactive or unknown rate leaves the menu's default line.
        if (pos == id) o.current = static_cast<int>(texts.size()) + 1;
        texts.push_back(" " + r.symbol + "  " + str(r.procent, 6, 2) + " %  " + r.opis + " ");
        ids.push_back(pos);
    }
    if (texts.empty()) {
        tk::kom3(Value("Brak stawek VAT kraju " + want + " !"), 0, 0, 3);
        return false;
    }
    const int k = tk::menu(texts, o);
    // On 0 nothing was chosen, and id keeps the value the caller passed in.
    if (k == 0) return false;
    id = ids[static_cast<size_t>(k - 1)];
    return true;
}

// Works in two steps: reads the country and percentage of the identifier from OSS_ST, then looks
// for that percentage among the loaded rates. The selected work area and the open state of OSS_ST
// are the same afterwards as before.
Value oss_rate_key(const Value& id_st_oss) {
    const double id = id_st_oss.as_num(0);
    Value none(0.0, 3, 0);
    if (id <= 0) return none;
    db::WorkArea* const current = db::areas().current();
    const bool was_open = db::_test_open("oss_st");
    if (!was_open && !db::_open_set("OSS_ST", "S")) {
        // The open attempt may have moved the selection, so it is put back on this path too.
        if (current) db::areas().select_area(current->number());
        return none;
    }
    std::string kraj;
    // Stands for "not found". Zero cannot serve, since 0 % is a valid rate.
    double procent = -1;
    {
        // The inner block ends the saved state before the table is closed below.
        db::SavedAreas saved;
        if (saved.save("oss_st", 1)) {
            db::WorkArea& w = *db::areas().find("oss_st");
            // The key is the number right-aligned to three characters: 7 is sought as "  7".
            if (w.seek(Value(str(id, 3)))) {
                kraj = upper_ascii(alltrim(db::record_field(w, "kraj").as_str()));
                procent = db::record_field(w, "procent").as_num(-1);
            }
        }
    }
    if (!was_open) db::_close_only("oss_st");
    if (current) db::areas().select_area(current->number());
    // The loaded rates are those of osskraj(), so an equal percentage from another country must
    // not match.
    if (procent < 0 || kraj != upper_ascii(alltrim(osskraj()))) return none;
    const std::vector<VatRate>& rates = vat_rates();
    for (size_t i = 0; i < rates.size(); ++i)
        if (std::abs(rates[i].procent - procent) < 0.005)
            return Value(static_cast<double>(i + 1), 3, 0);
    return none;
}

std::string fiski(int device, std::string_view symbol) {
    load_letters();
    // Symbols are keyed by exactly one character: an empty one becomes a space, a longer one is
    // cut.
    const std::string s = padr(symbol, 1);
    const FiscalLetters& f = fiscal();
    // A pending assignment hides the stored letter. When the device has changes but not for this
    // symbol, the search goes on to the stored letters.
    if (auto d = f.changed.find(device); d != f.changed.end())
        if (auto l = d->second.find(s); l != d->second.end()) return l->second;
    if (auto d = f.letters.find(device); d != f.letters.end())
        if (auto l = d->second.find(s); l != d->second.end()) return l->second;
    return " ";
}

void fiski_set(int device, std::string_view symbol, std::string_view letter) {
    load_letters();
    // Changes memory only; a second assignment for the same device and symbol replaces the first.
    fiscal().changed[device][padr(symbol, 1)] = padr(letter, 1);
}

// Updates the row of each pending assignment or appends one when there is none. A row that fails
// does not stop the others.
bool zapis_stawek() {
    load_letters();
    FiscalLetters& f = fiscal();
    if (f.changed.empty()) return true;
    VatFiscTable t;
    if (!t) return false;
    // The lock and unlock calls below name no table and so depend on the selected area. The guard
    // is declared after t, so it is destroyed first, before t may close the table.
    db::AreaGuard g(t->number());
    const int order = t->order_number();
    const uint32_t rec = t->recno();
    t->set_order(1);
    bool ok = true;
    for (const auto& [device, symbols] : f.changed) {
        for (const auto& [symbol, letter] : symbols) {
            // Must match the key of order 1: branch, device in three characters, symbol. Device 2
            // with symbol A gives the branch followed by "  2A".
            const std::string key = f.branch + str(device, 3, 0) + symbol;
            if (t->seek(Value(key))) {
                if (!db::_rec_lock()) {
                    ok = false;
                    continue;
                }
                t->put(t->field_index("litera"), Value(letter));
            } else {
                // Made whole in memory and appended in one write: a station killed meanwhile
                // leaves no blank row standing in the table.
                db::NewRecord r(t->table());
                r.put("przeds", Value(f.branch.substr(0, 4)));
                r.put("zaklad", Value(f.branch.substr(4)));
                r.put("kodurz", Value(str(device, 3, 0)));
                r.put("symbol", Value(symbol));
                r.put("litera", Value(letter));
                if (!db::_appe_image(r.image())) {
                    ok = false;
                    continue;
                }
            }
            t->table().flush_record();
            db::_db_unlock(1);
            // Keeps the cache equal to the table, so fiski still finds the letter once changed is
            // cleared.
            f.letters[device][symbol] = letter;
        }
    }
    t->set_order(order);
    t->go_to(rec);
    // After a partial failure the whole set is kept. The next call seeks the rows already written
    // and puts the same letters again, so repeating does no harm.
    if (ok) f.changed.clear();
    return ok;
}

std::array<int, 7> spr_pl_tra(std::string_view enterprise) {
    // The order is part of the result: callers tell the files apart by position.
    static const char* const kFiles[7] = {"TRANNAGL.DBF", "TRANNAGL.DBT", "TRANPOZ.DBF",
                                          "TRANPOZ.CDX",  "TRANMAG.DBF",  "TRANMAG.DBT",
                                          "TRANMAG.CDX"};
    std::array<int, 7> out{};
    const std::string folder = przeds_path(enterprise);
    // The names are appended directly, so the folder has to end with a path separator.
    for (size_t i = 0; i < 7; ++i) out[i] = fs::file(folder + kFiles[i]) ? 1 : 0;
    return out;
}

namespace {

// TTRACE():new(cKind, cRef[, lFlag]); :ZrobDok(); :Destroy(). Without a configured link the
// report is not made: the reason goes to the event log.
class TtraceObject : public expr::Sendable {
  public:
    std::string class_name() const override { return "TTRACE"; }
    Value send(std::string_view message, std::vector<Value>& a) override {
        if (message == "NEW") {
            // Missing arguments become empty strings; they serve only to name the document in the
            // log line.
            kind_ = !a.empty() ? a[0].as_str() : std::string();
            ref_ = a.size() > 1 ? a[1].as_str() : std::string();
            return Value(ObjectPtr(self_.lock()));
        }
        if (message == "ZROBDOK") {
            int err = 0;
            std::string text;
            if (ttr_ini(false, err, text)) return Value(true);
            fs::raport(1241, "T-Trace " + kind_ + " " + ref_ + ": " + text);
            return Value(false);
        }
        if (message == "DESTROY") return Value();
        // Message names are compared exactly, in upper case; any other name ends in this error.
        throw expr::Error(expr::EG_NOMETHOD, std::string(message),
                          "no exported method: " + std::string(message), 1004);
    }
    // Lets NEW return the object itself. It is weak because a shared pointer to itself would keep
    // the object alive for good. Whoever creates the object sets it before the first message.
    std::weak_ptr<TtraceObject> self_;

  private:
    std::string kind_, ref_;
};

}  // namespace

// Sends the same messages a script would. NEW comes first, as ZROBDOK logs the kind and reference
// it stores. The result is not passed on, so a failure shows only in the event log.
void ttrace_report(const std::string& kind, const std::string& odnosnik, bool) {
    auto o = std::make_shared<TtraceObject>();
    o->self_ = o;
    std::vector<Value> a{Value(kind), Value(odnosnik)};
    o->send("NEW", a);
    std::vector<Value> none;
    o->send("ZROBDOK", none);
    o->send("DESTROY", none);
}

namespace {

// Gives a script an object without kind or reference; those come with the NEW message that
// follows.
const expr::Registrar reg_ttrace("TTRACE", [](expr::Args&) {
    auto o = std::make_shared<TtraceObject>();
    o->self_ = o;
    return Value(ObjectPtr(o));
});
const expr::Registrar reg_os_naz_kraj("OS_NAZ_KRAJ", [](expr::Args& a) {
    return Value(os_naz_kraj(a[0].as_str()));
});
// OSS_STAWKI("wybor", @nId, cCountry).
const expr::Registrar reg_oss_stawki("OSS_STAWKI", [](expr::Args& a) {
    int id = static_cast<int>(a[1].as_num());
    if (!oss_stawki(a[0].as_str("wybor"), id, a[2].as_str())) return Value(false);
    // The caller's variable is written only after a choice.
    a[1] = Value(static_cast<double>(id), 2, 0);
    return Value(true);
});
// OSS_KLUCZ(nId): the key in the rate table in force of the OSS_ST rate an item names.
const expr::Registrar reg_oss_klucz("OSS_KLUCZ",
                                    [](expr::Args& a) { return oss_rate_key(a[0]); });
// FISKI(nDevice, cVatSymbol[, cFiscal]).
const expr::Registrar reg_fiski("FISKI", [](expr::Args& a) {
    const int device = static_cast<int>(a[0].as_num());
    // Without a character third argument the call only reads. With one it assigns first, so the
    // value returned is the new letter.
    if (a[2].is_char()) fiski_set(device, a[1].as_str(), a[2].str());
    return Value(fiski(device, a[1].as_str()));
});
const expr::Registrar reg_zapis_stawek("ZAPIS_STAWEK",
                                       [](expr::Args&) { return Value(zapis_stawek()); });
const expr::Registrar reg_spr_pl_tra("SPR_PL_TRA", [](expr::Args& a) {
    Array out;
    for (int v : spr_pl_tra(a[0].as_str())) out.push_back(Value(static_cast<double>(v), 1, 0));
    return Value::array(std::move(out));
});

}  // namespace
}  // namespace platform::suite
