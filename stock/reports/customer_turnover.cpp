// OBR_KON_TOW: the turnover of every goods item and warehouse with every customer chosen, over
// a period, from the documents of the branch, gathered in the per-process work table KONTR_TOW
// through the selection generator GEN over the customers (ZAPIS_OBROTOW per customer), summed
// into group and total rows (PO_WYKONANIU), shown in a browse (POKAZ_BAZE) from which it is
// copied to a tab-separated text file (BAT2PLIK, ZEST_BAT). DAJ_PARAM and PAR_BAT are the
// report's parameter screens.
//
// Only the register kept with price history has the lots the goods rows are counted from.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "documents/dates_period.h"
#include "documents/doc_kinds.h"
#include "goods/goods.h"
#include "goods/groups/groups.h"
#include "goods/units/units_of_measure.h"
#include "platform/core/dates.h"
#include "platform/core/file_io.h"
#include "platform/core/fitting.h"
#include "platform/core/in_threads.h"
#include "platform/core/large_block.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/dbf_format.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/nip.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/dbedit.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"
#include "stock/hooks.h"
#include "stock/short_key_map.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

constexpr const char* kTable = "kontr_tow";
// The quantity and value sums of a row add many items (and the group and total rows many rows):
// their fields hold 14 whole digits and a sign, past any one item's width, so that no sum stops
// the run half-way.
constexpr int kSumWidth = 20;
constexpr int kGroupWidth = 20;  // NAZWA_GR, the width of GRUPY's nazwa

using reports::area;
std::string txt(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return w && !w->eof() ? db::field_text(*w, name) : std::string();
}
std::string txt(db::WorkArea& w, const char* name) {
    return w.eof() ? std::string() : db::field_text(w, name);
}
double num(db::WorkArea& w, const char* name) {
    return w.eof() ? 0 : db::field_num(w, name);
}
Value block(std::function<Value()> fn) {
    return reports::column_block(std::move(fn));
}
void put(db::WorkArea& w, const char* name, const Value& v) {
    db::put_field(w, name, v);
}

std::string month_file_name() {
    int y = 0, m = 0, d = 0;
    split_date(platform::today(), y, m, d);
    return strzero(m, 2) + "_BAT.TXT";
}

std::string with_separator(const std::string& folder) {
    const std::string f = alltrim(folder);
    return !f.empty() && f.back() == '\\' ? f : f + "\\";
}

}  // namespace

bool zrob_bazke(Value& name) {
    const int selected = db::areas().current_area();
    if (!name.is_char()) name = Value(fs::nazwa_procesu() + "g");
    const std::string base = fs::map_path(fs::join(db::przeds_path(), name.str()));
    auto row = [](const char* n, const char* type, double width, double dec) {
        return Value::array({Value(n), Value(type), Value(width), Value(dec)});
    };
    Array fields = {row("RODZAJ_REK", "C", 1, 0), row("SKROT", "C", 10, 0),
                    row("KONTRAHENT", "C", 6, 0), row("NAZWA_KON", "C", 70, 0),
                    row("GRUPA", "C", 5, 0),      row("NAZWA_GR", "C", kGroupWidth, 0),
                    row("MATERIAL", "C", 13, 0),  row("NAZWA_MAT", "C", 40, 0),
                    row("MAGAZYN", "N", 3, 0),    row("ILOSC", "N", kSumWidth, 5),
                    row("WARTOSC_N", "N", kSumWidth, 2), row("WARTOSC_B", "N", kSumWidth, 2)};
    if (db::_test_open(kTable)) db::_close_only(kTable);
    fs::ferase(base + ".cdx");
    if (!db::create_dbf(base, kTable, Value::array(std::move(fields)))) {
        fs::ferase(base + ".dbf");
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        db::areas().select_area(selected);
        return false;
    }
    const std::vector<std::pair<const char*, const char*>> tags = {
        {"jeden", "_pl( kontrahent + rodzaj_rek + nazwa_gr + material + str( magazyn, 3 ))"},
        {"dwa", "_pl( skrot + rodzaj_rek + nazwa_gr + material + str( magazyn, 3 ))"},
        {"trzy", "_pl( nazwa_kon + rodzaj_rek + nazwa_gr + nazwa_mat + str( magazyn, 3 ))"},
        {"cztery", "_pl( skrot + rodzaj_rek + nazwa_gr + str( magazyn, 3 ) + material )"},
        {"piec", "_pl( rodzaj_rek + kontrahent + nazwa_gr + material + str( magazyn, 3 ))"}};
    try {
        db::WorkArea& o = *area(kTable);
        for (size_t i = 0; i < tags.size(); ++i) {
            db::IndexOnSpec s;
            s.tag = tags[i].first;
            s.key_expr = tags[i].second;
            s.for_expr = i < 2 ? "! DELETED()" : "! DELETED ()";
            db::ord_create(o, base, s);
        }
        o.set_order(1);
    } catch (const std::exception&) {
        db::_close_only(kTable);
        fs::ferase(base + ".cdx");
        fs::ferase(base + ".dbf");
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        db::areas().select_area(selected);
        return false;
    }
    db::areas().select_area(selected);
    return true;
}

bool pytanie_przed() {
    db::WorkArea* o = area(kTable);
    if (!o) return false;
    if (o->table().record_count() > 0 &&
        !tk::decyzja(false, Value("Chcesz wygenerowac` nowe dane?"), 0, 0,
                     Value("Baza tymczasowa zawiera jux` wygenerowane dane")))
        return false;
    {
        db::AreaGuard g(o->number());
        o->table().zap();
        o->after_move();
    }
    Value d = memvar::value("r_data_dok"), ok = memvar::value("r_okres"),
          od = memvar::value("r_data_od"), dd = memvar::value("r_data_do"),
          rd = memvar::value("r_rodz_dat");
    if (!documents::daj_okres(12, 40, d, ok, od, dd, rd)) return false;
    memvar::assign("r_data_dok", d);
    memvar::assign("r_okres", ok);
    memvar::assign("r_data_od", od);
    memvar::assign("r_data_do", dd);
    memvar::assign("r_rodz_dat", rd);
    const std::string kind = rd.as_str();
    if (kind == "D") {
        memvar::assign("data_pocz", d);
        memvar::assign("data_konc", d);
    } else if (kind == "M") {
        const std::string m = ok.is_num() ? str(ok.num(), 6, 0) : ok.as_str();
        const Date first = make_date(static_cast<int>(val(m.substr(0, 4))),
                                     static_cast<int>(val(m.substr(4, 2))), 1);
        memvar::assign("data_pocz", Value(first));
        memvar::assign("data_konc", Value(eom(first)));
    } else {
        memvar::assign("data_pocz", od);
        memvar::assign("data_konc", dd);
    }
    return true;
}

namespace {

// The goods rows of one customer's run, summed in memory and written once each when the
// customer's documents are done: a row written per document item reworked its five orders
// every time. Rows keep the order in which their first item came.
struct GoodsRowSum {
    std::string material, nazwa_mat;
    double magazyn = 0, ilosc = 0, netto = 0, brutto = 0;
};
struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct GoodsRowSums {
    std::vector<GoodsRowSum> rows;
    std::unordered_map<std::string, size_t, ViewHash, std::equal_to<>> at;
};
GoodsRowSums* g_sums = nullptr;
// The goods cards the run has read, by the goods code and warehouse of their items.
const KindTable* g_cards = nullptr;

// The goods row of the current customer, material and warehouse: found, or appended with its
// names; false when it cannot be appended.
bool goods_row(db::WorkArea& o, db::WorkArea& k, const std::string& mat, double mag,
               const std::string& nazwa_mat) {
    const std::string customer = txt(k, "kontrahent");
    const std::string key = customer + " " + std::string(kGroupWidth, ' ') + mat + str(mag, 3, 0);
    if (o.seek(Value(text::_pl(key)))) return true;
    if (!db::_appe_blan()) return false;
    put(o, "SKROT", Value(txt(k, "skrot")));
    put(o, "KONTRAHENT", Value(customer));
    put(o, "NAZWA_KON", Value(txt(k, "nazwa")));
    put(o, "MATERIAL", Value(mat));
    put(o, "NAZWA_MAT", Value(nazwa_mat));
    put(o, "MAGAZYN", Value(mag));
    return true;
}

void subtract(db::WorkArea& o, double nIlosc, double nKwNetto, double nKwBrutto) {
    put(o, "ILOSC", Value(db::field_num(o, "ILOSC") - nIlosc));
    put(o, "WARTOSC_N", Value(db::field_num(o, "WARTOSC_N") - nKwNetto));
    put(o, "WARTOSC_B", Value(db::field_num(o, "WARTOSC_B") - nKwBrutto));
    o.table().flush_record();
}

// A walk that starts on an empty KONTR_TOW fills it with the upkeep of its orders put off:
// they are built in one pass when the table is next sought, shown or closed (the summing after
// the walk, the browse). Meanwhile a customer none of whose rows were written since the walk
// began has none in the table, so its rows are appended without a seek; a customer met again
// has its orders built at its first seek, and the walk goes on with seeks.
struct DeferredFill {
    const db::Table* table = nullptr;
    ShortKeyMap<bool> customers;  // those written, as their keys begin
};
DeferredFill g_fill;

// Whether every row of the customer is new to KONTR_TOW (the table's orders being put off).
bool rows_all_new(db::Table& t, const std::string& customer) {
    if (g_fill.table == &t && t.orders_deferred())
        return g_fill.customers.put_new(text::_pl(customer), true);
    if (t.record_count() != 0 || !t.defer_orders()) return false;
    g_fill.table = &t;
    g_fill.customers.clear();
    g_fill.customers.put_new(text::_pl(customer), true);
    return true;
}

// A summed goods row as it is written: its card's code, name and warehouse and its sums.
struct RowToWrite {
    const std::string &material, &nazwa_mat;
    double magazyn, ilosc, netto, brutto;
};

// Writes the n summed rows row(0) .. row(n - 1) into KONTR_TOW; false when a row cannot be
// appended. A row not there yet is appended whole, its keys made once: a blank row filled
// afterwards would change every tag of the table twice more. ahead(i), called before row i is
// written, may ask the processor for what later rows read (a hint: it changes nothing).
template <class RowAt, class Ahead>
bool write_rows(size_t n, RowAt row, Ahead ahead) {
    if (n == 0) return true;
    db::WorkArea* o = area(kTable);
    db::WorkArea* k = area("kontrahe");
    if (!o || !k) return false;
    db::AreaGuard g(o->number());
    const std::string customer = txt(*k, "kontrahent"), skrot = txt(*k, "skrot"),
                      nazwa = txt(*k, "nazwa");
    const bool all_new = rows_all_new(o->table(), customer);
    const std::vector<db::Field>& fields = o->table().fields();
    size_t length = 1;
    for (const db::Field& f : fields)
        length = std::max(length, static_cast<size_t>(f.offset) + static_cast<size_t>(f.length));
    const auto field = [&](const char* name) -> const db::Field& {
        return fields[static_cast<size_t>(db::field_at(*o, name))];
    };
    const auto set_text = [](std::string& image, const db::Field& f, std::string_view v) {
        db::encode_text_field(f, v, image.data() + f.offset);
    };
    const auto set_number = [](std::string& image, const db::Field& f, double v) {
        db::encode_number_field(f, v, image.data() + f.offset);
    };
    // The customer's fields once; each row's own into a copy.
    std::string base(length, ' '), image;
    set_text(base, field("SKROT"), skrot);
    set_text(base, field("KONTRAHENT"), customer);
    set_text(base, field("NAZWA_KON"), nazwa);
    const db::Field &material = field("MATERIAL"), &nazwa_mat = field("NAZWA_MAT"),
                    &magazyn = field("MAGAZYN"), &ilosc = field("ILOSC"),
                    &wartosc_n = field("WARTOSC_N"), &wartosc_b = field("WARTOSC_B");
    for (size_t i = 0; i < n; ++i) {
        ahead(i);
        const RowToWrite r = row(i);
        if (!all_new && o->seek(Value(text::_pl(customer + " " + std::string(kGroupWidth, ' ') +
                                                r.material + str(r.magazyn, 3, 0))))) {
            subtract(*o, r.ilosc, r.netto, r.brutto);
            continue;
        }
        image = base;
        set_text(image, material, r.material);
        set_text(image, nazwa_mat, r.nazwa_mat);
        set_number(image, magazyn, r.magazyn);
        set_number(image, ilosc, 0 - r.ilosc);
        set_number(image, wartosc_n, 0 - r.netto);
        set_number(image, wartosc_b, 0 - r.brutto);
        if (!o->append_image(image)) return false;
    }
    return true;
}

// Writes the summed rows of a customer's walk (see write_rows).
bool write_sums(GoodsRowSums& sums) {
    if (!write_rows(
            sums.rows.size(),
            [&](size_t i) {
                const GoodsRowSum& r = sums.rows[i];
                return RowToWrite{r.material, r.nazwa_mat, r.magazyn, r.ilosc, r.netto, r.brutto};
            },
            [](size_t) {}))
        return false;
    sums.rows.clear();
    sums.at.clear();
    return true;
}

// The fields of a goods card the turnover reads, by their place in STAN_MAG.
struct CardFields {
    int material, nazwa_mat, magazyn, typ_rec;
    explicit CardFields(const db::WorkArea& sm)
        : material(db::field_at(sm, "material")),
          nazwa_mat(db::field_at(sm, "nazwa_mat")),
          magazyn(db::field_at(sm, "magazyn")),
          typ_rec(db::field_at(sm, "typ_rec")) {}
};
// A field as field_text and field_num read it by name, read by its place.
std::string text_of(db::WorkArea& w, int i) {
    if (w.table().fields()[static_cast<size_t>(i)].type == 'C') return db::field_text_at(w, i);
    Value v = w.get(i);
    return v.is_char() ? std::move(v.str_mut()) : std::string();
}
double num_of(db::WorkArea& w, int i) {
    const char type = w.table().fields()[static_cast<size_t>(i)].type;
    if (type == 'N' || type == 'F') return db::field_num_at(w, i);
    const Value v = w.get(i);
    return v.is_num() ? v.num() : 0;
}
KindTable::CardFacts card_facts(db::WorkArea& sm, const CardFields& f) {
    if (sm.eof()) return {};
    return {text_of(sm, f.material), text_of(sm, f.nazwa_mat), num_of(sm, f.magazyn),
            num_of(sm, f.typ_rec)};
}
KindTable::CardFacts card_facts(db::WorkArea& sm) {
    return card_facts(sm, CardFields(sm));
}

// What OBR2TYM does, for the goods card whose facts are given; row_key, when given, is the
// card's goods code and warehouse (str( magazyn, 3 )) as one text.
bool into_goods_row(const KindTable::CardFacts& card, double nIlosc, double nKwNetto,
                    double nKwBrutto, const std::string* row_key = nullptr) {
    db::WorkArea* o = area(kTable);
    db::WorkArea* k = area("kontrahe");
    if (!o || !k) return false;
    if (g_sums) {
        // The card's own facts are read only for a row not met before or a key of its own.
        const std::string made = row_key ? std::string() : card.material + str(card.magazyn, 3, 0);
        const std::string& key = row_key ? *row_key : made;
        auto it = g_sums->at.find(std::string_view(key));
        if (it == g_sums->at.end()) {
            it = g_sums->at.emplace(key, g_sums->rows.size()).first;
            g_sums->rows.push_back({card.material, card.nazwa_mat, card.magazyn, 0, 0, 0});
        }
        GoodsRowSum& r = g_sums->rows[it->second];
        r.ilosc += nIlosc;
        r.netto += nKwNetto;
        r.brutto += nKwBrutto;
        return true;
    }
    db::AreaGuard g(o->number());
    if (!goods_row(*o, *k, card.material, card.magazyn, card.nazwa_mat)) return false;
    subtract(*o, nIlosc, nKwNetto, nKwBrutto);
    return true;
}

}  // namespace

