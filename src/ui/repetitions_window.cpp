/*
 * Shows the rules that several projects repeat in a filterable table, with the occurrences of the
 * selected row below it, and looks for them on a background thread. analyse() raises generation_,
 * start_worker() runs one analysis at a time, and its results return through a QFutureWatcher to
 * apply(), which swaps the rows and keeps the selection by id. Rows go from rows_ into model_ and
 * through proxy_ into table_, so a row number of the table must be mapped before it is used on the
 * model. Selecting a row fills the tree through show_occurrences(), and the tree's current entry
 * then decides what is opened or which wording is lifted. While shown_generation_ differs from
 * generation_ the rows count as outdated, and nothing can be lifted.
 */
#include "ui/repetitions_window.h"

#include "app/platform.h"
#include "app/settings.h"
#include "repetitions/lift.h"
#include "ui/background_pool.h"
#include "ui/instruction_gui.h"
#include "ui/repeat_table_model.h"

#include <QBoxLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPromise>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QThreadPool>
#include <QTreeWidget>

#include <memory>
#include <optional>
#include <utility>

namespace leitkern {

namespace {

const QColor HEADER_FACE(QStringLiteral("#d6d3ce"));
const QColor MEMBER_FOREGROUND(QStringLiteral("#003c74"));

// Data kept on the entries of the occurrence tree: path and line on the FILE column, the wording
// on the TEXT column. A wording entry has no path, and that is how opening tells it from an
// occurrence.
constexpr int PATH_ROLE = Qt::UserRole + 1;
constexpr int LINE_ROLE = Qt::UserRole + 2;
constexpr int WORDING_ROLE = Qt::UserRole + 3;

// OCCURRENCE_COLUMNS must stay last: it then equals the number of columns before it, 5, which
// setColumnCount and the loop over a heading's cells rely on.
enum OccurrenceColumn { PROJECT, FILE, LINE, TEXT, SIMILARITY, OCCURRENCE_COLUMNS };

// What the worker hands to the window. One run can deliver two of these through the same promise:
// an early one with complete set to false, then the one with all rows.
struct Analysis {
    // The rows by wording come first, while the grouping by meaning still runs.
    bool complete = true;
    QList<RepeatRow> rows;
    // Made with the rows, off the window's thread, in the language the analysis began in.
    std::optional<RepeatSearch> search;
    // Compared with the window's language when the result arrives. If the two differ, the search
    // is not passed on and the model gets the rows without one.
    QString search_lang;
    qint64 elapsed_ms = 0;
};

// The labels have a name of their own, which a screen reader reads instead of their text;
// the text goes into their description, so it is read too.
void set_label_text(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleDescription(text);
}

void paint_header(QHeaderView* header)
{
    QPalette palette = header->palette();
    palette.setColor(QPalette::Button, HEADER_FACE);
    header->setPalette(palette);
}

// QString::number ignores the locale, so 0.876 reads "0.88" with a point in German too.
QString similarity_text(double similarity)
{
    return QString::number(similarity, 'f', 2);
}

}  // namespace

// The parent owns the window, while Qt::Window still makes it a window of its own. Closing deletes
// it, so pointers to it must not be used after close().
RepetitionsWindow::RepetitionsWindow(InstructionGui& gui, QWidget* parent)
    : QWidget(parent, Qt::Window), gui_(gui)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("repetitions_window"));
    setWindowTitle(text(QStringLiteral("Wiederholungen"), QStringLiteral("Repetitions")));
    setAccessibleName(windowTitle());
    build();
    resize(900, 600);

    // The rows point into the catalogue by path and line; when it changes, so may they.
    connect(&gui_, &InstructionGui::records_changed, this, [this] {
        // A hidden window does not start an analysis for a change of the catalogue.
        if (isVisible())
            analyse();
    });
}

RepetitionsWindow::~RepetitionsWindow() = default;

// The language is asked for at each call. Texts set in build() keep the language of that moment,
// while labels filled later follow the current one.
QString RepetitionsWindow::text(const QString& de, const QString& en) const
{
    return pick(gui_.lang(), de, en);
}

// Only a count of exactly 1 takes the singular; 0 gives "0 projects".
QString RepetitionsWindow::projects_text(int count) const
{
    return count == 1 ? text(QStringLiteral("1 Projekt"), QStringLiteral("1 project"))
                      : text(QStringLiteral("%1 Projekte"), QStringLiteral("%1 projects")).arg(count);
}

