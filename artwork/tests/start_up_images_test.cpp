// artwork/tests/start_up_images_test.cpp: the built-in pictures checked and read, and the icon, load no image plugin.
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QTest>
#include <iterator>

#include "artwork/picture_sets.h"

namespace {

// Whether an image format plugin of Qt's is mapped into this process.
bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

}  // namespace

class StartUpImagesTest : public QObject {
    Q_OBJECT
private slots:
    void builtInPicturesLoadNoImagePlugin();
};

// Start-up checks the pictures and reads the icon, before any window shows; a game with a
// built-in picture decodes it. Each image plugin loaded there would be a library, and the
// libraries it needs, loaded for nothing: the built-in pictures are PNG, which Qt reads itself.
void StartUpImagesTest::builtInPicturesLoadNoImagePlugin()
{
    QVERIFY(!imagePluginLoaded());
    artwork::verifyPictures();
    QCOMPARE(artwork::applicationIcon().availableSizes().size(), int(std::size(artwork::kWindowIconSizes)));
    QVERIFY(!artwork::wholePicture(artwork::PictureSet::Photograph, 1.0).isNull());
    QVERIFY(!imagePluginLoaded());

    // The look is a true one: a file's format guessed loads every plugin, to ask each.
    QImageReader guessing(QStringLiteral(":/icon/png/tesselka-16.png"));
    QCOMPARE(guessing.format(), QByteArray("png"));
    QVERIFY(imagePluginLoaded());
}

QTEST_MAIN(StartUpImagesTest)
#include "start_up_images_test.moc"
