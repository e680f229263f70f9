// DRUK_FAKT: one copy of one print form of a stored document, on the device its caller opened.
//
// Phases, in order: defaults; the header; the print form (POZ_FAKT, POZ_FA1) and its text
// template; the document kind and the corrected document; the header values and the currency;
// the settings file of the document formats; the parties and the branch; the totals; the
// frame, the header section and the item table; the closing section with its embedded tables;
// the end of the printout and the additional text file; the clean-up. Every stop returns false
// after one report (a window, or the serial run's error log) and leaves what was printed.
//
// The data of a print are private memory variables declared here: every routine that runs
// during the print sees them by name, and they end with the call. The goods-group tables this
// routine opened are closed, and the VAT-rate table in force before the print is restored, on
// every way out once they were touched.
#include <algorithm>
#include <filesystem>

#include "documents/currency.h"
#include "documents/vat_oss.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/records.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/folders.h"
#include "platform/suite/nip.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "print/engine/engine.h"
#include "print/engine/others.h"
#include "print/engine/state.h"
#include "sales/sales.h"
#include "tax/vat/vat.h"

using namespace platform;

namespace print {

double daj_zapl_for_print();

namespace {

PrintState* g_current = nullptr;

class CurrentPrint {
  public:
    explicit CurrentPrint(PrintState* s) : before_(g_current) { g_current = s; }
    ~CurrentPrint() { g_current = before_; }
    CurrentPrint(const CurrentPrint&) = delete;
    CurrentPrint& operator=(const CurrentPrint&) = delete;