// Runs once, from the constructor, and sets the widget pointers the other methods use without
// checking. The order matters: the proxy needs the model, the table needs the proxy, and the
// closing calls need every label and button.
void RepetitionsWindow::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    auto* filter_row = new QHBoxLayout;
    auto* filter_label = new QLabel(text(QStringLiteral("&Filter:"), QStringLiteral("&Filter:")), this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("repetitions_filter"));
    filter_->setClearButtonEnabled(true);
    filter_->setPlaceholderText(
        text(QStringLiteral("Wortlaut, Art oder Projekt"), QStringLiteral("Wording, kind or project")));
    filter_->setAccessibleName(
        text(QStringLiteral("Filter der Wiederholungen"), QStringLiteral("Filter of the repetitions")));
    filter_label->setBuddy(filter_);
    gui_.tip(filter_,
             QStringLiteral("Zeigt nur die Zeilen, deren Wortlaut, Art, sinngleiche Fassungen oder "
                            "Projekte den eingegebenen Text enthalten (Groß-/Kleinschreibung egal)."),
             QStringLiteral("Shows only the rows whose wording, kind, same-meaning wordings or projects "
                            "contain the typed text (any letter case)."));
    filter_row->addWidget(filter_label);
    filter_row->addWidget(filter_, 1);
    column->addLayout(filter_row);

    model_ = new RepeatTableModel(this);
    proxy_ = new RepeatFilterProxy(model_, this);
    proxy_->setSortRole(Qt::DisplayRole);
    // The summary counts the rows of the proxy, so the new filter text has to be set before the
    // summary is written.
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        proxy_->set_typed(typed);
        update_summary();
    });

    split_ = new QSplitter(Qt::Vertical, this);
    split_->setChildrenCollapsible(false);

    table_ = new QTableView(split_);
    table_->setObjectName(QStringLiteral("repetitions_table"));
    table_->setModel(proxy_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(RepeatTableModel::WORDING, QHeaderView::Stretch);
    header->setSectionsMovable(false);
    table_->setColumnWidth(RepeatTableModel::KIND, 170);
    table_->setColumnWidth(RepeatTableModel::PROJECTS, 75);
    table_->setColumnWidth(RepeatTableModel::OCCURRENCES, 85);
    paint_header(header);
    // No sort column at first: the rows keep the analysis' order (most projects first).
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the header's indicator. As that was set to -1 just before,
    // the rows stay in the order of the model.
    table_->setSortingEnabled(true);
    table_->setAccessibleName(text(QStringLiteral("Wiederholte Regeln"), QStringLiteral("Repeated rules")));
    gui_.tip(
        table_,
        QStringLiteral("Regeln, die mehrere Projekte wiederholen. Ein Klick auf eine Spaltenüberschrift "
                       "sortiert nach dieser Spalte; die Vorkommen der gewählten Zeile stehen darunter."),
        QStringLiteral("Rules that several projects repeat. A click on a column header sorts by that "
                       "column; the occurrences of the selected row are listed below."));
    // setModel gives the table a new selection model, so this connection has to come after it and
    // would have to be made again for another model.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { gui_.run_action([this] { show_occurrences(); }); });

    auto* lower = new QWidget(split_);
    auto* lower_column = new QVBoxLayout(lower);
    lower_column->setContentsMargins(0, 0, 0, 0);
    lower_column->setSpacing(4);
    details_ = new QLabel(lower);
    details_->setTextFormat(Qt::PlainText);
    details_->setWordWrap(true);
    details_->setAccessibleName(text(QStringLiteral("Gewählte Zeile"), QStringLiteral("Selected row")));
    lower_column->addWidget(details_);

    occurrences_ = new QTreeWidget(lower);
    occurrences_->setObjectName(QStringLiteral("repetitions_occurrences"));
    occurrences_->setColumnCount(OCCURRENCE_COLUMNS);
    occurrences_->setHeaderLabels({text(QStringLiteral("Projekt"), QStringLiteral("Project")),
                                   text(QStringLiteral("Datei"), QStringLiteral("File")),
                                   text(QStringLiteral("Zeile"), QStringLiteral("Line")),
                                   text(QStringLiteral("Text"), QStringLiteral("Text")),
                                   text(QStringLiteral("Ähnlichkeit"), QStringLiteral("Similarity"))});
    occurrences_->headerItem()->setTextAlignment(LINE, Qt::AlignRight | Qt::AlignVCenter);
    occurrences_->headerItem()->setTextAlignment(SIMILARITY, Qt::AlignRight | Qt::AlignVCenter);
    occurrences_->setUniformRowHeights(true);
    occurrences_->setSelectionMode(QAbstractItemView::SingleSelection);
    occurrences_->setColumnWidth(PROJECT, 140);
    occurrences_->setColumnWidth(FILE, 220);
    occurrences_->setColumnWidth(LINE, 50);
    occurrences_->setColumnWidth(TEXT, 330);
    occurrences_->header()->setStretchLastSection(true);
    occurrences_->header()->setSectionsMovable(false);
    paint_header(occurrences_->header());
    occurrences_->setAccessibleName(text(QStringLiteral("Vorkommen der gewählten Zeile"),
                                         QStringLiteral("Occurrences of the selected row")));
    gui_.tip(occurrences_,
             QStringLiteral("Wo die gewählte Regel steht. Doppelklick oder Eingabetaste öffnet die Datei im "
                            "Editor an dieser Zeile. Bei sinngleichen Regeln steht jede Fassung mit ihrer "
                            "Ähnlichkeit zur häufigsten Fassung darüber."),
             QStringLiteral("Where the selected rule stands. A double click or Enter opens the file in the "
                            "editor at that line. For same-meaning rules each wording is listed above its "
                            "occurrences with its similarity to the most frequent wording."));
    // Double click and Enter both activate an entry.
    connect(occurrences_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { gui_.run_action([this, item] { open_occurrence(item); }); });
    // The item is null when the tree has no current entry. The lift button is refreshed here as
    // well, next to the check that keeps Open off for wording entries.
    connect(occurrences_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        open_button_->setEnabled(item && !item->data(FILE, PATH_ROLE).toString().isEmpty());
        update_lift_button();
    });
    lower_column->addWidget(occurrences_, 1);

    // Both widgets already have the splitter as parent; adding them in this order makes the table
    // index 0 and the lower part index 1, which the stretch factors refer to. With 3 to 2, about
    // 60 of 100 additional pixels go to the table.
    split_->addWidget(table_);
    split_->addWidget(lower);
    split_->setStretchFactor(0, 3);
    split_->setStretchFactor(1, 2);
    column->addWidget(split_, 1);

    auto* buttons = new QHBoxLayout;
    summary_ = new QLabel(this);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setAccessibleName(
        text(QStringLiteral("Ergebnis der Analyse"), QStringLiteral("Analysis result")));
    buttons->addWidget(summary_, 1);
    // Makes a button whose click runs the action through gui_.run_action. The accessible name is
    // taken from a copy of the text without the shortcut mark, so "&Close" is named "Close" and
    // still reacts to its shortcut.
    auto add_button = [this, buttons](const QString& de, const QString& en, const QString& tip_de,
                                      const QString& tip_en, std::function<void()> action) {
        auto* button = new QPushButton(text(de, en), this);
        button->setAutoDefault(false);
        button->setAccessibleName(button->text().remove(QLatin1Char('&')));
        gui_.tip(button, tip_de, tip_en);
        connect(button, &QPushButton::clicked, this,
                [this, action = std::move(action)] { gui_.run_action(action); });
        buttons->addWidget(button);
        return button;
    };
    open_button_ = add_button(QStringLiteral("&Öffnen"), QStringLiteral("&Open"),
                              QStringLiteral("Öffnet das gewählte Vorkommen im Editor an seiner Zeile."),
                              QStringLiteral("Opens the selected occurrence in the editor at its line."),
                              [this] { open_selected_occurrence(); });
    open_button_->setEnabled(false);
    lift_button_ = add_button(
        QStringLiteral("In Leitkerne ü&bernehmen…"), QStringLiteral("&Lift to central…"),
        QStringLiteral("Schreibt die gewählte Regel in den Abschnitt \"Aus Projekten übernommen\" der "
                       "zentralen AGENTS.md und entfernt sie aus allen Projektdateien. Vorher werden alle "
                       "betroffenen Dateien aufgelistet; \"Letzte Korrektur rückgängig\" nimmt alles "
                       "zurück. Bei sinngleichen Regeln gilt die gewählte Fassung."),
        QStringLiteral("Writes the selected rule into the section \"Aus Projekten übernommen\" of the "
                       "central AGENTS.md and removes it from every project file. All affected files are "
                       "listed first; \"Undo last correction\" takes everything back. For same-meaning "
                       "rules the selected wording is used."),
        [this] { lift_selected_row(); });
    lift_button_->setEnabled(false);
    analyse_button_ = add_button(
        QStringLiteral("&Neu analysieren"), QStringLiteral("&Analyse again"),
        QStringLiteral("Sucht die Wiederholungen in den Dateien im Speicher noch einmal."),
        QStringLiteral("Looks for the repetitions in the files in memory once more."), [this] { analyse(); });
    close_button_ = add_button(QStringLiteral("&Schließen"), QStringLiteral("&Close"),
                               QStringLiteral("Schließt dieses Fenster."),
                               QStringLiteral("Closes this window."), [this] { close(); });
    column->addLayout(buttons);

    // A plain QWidget does not close on Escape as a QDialog does, hence the shortcut.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // Fills the empty window. Both generations are still 0, so it does not count as analysing and
    // the summary reads "0 rows (analysis: 0 ms)".
    show_occurrences();
    update_summary();
}

