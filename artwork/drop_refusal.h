// artwork/drop_refusal.h: why a dropped file gives no picture, in the words the player reads.
#pragma once

#include <QString>

namespace artwork {

enum class DropRefusal {
    Missing,          // "datoteka ne postoji"
    Folder,           // "fascikla nije slika"
    Unreadable,       // "datoteka se ne može pročitati": not allowed, or a read that would wait
    NotAPicture,      // "nije slika": also an empty file, a device or a pipe
    UnsupportedKind,  // "ova vrsta slike nije podržana": a picture of a kind the game does not take
    TooLarge,         // "slika je prevelika": more to read or to decode than the limits or the memory allow
    Damaged,          // "slika je oštećena": cut short or broken past its header
    ReadTooLong,      // "datoteka se čita predugo": its reading had not ended at the time limit
    NoResources,      // "nema dovoljno sistemskih resursa": no thread could be started to read it
};

// The reason as the player reads it, in the game's language.
[[nodiscard]] inline QString refusalText(DropRefusal refusal)
{
    switch (refusal) {
    case DropRefusal::Missing: return QStringLiteral("datoteka ne postoji");
    case DropRefusal::Folder: return QStringLiteral("fascikla nije slika");
    case DropRefusal::Unreadable: return QStringLiteral("datoteka se ne može pročitati");
    case DropRefusal::NotAPicture: return QStringLiteral("nije slika");
    case DropRefusal::UnsupportedKind: return QStringLiteral("ova vrsta slike nije podržana");
    case DropRefusal::TooLarge: return QStringLiteral("slika je prevelika");
    case DropRefusal::Damaged: return QStringLiteral("slika je oštećena");
    case DropRefusal::ReadTooLong: return QStringLiteral("datoteka se čita predugo");
    case DropRefusal::NoResources: return QStringLiteral("nema dovoljno sistemskih resursa");
    }
    return {};
}

}  // namespace artwork
