#pragma once

#include <QPixmap>
#include <QWidget>

#include <array>

// A small read-only board (180 x 198) that shows piece codes cell by cell
// exactly as read from another program's screen: 0 empty, 1 to 7 red king,
// advisor, bishop, knight, rook, cannon, pawn, 8 to 14 the same for black,
// UnsureCell (-1) a cell the reading could not tell, shown with a question
// mark. Its pictures are built into the program.
class TMiniBoard : public QWidget {
public:
    explicit TMiniBoard(QWidget* parent = nullptr);

    // Loads the fifteen built-in pictures (1..14 pieces, 15 the board); a
    // picture that cannot be loaded is left out.
    void LoadImages();
    bool HasImage(int id) const { return id >= 1 && id <= 15 && !m_Images[static_cast<size_t>(id)].isNull(); }

    static constexpr int UnsureCell = -1;
    std::array<int, 90> Codes {}; // written directly by the owner, then update()

    static QPoint CellOrigin(int cell) { return {9 + 18 * (cell % 9), 9 + 18 * (cell / 9)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<QPixmap, 16> m_Images;
};
