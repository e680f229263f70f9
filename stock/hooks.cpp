// The hooks of stock/hooks.h, installed by the stocktaking, packaging, orders, sales, print
// and the exchange.
#include "stock/hooks.h"

namespace stock::above {

// These are the definitions behind the header's extern declarations; a signature changed in one
// place must change in the other or the build stops. Each string is the variable's name in
// capitals.
platform::Hook<void(int nCzyWorek, int nKol)> inwentar{"INWENTAR"};
platform::Hook<bool(bool czy_kontynu, bool czy_pomijac_z)> zap_d_inw{"ZAP_D_INW"};
platform::Hook<bool(double ilosc, std::string& cLine)> kl_fifo_in{"KL_FIFO_IN"};

platform::Hook<bool()> t_transaction{"T_TRANSACTION"};
platform::Hook<bool(const platform::Value& nr_trans)> t_commit{"T_COMMIT"};
// nr_tran is written by the routine, hence the plain reference, while t_commit only reads the
// number it is given.
platform::Hook<bool(platform::Value& nr_tran)> t_niezreal{"T_NIEZREAL"};
platform::Hook<void()> t_rollback{"T_ROLLBACK"};
platform::Hook<bool(const std::string& cOdn, const std::string& cMat, int nMag, double nCena,
                    const platform::Value& dData, double nIle, double cSp, bool lNetto,
                    bool lDokKauc)>
    write_trpoz{"WRITE_TRPOZ"};

platform::Hook<bool(int* error, std::string* detail)> kp_ini{"KP_INI"};
platform::Hook<void()> kp_release{"KP_RELEASE"};
platform::Hook<bool(std::string& text)> sel_kontr{"SEL_KONTR"};
// Has the shape of sales::tymczas_innych, which is true as soon as live_process_files lists one
// work table in the folder.
platform::Hook<bool()> tymczas_innych{"TYMCZAS_INNYCH"};
platform::Hook<bool(int x, int y, platform::Value& tekst_kontr, const platform::Value& czy_say,
                    const platform::Value& xs, const platform::Value& ys, platform::Value* end_30,
                    platform::Value* numer)>
    wyb_kontrah{"WYB_KONTRAH"};
platform::Hook<std::string(const std::string& cKatalog, const std::string& cDefPlik)> daj_n_plik{
    "DAJ_N_PLIK"};
platform::Hook<std::string()> dsprzwplob{"DSPRZWPLOB"};

}  // namespace stock::above