bool obr2tym(double nIlosc, double nKwNetto, double nKwBrutto) {
    db::WorkArea* sm = area("stan_mag");
    if (!sm) return false;
    return into_goods_row(card_facts(*sm), nIlosc, nKwNetto, nKwBrutto);
}

namespace {

// Field i of the current record as field_text_at gives it: in place for a text field, else in
// room (valid until the record or the room changes).
std::string_view text_at(db::WorkArea& w, int i, std::string& room) {
    db::Table& t = w.table();
    if (t.fields()[static_cast<size_t>(i)].type == 'C') return t.raw(i);
    room = db::field_text_at(w, i);
    return room;
}

// The fields the item walk reads of POZYCJE and NAGLOWEK, found by name once for a customer's
// run instead of for every item.
struct ItemFields {
    int przeds, zaklad, odnosnik, nr_poz, material, magazyn, grupa, ilosc, il_analit, odl_vat,
        old_cw, old_kw_pod, old_iloscp;
    int dok_kauc;  // -1 in a table without the field
    explicit ItemFields(const db::WorkArea& p)
        : przeds(db::field_at(p, "przeds")),
          zaklad(db::field_at(p, "zaklad")),
          odnosnik(db::field_at(p, "odnosnik")),
          nr_poz(db::field_at(p, "nr_poz")),
          material(db::field_at(p, "material")),
          magazyn(db::field_at(p, "magazyn")),
          grupa(db::field_at(p, "grupa")),
          ilosc(db::field_at(p, "ilosc")),
          il_analit(db::field_at(p, "il_analit")),
          odl_vat(db::field_at(p, "odl_vat")),
          old_cw(db::field_at(p, "old_cw")),
          old_kw_pod(db::field_at(p, "old_kw_pod")),
          old_iloscp(db::field_at(p, "old_iloscp")),
          dok_kauc(p.field_index("dok_kauc")),
          values(p) {}
    ItemValueFields values;
    // Room for an item's goods code and warehouse as one text, kept from item to item.
    mutable std::string card_key;
    // Whether the item's enterprise, branch and document reference are ref, read in place.
    bool of_reference(db::WorkArea& p, std::string_view ref) const {
        std::string room;
        for (int f : {przeds, zaklad, odnosnik}) {
            const std::string_view part = text_at(p, f, room);
            if (ref.substr(0, part.size()) != part) return false;
            ref.remove_prefix(part.size());
        }
        return ref.empty();
    }
};
struct HeaderFields {
    int przeds, zaklad, kontrahent, status, data_dok, dokument, czy_nic, aktualny, odnosnik,
        odl_vat;
    explicit HeaderFields(const db::WorkArea& h)
        : przeds(db::field_at(h, "przeds")),
          zaklad(db::field_at(h, "zaklad")),
          kontrahent(db::field_at(h, "kontrahent")),
          status(db::field_at(h, "status")),
          data_dok(db::field_at(h, "data_dok")),
          dokument(db::field_at(h, "dokument")),
          czy_nic(db::field_at(h, "czy_nic")),
          aktualny(db::field_at(h, "aktualny")),
          odnosnik(db::field_at(h, "odnosnik")),
          odl_vat(db::field_at(h, "odl_vat")) {}
};

// str( magazyn, 3 ) appended to the key: a whole number of up to three digits written at once.
void append_warehouse(std::string& key, double mag) {
    if (mag >= 0 && mag <= 999 && mag == std::floor(mag)) {
        const int n = static_cast<int>(mag);
        key += n >= 100 ? static_cast<char>('0' + n / 100) : ' ';
        key += n >= 10 ? static_cast<char>('0' + n / 10 % 10) : ' ';
        key += static_cast<char>('0' + n % 10);
        return;
    }
    key += str(mag, 3, 0);
}

// Whether each field is of one of its types (the letters given).
bool of_types(const db::Table& t, std::initializer_list<std::pair<int, std::string_view>> want) {
    for (const auto& [i, types] : want)
        if (types.find(t.fields()[static_cast<size_t>(i)].type) == std::string_view::npos)
            return false;
    return true;
}

// A goods code and warehouse as a record stores them, one after the other: the card map's key
// of a card or item whose warehouse is a whole number (an N(3) warehouse of a whole number is
// stored as str( magazyn, 3 ) gives it), read from a record image or, through room(), by a
// peek at the stored record, to ask memory ahead for the key's slot.
class StoredCardKey {
  public:
    StoredCardKey(const db::Table& t, int material, int magazyn)
        : mat_(t.fields()[static_cast<size_t>(material)]),
          mag_(t.fields()[static_cast<size_t>(magazyn)]),
          key_(static_cast<size_t>(mat_.length + mag_.length), ' ') {}
    std::string_view of(const char* image) {
        std::memcpy(key_.data(), image + mat_.offset, mat_.length);
        std::memcpy(key_.data() + mat_.length, image + mag_.offset, mag_.length);
        return key_;
    }
    char* room() { return key_.data(); }
    std::string_view key() const { return key_; }

  private:
    const db::Field &mat_, &mag_;
    std::string key_;
};

// A field of a record image, as field_text_at reads a C field and field_num_at an N or F one.
std::string_view bytes_in(const db::Table& t, const char* image, int i) {
    const db::Field& f = t.fields()[static_cast<size_t>(i)];
    return {image + f.offset, static_cast<size_t>(f.length)};
}
std::string text_in(const db::Table& t, const char* image, int i) {
    return std::string(bytes_in(t, image, i));
}
double num_in(const db::Table& t, const char* image, int i) {
    return db::decode_number(bytes_in(t, image, i));
}

// The fewest records a thread of the pass's walks takes on, and the threads a walk over n
// records is shared among: one for each that many, as many as the processors, at most four.
constexpr size_t kRecordsPerThread = size_t{1} << 15;
size_t g_records_per_thread = kRecordsPerThread;
size_t walk_threads(size_t n) {
    return platform::threads_for(n / g_records_per_thread, 4);
}

// The goods cards of the branch read into the run's cache at once, in the order they lie in
// STAN_MAG, once the run has sought a share of them one by one (a run over many customers meets
// most of the cards; a seek for each reads the file a page here and there). A card is kept as
// the walk's seek would find it: the first of its goods code and warehouse in STAN_MAG's order
// of them, which must be the area's controlling one; a code and warehouse of two cards, and a
// card that is deleted, are left to the seek.
void read_cards_ahead(db::WorkArea& sm, const KindTable& cache) {
    cache.cards_read_ahead = true;
    db::CdxOrder* o =
        db::order_for_walk(sm, 0, "_PL(PRZEDS+ZAKLAD+FILT+MATERIAL+STR(MAGAZYN,3))");
    if (!o) return;
    const std::string prefix = text::_pl(suite::przeds() + suite::zaklad() + "11");
    std::vector<uint32_t> single;
    std::string last;
    bool last_twice = false;
    o->each_key_in_range(
        prefix, prefix,
        [&](std::string_view key, uint32_t recno) {
            if (!single.empty() && key == last) {
                if (!last_twice) single.pop_back();
                last_twice = true;
                return true;
            }
            last.assign(key);
            last_twice = false;
            single.push_back(recno);
            return true;
        },
        [&] {
            single.clear();
            last.clear();
        });
    std::sort(single.begin(), single.end());
    db::KeepArea keep(&sm, db::KeepArea::kOrderRecord);
    const CardFields cf(sm);
    const db::ReadPlanScope plan(sm.table(), {cf.material, cf.nazwa_mat, cf.magazyn, cf.typ_rec});
    cache.card_facts.reserve(cache.card_facts.size() + single.size());
    // The cards' facts are filled in one after another straight away: their pages are made by
    // a few threads first.
    platform::large_block_populate(cache.card_facts.data() + cache.card_facts.size(),
                                   single.size() * sizeof(KindTable::CardFacts));
    cache.cards.reserve(cache.cards.size() + single.size());
    // The cards are read a block at a time: the planned bytes of a block's records copied out of
    // the file's view at once, when the table gives them so and the area shows each record as
    // stored unless it is deleted (no filter), its texts C fields and its numbers N or F fields;
    // else by moving to each. The map's slots of the cards a few on are asked of memory, from
    // their stored code and warehouse (a hint: see the item walk of the turnover), and the
    // records of the next block while this one is kept.
    db::Table& t = sm.table();
    const bool images =
        sm.filter_text().empty() &&
        of_types(t,
                 {{cf.material, "C"}, {cf.nazwa_mat, "C"}, {cf.magazyn, "NF"}, {cf.typ_rec, "NF"}});
    const bool hide_deleted = db::set_deleted();
    constexpr size_t kBlock = 64, kAhead = 8;
    const size_t rl = t.header().record_length;
    std::string block(images ? kBlock * rl : 0, ' ');
    StoredCardKey ahead(t, cf.material, cf.magazyn);
    std::string key;
    const auto key_of = [](std::string& key, const KindTable::CardFacts& f) {
        key.assign(f.material);
        append_warehouse(key, f.magazyn);
    };
    const auto take = [&](KindTable::CardFacts f) {
        key_of(key, f);
        KindTable::CardPlace place;
        place.at = static_cast<uint32_t>(cache.card_facts.size());
        place.typ_rec_2 = f.typ_rec == 2;
        place.same_as_key = true;  // found only by an item of this very code and warehouse
        if (cache.cards.put_new(key, place)) cache.card_facts.push_back(std::move(f));
    };
    const auto facts_in = [&](const char* image) -> KindTable::CardFacts {
        return {text_in(t, image, cf.material), text_in(t, image, cf.nazwa_mat),
                num_in(t, image, cf.magazyn), num_in(t, image, cf.typ_rec)};
    };
    // Many cards are read in threads first, a stretch of the blocks each, straight from the file
    // into facts of the thread's own: the cards of the blocks so read are taken here in their
    // order from those, the other blocks read here as every block is otherwise.
    const size_t blocks = (single.size() + kBlock - 1) / kBlock;
    struct BlockRead {
        bool have = false;
        uint32_t thread = 0, begin = 0, end = 0;  // its facts in the thread's
    };
    std::vector<BlockRead> read_apart;
    std::vector<std::vector<KindTable::CardFacts>> apart;
    if (const size_t threads = walk_threads(single.size());
        images && threads > 1 && t.stored_reads_ready()) {
        read_apart.resize(blocks);
        apart.resize(threads);
        std::atomic<bool> stop{false};
        in_threads(threads, stop, [&](size_t th) {
            std::vector<KindTable::CardFacts>& facts = apart[th];
            facts.reserve(single.size() / threads + kBlock);
            std::string room;
            const char* image_of[kBlock];
            for (size_t b = blocks * th / threads; b < blocks * (th + 1) / threads; ++b) {
                if (stop.load(std::memory_order_relaxed)) return;
                const size_t from = b * kBlock, n = std::min(kBlock, single.size() - from);
                BlockRead& r = read_apart[b];
                if (!t.read_stored_images(single.data() + from, n, room, image_of)) continue;
                r = {true, static_cast<uint32_t>(th), static_cast<uint32_t>(facts.size()), 0};
                for (size_t j = 0; j < n; ++j)
                    if (!(hide_deleted && image_of[j][0] == db::kDeletedMark))
                        facts.push_back(facts_in(image_of[j]));
                r.end = static_cast<uint32_t>(facts.size());
            }
        });
    }
    std::string ahead_key;
    for (size_t from = 0; from < single.size(); from += kBlock) {
        const size_t n = std::min(kBlock, single.size() - from);
        if (!read_apart.empty() && read_apart[from / kBlock].have) {
            const BlockRead& r = read_apart[from / kBlock];
            std::vector<KindTable::CardFacts>& facts = apart[r.thread];
            for (uint32_t i = r.begin; i < r.end; ++i) {
                if (i + kAhead < r.end) {
                    key_of(ahead_key, facts[i + kAhead]);
                    cache.cards.prefetch(ahead_key);
                }
                take(std::move(facts[i]));
            }
            continue;
        }
        const bool have = images && t.read_planned(single.data() + from, n, block.data());
        if (have)
            for (size_t j = 0; j < std::min(kAhead, n); ++j)
                cache.cards.prefetch(ahead.of(block.data() + j * rl));
        for (size_t j = 0; j < n; ++j) {
            const size_t at = from + j;
            if (at + kBlock < single.size()) t.prefetch_record(single[at + kBlock]);
            if (have) {
                const char* image = block.data() + j * rl;
                if (j + kAhead < n) cache.cards.prefetch(ahead.of(image + kAhead * rl));
                if (hide_deleted && image[0] == db::kDeletedMark) continue;
                take(facts_in(image));
                continue;
            }
            if (at + kAhead < single.size() &&
                t.peek_stored(single[at + kAhead], {cf.material, cf.magazyn}, ahead.room()))
                cache.cards.prefetch(ahead.key());
            sm.go_to(single[at]);
            if (!sm.visible()) continue;
            take(card_facts(sm, cf));
        }
    }
}

// What one item of a document adds to its customer's goods row, as ZAPISZ_OBROTY counts it.
struct ItemCount {
    // not_kept: the run keeps no card under the item's key, and the count was not to seek one.
    enum What { nothing, counted, no_card, not_kept } what = nothing;
    const KindTable::CardFacts* card = nullptr;  // the goods card of the row, in the run's cards
    KindTable::CardFacts sought;                 // the card, when the run keeps no cards
    bool same_as_key = false;  // the card's code and warehouse are the item's (pf.card_key)
    double q = 0, net = 0, vat = 0;
    const KindTable::CardFacts& facts() const { return card ? *card : sought; }
};

// A record's fields as a walk reads them: of the record an area stands on (get, field_num_at
// and text_at)...
struct AreaFields {
    db::WorkArea& p;
    Value get(int i) const { return p.get(i); }
    std::string_view text(int i, std::string& room) const { return text_at(p, i, room); }
    double num(int i) const { return db::field_num_at(p, i); }
};
// ... or of a stored record image, read as those read the record's fields (no memo field).
struct ImageFields {
    const char* image;
    const db::Table& t;
    Value get(int i) const {
        return db::decode_field(t.fields()[static_cast<size_t>(i)], bytes_in(t, image, i));
    }
    std::string_view text(int i, std::string& room) const {
        if (t.fields()[static_cast<size_t>(i)].type == 'C') return bytes_in(t, image, i);
        room = get(i).as_str();
        return room;
    }
    double num(int i) const {
        const char type = t.fields()[static_cast<size_t>(i)].type;
        return type == 'N' || type == 'F' ? num_in(t, image, i) : get(i).as_num();
    }
};
bool no_memo(const db::Table& t, const std::vector<int>& fields) {
    for (const int i : fields)
        if (db::is_memo_type(t.fields()[static_cast<size_t>(i)].type)) return false;
    return true;
}

// An item's fields as the count reads them: of the record POZYCJE stands on...
struct AreaItem : AreaFields {
    double value(const ItemValueFields& f, bool gross, bool sale, double mult, bool synt, bool kvat,
                 double* vat, double, double) const {
        return wart_obr_poz_of(p, f, gross, sale, mult, synt, kvat, vat);
    }
};
// ... or of a stored record image whose text fields the count reads are C fields and whose
// numbers are N or F fields (image_fits).
struct ImageItem : ImageFields {
    // ilosc and il_analit: the item's, as num read them.
    double value(const ItemValueFields& f, bool gross, bool sale, double mult, bool synt, bool kvat,
                 double* vat, double ilosc, double il_analit) const {
        return wart_obr_poz_image(image, t.fields(), f, ilosc, il_analit, gross, sale, mult, synt,
                                  kvat, vat);
    }
};
bool image_fits(const db::Table& t, const ItemFields& pf) {
    return of_types(t, {{pf.nr_poz, "C"},
                        {pf.material, "C"},
                        {pf.grupa, "C"},
                        {pf.odl_vat, "C"},
                        {pf.magazyn, "NF"},
                        {pf.ilosc, "NF"},
                        {pf.il_analit, "NF"},
                        {pf.old_cw, "NF"},
                        {pf.old_kw_pod, "NF"},
                        {pf.old_iloscp, "NF"}}) &&
           wart_obr_poz_image_fits(t.fields(), pf.values);
}

// The count of an item (Item: AreaItem or ImageItem): gross the header's od_brutta, deposit
// whether the header is a deposit document made from a document (odn_kauc); the item's
// own VAT-deduction mark odl_vat, blank on a sale, tells its sale flag. A card not found is told
// (no_card) before the item's rules are looked at, as the walk asks about it. slot_asked: the
// caller has asked memory for the card's slot already. may_seek false: a card the run does not
// keep is not sought (nor the cards read ahead), and the count is not_kept; such a count reads
// nothing but the run's cards, and may be made by several threads at once (each with its own
// pf).
template <class Item>
ItemCount count_item(const CustomerItemKind& k, const Item& p, db::WorkArea& sm,
                     const ItemFields& pf, bool gross, bool deposit, bool slot_asked = false,
                     bool may_seek = true) {
    ItemCount out;
    // The item's texts are read in place: nothing moves POZYCJE until the item is done.
    std::string room_nr, room_mat, room;
    const std::string_view nr_poz = p.text(pf.nr_poz, room_nr);
    const int nr_vs_0 = nr_poz.compare("    0");
    if (nr_vs_0 < 0) return out;
    // A deposit document's copy of its document's deposit packaging: that document sold it.
    if (deposit && nr_vs_0 > 0 && pf.dok_kauc >= 0 && p.get(pf.dok_kauc).as_log(false)) return out;
    const std::string_view mat = p.text(pf.material, room_mat);
    const double mag_no = p.num(pf.magazyn);
    // The card is sought once a run for each goods item and warehouse its items name.
    std::string& card_key = pf.card_key;
    card_key.assign(mat);
    append_warehouse(card_key, mag_no);
    // The card's slot is asked of memory while the item's other fields are read.
    if (g_cards && !slot_asked) g_cards->cards.prefetch(card_key);
    const bool service = p.text(pf.grupa, room) == "u";
    const bool odl_vat = p.text(pf.odl_vat, room).find_first_not_of(" \t\r\n") ==
                         std::string_view::npos;
    const double ilosc = p.num(pf.ilosc), il_analit = p.num(pf.il_analit);
    // Equal keys are an equal code at its full width and an equal warehouse (an N(3) field):
    // whether the card's code and warehouse are the item's is known once for the key.
    const KindTable::CardPlace* place = g_cards ? g_cards->cards.find(card_key) : nullptr;
    if (!place && !may_seek) {
        out.what = ItemCount::not_kept;
        return out;
    }
    if (!place && g_cards && !g_cards->cards_read_ahead &&
        g_cards->card_facts.size() > sm.table().record_count() / 256) {
        read_cards_ahead(sm, *g_cards);
        place = g_cards->cards.find(card_key);
    }
    KindTable::CardPlace sought_place;
    if (!place) {
        if (!sm.seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + card_key)))) {
            out.what = ItemCount::no_card;
            return out;
        }
        out.sought = card_facts(sm);
        sought_place.typ_rec_2 = out.sought.typ_rec == 2;
        sought_place.same_as_key = out.sought.material == mat && out.sought.magazyn == mag_no;
        if (g_cards) {
            sought_place.at = static_cast<uint32_t>(g_cards->card_facts.size());
            g_cards->card_facts.push_back(out.sought);
            g_cards->cards.put(card_key, sought_place);
        }
        place = &sought_place;
    }
    out.card = g_cards ? &g_cards->card_facts[place->at] : nullptr;
    out.same_as_key = place->same_as_key;
    const double s = k.znak;
    const bool analytic = nr_vs_0 == 0;
    double& vat = out.vat;
    if (nr_vs_0 > 0 && il_analit == 0) {
        // A sale's value correction moves no stock, so its lines have no lot share, goods and
        // services alike: each counts here by what it corrects.
        const bool sale_correction = k.czy_kor_wart && !k.czy_kor_pz;
        if (!service && !place->typ_rec_2 && !sale_correction) return out;
        // A line of a sale's correction names the corrected quantity and keeps the one before it
        // in old_iloscp: it counts what it changed (none for a correction of value).
        out.q = sale_correction ? (p.num(pf.old_iloscp) - ilosc) * s
                : k.czy_kor_wart ? 0
                                 : ilosc * s;
        out.net = p.value(pf.values, gross, odl_vat, s, true, false, &vat, ilosc, il_analit);
        // A sale's value correction keeps the corrected quantity at the price after the
        // correction, and the corrected line's net value and VAT in old_cw and old_kw_pod: the
        // customer's turnover changes by the difference, as a sale of it does.
        if (sale_correction) {
            out.net = e_round(p.num(pf.old_cw) * s - out.net, 2);
            vat = e_round(p.num(pf.old_kw_pod) * s - vat, 2);
        }
    } else if (k.czy_inw) {
        if (val(nr_poz) != 0) return out;
        out.q = il_analit * s;
        out.net = p.value(pf.values, gross, false, s, false, false, &vat, ilosc, il_analit);
    } else if (!k.czy_kor_pz) {
        out.q = (service ? ilosc : il_analit) * ((k.czy_pw || k.czy_to_wew) && analytic ? -s : s);
        const bool sale = odl_vat && !k.czy_to_wew;
        out.net = p.value(pf.values, gross, sale, k.czy_pw && analytic ? -s : s, false,
                          sale && !analytic, &vat, ilosc, il_analit);
    }
    out.what = ItemCount::counted;
    return out;
}

