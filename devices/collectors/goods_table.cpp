// The collector's goods table KOLE_TOW in its working folder: made with its four tags for a new
// device, opened for work (an old structure rewritten, an index of another number of tags built
// again on the way), and re-indexed with a pack from the register. The device's semaphore on its
// KOLE_URZ record guards the preparation, taken once per call chain and given back on every exit.
#include <cmath>
#include <memory>
#include <string>

#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/order_hooks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {
namespace {

constexpr int kGoodsTags = 4;
const char* const kNotReindexed = "Baza KOLE_TOW.DBF nie zostal`a przeindeksowana !";

db::WorkArea* device_record() {
    return db::areas().find("kole_urz");
}

// The device's semaphore when asked for: on its KOLE_URZ record, the caller's area selected
// again at once. Empty (and true) when not asked for.
class DeviceSemaphore {
  public:
    explicit DeviceSemaphore(bool take) {
        if (!take) return;
        db::WorkArea* k = device_record();
        if (!k) {
            refused_ = true;
            return;
        }
        db::AreaGuard sel(k->number());
        hold_ = std::make_unique<db::SemaphoreHold>();
        refused_ = !*hold_;
    }
    explicit operator bool() const { return !refused_; }

  private:
    std::unique_ptr<db::SemaphoreHold> hold_;
    bool refused_ = false;
};

// The caller's area selected again however the routine leaves.
struct Reselect {
    int area = db::areas().current_area();
    ~Reselect() { db::areas().select_area(area); }
};

std::string table_folder_native() {
    return fs::map_path(kl_katalog());
}

bool current_structure(db::WorkArea& t) {
    for (const char* f : {"magazyn", "cena"}) {
        const int i = t.field_index(f);
        if (i < 0 || t.table().fields()[static_cast<size_t>(i)].type != 'N') return false;
    }
    return true;
}

int structural_tags(db::WorkArea& t) {
    return db::index_count(t);
}

}  // namespace

bool kl_ind_tow() {
    db::WorkArea* t = db::areas().find("kole_tow");
    const suite::TableSchema* schema = suite::find_schema("KOLE_TOW");
    if (!t || !schema) return false;
    Reselect back;
    bool failed = false;
    {
        tk::ProgressBar bar;
        const double records = t->table().record_count();
        const double whole = kGoodsTags * records;
        double done = 0;
        try {
            // Only the four tags: any other tag of the file goes first.
            for (size_t i = 0; i < t->table().bag_count(); ++i) {
                auto* bag = dynamic_cast<db::CdxBag*>(t->table().bag(i));
                if (!bag || !bag->structural()) continue;
                while (bag->order_count() > 0) bag->drop_order(bag->order(0)->name());
            }
            for (const suite::TagDef& tag : schema->tags) {
                db::IndexOnSpec tag_order;
                tag_order.tag = tag.name;
                tag_order.key_expr = tag.key;
                tag_order.for_expr = tag.for_cond;
                db::ord_create(*t, "", tag_order);
                done += records;
                bar.step(done, whole);
            }
        } catch (const std::exception&) {
            failed = true;
        }
    }
    tk::kom3(Value(failed ? "Bl`a`d przy tworzeniu indekso`w bazy kole_tow !"
                          : "Indeksy utworzone poprawnie!"),
             0, 0, 3);
    return !failed;
}

bool kl_open_tow(std::string_view mode, bool& bylo_ind) {
    bylo_ind = false;
    const std::string native = table_folder_native();
    // The look at the fields and tags only reads: it shuts out no other station reading the
    // list, and it opens a table whose header names an index that is gone.
    bool fields_current = false, complete = false;
    try {
        const std::string path = db::find_file_nocase(native, "KOLE_TOW.DBF");
        if (path.empty()) return false;
        db::OpenOptions read;
        read.read_only = true;
        db::areas().open(path, "KOLE_TOW", read);
        fields_current = current_structure(*db::areas().find("KOLE_TOW"));
        complete = structural_tags(*db::areas().find("KOLE_TOW")) == kGoodsTags;
        db::_close_local("KOLE_TOW");
    } catch (const std::exception&) {
        db::_close_local("KOLE_TOW");
        return false;
    }
    bool ok = true;
    if (!fields_current) {
        ok = zm_koltow();
        complete = false;
    } else {
        ok = db::_open_local(native, "KOLE_TOW.DBF", "KOLE_TOW", mode);
        if (!ok && !complete && db::find_file_nocase(native, "KOLE_TOW" +
                                                     std::string(db::kIndexExtension)).empty()) {
            // The index the table's header names is gone, so the table cannot be written as
            // it stands: it is rewritten whole and indexed anew.
            ok = zm_koltow();
        } else if (ok && structural_tags(*db::areas().find("KOLE_TOW")) != kGoodsTags) {
            complete = false;
            db::_close_local("KOLE_TOW");
        }
    }
    if (ok && !complete) {
        if (db::_open_local(native, "KOLE_TOW.DBF", "KOLE_TOW", "E")) {
            bylo_ind = kl_ind_tow();
            db::_close_local("KOLE_TOW");
        } else {
            tk::kom3(Value("Bl`a`d otwarcia bazy KOLE_TOW.dbf przed indeksowaniem !"), 0, 0, 3);
        }
        ok = db::_open_local(native, "KOLE_TOW.DBF", "KOLE_TOW", mode);
    }
    return ok;
}

