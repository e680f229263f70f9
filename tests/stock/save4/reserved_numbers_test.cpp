// A save gives the journal's new records their master numbers with its stage mark; the replay
// writes each record whole, memo texts included, and a number another station took meanwhile
// is given anew.
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "../journal_fixture.h"

namespace {

using namespace journal_testing;

class Save4Journal : public JournalTest {};

TEST_F(Save4Journal, NumbersGivenWithTheMarkAreUsedAndATakenOneIsGivenAnew) {
    ASSERT_TRUE(lock_masters());
    {
        // Card A carries a description of its own, which the save must keep.
        ASSERT_NE(seek_card("A"), 0u);
        db::put_field(area("STAN_MAG"), "opis", Value("karta A"));
        area("STAN_MAG").table().flush_record();
        // Card B's description is taken off by the save: the replay clears it in the master.
        ASSERT_NE(seek_card("B"), 0u);
        db::put_field(area("STAN_MAG"), "opis", Value("karta B"));
        area("STAN_MAG").table().flush_record();
    }
    const uint32_t headers = area("NAGLOWEK").table().record_count();
    const uint32_t items = area("POZYCJE").table().record_count();
    const uint32_t stock_records = area("STAN_MAG").table().record_count();
    ASSERT_TRUE(stock::old_trans(Value("0001"), Value(false)));
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    ASSERT_TRUE(fill_journal(1, 1, {{"A", 1}, {"B", 2}, {"E", 3}}));
    db::put_field(area("TRANNAGL"), "opis", Value("dostawa pilna"));
    {
        db::WorkArea& j = area("TRANMAG");
        int copies = 0;
        for (uint32_t r = 1; r <= j.table().record_count(); ++r) {
            j.go_to(r);
            if (platform::alltrim(db::field_text(j, "material")) == "B") {
                db::put_field(j, "opis", Value(""));
                ++copies;
            }
        }
        j.table().flush_record();
        ASSERT_EQ(copies, 1);
    }
    stock::reserve_new_records();
    stock::zazn_wyk(stock::kStageComplete);

    auto reserved = [&](const char* alias, uint32_t first) {
        db::WorkArea& j = area(alias);
        std::vector<double> out;
        for (uint32_t r = first; r <= j.table().record_count(); ++r) {
            j.go_to(r);
            if (db::field_num(j, "TRANOPER") == stock::kOpAppend)
                out.push_back(db::field_num(j, "TRANRECNO"));
        }
        return out;
    };
    EXPECT_EQ(reserved("TRANNAGL", 2), std::vector<double>{headers + 1.0});
    EXPECT_EQ(reserved("TRANPOZ", 1), (std::vector<double>{items + 1.0, items + 2.0, items + 3.0}));
    EXPECT_EQ(reserved("TRANMAG", 1), std::vector<double>{stock_records + 1.0});

    // Another record reaches POZYCJE at the first reserved number before the replay.
    {
        db::WorkArea& p = area("POZYCJE");
        db::AreaGuard g(p.number());
        ASSERT_TRUE(p.append_blank(false));
        db::put_field(p, "przeds", Value("0001"));
        db::put_field(p, "zaklad", Value("1"));
        db::put_field(p, "odnosnik", Value("    77"));
        db::put_field(p, "material", Value("C"));
        p.table().flush_record();
        ASSERT_EQ(p.recno(), items + 1);
    }
    ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    db::_db_unlock(2);

    EXPECT_EQ(records("POZYCJE", "odnosnik", "77"), std::vector<uint32_t>{items + 1});
    EXPECT_EQ(records("POZYCJE", "odnosnik", "1"),
              (std::vector<uint32_t>{items + 2, items + 3, items + 4}));
    const std::vector<uint32_t> header = records("NAGLOWEK", "odnosnik", "1");
    ASSERT_EQ(header, std::vector<uint32_t>{headers + 1});
    area("NAGLOWEK").go_to(header[0]);
    EXPECT_EQ(db::field_value(area("NAGLOWEK"), "opis").as_str(), "dostawa pilna");
    EXPECT_EQ(on_hand("A"), 9);
    EXPECT_EQ(db::field_value(area("STAN_MAG"), "opis").as_str(), "karta A");
    EXPECT_EQ(on_hand("B"), 8);
    EXPECT_EQ(db::field_value(area("STAN_MAG"), "opis").as_str(), "");
    EXPECT_EQ(seek_card("E"), stock_records + 1);
    EXPECT_EQ(on_hand("E"), -3);
    for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) expect_tags_agree(t);
}