// What the item walk reads of the item's header: its od_brutta.
bool gross_prices(db::WorkArea& h) {
    return !h.eof() && db::field_value(&h, "od_brutta").as_log(false);
}

// Whether the header is a deposit document made from a document, or a document that has one:
// the header names its deposit link.
bool deposit_link(db::WorkArea& h) {
    return !h.eof() && db::has_field(h, "odn_kauc") &&
           !alltrim(db::field_text(h, "odn_kauc")).empty();
}

// ZAPISZ_OBROTY of the item POZYCJE stands on (its header current in h), the fields given.
bool item_into_sums(const CustomerItemKind& k, db::WorkArea& p, db::WorkArea& h, db::WorkArea& sm,
                    const ItemFields& pf) {
    if (p.eof()) return true;
    const ItemCount c = count_item(k, AreaItem{{p}}, sm, pf, gross_prices(h), deposit_link(h));
    if (c.what == ItemCount::no_card) {
        const std::string& key = pf.card_key;  // the goods code, then str( magazyn, 3 )
        return tk::decyzja(false, Value("Kontynuowac` dzial`anie generatora?"), 0, 0,
                           Value("Brak towaru: " + text::_p(key.substr(0, key.size() - 3)) +
                                 " m mag. nr " + alltrim(key.substr(key.size() - 3))));
    }
    if (c.what == ItemCount::nothing) return true;
    // The goods row's key is the card's code and warehouse: the item's when they are the same.
    return into_goods_row(c.facts(), c.q, c.net, c.net + c.vat,
                          c.same_as_key ? &pf.card_key : nullptr);
}

}  // namespace

bool zapisz_obroty(const CustomerItemKind& k) {
    db::WorkArea* p = area("pozycje");
    db::WorkArea* h = area("naglowek");
    db::WorkArea* sm = area("stan_mag");
    if (!p || !h || !sm) return false;
    return item_into_sums(k, *p, *h, *sm, ItemFields(*p));
}

namespace {

// How the items of a document of the kind count.
CustomerItemKind item_kind(const KindTable& kinds, int at) {
    CustomerItemKind k;
    const double sign = at < 0 ? 0 : kinds.te_znaki[static_cast<size_t>(at)];
    const int type = at < 0 ? 0 : kinds.typy_doki[static_cast<size_t>(at)];
    k.znak = sign == 0 ? 1 : sign;
    k.czy_to_wew = type == 1;
    k.czy_kor_pz = type == 7;
    k.czy_inw = type == 8;
    k.czy_pw = k.czy_to_wew && sign > 0;
    k.czy_kor_wart = at >= 0 && sign == 0;
    return k;
}

}  // namespace

// What the walk of a customer's documents reads of the run. (Outside the unnamed namespace:
// the pass a report keeps, CustomerTurnoverPass, holds it.)
struct WalkParameters {
    Date od, to;
    std::string doki, groups, przeds, zaklad;
    static WalkParameters of_run() {
        return {memvar::value("data_pocz").date(), memvar::value("data_konc").date(),
                memvar::text("r_doki"),           memvar::text("r_gr_tow"),
                suite::przeds(),                  suite::zaklad()};
    }
    bool operator==(const WalkParameters&) const = default;
};

namespace {

// Whether the item passes the run's choice of goods groups (none chosen: no goods item is a
// member of none).
bool in_chosen_groups(db::WorkArea& p, const ItemFields& pf, const std::string& groups) {
    return groups == "-1" ||
           (!alltrim(groups).empty() && goods::czy_w_gr(db::field_text_at(p, pf.material), groups));
}

// Whether the walk passes over a header: a document not current, of a kind the run does not
// count, or without effect on stock (czy_nic), save a sale's value correction, which moves no
// goods but changes what the customer bought.
bool header_passed_over(const KindTable& kinds, bool czy_nic, bool aktualny,
                        const std::string& kind, const std::string& doki) {
    if (!aktualny || (!doki.empty() && !contains(kind, doki))) return true;
    if (!czy_nic) return false;
    const int at = kinds.find(kind);
    return at < 0 || static_cast<size_t>(at) >= kinds.kor_sp.size() ||
           kinds.kor_sp[static_cast<size_t>(at)] == 0;
}

// The documents of the current customer in the period into the sums of its goods rows.
bool documents_of_customer(const KindTable& kinds, db::WorkArea* h, db::WorkArea* p) {
    db::WorkArea* sm = area("stan_mag");
    if (!sm) return false;
    const std::string customer = txt("kontrahe", "kontrahent");
    const WalkParameters w = WalkParameters::of_run();
    const Date od = w.od, to = w.to;
    const std::string &doki = w.doki, &przeds = w.przeds, &zaklad = w.zaklad;
    const HeaderFields hf(*h);
    const ItemFields pf(*p);
    std::string room;
    for (; !h->eof(); h->skip(1)) {
        const Value dv = h->get(hf.data_dok);
        const Date d = dv.is_date() ? dv.date() : Date{};
        if (text_at(*h, hf.przeds, room) != przeds || text_at(*h, hf.zaklad, room) != zaklad ||
            text_at(*h, hf.kontrahent, room) != customer || db::field_num_at(*h, hf.status) != 0 ||
            d < od || d > to)
            break;
        const std::string kind = db::field_text_at(*h, hf.dokument);
        if (header_passed_over(kinds, h->get(hf.czy_nic).as_log(), h->get(hf.aktualny).as_log(),
                               kind, doki))
            continue;
        const std::string ref = przeds + zaklad + db::field_text_at(*h, hf.odnosnik);
        if (!p->seek(Value(ref), true) || p->eof() || !pf.of_reference(*p, ref)) continue;
        const CustomerItemKind k = item_kind(kinds, kinds.find(kind));
        for (; !p->eof() && pf.of_reference(*p, ref); p->skip(1)) {
            if (!in_chosen_groups(*p, pf, w.groups)) continue;
            if (!item_into_sums(k, *p, *h, *sm, pf)) return false;
        }
    }
    return true;
}

}  // namespace

// The turnover of every customer of the branch over the run's period, read at once in the order
// the records lie in NAGLOWEK and POZYCJE, for a run over many customers: each customer's walk
// seeks its documents and each document's items, which lie anywhere in the files, so a run over
// every customer reads the files a page here and there, many times over. The pass finds from
// the indexes alone which headers each customer's walk meets and which items each header has,
// reads those records in rising order, and sums the goods rows as the walks would. The files
// are as they stood when the pass was read (a report).
struct CustomerTurnoverPass {
    WalkParameters parameters;  // a customer walked with others walks itself
    bool usable = false;
    const db::CdxOrder* headers = nullptr;  // the orders whose entries stood for the walks
    const db::CdxOrder* items = nullptr;
    struct Customer {
        uint32_t first = 0;  // the record the customer's walk starts on (0: none)
        bool live = false;   // its walk asks the operator (or sums what the pass cannot): it walks
        uint32_t begin = 0, end = 0;  // its rows
    };
    std::unordered_map<std::string, uint32_t> at;  // customers by code
    std::vector<Customer> customers;
    // A goods row: its customer, goods card (in the run's cards), the place of its first item
    // in the walk (the header's place in NAGLOWEK's order, then the item's in POZYCJE's) and
    // its sums, exact: the quantity in units of 0.00001, the values in grosz.
    struct Row {
        uint32_t customer = 0, card = 0;
        uint64_t rank = 0;
        int64_t q = 0, net = 0, gross = 0;
    };
    std::vector<Row, LargeTableAllocator<Row>> rows;
};

