/*
 * Puts Qt widgets behind the dialog layer's control classes, and adds an edit and a list widget
 * with behaviour Qt's own lack. A control method hands a lambda to Call, which runs it on the
 * bound widget and passes its result back. Without a widget that result is a zero value, so
 * several methods that return an index send it one too high and subtract one outside the call.
 * State such as a list's extended style or a bar's step lives in the widget, not in the control
 * object.
 */
#include "Controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QValidator>
#include <algorithm>
#include <utility>

#include "Widgets.h"

namespace {

// Refuses user edits that would make the text longer than the limit.
class LengthValidator : public QValidator {
public:
    LengthValidator(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}
    State validate(QString& input, int&) const override {
        // Text exactly at the limit still passes: with a limit of 5, five UTF-16 units are
        // acceptable and a sixth makes the edit invalid.
        return input.size() > m_limit ? Invalid : Acceptable;
    }

private:
    int m_limit;
};

}  // namespace

CEditWidget::CEditWidget(QWidget* parent) : QLineEdit(parent) {
    // Room for any text the program sets; the limit applies to the user.
    setMaxLength(32767);
    // Installs the first validator, so the default limit holds before anyone calls LimitText.
    SetLimit(kDefaultLimit);
}

// Zero or a negative count restores the default. The limit is a validator rather than a maximum
// length, because setMaxLength would also cut text the program sets.
void CEditWidget::SetLimit(int chars) {
    m_limit = chars > 0 ? chars : kDefaultLimit;
    const QValidator* old = validator();
    setValidator(new LengthValidator(m_limit, this));
    // setValidator does not delete the validator it replaces, so each change of limit would leave
    // one more child on the edit. On the first call old is null and the delete does nothing.
    delete old;
}