RepetitionsWindow::State RepetitionsWindow::state() const
{
    State state;
    state.filter = filter_->text();
    // Without a selected row the id still waiting for its rows is saved, so a restored selection
    // survives another rebuild that comes before the analysis has ended.
    if (const RepeatRow* row = selected_row())
        state.selected_id = row->id;
    else
        state.selected_id = pending_selection_;
    state.sort_column = table_->horizontalHeader()->sortIndicatorSection();
    state.sort_order = table_->horizontalHeader()->sortIndicatorOrder();
    state.geometry = saveGeometry();
    return state;
}

// May be called before there are any rows. The id is then not found and waits in
// pending_selection_ until apply() has rows to look in.
void RepetitionsWindow::restore(const State& state)
{
    filter_->setText(state.filter);
    // -1 stands for no sort column and leaves the order of the analysis; a number past the last
    // column is ignored too.
    if (state.sort_column >= 0 && state.sort_column < RepeatTableModel::COLUMN_COUNT)
        table_->sortByColumn(state.sort_column, state.sort_order);
    if (!state.geometry.isEmpty())
        restoreGeometry(state.geometry);
    if (!select_row(state.selected_id))
        pending_selection_ = state.selected_id;
}

void RepetitionsWindow::analyse()
{
    // Raised before the worker starts, which takes the number as its own. If run 1 is busy and two
    // more requests come, this reaches 3; run 1 is then found outdated when it ends, and a single
    // run numbered 3 follows.
    ++generation_;
    // One analysis at a time: a large root takes long and much memory, and a request made
    // meanwhile is served by one fresh run when the current one ends.
    if (!worker_running_)
        start_worker();
    update_summary();
}