namespace {

constexpr const char* kCustomerOrderKey =
    "PRZEDS+ZAKLAD+KONTRAHENT+IIF(STATUS>=5,'N',IIF(STATUS>=1,'Z','A'))+DTOS(DATA_DOK)";
constexpr const char* kReferenceOrderKey = "PRZEDS+ZAKLAD+ODNOSNIK+NR_POZ";
constexpr uint32_t kNone = UINT32_MAX;

// The amount as a whole number of units of 1/scale; false when it is none (the walk's sum of
// such amounts could differ from the exact one: that customer walks itself).
bool in_units(double x, double scale, int64_t& out) {
    const double u = x * scale;
    const double r = std::nearbyint(u);
    if (!(std::fabs(r) < 9e15) || std::fabs(u - r) > std::max(1e-6, std::fabs(u) * 4e-15))
        return false;
    out = static_cast<int64_t>(r);
    return true;
}

size_t width(const db::WorkArea& a, const char* field) {
    return static_cast<size_t>(std::max(0, db::field_width(a, field)));
}

// The headers of the branch that the customers' walks meet, in NAGLOWEK's order of customer,
// mark and date: each customer's documents of mark "A" from the period's first day to its last.
struct HeaderEntry {
    uint32_t recno, customer;
};
// What the walk does with a header it meets: passes over it (not visible), stops, passes over
// its document, or counts its items.
enum class HeaderStep : uint8_t { hidden, stop, pass_over, count };
struct HeaderRead {
    char ref[8] = {};
    int16_t kind = -1;
    HeaderStep step = HeaderStep::hidden;
    bool gross = false;
    bool deposit = false;  // as deposit_link reads it
};
// A header whose items are counted.
struct HeaderUse {
    uint32_t customer, place;  // place: the entry's place in NAGLOWEK's order
    int16_t kind;
    bool gross;
    bool deposit;
};
// A counted header's reference as a number that orders as its bytes do (a reference of at most
// eight bytes, all of one width), and the header's use.
struct RefUse {
    uint64_t ref;
    uint32_t use;
};
uint64_t ref_number(std::string_view ref) {
    uint64_t n = 0;
    for (size_t i = 0; i < 8; ++i)
        n = n << 8 | (i < ref.size() ? static_cast<unsigned char>(ref[i]) : 0u);
    return n;
}

void read_turnover_pass(CustomerTurnoverPass& pass, const KindTable& kinds, db::WorkArea& h,
                        db::WorkArea& p, db::WorkArea& sm) {
    const WalkParameters& w = pass.parameters;
    db::CdxOrder* ho = db::order_for_walk(h, 0, kCustomerOrderKey);
    db::CdxOrder* po = db::order_for_walk(p, 0, kReferenceOrderKey);
    if (!ho || !po) return;
    const std::string branch = w.przeds + w.zaklad;
    const size_t wb = branch.size(), wk = width(h, "kontrahent"), wo = width(h, "odnosnik");
    if (width(h, "przeds") + width(h, "zaklad") != wb ||
        width(p, "przeds") + width(p, "zaklad") != wb || width(p, "odnosnik") != wo || wo == 0 ||
        wo > sizeof(HeaderRead::ref) || ho->tag().key_len() != wb + wk + 9 ||
        po->tag().key_len() != wb + wo + width(p, "nr_poz"))
        return;
    pass.headers = ho;
    pass.items = po;
    // The entries the walks meet, from NAGLOWEK's index.
    std::vector<HeaderEntry> entries;
    const std::string first_day = dtos(w.od), last_day = dtos(w.to);
    std::string last_code;
    const auto customer_of = [&](std::string_view code) {
        if (pass.customers.empty() || code != last_code) {
            last_code.assign(code);
            if (pass.at.try_emplace(last_code, static_cast<uint32_t>(pass.customers.size())).second)
                pass.customers.emplace_back();
        }
        return pass.at.find(last_code)->second;
    };
    ho->each_key_in_range(
        branch, branch,
        [&](std::string_view key, uint32_t recno) {
            if (key.size() != wb + wk + 9 || key[wb + wk] != 'A') return true;
            const std::string_view day = key.substr(wb + wk + 1, 8);
            if (day < first_day || day > last_day) return true;
            entries.push_back({recno, customer_of(key.substr(wb, wk))});
            return true;
        },
        [&] {
            entries.clear();
            pass.at.clear();
            pass.customers.clear();
            last_code.clear();
        });
    // Their records, in the order of the file.
    std::vector<HeaderRead> reads(entries.size());
    {
        // Each entry's record number and place, as one number in the order of the records.
        std::vector<uint64_t> by_file(entries.size());
        for (uint32_t i = 0; i < by_file.size(); ++i)
            by_file[i] = uint64_t{entries[i].recno} << 32 | i;
        std::sort(by_file.begin(), by_file.end());
        db::KeepArea keep(&h, db::KeepArea::kOrderRecord);
        const HeaderFields hf(h);
        const int od_brutta = db::field_at(h, "od_brutta");
        const int odn_kauc = h.field_index("odn_kauc");  // -1 in a table without the field
        std::vector<int> planned = {hf.data_dok, hf.status,   hf.dokument, hf.czy_nic,
                                    hf.aktualny, hf.odnosnik, od_brutta};
        if (odn_kauc >= 0) planned.push_back(odn_kauc);
        const db::ReadPlanScope plan(h.table(), planned);
        // What the walk reads of a header (f: its AreaFields or ImageFields; room and kind_room
        // the reader's own).
        const auto read_header = [&](const auto& f, HeaderRead& r, std::string& room,
                                     std::string& kind_room) {
            const Value dv = f.get(hf.data_dok);
            const Date d = dv.is_date() ? dv.date() : Date{};
            if (f.num(hf.status) != 0 || d < w.od || d > w.to) {
                r.step = HeaderStep::stop;
                return;
            }
            const std::string kind(f.text(hf.dokument, kind_room));
            r.step = HeaderStep::pass_over;
            if (header_passed_over(kinds, f.get(hf.czy_nic).as_log(), f.get(hf.aktualny).as_log(),
                                   kind, w.doki))
                return;
            const std::string_view ref = f.text(hf.odnosnik, room);
            if (ref.size() != wo) return;
            std::memcpy(r.ref, ref.data(), wo);
            r.step = HeaderStep::count;
            r.kind = static_cast<int16_t>(kinds.find(kind));
            r.gross = f.get(od_brutta).as_log(false);     // as gross_prices reads it
            if (odn_kauc >= 0) {
                std::string kauc_room;
                const std::string_view kauc = f.text(odn_kauc, kauc_room);
                r.deposit = kauc.find_first_not_of(' ') != std::string_view::npos;
            }
        };
        // The headers are read a block at a time, as the items are (see below), and in
        // threads as they are when there are many: each reads into the reads of its own
        // headers, and leaves a block it cannot read so to the walk here after them.
        db::Table& ht = h.table();
        const bool images = h.filter_text().empty() && no_memo(ht, planned);
        const bool hide_deleted = db::set_deleted();
        constexpr size_t kBlock = 64;
        const size_t rl = ht.header().record_length;
        const auto recno_at = [&](size_t at) { return static_cast<uint32_t>(by_file[at] >> 32); };
        const auto read_of = [&](size_t at) -> HeaderRead& {
            return reads[static_cast<uint32_t>(by_file[at])];
        };
        // The blocks left, each as its first place and its length.
        std::vector<std::pair<size_t, size_t>> blocks_left;
        const size_t threads = walk_threads(by_file.size());
        if (images && threads > 1 && ht.stored_reads_ready()) {
            std::vector<std::vector<std::pair<size_t, size_t>>> left(threads);
            std::atomic<bool> stop{false};
            in_threads(threads, stop, [&](size_t t) {
                std::string room, kind_room, block;
                const char* image_of[kBlock];
                uint32_t recno_of[kBlock];
                const size_t from = by_file.size() * t / threads,
                             to = by_file.size() * (t + 1) / threads;
                for (size_t at = from; at < to && !stop.load(std::memory_order_relaxed);
                     at += kBlock) {
                    const size_t n = std::min(kBlock, to - at);
                    for (size_t j = 0; j < n; ++j) recno_of[j] = recno_at(at + j);
                    if (!ht.read_stored_images(recno_of, n, block, image_of)) {
                        left[t].emplace_back(at, n);
                        continue;
                    }
                    for (size_t j = 0; j < n; ++j)
                        if (!(hide_deleted && image_of[j][0] == db::kDeletedMark))
                            read_header(ImageFields{image_of[j], ht}, read_of(at + j), room,
                                        kind_room);
                }
            });
            for (const auto& l : left) blocks_left.insert(blocks_left.end(), l.begin(), l.end());
        } else {
            for (size_t at = 0; at < by_file.size(); at += kBlock)
                blocks_left.emplace_back(at, std::min(kBlock, by_file.size() - at));
        }
        std::string room, kind_room;
        std::string block(images ? kBlock * rl : 0, ' ');
        uint32_t recnos[kBlock];
        for (const auto& [from, n] : blocks_left) {
            for (size_t j = 0; j < n; ++j) recnos[j] = recno_at(from + j);
            const bool have = images && ht.read_planned(recnos, n, block.data());
            for (size_t j = 0; j < n; ++j) {
                if (from + j + kBlock < by_file.size())
                    ht.prefetch_record(recno_at(from + j + kBlock));
                HeaderRead& r = read_of(from + j);
                if (have) {
                    const char* image = block.data() + j * rl;
                    if (!(hide_deleted && image[0] == db::kDeletedMark))
                        read_header(ImageFields{image, ht}, r, room, kind_room);
                    continue;
                }
                h.go_to(recnos[j]);
                if (h.visible()) read_header(AreaFields{h}, r, room, kind_room);
            }
        }
    }
    // Each customer's walk over its entries: the headers whose items it counts, by reference.
    std::vector<HeaderUse> uses;
    std::vector<RefUse> by_ref;
    {
        uint32_t walking = kNone;
        bool stopped = false;
        for (uint32_t i = 0; i < entries.size(); ++i) {
            const HeaderEntry& e = entries[i];
            const HeaderRead& r = reads[i];
            if (e.customer != walking) {
                walking = e.customer;
                stopped = false;
            }
            if (stopped || r.step == HeaderStep::hidden) continue;
            CustomerTurnoverPass::Customer& c = pass.customers[e.customer];
            if (c.first == 0) c.first = e.recno;
            if (r.step == HeaderStep::stop) stopped = true;
            if (r.step != HeaderStep::count) continue;
            by_ref.push_back({ref_number(std::string_view(r.ref, wo)),
                              static_cast<uint32_t>(uses.size())});
            uses.push_back({e.customer, i, r.kind, r.gross, r.deposit});
        }
    }
    // By reference, as POZYCJE's order gives them (the uses of one reference the last first).
    std::sort(by_ref.begin(), by_ref.end(), [](const RefUse& a, const RefUse& b) {
        return a.ref != b.ref ? a.ref < b.ref : a.use > b.use;
    });
    std::vector<HeaderRead>().swap(reads);
    std::vector<HeaderEntry>().swap(entries);
    // The items of those headers, from POZYCJE's index: their place in its order.
    struct ItemEntry {
        uint32_t recno, use, place;
    };
    std::vector<ItemEntry, LargeTableAllocator<ItemEntry>> items;
    // Room for as many items as the counted headers hold if they hold as many as a header holds
    // on the average, and a tenth more: the vector is not grown (and copied) step by step. As
    // many as the average gives are met at once: their pages are made by a few threads first.
    if (const uint32_t headers = h.table().record_count(); headers > 0) {
        const double expected =
            static_cast<double>(by_ref.size()) * p.table().record_count() / headers;
        items.reserve(static_cast<size_t>(expected * 1.1));
        platform::large_block_populate(items.data(),
                                       static_cast<size_t>(expected) * sizeof(ItemEntry));
    }
    // The order's references rise: the counted headers' are met by going along with them, the
    // uses of the reference in hand from `from` to `to` in by_ref. A reference lower than the
    // one before (an order not as its tree should be) leaves every customer to its own walk.
    uint32_t place = 0;
    size_t from = 0, to = 0;
    uint64_t last_ref = 0;
    bool have_ref = false, falling = false;
    po->each_key_in_range(
        branch, branch,
        [&](std::string_view key, uint32_t recno) {
            ++place;
            if (key.size() < wb + wo) return true;
            const uint64_t ref = ref_number(key.substr(wb, wo));
            if (!have_ref || ref != last_ref) {
                if (have_ref && ref < last_ref) {
                    falling = true;
                    return false;
                }
                have_ref = true;
                last_ref = ref;
                from = to;
                while (from < by_ref.size() && by_ref[from].ref < ref) ++from;
                to = from;
                while (to < by_ref.size() && by_ref[to].ref == ref) ++to;
            }
            for (size_t x = from; x < to; ++x) items.push_back({recno, by_ref[x].use, place});
            return true;
        },
        [&] {
            items.clear();
            place = 0;
            from = to = 0;
            have_ref = falling = false;
        });
    std::vector<RefUse>().swap(by_ref);
    if (falling) return;
    // Items are mostly stored in the order of their documents' references: then they are in
    // the order of the file already.
    const auto by_recno = [](const ItemEntry& a, const ItemEntry& b) { return a.recno < b.recno; };
    if (!std::is_sorted(items.begin(), items.end(), by_recno))
        std::sort(items.begin(), items.end(), by_recno);
    // Their records, in the order of the file, into the goods rows.
    if (!kinds.cards_read_ahead) read_cards_ahead(sm, kinds);
    {
        db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
        const ItemFields pf(p);
        std::vector<int> planned = {pf.nr_poz,  pf.material, pf.magazyn, pf.grupa,     pf.ilosc,
                                    pf.il_analit, pf.odl_vat,  pf.old_cw,  pf.old_kw_pod,
                                    pf.old_iloscp};
        if (pf.dok_kauc >= 0) planned.push_back(pf.dok_kauc);
        planned.insert(planned.end(), std::begin(pf.values.at), std::end(pf.values.at));
        const db::ReadPlanScope plan(p.table(), planned);
        RowsByOwner rows_of(pass.customers.size());  // by customer and goods row
        // Room for a row for every item, the most there can be: the rows are not grown (and
        // copied) step by step, and the room they do not fill is never touched, so it takes no
        // memory (a large block's pages are the system's until written).
        pass.rows.reserve(items.size());
        std::vector<uint32_t> row_of_card;  // a card's goods row, by its place
        ShortKeyMap<uint32_t> row_keys;  // a goods row's number by its code and warehouse
        std::string row_key;
        // The sums of an item (or of items of one card and customer) into the customer's goods
        // row: cards of one code and warehouse make one row, whichever item key found them.
        const auto into_row = [&](uint32_t customer, uint32_t card, uint64_t rank, int64_t q,
                                  int64_t net, int64_t gross) {
            if (row_of_card.size() <= card) row_of_card.resize(kinds.card_facts.size(), kNone);
            uint32_t& id = row_of_card[card];
            if (id == kNone) {
                const KindTable::CardFacts& facts = kinds.card_facts[card];
                row_key.assign(facts.material);
                append_warehouse(row_key, facts.magazyn);
                if (const uint32_t* known = row_keys.find(row_key)) {
                    id = *known;
                } else {
                    id = static_cast<uint32_t>(row_keys.size());
                    row_keys.put_new(row_key, id);
                }
            }
            bool added = false;
            const uint32_t at =
                rows_of.find_or_keep(customer, id, static_cast<uint32_t>(pass.rows.size()), added);
            if (added) pass.rows.push_back({customer, card, rank, 0, 0, 0});
            CustomerTurnoverPass::Row& r = pass.rows[at];
            if (rank < r.rank) {
                r.rank = rank;
                r.card = card;
            }
            r.q += q;
            r.net += net;
            r.gross += gross;
        };
        // What an item's count adds to its row: false when its customer walks itself (a card
        // not found, an amount the exact sums cannot hold).
        const auto in_sums = [](const ItemCount& n, int64_t& q, int64_t& net, int64_t& gross) {
            return n.what != ItemCount::no_card && in_units(n.q, 1e5, q) &&
                   in_units(n.net, 100, net) && in_units(n.net + n.vat, 100, gross);
        };
        // The items are read a block at a time: the planned bytes of a block's records copied
        // out of the file's view at once, when the table gives them so and the area shows each
        // record as stored unless it is deleted (no filter, no choice of goods groups); else by
        // moving to each. The goods card slots of the items a few on are asked of memory, from
        // their stored code and warehouse (an N(3) warehouse of a whole number is stored as
        // str( magazyn, 3 ) gives it), and the records of the next block while this one is
        // counted: the card look-up of each item then finds its slot in the processor's cache.
        constexpr size_t kBlock = 64, kCardAhead = 8, kUseAhead = 16;
        db::Table& pt = p.table();
        const size_t rl = pt.header().record_length;
        const bool images = image_fits(pt, pf) && p.filter_text().empty() && w.groups == "-1";
        const bool hide_deleted = db::set_deleted();
        // A large walk of images is shared out among threads, each taking shares of the items
        // (in the order of the file) in turn, their records read straight from the file; the
        // items they leave (a card the run does not keep yet, records not read so) are walked
        // here after them, as every item is otherwise.
        std::vector<ItemEntry> left;
        const ItemEntry* walked = items.data();
        size_t to_walk = items.size();
        if (images && walk_threads(items.size()) > 1 && pt.stored_reads_ready()) {
            // Each thread's counts: this thread's into the rows themselves, the others' into rows
            // of their own by customer and card, added to the rows after the walk in the order
            // of the threads. The sums are whole numbers and a row keeps the card of its first
            // item by rank, so the rows are the same as the walk of one thread makes.
            struct Walker {
                std::vector<CustomerTurnoverPass::Row,
                            LargeTableAllocator<CustomerTurnoverPass::Row>>
                    rows;
                std::vector<ItemEntry> left;
                std::vector<uint8_t> live;  // by customer: the customer walks itself
            };
            std::vector<Walker> walkers(walk_threads(items.size()));
            for (Walker& s : walkers) s.live.assign(pass.customers.size(), 0);
            std::atomic<bool> stop{false};
            // The next share of the items a thread takes on (in turn, as each is done with its
            // last: threads that go slower take fewer).
            constexpr size_t kShare = 64 * kBlock;
            std::atomic<size_t> next{0};
            // A thread's walk, its rows given to add: nothing but the items' records, read
            // straight from the file, and the run's cards are read, nothing is changed but the
            // thread's own.
            const auto walk_shares = [&](Walker& s, const auto& add) {
                const ItemFields own(pf);  // its own room for the item's card key
                std::string room;
                const char* image_of[kBlock];
                uint32_t recno_of[kBlock];
                StoredCardKey ahead(pt, pf.material, pf.magazyn);
                for (size_t from = 0, to = 0;; from += kBlock) {
                    if (from >= to) {
                        from = next.fetch_add(kShare, std::memory_order_relaxed);
                        if (from >= items.size()) return;
                        to = std::min(items.size(), from + kShare);
                    }
                    if (stop.load(std::memory_order_relaxed)) return;
                    const size_t n_block = std::min(kBlock, to - from);
                    for (size_t j = 0; j < n_block; ++j) recno_of[j] = items[from + j].recno;
                    if (!pt.read_stored_images(recno_of, n_block, room, image_of)) {
                        s.left.insert(s.left.end(), items.begin() + static_cast<ptrdiff_t>(from),
                                      items.begin() + static_cast<ptrdiff_t>(from + n_block));
                        continue;
                    }
                    for (size_t j = 0; j < std::min(kCardAhead, n_block); ++j)
                        kinds.cards.prefetch(ahead.of(image_of[j]));
                    for (size_t j = 0; j < n_block; ++j) {
                        const size_t i = from + j;
                        if (i + kUseAhead < to) __builtin_prefetch(&uses[items[i + kUseAhead].use]);
                        if (j + kCardAhead < n_block)
                            kinds.cards.prefetch(ahead.of(image_of[j + kCardAhead]));
                        const ItemEntry& e = items[i];
                        const HeaderUse& u = uses[e.use];
                        if (s.live[u.customer]) continue;
                        const char* image = image_of[j];
                        if (hide_deleted && image[0] == db::kDeletedMark) continue;
                        const ItemCount n =
                            count_item(item_kind(kinds, u.kind), ImageItem{{image, pt}}, sm, own,
                                       u.gross, u.deposit, true, false);
                        if (n.what == ItemCount::not_kept) {
                            s.left.push_back(e);
                            continue;
                        }
                        int64_t q = 0, net = 0, gross = 0;
                        if (n.what == ItemCount::nothing) continue;
                        if (!in_sums(n, q, net, gross)) {
                            s.live[u.customer] = 1;
                            continue;
                        }
                        add(u.customer, static_cast<uint32_t>(n.card - kinds.card_facts.data()),
                            uint64_t{u.place} << 32 | e.place, q, net, gross);
                    }
                }
            };
            in_threads(walkers.size(), stop, [&](size_t t) {
                Walker& s = walkers[t];
                if (t == 0) {
                    walk_shares(s, into_row);
                    return;
                }
                // Another thread, into its own rows.
                RowsByOwner by_card(pass.customers.size());
                s.rows.reserve(items.size());  // room only: a page is the system's until written
                walk_shares(s, [&](uint32_t customer, uint32_t card, uint64_t rank, int64_t q,
                                   int64_t net, int64_t gross) {
                    bool added = false;
                    const uint32_t at = by_card.find_or_keep(
                        customer, card, static_cast<uint32_t>(s.rows.size()), added);
                    if (added) s.rows.push_back({customer, card, rank, 0, 0, 0});
                    CustomerTurnoverPass::Row& r = s.rows[at];
                    r.rank = std::min(r.rank, rank);
                    r.q += q;
                    r.net += net;
                    r.gross += gross;
                });
            });
            for (const Walker& s : walkers)
                for (uint32_t c = 0; c < s.live.size(); ++c)
                    if (s.live[c]) pass.customers[c].live = true;
            for (size_t t = 1; t < walkers.size(); ++t)
                for (const CustomerTurnoverPass::Row& r : walkers[t].rows)
                    if (!pass.customers[r.customer].live)
                        into_row(r.customer, r.card, r.rank, r.q, r.net, r.gross);
            for (const Walker& s : walkers) left.insert(left.end(), s.left.begin(), s.left.end());
            std::sort(left.begin(), left.end(), by_recno);
            walked = left.data();
            to_walk = left.size();
        }
        std::string block(images ? kBlock * rl : 0, ' ');
        uint32_t recnos[kBlock];
        StoredCardKey ahead(pt, pf.material, pf.magazyn);
        for (size_t from = 0; from < to_walk; from += kBlock) {
            const size_t n_block = std::min(kBlock, to_walk - from);
            for (size_t j = 0; j < n_block; ++j) recnos[j] = walked[from + j].recno;
            const bool have = images && pt.read_planned(recnos, n_block, block.data());
            if (have)
                for (size_t j = 0; j < std::min(kCardAhead, n_block); ++j)
                    kinds.cards.prefetch(ahead.of(block.data() + j * rl));
            for (size_t j = 0; j < n_block; ++j) {
                const size_t i = from + j;
                if (i + kBlock < to_walk) pt.prefetch_record(walked[i + kBlock].recno);
                // The header uses and the customers of the items a few on: they lie in the
                // order of the headers, not of the file.
                if (i + kUseAhead < to_walk) __builtin_prefetch(&uses[walked[i + kUseAhead].use]);
                if (i + kCardAhead < to_walk) {
                    const uint32_t ahead = uses[walked[i + kCardAhead].use].customer;
                    __builtin_prefetch(&pass.customers[ahead]);
                    rows_of.prefetch(ahead);
                }
                if (have && j + kCardAhead < n_block) {
                    kinds.cards.prefetch(ahead.of(block.data() + (j + kCardAhead) * rl));
                } else if (!have && i + kCardAhead < to_walk) {
                    if (pt.peek_stored(walked[i + kCardAhead].recno, {pf.material, pf.magazyn},
                                       ahead.room()))
                        kinds.cards.prefetch(ahead.key());
                }
                const ItemEntry& e = walked[i];
                const HeaderUse& u = uses[e.use];
                CustomerTurnoverPass::Customer& c = pass.customers[u.customer];
                if (c.live) continue;
                ItemCount n;
                if (have) {
                    const char* image = block.data() + j * rl;
                    if (hide_deleted && image[0] == db::kDeletedMark) continue;
                    n = count_item(item_kind(kinds, u.kind), ImageItem{{image, pt}}, sm, pf,
                                   u.gross, u.deposit, true);
                } else {
                    p.go_to(e.recno);
                    if (!p.visible() || !in_chosen_groups(p, pf, w.groups)) continue;
                    n = count_item(item_kind(kinds, u.kind), AreaItem{{p}}, sm, pf, u.gross,
                                   u.deposit, true);
                }
                int64_t q = 0, net = 0, gross = 0;
                if (n.what == ItemCount::nothing) continue;
                if (!in_sums(n, q, net, gross)) {
                    c.live = true;
                    continue;
                }
                into_row(u.customer, static_cast<uint32_t>(n.card - kinds.card_facts.data()),
                         uint64_t{u.place} << 32 | e.place, q, net, gross);
            }
        }
    }
    std::sort(pass.rows.begin(), pass.rows.end(),
              [](const CustomerTurnoverPass::Row& a, const CustomerTurnoverPass::Row& b) {
                  return a.customer != b.customer ? a.customer < b.customer : a.rank < b.rank;
              });
    for (uint32_t i = 0; i < pass.rows.size(); ++i) {
        CustomerTurnoverPass::Customer& c = pass.customers[pass.rows[i].customer];
        if (c.end == 0) c.begin = i;
        c.end = i + 1;
    }
    pass.usable = true;
}

// The customers of the run's pass by their codes, in a flat map (a look-up reads about one
// cache line where the pass's node map reads a bucket and a node apart, once for each customer
// of the run); made with the pass, and used for none other (of: the pass it was made for).
struct PassIndex {
    std::weak_ptr<const CustomerTurnoverPass> of;
    ShortKeyMap<uint32_t> at;
};
PassIndex g_pass_index;

// The customer's place in the pass's customers; nullptr when the pass does not hold it.
const uint32_t* customer_in_pass(const std::shared_ptr<CustomerTurnoverPass>& pass,
                                 const std::string& code) {
    const PassIndex& x = g_pass_index;
    // The same pass still held: a weak pointer keeps its owner's place taken, so that another
    // pass cannot be mistaken for it.
    if (!x.of.expired() && !x.of.owner_before(pass) && !pass.owner_before(x.of))
        return x.at.find(code);
    const auto it = pass->at.find(code);
    return it == pass->at.end() ? nullptr : &it->second;
}

// The customer's goods rows from the run's pass: when the run has one (read at the first
// customer of a run that treats at least an eighth of KONTRAHE's records), read for these
// parameters over the same orders, and the customer's walk would start on the record h stands
// on; nullptr when the customer walks itself.
const CustomerTurnoverPass::Customer* from_pass(const KindTable& kinds, db::WorkArea& h,
                                                db::WorkArea& p) {
    db::WorkArea* k = area("kontrahe");
    db::WorkArea* sm = area("stan_mag");
    if (!k || !sm || h.eof()) return nullptr;
    if (!kinds.customer_pass) {
        if (kinds.customers_chosen < 2 || kinds.customers_chosen * 8 < k->table().record_count())
            return nullptr;
        kinds.customer_pass = std::make_shared<CustomerTurnoverPass>();
        kinds.customer_pass->parameters = WalkParameters::of_run();
        read_turnover_pass(*kinds.customer_pass, kinds, h, p, *sm);
        g_pass_index = {};
        g_pass_index.at.reserve(kinds.customer_pass->at.size());
        for (const auto& [code, at] : kinds.customer_pass->at) g_pass_index.at.put(code, at);
        g_pass_index.of = kinds.customer_pass;
    }
    const CustomerTurnoverPass& pass = *kinds.customer_pass;
    if (!pass.usable || !(pass.parameters == WalkParameters::of_run()) ||
        db::order_for_walk(h, 0, kCustomerOrderKey) != pass.headers ||
        db::order_for_walk(p, 0, kReferenceOrderKey) != pass.items)
        return nullptr;
    const uint32_t* at = customer_in_pass(kinds.customer_pass, txt(*k, "kontrahent"));
    if (!at) return nullptr;
    const CustomerTurnoverPass::Customer& c = pass.customers[*at];
    return !c.live && c.first != 0 && c.first == h.recno() ? &c : nullptr;
}

}  // namespace

