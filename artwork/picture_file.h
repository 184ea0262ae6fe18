// artwork/picture_file.h: checking and decoding one picture file of a set.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <stdexcept>

namespace artwork {

// A built-in picture is missing, unreadable or of the wrong size.
class PictureLoadError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

struct PictureFile {
    QString name;     // as the player knows the set, for error messages
    QString path;     // a resource path or a file name
    QSize exactSize;  // when invalid, any 4:3 size of at least 480 x 360 will do
};

// Reads the header alone; throws PictureLoadError when the file is missing,
// of an unknown kind or of an unsuitable size.
void checkPictureFile(const PictureFile& file);

// Decodes the whole file to 32-bit RGB; throws PictureLoadError as above, and
// when the data is damaged past the header.
[[nodiscard]] QImage readPictureFile(const PictureFile& file);

}  // namespace artwork
