// Advance-invoice chains in the save of a chain document: whether the chain ends closed with
// it, which document of the chain takes its goods off stock (the chain walked back to its first
// document and forward to its end, at most 60 documents), the goods of the document taken off
// stock when it takes that role over, its delivery date, the amount a correction of an advance
// gives back, and the order the chain was made from.
//
// Every routine gives NAGLOWEK, DOKUMENT and TYMCZAS back as it found them (record, order).
#include <string>
#include <vector>

#include "documents/currency.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/delivery_dates.h"
#include "sales/sales.h"

using namespace platform;

namespace sales {
namespace {

// The count covers both directions of the walk, with the starting document counted once. The
// refusal text in spr_akt_dok spells out 60 on its own, so the two have to change together.
constexpr int kWalkLimit = 60;

Value lines(std::initializer_list<std::string> l) {
    Value a = Value::array();
    for (const std::string& s : l) a.arr().push_back(Value(s));
    return a;
}

// "ZAMK" counts as no reference too, since val gives 0 for text without digits, while the
// first-document mark -1 passes as one.
bool no_reference(const std::string& ref) {
    return alltrim(ref).empty() || val(ref) == 0;
}

std::string quoted(const std::string& ref) {
    return "\"" + alltrim(ref) + "\"!";
}

// The walk of SPR_AKT_DOK: its direction, the documents visited and the may-change flag.
struct StockWalk {
    // Record number of the document the walk starts from, not of the chain's first document;
    // spr_akt_dok returns here before it turns forward.
    uint32_t first = 0;
    bool backwards = true;
    int visited = 0;
    bool mozna_zmienic = true;
};

// AKT_PIERW(): the first primary document named in the current header's description exists and
// moves stock.
bool akt_pierw(db::WorkArea& n) {
    // The description has fixed columns: 1-3 the document kind, 5-54 its number, 56-65 its date.
    // They are taken before the seek moves the record, and rearranged for the key of order 1:
    // branch, kind, date as dtos, number.
    const std::string opis = substr(db::field_text(n, "opis"), 1, 65);
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 1);
    const Date d = ctod(substr(opis, 56, 10));
    const bool found =
        n.seek(Value(suite::branch_key() + substr(opis, 1, 3) + dtos(d) + substr(opis, 5, 50)));
    const bool moves = found && !db::field_value(n, "czy_nic").as_log();
    db::odtw_obszar(saved);
    return moves;
}

// SPR_AKT_DOK: 1 a document of the chain moved stock, 0 none did, -1 the chain could not be
// walked (with a message). NAGLOWEK is in order 3 and stands on the document to look at.
int spr_akt_dok(db::WorkArea& n, StockWalk& w) {
    // Each pass examines one document and then seeks its neighbour. Started on 102 in the chain
    // 101-102-103, it looks at 102 and 101, turns, goes back to 102 for its next link and ends
    // after 103, with visited at 3.
    for (;;) {
        if (++w.visited > kWalkLimit) {
            tk::kom3(lines({"Brak mox`liwos`ci sprawdzenia aktualizacji stano`w",
                            "magazynowych, ze wzgle`du na przekroczenie liczby",
                            "60 dokumento`w w cia`gu faktur zaliczkowych!"}),
                     0, 0, 3);
            return -1;
        }
        if (!db::field_value(n, "czy_nic").as_log()) {
            w.mozna_zmienic = false;
            return 1;
        }
        std::string ref;
        if (w.backwards) {
            ref = db::field_text(n, "odn_poprz");
            if (val(ref) == -1) {
                w.backwards = false;
                // A secondary first document can name a primary one that already moved stock. That
                // clears the may-change flag but does not end the walk, so a result of 0 can come
                // with the flag cleared, and spr_akt_st tests both.
                if (db::field_num(n, "wtorny") == 1 &&
                    !alltrim(db::field_text(n, "opis")).empty() && akt_pierw(n))
                    w.mozna_zmienic = false;
                n.go_to(w.first);
                ref = db::field_text(n, "odn_nast");
            } else if (alltrim(ref).empty()) {
                // A chain that lost its first-document mark ends here, as at its end.
                return 0;
            }
        } else {
            ref = db::field_text(n, "odn_nast");
        }
        if (!w.backwards && (alltrim(ref).empty() || upper_ascii(alltrim(ref)) == "ZAMK")) return 0;
        // The key takes the reference right-aligned in six characters, so "42" has to become four
        // blanks and 42 to be found.
        if (!n.seek(Value(suite::branch_key() + padl(alltrim(ref), 6)))) {
            tk::kom3(lines({"Brak mox`liwos`ci sprawdzenia", "aktualizacji stano`w magazynowych",
                            "W cia`gu zaliczkowym nie znaleziono",
                            "dokumentu o odnos`niku: " + quoted(ref)}),
                     0, 0, 3);
            return -1;
        }
    }
}

}  // namespace

