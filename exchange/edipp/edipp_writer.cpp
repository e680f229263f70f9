// The EDI++ file's content: the document codes and value forms, the [INFO] section, one header
// and VAT-rate section per document with its contractor, JPK_V7 marks and KSeF number recorded
// in the run's work tables, and the closing sections of contractors, marks and KSeF numbers.
//
// Nothing here shows a window: every outcome is an entry of the run log. The shared tables are
// only read, and every table moved is put back (order and record) before its routine returns.
#include "exchange/edipp/edipp_writer.h"
#include "exchange/export_fields.h"

#include <cmath>
#include <optional>

#include "exchange/edi/edi_export.h"
#include "exchange/run_tables.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/suite/schema.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "tax/tax.h"

using namespace platform;

namespace exchange {

using export_fields::area;
using export_fields::branch;
using export_fields::fd;
using export_fields::fn;
using export_fields::ft;

namespace {

// A field that holds no logical value reads as false.
bool fl(const char* alias, const char* field) {
    return db::field_value(area(alias), field).as_log(false);
}

// The entry a document or contractor gets in the run log when nothing failed: blad starts with
// this text, and a failed write replaces it.
constexpr const char* kOk = "Eksport poprawnie wykonany";

// A quoted field. The format has no escape for a double quote: one inside a value would end the
// field there and shift every later field of the line, so each is written as a blank.
std::string q(const std::string& v) {
    return "\"" + strtran(v, "\"", " ") + "\"";
}
// Quoted when not empty, else an empty field.
std::string qe(const std::string& v) {
    return v.empty() ? "" : q(v);
}
std::string no_quotes(const std::string& v) {
    return strtran(alltrim(v), "\"", " ");
}

// A line of fields joined by commas.
std::string fields(const std::vector<std::string>& f) {
    // The items must arrive already quoted. An empty item still gets its comma, so {"1", "", "0"}
    // becomes "1,,0" and the later fields keep their positions.
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) out += (i ? "," : "") + f[i];
    return out;
}

// The street with the house and flat numbers.
std::string address(const char* alias, bool drop_quotes) {
    // Street "Polna" with house 5 and flat 3 gives "Polna 5/3". A flat number without a house
    // number is left out.
    std::string s = drop_quotes ? no_quotes(ft(alias, "ulica")) : alltrim(ft(alias, "ulica"));
    const std::string d = alltrim(ft(alias, "nr_d")), m = alltrim(ft(alias, "nr_m"));
    if (!d.empty()) {
        s += " " + d;
        if (!m.empty()) s += "/" + m;
    }
    return alltrim(s);
}

std::string postal(const std::string& kod) {
    return postal_code(kod);
}

// The country code of a tax number as the EDI++ lines compare it: its prefix, "PL" for a
// domestic number (one without a prefix), empty for no number.
std::string kod_kraju(const std::string& nip) {
    const std::string k = suite::customers::nip_kod_kraju(nip);
    return k.empty() && !alltrim(nip).empty() ? "PL" : k;
}

Value ok_list() {
    return Value::array({Value(kOk)});
}

// Reads the current NAGLOWEK record, so it has to be called while the document is still the
// current one. The result heads the document's entries in the run log.
std::string doc_place() {
    return "Dok: " + alltrim(ft("NAGLOWEK", "dokument")) + " " +
           alltrim(ft("NAGLOWEK", "nr_dowodu")) + " z dnia: " + dtoc(fd("NAGLOWEK", "data_dok"));
}

// A line written, or the failure entered in the log with place + suffix.
bool line(RunFile& we, RunFile& errwe, const std::string& text, Value& blad,
          const std::string& place) {
    // On success blad is left as it was, so a caller that set it to ok_list() can log it as the
    // final outcome. On failure the entry is already in the log and the caller only has to stop.
    if (zap_linia(we, text, blad)) return true;
    err_write(errwe, place, blad);
    return false;
}

// The five frame lines of a closing section; false after the log entry of the failed step.
bool section_frame(RunFile& we, RunFile& errwe, const std::string& prefix, const std::string& name,
                   Value& blad) {
    // The second text of each pair is not written to the file: it tells in the log which step
    // failed. The order is fixed: an empty line, [NAGLOWEK], the quoted section name, an empty
    // line, [ZAWARTOSC].
    const std::string qn = q(name);
    const std::pair<std::string, std::string> steps[] = {{"", "przed [NAGLOWEK]"},
                                                         {"[NAGLOWEK]", "[NAGLOWEK]"},
                                                         {qn, qn},
                                                         {"", "po " + qn},
                                                         {"[ZAWARTOSC]", "[ZAWARTOSC]"}};
    for (const auto& [text, step] : steps)
        if (!line(we, errwe, text, blad, prefix + step)) return false;
    return true;
}

}  // namespace

// ---- Codes and value forms -------------------------------------------------------------------

std::string edi_nip(const std::string& nip) {
    // Only a number that passes the check loses its hyphens; any other is written as daj_nip
    // returns it, so its form is not altered further.
    const std::string d = suite::daj_nip(nip);
    return alltrim(suite::nip_valid(nip) ? strtran(d, "-", "") : d);
}

