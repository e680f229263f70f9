// ZERUJ, the menu entry "Usuwanie dokumento`w": the branch's documents laid out in the selection
// generator; a run takes the chosen ones in turn, keeps those that have a deposit document, are
// a deposit document with a correction, lie in the e-invoice exchange or were passed to the VAT
// register, and deletes the others with DEL_DOK, one line of the run report per document.
#include <algorithm>
#include <string>
#include <vector>

#include "desk/deletion/deletion.h"
#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/seam.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/suite/operators.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"

using namespace platform;

namespace documents {

// zeruj calls the generator through this seam and ignores the bool it returns, so a replacement
// gets the same 20-slot array and drives the run through the blocks in it.
Seam<bool(const std::vector<Value>&)> deletion_generator{&tk::gen};

namespace {

// The arguments the generator passes are dropped. The function is copied into the block, but what
// it captures by reference must outlive the generator call.
Value block(std::function<Value()> fn) {
    return Value(expr::make_block([fn](std::span<Value>) { return fn(); }));
}

// The work area is looked up again at each call, so a block holds no pointer to it between calls.
// A closed NAGLOWEK ends in an exception, not in an empty value.
db::WorkArea& header() {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) throw RuntimeError("ZERUJ", "NAGLOWEK is not open");
    return *n;
}

// The block keeps the pointer to the field name, not a copy of the text, so pass a string literal.
// The field is read when the block is evaluated, from the header current at that moment.
Value header_field(const char* f) {
    return block([f] { return db::field_value(header(), f); });
}

// Reads the customer record as it stands and does no seek of its own: block a[11] of zeruj must
// have placed KONTRAHE on the header's customer first. With the table closed or past its end the
// column is an empty text.
Value customer_field(const char* f) {
    return block([f] {
        db::WorkArea* k = db::areas().find("kontrahe");
        return k && !k->eof() ? db::field_value(*k, f) : Value("");
    });
}

// The customer's NIP in its printed form (the EU form with eu).
Value customer_nip(bool eu) {
    return block([eu] {
        db::WorkArea* k = db::areas().find("kontrahe");
        return Value(k && !k->eof() ? suite::daj_nip(db::field_text(*k, "nip"), eu) : "");
    });
}
// A column of the marking list read from the current document's own customer (KONTRAHE
// sought by the header's enterprise and customer code); empty when there is none.
Value row_customer(std::function<Value(db::WorkArea&)> read) {
    // Unlike customer_field this one seeks for itself, as the marking list shows many headers and
    // each row needs its own customer. The guard is asked to keep the order, not the record, so
    // KONTRAHE is left on the customer sought.
    return block([read = std::move(read)] {
        db::WorkArea* k = db::areas().find("kontrahe");
        if (!k) return Value("");
        db::KeepArea keep(k, db::KeepArea::kOrder);
        k->set_order(1);
        if (!k->seek(
                Value(db::field_text(header(), "przeds") + db::field_text(header(), "kontrahent"))))
            return Value("");
        return read(*k);
    });
}

// The pieces of the report's frame. daj_koniec builds the top rule from rlz, lzg and rpz1, the
// rule under the captions from dz2, l1 and dz1, and the bottom rule from rlz2, lzd and rpz; poz
// fills the rules and pion and pions part the columns.
struct Box {
    std::string poz, pion, pions, rlz, lzg, rpz1, dz2, l1, dz1, rlz2, lzd, rpz;
};

// p_graf chooses between line-drawing codes and plain characters. Both sets have the same lengths,
// one character for a piece and three for pions, so the column widths do not depend on the choice.
Box box() {
    const bool g = memvar::log("p_graf");
    auto c = [g](int code, const char* plain) {
        return g ? std::string(1, static_cast<char>(code)) : std::string(plain);
    };
    Box b;
    b.poz = c(0xC4, "-");
    b.pion = c(0xB3, "|");
    b.pions = g ? " " + c(0xB3, "|") + " " : " | ";
    b.rlz = c(0xDA, "/");
    b.lzg = c(0xC2, "-");
    b.rpz1 = c(0xBF, "\\");
    b.dz2 = c(0xC3, "|");
    b.l1 = c(0xC5, "+");
    b.dz1 = c(0xB4, "|");
    b.rlz2 = c(0xC0, "\\");
    b.lzd = c(0xC1, "-");
    b.rpz = c(0xD9, "/");
    return b;
}

std::string run_text(int mode) {
    return mode == 1 ? "bez aktual." : "z aktual.";
}

// The state of one run, shared by the blocks a[12], a[14], a[15] and a[17] of zeruj. nDelRozrach
// and nDelPlatnosc start at 1 and are handed to del_dok by address, so a value it stores for one
// document is there for the next.
struct Run {
    int jak_aktual = 0;
    double l_porz = 0, dok_skas = 0, kept_vat = 0;
    int nDelRozrach = 1, nDelPlatnosc = 1;
    bool komy = false;
};

// Both flags must be set. The answer decides whether zeruj opens the VAT table, whether the
// operator is warned, and whether kasuj_dok looks a document up there, so the three places have to
// use the same test.
bool vat_register() {
    return memvar::log("_wrk_vat") && memvar::log("p_vat");
}

// What the operator must do with a document the VAT register holds before it can be deleted.
constexpr const char* kRemoveFromVat =
    "Aby je skasowac`, usun` najpierw ich zapisy z rejestru VAT w module VAT.";

}  // namespace

