/*
 * Lists the memory proposals in a sortable table beside a detail pane. Rows are a sorted view of
 * the catalogue: row_indices_ maps each row to a catalogue index, and the selection is stored as
 * such an index, so it survives sorting. Sort key, direction and column weights live in the view
 * state of the main object. A header click changes the sort and runs render_proposals(), which
 * refills the table, lays out the columns and selects again; a header drag changes the weights and
 * only lays out the columns. Selecting a proposal fills the detail pane and enables the adopt
 * button.
 */
#include "ui/proposals_view.h"

#include "catalogue/text.h"
#include "proposals/proposal_catalogue.h"
#include "ui/cell_table.h"
#include "ui/flow_frame.h"
#include "ui/instruction_gui.h"
#include "ui/look.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace leitkern {

namespace {

const QColor HEADER_BG(QStringLiteral("#d6d3ce"));
const QColor SELECTED_BG(QStringLiteral("#d6d3ce"));
const QColor CELL_BG(QStringLiteral("#ffffff"));
const QColor FACE(QStringLiteral("#ece9d8"));
// Indexed by header column, so the order must match the titles in build_table_pane() and the cells
// in render_proposals().
const QStringList SORT_KEYS = {QStringLiteral("title"), QStringLiteral("area"), QStringLiteral("target")};
// In pixels. A header movement shorter than this does not start a drag, so a slightly shaky click
// still sorts.
constexpr int MOVE_THRESHOLD = 3;
// Converts drag distance to column weight: 140 pixels move a weight of 1.0 from one column to its
// neighbour.
constexpr double PIXELS_PER_WEIGHT = 140.0;
constexpr double MIN_WEIGHT = 0.45;

void paint_background(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without this flag a plain child widget does not paint its palette's window colour and the
    // parent shows through.
    widget->setAutoFillBackground(true);
}

// An unknown key, the empty one included, falls back to the title. The target is the same in both
// languages.
QString sort_text(const MemoryProposal& entry, const QString& key, Lang lang)
{
    if (key == QLatin1String("area"))
        return proposal_label(entry, QStringLiteral("area"), lang_code(lang));
    if (key == QLatin1String("target"))
        return entry.target;
    return proposal_label(entry, QStringLiteral("title"), lang_code(lang));
}

struct StyleSpec {
    int points;
    bool bold;
    const char* foreground;
    const char* background;  // nullptr: none
    int above;
    int below;
};

StyleSpec style_spec(ProposalsView::Style style)
{
    switch (style) {
    case ProposalsView::Style::Title:
        return {15, true, "#003c74", nullptr, 4, 8};
    case ProposalsView::Style::Meta:
        return {9, false, "#555555", "#f4f1dd", 0, 4};
    case ProposalsView::Style::Heading:
        return {11, true, "#003c74", nullptr, 8, 3};
    case ProposalsView::Style::Warning:
        return {11, true, "#7a3e00", "#fff4c2", 8, 3};
    case ProposalsView::Style::Body:
        // Body shares the final return, which also gives the function a result for a value outside
        // the enumeration.
        break;
    }
    return {10, false, "#111111", nullptr, 3, 5};
}

}  // namespace

ProposalsView::ProposalsView(InstructionGui& gui, QWidget* parent) : QWidget(parent), gui_(gui)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    panes_ = new QSplitter(Qt::Horizontal, this);
    panes_->setHandleWidth(5);
    panes_->setChildrenCollapsible(false);
    QWidget* left = build_table_pane();
    left->setMinimumWidth(220);
    QWidget* right = build_detail_pane();
    right->setMinimumWidth(360);
    panes_->addWidget(left);
    panes_->addWidget(right);
    // Extra width goes to the detail pane; the table keeps its width when the window grows.
    panes_->setStretchFactor(0, 0);
    panes_->setStretchFactor(1, 1);
    layout->addWidget(panes_);
}

