/*
 * Answers yes-or-no questions about documents and warns the operator while one is being entered:
 * its place in an advance chain, its links to deposit documents, a foreign number entered twice, a
 * stock limit exceeded, an article's group. The deposit checks go from a header in naglowek to its
 * kind in dokument, and vat "2" there marks a deposit. The lookups depend on the index order in
 * force, so the public functions set the orders through SavedAreas before they call the helpers.
 */
#include "documents/checks_documents.h"

#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/dictionaries.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace documents {
namespace {

// A missing table and a missing field both read as an empty text, so callers can compare without
// testing first.
std::string text_field(db::WorkArea* w, std::string_view name) {
    int i = w ? w->field_index(name) : -1;
    return i < 0 ? std::string() : w->get(i).as_str();
}

void kom(std::vector<std::string> lines) {
    Array a;
    for (std::string& l : lines) a.push_back(Value(std::move(l)));
    tk::kom3(Value::array(std::move(a)), 0, 0, 4);
}

// The kind of a deposit document: found in DOKUMENT (order 1) with vat "2".
bool deposit_kind(const std::string& dok, const std::vector<std::string>& head) {
    // The table is not tested here: callers must have made sure that dokument is open. The seek
    // moves its record, which their SavedAreas covers.
    db::WorkArea* d = db::areas().find("dokument");
    d->set_order(1);
    if (!d->seek(Value(suite::branch_key() + dok))) {
        std::vector<std::string> lines = head;
        lines.push_back("Nie znaleziono dokumentu o symbolu: " + alltrim(dok));
        lines.push_back("w bazie DOKUMENT.dbf.");
        kom(lines);
        return false;
    }
    return text_field(d, "vat") == "2";
}

// The reference of the linked deposit document of the header cOdn (or the current one).
bool linked_deposit(const Value& cOdn, const std::vector<std::string>& head, std::string& odn_kauc,
                    bool& deposit) {
    db::WorkArea* n = db::areas().find("naglowek");
    deposit = false;
    // Without a reference, or with that of the current header, the record already in place is used
    // and no seek is made. The seek by reference needs order 3 of naglowek, set by the caller.
    if (cOdn.is_char() && cOdn.str() != text_field(n, "odnosnik")) {
        if (!n->seek(Value(suite::branch_key() + cOdn.str()))) {
            std::vector<std::string> lines = head;
            lines.push_back("Nie znaleziono dokumentu o odnos`niku: " + alltrim(cOdn.str()));
            lines.push_back("w bazie NAGLOWEK.dbf.");
            kom(lines);
            return false;
        }
    }
    // Read before the next seek, which moves the same table from the document's header to that of
    // its deposit.
    odn_kauc = text_field(n, "odn_kauc");
    // No link is an ordinary case and gives no message, unlike a link that leads nowhere.
    if (alltrim(odn_kauc).empty()) return false;
    if (!n->seek(Value(suite::branch_key() + odn_kauc))) {
        std::vector<std::string> lines = head;
        lines.push_back("Nie znaleziono dokumentu o odnos`niku: " + alltrim(odn_kauc));
        lines.push_back("w bazie NAGLOWEK.dbf.");
        kom(lines);
        return false;
    }
    const std::string dok = text_field(n, "dokument");
    if (alltrim(dok).empty()) return false;
    // The return value says that the chain of headers was followed to its end; whether the
    // document at that end is a deposit is told by the flag alone.
    deposit = deposit_kind(dok, head);
    return true;
}

}  // namespace

bool spr_ed_zal() {
    db::WorkArea* n = db::areas().find("naglowek");
    // The last document of a chain has a predecessor and no successor. A document with neither
    // stands in no chain and is refused with the same message.
    const bool ok = n && !alltrim(text_field(n, "odn_poprz")).empty() &&
                    alltrim(text_field(n, "odn_nast")).empty();
    if (!ok)
        tk::kom3(Value("Dokument nie jest ostatnim dokumentem w cia`gu zaliczkowym!"), 0, 0, 4);
    return ok;
}

