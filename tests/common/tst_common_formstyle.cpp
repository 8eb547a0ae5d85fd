// Editor forms under the application style sheet: combo boxes build their
// lists only when first opened, and those lists show what lists built at once
// would have shown; widgets on tab pages not shown take their style when their
// page is shown, and show what widgets styled at once would have shown.

#include "ComboLists.h"
#include "FormStyle.h"
#include "StyleSheet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace
{
QImage listPicture(QComboBox* combo)
{
    combo->showPopup();
    QWidget* list = combo->view()->window();
    if (!QTest::qWaitForWindowExposed(list))
        return QImage();
    QApplication::processEvents();
    const QImage picture = list->grab().toImage();
    combo->hidePopup();
    return picture;
}

// A form as the editors make theirs: a tab page made by setupUi (taken by its
// tab widget only when complete), a bold group box of its own font, and a
// combo box added in code afterwards. Returns the form's three combo boxes.
struct Form
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QComboBox* onPage = nullptr;
    QComboBox* inBoldGroup = nullptr;
    QComboBox* inCode = nullptr;

    explicit Form(bool deferred)
    {
        window->setStyleSheet("#page{background-color:#181818;}");
        window->resize(600, 400);
        auto setup = [this] {
            auto* tabs = new QTabWidget(window.get());
            tabs->setGeometry(0, 0, 300, 200);
            auto* page = new QWidget();
            page->setObjectName("page");
            onPage = new QComboBox(page);
            onPage->addItems({"Note", "CC Toggle", "Momentary", "Program"});
            onPage->setGeometry(10, 10, 200, 30);
            tabs->addTab(page, "Pads");
            auto* group = new QGroupBox("Knob[1]", window.get());
            QFont bold("Roboto");
            bold.setBold(true);
            group->setFont(bold);
            group->setGeometry(300, 0, 300, 200);
            inBoldGroup = new QComboBox(group);
            inBoldGroup->addItems({"CC", "Aftertouch", "Note", "CW"});
            inBoldGroup->setGeometry(10, 40, 200, 30);
        };
        auto code = [this] {
            inCode = new QComboBox(window.get());
            for (int i = 1; i <= 16; ++i)
                inCode->addItem(QString("Channel %1").arg(i));
            inCode->setGeometry(10, 250, 200, 30);
        };
        if (deferred)
        {
            buildForm(window.get(), setup);
            buildForm(window.get(), code);
        }
        else
        {
            setup();
            code();
        }
        // As an editor's window, it keeps the focus itself until Tab moves
        // it: a tab bar given the focus on activation would mark its tab.
        window->setFocus();
        window->show();
    }

    QList<QComboBox*> combos() const { return {onPage, inBoldGroup, inCode}; }
};

// A form of two tab pages, polished, whose rows are then added in code on both
// pages, as the 25-key editor adds its rows; optionally they wait for their page.
struct PagedForm
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QTabWidget* tabs = new QTabWidget(window.get());
    QWidget* pages[2] = {new QWidget(), new QWidget()};
    QList<QWidget*> rows[2];

    explicit PagedForm(bool waiting)
    {
        window->setStyleSheet("#pads1,#pads2{background-color:#181818;}");
        window->resize(400, 300);
        tabs->setGeometry(0, 0, 400, 300);
        for (int p = 0; p < 2; ++p)
        {
            pages[p]->setObjectName(QString("pads%1").arg(p + 1));
            tabs->addTab(pages[p], QString("Pads %1").arg(p + 1));
        }
        window->ensurePolished();
        for (int p = 0; p < 2; ++p)
        {
            auto* label = new QLabel("Note", pages[p]);
            label->setGeometry(10, 10, 70, 30);
            auto* spin = new QSpinBox(pages[p]);
            spin->setRange(0, 127);
            spin->setValue(40);
            spin->setGeometry(90, 10, 200, 30);
            auto* combo = new QComboBox(pages[p]);
            combo->addItems({"Note", "CC Toggle"});
            combo->setGeometry(90, 50, 200, 30);
            auto* title = new QLabel("Pad", pages[p]);
            title->setStyleSheet("font-size:20px;");
            title->setGeometry(10, 90, 270, 30);
            rows[p] = {label, spin, combo, title};
        }
        if (waiting)
            polishWhenShown(window.get());
        // As an editor's window, it keeps the focus itself until Tab moves
        // it: a tab bar given the focus on activation would mark its tab.
        window->setFocus();
        window->show();
    }
};

bool polished(const QWidget* w)
{
    return w->testAttribute(Qt::WA_WState_Polished);
}
}

class TestFormStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listsWaitUntilOpened();
    void openedListShowsTheSame_data();
    void openedListShowsTheSame();
    void openedListFollowsLaterChanges();
    void openedListMarksCurrentItem_data();
    void openedListMarksCurrentItem();
    void hiddenPageWaitsUntilShown_data();
    void hiddenPageWaitsUntilShown();
};

void TestFormStyle::initTestCase()
{
    const QString sheet = readAppStyleSheet();
    QVERIFY(!sheet.isEmpty());
    qApp->setStyleSheet(sheet);
}

void TestFormStyle::cleanupTestCase()
{
    qApp->setStyleSheet(QString());
}