// PYTANIE_PRZED: the mode of the run (0 none, 1 without stock, 2 with stock) and the messages.
int pytanie_przed(bool& komy) {
    // This warning is shown for each run; the lines on the VAT module join it when the register is
    // in use. komy is written only when a mode was chosen, otherwise the caller's value stays.
    std::vector<Value> warn = {
        Value("Kasowanie dok. wto`rnych nie aktualizuje stano`w magazynowych !")};
    int mode = 1;
    // The extra question comes when nothing is marked and at least one end of the range is empty:
    // a range with a start but no end still asks, while one marked document is enough to skip it.
    if ((memvar::text("r_zakr_od").empty() || memvar::text("r_zakr_do").empty()) &&
        memvar::text("g_tab_ozn").empty()) {
        // Without a selection the run would take all documents, with one it goes through all of
        // them and takes those that match; the wording follows that difference.
        const bool all = memvar::text("r_selekcji").empty();
        const Value lines = Value::array(
            {Value("Nie okres`lono zakresu dzial`ania generatora"),
             Value("i  nie  zaznaczono  x`adnego  dokumentu."), Value(""),
             Value(all ? "Spowoduje to usunie`cie wszystkich dokumento`w !"
                       : "Selekcja be`dzie przeprowadzona dla wszystkich dokumento`w !")});
        if (!tk::decyzja(false,
                         Value("Czy usuna`c` " + std::string(all ? "wszystkie" : "wybrane") +
                               " dokumenty ?"),
                         0, 0, lines))
            mode = 0;
    }
    if (mode != 0) {
        if (vat_register()) {
            warn.push_back(Value(" "));
            warn.push_back(Value("Dokumenty przesl`ane do modul`u VAT, nie be`da` skasowane !"));
            warn.push_back(Value(kRemoveFromVat));
        }
        const int a = tk::_alert(Value("Sposo`b kasowania dokumento`w:"),
                                 Value::array({Value("Bez aktualizacji"), Value("Z aktualizacja`"),
                                               Value("Rezygnacja")}),
                                 1, Value(), Value::array(warn));
        // Answers 1 and 2 are the mode numbers themselves. The third, giving up, becomes 0, and a
        // 0 from the message box stays 0, so the caller has one value to test for a cancelled run.
        mode = a == 3 ? 0 : a;
    }
    if (mode > 0)
        komy =
            tk::decyzja(false, Value("Wys`wietlac` w trakcie kasowania komunikaty o bl`e`dach?"));
    return mode;
}