QWidget* ProposalsView::build_table_pane()
{
    auto* pane = new QFrame(panes_);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setLineWidth(1);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    header_bar_ = new QWidget(pane);
    paint_background(header_bar_, HEADER_BG);
    auto* header_row = new QHBoxLayout(header_bar_);
    header_row->setContentsMargins(0, 0, 0, 0);
    header_row->setSpacing(0);
    const QList<std::pair<QString, QString>> titles = {
        {QStringLiteral("Vorschlag"), QStringLiteral("Proposal")},
        {QStringLiteral("Bereich"), QStringLiteral("Area")},
        {QStringLiteral("Ziel"), QStringLiteral("Target")},
    };
    for (const auto& [de, en] : titles) {
        auto* label = new QLabel(pick(gui_.lang(), de, en), header_bar_);
        label->setFont(role_font(FontRole::Heading));
        label->setFrameStyle(QFrame::Panel | QFrame::Raised);
        label->setLineWidth(1);
        label->setContentsMargins(6, 4, 6, 4);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setWordWrap(true);
        // Ignoring the text width leaves the column widths to the stretch factors. A long title
        // wraps and cannot push its column wider than the table column below it.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setMinimumWidth(1);
        paint_background(label, HEADER_BG);
        // Labels have no click signal, so eventFilter() turns their mouse events into sorting and
        // resizing.
        label->installEventFilter(this);
        gui_.tip(label,
                 QStringLiteral("Klicken sortiert diese Spalte. Ziehen am Kopf verändert die Spaltenbreite."),
                 QStringLiteral("Click to sort this column. Drag the header to resize the column."));
        headers_.append(label);
        // The equal stretch is a start value; apply_proposal_column_layout() replaces it with the
        // stored weights.
        header_row->addWidget(label, 1);
    }

    table_ = new CellTable(3, CellTable::Borders::Cell, pane);
    gui_.name(table_, QStringLiteral("Erinnerungs-Vorschläge"), QStringLiteral("Memory proposals"));
    // The header spans the body's columns, not its scroll bar, so the columns line up.
    header_row->addSpacing(table_->verticalScrollBar()->sizeHint().width());
    // The row is translated to a catalogue index at the moment of the press, so the action still
    // means the same proposal if the rows are sorted anew before it runs.
    connect(table_, &CellTable::row_pressed, this, [this](int row) {
        if (row >= 0 && row < row_indices_.size())
            gui_.run_action([this, index = row_indices_[row]] { select_proposal(index); });
    });
    connect(table_, &CellTable::width_changed, this, [this](int width) { _resize_proposal_table(width); });

    column->addWidget(header_bar_);
    column->addWidget(table_, 1);
    return pane;
}

QWidget* ProposalsView::build_detail_pane()
{
    auto* pane = new QWidget(panes_);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new FlowFrame(pane);
    toolbar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    toolbar->setLineWidth(1);
    paint_background(toolbar, FACE);
    adopt_ = gui_.make_button(
        toolbar, QStringLiteral("In Ziel-Datei übernehmen"), QStringLiteral("Add to target file"),
        [this] { gui_.apply_selected_proposal(); },
        QStringLiteral(
            "Übernimmt den ausgewählten Erinnerungsvorschlag nach Rückfrage in die empfohlene "
            "Ziel-Datei. Vor jeder Änderung wird ein Backup gespeichert, das nach 7 Tagen automatisch "
            "entfernt werden kann."),
        QStringLiteral(
            "After confirmation, adds the selected memory proposal to the suggested target file. A "
            "backup is stored before each change and can be removed automatically after 7 days."));
    // Stays disabled until show_proposal_detail() has a proposal to show.
    adopt_->setEnabled(false);
    selection_label_ = new QLabel(toolbar);
    // Keeps a title containing markup characters from being rendered as rich text.
    selection_label_->setTextFormat(Qt::PlainText);
    selection_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    paint_background(selection_label_, FACE);
    toolbar->flow_add(selection_label_, 8, 3);
    column->addWidget(toolbar);

    detail_ = new QTextEdit(pane);
    gui_.name(detail_, QStringLiteral("Details des Vorschlags"), QStringLiteral("Proposal details"));
    detail_->setReadOnly(true);
    detail_->setLineWrapMode(QTextEdit::WidgetWidth);
    detail_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    detail_->document()->setDefaultFont(role_font(FontRole::Reading));
    column->addWidget(detail_, 1);
    return pane;
}

void ProposalsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The default split is applied once, and only when both panes can have more than 360 pixels
    // together with the other. In a narrower window sized_ stays false and the next show event
    // tries again. At a width of 1000 and a handle of 5 the panes get 360 and 635.
    if (sized_ || panes_->width() <= 360 + 360)
        return;
    sized_ = true;
    panes_->setSizes({360, panes_->width() - 360 - panes_->handleWidth()});
}

// Returns catalogue indices in display order; the catalogue itself is not touched. The sort keys
// are computed once per entry, at the entry's own index, and not in each comparison. As UCS-4
// lists they compare by code point, which UTF-16 units would not do for characters outside the
// basic plane.
QList<int> ProposalsView::sorted_indices(const QString& key, bool reverse, Lang lang)
{
    const QList<MemoryProposal>& catalogue = MEMORY_PROPOSAL_SETS();
    QList<QList<uint>> keys;
    for (const MemoryProposal& entry : catalogue)
        keys.append(lower_text(sort_text(entry, key, lang)).toUcs4());
    QList<int> order(catalogue.size());
    std::iota(order.begin(), order.end(), 0);
    // Descending is the comparison reversed, so equal keys keep catalogue order either way.
    std::stable_sort(order.begin(), order.end(), [&keys, reverse](int a, int b) {
        // For the keys b, a, b the ascending order is 1, 0, 2 and the descending one 0, 2, 1: both
        // keep entry 0 before entry 2.
        return reverse ? keys[b] < keys[a] : keys[a] < keys[b];
    });
    return order;
}

QList<int> ProposalsView::proposal_sorted_indices() const
{
    const InstructionGui::ViewState& state = gui_.view_state();
    return sorted_indices(state.proposal_sort_key, state.proposal_sort_reverse, gui_.lang());
}

// A second click on the same column flips the direction; another column starts ascending.
void ProposalsView::sort_proposals(const QString& key)
{
    InstructionGui::ViewState& state = gui_.view_state();
    if (key == state.proposal_sort_key) {
        state.proposal_sort_reverse = !state.proposal_sort_reverse;
    } else {
        state.proposal_sort_key = key;
        state.proposal_sort_reverse = false;
    }
    render_proposals();
}

void ProposalsView::render_proposals()
{
    const QList<MemoryProposal>& catalogue = MEMORY_PROPOSAL_SETS();
    // Must be set before select_proposal() runs below, since that method uses it to find the row
    // to highlight.
    row_indices_ = proposal_sorted_indices();
    QList<CellTable::Row> rows;
    for (const int index : row_indices_) {
        const MemoryProposal& entry = catalogue[index];
        rows.append({{proposal_label(entry, QStringLiteral("title"), lang_code(gui_.lang())),
                      proposal_label(entry, QStringLiteral("area"), lang_code(gui_.lang())), entry.target},
                     CELL_BG});
    }
    table_->set_rows(std::move(rows));
    apply_proposal_column_layout();
    // Selects again to restore the highlight on the new rows and to refill the details in the
    // current language. The index is capped at the last entry; an empty catalogue gives -1, which
    // select_proposal() ignores.
    select_proposal(std::min<int>(selected_, int(catalogue.size()) - 1));
}

void ProposalsView::select_proposal(int index)
{
    if (index < 0 || index >= MEMORY_PROPOSAL_SETS().size())
        return;
    selected_ = index;
    // Recolours every row, which also removes the highlight of the previous selection.
    for (int row = 0; row < row_indices_.size(); ++row)
        table_->set_row_background(row, row_indices_[row] == index ? SELECTED_BG : CELL_BG);
    show_proposal_detail(index);
}