void TestFormStyle::listsWaitUntilOpened()
{
    Form eager(false);
    Form deferred(true);
    QVERIFY(QTest::qWaitForWindowExposed(eager.window.get()));
    QVERIFY(QTest::qWaitForWindowExposed(deferred.window.get()));
    // Without the deferral the style sheet builds every list at once.
    for (QComboBox* combo : eager.combos())
        QVERIFY(hasComboList(combo));
    for (QComboBox* combo : deferred.combos())
        QVERIFY2(!hasComboList(combo), qPrintable(combo->currentText()));
    // Their own look is the same.
    QCOMPARE(deferred.window->grab().toImage(), eager.window->grab().toImage());
}

void TestFormStyle::openedListShowsTheSame_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("on a tab page") << 0;
    QTest::newRow("in a bold group") << 1;
    QTest::newRow("made in code") << 2;
}

void TestFormStyle::openedListShowsTheSame()
{
    QFETCH(int, which);
    Form eager(false);
    Form deferred(true);
    QVERIFY(QTest::qWaitForWindowExposed(deferred.window.get()));
    QComboBox* lazy = deferred.combos()[which];
    QComboBox* atOnce = eager.combos()[which];

    const QImage expected = listPicture(atOnce);
    const QImage shown = listPicture(lazy);
    QVERIFY(!expected.isNull());
    QCOMPARE(shown, expected);
    QCOMPARE(lazy->view()->font(), atOnce->view()->font());
}

void TestFormStyle::openedListFollowsLaterChanges()
{
    Form deferred(true);
    QVERIFY(QTest::qWaitForWindowExposed(deferred.window.get()));
    QComboBox* combo = deferred.inCode;
    QVERIFY(!listPicture(combo).isNull());
    QVERIFY(hasComboList(combo));

    combo->setStyleSheet("QComboBox{font-size:20px;}");
    QCOMPARE(combo->view()->window()->font().pixelSize(), 20);
}

void TestFormStyle::openedListMarksCurrentItem_data()
{
    QTest::addColumn<bool>("byPointer");
    QTest::newRow("arrow key") << false;
    QTest::newRow("pointer") << true;
}

// The item under the keyboard or the pointer shows white on the list's
// selection blue; the other items stay as they were.
void TestFormStyle::openedListMarksCurrentItem()
{
    QFETCH(bool, byPointer);
    Form deferred(true);
    QVERIFY(QTest::qWaitForWindowExposed(deferred.window.get()));
    QComboBox* combo = deferred.inCode;
    combo->setCurrentIndex(1);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    QApplication::processEvents();

    const QModelIndex third = view->model()->index(3, 0);
    if (byPointer)
        QTest::mouseMove(view->viewport(), view->visualRect(third).center());
    else
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(view, Qt::Key_Down);
    QApplication::processEvents();
    QCOMPARE(view->currentIndex(), third);

    const QImage shown = view->viewport()->grab().toImage();
    const QColor blue(0x00, 0x70, 0xe0);
    auto rowColours = [&](int row) {
        const QRect item = view->visualRect(view->model()->index(row, 0)).intersected(shown.rect());
        QSet<QRgb> colours;
        for (int y = item.top(); y <= item.bottom(); ++y)
            for (int x = item.left(); x <= item.right(); ++x)
                colours.insert(shown.pixel(x, y));
        return colours;
    };
    // An item's rectangle may run past the viewport's right edge.
    const QRect item = view->visualRect(third).intersected(shown.rect());
    // Beside the text, halfway down: the fill.
    QCOMPARE(shown.pixelColor(item.right() - 20, item.center().y()), blue);
    QVERIFY(rowColours(3).contains(QColor(Qt::white).rgb()));
    for (int row : {1, 2, 4})
    {
        const QSet<QRgb> colours = rowColours(row);
        QVERIFY2(!colours.contains(blue.rgb()), qPrintable(QString::number(row)));
        QVERIFY2(colours.contains(QColor(Qt::black).rgb()), qPrintable(QString::number(row)));
    }
    combo->hidePopup();
}

void TestFormStyle::hiddenPageWaitsUntilShown_data()
{
    // Drawing the window sends the hidden widgets their pending resizes: a
    // spin box lays out its text field by its style.
    QTest::addColumn<bool>("drawnFirst");
    QTest::newRow("page shown") << false;
    QTest::newRow("window drawn before") << true;
}

void TestFormStyle::hiddenPageWaitsUntilShown()
{
    QFETCH(bool, drawnFirst);
    PagedForm waiting(true);
    PagedForm atOnce(false);
    QVERIFY(QTest::qWaitForWindowExposed(waiting.window.get()));
    QVERIFY(QTest::qWaitForWindowExposed(atOnce.window.get()));
    QApplication::processEvents();
    for (QWidget* w : waiting.rows[0])
        QVERIFY(polished(w));
    for (QWidget* w : waiting.rows[1])
        QVERIFY2(!polished(w), w->metaObject()->className());
    for (QWidget* w : atOnce.rows[1])
        QVERIFY(polished(w));

    for (PagedForm* form : {&waiting, &atOnce})
    {
        if (drawnFirst)
            form->window->grab();
        form->tabs->setCurrentIndex(1);
        QApplication::processEvents();
    }
    for (QWidget* w : waiting.rows[1])
        QVERIFY(polished(w));
    QCOMPARE(waiting.window->grab().toImage(), atOnce.window->grab().toImage());
}

QTEST_MAIN(TestFormStyle)
#include "tst_common_formstyle.moc"
