// The XML service: a built document read back, and the offline schema check of the official
// e-invoice schema (a conforming file, a broken one, a missing schema).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/dates.h"
#include "platform/xml/xml.h"
#include "tests/support/temp_dir.h"

using platform::Value;
namespace xml = platform::xml;

namespace {

const std::string kSchemas = std::string(ZEL_SHARED_DIR) + "/schemas";
const std::string kFa3 = kSchemas + "/ksef/schemat_FA(3)_v1-0E.xsd";
const std::string kCatalog = kSchemas + "/catalog.xml";

std::string read(const std::string& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

TEST(Xml, WrittenValuesComeBackWhole) {
    zel_test::TempDir dir("zel-xml");
    xml::TXML x(dir.path(), "a.xml");
    ASSERT_TRUE(x.CreateDocument("Root", "1.0", "UTF-8"));
    ASSERT_TRUE(x.AddAttributes("Root", {{"xmlns", "urn:x"}, {"wersja", "1"}}));
    ASSERT_TRUE(x.AddNode("Dane"));
    const std::string hard =
        "Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 \"g\xc4\x99\xc5\x9bl\xc4\x85\" & <ja\xc5\xba\xc5\x84> "
        "'x'";
    ASSERT_TRUE(x.AddField("Tekst", Value(hard)));
    ASSERT_TRUE(x.AddField("Kwota", Value(-1234.5, 12, 2)));
    ASSERT_TRUE(x.AddField("Ilosc", Value(2.0, 13, 3)));
    ASSERT_TRUE(x.AddField("Data", Value(platform::make_date(2025, 3, 5))));
    ASSERT_TRUE(x.AddField("Zero", Value(-0.0, 12, 2)));
    ASSERT_TRUE(x.ParentNode());
    EXPECT_FALSE(x.ParentNode());  // the root has no parent element
    ASSERT_TRUE(x.SaveFile());

    auto doc = xml::Document::load_file(dir.path() + "/a.xml");
    ASSERT_TRUE(doc);
    xml::Node r = doc->root();
    EXPECT_EQ(r.name(), "Root");
    EXPECT_EQ(r.attribute("wersja").value_or(""), "1");
    EXPECT_EQ(r.child_text("Dane/Tekst").value_or(""), hard);
    EXPECT_EQ(r.child_text("Dane/Kwota").value_or(""), "-1234.50");
    EXPECT_EQ(r.child_text("Dane/Ilosc").value_or(""), "2.000");
    EXPECT_EQ(r.child_text("Dane/Data").value_or(""), "2025-03-05");
    EXPECT_EQ(r.child_text("Dane/Zero").value_or(""), "0.00");
    EXPECT_FALSE(r.child_text("Dane/Brak"));
}

// With the doubled ampersand, one pass turning every "&amp;" into "&" leaves a well-formed file
// whose texts are those written.
TEST(Xml, DoubledAmpersandSurvivesOnePassBack) {
    zel_test::TempDir dir("zel-xml");
    xml::TXML x(dir.path(), "b.xml");
    x.escape_ampersand_twice(true);
    ASSERT_TRUE(x.CreateDocument("R"));
    const std::string t = "A & B &amp; <c> &lt;";
    ASSERT_TRUE(x.AddField("T", Value(t)));
    ASSERT_TRUE(x.SaveFile());
    std::string s = read(dir.path() + "/b.xml");
    std::string once;
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, 5, "&amp;") == 0) {
            once += '&';
            i += 5;
        } else {
            once += s[i++];
        }
    }
    s = once;
    auto doc = xml::Document::load_text(s);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root().child_text("T").value_or(""), t);
}

TEST(Xml, MalformedTextIsRefusedWithItsReason) {
    std::string err;
    EXPECT_FALSE(xml::Document::load_text("<a><b></a>", &err));
    EXPECT_FALSE(err.empty());
}

// The schema's outside imports come from the catalog; without it nothing is fetched and the
// schema does not load.
TEST(Xml, SchemaCheckIsOfflineAndSaysWhatIsWrong) {
    const std::string minimal =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Faktura xmlns=\"http://crd.gov.pl/wzor/2025/06/25/13775/\"><Naglowek/></Faktura>";
    xml::Validation v = xml::validate_text(minimal, kFa3, kCatalog);
    EXPECT_TRUE(v.schema_loaded);
    EXPECT_FALSE(v.valid);
    ASSERT_FALSE(v.errors.empty());

    xml::Validation no_catalog = xml::validate_text(minimal, kFa3, "");
    EXPECT_FALSE(no_catalog.schema_loaded);
    EXPECT_FALSE(no_catalog.valid);

    xml::Validation missing = xml::validate_text(minimal, "/nonexistent/schemat.xsd", kCatalog);
    EXPECT_FALSE(missing.schema_loaded);
    EXPECT_FALSE(missing.valid);
}

