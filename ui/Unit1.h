// ui/Unit1.h: the main window: the board, the two commands, the chooser and the counter.
#pragma once

#include <QWidget>
#include <optional>

#include "artwork/dropped_picture.h"
#include "puzzle/board.h"

class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class TForm2;

namespace artwork {
class DroppedPictureReader;
}  // namespace artwork

namespace ui {
class SpokenBoard;
}

namespace platform {
class Bevel;
class CloseQuery;
class Image;
class Label;
class LocalPath;
class SeedableRandom;
class Timer;
}  // namespace platform

// The window owns one board model and redraws from it: every handler computes
// the next board with the puzzle rules, and showBoard() moves the tiles whose
// place changed since it last showed the board. Controls are found by their composed names ("image" and a
// number), in creation order, so nothing here may reorder the window's children.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(platform::SeedableRandom& random, QWidget* parent = nullptr);

    // The dialog that CheckCompleted places and shows; without one, completion
    // only stops the timer.
    void setCompletionDialog(TForm2* dialog);

    [[nodiscard]] const puzzle::Board& board() const { return board_; }

    // Handlers, named after their control and event.
    void FormCreate();
    void Label50Click();  // "Nova Igra"
    void Label50MouseDown();
    void Label50MouseUp();
    void Label51Click();       // "Rešenje"
    void zor1Click(int tile);  // a click on a playing tile
    void Timer1Timer();
    void FormCloseQuery(bool& CanClose);
    // A picture file of the player's own. A drag is taken only when it carries
    // one local file that looks like a picture, nothing modal is open and no
    // dropped file is being read. A dropped file is read away from the
    // window, which goes on painting and taking input meanwhile. One that
    // reads as a picture starts a new game with it, as "Nova Igra" does, and
    // the chooser then shows its name, so that "Nova Igra" goes on with it;
    // any other file is answered with a box that names it and the reason, and
    // changes nothing. An answer that comes while something modal is open
    // waits for it to close, and is played or shown then, unless a new game
    // or another drop has come meanwhile.
    void FormDragOver(const QMimeData& Source, bool& Accept);
    void FormDragDrop(const platform::LocalPath& FileName);
    void FormDroppedPictureRead(const artwork::DroppedPicture& Dropped);

    // Asks FormCloseQuery at every close request and at a log-off or shut-down.
    [[nodiscard]] platform::CloseQuery& closeQuery() const { return *closeQuery_; }

signals:
    void completed();  // all 48 tiles found at home; the dialog is about to show

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The window's construction, by what each part builds, in stacking order.
    void createCells();
    void createCommands();
    void createCaptions();
    void createTiles();
    void createChooser();
    void createDropTarget();
    void describeForAssistiveTools();
    platform::Label* makeCell(const QString& name, const QRect& place);
    platform::Label* makeCommand(const QString& name, const QRect& place, const QString& text);
    platform::Label* makeCaption(const QString& name, const QRect& place, const QString& text);
    void startGame();  // the new game, once its pictures are on the tiles
    void CheckCompleted();
    void playWaitingDrop();
    bool takesDrag(QDropEvent& event);  // answers the drag event too
    void showBoard();
    [[nodiscard]] platform::Image& tile(int number) const;
    [[nodiscard]] platform::Label& cell(int number) const;

    platform::SeedableRandom& random_;
    puzzle::Board board_ = puzzle::initialBoard();
    puzzle::Board shown_ = board_;  // what the tile widgets show now
    TForm2* completionDialog_ = nullptr;
    platform::CloseQuery* closeQuery_ = nullptr;

    platform::Bevel* Bevel1 = nullptr;
    platform::Bevel* Bevel2 = nullptr;
    platform::Label* Label50 = nullptr;
    platform::Label* Label51 = nullptr;
    platform::Label* Label52 = nullptr;
    platform::Label* Label53 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    platform::Timer* Timer1 = nullptr;
    ui::SpokenBoard* spokenBoard_ = nullptr;  // what assistive tools read of the board; a child
    artwork::DroppedPictureReader* pictureReader_ = nullptr;
    std::optional<artwork::DroppedPicture> waitingDrop_;  // answered under something modal
};