void CEditWidget::keyPressEvent(QKeyEvent* event) {
    if (m_digitsOnly) {
        const QString text = event->text();
        for (QChar c : text) {
            // Backspace and other control characters are not printable, so they go on to the line
            // edit; a printable character outside 0 to 9 ends the key press here.
            if (c.isPrint() && (c < u'0' || c > u'9')) {
                // Accepted though nothing is typed, so that the refused key does not travel on to
                // the dialog.
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

CListViewWidget::CListViewWidget(QWidget* parent) : QTableWidget(parent) {
    verticalHeader()->hide();
    // The style's own minimum could otherwise be taller than the height ApplyRowHeight asks for.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    // Qt's triggers would open whichever cell was hit. With them off, EditRow opens the editor,
    // and it picks the editable column itself.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    setShowGrid(false);
    // A list is one stop of the dialog's tab order, not a grid of them.
    setTabKeyNavigation(false);
    ApplyRowHeight();
    // A double click in any column edits the row's editable cell; the column clicked is ignored.
    QObject::connect(this, &QTableWidget::cellDoubleClicked, this,
                     [this](int row, int) { EditRow(row); });
}

// Cells that exist get the flag here. The column is stored first because Cell reads it when it
// makes a cell, now or for rows added later.
void CListViewWidget::SetEditableColumn(int column) {
    m_editableColumn = column;
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem* cell = Cell(row, column);
        cell->setFlags(cell->flags() | Qt::ItemIsEditable);
    }
}

// Does nothing while no editable column is set or when the row does not exist.
void CListViewWidget::EditRow(int row) {
    if (m_editableColumn < 0 || row < 0 || row >= rowCount()) return;
    QTableWidgetItem* cell = Cell(row, m_editableColumn);
    // The cell has to be current before the editor opens: commitData learns from the current index
    // which cell was edited.
    setCurrentItem(cell);
    editItem(cell);
}

void CListViewWidget::commitData(QWidget* editor) {
    // The base class writes the editor's text into the table first, so the handler called below
    // already reads the new text.
    QTableWidget::commitData(editor);
    const QModelIndex at = currentIndex();
    if (m_edited && at.isValid() && at.column() == m_editableColumn)
        m_edited(at.row(), at.column());
}

void CListViewWidget::keyPressEvent(QKeyEvent* event) {
    // An Enter that starts an edit must be used up here. Passed on, it would reach the dialog's
    // window, which answers Enter with its OK command.
    const bool editKey = event->key() == Qt::Key_F2 || event->key() == Qt::Key_Return ||
                         event->key() == Qt::Key_Enter;
    if (editKey && event->modifiers() == Qt::NoModifier && m_editableColumn >= 0 &&
        currentRow() >= 0 && state() != QAbstractItemView::EditingState) {
        EditRow(currentRow());
        event->accept();
        return;
    }
    // The row's box, whichever column the cursor is in.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
        (m_extendedStyle & LVS_EX_CHECKBOXES) != 0 && currentRow() >= 0) {
        // Read with item rather than Cell, so a row without a box falls through to Qt's own
        // handling of the space bar.
        QTableWidgetItem* box = item(currentRow(), 0);
        if (box != nullptr && (box->flags() & Qt::ItemIsUserCheckable)) {
            box->setCheckState(box->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            event->accept();
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

// Replaces the whole style rather than adding to it. Rows added later get their box from
// InsertItem, which reads the style stored here.
void CListViewWidget::SetExtendedStyle(unsigned style) {
    m_extendedStyle = style;
    setShowGrid((style & LVS_EX_GRIDLINES) != 0);
    setSelectionBehavior((style & LVS_EX_FULLROWSELECT) != 0 ? QAbstractItemView::SelectRows
                                                             : QAbstractItemView::SelectItems);
    const bool checkable = (style & LVS_EX_CHECKBOXES) != 0;
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem* item = Cell(row, 0);
        // Rows that already have a box are skipped, so setting the style again keeps their ticks.
        if (checkable && !(item->flags() & Qt::ItemIsUserCheckable)) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Qt draws a box once the item has a check state; the flag alone shows nothing.
            item->setCheckState(Qt::Unchecked);
        }
    }
}

void CListViewWidget::SetMinimumRowHeight(int pixels) {
    m_minimumRowHeight = pixels;
    ApplyRowHeight();
}

void CListViewWidget::ApplyRowHeight() {
    // The text and the check box must fit whatever the image list asks for.
    const int textHeight = QFontMetrics(font()).height() + 2;
    // With a font 15 pixels high the text needs 17: an image list of 20 gives rows of 20, one of
    // 10 gives rows of 17.
    const int height = std::max(m_minimumRowHeight, textHeight);
    // The default serves rows added later and is what RowHeight reports; the loop below brings
    // existing rows into line.
    verticalHeader()->setDefaultSectionSize(height);
    for (int row = 0; row < rowCount(); ++row) setRowHeight(row, height);
}

int CListViewWidget::RowHeight() const {
    return verticalHeader()->defaultSectionSize();
}

// Returns the cell's item, making it when the table has none there yet; the table then owns it.
// The row and column must exist, so callers that take them from outside check the range first.
QTableWidgetItem* CListViewWidget::Cell(int row, int column) {
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr) {
        cell = new QTableWidgetItem();
        // A cell made after SetEditableColumn gets its editable flag here, since that method's
        // loop has already run.
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                       (column == m_editableColumn ? Qt::ItemIsEditable : Qt::NoItemFlags));
        setItem(row, column, cell);
    }
    return cell;
}

// --- CButton ---------------------------------------------------------------

int CButton::GetCheck() const {
    return Call<QAbstractButton>(
        [](QAbstractButton* b) { return b->isChecked() ? BST_CHECKED : BST_UNCHECKED; });
}

void CButton::SetCheck(int check) {
    // setChecked does not emit clicked, the signal a dialog listens to, so a check set by the
    // program sends no command. Any value but BST_CHECKED clears the box.
    Call<QAbstractButton>([&](QAbstractButton* b) { b->setChecked(check == BST_CHECKED); });
}

// --- CEdit -----------------------------------------------------------------

void CEdit::LimitText(int chars) {
    Call<CEditWidget>([&](CEditWidget* e) { e->SetLimit(chars); });
}

// Gives the limit in force: after LimitText(0) this is the default, not 0.
int CEdit::GetLimitText() const {
    return Call<CEditWidget>([](CEditWidget* e) { return e->Limit(); });
}

// --- CComboBox -------------------------------------------------------------

int CComboBox::AddString(const CString& text) {
    return Call<QComboBox>([&](QComboBox* c) {
        // Qt selects the first entry added to an empty box, so a caller that wants no selection
        // clears it after filling.
        c->addItem(ToQString(text));
        return c->count() - 1;
    });
}

int CComboBox::GetCount() const {
    return Call<QComboBox>([](QComboBox* c) { return c->count(); });
}

int CComboBox::GetCurSel() const {
    // Without a widget there is no selection either.
    return Call<QComboBox>([](QComboBox* c) { return c->currentIndex() + 1; }) - 1;
}

// Returns the new selection, -1 when the index is out of range and the selection was cleared.
// Entry 2 leaves the lambda as 3 and the method as 2; a cleared selection leaves as 0 and becomes
// -1.
int CComboBox::SetCurSel(int index) {
    return Call<QComboBox>([&](QComboBox* c) {
        if (index < 0 || index >= c->count()) {
            c->setCurrentIndex(-1);
            return -1 + 1;
        }
        c->setCurrentIndex(index);
        return index + 1;
    }) - 1;
}

// An index out of range gives an empty string.
CString CComboBox::GetLBText(int index) const {
    return Call<QComboBox>([&](QComboBox* c) { return FromQString(c->itemText(index)); });
}

namespace {

// A role of its own keeps the description out of the entry's text, so GetLBText and the closed box
// are unaffected.
constexpr int kDescriptionRole = Qt::UserRole + 1;

// The dropped list's entries: the text, then what the entry is.
class DescribedItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base class fills in the entry's text, so it must run before the description is
        // appended.
        QStyledItemDelegate::initStyleOption(option, index);
        const QString description = index.data(kDescriptionRole).toString();
        if (!description.isEmpty()) option->text += QStringLiteral("  \u2014  ") + description;
    }
};

}  // namespace

