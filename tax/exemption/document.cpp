// The exemption reason of a stored document: DAJ_PRZ_ZWOL sets it on the header NAGLOWEK stands
// on, HASH_PRZ_ZWOL gives its print text.
//
// The header's prz_zwol is the only field written, in place, under the header's named
// semaphore (the one document editors hold) and its record lock, in that order. The reason is
// chosen before either is taken, so a document opened meanwhile on another station keeps its
// header as it was.
#include <optional>
#include <string>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/messages.h"
#include "tax/exemption/exemption.h"
#include "tax/exemption/exemption_internal.h"
#include "tax/tax.h"

using namespace platform;

namespace tax {

namespace {

// Whether the document has an item at the exempt rate; nullopt when it has no item numbered 1.
std::optional<bool> has_exempt_item(db::WorkArea& pozycje, const std::string& doc) {
    if (!pozycje.seek(Value(doc + "    1"))) return std::nullopt;
    for (; !pozycje.eof(); pozycje.skip(1)) {
        if (db::field_text(pozycje, "przeds") + db::field_text(pozycje, "zaklad") +
                db::field_text(pozycje, "odnosnik") !=
            doc)
            break;
        if (db::field_text(pozycje, "vat_symbol") == "B") return true;
    }
    return false;
}

void write_reason(db::WorkArea& naglowek, const Value& key) {
    db::AreaGuard on_header(naglowek.number());
    if (!db::semaf_t(true)) return;
    if (db::_rec_lock()) {
        db::put_field(naglowek, "prz_zwol", key);
        db::_db_unlock(0);
    }
    db::semaf_f();
}

void set_document_reason() {
    db::WorkArea* naglowek = db::areas().find("naglowek");
    db::WorkArea* pozycje = db::areas().find("pozycje");
    db::WorkArea* dokument = db::areas().find("dokument");
    if (!naglowek || !pozycje || !dokument || naglowek->eof()) return;
    const int area = db::areas().current_area();
    const std::string kind = db::field_text(*naglowek, "dokument");
    const std::string branch =
        db::field_text(*naglowek, "przeds") + db::field_text(*naglowek, "zaklad");
    bool choose = false;
    {
        db::SavedAreas saved;
        saved.save("pozycje", 1);
        saved.save("dokument", 1);
        if (!dokument->seek(Value(branch + kind))) {
            tk::kom3(Value("Brak dokumentu " + alltrim(kind) + " w bazie dokumento`w"), 0, 0, 3);
        } else if (const std::string m = db::field_text(*dokument, "magazyn");
                   m == "0" || m == "6" || m == "7") {
            tk::kom3(
                Value("Dla dokumentu " + alltrim(kind) + " nie ustawia sie` przyczyny zwolnienia."),
                0, 0, 3);
        } else if (std::optional<bool> exempt =
                       has_exempt_item(*pozycje, branch + db::field_text(*naglowek, "odnosnik"))) {
            if (*exempt)
                choose = true;
            else
                tk::kom3(Value("Brak pozycji ze stawka` ZW na dokumencie!"), 0, 0, 3);
        }
        if (choose) {
            Value key(db::field_text(*naglowek, "prz_zwol"));
            if (shprzzwol(true, key, Value(kind), Value(db::field_text(*naglowek, "nr_dowodu")),
                          db::record_field(*naglowek, "data_dok")))
                write_reason(*naglowek, key);
        }
        saved.restore();
    }
    db::areas().select_area(area);
}

}  // namespace

Seam<void()> daj_prz_zwol{&set_document_reason};

std::string hash_prz_zwol() {
    db::WorkArea* naglowek = db::areas().find("naglowek");
    if (!naglowek || naglowek->eof()) return "";
    const std::string key = db::field_text(*naglowek, "prz_zwol");
    if (alltrim(key).empty()) return "";
    const int area = db::areas().current_area();
    const bool opened = !db::_test_open("PRZ_ZWOL");
    if (opened && !db::_open_set("PRZ_ZWOL", "S")) {
        db::areas().select_area(area);
        return "";
    }
    std::string text;
    if (db::WorkArea* w = reasons()) {
        DeletedRecords hidden(true);
        db::KeepArea keep(w, db::KeepArea::kOrderRecord);
        w->set_order(1);
        if (w->seek(Value(padr(key, 6)))) text = statutory_text(db::field_num(*w, "przepis"));
    }
    if (opened) db::_close_set("PRZ_ZWOL");
    db::areas().select_area(area);
    return text;
}

}  // namespace tax