// Derives the code from the current DOKUMENT and NAGLOWEK records. The order of the tests matters:
// a sale with magazyn 3, vat 0 and fiskalny 0 is "FS" when it has a register kind, and only
// without one does it reach "WZ". Likewise magazyn 4 with vat 1 is "KFS" before the "ZW" test is
// reached. For an empty code dok2edi writes no section.
std::string edi_typdok() {
    const std::string kier = ft("DOKUMENT", "oper_kier"), mag = ft("DOKUMENT", "magazyn");
    const std::string vat = ft("DOKUMENT", "vat"), fisk = ft("DOKUMENT", "fiskalny");
    const bool rodz = !alltrim(ft("DOKUMENT", "rodz_ewid")).empty();
    if (kier == "z" && mag == "3" && vat == "0" && !alltrim(ft("NAGLOWEK", "dok_obcego")).empty()) {
        db::WorkArea& k = area("DOKUMENT");
        // The seek below moves DOKUMENT to the supplier document's kind. The guard brings back the
        // record of the document being exported, which header_line, operation_kind and rodz_trans
        // read later.
        db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
        k.set_order(1);
        if (k.seek(Value(branch() + ft("NAGLOWEK", "dok_obcego"))) &&
            db::field_text(k, "magazyn") == "5" && !alltrim(db::field_text(k, "rodz_ewid")).empty())
            return "FZ";
        return "";
    }
    if (kier == "z" && ((mag == "5" && vat == "1") || mag == "4")) return "KFZ";
    if (kier == "s" && mag == "3" && vat == "0" && rodz && fisk == "0") return "FS";
    if (kier == "s" && mag == "3" && vat == "0" && fisk == "1") return "PA";
    if (kier == "s" && mag == "3" && vat == "0" && fisk == "0") return "WZ";
    if (kier == "s" && (mag == "4" || mag == "3") && vat == "1") return "KFS";
    if (kier == "s" && mag == "4" && fisk == "1") return "ZW";
    if (kier == "z" && mag == "1") return "PW";
    if (kier == "s" && mag == "1") return "RW";
    return "";
}

// For a sale the corrected document is looked up in NAGLOWEK itself, by the branch and the six
// characters of nr_obcego from position 10; for other directions its number and date come from the
// kzp_ fields of the current header. The result is true in both cases: a sale whose original is
// not found gives an empty number and date.
bool daj_koryg(std::string& nr_koryg, Date& data_koryg) {
    if (ft("DOKUMENT", "oper_kier") == "s") {
        db::WorkArea& n = area("NAGLOWEK");
        // The lookup runs through the same table the document is read from, so the guard must put
        // the current header back before header_line goes on reading it.
        db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
        n.set_order(3);
        if (n.seek(Value(branch() + substr(ft("NAGLOWEK", "nr_obcego"), 10, 6)))) {
            nr_koryg = db::field_text(n, "nr_dowodu");
            const Value d = db::field_value(n, "data_dok");
            data_koryg = d.is_date() ? d.date() : Date{};
        } else {
            nr_koryg.clear();
            data_koryg = Date{};
        }
        return true;
    }
    std::string nr = alltrim(ft("NAGLOWEK", "kzp_numer"));
    const std::string sym = alltrim(ft("NAGLOWEK", "kzp_dokum"));
    // With edi_nrfozdok on, symbol "FV" and number "12/2024" give "FV 12/2024"; with it off, or
    // with a blank symbol, the number stands alone.
    if (memvar::log("edi_nrfozdok") && !sym.empty()) nr = sym + " " + nr;
    nr_koryg = alltrim(nr);
    data_koryg = fd("NAGLOWEK", "kzp_data");
    return true;
}

std::string rodz_trans() {
    const std::string r = alltrim(ft("DOKUMENT", "rodz_ewid"));
    // Looks for the document's kind inside the list, and a blank kind matches no list.
    auto in = [&r](const char* list) { return !r.empty() && contains(r, list); };
    // The document's own export flag comes first, so it gives "1" whatever the register kind is. A
    // kind found in none of the lists falls through to "0".
    if (fl("NAGLOWEK", "eksport") || in("IM,EX")) return "1";
    if (in("FV,ZV")) return "0";
    if (in("WD,WN,WT")) return "2";
    if (in("IS,IU")) return "4";
    return "0";
}

// A date with a zero time: 5 March 2024 becomes "20240305000000". An empty date gives an empty
// field, not zeros.
std::string edi_data(Date d) {
    return d.empty() ? "" : dtos(d) + "000000";
}

// The file's amounts have no width of their own: an amount is written whole with its four
// decimals however many digits its integer part has (a width of 13 would leave only 8, and
// the widest header value, 9 999 999 999.99, came out as stars).
std::string edi_kwota(double v) {
    // 1234.5 becomes "1234.5000"; the padding of the 24 positions is trimmed away.
    return alltrim(str(e_round(v, 4), 24, 4));
}

// Four symbols have their own names; the others are written as a whole percentage, the first two
// of five characters. 23 is formatted as "23.00" and gives "23"; 8 is " 8.00", whose first two
// characters trim to "8".
std::string edi_stawka(const std::string& s) {
    const std::string t = alltrim(s);
    if (t == "B") return "zw";
    if (t == "J") return "ex";
    if (t == "P") return "ue";
    if (t == "K") return "npo";
    return alltrim(left(str(suite::getprocptu(Value(s)), 5, 2), 2));
}