void CComboBox::SetItemDescription(int index, const CString& description) {
    Call<QComboBox>([&](QComboBox* c) {
        if (index < 0 || index >= c->count()) return;
        // The delegate is put in place with the first description and reused afterwards. The list
        // view is its parent and deletes it, as setItemDelegate takes no ownership.
        if (dynamic_cast<DescribedItemDelegate*>(c->view()->itemDelegate()) == nullptr)
            c->view()->setItemDelegate(new DescribedItemDelegate(c->view()));
        c->setItemData(index, ToQString(description), kDescriptionRole);
        c->setItemData(index, ToQString(description), Qt::AccessibleDescriptionRole);
    });
}

CString CComboBox::GetItemDescription(int index) const {
    return Call<QComboBox>(
        [&](QComboBox* c) { return FromQString(c->itemData(index, kDescriptionRole).toString()); });
}

void CComboBox::ResetContent() {
    // Descriptions are stored in the entries, so they go with them.
    Call<QComboBox>([](QComboBox* c) { c->clear(); });
}

CString CComboBox::GetEditText() const {
    return Call<QComboBox>([](QComboBox* c) { return FromQString(c->currentText()); });
}

void CComboBox::SetEditText(const CString& text) {
    // On a box that is not editable this selects the entry with that text, and changes nothing
    // when there is none.
    Call<QComboBox>([&](QComboBox* c) { c->setCurrentText(ToQString(text)); });
}

// --- CProgressCtrl ---------------------------------------------------------

namespace {
// The step is kept as a dynamic property of the bar. Until SetStep is called the property is
// missing, and SetStep and StepIt then take the step as 10.
const char* const kStepProperty = "torvaneStep";
}

void CProgressCtrl::SetRange32(int lower, int upper) {
    Call<QProgressBar>([&](QProgressBar* p) { p->setRange(lower, upper); });
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
    const auto range = Call<QProgressBar>(
        [](QProgressBar* p) { return std::pair{p->minimum(), p->maximum()}; });
    lower = range.first;
    upper = range.second;
}

int CProgressCtrl::SetStep(int step) {
    return Call<QProgressBar>([&](QProgressBar* p) {
        const QVariant old = p->property(kStepProperty);
        p->setProperty(kStepProperty, step);
        return old.isValid() ? old.toInt() : 10;
    });
}

int CProgressCtrl::SetPos(int pos) {
    return Call<QProgressBar>([&](QProgressBar* p) {
        // A bar that was reset, as setRange does when the value falls outside the new range, holds
        // a value below its minimum; that counts as the lower end.
        const int old = std::max(p->value(), p->minimum());
        // Out-of-range positions stop at the ends, as the bar shows them.
        p->setValue(std::clamp(pos, p->minimum(), p->maximum()));
        return old;
    });
}

