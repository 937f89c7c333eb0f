/*
 * Shows contradictions between instruction records in a table, the selected one in a text pane
 * whose link runs its recommendation, and the stored corrections in a list below. A
 * records_changed signal leads to render_contradictions, which replaces the issue list, fills the
 * table, picks a row, renders its details and ends by refilling the history. The selection is kept
 * in InstructionGui's view state as an issue id plus an occurrence number, so it outlives a
 * rebuilt list, and the row is worked out from it on demand. Settings and history are read through
 * a CorrectionStore created for each use, so the view holds no copy that could go stale.
 */
#include "ui/contradictions_view.h"

#include "app/settings.h"
#include "catalogue/text.h"
#include "corrections/correction_store.h"
#include "corrections/retention_setting.h"
#include "ui/cell_table.h"
#include "ui/instruction_gui.h"
#include "ui/look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace leitkern {

namespace {

const QColor HEADER_BG(QStringLiteral("#d6d3ce"));
const QColor SELECTED_BG(QStringLiteral("#d9edf7"));
const QColor ROW_BG(QStringLiteral("#ffffff"));
const QColor LINK_FG(QStringLiteral("#003c74"));
// Serves both as the href written into the details text and as the value the click handler
// compares with; the link does nothing once the two differ.
const QString APPLY_HREF = QStringLiteral("apply");
// Cells wrap here until the table is next resized.
constexpr int NEW_CELL_WRAP = 220;
// Shared by the header labels and the table body, so both split their width 1:3:5 and the titles
// stay above their columns.
const QList<int> COLUMN_STRETCH = {1, 3, 5};

// Cuts by code points instead of QChar units, so a character stored as a surrogate pair is never
// split. With count 2, "abc" gives "ab"; a text shorter than count comes back whole.
QString first_code_points(const QString& text, int count)
{
    QString result;
    int taken = 0;
    for (const char32_t c : text.toUcs4()) {
        // The post-increment compares the number already taken, so the loop stops before appending
        // character count + 1, and a count of 0 yields an empty string.
        if (taken++ == count)
            break;
        append_code_point(result, c);
    }
    return result;
}

// Changing the palette alone is not enough: a plain child widget lets its parent show through
// until autoFillBackground is on.
void paint_background(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

RetentionBox::RetentionBox(QWidget* parent) : QSpinBox(parent)
{
    // The range limits the stored value and the arrow steps, but not the typed text, because
    // validate() accepts every input.
    setRange(MIN_RETENTION_DAYS, MAX_RETENTION_DAYS);
    setSingleStep(1);
    // With tracking off, the spin box does not report a new value for each typed digit.
    setKeyboardTracking(false);
}

// Reads the line edit and not value(), since the two may differ while an entry is waiting to be
// judged: after typing "abc" the text is "abc" and the value is still the former number.
QString RetentionBox::field_text() const
{
    return lineEdit()->text();
}

void RetentionBox::set_field_text(const QString& text)
{
    lineEdit()->setText(text);
}

// Expects a number inside the range: setValue bounds the value, whereas the text is written from
// the argument as it stands. Writing the text as well replaces whatever was typed, so field_text()
// returns the same number that the box holds.
void RetentionBox::show_days(int days)
{
    setValue(days);
    lineEdit()->setText(textFromValue(days));
}

// Accepting everything keeps the base class from blocking keystrokes. Letters, an empty field or a
// number that is too large can all stand in the field until save_retention_days() passes them on.
QValidator::State RetentionBox::validate(QString& /*input*/, int& /*pos*/) const
{
    return QValidator::Acceptable;
}

// Lets the arrow keys work from typed text. A text that parses is clamped into the range, and one
// that does not parse falls back to the current value, so a step after "abc" starts from the last
// number.
int RetentionBox::valueFromText(const QString& text) const
{
    const std::optional<long long> days = parse_retention_text(text);
    return days ? clamp_retention(*days) : value();
}

void RetentionBox::focusOutEvent(QFocusEvent* event)
{
    // A spin box would put its last valid value back here; the entered text has to stay
    // until the button judges it.
    QWidget::focusOutEvent(event);
}

// The view keeps a reference to gui, which therefore has to outlive it. No issues are loaded here;
// the table stays empty until render_contradictions() runs.
ContradictionsView::ContradictionsView(InstructionGui& gui, QWidget* parent) : QWidget(parent), gui_(gui)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* controls = new QWidget(this);
    build_controls(controls);
    // A minimum of one pixel overrides the layout's own minimum, so the row of buttons cannot
    // force the window to stay wide; a narrow window cuts it off instead.
    controls->setMinimumWidth(1);
    column->addWidget(controls);

    panes_ = new QSplitter(Qt::Vertical, this);
    panes_->setHandleWidth(4);
    // Without this a pane could be dragged down to zero height and vanish from view.
    panes_->setChildrenCollapsible(false);
    panes_->addWidget(build_table_pane());

    details_ = new QTextBrowser(panes_);
    gui_.name(details_, QStringLiteral("Details des Widerspruchs"), QStringLiteral("Contradiction details"));
    // The href is a command and not an address. If the browser opened links itself, it would try
    // to load "apply" as a document and replace the details text.
    details_->setOpenLinks(false);
    details_->setOpenExternalLinks(false);
    details_->setLineWrapMode(QTextEdit::WidgetWidth);
    // Long paths without spaces may break anywhere, which spares the pane a horizontal scroll bar.
    details_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    connect(details_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.toString() == APPLY_HREF)
            gui_.run_action([this] { gui_.apply_selected_issue(); });
    });
    panes_->addWidget(details_);
    panes_->addWidget(build_history_pane());
    // The indices follow the order of the addWidget calls: table, details, history. Extra height
    // goes to the details, and the other two keep their size when the window grows. showEvent()
    // relies on the same order.
    panes_->setStretchFactor(0, 0);
    panes_->setStretchFactor(1, 1);
    panes_->setStretchFactor(2, 0);

    auto* panes_box = new QVBoxLayout();
    panes_box->setContentsMargins(4, 0, 4, 4);
    panes_box->addWidget(panes_);
    column->addLayout(panes_box, 1);

    // Connected last, because both slots write to the table, details and history widgets created
    // above.
    connect(&gui_, &InstructionGui::records_changed, this, &ContradictionsView::render_contradictions);
    connect(&gui_, &InstructionGui::history_changed, this, &ContradictionsView::render_history);
}

