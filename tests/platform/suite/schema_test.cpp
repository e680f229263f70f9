/*
 * Checks the registry of table layouts without opening a table. One group of tests walks
 * all_schemas and applies the same rules to every layout: valid field definitions, agreeing shared
 * fields, and index keys that keycheck can type and measure. The other group fetches named layouts
 * with find_schema and compares them with counts, copies and lists written out here, so a
 * deliberate change of such a layout needs the matching change in this code. The tests only read
 * the registry and do not depend on their order.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "key_check.h"
#include "platform/suite/schema.h"

using namespace platform::suite;

namespace {

// Folds case so that names differing only in case count as the same. The cast matters because
// std::toupper is undefined for negative char values.
std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Gives the name alone, or name and variant as in obroty/LEKI. The registered spelling is kept, so
// the exception lists below must match it letter for letter.
std::string id(const TableSchema& t) {
    return t.variant.empty() ? t.name : t.name + "/" + t.variant;
}

// Largest key a compound index page holds.
constexpr int kMaxKey = 240;

}  // namespace

// ---- Every table: fields ------------------------------------------------------------------

TEST(SchemaFields, NamesTypesAndWidthsAreValidDbfFields) {
    for (const TableSchema* t : all_schemas()) {
        SCOPED_TRACE(id(*t));
        // An ASSERT leaves the whole test, so a table without fields also ends the check of the
        // tables after it.
        ASSERT_FALSE(t->fields.empty());
        std::set<std::string> seen;
        for (const FieldDef& f : t->fields) {
            SCOPED_TRACE(f.name);
            // insert reports false for a name already in the set, and the names are folded first,
            // so cena and CENA in one table would collide.
            EXPECT_TRUE(seen.insert(upper(f.name)).second) << "duplicate field";
            // Has to come before the first character is read below.
            ASSERT_FALSE(f.name.empty());
            // A DBF field descriptor has room for ten characters of name.
            EXPECT_LE(f.name.size(), 10u);
            EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(f.name[0])));
            for (char c : f.name)
                EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_');
            switch (f.type) {
                case 'C':
                    // Up to 255 as the exchange tables declare them; the label parameters
                    // hold 99 cells of 3 characters (the decimals byte carries the high byte).
                    if (id(*t) == "ETIKIETY" && f.name == "parametry") {
                        // 99 cells of 3 characters make 297, which is 1 * 256 + 41 and so does not
                        // fit the single length byte of a field descriptor.
                        EXPECT_EQ(f.len, 297);
                    } else {
                        EXPECT_TRUE(f.len >= 1 && f.len <= 255);
                    }
                    // Holds for the 297 wide field too: the schema keeps the full width in len and
                    // leaves dec at 0.
                    EXPECT_EQ(f.dec, 0);
                    break;
                case 'N':
                    EXPECT_TRUE(f.len >= 1 && f.len <= 20);
                    // the width counts the decimal point and at least one digit before it
                    if (f.dec > 0) {
                        // With a width of 5 the most decimals allowed is 3, as in 9.999; a fourth
                        // would leave no digit before the point.
                        EXPECT_LE(f.dec, f.len - 2);
                    }
                    break;
                case 'L':
                    EXPECT_EQ(f.len, 1);
                    break;
                case 'D':
                    // A date is stored as eight digits, year, month and day.
                    EXPECT_EQ(f.len, 8);
                    break;
                case 'M':
                    // The record holds a ten character reference to the memo, not its text.
                    EXPECT_EQ(f.len, 10);
                    break;
                default:
                    ADD_FAILURE() << "type " << f.type;
            }
        }
    }
}

TEST(SchemaFields, RecordsStayBelow4000BytesAndMemoFlagFollowsTheFields) {
    for (const TableSchema* t : all_schemas()) {
        SCOPED_TRACE(id(*t));
        EXPECT_LT(t->record_length(), 4000);
        bool has_memo = false;
        for (const auto& f : t->fields) has_memo |= f.type == 'M';
        // The flag is a separate member of the schema, so it can disagree with the fields. It has
        // to be set exactly when an M field exists, and either mismatch fails.
        EXPECT_EQ(t->memo, has_memo);
        EXPECT_FALSE(t->owner.empty());
    }
}

// Fields that carry the same identity in many tables must agree, or copies and relations
// between the tables cut or pad values.
TEST(SchemaFields, SharedIdentityFieldsAgreeAcrossTables) {
    struct Want {
        const char* name;
        char type;
        int len;
        // Entries are compared with id(), so a variant needs its own entry, and an excepted table
        // is skipped for that one field name only.
        std::set<std::string> except;  // table[/variant] holding a different field of that name
    };
    const std::vector<Want> wants = {
        {"przeds", 'C', 4, {}},
        {"zaklad", 'C', 1, {}},
        {"odnosnik", 'C', 6, {"DOKI_EXP"}},
        {"kontrahent", 'C', 6, {}},
        {"material", 'C', 13, {}},
        {"nr_poz", 'C', 5, {}},
        {"nr_poz_gl", 'C', 5, {}},
        {"dokument", 'C', 3, {"baz_bledy"}},
        {"nr_dowodu", 'C', 50, {}},
        {"id_mater", 'C', 7, {}},
        {"nr_pola", 'C', 4, {"fimprap"}},
        {"cennik", 'C', 6, {}},
        {"kodurz", 'C', 3, {"KOLE_URZ"}},
        {"skladniki", 'C', 10, {}},
        {"jm", 'C', 6, {"ilejm", "PSI_POZ", "AR_PSI_P"}},
        // document kinds and headers hold the kind's stock-effect letter under this name
        {"magazyn", 'N', 3, {"NAGLOWEK", "TRANNAGL", "DOKUMENT", "baza_dok", "SETSLO", "MAMAGAZ"}},
        {"cena", 'N', 13, {"SET_POZ", "TYM_POZ"}},
        {"id_st_oss", 'N', 3, {}},
        {"nr_ksef", 'C', 35, {}},
    };
    for (const Want& w : wants) {
        int seen = 0;
        for (const TableSchema* t : all_schemas()) {
            const FieldDef* f = t->field(w.name);
            // A table without the field is no fault. It is passed over and does not count as seen.
            if (!f || w.except.count(id(*t))) continue;
            ++seen;
            // Type and width are what is compared here; decimals are not part of this check.
            EXPECT_EQ(f->type, w.type) << id(*t) << "." << w.name;
            EXPECT_EQ(f->len, w.len) << id(*t) << "." << w.name;
        }
        // At least two tables must carry the name, otherwise nothing was compared and a misspelt
        // or renamed field in the list would pass unnoticed.
        EXPECT_GT(seen, 1) << w.name;
    }
}

// ---- Every table: index tags --------------------------------------------------------------

TEST(SchemaTags, KeysAndConditionsReadOnlyKnownNamesAndFitAnIndexPage) {
    for (const TableSchema* t : all_schemas()) {
        std::set<std::string> always;
        for (const TagDef& g : t->tags) {
            SCOPED_TRACE(id(*t) + " tag " + g.name + ": " + g.key);
            EXPECT_LE(g.name.size(), 10u);
            // a tag name repeats only between situations that never meet
            if (g.made_when.empty()) {
                // A tag with an empty made_when has no condition on its making, so its name has to
                // be unique within the table, whatever the letter case.
                EXPECT_TRUE(always.insert(upper(g.name)).second);
            }
            keycheck::Result k = keycheck::check(*t, g.key);
            // Type and width are judged only for a key that could be read, so a failure stops here
            // with the checker's own message.
            ASSERT_TRUE(k.ok) << k.error;
            // A logical result is refused as a key, though it is just what a tag's condition must
            // give.
            EXPECT_TRUE(k.type == 'C' || k.type == 'N' || k.type == 'D') << k.type;
            if (k.type == 'C') {
                // Only text keys are measured, since their width follows from the parts joined in
                // the expression.
                EXPECT_GT(k.width, 0);
                EXPECT_LE(k.width, kMaxKey);
            }
            if (!g.for_cond.empty()) {
                keycheck::Result c = keycheck::check(*t, g.for_cond);
                ASSERT_TRUE(c.ok) << c.error;
                EXPECT_EQ(c.type, 'L');
            }
        }
        // A second pass is needed because a conditional tag may stand before an unconditional one
        // of the same name, and the set is complete only after the first pass. Two conditional
        // tags may share a name.
        for (const TagDef& g : t->tags) {
            if (!g.made_when.empty()) {
                EXPECT_FALSE(always.count(upper(g.name))) << id(*t);
            }
        }
    }
}

// The checker itself must reject the faults it is there to find.
TEST(SchemaTags, KeyCheckerRejectsBrokenKeys) {
    const TableSchema* s = find_schema("STAN_MAG");
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* key;
        bool ok;
        int width;
    };
    // Expected widths are sums of the parts. The third key gives 4 for przeds, 8 for dtos and 13
    // for str( cena, 13, 2 ), together 25. In the fourth, both branches of iif are 3 wide, so the
    // key has one width whichever is taken.
    const Case cases[] = {
        {"przeds + zaklad + filt + material + str( magazyn, 3 )", true, 23},
        {"_pl( przeds + nazwa_mat )", true, 44},
        {"przeds + dtos( data_fifo ) + str( cena, 13, 2 )", true, 25},
        {"iif( p_unik_plu, str( magazyn, 3 ), space( 3 )) + plu", true, 23},
        {"stan_mag->material", true, 13},
        {"przeds + magazyn", false, 0},            // number added to text
        {"przeds + no_such_field", false, 0},      // unknown field
        {"przeds + opis", false, 0},               // memo in a key
        {"_pl( przeds + material", false, 0},      // unbalanced
        {"iif( aktualny, 'ab', 'a' )", false, 0},  // branches of unequal width
        {"unknown_fn( material )", false, 0},      // unknown function
        {"kontrahe->nip + przeds", true, 24},      // another table through its alias
    };
    for (const Case& c : cases) {
        keycheck::Result r = keycheck::check(*s, c.key);
        EXPECT_EQ(r.ok, c.ok) << c.key << " " << r.error;
        // The 0 beside a broken key is only a filler, so width is compared when the key was both
        // expected and found to be good.
        if (c.ok && r.ok) {
            EXPECT_EQ(r.width, c.width) << c.key;
        }
    }
}

// ---- The registry's contents against the layouts the program relies on --------------------

TEST(SchemaRegistry, LookupIgnoresCaseAndKeepsVariantsApart) {
    // Checked first because two failed lookups would also compare equal on the next line.
    ASSERT_NE(find_schema("stan_mag"), nullptr);
    // These are pointers, so both spellings must lead to the same registered object, not merely to
    // equal layouts.
    EXPECT_EQ(find_schema("stan_mag"), find_schema("STAN_MAG"));
    EXPECT_EQ(find_schema("no_such_table"), nullptr);

    const TableSchema* shared = find_schema("ZAMOW");
    const TableSchema* jpk = find_schema("zamow", "jpk");
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(jpk, nullptr);
    EXPECT_EQ(shared->kind, TableKind::shared);
    EXPECT_EQ(jpk->kind, TableKind::jpk);
    // Each field belongs to one of the two ZAMOW layouts, which shows that the variant argument
    // picked a different table and not just a different label.
    EXPECT_NE(shared->field("il_blok"), nullptr);
    EXPECT_NE(jpk->field("P_2AZ"), nullptr);

    // Folded to upper case because lookup ignores case: two entries differing only in case could
    // not be told apart by name.
    std::set<std::string> ids;
    for (const TableSchema* t : all_schemas())
        EXPECT_TRUE(ids.insert(upper(id(*t))).second) << "registered twice: " << id(*t);
}

// Field counts and tag counts the creating routines and the outside readers depend on.
TEST(SchemaRegistry, LayoutsHaveTheirStatedFieldAndTagCounts) {
    struct Case {
        const char* name;
        const char* variant;
        size_t fields;
        size_t tags;
    };
    // The columns are name, variant, field count and tag count. An empty variant asks for the
    // plain layout, so obroty appears twice, with 30 fields and, as LEKI, with 6.
    const Case cases[] = {
        {"TYMCZAS", "", 60, 6},      {"FAFAKTUR", "", 59, 1},  {"SET_NAGL", "", 17, 4},
        {"SET_POZ", "", 8, 1},       {"SET_KONT", "", 13, 3},  {"KLIENCI", "", 18, 1},
        {"NAGLOWKI", "", 17, 2},     {"POZY", "", 30, 1},      {"obroty", "", 30, 11},
        {"RRFAKTUR", "", 19, 1},     {"RRWIERSZ", "", 9, 1},   {"PSI_NAGL", "", 22, 5},
        {"PSI_POZ", "", 12, 2},      {"PSI_KONT", "", 9, 2},   {"TYMOPAK", "", 16, 3},
        {"TYM_REC", "", 13, 3},      {"FISKAL", "", 14, 3},    {"KNT_TMP", "", 21, 1},
        {"baz_raport", "VAT", 6, 0}, {"obroty", "LEKI", 6, 0}, {"BLOKADY", "", 2, 2},
    };
    for (const Case& c : cases) {
        const TableSchema* t = find_schema(c.name, c.variant);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->fields.size(), c.fields) << c.name << "/" << c.variant;
        EXPECT_EQ(t->tags.size(), c.tags) << c.name << "/" << c.variant;
    }
    // Stagnant-goods tags 6 to 10 run descending, the others ascending.
    const TableSchema* ob = find_schema("obroty");
    // Positions count from 0 here, so 5 to 9 are tags 6 to 10 of the eleven confirmed above.
    for (size_t i = 0; i < ob->tags.size(); ++i)
        EXPECT_EQ(ob->tags[i].descending, i >= 5 && i <= 9) << ob->tags[i].name;
}

// The journal copies the master's fields in the master's order and appends three fields.
TEST(SchemaRegistry, JournalTablesAreTheirMastersPlusThreeFields) {
    const char* pairs[][2] = {
        {"TRANNAGL", "NAGLOWEK"}, {"TRANPOZ", "POZYCJE"}, {"TRANMAG", "STAN_MAG"}};
    for (const auto& p : pairs) {
        const TableSchema* j = find_schema(p[0]);
        const TableSchema* m = find_schema(p[1]);
        ASSERT_TRUE(j && m) << p[0];
        EXPECT_EQ(j->kind, TableKind::journal);
        // The exact size is settled before any indexing, because the loop and the tail below read
        // both field lists by position.
        ASSERT_EQ(j->fields.size(), m->fields.size() + 3) << p[0];
        for (size_t i = 0; i < m->fields.size(); ++i) {
            EXPECT_EQ(j->fields[i].name, m->fields[i].name);
            EXPECT_EQ(j->fields[i].len, m->fields[i].len);
            EXPECT_EQ(j->fields[i].dec, m->fields[i].dec);
        }
        // Points just past the master's last field, so tail[0] to tail[2] are the three appended
        // ones.
        const FieldDef* tail = &j->fields[m->fields.size()];
        EXPECT_EQ(tail[0].name, "TRANRECNO");
        EXPECT_EQ(tail[0].len, 7);
        EXPECT_EQ(tail[1].name, "TRANOPER");
        EXPECT_EQ(tail[1].len, 3);
        EXPECT_EQ(tail[2].name, "TRANSTAT");
        EXPECT_EQ(tail[2].len, 2);
        // Runs zero times for a journal without tags, which is why TRANNAGL passes here and is
        // checked for having none below.
        for (const TagDef& g : j->tags) EXPECT_EQ(g.for_cond, "! deleted()");
    }
    EXPECT_TRUE(find_schema("TRANNAGL")->tags.empty());
    const auto& mag = find_schema("TRANMAG")->tags;
    ASSERT_EQ(mag.size(), 3u);
    // Position matters as well as name: jeden has to be the first tag and trzy the third.
    EXPECT_EQ(mag[0].name, "jeden");
    EXPECT_EQ(mag[2].name, "trzy");
    // The key leads with a blank where tranrecno is above 0 and with N otherwise, which keeps the
    // two groups of records apart in the order. The comparison is on the text, so even a changed
    // space inside the key fails.
    EXPECT_EQ(mag[2].key,
              "_pl( iif( tranrecno > 0, ' ', 'N' ) + filt + material + "
              "str( magazyn, 3 ))");
}

TEST(SchemaRegistry, CopiedLayoutsMatchTheirOriginals) {
    const char* pairs[][2] = {{"AR_PSI_N", "PSI_NAGL"},
                              {"AR_PSI_P", "PSI_POZ"},
                              {"TYM_NAGL", "SET_NAGL"},
                              {"TYM_POZ", "SET_POZ"},
                              {"baza_dok", "DOKUMENT"}};
    for (const auto& p : pairs) {
        const TableSchema* c = find_schema(p[0]);
        const TableSchema* o = find_schema(p[1]);
        ASSERT_TRUE(c && o) << p[0];
        // Equal counts first, since the loop reads the copy at the original's positions.
        ASSERT_EQ(c->fields.size(), o->fields.size()) << p[0];
        for (size_t i = 0; i < o->fields.size(); ++i) {
            // Fields are matched by position, so a copy holding the same fields in another order
            // fails.
            EXPECT_EQ(c->fields[i].name, o->fields[i].name) << p[0];
            EXPECT_EQ(c->fields[i].type, o->fields[i].type) << p[0];
            EXPECT_EQ(c->fields[i].len, o->fields[i].len) << p[0];
        }
    }
}

// ---- Table sets the program opens -----------------------------------------------------------

TEST(SchemaRegistry, StartupListKeepsItsOrderSpellingAndModes) {
    const std::vector<std::string> want = {"FORMAT_N", "FORMAT_P", "NAGLOWEK", "POZYCJE", "POZYDOD",
                                           "STAN_MAG", "MATERDOD", "KODYKRES", "OPAKOW",  "JM",
                                           "DOKUMENT", "ID_MAGAZ", "POZ_FAKT", "POZ_FA1"};
    // Vector equality covers order, spelling and count at once.
    EXPECT_EQ(startup_tables(), want);
    // The raw list keeps two blanks before STAN_MAG, while startup_tables must still return that
    // name without them.
    EXPECT_NE(startup_open_set_list().find("POZYDOD |  STAN_MAG"), std::string_view::npos);
    // One letter for each of the 14 names, so a table added to the start-up list needs a mode as
    // well.
    EXPECT_EQ(startup_open_set_modes(), std::string(14, 'S'));
    for (const auto& n : want) {
        const TableSchema* t = find_schema(n);
        ASSERT_NE(t, nullptr) << n;
        EXPECT_EQ(t->kind, TableKind::shared) << n;
    }
}

// Every table that a table set of the program names (start-up, registers, postings,
// e-invoices, JPK, single opens) has a layout.
TEST(SchemaRegistry, EveryOpenedTableHasALayout) {
    const char* sets[] = {
        // start-up and the parameter screen's conversion
        "FORMAT_N | FORMAT_P | NAGLOWEK | POZYCJE | POZYDOD |  STAN_MAG | MATERDOD | KODYKRES | "
        "OPAKOW | JM | DOKUMENT | ID_MAGAZ | POZ_FAKT | POZ_FA1",
        "STAN_MAG | OPAKOW | JM | DOKUMENT | ID_MAGAZ | POZ_FAKT",
        // devices, accounts, price lists, groups, customers, goods deletion
        "FISK_URZ | FISK_SLO",
        "FK_STAT | FK_KONTA | FK_OBR",
        "CENNIK | CEN_TOW",
        "GRUPY | GRKONTA | MATGRUPY | MATKONTA | CENNIK | CEN_TOW",
        "GRUPY | MATGRUPY",
        "KONTRAHE | GRUPY | MATGRUPY",
        "ZAMIEN | KNT_OPAK | SKLADNIK | MATGRUPY | MATKONTA | CEN_TOW | ZAMOW",
        "GRUPY | MATGRUPY | CENNIK | CEN_TOW | RYCZ_STA",
        "KONTRAHE | GRUPY | GRKONTA | MATGRUPY | MATKONTA | CENNIK | CEN_TOW | RYCZ_STA | FK_STAT "
        "| FK_KONTA | FK_OBR",
        // single opens
        "OSS_ST",
        "KNT_OPAK",
        "NIP",
        "FISK_URZ",
        "SKLADNIK",
        "STAN_MAG",
        "TRANNAGL",
        // later subsystems
        "ROZRACH | WALUTY | PLATNOSC | SUMY_VAT | VAT | OSS_VAT | VAT_WAL | KONTRAHE | OSS_ST | "
        "PRZEDS | ZAKLAD",
        "KSIEGA | ZAKLAD_S | OPIS | SKARBOWY | FIKS | WYMIEN_M | FAKT_SER | FISK_CEN | KOLE_SLO | "
        "KOLE_URZ | CENKONTR | ETIPOLA | PKWIU | PRZ_ZWOL | SLOWNIK",
    };
    // Splits each set at the bars and looks up every name. In the second set of two, FISK_URZ |
    // FISK_SLO, the first bar is at 9, which gives FISK_URZ with a trailing blank, and the next
    // piece starts at 10.
    for (const char* set : sets) {
        std::string s(set);
        size_t start = 0;
        while (start <= s.size()) {
            size_t bar = s.find('|', start);
            // For the last name there is no bar, and a length of npos takes the rest of the
            // string.
            std::string name = s.substr(start, bar == std::string::npos ? bar : bar - start);
            // Blanks are cut at both ends. A piece made only of blanks becomes an empty name, and
            // the erase after it then starts at 0 and does no harm.
            name.erase(0, name.find_first_not_of(' '));
            name.erase(name.find_last_not_of(' ') + 1);
            EXPECT_NE(find_schema(name), nullptr) << name;
            // The last name has just been checked. Going on would compute npos + 1, which wraps to
            // 0 and would start the same string again.
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    }
}

// ---- Print formats and payments -----------------------------------------------------------

TEST(SchemaLayouts, FormatTablesHaveThePrintFormLayouts) {
    const struct {
        const char* format;
        const char* form;
    } pairs[] = {{"FORMAT_N", "POZ_FAKT"}, {"FORMAT_P", "POZ_FA1"}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.format);
        const TableSchema* f = find_schema(p.format);
        const TableSchema* g = find_schema(p.form);
        ASSERT_TRUE(f && g);
        // Needed before the loop, which uses one index for both tables.
        ASSERT_EQ(f->fields.size(), g->fields.size());
        for (size_t i = 0; i < f->fields.size(); ++i) {
            EXPECT_EQ(f->fields[i].name, g->fields[i].name);
            EXPECT_EQ(f->fields[i].type, g->fields[i].type);
            EXPECT_EQ(f->fields[i].len, g->fields[i].len);
        }
        // The format table must have exactly one tag, and its key must read the same as the first
        // key of the print form.
        ASSERT_EQ(f->tags.size(), 1u);
        EXPECT_EQ(f->tags[0].key, g->tags[0].key);
    }
    // the switches the print engine reads are there
    const TableSchema* n = find_schema("FORMAT_N");
    for (const char* name :
         {"odnosnik", "plik", "plik_cfg", "dlugosc", "ramki", "czy_otocz", "powtorz_n", "obetnij_n",
          "obetnij_s", "czy_tabela", "plik_dod", "druk_dod", "czy_spacja", "P47", "N47"})
        EXPECT_NE(n->field(name), nullptr) << name;
    EXPECT_NE(find_schema("FORMAT_P")->field("P53"), nullptr);
}

TEST(SchemaLayouts, PaymentsAreFoundBySettlementAndByDocument) {
    const TableSchema* p = find_schema("PLATNOSC");
    ASSERT_TRUE(p);
    // Tags are read by position up to index 7, so eight are required before going on.
    ASSERT_GE(p->tags.size(), 8u);
    // orders 1 and 7 lead with the settlement reference, order 8 is the document reference
    EXPECT_EQ(p->tags[0].key.rfind("przeds + zaklad + rozr_odn", 0), 0u);
    // rfind with position 0 tests only the start of the key, so orders 1 and 7 may continue
    // differently, while order 8 below must match in full.
    EXPECT_EQ(p->tags[6].key.rfind("przeds + zaklad + rozr_odn", 0), 0u);
    EXPECT_EQ(p->tags[7].key, "przeds + zaklad + vat_odn");
    // the document key has its own tag name, which sorts in its place among the numbered ones
    size_t found = 0;
    for (size_t i = 0; i < p->tags.size(); ++i)
        if (p->tags[i].name == kPlatnoscDocumentTag) found = i + 1;
    // found counts from 1, and 0 would mean the name is absent. The document tag has to be second,
    // which is the position whose key is checked next.
    ASSERT_EQ(found, 2u);
    EXPECT_EQ(p->tags[1].key, "przeds + zaklad + oper_kier + kontrahent + dokument + nr_dowodu");
    // Strictly rising names make the order of the list the same as the order by name, so a tag's
    // number does not depend on which of the two is used. It also rules out a repeated name.
    for (size_t i = 1; i < p->tags.size(); ++i) EXPECT_LT(p->tags[i - 1].name, p->tags[i].name);
}
