// artwork/load_picture_set.cpp: putting the chosen set's pieces onto the playing tiles.
#include "artwork/load_picture_set.h"

#include <QComboBox>

#include "artwork/picture_sets.h"
#include "platform/component_lookup.h"
#include "platform/image.h"

namespace artwork {

void putOnTiles(const Pieces& pieces, QWidget& window)
{
    for (int number = 1; number <= kPieceCount; ++number)
        platform::requireComponent<platform::Image>(window, u"image", number).setPicture(pieces[number - 1]);
}

void LoadPictureSet(const QComboBox& chooser, QWidget& window)
{
    // Each name is compared with the text as it is at that moment, whole and
    // exactly; a match does not end the search.
    for (const PictureSet set : {PictureSet::Numbers, PictureSet::Photograph, PictureSet::Scene}) {
        if (chooser.currentText() == pictureSetName(set))
            putOnTiles(pieces(set, window.devicePixelRatioF()), window);
    }
}

}  // namespace artwork