// Which journal records get a number, by their operation and number as the journal holds
// them: an append or a change without a number gets the next one and becomes an append (its
// operation written as a put writes it), every other record is left as it was, and the
// journal's tags follow the records.
TEST_F(Save4Journal, OnlyRecordsWithoutANumberAreNumberedAndBecomeAppends) {
    struct Case {
        const char* oper;   // TRANOPER's bytes before
        double recno;       // TRANRECNO before
        const char* after;  // TRANOPER's bytes after
        bool numbered;
    };
    const Case cases[] = {
        {"  7", 0, "  7", true},  {" 10", 0, "  7", true},  {" 10", 2, " 10", false},
        {"  5", 0, "  5", false}, {"  7", 3, "  7", false}, {"007", 0, "  7", true},
    };
    const size_t n = std::size(cases);
    ASSERT_TRUE(lock_masters());
    const uint32_t items = area("POZYCJE").table().record_count();
    ASSERT_TRUE(stock::old_trans(Value("0001"), Value(false)));
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    std::vector<Line> lines;
    for (size_t i = 0; i < n; ++i) lines.push_back({i % 2 ? "B" : "A", 1});
    ASSERT_TRUE(fill_journal(1, 1, lines));
    db::WorkArea& j = area("TRANPOZ");
    ASSERT_EQ(j.table().record_count(), n);
    const int oper = db::field_at(j, "TRANOPER");
    const db::Field& oper_field = j.table().fields()[static_cast<size_t>(oper)];
    ASSERT_EQ(oper_field.length, 3);
    for (size_t i = 0; i < n; ++i) {
        j.go_to(static_cast<uint32_t>(i + 1));
        std::string image(j.table().image());
        std::copy_n(cases[i].oper, 3, image.data() + oper_field.offset);
        j.table().put_image(image);
        db::put_field(j, "TRANRECNO", Value(cases[i].recno));
    }
    j.table().flush_record();
    stock::reserve_new_records();

    double next = items;
    for (size_t i = 0; i < n; ++i) {
        j.go_to(static_cast<uint32_t>(i + 1));
        EXPECT_EQ(j.table().raw(oper), cases[i].after) << "record " << i + 1;
        EXPECT_EQ(db::field_num(j, "TRANRECNO"), cases[i].numbered ? ++next : cases[i].recno)
            << "record " << i + 1;
    }
    expect_tags_agree("TRANPOZ");
    stock::zamk_all1(Value(true), Value(true), {}, {}, Value(0));
}

}  // namespace

namespace {

using namespace journal_testing;

class Save4Numbering : public JournalTest {
  protected:
    // The replay's points whose names begin with "reserved" while a replay runs.
    std::vector<std::string> numbering_points(const std::function<bool()>& replay) {
        std::vector<std::string> seen;
        stock::set_journal_point_hook([&](std::string_view p) {
            if (p.starts_with("reserved")) seen.emplace_back(p);
        });
        const bool ok = replay();
        stock::set_journal_point_hook({});
        EXPECT_TRUE(ok);
        return seen;
    }
};

// A journal the save numbered with its mark is not walked for numbers again by its replay; the
// next journal, made after it and numbered by no one, is numbered by its replay.
TEST_F(Save4Numbering, OnlyAJournalNobodyNumberedIsNumberedByTheReplay) {
    const uint32_t items = area("POZYCJE").table().record_count();
    const uint32_t stock_records = area("STAN_MAG").table().record_count();
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::old_trans(Value("0001"), Value(false)));
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    ASSERT_TRUE(fill_journal(1, 1, {{"A", 1}, {"E", 3}}));
    stock::reserve_new_records();
    stock::zazn_wyk(stock::kStageComplete);
    EXPECT_TRUE(numbering_points([] {
                    return stock::wpisz_trans(Value("0001"), Value(false), Value(true));
                }).empty());
    db::_db_unlock(2);

    // The same shape of journal again, as a save that gives no numbers with its mark leaves it.
    const std::vector<std::string> second = numbering_points(
        [&] { return save_document(2, 2, {{"A", 1}, {"F", 2}}); });
    EXPECT_EQ(second, (std::vector<std::string>{"reserved NAGLOWEK", "reserved POZYCJE",
                                               "reserved STAN_MAG"}));

    EXPECT_EQ(records("POZYCJE", "odnosnik", "1"), (std::vector<uint32_t>{items + 1, items + 2}));
    EXPECT_EQ(records("POZYCJE", "odnosnik", "2"), (std::vector<uint32_t>{items + 3, items + 4}));
    EXPECT_EQ(seek_card("E"), stock_records + 1);
    EXPECT_EQ(seek_card("F"), stock_records + 2);
    EXPECT_EQ(on_hand("A"), 8);
    EXPECT_EQ(on_hand("E"), -3);
    EXPECT_EQ(on_hand("F"), -2);
    for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) expect_tags_agree(t);
}

}  // namespace
