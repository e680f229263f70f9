// The fiscal-name settings and conversions (fiscal_names.h).
//
// Every table this file opens it closes again, and the orders, records and selected work area
// of the device tables come back as they were.
#include "fiscal/fiscal_names.h"

#include <optional>

#include "fiscal/config/config.h"
#include "fiscal/devices.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace fiscal {
namespace {

// The kind code sought in FISK_URZ for a mode, and the kind whose limits cut names.
struct ModeKinds {
    int mode;
    const char* sought;
    const char* cut;
};
constexpr ModeKinds kModes[] = {
    {2, "  1", "  1  1"},     {12, "  1", "  1  1"},    {13, "  1", "  1  1"},
    {3, "  2  7", "  2  7"},  {14, "  2  7", "  2  7"}, {4, "  2  8", "  2  8"},
    {5, "  2  8", "  2  8"},  {6, "  2  4", "  2  4"},  {15, "  2  4", "  2  4"},
    {7, "  2  1", "  2  1"},  {8, "  2  2", "  2  2"},  {9, "  2  3", "  2  3"},
    {10, "  2  5", "  2  5"}, {11, "  2  6", "  2  6"},
};

const ModeKinds* kinds_of(int mode) {
    for (const ModeKinds& m : kModes)
        if (m.mode == mode) return &m;
    return nullptr;
}

// Opens a device table shared for the time of a scope when it is not open; its order, record
// and the selected area come back at the end.
class DeviceTable {
  public:
    explicit DeviceTable(const char* name) : name_(name) {
        selected_ = db::areas().current_area();
        opened_ = !db::_test_open(name);
        if (opened_ && !db::_open_set(name, "S")) {
            ok_ = false;
            opened_ = false;
            return;
        }
        w_ = db::areas().find(name);
        if (w_) keep_.emplace(w_, db::KeepArea::kOrderRecord);
    }
    ~DeviceTable() {
        keep_.reset();
        if (opened_) db::_close_only(name_);
        db::areas().select_area(selected_);
    }
    DeviceTable(const DeviceTable&) = delete;
    DeviceTable& operator=(const DeviceTable&) = delete;
    bool ok() const { return ok_ && w_; }
    db::WorkArea& area() { return *w_; }

  private:
    const char* name_;
    bool opened_ = false;
    bool ok_ = true;
    int selected_ = 0;
    db::WorkArea* w_ = nullptr;
    std::optional<db::KeepArea> keep_;
};

constexpr std::string_view kPosnetKind = "  2  7";

// The Posnet registers of the branch take only the ECR/Bingo characters in their names (their
// common setting ret is 1).
bool posnet_ecr_only() {
    DeviceTable urz("FISK_URZ");
    if (!urz.ok()) return false;
    db::WorkArea& u = urz.area();
    u.set_order(2);
    return u.seek(Value(suite::branch_key() + std::string(kPosnetKind))) &&
           db::field_num(u, "ret") == 1;
}

// The kind record of a kind code in FISK_SLO (a sequential search: the table has no index).
bool find_kind(db::WorkArea& slo, std::string_view kodslo) {
    for (slo.go_top(); !slo.eof(); slo.skip(1))
        if (db::field_text(slo, "kodslo").substr(0, kodslo.size()) == kodslo) return true;
    return false;
}

// The letters of the tables' form turned into the devices' form (Polish letters to their base
// letters); the round trip back keeps the text as it is.
std::string to_device_form(std::string_view s) {
    return text::_rt(s, text::data_codepage(), text::kNoPolish);
}

}  // namespace

