#include "records/GameDocument.h"

#include "records/Mxq.h"
#include "records/Pgn.h"
#include "records/PgnWriter.h"
#include "records/Xqf.h"
#include "rules/Gbk.h"
#include "rules/StringTable.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// The string table's text n with its "%s" replaced by field.
std::string Message(int n, const std::string& field)
{
    std::string text = LoadStr(n);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, field);
    return text;
}

// The extension of a file name in lower case, without the dot.
std::string Extension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// The first n characters of a UTF-8 text.
std::string FirstCharacters(const std::string& utf8, size_t n)
{
    size_t count = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Each character starts with a byte that is not a continuation byte.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && count++ == n)
            return utf8.substr(0, i);
    }
    return utf8;
}

} // namespace

TGameDocument::TGameDocument(const std::string& programFolder)
    : m_Journal(programFolder + "log")
{
}

std::vector<TPgnGameSummary> TGameDocument::ListGames(const std::string& path)
{
    const std::string ext = Extension(path);
    std::string text;
    if (ext == "pgn")
        return ReadPgnFileText(path, text) ? ListPgnGames(text) : std::vector<TPgnGameSummary>();
    if (ext != "mxq" && ext != "xqf")
        return {};
    TccPosition game;
    TGameReadNote note;
    if (!(ext == "mxq" ? LoadMxqFile(game, path) : LoadXqfFile(game, path, note)))
        return {};
    TPgnGameSummary one;
    static_cast<TccGameTags&>(one.Tags) = game;
    one.Moves = game.LastIndex();
    one.Note = note;
    return {one};
}

bool TGameDocument::Open(
    const std::string& path, TccPosition& game, std::string& error, int number, std::string* notice, TGameTree* tree)
{
    error.clear();
    if (notice)
        notice->clear();
    std::error_code ec;
    const std::string ext = Extension(path);
    if (!std::filesystem::exists(path, ec) || (ext != "pgn" && ext != "mxq" && ext != "xqf"))
        return false;
    TccPosition loaded;
    TGameTree loadedTree;
    TGameReadNote note;
    bool ok = false;
    bool collection = false;
    if (ext == "pgn") {
        std::string text;
        if (ReadPgnFileText(path, text)) {
            ok = LoadPgnText(loaded, text, &note, number, tree ? &loadedTree : nullptr);
            collection = ok && (number > 0 || ListPgnGames(text).size() > 1);
        }
    } else if (ext == "mxq") {
        ok = LoadMxqFile(loaded, path);
        loadedTree = TreeOfHistory(loaded);
    } else {
        ok = LoadXqfFile(loaded, path, note, tree ? &loadedTree : nullptr);
    }
    if (!ok) {
        error = Message(ext == "pgn" ? 914 : ext == "mxq" ? 915 : 7009, path);
        return false;
    }
    game = std::move(loaded);
    if (tree)
        *tree = std::move(loadedTree);
    m_FileName = ext == "pgn" && !collection ? path : std::string();
    m_SaveXqf = false;
    m_SaveNotation = NotationOfTags(game);
    if (notice)
        *notice = DescribeReadNote(note);
    return true;
}

bool TGameDocument::Save(const TccPosition& game)
{
    if (m_FileName.empty())
        return false;
    WritePgnFile(m_FileName, game);
    return true;
}

void TGameDocument::SaveAs(const std::string& path, const TccPosition& game)
{
    WritePgnFile(path, game);
    m_FileName = path;
    m_SaveXqf = false;
    m_SaveNotation = TNotation::Chinese;
}

bool TGameDocument::Save(const TccPosition& game, const TGameTree& tree)
{
    if (m_FileName.empty())
        return false;
    if (m_SaveXqf)
        WriteXqfFile(m_FileName, game, tree);
    else
        WritePgnFile(m_FileName, game, tree, m_SaveNotation);
    return true;
}

void TGameDocument::SaveAs(const std::string& path, const TccPosition& game, const TGameTree& tree, TNotation notation)
{
    const bool xqf = Extension(path) == "xqf";
    if (xqf)
        WriteXqfFile(path, game, tree);
    else
        WritePgnFile(path, game, tree, notation);
    m_FileName = path;
    m_SaveXqf = xqf;
    m_SaveNotation = notation;
}

std::string TGameDocument::PositionText(const TccPosition& game)
{
    return GbkToUtf8(PositionClipText(game));
}

std::string TGameDocument::GameListText(const TccPosition& game)
{
    return GbkToUtf8(GameListClipText(game));
}

std::string TGameDocument::GameListText(const TccPosition& game, const TGameTree& tree)
{
    return GbkToUtf8(GameListClipText(game, tree));
}

bool TGameDocument::PastePosition(const std::string& clip, std::string& fen, std::string& error)
{
    error.clear();
    if (clip.empty())
        return false;
    std::string text = Utf8ToGbk(FirstCharacters(clip, 254));
    if (!TccPosition::CheckFenText(text)) {
        error = Message(913, GbkToUtf8(text));
        return false;
    }
    fen = text;
    return true;
}

bool TGameDocument::PasteGameList(
    const std::string& clip, TccPosition& game, std::string& error, std::string* notice, TGameTree* tree)
{
    error.clear();
    if (notice)
        notice->clear();
    if (clip.empty())
        return false;
    const std::string text = Utf8ToGbk(clip);
    TccPosition pasted;
    TGameTree pastedTree;
    TGameReadNote note;
    if (!LoadPgnText(pasted, text, &note, 0, tree ? &pastedTree : nullptr)) {
        error = LoadStr(916);
        return false;
    }
    pasted.ResetTags(); // the tags read are dropped: a pasted game starts with reset tags
    game = std::move(pasted);
    if (tree)
        *tree = std::move(pastedTree);
    if (notice) {
        const size_t games = ListPgnGames(text).size();
        std::string several;
        if (games > 1) {
            several = LoadStr(7008);
            several.replace(several.find("%d"), 2, std::to_string(games));
        }
        const std::string unread = DescribeReadNote(note);
        *notice = several.empty() || unread.empty() ? several + unread : several + " " + unread;
    }
    return true;
}

void TGameDocument::TakeOver(const TccPosition& game)
{
    m_Journal.Archive();
    m_Journal.WriteWhole(game);
}

void TGameDocument::TakeOver(const TccPosition& game, const TGameTree& tree)
{
    m_Journal.Archive();
    m_Journal.WriteWhole(game, tree);
}

TGameDocument::TFirstGame TGameDocument::ChooseFirstGame(const std::vector<std::string>& arguments)
{
    TFirstGame first;
    std::error_code ec;
    const std::string journal = m_Journal.FileName();
    const bool journalExists = std::filesystem::exists(journal, ec);
    std::string error;
    if (arguments.size() == 2 && Open(arguments[0], first.Game, error, 0, nullptr, &first.Tree))
        first.Source = fgCommandLine;
    if (!error.empty())
        first.Errors.push_back(error);
    if (!m_Journal.Open())
        first.Errors.push_back(m_Journal.OpenError());
    if (first.Source == fgCommandLine) {
        TakeOver(first.Game, first.Tree);
    } else if (journalExists && LoadPgnFile(first.Game, journal, nullptr, 0, &first.Tree)) {
        first.Source = fgJournal;
    } else {
        first.Game = TccPosition();
        first.Tree.Clear();
        m_Journal.Clear();
    }
    return first;
}