// Composes the detail text as styled runs without touching a widget. Each run's text has to end
// with a line end, because show_proposal_detail() drops the piece after the last one; a run
// without it would lose its final line.
QList<ProposalsView::Run> ProposalsView::detail_runs(const MemoryProposal& entry, Lang lang)
{
    const QString code = lang_code(lang);
    auto field = [&entry, &code](const char* base) {
        return proposal_label(entry, QLatin1String(base), code);
    };
    const QString nl = QStringLiteral("\n");
    return {
        {Style::Title, field("title") + nl},
        {Style::Meta,
         pick(lang,
              QStringLiteral("Status: Entwurf aus Erinnerungen. Nicht verbindlich, bis "
                             "ausdrücklich angenommen."),
              QStringLiteral("Status: Draft from memories. Not binding until explicitly accepted.")) +
             nl},
        {Style::Meta, pick(lang, QStringLiteral("Bereich: "), QStringLiteral("Area: ")) + field("area") + nl +
                          pick(lang, QStringLiteral("Empfohlene Ziel-Datei: "),
                               QStringLiteral("Suggested target file: ")) +
                          entry.target + nl +
                          pick(lang, QStringLiteral("Quelle/Herkunft: "), QStringLiteral("Source/origin: ")) +
                          field("source") + nl + nl},
        {Style::Heading, pick(lang, QStringLiteral("Warum"), QStringLiteral("Why")) + nl},
        {Style::Body, field("why") + nl + nl},
        {Style::Heading,
         pick(lang, QStringLiteral("Vorgeschlagene Anweisung"), QStringLiteral("Proposed instruction")) + nl},
        {Style::Body, field("rule") + nl + nl},
        {Style::Warning, pick(lang, QStringLiteral("Risiko, falls falsch übernommen"),
                              QStringLiteral("Risk if accepted incorrectly")) +
                             nl},
        {Style::Body, field("risk") + nl},
    };
}

void ProposalsView::show_proposal_detail(int index)
{
    // No bounds check here: select_proposal() has already rejected an index outside the catalogue.
    const MemoryProposal& entry = MEMORY_PROPOSAL_SETS()[index];
    adopt_->setEnabled(true);
    selection_label_->setText(
        pick(gui_.lang(), QStringLiteral("Ausgewählt: "), QStringLiteral("Selected: ")) +
        proposal_label(entry, QStringLiteral("title"), lang_code(gui_.lang())));

    detail_->clear();
    QTextCursor cursor(detail_->document());
    // A cleared document still has one empty block. The first line formats that block; inserting
    // one instead would leave a blank line on top.
    bool first = true;
    QTextBlockFormat block;
    QTextCharFormat chars;
    for (const Run& run : detail_runs(entry, gui_.lang())) {
        const StyleSpec look = style_spec(run.style);
        // Both formats start fresh for each run, so the background of a Meta or Warning run does
        // not leak into the next one.
        chars = QTextCharFormat();
        chars.setFont(QFont(QStringLiteral("Tahoma"), look.points, look.bold ? QFont::Bold : QFont::Normal));
        chars.setForeground(QColor(QLatin1String(look.foreground)));
        block = QTextBlockFormat();
        block.setTopMargin(look.above);
        block.setBottomMargin(look.below);
        if (look.background)
            block.setBackground(QColor(QLatin1String(look.background)));
        // Every run ends with a line end, so each line carries the style of exactly one run,
        // its line end (and the shading of an empty line) included.
        QStringList lines = run.text.split(QLatin1Char('\n'));
        // "Text\n\n" splits into "Text", "" and "". Without the last piece two lines remain: the
        // text and one empty line.
        lines.removeLast();
        for (const QString& line : lines) {
            if (first)
                cursor.setBlockFormat(block);
            else
                cursor.insertBlock(block, chars);
            first = false;
            cursor.insertText(line, chars);
        }
    }
    // The line after the last line end.
    cursor.insertBlock(block, chars);
    // Brings the view back to the top after a long text.
    detail_->moveCursor(QTextCursor::Start);
}

// Layout stretch factors are integers, so weights are scaled by 100: 1.25 becomes 125. The minimum
// of 1 keeps a tiny weight from turning into a stretch of zero.
QList<int> ProposalsView::stretch_weights(const QList<double>& weights)
{
    QList<int> stretch;
    for (const double weight : weights)
        stretch << std::max(1, int(std::trunc(weight * 100)));
    return stretch;
}

// Splits the usable width by weight and takes 18 pixels off each share. Weights 2, 1, 1 at width
// 432 leave 400 usable and give 182, 82, 82. In a narrow table the floors win: usable stays at 180
// and each wrap length at 70 or more, so the sum can exceed the width.
QList<int> ProposalsView::wrap_lengths(const QList<double>& weights, int width)
{
    // The floor prevents a division by zero when the weights are empty or sum to zero.
    const double total = std::max(0.1, std::accumulate(weights.begin(), weights.end(), 0.0));
    const int usable = std::max(180, width - 32);
    QList<int> wraps;
    for (const double weight : weights)
        wraps << std::max(70, int(std::trunc(usable * weight / total)) - 18);
    return wraps;
}