// Fills the command row from left to right. The retention field has to exist before "Speicherzeit
// setzen" can be pressed, since its action reads the field when it runs, not when the button is
// made.
void ContradictionsView::build_controls(QWidget* controls)
{
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    row->addWidget(new QLabel(
        pick(gui_.lang(), QStringLiteral("Speicherzeit (Tage):"), QStringLiteral("Retention (days):")),
        controls));
    row->addSpacing(4);
    retention_ = new RetentionBox(controls);
    gui_.name(retention_, QStringLiteral("Aufbewahrung in Tagen"), QStringLiteral("Retention in days"));
    // Starts the field with the stored retention, so pressing the button without an edit submits
    // the number already in force.
    retention_->show_days(CorrectionStore(ROOT()).load_retention_days());
    gui_.tip(
        retention_,
        QStringLiteral("Legt fest, wie viele Tage gespeicherte Korrekturvorschläge und Sicherungen für "
                       "Rückgängig erhalten bleiben."),
        QStringLiteral("Defines how many days stored correction suggestions and undo backups are retained."));
    row->addWidget(retention_);
    row->addSpacing(8);

    // Wraps each button in 3 pixels on both sides, which leaves 6 between neighbours. The row
    // pointer is captured by value because the lambda only needs it while this method runs.
    auto add_button = [this, controls, row](const QString& de, const QString& en,
                                            std::function<void()> action, const QString& tip_de,
                                            const QString& tip_en) {
        row->addSpacing(3);
        QPushButton* button = gui_.make_button(controls, de, en, std::move(action), tip_de, tip_en);
        row->addSpacing(3);
        return button;
    };
    add_button(
        QStringLiteral("Speicherzeit setzen"), QStringLiteral("Set retention"),
        [this] { save_retention_days(); },
        QStringLiteral(
            "Speichert die eingestellte Aufbewahrungszeit für neue Korrektur- und Vormerkdatensätze."),
        QStringLiteral("Stores the configured retention period for new correction and staging records."));
    add_button(
        QStringLiteral("Aktualisieren"), QStringLiteral("Refresh"), [this] { render_contradictions(); },
        QStringLiteral(
            "Sucht die Widersprüche und Auslegungspunkte in den aktuell eingelesenen leitkernen und "
            "projektlokalen Anweisungen erneut."),
        QStringLiteral("Searches the currently loaded central and project-local instructions again for "
                       "contradictions and interpretation points."));
    add_button(
        QStringLiteral("Empfehlung ausführen"), QStringLiteral("Run recommendation"),
        [this] { gui_.apply_selected_issue(); },
        QStringLiteral(
            "Öffnet zuerst eine Bestätigung. Erst danach wird die ausgewählte Empfehlung mit Sicherung "
            "und Rückgängig-Eintrag ausgeführt."),
        QStringLiteral(
            "Opens a confirmation first. Only then is the selected recommendation executed with backup "
            "and undo record."));
    add_button(
        QStringLiteral("Letzte Korrektur rückgängig"), QStringLiteral("Undo last correction"),
        [this] { gui_.undo_last_correction(); },
        QStringLiteral(
            "Stellt die letzte gespeicherte Korrektur aus ihrer Sicherung wieder her oder entfernt "
            "erzeugte Prüfanmerkungen."),
        QStringLiteral(
            "Restores the latest stored correction from its backup or removes generated review notes."));
    row->addStretch(1);
}

