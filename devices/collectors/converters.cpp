// The collected records of the work table TYM_KOL turned into lines of the document under
// edit: each record's goods found in STAN_MAG by goods code or barcode (in mode 1 checked
// against the collector's lookup lists first; a missing card may be added through the goods
// list), priced (the collected price, else the operator's price choice), given a lot at that
// price (appended when the warehouse has none) and written into TYMCZAS; every record leaves
// its lines in the copy report. A receipt or purchase gets one item per record; a stocktaking
// may instead correct the quantities of lines already on it, or spread the count over the
// goods' lots per FIFO.
//
// The record kinds are told apart exactly as the loader stored them: the work table's orders
// fold letter case, under which "KOD:" and the lookup kind "Kod:" would meet.
#include <set>

#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "documents/prices_conversions.h"
#include "goods/barcodes/search.h"
#include "goods/hooks.h"
#include "goods/list/list.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/field_fit.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/lowio.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "stock/hooks.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace devices::collectors {
namespace {

constexpr int kOrderLot = 2, kOrderCard = 4, kOrderBarcode = 9;

std::string mag3(double mag) {
    return str(mag, 3, 0);
}

// The copy report's widths, whatever the screen's.
constexpr int kReportWidth = 78, kPricePart = 42;

void report_not_made() {
    tk::kom3(Value::array({Value("Plik raportu kopiowania towaro`w na"),
                           Value("dokument nie zostal` utworzony."),
                           Value("Przetwarzanie nie be`dzie kontynuowane!")}),
             0, 0, 0);
}

// What the frame needs to know of the document it fills.
struct Target {
    bool stocktaking = false;
    // Stocktaking: 1 new lines, 2 correct existing lines, 0 no way chosen (the first layout's
    // empty document, or the question left with Esc): new lines, no lot-by-lot placement.
    int jak_wpisac = 0;
    // Stocktaking of the second layout in new lines: the counts spread over the lots per FIFO,
    // prices not asked.
    bool fifo = false;
    bool dod_analit = true;
    double* sum_netto = nullptr;
    bool second = false;  // the data layout of the applications above 5
    bool issue = false;   // an internal issue: goods and lots only as they exist
};

class Run {
  public:
    Run(int nMag, int nCo, Target target)
        : mag_(nMag),
          co_(nCo),
          target_(target),
          t_(*db::areas().find("tymczas")),
          s_(*db::areas().find("stan_mag")),
          k_(*db::areas().find("tym_kol")) {}

    bool go();

  private:
    bool write(const std::string& line) {
        const std::string l = line + "\r\n";
        return fs::fwrite(h_, l) == static_cast<long>(l.size());
    }
    bool find_lookup(const char* kind, const std::string& code);
    // The record supplying the goods data: with the lookup lists (nCo 1) the lookup record of
    // the code (false when there is none), else the collected record itself.
    bool supplying_record(const char* kind, const std::string& code) {
        const uint32_t rec = k_.recno();
        const bool found = co_ != 1 || find_lookup(kind, code);
        if (!found || co_ != 1) k_.go_to(rec);
        return found;
    }
    // A missing goods card offered for adding in the goods list, then looked up again; the
    // identification line's end.
    std::string offered_card(const std::string& line, const char* added) {
        if (target_.stocktaking && !target_.dod_analit) return line + "brak towaru w magazynie";
        add_card();
        if (!card_by_code(material_)) return line + "nie dodany do magazynu";
        take_card();
        found_ = true;
        return line + added;
    }
    bool card_by_code(const std::string& material) {
        s_.set_order(kOrderCard);
        return s_.seek(Value(text::_pl(suite::branch_key() + "11" + material + mag3(rec_mag_))));
    }
    bool card_by_barcode(const std::string& kod) {
        s_.set_order(kOrderBarcode);
        const bool f = s_.seek(Value(text::_pl(suite::branch_key() + "11" + kod)));
        s_.set_order(kOrderCard);
        return f;
    }
    void take_card() {
        grupa_ = db::field_value(s_, "grupa");
        jm_ = db::field_value(s_, "jm");
        vat_ = db::field_value(s_, "vat_symbol");
        nazwa_ = db::field_text(s_, "nazwa_mat");
    }
    void add_card(bool complete = false);
    std::string identify_towar();
    std::string identify_kod();
    bool price_and_item();
    // The price, lot and item of a record of an internal issue: the lot looked up, never
    // appended; the quantity checked against the stock; or spread over the lots per FIFO.
    bool price_and_issue();
    void fill_item(double cena);
    // Whether the line of the current record at the price fits the document's line fields.
    bool item_fits(double cena) const;

