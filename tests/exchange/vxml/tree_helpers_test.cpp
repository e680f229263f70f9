// The suite-XML tree helpers over the toolkit's XML tree engine: element shapes, the cut and the
// escaping of texts by format version, error texts, and the round trip of a written file
// (Polish letters and the characters XML reserves, the declared encoding, no double escaping).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "exchange/vxml/tree_helpers.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/xml_tree.h"
#include "tests/support/temp_dir.h"

using namespace platform;
using namespace exchange;

namespace {

std::string cp852(const char* utf8) {
    return text::from_utf8(utf8, text::kLatin2);
}

std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class TreeHelpers : public ::testing::Test {
  protected:
    void SetUp() override {
        memvar::declare_public("vxml_werja") = Value("33.02");
        fimp_pl(std::string("LATIN2"));
        tk::ie_init(20);
        std::string e;
        ASSERT_TRUE(va_addnode("VORNA_Eksport", e));
    }
    void TearDown() override {
        tk::ie_destroy();
        memvar::release_publics("vxml_werja");
        fimp_pl(std::string());
    }
    // The text the engine keeps of the last element of the current node, read back through
    // the written file.
    std::string written() {
        const tk::DefinitionFile def = *tk::read_definition("xml\\vxml.txt");
        return text::to_utf8(*tk::ie_text(def), text::kLatin2);
    }
};

}  // namespace

