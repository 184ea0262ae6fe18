// ui/Unit1.cpp: the main window: the board, the two commands, the chooser and the counter.
#include "ui/Unit1.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>

#include "accessibility/announcement.h"
#include "accessibility/caption.h"
#include "accessibility/controls.h"
#include "artwork/dropped_picture.h"
#include "artwork/dropped_picture_reader.h"
#include "artwork/load_picture_set.h"
#include "platform/bevel.h"
#include "platform/close_query.h"
#include "platform/component_lookup.h"
#include "platform/confirmation_box.h"
#include "platform/handler_error.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/random.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "puzzle/moves.h"
#include "puzzle/shuffle.h"
#include "textfield/long_text_line_edit.h"
#include "ui/Unit2.h"
#include "ui/chooser.h"
#include "ui/counter_text.h"
#include "ui/palette.h"
#include "ui/spoken_board.h"

namespace {
constexpr QSize kClientSize{494, 451};
constexpr int kTickMs = 1000;
// The completion dialog opens this far right of and below the main window's corner.
constexpr QPoint kDialogOffset{100, 150};

QRect cellRect(int cell)
{
    const puzzle::Place place = puzzle::cellPlace(cell);
    return {place.Left, place.Top, puzzle::kCellSize, puzzle::kCellSize};
}
}  // namespace