void set_records_per_walk_thread(size_t records) {
    g_records_per_thread = records == 0 ? kRecordsPerThread : records;
}

void KindTable::forget_run() const {
    cards.clear();
    decltype(card_facts)().swap(card_facts);
    cards_read_ahead = false;
    customer_pass.reset();
    g_pass_index = {};
    customers_read_at_once = 0;
}

bool customer_kind_table(KindTable& kinds) { return build_kind_table(kinds, false, true, true); }

bool zapis_obrotow(const KindTable& kinds) {
    db::WorkArea* h = area("naglowek");
    db::WorkArea* p = area("pozycje");
    if (!h || !p) return false;
    GoodsRowSums sums;
    g_sums = &sums;
    g_cards = &kinds;
    reports::Finally off{[] {
        g_sums = nullptr;
        g_cards = nullptr;
    }};
    bool ok = true;
    if (const CustomerTurnoverPass::Customer* c = from_pass(kinds, *h, *p)) {
        const CustomerTurnoverPass& pass = *kinds.customer_pass;
        const auto& rows = pass.rows;
        const auto& facts = kinds.card_facts;
        ok = write_rows(
            c->end - c->begin,
            [&](size_t i) {
                const CustomerTurnoverPass::Row& r = rows[c->begin + i];
                const KindTable::CardFacts& card = facts[r.card];
                return RowToWrite{card.material,
                                  card.nazwa_mat,
                                  card.magazyn,
                                  static_cast<double>(r.q) / 1e5,
                                  static_cast<double>(r.net) / 100,
                                  static_cast<double>(r.gross) / 100};
            },
            [&](size_t i) {
                // The rows' cards lie anywhere among the run's: the facts of a card some rows
                // on (the next customer's rows follow this one's) are fetched while this row
                // is written, and the name text they point to a few rows later.
                constexpr size_t kFacts = 8, kName = 4;
                const size_t at = c->begin + i;
                if (at + kFacts < rows.size()) {
                    const char* f = reinterpret_cast<const char*>(&facts[rows[at + kFacts].card]);
                    __builtin_prefetch(f);
                    __builtin_prefetch(f + sizeof(KindTable::CardFacts) - 1);
                }
                if (at + kName < rows.size())
                    __builtin_prefetch(facts[rows[at + kName].card].nazwa_mat.data());
            });
        ++kinds.customers_read_at_once;
    } else {
        ok = documents_of_customer(kinds, h, p);
    }
    g_sums = nullptr;
    g_cards = nullptr;
    return write_sums(sums) && ok;
}

