// The price list programmed in a cash register read back: the family's link program leaves it
// in a file of the fiscal folder, each of its records becomes an entry of the device price list
// (PLU, fiscal name, price, VAT symbol and the family's kinds), and the menu entry shows the list
// read, with the verification of what the register holds offered for Novitus registers.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devices/devices.h"
#include "devices/registers/exchange.h"
#include "devices/registers/price_list.h"
#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {

namespace {

// Fills the fiskal list from the file a register's link program leaves. _kfcennik opens the
// tables, puts fisk_urz on the chosen register and calls cennps2, which finds the kind in
// fisk_slo, runs the link and passes the file to read_file. That takes one record at a time, has
// dajwar_cen cut it into a PriceLine and appends the entry. The positions of fisk_urz and fisk_slo
// are shared state: family, warehouse and rate conversion are read from where they stand. A record
// that cannot be converted is skipped with a message, while a failed append or the operator's stop
// ends the read.
constexpr int kReadLog = 8522;

db::WorkArea* area(const char* alias) {
    return db::areas().find(alias);
}

std::string branch() {
    return suite::przeds() + suite::zaklad();
}

// The numeric value of a text: leading blanks skipped, read up to what cannot continue it.
double number_of(std::string_view s) {
    return val(s);
}

// Reading the field as a number drops leading zeros, and str sets the result to the right:
// "000123" at width 20 becomes 17 blanks and "123", the form card_by_plu needs in its key.
std::string plu_text(std::string_view field, int width) {
    return str(number_of(field), width, 0);
}

// The register's rate code turned into the program's VAT symbol (the symbol whose fiscal rate
// on the device kind is that code).
bool rate_to_symbol(std::string& code) {
    // Relies on fisk_slo standing on the register's kind, where cennps2 left it. The first symbol
    // whose rate matches wins; without a match code is unchanged and the callers skip the record.
    db::WorkArea* slo = area("fisk_slo");
    if (!slo) return false;
    const std::string kodslo = db::field_text(*slo, "kodslo");
    const std::string want = alltrim(code);
    for (int i = 1; i <= suite::lstawek(); ++i) {
        std::string s = suite::getsymbptu(i);
        // stawka_fis turns its argument into the device's rate code in place, so the symbol is
        // kept aside to be returned.
        const std::string symbol = s;
        if (fiscal::stawka_fis(kodslo, s) && alltrim(s) == want) {
            code = symbol;
            return true;
        }
    }
    return false;
}

// Positions count from 1, like the column numbers in dajwar_cen. A start past the end gives an
// empty text where substr alone would throw, so a short line produces empty fields.
std::string mid(const std::string& s, size_t from1, size_t n) {
    return from1 - 1 < s.size() ? s.substr(from1 - 1, n) : std::string();
}

// The fields of a line cut at a separator.
std::vector<std::string> split(const std::string& s, char sep) {
    // Empty fields are kept, so "a,,b" gives three parts and the later ones hold their numbers. An
    // empty line gives one empty field.
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t p = s.find(sep, start);
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

// The fields of a line in double quotes: the first character dropped, each field up to the
// next quote, the separators between a closing and the next opening quote passed over.
std::vector<std::string> quoted_line(const std::string& s) {
    // The line "12","Chleb","590" loses its first quote and yields 12, Chleb and 590. A comma
    // inside quotes stays in its field; a value standing unquoted between two fields is passed
    // over and takes no number, which matters when fields are counted.
    std::vector<std::string> out;
    std::string rest = s.empty() ? s : s.substr(1);
    for (;;) {
        const size_t close = rest.find('"');
        out.push_back(rest.substr(0, close));
        if (close == std::string::npos) break;
        rest = rest.substr(close + 1);
        const size_t open = rest.find('"');
        // No further opening quote means the last field is already stored; the loop then ends
        // without adding an empty one.
        if (open == std::string::npos) {
            rest.clear();
        } else {
            rest = rest.substr(open + 1);
        }
        if (rest.empty() && open == std::string::npos) break;
    }
    return out;
}

// n counts from 1. A field the line lacks comes back empty, so a short record is not refused here
// but later, if its rate finds no match.
std::string field(const std::vector<std::string>& f, size_t n) {
    return n - 1 < f.size() ? f[n - 1] : std::string();
}

// The constant false lets dajwar_cen show the message and refuse the record in one return
// statement.
bool skipped(const std::string& why, const std::string& plu) {
    tk::kom3(Value::array({Value(why), Value("Towar o numerze PLU \"" + alltrim(plu) +
                                             "\" zostal` pominie`ty !")}),
             0, 0, 3);
    return false;
}

// Three characters in either case, because the parts of the card key have fixed widths: warehouse
// 5 gives two blanks and "5", and without p_unik_plu the part is blank.
std::string warehouse_part() {
    db::WorkArea* urz = area("fisk_urz");
    return memvar::log("p_unik_plu") && urz ? str(db::field_num(*urz, "magazyn"), 3, 0)
                                            : std::string(3, ' ');
}

// The goods card of the PLU (order 7), STAN_MAG left as it was; its VAT symbol.
bool card_by_plu(const std::string& plu, std::string& vat) {
    db::WorkArea* s = area("stan_mag");
    if (!s) return false;
    db::KeepArea keep(s, db::KeepArea::kOrderRecord);
    s->set_order(7);
    // plu has to arrive at its full key width, which is why the callers build it with plu_text at
    // 20. vat is not touched when no card is found.
    if (!s->seek(Value(text::_pl(branch() + "11" + warehouse_part() + plu)))) return false;
    vat = db::field_text(*s, "vat_symbol");
    return true;
}

}  // namespace

bool daj_st_dzial(const std::string& dzial, std::string& vat, DeptRates& rates) {
    std::vector<std::string> symbols;
    Array texts;
    // symbols and texts grow together, so a position in the list shown is also a position in
    // symbols.
    for (int n = 1; n <= suite::liczbaaktptu(); ++n) {
        symbols.push_back(suite::getsymbptu(n));
        texts.push_back(Value(suite::getopsptu(Value(symbols.back()))));
    }
    vat = " ";
    if (symbols.empty()) return false;
    // Declared before the window, so on exit the window is closed first and the former colours are
    // set after it.
    struct Colours {
        Value saved = term::k_set_zestaw(Value(38));
        ~Colours() { term::k_set_zestaw(saved); }
    } colours;
    // The arrows left and right (bytes 27 and 26) before SPACE.
    tk::StatlineGuard help("F2-Lista,\x1b" "\x1a" "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
    tk::WindowGuard window(
        tk::_rozwin(-2, 6, 20, 9, 60, "Wprowadz` stawke` dla dzial`u", Value(38)));
    const std::string label = text::_p("Dzial`: ");
    term::devpos(8, 24);
    term::devout(label);
    term::devout(dzial, term::k_bold(Value(0), Value(38)));
    term::devpos(8, 24 + static_cast<int>(label.size() + dzial.size()) + 4);
    term::devout("Stawka:");
    Value choice(1.0);
    const Value options = Value::array(texts);
    int field = 1;
    do {
        tk::wybor_op(8, 45, choice, options);
    } while (!tk::inc_opcje(field, 1, 3));
    if (term::lastkey() == 27) return false;
    // choice counts from 1, so the second rate is symbols[1]. The clamp keeps the index inside the
    // list whatever number the option field leaves.
    const size_t at = static_cast<size_t>(std::clamp(static_cast<int>(choice.as_num()), 1,
                                                     static_cast<int>(symbols.size())));
    vat = symbols[at - 1];
    rates.emplace_back(dzial, vat);
    return true;
}

bool dajwar_cen(const std::string& lin, std::string_view kod, PriceLine& out, DeptRates& rates) {
    // read_file reuses one PriceLine for the whole file. Without this clearing, a block flag,
    // barcode or group of one item would pass to the next wherever a family's branch does not set
    // it.
    out.plu = out.nazwa = out.vat = out.dzial = out.blokada = out.barcode = out.grupa = "";
    out.cena = 0;
    const Family fam = family_of(kod);
    auto price = [](std::string_view t) { return number_of(cena_ps2(t)); };
    switch (fam) {
        case Family::ps2000: {
            // Fixed columns: 7 blanks and the 13 characters from column 3 make a PLU 20 wide. The
            // name takes 12 characters from column 18, the price 8 from column 35 and the rate
            // code 2 from column 47.
            out.plu = std::string(7, ' ') + mid(lin, 3, 13);
            out.nazwa = mid(lin, 18, 12);
            out.cena = price(alltrim(mid(lin, 35, 8)));
            out.vat = mid(lin, 47, 2);
            if (!rate_to_symbol(out.vat))
                return skipped("Bl`a`d przy konwersji stawki VAT.", out.plu);
            out.dzial = mid(lin, 32, 2);
            return true;
        }
        case Family::entry: {
            std::string rest = lin;
            // Moves rest up to the marker, or leaves it alone when the marker is missing.
            // Searching goes forward, so the fields have to be taken in the order R, C, P, colon.
            auto from = [&](const std::string& marker) {
                const size_t p = rest.find(marker);
                if (p != std::string::npos) rest = rest.substr(p);
            };
            // With rest at "C123,P450" and skip 1 this gives "123": the marker is passed over and
            // the text ends at the comma. The min keeps substr in range when rest is empty.
            auto upto_comma = [&](size_t skip) {
                const std::string t = rest.substr(std::min(skip, rest.size()));
                return t.substr(0, t.find(','));
            };
            // The comma belongs to the search so that an R in the middle of another field does not
            // match. It is then dropped, which leaves R in front for upto_comma(1).
            from(",R");
            if (!rest.empty() && rest[0] == ',') rest = rest.substr(1);
            out.dzial = upto_comma(1);
            from("C");
            out.plu = plu_text(alltrim(upto_comma(1)), 20);
            from("P");
            out.cena = price(alltrim(upto_comma(1)));
            from(":");
            out.nazwa = upto_comma(1);
            // For this family the rate is not read from the line but from the goods card, so an
            // item without a card has no VAT symbol and is left out.
            if (!card_by_plu(out.plu, out.vat)) {
                tk::kom3(Value::array({Value("Nie znaleziono PLU \"" + alltrim(out.plu) + "\" !"),
                                       Value("Towar zostal` pominie`ty !")}),
                         0, 0, 3);
                return false;
            }
            return true;
        }
        case Family::sys600: {
            // The first character is dropped before the cut at tabs, which makes the PLU field 1.
            const std::vector<std::string> f = split(lin.empty() ? lin : lin.substr(1), '\t');
            out.plu = plu_text(field(f, 1), 20);
            out.nazwa = field(f, 2);
            out.vat = padl(alltrim(field(f, 3)), 2);
            out.dzial = field(f, 4);
            out.jm = alltrim(field(f, 6));
            out.blokada = field(f, 7);
            out.barcode = field(f, 8);
            out.cena = price(alltrim(field(f, 9)));
            std::string tail;
            // Fields from the tenth on are joined again and read as one number. A value of 1 marks
            // packaging, "o" in grupa; "1" followed by a tab and more text still reads as 1.
            for (size_t i = 10; i <= f.size(); ++i) tail += (i > 10 ? "\t" : "") + field(f, i);
            if (number_of(tail) == 1) out.grupa = "o";
            if (!rate_to_symbol(out.vat))
                return skipped("Bl`a`d przy konwersji stawki VAT.", out.plu);
            return true;
        }
        case Family::sharp: {
            const std::vector<std::string> f = split(lin.size() > 3 ? lin.substr(3) : "", ',');
            out.plu = plu_text(field(f, 1), 20);
            out.dzial = field(f, 2);
            // The price is read straight as a number here, without the cena_ps2 step the other
            // families go through.
            out.cena = number_of(field(f, 11));
            out.nazwa = field(f, 12);
            // The rate is sought in three places in turn: the goods card, the departments answered
            // earlier in this read, and last the operator.
            if (card_by_plu(out.plu, out.vat)) return true;
            for (const auto& [d, v] : rates)
                if (d == out.dzial) {
                    out.vat = v;
                    return true;
                }
            // A department met for the first time in this read: its rate asked once.
            if (daj_st_dzial(out.dzial, out.vat, rates)) return true;
            tk::kom3(Value::array({Value("Nie przypisano stawki do dzial`u."),
                                   Value("Towar zostal` pominie`ty !")}),
                     0, 0, 3);
            return false;
        }
        case Family::datecs: {
            out.plu = alltrim(str(number_of(mid(lin, 2, 15)), 20, 0));
            out.nazwa = mid(lin, 17, 18);
            dts_pl(out.nazwa, false);
            out.cena = price(alltrim(mid(lin, 36, 12)));
            out.grupa = mid(lin, 49, 1);
            out.vat = padl(mid(lin, 51, 1), 2);
            if (!rate_to_symbol(out.vat))
                return skipped("Bl`a`d przy konwersji stawki VAT.", out.plu);
            return true;
        }
        case Family::posnet: {
            db::WorkArea* urz = area("fisk_urz");
            // The driver library's records also supply dzial and the packaging number. On the
            // older link dzial stays empty and opak is left as it was.
            const bool dll = urz && czy_posdll(db::field_text(*urz, "eprom"));
            const std::vector<std::string> f = quoted_line(lin);
            out.plu = alltrim(str(number_of(field(f, 1)), 20, 0));
            out.nazwa = field(f, 2);
            out.barcode = field(f, 3);
            out.cena = price(alltrim(field(f, 4)));
            if (dll) out.dzial = field(f, 9);
            out.vat = padl(alltrim(field(f, 10)), 2);
            // changelat_back rewrites the name in place and can refuse it; the item is then
            // skipped before its rate is looked at.
            if (!changelat_back(out.nazwa))
                return skipped("Bl`a`d przy konwersji nazwy fiskalnej.", out.plu);
            if (!rate_to_symbol(out.vat))
                return skipped("Bl`a`d przy konwersji stawki VAT.", out.plu);
            if (dll) out.opak = field(f, 11);
            return true;
        }
        case Family::novitus: {
            const std::vector<std::string> f = quoted_line(lin);
            out.plu = alltrim(str(number_of(field(f, 1)), 20, 0));
            out.nazwa = field(f, 2);
            out.barcode = field(f, 3);
            out.cena = price(alltrim(field(f, 4)));
            // For this family grupa carries the price kind: read_file moves it to rodz_ceny and
            // fills the entry's grupa by the file being read.
            out.grupa = alltrim(field(f, 7)) == "1" ? "Z" : "O";
            out.vat = padl(alltrim(field(f, 10)), 2);
            // With sp_novi2c at 2 the PLU is taken from the goods card with the same fiscal name,
            // and the register's own number is dropped. The name is padded to the field's width
            // because the index key has fixed-width parts.
            if (memvar::num("sp_novi2c") == 2) {
                db::WorkArea* s = area("stan_mag");
                bool found = false;
                if (s) {
                    db::KeepArea keep(s, db::KeepArea::kOrderRecord);
                    s->set_order(8);
                    const std::string key =
                        branch() + "11" + warehouse_part() +
                        padr(out.nazwa, db::field_width(*s, "nazwa_fis"));
                    found = s->seek(Value(text::_pl(key)));
                    // Read before keep leaves its scope and puts the card table back on its former
                    // record.
                    if (found) out.plu = db::field_text(*s, "plu");
                }
                if (!found) {
                    tk::kom3(Value::array(
                                 {Value("Nie znaleziono PLU dla towaru o nazwie fiskalnej:"),
                                  Value("\"" + alltrim(out.nazwa) + "\"."),
                                  Value("Towar zostal` pominie`ty !"),
                                  Value("Sprawdz` poprawnos`c` nazwy fiskalnej towaru.")}),
                             0, 0, 3);
                    return false;
                }
            }
            if (!rate_to_symbol(out.vat))
                return skipped("Bl`a`d przy konwersji stawki VAT.", out.plu);
            if (!changelat_back(out.nazwa))
                return skipped("Bl`a`d przy konwersji nazwy fiskalnej.", out.plu);
            return true;
        }
        default: return true;
    }
}

bool cnfis_zero(int handle, std::string_view kodslo) {
    const Family fam = family_of(kodslo);
    // A device without a known family counts as having no goods, so cennps2 does not try to read
    // its file.
    if (fam == Family::none) return true;
    // A sys600 file can have content and still hold no goods, so a "$" is looked for from the
    // start. For the other families the position reached at the end of the file is its length, and
    // 0 means empty.
    if (fam == Family::sys600) {
        fs::fseek(handle, 0, 0);
        return stringseek(handle, "$").empty();
    }
    return fs::fseek(handle, 0, 2) == 0;
}

namespace {

// The records of one file read into FISKAL; false when it could not be read through or the
// operator stopped it. packaging: the Novitus packaging file.
bool read_file(int h, const std::string& kod, bool packaging, DeptRates& rates, PriceLine& line) {
    db::WorkArea& f = *area("fiskal");
    // Records are appended to the current area, so fiskal is selected for the whole read.
    db::AreaGuard sel(f.number());
    const Family fam = family_of(kod);
    db::WorkArea* urz = area("fisk_urz");
    const bool dll = fam == Family::posnet && urz && czy_posdll(db::field_text(*urz, "eprom"));
    const double total = f_l_linii(h, kod);
    tk::WindowGuard bar(tk::initprogres());
    // cnfis_zero has moved the position in the file, so reading is set back to the start.
    fs::fseek(h, 0, 0);
    bool read_one = false, ok = true;
    double done = 0;
    for (;;) {
        // From the second record on, the line end left by freadline is consumed first. Two bytes
        // other than CR LF, or the end of the file, finish the read with ok still true.
        if (read_one) {
            std::string crlf;
            if (fs::fread(h, crlf, 2) != 2 || crlf != "\r\n") break;
        }
        std::string rec;
        if (!freadline(h, kod, 120, rec)) break;
        read_one = true;
        // A refused record is not appended but still counts in the progress bar.
        if (dajwar_cen(rec, kod, line, rates)) {
            if (!db::_appe_blan()) {
                ok = false;
                break;
            }
            auto put = [&](const char* n, const Value& v) { db::put_field(f, n, v); };
            put("przeds", Value(suite::przeds()));
            put("zaklad", Value(suite::zaklad()));
            // The families deliver the PLU either trimmed or already 20 wide. Trimming and padding
            // again gives one form: "123" gets 17 blanks in front.
            put("plu", Value(padl(alltrim(line.plu), 20)));
            put("nazwa", Value(line.nazwa));
            put("cena", Value(line.cena));
            put("vat_symbol", Value(line.vat));
            put("dzial", Value(line.dzial));
            // blokada is filled by the sys600 branch alone, where "1" makes the entry a "K"; with
            // the other families the result is "D".
            put("dopis", Value(line.blokada == "1" ? "K" : "D"));
            put("barcode", Value(line.barcode));
            // Novitus keeps packaging in a file of its own, so the file being read decides between
            // "o" and "m", while line.grupa holds the price kind.
            if (fam == Family::novitus) {
                put("grupa", Value(packaging ? "o" : "m"));
                put("rodz_ceny", Value(line.grupa));
            } else {
                put("grupa", Value(dll ? std::string("m") : line.grupa));
            }
            put("jm", Value(padr(line.jm, 6)));
            // The packaging a Posnet register on the driver library names by its own number.
            std::string opak;
            double mag_opak = 0;
            if (pos_opakplu(line.opak, opak, mag_opak)) {
                put("opakowanie", Value(opak));
                put("mag_opak", Value(mag_opak));
            }
            f.table().flush_record();
            db::_db_unlock(0);
        }
        tk::goprogres(++done, total);
        // Entries appended before the stop stay in the list; false tells cennps2 that the read is
        // incomplete.
        if (tk::przerwanie()) {
            ok = false;
            break;
        }
    }
    tk::goprogres(1, 1);
    return ok;
}

}  // namespace

bool cennps2(const std::string&) {
    if (!db::_test_open("FISK_URZ") || !db::_test_open("FISK_SLO") || !db::_test_open("FISK_CEN")) {
        tk::kom3(Value("Zamknie`te bazy fiskalne !"), 0, 0, 3);
        return false;
    }
    db::WorkArea& urz = *area("fisk_urz");
    db::WorkArea& slo = *area("fisk_slo");
    const std::string kod = db::field_text(urz, "kodslo");
    bool kind = false;
    // The loop stops with fisk_slo on the register's kind. Both the komunik lookup below and the
    // rate conversion during the read depend on that position, so nothing in between may move it.
    for (slo.go_top(); !slo.eof(); slo.skip(1))
        if (db::field_text(slo, "kodslo") == kod) {
            kind = true;
            break;
        }
    if (!kind) {
        tk::kom3(Value("Bl`e`dne dane w bazie fiskalnej ( slownikowej ) !"), 0, 0, 3);
        return false;
    }
    const Family fam = family_of(kod);
    const double ret = db::field_num(urz, "ret");
    const bool dll = fam == Family::posnet && czy_posdll(db::field_text(urz, "eprom"));
    std::string program;
    // Novitus with ret 1, Datecs with sysop above 1 and Posnet on the driver library have fixed
    // programs; other registers run the one named in komunik of the fisk_slo record found above.
    if (fam == Family::novitus && ret == 1)
        program = "runapp.exe \"QLM LUMA WERKLAN - Novitus\" NOVIBEZP.EXE";
    else if (fam == Family::datecs && db::field_num(urz, "sysop") > 1)
        program = "datecs.exe";
    else if (dll)
        program = "posnnew.exe";
    else
        program = alltrim(db::field_text(slo, "komunik"));
    if (dll && !spr_posnew_prog()) return false;
    // When a file named DEBUG exists, no link program is looked for or run, and files with fixed
    // names in the fisk folder are read instead.
    const bool test_mode = fs::file("DEBUG");
    // The program text may carry arguments, while the existence check needs the bare file name, so
    // it is cut at the first blank: the Novitus text gives "runapp.exe". Without a blank the whole
    // text is kept.
    const std::string exe = program.substr(0, program.find(' '));
    if (!test_mode && (exe.empty() || !fs::file("fisk\\" + exe))) {
        tk::kom3(Value("Nie znaleziono programu komunikacyjnego !"), 0, 0, 3);
        fs::raport(kReadLog, "Nie znaleziono link'a kasy fisklanej.");
        return false;
    }
    const std::string stem = substr(fs::nazwa_procesu(), 3);
    std::string goods_file = stem + "f.cnn", pack_file = stem + "f.cn2";
    {
        // The goods file is made empty in advance. If the link writes nothing, the file can still
        // be opened and cnfis_zero reports no goods, instead of the content of an earlier read
        // being taken.
        const int h = fs::fcreate("fisk\\" + goods_file);
        if (h < 0) {
            tk::kom3(Value("Bl`a`d przy tworzeniu zbioru pomocniczego !"), 0, 0, 3);
            return false;
        }
        if (!fs::fclose(h)) {
            tk::kom3(Value("Bl`a`d zamknie`cia zbioru pomocniczego !"), 0, 0, 3);
            return false;
        }
    }
    bool ok = true;
    // A register on a dial-up modem is let go once the link's error file was looked for.
    std::optional<ModemCall> modem;
    if (!test_mode) {
        // The manager's password some registers want, for this run only; without it nothing
        // is read.
        std::string haslo;
        // The manager's password comes first; Novitus with ret 0 must also pass nvs_link_ok and
        // nvs_haslo. This return comes before the clean-up at the end, so the work file is deleted
        // here.
        if (!haslo_kier(haslo) ||
            (family_of(kod) == Family::novitus && ret == 0 &&
             (!nvs_link_ok() || !nvs_haslo(haslo)))) {
            fs::raport(kReadLog, "Uruchomienie link'a - FAIL.");
            fs::e_filedelete("fisk\\" + goods_file);
            return false;
        }
        tk::WindowGuard note(tk::kom4(Value("czytanie cennika z kasy fiskalnej ...")));
        modem.emplace(fam, db::field_text(urz, "kodurz"));
        // The link is not started when the modem call failed; ok is false in both cases.
        ok = modem->ok() && run_link(program + getprogline(kod, goods_file, "3", 0, Value(haslo),
                                                           Value(pack_file), ret));
    }
    if (ok) {
        // A link that ran may still have reported an error, so err_link decides the final value of
        // ok.
        ok = !err_link();
        if (ok && memvar::num("p_query") > 2)
            tk::kom3(Value("Uruchomienie programu komunikacyjnego przebiegl`o poprawnie !"), 0, 0,
                     3);
        fs::raport(kReadLog, "Uruchomienie link'a - OK.");
        if (!ok) fs::raport(kReadLog, "Blad podczas dzialania.");
    } else {
        fs::raport(kReadLog, "Uruchomienie link'a - FAIL.");
    }
    // In test mode the optional is empty and this does nothing.
    modem.reset();
    if (test_mode) {
        // One file name per family, the last for a family not listed. ok is then set to true
        // regardless of the link stage, since no link was run.
        const char* name = fam == Family::ps2000    ? "cenn.ps2"
                           : fam == Family::entry   ? "cenn.ibm"
                           : fam == Family::sharp   ? "cenn.shp"
                           : fam == Family::datecs  ? "cenn.dts"
                           : fam == Family::posnet  ? "cenn.psn"
                           : fam == Family::novitus ? "cenn.nvs"
                                                    : "cenn.alf";
        goods_file = name;
        pack_file = "cenn.nv2";
        ok = true;
    }
    if (ok) {
        const int h = fs::fopen("fisk\\" + goods_file, fs::FO_READ);
        if (h < 0) {
            tk::kom3(Value("Bl`a`d otwarcia zbioru pomocniczego !"), 0, 0, 3);
            ok = false;
        } else {
            tk::WindowGuard note(tk::kom4(Value("konwersja danych odebranych z kasy fiskalnej ...")));
            tk::StatlineGuard help("Esc-Przerwanie");
            DeptRates rates;
            PriceLine line;
            bool goods = true;
            if (cnfis_zero(h, kod)) {
                tk::kom3(Value("Kasa nie ma zdefiniowanych x`adnych towaro`w !"), 0, 0, 3);
                goods = ok = false;
            } else {
                goods = ok = read_file(h, kod, false, rates, line);
            }
            fs::fclose(h);
            // Packaging follows a goods file read to its end; an empty goods file or a stop leaves
            // it out. A packaging file without items shows its message but does not turn ok to
            // false.
            if (fam == Family::novitus && goods && fs::file("fisk\\" + pack_file)) {
                const int hp = fs::fopen("fisk\\" + pack_file, fs::FO_READ);
                ok = hp >= 0;
                if (ok) {
                    if (cnfis_zero(hp, kod))
                        tk::kom3(Value("Kasa nie ma zdefiniowanych x`adnych opakowan` !"), 0, 0, 3);
                    else
                        ok = read_file(hp, kod, true, rates, line);
                    fs::fclose(hp);
                }
            }
            // The browse opened by _kfcennik starts from the first entry.
            area("fiskal")->go_top();
        }
    }
    if (ok) fs::raport(kReadLog, "Odczyt cennika - OK.");
    // Reached after success and failure alike once the link stage is passed.
    remove_link_work_files();
    return ok;
}

void _kfcennik() {
    // Declared first and so destroyed last: the caller's area is selected again after the tables
    // opened here are closed.
    db::AreaGuard selected(db::areas().current_area());
    if (!fiscal::ok_fiskal(Value(0.0), Value("  2"))) return;
    if (!tk::decyzja(true, Value("Czy odczytac` cennik z kasy ?"), 0, 0,
                     Value("Operacja powoduje odczytanie wszystkich towaro`w zdefiniowanych w "
                           "kasie !")))
        return;
    // cennps2 creates its work files in this folder, so it has to exist before the read.
    fs::makedir("FISK");
    if (!db::_open_set("GRUPY | MATGRUPY | FISK_URZ | FISK_SLO | FISK_CEN", "SSSSS")) return;
    // Created once the set is open, so that the returns below close the tables. fiskal is closed
    // by its own name, as otworzcenn opens it apart from the set.
    struct Close {
        ~Close() {
            db::_close_only("fiskal");
            db::_close_set("GRUPY");
        }
    } close;
    if (!otworzcenn(Value(true))) {
        tk::kom3(Value("Bl`a`d przy tworzeniu bazy tymczasowej !"), 0, 0, 3);
        return;
    }
    const std::string kodurz = fiscal::prac_fisk(Value(), Value(), Value(), Value("  2"));
    if (alltrim(kodurz).empty()) return;
    db::WorkArea& urz = *area("fisk_urz");
    // Declared after close and therefore destroyed before it, so fisk_urz is put back while the
    // table is still open.
    db::KeepArea keep(&urz, db::KeepArea::kOrderRecord);
    urz.set_order(1);
    // Moves fisk_urz to the register chosen. cennps2 does not use its argument and works from this
    // record, so the seek has to come first.
    urz.seek(Value(branch() + kodurz));
    db::WorkArea& f = *area("fiskal");
    db::areas().select_area(f.number());
    if (!cennps2(kodurz)) return;
    // The conditions stand before the question, so the operator is asked about verification when
    // the list has entries and the register is a Novitus.
    if (f.table().record_count() > 0 && family_of(db::field_text(urz, "kodslo")) == Family::novitus &&
        tk::decyzja(true, Value("Zweryfikowac` informacje o zapisie towaro`w w kasie?")))
        fc_wercen(kodurz, Value(true));
    // cennikfisk needs a variable for its deletion flag; here the list is shown without sending,
    // and the flag is not looked at afterwards.
    bool kasowac = false;
    db::areas().select_area(f.number());
    cennikfisk(kodurz, false, kasowac);
}

namespace {

// Built during static initialisation, this object enters the routine in the expression registry
// under its name. Arguments are ignored and an empty value is returned.
const expr::Registrar reg_kfcennik("_KFCENNIK", [](expr::Args&) {
    _kfcennik();
    return Value();
});

}  // namespace
}  // namespace devices