// Goes through edi_stawka so that the name and the number in a rate line agree. The four named
// rates get negative codes, which cannot be confused with a percentage: "zw" is written as
// "-1.0000", a 23 percent rate as "23.0000".
double edi_proc(const std::string& s) {
    const std::string e = edi_stawka(s);
    if (e == "zw") return -1;
    if (e == "ex") return -2;
    if (e == "ue") return -3;
    if (e == "npo") return -4;
    return e_round(suite::getprocptu(Value(s)), 2);
}

// ---- Work tables -----------------------------------------------------------------------------

namespace {

// A table without a schema ends in an exception, so callers can use the reference without a test.
const suite::TableSchema& schema(const char* name) {
    const suite::TableSchema* s = suite::find_schema(name);
    if (!s) throw std::runtime_error(std::string("no schema ") + name);
    return *s;
}

bool folder_ok() {
    if (edi_folder_ready()) return true;
    edi_message({"Niepoprawny katalog do zapisu raportu"});
    return false;
}

}  // namespace

bool zrob_knt_tmp(const std::string& naz_baza) {
    return folder_ok() && make_export_table(schema("KNT_TMP"), fs::map_path(naz_baza), "knt_tmp",
                                            {"Bl`a`d otwarcia bazy tymczasowej KNT_TMP.",
                                             "Biex`a`ca operacja nie jest mox`liwa!"},
                                            {"Bl`a`d tworzenia indeksu bazy tymczasowej KNT_TMP.",
                                             "Biex`a`ca operacja nie jest mox`liwa!"});
}

bool zr_b_znacz(const std::string& naz_baza) {
    // The tag's key names the table by its alias, so it has to match the "zn_jpkv7" passed below.
    // register_section later lists the records in this order, by document number and without
    // deleted ones.
    static const suite::TagDef tag{"jeden", "zn_jpkv7->dok_numer", "! DELETED ()"};
    return folder_ok() && make_export_table(schema("ZN_JPKV7"), fs::map_path(naz_baza), "zn_jpkv7",
                                            {"Bl`a`d otwarcia bazy tymczasowej ZN_JPKV7.",
                                             "Biex`a`ca operacja nie jest mox`liwa!"},
                                            {"Bl`a`d tworzenia indeksu bazy tymczasowej ZN_JPKV7.",
                                             "Biex`a`ca operacja nie jest mox`liwa!"},
                                            &tag);
}

bool zr_b_ksef(const std::string& naz_baza) {
    static const suite::TagDef tag{"jeden", "zn_ksef->dok_numer", "! DELETED ()"};
    return folder_ok() &&
           make_export_table(schema("ZN_KSEF"), fs::map_path(naz_baza), "zn_ksef",
                             {"Bl`a`d otwarcia bazy tymczasowej ZN_KSEF.", "Plik: " + naz_baza,
                              "Biex`a`ca operacja nie jest mox`liwa!"},
                             {"Bl`a`d tworzenia indeksu bazy tymczasowej ZN_KSEF.",
                              "Plik: " + naz_baza, "Biex`a`ca operacja nie jest mox`liwa!"},
                             &tag);
}

// The second name belongs to zn_jpkv7 and the third to zn_ksef, the order in which EdiRun passes
// them. It is also called after a failed start, when some of the tables may not have been made.
bool usun_bazy(const std::string& naz_baza, const std::string& naz_baza1,
               const std::string& naz_baza2) {
    drop_export_table("knt_tmp", fs::map_path(naz_baza));
    drop_export_table("zn_ksef", fs::map_path(naz_baza2));
    drop_export_table("zn_jpkv7", fs::map_path(naz_baza1));
    return true;
}

// ---- [INFO] ----------------------------------------------------------------------------------

bool edi_nagl(RunFile& we, RunFile& errwe, Date od, Date do_) {
    const std::string place = text::_p("Modul`: [INFO]");
    Value blad = ok_list();
    if (!line(we, errwe, "[INFO]", blad, place)) return false;
    db::WorkArea& z = area("ZAKLAD");
    // The seek places ZAKLAD on the branch's record, from which the fields below are read. Without
    // that record there is no [INFO] line and the start of the run fails.
    if (!z.seek(Value(branch()))) {
        err_write(
            errwe, place,
            Value("Nie znaleziono zakl`adu " + memvar::text("p_zkld") + " w bazie ZAKLAD.dbf"));
        return false;
    }
    const std::string nip = ft("ZAKLAD", "nip");
    const std::string kraj = kod_kraju(nip);
    // A number with a foreign prefix stays here and sets the last field to "1". For a domestic
    // branch it is cleared, which leaves the field empty and the last one "0".
    std::string ue = alltrim(suite::daj_nip(nip, true));
    if (kraj == "PL") ue.clear();
    // The line is positional: an entry added or dropped shifts all that follow. q writes quotes
    // even around an empty value, while qe leaves the field bare. The code page named here has to
    // agree with the conversion in edi_konwert, and both read edi_stpol with the default 1.
    const std::vector<std::string> f = {
        q("1.12"),
        "0",
        memvar::num("edi_stpol", 1) == 1 ? "852" : "1250",
        q("ZELMORAN"),
        q(alltrim(memvar::text("edi_kodid"))),
        q(no_quotes(ft("ZAKLAD", "skrot"))),
        q(no_quotes(ft("ZAKLAD", "nazwa"))),
        q(no_quotes(ft("ZAKLAD", "miasto"))),
        q(postal(ft("ZAKLAD", "kod"))),
        qe(address("ZAKLAD", true)),
        q(edi_nip(nip)),
        qe(alltrim(memvar::text("edi_magkod"))),
        qe(alltrim(memvar::text("edi_magnaz"))),
        qe(alltrim(memvar::text("edi_magopi"))),
        "",
        "1",
        edi_data(od),
        edi_data(do_),
        q(alltrim(memvar::text("pikoperator"))),
        edi_data(today()),
        q(alltrim(suite::customers::nip_kraj(nip))),
        q(alltrim(kraj)),
        qe(ue),
        ue.empty() ? "0" : "1",
    };
    return line(we, errwe, fields(f), blad, place);
}