namespace {

// Entities defined in a document type, referenced many times: a text asked for would expand
// them without end.
std::string entity_bomb(int references) {
    std::string s = "<?xml version=\"1.0\"?>\n<!DOCTYPE Faktura [<!ENTITY e \"";
    s.append(50000, 'a').append("\">]>\n<Faktura><P_1>");
    for (int i = 0; i < references; ++i) s += "&e;";
    s += "</P_1></Faktura>";
    return s;
}

std::string many_attributes(int n) {
    std::string s = "<Faktura><P_1";
    for (int i = 0; i < n; ++i) s += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return s + "/></Faktura>";
}

}  // namespace

TEST(Xml, OutsideFilesWithADoctypeOrTooManyAttributesAreRefusedUnread) {
    zel_test::TempDir dir("zel-xml");
    const std::string schema = dir.file("s.xsd");
    std::ofstream(schema) << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                             "<xs:element name=\"Faktura\"/></xs:schema>";
    struct Case {
        const char* what;
        std::string text;
        const char* said;
    };
    const Case cases[] = {
        {"entities", entity_bomb(20000), "DOCTYPE"},
        {"a document type without entities",
         "<?xml version=\"1.0\"?><!DOCTYPE Faktura SYSTEM \"f.dtd\"><Faktura/>", "DOCTYPE"},
        {"attributes", many_attributes(100000), "atrybutach"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("in.xml");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        std::string error;
        EXPECT_FALSE(xml::Document::load_file(path, &error));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(xml::Document::load_text(c.text, &error));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        for (const xml::Validation& v :
             {xml::validate_file(path, schema), xml::validate_text(c.text, schema),
              xml::validate_file_streamed(path, schema)}) {
            EXPECT_FALSE(v.valid);
            ASSERT_FALSE(v.errors.empty());
            EXPECT_NE(v.errors.front().find(c.said), std::string::npos) << v.errors.front();
        }
    }
    // What the check passes over: quotes and "=" in comments, instructions and CDATA, and a
    // sound element of a few attributes.
    const std::string sound =
        "<?xml version=\"1.0\"?><!-- it's a=b --><?pi x='1?><Faktura a=\"1\" b='2'>"
        "<![CDATA[x=1 ' y]]></Faktura>";
    auto d = xml::Document::load_text(sound);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->root().attribute("b").value_or(""), "2");
    EXPECT_TRUE(xml::validate_text(sound, schema).valid);
}

// A well-formed file past one of the parser's limits is refused with the limit named at its
// line, not as the fault the parser goes on to report after it stopped ("Extra content at the
// end of the document"); a file just within them reads whole.
TEST(Xml, OutsideFilesPastTheParsersLimitsAreRefusedWithTheLimitNamed) {
    zel_test::TempDir dir("zel-xml");
    const std::string text(50u << 20, 'x');
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "<e>";
        for (int i = 0; i < depth; ++i) s += "</e>";
        return "<a>" + s + "</a>";
    };
    struct Case {
        const char* what;
        std::string text;
        const char* said;  // nullptr: the file reads
    };
    const Case cases[] = {
        {"a text of 50 MB", "<a>\n<b>" + text + "</b>\n</a>",
         "linia 2: tekst elementu dluzszy niz 10 000 000 bajtow"},
        {"an attribute value of 10 000 001 bytes", "<a b=\"" + text.substr(0, 10000001) + "\"/>",
         "wartosc atrybutu dluzsza niz 10 000 000 bajtow"},
        {"elements nested 300 deep", nested(300), "glebiej niz 256 poziomow"},
        {"a text of 9 000 000 bytes", "<a><b>" + text.substr(0, 9000000) + "</b></a>", nullptr},
        {"elements nested 200 deep", nested(200), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("in.xml");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        for (bool from_file : {true, false}) {
            std::string error;
            bool past = !c.said;
            const std::optional<xml::Document> d =
                from_file ? xml::Document::load_file(path, &error, &past)
                          : xml::Document::load_text(c.text, &error, &past);
            EXPECT_EQ(d.has_value(), !c.said) << error;
            EXPECT_EQ(past, c.said != nullptr);
            if (c.said) {
                EXPECT_NE(error.find(c.said), std::string::npos) << error;
            }
        }
    }
    // Other refusals are no limit.
    bool past = true;
    EXPECT_FALSE(xml::Document::load_text("<a><b></a>", nullptr, &past));
    EXPECT_FALSE(past);
    EXPECT_FALSE(xml::Document::load_text("<!DOCTYPE a><a/>", nullptr, &past));
    EXPECT_FALSE(past);
    EXPECT_FALSE(xml::Document::load_text(std::string(65u << 20, ' ') + "<a/>", nullptr, &past));
    EXPECT_TRUE(past);
}