// The result says whether the chain is to end closed, and cOdnNast carries the matching link:
// "ZAMK" with true, an empty string with false. When no character reference is given, the current
// header's is taken; an added amount that is not a number counts as 0.
bool zamk_c_zal_full(const Value& cOdn_in, const Value& wart_dod_in, const Value& wart_poz_in,
                     const Value& cWykluczenia, const Value& lKorekty, const Value& lKom_in,
                     Value& cOdnNast) {
    cOdnNast = Value("");
    const bool lKom = !lKom_in.is_log() || lKom_in.log();
    double wart_dod = wart_dod_in.is_num() ? wart_dod_in.num() : 0;
    db::WorkArea* n = db::areas().find("naglowek");
    std::string cOdn = cOdn_in.is_char() ? cOdn_in.str()
                       : n && !n->eof()  ? db::field_text(*n, "odnosnik")
                                         : std::string();
    double wart_poz = wart_poz_in.is_num() ? wart_poz_in.num() : 0;
    double zaplacono = 0;
    if (!no_reference(cOdn)) {
        // Value(false) makes f_zal_zapl add up the gross values of the documents, not their
        // payments, despite the variable's name.
        zaplacono = f_zal_zapl(Value(cOdn), Value(false), cWykluczenia, Value(), lKorekty);
        if (!wart_poz_in.is_num()) wart_poz = daj_wart_ciagu(cOdn);
    }
    zaplacono = e_round(zaplacono, 2);
    wart_dod = e_round(wart_dod, 2);
    wart_poz = e_round(wart_poz, 2);
    bool result = false;
    // Amounts are rounded to two places before and after the addition, so that binary remainders
    // cannot make 600.00 + 400.00 fall short of 1000.00. With no reference and no amounts, both
    // sides are 0 and the chain counts as covered.
    const bool covered = e_round(zaplacono + wart_dod, 2) >= wart_poz;
    const bool closed =
        n && !n->eof() && upper_ascii(alltrim(db::field_text(*n, "odn_nast"))) == "ZAMK";
    if (covered && wart_dod == 0 && closed && lKom) {
        // The question is about reopening, so the answer is inverted: yes gives false and leaves
        // the link empty, no keeps the chain closed.
        result = !tk::decyzja(false, Value("Momo to chcesz go otworzyc` ponownie?"), 0, 0,
                              lines({"Cia`g faktur zaliczkowych jest jux` zamknie`ty!"}));
    } else if (covered) {
        // Also reached by a closed chain when an amount is being added or lKom is false.
        result =
            tk::decyzja(true, Value("Chcesz zamkna`c` cia`g faktur?"), 0, 0,
                        lines({"Kwota zapl`aty za cia`g faktur jest zapl`acona w cal`os`ci."}));
    }
    if (result) cOdnNast = Value("ZAMK");
    return result;
}

namespace {

// The chain-closing check of the shared document services: NAGLOWEK on the document examined.
bool zamk_c_zal_check(bool lKom) {
    Value next;
    return zamk_c_zal_full(Value(), Value(), Value(), Value(), Value(true), Value(lKom), next);
}

const expr::Registrar reg_zamk_c_zal("ZAMK_C_ZAL", [](expr::Args& a) {
    Value next;
    const bool r = zamk_c_zal_full(a[0], a[1], a[2], a[3], a[4], a[5], next);
    if (a.by_ref(6)) a[6] = next;
    return Value(r);
});

}  // namespace

Seam<bool(bool)> zamk_c_zal{&zamk_c_zal_check};

// Gives 1 when the goods are to be taken off stock now, otherwise 0. A zero nr_rek skips the walk
// and counts as a chain in which nothing moved stock, so the question is still asked; a failed
// walk ends in 0 without it.
int spr_akt_st(double nr_rek, bool& lMoznaZmienic, bool wtor_kas) {
    int walk = 0;
    if (nr_rek != 0) {
        if (db::WorkArea* n = db::areas().find("naglowek")) {
            Value saved;
            db::zap_obszar(saved, "NAGLOWEK", 3);
            n->go_to(static_cast<uint32_t>(nr_rek));
            StockWalk w;
            w.first = n->recno();
            w.mozna_zmienic = lMoznaZmienic;
            walk = n->eof() ? -1 : spr_akt_dok(*n, w);
            lMoznaZmienic = w.mozna_zmienic;
            db::odtw_obszar(saved);
        }
    }
    if (walk != 0 || !lMoznaZmienic) return 0;
    if (wtor_kas) {
        tk::kom3(lines({"Dla cia`gu faktur zaliczkowych nie zaktualizowano", "stano`w magazynowych",
                        "Niestety dokument wto`rny - kasowy nie mox`e ich", "aktualizowac`!"}),
                 0, 0, 5);
        return 0;
    }
    return tk::decyzja(false, Value("Chcesz teraz przeprowadzic` aktualizacje`?"), 0, 0,
                       lines({"Dla cia`gu faktur zaliczkowych nie zaktualizowano",
                              "jeszcze stano`w magazynowych"}))
               ? 1
               : 0;
}