// ---- One document ----------------------------------------------------------------------------

namespace {

// The contractor recorded in KNT_TMP (the first document's values stay); false when it cannot.
bool record_contractor() {
    // KONTRAHE must already stand on the document's contractor. Whether the record is found or
    // added, knt_tmp is left on it, and header_line relies on that when it reads the shortened
    // names.
    db::WorkArea& t = area("knt_tmp");
    db::WorkArea& k = area("KONTRAHE");
    const std::string kod = db::field_text(k, "kontrahent");
    if (t.seek(Value(kod))) return true;
    {
        // _appe_blan adds to the selected area, so knt_tmp is selected for this block only and the
        // earlier selection returns at its end.
        db::AreaGuard sel(t.number());
        if (!db::_appe_blan()) return false;
    }
    // The names lose quotes and commas before they are shortened, and each is cut at a word to the
    // width of the field that receives it.
    const Value del = Value::array({Value("\""), Value(",")});
    auto w = [&t](const char* f) { return db::field_width(t, f); };
    db::put_field(t, "kontrahent", Value(kod));
    db::put_field(t, "dostawca", Value(db::field_text(k, "dostawca")));
    db::put_field(t, "skrot", Value(obetnij_naz(db::field_text(k, "skrot"), w("skrot"), del)));
    const std::string nazwa = obetnij_naz(db::field_text(k, "nazwa"), w("nazwa"), del);
    db::put_field(t, "nazwa", Value(nazwa));
    // KONTRAHE need not have a nazwapelna field. When it is missing or blank the shortened nazwa
    // is used instead. A full name may run over several lines, so its line breaks are turned into
    // blanks too, which keeps the file's line whole.
    const std::string pelna = db::has_field(k, "nazwapelna") ? db::field_text(k, "nazwapelna") : "";
    db::put_field(
        t, "nazwap",
        Value(alltrim(pelna).empty() ? nazwa
                                     : obetnij_naz(pelna, w("nazwap"),
                                                   Value::array({Value("\r\n"), Value("\x8D\n"),
                                                                 Value("\""), Value(",")}))));
    // A field that KONTRAHE does not have is passed over and stays blank in the work table.
    for (const char* f : {"miasto", "kod", "ulica", "nr_d", "nr_m", "nip", "regon", "tel", "fax",
                          "telex", "email", "osoba", "bank", "konto"})
        if (db::has_field(k, f)) db::put_field(t, f, Value(db::field_text(k, f)));
    const std::string nip = db::field_text(k, "nip");
    // The field holds two letters: the country's code ("DE"), none for a domestic number (the
    // country's name, "Niemcy", was cut to "Ni").
    db::put_field(
        t, "panstwo",
        Value(suite::customers::nip_kraj(nip).empty() ? std::string()
                                                      : suite::customers::nip_kod_kraju(nip)));
    // An EU contractor is one with the VAT number of another member state: a domestic number
    // (no prefix, or "PL"), as the [INFO] line names no EU number of a domestic branch, and one
    // of a country outside the EU mark none.
    db::put_field(t, "unijny", Value(suite::customers::nip_eu_member(nip)));
    t.table().flush_record();
    return true;
}

// Gives the kind of operation for export_structure. A sale counts as a correction only with vat
// "1" and a listed register kind; a purchase also when magazyn is "4", whatever its kind and vat
// are.
std::string operation_kind() {
    const std::string r = alltrim(ft("DOKUMENT", "rodz_ewid"));
    const bool vat = ft("DOKUMENT", "vat") == "1";
    if (ft("DOKUMENT", "oper_kier") == "s")
        return !r.empty() && contains(r, kVatRegisterKinds) && vat ? "sp_kor" : "sp";
    return (!r.empty() && contains(r, "ZV|IM|WN|IU|DP") && vat) || ft("DOKUMENT", "magazyn") == "4"
               ? "zk_kor"
               : "zk";
}

// Must run for each document before header_line and rate_section, which read the count of rates
// and the amounts per rate afterwards. A document of direction "i" with magazyn "1" is passed
// over.
void prepare_structure() {
    if (ft("DOKUMENT", "oper_kier") == "i" && ft("DOKUMENT", "magazyn") == "1") return;
    tax::vat::Structure s;
    // Only a document with a non-zero odn_poprz hands over its net plus VAT as the total; for the
    // others the total is left empty.
    const double poprz = val(ft("NAGLOWEK", "odn_poprz"));
    const Value total =
        poprz != 0 ? Value(fn("NAGLOWEK", "wartosc") + fn("NAGLOWEK", "kw_podatku")) : Value();
    export_structure(operation_kind(), Value(memvar::text("p_zkld")),
                     ft("NAGLOWEK", "odnosnik") + "N", s, memvar::value("sp_stawki"), Value(),
                     total);
}

// Compares whole codes, unlike the search inside a list in rodz_trans: "FS" does not match "KFS".
bool in(const std::string& code, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (code == c) return true;
    return false;
}

// A rate with its four decimals.
std::string edi_kurs(double v) {
    return alltrim(str(e_round(v, 4), 13, 4));
}

// Builds the document's one header line as 62 fields: 11 leading ones, 7 for the contractor and 44
// more. Fields that a kind of document does not use are written empty, so the positions stay the
// same for all codes. The records of NAGLOWEK, DOKUMENT, KONTRAHE and knt_tmp must already be
// those of this document.
std::string header_line(const std::string& code) {
    const bool pw_rw = in(code, {"PW", "RW"});
    const bool fz = in(code, {"FZ", "KFZ"});
    const bool party = in(code, {"FZ", "FS", "KFZ", "KFS", "WZ"});
    std::string nr_kor;
    Date data_kor;
    const bool kor = in(code, {"KFS", "KFZ", "ZW"});
    if (kor) daj_koryg(nr_kor, data_kor);
    std::string obcy;
    // The supplier's own number goes only into purchase invoices and their corrections, with its
    // symbol in front when edi_nrfozdok asks for it.
    if (fz) {
        obcy = alltrim(ft("NAGLOWEK", "nr_obcego"));
        const std::string sym = alltrim(ft("NAGLOWEK", "dok_obcego"));
        if (memvar::log("edi_nrfozdok") && !sym.empty()) obcy = sym + " " + obcy;
        obcy = alltrim(obcy);
    }
    const double net = fn("NAGLOWEK", "wartosc"), vat = fn("NAGLOWEK", "kw_podatku");
    const double opak = packaging::wart_opakow(ft("NAGLOWEK", "odnosnik"));
    const std::string nip = ft("KONTRAHE", "nip");
    const std::string kraj = kod_kraju(nip);
    // A document kept in a foreign currency names its currency and its exchange rate; its
    // amounts are the złoty ones it stores (the rate converts nothing here).
    std::string waluta = alltrim(ft("NAGLOWEK", "waluta"));
    const double kurs = zloty_converted() ? document_rate() : 1;
    // With no currency, or a rate of zero or less, the document is written as "PLN"; such a rate
    // is also replaced by 1 further down, so the field never holds a zero rate.
    if (waluta.empty() || kurs <= 0) waluta = "PLN";
    std::vector<std::string> f = {q(code),
                                  "1",
                                  "0",
                                  alltrim(ft("NAGLOWEK", "numer")),
                                  fz ? q(obcy) : "",
                                  "",
                                  q(alltrim(ft("NAGLOWEK", "nr_dowodu"))),
                                  kor ? q(alltrim(nr_kor)) : "",
                                  kor ? edi_data(data_kor) : "",
                                  "",
                                  q("1")};
    if (party) {
        for (const std::string& v :
             {q(alltrim(ft("knt_tmp", "skrot"))), q(alltrim(ft("knt_tmp", "nazwa"))),
              q(alltrim(ft("knt_tmp", "nazwap"))), q(alltrim(ft("KONTRAHE", "miasto"))),
              q(postal(ft("KONTRAHE", "kod"))), qe(address("KONTRAHE", false)), q(edi_nip(nip))})
            f.push_back(v);
    } else {
        // Codes outside the party group, such as "PA" or "PW", get seven empty fields in place of
        // the contractor's seven.
        for (int i = 0; i < 7; ++i) f.push_back("");
    }
    // "FZ" and "KFZ" take their dates from other fields than the rest. The packaging value is
    // split by sign into two neighbouring fields: -20 leaves the first empty and writes "20.0000"
    // in the second. "PW" and "RW" get fixed values or empty fields for the rate count, the price
    // basis, the payment date and the packaging.
    const std::vector<std::string> rest = {
        "",
        "",
        pw_rw ? "" : q(alltrim(ft("KONTRAHE", "miasto"))),
        edi_data(fz ? fd("NAGLOWEK", "data_wst") : fd("NAGLOWEK", "data_dok")),
        fz      ? edi_data(fd("NAGLOWEK", "data_sp"))
        : pw_rw ? ""
                : edi_data(fd("NAGLOWEK", "data_wpl")),
        fz ? edi_data(fd("NAGLOWEK", "data_wpl")) : "",
        pw_rw ? "0" : std::to_string(suite::niezerptu()),
        pw_rw ? "1" : (fl("NAGLOWEK", "od_brutta") ? "0" : "1"),
        "",
        edi_kwota(net),
        edi_kwota(vat),
        edi_kwota(net + vat),
        "",
        "",
        "",
        qe(alltrim(ft("NAGLOWEK", "forma_plat"))),
        pw_rw ? "" : edi_data(fd("NAGLOWEK", "data_plat")),
        edi_kwota(net + vat),
        edi_kwota(net + vat),
        "0",
        "0",
        "1",
        code == "FZ" ? "4" : "0",
        qe(no_quotes(ft("NAGLOWEK", "osoba"))),
        "",
        "",
        !pw_rw && opak > 0 ? edi_kwota(opak) : "",
        !pw_rw && opak < 0 ? edi_kwota(-opak) : "",
        q(waluta),
        edi_kurs(kurs > 0 ? kurs : 1),
        "",
        "",
        "",
        "",
        "0",
        fl("NAGLOWEK", "eksport") ? "1" : "0",
        rodz_trans(),
        "",
        "",
        "",
        "",
        q(suite::customers::nip_kraj(nip)),
        q(kraj),
        kraj == "PL" ? "0" : "1",
    };
    f.insert(f.end(), rest.begin(), rest.end());
    return fields(f);
}

// The [ZAWARTOSC] section of the document's VAT rates.
void rate_section(RunFile& we, RunFile& errwe, const std::string& place, double mnoznik,
                  bool& zwrot, Value& blad) {
    if (!zap_linia(we, "", blad)) return;
    if (!line(we, errwe, "[ZAWARTOSC]", blad, place + " przed [ZAWARTOSC]")) {
        zwrot = false;
        return;
    }
    // Goes through the rates in the register's order, one line for each rate that has an amount.
    for (int n = 1; n <= suite::lstawek(); ++n) {
        const std::string s = suite::getsymbptu(n);
        const double net = suite::getsetptu_get(Value(s), 1).value_or(0);
        const double vat = suite::getsetptu_get(Value(s), 2).value_or(0);
        const double gross = suite::getsetptu_get(Value(s), 3).value_or(0);
        // A rate is passed over only when both net and VAT are zero, so one that carries VAT alone
        // still gets its line.
        if (net == 0 && vat == 0) continue;
        // Rate name, percentage, then net, VAT and gross twice over, and ten zeros after them: 18
        // fields. The multiplier turns the signs where needed: at -1, net 100 and VAT 23 are
        // written as "-100.0000" and "-23.0000".
        std::vector<std::string> f = {q(edi_stawka(s)),           edi_kwota(edi_proc(s)),
                                      edi_kwota(net * mnoznik),   edi_kwota(vat * mnoznik),
                                      edi_kwota(gross * mnoznik), edi_kwota(net * mnoznik),
                                      edi_kwota(vat * mnoznik),   edi_kwota(gross * mnoznik)};
        for (int i = 0; i < 10; ++i) f.push_back("0");
        if (!line(we, errwe, fields(f), blad, place + " stawka: " + s)) {
            zwrot = false;
            return;
        }
    }
}

// The marks and KSeF records of an exported invoice.
bool marks_record(const std::string& code) {
    // The document's key in the closing sections, for example "FS 12/2024", cut to 30 characters.
    // ksef_record builds it the same way, so that both sections name the document alike.
    const std::string numer = left(code + " " + alltrim(ft("NAGLOWEK", "nr_dowodu")), 30);
    // One character per mark, 28 in all: indexes 0 to 13 for the marks array, 14 to 26 for the
    // goods groups 01 to 13, and 27 for the type of document. Blanks become "0" in edi_znjpkv7.
    // Purchases can fill only the last position.
    std::string zn(28, ' ');
    if (in(code, {"FS", "KFS"})) {
        const char* marks[] = {"SW",    "EE",   "TP",   "TT_WNT", "TT_D",          "MR_T",
                               "MR_UZ", "I_42", "I_63", "B_SPV",  "B_SPV_DOSTAWA", "B_SPV_PROWIZJA",
                               "MPP",   "IMP"};
        const std::string mpp = ft("NAGLOWEK", "oz_sw_mpp"), gtu = ft("NAGLOWEK", "oz_tow_gtu");
        // The closing "|" keeps a short mark from matching the start of a longer one: "B_SPV|" is
        // not found in "B_SPV_DOSTAWA|".
        for (size_t i = 0; i < 14; ++i)
            if (contains(std::string(marks[i]) + "|", mpp)) zn[i] = '1';
        // Group g lands at index 13 + g, so "07|" sets index 20.
        for (int g = 1; g <= 13; ++g)
            if (contains(strzero(g, 2) + "|", gtu)) zn[static_cast<size_t>(13 + g)] = '1';
    }
    const std::string dow = ft("NAGLOWEK", "oz_dow_dok");
    const char* types[] = {"RO", "WEW", "FP", "MK", "VAT_RR"};
    // The first type found wins and is stored as its number from 1: "RO" gives '1', "FP" gives
    // '3'.
    for (int i = 0; i < 5; ++i)
        if (contains(types[i], dow)) {
            zn[27] = static_cast<char>('1' + i);
            break;
        }
    db::WorkArea& t = area("zn_jpkv7");
    {
        db::AreaGuard sel(t.number());
        if (!db::_appe_blan()) return false;
    }
    db::put_field(t, "dok_numer", Value(numer));
    db::put_field(t, "znaczniki", Value(zn));
    t.table().flush_record();
    return true;
}

bool ksef_record(const std::string& code) {
    const std::string numer = left(code + " " + alltrim(ft("NAGLOWEK", "nr_dowodu")), 30);
    db::WorkArea& t = area("zn_ksef");
    {
        db::AreaGuard sel(t.number());
        if (!db::_appe_blan()) return false;
    }
    const std::string nr = alltrim(ft("NAGLOWEK", "nr_ksef"));
    db::put_field(t, "dok_numer", Value(numer));
    db::put_field(t, "nr_ksef", Value(nr));
    // The mode is 0 for a document that has its KSeF number, 3 for one without a number but marked
    // "BFK", and 2 for any other without a number.
    db::put_field(t, "tryb",
                  Value(!nr.empty()                                                   ? 0.0
                        : upper_ascii(alltrim(ft("NAGLOWEK", "znacz_ksef"))) == "BFK" ? 3.0
                                                                                      : 2.0));
    // A KSeF number starts with a ten-digit tax number and a hyphen, so characters 12 to 19 are
    // its date: "20260203" is 3 February 2026. Without a number the field stays blank and edi_ksef
    // writes no date.
    if (!nr.empty()) db::put_field(t, "data_ksef", Value(platform::stod(substr(nr, 12, 8))));
    t.table().flush_record();
    return true;
}

}  // namespace

