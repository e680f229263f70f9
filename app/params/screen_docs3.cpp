// Parameter screen 11 in its two variants: the plain one and the one with the parameters of
// returnable (deposit) packaging.
#include "app/params/get_params.h"
#include "app/params/screen_page.h"
#include "app/params/screens2.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/suite/dictionaries.h"
#include "platform/term/keyboard.h"

using namespace platform;

namespace app::params {
namespace {

struct KindList {
    Value lines = Value::array();
    Value symbols = Value::array();
};

// Sales kinds that issue goods and are not fiscal, with the given VAT mark; with_register:
// only those of a VAT register.
KindList sales_kinds(const char* vat, bool with_register, const std::string& symbol = {},
                     int* position = nullptr) {
    std::string want_vat = vat;
    Value filter = term::make_block([want_vat, with_register](std::span<Value>) {
        auto f = [](const char* name) { return area_field("dokument", name); };
        bool ok = f("oper_kier") == "s" && f("magazyn") == "3" && f("vat") == want_vat &&
                  f("fiskalny") == "0";
        if (with_register) ok = ok && !rtrim(f("rodz_ewid")).empty();
        return Value(ok);
    });
    KindList k;
    int pos = 0;
    for (const std::string& s : suite::daj_t_dokum(filter, &pos, symbol)) {
        k.lines.arr().push_back(Value(s));
        k.symbols.arr().push_back(Value(s.substr(1, 3)));
    }
    if (position) *position = pos;
    return k;
}

bool screen11(bool kaucyjne) {
    Value ss_wz2fakt = memvar::get("sp_wz2fakt");
    Value ss_cspgray = memvar::get("sp_cspgray");
    Value ss_zaldost = memvar::get("sp_zaldost");
    Value ss_ozn_dst = memvar::get("sp_ozn_dst");
    Value ss_dokpelu = memvar::get("sp_dokpelu");
    Value ss_wzbkont = memvar::get("sp_wzbkont");
    Value ss_psk_wys, ss_psk_dok, ss_kauc_par;
    if (kaucyjne) {
        ss_psk_wys = Value(memvar::get("sp_psk_wys").as_num() + 1);
        ss_psk_dok = memvar::get("sp_psk_dok");
        ss_kauc_par = memvar::get("sp_kauc_par");
    }
    Value ss_limupr = memvar::get("sp_limupr");
    Value ss_wyb_kwal(memvar::get("sp_wyb_kwal").as_num() + 1);
    Value ss_sumazop = memvar::get("sp_sumazop");

    const Value* pelu = memvar::find("czy_pelu");
    const bool czy_pelu = pelu && pelu->as_log();
    int il_opcji = kaucyjne ? 10 : 7;
    KindList fa, fa1;
    if (czy_pelu) {
        fa = sales_kinds("0", false);
        if (!fa.lines.arr().empty()) ++il_opcji;
        fa1 = sales_kinds("0", true);
        if (!fa1.lines.arr().empty()) ++il_opcji;
    }
    KindList psk;
    Value ind_faPsk(1);
    if (kaucyjne) {
        psk.lines.arr().push_back(Value("      | Brak                "));
        psk.symbols.arr().push_back(Value("   "));
        int pos = 0;
        KindList found = sales_kinds("2", true, ss_psk_dok.as_str(), &pos);
        ++pos;  // "Brak" comes first
        if (!found.lines.arr().empty()) {
            for (size_t i = 1; i <= found.lines.arr().size(); ++i) {
                psk.lines.arr().push_back(found.lines.at(i));
                psk.symbols.arr().push_back(found.symbols.at(i));
            }
            if (pos < 1 || pos > static_cast<int>(psk.lines.arr().size())) pos = 1;
        } else {
            pos = 1;
        }
        ind_faPsk = Value(pos);
    }

    Page page;
    page.title = " Parametry dokumento`w 3";
    page.left = 2;
    page.right = 78;
    page.label_col = 4;
    page.bottom = page.wiersz + il_opcji + 1;
    page.fields = {
        choice("Sposo`b s`cia`gania dok. pierwotnych na fakture`:", &ss_wz2fakt,
               screen_texts({" Po zapytaniu         ", " Nie przesl`ane do VAT ",
                             " Przesl`ane do VAT     "})),
        choice("Po wystawieniu dokumentu, date` sprzedax`y:", &ss_cspgray,
               screen_texts({" Tylko wys`wietlac` ", "     Edytowac`     "})),
        choice("Data dostawy dla zaliczek z aktualizacja` stano`w:", &ss_zaldost,
               screen_texts({" Wypel`niona ", "   Edycja   ", "   Pusta    "})),
        yes_no("Edycja oznaczen` identyfikuja`cych dostawy (JPK):", &ss_ozn_dst),
    };
    if (kaucyjne) {
        page.fields.push_back(
            choice("Wystawianie faktury dla opakowan` kaucyjnych:", &ss_psk_wys,
                   screen_texts({" Nie wystawiac` ", " Po zapytaniu  ", " Wystawiac`     "})));
        page.fields.push_back(
            choice("Domys`lna faktura dla opakowan` kaucyjnych:", &ind_faPsk, psk.lines));
        page.fields.push_back(
            choice("Kopiowac` powia`zane opakowania kaucyjne na paragon:", &ss_kauc_par,
                   plain_texts({" Tak          ", " Po zapytaniu ", " Nie          "})));
    }
    page.fields.push_back(edit("Limit dla faktury uproszczonej:", &ss_limupr, "999999999999.99",
                               [&] { return ss_limupr.as_num() >= 0; }));
    page.fields.push_back(choice("Wybo`r kursu waluty przy wystawianiu dokumentu sprzedax`y:",
                                 &ss_wyb_kwal, screen_texts({" Automatyczny ", " Re`czny "})));
    page.fields.push_back(
        yes_no("Wys`wietlanie podsumowania dokumentu z wartos`cia` opakowan`:", &ss_sumazop));
    if (czy_pelu) {
        // Both labels stand whenever the feature is on; a field whose list is empty is passed
        // over.
        page.fields.push_back(
            marks("Dokum. z rozlicz. kartono`w i folii (Wz):", &ss_dokpelu, fa.lines, fa.symbols));
        page.fields.push_back(marks("Dokum. bez kontroli kontrah. przy kop. Wz:", &ss_wzbkont,
                                    fa1.lines, fa1.symbols));
        // With one list empty the window counts one field less; the page keeps every label
        // inside it by growing to the rows written.
        page.bottom = std::max(page.bottom, page.wiersz + static_cast<int>(page.fields.size()) + 1);
    }
    page.il_opcji = static_cast<int>(page.fields.size());
    if (!run_page(page)) return true;

    memvar::assign("sp_wz2fakt", ss_wz2fakt);
    memvar::assign("sp_cspgray", ss_cspgray);
    memvar::assign("sp_zaldost", ss_zaldost);
    memvar::assign("sp_ozn_dst", ss_ozn_dst);
    memvar::assign("sp_dokpelu", ss_dokpelu);
    memvar::assign("sp_wzbkont", ss_wzbkont);
    if (kaucyjne) {
        memvar::assign("sp_psk_wys", Value(ss_psk_wys.as_num() - 1));
        int p = static_cast<int>(ind_faPsk.as_num());
        if (p < 1 || p > static_cast<int>(psk.symbols.arr().size())) p = 1;
        memvar::assign("sp_psk_dok", psk.symbols.at(p));
        memvar::assign("sp_kauc_par", ss_kauc_par);
    }
    memvar::assign("sp_limupr", ss_limupr);
    memvar::assign("sp_wyb_kwal", Value(ss_wyb_kwal.as_num() - 1));
    memvar::assign("sp_sumazop", ss_sumazop);
    save_params();
    return true;
}

}  // namespace

bool ed_par11() {
    return screen11(false);
}
bool ed_par11_k() {
    return screen11(true);
}

static const ScreenRegistrar reg_ed_par11("ED_PAR11", [] { ed_par11(); });
static const ScreenRegistrar reg_ed_par11_k("ED_PAR11_K", [] { ed_par11_k(); });

}  // namespace app::params
