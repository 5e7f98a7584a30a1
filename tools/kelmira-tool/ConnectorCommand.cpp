#include "ConnectorCommand.h"

#include "connector/Connector.h"
#include "db/Sqlite.h"
#include "rules/Gbk.h"

#include <cstdio>
#include <map>
#include <optional>

namespace {

constexpr const char* kUsage
    = "usage: kelmira-tool connector windows\n"
      "       kelmira-tool connector calibrate --db FILE --name NAME --title KEYWORDS --at X,Y [--window ID]\n"
      "                                        [--radius R]\n"
      "       kelmira-tool connector read --db FILE --scheme NAME [--follow SECONDS] [--side red|black]\n"
      "                                   [--interval MS]\n"
      "  windows    the shown top-level windows, front first: id, size and position, title\n"
      "  calibrate  makes a scheme from a board that shows the initial position with red at the bottom;\n"
      "             X,Y is the centre of its top-left piece, in the window of --window or else in the\n"
      "             first shown window whose title holds one of the keywords (separated by ';');\n"
      "             the scheme is stored (replacing one of the same name) and printed\n"
      "  read       finds the scheme's window as the link does and prints the board it shows as a FEN,\n"
      "             or why the reading is not plausible; with --follow, then every move seen for\n"
      "             that many seconds\n";

// Options after the subcommand: --name value pairs.
std::optional<std::map<std::string, std::string>> Options(
    const std::vector<std::string>& args, const std::vector<std::string>& known, std::ostream& err)
{
    std::map<std::string, std::string> options;
    for (size_t i = 2; i < args.size(); i += 2) {
        bool ok = false;
        for (const auto& k : known)
            ok = ok || args[i] == k;
        if (!ok || i + 1 >= args.size()) {
            err << "kelmira-tool: " << (ok ? "missing value for " : "unknown option ") << args[i] << "\n" << kUsage;
            return std::nullopt;
        }
        options[args[i]] = args[i + 1];
    }
    return options;
}

bool ParsePoint(const std::string& text, TScreenPoint& p)
{
    int x = 0, y = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%d,%d%c", &x, &y, &extra) != 2)
        return false;
    p = {x, y};
    return true;
}

bool ParseInt(const std::string& text, long long& value, int base = 10)
{
    try {
        size_t used = 0;
        value = std::stoll(text, &used, base);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

std::string Hex(TWindowId id)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
    return text;
}

int Windows(IScreen& screen, std::ostream& out)
{
    for (TWindowId w : screen.TopLevelWindows(true)) {
        const auto rect = screen.WindowRect(w);
        if (!rect)
            continue; // gone meanwhile
        out << Hex(w) << " " << rect->Width << "x" << rect->Height << "+" << rect->X << "+" << rect->Y << " "
            << PrintableText(screen.WindowText(w)) << "\n";
    }
    return 0;
}

void PrintScheme(const TConnConfig& c, std::ostream& out)
{
    out << "pitch " << c.square_width + 1 << " (square_width " << c.square_width << "), point " << c.x << "," << c.y
        << " in the board window, " << c.formx << "," << c.formy << " in the top-level window, mask_radius "
        << c.mask_radius << "\n";
    if (c.HasGrid()) {
        char grid[160];
        std::snprintf(grid, sizeof grid, "grid %.2f x %.2f from %.2f,%.2f, %s\n", c.pitch_x, c.pitch_y, c.origin_x,
            c.origin_y, c.exact ? "exact signatures, pictures where they do not match" : "pictures");
        out << grid;
    }
    for (int code = 1; code < PieceCodeCount; ++code)
        out << PieceLetters[code] << " " << c.Signature(code) << (code == 7 || code == 14 ? "\n" : " ");
}

int Calibrate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, IScreen& screen)
{
    auto options = Options(args, {"--db", "--name", "--title", "--at", "--window", "--radius"}, err);
    if (!options)
        return 1;
    auto& o = *options;
    TScreenPoint at;
    if (o["--db"].empty() || o["--name"].empty() || o["--title"].empty() || !ParsePoint(o["--at"], at)) {
        err << "kelmira-tool: calibrate needs --db, --name, --title and --at X,Y\n" << kUsage;
        return 1;
    }
    TConnConfig scheme;
    scheme.proj_name = o["--name"];
    scheme.title = o["--title"];
    long long radius = 8;
    if (o.contains("--radius") && (!ParseInt(o["--radius"], radius) || radius < 1 || radius > 64)) {
        err << "kelmira-tool: --radius takes 1 to 64\n";
        return 1;
    }
    scheme.mask_radius = static_cast<int32_t>(radius);
    // The window the point is given in.
    TWindowId base = 0;
    if (o.contains("--window")) {
        long long id = 0;
        if (!ParseInt(o["--window"], id, 0) || id <= 0 || !screen.WindowExists(static_cast<TWindowId>(id))) {
            err << "kelmira-tool: no window " << o["--window"] << "\n";
            return 1;
        }
        base = static_cast<TWindowId>(id);
    } else {
        TConnConfig any = scheme;
        any.square_width = 0; // the size is not known yet
        base = FindSchemeWindow(screen, any);
        if (!base) {
            err << "kelmira-tool: no shown window whose title holds <" << scheme.title << ">\n";
            return 1;
        }
    }
    const auto baseRect = screen.WindowRect(base);
    const TScreenPoint onScreen {baseRect ? baseRect->X + at.X : 0, baseRect ? baseRect->Y + at.Y : 0};
    const TWindowId board = baseRect ? screen.WindowAt(onScreen) : 0;
    const auto boardRect = board ? screen.WindowRect(board) : std::nullopt;
    if (!boardRect) {
        err << "kelmira-tool: no window at " << at.X << "," << at.Y << "\n";
        return 1;
    }
    const TScreenPoint inBoard {onScreen.X - boardRect->X, onScreen.Y - boardRect->Y};
    TCalibrationReport report;
    if (!::Calibrate(screen, board, inBoard, scheme, report)) {
        err << "kelmira-tool: no board found at " << at.X << "," << at.Y << " in window " << Hex(board) << ": "
            << report.Describe() << "\n"
            << "The board must show the initial position, the point on the rook at its top-left corner, and the\n"
               "other rook of that row at least 136 pixels to the right, inside the window. Nothing was saved.\n";
        return 1;
    }
    try {
        TSqliteDatabase db(o["--db"], TSqliteDatabase::omCreate);
        TConnStore::EnsureTable(db);
        TConnStore store(db);
        store.Save(scheme, store.NameTaken(scheme.proj_name) ? scheme.proj_name : std::string());
    } catch (const TSqliteError& e) {
        err << "kelmira-tool: " << e.what() << "\n";
        return 1;
    }
    out << "scheme " << scheme.proj_name << " saved in " << o["--db"] << " (board window " << Hex(board)
        << "): " << report.Describe() << "\n";
    PrintScheme(scheme, out);
    return 0;
}

int Read(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, IScreen& screen,
    ITimerService& timers, const TRunFor& runFor)
{
    auto options = Options(args, {"--db", "--scheme", "--follow", "--side", "--interval"}, err);
    if (!options)
        return 1;
    auto& o = *options;
    if (o["--db"].empty() || o["--scheme"].empty()) {
        err << "kelmira-tool: read needs --db and --scheme\n" << kUsage;
        return 1;
    }
    long long follow = 0, interval = TConnector::DefaultScanInterval;
    if ((o.contains("--follow") && (!ParseInt(o["--follow"], follow) || follow < 0))
        || (o.contains("--interval") && (!ParseInt(o["--interval"], interval) || interval < 10))) {
        err << "kelmira-tool: --follow takes seconds, --interval 10 ms or more\n";
        return 1;
    }
    int side = -1;
    if (o.contains("--side")) {
        if (o["--side"] != "red" && o["--side"] != "black") {
            err << "kelmira-tool: --side takes red or black\n";
            return 1;
        }
        side = o["--side"] == "red" ? 0 : 1;
    }
    std::optional<TConnConfig> scheme;
    try {
        TSqliteDatabase db(o["--db"], TSqliteDatabase::omReadOnly);
        scheme = TConnStore(db).Find(o["--scheme"]);
    } catch (const TSqliteError& e) {
        err << "kelmira-tool: " << e.what() << "\n";
        return 1;
    }
    if (!scheme) {
        err << "kelmira-tool: no scheme named " << o["--scheme"] << " in " << o["--db"] << "\n";
        return 1;
    }
    const TWindowId top = FindSchemeWindow(screen, *scheme);
    if (!top) {
        err << "kelmira-tool: no shown window whose title holds <" << scheme->title << "> and which is at least "
            << 8 * scheme->square_width << "x" << 9 * scheme->square_width << "\n";
        return 1;
    }
    TConnector link(screen, timers);
    link.SetConfig(&*scheme);
    link.SetScanInterval(static_cast<int>(interval));
    bool following = false, ended = false;
    link.OnDisconnect = [&](TConnector*) {
        ended = true;
        if (following)
            out << "window closed\n";
    };
    link.OnSyncChanged = [&](bool synced) {
        if (following)
            out << (synced ? "reference " + link.RefFen() : std::string("reference lost")) << "\n";
    };
    link.OnMove = [&](TConnector*, int from, int to, int) {
        const auto& entry = link.LinkPosition().m_MoveList.back();
        out << link.MoveCount() << ". " << TccPosition::MoveToIccs(from * 256 + to) << " "
            << GbkToUtf8(entry.ChineseText) << "\n";
        out.flush();
    };
    link.StartLink(top, side);
    int code = 0;
    if (link.Synced()) {
        out << link.RefFen() << "\n";
    } else if (ended) {
        err << "kelmira-tool: no window at the scheme's point " << scheme->formx << "," << scheme->formy
            << " of window " << Hex(top) << "\n";
        return 1;
    } else {
        TBoardReader reader;
        reader.SetScheme(*scheme);
        TReading reading;
        if (!reader.Read(screen, link.BoardWindow(), reading)) {
            out << "no reading: the board window " << Hex(link.BoardWindow())
                << " cannot be read over the scheme's cells (covered, partly off the screen, or the cells lie "
                   "outside it)\n";
        } else {
            out << "not plausible: " << ImplausibleReason(reading) << "\n";
        }
        code = 1;
    }
    out.flush();
    if (follow > 0) {
        following = true;
        runFor(static_cast<int>(follow * 1000), [&] { return ended; });
        code = 0;
    }
    if (link.Linked()) {
        link.OnDisconnect = nullptr;
        link.StopLink();
    }
    return code;
}

} // namespace