// Gives an empty list when nothing was left out, so the end message has no extra lines; the
// pointer to the log appears only below at least one count.
std::vector<std::string> left_out_lines(const LeftOut& left) {
    std::vector<std::string> l;
    if (left.no_customer > 0)
        l.push_back("Pominie`to dokumenty bez kontrahenta w bazie KONTRAHE.dbf: " +
                    std::to_string(left.no_customer));
    if (left.failed > 0)
        l.push_back("Dokumenty niewyeksportowane z powodu bl`e`do`w: " +
                    std::to_string(left.failed));
    if (!l.empty()) l.push_back("Opis w pliku ERR_EDI.TXT.");
    return l;
}

bool dok2edi(RunFile& we, RunFile& errwe, Date od, Date do_, LeftOut* left) {
    const Date d = fd("NAGLOWEK", "data_dok");
    // A document without a date or outside the period is passed over as a success: no log entry,
    // no count. Both end dates belong to the period.
    if (d.empty() || d < od || do_ < d) return true;
    const std::string place = doc_place();
    db::WorkArea& k = area("KONTRAHE");
    // Leaves KONTRAHE on the contractor for record_contractor and header_line. A missing
    // contractor ends the document before anything is written to the file, and is counted apart
    // from the failures.
    if (!k.seek(Value(memvar::text("p_przds") + ft("NAGLOWEK", "kontrahent")))) {
        err_write(errwe, place, Value("Nie znaleziono kontrahenta w bazie KONTRAHE.dbf"));
        if (left) ++left->no_customer;
        return false;
    }
    Value blad = ok_list();
    bool zwrot = true;
    if (!record_contractor()) {
        err_write(errwe, place, Value("Nie dodano kontrahenta do bazy tymczasowej KNT_TMP.dbf"));
        zwrot = false;
    }
    std::string code;
    double mnoznik = 1;
    if (zwrot) {
        db::WorkArea& kinds = area("DOKUMENT");
        // The kind is looked up by branch and symbol. DOKUMENT then stays on that record, since
        // edi_typdok and the routines after it read the kind's fields from there.
        kinds.set_order(1);
        if (!kinds.seek(Value(branch() + ft("NAGLOWEK", "dokument")))) {
            err_write(errwe, place, Value("Nie odnaleziono dokumentu w bazie DOKUMENT.dbf"));
            zwrot = false;
        } else {
            code = edi_typdok();
        }
    }
    if (zwrot && !code.empty()) {
        if (!line(we, errwe, "", blad, place + " przed [NAGLOWEK]") ||
            !line(we, errwe, "[NAGLOWEK]", blad, place + " [NAGLOWEK]")) {
            zwrot = false;
        } else {
            // The rates have to be prepared first, because header_line already writes how many of
            // them are not zero.
            prepare_structure();
            if (in(code, {"KFS", "KFZ"}) && ft("DOKUMENT", "magazyn") == "4")
                mnoznik = header_sign_multiplier();
            if (!line(we, errwe, header_line(code), blad, place + " po [ZAWARTOSC]")) zwrot = false;
        }
        // "PW" and "RW" are absent from the list, and so get a header without a rate section, as
        // does any document whose rates are all zero.
        if (zwrot && in(code, {"FS", "KFS", "PA", "WZ", "ZW", "FZ", "KFZ"}) &&
            suite::niezerptu() > 0)
            rate_section(we, errwe, place, mnoznik, zwrot, blad);
    }
    // The closing records are added only after the document's own lines went through, so a
    // document whose lines failed is not listed in the later sections.
    if (zwrot && in(code, {"FZ", "FS", "KFZ", "KFS"})) {
        if (!marks_record(code)) {
            err_write(errwe, place, Value("Nie dodano rekordu do bazy tymczasowej ZN_JPKV7.dbf"));
            zwrot = false;
        } else if (!ksef_record(code)) {
            err_write(errwe, place, Value("Nie dodano rekordu do bazy tymczasowej ZN_KSEF.dbf"));
            zwrot = false;
        }
    }
    if (zwrot) err_write(errwe, place, blad);
    if (!zwrot && left) ++left->failed;
    return zwrot;
}

