// The column table of the document export runs: value blocks over the current NAGLOWEK and
// KONTRAHE records, their type definitions (widths read from the open tables as the list is
// built) and captions, the additional header fields of the document formats after the twelfth.
#include "exchange/selection_columns.h"
#include "exchange/export_fields.h"

#include <functional>
#include <span>

#include "documents/documents.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/folders.h"
#include "platform/suite/nip.h"
#include "platform/term/keyboard.h"

using namespace platform;

namespace exchange {

using export_fields::block;
using export_fields::header;

namespace {

// Null when KONTRAHE is not open or stands past its last record, so the customer blocks give ""
// instead of reading a record that is not there.
db::WorkArea* customer() {
    db::WorkArea* k = db::areas().find("kontrahe");
    return k && !k->eof() ? k : nullptr;
}

// The lambda calls header() each time the block runs, so one block serves every document the run
// steps through. Only the pointer f is captured, not the text, so f must outlive the block; the
// calls here pass string literals.
Value header_field(const char* f) {
    return block([f] { return db::field_value(header(), f); });
}
Value customer_field(const char* f) {
    return block([f] {
        db::WorkArea* k = customer();
        return k ? db::field_value(*k, f) : Value("");
    });
}
// One character, so that it can be matched with the leading digit of a T_Glob entry: a wtorny of 1
// gives "1", the "1Wto`rny" entry.
Value digit_of(const char* f) {
    return block([f] { return Value(str(db::field_num(header(), f), 1)); });
}

// A field width as exactly three characters, the slot a type definition keeps for it: 30 gives "30
// ", and a table that is not open gives "0  ".
std::string width3(db::WorkArea* w, const char* f) {
    return padr(std::to_string(w ? db::field_width(*w, f) : 0), 3);
}

// DAJ_PLATNIK(which): the short name (1) or name (2) of the document's payer: its customer
// record when the header names one that exists, else the current customer.
std::string daj_platnik(int which) {
    const char* f = which == 1 ? "skrot" : "nazwa";
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!k) return "";
    // The text is trimmed only to see whether a payer is named; the seek below uses the untrimmed
    // text, so the key keeps the width of the field.
    const std::string platnik = db::field_text(header(), "platnik");
    if (!alltrim(platnik).empty()) {
        // Order and record come back at the end of this block, also on the return inside it. When
        // the payer is not found, the fallback below therefore reads the customer that was current
        // before the seek.
        db::KeepArea keep(k, db::KeepArea::kOrderRecord);
        k->set_order(1);
        if (k->seek(Value(db::field_text(header(), "przeds") + platnik)))
            return db::field_text(*k, f);
    }
    return k->eof() ? "" : db::field_text(*k, f);
}

// One column before it is split over the three result arrays; def is the type definition, holding
// type, width and, after the semicolon, the call it names.
struct Col {
    std::string caption, def;
    Value value;
};

// The single place where the arrays grow, always by one element each. An index must mean the same
// column in all three, so nothing should be pushed to one of them alone.
void add(Value& values, Value& types, Value& captions, const Col& c) {
    values.arr().push_back(c.value);
    types.arr().push_back(Value(c.def));
    captions.arr().push_back(Value(c.caption));
}

}  // namespace

// The first character of an entry is the value the choice column's block gives, the rest is its
// text. The order of the lists counts: definitions "1s1", "1s2" and "1s3" go with the first,
// second and third list, for type, order status and posting mark.
Value t_glob() {
    return Value::array({Value::array({Value("0Zwykl`y   "), Value("1Wto`rny   "),
                                       Value("2Pierwotny"), Value("3Oferta   ")}),
                         Value::array({Value("0Inny           "), Value("1Niedopuszczony "),
                                       Value("2Dopuszczony    "), Value("3Zrealizowany   "),
                                       Value("4               "), Value("5Niezrealizowany"),
                                       Value("6Zrealizowany   ")}),
                         Value::array({Value("0Nieprzesl`any"), Value("1Przesl`any   ")})});
}