// Builds the header as separate labels above the table instead of using a header of the table
// itself. The two stay aligned because both take their proportions from COLUMN_STRETCH and the
// header leaves room for the scroll bar.
QWidget* ContradictionsView::build_table_pane()
{
    auto* pane = new QWidget(this);
    auto* grid = new QVBoxLayout(pane);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    auto* header = new QWidget(pane);
    paint_background(header, HEADER_BG);
    auto* header_row = new QHBoxLayout(header);
    header_row->setContentsMargins(0, 0, 0, 0);
    header_row->setSpacing(0);
    const QList<std::pair<QString, QString>> titles = {
        {QStringLiteral("Art"), QStringLiteral("Type")},
        {QStringLiteral("Widerspruch"), QStringLiteral("Contradiction")},
        {QStringLiteral("Anklickbare Empfehlung"), QStringLiteral("Clickable recommendation")},
    };
    for (int k = 0; k < titles.size(); ++k) {
        auto* label = new QLabel(pick(gui_.lang(), titles[k].first, titles[k].second), header);
        label->setFont(role_font(FontRole::Heading));
        label->setFrameStyle(QFrame::Panel | QFrame::Raised);
        label->setLineWidth(1);
        label->setMargin(0);
        label->setContentsMargins(6, 4, 6, 4);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Ignoring the size hint, together with the minimum width of 1, makes the stretch factors
        // alone decide the widths. Otherwise the long third title would claim more than its 5/9
        // and drift away from the column below.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setMinimumWidth(1);
        paint_background(label, HEADER_BG);
        header_row->addWidget(label, COLUMN_STRETCH[k]);
    }

    auto* body = new QFrame(pane);
    body->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    body->setLineWidth(1);
    auto* body_layout = new QVBoxLayout(body);
    body_layout->setContentsMargins(1, 1, 1, 1);
    table_ = new CellTable(3, CellTable::Borders::Row, body);
    gui_.name(table_, QStringLiteral("Widersprüche"), QStringLiteral("Contradictions"));
    table_->set_stretch(COLUMN_STRETCH);
    body_layout->addWidget(table_);
    // The header spans the body's columns, not its scroll bar, so the columns line up.
    header_row->addSpacing(table_->verticalScrollBar()->sizeHint().width() + 2);

    connect(table_, &CellTable::row_pressed, this,
            [this](int row) { gui_.run_action([this, row] { select_issue_row(row); }); });
    // Selects the row before applying, so that the recommendation that runs belongs to the row
    // that was double-clicked. Both steps share one run_action call and keep this order.
    connect(table_, &CellTable::row_double_clicked, this, [this](int row) {
        gui_.run_action([this, row] {
            select_issue_row(row);
            gui_.apply_selected_issue();
        });
    });
    // Texts have to be wrapped anew whenever the table's width changes, as the wrap lengths are
    // pixel values and not proportions.
    connect(table_, &CellTable::width_changed, this,
            [this](int width) { table_->set_wrap_lengths(wrap_lengths_for(width)); });

    grid->addWidget(header);
    grid->addWidget(body, 1);
    return pane;
}

