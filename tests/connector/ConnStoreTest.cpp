/*
 * Exercises the scheme store on a database file in a temporary directory, and the values a scheme
 * computes from its fields: keywords, sample and click points, calibration cells. The fixture
 * opens the file and makes the table before each test, so a test begins with no rows. Scheme()
 * builds a filled-in scheme that tests save, read back through the store and compare, or look up
 * with plain SQL to see the stored form. The last test works without the fixture, because it must
 * begin with a table that lacks the later columns.
 */
#include "connector/ConnConfig.h"
#include "db/Sqlite.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// Gives each piece code a signature of its own, so that two columns swapped in saving or reading
// would show up when schemes are compared.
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
    // Starts at 1 because code 0 is the empty cell, not a piece. Code 1 gets 1001, the number a
    // test below expects in column rk.
    for (int code = 1; code < PieceCodeCount; ++code)
        c.SetSignature(code, 1000 + code);
    // 4294967295 is 2^32 - 1, more than a signed 32-bit integer holds. It is set after the loop so
    // that no SetSignature call can replace it.
    c.bp = 4294967295LL;
    return c;
}

class ConnStoreTest : public ::testing::Test {
protected:
    TTempDir Dir;
    // Must be declared after Dir: its initialiser calls Dir.File, and the reverse order of
    // destruction lets go of the database before the directory.
    TSqliteDatabase Db {Dir.File("connect.bin"), TSqliteDatabase::omCreate};
    void SetUp() override { TConnStore::EnsureTable(Db); }
    // Counts with SQL of its own instead of List(), so a test can tell what is in the table apart
    // from what the store reports.
    int Rows()
    {
        auto st = Db.Prepare("select count(*) from conn");
        st.Step();
        return static_cast<int>(st.Int(0));
    }
};

// An empty second argument to Save means that no earlier scheme is replaced. The list is checked
// by index, so 甲 has to come before 乙, and the size is asserted first because list[1] would
// otherwise reach past the end.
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

// typeof() reports how SQLite holds the value: a number, not text. A signature squeezed through a
// signed 32-bit integer would come back as -1 here.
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

// The second argument of Save names the row the scheme takes the place of. Two schemes go in and
// one is renamed, so two rows must remain; adding without removing would leave three.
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
    // Names are compared exactly: one trailing space makes another name.
    EXPECT_FALSE(store.NameTaken("甲 "));
    store.Delete("甲");
    EXPECT_FALSE(store.NameTaken("甲"));
    EXPECT_EQ(Rows(), 0);
}

TEST_F(ConnStoreTest, TheKeyRefusesASecondSchemeOfTheSameName)
{
    TConnStore store(Db);
    store.Save(Scheme("甲"), "");
    // With no old name given, this save is a plain insert, so the taken name makes it throw, and
    // the first row stays.
    EXPECT_THROW(store.Save(Scheme("甲"), ""), TSqliteError);
    EXPECT_EQ(Rows(), 1);
}

// The quote in the name would end a string literal if the name were pasted into the SQL text.
// Saving, finding and deleting under that name must all work, and Rows() can count only if the
// table is still there.
TEST_F(ConnStoreTest, NamesWithQuotesAreOnlyData)
{
    TConnStore store(Db);
    const std::string name = "x'; drop table conn; --";
    store.Save(Scheme(name), "");
    EXPECT_TRUE(store.NameTaken(name));
    store.Delete(name);
    EXPECT_EQ(Rows(), 0);
}

// SetUp has already called EnsureTable once. The second call finds a table with a row in it and
// must leave both alone.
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

// Column 8 and row 9 are the farthest from cell 0, where a wrong step adds up most. Click points
// advance by square_width, 8 * 39 = 312 and 9 * 39 = 351. Sample points advance by one pixel more,
// 8 * 40 = 320 and 9 * 40 = 360. SampleLeft and SampleTop give the edge of the sampled square, so
// mask_radius is added to reach its centre.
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
    // A cell's index is row * 9 + column with black's back rank as row 0, so the only 'K' is at 9
    // * 9 + 4 = 85.
    for (int code = 1; code < PieceCodeCount; ++code)
        EXPECT_EQ(cells[static_cast<size_t>(CalibrationCell(code))], PieceLetters[code]) << code;
}

} // namespace

