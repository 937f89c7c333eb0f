/*
 * Compares the two sides of the current instruction record row by row, with search, filter, a
 * review status and a line of metrics. Loading a record runs show_record, saving one runs render,
 * and each change of search or filter also ends in render. Comparison results live in one cache
 * for the current record; render picks matching row indices from it and hands finished cells to
 * the table, using the index as height key. shown_ mirrors the table rows, and the jump commands
 * step through it. A review status is loaded when the path changes, before the metrics line that
 * quotes it is written.
 */
#include "ui/contrast_view.h"

#include "app/settings.h"
#include "catalogue/text.h"
#include "contrast/review_status_store.h"
#include "ui/contrast_table.h"
#include "ui/instruction_gui.h"
#include "ui/look.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace leitkern {

namespace {

const QString NO_FILE = QStringLiteral("Keine Datei ausgewaehlt.");
const QString NO_MATCH = QStringLiteral("Keine passenden Eintraege gefunden.");
const QString EMPTY_CELL_BG = QStringLiteral("#f8f8f8");

// These strings are both the visible entries and the values filter_match() compares, so a renamed
// entry has to be changed there too.
const QStringList FILTER_VALUES = {
    QStringLiteral("all"),        QStringLiteral("reworded"), QStringLiteral("left-only"),
    QStringLiteral("right-only"), QStringLiteral("code"),     QStringLiteral("gaps"),
};

struct LightColours {
    const char* background;
    const char* foreground;
};

LightColours light_colours(Light ampel)
{
    switch (ampel) {
    case Light::Green:
        return {"#dff0d8", "#1b5e20"};
    case Light::Yellow:
        return {"#fff4c2", "#6b4d00"};
    case Light::Red:
        return {"#f2dede", "#7a1f1f"};
    }
    // Reached only by a value outside the three named lights; it gives neutral black on white.
    return {"#ffffff", "#000000"};
}

// A row for messages. It has no source line, so its cell gets no "Zeile" prefix and cannot be
// clicked, and its empty right side is drawn in the colour of an empty cell.
ContrastRow placeholder_row(const QString& text)
{
    ContrastRow row;
    row.left = text;
    row.status = RowStatus::LeftOnly;
    return row;
}

// Joins everything a search may hit, in lower case, as render() also lowers the query. Status and
// check words count too, so typing one of them finds its rows. The parts are joined by a space, so
// a query can also match across the end of one part and the start of the next.
QString search_text(const ContrastRow& row)
{
    const QStringList parts = {row.left,           row.right,     to_text(row.status),
                               to_text(row.check), row.left_line, row.right_line};
    return lower_text(parts.join(QLatin1Char(' ')));
}

}  // namespace

ContrastView::ContrastView(InstructionGui& gui, QWidget* parent) : QWidget(parent), gui_(gui)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(2, 1);

    auto* legend = new QWidget(this);
    auto* legend_row = new QHBoxLayout(legend);
    legend_row->setContentsMargins(0, 0, 0, 0);
    legend_row->setSpacing(6);
    const QList<std::pair<RowStatus, std::pair<QString, QString>>> legend_items = {
        {RowStatus::Equal, {QStringLiteral("sinngleich"), QStringLiteral("same meaning")}},
        {RowStatus::Reworded, {QStringLiteral("umformuliert"), QStringLiteral("reworded")}},
        {RowStatus::LeftOnly, {QStringLiteral("nur in meiner MD"), QStringLiteral("only in my MD")}},
        {RowStatus::RightOnly, {QStringLiteral("nur in neuer MD"), QStringLiteral("only in new MD")}},
    };
    for (const auto& [status, texts] : legend_items) {
        auto* label = new QLabel(pick(gui_.lang(), texts.first, texts.second), legend);
        // Takes the colour from contrast_bg(), the function that colours the cells, so legend and
        // table cannot drift apart.
        label->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 2px groove #a0a0a0;"
                                            " padding: 2px 6px; }")
                                 .arg(contrast_bg(status)));
        legend_row->addWidget(label);
    }
    legend_row->addStretch(1);
    // The tab must not widen the window: a narrow window cuts these rows off at the right.
    legend->setMinimumWidth(1);
    grid->addWidget(legend, 0, 0);

    auto* bar = new QWidget(this);
    build_search_bar(bar);
    bar->setMinimumWidth(1);
    auto* bar_box = new QVBoxLayout();
    bar_box->setContentsMargins(0, 4, 0, 4);
    bar_box->addWidget(bar);
    grid->addLayout(bar_box, 1, 0);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(1);
    build_table(frame);
    grid->addWidget(frame, 2, 0);

    // Loading also fetches the stored review status; saving leaves the record the same and needs
    // only a new comparison.
    connect(&gui_, &InstructionGui::record_loaded, this, &ContrastView::show_record);
    connect(&gui_, &InstructionGui::record_saved, this, &ContrastView::render);
}