bool tab_g_exp(Value& values, Value& types, Value& captions) {
    // Arguments that are arrays already keep their elements and are added to; anything else is
    // replaced by an empty array so that add() can push to it.
    for (Value* v : {&values, &types, &captions})
        if (!v->is_array()) *v = Value::array();
    // Taken once for the widths, which are fixed when the list is built; the values are read
    // later, when the blocks run.
    db::WorkArea& n = header();
    db::WorkArea* k = db::areas().find("kontrahe");
    // The width as a single character, followed in the definitions by two blanks: a field of width
    // 5 gives "1c5  ;".
    auto w1 = [&n](const char* f) { return str(db::field_width(n, f), 1); };
    // Exactly twelve columns: the additional header fields go straight after them, so a column
    // added here moves the place the header file promises for those fields.
    const std::vector<Col> first = {
        {"Symbol dok.", "1c" + w1("dokument") + "  ;daj_dokum( 10, 5, .f., .t. )",
         header_field("dokument")},
        {"Data dok.", "1d10", header_field("data_dok")},
        {"Nr dok.", "1c25 ;", header_field("nr_dowodu")},
        {"Symbol dok. obcego", "1c" + w1("dok_obcego") + "  ;daj_dokum ( 10, 5, .f., .t. )",
         block([] {
             return Value(documents::daj_dok_obcego(db::field_text(header(), "dok_obcego"),
                                                    db::field_text(header(), "dokument")));
         })},
        {"Nr dok. obcego", "1c25 ;", block([] {
             return Value(documents::daj_nr_obcego(db::field_text(header(), "nr_obcego"),
                                                   db::field_text(header(), "dokument")));
         })},
        {"Bonifikata ogo`lna dla dok.", "1n152;",
         block([] { return Value(e_round(db::field_num(header(), "bonifik_n"), 2)); })},
        {"SUMA wartos`ci NETTO dla dok.", "1n152;",
         block([] { return Value(e_round(db::field_num(header(), "wartosc"), 2)); })},
        {"SUMA podatku VAT dla dok.", "1n152;",
         block([] { return Value(e_round(db::field_num(header(), "kw_podatku"), 2)); })},
        {"SUMA wartos`ci BRUTTO dla dok.", "1n152;", block([] {
             // Each part is rounded before the addition, so that gross equals the net and VAT
             // columns beside it: 10.004 and 2.304 give 10.00 + 2.30 = 12.30, while rounding their
             // sum 12.308 would give 12.31.
             return Value(e_round(db::field_num(header(), "wartosc"), 2) +
                          e_round(db::field_num(header(), "kw_podatku"), 2));
         })},
        {"Skro`t kontrahenta", "1c10 ;DajKontr(1)", customer_field("skrot")},
        {"Nazwa kontrahenta", "1c70 ;DajKontr(2)", customer_field("nazwa")},
        {"Nr grupy kontrahenta", "1c1  ;DajKontr(11)", customer_field("grupa")},
    };
    for (const Col& c : first) add(values, types, captions, c);
    memvar::PrivateScope scope;
    scope.declare("zn", Value(""));
    // Without the document formats' variables the count is 0 and no additional column is made.
    const int fx = static_cast<int>(memvar::num("fx_ilosc", 0));
    for (int i = 1; i <= fx; ++i) {
        const std::string nr = std::to_string(i);
        memvar::assign("zn", Value(nr));
        // The field's name is "F" and the hash number without blanks: 123 gives "F123".
        const std::string field = "F" + alltrim(str(memvar::num("fx_hash" + nr, 0), 10));
        const double t = memvar::num("fx_t" + nr, 0);
        const double s = memvar::num("fx_s" + nr, 0), u = memvar::num("fx_u" + nr, 0);
        // Type 1 is a number, 2 a text, any other a date. A number with s 12 and u 2 gives
        // "1n122;", the pattern of "1n152;" above; a text with s 20 gives "1c20 ;".
        const std::string def = t == 1   ? "1n" + str(s, 2) + str(u, 1) + ";"
                                : t == 2 ? "1c" + padr(alltrim(str(s, 10)), 3) + ";"
                                         : std::string("1d8  ;");
        // The block keeps the area's number and its own copy of the field name, since the loop's
        // locals are gone when it runs. It looks the area up again then and gives nil when the
        // area is not there or has no such field.
        const int area = n.number();
        add(values, types, captions,
            {alltrim(memvar::text("fx_n" + nr)), def, block([area, field] {
                 db::WorkArea* w = db::areas().area(area);
                 return w && db::has_field(*w, field) ? db::field_value(*w, field) : Value();
             })});
    }
    // The remaining 24 columns. The customer widths come from k, which may be null; width3 then
    // writes 0 and the blocks give "".
    const std::vector<Col> rest = {
        {"Miasto kontrahenta", "1c" + width3(k, "miasto") + ";DajKontr ( 3 )",
         customer_field("miasto")},
        {"Ulica kontrahenta", "1c" + width3(k, "ulica") + ";DajKontr ( 4 )",
         customer_field("ulica")},
        {"Nr domu kontrahenta", "1c" + width3(k, "nr_d") + ";DajKontr ( 5 )",
         customer_field("nr_d")},
        {"Nr mieszkania kontrahenta", "1c" + width3(k, "nr_m") + ";DajKontr ( 6 )",
         customer_field("nr_m")},
        {"Kod pocztowy kontrahenta",
         "1c" + width3(k, "kod") + platform::suite::customers::kPostCodeColumnPicture +
             ";DajKontr ( 7 )",
         customer_field("kod")},
        {"Poczta kontrahenta", "1c" + width3(k, "poczta") + ";DajKontr ( 8 )",
         customer_field("poczta")},
        {"NIP kontrahenta", "1c13 Daj_nip(kontrahe->nip,.t.);DajKontr(9)", block([] {
             db::WorkArea* c = customer();
             return Value(c ? suite::daj_nip(db::field_text(*c, "nip")) : "");
         })},
        {"REGON kontrahenta", "1c15 ;DajKontr(10)", customer_field("regon")},
        {"Forma pl`atnos`ci dok.", "1c" + width3(&n, "forma_plat") + ";",
         header_field("forma_plat")},
        {"Osoba uprawniona", "1c" + width3(&n, "osoba") + ";", header_field("osoba")},
        {"Numer zamo`wienia", "1c15 ;", header_field("nr_zamow")},
        {"Typ dok. (zwykl`y, wto`rny, pierwotny, oferta)", "1s1", digit_of("wtorny")},
        {"Zamo`wienie - typ", "1s2", digit_of("status")},
        {"Skrytka", "1c5  ;", customer_field("skrytka")},
        {"Przesyl` do VAT", "1s3", digit_of("do_vat")},
        {"Przesyl` do FK", "1s3", digit_of("do_fk")},
        {"Przesyl` do KASY/BANKU", "1s3", digit_of("do_kasy")},
        {"Przesyl` do KSIEGI/RYCZAL`TU", "1s3",
         block([] { return Value(db::field_num(header(), "lp") > 0 ? "1" : "0"); })},
        {"Przesyl` do ROZRACHUNKO`W", "1s3", block([] {
             // A logical field has no digit of its own, so it is turned into the leading character
             // of the third T_Glob list: true gives "1", false "0".
             return Value(db::field_value(header(), "rozrach").as_log(false) ? "1" : "0");
         })},
        {"Aktualizacja stano`w magazynowych", "1l",
         block([] { return Value(!db::field_value(header(), "czy_nic").as_log(false)); })},
        {"Numer kontrahenta", "1c25 ;", customer_field("numer")},
        {"Skro`t pl`atnika", "1c10 ;DajKontr(1)", block([] { return Value(daj_platnik(1)); })},
        {"Nazwa pl`atnika", "1c70 ;DajKontr(2)", block([] { return Value(daj_platnik(2)); })},
        {"NIP UE kontrahenta", "1c15 Daj_nip(kontrahe->nip,.t.);DajKontr(27)", block([] {
             db::WorkArea* c = customer();
             return Value(c ? suite::daj_nip(db::field_text(*c, "nip"), true) : "");
         })},
    };
    for (const Col& c : rest) add(values, types, captions, c);
    return true;
}