bool czy_d_kauc(const Value& cOdn) {
    if (!db::areas().find("naglowek") || !db::areas().find("dokument")) return false;
    db::SavedAreas saved;
    saved.save("NAGLOWEK", 6);
    saved.save("DOKUMENT", 1);
    db::WorkArea* n = db::areas().find("naglowek");
    const std::vector<std::string> head = {"Sprawdzanie czy dokument jest dokumentem kaucyjnym."};
    std::string dok;
    if (cOdn.is_char() && cOdn.str() != text_field(n, "odnosnik")) {
        // Order 3 finds a header by its reference; order 6 is put back right after the lookup.
        // When the seek fails dok stays empty and the answer is false.
        n->set_order(3);
        if (n->seek(Value(suite::branch_key() + cOdn.str())))
            dok = text_field(n, "dokument");
        else
            kom({head[0], "Nie znaleziono dokumentu o odnos`niku: " + alltrim(cOdn.str()),
                 "w bazie NAGLOWEK.dbf."});
        n->set_order(6);
    } else {
        dok = text_field(n, "dokument");
    }
    // A header without a kind is no deposit document, and there is nothing to look up.
    return !alltrim(dok).empty() && deposit_kind(dok, head);
}

bool makaucyjny(const Value& cOdn) {
    if (!db::areas().find("naglowek") || !db::areas().find("dokument")) return false;
    db::SavedAreas saved;
    saved.save("NAGLOWEK", 3);
    saved.save("DOKUMENT", 1);
    saved.save("NAGLOWEK", 3);
    std::string odn_kauc;
    bool deposit = false;
    // The result can be ignored because the flag is cleared at the start of linked_deposit and
    // stays false on each way out that finds no deposit.
    linked_deposit(cOdn, {"Sprawdzanie czy dokument ma powia`zany dokument kaucyjny."}, odn_kauc,
                   deposit);
    return deposit;
}

bool makauczkor(const Value& cOdn) {
    if (!db::areas().find("naglowek") || !db::areas().find("dokument")) return false;
    db::SavedAreas saved;
    saved.save("NAGLOWEK", 3);
    saved.save("DOKUMENT", 1);
    saved.save("NAGLOWEK", 3);
    std::string odn_kauc;
    bool deposit = false;
    linked_deposit(cOdn,
                   {"Sprawdzanie czy dokument ma powia`zany, skorygowany", "dokument kaucyjny."},
                   odn_kauc, deposit);
    if (!deposit) return false;
    // Corrections carry the corrected reference right-aligned in nr_obcego, with an empty
    // foreign kind: the key of order 6 is enterprise, branch, dok_obcego, nr_obcego.
    db::WorkArea* n = db::areas().find("naglowek");
    // The order may change only now, since linked_deposit had to seek by reference in order 3.
    n->set_order(6);
    // The three blanks are the empty foreign kind. A reference "123" is padded to 12 blanks and
    // "123", 15 characters in all; without the padding the key would not match.
    return n->seek(Value(suite::branch_key() + "   " + padl(alltrim(odn_kauc), 15)));
}