bool parm2konw(int& cut_csf, int& maxnazwa, int& maxnazopak) {
    cut_csf = static_cast<int>(memvar::num("sp_naz_fis", 1));
    if (cut_csf == 1 || !kinds_of(cut_csf)) {
        cut_csf = 1;
        maxnazwa = maxnazopak = 36;
        return true;
    }
    maxnazopak = 0;
    bool ok = true;
    {
        DeviceTable urz("FISK_URZ");
        DeviceTable slo("FISK_SLO");
        if (!urz.ok() || !slo.ok()) return false;
        db::WorkArea& u = urz.area();
        u.set_order(2);
        const std::string prefix = suite::branch_key() + kinds_of(cut_csf)->sought;
        const std::string bad = "Niepoprawny parametr dotycza`cy tworzenia nazw fiskalnych !";
        if (!u.seek(Value(prefix))) {
            tk::kom3(Value(bad), 0, 0, 3);
            cut_csf = 1;
            ok = false;
        } else if (cut_csf == 3 && db::field_num(u, "ret") != 1) {
            // A Posnet register taking every character: the names follow the fiscal printer.
            cut_csf = 2;
            if (!u.seek(Value(suite::branch_key() + "  1"))) {
                tk::kom3(Value(bad), 0, 0, 3);
                ok = false;
            }
        } else if (cut_csf == 14) {
            // The first Posnet register of the branch that the driver library drives.
            bool found = false;
            for (;
                 !u.eof() &&
                 db::field_text(u, "przeds") + db::field_text(u, "zaklad") == suite::branch_key() &&
                 db::field_text(u, "kodslo") == kPosnetKind;
                 u.skip(1))
                if (::devices::czy_posdll(db::field_text(u, "eprom"))) {
                    found = true;
                    break;
                }
            if (!found) {
                tk::kom3(Value::array(
                             {Value(bad), Value("Ne zdefiniowano kasy POSNET, obsl`ugiwanej przez "
                                                "bibliiteke` dll")}),
                         0, 0, 3);
                cut_csf = 1;
                ok = false;
            }
        }
        if (ok && !find_kind(slo.area(), db::field_text(u, "kodslo"))) {
            tk::kom3(Value("Bl`a`d w bazie fiskalnej !"), 0, 0, 3);
            ok = false;
        } else if (ok) {
            const double dev = db::field_num(u, "maxnazwa");
            maxnazwa = static_cast<int>(dev > 0 ? dev : db::field_num(slo.area(), "maxNazwa")) - 4;
            maxnazopak = static_cast<int>(db::field_num(u, "maxnazopak"));
        }
    }
    maxnazopak = maxnazopak != 0 ? maxnazopak - 4 : maxnazwa;
    return ok;
}

std::string cutchrcsf(std::string_view s_in, std::string* dwukropek) {
    if (dwukropek) *dwukropek = ":";
    const int mode = static_cast<int>(memvar::num("sp_naz_fis", 1));
    std::string s = text::_upper(s_in);
    if (mode != 6) s = strtran(s, " ", ".");
    const ModeKinds* k = kinds_of(mode);
    if (mode == 1 || !k) return s;
    std::string allowed;
    if (std::string_view(k->cut) == kPosnetKind && posnet_ecr_only()) allowed = ecr_bingo_chars();
    if (allowed.empty()) {
        DeviceTable slo("FISK_SLO");
        if (slo.ok() && find_kind(slo.area(), k->cut))
            allowed = rtrim(db::field_text(slo.area(), "znaki"));
    }
    if (allowed.empty()) return {};
    std::string dev = to_device_form(s);
    std::string out;
    for (char c : dev)
        if (allowed.find(c) != std::string::npos) out.push_back(c);
    return out;
}

std::string zrnazwefis(std::string_view name, double nplu, int maxnazwa, int cutcsf,
                       std::string& dwukropek) {
    if (cutcsf == 6) {
        const std::string cut = alltrim(cutchrcsf(name, &dwukropek));
        std::string out;
        for (size_t i = 0; i < cut.size() && static_cast<int>(out.size()) < maxnazwa; ++i) {
            if (cut[i] == ' ' && i > 0 && cut[i - 1] == ' ') continue;
            out.push_back(cut[i]);
        }
        return strtran(out, " ", ".");
    }
    std::string base = cutchrcsf(text::_upper(alltrim(left(name, maxnazwa))), &dwukropek);
    if (!base.empty() && cutcsf == 5) {
        const std::string p = left(alltrim(str(nplu, 20, 0)), 5);
        if (left(base, static_cast<int>(p.size())) != p) base = p + base;
        base = left(base, maxnazwa);
    }
    return base;
}

}  // namespace fiscal