TForm1::TForm1(platform::SeedableRandom& random, QWidget* parent) : QWidget(parent), random_(random)
{
    accessibility::setAccessibleRole(*this, accessibility::AccessibleRole::Window);  // before the title announces it
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tesselka"));
    platform::makeFixedWindow(*this, kClientSize, ui::kWindowColour,
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(ui::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    platform::centreOnFirstShow(*this);

    // Children are stacked in creation order, a later one above an earlier one,
    // and controls are found by name in that order: keep it.
    Bevel2 = new platform::Bevel(this, QStringLiteral("Bevel2"), {192, 15, 103, 25});
    createCells();
    // The frame of "Nova Igra" lies above the cells and below the commands.
    Bevel1 = new platform::Bevel(this, QStringLiteral("Bevel1"), {84, 15, 103, 25});
    createCommands();
    createCaptions();
    createTiles();
    createChooser();
    createDropTarget();
    describeForAssistiveTools();
    Timer1 = new platform::Timer(this, QStringLiteral("Timer1"), kTickMs);
    connect(Timer1, &platform::Timer::ticked, this, platform::guarded([this] { Timer1Timer(); }));
    closeQuery_ = new platform::CloseQuery(*this, [this](bool& CanClose) { FormCloseQuery(CanClose); });

    // An error here is shown like one in any other handler; the window is
    // complete all the same and start-up goes on.
    platform::runHandler([this] { FormCreate(); });
}

void TForm1::createCells()
{
    // Cells 48 down to 1, then the cell above the board: the window's stacking
    // order, kept as the game has always had it.
    for (int number = puzzle::kTileCount; number >= 1; --number)
        makeCell(QStringLiteral("Label%1").arg(number), cellRect(number));
    makeCell(QStringLiteral("Label49"), cellRect(puzzle::kTopCell));
}

platform::Label* TForm1::makeCell(const QString& name, const QRect& place)
{
    auto* cell = new platform::Label(this, name, place);
    cell->setFillColour(ui::kCellColour);
    return cell;
}

void TForm1::createCommands()
{
    Label50 = makeCommand(QStringLiteral("Label50"), {84, 15, 103, 22}, QStringLiteral("Nova Igra"));
    Label51 = makeCommand(QStringLiteral("Label51"), {192, 15, 103, 25}, QStringLiteral("Rešenje"));
    Label51->setEnabled(false);  // until the first game
    // Every handler is bound guarded: an error inside one is shown, and the game goes on.
    connect(Label50, &platform::Label::clicked, this, platform::guarded([this] { Label50Click(); }));
    connect(Label50, &platform::Label::mousePressed, this, platform::guarded([this] { Label50MouseDown(); }));
    connect(Label50, &platform::Label::mouseReleased, this, platform::guarded([this] { Label50MouseUp(); }));
    connect(Label51, &platform::Label::clicked, this, platform::guarded([this] { Label51Click(); }));
}

platform::Label* TForm1::makeCommand(const QString& name, const QRect& place, const QString& text)
{
    auto* command = new platform::Label(this, name, place);
    command->setFont(ui::pixelFont(QStringLiteral("Arial"), 19));
    command->setTextColour(ui::kCommandColour);
    command->setAlignment(platform::Label::Alignment::Centre);
    command->setTransparent(true);  // its bevel shows around the text
    command->setHandPointer(true);
    command->setText(text);
    return command;
}

void TForm1::createCaptions()
{
    Label52 = makeCaption(QStringLiteral("Label52"), {356, 1, 46, 13}, QStringLiteral("Slagalica:"));
    Label53 = makeCaption(QStringLiteral("Label53"), {26, 5, 18, 13}, QStringLiteral("000"));
}

platform::Label* TForm1::makeCaption(const QString& name, const QRect& place, const QString& text)
{
    auto* caption = new platform::Label(this, name, place);
    caption->setFont(ui::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    caption->setTextColour(ui::kMessageColour);
    caption->setFillColour(ui::kWindowColour);
    caption->setAutoSize(true);  // the counter grows to the right as its text does
    caption->setText(text);
    return caption;
}

void TForm1::createTiles()
{
    // Every tile starts at its place in the initial board, outside the client
    // area, so the window first shows the empty cells alone.
    for (int number = 1; number <= puzzle::kTileCount; ++number) {
        const puzzle::Tile& t = board_.tile(number);
        auto* image = new platform::Image(this, QStringLiteral("Image%1").arg(number),
                                          {t.Left, t.Top, puzzle::kCellSize, puzzle::kCellSize});
        connect(image, &platform::Image::clicked, this, platform::guarded([this, number] { zor1Click(number); }));
    }
}

void TForm1::createChooser()
{
    ComboBox1 = ui::createChooser(this, new textfield::LongTextLineEdit);
    ComboBox1->setFocus();
}

void TForm1::createDropTarget()
{
    pictureReader_ = new artwork::DroppedPictureReader(this);
    connect(pictureReader_, &artwork::DroppedPictureReader::finished, this,
            [this](const artwork::DroppedPicture& dropped) {
                platform::runHandler([&] { FormDroppedPictureRead(dropped); });
            });
    // The chooser's field takes no drops of its own: a file dropped anywhere
    // on the window, the field too, reaches the window and is played.
    setAcceptDrops(true);
}

// Names and roles only: nothing here changes a pixel or the focus.
void TForm1::describeForAssistiveTools()
{
    for (platform::Label* command : {Label50, Label51})
        accessibility::setAccessibleRole(*command, accessibility::AccessibleRole::Command);
    accessibility::setAccessibleRole(*Label53, accessibility::AccessibleRole::Counter);
    Label53->setAccessibleDescription(QStringLiteral("proteklo vreme u sekundama"));
    accessibility::setAccessibleCaption(*Label52, *ComboBox1);
    spokenBoard_ = new ui::SpokenBoard(*this, shown_);
}

void TForm1::FormCreate()
{
    setWindowIcon(QApplication::windowIcon());
    random_.seedFromClock();
    board_ = puzzle::withNumberedCells(board_);
    // The controls' Tags mirror the board model. The game never reads them back
    // (it plays from the model alone); they are kept for whoever inspects the
    // window, as the tests do.
    for (int number = 1; number <= puzzle::kCellCount; ++number)
        cell(number).setTag(board_.cellTag(number));
}

void TForm1::Label50Click()
{
    artwork::LoadPictureSet(*ComboBox1, *this);
    startGame();
}

void TForm1::startGame()
{
    waitingDrop_.reset();  // a new game comes after the drop that waited
    Label53->setText(QStringLiteral("000"));
    Label51->setEnabled(true);
    board_ = puzzle::newGame(board_, random_);
    showBoard();
    accessibility::announce(*this, ui::newGameAnnouncement(board_));
    Timer1->setEnabled(true);
}

void TForm1::Label50MouseDown()
{
    Bevel1->setStyle(platform::Bevel::Style::Lowered);
}

void TForm1::Label50MouseUp()
{
    Bevel1->setStyle(platform::Bevel::Style::Raised);
}

void TForm1::Label51Click()
{
    board_ = puzzle::solved(board_);
    showBoard();
    CheckCompleted();
}

void TForm1::zor1Click(int tile)
{
    const auto next = puzzle::slide(board_, tile);
    if (!next)
        return;  // not beside the empty cell: nothing happens
    board_ = *next;
    showBoard();
    accessibility::announce(*this, ui::moveAnnouncement(board_, tile));
    CheckCompleted();
}

void TForm1::setCompletionDialog(TForm2* dialog)
{
    completionDialog_ = dialog;
    // Its message is told as every move is, once it holds the focus: a screen reader that took in
    // the dialog before its focus came presents that focus as nothing new. Orca 43 does so when it
    // handles its own click on the board only after the dialog has opened.
    if (dialog)
        connect(dialog, &TForm2::activated, this,
                [this, dialog] { accessibility::announce(*this, dialog->accessibleName()); });
}

void TForm1::CheckCompleted()
{
    if (!puzzle::isComplete(board_))
        return;
    if (completionDialog_)
        platform::placeFrame(*completionDialog_, frameGeometry().topLeft() + kDialogOffset);
    Timer1->setEnabled(false);  // the counter stands still from here on
    emit completed();
    if (completionDialog_)
        completionDialog_->ShowModal();  // returns when "OK" closes it
}

void TForm1::FormDragOver(const QMimeData& Source, bool& Accept)
{
    // The completion dialog and the exit question hold the game still until
    // they are answered; a drop must not start a game under them.
    Accept = !QApplication::activeModalWidget() && !pictureReader_->busy()
             && artwork::droppablePicturePath(Source).has_value();
}

void TForm1::FormDragDrop(const platform::LocalPath& FileName)
{
    waitingDrop_.reset();
    pictureReader_->start(FileName, devicePixelRatioF());
}

void TForm1::FormDroppedPictureRead(const artwork::DroppedPicture& Dropped)
{
    // Read while the window went on, so something modal may have opened
    // since: the answer waits until the window takes input again.
    if (QApplication::activeModalWidget()) {
        waitingDrop_ = Dropped;
        return;
    }
    if (!Dropped.pieces) {
        platform::showErrorBox(Dropped.message());
        return;
    }
    artwork::putOnTiles(*Dropped.pieces, *this);
    // A file's name is never a set's, as a set's has no extension, so a later
    // "Nova Igra" goes on with the dropped picture.
    ComboBox1->setEditText(Dropped.fileName);
    startGame();
}

bool TForm1::event(QEvent* event)
{
    // Told while the last modal window closes: the answer is played once that
    // window's own handling is over.
    if (event->type() == QEvent::WindowUnblocked && waitingDrop_)
        QMetaObject::invokeMethod(this, &TForm1::playWaitingDrop, Qt::QueuedConnection);
    return QWidget::event(event);
}

void TForm1::playWaitingDrop()
{
    if (!waitingDrop_ || QApplication::activeModalWidget() || !isVisible())
        return;
    const artwork::DroppedPicture dropped = std::move(*waitingDrop_);
    waitingDrop_.reset();
    platform::runHandler([&] { FormDroppedPictureRead(dropped); });
}

bool TForm1::takesDrag(QDropEvent& event)
{
    bool accept = false;
    platform::runHandler([&] { FormDragOver(*event.mimeData(), accept); });
    // Always as a copy: a file manager removes a file whose move was taken.
    accept = accept && (event.possibleActions() & Qt::CopyAction);
    if (accept) {
        event.setDropAction(Qt::CopyAction);
        event.accept();
    } else {
        event.ignore();
    }
    return accept;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    takesDrag(*event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
    takesDrag(*event);
}

void TForm1::dropEvent(QDropEvent* event)
{
    if (!takesDrag(*event))
        return;
    // Only started here: the file is read away from the window, and any
    // refusal is shown once the drop is long over (a box opened inside the
    // drop would keep the file manager waiting for its end). Other drags are
    // refused from now on until the reading is done.
    platform::runHandler([&] { FormDragDrop(*artwork::droppablePicturePath(*event->mimeData())); });
}

void TForm1::Timer1Timer()
{
    Label53->setText(ui::nextCounterText(Label53->text()));
}

void TForm1::FormCloseQuery(bool& CanClose)
{
    CanClose = platform::ConfirmationBox::ask(QStringLiteral("Izlaz ?"), this);
}

void TForm1::showBoard()
{
    for (int number = 1; number <= puzzle::kTileCount; ++number) {
        const puzzle::Tile& t = board_.tile(number);
        if (t == shown_.tile(number))
            continue;  // a move changes one tile: the others are not even looked up
        platform::Image& image = tile(number);
        image.move(t.Left, t.Top);  // repaints only where it was and where it is
        image.setTag(t.Tag);        // never read back by the game, as the cells' Tags
    }
    const puzzle::Board before = shown_;
    shown_ = board_;
    spokenBoard_->shown(before, shown_);
}

platform::Image& TForm1::tile(int number) const
{
    return platform::requireComponent<platform::Image>(*this, u"image", number);
}

platform::Label& TForm1::cell(int number) const
{
    return platform::requireComponent<platform::Label>(*this, u"label", number);
}
