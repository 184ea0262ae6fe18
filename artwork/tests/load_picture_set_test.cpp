// artwork/tests/load_picture_set_test.cpp: which set the chooser's text puts onto the 48 tiles.
#include <QComboBox>
#include <QTest>
#include <vector>

#include "artwork/load_picture_set.h"
#include "artwork/picture_sets.h"
#include "platform/image.h"

using artwork::PictureSet;

namespace {

constexpr int kNoPictures = -1;

// A window laid out as far as LoadPictureSet sees it: the 48 tiles, named as the
// main window names them, and an editable chooser with the three names.
struct Window {
    Window()
    {
        for (int number = 1; number <= 48; ++number) {
            const QRect cell(6 + 60 * ((number - 1) % 8), 84 + 60 * ((number - 1) / 8), 60, 60);
            tiles.push_back(new platform::Image(&widget, QStringLiteral("Image%1").arg(number), cell));
        }
        chooser = new QComboBox(&widget);
        chooser->setEditable(true);
        chooser->addItems({QStringLiteral("Brojevi"), QStringLiteral("Zorvela"), QStringLiteral("Nerimo")});
    }

    void load(const QString& text)
    {
        chooser->setEditText(text);
        artwork::LoadPictureSet(*chooser, widget);
    }

    QWidget widget;
    QComboBox* chooser = nullptr;
    std::vector<platform::Image*> tiles;
};

// The set whose pieces every tile holds, piece N on tile N; kNoPictures when no
// tile holds any; -2 for anything else.
int setOnTiles(const Window& window)
{
    const qreal ratio = window.widget.devicePixelRatioF();
    const auto holdsAll = [&](const auto& pictureFor) {
        for (int number = 1; number <= 48; ++number)
            if (!pictureFor(number, window.tiles[number - 1]->picture()))
                return false;
        return true;
    };
    if (holdsAll([](int, const QPixmap& picture) { return picture.isNull(); }))
        return kNoPictures;
    for (const PictureSet set : {PictureSet::Numbers, PictureSet::Photograph, PictureSet::Scene}) {
        // By content: asking for another set's pieces lets the last one go.
        const artwork::Pieces pieces = artwork::pieces(set, ratio);
        if (holdsAll([&](int number, const QPixmap& picture) {
                return !picture.isNull() && picture.toImage() == pieces[number - 1].toImage()
                       && picture.devicePixelRatio() == ratio;
            }))
            return int(set);
    }
    return -2;
}

}  // namespace

class LoadPictureSetTest : public QObject {
    Q_OBJECT
private slots:
    void chooserTextNamesTheSet_data();
    void chooserTextNamesTheSet();
};

// clang-format off
void LoadPictureSetTest::chooserTextNamesTheSet_data()
{
    QTest::addColumn<QString>("before");  // loaded first; empty for no earlier load
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    const int numbers = int(PictureSet::Numbers);
    const int photograph = int(PictureSet::Photograph);
    const int scene = int(PictureSet::Scene);
    QTest::newRow("Brojevi, the first load") << "" << "Brojevi" << numbers;
    QTest::newRow("Zorvela replaces Brojevi") << "Brojevi" << "Zorvela" << photograph;
    QTest::newRow("Nerimo replaces Zorvela") << "Zorvela" << "Nerimo" << scene;
    QTest::newRow("Brojevi replaces Nerimo") << "Nerimo" << "Brojevi" << numbers;
    QTest::newRow("the same set again") << "Zorvela" << "Zorvela" << photograph;
    QTest::newRow("small letters keep Zorvela") << "Zorvela" << "brojevi" << photograph;
    QTest::newRow("capitals keep Nerimo") << "Nerimo" << "ZORVELA" << scene;
    QTest::newRow("a leading space keeps Brojevi") << "Brojevi" << " Nerimo" << numbers;
    QTest::newRow("a trailing space keeps Brojevi") << "Brojevi" << "Zorvela " << numbers;
    QTest::newRow("empty text keeps Zorvela") << "Zorvela" << "" << photograph;
    QTest::newRow("other text keeps Nerimo") << "Nerimo" << "Slika" << scene;
    QTest::newRow("two names together") << "Nerimo" << "BrojeviZorvela" << scene;
    QTest::newRow("a name in other case, first load") << "" << "nerimo" << kNoPictures;
    QTest::newRow("empty text, first load") << "" << "" << kNoPictures;
}
// clang-format on

void LoadPictureSetTest::chooserTextNamesTheSet()
{
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(int, expected);
    Window window;
    QCOMPARE(setOnTiles(window), kNoPictures);
    if (!before.isEmpty())
        window.load(before);
    window.load(text);
    QCOMPARE(window.chooser->currentText(), text);
    QCOMPARE(setOnTiles(window), expected);
}

QTEST_MAIN(LoadPictureSetTest)
#include "load_picture_set_test.moc"