// Creates the list empty; render_history() fills it. The three columns there have to match the
// three header labels here.
QWidget* ContradictionsView::build_history_pane()
{
    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* label = new QLabel(pick(gui_.lang(), QStringLiteral("Gespeicherte Korrekturen für Rückgängig"),
                                  QStringLiteral("Stored corrections for undo")),
                             pane);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(label);

    history_ = new QTreeWidget(pane);
    gui_.name(history_, QStringLiteral("Korrekturverlauf"), QStringLiteral("Correction history"));
    history_->setColumnCount(3);
    history_->setHeaderLabels({pick(gui_.lang(), QStringLiteral("Zeit"), QStringLiteral("Time")),
                               pick(gui_.lang(), QStringLiteral("Status"), QStringLiteral("Status")),
                               pick(gui_.lang(), QStringLiteral("Korrektur"), QStringLiteral("Correction"))});
    history_->setRootIsDecorated(false);
    // The rows are single lines of equal height, so the tree can derive all row positions from one
    // measurement.
    history_->setUniformRowHeights(true);
    history_->setColumnWidth(0, 150);
    history_->setColumnWidth(1, 90);
    history_->setColumnWidth(2, 760);
    history_->header()->setStretchLastSection(true);
    history_->header()->setSectionsMovable(false);
    history_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(history_, 1);
    return pane;
}

// Sets the first pane sizes once. Later shows leave them alone, so a division the user has dragged
// is kept when the tab is reopened.
void ContradictionsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A splitter honours pane sizes only once it has its real height.
    if (sized_ || panes_->height() <= 190 + 130)
        return;
    // Set only after the height test has passed, so a show that comes too early is simply tried
    // again at the next one.
    sized_ = true;
    // Three panes have two handles between them, and their height has to come off the middle pane.
    // With a height of 600 and handles of 4, the sizes are 190, 600 - 190 - 130 - 8 = 272, and
    // 130.
    const int handles = 2 * panes_->handleWidth();
    panes_->setSizes({190, panes_->height() - 190 - 130 - handles, 130});
}

// Splits the usable width 1:3:5 in whole pixels, with a lower limit for each column. A width of
// 1000 leaves 964 and gives 107, 321 and 535. A width of 300 is raised to 320, where 35, 106 and
// 177 fall below the limits, so the result is 70, 220 and 300.
QList<int> ContradictionsView::wrap_lengths_for(int width)
{
    const int usable = std::max(320, width - 36);
    return {std::max(70, usable / 9), std::max(220, 3 * usable / 9), std::max(300, 5 * usable / 9)};
}