// The cut and the length by version: the end of a text stays, the escaped text is never cut
// in 33.02; in 27.04 the caller's length stands and the engine cuts on whole references.
TEST_F(TreeHelpers, TextIsCutByVersionAndNeverSplitsAReference) {
    struct Case {
        const char* version;
        const char* text;
        Value length;
        const char* in_file;
    } cases[] = {
        {"33.02", "ABCDEFGH", Value(5), "<A>DEFGH</A>"},
        {"33.02", "ABCDEFGH", Value(0), "<A/>"},
        {"33.02", "ABCDEFGH", Value(), "<A>ABCDEFGH</A>"},
        {"33.02", "a&b", Value(3), "<A>a&amp;b</A>"},  // length grows to the escaped one
        {"33.02", "a&b", Value(20), "<A>a&amp;b</A>"},
        {"33.02", "xa&b", Value(3), "<A>a&amp;b</A>"},  // cut before the escaping
        {"27.04", "ABCDEFGH", Value(), "<A>ABCDEFGH</A>"},
        {"27.04", "ab&cd", Value(4), "<A>ab</A>"},  // "&amp;" would not fit whole
        {"27.04", "ab&cd", Value(7), "<A>ab&amp;</A>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.text);
        tk::ie_init(20);
        std::string e;
        ASSERT_TRUE(va_addnode("VORNA_Eksport", e));
        memvar::get("vxml_werja") = Value(c.version);
        ASSERT_TRUE(va_addelem("A", Value(c.text), c.length, e, Value(true)));
        EXPECT_NE(written().find(c.in_file), std::string::npos) << written();
    }
}

TEST_F(TreeHelpers, ElementShapesAndUntouchedValues) {
    std::string e = "earlier";
    ASSERT_TRUE(va_addelem("Lp", Value(7), Value(5), e, Value(true)));
    ASSERT_TRUE(va_addelem("Fax", Value("12"), Value(14), e));                    // own node
    ASSERT_TRUE(va_addelem("Ilosc", Value(2.5, 10, 3), Value(), e, Value("x")));  // not logical
    ASSERT_TRUE(va_addelem("D", Value(make_date(2024, 3, 5)), Value(), e, Value(true)));
    EXPECT_EQ(e, "earlier");  // a success leaves the caller's text
    const std::string x = written();
    EXPECT_NE(x.find("<Lp>7</Lp>"), std::string::npos) << x;
    EXPECT_NE(x.find("<Fax>\n    <Fax>12</Fax>\n  </Fax>"), std::string::npos) << x;
    EXPECT_NE(x.find("<Ilosc>\n    <Ilosc>2.500</Ilosc>"), std::string::npos) << x;
    EXPECT_NE(x.find("<D>05.03.2024</D>"), std::string::npos) << x;
}

TEST_F(TreeHelpers, FailuresSayWhichStep) {
    tk::ie_destroy();  // no tree: every step fails
    std::string e;
    EXPECT_FALSE(va_addnode("NumerWlasciwyDok", e));
    EXPECT_EQ(e, "We`zel`: NumerWlasc bl`a`d zapisu");
    EXPECT_FALSE(va_parentnode(e));
    EXPECT_EQ(e, "Bl`a`d przejs`cia do we`zl`a nadrze`dnego");
    tk::ie_init(20);  // above the root an element cannot be added
    EXPECT_FALSE(va_addelem("Lp", Value(1), Value(), e, Value(true)));
    EXPECT_EQ(e, "Elem: Lp blad zapisu");
}

TEST_F(TreeHelpers, VxmlDataForm) {
    EXPECT_EQ(vxmldata(make_date(2024, 3, 5)), "05.03.2024");
    EXPECT_EQ(vxmldata(make_date(1999, 12, 31)), "31.12.1999");
    EXPECT_EQ(vxmldata(Date{}), "");
}

// A written file declares code page 852, holds its letters as 852 bytes, escapes "&" once,
// and reads back to the same texts.
TEST_F(TreeHelpers, PolishLettersAndReservedCharactersSurviveTheRoundTrip) {
    zel_test::TempDir dir("zel-vxml");
    const std::string hard = cp852("Zażółć \"gęślą\" & <jaźń> 'Ą&amp;Ę'");
    std::string e;
    ASSERT_TRUE(va_addnode("Id_pliku", e));
    ASSERT_TRUE(va_addelem("Nazwa", Value(hard), Value(), e, Value(true)));
    ASSERT_TRUE(va_addelem("Wersja", Value("33.02"), Value(6), e, Value(true)));
    ASSERT_TRUE(
        va_addelem("Data", Value(vxmldata(make_date(2025, 1, 2))), Value(10), e, Value(true)));
    ASSERT_TRUE(va_parentnode(e));
    ASSERT_TRUE(va_addnode("Tabela-pozycje", e) && va_parentnode(e));
    ASSERT_TRUE(tk::ie_export("xml\\vxml.txt", dir / "a.xml", Value(), Value("33.02")));
    const std::string bytes = slurp(dir / "a.xml");
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"IBM852\"?>", 0), 0u) << bytes;
    EXPECT_NE(bytes.find(cp852("Zażółć")), std::string::npos);
    EXPECT_NE(bytes.find("&amp;amp;"), std::string::npos);  // the text's own "&amp;", once more
    EXPECT_EQ(bytes.find("&amp;amp;amp;"), std::string::npos);
    tk::ie_destroy();

    std::string err;
    ASSERT_TRUE(tk::ie_import("xml\\vxml.txt", dir / "a.xml", err)) << err;
    ASSERT_TRUE(tk::ie_seek("VORNA_Eksport") && tk::ie_node() && tk::ie_childnode());
    ASSERT_TRUE(tk::ie_seek("Id_pliku") && tk::ie_node() && tk::ie_childnode());
    ASSERT_TRUE(tk::ie_seek("Nazwa"));
    EXPECT_FALSE(tk::ie_node());
    EXPECT_EQ(tk::ie_name(), "NAZWA");
    EXPECT_EQ(tk::ie_value().str(), hard);
    ASSERT_TRUE(tk::ie_seek("Data"));
    EXPECT_EQ(tk::ie_value().date(), make_date(2025, 1, 2));
    EXPECT_FALSE(tk::ie_seek("Brak"));
    // The walk of a level: first item, next items, back up and on to the next node.
    ASSERT_TRUE(tk::ie_nodetop());
    std::string names = tk::ie_name();
    while (tk::ie_nextnode()) names += "," + tk::ie_name();
    EXPECT_EQ(names, "NAZWA,WERSJA,DATA");
    ASSERT_TRUE(tk::ie_parentnode());
    EXPECT_EQ(tk::ie_name(), "ID_PLIKU");
    ASSERT_TRUE(tk::ie_nextnode());
    EXPECT_EQ(tk::ie_name(), "TABELA-POZYCJE");
    EXPECT_TRUE(tk::ie_node());  // an empty table is still a node
    EXPECT_FALSE(tk::ie_nextnode());
}

TEST_F(TreeHelpers, OutsideFilesAreRefusedWhole) {
    zel_test::TempDir dir("zel-vxml");
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"doctype.xml",
         "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x "
         "\"y\">]><VORNA_Eksport>&x;</VORNA_Eksport>"},
        {"broken.xml", "<VORNA_Eksport><Id_pliku></VORNA_Eksport>"},
        {"other.xml", "<Faktura><A>1</A></Faktura>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / c.name) << c.text;
        std::string err;
        EXPECT_FALSE(tk::ie_import("xml\\vxml.txt", dir / c.name, err));
        EXPECT_FALSE(err.empty());
        EXPECT_FALSE(tk::ie_seek("Id_pliku"));
    }
    std::string err;
    EXPECT_FALSE(tk::ie_import("xml\\vxml.txt", dir / "missing.xml", err));
}