bool zap_total(const Value& jm, const CustomerRow& c) {
    db::WorkArea* o = area(kTable);
    if (!o) return false;
    const std::string unit = jm.is_char() ? jm.str() : std::string();
    Value saved;
    db::zap_obszar(saved, "KONTR_TOW", 1);
    reports::Finally back{[&] { db::odtw_obszar(saved); }};
    db::AreaGuard g(o->number());
    if (!o->seek(Value(text::_pl(c.kontrahent + "T" + std::string(kGroupWidth, ' ') + unit)))) {
        if (!db::_appe_blan()) return false;
        put(*o, "RODZAJ_REK", Value("T"));
        put(*o, "KONTRAHENT", Value(c.kontrahent));
        put(*o, "SKROT", Value(c.skrot));
        put(*o, "NAZWA_KON", Value(c.nazwa_kon));
        put(*o, "MATERIAL", Value(unit));
        put(*o, "NAZWA_MAT", Value(unit.empty() ? std::string() : suite::jm_nazwa(Value(unit))));
    }
    put(*o, "ILOSC", Value(db::field_num(*o, "ILOSC") + c.ilosc));
    put(*o, "WARTOSC_N", Value(db::field_num(*o, "WARTOSC_N") + c.wartosc_n));
    put(*o, "WARTOSC_B", Value(db::field_num(*o, "WARTOSC_B") + c.wartosc_b));
    o->table().flush_record();
    return true;
}

bool sumuj_kontr() {
    db::WorkArea* o = area(kTable);
    if (!o) return false;
    CustomerRow c;
    c.kontrahent = db::field_text(*o, "KONTRAHENT");
    c.skrot = db::field_text(*o, "SKROT");
    c.nazwa_kon = db::field_text(*o, "NAZWA_KON");
    c.ilosc = db::field_num(*o, "ILOSC");
    c.wartosc_n = db::field_num(*o, "WARTOSC_N");
    c.wartosc_b = db::field_num(*o, "WARTOSC_B");
    const uint32_t row = o->recno();
    const int row_order = o->order_number();
    const std::string mat = db::field_text(*o, "MATERIAL");
    const double mag = db::field_num(*o, "MAGAZYN");
    bool ok = true;
    std::string group_code;
    db::WorkArea* sm = area("stan_mag");
    if (!sm || !sm->seek(Value(
                   text::_pl(suite::przeds() + suite::zaklad() + "11" + mat + str(mag, 3, 0))))) {
        tk::kom3(Value("Nie znaleziono towaru: \"" + alltrim(text::_p(mat)) + "\" w mag. \"" +
                       alltrim(str(mag, 3, 0)) + "\"!"),
                 0, 0, 3);
        ok = false;
    } else {
        std::string group_name(kGroupWidth, ' ');
        db::WorkArea* mg = area("matgrupy");
        db::WorkArea* gr = area("grupy");
        if (mg && gr) {
            db::KeepArea km(mg), kg(gr);
            mg->set_order(2);
            gr->set_order(2);
            if (mg->seek(Value(suite::przeds() + suite::zaklad() +
                               text::_pl(db::field_text(*sm, "material")))) &&
                gr->seek(Value(suite::przeds() + suite::zaklad() + db::field_text(*mg, "grupa")))) {
                group_code = db::field_text(*gr, "grupa");
                group_name = padr(db::field_text(*gr, "nazwa"), kGroupWidth);
            }
        }
        const std::string grupy = memvar::text("r_grupy");
        const int podsumy = static_cast<int>(memvar::num("r_podsumy"));
        const std::string card_unit = db::field_text(*sm, "jm");
        if (grupy == "-1" || (!alltrim(group_code).empty() && contains(group_code, grupy))) {
            db::AreaGuard g(o->number());
            o->set_order(1);
            const std::string unit = podsumy == 3 ? card_unit : std::string();
            if (!o->seek(Value(text::_pl(c.kontrahent + "G" + group_name + unit)))) {
                if (!db::_appe_blan()) {
                    ok = false;
                } else {
                    put(*o, "RODZAJ_REK", Value("G"));
                    put(*o, "KONTRAHENT", Value(c.kontrahent));
                    put(*o, "SKROT", Value(c.skrot));
                    put(*o, "NAZWA_KON", Value(c.nazwa_kon));
                    put(*o, "GRUPA", Value(group_code));
                    put(*o, "NAZWA_GR", Value(group_name));
                    if (podsumy == 3) {
                        put(*o, "MATERIAL", Value(card_unit));
                        put(*o, "NAZWA_MAT", Value(suite::jm_nazwa(Value(card_unit))));
                    }
                }
            }
            if (ok) {
                put(*o, "ILOSC", Value(db::field_num(*o, "ILOSC") + c.ilosc));
                put(*o, "WARTOSC_N", Value(db::field_num(*o, "WARTOSC_N") + c.wartosc_n));
                put(*o, "WARTOSC_B", Value(db::field_num(*o, "WARTOSC_B") + c.wartosc_b));
                o->table().flush_record();
            }
        }
        if (ok && podsumy == 2) ok = zap_total(Value(), c);
        if (ok && podsumy == 3) {
            db::WorkArea* jm = area("jm");
            const std::string units = memvar::text("r_jm");
            const int w = jm ? db::field_width(*jm, "jm") : static_cast<int>(card_unit.size());
            for (size_t at = 0; jm && at + 1 + static_cast<size_t>(w) <= units.size();
                 at += static_cast<size_t>(w) + 1) {
                const std::string u = units.substr(at + 1, static_cast<size_t>(w));
                db::KeepArea kj(jm);
                jm->set_order(2);
                CustomerRow t = c;
                if (u == card_unit) {
                } else if (jm->seek(Value("P" + u + card_unit))) {
                    const double f = db::field_num(*jm, "mnoznik");
                    t.ilosc = f != 0 ? c.ilosc / f : c.ilosc;
                } else if (jm->seek(Value("P" + card_unit + u))) {
                    t.ilosc = c.ilosc * db::field_num(*jm, "mnoznik");
                } else {
                    continue;
                }
                ok = zap_total(Value(u), t);
                break;
            }
        }
    }
    o->set_order(row_order);
    o->go_to(row);
    const std::string chosen = memvar::text("r_gr_tow");
    if (chosen != "-1" &&
        (chosen.empty() || alltrim(group_code).empty() || !contains(group_code, chosen))) {
        db::AreaGuard g(o->number());
        o->delete_record();
        o->table().flush_record();
    }
    return ok;
}

bool po_wykonaniu() {
    db::WorkArea* o = area(kTable);
    if (!o) return false;
    const uint32_t total = o->table().record_count();
    if (total == 0) {
        tk::kom3(Value("Brak danych spel`niaja`cych kryteria!"), 0, 0, 3);
        return true;
    }
    bool ok = true;
    {
        tk::WindowGuard note(tk::kom4(Value("wyliczanie podsumowan`...")));
        tk::ProgressBar bar("", tk::Stop::no);
        Value saved;
        db::zap_obszar(saved, "KONTR_TOW", 5);
        reports::Finally back{[&] { db::odtw_obszar(saved); }};
        o->go_top();
        long long done = 0;
        while (ok && !o->eof() && db::field_text(*o, "RODZAJ_REK") == " ") {
            bar.step(static_cast<double>(++done), static_cast<double>(total));
            if (!sumuj_kontr()) ok = false;
            o->skip(1);
        }
    }
    pokaz_baze();
    return ok;
}

bool pokaz_baze() {
    db::WorkArea* o = area(kTable);
    if (!o) return true;
    if (o->table().record_count() == 0) {
        tk::kom3(Value("Nie znaleziono danych spel`niaja`cych warunki!"), 0, 0, 3);
        return true;
    }
    const int selected = db::areas().current_area();
    Value saved;
    db::zap_obszar(saved, "KONTR_TOW", 2);
    reports::Finally back{[&] {
        db::odtw_obszar(saved);
        db::areas().select_area(selected);
    }};
    db::areas().select_area(o->number());
    o->go_top();
    tk::WindowGuard win(
        tk::_rozwin(2, 0, 0, 22, 79, "Wykaz obroto`w towarami z kontrahentami", Value(32)));
    tk::ColourSetGuard colours{Value(35)};
    tk::WindowGuard frame(tk::_rozwin(1, 2, 1, 21, 78, "", Value(35)));
    tk::StatlineGuard help(
        "F2-Liczba rekordo`w,F6-Wydruk,F7-Raport,Esc/Ctrl_W-Koniec przegla`dania");
    const Value cols = Value::array(
        {Value("kontr_tow->skrot"),
         Value("iif( kontr_tow->rodzaj_rek == \" \", kontr_tow->material,left( "
               "kontr_tow->nazwa_mat, 13 ))"),
         Value("iif( kontr_tow->rodzaj_rek == \" \", kontr_tow->magazyn, space( 3 ))"),
         Value("iif( kontr_tow->rodzaj_rek == \"T\", \"Total\",iif( kontr_tow->rodzaj_rek == "
               "\"G\", \"Grupa\", \"Towar\" ))"),
         Value("kontr_tow->nazwa_gr"), Value("kontr_tow->ilosc"), Value("kontr_tow->wartosc_n"),
         Value("kontr_tow->wartosc_b")});
    const Value heads =
        Value::array({Value("Kontrahent"), Value(text::_p("Material`/Jm")), Value("Magazyn"),
                      Value("Rodzaj rekordu"), Value("Grupa"), Value(text::_p("Ilos`c`")),
                      Value(text::_p("Wart. NETTO")), Value(text::_p("Wart. BRUTTO"))});
    tk::e_dbedit(3, 2, 20, 77, cols, "tow4kontr", Value(true), heads, "\xC4\xC2\xC4", " \xB3 ");
    return true;
}

int tow4kontr(int tryb) {
    memvar::PrivateScope scope;
    for (const char* n : {"dev_ss", "dev_ll", "dev_lp", "dev_druk_lp"}) scope.declare(n, Value());
    scope.declare("urzadzenie", Value(0));
    scope.declare("rap_file", Value(""));
    scope.declare("dev_tytul", Value::array(5));
    scope.declare("dev_stopka", Value::array(7));
    scope.declare("dev_left", Value(0));
    scope.declare("dev_top", Value(0));
    scope.declare("dac_stronke", Value(false));
    int answer = 1;
    const int key = term::lastkey();
    if (tryb == tk::kDbeEmpty) {
        answer = 0;
    } else if (key == term::K_ESC || key == term::K_CTRL_W || tk::k_close(key)) {
        answer =
            memvar::num("p_query") > 1 && tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?"))
                ? 1
                : 0;
    } else if (tryb == tk::kDbeKey && key == term::K_F6) {
        bat2plik();
    } else if (tryb == tk::kDbeKey && key == term::K_F7) {
        wydrgen2();
        answer = 2;
    } else if (tryb == tk::kDbeKey && key == term::K_F2) {
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(tk::_rozwin(-2, 9, 11, 12, 69, "Liczba rekordo`w", Value(38)));
        db::WorkArea* o = area(kTable);
        term::put_text(11, 16,
                       text::_p("Liczba rekordo`w w bazie KONTR_TOW.dbf wynosi: ") +
                           std::to_string(o ? o->table().record_count() : 0),
                       term::pair_attr(38, 1));
        term::e_inkey(0.0);
    }
    return answer;
}

std::string bat_path(const std::string& name) {
    return with_separator(memvar::text("r_bat_katalog")) + rtrim(name);
}

namespace {

// The line of one row of the statement, or nothing when its goods card or customer is
// missing (skip tells whether the operator chose to go on without it).
struct BatLine {
    bool written = false;
    bool stop = false;
    std::string text;
};
BatLine bat_line(const std::string& oddzial) {
    BatLine out;
    db::WorkArea& o = *area(kTable);
    const std::string kind = db::field_text(o, "RODZAJ_REK");
    const std::string mat = db::field_text(o, "MATERIAL");
    const double mag = db::field_num(o, "MAGAZYN");
    db::WorkArea* sm = area("stan_mag");
    const bool goods = kind == " ";
    auto ask = [&](const std::string& detail) {
        out.stop =
            tk::decyzja(true, Value("Przerwac` kopiowanie zestawienia ?"), 0, 0, Value(detail));
        return out;
    };
    if (goods && (!sm || !sm->seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + mat +
                                                   str(mag, 3, 0))))))
        return ask("Brak towaru: \"" + text::_p(mat) + "\" w mag.: \"" + alltrim(str(mag, 3, 0)) +
                   "\"!");
    db::WorkArea* k = area("kontrahe");
    if (!k || !k->seek(Value(suite::przeds() + db::field_text(o, "KONTRAHENT"))))
        return ask("Brak kontrahenta: \"" + text::_p(db::field_text(o, "SKROT")) + "\" nr \"" +
                   alltrim(db::field_text(o, "KONTRAHENT")) + "\"!");
    const std::string dom = alltrim(db::field_text(*k, "nr_d")),
                      flat = alltrim(db::field_text(*k, "nr_m"));
    const std::string number =
        !dom.empty() && !flat.empty() ? dom + "/" + flat : alltrim(dom + flat);
    const std::string kod = db::field_text(*k, "kod");
    int decimals = static_cast<int>(memvar::num("sp_ilosc"));
    std::string unit;
    if (goods) {
        unit = suite::jm_nazwa(db::field_value(sm, "jm"));
    } else {
        db::WorkArea* jm = area("jm");
        unit = suite::jm_nazwa(Value(padr(mat, jm ? db::field_width(*jm, "jm") : 3)));
    }
    const std::vector<std::string> f = {
        oddzial,
        alltrim(db::field_text(o, "NAZWA_KON")),
        alltrim(db::field_text(*k, "ulica")) + " " + number,
        alltrim(db::field_text(*k, "miasto")),
        alltrim(kod).empty() ? std::string() : transform(Value(kod), "@R 99-999"),
        suite::daj_nip(db::field_text(*k, "nip")),
        goods         ? alltrim(db::field_text(*sm, "material"))
        : kind == "T" ? "TOTAL"
                      : "",
        goods         ? alltrim(db::field_text(*sm, "nazwa_mat"))
        : kind == "T" ? "TOTAL"
                      : alltrim(db::field_text(o, "NAZWA_GR")),
        alltrim(str(db::field_num(o, "ILOSC"), kSumWidth, decimals)),
        alltrim(unit)};
    for (size_t i = 0; i < f.size(); ++i) out.text += (i ? "\t" : "") + f[i];
    out.written = true;
    return out;
}

}  // namespace