// Uses a grid of five columns. Row 0 holds the search and the filter, row 1 stays free for the
// buttons of a narrow window, and row 2 carries the metrics across all columns.
void ContrastView::build_search_bar(QWidget* bar)
{
    auto* grid = new QGridLayout(bar);
    search_grid_ = grid;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->setColumnStretch(1, 1);

    grid->addWidget(
        new QLabel(pick(gui_.lang(), QStringLiteral("Eintragssuche:"), QStringLiteral("Entry search:")), bar),
        0, 0, Qt::AlignLeft);
    search_ = new QLineEdit(bar);
    gui_.name(search_, QStringLiteral("Eintragssuche"), QStringLiteral("Entry search"));
    // Room for a few words; a row too narrow for it wraps the buttons into a second row.
    search_->setMinimumWidth(search_->fontMetrics().averageCharWidth() * 18);
    grid->addWidget(search_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Filter:"), bar), 0, 2, Qt::AlignRight);

    filter_ = new QComboBox(bar);
    gui_.name(filter_, QStringLiteral("Filter"), QStringLiteral("Filter"));
    filter_->addItems(FILTER_VALUES);
    filter_->setMinimumContentsLength(18);
    filter_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    grid->addWidget(filter_, 0, 3, Qt::AlignRight);

    // The buttons, the count and the review box move as one piece: behind the filter when the
    // row is wide enough, else into a row of their own below it.
    search_tail_ = new QWidget(bar);
    auto* tail = new QHBoxLayout(search_tail_);
    tail->setContentsMargins(0, 0, 0, 0);
    tail->setSpacing(6);
    clear_button_ = gui_.make_button(
        search_tail_, QStringLiteral("Leeren"), QStringLiteral("Clear"), [this] { clear_search(); },
        QStringLiteral("Leert die Eintragssuche und zeigt wieder alle Zeilen des aktuellen "
                       "Filters."),
        QStringLiteral("Clears entry search and shows all rows for the current filter again."));
    previous_button_ = gui_.make_button(
        search_tail_, QStringLiteral("Voriger"), QStringLiteral("Previous"),
        [this] { jump_contrast_match(-1); },
        QStringLiteral("Springt zum vorherigen sichtbaren Treffer oder zur vorherigen "
                       "Vergleichszeile. Tastenkürzel: Shift+F3."),
        QStringLiteral("Jumps to the previous visible hit or comparison row. Shortcut: "
                       "Shift+F3."));
    next_button_ = gui_.make_button(
        search_tail_, QStringLiteral("Nächster"), QStringLiteral("Next"), [this] { jump_contrast_match(+1); },
        QStringLiteral("Springt zum nächsten sichtbaren Treffer oder zur nächsten "
                       "Vergleichszeile. Tastenkürzel: F3."),
        QStringLiteral("Jumps to the next visible hit or comparison row. Shortcut: F3."));

    count_ = new QLabel(search_tail_);
    // As wide as the widest count, so nothing beside it moves while typing.
    count_->setMinimumWidth(count_->fontMetrics().horizontalAdvance(QStringLiteral("00000/00000 Eintraege")));
    tail->addWidget(count_);
    tail->addStretch(1);
    auto* review_label = new QLabel(QStringLiteral("Review:"), search_tail_);
    review_label->setContentsMargins(4, 0, 0, 0);
    tail->addWidget(review_label);
    review_ = new QComboBox(search_tail_);
    gui_.name(review_, QStringLiteral("Review-Status"), QStringLiteral("Review status"));
    review_->addItems(ReviewStatusStore::display_values(lang_code(gui_.lang())));
    review_->setMinimumContentsLength(12);
    review_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    tail->addWidget(review_);
    grid->addWidget(search_tail_, 0, 4);
    // Installed once search_tail_ exists, because eventFilter() recognises the bar as the parent
    // of that widget.
    bar->installEventFilter(this);

    metrics_ = new QLabel(bar);
    metrics_->setMinimumWidth(1);
    // Wraps instead of being cut off in a narrow window.
    metrics_->setWordWrap(true);
    grid->addWidget(metrics_, 2, 0, 1, 5);

    // Also fires for changes made by code, which clear_search() makes use of.
    connect(search_, &QLineEdit::textChanged, this, [this] { gui_.run_action([this] { render(); }); });
    // Enter in the search steps to the next hit, like F3.
    connect(search_, &QLineEdit::returnPressed, this,
            [this] { gui_.run_action([this] { jump_contrast_match(+1); }); });
    // activated is sent for a choice by the user and not for setCurrentIndex(). For the review box
    // below this is essential: load_review_status() sets the index, and that must not be written
    // back to the store as a new decision.
    connect(filter_, &QComboBox::activated, this, [this] { gui_.run_action([this] { render(); }); });
    connect(review_, &QComboBox::activated, this,
            [this] { gui_.run_action([this] { set_review_status(); }); });
}

void ContrastView::build_table(QWidget* frame)
{
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);

    auto* header = new QWidget(frame);
    auto* header_row = new QHBoxLayout(header);
    header_row->setContentsMargins(0, 0, 0, 0);
    header_row->setSpacing(0);
    const QFont header_font = role_font(FontRole::Heading);
    for (const auto& [de, en] :
         {std::pair{QStringLiteral("Meine MD"), QStringLiteral("My MD")},
          std::pair{QStringLiteral("Neue MD für Codex"), QStringLiteral("New MD for Codex")}}) {
        auto* label = new QLabel(pick(gui_.lang(), de, en), header);
        label->setFont(header_font);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setStyleSheet(QStringLiteral("QLabel { background: #d6d3ce; padding: 4px 6px;"
                                            " border: 1px outset #ffffff; }"));
        header_row->addWidget(label, 1);
    }
    grid->addWidget(header, 0, 0);

    table_ = new ContrastTable(frame);
    gui_.name(table_, QStringLiteral("Gegenüberstellung von Meine MD und Neue MD für Codex"),
              QStringLiteral("My MD and New MD for Codex side by side"));
    // The table's own bar is hidden but still holds the scroll position and range; the separate
    // bar below mirrors it.
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->on_left_click = [this](const QString& span) {
        gui_.run_action([this, span] {
            // Only the first line of a span (a code block's "7-9") is the target.
            bool ok = false;
            const int line = span.section(QLatin1Char('-'), 0, 0).toInt(&ok);
            if (span.isEmpty() || !ok)
                return;
            gui_.jump_to_editor_line(line);
            gui_.set_status(QStringLiteral("Zu Originalzeile %1 gesprungen.").arg(span));
        });
    };
    grid->addWidget(table_, 1, 0);

    // The scroll bar stands beside the body only, so the header stays as wide as the cells.
    scroll_ = new QScrollBar(Qt::Vertical, frame);
    grid->addWidget(scroll_, 1, 1);
    QScrollBar* inner = table_->verticalScrollBar();
    // Copies range and steps whenever the content or the view changes size, so the thumb of the
    // outer bar shows the right proportion.
    connect(inner, &QScrollBar::rangeChanged, scroll_, [this, inner](int min, int max) {
        scroll_->setRange(min, max);
        scroll_->setPageStep(inner->pageStep());
        scroll_->setSingleStep(inner->singleStep());
    });
    // The two bars drive each other without an endless loop, because setValue() sends no signal
    // when the value is already the same.
    connect(inner, &QScrollBar::valueChanged, scroll_, &QScrollBar::setValue);
    connect(scroll_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
}

// Watches the bar instead of overriding its resize handler, since it is a plain QWidget. The event
// is passed on, so the bar still lays itself out.
bool ContrastView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == search_tail_->parentWidget())
        arrange_search_bar(static_cast<QResizeEvent*>(event)->size().width());
    return QWidget::eventFilter(watched, event);
}

