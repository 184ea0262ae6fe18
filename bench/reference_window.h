// bench/reference_window.h: the bare window that the game's start-up is measured against.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>

// The same client size and background colour as the game's main window,
// and nothing else: no controls, no pictures, no icon.
inline void setUpReferenceWindow(QWidget& window)
{
    window.setWindowTitle(QStringLiteral("Minimal Qt window"));
    window.setFixedSize(494, 451);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0, 64, 128));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

// One line of text, enough to bring up the font system that the bare window never needs.
inline void addReferenceText(QWidget& window)
{
    auto* label = new QLabel(QStringLiteral("Nova Igra"), &window);
    label->move(84, 15);
}
