/*
 * Checks the resources compiled into the program: that images decode at the sizes expected, and
 * that the main style sheet is plain ASCII, refers to icons that load and is accepted by Qt
 * without complaint. The image cases are a table of path and size rows. The parse test swaps in
 * collectWarnings as message handler, which fills g_warnings while the sheet is applied to real
 * widgets, and puts the old handler and an empty sheet back before judging the result.
 */
#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Global because Qt takes a plain function as message handler, which can carry no state of its
// own.
QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    // The offscreen platform warns about unrelated things; keep the sheet's own.
    if (type != QtDebugMsg && type != QtInfoMsg && msg.contains("stylesheet", Qt::CaseInsensitive))
        g_warnings << msg;
}

QString readStyleSheet()
{
    QFile file(":/Resources/Qss/main.qss");
    // Empty on failure, so callers have to notice that themselves: one checks for it, the other
    // counts its matches.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromLatin1(file.readAll());
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void imageHasItsSize_data();
    void imageHasItsSize();
    void styleSheetIsAsciiAndDark();
    void styleSheetImagesExist();
    void styleSheetParsesWithoutWarnings();
};

void TestResources::imageHasItsSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");

    const QSize dialog(128, 128);
    const QSize vector(100, 100);
    const QSize glyph(32, 32);
    QTest::newRow("app icon") << ":/Resources/Icons/AppIcon.png" << dialog;
    QTest::newRow("hint") << ":/Resources/Icons/hint.png" << dialog;
    QTest::newRow("success") << ":/Resources/Icons/success.png" << dialog;
    QTest::newRow("error") << ":/Resources/Icons/error.png" << dialog;
    QTest::newRow("orvik") << ":/Resources/Pic/Orvik.png" << QSize(962, 553);
    QTest::newRow("orvik mini") << ":/Resources/Pic/OrvikMini.png" << QSize(967, 293);
    QTest::newRow("orvik ii") << ":/Resources/Pic/OrvikII.png" << QSize(962, 542);
    QTest::newRow("mixer") << ":/Resources/Pic/TarsaMixer.png" << QSize(962, 465);
    for (const char *name : {"arrow-down", "arrow-up", "arrow-down-white", "arrow-up-white", "cross",
                             "cross-white", "triangle-right", "triangle-down", "triangle-right-white",
                             "triangle-down-white", "check", "uncheck", "radio", "unradio"})
        QTest::newRow(name) << QString(":/Resources/Icons/%1.svg").arg(name) << vector;
    QTest::newRow("progress") << ":/Resources/Icons/progress-pattern.svg" << QSize(159, 40);
    for (const char *name : {"mic", "circle", "caret-left", "caret-right", "sort-down"})
        QTest::newRow(name) << QString(":/Resources/Icons/%1.png").arg(name) << glyph;
}

void TestResources::imageHasItsSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QImageReader reader(path);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
}

void TestResources::styleSheetIsAsciiAndDark()
{
    QFile file(":/Resources/Qss/main.qss");
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray text = file.readAll();
    // char may be signed: a byte of 0xC3 would then be -61 and pass as below 0x80 without the
    // cast.
    for (char c : text)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, "style sheet must be plain ASCII");
    QVERIFY(text.contains("#m_midiCodeView"));
    QVERIFY(text.contains("font-family: \"Roboto\""));
    QVERIFY(text.contains("background-color: #242424"));
}

// Every url(...) in the sheet names a compiled-in file.
void TestResources::styleSheetImagesExist()
{
    const QString sheet = readStyleSheet();
    // The group takes all up to the closing bracket, so url(:/Resources/Icons/check.svg) yields
    // the bare path; quotes would be captured too and fail the prefix check.
    QRegularExpression url("url\\(([^)]*)\\)");
    int count = 0;
    for (auto it = url.globalMatch(sheet); it.hasNext(); ++count) {
        const QString path = it.next().captured(1);
        QVERIFY2(path.startsWith(":/Resources/Icons/"), qPrintable(path));
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    }
    // Keeps the test from passing on an empty sheet or a pattern that matches nothing.
    QVERIFY(count > 10);
}

void TestResources::styleSheetParsesWithoutWarnings()
{
    QVERIFY(!readStyleSheet().isEmpty());
    g_warnings.clear();
    QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    qApp->setStyleSheet(readStyleSheet());
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new QComboBox);
        layout->addWidget(new QSpinBox);
        layout->addWidget(new QCheckBox("check"));
        auto *button = new QPushButton("button");
        button->setCheckable(true);
        button->setChecked(true);
        layout->addWidget(button);
        // Showing and grabbing makes Qt polish and paint the widgets, so that the rules are
        // applied and not just parsed.
        window.show();
        window.grab();
    }
    // Sheet and handler are undone before the check below, because a failing QVERIFY2 returns at
    // once and would leave them in force for later tests.
    qApp->setStyleSheet(QString());
    qInstallMessageHandler(previous);
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