bool zest_bat(const std::string& plik) {
    const std::string path = fs::map_path(bat_path(plik));
    // The lines go to a work file beside the file asked for, which takes the file's name only
    // once it is whole: a stop or a failed write leaves no part of the statement under that
    // name (an older file of the name stays as it was).
    const std::string work = path + ".tmp";
    const auto cancelled = [](int code) {
        std::string error = "Wysta`pil` bl`a`d DOS-a nr: ";
        error += std::to_string(code);
        tk::kom3(Value::array({Value(error), Value("Zapis pliku zestawienia zostal` anulowany.")}));
        return false;
    };
    // A file of the name that could not be written over (read-only, held by another station)
    // is refused as its creation would be.
    if (fs::longfile(path)) {
        const int old = fs::fopen(path, fs::FO_READWRITE);
        if (old < 0) return cancelled(fs::ferror());
        fs::fclose(old);
    }
    const int h = fs::fcreate(work);
    if (h < 0) return cancelled(fs::ferror());
    bool whole = false;
    reports::Finally drop_work{[&] {
        if (!whole) fileio::remove_file(work);
    }};
    fs::HandleCloser close_file{h};
    // Closes the work file and puts it under the file's name.
    const auto finish = [&] {
        close_file.handle = -1;
        // On the disk before it takes its name (the rename forces the folder after it).
        const bool forced = fs::fcommit(h);
        if (!fs::fclose(h) || !forced) {
            tk::kom3(Value("Wysta`pil`y problemy podczas zapisu pliku na dysk."));
            return false;
        }
        if (const int e = fileio::rename_file(work, path)) return cancelled(fs::dos_error_of(e));
        whole = true;
        return true;
    };
    db::WorkArea* o = area(kTable);
    const uint32_t total = o ? o->table().record_count() : 0;
    if (total == 0) return finish();
    tk::WindowGuard note(
        tk::kom4(Value("kopiowanie zestawienia do pliku: " + text::_upper(alltrim(plik)))));
    Value saved_k, saved_o;
    db::zap_obszar(saved_k, "KONTRAHE", 1);
    db::zap_obszar(saved_o, "KONTR_TOW", 2);
    reports::Finally back{[&] {
        db::odtw_obszar(saved_o);
        db::odtw_obszar(saved_k);
    }};
    std::string oddzial;
    if (db::WorkArea* z = area("zaklad"); z && z->seek(Value(suite::przeds() + suite::zaklad())))
        oddzial = alltrim(db::field_text(*z, "skrot"));
    // The letters of the program's own texts to those of the standard chosen.
    const int pol = static_cast<int>(memvar::num("p_pol"));
    const int standard = static_cast<int>(memvar::num("r_standard"));
    const std::string from = text::daj_pol(pol);
    const std::string to = standard == 2   ? text::daj_pol(1)
                           : standard == 3 ? std::string(
                                                 "\xA1\xC6\xCA\xA3\xD1\xD3\xA6\xAC\xAF"
                                                 "\xB1\xE6\xEA\xB3\xF1\xF3\xB6\xBC\xBF")
                                           : text::daj_pol(2);
    const bool translate =
        !(pol == 1 && standard == 2) && !(pol == 2 && standard == 1) && pol != 4 && from != to;
    auto write = [&](const std::string& line) {
        const std::string l = line + "\r\n";
        if (fs::fwrite(h, l) == static_cast<long>(l.size())) return true;
        tk::kom3(Value("Wysta`pil`y problemy podczas zapisu pliku na dysk."));
        return false;
    };
    tk::ProgressBar bar("", tk::Stop::on_esc);
    bool ok = write("ODDZIAL\tNAZWA\tULICA_NR\tMIASTO\tZIP\tNIP\tTOW_KOD\tTOW_OPIS\tILOSC\tMIARA");
    long long done = 0;
    // A copy stopped by the operator leaves no file: he is told so.
    const auto stopped = [] {
        tk::kom3(Value("Zapis pliku zestawienia zostal` anulowany."));
        return false;
    };
    for (o->go_top(); ok && !o->eof(); o->skip(1)) {
        if (tk::przerwanie()) {
            ok = stopped();
            break;
        }
        const BatLine l = bat_line(oddzial);
        if (l.stop) {
            ok = stopped();
            break;
        }
        if (l.written) ok = write(translate ? text::_rt(l.text, from, to) : l.text);
        bar.step(static_cast<double>(++done), static_cast<double>(total));
    }
    return ok && finish();
}

bool bat2plik() {
    bool copy = false;
    const int mode = static_cast<int>(memvar::num("r_bat2plik"));
    if (mode == 2)
        copy = tk::decyzja(true, Value("Kopiowac` zestawienie do pliku BAT?"));
    else if (mode == 3)
        copy = true;
    db::WorkArea* o = area(kTable);
    if (!o || o->table().record_count() == 0) {
        tk::kom3(Value("Brak danych do wydrukowania!"), 0, 0, 3);
        return false;
    }
    const std::string folder = alltrim(memvar::text("r_bat_katalog"));
    if (!fs::jest_katalog(fs::map_path(folder))) return false;
    const std::string name = alltrim(stock::above::daj_n_plik(folder, memvar::text("r_bat_plik")));
    if (name.empty() || !copy) return false;
    const bool ok = zest_bat(name);
    // A copy that did not end made no file: there is nothing to view.
    if (ok && tk::decyzja(true, Value("Chcesz obejrzec` zawartos`c` pliku?"), 0, 0,
                    Value::array({Value("W katalogu: " + text::_upper(folder)),
                                  Value("utworzono plik: " + text::_upper(name))})))
        tk::mk_viewer(fs::map_path(bat_path(name)));
    return ok;
}

bool par_bat(Value& p_bat2plik, Value& p_bat_katalog, Value& p_bat_plik, Value& p_standard) {
    tk::ColourSetGuard colours{Value(38)};
    Value mode = p_bat2plik.is_num() ? p_bat2plik : Value(1);
    Value folder = alltrim(p_bat_katalog.as_str()).empty() ? Value(padr("PLIKIBAT", 77))
                                                           : Value(padr(p_bat_katalog.str(), 77));
    Value name = alltrim(p_bat_plik.as_str()).empty() ? Value(padr(month_file_name(), 12))
                                                      : Value(padr(p_bat_plik.str(), 12));
    Value standard = p_standard.is_num() ? p_standard : Value(1);
    bool saved = false;
    {
        tk::WindowGuard win(
            tk::_rozwin(-2, 5, 7, 11, 72, "Parametry tworzenia pliko`w BAT", Value(38)));
        Value lens = Value::array(0);
        const char* labels[] = {
            "Kopiowanie zestawienia obroto`w do pliko`w:", "Katalog dla pliko`w zestawien`:",
            "Domys`lna nazwa dla pliko`w zestawien`:",
            "Standard polskich znako`w dla pliko`w zestawien`:"};
        for (int i = 0; i < 4; ++i) {
            term::devpos(7 + i, 10);
            term::devout(tk::_len(labels[i], i + 1, lens));
        }
        auto col = [&](int n) { return 10 + static_cast<int>(lens.at(n).as_num()); };
        const Value copies =
            Value::array({Value(text::_p(" Nie kopiowac` ")), Value(" Po zapytaniu "),
                          Value(text::_p(" Kopiowac`     "))});
        const Value letters =
            Value::array({Value(" Latin2     "), Value(" Mazovia    "), Value(" ISO-8859-2 ")});
        int opcja = 1;
        for (;;) {
            if (opcja == 1) tk::wybor_op(7, col(1), mode, copies);
            if (opcja == 2)
                tk::read_par(8, col(2), folder, Value("@S20"), block([&folder] {
                                 return Value(fs::sprawdz_kat(fs::map_path(alltrim(folder.str()))));
                             }));
            if (opcja == 3)
                tk::read_par(9, col(3), name, Value("@S12"), block([&name] {
                                 return Value(fs::sprawdz_naz(alltrim(name.str())));
                             }));
            if (opcja == 4) tk::wybor_op(10, col(4), standard, letters);
            if (tk::inc_opcje(opcja, 4, 3)) break;
        }
        saved = term::lastkey() != term::K_ESC;
    }
    if (saved) {
        p_bat2plik = mode;
        p_bat_katalog = Value(with_separator(folder.str()));
        p_bat_plik = Value(alltrim(name.str()));
        p_standard = standard;
    }
    return true;
}

bool daj_param() {
    const int selected = db::areas().current_area();
    reports::Finally back{[&] {
        db::areas().select_area(selected);
        term::clear_keyboard();
    }};
    auto group_pos = [](const std::string& g) { return g.empty() ? 1 : g == "-1" ? 2 : 3; };
    int kind_pos = memvar::text("r_doki").empty() ? 1 : 2;
    Value grupy(memvar::text("r_grupy")), gr_tow(memvar::text("r_gr_tow")),
        jm(memvar::text("r_jm"));
    int podsumy = static_cast<int>(memvar::num("r_podsumy"));
    if (podsumy < 1 || podsumy > 3) podsumy = 1;
    Value bat2plik = memvar::value("r_bat2plik"), katalog = memvar::value("r_bat_katalog"),
          plik = memvar::value("r_bat_plik"), standard = memvar::value("r_standard");
    memvar::PrivateScope scope;
    scope.declare("dok_string", Value(memvar::text("r_doki")));
    const std::vector<std::string> kinds = {text::_p(" Ogo`l`em               "),
                                            " Wg symbolu dokumentu "};
    const std::vector<std::string> groups = {text::_p(" X`adne     "), " Wszystkie ",
                                             " Wybrane   "};
    const std::vector<std::string> sums = {text::_p(" Nie podsumowywac`   "),
                                           " Wszystkie          ", " W ramach jednostek "};
    auto group_text = [&](const Value& g) {
        return groups[static_cast<size_t>(alltrim(g.as_str()).empty() ? 0
                                                                      : group_pos(g.str()) - 1)];
    };
    if (alltrim(plik.as_str()).empty()) plik = Value(month_file_name());
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        if (!documents::czy_sa_doki()) return true;
    }
    auto row = [](const char* label, const std::string& v) {
        return padr(text::_p(label), 28) + padr(left(v, 20), 20) + "   ";
    };
    std::vector<std::string> rows(13, std::string(51, ' '));
    rows[0] = row("             Rodzaj obrotu: ", kinds[static_cast<size_t>(kind_pos - 1)]);
    rows[2] = row("  Grupy towarowe - podsumy: ", group_text(grupy));
    rows[4] = row("              Podsumowanie: ", sums[static_cast<size_t>(podsumy - 1)]);
    rows[6] = row("           Parametry pliku: ", alltrim(plik.as_str()));
    rows[8] = row(" Towary kopiowane do pliku: ", group_text(gr_tow));
    rows[10] = std::string(51, '\xC4');
    rows[12] = centr(text::_p("Wyjs`cie z zapamie`taniem parametro`w"), 51);
    std::vector<bool> sel(13, false);
    for (int r : {1, 3, 5, 7, 9, 13}) sel[static_cast<size_t>(r - 1)] = true;
    auto set = [&](int r, const std::string& v) {
        std::string& s = rows[static_cast<size_t>(r - 1)];
        s = s.substr(0, 28) + padr(left(v, 20), 20) + s.substr(48);
    };
    auto pick = [](const std::vector<std::string>& items, int top, const char* title, int cur) {
        tk::MenuOptions m;
        m.top = top;
        m.left = 44;
        m.current = cur;
        m.title = title;
        return tk::menu(items, m);
    };
    // The groups of lines 3 and 9: none, all or those marked in the group picker.
    auto choose_groups = [&](Value& g, int line) {
        const int r = pick(groups, 9, " Grupy ", group_pos(g.as_str()));
        if (r == 1) g = Value("");
        if (r == 2) g = Value("-1");
        if (r == 3) {
            std::string s = g.as_str() == "-1" ? std::string() : g.as_str();
            goods::viewgroups("wybor", false, nullptr, false, &s, false);
            g = Value(s);
        }
        if (db::WorkArea* gw = area("grupy")) db::areas().select_area(gw->number());
        if (r != 0) set(line, group_text(g));
        return r != 0;
    };
    tk::MenuOptions o;
    o.top = 5;
    o.left = 13;
    o.selectable = sel;
    o.title = "Wprowadzanie parametro`w";
    tk::parameter_menu(rows, o, [&](int choice, int& opcja) {
        if (choice == 1) {
            if (db::WorkArea* b = area("baza_dok")) db::areas().select_area(b->number());
            const int r = pick(kinds, 7, " Rodzaj obrotu : ", kind_pos);
            if (r == 1) {
                memvar::assign("dok_string", Value(""));
                kind_pos = 1;
                set(1, kinds[0]);
                opcja = 3;
            } else if (r == 2) {
                const std::string s = suite::daj_dokum(2, 45, "", true);
                memvar::assign("dok_string", Value(s));
                kind_pos = s.empty() ? 1 : 2;
                set(1, kinds[static_cast<size_t>(kind_pos - 1)]);
                if (!s.empty()) opcja = 3;
            }
        } else if (choice == 3) {
            if (choose_groups(grupy, 3)) opcja = 5;
        } else if (choice == 5) {
            const int r = pick(sums, 11, " Podsumowania ", podsumy);
            if (r == 3) {
                Value c, n, s(jm.as_str());
                goods::jmbrowse(Value("wybor"), c, n, &s);
                jm = s;
                podsumy = 3;
                set(5, sums[alltrim(s.as_str()).empty() ? 1 : 2]);
            } else if (r != 0) {
                podsumy = r;
                jm = Value("");
                set(5, sums[static_cast<size_t>(r - 1)]);
            }
            opcja = 7;
        } else if (choice == 7) {
            par_bat(bat2plik, katalog, plik, standard);
            set(7, alltrim(plik.as_str()));
            opcja = 9;
        } else if (choice == 9) {
            if (choose_groups(gr_tow, 9)) opcja = 13;
        } else if (choice == 13) {
            memvar::assign("r_doki", memvar::value("dok_string"));
            memvar::assign("r_grupy", grupy);
            memvar::assign("r_podsumy", Value(podsumy));
            memvar::assign("r_jm", jm);
            memvar::assign("r_bat_plik", plik);
            memvar::assign("r_bat_katalog", katalog);
            memvar::assign("r_bat2plik", bat2plik);
            memvar::assign("r_standard", standard);
            memvar::assign("r_gr_tow", gr_tow);
            return false;
        }
        return true;
    });
    return true;
}

namespace {

// The customer's and the goods card's data of a printed row (FUN1), read by the columns.
const char* const kRowData[] = {"k_miasto", "k_ulica", "k_nr_d",   "k_nr_m",  "k_kod",
                                "k_poczta", "k_nip",   "k_nip_ue", "k_regon", "jm_nazwa"};

// The width of a field of an open table as the column definitions write it: right-aligned
// in two characters (left-aligned in three with left3).
std::string width_of(const char* alias, const char* field, bool left3 = false) {
    db::WorkArea* w = area(alias);
    const int n = w && db::has_field(*w, field) ? db::field_width(*w, field) : 0;
    return left3 ? padr(std::to_string(n), 3) : padl(std::to_string(n), 2);
}

}  // namespace