  private:
    PrintState* before_;
};

Value fld(db::WorkArea* w, const char* name) {
    if (!w || w->field_index(name) < 0) return Value();
    return w->get(w->field_index(name));
}
std::string fstr(db::WorkArea* w, const char* name) {
    return fld(w, name).as_str();
}
void set(const char* name, Value v) {
    memvar::assign(name, std::move(v));
}

// The private variables of a print with their starting values.
void declare_privates(memvar::PrivateScope& s) {
    const Value nil;
    const Value empty{std::string()};
    const Value zero{0};
    const Value no_date{Date{}};
    for (const char* n :
         {"co",          "ile_znakow", "end_naglowek", "end_stopka",  "linia",      "nowa_linia",
          "new_num",     "zn_p0",      "zn_poz0",      "zn_rlg0",     "zn_rpg0",    "zn_rld0",
          "zn_rpd0",     "jaki_zn",    "_data_dok",    "text_dowodu", "_rodzaj_fa", "_szablon",
          "_bon_proc",   "_bonifik_n", "_forma_plat",  "_data_plat",  "_nr_zamow",  "_wartosc",
          "_kw_podatku", "_bank",      "_tekst_up"})
        s.declare(n, nil);
    // The item tables' frame characters are the program's; a form without rules blanks them
    // for its own print only, so each print works on copies of them.
    for (const char* n : {"zn_lg", "zn_ld", "zn_l1", "zn_poz1", "zn_pion", "zn_rlg", "zn_rpg",
                          "zn_rld", "zn_rpd", "zn_pocz0", "zn_pocz1", "zn_kon1"})
        if (const Value* v = memvar::find(n)) s.declare(n, Value(*v));
    s.declare("_file_error", zero);
    s.declare("ile_minus", zero);
    s.declare("czy_2tabelki", Value(false));
    s.declare("daj_abs", Value(false));
    s.declare("czy_korekta", Value(false));
    s.declare("czy_k_zak", Value("n"));
    s.declare("dev_tytul", Value::array());
    s.declare("dev_stopka", Value::array());
    s.declare("fx_ilosc", zero);
    s.declare("_data_dost", no_date);
    s.declare("_nr_ksef", empty);
    s.declare("_podz_plat", Value(false));
    s.declare("_waluta", empty);
    s.declare("jest_waluta", Value(false));
    s.declare("_id_kurs", empty);
    s.declare("_wart_kursu", Value(0.0, 12, 4));
    s.declare("_kurs_walut", zero);
    s.declare("_data_wal", no_date);
    s.declare("_wwartosc", zero);
    s.declare("_wkw_podatk", zero);
    s.declare("_odwr_obc", Value(false));
    s.declare("DokKauc", empty);
    s.declare("_rola_pdm3", empty);
    s.declare("koryg_dok", empty);
    s.declare("koryg_nr", empty);
    s.declare("koryg_data", no_date);
    for (const char* n : {"_dok_ilosc", "_wart_opak", "wart_o_sp", "_netto_b_bon", "_vat_b_bon",
                          "_op_limit", "_op_p_limit", "_op_sal_przed", "_op_sal_po", "_op_p_przekr",
                          "_op_p_pp", "_kw_zapl", "_waga_kart", "_waga_folii"})
        s.declare(n, zero);
    // Parties and branch: "" for these, nil for the others until Part of the parties fills them.
    for (const char* n : {"_nr_bdo", "_id_wew", "_nrkli2", "_nrkli3", "_uwagi_pl", "_uwagi1_pl",
                          "_uwagi2_pl", "_uwagi_kon", "_uwagi1_kon", "_uwagi2_kon", "_odbiorca",
                          "_kod_odb", "_miasto_odb", "_ulica_odb", "_email_kontr", "_email_zkld"})
        s.declare(n, empty);
    for (const char* n :
         {"_platnik",   "_skr_plat",    "_kod_pl",        "_miasto_pl",    "_poczt_pl",
          "_ulica_pl",  "_nr_d_pl",     "_nr_m_pl",       "_nip_pl",       "_nip_eu_pl",
          "_regon_pl",  "_skryt_plat",  "_kontrahent",    "cKontr",        "_skr_odb",
          "_kod",       "_miasto",      "_poczt_kontr",   "_ulica",        "_nr_d",
          "_nr_m",      "_regon_kontr", "_nip_kontr",     "_nip_eu_kontr", "_pesel_kontr",
          "_dow_kontr", "_d_wyd_kontr", "_org_wyd_kontr", "_bank_kontr",   "_konto_kontr",
          "_tel_kontr", "_skryt_kont",  "kor_poczta",     "kor_kod",       "kor_miasto",
          "kor_ulica",  "kor_nr_d",     "kor_nr_m",       "kor_alias",     "kor_tel",
          "_zaklad",    "_kod_zkld",    "_miast_zkld",    "_poczt_zkld",   "_ulic_zkld",
          "_nr_d_zkld", "_nr_m_zkld",   "_bank_zkld",     "_konto_zkld",   "_swift_zkld",
          "_tel_zkld",  "_fax_zkld"})
        s.declare(n, nil);
    for (const char* n :
         {"pnip_kontr",     "pnip_eu_pl",   "pskr_odb",     "pKontr",      "pmiasto",
          "pulica",         "pnr_d",        "pnr_m",        "pkod",        "ppoczt_kontr",
          "posoba",         "pregon_kontr", "ppesel_kontr", "pdow_kontr",  "pd_wyd_kontr",
          "porg_wyd_kontr", "pbank_kontr",  "pkonto_kontr", "ptel_kontr",  "puwagi_kon",
          "puwagi1_kon",    "puwagi2_kon",  "pemail_kontr", "pskryt_kont", "pkor_miasto",
          "pkor_ulica",     "pkor_nr_d",    "pkor_nr_m",    "pkor_kod",    "pkor_poczta",
          "pkor_alias",     "pkor_tel"})
        s.declare(n, empty);
}

// A postal code as printed: a foreign code as it stands; a domestic one through the picture
// "@R 99-999 " (seven characters, its blank after the code included), or six blanks when it is
// empty or of numeric value 0 (a code kept with its hyphen, "00-950", is not taken for 0).
std::string postcode(const std::string& zagr, const std::string& kod) {
    if (!blank(zagr)) return alltrim(zagr);
    std::string digits;
    for (char c : kod)
        if (c >= '0' && c <= '9') digits += c;
    if (blank(kod) || digits.find_first_not_of('0') == std::string::npos)
        return std::string(6, ' ');
    return transform(Value(kod), "@R 99-999 ");
}
std::string street(const Value& d) {
    std::string u = alltrim(a_daj_dana(d, "ULICA").as_str());
    std::string u2 = alltrim(a_daj_dana(d, "ULICA2").as_str());
    return u2.empty() ? u : u + " " + u2;
}
std::string item(const Value& d, const char* key) {
    Value v = a_daj_dana(d, key);
    return v.is_char() ? v.str() : std::string();
}
// An item that holds only blanks as an empty text, so that its code takes no room.
std::string item_or_empty(const Value& d, const char* key) {
    std::string s = item(d, key);
    return blank(s) ? std::string() : s;
}

}  // namespace

PrintState* current_print() {
    return g_current;
}

// DAJ_KONTRAHENTA(aDaneKontr): the contractor's name from its data set: the full name split
// into lines at CR LF, or the short form "NAZWA".
Value daj_kontrahenta(const Value& dane) {
    auto clean = [](std::string s) {
        for (size_t p; (p = s.find("\x8D\n")) != std::string::npos;) s.erase(p, 2);
        return s;
    };
    std::string pelna = clean(alltrim_memo(item(dane, "NAZWAPELNA")));
    if (pelna.empty()) return Value(clean(item(dane, "NAZWA")));
    Array lines;
    size_t start = 0;
    for (size_t p; (p = pelna.find("\r\n", start)) != std::string::npos; start = p + 2)
        lines.push_back(Value(pelna.substr(start, p - start)));
    lines.push_back(Value(pelna.substr(start)));
    if (lines.size() == 1) return lines[0];
    return Value::array(std::move(lines));
}

namespace {

// Fills the customer variables (prefix "" for the document's customer).
void fill_customer(const Value& d) {
    set("cKontr", daj_kontrahenta(d));
    set("_skr_odb", Value(item(d, "SKROT")));
    set("_kod", Value(postcode(item(d, "KOD_ZAGR"), item(d, "KOD"))));
    set("_miasto", Value(item(d, "MIASTO")));
    set("_poczt_kontr", Value(item(d, "POCZTA")));
    set("_ulica", Value(street(d)));
    set("_nr_d", Value(item(d, "NR_D")));
    set("_nr_m", Value(item(d, "NR_M")));
    set("_regon_kontr", Value(item_or_empty(d, "REGON")));
    std::string nip = item(d, "NIP");
    set("_nip_kontr", Value(blank(nip) ? std::string() : suite::daj_nip(nip)));
    set("_nip_eu_kontr", Value(blank(nip) ? std::string() : suite::daj_nip(nip, true)));
    set("_pesel_kontr", Value(item_or_empty(d, "PESEL")));
    set("_dow_kontr", Value(item_or_empty(d, "DOW_OS")));
    Value wyd = a_daj_dana(d, "DATA_WYD");
    set("_d_wyd_kontr", Value(wyd.is_date() ? dtoc(wyd.date()) : std::string()));
    set("_org_wyd_kontr", Value(item_or_empty(d, "ORGAN_WYD")));
    set("_bank_kontr", Value(item_or_empty(d, "BANK")));
    set("_konto_kontr", Value(item_or_empty(d, "KONTO")));
    set("_tel_kontr", Value(item_or_empty(d, "TEL")));
    set("_uwagi_kon", Value(item(d, "UWAGI")));
    set("_uwagi1_kon", Value(item(d, "UWAGI1")));
    set("_uwagi2_kon", Value(item(d, "UWAGI2")));
    set("_email_kontr", Value(item_or_empty(d, "EMAIL")));
    set("_op_limit", Value(a_daj_dana(d, "OP_LIMIT").as_num(0)));
    set("_op_p_limit", Value(a_daj_dana(d, "OP_LIMIT_P").as_num(0)));
    set("_skryt_kont", Value(item(d, "SKRYTKA")));
    set("kor_poczta", Value(item(d, "KORPOCZTA")));
    set("kor_kod", Value(item(d, "KORKOD")));
    set("kor_miasto", Value(item(d, "KORMIASTO")));
    set("kor_ulica", Value(item(d, "KORULICA")));
    set("kor_nr_d", Value(item(d, "KORNR_D")));
    set("kor_nr_m", Value(item(d, "KORNR_M")));
    set("kor_alias", Value(item(d, "KORALIAS")));
    set("kor_tel", Value(item(d, "KORTEL")));
    set("_nrkli2", Value(item(d, "NR_KLIENTA")));
}

void fill_payer(const Value& d) {
    set("_platnik", daj_kontrahenta(d));
    set("_skr_plat", Value(item(d, "SKROT")));
    set("_kod_pl", Value(postcode(item(d, "KOD_ZAGR"), item(d, "KOD"))));
    set("_miasto_pl", Value(item(d, "MIASTO")));
    set("_poczt_pl", Value(item(d, "POCZTA")));
    set("_ulica_pl", Value(street(d)));
    set("_nr_d_pl", Value(item(d, "NR_D")));
    set("_nr_m_pl", Value(item(d, "NR_M")));
    set("_regon_pl", Value(item_or_empty(d, "REGON")));
    std::string nip = item(d, "NIP");
    set("_nip_pl", Value(blank(nip) ? std::string() : suite::daj_nip(nip)));
    set("_nip_eu_pl", Value(blank(nip) ? std::string() : suite::daj_nip(nip, true)));
    set("_uwagi_pl", Value(item(d, "UWAGI")));
    set("_uwagi1_pl", Value(item(d, "UWAGI1")));
    set("_uwagi2_pl", Value(item(d, "UWAGI2")));
    set("_skryt_plat", Value(item(d, "SKRYTKA")));
    set("_id_wew", Value(item(d, "ID_WEW")));
    set("_nrkli3", Value(item(d, "NR_KLIENTA")));
}

// The date at which a party's data are taken: the header's own date for them, else the
// document date.
Value data_date(db::WorkArea* nag, const char* field) {
    Value when = fld(nag, field);
    if (!when.is_date() || when.date().empty()) when = fld(nag, "data_dok");
    return when;
}

bool open_if_missing(const char* alias, const char* set_names, const char* modes) {
    if (db::areas().find(alias)) return true;
    try {
        return db::_open_set(set_names, modes);
    } catch (const RuntimeError&) {
        return false;
    }
}

// The parties and the branch. False at a stop (reported).
bool parties_and_branch(db::WorkArea* nag, bool& grupy_otwarte) {
    const std::string przeds = suite::przeds();
    set("_skr_plat", Value(""));
    for (const char* n : {"_kod_pl", "_miasto_pl", "_ulica_pl", "_nr_d_pl", "_nr_m_pl", "_nip_pl",
                          "_nip_eu_pl", "_poczt_pl"})
        set(n, Value(""));
    set("_platnik", Value(str(0, 6, 0)));
    for (const char* n : {"_kontrahent", "_skr_odb", "_kod", "_miasto", "_poczt_kontr", "_ulica",
                          "kor_poczta", "kor_kod", "kor_miasto", "kor_ulica", "kor_nr_d",
                          "kor_nr_m", "kor_alias", "kor_tel", "_nr_d", "_nr_m", "cKontr"})
        set(n, Value(""));
    if (db::WorkArea* k = db::areas().find("kontrahe")) {
        db::AreaGuard g(k->number());
        // Found by enterprise and code whatever order another screen left the table on.
        db::KeepArea keep(k, db::KeepArea::kOrder);
        k->set_order(1);
        const Value when = data_date(nag, "data_kontr");
        if (k->seek(Value(przeds + fstr(nag, "platnik"))))
            fill_payer(suite::customers::dane_arch("KONTRAHE", when));
        if (k->seek(Value(przeds + fstr(nag, "kontrahent")))) {
            set("_kontrahent", fld(nag, "kontrahent"));
            fill_customer(suite::customers::dane_arch("KONTRAHE", when));
        }
        for (const char* n : {"_odbiorca", "_kod_odb", "_miasto_odb", "_ulica_odb"})
            set(n, Value(""));
    }
    db::WorkArea* z = db::areas().find("zaklad");
    bool found = false;
    if (z) {
        db::AreaGuard g(z->number());
        db::KeepArea keep(z, db::KeepArea::kOrder);
        z->set_order(1);
        found = z->seek(Value(przeds + suite::zaklad()));
    }
    if (!found) {
        print_stop("Brak danych aktualnego zakl`adu !", "Brak danych aktualnego zakl`adu !");
        return false;
    }
    if (!open_if_missing("platnosc", "WALUTY | PLATNOSC", "SS")) {
        print_stop("Nie otwarta baza PLATNOSC !", "");
        return false;
    }
    if (!db::areas().find("grupy")) {
        if (!open_if_missing("grupy", "GRUPY | MATGRUPY", "SS")) {
            print_stop("Nie otwarta baza GRUPY !", "");
            return false;
        }
        grupy_otwarte = true;
    }
    for (const char* a : {"grupy", "matgrupy"})
        if (db::WorkArea* w = db::areas().find(a)) w->set_order(2);
    // The branch as it stood at the date the document keeps for the branch's data.
    Value zd;
    {
        db::AreaGuard g(z->number());
        zd = suite::customers::dane_arch("ZAKLAD", data_date(nag, "data_zakld"));
    }
    set("_zaklad", Value(alltrim(item(zd, "NAZWA") + item(zd, "NAZWA2"))));
    set("_kod_zkld", Value(postcode("", item(zd, "KOD"))));
    set("_miast_zkld", Value(item(zd, "MIASTO")));
    set("_poczt_zkld", Value(item(zd, "POCZTA")));
    set("_ulic_zkld", Value(item(zd, "ULICA")));
    set("_nr_d_zkld", Value(item(zd, "NR_D")));
    set("_nr_m_zkld", Value(item(zd, "NR_M")));
    const int bank = static_cast<int>(memvar::num("_bank", 1));
    const std::string suffix = bank > 1 ? std::to_string(bank - 1) : "";
    set("_bank_zkld", Value(item(zd, "NAZWA_BANK")));
    set("_konto_zkld", Value(item(zd, ("BANK" + suffix).c_str())));
    set("_swift_zkld", Value(item(zd, "SWIFT")));
    set("_tel_zkld", Value(item(zd, "TEL")));
    set("_fax_zkld", Value(item(zd, "FAX")));
    set("_email_zkld", Value(item(zd, "EMAIL")));
    set("_nr_bdo", Value(item(zd, "NR_BDO")));
    for (const char* n : {"wart_m", "wart_t", "wart_u", "wart_w"}) set(n, Value(0));
    set("_netto_b_bon", Value(0));
    set("_vat_b_bon", Value(0));
    return true;
}

// The totals of the document. False at a stop (reported).
bool totals(db::WorkArea* nag, db::WorkArea* dok, int& old_stawki, bool& czy_inw) {
    const std::string jaka = memvar::text("jaka_cena");
    const std::string ewid = fstr(dok, "rodz_ewid"), vat = fstr(dok, "vat"),
                      mag = fstr(dok, "magazyn"), kier = fstr(dok, "oper_kier");
    const std::string odn = memvar::text("_odnosnik");
    std::string rodz_op;
    bool own_oss = false;
    if (jaka == "sprzedaz") {
        rodz_op = std::string("FV|WD|EX|NO|SW|ND|WT|IS|DN|OS").find(ewid) != std::string::npos &&
                          ewid.size() == 2 && vat == "1"
                      ? "sp_kor"
                      : "sp";
        if (!memvar::log("jest_panstwo")) {
            std::string c = documents::os_panstwo(Value(memvar::text("_kontrahent")),
                                                  Value(fstr(nag, "dokument")));
            set("os_panstwo", Value(c));
            own_oss = !blank(c);
        }
    } else {
        rodz_op = ((std::string("ZV|IM|WN|IU|DP").find(ewid) != std::string::npos &&
                    ewid.size() == 2 && vat == "1") ||
                   mag == "4")
                      ? "zk_kor"
                      : "zk";
    }
    czy_inw = kier == "i" && mag == "1";
    if (!czy_inw) {
        if (own_oss) {
            int before = 0;
            if (!suite::ini_stawki(1, memvar::text("os_panstwo"), &before)) {
                print_stop("Bl`a`d drukowania tabeli", "");
                return false;
            }
            old_stawki = before > 0 ? before : 1;
        }
        tax::vat::Structure st;
        Value wart_zal;
        if (val(fstr(nag, "odn_poprz")) != 0)
            wart_zal = Value(memvar::num("_wartosc") + memvar::num("_kw_podatku"));
        tax::vat::strstawkowa("POZYCJE", rodz_op, Value(suite::zaklad()), odn + "N", st,
                              memvar::value("sp_stawki"), Value(), wart_zal);
        set("_netto_b_bon", Value(st.netto_b_bon));
        set("_vat_b_bon", Value(st.vat_b_bon));
        set("_wartosc", Value(suite::getsetptu_get(Value("ALL"), 1).value_or(0)));
        set("_kw_podatku", Value(suite::getsetptu_get(Value("ALL"), 2).value_or(0)));
    }
    double opak = packaging::wart_opakow(odn);
    double przed = packaging::opak_saldo(odn);
    double po = przed;
    if ((jaka == "sprzedaz" && mag == "3") || (jaka == "zakup" && mag == "5"))
        po += opak;
    else
        po -= opak;
    set("_wart_opak", Value(opak));
    set("_op_sal_przed", Value(przed));
    set("_op_sal_po", Value(po));
    double limit = memvar::num("_op_limit");
    if (limit != 0) {
        set("_op_p_przekr", Value(e_round(po * 100 / limit, 2)));
        set("_op_p_pp", Value(e_round(przed * 100 / limit, 2)));
    }
    set("_kw_zapl", Value(daj_zapl_for_print()));
    // The items: values per goods type and the total quantity.
    db::WorkArea* poz = db::areas().find("pozycje");
    db::WorkArea* stan = db::areas().find("stan_mag");
    double wm = 0, wt = 0, wu = 0, ww = 0, wos = 0, ilosc = 0, old_wbvat = 0;
    if (poz) {
        db::KeepArea keep(poz, db::KeepArea::kOrderRecord);
        poz->set_order(1);
        const std::string key = suite::przeds() + suite::zaklad() + odn;
        poz->seek(Value(key + str(1, 5, 0)), true);
        for (; !poz->eof() &&
               fstr(poz, "przeds") + fstr(poz, "zaklad") + fstr(poz, "odnosnik") == key;
             poz->skip(1)) {
            double vatv = fld(poz, "kw_podatku").as_num(0), wbv;
            if (jaka == "sprzedaz") {
                wbv = fld(poz, "wartosc_p").as_num(0);
                if (rodz_op == "sp_kor") {
                    old_wbvat = fld(poz, "old_cw").as_num(0);
                    if (mag == "4") old_wbvat = -old_wbvat;
                }
            } else {
                wbv = fld(poz, "ilosc").as_num(0) * fld(poz, "cena").as_num(0);
                if (fld(poz, "old_cw").as_num(0) != 0) set("czy_k_zak", Value("t"));
            }
            double wvat = wbv + vatv;
            std::string grupa;
            if (stan) {
                db::KeepArea ks(stan, db::KeepArea::kOrderRecord);
                const std::string mat = fstr(poz, "material");
                const int m = static_cast<int>(fld(poz, "magazyn").as_num(0));
                bool found;
                if (memvar::log("sp_ceny")) {
                    stan->set_order(2);
                    found = stan->seek(
                        Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + mat +
                                        str(fld(poz, "cena").as_num(0), 13, 2) + str(m, 3, 0))));
                } else {
                    stan->set_order(4);
                    found = stan->seek(Value(
                        text::_pl(suite::przeds() + suite::zaklad() + "11" + mat + str(m, 3, 0))));
                }
                if (found) grupa = fstr(stan, "grupa");
            }
            auto add = [&](double& sum) { sum = e_round(sum, 2) + wbv - old_wbvat; };
            if (grupa == "t")
                add(wt);
            else if (grupa == "w")
                add(ww);
            else if (grupa == "m")
                add(wm);
            else if (grupa == "u")
                add(wu);
            else if (grupa == "o")
                wos += e_round(wvat - old_wbvat - fld(poz, "old_kw_pod").as_num(0), 2);
            ilosc += fld(poz, "ilosc").as_num(0);
        }
    }
    set("wart_m", Value(wm));
    set("wart_t", Value(wt));
    set("wart_u", Value(wu));
    set("wart_w", Value(ww));
    set("wart_o_sp", Value(wos));
    set("_dok_ilosc", Value(ilosc));
    if (memvar::log("czy_pelu") && !blank(fstr(dok, "dokument")) &&
        memvar::text("sp_dokpelu").find(fstr(dok, "dokument")) != std::string::npos) {
        double k = 0, f = 0;
        packaging::t_waga_opak(odn, k, f);
        set("_waga_kart", Value(k));
        set("_waga_folii", Value(f));
    }
    if (fstr(nag, "o_p_vat") == "2" && mag == "4") set("czy_k_zak", Value("z"));
    return true;
}

}  // namespace

