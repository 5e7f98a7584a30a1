/*
 * Lets the user compose a position by clicking on a board and a box of spare pieces. m_Position
 * holds it in two tables that must agree: m_Squares gives the piece number on a square, m_Pieces
 * the square of a piece number, and 0 means empty or off the board. The click handlers change both
 * tables together, then Refresh copies m_Pieces to the two views. What is picked up is kept in the
 * views themselves: MoveFrom on the board, SelectChessId in the box.
 */
#include "board/frmEditPosition.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cctype>

namespace {

constexpr const char* kStartFen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";
constexpr const char* kKingsFen = "3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1";

} // namespace

TfrmEditPosition::TfrmEditPosition(TccResource* resource, const std::string& fen, QWidget* parent)
    : QDialog(parent)
    , m_OpenedFen(fen)
{
    setWindowTitle(QStringLiteral("编辑局面"));
    setFixedSize(616, 518);

    ccBoard = new TccBoard(this);
    ccBoard->SetChessResource(resource);
    ccBoard->move(8, 8);
    ccBoard->OnSelectSquare = [this](int x, int y, int sq) { ccBoardSelectSquare(x, y, sq); };
    ccBoard->OnUnSelectSquare = [this](int x, int y, int sq) { ccBoardUnSelectSquare(x, y, sq); };

    auto* pages = new QTabWidget(this);
    pages->setGeometry(448, 8, 160, 356);
    auto* page = new QWidget;
    pages->addTab(page, QStringLiteral("剩余棋子"));
    ccBox = new TccBox(page);
    ccBox->SetBoardSize(bsMedium);
    ccBox->SetChessResource(resource);
    ccBox->move(0, 2);
    ccBox->OnSelectSquare = [this](int x, int y, int piece) { ccBoxSelectSquare(x, y, piece); };
    // The width comes from the box as it stands after SetBoardSize, and x is worked out again so
    // that 8 pixels stay free at the dialog's right edge. Both replace the values given to
    // setGeometry above, and the controls below line up with the result.
    pages->setFixedWidth(ccBox->width() + 4);
    pages->move(616 - 8 - pages->width(), 8);

    const int right = pages->x();
    auto* player = new QGroupBox(QStringLiteral("先行方"), this);
    player->setGeometry(right, 370, pages->width(), 44);
    rbRed = new QRadioButton(QStringLiteral("红方"), player);
    rbBlack = new QRadioButton(QStringLiteral("黑方"), player);
    rbRed->setGeometry(10, 18, 60, 22);
    rbBlack->setGeometry(84, 18, 60, 22);
    auto* group = new QButtonGroup(this);
    // The ids are the side numbers that cxrgPlayer2Click stores in m_Side: 0 red, 1 black.
    group->addButton(rbRed, 0);
    group->addButton(rbBlack, 1);
    connect(group, &QButtonGroup::idClicked, this, &TfrmEditPosition::cxrgPlayer2Click);

    cbReverse = new QCheckBox(QStringLiteral("翻转棋盘"), this);
    cbReverse->setGeometry(right, 418, pages->width(), 22);
    connect(cbReverse, &QCheckBox::toggled, this, &TfrmEditPosition::cbReverseClick);

    auto button = [this](const char* text, int x, int y, int w) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setGeometry(x, y, w, 26);
        return b;
    };
    const int half = (pages->width() - 6) / 2;
    btnStartPosition = button("开始局面", right, 446, half);
    btnCurPosition = button("当前局面", right + half + 6, 446, half);
    btnClearPosition = button("清空局面", right, 476, half);
    btnExchangeSide = button("红黑互换", right + half + 6, 476, half);
    // OK and Cancel under the board, at its right end.
    btnOk = button("确定", right - 196, 486, 90);
    btnCancel = button("取消", right - 98, 486, 90);
    connect(btnStartPosition, &QPushButton::clicked, this, &TfrmEditPosition::btnStartPositionClick);
    connect(btnCurPosition, &QPushButton::clicked, this, &TfrmEditPosition::btnCurPositionClick);
    connect(btnClearPosition, &QPushButton::clicked, this, &TfrmEditPosition::btnClearPositionClick);
    connect(btnExchangeSide, &QPushButton::clicked, this, &TfrmEditPosition::btnExchangeSideClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    btnOk->setDefault(true);
}

void TfrmEditPosition::showEvent(QShowEvent* event)
{
    // Loaded on the first show only, so a dialog that is hidden and shown again keeps its edits.
    if (!m_Shown) {
        m_Shown = true;
        LoadPosition(m_OpenedFen);
    }
    QDialog::showEvent(event);
}