// KASUJ_DOK: the current header of the run taken: kept with its reason or deleted.
bool kasuj_dok(int co_robic, double& lp, double& kas_dok, int& nDelRozrach, int& nDelPlatnosc,
               bool komy, double* kept_vat) {
    // Handles one document for block a[12]. The reference and the kind are read before anything is
    // deleted, and lp counts kept documents as well, because the foot gets the number kept by
    // subtracting the deleted from lp.
    const Box b = box();
    db::WorkArea& n = header();
    const std::string odn = db::field_text(n, "odnosnik");
    const std::string dokument = db::field_text(n, "dokument");
    lp += 1;
    std::string line = b.pion + str(lp, 7) + b.pions + dokument + " " + db::field_text(n, "numer") +
                       b.pions + dtoc(db::field_value(n, "data_dok").date()) + b.pions;
    std::string result;
    bool deleted = false;
    // The reasons are tried in this order and the first that applies is the one printed; del_dok
    // is reached when none does.
    if (makauc(odn)) {
        result = padr("posiada dokument kaucyjny", 33);
    } else if (kaucmakor(odn)) {
        result = padr("dokument kaucyjny ma korekte`", 33);
    } else if (!ok_del_ksef()) {
        result = "przetwarzany w module KSeF       ";
    } else if (db::WorkArea* v = db::areas().find("vat"); vat_register() && v && [&] {
                   // Runs only when the register is in use and its table is open, as the tests
                   // before it stop the condition otherwise. The VAT area is sought by branch and
                   // reference under a guard, so its order and record do not stay changed.
                   db::KeepArea keep(v, db::KeepArea::kOrderRecord);
                   v->set_order(1);
                   return v->seek(Value(suite::branch_key() + odn));
               }()) {
        result = "nieskasowany - przesl`any do VAT  ";
        if (kept_vat) *kept_vat += 1;
    } else {
        // Mode 1 deletes without updating stock, and the second argument of del_dok is true for
        // the other mode. opis comes back with the reason when the deletion is refused.
        DelDokOptions o;
        o.czy_komy = komy;
        o.belka = false;
        o.nDelRozrach = &nDelRozrach;
        o.nDelPlatnosc = &nDelPlatnosc;
        std::string opis;
        const uint32_t rec = n.recno();
        deleted = del_dok(odn, co_robic != 1, o, opis);
        // The deletion may leave the header area on another record; the report line below reads
        // the date and the number from this one.
        n.go_to(rec);
        if (deleted)
            result = "skasowany" + std::string(23, ' ');
        else if (!opis.empty())
            result = padr(opis, 32);
        else
            result = "nieskasowany - inny powo`d " + std::string(6, ' ');
        // Completes the 33 printed characters of the column: "skasowany" has 9, the filling 23,
        // this blank 1.
        result += " ";
    }
    // The column closed like the head and the foot: the result padded to its printed width (a
    // letter with its accent mark prints as one).
    const size_t shown =
        result.size() - static_cast<size_t>(std::count(result.begin(), result.end(), '`'));
    // For example "nieskasowany - przesl`any do VAT  " is 34 characters long but prints as 33, so
    // nothing is added. These 33 and the blank that ends pions fill the 34 of the rule l4.
    if (shown < 33) result += std::string(33 - shown, ' ');
    line += result + b.pion;
    if (tk::dev_is_open()) tk::dev_linia(Value(text::_p(line)));
    // Written for kept documents too, which end in "Blad !". Kind "Sn " is logged by its day, such
    // as "Dzien 20240305", other kinds by their number.
    fs::raport(6004,
               "Dok.: " + dokument +
                   (dokument == "Sn " ? " Dzien " + dtos(db::field_value(n, "data_dok").date())
                                      : " Nr " + alltrim(db::field_text(n, "nr_dowodu"))) +
                   (deleted ? " OK !" : " Blad !"));
    if (deleted) kas_dok += 1;
    return deleted;
}

// DAJ_KONIEC: the head and the foot of the run report.
Value daj_koniec(int jak_akt, double licz_dok, double licz_skas, double kept_vat) {
    // Returns a pair, head first and foot second. The rules of 8, 12, 12 and 34 characters must
    // match the columns that kasuj_dok prints; with the five frame characters a line is 71 wide.
    const Box b = box();
    const std::string l1 = replicate(b.poz, 8), l2 = replicate(b.poz, 12),
                      l4 = replicate(b.poz, 34);
    const Value head = Value::array(
        {Value("     Kasowanie dokumento`w " +
               std::string(jak_akt == 1 ? "bez aktualizacji" : "z aktualizacja`") +
               " stano`w magazynowych."),
         Value(""), Value(b.rlz + l1 + b.lzg + l2 + b.lzg + l2 + b.lzg + l4 + b.rpz1),
         Value(b.pion + "  L.p.  " + b.pion + "  Dokument  " + b.pion + "    Data    " + b.pion +
               "       Przebieg kasowania         " + b.pion),
         Value(b.dz2 + l1 + b.l1 + l2 + b.l1 + l2 + b.l1 + l4 + b.dz1)});
    // With 10 documents taken and 7 deleted the foot shows 7 and 3. Those held by the VAT register
    // are part of the 3 and get a further line of their own below.
    Value foot = Value::array(
        {Value(b.rlz2 + l1 + b.lzd + l2 + b.lzd + l2 + b.lzd + l4 + b.rpz), Value(""),
         Value("Liczba dokumento`w skasowanych    : " + str(licz_skas, 6)),
         Value("Liczba dokumento`w nieskasowanych : " + str(licz_dok - licz_skas, 6))});
    // The documents kept for the VAT register: what the operator must do to delete them.
    if (kept_vat > 0) {
        foot.arr().push_back(Value(""));
        foot.arr().push_back(
            Value("Przesl`anych do modul`u VAT, nieskasowanych : " + str(kept_vat, 6)));
        foot.arr().push_back(Value(kRemoveFromVat));
    }
    return Value::array({head, foot});
}