bool run_sections(const std::string& odczyt1, const std::string& odczyt2, bool czy_inw,
                  int old_stawki, bool grupy_otwarte);

bool druk_fakt(const Value& odnosnik, const Value& ktory_rodz, const Value& jaka_cena,
               const Value& egz, Value* byl_kom3, const Value& odn_przes, const Value& lczydpl,
               const Value& nseryjny, Value* plik_cfg) {
    memvar::PrivateScope scope;
    PrintState state;
    CurrentPrint current(&state);
    // 1. Defaults.
    scope.declare("_odnosnik", odnosnik.is_char() ? odnosnik : Value(std::string()));
    scope.declare("ktory_rodz", ktory_rodz.is_num() ? ktory_rodz : Value(1));
    scope.declare("jaka_cena", jaka_cena.is_char() ? jaka_cena : Value(std::string()));
    scope.declare("egz", egz);
    scope.declare("odn_przes", odn_przes);
    Value kom = byl_kom3 && byl_kom3->is_log() ? *byl_kom3 : Value(true);
    scope.declare("byl_kom3", kom);
    declare_privates(scope);
    bool jest_panstwo = memvar::type_of("os_panstwo") == 'C';
    if (!jest_panstwo) scope.declare("os_panstwo", Value("  "));
    scope.declare("jest_panstwo", Value(jest_panstwo));
    int ktory = static_cast<int>(memvar::num("ktory_rodz", 1));
    if (ktory == 1 && plik_cfg) *plik_cfg = Value(std::string());
    db::WorkArea* nag = db::areas().find("naglowek");
    Value dpl = fld(nag, "data_dpl");
    scope.declare("lCzyDpl",
                  Value(lczydpl.is_log() && lczydpl.log() && dpl.is_date() && !dpl.date().empty()));
    scope.declare("nSeryjny", Value(nseryjny.is_num() ? nseryjny.num() : 0.0));
    set("jaki_zn", Value(memvar::log("p_graf") ? std::string(1, '\xB1') : std::string("=")));
    auto finish_kom = [&]() {
        if (byl_kom3) *byl_kom3 = memvar::value("byl_kom3");
    };
    if (!nag) {
        print_stop("Brak skojarzonego formatu", "Dokument nie ma skojarzonego formatu dokumentu !");
        return false;
    }
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string odn = memvar::text("_odnosnik");
    // 2. Header.
    {
        db::AreaGuard g(nag->number());
        if (fstr(nag, "odnosnik") != odn) {
            // The whole reference: a shorter one must not take the first document it begins.
            nag->set_order(3);
            if (nag->seek(Value(przeds + zaklad + odn)) && fstr(nag, "odnosnik") != odn) {
                nag->go_bottom();
                nag->skip(1);
            }
            nag->set_order(1);
        }
    }
    set("_data_dok", fld(nag, "data_dok"));
    set("text_dowodu", fld(nag, "nr_dowodu"));
    set("_data_dost", fld(nag, "data_dost"));
    set("_nr_ksef", fld(nag, "nr_ksef"));
    // 3. Print form.
    const std::string rodzaj_fa = fstr(nag, "rodzaj_fa");
    if (ktory == 2 && alltrim(rodzaj_fa).size() < 2) {
        print_stop("Brak drugiego formatu", "");
        return false;
    }
    std::string code;
    if (memvar::log("czy_pelu") && ktory > 2) {
        code = packaging::t_rodzaj_fa(fstr(nag, "dokument"), ktory);
        ktory = 1;
        set("ktory_rodz", Value(1));
    } else if (ktory >= 1 && static_cast<size_t>(ktory) <= rodzaj_fa.size()) {
        code = rodzaj_fa.substr(static_cast<size_t>(ktory - 1), 1);
    }
    db::WorkArea* form = db::areas().find("poz_fakt");
    bool form_found = false;
    if (form && !blank(code)) {
        db::AreaGuard g(form->number());
        if (form->order_number() == 0) form->set_order(1);
        form_found = form->seek(Value(przeds + zaklad + code));
    }
    if (!form_found) {
        print_stop("Brak skojarzonego formatu", "Dokument nie ma skojarzonego formatu dokumentu !");
        return false;
    }
    set("_rodzaj_fa", Value(code));
    if (ktory == 1 && plik_cfg) *plik_cfg = fld(form, "plik_cfg");
    db::WorkArea* form1 = db::areas().find("poz_fa1");
    bool cont_found = false;
    if (form1) {
        db::AreaGuard g(form1->number());
        if (form1->order_number() == 0) form1->set_order(1);
        cont_found = form1->seek(Value(przeds + zaklad + fstr(form, "odnosnik")));
    }
    if (!cont_found) {
        print_stop("Brak formatu w bazie POZ_FA1", "Brak formatu dokumentu w bazie POZ_FA1.dbf!");
        return false;
    }
    // 4. Template.
    const std::string plik = alltrim(fstr(form, "plik"));
    const std::string tpl = suite::find_form_file(plik + ".txt");
    if (tpl.empty()) {
        print_stop("Brak pliku tekstowego: " + plik + ".txt",
                   "Brak pliku tekstowego \"" + plik + ".txt\" !");
        return false;
    }
    std::string odczyt1;
    if (!fs::readfile(tpl, odczyt1)) {
        print_stop("Bl`a`d odczytu pliku tekstowego", "");
        return false;
    }
    // 5. Document kind and the corrected document.
    db::WorkArea* dok = db::areas().find("dokument");
    bool kind_found = false;
    const std::string kind = fstr(nag, "dokument");
    if (dok) {
        db::AreaGuard g(dok->number());
        dok->set_order(1);
        kind_found = dok->seek(Value(przeds + zaklad + kind));
    }
    if (!kind_found) {
        print_stop("W bazie dokumento`w brak dokumentu " + kind,
                   "W bazie dokumento`w brak dokumentu " + kind + " !");
        return false;
    }
    const std::string mag = fstr(dok, "magazyn");
    if (mag == "4" || (mag == "3" && fstr(dok, "vat") == "1")) {
        std::string nr_obcego = fstr(nag, "nr_obcego");
        std::string ref = nr_obcego.size() > 9 ? nr_obcego.substr(9, 6) : std::string();
        std::string kdok, knr;
        Value kdata{Date{}};
        daj_koryg(ref, kdok, knr, kdata);
        set("koryg_dok", Value(kdok));
        set("koryg_nr", Value(knr));
        set("koryg_data", kdata);
        knt_koryg(ref);
    }
    // 6. Header values.
    set("_szablon", fld(dok, "szablon"));
    set("_bon_proc", fld(nag, "bon_proc"));
    set("_bonifik_n", fld(nag, "bonifik_n"));
    set("_forma_plat", fld(nag, "forma_plat"));
    set("_data_plat", fld(nag, "data_plat"));
    set("_nr_zamow", fld(nag, "nr_zamow"));
    set("_podz_plat", Value(fld(nag, "split_pay").as_log(false)));
    set("_waluta", fld(nag, "waluta"));
    const std::string waluta = fstr(nag, "waluta");
    set("jest_waluta",
        Value(!blank(waluta) && std::string("PLN|PLZ").find(alltrim(waluta)) == std::string::npos &&
              fstr(dok, "oper_kier") == "s" && !blank(fstr(nag, "id_kurs"))));
    set("_odwr_obc", Value(fld(nag, "odwr_obc").as_log(false)));
    set("DokKauc", Value(sales::dajdkauc()));
    if (documents::jestwaluta()) {
        Value id = fld(nag, "id_kurs");
        if (!suite::currency::dajkurs4id(id, waluta, fld(nag, "data_dok"))) {
            print_stop("Nieokres`lono waluty dla dokumentu !",
                       "Nieokres`lono waluty dla dokumentu !");
            return false;
        }
        set("_id_kurs", id);
        db::WorkArea* wal = db::areas().find("waluty");
        const int kurs = static_cast<int>(fld(nag, "kurs_walut").as_num(0));
        const char* col = kurs == 1   ? "kurs_wal_z"
                          : kurs == 2 ? "kurs_wal_s"
                          : kurs == 3 ? "kurs_sred"
                                      : nullptr;
        set("_wart_kursu", Value(col ? fld(wal, col).as_num(0) : 0.0, 12, 4));
        Value data_wal = fld(wal, "data_wal");
        set("_data_wal", data_wal.is_date() ? data_wal : fld(wal, "data"));
        set("_wartosc", fld(nag, "wal_wart"));
        set("_kw_podatku", fld(nag, "wal_vat"));
        set("_wwartosc", fld(nag, "wartosc"));
        set("_wkw_podatk", fld(nag, "kw_podatku"));
    } else {
        set("_wartosc", fld(nag, "wartosc"));
        set("_kw_podatku", fld(nag, "kw_podatku"));
    }
    set("_kurs_walut", fld(nag, "kurs_walut"));
    static const char* const roles[] = {
        "                           ",    "  1: Faktor                ",
        "  2: Odbiorca              ",    "  3: Podmiot pierwotny     ",
        "  4: Dodatkowy nabywca     ",    "  5: Wystawca faktury      ",
        "  6: Dokonuja`cy pl`atnos`ci  ", "  7: JST - wystawca        ",
        "  8: JST - odbiorca        ",    "  9: Czl`onek GV - wystawca ",
        " 10: Czl`onek GV - odbiorca ",   " 11: Pracownik             "};
    const int rola = static_cast<int>(fld(nag, "rola_plat").as_num(0));
    set("_rola_pdm3", Value(text::_p(roles[rola >= 0 && rola <= 11 ? rola : 0])));
    const double bank = fld(nag, "bank").as_num(0);
    set("_bank", Value(bank > 1 ? bank : 1.0));
    // 7. Settings file of the document formats: its fx_* variables become privates of the print.
    const std::string mem = db::przeds_path() + "/" + fmemorxpf("faktury.mem");
    if (std::filesystem::exists(mem)) {
        set("_file_error", Value(0));
        // Publics of the same names are the caller's: they come back after the restore.
        std::vector<std::pair<std::string, Value>> publics;
        memvar::for_each_public(
            "*", [&publics](const std::string& n, Value& v) { publics.emplace_back(n, v); });
        MemRestoreResult r = restore_memvars(mem, false);
        if (!r.ok()) {
            print_stop("Bl`a`d odczytu pliku: " + fmemorxpf("faktury.mem"), "");
            return false;
        }
        for (const std::string& name : r.restored) {
            Value v = memvar::value(name);
            memvar::release_publics(name);
            if (memvar::is_private(name))
                memvar::assign(name, v);
            else
                scope.declare(name, v);
            for (const auto& [n, before] : publics)
                if (n == name) memvar::declare_public(n) = before;
        }
    }
    // 8. Parties and branch; 9. totals.
    // The goods-group tables the print opens are closed, and the home VAT rates put back after
    // a country's rates, on every way out, an error that breaks the print off included.
    struct CleanUp {
        bool grupy_otwarte = false;
        int old_stawki = 0;
        ~CleanUp() {
            if (grupy_otwarte)
                for (const char* a : {"matgrupy", "grupy"})
                    if (db::WorkArea* w = db::areas().find(a)) db::areas().close(w->number());
            if (old_stawki > 0) suite::ini_stawki(old_stawki);
        }
    } clean_up;
    if (!parties_and_branch(nag, clean_up.grupy_otwarte)) {
        finish_kom();
        return false;
    }
    bool czy_inw = false;
    if (!totals(nag, dok, clean_up.old_stawki, czy_inw)) {
        finish_kom();
        return false;
    }
    // 10.-13. Sections, closing, additional file and clean-up.
    bool ok = run_sections(odczyt1, "", czy_inw, clean_up.old_stawki, clean_up.grupy_otwarte);
    finish_kom();
    return ok;
}

namespace {

const expr::Registrar reg_druk_fakt("DRUK_FAKT", [](expr::Args& a) {
    Value kom = a[4];
    Value cfg = a[8];
    bool r = druk_fakt(a[0], a[1], a[2], a[3], &kom, a[5], a[6], a[7], &cfg);
    if (a.by_ref(4)) a[4] = kom;
    if (a.by_ref(8)) a[8] = cfg;
    return Value(r);
});

}  // namespace

}  // namespace print