// ---- Closing sections ------------------------------------------------------------------------

bool edi_kontr(RunFile& we, RunFile& errwe) {
    db::WorkArea& t = area("knt_tmp");
    db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
    t.set_order(1);
    t.go_top();
    // Without contractors the section is left out altogether, frame included, and the chain of
    // closing sections goes on.
    if (t.eof()) return true;
    Value blad = ok_list();
    if (!section_frame(we, errwe, "Kontrahenci: ", "KONTRAHENCI", blad)) return false;
    for (; !t.eof(); t.skip(1)) {
        // Set afresh for each contractor, since the entry logged after the line is whatever blad
        // holds.
        blad = ok_list();
        auto tf = [&t](const char* f) { return alltrim(db::field_text(t, f)); };
        // The customer's status, brought to the register's stored form (the number
        // right-aligned in two characters): statuses 1 and 2 are the line's kinds 1 and 2.
        const std::string dost = padl(alltrim(db::field_text(t, "dostawca")), 2);
        // The same form as address gives, "Polna 5/3", built here from the copy in the work table.
        std::string street = tf("ulica");
        if (!tf("nr_d").empty()) {
            street += " " + tf("nr_d");
            if (!tf("nr_m").empty()) street += "/" + tf("nr_m");
        }
        const std::string nip = db::field_text(t, "nip");
        std::vector<std::string> f = {dost == suite::customers::stored_status(1)   ? "1"
                                      : dost == suite::customers::stored_status(2) ? "2"
                                                                                   : "0",
                                      q(no_quotes(tf("skrot"))),
                                      q(tf("nazwa")),
                                      q(no_quotes(tf("nazwap"))),
                                      q(tf("miasto")),
                                      q(postal(db::field_text(t, "kod"))),
                                      qe(alltrim(street)),
                                      q(edi_nip(nip)),
                                      qe(tf("regon")),
                                      qe(tf("tel")),
                                      qe(tf("fax")),
                                      qe(tf("telex")),
                                      qe(tf("email")),
                                      "",
                                      qe(no_quotes(tf("osoba")))};
        for (int i = 0; i < 10; ++i) f.push_back("");
        f.push_back(qe(tf("bank")));
        f.push_back(qe(tf("konto")));
        f.push_back(q(suite::customers::nip_kraj(nip)));
        f.push_back(q(alltrim(kod_kraju(nip))));
        f.push_back(db::field_value(t, "unijny").as_log(false) ? "1" : "0");
        const std::string place = "Kontrahent: " + tf("skrot");
        // The first failed line ends the section, and the false result also keeps the marks and
        // KSeF sections from being written after it.
        if (!line(we, errwe, fields(f), blad, place)) return false;
        err_write(errwe, place, blad);
    }
    return true;
}