bool kl_indeksy(bool wymus, bool blok_sem) {
    Reselect back;
    if (!wymus && memvar::num("p_query") > 1 &&
        !tk::decyzja(true, Value("Chcesz przeindeksowac` baze` towarowa` kolektora ?")))
        return false;
    DeviceSemaphore sem(blok_sem);
    if (!sem) return false;
    tk::WindowGuard note(tk::kom4(Value("Trwa indeksowanie bazy KOLE_TOW.DBF")));
    bool rebuilt = false;
    if (!kl_open_tow("E", rebuilt)) {
        tk::kom3(Value(kNotReindexed), 0, 0, 3);
        return true;
    }
    struct Close {
        ~Close() { db::_close_local("KOLE_TOW"); }
    } close;
    db::WorkArea& t = *db::areas().find("KOLE_TOW");
    try {
        t.table().pack();
        t.go_top();
    } catch (const std::exception&) {
        tk::kom3(Value(kNotReindexed), 0, 0, 3);
        return true;
    }
    if (!rebuilt && !kl_ind_tow()) tk::kom3(Value(kNotReindexed), 0, 0, 3);
    return true;
}

bool collectors::open_goods_table_alone(const std::string& native, const char* alias) {
    try {
        const std::string path = db::find_file_nocase(native, "KOLE_TOW.DBF");
        db::OpenOptions alone;
        alone.exclusive = true;
        alone.read_only = true;
        return !path.empty() && db::areas().open(path, alias, alone) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool kl_cr_tow(const std::string& folder, bool indeksowanie) {
    Reselect back;
    const std::string table = folder + "\\kole_tow.dbf";
    const std::string index = folder + "\\kole_tow" + std::string(db::kIndexExtension);
    const std::string native = fs::map_path(folder);
    const bool existed = fs::file(table);
    bool ok = true;
    if (!existed) {
        if (fs::file(index) && fs::ferase(index) != 0) {
            tk::kom3(Value("Bl`a`d przy usuwania starego pliku: \"" + index + "\" !"), 0, 0, 3);
            return false;
        }
        const suite::TableSchema* schema = suite::find_schema("KOLE_TOW");
        try {
            if (!schema) throw std::runtime_error("no schema");
            suite::create_table(native, *schema);
        } catch (const std::exception&) {
            ok = false;
        }
        ok = ok && fs::file(table);
        if (!ok) tk::kom3(Value("Bl`a`d przy zakl`adaniu bazy towaro`w kolektora kole_tow.dbf !"),
                          0, 0, 3);
    }
    auto not_opened = [] {
        tk::kom3(Value::array({Value("Nie otwarto bazy towaro`w kolektora KOLE_TOW.DBF"),
                               Value("sprawdz` czy ktos` jux` z niej nie korzysta !")}),
                 0, 0, 3);
    };
    if (existed) {
        // Made by another station meanwhile: looked at alone (read only, so also when its
        // header names an index that is gone); a table of the old structure is rewritten
        // before it is indexed, never indexed as it stands.
        const bool opened = collectors::open_goods_table_alone(native, "KOLE_TOW");
        const bool fields_current = opened && current_structure(*db::areas().find("KOLE_TOW"));
        db::_close_local("KOLE_TOW");
        if (!opened) {
            not_opened();
            ok = false;
        } else if (!fields_current) {
            ok = zm_koltow();
        }
    }
    if (ok && fs::file(table) && (indeksowanie || !fs::file(index))) {
        if (db::_open_local(native, "KOLE_TOW.DBF", "KOLE_TOW", "E")) {
            ok = kl_ind_tow();
            db::_close_local("KOLE_TOW");
        } else {
            not_opened();
            ok = false;
        }
    }
    if (!ok && !existed) {
        // What this call made goes again.
        fs::ferase(table);
        fs::ferase(index);
    }
    return ok;
}

bool kl_kat_rob(bool wymus, bool blok_sem) {
    db::WorkArea* k = device_record();
    const std::string folder = k ? kl_katalog() : std::string();
    if (folder.empty() || alltrim(db::field_text(*k, "kodurz")).empty()) {
        tk::kom3(Value("Brak urza`dzenia!"), 0, 0, 3);
        return false;
    }
    DeviceSemaphore sem(blok_sem);
    if (!sem) return false;
    if (!fs::isdir(folder) && !fs::makedir(folder)) {
        tk::kom3(Value("Nie utworzony katalog roboczy kolektora!"), 0, 0, 3);
        return false;
    }
    if (fs::file(folder + "\\KOLE_TOW.DBF")) return sa_indeksy(wymus, false);
    return kl_cr_tow(folder, true);
}

bool sa_indeksy(bool wymus, bool blok_sem) {
    const std::string index =
        kl_katalog() + "\\KOLE_TOW" + std::string(db::kIndexExtension);
    bool ok = fs::file(index);
    DeviceSemaphore sem(blok_sem);
    if (!sem) return false;
    if (!ok || wymus) ok = kl_indeksy(wymus, false);
    if (!ok)
        tk::kom3(Value::array({Value("Brak indekso`w dla bazy towaro`w kolektora !"),
                               Value("Wykonaj porza`dkowanie baz (klawisz F3)"),
                               Value("lub skontaktuj sie` z producentem oprogramowania.")}),
                 0, 0, 0);
    return ok;
}

}  // namespace devices