// Must only be called while no worker runs; it does not check this itself. Both callers see to it:
// analyse() tests worker_running_, and the finished handler clears it first.
void RepetitionsWindow::start_worker()
{
    const int generation = generation_;
    worker_running_ = true;
    // Shared pointers, so that the window takes a result without copying its search.
    using Result = std::shared_ptr<Analysis>;
    auto promise = std::make_shared<QPromise<Result>>();
    auto* watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcher<Result>::resultReadyAt, this, [this, watcher, generation](int index) {
        if (generation != generation_)
            return;
        const Result early = watcher->future().resultAt(index);
        // The complete result is announced here too, but it is left to the finished handler, which
        // also deals with an analysis that threw.
        if (early->complete)
            return;
        gui_.run_action([this, early] {
            std::optional<RepeatSearch> search;
            // The search is moved out of the shared result, so it can be taken only once; the rows
            // are passed as an implicitly shared list.
            if (early->search_lang == lang_code(gui_.lang()))
                search = std::move(early->search);
            apply(early->rows, early->elapsed_ms, std::move(search), false);
        });
    });
    connect(watcher, &QFutureWatcher<Result>::finished, this, [this, watcher, generation] {
        // The watcher is the sender of the signal being handled, so it may only be deleted once
        // control is back in the event loop.
        watcher->deleteLater();
        worker_running_ = false;
        if (generation != generation_) {
            // The rows of an analysis that was overtaken would be freed with the watcher,
            // on the window's thread; they go now, elsewhere.
            const QFuture<Result> future = watcher->future();
            // An overtaken run may have left no result, one or two, depending on whether the early
            // rows came and whether it failed.
            for (int i = 0; i < future.resultCount(); ++i) {
                try {
                    release_in_background(std::move(future.resultAt(i)->rows));
                } catch (...) {
                    // A failed analysis has nothing more to free.
                }
            }
            // Reads generation_ afresh, so this run answers every request made up to now.
            start_worker();
            return;
        }
        // A failed analysis ends the wait too; the rows shown stay as they were.
        shown_generation_ = generation;
        // Cleared here because apply() is not reached after a failure. Otherwise the next run
        // would announce early rows before it had delivered any.
        early_rows_shown_ = false;
        gui_.run_action([this, watcher] {
            QFuture<Result> future = watcher->future();
            // Throws what the analysis threw.
            future.waitForFinished();
            // The complete result is the last one: index 1 when early rows came before it, index 0
            // when none did.
            const Result result = future.resultAt(future.resultCount() - 1);
            std::optional<RepeatSearch> search;
            if (result->search_lang == lang_code(gui_.lang()))
                search = std::move(result->search);
            apply(result->rows, result->elapsed_ms, std::move(search), true);
        });
        update_summary();
    });
    // The future is set after both signals are connected, so that a quick result or end cannot be
    // missed.
    watcher->setFuture(promise->future());
    // The copy shares the records' data; the worker only reads it.
    start_in_background([promise, catalogue = gui_.catalogue(), lang = lang_code(gui_.lang())] {
        promise->start();
        QElapsedTimer timer;
        timer.start();
        try {
            RepeatOptions options;
            // Called on a thread of the analysis; the promise hands the rows over.
            options.wording_rows_ready = [&promise, &timer, &lang](QList<RepeatRow> rows) {
                // The callback holds references to locals of the worker. They outlive it because
                // repeat_rows is called, and returns, within the same block.
                auto early = std::make_shared<Analysis>();
                early->complete = false;
                // Has to come before the rows are moved into the result, as it reads them.
                early->search = repeat_search(rows, lang);
                early->search_lang = lang;
                early->rows = std::move(rows);
                early->elapsed_ms = timer.elapsed();
                promise->addResult(std::move(early));
            };
            auto result = std::make_shared<Analysis>();
            result->rows = repeat_rows(catalogue, options);
            // Taken before the search is made, so the time in the summary covers finding the rows
            // but not preparing the filter.
            result->elapsed_ms = timer.elapsed();
            result->search = repeat_search(result->rows, lang);
            result->search_lang = lang;
            promise->addResult(std::move(result));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        // Reached after an exception too. Without it the watcher would not report the end,
        // worker_running_ would stay true and no later analysis could start.
        promise->finish();
    });
}