void CProgressCtrl::SetText(const CString& text) {
    Call<QProgressBar>([&](QProgressBar* p) {
        // The bar's format reads % as the start of a placeholder.
        QString words = ToQString(text);
        // The full-width percent sign looks alike but starts no placeholder. GetText hands back
        // that character, not the % that was set.
        words.replace(u'%', QChar(0xFF05));
        p->setFormat(words);
        p->setTextVisible(!words.isEmpty());
    });
}

// Visibility is tested first because a bar without words still holds Qt's default format, which is
// not text anyone set.
CString CProgressCtrl::GetText() const {
    return Call<QProgressBar>(
        [](QProgressBar* p) { return p->isTextVisible() ? FromQString(p->format()) : CString(); });
}

int CProgressCtrl::GetPos() const {
    return Call<QProgressBar>([](QProgressBar* p) { return std::max(p->value(), p->minimum()); });
}

int CProgressCtrl::StepIt() {
    return Call<QProgressBar>([](QProgressBar* p) {
        const QVariant stepValue = p->property(kStepProperty);
        const int step = stepValue.isValid() ? stepValue.toInt() : 10;
        const int old = std::max(p->value(), p->minimum());
        int next = old + step;
        // What passes the upper end is carried over: from 95 in 0 to 100, a step of 10 reaches 105
        // and lands on 5. Landing exactly on 100 stays there.
        if (next > p->maximum()) next = p->minimum() + (next - p->maximum());
        // A step larger than the range can still overshoot after wrapping: from 0, a step of 250
        // gives 150, which stops at 100.
        p->setValue(std::clamp(next, p->minimum(), p->maximum()));
        return old;
    });
}

// --- CImageList ------------------------------------------------------------

bool CImageList::Create(int cx, int cy, unsigned, int, int) {
    // A refused size leaves the earlier one in place.
    if (cx <= 0 || cy <= 0) return false;
    m_cx = cx;
    m_cy = cy;
    return true;
}

// --- CListCtrl -------------------------------------------------------------

unsigned CListCtrl::GetExtendedStyle() const {
    return Call<CListViewWidget>([](CListViewWidget* l) { return l->ExtendedStyle(); });
}

unsigned CListCtrl::SetExtendedStyle(unsigned style) {
    return Call<CListViewWidget>([&](CListViewWidget* l) {
        const unsigned old = l->ExtendedStyle();
        l->SetExtendedStyle(style);
        return old;
    });
}

int CListCtrl::InsertColumn(int column, const CString& heading, int, int width) {
    return Call<CListViewWidget>([&](CListViewWidget* l) {
        // A position past the end appends: 99 in a list of three columns becomes 3.
        const int at = std::clamp(column, 0, l->columnCount());
        l->insertColumn(at);
        l->setHorizontalHeaderItem(at, new QTableWidgetItem(ToQString(heading)));
        l->setColumnWidth(at, width);
        return at + 1;
    }) - 1;
}

int CListCtrl::GetColumnWidth(int column) const {
    return Call<CListViewWidget>([&](CListViewWidget* l) { return l->columnWidth(column); });
}

bool CListCtrl::SetColumnWidth(int column, int width) {
    return Call<CListViewWidget>([&](CListViewWidget* l) {
        if (column < 0 || column >= l->columnCount()) return false;
        // Tested before the check for negative widths, because this constant is itself negative.
        if (width == LVSCW_AUTOSIZE_USEHEADER) {
            if (column != l->columnCount() - 1) return false;
            l->horizontalHeader()->setStretchLastSection(true);
            return true;
        }
        if (width < 0) return false;
        l->setColumnWidth(column, width);
        return true;
    });
}

int CListCtrl::GetStringWidth(const CString& text) const {
    return Call<CListViewWidget>(
        [&](CListViewWidget* l) { return l->fontMetrics().horizontalAdvance(ToQString(text)); });
}

CString CListCtrl::GetColumnHeading(int column) const {
    return Call<CListViewWidget>([&](CListViewWidget* l) {
        const QTableWidgetItem* header = l->horizontalHeaderItem(column);
        return header ? FromQString(header->text()) : CString();
    });
}

