/*
 * Checks the About dialog on its own and as the main window opens it: texts, look, modality, fixed
 * size and the ways to close it. Most tests build the dialog directly over an Owner window and
 * pass a callback for the link, so no browser starts; the last one goes through GuiSession and
 * show_info(). Where a test closes the dialog, a QPointer watches it and turns null once the
 * dialog has been deleted.
 */
#include "app/constants.h"
#include "app/settings.h"
#include "support/gui_session.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"
#include "ui/about_dialog.h"
#include "ui/instruction_gui.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace leitkern;

namespace {

// A missing label yields a visible marker, so the comparison fails with a readable value instead
// of dereferencing null.
QString label_text(const QWidget* dialog, const char* name)
{
    const auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

// A main window with one button, to see whether input reaches it.
struct Owner {
    QWidget window;
    // Has to follow window, which must exist before it can become the parent; as the parent it
    // also deletes the button.
    QPushButton* button = new QPushButton(QStringLiteral("Knopf"), &window);

    // Through the window system, where modality is enforced.
    void click_button()
    {
        // windowHandle() exists only once the window has been shown, which the constructor does.
        // geometry() is relative to the parent window, so its centre is already in the coordinates
        // the click needs.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    }

    Owner()
    {
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

struct AboutSession : GuiSession {
    // Asks gui for its window on each call, so it also works if a language switch replaced that
    // window. A closed dialog is still found until it is deleted, so wait for its deletion before
    // looking for the next one.
    AboutDialog* about() const { return gui->window()->findChild<AboutDialog*>(); }
};

}  // namespace

class TestAboutDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only texts that differ by language have a column; texts() compares the others with fixed
    // values in both rows.
    void texts_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("note");
        QTest::newRow("german") << u"de"_qs << u"Info"_qs << u"Ruvur-Avuridoro Duzudividuz"_qs
                                << u"Die ausführliche Hilfe wird intern im Tab Hilfe angezeigt."_qs;
        QTest::newRow("english") << u"en"_qs << u"About"_qs << u"Codex Leitkern Instructions"_qs
                                 << u"The detailed help is shown internally in the Help tab."_qs;
    }

    void texts()
    {
        QFETCH(QString, lang);
        Owner owner;
        AboutDialog dialog(lang, &owner.window, [](const QUrl&) {});
        // QTEST takes the expected value from the column named in its second argument, for the
        // current row.
        QTEST(dialog.windowTitle(), "title");
        QTEST(label_text(&dialog, "product_name"), "name");
        QCOMPARE(label_text(&dialog, "version_line"), u"Version: 2026.06.05.1"_qs);
        // The contact line is German in both languages.
        QCOMPARE(label_text(&dialog, "contact_line"), u"Kontakt: kontakt@leitkern.example"_qs);
        QCOMPARE(dialog.link_label()->text(), u"https://leitkern.example/"_qs);
        QTEST(label_text(&dialog, "help_note"), "note");
        QCOMPARE(dialog.ok_button()->text(), u"OK"_qs);
    }

    void look()
    {
        Owner owner;
        // This dialog is never shown: fonts, colours and layout can be read without a visible
        // window.
        AboutDialog dialog(u"de"_qs, &owner.window, [](const QUrl&) {});
        const auto* name = dialog.findChild<QLabel*>(u"product_name"_qs);
        QCOMPARE(name->font().family(), u"Tahoma"_qs);
        QCOMPARE(name->font().pointSize(), 10);
        QVERIFY(name->font().bold());
        QCOMPARE(name->palette().color(QPalette::WindowText), QColor(u"#003c74"_qs));
        QCOMPARE(dialog.link_label()->palette().color(QPalette::WindowText), QColor(u"#0000cc"_qs));
        QCOMPARE(dialog.link_label()->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(dialog.palette().color(QPalette::Window), QColor(u"#ece9d8"_qs));
        const QMargins margins = dialog.layout()->contentsMargins();
        QCOMPARE(margins, QMargins(18, 14, 18, 14));
        // Children one below the other, in order, with the OK button at the right edge.
        const auto* column = qobject_cast<QVBoxLayout*>(dialog.layout());
        QVERIFY(column);
        // Flattens the layout into object names and spacer heights, so one comparison covers both
        // order and gaps. A label followed by an 8 pixel gap gives "product_name", "8". The button
        // is the one widget without an object name and is entered as "ok".
        QStringList order;
        for (int i = 0; i < column->count(); ++i) {
            if (QWidget* w = column->itemAt(i)->widget())
                order << (w->objectName().isEmpty() ? u"ok"_qs : w->objectName());
            else if (QSpacerItem* spacer = column->itemAt(i)->spacerItem())
                order << QString::number(spacer->sizeHint().height());
        }
        QCOMPARE(order,
                 (QStringList{u"product_name"_qs, u"8"_qs, u"version_line"_qs, u"contact_line"_qs, u"6"_qs,
                              u"website_link"_qs, u"8"_qs, u"help_note"_qs, u"12"_qs, u"ok"_qs}));
        // The comparison above has shown that the last item is the OK button.
        QCOMPARE(column->itemAt(column->count() - 1)->alignment(), Qt::AlignRight);
    }

    void modal_and_fixed_size()
    {
        Owner owner;
        // Created with new because closing deletes the dialog; an object on the stack would then
        // be destroyed twice.
        QPointer<AboutDialog> dialog = new AboutDialog(u"en"_qs, &owner.window, [](const QUrl&) {});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), dialog.data());
        QVERIFY(dialog->isWindow());
        QCOMPARE(dialog->parentWidget(), &owner.window);
        QCOMPARE(dialog->layout()->sizeConstraint(), QLayout::SetFixedSize);
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->size(), dialog->sizeHint());
        // SetFixedSize ties the size to sizeHint(), so a request for 50 more pixels each way must
        // change nothing.
        dialog->resize(dialog->width() + 50, dialog->height() + 50);
        QCOMPARE(dialog->size(), dialog->sizeHint());

        QSignalSpy clicks(owner.button, &QPushButton::clicked);
        // No click may arrive while the dialog is open. That alone would also hold if the click
        // missed the button, so the same click is repeated after closing and must then count as 1.
        owner.click_button();
        QCOMPARE(clicks.count(), 0);

        QTest::mouseClick(dialog->ok_button(), Qt::LeftButton);
        // Deletion can wait for the event loop, so QTRY_VERIFY keeps processing events until the
        // pointer is null; a plain QVERIFY could fail too early.
        QTRY_VERIFY(dialog.isNull());
        owner.click_button();
        QCOMPARE(clicks.count(), 1);
    }