// This warns but does not block: the result is true on each path, including a duplicate found and
// a check broken off with Esc.
bool ok_nr_obcego(const std::string& cDok, const std::string& cNrDok, const std::string& cKontr,
                  Date dDataPz, bool lEdycja) {
    db::WorkArea* n = db::areas().find("naglowek");
    const double mode = memvar::num("sp_spr_obc");
    if (mode == 0 || !n) return true;
    // Taken before the search moves the record, so that an edited document can be told from a real
    // duplicate.
    const uint32_t nRekNagl = n->recno();
    if (mode == 2 &&
        !tk::decyzja(true, Value("Kontrolowac` czy istnieje jux` wprowadzany dok. obcy ? ")))
        return true;
    // The first six digits of the date as text: 15 March 2024 is "20240315" and gives "202403".
    // The same foreign number in another month is therefore not reported.
    const std::string rok_mies = left(dtos(dDataPz), 6);
    tk::WindowGuard note(tk::kom4(Value("kontrola powielania sie` dokumentu obcego ...")));
    db::SavedAreas saved;
    saved.save("NAGLOWEK", 5);
    const bool have_kontrahe = saved.save("KONTRAHE", 1);
    saved.save("NAGLOWEK", 5);
    const std::string scope = suite::branch_key() + cKontr + "A" + rok_mies;
    // Both ends of the scope are the same key, which limits the walk, and the count for the
    // progress bar, to this contractor's documents of that month.
    db::cmx_set_scope(*n, 0, Value(scope));
    db::cmx_set_scope(*n, 1, Value(scope));
    // Blanks do not make numbers differ: "FV 12 / 2024" and "FV12/2024" compare as equal.
    auto squeeze = [](const std::string& s) { return strtran(alltrim(s), " ", ""); };
    const std::string wanted = squeeze(cNrDok);
    {
        tk::StatlineGuard line("Esc-przerwanie");
        tk::ProgressBar bar;
        const double total = static_cast<double>(db::cmx_key_count(*n));
        double done = 0;
        for (n->go_top(); !n->eof(); n->skip(1)) {
            bar.step(done++, total);
            if (tk::przerwanie()) break;
            if (text_field(n, "dok_obcego") != cDok) continue;
            if (squeeze(text_field(n, "nr_obcego")) != wanted) continue;
            // While editing, the document's own header matches itself and has to be passed over.
            if (lEdycja && n->recno() == nRekNagl) continue;
            db::WorkArea* k = db::areas().find("kontrahe");
            // have_kontrahe is tested first because k may be null when the contractor table is not
            // open; that case ends in the message about a missing contractor.
            if (have_kontrahe && k->seek(Value(suite::przeds() + cKontr))) {
                int fd = n->field_index("data_dok");
                std::string date = fd < 0 ? std::string() : dtoc(n->get(fd).date());
                tk::kom3(
                    Value::array({Value("Wprowadzono jux` dokument " + cDok + " nr " + cNrDok),
                                  Value("Dokument zakupu, z kto`rym jest zwia`zany: "),
                                  Value("Symbol dok.: " + text_field(n, "dokument") +
                                        ", nr: " + text_field(n, "nr_dowodu") + ", data: " + date),
                                  Value("Kontrahent: " + alltrim(text_field(k, "skrot")))}),
                    0, 0, 0);
            } else {
                tk::kom3(Value::array({Value("Brak kontrahenta wymienionego w nagl`o`wku"),
                                       Value("dokumentu w bazie kontrahento`w !")}),
                         0, 0, 4);
            }
            break;
        }
    }
    // The scope belongs to the order now in force, so it is cleared before saved goes out of scope
    // and the former order returns. Left in place, it would hide the other headers from later
    // users of order 5.
    db::cmx_set_scope(*n, 0, Value());
    db::cmx_set_scope(*n, 1, Value());
    return true;
}

// An argument that is not a number drops its line, so one routine serves several situations. It
// builds the lines without showing them; kom3min does that.
Value kom3min_lines(const Value& mat, const Value& mag, const Value& cen, const Value& jm_v,
                    const Value& ilprzekr, const Value& ilmin, const Value& ilwpr,
                    const Value& iloldpoz, const Value& ilmag) {
    const std::string jm = jm_v.is_char() ? jm_v.str() : std::string();
    auto qty = [](const Value& v) { return alltrim(transform(v, "9 999 999.99999")); };
    Array lines;
    std::string first = "Towar \"" + text::_p(alltrim(mat.as_str())) + "\", magazyn \"" +
                        str(mag.as_num(), 3, 0) + "\"";
    if (cen.is_num()) first += ", cena \"" + alltrim(str(cen.num(), 20, 2)) + "\"";
    first += ".";
    lines.push_back(Value(first));
    if (ilprzekr.is_num()) {
        // The presence of ilmin picks the wording: with it the message speaks of the minimum
        // quantity, without it of the stock in the warehouse.
        std::string head = ilmin.is_num() ? "Przekroczono ilos`c` minimalna` o "
                                          : "Przekroczono stan magazynowy o ";
        const std::string unit = alltrim(suite::jm_nazwa(Value(jm)));
        lines.push_back(Value(head + qty(ilprzekr) + " " + unit + "!"));
    }
    lines.push_back(Value(""));
    if (ilmin.is_num()) lines.push_back(Value("Ilos`c` minimalna      : " + qty(ilmin)));
    if (ilwpr.is_num()) lines.push_back(Value("Wprowadzana ilos`c`    : " + qty(ilwpr)));
    if (iloldpoz.is_num()) lines.push_back(Value("Stara ilos`c` w pozycji: " + qty(iloldpoz)));
    if (ilmag.is_num()) lines.push_back(Value("Ilos`c` na magazynie   : " + qty(ilmag)));
    return Value::array(std::move(lines));
}

