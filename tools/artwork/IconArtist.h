#pragma once

#include <QDir>
#include <QString>

// Draws the program's icons: the application icon, the dialog icons, the
// unused glyph icons and the vector icons the style sheet refers to.
class IconArtist
{
public:
    explicit IconArtist(const QDir &iconDir);

    // Writes every icon into the icon folder; false if a file could not be written.
    bool renderAll();

private:
    bool renderAppIcon();
    bool renderDialogIcons();
    bool renderGlyphIcons();
    bool renderStyleIcons();

    bool writeSvg(const QString &name, const QString &body, int width = 100, int height = 100);

    QDir m_dir;
};