// The order of KONTRAHE is not set here, unlike in daj_platnik: the caller must have it in the one
// keyed by enterprise and customer. The result of the seek is not looked at, and with KONTRAHE
// closed nothing happens.
bool ustaw_bazy() {
    if (db::WorkArea* k = db::areas().find("kontrahe"))
        k->seek(Value(memvar::text("p_przds") + db::field_text(header(), "kontrahent")));
    return true;
}

// Has to run before tab_g_exp, which reads the fx_ variables this brings in, and scope must live
// as long as they are needed. With no file nothing is declared, the w_fx variables included.
void restore_document_formats(memvar::PrivateScope& scope) {
    const std::string path =
        fs::map_path(suite::przeds_path(memvar::text("p_przds")) + fmemorxpf("faktury.mem"));
    if (!fs::file(path)) return;
    for (const auto& [name, value] : read_memvars(path)) {
        // A variable that exists already is overwritten where it lives and so keeps the file's
        // value after the run; only the new ones go away with scope.
        if (memvar::is_private(name) || memvar::is_public(name))
            memvar::assign(name, value);
        else
            scope.declare(name, value);
    }
    // Read after the loop, because the file itself may have set fx_ilosc. A count of 3 declares
    // w_fx1, w_fx2 and w_fx3, all nil.
    const int n = static_cast<int>(memvar::num("fx_ilosc", 0));
    for (int i = 1; i <= n; ++i) scope.declare("w_fx" + std::to_string(i), Value());
}

// The blocks depend on their order: the fourth moves KONTRAHE to the header's customer, and the
// name, address and tax number after it read whatever record it left. Evaluated alone or earlier,
// they would show the customer of another row.
Value browse_columns() {
    auto kf = [](const char* f) {
        db::WorkArea* k = db::areas().find("kontrahe");
        return k ? db::field_text(*k, f) : std::string();
    };
    return Value::array(
        {header_field("dokument"), header_field("data_dok"),
         // The number in a width the list has room for beside the kind and the date.
         block([] { return Value(padr(alltrim(db::field_text(header(), "nr_dowodu")), 25)); }),
         block([kf] {
             // The enterprise comes from the header record itself, so the key fits the row being
             // drawn; the order of KONTRAHE must already be the one with that key.
             if (db::WorkArea* k = db::areas().find("kontrahe"))
                 k->seek(Value(db::field_text(header(), "przeds") +
                               db::field_text(header(), "kontrahent")));
             return Value(kf("skrot"));
         }),
         block([kf] { return Value(left(kf("nazwa"), 60) + " ..."); }),
         block([kf] { return Value(left(alltrim(kf("miasto")) + ", " + kf("ulica"), 24) + ".."); }),
         block([kf] { return Value(suite::daj_nip(kf("nip"))); })});
}

// Seven captions in the order of the blocks of browse_columns; a column added there needs its
// caption at the same place here.
Value browse_captions() {
    return Value::array({Value("Dokument"), Value("Data"), Value("Nr dokumentu"), Value("Skro`t"),
                         Value("Nazwa kontrahenta"), Value("Adres kontrahenta"), Value("NIP")});
}

}  // namespace exchange
