// Runs on a simulated 1920 x 1080 screen at scale factor 2 (960 x 540 logical pixels), where
// the window's own preferred sizes do not fit.
#include "support/gui_session.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"

#include "app/platform.h"
#include "app/settings.h"
#include "ui/file_tree.h"
#include "ui/instruction_gui.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace leitkern;

namespace {

// Tests the window's size, its file tree and the tree's filter on a small screen at double scale.
// main describes that screen to Qt before the application exists, then lets QTest run the slots of
// TestWindowLayout. Each test that needs a window builds its own Session, so no filter text or
// size carries over between data rows. Session writes its files first and opens the window last,
// and it reads the visible tree back as plain strings to compare.
struct Session : GuiSession {

    Session()
    {
        root.write_text(QStringLiteral("AGENTS.md"), QStringLiteral("# Kern\n- Eine Regel.\n"));
        for (const char* project : {"alpha", "beta", "gamma-web"})
            root.write_text(QString::fromLatin1(project) + QStringLiteral("/AGENTS.md"),
                            QStringLiteral("# P\n- Eine lokale Regel.\n"));
        // Gives beta a second entry one folder deeper. The tests expect it as
        // beta/beta-anweisung.md, without docs.
        root.write_text(QStringLiteral("beta/docs/beta-anweisung.md"), QStringLiteral("# B\n- Tief.\n"));
        open_window(QStringLiteral("de"));
    }

    QStringList shown_entries() const
    {
        QStringList shown;
        QTreeWidget* tree = gui->tree();
        for (int p = 0; p < tree->topLevelItemCount(); ++p) {
            QTreeWidgetItem* project = tree->topLevelItem(p);
            // A child's hidden flag says nothing about its parent, so the children of a hidden
            // project must be skipped here.
            if (project->isHidden())
                continue;
            for (int c = 0; c < project->childCount(); ++c) {
                // Only the text up to the first space counts as the file name, so anything after
                // it in the label is dropped.
                if (!project->child(c)->isHidden())
                    shown << project->text(0) + QLatin1Char('/') +
                                 project->child(c)->text(0).section(QLatin1Char(' '), 0, 0);
            }
        }
        return shown;
    }
};

}  // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_screen_is_scaled()
    {
        // The screen file says dpr 1, so the ratio of 2 comes from QT_SCALE_FACTOR alone.
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
        QCOMPARE(available_screen_size(nullptr), QSize(960, 540));
    }

    void the_window_fits_the_screen()
    {
        Session s;
        QMainWindow* window = s.gui->window();
        const QSize available = available_screen_size(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->minimumSize(), QSize(920, 540));
        QVERIFY2(window->size().width() <= available.width() && window->size().height() <= available.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(window->width()).arg(window->height())));
        // The content can shrink as far as the window may, once the wrapping bars have laid
        // themselves out (they do so when the event loop is idle).
        QTRY_VERIFY2(window->minimumSizeHint().width() <= available.width() &&
                         window->minimumSizeHint().height() <= available.height(),
                     qPrintable(QStringLiteral("%1x%2")
                                    .arg(window->minimumSizeHint().width())
                                    .arg(window->minimumSizeHint().height())));
        window->resize(window->minimumSize());
        QTRY_COMPARE(window->size(), window->minimumSize());
    }

    // QTest pairs this slot with the test by the _data suffix and runs the test once per row.
    void the_tree_filters_by_file_or_project_name_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("project name") << "gamma" << QStringList{"gamma-web/AGENTS.md"};
        QTest::newRow("file name, any case") << "ANWEISUNG" << QStringList{"beta/beta-anweisung.md"};
        // AGENTS.md does not contain "beta"; it is expected because its project's name matches.
        QTest::newRow("project shows all its files")
            << "beta" << QStringList{"beta/AGENTS.md", "beta/beta-anweisung.md"};
        QTest::newRow("nothing matches") << "zzz" << QStringList{};
    }
    void the_tree_filters_by_file_or_project_name()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        Session s;
        QLineEdit* field = s.gui->tree()->filter_field();
        QVERIFY(field);
        // The result is compared without waiting, so the filter has to act during the key events.
        QTest::keyClicks(field, text);
        QCOMPARE(s.shown_entries(), shown);
        // shown_entries reads only hidden flags, so a match inside a collapsed project would pass
        // unnoticed without this check.
        for (int p = 0; p < s.gui->tree()->topLevelItemCount(); ++p) {
            QTreeWidgetItem* project = s.gui->tree()->topLevelItem(p);
            if (!project->isHidden())
                QVERIFY(project->isExpanded());
        }
        field->clear();
        QCOMPARE(s.shown_entries().size(), s.gui->catalogue().records.size());
        // A refresh keeps the filter.
        field->setText(text);
        s.gui->refresh_all_data();
        QCOMPARE(s.shown_entries(), shown);
    }

    void tree_entries_show_their_full_path()
    {
        Session s;
        const int index =
            s.gui->catalogue().index_of(s.root.file(QStringLiteral("beta/docs/beta-anweisung.md")));
        QCOMPARE(s.gui->tree()->item_for(index)->toolTip(0),
                 platform::native_path(s.root.file(QStringLiteral("beta/docs/beta-anweisung.md"))));
        // The parent item is the project, not the docs folder, so its tip names beta.
        QCOMPARE(s.gui->tree()->item_for(index)->parent()->toolTip(0),
                 platform::native_path(s.root.file(QStringLiteral("beta"))));
        QCOMPARE(s.gui->tree()->item_for(0)->parent()->toolTip(0), platform::native_path(s.root.path()));
    }

    void the_top_row_is_visible_at_start()
    {
        Session s;
        QVERIFY(QTest::qWaitForWindowExposed(s.gui->window()));
        QTreeWidget* tree = s.gui->tree();
        QTRY_VERIFY(tree->visualItemRect(tree->topLevelItem(0)).top() >= 0);
        // A row below the viewport also has a top of at least 0, so the overlap is checked too.
        QVERIFY(tree->viewport()->rect().intersects(tree->visualItemRect(tree->topLevelItem(0))));
    }
};

int main(int argc, char* argv[])
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [{"name": "Scaled", "x": 0, "y": 0, "width": 1920, "height": 1080,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closing flushes the text, so the file is complete when the platform plugin reads it.
    file.close();
    // Must be set before QApplication is constructed, which is when Qt reads it.
    qputenv("QT_SCALE_FACTOR", "2");
    // The platform given by the caller is replaced by the offscreen one with this screen.
    QList<QByteArray> kept;
    // Drops the option and its value: "tst -platform minimal -v2" leaves "tst -v2" for QTest.
    for (int i = 0; i < argc; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0) {
            ++i;
            continue;
        }
        kept << argv[i];
    }
    const QByteArray platform = "offscreen:configfile=" + config.toLocal8Bit();
    QList<QByteArray> app_args{kept.value(0), "-platform", platform};
    // These pointers reach into app_args, and QApplication keeps references to app_argc and the
    // array, so all of them are declared before app and outlive it.
    std::vector<char*> app_argv;
    for (QByteArray& arg : app_args)
        app_argv.push_back(arg.data());
    int app_argc = int(app_argv.size());
    // Added after the count was taken: app_argc is 3 and app_argv[3] is the closing null.
    app_argv.push_back(nullptr);
    QApplication app(app_argc, app_argv.data());
    std::vector<char*> test_argv;
    for (QByteArray& arg : kept)
        test_argv.push_back(arg.data());
    TestWindowLayout test;
    return QTest::qExec(&test, int(test_argv.size()), test_argv.data());
}

#include "tst_window_layout.moc"
