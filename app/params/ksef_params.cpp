// The e-invoice communication parameters: four program parameters of the e-invoice content and
// the six transaction-condition settings (ksf_*), each naming an additional document header
// field, kept in a memory file of their own.
#include "app/params/get_params.h"
#include "app/params/screen_page.h"
#include "app/params/screens2.h"
#include "app/services.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/settings.h"
#include "platform/term/colour.h"

using namespace platform;

namespace app::params {
namespace {

const char* const ksf_names[] = {"ksf_dumowy", "ksf_nrumowy", "ksf_dzam",
                                 "ksf_nrzam",  "ksf_nrpart",  "ksf_warum"};

// " Brak" and one 36-character line per additional header field of the enterprise's
// document-format settings: its number in four columns, ": " and its name in thirty.
Value header_field_list() {
    Value list = Value::array({Value(padr(" Brak", 36))});
    std::string file = svc::przeds_path() + "faktury" + memorxpf();
    if (!fs::file(file)) return list;
    std::map<std::string, Value> fx = read_memory_file(fs::map_path(file));
    auto var = [&fx](const std::string& name) {
        auto it = fx.find(memvar::canonical(name));
        return it == fx.end() ? Value() : it->second;
    };
    int fx_ilosc = static_cast<int>(e_int(var("fx_ilosc").as_num()));
    for (int k = 1; k <= fx_ilosc; ++k) {
        std::string zn = std::to_string(k);
        Value hash = var("fx_hash" + zn);
        std::string number = hash.is_num() ? str(hash.num(), 4) : padl(hash.as_str(), 4);
        list.arr().push_back(Value(number + ": " + padr(var("fx_n" + zn).as_str(), 30)));
    }
    return list;
}

int list_position(const Value& list, const std::string& value) {
    if (value.substr(0, 4) == "brak") return 1;
    for (size_t i = 1; i <= list.arr().size(); ++i)
        if (alltrim(list.at(i).as_str().substr(0, 4)) == alltrim(value)) return static_cast<int>(i);
    return 1;
}

}  // namespace

std::string ksf_file() {
    return svc::settings_file("\\KSF") + ".xpf";
}

bool ksfpar_ini() {
    for (const char* name : ksf_names) memvar::declare_public(name) = Value("");
    std::string file = ksf_file();
    if (fs::file(file)) {
        std::map<std::string, Value> stored = read_memory_file(fs::map_path(file));
        for (const char* name : ksf_names) {
            auto it = stored.find(memvar::canonical(name));
            if (it != stored.end()) memvar::declare_public(name) = it->second;
        }
    }
    for (const char* name : ksf_names) {
        Value& v = memvar::declare_public(name);
        if (!v.is_char()) v = Value("");
    }
    return true;
}

bool ksfpar_release() {
    for (const char* name : ksf_names) memvar::release_publics(name);
    return true;
}

bool par_ksef() {
    Value kolor = term::k_set_zestaw(Value(38));
    Value naz(memvar::get("sp_ks_naz").as_num() + 1);
    Value ind = memvar::get("sp_ks_ind");
    Value dkontk2 = memvar::get("sp_ks_dkontk2");
    Value opak = option_in_range(Value(memvar::get("sp_ks_opak").as_num() + 1), 4);
    Value fields = header_field_list();
    ksfpar_ini();
    Value pos[6];
    for (int i = 0; i < 6; ++i)
        pos[i] = Value(list_position(fields, memvar::get(ksf_names[i]).as_str()));

    Page page;
    page.title = " Parametry komunikacji z KSeF";
    page.top = 2;
    page.left = 2;
    page.bottom = 15;
    page.right = 78;
    page.label_col = 4;
    page.texts = {{8, 7, "Warunki transakcji:"}};
    page.fields = {
        choice("Przesyl`ana nazwa towaru:", &naz,
               screen_texts(
                   {" Nazwa               ", " Pel`na nazwa         ", " Nazwa + pel`na nazwa "})),
        yes_no("Tworzenie we`zl`a <Indeks> dla skro`tu towaru:", &ind),
        yes_no("Tworzenie we`zl`a <DaneKontaktowe> dla kontrahento`w:", &dkontk2),
        choice("Zapis opakowan` w we`z`le <Rozliczenie>:", &opak,
               screen_texts({" Opakowania + kaucyjne ", " Opakowania            ",
                             " Kaucyjne              ", " Nie tworzyc`           "})),
        choice("Data umowy:", &pos[0], fields),
        choice("Numer umowy:", &pos[1], fields),
        choice("Data zamo`wienia:", &pos[2], fields),
        choice("Nr zamo`wienia:", &pos[3], fields),
        choice("Nr partii:", &pos[4], fields),
        choice("Warunki dostawy:", &pos[5], fields),
    };
    for (int n = 2; n <= 10; ++n) page.fields[n - 1].value_gap = 1;
    for (int n = 5; n <= 10; ++n) page.fields[n - 1].line = 4 + n;  // under the heading
    bool saved = run_page(page);
    if (saved) {
        memvar::assign("sp_ks_naz", Value(naz.as_num() - 1));
        memvar::assign("sp_ks_dkontk2", dkontk2);
        memvar::assign("sp_ks_ind", ind);
        memvar::assign("sp_ks_opak", Value(opak.as_num() - 1));
        const int n = static_cast<int>(fields.arr().size());
        for (int i = 0; i < 6; ++i) {
            int p = static_cast<int>(pos[i].as_num());
            memvar::assign(ksf_names[i],
                           Value(p > 1 && p <= n ? fields.at(p).as_str().substr(0, 4) : "brak"));
        }
        save_params();
        save_settings(ksf_file(), "ksf_*");
    }
    ksfpar_release();
    term::k_set_zestaw(kolor);
    return true;
}

static const expr::Registrar reg_par_ksef("PAR_KSEF",
                                          [](expr::Args&) { return Value(par_ksef()); });
static const expr::Registrar reg_ksfpar_ini("KSFPAR_INI",
                                            [](expr::Args&) { return Value(ksfpar_ini()); });
static const expr::Registrar reg_ksfpar_release("KSFPAR_RELEASE", [](expr::Args&) {
    return Value(ksfpar_release());
});

}  // namespace app::params