std::string PrintableText(const std::string& bytes)
{
    std::string text;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool valid = length > 0 && i + length <= bytes.size();
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(bytes[i + k]) & 0xc0) == 0x80;
        if (valid && length > 1) {
            // No overlong forms, surrogates or values past U+10FFFF.
            const auto c1 = static_cast<unsigned char>(bytes[i + 1]);
            valid = !(c == 0xc0 || c == 0xc1) && !(c == 0xe0 && c1 < 0xa0) && !(c == 0xed && c1 >= 0xa0)
                && !(c == 0xf0 && c1 < 0x90) && !(c == 0xf4 && c1 >= 0x90) && c <= 0xf4;
        }
        if (valid && c >= 0x20 && c != 0x7f) {
            text.append(bytes, i, length);
            i += length;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
            ++i;
        }
    }
    return text;
}

int RunConnectorCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, IScreen& screen,
    ITimerService& timers, const TRunFor& runFor)
{
    if (args.size() >= 2 && args[1] == "windows" && args.size() == 2)
        return Windows(screen, out);
    if (args.size() >= 2 && args[1] == "calibrate")
        return Calibrate(args, out, err, screen);
    if (args.size() >= 2 && args[1] == "read")
        return Read(args, out, err, screen, timers, runFor);
    err << kUsage;
    return 1;
}
