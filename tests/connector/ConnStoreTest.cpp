#include "connector/ConnConfig.h"
#include "db/Sqlite.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

TConnConfig Scheme(const std::string& name)
{
    TConnConfig c;
    c.proj_name = name;
    c.title = "对局;XQ";
    c.x = 31;
    c.y = 42;
    c.formx = 41;
    c.formy = 92;
    c.mask_radius = 7;
    c.square_width = 39;
    for (int code = 1; code < PieceCodeCount; ++code)
        c.SetSignature(code, 1000 + code);
    c.bp = 4294967295LL;
    return c;
}

class ConnStoreTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TSqliteDatabase Db {Dir.File("connect.bin"), TSqliteDatabase::omCreate};
    void SetUp() override { TConnStore::EnsureTable(Db); }
    int Rows()
    {
        auto st = Db.Prepare("select count(*) from conn");
        st.Step();
        return static_cast<int>(st.Int(0));
    }
};

TEST_F(ConnStoreTest, SavedSchemesComeBackWhole)
{
    TConnStore store(Db);
    store.Save(Scheme("甲"), "");
    store.Save(Scheme("乙"), "");
    const auto list = store.List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], Scheme("甲"));
    EXPECT_EQ(list[1].proj_name, "乙");
    EXPECT_EQ(list[1].bp, 4294967295LL); // the largest signature survives
    EXPECT_EQ(list[1].mask_radius, 7); // square_width and mask_radius read by name
    EXPECT_EQ(list[1].square_width, 39);
    EXPECT_EQ(store.Find("乙"), Scheme("乙"));
    EXPECT_FALSE(store.Find("丙").has_value());
}

TEST_F(ConnStoreTest, SignaturesAreStoredAsTheirDecimalValue)
{
    TConnStore store(Db);
    store.Save(Scheme("甲"), "");
    auto st = Db.Prepare("select bp, typeof(bp), rk from conn");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Text(0), "4294967295");
    EXPECT_EQ(st.Text(1), "integer");
    EXPECT_EQ(st.Int(2), 1001);
}

TEST_F(ConnStoreTest, RenamingReplacesTheRow)
{
    TConnStore store(Db);
    store.Save(Scheme("甲"), "");
    store.Save(Scheme("乙"), "");
    TConnConfig renamed = Scheme("丙");
    renamed.x = 5;
    store.Save(renamed, "甲");
    EXPECT_EQ(Rows(), 2);
    EXPECT_FALSE(store.NameTaken("甲"));
    EXPECT_TRUE(store.NameTaken("丙"));
    EXPECT_EQ(store.Find("丙")->x, 5);
}

TEST_F(ConnStoreTest, DeletingAndTheNameTest)
{
    TConnStore store(Db);
    store.Save(Scheme("甲"), "");
    EXPECT_TRUE(store.NameTaken("甲"));
    EXPECT_FALSE(store.NameTaken("甲 "));
    store.Delete("甲");
    EXPECT_FALSE(store.NameTaken("甲"));
    EXPECT_EQ(Rows(), 0);
}

TEST_F(ConnStoreTest, TheKeyRefusesASecondSchemeOfTheSameName)
{
    TConnStore store(Db);
    store.Save(Scheme("甲"), "");
    EXPECT_THROW(store.Save(Scheme("甲"), ""), TSqliteError);
    EXPECT_EQ(Rows(), 1);
}

TEST_F(ConnStoreTest, NamesWithQuotesAreOnlyData)
{
    TConnStore store(Db);
    const std::string name = "x'; drop table conn; --";
    store.Save(Scheme(name), "");
    EXPECT_TRUE(store.NameTaken(name));
    store.Delete(name);
    EXPECT_EQ(Rows(), 0);
}

TEST_F(ConnStoreTest, TheTableIsMadeOnce)
{
    TConnStore(Db).Save(Scheme("甲"), "");
    TConnStore::EnsureTable(Db);
    EXPECT_EQ(Rows(), 1);
}

TEST(ConnConfig, KeywordsSkipEmptyPieces)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"A;;B", {"A", "B"}},
        {"象棋", {"象棋"}},
        {";", {}},
        {"", {}},
        {";A;", {"A"}},
    };
    for (const auto& [title, words] : cases) {
        TConnConfig c;
        c.title = title;
        EXPECT_EQ(c.Keywords(), words) << title;
    }
}

TEST(ConnConfig, SamplingAndClickPointsOfTheFarCell)
{
    TConnConfig c;
    c.x = 100;
    c.y = 50;
    c.square_width = 39;
    c.mask_radius = 8;
    EXPECT_EQ(c.SampleLeft(8) + c.mask_radius, 100 + 320);
    EXPECT_EQ(c.ClickX(8), 100 + 312);
    EXPECT_EQ(c.SampleTop(9) + c.mask_radius, 50 + 360);
    EXPECT_EQ(c.ClickY(9), 50 + 351);
}

TEST(ConnConfig, CalibrationCellsHoldTheirPiecesInTheInitialPosition)
{
    // The initial position cell by cell (' ' empty).
    const std::string cells = "rnbakabnr"
                              "         "
                              " c     c "
                              "p p p p p"
                              "         "
                              "         "
                              "P P P P P"
                              " C     C "
                              "         "
                              "RNBAKABNR";
    for (int code = 1; code < PieceCodeCount; ++code)
        EXPECT_EQ(cells[static_cast<size_t>(CalibrationCell(code))], PieceLetters[code]) << code;
}

} // namespace
