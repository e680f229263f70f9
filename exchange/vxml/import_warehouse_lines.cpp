// FI_PW_POZ and FI_OK_ILOSC: the lines of an imported warehouse document into the work table.
//
// Two passes over "Tabela-pozycje": the first checks each line and appends its row (goods code,
// warehouse, quantity, purchase price, value and, for a purchase receipt, its VAT), booking an
// internal issue's quantity as taken off when the stock allows it; the second finds or adds each
// line's goods card, makes sure of the lot of the row's purchase price and completes the row
// from the card. Row n belongs to the n-th "Pozycja". Cards and lots are written straight into
// STAN_MAG; STAN_MAG is put back as the call found it, on every way out.
#include <cmath>
#include <string>
#include <utility>

#include "documents/documents.h"
#include "exchange/vxml/import_goods.h"
#include "exchange/vxml/import_outcome.h"
#include "exchange/vxml/import_values.h"
#include "exchange/vxml/import_warehouse.h"
#include "exchange/vxml/import_warehouse_state.h"
#include "exchange/vxml/tree_helpers.h"
#include "orders/orders.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/xml_tree.h"
#include "stock/journal/engine.h"
#include "stock/records/records.h"
#include "stock/stock.h"

namespace exchange {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
using namespace import_detail;

namespace {

LinePointHook& line_point_hook() {
    static LinePointHook hook;
    return hook;
}

constexpr int kOrderLot = 2;
constexpr int kOrderCard = 4;
constexpr double kValueLimit = 999999999999.99;

// The warehouse of a line: the default one when forced or when the branch has no such
// warehouse. A line whose warehouse the branch does not have either way is refused (okdok
// false): no goods card nor lot is made in a warehouse the branch lacks.
bool line_warehouse(double& magazyn, bool& okdok, std::string& opisbledu) {
    if (!read_line_warehouse(magazyn, opisbledu)) return false;
    if (!L("vxml_wmag") && !branch_warehouse(magazyn)) magazyn = N("vxml_mag");
    if (!branch_warehouse(magazyn)) {
        okdok = false;
        opisbledu = missing_warehouse(magazyn);
    }
    return true;
}

double round2(double x) {
    return platform::e_round(x, 2);
}

// Whether a line's quantity, price and value fit the row's fields: a number too large for its
// field is refused by name, never cut or left to fail half-way. The price is the file's: the row
// keeps it to the grosz, the value is the quantity at the price as the file gives it.
// value false: the value is left to the stock check of an issue line, which refuses a value
// past the field's range by its own text.
bool line_numbers_fit(double ilosc, double cena, const char* price_element, std::string& opisbledu,
                      bool value = true) {
    return value_fits("tymczas", "ilosc", "Ilosc", Value(ilosc), opisbledu) &&
           value_fits("tymczas", "cena", price_element, Value(round2(cena)), opisbledu) &&
           (!value ||
            value_fits("tymczas", "wartosc_p", "Ilosc", Value(round2(ilosc * cena)), opisbledu));
}

// A quantity as the row's field keeps it: the stock check, the booking, the row and the value
// all take that one number, never the longer one the file gave.
double as_the_row_keeps(double ilosc) {
    const db::WorkArea& tym = area("tymczas");
    const int i = tym.table().field_index("ilosc");
    if (i < 0) return ilosc;
    return platform::e_round(ilosc, tym.table().fields()[static_cast<size_t>(i)].decimals);
}

// The goods and warehouse a refused line's text begins with.
std::string line_head(const std::string& material, double magazyn) {
    return "Mat.: " + platform::alltrim(material) + ", mag.: " + platform::str(magazyn, 3);
}

// A negative price would make a lot of that price and a document of negative value.
void refuse_negative_price(const std::string& code, bool& okdok, std::string& opisbledu) {
    okdok = false;
    opisbledu = "Ujemna cena towaru " + platform::alltrim(code);
}

}  // namespace

bool fi_ok_ilosc(const std::string& material, double magazyn, double old_il, double ilosc,
                 double spr_cena, std::string& cTextError) {
    const std::string head = line_head(material, magazyn);
    if (ilosc < 0) {
        cTextError = head + " Ujemna ilosc";
        return false;
    }
    if (ilosc == 0) {
        cTextError = head + " Ilosc rowna ZERO";
        return false;
    }
    db::WorkArea& tym = area("tymczas");
    db::WorkArea& stan = area("stan_mag");
    const double booked = db::field_num(tym, "old_ilosc");
    const double change = stock::zdj_ile_dod(stock::kRozchodWew, Value(1), booked, old_il, ilosc);
    const bool control = L("sp_kontrol");
    if (control) {
        db::AreaGuard g(stan.number());
        if (!orders::ok_rezerwacja(ilosc, 0, change < 0 ? change : 0, false, 2, false)) {
            cTextError = head + " Blad rezerwacji towaru";
            return false;
        }
    }
    // The semaphore of the lot, held from the read of its free quantity to the booking.
    struct Semaphore {
        bool held = false;
        db::WorkArea* w = nullptr;
        ~Semaphore() {
            if (!held) return;
            db::AreaGuard g(w->number());
            db::semaf_f(true);
        }
    } sem{false, &stan};
    {
        db::KeepArea keep(&stan, db::KeepArea::kOrderRecord);
        select(stan);
        stan.set_order(kOrderLot);
        if (!stan.seek(Value(lot_key(material, stock::po_den(spr_cena), magazyn)))) {
            keep.restore();
            select(tym);
            cTextError = head + " Brak analityki";
            return false;
        }
        if (control && !L("sp_uj_stan")) {
            if (!stock::bezp_sem_t(true, true, true)) {
                keep.restore();
                select(tym);
                cTextError = "Blad blokady semaforowej";
                return false;
            }
            sem.held = true;
            const double free = stock::il_mat_dost();
            keep.restore();
            select(tym);
            if (-change > free) {
                cTextError = head + " Brak w magazynie";
                return false;
            }
        }
    }
    select(tym);
    if (round2(ilosc * spr_cena) > kValueLimit) {
        cTextError = head + " Przrekroczony zakres pola !";
        return false;
    }
    stock::ZdjZap1Args a;
    a.cOperacja = T("_typ");
    a.nOperKier = 1;
    a.cMater = db::field_text(stan, "material");
    a.nMag = static_cast<int>(db::field_num(stan, "magazyn"));
    a.nCena = spr_cena;
    a.nilPocz = booked;
    a.nilStara = old_il;
    a.nilNowa = ilosc;
    a.lLock = true;
    a.lZmCeny = true;
    a.cUwagi = Value("");
    a.lUsuwacUwagi = false;
    const bool ok = stock::zdj_zap1(a);
    select(tym);
    if (!ok) {
        cTextError = head + " blad rezerwacji ilosci zdjetych";
        return false;
    }
    return true;
}

void set_line_point_hook(LinePointHook hook) {
    line_point_hook() = std::move(hook);
}

bool fi_pw_poz(bool& okdok, std::string& opisbledu, const Value& gr_kontr, bool lNettoSp) {
    okdok = true;
    const std::string op = T("operacja");
    const bool purchase = op == "4";
    const bool issue = op == "1";
    db::WorkArea& tym = area("tymczas");
    db::WorkArea& stan = area("stan_mag");
    bool reads = va_childnode(std::string("Tabela-pozycje"), opisbledu);
    if (reads) first_line(okdok, opisbledu);
    select(tym);
    tym.go_top();
    // Step 2 of the first pass: STAN_MAG as it was, whatever way the reader leaves.
    db::KeepArea keep_stan(&stan, db::KeepArea::kOrderRecord);
    stan.set_order(kOrderCard);
    bool end = false;
    while (reads && okdok && !end) {
        std::string code;
        double magazyn = 0, ilosc = 0, cena = 0;
        const LineEntry line = enter_line("Brak wezla: Pozycja", okdok, opisbledu);
        if (!line.line) break;
        reads = line.towar;
        Value v;
        bool taken = true;
        if (reads) reads = line_taken(taken, opisbledu);
        if (reads && !taken) {
            // A line of another branch: no row, the reader on to the next line.
            reads = va_parentnode(opisbledu) && va_parentnode(opisbledu);
            if (reads) end = !tk::ie_nextnode();
            continue;
        }
        if (reads) reads = read_value("Skrot", v, opisbledu, true);
        if (reads) code = goods_code(text_of(v));
        const Value skrot = v;
        if (reads) reads = line_warehouse(magazyn, okdok, opisbledu);
        // A code longer than the goods code is refused: cut, it would name other goods.
        if (reads && okdok && !value_fits("stan_mag", "material", "Skrot", skrot, opisbledu))
            okdok = false;
        if (reads && okdok && issue && !stan.seek(Value(card_key(code, magazyn)))) {
            okdok = false;
            opisbledu = "Brak towaru: " + platform::alltrim(code) + " w mag. " +
                        platform::alltrim(platform::str(magazyn, 3));
        }
        if (reads) reads = va_parentnode(opisbledu);
        if (reads && okdok) reads = read_value("Ilosc", v, opisbledu, true);
        if (reads && okdok) ilosc = as_the_row_keeps(num_of(v));
        // A receipt of a negative quantity would take stock off past every stock check (an
        // issue line's own check refuses it).
        if (reads && okdok && !issue && ilosc < 0) {
            okdok = false;
            opisbledu = line_head(code, magazyn) + " Ujemna ilosc";
        }
        if (purchase) {
            std::string symbol;
            double po_bonif = 0;
            if (reads && okdok) reads = read_value("CenaSprzedazy", v, opisbledu, true);
            if (reads && okdok) {
                const Value sprzedazy = v;
                reads =
                    read_value("CenaPoBonifikacie", v, opisbledu, false, Value(num_of(sprzedazy)));
                if (reads) po_bonif = num_of(v);
                if (reads && (num_of(sprzedazy) < 0 || po_bonif < 0))
                    refuse_negative_price(code, okdok, opisbledu);
            }
            if (reads && okdok) {
                bool ok_rate = true;
                reads = fi_st_vat(symbol, ok_rate, opisbledu);
                if (reads && !ok_rate) okdok = false;
            }
            if (reads && okdok) {
                // A purchase in another currency: its prices into zloty at the file's rate,
                // kept whole for the line's value (the price is kept to the grosz below).
                const Value* kurs = platform::memvar::find("imp_kurs");
                if (kurs && kurs->is_num() && kurs->num() > 0 && kurs->num() != 1)
                    po_bonif = po_bonif * kurs->num();
                if (!L("lNetBrSp"))
                    po_bonif = documents::csp_obl(po_bonif, Value("n"), Value(symbol), Value(true));
                else if (!L("p_vat"))
                    // A shop that pays no VAT pays the gross price: its purchase price.
                    po_bonif =
                        round2(po_bonif) +
                        round2(round2(po_bonif) * platform::suite::getprocptu(Value(symbol)) / 100);
                if (!line_numbers_fit(ilosc, po_bonif, "CenaSprzedazy", opisbledu)) okdok = false;
            }
            if (reads && okdok) {
                select(tym);
                if (!tym.append_blank()) {
                    okdok = false;
                    opisbledu = "Nie dopisano pozycji do bazy tymczasowej";
                } else {
                    // The line keeps the price to the grosz its field holds, and the value the
                    // file's document has: its quantity at the price it gives.
                    cena = round2(po_bonif);
                    const double wartosc = round2(ilosc * po_bonif);
                    put(tym, "material", Value(code));
                    put(tym, "magazyn", Value(magazyn, 3, 0));
                    put(tym, "vat_symbol", Value(symbol));
                    put(tym, "old_vat", Value(symbol));
                    put(tym, "ilosc", Value(ilosc));
                    put(tym, "cena", Value(cena));
                    put(tym, "wartosc_p", Value(wartosc));
                    put(tym, "kw_podatku",
                        Value(round2(wartosc * platform::suite::getprocptu(Value(symbol)) / 100)));
                    put(tym, "odl_vat",
                        Value(std::string("EBKP").find(symbol) != std::string::npos ? "N" : "P"));
                }
            }
        } else {
            if (reads && okdok) reads = read_value("CenaZakupu", v, opisbledu, true);
            if (reads && okdok) cena = num_of(v);
            if (reads && okdok && cena < 0) refuse_negative_price(code, okdok, opisbledu);
            // An issue line whose value the stock check refuses is refused there, with its text.
            const bool stock_checks_value = issue && round2(ilosc * cena) > kValueLimit;
            if (reads && okdok &&
                !line_numbers_fit(ilosc, cena, "CenaZakupu", opisbledu, !stock_checks_value))
                okdok = false;
            if (reads && okdok && issue) {
                // The row the check books for is the one about to be appended: its booked
                // quantity is 0, as a blank row's.
                select(tym);
                tym.go_bottom();
                tym.skip();
                okdok = fi_ok_ilosc(code, magazyn, 0, ilosc, cena, opisbledu);
            }
            if (reads && okdok) {
                select(tym);
                if (!tym.append_blank()) {
                    okdok = false;
                    opisbledu = "Nie dopisano pozycji do bazy tymczasowej";
                } else {
                    put(tym, "material", Value(code));
                    put(tym, "magazyn", Value(magazyn, 3, 0));
                    put(tym, "ilosc", Value(ilosc));
                    put(tym, "cena", Value(round2(cena)));
                    put(tym, "wartosc_p", Value(round2(ilosc * cena)));
                }
            }
        }
        if (reads) reads = va_parentnode(opisbledu);
        if (reads && okdok) end = !tk::ie_nextnode();
    }
    // Second pass: the goods cards, the lots and the rows completed from the cards.
    if (reads && okdok) {
        first_line(okdok, opisbledu);
        select(tym);
        tym.go_top();
        end = false;
        while (reads && okdok && !end) {
            const LineEntry line = enter_line("Brak wezla: <Pozycja>", okdok, opisbledu);
            if (!line.line) break;
            reads = line.towar;
            Value v;
            // The lines the first pass passed over have no row: the same are passed over here.
            bool taken = true;
            if (reads) reads = line_taken(taken, opisbledu);
            if (reads && !taken) {
                reads = va_parentnode(opisbledu) && va_parentnode(opisbledu);
                if (reads) end = !tk::ie_nextnode();
                continue;
            }
            std::string code;
            double magazyn = 0, grupa = 1;
            if (reads) reads = read_value("Skrot", v, opisbledu, true);
            if (reads) code = goods_code(text_of(v));
            if (reads) reads = line_warehouse(magazyn, okdok, opisbledu);
            if (reads) reads = read_value("GrupaTowarowa", v, opisbledu, false, Value(1));
            if (reads) grupa = num_of(v);
            if (reads && okdok) reads = fi_tow_synt(code, magazyn, grupa, true, okdok, opisbledu);
            if (reads && okdok) {
                const double cena = db::field_num(tym, "cena");
                const uint32_t card = stan.recno();
                {
                    db::KeepArea keep_lot(&stan, db::KeepArea::kOrderRecord);
                    stan.set_order(kOrderLot);
                    if (!stan.seek(Value(lot_key(code, cena, magazyn)))) {
                        // Looked up again and appended under the table's lock: two stations
                        // importing the same price at once add one lot, not two.
                        if (line_point_hook()) line_point_hook()("new lot");
                        db::AreaGuard g(stan.number());
                        if (!db::_file_lock()) {
                            okdok = false;
                            opisbledu = "Baza STAN_MAG zablokowana przy dopisywaniu analityki " +
                                        platform::alltrim(code);
                        } else {
                            if (!stan.seek(Value(lot_key(code, cena, magazyn)))) {
                                stan.go_to(card);
                                // Outside the document's journal, as a new card: the run's
                                // note names the table first, and the lot is on the disk with
                                // its index before the document is journaled.
                                platform::suite::run_changes_table(stan.table().path());
                                okdok = stock::zrob_appe(code, cena, static_cast<int>(magazyn),
                                                         false, false);
                                if (okdok) {
                                    stan.table().flush_record();
                                    note_added("stan_mag", stan.recno());
                                    stan.table().flush(true);
                                } else
                                    opisbledu =
                                        "Nie dopisano analityki towaru: " + platform::alltrim(code);
                            }
                            db::_db_unlock(0);
                        }
                    }
                }
                stan.go_to(card);
            }
            if (okdok && reads) {
                put(tym, "grupa", db::field_value(stan, "grupa"));
                put(tym, "jm", db::field_value(stan, "jm"));
                if (db::field_num(tym, "cena_sp") == 0) {
                    double cena_sp = 0;
                    {
                        db::AreaGuard g(stan.number());
                        cena_sp = documents::csp_obl(documents::csp_zbaz(gr_kontr),
                                                     Value(lNettoSp ? "n" : "b"), Value(true),
                                                     db::field_value(stan, "czy_brut"));
                    }
                    // A card's net price made gross may outgrow the line's field.
                    if (!sale_price_fits(cena_sp)) {
                        okdok = false;
                        opisbledu = sale_price_refused(code);
                    } else {
                        put(tym, "cena_sp", Value(cena_sp));
                    }
                }
            }
            if (reads) reads = va_parentnode(opisbledu);
            if (reads) reads = va_parentnode(opisbledu);
            if (reads && okdok) {
                select(tym);
                tym.skip();
                end = !tk::ie_nextnode();
            }
        }
    }
    keep_stan.restore();
    select(tym);
    if (reads) reads = va_parentnode(opisbledu);
    return reads;
}

}  // namespace exchange