    // The second layout (applications above 5): lookup records carry a warehouse, and a goods
    // code or barcode is settled as ok_tow_mag / ok_kod_mag settle it.
    bool ok_tow_mag(const std::string& material);
    bool ok_kod_mag(const std::string& kod, const std::string& material, const std::string& cmag);
    std::string identify_towar_2();
    std::string identify_kod_2();

    int mag_, co_;
    int rec_mag_ = 0;  // the warehouse of the record under work
    // Counts of a stocktaking that did not become a line (no lot at the price taken): the
    // operator is told on screen at the end of the copy, not only in the report.
    int left_out_ = 0;
    // The lines of the document that this run corrected or added.
    std::set<uint32_t> written_;
    // Records whose line would not fit the document's line fields (refused, named in the report).
    int too_wide_ = 0;
    Target target_;
    db::WorkArea &t_, &s_, &k_;
    int h_ = -1;
    int nKtoraCena_ = 0;
    std::string material_, nazwa_, kod_;
    Value grupa_, jm_, vat_;
    bool found_ = false;
    bool jest_analityka_ = false;
};

bool Run::find_lookup(const char* kind, const std::string& code) {
    const std::string wyroznik = padr(kind, 8);
    k_.set_order(3);
    for (bool f = k_.seek(Value(text::_pl(wyroznik + code))); f && !k_.eof(); k_.skip(1)) {
        if (text::_pl(db::field_text(k_, "wyroznik") + db::field_text(k_, "identyf1"))
                .compare(0, wyroznik.size() + code.size(), text::_pl(wyroznik + code)) != 0)
            break;
        if (db::field_text(k_, "wyroznik") == wyroznik && db::field_text(k_, "identyf1") == code)
            return true;
    }
    return false;
}

// A missing goods card offered to the operator in the goods list, pre-filled; complete: the card
// exists and only lacks the barcode, which the list's proposal adds to it.
void Run::add_card(bool complete) {
    goods::ViewMaterArgs a;
    a.wybr_m = material_;
    a.aNewTowar = Value::array(
        {Value(material_), Value(static_cast<double>(rec_mag_)), Value(nazwa_), Value(kod_)});
    if (complete) a.aNewTowar.arr().push_back(Value(true));
    {
        db::KeepArea keep(&s_, db::KeepArea::kOrderRecord);
        db::AreaGuard sel(db::areas().current_area());
        goods::above::view_mater("wybor", a);
    }
}

std::string Run::identify_towar() {
    material_ = db::field_text(k_, "identyf1");
    std::string line = "towar: " + material_;
    if (!supplying_record("Towar:", material_))
        return line + std::string(20, ' ') + ": brak towaru z pliku Lookup2";
    kod_ = db::field_text(k_, "identyf2");
    nazwa_ = db::field_text(k_, "nazwa");
    line += ", kod: " + kod_ + ": ";
    if (target_.issue && alltrim(material_).empty()) return line + "brak skrotu towaru";
    if (card_by_code(material_)) {
        take_card();
        found_ = true;
        return line + "istnieje w magazynie";
    }
    if (target_.issue) return line + "nie istnieje w magazynie";
    if (alltrim(material_).empty()) return line + "brak skrotu towaru";
    return offered_card(line, "dodany do magazynu");
}

std::string Run::identify_kod() {
    kod_ = db::field_text(k_, "identyf1");
    std::string line = "kod: " + kod_;
    if (!supplying_record("Kod:", kod_))
        return line + std::string(22, ' ') + ": brak towaru z pliku Lookup1";
    const std::string from_lookup = db::field_text(k_, "identyf2");
    material_ = padr(from_lookup, 13);
    nazwa_ = db::field_text(k_, "nazwa");
    line += ", towar: " + from_lookup + ": ";
    if (card_by_barcode(kod_)) {
        if (co_ == 1 && db::field_text(s_, "material") != material_)
            return line + "bledny skrot towaru";
        found_ = true;
        take_card();
        if (co_ != 1) material_ = db::field_text(s_, "material");
        // The card by barcode stands; the lot and item steps use its code and warehouse.
        return line + "towar istnieje w magazynie";
    }
    if (co_ == 1 && alltrim(material_).empty()) return line + "brak nazwy lub skrotu";
    if (target_.issue) return line + "towar nie istnieje w magazynie";
    if (target_.stocktaking && !target_.dod_analit) return line + "brak towaru w magazynie";
    add_card();
    const bool again = co_ == 1 ? card_by_code(material_) : card_by_barcode(kod_);
    if (again) {
        if (co_ != 1) material_ = db::field_text(s_, "material");
        take_card();
        found_ = true;
        return line + "dodany do magaznyu";
    }
    return line + "nie dodany do magazynu";
}

bool Run::ok_tow_mag(const std::string& material) {
    s_.set_order(kOrderCard);
    const std::string key = text::_pl(suite::branch_key() + "11" + material);
    if (!s_.seek(Value(key))) return false;
    const uint32_t first = s_.recno();
    s_.skip(1);
    const bool another = !s_.eof() && db::field_text(s_, "material") == material &&
                         db::field_text(s_, "filt") == "11" &&
                         text::_pl(suite::branch_key()) ==
                             text::_pl(db::field_text(s_, "przeds") + db::field_text(s_, "zaklad"));
    if (!another) {
        s_.go_to(first);
        return true;
    }
    return card_by_code(material);
}

bool Run::ok_kod_mag(const std::string& kod, const std::string& material, const std::string& cmag) {
    memvar::PrivateScope scope;
    const double where = alltrim(cmag).empty() ? rec_mag_ : val(cmag);
    scope.declare("sp_mag_szu", Value(where));
    goods::BarcodeHit hit;
    goods::BarcodeSearch how;
    how.gdzie = "z";
    how.lWybTowar = true;
    if (!goods::szukaj_kod(kod, hit, how)) return false;
    if (!alltrim(material).empty() && db::field_text(s_, "material") != material) return false;
    if (!alltrim(cmag).empty() && db::field_num(s_, "magazyn") != val(cmag)) return false;
    return true;
}

std::string Run::identify_towar_2() {
    material_ = db::field_text(k_, "identyf1");
    std::string line = "towar: " + material_;
    if (!supplying_record("Towar:", material_))
        return line + std::string(20, ' ') + ": brak towaru z pliku Lookup2";
    const std::string cmag = db::field_text(k_, "cmag");
    nazwa_ = padr(db::field_text(k_, "nazwa"), 40);
    line += ", kod: " + kod_ + ": ";
    bool found = false;
    if (!alltrim(cmag).empty()) {
        rec_mag_ = static_cast<int>(val(cmag));
        found = card_by_code(material_);
    } else {
        found = ok_tow_mag(material_);
    }
    if (found) {
        rec_mag_ = static_cast<int>(db::field_num(s_, "magazyn"));
        take_card();
        kod_ = db::field_text(s_, "kodpaskowy");
        found_ = true;
        return line + "istnieje w magazynie";
    }
    if (alltrim(material_).empty()) return line + "brak skrotu towaru";
    rec_mag_ = alltrim(cmag).empty() ? mag_ : static_cast<int>(val(cmag));
    return offered_card(line, "dodany do magazynu");
}

std::string Run::identify_kod_2() {
    kod_ = db::field_text(k_, "identyf1");
    std::string line = "kod: " + kod_;
    if (!supplying_record("Kod:", kod_))
        return line + std::string(22, ' ') + ": brak towaru z pliku Lookup1";
    line += ", towar: " + material_ + ": ";
    const std::string cmag = db::field_text(k_, "cmag");
    material_ = padr(db::field_text(k_, "identyf2"), 13);
    if (!alltrim(cmag).empty()) rec_mag_ = static_cast<int>(val(cmag));
    if (ok_kod_mag(kod_, material_, cmag)) {
        material_ = db::field_text(s_, "material");
        rec_mag_ = static_cast<int>(db::field_num(s_, "magazyn"));
        // The card's name too: a lot made for a new price, and the line, carry it.
        take_card();
        found_ = true;
        return line;
    }
    if (target_.stocktaking && !target_.dod_analit) return line + "brak towaru w magazynie";
    if (alltrim(material_).empty()) return line + "brak skrotu towaru";
    // The goods' card is in the warehouse and only lacks this barcode: the list adds it there.
    if (card_by_code(material_)) {
        add_card(true);
        if (!card_by_code(material_)) return line + "nie dodany do magazynu";
        take_card();
        found_ = true;
        return line + "dodany do magaznyu";
    }
    if (alltrim(nazwa_).empty()) nazwa_ = padr(material_, 40);
    return offered_card(line, "dodany do magaznyu");
}

bool Run::item_fits(double cena) const {
    const double ilosc = db::field_num(k_, "ilosc");
    const double wartosc = e_round(ilosc * cena, 2);
    if (!db::number_fits(t_, "ilosc", ilosc) || !db::number_fits(t_, "cena", e_round(cena, 2)) ||
        !db::number_fits(t_, "wartosc_p", wartosc))
        return false;
    const std::string operacja = alltrim(memvar::text("operacja"));
    const bool purchase = !target_.stocktaking && !operacja.empty() &&
                          std::string("4_5a_5b_5c_5").find(operacja) != std::string::npos;
    if (!purchase || !memvar::log("p_vat")) return true;
    const double kw = wartosc * suite::getprocptu(vat_) / 100;
    return db::number_fits(t_, "kw_podatku", kw) && db::number_fits(t_, "wart_brut", wartosc + kw);
}

void Run::fill_item(double cena) {
    auto put = [&](const char* f, const Value& v) {
        if (db::has_field(t_, f)) db::put_field(t_, f, v);
    };
    const double ilosc = db::field_num(k_, "ilosc");
    for (const char* f : {"magazyn", "material", "nazwa_mat", "grupa"})
        put(f, db::field_value(s_, f));
    put("ilosc", Value(ilosc));
    put("jm", jm_);
    put("cena", Value(e_round(cena, 2)));
    const double wartosc = e_round(ilosc * cena, 2);
    put("wartosc_p", Value(wartosc));
    put("vat_symbol", vat_);
    if (target_.stocktaking) {
        put("old_cena", Value(e_round(cena, 2)));
        *target_.sum_netto += wartosc;
        return;
    }
    const std::string operacja = alltrim(memvar::text("operacja"));
    const bool purchase =
        !operacja.empty() && std::string("4_5a_5b_5c_5").find(operacja) != std::string::npos;
    if (!purchase) return;
    if (memvar::log("p_vat")) {
        put("old_vat", vat_);
        const double kw = wartosc * suite::getprocptu(vat_) / 100;
        put("kw_podatku", Value(kw));
        put("wart_brut", Value(wartosc + kw));
    }
    put("odl_vat", Value("P"));
}

bool Run::price_and_issue() {
    Value& cena_v = memvar::assign("_cena", Value(0.0));
    const double zebrana = db::field_num(k_, "cena");
    if (zebrana != 0) {
        const Value gross = db::field_value(*db::areas().find("kole_urz"), "czy_brutto");
        cena_v = Value(documents::csp_obl(zebrana, Value("n"), Value(true), gross));
    } else {
        cena_v = Value(kl_wyb_cene(material_, rec_mag_, nazwa_, kod_, nKtoraCena_, true));
    }
    const double cena = memvar::num("_cena");
    std::string line = padr("   Cena: " + str(cena, 13, 2) + ": ", kPricePart);
    // The FIFO kind stands for the record it was chosen for (and, as 11, for every record
    // without a price); a collected price names its own lot.
    if (zebrana == 0 && (nKtoraCena_ == 10 || nKtoraCena_ == 11)) {
        std::string cLine1;
        card_by_code(material_);
        kl_fifo_ww(cLine1);
        return write(line + cLine1);
    }
    s_.set_order(kOrderLot);
    const bool lot = s_.seek(Value(text::_pl(suite::branch_key() + "0 " + material_ +
                                             str(e_round(cena, 3), 13, 2) + mag3(rec_mag_))));
    s_.set_order(kOrderCard);
    if (!lot) return write(line + "brak analityki");
    memvar::assign("lZamow", Value(false));
    memvar::assign("_grupa", db::field_value(s_, "grupa"));
    memvar::assign("_ilosc", db::field_value(k_, "ilosc"));
    memvar::assign("_material", Value(material_));
    memvar::assign("_magazyn", Value(static_cast<double>(rec_mag_)));
    memvar::assign("_typ", Value("rozchod_wew"));
    const Value lot_grupa = db::field_value(s_, "grupa"),
                lot_name = db::field_value(s_, "nazwa_mat");
    const std::string uwagi = db::field_text(s_, "uwagi");
    db::AreaGuard sel(t_.number());
    if (!db::_appe_blan()) return write(line + "nie dodany do dokumentu");
    const double ilosc = db::field_num(k_, "ilosc");
    db::put_field(t_, "material", Value(material_));
    db::put_field(t_, "magazyn", Value(static_cast<double>(rec_mag_)));
    db::put_field(t_, "ilosc", Value(ilosc));
    db::put_field(t_, "cena", Value(e_round(cena, 3)));
    Value error(std::string{});
    warehouse::ZOkIloscArgs z;
    z.spr_cenka = cena;
    z.uw = uwagi;
    z.cTextError = &error;
    z.lValid = false;
    if (!warehouse::z_ok_ilosc(z)) {
        // A refused quantity leaves no blank line on the document.
        t_.delete_record();
        t_.table().flush_record();
        return write(line + error.as_str());
    }
    db::put_field(t_, "nazwa_mat", lot_name);
    db::put_field(t_, "grupa", lot_grupa);
    db::put_field(t_, "jm", jm_);
    db::put_field(t_, "vat_symbol", vat_);
    db::put_field(t_, "wartosc_p", Value(e_round(ilosc * cena, 2)));
    t_.table().flush_record();
    return write(line + "dodany do dokumentu");
}

// The price, the lot and the item of a found record, and its price line; false when the line
// could not be written.
bool Run::price_and_item() {
    if (target_.issue) return price_and_issue();
    double cena = 0;
    const double zebrana = db::field_num(k_, "cena");
    if (target_.fifo) {
        // Per FIFO the lots give the prices.
    } else if (zebrana != 0) {
        const Value gross = db::areas().find("kole_urz")
                                ? db::field_value(*db::areas().find("kole_urz"), "czy_brutto")
                                : Value(false);
        cena = documents::csp_obl(zebrana, Value("n"), Value(true), gross);
    } else {
        cena = kl_wyb_cene(material_, rec_mag_, nazwa_, kod_, nKtoraCena_,
                           target_.stocktaking && target_.jak_wpisac == 1);
    }
    // The editor's price of the item worked on is left at the last record's price.
    if (!target_.stocktaking && memvar::find("_cena")) memvar::assign("_cena", Value(cena));
    std::string line = padr("   Cena: " + str(cena, 13, 2) + ": ", kPricePart);
    const bool fifo_kind =
        target_.stocktaking && (target_.fifo || nKtoraCena_ == 10 || nKtoraCena_ == 11);
    const double cena2 = e_round(cena, 2);
    if (!fifo_kind && !item_fits(cena)) {
        // Refused whole, before its lot or line is written: no data width error half-way.
        ++too_wide_;
        return write(line + "wartos`c` pozycji za dux`a");
    }
    if (!fifo_kind) {
        s_.set_order(kOrderLot);
        jest_analityka_ = s_.seek(Value(text::_pl(suite::branch_key() + "0 " + material_ +
                                                  str(cena2, 13, 2) + mag3(rec_mag_))));
        if (!jest_analityka_) {
            if (target_.stocktaking && !target_.dod_analit) {
                line += "brak analityki w magazynie";
                ++left_out_;
            } else {
                const Value card_grupa = grupa_, card_vat = vat_;
                db::AreaGuard sel(s_.number());
                if (db::_appe_blan()) {
                    db::put_field(s_, "przeds", Value(suite::przeds()));
                    db::put_field(s_, "zaklad", Value(suite::zaklad()));
                    db::put_field(s_, "filt", Value("0 "));
                    db::put_field(s_, "magazyn", Value(static_cast<double>(rec_mag_)));
                    db::put_field(s_, "material", Value(material_));
                    db::put_field(s_, "nazwa_mat", Value(nazwa_));
                    db::put_field(s_, "cena", Value(cena2));
                    db::put_field(s_, "grupa", card_grupa);
                    db::put_field(s_, "vat_symbol", card_vat);
                    s_.table().flush_record();
                    db::_db_unlock(0);
                    jest_analityka_ = true;
                } else {
                    line += "brak analityki";
                    if (target_.stocktaking) ++left_out_;
                }
            }
        }
        s_.set_order(kOrderCard);
    }
    bool add = true;
    if (target_.stocktaking && target_.jak_wpisac == 2 && jest_analityka_ && !fifo_kind) {
        // The first line of the goods in the warehouse at the price (rounded) is corrected: the
        // count replaces what the line held before the run, the counts of the run add up.
        db::KeepArea keep(&t_, db::KeepArea::kOrderRecord);
        t_.set_order(0);
        const std::string mat = db::field_text(s_, "material");
        const double mag = db::field_num(s_, "magazyn");
        for (t_.go_top(); !t_.eof(); t_.skip(1)) {
            if (t_.table().deleted()) continue;
            if (db::field_text(t_, "material") != mat || db::field_num(t_, "magazyn") != mag ||
                str(db::field_num(t_, "cena"), 13, 2) != str(e_round(cena, 3), 13, 2))
                continue;
            const bool counted_in_run = !written_.insert(t_.recno()).second;
            const double ilosc =
                db::field_num(k_, "ilosc") + (counted_in_run ? db::field_num(t_, "ilosc") : 0);
            const double nowa = e_round(ilosc * cena, 2);
            *target_.sum_netto += nowa - db::field_num(t_, "wartosc_p");
            db::put_field(t_, "ilosc", Value(ilosc));
            db::put_field(t_, "wartosc_p", Value(nowa));
            t_.table().flush_record();
            line += "pozycja skorygowana";
            add = false;
            break;
        }
    }
    if (add && fifo_kind && target_.jak_wpisac == 1) {
        // The count spread over the goods' lots, one line per lot; the total follows them.
        std::string cLine1;
        card_by_code(material_);
        const double before = memvar::num("suma_wart");
        stock::above::kl_fifo_in(db::field_num(k_, "ilosc"), cLine1);
        *target_.sum_netto += memvar::num("suma_wart") - before;
        memvar::assign("suma_wart", Value(before));
        line += cLine1;
    } else if (add && jest_analityka_ && !fifo_kind) {
        db::AreaGuard sel(t_.number());
        if (db::_appe_blan()) {
            fill_item(cena);
            t_.table().flush_record();
            written_.insert(t_.recno());
            line += "dodany do dokumentu";
        } else {
            line += "nie dodany do dokumentu";
            if (target_.stocktaking) ++left_out_;
        }
    }
    return write(line);
}

bool Run::go() {
    const std::string path = kl_rap_plik();
    h_ = fs::fcreate(path);
    if (h_ < 0) {
        report_not_made();
        return false;
    }
    fs::HandleCloser close{h_};
    if (!write(padc(text::_p("Raport z przebiegu kopiowania towaro`w z kolektora"), kReportWidth)) ||
        !write(std::string(kReportWidth, ' '))) {
        tk::kom3(Value("Nie udana pro`ba zapisania informacji do raportu!"), 0, 0, 3);
        return false;
    }
    WarehouseRates rates;
    if (!rates) return false;
    tk::WindowGuard note(tk::kom4(Value("kopiowanie towaro`w na dokument...")));
    tk::ProgressBar bar;
    db::KeepArea keep_k(&k_, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(&s_, db::KeepArea::kOrderRecord);
    db::KeepArea keep_t(&t_, db::KeepArea::kOrderRecord);
    // The collected records, in the order of the file.
    std::vector<uint32_t> collected;
    k_.set_order(0);
    for (k_.go_top(); !k_.eof(); k_.skip(1)) {
        if (k_.table().deleted()) continue;
        const std::string w = alltrim(db::field_text(k_, "wyroznik"));
        if (w == "KOD:" || w == "TOWAR:") collected.push_back(k_.recno());
    }
    if (collected.empty()) {
        tk::kom3(Value("Brak danych w bazie tymczasowej kolektora!"), 0, 0, 3);
        return true;
    }
    s_.set_order(kOrderCard);
    const std::string blank_mat(13, ' '), blank_name(40, ' '), blank_code(13, ' ');
    for (size_t i = 0; i < collected.size(); ++i) {
        bar.step(static_cast<double>(i + 1), static_cast<double>(collected.size()));
        k_.go_to(collected[i]);
        // The FIFO kind picked for one record stands for that record alone, also when the
        // next one carries a price of its own and is not priced through the choice.
        if (nKtoraCena_ == 10) nKtoraCena_ = 1;
        found_ = false;
        rec_mag_ = mag_;
        material_ = blank_mat;
        nazwa_ = blank_name;
        kod_ = blank_code;
        const bool towar = alltrim(db::field_text(k_, "wyroznik")) == "TOWAR:";
        const std::string line = target_.second ? (towar ? identify_towar_2() : identify_kod_2())
                                                : (towar ? identify_towar() : identify_kod());
        if (!write(line)) {
            tk::kom3(Value::array({Value("Bl`a`d w trakcie zapisu raportu o kopiowaniu"),
                                   Value("towaro`w z kolektora."), Value("Koniec przetwarzania!")}),
                     0, 0, 3);
            return false;
        }
        k_.go_to(collected[i]);
        if (found_ && !price_and_item()) {
            tk::kom3(Value::array({Value("Bl`a`d w trakcie zapisu raportu o kopiowaniu"),
                                   Value("towaro`w z kolektora."), Value("Koniec przetwarzania!")}),
                     0, 0, 3);
            return false;
        }
    }
    if (too_wide_ > 0) {
        note.close();
        tk::kom3(Value::array({Value("Nie przeniesiono na dokument " + std::to_string(too_wide_) +
                                     " pozycji z kolektora:"),
                               Value("wartos`c` pozycji za dux`a dla dokumentu."),
                               Value("Szczego`l`y w raporcie kopiowania (Ctrl+K).")}),
                 0, 0, 0);
    }
    if (left_out_ > 0) {
        note.close();
        tk::kom3(Value::array({Value("Nie przeniesiono na dokument " + std::to_string(left_out_) +
                                     " pozycji z kolektora:"),
                               Value("brak analityki w magazynie w wybranej cenie."),
                               Value("Szczego`l`y w raporcie kopiowania (Ctrl+K).")}),
                 0, 0, 0);
    }
    return true;
}

}  // namespace

namespace {
bool stocktaking_run(int nMag, int nCo, double& sum_netto, const Value& lDodAnalit, bool second);
}  // namespace

bool kl_tym2tym(int nMag, int nCo) {
    return Run(nMag, nCo, Target{}).go();
}

bool kl_tym2ww(int nMag, int nCo) {
    memvar::PrivateScope scope;
    scope.declare("_cena", Value(0.0));
    Target target;
    target.issue = true;
    return Run(nMag, nCo, target).go();
}

bool kl_tym2ty1(int nMag, int nCo) {
    Target target;
    target.second = true;
    return Run(nMag, nCo, target).go();
}

bool kl_tym2inw(int nMag, int nCo, double& sum_netto, const Value& lDodAnalit) {
    return stocktaking_run(nMag, nCo, sum_netto, lDodAnalit, false);
}

bool kl_tym2in1(int nMag, int nCo, double& sum_netto, const Value& lDodAnalit) {
    return stocktaking_run(nMag, nCo, sum_netto, lDodAnalit, true);
}

namespace {

bool stocktaking_run(int nMag, int nCo, double& sum_netto, const Value& lDodAnalit, bool second) {
    Target target;
    target.second = second;
    target.stocktaking = true;
    target.dod_analit = !lDodAnalit.is_log() || lDodAnalit.log();
    target.sum_netto = &sum_netto;
    // The report is made first: a copy that cannot be reported asks nothing.
    if (const int h = fs::fcreate(kl_rap_plik()); h < 0) {
        report_not_made();
        return false;
    } else {
        fs::fclose(h);
    }
    db::WorkArea& t = *db::areas().find("tymczas");
    bool has_lines = false;
    {
        db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
        t.set_order(0);
        for (t.go_top(); !t.eof() && !has_lines; t.skip(1)) has_lines = !t.table().deleted();
    }
    // The first layout leaves an empty document without a way chosen (new lines, the price
    // chooser offering no lot-by-lot placement); the second takes new lines and asks below.
    target.jak_wpisac = second ? 1 : 0;
    if (has_lines)
        target.jak_wpisac = tk::_alert(
            Value("Wybierz sposo`b zapisu towaro`w na dokument:"),
            Value::array({Value("Nowe pozycje"), Value("Korekta istnieja`cych")}), 1, Value(),
            Value::array({Value("Dokument posiada jux` wprowadzone pozycje"),
                          Value("Dane z kolektora mox`na wprowadzic` na 2 sposoby:"),
                          Value("Nowe pozycje - towary  be`da` wprowadzone  jako nowe  pozycje"),
                          Value("Korekta istnieja`cych - dla towaro`w z kolektora istnieja`cych"),
                          Value("    na dokumencie zostana` zmodyfikowane ilos`ci, a pozostal`e"),
                          Value("    wprowadzone jako nowe pozycje                          ")}));
    if (second && target.jak_wpisac == 1)
        target.fifo =
            tk::_alert(Value("Wybierz sposo`b wprowadzania analityk"),
                       Value::array({Value("FIFO"), Value("Wg ceny")}), 2, Value(),
                       Value::array(
                           {Value("Program ma mox`liwos`c` wprowadzenia analityk"),
                            Value("dla wszystkich towaro`w z kolektora wg zasady FIFO [FIFO],"),
                            Value("lub zgodnie z cena` odczytana` z kolektora [Wg ceny].")})) != 2;
    return Run(nMag, nCo, target).go();
}

}  // namespace

}  // namespace devices::collectors