// Decides between one and two rows from the width that a single row would need. Five columns have
// four gaps: with a spacing of 6 that adds 24 to the widths of the widgets.
void ContrastView::arrange_search_bar(int width)
{
    // One row needs the search field at its smallest, everything else at its natural width.
    int one_row = search_tail_->sizeHint().width() + 4 * search_grid_->horizontalSpacing();
    for (int column = 0; column < 4; ++column) {
        const QWidget* widget = search_grid_->itemAtPosition(0, column)->widget();
        one_row += widget == search_ ? search_->minimumWidth() : widget->sizeHint().width();
    }
    const bool wrap = width < one_row;
    // Does nothing while the decision stands. Moving the widget on every resize would cause
    // needless layout passes while the window is dragged.
    if (wrap == search_wrapped_)
        return;
    search_wrapped_ = wrap;
    search_grid_->removeWidget(search_tail_);
    if (wrap)
        search_grid_->addWidget(search_tail_, 1, 0, 1, 5);
    else
        search_grid_->addWidget(search_tail_, 0, 4);
}

QString ContrastView::count_text() const
{
    return count_->text();
}

QString ContrastView::metrics_text() const
{
    return metrics_->text();
}

QString ContrastView::contrast_bg(RowStatus status)
{
    switch (status) {
    case RowStatus::Equal:
        return QStringLiteral("#f7fbf7");
    case RowStatus::Reworded:
        return QStringLiteral("#fffdf5");
    case RowStatus::LeftOnly:
        return QStringLiteral("#f2efe4");
    case RowStatus::RightOnly:
        return QStringLiteral("#e7eef8");
    case RowStatus::None:
        break;
    }
    return QStringLiteral("#ffffff");
}

