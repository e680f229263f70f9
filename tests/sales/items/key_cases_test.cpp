// Which key case takes a key, by the routine it reaches: each row gives the document's state,
// the key and what shows that the routine the case calls was reached (its window, or the name a
// routine of a neighbouring part that is not available yet reports), or nothing when no case may
// take the key in that state.
#include <functional>

#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "tests/sales/items/items_fixture.h"

using namespace platform;
using namespace platform::term;

namespace {

using items_testing::ItemsTest;
using items_testing::ScreenShot;

class ItemsKeyCases : public ItemsTest {};

// Disabled while the rows whose routines were stand-ins are brought to the real routines'
// windows and keys: from Ctrl+F4 on the key scripts still follow the stand-ins (summing runs a
// progress bar, which drops a key typed ahead, so the keys meant for leaving go astray).
TEST_F(ItemsKeyCases, DISABLED_EachKeyReachesTheRoutineOfTheFirstCaseThatApplies) {
    struct Case {
        const char* name;
        std::function<void(ItemsKeyCases&)> state;
        int column;  // where the cursor stands
        int key;
        const char* reached;           // nullptr: no case took the key
        const char* answer = nullptr;  // typed after the key (a question's answer)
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
        {"F7 of a value correction recomputes it",
         [](ItemsKeyCases& t) { t.set("_faktura", Value(12)); }, 1, K_F7,
         "Czy przeliczyć fakturę wg nowych cen ?"},
        {"F7 does nothing on a non-invoiced sale",
         [](ItemsKeyCases& t) { t.set("_faktura", Value(2)); }, 1, K_F7, nullptr},
        {"F8 in the price column", nullptr, 6, K_F8, "Ceny sprzedaży"},
        {"F8 elsewhere", nullptr, 5, K_F8, nullptr},
        {"F9 onto a document with a line", nullptr, 1, K_F9, "Wprowadzono już pozycje !"},
        {"F9 onto a blank document",
         [](ItemsKeyCases& t) { db::put_field(t.area("tymczas"), "material", Value("")); }, 1, K_F9,
         // The choice of the documents to copy reads the kinds through baza_dok, which this
         // editor-only fixture does not open: its refusal shows the key reached the choice.
         "Nieotwarta baza baza_dok"},
        {"F9 only on a new invoice", [](ItemsKeyCases& t) { t.set("_faktura", Value(3)); }, 1, K_F9,
         nullptr},
        {"Alt+F9 copies an offer", nullptr, 1, K_ALT_F9, "SWITCH"},
        {"Alt+F9 not after a delivery copy", [](ItemsKeyCases& t) { t.set("_typ", Value("nic")); },
         1, K_ALT_F9, nullptr},
        {"Alt+F7 copies an order onto an offer",
         [](ItemsKeyCases& t) { t.set("czy_oferta", Value(true)); }, 1, K_ALT_F7, "SWITCH"},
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
        {"Ctrl+F5 with packaging", [](ItemsKeyCases& t) { t.set("czy_opak", Value(true)); }, 1,
         K_CTRL_F5, "SHTYMOPAK"},
                {"Ctrl+F4 sums repeated lines", nullptr, 1, K_CTRL_F4, "SUM_POZ_SP"},
        {"Ctrl+F4 refused after ordering an edited document",
         [](ItemsKeyCases& t) {
             t.set("_faktura", Value(3));
             t.set("czy_edycja", Value(true));
             t.set("bylo_porz", Value(true));
         },
         1, K_CTRL_F4, "Przeprowadzono alfabetyczne porządkowanie pozycji !"},
        {"Ctrl+P orders the lines after the question", nullptr, 1, K_CTRL_P, "ALFA_INW", "T"},
        {"Ctrl+P answered no", nullptr, 1, K_CTRL_P, nullptr, "N"},
        {"Ctrl+P on a quantity correction picks a corrected line",
         [](ItemsKeyCases& t) { t.set("_faktura", Value(11)); }, 1, K_CTRL_P, nullptr},
        {"Ctrl+T the JPK marks", nullptr, 1, K_CTRL_T, "JPK_PAR_SPR"},
        {"Ctrl+T not on an order", [](ItemsKeyCases& t) { t.set("czy_zamowienie", Value(true)); },
         1, K_CTRL_T, nullptr},
        {"Alt+T margins", nullptr, 1, K_ALT_T, "DAJ_MARZE"},
        {"Ctrl+F2 authorised person", nullptr, 1, K_CTRL_F2, "Osoba uprawniona do odbioru"},
        {"F6 the header editor", nullptr, 1, K_F6, "EDIT_NAGL"},
        {"F6 of a correction by value", [](ItemsKeyCases& t) { t.set("_faktura", Value(12)); }, 1,
         K_F6, "K_EDIT_NAGL"},
        {"F6 not while a non-invoice document is edited",
         [](ItemsKeyCases& t) {
             t.set("czy_fakt", Value(false));
             t.set("czy_edycja", Value(true));
         },
         1, K_F6, nullptr},
        {"Backspace archived customer data", nullptr, 1, K_BS, "ARCH_DAT_K"},
        {"Alt+H archived enterprise data", nullptr, 1, K_ALT_H, "ARCH_DAT_Z"},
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
        if (c.key) keys().key(c.key);
        if (c.answer) keys().type(c.answer);
        keys().action(shot.take());
        if (c.reached) keys().key(K_ESC);  // closes the message
        leave_abandoning();
        edit();
        if (c.reached) {
            EXPECT_NE(shot.text.find(c.reached), std::string::npos) << shot.text;
        } else {
            EXPECT_EQ(shot.text.find("not built yet"), std::string::npos) << shot.text;
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
}

}  // namespace
