/*
 * Checks how a FlowFrame breaks its items into rows with shared columns and how a Tooltip opens,
 * closes and goes away with its widget. The layout tests build a Bar of fixed-size buttons, wait
 * until no reflow is pending and then read the cells, because the layout runs later from the event
 * loop. The tooltip tests send enter, leave and press events straight to the widget, so the result
 * can be checked on the next line.
 */
#include "ui/flow_frame.h"
#include "ui/tooltip.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace leitkern;

namespace {

// A frame of fixed-width buttons inside a top-level window of the given width.
struct Bar {
    // Must stay declared before the frame, whose initialiser uses it as parent. The window owns
    // the frame and the frame owns the buttons, so only this pointer frees anything.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    FlowFrame* frame = new FlowFrame(window.get());
    QList<QPushButton*> buttons;

    explicit Bar(const QList<int>& widths, int width)
    {
        for (int w : widths) {
            auto* button = new QPushButton(QStringLiteral("b%1").arg(buttons.size()), frame);
            // A fixed size keeps the style and the font out of the result, so the expected cells
            // follow from the widths alone.
            button->setFixedSize(w, 20);
            frame->flow_add(button, 3, 3);
            buttons << button;
        }
        window->resize(width, 200);
        frame->setGeometry(0, 0, width, 100);
        window->show();
    }