QString ContrastView::cell_text(const ContrastRow& row, bool left)
{
    const QString& text = left ? row.left : row.right;
    if (text.isEmpty())
        return {};
    QStringList prefix;
    const QString& span = left ? row.left_line : row.right_line;
    if (!span.isEmpty())
        prefix << QStringLiteral("Zeile ") + span;
    if (!left && row.check != RowCheck::None)
        prefix << to_text(row.check);
    if (prefix.isEmpty())
        return text;
    return prefix.join(QStringLiteral(" | ")) + QLatin1Char('\n') + text;
}

// "all", "code" and "gaps" are tested specially. The remaining filters have to equal the status
// text exactly, so an unknown value matches no row unless it is such a text.
bool ContrastView::filter_match(const ContrastRow& row, const QString& filter)
{
    if (filter == QLatin1String("all"))
        return true;
    if (filter == QLatin1String("code"))
        return row.kind == UnitKind::Code;
    // A gap is a row found only on the left, or one whose check is critical whatever its status.
    if (filter == QLatin1String("gaps"))
        return row.status == RowStatus::LeftOnly || row.check == RowCheck::Critical;
    return to_text(row.status) == filter;
}

// Computes everything render() needs from the record without reading any field of the view. The
// copied path, title, project, group and text are what contrast_for_current() later compares to
// tell whether the result still fits.
ContrastView::Cache ContrastView::prepare(const InstructionRecord& record, const QFont& font, int wrap)
{
    Cache cache;
    cache.path = record.path;
    cache.title = record.title;
    cache.project = record.project;
    cache.group = record.group;
    cache.text = record.text;
    cache.rows = semantic_contrast_rows(record);
    cache.metrics = contrast_metrics(cache.rows);
    cache.search_texts.reserve(cache.rows.size());
    cache.left_cells.reserve(cache.rows.size());
    cache.right_cells.reserve(cache.rows.size());
    // Appends one entry to each list per row, so the same index leads to the row, its search text
    // and both cells. render() depends on this.
    for (const ContrastRow& row : std::as_const(cache.rows)) {
        cache.search_texts << search_text(row);
        cache.left_cells << cell_text(row, true);
        cache.right_cells << cell_text(row, false);
    }
    if (wrap > 0) {
        cache.heights = ContrastTable::measure_heights(cache.left_cells, cache.right_cells, wrap, font);
        cache.heights_wrap = wrap;
    }
    cache.valid = true;
    return cache;
}

