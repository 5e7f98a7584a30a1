#pragma once

#include "connector/CellPicture.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TSqliteDatabase;

// Piece codes of a reading of another program's board: 0 empty, 1 to 7 red
// king, advisor, bishop, knight, rook, cannon, pawn, 8 to 14 the same for
// black. The letter of code k is PieceLetters[k] ("Z" for 0 is never written).
constexpr const char* PieceLetters = "ZKABNRCPkabnrcp";
constexpr int PieceCodeCount = 15;
inline bool IsRedCode(int code)
{
    return code >= 1 && code <= 7;
}
inline bool IsBlackCode(int code)
{
    return code >= 8 && code <= 14;
}

// One connection scheme: how to find another Xiangqi program's window, where
// its board lies, and what each kind of piece looks like there.
struct TConnConfig {
    std::string proj_name; // unique name, at most 100 characters
    std::string title; // window-title keywords separated by ";"
    int32_t x = 0; // sampling point of the top-left cell, in the board window
    int32_t y = 0;
    int32_t formx = 0; // the same point in the top-level window
    int32_t formy = 0;
    int32_t mask_radius = 8; // half the side of the square sampled around each cell point
    int32_t square_width = 0; // cell pitch minus one
    // Signatures (CRC-32 values, upper half 0) in piece-code order 1 to 14.
    int64_t rk = 0, ra = 0, rb = 0, rn = 0, rr = 0, rc = 0, rp = 0;
    int64_t bk = 0, ba = 0, bb = 0, bn = 0, br = 0, bc = 0, bp = 0;
    // What a calibration adds to the fields above, kept in columns an older
    // copy does not read (a scheme made by one has none of it: pitch_x 0).
    // The grid in real numbers (the centre of the top-left cell and the
    // distances between cells), the pictures of the pieces and of the empty
    // cells (TPieceModel::ToBytes), the exact signatures of the empty cells
    // seen at calibration (decimal, separated by blanks), and exact: 1 when
    // the exact signatures alone read the calibration board (a board drawn
    // at a whole number of pixels a cell), so that only cells they do not
    // match need the pictures.
    double origin_x = 0;
    double origin_y = 0;
    double pitch_x = 0;
    double pitch_y = 0;
    std::string pictures;
    std::string empty_signatures;
    int32_t exact = 1;

    // The signature of code 1 to 14.
    int64_t Signature(int code) const;
    void SetSignature(int code, int64_t value);

    // The square sampled for cell (c, r): centred on x + c * (square_width + 1),
    // y + r * (square_width + 1), of side 2 * mask_radius.
    int SampleLeft(int c) const { return x + c * (square_width + 1) - mask_radius; }
    int SampleTop(int r) const { return y + r * (square_width + 1) - mask_radius; }
    // The point clicked for cell (c, r): the cell's centre on the grid when
    // the scheme has one; else one pixel nearer cell 0 per step.
    int ClickX(int c) const
    {
        return HasGrid() ? static_cast<int>(std::lround(origin_x + c * pitch_x)) : x + c * square_width;
    }
    int ClickY(int r) const
    {
        return HasGrid() ? static_cast<int>(std::lround(origin_y + r * pitch_y)) : y + r * square_width;
    }

    bool HasGrid() const { return pitch_x > 0 && pitch_y > 0; }
    TBoardGrid Grid() const { return {origin_x, origin_y, pitch_x, pitch_y}; }
    // The empty cells' signatures, sorted.
    std::vector<uint32_t> EmptySignatures() const;
    void SetEmptySignatures(const std::vector<uint32_t>& signatures);

    // The keywords of title: split at ";", empty pieces skipped.
    std::vector<std::string> Keywords() const;

    bool operator==(const TConnConfig&) const = default;
};

// The part of a window title that stays while the program plays, offered as
// a scheme's keyword: many programs add a state behind a separator ("XQ -
// 空闲", "XQ - 对局"), and a keyword holding it no longer finds the window
// once the state changes. The title is trimmed and cut at its first
// separator (" - ", "-", "—", "–", "|", "｜", "："), a separator with a blank
// before it taken before one without, where some text stays in front of
// it; a title without such a separator comes back trimmed.
std::string StableTitle(const std::string& title);

// The calibration cell of each code 1 to 14 in the initial position shown
// with red at the bottom (index 0 unused).
int CalibrationCell(int code);

// The schemes in the table "conn" of the connection database. Database errors
// pass through as TSqliteError.
class TConnStore {
public:
    explicit TConnStore(TSqliteDatabase& db);

    static const char* CreateTableSql;
    // Creates the table when the database has none, and adds the columns
    // of later versions to a table that lacks them.
    static void EnsureTable(TSqliteDatabase& db);
    // Adds the later columns; nothing when they are there or the file is
    // read-only (such a table is read without them).
    static void EnsureColumns(TSqliteDatabase& db);

    // Every scheme, in the table's order.
    std::vector<TConnConfig> List();
    std::optional<TConnConfig> Find(const std::string& name);
    // True when a scheme of that name is stored.
    bool NameTaken(const std::string& name);
    // Stores the scheme: the row of formerName (when not empty) is deleted,
    // then the scheme is inserted.
    void Save(const TConnConfig& config, const std::string& formerName);
    void Delete(const std::string& name);

private:
    TSqliteDatabase& m_Db;
};

// The scheme database (file "connect.bin" of the program folder), open for the
// whole run: made with the table "conn" when the file is missing; a file that
// is no scheme database is set aside (SetAsideDamagedFile) and a new one made.
// Null when no file can be used there: the link then has no schemes.
std::unique_ptr<TSqliteDatabase> OpenSchemeDatabase(const std::string& path);