void ProposalsView::apply_proposal_column_layout()
{
    if (!header_bar_)
        return;
    const QList<int> stretch = stretch_weights(gui_.view_state().proposal_column_weights);
    auto* row = static_cast<QHBoxLayout*>(header_bar_->layout());
    // Stretch is set by layout position. This matches the label index because the labels were
    // added first and the scroll bar spacing last. The view state must hold at least one weight
    // per header.
    for (int k = 0; k < headers_.size(); ++k)
        row->setStretch(k, stretch[k]);
    table_->set_stretch(stretch);
    _resize_proposal_table();
}

void ProposalsView::_resize_proposal_table(int width)
{
    if (!table_)
        return;
    // A width of zero or less means "measure now", with 240 as the least value for a table that
    // has no real size yet.
    const int used = width > 0 ? width : std::max(240, table_->viewport()->width());
    table_->set_wrap_lengths(wrap_lengths(gui_.view_state().proposal_column_weights, used));
}

// Computes the weights from those at the press and the whole distance since then, so rounding does
// not build up over many motions. With 1.0 and 1.0 a delta of 70 gives 1.5 and 0.5. A delta of 140
// gives 2.0 and a floored 0.45; scaled by 2 / 2.45 they become about 1.63 and 0.37.
std::optional<QList<double>> ProposalsView::dragged_weights(const QList<double>& pressed, int column,
                                                            int delta)
{
    // The last column has no right neighbour to trade weight with, so dragging its header changes
    // nothing.
    if (column < 0 || column + 1 >= pressed.size() || std::abs(delta) < MOVE_THRESHOLD)
        return std::nullopt;
    const double shift = delta / PIXELS_PER_WEIGHT;
    double left = std::max(MIN_WEIGHT, pressed[column] + shift);
    double right = std::max(MIN_WEIGHT, pressed[column + 1] - shift);
    // The two columns keep their combined weight, even if that takes one below the floor.
    const double scale = (pressed[column] + pressed[column + 1]) / (left + right);
    QList<double> weights = pressed;
    weights[column] = left * scale;
    weights[column + 1] = right * scale;
    return weights;
}

void ProposalsView::proposal_header_press(int column, int x)
{
    // Keeps a copy of the weights, as the ones in the view state change during the drag.
    drag_ = Drag{column, x, gui_.view_state().proposal_column_weights, false};
}

void ProposalsView::proposal_header_drag_motion(int x)
{
    if (!drag_)
        return;
    const std::optional<QList<double>> weights = dragged_weights(drag_->weights, drag_->column, x - drag_->x);
    if (!weights)
        return;
    // Once set, this stays until release, so a drag that ends near its start is not taken for a
    // click.
    drag_->moved = true;
    gui_.view_state().proposal_column_weights = *weights;
    apply_proposal_column_layout();
}

void ProposalsView::proposal_header_release(int column)
{
    // Read before the reset, which discards the flag along with the drag.
    const bool moved = drag_ && drag_->moved;
    drag_.reset();
    if (!moved)
        sort_proposals(SORT_KEYS.value(column));
}

bool ProposalsView::eventFilter(QObject* watched, QEvent* event)
{
    // An object that is no label casts to null, which is not in the list, and so goes to the base
    // class.
    const int column = int(headers_.indexOf(qobject_cast<QLabel*>(watched)));
    if (column < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt reports the second press of a fast pair as a double click. Treating it as a press lets
    // two quick clicks sort twice.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // Global coordinates, because the label itself changes size during the drag and a position
        // relative to it would shift along.
        proposal_header_press(column, int(std::floor(mouse->globalPosition().x())));
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A move event names no single button, so the held ones are tested.
        if (!(mouse->buttons() & Qt::LeftButton))
            break;
        gui_.run_action(
            [this, x = int(std::floor(mouse->globalPosition().x()))] { proposal_header_drag_motion(x); });
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // The label pressed holds the mouse until release, so this is the column where the press
        // began, even if the pointer has left it.
        gui_.run_action([this, column] { proposal_header_release(column); });
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace leitkern