// False means that the run could not start: no documents, a barred operator or a table that would
// not open. A branch without documents gets a message and true.
bool zeruj() {
    db::AreaGuard kept(db::areas().current_area());
    if (!czy_sa_doki() || suite::blokada(2)) return false;
    // The tables the deletions need, opened shared where they are not open yet and closed again
    // at the end.
    std::vector<std::string> opened;
    // The destructor closes the tables on each way out, early returns included. It refers to the
    // list, which is filled later, and is declared after it so that the list still exists when the
    // destructor runs.
    struct CloseOpened {
        std::vector<std::string>& names;
        ~CloseOpened() {
            for (const std::string& t : names) db::_close_set(t);
        }
    } close_opened{opened};
    std::vector<const char*> needed = {"ROZRACH", "PLATNOSC", "KONTRAHE", "KNT_OPAK", "ZAMOW"};
    if (vat_register()) needed.push_back("VAT");
    for (const char* t : needed) {
        // A table that was open already is not put on the list, so it stays open for whoever
        // opened it.
        if (db::_test_open(t)) continue;
        if (!db::_open_set(t, "S")) return false;
        opened.push_back(t);
    }
    db::WorkArea& n = header();
    db::KeepArea keep(&n, db::KeepArea::kOrder);
    db::areas().select_area(n.number());
    n.set_order(1);
    const std::string prefix = suite::branch_key();
    // The record found is compared with the prefix as well, so a seek that stops at a document of
    // another branch counts as finding none.
    if (!n.seek(Value(prefix), true) ||
        db::field_text(n, "przeds") + db::field_text(n, "zaklad") != prefix) {
        tk::kom3(Value("Dla aktualnego zakl`adu brak dokumento`w !"), 0, 0, 3);
        return true;
    }
    // These variables last until zeruj returns. lCzyKomy gets the operator's answer when block
    // a[14] starts a run.
    memvar::PrivateScope scope;
    scope.declare("kod", Value(1.0));
    scope.declare("T_Glob",
                  Value::array({Value::array({Value("0Zwykl`y   "), Value("1Wto`rny   "),
                                              Value("2Pierwotny"), Value("3Oferta   ")})}));
    scope.declare("lPrzerwanie", Value(false));
    scope.declare("lCzyKomy", Value(false));
    scope.declare("extension", Value(".SMD"));
    // From here until the generator has returned, the headers are limited to those with aktualny
    // set; the filter is taken off before the function ends.
    n.set_filter("aktualny == .t.");
    n.go_top();

    // The selection columns.
    struct Col {
        // One selection column: its caption, its definition text and the block that reads it. The
        // three are kept together here and split into parallel arrays below, so a new column
        // cannot shift captions against values.
        const char* caption;
        std::string def;
        Value value;
    };
    auto width = [&](const char* f) { return db::field_width(n, f); };
    // A customer field's width, left-aligned in three characters.
    auto customer_width = [](const char* f) {
        // A width of 25 gives "25 "; a closed KONTRAHE gives "0  ", so the definition keeps its
        // length either way.
        db::WorkArea* k = db::areas().find("kontrahe");
        return padr(std::to_string(k ? db::field_width(*k, f) : 0), 3);
    };
    const std::vector<Col> cols = {
        {"Symbol dok.", "1c" + str(width("dokument"), 1) + "  ;daj_dokum( 10, 5, .f., .t. )",
         header_field("dokument")},
        {"Data dok.", "1d10", header_field("data_dok")},
        {"Nr dok.", "1c25 ;", header_field("nr_dowodu")},
        {"Symbol dok. obcego",
         "1c" + str(width("dok_obcego"), 1) + "  ;daj_dokum ( 10, 5, .f., .t. )", block([] {
             return Value(daj_dok_obcego(db::field_text(header(), "dok_obcego"),
                                         db::field_text(header(), "dokument")));
         })},
        {"Nr dok. obcego", "1c25 ;", block([] {
             return Value(daj_nr_obcego(db::field_text(header(), "nr_obcego"),
                                        db::field_text(header(), "dokument")));
         })},
        {"Bonifikata ogo`lna dla dok.", "1n152;",
         block([] { return Value(e_round(db::field_num(header(), "bonifik_n"), 2)); })},
        {"SUMA wartos`ci NETTO dla dok.", "1n152;",
         block([] { return Value(e_round(db::field_num(header(), "wartosc"), 2)); })},
        {"SUMA podatku VAT dla dok.", "1n152;",
         block([] { return Value(e_round(db::field_num(header(), "kw_podatku"), 2)); })},
        {"SUMA wartos`ci BRUTTO dla dok.", "1n152;", block([] {
             // The parts are rounded before they are added, so the gross agrees with the net and
             // VAT columns: 10.004 and 2.304 give 10.00 + 2.30 = 12.30, while rounding the sum
             // would give 12.31.
             return Value(e_round(db::field_num(header(), "wartosc"), 2) +
                          e_round(db::field_num(header(), "kw_podatku"), 2));
         })},
        {"Typ dok. (zwykl`y, wto`rny, pierwotny, oferta)", "1s1",
         block([] { return Value(str(db::field_num(header(), "wtorny"), 1)); })},
        {"Forma pl`atnos`ci dok.", "1c" + padr(std::to_string(width("forma_plat")), 3) + ";",
         header_field("forma_plat")},
        {"Osoba uprawniona", "1c" + padr(std::to_string(width("osoba")), 3) + ";",
         header_field("osoba")},
        {"Numer zamo`wienia", "1c15 ;", header_field("nr_zamow")},
        {"Skro`t kontrahenta", "1c10 ;DajKontr(1)", customer_field("skrot")},
        {"Nazwa kontrahenta", "1c70 ;DajKontr(2)", customer_field("nazwa")},
        {"Nr grupy kontrahenta", "1c1  ;DajKontr(11)", customer_field("grupa")},
        {"NIP kontrahenta", "1c13 Daj_nip(kontrahe->nip,.t.);DajKontr(9)", customer_nip(false)},
        {"REGON kontrahenta", "1c15 ;DajKontr(10)", customer_field("regon")},
        {"Miasto kontrahenta", "1c" + customer_width("miasto") + ";DajKontr ( 3 )",
         customer_field("miasto")},
        {"Ulica kontrahenta", "1c" + customer_width("ulica") + ";DajKontr ( 4 )",
         customer_field("ulica")},
        {"Nr domu kontrahenta", "1c" + customer_width("nr_d") + ";DajKontr ( 5 )",
         customer_field("nr_d")},
        {"Nr mieszkania kontrahenta", "1c" + customer_width("nr_m") + ";DajKontr ( 6 )",
         customer_field("nr_m")},
        {"Kod pocztowy kontrahenta", "1c" + customer_width("kod") + "\"99-999\";DajKontr ( 7 )",
         customer_field("kod")},
        {"Poczta kontrahenta", "1c" + customer_width("poczta") + ";DajKontr ( 8 )",
         customer_field("poczta")},
        {"NIP UE kontrahenta", "1c15 Daj_nip(kontrahe->nip,.t.,.t.);DajKontr(27)",
         customer_nip(true)},
    };
    Array vals, defs, caps;
    for (const Col& c : cols) {
        vals.push_back(c.value);
        defs.push_back(Value(c.def));
        caps.push_back(Value(c.caption));
    }
    Run run;
    // The generator finds its settings by their place in this array, so the indexes must not move.
    // Slots 1, 13 and 18 stay empty.
    std::vector<Value> a(20);
    a[0] = Value("Usuwanie dokumento`w.");
    a[2] = Value::array(vals);
    a[3] = Value::array(defs);
    a[4] = Value::array(caps);
    Array orders, names;
    // The orders pair with the names below by position, so the third name belongs to order 4, not
    // 3.
    for (int o : {1, 2, 4}) orders.push_back(block([o] { return Value(static_cast<double>(o)); }));
    for (const char* s : {"Symbolu dokumentu, daty i numeru", "Daty, symbolu i numeru dokumentu",
                          "Symbolu dokumentu i numeru"})
        names.push_back(Value(s));
    a[5] = Value::array(orders);
    a[6] = Value::array(names);
    // The list where documents are marked: each row's own customer, sought for its columns.
    a[7] = Value::array(
        {header_field("dokument"), header_field("data_dok"),
         // The number in a width the list has room for beside the kind and the date.
         block([] { return Value(padr(alltrim(db::field_text(header(), "nr_dowodu")), 25)); }),
         header_field("wartosc"),
         row_customer([](db::WorkArea& k) { return Value(db::field_text(k, "skrot")); }),
         row_customer(
             [](db::WorkArea& k) { return Value(left(db::field_text(k, "nazwa"), 60) + " ..."); }),
         row_customer([](db::WorkArea& k) {
             return Value(
                 substr(alltrim(db::field_text(k, "miasto")) + ", " + db::field_text(k, "ulica"), 1,
                        24) +
                 "..");
         }),
         row_customer(
             [](db::WorkArea& k) { return Value(suite::daj_nip(db::field_text(k, "nip"))); })});
    // The eight captions follow the eight blocks of a[7] in the same order.
    a[8] = Value::array({Value("Dokument"), Value("Data"), Value("Nr dokumentu"),
                         Value("SUMA wartos`ci NETTO dla dok."), Value("Skro`t"),
                         Value("Nazwa kontrahenta"), Value("Adres kontrahenta"), Value("NIP")});
    // The branch prefix is the starting key, and a[10] holds true while the header still belongs
    // to that branch. Both blocks carry their own copy of the prefix.
    a[9] = block([prefix] { return Value(prefix); });
    a[10] = block([prefix] {
        return Value(db::field_text(header(), "przeds") + db::field_text(header(), "zaklad") ==
                     prefix);
    });
    // Places KONTRAHE on the current header's customer for the customer_field and customer_nip
    // columns. It returns true even when the customer is not found, so such a document is not left
    // out.
    a[11] = block([] {
        if (db::WorkArea* k = db::areas().find("kontrahe")) {
            db::KeepArea keep(k, db::KeepArea::kOrder);
            k->set_order(1);
            k->seek(Value(suite::przeds() + db::field_text(header(), "kontrahent")));
        }
        return Value(true);
    });
    // run is captured by reference, which works because it is a local of zeruj and the generator
    // returns before it goes.
    a[12] = block([&run] {
        return Value(kasuj_dok(run.jak_aktual, run.l_porz, run.dok_skas, run.nDelRozrach,
                               run.nDelPlatnosc, run.komy, &run.kept_vat));
    });
    // Starts a run: the counters go back to their first values, so a second run in the same
    // generator does not add to the first. False, for a mode of 0, calls the run off before the
    // start is logged.
    a[14] = block([&run] {
        run = Run{};
        run.jak_aktual = pytanie_przed(run.komy);
        memvar::assign("lCzyKomy", Value(run.komy));
        if (run.jak_aktual <= 0) return Value(false);
        fs::raport(6005, "Poczatek-" + run_text(run.jak_aktual));
        return Value(true);
    });
    a[15] = block([&run] {
        fs::raport(6005, "Koniec-" + run_text(run.jak_aktual));
        // The customer shown is read again: the deletions changed its settlements.
        if (run.dok_skas > 0) suite::customers::osp_odsw();
        db::flush_all();
        return Value(true);
    });
    a[16] = block([] {
        return Value("Dok.: " + db::field_text(header(), "dokument") + " " +
                     db::field_text(header(), "nr_dowodu"));
    });
    // The block reads the counters when it is evaluated, so the foot is right only once the last
    // document has been handled.
    a[17] = block(
        [&run] { return daj_koniec(run.jak_aktual, run.l_porz, run.dok_skas, run.kept_vat); });
    a[19] = Value("Dla aktualnego zakl`adu brak dokumento`w !");
    deletion_generator(a);
    n.set_filter("");
    return true;
}

namespace {
const expr::Registrar reg_zeruj("ZERUJ", [](expr::Args&) { return Value(zeruj()); });
}  // namespace

}  // namespace documents