bool kom3min(const Value& mat, const Value& mag, const Value& cen, const Value& jm,
             const Value& ilprzekr, const Value& ilmin, const Value& ilwpr, const Value& iloldpoz,
             const Value& ilmag) {
    tk::kom3(kom3min_lines(mat, mag, cen, jm, ilprzekr, ilmin, ilwpr, iloldpoz, ilmag));
    return true;
}

bool czypapieros(const std::string& cMat) {
    if (!db::areas().find("matgrupy")) return false;
    bool zwrot = false;
    db::SavedAreas saved;
    saved.save("MATGRUPY", 2);
    db::WorkArea* m = db::areas().find("matgrupy");
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    // The group looked for comes from the memory variable ttr_grtyt, so the answer depends on that
    // setting as well as on the article.
    const std::string group = memvar::text("ttr_grtyt");
    if (m->seek(Value(przeds + zaklad + text::_pl(cMat)))) {
        for (; !m->eof(); m->skip(1)) {
            // The seek lands on the article's first record and its groups follow one another in
            // order 2. The first record of another article, branch or enterprise ends the walk, so
            // the rest of the table is not read.
            if (text_field(m, "material") != cMat || text_field(m, "zaklad") != zaklad ||
                text_field(m, "przeds") != przeds)
                break;
            if (text_field(m, "grupa") == group) {
                zwrot = true;
                break;
            }
        }
    }
    return zwrot;
}

namespace {

const expr::Registrar reg_spr_ed_zal("SPR_ED_ZAL", [](expr::Args&) { return Value(spr_ed_zal()); });
const expr::Registrar reg_czy_d_kauc("CZY_D_KAUC",
                                     [](expr::Args& a) { return Value(czy_d_kauc(a[0])); });
const expr::Registrar reg_makaucyjny("MAKAUCYJNY",
                                     [](expr::Args& a) { return Value(makaucyjny(a[0])); });
const expr::Registrar reg_makauczkor("MAKAUCZKOR",
                                     [](expr::Args& a) { return Value(makauczkor(a[0])); });
const expr::Registrar reg_ok_nr_obcego("OK_NR_OBCEGO", [](expr::Args& a) {
    // An argument that is not a date becomes an empty one, so the search then looks under an empty
    // month.
    return Value(ok_nr_obcego(a[0].as_str(), a[1].as_str(), a[2].as_str(),
                              a[3].is_date() ? a[3].date() : Date{}, a[4].as_log()));
});
const expr::Registrar reg_kom3min("KOM3MIN", [](expr::Args& a) {
    return Value(kom3min(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]));
});
const expr::Registrar reg_czypapieros("CZYPAPIEROS", [](expr::Args& a) {
    return Value(czypapieros(a[0].as_str()));
});
// Opens the warehouse selection in its "edycja" mode and returns nil, so an expression gets no
// result from it.
const expr::Registrar reg_ed_magazyn("ED_MAGAZYN", [](expr::Args&) {
    suite::wyb_mag("edycja");
    return Value();
});

}  // namespace
}  // namespace documents