// True from analyse() until the newest run has ended, with or without success, and so also while
// early rows are on show.
bool RepetitionsWindow::analysing() const
{
    return shown_generation_ != generation_;
}

// Replaces the shown rows. The selection is carried over by id, because pointers to rows and row
// numbers lose their meaning once the list is replaced.
void RepetitionsWindow::apply(const QList<RepeatRow>& rows, qint64 elapsed_ms,
                              std::optional<RepeatSearch> search, bool complete)
{
    // A row selected by now takes precedence over one that was still waiting to be restored.
    QString keep = pending_selection_;
    if (const RepeatRow* row = selected_row())
        keep = row->id;
    // Done while the old rows are still in place: the change of the current row calls
    // show_occurrences(), which then finds no selection and empties the tree.
    table_->selectionModel()->clear();
    // The old list is kept until the model has the new one and is then freed on another thread,
    // since freeing many rows here would hold up the window.
    QList<RepeatRow> shown_before = std::exchange(rows_, rows);
    model_->set_rows(rows_, lang_code(gui_.lang()), std::move(search));
    release_in_background(std::move(shown_before));
    // Early rows leave the generation as it is, so analysing() stays true and the lift button
    // stays off until the complete rows arrive.
    if (complete)
        shown_generation_ = generation_;
    early_rows_shown_ = !complete;
    elapsed_ms_ = elapsed_ms;
    pending_selection_.clear();
    // When the row is found, selecting it fills the tree through the table's signal. Only the
    // other case has to call show_occurrences() itself.
    if (!select_row(keep)) {
        // Kept for the complete rows, which may show it when these do not.
        if (!complete)
            pending_selection_ = keep;
        show_occurrences();
    }
    update_summary();
    if (complete)
        Q_EMIT analysed();
    else
        Q_EMIT wording_rows_shown();
}

