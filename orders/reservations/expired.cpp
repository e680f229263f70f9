// The removal of expired reservations (REZPOTERM): the stock held by customer orders of a period
// whose realisation date has come is given back, record by record, with a run report.
//
// Each reservation record is changed under four holds taken in this order: the semaphore of the
// ZAMOW record, the semaphore of its goods card, the record lock of ZAMOW and the record lock of
// the card; both are written only while all four are held, and the holds are given back in
// reverse. A refused hold leaves the record as it was and the run goes on.
#include <cstdint>
#include <string>
#include <vector>

#include "documents/dates_period.h"
#include "orders/orders.h"
#include "orders/reservations/holds.h"
#include "orders/reservations/reservations.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace orders {

using rez::area;

namespace {

// Walks the order headers of a chosen period by document date and frees the stock held by those
// whose realisation date has come. rezpoterm asks for consent and the period, opens the report,
// collects the document kinds that count as orders, then goes from header to ZAMOW lines and calls
// release_record for each line. The flag stan carries a failed report write out of the nested
// loops and ends the run. Cursors, indexes and the ZAMOW set are restored by guards when the inner
// block ends, before the operator is offered the report.
constexpr int kHeaderByDate = 2;     // NAGLOWEK: przeds zaklad dtos(data_dok) dokument nr_dowodu
constexpr int kKindByDirection = 2;  // DOKUMENT: przeds zaklad oper_kier

// A Value that is not a date counts as an empty date, so callers can use date() once this returns
// false.
bool empty_date(const Value& v) {
    return !v.is_date() || v.date().empty();
}

// The period asked in a small window at the cursor's place; false after Esc.
bool ask_period(int row, int col, Value& data_od, Value& data_do) {
    return documents::period_window(row, col, data_od, data_do, [&] {
        // The end date is required while the start may stay empty. Equal dates pass, which gives a
        // period of one day.
        if (empty_date(data_do)) return false;
        if (!empty_date(data_od) && data_do.date() < data_od.date()) {
            tk::kom3(Value("Data \"od\" jest po`z`niejsza od daty \"do\" !"), 0, 0, 3);
            return false;
        }
        return true;
    });
}

// The report file, open for the time of the run.
class Report {
  public:
    explicit Report(std::string path) : path_(std::move(path)) {}
    // Closes the file on the early returns as well; after an explicit close the handle is -1 and
    // nothing more happens.
    ~Report() { close(); }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    bool create() {
        handle_ = fs::fcreate(path_);
        // A negative handle means the file could not be created.
        return handle_ >= 0;
    }
    bool line(const std::string& text) const { return zap_rap(handle_, text_of(text)); }
    void close() {
        if (handle_ >= 0) fs::fclose(handle_);
        // Marks the file as closed, so a second close, such as the one from the destructor, does
        // not use the old handle number.
        handle_ = -1;
    }
    const std::string& path() const { return path_; }

  private:
    static std::string text_of(const std::string& t) { return text::_p(t); }
    std::string path_;
    int handle_ = -1;
};

std::string date_text(const Value& v) {
    // Gives the blank form of a date when no date is there, so the report line keeps its shape.
    return v.is_date() ? dtoc(v.date()) : dtoc(Date{});
}

// One reservation record released (the result line of the report).
std::string release_record(db::WorkArea& z, db::WorkArea& m) {
    const double il_blok = db::field_num(z, "il_blok");
    // Lines with nothing reserved leave before any hold is asked for. The test is written so that
    // zero and negative quantities both stop here.
    if (!(il_blok > 0)) return "      Brak rezerwacji";
    // The holds belong to this one call and end with it, so the run never keeps one line's holds
    // while it works on the next.
    rez::Holds holds;
    if (!holds.semaphore(z)) return "      Brak blokady semaforowej bazy ZAMOW";
    // The card has to be found before its semaphore can be asked for; a line without a card keeps
    // its reservation.
    if (!rez::seek_card_of(m, z)) return "      Towar nie wyste`puje w magazynie";
    if (!holds.semaphore(m)) return "      Brak blokady semaforowej bazy STAN_MAG";
    if (!holds.take(z, false)) return "      Brak blokady rekordu w bazie ZAMOW";
    if (!holds.take(m, false)) return "      Brak blokady rekordu w bazie STAN_MAG";
    // Begun only when all the holds are there and before the first write; if it cannot begin,
    // neither table has been touched.
    rez::ChangeRecord record;
    if (!record.begin("",
                      {rez::card_entry(static_cast<int>(db::field_num(m, "magazyn")),
                                       db::field_text(m, "material"), db::field_num(m, "cena"))}))
        return "      Brak blokady rekordu w bazie ZAMOW";
    // Read after the card's record lock is taken, so the subtraction starts from a figure another
    // station cannot change meanwhile.
    const double rezerwacja = db::field_num(m, "rezerwacja");
    // The card never goes below zero. With 5 on the line and 8 on the card, 5 is released and 3
    // stays; with only 3 on the card, 3 is released and the card ends at 0.
    const double released = rezerwacja >= il_blok ? il_blok : rezerwacja;
    db::put_field(z, "il_blok", Value(0.0));
    // new_blok is cleared together with il_blok because a difference between the two is what
    // zap_rez_tow takes for an edit still to be written.
    db::put_field(z, "new_blok", Value(0.0));
    z.table().flush_record();
    rez::point();
    db::put_field(m, "rezerwacja",
                  Value(rezerwacja >= il_blok ? rezerwacja - il_blok : 0.0, 13, 5));
    m.table().flush_record();
    rez::point();
    return "      usunie`ta ilos`c` z rezerwacji: " + str(released, 13, 2);
}

}  // namespace

