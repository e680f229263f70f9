// The small routines both Nestle files share: the run report's lines (ZAP_ERR), the line writer
// (ZAP_LINE), the goods' Nestle code (KODNESTLE), the tax-number form (_DAJ_NIP_), the letter
// translation of the catalogue (POLKONWERT) and the number forms of the invoice lines.
#include <cmath>

#include "devices/vansales/vansales.h"
#include "exchange/nestle/nestle.h"
#include "goods/adddata/goods_data.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/suite/nip.h"
#include "platform/term/console.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace exchange::nestle {

// Gives both export steps the same opening, the same closing and the same ways to write and word a
// line. start_file_step and end_file_step stand around each step's own records, branch_nip
// supplies the number for the header record, and zap_line writes the records. ok and opis pass
// through these calls by reference and carry the outcome of the data file, while the return values
// of the report calls tell whether the report is still open. Once a report line has failed, the
// Report refuses every later one.
BottomLine::BottomLine() : saved(term::savescreen(23, 0, 23, 79)) {}

BottomLine::~BottomLine() {
    term::restscreen(23, 0, 23, 79, saved);
}

// After one failure the handle is negative, so each later call returns false without touching the
// file, and callers can join several lines with && or ||.
bool Report::line(const std::string& text) {
    if (handle < 0) return false;
    if (devices::vansales::zap_err(handle, text)) return true;
    // Without this the destructor would close the same handle a second time.
    handle = -1;  // ZAP_ERR closed it
    return false;
}

Report::~Report() {
    if (handle >= 0) fs::fclose(handle);
}

void window(std::initializer_list<std::string> lines) {
    window(std::vector<std::string>(lines));
}

void window(const std::vector<std::string>& lines) {
    // Each line becomes one element of the array that the message window takes.
    Array a;
    for (const std::string& l : lines) a.push_back(Value(l));
    tk::kom3(Value::array(std::move(a)), 0, 0, 3);
}

bool start_file_step(Report& err, RunFile& f, bool& ok, bool& result, const FileStep& step) {
    // Returns false to stop the step, while result tells whether the reason reached the report. A
    // refused list therefore normally gives the caller true with ok false.
    auto refuse = [&](const std::vector<std::string>& lines, const char* report) {
        ok = false;
        if (!lines.empty()) window(lines);
        result = err.line(report);
        return false;
    };
    if (!err.line("") || !err.line(step.title) || !err.line("")) {
        result = false;
        return false;
    }
    if (step.list.empty()) return refuse(step.none_window, step.none_report);
    // With entries six wide, a list of 13 characters leaves 1 over and is refused, since the
    // entries could not be cut apart reliably.
    if (step.list.size() % step.width != 0) return refuse(step.format_window, step.format_report);
    // Creating the file comes last, so a refused list creates none. The folder and the name are
    // joined as they stand, and no separator is added here.
    if (!f.create(fs::map_path(memvar::text("nst_fcat") + step.file)))
        return refuse({}, step.create_failed);
    return true;
}

std::string branch_nip(bool& ok, std::string& opis) {
    db::WorkArea* z = db::areas().find("ZAKLAD");
    // A ZAKLAD area that is not open is treated like a branch that is not found.
    if (!z || !z->seek(Value(memvar::text("p_przds") + memvar::text("p_zkld")))) {
        ok = false;
        opis = "Brak w bazie ZAKLAD.dbf zakladu nr: " + memvar::text("p_zkld");
        window({opis});
        return "";
    }
    const std::string nip = strtran(daj_nip_(db::field_text(*z, "nip")), "-", "");
    if (alltrim(nip).empty()) {
        ok = false;
        opis = "Brak NIP zakladu";
        window({"Brak NIP zakl`adu"});
    }
    return nip;
}

bool end_file_step(Report& err, bool ok, const std::string& opis, const char* done) {
    // The return value speaks for the report only. A failed step whose reason was written still
    // returns true, and ok has to be read beside it.
    if (!ok) return err.line(opis);
    return err.line(done) && err.line("");
}

bool zap_line(RunFile& f, const std::string& line, std::string& cOpis) {
    if (f.write(line + "\r\n")) return true;
    // Set on failure only, so an earlier description survives a good write.
    cOpis = "Blad zapisu linii do pliku";
    return false;
}

Value kodnestle() {
    const std::string ref = memvar::text("nst_kodnst", "brak");
    // An empty text rather than an empty Value, so that callers testing for a text go on to their
    // length check.
    if (ref.substr(0, std::min<size_t>(4, ref.size())) == "brak") return Value("");
    Value id, len, dec;
    return goods::matdoddane(Value(platform::val(alltrim(ref))), Value(), Value(), Value(), id,
                             len, dec);
}

std::string daj_nip_(const std::string& cNip) {
    const std::string home = suite::daj_nip(cNip);
    return alltrim(home).empty() ? suite::daj_nip(cNip, true) : home;
}

std::string polkonwert(const std::string& text, const std::string& target) {
    // The letters are taken to be in the program's own set, p_pol, or LATIN2 when that is not set.
    const int own = static_cast<int>(memvar::num("p_pol", text::kLatin2));
    const std::string from = text::daj_pol(own);
    std::string to;
    if (target == "ISOLATIN")
        to = text::daj_pol(text::kIso88592);
    else if (target == "CP1250")
        to = text::daj_pol(text::kWin1250);
    else if (target == "LATIN2")
        to = text::daj_pol(text::kLatin2);
    else if (target == "MAZOVIA")
        to = text::daj_pol(text::kMazovia);
    else if (target == "BRAK")
        to = text::daj_pol(text::kNoPolish);
    else
        return text;
    // Without two different letter tables there is nothing to exchange.
    if (from.empty() || to.empty() || from == to) return text;
    return text::_rt(text, from, to);
}

std::string quantity_text(double q) {
    std::string s = alltrim(str(q, 24, 5));
    // Zeros are cut only behind a decimal point: "12.50000" becomes "12.5", and "100.00000"
    // becomes first "100." and then "100", keeping its own zeros.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

std::string price_text(double p) {
    const double whole = e_int(p);
    // The hundredths are rounded because the difference is seldom exact in binary: 12.34 less 12
    // times 100 comes close to 34 and is printed as "34".
    return alltrim(str(whole, 8, 0)) + "." + alltrim(str(std::round((p - whole) * 100), 3, 0));
}

std::string value_whole(double v) {
    return alltrim(str(e_int(v), 10, 0));
}

// The sign stays on both parts, so -3.25 gives "-3" from value_whole and "-25" here.
std::string value_cents(double v) {
    return alltrim(str(std::round((v - e_int(v)) * 100), 3, 0));
}

}  // namespace exchange::nestle