bool zrob_akt_st() {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) return false;
    const int selected = db::areas().current_area();
    const uint32_t at = t->recno();
    tk::WindowGuard note(tk::kom4(Value("rezerwacja towaro`w z faktury...")));
    bool all = true;
    db::areas().select_area(t->number());
    for (t->go_top(); !t->eof(); t->skip(1)) {
        // A line that fails is passed to zer_rek_tym and the loop goes on, so later lines still
        // get their turn. One failure is enough for a false result; an empty TYMCZAS gives true.
        if (s_ok_ilosc(0)) continue;
        zer_rek_tym();
        all = false;
    }
    note.close();
    t->go_to(at);
    db::areas().select_area(selected);
    return all;
}

Date ddostzal(const Date& ddok) {
    const Value old_set = term::k_set_zestaw(Value(38));
    // Stays empty for settings other than 1 and 2, and that empty date is still stored in
    // _data_dost, replacing whatever was there.
    Date nowa;
    const double sp = memvar::num("sp_zaldost");
    if (sp == 1) {
        nowa = ddok;
    } else if (sp == 2) {
        term::devpos(4, 53);
        term::devout("Data dostawy");
        Value data = memvar::value("_data_dost");
        if (!data.is_date()) data = Value(Date());
        tk::GetList list{tk::Get::ref(4, 66, data, "_DATA_DOST", "@D")};
        tk::readmodal(list);
        nowa = data.date();
    }
    memvar::assign("_data_dost", Value(nowa));
    if (!nowa.empty()) warehouse::wysw_d_dost(false);
    term::k_set_zestaw(old_set);
    return nowa;
}

double f_wart_zwrotu(double f_kw_zwrotu, const std::string& cOdnosnik, Value& Wart_pierw,
                     Value& rozr_kw_pod) {
    // f_kw_zwrotu picks the amount: 0 nothing, 1 the gross of the document itself, 2 the gross
    // values of its whole chain without corrections, other values the amount in Wart_pierw. The
    // VAT part is zeroed first and filled in for mode 1 outside a foreign-currency context alone.
    rozr_kw_pod = Value(0.0, 15, 2);
    if (f_kw_zwrotu == 0) return 0;
    if (f_kw_zwrotu == 1) {
        db::WorkArea* n = db::areas().find("naglowek");
        if (!n) return 0;
        Value saved;
        db::zap_obszar(saved, "NAGLOWEK", 3);
        double gross = 0;
        if (n->seek(Value(suite::branch_key() + padl(alltrim(cOdnosnik), 6)))) {
            if (documents::jestwaluta()) {
                gross = db::field_num(*n, "wal_wart") + db::field_num(*n, "wal_vat");
            } else {
                const double vat = db::field_num(*n, "kw_podatku");
                gross = db::field_num(*n, "wartosc") + vat;
                rozr_kw_pod = Value(vat, 15, 2);
            }
        }
        db::odtw_obszar(saved);
        return gross;
    }
    if (f_kw_zwrotu == 2) return f_zal_zapl(Value(cOdnosnik), Value(false));
    return Wart_pierw.as_num();
}

std::string f_daj_zamow(double rek_num) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n || rek_num <= 0) return "";
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 3);
    n->go_to(static_cast<uint32_t>(rek_num));
    std::string result;
    // zal_pierwszy gives NAGLOWEK back itself, so order 3 is still set for the seek. Its answer is
    // empty for a header outside a chain, and then so is the result.
    const std::string first = n->eof() ? std::string() : zal_pierwszy(Value(rek_num));
    if (!alltrim(first).empty() && n->seek(Value(suite::branch_key() + first))) {
        const std::string opis = db::field_text(*n, "opis");
        n->set_order(1);
        // Lines end in CR LF. The last may lack it; end + 2 then passes the size and stops the
        // loop. The text was copied beforehand because the seeks below move NAGLOWEK off the first
        // document.
        for (size_t at = 0; at < opis.size();) {
            size_t end = opis.find("\r\n", at);
            if (end == std::string::npos) end = opis.size();
            const std::string line = opis.substr(at, end - at);
            at = end + 2;
            if (line.size() < 65) continue;
            const Date d = ctod(substr(line, 56, 10));
            if (d.empty()) continue;
            // Documents found are appended as "?" and their odnosnik in the order of the lines; a
            // line without a match adds nothing, and a document named twice appears twice.
            if (n->seek(Value(suite::branch_key() + substr(line, 1, 3) + dtos(d) +
                              substr(line, 5, 50))))
                result += "?" + db::field_text(*n, "odnosnik");
        }
    }
    db::odtw_obszar(saved);
    return result;
}

}  // namespace sales