    // Escape must delete the dialog just as the OK button does, not merely hide it.
    void escape_closes()
    {
        Owner owner;
        QPointer<AboutDialog> dialog = new AboutDialog(u"de"_qs, &owner.window, [](const QUrl&) {});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(dialog.isNull());
    }

    void link_opens_the_web_page()
    {
        Owner owner;
        // Declared before the dialog, whose callback holds a reference to it, so that it outlives
        // the dialog.
        QList<QUrl> opened;
        AboutDialog dialog(u"de"_qs, &owner.window, [&opened](const QUrl& url) { opened << url; });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Only the left button may open the page. Each of the two left clicks must then report the
        // address once, which gives two equal entries, and the dialog stays open.
        QTest::mousePress(dialog.link_label(), Qt::RightButton);
        QVERIFY(opened.isEmpty());
        QTest::mouseClick(dialog.link_label(), Qt::LeftButton);
        QTest::mouseClick(dialog.link_label(), Qt::LeftButton);
        QCOMPARE(opened, (QList<QUrl>{QUrl(WEBSITE_URL), QUrl(WEBSITE_URL)}));
        QVERIFY(dialog.isVisible());
    }

    void show_info_opens_a_new_window_each_time()
    {
        AboutSession s;
        s.start(u"en"_qs);
        s.gui->show_info();
        // The window owns the dialog; the QPointer only observes it and shows when it is gone.
        QPointer<AboutDialog> first = s.about();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->windowTitle(), u"About"_qs);
        QCOMPARE(first->parentWidget(), s.gui->window());
        QCOMPARE(QApplication::activeModalWidget(), first.data());
        first->ok_button()->click();
        // The first dialog must be gone before the next call, or about() could return it again and
        // the check for a second one would prove nothing.
        QTRY_VERIFY(first.isNull());

        s.gui->show_info();
        // Left open on purpose, so that the language switch meets a dialog that is still showing.
        QPointer<AboutDialog> second = s.about();
        QVERIFY(second);
        // A language switch closes the window with the rest of the old build.
        s.gui->set_language(u"de"_qs);
        QTRY_VERIFY(second.isNull());
        // A modal dialog left behind would keep blocking input to the main window.
        QVERIFY(!QApplication::activeModalWidget());
        // The new dialog must take its title from the language just set, so "About" becomes
        // "Info".
        s.gui->show_info();
        QVERIFY(s.about());
        QCOMPARE(s.about()->windowTitle(), u"Info"_qs);
        s.about()->close();
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_about_dialog.moc"
