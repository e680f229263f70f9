// Which key case takes a key, by the routine it reaches: each row gives the document's state,
// the key and what shows that the routine the case calls was reached (its window, or the name a
// routine of a neighbouring part that is not available yet reports), or nothing when no case may
// take the key in that state.
#include <functional>
#include <string>
#include <vector>

#include "documents/doc_kinds.h"
#include "packaging/packaging.h"
#include "platform/core/events.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "sales/sales.h"
#include "tests/sales/items/items_fixture.h"

using namespace platform;
using namespace platform::term;

namespace {

using items_testing::ItemsTest;
using items_testing::ScreenShot;

class ItemsKeyCases : public ItemsTest {
  public:
    // The branch's work copy of the document kinds (baza_dok), with one sale invoice kind, as
    // the driver makes it before the editor runs.
    void kinds_copy() {
        if (!db::areas().find("baza_dok")) {
            db::WorkArea& d = area("dokument");
            db::AreaGuard g(d.number());
            ASSERT_TRUE(d.append_blank());
            for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Value>>{
                     {"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Fa ")},
                     {"nazwa_dok", Value("Faktura do skopiowania")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"vat", Value("0")}})
                db::put_field(d, name, value);
            d.table().flush_record();
            db::_db_unlock(0);
            ASSERT_TRUE(documents::przep_dok());
        }
        db::areas().select_area(area("tymczas").number());
    }
    // A stored line of the document of reference odnosnik, which the correction corrects.
    void corrected_line(const char* odnosnik, const char* material) {
        set("_odnosnik", Value(odnosnik));
        db::WorkArea& p = area("pozycje");
        {
            db::AreaGuard g(p.number());
            ASSERT_TRUE(p.append_blank());
            for (const auto& [name, value] :
                 std::initializer_list<std::pair<const char*, Value>>{{"przeds", Value("0001")},
                                                                      {"zaklad", Value("1")},
                                                                      {"odnosnik", Value(odnosnik)},
                                                                      {"nr_poz", Value("    1")},
                                                                      {"material", Value(material)},
                                                                      {"magazyn", Value(1, 3, 0)},
                                                                      {"ilosc", Value(2.0, 13, 5)}})
                db::put_field(p, name, value);
            p.table().flush_record();
            db::_db_unlock(0);
        }
        db::areas().select_area(area("tymczas").number());
    }
};