bool zap_rap(int handle, const std::string& line) {
    const std::string text = line + "\r\n";
    const long written = fs::fwrite(handle, text);
    // The count includes the two line-end characters; a short write, or a negative result, is a
    // failure.
    if (written < static_cast<long>(text.size())) {
        tk::kom3(Value("Wysta`pil`y problemy podczas zapisu do pliku raportuja`cego!"), 0, 0, 3);
        return false;
    }
    return true;
}

// Returns true also when the operator declines or leaves the period window; false means that the
// report could not be created or written.
bool rezpoterm() {
    // The cursor's place is read before the question is shown, as the period window is to open
    // there.
    const int row = term::row(), col = term::col();
    Value data_od(today()), data_do(today());
    Report report(fs::nazwa_procesu() + "r.del");
    if (!tk::decyzja(false, Value("Chcesz usuna`c` te rezerwacje?"), 0, 0,
                     Value::array({Value("Funkcja usuwa rezerwacje` dla towaro`w zarezerwowanych,"),
                                   Value("kto`rym mina`l` termin realizacji")})))
        return true;
    if (!ask_period(row, col, data_od, data_do)) return true;

    // Stays true while the report can be written; the loops below test it, so releasing stops when
    // its record cannot be kept.
    bool stan = true;
    tk::WindowGuard note(tk::kom4(Value(" usuwanie przeterminowanych rezerwacji...")));
    if (!report.create()) {
        tk::kom3(Value::array({Value("Wysta`pil` bl`a`d DOS-a nr: " + std::to_string(fs::ferror())),
                               Value("Raport z usuwania przeterminowanych rezerwacji"),
                               Value("nie mox`e byc` utworzony."),
                               Value("Dzial`anie funkcji zostanie przerwane!")}));
        return false;
    }
    // Today's date is taken once, so a run that passes midnight judges all orders by the same day.
    const Date dzis = today();
    for (const std::string& l :
         {std::string(), std::string("Raport z przebiegu usuwania przeterminowanych rezerwacji"),
          std::string(), "Data: " + dtoc(dzis),
          "Okres weryfikowanych zamo`wien` od: " + date_text(data_od) +
              " do: " + date_text(data_do),
          std::string()}) {
        if (!report.line(l)) {
            tk::kom3(Value("Bl`a`d w trakcie zapisu do pliku raportuja`cego!"), 0, 0, 3);
            return false;
        }
    }

    {
        // This block sets the lifetime of the restored areas: everything saved or opened in it is
        // put back before the closing question.
        db::SavedAreas saved_m;
        saved_m.save("STAN_MAG", stock::kOrderGoodsPriceWh);
        const bool opened = db::_open_set("ZAMOW", "S");
        // Declared before keep_z, so it is destroyed after it: the ZAMOW cursor is dealt with
        // while the table is still open.
        struct CloseZamow {
            bool on;
            ~CloseZamow() {
                if (on) db::_close_set("ZAMOW");
            }
        } close_zamow{opened};
        if (!opened) {
            stan = report.line("Nie otwarta baza ZAMOW");
        } else {
            db::WorkArea& z = area("zamow");
            db::KeepArea keep_z(&z);
            // This index is searched by plant and odnosnik, which brings the lines of one order
            // together.
            z.set_order(rez::kOrderLine);
            db::SavedAreas saved_d, saved_n;
            saved_d.save("DOKUMENT", kKindByDirection);
            saved_n.save("NAGLOWEK", kHeaderByDate);
            db::WorkArea& dok = area("dokument");
            db::WorkArea& nag = area("naglowek");
            db::WorkArea& m = area("stan_mag");
            m.set_order(stock::kOrderGoodsPriceWh);
            const std::string pz = suite::przeds() + suite::zaklad();
            const std::string zk = suite::zaklad();

            double total = 0;
            {
                db::AreaGuard g(nag.number());
                // The limits narrow the date index to the period just for counting keys, and 255
                // clears both before the real walk. The total is only the length of the progress
                // bar: 40 headers and 12 document kinds make 52 steps.
                db::db_set_scope(nag, 0, Value(pz + dtos(data_od.date())));
                db::db_set_scope(nag, 1, Value(pz + dtos(data_do.date())));
                total += static_cast<double>(db::cmx_key_count(nag));
                db::db_set_scope(nag, 255, Value());
            }
            total += static_cast<double>(rez::count_keys(dok, pz + "s"));
            tk::ProgressBar bar;
            double counter = 0;

            std::vector<std::string> kinds;
            // Direction "s" is part of the index key, so the kinds stand together and the first
            // one that differs ends the loop.
            for (dok.seek(Value(pz + "s")); !dok.eof() && db::field_text(dok, "oper_kier") == "s" &&
                                            db::field_text(dok, "zaklad") == zk &&
                                            db::field_text(dok, "przeds") == suite::przeds();
                 dok.skip()) {
                bar.step(++counter, total);
                // Among the sales documents only those with magazyn "7" are treated as orders.
                if (db::field_text(dok, "magazyn") == "7")
                    kinds.push_back(db::field_text(dok, "dokument"));
            }
            // With no order kinds no header could match, so the walk is skipped and the reason
            // goes both to the screen and to the report.
            if (kinds.empty()) {
                tk::kom3(Value("Nie zdefiniowano dokumento`w zamo`wien` w systemie!"), 0, 0, 3);
                stan = report.line("Nie zdefiniowano dokumento`w zamo`wien` w systemie!");
            } else {
                // A variable that is missing or not logical counts as off; it is looked up before
                // get is called. It only decides whether the price is printed with the goods.
                const bool sp_ceny = memvar::find("sp_ceny") && memvar::get("sp_ceny").is_log() &&
                                     memvar::get("sp_ceny").log();
                // The seek is a soft one: if the period starts on the 1st and the first header is
                // from the 3rd, the walk begins at the 3rd instead of at the end of the table.
                nag.seek(Value(pz + dtos(data_od.date())), true);
                while (stan && !nag.eof()) {
                    const Value d = db::field_value(nag, "data_dok");
                    // Headers come in date order within company and plant, so the first one
                    // outside these limits ends the walk.
                    if (empty_date(d) || d.date() < data_od.date() || d.date() > data_do.date() ||
                        db::field_text(nag, "zaklad") != zk ||
                        db::field_text(nag, "przeds") != suite::przeds())
                        break;
                    bar.step(++counter, total);
                    const std::string kind = db::field_text(nag, "dokument");
                    const Value termin = db::field_value(nag, "data_plat");
                    bool is_order = false;
                    for (const std::string& k : kinds) is_order = is_order || k == kind;
                    const std::string odn = db::field_text(nag, "odnosnik");
                    // An order is due when its date is today or earlier, and also when it has
                    // none: on the 10th, a date of the 10th is released and one of the 11th is
                    // kept. The seek comes last, so ZAMOW is searched only for due orders.
                    if (is_order && (empty_date(termin) || termin.date() <= dzis) &&
                        z.seek(Value(zk + odn))) {
                        stan = report.line(
                            "Zamo`wienie " + kind + " nr: " + db::field_text(nag, "nr_dowodu") +
                            " data: " + date_text(d) + " termin realizacji: " + date_text(termin));
                        // Goes through the lines of this order only; the seek above left the
                        // cursor on the first of them.
                        for (; stan && !z.eof() && db::field_text(z, "odnosnik") == odn &&
                               db::field_text(z, "zaklad") == zk;
                             z.skip()) {
                            std::string goods = "   Towar: " + db::field_text(z, "material") +
                                                ", mag: " + str(db::field_num(z, "magazyn"), 3, 0);
                            if (sp_ceny) goods += " cena " + str(db::field_num(z, "cena"), 13, 2);
                            stan = report.line(goods);
                            // The goods line must be in the report before the reservation is
                            // touched, so a failed write stops the run ahead of the release.
                            if (stan) stan = report.line(release_record(z, m));
                        }
                        stan = report.line(std::string());
                    }
                    // The keyboard is checked at every tenth step, between orders, so no order is
                    // left half done. The counter already includes the document kinds: after 3
                    // kinds the first check falls on the 7th header. An interruption is noted in
                    // the report and still counts as a normal end, so the report is offered.
                    if (static_cast<long long>(counter) % 10 == 0 && tk::przerwanie()) {
                        if (!report.line(std::string()) ||
                            !report.line("Operacja przerwana przez operatora"))
                            stan = false;
                        break;
                    }
                    nag.skip();
                }
            }
        }
    }
    // Taken off the screen before the question below appears.
    note.close();
    if (!stan) return false;
    // The file has to be closed before the viewer opens it by its path and before it is erased.
    report.close();
    if (tk::decyzja(true, Value("Chcesz obejrzec` raport z przebiegu dzial`ania funkcji?")))
        tk::mk_viewer(report.path());
    // The report is kept just for this viewing and goes away even when the operator declines to
    // see it.
    fs::ferase(report.path());
    return true;
}

namespace {
// Makes the run callable by name from expressions; arguments are ignored.
const expr::Registrar reg_rezpoterm("REZPOTERM", [](expr::Args&) { return Value(rezpoterm()); });
}  // namespace

}  // namespace orders