// Order matters here: the issue list is replaced first, then the table rows, and only then is a
// row selected, because selecting colours table rows and reads the issue by the same index.
void ContradictionsView::render_contradictions()
{
    const CorrectionStore store(ROOT());
    store.cleanup_old_corrections();
    // Issues worked out beforehand are used if there are any; otherwise the rules run here on the
    // catalogue's records. Either way the old list is gone afterwards, and pointers from
    // selected_issue() with it.
    if (std::optional<QList<ContradictionIssue>> prepared = gui_.take_prepared_issues())
        issue_index_ = std::move(*prepared);
    else
        issue_index_ = build_contradiction_issues(gui_.catalogue().records);

    QList<CellTable::Row> rows;
    rows.reserve(issue_index_.size());
    for (const ContradictionIssue& issue : issue_index_) {
        const QString kind =
            issue.kind == ISSUE_KIND_CENTRAL ? QStringLiteral("Leitkerne") : QStringLiteral("Projekt");
        // Rows are appended in list order without skipping any, so a table row number is also an
        // index into issue_index_. The click handlers depend on this.
        rows.append({{kind, issue.title, issue.recommendation}, ROW_BG});
    }
    table_->set_wrap_lengths({NEW_CELL_WRAP, NEW_CELL_WRAP, NEW_CELL_WRAP});
    table_->set_rows(std::move(rows));

    if (!issue_index_.isEmpty()) {
        // Looks up the earlier selection in the new list by id, so the same issue stays selected
        // even if it moved. If it has disappeared, the first row takes over.
        const int remembered = selected_row();
        select_issue_row(remembered >= 0 ? remembered : 0);
    } else {
        // With no issues, the remembered id has to be cleared too; otherwise the shared view state
        // would still name an issue that is no longer listed.
        gui_.view_state().selected_issue_id.clear();
        gui_.view_state().issue_occurrence = 0;
        details_->setPlainText(QStringLiteral("Keine Widersprueche gefunden."));
    }
    render_history();
}

// Turns the stored id and occurrence into a row, or -1 if nothing is selected or the issue is not
// in the list. Ids may repeat: for ids A, B, A and occurrence 1, row 0 counts as occurrence 0 and
// row 2 is returned.
int ContradictionsView::selected_row() const
{
    const InstructionGui::ViewState& state = gui_.view_state();
    if (state.selected_issue_id.isEmpty())
        return -1;
    int seen = 0;
    for (int row = 0; row < issue_index_.size(); ++row) {
        if (issue_index_[row].id != state.selected_issue_id)
            continue;
        // Compares the count of earlier matches and then raises it, so occurrence 0 means the
        // first row with this id.
        if (seen++ == state.issue_occurrence)
            return row;
    }
    return -1;
}

// The pointer leads into issue_index_ and is valid only until render_contradictions() replaces
// that list, so callers should not keep it.
const ContradictionIssue* ContradictionsView::selected_issue() const
{
    const int row = selected_row();
    return row >= 0 ? &issue_index_[row] : nullptr;
}

QString ContradictionsView::selected_issue_id() const
{
    return gui_.view_state().selected_issue_id;
}

// Rows outside the list are ignored and leave the present selection as it was. A valid row is
// stored in the view state first, because render_issue_details() finds its issue through that
// state and not through the argument.
void ContradictionsView::select_issue_row(int row)
{
    if (row < 0 || row >= issue_index_.size())
        return;
    InstructionGui::ViewState& state = gui_.view_state();
    state.selected_issue_id = issue_index_[row].id;
    state.issue_occurrence = 0;
    // Counts equal ids above the row, the counterpart of selected_row(). For ids A, B, A, choosing
    // row 2 stores A with occurrence 1, and the lookup leads back to row 2.
    for (int before = 0; before < row; ++before) {
        if (issue_index_[before].id == state.selected_issue_id)
            ++state.issue_occurrence;
    }
    // Recolours every row, which removes the former highlight without having to remember where it
    // was.
    for (int other = 0; other < table_->row_count(); ++other)
        table_->set_row_background(other, other == row ? SELECTED_BG : ROW_BG);
    render_issue_details();
}