// A tree under another root than the definition file's, or a definition file that cannot be read,
// is not written, and a failed write leaves no file under the name.
TEST_F(TreeHelpers, ExportRefusesWhatTheDefinitionDoesNotKnow) {
    zel_test::TempDir dir("zel-vxml");
    EXPECT_FALSE(tk::ie_export("xml\\nie_ma.txt", dir / "v.xml", Value(), Value("33.02")));
    EXPECT_FALSE(tk::ie_export("..\\vxml.txt", dir / "v.xml", Value(), Value("33.02")));
    EXPECT_FALSE(tk::ie_export("xml\\vxml.txt", dir / "brak/v.xml", Value(), Value("33.02")));
    EXPECT_FALSE(std::filesystem::exists(dir / "v.xml"));
    EXPECT_FALSE(tk::ie_errors().empty());
    tk::ie_init(20);
    std::string e;
    ASSERT_TRUE(va_addnode("Inny", e));
    EXPECT_FALSE(tk::ie_export("xml\\vxml.txt", dir / "v.xml", Value(), Value("33.02")));
}

// A written file read back through the reading helpers: a value in its own node and straight in
// the node, an optional value absent (its default), a required one absent (the text), texts in
// the program's letters again.
TEST_F(TreeHelpers, ValuesReadBackInBothShapes) {
    zel_test::TempDir dir("zel-vxml");
    const std::string name = cp852("Łódź & <Żółw>");
    std::string e;
    ASSERT_TRUE(va_addelem("Nazwa", Value(name), Value(), e));
    ASSERT_TRUE(va_addelem("Lp", Value(3), Value(5), e, Value(true)));
    ASSERT_TRUE(tk::ie_export("xml\\vxml.txt", dir / "b.xml", Value(), Value("33.02")));
    fimp_pl(std::string("BRAK"));
    std::string err;
    ASSERT_TRUE(tk::ie_import("xml\\vxml.txt", dir / "b.xml", err)) << err;
    fimp_pl(std::string("LATIN2"));
    ASSERT_TRUE(va_childnode(std::string("VORNA_Eksport"), e));
    EXPECT_EQ(va_name(), "");
    Value v;
    ASSERT_TRUE(va_value(Value("Nazwa"), v, e));
    EXPECT_EQ(v.str(), name);
    EXPECT_EQ(va_name(), "NAZWA");  // back on the block's level, the block current
    ASSERT_TRUE(va_value(Value("Lp"), v, e, Value(true)));
    EXPECT_EQ(v.num(), 3);
    ASSERT_TRUE(va_value(Value("Uwagi"), v, e, Value(), Value("brak")));
    EXPECT_EQ(v.str(), "brak");
    e = "before";
    EXPECT_FALSE(va_value(Value("Uwagi"), v, e, Value(true)));
    EXPECT_EQ(e, "brak pola: Uwagi");
    EXPECT_FALSE(va_childnode(std::string("Stopka"), e));
    EXPECT_EQ(e, "brak wezla: Stopka");
}

// The values the posting reads as numbers or logicals come back so from a written file, in the
// field shape and in the block shape the export gives them.
TEST_F(TreeHelpers, TheValuesThePostingReadsAreTyped) {
    zel_test::TempDir dir("zel-vxml");
    struct Case {
        const char* name;
        Value written;
        bool block;
    };
    const Case cases[] = {
        {"ProcentVAT", Value(23.0), false},       {"RodzajVAT", Value(2), true},
        {"NrMagazynu", Value(7), true},           {"GrupaTowarowa", Value(3), true},
        {"CenaPoBonifikacie", Value(9.84), true}, {"NETTO_BRUTTO", Value(2), true},
        {"NumerWlasciwyDok", Value(12), false},   {"CenaSp1", Value(15.5), true},
        {"CenaSp2", Value(16.5), true},           {"CenaSp3", Value(17.5), true},
        {"AktStany", Value(false), true},         {"CenySpNETTO", Value(false), true},
    };
    std::string e;
    for (const Case& c : cases)
        ASSERT_TRUE(va_addelem(c.name, c.written, Value(), e, Value(!c.block))) << c.name;
    ASSERT_TRUE(tk::ie_export("xml\\vxml.txt", dir / "t.xml", Value(), Value("33.02")));
    std::string err;
    ASSERT_TRUE(tk::ie_import("xml\\vxml.txt", dir / "t.xml", err)) << err;
    ASSERT_TRUE(va_childnode(std::string("VORNA_Eksport"), e));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value v;
        ASSERT_TRUE(va_value(Value(c.name), v, e, c.block ? Value() : Value(true), Value()));
        if (c.written.is_log()) {
            ASSERT_TRUE(v.is_log());
            EXPECT_EQ(v.log(), c.written.log());
        } else {
            ASSERT_TRUE(v.is_num());
            EXPECT_DOUBLE_EQ(v.num(), c.written.num());
        }
    }
}