void TfrmEditPosition::LoadPosition(const std::string& fen)
{
    // When LoadFen refuses the text, the views, the picks and the radio buttons stay as they are.
    if (!m_Position.LoadFen(fen))
        return;
    // Picks are dropped because the squares and piece numbers they name belong to the position
    // being replaced.
    ccBoard->MoveFrom = 0;
    ccBoard->MoveTo = 0;
    // Set by hand: setChecked below does not emit idClicked, so cxrgPlayer2Click does not run.
    ccBoard->CurrTurn = m_Position.m_Side;
    ccBox->SelectChessId = 0;
    (m_Position.m_Side == 0 ? rbRed : rbBlack)->setChecked(true);
    Refresh();
}

void TfrmEditPosition::Refresh()
{
    ccBoard->BoardPieces = m_Position.m_Pieces;
    ccBox->BoxPieces = m_Position.m_Pieces;
    ccBoard->update();
    ccBox->update();
}

void TfrmEditPosition::ccBoardSelectSquare(int, int, int q)
{
    uint8_t* squares = m_Position.m_Squares.data();
    uint8_t* pieces = m_Position.m_Pieces.data();
    if (squares[q]) {
        // Pick the piece up, or put it down again.
        ccBoard->MoveFrom = ccBoard->MoveFrom == q ? 0 : q;
        ccBoard->update();
        return;
    }
    // The box goes first. A click on an occupied square sets MoveFrom without clearing
    // SelectChessId, so both can be set, and then the spare piece is the one put down.
    if (ccBox->SelectChessId) {
        const int n = ccBox->SelectChessId;
        squares[q] = static_cast<uint8_t>(n);
        pieces[n] = static_cast<uint8_t>(q);
        // The number is used up now; left selected, it would go onto the next empty square too,
        // and two squares would name one piece.
        ccBox->SelectChessId = 0;
        Refresh();
        return;
    }
    // 0 means that nothing is picked. The old square is emptied and m_Pieces overwritten, so the
    // piece keeps its number and stands on one square.
    if (const int from = ccBoard->MoveFrom) {
        const int n = squares[from];
        squares[from] = 0;
        squares[q] = static_cast<uint8_t>(n);
        pieces[n] = static_cast<uint8_t>(q);
        ccBoard->MoveFrom = q; // it stays picked on its new square
        Refresh();
    }
}

void TfrmEditPosition::ccBoardUnSelectSquare(int, int, int q)
{
    const int n = m_Position.m_Squares[static_cast<size_t>(q)];
    if (!n)
        return;
    // Clearing both entries frees the piece number for the box again. The pick is dropped
    // whichever piece was picked.
    m_Position.m_Squares[static_cast<size_t>(q)] = 0;
    m_Position.m_Pieces[static_cast<size_t>(n)] = 0;
    ccBoard->MoveFrom = 0;
    Refresh();
}

void TfrmEditPosition::ccBoxSelectSquare(int, int, int n)
{
    if (m_Position.m_Pieces[static_cast<size_t>(n)])
        return; // that piece is on the board
    ccBoard->MoveFrom = 0;
    ccBoard->update();
    // A second click on the selected piece lets it go.
    ccBox->SelectChessId = ccBox->SelectChessId == n ? 0 : n;
    ccBox->update();
}

void TfrmEditPosition::btnStartPositionClick()
{
    LoadPosition(kStartFen);
}

void TfrmEditPosition::btnCurPositionClick()
{
    LoadPosition(m_OpenedFen);
}

void TfrmEditPosition::btnClearPositionClick()
{
    LoadPosition(kKingsFen);
}

void TfrmEditPosition::btnExchangeSideClick()
{
    // Swaps colours in the FEN text: the case of each letter in the board field flips, while
    // digits and slashes stay. With the two kings, "3k5/.../4K4 w" becomes "3K5/.../4k4 b". Fields
    // after the side are dropped, and LoadPosition then rebuilds both tables.
    std::string fen = m_Position.GetFen();
    const size_t space = fen.find(' ');
    for (size_t i = 0; i < space; ++i) {
        const unsigned char c = static_cast<unsigned char>(fen[i]);
        fen[i] = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
    }
    const bool blackToMove = m_Position.m_Side == 1;
    fen = fen.substr(0, space) + (blackToMove ? " w" : " b");
    LoadPosition(fen);
}

void TfrmEditPosition::cxrgPlayer2Click(int side)
{
    m_Position.m_Side = side;
    ccBoard->CurrTurn = side;
    ccBoard->update();
}

void TfrmEditPosition::cbReverseClick(bool reverse)
{
    ccBoard->SetReverse(reverse);
}