// Builds the text in three pieces with explicit formats: the head, the recommendation as a link,
// and the target line.
void ContradictionsView::render_issue_details()
{
    details_->clear();
    const ContradictionIssue* issue = selected_issue();
    if (!issue) {
        details_->setPlainText(QStringLiteral("Kein Widerspruch ausgewaehlt."));
        return;
    }
    const QStringList lines = details_head(*issue);
    QTextCursor cursor(details_->document());
    const QTextCharFormat plain;
    // The text is inserted as plain text with a character format and not as HTML, so angle
    // brackets in titles or evidence appear literally.
    cursor.insertText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), plain);
    QTextCharFormat link;
    link.setForeground(LINK_FG);
    link.setFontUnderline(true);
    link.setAnchor(true);
    link.setAnchorHref(APPLY_HREF);
    cursor.insertText(issue->recommendation, link);
    // Passing the plain format ends the link; without it, the target line would carry on with the
    // anchor, the colour and the underline.
    cursor.insertText(QStringLiteral("\n\nZiel: ") + describe_issue_target(*issue), plain);
    // Brings the view back to the title, however long the evidence list is.
    details_->moveCursor(QTextCursor::Start);
}

// Needs nothing but the issue, so the text can be produced without a view. The last line
// introduces the recommendation, which render_issue_details() appends directly below it.
QStringList ContradictionsView::details_head(const ContradictionIssue& issue)
{
    QStringList lines = {
        issue.title,
        QString(code_point_count(issue.title), QLatin1Char('=')),
        QString(),
        QStringLiteral("Art: ") + issue.scope + QStringLiteral(" / ") + issue.kind,
        QStringLiteral("Seite A: ") + issue.side_a,
        QStringLiteral("Seite B: ") + issue.side_b,
        QString(),
        QStringLiteral("Fundstellen:"),
    };
    if (issue.evidence.isEmpty())
        lines << QStringLiteral("  - Keine konkrete Zeile erkannt.");
    for (const QString& entry : issue.evidence)
        lines << QStringLiteral("  - ") + entry;
    lines << QString() << QStringLiteral("Empfehlung anklicken, um sie nach Rueckfrage auszufuehren:");
    return lines;
}

// Names the files only for an appended section: heading "H" with a.md and b.md gives "Abschnitt
// 'H' in a.md, b.md". An action that is neither of the two tested ones is described as a manual
// check.
QString ContradictionsView::describe_issue_target(const ContradictionIssue& issue)
{
    if (issue.action == ACTION_APPEND_SECTION)
        return QStringLiteral("Abschnitt '") + issue.section_heading + QStringLiteral("' in ") +
               issue.target_paths.join(QStringLiteral(", "));
    if (issue.action == ACTION_CREATE_NOTE)
        return QStringLiteral("Pruefnotiz in versionierung/leitkerne-korrekturen");
    return QStringLiteral("manuelle Pruefung");
}

// Rereads the stored history on every call. Clearing the tree deletes its items, so item pointers
// kept from before are invalid afterwards.
void ContradictionsView::render_history()
{
    history_->clear();
    const QList<CorrectionEntry> entries = CorrectionStore(ROOT()).load_history();
    QList<QTreeWidgetItem*> items;
    items.reserve(entries.size());
    // Walks backwards, since the entry stored last belongs at the top.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        auto* item = new QTreeWidgetItem(
            QStringList{first_code_points(entry->created_at, 19), entry->status, entry->title});
        // Rows are told apart by position; the id is kept for whoever looks an entry up.
        item->setData(0, Qt::UserRole, entry->id);
        items.append(item);
    }
    // The tree takes ownership of the items here; adding them in one call spares it an update for
    // each row.
    history_->addTopLevelItems(items);
}

// Hands over the raw text of the field, not its value, so that a wrong entry is judged as typed.
// The prompter is passed along for messages to the user.
void ContradictionsView::save_retention_days()
{
    // The namespace has to be written out: inside the class, the method of the same name hides the
    // free function, and an unqualified call would not compile.
    const RetentionResult result =
        leitkern::save_retention_days(CorrectionStore(ROOT()), retention_->field_text(), gui_.prompter());
    // For any other outcome the typed text stays in the field, where the user can correct it.
    if (result.kind != RetentionResult::Kind::Stored)
        return;
    // Replaces the typed text by the number that was stored, which may be written differently from
    // the entry.
    retention_->show_days(result.days);
    render_history();
    gui_.set_status(result.status_text);
}

}  // namespace leitkern