    // Lists the cells in the order the buttons were added, each as column and then row.
    QList<QPoint> cells() const
    {
        QList<QPoint> out;
        for (QPushButton* b : buttons)
            out << frame->cell_of(b);
        return out;
    }
};

// Delivered directly and handled before the call returns, so the event may live on the stack.
void send_mouse(QWidget* widget, QEvent::Type type)
{
    QMouseEvent event(type, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void send_plain(QWidget* widget, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

class TestFlowFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In the wrapping row each item takes 56: two need 112 of 120, a third would need 168. In the
    // last row, 66 + 106 and 156 + 16 would each fit into 200, but shared columns are as wide as
    // their widest items, 156 + 106 = 262, so one column remains.
    void rows_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QPoint>>("cells");
        // Each item needs its width plus 2 x 3 pixels of spacing.
        QTest::newRow("all in one row")
            << QList<int>{50, 50, 50} << 300 << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}};
        QTest::newRow("wraps when the row is full")
            << QList<int>{50, 50, 50} << 120 << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}};
        QTest::newRow("a wide item stands alone")
            << QList<int>{50, 400, 50} << 200 << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}};
        // The own widths allow two per row, but the wide one in the second row widens the shared
        // first column, so the first row would stick out: the rows break earlier instead.
        QTest::newRow("shared columns still fit")
            << QList<int>{60, 100, 150, 10} << 200 << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}, {0, 3}};
    }
    void rows()
    {
        QFETCH(QList<int>, widths);
        QFETCH(int, width);
        QFETCH(QList<QPoint>, cells);
        Bar bar(widths, width);
        QTRY_VERIFY(!bar.frame->reflow_pending());
        QCOMPARE(bar.cells(), cells);
        for (QPushButton* button : bar.buttons) {
            // An item wider than the frame cannot fit and is left out, like the 400 in a frame of
            // 200. For the others, right() is the last pixel inside and must lie below the width.
            if (button->width() + 6 <= width)
                QVERIFY(button->geometry().right() < width);
        }
    }

    void columns_line_up_across_rows()
    {
        // The items need 46, 86, 76 and 36. Three in a row would take 208 of 170, so two columns
        // remain, 76 and 86 wide, together 162.
        Bar bar({40, 80, 70, 30}, 170);
        QTRY_VERIFY(!bar.frame->reflow_pending());
        QCOMPARE(bar.cells(), (QList<QPoint>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
        QCOMPARE(bar.buttons[0]->x(), bar.buttons[2]->x());
        QCOMPARE(bar.buttons[1]->x(), bar.buttons[3]->x());
        // The first column is as wide as its widest item (70 + 6).
        QCOMPARE(bar.buttons[1]->x(), bar.buttons[0]->x() + 76);
    }

    void a_burst_of_changes_lays_out_once()
    {
        // Built without Bar, because the first layout has to be finished before the changes start.
        auto window = std::make_unique<QWidget>();
        auto* frame = new FlowFrame(window.get());
        window->show();
        QTRY_VERIFY(!frame->reflow_pending());
        for (int i = 0; i < 20; ++i) {
            auto* label = new QLabel(QStringLiteral("x"), frame);
            frame->flow_add(label);
            frame->resize(100 + i, 40);
        }
        // Nothing is laid out inside the calls; one pass runs when the event loop is idle.
        QVERIFY(frame->reflow_pending());
        // Still the count from the empty frame, which proves that none of the twenty rounds of
        // adding and resizing did a layout of its own.
        QCOMPARE(frame->row_count(), 0);
        QTRY_VERIFY(!frame->reflow_pending());
        QVERIFY(frame->row_count() >= 1);
    }

    void narrowing_rewraps()
    {
        Bar bar({50, 50, 50}, 300);
        QTRY_VERIFY(!bar.frame->reflow_pending());
        QCOMPARE(bar.frame->row_count(), 1);
        // Three items of 56 fit into 300 as one row of 168, but 70 has room for only one of them,
        // which gives three rows.
        bar.frame->resize(70, 100);
        QTRY_COMPARE(bar.frame->row_count(), 3);
        QVERIFY(bar.frame->heightForWidth(70) > bar.frame->heightForWidth(300));
    }

    void tooltip_shows_the_current_text()
    {
        QWidget widget;
        widget.resize(80, 20);
        widget.show();
        QString text = QStringLiteral("  Erste Hilfe  ");
        // The function refers to the local text, so a later change to it must show up at the next
        // opening. A text copied at creation would fail the last check.
        auto* tip = new Tooltip(&widget, [&text] { return text; });

        send_plain(&widget, QEvent::Enter);
        QVERIFY(tip->is_shown());
        QCOMPARE(tip->popup()->text(), QStringLiteral("Erste Hilfe"));
        // The popup sits 18 pixels to the right of the widget's left edge and 8 below its bottom
        // edge, here at (18, 28) for a height of 20.
        QCOMPARE(tip->popup()->pos(), widget.mapToGlobal(QPoint(18, widget.height() + 8)));
        send_plain(&widget, QEvent::Leave);
        QVERIFY(!tip->is_shown());

        text = QStringLiteral("Second help");
        send_plain(&widget, QEvent::Enter);
        QCOMPARE(tip->popup()->text(), QStringLiteral("Second help"));
    }

    void tooltip_closes_on_a_click_and_opens_again()
    {
        QWidget widget;
        widget.show();
        auto* tip = new Tooltip(&widget, [] { return QStringLiteral("Hilfe"); });
        send_plain(&widget, QEvent::Enter);
        QVERIFY(tip->is_shown());
        send_mouse(&widget, QEvent::MouseButtonPress);
        QVERIFY(!tip->is_shown());
        // Entered again without a leave event in between: the click must not leave the tooltip
        // blocked.
        send_plain(&widget, QEvent::Enter);
        QVERIFY(tip->is_shown());
    }

    void blank_tooltip_stays_closed()
    {
        QWidget widget;
        widget.show();
        // Only white space, so nothing remains after trimming and an empty popup would appear if
        // it opened.
        auto* tip = new Tooltip(&widget, [] { return QStringLiteral(" \t\n "); });
        send_plain(&widget, QEvent::Enter);
        QVERIFY(!tip->is_shown());
    }

    void long_tooltip_wraps()
    {
        QWidget widget;
        widget.show();
        auto* tip = new Tooltip(&widget, [] { return QStringLiteral("Wort ").repeated(200); });
        send_plain(&widget, QEvent::Enter);
        QVERIFY(tip->is_shown());
        QVERIFY(tip->popup()->wordWrap());
        // The text has 1000 characters, so the popup has to stay within 438 pixels and grow to
        // more than three lines instead.
        QVERIFY(tip->popup()->width() <= 420 + 16 + 2);
        QVERIFY(tip->popup()->height() > 3 * tip->popup()->fontMetrics().height());
    }

    void tooltip_goes_with_its_widget()
    {
        auto widget = std::make_unique<QWidget>();
        widget->show();
        auto* tip = new Tooltip(widget.get(), [] { return QStringLiteral("Hilfe"); });
        send_plain(widget.get(), QEvent::Enter);
        // Becomes null when the popup is deleted. After the widget is gone only this pointer is
        // looked at, and the waiting check allows for a deletion that happens later in the event
        // loop.
        QPointer<QLabel> popup = tip->popup();
        QVERIFY(popup);
        widget.reset();
        QTRY_VERIFY(popup.isNull());
    }
};

QTEST_MAIN(TestFlowFrame)
#include "tst_flow_frame.moc"
