// The correction parameters of a general sales correction (kor_param, 100 characters): their
// layout, and the screen ED_KOR_PAR on which the operator enters them.
//
//   1       correction type: blank not given, "1" "2" "3" the schema's TypKorekty codes
//   2-51    the right number of the corrected invoice
//   52 53 54 "1" when the seller's, the buyer's, the payer's data of that invoice are corrected
//   55-69   the amount paid before the correction (advance invoice), 2 decimals, blank for 0
//   70-77   the currency rate of the corrected advance document, 4 decimals, blank for 0
//   78-100  blanks
#include <string>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "tax/ksef_writer/ksef_writer.h"
#include "tax/tax.h"

using namespace platform;

namespace tax::ksef {

namespace {

// An empty text counts as blank as well.
bool blank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

// Padding to 100 first makes every fixed position exist, so an empty or short value decodes to the
// defaults. The type becomes a list position counted from 1: blank or an unknown character gives
// 1, "1" gives 2 and "3" gives 4. The number keeps its trailing blanks.
KorParam decode_kor_param(std::string_view stored) {
    const std::string s = padr(std::string(stored), 100);
    KorParam p;
    const char t = s[0];
    p.typ = t == '1' ? 2 : t == '2' ? 3 : t == '3' ? 4 : 1;
    p.nr = s.substr(1, 50);
    p.seller = s[51] == '1';
    p.buyer = s[52] == '1';
    p.payer = s[53] == '1';
    const std::string amount = s.substr(54, 15), rate = s.substr(69, 8);
    p.kwzal = blank(amount) ? 0 : val(amount);
    p.walkor = blank(rate) ? 0 : val(rate);
    return p;
}

// The reverse of decode_kor_param; the widths 1 + 50 + 3 + 15 + 8 make 77 and the rest is padding.
// Type 3 with the buyer flag and 1230 gives "2", the padded number, " 1 ", "1230.00" right-aligned
// in 15, then blanks.
std::string compose_kor_param(const KorParam& p) {
    std::string s;
    s += p.typ >= 2 && p.typ <= 4 ? std::to_string(p.typ - 1) : " ";
    s += padr(p.nr, 50);
    s += p.seller ? "1" : " ";
    s += p.buyer ? "1" : " ";
    s += p.payer ? "1" : " ";
    // Zero is stored as blanks, so parameters nobody filled in stay wholly blank, which is how
    // daj_dan_kor knows there is nothing to apply.
    s += p.kwzal == 0 ? std::string(15, ' ') : str(p.kwzal, 15, 2);
    s += p.walkor == 0 ? std::string(8, ' ') : str(p.walkor, 8, 4);
    return padr(s, 100);
}

// Gives the schema's own code, not the list position held in KorParam::typ. An empty result makes
// xml_korekta leave TypKorekty out.
std::string typ_korekty(std::string_view stored) {
    const char t = stored.empty() ? ' ' : stored[0];
    return t == '1' || t == '2' || t == '3' ? std::string(1, t) : std::string();
}

}  // namespace tax::ksef

namespace tax {

// Edits a decoded copy and writes kor_param back only after the operator confirms saving.
void ed_kor_par(Value& kor_param) {
    static const char* const kTypes[] = {
        " Nieokres`lony ", " Skutkuja`ca w dacie uje`cia faktury pierwotnej ",
        " Skutkuja`ca w dacie wystawienia faktury koryguja`cej ", " Skutkuja`ca w dacie innej "};
    Value texts = Value::array();
    for (const char* t : kTypes) texts.arr().push_back(Value(padr(text::_p(t), 52)));
    tk::ColourSetGuard colours{Value(38)};
    // The variable is padded whatever the operator does next.
    kor_param = Value(padr(kor_param.is_char() ? kor_param.str() : std::string(), 100));
    // The screen has no field for the payer flag; it stays in p as decoded and is written back
    // unchanged on saving.
    ksef::KorParam p = ksef::decode_kor_param(kor_param.str());
    Value typ(static_cast<double>(p.typ));
    Value nr(padr(p.nr, 50));
    Value seller(p.seller), buyer(p.buyer);
    Value amount(p.kwzal, 15, 2), rate(p.walkor, 8, 4);

    tk::WindowGuard window(tk::_rozwin(-2, 5, 2, 13, 78, "Parametry korekty (KSeF)", Value(38)));
    static const char* const kLabels[] = {"Typ korekty: ",
                                          "Skorygowany nr dokumentu: ",
                                          "Korekcja danych sprzedawcy: ",
                                          "Korekcja danych nabywcy: ",
                                          "Kwota zapl`aty przed korekta` (Faktura zaliczkowa): ",
                                          "Kurs waluty dla korygowanego dokumentu zaliczkowego: "};
    Value lens = Value::array();
    for (int i = 0; i < 6; ++i) {
        term::devpos(7 + i, 5);
        term::devout(tk::_len(kLabels[i], i + 1, lens));
    }
    // Field i starts after its label: the text column 5 plus the width that _len stored for label
    // i, with labels counted from 1.
    auto col = [&](int i) {
        return 5 + static_cast<int>(lens.at(static_cast<size_t>(i)).as_num());
    };
    tk::StatlineGuard help("F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," +
                           tk::unichr(27) + tk::unichr(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
    int opcja = 1;
    for (;;) {
        switch (opcja) {
            case 1:
                tk::wybor_op(7, col(1), typ, texts);
                break;
            case 2:
                tk::read_par(8, col(2), nr, Value("@S45"));
                break;
            case 3:
                tk::wybor_op(9, col(3), seller);
                break;
            case 4:
                tk::wybor_op(10, col(4), buyer);
                break;
            case 5:
                // This picture is exactly 15 characters wide and the rate's is 8, the widths
                // compose_kor_param stores; widening either one means changing the layout.
                tk::read_par(11, col(5), amount, Value("999999999999.99"));
                break;
            case 6:
                tk::read_par(12, col(6), rate, Value("999.9999"));
                break;
            default:
                break;  // the seventh position has no field: the key moves on
        }
        // The editing goes on at the position left in opcja until inc_opcje reports the end.
        if (!tk::inc_opcje(opcja, 7, 3)) continue;
        // Esc asks about dropping the changes: yes leaves kor_param as it came, only padded, and
        // no goes back to the fields.
        if (term::lastkey() == term::K_ESC) {
            if (tk::decyzja(true,
                            Value("Chcesz opus`cic` edycje` parametro`w bez ich zapamie`tania?")))
                return;
            continue;
        }
        // Declining to save also returns to the fields, so the screen is left only by saving or by
        // a confirmed Esc.
        if (!tk::decyzja(true, Value("Chcesz zapamie`tac` parametry?"))) continue;
        // The fallback 1 is the "not given" position, which is stored as a blank.
        p.typ = static_cast<int>(typ.as_num(1));
        p.nr = nr.as_str();
        p.seller = seller.as_log(false);
        p.buyer = buyer.as_log(false);
        p.kwzal = amount.as_num(0);
        p.walkor = rate.as_num(0);
        kor_param = Value(ksef::compose_kor_param(p));
        return;
    }
}

}  // namespace tax