// The table's height keys are row indices of the cache, so index 3 now means another text. The old
// heights have to go before new ones are taken over.
void ContrastView::adopt(Cache prepared)
{
    cache_ = std::move(prepared);
    table_->clear_height_cache();
    // Moves the heights to the table and leaves an empty list in the cache, as nothing here reads
    // them again.
    if (cache_.heights_wrap > 0)
        table_->adopt_heights(std::exchange(cache_.heights, {}), cache_.heights_wrap);
}

// Needs a current record; render() checks that first. The comparison includes the full text, so an
// edit under the same path leads to a new comparison. The reference stays valid until the next
// adopt().
const ContrastView::Cache& ContrastView::contrast_for_current()
{
    const InstructionRecord& record = *gui_.current();
    if (cache_.valid && cache_.path == record.path && cache_.title == record.title &&
        cache_.project == record.project && cache_.group == record.group && cache_.text == record.text)
        return cache_;
    adopt(prepare(record));
    return cache_;
}

void ContrastView::apply_light(Light ampel)
{
    const LightColours light = light_colours(ampel);
    metrics_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding: 2px 4px; }")
                                .arg(QLatin1String(light.background), QLatin1String(light.foreground)));
}

// Rebuilds the metrics line, the count and the table from the record, the filter and the query. It
// also restarts the jump position, because the numbering of the visible rows changes.
void ContrastView::render()
{
    jump_index_ = -1;
    shown_.clear();
    // A record shown for the first time brings its stored review status along, whichever
    // way the window asked for the render.
    const InstructionRecord* current = gui_.current();
    // The flag is needed beside the path: without a record the path is an empty string, which
    // could not be told apart from a status that was never loaded.
    if (!review_loaded_ || review_loaded_for_ != (current ? current->path : QString()))
        load_review_status();

    const Cache* cache = gui_.current() ? &contrast_for_current() : nullptr;
    QList<ContrastRow> placeholder;
    if (!cache)
        placeholder << placeholder_row(NO_FILE);
    // Refers to the cached rows without copying them, so nothing in this method may replace the
    // cache after this point.
    const QList<ContrastRow>& rows = cache ? cache->rows : placeholder;
    const ContrastMetrics metrics = cache ? cache->metrics : contrast_metrics(placeholder);

    apply_light(metrics.ampel);
    metrics_->setText(QStringLiteral("Ampel: %1 | Review: %2 | Original abgedeckt: %3% | Original-Eintraege: "
                                     "%4 | kritisch: %5 | Zusaetze rechts: %6 | Code/Formate: %7 | Scroll: "
                                     "gemeinsame Zeilen")
                          .arg(to_text(metrics.ampel), review_->currentText(),
                               QString::number(metrics.coverage), QString::number(metrics.original),
                               QString::number(metrics.critical), QString::number(metrics.right_only),
                               QString::number(metrics.code_rows)));

    const QString filter = filter_->currentText();
    const QString query = lower_text(trim_space(search_->text()));
    QList<int> kept;
    // Counts rows that pass the filter before the search is applied. Of 40 rows with 12 passing
    // and 3 hits, the label reads "3/12 Treffer"; with an empty search it reads "12/40 Eintraege".
    int filtered_total = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!filter_match(rows[i], filter))
            continue;
        ++filtered_total;
        if (!query.isEmpty()) {
            const QString haystack = cache ? cache->search_texts[i] : search_text(rows[i]);
            if (!haystack.contains(query))
                continue;
        }
        kept << int(i);
    }
    if (query.isEmpty())
        count_->setText(QStringLiteral("%1/%2 Eintraege").arg(filtered_total).arg(rows.size()));
    else
        count_->setText(QStringLiteral("%1/%2 Treffer").arg(kept.size()).arg(filtered_total));

    for (int index : std::as_const(kept))
        shown_ << rows[index];
    // False when there is no record or no hit. The visible row is then a placeholder without a
    // cache index, so its cells are built on the spot.
    const bool from_cache = cache && !kept.isEmpty();
    if (kept.isEmpty())
        shown_ << placeholder_row(NO_MATCH);

    QList<ContrastTable::Row> table_rows;
    table_rows.reserve(shown_.size());
    for (qsizetype i = 0; i < shown_.size(); ++i) {
        const ContrastRow& row = shown_[i];
        ContrastTable::Row cell;
        // Leads from the visible position back to the cache: with kept = 4, 9, the second visible
        // row has source 9. Used as the key, it lets a height measured under one filter serve
        // under the next, while -1 keeps placeholders out of the height cache.
        const int source = from_cache ? kept[i] : -1;
        cell.left = from_cache ? cache->left_cells[source] : cell_text(row, true);
        cell.right = from_cache ? cache->right_cells[source] : cell_text(row, false);
        cell.left_bg = QColor(cell.left.isEmpty() ? EMPTY_CELL_BG : contrast_bg(row.status));
        cell.right_bg = QColor(cell.right.isEmpty() ? EMPTY_CELL_BG : contrast_bg(row.status));
        cell.left_span = row.left_line;
        cell.key = source;
        table_rows << cell;
    }
    table_->set_rows(std::move(table_rows));
}