// What the event log was told during a case.
std::string& events() {
    static std::string text;
    return text;
}
// A routine's name (capitals, digits and underscores) rather than a text of a window.
bool routine_name(const char* s) {
    for (const char* p = s; *p; ++p)
        if (!((*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '_')) return false;
    return true;
}

TEST_F(ItemsKeyCases, EachKeyReachesTheRoutineOfTheFirstCaseThatApplies) {
    struct Case {
        const char* name;
        std::function<void(ItemsKeyCases&)> state;
        int column;  // where the cursor stands
        int key;
        const char* reached;           // nullptr: no case took the key
        const char* answer = nullptr;  // typed after the key (a question's answer)
        // What the routine left, looked at right after it (before the editor is left); a
        // routine that leaves no window waiting shows itself only so.
        std::function<void(ItemsKeyCases&)> left = nullptr;
        // The keys that close what the routine showed (an Esc when it showed something), and
        // whether the editor is still open after them (then it is left abandoning the document).
        std::vector<int> closing = {K_ESC};
        bool editor_stays = true;
    } cases[] = {
        {"pending related documents take any key before F2's other cases",
         [](ItemsKeyCases& t) {
             t.set("_faktura", Value(3));
             t.set("trzeba_wtorny", Value(true));
             t.set("os_panstwo", Value("DE"));
         },
         1, K_F2, "Kontrahent i dokument"},
        {"a correction's return documents, on the first pass without a key",
         [](ItemsKeyCases& t) {
             t.set("trzeba_wtorny", Value(true));
             t.set("_faktura", Value(11));
         },
         2, 0, "Brak dokumentów pierwotnych i wtórnych"},
        {"tax waiver in the VAT amount column (a line whose rate may be waived)",
         [](ItemsKeyCases& t) { db::put_field(t.area("tymczas"), "vat_symbol", Value("2")); }, 12,
         K_F2, "Bez zaniechania"},
        {"no tax waiver outside it", nullptr, 11, K_F2, nullptr},
        {"no F2 case on a value correction with an OSS country",
         [](ItemsKeyCases& t) {
             t.set("_faktura", Value(13));
             t.set("os_panstwo", Value("DE"));
         },
         12, K_F2, nullptr},
        {"F7 recomputes the header discount", nullptr, 1, K_F7,
         "Przeliczenie bonifikaty zgodnie z podpowiedzi"},
        // The amount the lines now carry (10 % of 2 x 10.00) goes beside "kwota:" on the
        // header's discount line, leaving the percent and the word before it whole.
        {"F7 rewrites the header amount on the discount line",
         [](ItemsKeyCases& t) {
             t.set("_czy_jest", Value(true));
             t.set("_bon_proc", Value(10.0, 6, 2));
             sales::show_bonifik(false);
         },
         1, K_F7, nullptr, "W",
         [](ItemsKeyCases&) {
             const std::string row = text_at(6, 0, 80);
             EXPECT_EQ(row.substr(2, 28), "% bonifikaty:  10.00 kwota: ") << row;
             EXPECT_EQ(text_at(6, 30, 13), "         2.00") << row;
         }},
        {"F7 of a value correction recomputes it",
         [](ItemsKeyCases& t) { t.set("_faktura", Value(12)); }, 1, K_F7,
         "Czy przeliczyć fakturę wg nowych cen ?"},
        {"F7 does nothing on a non-invoiced sale",
         [](ItemsKeyCases& t) { t.set("_faktura", Value(2)); }, 1, K_F7, nullptr},
        {"F8 in the price column", nullptr, 6, K_F8, "Ceny sprzedaży"},
        {"F8 elsewhere", nullptr, 5, K_F8, nullptr},
        {"F9 onto a document with a line", nullptr, 1, K_F9, "Wprowadzono już pozycje !"},
        {"F9 onto a blank document chooses the kind of the documents to copy",
         [](ItemsKeyCases& t) {
             db::put_field(t.area("tymczas"), "material", Value(""));
             t.kinds_copy();
         },
         1, K_F9, "Faktura do skopiowania"},
        {"F9 only on a new invoice", [](ItemsKeyCases& t) { t.set("_faktura", Value(3)); }, 1, K_F9,
         nullptr},
        {"Alt+F9 chooses an offer to copy", nullptr, 1, K_ALT_F9,
         "Brak dokumentów sprzedaży o statusie \"oferta\" !"},
        {"Alt+F9 not after a delivery copy", [](ItemsKeyCases& t) { t.set("_typ", Value("nic")); },
         1, K_ALT_F9, nullptr},
        {"Alt+F7 chooses an order to copy onto an offer",
         [](ItemsKeyCases& t) { t.set("czy_oferta", Value(true)); }, 1, K_ALT_F7,
         "Brak dokumentów sprzedaży o statusie \"zamówienie\" !"},
        {"Alt+F7 not onto a document that moves no stock", nullptr, 1, K_ALT_F7, nullptr},
        {"Alt+F7 on a receipt only when allowed",
         [](ItemsKeyCases& t) {
             t.set("_faktura", Value(2));
             t.set("czy_parag", Value(true));
         },
         1, K_ALT_F7, nullptr},
        {"Ctrl+F8 shows the VAT structure", nullptr, 1, K_CTRL_F8, "Struktura stawkowa"},
        {"Ctrl+F8 not for a non-payer", [](ItemsKeyCases& t) { t.set("p_vat", Value(false)); }, 1,
         K_CTRL_F8, nullptr},
        {"Ctrl+F5 with packaging",
         [](ItemsKeyCases& t) { t.set("czy_opak", Value(packaging::zrob_tymopak())); },
         1,
         K_CTRL_F5,
         "Czy dodać nowe opakowanie ?",
         nullptr,
         nullptr,
         {'N'}},
        {"Ctrl+F4 sums repeated lines", [](ItemsKeyCases& t) { t.line("A", 3, 10); }, 1, K_CTRL_F4,
         nullptr, nullptr,
         [](ItemsKeyCases& t) {
             db::WorkArea& w = t.area("tymczas");
             const uint32_t at = w.recno();
             EXPECT_EQ(t.materials().size(), 1u);
             double ilosc = 0;
             for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
                 w.go_to(r);
                 if (!w.table().deleted()) ilosc += db::field_num(w, "ilosc");
             }
             EXPECT_EQ(ilosc, 5);
             w.go_to(at);
         }},
        {"Ctrl+F4 refused after ordering an edited document",
         [](ItemsKeyCases& t) {
             t.set("_faktura", Value(3));
             t.set("czy_edycja", Value(true));
             t.set("bylo_porz", Value(true));
         },
         1, K_CTRL_F4, "Przeprowadzono alfabetyczne porządkowanie pozycji !"},
        {"Ctrl+P orders the lines after the question", nullptr, 1, K_CTRL_P, nullptr, "T",
         [](ItemsKeyCases& t) { EXPECT_EQ(t.materials().size(), 1u); }},
        {"Ctrl+P answered no", nullptr, 1, K_CTRL_P, nullptr, "N"},
        {"Ctrl+P on a quantity correction picks a line of the corrected document",
         [](ItemsKeyCases& t) {
             t.set("_faktura", Value(11));
             t.corrected_line("KOR001", "A");
         },
         1, K_CTRL_P, "Wybór towaru"},
        {"Ctrl+P on a quantity correction of a document without lines picks nothing",
         [](ItemsKeyCases& t) {
             t.set("_faktura", Value(11));
             t.set("_odnosnik", Value("KOR002"));
         },
         1, K_CTRL_P, nullptr, nullptr,
         [](ItemsKeyCases&) {
             EXPECT_EQ(screen_text().find("Brak towaru"), std::string::npos) << screen_text();
         }},
        {"Ctrl+T the JPK marks", [](ItemsKeyCases& t) { t.set("p_query", Value(2)); }, 1, K_CTRL_T,
         "Parametry dodatkowe dokumentu dla JPK"},
        {"Ctrl+T not on an order", [](ItemsKeyCases& t) { t.set("czy_zamowienie", Value(true)); },
         1, K_CTRL_T, nullptr},
        {"Alt+T margins", [](ItemsKeyCases& t) { t.goods("A"); }, 1, K_ALT_T,
         "Marża dla pozycji dokumentu"},
        {"Ctrl+F2 authorised person",
         [](ItemsKeyCases& t) { t.set("_osoba", Value(std::string(40, ' '))); }, 1, K_CTRL_F2,
         "Osoba uprawniona do odbioru"},
        // The header given up (Esc, then yes to the question) gives the document up as well.
        {"F6 the header editor",
         nullptr,
         1,
         K_F6,
         "Kontrahent:",
         nullptr,
         nullptr,
         {K_ESC, K_ENTER},
         false},
        {"F6 of a correction by value",
         [](ItemsKeyCases& t) { t.set("_faktura", Value(12)); },
         1,
         K_F6,
         "Na podst. dok.",
         nullptr,
         nullptr,
         {K_ESC, K_ENTER},
         false},
        {"F6 not while a non-invoice document is edited",
         [](ItemsKeyCases& t) {
             t.set("czy_fakt", Value(false));
             t.set("czy_edycja", Value(true));
         },
         1, K_F6, nullptr},
        {"Backspace archived customer data",
         [](ItemsKeyCases& t) { t.set("_kontrahent", Value("     1")); }, 1, K_BS,
         "Brak danych archiwalnych kontrahenta !"},
        {"Alt+H archived enterprise data", nullptr, 1, K_ALT_H,
         "Brak danych archiwalnych zakładu !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_invoice();
        set("no_stany", Value(true));
        area("tymczas").table().zap();
        line("A", 2, 10);
        if (c.state) c.state(*this);
        area("tymczas").table().flush_record();
        // The first pass of a new document starts in the goods column.
        const int start = (var("_faktura").num() == 1 || var("_faktura").num() == 2 ||
                           var("_faktura").num() == 11)
                              ? 2
                              : 1;
        for (int i = start; i < c.column; ++i) keys().key(K_RIGHT);
        for (int i = start; i > c.column; --i) keys().key(K_LEFT);
        ScreenShot shot;
        events().clear();
        platform::set_event_sink([](int, const std::string& text) { events() += text + "\n"; });
        struct Sink {
            ~Sink() { platform::set_event_sink(nullptr); }
        } sink;
        if (c.key) keys().key(c.key);
        if (c.answer) keys().type(c.answer);
        keys().action(shot.take());
        if (c.left) keys().action([&] { c.left(*this); });
        if (c.reached)
            for (int k : c.closing) keys().key(k);
        if (c.editor_stays) leave_abandoning();
        try {
            edit();
        } catch (const ScriptEnded&) {
            continue;  // reported by edit(); the next rows start afresh
        }
        if (c.reached && routine_name(c.reached)) {
            // A routine not built yet: the operator reads so in Polish, the event log names it.
            EXPECT_NE(shot.text.find("nie jest jeszcze dostępna"), std::string::npos) << shot.text;
            EXPECT_EQ(shot.text.find(c.reached), std::string::npos) << shot.text;
            EXPECT_NE(events().find(c.reached), std::string::npos) << events();
        } else if (c.reached) {
            EXPECT_NE(shot.text.find(c.reached), std::string::npos) << shot.text;
        } else {
            EXPECT_EQ(shot.text.find("not built yet"), std::string::npos) << shot.text;
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
}

}  // namespace