// The pointer leads into the model's rows and must not be kept beyond the next apply();
// lift_selected_row() copies the row for that reason.
const RepeatRow* RepetitionsWindow::selected_row() const
{
    const QModelIndex current = table_->selectionModel()->currentIndex();
    // A table can have a current cell whose row is not selected, for instance after the selection
    // was cleared by Ctrl and click. Such a row counts as none.
    if (!current.isValid() || !table_->selectionModel()->isRowSelected(current.row(), current.parent()))
        return nullptr;
    return model_->row_at(proxy_->mapToSource(current).row());
}

// Fails in two ways: the model has no row with this id, or it has one that the filter hides at
// present.
bool RepetitionsWindow::select_row(const QString& id)
{
    const int source_row = model_->row_of(id);
    if (source_row < 0)
        return false;
    const QModelIndex shown = proxy_->mapFromSource(model_->index(source_row, 0));
    if (!shown.isValid())
        return false;
    table_->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    table_->scrollTo(shown);
    return true;
}

void RepetitionsWindow::show_occurrences()
{
    occurrences_->clear();
    // Emptying the tree leaves no entry to open. The buttons are set before the early returns
    // below, so each way out leaves them right.
    open_button_->setEnabled(false);
    update_lift_button();
    const RepeatRow* row = selected_row();
    if (!row) {
        set_label_text(details_,
                       text(QStringLiteral("Keine Zeile gewählt."), QStringLiteral("No row selected.")));
        occurrences_->setColumnHidden(SIMILARITY, true);
        occurrences_->setRootIsDecorated(false);
        return;
    }
    // The wording goes in last. A wording that contains "%1" would otherwise have that replaced by
    // a later arg().
    set_label_text(
        details_,
        text(QStringLiteral("%1 – %2, %3 Vorkommen: %4"), QStringLiteral("%1 – %2, %3 occurrences: %4"))
            .arg(repeat_kind_label(row->kind, lang_code(gui_.lang())), projects_text(row->projects))
            .arg(row->occurrences.size())
            .arg(row->wording));

    // Relative to the root even when the root was given as a relative path.
    const QDir root(QFileInfo(ROOT()).absoluteFilePath());
    // The FILE column shows the path relative to the root in the platform's notation, while
    // PATH_ROLE keeps the path as the analysis gave it, for the lookup in the catalogue.
    auto occurrence_item = [&root](const RepeatOccurrence& occurrence, bool with_similarity,
                                   const QString& wording) {
        auto* item = new QTreeWidgetItem(
            {occurrence.project,
             platform::native_path(root.relativeFilePath(QFileInfo(occurrence.path).absoluteFilePath())),
             QString::number(occurrence.line), occurrence.text,
             with_similarity ? similarity_text(occurrence.similarity) : QString()});
        item->setData(FILE, PATH_ROLE, occurrence.path);
        item->setData(FILE, LINE_ROLE, occurrence.line);
        item->setData(TEXT, WORDING_ROLE, wording);
        item->setTextAlignment(LINE, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(SIMILARITY, Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };

    // A row of kind Meaning without members is listed flat, like the other kinds, from its own
    // occurrences.
    const bool meaning = row->kind == RepeatKind::Meaning && !row->members.isEmpty();
    occurrences_->setColumnHidden(SIMILARITY, !meaning);
    occurrences_->setRootIsDecorated(meaning);
    if (!meaning) {
        QList<QTreeWidgetItem*> items;
        for (const RepeatOccurrence& occurrence : row->occurrences)
            items << occurrence_item(occurrence, false, QString());
        occurrences_->addTopLevelItems(items);
        return;
    }
    for (const RepeatMember& member : row->members) {
        auto* head = new QTreeWidgetItem({text(QStringLiteral("Fassung"), QStringLiteral("Wording")),
                                          projects_text(member.projects), QString(), member.wording,
                                          similarity_text(member.similarity)});
        head->setTextAlignment(SIMILARITY, Qt::AlignRight | Qt::AlignVCenter);
        head->setData(TEXT, WORDING_ROLE, member.wording);
        QFont bold = head->font(TEXT);
        bold.setBold(true);
        for (int c = 0; c < OCCURRENCE_COLUMNS; ++c) {
            head->setForeground(c, MEMBER_FOREGROUND);
            head->setFont(c, bold);
        }
        // Each occurrence carries the wording of its group, not its own text, so choosing an
        // occurrence lifts the same wording as choosing the entry above it.
        for (const RepeatOccurrence& occurrence : member.occurrences)
            head->addChild(occurrence_item(occurrence, true, member.wording));
        occurrences_->addTopLevelItem(head);
        // An entry can be expanded only once it belongs to a tree, so this has to follow
        // addTopLevelItem.
        head->setExpanded(true);
    }
    update_lift_button();
}

void RepetitionsWindow::update_lift_button()
{
    const RepeatRow* row = selected_row();
    // A row of an older analysis may name lines that have moved since.
    lift_button_->setEnabled(row && can_lift(*row) && !analysing());
}

QString RepetitionsWindow::lift_wording() const
{
    const RepeatRow* row = selected_row();
    if (!row || row->kind != RepeatKind::Meaning || row->members.isEmpty())
        return {};
    // The current entry counts whether it is a wording or an occurrence below one, as both carry
    // WORDING_ROLE. With no current entry the first member's wording is taken.
    if (const QTreeWidgetItem* item = occurrences_->currentItem()) {
        const QString picked = item->data(TEXT, WORDING_ROLE).toString();
        if (!picked.isEmpty())
            return picked;
    }
    return row->members.first().wording;
}

void RepetitionsWindow::lift_selected_row()
{
    const RepeatRow* row = selected_row();
    // Tested here too, because the method is public and the state of the button does not hold back
    // other callers.
    if (!row || row->kind == RepeatKind::Central || analysing())
        return;
    // The row is copied: the refresh after the lift analyses again and replaces the rows.
    const RepeatRow lifted = *row;
    gui_.lift_repeat_row(lifted, lift_wording());
}

bool RepetitionsWindow::open_selected_occurrence()
{
    QTreeWidgetItem* item = occurrences_->currentItem();
    if (!item)
        return false;
    return open_occurrence(item);
}

bool RepetitionsWindow::open_occurrence(QTreeWidgetItem* item)
{
    const QString path = item ? item->data(FILE, PATH_ROLE).toString() : QString();
    if (path.isEmpty())
        return false;
    // The index is looked up at the moment of opening, since the catalogue may have changed after
    // the analysis that gave the path.
    const int index = gui_.catalogue().index_of(path);
    if (index < 0) {
        gui_.set_status(
            text(QStringLiteral("Nicht mehr im Katalog: "), QStringLiteral("No longer in the catalogue: ")) +
            platform::native_path(path));
        return false;
    }
    if (!gui_.open_record_at_line(index, item->data(FILE, LINE_ROLE).toInt()))
        return false;
    // Comes to the front only after the record was opened; on failure this window stays active.
    gui_.window()->activateWindow();
    return true;
}

void RepetitionsWindow::update_summary()
{
    // Whether lifting is allowed depends on analysing(), which changes at the same moments as the
    // summary.
    update_lift_button();
    if (analysing()) {
        if (early_rows_shown_) {
            set_label_text(summary_, text(QStringLiteral("%1 Zeilen; Gruppen gleicher Bedeutung folgen …"),
                                          QStringLiteral("%1 rows; groups of the same meaning follow …"))
                                         .arg(proxy_->rowCount()));
        } else {
            set_label_text(summary_, text(QStringLiteral("Analysiere …"), QStringLiteral("Analysing …")));
        }
        return;
    }
    // The total comes from the analysis, the shown count from the filter: 12 matches among 40 rows
    // give "12 of 40 rows", and no filter gives "40 rows".
    const int total = int(rows_.size());
    const int shown = proxy_->rowCount();
    QString line =
        shown == total
            ? text(QStringLiteral("%1 Zeilen"), QStringLiteral("%1 rows")).arg(total)
            : text(QStringLiteral("%1 von %2 Zeilen"), QStringLiteral("%1 of %2 rows")).arg(shown).arg(total);
    set_label_text(
        summary_,
        line +
            text(QStringLiteral(" (Analyse: %1 ms)"), QStringLiteral(" (analysis: %1 ms)")).arg(elapsed_ms_));
}

}  // namespace leitkern