bool przyg_kolumny(Value& wartosci, Value& typy, Value& naglowki) {
    Array v, t, n;
    auto col = [&](Value block_, std::string def, const char* caption) {
        v.push_back(std::move(block_));
        t.push_back(Value(std::move(def)));
        n.push_back(Value(caption));
    };
    auto row_field = [](const char* name) {
        return block([name] { return Value(txt(kTable, name)); });
    };
    auto row_num = [](const char* name) {
        return block([name] {
            db::WorkArea* o = area(kTable);
            return Value(o ? num(*o, name) : 0.0);
        });
    };
    auto var = [](const char* name) { return reports::private_block(name); };
    col(row_field("skrot"), "1c" + width_of(kTable, "skrot") + " ;DajKontr(1)",
        "Skro`t kontrahenta");
    col(row_field("nazwa_kon"), "1c" + width_of(kTable, "nazwa_kon") + " ;DajKontr(2)",
        "Nazwa kontrahenta");
    col(var("k_miasto"), "1c" + width_of("kontrahe", "miasto") + " ;DajKontr( 3 )",
        "Miasto kontrahenta");
    col(var("k_ulica"), "1c" + width_of("kontrahe", "ulica") + " ;DajKontr( 4 )",
        "Ulica kontrahenta");
    col(var("k_nr_d"), "1c" + width_of("kontrahe", "nr_d") + " ;DajKontr( 5 )",
        "Nr domu kontrahenta");
    col(var("k_nr_m"), "1c" + width_of("kontrahe", "nr_m") + " ;DajKontr( 6 )",
        "Nr mieszkania kontrahenta");
    col(var("k_kod"),
        "1c" + width_of("kontrahe", "kod", true) +
            platform::suite::customers::kPostCodeColumnPicture + ";DajKontr( 7 )",
        "Kod pocztowy kontrahenta");
    col(var("k_poczta"), "1c" + width_of("kontrahe", "poczta") + " ;DajKontr( 8 )",
        "Poczta kontrahenta");
    col(var("k_nip"), "1c13 Daj_nip(kontrahe->nip,.t.);DajKontr(9)", "NIP kontrahenta");
    col(var("k_regon"), "1c15 ;DajKontr(10)", "REGON kontrahenta");
    col(row_field("nazwa_gr"),
        "1c" + width_of(kTable, "nazwa_gr") + " ;ViewGroups(\"wybor\",.f.,NIL,.f.)",
        "Grupa towarowa");
    col(row_field("material"), "1c13 ;daj_view_mat( \"\", 1 )", "Skro`t towaru");
    col(row_field("nazwa_mat"), "1c40 ;daj_view_mat( \"\", 2 )", "Nazwa towaru");
    col(row_num("magazyn"), "1n3  ;wyb_mag (\"wybor\")$", "Numer magazynu");
    const std::string sum = "1n" + std::to_string(kSumWidth);
    col(row_num("ilosc"), sum + "5;", "Ilos`c`");
    col(row_num("wartosc_n"), sum + "2;", "Wartos`c` NETTO");
    col(row_num("wartosc_b"), sum + "2;", "Wartos`c` BRUTTO");
    col(var("jm_nazwa"), "1c10;", "Jednostka miary");
    col(var("k_nip_ue"), "1c15 Daj_nip(kontrahe->nip,.t.,.t.);DajKontr(27)", "NIP UE kontrahenta");
    wartosci = Value::array(std::move(v));
    typy = Value::array(std::move(t));
    naglowki = Value::array(std::move(n));
    return true;
}

bool fun1() {
    db::WorkArea* o = area(kTable);
    if (!o) return true;
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string material = txt(*o, "material");
    auto seek = [](const char* alias, const std::string& key) -> db::WorkArea* {
        db::WorkArea* w = area(alias);
        if (w) w->seek(Value(key));
        return w;
    };
    db::WorkArea* k = seek("kontrahe", przeds + txt(*o, "kontrahent"));
    db::WorkArea* sm = seek(
        "stan_mag", text::_pl(przeds + zaklad + "11" + material + str(num(*o, "magazyn"), 3, 0)));
    db::WorkArea* mg = seek("matgrupy", przeds + zaklad + text::_pl(material));
    if (mg) seek("grupy", przeds + zaklad + txt(*mg, "grupa"));
    // A row that finds no card (a group or total row) seeks the blank unit code at its full
    // width, which names no unit: a shorter key would match the first unit of the dictionary.
    const std::string unit =
        !sm ? std::string()
            : sm->eof() ? std::string(static_cast<size_t>(db::field_width(*sm, "jm")), ' ')
                        : db::field_text(*sm, "jm");
    db::WorkArea* jm = seek("jm", " " + unit);
    auto from = [&](const char* name, const char* field) {
        memvar::assign(name, Value(k ? txt(*k, field) : std::string()));
    };
    from("k_miasto", "miasto");
    from("k_ulica", "ulica");
    from("k_nr_d", "nr_d");
    from("k_nr_m", "nr_m");
    from("k_kod", "kod");
    from("k_poczta", "poczta");
    from("k_regon", "regon");
    const std::string nip = k ? txt(*k, "nip") : std::string();
    memvar::assign("k_nip", Value(suite::daj_nip(nip)));
    memvar::assign("k_nip_ue", Value(suite::daj_nip(nip, true)));
    memvar::assign("jm_nazwa", Value(jm ? txt(*jm, "nazwa") : std::string()));
    return true;
}

bool wydrgen2() {
    memvar::PrivateScope scope;
    scope.declare("kod", Value(1));
    scope.declare("extension", Value(".KT2"));
    for (const char* n : kRowData) scope.declare(n, Value(""));
    scope.declare("r_bat2plik", Value(1));
    scope.declare("r_bat_katalog", Value("BATFILES\\"));
    scope.declare("r_bat_plik", Value("BAT1.TXT"));
    scope.declare("r_bat_standard", Value(1));
    db::WorkArea* o = area(kTable);
    if (!o) return true;
    const int selected = db::areas().current_area();
    Value s_k, s_j, s_o;
    db::zap_obszar(s_k, "KONTRAHE", 1);
    db::zap_obszar(s_j, "JM", 2);
    db::zap_obszar(s_o, "KONTR_TOW", 1);
    reports::Finally back{[&] {
        for (Value* s : {&s_o, &s_j, &s_k}) db::odtw_obszar(*s);
        db::areas().select_area(selected);
    }};
    db::areas().select_area(o->number());
    Value wartosci, typy, naglowki;
    przyg_kolumny(wartosci, typy, naglowki);
    std::vector<Value> a(28);
    a[0] = Value(7);
    a[2] = wartosci;
    a[3] = typy;
    a[4] = naglowki;
    a[6] = Value("Obroty z kontrahentami");
    Array orders;
    for (int n : {2, 3, 4}) orders.push_back(block([n] { return Value(n); }));
    a[7] = Value::array(std::move(orders));
    a[8] = Value::array({Value("Kontrahenta, grupy i towaru"),
                         Value("Nazwy kontrahenta, grupy i nazwy towaru"),
                         Value("Nazwy kontrahenta, grupy i magazynu")});
    auto row = [](const char* name) { return block([name] { return Value(txt(kTable, name)); }); };
    auto goods_row = [] { return txt(kTable, "rodzaj_rek") == " "; };
    a[9] = Value::array({row("skrot"), block([goods_row] {
                             return Value(goods_row() ? txt(kTable, "material")
                                                      : left(txt(kTable, "nazwa_mat"), 13));
                         }),
                         block([goods_row] {
                             db::WorkArea* w = area(kTable);
                             return goods_row() && w ? Value(num(*w, "magazyn"))
                                                     : Value(std::string(3, ' '));
                         }),
                         block([] {
                             const std::string r = txt(kTable, "rodzaj_rek");
                             return Value(r == "T" ? "Total" : r == "G" ? "Grupa" : "Towar");
                         }),
                         row("nazwa_gr"), block([] {
                             db::WorkArea* w = area(kTable);
                             return Value(w ? num(*w, "ilosc") : 0.0);
                         }),
                         block([] {
                             db::WorkArea* w = area(kTable);
                             return Value(w ? num(*w, "wartosc_n") : 0.0);
                         }),
                         block([] {
                             db::WorkArea* w = area(kTable);
                             return Value(w ? num(*w, "wartosc_b") : 0.0);
                         })});
    a[10] = Value::array({Value("Kontrahent"), Value(text::_p("Material`/Jm")), Value("Magazyn"),
                          Value("Rodzaj rekordu"), Value("Grupa"), Value(text::_p("Ilos`c`")),
                          Value(text::_p("Wart. NETTO")), Value(text::_p("Wart. BRUTTO"))});
    a[11] = block([] { return Value(""); });
    a[12] = block([] { return Value(true); });
    a[13] = Value("  1  2  0  4  5  6  3  7  8  0  0  9 10  0 11  0  0 12");
    a[14] = block([] { return Value(fun1()); });
    a[15] = block([] { return Value(""); });
    a[20] = block([] {
        return Value("Kontrahent: " + txt(kTable, "skrot") + ", towar: " + txt(kTable, "material"));
    });
    if (fs::file("BAT.TXT")) {
        a[26] = Value::array({Value("Param. BAT")});
        a[27] = Value::array({block([] {
            Value b(1), k(""), p(""), st(1);
            return Value(par_bat(b, k, p, st));
        })});
    }
    tk::generuj(a);
    return true;
}

namespace {

// The fourteen parameters the generator keeps with the report's settings.
const char* const kParams[] = {"r_data_dok",    "r_data_od",  "r_data_do",  "r_okres", "r_rodz_dat",
                               "r_doki",        "r_grupy",    "r_podsumy",  "r_jm",    "r_bat2plik",
                               "r_bat_katalog", "r_bat_plik", "r_standard", "r_gr_tow"};

}  // namespace

bool obr_kon_tow() {
    const int selected = db::areas().current_area();
    memvar::PrivateScope scope;
    const Date today = platform::today();
    scope.declare("r_data_dok", Value(today));
    scope.declare("r_data_od", Value(today));
    scope.declare("r_data_do", Value(today));
    scope.declare("r_okres", Value());
    scope.declare("r_rodz_dat", Value("D"));
    scope.declare("r_doki", Value(""));
    scope.declare("r_grupy", Value(""));
    scope.declare("r_podsumy", Value(1));
    scope.declare("r_jm", Value(""));
    scope.declare("r_bat2plik", Value(1));
    scope.declare("r_bat_katalog", Value(""));
    scope.declare("r_bat_plik", Value(""));
    scope.declare("r_standard", Value(1));
    scope.declare("r_gr_tow", Value("-1"));
    scope.declare("data_pocz", Value());
    scope.declare("data_konc", Value());
    scope.declare("czy_druk", Value(false));
    scope.declare("kod", Value(1));
    scope.declare("T_glob", Value::array({suite::customers::kntstgen()}));
    scope.declare("extension", Value(".KT1"));
    if (memvar::log("sp_ceny")) {
        tk::kom3(Value::array({Value("Funkcja przewidziana tylko dla rejestru"),
                               Value("prowadzonego z \"historia` cen\" !")}),
                 0, 0, 3);
        return true;
    }
    KindTable kinds;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        if (!customer_kind_table(kinds)) return true;
        if (!db::_open_set("KONTRAHE | ZAKLAD | GRUPY | MATGRUPY", "SSSS")) return false;
    }
    Value s_h, s_p, s_s, s_g, s_m;
    db::zap_obszar(s_h, "NAGLOWEK", 5);
    db::zap_obszar(s_p, "POZYCJE", 1);
    db::zap_obszar(s_s, "STAN_MAG", 4);
    db::zap_obszar(s_g, "GRUPY", 2);
    db::zap_obszar(s_m, "MATGRUPY", 2);
    Value table_name;
    bool table_made = false;
    reports::Finally finally{[&] {
        if (table_made) {
            const std::string base = fs::map_path(fs::join(db::przeds_path(), table_name.str()));
            db::_close_only(kTable);
            fs::ferase(base + ".dbf");
            fs::ferase(base + ".cdx");
        }
        for (Value* s : {&s_m, &s_g, &s_s, &s_p, &s_h}) db::odtw_obszar(*s);
        db::_close_set("KONTRAHE");
        db::areas().select_area(selected);
    }};
    db::WorkArea& k = *area("kontrahe");
    db::areas().select_area(k.number());
    k.set_order(1);
    if (!k.seek(Value(suite::przeds()), true) || db::field_text(k, "przeds") != suite::przeds()) {
        tk::kom3(Value("Dla aktualnego przedsie`biorstwa brak kontrahento`w !"), 0, 0, 3);
        return true;
    }
    if (!zrob_bazke(table_name)) return true;
    table_made = true;
    db::areas().select_area(k.number());
    k.go_top();
    Value blocks, defs, caps;
    suite::customers::przygkontr("", blocks, defs, caps);
    bool stopped = false;
    auto nip = [] { return Value(suite::daj_nip(txt("kontrahe", "nip"))); };
    std::vector<Value> a(23);
    a[0] = Value("Generowanie obroto`w towaro`w dla kontrahento`w");
    a[2] = blocks;
    a[3] = defs;
    a[4] = caps;
    Array orders;
    for (int n : {2, 3, 4, 8, 10}) orders.push_back(block([n] { return Value(n); }));
    a[5] = Value::array(std::move(orders));
    a[6] = Value::array(
        {Value("Skro`tu"), Value("Nazwy"), Value("Adresu"), Value("NIP-u"), Value("Numeru")});
    a[7] = Value::array(
        {block([] { return Value(txt("kontrahe", "skrot")); }),
         block([] { return Value(left(txt("kontrahe", "nazwa"), 30) + ".."); }), block([] {
             return Value(
                 left(alltrim(txt("kontrahe", "miasto")) + ", " + txt("kontrahe", "ulica"), 24) +
                 "..");
         }),
         block(nip), block([] {
             db::WorkArea* w = area("kontrahe");
             return w && db::has_field(*w, "numer") ? db::field_value(w, "numer") : Value();
         })});
    a[8] = Value::array(
        {Value("Skro`t"), Value("Nazwa (nazwisko)"), Value("Adres"), Value("NIP"), Value("Numer")});
    a[9] = block([] { return Value(suite::przeds()); });
    a[10] = block([] { return Value(txt("kontrahe", "przeds") == suite::przeds()); });
    a[11] = block([] {
        if (db::WorkArea* h = area("naglowek")) {
            const Value d = memvar::value("data_pocz");
            h->seek(Value(suite::przeds() + suite::zaklad() + txt("kontrahe", "kontrahent") + "A" +
                          (d.is_date() ? dtos(d.date()) : std::string())),
                    true);
        }
        return Value(true);
    });
    a[12] = block([&kinds, &stopped] {
        kinds.customers_chosen = tk::gen_records_chosen();
        // A failure stops the rest of the walk: no further customer is written.
        if (!stopped && !zapis_obrotow(kinds)) stopped = true;
        return Value(!stopped);
    });
    a[14] = block([&stopped, &kinds] {
        stopped = false;
        kinds.forget_run();
        return Value(pytanie_przed());
    });
    a[15] = block([&kinds] {
        kinds.forget_run();
        return Value(po_wykonaniu());
    });
    a[16] = block([] { return Value("Kontrahent: " + text::_p(txt("kontrahe", "skrot"))); });
    a[20] = Value::array({Value("Param. zestaw.")});
    a[21] = Value::array({block([] { return Value(daj_param()); })});
    Array names;
    for (const char* n : kParams) names.push_back(Value(n));
    a[22] = Value::array(std::move(names));
    tk::gen(a);
    return true;
}

namespace {

const expr::Registrar reg_wydrgen2("WYDRGEN2", [](expr::Args&) { return Value(wydrgen2()); });
const expr::Registrar reg_obr_kon_tow("OBR_KON_TOW",
                                      [](expr::Args&) { return Value(obr_kon_tow()); });
const expr::Registrar reg_tow4kontr("TOW4KONTR", [](expr::Args& a) {
    return Value(tow4kontr(a.size() > 0 ? static_cast<int>(a[0].as_num()) : 0));
});

}  // namespace

}  // namespace stock
