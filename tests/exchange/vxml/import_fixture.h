// The posting of imported suite-XML documents on the sales save's data folder (goods A and B in
// warehouse 1 with their lots): the standard warehouse and sales kinds, the customer table, the
// import's settings, suite-XML files written from small texts, and the reader placed on a
// document as the import's document loop places it (on the children of its type element).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/documents.h"
#include "exchange/vxml/import_posting.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/numfmt.h"
#include "platform/toolkit/xml_tree.h"
#include "tests/sales/driver/driver_fixture.h"

namespace import_testing {

using namespace driver_testing;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;

// Elements of a suite-XML file: a value as a field of its node, a value as a block (a node of
// its own name holding it), a node.
inline std::string x_field(const std::string& name, const std::string& v) {
    return "<" + name + ">" + v + "</" + name + ">";
}
inline std::string x_block(const std::string& name, const std::string& v) {
    return "<" + name + ">" + x_field(name, v) + "</" + name + ">";
}
inline std::string x_node(const std::string& name, const std::string& inner) {
    return "<" + name + ">" + inner + "</" + name + ">";
}
inline std::string rate(double procent, int rodzaj = 1) {
    return x_node("StawkaVAT",
                  x_field("ProcentVAT", platform::alltrim(platform::str(procent, 6, 2))) +
                      x_block("RodzajVAT", std::to_string(rodzaj)));
}
// One document of the file: its type code and the type element's children.
inline std::string document(const std::string& type, int type_number, const std::string& inner) {
    return x_node("Dokument", x_field("TypDokumentu", std::to_string(type_number)) +
                                  x_node("DaneDokumentu", x_node(type, inner)));
}

// An invoice of the file: its lines and the footer's totals.
struct SaleLine {
    const char* goods;
    const char* ilosc;
    const char* cena;
    const char* netto;
    const char* vat;
};

inline std::string buyer() {
    return x_node("Kupujacy", x_field("SkrotNazwy", "ODBIORCA") +
                                  x_field("Nazwa", "Odbiorca hurtowy") +
                                  x_block("NIP", "7251801126") + x_block("Miejscowosc", "Lodz"));
}

inline std::string lines_of(const std::vector<SaleLine>& ls) {
    std::string lines;
    for (const SaleLine& l : ls)
        lines +=
            x_node("Pozycja", x_node("Towar", x_field("Skrot", l.goods)) + rate(23) +
                                  x_field("Ilosc", l.ilosc) + x_field("CenaSprzedazy", l.cena) +
                                  x_field("WartoscNETTO", l.netto) + x_field("WartoscVAT", l.vat));
    return lines;
}

inline std::string invoice(const std::vector<SaleLine>& ls, const char* netto, const char* vat) {
    const std::string header =
        x_block("SymbolDokumentu", "Fv") + x_field("NumerWlasciwyDok", "12") +
        x_field("DataDokumentu", "14.03.2024") + x_field("NumerDokumentu", "FV 12/2024") +
        x_field("DataSprzedazy", "13.03.2024") + x_field("TerminPlatnosci", "28.03.2024") +
        x_field("DataObowPodat", "14.03.2024") + x_block("NETTO_BRUTTO", "1") + buyer();
    return document(
        "FV", 1,
        x_node("Naglowek", header) + x_node("Tabela-pozycje", lines_of(ls)) +
            x_node("Stopka", x_field("WartoscNETTO", netto) + x_field("WartoscVAT", vat)));
}

class ImportTest : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
        for (const char* k : {"Ww ", "Pw ", "Pz ", "Fo "}) {
            const bool in = std::string(k) != "Ww ";
            add("dokument", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"dokument", Value(k)},
                             {"nazwa_dok", Value(k)},
                             {"oper_kier", Value(in ? "z" : "s")},
                             {"magazyn", Value(std::string(k) == "Pz " ? "3" : "1")},
                             {"vat", Value("0")}});
        }
        // A sales invoice of the VAT register and a customer order.
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Fv ")},
                         {"nazwa_dok", Value("Faktura VAT")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("3")},
                         {"vat", Value("0")},
                         {"fiskalny", Value("0")},
                         {"rodz_ewid", Value("FV")}});
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Zm ")},
                         {"nazwa_dok", Value("Zamowienie")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("7")},
                         {"vat", Value("0")}});
        ASSERT_TRUE(documents::przep_dok());
        settings();
    }
    void TearDown() override {
        tk::ie_destroy();
        stock::set_journal_point_hook({});
        DriverSave::TearDown();
    }
    void open_import_tables() {
        ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
        ASSERT_TRUE(documents::przep_dok());
    }
    // The import's settings and the program parameters the posting reads.
    void settings() {
        set("vxml_mag", Value(1));
        set("vxml_wmag", Value(false));
        set("vxml_amat", Value(false));
        set("vxml_infod", Value(false));
        set("vxml_kojar", Value(2));
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        set("sp_net_zak", Value(true));
        set("sp_vat_zk", Value(1));
        set("sp_kntopak", Value(false));
        set("sp_jm", Value(""));
        set("pikoperator", Value("TEST"));
        set("cDokPierw", Value("FV 7 01.03.2024"));
    }
    // A fresh run (another station) with the import's tables.
    void restart_import(const std::string& work = {}) {
        restart(work);
        if (HasFatalFailure()) return;
        open_import_tables();
        settings();
    }
    // The same after a start of the run made already (a kill loop's prepared process makes it
    // once for every child).
    void open_import() {
        open_run_tables();
        if (HasFatalFailure()) return;
        open_import_tables();
        settings();
    }
    // The file with the documents, read into the tree; the reader on document n (from 1) of
    // type `type`.
    void read_file(const std::vector<std::string>& documents) {
        std::string docs;
        for (const std::string& d : documents) docs += d;
        const std::string path = dir + "/import" + std::to_string(getpid()) + ".xml";
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            << x_node("VORNA_Eksport",
                                      x_node("Id_pliku", x_field("Wersja", "33.02")) +
                                          x_node("Dane-dokumenty", docs));
        exchange::fimp_pl(std::string("LATIN2"));
        std::string err;
        ASSERT_TRUE(tk::ie_import("xml\\vxml.txt", path, err)) << err;
    }
    void on_document(int n, const std::string& type) {
        std::string e;
        ASSERT_TRUE(exchange::va_childnode(std::string("VORNA_Eksport"), e)) << e;
        ASSERT_TRUE(exchange::va_childnode(std::string("Dane-dokumenty"), e)) << e;
        ASSERT_TRUE(tk::ie_nodetop());
        for (int i = 1; i < n; ++i) ASSERT_TRUE(tk::ie_nextnode());
        ASSERT_TRUE(exchange::va_childnode(std::nullopt, e)) << e;
        ASSERT_TRUE(exchange::va_childnode(std::string("DaneDokumentu"), e)) << e;
        ASSERT_TRUE(exchange::va_childnode(type, e)) << e;
    }
    // After a posting that lets the run go on, the reader is on the document's level: one
    // level up the node left is the type element.
    void expect_on_document_level(const std::string& type) {
        ASSERT_TRUE(tk::ie_parentnode());
        EXPECT_EQ(tk::ie_name(), type);
    }

    // Live records of a table whose field has the value.
    std::vector<uint32_t> where(const char* alias, const char* f, const std::string& v) {
        std::vector<uint32_t> out;
        db::WorkArea& w = area(alias);
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted() && platform::alltrim(db::field_text(w, f)) == v)
                out.push_back(r);
        }
        return out;
    }
    double zdjete_total() {
        db::WorkArea& s = area("stan_mag");
        double t = 0;
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (!s.table().deleted()) t += db::field_num(s, "zdjety");
        }
        return t;
    }
    // The lot of a price of a goods item in warehouse 1: its quantity, -1 when there is none.
    double lot_of(const char* mat, double cena) {
        for (const Row& r : records("0 ", mat, 1))
            if (r.cena == cena) return r.ilosc;
        return -1;
    }
};

}  // namespace import_testing