namespace {

// What a calibration adds lives in columns of its own: an older copy reads
// and writes the table as it always did, and a table it made is read here.
TEST(ConnStoreColumns, TheGridAndPicturesLiveInColumnsOlderCopiesDoNotRead)
{
    TTempDir dir;
    const std::string path = dir.File("connect.bin");
    TConnConfig scheme = Scheme("网页");
    // The fractions are multiples of 1/8, which binary floating point holds exactly, so the whole
    // scheme can be compared with == after the round trip.
    scheme.origin_x = 40.125;
    scheme.origin_y = 41.5;
    scheme.pitch_x = 62.5;
    scheme.pitch_y = 62.375;
    TCellPicture picture;
    picture.fill(77);
    scheme.pictures = TPieceModel({{5, picture}, {0, TCellPicture {}}}).ToBytes();
    // Given out of order on purpose: the check below expects them back in ascending order.
    scheme.SetEmptySignatures({7, 3, 4294967295u});
    // Differs from the 1 that a row without this column reads as, so a value that was not stored
    // would be noticed.
    scheme.exact = 0;
    {
        // A file an older copy made: the table of its time and one row.
        TSqliteDatabase older(path, TSqliteDatabase::omCreate);
        // EnsureTable is not called here, so the table keeps only the columns of CreateTableSql.
        older.Exec(TConnStore::CreateTableSql);
        older.Exec("insert into conn (proj_name, title, x, y, formx, formy, square_width, mask_radius, rk) "
                   "values ('旧', 'XQ', 30, 30, 40, 80, 39, 8, '123')");
        // Nothing can be added through a read-only connection, so List() has to cope with the
        // missing columns itself.
        TSqliteDatabase readOnly(path, TSqliteDatabase::omReadOnly);
        const auto list = TConnStore(readOnly).List();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_FALSE(list[0].HasGrid()) << "read without the later columns";
        EXPECT_EQ(list[0].exact, 1);
        EXPECT_EQ(list[0].rk, 123);
    }
    {
        TSqliteDatabase db(path, TSqliteDatabase::omReadWrite);
        TConnStore::EnsureTable(db); // adds the later columns
        TConnStore store(db);
        store.Save(scheme, "");
        const auto back = store.Find("网页");
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, scheme);
        EXPECT_EQ(back->EmptySignatures(), (std::vector<uint32_t> {3, 7, 4294967295u}));
        EXPECT_EQ(TPieceModel::FromBytes(back->pictures).References().size(), 2u);
        EXPECT_FALSE(store.Find("旧")->HasGrid());
        // An older copy lists by its own columns and stores by its own insert.
        auto st = db.Prepare("select proj_name, title, x, y, formx, formy, square_width, mask_radius, rk, ra, rb, "
                             "rn, rr, rc, rp, bk, ba, bb, bn, br, bc, bp from conn where proj_name='网页'");
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.Int(6), scheme.square_width);
        EXPECT_EQ(st.Text(21), "4294967295");
        // Deleting and inserting makes a new row, so the grid and pictures saved above must not
        // linger beside the signatures that replace them.
        db.Exec("delete from conn where proj_name='网页'");
        db.Exec("insert into conn (proj_name, title, x, y, formx, formy, square_width, mask_radius, rk) "
                "values ('网页', 'XQ', 31, 42, 41, 92, 39, 7, '1001')");
        const auto resaved = store.Find("网页");
        ASSERT_TRUE(resaved.has_value());
        EXPECT_FALSE(resaved->HasGrid()) << "the scheme an older copy saved reads by its signatures";
        EXPECT_TRUE(resaved->pictures.empty());
    }
}

} // namespace