// Steps through the visible rows and wraps at both ends. The second modulo is needed because %
// keeps the sign in C++: with 5 rows, going back from 0 gives -1, then 4; going forward from 4
// gives 0. After a render the index is -1, so the first step forward lands on row 0.
void ContrastView::jump_contrast_match(int delta)
{
    const int count = int(shown_.size());
    if (count == 0)
        return;
    jump_index_ = ((jump_index_ + delta) % count + count) % count;
    table_->scroll_to_row(jump_index_);
}

void ContrastView::clear_search()
{
    // Clearing a field that is already empty sends no textChanged, so the render has to be started
    // directly; otherwise the signal does it, and only once.
    if (search_->text().isEmpty())
        render();
    else
        search_->clear();
}

// Shows the stored status in the box, or the unreviewed one if no record is open. It only sets the
// widget and the loaded-for marker and leaves rendering to the caller.
void ContrastView::load_review_status()
{
    QString stored = REVIEW_UNREVIEWED;
    if (const InstructionRecord* record = gui_.current())
        stored = ReviewStatusStore(ROOT()).stored_status_for(review_key(record));
    const int index = review_->findText(ReviewStatusStore::review_to_display(stored, lang_code(gui_.lang())));
    // findText() returns -1 for a text that is not in the list; the first entry is shown then, so
    // the box is not left without a selection.
    review_->setCurrentIndex(std::max(0, index));
    review_loaded_ = true;
    review_loaded_for_ = gui_.current() ? gui_.current()->path : QString();
}

// Loads the status even if the path is unchanged, so a record opened again shows what is stored
// now. render() then finds the path already loaded and does not read it a second time.
void ContrastView::show_record()
{
    load_review_status();
    render();
}

void ContrastView::set_review_status()
{
    const InstructionRecord* record = gui_.current();
    if (!record)
        return;
    // This is the displayed text in the interface language, handed to the store as it is.
    const QString value = review_->currentText();
    if (const Result<void> stored = ReviewStatusStore(ROOT()).set_review_status(review_key(record), value);
        !stored) {
        gui_.prompter().error(QStringLiteral("Review-Status"), stored.error());
        return;
    }
    // The metrics line quotes the review status and has to be rewritten. The status message
    // follows the render, so it is set last.
    render();
    gui_.set_status(QStringLiteral("Review-Status gespeichert: %1").arg(value));
}

}  // namespace leitkern