int CListCtrl::InsertItem(int index, const CString& text) {
    return Call<CListViewWidget>([&](CListViewWidget* l) {
        // A table without columns has no cell to hold the text, so the first row brings a column
        // with it.
        if (l->columnCount() == 0) l->insertColumn(0);
        const int row = std::clamp(index, 0, l->rowCount());
        l->insertRow(row);
        l->setRowHeight(row, l->RowHeight());
        QTableWidgetItem* cell = l->Cell(row, 0);
        cell->setText(ToQString(text));
        // Flag and state are both needed for the box, as in SetExtendedStyle.
        if ((l->ExtendedStyle() & LVS_EX_CHECKBOXES) != 0) {
            cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
            cell->setCheckState(Qt::Unchecked);
        }
        return row + 1;
    }) - 1;
}

bool CListCtrl::SetItemText(int row, int column, const CString& text) {
    return Call<CListViewWidget>([&](CListViewWidget* l) {
        // Cell would otherwise make an item for a place the table does not have.
        if (row < 0 || row >= l->rowCount() || column < 0 || column >= l->columnCount()) return false;
        l->Cell(row, column)->setText(ToQString(text));
        return true;
    });
}

CString CListCtrl::GetItemText(int row, int column) const {
    return Call<CListViewWidget>([&](CListViewWidget* l) {
        // Uses item, not Cell, so that reading a cell never filled creates nothing.
        const QTableWidgetItem* cell = l->item(row, column);
        return cell ? FromQString(cell->text()) : CString();
    });
}

int CListCtrl::GetItemCount() const {
    return Call<CListViewWidget>([](CListViewWidget* l) { return l->rowCount(); });
}

bool CListCtrl::DeleteItem(int row) {
    return Call<CListViewWidget>([&](CListViewWidget* l) {
        if (row < 0 || row >= l->rowCount()) return false;
        l->removeRow(row);
        return true;
    });
}

bool CListCtrl::DeleteAllItems() {
    return Call<CListViewWidget>([](CListViewWidget* l) {
        // Removes the rows and keeps the columns with their headings.
        l->setRowCount(0);
        return true;
    });
}

int CListCtrl::GetSelectionMark() const {
    return Call<CListViewWidget>([](CListViewWidget* l) { return l->currentRow() + 1; }) - 1;
}

int CListCtrl::SetSelectionMark(int row) {
    return Call<CListViewWidget>([&](CListViewWidget* l) {
               const int previous = l->currentRow();
               // A row out of range, -1 included, leaves the current row as it was; the previous
               // row is returned either way.
               if (row >= 0 && row < l->rowCount()) l->setCurrentCell(row, 0);
               return previous + 1;
           }) -
           1;
}

bool CListCtrl::GetCheck(int row) const {
    return Call<CListViewWidget>([&](CListViewWidget* l) {
        const QTableWidgetItem* cell = l->item(row, 0);
        return cell != nullptr && cell->checkState() == Qt::Checked;
    });
}

bool CListCtrl::SetCheck(int row, bool check) {
    return Call<CListViewWidget>([&](CListViewWidget* l) {
        if (row < 0 || row >= l->rowCount()) return false;
        QTableWidgetItem* cell = l->Cell(row, 0);
        // Fails for a row without a check box, rather than giving it one.
        if (!(cell->flags() & Qt::ItemIsUserCheckable)) return false;
        cell->setCheckState(check ? Qt::Checked : Qt::Unchecked);
        return true;
    });
}

void CListCtrl::SetImageList(CImageList* images, int kind) {
    if (kind != LVSIL_SMALL) return;
    // The height is copied now: the list keeps no pointer to the image list, and a later Create on
    // it changes no rows. Null gives 0, which leaves the font to decide.
    const int height = images ? images->Height() : 0;
    Call<CListViewWidget>([&](CListViewWidget* l) { l->SetMinimumRowHeight(height); });
}

void CListCtrl::SetEditableColumn(int column) {
    Call<CListViewWidget>([&](CListViewWidget* l) { l->SetEditableColumn(column); });
}

int CListCtrl::GetRowHeight() const {
    return Call<CListViewWidget>([](CListViewWidget* l) { return l->RowHeight(); });
}
