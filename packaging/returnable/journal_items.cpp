// Packaging items of a document in the save's journal: WRITE_TRPOZ fills the item record the
// journal writer has just appended with one packaging item (goods data and VAT rate from the
// packaging's card, quantity, prices, VAT and net value), and OP_DEL_STARE puts every
// stand-alone packaging item of the stored version of an edited document into the journal for
// deletion, so the replay removes them and the save writes the packaging anew.
//
// A packaging item is a POZYCJE record with nr_poz "    0", nr_poz_gl of value 0 and grupa
// "o"; other sub-items with nr_poz "    0" (recipe components, lot shares) are left alone.
#include <optional>

#include "packaging/balances/knt_journal.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;

namespace {

const std::string kNoLine = platform::str(0, 5);
constexpr int kPozycjeByReference = 1;

}  // namespace

bool write_trpoz(const std::string& cOdn, const std::string& cMat, int nMag, double nCena,
                 const Value& dData, double nIle, double cSp, bool lNetto, bool lDokKauc) {
    DeletedRowsHidden hidden;
    db::WorkArea* jp = db::areas().find("tranpoz");
    if (!jp) throw platform::RuntimeError("WRITE_TRPOZ", "the journal is not open");
    const bool cards = platform::memvar::log("sp_ceny");
    db::SavedAreas saved;
    saved.save("STAN_MAG", stock::kOrderGoodsPriceWh);
    db::WorkArea& s = stock::stan_mag();
    if (!s.seek(Value(stock::card_key(cMat, stock::po_den(nCena), nMag)))) {
        saved.restore();
        stock::komnotznal(cMat, nMag, cards ? std::optional<double>(nCena) : std::nullopt);
        return true;
    }
    const std::string vat = db::field_text(s, "vat_symbol");
    auto put = [&](const char* field, const Value& v) { db::put_field(*jp, field, v); };
    put("data_dok", dData);
    put("il_analit", Value(nIle));
    put("przeds", Value(platform::memvar::text("p_przds")));
    put("zaklad", Value(platform::memvar::text("p_zkld")));
    put("odnosnik", Value(cOdn));
    put("nr_poz", Value(kNoLine));
    put("nr_poz_gl", Value(kNoLine));
    put("magazyn", db::field_value(s, "magazyn"));
    put("material", db::field_value(s, "material"));
    put("grupa", db::field_value(s, "grupa"));
    put("cena", Value(stock::po_den(nCena)));
    put("vat_symbol", Value(vat));
    put("old_vat", Value(vat));
    put("ryczalt", db::field_value(s, "ryczalt"));
    put("cena_sp", Value(cSp));
    put("cena_pobon", Value(cSp));
    const stock::PackagingItemValues v = stock::packaging_item_values(cSp, nIle, vat, lNetto);
    put("kw_podatku", Value(v.podatek));
    put("wartosc_p", Value(v.netto));
    put("wart_obl", db::field_value(*jp, "wartosc_p"));
    db::WorkArea* tym = db::areas().find("tymczas");
    put("nr_pow", Value(tym ? db::field_text(*tym, "nr_pow") : std::string()));
    put("dok_kauc", Value(lDokKauc));
    jp->table().flush_record();
    saved.restore();
    return true;
}

bool op_del_stare(const std::string& cOdn, const Value& nLiczKonc, Value* nLicznik) {
    DeletedRowsHidden hidden;
    const std::string przeds = platform::memvar::text("p_przds");
    const std::string zaklad = platform::memvar::text("p_zkld");
    bool result = true;
    db::SavedAreas saved;
    if (!saved.save("POZYCJE", kPozycjeByReference))
        throw platform::RuntimeError("OP_DEL_STARE", "the table POZYCJE is not open");
    db::WorkArea& p = *db::areas().find("pozycje");
    if (p.seek(Value(przeds + zaklad + cOdn + kNoLine))) {
        for (; !p.eof() && db::field_text(p, "nr_poz") == kNoLine &&
               db::field_text(p, "odnosnik") == cOdn && db::field_text(p, "zaklad") == zaklad &&
               db::field_text(p, "przeds") == przeds;
             p.skip(1)) {
            if (platform::val(db::field_text(p, "nr_poz_gl")) != 0 ||
                db::field_text(p, "grupa") != "o")
                continue;
            if (!stock::rek2tran("POZYCJE", stock::kOpDelete)) {
                result = false;
                break;
            }
            if (nLicznik && nLicznik->is_num() && nLiczKonc.is_num()) {
                *nLicznik = Value(nLicznik->num() + 1);
                platform::tk::goprogres(nLicznik->num(), nLiczKonc.num());
            }
        }
    }
    if (!result)
        platform::tk::kom3(Value("Bl`a`d przy przepisywaniu opakowan` ze starego dokumentu !"), 0,
                           0, 3);
    saved.restore();
    return result;
}

bool op_del_stare(const std::string& cOdn) {
    return op_del_stare(cOdn, Value(), nullptr);
}

}  // namespace packaging