namespace {

// A closing section of a register table: the frame, then one line per record in its order.
bool register_section(RunFile& we, RunFile& errwe, const char* alias, const std::string& prefix,
                      const std::string& name, bool only_with_records,
                      const std::function<std::string(db::WorkArea&)>& make_line) {
    db::WorkArea& t = area(alias);
    db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
    // Order 1 is the tag by document number made together with the table, so the lines come out
    // sorted by it.
    t.set_order(1);
    t.go_top();
    // With only_with_records false, an empty table still gets its frame, with no lines under it.
    if (only_with_records && t.eof()) return true;
    Value blad = ok_list();
    if (!section_frame(we, errwe, prefix, name, blad)) return false;
    for (; !t.eof(); t.skip(1)) {
        blad = ok_list();
        const std::string place = prefix + alltrim(db::field_text(t, "dok_numer"));
        // make_line reads the current record and must not move the table, because the loop steps
        // through it.
        if (!line(we, errwe, make_line(t), blad, place)) return false;
        err_write(errwe, place, blad);
    }
    return true;
}

}  // namespace

bool edi_znjpkv7(RunFile& we, RunFile& errwe) {
    db::WorkArea& k = area("knt_tmp");
    {
        // The marks section depends on the contractors: with none recorded it is left out, but
        // with some it is written even if no document has marks. The guard puts knt_tmp back as
        // soon as the question is answered.
        db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
        k.go_top();
        if (k.eof()) return true;
    }
    return register_section(we, errwe, "zn_jpkv7", "Znaczniki JPK_V7: ", "DOKUMENTYZNACZNIKIJPKVAT",
                            false, [](db::WorkArea& t) {
                                std::string l = q(alltrim(db::field_text(t, "dok_numer")));
                                // Padding to 28 makes sure that each line has 28 values after the
                                // number. A digit from 1 to 9 is written as it stands, anything
                                // else as "0", so a lone '1' in front gives "1" and 27 zeros.
                                const std::string zn = padr(db::field_text(t, "znaczniki"), 28);
                                for (char c : zn)
                                    l += std::string(",") + (c >= '1' && c <= '9' ? c : '0');
                                return l;
                            });
}

bool edi_ksef(RunFile& we, RunFile& errwe) {
    return register_section(
        we, errwe, "zn_ksef", "Numery KSeF: ", "DOKUMENTYKSEF", true, [](db::WorkArea& t) {
            // A document without a KSeF number still gets its line of five fields, with the number
            // and date empty and the mode telling why.
            const std::string nr = alltrim(db::field_text(t, "nr_ksef"));
            const Value d = db::field_value(t, "data_ksef");
            return fields({q(alltrim(db::field_text(t, "dok_numer"))), nr.empty() ? "" : q(nr),
                           std::to_string(static_cast<int>(db::field_num(t, "tryb"))),
                           d.is_date() ? edi_data(d.date()) : "", ""});
        });
}

}  // namespace exchange
