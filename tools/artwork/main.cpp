// velmora-artwork: renders the icons and device pictures into Resources/.
// Not run by the build; run it by hand after changing the artwork and commit
// the files it writes:
//   velmora-artwork [resources folder]
//   velmora-artwork --hotspots <folder>   pictures scaled to their editor
//                                         widgets with the hot spots outlined
#include "DevicePictures.h"
#include "IconArtist.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == "--hotspots") {
        const QDir out(args.at(2));
        if (!out.mkpath(".")) {
            err << "cannot create " << out.absolutePath() << "\n";
            return 1;
        }
        return DevicePictures(out).renderHotSpotChecks() ? 0 : 1;
    }

    const QDir resources(args.size() > 1 ? args.at(1) : QStringLiteral(VELMORA_RESOURCES_DIR));
    if (!resources.mkpath("Icons") || !resources.mkpath("Pic")) {
        err << "cannot create folders in " << resources.absolutePath() << "\n";
        return 1;
    }

    bool ok = IconArtist(QDir(resources.filePath("Icons"))).renderAll();
    ok = DevicePictures(QDir(resources.filePath("Pic"))).renderAll() && ok;

    QTextStream(stdout) << (ok ? "artwork written to " : "artwork incomplete in ") << resources.absolutePath()
                        << "\n";
    return ok ? 0 : 1;
}
