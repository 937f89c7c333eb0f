// The window looks the same however it came to be: the tab button bar wraps into the same
// rows for the same language and width, every text of a role has that role's font, and the
// side-by-side search row keeps a usable field and steady buttons.
#include "support/gui_session.h"

#include "ui/contrast_view.h"
#include "ui/flow_frame.h"
#include "ui/instruction_gui.h"
#include "ui/look.h"
#include "ui/main_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

using namespace leitkern;

namespace {

void settle()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 150)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Row and column of every tab button, plus where the bar ends, as one comparable text.
QString tab_rows(InstructionGui& gui)
{
    FlowFrame* bar = gui.frame()->tab_button_bar();
    QStringList cells;
    for (const auto& [page, button] : gui.frame()->visible_tabs()) {
        Q_UNUSED(page);
        const QPoint cell = bar->cell_of(button);
        cells << QStringLiteral("%1@%2,%3:%4")
                     .arg(button->text())
                     .arg(cell.y())
                     .arg(cell.x())
                     .arg(button->width());
    }
    return cells.join(QLatin1Char(' ')) + QStringLiteral(" | bar %1").arg(bar->width());
}

QString start_and_read(const QString& lang, QSize size)
{
    GuiSession s;
    s.start(lang);
    s.gui->window()->resize(size);
    settle();
    return tab_rows(*s.gui);
}

// The point size of every text widget of the window, in widget tree order.
QList<qreal> text_sizes(InstructionGui& gui)
{
    QList<qreal> sizes;
    for (QWidget* widget : gui.window()->findChildren<QWidget*>()) {
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
            qobject_cast<QLineEdit*>(widget))
            sizes << QFontInfo(widget->font()).pointSizeF();
    }
    return sizes;
}

QList<qreal> start_and_read_sizes()
{
    GuiSession s;
    s.start(QStringLiteral("de"));
    settle();
    return text_sizes(*s.gui);
}

}  // namespace

class TestWindowSteadiness : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tab_rows_are_the_same_however_the_window_was_built_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QSize>("size");
        QTest::newRow("de, default size") << "de"
                                          << "en" << QSize(1180, 760);
        QTest::newRow("en, default size") << "en"
                                          << "de" << QSize(1180, 760);
        QTest::newRow("de, small") << "de"
                                   << "en" << QSize(920, 560);
        QTest::newRow("en, small") << "en"
                                   << "de" << QSize(920, 560);
    }

    void tab_rows_are_the_same_however_the_window_was_built()
    {
        QFETCH(QString, lang);
        QFETCH(QString, other);
        QFETCH(QSize, size);
        const QString first = start_and_read(lang, size);
        QCOMPARE(start_and_read(lang, size), first);

        // Through the other language and back, in one running window.
        GuiSession s;
        s.start(other);
        s.gui->window()->resize(size);
        settle();
        s.gui->set_language(lang);
        settle();
        QCOMPARE(tab_rows(*s.gui), first);
    }

    void search_row_keeps_a_usable_field_and_steady_buttons_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QSize>("size");
        QTest::newRow("de, default size") << "de" << QSize(1180, 760);
        QTest::newRow("en, default size") << "en" << QSize(1180, 760);
        QTest::newRow("de, small") << "de" << QSize(920, 560);
        QTest::newRow("en, small") << "en" << QSize(920, 560);
    }

    void search_row_keeps_a_usable_field_and_steady_buttons()
    {
        QFETCH(QString, lang);
        QFETCH(QSize, size);
        GuiSession s;
        s.start(lang);
        s.gui->window()->resize(size);
        s.gui->select_tab(tab_key::SIDE_BY_SIDE);
        settle();
        auto* view = static_cast<ContrastView*>(s.gui->page(tab_key::SIDE_BY_SIDE));
        QVERIFY(view);
        QLineEdit* search = view->search_edit();
        QVERIFY2(search->width() >= search->fontMetrics().averageCharWidth() * 18,
                 qPrintable(QString::number(search->width())));

        // Nothing in the row is cut: every label shows its whole text inside the view.
        for (QWidget* widget : view->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->window() != s.gui->window())
                continue;
            const QRect in_view(widget->mapTo(view, QPoint(0, 0)), widget->size());
            if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                qobject_cast<QComboBox*>(widget)) {
                QVERIFY2(in_view.right() < view->width(), qPrintable(widget->objectName() + QLatin1Char(' ') +
                                                                     QString::number(in_view.right())));
            }
            if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap())
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }

        // The buttons stay put while the count text changes.
        auto positions = [&] {
            QList<QPoint> at;
            for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
                at << button->mapTo(view, QPoint(0, 0));
            return at;
        };
        const QList<QPoint> before = positions();
        const QString count_before = view->count_text();
        search->setText(QStringLiteral("Regel"));
        settle();
        QVERIFY(view->count_text() != count_before);
        QCOMPARE(positions(), before);
    }

    void every_text_has_its_role_font_in_every_build()
    {
        // The first window of a process used to keep the platform font while later ones got ours.
        const QList<qreal> first = start_and_read_sizes();
        QCOMPARE(start_and_read_sizes(), first);
        QList<qreal> roles;
        for (FontRole role :
             {FontRole::Body, FontRole::Heading, FontRole::Title, FontRole::DialogTitle, FontRole::Reading})
            roles << QFontInfo(role_font(role)).pointSizeF();
        for (qreal size : first)
            QVERIFY2(roles.contains(size), qPrintable(QString::number(size)));
        QVERIFY(first.count(roles.first()) > first.size() / 2);
    }
};

QTEST_MAIN(TestWindowSteadiness)
#include "tst_window_steadiness.moc"
